// Least-squares optimiser: linear problems against an independent solve of the
// normal equations, a nonlinear fit with a known answer, termination codes,
// reports and the packed Cholesky routines.
#include "numlib/lstsq.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "core/lsi_capture.hpp"

using namespace vexil::numlib;
using vexil::test::LsiCapture;

namespace {

// Residuals A x - b of a fixed 6 x 3 system.
const double kA[6][3] = {{1, 0, 2}, {0, 1, 1}, {1, 1, 0}, {2, -1, 1}, {0, 3, -1}, {1, 2, 3}};
const double kB[6] = {1, -2, 0.5, 3, 1, -1};

void linear(int n, int m, const double* x, double* f, bool&) {
  for (int i = 0; i < m; ++i) {
    f[i] = -kB[i];
    for (int j = 0; j < n; ++j) f[i] += kA[i][j] * x[j];
  }
}

// Least-squares solution by the normal equations and Cramer's rule.
std::vector<double> normal_solution() {
  double n[3][3] = {}, r[3] = {};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 3; ++j) {
      r[j] += kA[i][j] * kB[i];
      for (int k = 0; k < 3; ++k) n[j][k] += kA[i][j] * kA[i][k];
    }
  auto det = [](const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const double d = det(n);
  std::vector<double> x(3);
  for (int c = 0; c < 3; ++c) {
    double t[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) t[i][j] = j == c ? r[i] : n[i][j];
    x[c] = det(t) / d;
  }
  return x;
}

}  // namespace

TEST(LeastSquareOpt, LinearResidualsReachTheNormalEquationSolution) {
  const std::vector<double> ref = normal_solution();
  std::vector<double> x = {0, 0, 0}, f;
  int code = 0, status = 0;
  least_square_opt(linear, 6, 3, 1e-10, 1e-14, 500, 0.001, x, f, code, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(code == 1 || code == 2 || code == 3) << code;
  // The stopping tests allow a relative step of 1e-10; the residual sum is flat
  // at the minimum, so x is good to about the square root of tolf.
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(x[j], ref[j], 1e-6) << j;
  std::vector<double> fr(6);
  bool stop = false;
  linear(3, 6, x.data(), fr.data(), stop);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f[i], fr[i]);  // fvec belongs to the returned x
}

TEST(LeastSquareOpt, NonlinearExponentialFit) {
  // y = 2.5 exp(-0.7 t) at 10 points; the fit from (1, 0) recovers both parameters.
  auto model = [](int, int m, const double* x, double* f, bool&) {
    for (int i = 0; i < m; ++i) {
      const double t = 0.3 * i;
      f[i] = x[0] * std::exp(x[1] * t) - 2.5 * std::exp(-0.7 * t);
    }
  };
  std::vector<double> x = {1.0, 0.0}, f;
  int code = 0, status = 0;
  least_square_opt(model, 10, 2, 1e-12, 1e-20, 1000, 0.001, x, f, code, status);
  EXPECT_EQ(status, 0);
  EXPECT_GE(code, 1);
  EXPECT_LE(code, 3);
  EXPECT_NEAR(x[0], 2.5, 1e-6);
  EXPECT_NEAR(x[1], -0.7, 1e-6);
}

TEST(LeastSquareOpt, ZeroSizesAreReported) {
  for (auto mn : {std::pair{0, 3}, std::pair{6, 0}}) {
    LsiCapture cap;
    std::vector<double> x = {4, 5, 6}, f = {7};
    int code = 9, status = 0;
    least_square_opt(linear, mn.first, mn.second, 1e-8, 1e-8, 10, 0.001, x, f, code, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(code, 9);
    EXPECT_EQ(x, (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(f, std::vector<double>{7});
    EXPECT_NE((cap.term_text() + cap.log_text()).find("Number of values must be larger than zero"),
              std::string::npos);
    vexil::core::kal_lsi_fatal_remove();
  }
}

TEST(LeastSquareOpt, MaxitZeroAndStopRequests) {
  {
    std::vector<double> x = {0.5, -1, 2}, f;
    int code = 0, status = 0;
    least_square_opt(linear, 6, 3, 1e-8, 1e-8, 0, 0.001, x, f, code, status);
    EXPECT_EQ(code, 5);
    EXPECT_EQ(x, (std::vector<double>{0.5, -1, 2}));
    std::vector<double> fr(6);
    bool stop = false;
    linear(3, 6, x.data(), fr.data(), stop);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(f[i], fr[i]);
  }
  {
    auto stopper = [](int, int m, const double*, double* f, bool& stop) {
      for (int i = 0; i < m; ++i) f[i] = 1.0;
      stop = true;
    };
    std::vector<double> x = {1, 2, 3}, f(6, -4.0);
    int code = 0, status = 0;
    least_square_opt(stopper, 6, 3, 1e-8, 1e-8, 10, 0.001, x, f, code, status);
    EXPECT_EQ(code, 6);
    EXPECT_EQ(f, std::vector<double>(6, -4.0));  // fvec not written
    EXPECT_EQ(x, (std::vector<double>{1, 2, 3}));
  }
  {
    // Stop during the difference Jacobian: the raised parameter is put back.
    int calls = 0;
    auto late = [&](int n, int m, const double* x, double* f, bool& stop) {
      linear(n, m, x, f, stop);
      if (++calls == 3) stop = true;
    };
    std::vector<double> x = {1, 2, 3}, f;
    int code = 0, status = 0;
    least_square_opt(late, 6, 3, 1e-8, 1e-8, 10, 0.001, x, f, code, status);
    EXPECT_EQ(code, 6);
    EXPECT_EQ(x, (std::vector<double>{1, 2, 3}));
  }
}

TEST(LeastSquareOpt, TraceLinesAndWorkArrayReuse) {
  LsiCapture cap;
  std::vector<double> x = {0, 0, 0}, f;
  int code = 1, status = 0;
  least_square_opt(linear, 6, 3, 1e-10, 1e-14, 50, 0.001, x, f, code, status);
  const auto lines = cap.result_lines();
  ASSERT_FALSE(lines.empty());
  // " IT:  1 AM=" then three E18.10 reals (the leading blank is the result file's).
  const std::regex form(R"( IT:  1 AM= +0\.\d{10}E[-+]\d\d XSQ= +0\.\d{10}E[-+]\d\d XSQ1= +0\.\d{10}E[-+]\d\d)");
  EXPECT_TRUE(std::regex_match(lines[0], form)) << lines[0];
  // The first trial runs with the damping given: 0.001 in E18.10.
  EXPECT_NE(lines[0].find(" AM=  0.1000000000E-02 XSQ="), std::string::npos) << lines[0];
  int wn = 0, wm = 0, wp = 0;
  least_square_opt_work_sizes(wn, wm, wp);
  EXPECT_GE(wn, 3);
  EXPECT_GE(wm, 6);
  // A smaller problem reuses the arrays; a larger n re-creates them.
  auto small = [](int, int m, const double* x, double* f, bool&) {
    for (int i = 0; i < m; ++i) f[i] = x[0] - i;
  };
  std::vector<double> x1 = {0}, f1;
  code = 0;
  least_square_opt(small, 2, 1, 1e-10, 1e-14, 50, 0.001, x1, f1, code, status);
  EXPECT_NEAR(x1[0], 0.5, 1e-6);
  int sn = 0, sm = 0, sp = 0;
  least_square_opt_work_sizes(sn, sm, sp);
  EXPECT_EQ(sn, wn);
  EXPECT_EQ(sm, wm);
  auto wide = [](int n, int m, const double* x, double* f, bool&) {
    for (int i = 0; i < m; ++i) f[i] = x[i % n] - i;
  };
  std::vector<double> x8(8, 0.0), f8;
  code = 0;
  least_square_opt(wide, 8, 8, 1e-10, 1e-14, 50, 0.001, x8, f8, code, status);
  least_square_opt_work_sizes(sn, sm, sp);
  EXPECT_GE(sn, 8);
  EXPECT_GE(sp, 36);
  for (int j = 0; j < 8; ++j) EXPECT_NEAR(x8[j], j, 1e-6);
}

TEST(Dppfa, PackedCholeskySolvesAndDetectsIndefinite) {
  // A = [[4, 2, 0], [2, 5, 1], [0, 1, 3]] packed upper: 4, 2, 5, 0, 1, 3.
  double ap[6] = {4, 2, 5, 0, 1, 3};
  int info = -1;
  dppfa(ap, 3, info);
  ASSERT_EQ(info, 0);
  EXPECT_DOUBLE_EQ(ap[0], 2.0);  // R(1,1)
  EXPECT_DOUBLE_EQ(ap[1], 1.0);  // R(1,2)
  EXPECT_DOUBLE_EQ(ap[2], 2.0);  // R(2,2) = sqrt(5 - 1)
  double b[3] = {4 * 1 + 2 * 2, 2 * 1 + 5 * 2 + 1 * 3, 1 * 2 + 3 * 3};  // A (1, 2, 3)
  dppsl(ap, 3, b);
  EXPECT_NEAR(b[0], 1.0, 1e-14);
  EXPECT_NEAR(b[1], 2.0, 1e-14);
  EXPECT_NEAR(b[2], 3.0, 1e-14);
  double bad[3] = {1, 2, 1};  // [[1, 2], [2, 1]] is indefinite at order 2
  dppfa(bad, 2, info);
  EXPECT_EQ(info, 2);
  const double dx[4] = {1, 2, 3, 4};
  double dy[4] = {1, 1, 1, 1};
  EXPECT_EQ(ddot(2, dx, 2, dx, 2), 1.0 + 9.0);
  EXPECT_EQ(ddot(2, dx, -2, dx, 1), 3.0 * 1.0 + 1.0 * 2.0);  // negative stride runs backwards
  daxpy(2, 2.0, dx, 1, dy, 2);
  EXPECT_EQ(dy[0], 3.0);
  EXPECT_EQ(dy[2], 5.0);
  EXPECT_EQ(dy[1], 1.0);
}
