// sources/feed_definition.hpp — the feed definition (level 3 of a feed's class
// path): the attributes all pattern kinds share, the expansion state, the kind
// table and the dispatch of one pattern evaluation to the kind.
//
// Thread contract: create, delete, set, feed_def_resolve and the queries are
// main-thread only. feed_def_eval only reads the ResolvedFeed it is given (and
// the kind record it points to; it writes only the loop's Romberg warning, an
// atomic) and is safe from any thread while nothing sets or deletes the feed;
// it never reports: a failure comes back as a PatternFault for the caller to
// report (after the loop, on the main thread).
#pragma once
#include <complex>
#include <memory>
#include <string>

#include "core/constants.hpp"
#include "core/vectors.hpp"
#include "sources/source.hpp"
#include "sources/swe_coef_store.hpp"

namespace vexil::sources {

struct StanRecord;
struct SphereWarning;
struct HertzRecord;
struct GausRecord;
struct ConiRecord;
struct RombergWarning;

// What failed in a pattern evaluation: routine tag and text (static strings).
struct PatternFault {
  const char* tag = nullptr;
  const char* text = nullptr;
  // Keeps the first (innermost) failure; returns status 1 for the caller.
  int set(const char* t, const char* x) {
    if (tag == nullptr) {
      tag = t;
      text = x;
    }
    return 1;
  }
};
// Reports a fault FATAL on the object (main thread); returns 1.
int report_pattern_fault(int obj_no, const PatternFault& fault);

// Pattern evaluation codes.
inline constexpr int kNearField = 1;
inline constexpr int kFarField = 2;

// Kind codes of the kind table.
inline constexpr int kKindConical = 4;
inline constexpr int kKindStandard = 6;
inline constexpr int kKindGaussian = 12;
inline constexpr int kKindHertzian = 14;

// theta_max with and without the ground plane (1.00001 pi/2 and 1.00001 pi).
inline constexpr double kThetaMaxGround = 1.5708120347581647;
inline constexpr double kThetaMaxFree = 3.1416240695163293;

// A feed resolved for evaluation: its kind, the kind's record and the
// radiating range. Made on the main thread before a loop and only read while
// the loop evaluates it.
struct ResolvedFeed {
  int kind = 0;                       // kind code of the pattern
  const StanRecord* stan = nullptr;   // kKindStandard: the simple tapered pattern
  const HertzRecord* hertz = nullptr; // kKindHertzian: the Hertzian dipole
  const GausRecord* gaus = nullptr;   // kKindGaussian: the Gaussian beam
  const ConiRecord* coni = nullptr;   // kKindConical: the circular waveguide, normalised
  bool far_forced = false;            // far_forced "on": far form at every distance
  double theta_max = 0.0;             // |theta| beyond it gives zero field
  // Expansion route: the coefficient set in use (nullptr: direct route), the
  // evaluation code far_forced imposes (0: the caller's) and the once-only
  // near-field warning shared by all feeds.
  const SweCoef* swe = nullptr;
  int forced_code = 0;
  SphereWarning* sphere_warning = nullptr;
  // The Romberg warning of the loop that evaluates the feed (the loop sets it
  // after resolving and sends it afterwards; nullptr: not kept).
  RombergWarning* romberg_warning = nullptr;
};

struct FeedDefRecord {
  double theta_max = core::kTwoPi;        // |theta| beyond it gives zero field
  double aperture_diameter = -1.0;        // m; -1 not given
  double diameter_wavelengths = -1.0;     // -1 not given
  std::string far_forced = "off";         // on, off, nar, swe (kept until far_forced is given again)
  std::string ground_plane = "off";       // on, off
  bool frequency_dependent = true;
  bool expansion_requested = false;       // far_forced "swe"
  bool coefficients_valid = false;
  int coef_freq_obj = 0;                  // keys of the set in use
  int coef_freq_index = 0;
  SweCoef coef;                           // set in use
  SweCoefStore store;
  std::unique_ptr<StanRecord> stan;       // simple tapered pattern
  std::unique_ptr<HertzRecord> hertz;     // Hertzian dipole
  std::unique_ptr<GausRecord> gaus;       // Gaussian beam
  std::unique_ptr<ConiRecord> coni;       // circular waveguide
  FeedDefRecord();
  ~FeedDefRecord();
};

// Refuses every word ("invalid message").
int feed_definition_message(int obj_no, const std::string& name, const std::string& cls,
                            const std::string& message);
int feed_definition_create(int obj_no, const std::string& name, const std::string& cls);
int feed_definition_del(int obj_no, const std::string& cls);
// "far_forced", the kind's attributes, "ground_plane"; theta_max; expansion reset.
int feed_definition_set(int obj_no, const std::string& name, const std::string& cls);
// Kind code of a class name (0: not in the table).
int feed_kind_code(const std::string& cls);
// Prepares the kind of def (class name cls) for evaluations at (freq_obj,
// freq_index) on the resolving call: the waveguide normalises its pattern for
// the frequency. 0, or 1 with the fault set.
int feed_def_prepare(int slot, const std::string& cls, FeedDefRecord& def, int freq_obj,
                     int freq_index, PatternFault& fault);
// Fills the kind and the kind's record of feed from the class name cls of the
// feed-definition record def.
int feed_def_resolve(const std::string& cls, const FeedDefRecord& def, ResolvedFeed& feed,
                     PatternFault& fault);
// E, H as (r, theta, phi) components in the feed's frame, by the resolved kind.
int feed_def_eval(const ResolvedFeed& feed, double kr, double theta, double phi, int near_far, int eh,
                  std::complex<double> e[3], std::complex<double> h[3], PatternFault& fault);
int feed_def_phase_centre(int obj_no, int freq_obj, int freq_index, core::Vec3& point);
void feed_def_plot_limits(int slot, bool& found, double box[6]);
// max(D, lambda) for a given diameter D, w lambda for a diameter in wavelengths w, else -1.
double feed_aperture_diameter(int obj_no, int freq_obj, int freq_index, int& status);
int feed_def_get_max_mn(int obj_no, int& status);
int feed_def_get_swe_coef(int obj_no, const SweCoef*& coef);

// Feed-definition record of a feed object (nullptr when it has none).
FeedDefRecord* feed_def_record_of(int obj_no);
// Feed-definition record of the feed in source slot (nullptr when none).
FeedDefRecord* feed_def_record_at(int slot);
// Reports text FATAL under tag on the object; returns 1.
int feed_kind_fatal(int obj_no, const char* tag, const std::string& text);
// Reports a kind's failed set (FATAL under tag) and leaves the object
// incomplete; returns 1.
int feed_kind_set_failed(int obj_no, const char* tag, const std::string& reason);
// Marks the object complete or incomplete at the end of a kind's set; 1 with
// the reason when the object table refuses.
int feed_kind_mark_complete(int obj_no, bool complete, std::string& reason);
// Logs the heading line of a kind's set on the object.
void feed_kind_set_heading(const std::string& name, const std::string& cls, const char* heading);

// The create of a kind: a new record (member) in the feed definition in slot,
// which is returned; "Incorrect class" under tag and nullptr unless class_ok
// and the definition is there.
template <class R>
FeedDefRecord* feed_kind_record_create(int obj_no, bool class_ok, int slot, std::unique_ptr<R> FeedDefRecord::*member,
                           const char* tag) {
  FeedDefRecord* def = feed_def_record_at(slot);
  if (!class_ok || def == nullptr) {
    feed_kind_fatal(obj_no, tag, "Incorrect class");
    return nullptr;
  }
  def->*member = std::make_unique<R>();
  return def;
}

// The delete of a kind: frees the kind's record (member) of the feed
// definition in slot. wrong_class unless class_ok; missing when the record is
// not there.
template <class R>
int feed_kind_record_del(int obj_no, bool class_ok, int slot, std::unique_ptr<R> FeedDefRecord::*member,
                         const char* tag, const char* missing, const char* wrong_class = "Incorrect class") {
  if (!class_ok) return feed_kind_fatal(obj_no, tag, wrong_class);
  FeedDefRecord* def = feed_def_record_at(slot);
  if (def == nullptr || !(def->*member)) return feed_kind_fatal(obj_no, tag, missing);
  (def->*member).reset();
  return 0;
}

// The set of a kind: with class_ok and the kind's record (member) there, the
// heading line and steps(source, definition, record, reason), 0 when they
// succeed. Otherwise feed_kind_set_failed with the reason: wrong_class for
// another class, missing when a record is not there, else what the steps left.
template <class R, class Steps>
int feed_kind_set(int obj_no, const std::string& name, const std::string& cls, bool class_ok, int slot,
                  std::unique_ptr<R> FeedDefRecord::*member, const char* heading, const char* tag,
                  const char* wrong_class, const char* missing, Steps&& steps) {
  std::string reason = class_ok ? missing : wrong_class;
  SourceRecord* source = source_record_at(slot);
  FeedDefRecord* def = feed_def_record_at(slot);
  if (class_ok && source != nullptr && def != nullptr && def->*member) {
    feed_kind_set_heading(name, cls, heading);
    if (steps(*source, *def, *(def->*member), reason) == 0) return 0;
  }
  return feed_kind_set_failed(obj_no, tag, reason);
}

}  // namespace vexil::sources
