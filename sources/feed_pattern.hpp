// sources/feed_pattern.hpp — the one entry through which a feed's pattern is
// evaluated at (kr, theta, phi) of its own frame: the direct route through the
// kind, or (far_forced "swe") the spherical-wave expansion route, which is not
// available in this build. Also the expansion's sample counts and the radius
// of the feed's minimum sphere.
//
// feed_definition_calc with repeat false resolves the object (main thread, or
// the serial evaluation before the feed-field loop); with repeat true it only
// reads what was resolved and may run on every worker thread at once. It never
// reports; failures come back in the PatternFault.
#pragma once
#include <atomic>
#include <complex>

#include "sources/feed_definition.hpp"

namespace vexil::sources {

int feed_definition_calc(int obj_no, int freq_obj, int freq_index, double kr, double theta,
                         double phi, int near_far, int eh, std::atomic<bool>& repeat,
                         std::complex<double> e[3], std::complex<double> h[3], PatternFault& fault);
// Sample counts of the expansion (even, at least 4) with their log lines.
int feed_definition_sample(int slot, int freq_obj, int freq_index, int& n_theta, int& n_phi);
// Radius of the minimum sphere in metres, -1 when not found.
double feed_minimum_sphere_radius(int obj_no, int freq_obj, int freq_index, int& status);

}  // namespace vexil::sources
