// The far field of a wide gap hands its directions out one at a time to the
// next free thread, so the main thread cannot know its last poll of the
// progress. Held up in its clock reads (as a busy machine may hold it) until
// the rest of the team has done every direction, its last poll falls short of
// the end and gives no estimate: the loop still hands on exactly one, its
// elapsed time, once all directions are done.
#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "po/cur_int.hpp"

namespace vexil::po {
namespace {

using cd = std::complex<double>;

const core::LoopProgress* watched = nullptr;
std::atomic<int> reads_in_team{0};
constexpr double kCostPerPoint = 1e-3;  // virtual seconds a finished point adds
// Points the main thread's last poll falls short by: within 1/32 of the total,
// so that the poll's re-read of the count keeps it, and many costly directions
// (1000 samples each), so that the team cannot finish them while the main
// thread comes back from its first held read.
constexpr std::int64_t kShort = 500;

// The main thread's clock reads inside the team: the first waits until all
// but kShort points are done, the second until all are; virtual time is the
// finished points times their cost.
double held_clock() {
  const core::LoopProgress* p = watched;
  if (p == nullptr) return 0.0;
  if (omp_in_parallel() && omp_get_num_threads() > 1) {
    const int read = ++reads_in_team;
    const std::int64_t until = read == 1 ? p->total() - kShort : read == 2 ? p->total() : 0;
    while (p->finished() < until) std::this_thread::yield();
  }
  return static_cast<double>(p->finished()) * kCostPerPoint;
}

std::thread::id caller;
int foreign = 0;
std::vector<double> estimates;
void record_estimate(double e) {
  if (std::this_thread::get_id() != caller) ++foreign;
  estimates.push_back(e);
}

TEST(WideGapProgress, AnEstimateOnceAllDirectionsAreDone) {
  if (omp_get_thread_limit() < 2) GTEST_SKIP() << "one thread only";
  const int all = omp_get_max_threads(), dynamic = omp_get_dynamic();
  omp_set_num_threads(4);
  omp_set_dynamic(0);
  // Electric and magnetic samples with normals on a small patch.
  const int m = 1000, n = 20000;
  FaceBlock block;
  block.resize(m, true, true, true);
  block.last = m;
  for (int q = 0; q < m; ++q) {
    block.x[q] = 0.1 * std::cos(0.7 * q);
    block.y[q] = 0.1 * std::sin(1.3 * q);
    block.z[q] = 0.0;
    block.nz[q] = 1e-3;
    block.jr[0][q] = 1.0;
    block.mi[1][q] = 0.5;
  }
  fieldlib::field_type r;
  fieldlib::field_type_allocate(r, n, false);
  r.n_points = n;
  r.near_far_flag = 2;
  r.e_h = 3;
  for (int i = 0; i < n; ++i) {
    const double t = 1.2 * i / n, p = 0.37 * i;
    r.points[i] = {std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
  }
  LoopTiming timing;
  timing.clock = &held_clock;
  timing.sink = &record_estimate;
  timing.watch = &watched;
  caller = std::this_thread::get_id();
  const std::array<cd, 4> free{{{1, 0}, {1, 0}, {1, 0}, {1, 0}}};
  cur_int(block, FaceKind::wide_gap, free, 6.0, {1.0, 0.0}, r, nullptr, timing);
  omp_set_num_threads(all);
  omp_set_dynamic(dynamic);
  // Mostly the main thread polled, held up, short of the end (two held reads);
  // it may also have got no direction at all, or one of the last few, when
  // the team started before it: one estimate of about the loop's time in
  // every case.
  ASSERT_EQ(estimates.size(), 1u);
  EXPECT_GT(estimates[0], n * kCostPerPoint / 1.5);
  EXPECT_LT(estimates[0], n * kCostPerPoint * 1.5);
  EXPECT_EQ(foreign, 0);
  EXPECT_TRUE(std::isfinite(std::abs(r.e[n - 1][0])));
}

}  // namespace
}  // namespace vexil::po
