// objplot/feed_cone_plot.hpp — the conical-horn data of plot_feed_as_conical_horn
// objects: six lengths and the line count read from the input, and the horn
// drawn along the z axis of each feed's system.
//
// Main thread only.
#pragma once
#include <string>

namespace vexil::objplot {

void feed_cone_plot_create(int obj_no, const std::string& cls, int slot, int& status);
void feed_cone_plot_del(int obj_no, const std::string& cls, int slot, int& status);
void feed_cone_plot_set(int obj_no, const std::string& name, const std::string& cls, int& status);
void feed_cone_get_3d_plot(int slot, const std::string& feed_class, const std::string& feed_name,
                           int& status);

}  // namespace vexil::objplot
