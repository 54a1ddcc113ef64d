// basic/surface_quadrics.cpp — paraboloid and hyperboloid kinds of the surface
// class. The coefficients are derived once per set; an evaluation is a few
// multiplications (and one square root for the hyperboloid).
#include "basic/surface_quadrics.hpp"

#include <cmath>
#include <vector>

#include "core/cps.hpp"
#include "objio/attribute_getters.hpp"

namespace vexil::basic {
namespace {

// One-object caches: the object last evaluated, its kind data and its record.
SurfaceKindCache<ParaboloidData> par_cache;
// The caches hold plain pointers into data that the surface records own, so create, del and set of
// a kind reset its cache before they touch a record.
SurfaceKindCache<HyperboloidData> hyp_cache;

}  // namespace

// ---- paraboloid ------------------------------------------------------------------

void paraboloid_cache_reset() { par_cache.reset(); }

int paraboloid_create(int obj_no, int slot) {
  paraboloid_cache_reset();
  return surface_kind_create(obj_no, slot, "paraboloid", "PARABOLOID_CREATE",
                             &SurfaceRecord::paraboloid, kSurfaceParaboloid);
}

int paraboloid_del(int obj_no, int slot) {
  // Must come before the data is freed: a cache hit compares only the object number and a non-null
  // pointer, so it would hand out the freed data.
  paraboloid_cache_reset();
  return surface_kind_del(obj_no, slot, "paraboloid", "PARABOLOID_DEL",
                          &SurfaceRecord::paraboloid);
}

int paraboloid_set(int obj_no, int slot, const std::string& name) {
  paraboloid_cache_reset();
  constexpr const char* kTag = "PARABOLOID_SET";
  SurfaceRecord* record = surface_kind_set_input(obj_no, slot, "paraboloid", kTag,
                                                 &SurfaceRecord::paraboloid, name);
  // The FATAL is already out and any record found is already marked incomplete, so only the status
  // is passed on.
  if (record == nullptr) return 1;
  ParaboloidData& p = *record->paraboloid;
  objio::object_structure& tree = record->attributes;

  // The vertex is optional: without it the one from an earlier set, or the default origin, stays.
  if (objio::is_defined(tree, "vertex")) {
    std::vector<double> values;
    std::vector<std::string> units;
    int count = 0;
    // The count must be exactly 3 before the loops index values and units up to [2].
    if (objio::get_seq_un(tree, "vertex", values, units, count) != 0 || count != 3)
      return surface_kind_refuse(*record, obj_no, kTag, "Object not set", true);
    static const char* const kAxis[3] = {"   x : ", "   y : ", "   z : "};
    surface_echo(" The paraboloid vertex is placed at");
    for (int k = 0; k < 3; ++k)
      surface_echo(kAxis[k] + surface_echo_number(values[k]) + " " + core::trim(units[k]));
    // The second read replaces the written numbers with metres; the vertex is stored only after
    // both reads have succeeded.
    if (objio::get_seq_att(tree, "vertex", values, units, count) != 0 || count != 3)
      return surface_kind_refuse(*record, obj_no, kTag, "Object not set", true);
    surface_echo(" and in SI units");
    for (int k = 0; k < 3; ++k) surface_echo(kAxis[k] + surface_echo_number(values[k]) + " meter");
    p.vertex = {values[0], values[1], values[2]};
  }

  if (objio::is_defined(tree, "focal_length")) {
    // Cleared first, so a refused focal length leaves the data incomplete even when an earlier one
    // had been accepted.
    p.complete = false;
    double f = 0.0;
    if (!surface_echo_length(tree, "focal_length", " Focal length     : ",
                             "  and in SI units : ", f))
      return surface_kind_refuse(*record, obj_no, kTag, "Object not set", true);
    // Zero must be refused before the division below. It is an input error, so the internal-error
    // flag is not raised.
    if (f == 0.0)
      return surface_kind_refuse(*record, obj_no, kTag, "Focal length is set to zero in object: ",
                                 false);
    p.focal_length = f;
    // With F = 2, c1 is 0.125 and c2 is 0.25: at 4 m from the axis z lies 2 m above the vertex,
    // level with the focus, and the slope is 1.
    p.c1 = 0.25 / f;
    p.c2 = 2.0 * p.c1;
    p.complete = true;  // a negative F opens the paraboloid towards -z
  }
  // Taken from the kind data, so a set that gives only a vertex still completes the record when an
  // earlier focal length was accepted.
  record->complete = p.complete;
  return 0;
}

double paraboloid_zval(int obj_no, double x, double y, int& status) {
  const ParaboloidData* p = par_cache.get(obj_no, "PARABOLOID_ZVAL", &SurfaceRecord::paraboloid);
  status = p == nullptr ? 1 : 0;
  if (p == nullptr) return 0.0;
  // Left uninitialised because order z writes values[0] and nothing else is read.
  std::array<double, 6> values;
  paraboloid_eval(*p, x, y, SurfaceOrder::z, values);
  return values[0];
}

int paraboloid_calc(int obj_no, double x, double y, int order, std::array<double, 6>& values) {
  const ParaboloidData* p = par_cache.get(obj_no, "PARABOLOID_CALC", &SurfaceRecord::paraboloid);
  // Here values stays as the caller passed it, whereas hyperboloid_calc zeroes it on the same
  // failure.
  if (p == nullptr) return 1;
  paraboloid_eval(*p, x, y, surface_order(order), values);
  return 0;
}

// ---- hyperboloid -----------------------------------------------------------------

void hyperboloid_cache_reset() { hyp_cache.reset(); }

int hyperboloid_create(int obj_no, int slot) {
  hyperboloid_cache_reset();
  return surface_kind_create(obj_no, slot, "hyperboloid", "HYPERBOLOID_CREATE",
                             &SurfaceRecord::hyperboloid, kSurfaceHyperboloid);
}

int hyperboloid_del(int obj_no, int slot) {
  hyperboloid_cache_reset();
  return surface_kind_del(obj_no, slot, "hyperboloid", "HYPERBOLOID_DEL",
                          &SurfaceRecord::hyperboloid);
}

int hyperboloid_set(int obj_no, int slot, const std::string& name) {
  hyperboloid_cache_reset();
  constexpr const char* kTag = "HYPERBOLOID_SET";
  SurfaceRecord* record = surface_kind_set_input(obj_no, slot, "hyperboloid", kTag,
                                                 &SurfaceRecord::hyperboloid, name);
  if (record == nullptr) return 1;
  HyperboloidData& p = *record->hyperboloid;

  std::string reason;
  bool internal = false;
  // The distances go straight into the kind data, so the two may arrive in separate sets, and an
  // accepted one is kept even if a later check refuses the pair.
  if (!surface_conic_distances(record->attributes, p.vertex_distance, p.vertex_given,
                               p.foci_distance, p.foci_given, reason, internal))
    return surface_kind_refuse(*record, obj_no, kTag, reason, internal);
  record->complete = p.vertex_given && p.foci_given;
  // A missing distance is no error: the set succeeds with an incomplete record, and the constants
  // below wait until both are given.
  if (!record->complete) return 0;

  const double a = p.vertex_distance / 2.0;
  const double c = p.foci_distance / 2.0;
  // The surface works with a^2, c^2 and b^2: each must be a number.
  if (!std::isfinite(a * a) || !std::isfinite(c * c))
    return surface_kind_refuse(*record, obj_no, kTag,
                               surface_conic_range_text(name, p.vertex_distance, p.foci_distance), false);
  double b2 = 0.0;
  // Testing a > c first keeps the eccentricity from being echoed for a refused pair; a equal to c
  // is caught by the zero b2. The refusal also takes back the complete flag set above.
  if (a > c || !surface_conic_b2(a, c, b2))
    return surface_kind_refuse(*record, obj_no, kTag,
                               "The foci distance must be larger than the vertex distance", false);
  p.c = c;
  p.b2 = b2;
  // b2 is positive here, so the division is defined. Distances 2a = 6 and 2c = 10 give c = 5, b2 =
  // 16 and a_over_b = 0.75, which puts the surface at z = 5 - 0.75 * 4 = 2 on the axis, that is c
  // - a.
  p.a_over_b = a / std::sqrt(b2);
  return 0;
}

double hyperboloid_zval(int obj_no, double x, double y, int& status) {
  const HyperboloidData* p = hyp_cache.get(obj_no, "HYPERBOLOID_ZVAL", &SurfaceRecord::hyperboloid);
  status = p == nullptr ? 1 : 0;
  // 0.0 can also be a true height, so the caller has to look at status to tell a failure.
  if (p == nullptr) return 0.0;
  std::array<double, 6> values;
  hyperboloid_eval(*p, x, y, SurfaceOrder::z, values);
  return values[0];
}

int hyperboloid_calc(int obj_no, double x, double y, int order, std::array<double, 6>& values) {
  const HyperboloidData* p = hyp_cache.get(obj_no, "HYPERBOLOID_CALC", &SurfaceRecord::hyperboloid);
  if (p == nullptr) {
    values = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    return 1;
  }
  hyperboloid_eval(*p, x, y, surface_order(order), values);
  return 0;
}

}  // namespace vexil::basic
