// core/file_kind.hpp — what kind of field data a file holds: cut, grid and
// spherical-wave files of this system, EDI documents with an EDX field
// variable, and the NSI2000 and MI3000 measurement formats, with whether a
// spherical-wave expansion can be computed from it. The file is only looked
// at, never converted. Main thread only (file units, message thresholds).
#pragma once
#include <string>

namespace vexil::core {

// Kind codes of kal_file_return_type.
inline constexpr int kFileKindUnknown = 99;
inline constexpr int kFileKindNotOpened = -1;
inline constexpr int kFileKindCutNear = 21;
inline constexpr int kFileKindCutFar = 22;
inline constexpr int kFileKindGridNear = 23;
inline constexpr int kFileKindGridFar = 24;
inline constexpr int kFileKindSwe = 25;
inline constexpr int kFileKindEdxFar = 31;
inline constexpr int kFileKindEdxNear = 32;
inline constexpr int kFileKindEdxSwe = 33;
inline constexpr int kFileKindNsi2000 = 41;
inline constexpr int kFileKindMi3000 = 42;
// Kind codes of kal_file_run_input_kind.
inline constexpr int kFileKindObjectFile = 51;
inline constexpr int kFileKindCommandFile = 52;

// Runs the content tests (cut, grid, NSI2000, MI3000, spherical-wave, EDX) from
// the start of the file in turn; the first that recognises it gives the kind.
// swe_direct / swe_by_interpolation: an expansion is possible directly / after
// interpolation. status 0, or 1 when the file cannot be opened (kind -1) or an
// EDI document cannot be read to its end.
void kal_file_return_type(const std::string& file_name, int& kind, bool& swe_direct,
                          bool& swe_by_interpolation, int& status);

// Whether an existing regular file holds this system's input: an object file
// (its first object: name, class, "(" and ")" or an attribute name and ":",
// comments skipped) or a command file (its first command record begins with a
// whole command word of the command-definition file, or CUSTOMIZE). Gives
// kFileKindObjectFile, kFileKindCommandFile, kFileKindUnknown, or
// kFileKindNotOpened for a missing file, one that is not regular or cannot be
// read. Only a bounded beginning of the file is read.
int kal_file_run_input_kind(const std::string& file_name, const std::string& command_definition_file);

// The "type" word of "files": the type name of the file's kind ("Error" when
// the detection failed) and its spherical-wave word. In a console run the
// INFORMATION "File type is " + type name (shown whatever the screen
// threshold); in front-end mode the 50-character answer record
// type name + " " + spherical-wave word.
void prg_file_type(const std::string& file_name);

}  // namespace vexil::core
