// objplot/source_plot.hpp — the dispatcher of the plot classes that draw
// sources (feed_plot, plot_feed_as_conical_horn, plane_wave_plot): create and
// delete through the class modules, and the drawing loop that resolves the
// plot object's sources, keeps those of its own kind, puts each source's
// coordinate system in force and hands it to the class's drawing routine.
// The drawing of gtd_plot objects (created and set by the base class) runs
// through the same loop, one GTD object at a time.
//
// Main thread only; the source list of the "all" case is module state.
#pragma once
#include <string>
#include <vector>

namespace vexil::objplot {

void source_plot_create(int obj_no, const std::string& cls, int slot, int& status);
void source_plot_del(int obj_no, const std::string& cls, int slot, int& status);
// Draws every source of the plot object (record slot) that its class draws.
void source_plot_get_3d_plot(const std::string& cls, int slot, int& status);
// The sources of the model that plot class cls draws, in the order feeds
// (classes derived from "feed"), plane waves, single-reflector GTD objects.
// Every source listed has a valid source class. 0, or 1 with reason.
int all_objects_source_plot(const std::string& cls, std::vector<int>& sources,
                            std::string& reason);

}  // namespace vexil::objplot
