// plot/auto_plot_objects.cpp — the table of automatic plot classes, the
// creation of the automatic plot objects and the measurement of the model.
#include "plot/auto_plot_objects.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "basic/class_support.hpp"
#include "basic/coor_sys.hpp"
#include "basic/units_constants.hpp"
#include "classdef/idl_query.hpp"
#include "core/cps.hpp"
#include "core/run_state.hpp"
#include "core/vectors.hpp"
#include "objio/attribute_getters.hpp"
#include "objio/attribute_setters.hpp"
#include "objio/object_comments.hpp"
#include "objio/object_reader.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "plot/plot_settings.hpp"
#include "plot/plot_stream.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_geometry.hpp"

namespace vexil::plot {
namespace {

// Shared by all callers in this module and filled on first use; the flag below tells whether the
// rows are in place.
std::array<AutoPlotRow, kAutoPlotRows> table;
bool table_filled = false;
// Scratch list that d3_plot_calculate_s fills twice, first with coordinate systems and then with
// scatterers, so the first use must be finished before the second query.
std::vector<int> working_list;

bool class_defined(const std::string& cls) {
  bool found = false;
  std::string found_name;
  classdef::idl_find_class(cls, found, found_name);
  return found;
}

// The object of class cls matches the row (aperture_in_screen only its own row).
bool matches(const std::string& cls, const AutoPlotRow& row) {
  if (cls == "aperture_in_screen") return row.related_class == "aperture_in_screen";
  bool flag = false;
  classdef::idl_obj_inherit(row.related_class, cls, flag);
  return flag;
}

// Plot classes whose object number d3_plot_create_plot_objects remembers: the first goes into
// coor_no, the two reflector classes share refl_no, where the later one found replaces the
// earlier.
bool keeps_number(const std::string& plot_class) {
  return plot_class == "coor_sys_plot" || plot_class == "reflector_plot" ||
         plot_class == "reflector_with_panels_plot";
}

// Widens box (found: it already holds a point) by the point p.
void widen(std::array<double, 6>& box, bool& found, const core::Vec3& p) {
  // The point is passed as a box of zero extent, with low and high equal on each axis, in the
  // order x, y, z.
  widen_box(box, found, {p[0], p[0], p[1], p[1], p[2], p[2]});
}

}  // namespace

// Row order matters, because an object is tried against the rows from the top and stops at the
// first one that leads to a creation attempt. One plot class may stand in several rows, as
// reflector_with_panels_plot does.
void d3_plot_objects_table_init() {
  static const char* const rows[kAutoPlotRows][2] = {
      {"coor_sys_plot", "coor_sys"},
      {"feed_plot", "source"},
      {"plane_wave_plot", "plane_wave"},
      {"reflector_plot", "reflector"},
      {"aperture_in_screen_plot", "aperture_in_screen"},
      {"plate_plot", "parallelogram"},
      {"output_points_plot", "field_storage"},
      {"triangular_plate_plot", "triangular_plate"},
      {"circular_struts_plot", "circular_struts"},
      {"polygonal_struts_plot", "polygonal_struts"},
      {"reflector_with_panels_plot", "panels_in_polar_grid"},
      {"reflector_with_panels_plot", "panels_individually_defined"},
      {"lens_plot", "lens"},
      {"tabulated_mesh_plot", "tabulated_mesh"},
      {"dgr_intercostals_plot", "stiffeners"},
      {"wires_plot", "wires"},
      {"box_plot", "box"},
      {"reflector_with_panels_plot", "panels_in_hexagonal_grid"},
  };
  for (int i = 0; i < kAutoPlotRows; ++i)
    table[static_cast<std::size_t>(i)] = {rows[i][0], rows[i][1], "objects"};
  table_filled = true;
}

// The index is not checked and must lie in 0 to kAutoPlotRows - 1. The reference points into the
// module table.
const AutoPlotRow& d3_plot_objects_row(int row) {
  if (!table_filled) d3_plot_objects_table_init();
  return table[static_cast<std::size_t>(row)];
}

// Returns the number of the object called name, making it first when there is none. An existing
// object is accepted by name alone, whatever its class, and comes back with created false. A new
// one is created by message, looked up, given its attribute and then set; created is already true
// if one of the later steps fails.
int d3_plot_create_object(const std::string& name, const std::string& class_name,
                          const std::string& attribute, bool& created, int& obj_no, int& status) {
  created = false;
  status = 0;
  const std::string nm = core::trim(name);
  if (objman::om_get_no(nm, obj_no) == 0) return 0;
  obj_no = 0;
  int k = 0;
  if (objman::om_message(k, nm, core::to_lower(core::trim(class_name)), "create", 'O') != 0 ||
      objman::om_get_no(nm, k) != 0) {
    objman::om_error(k, "D3_PLOT_CREATE_OBJECT", "FATAL", "Unable to create " + nm);
    return status = 1;
  }
  obj_no = k;
  created = true;
  objio::object_structure* tree = nullptr;
  if (objio::object_get_data(k, tree) != 0 || tree == nullptr) return status = 1;
  // A blank attribute, as passed for D3_PLOT, leaves the new object's tree without an added
  // sequence.
  if (!core::trim(attribute).empty()) {
    int st = 0;
    objio::put_seq_att(nm, *tree, core::trim(attribute), {0.0}, {"all"}, 1, st);
  }
  objio::object_set_data(tree);
  // The input flag is down only during the set message. The result is kept in status instead of
  // returned at once, so the flag is raised again after a failure too.
  objio::objio_input_flag_set(false);
  status = objman::om_message(k, nm, core::to_lower(core::trim(class_name)), "set", 'O');
  objio::objio_input_flag_set(true);
  return status;
}

// Walks the model's objects and gives each matching table row one creation attempt. Status is 1
// when D3_PLOT cannot be made, which ends the work, and 2 when measuring the model fails; a failed
// attempt for a single row leaves it 0.
int d3_plot_create_plot_objects(int& status) {
  if (!table_filled) d3_plot_objects_table_init();
  std::array<bool, kAutoPlotRows> handled{};
  status = 0;
  // Read before anything is created, so the loop bound does not grow with the plot objects made
  // below.
  const int max = objman::om_max_obj_index();
  if (max < 1) return 0;
  bool created = false;
  int d3_no = 0;
  if (d3_plot_create_object("D3_PLOT", "plot_settings", " ", created, d3_no, status) != 0 ||
      status != 0)
    return status = 1;
  const bool created_d3 = created;
  bool created_coor = false, created_refl = false;
  int coor_no = 0, refl_no = 0;
  for (int n = 1; n <= max; ++n) {
    // Once no row is open, the remaining objects cannot add anything.
    if (std::all_of(handled.begin(), handled.end(), [](bool h) { return h; })) break;
    std::string cls;
    if (!objman::om_object_exists(n) || objman::om_get_class(n, cls) != 0) continue;
    cls = core::trim(cls);
    for (int i = 0; i < kAutoPlotRows; ++i) {
      if (handled[static_cast<std::size_t>(i)]) continue;
      const AutoPlotRow& row = table[static_cast<std::size_t>(i)];
      if (!matches(cls, row)) continue;
      // A plot class the class file does not define yet has nothing to create.
      if (!class_defined(row.plot_class)) {
        handled[static_cast<std::size_t>(i)] = true;
        continue;
      }
      // Also closes rows above the one that created a shared class. If row 17 (hexagonal panels)
      // made the plot object first, rows 10 and 11 are still open and end here when a matching
      // object turns up.
      if (const int existing = objman::om_any_objects_of_class(row.plot_class); existing > 0) {
        handled[static_cast<std::size_t>(i)] = true;
        if (row.plot_class == "coor_sys_plot") coor_no = existing;
        else if (keeps_number(row.plot_class)) refl_no = existing;
        continue;
      }
      // Rows sharing this plot class are handled by this one attempt.
      for (int j = i; j < kAutoPlotRows; ++j)
        if (table[static_cast<std::size_t>(j)].plot_class == row.plot_class)
          handled[static_cast<std::size_t>(j)] = true;
      // A local status keeps a failed creation from ending the loop over the objects.
      int k = 0, st = 0;
      bool made = false;
      if (d3_plot_create_object(core::to_upper(row.plot_class), row.plot_class, row.attribute, made,
                                k, st) != 0 ||
          st != 0)
        break;
      if (row.plot_class == "coor_sys_plot") {
        created_coor = made;
        coor_no = k;
      } else if (keeps_number(row.plot_class)) {
        created_refl = made;
        refl_no = k;
      }
      // An object causes at most one creation attempt; other open rows it matches wait for a later
      // object.
      break;
    }
  }
  status = 0;
  // Measured only when this call created one of these objects and a coordinate system or reflector
  // plot is known.
  if ((created_d3 || created_coor || created_refl) && (coor_no > 0 || refl_no > 0)) {
    // The sizes stay unapplied: the new objects keep their class defaults.
    double size = 0.0;
    int st = 0;
    if (d3_plot_calculate_s(size, st) != 0 || st != 0) status = 2;
  }
  return status;
}

// Size is the diagonal of a box, along the base axes, around all coordinate system origins and the
// corners of all scatterers with valid limits. On failure size stays 1.0 and the internal error
// flag is set.
int d3_plot_calculate_s(double& size, int& status) {
  const char* kTag = "D3_PLOT_CALCULATE_S";
  auto fail = [&](const std::string& text) {
    core::internal_error = true;
    objman::om_error(0, kTag, "FATAL", text);
    return status = 1;
  };
  status = 0;
  size = 1.0;
  std::array<double, 6> box{};
  bool found = false;
  int n = 0;
  if (objman::om_get_mem_derived("coor_sys", working_list, n) != 0)
    return fail("not able to get coor_sys object indices");
  for (int i = 0; i < n; ++i) {
    core::Frame g;
    if (basic::coor_global(working_list[static_cast<std::size_t>(i)], g) != 0)
      return fail("not able to get coor_sys object indices");
    widen(box, found, g.origin);
  }
  // Without coordinate systems the box starts at the base origin, so it holds at least one point.
  if (!found) widen(box, found, core::Vec3{0.0, 0.0, 0.0});
  if (objman::om_get_mem_derived("scatterer", working_list, n) != 0)
    return fail("Not able to get scatterer object indices");
  for (int i = 0; i < n; ++i) {
    const int s = working_list[static_cast<std::size_t>(i)];
    std::array<double, 6> local{};
    bool valid = false;
    if (scatterers::scatterer_limits(s, local, &valid) != 0) return fail("Scatterer limits not found");
    if (!valid) continue;
    int cs = 0;
    core::Frame frame;
    if (scatterers::scatterer_coor_sys(s, cs, &frame) != 0) return fail("Coordinate system not found");
    // The three bits of corner pick low or high for x, y and z: corner 5 (binary 101) takes
    // local[1], local[2] and local[5]. All eight are transformed because in a rotated frame any of
    // them can be the outermost.
    for (int corner = 0; corner < 8; ++corner) {
      const core::Vec3 p{local[corner & 1], local[2 + ((corner >> 1) & 1)],
                         local[4 + ((corner >> 2) & 1)]};
      core::Vec3 q{};
      core::vtrans_p_d(frame, core::kPointToBase, p, q);
      widen(box, found, q);
    }
  }
  const double dx = box[1] - box[0], dy = box[3] - box[2], dz = box[5] - box[4];
  const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
  // A box of 3 by 4 by 12 gives 13; a model that shrinks to one point gives 1.0, so size is always
  // positive on success.
  size = d > 0.0 ? d : 1.0;
  return 0;
}

// Stores value in an attribute and sends the object a set message. With unit given, value is taken
// to be in that unit already; without it, value is converted to the unit stored with the
// attribute. Failures up to the conversion leave the tree untouched.
int d3_plot_set_object(int obj_no, const std::string& attribute, double value, int& status,
                       const std::string* unit) {
  status = 0;
  std::string name;
  objman::om_get_name(obj_no, name);
  auto fail = [&]() {
    objman::om_error(obj_no, "D3_PLOT_SET_OBJECT", "FATAL", "Update failed " + core::trim(name));
    return status = 1;
  };
  objio::object_structure* tree = nullptr;
  if (objio::object_get_data(obj_no, tree) != 0 || tree == nullptr) return fail();
  double stored = 0.0;
  std::string stored_unit;
  // Read for its unit; the old value is not used.
  if (objio::get_gen_un(*tree, attribute, stored, stored_unit) != 0) return fail();
  std::string use_unit = unit != nullptr ? *unit : core::trim(stored_unit);
  double v = value;
  // A blank stored unit means no conversion, and value is written as it is.
  if (unit == nullptr && !use_unit.empty()) {
    int st = 0;
    const double f = basic::conversion_factor("length", use_unit, st);
    if (st != 0 || f == 0.0) return fail();
    // With a factor of 0.001, a value of 2 is stored as 2000; the zero test above protects this
    // division.
    v = value / f;
  }
  int st = 0;
  if (objio::put_gen_att(core::trim(name), *tree, attribute, v, use_unit, st) != 0 || st != 0)
    return fail();
  objio::object_set_data(tree);
  objio::objio_input_flag_set(false);
  int k = obj_no;
  std::string cls;
  objman::om_get_class(obj_no, cls);
  // The result waits in rc until the input flag is raised again, so a failed set does not leave it
  // down.
  const int rc = objman::om_message(k, core::trim(name), core::trim(cls), "set", 'O');
  objio::objio_input_flag_set(true);
  if (rc != 0) return fail();
  return 0;
}

}  // namespace vexil::plot
