// Rectangular waveguide modes: propagation constants against closed forms and
// the textbook wall-loss attenuation, normalisation by direct quadrature,
// basis functions, divergence by finite differences, table reallocation.
#include "numlib/rect_waveguide.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace vexil::numlib;

namespace {

constexpr double pi = std::numbers::pi;
constexpr double c0 = 299792458.0;
constexpr double mu0 = 1.2566370614359173e-6;
constexpr double eps0 = 8.854187817620389e-12;

double k0_of(double f) { return 2 * pi * f / c0; }

RectWaveguide guide(double a, double b, double f, double eps_r, double sigma, int M, int N) {
  RectWaveguide wg;
  int status = -1;
  rect_waveguide_init(wg, a, b, k0_of(f), eps_r, 1.0, sigma, M, N, status);
  EXPECT_EQ(status, 0);
  return wg;
}

// Midpoint-rule integral over the cross-section of a product of two vector
// entries of the eigenfunction array; exact for these trigonometric products
// (up to rounding) once the grid is finer than the highest mode index.
double cross_section_product(RectWaveguide& wg, int n1, int m1, int k1, int n2, int m2, int k2,
                             int grid) {
  const double a = wg.width, b = wg.height;
  const double hx = a / grid, hy = b / grid;
  std::vector<double> e;
  double sum = 0;
  for (int i = 0; i < grid; ++i)
    for (int j = 0; j < grid; ++j) {
      rect_waveguide_eigen_func(wg, (i + 0.5) * hx, (j + 0.5) * hy, e);
      const int N = wg.n_max, M = wg.m_max;
      for (int c = 1; c <= 2; ++c)
        sum += e[rect_vector_index(N, M, c, n1, m1, k1)] * e[rect_vector_index(N, M, c, n2, m2, k2)];
    }
  return sum * hx * hy;
}

}  // namespace

TEST(RectWaveguide, PrincipalSquareRootOfNegativeRealsIsPositiveImaginary) {
  for (double zero_imag : {0.0, -0.0}) {
    const std::complex<double> r = principal_sqrt({-4.0, zero_imag});
    EXPECT_EQ(r.real(), 0.0);
    EXPECT_EQ(r.imag(), 2.0);
  }
  EXPECT_EQ(principal_sqrt({9.0, 0.0}), std::complex<double>(3.0, 0.0));
  // Off the real axis it is the usual principal root.
  EXPECT_EQ(principal_sqrt({-4.0, -1e-300}), std::sqrt(std::complex<double>(-4.0, -1e-300)));
}

TEST(RectWaveguide, WorkedExamplesOfTheTe10Mode) {
  // 22.86 x 10.16 mm at 10 GHz; the reference values come from the closed form
  // beta = sqrt(k^2 - (pi/a)^2) in double precision; 1e-13 relative covers rounding.
  struct Row {
    double eps_r;
    double beta;
    double yte;  // 0: not checked
  };
  const Row rows[] = {
      {1.0, 158.23825631301972, 0.002004110928391848},
      {4.0, 396.0004248004972, 0},
  };
  for (const Row& row : rows) {
    RectWaveguide wg = guide(22.86e-3, 10.16e-3, 10e9, row.eps_r, -1.0, 2, 1);
    std::vector<std::complex<double>> yte, ytm;
    rect_waveguide_wave_admittance(wg, yte, ytm);
    const std::complex<double> g = wg.gamma_te[wg.table_index(0, 1)];
    EXPECT_EQ(g.real(), 0.0);
    EXPECT_NEAR(g.imag(), row.beta, 1e-13 * row.beta);
    const double k = k0_of(10e9) * std::sqrt(row.eps_r);
    EXPECT_NEAR(g.imag(), std::sqrt(k * k - std::pow(pi / 22.86e-3, 2)), 1e-13 * row.beta);
    if (row.yte != 0) {
      const std::complex<double> y = yte[rect_mode_index(1, 0, 1)];
      EXPECT_NEAR(y.real(), row.yte, 1e-13 * row.yte);
      EXPECT_NEAR(y.imag(), 0.0, 1e-20);
    }
  }
  // The dielectric filling acts as an empty guide at twice k0.
  RectWaveguide filled = guide(22.86e-3, 10.16e-3, 10e9, 4.0, -1.0, 3, 2);
  RectWaveguide empty = guide(22.86e-3, 10.16e-3, 20e9, 1.0, -1.0, 3, 2);
  for (int m = 0; m <= 3; ++m)
    for (int n = 0; n <= 2; ++n) {
      std::complex<double> te1, tm1, te2, tm2;
      rect_waveguide_prop_const_tetm(filled, m, n, te1, tm1);
      rect_waveguide_prop_const_tetm(empty, m, n, te2, tm2);
      EXPECT_NEAR(std::abs(te1 - te2), 0.0, 1e-12 * (1 + std::abs(te2))) << m << n;
      EXPECT_NEAR(std::abs(tm1 - tm2), 0.0, 1e-12 * (1 + std::abs(tm2))) << m << n;
    }
}

TEST(RectWaveguide, WallLossAttenuationOfTe10AndTe01MatchesTheTextbookFormula) {
  const double a = 22.86e-3, b = 10.16e-3, sigma = 5.8e7;
  const double eta = std::sqrt(mu0 / eps0);
  // Rows: mode (m, n), frequency, and the guide's sides across and along the
  // field lines: TE10 has its cut-off across a, TE01 (above its 14.75 GHz
  // cut-off) across b, so its loss is the TE10 formula with a and b swapped.
  struct Row {
    int m, n;
    double f, across, along;
  };
  const Row rows[] = {{1, 0, 10e9, a, b}, {0, 1, 20e9, b, a}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "TE" << row.m << row.n);
    RectWaveguide wg = guide(a, b, row.f, 1.0, sigma, 1, 1);
    std::vector<std::complex<double>> yte, ytm;
    rect_waveguide_wave_admittance(wg, yte, ytm);
    const double k = k0_of(row.f), omega = 2 * pi * row.f;
    const double s = row.across, t = row.along;
    const double beta = std::sqrt(k * k - std::pow(pi / s, 2));
    const double rs = std::sqrt(omega * mu0 / (2 * sigma));
    // alpha = Rs (2 t pi^2 + s^3 k^2) / (s^3 t beta k eta), conductor loss of TE10
    // (s = a, t = b) and of TE01 (s = b, t = a).
    const double alpha = rs * (2 * t * pi * pi + s * s * s * k * k) / (s * s * s * t * beta * k * eta);
    const std::complex<double> g = wg.gamma_te[wg.table_index(row.n, row.m)];
    // The perturbation formula and the textbook one agree to first order in the
    // skin depth; 0.1 % covers the second-order terms.
    EXPECT_NEAR(g.real(), alpha, 1e-3 * alpha);
    EXPECT_NEAR(g.imag(), beta, 1e-3 * beta);
  }
  std::vector<std::complex<double>> yte, ytm;
  // Both members of a propagating coupled pair lose power; TE has the smaller loss.
  RectWaveguide high = guide(a, b, 20e9, 1.0, sigma, 1, 1);
  rect_waveguide_wave_admittance(high, yte, ytm);
  std::complex<double> te, tm;
  rect_waveguide_prop_const_tetm(high, 1, 1, te, tm);
  EXPECT_GT(te.real(), 0.0);
  EXPECT_LT(te.real(), tm.real());
}

TEST(RectWaveguide, LosslessModesAboveAndBelowCutOff) {
  const double a = 22.86e-3, b = 10.16e-3, f = 10e9;
  RectWaveguide wg = guide(a, b, f, 1.0, -1.0, 3, 2);
  std::vector<std::complex<double>> yte, ytm;
  rect_waveguide_wave_admittance(wg, yte, ytm);
  const double k = k0_of(f), omega = 2 * pi * f;
  for (int m = 0; m <= 3; ++m)
    for (int n = 0; n <= 2; ++n) {
      if (m == 0 && n == 0) continue;
      const double kc2 = std::pow(m * pi / a, 2) + std::pow(n * pi / b, 2);
      const std::complex<double> g = wg.gamma_te[wg.table_index(n, m)];
      const std::complex<double> y = yte[rect_mode_index(2, n, m)];
      const double tol = 1e-12 * std::sqrt(std::abs(kc2 - k * k));
      if (kc2 < k * k) {  // propagating: gamma = i beta, yte real positive
        EXPECT_NEAR(g.imag(), std::sqrt(k * k - kc2), tol);
        EXPECT_EQ(g.real(), 0.0);
        EXPECT_GT(y.real(), 0.0);
      } else {  // evanescent: gamma real positive, yte negative imaginary
        EXPECT_NEAR(g.real(), std::sqrt(kc2 - k * k), tol);
        EXPECT_EQ(g.imag(), 0.0);
        EXPECT_LT(y.imag(), 0.0);
        EXPECT_EQ(y.real(), 0.0);
      }
      const std::complex<double> gtm = wg.gamma_tm[wg.table_index(n, m)];
      if (m == 0 || n == 0) {
        EXPECT_EQ(gtm, std::complex<double>(0.0, 0.0));
      } else {
        EXPECT_EQ(gtm, g);  // degenerate pair without wall losses
        const std::complex<double> expected = std::complex<double>(0, omega * eps0) / gtm;
        EXPECT_NEAR(std::abs(ytm[rect_mode_index(2, n, m)] - expected), 0.0,
                    1e-12 * std::abs(expected));
      }
    }
  EXPECT_EQ(yte[rect_mode_index(2, 0, 0)], std::complex<double>(0.0, 0.0));
  std::complex<double> te, tm;
  rect_waveguide_prop_const_tetm(wg, -1, 2, te, tm);
  EXPECT_EQ(te, std::complex<double>(0.0, 0.0));
  EXPECT_EQ(tm, std::complex<double>(0.0, 0.0));
}

TEST(RectWaveguide, Te10OfAGuideWithAEqualToTwoB) {
  const double a = 0.02, b = 0.01;
  RectWaveguide wg = guide(a, b, 10e9, 1.0, -1.0, 1, 1);
  EXPECT_NEAR(wg.pow_fact_te[wg.table_index(0, 1)], 2.0, 1e-15);
  std::vector<double> e;
  const double x = 0.0063, y = 0.0041;
  rect_waveguide_eigen_func(wg, x, y, e);
  EXPECT_NEAR(e[rect_vector_index(1, 1, 1, 0, 1, 1)], 0.0, 1e-15);
  EXPECT_NEAR(e[rect_vector_index(1, 1, 2, 0, 1, 1)], -std::sqrt(2 / (a * b)) * std::sin(pi * x / a),
              1e-12);
  // TM functions with m or n zero vanish everywhere.
  EXPECT_EQ(e[rect_vector_index(1, 1, 1, 0, 1, 2)], 0.0);
  EXPECT_EQ(e[rect_vector_index(1, 1, 2, 0, 1, 2)], -0.0);
  EXPECT_EQ(std::abs(e[rect_vector_index(1, 1, 1, 1, 0, 2)]), 0.0);
  EXPECT_EQ(std::abs(e[rect_vector_index(1, 1, 2, 1, 0, 2)]), 0.0);
}

TEST(RectWaveguide, EigenfunctionsAreOrthonormalByQuadrature) {
  RectWaveguide wg = guide(22.86e-3, 10.16e-3, 10e9, 1.0, -1.0, 2, 2);
  struct Mode {
    int n, m, kind;
  };
  const Mode modes[] = {{0, 1, 1}, {1, 0, 1}, {1, 1, 1}, {1, 1, 2}, {0, 2, 1},
                        {2, 1, 1}, {2, 1, 2}, {1, 2, 2}, {2, 2, 1}};
  // A 40 x 40 midpoint grid integrates these products to rounding (1e-12).
  for (const Mode& u : modes)
    for (const Mode& v : modes) {
      const double s = cross_section_product(wg, u.n, u.m, u.kind, v.n, v.m, v.kind, 40);
      const bool same = u.n == v.n && u.m == v.m && u.kind == v.kind;
      EXPECT_NEAR(s, same ? 1.0 : 0.0, 1e-12)
          << u.n << u.m << u.kind << " with " << v.n << v.m << v.kind;
    }
}

TEST(RectWaveguide, BasisIsTheTurnedEigenfunctionAndItsDivergence) {
  const double a = 22.86e-3, b = 10.16e-3;
  RectWaveguide wg = guide(a, b, 10e9, 1.0, -1.0, 3, 2);
  const int N = 2, M = 3;
  const double x = 0.0071, y = 0.0032;
  std::vector<double> e, basis, basis2, div;
  rect_waveguide_eigen_func(wg, x, y, e);
  rect_waveguide_port_basis(wg, x, y, basis);
  rect_waveguide_port_basis_div(wg, x, y, basis2, div);
  const double h = 1e-7;
  std::vector<double> bxp, bxm, byp, byn, scratch;
  rect_waveguide_port_basis_div(wg, x + h, y, bxp, scratch);
  rect_waveguide_port_basis_div(wg, x - h, y, bxm, scratch);
  rect_waveguide_port_basis_div(wg, x, y + h, byp, scratch);
  rect_waveguide_port_basis_div(wg, x, y - h, byn, scratch);
  for (int kind = 1; kind <= 2; ++kind)
    for (int m = 0; m <= M; ++m)
      for (int n = 0; n <= N; ++n) {
        if (m == 0 && n == 0) continue;
        const int ix = rect_vector_index(N, M, 1, n, m, kind);
        const int iy = rect_vector_index(N, M, 2, n, m, kind);
        const double len = std::hypot(e[ix], e[iy]);
        EXPECT_NEAR(e[ix] * basis[ix] + e[iy] * basis[iy], 0.0, 1e-12 * len * len);
        EXPECT_NEAR(std::hypot(basis[ix], basis[iy]), len, 1e-12 * len);
        // z cross e, as a cross product.
        EXPECT_NEAR(basis[ix], -e[iy], 1e-12 * len);
        EXPECT_NEAR(basis[iy], e[ix], 1e-12 * len);
        EXPECT_NEAR(basis2[ix], basis[ix], 1e-12 * len);
        EXPECT_NEAR(basis2[iy], basis[iy], 1e-12 * len);
        // Central differences: error ~ h^2 k^3 |basis|, far below 1e-5 relative.
        const double fd = (bxp[ix] - bxm[ix]) / (2 * h) + (byp[iy] - byn[iy]) / (2 * h);
        const double d = div[rect_mode_index(N, n, m) + (kind - 1) * (N + 1) * (M + 1)];
        const double scale = pi * (m * m / (a * a) + n * n / (b * b)) *
                             wg.pow_fact_te[wg.table_index(n, m)];
        EXPECT_NEAR(d, fd, 1e-5 * scale) << kind << m << n;
        if (kind == 2) {
          EXPECT_EQ(d, 0.0);
        }
      }
  // At the corner the TE divergence is pi (m^2/a^2 + n^2/b^2) NTE.
  rect_waveguide_port_basis_div(wg, 0.0, 0.0, basis2, div);
  EXPECT_DOUBLE_EQ(div[rect_mode_index(N, 1, 2)],
                   pi * (4 / (a * a) + 1 / (b * b)) * wg.pow_fact_te[wg.table_index(1, 2)]);
}

TEST(RectWaveguide, InitReallocatesOnlyForMoreModes) {
  RectWaveguide wg = guide(0.02, 0.01, 10e9, 1.0, -1.0, 4, 3);
  EXPECT_EQ(wg.m_alloc, 4);
  EXPECT_EQ(wg.n_alloc, 3);
  int status = -1;
  rect_waveguide_init(wg, 0.03, 0.01, 1.0, 1.0, 1.0, -1.0, 2, 1, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(wg.m_alloc, 4);  // kept
  EXPECT_EQ(wg.n_alloc, 3);
  EXPECT_EQ(wg.m_max, 2);
  EXPECT_EQ(wg.n_max, 1);
  // The kept tables hold the new guide's factors: NTE(1, 2) = 2 / sqrt(a/b + 4 b/a).
  EXPECT_DOUBLE_EQ(wg.pow_fact_te[wg.table_index(1, 2)], 2 / std::sqrt(3.0 + 4.0 / 3.0));
  rect_waveguide_init(wg, 0.03, 0.01, 1.0, 1.0, 1.0, -1.0, 6, 1, status);
  EXPECT_EQ(wg.m_alloc, 6);  // reallocated with the new, smaller n bound
  EXPECT_EQ(wg.n_alloc, 1);
  EXPECT_EQ(wg.pow_fact_te.size(), 14u);
  EXPECT_DOUBLE_EQ(wg.pow_fact_tm[wg.table_index(1, 6)], 2 / std::sqrt(3.0 + 36.0 / 3.0));
}
