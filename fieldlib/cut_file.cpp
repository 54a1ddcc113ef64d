// fieldlib/cut_file.cpp — text cut file body: new file, addition, read-back.
#include "fieldlib/cut_file.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include "core/cps.hpp"
#include "core/file_replace.hpp"
#include "core/file_units.hpp"
#include "core/fortran_format.hpp"
#include "core/machine.hpp"
#include "core/object_reports.hpp"
#include "core/output_file_summary.hpp"
#include "core/output_names.hpp"
#include "core/run_state.hpp"
#include "core/own_files.hpp"
#include "core/temp_files.hpp"
#include "numlib/read_numbers.hpp"
#include "numlib/temporary_storage.hpp"

namespace vexil::fieldlib {

// ---- shared helpers ----------------------------------------------------------------
namespace field_file {

namespace {
constexpr std::size_t kFlushSize = std::size_t{1} << 20;
// No line of a cut or grid file is longer (point lines hold at most 108
// characters, text lines 132); a longer one is no such file.
constexpr std::size_t kMaxLineLength = 1024;
std::string error_mess;  // last failure of the cut or grid file body
// The system's error number of the first failed write of the file being
// written (a file-size limit, a full disk), 0 while none failed.
int write_error = 0;

// Keeps the unit's first failed write, as the unit recorded it, before its close.
void note_write_error(int unit) {
  if (write_error == 0) write_error = core::kal_write_error(unit);
}
}  // namespace

void report(int object_number, const std::string& tag, const std::string& text) {
  error_mess = text.substr(0, 132);
  core::object_report(object_number, tag, "FATAL", error_mess);
}

const std::string& last_error() { return error_mess; }

void append_point_line(std::string& out, const CVec3& values, int n_comp) {
  for (int i = 0; i < n_comp; ++i) {
    double re = values[i].real();
    double im = values[i].imag();
    if (std::fabs(re) < 1e-99) re = 0.0;
    if (std::fabs(im) < 1e-99) im = 0.0;
    core::append_e(out, re, 18, 10);
    core::append_e(out, im, 18, 10);
  }
  out.push_back('\n');
}

int write_buffered(int unit, std::string& buffer, bool force) {
  if (buffer.empty() || (!force && buffer.size() < kFlushSize)) return 0;
  const int rc = core::kal_write_text(unit, buffer);
  buffer.clear();
  if (rc != 0) note_write_error(unit);
  return rc;
}

int make_temp_beside(const std::string& target, std::string& temp_name, int* error) {
  const std::string t = core::trim_right(target);
  int e = 0;
  temp_name.clear();
  // A name the system refuses (a path or folder entry too long) could never take
  // the temporary file's place: refused before anything is made or computed.
  struct stat st{};
  if (::lstat(t.c_str(), &st) != 0 && errno == ENAMETOOLONG) {
    e = ENAMETOOLONG;
  } else if (t.rfind('/') == std::string::npos) {
    // In the working folder: one of the run's recorded temporary names.
    if (core::get_t_file_name(temp_name, false) != 0) {
      e = errno;
      temp_name.clear();
    }
  } else {
    // In another folder: created exclusively there, and noted with the signal handler.
    temp_name = core::make_temp_beside(t, e);
  }
  if (error != nullptr) *error = temp_name.empty() ? e : 0;
  return temp_name.empty() ? 1 : 0;
}

std::string reason_line(int error) { return error != 0 ? "Reason: " + core::t_file_name_error_text(error) : ""; }

std::string write_reason_line() { return reason_line(write_error); }

std::string write_failure_text(const std::string& name) {
  const std::string reason = write_reason_line();
  if (!reason.empty()) core::object_report_line_add(reason);
  return "Error while writing to file: " + name;
}

int remove_temp(const std::string& temp_name) { return core::own_file_remove(core::trim_right(temp_name)); }

int open_output(const std::string& path, const std::string& summary_name,
                const std::string& meta_data, int summary_type, int object_number, int near_far,
                int& unit, body_state& state) {
  int st = 0;
  core::kal_open_write(path, "formatted", "UNKNOWN", unit, st, false, false, -100, 2, object_number,
                       near_far);
  state.summary_pending = st == 0 && summary_type != -100;
  state.summary_type = summary_type;
  state.summary_object = object_number;
  state.summary_near_far = near_far;
  state.summary_name = summary_name;
  state.summary_meta = meta_data;
  return st;
}

int read_record(int unit, std::string& line) {
  int rc = core::kal_read_line(unit, line, kMaxLineLength);
  if (rc == -1 && !line.empty()) rc = 0;  // last line without a line end
  if (rc == 0 && !line.empty() && line.back() == '\r') line.pop_back();
  return rc;
}

int read_reals_continued(int unit, int count, double* values, std::string& line) {
  int got = 0;
  while (got < count) {
    const int rc = read_record(unit, line);
    if (rc == -1) return -1;
    if (rc != 0) return 1;
    std::size_t pos = 0;
    while (got < count) {
      double v = 0.0;
      const int r = core::list_read_real(line, pos, v);
      if (r == -1) break;
      if (r != 0 || !std::isfinite(v)) return 1;
      values[got++] = v;
    }
  }
  return 0;
}

int read_reals(int unit, int count, double* values, std::string& line) {
  const int rc = read_record(unit, line);
  if (rc == -1) return -1;
  if (rc != 0) return 1;
  std::size_t pos = 0;
  for (int got = 0; got < count; ++got) {
    double v = 0.0;
    if (core::list_read_real(line, pos, v) != 0 || !std::isfinite(v)) return 1;
    values[got] = v;
  }
  // Exactly count values: a line with more is no line of this file.
  double extra = 0.0;
  return core::list_read_real(line, pos, extra) == -1 ? 0 : 1;
}

int close_checked(int unit) {
  if (unit < 0 || !core::kal_unit_is_open(unit)) return 0;
  const int flushed = core::kal_unit_can_write(unit) ? core::kal_flush(unit) : 0;
  if (flushed != 0) note_write_error(unit);
  int rc = core::kal_close(unit);
  if (rc != 0 && core::kal_unit_is_open(unit)) {
    core::kal_sleep(200);
    rc = core::kal_close(unit);
  }
  if (flushed != 0) return 2;
  return rc != 0 ? 1 : 0;
}

int replace_file(const std::string& temp, const std::string& target) {
  std::error_code ec;
  const auto st = std::filesystem::status(target, ec);
  if (!ec) std::filesystem::permissions(temp, st.permissions(), ec);  // best effort
  // The temporary file's record ends with the rename, so that nothing that
  // takes its name (or the number of a replaced target's file) later passes
  // for the run's file.
  return core::own_file_rename(core::trim_right(temp), core::trim_right(target));
}

std::string begin_open(const std::string& name, bool reads, bool writes, int& in_unit,
                       int& out_unit, body_state& state) {
  in_unit = -1;
  out_unit = -1;
  write_error = 0;
  state.out_is_temp = false;
  state.summary_pending = false;
  state.read_to_end = reads && writes;
  state.out.clear();
  state.target = name;
  std::string text;
  if (writes && core::check_output_file(name, state.target, text) != 0) return text;
  if (!reads) return {};
  if (!core::kal_file_exists(name)) return "The file " + name + " does not exist";
  if (core::check_input_file(name, text) != 0) return text;
  int unit = -1, st = 0;
  core::kal_open_read(name, "formatted", unit, st);
  if (st != 0) return "Could not open file: " + name;
  in_unit = unit;
  return {};
}

int to_int(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

bool has_partition(const partition_data& p, int ip) {
  const std::size_t slot = static_cast<std::size_t>(ip - 1);
  return slot < p.first_point.size() && slot < p.last_point.size() && slot < p.start_row.size() &&
         slot < p.start_index.size();
}

std::vector<CVec3>* partition_start(const partition_data& p, int ip, bool reads, field_type& field,
                                    int& size) {
  size = 0;
  if (!has_partition(p, ip)) {
    core::internal_error = true;
    return nullptr;
  }
  std::vector<CVec3>& values = field.e_h == 1 ? field.e : field.h;
  size = std::max(0, p.last_point[ip - 1] - p.first_point[ip - 1] + 1);
  if (reads) field.n_points = size;
  if (static_cast<int>(values.size()) < size) {
    core::internal_error = true;
    return nullptr;
  }
  return &values;
}

partition_scratch::partition_scratch(std::size_t n) {
  int st = 0;
  numlib::storage_alloc_complex_vector(static_cast<int>(n), st);
  ok_ = st == 0;
}

partition_scratch::~partition_scratch() {
  if (ok_) numlib::storage_free_complex_vector();
}

void abandon(int& in_unit, int& out_unit, body_state& state) {
  if (in_unit >= 0) core::kal_close(in_unit);
  if (out_unit >= 0) core::kal_close(out_unit);
  in_unit = -1;
  out_unit = -1;
  if (state.out_is_temp) {
    remove_temp(state.temp_name);
    state.out_is_temp = false;
  }
  state.summary_pending = false;
  state.out.clear();
}

int finish(int& in_unit, int& out_unit, body_state& state, const std::string& target) {
  int in_rc = 0, write_rc = 0, close_rc = 0;
  const bool had_out = out_unit >= 0;
  if (in_unit >= 0 && state.read_to_end) {
    // Anything but blank lines after the field read is a damaged file.
    std::string rest;
    int rc = 0;
    while ((rc = read_record(in_unit, rest)) == 0)
      if (rest.find_first_not_of(" \t") != std::string::npos) break;
    if (rc != -1) {
      abandon(in_unit, out_unit, state);
      return 4;
    }
  }
  if (in_unit >= 0) in_rc = close_checked(in_unit);
  in_unit = -1;
  if (had_out) {
    write_rc = write_buffered(out_unit, state.out, true);
    const int rc = close_checked(out_unit);
    if (rc == 2) write_rc = 1;
    else close_rc = rc;
  }
  out_unit = -1;
  if (write_rc != 0) return 1;
  if (close_rc != 0 || (!had_out && in_rc != 0)) return 2;
  if (state.out_is_temp) {
    if (replace_file(state.temp_name, target) != 0) return 3;
    state.out_is_temp = false;
  }
  if (state.summary_pending && core::write_output_file_summary()) {
    core::output_file_summary_meta_data() = state.summary_meta;
    core::add_to_output_file_summary(state.summary_type, 2, state.summary_object,
                                     state.summary_name, state.summary_near_far == 1);
    core::output_file_summary_meta_data().clear();
  }
  state.summary_pending = false;
  return 0;
}

void take_read_points(std::vector<CVec3>& values, int n_read, int n_comp, bool add) {
  for (int i = 0; i < n_read; ++i) {
    for (int c = 0; c < n_comp; ++c) {
      if (add)
        values[i][c] += numlib::cvt1[i][c];
      else
        values[i][c] = numlib::cvt1[i][c];
    }
  }
}

}  // namespace field_file

// ---- the cut file body -----------------------------------------------------------------
namespace {

constexpr const char* kTag = "FIELD_LIB_IO_CUT";
constexpr double kTol = 1e-7;

// State kept between the calls of one open file.
struct CutState : field_file::body_state {
  bool wide_count = false;  // point count written I12 instead of I5
};
CutState state;

struct CutHeader {
  double start = 0.0;
  double increment = 0.0;
  double angle = 0.0;
  int n_points = 0;
  int polarisation = 0;
  bool pol_flag = false;
  int cut_type = 0;
  int n_comp = 2;
};

using field_file::to_int;

// Parses the numbers line of a cut. 1 when any of the first six items is missing.
int read_cut_header(const std::string& line, CutHeader& h) {
  static const std::vector<int> fields{1, 2, 3, 4, 5, 6, 7};
  std::vector<double> v(7, 0.0);
  std::vector<bool> missing(7, true);
  numlib::read_string_values(line, 7, fields, v, missing);
  for (int i = 0; i < 6; ++i)
    if (missing[i]) return 1;
  h.start = v[0];
  h.increment = v[1];
  h.n_points = to_int(v[2]);
  h.angle = v[3];
  const int pol = to_int(v[4]);
  h.pol_flag = pol < 0;
  // The code's magnitude; the clamped lowest int has none and reads as the highest.
  h.polarisation = pol == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : std::abs(pol);
  h.cut_type = to_int(v[5]);
  h.n_comp = missing[6] ? 2 : to_int(v[6]);
  return 0;
}

double cut_angle(const cut_io& io, int cut) {
  return cut >= 1 && cut <= static_cast<int>(io.cut_angles.size()) ? io.cut_angles[cut - 1] : 0.0;
}

// Reason why a stored cut header does not fit the object; empty when it fits.
std::string header_mismatch(const CutHeader& h, const cut_io& io, int row_length, int cut,
                            bool first_cut) {
  if (h.polarisation != io.polarisation) return "Inconsistent polarisation";
  if (h.pol_flag != io.pol_coor_flag) return "Inconsistent use of polarisation coordinate system";
  if (h.n_comp != state.n_comp) return "Inconsistent near/far field information";
  if (h.cut_type != io.cut_type) return "Inconsistent cut types";
  if (std::fabs(h.start - io.start) > kTol) return "Inconsistent start values";
  if (h.n_points != row_length)
    return first_cut ? "Inconsistent number of points" : "Wrong number of points";
  if (std::fabs(h.increment - io.increment) > kTol) return "Inconsistent increment in cut";
  if (std::fabs(h.angle - cut_angle(io, cut)) > kTol) return "Inconsistent cut angles";
  return {};
}

// Error exit: one report, status 1, units closed, an unfinished addition dropped
// (the file itself was never touched).
void fail(cut_io& io, const std::string& text, int& status) {
  field_file::report(io.object_number, kTag, text);
  status = 1;
  field_file::abandon(io.in_unit, io.out_unit, state);
}

// A write of the file that failed: its text, and the system's reason on a line
// of its own when the write had one.
void fail_write(cut_io& io, int& status) { fail(io, field_file::write_failure_text(io.file_name), status); }

bool open_output(cut_io& io, const std::string& path, int near_far) {
  int unit = -1;
  if (field_file::open_output(path, io.file_name, io.meta_data, io.summary_type, io.object_number,
                              near_far, unit, state) != 0)
    return false;
  io.out_unit = unit;
  return true;
}

void append_cut_header(std::string& out, const cut_io& io, int row_length, int cut) {
  const std::string comment = core::trim_right(io.comment);
  out += comment.empty() ? std::string(" ") : comment;
  out.push_back('\n');
  core::append_e(out, io.start, 18, 10);
  core::append_e(out, io.increment, 18, 10);
  core::append_i(out, row_length, state.wide_count ? 12 : 5);
  core::append_e(out, cut_angle(io, cut), 18, 10);
  core::append_i(out, io.pol_coor_flag ? -io.polarisation : io.polarisation, 5);
  core::append_i(out, io.cut_type, 5);
  core::append_i(out, state.n_comp, 5);
  out.push_back('\n');
}

// Reads the header text line and numbers line of a cut at the read position.
// Returns the error text, empty on success.
std::string read_header_lines(cut_io& io, CutHeader& h, bool first_cut) {
  const std::string& name = io.file_name;
  const int rc = field_file::read_record(io.in_unit, state.line);
  if (rc != 0) {
    if (!first_cut) return "Error while reading file: " + name;
    return rc == -1 ? "Unexpected end of cut file: " + name : "Wrong format of cut file: " + name;
  }
  if (field_file::read_record(io.in_unit, state.line) != 0 || read_cut_header(state.line, h) != 0)
    return "Wrong format of header in cut file: " + name;
  return {};
}

// Collects the cut angles of the file's first set and counts its sets.
std::string scan_file(cut_io& io, const CutHeader& first) {
  std::vector<double> angles;
  angles.reserve(100);
  int sets = 0;
  double a1 = first.angle;
  bool first_set = true;
  bool first_cut = true;
  for (;;) {
    if (field_file::read_record(io.in_unit, state.line) != 0) break;
    if (field_file::read_record(io.in_unit, state.line) != 0) break;
    CutHeader h;
    if (read_cut_header(state.line, h) != 0) return "Wrong format of header in cut file: " + io.file_name;
    if (first_cut) {
      a1 = h.angle;
      sets = 1;
      first_cut = false;
    } else if (std::fabs(h.angle - a1) / std::max(1.0, std::fabs(h.angle)) < kTol) {
      ++sets;
      first_set = false;
    }
    if (first_set) angles.push_back(h.angle);
    for (int i = 0; i < h.n_points; ++i)
      if (field_file::read_record(io.in_unit, state.line) != 0)
        return "Unexpected end of cut file: " + io.file_name;
  }
  core::kal_rewind(io.in_unit);
  io.cut_angles = angles;
  if (!equidistant(static_cast<int>(angles.size()), angles)) return "Cuts not in equidistant points";
  io.n_sets = sets;
  return {};
}

void open_cut(partition_data& p, cut_io& io, field_type& field, int& status, bool from_file) {
  const std::string& name = io.file_name;
  const bool reads = io.mode == 1 || io.mode == 2;
  state.n_comp = field.near_far_flag == 2 ? 2 : 3;
  std::string err = field_file::begin_open(name, reads, io.mode != 1, io.in_unit, io.out_unit, state);
  if (!err.empty()) return fail(io, err, status);

  if (reads) {
    CutHeader h;
    err = read_header_lines(io, h, true);
    if (!err.empty()) return fail(io, err, status);
    core::kal_rewind(io.in_unit);
    if (from_file) {
      io.polarisation = h.polarisation;
      io.cut_type = h.cut_type;
      io.start = h.start;
      io.increment = h.increment;
      p.row_length = h.n_points;
      err = scan_file(io, h);
    } else {
      err = header_mismatch(h, io, p.row_length, 1, true);
      if (!err.empty()) err = "Cannot add/subtract cut : " + err;
    }
    if (!err.empty()) return fail(io, err, status);
  }
  state.wide_count = p.row_length >= 10000;

  if (io.mode == 3) {
    // A new file is written beside the target and replaces it at the close, so
    // an abandoned computation leaves no truncated file under the target name.
    int error = 0;
    if (field_file::make_temp_beside(state.target, state.temp_name, &error) != 0) {
      core::object_report_line_add("Could not open file: " + name);
      // No free temporary name is no fault of the path: said for what it is.
      if (core::t_file_name_none_free(error)) return fail(io, core::t_file_name_error_text(error), status);
      if (error != 0) core::object_report_line_add(field_file::reason_line(error));
      return fail(io, "Path does not exist or file is write-protected.", status);
    }
    state.out_is_temp = true;
    if (!open_output(io, state.temp_name, field.near_far_flag)) {
      core::object_report_line_add("Could not open file: " + name);
      return fail(io, "Path does not exist or file is write-protected.", status);
    }
  } else if (io.mode == 2) {
    // The sum goes to a new file beside the old one, which replaces it at the close.
    int error = 0;
    if (field_file::make_temp_beside(state.target, state.temp_name, &error) != 0) {
      if (error != 0) core::object_report_line_add(field_file::reason_line(error));
      return fail(io, "Could not write to temporary file", status);
    }
    state.out_is_temp = true;
    if (!open_output(io, state.temp_name, field.near_far_flag))
      return fail(io, "Could not write to temporary file", status);
  }
}

void partition_cut(int ip, partition_data& p, cut_io& io, field_type& field, int& status) {
  const bool reads = io.mode == 1 || io.mode == 2;
  int size = 0;
  std::vector<CVec3>* const held = field_file::partition_start(p, ip, reads, field, size);
  if (held == nullptr) return fail(io, "Could not allocate temporary memory", status);
  std::vector<CVec3>& values = *held;
  const std::string& name = io.file_name;
  const int n_rows = p.n_rows;
  const int row_length = p.row_length;
  const int n_comp = state.n_comp;

  if (reads) {
    const field_file::partition_scratch scratch(static_cast<std::size_t>(std::max(p.max_points, size)));
    if (!scratch.ok()) return fail(io, "Could not allocate temporary memory", status);
    int n_read = 0;
    if (p.start_row[ip - 1] <= n_rows) {
      int cut = p.start_row[ip - 1];
      int pos = p.start_index[ip - 1];
      int left = size;
      double reals[6];
      while (left > 0) {
        if (pos == 1) {
          CutHeader h;
          std::string err = read_header_lines(io, h, false);
          if (err.empty()) {
            err = header_mismatch(h, io, row_length, cut, false);
            if (!err.empty()) err = "Cannot add/subtract cut : " + err;
          }
          if (!err.empty()) return fail(io, err, status);
        }
        const int count = std::max(0, std::min(row_length - pos + 1, left));
        for (int i = 0; i < count; ++i) {
          const int rc = field_file::read_reals(io.in_unit, 2 * n_comp, reals, state.line);
          if (rc == -1) return fail(io, "Unexpected end of cut file: " + name, status);
          if (rc != 0) return fail(io, "Wrong format of cut file: " + name, status);
          CVec3& s = numlib::cvt1[n_read++];
          for (int c = 0; c < n_comp; ++c) s[c] = {reals[2 * c], reals[2 * c + 1]};
        }
        left -= count;
        ++cut;
        pos = 1;
        if (cut > n_rows) break;
      }
    }
    field_file::take_read_points(values, n_read, n_comp, io.mode == 2);
    if (io.mode == 1) return;
  }

  if (p.start_row[ip - 1] > n_rows) return;
  int cut = p.start_row[ip - 1];
  int pos = p.start_index[ip - 1];
  int left = size;
  int i = 0;
  std::string& out = state.out;
  while (left > 0) {
    if (pos == 1) append_cut_header(out, io, row_length, cut);
    const int count = std::max(0, std::min(row_length - pos + 1, left));
    for (int k = 0; k < count; ++k) {
      field_file::append_point_line(out, values[i++], n_comp);
      if (field_file::write_buffered(io.out_unit, out, false) != 0)
        return fail_write(io, status);
    }
    left -= count;
    ++cut;
    pos = 1;
    if (cut > n_rows) break;
  }
  if (field_file::write_buffered(io.out_unit, out, true) != 0)
    return fail_write(io, status);
}

void close_cut(cut_io& io, int& status) {
  const std::string& name = io.file_name;
  const int rc = field_file::finish(io.in_unit, io.out_unit, state, state.target);
  if (rc == 1) return fail_write(io, status);
  if (rc == 4) return fail(io, "Unexpected content after the last cut in file: " + name, status);
  if (rc == 2) core::internal_error = true;
  if (rc != 0) return fail(io, "The file " + name + " can not be closed", status);
}

}  // namespace

const std::string& field_lib_io_error_mess() { return field_file::last_error(); }

void field_lib_io_cut_abandon(cut_io& io) { field_file::abandon(io.in_unit, io.out_unit, state); }

bool equidistant(int n, const std::vector<double>& x) {
  if (n < 1) return true;
  if (n == 1) return true;
  const double d = (x[n - 1] - x[0]) / (n - 1);
  const double tol = 0.001 * std::fabs(d);
  for (int i = 0; i < n; ++i)
    if (std::fabs(x[i] - x[0] - i * d) > tol) return false;
  return true;
}

void field_lib_io_cut(int i_part, partition_data& partitions, cut_io& io, field_type& field,
                      int& status, std::optional<bool> from_file) {
  status = 0;
  if (i_part == 0) {
    open_cut(partitions, io, field, status, from_file.value_or(false));
  } else if (i_part >= 1 && i_part <= partitions.n_partitions) {
    partition_cut(i_part, partitions, io, field, status);
  } else {
    close_cut(io, status);
  }
}

}  // namespace vexil::fieldlib
