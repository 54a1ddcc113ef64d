// sources/standard_feed.cpp — the simple tapered pattern kind: its attributes,
// the power normalisation by Romberg integration, and the pattern itself.
#include "sources/standard_feed.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "basic/class_support.hpp"
#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "sources/feed.hpp"
#include "sources/source.hpp"
#include "sources/source_input.hpp"
#include "sources/swe_coef_store.hpp"

namespace vexil::sources {

namespace {

constexpr char kClass[] = "simple_tapered_pattern";
// 0.368 in single precision: the diameter (in wavelengths) of a feed whose taper
// is -1 dB at sin(theta_t) = 0.368.
constexpr double kDiameterFactor = static_cast<double>(0.368f);
// Amplitude exponents (log10) at or below this give exact zeros, not denormals.
constexpr double kSmallestExponent = -30.0;

std::string g14(double v) { return core::trim_right(core::fmt_g(v, 14, 6)); }

// Upper limit of the normalisation integral.
double normalisation_limit(const FeedDefRecord& def, const StanRecord& stan) {
  const double theta_t = stan.taper_angle * core::kDegree;
  // The plane that falls off more slowly decides the limit, so that the other plane has dropped at
  // least as far there.
  const double t_max = std::max(stan.taper_zx, stan.taper_zy);
  // A pattern that does not fall off radiates over the whole radiating range.
  if (t_max >= 0.0) return std::min(core::kPi, def.theta_max);
  // The dB value grows with the square of the angle, so this is where the slower plane reaches -40
  // dB. A taper of -12 dB at 30 degrees gives 30 * sqrt(40/12), about 54.8 degrees; pi caps it for
  // weak tapers.
  return std::min(core::kPi, theta_t * std::sqrt(-40.0 / t_max));
}

// Largest power ratio of a pattern to its on-axis power, as a power of 10.
constexpr double kMaxPowerExponent = 200.0;

// Norm, half exponents and diameter of a complete pattern.
int normalise(int obj_no, FeedDefRecord& def, StanRecord& stan, std::string& reason) {
  // The angle must be above zero, as its square is divided by below. read_taper_angle ensures
  // this, and set_steps comes here only with an angle given.
  const double theta_t = stan.taper_angle * core::kDegree;
  const double limit = normalisation_limit(def, stan);
  // Chosen so that 10^(fzx * theta^2) is the power relative to the axis: at theta_t the exponent
  // is taper/10, so -10 dB gives 0.1.
  const double fzx = stan.taper_zx / (10.0 * theta_t * theta_t);
  const double fzy = stan.taper_zy / (10.0 * theta_t * theta_t);
  double previous = 0.0, integral = 0.0;
  int levels = 0;
  // A failed integration is only warned about; the value reached is still used, provided it passes
  // the range checks below.
  if (rmbg([fzx, fzy](double t) { return standard_feed_pow(t, fzx, fzy); }, 0.0, limit, 1e-4, 10,
           4, false, previous, integral, levels) != 0) {
    objman::om_error(obj_no, "STANDARD_FEED_SET", "WARNING", "The power normalisation may be inaccurate");
  }
  // std::norm is the squared magnitude, so this adds the cross-polar power: a level of -20 dB
  // gives a factor of 1.01.
  const double p = integral * (1.0 + std::norm(stan.cross_polar_factor));
  // The pattern's power over the sphere, its largest ratio to the on-axis
  // power (10 to the power peak) and the norm must all be ordinary numbers.
  const double peak = std::max({fzx, fzy, 0.0}) * core::kPi * core::kPi;
  // The negated comparisons also catch NaN. Falling tapers have peak 0; a rise of 20 dB at 10
  // degrees gives an fzx of about 65.7 and a peak near 648, which is refused.
  if (!(peak <= kMaxPowerExponent) || !std::isfinite(p) || !(p > 0.0)) {
    reason = "The taper and cross polar level give a pattern beyond the range of numbers in object: ";
    return 1;
  }
  // Both norms make the integral of |E|^2 over the sphere, up to the limit, equal to 4 pi. The
  // circular formulas in standard_feed_eval carry twice the power of the linear ones for the same
  // norm, hence the smaller value by sqrt(2).
  if (stan.polarisation_code == 1 || stan.polarisation_code == 2) {
    stan.norm = 2.0 / std::sqrt(p);
  } else if (stan.polarisation_code == 3 || stan.polarisation_code == 4) {
    stan.norm = std::sqrt(2.0 / p);
  } else {
    reason = "Wrong polarisation definition";
    return 1;
  }
  // The evaluation needs amplitudes, not powers, so the exponents are halved once here.
  stan.half_fzx = fzx / 2.0;
  stan.half_fzy = fzy / 2.0;
  // Kept so that standard_feed_renormalise can tell whether the limit has moved since.
  stan.normalised_theta_max = limit;
  def.diameter_wavelengths = 1.0;
  // The steeper plane sets the diameter, as a faster taper needs a larger aperture. With -12 dB at
  // 30 degrees it is 0.368 * sqrt(12) / 0.5, about 2.55 wavelengths; a pattern without any fall
  // keeps 1.
  const double t_min = std::min(stan.taper_zx, stan.taper_zy);
  if (t_min < 0.0 && std::sin(theta_t) > 0.0) {
    def.diameter_wavelengths = kDiameterFactor * std::sqrt(-t_min) / std::sin(theta_t);
  }
  // Cleared only on success, so after a refusal the next set tries again.
  stan.normalisation_due = false;
  return 0;
}

// Two values of a sequence attribute.
int read_pair(objio::object_structure& tree, const char* attribute, double& first, double& second) {
  std::vector<double> values;
  std::vector<std::string> texts;
  int count = 0;
  if (objio::get_seq_att(tree, attribute, values, texts, count) != 0 || count < 2) return 1;
  first = values[0];
  second = values[1];
  return 0;
}

// Takes over only the attributes that are defined and leaves the other values in the record alone.
// Each one read marks the normalisation as due, so it is computed once at the end however many
// have changed.
int set_steps(int obj_no, SourceRecord& source, FeedDefRecord& def, StanRecord& stan,
              std::string& reason) {
  objio::object_structure& tree = source.attributes;
  if (objio::is_defined(tree, "taper_angle")) {
    if (read_taper_angle(tree, "Taper angle must be lesser than 180 in object: ", stan.taper_angle,
                         stan.taper_angle_given, reason) != 0) {
      return 1;
    }
    stan.normalisation_due = true;
  }
  if (objio::is_defined(tree, "taper")) {
    // Cleared before reading and set again after the values are stored, so a failed read leaves
    // the taper marked as not given.
    stan.taper_given = false;
    double zx = 0.0, zy = 0.0;
    if (read_pair(tree, "taper", zx, zy) != 0) {
      reason = "Object not set";
      return 1;
    }
    core::write_log(" ");
    core::write_log(" Taper compared to on-axis level in :");
    core::write_log("   zx-plane :" + g14(zx) + " dB");
    core::write_log("   zy-plane :" + g14(zy) + " dB");
    stan.taper_zx = zx;
    stan.taper_zy = zy;
    stan.normalisation_due = true;
    stan.taper_given = true;
  }
  if (objio::is_defined(tree, "polarisation")) {
    if (read_feed_polarisation(tree, stan.polarisation, stan.polarisation_code, reason) != 0) return 1;
    stan.normalisation_due = true;
  }
  if (objio::is_defined(tree, "cross_polar")) {
    double level = 0.0, phase = 0.0;
    if (read_pair(tree, "cross_polar", level, phase) != 0) {
      reason = "Object not set";
      return 1;
    }
    core::write_log(" ");
    core::write_log(" Relative generated cross-polar field-");
    core::write_log("   level :" + g14(level) + " dB");
    core::write_log("   phase :" + g14(phase) + " degrees");
    // From -600 dB down (amplitude 1e-30) the cross-polar part is exactly zero. Above that, level
    // and phase form one complex ratio: -20 dB at 90 degrees gives 0.1j.
    if (level > -600.0) {
      const double a = std::pow(10.0, level / 20.0);
      stan.cross_polar_factor = {a * std::cos(phase * core::kDegree), a * std::sin(phase * core::kDegree)};
    } else {
      stan.cross_polar_factor = 0.0;
    }
    stan.cross_polar_level = level;
    stan.cross_polar_phase = phase;
    stan.normalisation_due = true;
  }
  const bool complete = stan.taper_angle_given && stan.taper_given && source.frequency != 0 &&
                        source.coor_sys != 0;
  // An incomplete feed is not normalised and stays due until the missing input arrives. The norm
  // must be ready before the feed is marked complete on the next line.
  if (complete && stan.normalisation_due && normalise(obj_no, def, stan, reason) != 0) return 1;
  return feed_kind_mark_complete(obj_no, complete, reason);
}

}  // namespace

// Exact, case-sensitive match; 0 means no match, which is unambiguous because the codes start at
// 1.
int feed_polarisation_code(const std::string& word) {
  for (const Choice& choice : kPolarisationChoices)
    if (word == choice.word) return choice.code;
  return 0;
}

int read_taper_angle(objio::object_structure& tree, const char* too_large, double& angle, bool& given,
                     std::string& reason) {
  // Cleared first, so a failed read or a refused value counts as not given, while angle itself
  // keeps its old value.
  given = false;
  double value = 0.0;
  std::string unused;
  if (objio::get_gen_att(tree, "taper_angle", value, unused) != 0) {
    reason = "Object not set";
    return 1;
  }
  core::write_log(" ");
  core::write_log(" Taper angle :" + g14(value) + " degrees");
  // Written as a negation so that NaN is refused too. The limits 0 and 180 are themselves refused.
  if (!(value > 0.0)) {
    reason = "Taper angle must be greater than zero in object: ";
    return 1;
  }
  if (!(value < 180.0)) {
    reason = too_large;
    return 1;
  }
  angle = value;
  given = true;
  return 0;
}

int read_feed_polarisation(objio::object_structure& tree, std::string& polarisation, int& code,
                           std::string& reason) {
  static constexpr ChoiceRead kRead{"polarisation", " The principal polarisation is : ",
                                    "Wrong polarisation definition"};
  // Read into a local, so a refused word does not replace the stored polarisation.
  std::string word;
  if (read_choice(tree, kRead, kPolarisationChoices, word, code, reason) != 0) return 1;
  polarisation = word;
  return 0;
}

// Integrand of the power normalisation: the two plane powers added, weighted by sin(theta) for the
// area of the ring on the sphere. It is 0 on the axis.
double standard_feed_pow(double theta, double fzx, double fzy) {
  return (std::pow(10.0, fzy * theta * theta) + std::pow(10.0, fzx * theta * theta)) * std::sin(theta);
}

int standard_feed_create(int obj_no, const std::string& name, const std::string& cls, int slot) {
  if (feed_kind_record_create(obj_no, core::trim(cls) == kClass, slot, &FeedDefRecord::stan,
                              "STANDARD_FEED_CREATE") == nullptr) {
    return 1;
  }
  core::mess_log(name, cls, "Object created");
  return 0;
}

int standard_feed_del(int obj_no, const std::string& cls, int slot) {
  return feed_kind_record_del(obj_no, core::trim(cls) == kClass, slot, &FeedDefRecord::stan, "STANDARD_FEED_DEL",
                              "Object not deleted");
}

int standard_feed_set(int obj_no, const std::string& name, const std::string& cls, int slot) {
  return feed_kind_set(obj_no, name, cls, core::trim(cls) == kClass, slot, &FeedDefRecord::stan, "Definition of feed",
                       "STANDARD_FEED_SET", "Incorrect class", "Incorrect class",
                       [obj_no](SourceRecord& source, FeedDefRecord& def, StanRecord& stan, std::string& reason) {
                         return set_steps(obj_no, source, def, stan, reason);
                       });
}

// The limit depends on theta_max only for patterns that do not fall off, so a falling pattern
// returns early here. The exact comparison works because both values come from
// normalisation_limit.
int standard_feed_renormalise(int obj_no, int slot) {
  SourceRecord* source = source_record_at(slot);
  FeedDefRecord* def = feed_def_record_at(slot);
  if (source == nullptr || def == nullptr || !def->stan) return 0;
  StanRecord& stan = *def->stan;
  bool complete = false;
  objman::om_is_complete(obj_no, complete);
  if (!complete || normalisation_limit(*def, stan) == stan.normalised_theta_max) return 0;
  std::string reason;
  if (normalise(obj_no, *def, stan, reason) != 0) {
    basic::report_fatal(obj_no, "STANDARD_FEED_SET", reason);
    return 1;
  }
  return 0;
}

int standard_feed_sample(int obj_no, const FeedDefRecord& def, int& n_theta, int& n_phi) {
  // The pattern holds only the azimuthal orders +-1.
  const int n = swe_coef_max_n_mode(def.diameter_wavelengths / 2.0);
  if (n < 0)
    return swe_radius_refused(obj_no, "STANDARD_FEED_SAMPLE", "taper_angle and taper", def.diameter_wavelengths / 2.0);
  // A highest mode number of 12 gives 13 polar samples. Four azimuth samples are enough to tell
  // order +1 from -1, which two could not. The diameter used is the one set by normalise.
  n_theta = n + 1;
  n_phi = 4;
  return 0;
}

int standard_feed_eval(const StanRecord& s, double theta, double phi, int eh, std::complex<double> e[3],
                       std::complex<double> h[3], PatternFault& fault) {
  const double t2 = theta * theta;
  // These are log10 of the amplitude in each plane relative to the axis.
  const double xzx = s.half_fzx * t2, xzy = s.half_fzy * t2;
  const double a_zx = xzx > kSmallestExponent ? s.norm * std::pow(10.0, xzx) : 0.0;
  const double a_zy = xzy > kSmallestExponent ? s.norm * std::pow(10.0, xzy) : 0.0;
  const double c = std::cos(phi), sn = std::sin(phi);
  const std::complex<double> x = s.cross_polar_factor;
  const std::complex<double> j(0.0, 1.0);
  switch (s.polarisation_code) {
    case 1:
      // Without cross-polarisation, phi = 0 gives e[1] = a_zx and e[2] = 0, and phi = 90 degrees
      // gives e[1] = 0 and e[2] = -a_zy, so each plane shows its own taper.
      e[1] = a_zx * (c + x * sn);
      e[2] = a_zy * (x * c - sn);
      break;
    case 2:
      e[1] = a_zy * (sn + x * c);
      e[2] = a_zx * (c - x * sn);
      break;
    case 3:
      // On phi = 0 without cross-polarisation this gives e[2] = -j e[1], two equal components a
      // quarter period apart; case 4 has the opposite sign of j and so the other sense of
      // rotation.
      e[1] = a_zx * c * (1.0 + x) - j * a_zy * sn * (1.0 - x);
      e[2] = -a_zy * sn * (1.0 + x) - j * a_zx * c * (1.0 - x);
      break;
    case 4:
      e[1] = a_zx * c * (1.0 + x) + j * a_zy * sn * (1.0 - x);
      e[2] = -a_zy * sn * (1.0 + x) + j * a_zx * c * (1.0 - x);
      break;
    default:
      return fault.set("STANDARD_FEED_CALC", "Wrong polarisation definition");
  }
  e[0] = 0.0;
  // h is written only when asked for, as the radial unit vector crossed with e. It has the same
  // magnitude as e, with no impedance divided out.
  if (eh != 1) {
    h[0] = 0.0;
    h[1] = -e[2];
    h[2] = e[1];
  }
  return 0;
}

}  // namespace vexil::sources
