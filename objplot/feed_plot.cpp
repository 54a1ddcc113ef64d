// objplot/feed_plot.cpp — the feed plot class and the drawing of one feed.
#include "objplot/feed_plot.hpp"

#include <cmath>

#include "basic/wavelength_queries.hpp"
#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "core/vectors.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/obj_table.hpp"
#include "objplot/feed_cone_plot.hpp"
#include "objplot/feed_kind_plots.hpp"
#include "objplot/obj_plot.hpp"
#include "objplot/plot_class_support.hpp"
#include "plot/plot_circles.hpp"
#include "plot/plot_cones.hpp"
#include "plot/plot_stream.hpp"
#include "sources/feed.hpp"
#include "sources/feed_definition.hpp"
#include "sources/feed_pattern.hpp"
#include "sources/source_interface.hpp"

namespace vexil::objplot {
namespace {

// Handles the plot objects that draw feeds, in the plain form and in the horn form, which adds a
// cone record to the shared feed_plot record. Setting reads either the sphere switches or the horn
// data, and then the list of feeds. Drawing resolves a feed to its feed definition, picks a body
// by the definition's kind and adds the spheres that are switched on. The feed supplies the plot
// frequency index, while the definition supplies the name, class and dimensions, so many routines
// take both numbers. A failure is reported again at each level on its way up.
const char* kFeedPlot = "feed_plot";
const char* kHorn = "plot_feed_as_conical_horn";
const char* kSetTag = "FEED_PLOT_SET";

// Feed definition resolved by the latest feed_get_3d_plot.
int feed_def_no = 0;

bool feed_plot_class(const std::string& cls) {
  const std::string c = core::trim(cls);
  return c == kFeedPlot || c == kHorn;
}

int report(int obj_no, const char* tag, const std::string& text, int& status,
           bool internal = false) {
  return status = plot::plot_fatal(obj_no, tag, text, internal);
}

// Errors met while drawing are reported against the plot object being drawn, not against the feed.
int plot_no() { return plot::stream().obj_plot_no; }

// Plot frequency index of the feed; a failure (reported by the query) is
// reported again under tag.
int plot_frequency(int feed, const char* tag, int& index, int& status) {
  if (sources::source_get_plot_freq(feed, index) != 0)
    return report(plot_no(), tag, "Plot frequency index not found", status);
  return 0;
}

// The same and the wavelength at that index.
int plot_wavelength(int feed, int freq_obj, const char* tag, int& index, double& lambda,
                    int& status) {
  // The helper has already reported and set status, so only the return code is passed on.
  if (plot_frequency(feed, tag, index, status) != 0) return 1;
  int st = 0;
  lambda = basic::wavelen_val(freq_obj, index, st);
  if (st != 0) return report(plot_no(), tag, "Wavelength not found", status);
  return 0;
}

}  // namespace

// ---- create, delete, set ------------------------------------------------------------
void feed_plot_create(int obj_no, const std::string& cls, int slot, int& status) {
  const char* kTag = "FEED_PLOT_CREATE";
  status = 0;
  if (!feed_plot_class(cls)) return (void)report(obj_no, kTag, "Incorrect class", status);
  PlotObjectRecord* r = obj_plot_record(slot);
  if (r == nullptr) return (void)report(obj_no, kTag, "Object not created", status);
  // Must come before the horn part, because feed_cone_plot_create refuses a slot without a
  // feed_plot record.
  r->feed_plot = std::make_unique<FeedPlotRecord>();
  if (core::trim(cls) == kHorn) {
    int st = 0;
    feed_cone_plot_create(obj_no, cls, slot, st);
    if (st != 0) return (void)report(obj_no, kTag, "Object not created", status);
  }
  status = finish_plot_create(obj_no, cls, kTag);
}

void feed_plot_del(int obj_no, const std::string& cls, int slot, int& status) {
  const char* kTag = "FEED_PLOT_DEL";
  status = 0;
  if (!feed_plot_class(cls)) return (void)report(obj_no, kTag, "Incorrect class", status);
  PlotObjectRecord* r = obj_plot_record(slot);
  // The horn part goes first, while the feed_plot record that owns it still exists. An empty slot
  // passes through this step quietly and is reported below.
  if (core::trim(cls) == kHorn) {
    int st = 0;
    feed_cone_plot_del(obj_no, cls, slot, st);
    if (st != 0) return (void)report(obj_no, kTag, "Object not deleted", status);
  }
  if (r == nullptr) return (void)report(obj_no, kTag, "Not able to deallocate feed_plot pointer", status);
  r->feed_plot.reset();
}

namespace {

// The attributes of feed_plot itself: the obsolete frequency_index warned of
// and the two sphere switches.
int read_feed_plot(FeedPlotRecord& d, objio::object_structure& tree, PlotSetOutcome& out) {
  // The value is read and dropped, so an old input still works but draws a warning. The index used
  // for plotting comes from source_get_plot_freq for each feed.
  if (objio::is_defined(tree, "frequency_index")) {
    double unused = 0;
    std::string text;
    if (objio::get_gen_att(tree, "frequency_index", unused, text) != 0) {
      out.reason = "Object not set";
      out.internal = true;
      return 1;
    }
    core::kal_lsi_error_line_add("The attribute frequency_index is obsolete");
    core::kal_lsi_error_line_add("The frequency index for plot must now be set in the feed object");
    core::kal_lsi_error_line_add("-");
    core::kal_lsi_send(kSetTag, "WARNING", " ");
  }
  // The second switch is read only if the first one succeeded, so reason holds the text of the
  // first failure.
  if (read_switch(tree, "spherical_mode_sphere", " Plot of spherical mode sphere is: ",
                  "Wrong spherical_mode_sphere definition: ", d.spherical_mode_sphere,
                  out.reason) != 0 ||
      read_switch(tree, "rayleigh_sphere", " Plot of Rayleigh sphere is: ",
                  "Wrong rayleigh_sphere definition: ", d.rayleigh_sphere, out.reason) != 0) {
    // The comparison is by exact text: only "Object not set" counts as an internal error, while a
    // wrong switch value does not. Changing that wording where it is produced would silently
    // change the classification.
    out.internal = out.reason == "Object not set";
    return 1;
  }
  return 0;
}

}  // namespace

// Supplies the steps that differ between the two classes and leaves the common frame of a set to
// plot_class_set. The class check is made here and handed over in the frame with its own error
// text.
void feed_plot_set(int obj_no, const std::string& name, const std::string& cls, int& status) {
  const bool horn = core::trim(cls) == kHorn;
  auto steps = [&](PlotObjectRecord& r, FeedPlotRecord& d, objio::object_structure& tree,
                   PlotSetOutcome& out) {
    // The horn form reads only its cone data here; the sphere switches and the obsolete
    // frequency_index are read for the plain form alone.
    if (horn) {
      int st = 0;
      feed_cone_plot_set(obj_no, name, cls, st);
      if (st != 0) {
        out.reason = "No set of feed cone plot";
        return 1;
      }
    } else if (read_feed_plot(d, tree, out) != 0) {
      return 1;
    }
    // Set before the list is read, so that a failure in read_objects is flagged as internal.
    out.internal = true;
    return read_objects(tree, "objects", " number of feeds to be plotted : ", r, out.reason);
  };
  PlotSetFrame frame{kSetTag, kFeedPlot, feed_plot_class(cls)};
  frame.wrong_class = "Illegal class name";
  frame.internal = true;
  // The member pointer tells the common routine which part of the plot object record belongs to
  // this class.
  status = plot_class_set(obj_no, name, cls, frame, &PlotObjectRecord::feed_plot, steps);
}

// ---- drawing --------------------------------------------------------------------------
void feed_get_3d_plot(const std::string& cls, int slot, int feed, int freq_obj, int& status) {
  const char* kTag = "FEED_GET_3D_PLOT";
  status = 0;
  const PlotObjectRecord* r = obj_plot_record(slot);
  if (r == nullptr || !r->feed_plot) return (void)report(plot_no(), kTag, "No feed plot", status);
  int def = 0;
  if (sources::feed_info(feed, def) != 0)
    return (void)report(plot_no(), kTag, "No object number found", status);
  // Kept for the rayleigh_sphere_plot overload that takes no definition number, so it must be
  // stored before the spheres are drawn.
  feed_def_no = def;
  std::string feed_class;
  if (objman::om_get_class(def, feed_class) != 0)
    return (void)report(plot_no(), kTag, "Invalid object in input", status);
  feed_class = core::trim(feed_class);
  // The sphere routines leave their own colour in the stream, so it is reset before the body of
  // each feed.
  plot::stream().colour = 0;
  int st = 0;
  // Here cls is the class of the plot object, not of the feed. The horn is drawn for any feed
  // kind, and the feed's class only enters the title.
  if (core::trim(cls) == kHorn) {
    std::string name;
    if (objman::om_get_name(def, name) != 0)
      return (void)report(plot_no(), kTag, "Feed object name not found", status);
    feed_cone_get_3d_plot(slot, feed_class, core::trim_right(name), st);
    if (st != 0) report(plot_no(), kTag, " ", status);
    return;  // the horn plot draws no spheres
  }
  // A kind without a case of its own gets a general cone sized by the wavelength.
  switch (sources::feed_kind_code(feed_class)) {
    case sources::kKindGaussian:
      gaussian_feed_plot(feed, def, freq_obj, st);
      break;
    case sources::kKindConical:
      conical_feed_plot(def, feed_class, st);
      break;
    case sources::kKindHertzian:
      hertzian_dipole_plot(feed, def, freq_obj, st);
      break;
    case sources::kKindStandard:
      standard_feed_plot(feed, def, freq_obj, st);
      break;
    default:
      default_feed_plot(feed, def, feed_class, freq_obj, st);
      break;
  }
  // Without a body no sphere is attempted, and a failed Rayleigh sphere likewise stops the minimum
  // sphere.
  if (st != 0) return (void)report(plot_no(), kTag, "No feed plot", status);
  if (r->feed_plot->rayleigh_sphere) {
    rayleigh_sphere_plot(feed, freq_obj, st);
    if (st != 0) return (void)report(plot_no(), kTag, "No RAYLEIGH_SPHERE plot", status);
  }
  if (r->feed_plot->spherical_mode_sphere) {
    min_sphere_plot(feed, def, freq_obj, st);
    if (st != 0) return (void)report(plot_no(), kTag, "No MIN_SPHERE plot", status);
  }
}

// The index is asked of the feed, but the body is drawn from the definition, so swapping the two
// numbers would look up the wrong object.
void gaussian_feed_plot(int feed, int def, int freq_obj, int& status) {
  const char* kTag = "GAUSSIAN_FEED_PLOT";
  status = 0;
  int index = 0, st = 0;
  if (plot_frequency(feed, kTag, index, status) != 0) return;
  gaussian_feed_3d_plot(def, freq_obj, index, st);
  if (st != 0) report(plot_no(), kTag, "feed object not plotted", status);
}

// The kind code alone is not enough here: the class name must also match exactly after trimming.
// No frequency is needed, as the body has fixed dimensions.
void conical_feed_plot(int def, const std::string& feed_class, int& status) {
  const char* kTag = "CONICAL_FEED_PLOT";
  status = 0;
  if (core::trim(feed_class) != "fundamental_mode_circular_waveguide")
    return (void)report(plot_no(), kTag, "Invalid object in input", status);
  int st = 0;
  conical_feed_3d_plot(def, st);
  if (st != 0) report(plot_no(), kTag, "feed object not plotted", status);
}

// For an x or y dipole the plot frame is left turned, and spheres drawn afterwards use that frame.
void hertzian_dipole_plot(int feed, int def, int freq_obj, int& status) {
  const char* kTag = "HERTZIAN_DIPOLE_PLOT";
  status = 0;
  int index = 0, st = 0;
  if (plot_frequency(feed, kTag, index, status) != 0) return;
  hertzian_feed_3d_plot(def, freq_obj, index, st);
  if (st != 0) report(plot_no(), kTag, "feed object not plotted", status);
}

void standard_feed_plot(int feed, int def, int freq_obj, int& status) {
  const char* kTag = "STANDARD_FEED_PLOT";
  status = 0;
  int index = 0, st = 0;
  if (plot_frequency(feed, kTag, index, status) != 0) return;
  standard_feed_3d_plot(def, freq_obj, index, st);
  if (st != 0) report(plot_no(), kTag, "feed object not plotted", status);
}

// Draws a cone of radius half a wavelength and length three wavelengths; at a wavelength of 0.02 m
// that is 0.01 m and 0.06 m.
void default_feed_plot(int feed, int def, const std::string& feed_class, int freq_obj,
                       int& status) {
  const char* kTag = "DEFAULT_FEED_PLOT";
  status = 0;
  plot::PlotStream& s = plot::stream();
  const int n_lines = feed_body_lines();
  const int n_seg = 32 * s.view_resolution_index;
  s.colour = 0;
  int index = 0;
  double lambda = 0;
  if (plot_wavelength(feed, freq_obj, kTag, index, lambda, status) != 0) return;
  const double r = 0.5 * lambda;
  // In this mode the cone goes to the GUI routine, which takes no label or title, so the name
  // lookup is skipped. The length is passed as a negative number here and as a positive one below.
  if (core::lsi_background) {
    plot::cone_gui_plot(r, 0.0, 0.0, -6.0 * r, n_lines, n_seg);
    return;
  }
  std::string name;
  if (objman::om_get_name(def, name) != 0)
    return (void)report(plot_no(), kTag, "Feed object name not found", status);
  const std::string title = ("cone for feed class" + core::trim(feed_class)).substr(0, 80);
  int st = 0;
  plot::cone_3d_plot(core::trim_right(name), title, r, 0.0, 0.0, 6.0 * r, 0.0, 0.0, n_lines, n_seg,
                     st);
  if (st != 0) report(plot_no(), kTag, "feed object not plotted", status);
}

void min_sphere_plot(int feed, int def, int freq_obj, int& status) {
  const char* kTag = "MIN_SPHERE_PLOT";
  status = 0;
  int index = 0;
  if (plot_frequency(feed, kTag, index, status) != 0) return;
  int st = 0;
  const double r = sources::feed_minimum_sphere_radius(def, freq_obj, index, st);
  if (st != 0) return (void)report(plot_no(), kTag, "Minimum sphere not found", status);
  // A negative radius means there is no sphere to draw and is not an error, so status stays 0.
  if (r < 0.0) return;
  // The colour is set only once a sphere is certain to be drawn, and it is not restored
  // afterwards.
  plot::stream().colour = 12;
  sphere_plot(def, r, status);
}

// Relies on the definition stored by the latest feed_get_3d_plot, so it must follow that call for
// the same feed. Use the overload with def when that order is not given.
void rayleigh_sphere_plot(int feed, int freq_obj, int& status) {
  rayleigh_sphere_plot(feed, feed_def_no, freq_obj, status);
}

void rayleigh_sphere_plot(int feed, int def, int freq_obj, int& status) {
  const char* kTag = "RAYLEIGH_SPHERE_PLOT";
  status = 0;
  int index = 0;
  double lambda = 0;
  if (plot_wavelength(feed, freq_obj, kTag, index, lambda, status) != 0) return;
  int st = 0;
  double d = sources::feed_aperture_diameter(def, freq_obj, index, st);
  if (st != 0) return (void)report(plot_no(), kTag, "Diameter not found", status);
  // A negative diameter means that none is available, and twice the minimum sphere radius takes
  // its place. If that radius is negative too, nothing is drawn and status stays 0.
  if (d < 0.0) {
    const double r = sources::feed_minimum_sphere_radius(def, freq_obj, index, st);
    if (st != 0) return (void)report(plot_no(), kTag, "Minimum sphere not found", status);
    if (r < 0.0) return;
    d = 2.0 * r;
  }
  plot::stream().colour = 10;
  // The radius is the far-field distance 2 D^2 / lambda: a diameter of 0.5 m at a wavelength of
  // 0.03 m gives about 16.7 m.
  sphere_plot(def, 2.0 * d * d / lambda, status);
}

// Uses the plot accuracy as the wanted segment length along the circumference and keeps the count
// within 60 to 360. For r = 1 an accuracy of 0.05 gives 125 segments, while 0.01 would give 628
// and is cut to 360. An accuracy of 0 or less asks for the full 360.
int sphere_segments(double r) {
  const double acc = plot::stream().accuracy;
  const double n = acc > 0.0 ? std::trunc(2.0 * core::kPi * r / acc) : 360.0;
  // Written as a negated test so that a NaN also ends up at 60; the conversion to int below then
  // sees only values above 60 and up to 360.
  if (!(n > 60.0)) return 60;
  if (n > 360.0) return 360;
  return static_cast<int>(n);
}

void sphere_plot(int def, double r, int& status) {
  status = 0;
  std::string name;
  if (objman::om_get_name(def, name) != 0)
    return (void)report(plot_no(), "SPHERE_PLOT", "Feed object name not found", status, true);
  const int n = sphere_segments(r);
  const core::Vec3 centre{0.0, 0.0, 0.0};
  // One circle about each axis. A dipole frame turned by a cyclic shift of the axes only exchanges
  // these circles among themselves, so the sphere looks the same.
  const core::Vec3 normals[3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
  // Only the first circle carries the feed name, which keeps it from being written three times.
  // The loop stops at the first failing circle, and that status goes back to the caller.
  for (int k = 0; k < 3 && status == 0; ++k)
    plot::plane_circle_3d_plot(k == 0 ? core::trim_right(name) : std::string(" "), centre,
                               normals[k], r, n, status);
}

}  // namespace vexil::objplot
