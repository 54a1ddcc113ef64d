// numlib/int_points.cpp — point sets on segments, circles and polar curves, and
// the Gauss-Legendre rule on [-1, 1] cached for the last order asked for.
#include "numlib/int_points.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numlib/quadrature.hpp"

namespace vexil::numlib {
namespace {

// Cache of the Gauss-Legendre rule (main thread only).
std::vector<double> cache_x, cache_w;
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
    const double phi = points(1, i), r = points(2, i), r1 = points(3, i), r2 = points(4, i);
    const double c = std::cos(phi), s = std::sin(phi);
    points(1, i) = centre[0] + r * c;
    points(2, i) = centre[1] + r * s;
    if (mode != 0) {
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

}  // namespace vexil::numlib
