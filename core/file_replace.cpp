// core/file_replace.cpp — a file rewritten through a temporary file beside it.
#include "core/file_replace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/output_names.hpp"
#include "core/own_files.hpp"
#include "core/temp_files.hpp"

namespace vexil::core {

std::string name_within_folder_entry(const std::string& path, const std::string& suffix) {
  constexpr std::size_t kMaxEntry = 255;
  const std::size_t slash = path.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t entry = path.size() - start + suffix.size();
  if (entry <= kMaxEntry) return path + suffix;
  const std::size_t over = entry - kMaxEntry;
  if (over > path.size() - start) return {};
  std::size_t keep = path.size() - over;
  while (keep > start && (static_cast<unsigned char>(path[keep]) & 0xC0) == 0x80) --keep;
  return path.substr(0, keep) + suffix;
}

std::string make_temp_beside(const std::string& target, int& error) { return temp_name_beside(target, error); }

namespace {

// Copies the whole of from to the open unit; 0 or a system error number.
int copy_into(const std::string& from, int unit) {
  FILE* in = std::fopen(from.c_str(), "rb");
  if (in == nullptr) return errno != 0 ? errno : EIO;
  char buffer[65536];
  int rc = 0;
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, in);
    if (got > 0) {
      rc = kal_write_text(unit, std::string_view(buffer, got));
      if (rc != 0) break;
    }
    if (got < sizeof buffer) {
      if (std::ferror(in)) rc = EIO;
      break;
    }
  }
  std::fclose(in);
  return rc;
}

// The system's reason why the unit could not be opened on path for writing
// (status: the unit status of the failed open).
int open_error(const std::string& path, int status) {
  switch (status) {
    case 2: return ENOENT;
    case 4: return EMFILE;
    case 8: return EEXIST;
    default: break;
  }
  // The open was tried twice; a third try, which does not wait, names the reason.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return EIO;
  }
  return errno != 0 ? errno : EIO;
}

}  // namespace

FileReplace::~FileReplace() { abandon(); }

int FileReplace::fail(int error, const std::string& what, const std::string& reason) {
  const std::string why = error == 0 ? "unknown error" : !reason.empty() ? reason : std::strerror(error);
  error_text_ = "Failed to write file " + shown_ + ": " + what + why;
  return error != 0 ? error : EIO;
}

int FileReplace::open(const std::string& name, bool append, int& unit) {
  abandon();
  unit = 0;
  shown_ = trim(name);
  error_text_.clear();
  std::error_code ec;
  namespace fs = std::filesystem;
  target_ = shown_;
  if (fs::is_symlink(target_, ec)) {
    const fs::path real = fs::weakly_canonical(target_, ec);
    if (!ec) target_ = real.string();
  }
  struct stat st{};
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  // A name the system refuses (a path or folder entry too long) could never
  // take the temporary file's place: refused before anything is written.
  if (!exists && errno == ENAMETOOLONG) return fail(ENAMETOOLONG, "");
  if (append && !exists) return fail(ENOENT, "");
  // A folder is no file, and the open of a named pipe nobody reads would
  // never return: refused as the other writers refuse them.
  if (!writable_kind(shown_, error_text_)) return EINVAL;
  int status = 0;
  if (exists && !S_ISREG(st.st_mode)) {
    // A device is written in place; there is nothing to keep.
    temp_.clear();
    kal_open_write(target_, "FORMATTED", append ? "OLD" : "UNKNOWN", unit_, status, append, false,
                   -100);
    if (status != 0) return fail(open_error(target_, status), "", status == 4 ? kal_no_free_unit_text() : "");
    unit = unit_;
    return 0;
  }
  // The rename would bypass the permissions of a file nobody may write.
  if (exists && !may_replace(target_)) return fail(EACCES, "");
  int error = 0;
  temp_ = make_temp_beside(target_, error);
  // No free temporary name, or no place in the table of the run's files, said as such.
  if (temp_.empty()) return fail(error, "no temporary file: ", error != 0 ? t_file_name_error_text(error) : "");
  kal_open_write(temp_, "FORMATTED", "OLD", unit_, status, false, false, -100);
  if (status != 0) {
    const int error = open_error(temp_, status);
    drop_temp();
    unit_ = 0;
    return fail(error, "", status == 4 ? kal_no_free_unit_text() : "");
  }
  if (exists) {
    ::chmod(temp_.c_str(), st.st_mode & 07777);  // the new file keeps the old one's permissions
    if (append) {
      const int rc = copy_into(target_, unit_);
      if (rc != 0) {
        abandon();
        return fail(rc, "");
      }
    }
  }
  unit = unit_;
  return 0;
}

int FileReplace::commit() {
  if (unit_ == 0) return fail(EBADF, "");
  int rc = kal_flush(unit_);
  if (rc == 0) rc = kal_write_error(unit_);
  const int closed = kal_close(unit_);
  unit_ = 0;
  if (rc == 0 && closed != 0) rc = EIO;
  if (rc != 0) {
    drop_temp();
    return fail(rc, "");
  }
  if (temp_.empty()) return 0;
  // The temporary file's record ends with the rename: its name is free again.
  const int e = own_file_rename(temp_, target_);
  if (e != 0) {
    drop_temp();
    return fail(e, "");
  }
  temp_.clear();
  return 0;
}

void FileReplace::drop_temp() {
  if (temp_.empty()) return;
  own_file_remove(temp_);
  temp_.clear();
}

void FileReplace::abandon() {
  if (unit_ != 0) kal_close(unit_);
  unit_ = 0;
  drop_temp();
}

}  // namespace vexil::core
