// basic/surface.cpp — the surface class: record store, message routine, create,
// delete, set, common messages and the evaluation dispatch to the kinds.
#include "basic/surface.hpp"

#include <cmath>

#include "basic/class_support.hpp"
#include "basic/surface_ellipsoid.hpp"
#include "basic/surface_kinds.hpp"
#include "basic/surface_quadrics.hpp"
#include "basic/units_constants.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/record_store.hpp"
#include "core/run_state.hpp"
#include "objio/common_messages.hpp"
#include "objman/class_levels.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"

namespace vexil::basic {
namespace {

// Keeps the records of surface objects and passes work on to the paraboloid, hyperboloid or
// ellipsoid routines by a kind code in the record. Messages enter through surface_message, which
// checks the class and calls create, delete, set or default; evaluations enter through
// surface_zval and surface_calc. An object number leads through the object table to a slot, and
// the slot to the record. Evaluations share a cache of the last object's kind, so the routines
// that create, delete or set a surface clear it first. Failures are reported here under the tag of
// the routine that met them.
core::RecordStore<SurfaceRecord> records;  // slots grow by 20, freed slots are reused

// Object and kind of the surface last dispatched (0 = none).
int last_obj_no = 0;
// Means something only together with last_obj_no, so the two are written and cleared as a pair.
int surface = 0;

// Kind codes the tabulated surfaces would use; no create assigns them.
bool is_tabulated_code(int code) {
  switch (code) {
    case 5: case 8: case 9: case 10: case 11: case 12: case 27: case 28: return true;
    default: return false;
  }
}


// The first code decides the kind. An empty list and a code still at 0 both read as "no kind
// made", which kind_step treats specially.
int kind_of(const SurfaceRecord& record) {
  return record.kind_codes.empty() ? 0 : record.kind_codes[0];
}

// Kind of a surface for an evaluation, through the one-object cache; -1 when the
// object has no record.
int dispatch_kind(int obj_no, int slot) {
  // On a hit the slot is not looked at, so repeated evaluations of one surface skip the record.
  // This holds only because changes to a surface reset the cache; a new routine that alters
  // kind_codes has to do so too.
  if (obj_no == last_obj_no) return surface;
  const SurfaceRecord* record = records.get(slot);
  // A missing record leaves the cache as it was, so the -1 is not remembered.
  if (record == nullptr) return -1;
  last_obj_no = obj_no;
  surface = kind_of(*record);
  return surface;
}

// A failing kind routine has sent its FATAL, except for a repeated out-of-region
// failure of a tilted ellipsoid: then the class stays silent too.
bool kind_reported(int kind) {
  return kind != kSurfaceEllipsoid || ellipsoidal_surface_failure_reported();
}

// End of a create or delete: the object record of the result file ("Object " +
// done), or the FATAL of tag (reason + " - object not " + done). 0, or 1.
int finish(int obj_no, const std::string& name, const std::string& cls, const std::string& reason,
           const char* tag, const std::string& done) {
  // An empty reason stands for success throughout this module. With done "created" the texts are
  // "Object created" or, for example, "Illegal class name - object not created".
  if (reason.empty()) {
    core::mess_log(name, cls, "Object " + done);
    return 0;
  }
  report_fatal(obj_no, tag, reason + " - object not " + done);
  return 1;
}

enum class KindStep { del, set };

// The kind's own delete or set, chosen by the kind code; reason gets the failure.
int kind_step(KindStep step, const SurfaceRecord& record, int obj_no, int slot,
              const std::string& name, std::string& reason) {
  // The two steps share one switch, so a new kind has to supply both routines in one place.
  const bool del = step == KindStep::del;
  int status = 0;
  switch (kind_of(record)) {
    case kSurfaceParaboloid:
      status = del ? paraboloid_del(obj_no, slot) : paraboloid_set(obj_no, slot, name);
      break;
    case kSurfaceHyperboloid:
      status = del ? hyperboloid_del(obj_no, slot) : hyperboloid_set(obj_no, slot, name);
      break;
    case kSurfaceEllipsoid:
      status = del ? ellipsoidal_surface_del(obj_no, slot)
                   : ellipsoidal_surface_set(obj_no, slot, name);
      break;
    case 0:
      // No kind data: the create was refused before a kind was made; the
      // object can still be removed, not set.
      if (del) return 0;
      [[fallthrough]];
    default:
      reason = "Illegal class name";
      return 1;
  }
  // Leaves reason filled exactly when the result is nonzero, provided it came in empty;
  // surface_set relies on this and tests the reason alone.
  if (status != 0) reason = "Error in subroutine";
  return status;
}

}  // namespace

SurfaceRecord* surface_record(int slot) { return records.get(slot); }

SurfaceRecord* surface_object_record(int obj_no, int& slot) {
  slot = 0;
  // The slot is 0 if the table lookup fails, and the nullptr then covers both an unknown object
  // and an empty slot.
  if (objman::om_get_pointer(obj_no, slot) != 0) return nullptr;
  return records.get(slot);
}

int surface_max_pointers() { return records.max_pointers(); }

void surface_cache_reset() {
  last_obj_no = 0;
  surface = 0;
  // The kinds keep caches of their own, which have to go at the same moment as the one here.
  paraboloid_cache_reset();
  hyperboloid_cache_reset();
  ellipsoidal_surface_cache_reset();
}

void surface_reset_records() {
  // The caches go first, so that no remembered object number outlives the records it stood for.
  surface_cache_reset();
  records.clear();
}

// ---- message routine -----------------------------------------------------------

int surface_message(int obj_no, const std::string& message) {
  // Name and class of the message being routed; outside the routing (a direct
  // call) those of the object's table entry.
  std::string name = objman::om_message_name();
  std::string cls = objman::om_message_class();
  if (cls.empty() && obj_no != 0) {
    objman::om_get_name(obj_no, name);
    objman::om_get_class(obj_no, cls);
  }
  std::string reason;
  std::string level_name;
  // Level 1 of the class must be surface, in either case of letters; the kind below it is checked
  // later, by the create.
  if (objman::get_level_name(cls, 1, level_name) != 0 ||
      core::to_lower(core::trim(level_name)) != "surface") {
    reason = "Illegal class name";
  } else {
    // default_message reduces the message to the word tested below. The common messages arrive as
    // "default", and that branch passes on the message as received, because the word no longer
    // tells which one it was.
    const std::string word = core::trim_right(default_message(core::trim_right(message)));
    int status = 0;
    if (word == "create") {
      int n = 0;
      status = surface_create(name, cls, n);
      // Tested by number and not by status: a create can fail after the object was entered in the
      // table, and the number is passed on then too.
      if (n != 0) objman::om_message_created(n);
      // Lets a failure report below name the new object instead of 0.
      if (obj_no == 0) obj_no = n;
    } else if (word == "delete") {
      status = surface_del(obj_no, name, cls);
    } else if (word == "set") {
      status = surface_set(obj_no, name, cls);
    } else if (word == "default") {
      status = surface_default(obj_no, name, cls, core::trim_right(message));
    } else if (word == "input_file_changed") {
      status = surface_input_file_changed(obj_no);
    } else {
      reason = "Illegal message";
    }
    // A status without a reason comes from a called routine and gets the general text; an unknown
    // message already has its own.
    if (reason.empty() && status == 0) return 0;
    if (reason.empty()) reason = "Error returned from subroutine";
  }
  report_fatal(obj_no, "SURFACE_MESSAGE", reason + " - message not executed");
  return 1;
}

int surface_create(const std::string& name, const std::string& cls, int& obj_no) {
  surface_cache_reset();
  obj_no = 0;
  // The slot is taken first because om_new enters it in the object table. If the entry is refused,
  // the slot is given back at once.
  const int slot = records.set_pointer();
  std::string reason;
  if (objman::om_new(name, cls, slot, obj_no) != 0) {
    records.del_pointer(slot);
    reason = "Object not created";
  } else {
    SurfaceRecord& record = *records.get(slot);
    std::vector<std::string> path;
    if (objman::get_object_class_path(obj_no, path) != 0) {
      reason = "Error in subroutine";
    } else {
      // Lower case and trimmed, so that the kind names compared below match however the class was
      // written.
      for (std::string& level : path) level = core::to_lower(core::trim(level));
      record.complete = false;
      record.obj_no = obj_no;
      record.n_levels = static_cast<int>(path.size());
      // One code per level below the root, all 0 until a kind is made: the path surface,
      // paraboloid gives n_levels 2 and a single code. It must be sized before the path is moved
      // into the record.
      record.kind_codes.assign(path.empty() ? 0 : path.size() - 1, 0);
      record.class_path = std::move(path);
      record.evaluation_outside = true;
      // Asked only after class_path is filled, since the kind name is taken from the record.
      const std::string& kind = surface_kind_class(record);
      int status = 0;
      if (kind == "paraboloid") {
        status = paraboloid_create(obj_no, slot);
      } else if (kind == "hyperboloid") {
        status = hyperboloid_create(obj_no, slot);
      } else if (kind == "ellipsoid") {
        status = ellipsoidal_surface_create(obj_no, slot);
      } else {
        // The object stays in the table with its kind code at 0, and its number is returned. It
        // can be deleted later through the 0 case of kind_step.
        reason = "Illegal class name";
      }
      if (reason.empty() && status != 0) reason = "Error in subroutine";
      if (reason.empty() &&
          objio::object_structure_build(cls, objio::kTreeObject, record.attributes) != 0)
        reason = "Object not created";
    }
  }
  return finish(obj_no, name, cls, reason, "SURFACE_CREATE", "created");
}

int surface_del(int obj_no, const std::string& name, const std::string& cls) {
  surface_cache_reset();
  std::string reason;
  int slot = 0;
  SurfaceRecord* record = surface_object_record(obj_no, slot);
  if (record == nullptr) {
    reason = "Illegal class name";
  } else {
    // The kind's data goes first, while kind_codes still tells which routine to call. If that
    // fails, the record and the table entry stay.
    if (kind_step(KindStep::del, *record, obj_no, slot, name, reason) == 0) {
      record->class_path.clear();
      record->kind_codes.clear();
      int failed = objio::object_delete(record->attributes);
      // The statuses are joined with |= so that each of the three steps runs even when an earlier
      // one failed. The slot is freed last because the attributes live in its record.
      failed |= objman::om_del(obj_no);
      failed |= records.del_pointer(slot);
      if (failed != 0) reason = "Unable to delete object";
    }
  }
  return finish(obj_no, name, cls, reason, "SURFACE_DEL", "deleted");
}

int surface_set(int obj_no, const std::string& name, const std::string& cls) {
  surface_cache_reset();
  std::string reason;
  int slot = 0;
  SurfaceRecord* record = surface_object_record(obj_no, slot);
  if (record == nullptr) {
    reason = "Illegal class name";
  } else {
    core::mess_log(name, cls, "New values in object");
    // Set to true ahead of the kind's routine, so that a later look at the flag shows what that
    // routine left in it.
    record->complete = true;
    // The returned status is not needed here, as a failure always leaves a reason.
    kind_step(KindStep::set, *record, obj_no, slot, name, reason);
    // Whatever the kind did, the cache must not outlive this set.
    surface_cache_reset();
    if (reason.empty()) return objman::om_set_complete(obj_no, record->complete);
    record->complete = false;
  }
  report_fatal(obj_no, "SURFACE_SET", reason + " - object not updated");
  return objman::om_set_complete(obj_no, false);
}

int surface_default(int obj_no, const std::string& name, const std::string& cls,
                    const std::string& message) {
  surface_cache_reset();
  int slot = 0;
  SurfaceRecord* record = surface_object_record(obj_no, slot);
  // Returns without a report of its own; surface_message turns the 1 into its general failure
  // text.
  if (record == nullptr) return 1;
  return objio::object_default_message(name, cls, message, record->attributes);
}

int surface_input_file_changed(int obj_no) {
  int slot = 0;
  if (surface_object_record(obj_no, slot) == nullptr) {
    objman::error_mess = "Could not get pointer";
    report_fatal(obj_no, "SURFACE_INPUT_FILE_CHANGED", objman::error_mess);
    return 1;
  }
  return 0;
}

// ---- evaluation ------------------------------------------------------------------

double surface_zval(int obj_no, double x, double y, int& status) {
  status = 0;
  int slot = 0;
  const char* reason = nullptr;
  double z = 0.0;
  if (objman::om_get_pointer(obj_no, slot) != 0) {
    reason = "Illegal class name";
  } else {
    const int kind = dispatch_kind(obj_no, slot);
    int kind_status = 0;
    switch (kind) {
      case kSurfaceParaboloid: z = paraboloid_zval(obj_no, x, y, kind_status); break;
      case kSurfaceHyperboloid: z = hyperboloid_zval(obj_no, x, y, kind_status); break;
      case kSurfaceEllipsoid: z = ellipsoidal_surface_zval(obj_no, x, y, kind_status); break;
      // Takes in both a missing record (-1) and an object without a kind (0).
      default: reason = "Illegal class name"; break;
    }
    if (reason == nullptr && kind_status == 0) return z;
    if (reason == nullptr) {
      status = 1;
      // Even the silent way out leaves status at 1, so callers must test the status and not wait
      // for a message.
      if (!kind_reported(kind)) return z;
      reason = "Error in subroutine";
    }
  }
  status = 1;
  report_fatal(obj_no, "SURFACE_ZVAL", std::string(reason) + " - no surface parameters calculated");
  return z;
}

int surface_calc(int obj_no, double x, double y, int order, std::array<double, 6>& values) {
  int slot = 0;
  const char* reason = nullptr;
  if (objman::om_get_pointer(obj_no, slot) != 0) {
    reason = "Not able to get object pointer index";
  } else {
    const int kind = dispatch_kind(obj_no, slot);
    int status = 0;
    switch (kind) {
      case kSurfaceParaboloid: status = paraboloid_calc(obj_no, x, y, order, values); break;
      case kSurfaceHyperboloid: status = hyperboloid_calc(obj_no, x, y, order, values); break;
      case kSurfaceEllipsoid:
        status = ellipsoidal_surface_calc(obj_no, x, y, order, values);
        break;
      // A missing record gets the same text as a failed table lookup, unlike in surface_zval,
      // where it counts as an illegal class.
      case -1: reason = "Not able to get object pointer index"; break;
      default: reason = "Illegal class name"; break;
    }
    if (reason == nullptr && status == 0) return 0;
    if (reason == nullptr) {
      if (!kind_reported(kind)) return 1;
      reason = "Error in subroutine";
    }
  }
  report_fatal(obj_no, "SURFACE_CALC", std::string(reason) + " - no surface parameters calculated");
  return 1;
}

int surface_shape(int obj_no, SurfaceShape& shape) {
  // Reset first, so that a failed call does not leave the shape of an earlier surface in the
  // caller's variable.
  shape = SurfaceShape{};
  int slot = 0;
  const SurfaceRecord* record = surface_object_record(obj_no, slot);
  if (record == nullptr) {
    report_fatal(obj_no, "SURFACE_SHAPE",
                 "Not able to get object pointer index - no surface parameters calculated");
    return 1;
  }
  bool found = false;
  switch (kind_of(*record)) {
    case kSurfaceParaboloid:
      // The kind code alone is not enough: the kind's data must exist as well, or the call ends as
      // an illegal class.
      found = record->paraboloid != nullptr;
      if (found) shape.paraboloid = *record->paraboloid;
      break;
    case kSurfaceHyperboloid:
      found = record->hyperboloid != nullptr;
      if (found) shape.hyperboloid = *record->hyperboloid;
      break;
    case kSurfaceEllipsoid:
      found = record->ellipsoid != nullptr;
      if (found) shape.ellipsoid = *record->ellipsoid;
      break;
    default: break;
  }
  if (!found) {
    report_fatal(obj_no, "SURFACE_SHAPE", "Illegal class name - no surface parameters calculated");
    return 1;
  }
  // Written only once the data was found, so the kind and the filled member agree.
  shape.kind = static_cast<SurfaceKind>(kind_of(*record));
  return 0;
}

bool surface_plot(int obj_no) {
  int slot = 0;
  if (surface_object_record(obj_no, slot) == nullptr) {
    report_fatal(obj_no, "SURFACE_PLOT", "Error in returning surface pointer");
    return false;
  }
  return true;
}

bool surface_evaluation_outside_surface(int obj_no) {
  int slot = 0;
  const SurfaceRecord* record = surface_object_record(obj_no, slot);
  // An object without a record answers false, with no message.
  return record != nullptr && record->evaluation_outside;
}

double surface_total_z_value(int obj_no, const std::vector<int>& extra, double x, double y,
                             int& status) {
  double z = surface_zval(obj_no, x, y, status);
  // surface_zval sets status anew on each call, so the loop has to stop at the first failure or a
  // later success would hide it. Heights 1.0, 0.5 and 0.25 add up to 1.75; after a failure the sum
  // is incomplete and status is 1.
  for (std::size_t i = 0; status == 0 && i < extra.size(); ++i)
    z += surface_zval(extra[i], x, y, status);
  if (status == 0) return z;
  status = 1;
  report_fatal(obj_no, "SURFACE_TOTAL_Z_VALUE", "no surface parameters calculated");
  return z;
}

int surface_properties(int obj_no, std::array<bool, 2>& flags) {
  int slot = 0;
  if (surface_object_record(obj_no, slot) == nullptr) {
    report_fatal(obj_no, "SURFACE_PROPERTIES", "Error in returning surface pointer");
    return 1;
  }
  flags = {true, false};
  return 0;
}

int surface_curve(int obj_no, const numlib::PointTable& points, int i, core::Vec3& point,
                  core::Vec3& tangent, core::Vec3& normal, core::Vec3& cross,
                  double& tangent_length) {
  // Rows 1 and 2 of the table hold x and y of point i, rows 3 and 4 the direction of the curve in
  // the xy plane.
  point[0] = points(1, i);
  point[1] = points(2, i);
  std::array<double, 6> values{};
  const char* reason = nullptr;
  int status = 0;
  // Order 1 is enough: the height and the two slopes are used, from values[0] to values[2].
  if (surface_calc(obj_no, point[0], point[1], 1, values) != 0) {
    reason = "Not able to calculate surface point.";
  } else {
    point[2] = values[0];
    const double zx = values[1], zy = values[2];
    double length = 0.0;
    // The z component before scaling is 1, so the normal points towards positive z whatever the
    // slopes are.
    core::vecuni({-zx, -zy, 1.0}, normal, length, status);
    const double dx = points(3, i), dy = points(4, i);
    // The height changes by zx*dx + zy*dy along the direction, which puts the tangent in the
    // surface. Example: zx 0.5, zy 0 and direction (2,0) give (2,0,1), perpendicular to the normal
    // (-0.5,0,1) since -1 + 1 = 0.
    if (status == 0) core::vecuni({dx, dy, zx * dx + zy * dy}, tangent, tangent_length, status);
    if (status != 0) {
      reason = "Illegal vector operation.";
    } else {
      // Both inputs are perpendicular unit vectors, so the product needs no scaling. In the
      // example above it is (0,1,0).
      cross = core::cross(normal, tangent);
      return 0;
    }
  }
  objman::error_mess = reason;
  // A failed curve point also raises the internal error flag, which surface_zval and surface_calc
  // do not do themselves.
  core::internal_error = true;
  report_fatal(obj_no, "SURFACE_CURVE", objman::error_mess);
  return 1;
}

int surface_fit_points(int obj_no, int& count) {
  int slot = 0;
  if (surface_object_record(obj_no, slot) == nullptr) {
    core::internal_error = true;
    report_fatal(obj_no, "SURFACE_FIT_POINTS", "pointer not found");
    return 1;
  }
  // The same answer for every surface with a record; on failure count keeps the caller's value.
  count = -11;
  return 0;
}

namespace {
// Record of a fixed answer, or nullptr after the "Illegal class name" FATAL.
const SurfaceRecord* answer_record(int obj_no, const char* tag, int& status) {
  int slot = 0;
  const SurfaceRecord* record = surface_object_record(obj_no, slot);
  // Written on both ways out, so callers need not preset it.
  status = record == nullptr ? 1 : 0;
  if (record == nullptr) report_fatal(obj_no, tag, "Illegal class name");
  return record;
}
}  // namespace

bool surface_curved(int obj_no, int& status) {
  // Every surface with a record counts as curved; false therefore means failure, and status is 1
  // with it.
  return answer_record(obj_no, "SURFACE_CURVED", status) != nullptr;
}

bool tabulated_surface(int obj_no, int& status) {
  const SurfaceRecord* record = answer_record(obj_no, "TABULATED_SURFACE", status);
  // False can mean another kind or a missing record; only status tells them apart.
  return record != nullptr && is_tabulated_code(kind_of(*record));
}

int determine_area_int_accuracy_for_surface(int obj_no, int& status) {
  // Called for its check and report only. The result is 1 in either case, so a missing record
  // shows up in status alone.
  answer_record(obj_no, "DETERMINE_AREA_INT_ACCURACY_FOR_SURFACE", status);
  return 1;
}

}  // namespace vexil::basic
