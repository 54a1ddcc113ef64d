// Fresnel functions against G(x) = 1/2 e^(ix^2) erfc(e^(i pi/4) x) and the
// transition function, both evaluated with 40-digit arithmetic.
#include "numlib/fresnel.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

using namespace vexil::numlib;
using cplx = std::complex<double>;

// The rows at negative x follow from erfc(-z) = 2 - erfc(z). At x = -3 the real part is cos 9 -
// 0.06947 = -0.98061, so the function does not decay on that side.
TEST(Fresnel, ModifiedFresnelFunctionAgainstReference) {
  const struct { double x, re, im; } rows[] = {
      {-0.5, 0.64760767826427438066, 0.35287009360195439015},
      {0.0, 0.5, 0.0},
      {1.0, 0.20779404795392433062, -0.11515989377745531984},
      {3.0, 0.069474878530462926903, -0.062380421395377478912},
      {-3.0, -0.98060514041513991527, 0.47449890663713404867},
      {6.0, 0.033686496930097664156, -0.032765659909765910806},
  };
  for (const auto& r : rows) {
    const cplx g = mfres(r.x);
    EXPECT_NEAR(g.real(), r.re, 1e-9) << r.x;
    EXPECT_NEAR(g.imag(), r.im, 1e-9) << r.x;
  }
  EXPECT_EQ(mfres(0.0), cplx(0.5, 0.0));
}

TEST(Fresnel, BranchesAndSymmetry) {
  // Exactly 1/2 up to x^2 = 4e-7, then the series.
  EXPECT_EQ(mfres(6.3e-4), cplx(0.5, 0.0));
  EXPECT_EQ(mfres(-6.3e-4), cplx(0.5, 0.0));
  // 6.3e-4 squared is 3.969e-7 and stays under the limit; 6.33e-4 squared is 4.007e-7 and passes
  // it. The linear term there is about 0.39894 x = 2.5e-4 in both parts, more than ten times the
  // tolerance, so a returned 1/2 would fail.
  const cplx above = mfres(6.33e-4);
  EXPECT_NEAR(above.real(), 0.49975, 2e-5);
  EXPECT_NEAR(above.imag(), -0.00025, 2e-5);
  // The two tables meet at x = 2.
  EXPECT_LT(std::abs(mfres(2.0) - mfres(std::nextafter(2.0, 3.0))), 1e-9);
  for (double x : {0.3, 1.7, 2.5, 4.0, 11.0}) {
    const cplx e(std::cos(x * x), std::sin(x * x));
    EXPECT_LT(std::abs(mfres(-x) - (e - mfres(x))), 1e-15) << x;
  }
  // The magnitude falls as 1 / (2 sqrt(pi) x), which is 2.8e-5 here.
  EXPECT_LT(std::abs(mfres(1e4)), 1e-4);
  // NaN takes the small-argument value 1/2.
  EXPECT_EQ(mfres(std::numeric_limits<double>::quiet_NaN()), cplx(0.5, 0.0));
}

TEST(Fresnel, TransitionFunction) {
  const struct { double x, re, im; } rows[] = {
      {3.0, 0.94724225874107055271, 0.13257826183062645303},
      {10.0, 0.99304112701162633715, 0.048351495561654347334},
      {0.5, 0.67676270669041337808, 0.26823295338462845378},
      {-3.0, 0.94724225874107055271, -0.13257826183062645303},
  };
  for (const auto& r : rows) {
    const cplx t = fk(r.x);
    EXPECT_NEAR(t.real(), r.re, 1e-8) << r.x;
    EXPECT_NEAR(t.imag(), r.im, 1e-8) << r.x;
  }
  EXPECT_EQ(fk(0.0), cplx(0.0, 0.0));
  EXPECT_EQ(fk(-2.0), std::conj(fk(2.0)));
  // For large x the result is about 1 + i / (2 x), so 1e6 leaves a distance of 5e-7.
  EXPECT_LT(std::abs(fk(1e6) - 1.0), 1e-5);
}

TEST(Fresnel, StepAndSign) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Negative zero compares equal to zero and takes the upper value. NaN satisfies no ordering
  // comparison and is expected with the negative numbers.
  const struct { double x, step, sign; } rows[] = {
      {-0.0, 1, 1}, {0.0, 1, 1}, {2.0, 1, 1}, {-1e-300, 0, -1}, {nan, 0, -1}};
  for (const auto& r : rows) {
    EXPECT_EQ(fstep(r.x), r.step) << r.x;
    EXPECT_EQ(fsign(r.x), r.sign) << r.x;
  }
}
