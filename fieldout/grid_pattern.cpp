// fieldout/grid_pattern.cpp — the grid pattern operation, its stored grid
// reader and its grid file output.
#include "fieldout/grid_pattern.hpp"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "basic/class_support.hpp"
#include "basic/coor_sys.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/fortran_format.hpp"
#include "core/machine.hpp"
#include "core/messages.hpp"
#include "core/output_file_summary.hpp"
#include "core/run_state.hpp"
#include "core/tasks.hpp"
#include "core/vectors.hpp"
#include "fieldlib/cut_file.hpp"
#include "fieldlib/interp2d.hpp"
#include "fieldlib/polarisation.hpp"
#include "fieldout/field_file_copy.hpp"
#include "fieldout/field_storage.hpp"
#include "fieldout/field_storage_data.hpp"
#include "fieldout/pattern_support.hpp"
#include "fieldout/grid.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"

namespace vexil::fieldout {

namespace {

using CVec3 = core::CVec3;
using C = std::complex<double>;
// Header lines of a binary file are blocks of exactly this many characters, without line ends,
// both when read and when written.
constexpr std::size_t kTextWidth = 72;
// Length of each header line in the scratch copy used when adding to a file.
constexpr std::size_t kLineWidth = 132;

template <class T>
int get(int unit, T& v) {
  // The type of v fixes how many bytes are taken, so it must match the file exactly: 32-bit
  // integers, float for single and double for double precision. Nonzero means failure.
  return core::kal_read_bytes(unit, &v, sizeof v);
}
template <class T>
int put(int unit, const T& v) {
  return core::kal_write_bytes(unit, &v, sizeof v);
}

// The stored grid being read (one for the process).
struct Reader {
  // -1 stands for no open file, which is what close() tests.
  int unit = -1;
  bool new_cs = false;
  core::Frame frame;  // pattern system in the target system
  // Limits and steps of the stored grid in internal units, taken from the pattern object and not
  // from the file.
  double x_start = 0, x_end = 0, y_start = 0, y_end = 0, inc_x = 0, inc_y = 0;
  int ktype = 0, nset = 0, grid_type_l = 0, n_comp = 2, n_beams = 0, pattern_code = 0;
  // Offsets of the stored beams in steps of the stored grid, not of the target grid.
  std::vector<int> i_x, i_y;
  int nx = 0, ny = 0, klimit = 0;
  // For each row the first column with values, counted from 1, and the number of such columns. A
  // count of 0 marks an empty row.
  std::vector<int> is, in;
  // Component k of column c and row j, all from 0, lies at k + 3c + 3 nx j: with nx = 5, component
  // 1 of column 2 in row 1 is element 22.
  std::vector<C> p_f;  // component, column, row
  // Can be called repeatedly, since the unit goes back to -1. The field table, by far the largest
  // member, is emptied here; the offsets and row lists stay until the next file overwrites them.
  void close() {
    if (unit >= 0) core::kal_close(unit);
    unit = -1;
    p_f.clear();
    p_f.shrink_to_fit();
  }
} reader;

// One flag for each kept point of the current target row, set by pattern_interpolate and handed to
// combine_old_values: whether the stored grid covers the point. It is indexed like the packed
// points, not by column.
std::vector<bool> inside;

// What the reader shares with the operation.
struct Context {
  int target = 0;
  int n_freq = 1;
  bool add_mode = false;
  std::string method;
  FieldStorageRecord* p = nullptr;
  FieldStorageRecord* t = nullptr;
  std::string form;  // the pattern's file form
};

// Reports the detailed cause. The callers in grid_get_pattern then report a more general message
// through fail, which replaces the text in error_mess.
int reader_fail(const Context& c, const std::string& text) {
  objman::error_mess = text;
  objman::om_error(c.target, "PATTERN_GRID", "FATAL", text);
  return 1;
}
void reader_warn(const Context& c, const char* text) { objman::om_error(c.target, " pattern", "WARNING", text); }

// n integers: a line (text) or 4-byte integers (binary); false on a read failure.
bool read_ints(const Context& c, int n, long long* v) {
  // Both file forms end in the same wide integers, so the checks that follow need not know the
  // form.
  if (c.form == "formatted") {
    std::string line;
    return fieldlib::field_file::read_record(reader.unit, line) == 0 && grid_integer_line(line, n, v);
  }
  for (int k = 0; k < n; ++k) {
    std::int32_t x = 0;
    if (get(reader.unit, x) != 0) return false;
    v[k] = x;
  }
  return true;
}

// Opens the stored file and reads everything that comes once: header, type line, set description
// and beam offsets. The file is then positioned at the first set, where pattern_new_grid
// continues.
int pattern_initialize(Context& c) {
  const FieldStorageRecord& p = *c.p;
  const FieldStorageRecord& t = *c.t;
  const GridRecord& pg = *p.grid_rec;
  // Two different frequency objects give just a warning, and a storage without one is not counted
  // as a mismatch. Differing field types and grid types are also accepted with a warning.
  if (p.last_freq_obj != t.last_freq_obj && p.last_freq_obj != 0 && t.last_freq_obj != 0) {
    reader_warn(c, "Frequency inconsistency of field storages");
  }
  reader.new_cs = p.coor_sys_no != t.coor_sys_no;
  if (reader.new_cs && basic::coor_sys_other(p.coor_sys_no, t.coor_sys_no, reader.frame) != 0) return 1;
  if (p.stored_field.e_h != t.stored_field.e_h) reader_warn(c, "E or H field inconsistency of field storages");
  if (pg.grid_type != t.grid_rec->grid_type) reader_warn(c, "Kind inconsistency of field storages");
  // Works on a copy, so the internal limits in the pattern object's own record stay as they are.
  GridRecord limits = pg;
  grid_internal_limits(limits);
  reader.x_start = limits.x_start;
  reader.x_end = limits.x_end;
  reader.y_start = limits.y_start;
  reader.y_end = limits.y_end;
  // The steps below divide by n - 1, so one direction along an axis is refused here, before the
  // file is opened.
  if (pg.n_x < 2 || pg.n_y < 2) return reader_fail(c, "Number of input field directions must be larger than 1");
  reader.inc_x = (reader.x_end - reader.x_start) / (pg.n_x - 1);
  reader.inc_y = (reader.y_end - reader.y_start) / (pg.n_y - 1);
  reader.close();
  std::string reason;
  if (open_pattern_file(p, reader.unit, c.form, reason) != 0) return reader_fail(c, reason);
  if (p.format_code == kFormatEdx) return reader_fail(c, "EDI formatted files can not be used in get_pattern");
  const int u = reader.unit;
  const bool text = c.form == "formatted";
  // The header has no stated length; it ends at the line that begins with "++++", and running out
  // of file first is an error.
  for (;;) {
    std::string line;
    if (text) {
      if (fieldlib::field_file::read_record(u, line) != 0) return reader_fail(c, "Error in PATTERN_GRID");
    } else {
      line.assign(kTextWidth, ' ');
      if (core::kal_read_bytes(u, line.data(), kTextWidth) != 0) return reader_fail(c, "Error in PATTERN_GRID");
    }
    if (core::trim(line).compare(0, 4, "++++") == 0) break;
  }
  long long v[4];
  if (text) {
    std::string line;
    std::size_t pos = 0;
    // Just the first integer of this line is used; what follows it is not looked at.
    if (fieldlib::field_file::read_record(u, line) != 0 || core::list_read_int(line, pos, v[0]) != 0) {
      return reader_fail(c, "Error in PATTERN_GRID");
    }
    reader.ktype = static_cast<int>(v[0]);
  } else {
    if (!read_ints(c, 1, v)) return reader_fail(c, "Error in PATTERN_GRID");
    reader.ktype = static_cast<int>(v[0]);
  }
  if (!read_ints(c, 4, v)) return reader_fail(c, "Error in PATTERN_GRID");
  reader.nset = static_cast<int>(v[0]);
  // The sign of the code is dropped, so -3 in the file matches a polarisation code of 3 in the
  // object.
  reader.pattern_code = static_cast<int>(std::llabs(v[1]));
  reader.n_comp = static_cast<int>(v[2]);
  reader.grid_type_l = static_cast<int>(v[3]);
  if (reader.pattern_code != p.polarisation_code) return reader_fail(c, "Wrong polarisation in file");
  if (reader.n_comp != 4 - t.stored_field.near_far_flag) {
    return reader_fail(c, "Number of components is different from specifyed in object");
  }
  // A set count that does not split into whole beams per frequency is refused
  // rather than read with a rounded-down beam count.
  if (reader.nset < 1 || reader.nset % c.n_freq != 0) return reader_fail(c, "Error in PATTERN_GRID");
  // 6 sets at 2 frequencies give 3 beams; 7 sets at 2 frequencies were refused above.
  reader.n_beams = reader.nset / c.n_freq;
  reader.i_x.assign(static_cast<std::size_t>(reader.n_beams), 0);
  reader.i_y.assign(static_cast<std::size_t>(reader.n_beams), 0);
  // The offsets are repeated for each frequency. All of them must be read to reach the first set;
  // those of the last frequency remain and serve for every frequency.
  for (int f = 0; f < c.n_freq; ++f) {
    for (int b = 0; b < reader.n_beams; ++b) {
      if (!read_ints(c, 2, v)) return reader_fail(c, "Error in PATTERN_GRID");
      reader.i_x[b] = static_cast<int>(v[0]);
      reader.i_y[b] = static_cast<int>(v[1]);
    }
  }
  return 0;
}

// Reads the next set in the file, the field of one beam at one frequency, into the reader's table.
// There is no seeking, so the caller has to ask for the sets in the order of the file.
int pattern_new_grid(Context& c) {
  const int u = reader.unit;
  const bool text = c.form == "formatted";
  const bool single = c.form == "unformatted_single";
  std::string line;
  // Read to get past them; the limits that count are the object's, set in pattern_initialize.
  double limits[4];
  if (text) {
    if (fieldlib::field_file::read_reals_continued(u, 4, limits, line) != 0) return reader_fail(c, "Error in PATTERN_GRID");
  } else if (single) {
    float l[4];
    if (core::kal_read_bytes(u, l, sizeof l) != 0) return reader_fail(c, "Error in PATTERN_GRID");
  } else if (core::kal_read_bytes(u, limits, sizeof limits) != 0) {
    return reader_fail(c, "Error in PATTERN_GRID");
  }
  long long v[3];
  if (!read_ints(c, 3, v)) return reader_fail(c, "Error in PATTERN_GRID");
  reader.nx = static_cast<int>(v[0]);
  reader.ny = static_cast<int>(v[1]);
  reader.klimit = static_cast<int>(v[2]);
  if (reader.klimit == 1) {
    core::kal_lsi_error_line_add("The truncated input field");
    core::kal_lsi_error_line_add("- may give interpolation errors");
    core::kal_lsi_error_line_add("- in the outer edge of the field");
    core::kal_lsi_send(c.add_mode ? "grid add_pattern" : "grid get_pattern", "WARNING", " ");
  }
  // The steps were derived from the object's point counts, so a file with other counts would be
  // read at wrong coordinates.
  if (reader.nx != c.p->grid_rec->n_x) return reader_fail(c, "Wrong number of x values in file");
  if (reader.ny != c.p->grid_rec->n_y) return reader_fail(c, "Wrong number of y values in file");
  const std::size_t nx = static_cast<std::size_t>(reader.nx), ny = static_cast<std::size_t>(reader.ny);
  try {
    // Without truncation the file has no row ranges, and these defaults make each row complete.
    reader.is.assign(ny, 1);
    reader.in.assign(ny, reader.nx);
    // The table has three components even when the file has two, and starts at zero: the missing
    // component and the points outside a truncated row stay 0.
    reader.p_f.assign(3 * nx * ny, C());
  } catch (const std::bad_alloc&) {
    return reader_fail(c, "Could not allocate enough memory for pattern field");
  }
  const int comps = reader.n_comp == 2 ? 2 : 3;
  std::vector<C> row;
  std::vector<std::complex<float>> row_s;
  for (std::size_t j = 0; j < ny; ++j) {
    if (reader.klimit == 1) {
      long long w[2];
      if (!read_ints(c, 2, w)) return reader_fail(c, "Error in PATTERN_GRID");
      reader.is[j] = static_cast<int>(w[0]);
      reader.in[j] = static_cast<int>(w[1]);
    }
    const int first = reader.is[j], count = reader.in[j];
    // An empty row has no values in the file, and its first column is not checked, as it may be 0.
    if (count == 0) continue;
    // Must come before the row is stored, as it keeps the writes inside the table. With nx = 10,
    // first 8 and count 3 just fit (7 + 3 = 10), while count 4 is refused.
    if (count < 0 || first < 1 || first - 1 + count > reader.nx) return reader_fail(c, "Error in PATTERN_GRID");
    const std::size_t n = static_cast<std::size_t>(count) * comps;
    row.assign(n, C());
    if (text) {
      double r[6];
      for (int p = 0; p < count; ++p) {
        if (fieldlib::field_file::read_reals_continued(u, 2 * comps, r, line) != 0) return reader_fail(c, "Error in PATTERN_GRID");
        for (int k = 0; k < comps; ++k) row[static_cast<std::size_t>(p) * comps + k] = C(r[2 * k], r[2 * k + 1]);
      }
    } else if (single) {
      row_s.assign(n, {});
      if (core::kal_read_bytes(u, row_s.data(), n * sizeof(row_s[0])) != 0) return reader_fail(c, "Error in PATTERN_GRID");
      for (std::size_t m = 0; m < n; ++m) row[m] = C(row_s[m]);
    } else if (core::kal_read_bytes(u, row.data(), n * sizeof(row[0])) != 0) {
      return reader_fail(c, "Error in PATTERN_GRID");
    }
    for (int p = 0; p < count; ++p) {
      const std::size_t col = static_cast<std::size_t>(first - 1 + p);
      for (int k = 0; k < comps; ++k) reader.p_f[k + 3 * col + 3 * nx * j] = row[static_cast<std::size_t>(p) * comps + k];
    }
  }
  return 0;
}

// Cartesian components of co-polar, cross-polar and radial components at (theta, phi).
std::array<std::array<double, 3>, 3> ludwig3_matrix(double theta, double phi) {
  // The columns of the matrix are the co-polar, cross-polar and radial unit vectors. They are
  // orthonormal, so the transpose is the inverse, which pattern_interpolate uses for the way back.
  // At theta = 0 the matrix is the identity for any phi.
  const double ct = std::cos(theta), st = std::sin(theta), cp = std::cos(phi), sp = std::sin(phi);
  return {{{ct * cp * cp + sp * sp, sp * cp * (ct - 1), st * cp},
           {sp * cp * (ct - 1), cp * cp + sp * sp * ct, st * sp},
           {-st * cp, -st * sp, ct}}};
}

// Components at the target point (direction d, beam-shifted grid coordinates
// xp, yp) of beam `beam` (1-based) at frequency `freq`.
int pattern_interpolate(Context& c, const core::Vec3& d, double xp, double yp, int point, int beam, int freq,
                        CVec3& result) {
  // A point the stored grid does not cover returns this zero together with status 0.
  result = CVec3{};
  double x = xp, y = yp;
  if (reader.new_cs) {
    core::Vec3 local;
    core::vtrans_p_d(reader.frame, 1, d, local);
    if (reader.grid_type_l == kGridThetaPhi) {
      double r = 0;
      // Theta goes into y and phi into x, the axis order of a theta-phi grid. The shifted target
      // coordinates xp and yp are not used after a change of system.
      core::recpol_d(local[0], local[1], local[2], r, y, x);
    } else {
      // A uv stored grid has no defined change of its components between systems.
      return reader_fail(c, "Error in PATTERN_GRID");
    }
  }
  const int b = beam - 1;
  // Subtracting the stored beam's shift relates the point to the limits, which do not include it.
  // A beam the file does not have would count as unshifted.
  const double bx = b < reader.n_beams ? reader.i_x[b] * reader.inc_x : 0.0;
  const double by = b < reader.n_beams ? reader.i_y[b] * reader.inc_y : 0.0;
  // Column position from 0, with a fraction: x = 0.5 with a shift of 0.2, a start of 0.1 and a
  // step of 0.1 gives 2.
  double fx = (x - bx - reader.x_start) / reader.inc_x;
  const double fy = (y - by - reader.y_start) / reader.inc_y;
  if (reader.grid_type_l == kGridThetaPhi && (fx < 0 || fx > reader.nx - 1)) {
    // Whole turns that bring phi to less than one turn above the start: 90 degrees below it gives
    // k = 1 and lands at 270, 400 degrees above it gives k = -1 and lands at 40. On a grid
    // narrower than a full turn the point may still fall outside.
    const double k = std::ceil(-(x - bx - reader.x_start) * 0.5 / core::kPi);
    fx += 2 * core::kPi * k / reader.inc_x;
  }
  bool in = false;
  // Rows 1..ny only: a row index is formed only where it fits.
  if (fy >= 0 && fy < reader.ny) {
    // The conversion drops the fraction, so a position of 3.7 is tested against the column range
    // of row 4, the lower of the two rows it lies between.
    const long long j = static_cast<long long>(fy + 1);
    if (j >= 1 && j <= reader.ny) {
      const int first = reader.is[j - 1], count = reader.in[j - 1];
      in = count != 0 && first - 1 <= fx && fx <= first + count - 1;
    }
  }
  // Stored before the early return, so that uncovered points overwrite the flag left by an earlier
  // row.
  inside[point - 1] = in;
  if (!in) return 0;
  fieldlib::ComplexTable3 table;
  table.base = reader.p_f.data();
  C v[3];
  // The complex interpolation runs for each method, because the amplitude and phase method takes
  // its phase from it.
  int status = fieldlib::cubic_2df_complex("off", table, reader.nx, reader.ny, fx, fy, v);
  // "cubic_complex" keeps the values as they are, "cubic_amplitude_phase" combines the
  // interpolated amplitude with the phase found above, and another method name yields the
  // amplitude result alone.
  if (c.method != "cubic_complex" && status == 0) {
    C phase[3] = {C(1), C(1), C(1)};
    const bool keep_phase = c.method == "cubic_amplitude_phase";
    for (int k = 0; k < 3; ++k) {
      // A component that is exactly zero keeps the phase factor 1, since it cannot be divided by
      // its magnitude.
      if (keep_phase && std::abs(v[k]) != 0.0) phase[k] = v[k] / std::abs(v[k]);
    }
    status = fieldlib::cubic_2df_amp("off", table, reader.nx, reader.ny, fx, fy, v);
    if (keep_phase) {
      for (int k = 0; k < 3; ++k) v[k] *= phase[k];
    }
  }
  if (status != 0) return reader_fail(c, "No interpolation");
  result = {v[0], v[1], v[2]};
  if (reader.new_cs) {
    // The way through a change of system: spherical to Cartesian components at the angles in the
    // pattern system, turn into the target system, then back to spherical components at the
    // target's own angles.
    const auto m = ludwig3_matrix(y, x);
    CVec3 cart, turned;
    for (int i = 0; i < 3; ++i) cart[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    double k = 0.0;
    const core::Vec3& o = reader.frame.origin;
    // A pure rotation needs no wave number and works without a frequency object. A shifted origin
    // changes the phase and makes the frequency necessary.
    if (o[0] != 0.0 || o[1] != 0.0 || o[2] != 0.0) {
      // The origin-shift phase needs the wave number of this frequency.
      int st = 0;
      if (c.t->last_freq_obj == 0) return reader_fail(c, "Error in PATTERN_GRID");
      k = basic::wavenum_val(c.t->last_freq_obj, freq, st);
      if (st != 0) return reader_fail(c, "Error in PATTERN_GRID");
    }
    core::ftrans_p_d(reader.frame, d, k, 4, cart, turned);
    double r = 0, theta = 0, phi = 0;
    core::recpol_d(d[0], d[1], d[2], r, theta, phi);
    const auto mt = ludwig3_matrix(theta, phi);
    // The indices of mt are exchanged compared with the product above: this is the transpose,
    // which turns Cartesian components into co-polar, cross-polar and radial ones.
    for (int i = 0; i < 3; ++i) result[i] = mt[0][i] * turned[0] + mt[1][i] * turned[1] + mt[2][i] * turned[2];
  }
  return 0;
}

int fail(int target, const std::string& text, bool internal = false) {
  if (internal) core::internal_error = true;
  objman::error_mess = text;
  objman::om_error(target, "GRID_GET_PATTERN", "FATAL", text);
  return 1;
}

// Files of the running operation, closed on every way out.
// The stored file's reader closes first, then the output files.
struct Files : OutputFiles {
  ~Files() { reader.close(); }
};

// A text line of integers: 4 columns each when `narrow`, else free format.
std::string int_line(std::initializer_list<long long> values, bool narrow) {
  std::string line;
  for (long long v : values) line += core::fmt_i(v, narrow ? 4 : 12);
  return line + "\n";
}
// The range leaves at least one blank in 4 columns, so neighbouring numbers stay apart: both -99
// and 999 take three.
bool fits_i4(long long a, long long b) { return a >= -99 && a <= 999 && b >= -99 && b <= 999; }

// Writing the target file and reading the scratch copy in step.
struct Output {
  int unit = -1;
  int scratch = -1;
  bool text = false, single = false, dbl = false;
  // Collects the result of each write, so that a sequence of writes can be checked once at its
  // end. It is not reset, so one failure stays visible.
  int fail_rc = 0;
  void line(const std::string& s) { fail_rc |= core::kal_write_text(unit, s); }
  void ints(std::initializer_list<long long> values, bool narrow) {
    if (text) {
      line(int_line(values, narrow));
    } else {
      for (long long v : values) fail_rc |= put(unit, static_cast<std::int32_t>(v));
    }
  }
  // The scratch copy holds 4-byte integers whatever the form of the target file, so there is no
  // text branch here.
  bool copy_ints(int n, long long* v) {
    for (int k = 0; k < n; ++k) {
      std::int32_t x = 0;
      if (get(scratch, x) != 0) return false;
      v[k] = x;
    }
    return true;
  }
};

}  // namespace

// Evaluates the stored pattern at each point of the target grid and writes a complete new file,
// which takes the target's place at the very end. In add mode the old content is read from a
// scratch copy in step with the writing, so each value written needs its matching read.
int grid_get_pattern(int target_obj, const std::string& class_name, int target_slot, int pattern_obj,
                     std::complex<double> factor, const std::string& process, const std::string& method) {
  // The other processes do nothing and report success; the work and its errors belong to process
  // 0.
  if (core::this_cpu != 0) return 0;
  const char* internal = "Error in GRID_GET_PATTERN";
  std::string target_name;
  if (objman::om_get_name(target_obj, target_name) != 0) return fail(target_obj, internal, true);
  FieldStorageRecord* t = field_storage_record_at(target_slot);
  if (t == nullptr || !t->grid_rec || t->obj_no != target_obj) return fail(target_obj, internal, true);
  std::string pattern_class;
  if (objman::om_get_class(pattern_obj, pattern_class) != 0) return fail(target_obj, "Invalid object no.");
  if (core::trim(pattern_class) != core::trim(class_name)) {
    return fail(target_obj, "The input and output storage must be of the same class");
  }
  int pattern_slot = 0;
  FieldStorageRecord* p = field_storage_record_of(pattern_obj, pattern_slot);
  if (p == nullptr || !p->grid_rec) return fail(target_obj, "Invalid object no.");
  // The default file name must be settled before pattern_initialize opens the pattern's file.
  if (p->default_name && field_storage_data_default_file_name(*p) != 0) return 1;
  int status = 0;
  const int n_freq = t->last_freq_obj == 0 ? 1 : basic::freq_n(t->last_freq_obj, status);
  if (status != 0 || n_freq < 1) return fail(target_obj, internal, true);
  GridRecord& tg = *t->grid_rec;
  // Updates the target's own record, unlike the pattern, whose limits are computed on a copy.
  grid_internal_limits(tg);
  const int n_x = tg.n_x, n_y = tg.n_y;
  if (n_x < 1 || n_y < 1) return fail(target_obj, internal, true);
  if (field_storage_allocate(n_x) != 0) {
    return fail(target_obj, "Could not allocate enough memory for grid");
  }
  // Grows when needed and is not shrunk, so it can be longer than the current row.
  if (static_cast<int>(inside.size()) < n_x) {
    try {
      inside.assign(static_cast<std::size_t>(n_x), false);
    } catch (const std::bad_alloc&) {
      return fail(target_obj, "Could not allocate enough memory for grid");
    }
  }
  fieldlib::field_type& data = field_data();
  data.near_far_flag = 2;
  // Any value other than 2 is treated as an E field.
  data.e_h = t->stored_field.e_h == 2 ? 2 : 1;
  std::vector<CVec3>& w = data.e_h == 1 ? data.e : data.h;
  const int change_mode = p->polarisation_code == t->polarisation_code ? 1 : 2;
  // Any process other than "get" counts as adding; the name itself goes on to combine_old_values.
  const bool add_mode = process != "get";
  const double dx = grid_step(tg.x_start, tg.x_end, n_x);
  const double dy = grid_step(tg.y_start, tg.y_end, n_y);
  const std::string target_form = core::trim(t->file_form);
  // A form that is neither of the two named ones is written in double precision.
  const int file_type = target_form == "formatted" ? 1 : target_form == "unformatted_single" ? 2 : 3;
  const int ktype = file_type == 3 ? 2 : 1;
  const int trunc = tg.truncation - 1;
  const std::string target_file = core::trim(t->output_file);
  if (target_file.empty()) return fail(target_obj, ("Unable to open file: " + target_file).substr(0, 80));

  // Declared before the stored file is opened, so that the returns below close whatever is open by
  // then.
  Files files;
  Context c;
  c.target = target_obj;
  c.n_freq = n_freq;
  c.add_mode = add_mode;
  c.method = method;
  c.p = p;
  c.t = t;
  if (pattern_initialize(c) != 0) return fail(target_obj, "No pattern initialization");
  // The number of beams comes from the stored file, not from the target object, and fixes the
  // number of sets written.
  const int n_beams = reader.n_beams;
  const int n_sets = n_freq * n_beams;
  const int n_comp = reader.n_comp;
  // Offsets of the target's beam centres, for the beams the stored file has; the rest 0.
  std::vector<int> i_x(static_cast<std::size_t>(n_beams), 0), i_y(static_cast<std::size_t>(n_beams), 0);
  // The smallest of the counts bounds the loop, so no list is read beyond its end.
  const int centres = std::min({tg.n_file_beams, n_beams, static_cast<int>(tg.x_beam.size()),
                                static_cast<int>(tg.y_beam.size())});
  for (int m = 0; m < centres; ++m) {
    if (!grid_offset(tg.x_beam[m], dx, i_x[m]) || !grid_offset(tg.y_beam[m], dy, i_y[m]))
      return fail(target_obj, "Beam centre out of range");
  }
  std::string pattern_name;
  objman::om_get_name(pattern_obj, pattern_name);

  Output o;
  o.text = file_type == 1;
  o.single = file_type == 2;
  o.dbl = file_type == 3;
  if (add_mode) {
    // The expected counts and offsets go along, and a failure here ends the addition before any
    // output file is opened.
    if (grid_file_copy(target_obj, target_file, target_form, n_sets, n_comp, trunc, n_x, n_y, n_freq, n_beams, i_x,
                       i_y, files.scratch) != 0) {
      files.scratch = -1;
      return fail(target_obj, "Invalid addition of fields");
    }
    o.scratch = files.scratch;
  }
  std::string meta;
  int summary_type = -100;
  if (core::write_output_file_summary()) grid_output_meta_data(target_slot, summary_type, meta);
  if (open_output_beside(target_file, o.text, files.temp, files.out) != 0) {
    return fail(target_obj, ("Unable to open file: " + target_file).substr(0, 80));
  }
  o.unit = files.out;

  // Header.
  std::vector<std::string> head;
  if (add_mode) {
    // Keeps the old header lines, so the source line added below follows those of earlier fields.
    for (;;) {
      std::string l(kLineWidth, ' ');
      if (core::kal_read_bytes(o.scratch, l.data(), kLineWidth) != 0) return fail(target_obj, internal, true);
      l = core::trim(l);
      if (l.compare(0, 4, "++++") == 0) break;
      head.push_back(o.text ? l : l.substr(0, std::min(l.size(), kTextWidth)));
    }
  } else if (o.text) {
    head = {"VERSION: KALMO-EM-FIELD-V0.1", core::trim_right(t->comment_text)};
  } else {
    head = {t->comment_text.substr(0, std::min(t->comment_text.size(), kTextWidth))};
  }
  if (o.text) {
    head.push_back(core::trim_right("SOURCE_FIELD_NAME: " + core::trim(pattern_name)));
    if (t->last_freq_obj >= 1) {
      std::string name, list;
      if (objman::om_get_name(t->last_freq_obj, name) != 0) {
        return fail(target_obj, "Name of frequency object not found", true);
      }
      if (frequency_list_text(t->last_freq_obj, list) != 0) {
        return fail(target_obj, "String of frequency object not found", true);
      }
      const bool hz = list.find("Hz") != std::string::npos;
      head.push_back((hz ? "FREQUENCY_NAME: " : "WAVELENGTH_NAME: ") + core::trim(name));
      head.push_back(core::trim_right((hz ? "FREQUENCY: " : "WAVELENGTH: ") + list));
    }
    head.push_back("++++");
    for (const std::string& l : head) o.line(core::trim_right(l) + "\n");
  } else {
    head.push_back("Field from source " + core::trim(pattern_name));
    head.push_back("++++");
    for (std::string l : head) {
      // Pads short lines and cuts long ones to the fixed block size that pattern_initialize reads
      // back.
      l.resize(kTextWidth, ' ');
      o.fail_rc |= core::kal_write_bytes(o.unit, l.data(), kTextWidth);
    }
  }
  o.ints({ktype}, true);
  // A set count of four digits may fill its 4 columns, because it is the first number on the line
  // and needs no blank before it.
  o.ints({n_sets, t->polarisation_code, n_comp, tg.grid_type}, n_sets < 10000);
  for (int f = 0; f < n_freq; ++f) {
    for (int b = 0; b < n_beams; ++b) o.ints({i_x[b], i_y[b]}, fits_i4(i_x[b], i_y[b]));
  }
  // The scratch copy has the same numbers at this place. Reading them brings it to the first set
  // and confirms that the old file has the same structure; the old offsets are passed over here.
  if (add_mode) {
    long long v[4];
    if (!o.copy_ints(1, v) || v[0] != ktype) return fail(target_obj, internal, true);
    if (!o.copy_ints(4, v) || v[0] != n_sets || std::llabs(v[1]) != t->polarisation_code || v[2] != n_comp ||
        v[3] != tg.grid_type) {
      return fail(target_obj, internal, true);
    }
    for (int s = 0; s < n_sets; ++s) {
      if (!o.copy_ints(2, v)) return fail(target_obj, internal, true);
    }
  }
  if (o.fail_rc != 0) return fail(target_obj, internal, true);

  std::vector<C> old;
  std::vector<std::complex<float>> old_s;
  std::string comp_text;
  // Frequency outside and beam inside is the order of the sets in the stored file, the scratch
  // copy and the output alike.
  for (int f = 1; f <= n_freq; ++f) {
    for (int j = 1; j <= n_beams; ++j) {
      core::task_write(", freq. No." + core::fmt_count(f, 4) + " of" + core::fmt_count(n_freq, 4) + ", beam No." +
                       core::fmt_count(j, 4) + " of" + core::fmt_count(n_beams, 4));
      core::time_start();
      if (add_mode) {
        // The four old limits are skipped; they are floats in a single precision copy and doubles
        // otherwise. The buffer below is sized for the larger case.
        const std::size_t bytes = (o.single ? sizeof(float) : sizeof(double)) * 4;
        char skip[4 * sizeof(double)];
        long long v[3];
        if (core::kal_read_bytes(o.scratch, skip, bytes) != 0 || !o.copy_ints(3, v) || v[0] != n_x || v[1] != n_y ||
            v[2] != trunc) {
          return fail(target_obj, internal, true);
        }
      }
      const double lim[4] = {tg.x_range_start, tg.y_range_start, tg.x_range_end, tg.y_range_end};
      if (o.text) {
        std::string l;
        for (double x : lim) core::append_e(l, x, 18, 10);
        o.line(l + "\n");
      } else {
        for (double x : lim) o.fail_rc |= o.single ? put(o.unit, static_cast<float>(x)) : put(o.unit, x);
      }
      o.ints({n_x, n_y, trunc}, fits_i4(n_x, n_y));
      // Called once for each output set, which keeps the stored file at the same beam and
      // frequency as the loops.
      if (pattern_new_grid(c) != 0) return fail(target_obj, "No new grid of pattern");
      for (int r = 1; r <= n_y; ++r) {
        const double y = tg.y_start + (r - 1) * dy;
        // Kept points are packed from index 0, and first remembers the column of the first one. On
        // a 5 x 5 grid from -1 to 1 the ellipse leaves row 1 with first = 3, n = 1 and row 2 with
        // first = 2, n = 3.
        int n = 0, first = 0;
        const double xc = 0.5 * (tg.x_start + tg.x_end), yc = 0.5 * (tg.y_start + tg.y_end);
        const double a = 0.5 * (tg.x_end - tg.x_start), b = 0.5 * (tg.y_end - tg.y_start);
        for (int col = 1; col <= n_x; ++col) {
          const double x = tg.x_start + (col - 1) * dx;
          if (tg.truncation == kTruncElliptical && !grid_in_ellipse((x - xc) * b, (y - yc) * a, a, b)) continue;
          ++n;
          if (n == 1) first = col;
          // The shift is added after the ellipse test, so the truncation is centred on each beam
          // and not on the unshifted grid.
          const double xp = x + i_x[j - 1] * dx;
          double yp = y + i_y[j - 1] * dy;
          // At theta = 0 the direction would be the z axis for every phi. The tiny angle keeps phi
          // recoverable from the x and y components.
          if (tg.grid_type == kGridThetaPhi && yp == 0.0 && t->polarisation_code == 1) yp = 2e-20;
          core::Vec3 d{};
          const int rc = grid_direction(tg.grid_type, xp, yp, d);
          if (rc == 1) return fail(target_obj, "UV grid point where U*U+V*V > 1");
          if (rc != 0) return fail(target_obj, internal, true);
          data.points[n - 1] = d;
          if (pattern_interpolate(c, d, xp, yp, n, j, f, w[n - 1]) != 0) {
            return fail(target_obj, "No pattern interpolation");
          }
        }
        // The conversions below work on the whole record, so the count of this row must be in
        // place first.
        data.n_points = n;
        // Changes the basis in two steps, from the pattern's to Ludwig 3 and from there to the
        // target's. With equal codes the components are left as interpolated.
        if (change_mode == 2 && n > 0) {
          if (p->polarisation_code >= 4) return fail(target_obj, "Wrong polarisation in file");
          if (!fieldlib::polar_co_cx(data, p->polarisation_code, 0, 0.0)) {
            return fail(target_obj, "polarisation could not be changed to Ludwig3");
          }
          fieldlib::polar(data, t->polarisation_code, 0, 0.0);
        }
        // Scales the new field before the old values are combined with it, so the factor does not
        // touch what the file already held.
        scale_field(w, n, factor);
        if (trunc == 1) {
          if (add_mode) {
            long long v[2];
            if (!o.copy_ints(2, v) || v[0] != first || v[1] != n) return fail(target_obj, internal, true);
          }
          // An empty row is written as 0 0 and has no values after it, which matches how
          // pattern_new_grid skips a row with count 0.
          o.ints({first, n}, fits_i4(first, n));
        }
        if (n == 0) continue;
        if (add_mode) {
          const std::size_t values = static_cast<std::size_t>(n) * n_comp;
          // Reads exactly the values of this row; a different number would put the scratch copy
          // out of step for the rest of the file.
          if (read_old_values(o.scratch, o.single, values, old, old_s) != 0) return fail(target_obj, internal, true);
          combine_old_values(w, old, n, n_comp, inside, process);
        }
        if (o.text) {
          std::string l;
          append_text_rows(l, w, n);
          o.line(l);
        } else if (o.single) {
          const std::vector<std::complex<float>> s = single_pairs(w, n);
          o.fail_rc |= core::kal_write_bytes(o.unit, s.data(), s.size() * sizeof(s[0]));
        } else {
          std::vector<C> s(2 * static_cast<std::size_t>(n));
          for (int i = 0; i < n; ++i) {
            s[2 * i] = w[i][0];
            s[2 * i + 1] = w[i][1];
          }
          o.fail_rc |= core::kal_write_bytes(o.unit, s.data(), s.size() * sizeof(s[0]));
        }
        // Checked after each row, so a failing write stops the run early instead of after the
        // whole set.
        if (o.fail_rc != 0) return fail(target_obj, internal, true);
      }
      if (o.fail_rc != 0) return fail(target_obj, internal, true);
      objman::om_mess_log(target_obj, "Field generated");
      core::write_log(" Frequency No. : " + core::fmt_count(f, 5));
      core::write_log(" Beam No. : " + core::fmt_count(j, 5));
      core::time_end();
    }
  }
  // The complete file replaces the old one.
  const int replaced = replace_with_output(files.out, files.temp, target_file, target_obj, summary_type, meta);
  // The two failures are told apart: 1 is reported as an internal error, 2 as a target file that
  // cannot be opened.
  if (replaced == 1) return fail(target_obj, internal, true);
  if (replaced == 2) return fail(target_obj, ("Unable to open file: " + target_file).substr(0, 80));
  reader.close();
  return 0;
}

}  // namespace vexil::fieldout
