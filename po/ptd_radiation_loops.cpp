// po/ptd_radiation_loops.cpp — equivalent edge currents and the PTD radiation
// loop (built with -O3).
#include "po/ptd_radiation_loops.hpp"

#include <atomic>
#include <cmath>

#include <omp.h>

#include "core/constants.hpp"
#include "core/loop_policy.hpp"
#include "core/tasks.hpp"
#include "numlib/fresnel.hpp"

namespace vexil::po {

namespace {

// Adds the radiation of buffered edge elements to the E and H of a field record. A buffer is
// allocated, filled slot by slot with set and given its count by the caller; ptd_int then checks
// the point indices and divides the field points among threads. For each pair of field point and
// element it obtains two coefficients, from ptd_eec_hp for a half plane or from ptd_eec_wedge once
// per face, and sums them along the edge's spherical unit vectors. Both formulas start from
// angles_of and ptd_alpha, which keep their divisors away from zero.
constexpr double kInvSqrtTwoPi = 0.39894228040143276;
// Offset of the one-sided evaluations that give the wedge strip term at the
// incidence phi0 = pi, where its general expressions are 0/0; the mean of the
// two sides is the limit to O(offset^2).
constexpr double kWedgeLimitOffset = 1.0e-3;

using cd = std::complex<double>;

// Common start of both formula routines: false when |sin beta0| < eps.
struct Angles {
  // s0 and c0 belong to beta0, s and c to beta, sphi and cphi to the observation angle phi; x is
  // the cosine from which ptd_alpha takes alpha.
  double s0, c0, s, c, sphi, cphi, x;
};
bool angles_of(double beta0, double beta, double phi, Angles& a) {
  a.s0 = std::sin(beta0);
  a.c0 = std::cos(beta0);
  // Leaves before the division by sin(beta0) squared. The remaining members are then not computed,
  // so callers must test the result before using them.
  if (std::abs(a.s0) < kPtdEps) return false;
  a.s = std::sin(beta);
  a.c = std::cos(beta);
  a.sphi = std::sin(phi);
  a.cphi = std::cos(phi);
  // For beta0 = beta = 90 degrees this is cos(phi), so alpha is phi itself up to 180 degrees. At
  // oblique incidence x can fall below -1, which ptd_alpha handles with a complex angle; rounding
  // above 1 is cut off here.
  a.x = std::min((a.s0 * a.s * a.cphi - a.c0 * (a.c0 + a.c)) / (a.s0 * a.s0), 1.0);
  return true;
}

// Strip coefficients (Xs, Ys, Zs) of the wedge face from the general
// expressions, with phi0 given and sigma held by the caller.
void wedge_strip_general(double N, double phi0, double sigma, cd ca, cd sa2, cd f1, cd f2,
                         double s_pi, double c_pi, cd& xs, cd& ys, cd& zs) {
  // The divisors vanish in two situations: zc where cos(alpha) = -cos(phi0), ch and c_pi - cn at
  // phi0 = pi. The caller must keep both away.
  const double ch = std::cos(phi0 / 2.0), cn = std::cos(phi0 / N);
  const double cphi0 = std::cos(phi0), sphi0 = std::sin(phi0);
  const cd zc = ca + cphi0;
  const cd q1 = sigma / zc;
  const cd q2 = sa2 / (ch * zc);
  const cd q3 = s_pi / (N * (c_pi - cn) * sa2);
  const cd gs = f1 * q1 - f2 * q2;
  const cd hs = f2 * q3;
  xs = gs + hs;
  ys = hs - cphi0 * gs;
  zs = sphi0 * gs;
}

}  // namespace

// Resizes and zeroes all columns, so earlier contents are lost. A negative size is treated as 0.
void PtdElementBuffer::allocate(int elements) {
  const auto n = static_cast<std::size_t>(elements < 0 ? 0 : elements);
  for (auto* v : {&index, &beta0, &phi0, &i0_re, &i0_im, &m0_re, &m0_im, &la, &lb}) v->assign(n, 0.0);
  capacity = elements < 0 ? 0 : elements;
  count = 0;
}

// Fills slot j, which must lie below the capacity since there is no check. It leaves count alone;
// the caller sets that before ptd_int.
void PtdElementBuffer::set(int j, double point_index, double b0, double p0, cd i0, cd m0,
                           cd strips) {
  const auto u = static_cast<std::size_t>(j);
  index[u] = point_index;
  beta0[u] = b0;
  phi0[u] = p0;
  i0_re[u] = i0.real();
  i0_im[u] = i0.imag();
  m0_re[u] = m0.real();
  m0_im[u] = m0.imag();
  la[u] = strips.real();
  lb[u] = strips.imag();
}

// Arc cosine continued below -1. For x = -1.25 the root is 0.75, the logarithm is ln 2, and alpha
// = pi - 0.693i, whose cosine is -(2 + 0.5) / 2 = -1.25 again.
cd ptd_alpha(double x, double eps) {
  cd alpha;
  if (x >= -1.0) {
    alpha = cd(std::acos(std::min(x, 1.0)), 0.0);
  } else {
    alpha = cd(core::kPi, -std::log(std::abs(x - std::sqrt(x * x - 1.0))));
  }
  // Near x = 1 a small imaginary part lifts the modulus of alpha to eps; x = 1 gives -i eps. The
  // formulas divide by sin(alpha / 2), which would otherwise be zero there.
  if (alpha.real() < eps) {
    alpha = cd(alpha.real(), alpha.imag() - std::sqrt(eps * eps - alpha.real() * alpha.real()));
  }
  return alpha;
}

void ptd_incidence_angles(const core::Vec3& local, double& beta0, double& phi0) {
  double r = 0.0;
  core::recpol_d(local[0], local[1], local[2], r, beta0, phi0);
  // Angles are counted from 0 to 2 pi around the edge, starting at the face direction: -90 degrees
  // becomes 270. The wedge test phi0 > N pi depends on this range.
  if (phi0 < 0.0) phi0 += core::kTwoPi;
}

// Half-plane coefficients: r1 goes with beta-hat of E and r2 with phi-hat. L is the scaled strip
// length. For L >= 0 a strip term is subtracted from the edge term; a negative L leaves the edge
// term whole.
void ptd_eec_hp(double beta0, double phi0, double beta, double phi, double L, cd i0, cd m0,
                cd& r1, cd& r2) {
  Angles g{};
  if (!angles_of(beta0, beta, phi, g)) {
    r1 = r2 = 0.0;
    return;
  }
  const cd alpha = ptd_alpha(g.x, kPtdEps);
  const cd ca = std::cos(alpha), sa2 = std::sin(alpha / 2.0);
  const double sh = std::sin(phi0 / 2.0), ch = std::cos(phi0 / 2.0);
  const double sigma = numlib::fsign(core::kPi - phi0);
  const double s02 = g.s0 * g.s0;
  const cd t1 = g.s * g.c0 * m0 / s02, t2 = g.s * i0 / s02;
  const cd t3 = g.c * g.cphi * m0 / g.s0, t4 = -g.sphi * m0 / g.s0;
  const double ach = std::abs(ch);
  // cos(alpha) + cos(phi0) equals 2 (ach - sa2)(ach + sa2). The edge term divides by the second
  // factor alone, so it stays finite where the sum passes through zero and needs no special case,
  // unlike the strip term below.
  const cd z1 = ach + sa2;
  const cd a = (sigma * (t3 / sa2 + (2.0 * ach + 1.0 / sa2) * t1) + 2.0 * sh * t2) / z1;
  const cd b = sigma * t4 / (sa2 * z1);
  cd c_term = 0.0, d_term = 0.0;
  if (L >= 0.0) {
    const double R = std::sqrt(2.0 * L);
    // sin(alpha / 2) is real for x below -1 as well, where it is a hyperbolic cosine. Taking the
    // real part drops just the small shift that ptd_alpha adds near alpha = 0.
    const cd f2 = numlib::mfres(R * sa2.real());
    const cd e = std::exp(cd(0.0, L) * (ca - 1.0));
    auto strip = [&](double phi_p, cd& cc, cd& dd) {
      const double shp = std::sin(phi_p / 2.0), chp = std::cos(phi_p / 2.0);
      // sigma stays that of the unshifted phi0, so both evaluations beside the pole use the same
      // branch even when they straddle pi.
      const cd f1 = numlib::mfres(R * sigma * chp);
      const cd p = 4.0 * e / (ca + std::cos(phi_p));
      const cd g1 = sigma * chp * f1 - sa2 * f2;
      const cd g2 = sigma * f1 - f2 * chp / sa2;
      const cd g3 = 2.0 * chp * g1 - g2;
      const cd kk = -g2 * t3 + g3 * t1 + 2.0 * shp * g1 * t2;
      cc = kk * p;
      dd = -t4 * g2 * p;
    };
    if (std::abs(ca.real() + std::cos(phi0)) >= kPtdEps) {
      strip(phi0, c_term, d_term);
    } else {
      // At the pole of 1/(cos alpha + cos phi0) the mean of both sides stands in.
      cd cp, dp, cm, dm;
      strip(phi0 + kPtdDelta, cp, dp);
      strip(phi0 - kPtdDelta, cm, dm);
      c_term = 0.5 * (cp + cm);
      d_term = 0.5 * (dp + dm);
    }
  }
  r1 = a - c_term;
  r2 = b - d_term;
}

// Coefficients for one face of a wedge with exterior angle N pi. The flags pick out angles where
// the general expressions become 0/0, and each such case has its own finite form. L works as in
// ptd_eec_hp.
void ptd_eec_wedge(double N, double beta0, double phi0, double beta, double phi, double L, cd i0,
                   cd m0, cd& r1, cd& r2) {
  Angles g{};
  if (!angles_of(beta0, beta, phi, g)) {
    r1 = r2 = 0.0;
    return;
  }
  const cd alpha = ptd_alpha(g.x, kPtdEps2);
  const double psi = core::kPi - phi0;
  const bool f_pi = std::abs(g.x + 1.0) < kPtdEps;
  const bool f_psi = std::abs(psi) < kPtdEps;
  // f_plus marks alpha = pi - phi0, where cu equals cn and both w and a0 blow up. f_minus marks
  // alpha = phi0 - pi, where ca + cphi0 is zero as well, so a0 is left out.
  const bool f_plus = std::abs(psi - alpha) < kPtdEps;
  const bool f_minus = std::abs(-psi - alpha) < kPtdEps;
  const cd sa = std::sin(alpha), ca = std::cos(alpha);
  const cd u = (core::kPi - alpha) / N;
  const cd su = std::sin(u), cu = std::cos(u);
  const double sphi0 = std::sin(phi0), cphi0 = std::cos(phi0);
  const double sn = std::sin(phi0 / N), cn = std::cos(phi0 / N);
  const double ch = std::cos(phi0 / 2.0);
  const double step = numlib::fstep(psi), sigma = numlib::fsign(psi);
  const double s02 = g.s0 * g.s0;
  const cd p1 = 2.0 * g.s * i0 / s02, p2 = 2.0 * g.sphi * m0 / g.s0;
  const cd p3 = -2.0 * g.c * g.cphi * m0 / g.s0, p4 = -2.0 * g.s * g.c0 * m0 / s02;
  cd X, Y, Z;
  if (!f_plus) {
    const cd w = 1.0 / (N * (cu - cn));
    // With alpha = pi - d, su / sa tends to (d / N) / d = 1 / N, the value used when alpha is at
    // pi.
    const cd v = f_pi ? cd(1.0 / N) : su / sa;
    if (!f_minus) {
      const cd a0 = step / (ca + cphi0);
      X = w * v + a0;
      Y = v * w * ca - cphi0 * a0;
      Z = sphi0 * a0 + sn * w;
    } else {
      X = w * v;
      Y = v * w * ca;
      Z = sn * w;
    }
  } else if (!f_pi) {
    // The infinite parts of w and a0 cancel here, leaving this finite value.
    const double v = -(cphi0 * sn - sphi0 * cn / N) / (2.0 * sn * sphi0);
    X = -v / sphi0;
    Y = -cphi0 * X - 1.0;
    Z = v;
  } else {
    // Limit for alpha = pi with phi0 = 0, where the branch above would divide by sin(phi0) = 0.
    // For N = 1.5, X = -1.25 / 13.5 = -0.0926 and Y = 0.9074.
    const double v = (1.0 - N * N) / (6.0 * N * N);
    X = v;
    Y = v + 1.0;
    Z = 0.0;
  }
  const cd a = p4 / N + p3 * X + p4 * Y + p1 * Z;
  const cd b = p2 * X;
  cd c_term = 0.0, d_term = 0.0;
  if (L >= 0.0) {
    const double R = std::sqrt(2.0 * L);
    const cd sa2 = std::sin(alpha / 2.0);
    const cd f1 = numlib::mfres(R * sigma * ch);
    const cd f2 = numlib::mfres(R * sa2.real());
    const cd e = std::exp(cd(0.0, L) * (ca - 1.0));
    const double s_pi = std::sin(core::kPi / N), c_pi = std::cos(core::kPi / N);
    cd xs, ys, zs;
    if (!f_psi && !f_plus && !f_minus) {
      // Reached when none of the three angles coincide, so every divisor inside is nonzero.
      wedge_strip_general(N, phi0, sigma, ca, sa2, f1, f2, s_pi, c_pi, xs, ys, zs);
    } else if (f_minus || f_plus) {
      const cd hs = f2 * (s_pi / (N * (c_pi - cn) * sa2));
      // zc is zero here, so the difference quotient becomes a derivative. The bracket has the form
      // of the derivative of the modified Fresnel function at R sigma cos(phi0 / 2), with (1 + i)
      // / sqrt(2 pi) as its constant part.
      const cd tail = (R / (-4.0 * ch)) * (cd(0.0, 2.0 * R * sigma * ch) * f1 - cd(1.0, 1.0) * kInvSqrtTwoPi);
      const cd gs = (f_minus ? f1 / (-4.0 * ch * ch) : f1 / (4.0 * ch * ch)) - tail;
      xs = gs + hs;
      ys = hs - cphi0 * gs;
      zs = sphi0 * gs;
    } else {
      // phi0 on pi alone: Q2 and Q3 are both singular there while their sum in
      // Xs and Ys stays finite; take the mean of the general expressions just
      // either side, with sigma (and so F1) held.
      cd xp, yp, zp, xm, ym, zm;
      const double fp = phi0 + kWedgeLimitOffset, fm = phi0 - kWedgeLimitOffset;
      wedge_strip_general(N, fp, sigma, ca, sa2, f1, f2, s_pi, c_pi, xp, yp, zp);
      wedge_strip_general(N, fm, sigma, ca, sa2, f1, f2, s_pi, c_pi, xm, ym, zm);
      xs = 0.5 * (xp + xm);
      ys = 0.5 * (yp + ym);
      zs = 0.5 * (zp + zm);
    }
    c_term = e * (p3 * xs + p4 * ys + p1 * zs);
    d_term = e * p2 * xs;
  }
  r1 = a - c_term;
  r2 = b - d_term;
}

// An unknown kind gives 0. ptd_int does not use this code but compares the names, so
// "narrow_strip" shares 2 with "edge" and "wedge" and still radiates nothing.
int ptd_element_code(const std::string& kind) {
  if (kind == "edge" || kind == "wedge" || kind == "narrow_strip") return 2;
  if (kind == "wide_gap") return 1;
  if (kind == "narrow_gap") return 3;
  return 0;
}

// Adds to the fields already in the record, so the chunks of an edge and several edges can follow
// one another. The result is the status in errors, or 0 when there is nothing to do.
int ptd_int(fieldlib::field_type& record, cd factor, const std::string& kind,
            const scatterers::PtdPoint& points, const PtdElementBuffer& elements, double k,
            core::LoopErrors& errors, const LoopTiming& timing) {
  const int n = record.n_points;
  const int e_h = record.e_h;
  const bool near = record.near_far_flag == 1;
  const int n_aux = near ? record.n_aux : 0;
  const int m = elements.count;
  // Only "edge" and "wedge" have a formula; the other kinds add nothing.
  if (kind != "edge" && kind != "wedge") return 0;
  const bool wedge = kind == "wedge";
  if (n <= 0 || m <= 0) return 0;

  // Point indices of the elements, checked on the main thread before the loop.
  std::vector<int> point(static_cast<std::size_t>(m));
  for (int j = 0; j < m; ++j) {
    // The index is stored as a double, so it is rounded before the range check. The loop below
    // then uses it as 0-based without further tests.
    const long q = std::lround(elements.index[static_cast<std::size_t>(j)]);
    if (q < 1 || q > points.n) {
      errors.record(0, 1, "PTD_INT", "FATAL",
                    "PTD element " + std::to_string(j + 1) + " refers to point " + std::to_string(q) +
                        " of an edge of " + std::to_string(points.n) + " points");
      return errors.status();
    }
    point[static_cast<std::size_t>(j)] = static_cast<int>(q - 1);
  }

  const cd f = (k / core::kFourPi) * factor;
  const double f_re = f.real(), f_im = f.imag();
  const core::Vec3* rp = record.points.data();
  const core::Vec3* ap = n_aux > 0 ? record.aux.data() : nullptr;
  core::CVec3* ep = record.e.empty() ? nullptr : record.e.data();
  core::CVec3* hp = record.h.empty() ? nullptr : record.h.data();
  // e_h = 1 adds E alone, 2 adds H alone and 3 adds both. A field without storage is passed over.
  const bool add_e = e_h != 2 && ep != nullptr;
  const bool add_h = e_h != 1 && hp != nullptr;
  const core::Vec3* pp = points.position.data();
  const core::Vec3* xp = points.face_direction.data();
  const core::Vec3* yp = points.face_normal.data();
  const core::Vec3* tp = points.tangent.data();
  const double* np = points.wedge.data();
  const double* b0 = elements.beta0.data();
  const double* p0 = elements.phi0.data();
  const double* i0r = elements.i0_re.data();
  const double* i0i = elements.i0_im.data();
  const double* m0r = elements.m0_re.data();
  const double* m0i = elements.m0_im.data();
  const double* la = elements.la.data();
  const double* lb = elements.lb.data();
  const int* qp = point.data();
  static const std::string kCoincident = "A field point coincides with a PTD point";

  // Progress: every thread counts its finished points, the team's main thread
  // alone turns them into the estimate. No more threads than the pairs fill.
  core::LoopProgress progress(n, timing.clock, timing.sink);
  const LoopWatch watch(timing, progress);
  const int team = core::loop_team_size(static_cast<std::int64_t>(n) * m, core::kPtdPairsPerThread);

#pragma omp parallel num_threads(team)
  {
    const int threads = omp_get_num_threads(), me = omp_get_thread_num();
    // Contiguous shares based on the team actually running: 10 points on 4 threads give 0-2, 2-5,
    // 5-7 and 7-10, upper ends excluded. Each thread writes just its own points, so the sums need
    // no lock. The product is formed in 64 bits to avoid overflow.
    const int first = static_cast<int>(static_cast<long long>(n) * me / threads);
    const int last = static_cast<int>(static_cast<long long>(n) * (me + 1) / threads);
    for (int i = first; i < last; ++i) {
      const core::Vec3 r = rp[i];
      core::Vec3 a{0.0, 0.0, 0.0};
      if (ap != nullptr) a = ap[i];
      // Real and imaginary parts alternate for the three components. Summing locally means the
      // record is written once per field point.
      double se[6] = {0, 0, 0, 0, 0, 0}, sh[6] = {0, 0, 0, 0, 0, 0};
      for (int j = 0; j < m; ++j) {
        if (i0r[j] == 0.0 && i0i[j] == 0.0 && m0r[j] == 0.0 && m0i[j] == 0.0) continue;
        if (b0[j] == 0.0 || b0[j] == core::kPi) continue;
        const int q = qp[j];
        const double nq = np[q];
        // An incidence angle beyond N pi lies inside the wedge: for N = 1.5, phi0 = 300 degrees
        // exceeds 270 and the element is skipped.
        if (wedge && p0[j] > nq * core::kPi) continue;
        const core::Vec3& p = pp[q];
        const core::Vec3& xh = xp[q];
        const core::Vec3& yh = yp[q];
        const core::Vec3& th = tp[q];
        // Near field measures from the PTD point to the field point; far field takes r as the
        // direction itself, the same for every element.
        const double dx = near ? r[0] - p[0] : r[0];
        const double dy = near ? r[1] - p[1] : r[1];
        const double dz = near ? r[2] - p[2] : r[2];
        double rho = 0.0, beta = 0.0, phi = 0.0;
        core::recpol_d(xh[0] * dx + xh[1] * dy + xh[2] * dz, yh[0] * dx + yh[1] * dy + yh[2] * dz,
                       th[0] * dx + th[1] * dy + th[2] * dz, rho, beta, phi);
        if (phi < 0.0) phi += core::kTwoPi;
        double g_re = 0.0, g_im = 0.0;
        if (near) {
          if (rho == 0.0) {
            errors.record(i, 1, "PTD_INT", "FATAL", kCoincident);
            // A parallel loop cannot be left by return, so the pair is skipped and the recorded
            // error shows up in the final status.
            continue;
          }
          // The near factor is exp(-i k rho) / (k rho); the far one below has no distance factor,
          // just the phase exp(i k p . r).
          const double rk = rho * k;
          g_re = std::cos(rk) / rk;
          g_im = -std::sin(rk) / rk;
          // Applies to a field point on the side of the PTD point to which its auxiliary vector
          // points. There n_aux = 1 reverses the sign of the contribution, and a larger n_aux
          // drops it.
          if (n_aux > 0 && a[0] * dx + a[1] * dy + a[2] * dz > 0.0) {
            if (n_aux > 1) continue;
            g_re = -g_re;
            g_im = -g_im;
          }
        } else {
          const double ph = k * (p[0] * r[0] + p[1] * r[1] + p[2] * r[2]);
          g_re = std::cos(ph);
          g_im = std::sin(ph);
        }
        const double sb = std::sin(beta), cb = std::cos(beta);
        const double sp = std::sin(phi), cp = std::cos(phi);
        double bh[3], ph[3];
        // The beta and phi unit vectors of the edge frame, written in the coordinates of the
        // record so that elements of different edges can be summed.
        for (int c = 0; c < 3; ++c) {
          bh[c] = (xh[c] * cp + yh[c] * sp) * cb - th[c] * sb;
          ph[c] = -xh[c] * sp + yh[c] * cp;
        }
        const cd i0(i0r[j], i0i[j]), m0(m0r[j], m0i[j]);
        const double s0 = std::sin(b0[j]);
        cd r1, r2;
        // N = 2 is a half plane, whose formula covers both faces in one call; lb is then unused.
        // With k = 2 pi, la = 2 and beta0 = 30 degrees, L = 2 * 6.283 * 0.25 = 3.14. A negative la
        // stays negative and switches the strip term off.
        if (!wedge || nq == 2.0) {
          ptd_eec_hp(b0[j], p0[j], beta, phi, la[j] * k * s0 * s0, i0, m0, r1, r2);
        } else {
          cd r1a, r2a, r1b, r2b;
          ptd_eec_wedge(nq, b0[j], p0[j], beta, phi, la[j] * k * s0 * s0, i0, m0, r1a, r2a);
          // The second face is computed with angles counted from it and the tangent reversed. For
          // N = 1.5, phi0 = 60 becomes 210 degrees, and phi = 300 becomes -30, wrapped to 330.
          // Amplitudes and unit vectors would all change sign with the tangent, so the signs
          // cancel and i0, m0 and the results are used unchanged.
          double phi_b = nq * core::kPi - phi;
          if (phi_b < 0.0) phi_b += core::kTwoPi;
          const double beta0_b = core::kPi - b0[j];
          const double s0b = std::sin(beta0_b);
          ptd_eec_wedge(nq, beta0_b, nq * core::kPi - p0[j], core::kPi - beta, phi_b, lb[j] * k * s0b * s0b, i0,
                        m0, r1b, r2b);
          r1 = r1a + r1b;
          r2 = r2a + r2b;
        }
        // G (R1 beta-hat + R2 phi-hat) and G (R1 phi-hat - R2 beta-hat).
        const double ar = g_re * r1.real() - g_im * r1.imag(), ai = g_re * r1.imag() + g_im * r1.real();
        const double br = g_re * r2.real() - g_im * r2.imag(), bi = g_re * r2.imag() + g_im * r2.real();
        for (int c = 0; c < 3; ++c) {
          se[2 * c] += ar * bh[c] + br * ph[c];
          se[2 * c + 1] += ai * bh[c] + bi * ph[c];
          sh[2 * c] += ar * ph[c] - br * bh[c];
          sh[2 * c + 1] += ai * ph[c] - bi * bh[c];
        }
      }
      // The common factor k / (4 pi) times the caller's factor is applied once to the finished
      // sums instead of to every pair.
      for (int c = 0; c < 3; ++c) {
        if (add_e) {
          ep[i][c] += cd(f_re * se[2 * c] - f_im * se[2 * c + 1], f_re * se[2 * c + 1] + f_im * se[2 * c]);
        }
        if (add_h) {
          hp[i][c] += cd(f_re * sh[2 * c] - f_im * sh[2 * c + 1], f_re * sh[2 * c + 1] + f_im * sh[2 * c]);
        }
      }
      progress.add();
      progress.poll_from_team();
    }
  }
  return errors.status();
}

}  // namespace vexil::po
