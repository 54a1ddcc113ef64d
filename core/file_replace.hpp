// core/file_replace.hpp — rewriting a file so that nothing is lost when the
// write fails: the new text goes to an exclusive temporary file beside the
// destination, every write and the close are checked, and only then does the
// temporary file take the destination's name. On failure the temporary file
// goes and the old file stays as it was.
//
// A device is written in place, with the same checks; a folder, a named pipe
// or a socket is refused. A link is followed: its target is replaced and the
// link kept. An existing file without write permission is refused.
// Main thread only (file units are opened and closed).
#pragma once
#include <string>

namespace vexil::core {

// An exclusive new file "tmp_NNNN" in the folder of target, noted with the
// signal handler so that an interrupted run removes it; its name, or "" with
// error set to the system's error number (EEXIST: every name is taken there;
// t_file_name_error_text, core/temp_files.hpp, says why).
std::string make_temp_beside(const std::string& target, int& error);

// path followed by suffix, the last part of path cut at its end (never inside
// a UTF-8 character) as far as the folder entry needs to keep within the 255
// bytes a file name may have; "" when even the suffix alone is too long.
std::string name_within_folder_entry(const std::string& path, const std::string& suffix);

class FileReplace {
 public:
  FileReplace() = default;
  ~FileReplace();  // abandons an unfinished write
  FileReplace(const FileReplace&) = delete;
  FileReplace& operator=(const FileReplace&) = delete;

  // Opens a text unit for the new contents of name; with append the old
  // contents come first. Returns 0, or a system error number (nothing opened,
  // then error_text() says why).
  int open(const std::string& name, bool append, int& unit);
  // Closes the unit and puts the new file in place. Returns 0, or a system
  // error number: then the old file is untouched and error_text() says why.
  int commit();
  // Closes the unit and removes the temporary file; the old file stays.
  void abandon();
  // "Failed to write file <name>: <reason>" after a failure, or "The file
  // <name> is a named pipe, not a regular file" (a folder, a socket) when open
  // refused the kind.
  const std::string& error_text() const { return error_text_; }

 private:
  // reason: why, for a non-zero error ("": the system's text for it).
  int fail(int error, const std::string& what, const std::string& reason = "");
  void drop_temp();  // removes the temporary file, if any
  std::string target_;   // the file that gets the new contents (links followed)
  std::string temp_;     // the temporary file ("" when written in place)
  std::string shown_;    // the name as given, for messages
  std::string error_text_;
  int unit_ = 0;
};

}  // namespace vexil::core
