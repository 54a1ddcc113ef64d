// numlib/coax_waveguide.cpp — modes of coaxial waveguide ports.
#include "numlib/coax_waveguide.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/constants.hpp"
#include "core/fortran_format.hpp"
#include "core/machine.hpp"
#include "core/messages.hpp"
#include "numlib/rect_waveguide.hpp"

namespace vexil::numlib::coax {

namespace {

constexpr double mu0 = 1.2566370614359173e-6;
constexpr double eps0 = 8.854187817620389e-12;

// Module state; entries 1..20 of the per-port arrays are used.
struct State {
  // Index 0 of the per-port arrays stays unused, so a port number indexes them directly without an
  // offset.
  std::array<bool, max_ports + 1> is_coaxial{};
  std::array<double, max_ports + 1> radin{};
  std::array<double, max_ports + 1> radout{};
  std::array<int, max_ports + 1> m_in_zero_computation{};
  std::array<int, max_ports + 1> m_min_initialized{};
  std::array<int, max_ports + 1> m_max_initialized{};
  std::array<double, max_ports + 1> pow_fact_tem{};
  // Starting at -1 makes the first set-up take the growing path for n = 0 as well; table_index and
  // grow_tables clamp it to 0 before using it as a stride.
  int n_alloc = -1;
  int m_lo = 0;
  int m_hi = 0;
  // (i 1..n_alloc, m m_lo..m_hi, p 1..20), i fastest.
  std::vector<double> bnc_root, dbnc_root, pow_fact_te, pow_fact_tm;
  State() {
    // 100 and -1 form an empty order range, which marks a port whose set-up has not completed.
    m_min_initialized.fill(100);
    m_max_initialized.fill(-1);
  }
};
// The one instance shared by all functions below. Its tables and radii change in
// init_coax_waveguide_eigen_func; bnc_zeroes also writes the port's m_in_zero_computation entry.
State st;

// Works from the bounds currently in st, so an index is stale once the tables have grown. With
// n_alloc = 5 and orders 0..3, entry i = 2, m = 1, p = 2 is 1 + 5 * (1 + 4 * 1) = 26. No range
// check is made: i must lie in 1..n_alloc and m in m_lo..m_hi.
std::size_t table_index(int i, int m, int p) {
  return static_cast<std::size_t>(i - 1) +
         static_cast<std::size_t>(std::max(st.n_alloc, 0)) *
             (static_cast<std::size_t>(m - st.m_lo) +
              static_cast<std::size_t>(st.m_hi - st.m_lo + 1) * (p - 1));
}

// First entry of column (m, p); the column holds n_alloc entries.
double* column(std::vector<double>& table, int m, int p) {
  // The pointer is valid only until the next grow_tables, which replaces the storage.
  return table.data() + table_index(1, m, p);
}

// Callers rely on this not returning: the code after a failed check goes on to index the port
// arrays.
[[noreturn]] void stop_run(const char* routine, const char* text) {
  core::kal_lsi_send(routine, "STOP", text);
  core::kal_exit_with_error();
}

// The range test comes first so that is_coaxial is never indexed outside 1..max_ports.
void require_coaxial(const char* routine, int p) {
  if (p < 1 || p > max_ports || !st.is_coaxial[p]) stop_run(routine, "This is not a coaxial waveguide");
}

// Grows the four tables to the given bounds, keeping every port's columns.
void grow_tables(int n_new, int m_lo_new, int m_hi_new) {
  // The strides depend on the bounds, so the old ones are saved before st is overwritten; they are
  // needed to locate each old entry. The new range must contain the old one, which the caller
  // ensures by taking minima and maxima.
  const State old_bounds = [] {
    State s;
    s.n_alloc = st.n_alloc;
    s.m_lo = st.m_lo;
    s.m_hi = st.m_hi;
    return s;
  }();
  // Moving empties the tables in st without copying; they are then rebuilt at the new size, filled
  // with zeros.
  std::vector<double> old[4] = {std::move(st.bnc_root), std::move(st.dbnc_root),
                                std::move(st.pow_fact_te), std::move(st.pow_fact_tm)};
  st.n_alloc = n_new;
  st.m_lo = m_lo_new;
  st.m_hi = m_hi_new;
  const std::size_t size = static_cast<std::size_t>(std::max(n_new, 0)) *
                           (m_hi_new - m_lo_new + 1) * max_ports;
  std::vector<double>* tables[4] = {&st.bnc_root, &st.dbnc_root, &st.pow_fact_te, &st.pow_fact_tm};
  for (int t = 0; t < 4; ++t) {
    tables[t]->assign(size, 0.0);
    // Nothing to carry over on the first growth, or when the old tables had no radial entries.
    if (old[t].empty()) continue;
    const int old_n = std::max(old_bounds.n_alloc, 0);
    for (int p = 1; p <= max_ports; ++p)
      for (int m = old_bounds.m_lo; m <= old_bounds.m_hi; ++m)
        for (int i = 1; i <= old_n; ++i) {
          // The source offset is worked out by hand with the old strides, because table_index
          // already uses the new ones. A block copy would not do: a larger n_alloc or order range
          // shifts every column but the first.
          const std::size_t from =
              static_cast<std::size_t>(i - 1) +
              static_cast<std::size_t>(old_n) *
                  (static_cast<std::size_t>(m - old_bounds.m_lo) +
                   static_cast<std::size_t>(old_bounds.m_hi - old_bounds.m_lo + 1) * (p - 1));
          (*tables[t])[table_index(i, m, p)] = old[t][from];
        }
  }
}

// Orders 0 and 1 go to their dedicated library functions, the others to the general ones. The Y
// counterpart is singular at 0, so it needs t > 0.
double jm(int m, double t) { return m == 0 ? ::j0(t) : m == 1 ? ::j1(t) : ::jn(m, t); }
double ym(int m, double t) { return m == 0 ? ::y0(t) : m == 1 ? ::y1(t) : ::yn(m, t); }

// Enlarges the vector just far enough for entry k, filling the gap with zeros; a longer vector
// keeps its size and its other entries.
void put(std::vector<double>& v, std::size_t k, double value) {
  if (v.size() <= k) v.resize(k + 1, 0.0);
  v[k] = value;
}

void put_vec(std::vector<double>& v, std::size_t k, double rho_part, double phi_part) {
  // The higher entry goes first: its put makes the vector long enough for the direct write to
  // v[k].
  put(v, k + 1, phi_part);
  v[k] = rho_part;
}

// Turns the vector at k by +90 degrees about the axis: (u, v) -> (-v, u).
void turn(std::vector<double>& v, std::size_t k) {
  const double u = v[k], w = v[k + 1];
  v[k] = -w;
  v[k + 1] = u;
}

// One mode's values at one radius: kappa = x / a is the cut-off wavenumber, p the normalisation
// factor, z the radial function and dz its derivative with respect to the scaled argument kappa *
// rho. The derivative with respect to rho is therefore kappa * dz, which is why the two appear as
// a product in the field formulas.
struct ModeValues {
  double kappa, p, z, dz;
};

// TE modes take the roots of the derivative cross product (dbnc_root) and the Zh functions;
// tm_mode pairs bnc_root with Ze. Mixing the two would break the boundary conditions on the
// conductors.
ModeValues te_mode(int i, int m, int p, double rho) {
  const double a = st.radin[p];
  const double x = st.dbnc_root[table_index(i, m, p)];
  return {x / a, st.pow_fact_te[table_index(i, m, p)], zmh(m, rho, a, x), dzmh(m, rho, a, x)};
}

ModeValues tm_mode(int i, int m, int p, double rho) {
  const double a = st.radin[p];
  const double x = st.bnc_root[table_index(i, m, p)];
  return {x / a, st.pow_fact_tm[table_index(i, m, p)], zme(m, rho, a, x), dzme(m, rho, a, x)};
}

}  // namespace

// ---- Bessel derivatives and radial functions -----------------------------------

double dbes(int m, double t) {
  // Orders 1 and 2 are written with J0 and J1 only, using J2 = 2 J1 / t - J0. The t > 0 tests
  // replace the divisions by t with the limits at t = 0: 0.5 for order 1 and 0 for the higher
  // orders.
  switch (m) {
    case 0: return -::j1(t);
    case 1: return t > 0 ? ::j0(t) - ::j1(t) / t : 0.5;
    case 2: return t > 0 ? ::j1(t) * (1 - (2 / t) * (2 / t)) + (2 / t) * ::j0(t) : 0.0;
    default: return t > 0 ? ::jn(m - 1, t) - (m / t) * ::jn(m, t) : 0.0;
  }
}

// Same recurrences as dbes but without a branch for t = 0, since Y and its derivative are
// unbounded there; t must be positive.
double dnes(int m, double t) {
  switch (m) {
    case 0: return -::y1(t);
    case 1: return ::y0(t) - ::y1(t) / t;
    case 2: return ::y1(t) * (1 - (2 / t) * (2 / t)) + (2 / t) * ::y0(t);
    default: return ::yn(m - 1, t) - (m / t) * ::yn(m, t);
  }
}

// At rho = a the argument t equals x and the two products cancel, so Ze vanishes on the inner
// conductor for any x. It also vanishes at the outer radius when x is a root found by bnc_zeroes.
double zme(int m, double rho, double a, double x) {
  const double t = x / a * rho;
  return jm(m, t) * ym(m, x) - ym(m, t) * jm(m, x);
}

// Here the derivative vanishes at rho = a, not the function: by the Wronskian, Zh itself is 2 /
// (pi x) there.
double zmh(int m, double rho, double a, double x) {
  const double t = x / a * rho;
  return jm(m, t) * dnes(m, x) - ym(m, t) * dbes(m, x);
}

double dzme(int m, double rho, double a, double x) {
  const double t = x / a * rho;
  return dbes(m, t) * ym(m, x) - dnes(m, t) * jm(m, x);
}

double dzmh(int m, double rho, double a, double x) {
  const double t = x / a * rho;
  return dbes(m, t) * dnes(m, x) - dnes(m, t) * dbes(m, x);
}

// ---- root search ------------------------------------------------------------------

double zero(const std::function<double(double)>& f, double x0, double h, double xe, double eps,
            int& status) {
  if (x0 > xe) {
    status = 1;
    return 0.0;
  }
  if (h <= 0) {
    status = 2;
    return 0.0;
  }
  status = 0;
  double x = x0, fx = f(x0);
  // A start point that is itself a root is returned at once; otherwise the product test below
  // would report the end of the first step as the zero.
  if (fx == 0) return x0;
  double l = 0, r = 0, fl = 0, fr = 0;
  for (;;) {
    // Only a change of sign between neighbouring points is noticed, so two roots inside one step
    // are passed over. The step must be smaller than the root spacing.
    const double xn = x + h;
    if (xn > xe) {
      status = 3;
      // The value returned with status 3 is the first point beyond xe, not a root.
      return xn;
    }
    const double fn = f(xn);
    const double product = fx * fn;
    if (product > 0) {
      x = xn;
      fx = fn;
      continue;
    }
    if (!(product < 0)) return xn;  // a zero or not a number
    l = x;
    fl = fx;
    r = xn;
    fr = fn;
    break;
  }
  // False position and bisection in turn, starting with false position.
  bool false_position = true;
  double value;
  for (;;) {
    // For f(x) = x * x - 2 from 1 with step 0.3, the bracket is 1.3..1.6 with values -0.31 and
    // 0.56. False position gives t = 1.407, where f is still negative, so l moves there; the next
    // pass bisects to about 1.503 and r moves. The bisections keep the bracket shrinking even
    // where false position moves one end only slightly.
    const double t = false_position ? (fl * r - fr * l) / (fl - fr) : 0.5 * (l + r);
    false_position = !false_position;
    const double ft = f(t);
    const double q = fl * ft;
    if (q > 0) {
      l = t;
      fl = ft;
    } else if (q < 0) {
      r = t;
      fr = ft;
    } else {
      value = t;
      break;
    }
    // The tolerance is relative to the root, so large cut-off numbers are accepted with a
    // proportionally wider bracket.
    if (std::abs(t) * eps >= std::abs(r - l)) {
      value = t;
      break;
    }
  }
  if (value > xe) status = 3;
  return value;
}

// ---- cut-off numbers, factors, set-up ------------------------------------------

void bnc_zeroes(int m, int n, int p, double* tm, double* te, int& status) {
  status = 0;
  require_coaxial("BNC_ZEROES", p);
  const double a = st.radin[p], b = st.radout[p];
  // The order is stored per port because the searched functions read it from there. Searches on
  // different ports do not disturb each other, but two at once on the same port would overwrite
  // each other's order.
  st.m_in_zero_computation[p] = m;
  const double c = b / a;
  // A negative order returns before tm or te is written.
  if (m < 0) {
    status = 1;
    return;
  }
  // The searched functions read the order of this port's search and its radii.
  const auto ze = [p](double x) {
    const int mm = st.m_in_zero_computation[p];
    const double cc = st.radout[p] / st.radin[p];
    // This is Ze at the outer radius, up to rounding: with t = c * x it has the same two products
    // as zme. Its roots make the TM function vanish on both conductors.
    return jm(mm, cc * x) * ym(mm, x) - jm(mm, x) * ym(mm, cc * x);
  };
  const auto zh = [p](double x) {
    const int mm = st.m_in_zero_computation[p];
    const double cc = st.radout[p] / st.radin[p];
    // The matching condition for TE modes: the radial derivative of Zh must vanish at the outer
    // radius as well.
    return dbes(mm, cc * x) * dnes(mm, x) - dbes(mm, x) * dnes(mm, cc * x);
  };
  const double eps = 1e-11;
  // Neighbouring roots lie about pi / (c - 1) apart for large x, so the search windows are
  // measured in this unit.
  const double step_pi = core::kPi / (c - 1);
  // The status of the first failing search is the one kept.
  const auto search = [&](const auto& f, double lo, double hi) {
    int s = 0;
    // Each window is scanned in 100 steps. After a failure the loops go on, and the entry keeps
    // whatever zero returned, so the roots can be relied on only when status is 0.
    const double x = zero(f, lo, (hi - lo) * 0.01, hi, eps, s);
    if (status == 0) status = s;
    return x;
  };
  for (int i = 1; i <= n; ++i) {
    double lo, hi;
    if (i == 1) {
      // For m > 0 the first TE root lies near 2m / (1 + c), well below the others. With c = 2 and
      // m = 1 that is 0.667 and the window is 0.167..0.867. For a wide gap the lower end would
      // turn negative (c = 4, m = 1 gives -0.1), so it is held at 1e-4, because Y needs a positive
      // argument.
      lo = m == 0 ? 0.7 * core::kPi / (c - 1) : std::max(2.0 * m / (1 + c) - 0.5, 1e-4);
      hi = m == 0 ? 1.25 * step_pi : 2.0 * m / (1 + c) + 0.2;
    } else {
      // Starting 0.1 percent above the previous root avoids finding it again. The modes must
      // therefore be searched in rising order, since each window depends on the result before it.
      lo = 1.001 * te[i - 2];
      hi = m == 0 ? (i + 0.25) * step_pi : (i + c) * step_pi;
    }
    te[i - 1] = search(zh, lo, hi);
  }
  for (int i = 1; i <= n; ++i) {
    double lo, hi;
    if (i == 1) {
      // TM modes have no low first root, so for every order the first window starts at 0.7 of the
      // spacing. With c = 2 it runs from 2.20 to 3.93 for m = 0 and to 9.42 for m > 0.
      lo = 0.7 * core::kPi / (c - 1);
      hi = m == 0 ? 1.25 * step_pi : (1 + c) * step_pi;
    } else {
      lo = 1.001 * tm[i - 2];
      hi = m == 0 ? (i + 0.25) * step_pi : (i + c) * step_pi;
    }
    tm[i - 1] = search(ze, lo, hi);
  }
}

// The factors scale each mode so that its squared field integrated over the cross-section is 1.
// The constants for m = 0 and m > 0 differ by sqrt(2), as the angular integral is 2 pi in the
// first case and pi in the second. For m < 0 pte and ptm stay untouched; only ptem is set.
void power_factors(int m, int n, int p, const double* tm, const double* te, double* pte,
                   double* ptm, double& ptem) {
  require_coaxial("POWER_FACTORS", p);
  const double c = st.radout[p] / st.radin[p];
  if (m == 0) {
    const double sqrt_pi_half = 0.8862269254527579;  // sqrt(pi) / 2
    for (int i = 0; i < n; ++i) {
      // The ratio of the derivatives at the inner and outer radius; the minus signs of J0' = -J1
      // cancel.
      const double rte = ::j1(te[i]) / ::j1(c * te[i]);
      pte[i] = sqrt_pi_half / std::sqrt(rte * rte - 1);
      const double rtm = ::j0(tm[i]) / ::j0(c * tm[i]);
      ptm[i] = sqrt_pi_half / std::sqrt(rtm * rtm - 1);
    }
  } else if (m > 0) {
    const double sqrt_half_pi = 1.2533141373155001;  // sqrt(pi / 2)
    const double m2 = static_cast<double>(m) * m;
    for (int i = 0; i < n; ++i) {
      const double x = te[i];
      const double rte = dbes(m, x) / dbes(m, c * x);
      pte[i] = sqrt_half_pi / std::sqrt((1 - m2 / ((c * x) * (c * x))) * rte * rte - 1 + m2 / (x * x));
      const double rtm = jm(m, tm[i]) / jm(m, c * tm[i]);
      ptm[i] = sqrt_half_pi / std::sqrt(rtm * rtm - 1);
    }
  }
  // The TEM field falls as 1 / rho, so its squared integral is 2 pi ln(b / a) times the factor
  // squared. For b = 2a the factor is 0.479. It does not depend on the order, so each call for a
  // port stores the same value.
  ptem = 1 / std::sqrt(2 * core::kPi * std::log(c));
}

void init_coax_waveguide_eigen_func(double b, double a, int m_min, int m_max, int n, int p,
                                    int& status) {
  status = 0;
  if (p < 1 || p > max_ports)
    stop_run("INIT_COAX_WAVEGUIDE_EIGEN_FUNC",
             "The coaxial waveguide library can not handle so many waveguide ports.");
#pragma omp critical(init_coax_waveguide_lib)
  {
    // The flag and the two radii must be stored before the order loop, because bnc_zeroes and
    // power_factors check the one and read the others from st.
    st.is_coaxial[p] = !(a < 1e-7);
    // Bounds only widen, so other ports keep their columns. Tables with 5 modes and orders 0..3
    // asked for n = 3 and orders 2..6 become 5 modes and orders 0..6. Growth comes before the
    // calls to column, whose pointers it would invalidate.
    if (st.n_alloc < n || m_min < st.m_lo || st.m_hi < m_max)
      grow_tables(std::max(n, st.n_alloc), std::min(m_min, st.m_lo), std::max(m_max, st.m_hi));
    st.radin[p] = a;
    st.radout[p] = b;
    if (a > 1e-7) {
      for (int m = m_min; m <= m_max; ++m) {
        int s = 0;
        bnc_zeroes(m, n, p, column(st.bnc_root, m, p), column(st.dbnc_root, m, p), s);
        if (status == 0) status = s;
        power_factors(m, n, p, column(st.bnc_root, m, p), column(st.dbnc_root, m, p),
                      column(st.pow_fact_te, m, p), column(st.pow_fact_tm, m, p),
                      st.pow_fact_tem[p]);
      }
      // Recorded after the loop, and also when a root search failed, so these bounds say which
      // orders were computed, not that status was 0.
      st.m_min_initialized[p] = m_min;
      st.m_max_initialized[p] = m_max;
    }
  }
}

// ---- propagation constants and admittances -------------------------------------

std::complex<double> coax_waveguide_prop_const_te(double k, double d_out, double d_in, int m,
                                                  int i, int p) {
  // The port is not checked here; the caller must pass one that is set up for order m and mode i.
  // d_out and d_in are the skin depths divided by the radius of their wall.
  const double a = st.radin[p], c = st.radout[p] / a;
  const double x = st.dbnc_root[table_index(i, m, p)];
  const double kappa = x / a;
  const double m2 = static_cast<double>(m) * m;
  const double ratio = dbes(m, x) / dbes(m, c * x);
  const double r = ratio * ratio;
  // The same expression as under the square root in power_factors for m > 0; at m = 0 the m2 terms
  // drop out and r - 1 remains.
  const double d = (1 - m2 / ((c * x) * (c * x))) * r - 1 + m2 / (x * x);
  const double a_out = 0.5 * r * d_out / d;
  const double a_in = 0.5 * d_in / d;
  const double q = k * k * (m2 / (x * x)) * (a_out / (c * c) + a_in) + kappa * kappa * (a_out + a_in);
  // Wall losses enter as q * (1 - i), shifting the real and imaginary parts by equal amounts. With
  // both depths 0, q is 0 and the plain k * k - kappa * kappa is left.
  const std::complex<double> z = (k * k - kappa * kappa) + q * std::complex<double>(1.0, -1.0);
  return std::conj(principal_sqrt(z));
}

void coax_waveguide_wave_admittance(double k0, int m, int p, double eps_r, double mu_r,
                                    double sigma_out, double sigma_in, int n,
                                    std::vector<std::complex<double>>& yte,
                                    std::vector<std::complex<double>>& ytm, double& ytem) {
  require_coaxial("COAX_WAVEGUIDE_WAVE_ADMITTANCE", p);
  const double omega = core::kSpeedOfLight * k0;
  const double k = k0 * std::sqrt(eps_r * mu_r);
  const double mu = mu0 * mu_r;
  const double eps = eps0 * eps_r;
  const double a = st.radin[p], b = st.radout[p], c = b / a;
  // Skin depth sqrt(2 / (sigma omega mu)) relative to the wall's radius. A negative conductivity
  // selects a lossless wall, with depth 0.
  const double d_out = sigma_out >= 0 ? std::sqrt(2 / (sigma_out * omega * mu)) / b : 0.0;
  const double d_in = sigma_in >= 0 ? std::sqrt(2 / (sigma_in * omega * mu)) / a : 0.0;
  if (n > 0) {
    // The vectors are only ever enlarged; entries past n keep their old contents.
    if (static_cast<int>(yte.size()) < n) yte.resize(n);
    if (static_cast<int>(ytm.size()) < n) ytm.resize(n);
  }
  for (int i = 1; i <= n; ++i) {
    const double x = st.bnc_root[table_index(i, m, p)];
    const double kappa = x / a;
    const double ratio = jm(m, x) / jm(m, c * x);
    const double r = ratio * ratio;
    // TM loss term: each wall's relative depth is weighted by the squared ratio of Bessel values,
    // over the same r - 1 that normalises the TM mode.
    const double l = 0.5 * (r * d_out + d_in) / (r - 1);
    const std::complex<double> z =
        (k * k - kappa * kappa) + l * k * k * std::complex<double>(1.0, -1.0);
    const std::complex<double> gamma_tm = std::conj(principal_sqrt(z));
    // The propagation constant divides for TM and multiplies for TE, so near cut-off, where it is
    // small, the TM admittance grows large and the TE one small.
    ytm[i - 1] = omega * eps / gamma_tm;
    const std::complex<double> gamma_te = coax_waveguide_prop_const_te(k, d_out, d_in, m, i, p);
    yte[i - 1] = gamma_te / (omega * mu);
  }
  // The TEM admittance depends on the filling alone, not on the wall conductivities; for eps_r =
  // mu_r = 1 it is about 0.002654.
  ytem = std::sqrt(eps / mu);
}

// ---- table access ------------------------------------------------------------------

bool is_coaxial(int p) { return p >= 1 && p <= max_ports && st.is_coaxial[p]; }
// Unlike is_coaxial, these getters check nothing: port, order and mode must lie within the
// allocated bounds. Entries inside the bounds that were never computed for the port read as 0.
double bnc_root(int i, int m, int p) { return st.bnc_root[table_index(i, m, p)]; }
double dbnc_root(int i, int m, int p) { return st.dbnc_root[table_index(i, m, p)]; }
double pow_fact_te(int i, int m, int p) { return st.pow_fact_te[table_index(i, m, p)]; }
double pow_fact_tm(int i, int m, int p) { return st.pow_fact_tm[table_index(i, m, p)]; }
double pow_fact_tem(int p) { return st.pow_fact_tem[p]; }
int m_min_initialized(int p) { return st.m_min_initialized[p]; }
int m_max_initialized(int p) { return st.m_max_initialized[p]; }
void coax_table_bounds(int& n_alloc, int& m_lo, int& m_hi) {
  n_alloc = st.n_alloc;
  m_lo = st.m_lo;
  m_hi = st.m_hi;
}

// ---- eigenfunctions and port basis functions ------------------------------------

void coax_waveguide_eigen_func_cyl(int m, int n, int p, double rho, std::vector<double>& e_tm,
                                   std::vector<double>& e_te) {
  // rho must be positive and should lie between the two radii; the terms in m / rho divide by it.
  require_coaxial("COAX_WAVEGUIDE_EIGEN_FUNC_CYL", p);
  for (int i = 1; i <= n; ++i) {
    const ModeValues te = te_mode(i, m, p, rho);
    const ModeValues tm = tm_mode(i, m, p, rho);
    put_vec(e_te, coax_vec_index(1, 1, i), 0.0, te.kappa * te.dz * te.p);
    // At m = 0 the sine slot contributes nothing, so the radial TM part, which sits in slot 2 for
    // other orders, moves to slot 1.
    if (m != 0) {
      put_vec(e_te, coax_vec_index(1, 2, i), (m / rho) * te.z * te.p, 0.0);
      put_vec(e_tm, coax_vec_index(1, 1, i), 0.0, (m / rho) * tm.z * tm.p);
      put_vec(e_tm, coax_vec_index(1, 2, i), tm.kappa * tm.dz * tm.p, 0.0);
    } else {
      put_vec(e_te, coax_vec_index(1, 2, i), 0.0, 0.0);
      put_vec(e_tm, coax_vec_index(1, 1, i), tm.kappa * tm.dz * tm.p, 0.0);
      put_vec(e_tm, coax_vec_index(1, 2, i), 0.0, 0.0);
    }
  }
}

void coax_waveguide_port_basis(int m, int n, int p, double rho, std::vector<double>& e_tm,
                               std::vector<double>& e_te, double e_tem[2]) {
  // The basis functions are the eigenfunctions turned by 90 degrees, done in place. The
  // eigenfunctions must be freshly written first, since a second turn of the same entries would
  // reverse their sign. A TE slot 1 of (0, d) becomes (-d, 0).
  coax_waveguide_eigen_func_cyl(m, n, p, rho, e_tm, e_te);
  for (int i = 1; i <= n; ++i)
    for (int s = 1; s <= 2; ++s) {
      turn(e_te, coax_vec_index(1, s, i));
      turn(e_tm, coax_vec_index(1, s, i));
    }
  e_tem[0] = 0.0;
  e_tem[1] = st.pow_fact_tem[p] / rho;
}

void coax_waveguide_port_basis_div(int m, int n, int p, double rho, std::vector<double>& e_tm,
                                   std::vector<double>& e_te, double e_tem[2],
                                   std::vector<double>& div_tm, std::vector<double>& div_te) {
  require_coaxial("COAX_WAVEGUIDE_PORT_BASIS_DIV", p);
  // With no modes and m != 0 nothing is written. For m = 0 the code goes on, because e_tem is set
  // only for that order; for others it keeps the caller's values.
  if (m != 0 && n < 1) return;
  for (int i = 1; i <= n; ++i) {
    const ModeValues te = te_mode(i, m, p, rho);
    const ModeValues tm = tm_mode(i, m, p, rho);
    put_vec(e_te, coax_vec_index(1, 1, i), -te.kappa * te.dz * te.p, 0.0);
    // put_vec is used here for the two slots, not for two components: the divergence goes to the
    // cosine slot and 0 to the sine slot. The value follows from Bessel's equation, which reduces
    // the derivatives of the turned TE field to kappa squared times Zh. The TM divergence is 0.
    put_vec(div_te, coax_div_index(1, i), te.kappa * te.kappa * te.z * te.p, 0.0);
    put_vec(div_tm, coax_div_index(1, i), 0.0, 0.0);
    if (m != 0) {
      put_vec(e_te, coax_vec_index(1, 2, i), 0.0, (m / rho) * te.z * te.p);
      put_vec(e_tm, coax_vec_index(1, 1, i), -(m / rho) * tm.z * tm.p, 0.0);
      put_vec(e_tm, coax_vec_index(1, 2, i), 0.0, tm.kappa * tm.dz * tm.p);
    } else {
      put_vec(e_te, coax_vec_index(1, 2, i), 0.0, 0.0);
      put_vec(e_tm, coax_vec_index(1, 1, i), 0.0, 0.0);
      put_vec(e_tm, coax_vec_index(1, 2, i), 0.0, tm.kappa * tm.dz * tm.p);
    }
  }
  if (m == 0) {
    e_tem[0] = 0.0;
    e_tem[1] = st.pow_fact_tem[p] / rho;
  }
}

void coax_waveguide_eigen_func_cyl_fullset(int m_min, int m_max, int n, int p, double rho,
                                           std::vector<double>& full) {
  require_coaxial("COAX_WAVEGUIDE_EIGEN_FUNC_CYL_FULLSET", p);
  if (m_max < m_min) return;
  // A larger array is not shrunk, but the positions follow from n, m_min and m_max, so a reader
  // must pass the same three values to coax_full_index.
  if (full.size() < coax_full_size(n, m_min, m_max)) full.resize(coax_full_size(n, m_min, m_max));
  const auto at = [&](int s, int i, int m, int kind) {
    return static_cast<std::size_t>(coax_full_index(1, s, i, m, kind, n, m_min, m_max));
  };
  const auto set = [&](int s, int i, int m, int kind, double u, double v) {
    full[at(s, i, m, kind)] = u;
    full[at(s, i, m, kind) + 1] = v;
  };
  for (int m = m_min; m <= m_max; ++m) {
    // Mode 0 of all kinds and kind 0 of all modes are cleared first. Together with the writes
    // below, every entry of the order is then set, and nothing from an earlier radius survives.
    for (int kind = 0; kind <= 4; ++kind)
      for (int s = 1; s <= 2; ++s) set(s, 0, m, kind, 0.0, 0.0);
    for (int i = 1; i <= n; ++i)
      for (int s = 1; s <= 2; ++s) set(s, i, m, 0, 0.0, 0.0);
    // The TEM mode is stored as kind 0, mode 0 of order 0, as a purely radial field; it is present
    // only if the range includes order 0.
    if (m == 0) set(1, 0, 0, 0, st.pow_fact_tem[p] / rho, 0.0);
    for (int i = 1; i <= n; ++i) {
      const ModeValues te = te_mode(i, m, p, rho);
      const ModeValues tm = tm_mode(i, m, p, rho);
      const double te_d = te.kappa * te.dz * te.p, tm_d = tm.kappa * tm.dz * tm.p;
      // Kinds 1 and 3 are TE, 2 and 4 TM. Kinds 3 and 4 match the single-order function; 1 and 2
      // are the same modes with m phi shifted by -pi / 2, which turns cos into sin and sin into
      // -cos, hence the minus signs in slot 1. At m = 0 each pair holds one function, once per
      // slot.
      if (m != 0) {
        const double te_z = (m / rho) * te.z * te.p, tm_z = (m / rho) * tm.z * tm.p;
        set(1, i, m, 1, -te_z, 0.0);
        set(2, i, m, 1, 0.0, te_d);
        set(1, i, m, 2, -tm_d, 0.0);
        set(2, i, m, 2, 0.0, tm_z);
        set(1, i, m, 3, 0.0, te_d);
        set(2, i, m, 3, te_z, 0.0);
        set(1, i, m, 4, 0.0, tm_z);
        set(2, i, m, 4, tm_d, 0.0);
      } else {
        set(1, i, m, 1, 0.0, 0.0);
        set(2, i, m, 1, 0.0, te_d);
        set(1, i, m, 2, tm_d, 0.0);
        set(2, i, m, 2, 0.0, 0.0);
        set(1, i, m, 3, 0.0, te_d);
        set(2, i, m, 3, 0.0, 0.0);
        set(1, i, m, 4, 0.0, 0.0);
        set(2, i, m, 4, tm_d, 0.0);
      }
    }
  }
}

void coax_waveguide_port_basis_fullset(int m_min, int m_max, int n, int p, double rho,
                                       std::vector<double>& full) {
  coax_waveguide_eigen_func_cyl_fullset(m_min, m_max, n, p, rho, full);
  if (m_max < m_min) return;
  for (int m = m_min; m <= m_max; ++m) {
    for (int kind = 1; kind <= 4; ++kind)
      for (int i = 1; i <= n; ++i)
        for (int s = 1; s <= 2; ++s) turn(full, coax_full_index(1, s, i, m, kind, n, m_min, m_max));
    // The TEM entry lies outside the loop over kinds 1 to 4 and needs its own turn, from (f, 0) to
    // (0, f). Slot 2 is zero and can stay as it is.
    if (m == 0) turn(full, coax_full_index(1, 1, 0, 0, 0, n, m_min, m_max));
  }
}

void coax_waveguide_port_basis_div_fullset(int m_min, int m_max, int n, int p, double rho,
                                           std::vector<double>& full, std::vector<double>& div) {
  coax_waveguide_port_basis_fullset(m_min, m_max, n, p, rho, full);
  if (m_max < m_min) return;
  // Half the size of the vector array, as a divergence has no component index.
  const std::size_t div_size = coax_full_size(n, m_min, m_max) / 2;
  if (div.size() < div_size) div.resize(div_size);
  // Writes the cosine and sine slots of one mode together; they are neighbours in the array.
  const auto set = [&](int i, int m, int kind, double s1, double s2) {
    const std::size_t k = coax_full_div_index(1, i, m, kind, n, m_min, m_max);
    div[k] = s1;
    div[k + 1] = s2;
  };
  for (int m = m_min; m <= m_max; ++m) {
    if (m == 0)
      for (int i = 0; i <= n; ++i) set(i, 0, 0, 0.0, 0.0);
    // Kind 1 has its divergence in the sine slot and kind 3 in the cosine slot, in line with their
    // shifted angular dependence. Mode 0 of kinds 1 to 4, and kind 0 for m != 0, are not written
    // here: an array that was already large enough keeps its old values there.
    for (int i = 1; i <= n; ++i) {
      const ModeValues te = te_mode(i, m, p, rho);
      const double d = te.kappa * te.kappa * te.z * te.p;
      set(i, m, 1, 0.0, d);
      set(i, m, 2, 0.0, 0.0);
      set(i, m, 3, d, 0.0);
      set(i, m, 4, 0.0, 0.0);
    }
  }
}

// ---- self-test -------------------------------------------------------------------

void coax_waveguide_orthogonality_check() {
  const double b = 0.02, a = 0.01;
  const int m_min = 0, m_max = 3, n = 5, p = 2, samples = 71;
  int status = 0;
  // This sets port 2 up anew, so it replaces the data of a guide already held there.
  init_coax_waveguide_eigen_func(b, a, m_min, m_max, n, p, status);

  const std::size_t set_size = coax_full_size(n, m_min, m_max);
  std::vector<double> samples_e(set_size * samples);
  std::vector<double> rho(samples);
  std::vector<double> full(set_size);
  for (int k = 0; k < samples; ++k) {
    // Midpoints of 71 equal strips between the radii: the first is 0.01 + 0.01 / 142 = 0.0100704,
    // the last 0.0199296. The sampling thus stays off the conductors.
    rho[k] = a + (b - a) / (2.0 * samples) + k * (b - a) / samples;
    coax_waveguide_port_basis_fullset(m_min, m_max, n, p, rho[k], full);
    std::copy(full.begin(), full.end(), samples_e.begin() + set_size * k);
  }
  // S(u, v) over the samples; only_slot1 limits the sum to slot 1.
  const auto product = [&](int i1, int m1, int kind1, int i2, int m2, int kind2, bool only_slot1) {
    // The angular integral is put in as a factor, pi for cos squared or sin squared and 2 pi when
    // an order is 0, so only the radius is summed numerically. The weight rho comes from the area
    // element. A mode with itself should give nearly 1, two different modes of one order nearly 0.
    const double f = (m1 != 0 && m2 != 0 ? core::kPi : 2 * core::kPi) * (b - a);
    double sum = 0;
    for (int k = 0; k < samples; ++k) {
      const double* e = samples_e.data() + set_size * k;
      double dot = 0;
      for (int s = 1; s <= (only_slot1 ? 1 : 2); ++s)
        for (int c = 1; c <= 2; ++c)
          dot += e[coax_full_index(c, s, i1, m1, kind1, n, m_min, m_max)] *
                 e[coax_full_index(c, s, i2, m2, kind2, n, m_min, m_max)];
      sum += dot * rho[k];
    }
    return f / samples * sum;
  };
  const auto line = [](std::string text) {
    text += '\n';
    std::fputs(text.c_str(), stdout);
  };
  if (m_min == 0) {
    line(" Orthogonality check: TEM00 vs TE0n/TM0n");
    line("TEM00,TEM00:" + core::fmt_f(product(0, 0, 0, 0, 0, 0, true), 16, 8));
    for (int j = 1; j <= std::min(n, 3); ++j) {
      line("TEM00,TE0n (n=" + core::fmt_i(j, 2) + "):" +
           core::fmt_f(product(0, 0, 0, j, 0, 1, false), 16, 8));
      line("TEM00,TM0n (n=" + core::fmt_i(j, 2) + "):" +
           core::fmt_f(product(0, 0, 0, j, 0, 2, false), 16, 8));
    }
  }
  line("  ");
  line(" Orthogonality check: TEmn vs TMmn");
  const char* labels[4] = {"TE,TE", "TE,TM", "TM,TE", "TM,TM"};
  const int kinds[4][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};
  for (int m1 = m_min; m1 <= std::min(m_max, 5); ++m1)
    for (int m2 = m_min; m2 <= std::min(m_max, 5); ++m2)
      for (int i1 = 1; i1 <= std::min(n, 5); ++i1)
        for (int i2 = 1; i2 <= std::min(n, 5); ++i2) {
          double values[4];
          for (int q = 0; q < 4; ++q)
            values[q] = product(i1, m1, kinds[q][0], i2, m2, kinds[q][1], false);
          // The factor in product holds only for equal orders; modes of different order are
          // orthogonal through the angle, which the radial sum does not show, so those pairs are
          // not printed.
          if (m1 != m2) continue;
          for (int q = 0; q < 4; ++q)
            line(std::string(labels[q]) + " (m1,m2,n1,n2): (" + core::fmt_i(m1, 2) +
                 core::fmt_i(m2, 2) + core::fmt_i(i1, 2) + core::fmt_i(i2, 2) + ")" +
                 core::fmt_f(values[q], 16, 8));
        }
  std::fflush(stdout);
}

}  // namespace vexil::numlib::coax
