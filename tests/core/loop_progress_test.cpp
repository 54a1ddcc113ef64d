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

// The clock back at zero, no estimates, the calling thread the one that sinks them.
void restart_virtual_time() {
  virtual_ns = 0;
  estimates.clear();
  sinks_from_other_threads = 0;
  sink_thread_seen = std::this_thread::get_id();
}

struct LoopRun {
  double first = 0.0, final_elapsed = 0.0;
  int made = 0;
};

// n points of `cost` seconds each on `threads` threads: each point advances the
// shared clock by cost / threads, as a full team would.
LoopRun run_loop(int n, double cost, int threads) {
  restart_virtual_time();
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

// A team whose threads but the first start `late` rounds after it: in each
// round every running thread finishes one point of its even share, then the
// virtual clock advances one round of `cost` and the main thread polls (as
// long as it has points, as in a loop it leaves when done). The real time is
// the round at which the last thread is done.
struct LateRun {
  double first = 0.0, real = 0.0;
  int made = 0;
};
LateRun run_late_team(int per_thread, int late, double cost) {
  restart_virtual_time();
  const int wanted = std::min(8, omp_get_max_threads());
  LoopProgress progress(static_cast<std::int64_t>(per_thread) * wanted, &virtual_clock, &record_estimate);
  const auto round_ns = static_cast<std::int64_t>(cost * 1e9);
  int rounds = 0;
#pragma omp parallel num_threads(wanted)
  {
    const int me = omp_get_thread_num(), threads = omp_get_num_threads();
    const int start = me == 0 ? 0 : late;
    // A team smaller than asked for: the missing threads' points go to thread 0.
    const int share = per_thread + (me == 0 ? (wanted - threads) * per_thread : 0);
#pragma omp single
    rounds = late + per_thread + (wanted - threads) * per_thread;
    for (int r = 0; r < rounds; ++r) {
      const bool works = r >= start && r < start + share;
      if (works) progress.add();
#pragma omp barrier
      if (me == 0) {
        virtual_ns.fetch_add(round_ns);
        if (works) progress.poll_from_team();
      }
#pragma omp barrier
    }
  }
  return {progress.first_estimate(), static_cast<double>(rounds) * cost, progress.estimates_made()};
}

TEST(LoopProgress, FirstEstimateOfATeamThatStartsLateIsCloseToTheRealTime) {
  // Counting the late threads as idle put the first estimate up to the team
  // size over the real time. A team that starts after the main thread is
  // through its share still gets an estimate (however rough).
  struct Case {
    int per_thread, late;
    bool close;
  } cases[] = {{40, 0, true}, {40, 4, true}, {40, 8, true}, {40, 20, true}, {100, 40, true}, {40, 60, false}};
  for (const Case& c : cases) {
    const LateRun r = run_late_team(c.per_thread, c.late, 1e-3);
    SCOPED_TRACE(testing::Message() << c.per_thread << " points a thread, late by " << c.late);
    ASSERT_GT(r.made, 0);
    if (c.close) {
      EXPECT_LT(r.first, 1.5 * r.real);
      EXPECT_GT(r.first, r.real / 1.5);
    }
    EXPECT_EQ(sinks_from_other_threads.load(), 0);
  }
}

TEST(LoopProgress, NoEstimateBeforeOnePercentOrHalfASecond) {
  // 10^6 points of 1e-8 s: 1 % is reached after 1e-4 s, so the first estimate
  // comes at about 1 % of the points.
  restart_virtual_time();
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

// Points handed out as threads finish: the main thread took the first run
// only and one thread got none, so no poll could estimate; finish() hands on
// the loop's elapsed time once all points are done, and nothing for a loop
// that stopped short.
TEST(LoopProgress, ALoopWhoseMainThreadEndedEarlyIsEstimatedAtItsEnd) {
  for (bool complete : {true, false}) {
    restart_virtual_time();
    const int n = 4000, first_run = 64;
    const int rest = complete ? n - first_run : n - first_run - 10;
    LoopProgress progress(n, &virtual_clock, &record_estimate);
#pragma omp parallel num_threads(4)
    {
      const int t = omp_get_thread_num();
      if (t == 0) {
        for (int i = 0; i < first_run; ++i) {
          virtual_ns.fetch_add(250);
          progress.add();
          progress.poll_from_team();
        }
      }
#pragma omp barrier
      // Threads 1 and 2 do the rest; thread 3 never gets a point.
      if (t == 1 || t == 2) {
        const int mine = t == 1 ? rest / 2 : rest - rest / 2;
        for (int i = 0; i < mine; ++i) {
          virtual_ns.fetch_add(250);
          progress.add();
        }
      }
    }
    ASSERT_EQ(progress.estimates_made(), 0) << complete;
    progress.finish();
    progress.finish();
    if (complete) {
      ASSERT_EQ(estimates.size(), 1u);
      EXPECT_DOUBLE_EQ(progress.first_estimate(), n * 250e-9);
    } else {
      EXPECT_TRUE(estimates.empty());
    }
    EXPECT_EQ(sinks_from_other_threads.load(), 0);
  }
}

TEST(LoopPolicy, TeamSizeFollowsTheWork) {
  const int max_threads = omp_get_max_threads();
  struct Row {
    std::int64_t work, per_thread;
    int expected;
  } rows[] = {{0, 1000, 1}, {999, 1000, 1}, {1000, 1000, 1}, {1001, 1000, 1}, {2000, 1000, 1},
              {2001, 1000, max_threads}, {2500, 1000, max_threads}, {1000000000, 1000, max_threads},
              {5, 0, 1}};
  // One thread or the whole team, never a team in between: a smaller team
  // than the one before ends threads that the next larger one starts again.
  for (const Row& r : rows) {
    EXPECT_EQ(vexil::core::loop_team_size(r.work, r.per_thread), r.expected) << r.work << " / " << r.per_thread;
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
