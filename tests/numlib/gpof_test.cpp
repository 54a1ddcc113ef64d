// Pencil-of-function fit: known exponentials recovered from exact samples, and
// the size limits.
#include "numlib/gpof.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace vexil::numlib;
using cd = std::complex<double>;

namespace {

std::vector<cd> samples(int n, double dt, const std::vector<cd>& amp, const std::vector<cd>& expo) {
  std::vector<cd> y(n);
  for (int k = 0; k < n; ++k)
    for (std::size_t i = 0; i < amp.size(); ++i) y[k] += amp[i] * std::exp(expo[i] * (k * dt));
  return y;
}

}  // namespace

TEST(Gpof, SingleDampedExponential) {
  const cd s0(-0.1, 0.5);
  std::vector<cd> y = samples(30, 0.1, {2.0}, {s0});
  std::vector<cd> r, s;
  int st = -1;
  gpof(30, y, 0.1, 1, r, s, st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(r.size(), 1u);
  // Exact samples: the fit is exact up to rounding in the SVD and the logarithm
  // (relative 1e-12 of |s| / dt scale).
  EXPECT_NEAR(s[0].real(), -0.1, 1e-10);
  EXPECT_NEAR(s[0].imag(), 0.5, 1e-10);
  EXPECT_NEAR(std::abs(r[0] - 2.0), 0.0, 1e-10);
  EXPECT_EQ(y[0], r[0]);  // the least-squares solution is left in y
}

TEST(Gpof, TwoExponentialsRecovered) {
  const std::vector<cd> amp = {{1.0, 0.0}, {0.5, -0.3}};
  const std::vector<cd> expo = {{-0.2, 1.0}, {-0.05, -2.0}};
  std::vector<cd> y = samples(60, 0.1, amp, expo);
  std::vector<cd> r, s;
  int st = -1;
  gpof(60, y, 0.1, 2, r, s, st);
  ASSERT_EQ(st, 0);
  // The Schur form gives the eigenvalues in its own order: match by nearest.
  for (int i = 0; i < 2; ++i) {
    const int j = std::abs(s[0] - expo[i]) < std::abs(s[1] - expo[i]) ? 0 : 1;
    EXPECT_NEAR(std::abs(s[j] - expo[i]), 0.0, 1e-8) << i;
    EXPECT_NEAR(std::abs(r[j] - amp[i]), 0.0, 1e-8) << i;
  }
}

TEST(Gpof, SizeLimits) {
  struct Case {
    std::int64_t n, m;
    int status;
  };
  const Case cases[] = {{300, 40, 0}, {301, 1, 1}, {30, 41, 1}, {30, -1, 1}, {9, 0, 0}, {9, 1, 0}, {9, 2, 1}};
  for (const Case& c : cases) {
    std::vector<cd> y(static_cast<std::size_t>(c.n));
    for (std::size_t k = 0; k < y.size(); ++k)  // an irregular signal
      y[k] = cd(std::sin(0.37 * k * k + 1.0), std::cos(1.3 * k) * 0.5 + 0.01 * k);
    std::vector<cd> r = {cd(7, 7)}, s = {cd(8, 8)};
    int st = -1;
    gpof(c.n, y, 0.1, c.m, r, s, st);
    EXPECT_EQ(st, c.status) << c.n << " " << c.m;
    if (c.status != 0) {
      EXPECT_EQ(r, std::vector<cd>{cd(7, 7)});
      EXPECT_EQ(s, std::vector<cd>{cd(8, 8)});
    } else if (c.m > 0) {
      EXPECT_EQ(static_cast<std::int64_t>(r.size()), c.m);
      for (std::int64_t i = 0; i < c.m; ++i) EXPECT_EQ(y[i], r[i]);
    }
  }
}
