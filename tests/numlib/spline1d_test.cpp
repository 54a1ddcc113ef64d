// B-spline routines: interval search, B-spline values against their closed
// forms, interpolation of a cubic through splint, bsplpp and ppvalu, failures.
#include "numlib/spline1d.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vexil::numlib;

TEST(Interv, CasesAndSavedStart) {
  const double xt[] = {1, 2, 3};
  struct Case {
    double x;
    int left, mflag;
  };
  const Case cases[] = {{0.0, 1, -1}, {2.5, 2, 0}, {3.0, 3, 1}, {4.0, 3, 1}, {1.0, 1, 0}, {2.0, 2, 0}, {1.5, 1, 0}};
  for (const Case& c : cases) {
    int left = 0, mflag = 9;
    interv(xt, 3, c.x, left, mflag);
    EXPECT_EQ(left, c.left) << c.x;
    EXPECT_EQ(mflag, c.mflag) << c.x;
  }
  // A long table searched from the saved start both upwards and downwards.
  std::vector<double> big(100);
  for (int i = 0; i < 100; ++i) big[i] = i * 0.5;
  for (double x : {10.2, 40.0, 3.3, 0.0, 49.4, 25.25}) {
    int left = 0, mflag = 9;
    interv(big.data(), 100, x, left, mflag);
    EXPECT_EQ(left, static_cast<int>(x / 0.5) + 1) << x;
    EXPECT_EQ(mflag, 0);
    EXPECT_EQ(interv_saved_start(), left);
  }
}

TEST(Bsplvb, OrderOneIsOneAndQuadraticsMatchClosedForm) {
  const double t[] = {0, 1, 2, 3, 4, 5};
  double b[4] = {0, 0, 0, 0};
  bsplvb(t, 1, 1, 2.5, 3, b);
  EXPECT_EQ(b[0], 1.0);
  EXPECT_EQ(bsplvb_saved_order(), 1);
  // Uniform quadratic B-splines on [t(3), t(4)) = [2, 3) with u = x - 2:
  // (1 - u)^2 / 2, (-2u^2 + 2u + 1) / 2, u^2 / 2.
  const double u = 0.3;
  bsplvb(t, 2, 2, 2.0 + u, 3, b);  // continue from order 1
  EXPECT_EQ(bsplvb_saved_order(), 2);
  bsplvb(t, 3, 2, 2.0 + u, 3, b);
  EXPECT_NEAR(b[0], (1 - u) * (1 - u) / 2, 1e-15);
  EXPECT_NEAR(b[1], (-2 * u * u + 2 * u + 1) / 2, 1e-15);
  EXPECT_NEAR(b[2], u * u / 2, 1e-15);
  double c[3];
  bsplvb(t, 3, 1, 2.0 + u, 3, c);  // the same from the start
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[i], b[i], 1e-15);
}

TEST(Bsplvb, PartitionOfUnityAtHighOrder) {
  // Order 25 needs more than 20 entries in the distance arrays.
  const int k = 25;
  std::vector<double> t(2 * k);
  for (int i = 0; i < 2 * k; ++i) t[i] = i < k ? 0.0 : 1.0 + (i - k);
  std::vector<double> b(k);
  for (double x : {0.0, 0.2, 0.77, 0.999}) {
    bsplvb(t.data(), k, 1, x, k, b.data());
    double sum = 0;
    for (double v : b) {
      EXPECT_GE(v, -1e-15);
      sum += v;
    }
    EXPECT_NEAR(sum, 1.0, 1e-13) << x;
  }
}

TEST(Splint, CubicThroughBsplppAndPpvalu) {
  const int k = 4, n = 7;
  const double tau[n] = {0.0, 0.4, 1.1, 2.0, 2.6, 3.5, 4.0};
  double g[n];
  auto f = [](double x) { return 1.0 - 2.0 * x + 0.5 * x * x * x; };
  auto f1 = [](double x) { return -2.0 + 1.5 * x * x; };
  auto f2 = [](double x) { return 3.0 * x; };
  for (int i = 0; i < n; ++i) g[i] = f(tau[i]);
  // Knots: k-fold at both ends, interior knots at tau(3..n-2) (not-a-knot choice).
  std::vector<double> t = {0, 0, 0, 0, 1.1, 2.0, 2.6, 4, 4, 4, 4};
  std::vector<double> q((2 * k - 1) * n), bcoef(n);
  int iflag = 0;
  splint(tau, g, t.data(), n, k, q.data(), bcoef.data(), iflag);
  ASSERT_EQ(iflag, 1);
  std::vector<double> scr(k * k), brk(n + 1), coef(k * n);
  int l = -1;
  bsplpp(t.data(), bcoef.data(), n, k, scr.data(), brk.data(), coef.data(), l);
  EXPECT_EQ(l, 4);  // intervals [0,1.1), [1.1,2), [2,2.6), [2.6,4]
  EXPECT_EQ(brk[0], 0.0);
  EXPECT_EQ(brk[4], 4.0);
  for (double x : {0.0, 0.3, 1.1, 1.7, 2.2, 3.0, 3.9, 4.0}) {
    EXPECT_NEAR(ppvalu(brk.data(), coef.data(), l, k, x, 0), f(x), 1e-12) << x;
    EXPECT_NEAR(ppvalu(brk.data(), coef.data(), l, k, x, 1), f1(x), 1e-11) << x;
    EXPECT_NEAR(ppvalu(brk.data(), coef.data(), l, k, x, 2), f2(x), 1e-10) << x;
    EXPECT_NEAR(ppvalu(brk.data(), coef.data(), l, k, x, 3), 3.0, 1e-9) << x;
    EXPECT_EQ(ppvalu(brk.data(), coef.data(), l, k, x, 4), 0.0);
    EXPECT_EQ(ppvalu(brk.data(), coef.data(), l, k, x, 7), 0.0);
  }
  EXPECT_EQ(bsplvb_saved_order(), k);  // bsplpp raised the order to k
}

TEST(Splint, DataPointLeftOfFirstKnotIsSingular) {
  const int k = 2, n = 3;
  const double tau[n] = {-1.0, 1.0, 2.0}, g[n] = {1, 2, 3};
  const double t[] = {0, 0, 1, 2, 2};
  std::vector<double> q((2 * k - 1) * n), bcoef(n);
  int iflag = 0;
  testing::internal::CaptureStdout();
  splint(tau, g, t, n, k, q.data(), bcoef.data(), iflag);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(iflag, 2);
  EXPECT_EQ(out, " LINEAR SYSTEM IN SPLINT NOT INVERTIBLE, IER =   32\n");
}

TEST(Banfac, PentadiagonalSolveAndZeroPivot) {
  // a(i,i) = 4, a(i,i+-1) = -1, a(i,i+-2) = 0.5 on 6 rows; b = A * (1..6).
  const int n = 6, nl = 2, nu = 2, nroww = 5;
  std::vector<double> w(nroww * n, 0.0), a(n * n, 0.0);
  auto A = [&](int i, int j) -> double& { return a[(j - 1) * n + i - 1]; };
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      const int d = std::abs(i - j);
      A(i, j) = d == 0 ? 4.0 : d == 1 ? -1.0 : d == 2 ? 0.5 : 0.0;
      if (d <= 2) w[(j - 1) * nroww + (i - j + nu)] = A(i, j);
    }
  std::vector<double> b(n, 0.0);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) b[i - 1] += A(i, j) * j;
  int iflag = 0;
  banfac(w.data(), nroww, n, nl, nu, iflag);
  ASSERT_EQ(iflag, 1);
  banslv(w.data(), nroww, n, nl, nu, b.data());
  for (int i = 0; i < n; ++i) EXPECT_NEAR(b[i], i + 1.0, 1e-13);
  // Lower bidiagonal (no upper band): a(i,i) = 2, a(i+1,i) = 1; b = A (1, 1, 1).
  std::vector<double> lw = {2, 1, 2, 1, 2, 0};
  std::vector<double> lb = {2, 3, 3};
  banfac(lw.data(), 2, 3, 1, 0, iflag);
  ASSERT_EQ(iflag, 1);
  banslv(lw.data(), 2, 3, 1, 0, lb.data());
  for (double v : lb) EXPECT_NEAR(v, 1.0, 1e-15);
  std::vector<double> lz = {2, 1, 2, 1, 0, 0};  // last diagonal zero: singular
  banfac(lz.data(), 2, 3, 1, 0, iflag);
  EXPECT_EQ(iflag, 2);
  std::vector<double> z(3, 0.0);
  banfac(z.data(), 1, 3, 0, 0, iflag);
  EXPECT_EQ(iflag, 2);
  banfac(z.data(), 1, 0, 0, 0, iflag);
  EXPECT_EQ(iflag, 2);
}

TEST(Bsplpp, FewerCoefficientsThanOrderGiveNoPieces) {
  const double t[] = {0, 1, 2, 3, 4, 5, 6};
  const double bcoef[] = {1, 2, 3};
  double scr[16], brk[4] = {-1, -1, -1, -1}, coef[16];
  int l = -1;
  bsplpp(t, bcoef, 3, 4, scr, brk, coef, l);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(brk[0], t[3]);
  EXPECT_EQ(brk[1], -1.0);
}
