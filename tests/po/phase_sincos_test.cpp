// The array sine and cosine of the radiation loops against std::sin and std::cos.
#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace
}  // namespace vexil::po
