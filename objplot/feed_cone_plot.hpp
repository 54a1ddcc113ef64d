// objplot/feed_cone_plot.hpp — the conical-horn data of plot_feed_as_conical_horn
// objects: six lengths and the line count read from the input, and the horn
// drawn along the z axis of each feed's system.
//
// Main thread only.
#pragma once
#include <string>

namespace vexil::objplot {

struct PlotObjectRecord;

void feed_cone_plot_create(int obj_no, const std::string& cls, int slot, int& status);
void feed_cone_plot_del(int obj_no, const std::string& cls, int slot, int& status);
void feed_cone_plot_set(int obj_no, const std::string& name, const std::string& cls, int& status);
// True for the class name plot_feed_as_conical_horn (blanks ignored).
bool is_feed_cone_plot(const std::string& cls);
// The plot-file lines one horn of the plot object writes in the current mode;
// 0 without horn data.
long long feed_cone_plot_file_lines(const PlotObjectRecord& r);
void feed_cone_get_3d_plot(int slot, const std::string& feed_class, const std::string& feed_name,
                           int& status);

}  // namespace vexil::objplot
