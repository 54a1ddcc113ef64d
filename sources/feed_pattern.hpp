// sources/feed_pattern.hpp — the one entry through which a feed's pattern is
// evaluated at (kr, theta, phi) of its own frame: the direct route through the
// kind, or (far_forced "swe") the spherical-wave expansion route, whose
// coefficients are computed from sphere samples of the pattern on first use
// and kept per frequency in the feed's store. Also the expansion's sample
// counts and the radius of the feed's minimum sphere.
//
// Thread contract: feed_definition_resolve, feed_definition_calc,
// feed_pattern_send_warning and feed_swe_coef are main-thread only (they
// update the feed's expansion state and report). feed_pattern_eval only reads
// the ResolvedFeed, writes the caller's SweWork and takes the once-only
// near-field warning with an atomic exchange; it is safe from every worker
// thread at once (one SweWork per thread, reserved by
// feed_pattern_work_reserve before the loop). It never reports: failures come
// back in the PatternFault, the warning is sent by feed_pattern_send_warning
// after the loop.
#pragma once
#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <string>

#include "sources/feed_definition.hpp"
#include "sources/swe_field.hpp"

namespace vexil::sources {

// The once-only near-field truncation warning: allowed again after every new
// expansion; the evaluation that takes it leaves it pending with its kr and N.
struct SphereWarning {
  std::atomic<bool> allowed{true};
  std::atomic<bool> pending{false};
  double kr = 0.0;  // written only by the one evaluation that took the warning
  int nmax = 0;
};

// Resolves the feed definition obj_no at (freq_obj, freq_index): the object,
// the frequency keys of its stored expansions (computing the expansion when it
// is asked for and not stored), its kind, route and radiating range.
int feed_definition_resolve(int obj_no, int freq_obj, int freq_index, ResolvedFeed& feed,
                            PatternFault& fault);
// Grows work for the expansion of feed (nothing for the direct route); 0, or 1
// with the fault set.
int feed_pattern_work_reserve(const ResolvedFeed& feed, SweWork& work, PatternFault& fault);
// Sends the Romberg warning of feed's loop and the near-field warning a loop
// over feed took, once (main thread).
void feed_pattern_send_warning(const ResolvedFeed& feed, int obj_no);

// The expansion route of a resolved feed at one point.
inline int feed_swe_eval(const ResolvedFeed& feed, double kr, double theta, double phi, int near_far,
                         int eh, std::complex<double> e[3], std::complex<double> h[3], SweWork& work,
                         PatternFault& fault) {
  const SweCoef& coef = *feed.swe;
  const int code = feed.forced_code != 0 ? feed.forced_code : near_far;
  int n_used = -1, m_used = -1;
  if (feed.forced_code == 0 && near_far == kNearField && kr < coef.nmax) {
    SphereWarning* warning = feed.sphere_warning;
    if (warning != nullptr && warning->allowed.load(std::memory_order_relaxed) &&
        warning->allowed.exchange(false)) {
      warning->kr = kr;
      warning->nmax = coef.nmax;
      warning->pending.store(true);
    }
    n_used = std::min(coef.nmax, static_cast<int>(10.0 + kr));
    m_used = std::min(coef.mmax, n_used);
  }
  SweFault swe_fault;
  if (swe_coef_field(coef, kr, theta, phi, code, eh, e, h, work, swe_fault, n_used, m_used) != 0) {
    return fault.set("SWE_COEF_FIELD", swe_fault_text(swe_fault));
  }
  return 0;
}

// The pattern of a resolved feed; zero beyond its theta_max. Pure.
inline int feed_pattern_eval(const ResolvedFeed& feed, double kr, double theta, double phi, int near_far,
                             int eh, std::complex<double> e[3], std::complex<double> h[3], SweWork& work,
                             PatternFault& fault) {
  if (feed.swe != nullptr) {
    if (std::fabs(theta) > feed.theta_max) {
      for (int j = 0; j < 3; ++j) e[j] = h[j] = 0.0;
      return 0;
    }
    if (feed_swe_eval(feed, kr, theta, phi, near_far, eh, e, h, work, fault) != 0) {
      return fault.set("FEED_DEFINITION_CALC", "No field calculated");
    }
    return 0;
  }
  if (feed_def_eval(feed, kr, theta, phi, near_far, eh, e, h, fault) != 0) {
    return fault.set("FEED_DEFINITION_CALC", "No field calculated");
  }
  if (std::fabs(theta) > feed.theta_max) {
    for (int j = 0; j < 3; ++j) e[j] = h[j] = 0.0;
  }
  return 0;
}
// Resolve, then evaluate once (and send a near-field warning it took).
int feed_definition_calc(int obj_no, int freq_obj, int freq_index, double kr, double theta,
                         double phi, int near_far, int eh, std::complex<double> e[3],
                         std::complex<double> h[3], PatternFault& fault);
// Sample counts of the expansion (even, at least 4) with their log lines.
int feed_definition_sample(int slot, int freq_obj, int freq_index, int& n_theta, int& n_phi);
// Fills the coefficient set in use of def from n_theta x n_phi far-field
// samples of its kind (conjugated, mirrored below a ground plane), the
// coefficients conjugated back to the kernel's time convention. 0, or 1 after
// the FATAL reports.
int feed_swe_coef(int obj_no, const std::string& cls, FeedDefRecord& def, int n_theta, int n_phi);
// Radius of the minimum sphere in metres, -1 when not found.
double feed_minimum_sphere_radius(int obj_no, int freq_obj, int freq_index, int& status);

}  // namespace vexil::sources
