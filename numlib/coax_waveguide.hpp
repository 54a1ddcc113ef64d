// numlib/coax_waveguide.hpp — modes of coaxial waveguide ports: cut-off numbers
// of the TE and TM modes (roots of the Bessel cross products), normalisation
// factors, lossy propagation constants and admittances, and the transverse
// eigenfunctions and port basis functions built on them. Up to 20 ports are held
// in module tables.
//
// Threads: the set-up init_coax_waveguide_eigen_func is serialised by a critical
// section and may be called from several threads; bnc_zeroes for different
// ports may run at once. All other operations only read the tables and may run
// in parallel loops, provided no set-up runs at the same time. The radial
// functions (dbes, dnes, zme, zmh, dzme, dzmh) are pure.
#pragma once

#include <complex>
#include <functional>
#include <vector>

namespace vexil::numlib::coax {

constexpr int max_ports = 20;

// Sets port p (1..20) up for orders m_min..m_max with n modes of each kind; a
// port number outside 1..20 stops the run. status: the first failing root search.
void init_coax_waveguide_eigen_func(double b, double a, int m_min, int m_max, int n, int p,
                                    int& status);
// The first n TM and TE cut-off numbers of order m of port p; status 1 for m < 0,
// else the status of the first failing search (0 when all succeed).
void bnc_zeroes(int m, int n, int p, double* tm, double* te, int& status);
// A root of f by stepping from x0 towards xe with step h, refined to relative eps.
// status 0 found, 1 x0 > xe, 2 h <= 0, 3 no change of sign up to xe.
double zero(const std::function<double(double)>& f, double x0, double h, double xe, double eps,
            int& status);
// TE, TM and TEM normalisation factors of order m of port p from its cut-off numbers.
void power_factors(int m, int n, int p, const double* tm, const double* te, double* pte,
                   double* ptm, double& ptem);
// TE, TM and TEM wave admittances of the first n modes of order m of port p.
void coax_waveguide_wave_admittance(double k0, int m, int p, double eps_r, double mu_r,
                                    double sigma_out, double sigma_in, int n,
                                    std::vector<std::complex<double>>& yte,
                                    std::vector<std::complex<double>>& ytm, double& ytem);
// Complex TE propagation constant of mode (m, i) of port p.
std::complex<double> coax_waveguide_prop_const_te(double k, double d_out, double d_in, int m,
                                                  int i, int p);

double dbes(int m, double t);  // J'_m(t)
double dnes(int m, double t);  // Y'_m(t)
// Radial functions at radius rho of the mode with cut-off number x, inner radius a.
double zme(int m, double rho, double a, double x);   // Ze
double zmh(int m, double rho, double a, double x);   // Zh
double dzme(int m, double rho, double a, double x);  // dZe
double dzmh(int m, double rho, double a, double x);  // dZh

// Read access to the module tables.
bool is_coaxial(int p);
double bnc_root(int i, int m, int p);   // TM cut-off number
double dbnc_root(int i, int m, int p);  // TE cut-off number
double pow_fact_te(int i, int m, int p);
double pow_fact_tm(int i, int m, int p);
double pow_fact_tem(int p);
int m_min_initialized(int p);
int m_max_initialized(int p);
// Bounds of the tables: radial entries and the m range.
void coax_table_bounds(int& n_alloc, int& m_lo, int& m_hi);

// ---- eigenfunctions and port basis functions --------------------------------
// Vector arrays of one order: (component 1:2, slot 1:2, mode 1:n); slot 1 holds
// the cos(m phi) coefficient, slot 2 the sin(m phi) one; components (rho, phi).
inline int coax_vec_index(int c, int s, int i) { return (c - 1) + 2 * ((s - 1) + 2 * (i - 1)); }
// Divergence of one order: (slot 1:2, mode 1:n).
inline int coax_div_index(int s, int i) { return (s - 1) + 2 * (i - 1); }
// Full set: (component, slot, mode 0:n, order m_min:m_max, kind 0:4).
inline int coax_full_index(int c, int s, int i, int m, int kind, int n, int m_min, int m_max) {
  return (c - 1) + 2 * ((s - 1) + 2 * (i + (n + 1) * ((m - m_min) + (m_max - m_min + 1) * kind)));
}
// Full-set divergence: (slot, mode 0:n, order, kind 0:4).
inline int coax_full_div_index(int s, int i, int m, int kind, int n, int m_min, int m_max) {
  return (s - 1) + 2 * (i + (n + 1) * ((m - m_min) + (m_max - m_min + 1) * kind));
}
inline std::size_t coax_full_size(int n, int m_min, int m_max) {
  return static_cast<std::size_t>(4) * (n + 1) * (m_max - m_min + 1) * 5;
}

// Arrays too small for the entries to be written are enlarged; others are
// written in place, entry by entry.
void coax_waveguide_eigen_func_cyl(int m, int n, int p, double rho, std::vector<double>& e_tm,
                                   std::vector<double>& e_te);
void coax_waveguide_port_basis(int m, int n, int p, double rho, std::vector<double>& e_tm,
                               std::vector<double>& e_te, double e_tem[2]);
void coax_waveguide_port_basis_div(int m, int n, int p, double rho, std::vector<double>& e_tm,
                                   std::vector<double>& e_te, double e_tem[2],
                                   std::vector<double>& div_tm, std::vector<double>& div_te);
void coax_waveguide_eigen_func_cyl_fullset(int m_min, int m_max, int n, int p, double rho,
                                           std::vector<double>& full);
void coax_waveguide_port_basis_fullset(int m_min, int m_max, int n, int p, double rho,
                                       std::vector<double>& full);
void coax_waveguide_port_basis_div_fullset(int m_min, int m_max, int n, int p, double rho,
                                           std::vector<double>& full, std::vector<double>& div);
// Self-test: prints the inner products of the modes of a test guide (port 2).
void coax_waveguide_orthogonality_check();

}  // namespace vexil::numlib::coax
