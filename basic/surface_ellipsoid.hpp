// basic/surface_ellipsoid.hpp — the ellipsoid kind of the surface class: an
// ellipsoid of revolution with one focus at the origin and its axis in the
// xz-plane at an angle from z; z(x, y) is its lower part, defined only inside
// its outline seen along z. Only the surface class calls these. Main thread only.
#pragma once
#include <array>
#include <string>

namespace vexil::basic {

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

// Kind code 3; the create also marks the surface as not to be evaluated outside.
int ellipsoidal_surface_create(int obj_no, int slot);
int ellipsoidal_surface_del(int obj_no, int slot);
int ellipsoidal_surface_set(int obj_no, int slot, const std::string& name);
// z only; 0 with status 1 outside the region of definition.
double ellipsoidal_surface_zval(int obj_no, double x, double y, int& status);
// values[0] = z and the derivatives of the order; all six start at 0. Outside the
// region: status 1 at every call (see ellipsoidal_surface_failure_reported).
int ellipsoidal_surface_calc(int obj_no, double x, double y, int order,
                             std::array<double, 6>& values);
// False when the last failing evaluation was an out-of-region failure of a tilted
// ellipsoid already reported for this object at this clock value (no new FATAL).
bool ellipsoidal_surface_failure_reported();
void ellipsoidal_surface_cache_reset();  // forgets the object last evaluated

}  // namespace vexil::basic
