// objplot/reflector_plot.hpp — the plot class "reflector_plot": reflectors
// drawn as their rim and centre-hole outlines and their surface (grid lines,
// a shaded tessellation in ogl mode, a polar mesh of faces in DXF mode), each
// in the reflector's own coordinate system. The class record's create, delete
// and set, the drawing sequence, and the drawing context that the outline,
// grid line and surface routines are handed.
//
// Main thread only: the drawing goes through the process-wide plot stream.
#pragma once
#include <string>

#include "objplot/obj_plot.hpp"

namespace vexil::objplot {

// One reflector being drawn: what the drawing routines read, and what one
// routine leaves for the next (the failure text, the same-object hints).
struct ReflDrawing {
  const ReflectorPlotRecord* data = nullptr;  // line and facet counts of the plot object
  int refl = 0;                 // reflector being drawn
  int rim = 0;                  // rim being drawn: the reflector's, or its serration
  std::string mess = " ";       // text of the next failure report
  bool same_rim = false;        // rim evaluations may reuse the last rim looked up
  bool same_surface = false;    // surface evaluations may reuse the last reflector
  int vertices_in_buffer = 0;   // vertices of the line buffer
};

void refl_plot_create(int obj_no, const std::string& cls, int slot, int& status);
void refl_plot_del(int obj_no, const std::string& cls, int slot, int& status);
void refl_plot_set(int obj_no, const std::string& name, const std::string& cls, int& status);
// Draws every reflector of the plot object in the record slot in the current mode.
void refl_plot_get_3d_plot(const std::string& cls, int slot, int& status);

// Reports the failure text of the drawing as a FATAL of tag for obj_no, sets
// status to 1.
void refl_plot_fail(const ReflDrawing& drawing, int obj_no, const char* tag, int& status,
                    bool internal = false);

}  // namespace vexil::objplot
