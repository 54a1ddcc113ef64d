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
#include <cstdint>
#include <string>
#include <vector>

#include "fieldlib/field_record.hpp"
#include "po/current_set.hpp"
#include "po/loop_timing.hpp"

namespace vexil::po {

// Points 0..n-1 of the record: normals in aux, incident E and H in e and h.
// electric: form J; magnetic: form M; power: return ½ Σ Re(J . conj(E)) (E must
// hold the incident field), else 0. scratch holds the per-point powers.
double form_po_currents(fieldlib::field_type& record, int n, double c, bool electric,
                        bool magnetic, bool power, std::vector<double>& scratch, const LoopTiming& timing = {});
// The same loop, leaving the power of point i in scratch[i] (when power) for a
// caller that sums them block by block.
void form_po_currents_points(fieldlib::field_type& record, int n, double c, bool electric, bool magnetic,
                             bool power, std::vector<double>& scratch, const LoopTiming& timing = {});

// The face blocks of consecutive ranges of a record: blocks[b] gets points
// offsets[b] .. offsets[b + 1] - 1 (positions, normals, J from h and M from e as
// current_type asks), as face_block_from_record gives them for a record that
// holds that range alone. The blocks' memory is reserved on the calling
// thread (a block without arrays first takes those of a block the last run
// left, current_set_reuse_block); the team sizes and fills them, each thread
// its own blocks, writing every sample.
void face_blocks_from_record(const fieldlib::field_type& record, const std::vector<int>& offsets,
                             int current_type, std::vector<FaceBlock>& blocks);
// form_po_currents_points over points offsets[0] .. offsets.back() - 1 and
// then face_blocks_from_record (electric currents unless current_type is 2,
// magnetic unless it is 1), in one region: each thread forms the currents of
// its blocks' points and fills those blocks. For a record whose currents are
// stored as they are formed (no change of frame in between).
void form_po_currents_into_blocks(fieldlib::field_type& record, const std::vector<int>& offsets, double c,
                                  int current_type, bool power, std::vector<double>& scratch,
                                  std::vector<FaceBlock>& blocks, const LoopTiming& timing = {});
// The currents-file bytes of blocks[0 .. n_blocks) into bytes[b], sized first
// on the calling thread, then encoded in parallel over the blocks.
void encode_face_blocks(const std::vector<FaceBlock>& blocks, int n_blocks, int current_type,
                        std::vector<std::string>& bytes);
// Sets E (when with_e) and H of points 0 .. n-1 of the record to zero, in parallel.
void clear_incident_field(fieldlib::field_type& record, int n, bool with_e);

}  // namespace vexil::po
