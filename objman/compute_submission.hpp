// objman/compute_submission.hpp — the "compute" request: active stored commands
// turned back into command-file lines and queued on the internal command queue,
// which the command interface then runs one by one. Main thread only.
#pragma once
#include <string>

namespace vexil::objman {

// text blank: every stored command in ascending number; else the named commands
// in the order written (unknown names passed over, repeats queued again). Only
// active commands are queued. 0, or 1 after the FATAL "No commands found!".
int om_intern_submit(const std::string& text);
// The command-file line of stored command c (target, word, class or arguments,
// name given by the user). General commands: their stored line, 1 when it is not
// a kind a command file may hold. 0 on success.
int om_fnci_command_line(int c, std::string& line);

}  // namespace vexil::objman
