// objplot/gtd_plot.hpp — the plot class "gtd_plot": the rays of GTD objects
// toward every field direction of a field output object (field_points), the
// part of each ray path to draw (ray_path_range) and their colouring
// (colour_shifts). Create, delete and set come from the plot-object base
// class; the drawing of one GTD object, gtd_get_3d_plot, is called by the
// source plot for each GTD object it draws, after it has put the object's
// coordinate systems in force and consulted the display list.
//
// Main thread only; the direction record is module state kept for the run.
#pragma once
#include <string>
#include <vector>

namespace vexil::objplot {

void gtd_plot_create(int obj_no, const std::string& cls, int slot, int& status);
void gtd_plot_del(int obj_no, const std::string& cls, int slot, int& status);
// Complete once field_points is given and a valid ray_path_range has been read.
void gtd_plot_set(int obj_no, const std::string& name, const std::string& cls, int& status);
// Draws the rays of GTD object gtd_no for the plot object of record slot:
// every partition of the field points once per beam of the GTD object.
void gtd_get_3d_plot(int slot, int gtd_no, int& status);

// Passes of the last gtd_get_3d_plot: the direction record's call counter of
// each pass, in order (for tests).
const std::vector<int>& gtd_plot_pass_counters();
void gtd_plot_reset_state();  // forgets the direction record (a new run, tests)

}  // namespace vexil::objplot
