// fieldout/field_storage_data.hpp — the data module of the field output
// objects: the field record of the running field computation (`field_data`,
// sized once at the largest partition and reused), its work arrays, the
// working EDX description, and the sizing of an object's partition and
// truncation lists. Main thread only.
#pragma once
#include <complex>
#include <vector>

#include "fieldlib/cut_file.hpp"
#include "fieldlib/edi_data.hpp"
#include "fieldlib/field_record.hpp"

namespace vexil::fieldout {

// Points of a line (cut or grid row) that belong to the field.
struct TruncationData {
  bool truncated = false;
  int n_trunc_lines = 0;
  std::vector<int> line_first;  // per line: first point (1 full line, 0 empty)
  std::vector<int> line_last;   // per line: last point (line length full, -1 empty)
};

// The field record of the running computation and its state.
fieldlib::field_type& field_data();
bool field_data_allocated();
const std::vector<std::complex<double>>& field_work_double();  // f_c: 3 x capacity
const std::vector<std::complex<float>>& field_work_single();   // f_c_s: 3 x capacity
fieldlib::edi_data& edif();  // working EDX description

// field_data and the work arrays hold at least n points; they only grow (n = 0
// frees and leaves capacity 0). 0, or 1 after a FATAL.
int field_storage_allocate(int n);
// Partition lists of n entries (capacity = n); 0 or 1 (no message).
int field_storage_partition_realloc(int n, fieldlib::partition_data& partitions);
// Truncation lists of n entries (n_trunc_lines = n); 0 or 1 (no message).
int field_storage_truncation_realloc(int n, TruncationData& truncation);
// All four arrays of record (aux included) of exactly n points.
int field_storage_allocate_field_data(int n, fieldlib::field_type& record);

// target := source: every scalar, and each array the source holds, resized to
// the source's capacity (arrays the source lacks stay as they are). 0, or 1
// after a FATAL when an allocation fails.
int field_storage_copy_field_data(const fieldlib::field_type& source, fieldlib::field_type& target);

void field_storage_data_reset();  // a new run, tests

}  // namespace vexil::fieldout
