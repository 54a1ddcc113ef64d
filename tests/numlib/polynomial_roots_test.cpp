// Cubic roots in closed form and real polynomial roots in an interval, checked
// against known roots and by re-substitution.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "numlib/roots.hpp"

using namespace vexil::numlib;

namespace {

std::complex<double> cubic_at(const double c[4], std::complex<double> x) {
  return c[0] + x * (c[1] + x * (c[2] + x * c[3]));
}

// Ascending coefficients of the product of (x - r) over the roots, times lead.
std::vector<double> from_roots(const std::vector<double>& rs, double lead = 1.0) {
  std::vector<double> p = {lead};
  for (double r : rs) {
    std::vector<double> q(p.size() + 1, 0.0);
    for (std::size_t i = 0; i < p.size(); ++i) {
      q[i + 1] += p[i];
      q[i] -= r * p[i];
    }
    p = q;
  }
  return p;
}

}  // namespace

TEST(Eqn3rdDeg, CasesWithKnownRoots) {
  const double s3 = std::sqrt(3.0) / 2.0;
  struct Case {
    const char* what;
    double coef[4];
    int status;
    double roots[3];
  };
  const Case cases[] = {
      {"(x-1)(x-2)(x-3)", {-6, 11, -6, 1}, 3, {1, 2, 3}},
      {"x^3 - 1", {-1, 0, 0, 1}, 1, {1, -0.5, s3}},
      {"(x-2)^3", {-8, 12, -6, 1}, 3, {2, 2, 2}},
      {"linear", {-4, 2, 0, 0}, 3, {2, 1e70, 1e70}},
      {"nothing left", {5, 0, 0, 0}, 3, {1e70, 1e70, 1e70}},
      {"quadratic (x+1)(x-3)", {-3, -2, 1, 0}, 3, {-1, 3, 1e70}},
      {"zero constant x(x-1)(x+2)", {0, -2, 1, 1}, 3, {-2, 0, 1}},
      {"zero constant x(x^2+1)", {0, 1, 0, 1}, 1, {0, 0, 1}},
      {"2(x+1)(x^2-2x+5)", {10, 6, -2, 2}, 1, {-1, 1, 2}},
  };
  for (const Case& c : cases) {
    double r[3];
    int st = -1;
    eqn_3rd_deg(c.coef, r, st);
    EXPECT_EQ(st, c.status) << c.what;
    for (int k = 0; k < 3; ++k) {
      const double tol = std::abs(c.roots[k]) >= 1e69 ? 0.0 : 1e-12 * std::max(1.0, std::abs(c.roots[k]));
      // Triple roots are only good to the cube root of the rounding error.
      const double t = std::string(c.what) == "(x-2)^3" ? 1e-5 : tol;
      EXPECT_NEAR(r[k], c.roots[k], t) << c.what << " root " << k;
    }
  }
}

TEST(Eqn3rdDeg, ResubstitutedRootsOfWideSpreads) {
  const std::vector<std::vector<double>> sets = {{-1e3, 1e-3, 1.0}, {0.5, 0.5001, 7.0}, {-3.0, -2.0, 40.0}};
  for (const auto& rs : sets) {
    const std::vector<double> p = from_roots(rs, 2.5);
    const double c[4] = {p[0], p[1], p[2], p[3]};
    double r[3];
    int st = -1;
    eqn_3rd_deg(c, r, st);
    ASSERT_EQ(st, 3);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(r[k], rs[k], 1e-9 * std::max(1.0, std::abs(rs[k]))) << rs[k];
  }
  // A complex pair re-substituted: |p(root)| small against the coefficients.
  const double c[4] = {3.0, -1.0, 0.5, 2.0};
  double r[3];
  int st = -1;
  eqn_3rd_deg(c, r, st);
  ASSERT_EQ(st, 1);
  EXPECT_LT(std::abs(cubic_at(c, r[0])), 1e-12);
  EXPECT_LT(std::abs(cubic_at(c, {r[1], r[2]})), 1e-12);
  EXPECT_LT(std::abs(cubic_at(c, {r[1], -r[2]})), 1e-12);
}

TEST(EqnNthDeg, StatusChecksInOrder) {
  struct Case {
    int n;
    std::size_t ncoef, nroots;
    double xmin, xmax;
    int status;
  };
  const Case cases[] = {
      {50, 51, 50, 0, 1, 3}, {3, 4, 3, 1, 0, 4}, {3, 3, 3, 0, 1, 1}, {3, 4, 2, 0, 1, 2}, {-1, 0, 0, 0, 1, 3},
  };
  for (const Case& c : cases) {
    std::vector<double> coef(c.ncoef, 1.0), roots(c.nroots), errors(c.nroots);
    int below = -9, count = -9, above = -9, n = c.n, st = -9;
    eqn_nth_deg(coef, c.xmin, c.xmax, below, count, above, n, roots, errors, st);
    EXPECT_EQ(st, c.status) << c.n << " " << c.ncoef;
  }
}

TEST(EqnNthDeg, WholeAxisFindsEveryRealRoot) {
  // (x-1)(x-2)(x-3)(x+4)(x^2+1): real roots -4, 1, 2, 3.
  std::vector<double> p = from_roots({1, 2, 3, -4});
  std::vector<double> coef(p.size() + 2, 0.0);
  for (std::size_t i = 0; i < p.size(); ++i) {
    coef[i] += p[i];
    coef[i + 2] += p[i];
  }
  int n = 6, below = -1, count = -1, above = -1, st = -1;
  std::vector<double> roots(6), errors(6);
  eqn_nth_deg(coef, 0.0, 0.0, below, count, above, n, roots, errors, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(n, 6);
  ASSERT_EQ(count, 4);
  const double expected[4] = {-4, 1, 2, 3};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(roots[k], expected[k], 1e-12) << k;
    EXPECT_GT(errors[k], 0.0);
    EXPECT_LT(errors[k], 1e-12);
  }
  EXPECT_EQ(below, 0);
  EXPECT_EQ(above, 0);
}

TEST(EqnNthDeg, IntervalCountsBelowAndAbove) {
  std::vector<double> coef = from_roots({-2.5, -1, 0.5, 1.5, 4}, 3.0);
  int n = 5, below = -1, count = -1, above = -1, st = -1;
  std::vector<double> roots(5), errors(5);
  eqn_nth_deg(coef, -1.5, 2.0, below, count, above, n, roots, errors, st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(count, 3);
  EXPECT_NEAR(roots[0], -1.0, 1e-12);
  EXPECT_NEAR(roots[1], 0.5, 1e-12);
  EXPECT_NEAR(roots[2], 1.5, 1e-12);
  EXPECT_EQ(below, 1);
  EXPECT_EQ(above, 1);
  // The coefficients were divided by their largest magnitude.
  double largest = 0;
  for (double c : coef) largest = std::max(largest, std::abs(c));
  EXPECT_DOUBLE_EQ(largest, 1.0);
}

TEST(EqnNthDeg, NegligibleLeadingCoefficientLowersTheDegree) {
  // 1e-12 x^3 + (x - 1)(x - 3): solved as the quadratic.
  std::vector<double> coef = {3.0, -4.0, 1.0, 1e-12 * 4.0};
  int n = 3, below = -1, count = -1, above = -1, st = -1;
  std::vector<double> roots(3), errors(3, -5.0);
  eqn_nth_deg(coef, 0.0, 10.0, below, count, above, n, roots, errors, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(n, 2);
  ASSERT_EQ(count, 2);
  EXPECT_NEAR(std::min(roots[0], roots[1]), 1.0, 1e-12);
  EXPECT_NEAR(std::max(roots[0], roots[1]), 3.0, 1e-12);
  // Degree 2 over the whole axis: no root lies strictly inside a point interval.
  std::vector<double> q = {3.0, -4.0, 1.0};
  n = 2;
  eqn_nth_deg(q, 0.0, 0.0, below, count, above, n, roots, errors, st);
  EXPECT_EQ(count, 0);
}

TEST(EqnNthDeg, AllZeroCoefficientsAndLowDegrees) {
  std::vector<double> zero(5, 0.0), roots(4), errors(4);
  int n = 4, below = -1, count = -1, above = -1, st = -1;
  eqn_nth_deg(zero, -1.0, 1.0, below, count, above, n, roots, errors, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(count, 0);
  for (double c : zero) EXPECT_EQ(c, 0.0);  // no division by zero
  std::vector<double> lin = {-3.0, 2.0};
  n = 1;
  eqn_nth_deg(lin, 10.0, 20.0, below, count, above, n, roots, errors, st);
  ASSERT_EQ(count, 1);  // the linear root whatever the interval
  EXPECT_NEAR(roots[0], 1.5, 1e-15);
}

TEST(EqnNthDeg, CloseRootsAreSeparatedOrTheHalvingStops) {
  // Roots 1 and 1 + 1e-6 are separated; a double root degenerates the sequence.
  // (A closer pair is not defined by double coefficients: their rounding moves
  // a pair near 1 by about 1e-8, and may make it complex.)
  std::vector<double> coef = from_roots({1.0, 1.0 + 1e-6, 5.0});
  int n = 3, below = 0, count = 0, above = 0, st = -1;
  std::vector<double> roots(3), errors(3);
  eqn_nth_deg(coef, 0.0, 10.0, below, count, above, n, roots, errors, st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(count, 3);
  EXPECT_NEAR(roots[2], 5.0, 1e-12);
  EXPECT_LT(roots[0], roots[1]);
  // Two roots one unit in the last place apart: the halving must stop.
  std::vector<double> tight = from_roots({1.0, std::nextafter(1.0, 2.0), 3.0, -2.0});
  roots.resize(4);
  n = 4;
  eqn_nth_deg(tight, 0.0, 0.0, below, count, above, n, roots, errors, st);
  EXPECT_EQ(st, 0);
  for (int k = 0; k < count; ++k) EXPECT_TRUE(std::isfinite(roots[k]));
  std::vector<double> dbl = from_roots({2.0, 2.0, -1.0, 3.0});
  roots.resize(4);
  n = 4;
  eqn_nth_deg(dbl, 0.0, 0.0, below, count, above, n, roots, errors, st);
  EXPECT_EQ(st, 0);  // ends: either the sequence degenerated or the roots are found
  EXPECT_TRUE(count == -1 || count >= 3) << count;
}
