// numlib/rect_waveguide.cpp — modes of a hollow rectangular waveguide with lossy walls.
#include "numlib/rect_waveguide.hpp"

#include <cmath>

#include "core/constants.hpp"

namespace vexil::numlib {

namespace {

constexpr double mu0 = 1.2566370614359173e-6;
constexpr double eps0 = 8.854187817620389e-12;

// Cosines and sines of m pi x/a and n pi y/b, tabulated once per point so that the loops over all
// (n, m) only multiply.
struct Phases {
  std::vector<double> cx, sx, cy, sy;
};

Phases phases(const RectWaveguide& wg, double x, double y) {
  Phases p;
  const int M = wg.m_max, N = wg.n_max;
  const double u = x / wg.width, v = y / wg.height;
  p.cx.resize(M + 1);
  p.sx.resize(M + 1);
  p.cy.resize(N + 1);
  p.sy.resize(N + 1);
  for (int m = 0; m <= M; ++m) {
    const double phase = m * u * core::kPi;
    p.cx[m] = std::cos(phase);
    p.sx[m] = std::sin(phase);
  }
  for (int n = 0; n <= N; ++n) {
    const double phase = n * v * core::kPi;
    p.cy[n] = std::cos(phase);
    p.sy[n] = std::sin(phase);
  }
  return p;
}

}  // namespace

std::complex<double> principal_sqrt(std::complex<double> z) {
  // std::sqrt follows the sign of a zero imaginary part: -4 - 0i would give -2i. The branch yields
  // +2i for both zeros, so a lossless propagating mode keeps one sign of its propagation constant.
  if (z.imag() == 0.0 && z.real() < 0.0) return {0.0, std::sqrt(-z.real())};
  return std::sqrt(z);
}

void rect_waveguide_init(RectWaveguide& wg, double a, double b, double k0, double eps_r,
                         double mu_r, double sigma, int M, int N, int& status) {
  status = 0;
  wg.n_max = N;
  wg.m_max = M;
  // Tables are replaced when either limit is exceeded and are kept for smaller requests. n_alloc
  // is the stride of table_index, so it may change only together with the tables: with n_alloc = 3
  // and N = 1, entry (1, 2) stays at 1 + 4 * 2 = 9.
  if (M > wg.m_alloc || N > wg.n_alloc) {
    const std::size_t size = static_cast<std::size_t>(std::max(N, 0) + 1) * (std::max(M, 0) + 1);
    wg.pow_fact_te.assign(size, 0.0);
    wg.pow_fact_tm.assign(size, 0.0);
    wg.gamma_te.assign(size, {0.0, 0.0});
    wg.gamma_tm.assign(size, {0.0, 0.0});
    wg.m_alloc = M;
    wg.n_alloc = N;
  }
  wg.width = a;
  wg.height = b;
  // Needs the index limits, the tables and both side lengths set above.
  power_factors(wg);
  wg.k0 = k0;
  wg.eps_r = eps_r;
  wg.mu_r = mu_r;
  wg.sigma = sigma;
}

void power_factors(RectWaveguide& wg) {
  const double a_over_b = wg.width / wg.height;
  const double b_over_a = wg.height / wg.width;
  const double sqrt2 = std::sqrt(2.0);
  for (int m = 0; m <= wg.m_max; ++m) {
    for (int n = 0; n <= wg.n_max; ++n) {
      const double n2 = static_cast<double>(n * n), m2 = static_cast<double>(m * m);
      const double root = std::sqrt(n2 * a_over_b + m2 * b_over_a);
      // These numerators make the integral of the squared TE eigenfunction over the cross-section
      // 1. A zero index turns one squared cosine from mean 1/2 into 1, hence sqrt(2) instead of 2.
      // For a = 2, b = 1, m = 1, n = 0 the root is 0.7071 and the factor 2.
      const double numerator = (n == 0 && m == 0) ? 1.0 : (n == 0 || m == 0) ? sqrt2 : 2.0;
      wg.pow_fact_te[wg.table_index(n, m)] = numerator / root;
      wg.pow_fact_tm[wg.table_index(n, m)] = 2.0 / root;
    }
  }
}

void rect_waveguide_prop_const_tetm(const RectWaveguide& wg, int m, int n,
                                    std::complex<double>& gamma_te,
                                    std::complex<double>& gamma_tm) {
  // The zeros remain for negative indices and for (0, 0), and gamma_tm also stays 0 when just one
  // index is 0.
  gamma_te = 0.0;
  gamma_tm = 0.0;
  if (m < 0 || n < 0 || (m == 0 && n == 0)) return;
  const double a = wg.width, b = wg.height;
  const double kx2 = (m * core::kPi / a) * (m * core::kPi / a);
  const double ky2 = (n * core::kPi / b) * (n * core::kPi / b);
  const double k = wg.k0 * std::sqrt(wg.eps_r * wg.mu_r);
  const double k2 = k * k;
  const std::complex<double> w = wg.skin_factor * std::complex<double>(-1.0, 1.0);
  // Square of the lossless propagation constant: negative gives an imaginary root, a propagating
  // mode, and positive a real one, a mode below cutoff. Without wall loss w is 0 and this term
  // alone decides.
  const std::complex<double> g0(kx2 + ky2 - k2, 0.0);
  if (n == 0) {
    gamma_te = principal_sqrt(g0 + w * (2.0 * b * kx2 + a * k2));
  } else if (m == 0) {
    gamma_te = principal_sqrt(g0 + w * (2.0 * a * ky2 + b * k2));
  } else {
    // The wall losses couple the degenerate TE/TM pair; the smaller loss term is TE.
    const double c = b * kx2 + a * ky2 + (a + b) * k2;
    // For positive sides c * c - t * t = 4 (b kx2 + a k2)(a ky2 + b k2), which is at least 4 a b
    // kx2 ky2. So root_d does not exceed c and neither loss term turns negative.
    const double t = b * kx2 - a * ky2 + (a - b) * k2;
    const double root_d = std::sqrt(4.0 * a * b * kx2 * ky2 + t * t);
    gamma_te = principal_sqrt(g0 + w * (c - root_d));
    gamma_tm = principal_sqrt(g0 + w * (c + root_d));
  }
}

void rect_waveguide_wave_admittance(RectWaveguide& wg, std::vector<std::complex<double>>& yte,
                                    std::vector<std::complex<double>>& ytm) {
  const double omega = core::kSpeedOfLight * wg.k0;
  const double mu = mu0 * wg.mu_r;
  const double eps = eps0 * wg.eps_r;
  // Must be set before the mode loop, because rect_waveguide_prop_const_tetm reads it from the
  // record.
  wg.skin_factor =
      wg.sigma >= 0 ? std::sqrt(2.0 / (wg.sigma * omega * mu)) / (wg.width * wg.height) : 0.0;
  const int N = wg.n_max, M = wg.m_max;
  if (N < 0 || M < 0) return;
  // The outputs are packed with stride N + 1, the record's tables with n_alloc + 1. With N = 1 and
  // n_alloc = 3, mode (1, 1) is output entry 3 but table entry 5, so the two index functions are
  // not interchangeable.
  yte.assign(static_cast<std::size_t>(N + 1) * (M + 1), {0.0, 0.0});
  ytm.assign(yte.size(), {0.0, 0.0});
  const std::complex<double> i(0.0, 1.0);
  for (int m = 0; m <= M; ++m) {
    for (int n = 0; n <= N; ++n) {
      std::complex<double> g_te, g_tm;
      rect_waveguide_prop_const_tetm(wg, m, n, g_te, g_tm);
      wg.gamma_te[wg.table_index(n, m)] = g_te;
      wg.gamma_tm[wg.table_index(n, m)] = g_tm;
      // For a propagating mode with gamma = i beta this is beta / (omega mu), real and positive;
      // the TM admittance is likewise omega eps / beta.
      yte[rect_mode_index(N, n, m)] = -i * g_te / (omega * mu);
      // No TM mode where m or n is 0: the admittance stays 0 there.
      if (m > 0 && n > 0) ytm[rect_mode_index(N, n, m)] = i * omega * eps / g_tm;
    }
  }
}

void rect_waveguide_eigen_func(RectWaveguide& wg, double x, double y, std::vector<double>& e) {
  // Rebuilt on each call, so a changed width or height takes effect here, and the record cannot be
  // const.
  power_factors(wg);
  const int N = wg.n_max, M = wg.m_max;
  const double a = wg.width, b = wg.height;
  const Phases p = phases(wg, x, y);
  e.assign(static_cast<std::size_t>(4) * (N + 1) * (M + 1), 0.0);
  for (int m = 0; m <= M; ++m) {
    for (int n = 0; n <= N; ++n) {
      const double nte = wg.pow_fact_te[wg.table_index(n, m)];
      const double ntm = wg.pow_fact_tm[wg.table_index(n, m)];
      e[rect_vector_index(N, M, 1, n, m, 1)] = (n / b) * p.cx[m] * p.sy[n] * nte;
      e[rect_vector_index(N, M, 2, n, m, 1)] = -(m / a) * p.sx[m] * p.cy[n] * nte;
      // Where just one of m and n is 0, both TM components vanish through a zero index or sine.
      e[rect_vector_index(N, M, 1, n, m, 2)] = -(m / a) * p.cx[m] * p.sy[n] * ntm;
      e[rect_vector_index(N, M, 2, n, m, 2)] = -(n / b) * p.sx[m] * p.cy[n] * ntm;
    }
  }
}

void rect_waveguide_port_basis(RectWaveguide& wg, double x, double y, std::vector<double>& basis) {
  rect_waveguide_eigen_func(wg, x, y, basis);
  // z cross (p, q) = (-q, p).
  for (std::size_t k = 0; k + 1 < basis.size(); k += 2) {
    // The component index runs fastest, so each pair (k, k + 1) is the x and y part of one mode
    // and can be turned in place.
    const double p = basis[k], q = basis[k + 1];
    basis[k] = -q;
    basis[k + 1] = p;
  }
}

void rect_waveguide_port_basis_div(const RectWaveguide& wg, double x, double y,
                                   std::vector<double>& basis, std::vector<double>& div) {
  const int N = wg.n_max, M = wg.m_max;
  const double a = wg.width, b = wg.height;
  const Phases p = phases(wg, x, y);
  basis.assign(static_cast<std::size_t>(4) * (N + 1) * (M + 1), 0.0);
  div.assign(static_cast<std::size_t>(2) * (N + 1) * (M + 1), 0.0);
  const int modes = (N + 1) * (M + 1);
  for (int m = 0; m <= M; ++m) {
    for (int n = 0; n <= N; ++n) {
      // The factors are read as stored: after a change of width or height, power_factors must run
      // first.
      const double nte = wg.pow_fact_te[wg.table_index(n, m)];
      basis[rect_vector_index(N, M, 1, n, m, 1)] = (m / a) * p.sx[m] * p.cy[n] * nte;
      basis[rect_vector_index(N, M, 2, n, m, 1)] = (n / b) * p.cx[m] * p.sy[n] * nte;
      // Differentiating sin(m pi x/a) and sin(n pi y/b) brings out a second m/a and n/b, hence the
      // squares and the factor pi.
      div[rect_mode_index(N, n, m)] =
          core::kPi * (m * m / (a * a) + n * n / (b * b)) * p.cx[m] * p.cy[n] * nte;
    }
  }
  for (int m = 0; m <= M; ++m) {
    for (int n = 0; n <= N; ++n) {
      const double ntm = wg.pow_fact_tm[wg.table_index(n, m)];
      basis[rect_vector_index(N, M, 1, n, m, 2)] = (n / b) * p.sx[m] * p.cy[n] * ntm;
      basis[rect_vector_index(N, M, 2, n, m, 2)] = -(m / a) * p.cx[m] * p.sy[n] * ntm;
      // The x and y derivatives of a TM function are both pi m n / (a b) times the same cosines,
      // with opposite signs, so they cancel.
      div[modes + rect_mode_index(N, n, m)] = 0.0;
    }
  }
}

}  // namespace vexil::numlib
