// sources/gtd_lib.cpp — GO reflection, reflected tube curvatures, uniform wedge
// diffraction with slope terms, caustic correction and the edge-diffracted field.
#include "sources/gtd_lib.hpp"

#include <algorithm>
#include <cmath>

#include "core/constants.hpp"
#include "numlib/fresnel.hpp"
#include "numlib/roots.hpp"

namespace vexil::sources {
namespace {

using core::Vec3;
using core::CVec3;

// Single-precision constants of the formulas, widened.
constexpr double kEps = 9.999999682655225e-21;
constexpr double kBig = 1.0000000200408773e20;
constexpr double kTol = 9.999999747378752e-6;
constexpr double kTol4 = 9.999999747378752e-5;
constexpr double kHuge = 1e10;
const cd kI(0.0, 1.0);

Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 add(const Vec3& a, const Vec3& b, double f = 1.0) { return {a[0] + f * b[0], a[1] + f * b[1], a[2] + f * b[2]}; }
Vec3 scale(const Vec3& a, double f) { return {f * a[0], f * a[1], f * a[2]}; }
bool unit(const Vec3& a, Vec3& u, double& len) {
  int status = 0;
  core::vecuni(a, u, len, status);
  return status == 0;
}
Vec3 unit_or_zero(const Vec3& a) {
  Vec3 u{};
  double len = 0.0;
  unit(a, u, len);
  return u;
}
// The reflection R(v) = v - 2 (n.v) n.
Vec3 reflect(const Vec3& v, const Vec3& n) { return add(v, n, -2.0 * core::dot(n, v)); }
CVec3 times(const CVec3& a, cd f) { return {a[0] * f, a[1] * f, a[2] * f}; }
CVec3 plus(const CVec3& a, const CVec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
CVec3 real_times(const Vec3& a, cd f) { return {a[0] * f, a[1] * f, a[2] * f}; }
CVec3 cross(const Vec3& a, const CVec3& e) {
  CVec3 f;
  core::cvecpr(a, e, f);
  return f;
}
cd cdot(const CVec3& e, const Vec3& a) { return core::cdot(e, a); }
// -i for a negative value, else 1.
cd caustic_sign(double v) { return v < 0.0 ? -kI : cd(1.0, 0.0); }
// The reflected E direction factor 2 (n.E) n - E.
CVec3 mirror_field(const CVec3& e, const Vec3& n) {
  const cd ne = cdot(e, n);
  return {2.0 * ne * n[0] - e[0], 2.0 * ne * n[1] - e[1], 2.0 * ne * n[2] - e[2]};
}

// The far and near spreading of a reflected tube (gorefl steps 7 and 8).
void spread(double k, int code, const Vec3& q, const Vec3& p, const Vec3& sr, const CVec3& v, double c1r,
            double c2r, CVec3& er, RayTube& out) {
  if (code == 2) {
    const double prod = std::abs(c1r * c2r);
    const double a = prod < kEps ? kHuge : 1.0 / std::sqrt(prod);
    const cd c = caustic_sign(c1r) * caustic_sign(c2r);
    const double arg = -k * core::dot(sr, q);
    er = times(v, k * a * c * cd(std::cos(arg), std::sin(arg)));
    out.c1 = c1r;
    out.c2 = c2r;
    return;
  }
  const double s = core::vecmod(sub(p, q));
  // With d = c + 1/s the amplitude (1/s)/sqrt|d1 d2| equals 1/sqrt|(1 + c1 s)(1 + c2 s)|, and c
  // (1/s)/d is the curvature carried on to p. For c1 = c2 = 0.5 and s = 2 both d are 1, the
  // amplitude is 0.5 and the curvature falls to 0.25, so the radius grows from 2 to 4.
  const double d1 = c1r + 1.0 / s, d2 = c2r + 1.0 / s;
  const double prod = std::abs(d1 * d2);
  const double a = prod < kEps ? kHuge : (1.0 / s) / std::sqrt(prod);
  const cd c = caustic_sign(d1) * caustic_sign(d2);
  er = times(v, a * c * cd(std::cos(k * s), std::sin(k * s)));
  out.c1 = std::abs(d1) < kEps ? kBig : c1r * (1.0 / s) / d1;
  out.c2 = std::abs(d2) < kEps ? kBig : c2r * (1.0 / s) / d2;
}

// Nearest integer, halves away from zero.
double nearest(double v) { return std::round(v); }

}  // namespace

int gorefl(double k, const Vec3& s, const Vec3& q, int code, const Vec3& p, const CVec3& e,
           const RayTube& in, const SurfaceFrame& sf, CVec3& er, CVec3& hr, RayTube& out) {
  Vec3 si{}, sr{};
  double len = 0.0;
  if (!unit(sub(q, s), si, len)) return 1;
  if (code == 1) {
    if (!unit(sub(p, q), sr, len)) return 1;
  } else {
    sr = p;
  }
  const Vec3 n = core::cross(sf.ua, sf.ub);
  // Positive for a ray that arrives against n = ua x ub; a positive ka or kb then makes the
  // reflected tube diverge more.
  const double cos_t = -core::dot(si, n);
  const double x1ua = core::dot(in.x1, sf.ua), x1ub = core::dot(in.x1, sf.ub);
  const double x2ua = core::dot(in.x2, sf.ua), x2ub = core::dot(in.x2, sf.ub);
  // q11, q22 and q12 form the curvature matrix of the reflected tube in the mirrored directions r1
  // and r2. A plane wave at normal incidence on ka = kb = 0.5 gives q11 = q22 = 1 and q12 = 0:
  // radius 1, half the surface radius.
  const double q11 = in.c1 + 2.0 * (x2ub * x2ub * sf.ka + x2ua * x2ua * sf.kb) / cos_t;
  const double q22 = in.c2 + 2.0 * (x1ub * x1ub * sf.ka + x1ua * x1ua * sf.kb) / cos_t;
  const double q12 = -2.0 * (x1ub * x2ub * sf.ka + x1ua * x2ua * sf.kb) / cos_t;
  const Vec3 r1 = reflect(in.x1, n), r2 = reflect(in.x2, n);
  double c1r = 0.0, c2r = 0.0;
  Vec3 x1r{};
  if (numlib::eqn_2nd_deg(1.0, -(q11 + q22), q11 * q22 - q12 * q12, c1r, c2r) != 0) {
    c1r = c2r = 0.5 * (q11 + q22);
    x1r = r1;
  } else {
    double pp = 0.0, qq = 0.0;
    // Either row of the eigenvector equation gives the direction, but one can vanish, so the
    // longer is taken. With q11 = 1, q22 = 3, q12 = 0 and c1r = 1 the first form gives (2, 0),
    // which is r1, while the second is zero.
    if ((q22 - c1r) * (q22 - c1r) + q12 * q12 > q12 * q12 + (q11 - c1r) * (q11 - c1r)) {
      pp = q22 - c1r, qq = -q12;
    } else {
      pp = -q12, qq = q11 - c1r;
    }
    x1r = add(scale(r1, pp), r2, qq);
    if (core::dot(x1r, x1r) < kEps) {
      x1r = r1;
    } else {
      x1r = unit_or_zero(x1r);
    }
  }
  out.x1 = x1r;
  out.x2 = core::cross(sr, x1r);
  spread(k, code, q, p, sr, mirror_field(e, n), c1r, c2r, er, out);
  hr = cross(sr, er);
  return 0;
}

void refro(const Vec3& a, int kind, const Vec3& b, const RayTube& in, const SurfaceFrame& sf, RayTube& out,
           cd& caustic) {
  const Vec3 n = core::cross(sf.ua, sf.ub);
  Vec3 sr = b;
  double s = 0.0;
  if (kind == 2) unit(sub(b, a), sr, s);
  const Vec3 r1 = reflect(in.x1, n), r2 = reflect(in.x2, n);
  if (std::abs(sf.ka) < kEps && std::abs(sf.kb) < kEps) {
    out.c1 = in.c1;
    out.c2 = in.c2;
    out.x1 = r1;
  } else {
    const double x1ua = core::dot(in.x1, sf.ua), x1ub = core::dot(in.x1, sf.ub);
    const double x2ua = core::dot(in.x2, sf.ua), x2ub = core::dot(in.x2, sf.ub);
    const double det = x1ua * x2ub - x1ub * x2ua;
    // For unit tube axes across the ray and orthonormal ua, ub, det is plus or minus the cosine of
    // incidence, so v matches the 2/cos_t of gorefl.
    const double v = 2.0 * core::dot(sr, n) / (det * det);
    const double q11 = in.c1 + (sf.kb * x2ua * x2ua + sf.ka * x2ub * x2ub) * v;
    const double q22 = in.c2 + (sf.kb * x1ua * x1ua + sf.ka * x1ub * x1ub) * v;
    const double q12 = -(sf.ka * x1ub * x2ub + sf.kb * x1ua * x2ua) * v;
    // g and d are the mean and half-difference of the roots, so here c1 >= c2 and a negative c1
    // means both are negative. c1 = 2, c2 = -1 gives the far factor -i; c1 = -1, c2 = -2 gives -1.
    const double g = 0.5 * (q11 + q22), d = 0.5 * std::sqrt((q11 - q22) * (q11 - q22) + 4.0 * q12 * q12);
    out.c1 = g + d;
    out.c2 = g - d;
    if (d <= kTol * std::abs(g)) {
      out.x1 = r1;
    } else {
      const double l = out.c1;
      double pp = 0.0, qq = 0.0;
      if (std::abs(l - q11) >= std::abs(l - q22)) {
        pp = q12, qq = l - q11;
      } else {
        pp = l - q22, qq = q12;
      }
      out.x1 = unit_or_zero(add(scale(r1, pp), r2, qq));
    }
  }
  out.x2 = core::cross(sr, out.x1);
  const double c1r = out.c1, c2r = out.c2;
  if (kind == 1) {
    caustic = c1r >= 0.0 ? (c1r * c2r <= 0.0 ? -kI : cd(1.0)) : cd(-1.0);
  } else {
    const double f1 = c1r * s + 1.0, f2 = c2r * s + 1.0;
    caustic = f1 >= 0.0 ? (f1 * f2 <= 0.0 ? -kI : cd(1.0)) : cd(-1.0);
  }
}

// The result tends to 0 with l and is about 0.98 at l = 1, where caucor8 switches to 1, so only a
// small step remains there.
double caustic_ratio(double l) {
  const double m = (l / 3.0) * (l / 3.0);
  return std::sqrt(std::abs(l) * core::kPi / 2.0) / std::cos(l - core::kPi / 4.0) *
         (1.0 - 2.25 * m + m * m * (1.2656209468841553 - 0.3163866102695465 * m + 0.044447898864746094 * m * m));
}

double caucor8(double k, const Vec3& si, const Vec3& sd, bool near, double q, double s, const Vec3& ne, double ke,
               double sin2, double cos_b) {
  if (std::abs(ke) < kEps) return 1.0;
  // b is the diffracted tube's curvature in the plane of the edge, the cdiff of edgesp8. Where b
  // (far) or 1 + s b (near) vanishes the spreading would be infinite; returning 0 makes the field
  // zero there instead.
  const double b = 1.0 / q - core::dot(sub(si, sd), ne) * ke / sin2;
  if ((!near && std::abs(b) < kEps) || (near && std::abs(s * b + 1.0) < kEps)) return 0.0;
  double f = core::dot(ne, si) - sin2 / (q * ke);
  if (near) f -= sin2 / (s * ke);
  // f is the component along ne that a direction needs to point into the caustic. A direction on
  // the diffraction cone has the component cos_b along the edge, so when the squares sum to more
  // than 1 none of the cone reaches the caustic.
  if (f * f + cos_b * cos_b > 1.0) return 1.0;
  const double h = 0.5 * (f - core::dot(ne, sd)) * (f - core::dot(ne, sd));
  double l = k * h * (2.0 - h);
  l = near ? l * s / std::abs(s * b + 1.0) : l / std::abs(b);
  return l < 1.0 ? caustic_ratio(l) : 1.0;
}

Vec3 crrefl8(const Vec3& a, double m, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& e, double u,
             double v) {
  const double ab = core::dot(a, b), ae = core::dot(a, e), bc = core::dot(b, c), bd = core::dot(b, d);
  // The derivative along b of a - 2 (a.e) e. The incident direction changes by a' = (b - (a.b)
  // a)/m and the normal by e' = u (b.c) c + v (b.d) d; w is a.e' + a'.e. The b.e part of a'.e is
  // left out, so b must be tangent to the surface.
  const double w = core::dot(a, c) * bc * u - ab * ae / m + core::dot(a, d) * bd * v;
  const Vec3 first = scale(add(b, a, -ab), 1.0 / m);
  const Vec3 inner = add(scale(c, bc * u), d, bd * v);
  return add(first, add(scale(e, w), inner, ae), -2.0);
}

WedgeCoefficients wgmsl8(double phi_i, double phi, double sin_b, double alpha, double li, double lr1, double lr2,
                         double ci, double cr1, double cr2, bool near, double s, double k) {
  WedgeCoefficients w;
  // The exterior wedge angle is n pi: a half plane (alpha = 0) has n = 2, a right-angled wedge n =
  // 1.5.
  const double n = 2.0 - alpha / core::kPi;
  const cd p = kI * std::exp(kI * (core::kPi / 4.0)) / (n * sin_b * std::sqrt(8.0 * core::kPi * k));
  struct Term { double s1, s2, l, c; };
  // s1 selects beta = phi + phi_i (reflected) or phi - phi_i (incident), s2 the sign of pi. Terms
  // 0 and 2 belong to face 2 and face 1; terms 1 and 3 share the incident tube.
  const Term terms[4] = {{1, 1, lr2, cr2}, {-1, 1, li, ci}, {1, -1, lr1, cr1}, {-1, -1, li, ci}};
  cd a[4], bb[4], ab[4], bbb[4];
  double smallest = 1e6;
  int boundary = -1;
  for (int j = 0; j < 4; ++j) {
    const Term& t = terms[j];
    const double beta = phi + t.s1 * phi_i;
    const double nn = nearest((t.s2 * core::kPi + beta) / (2.0 * core::kPi * n));
    const double theta = 2.0 * core::kPi * n * nn - beta;
    const double al = std::abs(t.l);
    const double c2 = std::cos(theta / 2.0);
    const double x = 2.0 * k * al * c2 * c2;
    const double g = (t.s2 * beta + core::kPi) / (2.0 * n);
    const double sg_ = std::sin(g);
    if (std::abs(sg_) >= 0.001) {
      const cd f = numlib::fk(x);
      const double cot = std::cos(g) / sg_;
      a[j] = cot * f;
      cd tt = 0.0;
      // fp is the derivative of f by x, and k al sin(theta) that of x by beta. Above x = 1000 the
      // subtraction in fp would lose its digits, so the large-x form is used; below 1e-12 the
      // division by x is avoided.
      if (std::abs(x) >= 1e-12 && std::abs(x) <= 1000.0) {
        const cd fp = f * (kI + 1.0 / (2.0 * x)) - kI;
        tt = fp * k * al * std::sin(theta);
      } else if (std::abs(x) > 1000.0 && std::abs(c2) >= 1e-12) {
        tt = (3.0 / (2.0 * x * x) - kI / (2.0 * x)) * std::tan(theta / 2.0);
      }
      // The derivative of a by phi_i, from the product rule on cot(g) f; s1 is the derivative of
      // beta by phi_i.
      bb[j] = t.s1 * (tt * cot - t.s2 * f / (2.0 * n * sg_ * sg_));
      ab[j] = a[j];
      bbb[j] = bb[j];
    } else {
      // eps/(2n) equals g up to a multiple of pi, so |sin g| < 0.001 keeps |eps| below about 0.002
      // n. ss is the series of (eps/2n) cot(eps/2n) times sin(eps/2)/(eps/2), which stays finite
      // at eps = 0, and ssp is its derivative.
      const double eps = core::kPi - t.s2 * theta;
      const double sg = eps >= 0.0 ? 1.0 : -1.0;
      const double k1 = -1.0 / (12.0 * n * n) - 1.0 / 24.0;
      const double k2 = 1.0 / (288.0 * n * n) + 1.0 / 1920.0 - 1.0 / (720.0 * n * n * n * n);
      const double ss = 1.0 + k1 * eps * eps + k2 * std::pow(eps, 4);
      const double ssp = 2.0 * k1 * eps + 4.0 * k2 * std::pow(eps, 3);
      const cd m = numlib::mfres(std::sqrt(x));
      const double kk = 2.0 * k * al;
      // Dividing by p cancels the common factor p applied to the sums at the end.
      const cd qq = (-std::sqrt(al) / sin_b) / p;
      const cd z = std::sqrt(kk) * std::exp(kI * (core::kPi / 4.0)) / (2.0 * std::sqrt(core::kPi));
      const double ce = std::cos(eps / 2.0), se = std::sin(eps / 2.0);
      a[j] = sg * ss * qq * m;
      bb[j] = t.s1 * t.s2 * qq * (sg * ssp * m + ss * ce * (kI * sg * kk * se * m - z));
      ab[j] = a[j];
      bbb[j] = bb[j];
      // The b values use the complement em in place of m, so ab equals a - sg ss qq exp(i x). For
      // a half plane with phi_i = pi/2 and phi = 3 pi/2, term 3 has theta = -pi and eps = 0, so
      // index becomes 4.
      if (std::abs(eps) < smallest) {
        smallest = std::abs(eps);
        boundary = j;
        w.index = (eps >= 0.0 ? 1 : -1) * (j + 1);
        const cd em = std::exp(kI * x) - m;
        ab[j] = -sg * ss * qq * em;
        bbb[j] = t.s1 * t.s2 * qq * (-sg * ssp * em + ss * ce * (-z - kI * sg * kk * se * em));
      }
    }
    // A caustic of the term's ray before the field point.
    if (t.c < 0.0 && (!near || s >= -1.0 / t.c)) {
      // al has dropped the sign of l; conjugation accounts for the passed caustic. With c = -0.5
      // the focus is at distance 2, so a point at s = 3 is conjugated and one at s = 1 is not.
      a[j] = std::conj(a[j]);
      bb[j] = std::conj(bb[j]);
      if (boundary == j) {
        ab[j] = std::conj(ab[j]);
        bbb[j] = std::conj(bbb[j]);
      } else {
        ab[j] = a[j];
        bbb[j] = bb[j];
      }
    }
  }
  const cd i_ = a[1] + a[3], r_ = a[0] + a[2], ip = bb[1] + bb[3], rp = bb[0] + bb[2];
  const cd ib = ab[1] + ab[3], rb = ab[0] + ab[2], ipb = bbb[1] + bbb[3], rpb = bbb[0] + bbb[2];
  w.ds = std::conj(p * (i_ - r_));
  w.dh = std::conj(p * (i_ + r_));
  w.dsp = std::conj(p * (ip - rp));
  w.dhp = std::conj(p * (ip + rp));
  w.dsb = std::conj(p * (ib - rb));
  w.dhb = std::conj(p * (ib + rb));
  w.dspb = std::conj(p * (ipb - rpb));
  w.dhpb = std::conj(p * (ipb + rpb));
  return w;
}

int edgesp8(double k, const Vec3& src, const Vec3& qd, bool near, const Vec3& p, const CVec3& e, const CVec3& de,
            const RayTube& in, const EdgeFrame& edge, DiffractedField& out) {
  const Vec3& t = edge.t;
  const Vec3 n1 = core::cross(edge.face1.ua, edge.face1.ub);
  const Vec3 e1 = core::cross(n1, t);
  Vec3 si{}, sd = p;
  double si_len = 0.0, s = 0.0;
  if (!unit(sub(qd, src), si, si_len)) return 1;
  if (near && !unit(sub(p, qd), sd, s)) return 1;
  double phi_i = std::atan2(-core::dot(n1, si), -core::dot(e1, si));
  double phi = std::atan2(core::dot(n1, sd), core::dot(e1, sd));
  const double cos_b = core::dot(t, si);
  const double sin2 = std::max(0.0, 1.0 - cos_b * cos_b);
  const double sin_b = std::sqrt(sin2);
  const Vec3 n2 = core::cross(edge.face2.ua, edge.face2.ub);
  // alpha is the angle inside the wedge, between the face directions e1 and t x n2. acos cannot
  // exceed pi, so a positive e1.n2 marks the larger angle. Opposite normals give alpha = 0, a half
  // plane.
  double alpha = std::acos(std::clamp(core::dot(e1, core::cross(t, n2)), -1.0, 1.0));
  if (core::dot(e1, n2) > kTol) alpha = 2.0 * core::kPi - alpha;
  // The cut lies midway inside the wedge, so for alpha > 0 rounding at a face does not shift an
  // angle by 2 pi. With alpha = pi/2, face 2 comes out of atan2 as -pi/2 and becomes 3 pi/2, while
  // -0.01 at face 1 stays.
  if (phi_i < -alpha / 2.0) phi_i += 2.0 * core::kPi;
  if (phi < -alpha / 2.0) phi += 2.0 * core::kPi;
  // The incident tube in the plane of incidence (which holds the edge) and across it.
  double ce = in.c1, ci = in.c1;
  if (std::abs(in.c1 - in.c2) >= kEps) {
    const double y = core::dot(unit_or_zero(core::cross(si, t)), in.x1);
    ce = in.c1 * (1.0 - y * y) + in.c2 * y * y;
    ci = in.c1 * y * y + in.c2 * (1.0 - y * y);
  }
  const double qe = std::abs(ce) < kEps ? std::copysign(kBig, ce) : 1.0 / ce;
  double cdiff = ce;
  if (std::abs(edge.ke) >= kEps) cdiff = ce - core::dot(edge.ne, sub(si, sd)) * edge.ke / sin2;
  const double fi = caucor8(k, si, sd, near, qe, s, edge.ne, edge.ke, sin2, cos_b);
  // The distance parameter of a tube of curvatures c1, c2 and in-plane curvature c.
  auto distance = [&](double c, double c1, double c2, double f2, double& denominator) {
    // A far spherical tube with c = c1 = c2 = 0.1 and sin2 = 1 gives 0.1/0.01 = 10, its radius.
    // The denominator is handed back because face tests its sign.
    denominator = near ? f2 * (c1 * s + 1.0) * (c2 * s + 1.0) : f2 * c1 * c2;
    const double numerator = near ? (c * s + 1.0) * s * sin2 : c * sin2;
    return std::abs(denominator) < kEps ? kHuge / k : numerator / denominator;
  };
  double den = 0.0;
  const double li = distance(ce, in.c1, in.c2, 1.0, den);
  // The two reflected tubes at the edge.
  auto face = [&](const SurfaceFrame& f, const Vec3& n, double& cr_out) {
    const Vec3 w = add(si, n, -2.0 * core::dot(n, si));
    RayTube r;
    cd caustic;
    refro(qd, 1, w, in, f, r, caustic);
    const double fr = caucor8(k, si, w, near, qe, s, edge.ne, edge.ke, sin2, cos_b);
    double y = core::dot(unit_or_zero(core::cross(w, t)), r.x1);
    const double cr = (1.0 - y * y) * r.c1 + y * y * r.c2;
    double d = 0.0;
    const double l = distance(cr, r.c1, r.c2, fr * fr, d);
    // With d negative one principal factor has changed sign and the other has not. y is then taken
    // against the line traced by the reflected rays at the field distance, t + s dd, or against dd
    // itself in the far case, unless dd is too small to give a direction.
    if (d < 0.0) {
      Vec3 dd = crrefl8(si, si_len, t, f.ua, f.ub, n, f.ka, f.kb);
      if (!near) {
        if (si_len * core::vecmod(dd) < kTol4) dd = t;
      } else {
        dd = add(t, dd, s);
      }
      y = core::dot(unit_or_zero(core::cross(w, dd)), r.x1);
    }
    // wgmsl8 uses this curvature only to decide whether the reflected ray has passed a caustic.
    cr_out = r.c1 * y * y + (1.0 - y * y) * r.c2;
    return l;
  };
  double cr1 = 0.0, cr2 = 0.0;
  const double lr1 = face(edge.face1, n1, cr1);
  const double lr2 = face(edge.face2, n2, cr2);
  const WedgeCoefficients w = wgmsl8(phi_i, phi, sin_b, alpha, li, lr1, lr2, ci, cr1, cr2, near, s, k);
  out.index = w.index;
  const Vec3 phi_in = unit_or_zero(core::cross(si, t)), beta_in = core::cross(phi_in, si);
  const Vec3 phi_d = unit_or_zero(core::cross(t, sd)), beta_d = core::cross(phi_d, sd);
  out.tube.x1 = beta_d;
  out.tube.x2 = phi_d;
  auto field_of = [&](const CVec3& v, cd d_soft, cd d_hard) {
    return plus(real_times(beta_d, -cdot(v, beta_in) * d_soft), real_times(phi_d, -cdot(v, phi_in) * d_hard));
  };
  const CVec3 u = field_of(e, w.ds, w.dh), wv = field_of(de, w.dsp, w.dhp);
  const CVec3 ub = field_of(e, w.dsb, w.dhb), wb = field_of(de, w.dspb, w.dhpb);
  cd g;
  if (!near) {
    cd a = std::abs(cdiff) <= kEps ? cd(fi) : cd(fi / std::sqrt(std::abs(cdiff)));
    if (cdiff < 0.0) a *= -kI;
    const double arg = -k * core::dot(sd, qd);
    g = k * a * cd(std::cos(arg), std::sin(arg));
    out.tube.c1 = cdiff;
    out.tube.c2 = 0.0;
  } else {
    // The edge itself is a line focus, hence the factor s beside 1 + cdiff s: cdiff = 0.5 and s =
    // 2 give a = 0.5 when fi is 1. A negative product marks a passed caustic and costs a factor
    // -i.
    const double d = cdiff * s + 1.0;
    const double a = std::abs(s * d) > kEps ? fi / std::sqrt(std::abs(s * d)) : 0.0;
    g = a * cd(std::cos(k * s), std::sin(k * s));
    if (s * d < 0.0) g *= -kI;
    const double dp = std::abs(d) < kEps ? std::copysign(kEps, d) : d;
    out.tube.c1 = fi * fi * cdiff / dp;
    out.tube.c2 = 1.0 / s;
  }
  const cd slope = g / (-kI * k);
  out.e_slope = times(wv, slope);
  // e already contains e_slope; adding the two afterwards would count the slope term twice.
  out.e = plus(times(u, g), out.e_slope);
  out.h = cross(sd, out.e);
  out.eb_slope = times(wb, slope);
  out.eb = plus(times(ub, g), out.eb_slope);
  out.hb = cross(sd, out.eb);
  return 0;
}

int field_reflection_in_plane(double k, const Vec3& s, int code, const Vec3& q, const Vec3& p, const CVec3& e,
                              const RayTube& in, const Vec3& n, CVec3& er, CVec3& hr, RayTube& out) {
  Vec3 si{}, sr = p;
  double len = 0.0;
  if (!unit(sub(q, s), si, len)) return 1;
  if (code == 1 && !unit(sub(p, q), sr, len)) return 1;
  // A plane leaves both curvatures alone. Mirroring both axes reverses the handedness of the tube,
  // unlike gorefl, which rebuilds x2 from sr.
  out.x1 = reflect(in.x1, n);
  out.x2 = reflect(in.x2, n);
  spread(k, code, q, p, sr, mirror_field(e, n), in.c1, in.c2, er, out);
  hr = cross(sr, er);
  return 0;
}

}  // namespace vexil::sources
