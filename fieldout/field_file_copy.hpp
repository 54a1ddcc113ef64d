// fieldout/field_file_copy.hpp — copies of a stored cut or grid file into an
// unnamed scratch file, value by value, with checks of the stored file's
// shape, for the pattern operations that combine a new field with the old
// file. The stored file may be a text file ("formatted") or a byte stream in
// double ("unformatted_double") or single ("unformatted_single") precision;
// the copy is a byte stream in double precision (text or double files) or in
// single precision (single files).
//
// Copy layout (native byte order, 4-byte integers):
//   cut:  per cut 72 text characters, start, increment (reals), points
//         (integer), cut angle (real), polarisation, cut type, components
//         (integers), then the cut's points with 2 or 3 complex components;
//   grid: each header line ("++++" included) as 132 characters, KTYPE, the
//         set line (4 integers), per frequency and beam the beam centre pair,
//         per set the 4 limits (reals), NX, NY, KLIMIT, per row (truncated
//         grids) IS and IN, then each non-empty row's points.
//
// On success the stored file is closed and the scratch file is open on
// scratch_unit, rewound; closing the unit deletes it. On failure one FATAL is
// reported and every file the copy opened is closed again (scratch_unit -1;
// untouched when the stored file is missing). Main thread only.
#pragma once
#include <string>
#include <vector>

namespace vexil::fieldout {

int cut_file_copy(int obj_no, const std::string& file_name, const std::string& form, int near_far, int n_freq,
                  int n_beams, int n_cuts, int n_points, int& scratch_unit);
int grid_file_copy(int obj_no, const std::string& file_name, const std::string& form, int n_sets, int n_comp,
                   int klimit, int nx, int ny, int n_freq, int n_beams, std::vector<int>& i_x, std::vector<int>& i_y,
                   int& scratch_unit);

// The seven numbers of a text cut's header line (start, increment, points,
// cut angle, polarisation, cut type, components): free format, else the fixed
// columns 18, 18, 5, 18, 5, 5, 5 (a real field without a point has 10 implied
// decimals). false when neither reads.
bool cut_header_numbers(const std::string& line, double v[7]);

// n integers of a grid file line: list-directed from its first 72
// characters, else fixed fields of 4 columns (blanks inside ignored, an empty
// field 0). false when neither reads.
bool grid_integer_line(const std::string& line, int n, long long* out);

}  // namespace vexil::fieldout
