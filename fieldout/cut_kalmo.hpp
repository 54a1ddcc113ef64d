// fieldout/cut_kalmo.hpp — the text cut file of a cut object: the module's one
// control record for writing (one cut file is written at a time), filled at the
// opening call and handed with every partition to the cut file body of the
// field library; and the reading of a cut file back into an object's own
// control record. Main thread only.
#pragma once
#include "fieldlib/cut_file.hpp"
#include "fieldlib/field_record.hpp"

namespace vexil::fieldout {

// The module's control record of the cut file being written.
fieldlib::cut_io& cut_io_module();
// partition 0 opens (mode 3 new file, 2 add to the file), 1..n writes that
// partition of the record, larger closes. source: for the "Beams" parameter (-1 none).
int cut_kalmo_io(int slot, int partition, int mode, fieldlib::field_type& record, int source = -1);
// The same for reading the file file_name back into the record.
int cut_kalmo_in(int slot, int partition, const std::string& file_name, fieldlib::field_type& record);

}  // namespace vexil::fieldout
