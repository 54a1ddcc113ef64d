// objplot/feed_kind_plots.hpp — the symbolic bodies of the feed kinds and of
// the plane wave in the current plot frame (the source's own system): the
// cones of the simple tapered, Gaussian beam and waveguide feeds, the arrow
// of the Hertzian dipole and the plane-wave symbol. Each object routine looks
// its data up and hands plain values to a geometry routine that only draws.
//
// The kind data of the Gaussian beam, Hertzian dipole and waveguide feeds is
// read through feed_kind_plot_data, the one place that knows those kinds'
// records.
//
// Main thread only (plot-stream state).
#pragma once
#include <string>

namespace vexil::objplot {

// What the drawings need of a feed kind's record.
struct FeedKindPlotData {
  // Gaussian beam: taper (dB) at the taper angle (degrees).
  double taper = 0.0;
  double taper_angle = 0.0;
  // Hertzian dipole: arrow length (m, 0 or less: a quarter wavelength) and
  // orientation 'x', 'y' or 'z'.
  double plot_length = 0.0;
  char orientation = 'z';
  // Waveguide: aperture radius, flare length and phase displacement (m).
  double aperture_radius = 0.0;
  double flare_length = 0.0;
  double phase_displacement = 0.0;
};

// The kind data of the feed definition obj_no of class cls. 0, or 1 when the
// kind's record is not there. Reports nothing.
int feed_kind_plot_data(int obj_no, const std::string& cls, FeedKindPlotData& data);

// Segments along a feed body: 4 in ogl mode, else 16.
int feed_body_lines();

// ---- object routines (report FATAL under their own tag, status 1) --------------
void standard_feed_3d_plot(int obj_no, int freq_obj, int freq_index, int& status);
void gaussian_feed_3d_plot(int obj_no, int freq_obj, int freq_index, int& status);
void hertzian_feed_3d_plot(int obj_no, int freq_obj, int freq_index, int& status);
void conical_feed_3d_plot(int obj_no, int& status);
// The plane wave with the plot object's settings (rim and direction switched on).
void plane_wave_3d_plot(int obj_no, bool rim, bool direction, int lines, int& status);

// ---- geometry (label: the feed's name; taper angles in degrees) ----------------
// Tapered feed: radius 0.35 lambda, or 0.35 o with o = 0.368 lambda sqrt(-T) /
// sin(angle) when the smaller taper T is negative and o exceeds 0.7 lambda;
// length 6 radii.
void standard_feed_cone(const std::string& label, double lambda, double taper_zx,
                        double taper_zy, double taper_angle, int& status);
// Gaussian beam: radius lambda / 2, or m / 2 when T < 0 and m = 0.368 lambda
// sqrt(-T) / sin(angle) exceeds lambda; length 6 radii.
void gaussian_feed_cone(const std::string& label, double lambda, double taper,
                        double taper_angle, int& status);
// Dipole arrow of length (plot_length, or lambda / 4) along the frame's z axis;
// orientation 'x' or 'y' first turns the plot frame so that its z axis lies
// along the current x or y axis, and that frame stays in force.
void hertzian_dipole_arrow(const std::string& label, double lambda, double plot_length,
                           char orientation, int& status);
// Waveguide: front radius a at z = -d, length sqrt(f^2 - a^2) when f > a, else 0.001 a.
void conical_feed_cone(const std::string& label, double a, double flare_length,
                       double phase_displacement, int& status);
// Plane-wave symbol of aperture radius r for object obj_no (its name as label).
void plane_wave_symbol(int obj_no, double r, bool rim, bool direction, int lines, int& status);

}  // namespace vexil::objplot
