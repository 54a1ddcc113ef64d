// fieldout/cut_pattern.cpp — the cut pattern operation, its stored cut reader
// and its output.
#include "fieldout/cut_pattern.hpp"

#include <cmath>
#include <cstdint>
#include <filesystem>

#include "basic/class_support.hpp"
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
#include "fieldlib/cut_file.hpp"
#include "fieldlib/polarisation.hpp"
#include "fieldout/cut.hpp"
#include "fieldout/field_file_copy.hpp"
#include "fieldout/field_storage.hpp"
#include "fieldout/field_storage_data.hpp"
#include "fieldout/pattern_support.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"

namespace vexil::fieldout {

namespace {

using CVec3 = core::CVec3;
using C = std::complex<double>;
// Resamples the stored pattern of one cut object on the cuts of another and writes the result to
// the target's file, either alone or combined with what the file held. For each frequency and cut,
// cut_get_pattern reads the next stored cut, interpolates it at the target's angles, changes the
// polarisation if the codes differ, scales it and writes it. Stored cuts are read strictly in file
// order, so the loops have to follow that order. The current cut and the inside flags are
// process-wide state, which allows one operation at a time. Output goes to a separate file that
// replaces the target at the end.
constexpr std::size_t kTextWidth = 72;
constexpr std::size_t kCommentWidth = 132;
// A single-precision literal widened to double: the value is the float nearest to 1e-10, not the
// double nearest to it.
const double kInsideTolerance = static_cast<double>(1.0e-10f);
const double kConstantTolerance = static_cast<double>(1.0e-7f);

// Five values from 0 to 180 give 45. A single value gives end - start, which then appears as the
// increment in the written header.
double step(double start, double end, int count) { return count > 1 ? (end - start) / (count - 1) : end - start; }

// The stored cut being read, and its file (one for the process).
struct Reader {
  int unit = -1;
  // First abscissa and increment along the cut, and the angle that is constant on it, as read from
  // the cut header.
  double xs = 0.0, dx = 0.0, y = 0.0;
  int nx = 0, cut_type = 0, kcomp = 0;
  std::vector<CVec3> samples;
  void close() {
    // Resetting the unit makes a second close harmless; the reader is closed before a new file is
    // opened, at the normal end and again in the destructor of Files.
    if (unit >= 0) core::kal_close(unit);
    unit = -1;
  }
} reader;

// One flag per output point, telling whether it fell within the stored cut. pattern_interpolate
// rewrites the flags of the current cut and combine_old_values receives them.
std::vector<bool> inside;

struct Context {
  int target = 0;
  // Begins as the pattern object's code and is replaced by the code in the file for every cut
  // read.
  int pattern_code = 0;
  FieldStorageRecord* p = nullptr;
  FieldStorageRecord* t = nullptr;
  std::string form;  // the pattern's file form
};

int reader_fail(const Context& c, const std::string& text) {
  objman::om_error(c.target, "PATTERN_CUT", "FATAL", text);
  return 1;
}
// A warning does not stop the operation, unlike reader_fail, whose return value the callers pass
// on as a failure.
void reader_warn(const Context& c, const char* text) { objman::om_error(c.target, " pattern", "WARNING", text); }

int pattern_initialize(Context& c) {
  const FieldStorageRecord& p = *c.p;
  const FieldStorageRecord& t = *c.t;
  // Differing frequencies are reported when both objects have a frequency object; 0 stands for
  // none. This and the comparisons below give warnings, and the computation goes on with the
  // target's own settings.
  if (p.last_freq_obj != t.last_freq_obj && p.last_freq_obj != 0 && t.last_freq_obj != 0) {
    reader_warn(c, "Frequency inconsistency of field storages");
  }
  if (p.coor_sys_no != t.coor_sys_no) reader_warn(c, "Coordinate system inconsistency of field storages");
  if (p.stored_field.e_h != t.stored_field.e_h) reader_warn(c, "E or H field inconsistency of field storages");
  if (p.cut_rec->cut_type != t.cut_rec->cut_type) reader_warn(c, "Kind inconsistency of field storages");
  reader.close();
  std::string reason;
  if (open_pattern_file(p, reader.unit, c.form, reason) != 0) return reader_fail(c, reason);
  return 0;
}

template <class T>
int get(int unit, T& v) {
  return core::kal_read_bytes(unit, &v, sizeof v);
}

// Reads the header and samples of the next cut from the current file position. A failure leaves
// the position undefined for further cuts, so the caller gives up.
int pattern_new_cut(Context& c, double cut_constant) {
  const FieldStorageRecord& p = *c.p;
  if (p.format_code == kFormatEdx) return reader_fail(c, "EDI formatted files can not be used in get_pattern");
  const int u = reader.unit;
  long long pol = 0;
  if (c.form == "formatted") {
    std::string line;
    double v[7];
    // A formatted cut starts with a text line that is skipped; the second record holds the seven
    // header numbers.
    if (fieldlib::field_file::read_record(u, line) != 0 || fieldlib::field_file::read_record(u, line) != 0 ||
        !cut_header_numbers(line, v)) {
      return reader_fail(c, "Error in PATTERN_CUT");
    }
    reader.xs = v[0];
    reader.dx = v[1];
    // Clamped to the int range: a damaged header gives a refused count, not undefined behaviour.
    using fieldlib::field_file::to_int;
    reader.nx = to_int(v[2]);
    reader.y = v[3];
    pol = to_int(v[4]);
    reader.cut_type = to_int(v[5]);
    reader.kcomp = to_int(v[6]);
  } else {
    char text[kTextWidth];
    std::int32_t n = 0, ints[3] = {0, 0, 0};
    int rc = core::kal_read_bytes(u, text, kTextWidth);
    if (c.form == "unformatted_single") {
      // Single-precision files hold the angles as floats, which have to be read at that size
      // before they are widened to the reader's doubles.
      float xs = 0, dx = 0, y = 0;
      rc = rc != 0 ? rc : get(u, xs) | get(u, dx) | get(u, n) | get(u, y) | get(u, ints[0]) | get(u, ints[1]) | get(u, ints[2]);
      reader.xs = xs;
      reader.dx = dx;
      reader.y = y;
    } else {
      rc = rc != 0 ? rc
                   : get(u, reader.xs) | get(u, reader.dx) | get(u, n) | get(u, reader.y) | get(u, ints[0]) |
                         get(u, ints[1]) | get(u, ints[2]);
    }
    if (rc != 0) return reader_fail(c, "Error in PATTERN_CUT");
    reader.nx = n;
    pol = ints[0];
    reader.cut_type = ints[1];
    reader.kcomp = ints[2];
  }
  // The sign of the stored code is dropped, so -3 is treated as 3.
  c.pattern_code = static_cast<int>(std::llabs(pol));
  if (reader.cut_type != c.t->cut_rec->cut_type) reader_warn(c, "Different cut types in file");
  // A cut at another angle than requested gives a warning and is still used; the angle does not
  // serve to search for a matching cut.
  if (std::fabs(reader.y - cut_constant) > kConstantTolerance) reader_warn(c, "Different cuts in file");
  // A negative count has to be refused before it is cast to an unsigned size, where it would
  // become enormous.
  if (reader.nx < 0) return reader_fail(c, "Error in PATTERN_CUT");
  try {
    // At least one element is allocated, so a cut without samples still leaves a valid buffer.
    reader.samples.assign(std::max<std::size_t>(static_cast<std::size_t>(reader.nx), 1), CVec3{});
  } catch (const std::bad_alloc&) {
    return reader_fail(c, "Could not allocate enough memory for cut");
  }
  if (c.form == "formatted") {
    std::string line;
    double r[4];
    for (int i = 0; i < reader.nx; ++i) {
      // Each point has four reals, forming two complex components; the third component of the
      // sample is set to zero.
      if (fieldlib::field_file::read_reals_continued(u, 4, r, line) != 0) return reader_fail(c, "Error in PATTERN_CUT");
      reader.samples[i] = {C(r[0], r[1]), C(r[2], r[3]), C()};
    }
  } else if (c.form == "unformatted_single") {
    // The binary forms store the two components of a point side by side, so point i takes elements
    // 2 * i and 2 * i + 1.
    std::vector<std::complex<float>> s(2 * static_cast<std::size_t>(reader.nx));
    if (core::kal_read_bytes(u, s.data(), s.size() * sizeof(s[0])) != 0) return reader_fail(c, "Error in PATTERN_CUT");
    for (int i = 0; i < reader.nx; ++i) reader.samples[i] = {C(s[2 * i]), C(s[2 * i + 1]), C()};
  } else {
    std::vector<C> s(2 * static_cast<std::size_t>(reader.nx));
    if (core::kal_read_bytes(u, s.data(), s.size() * sizeof(s[0])) != 0) return reader_fail(c, "Error in PATTERN_CUT");
    for (int i = 0; i < reader.nx; ++i) reader.samples[i] = {s[2 * i], s[2 * i + 1], C()};
  }
  return 0;
}

int pattern_interpolate(Context& c, int point, double abscissa, CVec3& result) {
  result = CVec3{};
  bool in = false;
  if (reader.dx != 0.0) {
    // Converts the angle to index units counted from 0: with xs = -90 and dx = 5 the abscissa -80
    // becomes xi = 2. A negative dx works as well, since the quotient stays positive inside the
    // cut.
    const double xi = (abscissa - reader.xs) / reader.dx;
    // Must be the same limit as in cubice_array; if the two differed, a point could be flagged
    // inside although the interpolation had returned zeros.
    const double upper = static_cast<double>(static_cast<float>(reader.nx - 1) + 1.0e-10f);
    if (!(xi < -kInsideTolerance || xi > upper)) {
      in = true;
      int status = 0;
      std::string message;
      cubice_array("off", reader.samples, reader.nx, xi, result, status, message);
      if (status != 0) return reader_fail(c, message);
    }
  } else if (abscissa == reader.xs && reader.nx >= 1) {
    in = true;
    // A zero increment leaves a single usable angle, so only an exact match takes the first
    // sample.
    result = reader.samples[0];
  }
  inside[point - 1] = in;
  // The file's own code has to agree with the pattern object, because the later change of
  // polarisation is chosen from the object's code.
  if (c.pattern_code != c.p->polarisation_code) return reader_fail(c, "Wrong polarisation in file");
  return 0;
}

int fail(int target, const std::string& text, bool internal = false) {
  if (internal) core::internal_error = true;
  objman::om_error(target, "CUT_GET_PATTERN", "FATAL", text);
  return 1;
}

// Files of the running operation, closed on every way out.
// The stored file's reader closes first, then the output files.
struct Files : OutputFiles {
  // The body of a derived destructor runs before the base destructor, which gives the order
  // described above.
  ~Files() { reader.close(); }
};

template <class T>
int put(int unit, const T& v) {
  return core::kal_write_bytes(unit, &v, sizeof v);
}

}  // namespace

// x is in index units, so f[0] lies at x = 0 and f[n - 1] at x = n - 1. status is written on
// failure alone, so the caller sets it to 0 beforehand. With "off" a position outside returns
// zeros without an error, even for an empty table.
void cubice_array(const std::string& extrapolation, const std::vector<CVec3>& f, int n, double x, CVec3& result,
                  int& status, std::string& message) {
  result = CVec3{};
  if (extrapolation == "off") {
    const double upper = static_cast<double>(static_cast<float>(n - 1) + 1.0e-10f);
    if (x < -kInsideTolerance || x > upper) return;
  }
  if (n < 1) {
    message = "No sampling points";
    status = 1;
    return;
  }
  auto mix = [&result](const CVec3& a, double wa) {
    for (int k = 0; k < 3; ++k) result[k] += wa * a[k];
  };
  if (n == 1) {
    result = f[0];
    return;
  }
  // Two samples allow just a straight line; the parabolas below need three.
  if (n == 2) {
    mix(f[0], 1.0 - x);
    mix(f[1], x);
    return;
  }
  const long long t = static_cast<long long>(x);  // toward zero
  // The first interval, and extrapolation below it, uses the parabola through the first three
  // samples. At x = 0, v = -1 and the weights are 1, 0, 0; at x = 0.5 they are 0.375, 0.75,
  // -0.125.
  if (t < 1) {
    const double v = x - 1.0;
    mix(f[0], 0.5 * (v * v - v));
    mix(f[1], 1.0 - v * v);
    mix(f[2], 0.5 * (v * v + v));
  } else if (t >= n - 2) {
    // Mirror case at the upper end: for n = 5 it starts at x = 3, and at x = 4, w = 1 selects the
    // last sample exactly. Extrapolation above the table continues this parabola.
    const double w = x - (n - 2);
    mix(f[n - 3], 0.5 * (w * w - w));
    mix(f[n - 2], 1.0 - w * w);
    mix(f[n - 1], 0.5 * (w * w + w));
  } else {
    // Here 1 <= t <= n - 3, so the four samples t - 1 to t + 2 exist. Halfway between two samples,
    // d = 0.5, the weights are -0.0625, 0.5625, 0.5625, -0.0625.
    const double d = x - t;
    const double d2 = d * d, d3 = d2 * d;
    // f(t) .. f(t + 3) of the 1-based samples are f[t - 1] .. f[t + 2].
    mix(f[t - 1], 0.5 * (-d + 2 * d2 - d3));
    mix(f[t], 0.5 * (2 - 5 * d2 + 3 * d3));
    mix(f[t + 1], 0.5 * (d + 4 * d2 - 3 * d3));
    mix(f[t + 2], 0.5 * (d3 - d2));
  }
}

std::string safe_write(double start, double increment, int count, double constant, int polarisation, int cut_type,
                       int components) {
  std::string line;
  core::append_e(line, start, 18, 10);
  core::append_e(line, increment, 18, 10);
  // Up to 9999 five columns leave a blank before the count; 10000 would fill them and run into the
  // increment, so the field is widened to 12.
  line += core::fmt_i(count, count >= 10000 ? 12 : 5);
  core::append_e(line, constant, 18, 10);
  line += core::fmt_i(polarisation, 5) + core::fmt_i(cut_type, 5) + core::fmt_i(components, 5);
  return line;
}

int cut_get_pattern(int target_obj, const std::string& class_name, int target_slot, int pattern_obj,
                    std::complex<double> factor, const std::string& process) {
  // Processes other than number 0 return success at once, so a single one reads and writes the
  // files.
  if (core::this_cpu != 0) return 0;
  FieldStorageRecord* t = field_storage_record_at(target_slot);
  if (t == nullptr || !t->cut_rec || t->obj_no != target_obj) return fail(target_obj, "Invalid object no.");
  std::string pattern_class;
  if (objman::om_get_class(pattern_obj, pattern_class) != 0) return fail(target_obj, "Invalid object no.");
  // Both objects must have the same class, since the code below relies on a cut record on either
  // side.
  if (core::trim(pattern_class) != core::trim(class_name)) {
    return fail(target_obj, "The input and output storage must be of the same class");
  }
  int pattern_slot = 0;
  FieldStorageRecord* p = field_storage_record_of(pattern_obj, pattern_slot);
  if (p == nullptr || !p->cut_rec) return fail(target_obj, "Invalid object no.");
  const CutRecord& tc = *t->cut_rec;
  // A target that would receive nothing is refused before anything is computed.
  const std::string target_file = core::trim(t->output_file);
  const std::string target_form = core::trim(t->file_form);
  if (target_file.empty()) return fail(target_obj, "File name must be specified");
  const bool text = target_form == "formatted";
  if (!text && target_form != "unformatted_single") {
    return fail(target_obj, "The file form " + target_form + " gives no cut pattern output");
  }
  int status = 0;
  // An object without a frequency object holds one set of cuts.
  const int n_freq = t->last_freq_obj == 0 ? 1 : basic::freq_n(t->last_freq_obj, status);
  if (status != 0) return fail(target_obj, "Error in CUT_GET_PATTERN", true);
  const bool polar = tc.cut_type == kCutPolar;
  const int n_cuts = polar ? tc.n_phi : tc.n_theta;
  const int n_points = polar ? tc.n_theta : tc.n_phi;
  if (n_cuts < 1 || n_points < 1) return fail(target_obj, "Error in CUT_GET_PATTERN", true);
  const double d_theta = step(tc.theta_start, tc.theta_end, tc.n_theta);
  const double d_phi = step(tc.phi_start, tc.phi_end, tc.n_phi);
  // The flags are enlarged but not cleared for a smaller cut; entries up to n_points are rewritten
  // for each cut before they are used.
  if (static_cast<int>(inside.size()) < n_points) {
    try {
      inside.assign(static_cast<std::size_t>(n_points), true);
    } catch (const std::bad_alloc&) {
      return fail(target_obj, "Could not allocate enough memory for cut");
    }
  }
  if (field_storage_allocate(n_points) != 0) return fail(target_obj, "Could not allocate field storage memory");
  fieldlib::field_type& data = field_data();
  data.n_points = n_points;
  data.near_far_flag = 2;
  // A code other than 2 is handled as E, so exactly one of the two fields is computed and w refers
  // to it.
  data.e_h = t->stored_field.e_h == 2 ? 2 : 1;
  std::vector<CVec3>& w = data.e_h == 1 ? data.e : data.h;

  Files files;
  Context c;
  c.target = target_obj;
  c.pattern_code = p->polarisation_code;
  c.p = p;
  c.t = t;
  if (pattern_initialize(c) != 0) return fail(target_obj, "No pattern initialization");
  const bool change = p->polarisation_code != t->polarisation_code;
  // Any process other than "get" combines the new values with the old file, whose contents are
  // copied to a scratch file first.
  const bool combine = process != "get";
  if (combine) {
    // The copy is read back in its own precision.
    if (cut_file_copy(target_obj, target_file, target_form, 2, n_freq, 1, n_cuts, n_points, files.scratch) != 0) {
      files.scratch = -1;
      return fail(target_obj, "Invalid addition or subtraction of fields");
    }
  }
  std::string meta;
  int summary_type = -100;
  if (core::write_output_file_summary()) cut_output_meta_data(target_slot, summary_type, meta);
  // Writing beside the target keeps its old contents in place until the last cut is complete.
  if (open_output_beside(target_file, text, files.temp, files.out) != 0) {
    return fail(target_obj, ("Unable to open file: " + target_file).substr(0, 80));
  }
  const bool single_copy = target_form == "unformatted_single";
  std::string comment = t->comment_text;
  // The padding also guarantees that the binary header can take its 72 characters from a short
  // comment.
  comment.resize(kCommentWidth, ' ');
  for (int f = 1; f <= n_freq; ++f) {
    core::task_write(", freq. No." + core::fmt_count(f, 4) + " of" + core::fmt_count(n_freq, 4) + ", beam No." +
                     core::fmt_i(1, 4) + " of" + core::fmt_i(1, 4));
    core::time_start();
    for (int k = 1; k <= n_cuts; ++k) {
      core::time_message("Calculating cut No. % of %", {k, n_cuts});
      const double constant = polar ? tc.phi_start + (k - 1) * d_phi : tc.theta_start + (k - 1) * d_theta;
      const double start = polar ? tc.theta_start : tc.phi_start;
      const double increment = polar ? d_theta : d_phi;
      // The stored cut has to be loaded before the point loop, which samples it repeatedly.
      if (pattern_new_cut(c, constant) != 0) return fail(target_obj, "No new cut of pattern");
      for (int i = 1; i <= n_points; ++i) {
        const double x = start + (i - 1) * increment;
        if (pattern_interpolate(c, i, x, w[i - 1]) != 0) return fail(target_obj, "No pattern interpolation");
        const double theta = (polar ? x : constant) * core::kDegree, phi = (polar ? constant : x) * core::kDegree;
        // The directions are needed when a conical cut changes polarisation, because the azimuth
        // is then taken from the points.
        data.points[i - 1] = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
      }
      if (change) {
        // Codes from 4 on hold magnitudes, ratios or other derived quantities that polar_co_cx
        // does not undo. Codes 1 and 2 are taken back to the linear pair and 3 is one already;
        // polar then forms the target's quantity with the same angle settings. From 2 to 1, for
        // example, a circular pair becomes linear and is then rotated.
        if (c.pattern_code >= 4) return fail(target_obj, "Wrong polarisation in file");
        const int flag = polar ? 1 : 0;
        const double angle = polar ? constant * core::kDegree : 0.0;
        if (!fieldlib::polar_co_cx(data, c.pattern_code, flag, angle)) {
          return fail(target_obj, "polarisation could not be changed to Ludvig3");
        }
        fieldlib::polar(data, t->polarisation_code, flag, angle);
      }
      // The factor acts on the pair in the polarisation that will be stored, before old values are
      // combined with it.
      scale_field(w, n_points, factor);
      objman::om_mess_log(target_obj, "Cut calculated");
      core::write_log(" Frequency No. : " + core::fmt_count(f, 5));
      core::write_log(" Beam No. : " + core::fmt_i(1, 5));
      core::write_log(polar ? " Phi angle : " + core::fmt_f(constant, 10, 5) + " deg."
                            : " Theta angle : " + core::fmt_f(constant, 10, 5) + " deg.");
      core::write_log(data.e_h == 1 ? " Field type : E-field" : " Field type : H-field");
      core::write_log(core::trim_right(" Polarisation type : " + t->polarisation_name));
      if (combine) {
        char head[kTextWidth + 40];
        // The header of the copied cut is read to move past it: 72 characters plus three angles
        // and four integers, 72 + 28 = 100 bytes in single precision and 72 + 40 = 112 in double.
        // A formatted target uses the double form.
        const std::size_t head_size = kTextWidth + (single_copy ? 28 : 40);
        if (core::kal_read_bytes(files.scratch, head, head_size) != 0) {
          return fail(target_obj, "Error in CUT_GET_PATTERN", true);
        }
        std::vector<C> old;
        std::vector<std::complex<float>> old_s;
        if (read_old_values(files.scratch, single_copy, 2 * static_cast<std::size_t>(n_points), old, old_s) != 0) {
          return fail(target_obj, "Error in CUT_GET_PATTERN", true);
        }
        // Runs after scaling, so the factor applies to the new values and not to the old ones.
        combine_old_values(w, old, n_points, 2, inside, process);
      }
      if (text) {
        std::string out = comment + "\n" +
                          safe_write(start, increment, n_points, constant, t->polarisation_code, tc.cut_type, 2) + "\n";
        append_text_rows(out, w, n_points);
        if (core::kal_write_text(files.out, out) != 0) return fail(target_obj, "Error in CUT_GET_PATTERN", true);
      } else {
        // The binary header takes the first 72 characters of the comment, whereas the text form
        // writes the full 132.
        std::string head = comment.substr(0, kTextWidth);
        int rc = core::kal_write_bytes(files.out, head.data(), kTextWidth);
        rc |= put(files.out, static_cast<float>(start)) | put(files.out, static_cast<float>(increment)) |
              put(files.out, static_cast<std::int32_t>(n_points)) | put(files.out, static_cast<float>(constant)) |
              put(files.out, static_cast<std::int32_t>(t->polarisation_code)) |
              put(files.out, static_cast<std::int32_t>(tc.cut_type)) | put(files.out, std::int32_t{2});
        const std::vector<std::complex<float>> s = single_pairs(w, n_points);
        rc |= core::kal_write_bytes(files.out, s.data(), s.size() * sizeof(s[0]));
        if (rc != 0) return fail(target_obj, "Error in CUT_GET_PATTERN", true);
      }
    }
    core::time_end();
  }
  // The complete file replaces the old one.
  const int replaced = replace_with_output(files.out, files.temp, target_file, target_obj, summary_type, meta);
  if (replaced == 1) return fail(target_obj, "Error in CUT_GET_PATTERN", true);
  if (replaced == 2) return fail(target_obj, ("Unable to open file: " + target_file).substr(0, 80));
  reader.close();
  return 0;
}

}  // namespace vexil::fieldout
