// scatterers/scatterer_geometry.cpp — the scatterer level of the geometric
// services: look-up and checks, the hand-over to the single-face level and the
// carrying of the kind's results into global coordinates.
#include "scatterers/scatterer_geometry.hpp"

#include <omp.h>

#include <algorithm>

#include "basic/coor_sys.hpp"
#include "core/loop_policy.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "scatterers/scat_support.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/single_face_scat.hpp"

namespace vexil::scatterers {

// Zero-fills all six arrays at the new size, so points held from an earlier partition are lost.
// The counts and bounds stay as they were.
void PoGridData::allocate(int points) {
  capacity = points;
  for (std::vector<double>* v : {&x, &y, &z, &nx, &ny, &nz}) v->assign(points, 0.0);
}

// Sizes every array to the same length and clears it, but leaves n alone, since n is the caller's
// request and not a result.
void PtdPoint::allocate(int points) {
  capacity = points;
  for (std::vector<core::Vec3>* v : {&position, &face_direction, &face_normal, &tangent})
    v->assign(points, core::Vec3{0.0, 0.0, 0.0});
  wedge.assign(points, 0.0);
  weight.assign(points, 0.0);
}

namespace {

// Record of a scatterer with the single-face kind; nullptr after the internal
// FATAL `text` of tag.
ScattererRecord* single_face(int obj_no, const char* tag, const char* text, int& slot) {
  // The look-up fills slot even though only the record is returned; callers need it to address the
  // kind level. kind_codes[0] belongs to class level 2, where code 1 selects the single-face kind.
  ScattererRecord* record = scatterer_object_record(obj_no, slot);
  if (record != nullptr && level_of(record->class_path, 1) == "scatterer" && record->n_levels >= 2 &&
      !record->kind_codes.empty() && record->kind_codes[0] == 1)
    return record;
  scat_fail(obj_no, tag, text, true);
  return nullptr;
}

// The scatterer's global frame; false after the FATAL "Invalid coordinate system" of tag.
bool global_frame(int obj_no, const ScattererRecord& record, const char* tag, core::Frame& frame) {
  if (basic::coor_global(record.coor_sys, frame) == 0) return true;
  scat_fail(obj_no, tag, "Invalid coordinate system");
  return false;
}

// Remembered object of the strip lengths with a true same-object flag.
int strip_slot = 0;
// Slot and number are written together, and only after a look-up has passed its checks, so a
// failed call leaves the previous pair in place.
int strip_obj_no = 0;

}  // namespace

int po_grid(int obj_no, int face, int first_count, int second_count, std::int64_t partition,
            PoGridData& grid, const std::string& kind, bool advanced) {
  const char* tag = "PO_GRID";
  grid.advanced_mesh = advanced;
  // An empty face succeeds before the kind word and the object are checked. The coordinate arrays
  // are not cleared, so readers must go by n_points and n_partitions.
  if (first_count == 0) {
    grid.n_points = 0;
    grid.n_partitions = 0;
    grid.bounds.clear();
    return 0;
  }
  if (kind == "face") {
    grid.kind = 1;
  } else if (kind == "gap") {
    grid.kind = 2;
  } else {
    return scat_fail(obj_no, tag, "Unknown type of PO_GRID", true);
  }
  int slot = 0;
  const ScattererRecord* record = single_face(obj_no, tag, "Illegal class name", slot);
  if (record == nullptr) return 1;
  if (single_face_scat_po_grid(slot, face, first_count, second_count, partition, grid) != 0) return 1;
  // Partition 0 only sets counts and bounds, so there are no points to carry over. With coordinate
  // system 0 the local values are already global, and the frame look-up is spared.
  if (partition == 0 || record->coor_sys == 0) return 0;
  core::Frame f;
  if (!global_frame(obj_no, *record, tag, f)) return 1;
  // Bounds number points across the whole face, while the arrays start at 0 for each partition:
  // bounds 101 to 200 give n = 100 and entries 0 to 99.
  const std::int64_t n = grid.count(partition);
  for (std::int64_t i = 0; i < n; ++i) {
    // The coordinates lie in separate arrays, so each point is gathered into vectors, transformed
    // in place and scattered back. Points and normals take different modes because a direction
    // must not pick up the shift of the origin.
    core::Vec3 p{grid.x[i], grid.y[i], grid.z[i]}, v{grid.nx[i], grid.ny[i], grid.nz[i]};
    core::vtrans_p_d(f, core::kPointToBase, p, p);
    core::vtrans_p_d(f, core::kVecToBase, v, v);
    grid.x[i] = p[0], grid.y[i] = p[1], grid.z[i] = p[2];
    grid.nx[i] = v[0], grid.ny[i] = v[1], grid.nz[i] = v[2];
  }
  return 0;
}

// Repeats the tests of single_face instead of calling it, because that helper reports a FATAL,
// whereas here an unsuitable object must give a silent -1 so that the caller can fall back to
// po_grid.
int po_grid_range(int obj_no, std::int64_t p_first, std::int64_t p_last, const PoGridData& grid,
                  core::Vec3* points, core::Vec3* normals) {
  const char* tag = "PO_GRID";
  int slot = 0;
  const ScattererRecord* record = scatterer_object_record(obj_no, slot);
  if (record == nullptr || level_of(record->class_path, 1) != "scatterer" || record->n_levels < 2 ||
      record->kind_codes.empty() || record->kind_codes[0] != 1 || grid.kind != 1 || grid.advanced_mesh)
    return -1;
  // Both 1 and -1 from the kind level pass through unchanged; folding them together would take the
  // fallback away from the caller.
  const int status = single_face_scat_po_grid_range(slot, p_first, p_last, grid, points, normals);
  if (status != 0 || record->coor_sys == 0) return status;
  core::Frame f;
  if (!global_frame(obj_no, *record, tag, f)) return 1;
  // Assumes the bounds of partition 0 are still in grid and that 1 <= p_first <= p_last. With
  // partitions 2 and 3 bounded by 101-200 and 201-300, n = 300 - 101 + 1 = 200, stored from index
  // 0.
  const std::int64_t n = grid.bounds[p_last - 1][1] - grid.bounds[p_first - 1][0] + 1;
  const int team = core::loop_team_size(n, core::kPoGridPointsPerThread);
#pragma omp parallel for schedule(static) num_threads(team)
  // Each pass reads the shared frame and writes only its own entry i, so the team needs no locks
  // and the result does not depend on its size.
  for (std::int64_t i = 0; i < n; ++i) {
    core::vtrans_p_d(f, core::kPointToBase, points[i], points[i]);
    core::vtrans_p_d(f, core::kVecToBase, normals[i], normals[i]);
  }
  return 0;
}

int ptd_points(int obj_no, int edge, PtdPoint& points, const std::string& element_class,
               const std::string& element_kind) {
  const char* tag = "PTD_POINTS";
  int slot = 0;
  const ScattererRecord* record = single_face(obj_no, tag, "Illegal class name", slot);
  if (record == nullptr) return 1;
  if (element_class != "edge" || element_kind != "edge")
    return scat_fail(obj_no, tag, "PTD only allowed on edges of this structure");
  // Arrays that are large enough are reused, so entries beyond n may be left from an earlier edge.
  // The size of weight is tested too, because capacity is a public field and can be set without
  // any allocation.
  if (points.capacity < points.n || static_cast<int>(points.weight.size()) < points.n)
    points.allocate(points.n);
  const int status = single_face_scat_ptd_points(obj_no, slot, edge, points);
  // Filled before the status test, so the wedge values are written on failure as well. The max
  // keeps a negative n from producing a reversed range.
  std::fill(points.wedge.begin(), points.wedge.begin() + std::max(points.n, 0), 2.0);
  if (status != 0) return scat_fail(obj_no, tag, "Not able to calculate the PTD-points on the scatterer.");
  if (record->coor_sys == 0 || points.n < 1) return 0;
  core::Frame f;
  if (!global_frame(obj_no, *record, tag, f)) return 1;
  // The kind delivers points in the scatterer's own frame, so mode 2 brings all n of them to
  // global coordinates.
  return ptd_points_trans(points, 1, points.n, f, 2);
}

// Works in place, so a second call with the same mode transforms the points again. Wedge and
// weight are scalars and stay untouched. The range is tested before the mode, so a bad range gives
// 1 even for a mode that does nothing.
int ptd_points_trans(PtdPoint& points, int first, int last, const core::Frame& f, int mode) {
  if (first < 1 || last > points.n || last < first) return 1;
  if (mode != 1 && mode != 2) return 0;
  const int point_mode = mode == 1 ? core::kPointToLocal : core::kPointToBase;
  const int vector_mode = mode == 1 ? core::kVecToLocal : core::kVecToBase;
  // Turns the 1-based inclusive range into indices: first 3 and last 5 touch entries 2, 3 and 4.
  for (int i = first - 1; i < last; ++i) {
    core::vtrans_p_d(f, point_mode, points.position[i], points.position[i]);
    for (std::vector<core::Vec3>* v : {&points.face_direction, &points.face_normal, &points.tangent})
      core::vtrans_p_d(f, vector_mode, (*v)[i], (*v)[i]);
  }
  return 0;
}

int scatterer_strip_lengths(int obj_no, int edge, const core::Vec3& point,
                            const core::Vec3& edge_direction, double strip_angle,
                            bool same_object, double& length_a, double& length_b, int& strip_flag) {
  const char* tag = "SCATTERER_STRIP_LENGTHS";
  // With same_object true the look-up is skipped and the remembered object is used; obj_no then
  // serves only the failure report. A caller must therefore pass false on the first call and
  // whenever the object changes.
  if (!same_object) {
    int slot = 0;
    const ScattererRecord* record = scatterer_object_record(obj_no, slot);
    if (record == nullptr || level_of(record->class_path, 1) != "scatterer" ||
        record->kind_codes.empty() || record->kind_codes[0] != 1)
      return scat_fail(obj_no, tag, "Invalid object number", true);
    strip_slot = slot;
    strip_obj_no = obj_no;
  }
  if (single_face_scat_strip_lengths(strip_obj_no, strip_slot, edge, point, edge_direction,
                                     strip_angle, same_object, length_a, length_b, strip_flag) != 0)
    return scat_fail(obj_no, tag, "Not able to calculate the length of the PTD-strips on the scatterer.");
  return 0;
}

int scatterer_edge_lengths(int obj_no, int& n_edges, std::vector<double>& lengths) {
  const char* tag = "SCATTERER_EDGE_LENGTHS";
  std::string cls;
  // Only the status matters here: an unknown number gets its own report before the class is
  // tested.
  if (objman::om_get_class(obj_no, cls) != 0) return scat_fail(obj_no, tag, "Invalid object No.");
  int slot = 0;
  if (single_face(obj_no, tag, "Illegal class name", slot) == nullptr) return 1;
  int status = 0;
  const int n = no_edges(obj_no, status);
  if (status != 0) return 1;
  // Set before the lengths are computed, so after a failure in the kind level n_edges may already
  // hold the new count.
  n_edges = n;
  lengths.clear();
  if (n == 0) return 0;
  // The list is sized beforehand, so the kind level receives one zeroed entry per edge.
  lengths.assign(n, 0.0);
  if (single_face_scat_edge_lengths(obj_no, slot, lengths) != 0)
    return scat_fail(obj_no, tag, "Not able to calculate the length of the edges on the scatterer.");
  return 0;
}

int scatterer_limits(int obj_no, std::array<double, 6>& box, bool* limits_valid, bool* global) {
  const char* tag = "SCATTERER_LIMITS";
  int slot = 0;
  ScattererRecord* record = scatterer_object_record(obj_no, slot);
  if (record == nullptr) return scat_fail(obj_no, tag, "Invalid object no.", true);
  bool changed = false;
  objman::om_check_change(obj_no, changed);
  // A reported change only drops the flag; the box itself is recomputed below, and a call without
  // a change returns the stored one.
  if (changed) record->limits_valid = false;
  if (!record->limits_valid) {
    if (record->kind_codes.empty() || record->kind_codes[0] != 1)
      return scat_fail(obj_no, tag, "Illegal class name", true);
    if (single_face_scat_limits(slot) != 0) return scat_fail(obj_no, tag, "no scatterer limits");
    const std::array<double, 6>& b = record->box;
    // The kind level has put the new box into the record, so the tolerance is renewed along with
    // it: sides of 2, 3 and 0.5 m give 3e-12.
    record->tolerance = 1e-12 * std::max({b[1] - b[0], b[3] - b[2], b[5] - b[4]});
  }
  box = record->box;
  if (limits_valid != nullptr) *limits_valid = record->limits_valid;
  if (global != nullptr) *global = record->coor_sys == 0;
  return 0;
}

// The global point goes to the local frame, the kind evaluates there, and the normal comes back as
// a vector. The result is built in n, so the caller's normal is unchanged on failure.
int scatterer_normal(int obj_no, bool same_object, int face, const core::Vec3& point,
                     core::Vec3& normal) {
  const char* tag = "SCATTERER_NORMAL";
  int slot = 0;
  const ScattererRecord* record = single_face(obj_no, tag, "Illegal class name", slot);
  if (record == nullptr) return 1;
  core::Frame f;
  if (!global_frame(obj_no, *record, tag, f)) return 1;
  core::Vec3 local{}, n{};
  core::vtrans_p_d(f, core::kPointToLocal, point, local);
  if (single_face_scat_normal(slot, same_object, face, local, n) != 0)
    return scat_fail(obj_no, tag, "Not able to calculate the scatterer normal.");
  core::vtrans_p_d(f, core::kVecToBase, n, normal);
  return 0;
}

int scatterer_po_grid_limit(int obj_no, const std::string& po_id, double wavelength, int face,
                            std::array<int, 2>& start, std::array<int, 2>& limit, int& form) {
  const char* tag = "SCATTERER_PO_GRID_LIMIT";
  int slot = 0;
  if (single_face(obj_no, tag, "Illegal object as input to routine", slot) == nullptr) return 1;
  // The limits are counts and not coordinates, so no frame is needed here.
  form = 0;
  if (po_id != "face") return scat_fail(obj_no, tag, "Illegal PO_ID specified as input to routine.");
  if (single_face_scat_po_grid_limit(slot, wavelength, face, start, limit) != 0)
    return scat_fail(obj_no, tag, "Not able to the PO-grid-limits for the scatterer.");
  return 0;
}

int scatterer_ptd_grid_limit(int obj_no, double wavelength, int edge, int& start, int& limit,
                             int& form) {
  const char* tag = "SCATTERER_PTD_GRID_LIMIT";
  int slot = 0;
  if (single_face(obj_no, tag, "Illegal object as input to routine", slot) == nullptr) return 1;
  form = 0;
  if (single_face_scat_ptd_grid_limit(slot, wavelength, edge, limit) != 0)
    return scat_fail(obj_no, tag, "Not able to the PTD-grid-limits for the scatterer.");
  // Written only on success; after a failure start keeps the caller's value.
  start = 10;
  return 0;
}

bool scatterer_analysis_method(int obj_no, int method, int& status) {
  const char* tag = "SCATTERER_ANALYSIS_METHOD";
  status = 0;
  // A number without an object counts as admitted with status 0, so a true result does not prove
  // that the scatterer exists.
  if (!objman::om_object_exists(obj_no)) return true;
  int slot = 0;
  if (single_face(obj_no, tag, "Illegal class name", slot) == nullptr) {
    status = 1;
    return false;
  }
  const bool admitted = single_face_scat_analysis_meth(slot, method, status);
  // The kind's answer is used only when status is still 0; otherwise the result is false, and
  // callers must read status to tell a failure from a refused method.
  if (status != 0) {
    status = scat_fail(obj_no, tag, "Not able to check the analysis method on the scatterer.");
    return false;
  }
  return admitted;
}

}  // namespace vexil::scatterers
