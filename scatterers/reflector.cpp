// scatterers/reflector.cpp — the reflector kind: class data, create, set with
// its echo lines, delete, the refused messages, the current reflector and the
// surface evaluation summed over the reflector's surfaces.
#include "scatterers/reflector.hpp"

#include <cmath>

#include "basic/class_support.hpp"
#include "basic/coor_sys.hpp"
#include "basic/surface.hpp"
#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/result_reports.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/rim_geometry.hpp"
#include "scatterers/scat_support.hpp"
#include "scatterers/scatterer.hpp"

namespace vexil::scatterers {
namespace {

// The reflector last looked up.
struct Current {
  // The pointers do not own the records. They stay usable only while the scatterer and its
  // reflector data exist, which is why reflector_del clears them.
  int slot = 0;
  ScattererRecord* sc = nullptr;
  ReflectorRecord* refl = nullptr;
};
Current current;

ReflectorRecord* reflector_data(ScattererRecord* sc) {
  if (sc == nullptr || !sc->kind_data) return nullptr;
  return sc->kind_data->reflector.get();
}

// Handles a centre_hole_radius given in the input: echoes it, stores the radius with its square
// and keeps the scatterer's hole flag in step. The value is fetched twice, first as written with
// its unit for the echo, then as the number that is stored.
int read_hole(int obj_no, ScattererRecord& sc, ReflectorRecord& refl) {
  const char* tag = "REFLECTOR_SET";
  objio::object_structure& tree = sc.attributes;
  double written = 0.0, radius = 0.0;
  std::string unit, text;
  if (objio::get_gen_un(tree, "centre_hole_radius", written, unit) != 0)
    return scat_fail(obj_no, tag, "Error in REFLECTOR_SET");
  core::write_log(" Centre hole radius : " + echo_number(written) + " " +
                  core::trim(unit).substr(0, 5));
  if (objio::get_gen_att(tree, "centre_hole_radius", radius, text) != 0)
    return scat_fail(obj_no, tag, "Error in REFLECTOR_SET");
  // Zero or a negative radius is the way to remove a hole again, not an error; the three fields
  // are reset together.
  if (radius <= 0.0) {
    core::write_log(" Default value of no centre hole re-established");
    refl.centre_hole_radius = 0.0;
    refl.centre_hole_radius_sq = 0.0;
    sc.hole = false;
    return 0;
  }
  refl.centre_hole_radius = radius;
  refl.centre_hole_radius_sq = radius * radius;
  sc.hole = true;
  bool rim_complete = false;
  // The size can be compared only with a rim that is already complete. Otherwise the radius is
  // accepted without the check.
  if (refl.rim_no != 0 && objman::om_is_complete(refl.rim_no, rim_complete) == 0 && rim_complete) {
    RimLimits limits;
    bool fresh = false;
    if (rim_limits(refl.rim_no, limits, fresh) != 0)
      return scat_fail(obj_no, tag, objman::error_mess);
    // Only a warning: the radius stays stored and the set goes on. Equality counts too, so a
    // radius of 0.5 with r_min = 0.5 is reported.
    if (radius >= limits.r_min)
      objman::om_error(obj_no, tag, "WARNING",
                       "Reflector centre hole must be smaller than the reflector rim");
  }
  return 0;
}

}  // namespace

ReflectorRecord* reflector_make_current(int slot, ScattererRecord** sc) {
  ScattererRecord* record = scatterer_record(slot);
  ReflectorRecord* refl = reflector_data(record);
  // A failed lookup leaves the former current reflector in place, so callers must test the
  // returned pointer rather than ask for the current one. The sc output, by contrast, is set to
  // null on failure.
  if (refl != nullptr) current = {slot, record, refl};
  if (sc != nullptr) *sc = refl != nullptr ? record : nullptr;
  return refl;
}

ReflectorRecord* reflector_current() { return current.refl; }
ScattererRecord* reflector_current_scatterer() { return current.sc; }

// The slot is handed back as soon as the scatterer is found, even when it is not a reflector and
// the result is null. On success the reflector also becomes the current one, on which later
// same_object calls rely.
ReflectorRecord* reflector_of_object(int obj_no, int* slot) {
  int s = 0;
  if (scatterer_object_record(obj_no, s) == nullptr) return nullptr;
  if (slot != nullptr) *slot = s;
  return reflector_make_current(s);
}

void reflector_reset_state() { current = Current{}; }

// ---- class operations ------------------------------------------------------------

int reflector_create(int obj_no, int slot) {
  const char* tag = "REFLECTOR_CREATE";
  ScattererRecord* sc = scatterer_record(slot);
  // At least two kind codes are required because the second one is written below.
  if (sc == nullptr || level_of(sc->class_path, 3) != "reflector" || sc->kind_codes.size() < 2)
    return scat_fail(obj_no, tag, "Illegal class name", true);
  if (!sc->kind_data) return scat_fail(obj_no, tag, "Not able to allocate class data", true);
  sc->kind_codes[1] = kReflectorKind;
  sc->kind_data->reflector = std::make_unique<ReflectorRecord>();
  return 0;
}

// Removes the reflector data but keeps the scatterer record and its kind_data.
int reflector_del(int obj_no, int slot) {
  const char* tag = "REFLECTOR_DEL";
  ScattererRecord* sc = scatterer_record(slot);
  if (sc == nullptr || level_of(sc->class_path, 3) != "reflector")
    return scat_fail(obj_no, tag, "Illegal class name", true);
  if (reflector_data(sc) == nullptr)
    return scat_fail(obj_no, tag, "Not able to deallocate class data", true);
  // Must come before the reset, or current.refl would point to freed data and a later same_object
  // call would read it.
  if (current.sc == sc) current = Current{};
  sc->kind_data->reflector.reset();
  return 0;
}

// Only attributes present in the input are read; the others keep the values of earlier sets. The
// first refused one marks the scatterer incomplete and ends the set, though references read before
// it stay stored.
int reflector_set(int obj_no, int slot) {
  ScattererRecord* sc = nullptr;
  ReflectorRecord* refl = reflector_make_current(slot, &sc);
  if (refl == nullptr) return scat_fail(obj_no, "REFLECTOR_SET", "Illegal class name", true);
  objio::object_structure& tree = sc->attributes;
  auto stop = [sc]() {
    sc->complete = false;
    return 1;
  };
  if (objio::is_defined(tree, "coor_sys") &&
      read_reference(obj_no, tree, "coor_sys", " Coordinate system: ", sc->coor_sys, "REFLECTOR_SET") != 0)
    return stop();
  if (objio::is_defined(tree, "surface") &&
      read_reference(obj_no, tree, "surface", " Surface: ", refl->surface_no, "REFLECTOR_SET") != 0)
    return stop();
  if (objio::is_defined(tree, "rim") && read_reference(obj_no, tree, "rim", " Rim: ", refl->rim_no, "REFLECTOR_SET") != 0)
    return stop();
  // Read after the rim, so that the size check in read_hole uses a rim given in the same input.
  if (objio::is_defined(tree, "centre_hole_radius") && read_hole(obj_no, *sc, *refl) != 0)
    return stop();
  // Object number 0 means not given yet. The missing reference makes the scatterer incomplete
  // without an error. This routine only ever clears the flag and never sets it to true.
  if (refl->surface_no == 0 || refl->rim_no == 0 || sc->coor_sys == 0) sc->complete = false;
  return 0;
}

// The reflector has no messages, so even a correct class path ends in a failure status. The
// strings come as message, class, name, the reverse of plate_message; as all have one type, a
// swapped call would still compile.
int reflector_message(int obj_no, const std::string& message, const std::string& cls,
                      const std::string& name) {
  const char* tag = "REFLECTOR_MESSAGE";
  std::vector<std::string> path;
  class_path_of(obj_no, path);
  // A path of four or more levels names a class below the reflector, which does not belong here.
  if (level_of(path, 3) != "reflector" || path.size() >= 4)
    return scat_fail(obj_no, tag, "Illegal class name", true);
  core::illegal_message(name, cls, message);
  return scat_fail(obj_no, tag, "Illegal message", true);
}

int reflector_no_edges(int slot, int& status) {
  const ReflectorRecord* refl = reflector_make_current(slot);
  const int obj_no = current.sc == nullptr ? 0 : current.sc->obj_no;
  int n = 0;
  // Starts as a failure, so a slot without a reflector takes the same error branch as a rim that
  // cannot be counted. Past that branch refl is known to be non-null.
  status = 1;
  if (refl != nullptr) n = rim_no_edges(refl->rim_no, status);
  if (status != 0) {
    status = scat_fail(obj_no, "REFLECTOR_NO_EDGES",
                       "Not able to calculate the number of edges of the reflector rim.", true);
    return 0;
  }
  // A centre hole counts as one more edge: a rim with four edges and a hole gives 5.
  return n + (refl->centre_hole_radius > 0.0 ? 1 : 0);
}

// ---- surface evaluation ------------------------------------------------------------

int reflector_calc(int obj_no, double x, double y, int order, bool same_object,
                   std::array<double, 6>& values) {
  // With same_object true obj_no serves only for the error reports, and the values come from
  // whichever reflector is current.
  if (!same_object && reflector_of_object(obj_no) == nullptr)
    return scat_fail(obj_no, "REFLECTOR_CALC", "Object number does not exist");
  const ReflectorRecord* refl = current.refl;
  if (refl == nullptr) return scat_fail(obj_no, "REFLECTOR_CALC", "Object number does not exist");
  if (basic::surface_calc(refl->surface_no, x, y, order, values) != 0) return 1;
  if (refl->extra_surface_nos.empty()) return 0;
  // Number of entries summed for the order: 1 for order 0, 3 for order 1, otherwise 6. Entries
  // beyond it are left as the main surface gave them.
  const int n = order == 0 ? 1 : order == 1 ? 3 : 6;
  std::array<double, 6> extra{};
  // The extra surfaces are added onto the main one in place. If one of them fails, values already
  // holds a partial sum, so it must not be used when the status is 1.
  for (int surface : refl->extra_surface_nos) {
    if (basic::surface_calc(surface, x, y, order, extra) != 0) return 1;
    for (int i = 0; i < n; ++i) values[i] += extra[i];
  }
  return 0;
}

double reflector_zval(int obj_no, double x, double y, bool same_object, int& status) {
  status = 1;
  if (!same_object && reflector_of_object(obj_no) == nullptr) {
    scat_fail(obj_no, "REFLECTOR_ZVAL", "Object number does not exist");
    return 0.0;
  }
  const ReflectorRecord* refl = current.refl;
  if (refl == nullptr) {
    scat_fail(obj_no, "REFLECTOR_ZVAL", "Object number does not exist");
    return 0.0;
  }
  double z = basic::surface_zval(refl->surface_no, x, y, status);
  // Stops at the first surface that fails. The z returned is then incomplete, and only status
  // tells it from a good value.
  for (std::size_t i = 0; status == 0 && i < refl->extra_surface_nos.size(); ++i)
    z += basic::surface_zval(refl->extra_surface_nos[i], x, y, status);
  if (status != 0) scat_fail(obj_no, "REFLECTOR_ZVAL", objman::error_mess);
  return z;
}

bool reflector_plot(int obj_no) {
  const char* tag = "REFLECTOR_PLOT";
  const ReflectorRecord* refl = reflector_of_object(obj_no);
  // scat_fail gives a non-zero status, so the comparison with 0 turns each report into the result
  // false.
  if (refl == nullptr) return scat_fail(obj_no, tag, "Object number does not exist", true) == 0;
  if (!basic::surface_plot(refl->surface_no))
    return scat_fail(obj_no, tag, "Error in plot of surface", true) == 0;
  for (int surface : refl->extra_surface_nos)
    if (!basic::surface_plot(surface))
      return scat_fail(obj_no, tag, "Error in plot of surface distortion", true) == 0;
  if (!rim_plot()) return scat_fail(obj_no, tag, "Error in plot of rim", true) == 0;
  return true;
}

// A result of 0 with status 0 means that no rim has been set yet; with a non-zero status the
// object is not a reflector.
int reflector_rim_obj_no(int obj_no, int& status) {
  const ReflectorRecord* refl = reflector_of_object(obj_no);
  status = refl == nullptr ? scat_fail(obj_no, "REFLECTOR_RIM_OBJ_NO", "Invalid object No.") : 0;
  return refl == nullptr ? 0 : refl->rim_no;
}

int reflector_surface_obj_nos(int obj_no, std::vector<int>& list) {
  const ReflectorRecord* refl = reflector_of_object(obj_no);
  if (refl == nullptr) return scat_fail(obj_no, "REFLECTOR_SURFACE_OBJ_NOS", "Invalid object No.");
  // The main surface is always first, even as 0 when none is set; the extra ones follow in their
  // stored order.
  list.assign(1, refl->surface_no);
  list.insert(list.end(), refl->extra_surface_nos.begin(), refl->extra_surface_nos.end());
  return 0;
}

float reflector_centre_hole_radius(int obj_no, int& status) {
  const ReflectorRecord* refl = reflector_of_object(obj_no);
  status = refl == nullptr ? scat_fail(obj_no, "REFLECTOR_CENTRE_HOLE_RADIUS", "Invalid object No.") : 0;
  // Narrowed from the stored double, so the result may differ slightly from the radius used
  // elsewhere. Zero with status 0 means no hole.
  return refl == nullptr ? 0.0f : static_cast<float>(refl->centre_hole_radius);
}

// ---- offered, not called ---------------------------------------------------------------

int reflector_point(int obj_no, int coor_sys, double x, double y, core::Vec3& point,
                    bool same_object) {
  const char* tag = "REFLECTOR_POINT";
  int slot = 0;
  const ScattererRecord* sc = scatterer_object_record(obj_no, slot);
  if (sc == nullptr) return scat_fail(obj_no, tag, "Object number does not exist");
  if (level_of(sc->class_path, 3) != "reflector") return scat_fail(obj_no, tag, "reflector undefined");
  int status = 0;
  // x and y are in the reflector's own system, and z is the sum over its surfaces. With
  // same_object true this reflector must already be the current one, as the class check above does
  // not make it so.
  const double z = reflector_zval(obj_no, x, y, same_object, status);
  if (status != 0) return scat_fail(obj_no, tag, "z value not defined");
  point = {x, y, z};
  // Coordinate system 0 asks for the point in the reflector's own coordinates.
  if (coor_sys == 0) return 0;
  core::Frame own, other;
  if (basic::coor_global(sc->coor_sys, own) != 0 || basic::coor_global(coor_sys, other) != 0)
    return scat_fail(obj_no, tag, "Object number does not exist");
  // Goes through the base system: out of the reflector's frame first, then into the requested one.
  // Both frames are fetched beforehand, so a failure there leaves the point in own coordinates.
  core::vtrans_p_d(own, core::kPointToBase, point, point);
  core::vtrans_p_d(other, core::kPointToLocal, point, point);
  return 0;
}

int reflector_rim_point(int obj_no, double phi, bool same_object, core::Vec3& point) {
  const char* tag = "REFLECTOR_RIM_POINT";
  // same_object is also passed on to rim_calc, so it may be true only when both the reflector and
  // its rim were the last ones evaluated.
  const ReflectorRecord* refl = same_object ? current.refl : reflector_of_object(obj_no);
  if (refl == nullptr) return scat_fail(obj_no, tag, "Invalid object no.");
  std::array<double, 2> centre{};
  if (get_centre(refl->rim_no, centre) != 0) return scat_fail(obj_no, tag, "rim centre not found");
  double rho = 0.0, r1 = 0.0, r2 = 0.0;
  if (rim_calc(refl->rim_no, phi, 0, same_object, rho, r1, r2) != 0)
    return scat_fail(obj_no, tag, "rim radius not found");
  // phi is measured about the rim centre, not the origin: centre (1, 0), phi = pi/2 and rho = 2
  // give x = 1, y = 2.
  const double x = centre[0] + rho * std::cos(phi), y = centre[1] + rho * std::sin(phi);
  int status = 0;
  // The reflector is current by now, so the surface sum can skip the lookup.
  const double z = reflector_zval(obj_no, x, y, true, status);
  if (status != 0) return scat_fail(obj_no, tag, "rim point not found");
  point = {x, y, z};
  return 0;
}

bool reflector_evaluation_outside_surface(int obj_no) {
  const ReflectorRecord* refl = reflector_of_object(obj_no);
  // Every surface must allow it, since the evaluation sums them all; one refusal, or an object
  // that is no reflector, gives false.
  if (refl == nullptr || !basic::surface_evaluation_outside_surface(refl->surface_no)) return false;
  for (int surface : refl->extra_surface_nos)
    if (!basic::surface_evaluation_outside_surface(surface)) return false;
  return true;
}

bool reflector_changed(int obj_no, int& status) {
  bool changed = false;
  status = objman::om_check_change(obj_no, changed);
  return changed;
}

bool hole_is_outside_rim(int obj_no, int outer_rim, const std::vector<int>& hole_rims,
                         std::string& text, int& status) {
  status = 0;
  bool outer_complete = false;
  // Without a complete outer rim there is nothing to compare with, so the answer is false with
  // status 0. Incomplete hole rims are passed over likewise.
  if (objman::om_is_complete(outer_rim, outer_complete) != 0 || !outer_complete) return false;
  for (int hole : hole_rims) {
    bool complete = false;
    if (objman::om_is_complete(hole, complete) != 0 || !complete) continue;
    std::array<double, 2> centre{};
    if (get_centre(hole, centre) != 0) continue;
    // Tests 100 points along the hole's edge, 3.6 degrees apart about its own centre; j = 25 gives
    // pi/2. The first one outside settles the answer, so later holes are not looked at and the
    // text names one hole only.
    for (int j = 0; j < 100; ++j) {
      const double phi = j * 2.0 * core::kPi / 100.0;
      double rho = 0.0, r1 = 0.0, r2 = 0.0;
      if (rim_calc(hole, phi, 0, false, rho, r1, r2) != 0) break;  // the inside test evaluates another rim
      bool inside = true;
      rim_inside_rim(outer_rim, centre[0] + rho * std::cos(phi), centre[1] + rho * std::sin(phi),
                     inside);
      if (inside) continue;
      std::string name;
      if (objman::om_get_name(hole, name) != 0) {
        // An outside point was found, but the message cannot be built; the result is false, and
        // only status shows that this is not a pass.
        status = scat_fail(obj_no, "HOLE_IS_OUTSIDE_RIM", "Cannot obtain hole name");
        return false;
      }
      text = "Hole " + core::trim(name) + " is outside the outer rim";
      return true;
    }
  }
  return false;
}

}  // namespace vexil::scatterers
