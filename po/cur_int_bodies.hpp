// po/cur_int_bodies.hpp — the loop bodies of the radiation integral, one
// source for two builds: po/cur_int_generic_loops.cpp compiles them as they
// are, po/cur_int_wide_loops.cpp with -mavx2 -mfma; each defines
// VEXIL_CUR_INT_BODY (the namespace of its build) before including this file,
// which nothing else includes. Every body is one instance of a template whose
// flags fix near / far, currents, components, the auxiliary-vector rule and
// the wide-gap taper, so the inner sum holds no test that the call decides.
// Everything but run() has internal linkage, so that no function of one build
// stands in for the other's.
//
// Thread contract: run() is called from the main thread and opens the one
// parallel region of the call; each thread writes only its own points and its
// own scratch.
#pragma once
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "po/cur_int_call.hpp"
#include "po/phase_sincos.hpp"

#ifndef VEXIL_CUR_INT_BODY
#error "define VEXIL_CUR_INT_BODY before including po/cur_int_bodies.hpp"
#endif

namespace vexil::po::VEXIL_CUR_INT_BODY {

namespace {

using Samples = CurIntSamples;

// Lanes of the near-field sum.
constexpr int kLanes = 8;

// Phase scratch of the call: three arrays of stride reals per thread.
struct Scratch {
  int team = 1;
  double* data = nullptr;
  std::size_t stride = 0;
  double* of(int array) const {
    return data + (static_cast<std::size_t>(omp_get_thread_num()) * 3 + static_cast<std::size_t>(array)) * stride;
  }
};

struct Cx {
  double r, i;
};
inline Cx operator+(Cx a, Cx b) { return {a.r + b.r, a.i + b.i}; }
inline Cx operator-(Cx a, Cx b) { return {a.r - b.r, a.i - b.i}; }
inline Cx operator*(Cx a, Cx b) { return {a.r * b.r - a.i * b.i, a.r * b.i + a.i * b.r}; }
inline Cx operator*(double s, Cx a) { return {s * a.r, s * a.i}; }
inline Cx mj(Cx a) { return {a.i, -a.r}; }   // -j a
inline Cx pj(Cx a) { return {-a.i, a.r}; }   // +j a

struct CV {
  Cx x{0, 0}, y{0, 0}, z{0, 0};
};
inline CV cross_rv(const double u[3], const CV& v) {  // u x v
  return {u[1] * v.z - u[2] * v.y, u[2] * v.x - u[0] * v.z, u[0] * v.y - u[1] * v.x};
}
inline Cx dot_rv(const double u[3], const CV& v) { return u[0] * v.x + u[1] * v.y + u[2] * v.z; }

void add(fieldlib::field_type& rec, int i, bool want_e, bool want_h, const CV& ev, const CV& hv,
         std::complex<double> f, double sign) {
  const Cx fc{sign * f.real(), sign * f.imag()};
  if (want_e) {
    const Cx a = fc * ev.x, b = fc * ev.y, c = fc * ev.z;
    rec.e[i][0] += std::complex<double>(a.r, a.i);
    rec.e[i][1] += std::complex<double>(b.r, b.i);
    rec.e[i][2] += std::complex<double>(c.r, c.i);
  }
  if (want_h) {
    const Cx a = fc * hv.x, b = fc * hv.y, c = fc * hv.z;
    rec.h[i][0] += std::complex<double>(a.r, a.i);
    rec.h[i][1] += std::complex<double>(b.r, b.i);
    rec.h[i][2] += std::complex<double>(c.r, c.i);
  }
}

// Far field in free space (and on wide-gap faces).
template <bool J, bool M, bool WantE, bool WantH, bool Gap>
inline void far_point(const Samples& s, const Scratch& sc, fieldlib::field_type& rec, int i, std::complex<double> f,
                      double k) {
  const int m = s.m;
  {
    const double u[3] = {rec.points[i][0], rec.points[i][1], rec.points[i][2]};
    double* ph = sc.of(0);
    double* cs = sc.of(1);
    double* sn = sc.of(2);
#pragma omp simd
    for (int q = 0; q < m; ++q) ph[q] = k * (u[0] * s.x[q] + u[1] * s.y[q] + u[2] * s.z[q]);
    phase_sincos(ph, sn, cs, m);
    double sj[6] = {0, 0, 0, 0, 0, 0}, sm[6] = {0, 0, 0, 0, 0, 0};  // x, y, z real then imaginary
    for (int q = 0; q < m; ++q) {
      double er = cs[q], ei = sn[q];  // exp(+j phi)
      double msign = 1.0;
      if constexpr (Gap) {
        const double n2 = s.nx[q] * s.nx[q] + s.ny[q] * s.ny[q] + s.nz[q] * s.nz[q];
        const double nu = s.nx[q] * u[0] + s.ny[q] * u[1] + s.nz[q] * u[2];
        if (n2 > 0.0) {
          const double g = nu / (std::sqrt(n2) * 0.05);
          const double t = 1.0 - 1.0 / (1.0 + g * g);
          er *= t * t;
          ei *= t * t;
        }
        if (nu < 0.0) msign = -1.0;
      }
      for (int c = 0; c < 3; ++c) {
        if constexpr (J) {
          sj[c] += s.jr[c][q] * er - s.ji[c][q] * ei;
          sj[c + 3] += s.jr[c][q] * ei + s.ji[c][q] * er;
        }
        if constexpr (M) {
          sm[c] += msign * (s.mr[c][q] * er - s.mi[c][q] * ei);
          sm[c + 3] += msign * (s.mr[c][q] * ei + s.mi[c][q] * er);
        }
      }
    }
    const CV SJ{{sj[0], sj[3]}, {sj[1], sj[4]}, {sj[2], sj[5]}};
    const CV SM{{sm[0], sm[3]}, {sm[1], sm[4]}, {sm[2], sm[5]}};
    CV ev, hv;
    if constexpr (WantE) {
      // -j (SJ - u (u . SJ)) + j (u x SM)
      const Cx ujs = dot_rv(u, SJ);
      const CV uxm = cross_rv(u, SM);
      ev.x = mj(SJ.x - u[0] * ujs) + pj(uxm.x);
      ev.y = mj(SJ.y - u[1] * ujs) + pj(uxm.y);
      ev.z = mj(SJ.z - u[2] * ujs) + pj(uxm.z);
    }
    if constexpr (WantH) {
      // -j (u x SJ) - j (SM - u (u . SM))
      const Cx ums = dot_rv(u, SM);
      const CV uxj = cross_rv(u, SJ);
      hv.x = mj(uxj.x) + mj(SM.x - u[0] * ums);
      hv.y = mj(uxj.y) + mj(SM.y - u[1] * ums);
      hv.z = mj(uxj.z) + mj(SM.z - u[2] * ums);
    }
    add(rec, i, WantE, WantH, ev, hv, f, 1.0);
  }
}

// KE(V) = (A V + B (V . R) R) e and KH(V) = ((1 + j s) / s^2) (V x R) e.
inline CV ke(const CV& v, const double R[3], Cx A, Cx B, Cx e) {
  const Cx vr = dot_rv(R, v);
  return {(A * v.x + B * (R[0] * vr)) * e, (A * v.y + B * (R[1] * vr)) * e, (A * v.z + B * (R[2] * vr)) * e};
}
inline CV kh(const CV& v, const double R[3], Cx C, Cx e) {
  // V x R = -(R x V)
  const CV rv = cross_rv(R, v);
  const Cx ce = C * e;
  return {-1.0 * (rv.x * ce), -1.0 * (rv.y * ce), -1.0 * (rv.z * ce)};
}

// Near field in free space; Aux 0 none, 1 sign, 2 skip; Gap the wide-gap taper.
template <bool J, bool M, bool WantE, bool WantH, int Aux, bool Gap>
inline void near_point(const Samples& s, const Scratch& sc, fieldlib::field_type& rec, int i,
                       std::complex<double> f, double k, core::LoopErrors* errors) {
  const int m = s.m;
  {
    const double r[3] = {rec.points[i][0], rec.points[i][1], rec.points[i][2]};
    double a[3] = {0, 0, 0};
    if constexpr (Aux > 0) a[0] = rec.aux[i][0], a[1] = rec.aux[i][1], a[2] = rec.aux[i][2];
    double* sv = sc.of(0);
    double* cs = sc.of(1);
    double* sn = sc.of(2);
#pragma omp simd
    for (int q = 0; q < m; ++q) {
      const double dx = k * (r[0] - s.x[q]), dy = k * (r[1] - s.y[q]), dz = k * (r[2] - s.z[q]);
      sv[q] = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    phase_sincos(sv, sn, cs, m);
    // Lane accumulators: sample q adds into lane q % kLanes, the lanes are
    // summed in order at the end, so the inner loop vectorises and the sum
    // has the same order on any team. A sample left out (on the point, or
    // behind it by the auxiliary vector) adds with weight 0.
    double acc[12][kLanes] = {};  // E x, y, z (real, imaginary), then H
    int coincident = 0;
    for (int q0 = 0; q0 < m; q0 += kLanes) {
#pragma omp simd reduction(| : coincident)
      for (int l = 0; l < kLanes; ++l) {
        const bool live = q0 + l < m;
        const int q = live ? q0 + l : m - 1;
        const bool on = sv[q] < kCoincident;
        coincident |= live && on ? 1 : 0;
        double keep = live && !on ? 1.0 : 0.0;
        const double sd = on ? 1.0 : sv[q];  // any finite value: its terms weigh 0
        const double d[3] = {k * (r[0] - s.x[q]), k * (r[1] - s.y[q]), k * (r[2] - s.z[q])};
        Cx e{cs[q], -sn[q]};  // exp(-j s)
        if constexpr (Aux > 0) {
          const bool behind = d[0] * a[0] + d[1] * a[1] + d[2] * a[2] > 0.0;
          if constexpr (Aux == 2) {
            keep = behind ? 0.0 : keep;
          } else {
            const double flip = behind ? -1.0 : 1.0;
            e = flip * e;
          }
        }
        const double inv = 1.0 / sd;
        const double R[3] = {d[0] * inv, d[1] * inv, d[2] * inv};
        double w = keep, sigma = 1.0;
        if constexpr (Gap) {
          const double g = (s.nx[q] * R[0] + s.ny[q] * R[1] + s.nz[q] * R[2]) / 0.05;
          const double t = 1.0 - 1.0 / (1.0 + g * g);
          w = keep * (t * t);
          sigma = g < 0.0 ? -1.0 : 1.0;
        }
        const double inv2 = inv * inv, inv3 = inv2 * inv;
        const Cx A{-inv2, inv3 - inv}, B{3.0 * inv2, inv - 3.0 * inv3}, C{inv2, inv};
        CV jv, mv;
        if constexpr (J) jv = {{s.jr[0][q], s.ji[0][q]}, {s.jr[1][q], s.ji[1][q]}, {s.jr[2][q], s.ji[2][q]}};
        if constexpr (M) mv = {{s.mr[0][q], s.mi[0][q]}, {s.mr[1][q], s.mi[1][q]}, {s.mr[2][q], s.mi[2][q]}};
        if constexpr (WantE) {
          CV t;
          if constexpr (J) t = ke(jv, R, A, B, e);
          if constexpr (M) {
            const CV h = kh(mv, R, C, e);
            t.x = t.x - sigma * h.x, t.y = t.y - sigma * h.y, t.z = t.z - sigma * h.z;
          }
          acc[0][l] += w * t.x.r, acc[1][l] += w * t.x.i;
          acc[2][l] += w * t.y.r, acc[3][l] += w * t.y.i;
          acc[4][l] += w * t.z.r, acc[5][l] += w * t.z.i;
        }
        if constexpr (WantH) {
          CV t;
          if constexpr (J) t = kh(jv, R, C, e);
          if constexpr (M) {
            const CV h = ke(mv, R, A, B, e);
            t.x = t.x + sigma * h.x, t.y = t.y + sigma * h.y, t.z = t.z + sigma * h.z;
          }
          acc[6][l] += w * t.x.r, acc[7][l] += w * t.x.i;
          acc[8][l] += w * t.y.r, acc[9][l] += w * t.y.i;
          acc[10][l] += w * t.z.r, acc[11][l] += w * t.z.i;
        }
      }
    }
    double sum[12];
    for (int c = 0; c < 12; ++c) {
      double v = 0.0;
      for (int l = 0; l < kLanes; ++l) v += acc[c][l];
      sum[c] = v;
    }
    const CV esum{{sum[0], sum[1]}, {sum[2], sum[3]}, {sum[4], sum[5]}};
    const CV hsum{{sum[6], sum[7]}, {sum[8], sum[9]}, {sum[10], sum[11]}};
    if (coincident && errors != nullptr) {
      errors->record(i, 1, "CUR_INT", "FATAL", "Field point on a current sample");
    }
    add(rec, i, WantE, WantH, esum, hsum, f, 1.0);
  }
}

// Media: one complex exponential per sample, the sign by the medium index.
template <bool Near, bool WantE, bool WantH>
inline void medium_point(const Samples& s, fieldlib::field_type& rec, int i, std::complex<double> f, double k,
                         std::complex<double> p, std::complex<double> eta, double sign, core::LoopErrors* errors) {
  using C = std::complex<double>;
  const int m = s.m;
  const C km = k * std::sqrt(p);
  const C j1{0.0, 1.0};
  {
    const double r[3] = {rec.points[i][0], rec.points[i][1], rec.points[i][2]};
    C ev[3] = {}, hv[3] = {};
    bool coincident = false;
    if constexpr (!Near) {
      C sj[3] = {}, sm[3] = {};
      for (int q = 0; q < m; ++q) {
        const C e = std::exp(j1 * km * (r[0] * s.x[q] + r[1] * s.y[q] + r[2] * s.z[q]));
        for (int c = 0; c < 3; ++c) {
          sj[c] += C(s.jr[c][q], s.ji[c][q]) * e;
          sm[c] += C(s.mr[c][q], s.mi[c][q]) * e;
        }
      }
      const C ujs = r[0] * sj[0] + r[1] * sj[1] + r[2] * sj[2];
      const C ums = r[0] * sm[0] + r[1] * sm[1] + r[2] * sm[2];
      const C uxm[3] = {r[1] * sm[2] - r[2] * sm[1], r[2] * sm[0] - r[0] * sm[2], r[0] * sm[1] - r[1] * sm[0]};
      const C uxj[3] = {r[1] * sj[2] - r[2] * sj[1], r[2] * sj[0] - r[0] * sj[2], r[0] * sj[1] - r[1] * sj[0]};
      for (int c = 0; c < 3; ++c) {
        ev[c] = p * (-j1 * eta * (sj[c] - r[c] * ujs) + j1 * uxm[c]);
        hv[c] = p * (-j1 * uxj[c] - (j1 / eta) * (sm[c] - r[c] * ums));
      }
    } else {
      for (int q = 0; q < m; ++q) {
        const double d[3] = {r[0] - s.x[q], r[1] - s.y[q], r[2] - s.z[q]};
        const double rho = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (k * rho < kCoincident) {
          coincident = true;
          continue;
        }
        const double R[3] = {d[0] / rho, d[1] / rho, d[2] / rho};
        const C sc = km * rho;
        const C e = std::exp(-j1 * sc);
        const C A = -1.0 / (sc * sc) + j1 * (1.0 / (sc * sc * sc) - 1.0 / sc);
        const C B = 3.0 / (sc * sc) + j1 * (1.0 / sc - 3.0 / (sc * sc * sc));
        const C Kc = (1.0 + j1 * sc) / (sc * sc);
        const C J[3] = {C(s.jr[0][q], s.ji[0][q]), C(s.jr[1][q], s.ji[1][q]), C(s.jr[2][q], s.ji[2][q])};
        const C M[3] = {C(s.mr[0][q], s.mi[0][q]), C(s.mr[1][q], s.mi[1][q]), C(s.mr[2][q], s.mi[2][q])};
        const C jr = J[0] * R[0] + J[1] * R[1] + J[2] * R[2];
        const C mr = M[0] * R[0] + M[1] * R[1] + M[2] * R[2];
        const C jxr[3] = {J[1] * R[2] - J[2] * R[1], J[2] * R[0] - J[0] * R[2], J[0] * R[1] - J[1] * R[0]};
        const C mxr[3] = {M[1] * R[2] - M[2] * R[1], M[2] * R[0] - M[0] * R[2], M[0] * R[1] - M[1] * R[0]};
        for (int c = 0; c < 3; ++c) {
          const C keJ = (A * J[c] + B * jr * R[c]) * e, keM = (A * M[c] + B * mr * R[c]) * e;
          const C khJ = Kc * jxr[c] * e, khM = Kc * mxr[c] * e;
          ev[c] += p * (eta * keJ - khM);
          hv[c] += p * (khJ + keM / eta);
        }
      }
    }
    if (coincident && errors != nullptr) errors->record(i, 1, "CUR_INT", "FATAL", "Field point on a current sample");
    const C fs = sign * f;
    for (int c = 0; c < 3; ++c) {
      if (WantE) rec.e[i][c] += fs * ev[c];
      if (WantH) rec.h[i][c] += fs * hv[c];
    }
  }
}

// The one parallel region of a call. Static: each thread takes its share of
// the field points once (contiguous, as schedule(static) splits them) and
// walks every block over them in the given order. Dynamic (the far-field
// wide-gap body, whose cost varies from direction to direction): a point at a
// time to the next free thread, all blocks over that point. Either way each
// point adds its blocks in the same order on any team, so the result does not
// depend on the threads.
template <class Point>
void over_points(const CurIntCall& call, Point point) {
  fieldlib::field_type& rec = *call.record;
  const int n = rec.n_points;
  const int nb = call.n_blocks;
  const CurIntSamples* blocks = call.samples;
  core::LoopProgress& cp = *call.progress;
  if (call.dynamic) {
#pragma omp parallel for schedule(dynamic, 1) num_threads(call.team)
    for (int i = 0; i < n; ++i) {
      for (int b = 0; b < nb; ++b) point(blocks[b], i);
      cp.add(nb);
      cur_int_poll(cp);
    }
    return;
  }
#pragma omp parallel num_threads(call.team)
  {
    const int threads = omp_get_num_threads(), t = omp_get_thread_num();
    const int base = n / threads, extra = n % threads;
    const int lo = t * base + std::min(t, extra);
    const int hi = lo + base + (t < extra ? 1 : 0);
    for (int b = 0; b < nb; ++b) {
      const Samples& s = blocks[b];
      for (int i = lo; i < hi; ++i) {
        point(s, i);
        cp.add();
        cur_int_poll(cp);
      }
    }
  }
}

template <bool J, bool M, bool Gap>
void far_by_code(const CurIntCall& call, const Scratch& sc) {
  fieldlib::field_type& rec = *call.record;
  const std::complex<double> f = call.factor;
  const double k = call.k;
  auto pick = [&](auto want_e, auto want_h) {
    constexpr bool E = decltype(want_e)::value, H = decltype(want_h)::value;
    over_points(call, [&](const Samples& s, int i) { far_point<J, M, E, H, Gap>(s, sc, rec, i, f, k); });
  };
  if (call.code == 1) pick(std::true_type{}, std::false_type{});
  else if (call.code == 2) pick(std::false_type{}, std::true_type{});
  else if (call.code == 3) pick(std::true_type{}, std::true_type{});
}

template <bool J, bool M, bool Gap>
void near_by_code(const CurIntCall& call, const Scratch& sc) {
  fieldlib::field_type& rec = *call.record;
  const std::complex<double> f = call.factor;
  const double k = call.k;
  core::LoopErrors* errors = call.errors;
  auto pick = [&](auto want_e, auto want_h) {
    constexpr bool E = decltype(want_e)::value, H = decltype(want_h)::value;
    if (call.aux <= 0) {
      over_points(call, [&](const Samples& s, int i) { near_point<J, M, E, H, 0, Gap>(s, sc, rec, i, f, k, errors); });
    } else if (call.aux == 1) {
      over_points(call, [&](const Samples& s, int i) { near_point<J, M, E, H, 1, Gap>(s, sc, rec, i, f, k, errors); });
    } else {
      over_points(call, [&](const Samples& s, int i) { near_point<J, M, E, H, 2, Gap>(s, sc, rec, i, f, k, errors); });
    }
  };
  if (call.code == 1) pick(std::true_type{}, std::false_type{});
  else if (call.code == 2) pick(std::false_type{}, std::true_type{});
  else if (call.code == 3) pick(std::true_type{}, std::true_type{});
}

template <bool Near>
void medium_by_code(const CurIntCall& call) {
  fieldlib::field_type& rec = *call.record;
  const std::complex<double> f = call.factor;
  const double k = call.k;
  core::LoopErrors* errors = call.errors;
  const auto& media = call.media;
  const auto ab = call.medium == 1 ? std::pair{media[0], media[1]} : std::pair{media[2], media[3]};
  const std::complex<double> p = ab.first * ab.second, eta = std::sqrt(ab.second / ab.first);
  const double sign = call.medium == 1 ? 1.0 : -1.0;
  auto pick = [&](auto want_e, auto want_h) {
    constexpr bool E = decltype(want_e)::value, H = decltype(want_h)::value;
    over_points(call, [&](const Samples& s, int i) { medium_point<Near, E, H>(s, rec, i, f, k, p, eta, sign, errors); });
  };
  if (call.code == 1) pick(std::true_type{}, std::false_type{});
  else if (call.code == 2) pick(std::false_type{}, std::true_type{});
  else if (call.code == 3) pick(std::true_type{}, std::true_type{});
}

}  // namespace

void run(const CurIntCall& call) {
  const Scratch sc{call.team, call.scratch, call.stride};
  const bool near = call.near, gap = call.gap, electric = call.electric, magnetic = call.magnetic;
  const int medium = call.medium;
  if (!near) {
    if (gap && electric && magnetic) {
      far_by_code<true, true, true>(call, sc);
    } else if (medium == 0) {
      if (electric && magnetic) far_by_code<true, true, false>(call, sc);
      else if (electric) far_by_code<true, false, false>(call, sc);
      else far_by_code<false, true, false>(call, sc);
    } else if (electric && magnetic) {
      medium_by_code<false>(call);
    }
  } else if (medium == 0) {
    if (electric && magnetic) {
      if (gap) near_by_code<true, true, true>(call, sc);
      else near_by_code<true, true, false>(call, sc);
    } else if (electric) {
      near_by_code<true, false, false>(call, sc);
    } else {
      near_by_code<false, true, false>(call, sc);
    }
  } else if (electric && magnetic && !gap) {
    medium_by_code<true>(call);
  }
}

}  // namespace vexil::po::VEXIL_CUR_INT_BODY
