// sources/hertzian_feed.hpp — the Hertzian dipole feed: an infinitesimal
// electric or magnetic dipole at the origin of the feed's frame along its x, y
// or z axis, with its exact field at any distance (divided by the spreading
// factor e^{-jkr}/(kr) the caller applies) or its far field, normalised to a
// radiated power of 4 pi.
//
// Thread contract: hertzian_feed_eval only reads the record it is given, takes
// no lock and is safe from any thread while nothing sets or deletes the feed;
// all other routines are main-thread only.
#pragma once
#include <complex>
#include <string>

#include "sources/feed_definition.hpp"

namespace vexil::sources {

struct HertzRecord {
  int dipole_type = 1;      // 1 electric, 2 magnetic
  int orientation = 3;      // 1 x, 2 y, 3 z axis
  double plot_length = 0.0; // m; 0: a quarter wavelength in plots
};

int hertzian_feed_create(int obj_no, const std::string& name, const std::string& cls, int slot);
int hertzian_feed_del(int obj_no, const std::string& cls, int slot);
int hertzian_feed_set(int obj_no, const std::string& name, const std::string& cls, int slot);
// Sample counts of the expansion of a dipole: 10 in theta, 4 in phi.
int hertzian_feed_sample(int& n_theta, int& n_phi);
// The field of the dipole at (kr, theta, phi): far form when far is true, else
// the exact near field over e^{-jkr}/(kr) (all zero at kr = 0). E, and H
// unless eh is 1 (H unless eh is 1, E unless eh is 2).
int hertzian_feed_eval(const HertzRecord& d, double kr, double theta, double phi, bool far, int eh,
                       std::complex<double> e[3], std::complex<double> h[3], PatternFault& fault);

}  // namespace vexil::sources
