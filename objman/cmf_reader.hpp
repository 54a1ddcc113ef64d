// objman/cmf_reader.hpp — command files (".cmf"): the classification of their
// logical lines and files, and their loading into the stored-command table.
//
// A logical line joins physical lines that end in "&"; "#" in column 1 is a
// comment line for the next command, "//" in columns 1-2 marks a deactivated
// line. Keywords are compared in upper case and may be shortened to their
// minimum length. Main thread only.
#pragma once
#include <string>

namespace vexil::objman {

enum class CmfKind {
  batch_only_command,  // COMMAND OBJECT with a stored-command action word
  root_command,        // COMMAND OBJECT with set, cr, create, del, delete
  class_command,       // COMMAND OBJECT with a command of the target's class
  delete_all,          // COMMAND DELETEALL
  files_read_all,      // FILES READ ALL file
  quit_command,        // QUIT
  copy_command,        // COPY name
  compute_command,     // COMPUTE
  other_data           // anything else
};

// One classified line (text from column 3 on for a deactivated line).
struct CmfLine {
  CmfKind kind = CmfKind::other_data;
  std::string target;     // COMMAND OBJECT: target object
  std::string word;       // command word as written (cut before a "(")
  std::string name;       // name after the last ")", or the word after the command word
  bool has_paren = false; // the line holds a ")"
  std::size_t args_at = std::string::npos;  // 0-based start of the argument text
};

// Classifies one line (leading blanks not skipped: an indented keyword is allowed,
// "#" and "//" only count in column 1 and are handled by the caller).
CmfLine find_command_type(const std::string& line);
// The stored-command action words a command file may hold only in batch runs.
bool hard_wired_function(const std::string& word);
// "static", "static_v8" or "dynamic" for the file's lines (file opened on unit).
std::string find_cmf_file_type(int unit);

// Loads the command file: append false empties the stored-command table first.
// Returns 0, or 1 after a FATAL.
int om_readcmf(const std::string& file, bool append = false);
// The explanation that a file holds batch-only commands, sent at the level given.
void om_dynamic_warning(const std::string& level);

}  // namespace vexil::objman
