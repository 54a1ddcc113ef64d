// scatterers/elliptical_rim.cpp — the elliptical rim: set with echo lines and
// limits, and the polar curve about the centre.
#include "scatterers/elliptical_rim.hpp"

#include <algorithm>
#include <cmath>

#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/obj_table.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scat_support.hpp"

namespace vexil::scatterers {
namespace {

// Constants of the last fresh evaluation.
EllipseConstants saved;

constexpr const char* kHalfAxisZero = "Half_axis is zero, (a*a + b*b) <= 0.";
constexpr const char* kRqNotPositive = "The internally calculated value RQ must be positive";

// Half extent of the rotated ellipse along the direction given by phi (relative
// to the rotated axes) of its farthest point; false when R is not positive.
bool half_extent(double a, double b, double theta, double phi, bool along_x, double& extent) {
  const double big_a = a * a, big_b = b * b;
  // This r equals 2(b² cos² phi + a² sin² phi), so a b sqrt(2 / r) is the distance from centre to
  // curve at phi, the same form as ellipse_rho. For a = 2, b = 1, phi = 0 it is 5 - 3 = 2, giving
  // distance 2.
  const double r = (big_a + big_b) + (big_b - big_a) * std::cos(2.0 * phi);
  if (r <= 0.0) return false;
  // Adding theta turns the angle back to the unrotated axes before projecting on x or y. The
  // absolute value below makes the choice between the two opposite farthest points irrelevant.
  const double f = along_x ? std::cos(phi + theta) : std::sin(phi + theta);
  extent = std::fabs(a * b * f * std::sqrt(2.0 / r));
  return true;
}

// Limits of the record from its half axes, rotation and centre, with their echo.
int compute_limits(int obj_no, RimRecord& record) {
  const double a = record.ellipse_data->half_axis_x, b = record.ellipse_data->half_axis_y;
  const double theta = record.rotation;
  // The radial limits are the half axes themselves; rotation and centre do not affect them.
  record.r_min = std::min(a, b);
  record.r_max = std::max(a, b);
  const double big_a = a * a, big_b = b * b;
  if (big_a + big_b <= 0.0) return scat_fail(obj_no, "ELLIPTICAL_RIM_SET", kHalfAxisZero);
  double v = 0.0, w = 0.0;
  // These are the polar angles, in the rotated axes, at which x and y are largest. atan2 copes
  // with a zero cosine or sine: for a = 2, b = 1 and a rotation of 90 degrees, phi_x is -90
  // degrees, r is 8 and the x half extent is 2 · 0.5 = 1, while the y half extent comes out as 2.
  const double phi_x = std::atan2(-big_b * std::sin(theta), big_a * std::cos(theta));
  const double phi_y = std::atan2(big_b * std::cos(theta), big_a * std::sin(theta));
  if (!half_extent(a, b, theta, phi_x, true, v) || !half_extent(a, b, theta, phi_y, false, w))
    return scat_fail(obj_no, "ELLIPTICAL_RIM_SET", kRqNotPositive);
  record.x_min = record.centre[0] - v;
  record.x_max = record.centre[0] + v;
  record.y_min = record.centre[1] - w;
  record.y_max = record.centre[1] + w;
  rim_echo_limits(record);
  return 0;
}

}  // namespace

int elliptical_rim_create(int obj_no, const std::string& name, const std::string& cls, int slot) {
  RimRecord* record = rim_record(slot);
  if (cls != "elliptical_rim" || record == nullptr)
    return scat_fail(obj_no, "ELLIPTICAL_RIM_CREATE", "Incorrect class");
  // Fresh data has half_axes_defined false, so the object cannot become complete until a set has
  // read a valid pair.
  record->ellipse_data = std::make_unique<EllipseData>();
  record->n_edges = 1;
  record->limits_valid = false;
  if (!record->kind_codes.empty()) record->kind_codes[0] = 1;
  core::mess_log(name, cls, "Object created");
  return 0;
}

int elliptical_rim_del(int obj_no, const std::string& cls, int slot) {
  RimRecord* record = rim_record(slot);
  // A second delete fails here, because the first one released the ellipse data.
  if (cls != "elliptical_rim" || record == nullptr || !record->ellipse_data)
    return scat_fail(obj_no, "ELLIPTICAL_RIM_DEL", "Object not deleted");
  record->ellipse_data.reset();
  return 0;
}

int elliptical_rim_set(int obj_no, const std::string& name, const std::string& cls) {
  const char* tag = "ELLIPTICAL_RIM_SET";
  // Reports, withdraws completeness and returns 1, so each refused value below leaves the object
  // incomplete.
  auto fail = [&](const std::string& text) {
    scat_fail(obj_no, tag, text);
    objman::om_set_complete(obj_no, false);
    return 1;
  };
  if (cls != "elliptical_rim") return fail("Wrong class name");
  int slot = 0;
  RimRecord* record = rim_object_record(obj_no, slot);
  if (record == nullptr || !record->ellipse_data) return fail("Object number does not exist");
  core::mess_log(name, cls, "Definition of elliptical_rim");
  if (const int read = rim_read_centre_rotation(*record); read != 0)
    return fail(read == 2 ? kRimSizeRefused : "Object not set");

  EllipseData& ellipse = *record->ellipse_data;
  std::vector<double> values;
  const int given = rim_read_pair(*record, "half_axis", " The half axes of the ellipse are defined by",
                                  values);
  // Cleared before the pair is judged, so a refused pair also invalidates an earlier good one.
  // After (2, 1) is accepted and (0, 1) refused, a later set without "half_axis" ends incomplete.
  // A negative answer keeps the earlier pair in force.
  if (given >= 0) ellipse.half_axes_defined = false;
  if (given == 2) return fail(kRimSizeRefused);
  if (given > 0) return fail("Object not set");
  if (given == 0) {
    if (values[0] <= 0.0 || values[1] <= 0.0) return fail("Half_axis must be greater than zero: ");
    ellipse.half_axis_x = values[0];
    ellipse.half_axis_y = values[1];
    record->limits_valid = false;
    ellipse.half_axes_defined = true;
  }
  // Missing half axes are not an error: the set succeeds and the object waits, incomplete.
  if (!ellipse.half_axes_defined) {
    if (objman::om_set_complete(obj_no, false) != 0)
      return fail("Not able to set object status as incomplete: " + name);
    return 0;
  }
  if (objman::om_set_complete(obj_no, true) != 0)
    return fail("Not able to set object status as complete: " + name);
  // Limits that are still valid are neither recomputed nor echoed again.
  if (record->limits_valid) return 0;
  // Completeness was granted above, before the limits were known, so a failure has to take it
  // back. limits_valid stays false and the next set that gets this far tries again.
  if (compute_limits(obj_no, *record) != 0) {
    objman::om_set_complete(obj_no, false);
    return 1;
  }
  record->limits_valid = true;
  return 0;
}

bool elliptical_rim_constants(int slot, EllipseConstants& e) {
  const RimRecord* record = rim_record(slot);
  if (record == nullptr || !record->ellipse_data) return false;
  const double a = record->ellipse_data->half_axis_x, b = record->ellipse_data->half_axis_y;
  e.obj_no = record->obj_no;
  e.theta = record->rotation;
  // Half axes that were never set are both 0, which makes the sum 0 and the answer false; e has
  // been overwritten by then.
  e.sum = a * a + b * b;
  e.product = a * b;
  e.difference = b * b - a * a;
  return e.sum > 0.0;
}

int elliptical_rim_calc(int slot, double phi, int nder, bool same_object, double& rho,
                        double& drho, double& d2rho) {
  // With same_object true the slot is not looked at and the constants of the last fresh call are
  // used. A caller must therefore pass false first, and again after switching rims or changing
  // this one.
  if (!same_object) {
    const RimRecord* record = rim_record(slot);
    if (record == nullptr || !record->ellipse_data)
      return scat_fail(0, "ELLIPTICAL_RIM_CALC", "Object number does not exist");
    if (!elliptical_rim_constants(slot, saved)) {
      // The failed constants remain in saved with a sum of 0, so a following same_object call
      // fails too, reported under object 0.
      saved.obj_no = 0;
      return scat_fail(record->obj_no, "ELLIPTICAL_RIM_CALC", kHalfAxisZero);
    }
  }
  // With nder 0 only rho is written, with 1 also drho, and with other values d2rho as well. For a
  // = 2, b = 1, no rotation and phi = 0 the results are rho = 2, drho = 0 and d2rho = -6.
  if (!ellipse_rho(saved, phi, nder, rho, drho, d2rho))
    return scat_fail(saved.obj_no, "ELLIPTICAL_RIM_CALC", kRqNotPositive);
  return 0;
}

int elliptical_rim_s_values_to_include_in_seed(int slot, int& count, std::vector<double>& values,
                                               bool& flag_1, int& number, double pair[2],
                                               bool& flag_2) {
  (void)slot;
  // The count must match the length of values; the slot plays no part, so each elliptical rim gets
  // the same answer.
  count = 2;
  values = {0.0, 0.7};
  flag_1 = true;
  number = 0;
  pair[0] = 0.0;
  pair[1] = 0.6;
  flag_2 = true;
  return 0;
}

}  // namespace vexil::scatterers
