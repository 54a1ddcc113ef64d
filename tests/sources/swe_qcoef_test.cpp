// Spherical-wave coefficients from sphere samples: the coefficient counts and
// the layout of q, the limits N and M, round trips of random coefficients
// through far and near samples built from the wave functions themselves, the
// Hertzian dipole as a single mode, the power tables, the truncation warning
// and the refused inputs.
#include "sources/swe_qcoef.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "sources_support.hpp"
#include "swe_support.hpp"

namespace vexil::sources::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class SweQcoef : public SourcesTest {
 protected:
  // Expands samples with no limits; returns the status.
  int expand(std::vector<Cx> et, std::vector<Cx> ep, int n_theta, int n_phi, double kr, const char* word,
             SweCoef& coef, int nmax_limit = 0) {
    coef.nmax = nmax_limit;
    coef.mmax = -1;
    return swe_qcoef(0, et, ep, n_theta, n_phi, kr > 0.0, kr, word, coef);
  }
  // Far samples of random modes (n <= n_high, |m| <= m_high) on the grid.
  static std::vector<Mode> random_samples(unsigned seed, int n_high, int m_high, int n_theta, int n_phi,
                                          std::vector<Cx>& et, std::vector<Cx>& ep) {
    std::mt19937 rng(seed);
    std::vector<Mode> modes = random_modes(n_high, m_high, rng);
    sphere_samples(modes, n_theta, n_phi, 0.0, et, ep);
    return modes;
  }
  // Largest |q - Q| over every coefficient, relative to the largest |Q|.
  static double worst(const SweCoef& coef, const std::vector<Mode>& modes) {
    std::vector<Cx> expected(coef.q.size(), 0.0);
    double peak = 0.0;
    for (const Mode& md : modes) {
      expected[q_position(coef.nmax, md.s, md.m, md.n)] = md.q;
      peak = std::max(peak, std::abs(md.q));
    }
    double w = 0.0;
    for (std::size_t i = 0; i < coef.q.size(); ++i) w = std::max(w, std::abs(coef.q[i] - expected[i]));
    return w / peak;
  }
};

TEST(SweCounts, TotalsAreSumsOfBlocks) {
  for (int n = 1; n <= 15; ++n)
    for (int m = 0; m <= n; ++m) {
      int sum = nqcoef(n, 0);
      for (int mm = 1; mm <= m; ++mm) sum += nqcoef(n, mm);
      EXPECT_EQ(nqtotl(n, m), sum) << n << " " << m;
    }
  EXPECT_EQ(nqcoef(3, 4), 0);
  EXPECT_EQ(nqcoef(3, -1), 0);
  EXPECT_EQ(nqcoef(0, 0), 0);
  EXPECT_EQ(nqtotl(3, 4), 0);
  EXPECT_EQ(nqtotl(2, -1), 0);
  EXPECT_EQ(nqtotl(1, 1), 6);
}

TEST(SweCounts, BinomialTableAndPowerFactor) {
  std::vector<double> a;
  binoma(3, a);
  ASSERT_EQ(a.size(), 5u);
  const double expected[] = {1.0, 0.5, 0.375, 0.3125, 0.2734375};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(a[k], expected[k]) << k;
  // Past the exact integers: C(2k, k)/4^k from log-gamma.
  binoma(40, a);
  for (int k = 10; k <= 41; ++k) {
    const double ref = std::exp(std::lgamma(2.0 * k + 1) - 2.0 * std::lgamma(k + 1.0) - k * std::log(4.0));
    EXPECT_NEAR(a[k], ref, 1e-13 * ref) << k;
  }
  // powfac(n, m)^2 = n(n+1)/(2n+1) (n+m)!/(n-m)!
  struct Row { int n, m; double square; } rows[] = {{1, 0, 2.0 / 3.0}, {1, 1, 4.0 / 3.0}, {3, 2, 12.0 / 7.0 * 120.0 / 1.0}};
  for (const Row& r : rows) EXPECT_NEAR(powfac(r.n, r.m) * powfac(r.n, r.m), r.square, 1e-12 * r.square);
}

TEST_F(SweQcoef, LimitsOfNAndM) {
  struct Row { int n_theta, n_phi; double kr; int nmax_limit; int n, m; } rows[] = {
      {2, 4, 0.0, 0, 1, 1},     // smallest grid
      {5, 64, 0.0, 0, 4, 4},    // M never above N
      {33, 4, 3.7, 0, 13, 1},   // near field: trunc(kr + 10)
      {33, 8, 0.0, 5, 5, 3},    // the caller's limit
      {9, 40, 0.0, 0, 8, 8},
  };
  for (const Row& r : rows) {
    const std::vector<Cx> zero(static_cast<std::size_t>(r.n_theta) * r.n_phi, 0.0);
    SweCoef coef;
    ASSERT_EQ(expand(zero, zero, r.n_theta, r.n_phi, r.kr, "off", coef, r.nmax_limit), 0);
    EXPECT_EQ(coef.nmax, r.n) << r.n_theta << " " << r.n_phi;
    EXPECT_EQ(coef.mmax, r.m) << r.n_theta << " " << r.n_phi;
    EXPECT_EQ(coef.nq, nqtotl(r.n, r.m));
    EXPECT_EQ(coef.q.size(), static_cast<std::size_t>(coef.nq));
    EXPECT_EQ(coef.n_theta_period, 2 * r.n_theta - 2);
    EXPECT_EQ(coef.skip_m, std::vector<bool>(r.m + 1, false));
    EXPECT_EQ(coef.nmax_m, std::vector<int>(r.m + 1, r.n));
    EXPECT_EQ(coef.power_m.size(), static_cast<std::size_t>(r.m + 1));
    EXPECT_EQ(coef.power_n.size(), static_cast<std::size_t>(r.n));
  }
}

TEST_F(SweQcoef, LayoutOrderOfTheSmallestGrid) {
  // N = 1, M = 1: Q(1,0,1), Q(2,0,1), Q(1,-1,1), Q(2,-1,1), Q(1,1,1), Q(2,1,1).
  // Two theta rings cannot carry m = 0 at n = 1 (sin theta vanishes at both
  // poles), so the m = 0 pair is placed with one more ring (N = 2).
  struct Row { int n_theta, s, m, position; } rows[] = {
      {2, 1, -1, 2}, {2, 2, -1, 3}, {2, 1, 1, 4}, {2, 2, 1, 5}, {3, 1, 0, 0}, {3, 2, 0, 1},
  };
  for (const Row& r : rows) {
    const std::vector<Mode> one = {{r.s, r.m, 1, Cx(0.6, -0.8)}};
    std::vector<Cx> et, ep;
    sphere_samples(one, r.n_theta, 4, 0.0, et, ep);
    SweCoef coef;
    ASSERT_EQ(expand(et, ep, r.n_theta, 4, 0.0, "off", coef), 0);
    if (r.n_theta == 2) {
      EXPECT_EQ(coef.nq, 6);
    }
    for (int i = 0; i < coef.nq; ++i)
      EXPECT_NEAR(std::abs(coef.q[i] - (i == r.position ? one[0].q : Cx(0.0))), 0.0, 1e-14)
          << "s " << r.s << " m " << r.m << " at " << i;
  }
}

TEST_F(SweQcoef, FarSamplesGiveTheirCoefficientsBack) {
  std::mt19937 rng(36);
  struct Row { int n_theta, n_phi; } rows[] = {{12, 16}, {9, 20}, {16, 8}};
  for (const Row& r : rows) {
    const int n = r.n_theta - 1, m = std::min(r.n_phi / 2 - 1, n);
    const std::vector<Mode> modes = random_modes(n - 1, m, rng);
    std::vector<Cx> et, ep;
    sphere_samples(modes, r.n_theta, r.n_phi, 0.0, et, ep);
    SweCoef coef;
    ASSERT_EQ(expand(et, ep, r.n_theta, r.n_phi, 0.0, "off", coef), 0);
    ASSERT_EQ(coef.nmax, n);
    ASSERT_EQ(coef.mmax, m);
    EXPECT_LT(worst(coef, modes), 1e-13) << r.n_theta << " x " << r.n_phi;
    // Power per azimuthal and polar index is the sum of |Q|^2 of its modes.
    std::vector<double> pm(m + 1, 0.0), pn(n, 0.0);
    double total = 0.0;
    for (const Mode& md : modes) {
      pm[std::abs(md.m)] += std::norm(md.q);
      pn[md.n - 1] += std::norm(md.q);
      total += std::norm(md.q);
    }
    for (int i = 0; i <= m; ++i) EXPECT_NEAR(coef.power_m[i], pm[i], 1e-12 * total);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(coef.power_n[i], pn[i], 1e-12 * total);
    EXPECT_NEAR(coef.power, total, 1e-12 * total);
  }
}

TEST_F(SweQcoef, NearSamplesGiveTheirCoefficientsBack) {
  std::mt19937 rng(7);
  const int n_theta = 24, n_phi = 16;
  const std::vector<Mode> modes = random_modes(n_theta - 2, 7, rng);
  std::vector<Cx> et, ep;
  sphere_samples(modes, n_theta, n_phi, 30.0, et, ep);
  SweCoef coef;
  ASSERT_EQ(expand(et, ep, n_theta, n_phi, 30.0, "off", coef), 0);
  ASSERT_EQ(coef.nmax, 23);
  EXPECT_LT(worst(coef, modes), 1e-6);
}

TEST_F(SweQcoef, AddedModesAtTheHighestIndexDisturbOnlyEvenM) {
  // sin(N theta) vanishes at every sample: index n = N of even m cannot be seen.
  std::mt19937 rng(5);
  const int n_theta = 8, n_phi = 12, n = 7;
  std::vector<Mode> modes = random_modes(n - 1, 5, rng);
  const std::vector<Mode> low = modes;
  for (int m = -5; m <= 5; m += 2) modes.push_back({2, m, n, Cx(0.5, 0.5)});  // odd m, n = N
  std::vector<Cx> et, ep;
  sphere_samples(modes, n_theta, n_phi, 0.0, et, ep);
  SweCoef coef;
  ASSERT_EQ(expand(et, ep, n_theta, n_phi, 0.0, "off", coef), 0);
  EXPECT_LT(worst(coef, modes), 1e-13);  // odd m at n = N is resolved
  // Even m at n = N disturbs the even-m coefficients only.
  std::vector<Mode> with_even = low;
  with_even.push_back({1, 2, n, Cx(0.5, -0.5)});
  sphere_samples(with_even, n_theta, n_phi, 0.0, et, ep);
  ASSERT_EQ(expand(et, ep, n_theta, n_phi, 0.0, "off", coef), 0);
  double odd = 0.0, even = 0.0;
  for (const Mode& md : low) {
    const double d = std::abs(coef.q[q_position(n, md.s, md.m, md.n)] - md.q);
    (md.m % 2 == 0 ? even : odd) = std::max(md.m % 2 == 0 ? even : odd, d);
  }
  EXPECT_LT(odd, 1e-13);
  EXPECT_GT(even, 1e-3);
}

TEST_F(SweQcoef, HertzianDipoleIsOneMode) {
  std::vector<Cx> et, ep;
  dipole_samples(10, 8, et, ep);
  SweCoef coef;
  ASSERT_EQ(expand(et, ep, 10, 8, 0.0, "off", coef), 0);
  const int at = q_position(coef.nmax, 2, 0, 1);
  EXPECT_NEAR(std::abs(coef.q[at]), 1.0, 1e-12);
  EXPECT_NEAR(std::abs(coef.q[at] - Cx(0.0, -1.0)), 0.0, 1e-12);  // E = Q K(2,0,1), K = i sqrt(1.5) sin theta
  for (int i = 0; i < coef.nq; ++i)
    if (i != at) {
      EXPECT_LT(std::abs(coef.q[i]), 1e-12) << i;
    }
  EXPECT_NEAR(coef.power, 1.0, 1e-12);
  EXPECT_NEAR(coef.power_n[0], 1.0, 1e-12);
  EXPECT_NEAR(coef.power_m[0], 1.0, 1e-12);
  EXPECT_THAT(terminal(), Not(HasSubstr("WARNING")));
  // The tables: header lines and one line per index in (I8,1P,2E16.7) / (I8,1P,3E16.7).
  const std::string log = result();
  EXPECT_THAT(log, HasSubstr("      Power/(4*pi watt) in each Azimuthal mode\n"
                             "        M       Power        Accumulated\n"
                             "        0   1.0000000E+00   1.0000000E+00\n"));
  EXPECT_THAT(log, HasSubstr("      Power in each Polar mode\n"
                             "        N       Power        Accumulated    Total-Accumulated\n"
                             "        1   1.0000000E+00   1.0000000E+00   0.0000000E+00\n"));
}

TEST_F(SweQcoef, NormalisedTablesAndScaledCoefficients) {
  std::vector<Cx> et, ep;
  random_samples(11, 3, 2, 6, 8, et, ep);
  SweCoef raw, norm;
  ASSERT_EQ(expand(et, ep, 6, 8, 0.0, "off", raw), 0);
  result();
  ASSERT_EQ(expand(et, ep, 6, 8, 0.0, "on  ", norm), 0);  // blank-padded word
  const double f = 1.0 / std::sqrt(raw.power);
  for (int i = 0; i < raw.nq; ++i) EXPECT_NEAR(std::abs(norm.q[i] - f * raw.q[i]), 0.0, 1e-15);
  EXPECT_NEAR(norm.power, 1.0, 1e-14);
  double acc = 0.0;
  for (int m = 0; m <= norm.mmax; ++m) acc += norm.power_m[m];
  EXPECT_NEAR(acc, 1.0, 1e-14);
  const std::string log = result();
  EXPECT_THAT(log, HasSubstr("   Unnormalized Power/(4*pi watt) in each Azimuthal mode\n"));
  EXPECT_THAT(log, HasSubstr("   Normalized Power\n"));
  EXPECT_THAT(log, HasSubstr("       M       Power        Accumulated    1.-Accumulated\n"));
  EXPECT_THAT(log, HasSubstr("      Power/(4*pi watt) in each Polar mode\n"
                             "        N       Power        Accumulated    1.-Accumulated\n"));
}

TEST_F(SweQcoef, TruncationWarning) {
  // Modes up to n = 10 sampled with 33 rings, expansion limited to N = 5.
  std::vector<Cx> et, ep;
  const std::vector<Mode> modes = random_samples(3, 10, 3, 33, 8, et, ep);
  SweCoef coef;
  ASSERT_EQ(expand(et, ep, 33, 8, 0.0, "off", coef, 5), 0);
  EXPECT_EQ(coef.nmax, 5);
  const std::string term = terminal();
  EXPECT_THAT(term, HasSubstr("WARNING"));
  EXPECT_THAT(term, HasSubstr("is greater than 0.1% of the total power."));
  EXPECT_THAT(term, HasSubstr("too small truncation value or"));
  const std::string bangs(53, '!');
  EXPECT_THAT(result(), HasSubstr(bangs + "\n The power content of the two highest order modes of n\n"
                                          " is greater than 0.1% of the total power.\n"
                                          " This may be due to noise in field data or\n"
                                          " too small truncation value or\n"
                                          " insufficient sample spacing.\n " + bangs + "\n"));
  // Without the caller's limit the same shortfall (too few rings) warns without that line.
  sphere_samples(modes, 8, 8, 0.0, et, ep);
  ASSERT_EQ(expand(et, ep, 8, 8, 0.0, "off", coef), 0);
  const std::string term2 = terminal();
  EXPECT_THAT(term2, HasSubstr("insufficient sample spacing."));
  EXPECT_THAT(term2, Not(HasSubstr("too small truncation value or")));
}

TEST_F(SweQcoef, RefusedInputs) {
  struct Row { int n_theta, n_phi; double kr; const char* word; const char* text; } rows[] = {
      {8, 7, 0.0, "off", "Wrong number of field samples"},   // odd n_phi
      {8, 2, 0.0, "off", "Wrong number of field samples"},   // n_phi < 4
      {1, 8, 0.0, "off", "Wrong number of field samples"},   // n_theta < 2
      {8, 8, -1.0, "off", "Near-field samples need k r > 0"},
      {8, 8, 0.0, "on", "No power in field"},                // all samples zero
  };
  for (const Row& r : rows) {
    std::vector<Cx> et(static_cast<std::size_t>(std::max(r.n_theta, 1)) * std::max(r.n_phi, 1), 0.0), ep = et;
    SweCoef coef;
    coef.nmax = 0;
    coef.mmax = -1;
    EXPECT_EQ(swe_qcoef(0, et, ep, r.n_theta, r.n_phi, r.kr < 0.0, r.kr, r.word, coef), 1) << r.text;
    const std::string term = terminal();
    EXPECT_THAT(term, HasSubstr("ERROR:")) << r.text;
    EXPECT_THAT(term, HasSubstr(r.text));
  }
  // Sample arrays shorter than the grid.
  std::vector<Cx> et(10, 0.0), ep(10, 0.0);
  SweCoef coef;
  EXPECT_EQ(swe_qcoef(0, et, ep, 4, 4, false, 0.0, "off", coef), 1);
  EXPECT_THAT(terminal(), HasSubstr("Fewer field samples than n_theta x n_phi"));
}

// A virtual clock for the expansion's progress: each read is a tenth of a
// second later. The sink records what it was handed and on which thread.
namespace progress_time {
double now = 0.0;
std::vector<double> estimates;
int from_other_threads = 0;
std::thread::id main_thread;
double clock() { return now += 0.1; }
void sink(double estimate) {
  if (std::this_thread::get_id() != main_thread) ++from_other_threads;
  estimates.push_back(estimate);
}
void reset() {
  now = 0.0;
  estimates.clear();
  from_other_threads = 0;
  main_thread = std::this_thread::get_id();
}
}  // namespace progress_time

// A long expansion hands on estimates while it runs, counts every work unit
// it planned, and gives the coefficients it gives without the hooks bit for bit.
TEST_F(SweQcoef, ProgressDuringALongExpansion) {
  struct Case {
    const char* what;
    int n_theta, n_phi, n_high, m_high;
    bool estimates;
  } cases[] = {
      {"a prime theta period (transforms dominate)", 1014, 4, 3, 1, true},
      {"many azimuthal indices (sums dominate)", 130, 256, 3, 2, true},
      {"the smallest grid", 4, 4, 2, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Cx> et, ep;
    random_samples(7, c.n_high, c.m_high, c.n_theta, c.n_phi, et, ep);
    SweCoef plain;
    ASSERT_EQ(expand(et, ep, c.n_theta, c.n_phi, 0.0, "off", plain), 0);
    progress_time::reset();
    swe_qcoef_progress_hooks(&progress_time::clock, &progress_time::sink);
    SweCoef hooked;
    const int status = expand(et, ep, c.n_theta, c.n_phi, 0.0, "off", hooked);
    swe_qcoef_progress_hooks(nullptr, nullptr);
    ASSERT_EQ(status, 0);
    const SweQcoefProgress p = swe_qcoef_last_progress();
    EXPECT_EQ(p.total, swe_qcoef_work_units(c.n_theta, c.n_phi, hooked.nmax, hooked.mmax));
    EXPECT_GT(p.total, 0);
    EXPECT_EQ(p.finished, p.total);
    EXPECT_EQ(p.estimates, static_cast<int>(progress_time::estimates.size()));
    EXPECT_EQ(progress_time::from_other_threads, 0);
    if (c.estimates) {
      EXPECT_GE(p.estimates, 3);
      for (double e : progress_time::estimates) EXPECT_GT(e, 0.0);
    }
    ASSERT_EQ(hooked.q.size(), plain.q.size());
    for (std::size_t i = 0; i < plain.q.size(); ++i) {
      ASSERT_EQ(hooked.q[i].real(), plain.q[i].real()) << i;
      ASSERT_EQ(hooked.q[i].imag(), plain.q[i].imag()) << i;
    }
  }
}

// The units follow the transform lengths: a length with a large prime factor
// costs about that factor per value, a power of two log2 of the length.
TEST(SweWorkUnits, GrowWithThePrimeFactorOfTheThetaPeriod) {
  // n_theta 1014: period 2026 = 2 x 1013; n_theta 1025: period 2048.
  const std::int64_t prime = swe_qcoef_work_units(1014, 4, 1013, 1);
  const std::int64_t smooth = swe_qcoef_work_units(1025, 4, 1013, 1);
  EXPECT_GT(prime, 20 * smooth);
  // More azimuthal indices add their sums.
  EXPECT_GT(swe_qcoef_work_units(130, 256, 129, 60), swe_qcoef_work_units(130, 256, 129, 10));
}

}  // namespace
}  // namespace vexil::sources::test
