// fieldout/field_file_copy.cpp — scratch copies of stored cut and grid files.
#include "fieldout/field_file_copy.hpp"

#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "basic/class_support.hpp"
#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/fortran_format.hpp"
#include "core/temp_files.hpp"
#include "fieldlib/cut_file.hpp"
#include "objman/om_error.hpp"

namespace vexil::fieldout {

namespace {

// Makes a checked scratch copy of a stored cut or grid file, so that later steps can read the old
// field in one binary layout whatever the stored form was. Both copy routines open the two files
// through open_both, then read, check and write one item at a time, and a mismatch with the
// caller's counts ends the copy. Text input goes through the two line parsers, which try free
// format first and fixed columns second. CopyFiles ties the two units to the scope of the copy, so
// an early return needs no closing code of its own.
constexpr std::size_t kTextWidth = 72;
constexpr std::size_t kGridLineWidth = 132;

// Cuts and pads in one go: at most keep characters of text survive, then blanks fill up to width.
// With keep 72 and width 132, a line of 100 characters gives its first 72 followed by 60 blanks,
// so records in the copy have a fixed length.
std::string padded(std::string_view text, std::size_t keep, std::size_t width) {
  std::string out(text.substr(0, std::min(keep, text.size())));
  out.resize(width, ' ');
  return out;
}

// Writes the raw bytes of one value; a nonzero result means failure, which lets callers chain the
// writes with || and stop at the first one that fails.
template <class T>
int put(int unit, const T& value) {
  return core::kal_write_bytes(unit, &value, sizeof value);
}
// Counterpart of put. The callers take -1 as end of file and any other nonzero value as a read
// error.
template <class T>
int get(int unit, T& value) {
  return core::kal_read_bytes(unit, &value, sizeof value);
}

// Files of one copy: closed again unless the copy succeeds.
struct CopyFiles {
  // A unit of -1 means not open, so the destructor can run after a failure at any stage.
  int stored = -1;
  // Points at the caller's own unit variable, so that the destructor can set it to -1 as well as
  // close it. Null until the stored file is open.
  int* scratch = nullptr;
  bool done = false;
  ~CopyFiles() {
    if (done) return;
    if (stored >= 0) core::kal_close(stored);
    if (scratch != nullptr && *scratch >= 0) {
      core::kal_close(*scratch);
      *scratch = -1;
    }
  }
};

// Opens the stored file and the scratch file; 0, or 1 after the FATAL.
int open_both(int obj_no, const char* tag, const std::string& name, const std::string& form, const char* missing,
              CopyFiles& files, int& scratch_unit) {
  int status = 0;
  // The open call gets at most 11 characters of form: "formatted" stays whole, while
  // "unformatted_double" and "unformatted_single" both become "unformatted". The precision is
  // picked from the full word later, in the copy routines.
  core::kal_open_read(core::trim(name), form.substr(0, std::min<std::size_t>(form.size(), 11)), files.stored, status);
  if (status != 0) {
    files.stored = -1;
    objman::om_error(obj_no, tag, "FATAL", missing);
    return 1;
  }
  // Set only after the stored file has opened; this is what leaves the caller's unit untouched
  // when that file is missing.
  files.scratch = &scratch_unit;
  const int rc = core::open_scratch_file(scratch_unit);
  if (rc == 1) {
    objman::om_error(obj_no, tag, "FATAL", "Error in opening scratch file");
    return 1;
  }
  if (rc != 0) {
    objman::om_error(obj_no, tag, "FATAL", "Could not open temporary file. Check TMP environment variable.");
    return 1;
  }
  return 0;
}

}  // namespace

// n list-directed integers of the line's first 72 characters, else fixed
// fields of 4 columns (blanks inside ignored, an empty field 0). false when neither reads.
bool grid_integer_line(const std::string& line, int n, long long* out) {
  const std::string text = line.substr(0, std::min(line.size(), kTextWidth));
  std::size_t pos = 0;
  int got = 0;
  // Values stored before a failed read do no harm, because the fixed-column pass starts again at
  // out[0].
  for (; got < n; ++got) {
    if (core::list_read_int(text, pos, out[got]) != 0) break;
  }
  if (got == n) return true;
  for (int k = 0; k < n; ++k) {
    std::string field;
    // Field k covers characters 4k to 4k+3, and a short line simply ends the field early. With n =
    // 2, the text "10011002" splits into 1001 and 1002 here.
    for (std::size_t c = 4 * static_cast<std::size_t>(k); c < 4 * static_cast<std::size_t>(k) + 4 && c < text.size(); ++c) {
      // Dropping the blanks joins the digits on both sides of them: the field "1 2 " reads as 12.
      if (text[c] != ' ') field.push_back(text[c]);
    }
    if (field.empty()) {
      out[k] = 0;
      continue;
    }
    char* end = nullptr;
    out[k] = std::strtoll(field.c_str(), &end, 10);
    // A leftover character such as a letter or a decimal point rejects the whole line; the entries
    // of out before it have already been changed.
    if (*end != '\0') return false;
  }
  return true;
}

// Unlike grid_integer_line this takes the line at full length, since the fixed widths add up to 74
// columns and the last field lies in columns 70 to 74.
bool cut_header_numbers(const std::string& line, double v[7]) {
  std::size_t pos = 0;
  int got = 0;
  for (; got < 7; ++got) {
    if (core::list_read_real(line, pos, v[got]) != 0) break;
  }
  // A whole number within the range of the integer fields (a cast of one beyond it is undefined).
  auto whole = [](double x) { return std::fabs(x) <= 2147483647.0 && x == std::trunc(x); };
  // Seven readable numbers are not enough: the four integer fields must also be whole, or the line
  // is read again by columns. This catches lines where fields without blanks between them were
  // split in the wrong places.
  if (got == 7 && whole(v[2]) && whole(v[4]) && whole(v[5]) && whole(v[6])) return true;
  static const int widths[7] = {18, 18, 5, 18, 5, 5, 5};
  std::size_t at = 0;
  for (int k = 0; k < 7; ++k) {
    // The test on at is needed because substr throws when it starts past the end of the string.
    // Fields missing from a short line come out empty and count as 0.
    const std::string f = core::trim(at < line.size() ? line.substr(at, widths[k]) : std::string());
    at += widths[k];
    const bool real = k == 0 || k == 1 || k == 3;
    if (f.empty()) {
      v[k] = 0.0;
      continue;
    }
    char* end = nullptr;
    v[k] = real ? std::strtod(f.c_str(), &end) : static_cast<double>(std::strtoll(f.c_str(), &end, 10));
    if (*end != '\0') return false;
    // The field "-900000000000" has no point and becomes -90, while "-90.0" is kept as it is. The
    // free-format pass above applies no such scaling.
    if (real && f.find('.') == std::string::npos) v[k] /= 1e10;  // 10 implied decimals
  }
  return true;
}

// Copies n_freq * n_beams * n_cuts cuts in file order, each of which must have exactly n_points
// points. The counts come from the caller; the file is only checked against them, and cuts beyond
// the total are not read.
int cut_file_copy(int obj_no, const std::string& file_name, const std::string& form, int near_far, int n_freq,
                  int n_beams, int n_cuts, int n_points, int& scratch_unit) {
  constexpr const char* kTag = "CUT_FILE_COPY";
  auto end_of_file = [obj_no]() {
    objman::error_mess_add_lines.push_back("Check number of beams and number of frequencies");
    objman::om_error(obj_no, kTag, "FATAL", "Unexpected end of file encountered when copying cut file");
    return 1;
  };
  auto error = [obj_no]() {
    objman::om_error(obj_no, kTag, "FATAL", "Error in FILE_COPY");
    return 1;
  };
  CopyFiles files;
  if (open_both(obj_no, kTag, file_name, form, "Cuts file does not exist. Field addition not possible", files,
                scratch_unit) != 0) {
    return 1;
  }
  const int in = files.stored, out = scratch_unit;
  const bool text = core::trim(form) == "formatted";
  const bool dbl = core::trim(form) == "unformatted_double";
  // Two components for near_far 2 and three otherwise. The component count in the cut header is
  // copied but not compared with this, so near_far must fit the stored file.
  const int comps = near_far == 2 ? 2 : 3;
  const std::size_t values = static_cast<std::size_t>(std::max(n_points, 0)) * comps;
  std::vector<std::complex<double>> cd;
  std::vector<std::complex<float>> cs;
  std::string line;
  // Computed in 64 bits so that the product of three counts cannot overflow an int. A negative
  // count is taken as 0, which gives an empty copy.
  const long long total = static_cast<long long>(std::max(n_freq, 0)) * std::max(n_beams, 0) * std::max(n_cuts, 0);
  for (long long cut = 0; cut < total; ++cut) {
    if (text) {
      int rc = fieldlib::field_file::read_record(in, line);
      if (rc == -1) return end_of_file();
      if (rc != 0) return error();
      if (core::kal_write_bytes(out, padded(line, kTextWidth, kTextWidth).data(), kTextWidth) != 0) return error();
      rc = fieldlib::field_file::read_record(in, line);
      if (rc != 0) return error();
      double v[7];
      if (!cut_header_numbers(line, v) || v[2] != n_points) return error();
      using fieldlib::field_file::to_int;
      // The seven numbers are written one at a time, 40 bytes in all (three reals of 8 and four
      // integers of 4). Writing them as one struct could add padding bytes and shift all that
      // follows.
      if (put(out, v[0]) || put(out, v[1]) || put(out, std::int32_t{to_int(v[2])}) || put(out, v[3]) ||
          put(out, std::int32_t{to_int(v[4])}) || put(out, std::int32_t{to_int(v[5])}) ||
          put(out, std::int32_t{to_int(v[6])})) {
        return error();
      }
      cd.assign(values, {});
      double reals[6];
      for (int p = 0; p < n_points; ++p) {
        rc = fieldlib::field_file::read_reals_continued(in, 2 * comps, reals, line);
        if (rc == -1) return end_of_file();
        if (rc != 0) return error();
        // Real and imaginary parts alternate in reals. With three components, point 2 fills cd[6]
        // to cd[8] from reals[0] to reals[5].
        for (int c = 0; c < comps; ++c) cd[static_cast<std::size_t>(p) * comps + c] = {reals[2 * c], reals[2 * c + 1]};
      }
      if (core::kal_write_bytes(out, cd.data(), values * sizeof(cd[0])) != 0) return error();
      continue;
    }
    std::string head(kTextWidth, ' ');
    int rc = core::kal_read_bytes(in, head.data(), kTextWidth);
    if (rc == -1) return end_of_file();
    if (rc != 0 || core::kal_write_bytes(out, head.data(), kTextWidth) != 0) return error();
    // The header numbers and the values of one binary cut, in the file's own real width.
    auto copy_binary = [&](auto start, auto& buffer) {
      decltype(start) step = 0, angle = 0;
      std::int32_t n = 0, ints[3] = {0, 0, 0};
      int status = get(in, start) | get(in, step) | get(in, n) | get(in, angle) | get(in, ints[0]) |
                   get(in, ints[1]) | get(in, ints[2]);
      // Tested before other errors: -1 has all its bits set, so it is still -1 after the OR with
      // any other status.
      if (status == -1) return end_of_file();
      if (status != 0 || n != n_points) return error();
      if (put(out, start) || put(out, step) || put(out, n) || put(out, angle) || put(out, ints[0]) ||
          put(out, ints[1]) || put(out, ints[2])) {
        return error();
      }
      buffer.assign(values, {});
      status = core::kal_read_bytes(in, buffer.data(), values * sizeof(buffer[0]));
      if (status == -1) return end_of_file();
      if (status != 0 || core::kal_write_bytes(out, buffer.data(), values * sizeof(buffer[0])) != 0) return error();
      return 0;
    };
    // The type of the first argument fixes the width of the header reals and must match the
    // buffer: double with cd, float with cs. A form that is neither text nor double is read as
    // single.
    if ((dbl ? copy_binary(0.0, cd) : copy_binary(0.0f, cs)) != 0) return 1;
  }
  core::kal_rewind(out);
  core::kal_close(in);
  // Set last. From here the destructor leaves both units alone, which is why the stored file is
  // closed by hand just above and the scratch file stays open for the caller.
  files.done = true;
  return 0;
}

// Takes the stored grid apart in file order: header lines, KTYPE, set line, beam centres, then the
// sets row by row. The set line and each set's sizes must agree with the arguments, and i_x and
// i_y are filled on the way as output.
int grid_file_copy(int obj_no, const std::string& file_name, const std::string& form, int n_sets, int n_comp,
                   int klimit, int nx, int ny, int n_freq, int n_beams, std::vector<int>& i_x, std::vector<int>& i_y,
                   int& scratch_unit) {
  constexpr const char* kTag = "GRID_FILE_COPY";
  auto error = [obj_no]() {
    objman::error_mess = "Error in GRID_FILE_COPY";
    objman::om_error(obj_no, kTag, "FATAL", objman::error_mess);
    return 1;
  };
  CopyFiles files;
  if (open_both(obj_no, kTag, file_name, form, "Field grid file does not exist. Field addition not possible", files,
                scratch_unit) != 0) {
    return 1;
  }
  const int in = files.stored, out = scratch_unit;
  const bool text = core::trim(form) == "formatted";
  // Here single is the word tested for, and other binary forms are copied as double; cut_file_copy
  // tests for double instead.
  const bool single = core::trim(form) == "unformatted_single";
  const int comps = n_comp == 2 ? 2 : 3;
  std::string line;
  // Header lines up to the "++++" line.
  for (;;) {
    std::string kept;
    if (text) {
      if (fieldlib::field_file::read_record(in, line) != 0) return error();
      kept = padded(line, kTextWidth, kGridLineWidth);
    } else {
      std::string head(kTextWidth, ' ');
      if (core::kal_read_bytes(in, head.data(), kTextWidth) != 0) return error();
      kept = padded(head, kTextWidth, kGridLineWidth);
    }
    if (core::kal_write_bytes(out, kept.data(), kGridLineWidth) != 0) return error();
    // Tested after the write, so the "++++" line itself ends up in the copy. A file without that
    // line runs into a failed read and ends as an error.
    if (kept.compare(0, 4, "++++") == 0) break;
  }
  // A line (text) or n integers (binary).
  auto ints = [&](int n, long long* v) {
    // A text call uses up one whole line, so whatever follows the first n numbers on it is
    // dropped.
    if (text) return fieldlib::field_file::read_record(in, line) == 0 && grid_integer_line(line, n, v);
    for (int k = 0; k < n; ++k) {
      std::int32_t x = 0;
      if (get(in, x) != 0) return false;
      v[k] = x;
    }
    return true;
  };
  auto put_ints = [&](int n, const long long* v) {
    for (int k = 0; k < n; ++k) {
      if (put(out, static_cast<std::int32_t>(v[k])) != 0) return false;
    }
    return true;
  };
  long long ktype = 0;
  if (text) {
    if (fieldlib::field_file::read_record(in, line) != 0) return error();
    long long v[1];
    // Only the first 4 columns count, so text after the number does not matter. A text file must
    // give 1 here, and its copy keeps that 1 although the reals are written as double: the width
    // in a copy follows from form, not from KTYPE.
    if (!grid_integer_line(padded(line, 4, 4), 1, v) || v[0] != 1) return error();
    ktype = 1;
  } else if (!ints(1, &ktype)) {
    return error();
  }
  if (!put_ints(1, &ktype)) return error();
  long long set_line[4];
  // Entries 0 and 2 must match the arguments; entries 1 and 3 are copied unchecked. The write
  // comes last in the chain, so a mismatching line is not written.
  if (!ints(4, set_line) || set_line[0] != n_sets || set_line[2] != n_comp || !put_ints(4, set_line)) return error();
  const int beams = std::max(n_beams, 0);
  // The vectors only grow, so a caller may pass longer ones; entries from beams onward keep their
  // values.
  if (static_cast<int>(i_x.size()) < beams) i_x.resize(beams, 0);
  if (static_cast<int>(i_y.size()) < beams) i_y.resize(beams, 0);
  for (int f = 0; f < n_freq; ++f) {
    for (int b = 0; b < beams; ++b) {
      long long pair[2];
      if (!ints(2, pair)) return error();
      i_x[b] = static_cast<int>(pair[0]);
      i_y[b] = static_cast<int>(pair[1]);
    }
  }
  for (int f = 0; f < n_freq; ++f) {
    for (int b = 0; b < beams; ++b) {
      if (put(out, static_cast<std::int32_t>(i_x[b])) != 0 || put(out, static_cast<std::int32_t>(i_y[b])) != 0) {
        return error();
      }
    }
  }
  // In a binary file KTYPE must agree with the width named by form, 1 for single and 2 for double,
  // before any real is read. Otherwise the limits and the field would be read at the wrong width.
  if (!text && ktype != (single ? 1 : 2)) return error();
  std::vector<std::complex<double>> cd;
  std::vector<std::complex<float>> cs;
  for (int s = 0; s < n_sets; ++s) {
    if (text) {
      double limits[4];
      if (fieldlib::field_file::read_reals_continued(in, 4, limits, line) != 0) return error();
      for (double x : limits) {
        if (put(out, x) != 0) return error();
      }
    } else if (single) {
      float limits[4];
      if (core::kal_read_bytes(in, limits, sizeof limits) != 0 || core::kal_write_bytes(out, limits, sizeof limits) != 0) {
        return error();
      }
    } else {
      double limits[4];
      if (core::kal_read_bytes(in, limits, sizeof limits) != 0 || core::kal_write_bytes(out, limits, sizeof limits) != 0) {
        return error();
      }
    }
    long long sizes[3];
    if (!ints(3, sizes) || sizes[0] != nx || sizes[1] != ny || sizes[2] != klimit || !put_ints(3, sizes)) return error();
    for (int row = 0; row < ny; ++row) {
      long long count = nx;
      if (klimit == 1) {
        long long is_in[2];
        // The pair is written before the count is looked at, so an empty row still leaves its IS
        // and IN in the copy and a reader stays in step.
        if (!ints(2, is_in) || !put_ints(2, is_in)) return error();
        count = is_in[1];
        if (count == 0) continue;
        // A truncated row may be shorter than nx but never longer. This check also has to precede
        // the conversion to an unsigned size below.
        if (count > nx || count < 0) return error();
      }
      // Complex values in the row: an IN of 4 with three components gives 12.
      const std::size_t n = static_cast<std::size_t>(count) * comps;
      if (text) {
        cd.assign(n, {});
        double reals[6];
        for (long long p = 0; p < count; ++p) {
          if (fieldlib::field_file::read_reals_continued(in, 2 * comps, reals, line) != 0) return error();
          for (int c = 0; c < comps; ++c) cd[static_cast<std::size_t>(p) * comps + c] = {reals[2 * c], reals[2 * c + 1]};
        }
        if (core::kal_write_bytes(out, cd.data(), n * sizeof(cd[0])) != 0) return error();
      } else if (single) {
        cs.assign(n, {});
        if (core::kal_read_bytes(in, cs.data(), n * sizeof(cs[0])) != 0 ||
            core::kal_write_bytes(out, cs.data(), n * sizeof(cs[0])) != 0) {
          return error();
        }
      } else {
        cd.assign(n, {});
        if (core::kal_read_bytes(in, cd.data(), n * sizeof(cd[0])) != 0 ||
            core::kal_write_bytes(out, cd.data(), n * sizeof(cd[0])) != 0) {
          return error();
        }
      }
    }
  }
  core::kal_rewind(out);
  core::kal_close(in);
  files.done = true;
  return 0;
}

}  // namespace vexil::fieldout
