// Progress of a parallel loop: an injected clock and a known cost per point
// show that the first estimate is close to the final elapsed time, that only
// the thread that made the progress object hands estimates on, and that the
// loop policy's team sizes and schedule guard behave.
#include "core/loop_progress.hpp"

#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/loop_policy.hpp"

namespace {

using vexil::core::LoopProgress;

// Virtual time in nanoseconds, advanced by the points of the loop.
std::atomic<std::int64_t> virtual_ns{0};
double virtual_clock() { return static_cast<double>(virtual_ns.load()) * 1e-9; }

std::thread::id sink_thread_seen;
std::atomic<int> sinks_from_other_threads{0};
std::vector<double> estimates;
void record_estimate(double e) {
  if (std::this_thread::get_id() != sink_thread_seen) sinks_from_other_threads.fetch_add(1);
  estimates.push_back(e);
}

struct LoopRun {
  double first = 0.0, final_elapsed = 0.0;
  int made = 0;
};

// n points of `cost` seconds each on `threads` threads: each point advances the
// shared clock by cost / threads, as a full team would.
LoopRun run_loop(int n, double cost, int threads) {
  virtual_ns = 0;
  estimates.clear();
  sinks_from_other_threads = 0;
  sink_thread_seen = std::this_thread::get_id();
  LoopProgress progress(n, &virtual_clock, &record_estimate);
  const auto step = static_cast<std::int64_t>(cost / threads * 1e9);
#pragma omp parallel for schedule(static, 1) num_threads(threads)
  for (int i = 0; i < n; ++i) {
    // The team keeps in step, as threads of equal speed would on a quiet
    // machine: no point starts before all but the last `threads` are done.
    while (progress.finished() < i - threads) std::this_thread::yield();
    virtual_ns.fetch_add(step);
    progress.add();
    progress.poll_from_team();
  }
  return {progress.first_estimate(), progress.elapsed(), progress.estimates_made()};
}

TEST(LoopProgress, FirstEstimateIsCloseToTheFinalTimeOnOneAndEightThreads) {
  struct Case {
    int n;
    double cost;
  } cases[] = {{20000, 1e-4}, {2000, 0.05}, {200, 1.0}, {100000, 2e-6}};
  for (const Case& c : cases) {
    for (int threads : {1, 8}) {
      const LoopRun r = run_loop(c.n, c.cost, threads);
      SCOPED_TRACE(testing::Message() << "n " << c.n << " cost " << c.cost << " threads " << threads);
      ASSERT_GT(r.made, 0);
      EXPECT_LT(r.first, 1.5 * r.final_elapsed);
      EXPECT_GT(r.first, r.final_elapsed / 1.5);
      EXPECT_EQ(sinks_from_other_threads.load(), 0);
    }
  }
}

TEST(LoopProgress, NoEstimateBeforeOnePercentOrHalfASecond) {
  // 10^6 points of 1e-8 s: 1 % is reached after 1e-4 s, so the first estimate
  // comes at about 1 % of the points.
  virtual_ns = 0;
  estimates.clear();
  sink_thread_seen = std::this_thread::get_id();
  LoopProgress progress(1000000, &virtual_clock, &record_estimate);
  for (int i = 0; i < 9999; ++i) {
    virtual_ns.fetch_add(10);
    progress.add();
    progress.poll();
  }
  EXPECT_EQ(progress.estimates_made(), 0);
  for (int i = 0; i < 20000; ++i) {
    virtual_ns.fetch_add(10);
    progress.add();
    progress.poll();
  }
  EXPECT_EQ(progress.estimates_made(), 1);  // renewed only after another 0.5 s
  EXPECT_NEAR(progress.first_estimate(), 0.01, 0.002);
}

TEST(LoopPolicy, TeamSizeFollowsTheWork) {
  const int max_threads = omp_get_max_threads();
  struct Row {
    std::int64_t work, per_thread;
    int expected;
  } rows[] = {{0, 1000, 1}, {999, 1000, 1}, {1000, 1000, 1}, {1001, 1000, 2}, {2500, 1000, 3},
              {1000000000, 1000, max_threads}, {5, 0, 1}};
  for (const Row& r : rows) {
    EXPECT_EQ(vexil::core::loop_team_size(r.work, r.per_thread), std::min(r.expected, max_threads))
        << r.work << " / " << r.per_thread;
  }
}

TEST(LoopPolicy, ScheduleGuardRestoresTheScheduleOnEveryWayOut) {
  omp_set_schedule(omp_sched_guided, 7);
  auto leave_early = [](bool early) {
    vexil::core::ScheduleGuard guard(omp_sched_dynamic, 1);
    omp_sched_t kind;
    int chunk = 0;
    omp_get_schedule(&kind, &chunk);
    EXPECT_EQ(kind, omp_sched_dynamic);
    if (early) return 1;
    return 0;
  };
  for (bool early : {true, false}) {
    leave_early(early);
    omp_sched_t kind;
    int chunk = 0;
    omp_get_schedule(&kind, &chunk);
    EXPECT_EQ(kind, omp_sched_guided);
    EXPECT_EQ(chunk, 7);
  }
}

}  // namespace
