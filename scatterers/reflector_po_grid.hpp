// scatterers/reflector_po_grid.hpp — the PO integration grid of a reflector, in
// its own frame, one partition at a time: Gauss-Legendre rings for smooth rims,
// a Cartesian Gauss-Legendre grid over the rectangular rim. Points carry the
// normal (-dz/dx, -dz/dy, 1) times their area weight, so that sums integrate
// over the surface. Main thread only: the rules and ring counts of the grid in
// preparation are module state, shared by all reflectors.
#pragma once
#include <cstdint>

#include "core/vectors.hpp"
#include "scatterers/scatterer_geometry.hpp"

namespace vexil::scatterers {

// Partition 0 prepares the grid (counts and bounds); partitions 1..P fill points.
int reflector_po_grid(int slot, int po1, int po2, std::int64_t partition, PoGridData& grid);
int reflector_po_grid_simple(int slot, int shape, int po1, int po2, std::int64_t partition,
                             PoGridData& grid);
// Mesh choice: the rim shape code and the mesh kind (always 0, the simple grid);
// with warn the once-per-task centre-hole WARNING of rectangular rims.
int reflector_mesh_type(int slot, int& shape, int& mesh_kind, bool warn);
// Partitions p_first .. p_last of the grid partition 0 prepared, side by side
// into points and normals (the reflector's frame), on one team: for the polar
// grid of an elliptical rim over one paraboloid or hyperboloid, without
// serration. 0 done; -1 nothing done, nothing reported (another grid, or a
// point after the first that fails: po_grid partition by partition reports
// it); 1 after the report of a first point that fails, as po_grid reports it.
int reflector_po_grid_range(int slot, std::int64_t p_first, std::int64_t p_last, const PoGridData& grid,
                            core::Vec3* points, core::Vec3* normals);
void reflector_po_grid_reset();  // forgets the rules and the prepared grid (tests)

}  // namespace vexil::scatterers
