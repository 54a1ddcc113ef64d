// core/output_names.hpp — the checks every writer of a result file (cut, grid,
// EDI and plot files) makes on its file name before it writes, and the check
// of a file that is read back: a name must lead to a regular file (links are
// followed), an output must not be one of the run's own files (command file,
// object files read, result and log file, temporary files and the partial
// files written beside them, the output-file summary), and an existing output
// the user may not write is kept. Main thread only (the list of files read is module state).
#pragma once
#include <string>

namespace vexil::core {

// Both names lead to one file: the same name, or the same device and inode.
bool same_file(const std::string& a, const std::string& b);
// False for an existing file nobody may write (its mode has no write bit) or
// the caller may not write; such a file is kept, also for root.
bool may_replace(const std::string& path);
// Both names lead to one file, also when it does not exist yet: same_file, or
// the same full path, the links of the names followed (a dangling one too).
bool same_file_name(const std::string& a, const std::string& b);
// Records an object file read in this run; outputs may not replace it.
void note_run_input_file(const std::string& name);
// 0 when name may be written: target is then the file to replace (links
// followed to the final file), and no temporary file of the run takes its
// name until the next check. 1 when refused: text says why.
int check_output_file(const std::string& name, std::string& target, std::string& text);
// 0 when name leads to none of the run's own files (command file, result and
// log file, output-file summary, temporary files, object files read); 1 when
// it does: text says
// which ("The file ... is ..."). The part of check_output_file that writers of
// other destinations (devices, pipes) make.
int check_run_file(const std::string& name, std::string& text);
// False when name leads (links followed) to a folder, a named pipe or a
// socket, which no writer opens (the open of a pipe nobody reads never
// returns): text then says which ("The file ... is a named pipe, not a
// regular file"). True for a regular file, a device and a missing file.
bool writable_kind(const std::string& name, std::string& text);
// 0 when name may be written by a writer that writes devices in place (the
// object and command-file writers): it leads to none of the run's own files
// (as check_run_file) and is of a writable kind; 1 when refused: text says why.
int check_destination_file(const std::string& name, std::string& text);
// The check of a new name for the output-file summary: check_output_file,
// where the run's present summary may be named again (it is started anew).
int check_summary_file(const std::string& name, std::string& text);
// 0 when name is an existing regular file (links followed) that may be read;
// 1 with text otherwise.
int check_input_file(const std::string& name, std::string& text);
// Holds the identity of the run's own files (command, result and log file,
// object files read) before the working folder changes, so that they stay
// refused as outputs by any name from the new folder.
void output_names_before_folder_change();
// Forgets the recorded input files (tests).
void output_names_reset();

}  // namespace vexil::core
