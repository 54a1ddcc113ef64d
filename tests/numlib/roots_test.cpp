// Quadratic roots and Brent's root finder.
#include "numlib/roots.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace vexil::numlib;

TEST(Quadratic, RootsStatusAndOrder) {
  const struct { double a, b, c; int status; double x1, x2; } rows[] = {
      {1, -3, 2, 0, 2, 1},
      {1, 2, 5, 1, -1, -1},
      {1, 0, -4, 0, 2, -2},
      {1, 0, 4, 1, 0, 0},
      {0, 2, -4, 0, 2, 2},
      {0, 0, 3, -1, 0, 0},
      {2, -4, 2, 0, 1, 1},  // double root
  };
  for (const auto& r : rows) {
    double x1 = 99, x2 = 99;
    EXPECT_EQ(eqn_2nd_deg(r.a, r.b, r.c, x1, x2), r.status) << r.a << " " << r.b << " " << r.c;
    EXPECT_DOUBLE_EQ(x1, r.x1);
    EXPECT_DOUBLE_EQ(x2, r.x2);
  }
}

TEST(Quadratic, SmallRootToFullPrecision) {
  double x1, x2;
  ASSERT_EQ(eqn_2nd_deg(1.0, 1e8, 1.0, x1, x2), 0);
  // Exact roots: -1e-8 - 1e-24 - ..., and -1e8 + 1e-8.
  EXPECT_NEAR(x2, -1.00000000000000000001e-8, 1e-8 * 2.3e-16);
  EXPECT_NEAR(x1, -1e8, 1e-7);
  // Vieta's relations: full precision with the square root (g > 0.01) and far from the
  // switch; the four-term series leaves up to about 6e-10 relative near g = 0.01.
  const struct { double b, tol; } rows[] = {{1e3, 4e-15}, {7.0, 4e-15}, {19.0, 4e-15}, {25.0, 6e-10}};
  for (const auto& r : rows) {
    ASSERT_EQ(eqn_2nd_deg(1.0, r.b, 1.0, x1, x2), 0);
    EXPECT_NEAR(x1 * x2, 1.0, r.tol) << r.b;
    EXPECT_NEAR(x1 + x2, -r.b, 1e-15 * r.b) << r.b;
  }
}

TEST(Brent, SquareRootOfTwo) {
  auto f = [](double x) { return x * x - 2.0; };
  int evals = -1, status = -1;
  std::string message;
  const double r1 = zero(0.0, 2.0, f, 1e-12, 100, evals, status, message);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(r1, std::sqrt(2.0), 5.7e-6);
  EXPECT_GT(evals, 2);
  const double r2 = zero(0.0, 2.0, f, 1e-12, 100, evals, status, message, 1e-16);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(r2, std::sqrt(2.0), 1e-12);
}

TEST(Brent, FailuresAndEdgeBrackets) {
  int calls = 0;
  auto f = [&](double x) { ++calls; return x * x + 1.0; };
  int evals = 17, status = -1;
  std::string message;
  EXPECT_EQ(zero(0.5, 2.0, f, 1e-10, 50, evals, status, message), 0.5);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(message, "Function values in start points have the same sign");
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(evals, 17);

  auto g = [](double x) { return x - 1.0; };
  EXPECT_EQ(zero(1.0, 3.0, g, 1e-10, 50, evals, status, message), 1.0);  // f(a) = 0
  EXPECT_EQ(status, 0);

  auto h = [](double x) { return std::cos(x); };
  EXPECT_EQ(zero(0.0, 3.0, h, 1e-10, 2, evals, status, message), 0.0);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(message, "The iterration has not converged");
}
