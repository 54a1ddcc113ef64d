// Rim geometry services: line crossings with the rim and with a circle, the
// inside test, edge integration points, true edge lengths and grid sizes.
#include "scatterers/rim_geometry.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "scatterers/rim.hpp"
#include "scatterers_support.hpp"

namespace vexil::scatterers::test {
namespace {

using ::testing::HasSubstr;
constexpr double kPi = std::numbers::pi;

class RimGeometry : public ScatTest {};

// Perimeter of the ellipse by the trapezoid rule in the eccentric-anomaly
// parameter (x = a cos t, y = b sin t), independent of the polar form.
double ellipse_perimeter(double a, double b) {
  const int n = 20000;
  double s = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * kPi * i / n;
    s += std::sqrt(a * a * std::sin(t) * std::sin(t) + b * b * std::cos(t) * std::cos(t));
  }
  return s * 2 * kPi / n;
}

TEST_F(RimGeometry, CrossingsOfALineWithTheUnitCircle) {
  ASSERT_EQ(load_objects("c elliptical_rim(half_axis: struct(x: 1 m, y: 1 m))"), 0);
  struct Case {
    double x0, y0;
    int count;
    bool inside;
    double t_lo, t_hi;  // checked when count > 0
  } cases[] = {
      {-2.0, 0.0, 2, false, 1.0, 3.0},
      {0.0, 0.0, 1, true, 0.0, 1.0},
      {-2.0, 1.05, 0, false, 0.0, 0.0},  // between the rim and the bounding circle
      {2.0, 0.0, 0, false, 0.0, 0.0},    // runs away from the circle
  };
  for (const Case& c : cases) {
    double t_lo = 0.0, t_hi = 0.0;
    int count = 0;
    bool inside = true;
    ASSERT_EQ(rim_hit(number_of("c"), false, c.x0, c.y0, 1.21, 1.0, 0.0, t_lo, t_hi, count, inside), 0);
    EXPECT_EQ(count, c.count) << c.x0 << " " << c.y0;
    EXPECT_EQ(inside, c.inside) << c.x0 << " " << c.y0;
    if (c.count > 0) {
      // The zero finder stops at 1e-4 of a sample step (0.011 here) or 1e-6 relative.
      EXPECT_NEAR(t_lo, c.t_lo, 2e-6) << c.x0;
      EXPECT_NEAR(t_hi, c.t_hi, 2e-6) << c.x0;
    }
  }
  // With the caller's interval [0, 1.5] only the entry at t = 1 lies in it.
  double t_lo = 0.0, t_hi = 1.5;
  int count = 1;
  bool inside = false;
  ASSERT_EQ(rim_hit(number_of("c"), false, -2.0, 0.0, 1.21, 1.0, 0.0, t_lo, t_hi, count, inside), 0);
  EXPECT_EQ(count, 1);
  EXPECT_NEAR(t_lo, 1.0, 2e-6);
}

TEST_F(RimGeometry, ACrossingSearchThatDoesNotConvergeIsAFailure) {
  // A needle-thin ellipse: the zero finder needs more than its 20 evaluations for
  // this crossing. Its bracket end is no crossing, so the search must fail.
  ASSERT_EQ(load_objects("thin elliptical_rim(half_axis: struct(x: 1 m, y: 0.000109 m), "
                         "rotation: 7.212809)"),
            0);
  terminal();
  const double dir = 4.4221648100980593;
  double t_lo = 0.0, t_hi = 0.0;
  int count = 0;
  bool inside = false;
  EXPECT_EQ(rim_hit(number_of("thin"), false, 0.42918553370529144, 1.4372890376184271, 1.21,
                    std::cos(dir), std::sin(dir), t_lo, t_hi, count, inside),
            1);
  EXPECT_THAT(terminal(), HasSubstr("The iterration has not converged"));
}

TEST_F(RimGeometry, CrossingsOfALineWithACircle) {
  struct Case { double x0, y0; int count; bool inside; double t1, t2; } cases[] = {
      {0.0, 0.0, 1, true, 0.0, 1.0},
      {-2.0, 0.0, 2, false, 1.0, 3.0},
      {-2.0, 1.5, 0, false, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    double t1 = -7.0, t2 = -7.0;
    int count = -1;
    bool inside = false;
    circle_hit(c.x0, c.y0, 1.0, 0.0, 1.0, t1, t2, count, inside);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(inside, c.inside);
    if (c.count > 0) {
      EXPECT_DOUBLE_EQ(t1, c.t1);
      EXPECT_DOUBLE_EQ(t2, c.t2);
    }
  }
}

TEST_F(RimGeometry, InsideTest) {
  ASSERT_EQ(load_objects("e elliptical_rim(centre: struct(x: 1 m, y: 0 m), half_axis: struct(x: 2 m, y: 1 m))\n"
                         "other elliptical_rim(half_axis: struct(x: 5 m, y: 5 m))"),
            0);
  struct Case { double x, y; bool inside; } cases[] = {
      {1.0, 0.0, true}, {2.9, 0.0, true}, {3.1, 0.0, false}, {1.0, 0.99, true}, {2.5, 0.8, false}};
  for (const Case& c : cases) {
    bool inside = !c.inside;
    ASSERT_EQ(rim_inside_rim(number_of("e"), c.x, c.y, inside), 0);
    EXPECT_EQ(inside, c.inside) << c.x << " " << c.y;
  }
  double xr = 0.0, yr = 0.0;
  bool inside = true;
  ASSERT_EQ(rim_inside_rim(number_of("e"), 5.0, 0.0, inside, &xr, &yr), 0);
  EXPECT_FALSE(inside);
  EXPECT_DOUBLE_EQ(xr, 3.0);
  EXPECT_NEAR(yr, 0.0, 1e-15);
  // Outside the bounding limits: answered without a rim evaluation, so the
  // same-object state still stands for the rim evaluated before.
  double r = 0.0, r1 = 0.0, r2 = 0.0;
  ASSERT_EQ(rim_calc(number_of("other"), 0.0, 0, false, r, r1, r2), 0);
  ASSERT_EQ(rim_inside_rim(number_of("e"), 10.0, 0.0, inside), 0);
  EXPECT_FALSE(inside);
  ASSERT_EQ(rim_calc(number_of("e"), 0.0, 0, true, r, r1, r2), 0);
  EXPECT_EQ(r, 5.0);
}

TEST_F(RimGeometry, EdgePointsOfAnEllipseIntegrateItsPerimeter) {
  ASSERT_EQ(load_objects("e elliptical_rim(centre: struct(x: 0.5 m, y: 0 m), half_axis: struct(x: 2 m, y: 1 m))"), 0);
  numlib::PointTable points;
  numlib::WeightArray weights;
  ASSERT_EQ(rim_int_points(number_of("e"), 1, 4, 1, points, weights), 0);
  const double phis[] = {0.0, kPi / 2, kPi, 3 * kPi / 2};
  const double rhos[] = {2.0, 1.0, 2.0, 1.0};
  for (int j = 1; j <= 4; ++j) {
    EXPECT_NEAR(points(1, j), 0.5 + rhos[j - 1] * std::cos(phis[j - 1]), 1e-15);
    EXPECT_NEAR(points(2, j), rhos[j - 1] * std::sin(phis[j - 1]), 1e-15);
    EXPECT_DOUBLE_EQ(weights(j), kPi / 2);
  }
  // Sum of weight times |(dx, dy)| is the perimeter (periodic rule: spectral accuracy).
  ASSERT_EQ(rim_int_points(number_of("e"), 1, 200, 1, points, weights), 0);
  double s = 0.0;
  for (int j = 1; j <= 200; ++j) s += weights(j) * std::hypot(points(3, j), points(4, j));
  EXPECT_NEAR(s, ellipse_perimeter(2.0, 1.0), 1e-10);

  terminal();
  EXPECT_EQ(rim_int_points(number_of("e"), 2, 4, 1, points, weights), 1);
  EXPECT_THAT(terminal(), HasSubstr("An edge number is specified which exceeds the total number of edges."));
}

TEST_F(RimGeometry, LengthOfACurvedRimIsItsArcLength) {
  ASSERT_EQ(load_objects("c elliptical_rim(half_axis: struct(x: 1 m, y: 1 m))\n"
                         "e elliptical_rim(half_axis: struct(x: 2 m, y: 1 m), rotation: 25)\n"
                         "thin elliptical_rim(half_axis: struct(x: 1 m, y: 0.05 m))"),
            0);
  struct Case { const char* name; double expected; double tol; } cases[] = {
      {"c", 2 * kPi, 1e-12},  // not the bounding square's 8
      {"e", ellipse_perimeter(2.0, 1.0), 1e-10},
      {"thin", ellipse_perimeter(1.0, 0.05), 1e-9},
  };
  for (const Case& c : cases) {
    double total = 0.0;
    std::vector<double> lengths{7.0, 7.0};
    ASSERT_EQ(rim_length(number_of(c.name), total, lengths), 0);
    ASSERT_EQ(lengths.size(), 1u);
    EXPECT_NEAR(total, c.expected, c.tol) << c.name;
    EXPECT_EQ(lengths[0], total);
  }
}

TEST_F(RimGeometry, GridSizesAtAWavelength) {
  ASSERT_EQ(load_objects("c elliptical_rim(half_axis: struct(x: 1 m, y: 1 m))\n"
                         "r rectangular_rim(side_lengths: struct(x: 3 m, y: 1 m))"),
            0);
  std::array<int, 2> n{};
  ASSERT_EQ(rim_po_grid_limits(number_of("c"), 0.1, n), 0);
  EXPECT_EQ(n[0], 66);   // grid basis: the bounding square's perimeter 8
  EXPECT_EQ(n[1], 160);
  ASSERT_EQ(rim_po_grid_limits(number_of("r"), 0.1, n), 0);
  EXPECT_EQ(n[0], 105);
  EXPECT_EQ(n[1], 35);
  // The radial count is the single-precision quotient n(2) / 2.4.
  struct Case { double total; int n1, n2; } cases[] = {{18.0, 14, 36}, {30.0, 24, 60}, {6.0, 5, 12}};
  for (const Case& c : cases) {
    ASSERT_EQ(rim_po_grid_limit(number_of("c"), 1.0, n, {c.total}), 0);
    EXPECT_EQ(n[1], c.n2);
    EXPECT_EQ(n[0], c.n1) << c.n2;
  }
  int m = 0;
  ASSERT_EQ(rim_ptd_grid_limit(number_of("r"), 0.1, 2, m, {1.0, 3.0, 1.0, 3.0}), 0);
  EXPECT_EQ(m, 105);
  ASSERT_EQ(rim_ptd_grid_limit(number_of("c"), 0.1, 1, m, {1.0}), 0);
  EXPECT_EQ(m, 20);
}

TEST_F(RimGeometry, ApertureSliceMeshStaysBetweenHoleAndRim) {
  ASSERT_EQ(load_objects("e elliptical_rim(half_axis: struct(x: 2 m, y: 1 m))"), 0);
  std::vector<double> x, y;
  SliceBoundary outer;
  outer.rim_obj_no = number_of("e");
  ASSERT_EQ(rim_mom_mesh_addphislice(outer, 0.0, kPi / 2, 0.2, 0.25, 1, x, y), 0);
  ASSERT_FALSE(x.empty());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double r2 = x[i] * x[i] + y[i] * y[i];
    EXPECT_GE(r2, 0.04 - 1e-12);
    EXPECT_LE(x[i] * x[i] / 4 + y[i] * y[i], 1.0 + 1e-12);
    EXPECT_GE(x[i], -1e-12);
    EXPECT_GE(y[i], -1e-12);
  }
  terminal();
  EXPECT_EQ(rim_mom_mesh_addphislice(outer, 0.0, kPi / 2, 1.5, 0.25, 1, x, y), 1);
  EXPECT_THAT(terminal(), HasSubstr("Radius of center hole is too large"));
}

}  // namespace
}  // namespace vexil::scatterers::test
