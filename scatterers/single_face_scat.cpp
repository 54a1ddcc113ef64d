// scatterers/single_face_scat.cpp — the single-face level: the choice between
// the reflector and the plate for create, set, delete, messages and operations.
#include "scatterers/single_face_scat.hpp"

#include <cmath>

#include "core/cps.hpp"
#include "core/result_reports.hpp"
#include "objman/class_levels.hpp"
#include "objman/om_error.hpp"
#include "scatterers/reflector.hpp"
#include "scatterers/reflector_limits.hpp"
#include "scatterers/reflector_po_grid.hpp"
#include "scatterers/plate.hpp"
#include "scatterers/reflector_ptd.hpp"
#include "scatterers/reflector_shadow.hpp"
#include "scatterers/scat_support.hpp"
#include "scatterers/scatterer.hpp"

namespace vexil::scatterers {
namespace {

// Object number of the slot's record (0 without a record).
int obj_of(int slot) {
  const ScattererRecord* record = scatterer_record(slot);
  return record == nullptr ? 0 : record->obj_no;
}

// Level-3 class name of the slot's record (blank without one).
const std::string& kind3(int slot) {
  // The function returns a reference, so the blank answer must be a string that outlives the call.
  static const std::string blank;
  const ScattererRecord* record = scatterer_record(slot);
  // The name is used as stored. The comparisons below are exact, so class_path has to hold it in
  // lower case and without blanks.
  return record == nullptr ? blank : level_of(record->class_path, 3);
}

// Level-3 class name of the object as the registry gives it.
std::string registry_kind3(int obj_no) {
  std::string name;
  // A failed look-up gives an empty name, which equals neither kind, so callers end in their own
  // class report.
  if (objman::get_object_level_name(obj_no, 3, name) != 0) return std::string();
  return core::to_lower(core::trim(name));
}

// Both tests are false for a slot without a record, since its kind is blank. Many routines below
// rely on this instead of testing for a null record themselves.
bool is_reflector(int slot) { return kind3(slot) == "reflector"; }
bool is_plate(int slot) { return kind3(slot) == "plate"; }

}  // namespace

int single_face_scat_create(int obj_no, int slot) {
  const char* tag = "SINGLE_FACE_SCAT_CREATE";
  ScattererRecord* record = scatterer_record(slot);
  // The slot must have been prepared already: a record with at least one entry in kind_codes,
  // which this level fills in.
  if (record == nullptr || record->kind_codes.empty())
    return scat_fail(obj_no, tag, "Not able to allocate class data", true);
  // Marks the object as single-face. The ray routines shadow_point and the hit normal refuse any
  // record whose first code is not 1.
  record->kind_codes[0] = 1;
  // Made before the reflector or plate is created, so the data of this level exist when the next
  // level starts.
  record->kind_data = std::make_unique<SingleFaceRecord>();
  // An object whose class ends at this level has no kind to create, and the common data are
  // enough.
  if (record->n_levels < 3) return 0;
  if (!is_reflector(slot) && !is_plate(slot)) return scat_fail(obj_no, tag, "Illegal class name", true);
  const int status = is_reflector(slot) ? reflector_create(obj_no, slot) : plate_create(obj_no, slot);
  if (status != 0) return scat_fail(obj_no, tag, "Not able to create object.");
  return 0;
}

int single_face_scat_del(int obj_no, int slot) {
  const char* tag = "SINGLE_FACE_SCAT_DEL";
  ScattererRecord* record = scatterer_record(slot);
  if (record == nullptr || level_of(record->class_path, 2) != "single_face_scatterer")
    return scat_fail(obj_no, tag, "Illegal class name", true);
  // Deletion runs against the order of creation: the kind first, then the data of this level. If
  // the kind cannot be deleted, kind_data stays in place.
  if (record->n_levels >= 3) {
    if (!is_reflector(slot) && !is_plate(slot)) return scat_fail(obj_no, tag, "Illegal class name", true);
    const int status = is_reflector(slot) ? reflector_del(obj_no, slot) : plate_del(obj_no, slot);
    if (status != 0) return scat_fail(obj_no, tag, "Not able to delete object.");
  }
  // Missing data are reported as an error, so a second delete on the same record does not pass
  // silently.
  if (!record->kind_data) return scat_fail(obj_no, tag, "Not able to deallocate class data");
  record->kind_data.reset();
  return 0;
}

int single_face_scat_set(int obj_no, int slot) {
  const char* tag = "SINGLE_FACE_SCAT_SET";
  const ScattererRecord* record = scatterer_record(slot);
  if (record == nullptr || level_of(record->class_path, 2) != "single_face_scatterer")
    return scat_fail(obj_no, tag, "Illegal class name", true);
  // Without a third level there is no kind that could take new data, which is a success and not an
  // error.
  if (record->n_levels < 3) return 0;
  if (!is_reflector(slot) && !is_plate(slot)) return scat_fail(obj_no, tag, "Illegal class name", true);
  const int status = is_reflector(slot) ? reflector_set(obj_no, slot) : plate_set(obj_no, slot);
  if (status != 0) return scat_fail(obj_no, tag, "Not able to update object with new data.");
  return 0;
}

int single_face_scat_message(int obj_no, const std::string& name, const std::string& cls,
                             const std::string& message) {
  const char* tag = "SINGLE_FACE_SCAT_MESSAGE";
  std::string second, third;
  // A message is directed by the class name it carries and not by a slot, so the level names are
  // taken from cls and normalised before comparing.
  if (objman::get_level_name(cls, 2, second) != 0 ||
      core::to_lower(core::trim(second)) != "single_face_scatterer")
    return scat_fail(obj_no, tag, "Illegal class name", true);
  int level = 0;
  objman::get_class_level(cls, level);
  // The single-face level has no messages of its own. One addressed to a class that ends here is
  // announced as illegal and then reported as a failure.
  if (level < 3) {
    core::illegal_message(name, cls, message);
    return scat_fail(obj_no, tag, "Illegal message", true);
  }
  objman::get_level_name(cls, 3, third);
  third = core::to_lower(core::trim(third));
  if (third != "reflector" && third != "plate") return scat_fail(obj_no, tag, "Illegal class name", true);
  // The two calls take their strings in a different order: message, class, name for the reflector
  // and name, class, message for the plate. All are strings, so the compiler would not notice a
  // swap.
  const int status = third == "reflector" ? reflector_message(obj_no, message, cls, name)
                                          : plate_message(obj_no, name, cls, message);
  if (status != 0) return scat_fail(obj_no, tag, "Not able to execute message.");
  return 0;
}

int single_face_scat_no_edges(int slot, int& status) {
  status = 0;
  const ScattererRecord* record = scatterer_record(slot);
  // A class without a kind has 0 edges and status 0. A missing record does not stop here but falls
  // through to the class report below.
  if (record != nullptr && record->n_levels < 3) return 0;
  const int obj_no = obj_of(slot);
  if (!is_reflector(slot) && !is_plate(slot)) {
    status = scat_fail(obj_no, "SINGLE_FACE_SCAT_NO_EDGES", "Illegal class name", true);
    return 0;
  }
  const int n = is_reflector(slot) ? reflector_no_edges(slot, status) : plate_no_edges(slot, status);
  // The kind's status is replaced by that of the report, and 0 is returned. Since 0 can also be a
  // valid count, callers must look at status first.
  if (status != 0) {
    status = scat_fail(obj_no, "SINGLE_FACE_SCAT_NO_EDGES",
                       "Not able to get number of edges on the scatterer.");
    return 0;
  }
  return n;
}

// The face number is not used, as these scatterers have one face. The parameter keeps the call
// alike for all scatterers.
int single_face_scat_po_grid(int slot, int /*face*/, int first_count, int second_count,
                             std::int64_t partition, PoGridData& grid) {
  const char* tag = "SINGLE_FACE_SCAT_PO_GRID";
  if (!is_reflector(slot) && !is_plate(slot)) return scat_fail(obj_of(slot), tag, "Illegal class name", true);
  const int status = is_reflector(slot) ? reflector_po_grid(slot, first_count, second_count, partition, grid)
                                        : plate_po_grid(slot, first_count, second_count, partition, grid);
  if (status != 0)
    return scat_fail(obj_of(slot), tag, "Not able to calculate the grid of PO-points on the scatterer.");
  return 0;
}

int single_face_scat_po_grid_range(int slot, std::int64_t p_first, std::int64_t p_last, const PoGridData& grid,
                                   core::Vec3* points, core::Vec3* normals) {
  // Evaluation by range is offered for reflectors only. A plate gets -1 without a report, which
  // sets it apart from the reported failure below.
  if (!is_reflector(slot)) return -1;
  const int status = reflector_po_grid_range(slot, p_first, p_last, grid, points, normals);
  // Only status 1 is turned into a report here; any other value, 0 included, goes back to the
  // caller as the reflector gave it.
  if (status == 1) {
    return scat_fail(obj_of(slot), "SINGLE_FACE_SCAT_PO_GRID",
                     "Not able to calculate the grid of PO-points on the scatterer.");
  }
  return status;
}

int single_face_scat_ptd_points(int obj_no, int slot, int edge, PtdPoint& points) {
  const char* tag = "SINGLE_FACE_SCAT_PTD_POINTS";
  // The kind comes from the registry by object number, not from the slot's record. The caller must
  // pass an obj_no and a slot that belong together, because both are handed on.
  const std::string kind = registry_kind3(obj_no);
  if (kind != "reflector" && kind != "plate") return scat_fail(obj_no, tag, "Illegal class name", true);
  const int status = kind == "reflector" ? reflector_ptd_points(obj_no, slot, edge, points)
                                         : plate_ptd_points(obj_no, slot, edge, points);
  if (status != 0)
    return scat_fail(obj_no, tag, "Not able to calculate the PTD-points on the scatterer.");
  return 0;
}

int single_face_scat_strip_lengths(int obj_no, int slot, int edge, const core::Vec3& point,
                                   const core::Vec3& edge_direction, double strip_angle,
                                   bool same_object, double& length_a, double& length_b,
                                   int& strip_flag) {
  const char* tag = "SINGLE_FACE_SCAT_STRIP_LENGTHS";
  const std::string kind = registry_kind3(obj_no);
  if (kind == "plate") {
    if (plate_strip_lengths(obj_no, slot, edge, point, edge_direction, strip_angle, same_object, length_a,
                            length_b) != 0)
      return scat_fail(obj_no, tag, "Not able to calculate the length of the PTD-strips on the scatterer.");
    // A flag of 0 says that the two lengths are real results.
    strip_flag = 0;
    return 0;
  }
  if (kind != "reflector") return scat_fail(obj_no, tag, "Invalid object number", true);
  // Reflectors have no PTD strips.
  length_a = -1.0;
  length_b = -1.0;
  // Together with the two lengths of -1, which no real strip can have, the flag -1 tells the
  // caller that there are no strips. The call still succeeds.
  strip_flag = -1;
  return 0;
}

int single_face_scat_edge_lengths(int obj_no, int slot, std::vector<double>& lengths) {
  const char* tag = "SINGLE_FACE_SCAT_EDGE_LENGTHS";
  const ScattererRecord* record = scatterer_record(slot);
  // Here the kind is read from the second kind code instead of the class name. The size is checked
  // first, as a record without a kind may have fewer than two codes.
  if (record == nullptr || record->kind_codes.size() < 2 ||
      (record->kind_codes[1] != kReflectorKind && record->kind_codes[1] != kPlateKind))
    return scat_fail(obj_no, tag, "Illegal class name", true);
  const int status = record->kind_codes[1] == kReflectorKind ? reflector_edge_lengths(slot, lengths)
                                                             : plate_edge_lengths(obj_no, slot, lengths);
  if (status != 0)
    return scat_fail(obj_no, tag, "Not able to calculate the length of the edges on the scatterer.");
  return 0;
}

int single_face_scat_limits(int slot) {
  const char* tag = "SINGLE_FACE_SCAT_LIMITS";
  if (!is_reflector(slot) && !is_plate(slot)) return scat_fail(obj_of(slot), tag, "Illegal class name", true);
  // Receives the reflector's limits but goes no further than this routine; the caller gets only
  // the status.
  std::array<double, 6> box{};
  const int status = is_reflector(slot) ? reflector_limits(slot, box) : plate_limits(slot);
  if (status != 0)
    return scat_fail(obj_of(slot), tag, "Not able to get limits of the scatterer.");
  return 0;
}

int single_face_scat_normal(int slot, bool same_object, int /*face*/, const core::Vec3& point,
                            core::Vec3& normal) {
  const char* tag = "SINGLE_FACE_SCAT_NORMAL";
  const int obj_no = obj_of(slot);
  // A plate is flat, so its stored normal holds at every point and the point is not looked at.
  if (is_plate(slot)) {
    const PlateRecord* plate = plate_data(scatterer_record(slot));
    if (plate == nullptr) return scat_fail(obj_no, tag, "Illegal class name", true);
    normal = plate->normal;
    return 0;
  }
  if (!is_reflector(slot)) return scat_fail(obj_no, tag, "Illegal class name", true);
  std::array<double, 6> values{};
  // Evaluates the reflector surface at local x and y; the z of the point is not used. The text in
  // the report is the one the object manager last stored.
  if (reflector_calc(obj_no, point[0], point[1], 1, same_object, values) != 0)
    return scat_fail(obj_no, tag, objman::error_mess, true);
  double length = 0.0;
  int status = 0;
  // For a surface z = f(x, y) the vector (-dz/dx, -dz/dy, 1) is normal to it, with the slopes in
  // values[1] and values[2]. Slopes of 0.75 and 0 give (-0.75, 0, 1) with length 1.25, hence
  // (-0.6, 0, 0.8). The z component is positive, so the normal points to the +z side of the
  // scatterer's frame.
  core::vecuni({-values[1], -values[2], 1.0}, normal, length, status);
  if (status != 0) return scat_fail(obj_no, tag, "Not able to calculate the scatterer normal.", true);
  return 0;
}

int single_face_scat_po_grid_limit(int slot, double wavelength, int /*face*/,
                                   std::array<int, 2>& start, std::array<int, 2>& limit) {
  const char* tag = "SINGLE_FACE_SCAT_PO_GRID_LIMIT";
  if (!is_reflector(slot) && !is_plate(slot))
    return scat_fail(obj_of(slot), tag, "Error in SINGLE_FACE_SCAT_PO_GRID_LIMIT", true);
  int status = 0;
  // The reflector sets both the start and the limit of the grid. The plate routine gives a limit
  // only, so its start is fixed here at 10 by 10.
  if (is_reflector(slot)) {
    status = refl_po_grid_limit(slot, wavelength, start, limit);
  } else {
    start = {10, 10};
    status = plate_po_grid_limit(slot, wavelength, limit);
  }
  if (status != 0)
    return scat_fail(obj_of(slot), tag,
                     "Not able to calculate the limits of the PO-grid for the scatterer.");
  return 0;
}

int single_face_scat_ptd_grid_limit(int slot, double wavelength, int edge, int& limit) {
  const char* tag = "SINGLE_FACE_SCAT_PTD_GRID_LIMIT";
  if (!is_reflector(slot) && !is_plate(slot))
    return scat_fail(obj_of(slot), tag, "Error in SINGLE_FACE_SCAT_PTD_GRID_LIMIT", true);
  // Unlike the PO limit above, this one belongs to a single edge, so edge is passed on to either
  // kind.
  const int status = is_reflector(slot) ? refl_ptd_grid_limit(slot, wavelength, edge, limit)
                                        : plate_ptd_grid_limit(slot, wavelength, edge, limit);
  if (status != 0)
    return scat_fail(obj_of(slot), tag,
                     "Not able to calculate the limits of the PTD-grid for the scatterer.");
  return 0;
}

bool single_face_scat_analysis_meth(int slot, int method, int& status) {
  const char* tag = "SINGLE_FACE_SCAT_ANALYSIS_METH";
  // The return value false has two meanings: the method is not admitted when status is 0, and the
  // check failed when it is not. Callers must test status before trusting the answer.
  status = 0;
  const ScattererRecord* record = scatterer_record(slot);
  if (record != nullptr && record->n_levels < 3) return false;  // no kind: no method admitted
  if (!is_reflector(slot) && !is_plate(slot)) {
    status = scat_fail(obj_of(slot), tag, "Illegal class name", true);
    return false;
  }
  const bool admitted = is_reflector(slot) ? reflector_analysis_method(slot, method, status)
                                           : plate_analysis_method(slot, method, status);
  // A failed check never returns the kind's own answer, so true is given only together with status
  // 0.
  if (status != 0) {
    status = scat_fail(obj_of(slot), tag, "Not able to check the analysis method on this scatterer");
    return false;
  }
  return admitted;
}

int single_face_scat_shadow_point(int slot, bool same_object, int /*face*/, int pnt_dir,
                                  const core::Vec3& first, const core::Vec3& second, core::Vec3& hit,
                                  bool& hit_flag, bool start_offset) {
  const char* tag = "SINGLE_FACE_SCAT_SHADOW_POINT";
  // Cleared first, so that a refused class also leaves the caller with no hit.
  hit_flag = false;
  if (!is_reflector(slot) && !is_plate(slot)) return scat_fail(obj_of(slot), tag, "Illegal class name", true);
  // Ray and hit are in the scatterer's own frame here; shadow_point does the transforms on both
  // sides. The reflector takes three more arguments than the plate, fixed here for every call.
  const int status =
      is_reflector(slot)
          ? reflector_shadow_point(slot, same_object, pnt_dir, first, second, 500, 1e-12, 1, hit, hit_flag,
                                   start_offset)
          : plate_shadow_point(slot, same_object, pnt_dir, first, second, hit, hit_flag, start_offset);
  if (status != 0) return scat_fail(obj_of(slot), tag, "Not able to calculate the shadow point of the scatterer.");
  return 0;
}

}  // namespace vexil::scatterers
