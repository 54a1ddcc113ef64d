// sources/plane_wave.cpp — the plane-wave kind: create, set with its echo
// lines, the field at near-field points and the polarisation vector.
#include "sources/plane_wave.hpp"

#include <cmath>
#include <memory>
#include <vector>

#include "basic/class_support.hpp"
#include "basic/coor_sys.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/checked_count.hpp"
#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "sources/source.hpp"
#include "sources/source_input.hpp"

namespace vexil::sources {

namespace {

// Implements a uniform plane wave as one kind of source object. Create attaches the kind's data to
// the shared source record in the slot, set fills that data and the shared frequency, coordinate
// system and factor from the attribute tree, and delete releases the kind's data alone. The field
// routine turns radius and polarisation into two local components, rotates them to global axes and
// adds them with their phase at each point. It keeps the wave number in the object between calls,
// so computing a field also writes to the object.
constexpr double kInvSqrt2 = 0.7071067811865476;

// The polarisation word, echoed as given.
constexpr ChoiceRead kPolarisationRead{.attribute = "polarisation",
                                       .label = " Main polarisation is : ",
                                       .no_choice = "Wrong polarisation definition",
                                       .read_failed = "Error returned from subroutine",
                                       .echo = ChoiceRead::given_right,
                                       .blank_before = false};

// G14.6 with trailing blanks removed.
std::string g14(double v) { return core::trim_right(core::fmt_g(v, 14, 6)); }

// Works through the attributes in a fixed order and stops at the first failure, leaving the text
// in reason for plane_wave_set to report. An attribute that is not defined is skipped, so the
// value of an earlier set stays. Values stored before a failing step are not rolled back.
int set_steps(int obj_no, SourceRecord& record, PlaneWaveData& wave, std::string& reason) {
  objio::object_structure& tree = record.attributes;
  if (objio::is_defined(tree, "frequency") &&
      read_source_reference(record, "frequency", " Frequency : ",
                            "Not able to set frequency in object: ", true, record.frequency,
                            reason) != 0) {
    return 1;
  }
  if (objio::is_defined(tree, "coor_sys") &&
      read_source_reference(record, "coor_sys", " Coor_sys : ",
                            "Not able to set coordinat system in object: ", true, record.coor_sys,
                            reason) != 0) {
    return 1;
  }
  if (objio::is_defined(tree, "factor") && read_source_factor(record, " Factor phase     : ", reason) != 0) {
    return 1;
  }
  if (objio::is_defined(tree, "aperture_radius")) {
    double value = 0.0;
    std::string unit;
    // The radius is read twice: here with the unit as given, for the echo, and below in metres,
    // the value that is checked and stored.
    if (objio::get_gen_un(tree, "aperture_radius", value, unit) != 0) {
      reason = "Error returned from subroutine";
      return 1;
    }
    core::write_log(" ");
    core::write_log(" Circular aperture radius : " + g14(value) + " " + core::trim(unit));
    if (objio::get_gen_att(tree, "aperture_radius", value, unit) != 0) {
      reason = "Error returned from subroutine";
      return 1;
    }
    core::write_log("  and in SI units         : " + g14(value) + " meter");
    // The negated comparison refuses NaN as well as zero and negative radii; plane_wave_field
    // divides by this value.
    if (!(value > 0.0)) {
      reason = "aperture_radius must be greater than zero in object: ";
      return 1;
    }
    wave.radius = value;
  }
  if (objio::is_defined(tree, "polarisation")) {
    // read_choice writes its word even when it matches no choice, so a local takes it and the
    // stored polarisation changes only on success.
    std::string word;
    int code = 0;
    if (read_choice(tree, kPolarisationRead, kPolarisationChoices, word, code, reason) != 0) return 1;
    wave.polarisation = word;
  }
  if (objio::is_defined(tree, "frequency_index_for_plot")) {
    double x = 0.0;
    std::string unused;
    if (objio::get_gen_att(tree, "frequency_index_for_plot", x, unused) != 0) {
      reason = "Error returned from subroutine";
      return 1;
    }
    // Halves away from zero; a number beyond the int range is no index.
    int n = 0;
    if (!core::checked_round(x, n)) {
      reason = out_of_range_text(obj_no, "frequency_index_for_plot", x);
      return 1;
    }
    core::write_log(" ");
    core::write_log(" Frequency index :" + core::fmt_i(n, 0));
    // An input of 0.4 rounds to 0 and is raised to 1, like any negative index; the log line above
    // shows the number before this correction.
    if (n < 1) {
      core::write_log(" Due to negative definition the default value is used");
      n = 1;
    }
    record.plot_freq_index = n;
  }
  // The polarisation is not tested because it starts as linear_x. A coordinate system number of 0
  // counts as not given.
  const bool complete = wave.radius > 0.0 && record.frequency != 0 && record.coor_sys != 0;
  if (objman::om_set_complete(obj_no, complete) != 0) {
    reason = complete ? "Not able to set object status as complete"
                      : "Not able to set object status as incomplete";
    return 1;
  }
  return 0;
}

// Local polarisation components (x, y) of amplitude a; false for an unknown word.
bool polarisation_components(const std::string& word, double a, std::complex<double>& ex,
                             std::complex<double>& ey) {
  // The circular words put magnitude a on both axes, 90 degrees apart, so the squared length is
  // 2a^2 against a^2 for the linear words; a caller that needs equal power scales a first. For an
  // unknown word ex and ey stay untouched.
  if (word == "linear_x") {
    ex = a;
    ey = 0.0;
  } else if (word == "linear_y") {
    ex = 0.0;
    ey = a;
  } else if (word == "rhc") {
    ex = a;
    ey = std::complex<double>(0.0, -a);
  } else if (word == "lhc") {
    ex = a;
    ey = std::complex<double>(0.0, a);
  } else {
    return false;
  }
  return true;
}

}  // namespace

int plane_wave_create(int obj_no, int slot) {
  SourceRecord* record = source_record_at(slot);
  if (record == nullptr) {
    basic::report_fatal(obj_no, "PLANE_WAVE_CREATE", "Not able to allocate class data");
    return 1;
  }
  // Fresh data has radius 0, so the object cannot become complete before a set supplies an
  // aperture radius.
  record->plane_wave_data = std::make_unique<PlaneWaveData>();
  record->ray_form = kRaysPlaneWave;
  return 0;
}

int plane_wave_del(int obj_no, int slot) {
  SourceRecord* record = source_record_at(slot);
  if (record == nullptr || !record->plane_wave_data) {
    basic::report_fatal(obj_no, "PLANE_WAVE_DEL", "Not able to deallocate class data");
    return 1;
  }
  record->plane_wave_data.reset();
  return 0;
}

int plane_wave_set(int obj_no, int slot, const std::string& name) {
  (void)name;
  SourceRecord* record = source_record_at(slot);
  // This text stands when the record or its kind data is absent; a failing step in set_steps
  // replaces it.
  std::string reason = "Object number does not exist";
  if (record != nullptr && record->plane_wave_data &&
      set_steps(obj_no, *record, *record->plane_wave_data, reason) == 0) {
    return 0;
  }
  basic::report_fatal(obj_no, "PLANE_WAVE_SET", reason);
  // A failed set may already have changed some values, so the object is marked incomplete even if
  // it was complete before.
  objman::om_set_complete(obj_no, false);
  return 1;
}

int plane_wave_field(int obj_no, int slot, int freq_obj, int freq_index,
                     std::complex<double> factor, fieldlib::field_type& record) {
  auto fail = [obj_no](const char* text) {
    basic::report_fatal(obj_no, "PLANE_WAVE_FIELD", text);
    return 1;
  };
  SourceRecord* source = source_record_at(slot);
  if (source == nullptr || !source->plane_wave_data) return fail("Object number does not exist");
  PlaneWaveData& wave = *source->plane_wave_data;
  // The wavelength is looked up, and the definition logged, only when the frequency object or
  // index differs from the stored keys.
  if (freq_obj != wave.key_freq_object || freq_index != wave.key_freq_index) {
    core::write_log(" ");
    core::write_log("Definition of plane wave");
    int status = 0;
    const double lambda = basic::wavelen_val(freq_obj, freq_index, status);
    if (status != 0) return fail("Wavelength not found");
    wave.wave_number = core::kTwoPi / lambda;
    // The keys are stored after the look-up has succeeded, so a failed look-up is tried again on
    // the next call.
    wave.key_freq_object = freq_obj;
    wave.key_freq_index = freq_index;
  }
  const double k = wave.wave_number;
  // With k = 100 rad/m and a radius of 0.2 m, a is 0.1. A circular wave then gets 0.0707 on each
  // axis, and the squares again add up to 0.01.
  double a = 2.0 / (k * wave.radius);
  if (wave.polarisation == "rhc" || wave.polarisation == "lhc") a *= kInvSqrt2;
  core::Frame frame;
  if (basic::coor_global(source->coor_sys, frame) != 0) return fail("Coordinate system not found");
  if (record.near_far_flag != 1) return fail("Only near fields can be calculated");
  std::complex<double> ex, ey;
  if (!polarisation_components(wave.polarisation, a, ex, ey)) return fail("Wrong polarisation definition");
  const bool with_aux = record.n_aux > 0 && !record.aux.empty();
  const bool want_e = record.e_h == 1 || record.e_h == 3;
  const bool want_h = record.e_h == 2 || record.e_h == 3;
  for (int i = 0; i < record.n_points; ++i) {
    const core::Vec3& p = record.points[i];
    const core::Vec3 d{p[0] - frame.origin[0], p[1] - frame.origin[1], p[2] - frame.origin[2]};
    // Only the distance along the z axis counts. A point a quarter wavelength ahead of the origin
    // has arg = -pi/2, which multiplies the factor by -j.
    const double arg = -k * core::dot(frame.z_axis, d);
    std::complex<double> c = factor * std::complex<double>(std::cos(arg), std::sin(arg));
    // This applies where the point's auxiliary vector has a positive component along the direction
    // of travel: with two or more auxiliary vectors the point is skipped, with exactly one the
    // contribution changes sign.
    if (with_aux && core::dot(record.aux[i], frame.z_axis) > 0.0) {
      if (record.n_aux >= 2) continue;  // the point receives nothing
      c = -c;
    }
    const std::complex<double> ux = c * ex, uy = c * ey;
    for (int j = 0; j < 3; ++j) {
      // Contributions are added to what the record holds, so the caller must clear it before the
      // first source. H is the z axis crossed with E, in the same units as E: local (ux, uy)
      // becomes (-uy, ux).
      if (want_e) record.e[i][j] += ux * frame.x_axis[j] + uy * frame.y_axis[j];
      if (want_h) record.h[i][j] += -uy * frame.x_axis[j] + ux * frame.y_axis[j];
    }
  }
  return 0;
}

// Uses amplitude 1 on the local axes, without the radius, the source factor or the circular
// scaling of plane_wave_field. The vector is written only on success; a failure also sets the
// internal error flag and the object manager's error text.
int plane_wave_polarisation_info(int obj_no, core::CVec3& vector) {
  auto fail = [obj_no](const char* text) {
    core::internal_error = true;
    objman::error_mess = text;
    basic::report_fatal(obj_no, "PLANE_WAVE_POLARISATION_INFO", objman::error_mess);
    return 1;
  };
  int slot = 0;
  SourceRecord* source = source_record_of(obj_no, slot);
  if (source == nullptr || !source->plane_wave_data) return fail("Object number does not exist");
  core::Frame frame;
  if (basic::coor_global(source->coor_sys, frame) != 0) return fail("Coordinate system not found");
  std::complex<double> ex, ey;
  if (!polarisation_components(source->plane_wave_data->polarisation, 1.0, ex, ey)) {
    return fail("Wrong polarisation definition");
  }
  for (int j = 0; j < 3; ++j) vector[j] = ex * frame.x_axis[j] + ey * frame.y_axis[j];
  return 0;
}

}  // namespace vexil::sources
