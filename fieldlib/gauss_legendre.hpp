// fieldlib/gauss_legendre.hpp — the Gauss-Legendre rule of the integration grids
// and the share of edge integration points among the edges of a scatterer.
//
// Thread contract: the Gauss-Legendre rule is safe from any thread; the share
// of edge points keeps its result in module state and is main-thread only.
#pragma once
#include <vector>

namespace vexil::fieldlib {

// n-point Gauss-Legendre rule on [-1, 1] into x[0..n-1], w[0..n-1], nodes ascending;
// n = 0 leaves both untouched. Re-entrant, no allocation.
void grule(int n, double* x, double* w);
// Shares total points among the m edges in proportion to their lengths (at least 4 per
// edge; total raised to 4m when smaller, with a note in the result file). Returns 0, or
// 1 (FATAL under "DISTRIBUTE_POINTS", addressed to obj_no) when m < 1, the total edge
// length is not a positive finite number, or the work arrays cannot be allocated.
int distribute_points(int obj_no, int total, int m, const double* lengths, int* counts);

}  // namespace vexil::fieldlib
