// basic/surface.hpp — the face of the surface class, the analytic reflector
// surfaces z = f(x, y): the surface record, the message routine, the serial
// evaluations by object number, and the shape (kind and data) of an object for
// the parallel loops. The kind (paraboloid, hyperboloid, ellipsoid) is the
// object's level-2 class; the kinds' own routines are in basic/surface_kinds.hpp.
//
// Main thread only: the evaluations by object number use one-object caches and
// report through the registry. For parallel loops take the object's shape with
// surface_shape on the main thread and evaluate it with surface_eval
// (basic/surface_shapes.hpp), which is safe inside them.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "basic/surface_shapes.hpp"
#include "core/vectors.hpp"
#include "numlib/int_points.hpp"
#include "objio/attribute_tree.hpp"

namespace vexil::basic {

// One surface object. Only the kind data of the object's own kind is allocated.
struct SurfaceRecord {
  std::unique_ptr<ParaboloidData> paraboloid;
  std::unique_ptr<HyperboloidData> hyperboloid;
  std::unique_ptr<EllipsoidData> ellipsoid;
  bool complete = false;            // all required attributes given and accepted
  bool evaluation_outside = true;   // may be evaluated at any (x, y)
  int obj_no = 0;
  int n_levels = 0;                 // classes in the class path
  std::vector<int> kind_codes;      // n_levels - 1 entries; [0] is the kind (0 none)
  std::vector<std::string> class_path;  // root class "surface" first
  objio::object_structure attributes;
};

// Class message routine: "create", "delete", "set", "input_file_changed" and the
// common messages. 0, or 1 after its reports.
int surface_message(int obj_no, const std::string& message);
int surface_create(const std::string& name, const std::string& cls, int& obj_no);
int surface_del(int obj_no, const std::string& name, const std::string& cls);
// Reads the latest input of the object through its kind; a refused value leaves
// the object incomplete with status 0.
int surface_set(int obj_no, const std::string& name, const std::string& cls);
int surface_default(int obj_no, const std::string& name, const std::string& cls,
                    const std::string& message);
int surface_input_file_changed(int obj_no);

// z at (x, y); status 0, or 1 after the reports.
double surface_zval(int obj_no, double x, double y, int& status);
// values[0] = z; order 1 adds [1] dz/dx, [2] dz/dy; any order other than 0 and 1
// also [3] d2z/dx2, [4] d2z/dxdy, [5] d2z/dy2. Entries beyond the order are not
// part of the result. Returns the status.
int surface_calc(int obj_no, double x, double y, int order, std::array<double, 6>& values);
// Kind and data of the object, copied for a parallel loop (surface_eval); 0, or
// 1 after the FATAL when the object has no surface record or no kind data.
int surface_shape(int obj_no, SurfaceShape& shape);
bool surface_plot(int obj_no);                        // the object has a record
bool surface_evaluation_outside_surface(int obj_no);  // false also for no surface

// Sum of the z values of the object and of every listed surface at (x, y).
double surface_total_z_value(int obj_no, const std::vector<int>& extra, double x, double y,
                             int& status);
int surface_properties(int obj_no, std::array<bool, 2>& flags);  // (true, false)
// Point i of the plane curve lifted onto the surface, with the unit tangent, the
// unit normal (towards +z), normal x tangent, and the tangent's length.
int surface_curve(int obj_no, const numlib::PointTable& points, int i, core::Vec3& point,
                  core::Vec3& tangent, core::Vec3& normal, core::Vec3& cross,
                  double& tangent_length);
int surface_fit_points(int obj_no, int& count);       // -11 for every surface
bool surface_curved(int obj_no, int& status);         // true for every surface
bool tabulated_surface(int obj_no, int& status);      // true for the tabulated kind codes
int determine_area_int_accuracy_for_surface(int obj_no, int& status);  // 1

// Record of the slot (nullptr when unused); the kinds reach their record by it.
SurfaceRecord* surface_record(int slot);
// Record of the object (nullptr when it has no slot or its slot no record); slot gets the slot.
SurfaceRecord* surface_object_record(int obj_no, int& slot);
int surface_max_pointers();     // slots of the record store
void surface_cache_reset();     // forgets the objects last evaluated, in every kind
void surface_reset_records();   // frees every record (a new run, tests)

}  // namespace vexil::basic
