// objman/om_error.hpp — object error reports: one message block headed with the
// object's name, so the user sees which object of a large model is at fault.
//
// Main thread only: these write shared state (error_mess, error_mess_add_lines,
// obj_no_err, the message system); parallel loops record into core::LoopErrors.
#pragma once
#include <string>
#include <vector>

namespace vexil::objman {

// Buffer in which class modules compose longer texts before calling om_error.
inline std::string error_mess;
// Extra lines for the next om_error call; om_error prints and clears them.
inline std::vector<std::string> error_mess_add_lines;
// Object number of the last failed om_get_pointer.
inline int obj_no_err = 0;

// Reports one message about object obj_no (0: no object) from routine tag at
// level word ("INFORMATION", "WARNING", "FATAL" ...).
void om_error(int obj_no, const std::string& tag, const std::string& level, const std::string& text);
// Writes the object/class/message record of an existing object to the result file.
void om_mess_log(int obj_no, const std::string& text);
// Makes the object reports of the lower folders (core/object_reports.hpp) go
// through om_error and error_mess_add_lines. Done once at start-up.
void om_install_report_hooks();

}  // namespace vexil::objman
