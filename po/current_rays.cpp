// po/current_rays.cpp — ray count, ray start and ray field of stored currents.
#include "po/current_rays.hpp"

#include <cmath>
#include <cstdint>

#include "basic/class_support.hpp"
#include "core/constants.hpp"
#include "po/current.hpp"
#include "po/ptd_radiation_loops.hpp"
#include "po/scratch_file_manager.hpp"

namespace vexil::po {

namespace {

using C = std::complex<double>;
// Sign convention of this file: an outgoing wave is exp(-jkr), so a far field carries exp(+jk
// p.r') for a source at r'.
constexpr C kJ{0.0, 1.0};

// Plain sum of products with no complex conjugate, as the field formulas need.
C cdot3(const core::Vec3& a, const core::CVec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
core::CVec3 rcross(const core::Vec3& a, const core::CVec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// For kinds 1 and 3 the point handed in is a position. For other kinds it is used as the ray
// direction without normalising, so it must have unit length.
bool near_field(const sources::RayRecord& ray) { return ray.field_kind == 1 || ray.field_kind == 3; }

// Direction, curvatures and principal directions of the spherical wave from
// the stored point; a point on the stored point takes direction (1, 0, 0) and
// curvature 1e20 (single precision).
void near_geometry(const core::Vec3& R, double dist, sources::RayRecord& ray) {
  if (dist == 0.0) {
    ray.ray_dir = {1.0, 0.0, 0.0};
    ray.curv1 = ray.curv2 = static_cast<double>(1.0e20f);
  } else {
    ray.ray_dir = {R[0] / dist, R[1] / dist, R[2] / dist};
    ray.curv1 = ray.curv2 = 1.0 / dist;
  }
  const core::Vec3& d = ray.ray_dir;
  // Takes the coordinate axis along which d is smallest, so the cross product with a unit d cannot
  // vanish and len is at least sqrt(2/3). For d = (1, 0, 0) the axis is y, giving pdir1 = (0, 0,
  // 1) and pdir2 = (0, -1, 0).
  int axis = 0;
  if (std::fabs(d[1]) < std::fabs(d[0])) axis = 1;
  if (std::fabs(d[2]) < std::fabs(d[0]) && std::fabs(d[2]) < std::fabs(d[1])) axis = 2;
  core::Vec3 xi{0.0, 0.0, 0.0};
  xi[axis] = 1.0;
  core::Vec3 u1 = core::cross(d, xi);
  const double len = std::sqrt(core::dot(u1, u1));
  u1 = {u1[0] / len, u1[1] / len, u1[2] / len};
  ray.pdir1 = u1;
  ray.pdir2 = core::cross(d, u1);
}

int on_point(int obj_no) {
  basic::report_fatal(obj_no, "CURRENT_RAY_FIELD", "Field point on a stored current point");
  return 1;
}

// Electric and magnetic dipole of one PO point.
int calc_po_ray_field(int obj_no, const StoredPoint& s, C f, const core::Vec3& P, sources::RayRecord& ray) {
  const core::Vec3& rp = s.position;
  const core::CVec3& J = s.j;
  const core::CVec3& M = s.m;
  if (!near_field(ray)) {
    const core::Vec3& p = P;
    // Limit of the near formulas below for large x, with the common factor exp(-jx)/x taken out;
    // the remaining phase comes from the offset of the stored point from the origin.
    const C ph = std::exp(kJ * (s.ak * core::dot(p, rp)));
    const C pj = cdot3(p, J), pm = cdot3(p, M);
    const core::CVec3 pxm = rcross(p, M), pxj = rcross(p, J);
    for (int c = 0; c < 3; ++c) {
      ray.e[c] = kJ * f * ph * (p[c] * pj - J[c] + pxm[c]);
      ray.h[c] = -kJ * f * ph * (M[c] - p[c] * pm + pxj[c]);
    }
    ray.ray_dir = p;
    return 0;
  }
  const core::Vec3 R{P[0] - rp[0], P[1] - rp[1], P[2] - rp[2]};
  const double dist = std::sqrt(core::dot(R, R));
  near_geometry(R, dist, ray);
  // Must stay ahead of the divisions by dist and x below; the ray has its substitute geometry by
  // then.
  if (dist == 0.0) return on_point(obj_no);
  const double x = s.ak * dist, y = 1.0 / x;
  const core::Vec3 Rh{R[0] / dist, R[1] / dist, R[2] / dist};
  // Full dipole terms, with y = 1/x: at x = 1 they are c2 = -1, c3 = 3 - 2j and c1 = 1 + j. For
  // large x only the terms linear in y count, which leaves the far formulas.
  const C c2(-y * y, y * y * y - y), c3(3.0 * y * y, y - 3.0 * y * y * y), c1(y * y, y);
  const C g = f * std::exp(-kJ * x);
  const C rj = cdot3(Rh, J), rm = cdot3(Rh, M);
  const core::CVec3 rxm = rcross(Rh, M), rxj = rcross(Rh, J);
  for (int c = 0; c < 3; ++c) {
    ray.e[c] = g * (c2 * J[c] + c3 * Rh[c] * rj + c1 * rxm[c]);
    ray.h[c] = g * (c2 * M[c] + c3 * Rh[c] * rm - c1 * rxj[c]);  // J x R^ = -(R^ x J)
  }
  return 0;
}

// Equivalent edge currents of the elements of one PTD point.
int calc_ptd_ray_field(int obj_no, const StoredPoint& s, C f, const core::Vec3& P, sources::RayRecord& ray) {
  const core::Vec3 &rp = s.position, &a1 = s.a1, &a2 = s.a2, &a3 = s.a3;
  const int n_el = s.n_elements;
  const double n = s.wedge;
  const bool near = near_field(ray);
  const core::Vec3 R = near ? core::Vec3{P[0] - rp[0], P[1] - rp[1], P[2] - rp[2]} : P;
  double r = 0.0, theta = 0.0, phi = 0.0;
  core::recpol_d(core::dot(a1, R), core::dot(a2, R), core::dot(a3, R), r, theta, phi);
  // Angles around the edge run upwards from 0 to n pi, so a negative phi gets a full turn: -pi/2
  // becomes 3 pi/2.
  if (phi < 0.0) phi += 2.0 * core::kPi;
  if (near) {
    near_geometry(R, r, ray);
    if (r == 0.0) return on_point(obj_no);
  } else {
    ray.ray_dir = P;
  }
  // Unit vectors of increasing theta and phi, turned from the a1, a2, a3 frame into the
  // coordinates of the ray.
  core::Vec3 th, ph;
  for (int c = 0; c < 3; ++c) {
    th[c] = std::cos(theta) * (std::cos(phi) * a1[c] + std::sin(phi) * a2[c]) - std::sin(theta) * a3[c];
    ph[c] = -std::sin(phi) * a1[c] + std::cos(phi) * a2[c];
  }
  // Both forms share the normalisation of the PO fields: the far one is the near one without
  // exp(-jkr)/(kr).
  const C G = near ? std::exp(-kJ * (s.ak * r)) / (4.0 * core::kPi * r)
                   : s.ak * std::exp(kJ * (s.ak * core::dot(P, rp))) / (4.0 * core::kPi);
  core::CVec3 E{}, H{};
  for (int w = 1; w <= n_el; ++w) {
    StoredElement el;
    // No point is named here: the elements belong to the point that stored_point answered last, so
    // no other point may be fetched before this loop ends.
    if (stored_element(obj_no, w, el) != 0) return 1;
    const double s0 = el.s0, s1 = el.s1, s2 = el.s2, s3 = el.s3;
    // Such elements add nothing: at s0 = 0 or pi the factor sin2 vanishes, and s1 beyond n pi lies
    // outside the wedge's angular range, for n = 1.5 beyond 270 degrees.
    if (s0 == 0.0 || s0 == core::kPi || s1 > n * core::kPi) continue;
    const double sin2 = std::sin(s0) * std::sin(s0);
    C ct, cp;
    if (n == 2.0) {
      ptd_eec_hp(s0, s1, theta, phi, s.ak * s2 * sin2, el.c0, el.c1, ct, cp);
    } else {
      C ct1, cp1, ct2, cp2;
      ptd_eec_wedge(n, s0, s1, theta, phi, s.ak * s2 * sin2, el.c0, el.c1, ct1, cp1);
      // The second face is handled as a first one by measuring from it with the edge direction
      // reversed: s0 and theta go to pi minus themselves, s1 and phi to n pi minus themselves.
      // With n = 1.5, phi = 300 degrees gives -30, hence 330.
      double phi2 = n * core::kPi - phi;
      if (phi2 < 0.0) phi2 += 2.0 * core::kPi;
      ptd_eec_wedge(n, core::kPi - s0, n * core::kPi - s1, core::kPi - theta, phi2, s.ak * s3 * sin2, el.c0, el.c1, ct2, cp2);
      ct = ct1 + ct2;
      cp = cp1 + cp2;
    }
    for (int c = 0; c < 3; ++c) {
      E[c] += ct * th[c] + cp * ph[c];
      // Magnetic part is the ray direction crossed with the electric one: th turns into ph, and ph
      // into -th.
      H[c] += ct * ph[c] - cp * th[c];
    }
  }
  for (int c = 0; c < 3; ++c) {
    ray.e[c] = f * G * E[c];
    ray.h[c] = f * G * H[c];
  }
  return 0;
}

}  // namespace

// Adds to count instead of setting it, so a caller can total several sources; on failure count is
// unchanged.
int current_get_no_rays(int obj_no, int slot, int freq_index, int beam_index, int& count) {
  if (current_init(obj_no) != 0) {
    basic::report_fatal(obj_no, "CURRENT_GET_NO_RAYS", "Not able to initialize CURRENT class-data");
    return 1;
  }
  std::int64_t n_points = 0;
  if (stored_point_count({obj_no, slot, 0, freq_index, beam_index}, n_points) != 0) {
    basic::report_fatal(obj_no, "CURRENT_GET_NO_RAYS", "Error in current_get_no_rays");
    return 1;
  }
  count += static_cast<int>(n_points);
  return 0;
}

// Looks for ray number wanted, where count holds the rays of the sources before this one. With
// count = 10 and wanted = 13, a source of 5 points answers with its point 3 and sets count to 13;
// a source of 2 points only moves count to 12, and vector stays untouched.
int current_ray_info(int obj_no, int slot, int freq_index, int beam_index, int wanted, int& count, int& form,
                     core::Vec3& vector) {
  if (current_init(obj_no) != 0) return 1;
  form = 2;
  const std::int64_t v = static_cast<std::int64_t>(wanted) - count;
  // A target behind the running index asks for an element of the PTD point
  // answered last, as a negative point number always has: it adds no rays.
  if (v < 0) {
    StoredElement el;
    return stored_element(obj_no, -v, el);
  }
  const StoredRequest request{obj_no, slot, 0, freq_index, beam_index};
  StoredPoint s;
  if (stored_point(request, v, s) != 0) return 1;
  if (s.kind == 0) {
    std::int64_t n_points = 0;
    if (stored_point_count(request, n_points) != 0) return 1;
    count += static_cast<int>(n_points);
    return 0;
  }
  count = wanted;
  vector = s.position;
  return 0;
}

// Fills rays[0 .. n-1] with rays first to first + n - 1 of the numbering that runs over all
// sources. With first = 4, n = 3, count = 2 and 5 points here, point 1 is passed over, points 2 to
// 4 fill the records and count ends at 6. The caller sets field_kind in each record beforehand.
int current_ray_field(int obj_no, int slot, int freq_obj, int freq_index, int beam_index, C factor, int first,
                      int n, int& count, const core::Vec3& point, std::vector<sources::RayRecord>& rays) {
  const int last = first + n - 1;
  if (count >= last) return 0;
  if (current_init(obj_no) != 0) return 1;
  const StoredRequest request{obj_no, slot, freq_obj, freq_index, beam_index};
  std::int64_t n_points = 0;
  if (stored_point_count(request, n_points) != 0) return 1;
  StoredPoint s;
  for (std::int64_t i = 1; i <= n_points; ++i) {
    if (count >= last) break;
    ++count;
    const int j = count - first + 1;
    if (j < 1) continue;  // a ray before the wanted ones: counted, not read
    // The vector is never grown here; records filled before this failure keep their fields.
    if (static_cast<std::size_t>(j) > rays.size()) {
      basic::report_fatal(obj_no, "CURRENT_RAY_FIELD", "Too few ray records for the wanted rays");
      return 1;
    }
    if (stored_point(request, i, s) != 0) return 1;
    sources::RayRecord& ray = rays[static_cast<std::size_t>(j - 1)];
    ray.field_point = point;
    ray.field_present = true;
    ray.ray_start = s.position;
    const int status = s.kind == 1 ? calc_po_ray_field(obj_no, s, factor, point, ray)
                                   : calc_ptd_ray_field(obj_no, s, factor, point, ray);
    if (status != 0) return status;
  }
  return 0;
}

}  // namespace vexil::po
