// po/current_field.hpp — the field of a po object's stored currents at the
// points of a field record: the wanted frequency and beam are copied once out
// of the currents file into a private scratch file (reused while the object,
// frequency, beam and currents stay the same), then radiated partition by
// partition with the radiation integral.
//
// Main thread only; the radiation integral runs the parallel loop.
#pragma once
#include <complex>

#include "fieldlib/field_record.hpp"

namespace vexil::po {

// Adds factor x the field of the stored currents; listings_off (odd part) keeps
// the result file free of listings. 0, or 1 after a FATAL from "CURRENT_FIELD".
int current_field(int obj_no, int slot, int freq_index, int beam_index, std::complex<double> factor,
                  fieldlib::field_type& record, int part);
// Number of copy phases run so far (tests of the reuse).
int current_field_copies();
void current_field_reset();  // closes the scratch file and forgets the copy (tests)

}  // namespace vexil::po
