// core/temp_files.cpp — temporary file names. A name is taken by creating its
// file exclusively (O_CREAT|O_EXCL): an existing file or link of that name is
// never reused, and two requests never get the same name.
#include "core/temp_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <vector>

#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/machine.hpp"
#include "core/signal_handling.hpp"

namespace vexil::core {
namespace {

struct TempFile {
  std::string name;  // as handed out: "tmp_NNNN", relative to the folder it was made in
  std::string path;  // full path, so the file is found after the working folder changed
  dev_t dev = 0;  // identity of the file we created, so that delete-all never
  ino_t ino = 0;  // removes a file that someone else put in its place
  std::string restore;  // name to move the file back to at the end ("" none)
};
std::vector<TempFile> recorded;
std::mutex table_mutex;

// The name as a full path in the working folder of the moment.
std::string path_in_working_folder(const std::string& name) {
  if (!name.empty() && name.front() == '/') return std::filesystem::path(name).lexically_normal().string();
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return name;
  return (std::filesystem::path(cwd) / name).lexically_normal().string();
}

// Under table_mutex: a recorded entry of the bare name made in another
// folder than the working folder of the moment.
bool name_recorded_elsewhere(const char* name) {
  const std::string here = path_in_working_folder(name);
  for (const TempFile& t : recorded)
    if (t.name == name && t.path != here) return true;
  return false;
}

int new_name(std::string& name) {
  std::lock_guard<std::mutex> lock(table_mutex);
  for (int counter = 0; counter <= 9999; ++counter) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "tmp_%04d", (counter + this_cpu) % 10000);
    // A name the run handed out in another working folder stays that file's:
    // a bare name always stands for one file of the run. In the same folder a
    // name whose file has gone (renamed to its output) is taken again, as the
    // exclusive create allows.
    if (name_recorded_elsewhere(buf)) continue;
    // A name whose partial file is taken (left by a killed run, or planted)
    // would fail when the file is written under it: take the next one.
    struct stat partial{};
    if (::lstat(partial_file_name(buf).c_str(), &partial) == 0) continue;
    const int fd = ::open(buf, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) continue;  // in use (or not creatable): next candidate
    struct stat st{};
    ::fstat(fd, &st);
    ::close(fd);
    recorded.push_back({buf, path_in_working_folder(buf), st.st_dev, st.st_ino, {}});
    name = buf;
    signal_note_temp_file(recorded.back().path);  // so an interrupted run still removes it
    return 0;
  }
  name.clear();
  return 1;
}

// Moves name to original unless original exists; true when moved. A hard
// link never replaces an existing file; where links are not possible the
// free name is checked just before the rename.
bool move_back(const std::string& name, const std::string& original) {
  if (::link(name.c_str(), original.c_str()) == 0) {
    ::unlink(name.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  struct stat st{};
  if (::lstat(original.c_str(), &st) == 0 || errno != ENOENT) return false;
  return ::rename(name.c_str(), original.c_str()) == 0;
}

void delete_all() {
  std::lock_guard<std::mutex> lock(table_mutex);
  for (const TempFile& t : recorded) {
    struct stat st{};
    if (::lstat(t.path.c_str(), &st) != 0) continue;  // gone already
    if (st.st_dev != t.dev || st.st_ino != t.ino) continue;  // not ours any more
    // A unit keeps the name it was opened under, which may be relative to
    // another folder: close it, and remove the file by its full path.
    const int unit = kal_unit_of_file(t.path);
    if (unit > 0) kal_close(unit);
    if (!t.restore.empty() && move_back(t.path, t.restore)) continue;
    ::unlink(t.path.c_str());
  }
  recorded.clear();
  signal_forget_temp_files();
}

// Under table_mutex: the recorded file of the name (as handed out, or its full
// path) takes the identity (device and inode) of the file that now stands
// there; nullptr when the name is not recorded or nothing stands there.
TempFile* renew_identity(const std::string& key) {
  for (TempFile& t : recorded) {
    if (t.name != key && t.path != key) continue;
    struct stat st{};
    if (::lstat(t.path.c_str(), &st) != 0) return nullptr;
    t.dev = st.st_dev;
    t.ino = st.st_ino;
    signal_note_temp_file(t.path);
    return &t;
  }
  return nullptr;
}

}  // namespace

int temp_file_restore_at_end(const std::string& name, const std::string& original) {
  const std::string key = trim_right(name);
  const std::string original_name = trim_right(original);
  if (original_name.empty()) return 1;
  // The working folder may change before the end of the run.
  const std::string target = path_in_working_folder(original_name);
  std::lock_guard<std::mutex> lock(table_mutex);
  TempFile* t = renew_identity(key);
  if (t == nullptr) return 1;
  t->restore = target;
  signal_note_restore(t->path, target);
  return 0;
}

int temp_file_renamed_over(const std::string& name) {
  const std::string key = trim_right(name);
  std::lock_guard<std::mutex> lock(table_mutex);
  return renew_identity(key) != nullptr ? 0 : 1;
}

bool is_t_file_name(const std::string& name) {
  const std::string key = trim_right(name);
  if (key.empty()) return false;
  const std::string path = path_in_working_folder(key);
  std::lock_guard<std::mutex> lock(table_mutex);
  for (const TempFile& t : recorded)
    if (t.path == path) return true;
  return false;
}

std::string temp_file_path(const std::string& name) {
  const std::string key = trim(name);
  std::lock_guard<std::mutex> lock(table_mutex);
  for (const TempFile& t : recorded)
    if (t.name == key || t.path == key) return t.path;
  return key;
}

int get_t_file_name(std::string& name, bool delete_all_files, bool* is_temporary) {
  if (is_temporary) {
    *is_temporary = is_t_file_name(name);
    return 0;
  }
  return get_t_file_name_external(name, delete_all_files);
}

int get_t_file_name_external(std::string& name, bool delete_all_files) {
  if (delete_all_files) {
    delete_all();
    return 0;
  }
  return new_name(name);
}

int open_scratch_file(int& unit) {
  unit = kal_any_unit();
  if (unit < 0) return 1;
  std::string name = (std::filesystem::temp_directory_path() / "vexil_scratch_XXXXXX").string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return 2;
  ::close(fd);
  UnitOpen how;
  how.stream = true;
  how.rule = "OLD";
  how.action = UnitAction::readwrite;
  const int rc = kal_open_unit(unit, name, how);
  std::error_code ec;
  std::filesystem::remove(name, ec);  // the open unit keeps the unnamed file
  return rc == 0 ? 0 : 2;
}

std::vector<std::string> recorded_t_file_names() {
  std::lock_guard<std::mutex> lock(table_mutex);
  std::vector<std::string> names;
  names.reserve(recorded.size());
  for (const TempFile& t : recorded) names.push_back(t.path);
  return names;
}

std::string partial_file_name(const std::string& name) { return name + ".partial"; }

}  // namespace vexil::core
