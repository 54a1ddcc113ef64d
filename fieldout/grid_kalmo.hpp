// fieldout/grid_kalmo.hpp — the text grid file of a grid object: the module's
// one control record for writing (one grid file is written at a time), filled
// at the opening call with the header lines and handed with every partition
// to the grid file body of the field library; and the reading of a grid file
// back into the object's own control record and beam data. Main thread only.
#pragma once
#include <string>

#include "fieldlib/field_record.hpp"
#include "fieldlib/grid_file.hpp"

namespace vexil::fieldout {

fieldlib::grid_io& grid_io_module();
// partition 0 opens (mode 3 new file, 2 add to the file), 1..n writes that
// partition of the record, larger closes. source: its name goes into the header.
int grid_kalmo_io(int slot, int partition, int mode, fieldlib::field_type& record, int source);
// The same for reading the file file_name back into the record.
int grid_kalmo_in(int slot, int partition, const std::string& file_name, fieldlib::field_type& record);

}  // namespace vexil::fieldout
