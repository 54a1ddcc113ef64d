// sources/conical_feed.cpp — the fundamental-mode circular waveguide kind: its
// attributes and mode tables, the per-frequency power normalisation (main
// thread, on the resolving call) and the pattern as a sum of TE11 mode
// radiations.
#include "sources/conical_feed.hpp"

#include <cmath>
#include <vector>

#include "basic/class_support.hpp"
#include "basic/surface_kinds.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "sources/feed.hpp"
#include "sources/source.hpp"
#include "sources/source_input.hpp"
#include "sources/swe_coef_store.hpp"

namespace vexil::sources {

namespace {

using C = std::complex<double>;
// The create, delete and set entry points compare the trimmed class name with this text and hand
// the outcome to the shared feed helpers, so it must match the class name exactly.
constexpr char kClass[] = "fundamental_mode_circular_waveguide";
// pi/2 times 1.0001: beyond it a feed in a ground plane radiates nothing.
constexpr double kGroundLimit = 1.570953406427576;

std::string g14(double v) { return core::trim_right(core::fmt_g(v, 14, 6)); }

// The mode tables of the polarisations: rotation and phase (degrees) of each
// row, amplitude 1.
struct PolarisationTable {
  // Text that table_of compares with the attribute word; only the first count entries of rotation
  // and phase are read, the second entry of a linear row is filler.
  const char* word;
  int count;
  double rotation[2];
  double phase[2];
};
// The circular rows combine the two linear ones: rhc is the linear_x mode (rotation -90) plus the
// linear_y mode (rotation 0) delayed to phase -90, and lhc differs only in the sign of that phase.
constexpr PolarisationTable kTables[] = {
    {"linear_x", 1, {-90.0, 0.0}, {0.0, 0.0}},
    {"linear_y", 1, {0.0, 0.0}, {0.0, 0.0}},
    {"rhc", 2, {-90.0, 0.0}, {0.0, -90.0}},
    {"lhc", 2, {-90.0, 0.0}, {0.0, 90.0}},
};

// The word attributes: mode_power_normalization (echoed in lower case) and
// the polarisation (lower case, cut to 8 characters).
constexpr Choice kOnOff[] = {{"on", 1}, {"off", 0}};
constexpr ChoiceRead kModePowerRead{.attribute = "mode_power_normalization",
                                    .label = " mode power normalization is : ",
                                    .no_choice = "Wrong mode_power_normalization definition, use on or off",
                                    .echo = ChoiceRead::lowered,
                                    .blank_before = false};
// The width of 8 is just the length of linear_x and linear_y, the longest words in kTables, so a
// longer word here would be cut and no longer match its row.
constexpr ChoiceRead kPolarisationRead{.attribute = "polarisation",
                                       .label = " Main polarisation is : ",
                                       .no_choice = "Wrong polarisation definition",
                                       .echo = ChoiceRead::lowered,
                                       .blank_before = false,
                                       .width = 8};

// A null result is not an error for fundamental_mode_set: it then leaves the mode table as it
// stands.
const PolarisationTable* table_of(const std::string& word) {
  for (const PolarisationTable& t : kTables)
    if (word == t.word) return &t;
  return nullptr;
}

// Forces conical_feed_calc to normalise again on its next call. Whatever changes the mode
// coefficients, the aperture or the horn length has to call it, since the keys record only
// frequency, update time and ground plane. A new phase_displacement needs no call:
// conical_feed_func applies it as a pure phase at evaluation, which leaves the modulus of the
// field unchanged.
void clear_keys(ConiRecord& coni) {
  coni.key_freq_obj = 0;
  coni.key_freq_index = 0;
  coni.key_time = 0;
}

// Makes the mode table of t and echoes it.
void make_modes(ConiRecord& coni, const PolarisationTable& t) {
  coni.mode_count = t.count;
  coni.max_m = 1;
  core::write_log(" ");
  core::write_log(" number of cylindrical modes : " + core::fmt_count(t.count, 4));
  core::write_log(" ");
  core::write_log("   NO.   TYPE   AMPLITUDE    PHASE   DIRECTION");
  for (int l = 0; l < t.count; ++l) {
    ConiMode& mode = coni.modes[l];
    // Starts from the default member values, so type, m, n and amplitude come from ConiMode itself
    // and nothing of an earlier polarisation survives in the row.
    mode = ConiMode{};
    mode.phase = t.phase[l];
    mode.rotation_degrees = t.rotation[l];
    core::write_log("   " + core::fmt_i(l + 1, 2) + "    " + mode.type + core::fmt_i(mode.m, 1) +
                    core::fmt_i(mode.n, 1) + "    " + core::fmt_f(mode.amplitude, 7, 4) + "   " +
                    core::fmt_f(mode.phase, 7, 2) + "   " + core::fmt_f(mode.rotation_degrees, 7, 2));
    // The complex amplitude as given, for instance amplitude 1 at -90 degrees gives -j. normalise
    // reads it and never changes it, which lets every new frequency start from the same value.
    mode.a = std::polar(mode.amplitude, mode.phase * core::kDegree);
    mode.rotation = mode.rotation_degrees * core::kDegree;
    // The working coefficient used by the mode sum; it equals a only until normalise rescales it.
    mode.c = mode.a;
  }
}

// The obsolete attributes: their warning when a value other than the fixed one is given.
void obsolete_warning(int obj_no, const char* first, const char* last) {
  core::write_log(" ");
  core::kal_lsi_error_line_add(first);
  core::kal_lsi_error_line_add("is now an obsolete option");
  core::kal_lsi_error_line_add(last);
  objman::om_error(obj_no, "CONICAL_FEED_SET", "WARNING", "-------");
}

// Returns 0 with value set, or 1 with reason set and value untouched, so a refused attribute
// leaves the length stored in the record as it was.
int read_length(objio::object_structure& tree, const char* attribute, const char* label, double& value,
                std::string& reason) {
  double read = 0.0;
  if (!basic::surface_echo_length(tree, attribute, label, "  and in SI units         : ", read)) {
    reason = "Object not set";
    return 1;
  }
  // The horn's lengths are squared (axial length, minimum sphere): their
  // squares must be ordinary numbers.
  if (!std::isfinite(read * read)) {
    // A length of 1e160 is itself a valid double, but its square overflows to infinity and is
    // refused here.
    reason = std::string("The ") + attribute + " gives a horn geometry beyond the range of numbers in object: ";
    return 1;
  }
  value = read;
  return 0;
}

// Reads only the attributes that are defined, so the others keep the values of earlier sets. The
// first failing step returns 1 with its reason, and what previous steps stored is not undone here.
int set_steps(int obj_no, SourceRecord& source, FeedDefRecord& def, ConiRecord& coni, std::string& reason) {
  objio::object_structure& tree = source.attributes;
  bool aperture_changed = false;
  if (objio::is_defined(tree, "aperture_radius")) {
    // Cleared before the read, so that a refused radius leaves the feed without a valid aperture
    // and conical_feed_calc rejects it instead of using the old radius.
    coni.aperture_radius_given = false;
    double value = 0.0;
    if (read_length(tree, "aperture_radius", " Circular aperture radius : ", value, reason) != 0) return 1;
    if (!(value > 0.0)) {
      reason = "aperture_radius must be greater than zero";
      return 1;
    }
    coni.aperture_radius = value;
    coni.aperture_radius_given = true;
    aperture_changed = true;
  }
  if (objio::is_defined(tree, "flare_length")) {
    if (read_length(tree, "flare_length", " flare_length             : ", coni.flare_length, reason) != 0) return 1;
    aperture_changed = true;
  }
  if (objio::is_defined(tree, "phase_displacement") &&
      read_length(tree, "phase_displacement", " phase_displacement       : ", coni.phase_displacement,
                  reason) != 0) {
    return 1;
  }
  if (objio::is_defined(tree, "dielectric_constant")) {
    double value = 1.0;
    std::string unused;
    if (objio::get_gen_att(tree, "dielectric_constant", value, unused) != 0) {
      reason = "Object not set";
      return 1;
    }
    // A value of exactly 1 passes silently; another value only produces the warning, as it is not
    // stored and the set goes on.
    if (value != 1.0) {
      obsolete_warning(obj_no, "The dielectric_constant", "the dielectric_constant is fixed to unity");
    }
  }
  if (objio::is_defined(tree, "reflection_coefficient")) {
    std::vector<double> values;
    std::vector<std::string> texts;
    int count = 0;
    if (objio::get_seq_att(tree, "reflection_coefficient", values, texts, count) != 0) {
      reason = "Object not set";
      return 1;
    }
    if (count > 0 && !values.empty() && values[0] != 0.0) {
      obsolete_warning(obj_no, "The reflection coefficient", "the reflection coefficient is fixed to zero");
    }
  }
  if (objio::is_defined(tree, "mode_power_normalization")) {
    std::string word;
    int on = 0;
    if (read_choice(tree, kModePowerRead, kOnOff, word, on, reason) != 0) return 1;
    coni.mode_power_normalization = on != 0;
    // The switch decides how normalise scales each mode, so coefficients made under the old
    // setting must not be reused.
    clear_keys(coni);
  }
  // Called even when no polarisation is given, because the first set has to build the default mode
  // table. It reports its own detailed reason, so only a general one is passed on here.
  if (fundamental_mode_set(obj_no, tree, coni) != 0) {
    reason = "Error in mode definition";
    return 1;
  }
  // Kept in the record rather than in a local, so a radius given before the frequency or the
  // coordinate system is still processed by the later set that completes the feed.
  if (aperture_changed) coni.aperture_due = true;
  const bool complete = coni.aperture_radius_given && source.frequency != 0 && source.coor_sys != 0;
  // The horn's axial length and the aperture diameter follow the aperture
  // when the feed is complete (also when it becomes complete in a later set).
  if (complete && coni.aperture_due) {
    const double a = coni.aperture_radius;
    core::write_log(" ");
    // This test also keeps the square root below from a negative argument. The value -1 marks a
    // plain waveguide, for which normalise sets k_lax to 0. With a = 0.03 and flare_length = 0.05
    // the axial length is 0.04.
    if (coni.flare_length <= a) {
      core::write_log(" A waveguide is considered");
      coni.axial_length = -1.0;
    } else {
      coni.axial_length = std::sqrt(coni.flare_length * coni.flare_length - a * a);
      core::write_log(" Axial length of horn : " + g14(coni.axial_length) + " meter");
    }
    def.aperture_diameter = 2.0 * a;
    clear_keys(coni);
    coni.aperture_due = false;
  }
  return feed_kind_mark_complete(obj_no, complete, reason);
}

// The modes' radiation summed with the amplitudes
// c_l (mode < 0) or mode `mode` alone with amplitude 1.
int mode_sum(const ConiRecord& coni, double theta, double phi, int mode, C e[3], CylModeFault& issue) {
  // Zeroed first and filled only after the loop, so a failing mode or a direction behind the
  // ground plane leaves a zero field, not a partial sum. The radial component e[0] stays zero.
  e[0] = e[1] = e[2] = 0.0;
  const bool ground = coni.key_ground_plane;
  if (ground && std::fabs(theta) > kGroundLimit) return 0;
  CylModeContext ctx;
  ctx.cos_theta = std::cos(theta);
  ctx.sin_theta = std::sin(theta);
  const double ct = ctx.cos_theta;
  const CylWaveguide wg{coni.aperture_radius, coni.ka, coni.k_lax};
  // A negative mode selects all rows, with first 0 and last mode_count - 1; otherwise the loop
  // runs once, for that row.
  const int first = mode < 0 ? 0 : mode, last = mode < 0 ? coni.mode_count - 1 : mode;
  C e_theta = 0.0, e_phi = 0.0;
  for (int l = first; l <= last; ++l) {
    const ConiMode& row = coni.modes[l];
    ctx.m = row.m;
    ctx.n = row.n;
    // The rotation turns the mode about the axis: with m = 1 and rotation -90 degrees, psi is phi
    // + 90 degrees.
    const double psi = row.m * (phi - row.rotation);
    double xi = 0.0;
    C a, b;
    const bool te = row.type[0] == 'T' && row.type[1] == 'E';
    const int status = te ? tecyl(ctx, psi, wg, coni.axial_length, xi, a, b, issue)
                          : tmcyl(ctx, psi, wg, coni.axial_length, xi, a, b, issue);
    if (status != 0) return 1;
    const double g = std::sqrt(xi);
    const C c = mode < 0 ? row.c : C(1.0, 0.0);
    e_theta += c * a * (1.0 / g + g * ct);
    e_phi -= c * b * (g + ct / g);
    // Adds the same mode with the sign of g reversed relative to 1/g in the theta term. The two
    // contributions add up to 2 c a / g for theta and -2 c b ct / g for phi, so the phi component
    // vanishes at theta = 90 degrees, along the ground plane. With g = 1 and ct = 0.5, theta gets
    // 1.5 + 0.5 = 2 and phi gets -1.5 + 0.5 = -1, times c a and c b.
    if (ground) {
      e_theta += c * a * (1.0 / g - g * ct);
      e_phi += c * b * (g - ct / g);
    }
  }
  e[1] = e_theta;
  e[2] = e_phi;
  return 0;
}

// A pattern function of feed_power over the record on the main thread: a
// failing mode is reported at once (its lines), a Romberg warning is kept in
// warning.
int power_of(const ConiRecord& coni, int mode, double d_theta, int n_theta, int n_phi, RombergWarning& warning,
             double& power) {
  // The two cases differ in scale: the full pattern carries the factor k / (4 pi) of
  // conical_feed_func, a single mode does not. normalise makes up for this in its mode
  // coefficients. The references captured here are valid only during the feed_power call below.
  const PatternFunction pattern = [&coni, mode, &warning](double theta, double phi, C e[3]) {
    CylModeFault issue;
    const int status = mode < 0 ? conical_feed_func(coni, theta, phi, e, issue)
                                : conical_feed_mode_func(coni, theta, phi, mode, e, issue);
    warning.note(issue);
    if (status != 0) report_cyl_mode_fault(issue);
    return status;
  };
  return feed_power(pattern, d_theta, n_theta, n_phi, power);
}

// Computes the wave constants, scales the modes and stamps the keys, in that order: the pattern
// functions read k, ka, k_lax and key_ground_plane from the record, so these must be in place
// before the first power_of. The keys come last, so an early return on failure never marks the
// coefficients as valid.
int normalise(const FeedDefRecord& def, ConiRecord& coni, int freq_obj, int freq_index, int t_f,
              RombergWarning& warning, PatternFault& fault) {
  int query = 0;
  const double lambda = basic::wavelen_val(freq_obj, freq_index, query);
  // Written as a negated comparison so that a NaN wavelength is refused too; the power tests below
  // work the same way.
  if (query != 0 || !(lambda > 0.0)) return fault.set("CONICAL_FEED_CALC", "Normalisation error");
  const double a = coni.aperture_radius;
  const double k = core::kTwoPi / lambda;
  const bool ground = def.ground_plane == "on";
  coni.k = k;
  coni.ka = k * a;
  coni.k_lax = coni.axial_length > 0.0 ? k * coni.axial_length : 0.0;
  coni.key_ground_plane = ground;
  // The angular step shrinks as the aperture grows in wavelengths. For a equal to one wavelength
  // it is 0.125 rad, giving count = trunc(1 + 50.27) = 51 and a final step of pi / 50; with a
  // ground plane count is 26, raised to 27, and the step is pi / 52.
  const double d_theta0 = lambda / (8.0 * a);
  double count = std::trunc(1.0 + (ground ? core::kPi : core::kTwoPi) / d_theta0);
  if (!(count >= 3.0)) count = 3.0;
  // The limit must come before the conversion, since converting a double outside the range of int
  // is undefined.
  if (count > 1e6) count = 1e6 + 1;  // an aperture of some 10^5 wavelengths at most
  int n_theta = static_cast<int>(count);
  // An odd number of points gives an even number of intervals.
  if (n_theta % 2 == 0) ++n_theta;
  const int n_phi = std::max(2, 2 * coni.max_m + 2);
  // With a ground plane the points cover theta from 0 to pi / 2, otherwise from 0 to pi.
  const double d_theta = ground ? core::kPi / (2.0 * (n_theta - 1)) : core::kPi / (n_theta - 1);
  for (int l = 0; l < coni.mode_count; ++l) {
    ConiMode& row = coni.modes[l];
    // Restarting from a keeps the scaling of an earlier frequency from accumulating. With mode
    // power normalisation off, this is the value that enters the total.
    row.c = row.a;
    if (!coni.mode_power_normalization) continue;
    double p = 0.0;
    if (power_of(coni, l, d_theta, n_theta, n_phi, warning, p) != 0) {
      return fault.set("CONICAL_FEED_CALC", "Normalisation error");
    }
    if (!(p > 0.0)) return fault.set("CONICAL_FEED_CALC", "No power in feed");
    // Divides by the root of the mode's own power and by the k / (4 pi) that conical_feed_func
    // will apply later, so a sets the share of each mode whatever its natural power. For k = 2 pi
    // and p = 4 the factor is 4 pi / (2 pi * 2) = 1.
    row.c = core::kFourPi * row.a / (k * std::sqrt(p));
  }
  double p = 0.0;
  if (power_of(coni, -1, d_theta, n_theta, n_phi, warning, p) != 0) {
    return fault.set("CONICAL_FEED_CALC", "Normalisation error");
  }
  if (!(p > 0.0)) return fault.set("CONICAL_FEED_CALC", "Normalisation power is zero");
  const double root = std::sqrt(p);
  // One common divisor brings the whole pattern to unit power and preserves the ratios between
  // modes: a total of 4 halves every coefficient.
  for (int l = 0; l < coni.mode_count; ++l) coni.modes[l].c /= root;
  coni.key_freq_obj = freq_obj;
  coni.key_freq_index = freq_index;
  coni.key_time = t_f;
  return 0;
}

}  // namespace

int conical_feed_create(int obj_no, const std::string& name, const std::string& cls, int slot) {
  if (feed_kind_record_create(obj_no, core::trim(cls) == kClass, slot, &FeedDefRecord::coni,
                              "CONICAL_FEED_CREATE") == nullptr) {
    return 1;
  }
  core::mess_log(name, cls, "Object created");
  return 0;
}

int conical_feed_del(int obj_no, const std::string& cls, int slot) {
  return feed_kind_record_del(obj_no, core::trim(cls) == kClass, slot, &FeedDefRecord::coni, "CONICAL_FEED_DEL",
                              "Object not deleted", "Object not deleted");
}

int conical_feed_set(int obj_no, const std::string& name, const std::string& cls, int slot) {
  return feed_kind_set(obj_no, name, cls, core::trim(cls) == kClass, slot, &FeedDefRecord::coni,
                       "Definition of conical feed", "CONICAL_FEED_SET", "Incorrect class", "Incorrect class",
                       [obj_no](SourceRecord& source, FeedDefRecord& def, ConiRecord& coni, std::string& reason) {
                         return set_steps(obj_no, source, def, coni, reason);
                       });
}

// Chooses the table in two steps: linear_x when the record has no modes yet, then the given
// polarisation in its place. If neither applies the modes are left alone, so a set that changes
// other attributes does not reset them.
int fundamental_mode_set(int obj_no, objio::object_structure& tree, ConiRecord& coni) {
  const PolarisationTable* table = nullptr;
  if (coni.mode_count == 0) table = table_of("linear_x");
  if (objio::is_defined(tree, "polarisation")) {
    std::string word, reason;
    int code = 0;
    if (read_choice(tree, kPolarisationRead, kPolarisationChoices, word, code, reason) != 0) {
      basic::report_fatal(obj_no, "FUNDAMENTAL_MODE_SET", reason);
      return 1;
    }
    coni.polarisation = word;
    table = table_of(word);
    // make_modes puts the unnormalised amplitudes back into the rows, so the old normalisation no
    // longer holds.
    clear_keys(coni);
  }
  if (table != nullptr) make_modes(coni, *table);
  return 0;
}

int conical_feed_sample(int obj_no, const FeedDefRecord& def, int freq_obj, int freq_index, int& n_theta,
                        int& n_phi) {
  int query = 0;
  const double lambda = basic::wavelen_val(freq_obj, freq_index, query);
  if (query != 0 || !def.coni) {
    basic::report_fatal(obj_no, "CONICAL_FEED_SAMPLE", " ");
    return 1;
  }
  const ConiRecord& coni = *def.coni;
  // The radius is that of the sphere about the origin that encloses the rim of an aperture disc
  // displaced along the axis: 0.03 and 0.04 give 0.05. A negative result means the size was
  // refused.
  const int n = swe_coef_max_n_mode(std::hypot(coni.aperture_radius, coni.phase_displacement), lambda);
  if (n < 0) {
    // Named by the larger of the two lengths that make the sphere's radius.
    const bool aperture = std::fabs(coni.aperture_radius) >= std::fabs(coni.phase_displacement);
    return swe_radius_refused(obj_no, "CONICAL_FEED_SAMPLE", aperture ? "aperture_radius" : "phase_displacement",
                              std::hypot(coni.aperture_radius, coni.phase_displacement) / lambda);
  }
  // One more theta sample than the highest mode index; for phi, a largest order of 1 gives 4.
  n_theta = n + 1;
  n_phi = std::max(4, 2 * coni.max_m + 2);
  return 0;
}

// Must succeed for a frequency before conical_feed_eval is used at it, because the evaluation
// takes k and the mode coefficients from the record without checking the keys.
int conical_feed_calc(int slot, FeedDefRecord& def, int freq_obj, int freq_index,
                      PatternFault& fault) {
  const SourceRecord* source = source_record_at(slot);
  if (source == nullptr || !def.coni) return fault.set("CONICAL_FEED_CALC", "Object number does not exist");
  if (source->frequency != 0 && source->frequency != freq_obj) {
    return fault.set("CONICAL_FEED_CALC", "Inconsistency of frequencies.");
  }
  ConiRecord& coni = *def.coni;
  if (!coni.aperture_radius_given || !(coni.aperture_radius > 0.0)) {
    return fault.set("CONICAL_FEED_CALC", "aperture_radius must be greater than zero");
  }
  // The normalisation is kept for its frequency keys, its ground plane and as
  // long as the frequency object has not been updated since (a new frequency
  // list under the same keys gives another k).
  int t_f = 0, refs = 0;
  // If the update time cannot be read, 0 is used and the other keys decide alone.
  if (objman::om_get_updtime_r(freq_obj, t_f, refs) != 0) t_f = 0;
  if (coni.key_freq_obj == freq_obj && coni.key_freq_index == freq_index && t_f <= coni.key_time &&
      coni.key_ground_plane == (def.ground_plane == "on")) {
    return 0;
  }
  // Done before normalise, which overwrites the record in place, so the old keys never stand
  // beside half-made values.
  clear_keys(coni);
  RombergWarning warning;
  const int status = normalise(def, coni, freq_obj, freq_index, t_f, warning, fault);
  if (status != 0) clear_keys(coni);
  conical_feed_send_warning(warning);
  return status;
}

int conical_feed_mode_func(const ConiRecord& coni, double theta, double phi, int mode, C e[3],
                           CylModeFault& issue) {
  // An index outside the table gives a zero field and success, not a fault. The test for negative
  // values matters as well, since mode_sum would take them as a request for the sum of all modes.
  if (mode < 0 || mode >= coni.mode_count) {
    e[0] = e[1] = e[2] = 0.0;
    return 0;
  }
  return mode_sum(coni, theta, phi, mode, e, issue);
}

int conical_feed_func(const ConiRecord& coni, double theta, double phi, C e[3], CylModeFault& issue) {
  if (mode_sum(coni, theta, phi, -1, e, issue) != 0) return 1;
  // The aperture at z = -d, on-axis phase 0.
  const double ct = std::cos(theta);
  // Zero on the axis and growing with the angle: at 90 degrees a displacement of a quarter
  // wavelength gives pi / 2.
  const double arg = coni.k * coni.phase_displacement * (1.0 - ct);
  // The modulus is k / (4 pi) in every direction; only the phase depends on theta.
  const C factor = C(0.0, coni.k / core::kFourPi) * C(std::cos(arg), std::sin(arg));
  e[1] *= factor;
  e[2] *= factor;
  return 0;
}

// Only reads the record and reports trouble through warning and fault, without writing messages
// itself; warning may be null.
int conical_feed_eval(const ConiRecord& coni, double theta, double phi, int eh, C e[3], C h[3],
                      RombergWarning* warning, PatternFault& fault) {
  CylModeFault issue;
  const int status = conical_feed_func(coni, theta, phi, e, issue);
  if (warning != nullptr) warning->note(issue);
  if (status != 0) return fault.set("CONICAL_FEED_FUNC", "No mode field calculated");
  // The magnetic field is the radial unit vector crossed with e, in the same scale as e. For eh
  // equal to 1 it is not wanted and h is left untouched.
  if (eh != 1) {
    h[0] = 0.0;
    h[1] = -e[2];
    h[2] = e[1];
  }
  return 0;
}

void conical_feed_send_warning(RombergWarning& warning) {
  // Reads and clears the note in one step, so a second call reports nothing until a new warning is
  // noted.
  const int warned = warning.mode.exchange(0);
  if (warned != 0) report_cyl_mode_warning(warned == 1);
}

}  // namespace vexil::sources
