// basic/surface_kinds.hpp — what the surface kinds (basic/surface_quadrics,
// basic/surface_ellipsoid) share: the kind codes, the record of a kind, the
// FATAL of a kind routine, the echo lines, the conic distances, the steps every
// kind's create, delete and set begin with, and the one-object cache of the
// serial evaluation. Only the surface class and its kinds include this.
// Main thread only.
#pragma once
#include <memory>
#include <string>

#include "basic/surface.hpp"
#include "objio/attribute_tree.hpp"

namespace vexil::basic {

// Kind codes (entry 1 of the record's kind codes).
inline constexpr int kSurfaceParaboloid = static_cast<int>(SurfaceKind::paraboloid);
inline constexpr int kSurfaceHyperboloid = static_cast<int>(SurfaceKind::hyperboloid);
inline constexpr int kSurfaceEllipsoid = static_cast<int>(SurfaceKind::ellipsoid);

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

// Record of the slot when its level-2 class is `kind`, else nullptr.
SurfaceRecord* surface_kind_record(int slot, const char* kind);
// FATAL of a kind routine: error_mess := reason, the internal-error flag raised for
// everything but the value checks (internal). Returns 1.
int surface_kind_fail(int obj_no, const char* tag, const std::string& reason, bool internal);
// A kind's set refuses its input: the record incomplete, then the FATAL. Returns 1.
int surface_kind_refuse(SurfaceRecord& record, int obj_no, const char* tag,
                        const std::string& reason, bool internal);
// The object's latest input read into the tree: 0, else 1 (the reader reported).
int surface_kind_input(const std::string& name, objio::object_structure& tree);
// Reads and echoes the vertex (2a) and foci (2c) distances of a hyperboloid or an
// ellipsoid, each when given; each must be positive, a refused one stays not given.
// False with the reason and its internal flag (for surface_kind_fail) on a refusal.
bool surface_conic_distances(objio::object_structure& tree, double& vertex_distance,
                             bool& vertex_given, double& foci_distance, bool& foci_given,
                             std::string& reason, bool& internal);
// The refusal of vertex and foci distances whose squares (or other constants of
// the surface) lie beyond the range of numbers: "Vertex and foci distances of
// <name> out of range: <2a> m and <2c> m".
std::string surface_conic_range_text(const std::string& name, double vertex_distance, double foci_distance);
// b2 = |a^2 - c^2| of a conic with semi-axis a and focal distance c; false when
// it is 0, else true after the echo of the eccentricity c/a (for a non-zero a).
bool surface_conic_b2(double a, double c, double& b2);

// Create of a kind: new kind data (record->*member) with its defaults and the
// kind code. 0, or 1 after the FATAL of tag (the slot's record is not of the kind).
template <class Data>
int surface_kind_create(int obj_no, int slot, const char* kind, const char* tag,
                        std::unique_ptr<Data> SurfaceRecord::*member, int code) {
  SurfaceRecord* record = surface_kind_record(slot, kind);
  if (record == nullptr) return surface_kind_fail(obj_no, tag, "Illegal class name", true);
  record->*member = std::make_unique<Data>();
  record->kind_codes.at(0) = code;
  return 0;
}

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

// The first steps of a kind's set: its record (surface_kind_set_record) with the
// object's latest input read into the record's tree. nullptr after the FATAL of
// tag, the record then incomplete.
template <class Data>
SurfaceRecord* surface_kind_set_input(int obj_no, int slot, const char* kind, const char* tag,
                                      std::unique_ptr<Data> SurfaceRecord::*member,
                                      const std::string& name) {
  SurfaceRecord* record = surface_kind_set_record(obj_no, slot, kind, tag, member);
  if (record == nullptr) return nullptr;
  if (surface_kind_input(name, record->attributes) != 0) {
    surface_kind_refuse(*record, obj_no, tag, "Object data does not exist", true);
    return nullptr;
  }
  return record;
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

}  // namespace vexil::basic
