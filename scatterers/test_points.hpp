// scatterers/test_points.hpp — the test points of the PO automatic convergence
// on a scatterer: the points of the coarse PO grid with which the convergence
// of every face starts, in global coordinates. Main thread only.
#pragma once
#include <vector>

#include "core/vectors.hpp"

namespace vexil::scatterers {

// Appends the test points of every face of the scatterer to list (earlier points
// keep their place); the frequency object gives the shortest wavelength.
int test_points(int obj_no, int frequency_obj_no, std::vector<core::Vec3>& list);

}  // namespace vexil::scatterers
