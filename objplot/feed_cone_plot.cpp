// objplot/feed_cone_plot.cpp — conical-horn data of plot_feed_as_conical_horn.
#include "objplot/feed_cone_plot.hpp"

#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objman/obj_table.hpp"
#include "objplot/obj_plot.hpp"
#include "objplot/plot_class_support.hpp"
#include "plot/plot_cones.hpp"
#include "plot/plot_stream.hpp"

namespace vexil::objplot {
namespace {

// Keeps the horn dimensions in a cone record that hangs under the feed_plot part of a plot object,
// and turns them into a cone drawing. Creation needs that feed_plot part to be in place already.
// Setting then fills the record from the input attributes and marks the object complete or
// incomplete, and drawing only reads it. The count of plot-file lines and the drawing take the
// same dimensions and the same number of points around, so a change to one must be made in the
// other.
const char* kClass = "plot_feed_as_conical_horn";
const char* kNegative = " Due to negative definition the default value is used";

void report(int obj_no, const char* tag, const std::string& text, int& status) {
  status = plot::plot_fatal(obj_no, tag, text);
}

}  // namespace

void feed_cone_plot_create(int obj_no, const std::string& cls, int slot, int& status) {
  const char* kTag = "FEED_CONE_PLOT_CREATE";
  status = 0;
  if (core::trim(cls) != kClass) return report(obj_no, kTag, "Incorrect class", status);
  PlotObjectRecord* r = obj_plot_record(slot);
  if (r == nullptr || !r->feed_plot) return report(obj_no, kTag, "Object not created", status);
  // A fresh record replaces an earlier one, so a re-created object starts from the defaults of
  // FeedConeRecord.
  r->feed_plot->cone = std::make_unique<FeedConeRecord>();
  std::string name;
  if (objman::om_get_name(obj_no, name) != 0) return report(obj_no, kTag, "Object not created", status);
  core::mess_log(core::trim_right(name), cls, "Object created");
}

// Releases the cone part alone and leaves the feed_plot part to the caller. An empty slot or an
// absent feed_plot part is no error, which lets a half-created object be deleted.
void feed_cone_plot_del(int obj_no, const std::string& cls, int slot, int& status) {
  status = 0;
  if (core::trim(cls) != kClass) return report(obj_no, "FEED_CONE_PLOT_DEL", "Incorrect class", status);
  PlotObjectRecord* r = obj_plot_record(slot);
  if (r != nullptr && r->feed_plot) r->feed_plot->cone.reset();
}

void feed_cone_plot_set(int obj_no, const std::string& name, const std::string& cls, int& status) {
  const char* kTag = "FEED_CONE_PLOT_SET";
  status = 0;
  // Every failure below leaves through here, so the object is marked incomplete whenever an error
  // is reported.
  auto fail = [&](const std::string& text) {
    report(obj_no, kTag, text, status);
    objman::om_set_complete(obj_no, false);
  };
  if (core::trim(cls) != kClass) return fail("Incorrect class");
  core::mess_log(name, cls, "Definition of plot_feed_as_conical_horn");
  int slot = 0;
  PlotObjectRecord* r = obj_plot_record_of(obj_no, slot);
  if (r == nullptr || !r->feed_plot || !r->feed_plot->cone) return fail("Object number does not exist");
  FeedConeRecord& c = *r->feed_plot->cone;
  objio::object_structure& tree = r->attributes;
  // One row per length; stored points into the cone record, so that record must stay in place
  // while the loop runs.
  struct Length {
    const char* attribute;
    const char* label;
    double* stored;
    bool may_be_negative;
  };
  const Length lengths[] = {
      {"radius_front", " Radius of cone front               : ", &c.radius_front, false},
      {"radius_middle", " Radius of cone middle              : ", &c.radius_middle, false},
      {"radius_back", " Radius of cone back                : ", &c.radius_back, false},
      {"length_front", " Length of cone front               : ", &c.length_front, false},
      {"length_back", " Length of cone back                : ", &c.length_back, false},
      {"length_centre", " Length of cone centre displacement : ", &c.length_centre, true},
  };
  std::string reason;
  for (const Length& l : lengths) {
    double value = 0;
    bool given = false;
    // A failed read ends the set at once. Lengths from earlier rows are already stored by then,
    // and the object is marked incomplete.
    if (read_length(tree, l.attribute, l.label, "  and in SI units                   : ", value,
                    given, reason, true) != 0)
      return fail(reason);
    // An attribute that is absent from the input leaves the stored value as it was.
    if (!given) continue;
    // Only length_centre keeps its sign, being a displacement. A radius_front of -0.02 is stored
    // as 0 after the notice, while a length_centre of -0.02 is stored unchanged.
    if (value < 0.0 && !l.may_be_negative) {
      write_negative_default();
      value = 0.0;
    }
    *l.stored = value;
  }
  if (read_count(tree, "lines", " Lines from back to front :", 8, c.lines, reason, kNegative) != 0)
    return fail(reason);
  // Completeness comes last, after all lengths and the line count have been read.
  if (objman::om_set_complete(obj_no, true) != 0)
    return fail("Not able to set object status as complete: ");
}

bool is_feed_cone_plot(const std::string& cls) { return core::trim(cls) == kClass; }

namespace {
// Points around: lines x 8 x the view's resolution index.
int points_around(const FeedConeRecord& c) { return c.lines * 8 * plot::stream().view_resolution_index; }
}  // namespace

long long feed_cone_plot_file_lines(const PlotObjectRecord& r) {
  if (!r.feed_plot || !r.feed_plot->cone) return 0;
  const FeedConeRecord& c = *r.feed_plot->cone;
  // A horn is labelled with the name of its feed, never blank.
  return plot::cone_3d_plot_file_lines(true, c.radius_front, c.radius_middle, c.radius_back,
                                       c.length_front, c.length_back, c.lines, points_around(c));
}

// A missing horn record gives status 1 without a report; feed_get_3d_plot reports it for the plot
// object.
void feed_cone_get_3d_plot(int slot, const std::string& feed_class, const std::string& feed_name,
                           int& status) {
  status = 0;
  const PlotObjectRecord* r = obj_plot_record(slot);
  if (r == nullptr || !r->feed_plot || !r->feed_plot->cone) {
    status = 1;
    return;
  }
  const FeedConeRecord& c = *r->feed_plot->cone;
  // The fixed words take 19 characters, so at most 61 characters of the class name survive the cut
  // to 80.
  const std::string title = ("cone for feed class" + core::trim(feed_class)).substr(0, 80);
  // With 8 lines and a resolution index of 2 this gives 8 x 8 x 2 = 128 points.
  const int around = points_around(c);
  plot::cone_3d_plot(feed_name, title, c.radius_front, c.radius_middle, c.radius_back,
                     c.length_front, c.length_back, c.length_centre, c.lines, around, status);
}

}  // namespace vexil::objplot
