// basic/surface_shapes.hpp — the algebra of the surface kinds as pure
// functions over a kind's data: z(x, y) with its first and second derivatives
// for the paraboloid, the hyperboloid and the ellipsoid, and a shape (kind and
// data, copied from a surface object on the main thread) that chooses among
// them. No registry, no reports, no state.
//
// Every routine of this header is safe inside parallel loops: it reads only its
// arguments and writes only its values array. A failing point returns its
// status; the loop records it (core/loop_errors.hpp) with surface_eval_text and
// the caller reports once after the loop.
#pragma once
#include <array>
#include <cmath>

#include "core/vectors.hpp"
#include "numlib/roots.hpp"

namespace vexil::basic {

// Kind of a surface; the values are the kind codes of the surface record.
enum class SurfaceKind : int { none = 0, paraboloid = 1, hyperboloid = 2, ellipsoid = 3 };

// How much an evaluation computes: z; z and the slopes dz/dx, dz/dy; those and
// the curvatures d2z/dx2, d2z/dxdy, d2z/dy2.
enum class SurfaceOrder : int { z = 0, slopes = 1, curvatures = 2 };
// The order word of surface_calc: 0 z, 1 slopes, any other curvatures.
inline SurfaceOrder surface_order(int order) {
  return order == 0 ? SurfaceOrder::z : order == 1 ? SurfaceOrder::slopes : SurfaceOrder::curvatures;
}

// Outcome of one point.
enum class SurfaceEvalStatus : int {
  ok = 0,
  outside,         // the point lies outside the ellipsoid's region of definition
  infinite_slope,  // on the ellipsoid's outline: z is given, its slopes are infinite
  no_kind,         // a shape without a kind
};

// Paraboloid: vertex (x0, y0, z0), focal length F, axis parallel to z.
struct ParaboloidData {
  core::Vec3 vertex{0.0, 0.0, 0.0};  // metres
  double focal_length = 0.0;
  double c1 = 0.0;                   // 1/(4F)
  double c2 = 0.0;                   // 1/(2F)
  bool complete = false;             // a non-zero focal length was accepted
};

// Hyperboloid: one focus at the origin, the other at 2c on the z-axis.
struct HyperboloidData {
  double vertex_distance = 0.0;  // 2a
  double foci_distance = 0.0;    // 2c
  double c = 0.0;
  double b2 = 0.0;               // c^2 - a^2
  double a_over_b = 0.0;
  bool vertex_given = false;     // a positive vertex distance was accepted
  bool foci_given = false;       // a positive foci distance was accepted
};

// Ellipsoid of revolution with one focus at the origin and its axis in the
// xz-plane at an angle from z; z(x, y) is its lower part, defined only inside
// its outline seen along z.
struct EllipsoidData {
  double vertex_distance = 0.0;  // 2a
  double foci_distance = 0.0;    // 2c
  double axis_angle = 0.0;       // radians between the z-axis and the ellipsoid's axis
  double a2 = 0.0;               // a^2
  double c = 0.0;
  double b2 = 0.0;               // a^2 - c^2
  double a_over_b = 0.0;
  // Quadratic in z of a tilted axis:
  // q_zz z^2 + (q_xz x + q_z) z + (q_xx x^2 + q_x x + q_yy y^2 + q_0) = 0.
  double q_xx = 0.0, q_yy = 0.0, q_x = 0.0, q_0 = 0.0, q_zz = 0.0, q_z = 0.0, q_xz = 0.0;
  bool vertex_given = false;     // a positive vertex distance was accepted
  bool foci_given = false;       // a positive foci distance was accepted
  bool angle_given = false;
};

// values[0] = z; slopes add [1] dz/dx, [2] dz/dy; curvatures also [3] d2z/dx2,
// [4] d2z/dxdy, [5] d2z/dy2. Entries beyond the order are left as they were.
inline void paraboloid_eval(const ParaboloidData& p, double x, double y, SurfaceOrder order,
                            std::array<double, 6>& values) {
  const double u = x - p.vertex[0], v = y - p.vertex[1];
  values[0] = (u * u + v * v) * p.c1 + p.vertex[2];
  if (order == SurfaceOrder::z) return;
  values[1] = u * p.c2;
  values[2] = v * p.c2;
  if (order == SurfaceOrder::slopes) return;
  values[3] = p.c2;
  values[4] = 0.0;
  values[5] = p.c2;
}

// As paraboloid_eval; entries [1] to [5] beyond the order are set to 0.
inline void hyperboloid_eval(const HyperboloidData& p, double x, double y, SurfaceOrder order,
                             std::array<double, 6>& values) {
  values[1] = values[2] = values[3] = values[4] = values[5] = 0.0;
  const double h = x * x + y * y + p.b2;
  const double s = std::sqrt(h);
  values[0] = p.c - p.a_over_b * s;
  if (order == SurfaceOrder::z) return;
  const double g = -p.a_over_b / s;
  values[1] = x * g;
  values[2] = y * g;
  if (order == SurfaceOrder::slopes) return;
  const double gh = g / h;
  values[3] = (y * y + p.b2) * gh;
  values[4] = -(x * y) * gh;
  values[5] = (x * x + p.b2) * gh;
}

// The ellipsoid's determinant b^2 - x^2 - y^2 of an axis along z (outside below 0).
inline double ellipsoid_determinant(const EllipsoidData& e, double x, double y) {
  return e.b2 - x * x - y * y;
}

// As paraboloid_eval; all six entries start at 0. Outside the region: an axis
// along z gives z = c, a tilted axis all zeros. On the outline of an axis along
// z, z is given and the slopes are infinite.
inline SurfaceEvalStatus ellipsoid_eval(const EllipsoidData& e, double x, double y,
                                        SurfaceOrder order, std::array<double, 6>& values) {
  values = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  if (e.axis_angle == 0.0) {
    const double d = ellipsoid_determinant(e, x, y);
    if (d < 0.0) {
      values[0] = e.c;
      return SurfaceEvalStatus::outside;
    }
    const double r = std::sqrt(d);
    values[0] = e.c - e.a_over_b * r;
    if (order == SurfaceOrder::z) return SurfaceEvalStatus::ok;
    if (r == 0.0) return SurfaceEvalStatus::infinite_slope;
    const double k = e.a_over_b / r;
    values[1] = k * x;
    values[2] = k * y;
    if (order == SurfaceOrder::slopes) return SurfaceEvalStatus::ok;
    const double m = k / d;
    values[3] = m * (e.b2 - y * y);
    values[4] = m * x * y;
    values[5] = m * (e.b2 - x * x);
    return SurfaceEvalStatus::ok;
  }

  const double qa = e.q_zz;
  const double qb = e.q_xz * x + e.q_z;
  const double qc = x * (e.q_xx * x + e.q_x) + e.q_yy * y * y + e.q_0;
  double root1 = 0.0, root2 = 0.0;
  if (numlib::eqn_2nd_deg(qa, qb, qc, root1, root2) != 0) {
    values = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    return SurfaceEvalStatus::outside;
  }
  const double z = root1 < root2 ? root1 : root2;
  values[0] = z;
  if (order == SurfaceOrder::z) return SurfaceEvalStatus::ok;
  const double d = 2.0 * qa * z + qb;
  if (d == 0.0) return SurfaceEvalStatus::infinite_slope;
  const double n = -d;
  const double zx = (2.0 * e.q_xx * x + e.q_x + e.q_xz * z) / n;
  const double zy = 2.0 * e.q_yy * y / n;
  values[1] = zx;
  values[2] = zy;
  if (order == SurfaceOrder::slopes) return SurfaceEvalStatus::ok;
  values[3] = 2.0 * (e.q_xx + zx * (e.q_xz + qa * zx)) / n;
  values[4] = (e.q_xz + 2.0 * qa * zx) * zy / n;
  values[5] = 2.0 * (e.q_yy + qa * zy * zy) / n;
  return SurfaceEvalStatus::ok;
}

// Kind and data of one surface object, copied on the main thread
// (surface_shape in basic/surface.hpp) and then only read by the loop.
struct SurfaceShape {
  SurfaceKind kind = SurfaceKind::none;
  ParaboloidData paraboloid;
  HyperboloidData hyperboloid;
  EllipsoidData ellipsoid;
};

// One point of the shape, values as for the kind. A shape without a kind gives
// all zeros and status no_kind.
inline SurfaceEvalStatus surface_eval(const SurfaceShape& shape, double x, double y,
                                      SurfaceOrder order, std::array<double, 6>& values) {
  switch (shape.kind) {
    case SurfaceKind::paraboloid:
      paraboloid_eval(shape.paraboloid, x, y, order, values);
      return SurfaceEvalStatus::ok;
    case SurfaceKind::hyperboloid:
      hyperboloid_eval(shape.hyperboloid, x, y, order, values);
      return SurfaceEvalStatus::ok;
    case SurfaceKind::ellipsoid:
      return ellipsoid_eval(shape.ellipsoid, x, y, order, values);
    case SurfaceKind::none:
      break;
  }
  values = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  return SurfaceEvalStatus::no_kind;
}

// The report text of a failed point (the texts of the serial evaluation); empty for ok.
inline const char* surface_eval_text(SurfaceEvalStatus status) {
  switch (status) {
    case SurfaceEvalStatus::ok: return "";
    case SurfaceEvalStatus::outside:
      return "attempt to evaluate ellipsoidal surface outside its region of definition";
    case SurfaceEvalStatus::infinite_slope: return " Attempt to evaluate surface derivatives failed";
    case SurfaceEvalStatus::no_kind: return "Illegal class name";
  }
  return "";
}

}  // namespace vexil::basic
