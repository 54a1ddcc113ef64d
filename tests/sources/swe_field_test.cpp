// Field from spherical-wave coefficients: the Legendre functions against
// Gegenbauer polynomials and a Gauss-Legendre normalisation, the spherical
// Bessel and Neumann functions against reference values and the standard
// library on both recurrence branches, far and near fields of expansions
// against the wave-function sums, the exact Hertzian-dipole near field, the
// failure chains, and 1 thread against all threads.
#include "sources/swe_field.hpp"

#include <gmock/gmock.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <random>

#include "core/messages.hpp"
#include "numlib/quadrature.hpp"
#include "sources/swe_qcoef.hpp"
#include "sources_support.hpp"
#include "swe_support.hpp"

namespace vexil::sources::test {
namespace {

using ::testing::HasSubstr;

// Expansion of far samples, conjugated for the kernel's time convention and
// ready for evaluation.
SweCoef kernel_set(std::vector<Cx> et, std::vector<Cx> ep, int n_theta, int n_phi) {
  SweCoef coef;
  coef.mmax = -1;
  EXPECT_EQ(swe_qcoef(0, et, ep, n_theta, n_phi, false, 0.0, "off", coef), 0);
  for (Cx& v : coef.q) v = std::conj(v);
  coef.nmax_stored = coef.nmax;
  return coef;
}
SweCoef kernel_set(const std::vector<Mode>& modes, int n_theta, int n_phi) {
  std::vector<Cx> et, ep;
  sphere_samples(modes, n_theta, n_phi, 0.0, et, ep);
  return kernel_set(et, ep, n_theta, n_phi);
}

class SweField : public SourcesTest {};

TEST(SweLegendre, ValuesNormalisationAndPoles) {
  std::vector<double> pn(32), ps(32), pd(32);
  SweFault fault;
  // m = 1, n = 1: PN = (sqrt 3/2) sin, PS = sqrt 3/2, PD = (sqrt 3/2) cos.
  for (double theta : {0.0, 0.3, 1.2, M_PI / 2, 2.9, M_PI}) {
    ASSERT_EQ(nassle(1, 1, theta, pn.data(), ps.data(), pd.data(), fault), 0);
    const double h = std::sqrt(3.0) / 2.0;
    EXPECT_NEAR(pn[1], h * std::sin(theta), 1e-15);
    EXPECT_NEAR(ps[1], h, 1e-15);
    EXPECT_NEAR(pd[1], h * std::cos(theta), 1e-15);
  }
  // Against the Gegenbauer form, poles included, every m <= n <= 30.
  for (double theta : {0.0, 1e-9, 0.1, 0.7, 1.5707963267948966, 2.2, 3.1, M_PI}) {
    for (int m = 0; m <= 30; ++m) {
      ASSERT_EQ(nassle(m, 30, theta, pn.data(), ps.data(), pd.data(), fault), 0);
      for (int n = 1; n < std::max(m, 1); ++n) EXPECT_EQ(pn[n] + ps[n] + pd[n], 0.0);
      for (int n = std::max(m, 1); n <= 30; ++n) {
        const LegendreRef r = legendre_ref(n, m, theta);
        const double scale = std::sqrt(n * (n + 1.0));
        ASSERT_TRUE(std::isfinite(pn[n]) && std::isfinite(ps[n]) && std::isfinite(pd[n]));
        EXPECT_NEAR(pn[n], r.pn, 1e-12) << n << " " << m << " " << theta;
        EXPECT_NEAR(ps[n], r.ps, 1e-12 * scale) << n << " " << m << " " << theta;
        EXPECT_NEAR(pd[n], r.pd, 1e-12 * scale) << n << " " << m << " " << theta;
      }
    }
  }
  // Integral of PN^2 sin theta over 0..pi is 1: 64-point Gauss-Legendre in
  // cos theta, exact for the polynomial PN^2 of degree 2n <= 60.
  std::vector<double> x(64), w(64);
  numlib::grule_interval(64, -1.0, 1.0, x.data(), w.data());
  for (int m = 0; m <= 30; ++m) {
    std::vector<double> sum(31, 0.0);
    for (int i = 0; i < 64; ++i) {
      ASSERT_EQ(nassle(m, 30, std::acos(x[i]), pn.data(), ps.data(), pd.data(), fault), 0);
      for (int n = std::max(m, 1); n <= 30; ++n) sum[n] += w[i] * pn[n] * pn[n];
    }
    for (int n = std::max(m, 1); n <= 30; ++n) EXPECT_NEAR(sum[n], 1.0, 1e-12) << n << " " << m;
  }
  // Out of range.
  EXPECT_EQ(nassle(-1, 5, 0.3, pn.data(), ps.data(), pd.data(), fault), 1);
  EXPECT_EQ(fault.code, SweFault::kLegendreRange);
  SweFault f2;
  EXPECT_EQ(nassle(6, 5, 0.3, pn.data(), ps.data(), pd.data(), f2), 1);
  EXPECT_EQ(nassle(0, 0, 0.3, pn.data(), ps.data(), pd.data(), f2), 1);
}

TEST(SweBessel, ReferenceValuesOnBothBranches) {
  // x, order, N of the call (N < x: upward recurrence, else Miller), j_n(x).
  struct Row { double x; int n, nmax; double j; } rows[] = {
      {1.0, 0, 1, 0.841470984807897},      {1.0, 0, 12, 0.841470984807897},
      {1.0, 5, 5, 9.25611586112582e-5},    {1.0, 10, 10, 7.11655264004731e-11},
      {1.0, 10, 40, 7.11655264004731e-11}, {2.5, 10, 10, 6.05043622963854e-7},
      {10.0, 3, 5, -0.0394958449844703},   {10.0, 3, 9, -0.0394958449844703},
      {10.0, 3, 30, -0.0394958449844703},  {10.0, 3, 60, -0.0394958449844703},
  };
  std::vector<double> j, y, jd, yd;
  for (const Row& r : rows) {
    ASSERT_EQ(besneu(r.x, r.nmax, j, y, jd, yd), 0);
    EXPECT_NEAR(j[r.n], r.j, 1e-12 * std::abs(r.j)) << r.x << " " << r.n << " " << r.nmax;
  }
  ASSERT_EQ(besneu(1.0, 3, j, y, jd, yd), 0);
  EXPECT_NEAR(y[0], -0.54030230586814, 1e-12 * 0.54030230586814);
  // Every order and derivative term against the standard library. Upward
  // recurrence loses j_n where it is tiny; Miller's recurrence keeps it
  // relative, to about 1e-9 only when N is within a few orders above x (the
  // start order then lies close to x).
  for (double x : {0.5, 1.0, 2.5, 7.3, 10.0, 31.0}) {
    for (int nmax : {3, 8, 20, 40, 60}) {
      ASSERT_EQ(besneu(x, nmax, j, y, jd, yd), 0);
      const double rel = nmax < x || nmax >= x + 15 ? 1e-12 : 1e-8;
      for (int n = 0; n <= nmax; ++n) {
        const double jr = std::sph_bessel(n, x), yr = std::sph_neumann(n, x);
        const double jtol = rel * std::max(std::abs(jr), nmax < x ? 1e-3 : 0.0);
        EXPECT_NEAR(j[n], jr, jtol) << x << " " << n << " " << nmax;
        EXPECT_NEAR(y[n], yr, 1e-12 * std::abs(yr)) << x << " " << n << " " << nmax;
        // (x z_n)'/x = z_(n-1) - (n/x) z_n.
        if (n >= 1 && n < nmax) {
          const double jdr = std::sph_bessel(n - 1, x) - n / x * jr;
          const double ydr = std::sph_neumann(n - 1, x) - n / x * yr;
          EXPECT_NEAR(jd[n], jdr, 10 * rel * std::max(std::abs(jdr), nmax < x ? 1e-3 : 0.0)) << x << " " << n;
          EXPECT_NEAR(yd[n], ydr, 1e-11 * std::abs(ydr)) << x << " " << n;
        }
      }
    }
  }
  // High orders at small x: the start values of Miller's recurrence would
  // underflow; the low orders stay exact.
  ASSERT_EQ(besneu(1.0, 200, j, y, jd, yd), 0);
  EXPECT_NEAR(j[0], std::sin(1.0), 1e-14);
  EXPECT_NEAR(j[1], std::sph_bessel(1, 1.0), 1e-14);
  EXPECT_NEAR(j[20], std::sph_bessel(20, 1.0), 1e-12 * std::sph_bessel(20, 1.0));
}

TEST_F(SweField, BesselRefusals) {
  std::vector<double> j, y, jd, yd;
  EXPECT_EQ(besneu(0.0, 5, j, y, jd, yd), 1);
  EXPECT_EQ(core::kal_lsi_queued_lines(),
            "$Illegal value of input argument X$Actual value was, X =   0.00000$Requirement : X > 0");
  core::kal_lsi_error_lines_clear();
  EXPECT_EQ(besneu(2.0, 0, j, y, jd, yd), 2);
  EXPECT_EQ(core::kal_lsi_queued_lines(),
            "$Illegal value of input argument NMAX$Actual value was, NMAX = 0$Requirement : 1 <= NMAX");
  core::kal_lsi_error_lines_clear();
}

TEST_F(SweField, FarPatternOffTheSampleGrid) {
  std::mt19937 rng(99);
  const int n_theta = 12, n_phi = 16;
  const std::vector<Mode> modes = random_modes(n_theta - 2, 7, rng);
  const SweCoef coef = kernel_set(modes, n_theta, n_phi);
  std::uniform_real_distribution<double> ut(0.0, M_PI), up(0.0, 2.0 * M_PI);
  std::vector<std::array<Cx, 2>> expected(50);
  std::vector<std::array<double, 2>> dirs(50);
  double peak = 0.0;
  for (int i = 0; i < 50; ++i) {
    dirs[i] = {ut(rng), up(rng)};
    far_sum(modes, dirs[i][0], dirs[i][1], expected[i][0], expected[i][1]);
    peak = std::max({peak, std::abs(expected[i][0]), std::abs(expected[i][1])});
  }
  SweWork work;
  for (int i = 0; i < 50; ++i) {
    Cx e[3], h[3];
    SweFault fault;
    for (double kr : {0.0, 5.0, 1e6}) {  // far field: independent of kr
      ASSERT_EQ(swe_coef_field(coef, kr, dirs[i][0], dirs[i][1], 2, 3, e, h, work, fault), 0);
      EXPECT_EQ(e[0], Cx(0.0));
      EXPECT_EQ(h[0], Cx(0.0));
      EXPECT_LT(std::abs(e[1] - std::conj(expected[i][0])), 1e-10 * peak) << i;
      EXPECT_LT(std::abs(e[2] - std::conj(expected[i][1])), 1e-10 * peak) << i;
      // H = r x E in the far field.
      EXPECT_LT(std::abs(h[1] + e[2]), 1e-10 * peak) << i;
      EXPECT_LT(std::abs(h[2] - e[1]), 1e-10 * peak) << i;
    }
  }
}

TEST_F(SweField, NearFieldAgainstTheWaveFunctions) {
  std::mt19937 rng(4);
  const int n_theta = 14, n_phi = 12;
  const std::vector<Mode> modes = random_modes(n_theta - 2, 5, rng);
  const SweCoef coef = kernel_set(modes, n_theta, n_phi);
  SweWork work;
  std::uniform_real_distribution<double> ut(0.0, M_PI), up(0.0, 2.0 * M_PI);
  // kr = 2.5: only n = 1, 2 take part; kr = 30: every mode.
  for (double kr : {2.5, 8.0, 30.0}) {
    for (int i = 0; i < 20; ++i) {
      const double theta = ut(rng), phi = up(rng);
      Cx e[3], h[3], ge[3], gh[3];
      SweFault fault;
      ASSERT_EQ(swe_coef_field(coef, kr, theta, phi, 1, 3, e, h, work, fault), 0);
      near_sum(modes, kr, theta, phi, false, static_cast<int>(kr), ge);
      near_sum(modes, kr, theta, phi, true, static_cast<int>(kr), gh);
      const Cx spread = std::exp(Cx(0.0, -kr)) / kr;
      double peak = 0.0;
      for (int c = 0; c < 3; ++c) peak = std::max({peak, std::abs(ge[c]), std::abs(gh[c])});
      for (int c = 0; c < 3; ++c) {
        EXPECT_LT(std::abs(e[c] * spread - std::conj(ge[c])), 1e-10 * peak) << kr << " " << c;
        EXPECT_LT(std::abs(h[c] * spread - Cx(0.0, 1.0) * std::conj(gh[c])), 1e-10 * peak) << kr << " " << c;
      }
    }
  }
}

TEST_F(SweField, HertzianDipoleNearField) {
  std::vector<Cx> et, ep;
  dipole_samples(10, 8, et, ep);
  const SweCoef coef = kernel_set(et, ep, 10, 8);
  SweWork work;
  for (int step = 1; step <= 10; ++step) {
    const double kr = 2.0 * M_PI * step;
    for (double theta : {0.0, 0.4, 1.3, 2.0, M_PI}) {
      Cx e[3], h[3];
      SweFault fault;
      ASSERT_EQ(swe_coef_field(coef, kr, theta, 0.7, 1, 3, e, h, work, fault), 0);
      const Cx x = 1.0 / Cx(0.0, kr);
      const double s = std::sqrt(1.5);
      const Cx er = s * 2.0 * (x + x * x) * std::cos(theta);
      const Cx eth = s * (1.0 + x + x * x) * std::sin(theta);
      const Cx hph = s * (1.0 + x) * std::sin(theta);
      const double scale = s;
      EXPECT_LT(std::abs(e[0] - er), 1e-10 * scale) << kr << " " << theta;
      EXPECT_LT(std::abs(e[1] - eth), 1e-10 * scale) << kr << " " << theta;
      EXPECT_LT(std::abs(e[2]), 1e-10 * scale);
      EXPECT_LT(std::abs(h[0]), 1e-10 * scale);
      EXPECT_LT(std::abs(h[1]), 1e-10 * scale);
      EXPECT_LT(std::abs(h[2] - hph), 1e-10 * scale) << kr << " " << theta;
    }
  }
}

TEST_F(SweField, CodesSkipAndReducedLimits) {
  std::mt19937 rng(21);
  const std::vector<Mode> modes = random_modes(6, 3, rng);
  SweCoef coef = kernel_set(modes, 8, 8);
  SweWork work;
  SweFault fault;
  const double kr = 9.0, theta = 0.9, phi = 2.1;
  Cx e[3], h[3], e1[3], h1[3], e2[3], h2[3];
  ASSERT_EQ(swe_coef_field(coef, kr, theta, phi, 1, 3, e, h, work, fault), 0);
  ASSERT_EQ(swe_coef_field(coef, kr, theta, phi, 1, 1, e1, h1, work, fault), 0);
  ASSERT_EQ(swe_coef_field(coef, kr, theta, phi, 1, 2, e2, h2, work, fault), 0);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(e1[c], e[c]);
    EXPECT_EQ(h1[c], Cx(0.0));
    EXPECT_EQ(e2[c], Cx(0.0));
    EXPECT_EQ(h2[c], h[c]);
  }
  // skip_m(0) removes exactly the m = 0 part: the same as zero m = 0 coefficients.
  SweCoef skipped = coef, zeroed = coef;
  skipped.skip_m[0] = true;
  for (int i = 0; i < nqcoef(coef.nmax_stored, 0); ++i) zeroed.q[i] = 0.0;
  Cx es[3], hs[3], ez[3], hz[3];
  ASSERT_EQ(swe_coef_field(skipped, kr, theta, phi, 1, 3, es, hs, work, fault), 0);
  ASSERT_EQ(swe_coef_field(zeroed, kr, theta, phi, 1, 3, ez, hz, work, fault), 0);
  for (int c = 0; c < 3; ++c) {
    EXPECT_LT(std::abs(es[c] - ez[c]), 1e-14);
    EXPECT_LT(std::abs(hs[c] - hz[c]), 1e-14);
  }
  // Reduced N and M equal the set with the higher modes removed.
  SweCoef cut = coef;
  for (int m = 0; m <= cut.mmax; ++m)
    for (int n = std::max(m, 1); n <= cut.nmax_stored; ++n)
      if (n > 4 || m > 2)
        for (int s = 1; s <= 2; ++s)
          for (int sign : {-1, 1}) cut.q[q_position(cut.nmax_stored, s, sign * m, n)] = 0.0;
  Cx er[3], hr[3], ec[3], hc[3];
  ASSERT_EQ(swe_coef_field(coef, 0.0, theta, phi, 2, 3, er, hr, work, fault, 4, 2), 0);
  ASSERT_EQ(swe_coef_field(cut, 0.0, theta, phi, 2, 3, ec, hc, work, fault), 0);
  for (int c = 0; c < 3; ++c) {
    EXPECT_LT(std::abs(er[c] - ec[c]), 1e-14);
    EXPECT_LT(std::abs(hr[c] - hc[c]), 1e-14);
  }
  // High N at a small distance: only n <= kr take part, the rest stays finite.
  Cx en[3], hn[3];
  SweCoef big;
  big.nmax = big.nmax_stored = 150;
  big.mmax = 1;
  big.nq = nqtotl(150, 1);
  big.q.assign(big.nq, Cx(0.0));
  big.skip_m.assign(2, false);
  big.q[q_position(150, 2, 0, 1)] = Cx(0.0, 1.0);
  big.q[q_position(150, 1, 0, 150)] = Cx(1.0, 0.0);
  ASSERT_EQ(swe_coef_field(big, 1.5, 0.8, 0.0, 1, 3, en, hn, work, fault), 0);
  const Cx x = 1.0 / Cx(0.0, 1.5);
  EXPECT_LT(std::abs(en[1] - std::sqrt(1.5) * (1.0 + x + x * x) * std::sin(0.8)), 1e-12);
}

TEST_F(SweField, FailureChains) {
  std::mt19937 rng(2);
  const SweCoef coef = kernel_set(random_modes(4, 2, rng), 6, 8);
  terminal();
  SweWork work;
  Cx e[3], h[3];
  // A block shorter than its count: the stored layout is smaller than N used.
  SweFault fault;
  EXPECT_EQ(swe_coef_field(coef, 0.0, 0.5, 0.5, 2, 3, e, h, work, fault, coef.nmax + 1), 1);
  EXPECT_EQ(fault.code, SweFault::kAzimuthCount);
  report_swe_fault(0, fault);
  std::string term = terminal();
  EXPECT_THAT(term, HasSubstr("present Azimuthal mode M =0 with NMAX =6"));
  EXPECT_THAT(term, HasSubstr("Polar coefficients amounts to NQSMN = 12"));
  EXPECT_THAT(term, HasSubstr("However, only NCOEF = 10 coefficients were supplied"));
  EXPECT_STREQ(swe_fault_text(fault), "Not able to generate field");
  // M used beyond the set: its block lies outside q and counts as empty.
  SweFault f2;
  EXPECT_EQ(swe_coef_field(coef, 0.0, 0.5, 0.5, 2, 3, e, h, work, f2, -1, coef.mmax + 1), 1);
  EXPECT_EQ(f2.code, SweFault::kAzimuthCount);
  EXPECT_EQ(f2.ncoef, 0);
  // N used 0: no radial functions.
  SweFault f3;
  EXPECT_EQ(swe_coef_field(coef, 3.0, 0.5, 0.5, 1, 3, e, h, work, f3, 0), 1);
  EXPECT_EQ(f3.code, SweFault::kRadialNmax);
  report_swe_fault(0, f3);
  term = terminal();
  EXPECT_THAT(term, HasSubstr("Actual value was, NMAX = 0"));
  EXPECT_STREQ(swe_fault_text(f3), "Not able to generate radial functions");
  // fldazm's range check.
  SweFault f4;
  EXPECT_EQ(fldazm(0.0, 0.5, 0.5, 3, 2, coef.q.data(), coef.nq, false, work, e, h, f4), 1);
  report_swe_fault(0, f4);
  term = terminal();
  EXPECT_THAT(term, HasSubstr("M = 3, NMAX = 2"));
  EXPECT_THAT(term, HasSubstr("M must be non-negative and Max(1,M) <= NMAX"));
}

TEST_F(SweField, OneThreadEqualsAllThreads) {
  std::mt19937 rng(60);
  const SweCoef coef = kernel_set(random_modes(14, 6, rng), 16, 16);
  constexpr int kPoints = 10000;
  std::vector<double> kr(kPoints), theta(kPoints), phi(kPoints);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int i = 0; i < kPoints; ++i) {
    kr[i] = 2.0 + 40.0 * u(rng);
    theta[i] = M_PI * u(rng);
    phi[i] = 2.0 * M_PI * u(rng);
  }
  auto run = [&](int threads, std::vector<Cx>& out) {
    out.assign(6 * kPoints, 0.0);
    std::vector<SweWork> work(threads);
    SweFault reserve_fault;
    for (SweWork& w : work) EXPECT_EQ(swe_work_reserve(w, coef.nmax, coef.mmax, reserve_fault), 0);
    int failed = 0;
#pragma omp parallel for num_threads(threads) schedule(dynamic, 64) reduction(+ : failed)
    for (int i = 0; i < kPoints; ++i) {
      SweFault fault;
      Cx* p = out.data() + 6 * i;
      failed += swe_coef_field(coef, kr[i], theta[i], phi[i], 1, 3, p, p + 3, work[omp_get_thread_num()], fault);
    }
    EXPECT_EQ(failed, 0);
  };
  std::vector<Cx> one, all;
  run(1, one);
  run(std::max(omp_get_max_threads(), 2), all);
  EXPECT_EQ(std::memcmp(one.data(), all.data(), one.size() * sizeof(Cx)), 0);
}

}  // namespace
}  // namespace vexil::sources::test
