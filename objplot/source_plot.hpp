// objplot/source_plot.hpp — the drawing loop of the plot classes that draw
// sources (feed_plot, plot_feed_as_conical_horn, plane_wave_plot): it resolves
// the plot object's sources, keeps those of the kind the plot-object base
// class chose by its class code, puts each source's coordinate system in
// force and hands the source to the class's drawing routine.
// The drawing of gtd_plot objects (created and set by the base class) runs
// through the same loop, one GTD object at a time.
//
// Main thread only; the source list of the "all" case is module state.
#pragma once
#include <string>
#include <vector>

namespace vexil::objplot {

// The kind of source a source plot class draws (level-2 class of the source).
enum class SourcePlotKind { feed, plane_wave, gtd };

// Draws every source of kind of the plot object (record slot, plot class cls).
void source_plot_get_3d_plot(SourcePlotKind kind, const std::string& cls, int slot, int& status);
// The sources of the model of kind: feeds (classes derived from "feed"),
// plane waves or single-reflector GTD objects. Every source listed has a
// valid source class. 0, or 1 with reason.
int all_objects_source_plot(SourcePlotKind kind, std::vector<int>& sources, std::string& reason);

}  // namespace vexil::objplot
