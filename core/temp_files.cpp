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
#include <optional>
#include <set>
#include <vector>

#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/machine.hpp"
#include "core/own_files.hpp"

namespace vexil::core {
namespace {

// The table of the run's files is the signal handler's (one table serves the
// normal end and every other way out); here are the names.

// A recorded file of the bare name made in another folder than the working
// folder of the moment.
bool name_recorded_elsewhere(const std::vector<OwnFileRecord>& recorded, const char* name) {
  for (const OwnFileRecord& t : recorded)
    if (t.name == name && !t.in_working_folder) return true;
  return false;
}

std::mutex name_mutex;  // two requests never get the same name
std::set<std::string> handed_out;  // every name given (under name_mutex)

int new_name(std::string& name) {
  std::lock_guard<std::mutex> lock(name_mutex);
  const std::vector<OwnFileRecord> recorded = own_temporary_files();
  int error = EEXIST;  // why the last candidate was not taken
  for (int counter = 0; counter <= 9999; ++counter) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "tmp_%04d", (counter + this_cpu) % 10000);
    // A name the run handed out in another working folder stays that file's:
    // a bare name always stands for one file of the run. In the same folder a
    // name whose file has gone (renamed to its output) is taken again, as the
    // exclusive create allows.
    if (name_recorded_elsewhere(recorded, buf)) continue;
    // A name whose partial file is taken (left by a killed run, or planted)
    // would fail when the file is written under it: take the next one.
    struct stat partial{};
    if (::lstat(partial_file_name(buf).c_str(), &partial) == 0) continue;
    // Made and recorded in one step, so that an interrupted run removes it.
    const int fd = own_file_create(buf, true, buf);
    if (fd < 0) {
      error = errno;
      if (error == EMFILE || error == EINTR) break;  // no record possible: no file
      continue;  // in use (or not creatable): next candidate
    }
    ::close(fd);
    name = buf;
    handed_out.insert(name);
    return 0;
  }
  name.clear();
  errno = error;
  return 1;
}

// A recorded temporary file goes: a unit keeps the name it was opened under,
// which may be relative to another folder or lead nowhere since the folder
// moved, so the unit is closed and the file removed through its folder.
void delete_recorded(const OwnFileRecord& t) {
  const int unit = kal_unit_of_file(t.path);
  if (unit > 0) kal_close(unit);
  own_file_remove(t.path);  // while it is still the file made; a moved file goes back
}

void delete_all() {
  for (const OwnFileRecord& t : own_temporary_files()) delete_recorded(t);
}

// The recorded temporary file of the name as handed out, or of a name that
// leads to it; nullopt when there is none.
std::optional<OwnFileRecord> recorded(const std::string& key) {
  if (key.empty()) return std::nullopt;
  const std::vector<OwnFileRecord> records = own_temporary_files();
  for (const OwnFileRecord& t : records)
    if (t.name == key) return t;
  for (const OwnFileRecord& t : records)
    if (t.path == key || t.made == key) return t;
  return std::nullopt;
}

std::string recorded_path(const std::string& key) {
  const std::optional<OwnFileRecord> t = recorded(key);
  return t ? t->path : std::string();
}

}  // namespace

int temp_file_move_in(const std::string& original, const std::string& name) {
  const std::string original_name = trim_right(original);
  const std::string path = recorded_path(trim_right(name));
  if (original_name.empty() || path.empty()) return EEXIST;
  return own_file_move_in(original_name, path);
}

bool t_file_name_handed_out(const std::string& name) {
  const std::string key = trim_right(name);
  std::lock_guard<std::mutex> lock(name_mutex);
  return handed_out.count(key) != 0;
}

int temp_file_renamed_over(const std::string& name) {
  const std::string path = recorded_path(trim_right(name));
  return path.empty() ? 1 : own_file_renew(path);
}

bool is_t_file_name(const std::string& name) {
  const std::string key = trim_right(name);
  if (key.empty()) return false;
  return own_file_is_temporary(key);
}

std::string temp_file_path(const std::string& name) {
  const std::string key = trim(name);
  const std::string path = recorded_path(key);
  return path.empty() ? key : path;
}

std::string temp_file_key(const std::string& name) {
  const std::string key = trim(name);
  const std::optional<OwnFileRecord> t = recorded(key);
  return t ? t->made : key;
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

std::string t_file_name_error_text(int error) {
  if (error == EEXIST) return "No temporary file name is free in this folder (tmp_0000 to tmp_9999 are taken)";
  return own_file_error_text(error);
}

bool t_file_name_none_free(int error) { return error == EEXIST || own_file_table_was_full(error); }

int t_file_name_give_back(const std::string& name) {
  const std::optional<OwnFileRecord> t = recorded(trim_right(name));
  if (!t) return 1;
  delete_recorded(*t);
  return 0;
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
  std::vector<std::string> names;
  for (const OwnFileRecord& t : own_temporary_files()) names.push_back(t.path);
  return names;
}

std::string partial_file_name(const std::string& name) { return name + ".partial"; }

}  // namespace vexil::core
