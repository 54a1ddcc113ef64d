// po/current_set.hpp — the currents of a po object as one value: per frequency
// and beam the face blocks of every face (one block per partition, samples in
// structure-of-arrays form: positions, weighted normals, J, M), the face
// coefficients and kinds, the PTD edges with their points and elements, and
// the header data of the currents file (stored name, numbers of the faces,
// edges and gaps, wave numbers, beam names).
//
// get_currents fills a set (the surface step and the PTD step), the currents
// file serialises it (po/current_file.hpp), and the radiation loops read the
// blocks of a set loaded for one frequency and beam.
//
// The values are plain data: a const set may be read from any thread. The
// process-wide cache of the last set a get-currents run left (current_set_keep
// and friends) is main-thread only.
#pragma once
#include <array>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "core/vectors.hpp"
#include "fieldlib/field_record.hpp"
#include "po/current_file.hpp"
#include "po/ptd_radiation_loops.hpp"
#include "scatterers/scatterer_geometry.hpp"

namespace vexil::po {

// Kind of a face: plain PO currents, or a wide gap whose samples are tapered
// by the direction to their normal.
enum class FaceKind { face, wide_gap };
FaceKind face_kind_of(const std::string& kind);

// One partition of a face: the running point numbers first .. last of the
// face and its samples. Arrays that a block does not carry are empty: the
// normals when none are stored, J when the face has magnetic currents only, M
// when electric only. A block stored as all zero keeps first .. last and no
// samples.
struct FaceBlock {
  std::int64_t first = 1, last = 0;
  bool all_zero = false;
  std::vector<double> x, y, z;
  std::vector<double> nx, ny, nz;
  std::array<std::vector<double>, 3> jr, ji, mr, mi;
  int size() const { return static_cast<int>(x.size()); }
  bool normals() const { return !nx.empty(); }
  bool electric() const { return !jr[0].empty(); }
  bool magnetic() const { return !mr[0].empty(); }
  // Sizes the arrays for n samples (normals, J, M as asked), zeros included.
  void resize(int n, bool with_normals, bool with_j, bool with_m);
  // Room for n samples of the arrays resize(n, ...) sizes, none of it written:
  // a later resize within it neither allocates nor moves, so a team may size
  // and fill the blocks (and take their page faults) in parallel.
  void reserve(int n, bool with_normals, bool with_j, bool with_m);
  // Sizes the arrays as resize does, for a caller that writes every value
  // next: samples the arrays held already keep their old values, so arrays of
  // the right size (those of a reused block) are neither zeroed nor moved.
  // Samples past an array's old size are zeroed (std::vector::resize), so a
  // fresh array is written twice; skipping that fill would save some 1-3 ms
  // of the 75 MB of fresh blocks of a 770 000-point pass on one thread (of
  // half a second), too little for arrays of another type.
  void resize_for_overwrite(int n, bool with_normals, bool with_j, bool with_m);
  std::size_t bytes() const;  // memory held by the arrays, unused room included
};

struct FaceCurrents {
  std::string kind = "face";  // as stored, blanks trimmed
  int current_type = 1;       // 1 electric, 2 magnetic, 3 both
  int po1 = 0, po2 = 0;
  int max_points = 0;
  std::array<std::complex<double>, 4> coef{{{1, 0}, {1, 0}, {1, 0}, {1, 0}}};
  std::int64_t n_partitions = 0;  // as stored; blocks holds them unless streamed
  std::vector<FaceBlock> blocks;
  FaceCurrents header() const;  // the same face without its blocks
};

// One PTD edge: its points and, per point, n_elements elements (as stored).
// chunks holds the elements ready for the radiation loop, at most
// kPtdChunk per chunk, in point then element order (filled by the load).
struct EdgeCurrents {
  std::string kind = "edge";
  int number = 0;  // edge number shown with its timer
  int n_points = 0, n_elements = 0;
  scatterers::PtdPoint points;
  PtdElem elements;
  std::vector<PtdElementBuffer> chunks;
  std::size_t bytes() const;  // memory held by the points, elements and chunks
};

// Elements radiated per call of the PTD loop.
inline constexpr int kPtdChunk = 10000;

// The currents of one frequency and one beam.
struct BeamCurrents {
  std::vector<FaceCurrents> faces;
  std::vector<EdgeCurrents> edges;
};

struct CurrentSet {
  int obj_no = 0;
  std::string file;                   // the currents file the set was written to
  int init_time = 0;                  // the object's initialisation the set was made under
  std::string file_stamp;             // current_file_stamp of the file when the set was kept
  int version = kVersion93;           // layout the set was read from
  std::string name;                   // object name stored in the file
  int n_freq = 0, n_beams = 0;
  std::vector<int> face_nos, edge_nos, gap_nos;
  std::vector<double> wave_nos;       // rad/m, one per frequency
  std::vector<std::string> beam_names;
  // (frequency - 1) * n_beams + beam - 1; empty entries while being filled.
  std::vector<BeamCurrents> beams;
  BeamCurrents* at(int freq, int beam);
  const BeamCurrents* at(int freq, int beam) const;
  std::size_t bytes() const;  // memory held by the samples and elements
};

// A face block from the first n points of a record: positions from points,
// normals from aux (when asked), J from h, M from e, as the face's current type.
void face_block_from_record(const fieldlib::field_type& rec, int n, int current_type, bool with_normals,
                            FaceBlock& block);

// Memory budget of a set kept or loaded whole, in bytes: the setting
// VEXIL_CURRENTS_MEMORY_MB when set, else a quarter of the machine's memory.
std::size_t current_set_budget();
void current_set_set_budget(std::size_t bytes);  // 0: back to the default (tests)

// The process-wide cache of the set the last get-currents run left in memory
// (whole: every frequency and beam), one object at a time. The field of
// stored currents radiates a kept set in place; what it loads from a file it
// holds beside the kept set, and the budget bounds the two together.
// Forgetting the set (a new get-currents run starts so) also drops what the
// field loaded, which the new currents make stale.
void current_set_keep(CurrentSet&& set);
// Size and modification time of a file ("" when it does not exist): a kept set
// stands for its file only while the stamp is unchanged.
std::string current_file_stamp(const std::string& name);
const CurrentSet* current_set_kept(int obj_no);  // nullptr when none is kept for it
// Forgetting keeps the arrays of the forgotten set's face blocks (up to a
// bound) for the blocks of the run that follows, so that a run after a run
// (the convergence trials) fills memory it already holds instead of fresh
// pages; what that run does not take back is freed when it ends.
void current_set_forget();
// Gives block (whose arrays are empty) the arrays of a forgotten block when one
// is left; false, block unchanged, when none is. Main thread.
bool current_set_reuse_block(FaceBlock& block);
// Frees the arrays kept for reuse that no block took (the end of every run).
void current_set_free_reusable();
// Memory of the arrays kept for reuse, as FaceBlock::bytes (tests).
std::size_t current_set_reusable_bytes();
// Memory held by the kept set (0 when none is kept), as CurrentSet::bytes.
std::size_t current_set_kept_bytes();
// Changes whenever a set is kept or forgotten: a view of a kept set is valid
// while the number is the one it was taken under.
std::uint64_t current_set_generation();

}  // namespace vexil::po
