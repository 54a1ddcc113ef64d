// tests/sources/swe_support.hpp — independent references for the spherical-wave
// tests: normalised associated Legendre functions through Gegenbauer
// polynomials, the far and near spherical wave functions K and G summed over a
// coefficient list (spherical Hankel functions from the standard library), and
// the position of a coefficient in a set's q array counted from its definition.
#pragma once
#include <complex>
#include <random>
#include <vector>

namespace vexil::sources::test {

using Cx = std::complex<double>;

struct LegendreRef {
  double pn, ps, pd;  // PN, PN/sin theta, dPN/dtheta of (n, m >= 0)
};
LegendreRef legendre_ref(int n, int m, double theta);

struct Mode {
  int s, m, n;
  Cx q;
};
// n <= n_high, |m| <= min(n, m_high), both s; values uniform in the unit square.
std::vector<Mode> random_modes(int n_high, int m_high, std::mt19937& rng);

// E_theta, E_phi of sum Q K at (theta, phi).
void far_sum(const std::vector<Mode>& modes, double theta, double phi, Cx& e_theta, Cx& e_phi);
// E (r, theta, phi) of sum Q G(s) and of sum Q G(3 - s) at kr (swap_s), over n <= n_limit.
void near_sum(const std::vector<Mode>& modes, double kr, double theta, double phi, bool swap_s,
              int n_limit, Cx e[3]);

// Samples on the grid of swe_qcoef (theta fastest, both poles, phi from 0).
// kr <= 0: far pattern.
void sphere_samples(const std::vector<Mode>& modes, int n_theta, int n_phi, double kr,
                    std::vector<Cx>& e_theta, std::vector<Cx>& e_phi);

// Far pattern of a z-directed Hertzian dipole normalised to 4 pi on that
// grid: E_theta = sqrt(1.5) sin theta, E_phi = 0.
void dipole_samples(int n_theta, int n_phi, std::vector<Cx>& e_theta, std::vector<Cx>& e_phi);

// 0-based position of Q(s, m, n) in q laid out for polar limit n_max.
int q_position(int n_max, int s, int m, int n);

}  // namespace vexil::sources::test
