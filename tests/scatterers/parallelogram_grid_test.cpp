// The plate's integration services: the Gauss-Legendre PO grid partition by
// partition (the centre point, the partition bounds, the area, a polynomial
// integrated exactly in a shifted and turned system against Boole's rule, the
// refused capacities, partitions and calls without set-up), the PTD points of
// an edge, and the strip lengths across the face.
#include "scatterers/parallelogram_grid.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <numeric>

#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "scatterers/scatterer_geometry.hpp"
#include "scatterers_support.hpp"

namespace vexil::scatterers::test {
namespace {

using ::testing::HasSubstr;

class ParallelogramGrid : public ScatTest {
 protected:
  void SetUp() override {
    ScatTest::SetUp();
    ASSERT_EQ(load_objects(std::string(kModel) +
                           "turned coor_sys(origin: struct(x: 0.5 m, y: -1 m, z: 2 m), "
                           "x_axis: struct(x: 0.6, y: 0.8, z: 0), y_axis: struct(x: -0.8, y: 0.6, z: 0))\n"
                           // 2 m by 1 m in the global xy-plane
                           "flat2 rectangular_plate(coor_sys: ref(cs), corner_1: struct(x: 0 m, y: 0 m, z: 0 m), "
                           "corner_2: struct(x: 2 m, y: 0 m, z: 0 m), opp_point: struct(x: 0 m, y: 1 m, z: 0 m))\n"
                           // a = (1, 0, 0), b = (0, 2, 0)
                           "tall rectangular_plate(coor_sys: ref(cs), corner_1: struct(x: 0 m, y: 0 m, z: 0 m), "
                           "corner_2: struct(x: 1 m, y: 0 m, z: 0 m), opp_point: struct(x: 0 m, y: 2 m, z: 0 m))\n"
                           // 2 m by 1 m, shifted and turned
                           "moved2 rectangular_plate(coor_sys: ref(turned), corner_1: struct(x: 0.25 m, y: 0 m, "
                           "z: 0 m), corner_2: struct(x: 2.25 m, y: 0 m, z: 0 m), opp_point: struct(x: 1 m, y: 1 m, "
                           "z: 0 m))\n"),
              0)
        << terminal();
    terminal();
  }
  static double sum(const std::vector<double>& v, std::int64_t n) {
    return std::accumulate(v.begin(), v.begin() + n, 0.0);
  }
};

TEST_F(ParallelogramGrid, OnePointIsTheCentreWithTheWholeArea) {
  PoGridData grid;
  grid.allocate(5);
  const int p = number_of("flat2");
  ASSERT_EQ(po_grid(p, 1, 1, 1, 0, grid), 0) << terminal();
  EXPECT_EQ(grid.n_points, 1);
  EXPECT_EQ(grid.n_partitions, 1);
  ASSERT_EQ(po_grid(p, 1, 1, 1, 1, grid), 0) << terminal();
  EXPECT_DOUBLE_EQ(grid.x[0], 1.0);
  EXPECT_DOUBLE_EQ(grid.y[0], 0.5);
  EXPECT_DOUBLE_EQ(grid.z[0], 0.0);
  EXPECT_DOUBLE_EQ(grid.nz[0], 2.0);
  EXPECT_EQ(grid.nx[0], 0.0);
  EXPECT_EQ(grid.ny[0], 0.0);
}

TEST_F(ParallelogramGrid, PartitionsHoldTheRowsInOrder) {
  const int p = number_of("flat2");
  PoGridData grid;
  grid.allocate(4);
  ASSERT_EQ(po_grid(p, 1, 3, 2, 0, grid), 0) << terminal();
  EXPECT_EQ(grid.n_points, 6);
  EXPECT_EQ(grid.n_partitions, 2);
  ASSERT_EQ(grid.bounds.size(), 2u);
  EXPECT_EQ(grid.bounds[0], (std::array<std::int64_t, 2>{1, 4}));
  EXPECT_EQ(grid.bounds[1], (std::array<std::int64_t, 2>{5, 6}));
  ASSERT_EQ(po_grid(p, 1, 3, 2, 2, grid), 0) << terminal();
  // Points (i = 3, j = 1) and (3, 2): the last Gauss node along a, both along b.
  const double xi3 = 0.5 * (std::sqrt(0.6) + 1.0);
  const double eta1 = 0.5 * (1.0 - 1.0 / std::sqrt(3.0)), eta2 = 0.5 * (1.0 + 1.0 / std::sqrt(3.0));
  EXPECT_NEAR(grid.x[0], 2.0 * xi3, 1e-15);
  EXPECT_NEAR(grid.y[0], eta1, 1e-15);
  EXPECT_NEAR(grid.x[1], 2.0 * xi3, 1e-15);
  EXPECT_NEAR(grid.y[1], eta2, 1e-15);
  // Weights: a quarter of the area times the two Gauss weights (5/9 and 1).
  EXPECT_NEAR(grid.nz[0], 0.5 * 5.0 / 9.0, 1e-15);
  // A grid of exactly the capacity is one partition.
  ASSERT_EQ(po_grid(p, 1, 2, 2, 0, grid), 0);
  EXPECT_EQ(grid.n_partitions, 1);
  EXPECT_EQ(grid.bounds[0], (std::array<std::int64_t, 2>{1, 4}));
}

// Boole's rule on [lo, hi], exact for polynomials up to degree 5.
template <class F>
double boole(F f, double lo, double hi) {
  const double h = (hi - lo) / 4.0;
  const double w[5] = {7, 32, 12, 32, 7};
  double s = 0.0;
  for (int i = 0; i < 5; ++i) s += w[i] * f(lo + i * h);
  return s * 2.0 * h / 45.0;
}

TEST_F(ParallelogramGrid, AreaAndAPolynomialInAShiftedTurnedSystem) {
  const int p = number_of("moved2");
  // The plate in global axes: P0 + u a + v b, a = 2 (0.6, 0.8, 0) shifted by
  // 0.25 along it from the origin (0.5, -1, 2), b = (-0.8, 0.6, 0).
  auto gx = [](double u, double v) { return 0.5 + 0.6 * (0.25 + 2.0 * u) - 0.8 * v; };
  auto gy = [](double u, double v) { return -1.0 + 0.8 * (0.25 + 2.0 * u) + 0.6 * v; };
  const double exact = 2.0 * boole([&](double u) {
    return boole([&](double v) { return std::pow(gx(u, v) * gy(u, v), 2); }, 0.0, 1.0);
  }, 0.0, 1.0);
  for (int n : {3, 4, 7}) {
    PoGridData grid;
    grid.allocate(5);  // several partitions of at most 5 points
    ASSERT_EQ(po_grid(p, 1, n, n + 1, 0, grid), 0) << terminal();
    double area = 0.0, integral = 0.0;
    for (std::int64_t k = 1; k <= grid.n_partitions; ++k) {
      ASSERT_EQ(po_grid(p, 1, n, n + 1, k, grid), 0) << terminal();
      for (std::int64_t i = 0; i < grid.count(k); ++i) {
        EXPECT_NEAR(grid.z[i], 2.0, 1e-14);
        EXPECT_NEAR(grid.nx[i], 0.0, 1e-15);
        area += grid.nz[i];
        integral += grid.nz[i] * std::pow(grid.x[i] * grid.y[i], 2);
      }
    }
    EXPECT_NEAR(area, 2.0, 1e-14) << n;
    EXPECT_NEAR(integral / exact, 1.0, 1e-13) << n;
  }
}

TEST_F(ParallelogramGrid, RefusesWhatWouldReadOutsideThePartitions) {
  const int p = number_of("flat2");
  PoGridData grid;
  grid.allocate(4);
  // A partition call before any set-up.
  EXPECT_EQ(po_grid(p, 1, 3, 2, 1, grid), 1);
  EXPECT_THAT(terminal(), HasSubstr("Not initialized with partition=0"));
  grid.capacity = 0;
  EXPECT_EQ(po_grid(p, 1, 3, 2, 0, grid), 1);
  EXPECT_THAT(terminal(), HasSubstr("Partition size must be at least 1"));
  grid.capacity = 4;
  ASSERT_EQ(po_grid(p, 1, 3, 2, 0, grid), 0);
  for (std::int64_t k : {3, -1}) {
    EXPECT_EQ(po_grid(p, 1, 3, 2, k, grid), 1) << k;
    EXPECT_THAT(terminal(), HasSubstr("Illegal partition number")) << k;
  }
  // Other counts, or another plate, than the set-up's.
  EXPECT_EQ(po_grid(p, 1, 4, 2, 1, grid), 1);
  EXPECT_THAT(terminal(), HasSubstr("Not initialized with partition=0"));
  EXPECT_EQ(po_grid(number_of("tall"), 1, 3, 2, 1, grid), 1);
  EXPECT_THAT(terminal(), HasSubstr("Not initialized with partition=0"));
  EXPECT_EQ(po_grid(p, 1, 3, 2, 2, grid), 0) << terminal();
}

TEST_F(ParallelogramGrid, PtdPointsOfAnEdge) {
  PtdPoint points;
  points.allocate(6);
  points.n = 6;
  const int p = number_of("tall");
  ASSERT_EQ(ptd_points(p, 3, points), 0) << terminal();
  // Edge 3 runs from (1, 2, 0) towards (0, 2, 0).
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(points.tangent[i], (core::Vec3{-1, 0, 0}));
    EXPECT_EQ(points.face_direction[i], (core::Vec3{0, -1, 0}));
    EXPECT_EQ(points.face_normal[i], (core::Vec3{0, 0, 1}));
    EXPECT_EQ(points.wedge[i], 2.0);
    EXPECT_DOUBLE_EQ(points.position[i][1], 2.0);
    if (i > 0) {
      EXPECT_LT(points.position[i][0], points.position[i - 1][0]);
    }
  }
  EXPECT_GT(points.position[0][0], 0.9);
  EXPECT_LT(points.position[5][0], 0.1);
  EXPECT_NEAR(sum(points.weight, 6), 1.0, 1e-15);
  // Edge 2 (b at corner 2) has the length 2 and looks back into the face along -x.
  ASSERT_EQ(ptd_points(p, 2, points), 0);
  EXPECT_NEAR(sum(points.weight, 6), 2.0, 1e-15);
  EXPECT_EQ(points.face_direction[0], (core::Vec3{-1, 0, 0}));
  EXPECT_EQ(ptd_points(p, 5, points), 1);
  EXPECT_THAT(terminal(), HasSubstr("Illegal edge number"));
}

TEST_F(ParallelogramGrid, StripLengthsAcrossTheFace) {
  const int p = number_of("flat2");
  double la = 0.0, lb = 0.0;
  int flag = -1;
  // Middle of edge 1 (length 2), the opposite side at the distance 1.
  struct Case { double angle; double length; } cases[] = {
      {M_PI / 2, 1.0}, {M_PI / 4, std::sqrt(2.0)}, {0.0, 1.0}, {3 * M_PI / 4, std::sqrt(2.0)}, {M_PI, 1.0},
      {0.2, 1.0 / std::cos(0.2)}, {1.2, 1.0 / std::sin(1.2)}};
  bool same = false;
  for (const Case& c : cases) {
    ASSERT_EQ(scatterer_strip_lengths(p, 1, {1, 0, 0}, {1, 0, 0}, c.angle, same, la, lb, flag), 0) << terminal();
    EXPECT_NEAR(la, c.length, 1e-14) << c.angle;
    EXPECT_EQ(lb, la);
    same = true;  // the set-up of the edge is kept
  }
  // With the same-object flag neither edge nor direction is looked at.
  ASSERT_EQ(scatterer_strip_lengths(p, 9, {0.5, 0, 0}, {0, 0, 1}, 0.0, true, la, lb, flag), 0);
  EXPECT_DOUBLE_EQ(la, 0.5);
  // The caller's edge direction may be a few degrees off the edge.
  const double ten = 10.0 * M_PI / 180.0, five = 5.0 * M_PI / 180.0;
  EXPECT_EQ(scatterer_strip_lengths(p, 1, {1, 0, 0}, {std::cos(ten), std::sin(ten), 0}, 1.0, false, la, lb, flag), 1);
  EXPECT_THAT(terminal(), HasSubstr("Illegal local coordinate system specified"));
  EXPECT_EQ(scatterer_strip_lengths(p, 1, {1, 0, 0}, {std::cos(five), std::sin(five), 0}, 1.0, false, la, lb, flag),
            0);
  EXPECT_EQ(scatterer_strip_lengths(p, 1, {0, 0, 0}, {1, 0, 0}, 1.0, false, la, lb, flag), 1);
  EXPECT_THAT(terminal(), HasSubstr("Strip point lies on a corner of the edge"));
  EXPECT_EQ(scatterer_strip_lengths(p, 5, {1, 0, 0}, {1, 0, 0}, 1.0, false, la, lb, flag), 1);
}

}  // namespace
}  // namespace vexil::scatterers::test
