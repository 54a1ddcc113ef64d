// po/ptd_field.hpp — the PTD edges' share of the field of a po object: pass 1
// goes over the edge blocks of one frequency and beam in the currents file and
// copies them to the write side of the currents-file record (the caller's
// scratch file), listing them on request; pass 2 reads the copies back and
// radiates their elements into the caller's field record, in chunks of the
// element buffer's capacity, through ptd_int.
//
// Main thread only; the radiation loop inside ptd_int is parallel.
#pragma once
#include <complex>

#include "fieldlib/field_record.hpp"
#include "po/current_file.hpp"
#include "po/ptd_radiation_loops.hpp"

namespace vexil::po {

// pass 1 (copy, list) or 2 (radiate) of the object obj_no whose currents are
// stored in coordinate system coor_sys (0 global). 0, or 1 after a FATAL from
// "PO_FIELD" (a field point on a PTD point included).
int po_field(int obj_no, int pass, std::complex<double> factor, int coor_sys, double k, CurFile& cf,
             PtdElementBuffer& buffer, fieldlib::field_type& record, bool list);

// Forgets the kept point records (tests).
void po_field_reset();

}  // namespace vexil::po
