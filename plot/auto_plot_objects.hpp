// plot/auto_plot_objects.hpp — the automatic plot objects of the object
// manager's request "create_plot_objects": the default plot-settings object
// "D3_PLOT" and, for each kind of geometry in the model, one plot object over
// all objects of that kind, named after its plot class in upper case. Plot
// classes that already have an object are left alone; rows whose plot class
// the class file does not define are passed over. The model is measured to
// detect plot settings that may not suit it.
//
// Main thread only.
#pragma once
#include <string>

namespace vexil::plot {

inline constexpr int kAutoPlotRows = 18;

struct AutoPlotRow {
  std::string plot_class;
  std::string related_class;
  std::string attribute;
};

// Status 0 success, 1 "D3_PLOT" could not be created, 2 measuring the model failed.
int d3_plot_create_plot_objects(int& status);
// Makes sure object `name` exists; created true only when this call made it
// (then its `attribute`, unless blank, holds the one entry "all").
int d3_plot_create_object(const std::string& name, const std::string& class_name,
                          const std::string& attribute, bool& created, int& obj_no, int& status);
// Diagonal (metres) of the box over the coordinate-system origins and the
// scatterer boxes; 1 when it is 0.
int d3_plot_calculate_s(double& size, int& status);
// Sets real attribute `attribute` of the object (value in metres, converted
// into the stored unit unless unit is given) and runs its set.
int d3_plot_set_object(int obj_no, const std::string& attribute, double value, int& status,
                       const std::string* unit = nullptr);
void d3_plot_objects_table_init();
const AutoPlotRow& d3_plot_objects_row(int row);  // 0-based

}  // namespace vexil::plot
