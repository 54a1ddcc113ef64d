// po/ptd_edge_currents.hpp — the edge-current step of a get-currents run: for
// every PTD edge of the currents file, its PTD points, the incident field of
// each source there, the incidence angles in the edge frame, the strip lengths
// and w (E . t), w (H . t), written as the edge's block of the currents file
// (sources given as rays through ray_ptd).
//
// Main thread only; the point and element records are kept between calls.
#pragma once
#include "po/get_currents_run.hpp"

namespace vexil::po {

// Edge blocks of the run's frequency and beam. 0, or the failing call's status
// (each failing call has reported its own error; the driver adds its FATAL).
int ptd(CurrentsRun& run);

// Forgets the kept records (tests).
void ptd_reset();

}  // namespace vexil::po
