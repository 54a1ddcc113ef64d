// core/smallest_ball.hpp — the smallest circle around points in the plane and
// the smallest sphere around points in space (move-to-front with pivoting over
// a support basis of at most d + 1 points, one routine for both dimensions).
// Each call works on its own copy of the points and keeps no state: safe
// inside parallel loops.
//
// Thread contract: no state: safe from any thread, inside parallel loops too.
#pragma once
#include <array>

namespace vexil::core {

// Smallest circle around the n points (x, y). For n < 1 there is no circle:
// centre (0, 0) and radius -1. The caller's points are not changed.
void minimum_circle(int n, const std::array<double, 2>* points, std::array<double, 2>& centre,
                    double& radius);
// Smallest sphere around the n points (x, y, z); n < 1: centre 0 and radius -1.
void minimum_sphere(int n, const std::array<double, 3>* points, std::array<double, 3>& centre,
                    double& radius);

// The square of n (a placeholder entry nothing calls).
int cuda_dummy_gpupo(int n);

}  // namespace vexil::core
