// core/file_units.cpp — the unit table and record input/output on units.
// Each unit wraps a C stdio stream with its own large buffer; a write after
// positioning (open, rewind, backspace, read) cuts the file there first, so
// the record written becomes the last one as in sequential Fortran files.
#include "core/file_units.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/cps.hpp"
#include "core/machine.hpp"
#include "core/output_file_summary.hpp"

namespace vexil::core {
namespace {

// Size of the private stdio buffer each Unit owns. adopt_locked allocates it and hands it to
// setvbuf, so an ordinary short record costs a memory copy and the system sees blocks of up to
// 65536 bytes.
constexpr std::size_t kBufferSize = 1 << 16;
constexpr int kNotReadable = 9;  // read on a unit that is not open for reading
constexpr int kNotWritable = 10;
constexpr int kNotOpen = 11;

// The destructor frees only the getdelim line. The stream must already be closed by then, because
// stdio works in the memory of buffer until fclose returns; close_locked keeps that order.
struct Unit {
  FILE* f = nullptr;
  std::string name;
  bool stream = false;
  bool can_read = false;
  bool can_write = false;
  bool unbuffered = false;
  bool at_endfile = false;       // the last read met the end of the file
  bool cut_on_write = false;     // next write first cuts the file at the position
  // False after open, rewind, backspace and a switch to reading, which makes the next write pass
  // through the positioning step of prepare_write.
  bool last_was_write = false;
  // Kept until the unit is closed, so a caller may write many records and ask kal_write_error
  // once, before kal_close.
  int write_error = 0;           // first failed write (system error number), 0 none
  bool identified = false;       // dev/ino known
  dev_t dev = 0;
  ino_t ino = 0;
  std::unique_ptr<char[]> buffer;
  char* line = nullptr;          // getdelim buffer
  std::size_t line_cap = 0;
  ~Unit() { std::free(line); }
};

// The index is the unit number and slot 0 stays empty. A null slot is a free unit.
std::array<std::unique_ptr<Unit>, kLastUnit + 1> units;
std::mutex table_mutex;  // guards opening, closing and look-ups of the table

// Opens and look-ups both go through this key, so a name padded with trailing blanks finds the
// same unit as the bare name.
std::string file_key(const std::string& name) { return trim_right(name); }

// Gives null for a number out of range as well as for a free slot. It takes no lock, so the unit
// must not be closed elsewhere while the pointer is in use.
Unit* get(int unit) {
  if (unit < 1 || unit > kLastUnit) return nullptr;
  return units[static_cast<std::size_t>(unit)].get();
}

// Unit connected to the file (same file on disk, else same name); -1 none.
int find_connected(const std::string& key, const struct stat* st) {
  for (int u = 1; u <= kLastUnit; ++u) {
    const Unit* p = units[static_cast<std::size_t>(u)].get();
    if (!p) continue;
    // With the file on disk, device and inode decide alone, so a link or another path to it is
    // recognised and a new file under an old name is not. The name counts when st is null, for
    // example when a unit's file has been deleted meanwhile.
    if (st && p->identified) {
      if (p->dev == st->st_dev && p->ino == st->st_ino) return u;
    } else if (p->name == key) {
      return u;
    }
  }
  return -1;
}

// Searches from kFirstUnit up, so smaller numbers are taken only by a caller that names one
// through kal_open_unit. Call with table_mutex held, and keep it until the slot is filled.
int lowest_free_unit() {
  for (int u = kFirstUnit; u <= kLastUnit; ++u)
    if (!units[static_cast<std::size_t>(u)]) return u;
  return -1;
}

// Call with table_mutex held. 1 means that the unit was not open, that the last buffered bytes
// could not be written, or that the file could not be deleted; the slot is free afterwards in each
// case.
int close_locked(int unit, bool delete_file) {
  Unit* p = get(unit);
  if (!p) return 1;
  // fclose writes what is still buffered, so a full disk may show up only here. It comes before
  // reset(), which frees the buffer.
  int rc = std::fclose(p->f) == 0 ? 0 : 1;
  if (delete_file && ::unlink(p->name.c_str()) != 0) rc = 1;
  units[static_cast<std::size_t>(unit)].reset();
  return rc;
}

int adopt_locked(int unit, int fd, const std::string& key, const UnitOpen& how);

// Call with table_mutex held. Returns 0 or a system error number; a unit in use gives EBUSY and is
// left alone.
int open_locked(int unit, const std::string& name, const UnitOpen& how) {
  if (unit < 1 || unit > kLastUnit) return EINVAL;
  if (units[static_cast<std::size_t>(unit)]) return EBUSY;
  const std::string key = file_key(name);
  if (key.empty()) return ENOENT;
  int flags = O_CLOEXEC;
  switch (how.action) {
    case UnitAction::read: flags |= O_RDONLY; break;
    case UnitAction::write: flags |= O_WRONLY; break;
    case UnitAction::readwrite: flags |= O_RDWR; break;
  }
  const std::string rule = trim_right(how.rule);
  // Without O_CREAT a missing file fails with ENOENT, so OLD needs no flag of its own.
  if (rule == "OLD") {
  } else if (rule == "NEW") {
    // O_EXCL makes the existence test and the creation one step, so a file that appears after an
    // earlier check is still refused.
    flags |= O_CREAT | O_EXCL;
  } else if (rule == "REPLACE" || rule == "SCRATCH") {
    flags |= O_CREAT | O_TRUNC;
  } else {
    // Any other rule, such as UNKNOWN, creates a missing file and leaves the contents of an
    // existing one in place at open.
    flags |= O_CREAT;
  }
  const int fd = ::open(key.c_str(), flags, 0666);
  if (fd < 0) return errno != 0 ? errno : EIO;
  return adopt_locked(unit, fd, key, how);
}

// Connects the open descriptor fd (of the file key) to the free unit; the
// descriptor is the unit's from now on, and closed when that fails.
int adopt_locked(int unit, int fd, const std::string& key, const UnitOpen& how) {
  // The stdio mode has to agree with the access mode the descriptor was opened with, or fdopen
  // refuses it.
  const char* mode = "r";
  switch (how.action) {
    case UnitAction::read: mode = "r"; break;
    case UnitAction::write: mode = "w"; break;
    case UnitAction::readwrite: mode = "r+"; break;
  }
  struct stat st{};
  // open() accepts a folder for reading, so without this test the failure would come only at the
  // first read.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return EISDIR;
  }
  FILE* f = ::fdopen(fd, mode);  // fdopen never truncates
  if (!f) {
    // Saved first because close may change errno.
    const int e = errno;
    ::close(fd);
    return e != 0 ? e : EIO;
  }
  auto p = std::make_unique<Unit>();
  p->f = f;
  p->name = key;
  p->stream = how.stream;
  p->can_read = how.action != UnitAction::write;
  p->can_write = how.action != UnitAction::read;
  p->unbuffered = !how.buffered;
  p->identified = true;
  p->dev = st.st_dev;
  p->ino = st.st_ino;
  p->buffer.reset(new char[kBufferSize]);
  // setvbuf has to come before the first read, write or seek on the stream.
  std::setvbuf(f, p->buffer.get(), _IOFBF, kBufferSize);
  if (how.append) std::fseek(f, 0, SEEK_END);
  // An existing file keeps its old contents until the first write, which cuts it at the current
  // position. A 100-byte file opened UNKNOWN and given the line "abc" ends with 4 bytes; opened
  // and closed without a write it still has 100. With append the position is already the end, so
  // no cut is due.
  p->cut_on_write = p->can_write && !how.append;
  units[static_cast<std::size_t>(unit)] = std::move(p);
  return 0;
}

// The most kal_hold_input takes of one file.
constexpr std::size_t kHeldInputLimit = std::size_t{64} << 20;
// The names kal_hold_input read to their end, with their bytes.
std::vector<std::pair<std::string, std::string>> held_inputs;

// The pointer goes into held_inputs and is good only until the next entry is added, so use it
// under table_mutex.
const std::string* held_bytes(const std::string& key) {
  for (const auto& h : held_inputs)
    if (h.first == key) return &h.second;
  return nullptr;
}

// A descriptor at the start of a private copy of bytes that no folder holds
// (memory; an unnamed temporary file where that is not possible); -1 on failure.
int descriptor_on_copy(const std::string& bytes) {
  int fd = ::memfd_create("vexil-input", MFD_CLOEXEC);
  if (fd < 0) {
    std::FILE* t = std::tmpfile();
    if (t == nullptr) return -1;
    // The file from tmpfile has no name any more and lives as long as a descriptor does. The
    // duplicate keeps it alive when fclose closes the stream's own one.
    fd = ::fcntl(::fileno(t), F_DUPFD_CLOEXEC, 0);
    std::fclose(t);
    if (fd < 0) return -1;
  }
  // write may take fewer bytes than offered, so the loop goes on from done.
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return -1;
    }
    done += static_cast<std::size_t>(n);
  }
  // Writing left the offset at the end, and a reader of the copy would meet the end of file at
  // once.
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Only the first 20 characters count, shifted left and in lower case, so "  UNFORMATTED" selects a
// stream unit too.
bool is_unformatted(const std::string& form) {
  std::string w = form.substr(0, std::min<std::size_t>(form.size(), 20));
  adjustl_cps(w);
  locase_cps(w);
  return cps_eq_chs(w, "unformatted");
}

// Existence query; false when the query itself fails.
bool query(const std::string& key, bool& exists, struct stat& st) {
  exists = false;
  if (key.empty()) return false;
  if (::stat(key.c_str(), &st) == 0) {
    exists = true;
    return true;
  }
  // These two errors answer the question: the file, or a folder on its path, is not there. Others,
  // such as EACCES, leave it open and become status 1 in the callers.
  return errno == ENOENT || errno == ENOTDIR;
}

// Opens with one retry after 500 ms; true on success.
bool open_with_retry(int unit, const std::string& name, const UnitOpen& how) {
  if (open_locked(unit, name, how) == 0) return true;
  // Callers hold table_mutex during the wait, so other opens and closes wait as well.
  kal_sleep(500);
  return open_locked(unit, name, how) == 0;
}

// Common part of the opens for writing. Status 1: existence unknown; 2: OLD but missing; 4: no
// free unit; 5: open failed twice; 6: append without OLD; 8: NEW but already there. unit is set
// only on success.
void open_for_writing(const std::string& name, const std::string& form, const std::string& rule,
                      int& unit, int& status, bool append, UnitAction action, bool buffered,
                      bool& opened) {
  opened = false;
  status = 0;
  const std::string key = file_key(name);
  std::lock_guard<std::mutex> lock(table_mutex);
  bool exists = false;
  struct stat st{};
  if (!query(key, exists, st)) {
    status = 1;
    return;
  }
  const int connected = find_connected(key, exists ? &st : nullptr);
  // Closed before the rule is checked, so the earlier unit on this file is gone even when the open
  // is then refused.
  if (connected > 0) close_locked(connected, false);
  const std::string r = trim_right(rule);
  if (r == "OLD") {
    if (!exists) {
      status = 2;
      return;
    }
  } else if (r == "NEW") {
    if (exists) {
      status = 8;
      return;
    }
    if (append) {
      status = 6;
      return;
    }
  } else if (append) {
    status = 6;
    return;
  }
  const int u = lowest_free_unit();
  if (u < 0) {
    status = 4;
    return;
  }
  UnitOpen how;
  how.stream = is_unformatted(form);
  how.rule = r;
  // Append opens for reading as well, whatever action the caller asked for.
  how.action = append ? UnitAction::readwrite : action;
  how.append = append;
  how.buffered = buffered;
  if (!open_with_retry(u, key, how)) {
    status = 5;
    return;
  }
  unit = u;
  opened = true;
}

// Before a write: leave read mode and cut the file when positioned.
int prepare_write(Unit* p) {
  // Entered for the first write after an open, a read or a repositioning; a run of writes skips
  // it.
  if (!p->last_was_write || p->cut_on_write) {
    std::fseek(p->f, 0, SEEK_CUR);  // required between reading and writing
    if (p->cut_on_write) {
      // ftell gives the logical position, not the descriptor's offset, which read-ahead has moved
      // on. In "A\nB\nC\n" after reading A it is 2, so writing the line X leaves "A\nX\n".
      const long pos = std::ftell(p->f);
      std::fflush(p->f);
      // Devices and pipes cannot be cut (EINVAL): there is nothing to cut.
      if (pos >= 0 && ::ftruncate(::fileno(p->f), pos) != 0 && errno != EINVAL) {
        const int rc = errno != 0 ? errno : EIO;
        // cut_on_write stays set after a failure, so the next write tries the cut again before it
        // puts down any bytes.
        if (p->write_error == 0) p->write_error = rc;
        return rc;
      }
      p->cut_on_write = false;
    }
  }
  p->last_was_write = true;
  p->at_endfile = false;
  return 0;
}

// On a buffered unit this sees only failures stdio has already met. Bytes still in the buffer can
// fail later, so a result is certain only after kal_flush and kal_close.
int finish_write(Unit* p) {
  int rc = 0;
  if (std::ferror(p->f)) {
    rc = errno != 0 ? errno : EIO;
    // Cleared so that the next write is judged on its own; write_error keeps the first failure.
    std::clearerr(p->f);
  } else if (p->unbuffered && std::fflush(p->f) != 0) {
    rc = errno != 0 ? errno : EIO;
  }
  if (rc != 0 && p->write_error == 0) p->write_error = rc;
  return rc;
}

// The test hook's failed write: writes left before it (0 disarmed), and the
// writes made since it (-1 none failed yet).
std::atomic<bool> fail_armed{false};
std::atomic<int> fail_countdown{0};
std::atomic<int> writes_after_failure{-1};

// True when this write is the one to fail.
bool injected_failure(Unit* p) {
  // Only one write fails. Later ones succeed and are counted, which shows whether a caller went on
  // after the error.
  if (writes_after_failure.load() >= 0) {
    writes_after_failure.fetch_add(1);
    return false;
  }
  // fetch_sub returns the value before the subtraction: armed with 3, the calls see 3, 2 and 1,
  // and the third one fails.
  if (fail_countdown.fetch_sub(1) != 1) return false;
  writes_after_failure.store(0);
  if (p->write_error == 0) p->write_error = EIO;
  return true;
}

// Before a read: leave write mode.
void prepare_read(Unit* p) {
  // C requires a flush or a positioning call between writing and reading on one stream.
  if (p->last_was_write) {
    std::fflush(p->f);
    std::fseek(p->f, 0, SEEK_CUR);
    p->last_was_write = false;
  }
}

}  // namespace

// The number is not reserved: another open may take it before the caller does.
int kal_any_unit() {
  std::lock_guard<std::mutex> lock(table_mutex);
  return lowest_free_unit();
}

// Reads at a given offset without moving the descriptor's own. Meeting the end early is no error:
// 10 bytes asked for at offset 95 of a 100-byte file return 0 with 5 bytes, so compare
// bytes.size() with n.
int kal_pread_all(int fd, off_t at, std::size_t n, std::string& bytes) {
  bytes.assign(n, '\0');
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd, bytes.data() + got, n - got, at + static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return errno;
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  bytes.resize(got);
  return 0;
}

// written is correct on failure too, and tells how much of bytes had reached the file.
int kal_pwrite_all(int fd, off_t at, std::string_view bytes, std::size_t& written) {
  written = 0;
  while (written < bytes.size()) {
    const ssize_t w = ::pwrite(fd, bytes.data() + written, bytes.size() - written, at + static_cast<off_t>(written));
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return errno;
    // A write that takes nothing and names no error would otherwise loop for ever.
    if (w == 0) return EIO;
    written += static_cast<std::size_t>(w);
  }
  return 0;
}

std::string kal_no_free_unit_text() {
  return "No file units available (all " + std::to_string(kLastUnit - kFirstUnit + 1) + " units, " +
         std::to_string(kFirstUnit) + " to " + std::to_string(kLastUnit) + ", are open)";
}

// For a caller that chooses the number itself. It neither retries nor closes another unit on the
// same file.
int kal_open_unit(int unit, const std::string& name, const UnitOpen& how) {
  std::lock_guard<std::mutex> lock(table_mutex);
  return open_locked(unit, name, how);
}

namespace {
// How kal_open_read opens: an existing file, for reading, in the form given.
UnitOpen read_existing(const std::string& form) {
  UnitOpen how;
  how.stream = is_unformatted(form);
  how.rule = "OLD";
  how.action = UnitAction::read;
  return how;
}
}  // namespace

// Status 1: existence unknown; 2: missing; 4: no free unit; 5: open failed; 6: the file is open
// for writing on a unit. unit is set only with status 0.
void kal_open_read(const std::string& name, const std::string& form, int& unit, int& status) {
  status = 0;
  const std::string key = file_key(name);
  std::lock_guard<std::mutex> lock(table_mutex);
  // Held names are served before the disk is asked. Each open gets a fresh copy from the first
  // byte, so a pipe that can be read once can be opened repeatedly.
  if (const std::string* bytes = held_bytes(key)) {
    const int u = lowest_free_unit();
    if (u < 0) {
      status = 4;
      return;
    }
    const UnitOpen how = read_existing(form);
    const int fd = descriptor_on_copy(*bytes);
    if (fd < 0 || adopt_locked(u, fd, key, how) != 0) {
      status = 5;
      return;
    }
    unit = u;
    return;
  }
  bool exists = false;
  struct stat st{};
  if (!query(key, exists, st)) {
    status = 1;
    return;
  }
  if (!exists) {
    status = 2;
    return;
  }
  const int connected = find_connected(key, &st);
  if (connected > 0) {
    // A writing unit is left open, since closing it would end someone's unfinished output. A unit
    // that only reads is closed instead, and its number may come straight back as the new one.
    if (units[static_cast<std::size_t>(connected)]->can_write) {
      status = 6;
      return;
    }
    close_locked(connected, false);
  }
  const int u = lowest_free_unit();
  if (u < 0) {
    status = 4;
    return;
  }
  if (!open_with_retry(u, key, read_existing(form))) {
    status = 5;
    return;
  }
  unit = u;
}

// Keeps the bytes of an input that cannot be read twice, such as a pipe. Regular files, folders
// and missing names return 0 with nothing held, and kal_open_read then treats them as usual. Call
// it before the first open of the name.
int kal_hold_input(const std::string& name) {
  const std::string key = file_key(name);
  {
    // The lock covers only the look-up, because reading a pipe below can block until its writer is
    // done.
    std::lock_guard<std::mutex> lock(table_mutex);
    if (key.empty() || held_bytes(key) != nullptr) return 0;
  }
  struct stat st{};
  if (::stat(key.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return 0;
  // A file that cannot be opened is left to the open that follows, which reports it.
  const int fd = ::open(key.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::string bytes;
  std::vector<char> chunk(kBufferSize);
  while (true) {
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    // For a pipe this comes when the last writer has closed its end.
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno != 0 ? errno : EIO;
      ::close(fd);
      return e;
    }
    // An endless source (/dev/zero) would take all memory: no command or
    // project file comes near this size.
    if (bytes.size() + static_cast<std::size_t>(n) > kHeldInputLimit) {
      ::close(fd);
      return EFBIG;
    }
    bytes.append(chunk.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  std::lock_guard<std::mutex> lock(table_mutex);
  held_inputs.emplace_back(key, std::move(bytes));
  return 0;
}

void kal_open_write(const std::string& name, const std::string& form, const std::string& rule,
                    int& unit, int& status, bool append, bool unbuffered, int summary_type,
                    int summary_format, int obj_no, int near_far) {
  bool opened = false;
  open_for_writing(name, form, rule, unit, status, append, UnitAction::write, !unbuffered, opened);
  // A summary_type of -100 keeps the file out of the output summary; FileReplace passes it for its
  // temporary files.
  if (opened && summary_type != -100 && write_output_file_summary())
    add_to_output_file_summary(summary_type, summary_format, obj_no, file_key(name), near_far == 1);
}

// Takes over fd whatever the outcome: it is closed here when no unit is free, and by adopt_locked
// when connecting fails.
void kal_open_write_descriptor(int fd, const std::string& name, const std::string& form, int& unit,
                               int& status) {
  status = 0;
  std::lock_guard<std::mutex> lock(table_mutex);
  const int u = lowest_free_unit();
  if (u < 0) {
    ::close(fd);
    status = 4;
    return;
  }
  UnitOpen how;
  how.stream = is_unformatted(form);
  how.action = UnitAction::write;
  if (adopt_locked(u, fd, file_key(name), how) != 0) {
    status = 5;
    return;
  }
  unit = u;
}

void kal_open_read_write(const std::string& name, const std::string& form,
                         const std::string& rule, int& unit, int& status, bool append) {
  bool opened = false;
  open_for_writing(name, form, rule, unit, status, append, UnitAction::readwrite, true, opened);
}

int kal_close(int unit, bool delete_file) {
  std::lock_guard<std::mutex> lock(table_mutex);
  return close_locked(unit, delete_file);
}

void kal_close_all() {
  std::lock_guard<std::mutex> lock(table_mutex);
  for (int u = 1; u <= kLastUnit; ++u) close_locked(u, false);
}

// True for anything stat can reach, folders and devices included, and false also when the path may
// not be searched.
bool kal_file_exists(const std::string& name) {
  struct stat st{};
  const std::string key = file_key(name);
  return !key.empty() && ::stat(key.c_str(), &st) == 0;
}

// Gives -1 when no unit has the file. A file already deleted from disk is still found by the name
// it was opened with.
int kal_unit_of_file(const std::string& name) {
  const std::string key = file_key(name);
  std::lock_guard<std::mutex> lock(table_mutex);
  struct stat st{};
  const bool exists = !key.empty() && ::stat(key.c_str(), &st) == 0;
  return find_connected(key, exists ? &st : nullptr);
}

bool kal_unit_is_open(int unit) { return get(unit) != nullptr; }
bool kal_unit_can_write(int unit) {
  const Unit* p = get(unit);
  return p && p->can_write;
}
bool kal_unit_is_stream(int unit) {
  const Unit* p = get(unit);
  return p && p->stream;
}
std::string kal_unit_file_name(int unit) {
  const Unit* p = get(unit);
  return p ? p->name : std::string();
}

FileState file_state_of(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }

bool same_identity(const FileState& state, const struct stat& st) {
  return state.dev == st.st_dev && state.ino == st.st_ino;
}

// The change time catches a rewrite that keeps the size and sets the modification time back.
bool file_state_unchanged(const FileState& state, const struct stat& st) {
  auto same_time = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
  return same_identity(state, st) && state.size == st.st_size && same_time(state.mtime, st.st_mtim) &&
         same_time(state.ctime, st.st_ctim);
}

// Any difference counts, an older time included, and stamp takes the new value, so each change is
// reported once.
bool file_changed(const std::string& name, long long& stamp) {
  const long long now = get_file_modification_time(name);
  if (now == stamp) return false;
  stamp = now;
  return true;
}

namespace {
// The unit of a line read, prepared for reading; 0, -1 at the end, or the error.
int begin_line(int unit, std::string& line, Unit*& p) {
  line.clear();
  p = get(unit);
  if (!p) return kNotOpen;
  if (!p->can_read) return kNotReadable;
  prepare_read(p);
  // The end is remembered: further line reads give -1 until a write, kal_rewind or kal_backspace
  // clears it.
  if (p->at_endfile) return -1;
  // Cleared so that an error number left by an earlier call is not reported for this read.
  errno = 0;
  return 0;
}
}  // namespace

int kal_read_line(int unit, std::string& line) {
  Unit* p = nullptr;
  if (const int rc = begin_line(unit, line, p); rc != 0) return rc;
  // getdelim enlarges line as needed, and the unit keeps it for the next record.
  const ssize_t n = ::getdelim(&p->line, &p->line_cap, '\n', p->f);
  if (n < 0) {
    if (std::ferror(p->f)) {
      std::clearerr(p->f);
      return errno != 0 ? errno : EIO;
    }
    std::clearerr(p->f);
    p->at_endfile = true;
    return -1;
  }
  std::size_t len = static_cast<std::size_t>(n);
  // Only the line feed goes; a carriage return stays in the text. A last record without a line end
  // still counts: "a\nb" gives "a", then "b", then -1.
  if (len > 0 && p->line[len - 1] == '\n') --len;
  line.assign(p->line, len);
  // A write after this read replaces everything behind the record just read.
  if (p->can_write) p->cut_on_write = true;
  return 0;
}

// Reads byte by byte so that a file without line ends cannot fill memory. Exactly max_length
// characters before the line end are still accepted.
int kal_read_line(int unit, std::string& line, std::size_t max_length) {
  Unit* p = nullptr;
  if (const int rc = begin_line(unit, line, p); rc != 0) return rc;
  bool any = false;
  for (;;) {
    const int c = std::getc(p->f);
    if (c == EOF) {
      if (std::ferror(p->f)) {
        std::clearerr(p->f);
        return errno != 0 ? errno : EIO;
      }
      std::clearerr(p->f);
      // Characters before the end of the file make a last, unterminated record; the end itself is
      // reported by the next call.
      if (!any) {
        p->at_endfile = true;
        return -1;
      }
      break;
    }
    any = true;
    if (c == '\n') break;
    // line holds the first max_length characters, and the one that did not fit is consumed. With a
    // limit of 3, "abcde" gives "abc", and reading would go on at "e".
    if (line.size() >= max_length) return kLineTooLong;
    line.push_back(static_cast<char>(c));
  }
  if (p->can_write) p->cut_on_write = true;
  return 0;
}

int kal_write_line(int unit, std::string_view text) {
  Unit* p = get(unit);
  if (!p) return kNotOpen;
  if (!p->can_write) return kNotWritable;
  if (const int rc = prepare_write(p); rc != 0) return rc;
  // The results of fwrite and fputc are not looked at here because finish_write reads the stream's
  // error flag.
  std::fwrite(text.data(), 1, text.size(), p->f);
  std::fputc('\n', p->f);
  return finish_write(p);
}

// Adds no line end, so a file can be copied in blocks that break anywhere, as copy_into does.
int kal_write_text(int unit, std::string_view text) {
  Unit* p = get(unit);
  if (!p) return kNotOpen;
  if (!p->can_write) return kNotWritable;
  if (const int rc = prepare_write(p); rc != 0) return rc;
  std::fwrite(text.data(), 1, text.size(), p->f);
  return finish_write(p);
}

// 0 means all n bytes arrived. After -1 data may hold a shorter piece, whose length is not
// reported.
int kal_read_bytes(int unit, void* data, std::size_t n) {
  Unit* p = get(unit);
  if (!p) return kNotOpen;
  if (!p->can_read) return kNotReadable;
  prepare_read(p);
  const std::size_t got = std::fread(data, 1, n, p->f);
  if (got == n) return 0;
  if (std::ferror(p->f)) {
    std::clearerr(p->f);
    return EIO;
  }
  std::clearerr(p->f);
  return -1;
}

int kal_write_bytes(int unit, const void* data, std::size_t n) {
  Unit* p = get(unit);
  if (!p) return kNotOpen;
  if (!p->can_write) return kNotWritable;
  // Tested before prepare_write, so an injected failure neither cuts the file nor writes a byte.
  // The flag is read first, which leaves the counters alone in normal runs.
  if (fail_armed.load(std::memory_order_relaxed) && injected_failure(p)) return EIO;
  if (const int rc = prepare_write(p); rc != 0) return rc;
  std::fwrite(data, 1, n, p->f);
  return finish_write(p);
}

int kal_rewind(int unit) {
  Unit* p = get(unit);
  if (!p) return kNotOpen;
  std::fflush(p->f);
  std::rewind(p->f);
  p->at_endfile = false;
  p->last_was_write = false;
  // A write after the rewind starts the file anew; without one the contents stay.
  p->cut_on_write = p->can_write;
  return 0;
}

int kal_backspace(int unit) {
  Unit* p = get(unit);
  if (!p) return kNotOpen;
  // Meeting the end counts as a step of its own, as in Fortran: the first backspace only undoes
  // it, and the second one goes back over the last record.
  if (p->at_endfile) {  // back before the end of the file, after the last record
    p->at_endfile = false;
    return 0;
  }
  // The search below reads through the descriptor, which does not see bytes still in the stdio
  // buffer.
  std::fflush(p->f);
  p->last_was_write = false;
  const long pos = std::ftell(p->f);
  if (pos <= 0) return 0;
  const int fd = ::fileno(p->f);
  // Skip the line end of the record before the position, then find the line
  // end before that record: the record starts after it.
  long q = pos - 1;
  char c = 0;
  // In "ab\ncd\n" at position 6, q starts at 5 on the line end and moves to 4. The search then
  // finds the line end at 2, and the record starts at 3.
  if (::pread(fd, &c, 1, q) == 1 && c == '\n') --q;
  long start = 0;
  char chunk[4096];
  while (q >= 0) {
    // Takes the block of up to 4096 bytes that ends at q: for q = 9999 it runs from 5904 to 9999.
    const long from = q + 1 >= static_cast<long>(sizeof chunk) ? q + 1 - static_cast<long>(sizeof chunk) : 0;
    const ssize_t n = ::pread(fd, chunk, static_cast<std::size_t>(q + 1 - from), from);
    if (n <= 0) break;
    long found = -1;
    for (long i = n - 1; i >= 0; --i)
      if (chunk[i] == '\n') {
        found = from + i;
        break;
      }
    if (found >= 0) {
      start = found + 1;
      break;
    }
    // Goes on with the block before. After a block from 0, q becomes -1 and start stays 0, the
    // first record of the file.
    q = from - 1;
  }
  std::fseek(p->f, start, SEEK_SET);
  // The next write replaces the record stepped over and all that follows it.
  if (p->can_write) p->cut_on_write = true;
  return 0;
}

// Hands the buffer to the system without forcing it to the disk. A failure is also kept for
// kal_write_error.
int kal_flush(int unit) {
  Unit* p = get(unit);
  if (!p) return kNotOpen;
  if (std::fflush(p->f) == 0) return 0;
  const int rc = errno != 0 ? errno : EIO;
  if (p->write_error == 0) p->write_error = rc;
  return rc;
}

void kal_fail_write_for_test(int nth) {
  // Disarmed while the counters change and armed last, so a writer does not meet a half-set hook.
  // An nth of 0 or less leaves it off.
  fail_armed.store(false);
  fail_countdown.store(nth);
  writes_after_failure.store(-1);
  fail_armed.store(nth > 0);
}

int kal_writes_after_failure_for_test() { return writes_after_failure.load(); }

// A closed unit gives 0, so ask before kal_close, as FileReplace::commit does.
int kal_write_error(int unit) {
  const Unit* p = get(unit);
  return p ? p->write_error : 0;
}

}  // namespace vexil::core
