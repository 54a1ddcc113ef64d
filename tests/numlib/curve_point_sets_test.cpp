// Point sets on polylines and polar spline curves: point division among
// segments, geometry of the points and the weights.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "numlib/int_points.hpp"

using namespace vexil::numlib;

TEST(DistributePoints, DividesByLengthAtLeastOneThenBalances) {
  struct Case {
    int n;
    std::vector<double> l;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {10, {1, 1}, {5, 5}},
      {10, {1, 1, 1}, {4, 3, 3}},  // 3, 3, 3 first, the tenth to the first segment
      {2, {1, 1, 1}, {1, 1, 0}},   // surplus taken from the last of equal spacings
      {5, {3, 1}, {4, 1}},         // floor 3.75 and 1.25, equal spacings: first gets the fifth
      {7, {10, 0.01, 0.01}, {6, 1, 0}},  // 6, 1, 1: the surplus point leaves a short segment
  };
  for (const Case& c : cases) {
    std::vector<int> counts;
    distribute_points(c.n, static_cast<int>(c.l.size()), c.l, counts);
    EXPECT_EQ(counts, c.expected) << c.n;
  }
  std::vector<int> untouched = {9, 9};
  distribute_points(0, 2, {1, 1}, untouched);
  EXPECT_EQ(untouched, (std::vector<int>{9, 9}));
}

TEST(IntPointsLinSegments, SquareCornersTwoPointsPerSide) {
  PointTable pts;
  WeightArray w;
  int st = -1;
  int_points_lin_segments(4, 1, {0, 1, 1}, {0, 0, 1}, pts, w, st);
  ASSERT_EQ(st, 0);
  const double g = 0.5 - 0.5 / std::sqrt(3.0);  // 2-point Gauss-Legendre node on [0, 1]
  const double ex[4][4] = {{g, 0, 1, 0}, {1 - g, 0, 1, 0}, {1, g, 0, 1}, {1, 1 - g, 0, 1}};
  double sum = 0;
  for (int j = 1; j <= 4; ++j) {
    for (int r = 1; r <= 4; ++r) EXPECT_NEAR(pts(r, j), ex[j - 1][r - 1], 1e-14) << j << " " << r;
    EXPECT_NEAR(w(j), 0.5, 1e-14);
    sum += w(j);
  }
  EXPECT_NEAR(sum, 2.0, 1e-14);
  // Bad input: too few corners, unequal sizes, no points.
  int_points_lin_segments(4, 1, {0}, {0}, pts, w, st);
  EXPECT_EQ(st, 1);
  int_points_lin_segments(4, 1, {0, 1}, {0, 1, 2}, pts, w, st);
  EXPECT_EQ(st, 1);
  int_points_lin_segments(0, 1, {0, 1}, {0, 1}, pts, w, st);
  EXPECT_EQ(st, 1);
}

TEST(Rp2Xy, UnitCircleAndOrderSelectsOutputs) {
  const double polar[6] = {1, 0, 0, 1, 0, 0};
  double xy[6];
  rp_2_xy(2, polar, xy);
  const double ex[6] = {1, 0, 0, 1, -1, 0};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(xy[k], ex[k], 1e-15) << k;
  // A general point against the derivatives of x = r cos(phi), y = r sin(phi) by differences.
  auto rr = [](double t) { return 2.0 + 0.3 * t * t; };
  auto pp = [](double t) { return 0.4 + 1.1 * t - 0.2 * t * t; };
  const double t = 0.7, h = 1e-4;
  auto X = [&](double s) { return rr(s) * std::cos(pp(s)); };
  auto Y = [&](double s) { return rr(s) * std::sin(pp(s)); };
  const double q[6] = {rr(t), pp(t), 0.6 * t, 1.1 - 0.4 * t, 0.6, -0.4};
  rp_2_xy(2, q, xy);
  // Central differences with h = 1e-4: errors of order h^2 times the third derivative.
  EXPECT_NEAR(xy[2], (X(t + h) - X(t - h)) / (2 * h), 1e-6);
  EXPECT_NEAR(xy[3], (Y(t + h) - Y(t - h)) / (2 * h), 1e-6);
  EXPECT_NEAR(xy[4], (X(t + h) - 2 * X(t) + X(t - h)) / (h * h), 1e-5);
  EXPECT_NEAR(xy[5], (Y(t + h) - 2 * Y(t) + Y(t - h)) / (h * h), 1e-5);
  double keep[6] = {0, 0, 7, 7, 7, 7};
  rp_2_xy(0, q, keep);
  EXPECT_EQ(keep[2], 7.0);
  double keep1[6] = {0, 0, 0, 0, 7, 7};
  rp_2_xy(1, q, keep1);
  EXPECT_EQ(keep1[4], 7.0);
}

TEST(IntPointsPwSplineRp, OpenArcKeepsItsRadius) {
  const double a = 2.5;
  const int m = 9;
  std::vector<double> r(m, a), phi(m);
  for (int k = 0; k < m; ++k) phi[k] = 0.2 + k * 0.15;
  PointTable pts;
  WeightArray w;
  int st = -1;
  int_points_pw_spline_rp(12, 2, m, r, phi, pts, w, st);
  ASSERT_EQ(st, 0);
  double sum = 0;
  for (int j = 1; j <= 12; ++j) {
    EXPECT_NEAR(std::hypot(pts(1, j), pts(2, j)), a, 1e-12) << j;  // r is constant: exact
    const double ang = std::atan2(pts(2, j), pts(1, j));
    EXPECT_GT(ang, phi.front());
    EXPECT_LT(ang, phi.back());
    // The tangent is perpendicular to the radius on a circle.
    EXPECT_NEAR(pts(1, j) * pts(3, j) + pts(2, j) * pts(4, j), 0.0, 1e-10);
    sum += w(j);
  }
  EXPECT_NEAR(sum, 2.0, 1e-13);
  // Too few nodes for the spline: its own failure.
  int_points_pw_spline_rp(4, 0, 3, r, phi, pts, w, st);
  EXPECT_EQ(st, 1);
  int_points_pw_spline_rp(4, 0, 20, r, phi, pts, w, st);  // fewer than m entries
  EXPECT_EQ(st, 1);
}

TEST(IntPointsPerSplineRp, ClosedCircleEqualWeightsFirstPointAtNodeOne) {
  const double a = 1.5;
  const int m = 12, n = 20;
  std::vector<double> r(m), phi(m);
  for (int k = 0; k < m; ++k) {
    phi[k] = 0.3 + k * 2.0 * std::numbers::pi / m;
    r[k] = a;
  }
  PointTable pts;
  WeightArray w;
  int st = -1;
  int_points_per_spline_rp(n, 1, m, r, phi, pts, w, st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(pts(1, 1), a * std::cos(0.3), 1e-14);
  EXPECT_NEAR(pts(2, 1), a * std::sin(0.3), 1e-14);
  for (int j = 1; j <= n; ++j) {
    EXPECT_DOUBLE_EQ(w(j), 2.0 * std::numbers::pi / n);
    EXPECT_NEAR(std::hypot(pts(1, j), pts(2, j)), a, 1e-12);
    // Equal chords on a circle: t is the angle from node 1, so the points are equally spaced.
    const double ang = 0.3 + (j - 1) * 2.0 * std::numbers::pi / n;
    EXPECT_NEAR(pts(1, j), a * std::cos(ang), 1e-3) << j;
    EXPECT_NEAR(pts(2, j), a * std::sin(ang), 1e-3) << j;
  }
  // The closing nodes are left in the caller's arrays.
  ASSERT_GE(r.size(), static_cast<std::size_t>(m + 2));
  EXPECT_EQ(r[m], r[0]);
  EXPECT_DOUBLE_EQ(phi[m], phi[0] + 2.0 * std::numbers::pi);
}
