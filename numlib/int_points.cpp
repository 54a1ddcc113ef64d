// numlib/int_points.cpp — point sets on segments, circles and polar curves, and
// the Gauss-Legendre rule on [-1, 1] cached for the last order asked for.
#include "numlib/int_points.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/constants.hpp"
#include "numlib/interpol.hpp"
#include "numlib/quadrature.hpp"

namespace vexil::numlib {
namespace {

// Cache of the Gauss-Legendre rule (main thread only).
std::vector<double> cache_x, cache_w;
// 0 marks an empty cache; it cannot match a request, because orders below 1 are turned away before
// the comparison.
int np_last = 0;
long compute_count = 0;

}  // namespace

void PointTable::allocate(int nrows, int ncols) {
  rows = nrows;
  cols = std::max(ncols, 0);
  v.assign(static_cast<std::size_t>(rows) * cols, 0.0);
  allocated = true;
}

void PointTable::release() {
  v.clear();
  v.shrink_to_fit();
  rows = cols = 0;
  allocated = false;
}

// A table that is already large enough is kept as it is, old values included. After a 20-point
// set, a request for 12 leaves 20 columns, so callers must carry n themselves and not read it from
// cols or size().
void int_points_array_allocation(int n, PointTable& points, WeightArray& weights) {
  if (!(points.allocated && points.rows == 6 && points.cols >= n)) {
    points.release();
    points.allocate(6, n);
  }
  if (!(weights.allocated && weights.size() >= n)) {
    weights.v.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0);
    weights.allocated = true;
  }
}

int gauss_legendre_distrib_unit(int n, double* x, double* w) {
  if (n < 1) return 1;
  // Only a change of order runs grule; np_last is set after it, so the order matches the stored
  // rule.
  if (n != np_last) {
    cache_x.assign(n, 0.0);
    cache_w.assign(n, 0.0);
    grule(n, cache_x.data(), cache_w.data());
    np_last = n;
    ++compute_count;
  }
  std::copy_n(cache_x.data(), n, x);
  std::copy_n(cache_w.data(), n, w);
  return 0;
}

int gauss_legendre_cached_order() { return np_last; }

long gauss_legendre_compute_count() { return compute_count; }

int int_points_line(int n, int tangent, const double p1[2], const double p2[2], PointTable& points,
                    WeightArray& weights) {
  int_points_array_allocation(n, points, weights);
  if (n < 1) return 1;
  std::vector<double> xs(n), ws(n);
  if (gauss_legendre_distrib_unit(n, xs.data(), ws.data()) != 0) return 1;
  // hx, hy is half the segment, and len half its length. From (0, 0) to (6, 8) they are 3, 4 and
  // 5; the rule's weights sum to 2, so the scaled ones sum to 10, the full length.
  const double hx = (p2[0] - p1[0]) / 2.0;
  const double hy = (p2[1] - p1[1]) / 2.0;
  if (hx * hx + hy * hy == 0.0) return 1;
  const double len = std::sqrt(hx * hx + hy * hy);
  const double cx = (p1[0] + p2[0]) / 2.0;
  const double cy = (p1[1] + p2[1]) / 2.0;
  for (int i = 1; i <= n; ++i) {
    points(1, i) = cx + hx * xs[i - 1];
    points(2, i) = cy + hy * xs[i - 1];
    weights(i) = ws[i - 1] * len;
  }
  if (tangent != 0) {
    for (int i = 1; i <= n; ++i) {
      points(3, i) = hx / len;
      points(4, i) = hy / len;
      points(5, i) = 0.0;
      points(6, i) = 0.0;
    }
  }
  return 0;
}

int int_points_circle(int n, int mode, const double centre[2], double radius, PointTable& points,
                      WeightArray& weights) {
  if (n < 1) return 1;
  int_points_array_allocation(n, points, weights);
  // Equal weights that sum to 2 pi measure angle, not arc length; the radius enters only through
  // the points and the derivative rows. For n = 4 the second point lies at angle pi/2.
  const double step = 2.0 * std::numbers::pi / n;
  for (int i = 1; i <= n; ++i) {
    weights(i) = step;
    const double phi = static_cast<double>(i - 1) * step;
    const double c = std::cos(phi), s = std::sin(phi);
    points(1, i) = centre[0] + radius * c;
    points(2, i) = centre[1] + radius * s;
    if (mode != 0) {
      points(3, i) = -radius * s;
      points(4, i) = radius * c;
    }
    if (mode != 0 && mode != 1) {
      points(5, i) = -radius * c;
      points(6, i) = -radius * s;
    }
  }
  return 0;
}

int int_points_curve_rp(int n, int mode, const double centre[2], PointTable& points) {
  if (!points.allocated || points.rows != 6 || points.cols < n) return 1;
  if (n < 1) return 1;
  for (int i = 1; i <= n; ++i) {
    // All four inputs are read before any row is written, because the Cartesian results go into
    // the same rows. With mode 0, rows 3 and 4 still hold the polar derivatives on return.
    const double phi = points(1, i), r = points(2, i), r1 = points(3, i), r2 = points(4, i);
    const double c = std::cos(phi), s = std::sin(phi);
    points(1, i) = centre[0] + r * c;
    points(2, i) = centre[1] + r * s;
    if (mode != 0) {
      // Product rule with phi itself as parameter: at phi = 0, r = 2, r1 = 0.5 the derivative is
      // (0.5, 2).
      points(3, i) = r1 * c - r * s;
      points(4, i) = r1 * s + r * c;
    }
    if (mode != 0 && mode != 1) {
      points(5, i) = r2 * c - 2.0 * r1 * s - r * c;
      points(6, i) = r2 * s + 2.0 * r1 * c - r * s;
    }
  }
  return 0;
}

// ---- point sets on curves made of pieces --------------------------------------------
namespace {

// Work arrays of the piecewise sets, reused between calls (main thread only).
std::vector<int> dist_counts;
std::vector<double> dist_spacing;
std::vector<double> seg_lengths;
std::vector<int> seg_counts;
IntPoints seg_set;
std::vector<double> spline_xi, spline_wi;  // Gauss-Legendre cache of the open spline set
// Order held in spline_xi and spline_wi; separate from np_last, so the two caches do not displace
// each other.
int spline_order = 0;
std::vector<double> chord, r_deriv, phi_deriv;

// Distance by the law of cosines; radii 3 and 4 at a right angle give 5. Rounding can push the sum
// slightly below zero for nearly equal points, and max keeps the root real.
double polar_chord(double r1, double p1, double r2, double p2) {
  return std::sqrt(std::max(r1 * r1 - 2.0 * r1 * r2 * std::cos(p2 - p1) + r2 * r2, 0.0));
}

// Evaluates r and phi at t through their splines and stores the point in column j.
int store_polar_point(int j, int order, const double rv[3], const double pv[3], PointTable& points) {
  const double polar[6] = {rv[0], pv[0], rv[1], pv[1], rv[2], pv[2]};
  double xy[6] = {0, 0, 0, 0, 0, 0};
  rp_2_xy(order, polar, xy);
  // Rows above the requested order receive the zeros xy started with, not leftovers of an earlier
  // set.
  for (int row = 1; row <= 6; ++row) points(row, j) = xy[row - 1];
  return 0;
}

}  // namespace

void distribute_points(int n, int m, const std::vector<double>& l, std::vector<int>& counts) {
  if (n < 1 || m < 1) return;
  dist_counts.assign(static_cast<std::size_t>(m), 0);
  dist_spacing.assign(static_cast<std::size_t>(m), 0.0);
  double total = 0.0;
  for (int i = 0; i < m; ++i) total += l[i];
  long long s = 0;
  for (int i = 0; i < m; ++i) {
    // The share is cut to a whole number and raised to at least one. Lengths 1, 1, 8 with n = 5
    // give 1, 1, 4, one too many.
    int c = static_cast<int>(l[i] / total * n);
    if (c < 1) c = 1;
    dist_counts[i] = c;
    dist_spacing[i] = l[i] / c;
    s += c;
  }
  for (long long k = s - n; k > 0; --k) {
    double smallest = total;
    int chosen = -1;
    for (int i = 0; i < m; ++i) {
      // The <= lets the last of equal spacings win: with lengths 1, 1, 8 and n = 5, segment 2
      // drops to 0 and the result is 1, 0, 4. Segments already at 0 are passed over.
      if (dist_counts[i] != 0 && dist_spacing[i] <= smallest) {
        smallest = dist_spacing[i];
        chosen = i;
      }
    }
    if (chosen < 0) {
      for (int i = 0; i < m; ++i) {
        if (dist_counts[i] > 0) {
          chosen = i;
          break;
        }
      }
    }
    if (chosen < 0) break;
    --dist_counts[chosen];
    dist_spacing[chosen] = dist_counts[chosen] > 0 ? l[chosen] / dist_counts[chosen] : l[chosen];
  }
  // Points lost by truncation go one by one to the widest spacing, the first among equals: lengths
  // 1, 1, 1 with n = 4 become 2, 1, 1.
  for (long long k = n - s; k > 0; --k) {
    int chosen = 0;
    for (int i = 1; i < m; ++i) {
      if (dist_spacing[i] > dist_spacing[chosen]) chosen = i;
    }
    ++dist_counts[chosen];
    dist_spacing[chosen] = l[chosen] / dist_counts[chosen];
  }
  counts = dist_counts;
}

void int_points_lin_segments(int n, int tangent, const std::vector<double>& x,
                             const std::vector<double>& y, PointTable& points,
                             WeightArray& weights, int& status) {
  if (n < 1 || x.size() < 2 || y.size() != x.size()) {
    status = 1;
    return;
  }
  status = 0;
  const int m = static_cast<int>(x.size()) - 1;
  seg_lengths.assign(static_cast<std::size_t>(m), 0.0);
  for (int i = 0; i < m; ++i) seg_lengths[i] = std::hypot(x[i + 1] - x[i], y[i + 1] - y[i]);
  seg_counts.assign(static_cast<std::size_t>(m), 0);
  distribute_points(n, m, seg_lengths, seg_counts);
  long long sum = 0;
  int largest = 0;
  for (int c : seg_counts) {
    sum += c;
    largest = std::max(largest, c);
  }
  // Checked before the output arrays are touched, so this failure leaves points and weights as
  // they were.
  if (sum != n) {
    status = 1;
    return;
  }
  int_points_array_allocation(n, points, weights);
  int_points_array_allocation(largest, seg_set.points, seg_set.weights);
  int c = 1;
  for (int i = 0; i < m; ++i) {
    const int k = seg_counts[i];
    // A segment without points is skipped, even one of zero length; int_points_line would reject
    // it.
    if (k == 0) continue;
    const double p1[2] = {x[i], y[i]};
    const double p2[2] = {x[i + 1], y[i + 1]};
    if (int_points_line(k, tangent, p1, p2, seg_set.points, seg_set.weights) != 0) {
      status = 1;  // a segment of zero length that was given points
      return;
    }
    for (int j = 1; j <= k; ++j, ++c) {
      for (int row = 1; row <= 6; ++row) points(row, c) = seg_set.points(row, j);
      weights(c) = seg_set.weights(j);
    }
  }
}

void rp_2_xy(int order, const double polar[6], double xy[6]) {
  const double r = polar[0], phi = polar[1];
  const double c = std::cos(phi), s = std::sin(phi);
  xy[0] = r * c;
  xy[1] = r * s;
  if (order < 1) return;
  const double r1 = polar[2], p1 = polar[3];
  // Chain rule with both r and phi depending on the parameter: r = 2, phi = 0, r1 = 1, p1 = 3
  // gives (1, 6).
  xy[2] = r1 * c - r * p1 * s;
  xy[3] = r1 * s + r * p1 * c;
  if (order < 2) return;
  const double r2 = polar[4], p2 = polar[5];
  xy[4] = r2 * c - 2.0 * r1 * p1 * s - r * p1 * p1 * c - r * p2 * s;
  xy[5] = r2 * s + 2.0 * r1 * p1 * c - r * p1 * p1 * s + r * p2 * c;
}

void int_points_pw_spline_rp(int n, int order, int m, const std::vector<double>& r,
                             const std::vector<double>& phi, PointTable& points,
                             WeightArray& weights, int& status) {
  if (n < 1 || m < 1 || static_cast<int>(r.size()) < m || static_cast<int>(phi.size()) < m) {
    status = 1;
    return;
  }
  status = 0;
  int_points_array_allocation(n, points, weights);
  if (n != spline_order) {
    spline_xi.assign(static_cast<std::size_t>(n), 0.0);
    spline_wi.assign(static_cast<std::size_t>(n), 0.0);
    grule(n, spline_xi.data(), spline_wi.data());
    spline_order = n;
  }
  // The weights belong to the parameter on [-1, 1] and sum to 2; a length integral needs the speed
  // from rows 3 and 4 as well.
  for (int j = 1; j <= n; ++j) weights(j) = spline_wi[j - 1];
  chord.assign(static_cast<std::size_t>(m), 0.0);
  for (int k = 1; k < m; ++k) chord[k] = chord[k - 1] + polar_chord(r[k - 1], phi[k - 1], r[k], phi[k]);
  const double total = chord[m - 1];
  // Maps the running chord onto [-1, 1]: 0, 1, 3, 4 becomes -1, -0.5, 0.5, 1. Equal neighbouring
  // nodes repeat a value, and the spline setup then fails.
  for (int k = 0; k < m; ++k) chord[k] = 2.0 * chord[k] / total - 1.0;
  piecewise_spline_init(m, chord, r, r_deriv, "off", status);
  if (status != 0) return;
  piecewise_spline_init(m, chord, phi, phi_deriv, "off", status);
  if (status != 0) return;
  for (int j = 1; j <= n; ++j) {
    double rv[3] = {0, 0, 0}, pv[3] = {0, 0, 0};
    const double t = spline_xi[j - 1];
    spline_calc(m, chord, r, r_deriv, t, order, rv[0], rv[1], rv[2], status);
    if (status != 0) return;
    spline_calc(m, chord, phi, phi_deriv, t, order, pv[0], pv[1], pv[2], status);
    if (status != 0) return;
    store_polar_point(j, order, rv, pv, points);
  }
}

void int_points_per_spline_rp(int n, int order, int m, std::vector<double>& r,
                              std::vector<double>& phi, PointTable& points, WeightArray& weights,
                              int& status) {
  if (n < 1 || m < 1 || static_cast<int>(r.size()) < m || static_cast<int>(phi.size()) < m) {
    status = 1;
    return;
  }
  status = 0;
  const std::size_t need = static_cast<std::size_t>(m) + 2;
  if (r.size() < need) r.resize(need);
  if (phi.size() < need) phi.resize(need);
  int_points_array_allocation(n, points, weights);
  chord.assign(need, 0.0);
  for (int k = 2; k <= m; ++k) chord[k - 1] = chord[k - 2] + polar_chord(r[k - 2], phi[k - 2], r[k - 1], phi[k - 1]);
  // Includes the chord from the last node back to the first, so that the scaled parameter reaches
  // 2 pi only at the closing node.
  const double total = chord[m - 1] + polar_chord(r[m - 1], phi[m - 1], r[0], phi[0]);
  for (int k = 0; k < m; ++k) chord[k] = core::kTwoPi * chord[k] / total;
  periodic_spline_init(m, chord, r, r_deriv, core::kTwoPi, "off", status);
  if (status != 0) return;
  // phi gains a full turn over the curve and so is not periodic; it gets an ordinary spline with m
  // + 1 nodes. Its last parameter value, chord[m], is set by periodic_spline_init when that
  // appends the closing node, so the periodic setup must run first.
  phi[m] = phi[0] + core::kTwoPi;
  piecewise_spline_init(m + 1, chord, phi, phi_deriv, "off", status);
  if (status != 0) return;
  for (int j = 1; j <= n; ++j) weights(j) = core::kTwoPi / n;
  for (int j = 1; j <= n; ++j) {
    double rv[3] = {0, 0, 0}, pv[3] = {0, 0, 0};
    // Starts at 0 and stops one step short of 2 pi, so the closing point is not counted twice.
    const double t = (j - 1) * core::kTwoPi / n;
    periodic_spline_calc(m + 1, chord, r, r_deriv, core::kTwoPi, t, order, rv[0], rv[1], rv[2], status);
    if (status != 0) return;
    spline_calc(m + 1, chord, phi, phi_deriv, t, order, pv[0], pv[1], pv[2], status);
    if (status != 0) return;
    store_polar_point(j, order, rv, pv, points);
  }
}

}  // namespace vexil::numlib
