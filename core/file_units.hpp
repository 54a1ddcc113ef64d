// core/file_units.hpp — file units 7..99: the unit table of open files, the
// open routines with their status codes, and record input/output on a unit
// (read a line, write a line, rewind, backspace, close). Text units are
// buffered; one unit belongs to one thread at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <sys/types.h>

namespace vexil::core {

inline constexpr int kFirstUnit = 7;
inline constexpr int kLastUnit = 99;

// What an open on a given unit does.
enum class UnitAction { read, write, readwrite };
struct UnitOpen {
  bool stream = false;           // byte stream (unformatted) instead of text lines
  std::string rule = "UNKNOWN";  // creation rule "OLD", "NEW" or "UNKNOWN" (also "REPLACE")
  UnitAction action = UnitAction::readwrite;
  bool append = false;           // position at the end of an existing file
  bool buffered = true;          // false: every write reaches the file at once
};

// Lowest unit of 7..99 not connected; -1 when all are taken. Only looks.
int kal_any_unit();
// Why a file could not be opened when every unit is taken (an open's status
// 4): the table of file units is full, with its size.
std::string kal_no_free_unit_text();
// Opens name on the given unit (1..99, must be free). Returns 0, or the
// system's error number (ENOENT for "OLD" and a missing file, EEXIST for
// "NEW" and an existing one, EBUSY for a unit already connected).
int kal_open_unit(int unit, const std::string& name, const UnitOpen& how);

// Opens an existing file for reading on a free unit. status: 0 ok, 1 query
// failed, 2 not found, 4 no free unit, 5 open failed twice (retry after 500 ms),
// 6 already connected for writing (nothing opened). unit is set only on 0.
// form: "unformatted" (first 20 characters, left-adjusted, any case) opens a
// byte stream, anything else a text file.
void kal_open_read(const std::string& name, const std::string& form, int& unit, int& status);
// A file that is not a regular file (a pipe, a terminal, a device) gives its
// bytes only once: what one reader takes, the next cannot read. This reads
// such a file to its end now and keeps its bytes, so that every later
// kal_open_read of the same name reads them from their start. A missing or
// regular file, a folder, or a name already held: nothing happens. Returns
// 0, or the system's error number when the file could not be read (EFBIG:
// longer than 64 MiB; nothing is held then).
int kal_hold_input(const std::string& name);
// Opens a file for writing on a free unit; an existing connection of the file
// is closed first. rule "OLD" (must exist, else 2), "NEW" (must not exist,
// else 8), other words ("UNKNOWN") create or replace. append (only with "OLD",
// else 6) positions at the end and permits reading too. unbuffered writes each
// line through at once. summary_type (-100: no entry), summary_format, obj_no
// and near_far (1 near field) go to the output-file summary entry.
void kal_open_write(const std::string& name, const std::string& form, const std::string& rule,
                    int& unit, int& status, bool append = false, bool unbuffered = false,
                    int summary_type = -1, int summary_format = -1, int obj_no = -1,
                    int near_far = -1);
// As kal_open_write with rule "UNKNOWN", on a descriptor fd the caller opened
// for writing (by an exclusive create, so no name is opened again): the unit
// takes it over (it is closed when that fails); no summary entry. status 0, 4
// no free unit, 5 the descriptor cannot be used.
void kal_open_write_descriptor(int fd, const std::string& name, const std::string& form, int& unit,
                               int& status);
// As kal_open_write, permitting reading and writing, without summary entry.
void kal_open_read_write(const std::string& name, const std::string& form,
                         const std::string& rule, int& unit, int& status, bool append = false);
// Closes the unit (deleting its file when asked). Returns 0, 1 for a unit not connected.
int kal_close(int unit, bool delete_file = false);
// Closes every connected unit (end of run).
void kal_close_all();

// ---- queries ------------------------------------------------------------------
bool kal_file_exists(const std::string& name);        // an existing file (trailing blanks ignored)
int kal_unit_of_file(const std::string& name);        // unit connected to the file, -1 none
bool kal_unit_is_open(int unit);                      // unit connected
bool kal_unit_can_write(int unit);                    // connection permits writing
bool kal_unit_is_stream(int unit);                    // byte-stream connection
std::string kal_unit_file_name(int unit);             // file name as opened ("" when free)
// file_changed: the file's modification stamp differs from stamp (stored then).
bool file_changed(const std::string& name, long long& stamp);
// A file as it stood: which file (device and inode), its size and its
// modification and change times. A file found so again is the file left so:
// nobody wrote, truncated or replaced it since.
struct FileState {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{}, ctime{};
};
FileState file_state_of(const struct stat& st);
// st is the file of state (its device and inode).
bool same_identity(const FileState& state, const struct stat& st);
// st is the file of state, as it stood then.
bool file_state_unchanged(const FileState& state, const struct stat& st);

// ---- records ----------------------------------------------------------------------
// Reads the next line (without its line end) into line. A last line without
// a line end reads as a line; the read after the last line returns -1 (line
// empty). Returns 0, -1, or a positive error code (unit not open for reading).
int kal_read_line(int unit, std::string& line);
// As kal_read_line, reading at most max_length characters of a line: a longer
// line returns kLineTooLong (its start in line, the rest left unread).
inline constexpr int kLineTooLong = 1001;
int kal_read_line(int unit, std::string& line, std::size_t max_length);
// Writes text followed by a line end. Returns 0 or a positive error code.
int kal_write_line(int unit, std::string_view text);
// Writes text without ending the line.
int kal_write_text(int unit, std::string_view text);
// Byte streams: reads exactly n bytes (0, -1 at the end, positive error) and writes n bytes.
int kal_read_bytes(int unit, void* data, std::size_t n);
int kal_write_bytes(int unit, const void* data, std::size_t n);
// The first write or flush of the unit that failed (system error number), 0 none.
int kal_write_error(int unit);
int kal_rewind(int unit);     // back to the first record
int kal_backspace(int unit);  // back to the start of the record before the current position
int kal_flush(int unit);      // pushes buffered output to the file

// ---- bytes at an offset of a descriptor ---------------------------------------------
// Reads up to n bytes at offset at of fd into bytes, retrying after an
// interruption; fewer at the end of the file. 0, or the system's error number.
int kal_pread_all(int fd, off_t at, std::size_t n, std::string& bytes);
// Writes bytes at offset at of fd, retrying after an interruption; written:
// the bytes that reached the file. 0, or the system's error number (EIO for a
// write that stops without one).
int kal_pwrite_all(int fd, off_t at, std::string_view bytes, std::size_t& written);

// Test hook: the nth byte-stream write from now on (kal_write_bytes, 1 the
// next one) fails with EIO as a failing disk would, writing nothing, and is
// remembered as the unit's write error; 0 disarms. Any thread.
void kal_fail_write_for_test(int nth);
// Byte-stream writes made after the failed one (-1 while none failed).
int kal_writes_after_failure_for_test();

}  // namespace vexil::core
