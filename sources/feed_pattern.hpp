// sources/feed_pattern.hpp — the one entry through which a feed's pattern is
// evaluated at (kr, theta, phi) of its own frame: the direct route through the
// kind, or (far_forced "swe") the spherical-wave expansion route, which is not
// available in this build. Also the expansion's sample counts and the radius
// of the feed's minimum sphere.
//
// Thread contract: feed_definition_resolve and feed_definition_calc are
// main-thread only (they update the feed's expansion state). feed_pattern_eval
// only reads the ResolvedFeed and is safe from every worker thread at once.
// None of them reports; failures come back in the PatternFault.
#pragma once
#include <cmath>
#include <complex>

#include "sources/feed_definition.hpp"

namespace vexil::sources {

// Resolves the feed definition obj_no at (freq_obj, freq_index): the object,
// the frequency keys of its stored expansions, its kind and radiating range.
int feed_definition_resolve(int obj_no, int freq_obj, int freq_index, ResolvedFeed& feed,
                            PatternFault& fault);
// The pattern of a resolved feed; zero beyond its theta_max. Pure.
inline int feed_pattern_eval(const ResolvedFeed& feed, double kr, double theta, double phi, int near_far,
                             int eh, std::complex<double> e[3], std::complex<double> h[3],
                             PatternFault& fault) {
  if (feed_def_eval(feed, kr, theta, phi, near_far, eh, e, h, fault) != 0) {
    return fault.set("FEED_DEFINITION_CALC", "No field calculated");
  }
  if (std::fabs(theta) > feed.theta_max) {
    for (int j = 0; j < 3; ++j) e[j] = h[j] = 0.0;
  }
  return 0;
}
// Resolve, then evaluate once.
int feed_definition_calc(int obj_no, int freq_obj, int freq_index, double kr, double theta,
                         double phi, int near_far, int eh, std::complex<double> e[3],
                         std::complex<double> h[3], PatternFault& fault);
// Sample counts of the expansion (even, at least 4) with their log lines.
int feed_definition_sample(int slot, int freq_obj, int freq_index, int& n_theta, int& n_phi);
// Radius of the minimum sphere in metres, -1 when not found.
double feed_minimum_sphere_radius(int obj_no, int freq_obj, int freq_index, int& status);

}  // namespace vexil::sources
