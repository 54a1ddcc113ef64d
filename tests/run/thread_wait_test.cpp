// End-to-end runs of vexil9: how its OpenMP threads wait. With no setting of
// the user's they wait passively (the run time shows a spin count of 0);
// a wait, spin count, team size or binding the user gave is the one the run
// time takes; the commands the program starts see the user's environment as
// it was, and the run's arguments and exit status are as always. The
// OpenMP run time shows what it took on standard error (OMP_DISPLAY_ENV).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

class ThreadWait : public RunFolderTest {
 protected:
  ThreadWait() : RunFolderTest("thread_wait") {}
  // Runs vexil9 with `args` and, beside the display of the run time's
  // settings, only the given settings of the OpenMP ones.
  RunResult run_with(const std::string& settings, const std::vector<std::string>& args) {
    folder_.write("wrap.sh", "#!/bin/sh\nexec env -u OMP_WAIT_POLICY -u GOMP_SPINCOUNT -u OMP_PROC_BIND "
                             "OMP_DISPLAY_ENV=verbose " + settings + " \"" + vexil9_exe() + "\" \"$@\"\n");
    fs::permissions(folder_.file("wrap.sh"), fs::perms::owner_all);
    return run_vexil(args, folder_.path(), "", 60, folder_.file("wrap.sh"));
  }
  // The environment a command started by the program saw, one line a variable.
  std::string child_environment() const { return "\n" + folder_.read("env.txt"); }
};

TEST_F(ThreadWait, PassiveByDefaultAndTheUsersSettingsAsGiven) {
  struct Case {
    const char* settings;
    std::vector<std::string> shown;   // lines of the run time's display
    std::vector<std::string> child;   // lines of the started command's environment
    std::vector<std::string> absent;  // variables it must not see
  } cases[] = {
      {"", {"GOMP_SPINCOUNT = '0'"}, {}, {"OMP_WAIT_POLICY=", "GOMP_SPINCOUNT=", "VEXIL_"}},
      {"OMP_WAIT_POLICY=active",
       {"OMP_WAIT_POLICY = 'ACTIVE'"},
       {"OMP_WAIT_POLICY=active"},
       {"GOMP_SPINCOUNT=", "VEXIL_"}},
      {"OMP_WAIT_POLICY=passive", {"GOMP_SPINCOUNT = '0'"}, {"OMP_WAIT_POLICY=passive"}, {"VEXIL_"}},
      {"GOMP_SPINCOUNT=1234",
       {"GOMP_SPINCOUNT = '1234'"},
       {"GOMP_SPINCOUNT=1234"},
       {"OMP_WAIT_POLICY=", "VEXIL_"}},
      {"OMP_NUM_THREADS=3 OMP_PROC_BIND=close",
       {"GOMP_SPINCOUNT = '0'", "OMP_NUM_THREADS = '3'", "OMP_PROC_BIND = 'CLOSE'"},
       {"OMP_NUM_THREADS=3", "OMP_PROC_BIND=close"},
       {"OMP_WAIT_POLICY=", "VEXIL_"}},
  };
  folder_.write("run.cmf", "system env > env.txt\nquit\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    fs::remove(folder_.file("env.txt"));
    const RunResult r = run_with(c.settings, {"run.cmf"});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(finding(r), "");
    // The run time started once, with the settings shown.
    const std::string begin = "OPENMP DISPLAY ENVIRONMENT BEGIN";
    const auto first = r.err.find(begin);
    ASSERT_NE(first, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(begin, first + 1), std::string::npos) << r.err;
    for (const std::string& line : c.shown) EXPECT_TRUE(contains(r.err, "  " + line + "\n")) << line << "\n" << r.err;
    if (std::string(c.settings).empty()) {
      EXPECT_FALSE(contains(r.err, "GOMP_SPINCOUNT = '300000'"));
    }
    const std::string env = child_environment();
    ASSERT_TRUE(contains(env, "\nPATH=")) << env;
    for (const std::string& line : c.child) EXPECT_TRUE(contains(env, "\n" + line + "\n")) << line << env;
    for (const std::string& name : c.absent) EXPECT_FALSE(contains(env, "\n" + name)) << name << env;
  }
}

// The front-end mode starts the same way: a start that fails (no port) has
// waited passively and ends with its status 1, and so does a run whose
// command fails.
TEST_F(ThreadWait, EveryStartWaitsPassivelyAndKeepsItsExitStatus) {
  const RunResult background = run_with("", {"background", "127.0.0.1"});
  EXPECT_EQ(background.exit_status, 1) << background.err;
  EXPECT_TRUE(contains(background.err, "without \":\"")) << background.err;
  EXPECT_TRUE(contains(background.err, "  GOMP_SPINCOUNT = '0'\n")) << background.err;

  folder_.write("fail.cmf", "system exit 3\nquit\n");
  const RunResult failed = run_with("", {"fail.cmf"});
  EXPECT_EQ(failed.exit_status, 1) << failed.out;
  EXPECT_TRUE(contains(failed.out, " Could not execute system command: exit 3\n")) << failed.out;
  EXPECT_TRUE(contains(failed.err, "  GOMP_SPINCOUNT = '0'\n")) << failed.err;
}

}  // namespace
}  // namespace vexil::runtest
