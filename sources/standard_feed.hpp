// sources/standard_feed.hpp — the simple tapered pattern: a far pattern whose
// level in dB falls with theta^2, separate tapers in the zx- and zy-planes, a
// principal polarisation and an optional generated cross-polar component,
// normalised to a radiated power of 4 pi over the radiating range (to pi, or to
// theta_max with the ground plane; a negative taper stops where the slower
// plane is 40 dB down in power).
//
// Thread contract: standard_feed_eval only reads the record it is given and is
// safe from any thread while nothing sets or deletes the feed; all other
// routines are main-thread only.
#pragma once
#include <complex>
#include <string>

#include "objio/attribute_tree.hpp"
#include "sources/feed_definition.hpp"

namespace vexil::sources {

struct StanRecord {
  std::complex<double> cross_polar_factor{0.0, 0.0};  // X
  double taper_angle = 0.0;          // theta_t, degrees
  double cross_polar_level = -600.0;
  double cross_polar_phase = 0.0;
  double taper_zx = 0.0, taper_zy = 0.0;  // dB at theta_t
  std::string polarisation = "linear_x";
  int polarisation_code = 1;         // 1 linear_x, 2 linear_y, 3 rhc, 4 lhc (0 other)
  double norm = 0.0;
  double half_fzx = 0.0, half_fzy = 0.0;
  bool taper_angle_given = false, taper_given = false;
  bool normalisation_due = false;
  double normalised_theta_max = 0.0;  // theta_max the norm was formed for
};

// Code of a polarisation word of the pattern kinds: 1 linear_x, 2 linear_y,
// 3 rhc, 4 lhc, 0 other.
int feed_polarisation_code(const std::string& word);
// Reads the given "polarisation" of tree, echoes it, and stores its first eight
// characters (lower case) and code; 1 with reason for an unknown word.
int read_feed_polarisation(objio::object_structure& tree, std::string& polarisation, int& code,
                           std::string& reason);

// Reads the given "taper_angle" of tree (degrees) and echoes it; it must lie
// in (0, 180) (too_large: the text above). given says whether it was stored.
int read_taper_angle(objio::object_structure& tree, const char* too_large, double& angle, bool& given,
                     std::string& reason);

int standard_feed_create(int obj_no, const std::string& name, const std::string& cls, int slot);
int standard_feed_del(int obj_no, const std::string& cls, int slot);
int standard_feed_set(int obj_no, const std::string& name, const std::string& cls, int slot);
// Forms the norm again when the radiating range (theta_max) changed since the
// last normalisation of a complete pattern; 0 or 1 after a FATAL.
int standard_feed_renormalise(int obj_no, int slot);
// Sample counts of the expansion of the pattern of the feed definition def; 0,
// or 1 after the FATAL when the feed is too large for an expansion.
int standard_feed_sample(int obj_no, const FeedDefRecord& def, int& n_theta, int& n_phi);
// The pattern of the record s at (theta, phi): E, and H unless eh is 1.
int standard_feed_eval(const StanRecord& s, double theta, double phi, int eh, std::complex<double> e[3],
                       std::complex<double> h[3], PatternFault& fault);
// Integrand of the normalisation: (10^(fzy theta^2) + 10^(fzx theta^2)) sin theta.
double standard_feed_pow(double theta, double fzx, double fzy);

}  // namespace vexil::sources
