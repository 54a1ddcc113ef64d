// objplot/gtd_plot.cpp — the GTD plot class.
#include "objplot/gtd_plot.hpp"

#include <algorithm>
#include <cmath>

#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "fieldlib/field_record.hpp"
#include "fieldout/field_points.hpp"
#include "fieldout/field_storage.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/obj_table.hpp"
#include "objplot/gtd_ray_plot.hpp"
#include "objplot/obj_plot.hpp"
#include "objplot/plot_class_support.hpp"
#include "plot/plot_stream.hpp"
#include "sources/source_interface.hpp"

namespace vexil::objplot {
namespace {

// Keeps the settings of a GTD plot and drives the drawing of its rays. gtd_plot_set reads the
// field object's name, the colour choice and the path range into the plot record; gtd_get_3d_plot
// later resolves that name, loads the field directions partition by partition into one shared
// record and passes it on to single_refl_gtd_plot. The call counter in that record tells the ray
// drawing which pass is the first and, by a negative sign, which is the last. Create, delete and
// the frame of set are left to the common plot class helpers.
const char* kClass = "gtd_plot";
constexpr int kMaxShift = 15;
// The most rays a GTD plot draws (beams times field directions).
constexpr int kMaxGtdRays = 1000000;

// The field directions of the partition being drawn (capacity grown by the
// directions service).
fieldlib::field_type directions;
// Lets the first drawing allocate the direction record and later ones reuse it;
// gtd_plot_reset_state clears both together.
bool directions_made = false;
std::vector<int> pass_counters;

// Returns nothing, so that callers with a void result can report and leave in one return
// statement.
void report(int obj_no, const char* tag, const std::string& text, int& status, bool internal = false) {
  status = plot::plot_fatal(obj_no, tag, text, internal);
}

// A value with its unit as one echo line: label, G14.6, blank, unit; no trailing blanks.
std::string value_line(const char* label, double v, const std::string& unit) {
  return core::trim_right(std::string(label) + core::fmt_g(v, 14, 6) + " " + core::trim(unit));
}

}  // namespace

// Incomplete until field_points and a ray path range are given.
void gtd_plot_create(int obj_no, const std::string& cls, int slot, int& status) {
  plot_class_create(obj_no, cls, kClass, "GTD_PLOT_CREATE", slot, &PlotObjectRecord::gtd_plot, false,
                    status);
}

void gtd_plot_del(int obj_no, const std::string& cls, int slot, int& status) {
  plot_class_delete(obj_no, cls, kClass, "GTD_PLOT_DEL", slot, &PlotObjectRecord::gtd_plot, status);
}

namespace {

// field_points, colour_shifts and ray_path_range of a gtd_plot set. 0, or 1 with reason.
int read_gtd_plot(GtdPlotRecord& data, objio::object_structure& tree, std::string& reason) {
  auto refuse = [&](const std::string& text) {
    reason = text;
    return 1;
  };
  if (objio::is_defined(tree, "field_points")) {
    double unused = 0;
    std::string text;
    if (objio::get_gen_att(tree, "field_points", unused, text) != 0) return refuse("Object not set");
    core::write_log("");
    core::write_log(" Field direction is : " + core::trim(text));
    // Only the name is kept here. It is looked up at drawing time, so the field object need not
    // exist yet when the plot object is set.
    data.field_points = core::to_lower(core::trim(text));
  }
  if (objio::is_defined(tree, "colour_shifts")) {
    double v = 0;
    std::string text;
    if (objio::get_gen_att(tree, "colour_shifts", v, text) != 0 || !std::isfinite(v))
      return refuse("Object not set");
    // Fractions are cut toward zero, so 2.9 becomes 2. The clamp comes before the cast because
    // converting a double outside the range of int is undefined.
    const double t = std::trunc(std::clamp(v, -1e9, 1e9));
    const int shifts = static_cast<int>(t);
    core::write_log(" number of colour shifts: " + core::trim(core::fmt_i(shifts, 11)));
    // The log line above shows the number before this limit: -40 is logged as -40 and stored as
    // -15.
    data.colour_shifts = std::clamp(shifts, -kMaxShift, kMaxShift);
  }
  if (objio::is_defined(tree, "ray_path_range")) {
    const char* attr = "ray_path_range";
    // Cleared before reading, so that a range which fails any check below does not count as given.
    data.path_given = false;
    std::vector<double> written, si;
    std::vector<std::string> units, texts;
    int n = 0;
    // The range is read twice: here as written, with its units, for the echo, and further down in
    // SI units for the checks and the record.
    if (objio::get_seq_un(tree, attr, written, units, n) != 0) return refuse("Object not set");
    // The range needs its start and its end; nothing beyond the values given is read.
    if (n < 2 || written.size() < 2)
      return refuse(std::string(" The attribute ") + attr + " must hold a start and an end value.");
    // Makes both units addressable even when fewer units than values came back; the added ones are
    // empty.
    units.resize(2);
    core::write_log("");
    core::write_log(" Ray path range : ");
    core::write_log(value_line(" Start: ", written[0], units[0]));
    core::write_log(value_line(" End  : ", written[1], units[1]));
    int m = 0;
    if (objio::get_seq_att(tree, attr, si, texts, m) != 0 || m < 2 || si.size() < 2)
      return refuse("Object not set");
    core::write_log("  and in SI units");
    core::write_log(" Start: " + core::fmt_g(si[0], 14, 6) + " meter");
    core::write_log(" End  : " + core::fmt_g(si[1], 14, 6) + " meter");
    if (si[0] < 0.0)
      return refuse(std::string(" The start value of ") + attr + " must be larger or equal to zero.");
    // Written as a negated comparison so that a NaN at either end is refused too, as is a range of
    // zero length. What is stored therefore satisfies 0 <= start < end.
    if (!(si[1] > si[0]))
      return refuse(std::string(" The end value must be greater than the start value in ") + attr + ".");
    data.path_start = si[0];
    data.path_end = si[1];
    data.path_given = true;
  }
  return 0;
}

}  // namespace

void gtd_plot_set(int obj_no, const std::string& name, const std::string& cls, int& status) {
  auto steps = [](PlotObjectRecord& r, GtdPlotRecord& data, objio::object_structure& tree,
                  PlotSetOutcome& out) {
    if (read_gtd_plot(data, tree, out.reason) != 0 ||
        read_objects(tree, "objects", " number of sources to be plotted : ", r, out.reason) != 0)
      return 1;
    // Judged from the record and not from the attributes of this set, so a name kept from before
    // counts as well.
    out.complete = !data.field_points.empty() && data.path_given;
    return 0;
  };
  status = plot_class_set(obj_no, name, cls, {"GTD_PLOT_SET", kClass, core::trim(cls) == kClass},
                          &PlotObjectRecord::gtd_plot, steps);
}

void gtd_get_3d_plot(int slot, int gtd_no, int& status) {
  const char* kTag = "GTD_GET_3D_PLOT";
  // Messages here carry the number of the plot object being drawn, not that of the GTD object.
  const int plot_no = plot::stream().obj_plot_no;
  status = 0;
  pass_counters.clear();
  PlotObjectRecord* r = obj_plot_record(slot);
  if (r == nullptr || !r->gtd_plot) return report(plot_no, kTag, "Object number does not exist", status);
  const GtdPlotRecord& data = *r->gtd_plot;
  int field_no = 0;
  if (data.field_points.empty() || objman::om_get_no(data.field_points, field_no) != 0)
    return report(plot_no, kTag, "Field direction object is unknown", status);
  int field_slot = 0;
  if (fieldout::field_storage_record_of(field_no, field_slot) == nullptr)
    return report(plot_no, kTag, "Object number does not exist", status);
  if (!directions_made) {
    fieldlib::field_type_allocate(directions, 1);
    directions_made = true;
  }
  int n_partitions = 0;
  // This first call serves to obtain the number of partitions; the loop below then asks for each
  // partition by its number.
  if (fieldout::field_storage_directions(field_no, n_partitions, directions) != 0)
    return report(plot_no, kTag, "Field directions not found", status);
  plot::PlotStream& s = plot::stream();
  // A negative colour_shifts picks one fixed colour, so -4 draws in colour 4. Zero gives colour 0,
  // and a positive value starts at colour 1, which the ray drawing then advances at each
  // scattering point.
  s.colour = data.colour_shifts < 0 ? -data.colour_shifts : data.colour_shifts == 0 ? 0 : 1;
  std::string gtd_class;
  if (objman::om_get_class(gtd_no, gtd_class) != 0)
    return report(plot_no, kTag, "Invalid object no.", status, true);
  gtd_class = core::to_lower(core::trim(gtd_class));
  int freq_obj = 0, n_beams = 0, form = 0, coor_sys = 0;
  if (sources::source_info(gtd_no, freq_obj, n_beams, form, coor_sys) != 0)
    return report(plot_no, kTag, "Invalid object No.", status, true);
  directions.call_count = 0;
  // Nothing to draw is not an error: status stays 0 and no pass is counted.
  if (n_beams < 1 || n_partitions < 1) return;
  // One ray per beam and field direction: a field object of more directions
  // than any drawing needs is refused before a ray is drawn. The directions
  // are those of all partitions (the last one may be short), not the
  // partitions times the size of the largest.
  const fieldout::FieldStorageRecord* field = fieldout::field_storage_record_of(field_no, field_slot);
  if (field == nullptr) return report(plot_no, kTag, "Object number does not exist", status);
  // The product is formed in double because two int counts could overflow. 2000 beams with 500
  // directions give exactly 1000000 rays and are still accepted; one direction more is refused.
  const double rays = static_cast<double>(n_beams) * static_cast<double>(std::max(field->n_points, 1));
  if (rays > kMaxGtdRays)
    return report(plot_no, kTag,
                  " The field_points ask for more than " + std::to_string(kMaxGtdRays) +
                      " rays, the largest count allowed",
                  status);
  for (int b = 1; b <= n_beams; ++b) {
    for (int p = 1; p <= n_partitions; ++p) {
      // A copy is handed over, since the service takes a variable that it can write to and p must
      // keep control of the loop.
      int partition = p;
      if (fieldout::field_storage_directions(field_no, partition, directions) != 0)
        return report(plot_no, kTag, "Field directions not found", status);
      // The magnitude counts the passes from 1 and the last pass is made negative: 2 beams with 3
      // partitions give 1, 2, 3, 4, 5, -6, and a single pass gives -1. Readers must take the
      // absolute value to find the first pass.
      directions.call_count = std::abs(directions.call_count) + 1;
      if (b == n_beams && p == n_partitions) directions.call_count = -directions.call_count;
      pass_counters.push_back(directions.call_count);
      // Other GTD classes draw nothing and keep status 0, though their passes are counted.
      if (gtd_class == "single_reflector_gtd") {
        int st = 0;
        single_refl_gtd_plot(gtd_no, directions, data.path_start, data.path_end, data.colour_shifts, st);
        if (st != 0) return report(plot_no, kTag, "no plot of multi reflector gtd", status);
        // A user break ends all remaining passes with status 0.
        if (s.break_flag) return;
      }
    }
  }
}

const std::vector<int>& gtd_plot_pass_counters() { return pass_counters; }

void gtd_plot_reset_state() {
  directions = fieldlib::field_type{};
  directions_made = false;
  pass_counters.clear();
}

}  // namespace vexil::objplot
