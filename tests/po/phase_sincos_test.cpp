// The array sine and cosine of the radiation loops against std::sin and std::cos.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "po/phase_sincos.hpp"

namespace vexil::po {
namespace {

TEST(PhaseSincos, MatchesTheLibraryToAFewUlps) {
  struct Row {
    double range;  // |x| up to
    double tol;    // absolute: a few ulps of 1, plus the reduction's rounding of x
  } rows[] = {{1.0, 4e-16}, {100.0, 4e-16}, {1e5, 1e-15}, {2e6, 0.0}};
  std::mt19937_64 gen(11);
  for (const Row& row : rows) {
    std::uniform_real_distribution<double> u(-row.range, row.range);
    std::vector<double> x(4001), s(x.size()), c(x.size());
    for (double& v : x) v = u(gen);
    x[0] = 0.0;
    x[1] = 1.5707963267948966;
    x[2] = -3.141592653589793;
    phase_sincos(x.data(), s.data(), c.data(), static_cast<int>(x.size()));
    for (std::size_t i = 0; i < x.size(); ++i) {
      // Beyond the reduction's range the library itself is used: exact agreement.
      EXPECT_NEAR(s[i], std::sin(x[i]), row.tol) << x[i];
      EXPECT_NEAR(c[i], std::cos(x[i]), row.tol) << x[i];
    }
  }
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A NaN phase (a model beyond the range of numbers) has a defined quadrant: its
// own sine and cosine are NaN and every other phase of the array comes out bit
// for bit as in an array without it, so the reduction is the same for all
// finite phases whatever else the array holds. (The quadrant was the NaN
// converted to int, undefined behaviour that the checked build reports.)
TEST(PhaseSincos, ANanPhaseLeavesTheOthersBitForBit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::mt19937_64 gen(5);
  std::uniform_real_distribution<double> u(-8e5, 8e5);
  std::vector<double> x(203);
  for (double& v : x) v = u(gen);
  // Quadrant edges on both sides of zero.
  const double edges[] = {0.7853981633974483, -0.7853981633974483, 2.356194490192345, -2.356194490192345,
                          3.9269908169872414, -3.9269908169872414, 5.497787143782138, -5.497787143782138};
  for (std::size_t i = 0; i < std::size(edges); ++i) x[i] = edges[i];
  std::vector<double> s0(x.size()), c0(x.size());
  phase_sincos(x.data(), s0.data(), c0.data(), static_cast<int>(x.size()));
  for (std::size_t at : {std::size_t{0}, std::size_t{9}, x.size() - 1}) {
    std::vector<double> y = x, s(x.size()), c(x.size());
    y[at] = at == 9 ? -nan : nan;
    phase_sincos(y.data(), s.data(), c.data(), static_cast<int>(y.size()));
    for (std::size_t i = 0; i < y.size(); ++i) {
      if (i == at) {
        EXPECT_TRUE(std::isnan(s[i]) && std::isnan(c[i])) << i;
      } else {
        EXPECT_TRUE(same_bits(s[i], s0[i]) && same_bits(c[i], c0[i])) << "phase " << y[i] << " at " << i;
      }
    }
  }
}

}  // namespace
}  // namespace vexil::po
