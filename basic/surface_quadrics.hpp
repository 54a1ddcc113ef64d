// basic/surface_quadrics.hpp — the paraboloid and hyperboloid kinds of the
// surface class: create, delete, set (with the echo lines) and the serial
// evaluation of z with its first and second derivatives (by object number,
// through a one-object cache). The kind data and the pure evaluations are in
// basic/surface_shapes.hpp. Only the surface class calls these. Main thread only.
#pragma once
#include <array>
#include <string>

#include "basic/surface_kinds.hpp"

namespace vexil::basic {

// obj_no is the object's number, slot its record slot in the surface class;
// every routine returns 0, or 1 after its FATAL.
int paraboloid_create(int obj_no, int slot);   // kind data with defaults, kind code 1
int paraboloid_del(int obj_no, int slot);      // frees the kind data
// Reads the latest input into the object's tree, echoes it, updates the kind data
// and the record's complete flag.
int paraboloid_set(int obj_no, int slot, const std::string& name);
double paraboloid_zval(int obj_no, double x, double y, int& status);  // z only
// values[0] = z; order 1 adds dz/dx, dz/dy; orders other than 0 and 1 also
// d2z/dx2, d2z/dxdy, d2z/dy2. Entries beyond the order are left as they were.
int paraboloid_calc(int obj_no, double x, double y, int order, std::array<double, 6>& values);
void paraboloid_cache_reset();                 // forgets the object last evaluated

int hyperboloid_create(int obj_no, int slot);  // kind data with defaults, kind code 2
int hyperboloid_del(int obj_no, int slot);
int hyperboloid_set(int obj_no, int slot, const std::string& name);
double hyperboloid_zval(int obj_no, double x, double y, int& status);
// As paraboloid_calc; entries beyond the order are set to 0.
int hyperboloid_calc(int obj_no, double x, double y, int order, std::array<double, 6>& values);
void hyperboloid_cache_reset();

}  // namespace vexil::basic
