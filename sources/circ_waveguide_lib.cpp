// sources/circ_waveguide_lib.cpp — TE and TM modes of a circular waveguide.
#include "sources/circ_waveguide_lib.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "core/constants.hpp"
#include "core/fortran_format.hpp"
#include "numlib/rect_waveguide.hpp"

namespace vexil::sources::circ {

namespace {

// Computes the TE and TM modes of a circular guide from tables of Bessel zeros and normalisation
// factors. init_circ_waveguide_eigen_func must have covered the wanted orders and mode numbers
// first; a mode outside the tables yields zeros, not an error. The mode functions take one
// snapshot of the tables, combine zero and factor with Bessel values at rho, and give either real
// radial patterns, with the azimuthal factor left out, or complex fields at a given phi that
// include medium and wall loss. Table growth runs in a critical section while readers go on
// without a lock.
constexpr double pi_third = 1.0471975511965976;
constexpr double axis_radius = 1e-11;  // below it rho counts as the axis

// One immutable set of the four tables, (n 1..n_alloc, m m_min..m_max), n fastest.
struct Tables {
  int n_alloc = 0;
  // The start range 100 .. -1 is empty on purpose: holds() rejects every order, and the init
  // function recognises a first build by m_max < m_min.
  int m_min = 100;
  int m_max = -1;
  std::vector<double> bes_root, dbes_root, pow_fact_te, pow_fact_tm;

  bool holds(std::int64_t m, std::int64_t n) const {
    return n >= 1 && n <= n_alloc && m >= m_min && m <= m_max;
  }
  // Valid only after holds(m, n), since a smaller n or m would wrap in the unsigned arithmetic.
  // With n_alloc = 5 and m_min = 1, the entry n = 2, m = 3 lies at 1 + 5 * 2 = 11.
  std::size_t at(std::int64_t n, std::int64_t m) const {
    return static_cast<std::size_t>(n - 1) + static_cast<std::size_t>(n_alloc) * static_cast<std::size_t>(m - m_min);
  }
};

// The tables in use are published through `current`; every set ever published
// stays alive in `all_tables` (owned there, changed only inside the lock), so a
// reader holding an older set keeps valid data while a rebuild runs.
const Tables empty_tables;
// Points at the empty set from the start, so readers need no null check before the first
// initialisation.
std::atomic<const Tables*> current{&empty_tables};
std::vector<std::unique_ptr<Tables>> all_tables;

// Shared by jn, djn, ze and zh, which take only x as argument. bessel_zeroes overwrites the order
// in it, so searches in different threads must not overlap; the init function runs its own inside
// the critical section.
ZeroComputation zero_settings;

// The acquire pairs with the release store in the init function, so a reader that sees a new
// pointer also sees its filled tables. Callers load once and pass the reference on, which keeps
// one operation on one set.
const Tables& tables() { return *current.load(std::memory_order_acquire); }

double bessel_j(int m, double x) { return m == 0 ? ::j0(x) : m == 1 ? ::j1(x) : ::jn(m, x); }
double bessel_y(int m, double x) { return m == 0 ? ::y0(x) : m == 1 ? ::y1(x) : ::yn(m, x); }

// omega, medium wave number, omega mu, omega eps and wall-loss factor of a guide.
struct Medium {
  double omega, k, wmu, weps, s;
};

Medium medium(double a, double k0, double eps_r, double mu_r, double sigma) {
  Medium md{};
  md.omega = core::kSpeedOfLight * k0;
  md.k = k0 * std::sqrt(eps_r * mu_r);
  md.wmu = md.omega * kMu0 * mu_r;
  md.weps = md.omega * kEps0 * eps_r;
  // This is the skin depth divided by the radius. A negative sigma selects a perfectly conducting
  // wall and gives s = 0.
  md.s = sigma < 0 ? 0.0 : std::sqrt(2.0 / (sigma * md.wmu)) / a;
  return md;
}

// conj(sqrt(re + loss (1 + j))) with loss >= 0, so that the root's argument has
// the imaginary part +0 for a perfect wall and beta a non-positive one.
std::complex<double> beta_of(double re, double loss) {
  // For a lossless mode below cutoff with re = -9 the root is 3j and beta becomes -3j, which
  // decays along z under exp(-j beta z).
  return std::conj(numlib::principal_sqrt(std::complex<double>(re + loss, loss)));
}

// Zero x and power factor P of a mode that the tables hold with a zero found.
bool mode_constants(const Tables& t, std::int64_t m, std::int64_t n, bool te, double& x, double& p) {
  // The tables are filled with 0 before the search, so x = 0 marks a mode whose zero was not
  // found; it is treated like one outside the tables.
  if (!t.holds(m, n)) return false;
  const std::size_t k = t.at(n, m);
  x = te ? t.dbes_root[k] : t.bes_root[k];
  p = te ? t.pow_fact_te[k] : t.pow_fact_tm[k];
  return x > 0.0;
}

std::complex<double> prop_const_te(const Tables& t, double a, double k, double s, std::int64_t m,
                                   std::int64_t n) {
  double x = 0, p = 0;
  if (!mode_constants(t, m, n, true, x, p)) return 0.0;
  const double kc = x / a, m2 = static_cast<double>(m) * static_cast<double>(m);
  // The denominator is positive because the zeros of J'_m used here exceed m. For m = 0 the second
  // term drops out and only kc^2 remains.
  const double q = kc * kc + k * k * m2 / (x * x - m2);
  return beta_of(k * k - kc * kc, s * q);
}

std::complex<double> prop_const_tm(const Tables& t, double a, double k, double s, std::int64_t m,
                                   std::int64_t n) {
  double x = 0, p = 0;
  if (!mode_constants(t, m, n, false, x, p)) return 0.0;
  const double kc = x / a;
  // Unlike the TE case the loss term holds neither x nor m, so all TM modes of a guide share it.
  return beta_of(k * k - kc * kc, s * k * k);
}

// Radial quantities of one mode at rho: kc, P, J_m(kc rho), A = kc J'_m P and B
// = (m/rho) J_m P (its axis value for rho <= 1e-11); present false (all 0) for
// a mode the tables do not hold.
struct Radial {
  bool present = false;
  double kc = 0, p = 0, j = 0, a = 0, b = 0;
};

Radial radial(const Tables& t, int m, std::int64_t n, bool te, double a, double rho) {
  Radial r;
  double x = 0;
  if (!mode_constants(t, m, n, te, x, r.p)) return r;
  r.present = true;
  r.kc = x / a;
  const double z = r.kc * rho;
  r.j = bessel_j(m, z);
  r.a = r.kc * dbes(m, z) * r.p;
  // On the axis m/rho * J_m would be 0/0 or a division by zero, so the limit is used. J_1(z)
  // behaves as z/2, which leaves kc/2 * P for m = 1; for higher orders the quotient goes to 0, and
  // for m = 0 the factor m removes it.
  if (rho > axis_radius)
    r.b = (m / rho) * r.j * r.p;
  else
    r.b = m == 1 ? 0.5 * r.kc * r.p : 0.0;
  return r;
}

using Pattern = double[2][2];  // [c - 1][t - 1]

// Patterns of the four slots of mode (m, n); all zero for a mode not held.
void slot_patterns(const Tables& t, int m, int n, double a, double rho, Pattern (&e)[4]) {
  // Only the nonzero entries are assigned below, so the others must be cleared first. The index t
  // picks the azimuthal factor: t = 1 goes with cos, t = 2 with sin.
  for (auto& slot : e) slot[0][0] = slot[0][1] = slot[1][0] = slot[1][1] = 0.0;
  const Radial te = radial(t, m, n, true, a, rho);
  const Radial tm = radial(t, m, n, false, a, rho);
  e[0][0][0] = -te.b;  // TE, e_rho ~ cos
  e[0][1][1] = te.a;
  e[2][0][1] = te.b;  // TE, e_rho ~ sin
  e[2][1][0] = te.a;
  // For m = 0 the sine factor vanishes, so both TM slots carry the same cosine entry instead of
  // two polarisations. Since J'_0 = -J_1, the value equals -A, the sign of the second TM slot
  // below and not of the first.
  if (m == 0) {
    const double e_rho = tm.present ? tm.kc * ::j1(tm.kc * rho) * tm.p : 0.0;
    e[1][0][0] = e_rho;
    e[3][0][0] = e_rho;
  } else {
    e[1][0][0] = tm.a;  // TM, e_rho ~ cos
    e[1][1][1] = -tm.b;
    e[3][0][1] = -tm.a;  // TM, e_rho ~ sin
    e[3][1][0] = -tm.b;
  }
}

// The pattern turned by +90 degrees about the axis: (rho, phi) -> (-phi, rho).
void turn(Pattern& e) {
  for (int t = 0; t < 2; ++t) {
    // The rho part is saved because the next statement overwrites it: (3, 4) becomes (-4, 3).
    const double rho_part = e[0][t];
    e[0][t] = -e[1][t];
    e[1][t] = rho_part;
  }
}

void store(const Pattern& e, std::span<double> out, std::size_t first) {
  // Writes a run of four values, component fastest and then t, so `first` must be the index of
  // component 1 and t = 1.
  out[first] = e[0][0];
  out[first + 1] = e[1][0];
  out[first + 2] = e[0][1];
  out[first + 3] = e[1][1];
}

// Divergence of the TE port basis functions: kc^2 J_m(z) P.
double te_divergence(const Tables& t, int m, int n, double a, double rho) {
  // Only TE needs this. Once turned, the TE pattern is minus the gradient of its potential, so its
  // divergence is kc^2 times that potential, while the turned TM pattern is free of divergence. A
  // mode not held gives 0 because all its radial quantities are 0.
  const Radial te = radial(t, m, n, true, a, rho);
  return te.kc * te.kc * te.j * te.p;
}

// `pattern` stores the slot patterns as they are; `basis` turns each by 90 degrees first.
enum class Form { pattern, basis };

int single_order(int m, int n, double a, double rho, Form form, std::span<double> e_tm,
                 std::span<double> e_te, std::span<double> div_tm, std::span<double> div_te,
                 bool with_div) {
  if (n <= 0) return 0;
  // Each mode takes four pattern values and two divergences: n = 5 needs 20 and 10. The sizes are
  // checked before anything is written, so a return of 1 leaves the output untouched.
  const std::size_t need = 4 * static_cast<std::size_t>(n);
  if (e_tm.size() < need || e_te.size() < need) return 1;
  if (with_div && (div_tm.size() < need / 2 || div_te.size() < need / 2)) return 1;
  const Tables& t = tables();
  for (int i = 1; i <= n; ++i) {
    Pattern e[4];
    slot_patterns(t, m, i, a, rho, e);
    if (form == Form::basis) {
      // The single-order functions deliver just the polarisation with e_rho ~ sin, so the first
      // two slots need no turning.
      turn(e[2]);
      turn(e[3]);
    }
    store(e[3], e_tm, circ_pattern_index(1, 1, i));
    store(e[2], e_te, circ_pattern_index(1, 1, i));
    if (with_div) {
      div_tm[circ_div_index(1, i)] = div_tm[circ_div_index(2, i)] = 0.0;
      // The turned TE slot used here derives from a potential with cos, hence the divergence goes
      // to t = 1 and t = 2 stays 0.
      div_te[circ_div_index(1, i)] = te_divergence(t, m, i, a, rho);
      div_te[circ_div_index(2, i)] = 0.0;
    }
  }
  return 0;
}

int full_set(int m1, int m2, int n, double a, double rho, Form form, std::span<double> e,
             std::span<double> div, bool with_div) {
  // An empty mode or order range counts as success and writes nothing.
  if (n <= 0 || m2 < m1) return 0;
  const std::size_t need = circ_pattern_full_size(n, m1, m2);
  if (e.size() < need || (with_div && div.size() < need / 2)) return 1;
  const Tables& t = tables();
  for (int m = m1; m <= m2; ++m)
    for (int i = 1; i <= n; ++i) {
      Pattern p[4];
      slot_patterns(t, m, i, a, rho, p);
      // Slots keep the order of slot_patterns: TE, TM, TE, TM, the first pair with e_rho ~ cos and
      // the second with e_rho ~ sin.
      for (int slot = 1; slot <= 4; ++slot) {
        if (form == Form::basis) turn(p[slot - 1]);
        store(p[slot - 1], e, circ_pattern_full_index(1, 1, i, m, slot, n, m1, m2));
      }
      if (with_div) {
        const double d = te_divergence(t, m, i, a, rho);
        for (int slot = 1; slot <= 4; ++slot)
          for (int tt = 1; tt <= 2; ++tt) div[circ_div_full_index(tt, i, m, slot, n, m1, m2)] = 0.0;
        // After the turn slot 1 derives from a sine potential and slot 3 from a cosine one, so the
        // same radial value lands at t = 2 for the first and at t = 1 for the other. The TM slots
        // 2 and 4 keep the zeros set above.
        div[circ_div_full_index(2, i, m, 1, n, m1, m2)] = d;
        div[circ_div_full_index(1, i, m, 3, n, m1, m2)] = d;
      }
    }
  return 0;
}

using Field = std::complex<double>[3];

// Modal fields of mode (m, n): TE and TM for the azimuthal factors (s, c) =
// (sin m phi, cos m phi), or those of the other polarisation with (s, c) =
// (-cos m phi, sin m phi). Zero for a mode not held.
void modal_fields(const Tables& t, const Medium& md, std::int64_t m, std::int64_t n, double a,
                  double rho, double s, double c, Field& tm, Field& te) {
  for (int k = 0; k < 3; ++k) tm[k] = te[k] = 0.0;
  const int mi = static_cast<int>(m);
  const Radial rte = radial(t, mi, n, true, a, rho);
  if (rte.present) {
    const std::complex<double> beta = prop_const_te(t, a, md.k, md.s, m, n);
    // The TE field is scaled by the root of the wave impedance omega mu / beta, the TM field
    // further down by the root of beta / (omega eps).
    const std::complex<double> r = numlib::principal_sqrt(md.wmu / beta);
    te[0] = r * (rte.b * s);
    te[1] = r * (rte.a * c);
  }
  const Radial rtm = radial(t, mi, n, false, a, rho);
  if (rtm.present) {
    const std::complex<double> beta = prop_const_tm(t, a, md.k, md.s, m, n);
    std::complex<double> r = numlib::principal_sqrt(beta / md.weps);
    // For a mode below cutoff the other branch of the root is taken. The transverse part is
    // proportional to r and the axial part to 1/r, so both change sign together and the mode stays
    // consistent.
    if (rtm.kc > md.k) r = -r;
    const std::complex<double> axial = std::complex<double>(0.0, -rtm.kc * rtm.kc * rtm.p * rtm.j) /
                                       (md.weps * r);
    // For m = 0 the factor s is left out: it would be 0 in one polarisation and -1 in the other.
    // Both calls of e_func_full therefore give the same TM field, whereas the TE field with c =
    // sin 0 is zero. The phi component keeps the 0 set at the top.
    if (m == 0) {
      tm[0] = r * (rtm.kc * ::j1(rtm.kc * rho) * rtm.p);
      tm[2] = axial;
    } else {
      tm[0] = -r * (rtm.a * s);
      tm[1] = -r * (rtm.b * c);
      tm[2] = axial * s;
    }
  }
}

void put(const Field& f, std::span<std::complex<double>> out, std::size_t first, bool axial) {
  out[first] = f[0];
  out[first + 1] = f[1];
  // Without `axial` the third element keeps whatever the caller had there, though the stride stays
  // three.
  if (axial) out[first + 2] = f[2];
}

// (rho, phi) components of the n fields from `first` on turned into (x, y).
void to_cartesian(std::span<std::complex<double>> out, std::size_t first, std::int64_t n,
                  double phi) {
  const double c = std::cos(phi), s = std::sin(phi);
  for (std::int64_t i = 0; i < n; ++i) {
    std::complex<double>* e = out.data() + first + 3 * static_cast<std::size_t>(i);
    // Both components are copied first because the rotation is done in place. At phi = 90 degrees,
    // (e_rho, e_phi) = (1, 0) becomes (0, 1); the axial element is not touched.
    const std::complex<double> e_rho = e[0], e_phi = e[1];
    e[0] = c * e_rho - s * e_phi;
    e[1] = s * e_rho + c * e_phi;
  }
}

int e_func_single(std::int64_t m, std::int64_t n, double a, double k0, double eps_r, double mu_r,
                  double sigma, double rho, double phi, std::span<std::complex<double>> e_tm,
                  std::span<std::complex<double>> e_te, bool axial, bool cartesian) {
  if (n <= 0) return 0;
  // Three components per mode are demanded even when the axial one is not written.
  const std::size_t need = 3 * static_cast<std::size_t>(n);
  if (e_tm.size() < need || e_te.size() < need) return 1;
  const Tables& t = tables();
  const Medium md = medium(a, k0, eps_r, mu_r, sigma);
  const double mphi = static_cast<double>(m) * phi;
  const double s = std::sin(mphi), c = std::cos(mphi);
  for (std::int64_t i = 1; i <= n; ++i) {
    Field tm, te;
    modal_fields(t, md, m, i, a, rho, s, c, tm, te);
    put(tm, e_tm, circ_field_index(1, i), axial);
    put(te, e_te, circ_field_index(1, i), axial);
  }
  if (cartesian) {
    to_cartesian(e_tm, 0, n, phi);
    to_cartesian(e_te, 0, n, phi);
  }
  return 0;
}

int e_func_full(std::int64_t m1, std::int64_t m2, std::int64_t n, double a, double k0, double eps_r,
                double mu_r, double sigma, double rho, double phi,
                std::span<std::complex<double>> out1, std::span<std::complex<double>> out2,
                std::span<std::complex<double>> out3, std::span<std::complex<double>> out4,
                bool axial, bool cartesian) {
  if (n <= 0 || m2 < m1) return 0;
  // The four outputs have equal size: orders 1 to 3 with n = 5 need 3 * 5 * 3 = 45 elements each.
  const std::size_t need = 3 * static_cast<std::size_t>(n) * static_cast<std::size_t>(m2 - m1 + 1);
  if (out1.size() < need || out2.size() < need || out3.size() < need || out4.size() < need) return 1;
  const Tables& t = tables();
  const Medium md = medium(a, k0, eps_r, mu_r, sigma);
  for (std::int64_t m = m1; m <= m2; ++m) {
    const double mphi = static_cast<double>(m) * phi;
    const double s = std::sin(mphi), c = std::cos(mphi);
    for (std::int64_t i = 1; i <= n; ++i) {
      const std::size_t first = circ_field_full_index(1, i, m, n, m1);
      Field tm, te;
      // The pair (-cos, sin) fills out1 and out2 with TM and TE; the pair (sin, cos) fills out3
      // and out4 likewise.
      modal_fields(t, md, m, i, a, rho, -c, s, tm, te);
      put(tm, out1, first, axial);
      put(te, out2, first, axial);
      modal_fields(t, md, m, i, a, rho, s, c, tm, te);
      put(tm, out3, first, axial);
      put(te, out4, first, axial);
    }
  }
  if (cartesian) {
    // Treats the fields of all orders as one gapless run from index 0, which relies on the layout
    // given by circ_field_full_index.
    const std::int64_t count = n * (m2 - m1 + 1);
    for (auto out : {out1, out2, out3, out4}) to_cartesian(out, 0, count, phi);
  }
  return 0;
}

}  // namespace

// ---- tables ---------------------------------------------------------------------

int n_alloc() { return tables().n_alloc; }
// Before the first initialisation the limits read 100 and -1, an empty range that a caller can
// loop over without harm.
int m_min_initialized() { return tables().m_min; }
int m_max_initialized() { return tables().m_max; }

// Takes n before m, the reverse of holds(). A result of 0 means either an entry outside the tables
// or a zero that was not found.
double bes_root(int n, int m) {
  const Tables& t = tables();
  return t.holds(m, n) ? t.bes_root[t.at(n, m)] : 0.0;
}
double dbes_root(int n, int m) {
  const Tables& t = tables();
  return t.holds(m, n) ? t.dbes_root[t.at(n, m)] : 0.0;
}
double pow_fact_te(int n, int m) {
  const Tables& t = tables();
  return t.holds(m, n) ? t.pow_fact_te[t.at(n, m)] : 0.0;
}
double pow_fact_tm(int n, int m) {
  const Tables& t = tables();
  return t.holds(m, n) ? t.pow_fact_tm[t.at(n, m)] : 0.0;
}

ZeroComputation& zero_computation() { return zero_settings; }

// The order comes from the shared settings so that the function fits the one-argument form the
// root search expects.
double jn(double x) { return bessel_j(zero_settings.m_in_zero_computation, x); }
double djn(double x) { return dbes(zero_settings.m_in_zero_computation, x); }

// Its roots are the cutoff wave numbers of the TM modes between two coaxial conductors, zh giving
// those of the TE modes. Here x is a wave number and not a dimensionless zero, because it is
// multiplied by the radii. Order and both radii must be set through zero_computation() first.
double ze(double x) {
  const int m = zero_settings.m_in_zero_computation;
  const double ri = zero_settings.radin_in_zero_computation;
  const double ro = zero_settings.radout_in_zero_computation;
  return bessel_j(m, ri * x) * bessel_y(m, ro * x) - bessel_j(m, ro * x) * bessel_y(m, ri * x);
}

double zh(double x) {
  const int m = zero_settings.m_in_zero_computation;
  const double ri = zero_settings.radin_in_zero_computation;
  const double ro = zero_settings.radout_in_zero_computation;
  return dbes(m, ri * x) * dnes(m, ro * x) - dbes(m, ro * x) * dnes(m, ri * x);
}

void bessel_zeroes(int m, int n, double* zeros_j, double* zeros_dj, int& status) {
  // Must precede the searches, as f_j and f_dj read the order from here.
  zero_settings.m_in_zero_computation = m;
  if (m < 0) {
    status = 1;
    return;
  }
  status = 0;
  if (n <= 0) return;
  constexpr double step = 1.0, end = 10000.0, eps = 1e-11;
  const std::function<double(double)> f_j = &circ::jn, f_dj = &circ::djn;
  // One search; false when it failed (the zero is then not stored).
  const auto search = [&](const std::function<double(double)>& f, double start, double& root) {
    int s = 0;
    const double x = zero(f, start, step, end, eps, s);
    status = s;
    // A failed search leaves its entry as the caller had it and ends that sequence, so the arrays
    // should be zeroed beforehand, as the init function does.
    if (s != 0) return false;
    root = x;
    return true;
  };
  if (m == 1) {
    // The zeros of J'_1 and J_1 alternate; either failure ends both sequences.
    for (int i = 0; i < n; ++i) {
      // The start 1.8 lies just below the first zero of J'_1 at about 1.841. Each later search
      // begins pi/3 past the zero just found and still short of the next: 1.841 + 1.047 = 2.888
      // for the zero of J_1 at 3.832.
      if (!search(f_dj, i == 0 ? 1.8 : zeros_j[i - 1] + pi_third, zeros_dj[i])) return;
      if (!search(f_j, zeros_dj[i] + pi_third, zeros_j[i])) return;
    }
    return;
  }
  // J'_0 also vanishes at x = 0, which is no mode; starting at 2.5 skips it and finds 3.832. For m
  // >= 2 the first zero of J'_m exceeds m, so max(2.5, m) lies below it.
  double start = m == 0 ? 2.5 : std::max(2.5, static_cast<double>(m));
  bool first_found = false;
  for (int i = 0; i < n; ++i) {
    if (!search(f_dj, start, zeros_dj[i])) break;
    if (i == 0) first_found = true;
    // Neighbouring zeros are more than 3 apart, so this step passes the zero just found without
    // jumping over the next.
    start = zeros_dj[i] + 3.0;
  }
  // The zeros of J_m lie beyond the first zero of J'_m (m >= 2).
  start = m == 0 ? 2.0 : (first_found ? zeros_dj[0] : std::max(2.5, static_cast<double>(m)));
  // For m = 0 the search starts at 2.0, below the first zero of J_0 at 2.405. The step of 3 still
  // fits its closest pair: 5.405 lies before 5.520.
  for (int i = 0; i < n; ++i) {
    if (!search(f_j, start, zeros_j[i])) break;
    start = zeros_j[i] + 3.0;
  }
}

void power_factors(int m, int n, const double* zeros_j, const double* zeros_dj, double* p_te,
                   double* p_tm) {
  if (m < 0) return;
  // Integrating cos^2 over the full circle gives 2 pi for m = 0 and pi otherwise; eps_m makes up
  // for this. Together with the roots below, the squared transverse pattern integrates to 1 over
  // the cross-section, whatever the radius.
  const double eps_m = m == 0 ? 1.0 : 2.0;
  const double m2 = static_cast<double>(m) * m;
  for (int i = 0; i < n; ++i) {
    const double xd = zeros_dj[i];
    // The test xd > m keeps the root's argument positive and also catches an entry of 0 left by a
    // failed search, whose factor then becomes 0.
    p_te[i] = xd > m ? std::sqrt(eps_m / (core::kPi * (xd * xd - m2))) / std::fabs(bessel_j(m, xd)) : 0.0;
    const double x = zeros_j[i];
    p_tm[i] = x > 0 ? std::sqrt(eps_m / core::kPi) / (x * std::fabs(dbes(m, x))) : 0.0;
  }
}

void init_circ_waveguide_eigen_func(int m_min, int m_max, int n_max, int& status) {
  status = 0;
  const auto covers = [&](const Tables& t) {
    // An empty order range asks only for enough mode numbers, whatever orders are held.
    return n_max <= t.n_alloc && (m_max < m_min || (m_min >= t.m_min && m_max <= t.m_max));
  };
  // Fast path without the lock: once the tables cover the request, repeated calls cost only a
  // comparison.
  if (covers(tables())) return;
#pragma omp critical(init_circ_waveguide_lib)
  {
    // Another thread may have grown the tables while this one waited.
    const Tables& old = tables();
    if (!covers(old)) {
      auto t = std::make_unique<Tables>();
      // The new set spans the old one and the request, so no mode held before is lost. Holding n
      // to 5 with orders 1 to 3 and asking for n to 8 with orders 6 to 7 gives n to 8 and orders 1
      // to 7, because at() needs a gapless order range.
      t->n_alloc = std::max(old.n_alloc, std::max(n_max, 0));
      if (old.m_max < old.m_min) {
        t->m_min = m_min;
        t->m_max = m_max;
      } else if (m_max < m_min) {
        t->m_min = old.m_min;
        t->m_max = old.m_max;
      } else {
        t->m_min = std::min(old.m_min, m_min);
        t->m_max = std::max(old.m_max, m_max);
      }
      const std::size_t size =
          static_cast<std::size_t>(t->n_alloc) *
          static_cast<std::size_t>(std::max(t->m_max - t->m_min + 1, 0));
      for (auto* v : {&t->bes_root, &t->dbes_root, &t->pow_fact_te, &t->pow_fact_tm})
        v->assign(size, 0.0);
      for (int m = t->m_min; m <= t->m_max; ++m) {
        // With n fastest, the entries of one order are contiguous, so this offset lets both
        // functions below write a whole order through plain pointers.
        const std::size_t col = t->at(1, m);
        bessel_zeroes(m, t->n_alloc, t->bes_root.data() + col, t->dbes_root.data() + col, status);
        power_factors(m, t->n_alloc, t->bes_root.data() + col, t->dbes_root.data() + col,
                      t->pow_fact_te.data() + col, t->pow_fact_tm.data() + col);
      }
      // Ownership is taken before publication, and the store comes only after all orders are
      // filled. Growth of the vector moves the unique_ptrs but not the tables, so published
      // pointers stay valid.
      all_tables.push_back(std::move(t));
      current.store(all_tables.back().get(), std::memory_order_release);
    }
  }
}

// ---- propagation constants and admittances ------------------------------------------

std::complex<double> circ_waveguide_prop_const_te(double a, double k, double s, std::int64_t m,
                                                  std::int64_t n) {
  // Here k is the wave number in the medium and s the wall factor as medium() forms them. A mode
  // not held returns 0.
  return prop_const_te(tables(), a, k, s, m, n);
}

std::complex<double> circ_waveguide_prop_const_tm(double a, double k, double s, std::int64_t m,
                                                  std::int64_t n) {
  return prop_const_tm(tables(), a, k, s, m, n);
}

void circ_waveguide_wave_admittance(double a, double k0, int m, double eps_r, double mu_r,
                                    double sigma, int n, std::vector<std::complex<double>>& y_te,
                                    std::vector<std::complex<double>>& y_tm) {
  if (n <= 0) return;
  // The vectors only grow; elements beyond n in a longer one keep their values.
  if (static_cast<int>(y_te.size()) < n) y_te.resize(n);
  if (static_cast<int>(y_tm.size()) < n) y_tm.resize(n);
  const Tables& t = tables();
  const Medium md = medium(a, k0, eps_r, mu_r, sigma);
  for (int i = 1; i <= n; ++i) {
    y_te[i - 1] = y_tm[i - 1] = 0.0;
    if (!t.holds(m, i)) continue;
    const std::complex<double> b_te = prop_const_te(t, a, md.k, md.s, m, i);
    const std::complex<double> b_tm = prop_const_tm(t, a, md.k, md.s, m, i);
    // The TE admittance is beta / (omega mu), the TM one omega eps / beta. Testing for 0 avoids
    // the TM division when no constant exists, and the entry stays 0.
    if (b_te != 0.0) y_te[i - 1] = b_te / md.wmu;
    if (b_tm != 0.0) y_tm[i - 1] = md.weps / b_tm;
  }
}

// ---- mode fields ----------------------------------------------------------------------

int circ_waveguide_eigen_func_cyl(int m, int n, double a, double rho, std::span<double> e_tm,
                                  std::span<double> e_te) {
  return single_order(m, n, a, rho, Form::pattern, e_tm, e_te, {}, {}, false);
}

int circ_waveguide_eigen_func_cyl_fullset(int m1, int m2, int n, double a, double rho,
                                          std::span<double> e) {
  return full_set(m1, m2, n, a, rho, Form::pattern, e, {}, false);
}

int circ_waveguide_port_basis(int m, int n, double a, double rho, std::span<double> b_tm,
                              std::span<double> b_te) {
  return single_order(m, n, a, rho, Form::basis, b_tm, b_te, {}, {}, false);
}

int circ_waveguide_port_basis_fullset(int m1, int m2, int n, double a, double rho,
                                      std::span<double> b) {
  return full_set(m1, m2, n, a, rho, Form::basis, b, {}, false);
}

int circ_waveguide_port_basis_div(int m, int n, double a, double rho, std::span<double> b_tm,
                                  std::span<double> b_te, std::span<double> div_tm,
                                  std::span<double> div_te) {
  return single_order(m, n, a, rho, Form::basis, b_tm, b_te, div_tm, div_te, true);
}

int circ_waveguide_port_basis_div_fullset(int m1, int m2, int n, double a, double rho,
                                          std::span<double> b, std::span<double> div) {
  return full_set(m1, m2, n, a, rho, Form::basis, b, div, true);
}

int circ_waveguide_e_func_cyl(std::int64_t m, std::int64_t n, double a, double k0, double eps_r,
                              double mu_r, double sigma, double rho, double phi,
                              std::span<std::complex<double>> e_tm,
                              std::span<std::complex<double>> e_te, bool axial) {
  return e_func_single(m, n, a, k0, eps_r, mu_r, sigma, rho, phi, e_tm, e_te, axial, false);
}

int circ_waveguide_e_func(std::int64_t m, std::int64_t n, double a, double k0, double eps_r,
                          double mu_r, double sigma, double rho, double phi,
                          std::span<std::complex<double>> e_tm,
                          std::span<std::complex<double>> e_te, bool axial) {
  return e_func_single(m, n, a, k0, eps_r, mu_r, sigma, rho, phi, e_tm, e_te, axial, true);
}

int circ_waveguide_e_func_cyl_fullset(int m1, int m2, std::int64_t n, double a, double k0,
                                      double eps_r, double mu_r, double sigma, double rho,
                                      double phi, std::span<std::complex<double>> out1,
                                      std::span<std::complex<double>> out2,
                                      std::span<std::complex<double>> out3,
                                      std::span<std::complex<double>> out4, bool axial) {
  return e_func_full(m1, m2, n, a, k0, eps_r, mu_r, sigma, rho, phi, out1, out2, out3, out4, axial,
                     false);
}

int circ_waveguide_e_func_fullset(std::int64_t m1, std::int64_t m2, std::int64_t n, double a,
                                  double k0, double eps_r, double mu_r, double sigma, double rho,
                                  double phi, std::span<std::complex<double>> out1,
                                  std::span<std::complex<double>> out2,
                                  std::span<std::complex<double>> out3,
                                  std::span<std::complex<double>> out4, bool axial) {
  return e_func_full(m1, m2, n, a, k0, eps_r, mu_r, sigma, rho, phi, out1, out2, out3, out4, axial,
                     true);
}

// ---- self-check -------------------------------------------------------------------------

void circ_waveguide_orthogonality_check() {
  constexpr double a = 0.02;
  constexpr int m1 = 1, m2 = 3, n = 5, samples = 71;
  int status = 0;
  init_circ_waveguide_eigen_func(m1, m2, n, status);

  const std::size_t set_size = circ_pattern_full_size(n, m1, m2);
  std::vector<double> basis(set_size * samples);
  std::vector<double> rho(samples);
  for (int i = 0; i < samples; ++i) {
    // Midpoint samples keep clear of the axis and the wall: the first lies at 0.5 * 0.02 / 71,
    // about 0.00014.
    rho[i] = (i + 0.5) * a / samples;
    circ_waveguide_port_basis_fullset(m1, m2, n, a, rho[i],
                                      std::span<double>(basis).subspan(set_size * i, set_size));
  }
  // Inner product of slot p of (n_p, m_p) and slot q of (n_q, m_q) over the samples.
  const auto product = [&](int slot_p, int n_p, int m_p, int slot_q, int n_q, int m_q) {
    // Holds the azimuthal integral, pi or 2 pi, and the radial step; the factor rho of the area
    // element enters in the sum.
    const double w = (m_p != 0 && m_q != 0 ? core::kPi : 2 * core::kPi) * a / samples;
    double sum = 0;
    for (int i = 0; i < samples; ++i) {
      const double* b = basis.data() + set_size * i;
      double dot = 0;
      for (int t = 1; t <= 2; ++t)
        for (int c = 1; c <= 2; ++c)
          dot += b[circ_pattern_full_index(c, t, n_p, m_p, slot_p, n, m1, m2)] *
                 b[circ_pattern_full_index(c, t, n_q, m_q, slot_q, n, m1, m2)];
      sum += rho[i] * dot;
    }
    return w * sum;
  };
  std::fputs(" \n Orthogonality check: TEmn vs TMmn\n", stdout);
  static const char* const labels[4] = {"TE,TE", "TE,TM", "TM,TE", "TM,TM"};
  static const int slots[4][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}};  // TE slot 1, TM slot 2
  for (int ma = m1; ma <= std::min(m2, 5); ++ma)
    for (int mb = m1; mb <= std::min(m2, 5); ++mb) {
      // Different orders are orthogonal through their azimuthal factors, which this radial sum
      // does not integrate, so only equal orders give a meaningful value.
      if (ma != mb) continue;
      for (int na = 1; na <= std::min(n, 5); ++na)
        for (int nb = 1; nb <= std::min(n, 5); ++nb)
          for (int q = 0; q < 4; ++q) {
            std::string line = std::string(labels[q]) + " (m1,m2,n1,n2): (";
            for (int v : {ma, mb, na, nb}) core::append_i(line, v, 2);
            line += ")";
            // With the normalisation of power_factors the product should come close to 1 for a
            // mode with itself and close to 0 for two different modes, up to the error of the
            // midpoint sum.
            core::append_f(line, product(slots[q][0], na, ma, slots[q][1], nb, mb), 16, 8);
            line += '\n';
            std::fputs(line.c_str(), stdout);
          }
    }
  std::fflush(stdout);
}

}  // namespace vexil::sources::circ
