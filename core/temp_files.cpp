// core/temp_files.cpp — temporary file names. A name is taken by creating its
// file exclusively (O_CREAT|O_EXCL): an existing file or link of that name is
// never reused, and two requests never get the same name.
#include "core/temp_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <atomic>
#include <bitset>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/machine.hpp"
#include "core/own_files.hpp"

namespace vexil::core {
namespace {

// The table of the run's files is the signal handler's (one table serves the
// normal end and every other way out); here are the names.

std::mutex name_mutex;  // two requests never get the same name
std::set<std::string> handed_out;  // every name given (under name_mutex)

// The search for free names in one folder (by identity), so that a new name
// costs the same however many names are taken: it starts at the lowest
// number not known taken, and passes over, without asking the folder, the
// names found taken by a file not of the run. A name of the run's records is
// passed over by the records' index; when a record of a name ends, the start
// goes down to it.
struct NameSearch {
  int start = 0;
  std::bitset<10000> taken;  // found taken by a file that is not the run's
};
std::map<std::pair<unsigned long long, unsigned long long>, NameSearch> searches;  // under name_mutex
std::atomic<long long> questions{0};  // put to folders by the searches

// Under name_mutex: the first free name "tmp_NNNN" from the start (then, when
// none is free there, once more from tmp_0000, since files may have been
// removed meanwhile), made exclusively in folder (a prefix ending in '/', ""
// the working folder) and recorded in the same step. temporary: a name
// handed out (recorded as temporary; a name handed out in another folder and
// a name whose partial file stands are passed over; a folder that refuses a
// name makes the next one tried); else a file beside a target (any refusal
// but a taken name ends the search). 0 with name; else the errno of the last
// refusal (EEXIST: every name is taken).
int take_free_name(const std::string& folder, bool temporary, std::string& name) {
  const FolderId id = own_folder_id(folder.empty() ? "." : folder);
  NameSearch unknown;
  NameSearch& s = id.known ? searches[{id.dev, id.ino}] : unknown;
  s.start = std::min(s.start, own_files_take_freed_name(id));
  const int offset = temporary ? this_cpu : 0;
  int error = EEXIST;  // why the last candidate was not taken
  bool passed_over = false;  // the first pass left names unasked
  for (int pass = 0; pass < 2; ++pass) {
    const bool again = pass == 1;
    if (again && s.start == 0 && !passed_over) break;  // every name was asked
    for (int counter = again ? 0 : s.start; counter <= 9999; ++counter) {
      if (!again && s.taken[counter]) {
        passed_over = true;
        continue;
      }
      char buf[16];
      std::snprintf(buf, sizeof buf, "tmp_%04d", (counter + offset) % 10000);
      const int use = own_file_name_use(buf, id);
      // A name the run handed out in another working folder stays that file's:
      // a bare name always stands for one file of the run. In the same folder a
      // name whose file has gone (renamed to its output) is taken again, as the
      // exclusive create allows.
      if (temporary && (use & kNameHandedOutElsewhere) != 0) continue;
      // A file of the run stands there: its record says when it goes (and
      // a record whose file went otherwise ends after the command).
      if ((use & kNameHeldHere) != 0) {
        passed_over = true;
        continue;
      }
      const std::string candidate = folder + buf;
      // A name whose partial file is taken (left by a killed run, or planted)
      // would fail when the file is written under it: take the next one.
      struct stat partial{};
      if (temporary) questions.fetch_add(1, std::memory_order_relaxed);
      if (temporary && ::lstat(partial_file_name(candidate).c_str(), &partial) == 0) {
        s.taken.set(counter);
        continue;
      }
      // Made and recorded in one step, so that an interrupted run removes it.
      questions.fetch_add(1, std::memory_order_relaxed);
      const int fd = own_file_create(candidate, temporary, temporary ? buf : "");
      if (fd < 0) {
        error = errno;
        if (error == EEXIST && !own_file_was_avoided()) s.taken.set(counter);
        else s.taken.reset(counter);
        if (error == EEXIST) continue;
        if (!temporary || error == EMFILE || error == EINTR) break;  // no record possible: no file
        continue;  // not creatable: next candidate
      }
      ::close(fd);
      s.taken.reset(counter);
      s.start = counter + 1;
      name = candidate;
      return 0;
    }
    if (error != EEXIST && (!temporary || error == EMFILE || error == EINTR)) break;
  }
  name.clear();
  return error;
}

int new_name(std::string& name) {
  std::lock_guard<std::mutex> lock(name_mutex);
  const int error = take_free_name("", true, name);
  if (error == 0) {
    handed_out.insert(name);
    return 0;
  }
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
  // The searches start anew: a folder made later may have the identity of
  // one searched before.
  std::lock_guard<std::mutex> lock(name_mutex);
  searches.clear();
}

// The recorded temporary file of the name as handed out, or of a name that
// leads to it; nullopt when there is none.
std::optional<OwnFileRecord> recorded(const std::string& key) {
  OwnFileRecord t;
  if (!own_temporary_record(key, t)) return std::nullopt;
  return t;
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

long long t_file_name_questions() { return questions.load(std::memory_order_relaxed); }

std::string temp_name_beside(const std::string& target, int& error) {
  const auto slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::lock_guard<std::mutex> lock(name_mutex);
  std::string name;
  error = take_free_name(folder, false, name);
  return name;
}

}  // namespace vexil::core
