// fieldout/spherical_cut.cpp — spherical cut attributes, summary parameters
// and partitions of its field directions.
#include "fieldout/spherical_cut.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "basic/class_support.hpp"
#include "basic/coor_sys.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/output_file_summary.hpp"
#include "core/run_state.hpp"
#include "fieldout/cut_kalmo.hpp"
#include "fieldout/field_storage_attributes.hpp"
#include "fieldout/field_storage_data.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/obj_table.hpp"
#include "sources/source_interface.hpp"

namespace vexil::fieldout {

namespace {

// Largest value count of one range: the count is checked while it is a real,
// so no typing slip wraps it or asks for a huge allocation.
constexpr double kMaxCount = std::numeric_limits<int>::max();

// Set-up of the partitioned object, read by every later partition.
struct PartitionState {
  // Cuts and points per cut as cut_type decides at set-up: polar gives n_phi cuts of n_theta
  // points, conical gives n_theta cuts of n_phi points. Later partitions walk the field with
  // these, so they describe the object set up last.
  int n_cuts = 0;
  int n_per_cut = 0;
  double d_theta = 0.0, d_phi = 0.0;
  core::Frame frame;
  bool transform = false;
} state;
bool cut_io_initialised = false;

// Spacing between neighbouring points with both ends included: 0 to 90 in 91 points gives 1. A
// single point would divide by zero, so the whole span comes back instead; the angles are
// unaffected, since the one index used is 0.
double step(double start, double end, int count) { return count > 1 ? (end - start) / (count - 1) : end - start; }

// Rounds halves away from zero, 2.5 to 3 and -2.5 to -3. Converting a double that does not fit an
// int is undefined, so the caller has to bound x first.
int round_count(double x) { return x >= 0.0 ? static_cast<int>(x + 0.5) : static_cast<int>(x - 0.5); }

std::string range_line(const char* label, double start, double end, int count) {
  std::string line = label;
  line += "start" + core::fmt_f(start, 10, 5) + "    end" + core::fmt_f(end, 10, 5) + "    points" +
          core::fmt_count(count, 6);
  return line;
}

// Reads a range (start, end, count) into the three outputs; 0, or 1 with reason.
int read_range(objio::object_structure& tree, const char* attribute, const char* label,
               const char* invalid, double& start, double& end, int& count, std::string& reason) {
  std::vector<double> values;
  std::vector<std::string> texts;
  int n = 0;
  if (objio::get_seq_att(tree, attribute, values, texts, n) != 0 || n < 3) {
    reason = "Error in SPHERICAL_CUT_SET";
    return 1;
  }
  // start and end are stored before the count is judged, so a refused count leaves them changed;
  // spherical_cut_set then marks the object incomplete.
  start = values[0];
  end = values[1];
  if (point_count_too_large(values[2])) {
    reason = point_count_too_large_reason(attribute);
    return 1;
  }
  // Written as a negated comparison so that a NaN, for which <= is false, is refused too.
  if (!(std::fabs(values[2]) <= kMaxCount)) {
    reason = invalid;
    return 1;
  }
  count = round_count(values[2]);
  core::write_log(range_line(label, start, end, count));
  if (count < 1) {
    reason = invalid;
    return 1;
  }
  return 0;
}

// Copies the attributes that are defined into the record; a range or cut type left out keeps the
// value the record already holds. The first failure ends the reading with its text in reason,
// which spherical_cut_set reports.
int set_steps(FieldStorageRecord& r, CutRecord& c, std::string& reason) {
  objio::object_structure& tree = r.attributes;
  std::string word;
  if (field_storage_read_common(r, "Error in SPHERICAL_CUT_SET", reason) != 0) return 1;
  auto read_word = [&](const char* attribute) {
    return field_storage_read_word(tree, attribute, "Error in SPHERICAL_CUT_SET", word, reason);
  };
  const bool theta_given = objio::is_defined(tree, "theta_range");
  if (theta_given && read_range(tree, "theta_range", " Theta range : ", " Invalid theta range", c.theta_start,
                                c.theta_end, c.n_theta, reason) != 0) {
    return 1;
  }
  const bool phi_given = objio::is_defined(tree, "phi_range");
  if (phi_given && read_range(tree, "phi_range", " Phi range : ", " Invalid phi range", c.phi_start, c.phi_end,
                              c.n_phi, reason) != 0) {
    return 1;
  }
  // The point total must stay a 32-bit count.
  if (static_cast<std::int64_t>(c.n_theta) * c.n_phi > std::numeric_limits<int>::max()) {
    // Two counts that each fit an int can still multiply past it: 50000 by 50000 is 2500000000,
    // which the 64-bit product above holds and refuses.
    reason = point_count_too_large_reason(phi_given ? "theta_range times phi_range" : "theta_range");
    return 1;
  }
  if (objio::is_defined(tree, "cut_type")) {
    if (!read_word("cut_type")) return 1;
    const int code = word == "polar" ? kCutPolar : word == "conical" ? kCutConical : 0;
    if (code == 0) {
      reason = " Invalid cut_type";
      return 1;
    }
    c.cut_type = code;
    core::write_log(" Cut type : " + word);
  }
  // A missing range or coordinate system is no error: the object is stored as incomplete and 0 is
  // returned.
  const bool complete = c.n_theta >= 1 && c.n_phi >= 1 && r.coor_sys_no != 0;
  if (objman::om_set_complete(r.obj_no, complete) != 0) {
    reason = complete ? "Not able to set object status as complete" : "Not able to set object status as incomplete";
    return 1;
  }
  return 0;
}

}  // namespace

int spherical_cut_set(int slot) {
  FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr || !r->cut_rec) return 1;
  std::string reason;
  if (set_steps(*r, *r->cut_rec, reason) == 0) return 0;
  basic::report_fatal(r->obj_no, "SPHERICAL_CUT_SET", reason);
  objman::om_set_complete(r->obj_no, false);
  return 1;
}

void spherical_cut_meta_data(int slot, int& file_type, int source, std::string& meta_data) {
  const FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr || !r->cut_rec) return;
  const CutRecord& c = *r->cut_rec;
  file_type = core::ofs_cut_spherical;
  if (r->last_freq_obj != 0) basic::wavelength_meta_data(r->last_freq_obj, meta_data);
  if (source > 0) {
    sources::source_beam_meta_data(source, meta_data);
  } else if (source == 0) {
    // beam_names serves two lists. Without a frequency object it is written as "Frequency"; with
    // one it is written as "Beams", and then just when there is more than one name. A negative
    // source writes neither.
    if (r->last_freq_obj == 0) {
      core::meta_data_string_list("Frequency", c.beam_names, c.n_beam_names, meta_data);
    } else if (c.n_beam_names > 1) {
      core::meta_data_string_list("Beams", c.beam_names, c.n_beam_names, meta_data);
    }
  }
  if (c.cut_type == kCutPolar) {
    core::meta_data_interval("Phi", c.phi_start, c.phi_end, c.n_phi, "deg", meta_data);
    core::meta_data_interval("Theta", c.theta_start, c.theta_end, c.n_theta, "deg", meta_data);
  } else {
    core::meta_data_interval("Theta", c.theta_start, c.theta_end, c.n_theta, "deg", meta_data);
    core::meta_data_interval("Phi", c.phi_start, c.phi_end, c.n_phi, "deg", meta_data);
  }
}

// Partition 0 computes the layout, steps and frame and leaves them in r.partitions, io and the
// file-wide state; partitions from 1 up read them and fill f with directions. Setting up another
// object overwrites state, so the partitions of this one must be finished by then.
int spherical_cut_partition(FieldStorageRecord& r, CutRecord& c, int partition, int size, fieldlib::cut_io& io,
                            fieldlib::field_type& f) {
  auto fail = [&r](const char* text, bool internal) {
    if (internal) core::internal_error = true;
    basic::report_fatal(r.obj_no, "SPHERICAL_CUT_PARTITION", text);
    return 1;
  };
  fieldlib::partition_data& p = r.partitions;
  if (partition == 0) {
    const bool polar = c.cut_type == kCutPolar;
    state.n_cuts = polar ? c.n_phi : c.n_theta;
    state.n_per_cut = polar ? c.n_theta : c.n_phi;
    // n_per_cut is the divisor of the row and index sums below, so a zero must not get past this
    // point.
    if (state.n_cuts < 1 || state.n_per_cut < 1) return fail("Illegal partition number", true);
    if (state.n_cuts > kMaxFieldLines) return fail("Too many cuts", false);
    if (field_storage_truncation_realloc(state.n_cuts, r.truncation) != 0) return fail("Could not allocate data", true);
    for (int i = 0; i < state.n_cuts; ++i) {
      r.truncation.line_first[i] = 1;
      r.truncation.line_last[i] = state.n_per_cut;
    }
    const std::int64_t total = static_cast<std::int64_t>(state.n_cuts) * state.n_per_cut;
    if (total > std::numeric_limits<int>::max()) return fail("Too many field points", false);
    const int g = static_cast<int>(total);
    // A size of 0 or less, or one that covers the whole field, gives a single partition. Otherwise
    // the division rounds up: 1000 points in pieces of 350 give 999 / 350 + 1 = 3 partitions.
    const int n = size > 0 && size < g ? size : g;
    const int n_parts = n < g ? (g - 1) / n + 1 : 1;
    if (field_storage_partition_realloc(n_parts, p) != 0) return fail("Could not allocate data", true);
    for (int k = 1; k <= n_parts; ++k) {
      // Points are numbered from 1 through all cuts. With 10 cuts of 100 points and n = 350,
      // partition 2 covers 351 to 700 and starts at row 350 / 100 + 1 = 4, index 350 % 100 + 1 =
      // 51. The last partition ends at 1000, not at 1050.
      p.first_point[k - 1] = n * (k - 1) + 1;
      p.last_point[k - 1] = k == n_parts ? g : n * k;
      p.start_row[k - 1] = (p.first_point[k - 1] - 1) / state.n_per_cut + 1;
      p.start_index[k - 1] = (p.first_point[k - 1] - 1) % state.n_per_cut + 1;
    }
    p.n_partitions = n_parts;
    p.max_points = n;
    p.n_rows = state.n_cuts;
    p.row_length = state.n_per_cut;
    r.n_points = g;
    state.d_theta = step(c.theta_start, c.theta_end, c.n_theta);
    state.d_phi = step(c.phi_start, c.phi_end, c.n_phi);
    io.cut_angles.assign(state.n_cuts, 0.0);
    for (int k = 0; k < state.n_cuts; ++k) {
      io.cut_angles[k] = polar ? c.phi_start + k * state.d_phi : c.theta_start + k * state.d_theta;
    }
    io.start = polar ? c.theta_start : c.phi_start;
    io.increment = polar ? state.d_theta : state.d_phi;
    state.transform = r.coor_sys_no != 0;
    if (basic::coor_global(r.coor_sys_no, state.frame) != 0) return fail("Coordinate system not found", true);
    return 0;
  }
  if (partition < 1 || partition > p.n_partitions) return fail("Illegal partition number", true);
  const bool polar = c.cut_type == kCutPolar;
  int cut = p.start_row[partition - 1];
  int point = p.start_index[partition - 1];
  int written = 0;
  const int wanted = std::min(p.max_points, f.capacity);
  // The test on cut ends the last partition, which may hold fewer than max_points: 701 to 1000 is
  // 300 points where 350 are allowed.
  while (written < wanted && cut <= state.n_cuts) {
    // The angles are computed from the indices rather than added up, so a partition does not
    // depend on the one before and no rounding error builds up. The ranges are in degrees, while
    // the sines need radians.
    const double theta = (polar ? c.theta_start + (point - 1) * state.d_theta : c.theta_start + (cut - 1) * state.d_theta) * core::kDegree;
    const double phi = (polar ? c.phi_start + (cut - 1) * state.d_phi : c.phi_start + (point - 1) * state.d_phi) * core::kDegree;
    f.points[written++] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
    if (++point > state.n_per_cut) {
      point = 1;
      ++cut;
    }
  }
  f.n_points = written;
  if (state.transform) {
    const core::Frame& fr = state.frame;
    fieldlib::field_data_trans(f, fr.origin, fr.x_axis, fr.y_axis, fr.z_axis, 1, 2);
  }
  return 0;
}

// Works on the caller's io and does not copy the angles into read_io, unlike cut_partition. A
// cut_kind other than 2 is reported and refused.
int cut_partition_util(FieldStorageRecord& record, CutRecord& cut, int cut_kind, int partition, int size,
                       fieldlib::cut_io& io, fieldlib::field_type& points) {
  if (cut_kind == 2) return spherical_cut_partition(record, cut, partition, size, io, points);
  basic::report_fatal(record.obj_no, "CUT_PARTITION_UTIL", "Illegal class name");
  return 1;
}

int cut_partition(int slot, int partition, int size, int& cut_kind) {
  return cut_partition(slot, partition, size, cut_kind, field_data());
}

int cut_partition(int slot, int partition, int size, int& cut_kind, fieldlib::field_type& points) {
  fieldlib::cut_io& io = cut_io_module();
  if (!cut_io_initialised) {
    io.file_name.clear();
    io.cut_angles.clear();
    cut_io_initialised = true;
  }
  FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr || !r->cut_rec || r->kind_codes.size() < 2 || r->kind_codes[1] != kKindSpherical) {
    core::internal_error = true;
    basic::report_fatal(r != nullptr ? r->obj_no : 0, "CUT_PARTITION", "Illegal class name");
    return 1;
  }
  CutRecord& c = *r->cut_rec;
  cut_kind = c.cut_kind;
  edif().grid_surf = cut_kind;
  const int status = spherical_cut_partition(*r, c, partition, size, io, points);
  // Done on every call, also after a failed one, so the object's read_io follows the shared io.
  // The max keeps a negative row count from becoming a huge size_t, and the min keeps the end of
  // the copy inside the vector.
  c.read_io.cut_angles.assign(io.cut_angles.begin(),
                              io.cut_angles.begin() + std::min<std::size_t>(io.cut_angles.size(),
                                                                            std::max(r->partitions.n_rows, 0)));
  c.read_io.start = io.start;
  c.read_io.increment = io.increment;
  if (status != 0) {
    basic::report_fatal(r->obj_no, "CUT_PARTITION", "Error in subroutine");
    return 1;
  }
  return 0;
}

}  // namespace vexil::fieldout
