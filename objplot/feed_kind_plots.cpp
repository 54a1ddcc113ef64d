// objplot/feed_kind_plots.cpp — feed-kind and plane-wave drawings.
#include "objplot/feed_kind_plots.hpp"

#include <cmath>

#include "basic/wavelength_queries.hpp"
#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/vectors.hpp"
#include "objman/obj_table.hpp"
#include "plot/plot_circles.hpp"
#include "plot/plot_cones.hpp"
#include "plot/plot_lines.hpp"
#include "plot/plot_stream.hpp"
#include "sources/conical_feed.hpp"
#include "sources/feed_definition.hpp"
#include "sources/gaussian_feed.hpp"
#include "sources/hertzian_feed.hpp"
#include "sources/plane_wave.hpp"
#include "sources/source.hpp"
#include "sources/standard_feed.hpp"

namespace vexil::objplot {
namespace {

// Single-precision constants of the body sizes, as the kinds define them.
constexpr double kF035 = static_cast<double>(0.35f);
// Widening a float keeps its rounding: 0.7f becomes about 0.699999988, not the double nearest 0.7.
// Plain double literals here would change the drawn sizes in their last digits.
constexpr double kF07 = static_cast<double>(0.7f);
constexpr double kF01 = static_cast<double>(0.1f);
constexpr double kF005 = static_cast<double>(0.05f);
constexpr double kF02 = static_cast<double>(0.2f);
constexpr double kF0001 = static_cast<double>(0.001f);

// Stores the code in status and also returns it, so int helpers can return the report directly and
// void routines cast it away.
int report(int obj_no, const char* tag, const std::string& text, int& status) {
  return status = plot::plot_fatal(obj_no, tag, text);
}

// Name and wavelength of a feed definition; 0, or 1 after the report.
int name_and_wavelength(int obj_no, int freq_obj, int freq_index, const char* tag,
                        const char* no_name, std::string& name, double& lambda, int& status) {
  // The caller supplies the text for a missing name, because each feed kind words it differently.
  if (objman::om_get_name(obj_no, name) != 0) return report(obj_no, tag, no_name, status);
  name = core::trim_right(name);
  int st = 0;
  // Failure is signalled through st, so lambda must not be used before st has been tested.
  lambda = basic::wavelen_val(freq_obj, freq_index, st);
  if (st != 0) return report(obj_no, tag, "Wavelength not found", status);
  return 0;
}

// The kind data of object obj_no; 0, or 1 after "Object number does not exist".
int kind_data(int obj_no, const char* tag, FeedKindPlotData& data, int& status) {
  std::string cls;
  // The class is looked up first because it selects the kind's record. A failure of either step
  // gives the same message.
  if (objman::om_get_class(obj_no, cls) != 0 || feed_kind_plot_data(obj_no, core::trim(cls), data) != 0)
    return report(obj_no, tag, "Object number does not exist", status);
  return 0;
}

}  // namespace

// Fills only the fields of the kind found and leaves the others as the caller passed them.
// Standard feeds have no case here and give 1; their routine reads its own record instead.
int feed_kind_plot_data(int obj_no, const std::string& cls, FeedKindPlotData& data) {
  const sources::FeedDefRecord* def = sources::feed_def_record_of(obj_no);
  if (def == nullptr) return 1;
  switch (sources::feed_kind_code(cls)) {
    case sources::kKindGaussian:
      if (!def->gaus) return 1;
      data.taper = def->gaus->taper;
      data.taper_angle = def->gaus->taper_angle;
      return 0;
    case sources::kKindHertzian: {
      static const char axes[] = {'x', 'y', 'z'};
      // A missing dipole record becomes orientation 0, so the one range test below covers both it
      // and a bad stored value. Orientations 1, 2 and 3 map to 'x', 'y' and 'z'.
      const int o = def->hertz ? def->hertz->orientation : 0;
      if (o < 1 || o > 3) return 1;
      data.plot_length = def->hertz->plot_length;
      data.orientation = axes[o - 1];
      return 0;
    }
    case sources::kKindConical:
      if (!def->coni) return 1;
      data.aperture_radius = def->coni->aperture_radius;
      data.flare_length = def->coni->flare_length;
      data.phase_displacement = def->coni->phase_displacement;
      return 0;
    default:
      return 1;
  }
}

int feed_body_lines() { return plot::stream().ogl ? 4 : 16; }

// ---- geometry ---------------------------------------------------------------------
void standard_feed_cone(const std::string& label, double lambda, double taper_zx,
                        double taper_zy, double taper_angle, int& status) {
  // This radius stands when the taper is not negative, when the sine of the angle is not positive,
  // or when the derived size stays at or below 0.7 wavelengths.
  double r = kF035 * lambda;
  // Tapers are in dB, so the smaller one is the stronger and gives the larger size.
  const double t = std::min(taper_zx, taper_zy);
  const double s = std::sin(taper_angle * core::kDegree);
  // The test keeps the square root real and avoids a division by zero or a negative radius.
  if (t < 0.0 && s > 0.0) {
    // With a taper of -12 dB at 20 degrees, o = 0.368 x 3.464 / 0.342 = 3.73 wavelengths. That
    // exceeds 0.7, so r becomes about 1.30 wavelengths and the cone about 7.8 wavelengths long.
    const double o = 0.368 * lambda * std::sqrt(-t) / s;
    if (o > kF07 * lambda) r = kF035 * o;
  }
  // Middle and back radius are 0, so the body runs from radius r at the front to a point.
  plot::cone_3d_plot(label, "simple_tapered_pattern plot", r, 0.0, 0.0, 6.0 * r, 0.0, 0.0,
                     feed_body_lines(), 16, status);
}

// Works like the standard feed cone but with a single taper and other limits. The two radius rules
// meet at m = lambda, where both give half a wavelength, so the body does not jump in size as the
// taper changes. The number of points around follows the view resolution here instead of being
// fixed at 16.
void gaussian_feed_cone(const std::string& label, double lambda, double taper,
                        double taper_angle, int& status) {
  double r = 0.5 * lambda;
  const double s = std::sin(taper_angle * core::kDegree);
  if (taper < 0.0 && s > 0.0) {
    // A taper of -12 dB at 20 degrees gives m = 3.73 wavelengths, hence a radius of about 1.86 and
    // a length of about 11.2 wavelengths.
    const double m = 0.368 * lambda * std::sqrt(-taper) / s;
    if (m > lambda) r = 0.5 * m;
  }
  plot::cone_3d_plot(label, "gaussian_beam_pattern plot", r, 0.0, 0.0, 6.0 * r, 0.0, 0.0,
                     feed_body_lines(), 32 * plot::stream().view_resolution_index, status);
}

void hertzian_dipole_arrow(const std::string& label, double lambda, double plot_length,
                           char orientation, int& status) {
  // A zero or negative length means a quarter wavelength: at 0.03 m the arrow is 0.0075 m long.
  const double l = plot_length > 0.0 ? plot_length : 0.25 * lambda;
  if (orientation == 'x' || orientation == 'y') {
    // The plot frame holds the base system in drawing coordinates; the new
    // drawing axes (x, y, z) are the current (y, z, x) for 'x' and (z, x, y)
    // for 'y', so every frame vector has its components turned the same way.
    core::Vec3 f[4];
    plot::get_coor_3d_plot_sys(f[0], f[1], f[2], f[3]);
    // For 'x' the indices 1, 2, 0 turn (p, q, s) into (q, s, p), so the old x component lands in
    // the z place. For 'y' the indices 2, 0, 1 give (s, p, q), which puts the old y component
    // there. Both are cyclic shifts, so a right-handed frame stays right-handed; swapping two
    // components would mirror it.
    const int a = orientation == 'x' ? 1 : 2;
    const int b = orientation == 'x' ? 2 : 0;
    const int c = orientation == 'x' ? 0 : 1;
    // The new vector is built completely before it is assigned, so no component is overwritten
    // while it is still needed. All four frame vectors must be turned alike.
    for (core::Vec3& v : f) v = core::Vec3{v[a], v[b], v[c]};
    plot::set_coor_3d_plot_sys(f[0], f[1], f[2], f[3]);
  }
  const char* title = "Hertzian_dipole plot";
  const int n_lines = feed_body_lines();
  // This is the arrow head, with its tip at z = l. It widens to 0.1 l over a quarter of the length
  // and then steps to the shaft radius of 0.05 l, since the back length is 0. For l = 0.04 it
  // spans z from 0.04 down to 0.03.
  plot::cone_3d_plot(label, title, 0.0, kF01 * l, kF005 * l, 0.25 * l, 0.0, l, n_lines, 16,
                     status);
  // The next call receives the same status variable, so a failure of the head must be caught
  // before it.
  if (status != 0) return;
  // The shaft has one constant radius and starts at 0.75 l, where the head ends, so it reaches
  // back to the origin.
  plot::cone_3d_plot(label, title, kF005 * l, kF005 * l, kF005 * l, 0.75 * l, 0.0, 0.75 * l,
                     n_lines, 16, status);
}

void conical_feed_cone(const std::string& label, double a, double flare_length,
                       double phase_displacement, int& status) {
  // The flare length is the slanted side and the radius the short side of a right triangle: f =
  // 0.05 and a = 0.03 give a length of 0.04. When f is not larger than a there is no such
  // triangle, and a thin body of 0.001 a is drawn instead.
  const double length =
      flare_length > a ? std::sqrt(flare_length * flare_length - a * a) : kF0001 * a;
  plot::cone_3d_plot(label, "conical_horn plot", a, 0.0, 0.0, length, 0.0, -phase_displacement,
                     feed_body_lines(), 16, status);
}

// Writes the name at the origin, then draws the parts asked for. The first part that fails is
// reported and ends the drawing, leaving earlier parts in the plot.
void plane_wave_symbol(int obj_no, double r, bool rim, bool direction, int lines, int& status) {
  const char* kTag = "PLANE_WAVE_3D_PLOT";
  status = 0;
  const core::Vec3 origin{0.0, 0.0, 0.0};
  plot::d3_plot_object_name(origin, obj_no, "plane_wave plot");
  int st = 0;
  if (rim) {
    // The label is blank because the object name has already been written at the origin.
    plot::plane_circle_3d_plot(" ", origin, {0.0, 0.0, 1.0}, r, 0, st);
    if (st != 0) return (void)report(obj_no, kTag, "rim not plotted", status);
  }
  if (direction) {
    // The wave direction is a line along z of one fifth of the aperture radius.
    plot::line_3d_plot(origin, {0.0, 0.0, kF02 * r}, " ", " ", st);
    if (st != 0) return (void)report(obj_no, kTag, "direction not plotted", status);
  }
  // Spokes are evenly spaced from the x axis: 4 lines lie at 0, 90, 180 and 270 degrees. A count
  // of 0 or less skips the loop, so the division by lines never meets zero.
  for (int i = 0; i < lines; ++i) {
    const double t = i * core::kTwoPi / lines;
    plot::line_3d_plot(origin, {r * std::cos(t), r * std::sin(t), 0.0}, " ", " ", st);
    if (st != 0) return (void)report(obj_no, kTag, "line not plotted", status);
  }
}

// ---- object routines --------------------------------------------------------------
void standard_feed_3d_plot(int obj_no, int freq_obj, int freq_index, int& status) {
  const char* kTag = "STANDARD_FEED_3D_PLOT";
  status = 0;
  const sources::FeedDefRecord* def = sources::feed_def_record_of(obj_no);
  // The record's presence is what identifies the kind here; the class name is not looked up.
  if (def == nullptr || !def->stan) return (void)report(obj_no, kTag, "Object number does not exist", status);
  std::string name;
  double lambda = 0;
  if (name_and_wavelength(obj_no, freq_obj, freq_index, kTag,
                          "simple_tapered_pattern object name not found", name, lambda,
                          status) != 0)
    return;
  const sources::StanRecord& k = *def->stan;
  standard_feed_cone(name, lambda, k.taper_zx, k.taper_zy, k.taper_angle, status);
}

void gaussian_feed_3d_plot(int obj_no, int freq_obj, int freq_index, int& status) {
  const char* kTag = "GAUSSIAN_FEED_3D_PLOT";
  status = 0;
  std::string cls;
  if (objman::om_get_class(obj_no, cls) != 0) return (void)report(obj_no, kTag, "NO CLASS NAME", status);
  cls = core::trim(cls);
  // The kind is checked before the data is fetched, so another feed kind is reported as a wrong
  // class and its fields are never read as a taper.
  if (sources::feed_kind_code(cls) != sources::kKindGaussian)
    return (void)report(obj_no, kTag, "Incorrect class", status);
  FeedKindPlotData data;
  if (feed_kind_plot_data(obj_no, cls, data) != 0)
    return (void)report(obj_no, kTag, "Object number does not exist", status);
  std::string name;
  double lambda = 0;
  if (name_and_wavelength(obj_no, freq_obj, freq_index, kTag,
                          "gaussian_beam_pattern object name not found", name, lambda,
                          status) != 0)
    return;
  gaussian_feed_cone(name, lambda, data.taper, data.taper_angle, status);
}

// The dipole routine may leave the plot frame turned for orientation 'x' or 'y'. A caller that
// draws more afterwards works in that turned frame.
void hertzian_feed_3d_plot(int obj_no, int freq_obj, int freq_index, int& status) {
  const char* kTag = "HERTZIAN_FEED_3D_PLOT";
  status = 0;
  FeedKindPlotData data;
  if (kind_data(obj_no, kTag, data, status) != 0) return;
  std::string name;
  double lambda = 0;
  if (name_and_wavelength(obj_no, freq_obj, freq_index, kTag,
                          "Hertzian_dipole object name not found", name, lambda, status) != 0)
    return;
  hertzian_dipole_arrow(name, lambda, data.plot_length, data.orientation, status);
}

// Takes no frequency because the body is sized from stored lengths alone, not from the wavelength.
void conical_feed_3d_plot(int obj_no, int& status) {
  const char* kTag = "CONICAL_FEED_3D_PLOT";
  status = 0;
  FeedKindPlotData data;
  if (kind_data(obj_no, kTag, data, status) != 0) return;
  std::string name;
  if (objman::om_get_name(obj_no, name) != 0)
    return (void)report(obj_no, kTag, "CONICAL_FEED object name not found", status);
  conical_feed_cone(core::trim_right(name), data.aperture_radius, data.flare_length,
                    data.phase_displacement, status);
}

void plane_wave_3d_plot(int obj_no, bool rim, bool direction, int lines, int& status) {
  const char* kTag = "PLANE_WAVE_3D_PLOT";
  status = 0;
  std::string name;
  if (objman::om_get_name(obj_no, name) != 0)
    return (void)report(obj_no, kTag, "PLANE_WAVE object name not found", status);
  int slot = 0;
  // The slot is filled in by the lookup and not used further; the aperture radius comes from the
  // source record.
  const sources::SourceRecord* record = sources::source_record_of(obj_no, slot);
  if (record == nullptr || !record->plane_wave_data)
    return (void)report(obj_no, kTag, "Object number does not exist", status);
  plane_wave_symbol(obj_no, record->plane_wave_data->radius, rim, direction, lines, status);
}

}  // namespace vexil::objplot
