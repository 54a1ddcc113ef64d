// sources/conical_feed.hpp — the fundamental-mode circular waveguide feed: the
// open end of a circular waveguide of aperture radius a excited in its TE11
// mode (two TE11 modes turned by 90 degrees for circular polarisation),
// optionally flared into a conical horn (flare length above a) and mounted in
// an infinite ground plane. Its far pattern is the weighted sum of the modes'
// radiation, normalised to a radiated power of 4 pi at each frequency; near
// fields are the far pattern times the caller's spreading factor.
//
// Thread contract: conical_feed_eval, conical_feed_func and
// conical_feed_mode_func only read the record they are given and are safe from
// any thread while nothing sets, deletes or normalises the feed; they never
// report. A Romberg warning of conical_feed_eval goes to the RombergWarning of
// the loop that evaluates (an atomic), which sends it after the loop. Everything
// else, and in particular conical_feed_calc, which normalises the pattern for a
// frequency, is main-thread only; the feed definition calls it on the
// resolving call before any loop.
#pragma once
#include <atomic>
#include <complex>
#include <string>

#include "objio/attribute_tree.hpp"
#include "sources/cyl_waveguide_radiation.hpp"
#include "sources/feed_definition.hpp"

namespace vexil::sources {

// One row of the mode table.
struct ConiMode {
  char type[3] = "TE";
  int m = 1, n = 1;
  double amplitude = 1.0;                // as tabled
  double phase = 0.0;                    // degrees, as tabled
  double rotation_degrees = 0.0;         // as tabled
  std::complex<double> a{1.0, 0.0};      // amplitude e^{j phase}
  double rotation = 0.0;                 // radians
  std::complex<double> c{1.0, 0.0};      // normalised amplitude
};

struct ConiRecord {
  double aperture_radius = 0.0;     // a, m
  double flare_length = 0.0;        // m
  double phase_displacement = 0.0;  // d, m: the aperture plane lies at z = -d
  std::string polarisation = "linear_x";
  bool mode_power_normalization = false;
  bool aperture_radius_given = false;
  bool aperture_due = false;        // aperture changed since the axial length was formed
  double axial_length = -1.0;       // sqrt(flare^2 - a^2), -1 for a plain waveguide
  int mode_count = 0;               // 1 linear, 2 circular; 0 until the first set
  int max_m = 1;                    // largest azimuthal index of the table
  ConiMode modes[2];
  // The current normalisation: wave number, ka and k L_ax of its frequency,
  // its keys (0 = none), the frequency object's update time and the ground
  // plane it was formed with.
  double k = 0.0, ka = 0.0, k_lax = 0.0;
  int key_freq_obj = 0, key_freq_index = 0;
  int key_time = 0;
  bool key_ground_plane = false;
};

// The Romberg warning a loop of evaluations owns: set by an evaluation whose
// aperture integral did not converge, 1 TE, 2 TM (the latest to warn).
struct RombergWarning {
  std::atomic<int> mode{0};
  // Keeps the warning of one evaluation's fault record, if it has one.
  void note(const CylModeFault& fault) {
    if (fault.romberg_warning) mode.store(fault.te ? 1 : 2, std::memory_order_relaxed);
  }
};

int conical_feed_create(int obj_no, const std::string& name, const std::string& cls, int slot);
int conical_feed_del(int obj_no, const std::string& cls, int slot);
int conical_feed_set(int obj_no, const std::string& name, const std::string& cls, int slot);
// The polarisation's mode table (the "linear_x" one on the first set) with
// its echo; 0, or 1 after the FATAL.
int fundamental_mode_set(int obj_no, objio::object_structure& tree, ConiRecord& coni);
// Sample counts of the expansion: the truncation of sqrt(a^2 + d^2) at the
// wavelength of (freq_obj, freq_index), and 2 M_max + 2 (at least 4) in phi.
int conical_feed_sample(int obj_no, const FeedDefRecord& def, int freq_obj, int freq_index, int& n_theta,
                        int& n_phi);
// Resolving call (main thread): checks the frequency object against the
// feed's own and normalises the pattern for (freq_obj, freq_index) unless the
// current normalisation is for that frequency, that ground plane and not older
// than the frequency object's last update. 0, or 1 with the fault set (the
// inner reports, a mode below cut-off, are made here).
int conical_feed_calc(int slot, FeedDefRecord& def, int freq_obj, int freq_index,
                      PatternFault& fault);
// The normalised far pattern at (theta, phi): E, and H unless eh is 1; a
// Romberg warning goes to warning (nullptr: not kept).
int conical_feed_eval(const ConiRecord& coni, double theta, double phi, int eh, std::complex<double> e[3],
                      std::complex<double> h[3], RombergWarning* warning, PatternFault& fault);
// The whole pattern with the current amplitudes c_l (what the normalisation
// integrates), and one mode l of amplitude 1 without the common factor.
int conical_feed_func(const ConiRecord& coni, double theta, double phi, std::complex<double> e[3],
                      CylModeFault& issue);
int conical_feed_mode_func(const ConiRecord& coni, double theta, double phi, int mode,
                           std::complex<double> e[3], CylModeFault& issue);
// Sends the Romberg warning a loop's evaluations left, once, and clears it
// (main thread).
void conical_feed_send_warning(RombergWarning& warning);

}  // namespace vexil::sources
