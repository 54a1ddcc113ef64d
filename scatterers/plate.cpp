// scatterers/plate.cpp — the three plate class levels: messages, create,
// delete and set (the rectangle built from the user's three points), and the
// plate answers of the scatterer operations with their class checks.
#include "scatterers/plate.hpp"

#include <algorithm>
#include <cmath>

#include "basic/coor_sys.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/result_reports.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/class_levels.hpp"
#include "objman/om_error.hpp"
#include "scatterers/parallelogram_grid.hpp"
#include "scatterers/parallelogram_shadow.hpp"
#include "scatterers/scat_support.hpp"
#include "scatterers/scatterer.hpp"

namespace vexil::scatterers {
namespace {

// Kind remembered by the strip lengths for a call with the same-object flag.
bool strip_kind_parallelogram = false;

ScattererRecord* record_of(int slot) { return scatterer_record(slot); }

int obj_of(int slot) {
  const ScattererRecord* sc = record_of(slot);
  return sc == nullptr ? 0 : sc->obj_no;
}

// The blank string is static because a reference to it is returned. A slot without a record has
// blank levels, so a comparison with a class name fails; several functions below rely on this and
// use the record without a null check after such a test.
const std::string& level(int slot, int n) {
  static const std::string blank;
  const ScattererRecord* sc = record_of(slot);
  return sc == nullptr ? blank : level_of(sc->class_path, n);
}

int levels(int slot) {
  const ScattererRecord* sc = record_of(slot);
  return sc == nullptr ? 0 : sc->n_levels;
}

// Level-n name of the object as the registry gives it (blank when unknown).
std::string registry_level(int obj_no, int n) {
  // Looks the object up by number, whereas level() reads the class path stored in the slot's
  // record.
  std::string name;
  if (objman::get_object_level_name(obj_no, n, name) != 0) return std::string();
  return core::to_lower(core::trim(name));
}

// Level-n ancestor of a class name (blank when it has none).
std::string class_level(const std::string& cls, int n) {
  std::string name;
  if (objman::get_level_name(cls, n, name) != 0) return std::string();
  return core::to_lower(core::trim(name));
}

// The plate path check of most operations: level 3 "plate", at least 4 levels,
// level 4 "parallelogram".
bool plate_path(int slot) {
  return level(slot, 3) == "plate" && levels(slot) >= 4 && level(slot, 4) == "parallelogram";
}

// A class of the user's that stops above the rectangular plate ("plate",
// "parallelogram") names no plate the program can make: its refusal is the
// user's mistake, not an inconsistency of the program.
bool makes_no_plate(int slot) {
  return level(slot, 3) == "plate" && (levels(slot) < 5 || level(slot, 5) != "rectangular_plate");
}

// The FATAL "Illegal class name" of obj_no, whose class path does not fit the
// operation: a fault of the program unless the class makes no plate.
int class_refused(int obj_no, int slot, const char* tag) {
  return scat_fail(obj_no, tag, "Illegal class name", !makes_no_plate(slot));
}

// The refusal of a message by a plate level. own: the level's own class name at
// level n; below: the name it passes on to (blank at the lowest level).
int level_message(int obj_no, const std::string& name, const std::string& cls,
                  const std::string& message, int n, const char* own, const char* below,
                  int (*next)(int, const std::string&, const std::string&, const std::string&),
                  const char* tag) {
  // Each level checks its own name, then either refuses the message or passes it down. For a
  // rectangular plate it goes from level 3 to 4 to 5, is refused there, and levels 4 and 3 add
  // their own failure on the way back.
  if (class_level(cls, n) != own) return scat_fail(obj_no, tag, "Illegal class name", true);
  int class_levels = 0;
  objman::get_class_level(cls, class_levels);
  // The class ends at this level, or there is no lower level to ask, so the message is refused
  // here.
  if (class_levels <= n || next == nullptr) {
    core::illegal_message(name, cls, message);
    return scat_fail(obj_no, tag, "Illegal message", true);
  }
  if (class_level(cls, n + 1) != below) return scat_fail(obj_no, tag, "Illegal class name", true);
  // The result is not needed, because no level accepts a message and the failure is reported in
  // any case.
  next(obj_no, name, cls, message);
  return scat_fail(obj_no, tag, "Not able to execute message.");
}

// One point attribute of the rectangular plate: echo line, then the value in metres.
int read_point(int obj_no, objio::object_structure& tree, const char* attribute, const char* label,
               core::Vec3& value, bool& given) {
  const char* tag = "RECTANGULAR_PLATE_SET";
  given = false;
  std::vector<double> values;
  std::vector<std::string> units;
  int count = 0;
  // The attribute is read twice: first with the units as the user wrote them, for the echo, then
  // converted for the value. The count is tested both times because three elements are used.
  if (objio::get_seq_un(tree, attribute, values, units, count) != 0 || count < 3)
    return scat_fail(obj_no, tag, "Not able to read the attribute " + std::string(attribute), true);
  basic::coor_sys_echo_point(label, values, units);
  if (objio::get_seq_att(tree, attribute, values, units, count) != 0 || count < 3)
    return scat_fail(obj_no, tag, "Not able to read the attribute " + std::string(attribute), true);
  value = {values[0], values[1], values[2]};
  // Set only after both reads succeed, so value is valid exactly when given is true.
  given = true;
  return 0;
}

}  // namespace

PlateRecord* plate_data(ScattererRecord* sc) {
  if (sc == nullptr || !sc->kind_data) return nullptr;
  return sc->kind_data->plate.get();
}

// The outputs go together: either the record, *plate and *sc are all set, or all are null. Testing
// one of them therefore covers the others.
ParallelogramRecord* parallelogram_of_slot(int slot, PlateRecord** plate, ScattererRecord** sc) {
  ScattererRecord* record = record_of(slot);
  PlateRecord* p = plate_data(record);
  ParallelogramRecord* par = p == nullptr ? nullptr : p->parallelogram.get();
  if (plate != nullptr) *plate = par == nullptr ? nullptr : p;
  if (sc != nullptr) *sc = par == nullptr ? nullptr : record;
  return par;
}

// ---- messages ----------------------------------------------------------------------

int plate_message(int obj_no, const std::string& name, const std::string& cls,
                  const std::string& message) {
  return level_message(obj_no, name, cls, message, 3, "plate", "parallelogram",
                       parallelogram_message, "PLATE_MESSAGE");
}

int parallelogram_message(int obj_no, const std::string& name, const std::string& cls,
                          const std::string& message) {
  return level_message(obj_no, name, cls, message, 4, "parallelogram", "rectangular_plate",
                       rectangular_plate_message, "PARALLELOGRAM_MESSAGE");
}

// The lowest level has no function to pass on to, so a message that gets past the class check is
// refused here.
int rectangular_plate_message(int obj_no, const std::string& name, const std::string& cls,
                              const std::string& message) {
  return level_message(obj_no, name, cls, message, 5, "rectangular_plate", "", nullptr,
                       "RECTANGULAR_PLATE_MESSAGE");
}

// ---- create and delete ---------------------------------------------------------------

int plate_create(int obj_no, int slot) {
  // Creation runs from the top down, because each level hangs its record inside the one above: the
  // plate in kind_data, the parallelogram in the plate, the rectangle in the parallelogram.
  const char* tag = "PLATE_CREATE";
  ScattererRecord* sc = record_of(slot);
  if (sc == nullptr || level(slot, 3) != "plate" || sc->kind_codes.size() < 2)
    return scat_fail(obj_no, tag, "Illegal class name", true);
  if (!sc->kind_data) return scat_fail(obj_no, tag, "Not able to allocate class data", true);
  // kind_codes has one entry per level below the second: this level fills [1], the next two [2]
  // and [3]. Hence the growing size checks.
  sc->kind_codes[1] = kPlateKind;
  sc->kind_data->plate = std::make_unique<PlateRecord>();
  // A class that ends at "plate" is accepted here without a parallelogram; operations that test
  // the full plate path refuse it later.
  if (sc->n_levels < 4) return 0;
  if (level(slot, 4) != "parallelogram") return scat_fail(obj_no, tag, "Illegal class name", true);
  if (parallelogram_create(obj_no, slot) != 0) return scat_fail(obj_no, tag, "Not able to create object.");
  return 0;
}

int parallelogram_create(int obj_no, int slot) {
  const char* tag = "PARALLELOGRAM_CREATE";
  ScattererRecord* sc = record_of(slot);
  PlateRecord* plate = plate_data(sc);
  // The level test comes first because it fails for a slot without a record, which keeps sc from
  // being used when null.
  if (level(slot, 4) != "parallelogram" || sc->kind_codes.size() < 3)
    return scat_fail(obj_no, tag, "Illegal class name", true);
  if (plate == nullptr) return scat_fail(obj_no, tag, "Not able to allocate class data", true);
  plate->parallelogram = std::make_unique<ParallelogramRecord>();
  sc->kind_codes[2] = kPlateKind;
  // plate_limits takes the number of corners to scan from here. The corners themselves are filled
  // by parallelogram_set.
  plate->n_corners = 4;
  if (sc->n_levels < 5 || level(slot, 5) != "rectangular_plate") return class_refused(obj_no, slot, tag);
  if (rectangular_plate_create(obj_no, slot) != 0)
    return scat_fail(obj_no, tag, "Not able to create object.");
  return 0;
}

int rectangular_plate_create(int obj_no, int slot) {
  const char* tag = "RECTANGULAR_PLATE_CREATE";
  ScattererRecord* sc = nullptr;
  // sc is null whenever par is, so the null test on sc below also covers the use of par.
  ParallelogramRecord* par = parallelogram_of_slot(slot, nullptr, &sc);
  if (level(slot, 5) != "rectangular_plate" || sc == nullptr || sc->kind_codes.size() < 4)
    return scat_fail(obj_no, tag, "Illegal class name", true);
  sc->kind_codes[3] = kPlateKind;
  par->rectangle = std::make_unique<RectangularPlateRecord>();
  return 0;
}

// Deletion runs in the opposite order to creation: the lower levels go first, while the records
// that hold them still exist. If a lower level fails, the plate record is kept.
int plate_del(int obj_no, int slot) {
  const char* tag = "PLATE_DEL";
  ScattererRecord* sc = record_of(slot);
  if (level(slot, 3) != "plate") return scat_fail(obj_no, tag, "Illegal class name", true);
  if (sc->n_levels >= 4) {
    if (level(slot, 4) != "parallelogram") return scat_fail(obj_no, tag, "Illegal class name", true);
    if (parallelogram_del(obj_no, slot) != 0) return scat_fail(obj_no, tag, "Not able to delete object.");
  }
  if (plate_data(sc) == nullptr) return scat_fail(obj_no, tag, "Not able to deallocate class data", true);
  sc->kind_data->plate.reset();
  return 0;
}

int parallelogram_del(int obj_no, int slot) {
  const char* tag = "PARALLELOGRAM_DEL";
  PlateRecord* plate = nullptr;
  ParallelogramRecord* par = parallelogram_of_slot(slot, &plate);
  if (level(slot, 4) != "parallelogram" || level(slot, 5) != "rectangular_plate")
    return scat_fail(obj_no, tag, "Illegal class name", true);
  // The rectangle lies inside the parallelogram record and must go before reset() destroys that
  // record.
  if (rectangular_plate_del(obj_no, slot) != 0) return scat_fail(obj_no, tag, "Not able to delete object.");
  if (par == nullptr) return scat_fail(obj_no, tag, "Not able to deallocate class data", true);
  plate->parallelogram.reset();
  return 0;
}

int rectangular_plate_del(int obj_no, int slot) {
  const char* tag = "RECTANGULAR_PLATE_DEL";
  ParallelogramRecord* par = parallelogram_of_slot(slot);
  if (level(slot, 5) != "rectangular_plate") return scat_fail(obj_no, tag, "Illegal class name", true);
  if (par == nullptr || !par->rectangle)
    return scat_fail(obj_no, tag, "Not able to deallocate class data", true);
  par->rectangle.reset();
  return 0;
}

// ---- set ---------------------------------------------------------------------------

int plate_set(int obj_no, int slot) {
  // Passes the set down to the rectangle. A failure at any level clears complete, so an object
  // whose update failed is not left marked as usable.
  const char* tag = "PLATE_SET";
  ScattererRecord* sc = record_of(slot);
  if (level(slot, 3) != "plate") {
    // The level test also fails for a missing record, so sc may be null here; after this branch it
    // is not.
    if (sc != nullptr) sc->complete = false;
    return scat_fail(obj_no, tag, "Illegal class name", true);
  }
  if (sc->n_levels < 4) return 0;
  if (level(slot, 4) != "parallelogram") {
    sc->complete = false;
    return scat_fail(obj_no, tag, "Illegal class name", true);
  }
  if (parallelogram_set(obj_no, slot) != 0) {
    sc->complete = false;
    return scat_fail(obj_no, tag, "Not able to update object with new data.");
  }
  return 0;
}

// Has the rectangle work out p0, a and b from the user's points, then derives the corners and edge
// lengths that the grid, strip and limit functions read.
int parallelogram_set(int obj_no, int slot) {
  const char* tag = "PARALLELOGRAM_SET";
  ScattererRecord* sc = record_of(slot);
  PlateRecord* plate = nullptr;
  ParallelogramRecord* par = parallelogram_of_slot(slot, &plate);
  // sc can be null here, because a slot without a record reaches this through the class check.
  auto fail = [&](const char* text, bool internal) {
    if (sc != nullptr) sc->complete = false;
    return scat_fail(obj_no, tag, text, internal);
  };
  if (par == nullptr || level(slot, 4) != "parallelogram" || levels(slot) < 5 ||
      level(slot, 5) != "rectangular_plate")
    return fail("Illegal class name", true);
  // Must come before the corners, which are built from its results. It also returns 0 while points
  // are still missing; the corners then follow from the p0, a and b already stored, and complete
  // is false.
  if (rectangular_plate_set(obj_no, slot) != 0) return fail("Not able to update object with new data.", false);
  const core::Vec3& p = par->p0;
  const core::Vec3& a = par->a;
  const core::Vec3& b = par->b;
  // Corner k starts edge k, the order used for edge numbers 1 to 4 throughout. For p = 0, a = (2,
  // 0, 0) and b = (0, 1, 0) the corners are (0, 0, 0), (2, 0, 0), (2, 1, 0), (0, 1, 0) and the
  // lengths 2, 1, 2, 1.
  plate->corners[0] = p;
  plate->corners[1] = {p[0] + a[0], p[1] + a[1], p[2] + a[2]};
  plate->corners[2] = {p[0] + a[0] + b[0], p[1] + a[1] + b[1], p[2] + a[2] + b[2]};
  plate->corners[3] = {p[0] + b[0], p[1] + b[1], p[2] + b[2]};
  const double la = core::vecmod(a), lb = core::vecmod(b);
  plate->edge_lengths = {la, lb, la, lb};
  // New geometry may be too small again, so the warning of plate_po_grid_limit is allowed once
  // more.
  plate->small_warned = false;
  return 0;
}

// Reads the given attributes, checks that the three points span an area within the number range,
// and squares them up into p0, a, b and the normal. Returning 0 does not mean the plate is ready:
// complete tells that.
int rectangular_plate_set(int obj_no, int slot) {
  const char* tag = "RECTANGULAR_PLATE_SET";
  ScattererRecord* sc = nullptr;
  PlateRecord* plate = nullptr;
  ParallelogramRecord* par = parallelogram_of_slot(slot, &plate, &sc);
  if (par == nullptr || !par->rectangle || level(slot, 5) != "rectangular_plate") {
    if (record_of(slot) != nullptr) record_of(slot)->complete = false;
    return scat_fail(obj_no, tag, "Illegal class name");
  }
  RectangularPlateRecord& rect = *par->rectangle;
  objio::object_structure& tree = sc->attributes;
  // For failures already reported: marks the object incomplete and supplies the return value.
  auto stop = [sc]() {
    sc->complete = false;
    return 1;
  };
  if (objio::is_defined(tree, "coor_sys") &&
      read_reference(obj_no, tree, "coor_sys", " Coordinate system: ", sc->coor_sys, tag, true) != 0)
    return stop();
  const char* names[3] = {"corner_1", "corner_2", "opp_point"};
  const char* labels[3] = {" Corner 1 : ", " Corner 2 : ", " Opposite point : "};
  core::Vec3* values[3] = {&rect.corner_1, &rect.corner_2, &rect.opp_point};
  for (int i = 0; i < 3; ++i) {
    // A point absent from this set keeps its earlier value and given flag, so the three points may
    // arrive in separate sets.
    if (!objio::is_defined(tree, names[i])) continue;
    bool given = false;
    const int status = read_point(obj_no, tree, names[i], labels[i], *values[i], given);
    // Stored before the status test, so a point that could not be read no longer counts as given.
    rect.given[i] = given;
    if (status != 0) return stop();
  }
  // Missing points or a missing coordinate system are not an error, only an object that is not
  // complete yet.
  if (!rect.given[0] || !rect.given[1] || !rect.given[2] || sc->coor_sys == 0) {
    sc->complete = false;
    return 0;
  }
  core::Vec3 d1{}, d2{};
  core::vecdif(rect.corner_2, rect.corner_1, d1);
  core::vecdif(rect.opp_point, rect.corner_1, d2);
  // Sides and area beyond the range of numbers would leave the plate without
  // PO points, normal or limits: refused here, naming the points concerned.
  auto finite = [](const core::Vec3& v) {
    // The length is tested as well, because finite components do not ensure a finite length: three
    // components of 1.5e308 give about 2.6e308, beyond the largest double.
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) && std::isfinite(core::vecmod(v));
  };
  if (!finite(d1)) {
    scat_fail(obj_no, tag, "Size of rectangular_plate beyond the range of numbers: \"corner_1\" to \"corner_2\"");
    return stop();
  }
  if (!finite(d2)) {
    scat_fail(obj_no, tag, "Size of rectangular_plate beyond the range of numbers: \"corner_1\" to \"opp_point\"");
    return stop();
  }
  // Only the part of d2 square to d1 counts in the cross product, so its length is already the
  // area of the finished rectangle.
  const core::Vec3 c = core::cross(d1, d2);
  const double area = std::sqrt(core::dot(c, c));
  if (!finite(c) || !std::isfinite(area)) {
    scat_fail(obj_no, tag,
              "Area of rectangular_plate beyond the range of numbers: \"corner_1\", \"corner_2\", \"opp_point\"");
    return stop();
  }
  // Catches coinciding points and three points in a line, and also areas so small that the squares
  // vanish. The divisions by area and l1 below depend on it.
  if (area == 0.0) {
    scat_fail(obj_no, tag, "Area of rectangular_plate is zero");
    return stop();
  }
  // The direction follows the order of the points: swapping corner_1 and corner_2 turns the normal
  // round.
  const core::Vec3 n{c[0] / area, c[1] / area, c[2] / area};
  const double l1 = core::vecmod(d1);
  // w is the unit vector in the plane, square to side a and towards opp_point; h is how far
  // opp_point lies along it. With corners (0, 0, 0) and (2, 0, 0) and opp_point (0.5, 1, 0), w =
  // (0, 1, 0) and h = 1, so b = (0, 1, 0) and the 0.5 along the side is dropped.
  const core::Vec3 w = core::cross(n, {d1[0] / l1, d1[1] / l1, d1[2] / l1});
  const double h = core::dot(w, d2);
  // The geometry is stored only after all checks have passed, so a refused set leaves the previous
  // p0, a, b and normal in place.
  par->p0 = rect.corner_1;
  par->a = d1;
  par->b = {h * w[0], h * w[1], h * w[2]};
  plate->normal = n;
  return 0;
}

// ---- operations ----------------------------------------------------------------------

int plate_no_edges(int slot, int& status) {
  // A refused class returns 0 edges with a non-zero status, so callers should look at status
  // before using the count.
  status = 0;
  if (!plate_path(slot)) {
    status = class_refused(obj_of(slot), slot, "PLATE_NO_EDGES");
    return 0;
  }
  return 4;
}

// Derives the bounding box from the corners, in the scatterer's own coordinates, and the tolerance
// from the box. It has to run again after a set that moves the corners.
int plate_limits(int slot) {
  ScattererRecord* sc = record_of(slot);
  PlateRecord* plate = plate_data(sc);
  if (sc == nullptr || plate == nullptr || sc->n_levels < 4)
    return scat_fail(obj_of(slot), "PLATE_LIMITS", "Illegal class name 3000",
                     sc == nullptr || plate == nullptr || !makes_no_plate(slot));
  // Starts inside out, so that the first corner replaces both the minimum and the maximum on each
  // axis.
  std::array<double, 6> box{1e300, -1e300, 1e300, -1e300, 1e300, -1e300};
  for (int k = 0; k < plate->n_corners && k < 4; ++k) {
    for (int c = 0; c < 3; ++c) {
      box[2 * c] = std::min(box[2 * c], plate->corners[k][c]);
      box[2 * c + 1] = std::max(box[2 * c + 1], plate->corners[k][c]);
    }
  }
  // Without corners the inside-out start values would remain; a box of zeros replaces them.
  if (plate->n_corners < 1) box = {};
  sc->box = box;
  sc->limits_valid = true;
  // The tolerance scales with the largest extent: a 2 m plate gets 2e-12.
  // parallelogram_shadow_point copies it at its own set-up, so a later change is not seen by
  // same-object calls.
  sc->tolerance = 1e-12 * std::max({box[1] - box[0], box[3] - box[2], box[5] - box[4]});
  return 0;
}

int plate_po_grid(int slot, int nx, int ny, std::int64_t partition, PoGridData& grid) {
  const char* tag = "PLATE_PO_GRID";
  if (!plate_path(slot)) return class_refused(obj_of(slot), slot, tag);
  if (parallelogram_po_grid(slot, nx, ny, partition, grid) != 0)
    return scat_fail(obj_of(slot), tag, "Not able to calculate the grid of PO-points on the scatterer.");
  return 0;
}

// The class is checked through the registry by object number, while the geometry comes from slot,
// so both must belong to the same object.
int plate_ptd_points(int obj_no, int slot, int edge, PtdPoint& points) {
  const char* tag = "PLATE_PTD_POINTS";
  if (registry_level(obj_no, 4) != "parallelogram") return class_refused(obj_no, slot, tag);
  if (parallelogram_ptd_points(obj_no, slot, edge, points) != 0)
    return scat_fail(obj_no, tag, "Not able to calculate the PTD-points on the scatterer.");
  return 0;
}

int plate_strip_lengths(int obj_no, int slot, int edge, const core::Vec3& point,
                        const core::Vec3& edge_direction, double strip_angle, bool same_object,
                        double& length_a, double& length_b) {
  const char* tag = "PLATE_STRIP_LENGTHS";
  // The kind is looked up only when the object changes. Same-object calls reuse the answer, just
  // as the strip set-up below them is reused.
  if (!same_object) strip_kind_parallelogram = registry_level(obj_no, 4) == "parallelogram";
  if (!strip_kind_parallelogram) return scat_fail(obj_no, tag, "Invalid object number", true);
  double length = 0.0;
  if (parallelogram_strip_lengths(obj_no, slot, edge, point, edge_direction, strip_angle, same_object,
                                  length) != 0)
    return scat_fail(obj_no, tag, "Not able to calculate the length of the PTD-strips on the scatterer.");
  // The plate is a single face, so the strip has the same length on both sides of the edge.
  length_a = length;
  length_b = length;
  return 0;
}

int plate_edge_lengths(int obj_no, int slot, std::vector<double>& lengths) {
  const char* tag = "PLATE_EDGE_LENGTHS";
  if (registry_level(obj_no, 4) != "parallelogram") return scat_fail(obj_no, tag, "Invalid object number", true);
  if (parallelogram_edge_lengths(obj_no, slot, lengths) != 0)
    return scat_fail(obj_no, tag, "Not able to calculate the length of the edges on the scatterer.");
  return 0;
}

// same_object skips the side vector set-up further down, but the class path of the slot is still
// checked on each call.
int plate_shadow_point(int slot, bool same_object, int pnt_dir, const core::Vec3& first,
                       const core::Vec3& second, core::Vec3& hit, bool& hit_flag, bool start_offset) {
  const char* tag = "PLATE_SHADOW_POINT";
  if (!plate_path(slot)) return class_refused(obj_of(slot), slot, tag);
  if (parallelogram_shadow_point(slot, same_object, pnt_dir, first, second, hit, hit_flag, start_offset) != 0)
    return scat_fail(obj_of(slot), tag, "Not able to calculate the shadow point of the scatterer.");
  return 0;
}

namespace {

// The four edge lengths for the grid limits, with the checks of the grid limits
// and of plate_edge_lengths.
int limit_lengths(int slot, const char* tag, const char* text, std::vector<double>& lengths) {
  // Both limit functions take their lengths from here, so they refuse the same classes. On success
  // the list holds four entries in edge order, which is what makes their indexing valid.
  const int obj_no = obj_of(slot);
  if (level(slot, 3) != "plate" || level(slot, 4) != "parallelogram")
    return scat_fail(obj_no, tag, text, true);
  if (plate_edge_lengths(obj_no, slot, lengths) != 0)
    return scat_fail(obj_no, tag, "Not able to calculate the length of the edges of the plate.");
  return 0;
}

// Allows 3.5 points per wavelength of side: 2 m at a wavelength of 0.5 m passes 14 to the count.
int points_per_length(double length, double wavelength) { return grid_limit_count(3.5 * length / wavelength); }

}  // namespace

int plate_po_grid_limit(int slot, double wavelength, std::array<int, 2>& limit) {
  std::vector<double> lengths;
  if (limit_lengths(slot, "PLATE_PO_GRID_LIMIT", "Error in PLATE_PO_GRID_LIMIT", lengths) != 0) return 1;
  // Lengths 0 and 1 belong to sides a and b, so the limits come in the order of nx and ny in the
  // grid call.
  limit = {points_per_length(lengths[0], wavelength), points_per_length(lengths[1], wavelength)};
  // A side shorter than about a third of the wavelength carries no PO point:
  // said once after each set, since the analysis then computes no currents.
  PlateRecord* plate = plate_data(record_of(slot));
  // Only a warning: the limits are returned as they are and the call succeeds.
  if ((limit[0] < 1 || limit[1] < 1) && plate != nullptr && !plate->small_warned) {
    plate->small_warned = true;
    auto e = [](double v) { return core::trim(core::fmt_e(v, 12, 4)); };
    const std::string text = "The rectangular_plate is too small to carry PO points: sides of " + e(lengths[0]) +
                             " m and " + e(lengths[1]) + " m at a wavelength of " + e(wavelength) + " m";
    objman::om_error(obj_of(slot), "PLATE_PO_GRID_LIMIT", "WARNING", text);
  }
  return 0;
}

int plate_ptd_grid_limit(int slot, double wavelength, int edge, int& limit) {
  const char* tag = "PLATE_PTD_GRID_LIMIT";
  std::vector<double> lengths;
  if (limit_lengths(slot, tag, "Error in PLATE_PTD_GRID_LIMIT", lengths) != 0) return 1;
  // Only the four edges have a length: another number reads nothing.
  if (edge < 1 || edge > 4) return scat_fail(obj_of(slot), tag, "Illegal edge number");
  // Opposite edges are equally long, so edges 1 and 3 share a limit, as do 2 and 4.
  limit = points_per_length(lengths[edge - 1], wavelength);
  return 0;
}

// Answers whether a method can be used on the plate. An unsupported method gives false with status
// 0, while a wrong class gives false with a non-zero status, so callers need both values.
bool plate_analysis_method(int slot, int method, int& status) {
  status = 0;
  const ScattererRecord* sc = record_of(slot);
  if (level(slot, 3) != "plate") {
    status = scat_fail(obj_of(slot), "PLATE_ANALYSIS_METHOD", "Illegal class name", true);
    return false;
  }
  switch (method) {
    case 1:
    case 2:
    case 4:
    case 5:
      return true;
    case 3:
      // This method is available only while n_faces_prop is below 1. sc is not null here, because
      // the level test above fails for a slot without a record.
      return sc->n_faces_prop < 1;
    default:
      return false;
  }
}

}  // namespace vexil::scatterers
