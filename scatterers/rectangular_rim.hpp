// scatterers/rectangular_rim.hpp — the rim kind `rectangular_rim` (kind code 4):
// a rectangle of side lengths 2 h_x by 2 h_y about its centre, rotated by the
// rim rotation. Corner k lies at (+-h_x, +-h_y) in the rotated frame (1: ++,
// 2: -+, 3: --, 4: +-); edge 1 runs from corner 4 to corner 1 (x = +h_x), edge k
// from corner k - 1 to corner k. Main thread only (same-object state).
#pragma once
#include <array>
#include <string>
#include <vector>

#include "numlib/int_points.hpp"

namespace vexil::scatterers {

struct RectangleData {
  double half_side_x = 0.0;                 // h_x, metres
  double half_side_y = 0.0;                 // h_y, metres
  std::array<double, 4> corner_angles{};    // alpha, pi - alpha, pi + alpha, 2 pi - alpha
  bool side_lengths_defined = false;
};

int rectangular_rim_create(int obj_no, const std::string& name, const std::string& cls, int slot);
int rectangular_rim_del(int obj_no, const std::string& cls, int slot);
// Reads "centre", "rotation" and "side_lengths"; every complete set recomputes and
// rewrites the limits.
int rectangular_rim_set(int obj_no, const std::string& name, const std::string& cls);
// Always all three values, whatever nder.
int rectangular_rim_calc(int slot, double phi, int nder, bool same_object, double& rho,
                         double& drho, double& d2rho);
int rectangular_rim_corners(int obj_no, std::array<std::array<double, 2>, 4>& corners);
int rectangular_rim_section_angles(int obj_no, int edge, double& phi_start, double& phi_end);
// Edge lengths (2 h_y, 2 h_x, 2 h_y, 2 h_x) and their sum.
int rectangular_rim_length(int slot, double& total, std::vector<double>& lengths);
// n Gauss-Legendre points on the straight edge (weights in metres, unit tangent).
int rectangular_rim_int_points(int slot, int edge, int n, int nder, numlib::PointTable& points,
                               numlib::WeightArray& weights);

}  // namespace vexil::scatterers
