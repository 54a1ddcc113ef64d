// A small PO run on a machine whose every core is busy: the focus-fed
// paraboloid of the convergence run (its currents by the automatic
// convergence, a few hundred PO points) and a cut of about a thousand
// points. With the default team its wall time stays within 1.5 times that of
// the same run on one thread, because small regions take no more threads than
// their work fills.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// One spinning child process per core, each ending by itself after a minute.
class BusyCores {
 public:
  BusyCores() {
    const unsigned n = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < n; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::alarm(60);
        volatile unsigned long x = 0;
        for (;;) x = x + 1;
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~BusyCores() {
    for (pid_t pid : pids_) ::kill(pid, SIGKILL);
    for (pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
  }
  BusyCores(const BusyCores&) = delete;
  BusyCores& operator=(const BusyCores&) = delete;

 private:
  std::vector<pid_t> pids_;
};

class BusyMachineRun : public RunFolderTest {
 protected:
  BusyMachineRun() : RunFolderTest("po_busy_machine") {}
  // Wall seconds of one run; threads 0 keeps the default team.
  double timed_run(int threads) {
    if (threads > 0) ::setenv("OMP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    const auto t0 = std::chrono::steady_clock::now();
    const RunResult r = run_vexil({"run.cmf"}, folder_.path());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (threads > 0) ::unsetenv("OMP_NUM_THREADS");
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.out;
    return seconds;
  }
};

TEST_F(BusyMachineRun, DefaultTeamIsNotSlowerThanOneThread) {
  std::string kob = read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "po_convergence.kob");
  kob = kob.substr(0, kob.find("pattern spherical_cut"));
  folder_.write("po.kob", kob + "pattern spherical_cut (coor_sys: ref(global), theta_range: struct(start: -10, "
                                "end: 10, np: 501), phi_range: struct(start: 0, end: 90, np: 2), polarisation: linear)\n");
  folder_.write("run.cmf", "files read all po.kob\n"
                           "command object po_main get_currents (source: sequence(ref(feed)))\n"
                           "command object pattern get_field (source: sequence(ref(po_main)))\nquit\n");
  const char* kept = std::getenv("OMP_NUM_THREADS");
  if (kept != nullptr) GTEST_SKIP() << "OMP_NUM_THREADS is set";
  const BusyCores busy;
  // The best of three runs each, in turns, against the noise of the machine.
  double one = 1e30, team = 1e30;
  for (int i = 0; i < 3; ++i) {
    one = std::min(one, timed_run(1));
    team = std::min(team, timed_run(0));
  }
  EXPECT_LE(team, 1.5 * one) << "default team " << team << " s, one thread " << one << " s";
  RecordProperty("seconds", std::to_string(team) + " with the default team, " + std::to_string(one) + " on one thread");
  EXPECT_TRUE(contains(folder_.read("pattern.cut"), "Field data in cuts"));
}

}  // namespace
}  // namespace vexil::runtest
