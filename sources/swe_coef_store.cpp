// sources/swe_coef_store.cpp — coefficient store, mode-index rule, Romberg
// integration and the power of a pattern.
#include "sources/swe_coef_store.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "basic/class_support.hpp"
#include "core/checked_count.hpp"
#include "core/constants.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "objman/om_error.hpp"

namespace vexil::sources {

namespace {

// Upper bound on halvings: level 14 already splits the interval into 16384 steps, and the row
// array in romberg is sized from this value.
constexpr int kMaxRombergLevels = 14;

// Returns the first node with this key, so a second node added for the same freq_obj is never
// reached. The pointer goes into the vector and must not be kept across add_feed_swe_coef, which
// may move the nodes.
SweCoefNode* find_node(SweCoefStore& store, int freq_obj) {
  for (SweCoefNode& node : store)
    if (node.freq_obj == freq_obj) return &node;
  return nullptr;
}
const SweCoefNode* find_node(const SweCoefStore& store, int freq_obj) {
  for (const SweCoefNode& node : store)
    if (node.freq_obj == freq_obj) return &node;
  return nullptr;
}

// The part of a set the store keeps: header integers and the two arrays.
void copy_stored_part(const SweCoef& from, SweCoef& to) {
  // Both vectors are copied element by element, so a stored set shares no memory with the
  // caller's.
  to.lead = from.lead;
  to.mmax = from.mmax;
  to.nmax = from.nmax;
  to.nq = from.nq;
  to.skip_m = from.skip_m;
  to.q = from.q;
}

// The Romberg scheme for real or complex values; abs_of gives the modulus.
template <class T>
int romberg(const std::function<T(double)>& f, double a, double b, double tolerance, int max_levels,
            int min_levels, bool relative, T& previous, T& result, int& levels) {
  // Without a single level there is no estimate: result is zero, levels is 0 and previous keeps
  // the caller's value.
  if (max_levels < 1) {
    result = T(0.0);
    levels = 0;
    return 1;
  }
  max_levels = std::min(max_levels, kMaxRombergLevels);
  std::array<T, kMaxRombergLevels + 1> row{};
  // R(0,0), the trapezoid over the whole interval. For x^2 on [0, 1] it is 0.5; level 1 adds
  // f(0.5) = 0.25, giving row[0] = 0.375 and row[1] = (4 * 0.375 - 0.5) / 3 = 1/3.
  row[0] = (b - a) * (f(a) + f(b)) / 2.0;
  previous = T(0.0);
  for (int i = 1; i <= max_levels; ++i) {
    // Saves the last diagonal value before the update overwrites it. Level 1 is compared with zero
    // instead of R(0,0), so it rarely passes the tolerance test.
    previous = i == 1 ? T(0.0) : row[i - 1];
    const double steps = std::ldexp(1.0, i);
    const double h = (b - a) / steps;
    T sum = T(0.0);
    // Odd k are the midpoints new to this level; the even ones are already contained in row[0].
    for (long long k = 1; k < static_cast<long long>(steps); k += 2) {
      const double t = static_cast<double>(k) / steps;
      sum += f(a * t + b * (1.0 - t));
    }
    // Row update in place: row[j] holds R(i-1, j) until it is overwritten by R(i, j).
    T below = row[0];
    row[0] = row[0] / 2.0 + h * sum;
    double four = 1.0;
    for (int j = 1; j <= i; ++j) {
      four *= 4.0;
      const T next = (four * row[j - 1] - below) / (four - 1.0);
      // Saves R(i-1, j) for the next column before it is overwritten. At j = i the previous level
      // has no such entry.
      if (j < i) below = row[j];
      row[j] = next;
    }
    result = row[i];
    if (i >= min_levels) {
      double d = std::abs(result - previous);
      // A zero result cannot be divided by, so the difference then stays absolute.
      if (relative && std::abs(result) != 0.0) d /= std::abs(result);
      // A NaN difference fails this comparison, so such an integrand runs through the remaining
      // levels and returns 1.
      if (tolerance >= d) {
        levels = i;
        return 0;
      }
    }
  }
  // Counts from the clamped limit: a request for 20 levels that does not converge reports 15.
  levels = max_levels + 1;
  return 1;
}

}  // namespace

// Appends without looking for an existing node of the same key. A negative n gives a node without
// slots, which refuses every index.
void add_feed_swe_coef(SweCoefStore& store, int freq_obj, int n) {
  SweCoefNode node;
  node.freq_obj = freq_obj;
  node.n = std::max(n, 0);
  node.marks.assign(node.n, false);
  node.slots.resize(node.n);
  store.push_back(std::move(node));
}

// Indices are 1-based. An index out of range returns false with node_missing false, which tells it
// apart from an absent node.
bool exist_feed_swe_coef(const SweCoefStore& store, int freq_obj, int index, bool& node_missing) {
  const SweCoefNode* node = find_node(store, freq_obj);
  node_missing = node == nullptr;
  if (node == nullptr || index < 1 || index > node->n) return false;
  return node->marks[index - 1];
}

void get_feed_swe_coef(const SweCoefStore& store, int freq_obj, int index, SweCoef& dest, bool& found) {
  found = false;
  const SweCoefNode* node = find_node(store, freq_obj);
  if (node == nullptr || index < 1 || index > node->n || !node->marks[index - 1]) return;
  copy_stored_part(node->slots[index - 1], dest);
  found = true;
}

void input_feed_swe_coef(SweCoefStore& store, const SweCoef& source, int freq_obj, int index,
                         bool& saved, int time) {
  saved = false;
  SweCoefNode* node = find_node(store, freq_obj);
  if (node == nullptr || index < 1 || index > node->n) return;
  // Resets the slot first so that nothing of an earlier set survives in the fields that are not
  // copied.
  node->slots[index - 1] = SweCoef{};
  copy_stored_part(source, node->slots[index - 1]);
  node->marks[index - 1] = true;
  // The time belongs to the whole node, so storing any one index replaces it for all of them.
  if (time >= 0) node->time = time;
  saved = true;
}

int time_feed_swe_coef(const SweCoefStore& store, int freq_obj) {
  const SweCoefNode* node = find_node(store, freq_obj);
  return node == nullptr ? 0 : node->time;
}

void clear_feed_swe_coef(SweCoefStore& store) {
  while (!store.empty()) store.pop_back();  // last node first
}

// The margin of 10 governs up to kr of about 21.4. A radius of 1 wavelength has kr = 6.28 and
// gives 17; 10 wavelengths have kr = 62.8, a margin of 14.3, and give 78.
int swe_coef_max_n_mode(double radius, double wavelength) {
  const double kr = wavelength > 0.0 ? core::kTwoPi * radius / wavelength : core::kTwoPi * radius;
  int n = -1;
  if (!core::checked_ceil(kr + std::max(3.6 * std::cbrt(kr), 10.0), n, 0, kMaxSweModeIndex)) return -1;
  return n;
}

int swe_radius_refused(int obj_no, const char* tag, const std::string& what, double radius_wavelengths) {
  // Inverts the mode rule with the cube root taken at N instead of kr. As N is the larger, the
  // limit comes out slightly low, about 4.272E+07 wavelengths.
  const double kr = kMaxSweModeIndex - 3.6 * std::cbrt(static_cast<double>(kMaxSweModeIndex));
  char text[100];
  std::snprintf(text, sizeof text, "A spherical-wave expansion holds a radius of at most %.3E wavelengths",
                kr / core::kTwoPi);
  core::kal_lsi_error_line_add(text);
  std::snprintf(text, sizeof text, "%.6E", radius_wavelengths);
  basic::report_fatal(obj_no, tag,
                      what + " of " + basic::registry_name(obj_no) + " out of range: " + text + " wavelengths");
  return 1;
}

int rmbg(const std::function<double(double)>& f, double a, double b, double tolerance,
         int max_levels, int min_levels, bool relative, double& previous, double& result,
         int& levels) {
  return romberg<double>(f, a, b, tolerance, max_levels, min_levels, relative, previous, result, levels);
}

int crmbg(const std::function<std::complex<double>(double)>& f, double a, double b,
          double tolerance, int max_levels, int min_levels, bool relative,
          std::complex<double>& previous, std::complex<double>& result, int& levels) {
  return romberg<std::complex<double>>(f, a, b, tolerance, max_levels, min_levels, relative,
                                       previous, result, levels);
}

int feed_power(const PatternFunction& pattern, double d_theta, int n_theta, int n_phi,
               double& power) {
  // Simpson's rule needs an even number of intervals, hence an odd number of points.
  if (n_theta < 3 || n_theta % 2 == 0) {
    objman::error_mess = "Illegal number of theta values NTH = " + core::fmt_count(n_theta, 6);
    core::kal_lsi_error_line_add(objman::error_mess);
    core::kal_lsi_error_line_add("NTH must be odd and greater than 2");
    core::kal_lsi_error_line_add("Action :");
    core::kal_lsi_error_line_add("Call Kalmo");
    objman::om_error(0, "FEED_POWER", "FATAL", "Not able to integrate field data");
    return 1;
  }
  double sum = 0.0;
  // Starts at 2 because the first point, theta = 0, has sin theta = 0 and adds nothing.
  for (int i = 2; i <= n_theta; ++i) {
    const double theta = (i - 1) * d_theta;
    const double w = i == n_theta ? 1.0 : (i % 2 == 0 ? 4.0 : 2.0);
    double ring = 0.0;
    for (int j = 1; j <= n_phi; ++j) {
      std::complex<double> e[3];
      // A failing pattern ends the integration at once and leaves power unset.
      if (pattern(theta, (j - 1) * core::kTwoPi / n_phi, e) != 0) {
        objman::om_error(0, "FEED_POWER", "FATAL", "No field from feed");
        return 1;
      }
      // Only the two transverse components carry radiated power; e[0], the radial one, is ignored.
      ring += std::norm(e[1]) + std::norm(e[2]);
    }
    sum += w * std::sin(theta) * ring;
  }
  // Simpson's d_theta / 3 times the phi step 2 pi / n_phi, divided by 4 pi. With unit |E|^2,
  // n_theta = 3 and d_theta = pi / 2, the sum is 4 n_phi and power is pi / 3, about 1.047 against
  // the exact 1.
  power = d_theta / (6.0 * n_phi) * sum;
  return 0;
}

}  // namespace vexil::sources
