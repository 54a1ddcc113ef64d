// sources/feed.cpp — the feed class: its record, messages, set, input check
// and the queries of the plot classes. The field loop is in feed_field_loops.cpp.
#include "sources/feed.hpp"

#include <cmath>

#include "basic/class_support.hpp"
#include "basic/coor_sys.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/run_state.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/class_levels.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "sources/feed_definition.hpp"
#include "sources/feed_pattern.hpp"
#include "sources/source.hpp"
#include "sources/source_input.hpp"

namespace vexil::sources {

// Keeps the feed part of a source: a FeedRecord held by the source's record, with the level-3 work
// passed on to the feed_definition routines. Creation allocates the record, set fills the common
// source attributes and then the definition, and the queries go through the definition object
// number that a successful set stored. Apart from the plot limits, the set, delete and query
// routines refuse a source whose feed record is absent, so creation has to come first. Failures
// are reported under the routine's own tag and returned as 1.
FeedRecord::FeedRecord() = default;
FeedRecord::~FeedRecord() = default;

namespace {

int fatal(int obj_no, const char* tag, const std::string& text) {
  basic::report_fatal(obj_no, tag, text);
  return 1;
}

// A failed lookup gives an empty string, which matches no class name, so the callers' comparisons
// refuse the object without a separate status.
std::string level_name(int obj_no, int level) {
  std::string name;
  if (objman::get_object_level_name(obj_no, level, name) != 0) return std::string();
  return core::trim(name);
}

// -1 marks a failed lookup; callers that must tell it from a real level test for a negative value.
int class_level(int obj_no) {
  int level = 0;
  return objman::get_object_class_level(obj_no, level) == 0 ? level : -1;
}

// Stops at the first failing step and hands its text back in reason; feed_set does the reporting.
// Steps already done are not rolled back.
int set_steps(int obj_no, SourceRecord& source, const std::string& name, std::string& reason) {
  const int level = class_level(obj_no);
  if (level < 0) {
    reason = "Illegal class name";
    return 1;
  }
  objio::object_structure& tree = source.attributes;
  // An attribute that is not defined in the tree is skipped, so the record keeps the value it had.
  if (objio::is_defined(tree, "frequency") &&
      read_source_reference(source, "frequency", " Frequency : ", "Not able to set frequency in object: ",
                            false, source.frequency, reason) != 0) {
    return 1;
  }
  if (objio::is_defined(tree, "coor_sys") &&
      read_source_reference(source, "coor_sys", " Coor_sys : ",
                            "Not able to set coordinat system in object: ", false, source.coor_sys,
                            reason) != 0) {
    return 1;
  }
  if (objio::is_defined(tree, "factor") && read_source_factor(source, " Factor phase : ", reason) != 0) {
    return 1;
  }
  // feed_create accepts a level-2 feed without a definition, and feed_del can remove it, but it is
  // refused here and so never gets through a set.
  if (level == 2) {
    reason = "Old VEXIL8 feed no longer supported";
    return 1;
  }
  if (level_name(obj_no, 3) != "feed_definition" ||
      feed_definition_set(obj_no, name, basic::registry_class(obj_no)) != 0) {
    reason = "Not able to create object.";
    return 1;
  }
  // The definition shares the feed's object number. It is stored only after the definition was
  // set, so a failed set leaves the earlier number in place.
  source.feed_data->feed_def_obj = obj_no;
  return 0;
}

}  // namespace

int feed_message(int obj_no, const std::string& name, const std::string& cls,
                 const std::string& message) {
  if (level_name(obj_no, 2) != "feed") return fatal(obj_no, "FEED_MESSAGE", "Illegal class name");
  const std::string level3 = level_name(obj_no, 3);
  if (level3.empty()) return fatal(obj_no, "FEED_MESSAGE", "Illegal class name");
  if (level3 == "feed_definition") feed_definition_message(obj_no, name, cls, message);
  return fatal(obj_no, "FEED_MESSAGE", "invalid message");
}

int feed_create(int obj_no, int slot) {
  SourceRecord* source = source_record_at(slot);
  if (level_name(obj_no, 2) != "feed" || source == nullptr) return fatal(obj_no, "FEED_CREATE", "Illegal class name");
  // The record exists before the definition is created and is dropped again if that fails, so a
  // non-null feed_data means the creation went through.
  source->feed_data = std::make_unique<FeedRecord>();
  source->ray_form = kRaysPointSource;
  if (class_level(obj_no) < 3) return 0;  // old-generation feed: no feed definition
  if (level_name(obj_no, 3) != "feed_definition" ||
      feed_definition_create(obj_no, basic::registry_name(obj_no), basic::registry_class(obj_no)) != 0) {
    source->feed_data.reset();
    return fatal(obj_no, "FEED_CREATE", "Not able to create object.");
  }
  return 0;
}

int feed_del(int obj_no, int slot) {
  SourceRecord* source = source_record_at(slot);
  const int level = class_level(obj_no);
  if (level < 0 || source == nullptr) return fatal(obj_no, "FEED_DEL", "Illegal class");
  if (!source->feed_data) return fatal(obj_no, "FEED_DEL", "Not able to deallocate class data");
  // The definition goes first; if its deletion fails, the feed record stays allocated.
  if (level >= 3) {
    if (level_name(obj_no, 3) != "feed_definition" ||
        feed_definition_del(obj_no, basic::registry_class(obj_no)) != 0) {
      return fatal(obj_no, "FEED_DEL", "Not able to create object.");
    }
  }
  source->feed_data.reset();
  return 0;
}

int feed_set(int obj_no, int slot, const std::string& name) {
  SourceRecord* source = source_record_at(slot);
  // This default text is the one reported when the source or its feed record is missing, since
  // set_steps is then not called; otherwise set_steps replaces it on failure.
  std::string reason = "Illegal class name";
  if (source != nullptr && source->feed_data && set_steps(obj_no, *source, name, reason) == 0) return 0;
  basic::report_fatal(obj_no, "FEED_SET", reason);
  // A failed set also marks the object as not completely set, because some attributes may already
  // have been taken over.
  objman::om_set_complete(obj_no, false);
  return 1;
}

int feed_check_input(int obj_no) {
  int slot = 0;
  SourceRecord* source = source_record_of(obj_no, slot);
  if (source == nullptr || !source->feed_data) {
    return fatal(obj_no, "FEED_CHECK_INPUT", "Object number does not exist");
  }
  int own = 0, refs = 0;
  const int status = objman::om_get_updtime_r(obj_no, own, refs);
  // The time is stamped whatever the query returned; the two update times themselves are not
  // compared here.
  source->feed_data->check_time = objman::om_vexil_time();
  if (status != 0) {
    // The record was found above, so a failing query is flagged as an internal error, unlike an
    // unknown object number.
    core::internal_error = true;
    return fatal(obj_no, "FEED_CHECK_INPUT", "Unable to get last UPDTIME.");
  }
  return 0;
}

int feed_info(int obj_no, int& feed_def_obj) {
  int slot = 0;
  SourceRecord* source = source_record_of(obj_no, slot);
  if (source == nullptr || !source->feed_data) return fatal(obj_no, "FEED_INFO", "Object number does not exist");
  feed_def_obj = source->feed_data->feed_def_obj;
  return 0;
}

int feed_phase_centre(int obj_no, int freq_obj, int freq_index, core::Vec3& point) {
  int slot = 0;
  SourceRecord* source = source_record_of(obj_no, slot);
  if (source == nullptr || !source->feed_data) {
    return fatal(obj_no, "FEED_PHASE_CENTRE", "Object number does not exist");
  }
  // The check runs before the definition is asked, so the check time is fresh for every phase
  // centre request that gets this far.
  if (feed_check_input(obj_no) != 0) return fatal(obj_no, "FEED_PHASE_CENTRE", "Error in the feed definition.");
  if (feed_def_phase_centre(source->feed_data->feed_def_obj, freq_obj, freq_index, point) != 0) {
    return fatal(obj_no, "FEED_PHASE_CENTRE", "Phase centre not found.");
  }
  return 0;
}

// Gives the far E field in global components: the direction is turned into the feed's own angles,
// the pattern is evaluated there, and the result is rotated back and phased for the feed's
// position. The direction should be a unit vector, since its length scales both k r and the phase
// below.
int feed_polarisation_info(int obj_no, int freq_obj, int freq_index, const core::Vec3& direction,
                           core::CVec3& field) {
  const char* tag = "FEED_POLARISATION_INFO";
  int slot = 0;
  SourceRecord* source = source_record_of(obj_no, slot);
  if (source == nullptr || !source->feed_data) return fatal(obj_no, tag, "Object number does not exist");
  if (feed_check_input(obj_no) != 0) return fatal(obj_no, tag, "Error returned from subroutine");
  core::Frame f;
  int status = 0;
  const double lambda = basic::wavelen_val(freq_obj, freq_index, status);
  if (status != 0 || basic::coor_global(source->coor_sys, f) != 0) {
    return fatal(obj_no, tag, "Error in FEED_POLARISATION_INFO");
  }
  const double k = core::kTwoPi / lambda;
  double r = 0.0, theta = 0.0, phi = 0.0;
  core::recpol_d(core::dot(direction, f.x_axis), core::dot(direction, f.y_axis),
                 core::dot(direction, f.z_axis), r, theta, phi);
  std::complex<double> e[3], h[3];
  PatternFault fault;
  // The 1 before e asks for the electric field alone; h only fills the argument list and is not
  // read afterwards.
  if (feed_definition_calc(source->feed_data->feed_def_obj, freq_obj, freq_index, k * r, theta, phi,
                           kFarField, 1, e, h, fault) != 0) {
    // The pattern's own fault is reported first, then the general message of this query.
    report_pattern_fault(obj_no, fault);
    return fatal(obj_no, tag, "Error in FEED_POLARISATION_INFO");
  }
  const double st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
  // Spherical components (r, theta, phi) to the feed's Cartesian ones. On the axis with theta =
  // phi = 0 this gives x = e[1], y = e[2] and z = e[0].
  const std::complex<double> x = st * cp * e[0] + ct * cp * e[1] - sp * e[2];
  const std::complex<double> y = st * sp * e[0] + ct * sp * e[1] + cp * e[2];
  const std::complex<double> z = ct * e[0] - st * e[1];
  // Moves the phase reference from the feed's origin to the global one. An origin a quarter
  // wavelength out along the direction gives arg = pi/2, so the field is multiplied by j.
  const double arg = k * core::dot(direction, f.origin);
  const std::complex<double> phase(std::cos(arg), std::sin(arg));
  for (int j = 0; j < 3; ++j) field[j] = phase * (x * f.x_axis[j] + y * f.y_axis[j] + z * f.z_axis[j]);
  return 0;
}

void feed_plot_limits(int slot, bool& found, double box[6]) {
  // Cleared first, so the caller sees no box unless the definition reports one.
  found = false;
  feed_def_plot_limits(slot, found, box);
}

// Copies the stored values as they stand; unlike the phase centre and polarisation queries it does
// not run feed_check_input, so the check time is left alone.
int feed_info_all(int obj_no, int& feed_def_obj, int& freq_obj, int& n_beams, int& ray_form,
                  int& coor_sys, std::complex<double>& factor) {
  int slot = 0;
  SourceRecord* source = source_record_of(obj_no, slot);
  if (source == nullptr || !source->feed_data) return fatal(obj_no, "FEED_INFO_ALL", "Object number does not exist");
  feed_def_obj = source->feed_data->feed_def_obj;
  freq_obj = source->frequency;
  n_beams = source->n_beams;
  ray_form = source->ray_form;
  coor_sys = source->coor_sys;
  factor = source->factor;
  return 0;
}

}  // namespace vexil::sources
