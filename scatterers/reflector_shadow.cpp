// scatterers/reflector_shadow.cpp — the reflector's shadow point: box and rim
// clips, the vertical ray, the bracket scan and the refinement of the crossing.
#include "scatterers/reflector_shadow.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "basic/coor_sys.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "numlib/roots.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "scatterers/reflector.hpp"
#include "scatterers/reflector_limits.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/rim_geometry.hpp"
#include "scatterers/scat_support.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_rays.hpp"

namespace vexil::scatterers {
namespace {

constexpr const char* kTag = "REFLECTOR_SHADOW_POINT";

struct State {
  int obj_no = 0;
  int rim_no = 0;
  std::array<double, 6> box{};
  double eps = 0.0;           // absolute accuracy E
  int order = 1;              // surface-derivative order of the refinement
  bool same_rim = false;      // rim and surface calls after the first one of a search
  bool same_surface = false;
};
State st;

// The ray in the reflector frame: P(tau) = s + tau (ux, uy, k), tau the
// distance travelled in the xy-plane.
struct Ray {
  core::Vec3 s{};
  double ux = 0.0, uy = 0.0, k = 0.0;
  core::Vec3 at(double tau) const { return {s[0] + tau * ux, s[1] + tau * uy, s[2] + tau * k}; }
};

// g(tau) = z(P) - Pz, with order 1 its slope g1 and with order 2 the curvature term c.
struct Sample {
  double g = 0.0, g1 = 0.0, c = 0.0, z = 0.0;
};

bool evaluate(const Ray& ray, double tau, int order, Sample& out) {
  const core::Vec3 p = ray.at(tau);
  std::array<double, 6> v{};
  if (reflector_calc(st.obj_no, p[0], p[1], order, st.same_surface, v) != 0) return false;
  st.same_surface = true;
  out.z = v[0];
  out.g = v[0] - p[2];
  if (order >= 1) out.g1 = v[1] * ray.ux + v[2] * ray.uy - ray.k;
  if (order >= 2) out.c = 0.5 * (ray.ux * ray.ux * v[3] + 2.0 * ray.ux * ray.uy * v[4] + ray.uy * ray.uy * v[5]);
  return true;
}

int fail_search() { return scat_fail(st.obj_no, kTag, "Not able to calculate reflector shadow point. ", true); }

double sign(double v) { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); }

// Outcome of one search along the current ray.
enum class Found { kNone, kCrossing, kFailed, kError };  // kError: a rim service failed

// A sign change of g on [A, B]: g(A) lies on the start side. sigma is +1 when
// the start side lies above the surface (g < 0), -1 below, 0 when undecided.
struct Bracket {
  double A = 0.0, B = 0.0, gA = 0.0, gB = 0.0, sigma = 0.0;
};

// Clips the ray by the reflector's box and rim to the interval [lo, hi] of tau
// that can hold the crossing. False, with the outcome in `end`, when no part
// of the ray can (kNone) or a rim service failed (kError).
bool clip(const Ray& ray, const core::Vec3& direction, bool segment, double length, double& lo, double& hi,
          Found& end) {
  end = Found::kNone;
  double t_in = 0.0, t_out = 0.0;
  const std::array<double, 6>& b = st.box;
  const int count = box_hit(ray.s, direction, b[0], b[1], b[2], b[3], b[4], b[5], t_in, t_out);
  if (count == 0) return false;
  if (count == 1) t_in = 0.0;
  if (segment && t_in >= length) return false;
  std::array<double, 2> centre{};
  RimLimits limits;
  bool fresh = false;
  if (get_centre(st.rim_no, centre) != 0 || rim_limits(st.rim_no, limits, fresh) != 0) {
    end = Found::kError;
    return false;
  }
  const double dx0 = ray.s[0] - centre[0], dy0 = ray.s[1] - centre[1];
  // The horizontal interval of the box: the box parameter runs along the unit
  // direction for a segment and in units of the direction for a half-line.
  const double scale = std::hypot(direction[0], direction[1]);
  lo = t_in * scale;
  hi = (segment ? std::min(length, t_out) : t_out) * scale;
  if (lo == hi) {
    lo = std::max(0.0, 0.99999 * lo);
    hi = 1.00001 * hi;
  }
  double a = lo, bb = hi;
  int crossings = 1;
  bool inside = false;
  if (rim_hit(st.rim_no, st.same_rim, dx0, dy0, limits.r_max * limits.r_max, ray.ux, ray.uy, a, bb, crossings,
              inside) != 0) {
    end = Found::kError;
    return false;
  }
  st.same_rim = true;
  if (crossings > 0) {
    lo = std::max(lo, a);
    hi = std::min(hi, bb);
  } else if (!inside) {
    return false;
  }
  return true;
}

// Brackets the sign change of g on [lo, hi]: the ends, else a scan of 2, 4, 8
// and 11 subdivisions. side: the sign of g on the start side. False, with the
// outcome in `end`, when a sample already meets the surface (kCrossing at
// tau), no sign change shows (kNone) or the surface fails (kFailed).
bool bracket(const Ray& ray, double lo, double hi, Bracket& br, double& side, double& tau, Found& end) {
  br.A = lo;
  br.B = hi;
  Sample sa, sb;
  if (!evaluate(ray, br.A, 1, sa) || !evaluate(ray, br.B, 0, sb)) {
    end = Found::kFailed;
    return false;
  }
  if (sa.g > 0.0) {
    br.sigma = -1.0;
  } else if (sa.g < 0.0) {
    br.sigma = 1.0;
  } else {
    // Normal N = (-dz/dx, -dz/dy, 1): q = -(N . (ux, uy, k)) is the slope of g.
    const double q = sa.g1;
    br.sigma = q > 0.0 ? -1.0 : (q < 0.0 ? 1.0 : 0.0);
  }
  side = -br.sigma;
  br.gA = sa.g;
  br.gB = sb.g;
  if (std::abs(br.gB) < st.eps) {
    tau = br.B;
    end = Found::kCrossing;
    return false;
  }
  if (br.gA * br.gB < 0.0) return true;
  for (int m : {2, 4, 8, 11}) {
    const double A = br.A, B = br.B;
    for (int i = 1; i <= m; i += 2) {
      const double t = br.sigma == 0.0 ? B - i * (B - A) / m : A + i * (B - A) / m;
      Sample si;
      if (!evaluate(ray, t, 0, si)) {
        end = Found::kFailed;
        return false;
      }
      if (std::abs(si.g) < st.eps) {
        tau = t;
        end = Found::kCrossing;
        return false;
      }
      if (br.sigma != 0.0 && sign(si.g) == br.sigma) {  // the other side of the start
        br.B = t;
        br.gB = si.g;
        return true;
      }
      if (br.sigma == 0.0 && si.g * br.gB < 0.0) {
        br.A = t;
        br.gA = si.g;
        br.sigma = br.gA > 0.0 ? -1.0 : 1.0;
        side = -br.sigma;
        return true;
      }
    }
  }
  end = Found::kNone;
  return false;
}

// The next estimate of the crossing from the current sample at tau: regula
// falsi for order 0, else the Newton step of the order (the nearer root of the
// quadratic for order 2), the midpoint when it leaves the bracket. False when
// order 0 has no secant.
bool next_estimate(const Sample& cur, double tau, const Bracket& br, int order, double& next) {
  const double A = br.A, B = br.B;
  if (order == 0) {
    if (br.gB == br.gA) return false;
    next = A + std::abs(br.gA / (br.gB - br.gA)) * (B - A);
    return true;
  }
  if (order == 2) {
    double x1 = 0.0, x2 = 0.0;
    if (numlib::eqn_2nd_deg(cur.c, cur.g1, cur.g, x1, x2) == 0) {
      for (double d : {x2, x1}) {
        if (tau + d > A && tau + d < B) {
          next = tau + d;
          return true;
        }
      }
      next = 0.5 * (A + B);
      return true;
    }
  }
  if (cur.g1 == 0.0) {
    next = 0.5 * (A + B);
  } else {
    next = tau - cur.g / cur.g1;
    if (!(next > A && next < B)) next = 0.5 * (A + B);
  }
  return true;
}

// Refines the bracketed crossing to tau: a regula falsi start, then steps of
// the search's derivative order, lowered when the steps oscillate.
Found refine(const Ray& ray, Bracket br, int max_iterations, double& tau) {
  tau = br.A + std::abs(br.gA / (br.gB - br.gA)) * (br.B - br.A);
  if (!(tau >= br.A && tau <= br.B)) tau = 0.5 * (br.A + br.B);
  const double start_sign = -br.sigma;  // sign of g on the start side
  // The sample at tau narrows the bracket from the side it lies on.
  auto narrow = [&](const Sample& at) {
    if (sign(at.g) == start_sign) {
      br.A = tau, br.gA = at.g;
    } else {
      br.B = tau, br.gB = at.g;
    }
  };
  Sample cur;
  if (!evaluate(ray, tau, st.order, cur)) return Found::kFailed;
  if (cur.g == 0.0 || br.gA == 0.0) return Found::kCrossing;
  narrow(cur);
  const double e = 0.01 * st.eps;
  double previous = 0.0, step = 0.0;
  bool have_previous = false;
  for (int it = 0; it < max_iterations; ++it) {
    double next = 0.0;
    if (!next_estimate(cur, tau, br, st.order, next)) return Found::kFailed;
    step = next - tau;
    Sample ns;
    int pulls = 0;
    while (!evaluate(ray, tau + step, st.order, ns)) {
      step *= 0.7;
      if (++pulls > 60) return Found::kFailed;
    }
    tau += step;
    cur = ns;
    if (std::abs(cur.g) < st.eps) return Found::kCrossing;
    if (have_previous && std::abs(previous + step) < e) {
      if (std::abs(step) < e) return Found::kCrossing;
      if (st.order == 0) return Found::kFailed;
      --st.order;
      if (!evaluate(ray, tau, st.order, cur)) return Found::kFailed;
    }
    narrow(cur);
    previous = step;
    have_previous = true;
  }
  return std::abs(step) < e ? Found::kCrossing : Found::kFailed;
}

// The search along a sloped ray from the clip to the refined crossing tau.
// side: the sign of g on the start side of this search.
Found search(const Ray& ray, const core::Vec3& direction, bool segment, double length, int max_iterations,
             double& side, double& tau, bool& bracketed) {
  bracketed = false;
  double lo = 0.0, hi = 0.0;
  Found end = Found::kNone;
  if (!clip(ray, direction, segment, length, lo, hi, end)) return end;
  Bracket br;
  if (!bracket(ray, lo, hi, br, side, tau, end)) return end;
  bracketed = true;
  return refine(ray, br, max_iterations, tau);
}

// The crossing of the vertical ray along d from ray.s: only above or below a
// point inside the rim. kCrossing with point and side, kNone or kError.
Found vertical_crossing(Ray& ray, const core::Vec3& d, bool segment, core::Vec3& point, double& side) {
  std::array<double, 2> centre{};
  RimLimits limits;
  bool fresh = false;
  if (get_centre(st.rim_no, centre) != 0 || rim_limits(st.rim_no, limits, fresh) != 0) return Found::kError;
  const double ox = ray.s[0] - centre[0], oy = ray.s[1] - centre[1];
  const double r0 = std::hypot(ox, oy);
  double rho = 0.0, r1 = 0.0, r2 = 0.0;
  if (r0 > limits.r_max) return Found::kNone;
  if (rim_calc(st.rim_no, r0 == 0.0 ? 0.0 : std::atan2(oy, ox), 0, st.same_rim, rho, r1, r2) != 0)
    return Found::kError;
  st.same_rim = true;
  if (r0 > rho) return Found::kNone;
  ray.ux = ray.uy = 0.0;
  ray.k = d[2];
  Sample s0;
  if (!evaluate(ray, 0.0, 0, s0)) return Found::kError;
  if (d[2] * s0.g < 0.0 || (segment && std::abs(d[2]) <= std::abs(s0.g))) return Found::kNone;
  point = {ray.s[0], ray.s[1], s0.z};
  side = sign(s0.g);
  return Found::kCrossing;
}

// The crossing of the sloped ray along d (horizontal length `horizontal`)
// from ray.s: kCrossing with point and side, kNone or kError. A crossing found
// but not refined to the accuracy is taken with a warning in the log.
Found sloped_crossing(Ray& ray, const core::Vec3& d, double horizontal, const core::Vec3& box_direction,
                      bool segment, double length, int max_iterations, core::Vec3& point, double& side) {
  ray.ux = d[0] / horizontal;
  ray.uy = d[1] / horizontal;
  ray.k = d[2] / horizontal;
  double tau = 0.0;
  bool bracketed = false;
  const Found found = search(ray, box_direction, segment, length, max_iterations, side, tau, bracketed);
  if (found == Found::kError) return Found::kError;
  if (found == Found::kFailed && !bracketed) {
    objman::om_error(st.obj_no, kTag, "WARNING", "No solution of shadow point detection");
    return Found::kNone;
  }
  if (found == Found::kFailed) {
    std::string name;
    objman::om_get_name(st.obj_no, name);
    core::write_log(" WARNING WARNING WARNING");
    core::write_log(" Existing shadow point is not found in the required accuracy");
    core::write_log(" for reflector named:" + core::trim(name));
  }
  if (found == Found::kNone) return Found::kNone;
  Sample at;
  if (!evaluate(ray, tau, 0, at)) return Found::kError;
  const core::Vec3 p = ray.at(tau);
  point = {p[0], p[1], at.z};
  return Found::kCrossing;
}

// Moves an accepted crossing back along unit toward the start, in growing
// steps of E, onto the start side of the surface (the last step tried when
// none reaches it).
void pull_to_start_side(core::Vec3& point, const core::Vec3& start, const core::Vec3& unit, double side) {
  const double distance = core::vecmod({point[0] - start[0], point[1] - start[1], point[2] - start[2]});
  if (distance <= st.eps) return;
  double moved = 0.0;
  for (int n = 1; moved + n * st.eps <= distance; ++n) {
    moved += n * st.eps;
    const core::Vec3 q{point[0] - moved * unit[0], point[1] - moved * unit[1], point[2] - moved * unit[2]};
    if (sign(c_value(q)) == side) {
      point = q;
      return;
    }
    if (moved + (n + 1) * st.eps > distance) point = q;
  }
}

}  // namespace

int reflector_shadow_point(int slot, bool same_object, int pnt_dir, const core::Vec3& first,
                           const core::Vec3& second, int max_iterations, double accuracy, int order,
                           core::Vec3& hit, bool& hit_flag, bool start_offset) {
  hit_flag = false;
  ScattererRecord* sc = nullptr;
  const ReflectorRecord* refl = reflector_make_current(slot, &sc);
  if (refl == nullptr) return scat_fail(0, kTag, "Illegal class name", true);
  if (!same_object) {
    std::string cls;
    if (objman::om_get_class(sc->obj_no, cls) != 0 || core::to_lower(core::trim(cls)) != "reflector")
      return scat_fail(sc->obj_no, kTag, "Illegal class name", true);
    st.obj_no = sc->obj_no;
    st.rim_no = refl->rim_no;
    if (reflector_limits(slot, st.box) != 0) return scat_fail(st.obj_no, kTag, objman::error_mess);
    st.same_rim = st.same_surface = false;
    st.order = std::clamp(order, 0, 2);
    const std::array<double, 6>& b = st.box;
    st.eps = std::max({b[1] - b[0], b[3] - b[2], b[5] - b[4]}) * accuracy;
  }
  const int form = std::abs(pnt_dir);
  if (form < 1 || form > 3) return scat_fail(st.obj_no, kTag, "Parameter PNT_DIR illegal", true);
  core::Frame frame;
  const bool global = pnt_dir < 0;
  if (global && basic::coor_global(sc->coor_sys, frame) != 0)
    return scat_fail(st.obj_no, kTag, "Invalid coordinate system", true);
  core::Vec3 v1 = first, v2 = second;
  if (global) {
    core::vtrans_p_d(frame, form == 3 ? core::kVecToLocal : core::kPointToLocal, first, v1);
    core::vtrans_p_d(frame, form == 2 ? core::kVecToLocal : core::kPointToLocal, second, v2);
  }
  const bool segment = form == 1;
  const core::Vec3 start = form == 3 ? v2 : v1;
  core::Vec3 d = form == 1 ? core::Vec3{v2[0] - v1[0], v2[1] - v1[1], v2[2] - v1[2]}
                           : (form == 2 ? v2 : core::Vec3{-v1[0], -v1[1], -v1[2]});
  core::Vec3 unit{};
  double d_length = 0.0;
  int status = 0;
  core::vecuni(d, unit, d_length, status);
  if (status != 0) return 0;  // a ray without length meets nothing
  const core::Vec3 end = v2;  // the end of a segment
  Ray ray;
  ray.s = start;
  double side = 0.0;  // sign of g on the start side of the last search
  core::Vec3 point{};
  for (int restart = 0; restart < 1000; ++restart) {
    double length = 0.0;
    core::Vec3 box_direction = d;
    if (segment) {
      core::Vec3 rest{end[0] - ray.s[0], end[1] - ray.s[1], end[2] - ray.s[2]};
      length = core::vecmod(rest);
      if (length == 0.0 || core::dot(rest, unit) <= 0.0) return 0;
      box_direction = unit;
      d = rest;
    }
    const double horizontal = std::hypot(d[0], d[1]);
    const Found found = horizontal == 0.0
                            ? vertical_crossing(ray, d, segment, point, side)
                            : sloped_crossing(ray, d, horizontal, box_direction, segment, length,
                                              max_iterations, point, side);
    if (found == Found::kError) return fail_search();
    if (found == Found::kNone) return 0;
    bool in_hole = false;
    if (reflector_inside_holes(st.obj_no, point, false, in_hole) != 0) return fail_search();
    if (in_hole) {
      if (!start_offset) {
        hit = point;
        if (global) core::vtrans_p_d(frame, core::kPointToBase, point, hit);
        return 0;
      }
      ray.s = {point[0] + 2.0 * st.eps * unit[0], point[1] + 2.0 * st.eps * unit[1],
               point[2] + 2.0 * st.eps * unit[2]};
      continue;
    }
    if (start_offset) pull_to_start_side(point, start, unit, side);
    break;
  }
  // Outside the rim, or the start itself: no hit.
  std::array<double, 2> centre{};
  if (get_centre(st.rim_no, centre) != 0) return fail_search();
  const double ox = point[0] - centre[0], oy = point[1] - centre[1];
  double rho = 0.0, r1 = 0.0, r2 = 0.0;
  if (rim_calc(st.rim_no, std::atan2(oy, ox), 0, st.same_rim, rho, r1, r2) != 0) return fail_search();
  hit = point;
  if (global) core::vtrans_p_d(frame, core::kPointToBase, point, hit);
  if (std::hypot(ox, oy) > rho) return 0;
  if (core::vecmod({point[0] - start[0], point[1] - start[1], point[2] - start[2]}) <= 2.0 * st.eps) return 0;
  hit_flag = true;
  return 0;
}

double c_value(const core::Vec3& point) {
  std::array<double, 6> v{};
  if (reflector_calc(st.obj_no, point[0], point[1], 0, st.same_surface, v) != 0) return 0.0;
  st.same_surface = true;
  return v[0] - point[2];
}

void reflector_shadow_reset() { st = State{}; }

}  // namespace vexil::scatterers
