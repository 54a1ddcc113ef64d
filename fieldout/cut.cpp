// fieldout/cut.cpp — the cut kind: its record and the operations the class,
// the file dispatch and the pattern operations call.
#include "fieldout/cut.hpp"

#include <cmath>
#include <memory>

#include "basic/class_support.hpp"
#include "basic/coor_sys.hpp"
#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/run_state.hpp"
#include "fieldout/cut_edx.hpp"
#include "fieldout/spherical_cut.hpp"

namespace vexil::fieldout {

namespace {

// Manages the cut record attached to a field storage slot and derives from it what other code asks
// for: the directions of one cut, a coarse sample of directions, the summary entries and the beam
// names. cut_create attaches the record, cut_set lets the spherical class fill it and then
// refreshes the EDX description, and cut_del releases it. Later calls look the slot up again and
// return early when no record is attached. On a polar cut theta runs and phi is constant; on a
// conical cut it is the reverse. Angles are kept in degrees and converted when directions are
// formed.
int fatal(int obj_no, const char* tag, const std::string& text) {
  basic::report_fatal(obj_no, tag, text);
  return 1;
}

// Step of count equidistant values from start to end (end - start for one value).
double step(double start, double end, int count) { return count > 1 ? (end - start) / (count - 1) : end - start; }

}  // namespace

// A slot that already has a cut record gets a fresh one with default values. The second kind code
// is set when level3 names the spherical class and the slot has room for that code; other names
// still succeed with the first code alone.
int cut_create(const std::string& level3, int slot) {
  FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr || r->kind_codes.empty()) return 1;
  r->cut_rec = std::make_unique<CutRecord>();
  r->kind_codes[0] = kKindCut;
  if (core::trim(level3) == "spherical_cut" && r->kind_codes.size() > 1) r->kind_codes[1] = kKindSpherical;
  r->comment_text = "Field data in cuts";
  return 0;
}

int cut_del(int slot) {
  FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr || !r->cut_rec) return 1;
  r->cut_rec.reset();
  return 0;
}

// The level count is tested before class_path[2] is read. A wrong class counts as an internal
// error, while a failed update of the data is reported as an ordinary fatal error.
int cut_set(int slot) {
  FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr || !r->cut_rec || r->n_levels <= 2 || r->class_path[2] != "spherical_cut") {
    core::internal_error = true;
    return fatal(r != nullptr ? r->obj_no : 0, "CUT_SET", "Illegal class name");
  }
  if (spherical_cut_set(slot) != 0) return fatal(r->obj_no, "CUT_SET", "Not able to update object with new data.");
  // Has to precede cut_edi_classes, which fills the rest of the description but leaves far_field
  // alone.
  r->edi_desc.far_field = r->stored_field.near_far_flag == 2;
  return cut_edi_classes(*r, r->edi_desc);
}

// Without a cut record both outputs keep the values the caller put in them.
void cut_get_check_data(int slot, double& radius, int& check_code) {
  const FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr || !r->cut_rec) return;
  radius = r->cut_rec->radius;
  check_code = r->cut_rec->check_code;
}

int cut_test_points(int slot, std::vector<core::Vec3>& points, int& near_far_flag) {
  points.clear();
  const FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr || !r->cut_rec) return 0;
  const CutRecord& c = *r->cut_rec;
  near_far_flag = r->stored_field.near_far_flag;
  // A single phi value has no span of its own, so 90 degrees are sampled from it: phi_start = 0 on
  // a polar cut gives 0, 22.5, 45, 67.5 and 90.
  const double phi_span = c.n_phi == 1 ? 90.0 : c.phi_end - c.phi_start;
  const double theta_span = c.theta_end - c.theta_start;
  const bool one_theta = c.n_theta == 1;
  auto add = [&points](double theta, double phi) {
    const double t = theta * core::kDegree, p = phi * core::kDegree;
    points.push_back({std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)});
  };
  // Five steps go across the cuts and seventeen along them, 5 * 17 = 85 directions. A constant
  // theta collapses the theta loop so that directions are not repeated.
  if (c.cut_type == kCutPolar) {
    for (int k = 0; k <= 4; ++k) {
      const double phi = c.phi_start + k * phi_span / 4;
      if (one_theta) { add(c.theta_start, phi); continue; }
      for (int i = 0; i <= 16; ++i) add(c.theta_start + i * theta_span / 16, phi);
    }
  } else {
    for (int k = 0; k <= (one_theta ? 0 : 4); ++k) {
      const double theta = one_theta ? c.theta_start : c.theta_start + k * theta_span / 4;
      for (int i = 0; i <= 16; ++i) add(theta, c.phi_start + i * phi_span / 16);
    }
  }
  return 0;
}

int cut_info(int slot, fieldlib::field_type& record) {
  FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr || !r->cut_rec) return 1;
  const CutRecord& c = *r->cut_rec;
  core::Frame f;
  if (basic::coor_global(r->coor_sys_no, f) != 0) return fatal(r->obj_no, "CUT_INFO", "Coordinate system not found");
  // Cut numbers count from 1; the sign of call_count plays no part here.
  const int k = std::abs(record.call_count);
  const bool polar = c.cut_type == kCutPolar;
  const int count = polar ? c.n_theta : c.n_phi;
  if (count > record.capacity) {
    try {
      record.points.assign(count, core::Vec3{});
    } catch (const std::bad_alloc&) {
      return fatal(r->obj_no, "CUT_INFO", "Could not allocate enough memory for cut");
    }
    record.capacity = count;
  }
  record.n_points = count;
  const double d_theta = step(c.theta_start, c.theta_end, c.n_theta);
  const double d_phi = step(c.phi_start, c.phi_end, c.n_phi);
  for (int i = 0; i < count; ++i) {
    // With phi from 0 to 90 in three values d_phi is 45, so cut k = 2 of a polar object lies at
    // phi = 45 while theta runs with i.
    const double theta = (polar ? c.theta_start + i * d_theta : c.theta_start + (k - 1) * d_theta) * core::kDegree;
    const double phi = (polar ? c.phi_start + (k - 1) * d_phi : c.phi_start + i * d_phi) * core::kDegree;
    record.points[i] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
  }
  // Up to here the points are directions in the object's own coordinate system; the frame found
  // above carries them to global axes.
  fieldlib::field_data_trans(record, f.origin, f.x_axis, f.y_axis, f.z_axis, 1, 2);
  return 0;
}

void cut_output_meta_data(int slot, int& file_type, std::string& meta_data, int source) {
  const FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr || r->n_levels <= 2 || r->kind_codes.size() < 2 || r->kind_codes[1] != kKindSpherical) return;
  spherical_cut_meta_data(slot, file_type, source, meta_data);
}

int cut_beam_names(int slot, int count_a, int count_b, int skip) {
  FieldStorageRecord* r = field_storage_record_at(slot);
  if (r == nullptr || !r->cut_rec) {
    core::internal_error = true;
    return fatal(r != nullptr ? r->obj_no : 0, "CUT_BEAM_NAMES", "Illegal class");
  }
  CutRecord& c = *r->cut_rec;
  // Names are built once and then kept. A count of zero leaves n_beam_names at 0, so a later call
  // can still build them.
  if (skip != 0 || c.n_beam_names != 0) return 0;
  const bool beams = r->last_freq_obj != 0;
  // With count_a = 2 and count_b = 3 this gives 3 beams, or 6 groups of cuts when no frequency
  // object is set. Negative counts become 0 before the product.
  const int n = beams ? std::max(count_b, 0) : std::max(count_a, 0) * std::max(count_b, 0);
  c.beam_names.assign(n, std::string());
  for (int i = 1; i <= n; ++i) c.beam_names[i - 1] = (beams ? "beam_" : "group_of_cuts_") + core::fmt_i(i, 0);
  c.n_beam_names = n;
  return 0;
}

}  // namespace vexil::fieldout
