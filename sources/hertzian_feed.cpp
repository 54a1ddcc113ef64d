// sources/hertzian_feed.cpp — the Hertzian dipole kind: its attributes and its
// field, electric or magnetic (by duality), near or far.
#include "sources/hertzian_feed.hpp"

#include <cmath>

#include "basic/class_support.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "sources/feed.hpp"
#include "sources/source.hpp"
#include "sources/source_input.hpp"

namespace vexil::sources {

namespace {

constexpr char kClass[] = "hertzian_dipole";
// sqrt(3/2): the broadside directivity 1.5 of a dipole over a power of 4 pi.
constexpr double kNorm = 1.224744871391589;

std::string g14(double v) { return core::trim_right(core::fmt_g(v, 14, 6)); }

// The dipole's word attributes and their codes.
constexpr Choice kDipoleTypes[] = {{"electric", 1}, {"magnetic", 2}};
constexpr Choice kOrientations[] = {{"x", 1}, {"y", 2}, {"z", 3}};
constexpr ChoiceRead kDipoleTypeRead{"dipole_type", " The dipole type is : ", "Illegal definition of dipole type"};
constexpr ChoiceRead kOrientationRead{"orientation", " The orientation is along : ", "Illegal orientation of dipole"};

// Attributes that are not defined leave the record's present values alone. The first failure ends
// the reading with a reason, and what was read before it stays in dipole.
int set_steps(int obj_no, SourceRecord& source, HertzRecord& dipole, std::string& reason) {
  objio::object_structure& tree = source.attributes;
  std::string word;
  if (objio::is_defined(tree, "dipole_type") &&
      read_choice(tree, kDipoleTypeRead, kDipoleTypes, word, dipole.dipole_type, reason) != 0) {
    return 1;
  }
  if (objio::is_defined(tree, "orientation") &&
      read_choice(tree, kOrientationRead, kOrientations, word, dipole.orientation, reason) != 0) {
    return 1;
  }
  if (objio::is_defined(tree, "plot_length")) {
    double value = 0.0;
    std::string unit;
    // The value is read twice: this call serves the log line, and get_gen_att then supplies the
    // value that is checked and stored.
    if (objio::get_gen_un(tree, "plot_length", value, unit) != 0) {
      reason = "Object not set";
      return 1;
    }
    core::write_log(" ");
    core::write_log(" " + g14(value) + " " + core::trim(unit));
    if (objio::get_gen_att(tree, "plot_length", value, unit) != 0) {
      reason = "Object not set";
      return 1;
    }
    // The negated comparison refuses a NaN as well; zero is accepted.
    if (!(value >= 0.0)) {
      reason = "Hertzian dipole plot length must be non-negative";
      return 1;
    }
    dipole.plot_length = value;
  }
  // Completeness depends on frequency and coor_sys alone; the dipole's own attributes do not
  // enter.
  const bool complete = source.frequency != 0 && source.coor_sys != 0;
  return feed_kind_mark_complete(obj_no, complete, reason);
}

}  // namespace

int hertzian_feed_create(int obj_no, const std::string& name, const std::string& cls, int slot) {
  FeedDefRecord* def =
      feed_kind_record_create(obj_no, core::trim(cls) == kClass, slot, &FeedDefRecord::hertz, "HERTZIAN_FEED_CREATE");
  if (def == nullptr) return 1;
  def->diameter_wavelengths = 1.0;
  def->frequency_dependent = false;
  core::mess_log(name, cls, "Object created");
  // The defaults are a usable dipole: complete at once.
  if (objman::om_set_complete(obj_no, true) != 0) {
    basic::report_fatal(obj_no, "HERTZIAN_FEED_CREATE", "Not able to set object status as complete: " + name);
    // Dropping the record keeps a failed creation from leaving a half-made dipole in the slot.
    def->hertz.reset();
    return 1;
  }
  return 0;
}

int hertzian_feed_del(int obj_no, const std::string& cls, int slot) {
  return feed_kind_record_del(obj_no, core::trim(cls) == kClass, slot, &FeedDefRecord::hertz, "HERTZIAN_FEED_DEL",
                              "Object not deleted");
}

int hertzian_feed_set(int obj_no, const std::string& name, const std::string& cls, int slot) {
  return feed_kind_set(obj_no, name, cls, core::trim(cls) == kClass, slot, &FeedDefRecord::hertz,
                       "Definition of Hertzian dipole", "HERTZIAN_FEED_SET", "Wrong class name", "Object not set",
                       [obj_no](SourceRecord& source, FeedDefRecord&, HertzRecord& dipole, std::string& reason) {
                         return set_steps(obj_no, source, dipole, reason);
                       });
}

int hertzian_feed_sample(int& n_theta, int& n_phi) {
  // Fixed counts, whatever the dipole's settings: the pattern varies in phi only as sin phi and
  // cos phi.
  n_theta = 10;
  n_phi = 4;
  return 0;
}

// Builds the field of an electric dipole, exchanges E and H for a magnetic one, then scales. kr is
// not read in the far case. eh = 1 asks for E, 2 for H and other values for both; outside the kr =
// 0 case the array not asked for is left untouched.
int hertzian_feed_eval(const HertzRecord& d, double kr, double theta, double phi, bool far, int eh,
                       std::complex<double> e[3], std::complex<double> h[3], PatternFault& fault) {
  using C = std::complex<double>;
  const double st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
  // The unit moment along the dipole's axis in spherical components.
  double p_r = 0.0, p_t = 0.0, p_p = 0.0;
  switch (d.orientation) {
    case 1:
      p_r = st * cp;
      p_t = ct * cp;
      p_p = -sp;
      break;
    case 2:
      p_r = st * sp;
      p_t = ct * sp;
      p_p = cp;
      break;
    case 3:
      p_r = ct;
      p_t = -st;
      p_p = 0.0;
      break;
    default:
      return fault.set("HERTZIAN_FEED_CALC", "Illegal orientation of dipole");
  }
  if (d.dipole_type != 1 && d.dipole_type != 2) {
    return fault.set("HERTZIAN_FEED_CALC", "Illegal definition of dipole type");
  }
  C ee[3], hh[3];
  if (far) {
    // H is r x E, hence hh[1] = -ee[2] and hh[2] = ee[1]. The near formulas go over into these as
    // kr grows and x vanishes.
    ee[0] = 0.0;
    ee[1] = -p_t;
    ee[2] = -p_p;
    hh[0] = 0.0;
    hh[1] = p_p;
    hh[2] = -p_t;
  } else {
    if (kr == 0.0) {
      // The terms in 1/kr have no value at the dipole itself, so zeros are returned as a success.
      // Both arrays are written whatever eh is, so both must be valid even if only one is wanted.
      for (int j = 0; j < 3; ++j) e[j] = h[j] = 0.0;
      return 0;
    }
    // x = 1/(j kr): the near-field terms of the exact field over e^{-jkr}/(kr).
    const C x(0.0, -1.0 / kr);
    // For kr = 1, x = -j and x*x = -1, so radial is -2 - 2j, transverse is j and magnetic is 1 -
    // j.
    const C radial = 2.0 * (x + x * x);
    const C transverse = -(1.0 + x + x * x);
    const C magnetic = 1.0 + x;
    ee[0] = radial * p_r;
    ee[1] = transverse * p_t;
    ee[2] = transverse * p_p;
    hh[0] = 0.0;
    hh[1] = magnetic * p_p;
    hh[2] = -magnetic * p_t;
  }
  if (d.dipole_type == 2) {
    // Duality: E' = -H, H' = E.
    const C er = ee[0], et = ee[1], ep = ee[2];
    // E had to be saved first, because ee is overwritten before hh receives it.
    ee[0] = -hh[0];
    ee[1] = -hh[1];
    ee[2] = -hh[2];
    hh[0] = er;
    hh[1] = et;
    hh[2] = ep;
  }
  for (int j = 0; j < 3; ++j) {
    // For an electric z dipole at theta = 90 degrees p_t is -1, so the far e[1] is 1.2247 and its
    // square 1.5.
    if (eh != 2) e[j] = kNorm * ee[j];
    if (eh != 1) h[j] = kNorm * hh[j];
  }
  return 0;
}

}  // namespace vexil::sources
