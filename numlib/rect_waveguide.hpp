// numlib/rect_waveguide.hpp — modes of a hollow rectangular waveguide with
// lossy walls: normalisation factors, propagation constants, wave admittances,
// transverse eigenfunctions and port basis functions. The state lives in the
// caller's RectWaveguide record; calls on one record must not overlap, different
// records are independent (each may be used from its own thread).
#pragma once

#include <complex>
#include <vector>

namespace vexil::numlib {

// Per-mode tables are indexed (n, m), n fastest: entry n + (n_alloc + 1) * m.
struct RectWaveguide {
  std::vector<double> pow_fact_te;  // TE normalisation factor NTE(n, m)
  std::vector<double> pow_fact_tm;  // TM normalisation factor NTM(n, m)
  std::vector<std::complex<double>> gamma_te;  // TE propagation constant, 1/m
  std::vector<std::complex<double>> gamma_tm;  // TM propagation constant, 1/m
  int m_alloc = -1;  // highest m of the allocated tables
  int n_alloc = -1;  // highest n of the allocated tables
  int n_max = 0;     // N, highest n in use
  int m_max = 0;     // M, highest m in use
  double width = 0;   // a, along x, in m
  double height = 0;  // b, along y, in m
  double mu_r = 1;
  double eps_r = 1;
  double sigma = -1;  // wall conductivity in S/m; negative: perfectly conducting
  double k0 = 0;      // free-space wave number, rad/m
  double skin_factor = 0;  // skin depth / (a b)

  int table_index(int n, int m) const { return n + (n_alloc + 1) * m; }
};

// Index of mode (n, m) in an output array (0:N, 0:M).
inline int rect_mode_index(int N, int n, int m) { return n + (N + 1) * m; }
// Index of component c (1 x, 2 y), mode (n, m), kind (1 TE, 2 TM) in a vector
// array (1:2, 0:N, 0:M, 1:2).
inline int rect_vector_index(int N, int M, int c, int n, int m, int kind) {
  return (c - 1) + 2 * (n + (N + 1) * (m + (M + 1) * (kind - 1)));
}

// Principal complex square root; a negative real with either signed zero
// imaginary part gives +i sqrt(|x|).
std::complex<double> principal_sqrt(std::complex<double> z);

// Sets the record up for modes up to (M, N); status is always 0.
void rect_waveguide_init(RectWaveguide& wg, double a, double b, double k0, double eps_r,
                         double mu_r, double sigma, int M, int N, int& status);
// Rebuilds the TE and TM normalisation tables from the stored a, b.
void power_factors(RectWaveguide& wg);
// Sets skin_factor, fills gamma_te/gamma_tm; yte, ytm get (N+1)(M+1) admittances.
void rect_waveguide_wave_admittance(RectWaveguide& wg, std::vector<std::complex<double>>& yte,
                                    std::vector<std::complex<double>>& ytm);
// Propagation constants of one index pair with the stored skin_factor.
void rect_waveguide_prop_const_tetm(const RectWaveguide& wg, int m, int n,
                                    std::complex<double>& gamma_te,
                                    std::complex<double>& gamma_tm);
// Transverse electric eigenfunctions of all modes at (x, y) (vector array layout).
void rect_waveguide_eigen_func(RectWaveguide& wg, double x, double y, std::vector<double>& e);
// Port basis functions (eigenfunctions turned by +90 degrees) at (x, y).
void rect_waveguide_port_basis(RectWaveguide& wg, double x, double y, std::vector<double>& basis);
// Port basis functions and their divergence (0:N, 0:M, 1:2) with the stored tables.
void rect_waveguide_port_basis_div(const RectWaveguide& wg, double x, double y,
                                   std::vector<double>& basis, std::vector<double>& div);

}  // namespace vexil::numlib
