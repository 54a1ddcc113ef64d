// edx/kal_edi_files.hpp — the kernel's file-level layer over the flat EDI
// interface: a new EDI file with its header (program, user, organisation, one
// line of user text), the header of an open file, and the open and close of
// existing files that keep one input file open between calls.
// Thread contract: main-thread only (module state without a lock).
#pragma once
#include <string>

namespace vexil::edx {

// The organisation setting (500 characters, blank by default) from which the
// header's affiliation is made, and the affiliation text made from it.
void kal_edi_organisation_set(const std::string& setting);
std::string kal_edi_organisation_text();

// Creates the file (open word "new") and fills its header; the comment's bytes
// that begin no well-formed UTF-8 sequence are replaced in the caller's text.
// With time_dependency the rank-0 variable "TimeDependency" is added.
// status: 0, or the first negative status of a flat call.
void kal_edi_new_file(int& descriptor, const std::string& file_name, std::string& comment, int& status,
                      bool time_dependency = false);
// Fills the header of an open file (the comment's bytes are kept as given).
void kal_edi_head_put(int descriptor, const std::string& comment, int& status);
// Opens an existing file ("new", "old" or "unknown"); keep 1 keeps it open as
// the input file for the next open of the same name. status 0; 1 no such
// file; 5 a bad open word; negative: the status of edi_file_open.
void kal_edi_file_open(const std::string& file_name, const std::string& open_word, int keep, int& descriptor,
                       int& status);
// Closes a descriptor without writing the file back (a file only read);
// the result of edi_file_close.
int edi_file_close_unchanged(int descriptor);
// Closes a descriptor; the kept input file stays open. status 0, or 1.
void kal_edi_file_close(int descriptor, int& status);

}  // namespace vexil::edx
