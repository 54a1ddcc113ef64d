// core/vectors.hpp — 3-vector algebra (real and complex), rectangular to
// spherical/cylindrical coordinates and transforms between a base frame and a
// local frame. All inline, allocation-free and stateless: safe inside
// parallel loops. Angles in radians.
//
// Thread contract: no state: safe from any thread, inside parallel loops too.
#pragma once
#include <array>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace vexil::core {

using Vec3 = std::array<double, 3>;
using CVec3 = std::array<std::complex<double>, 3>;
using Vec3f = std::array<float, 3>;
using CVec3f = std::array<std::complex<float>, 3>;

// Frame of a coordinate system: origin and axes in the base system.
struct Frame {
  Vec3 origin{0.0, 0.0, 0.0};
  Vec3 x_axis{1.0, 0.0, 0.0};
  Vec3 y_axis{0.0, 1.0, 0.0};
  Vec3 z_axis{0.0, 0.0, 1.0};
};

// Transform modes: 1 vector base->local, 2 point base->local,
// 3 vector local->base, 4 point local->base.
inline constexpr int kVecToLocal = 1;
inline constexpr int kPointToLocal = 2;
inline constexpr int kVecToBase = 3;
inline constexpr int kPointToBase = 4;

// ---- products and lengths ----------------------------------------------------
inline double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline void dotprd(const Vec3& a, const Vec3& b, double& s) { s = dot(a, b); }
// c . a without conjugation.
inline void cdotpr(const CVec3& c, const Vec3& a, std::complex<double>& s) {
  s = c[0] * a[0] + c[1] * a[1] + c[2] * a[2];
}
inline std::complex<double> cdot(const CVec3& c, const Vec3& a) {
  return c[0] * a[0] + c[1] * a[1] + c[2] * a[2];
}
inline void vector(Vec3& v, double x, double y, double z) { v = {x, y, z}; }
inline void vecdef(double x, double y, double z, Vec3& v) { v = {x, y, z}; }
inline void vecdif(const Vec3& a, const Vec3& b, Vec3& d) {
  d = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline void vecprd(const Vec3& a, const Vec3& b, Vec3& d) { d = cross(a, b); }
// Complex cross product c x e (no conjugation).
inline void ccvecp(const CVec3& c, const CVec3& e, CVec3& f) {
  f = CVec3{c[1] * e[2] - c[2] * e[1], c[2] * e[0] - c[0] * e[2], c[0] * e[1] - c[1] * e[0]};
}
// Real a x complex e.
inline void cvecpr(const Vec3& a, const CVec3& e, CVec3& f) {
  f = CVec3{a[1] * e[2] - a[2] * e[1], a[2] * e[0] - a[0] * e[2], a[0] * e[1] - a[1] * e[0]};
}
// Length; 0 when a.a is not positive.
inline double vecmod(const Vec3& a) {
  const double s = dot(a, a);
  return s > 0.0 ? std::sqrt(s) : 0.0;
}
// Unit vector: status 0, or 1 with u = 0 and len = 0 for a zero vector.
inline void vecuni(const Vec3& a, Vec3& u, double& len, int& status) {
  const double s = dot(a, a);
  if (s > 0.0) {
    len = std::sqrt(s);
    u = {a[0] / len, a[1] / len, a[2] / len};
    status = 0;
  } else {
    u = {0.0, 0.0, 0.0};
    len = 0.0;
    status = 1;
  }
}

// ---- coordinates ---------------------------------------------------------------
// Rectangular -> spherical: theta in [0, pi], phi in (-pi, pi]; zeros at the
// origin, phi 0 on the z axis.
inline void recpol_d(double x, double y, double z, double& r, double& theta, double& phi) {
  const double rho2 = x * x + y * y;
  r = std::sqrt(rho2 + z * z);
  if (r == 0.0) {
    theta = 0.0;
    phi = 0.0;
    return;
  }
  theta = std::atan2(std::sqrt(rho2), z);
  phi = (x == 0.0 && y == 0.0) ? 0.0 : std::atan2(y, x);
}
// Rectangular -> cylindrical: rho and phi (0 on the axis).
inline void reccyl_d(double x, double y, double& rho, double& phi) {
  rho = std::sqrt(x * x + y * y);
  phi = (x == 0.0 && y == 0.0) ? 0.0 : std::atan2(y, x);
}
// recpol_d over n points (consecutive 3-vectors); work is not needed.
inline void recpol_a(std::size_t n, const Vec3* points, double* r, double* theta, double* phi,
                     double* /*work*/ = nullptr) {
  for (std::size_t i = 0; i < n; ++i) recpol_d(points[i][0], points[i][1], points[i][2], r[i], theta[i], phi[i]);
}
// Directions -> theta, phi only.
inline void recpol_ff_a(std::size_t n, const Vec3* dirs, double* theta, double* phi,
                        double* /*work*/ = nullptr) {
  double r = 0.0;
  for (std::size_t i = 0; i < n; ++i) recpol_d(dirs[i][0], dirs[i][1], dirs[i][2], r, theta[i], phi[i]);
}
inline void reccyl_a(std::size_t n, const Vec3* points, double* rho, double* phi,
                     double* /*work*/ = nullptr) {
  for (std::size_t i = 0; i < n; ++i) reccyl_d(points[i][0], points[i][1], rho[i], phi[i]);
}

// ---- transforms -------------------------------------------------------------------
// One point or vector (v_out may be v_in); modes outside 1..4 leave v_out untouched.
template <class T>
inline void vtrans_generic(const std::array<T, 3>& o, const std::array<T, 3>& x,
                           const std::array<T, 3>& y, const std::array<T, 3>& z, int mode,
                           const std::array<T, 3>& v_in, std::array<T, 3>& v_out) {
  T a = v_in[0], b = v_in[1], c = v_in[2];
  switch (mode) {
    case 2:
      a -= o[0]; b -= o[1]; c -= o[2];
      [[fallthrough]];
    case 1:
      v_out = {x[0] * a + x[1] * b + x[2] * c, y[0] * a + y[1] * b + y[2] * c,
               z[0] * a + z[1] * b + z[2] * c};
      break;
    case 3:
      v_out = {a * x[0] + b * y[0] + c * z[0], a * x[1] + b * y[1] + c * z[1],
               a * x[2] + b * y[2] + c * z[2]};
      break;
    case 4:
      v_out = {o[0] + a * x[0] + b * y[0] + c * z[0], o[1] + a * x[1] + b * y[1] + c * z[1],
               o[2] + a * x[2] + b * y[2] + c * z[2]};
      break;
    default:
      break;
  }
}
inline void vtrans_p_d(const Vec3& o, const Vec3& x, const Vec3& y, const Vec3& z, int mode,
                       const Vec3& v_in, Vec3& v_out) {
  vtrans_generic(o, x, y, z, mode, v_in, v_out);
}
inline void vtrans_p_d(const Frame& f, int mode, const Vec3& v_in, Vec3& v_out) {
  vtrans_generic(f.origin, f.x_axis, f.y_axis, f.z_axis, mode, v_in, v_out);
}
// n points/vectors, element by element (list_out may be list_in).
inline void vtrans_a_d(std::size_t n, const Vec3& o, const Vec3& x, const Vec3& y, const Vec3& z,
                       int mode, const Vec3* list_in, Vec3* list_out) {
  for (std::size_t i = 0; i < n; ++i) vtrans_generic(o, x, y, z, mode, list_in[i], list_out[i]);
}
// Single-precision lists and frame (plot primitives).
inline void vtrans_a_s(std::size_t n, const Vec3f& o, const Vec3f& x, const Vec3f& y,
                       const Vec3f& z, int mode, const Vec3f* list_in, Vec3f* list_out) {
  for (std::size_t i = 0; i < n; ++i) vtrans_generic(o, x, y, z, mode, list_in[i], list_out[i]);
}
// n1 x n2 single-precision 3-vectors taken as one list.
inline void vtrans_m_s(std::size_t n1, std::size_t n2, const Vec3f& o, const Vec3f& x,
                       const Vec3f& y, const Vec3f& z, int mode, const Vec3f* list_in,
                       Vec3f* list_out) {
  vtrans_a_s(n1 * n2, o, x, y, z, mode, list_in, list_out);
}
// Single-precision complex vectors; point modes shift only the real parts.
inline void vtrans_a_c(std::size_t n, const Vec3f& o, const Vec3f& x, const Vec3f& y,
                       const Vec3f& z, int mode, const CVec3f* list_in, CVec3f* list_out) {
  using C = std::complex<float>;
  for (std::size_t i = 0; i < n; ++i) {
    C a = list_in[i][0], b = list_in[i][1], c = list_in[i][2];
    switch (mode) {
      case 2:
        a -= o[0]; b -= o[1]; c -= o[2];
        [[fallthrough]];
      case 1:
        list_out[i] = {x[0] * a + x[1] * b + x[2] * c, y[0] * a + y[1] * b + y[2] * c,
                       z[0] * a + z[1] * b + z[2] * c};
        break;
      case 3:
      case 4: {
        CVec3f r{a * x[0] + b * y[0] + c * z[0], a * x[1] + b * y[1] + c * z[1],
                 a * x[2] + b * y[2] + c * z[2]};
        if (mode == 4) { r[0] += o[0]; r[1] += o[1]; r[2] += o[2]; }
        list_out[i] = r;
        break;
      }
      default:
        break;
    }
  }
}
// Complex field vector: modes 1, 2 project on the axes, 3, 4 combine them;
// mode 2 multiplies by exp(-j k d.o), mode 4 by exp(+j k d.o) (far-field phase
// change when the phase reference moves to the local origin).
inline void ftrans_p_d(const Vec3& o, const Vec3& x, const Vec3& y, const Vec3& z, const Vec3& d,
                       double k, int mode, const CVec3& e_in, CVec3& e_out) {
  const std::complex<double> a = e_in[0], b = e_in[1], c = e_in[2];
  CVec3 r;
  switch (mode) {
    case 1:
    case 2:
      r = {x[0] * a + x[1] * b + x[2] * c, y[0] * a + y[1] * b + y[2] * c,
           z[0] * a + z[1] * b + z[2] * c};
      break;
    case 3:
    case 4:
      r = {a * x[0] + b * y[0] + c * z[0], a * x[1] + b * y[1] + c * z[1],
           a * x[2] + b * y[2] + c * z[2]};
      break;
    default:
      return;
  }
  if (mode == 2 || mode == 4) {
    const double arg = k * dot(d, o) * (mode == 2 ? -1.0 : 1.0);
    const std::complex<double> f(std::cos(arg), std::sin(arg));
    r[0] *= f; r[1] *= f; r[2] *= f;
  }
  e_out = r;
}
inline void ftrans_p_d(const Frame& f, const Vec3& d, double k, int mode, const CVec3& e_in,
                       CVec3& e_out) {
  ftrans_p_d(f.origin, f.x_axis, f.y_axis, f.z_axis, d, k, mode, e_in, e_out);
}
// ftrans_p_d per element with its own direction.
inline void ftrans_a_d(std::size_t n, const Vec3& o, const Vec3& x, const Vec3& y, const Vec3& z,
                       const Vec3* dirs, double k, int mode, const CVec3* list_in, CVec3* list_out) {
  for (std::size_t i = 0; i < n; ++i) ftrans_p_d(o, x, y, z, dirs[i], k, mode, list_in[i], list_out[i]);
}

// ---- list growth --------------------------------------------------------------
// Appends value to list, its room growing by 100 elements; finish shrinks the
// room to the element count (an empty list releases its storage).
inline void i_grow(std::vector<int>& list, int value, bool finish) {
  if (finish) {
    if (list.empty()) std::vector<int>().swap(list);
    else list.shrink_to_fit();
    return;
  }
  if (list.capacity() < list.size() + 1) list.reserve(list.capacity() + 100);
  list.push_back(value);
}

}  // namespace vexil::core
