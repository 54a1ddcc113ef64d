// core/result_reports.cpp — report blocks written to the result file.
#include "core/result_reports.hpp"

#include <algorithm>
#include <cmath>

#include "core/constants.hpp"
#include "core/file_units.hpp"
#include "core/fortran_format.hpp"
#include "core/object_reports.hpp"

namespace vexil::core {
namespace {
// Formats messages, file errors and antenna-style two-component tables as fixed-width lines for
// write_log. The complex values pass through vecto and dblog, which bound amplitude and level so
// that zero or huge input still prints, and linepc uses them for a line plot followed by a table
// of the same samples.
constexpr double tiny_amplitude = 9.999999682655225e-21;  // 1e-20 in single precision

std::string cut(const std::string& s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }
}  // namespace

// The cut at 80 includes the 19-character label, so at most 61 characters of each text appear.
void mess_log(const std::string& name, const std::string& class_name, const std::string& text) {
  write_log(" ");
  write_log(" ");
  write_log(cut(" *** Object name:  " + name, 80));
  write_log(cut(" *** Class name :  " + class_name, 80));
  write_log(cut(" *** Message    :  " + text, 80));
  write_log(" ");
}

void illegal_message(const std::string& name, const std::string& class_name,
                     const std::string& message) {
  write_log(" ");
  write_log(" ");
  write_log(cut(" Illegal message   : " + message, 80));
  write_log(cut(" received by object: " + name, 80));
  write_log(cut(" of class          : " + class_name, 80));
  write_log(" ");
}

// Always closes the unit and returns 1, so the caller cannot read on from it. The line number is
// logged for n above 0, the file's lines only for n above 1.
int file_error_write(const std::string& routine, const std::string& file_name, int unit,
                     int n) {
  const std::string head = "Error in reading the data file : " + cut(file_name, 132);
  kal_lsi_error_line_add(head);
  kal_lsi_error_line_add("A wrong data file name is specified or");
  kal_lsi_error_line_add("the file data is incorrect");
  if (!lsi_background) kal_lsi_error_line_add("See the output file for more details");
  kal_lsi_error_line_add("Action : ");
  kal_lsi_error_line_add("Correct the data file name or contents");
  object_report(0, routine, "FATAL", "-----");

  write_log(" ");
  write_log(head);
  if (n > 0) write_log(" Error found in line : " + std::to_string(n));
  if (n > 1) {
    write_log(" Following lines are found in the file");
    write_log(" Line_no");
    kal_rewind(unit);
    std::string line;
    for (int k = 1; k <= n; ++k) {
      if (kal_read_line(unit, line) != 0) {
        object_report(0, routine, "FATAL", "File not to be read");
        break;
      }
      if (k >= std::max(1, n - 4)) write_log(cut("  " + std::to_string(k) + " : " + cut(line, 80), 132));
    }
  }
  kal_close(unit);
  return 1;
}

double dblog(double x) { return x > 1e-50 ? 20.0 * std::log10(x) : -999.99; }

void vecto(std::complex<double> v, double& amplitude, double& phase) {
  // Either part beyond 1e10 gives amplitude 1e10 and phase 0, which dbdegr turns into 200 dB.
  if (std::fabs(v.real()) > 1e10 || std::fabs(v.imag()) > 1e10) {
    amplitude = 1e10;
    phase = 0;
    return;
  }
  amplitude = std::abs(v);
  phase = amplitude < tiny_amplitude ? 0.0 : std::atan2(v.imag(), v.real()) * kRadian;
}

void dbdegr(std::complex<double> v, double& amplitude_db, double& phase) {
  double amplitude = 0;
  vecto(v, amplitude, phase);
  amplitude_db = dblog(amplitude);
}

// Samples f to l count from 1 and lie in pairs, A at e[2(i-1)] and B right after it, so e must
// hold at least 2l values. r is the plot's range in dB and must not be 0.
void linepc(double s, double d, const std::vector<std::complex<double>>& e, int f, int l,
            int r) {
  auto comp = [&](int i, int c) { return e[static_cast<std::size_t>(2 * (i - 1) + c)]; };
  // Starting above zero keeps the scale finite for all-zero data: the peak level is then about
  // -400 dB.
  double peak = tiny_amplitude;
  for (int i = f; i <= l; ++i) peak = std::max({peak, std::abs(comp(i, 0)), std::abs(comp(i, 1))});
  const double p = dblog(peak);
  // Rounds to a multiple of 5 above the peak: 12.7 dB gives 17 / 5, cut to 3, so 15.
  const int top = 5 * static_cast<int>((std::trunc(p) + 5) / 5);
  const int bottom = top - r;
  write_log(" ");
  write_log(std::string(7, ' ') + fmt_i(bottom, 4) + std::string(46, ' ') +
            fmt_i(bottom + r / 2, 4) + std::string(46, ' ') + fmt_i(bottom + r, 4) + " dB");
  for (int i = f, k = 0; i <= l; ++i, ++k) {
    std::string cells(101, ' ');
    cells[0] = cells[50] = cells[100] = '.';
    auto place = [&](std::complex<double> v, char mark) {
      double db = dblog(std::abs(v));
      // Maps bottom to column 1 and top to 101: with bottom -25 and r 40, -5 dB lands in column
      // 51, the middle dot. Levels outside the range are clamped to the edge columns.
      double pos = std::trunc((db - bottom) / r * 100 + 1);
      int cell = static_cast<int>(std::clamp(pos, 1.0, 101.0));
      cells[static_cast<std::size_t>(cell - 1)] = mark;
    };
    // B goes first so that A shows where both fall in one column.
    place(comp(i, 1), 'B');
    place(comp(i, 0), 'A');
    write_log(" " + fmt_f(s + k * d, 7, 2) + "  " + cells);
  }
  write_log(" ");
  write_log(" ");
  write_log(" ");
  write_log(std::string(10, ' ') + "Amplitudes in dB" + std::string(5, ' ') + "Phases in degrees");
  write_log(" ");
  write_log(" ");
  write_log(std::string(13, ' ') + "A" + std::string(8, ' ') + "B" + std::string(12, ' ') + "A" +
            std::string(8, ' ') + "B");
  for (int i = f; i <= l; ++i) {
    double a1, p1, a2, p2;
    dbdegr(comp(i, 0), a1, p1);
    dbdegr(comp(i, 1), a2, p2);
    write_log(" " + fmt_f(s + (i - f) * d, 7, 2) + fmt_f(a1, 9, 3) + fmt_f(a2, 9, 3) + "   " +
              fmt_f(p1, 9, 2) + fmt_f(p2, 9, 2));
  }
}

}  // namespace vexil::core
