// basic/surface_ellipsoid.hpp — the ellipsoid kind of the surface class: an
// ellipsoid of revolution with one focus at the origin and its axis in the
// xz-plane at an angle from z; z(x, y) is its lower part, defined only inside
// its outline seen along z. Create, delete, set and the serial evaluation by
// object number with its reports; the kind data and the pure evaluation are in
// basic/surface_shapes.hpp. Only the surface class calls these. Main thread only.
#pragma once
#include <array>
#include <string>

#include "basic/surface_kinds.hpp"

namespace vexil::basic {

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
