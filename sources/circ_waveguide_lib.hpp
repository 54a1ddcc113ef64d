// sources/circ_waveguide_lib.hpp — TE and TM modes of a circular waveguide of
// radius a (homogeneous filling eps_r, mu_r; perfectly conducting wall, or a wall
// of conductivity sigma > 0): the tables of the Bessel zeros x_mn (zeros of J_m,
// TM cut-offs) and x'_mn (zeros of J'_m, TE cut-offs) with the power factors that
// normalise each mode to unit power, propagation constants with the wall loss,
// wave admittances, and at one point of the cross-section the normalised mode
// patterns, port basis functions with their divergence and the modal fields.
//
// Conventions: time factor exp(+j omega t), a mode travels as exp(-j beta z) with
// Re beta >= 0 and Im beta <= 0; SI units (a, rho in m, phi in rad, k0 in rad/m,
// sigma in S/m, negative sigma for a perfect wall). Orders m >= 0, radial indices
// n >= 1. The library never reports through the message system: failures are
// status values; the self-check prints to the standard output.
//
// Threads: init_circ_waveguide_eigen_func may be called from any thread at any
// time; it serialises on the named critical section init_circ_waveguide_lib and
// only ever grows the tables to the union of all ranges asked. A rebuild
// publishes new tables atomically and keeps the old ones alive, so readers on
// other threads never see tables shrink or move. Every other operation except
// bessel_zeroes, jn, djn, ze, zh and the self-check is pure apart from reading
// the tables and is safe inside parallel loops; a mode outside the tables (or
// one whose zero could not be found) is never read: its outputs are zero.
// bessel_zeroes, jn, djn, ze and zh use the zero-computation settings and are
// for one thread at a time (the initialisation calls them inside its lock).
#pragma once
#include <complex>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "numlib/coax_waveguide.hpp"

namespace vexil::sources::circ {

inline constexpr double kMu0 = 1.2566370614359173e-6;
inline constexpr double kEps0 = 8.854187817620389e-12;

// ---- tables ---------------------------------------------------------------------

// Makes the tables hold at least orders m_min..m_max and radial indices 1..n_max
// (with what they held before). status: that of the last order's bessel_zeroes
// of a rebuild; 0 when the tables already held the request.
void init_circ_waveguide_eigen_func(int m_min, int m_max, int n_max, int& status);

// Range held: radial indices 1..n_alloc(), orders m_min_initialized()..m_max_initialized()
// (100..-1 before the first initialisation).
int n_alloc();
int m_min_initialized();
int m_max_initialized();
// Table entries of mode (m, n); 0 outside the range held.
double bes_root(int n, int m);
double dbes_root(int n, int m);
double pow_fact_te(int n, int m);
double pow_fact_tm(int n, int m);

// Settings of the one-argument functions jn, djn, ze and zh: the order and the
// inner and outer radius of a coaxial line (set by bessel_zeroes, respectively
// by the caller of ze and zh).
struct ZeroComputation {
  int m_in_zero_computation = 0;
  double radin_in_zero_computation = 0.0;
  double radout_in_zero_computation = 0.0;
};
ZeroComputation& zero_computation();

// The first n zeros of J_m into zeros_j and of J'_m into zeros_dj (n entries
// each; entries whose search fails are left as they were). status 1 for m < 0
// (nothing written), else that of the last search made (0 for n <= 0).
void bessel_zeroes(int m, int n, double* zeros_j, double* zeros_dj, int& status);
// The root search of the zeros: steps by h from x_start to a sign change before
// x_end, then false position and bisection in turn to relative tolerance eps.
// status 0 found, 1 x_start > x_end (result 0), 2 h <= 0 (result 0), 3 no sign
// change up to x_end (result the first step beyond it) or a root beyond x_end.
using numlib::coax::zero;
// TE and TM power factors of order m from its zeros (n each); a missing zero
// (not positive) gives the factor 0; nothing is written for m < 0.
void power_factors(int m, int n, const double* zeros_j, const double* zeros_dj, double* p_te,
                   double* p_tm);

// Propagation constants of TE_mn and TM_mn in a guide of radius a with medium
// wave number k and wall-loss factor s (skin depth / a); 0 for a mode outside
// the tables.
std::complex<double> circ_waveguide_prop_const_te(double a, double k, double s, std::int64_t m,
                                                  std::int64_t n);
std::complex<double> circ_waveguide_prop_const_tm(double a, double k, double s, std::int64_t m,
                                                  std::int64_t n);
// Wave admittances Y_TE = beta/(omega mu) and Y_TM = omega eps/beta of the modes
// m,1..m,n (vectors grown to n when shorter; 0 for modes outside the tables).
void circ_waveguide_wave_admittance(double a, double k0, int m, double eps_r, double mu_r,
                                    double sigma, int n, std::vector<std::complex<double>>& y_te,
                                    std::vector<std::complex<double>>& y_tm);

double jn(double x);   // J_m(x), m the order of the zero computation
double djn(double x);  // J'_m(x), m the order of the zero computation
// J'_m(x) (x <= 0: 0.5 for m = 1, 0 for m >= 2) and Y'_m(x) (x > 0).
using numlib::coax::dbes;
using numlib::coax::dnes;
// Characteristic functions of the TM and TE cut-offs of a coaxial line:
// J_m(ri x) Y_m(ro x) - J_m(ro x) Y_m(ri x) and the same with derivatives.
double ze(double x);
double zh(double x);

// ---- mode fields at one point -----------------------------------------------------
//
// A pattern is a real 2 x 2 array per mode: entry (c, t) is the coefficient of
// component c (1 rho, 2 phi) multiplying cos m phi (t = 1) or sin m phi (t = 2).
// Slots of a full set: 1 TE with e_rho ~ cos m phi, 2 TM with e_rho ~ cos m phi,
// 3 TE with e_rho ~ sin m phi, 4 TM with e_rho ~ sin m phi (for m = 0 slots 2 and
// 4 both hold TM_0n and slot 1 vanishes). The single-order operations give the
// slot-3 pattern as TE and the slot-4 pattern as TM. Arrays are column-major with
// the first index fastest; the helpers below give the offsets. Every operation
// returns 0, or 1 when an output span is shorter than its extent (nothing is
// written then); nothing is written for n <= 0 or m2 < m1.

inline std::size_t circ_pattern_index(int c, int t, int n) {  // (2, 2, N)
  return static_cast<std::size_t>((c - 1) + 2 * (t - 1) + 4 * (n - 1));
}
inline std::size_t circ_pattern_full_index(int c, int t, int n, int m, int slot, int n_max,
                                           int m1, int m2) {  // (2, 2, N, m1..m2, 4)
  const std::size_t per_order = 4 * static_cast<std::size_t>(n_max);
  const std::size_t orders = static_cast<std::size_t>(m2 - m1 + 1);
  return circ_pattern_index(c, t, n) + per_order * (static_cast<std::size_t>(m - m1) +
                                                    orders * static_cast<std::size_t>(slot - 1));
}
inline std::size_t circ_pattern_full_size(int n_max, int m1, int m2) {
  return n_max <= 0 || m2 < m1 ? 0 : 16 * static_cast<std::size_t>(n_max) * (m2 - m1 + 1);
}
inline std::size_t circ_div_index(int t, int n) {  // (2, N)
  return static_cast<std::size_t>((t - 1) + 2 * (n - 1));
}
inline std::size_t circ_div_full_index(int t, int n, int m, int slot, int n_max, int m1,
                                       int m2) {  // (2, N, m1..m2, 4)
  const std::size_t per_order = 2 * static_cast<std::size_t>(n_max);
  const std::size_t orders = static_cast<std::size_t>(m2 - m1 + 1);
  return circ_div_index(t, n) +
         per_order * (static_cast<std::size_t>(m - m1) + orders * static_cast<std::size_t>(slot - 1));
}
inline std::size_t circ_field_index(int c, std::int64_t n) {  // (3, N), c 1..3
  return static_cast<std::size_t>((c - 1) + 3 * (n - 1));
}
inline std::size_t circ_field_full_index(int c, std::int64_t n, std::int64_t m, std::int64_t n_max,
                                         std::int64_t m1) {  // (3, N, m1..m2)
  return circ_field_index(c, n) + 3 * static_cast<std::size_t>(n_max) * static_cast<std::size_t>(m - m1);
}

// Normalised patterns (unit integral of |e|^2 over the cross-section).
int circ_waveguide_eigen_func_cyl(int m, int n, double a, double rho, std::span<double> e_tm,
                                  std::span<double> e_te);
int circ_waveguide_eigen_func_cyl_fullset(int m1, int m2, int n, double a, double rho,
                                          std::span<double> e);
// Port basis functions: the patterns turned by +90 degrees about the axis.
int circ_waveguide_port_basis(int m, int n, double a, double rho, std::span<double> b_tm,
                              std::span<double> b_te);
int circ_waveguide_port_basis_fullset(int m1, int m2, int n, double a, double rho,
                                      std::span<double> b);
// Port basis functions and their surface divergence, (2, N) per kind resp.
// (2, N, m1..m2, 4); only TE functions have a divergence.
int circ_waveguide_port_basis_div(int m, int n, double a, double rho, std::span<double> b_tm,
                                  std::span<double> b_te, std::span<double> div_tm,
                                  std::span<double> div_te);
int circ_waveguide_port_basis_div_fullset(int m1, int m2, int n, double a, double rho,
                                          std::span<double> b, std::span<double> div);

// Modal fields: the patterns at (rho, phi) times the square root r of the wave
// impedance (negated for an evanescent TM mode), components (rho, phi, z); the
// z component is written only with axial true. Full sets: out1 TM and out2 TE of
// the other polarisation (m phi - pi/2), out3 TM and out4 TE, each (3, N, m1..m2).
int circ_waveguide_e_func_cyl(std::int64_t m, std::int64_t n, double a, double k0, double eps_r,
                              double mu_r, double sigma, double rho, double phi,
                              std::span<std::complex<double>> e_tm,
                              std::span<std::complex<double>> e_te, bool axial = false);
int circ_waveguide_e_func_cyl_fullset(int m1, int m2, std::int64_t n, double a, double k0,
                                      double eps_r, double mu_r, double sigma, double rho,
                                      double phi, std::span<std::complex<double>> out1,
                                      std::span<std::complex<double>> out2,
                                      std::span<std::complex<double>> out3,
                                      std::span<std::complex<double>> out4, bool axial = false);
// The same in Cartesian components (x, y, z).
int circ_waveguide_e_func(std::int64_t m, std::int64_t n, double a, double k0, double eps_r,
                          double mu_r, double sigma, double rho, double phi,
                          std::span<std::complex<double>> e_tm,
                          std::span<std::complex<double>> e_te, bool axial = false);
int circ_waveguide_e_func_fullset(std::int64_t m1, std::int64_t m2, std::int64_t n, double a,
                                  double k0, double eps_r, double mu_r, double sigma, double rho,
                                  double phi, std::span<std::complex<double>> out1,
                                  std::span<std::complex<double>> out2,
                                  std::span<std::complex<double>> out3,
                                  std::span<std::complex<double>> out4, bool axial = false);

// Self-check: prints the inner products of the port basis functions of orders
// 1..3, radial indices 1..5 of a 2 cm guide (one thread).
void circ_waveguide_orthogonality_check();

}  // namespace vexil::sources::circ
