// End-to-end runs of vexil9 with input a hostile user would give: long chains
// and rings of references, writes that fail half way, result files that name
// the command file, broken command-definition files. Each case must end with a
// clear message and the right exit status, lose no file and not crash.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// A run folder with the definition files; a missing vexil9 fails the test.
class HostileRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(vexil9_exe().empty()) << "vexil9 not built";
    folder_.provide_definition_files();
  }
  // Runs the command file run.cmf (commands + quit); seconds: wall time used.
  RunResult run_commands(const std::string& commands, double& seconds, double timeout = 60) {
    folder_.write("run.cmf", commands + "quit\n");
    const auto start = std::chrono::steady_clock::now();
    RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", timeout);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(r.timed_out);
    return r;
  }
  RunFolder folder_{"hostile"};
};

std::string coor_sys_chain(int n, bool ring) {
  std::string kob;
  for (int i = 0; i < n; ++i) {
    const int next = i + 1 < n ? i + 1 : (ring ? 0 : -1);
    kob += "c" + std::to_string(i) + " coor_sys (";
    if (next >= 0) kob += "base: ref(c" + std::to_string(next) + ")";
    kob += ")\n";
  }
  return kob;
}

// 20 000 coordinate systems in a chain read; in a ring they are refused. The
// bound is generous for the sanitizer build; a walk per object took minutes and
// the recursive ring search ran out of stack.
TEST_F(HostileRun, LongChainReadsAndLongRingIsRefusedWithoutCrash) {
  struct Case {
    bool ring;
    int exit_status;
    const char* message;  // in standard output ("" none)
  };
  for (const Case& c : {Case{false, 0, ""},
                        Case{true, 1, "Illegal ring of references: Object is incomplete!"}}) {
    SCOPED_TRACE(c.ring ? "ring" : "chain");
    folder_.write("chain.kob", coor_sys_chain(20000, c.ring));
    double seconds = 0;
    const RunResult r = run_commands("files read all chain.kob\n", seconds, 120);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, c.exit_status) << r.out.substr(0, 2000);
    if (*c.message != '\0') EXPECT_TRUE(contains(r.out, c.message));
    else EXPECT_FALSE(contains(r.out, "ERROR")) << r.out.substr(0, 2000);
    EXPECT_LT(seconds, 30.0);
  }
}

// v1 = v2 + 1, ..., v1000 = 1: every variable gets its value with one
// re-evaluation, so the file reads at once (it took more than 30 s). The bound leaves room for the sanitizer build.
TEST_F(HostileRun, ThousandChainedVariablesReadQuickly) {
  std::string kob;
  for (int i = 1; i < 1000; ++i)
    kob += "v" + std::to_string(i) + " real_variable (value: \"ref(v" + std::to_string(i + 1) +
           ")+1\")\n";
  kob += "v1000 real_variable (value: 1)\n";
  folder_.write("vars.kob", kob);
  double seconds = 0;
  const RunResult r = run_commands("files read all vars.kob\n", seconds);
  EXPECT_EQ(r.exit_status, 0) << r.out.substr(0, 2000);
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out.substr(0, 2000);
  EXPECT_LT(seconds, 5.0);
}

}  // namespace
}  // namespace vexil::runtest
