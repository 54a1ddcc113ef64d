// po/po_currents_loops.hpp — the per-point loop that turns the incident field
// of one partition into PO surface currents, in place: J = 2c (n x H) into H,
// M = -2c (n x E) into E, and the power each point takes from the incident
// field, ½ Re(J . conj(E)). The loop is parallel over points, each iteration
// writes only its own point, and the power is summed afterwards in point
// order, so the result does not depend on the number of threads.
//
// Safe to call from the main thread only (it opens its own parallel region,
// with no more threads than the points fill); the loop body allocates nothing
// and reports nothing; workers count their finished points and the team's
// main thread alone hands on the time estimate.
#pragma once
#include <vector>

#include "fieldlib/field_record.hpp"
#include "po/loop_timing.hpp"

namespace vexil::po {

// Points 0..n-1 of the record: normals in aux, incident E and H in e and h.
// electric: form J; magnetic: form M; power: return ½ Σ Re(J . conj(E)) (E must
// hold the incident field), else 0. scratch holds the per-point powers.
double form_po_currents(fieldlib::field_type& record, int n, double c, bool electric,
                        bool magnetic, bool power, std::vector<double>& scratch, const LoopTiming& timing = {});

}  // namespace vexil::po
