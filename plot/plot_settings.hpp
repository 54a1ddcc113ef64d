// plot/plot_settings.hpp — the class plot_settings (plot accuracy, base
// coordinate system, output file name) with its plot definition record, and
// the plot-file writer behind its get and add commands: it chooses the plot
// objects, sets plot size and accuracy, opens the file, lets each plot object
// draw, writes the trailer and closes the file (also after a failure).
//
// The plot objects are reached through hooks that the plot-object base class
// installs at start-up (it lives in a folder above this one).
//
// Main thread only.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "objio/attribute_tree.hpp"
#include "plot/plot_stream.hpp"

namespace vexil::plot {

// What the writer needs of the plot objects.
struct PlotObjectHooks {
  // Draws the plot object of the record slot; status 0 or 1.
  int (*get_3d_plot)(const std::string& cls, int slot, int& status) = nullptr;
  // Box in global coordinates (x min, x max, y min, y max, z min, z max).
  int (*limits)(const std::string& cls, int slot, bool& found, std::array<double, 6>& box,
                int& status) = nullptr;
};
void d3_plot_install_plot_objects(const PlotObjectHooks& hooks);

struct PlotSettingsRecord {
  DefPlot def_plot;
  int obj_no = 0;
  objio::object_structure attributes;
};

// Message routine of the classes "plot_settings" (and "d3_plot").
int d3_plot_message(int obj_no, const std::string& message);
int d3_plot_create(int& obj_no, const std::string& name, const std::string& cls);
int d3_plot_del(int obj_no, const std::string& name, const std::string& cls);
int d3_plot_set(int obj_no, const std::string& name, const std::string& cls);
int d3_plot_default(int obj_no, const std::string& name, const std::string& cls,
                    const std::string& message);
// File name, base system number and accuracy of a plot-settings object.
int d3_plot_info(int obj_no, std::string& file_name, int& coor_sys_no, double& accuracy);
// The writer of the get and add commands (mode flags already set).
int d3_plot_get_d3_plot(int obj_no, const std::string& name, const std::string& cls, bool add);
// Plot size (diagonal of the joint box, 1 without a box) of the plot objects.
int d3_plot_size(const std::vector<int>& objects, double& size);

int def_plot_create(int obj_no, const std::string& cls, int slot);
int def_plot_del(int obj_no, const std::string& cls, int slot);
int def_plot_set(int obj_no, const std::string& name, const std::string& cls);

// The numbered list of plot objects of the result file: a blank line,
// "   No.  Plot objects  " and one line per name (I5, three blanks, name);
// left_numbers: the I5 number without its leading blanks.
void write_plot_object_list(const std::vector<std::string>& names, bool left_numbers = false);

PlotSettingsRecord* plot_settings_record(int slot);
void plot_settings_reset_records();  // frees every record (tests)

}  // namespace vexil::plot
