// tests/basic/surface_shapes_test.cpp — the pure surface evaluations: an
// 8-thread loop over the shapes of real surface objects gives the serial
// results bit for bit, and the same values as the serial evaluation by object
// number; a failed point only returns its status, the loop's caller reports.
#include "basic/surface_shapes.hpp"

#include <gtest/gtest.h>
#include <omp.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "basic/surface.hpp"
#include "core/loop_errors.hpp"
#include "surface_test_fixture.hpp"

namespace vexil::basic::surface_test {
namespace {

constexpr int kPoints = 40000;
constexpr double kUnset = -7.25;  // entries an order leaves alone keep this

struct Point {
  double x, y;
  int order;  // 0, 1, 2 in turn
};

// Spreads the points by modular steps without random numbers, so both runs get the same input. The
// remainders run from 0 to 996 and from 0 to 1008, which maps exactly onto the ends -6 and 6. The
// moduli share no factor, so a pair of coordinates would repeat only after 997 * 1009 points, far
// beyond kPoints.
std::vector<Point> grid() {
  std::vector<Point> points(kPoints);
  for (int i = 0; i < kPoints; ++i) {
    // Covers [-6, 6] x [-6, 6]: inside and outside the ellipsoids' outlines.
    points[i] = {-6.0 + 12.0 * ((i * 37) % 997) / 996.0, -6.0 + 12.0 * ((i * 53) % 1009) / 1008.0,
                 i % 3};
  }
  return points;
}

// Values and status of a point sit at that point's own index, so threads write to separate
// elements and need no lock for them.
struct Results {
  std::vector<std::array<double, 6>> values;
  std::vector<SurfaceEvalStatus> status;
};

// Evaluates one shape at all points with the given number of threads. Both vectors get their full
// size before the loop, because growing them inside it would move storage other threads are
// writing to.
Results run(const SurfaceShape& shape, const std::vector<Point>& points, int threads,
            core::LoopErrors& errors) {
  Results r;
  r.values.assign(points.size(), std::array<double, 6>{});
  r.status.assign(points.size(), SurfaceEvalStatus::ok);
  // This setting outlives the function and applies to later parallel loops started from the same
  // thread, so each run sets its own count.
  omp_set_num_threads(threads);
#pragma omp parallel for schedule(dynamic, 64)
  // Blocks of 64 points go to whichever thread is free, so the order of evaluation may change from
  // run to run. The results must not depend on it.
  for (int i = 0; i < static_cast<int>(points.size()); ++i) {
    std::array<double, 6>& v = r.values[i];
    v.fill(kUnset);
    r.status[i] = surface_eval(shape, points[i].x, points[i].y, surface_order(points[i].order), v);
    // A failed point is recorded under its index and the loop carries on, so a failure neither
    // stops the other points nor prints from a worker thread.
    if (r.status[i] != SurfaceEvalStatus::ok)
      errors.record(i, 1, "SURFACE_EVAL", "FATAL", surface_eval_text(r.status[i]));
  }
  return r;
}

// Compares bytes and not numbers, so 0.0 and -0.0 count as different. The status vectors are
// compared first, and as they have the same length as the values, memcmp then stays within both
// arrays.
bool same_bits(const Results& a, const Results& b) {
  return a.status == b.status &&
         std::memcmp(a.values.data(), b.values.data(), a.values.size() * sizeof(a.values[0])) == 0;
}

class Shapes : public SurfaceTest {};

TEST_F(Shapes, EightThreadsGiveTheSerialResultsBitForBit) {
  struct Row {
    const char* name;
    const char* cls;
    const char* attributes;
    SurfaceKind kind;
    bool fails_somewhere;  // the grid has points outside the region of definition
  };
  const Row rows[] = {
      {"dish", "paraboloid", "vertex: struct(x: 0.3 m, y: -0.2 m, z: 0.1 m), focal_length: 1.3 m",
       SurfaceKind::paraboloid, false},
      {"sub", "hyperboloid", "vertex_distance: 2 m, foci_distance: 4 m", SurfaceKind::hyperboloid,
       false},
      {"ell", "ellipsoid", "vertex_distance: 10 m, foci_distance: 6 m", SurfaceKind::ellipsoid, true},
      {"tilt", "ellipsoid", "vertex_distance: 10 m, foci_distance: 6 m, axis_angle: 30",
       SurfaceKind::ellipsoid, true},
  };
  const std::vector<Point> points = grid();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int n = make(row.name, row.cls, row.attributes);
    ASSERT_NE(n, 0);
    SurfaceShape shape;
    ASSERT_EQ(surface_shape(n, shape), 0);
    EXPECT_EQ(shape.kind, row.kind);

    core::LoopErrors serial_errors, parallel_errors;
    const Results serial = run(shape, points, 1, serial_errors);
    const Results parallel = run(shape, points, 8, parallel_errors);
    EXPECT_TRUE(same_bits(serial, parallel));
    EXPECT_EQ(parallel_errors.failed(), row.fails_somewhere);
    // Several points may fail, and with eight threads the first failure met in time can vary. The
    // index and text kept must still be those of the serial run.
    EXPECT_EQ(parallel_errors.index(), serial_errors.index());
    EXPECT_EQ(parallel_errors.text(), serial_errors.text());

    // The serial evaluation by object number gives the same bits where the point is fine.
    int checked = 0;
    // A step of 7 shares no factor with the 3 orders, so the sample takes in all of them: indices
    // 0, 7 and 14 have orders 0, 1 and 2.
    for (int i = 0; i < kPoints; i += 7) {
      if (serial.status[i] != SurfaceEvalStatus::ok) continue;
      std::array<double, 6> v;
      v.fill(kUnset);
      ASSERT_EQ(surface_calc(n, points[i].x, points[i].y, points[i].order, v), 0) << i;
      // The comparison covers all six entries, so a kind that leaves some at kUnset must do so in
      // both ways of evaluating.
      EXPECT_EQ(std::memcmp(v.data(), serial.values[i].data(), sizeof v), 0) << i;
      ++checked;
    }
    // Ensures that the sample was not mostly skipped as failed, out of about 5700 indices visited.
    EXPECT_GT(checked, 1000);
  }
  // The aligned ellipsoid (b^2 = 5^2 - 3^2 = 16) is defined exactly on x^2 + y^2 <= 16.
  SurfaceShape aligned;
  int e = 0;
  // Finds the object by the name given to it in the rows above, so this part relies on that loop
  // having created it.
  objman::om_get_no("ell", e);
  ASSERT_EQ(surface_shape(e, aligned), 0);
  core::LoopErrors errors;
  const Results r = run(aligned, points, 8, errors);
  for (int i = 0; i < kPoints; ++i) {
    const double rho2 = points[i].x * points[i].x + points[i].y * points[i].y;
    // A point with rho2 of exactly 16 is left unchecked: on the outline the height exists but the
    // slopes do not, so its status would depend on the order.
    if (rho2 > 16.0) {
      EXPECT_EQ(r.status[i], SurfaceEvalStatus::outside) << i;
      EXPECT_EQ(r.values[i][0], 3.0) << i;  // z = c outside
    } else if (rho2 < 16.0) {
      EXPECT_EQ(r.status[i], SurfaceEvalStatus::ok) << i;
    }
  }
  EXPECT_EQ(errors.text(), "attempt to evaluate ellipsoidal surface outside its region of definition");
  // Nothing was reported from inside the loops.
  EXPECT_EQ(terminal().find("outside its region"), std::string::npos) << terminal();
}

TEST_F(Shapes, AnObjectWithoutASurfaceGivesNoShape) {
  int other = 0;
  ASSERT_EQ(objman::om_new("not_a_surface", "coor_sys", 0, other), 0);
  SurfaceShape shape;
  // Set to a real kind beforehand, so the test shows that the failed call resets it to none.
  shape.kind = SurfaceKind::paraboloid;
  EXPECT_EQ(surface_shape(other, shape), 1);
  EXPECT_EQ(shape.kind, SurfaceKind::none);
  EXPECT_EQ(count_of(terminal(), "no surface parameters calculated"), 1) << terminal();
  std::array<double, 6> v;
  v.fill(kUnset);
  // Evaluating the empty shape is a defined failure: it returns no_kind and overwrites all six
  // entries with zeros.
  EXPECT_EQ(surface_eval(shape, 1.0, 2.0, SurfaceOrder::curvatures, v), SurfaceEvalStatus::no_kind);
  EXPECT_EQ(v, (std::array<double, 6>{}));
}

// Words other than 0 and 1, negative ones included, select the full set of derivatives and are not
// rejected.
TEST(SurfaceOrderWord, OrderWordsOfTheSerialEvaluation) {
  const std::pair<int, SurfaceOrder> rows[] = {{0, SurfaceOrder::z},
                                               {1, SurfaceOrder::slopes},
                                               {2, SurfaceOrder::curvatures},
                                               {5, SurfaceOrder::curvatures},
                                               {-1, SurfaceOrder::curvatures}};
  for (const auto& [word, order] : rows) EXPECT_EQ(surface_order(word), order) << word;
}

}  // namespace
}  // namespace vexil::basic::surface_test
