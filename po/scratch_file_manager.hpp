// po/scratch_file_manager.hpp — the stored currents of one po object at one
// frequency and beam, point by point. A build copies the face blocks and edge
// blocks of that frequency and beam from the object's currents file into an
// unnamed scratch file (the newest layout, through the currents-file
// serialiser); requests then read the scratch file forward, rewinding it only
// when a request goes back. When the set a get-currents run kept in memory
// stands for the currents file (po/current_set.hpp), the build takes the
// blocks from that set instead and writes no scratch file.
//
// A build holds while the object, frequency and beam, the currents file's
// name and stamp, the object's initialisation and the kept set's generation
// are the ones it was made under; any change builds anew.
//
// Stored points are numbered from 1: the PO points of the faces in their
// order, then the PTD points of the edges in theirs.
//
// Module state for the run (one object, frequency and beam at a time).
// Main thread only.
#pragma once
#include <complex>
#include <cstdint>

#include "core/vectors.hpp"

namespace vexil::po {

// The object, frequency and beam whose stored points are asked for.
// freq_obj 0 stands for the object's own frequency.
struct StoredRequest {
  int obj_no = 0;
  int slot = 0;
  int freq_obj = 0;
  int freq_index = 1;
  int beam_index = 1;
};

// One stored point in global axes, with the wave number of its frequency.
// kind 1 (PO) fills position, normal (as stored; zero when none is) and the
// currents j, m; kind 2 (PTD) fills position, the edge frame a1 (face
// direction), a2 (face normal), a3 (tangent), the element count and the wedge
// factor. kind 0: no such point (a number above the count).
struct StoredPoint {
  int kind = 0;
  double ak = 0.0;
  core::Vec3 position{};
  core::Vec3 normal{};
  core::CVec3 j{}, m{};
  core::Vec3 a1{}, a2{}, a3{};
  int n_elements = 0;
  double wedge = 0.0;
};

// One element of a PTD point: incidence angles s0, s1, strip lengths s2, s3,
// and the weighted currents c0, c1.
struct StoredElement {
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  std::complex<double> c0{}, c1{};
};

// Makes sure the build holds the request and answers its stored-point count.
// 0, or 1 after a FATAL from "SCRATCH_FILE_MANAGER" (as for the two below).
int stored_point_count(const StoredRequest& request, std::int64_t& n_points);
// As stored_point_count, then stored point v >= 1 (kind 0 above the count).
int stored_point(const StoredRequest& request, std::int64_t v, StoredPoint& point);
// Element w (from 1) of the PTD point answered last; nothing else looked at.
int stored_element(int obj_no, std::int64_t w, StoredElement& element);

// Work done so far (tests): builds, rewinds of the scratch file, and reads of
// a partition or an edge from it.
struct ScratchCounters {
  int builds = 0;
  int rewinds = 0;
  int reads = 0;
};
ScratchCounters scratch_file_counters();
// Forgets the remembered build and the check-method task (tests).
void scratch_file_reset();

}  // namespace vexil::po
