// scatterers/parallelogram_shadow.cpp — ray crossing, corner and side vectors,
// and cut and grid points of the parallelogram face.
#include "scatterers/parallelogram_shadow.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/cps.hpp"
#include "objman/class_levels.hpp"
#include "objman/obj_table.hpp"
#include "scatterers/plate.hpp"
#include "scatterers/scat_support.hpp"
#include "scatterers/scatterer.hpp"

namespace vexil::scatterers {
namespace {

// Side vectors and inward side normals of the last object; side k starts at corner k.
struct ShadowState {
  std::array<core::Vec3, 4> side{};
  // Formed as normal x side and not scaled to unit length, because only the sign of a product with
  // them is used.
  std::array<core::Vec3, 4> side_normal{};
  std::array<core::Vec3, 4> corner{};
  // With these defaults the side normals are zero, so a same-object call made before any set-up
  // reports no hit.
  core::Vec3 normal{0.0, 0.0, 1.0};
  core::Vec3 p0{};
  double tolerance = 1e-12;
};
ShadowState shadow;

int obj_of(int slot) {
  const ScattererRecord* sc = scatterer_record(slot);
  return sc == nullptr ? 0 : sc->obj_no;
}

// The face frame: unit vectors along a and across it (towards b), the height
// and the shift of the far side; false for a side a of length 0.
struct FaceFrame {
  core::Vec3 p0{}, ua{}, uw{}, normal{};
  double length_a = 0.0, height = 0.0, shift = 0.0;
};

// Splits b into a part across a (height) and a part along a (shift). For a = (4, 0, 0) and b = (1,
// 2, 0) the height is 2 and the shift 1; a rectangle has shift 0 apart from rounding.
bool face_frame(const PlateRecord& plate, const ParallelogramRecord& par, FaceFrame& f) {
  int status = 0;
  core::vecuni(par.a, f.ua, f.length_a, status);
  if (status != 0) return false;
  double len = 0.0;
  core::vecuni(core::cross(plate.normal, f.ua), f.uw, len, status);
  if (status != 0) return false;
  // Turns uw towards b, so that y grows from 0 at side a to height at the far side, whichever way
  // the normal points.
  if (core::dot(f.uw, par.b) < 0.0) f.uw = {-f.uw[0], -f.uw[1], -f.uw[2]};
  f.p0 = par.p0;
  f.normal = plate.normal;
  f.height = std::abs(core::dot(f.uw, par.b));
  f.shift = core::dot(par.b, f.ua);
  return true;
}

// Writes sample (x, y) of the face frame at index i.
void sample(const FaceFrame& f, double x, double y, std::size_t i, std::vector<int>& flags,
            std::vector<core::Vec3>& points, std::vector<core::Vec3>& normals) {
  // The face's lower x limit slides with y. With height 2, shift 1 and length_a 4, the row y = 1
  // covers x from 0.5 to 4.5.
  const double from = f.height > 0.0 ? y / f.height * f.shift : 0.0;
  // The limits are inclusive: a sample on an edge belongs to the face here, while the ray test
  // counts an edge as a miss.
  const bool on = y >= 0.0 && y <= f.height && x >= from && x <= from + f.length_a;
  flags[i] = on ? -1 : 0;
  if (!on) {
    points[i] = {0.0, 0.0, 0.0};
    normals[i] = {0.0, 0.0, 0.0};
    return;
  }
  points[i] = {f.p0[0] + x * f.ua[0] + y * f.uw[0], f.p0[1] + x * f.ua[1] + y * f.uw[1],
               f.p0[2] + x * f.ua[2] + y * f.uw[2]};
  normals[i] = f.normal;
}

// The face frame of the slot's parallelogram; false after the FATAL of tag.
bool surface_frame(int slot, const char* tag, const char* class_text, FaceFrame& f) {
  PlateRecord* plate = nullptr;
  ScattererRecord* sc = nullptr;
  const ParallelogramRecord* par = parallelogram_of_slot(slot, &plate, &sc);
  // parallelogram_of_slot sets sc whenever it returns a record, so the class path can be read once
  // par is not null.
  if (par == nullptr || level_of(sc->class_path, 4) != "parallelogram") {
    scat_fail(obj_of(slot), tag, class_text);
    return false;
  }
  if (!face_frame(*plate, *par, f)) {
    scat_fail(obj_of(slot), tag, "Scatterer has zero area");
    return false;
  }
  return true;
}

}  // namespace

// Turns the three ray forms into a start s and a direction d, crosses them with the face plane,
// then tests the crossing against the four sides. A miss returns 0 with hit_flag false; only bad
// input is an error.
int parallelogram_shadow_point(int slot, bool same_object, int pnt_dir, const core::Vec3& first,
                               const core::Vec3& second, core::Vec3& hit, bool& hit_flag,
                               bool start_offset) {
  const char* tag = "PARALLELOGRAM_SHADOW_POINT";
  if (!same_object) {
    PlateRecord* plate = nullptr;
    ScattererRecord* sc = nullptr;
    const ParallelogramRecord* par = parallelogram_of_slot(slot, &plate, &sc);
    if (par == nullptr) return scat_fail(obj_of(slot), tag, "Illegal class name");
    const core::Vec3& a = par->a;
    const core::Vec3& b = par->b;
    // Taken round the face in one sense, so that normal x side points inward for all four.
    shadow.side = {a, b, core::Vec3{-a[0], -a[1], -a[2]}, core::Vec3{-b[0], -b[1], -b[2]}};
    shadow.normal = plate->normal;
    for (int k = 0; k < 4; ++k) shadow.side_normal[k] = core::cross(plate->normal, shadow.side[k]);
    shadow.corner = plate->corners;
    shadow.p0 = par->p0;
    shadow.tolerance = sc->tolerance;
  }
  hit_flag = false;
  core::Vec3 s{}, d{};
  double length = 0.0;
  switch (pnt_dir) {
    case 1: {
      int status = 0;
      core::vecdif(second, first, d);
      // d becomes a unit vector, which makes t below a distance that can be compared with length.
      core::vecuni(d, d, length, status);
      if (status != 0) return scat_fail(obj_of(slot), tag, "The two points of the ray coincide");
      s = first;
      break;
    }
    // Here and in case 3 the direction is used as given. It must be a unit vector if the start
    // offset is to measure 2 x tolerance.
    case 2:
      s = first;
      d = second;
      break;
    case 3:
      s = second;
      d = {-first[0], -first[1], -first[2]};
      break;
    default:
      return scat_fail(obj_of(slot), tag, "Parameter PNT_DIR illegal");
  }
  const double m = core::dot(d, shadow.normal);
  if (m == 0.0) return 0;  // parallel to the face plane
  // A start that lies on the face up to rounding is carried past it. For a perpendicular ray
  // starting 1e-12 in front with tolerance 1e-12, t becomes -1e-12 and the face is not hit.
  if (start_offset) {
    const double step = 2.0 * shadow.tolerance;
    s = {s[0] + step * d[0], s[1] + step * d[1], s[2] + step * d[2]};
  }
  core::Vec3 to_face{};
  core::vecdif(shadow.p0, s, to_face);
  // Solves (s + t d - p0) . normal = 0. From s = (0, 0, 5) along (0, 0, -1) to the plane z = 0, -5
  // / -1 gives t = 5.
  const double t = core::dot(to_face, shadow.normal) / m;
  if (t <= 0.0) return 0;
  if (pnt_dir == 1 && t >= length) return 0;
  hit = {s[0] + t * d[0], s[1] + t * d[1], s[2] + t * d[2]};
  for (int k = 0; k < 4; ++k) {
    core::Vec3 r{};
    core::vecdif(hit, shadow.corner[k], r);
    // Written as a negated comparison so that a NaN from the input also counts as outside.
    if (!(core::dot(shadow.side_normal[k], r) > 0.0)) return 0;  // on an edge or outside
  }
  hit_flag = true;
  return 0;
}

// On failure p0, a and b are left as the caller had them.
int parallelogram_info(int obj_no, core::Vec3& p0, core::Vec3& a, core::Vec3& b) {
  // The registry's slot is a scatterer slot only for a scatterer: the record
  // must be the object's own.
  int slot = 0;
  if (objman::om_get_pointer(obj_no, slot) != 0)
    return scat_fail(obj_no, "PARALLELOGRAM_INFO", "Object number does not exist");
  const ScattererRecord* sc = scatterer_record(slot);
  const ParallelogramRecord* par = sc != nullptr && sc->obj_no == obj_no ? parallelogram_of_slot(slot) : nullptr;
  if (par == nullptr) return scat_fail(obj_no, "PARALLELOGRAM_INFO", "Object is not a plate");
  p0 = par->p0;
  a = par->a;
  b = par->b;
  return 0;
}

int parallelogram_surface_cut(int slot, const std::array<double, 2>& centre, int cut_type,
                              double start, double end, double fixed, int n_points,
                              std::vector<int>& flags, std::vector<core::Vec3>& points,
                              std::vector<core::Vec3>& normals) {
  FaceFrame f;
  if (!surface_frame(slot, "PARALLELOGRAM_SURFACE_CUT", "Error in PARALLELOGRAM_SURFACE_CUT", f)) return 1;
  const std::size_t n = n_points < 1 ? 0 : static_cast<std::size_t>(n_points);
  flags.assign(n, 0);
  points.assign(n, core::Vec3{});
  normals.assign(n, core::Vec3{});
  // Dividing by n_points - 1 puts the last sample at end: 5 points from 0 to 1 are 0.25 apart. A
  // single point sits at start.
  const double step = n_points >= 2 ? (end - start) / (n_points - 1) : 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double v = start + static_cast<double>(i) * step;
    double x = 0.0, y = 0.0;
    if (cut_type == 2) {
      x = centre[0] + fixed * std::cos(v);
      y = centre[1] + fixed * std::sin(v);
    } else {
      x = centre[0] + v * std::cos(fixed);
      y = centre[1] + v * std::sin(fixed);
    }
    sample(f, x, y, i, flags, points, normals);
  }
  return 0;
}

// Computes a block of rows of the full grid. The lists hold only that block, starting at index 0
// with the first row kept.
int parallelogram_surface_grid(int slot, double x_start, double x_end, double y_start,
                               double y_end, int nx, int ny, int first_row, int last_row,
                               std::vector<int>& flags, std::vector<core::Vec3>& points,
                               std::vector<core::Vec3>& normals) {
  FaceFrame f;
  if (!surface_frame(slot, "PARALLELOGRAM_SURFACE_GRID", "Error in PARALLELOGRAM_SURFACE_GRID", f)) return 1;
  // Rows outside the grid are dropped: 0 to 10 with ny = 6 becomes 1 to 6. If nothing is left, the
  // lists come back empty and the call still succeeds.
  const int from = std::max(first_row, 1), to = std::min(last_row, ny);
  const std::size_t n = nx < 1 || to < from ? 0 : static_cast<std::size_t>(nx) * (to - from + 1);
  flags.assign(n, 0);
  points.assign(n, core::Vec3{});
  normals.assign(n, core::Vec3{});
  const double dx = nx >= 2 ? (x_end - x_start) / (nx - 1) : 0.0;
  const double dy = ny >= 2 ? (y_end - y_start) / (ny - 1) : 0.0;
  std::size_t i = 0;
  for (int row = from; row <= to && n > 0; ++row) {
    // y follows from the row's number in the full grid, so a grid computed block by block gets the
    // same points as one computed at once.
    const double y = y_start + (row - 1) * dy;
    for (int col = 1; col <= nx; ++col) sample(f, x_start + (col - 1) * dx, y, i++, flags, points, normals);
  }
  return 0;
}

void parallelogram_shadow_reset() { shadow = ShadowState{}; }

}  // namespace vexil::scatterers
