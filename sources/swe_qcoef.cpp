// sources/swe_qcoef.cpp — spherical-wave coefficients from sphere samples: a
// probe responding to the azimuthal probe indices mu = +1 and -1, an FFT in phi,
// the theta integration as a convolution with the Fourier coefficients of
// |sin theta|, sums over the rotation coefficients at pi/2 and per polar index
// the inversion of the 2 x 2 matrix of probe response constants.
#include "sources/swe_qcoef.hpp"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "fieldlib/fft.hpp"
#include "objman/om_error.hpp"

namespace vexil::sources {

namespace {

using C = std::complex<double>;
constexpr C kI(0.0, 1.0);
constexpr char kTag[] = "SWE_QCOEF";
// The single-precision constants 0.001 and 1.0e17 as used: the share of the
// power the two highest polar indices may carry, and the largest determinant
// of a response matrix that is inverted.
constexpr double kTruncationShare = static_cast<double>(0.001f);
constexpr double kDetLimit = static_cast<double>(1.0e17f);

// Work units (about one multiply-add each) for the progress estimate.
constexpr std::int64_t kTrigUnits = 8;      // a sine and cosine pair
constexpr std::int64_t kModeUnitsM0 = 1;    // a step of the m = 0 sums
constexpr std::int64_t kModeUnitsM = 3;     // a step of the recurrence for m >= 1

core::LoopClock progress_clock = &core::loop_wall_clock;
core::LoopEstimateSink progress_sink = &core::loop_estimate_to_timer_tree;
SweQcoefProgress last_progress;

// Units of one transform of n values: n log2 n for a power of two, else n (p + 2)
// per radix-p pass as fieldlib's mixed radix factors n, with the roots of a
// radix above 64 made as it goes (2 + p/32 sine and cosine pairs per value).
std::int64_t fft_units(int n) {
  if (n <= 1) return 0;
  const std::int64_t values = n;
  if ((n & (n - 1)) == 0) {
    std::int64_t bits = 0;
    while ((std::int64_t{1} << bits) < n) ++bits;
    return values * bits;
  }
  std::int64_t units = 0;
  fieldlib::fft_radix_passes(n, [&](int p) {
    units += values * (p + 2);
    if (p > 64) units += values * (2 + p / 32) * kTrigUnits;
  });
  return units;
}

// Units of the phi transform of one sample array.
std::int64_t phi_units(int n_theta, int n_phi) {
  return static_cast<std::int64_t>(n_phi) * fft_units(n_theta) + static_cast<std::int64_t>(n_theta) * fft_units(n_phi);
}
// Units of the theta integration of one column pair.
std::int64_t column_pair_units(int n_theta) {
  const int k_period = 2 * n_theta - 2;
  return fft_units(k_period) + 2 * fft_units(2 * k_period) + 2 * static_cast<std::int64_t>(k_period) * 3;
}
// Column pairs (q, q + 1) the theta integration works on.
bool column_pair_needed(int q, int n_phi, int mmax) { return q <= mmax || q >= n_phi - mmax - 1; }
// Units of the sums of azimuthal index m.
std::int64_t mode_units(int nmax, int m) {
  std::int64_t steps = 0;
  if (m == 0) {
    for (int n = 1; n <= nmax; ++n) steps += (n + 1) / 2;
    return steps * kModeUnitsM0;
  }
  for (int n = m; n <= nmax; ++n) steps += n + 1;
  return steps * kModeUnitsM;
}

// i^k for any integer k.
C i_pow(int k) {
  switch (((k % 4) + 4) % 4) {
    case 0: return {1.0, 0.0};
    case 1: return {0.0, 1.0};
    case 2: return {-1.0, 0.0};
    default: return {0.0, -1.0};
  }
}

// Working arrays of one expansion.
struct Work {
  std::vector<C> p, pi, h, hc, w, fft;
  std::vector<double> a, r, d0, d1;
};

// The power-normalisation word, compared blank-padded.
bool power_norm_on(const std::string& word) { return core::trim_right(word) == "on"; }

int refuse(int obj_no, const std::string& text) {
  objman::om_error(obj_no, kTag, "FATAL", text);
  return 1;
}

std::string table_line(int index, double power, double accumulated) {
  std::string s = core::fmt_i(index, 8);
  core::append_es(s, power, 16, 7);
  core::append_es(s, accumulated, 16, 7);
  return s;
}
std::string table_line(int index, double power, double accumulated, double rest) {
  std::string s = table_line(index, power, accumulated);
  core::append_es(s, rest, 16, 7);
  return s;
}

// Theta weights: the transform of the Fourier coefficients of |sin theta|
// (length L = 2K, FFT order, nonzero at even indices up to +-K).
void pis(int k_period, Work& wk) {
  const int l = 2 * k_period;
  std::fill(wk.w.begin(), wk.w.end(), C(0.0));
  wk.w[0] = 2.0;
  for (int j = 2; j <= k_period; j += 2) {
    const double v = -2.0 / (static_cast<double>(j) * j - 1.0);
    wk.w[j] = v;
    wk.w[l - j] = v;
  }
  const int nl[1] = {l};
  fieldlib::fourth(wk.w.data(), nl, 1, 1, 1, wk.fft.data());
  for (int k = 0; k < l; ++k) wk.r[k] = wk.w[k].real();
}

// Theta integration of the phi-transformed array x, for the column pairs
// (q, q + 1) that some |m| <= M needs: column q (even m) extended with odd,
// column q + 1 (odd m) with even symmetry, both in one complex sequence.
void piw(std::vector<C>& x, int n_theta, int n_phi, int nmax, int mmax, Work& wk, core::LoopProgress& progress) {
  const int k_period = 2 * n_theta - 2;
  const int l = 2 * k_period;
  const int half = k_period / 2;
  const int nk[1] = {k_period};
  const int nl[1] = {l};
  std::vector<C>& w = wk.w;
  for (int q = 0; q < n_phi; q += 2) {
    if (!column_pair_needed(q, n_phi, mmax)) continue;
    C* even_col = x.data() + static_cast<std::size_t>(n_theta) * q;  // column q
    C* odd_col = even_col + n_theta;                                  // column q + 1
    w[0] = odd_col[0];
    for (int t = 1; t <= n_theta - 2; ++t) {
      w[t] = even_col[t] + odd_col[t];
      w[k_period - t] = odd_col[t] - even_col[t];
    }
    w[n_theta - 1] = odd_col[n_theta - 1];
    fieldlib::fourth(w.data(), nk, 1, -1, 1, wk.fft.data());
    progress.add(fft_units(k_period));
    progress.poll();
    w[half] *= 0.5;
    // Pad to length L: the upper half moves to the end (the halved middle
    // term then stands at +K/2 and at -K/2), zeros in between.
    for (int j = 1; j <= half; ++j) w[l - j] = w[k_period - j];
    for (int j = half + 1; j < 3 * half; ++j) w[j] = 0.0;
    fieldlib::fourth(w.data(), nl, 1, 1, 1, wk.fft.data());
    progress.add(fft_units(l));
    progress.poll();
    for (int k = 0; k < l; ++k) w[k] *= wk.r[k];
    fieldlib::fourth(w.data(), nl, 1, -1, 1, wk.fft.data());
    progress.add(fft_units(l) + 2 * static_cast<std::int64_t>(k_period) * 3);
    progress.poll();
    even_col[0] = 0.0;
    odd_col[0] = w[0];
    for (int t = 1; t <= nmax; ++t) {
      const C plus = w[t];
      const C minus = w[l - t];
      odd_col[t] = (plus + minus) / 2.0;
      even_col[t] = (plus - minus) / 2.0;
    }
  }
}

// Probe response constants of a far-field pattern.
void farc(int nmax, Work& wk) {
  for (int n = 1; n <= nmax; ++n) {
    const C x = 0.5 * std::sqrt(2.0 * n + 1.0) * i_pow(-(n + 2));
    C* p = wk.p.data() + 4 * (n - 1);
    p[0] = x;
    p[1] = x;
    p[2] = x;
    p[3] = -x;
  }
}

// Probe response constants on a sphere of k r = x (spherical Hankel functions
// of the first kind, upward recurrence).
void nearc(int nmax, double x, Work& wk) {
  std::vector<C>& h = wk.h;
  const double s = std::sin(x), c = std::cos(x);
  h[0] = C(s / x, -c / x);
  h[1] = C(s / (x * x) - c / x, -(c / (x * x) + s / x));
  for (int k = 2; k <= nmax + 1; ++k) h[k] = ((2.0 * k - 1.0) / x) * h[k - 1] - h[k - 2];
  // hc[k - 1] = H(k) = (2k - 1) (-i)^(k-1) h(k-1), k = 1..N+2.
  for (int k = 1; k <= nmax + 2; ++k) wk.hc[k - 1] = (2.0 * k - 1.0) * i_pow(-(k - 1)) * h[k - 1];
  const std::vector<double>& a = wk.a;
  for (int n = 1; n <= nmax; ++n) {
    const float c1 = std::sqrt(static_cast<float>(2 * n + 1)) / static_cast<float>(n * (n + 1));
    const C f = 0.125 * static_cast<double>(c1) * i_pow(n + 1);
    const double c2 = static_cast<float>((2.0 * n + 2.0) * a[1] * a[n - 1] * a[0] / a[n] / (2.0 * n + 1.0));
    const double c3 = static_cast<float>(-2.0 * n * a[0] * a[n] * a[1] / a[n + 1] / (2.0 * n + 3.0));
    const C hn = wk.hc[n - 1];
    const C hn2 = wk.hc[n + 1];
    const C sum = c2 * hn + c3 * hn2;
    const C t1 = 2.0 * kI * x * sum;
    const C t2 = (2.0 * n + 2.0) * c2 * hn - 2.0 * n * c3 * hn2;
    C* p = wk.p.data() + 4 * (n - 1);
    p[0] = t1 * f;
    p[2] = t1 * f;
    p[1] = t2 * f;
    p[3] = -t2 * f;
  }
}

// Scaled inverses of the 2 x 2 response matrices; a singular or huge matrix
// gives zero coefficients for its n.
void invert(int nmax, int n_phi, int k_period, Work& wk) {
  const double s = 2.0 * n_phi * (2.0 * k_period) * k_period;
  for (int n = 1; n <= nmax; ++n) {
    const C* p = wk.p.data() + 4 * (n - 1);
    C* pi = wk.pi.data() + 4 * (n - 1);
    const C det = (p[3] * p[0] - p[2] * p[1]) * s / (2.0 * n + 1.0);
    if (std::abs(det.real()) > kDetLimit || std::abs(det.imag()) > kDetLimit || std::abs(det) == 0.0) {
      std::fill(pi, pi + 4, C(0.0));
      continue;
    }
    pi[0] = p[3] / det;
    pi[1] = -p[2] / det;
    pi[2] = -p[1] / det;
    pi[3] = p[0] / det;
  }
}

void truncation_warning(int obj_no, bool user_limited) {
  std::vector<std::string> lines = {"The power content of the two highest order modes of n",
                                    "is greater than 0.1% of the total power.",
                                    "This may be due to noise in field data or"};
  if (user_limited) lines.push_back("too small truncation value or");
  for (const std::string& line : lines) core::kal_lsi_error_line_add(line);
  core::kal_lsi_error_line_add("insufficient sample spacing.");
  core::kal_lsi_error_line_add("%");
  const std::string bangs(53, '!');
  core::write_log("");
  core::write_log(bangs);
  for (const std::string& line : lines) core::write_log(line);
  core::write_log("insufficient sample spacing.");
  core::write_log(bangs);
  objman::om_error(obj_no, kTag, "WARNING", "-------");
}

// The sample arrays of one expansion; column q of an array holds phi index q.
struct Samples {
  std::vector<C>& e_theta;
  std::vector<C>& e_phi;
  int n_theta;
  int n_phi;
  // Row t, azimuthal index m (columns m >= 0 first, then m < 0 from the end).
  std::size_t at(int t, int m) const {
    return static_cast<std::size_t>(n_theta) * (m >= 0 ? m : n_phi + m) + t;
  }
  C jp(int t, int m) const { return e_theta[at(t, m)]; }
  C jm(int t, int m) const { return e_phi[at(t, m)]; }
};

// The limits N and M of the expansion (coef.nmax >= 1 and coef.mmax >= 0 cap
// them) and the set's sizes.
void set_limits(int n_theta, int n_phi, bool near_field, double kr, SweCoef& coef) {
  int nmax = n_theta - 1;
  if (near_field) nmax = std::min(nmax, static_cast<int>(kr + 10.0));
  if (coef.nmax >= 1) nmax = std::min(nmax, coef.nmax);
  int mmax = n_phi / 2 - 1;
  if (coef.mmax >= 0) mmax = std::min(mmax, coef.mmax);
  mmax = std::min(mmax, nmax);
  coef.nmax = nmax;
  coef.mmax = mmax;
  coef.nq = nqtotl(nmax, mmax);
  coef.n_theta_period = 2 * n_theta - 2;
  coef.power = 0.0;
}

// The set's arrays and the working arrays; 1 when memory runs out.
int allocate(int n_phi, SweCoef& coef, Work& wk) {
  const int nmax = coef.nmax, mmax = coef.mmax;
  const int l = 2 * coef.n_theta_period;
  try {
    coef.skip_m.assign(mmax + 1, false);
    coef.q.assign(coef.nq, C(0.0));
    coef.power_m.assign(mmax + 1, 0.0);
    coef.power_n.assign(nmax, 0.0);
    coef.nmax_m.assign(mmax + 1, 0);
    wk.p.resize(4 * nmax);
    wk.pi.resize(4 * nmax);
    wk.h.resize(nmax + 2);
    wk.hc.resize(nmax + 2);
    wk.a.resize(nmax + 2);
    wk.r.resize(l);
    wk.w.resize(l);
    wk.d0.resize(nmax);
    wk.d1.resize(nmax);
    wk.fft.resize(std::max(l, n_phi));
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

// The samples turned into Fourier coefficients in phi and theta: the probe
// components mu = +1 (e_theta) and mu = -1 (e_phi), their phi transforms
// (column q holds m = q for q < n_phi/2, else m = q - n_phi) and the theta
// integration, after which row t of column m carries Fourier index t.
void transform_samples(Samples& x, int nmax, int mmax, Work& wk, core::LoopProgress& progress) {
  const int n_theta = x.n_theta, n_phi = x.n_phi;
  const std::size_t n_samples = static_cast<std::size_t>(n_theta) * n_phi;
  for (std::size_t i = 0; i < n_samples; ++i) {
    const C et = x.e_theta[i], ep = x.e_phi[i];
    x.e_theta[i] = et - kI * ep;
    x.e_phi[i] = et + kI * ep;
  }
  const int nn[2] = {n_theta, n_phi};
  fieldlib::fourth(x.e_theta.data(), nn, 2, -1, 1, wk.fft.data());
  progress.add(phi_units(n_theta, n_phi));
  progress.poll();
  fieldlib::fourth(x.e_phi.data(), nn, 2, -1, 1, wk.fft.data());
  progress.add(phi_units(n_theta, n_phi));
  progress.poll();
  const int k_period = 2 * n_theta - 2;
  pis(k_period, wk);
  progress.add(fft_units(2 * k_period));
  progress.poll();
  piw(x.e_theta, n_theta, n_phi, nmax, mmax, wk, progress);
  piw(x.e_phi, n_theta, n_phi, nmax, mmax, wk, progress);
  for (int q = 0; q < n_phi; ++q) {
    x.e_theta[static_cast<std::size_t>(n_theta) * q] *= 0.5;
    x.e_phi[static_cast<std::size_t>(n_theta) * q] *= 0.5;
  }
}

// The coefficients of m = 0: per n a sum over the Fourier rows m' = n, n - 2, ...
// weighted by the table a, through the inverse response matrix of n.
void azimuthal_zero(const Samples& x, SweCoef& coef, const Work& wk) {
  const std::vector<double>& a = wk.a;
  const int nmax = coef.nmax;
  double power_m0 = 0.0;
  for (int n = nmax; n >= 1; --n) {
    C s1 = 0.0, s2 = 0.0;
    const double rn = std::sqrt(n * (n + 1.0));
    for (int mp = n; mp > 0; mp -= 2) {
      const double c = mp * a[(n + mp) / 2] * a[(n - mp) / 2] / rn;
      s1 += c * x.jp(mp, 0);
      s2 += c * x.jm(mp, 0);
    }
    const C* pi = wk.pi.data() + 4 * (n - 1);
    const C q1 = kI * (pi[0] * s1 - pi[2] * s2);
    const C q2 = kI * (pi[1] * s1 - pi[3] * s2);
    coef.q[2 * n - 2] = q1;
    coef.q[2 * n - 1] = q2;
    const double pw = std::norm(q1) + std::norm(q2);
    coef.power_n[n - 1] += pw;
    power_m0 += pw;
  }
  coef.power_m[0] = power_m0;
  coef.nmax_m[0] = nmax;
}

// The coefficients of one m >= 1 through the rotation coefficients
// Delta(n; m', m) at pi/2, by downward recurrence in m' from the start tables
// d0 (advanced here to m) and d1.
void azimuthal_index(const Samples& x, int m, SweCoef& coef, Work& wk) {
  const int nmax = coef.nmax;
  const C phase_plus = i_pow(-(m - 1));
  const C phase_minus = i_pow(m - 1);
  const std::size_t start = nqtotl(nmax, m - 1);
  double power_of_m = 0.0;
  for (int n = nmax; n >= m; --n) {
    wk.d0[n - 1] *= std::sqrt((n - m + 1.0) / (n + m));
    double dm = wk.d0[n - 1], d1 = wk.d1[n - 1];
    double dm_prev = 0.0, d1_prev = 0.0, f_prev = 0.0;
    double w = dm * d1;
    C u1 = w * x.jp(n, m), u2 = w * x.jm(n, m), u3 = w * x.jp(n, -m), u4 = w * x.jm(n, -m);
    double sign = -1.0;
    for (int mp = n; mp >= 1; --mp) {
      const double f = std::sqrt((n + mp) * (n - mp + 1.0));
      const double dm_new = -(2.0 * m * dm + f_prev * dm_prev) / f;
      const double d1_new = -(2.0 * d1 + f_prev * d1_prev) / f;
      dm_prev = dm;
      dm = dm_new;
      d1_prev = d1;
      d1 = d1_new;
      f_prev = f;
      w = dm * d1;
      const int row = mp - 1;
      u1 += w * x.jp(row, m);
      u4 += w * x.jm(row, -m);
      u2 += sign * w * x.jm(row, m);
      u3 += sign * w * x.jp(row, -m);
      sign = -sign;
    }
    const C* pi = wk.pi.data() + 4 * (n - 1);
    C* block = coef.q.data() + start + 4 * (n - m);
    block[2] = phase_plus * (pi[0] * u1 - pi[2] * u2);   // Q(1, m, n)
    block[3] = phase_plus * (pi[1] * u1 - pi[3] * u2);   // Q(2, m, n)
    block[0] = phase_minus * (pi[2] * u4 - pi[0] * u3);  // Q(1, -m, n)
    block[1] = phase_minus * (pi[3] * u4 - pi[1] * u3);  // Q(2, -m, n)
    const double pw = std::norm(block[0]) + std::norm(block[1]) + std::norm(block[2]) + std::norm(block[3]);
    coef.power_n[n - 1] += pw;
    power_of_m += pw;
  }
  coef.power_m[m] = power_of_m;
  coef.nmax_m[m] = nmax;
}

// The expansion itself: the coefficients q of coef with their powers per m
// and per n, and coef.power their sum (no report but the progress and the
// terminal's progress line). The samples are overwritten.
void expand(Samples& x, bool near_field, double kr, SweCoef& coef, Work& wk) {
  const int nmax = coef.nmax, mmax = coef.mmax;
  // The progress over the transforms and sums, kept as the last progress.
  last_progress = SweQcoefProgress{};
  core::LoopProgress progress(swe_qcoef_work_units(x.n_theta, x.n_phi, nmax, mmax), progress_clock,
                              progress_sink);
  struct KeepProgress {
    const core::LoopProgress& p;
    ~KeepProgress() {
      last_progress = {p.total(), p.finished(), p.estimates_made(), p.first_estimate(), p.last_estimate()};
    }
  } keep{progress};

  transform_samples(x, nmax, mmax, wk, progress);
  // The table a, the probe response constants and their inverses.
  binoma(nmax, wk.a);
  if (near_field) nearc(nmax, kr, wk);
  else farc(nmax, wk);
  invert(nmax, x.n_phi, coef.n_theta_period, wk);

  azimuthal_zero(x, coef, wk);
  progress.add(mode_units(nmax, 0));
  progress.poll();
  double power = coef.power_m[0];
  // Start tables of the recurrence in m'.
  for (int n = 1; n <= nmax; ++n) {
    wk.d0[n - 1] = std::sqrt(wk.a[n]);
    wk.d1[n - 1] = std::sqrt(wk.a[n]) * std::sqrt(n / (n + 1.0));
  }
  for (int m = 1; m <= mmax; ++m) {
    azimuthal_index(x, m, coef, wk);
    progress.add(mode_units(nmax, m));
    progress.poll();
    power += coef.power_m[m];
    core::write_screen_cr("  expansion in spherical modes: M =" + core::fmt_count(m, 4) + " /" + core::fmt_count(mmax, 4));
  }
  if (mmax >= 1) core::write_screen_cr("  expansion in spherical modes:       completed");
  core::write_screen("    ");
  coef.power = power;
}

// ---- the power report ------------------------------------------------------

// Power per azimuthal index as expanded, with the running sum.
void write_azimuthal_table(const SweCoef& coef, bool normalise) {
  core::write_log(" ");
  core::write_log(normalise ? "   Unnormalized Power/(4*pi watt) in each Azimuthal mode"
                            : "      Power/(4*pi watt) in each Azimuthal mode");
  core::write_log("       M       Power        Accumulated");
  double power = 0.0;
  for (int m = 0; m <= coef.mmax; ++m) {
    power += coef.power_m[m];
    core::write_log(table_line(m, coef.power_m[m], power));
  }
}

// Scales the coefficients and their powers to a total power of 1 (coef.power > 0).
void normalise_to_unit_power(SweCoef& coef) {
  const double power = coef.power;
  const double f = 1.0 / std::sqrt(power);
  for (C& v : coef.q) v *= f;
  for (double& v : coef.power_n) v /= power;
  for (double& v : coef.power_m) v /= power;
}

// Power per azimuthal index after the normalisation, with what is left of 1;
// coef.power becomes the normalised sum.
void write_normalised_azimuthal_table(SweCoef& coef) {
  core::write_log(" ");
  core::write_log("   Normalized Power");
  core::write_log(" ");
  core::write_log("      Power/(4*pi watt) in each Azimuthal mode");
  core::write_log("       M       Power        Accumulated    1.-Accumulated");
  double power = 0.0;
  for (int m = 0; m <= coef.mmax; ++m) {
    power += coef.power_m[m];
    core::write_log(table_line(m, coef.power_m[m], power, 1.0 - power));
  }
  coef.power = power;
}

// Power per polar index with what is left of the total (1 when normalised);
// coef.power becomes the sum over the polar indices.
void write_polar_table(SweCoef& coef, bool normalise) {
  const double total = coef.power;
  core::write_log("");
  if (normalise) {
    core::write_log("      Power/(4*pi watt) in each Polar mode");
    core::write_log("       N       Power        Accumulated    1.-Accumulated");
  } else {
    core::write_log("      Power in each Polar mode");
    core::write_log("       N       Power        Accumulated    Total-Accumulated");
  }
  double power = 0.0;
  for (int n = 1; n <= coef.nmax; ++n) {
    power += coef.power_n[n - 1];
    const double rest = std::max(0.0, (normalise ? 1.0 : total) - power);
    core::write_log(table_line(n, coef.power_n[n - 1], power, rest));
  }
  coef.power = power;
}

}  // namespace

std::int64_t swe_qcoef_work_units(int n_theta, int n_phi, int nmax, int mmax) {
  const int k_period = 2 * n_theta - 2;
  std::int64_t units = 2 * phi_units(n_theta, n_phi) + fft_units(2 * k_period);
  for (int q = 0; q < n_phi; q += 2)
    if (column_pair_needed(q, n_phi, mmax)) units += 2 * column_pair_units(n_theta);
  for (int m = 0; m <= mmax; ++m) units += mode_units(nmax, m);
  return units;
}

SweQcoefProgress swe_qcoef_last_progress() { return last_progress; }

void swe_qcoef_progress_hooks(core::LoopClock clock, core::LoopEstimateSink sink) {
  progress_clock = clock != nullptr ? clock : &core::loop_wall_clock;
  progress_sink = sink != nullptr ? sink : &core::loop_estimate_to_timer_tree;
}

int nqtotl(int n, int m) {
  if (m < 0 || n < 1 || m > n) return 0;
  return 2 * n + 2 * m * (2 * n - m + 1);
}

int nqcoef(int n, int m) {
  if (m < 0 || n < 1 || m > n) return 0;
  return m == 0 ? 2 * n : 4 * (n - m + 1);
}

double powfac(int n, int m) {
  double f = std::sqrt(n * (n + 1.0) / (2.0 * n + 1.0));
  for (int i = 1; i <= m; ++i) f *= std::sqrt((n + i) * (n - i + 1.0));
  return f;
}

// Exact integers up to k = 14, then a(k) = a(k-1)(2k-1)/(2k).
void binoma(int n, std::vector<double>& a) {
  a.assign(n + 2, 0.0);
  a[0] = 1.0;
  long long num = 1;
  long long den = 1;
  for (int k = 1; k <= n + 1; ++k) {
    if (k <= 14) {
      num = num * 2 * (2 * k - 1) / k;
      den *= 4;
      a[k] = static_cast<double>(num) / static_cast<double>(den);
    } else {
      a[k] = a[k - 1] * (2.0 * k - 1.0) / (2.0 * k);
    }
  }
}

int swe_qcoef(int obj_no, std::vector<C>& e_theta, std::vector<C>& e_phi, int n_theta, int n_phi,
              bool near_field, double kr, const std::string& power_norm, SweCoef& coef) {
  if (n_theta < 2 || n_phi < 4 || n_phi % 2 != 0) {
    core::kal_lsi_error_line_add("Illegal number of field samples: n_theta = " + core::fmt_i(n_theta, 0) +
                                 ", n_phi = " + core::fmt_i(n_phi, 0));
    core::kal_lsi_error_line_add("      Requirement : n_theta >= 2, n_phi even and n_phi >= 4");
    return refuse(obj_no, "Wrong number of field samples");
  }
  const std::size_t n_samples = static_cast<std::size_t>(n_theta) * n_phi;
  if (e_theta.size() < n_samples || e_phi.size() < n_samples)
    return refuse(obj_no, "Fewer field samples than n_theta x n_phi");
  if (near_field && !(kr > 0.0)) return refuse(obj_no, "Near-field samples need k r > 0");

  const bool user_limited = coef.nmax >= 1;
  set_limits(n_theta, n_phi, near_field, kr, coef);
  Work wk;
  if (allocate(n_phi, coef, wk) != 0) return refuse(obj_no, "Could not allocate enough memory for field data");
  Samples x{e_theta, e_phi, n_theta, n_phi};
  expand(x, near_field, kr, coef, wk);

  // The power tables; a normalised expansion is scaled to a total power of 1
  // between the azimuthal table and the normalised tables.
  const bool normalise = power_norm_on(power_norm);
  write_azimuthal_table(coef, normalise);
  if (normalise) {
    if (!(coef.power > 0.0)) return refuse(obj_no, "No power in field");
    normalise_to_unit_power(coef);
    write_normalised_azimuthal_table(coef);
  }
  write_polar_table(coef, normalise);

  // The two highest polar indices should carry next to no power.
  double top = coef.power_n[coef.nmax - 1];
  if (coef.nmax >= 2) top += coef.power_n[coef.nmax - 2];
  if (top > kTruncationShare * coef.power) truncation_warning(obj_no, user_limited);
  return 0;
}

}  // namespace vexil::sources
