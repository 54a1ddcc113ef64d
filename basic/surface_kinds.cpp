// basic/surface_kinds.cpp — what the surface kinds share: record of a kind,
// failure reports, echo lines and the conic distances and axes.
#include "basic/surface_kinds.hpp"

#include <cmath>
#include <cstdio>

#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objio/attribute_getters.hpp"
#include "objio/object_reader.hpp"
#include "objman/om_error.hpp"

namespace vexil::basic {
namespace {

// Gives the surface kinds their common steps: finding a slot's record by its class name, reporting
// a refusal, and reading, echoing and checking the two conic distances. Getter failures and bad
// values travel up as a status or as false with a reason, and the kind's set turns them into one
// report through surface_kind_refuse. kBlank has static storage because surface_kind_class returns
// a reference to it.
const std::string kBlank;

// Echo and check of one distance of a conic kind when given: 0 accepted or absent,
// 1 a getter failed, 2 not positive.
int conic_distance(objio::object_structure& tree, const char* attribute, const char* label,
                   double& distance, bool& given) {
  // An absent attribute changes neither distance nor given, so a value accepted by an earlier set
  // stays in force.
  if (!objio::is_defined(tree, attribute)) return 0;
  // Cleared before the read, so a failed getter or a non-positive value leaves the distance marked
  // not given, while its old number stays in place.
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

std::string surface_echo_number(double v) { return core::trim_right(core::fmt_g(v, 14, 6)); }

void surface_echo(const std::string& line) {
  core::write_log(line.size() > 132 ? line.substr(0, 132) : line);
}

const std::string& surface_kind_class(const SurfaceRecord& record) {
  return record.class_path.size() >= 2 ? record.class_path[1] : kBlank;
}

SurfaceRecord* surface_kind_record(int slot, const char* kind) {
  SurfaceRecord* record = surface_record(slot);
  // A record with fewer than two class levels compares as blank, so it matches no named kind.
  if (record == nullptr || surface_kind_class(*record) != kind) return nullptr;
  return record;
}

int surface_kind_fail(int obj_no, const char* tag, const std::string& reason, bool internal) {
  objman::error_mess = reason;
  if (internal) core::internal_error = true;
  objman::om_error(obj_no, tag, "FATAL", objman::error_mess);
  return 1;
}

int surface_kind_refuse(SurfaceRecord& record, int obj_no, const char* tag,
                        const std::string& reason, bool internal) {
  record.complete = false;
  return surface_kind_fail(obj_no, tag, reason, internal);
}

int surface_kind_input(const std::string& name, objio::object_structure& tree) {
  return objio::object_input(name, tree);
}

bool surface_echo_length(objio::object_structure& tree, const char* attribute,
                         const std::string& label, const std::string& si_label, double& value) {
  double written = 0.0;
  std::string unit;
  // The attribute is read twice: here for the number and unit as written, below for the value in
  // metres that the caller gets.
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
  // The foci distance is read only when the vertex distance was accepted or absent, so the first
  // refusal keeps its own reason.
  if (status == 0) {
    status = conic_distance(tree, "foci_distance",
                            " Distance between the foci, 2c     : ", foci_distance, foci_given);
    if (status == 2) reason = "The distance between the foci must be positive";
  }
  if (status == 1) reason = "Object not set";
  internal = status == 1;
  return status == 0;
}

std::string surface_conic_range_text(const std::string& name, double vertex_distance, double foci_distance) {
  char text[80];
  std::snprintf(text, sizeof text, "%.6E m and %.6E m", vertex_distance, foci_distance);
  return "Vertex and foci distances of " + core::trim(name) + " out of range: " + text;
}

bool surface_conic_b2(double a, double c, double& b2) {
  // The absolute value serves both conics: a = 3, c = 5 (hyperboloid) and a = 5, c = 3 (ellipsoid)
  // both give 16. Equal a and c give 0 and are refused. A NaN would pass the test below, so both
  // squares must be finite before the call.
  b2 = std::fabs(a * a - c * c);
  if (b2 <= 0.0) return false;
  if (a != 0.0) {
    surface_echo("");
    surface_echo("   giving the eccentricity         : " + surface_echo_number(c / a));
  }
  return true;
}

}  // namespace vexil::basic
