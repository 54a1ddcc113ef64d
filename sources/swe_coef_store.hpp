// sources/swe_coef_store.hpp — the data module of the feed definitions: one
// spherical-wave coefficient set (`swe_coef`, filled by the expansion of a
// sampled pattern), the store of such sets per frequency object and index, the
// highest mode index a feed of a given size needs, real and complex Romberg
// integration, and the radiated power of a pattern normalised by 4 pi.
//
// The store is main-thread only; swe_coef_max_n_mode, rmbg, crmbg and
// feed_power keep their state in locals and are reentrant.
#pragma once
#include <complex>
#include <functional>
#include <string>
#include <vector>

namespace vexil::sources {

// One spherical-wave coefficient set.
struct SweCoef {
  int lead = 0;          // carried along by copies, not used
  int mmax = 0;          // azimuthal limit (negative: none) / M used
  int nmax = 0;          // polar limit (0 or less: none) / N used
  int nmax_stored = 0;   // the N with which q is laid out
  int nq = 0;            // number of coefficients
  std::vector<bool> skip_m;               // 0..mmax
  std::vector<std::complex<double>> q;    // nq coefficients
  int n_theta_period = 0;
  double power = 0.0;
  std::vector<double> power_m;            // power per azimuthal index
  std::vector<double> power_n;            // power per polar index
  std::vector<int> nmax_m;                // N for every azimuthal index 0..mmax
};

// Stored sets of one frequency object: one slot per frequency index.
struct SweCoefNode {
  int time = 0;          // frequency object's update time when a set was stored
  int freq_obj = 0;      // key (0 for a frequency-independent feed)
  int n = 0;             // slots
  std::vector<bool> marks;
  std::vector<SweCoef> slots;
};
using SweCoefStore = std::vector<SweCoefNode>;  // in the order the nodes were added

void add_feed_swe_coef(SweCoefStore& store, int freq_obj, int n);
// Mark `index` of the node of freq_obj; node_missing when there is no such node.
bool exist_feed_swe_coef(const SweCoefStore& store, int freq_obj, int index, bool& node_missing);
// Deep copy of the stored set into dest; found false (dest untouched) when not stored.
void get_feed_swe_coef(const SweCoefStore& store, int freq_obj, int index, SweCoef& dest, bool& found);
// Deep copy of source into the slot; saved false when the node or slot is missing.
// time < 0: the node's computation time is left alone.
void input_feed_swe_coef(SweCoefStore& store, const SweCoef& source, int freq_obj, int index,
                         bool& saved, int time = -1);
int time_feed_swe_coef(const SweCoefStore& store, int freq_obj);  // 0 without a node
void clear_feed_swe_coef(SweCoefStore& store);

// Highest mode index N = ceil(kr + max(3.6 kr^(1/3), 10)), kr = 2 pi radius /
// wavelength (radius in wavelengths when wavelength <= 0); -1 where kr is not
// finite or N is above kMaxSweModeIndex.
int swe_coef_max_n_mode(double radius, double wavelength = 0.0);
// Largest N an expansion may have: the sample and coefficient counts derived
// from it (4 (N + 2) FFT points, 6 N coefficients) stay int counts.
constexpr int kMaxSweModeIndex = 0x7fffffff / 8;
// The refusal of a sphere too large for an expansion: the FATAL of tag
// "<what> of <object> out of range: <radius> wavelengths", with the largest
// radius in wavelengths the rule allows as its extra line. Returns 1.
int swe_radius_refused(int obj_no, const char* tag, const std::string& what, double radius_wavelengths);

// Romberg integration of f over [a, b]; result the extrapolated value of the
// level at which |R_ii - previous| <= tolerance (relative: divided by |R_ii|),
// from min_levels on. 0, or 1 without convergence (result the last estimate,
// levels max_levels + 1). max_levels at most 14.
int rmbg(const std::function<double(double)>& f, double a, double b, double tolerance,
         int max_levels, int min_levels, bool relative, double& previous, double& result,
         int& levels);
int crmbg(const std::function<std::complex<double>(double)>& f, double a, double b,
          double tolerance, int max_levels, int min_levels, bool relative,
          std::complex<double>& previous, std::complex<double>& result, int& levels);

// Pattern of feed_power: (theta, phi) -> E as (r, theta, phi) components; 0 or 1.
using PatternFunction = std::function<int(double theta, double phi, std::complex<double> e[3])>;
// Power of the pattern over the sphere divided by 4 pi: Simpson in theta
// (theta_i = (i-1) d_theta, i = 2..n_theta, n_theta odd >= 3), trapezoidal in
// phi (n_phi equal steps). 0, or 1 after a FATAL under "FEED_POWER".
int feed_power(const PatternFunction& pattern, double d_theta, int n_theta, int n_phi,
               double& power);

}  // namespace vexil::sources
