// basic/coor_sys.cpp — the coordinate-system class module: record store,
// create, set (axes normalised and checked orthogonal), delete and the walk of
// the chain of bases to global axes.
#include "basic/coor_sys.hpp"

#include <cmath>
#include <tuple>
#include <vector>

#include "basic/coor_sys_commands.hpp"
#include "basic/class_support.hpp"
#include "basic/units_constants.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/record_store.hpp"
#include "objio/attribute_getters.hpp"
#include "objio/common_messages.hpp"
#include "objio/object_reader.hpp"
#include "objman/class_levels.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"

namespace vexil::basic {

namespace {

// The registry keeps an object's slot in this store as its state. A look-up goes from object
// number to slot to record, and then checks that the record carries the same object number.
core::RecordStore<CoorSysRecord> records;

// A dot product of the normalised axes above this is refused (1.0e-4 in single precision).
constexpr double kOrthogonalityLimit = 9.999999747378752e-05;

// Unit vector of v, or false when v has no length.
bool normalise(Vec3& v) {
  const double length = std::sqrt(core::dot(v, v));
  // Written as a negated comparison so that a NaN length is refused along with zero. On false the
  // vector is unchanged; otherwise (3, 4, 0) becomes (0.6, 0.8, 0).
  if (!(length > 0.0)) return false;
  for (double& c : v) c /= length;
  return true;
}

// Level of the object's class: true for a plain coor_sys (level 1).
bool level_one(int obj_no) {
  int level = 0;
  return objman::get_object_class_level(obj_no, level) == 0 && level == 1;
}

// Record of a created coordinate system with its slot, nullptr otherwise.
CoorSysRecord* lookup(int obj_no, int& slot) { return object_record(records, obj_no, slot); }

// Base frame b applied to a frame given in it: the frame in b's base.
void compose(const CoorSysRecord& b, Frame& f) {
  auto in_base = [&b](const Vec3& v) {
    Vec3 r;
    // The components of v weight b's axes. With b's x axis (0, 1, 0), the vector (2, 0, 0) becomes
    // (0, 2, 0); if b's origin is (1, 0, 0), a point there ends at (1, 2, 0).
    for (int i = 0; i < 3; ++i) r[i] = v[0] * b.x_axis[i] + v[1] * b.y_axis[i] + v[2] * b.z_axis[i];
    return r;
  };
  Vec3 o = in_base(f.origin);
  // Only the origin is a point and takes the shift; the axes are directions and are just turned.
  for (int i = 0; i < 3; ++i) o[i] += b.origin[i];
  f.origin = o;
  f.x_axis = in_base(f.x_axis);
  f.y_axis = in_base(f.y_axis);
  f.z_axis = in_base(f.z_axis);
}

// The steps of "set" after the slot look-up; the reason of a failure in `reason`.
int set_steps(int obj_no, CoorSysRecord& record, const std::string& name,
              const std::string& cls, std::string& reason) {
  // The input is read into the record's own tree, and the values go straight into the record. An
  // attribute that is not defined leaves its field at the value it had before this "set".
  objio::object_structure& tree = record.attributes;
  if (objio::object_input(name, tree) != 0) {
    reason = "Object data does not exist";
    return 1;
  }
  core::mess_log(name, cls, "New values in object");

  std::vector<double> values;
  std::vector<std::string> texts;
  int count = 0;
  if (objio::is_defined(tree, "origin")) {
    if (objio::get_seq_att(tree, "origin", values, texts, count) != 0 || count < 3) {
      reason = "Error in subroutine";
      return 1;
    }
    record.origin = {values[0], values[1], values[2]};
    // This second read serves the echo line only and overwrites values and texts, so the record
    // must have taken its origin from the first read by now.
    if (objio::get_seq_un(tree, "origin", values, texts, count) != 0 || count < 3) {
      reason = "Error in subroutine";
      return 1;
    }
    coor_sys_echo_origin(values, texts);
  }

  if (objio::is_defined(tree, "base")) {
    double unused = 0.0;
    std::string base_name;
    if (objio::get_gen_att(tree, "base", unused, base_name) != 0) {
      reason = "Error in subroutine";
      return 1;
    }
    int base = 0;
    if (objman::om_get_no_create(base_name, base) != 0) {
      reason = "Unable to create base coordinate system";
      return 1;
    }
    record.base = base;
    core::write_log(" Base name : " + base_name);
  }

  if (!level_one(obj_no)) {
    reason = "Illegal class name";
    return 1;
  }
  // Both axes take the same steps through a pointer into the record. An axis that is not defined
  // keeps its earlier vector, which is (1, 0, 0) or (0, 1, 0) for a record never set.
  for (auto [attribute, axis, label] :
       {std::tuple{"x_axis", &record.x_axis, " X_axis : "},
        std::tuple{"y_axis", &record.y_axis, " Y_axis : "}}) {
    if (!objio::is_defined(tree, attribute)) continue;
    if (objio::get_seq_att(tree, attribute, values, texts, count) != 0 || count < 3) {
      reason = "Error in subroutine";
      return 1;
    }
    *axis = {values[0], values[1], values[2]};
    coor_sys_echo_vector(label, *axis, 12, 6);
  }

  // The axes are echoed as given before this point and become unit vectors here, in place. The
  // orthogonality test below relies on unit length.
  if (!normalise(record.x_axis)) {
    reason = "x-axis has zero length";
    return 1;
  }
  if (!normalise(record.y_axis)) {
    reason = "y-axis has zero length";
    return 1;
  }
  // For unit vectors the dot product is the cosine of the angle between them, so the limit allows
  // about 0.0057 degrees either side of a right angle, whatever lengths the user gave.
  const double d = core::dot(record.x_axis, record.y_axis);
  if (std::fabs(d) > kOrthogonalityLimit) {
    reason = "x and y-axes are not orthogonal";
    return 1;
  }
  record.z_axis = core::cross(record.x_axis, record.y_axis);
  coor_sys_echo_vector(" Z_axis : ", record.z_axis, 12, 6);
  // The cross product of unit vectors is as long as the sine of their angle. With d exactly zero z
  // already has unit length and y needs no correction.
  if (d != 0.0) {
    // Nearly orthogonal: keep x, make z a unit vector and y exactly orthogonal.
    if (!normalise(record.z_axis)) {
      reason = "Z-axis has zero length";
      return 1;
    }
    coor_sys_echo_vector(" New Z_axis : ", record.z_axis, 12, 6);
    // The order z cross x keeps the frame right-handed. With x = (1, 0, 0) and y close to
    // (0.00005, 1, 0), z becomes (0, 0, 1) and y is replaced by (0, 1, 0).
    record.y_axis = core::cross(record.z_axis, record.x_axis);
    coor_sys_echo_vector(" New Y_axis : ", record.y_axis, 12, 6);
  }

  record.initialised = true;
  bool ring = false;
  // The check comes after the base was resolved, so it covers the reference this input made. A
  // ring of bases has no end at the global system and could never be resolved.
  objman::om_check_for_ring_ref(obj_no, ring);
  if (ring) {
    reason = "Illegal circular reference detected";
    return 1;
  }
  // Reached only when every step above succeeded; coor_sys_set takes the complete status away
  // again on a failure.
  objman::om_set_complete(obj_no, true);
  return 0;
}

}  // namespace

void coor_sys_echo_origin(const std::vector<double>& values, const std::vector<std::string>& units) {
  coor_sys_echo_point(" Origin : ", values, units);
}

void coor_sys_echo_point(const std::string& label, const std::vector<double>& values,
                         const std::vector<std::string>& units) {
  std::string line = label;
  // values must hold at least three numbers, which is not checked here. Each component takes 19
  // characters: 14 for the number, a blank and 4 for the unit, so columns stay aligned when a unit
  // is missing.
  for (int i = 0; i < 3; ++i) {
    core::append_e(line, values[i], 14, 6);
    line += ' ';
    line += core::fixed_text(i < static_cast<int>(units.size()) ? units[i] : std::string(), 4);
  }
  core::write_log(line);
}

void coor_sys_echo_vector(const char* label, const Vec3& v, int w, int d) {
  std::string line = label;
  for (double c : v) core::append_f(line, c, w, d);
  core::write_log(line);
}

int coor_sys_message(int obj_no, const std::string& message) {
  const bool create = core::trim_right(message) == "create";
  // At "create" the object has no registry entry yet, so its class comes from the message being
  // routed; for the other messages the registry knows it.
  const std::string cls = create ? core::trim(objman::om_message_class()) : registry_class(obj_no);
  std::string root;
  // The test looks at the first level of the class path, not at the class name itself.
  if (objman::get_level_name(cls, 1, root) != 0 || core::trim(root) != "coor_sys") {
    report_fatal(obj_no, "COOR_SYS_MESSAGE", "Illegal class name");
    return 1;
  }
  const std::string word = core::trim_right(default_message(message));
  int status = 0;
  if (word == "create") {
    int n = 0;
    status = coor_sys_create(objman::om_message_name(), cls, n);
    if (status == 0) objman::om_message_created(n);
  } else if (word == "delete") {
    status = coor_sys_del(obj_no);
  } else if (word == "set") {
    status = coor_sys_set(obj_no);
  } else if (word == "get_coor_sys") {
    status = coor_sys_get(obj_no);
  } else if (word == "coor_sys_change_base") {
    status = coor_sys_change_base(obj_no);
  } else if (word == "default") {
    // The routine needs the message as it came, because "default" stands for the whole group of
    // common messages.
    status = coor_sys_default(obj_no, message);
  } else {
    report_fatal(obj_no, "COOR_SYS_MESSAGE", "Illegal message");
    return 1;
  }
  if (status != 0) {
    report_fatal(obj_no, "COOR_SYS_MESSAGE", "Error in subroutine called from COOR_SYS_MESSAGE");
    return 1;
  }
  return 0;
}

int coor_sys_create(const std::string& name, const std::string& cls, int& obj_no) {
  // obj_no is captured by reference, so the report carries the number om_new assigned, or 0 when
  // the failure came before that.
  auto fail = [&](const std::string& reason) {
    report_fatal(obj_no, "COOR_SYS_CREATE", reason + " - object not created.");
    return 1;
  };
  obj_no = 0;
  // The slot must exist before the registry entry, which stores it. When the registry refuses the
  // object, the slot is given back at once.
  const int slot = records.set_pointer();
  if (objman::om_new(name, cls, slot, obj_no) != 0) {
    records.del_pointer(slot);
    return fail("Object not created");
  }
  CoorSysRecord& record = *records.get(slot);
  record.obj_no = obj_no;
  if (!level_one(obj_no)) return fail("Illegal class name");
  // A new system is usable before any "set": the record's defaults place it at the origin of the
  // global system with the global axes.
  if (objman::om_set_complete(obj_no, true) != 0) {
    return fail("Not able to set object status as complete: ");
  }
  record.initialised = true;
  if (objio::object_structure_build(cls, objio::kTreeObject, record.attributes) != 0) {
    return fail("Error returned from subroutine");
  }
  core::mess_log(name, cls, "Object created");
  return 0;
}

int coor_sys_del(int obj_no) {
  auto fail = [obj_no](const std::string& reason) {
    report_fatal(obj_no, "COOR_SYS_DEL", reason + " - object not deleted.");
    return 1;
  };
  int slot = 0;
  CoorSysRecord* record = lookup(obj_no, slot);
  if (record == nullptr || !level_one(obj_no)) return fail("Illegal class name");
  // Name and class are fetched now because the closing log line needs them after the registry
  // entry is gone.
  const std::string name = registry_name(obj_no);
  const std::string cls = registry_class(obj_no);
  // The order is tree, slot, registry entry, and the first failure stops the rest. The tree lives
  // inside the record, so it has to be handled before the slot is freed.
  if (objio::object_delete(record->attributes) != 0 || records.del_pointer(slot) != 0 ||
      objman::om_del(obj_no) != 0) {
    return fail("Unable to delete object");
  }
  core::mess_log(name, cls, "Object deleted");
  return 0;
}

int coor_sys_set(int obj_no) {
  int slot = 0;
  CoorSysRecord* record = lookup(obj_no, slot);
  // This reason stands when there is no record; set_steps replaces it with its own when one of its
  // steps fails.
  std::string reason = "Illegal class name";
  if (record != nullptr &&
      set_steps(obj_no, *record, registry_name(obj_no), registry_class(obj_no), reason) == 0) {
    return 0;
  }
  report_fatal(obj_no, "COOR_SYS_SET", reason + " - object not updated");
  // A failed "set" marks the object incomplete, even if an earlier "set" or the create had
  // completed it.
  objman::om_set_complete(obj_no, false);
  return 1;
}

int coor_sys_default(int obj_no, const std::string& message) {
  int slot = 0;
  CoorSysRecord* record = lookup(obj_no, slot);
  if (record == nullptr) return 1;
  return objio::object_default_message(registry_name(obj_no), registry_class(obj_no), message,
                                       record->attributes);
}

int coor_sys_init(int obj_no, int slot) {
  (void)slot;
  // Nothing is initialised here: the routine only picks the report that fits and returns 1 on both
  // paths. Its callers then add a FATAL of their own.
  if (!level_one(obj_no)) {
    report_fatal(obj_no, "COOR_SYS_INIT", "Illegal class name");
  } else {
    core::internal_error = true;
    report_fatal(obj_no, "COOR_SYS_INIT", "Internal error in coordinate system module");
  }
  return 1;
}

int coor_global(int obj_no, Frame& global) {
  // 0 ends every chain of bases and has no record, so it is answered before any look-up.
  if (obj_no == 0) {
    global = Frame{};
    return 0;
  }
  auto fail = [obj_no](const char* text) {
    report_fatal(obj_no, "COOR_GLOBAL", text);
    return 1;
  };
  int slot = 0;
  const CoorSysRecord* record = lookup(obj_no, slot);
  if (record == nullptr) return fail("Object number does not exist");
  if (!record->initialised) {
    coor_sys_init(obj_no, slot);
    return fail("Unable to initialize coordinate system");
  }
  // f starts in the object's own base, and each pass of the loop lifts it one base further. For A
  // in B in C, with C based on 0, composing with B gives A in C, and composing with C gives A in
  // global axes.
  Frame f{record->origin, record->x_axis, record->y_axis, record->z_axis};
  int count = 1;
  int base = record->base;
  while (base != 0) {
    const CoorSysRecord* b = lookup(base, slot);
    if (b == nullptr) return fail("Object number does not exist");
    if (!b->initialised) {
      coor_sys_init(base, slot);
      return fail("Unable to initialize coordinate system");
    }
    compose(*b, f);
    // count includes the object itself. A chain of 101 systems stops here, and so does a ring,
    // which would otherwise loop forever; a chain of exactly 100 leaves the loop and is refused by
    // the test after it, while 99 resolves.
    if (++count > kMaxCoorSysChain + 1) return fail("Too deep nesting of coordinate systems");
    base = b->base;
  }
  if (count > kMaxCoorSysChain) return fail("Too deep nesting of coordinate systems");
  // The result is assigned only now, so a failure anywhere on the chain leaves the caller's frame
  // as it was.
  global = f;
  return 0;
}

int coor_global_mat(int obj_no, Vec3& origin, std::array<Vec3, 3>& matrix) {
  Frame f;
  if (coor_global(obj_no, f) != 0) {
    core::internal_error = true;
    report_fatal(obj_no, "COOR_GLOBAL_MAT", "Not able to get definition of coordinate system.");
    return 1;
  }
  origin = f.origin;
  // matrix[i] is row i, made of component i of each axis, so the matrix times local components
  // gives a global direction. Axes (0, 1, 0), (-1, 0, 0), (0, 0, 1) give the rows (0, -1, 0), (1,
  // 0, 0), (0, 0, 1).
  for (int i = 0; i < 3; ++i) matrix[i] = {f.x_axis[i], f.y_axis[i], f.z_axis[i]};
  return 0;
}

int coor_sys_other(int a, int b, Frame& frame) {
  Frame fa;
  Frame fb;
  if (coor_global(a, fa) != 0 || coor_global(b, fb) != 0) {
    core::internal_error = true;
    report_fatal(a, "COOR_SYS_OTHER", "Global coordinates not found");
    return 1;
  }
  auto in_b = [&fb](const Vec3& v) {
    // Because b's axes are orthogonal unit vectors, dot products with them undo b's rotation and
    // no matrix has to be inverted.
    return Vec3{core::dot(v, fb.x_axis), core::dot(v, fb.y_axis), core::dot(v, fb.z_axis)};
  };
  Vec3 d;
  core::vecdif(fa.origin, fb.origin, d);
  // The origin goes in as the difference of the two origins, the axes without a shift. If a lies
  // (2, 0, 0) from b in global axes and b's x and y axes are (0, 1, 0) and (-1, 0, 0), the origin
  // in b is (0, -2, 0).
  frame = Frame{in_b(d), in_b(fa.x_axis), in_b(fa.y_axis), in_b(fa.z_axis)};
  return 0;
}

int coor_sys_info(int obj_no, Frame& frame, int& base) {
  std::string root;
  if (objman::get_object_level_name(obj_no, 1, root) != 0 || core::trim(root) != "coor_sys") {
    report_fatal(obj_no, "COOR_SYS_INFO", "Illegal class name");
    return 1;
  }
  int slot = 0;
  const CoorSysRecord* record = lookup(obj_no, slot);
  if (record == nullptr) {
    report_fatal(obj_no, "COOR_SYS_INFO", "Object number does not exist");
    return 1;
  }
  if (!record->initialised) {
    coor_sys_init(obj_no, slot);
    report_fatal(obj_no, "COOR_SYS_INFO", "Unable to initialize coordinate system");
    return 1;
  }
  // This is the definition in the object's own base with no walk of the chain, so it equals the
  // global frame only when base is 0.
  frame = Frame{record->origin, record->x_axis, record->y_axis, record->z_axis};
  base = record->base;
  return 0;
}

CoorSysRecord* coor_sys_record(int obj_no) {
  int slot = 0;
  return lookup(obj_no, slot);
}

int coor_sys_max_pointers() { return records.max_pointers(); }
// Pointers obtained from coor_sys_record must not be used after this call. The registry is not
// touched here.
void coor_sys_reset_records() { records.clear(); }

}  // namespace vexil::basic
