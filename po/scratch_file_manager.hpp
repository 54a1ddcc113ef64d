// po/scratch_file_manager.hpp — the stored currents of one po object at one
// frequency and beam, point by point. A build copies the face blocks and edge
// blocks of that frequency and beam from the object's currents file into an
// unnamed scratch file (the newest layout, through the currents-file
// serialiser); requests then read the scratch file forward, rewinding it only
// when a request goes back.
//
// Stored points are numbered from 1: the PO points of the faces in their
// order, then the PTD points of the edges in theirs.
//
// Module state for the run (one object, frequency and beam at a time).
// Main thread only.
#pragma once
#include <complex>
#include <cstdint>

namespace vexil::po {

// Number of real and complex values a stored point fills.
inline constexpr int kScratchReals = 14;
inline constexpr int kScratchComplex = 6;

// point 0: makes sure the scratch file holds (obj_no, freq_index, beam_index)
// and answers the point count. point v >= 1: as for 0, then stored point v:
// kind 1 (PO: reals 1-3 position, 4-6 normal as stored; complex 1-3 J, 4-6 M)
// or 2 (PTD: reals 1-3 position, 4-6 a1, 7-9 a2, 10-12 a3, 13 element count,
// 14 wedge factor), in global axes, with wave number ak; a number above the
// count answers kind 0. point -w: element w of the PTD point answered last
// (reals 1-4 s0..s3, complex 1-2 c0, c1), nothing else looked at. freq_obj 0
// stands for the object's own frequency. kind is 0 unless a point is
// answered. 0, or 1 after a FATAL from "SCRATCH_FILE_MANAGER".
int scratch_file_manager(int obj_no, int slot, int freq_obj, int freq_index, int beam_index, std::int64_t point,
                         std::int64_t& n_points, int& kind, double& ak, double* reals,
                         std::complex<double>* complexes);

// Work done so far (tests): builds of the scratch file, rewinds, and reads of
// a partition or an edge from it.
struct ScratchCounters {
  int builds = 0;
  int rewinds = 0;
  int reads = 0;
};
ScratchCounters scratch_file_counters();
// Forgets the remembered object, frequency and beam and the check-method task (tests).
void scratch_file_reset();

}  // namespace vexil::po
