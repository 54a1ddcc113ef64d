// fieldlib/polarisation.cpp — polarisation conversions of field records.
#include "fieldlib/polarisation.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vexil::fieldlib {

namespace {

using cplx = std::complex<double>;
// Rewrites the complex vectors of a field record from one polarisation basis to another, in place
// and point by point. Optional 1-based point numbers become a half-open index range, and e_h
// decides whether E, H or both are touched. cocx projects Cartesian vectors onto Ludwig-3 vectors,
// polar turns the resulting pair into the requested quantity, and polar_co_cx takes codes 1 and 2
// back to the linear pair. Angles that are not given by the caller are derived from the record's
// points, so these must be filled first.
constexpr cplx I(0.0, 1.0);
constexpr double tiny = 1e-20;
constexpr double huge_value = 1e20;
// sqrt(2), the value the start-up constants give.
constexpr double sqr2 = std::numbers::sqrt2;
// The inverse conversion's own copy of sqrt(2).
constexpr double sqr2_inverse = 1.4142135623730951;

// Ludwig-3 unit vectors of a direction with cos/sin of theta (ct, st) and phi (c, s).
struct Ludwig3 {
  Vec3 co, cx, r;
};

// At ct = 1 the three vectors are the x, y and z axes whatever the azimuth: co = (c*c + s*s, 0, 0)
// = (1, 0, 0). At ct = -1 co = (s*s - c*c, -2*s*c, 0), which does depend on the azimuth; that is
// why cocx accepts phi.
Ludwig3 ludwig3(double ct, double st, double c, double s) {
  return {{ct * c * c + s * s, (ct - 1.0) * s * c, -st * c},
          {(ct - 1.0) * s * c, c * c + ct * s * s, -st * s},
          {st * c, st * s, ct}};
}

// The unit vectors are real, so the projection needs no conjugation.
cplx proj(const Vec3& u, const CVec3& f) { return u[0] * f[0] + u[1] * f[1] + u[2] * f[2]; }

// e_h = 1 selects E alone, 2 selects H alone, and another value selects both.
bool convert_e(const field_type& r) { return r.e_h != 2; }
bool convert_h(const field_type& r) { return r.e_h != 1; }

// Calls op(F, j) for E and/or H of points [j0, j1) as e_h selects, E first.
template <class Op>
void for_fields(field_type& r, int j0, int j1, Op op) {
  for (int j = j0; j < j1; ++j) {
    if (convert_e(r)) op(r.e[j], j);
    if (convert_h(r)) op(r.h[j], j);
  }
}

// Range [j0, j1) of 0-based indices from optional 1-based first/last.
void point_range(const field_type& r, std::optional<int> first, std::optional<int> last,
                 int& j0, int& j1) {
  // Points 3 to 5 become the range [2, 5). The numbers are not clamped to n_points, so the caller
  // has to keep them within the record; a last below first gives an empty range.
  const int f = first.value_or(1);
  const int l = last.value_or(r.n_points);
  j0 = f - 1;
  j1 = l;
  if (l < f) j1 = j0;
}

// cos/sin of the azimuth of a point; azimuth 0 near the z axis.
void azimuth(const Vec3& p, double& c, double& s) {
  const double rho = std::sqrt(p[0] * p[0] + p[1] * p[1]);
  if (rho < tiny) {
    c = 1.0;
    s = 0.0;
  } else {
    c = p[0] / rho;
    s = p[1] / rho;
  }
}

// a / b, or 1e20 when |b| is 1e-20 or less.
cplx guarded(cplx a, cplx b) { return std::abs(b) <= tiny ? cplx(huge_value, 0.0) : a / b; }

double guarded_real(double a, double b) {
  return (!(b > tiny)) ? huge_value : a / b;  // also 1e20 for a NaN denominator
}

}  // namespace

void cocx(field_type& record, std::optional<double> phi, std::optional<int> first,
          std::optional<int> last) {
  int j0, j1;
  point_range(record, first, last, j0, j1);
  if (j1 <= j0) return;
  const bool far = record.near_far_flag == 2;
  const double c_phi = phi ? std::cos(*phi) : 1.0;
  const double s_phi = phi ? std::sin(*phi) : 0.0;
  for (int j = j0; j < j1; ++j) {
    Vec3 u = record.points[j];
    // Near-field points are positions and are scaled to unit length, because the components of u
    // serve as direction cosines below; a point nearer to the origin than 1e-10 counts as +z.
    // Far-field points are used as they stand, so they have to be unit vectors already.
    if (!far) {
      const double len2 = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
      if (len2 < tiny) {
        u = {0.0, 0.0, 1.0};
      } else {
        const double len = std::sqrt(len2);
        u = {u[0] / len, u[1] / len, u[2] / len};
      }
    }
    const double st = std::sqrt(u[0] * u[0] + u[1] * u[1]);
    double c = 1.0, s = 0.0;
    // On the axis x and y give no azimuth. At +z the choice does not change the vectors, at -z it
    // does, so a given phi is used there.
    if (st >= tiny) {
      c = u[0] / st;
      s = u[1] / st;
    } else if (u[2] < 0.0 && phi) {
      c = c_phi;
      s = s_phi;
    }
    const Ludwig3 l = ludwig3(u[2], st, c, s);
    auto op = [&l](CVec3& f, int) {
      const CVec3 old = f;
      f = {proj(l.co, old), proj(l.cx, old), proj(l.r, old)};
    };
    if (convert_e(record)) op(record.e[j], j);
    if (convert_h(record)) op(record.h[j], j);
  }
}

void polar_cyl(field_type& record) {
  // On the +y axis c = 0 and s = 1, so a field (1, 0, 0) becomes (-1, 0, 0): x points against
  // increasing phi there.
  for_fields(record, 0, record.n_points, [&record](CVec3& f, int j) {
    double c, s;
    azimuth(record.points[j], c, s);
    const CVec3 old = f;
    f = {-s * old[0] + c * old[1], old[2], c * old[0] + s * old[1]};
  });
}

void polar(field_type& record, int code, int angle_mode, double psi, std::optional<int> first,
           std::optional<int> last) {
  // Code 3 is the linear pair itself, so the record stays as it is; a code outside 1..10 changes
  // nothing either and is not reported.
  if (code == 3 || code < 1 || code > 10) return;
  int j0, j1;
  point_range(record, first, last, j0, j1);
  if (j1 <= j0) return;
  const bool fixed_angle = angle_mode == 1;
  const double c_psi = std::cos(psi), s_psi = std::sin(psi);
  const bool needs_psi = code == 1 || code == 5 || code == 10;

  for (int j = j0; j < j1; ++j) {
    const Vec3& p = record.points[j];
    double c = c_psi, s = s_psi;
    if (needs_psi && !fixed_angle) azimuth(p, c, s);

    // Reverse Ludwig-3 geometry (code 10).
    double ct = 1.0, st = 0.0;
    if (code == 10) {
      const double len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
      if (len > tiny) {
        ct = p[2] / len;
        // Rounding can bring ct * ct just above 1; without the lower bound the root would be NaN.
        st = std::sqrt(std::max(0.0, 1.0 - ct * ct));
        // Points of a cut through the axis beyond it get negative polar angles.
        if (fixed_angle && c * p[0] / len + s * p[1] / len < 0.0) st = -st;
      }
    }

    auto op = [&](CVec3& f) {
      // The inputs are copied because f[0] is overwritten before f[1] is formed from the same
      // values.
      const cplx f1 = f[0], f2 = f[1], f3 = f[2];
      // The pair (1, -i) gives rh = sqrt(2) and lh = 0.
      const cplx rh = (f1 + I * f2) / sqr2;
      const cplx lh = (f1 - I * f2) / sqr2;
      switch (code) {
        case 1:
          f[0] = c * f1 + s * f2;
          f[1] = -s * f1 + c * f2;
          break;
        case 2:
          f[0] = rh;
          f[1] = lh;
          break;
        case 4:
        case 8: {
          // Half axes of the polarisation ellipse. A linear field (1, 0) has |rh| = |lh| =
          // 1/sqrt(2), hence major = 1 and minor = 0; code 8 then yields 1e20 and 0.
          const double major = (std::abs(rh) + std::abs(lh)) / sqr2;
          const double minor = std::abs(std::abs(rh) - std::abs(lh)) / sqr2;
          if (code == 4) {
            f[0] = major;
            f[1] = minor;
          } else {
            f[0] = guarded_real(major, minor);
            f[1] = guarded_real(minor, major);
          }
          break;
        }
        case 5: {
          const cplx x1 = c * f1 + s * f2;
          const cplx x2 = -s * f1 + c * f2;
          f[0] = guarded(x1, x2);
          f[1] = guarded(x2, x1);
          break;
        }
        case 6:
          f[0] = guarded(rh, lh);
          f[1] = guarded(lh, rh);
          break;
        case 7:
          f[0] = guarded(f1, f2);
          f[1] = guarded(f2, f1);
          break;
        case 9:
          f[0] = std::sqrt(std::norm(f1) + std::norm(f2) + std::norm(f3));
          // Principal complex root; with |lh| at 1e-20 or below the ratio is 1e20 and the result
          // 1e10.
          f[1] = std::sqrt(guarded(rh, lh));
          break;
        case 10: {
          const double m = ct * c * c + s * s;
          const double jj = (ct - 1.0) * s * c;
          const double kk = c * c + ct * s * s;
          // Multiplies by the transpose of the ludwig3 matrix, which undoes cocx for the same
          // direction. A negative st with the cut's c and s gives the same products as a positive
          // st with the azimuth turned by 180 degrees.
          f[0] = m * f1 + jj * f2 + st * c * f3;
          f[1] = jj * f1 + kk * f2 + st * s * f3;
          f[2] = -st * c * f1 - st * s * f2 + ct * f3;
          break;
        }
        default:
          break;
      }
    };
    if (convert_e(record)) op(record.e[j]);
    if (convert_h(record)) op(record.h[j]);
  }
}

// psi and angle_mode have to be those given to polar, or the rotation is not undone. A code other
// than 1, 2 or 3 returns false with the record untouched.
bool polar_co_cx(field_type& record, int code, int angle_mode, double psi) {
  if (code == 3) return true;
  if (code != 1 && code != 2) return false;
  if (record.n_points <= 0) return true;
  const double c_psi = std::cos(psi), s_psi = std::sin(psi);
  for_fields(record, 0, record.n_points, [&](CVec3& f, int j) {
    const cplx f1 = f[0], f2 = f[1];
    if (code == 1) {
      double c = c_psi, s = s_psi;
      if (angle_mode != 1) azimuth(record.points[j], c, s);
      f[0] = c * f1 - s * f2;
      f[1] = s * f1 + c * f2;
    } else {
      // rh + lh = 2 * f1 / sqrt(2), so dividing by sqrt(2) restores the first component; rh - lh
      // carries the second one times i, which the factor -i removes.
      f[0] = (f1 + f2) / sqr2_inverse;
      f[1] = -I * (f1 - f2) / sqr2_inverse;
    }
  });
  return true;
}

void edx_circ_polarisation_conv(field_type& record, int& status) {
  status = 0;
  // Combines the projections of cocx and code 2 of polar in one pass, but takes azimuth 0 on both
  // halves of the z axis. A point of zero length counts as +z.
  for_fields(record, 0, record.n_points, [&record](CVec3& f, int j) {
    const Vec3& p = record.points[j];
    const double len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    double ct = 1.0, st = 0.0, c = 1.0, s = 0.0;
    if (len != 0.0) {
      const double rho = std::sqrt(p[0] * p[0] + p[1] * p[1]);
      ct = p[2] / len;
      st = rho / len;
      if (p[0] != 0.0 || p[1] != 0.0) {
        c = p[0] / rho;
        s = p[1] / rho;
      }
    }
    const Ludwig3 l = ludwig3(ct, st, c, s);
    const cplx co = proj(l.co, f), cx = proj(l.cx, f), r = proj(l.r, f);
    f = {(co + I * cx) / sqr2, (co - I * cx) / sqr2, r};
  });
}

}  // namespace vexil::fieldlib
