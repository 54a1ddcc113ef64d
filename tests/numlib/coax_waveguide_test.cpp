// Coaxial waveguide modes: cut-off numbers against an independent bracketed
// root search with libm's jn/yn, normalisation by direct quadrature, the stops,
// the table growth, the radial functions at the inner conductor (Wronskian),
// basis functions and divergence by finite differences, and the self-test.
#include "numlib/coax_waveguide.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

#include "numlib/root_scan.hpp"

using namespace vexil::numlib::coax;

using vexil::test::nth_root;

namespace {

constexpr double pi = std::numbers::pi;
constexpr double A = 0.01, B = 0.02;  // c = 2

// Derivatives by the symmetric recurrence, unlike the library's rules.
double jd(int m, double x) { return m == 0 ? -::jn(1, x) : 0.5 * (::jn(m - 1, x) - ::jn(m + 1, x)); }
double yd(int m, double x) { return m == 0 ? -::yn(1, x) : 0.5 * (::yn(m - 1, x) - ::yn(m + 1, x)); }
double f_tm(int m, double c, double x) { return ::jn(m, c * x) * ::yn(m, x) - ::jn(m, x) * ::yn(m, c * x); }
double f_te(int m, double c, double x) { return jd(m, c * x) * yd(m, x) - jd(m, x) * yd(m, c * x); }

// Radial quadrature of |e|^2 over the cross-section of one order's eigenfunctions.
double norm_by_quadrature(int m, int i, int kind, int p, int points) {
  std::vector<double> e_tm, e_te;
  const double h = (B - A) / points;
  double sum = 0;
  for (int k = 0; k < points; ++k) {
    const double rho = A + (k + 0.5) * h;
    coax_waveguide_eigen_func_cyl(m, i, p, rho, e_tm, e_te);
    const std::vector<double>& e = kind == 1 ? e_te : e_tm;
    double sq = 0;
    for (int s = 1; s <= 2; ++s)
      for (int c = 1; c <= 2; ++c) sq += e[coax_vec_index(c, s, i)] * e[coax_vec_index(c, s, i)];
    sum += sq * rho * h;
  }
  return (m == 0 ? 2 * pi : pi) * sum;
}

void setup(int p, int m_min, int m_max, int n, double a = A, double b = B) {
  int status = -1;
  init_coax_waveguide_eigen_func(b, a, m_min, m_max, n, p, status);
  EXPECT_EQ(status, 0);
}

}  // namespace

TEST(CoaxWaveguide, CutOffNumbersForCTwo) {
  setup(1, 0, 2, 3);
  struct Row {
    int kind;  // 1 TE, 2 TM
    int m, i;
    double expected;
  };
  const Row rows[] = {
      {2, 0, 1, 3.123030919595692},  {2, 0, 2, 6.27343571399218},
      {2, 0, 3, 9.418207542251576},  {2, 1, 1, 3.196578380810635},
      {1, 1, 1, 0.677336005136584},  {1, 1, 2, 3.2824711911613793},
      {1, 2, 1, 1.3406021433344208},
  };
  for (const Row& row : rows) {
    const double x = row.kind == 1 ? dbnc_root(row.i, row.m, 1) : bnc_root(row.i, row.m, 1);
    const double independent =
        row.kind == 1 ? nth_root([&](double t) { return f_te(row.m, 2.0, t); }, row.i)
                      : nth_root([&](double t) { return f_tm(row.m, 2.0, t); }, row.i);
    // The library refines to a relative bracket of 1e-11.
    EXPECT_NEAR(x, row.expected, 1e-10 * row.expected) << row.kind << row.m << row.i;
    EXPECT_NEAR(x, independent, 1e-10 * row.expected) << row.kind << row.m << row.i;
  }
  // TE0i and TM1i solve the same equation (J0' = -J1).
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(dbnc_root(i, 0, 1), bnc_root(i, 1, 1), 1e-10 * i);
  EXPECT_DOUBLE_EQ(pow_fact_tem(1), 0.47917851280252804);
  EXPECT_EQ(m_min_initialized(1), 0);
  EXPECT_EQ(m_max_initialized(1), 2);
}

TEST(CoaxWaveguide, FactorsNormaliseTheEigenfunctions) {
  setup(4, 0, 2, 3);
  // 4000 midpoints across the gap: error ~ (h kappa)^2 / 24, below 1e-7 here.
  for (int m = 0; m <= 2; ++m)
    for (int i = 1; i <= 3; ++i)
      for (int kind = 1; kind <= 2; ++kind)
        EXPECT_NEAR(norm_by_quadrature(m, i, kind, 4, 4000), 1.0, 1e-6) << m << i << kind;
  // TEM: integral of (P/rho)^2 over the cross-section is 2 pi P^2 ln c.
  const double ptem = pow_fact_tem(4);
  EXPECT_NEAR(2 * pi * ptem * ptem * std::log(B / A), 1.0, 1e-15);
}

TEST(CoaxWaveguide, RootSearchStatuses) {
  int status = -1;
  EXPECT_EQ(zero([](double) { return 1.0; }, 2.0, 0.1, 1.0, 1e-11, status), 0.0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(zero([](double) { return 1.0; }, 0.0, 0.0, 1.0, 1e-11, status), 0.0);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(zero([](double) { return 1.0; }, 0.0, -1.0, 1.0, 1e-11, status), 0.0);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(zero([](double x) { return x - 0.25; }, 0.25, 0.1, 1.0, 1e-11, status), 0.25);
  EXPECT_EQ(status, 0);
  // No change of sign: the first step point beyond the end (steps exact in binary).
  EXPECT_EQ(zero([](double x) { return 1 + x * x; }, 0.0, 0.5, 1.2, 1e-11, status), 1.5);
  EXPECT_EQ(status, 3);
  // A step point that is a root is returned as it is.
  EXPECT_EQ(zero([](double x) { return x - 0.75; }, 0.0, 0.25, 2.0, 1e-11, status), 0.75);
  EXPECT_EQ(status, 0);
  const double r = zero([](double x) { return x * x - 2; }, 0.0, 0.1, 3.0, 1e-11, status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(r, std::sqrt(2.0), 1e-10);
}

TEST(CoaxWaveguide, NegativeOrderWritesNothing) {
  setup(5, 0, 0, 1);
  double tm[2] = {7, 7}, te[2] = {8, 8};
  int status = -1;
  bnc_zeroes(-1, 2, 5, tm, te, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(tm[0], 7);
  EXPECT_EQ(te[1], 8);
  double pte[1] = {9}, ptm[1] = {9}, ptem = 0;
  power_factors(-1, 1, 5, tm, te, pte, ptm, ptem);
  EXPECT_EQ(pte[0], 9);
  EXPECT_EQ(ptm[0], 9);
  EXPECT_DOUBLE_EQ(ptem, 1 / std::sqrt(2 * pi * std::log(2.0)));
}

TEST(CoaxWaveguide, FirstFailingSearchSetsTheStatus) {
  // c = 2, m = 8: the TE81 root (about 4.82) lies below its window, which starts
  // at 2 m / (1 + c) - 0.5 = 4.83, so the TE search fails; the TM search after it,
  // the last one, succeeds.
  setup(6, 0, 0, 1);
  double tm[1] = {0}, te[1] = {0};
  int status = -1;
  bnc_zeroes(8, 1, 6, tm, te, status);
  EXPECT_EQ(status, 3);
  EXPECT_LT(nth_root([](double t) { return f_te(8, 2.0, t); }, 1), 2.0 * 8 / 3 - 0.5);
  EXPECT_NEAR(tm[0], nth_root([](double t) { return f_tm(8, 2.0, t); }, 1), 1e-9);
  // The set-up reports it too, though the last order's searches succeed.
  int init_status = -1;
  init_coax_waveguide_eigen_func(B, A, 8, 9, 1, 6, init_status);
  EXPECT_EQ(init_status, 3);
  double tm2[2], te2[2];
  bnc_zeroes(1, 2, 6, tm2, te2, status);
  EXPECT_EQ(status, 0);
}

TEST(CoaxWaveguide, SetUpsFromSeveralThreads) {
  // Ports 19 and 20 set up at once (c = 2 and c = 3), serialised by the set-up.
  const double outer[2] = {0.02, 0.03};
#pragma omp parallel for num_threads(2)
  for (int k = 0; k < 2; ++k) {
    int status = 0;
    init_coax_waveguide_eigen_func(outer[k], A, 0, 2, 3, 19 + k, status);
  }
  for (int k = 0; k < 2; ++k) {
    const double c = outer[k] / A;
    for (int m = 0; m <= 2; ++m) {
      EXPECT_NEAR(bnc_root(2, m, 19 + k), nth_root([&](double t) { return f_tm(m, c, t); }, 2), 1e-9);
      EXPECT_NEAR(dbnc_root(3, m, 19 + k), nth_root([&](double t) { return f_te(m, c, t); }, 3), 1e-9);
    }
  }
}

TEST(CoaxWaveguide, WideningSetUpKeepsTheOtherPortsNumbers) {
  setup(8, 0, 1, 2);
  const double tm11 = bnc_root(1, 1, 8), te12 = dbnc_root(2, 1, 8), p = pow_fact_te(2, 1, 8);
  setup(9, 0, 4, 5, 0.005, 0.02);
  int n_alloc, m_lo, m_hi;
  coax_table_bounds(n_alloc, m_lo, m_hi);
  EXPECT_GE(n_alloc, 5);
  EXPECT_GE(m_hi, 4);
  EXPECT_EQ(bnc_root(1, 1, 8), tm11);
  EXPECT_EQ(dbnc_root(2, 1, 8), te12);
  EXPECT_EQ(pow_fact_te(2, 1, 8), p);
  EXPECT_EQ(m_min_initialized(8), 0);
  EXPECT_EQ(m_max_initialized(8), 1);
  // The widening port's own numbers are those of c = 4.
  EXPECT_NEAR(bnc_root(1, 4, 9), nth_root([](double t) { return f_tm(4, 4.0, t); }, 1), 1e-9);
}

TEST(CoaxWaveguide, SetUpRangesAndThinInnerConductor) {
  // m_min = 2: the tables still cover m from 0.
  setup(10, 2, 3, 1);
  int n_alloc, m_lo, m_hi;
  coax_table_bounds(n_alloc, m_lo, m_hi);
  EXPECT_EQ(m_lo, 0);
  EXPECT_GE(m_hi, 3);
  // An empty range is recorded as it is.
  setup(11, 3, 1, 2);
  EXPECT_EQ(m_min_initialized(11), 3);
  EXPECT_EQ(m_max_initialized(11), 1);
  // a = 1e-7: coaxial, but nothing computed; a below it: not coaxial.
  setup(12, 0, 0, 1, 1e-7, 0.01);
  EXPECT_TRUE(is_coaxial(12));
  EXPECT_EQ(m_min_initialized(12), 100);
  setup(13, 0, 0, 1, 0.5e-7, 0.01);
  EXPECT_FALSE(is_coaxial(13));
}

TEST(CoaxWaveguideDeathTest, StopsEndTheRunWithTheirText) {
  const auto to_stderr = [] { ::dup2(2, 1); };
  setup(14, 0, 0, 1, 0.5e-7, 0.01);
  double tm[1], te[1];
  int status = 0;
  EXPECT_EXIT((to_stderr(), bnc_zeroes(0, 1, 14, tm, te, status)), testing::ExitedWithCode(1),
              "This is not a coaxial waveguide");
  std::vector<double> e_tm, e_te;
  EXPECT_EXIT((to_stderr(), coax_waveguide_eigen_func_cyl(0, 1, 14, 0.005, e_tm, e_te)),
              testing::ExitedWithCode(1), "This is not a coaxial waveguide");
  std::vector<std::complex<double>> yte, ytm;
  double ytem = 0;
  EXPECT_EXIT((to_stderr(), coax_waveguide_wave_admittance(1.0, 0, 15, 1, 1, -1, -1, 1, yte, ytm, ytem)),
              testing::ExitedWithCode(1), "This is not a coaxial waveguide");
  for (int p : {21, 0, -3})
    EXPECT_EXIT((to_stderr(), init_coax_waveguide_eigen_func(B, A, 0, 0, 1, p, status)),
                testing::ExitedWithCode(1),
                "The coaxial waveguide library can not handle so many waveguide ports\\.")
        << p;
}

TEST(CoaxWaveguide, AdmittancesAndPropagationConstants) {
  setup(16, 0, 1, 3);
  const double c0 = 299792458.0, mu0 = 1.2566370614359173e-6, eps0 = 8.854187817620389e-12;
  std::vector<std::complex<double>> yte, ytm;
  double ytem = 0;
  // 10 GHz: TE11 (kappa = 67.7) propagates, TM01 (312) does not.
  const double k0 = 2 * pi * 10e9 / c0, omega = c0 * k0;
  coax_waveguide_wave_admittance(k0, 1, 16, 1, 1, -1, -1, 3, yte, ytm, ytem);
  EXPECT_DOUBLE_EQ(ytem, 0.0026544187294380724);
  const double kappa_te = dbnc_root(1, 1, 16) / A;
  const std::complex<double> gte = yte[0] * omega * mu0;
  EXPECT_NEAR(gte.real(), std::sqrt(k0 * k0 - kappa_te * kappa_te), 1e-9 * k0);
  EXPECT_EQ(gte.imag(), 0.0);
  const double kappa_tm = bnc_root(1, 1, 16) / A;
  const std::complex<double> gtm = omega * eps0 / ytm[0];
  EXPECT_NEAR(gtm.imag(), -std::sqrt(kappa_tm * kappa_tm - k0 * k0), 1e-9 * kappa_tm);
  EXPECT_NEAR(gtm.real(), 0.0, 1e-9);
  // Lossy conductors: gamma gets a positive imaginary part.
  coax_waveguide_wave_admittance(k0, 1, 16, 1, 1, 5.8e7, 5.8e7, 1, yte, ytm, ytem);
  EXPECT_GT((yte[0] * omega * mu0).imag(), 0.0);
  EXPECT_GT(yte[0].real(), 0.0);
  // At the TM01 cut-off without losses: gamma 0, admittance not finite. k^2 -
  // kappa^2 is 0 there, or a rounding unit of k^2 when the compiler fuses the
  // multiply and subtract: then gamma is about 1e-8 k and the admittance some
  // 1e8 times that of the mode at twice the cut-off.
  const double kc = bnc_root(1, 0, 16) / A;
  coax_waveguide_wave_admittance(2 * kc, 0, 16, 1, 1, -1, -1, 1, yte, ytm, ytem);
  const double above = std::abs(ytm[0]);
  coax_waveguide_wave_admittance(kc, 0, 16, 1, 1, -1, -1, 1, yte, ytm, ytem);
  EXPECT_TRUE(!std::isfinite(std::abs(ytm[0])) || std::abs(ytm[0]) > 1e6 * above) << ytm[0] << " " << above;
}

TEST(CoaxWaveguide, RadialFunctionsAtTheInnerConductor) {
  // Wronskian J_m Y'_m - J'_m Y_m = 2 / (pi x).
  for (int m : {0, 1, 2, 5})
    for (double x : {0.7, 3.2, 9.4}) {
      const double w = 2 / (pi * x);
      // Products of J and Y cancel: rounding relative to |Y| (or |Y'|).
      const double scale = 1e-14 * (1 + std::abs(::yn(m, x)) + std::abs(yd(m, x)));
      EXPECT_NEAR(zme(m, A, A, x), 0.0, scale) << m << x;
      EXPECT_NEAR(dzmh(m, A, A, x), 0.0, scale) << m << x;
      EXPECT_NEAR(zmh(m, A, A, x), w, 1e-13 * (1 + std::abs(::yn(m, x)))) << m << x;
      EXPECT_NEAR(dzme(m, A, A, x), -w, 1e-13 * (1 + std::abs(::yn(m, x)))) << m << x;
      EXPECT_NEAR(dbes(m, x), jd(m, x), 1e-14) << m << x;
      EXPECT_NEAR(dnes(m, x), yd(m, x), 1e-13 * (1 + std::abs(::yn(m, x)))) << m << x;
    }
  EXPECT_EQ(dbes(1, 0.0), 0.5);
  EXPECT_EQ(dbes(2, 0.0), 0.0);
  EXPECT_EQ(dbes(4, -1.0), 0.0);
}

TEST(CoaxWaveguide, BasisFunctionsAndDivergence) {
  setup(17, 0, 3, 3);
  const int n = 3;
  const double rho = 0.0137;
  for (int m = 0; m <= 3; ++m) {
    std::vector<double> e_tm, e_te, b_tm, b_te, d_tm, d_te, bd_tm, bd_te;
    double e_tem[2] = {0, 0}, e_tem2[2] = {0, 0};
    coax_waveguide_eigen_func_cyl(m, n, 17, rho, e_tm, e_te);
    coax_waveguide_port_basis(m, n, 17, rho, b_tm, b_te, e_tem);
    coax_waveguide_port_basis_div(m, n, 17, rho, bd_tm, bd_te, e_tem2, d_tm, d_te);
    EXPECT_DOUBLE_EQ(e_tem[1], pow_fact_tem(17) / rho);
    EXPECT_EQ(e_tem[0], 0.0);
    std::vector<double> full;
    coax_waveguide_port_basis_fullset(0, 3, n, 17, rho, full);
    std::vector<double> efull;
    coax_waveguide_eigen_func_cyl_fullset(0, 3, n, 17, rho, efull);
    for (int i = 1; i <= n; ++i) {
      for (int s = 1; s <= 2; ++s)
        for (const auto& pair : {std::pair{&e_te, &b_te}, std::pair{&e_tm, &b_tm}}) {
          const std::vector<double>& e = *pair.first;
          const std::vector<double>& b = *pair.second;
          const int k = coax_vec_index(1, s, i);
          const double len = std::hypot(e[k], e[k + 1]);
          EXPECT_NEAR(e[k] * b[k] + e[k + 1] * b[k + 1], 0.0, 1e-12 * (1 + len * len));
          EXPECT_NEAR(std::hypot(b[k], b[k + 1]), len, 1e-12 * (1 + len));
        }
      if (m == 0) {  // only slot 1 values
        EXPECT_EQ(e_te[coax_vec_index(2, 2, i)], 0.0);
        EXPECT_EQ(e_tm[coax_vec_index(1, 2, i)], 0.0);
      } else {  // kinds 3 and 4 of the full set are the single-order functions
        for (int s = 1; s <= 2; ++s)
          for (int c = 1; c <= 2; ++c) {
            EXPECT_EQ(efull[coax_full_index(c, s, i, m, 3, n, 0, 3)], e_te[coax_vec_index(c, s, i)]);
            EXPECT_EQ(efull[coax_full_index(c, s, i, m, 4, n, 0, 3)], e_tm[coax_vec_index(c, s, i)]);
            // ... and the single-order basis with divergence equals the port basis.
            EXPECT_EQ(bd_te[coax_vec_index(c, s, i)], b_te[coax_vec_index(c, s, i)]);
            EXPECT_EQ(full[coax_full_index(c, s, i, m, 3, n, 0, 3)], b_te[coax_vec_index(c, s, i)]);
          }
      }
    }
    // Divergence of B = s1 cos(m phi) + s2 sin(m phi) by central differences:
    // cos part (1/rho) d(rho B1_rho)/drho + (m/rho) B2_phi, sin part
    // (1/rho) d(rho B2_rho)/drho - (m/rho) B1_phi. Error ~ h^2 kappa^3, far below 1e-5.
    const double h = 1e-7;
    std::vector<double> p_tm, p_te, q_tm, q_te, dd1, dd2;
    double t1[2], t2[2];
    coax_waveguide_port_basis_div(m, n, 17, rho + h, p_tm, p_te, t1, dd1, dd2);
    coax_waveguide_port_basis_div(m, n, 17, rho - h, q_tm, q_te, t2, dd1, dd2);
    for (int i = 1; i <= n; ++i)
      for (const auto& set : {std::tuple{&bd_te, &p_te, &q_te, &d_te}, std::tuple{&bd_tm, &p_tm, &q_tm, &d_tm}}) {
        const auto& [b, bp, bm, d] = set;
        const auto rad = [&](const std::vector<double>& v, double r, int s) {
          return r * v[coax_vec_index(1, s, i)];
        };
        const double cos_part = (rad(*bp, rho + h, 1) - rad(*bm, rho - h, 1)) / (2 * h * rho) +
                                m / rho * (*b)[coax_vec_index(2, 2, i)];
        const double sin_part = (rad(*bp, rho + h, 2) - rad(*bm, rho - h, 2)) / (2 * h * rho) -
                                m / rho * (*b)[coax_vec_index(2, 1, i)];
        const double scale = 1e4 * (1 + std::abs((*d)[coax_div_index(1, i)]));
        if (m != 0) {  // at m = 0 the TM function sits in slot 2, outside this rule
          EXPECT_NEAR((*d)[coax_div_index(1, i)], cos_part, 1e-5 * scale) << m << i;
          EXPECT_NEAR((*d)[coax_div_index(2, i)], sin_part, 1e-5 * scale) << m << i;
        }
      }
    // TE divergence at the inner conductor is 2 x P / (pi a^2).
    std::vector<double> a_tm, a_te, a_dtm, a_dte;
    double at[2];
    coax_waveguide_port_basis_div(m, 1, 17, A, a_tm, a_te, at, a_dtm, a_dte);
    const double x = dbnc_root(1, m, 17);
    EXPECT_NEAR(a_dte[coax_div_index(1, 1)], 2 * x * pow_fact_te(1, m, 17) / (pi * A * A),
                1e-9 * std::abs(a_dte[coax_div_index(1, 1)]));
  }
}

TEST(CoaxWaveguide, WhatIsWrittenForEmptyRequests) {
  setup(18, 0, 2, 2);
  std::vector<double> e_tm(8, 5.0), e_te(8, 5.0), d_tm(4, 5.0), d_te(4, 5.0);
  double e_tem[2] = {5.0, 5.0};
  coax_waveguide_eigen_func_cyl(1, 0, 18, 0.015, e_tm, e_te);
  coax_waveguide_port_basis_div(2, 0, 18, 0.015, e_tm, e_te, e_tem, d_tm, d_te);
  for (double v : e_tm) EXPECT_EQ(v, 5.0);
  for (double v : d_te) EXPECT_EQ(v, 5.0);
  EXPECT_EQ(e_tem[0], 5.0);
  coax_waveguide_port_basis(1, 0, 18, 0.015, e_tm, e_te, e_tem);
  EXPECT_EQ(e_tem[0], 0.0);
  EXPECT_DOUBLE_EQ(e_tem[1], pow_fact_tem(18) / 0.015);
  for (double v : e_te) EXPECT_EQ(v, 5.0);
  std::vector<double> full(10, 3.0);
  coax_waveguide_eigen_func_cyl_fullset(2, 1, 2, 18, 0.015, full);
  for (double v : full) EXPECT_EQ(v, 3.0);
}

TEST(CoaxWaveguide, OrthogonalityCheckPrintsTheInnerProducts) {
  testing::internal::CaptureStdout();
  coax_waveguide_orthogonality_check();
  const std::string out = testing::internal::GetCapturedStdout();
  std::istringstream lines(out);
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) all.push_back(line);
  ASSERT_EQ(all.size(), 1u + 7u + 2u + 400u);
  EXPECT_EQ(all[0], " Orthogonality check: TEM00 vs TE0n/TM0n");
  EXPECT_EQ(all[1].substr(0, 12), "TEM00,TEM00:");
  EXPECT_EQ(all[1].size(), 12u + 16u);
  EXPECT_NEAR(std::stod(all[1].substr(12)), 1.0, 1e-3);
  EXPECT_EQ(all[2].substr(0, 18), "TEM00,TE0n (n= 1):");
  EXPECT_EQ(all[3].substr(0, 18), "TEM00,TM0n (n= 1):");
  EXPECT_EQ(all[9], " Orthogonality check: TEmn vs TMmn");
  EXPECT_EQ(all[10].substr(0, 31), "TE,TE (m1,m2,n1,n2): ( 0 0 1 1)");
  EXPECT_EQ(all[13].substr(0, 31), "TM,TM (m1,m2,n1,n2): ( 0 0 1 1)");
  EXPECT_EQ(all[10].size(), 31u + 16u);
  for (std::size_t k = 2; k < 8; ++k) EXPECT_NEAR(std::stod(all[k].substr(18)), 0.0, 1e-3) << all[k];
  // The quadrature of the check (71 midpoints) reaches 1e-3.
  for (std::size_t k = 10; k < all.size(); ++k) {
    const std::string& l = all[k];
    const int m1 = std::stoi(l.substr(23, 2)), m2 = std::stoi(l.substr(25, 2));
    const int i1 = std::stoi(l.substr(27, 2)), i2 = std::stoi(l.substr(29, 2));
    const bool same_kind = l.substr(0, 5) == "TE,TE" || l.substr(0, 5) == "TM,TM";
    EXPECT_EQ(m1, m2);
    const double expected = (same_kind && i1 == i2) ? 1.0 : 0.0;
    EXPECT_NEAR(std::stod(l.substr(31)), expected, 1e-3) << l;
  }
}
