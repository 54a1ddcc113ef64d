// basic/surface.hpp — the class module of `surface`, the analytic reflector
// surfaces z = f(x, y): the surface record, the message routine, and the
// evaluations the scatterers call at every integration point. The kind
// (paraboloid, hyperboloid, ellipsoid) is the object's level-2 class.
// Main thread only: one-object caches make the evaluations non-reentrant.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "basic/surface_ellipsoid.hpp"
#include "basic/surface_quadrics.hpp"
#include "core/vectors.hpp"
#include "numlib/int_points.hpp"
#include "objio/attribute_tree.hpp"

namespace vexil::basic {

// Kind codes (entry 1 of the record's kind codes).
inline constexpr int kSurfaceParaboloid = 1;
inline constexpr int kSurfaceHyperboloid = 2;
inline constexpr int kSurfaceEllipsoid = 3;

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

// Echo-line number: G14.6 with its trailing blanks removed (leading ones kept).
std::string surface_echo_number(double v);
// Writes one echo line to the result file, cut to 132 characters.
void surface_echo(const std::string& line);
// Echo of one length attribute as written (label) and in metres (si_label), after
// a blank line; value gets metres. False when a getter failed.
bool surface_echo_length(objio::object_structure& tree, const char* attribute,
                         const std::string& label, const std::string& si_label, double& value);
// Level-2 class name of the record's class path (blank when it has none).
const std::string& surface_kind_class(const SurfaceRecord& record);

// Record of the slot (nullptr when unused); the kinds reach their record by it.
SurfaceRecord* surface_record(int slot);
// Record of the object (nullptr when it has no slot or its slot no record); slot gets the slot.
SurfaceRecord* surface_object_record(int obj_no, int& slot);
// Record of the slot when its level-2 class is `kind`, else nullptr.
SurfaceRecord* surface_kind_record(int slot, const char* kind);
// FATAL of a kind routine: error_mess := reason, the internal-error flag raised for
// everything but the value checks (internal). Returns 1.
int surface_kind_fail(int obj_no, const char* tag, const std::string& reason, bool internal);
// Reads and echoes the vertex (2a) and foci (2c) distances of a hyperboloid or an
// ellipsoid, each when given; each must be positive, a refused one stays not given.
// False with the reason and its internal flag (for surface_kind_fail) on a refusal.
bool surface_conic_distances(objio::object_structure& tree, double& vertex_distance,
                             bool& vertex_given, double& foci_distance, bool& foci_given,
                             std::string& reason, bool& internal);

// Delete of a kind: frees the kind data (record->*member) of the slot's record.
// 0, or 1 after the FATAL of tag (no record of the kind, or no data).
template <class Data>
int surface_kind_del(int obj_no, int slot, const char* kind, const char* tag,
                     std::unique_ptr<Data> SurfaceRecord::*member) {
  SurfaceRecord* record = surface_kind_record(slot, kind);
  if (record == nullptr) return surface_kind_fail(obj_no, tag, "Illegal class name", true);
  if (!(record->*member))
    return surface_kind_fail(obj_no, tag, "Not able to deallocate class data", true);
  (record->*member).reset();
  return 0;
}

// Record of a kind's set: the slot's record when it is of the kind and holds its
// data (record->*member); nullptr after the FATAL of tag, a record then incomplete.
template <class Data>
SurfaceRecord* surface_kind_set_record(int obj_no, int slot, const char* kind, const char* tag,
                                       std::unique_ptr<Data> SurfaceRecord::*member) {
  SurfaceRecord* record = surface_kind_record(slot, kind);
  if (record != nullptr && record->*member) return record;
  if (record != nullptr) record->complete = false;
  surface_kind_fail(obj_no, tag, "Illegal class name", true);
  return nullptr;
}

// One-object cache of a kind: the object last evaluated, its kind data and record.
template <class Data>
struct SurfaceKindCache {
  int last_obj_no = 0;
  Data* p = nullptr;
  SurfaceRecord* p_surf = nullptr;
  void reset() { *this = SurfaceKindCache{}; }
  bool holds(int obj_no) const { return obj_no == last_obj_no && p != nullptr; }
  // Kind data (record->*member) of the object, through the cache; nullptr after
  // the FATAL of tag when the object has no such data.
  Data* get(int obj_no, const char* tag, std::unique_ptr<Data> SurfaceRecord::*member) {
    if (holds(obj_no)) return p;
    int slot = 0;
    SurfaceRecord* record = surface_object_record(obj_no, slot);
    if (record == nullptr || !(record->*member)) {
      surface_kind_fail(obj_no, tag, "Not able to get object pointer index", true);
      return nullptr;
    }
    last_obj_no = obj_no;
    p_surf = record;
    p = (record->*member).get();
    return p;
  }
};
int surface_max_pointers();     // slots of the record store
void surface_cache_reset();     // forgets the objects last evaluated, in every kind
void surface_reset_records();   // frees every record (a new run, tests)

}  // namespace vexil::basic
