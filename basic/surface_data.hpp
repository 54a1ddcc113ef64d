// basic/surface_data.hpp — reader of tabulated surface data files: one point
// (x, y, z and optionally an integer index) per line, with an optional line that
// gives the number of points. Main thread only (the saved line buffer and the
// message system).
#pragma once
#include <string>
#include <vector>

namespace vexil::basic {

// Where the numbers stand in the file (filled by the caller) and the points read.
struct irregular_data {
  std::string file_name;
  std::string grid_type;  // "quasi_rectangular": the count line holds N, NX and NY
  int count_line = 0;     // line of the point count; 1 or less: no count line
  int count_field = 1;
  int x_field = 1;
  int y_field = 2;
  int z_field = 3;
  int index_field = 0;  // below 1: the lines carry no index
  int first_line = 1;
  int last_line = 0;         // used only when larger than first_line
  int number_of_points = 0;  // below 1: all that the file gives
  // Results.
  int n_points = 0;
  int nx = 0;
  int ny = 0;
  std::vector<int> index;    // n_points entries, filled only with an index field
  std::vector<double> xyz;   // x, y, z of point i at 3 (i - 1) .. 3 (i - 1) + 2
};

// Reads the points of data.file_name into data; list lists them in the result
// file. status 0, or 1 after one FATAL from "IRREGULAR_DATA_READ".
void irregular_data_read(irregular_data& data, bool list, int& status);

}  // namespace vexil::basic
