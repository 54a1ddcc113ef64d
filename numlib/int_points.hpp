// numlib/int_points.hpp — integration point sets on plane curves (segments,
// circles, polar curves) and the cached Gauss-Legendre rule on [-1, 1].
// The cache makes gauss_legendre_distrib_unit and int_points_line main-thread only.
#pragma once
#include <vector>

namespace vexil::numlib {

// Point table of a set: 6 rows (x, y, dx/dt, dy/dt, d2x/dt2, d2y/dt2) by cols
// columns; rows and columns are 1-based, column-major storage.
struct PointTable {
  bool allocated = false;
  int rows = 0;
  int cols = 0;
  std::vector<double> v;
  double& operator()(int row, int col) { return v[static_cast<std::size_t>(col - 1) * rows + (row - 1)]; }
  double operator()(int row, int col) const { return v[static_cast<std::size_t>(col - 1) * rows + (row - 1)]; }
  void allocate(int nrows, int ncols);  // releases and allocates nrows x max(ncols, 0)
  void release();
};

// Weights of a set, 1-based.
struct WeightArray {
  bool allocated = false;
  std::vector<double> v;
  double& operator()(int i) { return v[static_cast<std::size_t>(i - 1)]; }
  double operator()(int i) const { return v[static_cast<std::size_t>(i - 1)]; }
  int size() const { return static_cast<int>(v.size()); }
};

// One integration point set: the points and their weights (in units of t).
struct IntPoints {
  PointTable points;
  WeightArray weights;
};

// Makes points (exactly 6 rows) and weights large enough for n points; reuses them when they are.
void int_points_array_allocation(int n, PointTable& points, WeightArray& weights);
// n-point Gauss-Legendre rule on [-1, 1], nodes ascending, into x[0..n-1], w[0..n-1];
// cached for the last order. Returns 1 for n < 1 (nothing touched), else 0.
int gauss_legendre_distrib_unit(int n, double* x, double* w);
// n Gauss-Legendre points on the segment p1-p2 (t = arc length); tangent != 0 fills rows 3-6.
// Returns 1 for n < 1 or a segment of zero length.
int int_points_line(int n, int tangent, const double p1[2], const double p2[2], PointTable& points,
                    WeightArray& weights);
// n equally spaced points on a circle from angle 0 counter-clockwise (t = angle);
// mode 0 rows 1-2, 1 adds rows 3-4, other values rows 3-6. Returns 1 for n < 1.
int int_points_circle(int n, int mode, const double centre[2], double radius, PointTable& points,
                      WeightArray& weights);
// Converts in place n polar points (rows: angle, r, dr/dphi, d2r/dphi2) about centre
// into Cartesian points with derivatives (mode as for the circle). Returns 1 for
// n < 1 or an unsuitable table.
int int_points_curve_rp(int n, int mode, const double centre[2], PointTable& points);

// Order held in the Gauss-Legendre cache (0 before the first computation).
int gauss_legendre_cached_order();
// Number of times the cached rule was actually computed (for checking the cache).
long gauss_legendre_compute_count();

// ---- point sets on curves made of pieces (main thread only: module work arrays) ----
// Divides n points among the m segments of lengths l in proportion to length,
// at least one point first, then surplus points taken from the most densely
// covered segments (possibly down to 0). counts is sized to m. n < 1 or m < 1:
// nothing written.
void distribute_points(int n, int m, const std::vector<double>& l, std::vector<int>& counts);
// n Gauss-Legendre points along the open polyline through the corners (x, y),
// divided among its segments by length; tangent != 0 fills rows 3-6 with each
// segment's unit direction. Weights are arc lengths. status 0 / 1.
void int_points_lin_segments(int n, int tangent, const std::vector<double>& x,
                             const std::vector<double>& y, PointTable& points,
                             WeightArray& weights, int& status);
// Polar point (r, phi, r', phi', r'', phi'') to (x, y, x', y', x'', y''); order
// <= 0 writes x, y; 1 adds the first derivatives; >= 2 the second too.
void rp_2_xy(int order, const double polar[6], double xy[6]);
// n Gauss-Legendre points on the open spline curve through the m polar nodes
// (r, phi), in a chord-length parameter on [-1, 1]; order as for rp_2_xy.
void int_points_pw_spline_rp(int n, int order, int m, const std::vector<double>& r,
                             const std::vector<double>& phi, PointTable& points,
                             WeightArray& weights, int& status);
// n equally spaced points (weights 2 pi / n) on the closed spline curve through
// the m polar nodes; appends the closing nodes to r and phi (grown to m + 2).
void int_points_per_spline_rp(int n, int order, int m, std::vector<double>& r,
                              std::vector<double>& phi, PointTable& points, WeightArray& weights,
                              int& status);

}  // namespace vexil::numlib
