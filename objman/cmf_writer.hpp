// objman/cmf_writer.hpp — writes stored commands as a command file that the
// command-file reader loads again and a console run can execute: comments as
// "#" lines, inactive commands behind "//", long lines wrapped at column 79
// with " &", then "QUIT". Main thread only.
#pragma once
#include <string>
#include <vector>

namespace vexil::objman {

// file: the command file; text: an object-file name (in double quotes when it
// holds blanks) followed by the names of the commands to write. submit: a file
// for a batch run, beginning with "FILES READ ALL" and the object file; all:
// every stored command in ascending number. 0, or 1 after a FATAL.
int om_writecmf(const std::string& file, const std::string& text, bool submit, bool all = false);
// The command text cut into lines of at most 79 columns (a word that alone is
// longer gets its own line); continued lines end in " &", every line of an
// inactive command begins with "//".
std::vector<std::string> writecmf_command(const std::string& text, bool inactive);

}  // namespace vexil::objman
