// fieldout/pattern_support.cpp — pieces shared by the cut and grid pattern
// operations.
#include "fieldout/pattern_support.hpp"

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "basic/units_constants.hpp"
#include "basic/wavelength_queries.hpp"
#include "core/constants.hpp"
#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/output_file_summary.hpp"
#include "core/output_names.hpp"
#include "fieldlib/cut_file.hpp"
#include "fieldout/field_storage.hpp"

namespace vexil::fieldout {

// On failure, unit is -1, reason holds the message and form keeps whatever the caller had in it;
// on success reason is the one left untouched.
int open_pattern_file(const FieldStorageRecord& p, int& unit, std::string& form, std::string& reason) {
  unit = -1;
  const std::string name = core::trim(p.output_file);
  if (name.empty()) {
    reason = "File name must be specified";
    return 1;
  }
  int status = 0;
  core::kal_open_read(name, p.file_form.substr(0, std::min<std::size_t>(p.file_form.size(), 11)), unit, status);
  if (status != 0) {
    unit = -1;
    reason = ("Unable to open file: " + name).substr(0, 80);
    return 1;
  }
  form = core::trim(p.file_form);
  return 0;
}

// Units are closed before the temporary file is removed, since some platforms refuse to delete an
// open file. After a successful replace_with_output on the same out and temp, both are already
// reset and only scratch is left to close.
OutputFiles::~OutputFiles() {
  if (scratch >= 0) core::kal_close(scratch);
  if (out >= 0) core::kal_close(out);
  if (!temp.empty()) fieldlib::field_file::remove_temp(temp);
}

// If the final open fails, temp keeps its name so that its owner can still remove the file; the
// earlier failures clear it.
int open_output_beside(const std::string& target_file, bool text, std::string& temp, int& out) {
  // A name that must not be replaced is refused; a link has its target replaced.
  std::string target, refused;
  if (core::check_output_file(target_file, target, refused) != 0) {
    core::kal_lsi_error_line_add(refused);
    temp.clear();
    return 1;
  }
  int error = 0;
  if (fieldlib::field_file::make_temp_beside(target, temp, &error) != 0) {
    if (error != 0) core::kal_lsi_error_line_add(fieldlib::field_file::reason_line(error));
    temp.clear();
    return 1;
  }
  int status = 0;
  core::kal_open_write(temp, text ? "formatted" : "unformatted", "UNKNOWN", out, status);
  if (status != 0) {
    out = -1;
    return 1;
  }
  return 0;
}

// Returns 1 when the close fails and 2 when the target is refused or cannot be replaced. In each
// case temp stays set, so the leftover file can still be removed.
int replace_with_output(int& out, std::string& temp, const std::string& target_file, int target_obj,
                        int summary_type, const std::string& meta) {
  const int unit = out;
  // Cleared before the close, so that a failed close is not followed by a second one in the
  // destructor.
  out = -1;
  // Buffered data may reach the disk only at the close, so its result must be known before the old
  // file is given up.
  if (fieldlib::field_file::close_checked(unit) != 0) return 1;
  std::string target, refused;
  if (core::check_output_file(target_file, target, refused) != 0) return 2;
  if (fieldlib::field_file::replace_file(temp, target) != 0) return 2;
  temp.clear();
  // A summary_type of -100 suppresses the summary entry.
  if (summary_type != -100 && core::write_output_file_summary()) {
    core::output_file_summary_meta_data() = meta;
    core::add_to_output_file_summary(summary_type, 2, target_obj, target_file, false);
    // The meta data is shared state; left set, it would carry over to the next summary entry.
    core::output_file_summary_meta_data().clear();
  }
  return 0;
}

void scale_field(std::vector<core::CVec3>& w, int n, std::complex<double> factor) {
  for (int i = 0; i < n; ++i) {
    for (int m = 0; m < 3; ++m) w[i][m] *= factor;
  }
}

// The buffer belongs to the caller, so its storage can be reused from one set to the next; it is
// touched only for single precision.
int read_old_values(int unit, bool single, std::size_t values, std::vector<std::complex<double>>& old,
                    std::vector<std::complex<float>>& buffer) {
  old.assign(values, std::complex<double>());
  if (single) {
    buffer.assign(values, {});
    if (core::kal_read_bytes(unit, buffer.data(), values * sizeof(buffer[0])) != 0) return 1;
    for (std::size_t m = 0; m < values; ++m) old[m] = std::complex<double>(buffer[m]);
    return 0;
  }
  return core::kal_read_bytes(unit, old.data(), values * sizeof(old[0])) != 0 ? 1 : 0;
}

// Old values lie point by point with n_comp per point: with n_comp 3, component 1 of point 2 is
// old[7]. Components past the third are skipped, but still count in the stride.
void combine_old_values(std::vector<core::CVec3>& w, const std::vector<std::complex<double>>& old, int n, int n_comp,
                        const std::vector<bool>& inside, const std::string& process) {
  bool any = false;
  for (int i = 0; i < n; ++i) any = any || inside[i];
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < n_comp && k < 3; ++k) {
      const std::complex<double> old_value = old[static_cast<std::size_t>(i) * n_comp + k];
      // With no point inside, the old values are kept whatever w holds and whatever the process.
      if (!any || (process == "replace" && !inside[i])) {
        w[i][k] = old_value;
      } else if (process != "replace") {
        // "subtract" is summed here too, so w must already carry the sign. Points outside are also
        // summed once any point is inside, so w counts there as well.
        w[i][k] += old_value;
      }
    }
  }
}

// Each row holds the first two components as real and imaginary parts; the third is not written.
void append_text_rows(std::string& out, const std::vector<core::CVec3>& w, int n) {
  for (int i = 0; i < n; ++i) {
    core::append_e(out, w[i][0].real(), 18, 10);
    core::append_e(out, w[i][0].imag(), 18, 10);
    core::append_e(out, w[i][1].real(), 18, 10);
    core::append_e(out, w[i][1].imag(), 18, 10);
    out.push_back('\n');
  }
}

// Components are interleaved: point i fills entries 2i and 2i+1, in single precision.
std::vector<std::complex<float>> single_pairs(const std::vector<core::CVec3>& w, int n) {
  std::vector<std::complex<float>> s(2 * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    s[2 * i] = std::complex<float>(w[i][0]);
    s[2 * i + 1] = std::complex<float>(w[i][1]);
  }
  return s;
}

namespace {
// Hertz per unit of a frequency unit text; 0 for a text that is none.
double hertz_per(const std::string& unit) {
  std::string u;
  // The cast to unsigned char is needed because tolower is undefined for negative char values.
  for (char c : unit) u += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (u == "hz") return 1.0;
  if (u == "khz") return 1e3;
  if (u == "mhz") return 1e6;
  if (u == "ghz") return 1e9;
  if (u == "thz") return 1e12;
  return 0.0;
}
}  // namespace

// Entries whose number was lost in formatting, shown as stars or as zero, are rebuilt from the
// wavelength. For a wavelength of 0.1 m, "**** GHz" becomes about 2.998 GHz.
int frequency_list_text(int freq_obj, std::string& text, int length) {
  if (basic::wavelength_string(freq_obj, text) != 0) return 1;
  // Entries " value unit," of a frequency list; other lists are in the free form already.
  std::string out;
  std::size_t at = 0;
  int index = 0;
  bool changed = false;
  while (at < text.size()) {
    const std::size_t comma = text.find(',', at);
    if (comma == std::string::npos) {
      out += text.substr(at);
      break;
    }
    const std::string entry = text.substr(at, comma - at);
    at = comma + 1;
    // Counts every entry from 1, repaired or not, to stay in step with the index passed to
    // wavelen_val.
    ++index;
    const std::string trimmed = core::trim(entry);
    const std::size_t blank = trimmed.find(' ');
    const std::string value = trimmed.substr(0, blank);
    const std::string unit = blank == std::string::npos ? "" : core::trim(trimmed.substr(blank));
    const double scale = hertz_per(unit);
    const bool stars = value.find('*') != std::string::npos;
    // strtod also gives zero for text that is no number; the unit test below keeps such entries
    // unchanged unless a frequency unit follows.
    const bool lost = !stars && std::strtod(value.c_str(), nullptr) == 0.0;
    if (scale > 0.0 && (stars || lost)) {
      int status = 0;
      const double wavelength = basic::wavelen_val(freq_obj, index, status);
      if (status != 0) return 1;
      const double hertz = core::kSpeedOfLight / wavelength;
      if (hertz > 0.0) {
        out += " " + basic::free_real_text(hertz / scale) + " " + unit + ",";
        changed = true;
        continue;
      }
    }
    out += entry + ",";
  }
  if (changed) text = out;
  // Pads with blanks or cuts to exactly length characters; zero or less keeps the natural length.
  if (length > 0) text.resize(static_cast<std::size_t>(length), ' ');
  return 0;
}

}  // namespace vexil::fieldout
