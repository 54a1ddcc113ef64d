// objplot/output_points_plot.cpp — the output-points plot class.
#include "objplot/output_points_plot.hpp"

#include <vector>

#include "basic/units_constants.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objman/obj_table.hpp"
#include "objplot/field_points_plot.hpp"
#include "objplot/obj_plot.hpp"
#include "objplot/plot_class_support.hpp"
#include "plot/display_list.hpp"
#include "plot/plot_stream.hpp"

namespace vexil::objplot {
namespace {

// Draws the points of field objects at a plot distance that is either set by the user or worked
// out from the current plot size. Create puts the class data in the record of a slot, set fills it
// from the attribute tree, and the drawing call finds it again through the same record, so it
// fails when create has not run. Members are resolved from names to numbers at each drawing, not
// at set. The record also remembers the last plot size, which decides whether display lists built
// at an automatic distance are still usable.
const char* kClass = "output_points_plot";
constexpr int kColour = 11;
// The automatic distance lies a little beyond the plot: nice_number of 1.1
// times the plot size, with 1.1 taken in single precision.
constexpr double kAutoFactor = static_cast<double>(1.1f);

void report(int obj_no, const char* tag, const std::string& text, int& status) {
  status = plot::plot_fatal(obj_no, tag, text);
}

}  // namespace

void output_plot_create(int obj_no, const std::string& cls, int slot, int& status) {
  // The true marks the object complete at creation, before any set has run; a set that fails later
  // marks it incomplete.
  plot_class_create(obj_no, cls, kClass, "OUTPUT_PLOT_CREATE", slot,
                    &PlotObjectRecord::output_points_plot, true, status);
}

void output_plot_del(int obj_no, const std::string& cls, int slot, int& status) {
  plot_class_delete(obj_no, cls, kClass, "OUTPUT_PLOT_DEL", slot, &PlotObjectRecord::output_points_plot, status);
}

void output_plot_set(int obj_no, const std::string& name, const std::string& cls, int& status) {
  auto steps = [](PlotObjectRecord& r, OutputPointsPlotRecord& data, objio::object_structure& tree,
                  PlotSetOutcome& out) {
    bool given = false;
    double distance = 0;
    if (read_length(tree, "distance", " Distance for far field plot : ",
                    "  and in SI units            : ", distance, given, out.reason) != 0)
      return 1;
    // Stored only when the input gives it, so a later set without a distance keeps the earlier
    // one.
    if (given) data.distance = distance;
    return read_objects(tree, "objects", " number of output objects to be plotted : ", r, out.reason);
  };
  status = plot_class_set(obj_no, name, cls, {"OUTPUT_PLOT_SET", kClass, core::trim(cls) == kClass},
                          &PlotObjectRecord::output_points_plot, steps);
}

void output_plot_get_3d_plot(int slot, int& status) {
  const char* kTag = "OUTPUT_PLOT_GET_3D_PLOT";
  plot::PlotStream& s = plot::stream();
  const int plot_no = s.obj_plot_no;
  status = 0;
  PlotObjectRecord* r = obj_plot_record(slot);
  if (r == nullptr || !r->output_points_plot)
    return report(plot_no, kTag, "Plotter object does not exist", status);
  OutputPointsPlotRecord& data = *r->output_points_plot;
  double d = data.distance;
  bool changed = false;
  // Written as a negated test so that NaN, as well as zero and negative values, selects the
  // automatic distance.
  if (!(d > 0.0)) {
    // With a plot size of 10 the argument is about 11, which nice_number then turns into the
    // distance used.
    d = basic::nice_number(kAutoFactor * s.plot_size);
    // An automatic distance follows the plot size, so a new size makes the stored drawings stale.
    // This comparison must come before last_plot_size is overwritten below.
    changed = data.last_plot_size != s.plot_size;
  }
  data.last_plot_size = s.plot_size;

  std::vector<int> members;
  std::string reason;
  // With "all" in force the failure text of collect_members is replaced by a blank; for named
  // members its reason is passed on.
  if (collect_members(*r, "field_storage", members, reason) != 0)
    return report(plot_no, kTag, r->all_objects ? std::string(" ") : reason, status);
  if (members.empty()) return;
  s.colour = kColour;
  for (int m : members) {
    if (plot::display_list_skip(m)) continue;
    const std::vector<int> keys{r->obj_no, m};
    int st = 0;
    // Must precede the up-to-date query, which could otherwise accept a list built for the old
    // distance and skip the redraw.
    if (changed) plot::display_list_mark_derived_as_invalid(keys, st);
    if (plot::display_list_up2date(keys, st)) continue;
    int failed = 0;
    field_get_3d_plot(d, m, failed);
    // A failed member ends the drawing only if display_list_caused_error returns a non-zero
    // status; otherwise the loop goes on with the next member.
    if (failed != 0) {
      st = 0;
      plot::display_list_caused_error(st);
      if (st != 0) return report(plot_no, kTag, " Error in output plot", status);
    }
    // A break request leaves the remaining members undrawn, and status stays 0.
    if (s.break_flag) return;
  }
}

}  // namespace vexil::objplot
