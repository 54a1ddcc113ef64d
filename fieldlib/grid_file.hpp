// fieldlib/grid_file.hpp — the body of the text grid file: header at the open,
// one partition of field points per call (new file, addition or read-back),
// then the close.
//
// Thread contract: main thread only (the body keeps its open file in module
// state).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "fieldlib/cut_file.hpp"
#include "fieldlib/field_record.hpp"

namespace vexil::fieldlib {

// Kept points of each row of a truncated grid: entry j - 1 for row j.
struct truncation_data {
  std::vector<int> row_first;  // index of the first kept point of the row (from 1)
  std::vector<int> row_last;   // index of the last kept point of the row
};

// Control record of the grid file body.
struct grid_io {
  int in_unit = -1;        // unit read; -1 closed
  int out_unit = -1;       // unit written; -1 closed
  int mode = 3;            // 1 read, 2 add, 3 new file
  int object_number = 0;
  double x_start = 0.0, y_start = 0.0, x_end = 0.0, y_end = 0.0;  // XS, YS, XE, YE
  int nx = 0, ny = 0;      // points along the first and second coordinate
  int polarisation = 0;    // polarisation code (positive)
  int n_freq = 1;
  int n_beams = 1;
  int grid_type = 0;       // IGRID
  int n_comp = 0;          // NCOMP written in the header
  int klimit = 0;          // 0 full rows, otherwise truncated rows
  int summary_type = 0;    // file type of the output-file summary entry
  bool pol_coor_flag = false;
  std::vector<int> beam_ix, beam_iy;  // beam centres, entry b - 1 for beam b
  std::string file_name;
  std::string header_text;  // header lines joined with "$" (new files)
  bool append_header = false;  // an addition writes header_text after the old header lines
  std::string meta_data;    // pending parameter lines of the summary entry
};

// i_part 0 opens (and writes or checks the header), 1..n_partitions processes
// that partition of the current set, other values close. status 0 success,
// 1 failure (reported). from_file true: the open takes the geometry from the file.
void field_lib_io_grid(int i_part, partition_data& partitions, const truncation_data& truncation,
                       grid_io& io, field_type& field, int& status,
                       std::optional<bool> from_file = std::nullopt);
// Closes the units of an open file without finishing it: a file written
// beside its target is removed and the target keeps its old contents.
void field_lib_io_grid_abandon(grid_io& io);

}  // namespace vexil::fieldlib
