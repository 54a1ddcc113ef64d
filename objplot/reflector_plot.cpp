// objplot/reflector_plot.cpp — the reflector plot class: record, set, and the
// drawing sequence of each reflector (frame, rim item, surface item).
#include "objplot/reflector_plot.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/obj_table.hpp"
#include "objplot/plot_class_support.hpp"
#include "objplot/reflector_grid_lines.hpp"
#include "objplot/reflector_outlines.hpp"
#include "objplot/reflector_surface.hpp"
#include "plot/display_list.hpp"
#include "plot/plot_lines.hpp"
#include "scatterers/reflector.hpp"
#include "scatterers/reflector_limits.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scatterer.hpp"

namespace vexil::objplot {
namespace {

const char* kClass = "reflector_plot";

void report(int obj_no, const char* tag, const std::string& text, int& status,
            bool internal = false) {
  status = plot::plot_fatal(obj_no, tag, text, internal);
}

// The line a negative count of this class writes before its default is stored.
constexpr const char* kDefaultLine = " default value is used";
// The most cells of the surface grid (1000 lines each way need 9e6).
constexpr double kMaxGridCells = 1e7;

}  // namespace

void refl_plot_fail(const ReflDrawing& drawing, int obj_no, const char* tag, int& status,
                    bool internal) {
  status = plot::plot_fatal(obj_no, tag, drawing.mess, internal);
}

void refl_plot_create(int obj_no, const std::string& cls, int slot, int& status) {
  const char* kTag = "REFL_PLOT_CREATE";
  status = 0;
  PlotObjectRecord* r = obj_plot_record(slot);
  if (r == nullptr) return report(obj_no, kTag, "Object not created", status);
  r->reflector_plot = std::make_unique<ReflectorPlotRecord>();
  if (core::trim(cls) != kClass) return report(obj_no, kTag, "Incorrect class", status);
  std::string reason;
  if (plot_class_created(obj_no, cls, true, reason) != 0) return report(obj_no, kTag, reason, status);
}

void refl_plot_del(int obj_no, const std::string& cls, int slot, int& status) {
  status = 0;
  if (core::trim(cls) != kClass) return report(obj_no, "REFL_PLOT_DEL", "Incorrect class", status);
  if (PlotObjectRecord* r = obj_plot_record(slot)) r->reflector_plot.reset();
}

void refl_plot_set(int obj_no, const std::string& name, const std::string& cls, int& status) {
  auto steps = [](PlotObjectRecord& r, ReflectorPlotRecord& d, objio::object_structure& tree,
                  PlotSetOutcome& out) {
    std::string& reason = out.reason;
    if (read_switch(tree, "rim_plot", " Rim plot is : ", "Wrong rim plot definition", d.rim_plot,
                    reason) != 0 ||
        read_switch(tree, "surface_plot", " Surface plot is : ", "Wrong surface plot definition",
                    d.surface_plot, reason) != 0 ||
        read_switch(tree, "el_prop_plot", " El_prop_plot is : ", "Wrong el_prop plot definition",
                    d.el_prop_plot, reason) != 0 ||
        read_count(tree, "x_lines", " Lines along x-axis :", 9, d.x_lines, reason, kDefaultLine) != 0 ||
        read_count(tree, "y_lines", " Lines along y-axis :", 9, d.y_lines, reason, kDefaultLine) != 0 ||
        read_count(tree, "obsolete_phi_facets", " Number of facets in phi :", 36,
                   d.obsolete_phi_facets, reason, kDefaultLine) != 0 ||
        read_count(tree, "obsolete_rho_facets", " Number of facets in rho :", 11,
                   d.obsolete_rho_facets, reason, kDefaultLine) != 0 ||
        read_objects(tree, "objects", " number of reflectors to be plotted : ", r, reason, true) !=
            0)
      return 1;
    // Each grid line is stepped at the crossings of the other lines and the
    // surface is drawn on a grid of three cells per line gap: many lines both
    // ways would ask for billions of segments.
    if (9.0 * (std::max(d.x_lines, 0) + 1.0) * (std::max(d.y_lines, 0) + 1.0) > kMaxGridCells) {
      reason = " x_lines and y_lines ask for more than " +
               std::to_string(static_cast<long long>(kMaxGridCells)) +
               " surface cells, the largest count allowed";
      return 1;
    }
    return 0;
  };
  PlotSetFrame frame{"REFL_PLOT_SET", kClass, core::trim(cls) == kClass};
  frame.class_first = false;
  frame.no_data = "Incorrect class";
  status = plot_class_set(obj_no, name, cls, frame, &PlotObjectRecord::reflector_plot, steps);
}

namespace {

const char* kDrawTag = "REFL_PLOT_GET_3D_PLOT";

// What the drawing of a plot object does after a step of one of its members.
enum class Next { kGoOn, kSkip, kStop };

// The reflector of member k of the plot object made the one drawn; kSkip for
// a member that is not drawn, kStop after the report.
Next member_reflector(const PlotObjectRecord& r, const std::vector<int>& numbers, int k,
                      int plot_no, ReflDrawing& dr, int& status) {
  int refl = 0;
  if (r.all_objects) {
    refl = numbers[static_cast<std::size_t>(k)];
  } else {
    const std::string& name = r.member_names[static_cast<std::size_t>(k)];
    if (objman::om_get_no(name, refl) != 0) {
      report(plot_no, kDrawTag, "Plotter object " + core::trim(name) + " does not exist", status);
      return Next::kStop;
    }
  }
  dr.mess = "Invalid object in input";
  std::string member_class;
  if (objman::om_get_class(refl, member_class) != 0) {
    refl_plot_fail(dr, plot_no, kDrawTag, status);
    return Next::kStop;
  }
  if (core::trim(member_class) != "reflector") {
    // "all" lists every class derived from "reflector"; only reflectors are drawn.
    if (r.all_objects) return Next::kSkip;
    refl_plot_fail(dr, plot_no, kDrawTag, status);
    return Next::kStop;
  }
  if (plot::display_list_skip(refl)) return Next::kSkip;
  dr.refl = refl;
  return Next::kGoOn;
}

// The reflector's coordinate system made the plot frame; 1 after the report.
int reflector_frame(const ReflDrawing& dr, int plot_no, int& status) {
  int coor_sys = 0, st = 0;
  if (scatterers::scatterer_coor_sys(dr.refl, coor_sys) == 0) plot::coor_3d_plot(coor_sys, st);
  else st = 1;
  if (st == 0) return 0;
  report(plot_no, kDrawTag, "Error in generating new plotter def coor sys", status);
  return 1;
}

// Identification: the rim, and (unless a view is being updated) the
// evaluators primed on this reflector. 1 after the report.
int identify(ReflDrawing& dr, int plot_no, int& status) {
  auto failed = [&]() {
    int unused = 0;
    refl_plot_fail(dr, plot_no, "REFL_PLOT_IDEN", unused);
    report(plot_no, kDrawTag, "Error in plot of identification", status);
    return 1;
  };
  int st = 0;
  dr.rim = scatterers::reflector_rim_obj_no(dr.refl, st);
  if (st != 0) {
    dr.mess = "Error in returning rim object number";
    return failed();
  }
  if (core::lsi_update_view_in_progress) return 0;
  std::array<double, 2> xy{}, d1{}, d2{};
  dr.same_rim = false;
  st = scatterers::rim_calc_xy(dr.rim, 0.0, 0, false, xy, d1, d2);
  dr.same_rim = true;
  if (st == 0) {
    dr.same_surface = false;
    scatterers::reflector_zval(dr.refl, xy[0], xy[1], false, st);
    dr.same_surface = true;
  }
  plot::stream().colour = 0;
  return st != 0 ? failed() : 0;
}

// A failed item: dropped from the view during an update (kSkip), else reported (kStop).
Next item_failed(int plot_no, const char* text, int& status) {
  int caused = 0;
  plot::display_list_caused_error(caused);
  if (caused == 0) return Next::kSkip;
  report(plot_no, kDrawTag, text, status);
  return Next::kStop;
}

// Whether the display list holds the item of these keys; 1 after the report
// when the list cannot say.
int item_current(const std::vector<int>& keys, int plot_no, bool& current, int& status) {
  int st = 0;
  current = plot::display_list_up2date(keys, st);
  if (st == 0) return 0;
  report(plot_no, kDrawTag, "Display list not updated", status);
  return 1;
}

// The outline of the rim being drawn, curved or of straight edges.
void draw_rim(ReflDrawing& dr, int& status) {
  const bool straight = scatterers::rim_straight(dr.rim, 1, status);
  if (status != 0) return;
  if (straight) polygonal_rim_refl_plot(dr, status);
  else rim_refl_plot(dr, status);
}

// The rim item: the rim outline and that of its serrations, unless the
// display list holds them.
Next rim_item(ReflDrawing& dr, const PlotObjectRecord& r, int plot_no, int& status) {
  const plot::PlotStream& s = plot::stream();
  const int rim = dr.rim;
  bool current = false;
  if (item_current({r.obj_no, dr.refl, rim}, plot_no, current, status) != 0) return Next::kStop;
  if (current) return Next::kGoOn;
  int st = 0;
  draw_rim(dr, st);
  if (st == 0 && !s.break_flag && scatterers::reflector_any_serrations(dr.refl)) {
    dr.rim = scatterers::reflector_serration_obj_no(dr.refl, st);
    if (st != 0) {
      dr.mess = "Error in returning serration object number";
    } else {
      dr.same_rim = false;
      draw_rim(dr, st);
      dr.same_rim = true;
    }
    dr.rim = rim;
  }
  if (s.break_flag) return Next::kStop;
  if (st != 0) return item_failed(plot_no, "Error in plot of rim", status);
  return Next::kGoOn;
}

// Looks the rim up as a rim before its surface is drawn: an object of another
// class is reported here. No rim kind is advanced, so the answer goes unused.
void check_rim_class(int rim) {
  int unused = 0;
  scatterers::rim_is_advanced(rim, unused);
}

// The surface in the current mode: the DXF mesh, the shaded surface with its
// grid lines in ogl mode, else the grid lines.
void draw_surface(ReflDrawing& dr, int& status) {
  const plot::PlotStream& s = plot::stream();
  if (s.dxf) return refl_plot_get_dxf_plot(dr, status);
  if (!s.ogl) return xy_lines_refl_plot(dr, status);
  // The grid lines are counted before the surface is drawn, so that a surface
  // and grid lines that do not fit in the plot file together are refused
  // before the surface's first line.
  long long grid_lines = 0;
  const bool counted = dr.data->surface_plot && s.file_unit >= 0;
  if (counted) {
    xy_lines_refl_plot_file_lines(dr, plot::kMaxPlotFileLines - s.file_lines, grid_lines, status);
    if (status != 0) return;
  }
  if (dr.data->surface_plot) refl_plot_get_ogl_plot(dr, status, grid_lines);
  if (status == 0 && !s.break_flag) {
    plot::set_ipen_ogl_lines();
    xy_lines_refl_plot(dr, status, counted);
    plot::set_ipen_xyz_lines();
  }
}

// The surface item: the centre-hole outline (with the rim) and the surface,
// unless the display list holds them.
Next surface_item(ReflDrawing& dr, const PlotObjectRecord& r, int plot_no, int& status) {
  const plot::PlotStream& s = plot::stream();
  std::vector<int> surfaces;
  scatterers::reflector_surface_obj_nos(dr.refl, surfaces);
  std::vector<int> keys{r.obj_no, dr.refl};
  keys.insert(keys.end(), surfaces.begin(), surfaces.end());
  bool current = false;
  if (item_current(keys, plot_no, current, status) != 0) return Next::kStop;
  if (current) return Next::kSkip;
  check_rim_class(dr.rim);
  int st = 0;
  if (dr.data->rim_plot) reflector_hole_plot(dr, st);
  if (st == 0) {
    if (!scatterers::reflector_plot(dr.refl)) return Next::kSkip;
    if (s.break_flag) return Next::kStop;
    draw_surface(dr, st);
  }
  if (st != 0 && item_failed(plot_no, "Error in plot of surface", status) == Next::kStop)
    return Next::kStop;
  return s.break_flag ? Next::kStop : Next::kGoOn;
}

// Member k of the plot object: frame, identification, rim item, surface item.
Next draw_member(const PlotObjectRecord& r, const std::vector<int>& numbers, int k, int plot_no,
                 ReflDrawing& dr, int& status) {
  Next next = member_reflector(r, numbers, k, plot_no, dr, status);
  if (next != Next::kGoOn) return next;
  if (reflector_frame(dr, plot_no, status) != 0 || identify(dr, plot_no, status) != 0)
    return Next::kStop;
  if (dr.data->rim_plot) {
    next = rim_item(dr, r, plot_no, status);
    if (next != Next::kGoOn) return next;
  }
  return surface_item(dr, r, plot_no, status);
}

}  // namespace

void refl_plot_get_3d_plot(const std::string& cls, int slot, int& status) {
  plot::PlotStream& s = plot::stream();
  const int plot_no = s.obj_plot_no;
  status = 0;
  // The xyz line pens are selected again on every exit.
  struct Pens {
    ~Pens() { plot::set_ipen_xyz_lines(); }
  } pens;
  PlotObjectRecord* r = obj_plot_record(slot);
  if (core::trim(cls) != kClass || r == nullptr || !r->reflector_plot)
    return report(plot_no, kDrawTag, " No plot of " + core::trim(cls), status, true);

  std::vector<int> member_numbers;
  if (r->all_objects) {
    int count = 0;
    if (objman::om_get_mem_derived("reflector", member_numbers, count) != 0)
      return report(plot_no, kDrawTag, "not able to get reflector object indices", status, true);
    member_numbers.resize(static_cast<std::size_t>(count));
    r->member_count = count;
  }
  const int n_members = r->all_objects ? static_cast<int>(member_numbers.size()) : r->member_count;
  s.colour = 0;
  ReflDrawing dr;
  dr.data = r->reflector_plot.get();
  for (int k = 0; k < n_members; ++k)
    if (draw_member(*r, member_numbers, k, plot_no, dr, status) == Next::kStop) return;
}

}  // namespace vexil::objplot
