// objplot/reflector_plot.hpp — the plot class "reflector_plot": reflectors
// drawn as their rim and centre-hole outlines and their surface (grid lines,
// a shaded tessellation in ogl mode, a polar mesh of faces in DXF mode), each
// in the reflector's own coordinate system. The class record's create, delete
// and set, the drawing sequence, and the module state that the outline, grid
// line and surface routines share.
//
// Main thread only: the module state is process-wide and unlocked.
#pragma once
#include <array>
#include <string>

#include "objplot/obj_plot.hpp"

namespace vexil::objplot {

// State of the reflector being drawn, shared by the drawing routines.
struct ReflPlotState {
  std::string mess = " ";             // text of the next failure report
  PlotObjectRecord* p_objp = nullptr; // plot object being drawn
  ReflectorPlotRecord* p_refp = nullptr;
  int scat_obj_no = 0;                // reflector being drawn
  int rim_obj_no = 0;                 // rim being drawn
  std::array<double, 2> centre{0.0, 0.0};  // rim centre in the rim plane
  bool ex_hole = false;               // the reflector has a centre hole
  double radius_hole_sq = 0.0;        // squared hole radius, 0 without hole
  double rho_max_sq = 0.0;            // squared radius of a circle about the centre holding the rim
  double x_rim = 0.0, y_rim = 0.0;    // current grid point or line, relative to the centre
  bool as_be_rim = false;             // rim evaluations may reuse the last rim looked up
  bool as_be_sur = false;             // surface evaluations may reuse the last reflector
  int vertices_in_buffer = 0;         // vertices of the line buffer
};
ReflPlotState& refl_plot_state();
void refl_plot_reset_state();  // back to the start-of-run state (tests)

void refl_plot_create(int obj_no, const std::string& cls, int slot, int& status);
void refl_plot_del(int obj_no, const std::string& cls, int slot, int& status);
void refl_plot_set(int obj_no, const std::string& name, const std::string& cls, int& status);
// Draws every reflector of the plot object in the record slot in the current mode.
void refl_plot_get_3d_plot(const std::string& cls, int slot, int& status);

// Reports text of the state (or the given text) as a FATAL of tag for obj_no,
// sets status to 1.
void refl_plot_fail(int obj_no, const char* tag, int& status, bool internal = false);

}  // namespace vexil::objplot
