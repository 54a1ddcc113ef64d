// sources/swe_field_kernels.cpp — per-point kernels of the field from
// spherical-wave coefficients: radial functions, normalised associated
// Legendre functions and the sum of one azimuthal index. They run inside the
// feed-field loop, so they allocate nothing once the work is reserved and
// report nothing (failures come back as a SweFault). Complex products are
// written out in real and imaginary parts so that no NaN-fixing call enters
// the loop.
#include <algorithm>
#include <cmath>
#include <new>

#include "sources/swe_field.hpp"
#include "sources/swe_qcoef.hpp"

namespace vexil::sources {

namespace {

using C = std::complex<double>;
constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kE = 2.718281828459045;
constexpr double kSqrtHalfE = 1.165821990798562;
// Rescaling step of Miller's recurrence, and the smallest start value taken
// as it is (below it the start values lose digits or underflow).
constexpr double kBig = 1e250;
constexpr double kSmallStart = 1e-280;

inline C cmul(C a, C b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}
inline C times_i(C a) { return {-a.imag(), a.real()}; }

// j_n by Miller's method: downward recurrence from order l with start values
// near j_l and j_(l-1), normalised by the exact j_0 and j_1. When the start
// values underflow (high orders at small x) they are taken in scaled form, and
// the run is rescaled before it overflows; the normalisation removes the scale.
void bessel_miller(double x, int nmax, double* j) {
  const int l = static_cast<int>((1.0 / ((nmax + 8.1) - x) + 1.0) * nmax +
                                 (std::sqrt(((nmax + 4.1) - x) / nmax) + 1.0) * 5.1);
  double a_hi = std::pow(kE * x / (2.0 * l + 1.0), l) * kSqrtHalfE / (2.0 * l + 1.0);
  double a_lo = std::pow(kE * x / (2.0 * l - 1.0), l - 1) * kSqrtHalfE / (2.0 * l - 1.0);
  if (!(a_hi > kSmallStart) || !std::isfinite(a_lo) || !std::isfinite(a_hi)) {
    const double log_hi = l * std::log(kE * x / (2.0 * l + 1.0)) + std::log(kSqrtHalfE / (2.0 * l + 1.0));
    const double log_lo = (l - 1) * std::log(kE * x / (2.0 * l - 1.0)) + std::log(kSqrtHalfE / (2.0 * l - 1.0));
    a_hi = std::exp(log_hi - log_lo);
    a_lo = 1.0;
  }
  // a_lo = a_(k), a_hi = a_(k+1) with k = l - 1 at the start (l >= nmax + 5).
  for (int k = l - 1; k >= 1; --k) {
    const double a_next = ((2.0 * k + 1.0) / x) * a_lo - a_hi;  // a_(k-1)
    a_hi = a_lo;
    a_lo = a_next;
    if (k - 1 <= nmax) j[k - 1] = a_lo;
    if (std::abs(a_lo) > kBig) {
      a_lo /= kBig;
      a_hi /= kBig;
      for (int i = k - 1; i <= nmax; ++i) j[i] /= kBig;
    }
  }
  const double c = (j[0] - j[1] * x) * std::cos(x) + x * std::sin(x) * j[0];
  for (int i = 0; i <= nmax; ++i) j[i] /= c;
}

// The theta-independent factors of the recurrence and final scaling at (m, n).
LegendreStep legendre_step(int m, int n) {
  LegendreStep st;
  if (n < 1 || n < m) return st;
  const int nstart = m > 1 ? m : 1;
  if (n >= nstart + 2) {
    const double npm = n + m, nmm = n - m;
    st.q0 = std::sqrt((npm - 1.0) * (nmm - 1.0) / (npm * nmm));
    st.k0 = (2.0 * n - 1.0) / std::sqrt(npm * nmm);
    const double k = st.k0 / std::sqrt((n + 1.0) * (n - 1.0));
    st.nk = n * k;
    st.beta = st.q0 * (n / (n - 1.0)) * std::sqrt(n * (n - 2.0) / ((n + 1.0) * (n - 1.0)));
    st.gamma = m * k / (n - 1.0);
  }
  st.g = ((m % 2 == 0) ? 1.0 : -1.0) * std::sqrt((2.0 * n + 1.0) / 2.0);
  st.rn = std::sqrt(n * (n + 1.0));
  st.scale = -0.5 * st.rn * st.g;
  return st;
}

// PN, PS, PD of index m for n = max(1, m)..nmax, the factors of each n from
// step(n). p, u, v are carried in pn, ps, pd until the final scaling; no step
// divides by sin theta.
template <class Step>
void legendre_rows(int m, int nmax, double theta, double* pn, double* ps, double* pd, Step step) {
  const double ct = std::cos(theta), st = std::sin(theta);
  const int nstart = m > 1 ? m : 1;
  for (int n = 0; n < nstart; ++n) pn[n] = ps[n] = pd[n] = 0.0;
  double* p = pn;
  double* u = ps;
  double* v = pd;
  if (m == 0) {
    p[1] = ct, u[1] = 0.0, v[1] = kSqrt2 * st;
    if (nmax >= 2) p[2] = (3.0 * ct * ct - 1.0) / 2.0, u[2] = 0.0, v[2] = std::sqrt(6.0) * st * ct;
  } else if (m == 1) {
    p[1] = -st / kSqrt2, u[1] = 1.0, v[1] = ct;
    if (nmax >= 2) p[2] = std::sqrt(3.0) * ct * p[1], u[2] = ct, v[2] = 2.0 * ct * ct - 1.0;
  } else {
    double b = 1.0;
    for (int k = 2; k <= m; ++k) b *= -st * std::sqrt((m + k) / (4.0 * k));
    u[m] = std::sqrt(static_cast<double>(m)) * b;
    v[m] = ct * u[m];
    p[m] = -0.5 * std::sqrt(m + 1.0) * st * b;
    if (nmax >= m + 1) {
      p[m + 1] = std::sqrt(2.0 * m + 1.0) * ct * p[m];
      u[m + 1] = std::sqrt((2.0 * m + 1.0) * m / (m + 2.0)) * v[m];
      v[m + 1] = std::sqrt((2.0 * m + 1.0) / (m * (m + 2.0))) * ((m + 1.0) * ct * ct - 1.0) * u[m];
    }
  }
  for (int n = nstart + 2; n <= nmax; ++n) {
    const LegendreStep f = step(n);
    const double alpha = f.nk * ct;
    p[n] = ct * f.k0 * p[n - 1] - f.q0 * p[n - 2];
    u[n] = alpha * u[n - 1] - f.beta * u[n - 2] - f.gamma * v[n - 1];
    v[n] = alpha * v[n - 1] - f.beta * v[n - 2] - f.gamma * u[n - 1];
  }
  for (int n = nstart; n <= nmax; ++n) {
    const LegendreStep f = step(n);
    pn[n] = f.g * p[n];
    pd[n] = f.scale * v[n];
    ps[n] = m >= 1 ? f.scale * u[n] / m : 0.0;
  }
}

}  // namespace

void spherical_bessel_neumann(double x, int nmax, double* j, double* y, double* jd, double* yd) {
  const double s = std::sin(x), c = std::cos(x);
  if (nmax < x) {
    j[0] = s / x;
    j[1] = (j[0] - c) / x;
    for (int n = 2; n <= nmax; ++n) j[n] = ((2.0 * n - 1.0) / x) * j[n - 1] - j[n - 2];
  } else {
    bessel_miller(x, nmax, j);
  }
  y[0] = -c / x;
  y[1] = (y[0] - s) / x;
  for (int n = 2; n <= nmax; ++n) y[n] = ((2.0 * n - 1.0) / x) * y[n - 1] - y[n - 2];
  for (int n = 0; n < nmax; ++n) {
    jd[n] = ((n + 1.0) / x) * j[n] - j[n + 1];
    yd[n] = ((n + 1.0) / x) * y[n] - y[n + 1];
  }
  jd[nmax] = j[nmax - 1] - (nmax / x) * j[nmax];
  yd[nmax] = y[nmax - 1] - (nmax / x) * y[nmax];
}

int swe_work_reserve(SweWork& work, int nmax, int mmax, SweFault& fault) {
  const int n_cap = nmax < 1 ? 1 : nmax;
  const int m_cap = mmax < 0 ? 0 : mmax;
  const bool arrays = nmax > work.capacity;
  const bool steps = n_cap > work.steps_n || m_cap > work.steps_m;
  if (!arrays && !steps) return 0;
  const std::size_t n = static_cast<std::size_t>(n_cap) + 2;
  try {
    if (arrays) {
      for (std::vector<double>* v : {&work.r1_re, &work.r1_im, &work.r2_re, &work.r2_im, &work.jn, &work.yn,
                                     &work.jd, &work.yd})
        if (v->size() < n) v->resize(n);
    }
  } catch (const std::bad_alloc&) {
    return fault.set(SweFault::kAllocRadial, 0, nmax);
  }
  try {
    if (arrays) {
      for (std::vector<double>* v : {&work.pn, &work.ps, &work.pd})
        if (v->size() < n) v->resize(n);
    }
    if (steps) {
      const int sn = std::max(n_cap, work.steps_n), sm = std::max(m_cap, work.steps_m);
      std::vector<LegendreStep> table(static_cast<std::size_t>(sm + 1) * (sn + 1));
      for (int m = 0; m <= sm; ++m)
        for (int k = 0; k <= sn; ++k) table[static_cast<std::size_t>(m) * (sn + 1) + k] = legendre_step(m, k);
      work.steps = std::move(table);
      work.steps_n = sn;
      work.steps_m = sm;
    }
  } catch (const std::bad_alloc&) {
    return fault.set(SweFault::kAllocLegendre, 0, nmax);
  }
  if (arrays) work.capacity = nmax;
  return 0;
}

int znyn(double kr, int nmax, bool near_field, SweWork& work, SweFault& fault) {
  if (nmax < 1) return fault.set(SweFault::kRadialNmax, 0, nmax);
  double* r1_re = work.r1_re.data();
  double* r1_im = work.r1_im.data();
  double* r2_re = work.r2_re.data();
  double* r2_im = work.r2_im.data();
  if (!near_field || kr <= 0.0) {
    static constexpr double kRe[4] = {1.0, 0.0, -1.0, 0.0};
    static constexpr double kIm[4] = {0.0, 1.0, 0.0, -1.0};
    for (int n = 0; n <= nmax; ++n) {
      r1_re[n] = r2_re[n] = kRe[n % 4];
      r1_im[n] = r2_im[n] = kIm[n % 4];
    }
    return 0;
  }
  const double x = kr;
  double* j = work.jn.data();
  double* y = work.yn.data();
  double* jd = work.jd.data();
  double* yd = work.yd.data();
  spherical_bessel_neumann(x, nmax, j, y, jd, yd);
  // P = x exp(ix); R1 = -i P (j - i y), R2 = P (j' - i y').
  const double s = std::sin(x), c = std::cos(x);
  for (int n = 0; n <= nmax; ++n) {
    r1_re[n] = x * (s * j[n] - c * y[n]);
    r1_im[n] = -x * (c * j[n] + s * y[n]);
    r2_re[n] = x * (c * jd[n] + s * yd[n]);
    r2_im[n] = x * (s * jd[n] - c * yd[n]);
  }
  return 0;
}

int nassle(int m, int nmax, double theta, double* pn, double* ps, double* pd, SweFault& fault) {
  if (m < 0 || (m > 1 ? m : 1) > nmax) return fault.set(SweFault::kLegendreRange, m, nmax);
  legendre_rows(m, nmax, theta, pn, ps, pd, [m](int n) { return legendre_step(m, n); });
  return 0;
}

int fldazm(double kr, double theta, double phi, int m, int nmax, const C* block, int ncoef,
           bool near_field, SweWork& work, C e[3], C h[3], SweFault& fault) {
  if (m < 0 || (m > 1 ? m : 1) > nmax) return fault.set(SweFault::kAzimuthRange, m, nmax);
  const int nqsmn = nqcoef(nmax, m);
  if (ncoef < nqsmn) {
    fault.set(SweFault::kAzimuthCount, m, nmax, nqsmn, ncoef);
    return 100;
  }
  double* pn = work.pn.data();
  double* ps = work.ps.data();
  double* pd = work.pd.data();
  if (m > work.steps_m || nmax > work.steps_n) return fault.set(SweFault::kAllocLegendre, m, nmax);
  const LegendreStep* steps = work.steps.data() + static_cast<std::size_t>(m) * (work.steps_n + 1);
  legendre_rows(m, nmax, theta, pn, ps, pd, [steps](int n) { return steps[n]; });
  C fp(0.0), fm(0.0);
  if (m >= 1) {
    fp = C(std::cos(m * phi), std::sin(m * phi));
    fm = (m % 2 == 0 ? 1.0 : -1.0) * std::conj(fp);
  }
  C er(0.0), et(0.0), ep(0.0), hr(0.0), ht(0.0), hp(0.0);
  for (int n = (m > 1 ? m : 1); n <= nmax; ++n) {
    if (near_field && n > kr) break;
    const C r1(work.r1_re[n], work.r1_im[n]);
    const C r2(work.r2_re[n], work.r2_im[n]);
    const double rn = steps[n].rn;
    const double d = pd[n] / rn;
    C a1p, a2p, a1m, a2m;
    if (m == 0) {
      a1p = block[2 * (n - 1)];
      a2p = block[2 * (n - 1) + 1];
    } else {
      const C* qb = block + 4 * (n - m);
      const C t1 = cmul(qb[0], fp), t2 = cmul(qb[1], fp);  // Q(s, -m, n) f+
      const C u1 = cmul(qb[2], fm), u2 = cmul(qb[3], fm);  // Q(s, m, n) f-
      a1p = t1 + u1;
      a2p = t2 + u2;
      a1m = t1 - u1;
      a2m = t2 - u2;
    }
    if (near_field) {
      const C rr = times_i(r1) * (rn * pn[n] / kr);
      er += cmul(a2p, rr);
      hr += cmul(a1p, rr);
    }
    const C r2d = r2 * d;
    const C r1d = times_i(r1) * (-d);  // -i R1 d
    et += cmul(a2p, r2d);
    ht += cmul(a1p, r2d);
    ep += cmul(a1p, r1d);
    hp += cmul(a2p, r1d);
    if (m >= 1) {
      const double em = m * ps[n] / rn;
      const C r1e = r1 * (-em);
      const C r2e = times_i(r2) * em;
      et += cmul(r1e, a1m);
      ht += cmul(r1e, a2m);
      ep += cmul(r2e, a2m);
      hp += cmul(r2e, a1m);
    }
  }
  e[0] = er, e[1] = et, e[2] = ep;
  h[0] = times_i(hr), h[1] = times_i(ht), h[2] = times_i(hp);
  return 0;
}

int swe_coef_field(const SweCoef& coef, double kr, double theta, double phi, int near_far, int eh,
                   C e[3], C h[3], SweWork& work, SweFault& fault, int n_used, int m_used) {
  const int nmax = n_used >= 0 ? n_used : coef.nmax;
  const int mmax = m_used >= 0 ? m_used : coef.mmax;
  if (swe_work_reserve(work, nmax, mmax, fault) != 0) return 1;
  for (int i = 0; i < 3; ++i) e[i] = h[i] = 0.0;
  const bool near_field = near_far == 1 && kr > 0.0;
  if (znyn(kr, nmax, near_field, work, fault) != 0) return 1;
  const int nq = static_cast<int>(coef.q.size());
  for (int m = 0; m <= mmax; ++m) {
    if (m < static_cast<int>(coef.skip_m.size()) && coef.skip_m[m]) continue;
    const int start = m == 0 ? 0 : nqtotl(coef.nmax_stored, m - 1);
    int count = nqcoef(coef.nmax_stored, m);
    // A block outside q counts as short: fldazm then refuses it.
    if (start >= nq) count = 0;
    else if (count > nq - start) count = nq - start;
    C em[3], hm[3];
    if (fldazm(kr, theta, phi, m, nmax, coef.q.data() + (count > 0 ? start : 0), count, near_field, work,
               em, hm, fault) != 0)
      return 1;
    if (eh != 1)
      for (int i = 0; i < 3; ++i) h[i] += hm[i];
    if (eh != 2)
      for (int i = 0; i < 3; ++i) e[i] += em[i];
  }
  for (int i = 0; i < 3; ++i) {
    e[i] *= kSqrt2;
    h[i] *= kSqrt2;
  }
  return 0;
}

}  // namespace vexil::sources
