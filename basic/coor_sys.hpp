// basic/coor_sys.hpp — coordinate systems: an origin and two axes given in a
// base system (another coordinate system or the global one), resolved to global
// axes by walking the chain of bases. The class module of `coor_sys`.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "core/vectors.hpp"
#include "objio/attribute_tree.hpp"

namespace vexil::basic {

using core::Frame;
using core::Vec3;

// Longest chain of coordinate systems (the object and its bases) that resolves.
inline constexpr int kMaxCoorSysChain = 99;

// One coordinate system as defined by the user, in its base system.
struct CoorSysRecord {
  Vec3 origin{0.0, 0.0, 0.0};  // metres
  Vec3 x_axis{1.0, 0.0, 0.0};
  Vec3 y_axis{0.0, 1.0, 0.0};
  Vec3 z_axis{0.0, 0.0, 1.0};  // x cross y, made by "set"
  int base = 0;                // object number of the base system, 0 global
  bool initialised = false;
  int obj_no = 0;              // the object the record belongs to
  objio::object_structure attributes;
};

// Class message routine: "create", "delete", "set", "get_coor_sys",
// "coor_sys_change_base" and the common messages. 0, or 1 after its reports.
int coor_sys_message(int obj_no, const std::string& message);
int coor_sys_create(const std::string& name, const std::string& cls, int& obj_no);  // "create"
int coor_sys_del(int obj_no);   // "delete"
int coor_sys_set(int obj_no);   // "set": reads the latest input of the object
// Common message on the object's attribute tree; 1 without a record (no message).
int coor_sys_default(int obj_no, const std::string& message);
// Records are initialised at creation: finding one uninitialised is an internal error.
int coor_sys_init(int obj_no, int slot);

// The global frame of the coordinate system (0: the global frame itself).
// Walks the chain anew at every call; outputs untouched on failure.
int coor_global(int obj_no, Frame& global);
// The same as origin and a matrix whose columns are the global axes.
int coor_global_mat(int obj_no, Vec3& origin, std::array<Vec3, 3>& matrix);
// Frame of system a expressed in system b (either may be 0).
int coor_sys_other(int a, int b, Frame& frame);
// The stored definition (in the object's base) and the base number.
int coor_sys_info(int obj_no, Frame& frame, int& base);

// Echo lines of the class and its commands: " Origin : " with the three components
// in E14.6, each followed by its unit in A4 (blank when missing); a label with the
// three components of a vector in Fw.d. coor_sys_echo_point is the origin's line
// under another label (the points of other classes echo alike).
void coor_sys_echo_origin(const std::vector<double>& values, const std::vector<std::string>& units);
void coor_sys_echo_point(const std::string& label, const std::vector<double>& values,
                         const std::vector<std::string>& units);
void coor_sys_echo_vector(const char* label, const Vec3& v, int w, int d);

// Record of a created coordinate system, nullptr when the number has none.
CoorSysRecord* coor_sys_record(int obj_no);
int coor_sys_max_pointers();    // slots of the record store
void coor_sys_reset_records();  // frees every record (a new run, tests)

}  // namespace vexil::basic
