// tests/sources/swe_support.cpp — the references of swe_support.hpp.
#include "swe_support.hpp"

#include <cmath>

namespace vexil::sources::test {

namespace {

// Evaluates spherical-wave sums term by term to give the tests their reference values.
// legendre_ref supplies the angular functions to far_sum and near_sum, which weight them by each
// mode's coefficient, and sphere_samples calls one of the two at every grid point. Modes need n >=
// 1, since both sums divide by n(n + 1).
constexpr Cx kJ(0.0, 1.0);

// d^k P_n/dx^k = (2k-1)!! C^(k+1/2)_(n-k)(x), 0 for k > n.
double legendre_derivative(int n, int k, double x) {
  if (k > n) return 0.0;
  const double alpha = k + 0.5;
  double c_prev = 1.0, c = 2.0 * alpha * x;
  // Degree 0 is the constant 1, and the loop below runs only from degree 2. For n = 3, k = 1 it
  // runs once and gives (15x^2 - 3)/2.
  if (n - k == 0) c = 1.0;
  for (int j = 2; j <= n - k; ++j) {
    const double next = (2.0 * x * (j + alpha - 1.0) * c - (j + 2.0 * alpha - 2.0) * c_prev) / j;
    c_prev = c;
    c = next;
  }
  double odd_factorial = 1.0;
  for (int i = 2 * k - 1; i > 1; i -= 2) odd_factorial *= i;
  return odd_factorial * c;
}

Cx i_pow(int k) {
  static const Cx v[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  // C++ % keeps the sign of k, hence the added 4: k = -3 gives index 1, which is j.
  return v[((k % 4) + 4) % 4];
}

Cx hankel1(int n, double x) { return Cx(std::sph_bessel(n, x), std::sph_neumann(n, x)); }

}  // namespace

LegendreRef legendre_ref(int n, int m, double theta) {
  const double ct = std::cos(theta), st = std::sin(theta);
  double ratio = 1.0;  // (n-m)!/(n+m)!
  // For n = 2, m = 1 this divides by 2 and 3, giving 1!/3! = 1/6; for m = 0 the loop is empty.
  for (int i = n - m + 1; i <= n + m; ++i) ratio /= i;
  const double norm = std::sqrt((2.0 * n + 1.0) / 2.0 * ratio);
  const double dm = legendre_derivative(n, m, ct);
  const double dm1 = legendre_derivative(n, m + 1, ct);
  LegendreRef r{};
  r.pn = norm * std::pow(st, m) * dm;
  // Lowering the power of sin theta instead of dividing by it keeps the poles finite: m = 1 at
  // theta = 0 uses pow(0, 0) = 1. Callers multiply ps by m, so the 0 for m = 0 drops out.
  r.ps = m == 0 ? 0.0 : norm * std::pow(st, m - 1) * dm;
  r.pd = norm * ((m == 0 ? 0.0 : m * std::pow(st, m - 1) * ct * dm) - std::pow(st, m + 1) * dm1);
  return r;
}

std::vector<Mode> random_modes(int n_high, int m_high, std::mt19937& rng) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Mode> modes;
  for (int n = 1; n <= n_high; ++n)
    for (int m = -std::min(n, m_high); m <= std::min(n, m_high); ++m)
      for (int s = 1; s <= 2; ++s) {
        // Drawn in its own statement because argument evaluation order is unspecified; a seed then
        // fixes which draw is the real part.
        const double re = u(rng);
        modes.push_back({s, m, n, Cx(re, u(rng))});
      }
  return modes;
}

void far_sum(const std::vector<Mode>& modes, double theta, double phi, Cx& e_theta, Cx& e_phi) {
  e_theta = e_phi = 0.0;
  for (const Mode& md : modes) {
    const LegendreRef l = legendre_ref(md.n, std::abs(md.m), theta);
    const double sigma = md.m > 0 && md.m % 2 != 0 ? -1.0 : 1.0;
    const Cx f = std::sqrt(2.0 / (md.n * (md.n + 1.0))) * sigma * std::exp(kJ * (md.m * phi)) * md.q;
    if (md.s == 1) {
      // The powers of -j here and below are the large-kr limits of near_sum's radial factors, with
      // exp(j kr)/kr removed.
      const Cx g = f * i_pow(-(md.n + 1));
      e_theta += g * kJ * (md.m * l.ps);
      e_phi += -g * l.pd;
    } else {
      const Cx g = f * i_pow(-md.n);
      e_theta += g * l.pd;
      e_phi += g * kJ * (md.m * l.ps);
    }
  }
}

void near_sum(const std::vector<Mode>& modes, double kr, double theta, double phi, bool swap_s,
              int n_limit, Cx e[3]) {
  e[0] = e[1] = e[2] = 0.0;
  for (const Mode& md : modes) {
    if (md.n > n_limit) continue;
    const int s = swap_s ? 3 - md.s : md.s;
    const LegendreRef l = legendre_ref(md.n, std::abs(md.m), theta);
    const double sigma = md.m > 0 && md.m % 2 != 0 ? -1.0 : 1.0;
    const Cx f = std::sqrt(2.0 / (md.n * (md.n + 1.0))) * sigma * std::exp(kJ * (md.m * phi)) * md.q;
    const Cx h = hankel1(md.n, kr);
    if (s == 1) {
      e[1] += f * h * kJ * (md.m * l.ps);
      e[2] += -f * h * l.pd;
    } else {
      // Equals (1/kr) d(kr h)/d(kr), by the recurrence for spherical Hankel functions.
      const Cx radial = hankel1(md.n - 1, kr) - (md.n / kr) * h;
      e[0] += f * (md.n * (md.n + 1.0) / kr) * h * l.pn;
      e[1] += f * radial * l.pd;
      e[2] += f * radial * kJ * (md.m * l.ps);
    }
  }
}

void sphere_samples(const std::vector<Mode>& modes, int n_theta, int n_phi, double kr,
                    std::vector<Cx>& e_theta, std::vector<Cx>& e_phi) {
  e_theta.assign(static_cast<std::size_t>(n_theta) * n_phi, 0.0);
  e_phi.assign(e_theta.size(), 0.0);
  for (int k = 0; k < n_phi; ++k)
    for (int j = 0; j < n_theta; ++j) {
      // Needs n_theta >= 2; j = 0 and j = n_theta - 1 fall on the poles.
      const double theta = j * M_PI / (n_theta - 1);
      const double phi = 2.0 * M_PI * k / n_phi;
      const std::size_t i = j + static_cast<std::size_t>(n_theta) * k;
      if (kr <= 0.0) {
        far_sum(modes, theta, phi, e_theta[i], e_phi[i]);
      } else {
        Cx e[3];
        near_sum(modes, kr, theta, phi, false, 1 << 30, e);
        e_theta[i] = e[1];
        e_phi[i] = e[2];
      }
    }
}

void dipole_samples(int n_theta, int n_phi, std::vector<Cx>& e_theta, std::vector<Cx>& e_phi) {
  e_theta.assign(static_cast<std::size_t>(n_theta) * n_phi, 0.0);
  e_phi.assign(e_theta.size(), 0.0);
  for (int k = 0; k < n_phi; ++k)
    for (int j = 0; j < n_theta; ++j)
      e_theta[j + static_cast<std::size_t>(n_theta) * k] = std::sqrt(1.5) * std::sin(j * M_PI / (n_theta - 1));
}

int q_position(int n_max, int s, int m, int n) {
  if (m == 0) return 2 * (n - 1) + (s - 1);
  const int am = std::abs(m);
  int start = 2 * n_max;
  for (int mm = 1; mm < am; ++mm) start += 4 * (n_max - mm + 1);
  // Within one n, negative m comes first. For n_max = 3, s = 2, m = -2, n = 3: 6 + 12 + 4 + 0 + 1
  // = 23.
  return start + 4 * (n - am) + (m < 0 ? 0 : 2) + (s - 1);
}

}  // namespace vexil::sources::test
