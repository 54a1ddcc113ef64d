// basic/surface_data.cpp — tabulated surface data: the count line, a counting
// pass over the data lines, then the filling pass.
#include "basic/surface_data.hpp"

#include <cmath>
#include <cstdint>
#include <new>

#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/result_reports.hpp"
#include "core/run_state.hpp"
#include "numlib/read_numbers.hpp"
#include "objman/om_error.hpp"

namespace vexil::basic {
namespace {

const char* const kTag = "IRREGULAR_DATA_READ";
// Each read through read_next overwrites this buffer, for the count line and for both passes, so a
// line must be used before the next one is fetched.
std::string CP;  // the line just read

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Tabs and a carriage return count as blank here, whereas trimmed drops trailing spaces only.
bool blank(const std::string& s) { return s.find_first_not_of(" \t\r") == std::string::npos; }

// Whole-number part of a value read from the file, when it fits an int.
bool to_int(double v, long long& out) {
  // NaN and infinity go first because converting them to an integer is undefined. The limit is
  // tested before truncation: 12.9 gives 12 and -12.9 gives -12, but 2147483647.5 and -2147483648
  // are both refused.
  if (!std::isfinite(v) || std::abs(v) > 2147483647.0) return false;
  out = static_cast<long long>(std::trunc(v));
  return true;
}

// Fields of a data line: x, y, z and the index when there is one.
struct DataFields {
  // Field numbers to fetch, set once before the passes. Their order fixes the order of values: 0
  // to 2 are x, y, z, and 3 is the index when it is asked for.
  std::vector<int> numbers;
  std::vector<double> values;
  std::vector<bool> missing;
  bool read(const std::string& line) {
    // False makes both passes skip the line without a report, so blank lines may stand between the
    // points.
    if (blank(line)) return false;
    return numlib::read_string_values(line, static_cast<int>(numbers.size()), numbers, values, missing) == 0;
  }
};

}  // namespace

// A failing step breaks out of the do block, which runs once, to the common tail that closes the
// file and sets status 1; success returns from inside the block. n_points is written before the
// later checks, so data may be partly changed after a failure and is valid only with status 0.
void irregular_data_read(irregular_data& data, bool list, int& status) {
  status = 0;
  core::write_log("");
  core::write_log(" Input of irregular tabulated data from data file named : " + trimmed(data.file_name));
  std::string reason;
  int unit = -1;
  bool open = false;
  int line_no = 0;
  bool end_of_file = false;
  // The end of the file and a read error are kept apart because the counting pass takes the first
  // as its normal finish and the second as fatal.
  auto read_next = [&](bool& at_end) -> bool {  // false on a read error
    int eof = 0, st = 0;
    core::get_cps_eor(unit, CP, eof, st);
    at_end = eof != 0;
    return st == 0;
  };
  do {
    int st = 0;
    core::kal_open_read(trimmed(data.file_name), "FORMATTED", unit, st);
    if (st != 0) {
      reason = st == 2 ? "The tabulated file cannot be found"
                       : st == 4 ? "No file units available" : "The file can not be opened";
      break;
    }
    open = true;
    // Zero means that no count is known yet and lets the counting pass supply it; a count line
    // that holds 0 has the same effect.
    data.n_points = 0;
    if (data.count_line >= 2) {
      bool at_end = false;
      for (line_no = 1; line_no <= data.count_line; ++line_no) {
        // The count line has to be reached, so here the end of the file is as fatal as a read
        // error.
        if (!read_next(at_end) || at_end) {
          end_of_file = true;
          break;
        }
      }
      if (end_of_file) break;
      line_no = data.count_line;
      if (blank(CP)) {
        reason = "Wrong line with number of sample values";
        break;
      }
      const bool quasi = trimmed(data.grid_type) == "quasi_rectangular";
      const int nfields = quasi ? 3 : 1;
      std::vector<int> fields;
      // N, NX and NY stand in adjacent fields: with count_field 2 they are taken from fields 2, 3
      // and 4.
      for (int k = 0; k < nfields; ++k) fields.push_back(data.count_field + k);
      std::vector<double> values;
      std::vector<bool> missing;
      long long count = 0, nx = 0, ny = 0;
      if (numlib::read_string_values(CP, nfields, fields, values, missing) != 0 || !to_int(values[0], count) ||
          (quasi && (!to_int(values[1], nx) || !to_int(values[2], ny)))) {
        reason = "Wrong line with number of sample values";
        break;
      }
      data.n_points = static_cast<int>(count);
      if (quasi) {
        data.nx = static_cast<int>(nx);
        data.ny = static_cast<int>(ny);
        if (count != nx * ny) {  // 64-bit product: no overflow
          reason = "Wrong values of NX and NY";
          break;
        }
      }
      core::write_log("");
      core::write_log("   The file specified number of points are " + std::to_string(data.n_points));
    }
    // Counting pass.
    DataFields fields;
    fields.numbers = {data.x_field, data.y_field, data.z_field};
    const bool with_index = data.index_field >= 1;
    if (with_index) fields.numbers.push_back(data.index_field);
    // Line numbers are counted from the top of the file, and reading the count line has moved the
    // position, so both passes start with a rewind.
    core::kal_rewind(unit);
    const bool bounded = data.last_line > data.first_line;
    int count = 0, first_counted = 0;
    for (line_no = 1;; ++line_no) {
      if (bounded && line_no > data.last_line) break;
      bool at_end = false;
      if (!read_next(at_end)) {
        end_of_file = true;
        break;
      }
      if (at_end) break;
      // Testing the line number first keeps numbers in the heading lines from being parsed and
      // counted as points.
      if (line_no < data.first_line || !fields.read(CP)) continue;
      ++count;
      if (first_counted == 0) first_counted = line_no;
    }
    if (end_of_file) break;
    core::write_log("");
    core::write_log("   The file contains in total " + std::to_string(count) + " points");
    // A count line may ask for fewer points than the file holds, and then the first ones are used:
    // 80 announced and 100 found gives 80. A negative count passes this comparison and is stopped
    // further down.
    if (data.n_points == 0) {
      data.n_points = count;
    } else if (data.n_points > count) {
      objman::error_mess_add_lines.push_back("The file specified number of points is larger than");
      objman::error_mess_add_lines.push_back("the actual points in the data file");
      reason = " No input of tabulated data";
      break;
    }
    // The caller's limit is compared with the count settled above, not with the lines found: with
    // 80 announced and 100 found, 50 is accepted and 90 is refused.
    if (data.number_of_points >= 1) {
      if (data.number_of_points > data.n_points) {
        objman::error_mess_add_lines.push_back("The specified number_of_points is larger than");
        objman::error_mess_add_lines.push_back("the actual points in the data file");
        reason = " No input of tabulated data";
        break;
      }
      data.n_points = data.number_of_points;
    }
    core::write_log("");
    core::write_log("   The tabulated surface is defined in " + std::to_string(data.n_points) + " points");
    if (data.n_points < 3) {
      objman::error_mess_add_lines.push_back("The number of xyz values must be 3 or larger");
      objman::error_mess_add_lines.push_back("The illegal value is " + std::to_string(data.n_points));
      objman::error_mess_add_lines.push_back("Action :");
      objman::error_mess_add_lines.push_back("Correct the data file");
      reason = " No input of tabulated data";
      break;
    }
    // The arrays are sized exactly once n_points is final. Without an index field the index
    // entries keep the 0 given here.
    try {
      data.xyz.assign(static_cast<std::size_t>(data.n_points) * 3, 0.0);
      data.index.assign(static_cast<std::size_t>(data.n_points), 0);
    } catch (const std::bad_alloc&) {
      core::internal_error = true;
      reason = "Not able to allocate array";
      break;
    }
    // Filling pass.
    core::kal_rewind(unit);
    int filled = 0;
    // No last_line test is needed: n_points is at most the number of lines counted within the
    // range, so the loop fills up before it could pass the end of that range.
    for (line_no = 1; filled < data.n_points; ++line_no) {
      bool at_end = false;
      if (!read_next(at_end)) {
        end_of_file = true;
        break;
      }
      if (at_end) break;
      // Starting at the first counted line and applying the same read test selects the same lines,
      // in the same order, as the counting pass.
      if (line_no < first_counted || !fields.read(CP)) continue;
      for (int c = 0; c < 3; ++c) data.xyz[static_cast<std::size_t>(filled) * 3 + c] = fields.values[c];
      if (with_index) {
        long long v = 0;
        // An index that does not fit an int becomes 0 and the point is kept.
        data.index[filled] = to_int(fields.values[3], v) ? static_cast<int>(v) : 0;
      }
      ++filled;
    }
    if (end_of_file) break;
    core::kal_close(unit);
    open = false;
    if (list) {
      core::write_log("");
      core::write_log(" List of file input xyz-values");
      core::write_log(with_index ? "     i      x             y             z            index"
                                 : "     i      x             y             z");
      for (int i = 0; i < data.n_points; ++i) {
        std::string l = core::fmt_count(i + 1, 6);
        for (int c = 0; c < 3; ++c) l += core::fmt_g(data.xyz[static_cast<std::size_t>(i) * 3 + c], 14, 6);
        if (with_index) l += core::fmt_i(data.index[i], 10);
        core::write_log(l);
      }
    }
    return;
  } while (false);

  // Set for read errors as well as for a count line beyond the end of the file. line_no still
  // holds the line at which reading stopped, which the file report needs.
  if (end_of_file) {
    objman::om_error(0, kTag, "FATAL", "End of file");
    core::file_error_write(kTag, trimmed(data.file_name), unit, line_no);
    open = false;  // file_error_write closes the file
    reason = "File not read";
  }
  // Still true only when a check failed with the file open; after a failed opening there is no
  // unit to close.
  if (open) core::kal_close(unit);
  status = 1;
  objman::om_error(0, kTag, "FATAL", reason);
}

}  // namespace vexil::basic
