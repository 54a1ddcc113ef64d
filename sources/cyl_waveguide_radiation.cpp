// sources/cyl_waveguide_radiation.cpp — the main-thread reports of the mode
// radiation functions.
#include "sources/cyl_waveguide_radiation.hpp"

#include <string>

#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/cps.hpp"

namespace vexil::sources {

// Turns what a mode evaluation left in its CylModeFault into messages on the main thread. Each
// report queues its text line by line, and the final send issues the queued lines under the
// routine name of the mode type. The failure report returns 1 so a caller can pass it on as its
// own status, while the warning returns nothing because the evaluation still gave a result.
int report_cyl_mode_fault(const CylModeFault& issue) {
  if (issue.fault == CylModeFault::none) return 0;
  const char* routine = issue.te ? "TECYL" : "TMCYL";
  const std::string type = issue.te ? "TE" : "TM";
  if (issue.fault == CylModeFault::illegal_mode) {
    core::kal_lsi_error_line_add("Illegal cylindrical " + type + " mode");
    core::kal_lsi_error_line_add("Only modes with 0<= M <=5 and 1<= N <=5 are allowed");
  } else {
    // One digit per index is enough: the cut-off test runs only after the indices passed the range
    // check.
    core::kal_lsi_error_line_add(type + core::fmt_i(issue.m, 1) + core::fmt_i(issue.n, 1) +
                                 " mode in cylindrical waveguide below cut off");
    // The radius is chi / k: for TE11, chi = 1.84118, at a wavelength of 0.03 m, k = 209.44 and
    // the radius is about 0.00879 m.
    core::kal_lsi_error_line_add("  cut off radius: " +
                                 core::trim(core::fmt_g(issue.cut_off_radius, 12, 5)) + "meter");
  }
  core::kal_lsi_error_line_add("Action :");
  core::kal_lsi_error_line_add("Correct input");
  core::kal_lsi_send(routine, "FATAL", " ");
  return 1;
}

void report_cyl_mode_warning(bool te) {
  core::kal_lsi_error_line_add(te ? "Romberg integration error in cylindrical TE mode"
                                  : "Romberg integration error in cylindrical TM mode");
  core::kal_lsi_error_line_add("Accuracy criterium net met in IMAX iterations");
  core::kal_lsi_error_line_add("Action :");
  core::kal_lsi_error_line_add("Call Kalmo");
  core::kal_lsi_send(te ? "TECYL" : "TMCYL", "WARNING", " ");
}

}  // namespace vexil::sources
