// sources/feed_pattern.cpp — pattern evaluation of a feed definition: the
// resolving call (object, frequency keys, stored expansions, the expansion
// computed from sphere samples on first use) and the evaluation by the direct
// or the expansion route, zero beyond theta_max.
#include "sources/feed_pattern.hpp"

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "basic/class_support.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "core/tasks.hpp"
#include "objman/class_levels.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "sources/conical_feed.hpp"
#include "sources/feed.hpp"
#include "sources/gaussian_feed.hpp"
#include "sources/hertzian_feed.hpp"
#include "sources/source.hpp"
#include "sources/standard_feed.hpp"
#include "sources/swe_qcoef.hpp"

namespace vexil::sources {

namespace {

// The once-only near-field warning of the expansion route, shared by all feeds.
SphereWarning sphere_warning;

}  // namespace

// Works in a fixed order: find the record, drop stale expansion sets, load the stored set for this
// frequency, prepare the kind, compute an expansion if one is requested and none is valid, then
// pick the route. On the expansion route feed.swe borrows def->coef, which a later resolve of the
// same feed may refill for another frequency, so finish with one ResolvedFeed before resolving
// that feed again.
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

  // If the update time can't be read, t_f becomes 0 and the stale test below cannot hold, so
  // stored sets are kept. With t_c = 5 and t_f = 8 the store is cleared; with t_f = 0 it is not.
  int t_f = 0, refs = 0;
  if (objman::om_get_updtime_r(freq_obj, t_f, refs) != 0) t_f = 0;
  // Setting the index to 0 makes the index comparison further down fail for any nonzero
  // freq_index. Without it, asking for index 3 of a new frequency object right after index 3 of
  // the old one would reuse the old coefficients.
  if (freq_obj != def->coef_freq_obj) {
    def->coef_freq_obj = freq_obj;
    def->coef_freq_index = 0;
  }
  // Sets stored for the requested frequency object before its last update are
  // stale, whichever object was used last.
  const int t_c = time_feed_swe_coef(def->store, freq_obj);
  if (0 < t_c && t_c < t_f) {
    clear_feed_swe_coef(def->store);
    def->coef_freq_index = 0;
    def->coefficients_valid = false;
  }
  // A feed whose pattern does not depend on frequency uses the single key (0, 1), so one expansion
  // serves every frequency asked for. Otherwise each pair of object and index has its own key.
  const int key_obj = def->frequency_dependent ? freq_obj : 0;
  const int key_index = def->frequency_dependent ? freq_index : 1;
  // An unchanged index skips the store and goes on with the set already in def->coef, so repeated
  // calls at one frequency do no lookup.
  if (freq_index != def->coef_freq_index) {
    def->coef_freq_index = freq_index;
    bool missing = false;
    def->coefficients_valid = exist_feed_swe_coef(def->store, key_obj, key_index, missing);
    if (def->coefficients_valid) {
      bool found = false;
      core::block_timer_spec_start();
      get_feed_swe_coef(def->store, key_obj, key_index, def->coef, found);
      core::block_timer_spec_stop();
      if (!found) return fault.set("FEED_DEFINITION_CALC", "Can't get swe_coef");
    }
    // Room is added under the key before anything is computed: one entry for a
    // frequency-independent feed, else one for each frequency of the object. The set computed
    // below is saved under the same key.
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
  // Must stay ahead of the expansion step: it receives the record by reference, and the flags and
  // the kind's data are read from it afterwards.
  if (feed_def_prepare(slot, core::trim(cls), *def, freq_obj, freq_index, fault) != 0) {
    return fault.set("FEED_DEFINITION_CALC", "No field calculated");
  }
  if (def->expansion_requested && !def->coefficients_valid) {
    int n_theta = 0, n_phi = 0;
    if (feed_definition_sample(slot, freq_obj, freq_index, n_theta, n_phi) != 0) {
      return fault.set("FEED_DEFINITION_CALC", "feed definition samples not found");
    }
    // Marks the set in use as empty before the attempt. If the attempt fails while sampling, nmax
    // stays 0 and feed_minimum_sphere_radius falls back on the sample counts.
    def->coef.nmax = 0;
    core::write_log("  ");
    core::write_log(" Power of internal spherical wave expansion modes:");
    if (feed_swe_coef(obj_no, core::trim(cls), *def, n_theta, n_phi) != 0) {
      return fault.set("FEED_DEFINITION_CALC", "Spherical coefficients not found");
    }
    sphere_warning.allowed.store(true);
    def->coefficients_valid = true;
    bool saved = false;
    input_feed_swe_coef(def->store, def->coef, key_obj, key_index, saved, t_f);
    if (!saved) return fault.set("FEED_DEFINITION_CALC", "swe_coef not saved");
  }
  def->coef.nmax_stored = def->coef.nmax;
  feed.theta_max = def->theta_max;
  // Valid coefficients alone select the expansion route; feed_pattern_eval then recognises it by
  // feed.swe being non-null.
  if (def->coefficients_valid) {
    feed.swe = &def->coef;
    // A forced code overrides the near_far argument of every evaluation and also switches off the
    // mode truncation in feed_swe_eval. With 0 the caller's near_far decides.
    feed.forced_code = def->far_forced == "on" ? kFarField : def->far_forced == "nar" ? kNearField : 0;
    feed.sphere_warning = &sphere_warning;
    return 0;
  }
  if (feed_def_resolve(core::trim(cls), *def, feed, fault) != 0) {
    return fault.set("FEED_DEFINITION_CALC", "No field calculated");
  }
  return 0;
}

// The size follows nmax and mmax of the set in use, so reserve after resolving, and again when
// another resolve brings in a different set.
int feed_pattern_work_reserve(const ResolvedFeed& feed, SweWork& work, PatternFault& fault) {
  if (feed.swe == nullptr) return 0;
  SweFault swe_fault;
  if (swe_work_reserve(work, feed.swe->nmax, feed.swe->mmax, swe_fault) != 0) {
    return fault.set("SWE_COEF_FIELD", swe_fault_text(swe_fault));
  }
  return 0;
}

void feed_pattern_send_warning(const ResolvedFeed& feed, int obj_no) {
  if (feed.romberg_warning != nullptr) conical_feed_send_warning(*feed.romberg_warning);
  SphereWarning* warning = feed.sphere_warning;
  // The exchange clears pending while testing it, so a second call sends nothing. It also makes
  // the kr and nmax written before pending was set visible here.
  if (warning == nullptr || !warning->pending.exchange(false)) return;
  core::kal_lsi_error_line_add("The field is expanded in spherical modes with maximum mode index N");
  core::kal_lsi_error_line_add("A near-field distance, r, smaller than N/k has been requested");
  objman::error_mess = "r*k =" + core::fmt_g(warning->kr, 14, 6) + " < NMAX =" + core::fmt_count(warning->nmax, 4);
  core::kal_lsi_error_line_add(objman::error_mess);
  core::kal_lsi_error_line_add("Modes larger than r*k will not be used");
  core::kal_lsi_error_line_add("and the near-field may be wrong");
  core::kal_lsi_error_line_add("The warning will only be typed once");
  objman::om_error(obj_no, "FEED_DEFINITION_CALC", "WARNING", "-------");
}

// Every call resolves the feed again, so a loop over many points should resolve and reserve once
// and then call feed_pattern_eval itself.
int feed_definition_calc(int obj_no, int freq_obj, int freq_index, double kr, double theta,
                         double phi, int near_far, int eh, std::complex<double> e[3],
                         std::complex<double> h[3], PatternFault& fault) {
  ResolvedFeed feed;
  if (feed_definition_resolve(obj_no, freq_obj, freq_index, feed, fault) != 0) return 1;
  // Lives on this stack frame, so feed must not outlive the call.
  RombergWarning romberg;
  feed.romberg_warning = &romberg;
  SweWork work;
  if (feed_pattern_work_reserve(feed, work, fault) != 0) return 1;
  const int status = feed_pattern_eval(feed, kr, theta, phi, near_far, eh, e, h, work, fault);
  // Sent before the status is returned, so a warning goes out even when the evaluation failed.
  feed_pattern_send_warning(feed, obj_no);
  return status;
}

// Samples are stored with theta running fastest, one column of n_theta values per phi cut. The
// result replaces def.coef; marking it valid and saving it in the store is left to the caller.
int feed_swe_coef(int obj_no, const std::string& cls, FeedDefRecord& def, int n_theta, int n_phi) {
  const auto fail = [obj_no](const char* tag, const char* text) {
    objman::om_error(obj_no, tag, "FATAL", text);
    objman::om_error(obj_no, "FEED_SWE_COEF", "FATAL", " ");
    return 1;
  };
  // A single theta sample would make the step below divide by zero.
  if (n_theta <= 1 || n_phi <= 1) return fail("FEED_SWE_INPUT", "Wrong number of field values");
  std::vector<std::complex<double>> e_theta, e_phi;
  try {
    e_theta.assign(static_cast<std::size_t>(n_theta) * n_phi, 0.0);
    e_phi.assign(static_cast<std::size_t>(n_theta) * n_phi, 0.0);
  } catch (const std::bad_alloc&) {
    objman::om_error(obj_no, "FEED_SWE_COEF", "FATAL", "Could not allocate enough memory for field input");
    return 1;
  }
  // The samples come from the direct route, resolved into a private ResolvedFeed whose swe is not
  // set here, because the expansion is only just being built.
  ResolvedFeed kind;
  PatternFault fault;
  if (feed_def_resolve(cls, def, kind, fault) != 0) {
    objman::om_error(obj_no, "FEED_DEF_CALC", "FATAL", fault.text != nullptr ? fault.text : "Invalid class name");
    return fail("FEED_SWE_INPUT", "No swe input field calculated");
  }
  RombergWarning romberg;
  kind.romberg_warning = &romberg;
  // Theta includes both poles, while phi stops one step short of the full turn so that no cut is
  // repeated. With n_theta = 10 and n_phi = 4, theta runs 0, 20, ..., 180 degrees and phi 0, 90,
  // 180, 270.
  const double d_theta = core::kPi / (n_theta - 1);
  const double d_phi = core::kTwoPi / n_phi;
  const bool ground = def.ground_plane == "on";
  const int evaluated = ground ? n_theta / 2 : n_theta;
  for (int i = 0; i < n_phi; ++i) {
    std::complex<double>* column_theta = e_theta.data() + static_cast<std::size_t>(i) * n_theta;
    std::complex<double>* column_phi = e_phi.data() + static_cast<std::size_t>(i) * n_theta;
    for (int j = 0; j < evaluated; ++j) {
      std::complex<double> e[3], h[3];
      // Calls feed_def_eval and not feed_pattern_eval, which makes the cut at theta_max: a sharp
      // edge is thus applied when the expansion is evaluated, not built into the samples.
      if (feed_def_eval(kind, 0.0, j * d_theta, i * d_phi, kFarField, 1, e, h, fault) != 0) {
        objman::om_error(obj_no, "FEED_DEF_CALC", "FATAL", "No field calculated");
        return fail("FEED_SWE_INPUT", "No swe input field calculated");
      }
      // The expansion works in the opposite time convention.
      column_theta[j] = std::conj(e[1]);
      column_phi[j] = std::conj(e[2]);
    }
    // Below the ground plane the image: theta -> pi - theta, E_phi reversed.
    if (ground) {
      const int half = n_theta / 2;
      // Relies on the even n_theta that feed_definition_sample delivers. For n_theta = 10, half is
      // 5: m = 1 copies index 4 (80 degrees) to 5 (100 degrees), and m = 5 copies index 0 to 9.
      for (int m = 1; m <= half; ++m) {
        column_theta[half + m - 1] = column_theta[half - m];
        column_phi[half + m - 1] = -column_phi[half - m];
      }
    }
  }
  conical_feed_send_warning(romberg);
  def.coef.nmax = 0;
  def.coef.mmax = -1;
  if (swe_qcoef(obj_no, e_theta, e_phi, n_theta, n_phi, false, 0.0, "off", def.coef) != 0) {
    objman::om_error(obj_no, "FEED_SWE_COEF", "FATAL", " ");
    return 1;
  }
  for (std::complex<double>& q : def.coef.q) q = std::conj(q);
  return 0;
}

// The kind is the fourth level of the class path and proposes the counts, which are then adjusted.
// n_phi is settled first because the n_theta rule depends on it.
int feed_definition_sample(int slot, int freq_obj, int freq_index, int& n_theta, int& n_phi) {
  const SourceRecord* source = source_record_at(slot);
  const int obj_no = source != nullptr ? source->obj_no : 0;
  const std::string kind = source != nullptr && source->n_levels > 3 ? source->class_path[3] : std::string();
  const int code = feed_kind_code(kind);
  if (code != kKindStandard && code != kKindHertzian && code != kKindGaussian && code != kKindConical) {
    core::internal_error = true;
    basic::report_fatal(obj_no, "FEED_DEFINITION_SAMPLE", "Class name not found");
    return 1;
  }
  const FeedDefRecord* def = source != nullptr && source->feed_data ? source->feed_data->feed_def.get() : nullptr;
  // The last branch can only be the Hertzian kind, since the check above let four codes through.
  const int status = def == nullptr             ? 1
                     : code == kKindStandard    ? standard_feed_sample(obj_no, *def, n_theta, n_phi)
                     : code == kKindGaussian    ? gaussian_feed_sample(obj_no, *def, n_theta, n_phi)
                     : code == kKindConical     ? conical_feed_sample(obj_no, *def, freq_obj, freq_index, n_theta, n_phi)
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
    // For example, 21 phi and 10 theta samples become 22 and 12: 22 is at least 2 * 10, so n_theta
    // = 22 / 2 + 1. An odd outcome is raised by one below.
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

// Reads the set already in the record and never starts an expansion itself. With nmax = 20 and a
// wavelength of 0.03 m the radius is 10 * 0.03 / pi, about 0.095 m. Failures set status to 1
// besides returning -1.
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
    return static_cast<double>(static_cast<float>(def->coef.nmax) / 2.0f) * lambda / (core::kTwoPi / 2.0);
  }
  // Without coefficients the sample count stands in for the mode count: n_theta = 12 gives 5.5 *
  // lambda / pi.
  int n_theta = 0, n_phi = 0;
  if (feed_definition_sample(slot, freq_obj, freq_index, n_theta, n_phi) != 0) {
    core::internal_error = true;
    basic::report_fatal(obj_no, "FEED_MINIMUM_SPHERE_RADIUS", "FEED samples not found");
    status = 1;
    return -1.0;
  }
  return static_cast<double>(static_cast<float>(n_theta - 1) / 2.0f) * lambda / (core::kTwoPi / 2.0);
}

}  // namespace vexil::sources
