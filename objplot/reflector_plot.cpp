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

ReflPlotState state;
// Numbers of the members of an "all" plot object, kept between calls.
std::vector<int> member_numbers;

void report(int obj_no, const char* tag, const std::string& text, int& status,
            bool internal = false) {
  state.mess = text;
  refl_plot_fail(obj_no, tag, status, internal);
}

// The line a negative count of this class writes before its default is stored.
constexpr const char* kDefaultLine = " default value is used";
// The most cells of the surface grid (1000 lines each way need 9e6).
constexpr double kMaxGridCells = 1e7;

bool on(const std::string& word) { return word == "on "; }

}  // namespace

ReflPlotState& refl_plot_state() { return state; }

void refl_plot_reset_state() {
  state = ReflPlotState{};
  member_numbers.clear();
}

void refl_plot_fail(int obj_no, const char* tag, int& status, bool internal) {
  status = plot::plot_fatal(obj_no, tag, state.mess, internal);
}

void refl_plot_create(int obj_no, const std::string& cls, int slot, int& status) {
  const char* kTag = "REFL_PLOT_CREATE";
  status = 0;
  PlotObjectRecord* r = obj_plot_record(slot);
  if (r == nullptr) return report(obj_no, kTag, "Object not created", status);
  r->reflector_plot = std::make_unique<ReflectorPlotRecord>();
  state.p_objp = r;
  state.p_refp = r->reflector_plot.get();
  if (core::trim(cls) != kClass) return report(obj_no, kTag, "Incorrect class", status);
  std::string reason;
  if (plot_class_created(obj_no, cls, true, reason) != 0) return report(obj_no, kTag, reason, status);
}

void refl_plot_del(int obj_no, const std::string& cls, int slot, int& status) {
  status = 0;
  if (core::trim(cls) != kClass) return report(obj_no, "REFL_PLOT_DEL", "Incorrect class", status);
  if (PlotObjectRecord* r = obj_plot_record(slot)) {
    if (state.p_refp == r->reflector_plot.get()) state.p_refp = nullptr;
    if (state.p_objp == r) state.p_objp = nullptr;
    r->reflector_plot.reset();
  }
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
  PlotSetOutcome out;
  status = plot_class_set(obj_no, name, cls, frame, &PlotObjectRecord::reflector_plot, steps, &out);
  // The reflector plot keeps the text of its latest failure.
  if (status != 0) state.mess = out.reason;
}

void refl_plot_get_3d_plot(const std::string& cls, int slot, int& status) {
  const char* kTag = "REFL_PLOT_GET_3D_PLOT";
  plot::PlotStream& s = plot::stream();
  const int plot_no = s.obj_plot_no;
  status = 0;
  // The xyz line pens are selected again on every exit.
  struct Pens {
    ~Pens() { plot::set_ipen_xyz_lines(); }
  } pens;
  PlotObjectRecord* r = obj_plot_record(slot);
  if (core::trim(cls) != kClass || r == nullptr || !r->reflector_plot)
    return report(plot_no, kTag, " No plot of " + core::trim(cls), status, true);
  state.p_objp = r;
  state.p_refp = r->reflector_plot.get();
  const ReflectorPlotRecord& d = *r->reflector_plot;

  if (r->all_objects) {
    int count = 0;
    if (objman::om_get_mem_derived("reflector", member_numbers, count) != 0)
      return report(plot_no, kTag, "not able to get reflector object indices", status, true);
    member_numbers.resize(static_cast<std::size_t>(count));
    r->member_count = count;
  }
  const int n_members = r->all_objects ? static_cast<int>(member_numbers.size()) : r->member_count;
  bool advanced_asked = false;
  s.colour = 0;
  for (int k = 0; k < n_members; ++k) {
    int refl = 0;
    if (r->all_objects) {
      refl = member_numbers[static_cast<std::size_t>(k)];
    } else {
      const std::string& name = r->member_names[static_cast<std::size_t>(k)];
      if (objman::om_get_no(name, refl) != 0)
        return report(plot_no, kTag, "Plotter object " + core::trim(name) + " does not exist",
                      status);
    }
    state.mess = "Invalid object in input";
    std::string member_class;
    if (objman::om_get_class(refl, member_class) != 0) return refl_plot_fail(plot_no, kTag, status);
    if (core::trim(member_class) != "reflector") {
      // "all" lists every class derived from "reflector"; only reflectors are drawn.
      if (r->all_objects) continue;
      return refl_plot_fail(plot_no, kTag, status);
    }
    if (plot::display_list_skip(refl)) continue;
    state.scat_obj_no = refl;

    int coor_sys = 0, st = 0;
    if (scatterers::scatterer_coor_sys(refl, coor_sys) == 0) plot::coor_3d_plot(coor_sys, st);
    else st = 1;
    if (st != 0) return report(plot_no, kTag, "Error in generating new plotter def coor sys", status);

    // Identification: the rim, and the evaluators primed on this reflector.
    auto identification_failed = [&]() {
      int unused = 0;
      refl_plot_fail(plot_no, "REFL_PLOT_IDEN", unused);
      report(plot_no, kTag, "Error in plot of identification", status);
    };
    state.rim_obj_no = scatterers::reflector_rim_obj_no(refl, st);
    if (st != 0) {
      state.mess = "Error in returning rim object number";
      return identification_failed();
    }
    const int rim = state.rim_obj_no;
    if (!core::lsi_update_view_in_progress) {
      std::array<double, 2> xy{}, d1{}, d2{};
      state.as_be_rim = false;
      st = scatterers::rim_calc_xy(rim, 0.0, 0, false, xy, d1, d2);
      state.as_be_rim = true;
      if (st == 0) {
        state.as_be_sur = false;
        scatterers::reflector_zval(refl, xy[0], xy[1], false, st);
        state.as_be_sur = true;
      }
      s.colour = 0;
      if (st != 0) return identification_failed();
    }

    // A failed item: dropped from the view during an update, else the call fails.
    auto item_failed = [&](const char* text) {
      int caused = 0;
      plot::display_list_caused_error(caused);
      if (caused != 0) report(plot_no, kTag, text, status);
      return caused != 0;
    };
    if (on(d.rim_plot)) {
      const std::vector<int> keys{r->obj_no, refl, rim};
      st = 0;
      const bool current = plot::display_list_up2date(keys, st);
      if (st != 0) return report(plot_no, kTag, "Display list not updated", status);
      if (!current) {
        auto draw_rim = [&](int& draw_status) {
          const bool straight = scatterers::rim_straight(state.rim_obj_no, 1, draw_status);
          if (draw_status != 0) return;
          if (straight) polygonal_rim_refl_plot(refl, draw_status);
          else rim_refl_plot(refl, draw_status);
        };
        draw_rim(st);
        if (st == 0 && !s.break_flag && scatterers::reflector_any_serrations(refl)) {
          state.rim_obj_no = scatterers::reflector_serration_obj_no(refl, st);
          if (st != 0) {
            state.mess = "Error in returning serration object number";
          } else {
            state.as_be_rim = false;
            draw_rim(st);
            state.as_be_rim = true;
          }
          state.rim_obj_no = rim;
        }
        if (s.break_flag) return;
        if (st != 0) {
          if (item_failed("Error in plot of rim")) return;
          continue;
        }
      }
    }

    std::vector<int> surfaces;
    scatterers::reflector_surface_obj_nos(refl, surfaces);
    std::vector<int> keys{r->obj_no, refl};
    keys.insert(keys.end(), surfaces.begin(), surfaces.end());
    st = 0;
    const bool current = plot::display_list_up2date(keys, st);
    if (st != 0) return report(plot_no, kTag, "Display list not updated", status);
    if (current) continue;
    if (!advanced_asked) {
      int unused = 0;
      advanced_asked = scatterers::rim_is_advanced(rim, unused);
    }
    st = 0;
    if (on(d.rim_plot)) reflector_hole_plot(refl, st);
    if (st == 0) {
      if (!scatterers::reflector_plot(refl)) continue;
      if (s.break_flag) return;
      if (s.dxf) {
        refl_plot_get_dxf_plot(refl, st);
      } else if (s.ogl) {
        if (on(d.surface_plot)) refl_plot_get_ogl_plot(refl, st);
        if (st == 0 && !s.break_flag) {
          plot::set_ipen_ogl_lines();
          xy_lines_refl_plot(refl, st);
          plot::set_ipen_xyz_lines();
        }
      } else {
        xy_lines_refl_plot(refl, st);
      }
    }
    if (st != 0 && item_failed("Error in plot of surface")) return;
    if (s.break_flag) return;
  }
}

}  // namespace vexil::objplot
