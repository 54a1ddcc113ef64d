// objplot/feed_plot.hpp — the plot class feed_plot and the common part of
// plot_feed_as_conical_horn: create, delete, set, and the drawing of one feed
// as the body of its feed kind with its minimum and Rayleigh spheres
// (R = 2 D^2 / lambda), each sphere as three great circles of the feed's system.
//
// Main thread only (plot-stream state; the resolved feed definition is module state).
#pragma once
#include <string>

namespace vexil::objplot {

void feed_plot_create(int obj_no, const std::string& cls, int slot, int& status);
void feed_plot_del(int obj_no, const std::string& cls, int slot, int& status);
void feed_plot_set(int obj_no, const std::string& name, const std::string& cls, int& status);
// Draws one feed in the current plot frame (the feed's system).
void feed_get_3d_plot(const std::string& cls, int slot, int feed, int freq_obj, int& status);

// The kind steps; def is the feed's definition object, feed_class its class.
void gaussian_feed_plot(int feed, int def, int freq_obj, int& status);
void conical_feed_plot(int def, const std::string& feed_class, int& status);
void hertzian_dipole_plot(int feed, int def, int freq_obj, int& status);
void standard_feed_plot(int feed, int def, int freq_obj, int& status);
// Cone of radius lambda / 2 at z = 0 narrowing to its apex at z = -3 lambda.
void default_feed_plot(int feed, int def, const std::string& feed_class, int freq_obj,
                       int& status);
// Spheres of the feed whose definition feed_get_3d_plot resolved last (or def).
void min_sphere_plot(int feed, int def, int freq_obj, int& status);
void rayleigh_sphere_plot(int feed, int freq_obj, int& status);
void rayleigh_sphere_plot(int feed, int def, int freq_obj, int& status);
// Great circles of radius r about the frame's x, y and z axes; the first is
// labelled with the name of object def.
void sphere_plot(int def, double r, int& status);
// Segments of each great circle: 2 pi r / accuracy, within 60 .. 360.
int sphere_segments(double r);

}  // namespace vexil::objplot
