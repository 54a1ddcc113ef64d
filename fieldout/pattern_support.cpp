// fieldout/pattern_support.cpp — pieces shared by the cut and grid pattern
// operations.
#include "fieldout/pattern_support.hpp"

#include <filesystem>

#include "core/file_units.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/output_file_summary.hpp"
#include "core/output_names.hpp"
#include "fieldlib/cut_file.hpp"

namespace vexil::fieldout {

OutputFiles::~OutputFiles() {
  if (scratch >= 0) core::kal_close(scratch);
  if (out >= 0) core::kal_close(out);
  if (!temp.empty()) {
    std::error_code ec;
    std::filesystem::remove(temp, ec);
  }
}

int open_output_beside(const std::string& target_file, bool text, std::string& temp, int& out) {
  // A name that must not be replaced is refused; a link has its target replaced.
  std::string target, refused;
  if (core::check_output_file(target_file, target, refused) != 0) {
    core::kal_lsi_error_line_add(refused);
    temp.clear();
    return 1;
  }
  if (fieldlib::field_file::make_temp_beside(target, temp) != 0) {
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

int replace_with_output(int& out, std::string& temp, const std::string& target_file, int target_obj,
                        int summary_type, const std::string& meta) {
  const int unit = out;
  out = -1;
  if (fieldlib::field_file::close_checked(unit) != 0) return 1;
  std::string target, refused;
  if (core::check_output_file(target_file, target, refused) != 0) return 2;
  if (fieldlib::field_file::replace_file(temp, target) != 0) return 2;
  temp.clear();
  if (summary_type != -100 && core::write_output_file_summary()) {
    core::output_file_summary_meta_data() = meta;
    core::add_to_output_file_summary(summary_type, 2, target_obj, target_file, false);
    core::output_file_summary_meta_data().clear();
  }
  return 0;
}

void scale_field(std::vector<core::CVec3>& w, int n, std::complex<double> factor) {
  for (int i = 0; i < n; ++i) {
    for (int m = 0; m < 3; ++m) w[i][m] *= factor;
  }
}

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

void combine_old_values(std::vector<core::CVec3>& w, const std::vector<std::complex<double>>& old, int n, int n_comp,
                        const std::vector<bool>& inside, const std::string& process) {
  bool any = false;
  for (int i = 0; i < n; ++i) any = any || inside[i];
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < n_comp && k < 3; ++k) {
      const std::complex<double> old_value = old[static_cast<std::size_t>(i) * n_comp + k];
      if (!any || (process == "replace" && !inside[i])) {
        w[i][k] = old_value;
      } else if (process != "replace") {
        w[i][k] += old_value;
      }
    }
  }
}

void append_text_rows(std::string& out, const std::vector<core::CVec3>& w, int n) {
  for (int i = 0; i < n; ++i) {
    core::append_e(out, w[i][0].real(), 18, 10);
    core::append_e(out, w[i][0].imag(), 18, 10);
    core::append_e(out, w[i][1].real(), 18, 10);
    core::append_e(out, w[i][1].imag(), 18, 10);
    out.push_back('\n');
  }
}

std::vector<std::complex<float>> single_pairs(const std::vector<core::CVec3>& w, int n) {
  std::vector<std::complex<float>> s(2 * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    s[2 * i] = std::complex<float>(w[i][0]);
    s[2 * i + 1] = std::complex<float>(w[i][1]);
  }
  return s;
}

}  // namespace vexil::fieldout
