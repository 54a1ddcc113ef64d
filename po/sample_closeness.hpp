// po/sample_closeness.hpp — how close the points of a near-field request come
// to the current samples that radiate to them, in units of the samples' own
// spacing. The radiation integral sums the samples as points: a field point
// much closer to a sample than the samples are to one another gets that one
// sample's near-field terms (1/s^3) where its cell's integral is meant. Two
// objects that touch (faces of a dihedral sharing an edge) always come that
// close, whatever their grids; objects apart never do.
//
// Pure functions of their arguments, called on the main thread outside the
// parallel loops; the cost is linear in the samples and the points.
#pragma once
#include <vector>

#include "core/vectors.hpp"

namespace vexil::po {

struct FaceBlock;  // po/current_set.hpp

// A point within this fraction of a sample's spacing is close to it. Within a
// quarter of the spacing one sample's point value is some four times what
// its cell's integral gives there (a cell of side h seen from h/4: 64/h
// against about 15/h), so the sum there is no integral any more; farther than
// the spacing the error falls as (h/d)^2 and is part of the grid error the
// convergence controls. Touching faces come within 0.04 to 0.15 of the
// spacing (a face's first Gauss node lies about 1.45/n^2 of a side from its
// edge, the spacing along the edge is about 1/n of it), objects apart within
// many spacings, so the test does not hang on the value.
inline constexpr double kCloseFraction = 0.25;

// The spacing of each sample of a face's blocks (in running-number order,
// all of one face): the larger of its distances to its nearest neighbours
// in the two grid directions, running numbers k-1 / k+1 and k-po2 / k+po2
// (the grid points are numbered row after row of po2 points; a polar grid's
// rings hold about po2 points), the second at most four times the first;
// only the first direction when po2 <= 1. A sample with no neighbour in the
// blocks gets 0. Indexed as the blocks' samples, one after another.
std::vector<double> sample_spacings(const FaceBlock* const* blocks, int n_blocks, int po2);

// True when one of the first n_points points lies closer to a sample of the
// blocks than fraction times that sample's spacing (sample_spacings).
bool samples_near_points(const FaceBlock* const* blocks, int n_blocks, int po2, const std::vector<core::Vec3>& points,
                         int n_points, double fraction = kCloseFraction);

// While a watch is on, every request for the near field of stored currents
// notes the source whose samples come close to the request's points.
void closeness_watch_begin();
bool closeness_watch_on();
bool closeness_watch_has(int source_obj);
void closeness_watch_note(int source_obj);
// The sources noted since the watch began, in the order first noted; ends the watch.
std::vector<int> closeness_watch_end();

}  // namespace vexil::po
