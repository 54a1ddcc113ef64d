// The currents of a run kept in memory or, over the memory budget
// (VEXIL_CURRENTS_MEMORY_MB), written to the file during the convergence
// trials and streamed from it partition by partition: the focus-fed
// paraboloid of the convergence run gives the same cut file byte for byte on
// both paths, on one thread and on all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

class StreamedCurrentsRun : public RunFolderTest {
 protected:
  StreamedCurrentsRun() : RunFolderTest("po_streamed_currents") {}
  // The run's cut file; budget_mb "" keeps the default, threads "" the team.
  std::string run(const std::string& budget_mb, const std::string& threads) {
    if (!budget_mb.empty()) ::setenv("VEXIL_CURRENTS_MEMORY_MB", budget_mb.c_str(), 1);
    if (!threads.empty()) ::setenv("OMP_NUM_THREADS", threads.c_str(), 1);
    const RunResult r = run_vexil({"run.cmf"}, folder_.path());
    ::unsetenv("VEXIL_CURRENTS_MEMORY_MB");
    ::unsetenv("OMP_NUM_THREADS");
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
    return folder_.read("pattern.cut");
  }
};

TEST_F(StreamedCurrentsRun, InMemoryAndStreamedRunsWriteTheSameFiles) {
  if (std::getenv("OMP_NUM_THREADS") != nullptr || std::getenv("VEXIL_CURRENTS_MEMORY_MB") != nullptr) {
    GTEST_SKIP() << "the environment sets the team or the budget";
  }
  folder_.write("po.kob", read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "po_convergence.kob"));
  folder_.write("run.cmf", "files read all po.kob\n"
                           "command object po_main get_currents (source: sequence(ref(feed)))\n"
                           "command object pattern get_field (source: sequence(ref(po_main)))\nquit\n");
  const std::string memory = run("", "1");
  ASSERT_TRUE(contains(memory, "Field data in cuts")) << memory;
  // 5 kB: the currents of every trial (100 PO points and more) and of the
  // final run (180 points, 17 kB) leave memory.
  for (const char* threads : {"1", ""}) {
    EXPECT_TRUE(run("0.005", threads) == memory) << "streamed, threads " << threads;
  }
  EXPECT_TRUE(run("", "") == memory) << "in memory, all threads";
}

}  // namespace
}  // namespace vexil::runtest
