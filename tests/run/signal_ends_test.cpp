// End-to-end runs of vexil9 ended by a signal while get_currents works: a
// CPU-time limit, the user and timer signals and a power failure each end the
// run with a line that names them, exit status 1 and none of the run's files
// left; and a signal while standard output is a full pipe that nobody reads
// still ends the run, with its files removed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// A focus-fed paraboloid of 2 m at 50 GHz and a plate 5 m in front of it
// whose currents the dish's give: the plate's get_currents works for many
// seconds of CPU time while the dish's currents file and the other temporary
// files of the run stand.
const std::string kModel = dish_and_plate_model("50 GHz");

constexpr const char* kCommands = "files read all m.kob\n"
                                  "command object po_main get_currents (source: sequence(ref(feed)))\n"
                                  "command object po_plate get_currents (source: sequence(ref(po_main)))\n"
                                  "quit\n";

class SignalEnds : public RunFolderTest {
 protected:
  SignalEnds() : RunFolderTest("signal_ends") {}
  void SetUp() override {
    RunFolderTest::SetUp();
    folder_.write("m.kob", kModel);
    folder_.write("run.cmf", kCommands);
  }
  static constexpr const char* kPlateTask = "po_plate get_currents";
  void clear_leftovers() const {
    for (const std::string& name : run_files_left(folder_.path())) fs::remove(folder_.path() / name);
  }
};

// Each sent while the plate's currents are computed.
TEST_F(SignalEnds, UserTimerAndPowerSignalsEndTheRunAndRemoveItsFiles) {
  const struct {
    int sig;
    const char* line;
  } rows[] = {{SIGUSR1, "User signal 1 received"},     {SIGUSR2, "User signal 2 received"},
              {SIGALRM, "Alarm clock signal received"}, {SIGVTALRM, "Virtual timer expired"},
              {SIGPROF, "Profiling timer expired"},     {SIGPWR, "Power failure signal received"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    Child child(vexil9_exe(), {"run.cmf"}, folder_.path(), "", 2);
    ASSERT_TRUE(child.wait_for_output(kPlateTask, 120)) << child.out();
    ASSERT_NE(run_files_left(folder_.path()), std::vector<std::string>{});
    child.send_signal(row.sig);
    const RunResult r = child.finish(120);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, std::string(" \n ") + row.line + "\n VEXIL aborting\n")) << r.out;
    EXPECT_FALSE(contains(r.out, "Total time was")) << r.out;
    EXPECT_EQ(run_files_left(folder_.path()), std::vector<std::string>{});
    clear_leftovers();
  }
}

// A soft CPU-time limit of one second, as a batch queue sets it, and a hard
// one far beyond.
void limit_cpu_time() {
  const rlimit limit{1, 600};
  if (::setrlimit(RLIMIT_CPU, &limit) != 0) ::_exit(125);
}

TEST_F(SignalEnds, ACpuTimeLimitEndsTheRunAndRemovesItsFiles) {
  Child child(vexil9_exe(), {"run.cmf"}, folder_.path(), "", 2, limit_cpu_time);
  const RunResult r = child.finish(300);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, kPlateTask)) << r.out;  // the limit came while it worked
  EXPECT_TRUE(contains(r.out, " \n CPU time limit reached\n VEXIL aborting\n")) << r.out;
  EXPECT_FALSE(contains(r.out, "Total time was")) << r.out;
  EXPECT_EQ(run_files_left(folder_.path()), std::vector<std::string>{});
}

// Standard output a pipe that the test reads until the plate's currents are computed,
// then fills and never reads again: the signal ends the run, exit status 1,
// and none of its files is left. A run that hangs is killed after a generous
// while.
TEST_F(SignalEnds, ASignalWhileTheOutputIsFullEndsTheRun) {
  for (int sig : {SIGINT, SIGSEGV}) {
    SCOPED_TRACE(sig);
    Child child(vexil9_exe(), {"run.cmf"}, folder_.path(), "", 2);
    ASSERT_TRUE(child.wait_for_output(kPlateTask, 120)) << child.out();
    ASSERT_NE(run_files_left(folder_.path()), std::vector<std::string>{});
    // The run's next line blocks, and so would the handler's.
    child.fill_output();
    child.send_signal(sig);
    const RunResult r = child.finish(120);
    EXPECT_FALSE(r.timed_out) << "the run hung on its full output";
    EXPECT_EQ(r.signal, 0) << "ended by signal " << r.signal;
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(run_files_left(folder_.path()), std::vector<std::string>{});
    clear_leftovers();
  }
}

}  // namespace
}  // namespace vexil::runtest
