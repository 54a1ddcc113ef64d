// fieldout/field_points.cpp — field points of field output objects for the
// ray plot and the PO convergence.
#include "fieldout/field_points.hpp"

#include "basic/class_support.hpp"
#include "basic/coor_sys.hpp"
#include "core/run_state.hpp"
#include "fieldout/cut.hpp"
#include "fieldout/field_storage.hpp"
#include "fieldout/field_storage_data.hpp"
#include "fieldout/grid.hpp"
#include "fieldout/spherical_cut.hpp"

namespace vexil::fieldout {

namespace {

// Gives other subsystems the points of a cut or grid object without computing a field. Directions
// are fetched in a fixed order: a call with partition 0 sets up the partitions and the memory, and
// later calls each bring one partition through the shared field_data record into the caller's.
// Test points skip the partitions and are turned into the global axes here.
constexpr int kPartitionSize = 40401;

// Returns 0 for an object with no second class level or no kind code.
int level2(const FieldStorageRecord& r) { return r.n_levels >= 2 && !r.kind_codes.empty() ? r.kind_codes[0] : 0; }

}  // namespace

int field_storage_directions(int obj_no, int& partition, fieldlib::field_type& record) {
  auto refuse = [obj_no](const char* text, bool internal) {
    if (internal) core::internal_error = true;
    basic::report_fatal(obj_no, "FIELD_STORAGE_DIRECTIONS", text);
    return 1;
  };
  int slot = 0;
  FieldStorageRecord* r = field_storage_record_of(obj_no, slot);
  if (r == nullptr) return refuse("Invalid object no.", true);
  core::Frame frame;
  if (basic::coor_global(r->coor_sys_no, frame) != 0) return 1;
  fieldlib::field_type& data = field_data();
  // Set before the partition call, which gets only the slot and leaves its points in this shared
  // record.
  data.near_far_flag = r->near_far_flag;
  data.e_h = r->e_h;
  int surface = 0;
  int status = 0;
  if (level2(*r) == kKindCut) {
    status = cut_partition(slot, partition, kPartitionSize, surface);
  } else if (level2(*r) == kKindGrid) {
    status = grid_partition(slot, partition, kPartitionSize, surface);
  } else {
    core::internal_error = true;
    basic::report_fatal(obj_no, "FIELD_STORAGE_PARTITION", "Illegal class.");
    status = 1;
  }
  // An illegal class therefore gives two FATAL messages, one under each tag.
  if (status != 0) return refuse("Error in FIELD_STORAGE_DIRECTIONS", true);
  const fieldlib::partition_data& p = r->partitions;
  if (partition == 0) {
    // Overwrites the caller's variable: 0 goes in and, say, 3 comes out. The caller must then set
    // it to 1, 2 and 3 itself for the points.
    partition = p.n_partitions;
    if (field_storage_allocate(p.max_points) != 0) return refuse("Could not allocate field storage memory", false);
    record.points.assign(static_cast<std::size_t>(std::max(p.max_points, 0)), core::Vec3{});
    return 0;
  }
  record.capacity = p.max_points;
  record.n_points = data.n_points;
  record.near_far_flag = r->near_far_flag;
  // Grows but never shrinks. After a last partition of 200 points the vector may still hold 40401
  // entries, so n_points and not the vector's size tells how many are valid.
  if (static_cast<int>(record.points.size()) < data.n_points) record.points.resize(data.n_points);
  std::copy(data.points.begin(), data.points.begin() + data.n_points, record.points.begin());
  return 0;
}

int field_storage_test_points(int obj_no, std::vector<core::Vec3>& points, int& near_far_flag) {
  auto refuse = [obj_no](const char* text, bool internal) {
    if (internal) core::internal_error = true;
    basic::report_fatal(obj_no, "TEST_POINTS", text);
    return 1;
  };
  int slot = 0;
  FieldStorageRecord* r = field_storage_record_of(obj_no, slot);
  if (r == nullptr) return refuse("Error in TEST_POINTS", false);
  int status = 0;
  if (level2(*r) == kKindGrid) {
    status = grid_test_points(slot, points, near_far_flag);
  } else if (level2(*r) == kKindCut) {
    status = cut_test_points(slot, points, near_far_flag);
  } else {
    return refuse("Invalid class", true);
  }
  if (status != 0) return refuse("Error in TEST_POINTS", false);
  core::Frame f;
  if (basic::coor_global(r->coor_sys_no, f) != 0) return refuse("Error in TEST_POINTS", false);
  for (core::Vec3& p : points) {
    // The old point is kept because each new component needs all three old ones. With x_axis
    // (0,1,0), the point (1,0,0) becomes (0,1,0).
    const core::Vec3 q = p;
    for (int i = 0; i < 3; ++i) p[i] = q[0] * f.x_axis[i] + q[1] * f.y_axis[i] + q[2] * f.z_axis[i];
  }
  return 0;
}

int test_points(int obj_no, std::vector<core::Vec3>& points, int& near_far_flag) {
  return field_storage_test_points(obj_no, points, near_far_flag);
}

}  // namespace vexil::fieldout
