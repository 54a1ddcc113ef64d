// objplot/plane_wave_plot.cpp — the plane-wave plot class.
#include "objplot/plane_wave_plot.hpp"

#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objman/obj_table.hpp"
#include "objplot/feed_kind_plots.hpp"
#include "objplot/obj_plot.hpp"
#include "objplot/plot_class_support.hpp"
#include "plot/plot_stream.hpp"

namespace vexil::objplot {
namespace {

// Keeps the drawing settings of plane waves and applies them to one wave per call. Set stores the
// switches, the line count and the source names in the slot's record; the drawing call reads the
// first three and hands them to plane_wave_3d_plot. The member list is not walked here: the caller
// passes the number of the wave to draw. Create must have run for the slot, since both set and
// drawing refuse a record without class data.
const char* kClass = "plane_wave_plot";

void report(int obj_no, const char* tag, const std::string& text, int& status) {
  status = plot::plot_fatal(obj_no, tag, text);
}

}  // namespace

void plane_wave_plot_create(int obj_no, const std::string& cls, int slot, int& status) {
  plot_class_create(obj_no, cls, kClass, "PLANE_WAVE_PLOT_CREATE", slot,
                    &PlotObjectRecord::plane_wave_plot, true, status);
}

void plane_wave_plot_del(int obj_no, const std::string& cls, int slot, int& status) {
  // A wrong class name is the one failure reported; a slot without a record leaves status 0.
  plot_class_delete(obj_no, cls, kClass, "PLANE_WAVE_PLOT_DEL", slot,
                    &PlotObjectRecord::plane_wave_plot, status);
}

void plane_wave_plot_set(int obj_no, const std::string& name, const std::string& cls, int& status) {
  auto steps = [](PlotObjectRecord& r, PlaneWavePlotRecord& d, objio::object_structure& tree,
                  PlotSetOutcome& out) {
    std::string& reason = out.reason;
    // The chain stops at the first reader that fails, so attributes before it are already stored
    // and those after it are not read. For example, a refused rim_plot leaves a new direction_plot
    // in place, while the object is marked incomplete by plot_class_set.
    const bool failed =
        read_switch(tree, "direction_plot", " direction plot is : ", "Wrong direction plot definition",
                    d.direction_plot, reason) != 0 ||
        read_switch(tree, "rim_plot", " Aperture rim plot is : ", "Wrong rim plot definition",
                    d.rim_plot, reason) != 0 ||
        read_count(tree, "lines", " Lines from centre to aperture rim:", 4, d.lines, reason,
                   " Due to negative definition the default value is used") != 0 ||
        read_objects(tree, "objects", " number of sources to be plotted : ", r, reason) != 0;
    return failed ? 1 : 0;
  };
  // The frame keeps class_first at its default, so a wrong class is refused before the "Definition
  // of" line is logged.
  status = plot_class_set(obj_no, name, cls,
                          {"PLANE_WAVE_PLOT_SET", kClass, core::trim(cls) == kClass},
                          &PlotObjectRecord::plane_wave_plot, steps);
}

void plane_wave_get_3d_plot(int slot, int plane_wave, int& status) {
  plot::PlotStream& s = plot::stream();
  status = 0;
  const PlotObjectRecord* r = obj_plot_record(slot);
  if (r != nullptr && r->plane_wave_plot) {
    const PlaneWavePlotRecord& d = *r->plane_wave_plot;
    // Colour is shared plot-stream state, so it is set before the drawing call and remains after
    // it.
    s.colour = 1;
    plane_wave_3d_plot(plane_wave, d.rim_plot, d.direction_plot, d.lines, status);
  } else {
    // A missing record or missing class data takes the same path as a failed drawing, so both give
    // one report below.
    status = 1;
  }
  // The report names the plot object held in the stream, not the plane wave passed in; its return
  // value replaces status.
  if (status != 0) report(s.obj_plot_no, "PLANE_WAVE_GET_3D_PLOT", "no plot of plane wave", status);
}

}  // namespace vexil::objplot
