// scatterers/reflector_limits.cpp — bounding box (600 height samples, the z
// range widened by half), inside tests, grid limits, analysis methods and the
// serration queries of the reflector.
#include "scatterers/reflector_limits.hpp"

#include <algorithm>
#include <cmath>

#include "basic/coor_sys.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "scatterers/reflector.hpp"
#include "scatterers/reflector_po_grid.hpp"
#include "scatterers/reflector_ptd.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/rim_geometry.hpp"
#include "scatterers/scat_support.hpp"
#include "scatterers/scatterer.hpp"

namespace vexil::scatterers {
namespace {

// Sixty of these steps make a full turn, so the height samples of reflector_limits close the
// circle without taking a direction twice.
constexpr double kAngularStep = 0.10471975511965977;  // pi / 30

// Frame and rim centre of the latest inside-holes test.
struct HoleFrame {
  // Rewritten only when a test gets a global point; after a test with a local point it still holds
  // the frame of an earlier one.
  core::Frame global;
  std::array<double, 2> centre{};
};
HoleFrame hole_frame;

// True when the cached box of the record is older than the last change of the
// reflector or of anything it references.
bool box_outdated(const ScattererRecord& sc) {
  // A failed time query counts as outdated, so doubt costs a new calculation and never leads to a
  // stale box.
  int own = 0, refs = 0;
  if (objman::om_get_updtime_r(sc.obj_no, own, refs) != 0) return true;
  return std::max(own, refs) > sc.limits_time;
}

}  // namespace

// The z range is sampled, not solved for: heights at the rim centre and along 60 rays to the rim,
// then widened to cover extremes between samples. The x and y limits come straight from the rim.
// The record's box, validity flag, time and tolerance are written only after each sample has
// succeeded, so a failure leaves the earlier cache as it was.
int reflector_limits(int slot, std::array<double, 6>& box) {
  ScattererRecord* sc = nullptr;
  const ReflectorRecord* refl = reflector_make_current(slot, &sc);
  const int obj_no = sc == nullptr ? 0 : sc->obj_no;
  auto fail = [obj_no]() {
    return scat_fail(obj_no, "REFLECTOR_LIMITS", "Not able to calculate reflector limits.", true);
  };
  if (refl == nullptr) return fail();
  RimLimits rim;
  bool fresh = false;
  // Must come before the cache test, because a rim whose limits come back as fresh also makes the
  // stored box invalid.
  if (rim_limits(refl->rim_no, rim, fresh) != 0) return fail();
  if (sc->limits_valid && !fresh && !box_outdated(*sc)) {
    box = sc->box;
    return 0;
  }
  std::array<double, 2> centre{};
  if (get_centre(refl->rim_no, centre) != 0) return fail();
  int status = 0;
  // The centre height starts both extremes. This call passes false for the same-object flag, and
  // the samples in the loop then pass true to reuse that look-up; the rim_calc call at angle 0
  // does the same for the rim.
  double z = reflector_zval(obj_no, centre[0], centre[1], false, status);
  if (status != 0) return fail();
  double z_min = z, z_max = z;
  double rho = 0.0, r1 = 0.0, r2 = 0.0;
  if (rim_calc(refl->rim_no, 0.0, 0, false, rho, r1, r2) != 0) return fail();
  for (int w = 1; w <= 60; ++w) {
    const double phi = w * kAngularStep;
    if (rim_calc(refl->rim_no, phi, 0, true, rho, r1, r2) != 0) return fail();
    for (int j = 1; j <= 10; ++j) {
      // Tenths of the way from the centre to the rim: with rho = 5 the samples lie at 0.5, 1.0 and
      // so on up to 5.0, the last on the rim itself.
      z = reflector_zval(obj_no, centre[0] + j * (rho * std::cos(phi)) / 10.0,
                         centre[1] + j * (rho * std::sin(phi)) / 10.0, true, status);
      if (status != 0) return fail();
      z_min = std::min(z_min, z);
      z_max = std::max(z_max, z);
    }
  }
  // Half the range is added at both ends, so the height doubles: samples from 0 to 2 give a box
  // from -1 to 3. A constant height gives a box of zero thickness.
  const double half = (z_max - z_min) / 2.0;
  sc->box = {rim.x_min, rim.x_max, rim.y_min, rim.y_max, z_min - half, z_max + half};
  sc->limits_valid = true;
  sc->limits_time = objman::om_vexil_time();
  const std::array<double, 6>& b = sc->box;
  // Relative to the longest side, with z already widened: sides of 2, 3 and 0.5 give 3e-12.
  sc->tolerance = 1e-12 * std::max({b[1] - b[0], b[3] - b[2], b[5] - b[4]});
  box = sc->box;
  return 0;
}

// Works on the current reflector, so one must have been made current before; obj_no serves only
// for error reports when there is no current scatterer.
int reflector_inside_holes(int obj_no, const core::Vec3& point, bool point_is_global,
                           bool& inside, int* which_hole) {
  const char* tag = "REFLECTOR_INSIDE_HOLES";
  inside = false;
  const ReflectorRecord* refl = reflector_current();
  const ScattererRecord* sc = reflector_current_scatterer();
  const int reporting = sc == nullptr ? obj_no : sc->obj_no;
  if (refl == nullptr) return scat_fail(reporting, tag, "Invalid RIM", true);
  // Without a hole the answer is false with status 0, and which_hole is left untouched.
  if (refl->centre_hole_radius <= 0.0) return 0;
  core::Vec3 p = point;
  if (point_is_global) {
    if (basic::coor_global(sc->coor_sys, hole_frame.global) != 0)
      return scat_fail(reporting, tag, "Invalid coordinate system", true);
    core::vtrans_p_d(hole_frame.global, core::kPointToLocal, point, p);
  }
  if (get_centre(refl->rim_no, hole_frame.centre) != 0)
    return scat_fail(reporting, tag, "Invalid RIM", true);
  const double dx = p[0] - hole_frame.centre[0], dy = p[1] - hole_frame.centre[1];
  // Only the distance in the x-y plane counts; z is ignored. With radius 0.5, an offset of (0.3,
  // 0.3) gives 0.18 < 0.25 and is inside.
  inside = refl->centre_hole_radius_sq > dx * dx + dy * dy;
  if (inside && which_hole != nullptr) *which_hole = 0;
  return 0;
}

// With same_object true the current reflector is used without checking that it is obj_no, so a
// call with false has to come first. A false result means "outside" only when status is 0.
bool reflector_inside_rim(int obj_no, bool same_object, double x, double y, int& status) {
  const char* tag = "REFLECTOR_INSIDE_RIM";
  status = 0;
  if (!same_object) {
    int slot = 0;
    const ScattererRecord* sc = scatterer_object_record(obj_no, slot);
    if (sc == nullptr) {
      status = scat_fail(obj_no, tag, "Invalid object no.");
      return false;
    }
    if (level_of(sc->class_path, 3) != "reflector" || reflector_make_current(slot) == nullptr) {
      status = scat_fail(obj_no, tag, "Illegal class name");
      return false;
    }
  }
  const ReflectorRecord* refl = reflector_current();
  std::array<double, 2> centre{};
  if (refl == nullptr || get_centre(refl->rim_no, centre) != 0) {
    status = scat_fail(obj_no, tag, "Invalid object no.");
    return false;
  }
  const double u = x - centre[0], v = y - centre[1];
  // The centre has no direction, so angle 0 stands in for it.
  const double phi = u == 0.0 && v == 0.0 ? 0.0 : std::atan2(v, u);
  double rho = 0.0, r1 = 0.0, r2 = 0.0;
  if (rim_calc(refl->rim_no, phi, 0, same_object, rho, r1, r2) != 0) {
    status = scat_fail(obj_no, tag, objman::error_mess);
    return false;
  }
  // A point on the rim counts as inside, unlike one on the hole's circle. The centre hole plays no
  // part here.
  return u * u + v * v <= rho * rho;
}

int refl_po_grid_limit(int slot, double wavelength, std::array<int, 2>& start,
                       std::array<int, 2>& limit) {
  const char* tag = "REFL_PO_GRID_LIMIT";
  ScattererRecord* sc = nullptr;
  const ReflectorRecord* refl = reflector_make_current(slot, &sc);
  const int obj_no = sc == nullptr ? 0 : sc->obj_no;
  if (refl == nullptr) return scat_fail(obj_no, tag, "Illegal class name", true);
  int shape = 0, mesh_kind = 0;
  // Called for its checks of the rim; shape and mesh_kind are not used further. Passing false
  // keeps the centre-hole warning for the real grid set-up.
  if (reflector_mesh_type(slot, shape, mesh_kind, false) != 0)
    return scat_fail(obj_no, tag, objman::error_mess);
  start = {10, 10};
  if (rim_po_grid_limits(refl->rim_no, wavelength, limit) != 0)
    return scat_fail(obj_no, tag, "Not able to calculate max PO grid for rim.", true);
  return 0;
}

int refl_ptd_grid_limit(int slot, double wavelength, int edge, int& limit) {
  const char* tag = "REFL_PTD_GRID_LIMIT";
  ScattererRecord* sc = nullptr;
  const ReflectorRecord* refl = reflector_make_current(slot, &sc);
  const int obj_no = sc == nullptr ? 0 : sc->obj_no;
  std::vector<double> lengths;
  if (refl == nullptr || reflector_edge_lengths(slot, lengths) != 0)
    return scat_fail(obj_no, tag, "Not able to the length of the reflector edges.");
  // Edges count from 1, hence the edge - 1 below.
  if (edge < 1 || edge > static_cast<int>(lengths.size())) {
    const std::string text = "PTD is not possibly on edge no. " + std::to_string(edge);
    core::write_log(text);
    return scat_fail(obj_no, tag, text);
  }
  std::string cls;
  if (objman::om_get_class(refl->rim_no, cls) != 0)
    return scat_fail(obj_no, tag, "Error in REFL_PTD_GRID_LIMIT", true);
  // The factor follows the rim class alone, also for the hole edge.
  const double per_wavelength = core::trim(cls) == "rectangular_rim" ? 3.5 : 2.0;
  // An edge of length 2 at wavelength 0.1 passes about 70 on a rectangular rim and 40 on others.
  limit = grid_limit_count(lengths[edge - 1] * per_wavelength / wavelength);
  return 0;
}

// An unlisted method gives false with status 0; a nonzero status means that the record is absent
// or its class path has four or more levels.
bool reflector_analysis_method(int slot, int method, int& status) {
  status = 0;
  const ScattererRecord* sc = scatterer_record(slot);
  if (sc == nullptr || sc->n_levels >= 4) {
    status = scat_fail(sc == nullptr ? 0 : sc->obj_no, "REFLECTOR_ANALYSIS_METHOD",
                       "Illegal class name", true);
    return false;
  }
  return method == 1 || method == 2 || method == 4 || method == 5;
}

// Returns 0 both on failure and for a reflector without serrations, so status must be read to tell
// them apart.
int reflector_serration_obj_no(int obj_no, int& status) {
  const ReflectorRecord* refl = reflector_of_object(obj_no);
  if (refl == nullptr) {
    status = scat_fail(obj_no, "REFLECTOR_SERRATION_OBJ_NO", "Invalid object No.");
    return 0;
  }
  status = 0;
  return refl->serration_rim_no;
}

// A failed look-up or another class also gives false, with no status to show the difference.
bool reflector_any_serrations(int obj_no) {
  std::string cls;
  if (objman::om_get_class(obj_no, cls) != 0 || core::trim(cls) != "reflector") return false;
  const ReflectorRecord* refl = reflector_of_object(obj_no);
  return refl != nullptr && refl->serration_rim_no != 0;
}

// The count is 0 in each case, also with a centre hole; status only tells whether the object
// exists.
int reflector_n_holes(int obj_no, int& status) {
  int slot = 0;
  status = scatterer_object_record(obj_no, slot) == nullptr
               ? scat_fail(obj_no, "REFLECTOR_N_HOLES", "Object number does not exist")
               : 0;
  return 0;
}

}  // namespace vexil::scatterers
