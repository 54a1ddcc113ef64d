// basic/surface_ellipsoid.cpp — the ellipsoid kind of the surface class: the
// axis-aligned case in closed form, a tilted axis through the quadratic in z.
#include "basic/surface_ellipsoid.hpp"

#include <cmath>

#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/obj_table.hpp"

namespace vexil::basic {
namespace {

constexpr const char* kCalc = "ELLIPSOIDAL_SURFACE_CALC";

// Create, delete and set reset this before anything else, because they change or free the kind
// data that the evaluation reaches through it.
SurfaceKindCache<EllipsoidData> cache;
// Object and clock value of the last reported out-of-region failure of a tilted
// ellipsoid: repeated failures there are not reported again (status still 1).
int iflag = 0;
int iflag_time = 0;
// Set to true at the start of each evaluation and to false only for a suppressed repeat, so it
// describes the latest call alone.
bool last_failure_reported = true;

std::string two_numbers(double u, double v) {
  return core::trim_right(core::fmt_g(u, 14, 6) + core::fmt_g(v, 14, 6));
}

}  // namespace

// Clears the cached object only. The remembered failure in iflag and iflag_time stays, so a repeat
// at the same clock value remains silent after a reset.
void ellipsoidal_surface_cache_reset() { cache.reset(); }

bool ellipsoidal_surface_failure_reported() { return last_failure_reported; }

int ellipsoidal_surface_create(int obj_no, int slot) {
  ellipsoidal_surface_cache_reset();
  const int status = surface_kind_create(obj_no, slot, "ellipsoid", "ELLIPSOIDAL_SURFACE_CREATE",
                                         &SurfaceRecord::ellipsoid, kSurfaceEllipsoid);
  // A new record allows evaluation anywhere, but an ellipsoid has z values only inside its
  // outline. The record is touched only after a successful create, since the slot may otherwise
  // hold none.
  if (status == 0) surface_record(slot)->evaluation_outside = false;
  return status;
}

int ellipsoidal_surface_del(int obj_no, int slot) {
  ellipsoidal_surface_cache_reset();
  return surface_kind_del(obj_no, slot, "ellipsoid", "ELLIPSOIDAL_SURFACE_DEL",
                          &SurfaceRecord::ellipsoid);
}

// Reads the distances and the optional angle, then derives the constants for the evaluation once
// both distances are known. An object still lacking a distance returns 0 and stays incomplete, so
// the attributes may arrive in several inputs.
int ellipsoidal_surface_set(int obj_no, int slot, const std::string& name) {
  ellipsoidal_surface_cache_reset();
  constexpr const char* kTag = "ELLIPSOIDAL_SURFACE_SET";
  SurfaceRecord* record = surface_kind_set_input(obj_no, slot, "ellipsoid", kTag,
                                                 &SurfaceRecord::ellipsoid, name);
  if (record == nullptr) return 1;
  EllipsoidData& e = *record->ellipsoid;
  objio::object_structure& tree = record->attributes;

  std::string reason;
  bool internal = false;
  if (!surface_conic_distances(tree, e.vertex_distance, e.vertex_given, e.foci_distance,
                               e.foci_given, reason, internal))
    return surface_kind_refuse(*record, obj_no, kTag, reason, internal);
  if (objio::is_defined(tree, "axis_angle")) {
    // Cleared before the read so that a value that cannot be read does not leave an angle marked
    // as given.
    e.angle_given = false;
    double degrees = 0.0;
    std::string text;
    if (objio::get_gen_att(tree, "axis_angle", degrees, text) != 0)
      return surface_kind_refuse(*record, obj_no, kTag, "Object not set", true);
    surface_echo("");
    surface_echo(" Angle between z-axis and ellipsoid axis: " + surface_echo_number(degrees) +
                 " degrees");
    e.axis_angle = degrees * core::kDegree;
    e.angle_given = true;
  }
  record->complete = e.vertex_given && e.foci_given;
  if (!record->complete) return 0;

  const double a = e.vertex_distance / 2.0;
  const double c = e.foci_distance / 2.0;
  // The surface works with a^2, c^2 and b^4 (the constant of the tilted form):
  // each must be a number.
  if (!std::isfinite(a * a) || !std::isfinite(c * c) || !std::isfinite((a * a - c * c) * (a * a - c * c)))
    return surface_kind_refuse(*record, obj_no, kTag,
                               surface_conic_range_text(name, e.vertex_distance, e.foci_distance), false);
  if (c > a)
    return surface_kind_refuse(*record, obj_no, kTag,
                               "The foci distance must be smaller than the vertex distance", false);
  double b2 = 0.0;
  // With c > a already refused, this turns away equal distances, for which b^2 would be 0 and the
  // division by its root below would fail.
  if (!surface_conic_b2(a, c, b2))
    return surface_kind_refuse(*record, obj_no, kTag,
                               "The vertex distance must be different from the foci distance",
                               false);
  // Derived values are stored only after all checks. Distances of 10 and 6 give a = 5, c = 3, b^2
  // = 16 and a_over_b = 1.25.
  e.c = c;
  e.a2 = a * a;
  e.b2 = b2;
  e.a_over_b = a / std::sqrt(b2);
  // Coefficients of the quadratic in x, y and z, with q_xz for the product x z and q_0 the
  // constant. Their signs put the second focus at 2c (-sin, 0, cos) of the angle. For a = 5, c = 3
  // and 90 degrees, q_xx = 16, q_x = 96 and q_0 = -256, so on the x-axis the surface is met at x =
  // 2 and x = -8.
  if (e.angle_given) {
    const double sc = std::sin(e.axis_angle) * c;
    const double cc = std::cos(e.axis_angle) * c;
    e.q_xx = a * a - sc * sc;
    e.q_yy = a * a;
    e.q_x = 2.0 * b2 * sc;
    e.q_0 = -(b2 * b2);
    e.q_zz = a * a - cc * cc;
    e.q_z = -2.0 * b2 * cc;
    e.q_xz = 2.0 * sc * cc;
  }
  return 0;
}

// The algebra is ellipsoid_eval; this adds the cache, the reports and their
// repetition rule.
int ellipsoidal_surface_calc(int obj_no, double x, double y, int order,
                             std::array<double, 6>& values) {
  // Cleared before the object is looked up, so the caller finds zeros even when there is no data
  // to evaluate.
  values = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  last_failure_reported = true;
  const EllipsoidData* e = cache.get(obj_no, kCalc, &SurfaceRecord::ellipsoid);
  if (e == nullptr) return 1;

  const SurfaceEvalStatus status = ellipsoid_eval(*e, x, y, surface_order(order), values);
  if (status == SurfaceEvalStatus::ok) return 0;
  // Reported at every call, for tilted and untilted axes alike; the repetition rule covers only
  // the tilted out-of-region case at the end.
  if (status == SurfaceEvalStatus::infinite_slope)
    return surface_kind_fail(obj_no, kCalc, surface_eval_text(status), false);
  if (e->axis_angle == 0.0) {
    const double d = ellipsoid_determinant(*e, x, y);
    const std::string text = surface_eval_text(status);
    core::write_log(text);
    core::write_log("   in point x,y : " + two_numbers(x, y));
    core::write_log("   and with B**2 and determinant: " + two_numbers(e->b2, d));
    return surface_kind_fail(obj_no, kCalc, text, false);
  }
  const int now = objman::om_vexil_time();
  // Only the latest failure is remembered. Object 7 failing twice at clock 100 reports once, and
  // again at clock 101; objects 7, 8, 7 failing in turn at clock 100 report three times.
  if (obj_no == iflag && now == iflag_time) {
    last_failure_reported = false;  // reported already at this clock value
    return 1;
  }
  iflag = obj_no;
  iflag_time = now;
  return surface_kind_fail(
      obj_no, kCalc, " Attempt to evaluate surface outside its region of definition ", false);
}

// The 0.0 returned on failure can also be a true z, so the caller must test status.
double ellipsoidal_surface_zval(int obj_no, double x, double y, int& status) {
  std::array<double, 6> values;
  status = ellipsoidal_surface_calc(obj_no, x, y, 0, values);
  if (status == 0) return values[0];
  status = 1;
  // Adds its own report only when the evaluation made one, so a suppressed repeat stays silent
  // here too.
  if (last_failure_reported)
    surface_kind_fail(obj_no, "ELLIPSOIDAL_SURFACE_ZVAL", "No z value", true);
  return 0.0;
}

}  // namespace vexil::basic
