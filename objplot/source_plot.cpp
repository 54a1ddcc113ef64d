// objplot/source_plot.cpp — drawing loop shared by the source plot classes.
#include "objplot/source_plot.hpp"

#include "core/cps.hpp"
#include "objman/class_levels.hpp"
#include "objman/obj_table.hpp"
#include "objplot/feed_cone_plot.hpp"
#include "objplot/feed_plot.hpp"
#include "objplot/gtd_plot.hpp"
#include "objplot/obj_plot.hpp"
#include "objplot/plane_wave_plot.hpp"
#include "plot/display_list.hpp"
#include "plot/plot_lines.hpp"
#include "plot/plot_stream.hpp"
#include "sources/source_interface.hpp"

namespace vexil::objplot {
namespace {

// Sources of the latest "all" plot; the storage is kept between drawings.
std::vector<int> source_list;
std::vector<int> class_members;

int report(int obj_no, const char* tag, const std::string& text, int& status) {
  return status = plot::plot_fatal(obj_no, tag, text);
}

// Level-2 kind of a source object; 0, or 1 when the class cannot be read.
int source_kind(int obj_no, std::string& kind, std::string& cls) {
  if (objman::om_get_class(obj_no, cls) != 0) return 1;
  cls = core::trim(cls);
  if (objman::get_level_name(cls, 2, kind) != 0) return 1;
  kind = core::trim(kind);
  return 0;
}

// The kind code of a level-2 source class name; false for a name no source plot draws.
bool source_plot_kind(const std::string& level2, SourcePlotKind& kind) {
  if (level2 == "feed") kind = SourcePlotKind::feed;
  else if (level2 == "plane_wave") kind = SourcePlotKind::plane_wave;
  else if (level2 == "gtd") kind = SourcePlotKind::gtd;
  else return false;
  return true;
}

// The object number of member i of the plot object (the "all" list when the
// flag is set); 0, or 1 when the member names no object.
int member_source(const PlotObjectRecord& r, int i, int& source, std::string& name) {
  if (r.all_objects) {
    source = source_list[static_cast<std::size_t>(i)];
    return objman::om_get_name(source, name) != 0 ? 1 : 0;
  }
  if (i >= static_cast<int>(r.member_names.size())) return 1;
  return objman::om_get_no(r.member_names[static_cast<std::size_t>(i)], source) != 0 ? 1 : 0;
}

// Outside a view update every feed member of a conical-horn plot is drawn,
// each horn with the same lines: a horn plot whose lines would take the plot
// file beyond its bound is refused before its first horn (false).
bool horn_lines_fit(const PlotObjectRecord& r, int n, const std::string& cls) {
  if (plot::stream().file_unit < 0 || plot::display_list_in_update() || !is_feed_cone_plot(cls))
    return true;
  long long feeds = 0;
  for (int i = 0; i < n; ++i) {
    int source = 0;
    std::string name, level2, source_class;
    SourcePlotKind found = SourcePlotKind::gtd;
    if (member_source(r, i, source, name) == 0 && source_kind(source, level2, source_class) == 0 &&
        source_plot_kind(level2, found) && found == SourcePlotKind::feed)
      ++feeds;
  }
  return plot::plot_file_lines_fit(feeds * feed_cone_plot_file_lines(r));
}

}  // namespace

int all_objects_source_plot(SourcePlotKind kind, std::vector<int>& sources, std::string& reason) {
  // Only the sources of the plot's own kind are listed, so that a source of
  // another kind in error cannot stop this plot.
  sources.clear();
  int count = 0;
  int failed = 0;
  switch (kind) {
    case SourcePlotKind::feed:
      failed = objman::om_get_mem_derived("feed", class_members, count);
      break;
    case SourcePlotKind::plane_wave:
      failed = objman::om_get_members("plane_wave", class_members, count);
      break;
    case SourcePlotKind::gtd:
      failed = objman::om_get_members("single_reflector_gtd", class_members, count);
      break;
  }
  if (failed != 0) {
    reason = "Not able to allocate plotter objects array";
    return 1;
  }
  for (int k = 0; k < count && k < static_cast<int>(class_members.size()); ++k) {
    const int n = class_members[static_cast<std::size_t>(k)];
    if (n == 0) continue;
    std::string level2, source_class;
    if (source_kind(n, level2, source_class) != 0) {
      reason = "Invalid object no.";
      return 1;
    }
    SourcePlotKind found = SourcePlotKind::feed;
    const bool gtd_class = source_class == "single_reflector_gtd" ||
                           source_class == "multi_reflector_gtd" || source_class == "multi_gtd";
    if (!source_plot_kind(level2, found) || (found == SourcePlotKind::gtd && !gtd_class)) {
      reason = "Invalid class name";
      return 1;
    }
    sources.push_back(n);
  }
  return 0;
}

void source_plot_get_3d_plot(SourcePlotKind kind, const std::string& cls, int slot, int& status) {
  const char* kTag = "SOURCE_PLOT_GET_3D_PLOT";
  plot::PlotStream& s = plot::stream();
  const int plot_no = s.obj_plot_no;
  status = 0;
  PlotObjectRecord* r = obj_plot_record(slot);
  if (r == nullptr) return (void)report(plot_no, kTag, "Plotter object does not exist", status);
  int n = r->member_count;
  if (r->all_objects) {
    std::string reason;
    if (all_objects_source_plot(kind, source_list, reason) != 0) {
      report(plot_no, "ALL_OBJECTS_SOURCE_PLOT", reason, status);
      return (void)report(plot_no, kTag, " ", status);
    }
    n = static_cast<int>(source_list.size());
    r->member_count = n;
  }
  if (n < 1) return;
  if (kind == SourcePlotKind::feed && !horn_lines_fit(*r, n, cls)) return;  // the writer refuses it
  s.colour = 0;
  for (int i = 0; i < n; ++i) {
    int source = 0;
    std::string name;
    if (member_source(*r, i, source, name) != 0)
      return (void)report(plot_no, kTag, "Plotter object does not exist", status);
    std::string level2, source_class;
    SourcePlotKind found = SourcePlotKind::feed;
    if (source_kind(source, level2, source_class) != 0)
      return (void)report(plot_no, kTag, "Invalid object no.", status);
    if (!source_plot_kind(level2, found))
      return (void)report(plot_no, kTag, "Invalid class name", status);
    // The kind is decided before the source is queried: a source the plot
    // does not draw is passed over whatever its state.
    if (found != kind) continue;
    int freq_obj = 0, n_beams = 0, ray_form = 0, coor_sys = 0;
    if (sources::source_info(source, freq_obj, n_beams, ray_form, coor_sys) != 0)
      return (void)report(plot_no, kTag, "Object number not found", status);
    int st = 0;
    plot::coor_3d_plot(coor_sys, st);
    if (st != 0)
      return (void)report(plot_no, kTag, "Error in generating new plotter def coor sys", status);
    bool up2date = false;
    st = 0;
    if (kind == SourcePlotKind::gtd) {
      // The GTD plot is asked about itself: an incomplete plot object (its
      // field points, range or GTD objects missing) ends its whole drawing.
      if (plot::display_list_skip(r->obj_no, false)) return;
      // The rays depend on the reflectors: any changed scatterer redraws them.
      up2date = plot::display_list_up2date({r->obj_no, r->obj_no, source}, st, {}, {}, -1, true);
    } else {
      if (plot::display_list_skip(source)) continue;
      up2date = plot::display_list_up2date({r->obj_no, source}, st);
    }
    if (up2date) {
      if (st != 0) return (void)report(plot_no, kTag, "Error in 3D_plot of source", status);
      continue;
    }
    if (st != 0) return (void)report(plot_no, kTag, "Display list query failed", status);
    switch (kind) {
      case SourcePlotKind::feed:
        feed_get_3d_plot(cls, slot, source, freq_obj, st);
        break;
      case SourcePlotKind::plane_wave:
        plane_wave_get_3d_plot(slot, source, st);
        break;
      case SourcePlotKind::gtd:
        gtd_get_3d_plot(slot, source, st);
        break;
    }
    if (st != 0) {
      plot::display_list_caused_error(st);
      if (st != 0) return (void)report(plot_no, kTag, "Error in 3D_plot of source", status);
    }
  }
}

}  // namespace vexil::objplot
