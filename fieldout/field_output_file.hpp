// fieldout/field_output_file.hpp — the one entry through which the field
// computation opens (partition 0), writes (1..n) and closes (n + 1) a field
// output object's file, by format and kind; and the abandon path that closes
// it after a failure, leaving the file as it was before the opening.
// Main thread only.
#pragma once
#include "fieldlib/field_record.hpp"

namespace vexil::fieldout {

// mode 3 new file, 2 add; 0, or 1 after a FATAL under "FIELD_STORAGE_IO_FILE".
int field_storage_io_file(int slot, int partition, int freq_index, int beam_index, int mode,
                          fieldlib::field_type& record, int source);
// The output-file summary entry of the object's EDI file (when the summary is
// on): file type and meta data by kind, with the source for the "Beams" entry.
void field_storage_edx_summary_entry(int slot, int source);
// Drops an open, unfinished file of the object (nothing written stays).
void field_storage_io_abandon(int slot);

}  // namespace vexil::fieldout
