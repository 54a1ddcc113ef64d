// sources/feed_pattern.cpp — pattern evaluation of a feed definition: the
// resolving call (object, frequency keys, stored expansions) and the
// evaluation by the direct route, zero beyond theta_max.
#include "sources/feed_pattern.hpp"

#include <cmath>
#include <string>

#include "basic/class_support.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objman/class_levels.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "sources/feed.hpp"
#include "sources/gaussian_feed.hpp"
#include "sources/hertzian_feed.hpp"
#include "sources/source.hpp"
#include "sources/standard_feed.hpp"

namespace vexil::sources {

namespace {

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

int feed_definition_resolve(int obj_no, int freq_obj, int freq_index, ResolvedFeed& feed,
                            PatternFault& fault) {
  feed = ResolvedFeed{};
  std::string cls;
  if (objman::om_get_class(obj_no, cls) != 0) return fault.set("FEED_DEFINITION_CALC", "Invalid object in input");
  int slot = 0;
  if (objman::om_get_pointer(obj_no, slot) != 0) {
    return fault.set("FEED_DEFINITION_CALC", "Object number does not exist");
  }
  FeedDefRecord* def = feed_def_record_of(obj_no);
  if (def == nullptr) return fault.set("FEED_DEFINITION_CALC", "Object number does not exist");

  int t_f = 0, refs = 0;
  if (objman::om_get_updtime_r(freq_obj, t_f, refs) != 0) t_f = 0;
  if (freq_obj != def->coef_freq_obj) {
    def->coef_freq_obj = freq_obj;
    def->coef_freq_index = 0;
  } else if (def->coefficients_valid) {
    const int t_c = time_feed_swe_coef(def->store, freq_obj);
    if (0 < t_c && t_c < t_f) {
      clear_feed_swe_coef(def->store);
      def->coef_freq_index = 0;
      def->coefficients_valid = false;
    }
  }
  if (freq_index != def->coef_freq_index) {
    def->coef_freq_index = freq_index;
    const int key_obj = def->frequency_dependent ? freq_obj : 0;
    const int key_index = def->frequency_dependent ? freq_index : 1;
    bool missing = false;
    def->coefficients_valid = exist_feed_swe_coef(def->store, key_obj, key_index, missing);
    if (def->coefficients_valid) {
      bool found = false;
      get_feed_swe_coef(def->store, key_obj, key_index, def->coef, found);
      if (!found) return fault.set("FEED_DEFINITION_CALC", "Can't get swe_coef");
    }
    if (missing) {
      int n = 1;
      if (def->frequency_dependent) {
        int status = 0;
        n = basic::freq_n(freq_obj, status);
        if (status != 0) return fault.set("FEED_DEFINITION_CALC", "Can't get number of frequencies");
      }
      add_feed_swe_coef(def->store, key_obj, n);
    }
  }
  if (def->expansion_requested && !def->coefficients_valid) {
    return fault.set("FEED_DEFINITION_CALC", "The spherical-wave expansion is not available in this build");
  }
  def->coef.nmax_stored = def->coef.nmax;
  if (def->coefficients_valid) {
    return fault.set("FEED_DEFINITION_CALC", "The spherical-wave expansion is not available in this build");
  }
  feed.theta_max = def->theta_max;
  if (feed_def_resolve(core::trim(cls), *def, feed, fault) != 0) {
    return fault.set("FEED_DEFINITION_CALC", "No field calculated");
  }
  return 0;
}

int feed_definition_calc(int obj_no, int freq_obj, int freq_index, double kr, double theta,
                         double phi, int near_far, int eh, std::complex<double> e[3],
                         std::complex<double> h[3], PatternFault& fault) {
  ResolvedFeed feed;
  if (feed_definition_resolve(obj_no, freq_obj, freq_index, feed, fault) != 0) return 1;
  return feed_pattern_eval(feed, kr, theta, phi, near_far, eh, e, h, fault);
}

int feed_definition_sample(int slot, int freq_obj, int freq_index, int& n_theta, int& n_phi) {
  (void)freq_obj;
  (void)freq_index;
  const SourceRecord* source = source_record_at(slot);
  const int obj_no = source != nullptr ? source->obj_no : 0;
  const std::string kind = source != nullptr && source->n_levels > 3 ? source->class_path[3] : std::string();
  const int code = feed_kind_code(kind);
  if (code != kKindStandard && code != kKindHertzian && code != kKindGaussian) {
    core::internal_error = true;
    basic::report_fatal(obj_no, "FEED_DEFINITION_SAMPLE", "Class name not found");
    return 1;
  }
  const FeedDefRecord* def = source != nullptr && source->feed_data ? source->feed_data->feed_def.get() : nullptr;
  const int status = def == nullptr             ? 1
                     : code == kKindStandard    ? standard_feed_sample(*def, n_theta, n_phi)
                     : code == kKindGaussian    ? gaussian_feed_sample(*def, n_theta, n_phi)
                                                : hertzian_feed_sample(n_theta, n_phi);
  if (status != 0) {
    basic::report_fatal(obj_no, "FEED_DEFINITION_SAMPLE", "No samples generated");
    return 1;
  }
  if (n_phi < 4) {
    n_phi = 4;
  } else if (n_phi % 2 != 0) {
    ++n_phi;
  }
  if (n_theta < 4) {
    n_theta = 4;
  } else if (n_phi >= 2 * n_theta) {
    n_theta = n_phi / 2 + 1;
  }
  if (n_theta % 2 != 0) ++n_theta;
  core::write_log("  ");
  core::write_log(" Spherical wave expansion with sphere samples:");
  core::write_log("    n_phi   = " + core::fmt_i(n_phi, 0));
  core::write_log("    n_theta = " + core::fmt_i(n_theta, 0));
  return 0;
}

double feed_minimum_sphere_radius(int obj_no, int freq_obj, int freq_index, int& status) {
  status = 0;
  int slot = 0;
  const FeedDefRecord* def = feed_def_record_of(obj_no);
  if (def == nullptr || objman::om_get_pointer(obj_no, slot) != 0) {
    core::internal_error = true;
    basic::report_fatal(obj_no, "FEED_MINIMUM_SPHERE_RADIUS", "Object number does not exist");
    status = 1;
    return -1.0;
  }
  int query = 0;
  const double lambda = basic::wavelen_val(freq_obj, freq_index, query);
  if (query != 0) {
    basic::report_fatal(obj_no, "FEED_MINIMUM_SPHERE_RADIUS", "Wavelength not found");
    status = 1;
    return -1.0;
  }
  // N/2 (or (n_theta - 1)/2) is formed in single precision, then times lambda / pi.
  if (def->coef.nmax > 0) {
    return static_cast<double>(static_cast<float>(def->coef.nmax) / 2.0f) * lambda / (kTwoPi / 2.0);
  }
  int n_theta = 0, n_phi = 0;
  if (feed_definition_sample(slot, freq_obj, freq_index, n_theta, n_phi) != 0) {
    core::internal_error = true;
    basic::report_fatal(obj_no, "FEED_MINIMUM_SPHERE_RADIUS", "FEED samples not found");
    status = 1;
    return -1.0;
  }
  return static_cast<double>(static_cast<float>(n_theta - 1) / 2.0f) * lambda / (kTwoPi / 2.0);
}

}  // namespace vexil::sources
