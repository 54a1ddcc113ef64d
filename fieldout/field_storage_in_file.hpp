// fieldout/field_storage_in_file.hpp — reading the field an object stored in
// its output file back into a field record, with the partition protocol of
// the writing side: partition 0 opens, 1..n_partitions reads one partition of
// one frequency and one beam, above closes. The text cut and grid files go to
// the kinds' readers; EDI files are read here in the blocks the EDX writer
// wrote. The temporary-file form first moves the object's file aside, so that
// its name is free for a new file while the old field is read; a moved file
// that no new file replaced goes back under its name at the end of the run.
// Failures give status 1 and one FATAL against the object.
// Main thread only (one file read at a time; process-wide reader state).
#pragma once
#include "fieldlib/field_record.hpp"

namespace vexil::fieldout {

// By format and kind; source: for the beam count of the EDX layout (0 none).
// The close of an EDI file makes the object's output-file summary entry.
int field_storage_in_file(int slot, int partition, int freq_index, int beam_index, fieldlib::field_type& record,
                          int source);
// The EDI reader: fills the first N_COMPONENTS components of e (e_h 1) or h.
int field_storage_in_file_edi(int partition, int freq_index, int beam_index, fieldlib::field_type& record, int slot,
                              int source);
// Partition 0 moves the object's file to a new temporary name; every call
// reads from that file with no source.
int field_storage_in_temp_file(int slot, int partition, int freq_index, int beam_index, fieldlib::field_type& record);

}  // namespace vexil::fieldout
