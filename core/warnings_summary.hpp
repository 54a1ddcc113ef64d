// core/warnings_summary.hpp — the summary of the run's warnings (first five
// remembered, all counted) and the error lines collected during a view update.
//
// Thread contract: main thread only.
#pragma once
#include <string>

namespace vexil::core {

// Remembers one line of a warning; a non-blank routine tag starts a new warning.
void fill_summary_of_warnings(const std::string& routine, const std::string& text);
// Writes the summary as one information block and forgets the remembered lines.
void write_summary_of_warnings();
int summary_warning_count();                   // warnings sent in the run
const std::string& summary_of_warnings_text(); // remembered lines, "$" before each

// View-update error collection (front end).
void lsi_fill_plotting_errors(const std::string& text);  // collects one line
int lsi_send_plotting_errors();                          // appends the error record
void lsi_clear_plotting_errors();                        // forgets the collection
const std::string& lsi_plotting_errors_text();

void warnings_summary_reset();  // start-of-run state
}  // namespace vexil::core
