// Table interpolation and cubic splines against polynomials they must reproduce
// exactly, and the setup and evaluation failures.
#include "numlib/interpol.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/lsi_capture.hpp"

using namespace vexil::numlib;
using vexil::test::LsiCapture;

namespace {

// Every tolerance below that is 1e-12 relative covers rounding only: the
// interpolant is exact for the polynomial sampled.
constexpr double kRound = 1e-12;

double quad(double p) { return 2.0 + 3.0 * p - 0.5 * p * p; }

}  // namespace

TEST(CubicInterpol, SamplesAtIntegerPositionsAndQuadraticsEverywhere) {
  const std::vector<double> y = {1.0, -2.0, 4.5, 0.25, 7.0, 3.0};
  const int n = 6;
  // Positions count from 0, so position k falls on y[k] and the sample itself must come back.
  for (int k = 0; k <= n - 1; ++k) EXPECT_NEAR(cubic_interpol(y, n, k), y[k], kRound) << k;

  std::vector<double> q(n);
  for (int k = 0; k < n; ++k) q[k] = quad(k);
  std::vector<std::complex<double>> qc(n);
  // The imaginary part is a different quadratic from the real part, so exchanged or mixed parts
  // would show.
  for (int k = 0; k < n; ++k) qc[k] = {quad(k), -2.0 * quad(k) + k};
  // The samples cover 0 to 5. Positions -1.5, -0.3 and 6.3 lie outside and must continue the same
  // quadratic instead of being clamped to the end samples.
  for (double p : {-1.5, -0.3, 0.0, 0.4, 1.25, 2.5, 3.7, 4.2, 5.0, 6.3}) {
    EXPECT_NEAR(cubic_interpol(q, n, p), quad(p), kRound * 10) << p;
    const std::complex<double> c = complex_cubic_interpol(qc, n, p);
    EXPECT_NEAR(c.real(), quad(p), kRound * 10) << p;
    EXPECT_NEAR(c.imag(), -2.0 * quad(p) + p, kRound * 10) << p;
  }
  // n = 3: the one parabola through the three samples serves every position.
  const std::vector<double> y3 = {quad(0), quad(1), quad(2)};
  for (double p : {-1.0, 0.0, 0.5, 1.0, 1.9, 2.0, 3.0}) EXPECT_NEAR(cubic_interpol(y3, 3, p), quad(p), kRound * 10) << p;
}

TEST(CubicInterpol, CatmullRomCubicBetweenMiddleSamples) {
  // A cubic is not reproduced; the Catmull-Rom formula at t = 1/2 between
  // samples 2 and 3 is (-y1 + 9 y2 + 9 y3 - y4) / 16.
  const std::vector<double> y = {1.0, 8.0, 27.0, 64.0, 125.0};
  // Position 1.5 counted from 0 is halfway between the second and third samples. The expected
  // value is (-1 + 72 + 243 - 64) / 16 = 15.625.
  EXPECT_NEAR(cubic_interpol(y, 5, 1.5), (-1.0 + 9 * 8.0 + 9 * 27.0 - 64.0) / 16.0, kRound * 100);
}

TEST(CubicIrregInterpol, QuadraticsAndInclusiveBand) {
  // The steps run from 0.2 to 1.2, so weights that assumed equal spacing would miss the quadratic.
  const std::vector<double> x = {0.0, 0.3, 1.0, 1.6, 2.8, 3.0};
  std::vector<double> y(x.size());
  for (std::size_t k = 0; k < x.size(); ++k) y[k] = quad(x[k]);
  const int n = 6;
  for (double a : {0.0, 0.1, 0.3, 0.5, 1.0, 1.3, 1.6, 2.0, 2.8, 2.9, 3.0})
    EXPECT_NEAR(cubic_irreg_interpol(a, y, x, n), quad(a), kRound * 10) << a;
  // Evaluation is accepted up to 0.1 beyond either end node, limits included: here from -0.1 to
  // 3.1. One representable number further the result is exactly 0, with no status to tell it from
  // a true zero, so a caller has to check the range itself.
  const double lo = x[0] - 0.1, hi = x[n - 1] + 0.1;
  EXPECT_NEAR(cubic_irreg_interpol(lo, y, x, n), quad(lo), kRound * 10);
  EXPECT_NEAR(cubic_irreg_interpol(hi, y, x, n), quad(hi), kRound * 10);
  EXPECT_EQ(cubic_irreg_interpol(std::nextafter(lo, -10.0), y, x, n), 0.0);
  EXPECT_EQ(cubic_irreg_interpol(std::nextafter(hi, 10.0), y, x, n), 0.0);
}

TEST(CubicIrregInterpol, BlendOfTwoParabolasIsTheCatmullRomCubicOnEqualSteps) {
  // Since x[k] = k, the same number serves as coordinate for one function and as position for the
  // other.
  std::vector<double> x = {0, 1, 2, 3, 4}, y = {1.0, 8.0, 27.0, 64.0, 125.0};
  EXPECT_NEAR(cubic_irreg_interpol(1.5, y, x, 5), cubic_interpol(y, 5, 1.5), kRound * 100);
  // Away from the midpoint the two parabolas have unequal weights. At t = 1/4 they give 34.5625
  // and 34, and 3/4 of the first plus 1/4 of the second is 34.421875.
  EXPECT_NEAR(cubic_irreg_interpol(2.25, y, x, 5), cubic_interpol(y, 5, 2.25), kRound * 100);
}

TEST(LagrangeWeights, ReproduceQuadraticAndSumToOne) {
  const std::vector<double> x = {0.5, 1.1, 2.0, 3.5};
  double w[3];
  // The third argument is the number, counted from 1, of the middle node. 3 selects 1.1, 2.0 and
  // 3.5, and the weights at 2.7 are about -0.2593, 0.9481 and 0.3111. A weight can thus be
  // negative while the sum stays 1.
  lagrange_2nd_interpol(x, 2.7, 3, w);
  EXPECT_NEAR(w[0] + w[1] + w[2], 1.0, kRound);
  EXPECT_NEAR(w[0] * quad(1.1) + w[1] * quad(2.0) + w[2] * quad(3.5), quad(2.7), kRound * 10);
  lagrange_2nd_interpol(x, 1.1, 2, w);  // at a node: that node's weight is 1
  EXPECT_DOUBLE_EQ(w[1], 1.0);
  EXPECT_DOUBLE_EQ(w[0], 0.0);
}

namespace {

// Biquadratic test function and its derivatives (f, fx, fy, fxx, fxy, fyy).
void biquad(double x, double y, double f[6]) {
  // No term goes beyond the second power in x or in y, which is what lets the quadratic edge
  // stencils be exact as well. The five derivatives below are written out by hand and have to
  // change together with this line.
  f[0] = 1 + 2 * x + 3 * y + 0.5 * x * x - 0.25 * y * y + 0.7 * x * y + 0.1 * x * x * y * y;
  f[1] = 2 + x + 0.7 * y + 0.2 * x * y * y;
  f[2] = 3 - 0.5 * y + 0.7 * x + 0.2 * x * x * y;
  f[3] = 1 + 0.2 * y * y;
  f[4] = 0.7 + 0.4 * x * y;
  f[5] = -0.5 + 0.2 * x * x;
}

}  // namespace

TEST(Cubic2dInterpol, BiquadraticsWithAllDerivatives) {
  const int nx = 6, ny = 5;
  const double x0 = -1.0, y0 = 0.5, dx = 0.4, dy = 0.3;
  std::vector<double> t(nx * ny);
  std::vector<std::complex<double>> c(3 * nx * ny);
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      double f[6];
      biquad(x0 + (i - 1) * dx, y0 + (j - 1) * dy, f);
      // x runs fastest: with nx = 6, node (2, 1) is t[1] and node (1, 2) is t[6].
      t[(j - 1) * nx + i - 1] = f[0];
      // The three components of a node lie next to each other, so node (2, 1) takes c[3] to c[5].
      // Each component has its own factor and offset, which exposes a wrong stride. The offset k
      // survives interpolation because the weights sum to 1.
      for (int k = 0; k < 3; ++k) c[k + 3 * ((i - 1) + nx * (j - 1))] = {f[0] * (k + 1), -f[0] + k};
    }
  struct Case {
    double x, y;
  };
  // Interior cells, edge cells (quadratic stencils), the last node, and extrapolation.
  const Case cases[] = {{0.1, 1.0}, {-0.9, 0.6}, {0.95, 1.65}, {x0 + (nx - 1) * dx, y0 + (ny - 1) * dy},
                        {-1.2, 0.4}, {1.3, 1.9}, {0.0, 0.5}};
  for (const Case& cs : cases) {
    double f[6];
    biquad(cs.x, cs.y, f);
    double out[6];
    cubic_2d_interpol(cs.x, cs.y, t, 2, x0, y0, dx, dy, nx, ny, out);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(out[k], f[k], 1e-10) << cs.x << " " << cs.y << " out " << k + 1;
    // The negative entries are markers. Order 1 fills the value, both first derivatives and the
    // second x derivative, and must leave the last two places alone.
    double out1[6] = {0, 0, 0, 0, -7.0, -8.0};
    cubic_2d_interpol(cs.x, cs.y, t, 1, x0, y0, dx, dy, nx, ny, out1);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(out1[k], f[k], 1e-10);
    EXPECT_EQ(out1[4], -7.0);  // order 1 leaves the mixed and second y derivatives
    EXPECT_EQ(out1[5], -8.0);
    // With order 0 the first derivative place has to keep its marker, so a caller may not read
    // derivatives after such a call.
    double out0[6] = {0, -1, -2, -3, -4, -5};
    cubic_2d_interpol(cs.x, cs.y, t, 0, x0, y0, dx, dy, nx, ny, out0);
    EXPECT_NEAR(out0[0], f[0], 1e-10);
    EXPECT_EQ(out0[1], -1.0);
    std::complex<double> cv[3];
    cubic_2d_complex_interpol(cs.x, cs.y, c, x0, y0, dx, dy, nx, ny, cv);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(cv[k].real(), f[0] * (k + 1), 1e-10);
      EXPECT_NEAR(cv[k].imag(), -f[0] + k, 1e-10);
    }
  }
}

namespace {

// cubic1 and cubic2 are the first and second derivatives of this polynomial; the three must be
// changed together.
double cubic(double x) { return 0.5 - 1.5 * x + 0.75 * x * x - 0.2 * x * x * x; }
double cubic1(double x) { return -1.5 + 1.5 * x - 0.6 * x * x; }
double cubic2(double x) { return 1.5 - 1.2 * x; }

}  // namespace

// The not-a-knot condition makes the third derivative continuous at the second and the
// next-to-last nodes. A single cubic meets this as well as the inner smoothness conditions, so the
// spline must be that cubic even on uneven steps.
TEST(PiecewiseSpline, NotAKnotReproducesACubicWithDerivatives) {
  const std::vector<double> x = {-1.0, -0.2, 0.5, 0.6, 1.9, 2.5, 4.0};
  const int n = static_cast<int>(x.size());
  std::vector<double> y(n), d;
  for (int k = 0; k < n; ++k) y[k] = cubic(x[k]);
  int st = -1;
  // d goes in empty and comes back with one first derivative per node. spline_calc needs it
  // together with the same x and y.
  piecewise_spline_init(n, x, y, d, "off", st);
  ASSERT_EQ(st, 0);
  for (int k = 0; k < n; ++k) EXPECT_NEAR(d[k], cubic1(x[k]), 1e-11) << k;
  for (double a : {-1.0, -0.7, 0.0, 0.55, 1.0, 2.2, 3.3, 4.0}) {
    double f = 0, f1 = 0, f2 = 0;
    spline_calc(n, x, y, d, a, 2, f, f1, f2, st);
    ASSERT_EQ(st, 0);
    EXPECT_NEAR(f, cubic(a), 1e-11) << a;
    EXPECT_NEAR(f1, cubic1(a), 1e-10) << a;
    // The tolerance grows tenfold with each derivative, since each one divides rounding errors by
    // the step once more, and the smallest step is 0.1.
    EXPECT_NEAR(f2, cubic2(a), 1e-9) << a;
  }
  // Order selects the outputs; the others stay as they were.
  double f = 0, f1 = 9, f2 = 9;
  spline_calc(n, x, y, d, x[n - 1], 0, f, f1, f2, st);
  EXPECT_DOUBLE_EQ(f, y[n - 1]);
  EXPECT_EQ(f1, 9.0);
  spline_calc(n, x, y, d, x[0], 1, f, f1, f2, st);
  EXPECT_DOUBLE_EQ(f, y[0]);
  EXPECT_EQ(f2, 9.0);
}

TEST(PiecewiseSpline, ListingHasHeadingAndOneLinePerSample) {
  LsiCapture cap;
  const std::vector<double> x = {0, 1, 2, 3}, y = {0, 1, 8, 27};
  std::vector<double> d;
  int st = -1;
  // The trailing blank in the switch must not keep the listing from being written.
  piecewise_spline_init(4, x, y, d, "on ", st);
  ASSERT_EQ(st, 0);
  const auto lines = cap.result_lines();
  // Three heading lines and four samples; sample k is therefore at lines[k + 2].
  ASSERT_EQ(lines.size(), 7u);
  // Result-file lines carry one leading blank and lose their trailing ones.
  EXPECT_EQ(lines[0], " ");
  EXPECT_EQ(lines[1], "           Index                    function");
  EXPECT_EQ(lines[2], "              I         point            value           Derivate");
  // (I14, 3G18.6): x^3 has the derivative 3 x^2 = 12 at x = 2.
  EXPECT_EQ(lines[5], "              3       2.00000           8.00000           12.0000");
  EXPECT_EQ(interpol_listing_status(), 0);
}

TEST(PeriodicSpline, AppendsOneOrTwoSamplesAndRepeatsWithThePeriod) {
  const double P = 2.0 * std::numbers::pi;
  // Closing sample already given: only x(2) + P is appended.
  {
    std::vector<double> x, y, d;
    for (int k = 0; k <= 8; ++k) {
      x.push_back(k * P / 8);
      y.push_back(std::sin(x.back()) + 0.5 * std::cos(2 * x.back()));
    }
    // The sine and cosine at the computed end of the period can differ from those at 0 by
    // rounding. Copying the first value makes the closing sample exactly equal.
    y[8] = y[0];
    int st = -1;
    periodic_spline_init(9, x, y, d, P, "off", st);
    ASSERT_EQ(st, 0);
    ASSERT_GE(x.size(), 10u);
    // The setup extends the caller's x and y, so their size afterwards exceeds the n that was
    // passed.
    EXPECT_DOUBLE_EQ(x[9], x[1] + P);
    EXPECT_EQ(y[9], y[1]);
    EXPECT_EQ(d[9], d[1]);
    EXPECT_EQ(d[0], d[8]);
    for (double a : {0.0, 0.3, 1.0, 2.5, 5.9}) {
      double f = 0, f1 = 0, f2 = 0, g = 0, g1 = 0, g2 = 0;
      periodic_spline_calc(9, x, y, d, P, a, 2, f, f1, f2, st);
      // The shifted points reach past the last stored sample, for example 5.9 + P, so the
      // evaluation has to bring them back into the period.
      periodic_spline_calc(9, x, y, d, P, a + P, 2, g, g1, g2, st);
      EXPECT_NEAR(f, g, 1e-12) << a;
      EXPECT_NEAR(f1, g1, 1e-12) << a;
      // The spline's own error on 8 samples per period: below 2e-2 for this function.
      EXPECT_NEAR(f, std::sin(a) + 0.5 * std::cos(2 * a), 2e-2) << a;
    }
  }
  // Last sample short of x(1) + P: the closing sample and one more, n + 2 listed.
  {
    LsiCapture cap;
    std::vector<double> x = {0.0, 1.0, 2.5, 4.0, 5.0}, y, d;
    for (double v : x) y.push_back(std::cos(v));
    int st = -1;
    periodic_spline_init(5, x, y, d, P, "on", st);
    ASSERT_EQ(st, 0);
    ASSERT_GE(x.size(), 7u);
    EXPECT_DOUBLE_EQ(x[5], P);
    EXPECT_EQ(y[5], y[0]);
    EXPECT_DOUBLE_EQ(x[6], 1.0 + P);
    EXPECT_EQ(cap.result_lines().size(), 3u + 7u);
    // The derivative is continuous across the closing sample.
    double f = 0, f1 = 0, f2 = 0, g = 0, g1 = 0, g2 = 0;
    // The count is now 6, not the 5 given to the setup, because it includes the closing sample at
    // x(1) + P. The two points lie 1e-9 on either side of the seam, so a jump in slope or
    // curvature would show.
    periodic_spline_calc(6, x, y, d, P, 1e-9, 2, f, f1, f2, st);
    periodic_spline_calc(6, x, y, d, P, P - 1e-9, 2, g, g1, g2, st);
    EXPECT_NEAR(f1, g1, 1e-7);
    EXPECT_NEAR(f2, g2, 1e-6);
  }
  // Three samples less than a period apart: the closing sample makes four.
  {
    // The minimum of four is counted after closing: 0, 2, 4 and 6.283 suffice, whereas two samples
    // would become three and fail.
    std::vector<double> x = {0.0, 2.0, 4.0}, y = {1.0, -1.0, 0.5}, d;
    int st = -1;
    periodic_spline_init(3, x, y, d, P, "off", st);
    EXPECT_EQ(st, 0);
  }
}

TEST(SplineSetup, FailuresReportTheirTexts) {
  const double P = 2.0 * std::numbers::pi;
  struct Case {
    const char* what;
    std::vector<double> x;
    bool periodic;
    double period;
    const char* text;
  };
  // Where a list has two faults, the first one met decides the text: 0, 1, 1, 0.5 reports the
  // repeated point and 0, 1, 0.5, 0.5 the wrong order. In the case with 7 the last sample lies
  // beyond x(1) + P = 6.283.
  const Case cases[] = {
      {"too few", {0, 1, 2}, false, 0, "Less than 4 sampling points"},
      {"duplicate first", {0, 1, 1, 0.5, 3}, false, 0, "Identical sampling points"},
      {"decreasing first", {0, 1, 0.5, 0.5, 3}, false, 0, "sampling points out of order"},
      {"periodic period", {0, 1, 2, 3}, true, 0.0, "The sampling period must be positive"},
      {"periodic beyond", {0, 1, 2, 7}, true, P, "sampling points out of order"},
      {"periodic too few", {0, 1}, true, P, "Less than 4 sampling points"},
  };
  for (const Case& cs : cases) {
    LsiCapture cap;
    // A copy is taken because the periodic setup may append to x. The values in y are constant,
    // since the failures depend on x, the count and the period.
    std::vector<double> x = cs.x, y(cs.x.size(), 1.0), d;
    int st = -1;
    const int n = static_cast<int>(x.size());
    if (cs.periodic)
      periodic_spline_init(n, x, y, d, cs.period, "off", st);
    else
      piecewise_spline_init(n, x, y, d, "off", st);
    EXPECT_EQ(st, 1) << cs.what;
    // Both outputs are searched together, so the test does not depend on which of them carries the
    // text.
    const std::string term = cap.term_text() + cap.log_text();
    EXPECT_NE(term.find(cs.text), std::string::npos) << cs.what << "\n" << term;
    vexil::core::kal_lsi_fatal_remove();
  }
}

TEST(SplineCalc, PointOutsideTheSamplesReportsItsOwnText) {
  const std::vector<double> x = {0, 1, 2, 3}, y = {0, 1, 8, 27};
  std::vector<double> d;
  int st = -1;
  piecewise_spline_init(4, x, y, d, "off", st);
  ASSERT_EQ(st, 0);
  // The end samples 0 and 3 themselves are valid points. Unlike cubic_irreg_interpol there is no
  // margin of 0.1: a miss of 0.001 already fails.
  for (double a : {-0.001, 3.001}) {
    LsiCapture cap;
    // Distinct start values show that a failed evaluation writes none of its outputs, so the
    // caller must look at the status before using them.
    double f = 5, f1 = 6, f2 = 7;
    spline_calc(4, x, y, d, a, 2, f, f1, f2, st);
    EXPECT_EQ(st, 1);
    EXPECT_EQ(f, 5.0);
    EXPECT_EQ(f1, 6.0);
    EXPECT_EQ(f2, 7.0);
    const std::string term = cap.term_text() + cap.log_text();
    EXPECT_NE(term.find("Point outside the range of the sampling points"), std::string::npos) << term;
    vexil::core::kal_lsi_fatal_remove();
  }
}
