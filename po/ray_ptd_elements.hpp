// po/ray_ptd_elements.hpp — PTD elements of a source whose field comes as rays:
// at one PTD point every ray gives one element (incidence angles in the edge
// frame, strip lengths, w (E . t), w (H . t)), written to the currents file as
// an element set of that point. Rays are fetched in batches of at most 10000.
//
// Main thread only (called inside the edge-current step).
#pragma once
#include "po/get_currents_run.hpp"
#include "scatterers/scatterer_geometry.hpp"

namespace vexil::po {

// Largest ray batch of one ray-field call.
inline constexpr int kRayBatch = 10000;

// Elements of the rays of source s (1-based) at point i (1-based) of edge `edge`.
// first_call is handed to the strip-length query; with strips_constant the
// strip lengths la, lb (held by the edge step) serve every ray. 0, or 1 (and
// run.status 1) after a failing call that reported its own error.
int ray_ptd(CurrentsRun& run, const scatterers::PtdPoint& points, int edge, int i, int s, bool first_call,
            bool strips_constant, double la, double lb);

// Frees the ray batch (tests).
void ray_ptd_reset();

}  // namespace vexil::po
