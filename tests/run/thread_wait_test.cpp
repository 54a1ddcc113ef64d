// End-to-end runs of vexil9: how its OpenMP threads wait. With no setting of
// the user's (an empty one counts as none) they wait passively (the run time
// shows a spin count of 0); a wait, spin count, team size or binding the user
// gave is the one the run time takes; the run's environment is the user's,
// with the program's own passive wait only where the user gave none, the
// commands the program starts see the user's environment as it was, and the
// run's arguments, exit status and process name are as always; a run under
// valgrind runs. The OpenMP run time shows what it took on standard error
// (OMP_DISPLAY_ENV).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

class ThreadWait : public RunFolderTest {
 protected:
  ThreadWait() : RunFolderTest("thread_wait") {}
  // Runs vexil9 with `args` and, beside the display of the run time's
  // settings, only the given settings of the OpenMP ones.
  // The program is started by the path `exe`; the environment it is given is
  // written beside, NUL-separated, to given.env.
  RunResult run_with(const std::string& settings, const std::vector<std::string>& args,
                     const std::string& exe = vexil9_exe()) {
    const std::string env = "env -u OMP_WAIT_POLICY -u GOMP_SPINCOUNT -u OMP_PROC_BIND OMP_DISPLAY_ENV=verbose " +
                            settings;
    folder_.write("wrap.sh", "#!/bin/sh\n" + env + " env -0 > given.env\nexec " + env + " \"" + exe + "\" \"$@\"\n");
    fs::permissions(folder_.file("wrap.sh"), fs::perms::owner_all);
    return run_vexil(args, folder_.path(), "", 60, folder_.file("wrap.sh"));
  }
  // The environment a command started by the program saw, one line a variable.
  std::string child_environment() const { return "\n" + folder_.read("env.txt"); }
};

// The entries of a NUL-separated environment file, in order.
std::vector<std::string> entries(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string entry; std::getline(in, entry, '\0');)
    if (!entry.empty()) out.push_back(entry);
  return out;
}

// Those of the wait settings and of the program's own mark, and the others.
bool wait_entry(const std::string& e) {
  return e.starts_with("OMP_WAIT_POLICY=") || e.starts_with("GOMP_SPINCOUNT=") || e.starts_with("VEXIL_");
}
std::vector<std::string> wait_entries(const std::vector<std::string>& all) {
  std::vector<std::string> out;
  std::copy_if(all.begin(), all.end(), std::back_inserter(out), wait_entry);
  return out;
}
std::vector<std::string> other_entries(const std::vector<std::string>& all) {
  std::vector<std::string> out;
  std::remove_copy_if(all.begin(), all.end(), std::back_inserter(out), wait_entry);
  return out;
}

// The entries of `a` that `b` does not hold, one a line.
std::string not_in(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::string out;
  for (const std::string& e : a)
    if (std::find(b.begin(), b.end(), e) == b.end()) out += e + "\n";
  return out;
}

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
      // An empty value, as a user clears one, the run time ignores: no setting.
      {"OMP_WAIT_POLICY=", {"GOMP_SPINCOUNT = '0'"}, {"OMP_WAIT_POLICY="}, {"GOMP_SPINCOUNT=", "VEXIL_"}},
      {"GOMP_SPINCOUNT=", {"GOMP_SPINCOUNT = '0'"}, {"GOMP_SPINCOUNT="}, {"OMP_WAIT_POLICY=", "VEXIL_"}},
      {"OMP_WAIT_POLICY= GOMP_SPINCOUNT=",
       {"GOMP_SPINCOUNT = '0'"},
       {"OMP_WAIT_POLICY=", "GOMP_SPINCOUNT="},
       {"VEXIL_"}},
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

// The kernel names the process (pgrep -x, ps -C, killall, top and core-file
// names go by that name) after the path it was started by; the new start for
// the passive wait keeps that name, also through a link of another name.
TEST_F(ThreadWait, TheProcessKeepsTheNameItWasStartedBy) {
  fs::create_symlink(vexil9_exe(), folder_.file("other-name"));
  // The definition files where the link is started (the current folder).
  for (const char* name : {"vexil.cmd", "vexil.idl"}) {
    const fs::path beside = fs::path(vexil9_exe()).parent_path() / name;
    if (!folder_.exists(name) && fs::exists(beside)) fs::copy_file(beside, folder_.file(name));
  }
  folder_.write("run.cmf", "system cat /proc/$PPID/comm > comm.txt\nquit\n");
  const struct {
    std::string exe;
    std::string name;
  } cases[] = {
      {vexil9_exe(), fs::path(vexil9_exe()).filename().string()},
      {"./other-name", "other-name"},
      {folder_.file("other-name"), "other-name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exe);
    fs::remove(folder_.file("comm.txt"));
    const RunResult r = run_with("", {"run.cmf"}, c.exe);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(finding(r), "");
    EXPECT_TRUE(contains(r.err, "  GOMP_SPINCOUNT = '0'\n")) << r.err;  // started again
    EXPECT_EQ(folder_.read("comm.txt"), c.name + "\n");
  }
}

// The environment the run has (what /proc/<pid>/environ shows) is the one
// the user gave, entry for entry, with the program's own passive wait and its
// mark only where the user gave no wait setting (an empty one counts as
// none); the commands it starts see the user's wait settings and no others.
TEST_F(ThreadWait, TheRunsEnvironmentHoldsOnlyWhatTheUserGave) {
  const std::vector<std::string> own = {"OMP_WAIT_POLICY=passive", "VEXIL_ADDED_WAIT_POLICY"};
  const struct {
    const char* settings;
    std::vector<std::string> wait;  // the run's wait entries (the mark by its name), sorted
  } cases[] = {
      {"", own},
      {"OMP_WAIT_POLICY=active", {"OMP_WAIT_POLICY=active"}},
      {"OMP_WAIT_POLICY=passive", {"OMP_WAIT_POLICY=passive"}},
      {"GOMP_SPINCOUNT=1234", {"GOMP_SPINCOUNT=1234"}},
      {"OMP_WAIT_POLICY=active GOMP_SPINCOUNT=1234", {"GOMP_SPINCOUNT=1234", "OMP_WAIT_POLICY=active"}},
      {"OMP_WAIT_POLICY=", own},
      {"GOMP_SPINCOUNT=", {"GOMP_SPINCOUNT=", own[0], own[1]}},
      {"OMP_WAIT_POLICY= GOMP_SPINCOUNT=", {"GOMP_SPINCOUNT=", own[0], own[1]}},
      {"OMP_WAIT_POLICY= GOMP_SPINCOUNT=1234", {"GOMP_SPINCOUNT=1234", "OMP_WAIT_POLICY="}},
  };
  folder_.write("run.cmf", "system cat /proc/$PPID/environ > run.env\nsystem env -0 > child.env\nquit\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    fs::remove(folder_.file("run.env"));
    fs::remove(folder_.file("child.env"));
    const RunResult r = run_with(c.settings, {"run.cmf"});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    const std::vector<std::string> given = entries(folder_.read("given.env"));
    ASSERT_FALSE(given.empty());
    const std::vector<std::string> run = entries(folder_.read("run.env"));
    EXPECT_TRUE(other_entries(run) == other_entries(given))
        << "not given:\n" << not_in(run, given) << "not in the run:\n" << not_in(given, run);
    std::vector<std::string> wait = wait_entries(run);
    for (std::string& e : wait)
      if (e.starts_with("VEXIL_")) e.erase(e.find('='));
    std::sort(wait.begin(), wait.end());
    EXPECT_EQ(wait, c.wait);
    EXPECT_EQ(wait_entries(entries(folder_.read("child.env"))), wait_entries(given));
  }
}

// valgrind runs the program on its own tool, the file /proc/self/exe names
// there: the program does not start again, and the run goes on.
TEST_F(ThreadWait, UnderValgrindTheProgramRuns) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "built with AddressSanitizer, which valgrind cannot run";
#endif
#if defined(__AVX512F__)
  // A build for this processor (-march=native) on one with AVX-512: the
  // valgrind of the distribution stops at the first such instruction.
  GTEST_SKIP() << "built with AVX-512 instructions, which valgrind cannot run";
#endif
  const std::string valgrind = program_in_path("valgrind");
  if (valgrind.empty()) GTEST_SKIP() << "valgrind is not installed (scripts/setup.sh installs it)";
  folder_.write("run.cmf", "system echo ran > ran.txt\nquit\n");
  const RunResult r = run_vexil({vexil9_exe(), "run.cmf"}, folder_.path(), "", 300, valgrind);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  EXPECT_FALSE(contains(r.err, "valgrind:")) << r.err;
  // valgrind's closing report: the run ended under valgrind, not in a start of its own.
  EXPECT_TRUE(contains(r.err, "ERROR SUMMARY:")) << r.err;
  EXPECT_EQ(folder_.read("ran.txt"), "ran\n");
  EXPECT_TRUE(contains(folder_.read("vexil.out"), "Program stopped at")) << folder_.read("vexil.out");
}

}  // namespace
}  // namespace vexil::runtest
