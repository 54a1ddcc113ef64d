// objplot/output_points_plot.hpp — the plot class "output_points_plot": the
// field points of field output objects (cuts and grids), far-field directions
// placed at a plot distance (given, or automatic from the plot size), all in
// colour 11. Called by the plot-object base class with the plot object's
// number or slot; the class has no box.
//
// Main thread only.
#pragma once
#include <string>

namespace vexil::objplot {

void output_plot_create(int obj_no, const std::string& cls, int slot, int& status);
void output_plot_del(int obj_no, const std::string& cls, int slot, int& status);
void output_plot_set(int obj_no, const std::string& name, const std::string& cls, int& status);
void output_plot_get_3d_plot(int slot, int& status);

}  // namespace vexil::objplot
