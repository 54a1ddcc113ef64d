// scatterers/parallelogram_grid.hpp — the integration services of the plate
// face: the Gauss-Legendre PO grid with its area-weighted normals, partition by
// partition; the Gauss-Legendre points of the four edges; the length of a PTD
// strip from an edge point across the face; the four edge lengths. All in the
// scatterer's own coordinate system (the strip lengths take and keep global
// points); the scatterer level carries the results to global coordinates.
//
// Main thread only: the quadrature rules, the prepared grid and the strip
// set-up of the last edge are module state.
#pragma once
#include <cstdint>
#include <vector>

#include "core/vectors.hpp"
#include "scatterers/scatterer_geometry.hpp"

namespace vexil::scatterers {

// Partition 0 sets up the grid of nx x ny points (counts and bounds, no
// points); partition p = 1 .. n_partitions then fills the points of p. A
// capacity below 1, a partition outside 1..n_partitions, or a partition call
// before the set-up of the same object and counts are refused.
int parallelogram_po_grid(int slot, int nx, int ny, std::int64_t partition, PoGridData& grid);
// The points.n points of edge 1..4, running from its start corner to its end corner.
int parallelogram_ptd_points(int obj_no, int slot, int edge, PtdPoint& points);
// Length of the strip from the edge point (global) across the face at angle M
// (radians, 0 along the edge towards its start corner). same_object reuses the
// edge set-up of the previous call without looking at edge or direction.
int parallelogram_strip_lengths(int obj_no, int slot, int edge, const core::Vec3& point,
                                const core::Vec3& edge_direction, double strip_angle,
                                bool same_object, double& length);
// The four edge lengths (the list is replaced).
int parallelogram_edge_lengths(int obj_no, int slot, std::vector<double>& lengths);

void parallelogram_grid_reset();  // forgets the rules, the grid set-up and the strip set-up (tests)

}  // namespace vexil::scatterers
