// basic/surface_quadrics.cpp — paraboloid and hyperboloid kinds of the surface
// class. The coefficients are derived once per set; an evaluation is a few
// multiplications (and one square root for the hyperboloid).
#include "basic/surface_quadrics.hpp"

#include <cmath>
#include <vector>

#include "basic/surface.hpp"
#include "core/cps.hpp"
#include "objio/attribute_getters.hpp"
#include "objio/object_reader.hpp"

namespace vexil::basic {
namespace {

// One-object caches: the object last evaluated, its kind data and its record.
SurfaceKindCache<ParaboloidData> par_cache;
SurfaceKindCache<HyperboloidData> hyp_cache;

// Echo and check of one distance of a conic kind when given: 0 accepted or absent,
// 1 a getter failed, 2 not positive.
int conic_distance(objio::object_structure& tree, const char* attribute, const char* label,
                   double& distance, bool& given) {
  if (!objio::is_defined(tree, attribute)) return 0;
  given = false;
  double value = 0.0;
  if (!surface_echo_length(tree, attribute, label, "  and in SI units                  : ", value))
    return 1;
  // A zero or negative distance gives no conic with the stated foci (a plane or
  // the other sheet of a hyperboloid).
  if (value <= 0.0) return 2;
  distance = value;
  given = true;
  return 0;
}

}  // namespace

// Echo of one length as written and in SI units; false when a getter failed.
// Shared with the ellipsoid.
bool surface_echo_length(objio::object_structure& tree, const char* attribute,
                         const std::string& label, const std::string& si_label, double& value) {
  double written = 0.0;
  std::string unit;
  if (objio::get_gen_un(tree, attribute, written, unit) != 0) return false;
  surface_echo("");
  surface_echo(label + surface_echo_number(written) + " " + core::trim(unit));
  std::string text;
  if (objio::get_gen_att(tree, attribute, value, text) != 0) return false;
  surface_echo(si_label + surface_echo_number(value) + " meter");
  return true;
}

bool surface_conic_distances(objio::object_structure& tree, double& vertex_distance,
                             bool& vertex_given, double& foci_distance, bool& foci_given,
                             std::string& reason, bool& internal) {
  int status =
      conic_distance(tree, "vertex_distance",
                     " Distance between the vertices, 2a : ", vertex_distance, vertex_given);
  if (status == 2) reason = "The distance between the vertices must be positive";
  if (status == 0) {
    status = conic_distance(tree, "foci_distance",
                            " Distance between the foci, 2c     : ", foci_distance, foci_given);
    if (status == 2) reason = "The distance between the foci must be positive";
  }
  if (status == 1) reason = "Object not set";
  internal = status == 1;
  return status == 0;
}

// ---- paraboloid ------------------------------------------------------------------

void paraboloid_cache_reset() { par_cache.reset(); }

int paraboloid_create(int obj_no, int slot) {
  paraboloid_cache_reset();
  SurfaceRecord* record = surface_kind_record(slot, "paraboloid");
  if (record == nullptr)
    return surface_kind_fail(obj_no, "PARABOLOID_CREATE", "Illegal class name", true);
  record->paraboloid = std::make_unique<ParaboloidData>();
  record->kind_codes.at(0) = kSurfaceParaboloid;
  return 0;
}

int paraboloid_del(int obj_no, int slot) {
  paraboloid_cache_reset();
  return surface_kind_del(obj_no, slot, "paraboloid", "PARABOLOID_DEL",
                          &SurfaceRecord::paraboloid);
}

int paraboloid_set(int obj_no, int slot, const std::string& name) {
  paraboloid_cache_reset();
  constexpr const char* kTag = "PARABOLOID_SET";
  SurfaceRecord* record =
      surface_kind_set_record(obj_no, slot, "paraboloid", kTag, &SurfaceRecord::paraboloid);
  if (record == nullptr) return 1;
  ParaboloidData& p = *record->paraboloid;
  objio::object_structure& tree = record->attributes;
  auto refuse = [&](const std::string& reason, bool internal) {
    record->complete = false;
    return surface_kind_fail(obj_no, kTag, reason, internal);
  };
  if (objio::object_input(name, tree) != 0) return refuse("Object data does not exist", true);

  if (objio::is_defined(tree, "vertex")) {
    std::vector<double> values;
    std::vector<std::string> units;
    int count = 0;
    if (objio::get_seq_un(tree, "vertex", values, units, count) != 0 || count != 3)
      return refuse("Object not set", true);
    static const char* const kAxis[3] = {"   x : ", "   y : ", "   z : "};
    surface_echo(" The paraboloid vertex is placed at");
    for (int k = 0; k < 3; ++k)
      surface_echo(kAxis[k] + surface_echo_number(values[k]) + " " + core::trim(units[k]));
    if (objio::get_seq_att(tree, "vertex", values, units, count) != 0 || count != 3)
      return refuse("Object not set", true);
    surface_echo(" and in SI units");
    for (int k = 0; k < 3; ++k) surface_echo(kAxis[k] + surface_echo_number(values[k]) + " meter");
    p.vertex = {values[0], values[1], values[2]};
  }

  if (objio::is_defined(tree, "focal_length")) {
    p.complete = false;
    double f = 0.0;
    if (!surface_echo_length(tree, "focal_length", " Focal length     : ",
                             "  and in SI units : ", f))
      return refuse("Object not set", true);
    if (f == 0.0) return refuse("Focal length is set to zero in object: ", false);
    p.focal_length = f;
    p.c1 = 0.25 / f;
    p.c2 = 2.0 * p.c1;
    p.complete = true;  // a negative F opens the paraboloid towards -z
  }
  record->complete = p.complete;
  return 0;
}

double paraboloid_zval(int obj_no, double x, double y, int& status) {
  const ParaboloidData* p = par_cache.get(obj_no, "PARABOLOID_ZVAL", &SurfaceRecord::paraboloid);
  status = p == nullptr ? 1 : 0;
  if (p == nullptr) return 0.0;
  const double u = x - p->vertex[0], v = y - p->vertex[1];
  return (u * u + v * v) * p->c1 + p->vertex[2];
}

int paraboloid_calc(int obj_no, double x, double y, int order, std::array<double, 6>& values) {
  const ParaboloidData* p = par_cache.get(obj_no, "PARABOLOID_CALC", &SurfaceRecord::paraboloid);
  if (p == nullptr) return 1;
  const double u = x - p->vertex[0], v = y - p->vertex[1];
  values[0] = (u * u + v * v) * p->c1 + p->vertex[2];
  if (order == 0) return 0;
  values[1] = u * p->c2;
  values[2] = v * p->c2;
  if (order == 1) return 0;
  values[3] = p->c2;
  values[4] = 0.0;
  values[5] = p->c2;
  return 0;
}

// ---- hyperboloid -----------------------------------------------------------------

void hyperboloid_cache_reset() { hyp_cache.reset(); }

int hyperboloid_create(int obj_no, int slot) {
  hyperboloid_cache_reset();
  SurfaceRecord* record = surface_kind_record(slot, "hyperboloid");
  if (record == nullptr)
    return surface_kind_fail(obj_no, "HYPERBOLOID_CREATE", "Illegal class name", true);
  record->hyperboloid = std::make_unique<HyperboloidData>();
  record->kind_codes.at(0) = kSurfaceHyperboloid;
  return 0;
}

int hyperboloid_del(int obj_no, int slot) {
  hyperboloid_cache_reset();
  return surface_kind_del(obj_no, slot, "hyperboloid", "HYPERBOLOID_DEL",
                          &SurfaceRecord::hyperboloid);
}

int hyperboloid_set(int obj_no, int slot, const std::string& name) {
  hyperboloid_cache_reset();
  constexpr const char* kTag = "HYPERBOLOID_SET";
  SurfaceRecord* record =
      surface_kind_set_record(obj_no, slot, "hyperboloid", kTag, &SurfaceRecord::hyperboloid);
  if (record == nullptr) return 1;
  HyperboloidData& p = *record->hyperboloid;
  objio::object_structure& tree = record->attributes;
  auto refuse = [&](const std::string& reason, bool internal) {
    record->complete = false;
    return surface_kind_fail(obj_no, kTag, reason, internal);
  };
  if (objio::object_input(name, tree) != 0) return refuse("Object data does not exist", true);

  std::string reason;
  bool internal = false;
  if (!surface_conic_distances(tree, p.vertex_distance, p.vertex_given, p.foci_distance,
                               p.foci_given, reason, internal))
    return refuse(reason, internal);
  record->complete = p.vertex_given && p.foci_given;
  if (!record->complete) return 0;

  const double a = p.vertex_distance / 2.0;
  const double c = p.foci_distance / 2.0;
  if (a > c) return refuse("The foci distance must be larger than the vertex distance", false);
  const double b2 = std::fabs(a * a - c * c);
  if (b2 <= 0.0) return refuse("The foci distance must be larger than the vertex distance", false);
  const double b = std::sqrt(b2);
  if (a != 0.0) {
    surface_echo("");
    surface_echo("   giving the eccentricity         : " + surface_echo_number(c / a));
  }
  p.c = c;
  p.b2 = b2;
  p.a_over_b = a / b;
  return 0;
}

double hyperboloid_zval(int obj_no, double x, double y, int& status) {
  const HyperboloidData* p = hyp_cache.get(obj_no, "HYPERBOLOID_ZVAL", &SurfaceRecord::hyperboloid);
  status = p == nullptr ? 1 : 0;
  if (p == nullptr) return 0.0;
  return p->c - p->a_over_b * std::sqrt(x * x + y * y + p->b2);
}

int hyperboloid_calc(int obj_no, double x, double y, int order, std::array<double, 6>& values) {
  const bool cached = hyp_cache.holds(obj_no);
  if (!cached) values[0] = 0.0;
  values[1] = values[2] = values[3] = values[4] = values[5] = 0.0;
  const HyperboloidData* p = hyp_cache.get(obj_no, "HYPERBOLOID_CALC", &SurfaceRecord::hyperboloid);
  if (p == nullptr) return 1;
  const double h = x * x + y * y + p->b2;
  const double s = std::sqrt(h);
  values[0] = p->c - p->a_over_b * s;
  if (order == 0) return 0;
  const double g = -p->a_over_b / s;
  values[1] = x * g;
  values[2] = y * g;
  if (order == 1) return 0;
  const double gh = g / h;
  values[3] = (y * y + p->b2) * gh;
  values[4] = -(x * y) * gh;
  values[5] = (x * x + p->b2) * gh;
  return 0;
}

}  // namespace vexil::basic
