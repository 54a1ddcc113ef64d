// scatterers/rim.cpp — the rim class module: record store, message routine,
// create, delete, set, the kind dispatch of the curve and the small queries.
#include "scatterers/rim.hpp"

#include <cmath>

#include "basic/class_support.hpp"
#include "basic/units_constants.hpp"
#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/record_store.hpp"
#include "objio/attribute_getters.hpp"
#include "objio/common_messages.hpp"
#include "objio/object_reader.hpp"
#include "objman/class_levels.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"
#include "scatterers/scat_support.hpp"

namespace vexil::scatterers {
namespace {

// Keeps one record per rim object and turns messages, curve evaluations and queries on an object
// number into calls on the elliptical or rectangular kind. An object number is resolved to a slot
// and record, and the first kind code then selects the routine. Create comes first, since it sets
// up the class path and kind codes that later calls test. Evaluations share the saved rim, so a
// call with same_object true relies on an earlier one with same_object false.
core::RecordStore<RimRecord> records;  // slots grow by 20, freed slots are reused

// Same-object state of the evaluations: the rim of the last fresh look-up.
struct SavedRim {
  int slot = 0;
  int kind = 0;
  int edge = 0;
  std::array<double, 2> centre{0.0, 0.0};  // kept by rim_calc_xy
};
// In the default state kind is 0, which matches no case in evaluate, so a same_object call before
// a fresh look-up, or after the saved rim was deleted, ends in the "Invalid BEFORE code" report.
SavedRim saved;

// An empty code list counts as kind 0, which the dispatching switches refuse in their default
// branch.
int kind_of(const RimRecord& record) {
  return record.kind_codes.empty() ? 0 : record.kind_codes[0];
}

RimRecord* lookup(int obj_no, int& slot) { return basic::object_record(records, obj_no, slot); }

// Record of a rim whose root class is "rim"; else the internal "Illegal class." of tag.
RimRecord* checked(int obj_no, const char* tag, int& status) {
  int slot = 0;
  RimRecord* record = lookup(obj_no, slot);
  // The null test must come first because the class path is read through the pointer. A missing
  // record and a foreign root class end in the same report.
  if (record != nullptr && level_of(record->class_path, 1) == "rim") {
    status = 0;
    return record;
  }
  status = scat_fail(obj_no, tag, "Illegal class.", true);
  return nullptr;
}

// The evaluation steps shared by rim_calc and rim_calc_xy; reports from "RIM_CALC".
int evaluate(int obj_no, double phi, int nder, bool same_object, double& rho, double& drho,
             double& d2rho, int edge) {
  // With same_object true the look-up is skipped and obj_no serves only for the reports: the curve
  // is that of the saved rim, whichever object number is passed.
  if (!same_object) {
    int slot = 0;
    const RimRecord* record = lookup(obj_no, slot);
    if (record == nullptr) return scat_fail(obj_no, "RIM_CALC", "Illegal class.", true);
    saved.slot = slot;
    saved.kind = kind_of(*record);
    // The centre is a copy, so one changed later by rim_set reaches rim_calc_xy only at the next
    // evaluation with same_object false.
    saved.centre = record->centre;
  }
  saved.edge = edge;
  int status = 0;
  // The kinds get the slot instead of the object number, which spares them a registry look-up at
  // each angle.
  switch (saved.kind) {
    case kEllipticalRim:
      status = elliptical_rim_calc(saved.slot, phi, nder, same_object, rho, drho, d2rho);
      break;
    case kRectangularRim:
      status = rectangular_rim_calc(saved.slot, phi, nder, same_object, rho, drho, d2rho);
      break;
    default:
      return scat_fail(obj_no, "RIM_CALC", "Invalid BEFORE code", true);
  }
  if (status != 0) return scat_fail(obj_no, "RIM_CALC", "No rim parameters calculated");
  return 0;
}

void echo_range(const char* heading, double minimum, double maximum) {
  core::write_log("");
  core::write_log(heading);
  core::write_log("   minimum : " + echo_number(minimum) + " meter");
  core::write_log("   maximum : " + echo_number(maximum) + " meter");
}

}  // namespace

// ---- message routine -----------------------------------------------------------

int rim_message(int obj_no, const std::string& message) {
  std::string name, cls;
  message_object(obj_no, name, cls);
  std::string root;
  // The root class is compared after trimming and lower-casing, before the message is looked at,
  // so a foreign object gets "Illegal class." whatever the word is.
  if (objman::get_level_name(cls, 1, root) != 0 || core::to_lower(core::trim(root)) != "rim")
    return scat_fail(obj_no, "RIM_MESSAGE", "Illegal class.");
  const std::string word = core::trim_right(basic::default_message(core::trim_right(message)));
  if (word == "create") {
    int n = 0;
    const int status = rim_create(name, cls, n);
    // The number decides here, not the status: rim_create keeps it non-zero when a step after the
    // registration fails, and the object is then still announced.
    if (n != 0) objman::om_message_created(n);
    return status;
  }
  if (word == "delete") return rim_del(obj_no, name, cls);
  if (word == "set") return rim_set(obj_no, name, cls);
  if (word == "input_file_changed") return rim_input_file_changed(obj_no);
  // The dispatch tests the mapped word, but rim_default gets the message as it was sent. If it
  // returns non-zero, control falls through to the "invalid message" report.
  if (word == "default" && rim_default(obj_no, name, cls, core::trim_right(message)) == 0) return 0;
  return scat_fail(obj_no, "RIM_MESSAGE", "invalid message");
}

int rim_create(const std::string& name, const std::string& cls, int& obj_no) {
  obj_no = 0;
  // The slot is taken before the registration because om_new stores the object together with its
  // slot number. If om_new refuses, the slot is given back.
  const int slot = records.set_pointer();
  // obj_no is captured by reference, so each report carries the number as it stands at the
  // failure: 0 when the registration failed, the new number afterwards.
  auto fail = [&](const char* text) { return scat_fail(obj_no, "RIM_CREATE", text, true); };
  if (objman::om_new(name, cls, slot, obj_no) != 0) {
    records.del_pointer(slot);
    obj_no = 0;
    return fail("Not able to delete object pointer array.");
  }
  RimRecord& record = *records.get(slot);
  if (objio::object_structure_build(cls, objio::kTreeObject, record.attributes) != 0)
    return fail("Not able to initialize object.");
  std::vector<std::string> path;
  if (class_path_of(obj_no, path) != 0) return fail("Unable to get object class path.");
  record.obj_no = obj_no;
  record.n_levels = static_cast<int>(path.size());
  // One code per class level below the root: a path of "rim" and "elliptical_rim" gives a single
  // 0. The test for an empty path keeps the unsigned size() - 1 from wrapping to a huge count.
  record.kind_codes.assign(path.empty() ? 0 : path.size() - 1, 0);
  record.class_path = std::move(path);
  int status = 0;
  // The record's class path and codes are in place before the kind's create runs, as it works on
  // the same slot. The class name is compared exactly, without trimming or lower-casing.
  if (cls == "elliptical_rim") {
    status = elliptical_rim_create(obj_no, name, cls, slot);
  } else if (cls == "rectangular_rim") {
    status = rectangular_rim_create(obj_no, name, cls, slot);
  } else {
    return fail("Illegal class.");
  }
  return status == 0 ? 0 : fail("Not able to create derived class.");
}

int rim_del(int obj_no, const std::string& name, const std::string& cls) {
  int slot = 0;
  RimRecord* record = lookup(obj_no, slot);
  if (record == nullptr) return scat_fail(obj_no, "RIM_DEL", "Illegal class.");
  int status = 0;
  // The kind's own data goes first, while the record and its kind code still exist. A failure here
  // returns with the common part of the record untouched.
  switch (kind_of(*record)) {
    case kEllipticalRim: status = elliptical_rim_del(obj_no, cls, slot); break;
    case kRectangularRim: status = rectangular_rim_del(obj_no, cls, slot); break;
    default: return scat_fail(obj_no, "RIM_DEL", "Illegal class.");
  }
  if (status != 0) return scat_fail(obj_no, "RIM_DEL", "Not able to delete derived class.");
  // The same-object state must never lead to a freed record.
  if (saved.slot == slot) saved = SavedRim{};
  record->class_path.clear();
  record->kind_codes.clear();
  // The results are combined with |= so that the tree, the slot and the registry entry are each
  // released even when an earlier step fails. The record must not be used after del_pointer.
  int failed = objio::object_delete(record->attributes);
  failed |= records.del_pointer(slot);
  failed |= objman::om_del(obj_no);
  if (failed != 0) return scat_fail(obj_no, "RIM_DEL", "Unable to delete object pointer.");
  core::mess_log(name, cls, "Object deleted");
  return 0;
}

int rim_set(int obj_no, const std::string& name, const std::string& cls) {
  int slot = 0;
  RimRecord* record = lookup(obj_no, slot);
  if (record == nullptr) return scat_fail(obj_no, "RIM_SET", "Object number does not exist");
  // The attribute tree is filled from the input before the kind's set routine is called, because
  // that routine takes its values from this tree.
  if (objio::object_input(name, record->attributes) != 0)
    return scat_fail(obj_no, "RIM_SET", "Object data does not exist");
  int status = 0;
  switch (kind_of(*record)) {
    case kEllipticalRim: status = elliptical_rim_set(obj_no, name, cls); break;
    case kRectangularRim: status = rectangular_rim_set(obj_no, name, cls); break;
    default: return scat_fail(obj_no, "RIM_SET", "Illegal class.");
  }
  return status == 0 ? 0 : scat_fail(obj_no, "RIM_SET", "Not able to update derived class.");
}

// Nothing is recomputed here; the call only confirms that the object has a record.
int rim_input_file_changed(int obj_no) {
  int slot = 0;
  if (lookup(obj_no, slot) == nullptr)
    return scat_fail(obj_no, "RIM_INPUT_FILE_CHANGED", "Could not get pointer");
  return 0;
}

int rim_default(int obj_no, const std::string& name, const std::string& cls,
                const std::string& message) {
  int slot = 0;
  RimRecord* record = lookup(obj_no, slot);
  // Returns 1 without a report of its own; rim_message then reports the message as invalid.
  if (record == nullptr) return 1;
  return objio::object_default_message(name, cls, message, record->attributes);
}

// ---- shared by the kinds ---------------------------------------------------------

int rim_read_centre_rotation(RimRecord& record) {
  objio::object_structure& tree = record.attributes;
  std::vector<double> values;
  std::vector<std::string> units;
  int count = 0;
  if (objio::is_defined(tree, "centre")) {
    // The sequence is read twice: first with the units as written, for the echo, then converted to
    // metres into the same vector. Only the second reading may be stored.
    if (objio::get_seq_un(tree, "centre", values, units, count) != 0 || count < 2) return 1;
    core::write_log(" The rim centre is placed at");
    core::write_log("   x : " + echo_number(values[0]) + " " + core::trim(units[0]));
    core::write_log("   y : " + echo_number(values[1]) + " " + core::trim(units[1]));
    if (objio::get_seq_att(tree, "centre", values, units, count) != 0 || count < 2) return 1;
    core::write_log(" and in SI units");
    core::write_log("   x : " + echo_number(values[0]) + " meter");
    core::write_log("   y : " + echo_number(values[1]) + " meter");
    // The negated comparison also refuses NaN, for which every ordered comparison is false; a
    // plain "> kMaxRimSize" would let it through. Both coordinates are tested before the record
    // changes.
    if (!(std::fabs(values[0]) <= kMaxRimSize) || !(std::fabs(values[1]) <= kMaxRimSize)) return 2;
    record.centre = {values[0], values[1]};
    // The stored limits include the centre, so they no longer fit; clearing the flag makes
    // rim_limits evaluate the rim again.
    record.limits_valid = false;
  }
  if (objio::is_defined(tree, "rotation")) {
    double degrees = 0.0;
    std::string text;
    if (objio::get_gen_att(tree, "rotation", degrees, text) != 0) return 1;
    core::write_log("");
    core::write_log(" Rotation angle : " + echo_number(degrees) + " degrees");
    if (!(std::fabs(degrees) <= 1e6)) return 2;
    // The input is in degrees but the record holds radians: 90 degrees is stored as about 1.5708.
    record.rotation = degrees * core::kDegree;
    record.limits_valid = false;
  }
  return 0;
}

int rim_read_pair(RimRecord& record, const char* attribute, const char* heading,
                  std::vector<double>& values) {
  objio::object_structure& tree = record.attributes;
  if (!objio::is_defined(tree, attribute)) return -1;
  std::vector<std::string> units;
  int count = 0;
  if (objio::get_seq_un(tree, attribute, values, units, count) != 0 || count < 2) return 1;
  core::write_log("");
  core::write_log(heading);
  core::write_log("   in x-direction : " + echo_number(values[0]) + " " + core::trim(units[0]));
  core::write_log("   in y-direction : " + echo_number(values[1]) + " " + core::trim(units[1]));
  // This overwrites the values as written with metres, so the caller gets SI lengths. The echo
  // precedes the size test, so a refused value still appears in the log.
  if (objio::get_seq_att(tree, attribute, values, units, count) != 0 || count < 2) return 1;
  core::write_log(" and in SI units");
  core::write_log("   in x-direction : " + echo_number(values[0]) + " meter");
  core::write_log("   in y-direction : " + echo_number(values[1]) + " meter");
  if (!(std::fabs(values[0]) <= kMaxRimSize) || !(std::fabs(values[1]) <= kMaxRimSize)) return 2;
  return 0;
}

int rim_edge_refused(int obj_no, const char* tag, int edge, int n_edges) {
  if (edge < 1)
    return scat_fail(obj_no, tag, "An illegal non-positive edge number is specified to the routine.",
                     true);
  // A negative n_edges switches the upper test off. With n_edges 4, edge 4 is accepted while 0 and
  // 5 are refused.
  if (n_edges >= 0 && edge > n_edges)
    return scat_fail(obj_no, tag,
                     "An edge number is specified which exceeds the total number of edges.", true);
  return 0;
}

// Writes what the record holds without looking at limits_valid, so the caller must have brought
// the limits up to date.
void rim_echo_limits(const RimRecord& record) {
  echo_range(" The rim limits in radii are", record.r_min, record.r_max);
  echo_range(" The rim limits in x direction are", record.x_min, record.x_max);
  echo_range(" The rim limits in y direction are", record.y_min, record.y_max);
}

// ---- curve -----------------------------------------------------------------------

int rim_calc(int obj_no, double phi, int nder, bool same_object, double& rho, double& drho,
             double& d2rho, int edge) {
  return evaluate(obj_no, phi, nder, same_object, rho, drho, d2rho, edge);
}

int rim_calc_xy(int obj_no, double t, int nder, bool same_object, std::array<double, 2>& xy,
                std::array<double, 2>& dxy, std::array<double, 2>& d2xy, int edge) {
  // One unit of t is a full turn, hence a factor 2 pi in the first derivatives and its square in
  // the second.
  const double phi = core::kTwoPi * t;
  double rho = 0.0, r1 = 0.0, r2 = 0.0;
  if (evaluate(obj_no, phi, nder, same_object, rho, r1, r2, edge) != 0)
    return scat_fail(obj_no, "RIM_CALC_XY", "No rim parameters calculated");
  const double c = std::cos(phi), s = std::sin(phi);
  // The saved centre belongs to the rim just evaluated, so evaluate has to run first, also when
  // same_object is true.
  xy = {saved.centre[0] + rho * c, saved.centre[1] + rho * s};
  // Product rule on rho cos(phi) and rho sin(phi). For a circle of radius 2 about the origin at t
  // = 0.25, xy is (0, 2), dxy about (-12.57, 0) and d2xy about (0, -78.96). Arrays above the
  // requested nder keep the caller's values.
  if (nder >= 1) dxy = {core::kTwoPi * (r1 * c - rho * s), core::kTwoPi * (r1 * s + rho * c)};
  if (nder >= 2) {
    const double k = core::kTwoPi * core::kTwoPi;
    d2xy = {k * ((r2 - rho) * c - 2.0 * r1 * s), k * ((r2 - rho) * s + 2.0 * r1 * c)};
  }
  return 0;
}

// ---- queries ---------------------------------------------------------------------

int rim_no_edges(int obj_no, int& status) {
  const RimRecord* record = checked(obj_no, "RIM_NO_EDGES", status);
  // A 0 can also mean a refused object, so callers have to look at status to tell the two apart.
  return record == nullptr ? 0 : record->n_edges;
}

bool rim_is_advanced(int obj_no, int& status) {
  // The look-up is made only for its status and report; the answer does not depend on the record.
  checked(obj_no, "RIM_IS_ADVANCED", status);
  return false;
}

int rim_no_breaks(int obj_no, int& status) {
  const RimRecord* record = checked(obj_no, "RIM_NO_BREAKS", status);
  return record != nullptr && kind_of(*record) == kRectangularRim ? 4 : 0;
}

int rim_no_corner_points(int obj_no, int& status) {
  const RimRecord* record = checked(obj_no, "RIM_NO_CORNER_POINTS", status);
  return record != nullptr && kind_of(*record) == kRectangularRim ? 4 : 0;
}

int rim_corner_points(int obj_no, std::array<std::array<double, 2>, 4>& corners) {
  int slot = 0;
  const RimRecord* record = lookup(obj_no, slot);
  if (record == nullptr)
    return scat_fail(obj_no, "RIM_CORNER_POINTS", "Object number does not exist", true);
  // Only the rectangle has corners to give; an ellipse is an error here, whereas
  // rim_no_corner_points answers 0 for it without a report.
  if (level_of(record->class_path, 1) != "rim" || kind_of(*record) != kRectangularRim)
    return scat_fail(obj_no, "RIM_CORNER_POINTS", "Illegal class.", true);
  return rectangular_rim_corners(obj_no, corners);
}

int rim_get_shape(int obj_no, int& status) {
  const RimRecord* record = checked(obj_no, "RIM_GET_SHAPE", status);
  if (record == nullptr) return 0;
  const int kind = kind_of(*record);
  // Codes 1 and 2 are reported as shape 0, other codes as themselves, so a rectangle gives 4. A
  // refused object also gives 0, with status set.
  return kind == 1 || kind == 2 ? 0 : kind;
}

bool rim_straight(int obj_no, int /*edge*/, int& status) {
  const RimRecord* record = checked(obj_no, "RIM_STRAIGHT", status);
  return record != nullptr && kind_of(*record) == kRectangularRim;
}

bool rim_plot() { return true; }

bool rim_ellipse_constants(int obj_no, EllipseConstants& constants) {
  int slot = 0;
  const RimRecord* record = lookup(obj_no, slot);
  // This returns quietly instead of through scat_fail, so a caller can use it to ask whether the
  // rim is an ellipse.
  if (record == nullptr || kind_of(*record) != kEllipticalRim) return false;
  return elliptical_rim_constants(slot, constants);
}

int get_centre(int obj_no, std::array<double, 2>& centre) {
  int slot = 0;
  const RimRecord* record = lookup(obj_no, slot);
  if (record == nullptr) return scat_fail(obj_no, "GET_CENTRE", "Object number does not exist");
  centre = record->centre;
  return 0;
}

int get_rotation(int obj_no, double& rotation) {
  int slot = 0;
  const RimRecord* record = lookup(obj_no, slot);
  if (record == nullptr) return scat_fail(obj_no, "GET_ROTATION", "Object number does not exist");
  rotation = record->rotation;
  return 0;
}

int rim_limits(int obj_no, RimLimits& limits, bool& new_limits) {
  int slot = 0;
  const RimRecord* record = lookup(obj_no, slot);
  if (record == nullptr) return scat_fail(obj_no, "RIM_LIMITS", "Object number does not exist");
  // Taken before the evaluation, so the caller learns that the limits were out of date even though
  // they are returned fresh.
  new_limits = !record->limits_valid;
  if (new_limits) {
    double rho = 0.0, r1 = 0.0, r2 = 0.0;
    // The evaluation at angle 0 is made for its effect on the record; rho is dropped and the
    // limits are read from the record afterwards. As a fresh evaluation it also replaces the saved
    // rim, so a caller in the middle of a same_object series on another rim must start that series
    // again.
    if (evaluate(obj_no, 0.0, 0, false, rho, r1, r2, 0) != 0)
      return scat_fail(obj_no, "RIM_LIMITS", "New rim limits not found");
  }
  limits = {record->r_min, record->r_max, record->x_min, record->x_max, record->y_min,
            record->y_max};
  return 0;
}

int rim_section_angles(int obj_no, int edge, double& phi_start, double& phi_end) {
  const char* tag = "RIM_SECTION_ANGLES";
  int status = 0;
  const RimRecord* record = checked(obj_no, tag, status);
  if (record == nullptr) return status;
  if (rim_edge_refused(obj_no, tag, edge, record->n_edges) != 0) return 1;
  if (kind_of(*record) == kRectangularRim) {
    if (rectangular_rim_section_angles(obj_no, edge, phi_start, phi_end) != 0)
      return scat_fail(obj_no, tag, "No rim parameters calculated", true);
    return 0;
  }
  // The ellipse has a single edge, which spans the whole turn.
  phi_start = 0.0;
  phi_end = core::kTwoPi;
  return 0;
}

int rim_section_t(int obj_no, int edge, double& t_start, double& t_end) {
  const char* tag = "RIM_SECTION_T";
  int status = 0;
  const RimRecord* record = checked(obj_no, tag, status);
  if (record == nullptr) return status;
  // The -1 leaves out the upper limit here; for the rectangle it is tested in rim_section_angles
  // below.
  if (rim_edge_refused(obj_no, tag, edge, -1) != 0) return 1;
  if (kind_of(*record) != kRectangularRim) {
    t_start = 0.0;
    t_end = 1.0;
    return 0;
  }
  double a = 0.0, b = 0.0;
  if (rim_section_angles(obj_no, edge, a, b) != 0)
    return scat_fail(obj_no, tag, "No rim parameters calculated", true);
  // Inverse of phi = 2 pi t in rim_calc_xy, so the results can be passed there as t: a span from
  // pi/2 to pi becomes 0.25 to 0.5.
  t_start = a / core::kTwoPi;
  t_end = b / core::kTwoPi;
  return 0;
}

// ---- records ----------------------------------------------------------------------

RimRecord* rim_record(int slot) { return records.get(slot); }
// Gives other modules the file's own look-up, without a root class test or a report.
RimRecord* rim_object_record(int obj_no, int& slot) { return lookup(obj_no, slot); }
int rim_max_pointers() { return records.max_pointers(); }
void rim_reset_records() {
  // The saved rim is cleared along with the store, otherwise a later same_object call would work
  // on a slot that has been freed.
  saved = SavedRim{};
  records.clear();
}

}  // namespace vexil::scatterers
