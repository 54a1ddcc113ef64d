// core/signal_handling.hpp — the handler that explains an interrupt, a
// termination request or a crash on the terminal, puts files moved to
// temporary names back, deletes the run's temporary files and ends the process
// with exit status 1. The handler itself only writes, links, renames and
// unlinks prepared names and exits, so it is safe on any thread.
#pragma once
#include <string>

namespace vexil::core {

// Installs the handler for SIGINT, SIGSEGV, SIGTERM, SIGABRT, SIGILL, SIGFPE,
// SIGHUP (unless ignored from the start), SIGQUIT and SIGPIPE (a closed
// standard output). enable_interrupt: an interrupt ends the run (console run);
// no_report: nothing is installed.
void set_signals(bool enable_interrupt, bool no_report);
// The handler; acts on its first call only, later signals take their default
// action. A termination request deletes the files before its pause.
void kal_signal_handler(int signal_number);

// Texts of the handler, prepared on the main thread before any signal.
void signal_set_program_name(const std::string& name);
void signal_set_contact_line(const std::string& text);
// The handler deletes the run's own files by full path (a relative one is taken
// in the working folder of the moment of the note), and only while the file
// noted (its device and inode at the note) stands there. A file noted again
// takes the identity of the file that stands under its name now.
// Temporary files the handler deletes.
void signal_note_temp_file(const std::string& name);
void signal_forget_temp_files();  // the moved files below too
// A temporary file that holds a file moved there from original: the handler
// moves it back (when original is free) before it deletes the temporary files.
void signal_note_restore(const std::string& name, const std::string& original);
// Files the run writes under a name of their own until they take their final
// name (the partial currents file, a file rewritten beside its target, the
// temporary file of an EDI file): the handler deletes them too, as long as
// they are noted.
void signal_note_partial_file(const std::string& path);
void signal_forget_partial_file(const std::string& path);
// Forgets the noted files that are gone or no longer the files noted.
void signal_sync_temp_files();
int signal_temp_file_count();

}  // namespace vexil::core
