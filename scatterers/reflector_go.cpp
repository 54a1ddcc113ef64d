// scatterers/reflector_go.cpp — the reflector's GO point: set-up, start
// candidates and scan, trust-region Newton iteration with rim set-backs,
// hole and same-side acceptance, the planar formula, and the surface frame.
#include "scatterers/reflector_go.hpp"

#include <algorithm>
#include <cmath>

#include "core/cps.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "scatterers/reflector.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scat_support.hpp"
#include "scatterers/scatterer.hpp"

namespace vexil::scatterers {
namespace {

// Finds a reflection point by driving the gradient of the source-to-field path to zero over x and
// y. A call to reflector_go_point with same_object false fills the shared state st; later calls
// with same_object true reuse it. A plane goes straight to the closed formula. Otherwise the best
// start point goes to the trust-region iteration, and its result must pass the hole and side
// tests. Path evaluations leave their surface values in st.pds, so its contents belong to the last
// point evaluated, and the order of evaluations matters wherever st.pds is read afterwards.
constexpr const char* kTag = "REFLECTOR_GO_POINT";
// Single-precision tolerances of the search, widened.
constexpr double kEps2 = 9.999999682655225e-21;
constexpr double kGradTol = 4.999999873689376e-05;
constexpr double kStepTol = 9.999999717180685e-10;
constexpr double kSmallPred = 0.10000000149011612;
constexpr double kRimRadius = 0.20000000298023224;

// Set-up kept between calls. rho_max is the largest rim radius and scales both the step radius and
// the scan. same_surface and same_rim start false and turn true after the first successful
// evaluation, then go as the same-object argument to reflector_calc and rim_calc.
struct State {
  int obj_no = 0;
  int slot = 0;
  int rim_no = 0;
  double rho_max = 0.0;
  std::array<double, 2> centre{};
  std::array<double, 6> pds{};
  bool simple = true, advanced = false, automatic = false, planar = false;
  bool same_surface = false, same_rim = false;
};
State st;

// The problem of one call.
struct Problem {
  int source_kind = 1, field_kind = 1;
  // Positions or directions, depending on the kinds. The iterative search needs directions of unit
  // length: a point contributes the slope of a distance, so a direction of length 2 would count
  // double and move the stationary point. In the planar formula the length cancels.
  core::Vec3 s{}, f{};
};

int fail(const char* text) { return scat_fail(st.obj_no, kTag, text, true); }

// Whether (x, y) lies strictly inside the rim; phi and rho of the rim there.
bool rim_inside(double x, double y, double& phi, double& rho, int& status) {
  const double dx = x - st.centre[0], dy = y - st.centre[1];
  // At the centre itself the angle has no meaning, so 0 is used.
  phi = std::abs(dx) > kEps2 || std::abs(dy) > kEps2 ? std::atan2(dy, dx) : 0.0;
  double r1 = 0.0, r2 = 0.0;
  if (rim_calc(st.rim_no, phi, 0, st.same_rim, rho, r1, r2) != 0) {
    status = scat_fail(st.obj_no, "RIM_INSIDE", "rim values not found", true);
    return false;
  }
  st.same_rim = true;
  // Strict comparison: a point exactly on the rim counts as outside.
  return std::sqrt(dx * dx + dy * dy) < rho;
}

// Derivatives of the path to a point Q: first (2) and second (3) by x and y.
void point_terms(const core::Vec3& q, double x, double y, const std::array<double, 6>& v, double d[2],
                 double h[3]) {
  const double z = v[0], zx = v[1], zy = v[2];
  const double dz = z - q[2];
  const double r = std::sqrt((x - q[0]) * (x - q[0]) + (y - q[1]) * (y - q[1]) + dz * dz);
  // The distance has no derivative at Q itself, so the point then contributes nothing instead of
  // dividing by zero.
  if (r < kEps2) {
    d[0] = d[1] = h[0] = h[1] = h[2] = 0.0;
    return;
  }
  // e and g are r times the slope of the distance along the surface, with z moving with x and y.
  // For the flat surface z = 0, Q = (0, 0, 4) and x = 3, y = 0: dz = -4, r = 5, e = 3, so d[0] =
  // 0.6 and h[0] = 1/5 - 9/125 = 0.128.
  const double e = (x - q[0]) + zx * dz, g = (y - q[1]) + zy * dz;
  const double r3 = r * r * r;
  d[0] = e / r;
  d[1] = g / r;
  h[0] = (zx * zx + dz * v[3] + 1.0) / r - e * e / r3;
  h[1] = (zx * zy + dz * v[4]) / r - e * g / r3;
  h[2] = (zy * zy + dz * v[5] + 1.0) / r - g * g / r3;
}

// Gradient (gx, gy) and Hessian (hxx, hxy, hyy) of the path at (x, y); the
// surface values go to st.pds. order 1: the gradient only.
bool path_derivatives(const Problem& pb, double x, double y, int order, double g[2], double h[3]) {
  if (reflector_calc(st.obj_no, x, y, order, st.same_surface, st.pds) != 0) return false;
  st.same_surface = true;
  const std::array<double, 6>& v = st.pds;
  double ds[2] = {}, hs[3] = {}, df[2] = {}, hf[3] = {};
  if (pb.source_kind == 1) {
    point_terms(pb.s, x, y, v, ds, hs);
  } else {
    // For a direction of incidence the path is the dot product of s with the surface point, so
    // only the slopes and second derivatives of z enter. A field direction gives the same terms
    // with the sign reversed.
    ds[0] = pb.s[0] + pb.s[2] * v[1];
    ds[1] = pb.s[1] + pb.s[2] * v[2];
    hs[0] = pb.s[2] * v[3], hs[1] = pb.s[2] * v[4], hs[2] = pb.s[2] * v[5];
  }
  if (pb.field_kind != 2) {
    point_terms(pb.f, x, y, v, df, hf);
  } else {
    df[0] = -(pb.f[0] + pb.f[2] * v[1]);
    df[1] = -(pb.f[1] + pb.f[2] * v[2]);
    hf[0] = -pb.f[2] * v[3], hf[1] = -pb.f[2] * v[4], hf[2] = -pb.f[2] * v[5];
  }
  g[0] = ds[0] + df[0];
  g[1] = ds[1] + df[1];
  // At order 1 the surface call fills only z and its slopes, so the second derivatives in hs and
  // hf mean nothing and h is left untouched.
  if (order >= 2) {
    for (int i = 0; i < 3; ++i) h[i] = hs[i] + hf[i];
  }
  return true;
}

// Merit |grad L|^2 at (x, y); false after a failing surface evaluation.
bool merit(const Problem& pb, double x, double y, double& m) {
  double g[2] = {}, h[3] = {};
  if (!path_derivatives(pb, x, y, 1, g, h)) return false;
  // Minimising the squared gradient instead of the path lets the search settle on a minimum,
  // maximum or saddle of the path alike.
  m = g[0] * g[0] + g[1] * g[1];
  return true;
}

// Result of the trust-region iteration.
enum class Iteration { kConverged, kFailed, kError };

// Improves p in place. Each pass tries the Newton step, or a shortened step when that exceeds
// d_radius, and then compares the actual drop of the merit with the predicted one. On kConverged,
// st.pds holds the values at p; on kFailed it may belong to a rejected trial. Running out of the
// 50 passes is kFailed, while kError means that a surface or rim evaluation failed.
Iteration iterate(const Problem& pb, double p[2], double& mref) {
  double d_radius = st.rho_max / 5.0;
  double g[2] = {}, h[3] = {};
  if (!path_derivatives(pb, p[0], p[1], 2, g, h)) return Iteration::kError;
  double f = g[0] * g[0] + g[1] * g[1];
  int exits = 0;
  for (int k = 1; k <= 50; ++k) {
    const double det = h[0] * h[2] - h[1] * h[1];
    // A singular Hessian has no Newton step.
    if (std::abs(det) < kEps2) return Iteration::kFailed;
    const double nx = -(h[2] * g[0] - h[1] * g[1]) / det, ny = -(h[0] * g[1] - h[1] * g[0]) / det;
    const double n2 = nx * nx + ny * ny, d2 = d_radius * d_radius;
    double tx = 0.0, ty = 0.0;
    if (n2 <= d2) {
      tx = p[0] + nx, ty = p[1] + ny;
    } else {
      // Steepest descent of the merit model and its Cauchy point.
      const double dx = -2.0 * (h[0] * g[0] + h[1] * g[1]), dy = -2.0 * (h[1] * g[0] + h[2] * g[1]);
      const double hdx = h[0] * dx + h[1] * dy, hdy = h[1] * dx + h[2] * dy;
      const double hd2 = hdx * hdx + hdy * hdy;
      // Minimises the squared linear gradient model along (dx, dy). With d = -2Hg the minimum lies
      // at |d|^2 / (2 |Hd|^2).
      const double alpha = hd2 < kEps2 ? 0.0 : 0.5 * (dx * dx + dy * dy) / hd2;
      const double cx = alpha * dx, cy = alpha * dy, c2 = cx * cx + cy * cy;
      // Even the Cauchy point lies beyond the radius, so the step keeps its direction and is cut
      // to length d_radius.
      if (c2 >= d2) {
        const double c = std::sqrt(c2);
        if (c < kEps2) return Iteration::kFailed;
        tx = p[0] + d_radius * cx / c, ty = p[1] + d_radius * cy / c;
      } else {
        const double dot_nc = (nx - cx) * cx + (ny - cy) * cy, cn = cx * nx + cy * ny;
        // tau places the step on the line from the Cauchy point to the Newton point where its
        // length equals d_radius. Here c2 < d2 < n2, so the root is real and tau lies between 0
        // and 1. With Cauchy (0.5, 0), Newton (2, 0) and radius 1: tau = 0.75 / (0.75 + 1.5) =
        // 1/3, and the step is 2/3 * 0.5 + 1/3 * 2 = 1.
        const double tau = (d2 - c2) / (dot_nc + std::sqrt((n2 - d2) * (d2 - c2) + (cn - d2) * (cn - d2)));
        tx = p[0] + (1.0 - tau) * cx + tau * nx, ty = p[1] + (1.0 - tau) * cy + tau * ny;
      }
    }
    double phi = 0.0, rho = 0.0;
    int status = 0;
    const bool inside = rim_inside(tx, ty, phi, rho, status);
    if (status != 0) return Iteration::kError;
    if (!inside) {
      // A trial outside the rim is replaced by the rim point at the trial's polar angle. The
      // derivatives, merit and radius start afresh there, and the pass still counts towards the
      // 50. The eleventh exit gives up, which stops a search that keeps being drawn outwards.
      p[0] = st.centre[0] + rho * std::cos(phi);
      p[1] = st.centre[1] + rho * std::sin(phi);
      if (++exits > 10) return Iteration::kFailed;
      if (!path_derivatives(pb, p[0], p[1], 2, g, h)) return Iteration::kError;
      d_radius = kRimRadius * st.rho_max;
      f = g[0] * g[0] + g[1] * g[1];
      continue;
    }
    const double sx = tx - p[0], sy = ty - p[1];
    const double mx = g[0] + h[0] * sx + h[1] * sy, my = g[1] + h[1] * sx + h[2] * sy;
    // Predicted drop of the merit under the linear gradient model. For a full Newton step mx and
    // my vanish, so pred equals f.
    const double pred = f - (mx * mx + my * my);
    double gn[2] = {}, hn[3] = {};
    if (!path_derivatives(pb, tx, ty, 2, gn, hn)) return Iteration::kError;
    const double fn = gn[0] * gn[0] + gn[1] * gn[1];
    mref = f;
    f = fn;
    // A small gradient is not enough before the last pass: it must also have stopped changing
    // since the previous point. At k = 50 the small gradient alone is accepted.
    if (std::abs(gn[0]) < kGradTol && std::abs(gn[1]) < kGradTol &&
        ((std::abs(g[0] - gn[0]) < kStepTol && std::abs(g[1] - gn[1]) < kStepTol) || k == 50)) {
      p[0] = tx, p[1] = ty;
      return Iteration::kConverged;
    }
    // A vanishing prediction gives no usable quotient. The substitute lies between 0 and 0.25, so
    // the radius shrinks but the step is still taken.
    const double ratio = std::abs(pred) < kEps2 ? kSmallPred : (mref - fn) / pred;
    if (ratio > 0.75) {
      d_radius *= 2.0;
    } else if (ratio < 0.25) {
      d_radius /= 3.0;
    }
    // A step that raised the merit is dropped: p, g and h stay, f is restored, and the next pass
    // retries with the radius already cut to a third. The first pass takes its step even when the
    // merit rises.
    if (ratio < 0.0 && k >= 2) {
      f = mref;
    } else {
      p[0] = tx, p[1] = ty;
      g[0] = gn[0], g[1] = gn[1];
      for (int i = 0; i < 3; ++i) h[i] = hn[i];
    }
  }
  return Iteration::kFailed;
}

// The 21 x 21 scan of the rim's square for a better start than mref.
bool scan(const Problem& pb, double p[2], double& mref) {
  // With rho_max = 2 the spacing is 0.2, and the grid runs from -2 to 2 about the centre. Grid
  // points not inside the rim are skipped.
  const double step = 2.0 * st.rho_max / 20.0;
  for (int i = 0; i <= 20; ++i) {
    const double y = st.centre[1] - st.rho_max + i * step;
    for (int j = 0; j <= 20; ++j) {
      const double x = st.centre[0] - st.rho_max + j * step;
      double phi = 0.0, rho = 0.0, m = 0.0;
      int status = 0;
      const bool inside = rim_inside(x, y, phi, rho, status);
      if (status != 0) return false;
      if (!inside) continue;
      if (!merit(pb, x, y, m)) return false;
      // Only a strictly smaller merit replaces the start, so p and mref stay as they came in when
      // no grid point beats them.
      if (m < mref) {
        p[0] = x, p[1] = y;
        mref = m;
      }
    }
  }
  return true;
}

bool in_hole(double x, double y) {
  // The hole flag of the scatterer record decides first; without it the radius is ignored. The
  // reflector data come from the current reflector, so reflector_make_current must have run for
  // this slot. A point exactly on the hole edge is not in the hole.
  const ScattererRecord* sc = scatterer_record(st.slot);
  const ReflectorRecord* refl = reflector_current();
  if (sc == nullptr || refl == nullptr || !sc->hole) return false;
  return refl->centre_hole_radius > std::hypot(x - st.centre[0], y - st.centre[1]);
}

// The closed formula on a plane; found false leaves the outputs alone.
int planar_point(const Problem& pb, core::Vec3& go_point, bool& found, double& k1, double& k2, core::Vec3& e1,
                 core::Vec3& e2, core::Vec3& n_out) {
  // These are the values at the rim centre from the set-up. They stay valid for later calls
  // because the planar path returns before anything overwrites st.pds.
  const std::array<double, 6>& v = st.pds;
  const core::Vec3 c{st.centre[0], st.centre[1], v[0]};
  const double len = std::sqrt(1.0 + v[1] * v[1] + v[2] * v[2]);
  const core::Vec3 n{-v[1] / len, -v[2] / len, 1.0 / len};
  auto minus = [](const core::Vec3& a, const core::Vec3& b) { return core::Vec3{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
  core::Vec3 p{};
  if (pb.source_kind == 1 && pb.field_kind == 1) {
    const double d1 = core::dot(minus(pb.s, c), n), d2 = core::dot(minus(pb.f, c), n);
    const double kk = core::dot({pb.s[0] + pb.f[0] - 2 * c[0], pb.s[1] + pb.f[1] - 2 * c[1], pb.s[2] + pb.f[2] - 2 * c[2]}, n);
    // kk is d1 + d2. Zero means the points lie at equal distances on opposite sides, or both in
    // the plane, and the formula has no finite result.
    if (kk == 0.0) return 0;
    // Mirror construction weighted by the distances. For the plane z = 0, source (-3, 0, 1) and
    // field (3, 0, 2): d1 = 1, d2 = 2, kk = 3, giving x = (3 - 6) / 3 = -1 and z = (2 + 2 - 4) / 3
    // = 0.
    for (int i = 0; i < 3; ++i) p[i] = (d1 * pb.f[i] + d2 * pb.s[i] - 2.0 * d1 * d2 * n[i]) / kk;
    go_point = p;
    found = core::dot(minus(pb.s, p), n) * core::dot(minus(pb.f, p), n) >= 0.0;
  } else if ((pb.source_kind == 1 && pb.field_kind == 2) || (pb.source_kind == 2 && pb.field_kind == 1)) {
    const bool source_point = pb.source_kind == 1;
    const core::Vec3& q = source_point ? pb.s : pb.f;
    const core::Vec3& d = source_point ? pb.f : pb.s;
    const double d1 = core::dot(minus(q, c), n), d2 = core::dot(d, n);
    if (d2 == 0.0) return 0;
    // Takes the mirror image of q and slides it along d back to the plane. For the plane z = 0, q
    // = (0, 0, 2) and d = (0.6, 0, 0.8): d1 / d2 = 2.5 and p = (1.5, 0, 0).
    for (int i = 0; i < 3; ++i) p[i] = q[i] - 2.0 * d1 * n[i] + d1 / d2 * d[i];
    go_point = p;
    // A field direction must leave on the source's side, whereas a direction of incidence must
    // point towards the plane from the field's side, hence the reversed sign.
    found = core::dot(minus(q, p), n) * (source_point ? d2 : -d2) >= 0.0;
  } else {
    // With two directions no single point on a plane is singled out, so found stays false with
    // status 0.
    return 0;
  }
  if (!found) return 0;
  double phi = 0.0, rho = 0.0;
  int status = 0;
  const bool inside = rim_inside(p[0], p[1], phi, rho, status);
  if (status != 0) return 1;
  if (in_hole(p[0], p[1]) || !inside) found = false;
  cursur(v, k1, k2, e1, e2, n_out);
  return 0;
}

}  // namespace

int reflector_go_point(int obj_no, int slot, bool same_object, int face, int source_kind, int field_kind,
                       const core::Vec3& source, const core::Vec3& field, core::Vec3& go_point, bool& found,
                       double& k1, double& k2, core::Vec3& e1, core::Vec3& e2, core::Vec3& n) {
  found = false;
  // Needed on every call, also with same_object true, because the surface evaluation without
  // look-up and the hole test use the current reflector.
  ReflectorRecord* refl = reflector_make_current(slot);
  if (!same_object) {
    // Clears the flags too, so nothing of the previous reflector is reused. Calls with same_object
    // true rely on a set-up that returned 0, and they see a changed rim or search method only
    // after the next set-up.
    st = State{};
    // Stored before the first check because fail reports under this number.
    st.obj_no = obj_no;
    st.slot = slot;
    if (refl == nullptr) return fail("Limits not found");
    st.rim_no = refl->rim_no;
    RimLimits limits;
    bool fresh = false;
    if (rim_limits(st.rim_no, limits, fresh) != 0) return fail("Limits not found");
    st.rho_max = limits.r_max;
    if (get_centre(st.rim_no, st.centre) != 0) return fail("rim center not found");
    if (reflector_calc(obj_no, st.centre[0], st.centre[1], 2, false, st.pds) != 0)
      return fail("Surface values not found");
    st.same_surface = true;
    double rho = 0.0, r1 = 0.0, r2 = 0.0;
    if (rim_calc(st.rim_no, 0.0, 0, false, rho, r1, r2) != 0) return fail("rim values not found");
    st.same_rim = true;
    const std::string word = core::trim_right(refl->ray_trace_method);
    st.automatic = word == "automatic";
    st.simple = word == "simple";
    st.advanced = word == "advanced";
    if (!st.simple && !st.advanced && !st.automatic) return fail("Invalid specification for RAY_TRACE_METHOD");
    if (reflector_planar_face(slot, face, st.planar) != 0) return 1;
  } else if (refl == nullptr) {
    return fail("Surface values not found");
  }
  const Problem pb{source_kind, field_kind, source, field};
  // The planar branch skips the search, but the method word has already been checked and must be
  // valid for a plane too.
  if (st.planar) return planar_point(pb, go_point, found, k1, k2, e1, e2, n);

  // Start candidates.
  double p[2] = {st.centre[0], st.centre[1]};
  double mref = 0.0;
  if (!merit(pb, p[0], p[1], mref)) return fail("gradient not found");
  for (int which = 0; which < 2; ++which) {
    const bool use = which == 0 ? source_kind != 2 : field_kind != 2;
    if (!use) continue;
    // A source or field point offers its own x and y as a start, provided they fall inside the
    // rim; a direction has no position to offer.
    const core::Vec3& q = which == 0 ? source : field;
    double phi = 0.0, rho = 0.0, m = 0.0;
    int status = 0;
    const bool inside = rim_inside(q[0], q[1], phi, rho, status);
    if (status != 0) return 1;
    if (!inside) continue;
    if (!merit(pb, q[0], q[1], m)) return fail("gradient not found");
    if (m < mref) {
      p[0] = q[0], p[1] = q[1];
      mref = m;
    }
  }
  // "automatic" starts without the scan at every call.
  bool advanced = st.advanced;
  if (advanced && !scan(pb, p, mref)) return fail("gradient not found");
  Iteration result = iterate(pb, p, mref);
  // The scan is a second attempt after a search that gave up; an evaluation error is not retried.
  if (result == Iteration::kFailed && st.automatic) {
    advanced = true;
    if (!scan(pb, p, mref)) return fail("gradient not found");
    result = iterate(pb, p, mref);
  }
  if (result == Iteration::kError) return fail("gradient not found");
  if (result == Iteration::kConverged) {
    if (in_hole(p[0], p[1])) {
      found = false;
    } else {
      // Source and field on the same side of the tangent plane.
      const std::array<double, 6>& v = st.pds;
      // Left unnormalised because only the signs of a and b matter. st.pds still holds the values
      // at p here, since the converging pass evaluated that point last.
      const core::Vec3 normal{-v[1], -v[2], 1.0};
      const core::Vec3 at{p[0], p[1], v[0]};
      const double a = field_kind == 2 ? core::dot(field, normal)
                                       : core::dot({field[0] - at[0], field[1] - at[1], field[2] - at[2]}, normal);
      const double b = source_kind == 1
                           ? core::dot({source[0] - at[0], source[1] - at[1], source[2] - at[2]}, normal)
                           : -core::dot(source, normal);
      found = a * b >= 0.0;
    }
  }
  // Evaluated again because after a failed search st.pds may belong to another point than p.
  if (reflector_calc(obj_no, p[0], p[1], 2, st.same_surface, st.pds) != 0) return fail("Surface values not found");
  go_point = {p[0], p[1], st.pds[0]};
  cursur(st.pds, k1, k2, e1, e2, n);
  return 0;
}

// Solves the quadratic for the principal curvatures from the first (e, f, gg) and second (l, m,
// nn) fundamental forms. k1 is the one of larger magnitude, e1 is its direction, and e1, e2, n
// form a right-handed frame. For second derivatives 1, 0, 0.5 at zero slope: o = -1.5, r = 0.5, t
// = 0.25, so k1 = -1, k2 = -0.5 and e1 = (-1, 0, 0).
void cursur(const std::array<double, 6>& v, double& k1, double& k2, core::Vec3& e1, core::Vec3& e2,
            core::Vec3& n) {
  const double zx = v[1], zy = v[2];
  const double g = 1.0 + zx * zx + zy * zy, h = std::sqrt(g);
  n = {-zx / h, -zy / h, 1.0 / h};
  const double e = 1.0 + zx * zx, f = zx * zy, gg = 1.0 + zy * zy;
  const double l = v[3] / h, m = v[4] / h, nn = v[5] / h;
  const double o = -(gg * l - 2.0 * f * m + e * nn);
  const double r = l * nn - m * m;
  // In exact arithmetic the discriminant is not negative; the absolute value absorbs rounding
  // below zero.
  const double t = std::abs(o * o - 4.0 * g * r);
  double len = 0.0;
  int status = 0;
  if (t > kEps2) {
    // Giving sigma the sign of o avoids cancellation in k1, and k2 then follows from the product
    // of the roots, r / g.
    const double sigma = o < 0.0 ? -std::sqrt(t) : std::sqrt(t);
    k1 = (o + sigma) / (2.0 * g);
    k2 = r / (g * k1);
    const double lp = l + e * k1, mp = m + f * k1, np = nn + gg * k1;
    double dx = 0.0, dy = 0.0;
    // Both rows of the singular 2 x 2 system give the same direction; the longer row is used
    // because the other may vanish.
    if (np * np + mp * mp > lp * lp + mp * mp) {
      dx = np, dy = -mp;
    } else {
      dx = -mp, dy = lp;
    }
    core::vecuni({dx, dy, zx * dx + zy * dy}, e1, len, status);
  } else {
    // Equal curvatures leave the direction free. The cross product with the x axis cannot vanish,
    // because n has a positive z component.
    k1 = k2 = o / (2.0 * g);
    core::vecuni(core::cross(n, {1.0, 0.0, 0.0}), e1, len, status);
  }
  e2 = core::cross(n, e1);
}

int reflector_planar_face(int slot, int /*face*/, bool& planar) {
  planar = false;
  const ReflectorRecord* refl = reflector_make_current(slot);
  // A missing reflector, an added surface or an unreadable class gives planar false with status 0,
  // which sends the caller to the iterative search.
  if (refl == nullptr || refl->n_extra_surfaces > 0) return 0;
  std::string cls;
  if (objman::om_get_class(refl->surface_no, cls) != 0) return 0;
  planar = core::to_lower(core::trim(cls)) == "plane";
  return 0;
}

int reflector_ray_tracing_set(int obj_no, const std::string& word) {
  ReflectorRecord* refl = reflector_of_object(obj_no);
  if (refl == nullptr) return scat_fail(obj_no, "REFLECTOR_RAY_TRACING_SET", "Object number does not exist");
  // Keeps nine characters, the length of "automatic", so a longer word starting with it is stored
  // as that method.
  refl->ray_trace_method = word.substr(0, 9);
  return 0;
}

}  // namespace vexil::scatterers
