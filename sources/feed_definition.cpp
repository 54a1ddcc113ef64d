// sources/feed_definition.cpp — the feed-definition level: its record, the
// common attributes far_forced and ground_plane, the kind table and dispatch.
#include "sources/feed_definition.hpp"

#include <cmath>

#include "basic/class_support.hpp"
#include "basic/units_constants.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/class_levels.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "sources/conical_feed.hpp"
#include "sources/feed.hpp"
#include "sources/gaussian_feed.hpp"
#include "sources/hertzian_feed.hpp"
#include "sources/source.hpp"
#include "sources/source_input.hpp"
#include "sources/standard_feed.hpp"

namespace vexil::sources {

// The header only forward-declares the kind records that FeedDefRecord owns through unique_ptr.
// Constructor and destructor are therefore defined here, after the includes of the kind headers,
// because destroying a unique_ptr needs the complete type.
FeedDefRecord::FeedDefRecord() = default;
FeedDefRecord::~FeedDefRecord() = default;

namespace {

// Returns 1, the failure status of these routines, so a caller can report and leave in one
// statement.
int fatal(int obj_no, const char* tag, const std::string& text) {
  basic::report_fatal(obj_no, tag, text);
  return 1;
}

// Feed record and slot of a feed object.
FeedRecord* feed_of(int obj_no, int& slot) {
  // The slot is an output as well: the dispatch functions hand it on to the kind routines, which
  // find their record by slot and not by object number. The result is nullptr both for an object
  // without a source record and for a source that holds no feed data.
  SourceRecord* source = source_record_of(obj_no, slot);
  return source != nullptr && source->feed_data ? source->feed_data.get() : nullptr;
}

// The common word attributes: far_forced (on, off, nar, swe) and ground_plane.
constexpr Choice kFarForcedChoices[] = {{"on", 1}, {"off", 0}, {"swe", 2}, {"nar", 3}};
// The numeric code only picks the log line for ground_plane; the record keeps the word itself, and
// later tests compare against "on".
constexpr Choice kOnOff[] = {{"on", 1}, {"off", 0}};
constexpr ChoiceRead kFarForcedRead{"far_forced", " Forced far field is : ", "Wrong far_forced definition"};
constexpr ChoiceRead kGroundPlaneRead{.attribute = "ground_plane",
                                      .label = " Ground plane is : ",
                                      .no_choice = "Wrong ground plane definition",
                                      .blank_after = true};

// The kinds that are built.
bool kind_built(int kind) {
  // feed_kind_code knows more classes than can be used here: "helix" gives 8, which is not 0 but
  // is still refused. A new kind has to be added here and in the switches of create, del, set,
  // resolve and eval.
  return kind == kKindStandard || kind == kKindHertzian || kind == kKindGaussian || kind == kKindConical;
}

// A built kind without its case in a dispatch: an internal error; returns 1.
int kind_missing(int obj_no, const char* tag, int kind) {
  // Reached only when kind_built accepts a kind that the calling switch has no case for, so the
  // flag marks a mismatch in the program and not bad user input.
  core::internal_error = true;
  return fatal(obj_no, tag, "No routine for feed kind " + std::to_string(kind));
}

}  // namespace

int report_pattern_fault(int obj_no, const PatternFault& fault) {
  // An evaluation may fail without filling the fault, which leaves both pointers null. The
  // defaults keep a null pointer from being turned into a std::string.
  return fatal(obj_no, fault.tag != nullptr ? fault.tag : "FEED_DEFINITION_CALC",
               fault.text != nullptr ? fault.text : "No field calculated");
}

FeedDefRecord* feed_def_record_at(int slot) {
  SourceRecord* source = source_record_at(slot);
  return source != nullptr && source->feed_data ? source->feed_data->feed_def.get() : nullptr;
}

int feed_kind_fatal(int obj_no, const char* tag, const std::string& text) { return fatal(obj_no, tag, text); }

int feed_kind_set_failed(int obj_no, const char* tag, const std::string& reason) {
  // The reason is reported before the status changes, and the result of om_set_complete is
  // dropped: the set has failed either way, so the caller gets 1.
  fatal(obj_no, tag, reason);
  objman::om_set_complete(obj_no, false);
  return 1;
}

int feed_kind_mark_complete(int obj_no, bool complete, std::string& reason) {
  // reason is written only when the object table refuses, so on success the caller's text is left
  // untouched.
  if (objman::om_set_complete(obj_no, complete) == 0) return 0;
  reason = complete ? "Not able to set object status as complete." : "Not able to set object status as incomplete.";
  return 1;
}

void feed_kind_set_heading(const std::string& name, const std::string& cls, const char* heading) {
  core::mess_log(name, cls, heading);
}

FeedDefRecord* feed_def_record_of(int obj_no) {
  int slot = 0;
  FeedRecord* feed = feed_of(obj_no, slot);
  return feed != nullptr ? feed->feed_def.get() : nullptr;
}

int feed_kind_code(const std::string& cls) {
  // Several classes share a code: "conical_horn" and "potter_horn" both give 4. The code alone
  // does not identify the class, which is why the dispatch passes cls on to the kind routines as
  // well.
  static const struct { const char* name; int code; } table[] = {
      {"tabulated_pattern", 1}, {"tabulated_swe_coefficients", 2}, {"rectangular_horn", 3},
      {"conical_horn", 4}, {"potter_horn", 4}, {"fundamental_mode_circular_waveguide", 4},
      {"hexagonal_horn", 5}, {"simple_tapered_pattern", 6}, {"microstrip_feed", 7},
      {"helix", 8}, {"spiral_feed", 9}, {"cardioid_pattern", 10}, {"half_wave_dipole", 11},
      {"gaussian_beam_pattern", 12}, {"gaussian_beam", 12}, {"elliptical_pattern", 13},
      {"hertzian_dipole", 14}, {"hybrid_mode_conical_horn", 15}};
  const std::string name = core::trim(cls);
  for (const auto& row : table)
    if (name == row.name) return row.code;
  // No kind uses 0, so an unknown name fails kind_built and reaches the callers' class-name
  // errors.
  return 0;
}

int feed_definition_message(int obj_no, const std::string& name, const std::string& cls,
                            const std::string& message) {
  (void)name;
  (void)cls;
  std::string level3;
  // Both outcomes return 1; the class path only decides which text is reported. The level name is
  // tested only if its lookup succeeded.
  if (objman::get_object_level_name(obj_no, 3, level3) != 0 || core::trim(level3) != "feed_definition") {
    return fatal(obj_no, "FEED_DEFINITION_MESSAGE", "Illegal class name");
  }
  (void)basic::default_message(message);
  return fatal(obj_no, "FEED_DEFINITION_MESSAGE", "invalid message");
}

int feed_definition_create(int obj_no, const std::string& name, const std::string& cls) {
  int slot = 0;
  FeedRecord* feed = feed_of(obj_no, slot);
  if (feed == nullptr) return fatal(obj_no, "FEED_DEFINITION_CREATE", "Illegal class name");
  // The definition must be in place before the kind's create runs, because feed_kind_record_create
  // looks it up by slot and refuses when it is absent. Any earlier definition of this feed is
  // freed by the assignment.
  feed->feed_def = std::make_unique<FeedDefRecord>();
  add_feed_swe_coef(feed->feed_def->store, 0, 1);  // the placeholder node
  const int kind = feed_kind_code(cls);
  if (!kind_built(kind)) {
    // Each failure from here on drops the new definition again, so feed_def is either null or
    // holds a definition whose kind was created.
    feed->feed_def.reset();
    return fatal(obj_no, "FEED_DEFINITION_CREATE", "Class name not found");
  }
  // Starts as a failure, so only a kind routine that returns 0 can let the create succeed.
  int status = 1;
  switch (kind) {
    case kKindStandard:
      status = standard_feed_create(obj_no, name, cls, slot);
      break;
    case kKindHertzian:
      status = hertzian_feed_create(obj_no, name, cls, slot);
      break;
    case kKindConical:
      status = conical_feed_create(obj_no, name, cls, slot);
      break;
    case kKindGaussian:
      status = gaussian_feed_create(obj_no, name, cls, slot);
      break;
    default:
      feed->feed_def.reset();
      return kind_missing(obj_no, "FEED_DEFINITION_CREATE", kind);
  }
  if (status != 0) {
    feed->feed_def.reset();
    return fatal(obj_no, "FEED_DEFINITION_CREATE", "Object not created");
  }
  return 0;
}

int feed_definition_del(int obj_no, const std::string& cls) {
  int slot = 0;
  FeedRecord* feed = feed_of(obj_no, slot);
  if (feed == nullptr || !feed->feed_def) return fatal(obj_no, "FEED_DEFINITION_DEL", "Object pointer not found");
  const int kind = feed_kind_code(cls);
  if (!kind_built(kind)) return fatal(obj_no, "FEED_DEFINITION_DEL", "Class name not found");
  int status = 1;
  switch (kind) {
    case kKindStandard:
      status = standard_feed_del(obj_no, cls, slot);
      break;
    case kKindHertzian:
      status = hertzian_feed_del(obj_no, cls, slot);
      break;
    case kKindConical:
      status = conical_feed_del(obj_no, cls, slot);
      break;
    case kKindGaussian:
      status = gaussian_feed_del(obj_no, cls, slot);
      break;
    default:
      return kind_missing(obj_no, "FEED_DEFINITION_DEL", kind);
  }
  // A kind that fails to delete leaves the whole definition in place. It is freed only afterwards,
  // since feed_kind_record_del reaches the kind's record through it.
  if (status != 0) return fatal(obj_no, "FEED_DEFINITION_DEL", "Object not deleted");
  feed->feed_def.reset();
  return 0;
}

int feed_definition_set(int obj_no, const std::string& name, const std::string& cls) {
  core::mess_log(name, cls, "Definition of common feed attributes");
  int slot = 0;
  FeedRecord* feed = feed_of(obj_no, slot);
  SourceRecord* source = source_record_at(slot);
  if (feed == nullptr || !feed->feed_def || source == nullptr) {
    return fatal(obj_no, "FEED_DEFINITION_SET", "Object number does not exist");
  }
  FeedDefRecord& def = *feed->feed_def;
  objio::object_structure& tree = source->attributes;
  // far_forced "swe" asks for the expansion; it stays asked for (the
  // evaluation code left to the caller) until far_forced is given again.
  if (objio::is_defined(tree, "far_forced")) {
    std::string word, reason;
    int code = 0;
    // Only the word is kept; the code is not used further. An absent attribute skips this block
    // and leaves the word of an earlier set, or the initial "off", in force.
    if (read_choice(tree, kFarForcedRead, kFarForcedChoices, word, code, reason) != 0) {
      return fatal(obj_no, "FEED_DEFINITION_SET", reason);
    }
    def.far_forced = word;
    def.expansion_requested = word == "swe";
  }
  const int kind = feed_kind_code(cls);
  // The kind is checked after far_forced has been stored, so a refused class still leaves the new
  // far_forced word in the record.
  if (!kind_built(kind)) return fatal(obj_no, "FEED_DEFINITION_SET", "Class name not found");
  int kind_status = 1;
  switch (kind) {
    case kKindStandard:
      kind_status = standard_feed_set(obj_no, name, cls, slot);
      break;
    case kKindHertzian:
      kind_status = hertzian_feed_set(obj_no, name, cls, slot);
      break;
    case kKindConical:
      kind_status = conical_feed_set(obj_no, name, cls, slot);
      break;
    case kKindGaussian:
      kind_status = gaussian_feed_set(obj_no, name, cls, slot);
      break;
    default:
      return kind_missing(obj_no, "FEED_DEFINITION_SET", kind);
  }
  if (kind_status != 0) return fatal(obj_no, "FEED_DEFINITION_SET", "Object not set");
  if (objio::is_defined(tree, "ground_plane")) {
    std::string word, reason;
    int on = 0;
    if (read_choice(tree, kGroundPlaneRead, kOnOff, word, on, reason) != 0) {
      return fatal(obj_no, "FEED_DEFINITION_SET", reason);
    }
    core::write_log(on != 0 ? "Feed element is mounted in infinite ground plane"
                            : "Feed element is not mounted in ground plane");
    def.ground_plane = word;
  }
  // Recomputed on each set that gets this far, from the stored word, even when ground_plane was
  // not given this time. The limits lie slightly above pi/2 and pi, so a point exactly on the
  // horizon (1.5707963) is still inside the ground-plane limit of 1.5708120 and rounding does not
  // zero its field.
  def.theta_max = def.ground_plane == "on" ? kThetaMaxGround : kThetaMaxFree;
  // The expansion coefficients belong to the attributes as they were before this set. Keys, store
  // and valid flag are reset together so that a stale set is not taken for the new pattern;
  // def.coef itself is not cleared, only marked invalid.
  def.coef_freq_obj = 0;
  def.coef_freq_index = 0;
  clear_feed_swe_coef(def.store);
  def.coefficients_valid = false;
  // The pattern's power is normalised over its radiating range, which the
  // ground plane read after the kind's attributes may just have changed.
  if (kind == kKindStandard && standard_feed_renormalise(obj_no, slot) != 0) {
    return fatal(obj_no, "FEED_DEFINITION_SET", "Object not set");
  }
  return 0;
}

int feed_def_prepare(int slot, const std::string& cls, FeedDefRecord& def, int freq_obj,
                     int freq_index, PatternFault& fault) {
  // Only the conical kind has work to do per frequency. For it this call must come before
  // feed_def_resolve, which refuses a record whose key_freq_obj is still 0.
  if (feed_kind_code(cls) != kKindConical) return 0;
  return conical_feed_calc(slot, def, freq_obj, freq_index, fault);
}

int feed_def_resolve(const std::string& cls, const FeedDefRecord& def, ResolvedFeed& feed,
                     PatternFault& fault) {
  feed.kind = feed_kind_code(cls);
  // Only "on" sets this flag; "swe" and "nar" leave it false here. theta_max, the expansion fields
  // and the warning pointers are not filled by this function.
  feed.far_forced = def.far_forced == "on";
  switch (feed.kind) {
    case kKindStandard:
      if (!def.stan) return fault.set("STANDARD_FEED_CALC", "Object number does not exist");
      // A borrowed pointer, as for the other kinds: the definition keeps ownership, so the
      // resolved feed must not be used after the feed is deleted or created anew.
      feed.stan = def.stan.get();
      return 0;
    case kKindHertzian:
      if (!def.hertz) return fault.set("HERTZIAN_FEED_CALC", "Object number does not exist");
      feed.hertz = def.hertz.get();
      return 0;
    case kKindGaussian:
      if (!def.gaus) return fault.set("GAUSSIAN_FEED_CALC", "Object number does not exist");
      feed.gaus = def.gaus.get();
      return 0;
    case kKindConical:
      // Evaluated only once the resolving call has normalised it.
      if (!def.coni) return fault.set("CONICAL_FEED_CALC", "Object number does not exist");
      if (def.coni->key_freq_obj == 0) return fault.set("CONICAL_FEED_CALC", "Normalisation error");
      feed.coni = def.coni.get();
      return 0;
    default:
      return fault.set("FEED_DEF_CALC", "Invalid class name");
  }
}

int feed_def_eval(const ResolvedFeed& feed, double kr, double theta, double phi, int near_far, int eh,
                  std::complex<double> e[3], std::complex<double> h[3], PatternFault& fault) {
  // The standard and conical kinds receive neither kr nor near_far, so their pattern depends on
  // direction alone. The Hertzian and Gaussian kinds also take the distance and a far-form flag.
  switch (feed.kind) {
    case kKindStandard:
      if (standard_feed_eval(*feed.stan, theta, phi, eh, e, h, fault) != 0) {
        // PatternFault keeps the first entry, so this text shows only if the kind failed without
        // setting its own; otherwise the call just supplies the status 1.
        return fault.set("FEED_DEF_CALC", "No field calculated");
      }
      return 0;
    case kKindHertzian:
      // A pure evaluation of the record: it needs no lock on the worker threads.
      if (hertzian_feed_eval(*feed.hertz, kr, theta, phi, feed.far_forced || near_far == kFarField, eh, e, h,
                             fault) != 0) {
        return fault.set("FEED_DEF_CALC", "No field calculated");
      }
      return 0;
    case kKindGaussian:
      if (gaussian_feed_eval(*feed.gaus, kr, theta, phi, feed.far_forced || near_far == kFarField, eh, e, h,
                             fault) != 0) {
        return fault.set("FEED_DEF_CALC", "No field calculated");
      }
      return 0;
    case kKindConical:
      if (conical_feed_eval(*feed.coni, theta, phi, eh, e, h, feed.romberg_warning, fault) != 0) {
        return fault.set("FEED_DEF_CALC", "No field calculated");
      }
      return 0;
    default:
      // Also catches a ResolvedFeed that was never resolved, whose kind is still 0.
      return fault.set("FEED_DEF_CALC", "Invalid class name");
  }
}

int feed_def_phase_centre(int obj_no, int freq_obj, int freq_index, core::Vec3& point) {
  (void)freq_obj;
  (void)freq_index;
  std::string cls;
  if (objman::om_get_class(obj_no, cls) != 0) return fatal(obj_no, "FEED_DEF_PHASE_CENTRE", "Class name not found.");
  // The frequency plays no part. Every class other than the Gaussian ones, even a name missing
  // from the table, gets the zero vector and status 0.
  if (feed_kind_code(cls) == kKindGaussian) {
    if (gaussian_feed_phase_centre(obj_no, cls, point) != 0) {
      return fatal(obj_no, "FEED_DEF_PHASE_CENTRE", "Centre not found.");
    }
    return 0;
  }
  point = {0.0, 0.0, 0.0};
  return 0;
}

// The drawing box of a feed definition, asked by the source plots' limits.
// No feed kind draws beyond its coordinate system's axes, so none gives a box
// and the box is left as it is.
void feed_def_plot_limits(int /*slot*/, bool& found, double /*box*/[6]) { found = false; }

double feed_aperture_diameter(int obj_no, int freq_obj, int freq_index, int& status) {
  status = 0;
  const FeedDefRecord* def = feed_def_record_of(obj_no);
  if (def == nullptr) {
    status = fatal(obj_no, "FEED_APERTURE_DIAMETER", "Object number does not exist");
    return 0.0;
  }
  const double d = def->aperture_diameter;
  const double w = def->diameter_wavelengths;
  // With neither diameter given, the negative value is returned before any wavelength query, so a
  // feed without an aperture raises no frequency error.
  if (d < 0.0 && !(w > 0.0)) return d;
  int query = 0;
  const double lambda = basic::wavelen_val(freq_obj, freq_index, query);
  // status stays 0 here. For a diameter given only in wavelengths, d is the negative "not given"
  // value, so callers must test the sign of the result as well as the status.
  if (query != 0) return d;  // the query reported; the diameter stays as given
  // A diameter in metres wins when both are given. With lambda 0.1, d = 0.05 is raised to 0.1 and
  // d = 0.3 stays; with d = -1, w = 3 and lambda 0.02 the result is 0.06.
  return d >= 0.0 ? std::max(d, lambda) : w * lambda;
}

int feed_def_get_max_mn(int obj_no, int& status) {
  status = 0;
  const FeedDefRecord* def = feed_def_record_of(obj_no);
  if (def == nullptr) {
    status = fatal(obj_no, "FEED_DEF_GET_MAX_MN", "Illegal class name");
    // 0 is only a filler on failure; status is what tells it apart from a real maximum of 0.
    return 0;
  }
  return std::max(def->coef.mmax, def->coef.nmax);
}

int feed_def_get_swe_coef(int obj_no, const SweCoef*& coef) {
  const FeedDefRecord* def = feed_def_record_of(obj_no);
  if (def == nullptr) return fatal(obj_no, "FEED_DEF_GET_SWE_COEF", "Illegal class name");
  // Points into the record and copies nothing: it is valid while the definition exists, and its
  // contents follow later changes to the set in use. On failure the caller's pointer is left as it
  // was.
  coef = &def->coef;
  return 0;
}

}  // namespace vexil::sources
