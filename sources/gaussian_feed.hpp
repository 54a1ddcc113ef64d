// sources/gaussian_feed.hpp — the Gaussian beam feed: the field of a Huygens
// source (an x-directed electric and a y-directed magnetic dipole of equal
// strength) at the complex point z = -jb of the feed's z axis. Its far field
// is N (1 + cos theta) e^{kb (cos theta - 1)} with kb set by the taper and N
// by a radiated power of 4 pi; near the feed it is the exact field of the
// complex source (divided by the caller's e^{-jkr}/(kr)).
//
// Thread contract: gaussian_feed_eval only reads the record it is given and is
// safe from any thread while nothing sets or deletes the feed; all other
// routines are main-thread only.
#pragma once
#include <complex>
#include <string>

#include "core/vectors.hpp"
#include "sources/feed_definition.hpp"

namespace vexil::sources {

struct GausRecord {
  double taper_angle = 0.0;  // theta_t, degrees
  double taper = 0.0;        // dB at theta_t
  std::string polarisation = "linear_x";
  int polarisation_code = 1;  // 1 linear_x, 2 linear_y, 3 rhc, 4 lhc (0 other)
  double norm = 0.0;          // N
  double kb = 0.0;
  bool taper_angle_given = false, taper_given = false;
  bool normalisation_due = false;
};

int gaussian_feed_create(int obj_no, const std::string& name, const std::string& cls, int slot);
int gaussian_feed_del(int obj_no, const std::string& cls, int slot);
int gaussian_feed_set(int obj_no, const std::string& name, const std::string& cls, int slot);
// Sample counts of the expansion of the beam of the feed definition def; 0, or
// 1 after the FATAL when the beam is too narrow for an expansion.
int gaussian_feed_sample(int obj_no, const FeedDefRecord& def, int& n_theta, int& n_phi);
// The beam at (kr, theta, phi): far form when far is true, else the exact
// complex-source field. E, and H unless eh is 1 (E unless eh is 2).
int gaussian_feed_eval(const GausRecord& g, double kr, double theta, double phi, bool far, int eh,
                       std::complex<double> e[3], std::complex<double> h[3], PatternFault& fault);
// Phase centre in the feed's frame: the origin for "gaussian_beam_pattern".
int gaussian_feed_phase_centre(int obj_no, const std::string& cls, core::Vec3& point);
// kb giving the taper T (dB) at theta_t (degrees), and N giving a power of 4 pi.
double gaussian_feed_kb(double taper, double taper_angle);
double gaussian_feed_norm(double kb);

}  // namespace vexil::sources
