// po/current_field.hpp — the field of a po object's stored currents at the
// points of a field record. The load phase walks the object's currents file
// once (header checks, listings) and keeps the wanted frequency and beam as
// current-set blocks in the global frame; the radiation phase radiates them
// partition by partition with the radiation integral. A second request for the
// same object, frequency and beam loads nothing while no new currents were
// written. The set a get-currents run kept in memory is radiated in place,
// with no copy. Currents larger than the memory budget (po/current_set.hpp) are
// not kept: each radiation streams them partition by partition from the
// file, with the same field bit for bit.
//
// The loaded currents are the process-wide cache of this module. Main thread
// only; the radiation integral runs the parallel loops.
#pragma once
#include <complex>
#include <cstddef>

#include "fieldlib/field_record.hpp"
#include "po/current.hpp"
#include "po/current_set.hpp"

namespace vexil::po {

// Adds factor x the field of the stored currents; listings_off (odd part) keeps
// the result file free of listings. 0, or 1 after a FATAL from "CURRENT_FIELD".
int current_field(int obj_no, int slot, int freq_index, int beam_index, std::complex<double> factor,
                  fieldlib::field_type& record, int part);
// Adds factor x the field that the currents of one frequency and beam (global
// frame) radiate at wave number k, faces then edges, into the caller's record
// (points in, field out); n_gaps only chooses the timer label of an edge, the
// face numbers (face f of the beam shown as face_nos[f - 1], f when absent) and
// the data kind (1 currents, 2 plane-wave expansion) the timer label of a face.
// 0, or 1 after a FATAL (a near-field point on a sample or a PTD point).
int current_set_field(int obj_no, const BeamCurrents& beam, double k, std::complex<double> factor,
                      fieldlib::field_type& record, int n_gaps = 0, const std::vector<int>& face_nos = {},
                      int data_kind = 1);
// The WARNING of "CHECK_METHOD" when the stored counts of face, edge and gap
// blocks hold currents the object's method does not use, or lack PTD elements
// or PO currents that it asks for beside the other kind; true when it warned.
bool current_check_method(int obj_no, const CurrentRecord& cur, int n_faces, int n_edges, int n_gaps);
// Number of load phases run so far (tests of the reuse).
int current_field_copies();
// True when the last load went over the budget and the field is streamed from the file.
bool current_field_streamed();
void current_field_reset();  // forgets the loaded currents (tests)
// Frees the currents loaded from a file and forgets the view of a kept set
// (the count of load phases stays); the next request loads again.
void current_field_drop_loaded();
// Memory held by the currents the last load took from a file (face blocks
// and edges); 0 for a set radiated where it is kept, or streamed.
std::size_t current_field_loaded_bytes();

}  // namespace vexil::po
