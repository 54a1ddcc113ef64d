// fieldout/edx_beam_centres.cpp — beam-pointing variables of cuts and grids.
#include "fieldout/edx_beam_centres.hpp"

#include <vector>

#include "basic/class_support.hpp"
#include "edx/edx_var_writers.hpp"
#include "fieldout/grid.hpp"

namespace vexil::fieldout {

// Writes the beam-pointing variable of a field output object through the EDX double-vector writer,
// which receives the proposed name and var_name. A cut puts one zero vector; a grid first maps its
// grid type to a variable class and a column order, then turns the beam index offsets of its grid
// record into axis units. In both cases a negative result of the writer ends in a FATAL report and
// status 1.
int cut_edi_beam_centres_put(const FieldStorageRecord& r, int d, const std::string& proposed, std::string& var_name) {
  if (edx::edx_var_put_double_vectors(d, proposed, 41, 2, 1, {0.0, 0.0}, var_name) < 0) {
    basic::report_fatal(r.obj_no, "CUT_EDI_BEAM_CENTRES_PUT", "Can't put new beam pointing EDI varaible");
    return 1;
  }
  return 0;
}

int grid_edi_beam_centres_put(const FieldStorageRecord& r, int d, const std::string& proposed, int& n_beams,
                              std::string& var_name) {
  constexpr const char* tag = "GRID_EDI_BEAM_CENTRES_PUT";
  if (!r.grid_rec) {
    basic::report_fatal(r.obj_no, tag, "Can't handle selected grid type with EDI");
    return 1;
  }
  const GridRecord& g = *r.grid_rec;
  int cls = 0, x_col = 1, y_col = 2;
  switch (g.grid_type) {
    case 1: cls = 44; break;
    // Type 7 puts the y offset in the first column and x in the second; the other accepted types
    // keep x first.
    case 7: cls = 41; x_col = 2; y_col = 1; break;
    case 9: cls = 42; break;
    case 10: cls = 43; break;
    default:
      basic::report_fatal(r.obj_no, tag, "Can't handle selected grid type with EDI");
      return 1;
  }
  const int n = static_cast<int>(g.x_beam.size());
  n_beams = n;
  // With no beam or one beam a single (0, 0) row is still written, while n_beams reports the true
  // number.
  const int m = n >= 2 ? n : 1;
  std::vector<double> values(2 * static_cast<std::size_t>(m), 0.0);  // m rows x 2 columns, column after column
  if (n >= 2) {
    // Grid step: 11 points from -5 to 5 give 1.0. One point would divide by zero, so the whole
    // range is taken instead.
    const double dx = g.n_x > 1 ? (g.x_range_end - g.x_range_start) / (g.n_x - 1) : g.x_range_end - g.x_range_start;
    const double dy = g.n_y > 1 ? (g.y_range_end - g.y_range_start) / (g.n_y - 1) : g.y_range_end - g.y_range_start;
    for (int b = 0; b < n; ++b) {
      // Beams beyond those of the source last computed keep the offset 0.
      const std::size_t k = static_cast<std::size_t>(b);
      const int ix = k < g.i_x.size() ? g.i_x[k] : 0, iy = k < g.i_y.size() ? g.i_y[k] : 0;
      // With m = 3, beam index 1 and x first, x lands at index 1 and y at index 4.
      values[static_cast<std::size_t>((x_col - 1) * m + b)] = dx * ix;
      values[static_cast<std::size_t>((y_col - 1) * m + b)] = dy * iy;
    }
  }
  if (edx::edx_var_put_double_vectors(d, proposed, cls, 2, m, values, var_name) < 0) {
    basic::report_fatal(r.obj_no, tag, "Can't put new beam pointing EDI varaible");
    return 1;
  }
  return 0;
}

}  // namespace vexil::fieldout
