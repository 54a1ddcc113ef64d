// core/result_reports.hpp — fixed report blocks of the result file: echo
// headings, refused messages, bad data files, the character plot of a cut;
// complex values in decibels and degrees.
//
// Thread contract: main thread only (they write the result file).
#pragma once
#include <complex>
#include <string>
#include <vector>

#include "core/messages.hpp"

namespace vexil::core {

// mess_log (object, class, message heading block) is declared in core/messages.hpp.
// Report of a message the object's class does not accept.
void illegal_message(const std::string& name, const std::string& class_name,
                     const std::string& message);
// Reports a data file that cannot be read (last lines up to line_no listed);
// closes the unit; returns 1.
int file_error_write(const std::string& routine, const std::string& file_name, int unit,
                     int line_no);
// Character plot and table of two field components over the points first..last
// (1-based); values[2*(i-1)] and values[2*(i-1)+1] are the components of point i.
void linepc(double start, double step, const std::vector<std::complex<double>>& values,
            int first, int last, int range_db);
void dbdegr(std::complex<double> v, double& amplitude_db, double& phase_deg);
void vecto(std::complex<double> v, double& amplitude, double& phase_deg);
double dblog(double amplitude);  // 20 log10, -999.99 at or below 1e-50

}  // namespace vexil::core
