// sources/gaussian_feed.cpp — the Gaussian beam kind: its attributes, kb and
// the norm from the taper, and the beam far and near.
#include "sources/gaussian_feed.hpp"

#include <algorithm>
#include <cmath>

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
#include "sources/standard_feed.hpp"

namespace vexil::sources {

namespace {

constexpr char kClass[] = "gaussian_beam_pattern";
constexpr double kLn10 = 2.302585092994046;
constexpr double kEpsilon = 2.2250738585072014e-308;  // smallest positive normal double
constexpr double kInvSqrt2 = 0.7071067811865476;
// 0.368 in single precision, as for the tapered pattern.
constexpr double kDiameterFactor = static_cast<double>(0.368f);
constexpr double kLog10E = 0.4342944819032518;
// Largest power ratio of a pattern to its on-axis power, as a power of 10.
constexpr double kMaxPowerExponent = 200.0;
// Above this kb the near-field factors e^{-kb} and e^{Im R} are formed as one
// exponential: apart, the first underflows and the second overflows.
constexpr double kSplitExponentLimit = 700.0;

std::string g14(double v) { return core::trim_right(core::fmt_g(v, 14, 6)); }

int normalise(FeedDefRecord& def, GausRecord& g, std::string& reason) {
  const double kb = gaussian_feed_kb(g.taper, g.taper_angle);
  const double norm = gaussian_feed_norm(kb);
  // kb, the norm and the largest power ratio of the pattern to its on-axis
  // power (about e^{-4 kb} towards the back when kb < 0) must be ordinary numbers.
  if (!std::isfinite(kb) || !std::isfinite(norm) || !(norm > 0.0) ||
      !(-4.0 * kb * kLog10E <= kMaxPowerExponent)) {
    reason = "The taper and taper angle give a pattern beyond the range of numbers in object: ";
    return 1;
  }
  g.kb = kb;
  core::write_log(" ");
  core::write_log(" The imaginary displacement along the negative z-axis");
  core::write_log("   is" + g14(g.kb / core::kTwoPi) + " wavelengths");
  g.norm = norm;
  const double s = std::sin(g.taper_angle * core::kDegree);
  if (!(s > 0.0)) {
    reason = "Beamwidth out of range";
    return 1;
  }
  def.diameter_wavelengths = kDiameterFactor * std::sqrt(std::fabs(g.taper)) / s;
  g.normalisation_due = false;
  return 0;
}

int set_steps(int obj_no, SourceRecord& source, FeedDefRecord& def, GausRecord& g, std::string& reason) {
  objio::object_structure& tree = source.attributes;
  if (objio::is_defined(tree, "taper_angle")) {
    if (read_taper_angle(tree, "Taper angle must be less than 180 in object: ", g.taper_angle, g.taper_angle_given,
                         reason) != 0) {
      return 1;
    }
    g.normalisation_due = true;
  }
  if (objio::is_defined(tree, "taper")) {
    g.taper_given = false;
    double value = 0.0;
    std::string unused;
    if (objio::get_gen_att(tree, "taper", value, unused) != 0) {
      reason = "Object not set";
      return 1;
    }
    core::write_log(" ");
    core::write_log(" Taper compared to on-axis level :" + g14(value) + " dB");
    g.taper = value;
    g.taper_given = true;
    g.normalisation_due = true;
    if (value > 0.0) {
      objman::om_error(obj_no, "GAUSSIAN_FEED_SET", "WARNING",
                       "A positive taper value leads to a beam with increasing off-axis amplitude");
    }
  }
  if (objio::is_defined(tree, "polarisation") &&
      read_feed_polarisation(tree, g.polarisation, g.polarisation_code, reason) != 0) {
    return 1;
  }
  const bool complete = g.taper_angle_given && g.taper_given && source.frequency != 0 && source.coor_sys != 0;
  if (complete && g.normalisation_due && normalise(def, g, reason) != 0) return 1;
  if (feed_kind_mark_complete(obj_no, complete, reason) != 0) return 1;
  if (source.frequency == 0) {
    // A beam without a frequency cannot be used: the set fails.
    reason = "Frequency object must be specified";
    return 1;
  }
  return 0;
}

}  // namespace

double gaussian_feed_kb(double taper, double taper_angle) {
  const double c = std::cos(taper_angle * core::kDegree);
  return (taper * kLn10 / 20.0 - std::log(std::max(kEpsilon, (1.0 + c) / 2.0))) / std::min(-kEpsilon, c - 1.0);
}

double gaussian_feed_norm(double kb) {
  if (std::fabs(kb) < 0.01) return 0.5 * std::sqrt(3.0 / (1.0 - kb));
  return std::sqrt(8.0 * kb * kb * kb / (8.0 * kb * kb - 4.0 * kb + 1.0 - std::exp(-4.0 * kb)));
}

int gaussian_feed_create(int obj_no, const std::string& name, const std::string& cls, int slot) {
  FeedDefRecord* def = feed_def_record_at(slot);
  if (def == nullptr) {
    basic::report_fatal(obj_no, "GAUSSIAN_FEED_CREATE", "Incorrect class");
    return 1;
  }
  def->gaus = std::make_unique<GausRecord>();
  def->frequency_dependent = false;
  // "gaussian_beam" reaches this kind but cannot be used.
  if (core::trim(cls) != kClass) {
    basic::report_fatal(obj_no, "GAUSSIAN_FEED_CREATE", "Incorrect class");
    return 1;
  }
  core::mess_log(name, cls, "Object created");
  return 0;
}

int gaussian_feed_del(int obj_no, const std::string& cls, int slot) {
  const std::string name = core::trim(cls);
  return feed_kind_record_del(obj_no, name == kClass || name == "gaussian_beam", slot, &FeedDefRecord::gaus,
                              "GAUSSIAN_FEED_DEL", "Error in GAUSSIAN_FEED_DEL");
}

int gaussian_feed_set(int obj_no, const std::string& name, const std::string& cls, int slot) {
  return feed_kind_set(obj_no, name, cls, core::trim(cls) == kClass, slot, &FeedDefRecord::gaus,
                       "Definition of gaussian feed", "GAUSSIAN_FEED_SET", "Incorrect class", "Incorrect class",
                       [obj_no](SourceRecord& source, FeedDefRecord& def, GausRecord& g, std::string& reason) {
                         return set_steps(obj_no, source, def, g, reason);
                       });
}

int gaussian_feed_sample(int obj_no, const FeedDefRecord& def, int& n_theta, int& n_phi) {
  // The same rule as the tapered pattern: orders +-1, truncation of half the diameter.
  return standard_feed_sample(obj_no, def, n_theta, n_phi);
}

int gaussian_feed_phase_centre(int obj_no, const std::string& cls, core::Vec3& point) {
  if (core::trim(cls) != kClass) {
    basic::report_fatal(obj_no, "GAUSSIAN_FEED_PHASE_CENTRE", "Incorrect class");
    return 1;
  }
  point = {0.0, 0.0, 0.0};
  return 0;
}

int gaussian_feed_eval(const GausRecord& g, double kr, double theta, double phi, bool far, int eh,
                       std::complex<double> e[3], std::complex<double> h[3], PatternFault& fault) {
  using C = std::complex<double>;
  const C j(0.0, 1.0);
  const double st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
  C es[3], hs[3];  // spherical components of the x-polarised beam
  if (far) {
    const double a = -g.norm * std::exp(g.kb * (ct - 1.0)) * (1.0 + ct);
    es[0] = 0.0;
    es[1] = a * cp;
    es[2] = -a * sp;
    hs[0] = 0.0;
    hs[1] = -es[2];
    hs[2] = es[1];
  } else {
    const double kx = kr * st * cp, ky = kr * st * sp;
    const C z(kr * ct, g.kb);
    C rt = std::sqrt(kx * kx + ky * ky + z * z);
    // The root with Re > 0, or Re = 0 and Im >= 0 (branch cut: the disc of radius b at z = 0).
    if (rt.real() < 0.0 || (rt.real() == 0.0 && rt.imag() < 0.0)) rt = -rt;
    const C u[3] = {kx / rt, ky / rt, z / rt};
    const C x = 1.0 / (j * rt);
    const C shift = rt - kr;
    const C c = g.kb <= kSplitExponentLimit ? -g.norm * std::exp(-g.kb) * std::exp(-j * shift) * kr / rt
                                            : -g.norm * std::exp(C(shift.imag() - g.kb, -shift.real())) * kr / rt;
    const C a = 1.0 + x + x * x, b = 1.0 + 3.0 * x + 3.0 * x * x, d = 1.0 + x;
    // u x y = (-u_z, 0, u_x); u x x = (0, u_z, -u_y).
    const C ec[3] = {c * (a - b * u[0] * u[0] + d * u[2]), c * (-b * u[0] * u[1]), c * (-b * u[0] * u[2] - d * u[0])};
    const C hc[3] = {c * (-b * u[1] * u[0]), c * (a - b * u[1] * u[1] + d * u[2]), c * (-b * u[1] * u[2] - d * u[1])};
    auto project = [&](const C v[3], C out[3]) {
      out[0] = st * cp * v[0] + st * sp * v[1] + ct * v[2];
      out[1] = ct * cp * v[0] + ct * sp * v[1] - st * v[2];
      out[2] = -sp * v[0] + cp * v[1];
    };
    project(ec, es);
    project(hc, hs);
  }
  // The polarisation combines the E and H of the x-polarised beam (a linear
  // map, so it applies to spherical components alike).
  for (int i = 0; i < 3; ++i) {
    C en = es[i], hn = hs[i];
    switch (g.polarisation_code) {
      case 2:
        en = hs[i];
        hn = -es[i];
        break;
      case 3:
        en = (es[i] - j * hs[i]) * kInvSqrt2;
        hn = (hs[i] + j * es[i]) * kInvSqrt2;
        break;
      case 4:
        en = (es[i] + j * hs[i]) * kInvSqrt2;
        hn = (hs[i] - j * es[i]) * kInvSqrt2;
        break;
      default:
        break;
    }
    if (eh != 2) e[i] = en;
    if (eh != 1) h[i] = hn;
  }
  (void)fault;
  return 0;
}

}  // namespace vexil::sources
