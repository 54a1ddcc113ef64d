// fieldout/field_storage_edi.hpp — EDX output of a field storage: the writer
// of the object's EDI file (a new file, or the field added to the field of an
// existing file), partition by partition in rectangular blocks of the
// (column, line) plane; the EDX classes of the object, the check that an
// existing file holds the same field, and the reordering of domain lists.
// Main thread only (one EDI output file open at a time).
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "fieldlib/edi_data.hpp"
#include "fieldlib/field_record.hpp"
#include "fieldout/field_storage.hpp"

namespace vexil::fieldout {

// partition 0 opens (mode 3 new file, 2 add), 1..n_partitions writes one
// partition of one frequency and beam, above closes. 0, or 1 after a FATAL.
int field_storage_io_file_edi(int partition, int freq_index, int beam_index, fieldlib::field_type& record,
                              int slot, int mode, int source);
// Closes the open file without saving what this source wrote (after a failure).
void field_storage_io_file_edi_abandon();
// After a failed open of an existing EDI file: the line saying what is wrong
// with it when the reader found a number too long or values missing, else "".
std::string edi_open_failure_line();
int field_storage_edi_classes(const FieldStorageRecord& record, fieldlib::edi_data& edi,
                              const std::optional<std::string>& tag = std::nullopt);
int field_storage_polarization_class(const FieldStorageRecord& record, int& pol_class);
// 0 when the field of the file (lists in the order of its component variable)
// matches edif; 1 after a FATAL from "FIELD_STORAGE_ADD_CHECK".
int field_storage_add_check(int d, int rank, const std::vector<int>& classes, const std::vector<int>& sizes,
                            const std::vector<std::string>& names);
// Name i and size i become the former ones number perm[i] (1-based).
void domain_swopper(int n, const std::array<int, 6>& perm, std::vector<std::string>& names, std::vector<int>& sizes);

// One rectangular block of a partition: columns c..e of lines l..l1, starting
// at point o (1-based) of the partition.
struct EdiBlock {
  int c, e, l, l1, o;
};
// The blocks of partition p (lines without points make none).
std::vector<EdiBlock> field_storage_edi_blocks(const FieldStorageRecord& r, int p);

}  // namespace vexil::fieldout
