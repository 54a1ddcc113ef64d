// Uniform generator against the published values of the minimal standard
// generator, and the normal deviates against the polar method and statistics.
#include "numlib/random_numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>

using vexil::numlib::random_gauss;
using vexil::numlib::random_gauss_seed;

TEST(Random, PublishedValuesOfTheMinimalStandardGenerator) {
  double seed = 1.0;
  EXPECT_EQ(vexil::numlib::random(seed), 16807.0 / 2147483647.0);
  EXPECT_EQ(seed, 16807.0);
  seed = 1.0;
  for (int i = 0; i < 10000; ++i) vexil::numlib::random(seed);
  EXPECT_EQ(seed, 1043618065.0);
  // Every state is reproduced by the plain 64-bit product 16807 s mod (2^31 - 1).
  long long s = 1;
  seed = 1.0;
  for (int i = 0; i < 1000; ++i) {
    s = s * 16807 % 2147483647;
    const double u = vexil::numlib::random(seed);
    ASSERT_EQ(seed, static_cast<double>(s));
    ASSERT_GT(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
  seed = 0.0;
  EXPECT_EQ(vexil::numlib::random(seed), 1.0);
  EXPECT_EQ(seed, 2147483647.0);
  EXPECT_EQ(vexil::numlib::random(seed), 1.0);
  EXPECT_EQ(seed, 2147483647.0);
}

namespace {

long long next(long long s) { return s * 16807 % 2147483647; }

}  // namespace

TEST(RandomGauss, PolarMethodFromTheModuleState) {
  // Empty array: one step, nothing written.
  const double s0 = random_gauss_seed();
  std::vector<double> none;
  random_gauss(none);
  EXPECT_EQ(random_gauss_seed(), static_cast<double>(next(static_cast<long long>(s0))));
  // Three elements computed independently: a skipped step, then pairs of uniforms.
  long long s = static_cast<long long>(random_gauss_seed());
  std::vector<double> expected;
  s = next(s);
  while (expected.size() < 3) {
    double y1, y2, w;
    do {
      s = next(s);
      y1 = 2.0 * s / 2147483647.0 - 1.0;
      s = next(s);
      y2 = 2.0 * s / 2147483647.0 - 1.0;
      w = y1 * y1 + y2 * y2;
    } while (w > 1.0 || w == 0.0);
    const double c = std::sqrt(-2.0 * std::log(w) / w);
    expected.push_back(y1 * c);
    if (expected.size() < 3) expected.push_back(y2 * c);
  }
  std::vector<double> x(3, 99.0);
  random_gauss(x);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(x[i], expected[i], 1e-12) << i;
  EXPECT_EQ(random_gauss_seed(), static_cast<double>(s));
}

TEST(RandomGauss, MeanAndVarianceWithinStatisticalBounds) {
  std::vector<double> x(100000);
  random_gauss(x);
  double mean = 0, var = 0;
  for (double v : x) mean += v;
  mean /= x.size();
  for (double v : x) var += (v - mean) * (v - mean);
  var /= x.size() - 1;
  // Standard errors: 1/sqrt(N) = 0.0032 for the mean, sqrt(2/N) = 0.0045 for the
  // variance; five of them bound a fault-free stream.
  EXPECT_NEAR(mean, 0.0, 5 * 0.0032);
  EXPECT_NEAR(var, 1.0, 5 * 0.0045);
}
