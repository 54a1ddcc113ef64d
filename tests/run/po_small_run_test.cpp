// A small PO run, the focus-fed paraboloid of the convergence run (its
// currents by the automatic convergence, 151 PO points) and a cut of about a
// thousand points: each of its loops sizes its team by its own work, so on a
// machine of many cores it starts no more threads than that work fills, and
// its files are the same whatever the team. (How long it takes beside busy
// processes is bench/busy_machine's figure.)
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/loop_policy.hpp"
#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kPoPoints = 151;
constexpr std::int64_t kCutPoints = 501 * 2;

class SmallPoRun : public RunFolderTest {
 protected:
  SmallPoRun() : RunFolderTest("po_small_run") {}
  void SetUp() override {
    RunFolderTest::SetUp();
    std::string kob = read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "po_convergence.kob");
    kob = kob.substr(0, kob.find("pattern spherical_cut"));
    folder_.write("po.kob", kob + "pattern spherical_cut (coor_sys: ref(global), theta_range: struct(start: -10, "
                                  "end: 10, np: 501), phi_range: struct(start: 0, end: 90, np: 2), "
                                  "polarisation: linear)\n");
    folder_.write("run.cmf", "files read all po.kob\n"
                             "command object po_main get_currents (source: sequence(ref(feed)))\n"
                             "command object pattern get_field (source: sequence(ref(po_main)))\nquit\n");
  }
  // The cut written by a run on the given threads (0: the default team).
  std::string cut(int threads) {
    const RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 60, "", "", threads);
    EXPECT_EQ(finding(r), "");
    EXPECT_EQ(r.exit_status, 0) << r.out;
    return folder_.read("pattern.cut");
  }
};

TEST_F(SmallPoRun, EachLoopTakesOnlyTheThreadsItsWorkFills) {
  const int max_threads = std::max(1, omp_get_max_threads());
  struct Row {
    const char* loop;
    std::int64_t work, per_thread;
    int threads;
  } rows[] = {
      {"feed field at the PO points", kPoPoints, core::kFeedPointsPerThread, 1},
      {"PO currents", kPoPoints, core::kPoPointsPerThread, 1},
      {"radiation to the cut", kPoPoints * kCutPoints, core::kPairsPerThread, 1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(core::loop_team_size(r.work, r.per_thread), std::min(r.threads, max_threads)) << r.loop;
  }
}

TEST_F(SmallPoRun, OneThreadAndTheDefaultTeamWriteTheSameCut) {
  const std::string one = cut(1);
  EXPECT_TRUE(contains(one, "Field data in cuts"));
  EXPECT_EQ(cut(0), one);
}

}  // namespace
}  // namespace vexil::runtest
