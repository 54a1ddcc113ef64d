// fieldlib/grid_file.cpp — text grid file body: new file, addition, read-back.
#include "fieldlib/grid_file.hpp"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/fortran_format.hpp"
#include "core/object_reports.hpp"
#include "core/run_state.hpp"
#include "core/temp_files.hpp"
#include "numlib/read_numbers.hpp"
#include "numlib/temporary_storage.hpp"

namespace vexil::fieldlib {

namespace {

constexpr const char* kTag = "FIELD_LIB_IO_GRID";
// Absolute tolerance in the unit of the coordinates. It is needed because the limits pass through
// text with ten decimals: a start value that comes back 5e-8 off is accepted, one that is 2e-7 off
// is refused.
constexpr double kTol = 1e-7;
constexpr std::size_t kHeaderWidth = 600;

// Shared by the open, every partition and the close: the target and temporary names, the line last
// read, the text waiting to be written and the component count per point. Only one grid file can
// therefore be in progress at a time, and its calls must run in the order open, partitions, close.
field_file::body_state state;

using field_file::to_int;

// Reads a line of exactly count integers in free form. 0, -1 end of file, >0 error or malformed.
int read_ints(int unit, int count, long long* values) {
  // The line stays in state.line after the call, so each read overwrites the previous one and
  // callers must keep what they need in their own variables.
  const int rc = field_file::read_record(unit, state.line);
  if (rc != 0) return rc;
  std::size_t pos = 0;
  for (int got = 0; got < count; ++got)
    if (core::list_read_int(state.line, pos, values[got]) != 0) return 1000;  // malformed
  // One more read has to hit the end of the line. With count 2, "3 4" gives 0, while "3 4 5" gives
  // 1000, so a line of another kind is not taken for a shorter one.
  long long extra = 0;
  return core::list_read_int(state.line, pos, extra) == -1 ? 0 : 1000;  // exactly count
}

void append_int12(std::string& out, long long v) { core::append_i(out, v, 12); }

void append_pair(std::string& out, long long a, long long b) {
  append_int12(out, a);
  append_int12(out, b);
  out.push_back('\n');
}

// Common exit for errors. It reports first, then sets the status and gives up both units, so after
// a failed call there is nothing left to close. Being void, it lets callers write "return
// fail(...)".
void fail(grid_io& io, const std::string& text, int& status) {
  field_file::report(io.object_number, kTag, text);
  status = 1;
  field_file::abandon(io.in_unit, io.out_unit, state);
}

// A write of the file that failed: its text, and the system's reason on a line
// of its own when the write had one.
void fail_write(grid_io& io, int& status) { fail(io, field_file::write_failure_text(io.file_name), status); }

std::string unexpected(const std::string& what) { return "Unexpected values in grid file: " + what; }

// Maps a read status after the "++++" line to its error text.
std::string read_error(int rc, const std::string& name) {
  // Only 1000 means a malformed line here. An end of file after "++++" falls under the general
  // reading error, whereas one before "++++" gets its own text in read_header.
  return rc == 1000 ? "Wrong format of grid file: " + name : "Error while reading file: " + name;
}

// Reads the header up to and including the beam centres. header_lines receives the
// lines before "++++" (left-adjusted, trailing blanks removed). Empty on success.
std::string read_header(grid_io& io, partition_data& p, bool from_file,
                        std::vector<std::string>& header_lines) {
  const std::string& name = io.file_name;
  for (;;) {
    const int rc = field_file::read_record(io.in_unit, state.line);
    if (rc == -1) return "Unexpected end of grid file: " + name;
    if (rc != 0) return "Error while reading file: " + name;
    // The cut also applies to what an addition writes back, because the stored lines become the
    // header of the new file.
    if (state.line.size() > kHeaderWidth) state.line.resize(kHeaderWidth);
    std::string text = core::trim(state.line);
    // The test looks at the trimmed line, so leading blanks and any text after the four plus signs
    // do not hide the end of the text header.
    if (text.rfind("++++", 0) == 0) break;
    header_lines.push_back(std::move(text));
  }
  long long one = 0;
  if (int rc = read_ints(io.in_unit, 1, &one); rc != 0) return read_error(rc, name);
  if (one != 1) return "Wrong format of grid file: " + name;
  long long nset_line[4];
  if (int rc = read_ints(io.in_unit, 4, nset_line); rc != 0) return read_error(rc, name);
  const long long nset = nset_line[0];
  // The sign of the second number carries the polarisation coordinate flag: -3 is read as code 3
  // with the flag set, 3 as code 3 without it. append_header writes the same convention, which
  // relies on positive codes.
  const bool flag = nset_line[1] < 0;
  const long long icomp = flag ? -nset_line[1] : nset_line[1];
  if (nset < 0) return "Wrong format of grid file: " + name;

  // Here the file defines the geometry and io is filled from it. Lines are taken until one has
  // four numbers: two numbers are a beam centre, four are the grid limits, and any other count is
  // a format error.
  if (from_file) {
    io.polarisation = static_cast<int>(icomp);
    io.pol_coor_flag = flag;
    io.n_comp = static_cast<int>(nset_line[2]);
    io.grid_type = static_cast<int>(nset_line[3]);
    io.n_freq = 1;
    io.n_beams = 0;
    io.beam_ix.clear();
    io.beam_iy.clear();
    static const std::vector<int> fields{1, 2, 3, 4};
    std::vector<double> v(4, 0.0);
    std::vector<bool> missing(4, true);
    bool have_first = false;
    int first_x = 0, first_y = 0;
    for (;;) {
      const int rc = field_file::read_record(io.in_unit, state.line);
      if (rc != 0) return "Error while reading file: " + name;
      numlib::read_string_values(state.line, 4, fields, v, missing);
      // Number of leading values found on the line; the first missing one ends the count.
      const int count = missing[0] ? 0 : missing[1] ? 1 : missing[2] ? 2 : missing[3] ? 3 : 4;
      if (count == 2) {
        const int bx = to_int(v[0]), by = to_int(v[1]);
        if (!have_first) {
          have_first = true;
          first_x = bx;
          first_y = by;
        } else if (bx == first_x && by == first_y) {
          // The centres are listed once per frequency, so a return of the first centre marks a new
          // frequency. For (0,0), (1,0), (0,0), (1,0) the third line raises n_freq to 2 and the
          // result is two beams at two frequencies. The first centre must not occur twice within
          // one frequency.
          ++io.n_freq;
        }
        // Later frequencies repeat the same list, so only the centres of the first one are stored.
        if (io.n_freq == 1) {
          io.beam_ix.push_back(bx);
          io.beam_iy.push_back(by);
          ++io.n_beams;
        }
      } else if (count == 4) {
        io.x_start = v[0];
        io.y_start = v[1];
        io.x_end = v[2];
        io.y_end = v[3];
        break;
      } else {
        return "Wrong format of grid file: " + name;
      }
    }
    long long sizes[3];
    if (int rc = read_ints(io.in_unit, 3, sizes); rc != 0) return read_error(rc, name);
    io.nx = static_cast<int>(sizes[0]);
    io.ny = static_cast<int>(sizes[1]);
    io.klimit = static_cast<int>(sizes[2]);
    // The partition data must agree with the file too, since the first partition checks the sizes
    // line against these two values.
    p.row_length = io.nx;
    p.n_rows = io.ny;
    if (io.klimit != 0) return "Truncation not yet supported for field input: " + name;
    // The first partition reads the limits again.
    core::kal_backspace(io.in_unit);
    // Two lines back, over the sizes and then the limits, which leaves the unit where partition 1
    // expects it.
    core::kal_backspace(io.in_unit);
    return {};
  }

  // From here on the caller has already set the geometry, and the file must match it.
  if (icomp != io.polarisation) return unexpected("Inconsistent polarisation");
  if (flag != io.pol_coor_flag) return unexpected("Inconsistent use of polarisation coordinate system");
  if (nset_line[2] != io.n_comp) return unexpected("Inconsistent near/far field information");
  if (nset_line[3] != io.grid_type) return unexpected("Inconsistent grid types");
  if (io.mode == 2) {
    // An addition needs the same number of sets as the computation, since each set is summed with
    // its counterpart in file order. The product is formed in 64 bits so that it cannot overflow
    // int.
    if (nset != static_cast<long long>(io.n_beams) * io.n_freq)
      return unexpected("Inconsistent number of beams");
  } else {
    // Guards the division below. When reading, the beam count follows from the file: 6 sets at 2
    // frequencies give 3 beams.
    if (io.n_freq < 1) return unexpected("Inconsistent number of beams");
    io.n_beams = static_cast<int>(nset / io.n_freq);
    try {
      io.beam_ix.assign(static_cast<std::size_t>(io.n_beams), 0);
      io.beam_iy.assign(static_cast<std::size_t>(io.n_beams), 0);
    } catch (const std::bad_alloc&) {
      return "Could not allocate temporary memory";
    }
  }
  for (int f = 0; f < io.n_freq; ++f) {
    for (int b = 0; b < io.n_beams; ++b) {
      long long centre[2];
      if (int rc = read_ints(io.in_unit, 2, centre); rc != 0) return read_error(rc, name);
      const std::size_t bi = static_cast<std::size_t>(b);
      if (io.mode == 2) {
        // The size tests come first, so beam lists shorter than n_beams end in an error message
        // and not in an access past their end.
        if (bi >= io.beam_ix.size() || bi >= io.beam_iy.size() || centre[0] != io.beam_ix[bi] ||
            centre[1] != io.beam_iy[bi])
          return unexpected("Inconsistent beam centers");
      } else {
        // Each frequency overwrites the centres of the one before, so those of the last frequency
        // remain.
        io.beam_ix[bi] = static_cast<int>(centre[0]);
        io.beam_iy[bi] = static_cast<int>(centre[1]);
      }
    }
  }
  return {};
}

// File header items: text lines, "++++", " 1", the NSET line and the beam centres.
void append_header(std::string& out, const grid_io& io, const std::vector<std::string>& lines) {
  // Must stay in step with read_header, which reads these items back in the same order when the
  // file is used for an addition.
  for (const std::string& l : lines) {
    out += l;
    out.push_back('\n');
  }
  out += "++++\n 1\n";
  append_int12(out, static_cast<long long>(io.n_freq) * io.n_beams);
  append_int12(out, io.pol_coor_flag ? -io.polarisation : io.polarisation);
  append_int12(out, io.n_comp);
  append_int12(out, io.grid_type);
  out.push_back('\n');
  for (int f = 0; f < io.n_freq; ++f) {
    for (int b = 0; b < io.n_beams; ++b) {
      const std::size_t bi = static_cast<std::size_t>(b);
      append_pair(out, bi < io.beam_ix.size() ? io.beam_ix[bi] : 0,
                  bi < io.beam_iy.size() ? io.beam_iy[bi] : 0);
    }
  }
}

// The pieces of text between "$" characters, blank pieces left out.
std::vector<std::string> header_pieces(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t from = 0;
  // The condition includes text.size() so that an empty last piece is still visited; it is dropped
  // as blank. "a $$ b" gives "a" and " b": trailing blanks go, leading ones stay.
  while (from <= text.size()) {
    std::size_t to = text.find('$', from);
    if (to == std::string::npos) to = text.size();
    std::string piece = core::trim_right(std::string_view(text).substr(from, to - from));
    if (!piece.empty()) pieces.push_back(std::move(piece));
    from = to + 1;
  }
  return pieces;
}

void open_grid(partition_data& p, grid_io& io, field_type& field, int& status, bool from_file) {
  const std::string& name = io.file_name;
  // Fixed at the open for the whole file: far field has two components per point, any other flag
  // three. The partitions use this value and do not look at near_far_flag again.
  state.n_comp = field.near_far_flag == 2 ? 2 : 3;
  const bool reads = io.mode == 1 || io.mode == 2;
  const std::string begun =
      field_file::begin_open(name, reads, io.mode != 1, io.in_unit, io.out_unit, state);
  if (!begun.empty()) return fail(io, begun, status);

  std::vector<std::string> lines;
  if (reads) {
    const std::string err = read_header(io, p, from_file, lines);
    if (!err.empty()) return fail(io, err, status);
    // Pure reading needs no output file; the unit now stands at the limits of the first set.
    if (io.mode == 1) return;
  }
  // New files get the pieces of header_text; an addition appends them after
  // the existing header lines only when its caller asks for it.
  if (io.mode == 3 || io.append_header) {
    // In an addition, lines already holds the old header, so these pieces land behind it. For a
    // new file they are the entire text header.
    for (std::string& piece : header_pieces(io.header_text)) lines.push_back(std::move(piece));
  }

  // The file (a new one, or the sum in add mode) is written beside the target
  // and replaces it at the close, so an abandoned computation leaves the old
  // file as it was.
  int error = 0;
  if (field_file::make_temp_beside(state.target, state.temp_name, &error) != 0) {
    const std::string reason = field_file::reason_line(error);
    if (io.mode == 2) {
      if (!reason.empty()) core::object_report_line_add(reason);
      return fail(io, "Could not write to temporary file", status);
    }
    core::object_report_line_add("Could not open file: " + name);
    // No free temporary name is no fault of the path: said for what it is.
    if (core::t_file_name_none_free(error)) return fail(io, core::t_file_name_error_text(error), status);
    if (!reason.empty()) core::object_report_line_add(reason);
    return fail(io, "Path does not exist or file is write-protected.", status);
  }
  // Set before the output is opened, so that a failure in open_output already reaches the abandon
  // step with the temporary file marked as such.
  state.out_is_temp = true;
  const std::string path = state.temp_name;
  int unit = -1;
  if (field_file::open_output(path, name, io.meta_data, io.summary_type, io.object_number,
                              field.near_far_flag, unit, state) != 0) {
    if (io.mode == 2) return fail(io, "Could not write to temporary file", status);
    core::object_report_line_add("Could not open file: " + name);
    return fail(io, "Path does not exist or file is write-protected.", status);
  }
  // Handed over only after a successful open; the failure paths above leave io.out_unit as it was.
  io.out_unit = unit;
  append_header(state.out, io, lines);
  if (field_file::write_buffered(io.out_unit, state.out, true) != 0)
    return fail_write(io, status);
}

std::size_t row_ix(int row) { return static_cast<std::size_t>(row - 1); }

// Handles one partition. Mode 1 reads the points into the record, mode 3 writes the record, and
// mode 2 reads, adds and then writes the sum, so the input and output units move through the same
// set together.
void partition_grid(int ip, partition_data& p, const truncation_data& t, grid_io& io,
                    field_type& field, int& status) {
  const bool reads = io.mode == 1 || io.mode == 2;
  int size = 0;
  std::vector<CVec3>* const held = field_file::partition_start(p, ip, reads, field, size);
  if (held == nullptr) return fail(io, "Could not allocate temporary memory", status);
  std::vector<CVec3>& values = *held;
  const bool first_of_set = ip == 1;
  const bool last_of_set = ip == p.n_partitions;
  const bool truncated = io.klimit != 0;
  const int n_comp = state.n_comp;
  const int n_rows = p.n_rows;
  const std::string& name = io.file_name;
  // The loops below look up every row up to n_rows, so shorter lists would be read past their end.
  // This is a mistake of the calling code, not of the file, hence the internal error mark.
  if (truncated && (static_cast<int>(t.row_first.size()) < n_rows ||
                    static_cast<int>(t.row_last.size()) < n_rows)) {
    core::internal_error = true;
    return fail(io, "Could not allocate temporary memory", status);
  }
  // Row and point number within that row, both from 1, at which this partition begins; a partition
  // may start in the middle of a row.
  const int start_row = p.start_row[ip - 1];
  const int start_index = p.start_index[ip - 1];

  if (reads) {
    // Sized for the larger of the two counts because read_point fills one entry of cvt1 per point.
    // It must live until take_read_points has fetched them.
    const field_file::partition_scratch scratch(static_cast<std::size_t>(std::max(p.max_points, size)));
    if (!scratch.ok()) return fail(io, "Could not allocate temporary memory", status);
    const int in = io.in_unit;
    double reals[6];
    int n_read = 0;
    auto read_point = [&]() -> std::string {
      const int rc = field_file::read_reals(in, 2 * n_comp, reals, state.line);
      if (rc == -1) return "Unexpected end of grid file: " + name;
      if (rc != 0) return "Wrong format of grid file: " + name;
      CVec3& s = numlib::cvt1[n_read++];
      // Real and imaginary parts alternate on the line: with two components, four numbers are read
      // and component 1 takes reals[2] and reals[3].
      for (int c = 0; c < n_comp; ++c) s[c] = {reals[2 * c], reals[2 * c + 1]};
      return {};
    };
    auto read_pair = [&](long long* pair) -> std::string {
      const int rc = read_ints(in, 2, pair);
      if (rc == -1) return "Unexpected end of grid file: " + name;
      if (rc != 0) return "Wrong format of grid file: " + name;
      return {};
    };
    // Every set in the file repeats its limits and sizes, so they are read and checked at the
    // first partition of each set, not just once per file.
    if (first_of_set) {
      double limits[4];
      int rc = field_file::read_reals(in, 4, limits, state.line);
      if (rc == -1) return fail(io, "Unexpected end of grid file: " + name, status);
      if (rc != 0) return fail(io, "Wrong format of grid file: " + name, status);
      static const char* const limit_text[4] = {
          "Inconsistent start value for x", "Inconsistent start value for y",
          "Inconsistent end value for x", "Inconsistent end value for y"};
      const double expect[4] = {io.x_start, io.y_start, io.x_end, io.y_end};
      for (int i = 0; i < 4; ++i)
        if (std::fabs(limits[i] - expect[i]) > kTol) return fail(io, unexpected(limit_text[i]), status);
      long long sizes[3];
      rc = read_ints(in, 3, sizes);
      if (rc == -1) return fail(io, "Unexpected end of grid file: " + name, status);
      if (rc != 0) return fail(io, "Wrong format of grid file: " + name, status);
      if (sizes[0] != p.row_length)
        return fail(io, unexpected("Inconsistent number of points along first coordinate"), status);
      if (sizes[1] != p.n_rows)
        return fail(io, unexpected("Inconsistent number of points along second coordinate"), status);
      if (sizes[2] != io.klimit) return fail(io, unexpected("Inconsistent truncation type"), status);
    }
    std::string err;
    if (!truncated) {
      for (int i = 0; i < size && err.empty(); ++i) err = read_point();
    } else {
      long long pair[2];
      if (first_of_set) {
        // Empty rows still have a line, "0 0". If the first partition starts in row 3, the lines
        // of rows 1 and 2 must be consumed here or the point reads would be two lines off.
        for (int row = 1; row < start_row && err.empty(); ++row) {
          err = read_pair(pair);
          if (err.empty() && pair[0] + pair[1] != 0) err = unexpected("Inconsistent truncation type");
        }
      }
      int row = start_row, pos = start_index, left = size;
      while (err.empty() && left > 0 && row <= n_rows) {
        const int first = t.row_first[row_ix(row)], last = t.row_last[row_ix(row)];
        // The line with first point and count stands before the points of a row, so it is read
        // only when the row begins in this partition. For a row holding points 5 to 14 that was
        // split after 8, the next partition starts at pos 9 and goes straight to the points.
        if (pos == first) {
          err = read_pair(pair);
          if (err.empty() && (pair[0] != first || pair[1] != last - first + 1))
            err = unexpected("Inconsistent truncation data");
        }
        // Takes the rest of the row or of the partition, whichever is shorter. In the example
        // above with 4 points left, min(14 - 9 + 1, 4) gives 4. A row with last = first - 1 yields
        // zero points and the loop moves on.
        const int count = std::max(0, std::min(last - pos + 1, left));
        for (int i = 0; i < count && err.empty(); ++i) err = read_point();
        left -= count;
        // Advances even if the partition ended inside the row; the next partition does not depend
        // on it, as it begins from its own start_row and start_index.
        ++row;
        if (row <= n_rows) pos = t.row_first[row_ix(row)];
      }
      // Empty rows behind the last point belong to no partition, so the last one consumes them and
      // leaves the unit at the next set.
      if (last_of_set) {
        for (; row <= n_rows && err.empty(); ++row) {
          err = read_pair(pair);
          if (err.empty() && pair[0] + pair[1] != 0) err = unexpected("Inconsistent truncation data");
        }
      }
    }
    if (!err.empty()) return fail(io, err, status);
    // Points go into the record only after the whole partition was read without error. The last
    // argument separates adding to the computed values from replacing them.
    field_file::take_read_points(values, n_read, n_comp, io.mode == 2);
    if (io.mode == 1) return;
  }

  std::string& out = state.out;
  const int unit = io.out_unit;
  // Same layout as the check on the reading side expects: four reals, then three integers.
  if (first_of_set) {
    core::append_e(out, io.x_start, 18, 10);
    core::append_e(out, io.y_start, 18, 10);
    core::append_e(out, io.x_end, 18, 10);
    core::append_e(out, io.y_end, 18, 10);
    out.push_back('\n');
    append_int12(out, io.nx);
    append_int12(out, io.ny);
    append_int12(out, io.klimit);
    out.push_back('\n');
  }
  bool write_failed = false;
  // A failed write only sets the flag, which stops the loops; the error is reported once, at the
  // end of the partition.
  auto point = [&](int i) {
    field_file::append_point_line(out, values[i], n_comp);
    if (field_file::write_buffered(unit, out, false) != 0) write_failed = true;
  };
  if (!truncated) {
    for (int i = 0; i < size && !write_failed; ++i) point(i);
  } else {
    if (first_of_set)
      for (int row = 1; row < start_row; ++row) append_pair(out, 0, 0);
    // Mirrors the reading loop and must keep to the same row rules. pos counts within the row,
    // while i runs through the points of the partition from 0.
    int row = start_row, pos = start_index, left = size, i = 0;
    while (left > 0 && row <= n_rows && !write_failed) {
      const int first = t.row_first[row_ix(row)], last = t.row_last[row_ix(row)];
      if (pos == first) append_pair(out, first, last - first + 1);
      const int count = std::max(0, std::min(last - pos + 1, left));
      for (int k = 0; k < count && !write_failed; ++k) point(i++);
      left -= count;
      ++row;
      if (row <= n_rows) pos = t.row_first[row_ix(row)];
    }
    if (last_of_set)
      for (; row <= n_rows; ++row) append_pair(out, 0, 0);
  }
  // After an earlier failure the short circuit skips the final write.
  if (write_failed || field_file::write_buffered(unit, out, true) != 0)
    return fail_write(io, status);
}

void close_grid(grid_io& io, int& status) {
  const std::string& name = io.file_name;
  // The result code selects the message: 1 is a failed write, 4 means the input still had content
  // after the last set, which points to a file with more sets than were processed.
  const int rc = field_file::finish(io.in_unit, io.out_unit, state, state.target);
  if (rc == 1) return fail_write(io, status);
  if (rc == 4) return fail(io, "Unexpected content after the last set in file: " + name, status);
  if (rc != 0) return fail(io, "The file " + name + " can not be closed", status);
}

}  // namespace

void field_lib_io_grid_abandon(grid_io& io) { field_file::abandon(io.in_unit, io.out_unit, state); }

// The status is cleared on entry, so the caller has to look at it after each call. from_file
// matters only at the open and counts as false when absent.
void field_lib_io_grid(int i_part, partition_data& partitions, const truncation_data& truncation,
                       grid_io& io, field_type& field, int& status, std::optional<bool> from_file) {
  status = 0;
  if (i_part == 0) {
    open_grid(partitions, io, field, status, from_file.value_or(false));
  } else if (i_part >= 1 && i_part <= partitions.n_partitions) {
    // The bound is the partition count of the current set. With 3 partitions, 1 to 3 are processed
    // and repeated for each set, while 4 or -1 closes the file, so n_partitions must be up to date
    // before the call.
    partition_grid(i_part, partitions, truncation, io, field, status);
  } else {
    close_grid(io, status);
  }
}

}  // namespace vexil::fieldlib
