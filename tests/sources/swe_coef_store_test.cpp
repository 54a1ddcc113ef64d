// The feed definitions' data module: the coefficient store (keys, marks, deep
// copies), the mode-index rule, Romberg integration and the power of a pattern.
#include "sources/swe_coef_store.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include "sources_support.hpp"

namespace vexil::sources::test {
namespace {

using ::testing::HasSubstr;
using C = std::complex<double>;

SweCoef sample_set(int mmax, int nq, double base) {
  SweCoef s;
  s.lead = 9;
  s.mmax = mmax;
  s.nmax = 3;
  s.nq = nq;
  s.skip_m.assign(mmax + 1, false);
  s.skip_m[0] = true;
  for (int i = 0; i < nq; ++i) s.q.emplace_back(base + i, -i);
  s.power = 5.0;  // not stored
  return s;
}

TEST(SweCoefStore, KeysMarksAndDeepCopies) {
  SweCoefStore store;
  bool missing = false;
  EXPECT_FALSE(exist_feed_swe_coef(store, 4, 1, missing));
  EXPECT_TRUE(missing);
  EXPECT_EQ(time_feed_swe_coef(store, 4), 0);
  add_feed_swe_coef(store, 4, 2);
  EXPECT_FALSE(exist_feed_swe_coef(store, 4, 1, missing));
  EXPECT_FALSE(missing);

  SweCoef source = sample_set(2, 3, 1.0);
  bool saved = true;
  input_feed_swe_coef(store, source, 4, 3, saved);  // index n + 1
  EXPECT_FALSE(saved);
  input_feed_swe_coef(store, source, 7, 1, saved);  // no node
  EXPECT_FALSE(saved);
  input_feed_swe_coef(store, source, 4, 2, saved, 17);
  EXPECT_TRUE(saved);
  EXPECT_EQ(time_feed_swe_coef(store, 4), 17);
  EXPECT_TRUE(exist_feed_swe_coef(store, 4, 2, missing));
  EXPECT_FALSE(exist_feed_swe_coef(store, 4, 1, missing));

  // The store keeps its own copy: changing the source afterwards changes nothing.
  source.q[0] = C(99, 99);
  source.skip_m[1] = true;
  SweCoef dest = sample_set(5, 1, 50.0);
  bool found = false;
  get_feed_swe_coef(store, 4, 2, dest, found);
  ASSERT_TRUE(found);
  EXPECT_EQ(dest.lead, 9);
  EXPECT_EQ(dest.mmax, 2);
  EXPECT_EQ(dest.nq, 3);
  EXPECT_EQ(dest.q, (std::vector<C>{{1, 0}, {2, -1}, {3, -2}}));
  EXPECT_EQ(dest.skip_m, (std::vector<bool>{true, false, false}));
  // Not found: the destination is left alone.
  SweCoef other = sample_set(1, 1, 7.0);
  get_feed_swe_coef(store, 4, 1, other, found);
  EXPECT_FALSE(found);
  EXPECT_EQ(other.q[0], C(7, 0));

  add_feed_swe_coef(store, 0, -3);  // a negative count gives no slots
  EXPECT_EQ(store.back().n, 0);
  clear_feed_swe_coef(store);
  EXPECT_TRUE(store.empty());
  EXPECT_FALSE(exist_feed_swe_coef(store, 4, 2, missing));
  EXPECT_TRUE(missing);
}

TEST(SweCoefStore, ModeIndexRule) {
  // Rows: radius, wavelength (0: radius in wavelengths), N = ceil(kr + max(3.6 kr^(1/3), 10)).
  struct Row { double radius, lambda; int n; } rows[] = {
      {0.0, 0.0, 10}, {1.0, 0.0, 17}, {5.0, 0.0, 43}, {0.03, 0.03, 17}, {0.15, 0.03, 43}, {0.5, 0.0, 14}};
  for (const Row& row : rows) EXPECT_EQ(swe_coef_max_n_mode(row.radius, row.lambda), row.n) << row.radius;
}

TEST(SweCoefStore, ModeIndexBeyondTheLimitIsMinusOne) {
  // Rows: radius, wavelength, N; N above kMaxSweModeIndex, or a kr that is no
  // number, gives -1 (a cast of such a kr to int is undefined). The radius of
  // the third row gives kMaxSweModeIndex itself (kr + 3.6 kr^(1/3) just below
  // it), the fourth one more.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Row { double radius, lambda; int n; } rows[] = {
      {4.27e7, 1.0, 268294335}, {4.3e7, 1.0, -1},
      {42722459.882488646, 1.0, kMaxSweModeIndex}, {42722460.0, 1.0, -1}, {0.01, 3e-22, -1}, {1e300, 0.0, -1},
      {inf, 1.0, -1}, {nan, 1.0, -1}, {1.0, 1e-320, -1}};
  for (const Row& row : rows) EXPECT_EQ(swe_coef_max_n_mode(row.radius, row.lambda), row.n) << row.radius;
}

TEST(SweCoefStore, RombergIntegration) {
  // A cubic is integrated exactly from level 1 on, so the test passes at the minimum level 4.
  auto cubic = [](double x) { return 2 * x * x * x - x + 3; };
  double previous = 0, result = 0;
  int levels = 0;
  ASSERT_EQ(rmbg(cubic, -1.0, 2.0, 1e-4, 10, 4, false, previous, result, levels), 0);
  EXPECT_EQ(levels, 4);
  EXPECT_NEAR(result, 2 * 15.0 / 4 - 1.5 + 9, 1e-13);  // [x^4/2 - x^2/2 + 3x] from -1 to 2
  EXPECT_NEAR(previous, result, 1e-13);
  // sin over [0, pi]: 2; relative test; complex version on e^{jx}: (2j).
  ASSERT_EQ(rmbg([](double x) { return std::sin(x); }, 0.0, M_PI, 1e-10, 10, 4, true, previous, result, levels), 0);
  EXPECT_NEAR(result, 2.0, 1e-10);
  C cprev, cresult;
  ASSERT_EQ(crmbg([](double x) { return std::exp(C(0, x)); }, 0.0, M_PI, 1e-10, 10, 4, false, cprev, cresult, levels), 0);
  EXPECT_NEAR(std::abs(cresult - C(0, 2)), 0.0, 1e-10);
  // Not converged: status 1, the last estimate, levels max + 1; no levels at all: 0.
  EXPECT_EQ(rmbg([](double x) { return std::sin(40 * x); }, 0.0, 3.0, 1e-14, 3, 1, false, previous, result, levels), 1);
  EXPECT_EQ(levels, 4);
  EXPECT_EQ(rmbg(cubic, 0.0, 1.0, 1e-4, 0, 0, false, previous, result, levels), 1);
  EXPECT_EQ(result, 0.0);
}

class FeedPower : public SourcesTest {};

TEST_F(FeedPower, SimpsonWeightsAndNormalisation) {
  // An isotropic pattern of |E| = 1 radiates 4 pi: power 1 (Simpson error ~ dtheta^4).
  const PatternFunction iso = [](double, double, C e[3]) {
    e[0] = 0;
    e[1] = 1;
    e[2] = 0;
    return 0;
  };
  double p = 0;
  ASSERT_EQ(feed_power(iso, M_PI / 180, 181, 8, p), 0);
  EXPECT_NEAR(p, 1.0, 1e-9);
  // n_theta = 3: weights 4 at dtheta and 1 at 2 dtheta; theta = 0 left out.
  const PatternFunction ramp = [](double theta, double, C e[3]) {
    e[0] = 100;  // E_r is not counted
    e[1] = theta;
    e[2] = C(0, 2 * theta);
    return 0;
  };
  const double d = 0.4;
  ASSERT_EQ(feed_power(ramp, d, 3, 5, p), 0);
  const double expected = d / (6.0 * 5) * 5 * (4 * std::sin(d) * 5 * d * d + 1 * std::sin(2 * d) * 5 * 4 * d * d);
  EXPECT_NEAR(p, expected, 1e-15);
  // Even or too small counts are refused.
  for (int n : {2, 4, 1}) {
    EXPECT_EQ(feed_power(iso, 0.1, n, 4, p), 1) << n;
    const std::string t = terminal();
    EXPECT_THAT(t, HasSubstr("Not able to integrate field data")) << n;
    EXPECT_THAT(t, HasSubstr("Illegal number of theta values NTH = ")) << t;
    EXPECT_THAT(t, HasSubstr("NTH must be odd and greater than 2")) << t;
  }
  const PatternFunction broken = [](double, double, C*) { return 1; };
  EXPECT_EQ(feed_power(broken, 0.1, 5, 4, p), 1);
  EXPECT_THAT(terminal(), HasSubstr("No field from feed"));
}

}  // namespace
}  // namespace vexil::sources::test
