// The feed-field loop: spreading factor and far-field phase against the
// pattern, frames, E/H codes, accumulation, the auxiliary-vector rule, the
// progress estimate in virtual time, the team by work and the schedule left as
// found, 1 thread against all threads, and a feed's rays.
#include "sources/feed.hpp"

#include <gmock/gmock.h>
#include <omp.h>

#include <cmath>
#include <thread>

#include "core/loop_policy.hpp"
#include "core/machine.hpp"
#include "sources/feed_pattern.hpp"
#include "sources/source.hpp"
#include "sources/source_interface.hpp"
#include "sources/standard_feed.hpp"
#include "sources_support.hpp"

namespace vexil::sources::test {
namespace {

using ::testing::HasSubstr;
using C = std::complex<double>;

constexpr char kModel[] =
    "f10 frequency (frequency_list: sequence(10 GHz))\n"
    "f20 frequency (frequency_list: sequence(20 GHz))\n"
    "cs coor_sys (origin: struct(x: 0 m, y: 0 m, z: 0.5 m))\n"
    "ct coor_sys (origin: struct(x: 0.1 m, y: 0.2 m, z: 0.3 m), x_axis: struct(x: 0, y: 1, z: 0), "
    "y_axis: struct(x: 0, y: 0, z: 1))\n"
    "fd simple_tapered_pattern (frequency: ref(f10), coor_sys: ref(cs), taper_angle: 20, "
    "taper: sequence(-10, -14))\n"
    "ft simple_tapered_pattern (frequency: ref(f10), coor_sys: ref(ct), taper_angle: 20, "
    "taper: sequence(-10, -14), polarisation: rhc, factor: sequence(3, 30))\n";

const double kK = kTwoPi * 10e9 / kLight;

class FeedField : public SourcesTest {
 protected:
  void SetUp() override {
    SourcesTest::SetUp();
    ASSERT_EQ(load_objects(kModel), 0) << terminal();
    fd_ = number_of("fd");
  }
  int run(int source, fieldlib::field_type& r, C factor = {1.0, 0.0}) {
    return field(source, number_of("f10"), 1, 1, factor, r);
  }
  // The pattern in the feed's frame (far form).
  std::array<C, 3> pattern(int source, double theta, double phi) {
    std::complex<double> e[3], h[3];
    PatternFault fault;
    EXPECT_EQ(feed_definition_calc(source, number_of("f10"), 1, 1.0, theta, phi, kFarField, 1, e, h, fault), 0);
    return {e[0], e[1], e[2]};
  }
  int fd_ = 0;
};

TEST_F(FeedField, NearPointsGetTheSpreadingFactorFarDirectionsTheOriginPhase) {
  const double z = 3.0;
  fieldlib::field_type near = make_record(2, 1);
  near.points[0] = {0.0, 0.0, 0.5 + z};  // on the feed axis, distance z
  near.points[1] = {0.0, 0.0, 0.5};      // the feed origin itself
  ASSERT_EQ(run(fd_, near), 0) << terminal();
  const double a = pattern(fd_, 0, 0)[1].real();
  // On the axis theta-hat is x: E = A e^{-jkz}/(kz) x, H = z x E = y E_x.
  const C spread = std::exp(C(0, -kK * z)) / (kK * z);
  EXPECT_NEAR(std::abs(near.e[0][0] - a * spread), 0.0, 1e-15 * a);
  EXPECT_NEAR(std::abs(near.e[0][1]) + std::abs(near.e[0][2]), 0.0, 1e-18);
  EXPECT_NEAR(std::abs(near.h[0][1] - a * spread), 0.0, 1e-15 * a);
  // The origin adds nothing.
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(near.e[1][j], C(0, 0));
    EXPECT_EQ(near.h[1][j], C(0, 0));
  }
  // A far direction gets the phase e^{+jk d.o} of the feed origin (0, 0, 0.5).
  fieldlib::field_type far = make_record(1, 2);
  far.points[0] = {0.0, 0.0, 1.0};
  ASSERT_EQ(run(fd_, far), 0);
  EXPECT_NEAR(std::abs(far.e[0][0] - a * std::exp(C(0, kK * 0.5))), 0.0, 1e-14 * a);
  // Code 3 (positions, far form) gives the near result without the aux vectors.
  fieldlib::field_type three = make_record(1, 3);
  three.points[0] = near.points[0];
  ASSERT_EQ(run(fd_, three), 0);
  EXPECT_EQ(three.e[0][0], near.e[0][0]);
}

TEST_F(FeedField, TurnedFeedCarriesItsPatternToGlobalAxes) {
  // ft: z' = global x, x' = global y, y' = global z, origin (0.1, 0.2, 0.3); factor 3 dB at 30 deg.
  const int ft = number_of("ft");
  const double theta = 0.3, phi = 0.8, r = 2.0;
  const core::Vec3 local{r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi), r * std::cos(theta)};
  fieldlib::field_type rec = make_record(1, 1);
  rec.points[0] = {0.1 + local[2], 0.2 + local[0], 0.3 + local[1]};
  ASSERT_EQ(run(ft, rec), 0);
  const auto e = pattern(ft, theta, phi);
  // theta-hat and phi-hat of the local direction, in global axes.
  const core::Vec3 th_l{std::cos(theta) * std::cos(phi), std::cos(theta) * std::sin(phi), -std::sin(theta)};
  const core::Vec3 ph_l{-std::sin(phi), std::cos(phi), 0.0};
  const C factor = std::pow(10.0, 3.0 / 20) * std::exp(C(0, 30 * M_PI / 180));
  const C spread = factor * std::exp(C(0, -kK * r)) / (kK * r);
  const int to_global[3] = {1, 2, 0};  // local axis i lies along global axis to_global[i]
  for (int i = 0; i < 3; ++i) {
    const C expected = spread * (e[1] * th_l[i] + e[2] * ph_l[i]);
    EXPECT_NEAR(std::abs(rec.e[0][to_global[i]] - expected), 0.0, 1e-15) << i;
  }
}

TEST_F(FeedField, CodesAccumulationAndAuxiliaryVectors) {
  // Binary fractions, so that the dot products below are exact in any rounding.
  const core::Vec3 p{0.25, -0.5, 2.5};
  fieldlib::field_type once = make_record(1, 1);
  once.points[0] = p;
  ASSERT_EQ(run(fd_, once), 0);
  fieldlib::field_type twice = once;
  ASSERT_EQ(run(fd_, twice), 0);
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(twice.e[0][j], 2.0 * once.e[0][j]);
    EXPECT_EQ(twice.h[0][j], 2.0 * once.h[0][j]);
  }
  // E/H codes: 2 leaves E untouched, 1 leaves H untouched.
  for (int code : {1, 2}) {
    fieldlib::field_type r = make_record(1, 1);
    r.points[0] = p;
    r.e_h = code;
    r.e[0][0] = r.h[0][0] = C(7, 7);
    ASSERT_EQ(run(fd_, r), 0);
    if (code == 2) {
      EXPECT_EQ(r.e[0][0], C(7, 7));
      EXPECT_EQ(r.h[0][1], once.h[0][1]);
    } else {
      EXPECT_EQ(r.h[0][0], C(7, 7));
      EXPECT_EQ(r.e[0][1], once.e[0][1]);
    }
  }
  // Rows: aux vector, count, expected multiple. The point lies at p - (0, 0, 0.5)
  // from the feed: (0.25, -0.5, 2.0).
  struct Row { core::Vec3 a; int count; double multiple; } rows[] = {
      {{0, 0, 1}, 1, -1.0},      // points away from the feed: negated
      {{0.5, 0.25, 0}, 1, 1.0},  // dot product exactly 0: kept
      {{0, 0, -1}, 1, 1.0},
      {{1, 0, 0}, 2, 0.0},       // away, two vectors: nothing
      {{-1, 0, 0}, 2, 1.0},
  };
  for (const Row& row : rows) {
    fieldlib::field_type r = make_record(1, 1, row.count);
    r.points[0] = p;
    r.aux[0] = row.a;
    ASSERT_EQ(run(fd_, r), 0);
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(r.e[0][j], row.multiple * once.e[0][j]) << row.count;
      EXPECT_EQ(r.h[0][j], row.multiple * once.h[0][j]) << row.count;
    }
  }
  // A far record ignores aux vectors.
  fieldlib::field_type far = make_record(1, 2, 1);
  far.points[0] = {0, 0, 1};
  far.aux[0] = {0, 0, 1};
  ASSERT_EQ(run(fd_, far), 0);
  EXPECT_NEAR(far.e[0][0].real() * far.e[0][0].real() + far.e[0][0].imag() * far.e[0][0].imag(),
              std::norm(pattern(fd_, 0, 0)[1]), 1e-12);
}

// The loop in virtual time: every point costs `cost` seconds of one thread,
// so it moves the shared clock by cost / team; the team keeps in step as
// threads of equal speed would (no run of points starts before all but the
// last `team` runs are done). A thread of a busy machine may start late or
// not at all, and the main thread may take its last run early: the estimates
// are made all the same. They go to a sink that notes its thread.
namespace virtual_time {
std::atomic<std::int64_t> ns{0};
std::atomic<std::int64_t> finished{0};
std::int64_t step_ns = 0;
std::thread::id main_thread;
std::atomic<int> from_other_threads{0};
std::atomic<int> sunk{0};
double clock() { return static_cast<double>(ns.load()) * 1e-9; }
void sink(double) {
  if (std::this_thread::get_id() != main_thread) from_other_threads.fetch_add(1);
  sunk.fetch_add(1);
}
// The loop hands out runs of `chunk` points in order; the lowest unfinished
// run never waits, so the team cannot lock itself up.
void point(int i) {
  const int team = omp_get_num_threads();
  const int chunk = core::kFeedPointSchedule.chunk;
  while (finished.load() < (i / chunk - team) * chunk) std::this_thread::yield();
  ns.fetch_add(step_ns / team);
  finished.fetch_add(1);
}
void reset(double cost) {
  ns = 0;
  finished = 0;
  step_ns = static_cast<std::int64_t>(cost * 1e9);
  main_thread = std::this_thread::get_id();
  from_other_threads = 0;
  sunk = 0;
}
}  // namespace virtual_time

TEST_F(FeedField, FirstEstimateIsCloseToTheLoopTimeOnOneAndEightThreads) {
  struct Case { int n; double cost; } cases[] = {{40000, 1e-4}, {40000, 2e-6}, {3000, 0.05}};
  feed_field_progress_hooks(&virtual_time::clock, &virtual_time::sink, &virtual_time::point);
  for (const Case& c : cases) {
    for (int threads : {1, 8}) {
      SCOPED_TRACE(testing::Message() << c.n << " points of " << c.cost << " s on " << threads << " threads");
      fieldlib::field_type r = make_record(c.n, 2);
      for (int i = 0; i < c.n; ++i) r.points[i] = {0, std::sin(1e-4 * i), std::cos(1e-4 * i)};
      omp_set_num_threads(threads);
      virtual_time::reset(c.cost);
      ASSERT_EQ(run(fd_, r), 0) << terminal();
      const FeedFieldLoopInfo loop = feed_field_last_loop();
      const double final_elapsed = virtual_time::clock();
      EXPECT_EQ(loop.team, c.n > 2 * core::kFeedPointsPerThread ? threads : 1);
      ASSERT_GT(loop.estimates, 0);
      EXPECT_EQ(virtual_time::sunk.load(), loop.estimates);
      EXPECT_LT(loop.first_estimate, 1.5 * final_elapsed);
      EXPECT_GT(loop.first_estimate, final_elapsed / 1.5);
      EXPECT_EQ(virtual_time::from_other_threads.load(), 0);
    }
  }
  omp_set_num_threads(core::n_threads);
  feed_field_progress_hooks(nullptr, nullptr, nullptr);
}

TEST_F(FeedField, TeamBySizeOfTheRecordAndTheScheduleLeftAsFound) {
  omp_set_schedule(omp_sched_guided, 7);
  // Rows: points, team (0: the whole team) on a machine of at least three
  // threads. Work for up to two threads runs on one; past that, on all.
  const int k = static_cast<int>(core::kFeedPointsPerThread);
  struct Row { int n, team; } rows[] = {{0, 1}, {3, 1}, {400, 1}, {k, 1}, {2 * k, 1}, {2 * k + 1, 0}, {3 * k, 0}};
  const int all = std::max(3, omp_get_num_procs());
  omp_set_num_threads(all);
  for (Row row : rows) {
    if (row.team == 0) row.team = all;
    fieldlib::field_type r = make_record(row.n, 2);
    for (int i = 0; i < row.n; ++i) r.points[i] = {0, 0, 1};
    ASSERT_EQ(run(fd_, r), 0);
    EXPECT_EQ(feed_field_last_loop().team, row.team) << row.n;
    omp_sched_t kind{};
    int chunk = 0;
    omp_get_schedule(&kind, &chunk);
    EXPECT_EQ(kind, omp_sched_guided) << row.n;
    EXPECT_EQ(chunk, 7) << row.n;
  }
  // A failing loop leaves it as well.
  FeedDefRecord* def = feed_def_record_of(fd_);
  def->stan->polarisation_code = 0;
  fieldlib::field_type bad = make_record(50, 2);
  EXPECT_EQ(run(fd_, bad), 1);
  def->stan->polarisation_code = 1;
  omp_sched_t kind{};
  int chunk = 0;
  omp_get_schedule(&kind, &chunk);
  EXPECT_EQ(kind, omp_sched_guided);
  omp_set_schedule(omp_sched_static, 0);
  omp_set_num_threads(core::n_threads);
}

TEST_F(FeedField, OneThreadAndAllThreadsGiveBitIdenticalFields) {
  const int all = omp_get_num_procs();
  const int n = static_cast<int>(core::kFeedPointsPerThread) * all;  // enough for the whole team
  auto make = [n](int near_far) {
    fieldlib::field_type r = make_record(n, near_far);
    for (int i = 0; i < n; ++i) {
      const double t = 3e-5 * i, p = 0.0017 * i;
      r.points[i] = near_far == 2 ? core::Vec3{std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)}
                                  : core::Vec3{0.1 * std::sin(p), 0.2 * std::cos(t), 1.0 + 0.0001 * i};
    }
    return r;
  };
  for (int near_far : {1, 2}) {
    fieldlib::field_type one = make(near_far), many = make(near_far);
    omp_set_num_threads(1);
    ASSERT_EQ(run(number_of("ft"), one), 0);
    EXPECT_EQ(feed_field_last_loop().team, 1);
    omp_set_num_threads(all);
    ASSERT_EQ(run(number_of("ft"), many), 0);
    EXPECT_EQ(feed_field_last_loop().team, all);
    omp_set_num_threads(core::n_threads);
    int differing = 0;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < 3; ++j) {
        if (one.e[i][j] != many.e[i][j] || one.h[i][j] != many.h[i][j]) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << near_far << " with " << all << " threads";
  }
}

TEST_F(FeedField, FeedSourceInterface) {
  // A new feed answers ray form 2; another frequency object is accepted for a feed.
  int freq = 0, beams = 0, rays = 0, cs = 0;
  ASSERT_EQ(source_info(fd_, freq, beams, rays, cs), 0);
  EXPECT_EQ(rays, 2);
  EXPECT_EQ(freq, number_of("f10"));
  fieldlib::field_type r = make_record(1, 2);
  r.points[0] = {0, 0, 1};
  ASSERT_EQ(field(fd_, number_of("f20"), 1, 1, {1.0, 0.0}, r), 0) << terminal();
  // At 20 GHz the origin phase doubles: e^{+j 2k 0.5}.
  EXPECT_NEAR(std::arg(r.e[0][0]), std::arg(std::exp(C(0, 2 * kK * 0.5))), 1e-12);
  int form = 5;
  core::Vec3 v{};
  int count = 2;
  ASSERT_EQ(ray_info(fd_, 1, 1, 3, count, form, v), 0);
  EXPECT_EQ(form, 2);
  EXPECT_EQ(v, (core::Vec3{0, 0, 0.5}));  // the feed origin
  int flag = 7;
  ASSERT_EQ(ray_form(fd_, flag), 0);
  EXPECT_EQ(flag, 0);
}

TEST_F(FeedField, PointSourceRays) {
  const int team = omp_get_max_threads();
  std::vector<RayRecord> rays(1);
  // Rows: field point, expected pdir1 and pdir2 (ties: x before y before z).
  const double s = std::sqrt(0.5);
  struct Row { core::Vec3 p, pdir1, pdir2; } rows[] = {
      {{0, 0, 1.5}, {0, 1, 0}, {-1, 0, 0}},                 // along z: e_k = x
      {{s * 2, s * 2, 0.5}, {s, -s, 0}, {0, 0, -1}},        // along (1, 1, 0)/sqrt 2: e_k = z
  };
  for (const Row& row : rows) {
    rays[0] = RayRecord{};
    rays[0].field_kind = 1;
    rays[0].k = kK;
    int count = 0;
    ASSERT_EQ(ray_field(fd_, number_of("f10"), 1, 1, {1.0, 0.0}, 1, 1, count, row.p, rays), 0) << terminal();
    const RayRecord& ray = rays[0];
    EXPECT_TRUE(ray.field_present);
    EXPECT_EQ(ray.ray_start, (core::Vec3{0, 0, 0.5}));
    for (int j = 0; j < 3; ++j) {
      EXPECT_NEAR(ray.pdir1[j], row.pdir1[j], 1e-15);
      EXPECT_NEAR(ray.pdir2[j], row.pdir2[j], 1e-15);
    }
    EXPECT_DOUBLE_EQ(ray.curv1, 1.0 / std::sqrt(std::pow(row.p[0], 2) + std::pow(row.p[1], 2) + std::pow(row.p[2] - 0.5, 2)));
    EXPECT_EQ(ray.curv2, ray.curv1);
    EXPECT_EQ(omp_get_max_threads(), team);
  }
  // A field point at the source point is refused before the kind is evaluated:
  // nothing reaches the ray record, and the thread count is back.
  rays[0] = RayRecord{};
  rays[0].field_kind = 1;
  rays[0].k = kK;
  int count = 0;
  EXPECT_EQ(ray_field(fd_, number_of("f10"), 1, 1, {1.0, 0.0}, 1, 1, count, {0, 0, 0.5}, rays), 1);
  EXPECT_THAT(terminal(), HasSubstr("Field requested in source point"));
  EXPECT_FALSE(rays[0].field_present);
  for (int j = 0; j < 3; ++j) EXPECT_TRUE(std::isfinite(rays[0].e[j].real()));
  EXPECT_EQ(omp_get_max_threads(), team);
}

TEST_F(FeedField, FailingPointIsReportedAfterTheLoop) {
  // A pattern whose polarisation became unknown fails at every point; the loop
  // keeps the first report and sends it, then its own line, on the main thread.
  FeedDefRecord* def = feed_def_record_of(fd_);
  def->stan->polarisation_code = 0;
  fieldlib::field_type r = make_record(50, 2);
  for (auto& p : r.points) p = {0, 0, 1};
  EXPECT_EQ(run(fd_, r), 1);
  EXPECT_THAT(terminal(), HasSubstr("Wrong polarisation definition"));
  def->stan->polarisation_code = 1;
}

}  // namespace
}  // namespace vexil::sources::test
