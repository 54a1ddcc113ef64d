// core/output_names.cpp — file-name checks of the result-file writers.
#include "core/output_names.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/cps.hpp"
#include "core/output_file_summary.hpp"
#include "core/run_state.hpp"
#include "core/own_files.hpp"
#include "core/temp_files.hpp"

namespace vexil::core {

namespace {

std::vector<std::string> inputs_read;  // object files read in this run

// The run's own files as they were when the working folder changed: a name
// relative to the old folder no longer leads to them, their identity does.
struct HeldFile {
  std::string name;  // as the run named it
  std::string what;  // "the result file ", ...
  std::string after;  // " read in this run" of an object file, else ""
  dev_t dev = 0;
  ino_t ino = 0;
};
std::vector<HeldFile> held;

void hold(const std::string& name, const std::string& what, const std::string& after = {}) {
  const std::string n = trim(name);
  struct stat st{};
  if (n.empty() || ::stat(n.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  for (const HeldFile& h : held)
    if (h.dev == st.st_dev && h.ino == st.st_ino) return;
  held.push_back({n, what, after, st.st_dev, st.st_ino});
}

// The final file a name leads to (every link followed); the name itself when it
// is no link or a link whose target folder does not exist.
std::string final_target(const std::string& name) {
  std::string current = name;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st{};
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
    if (n <= 0) return current;
    link.resize(static_cast<std::size_t>(n));
    if (link[0] != '/') {
      const auto slash = current.rfind('/');
      if (slash != std::string::npos) link = current.substr(0, slash + 1) + link;
    }
    current = link;
  }
  return current;
}

std::string kind_text(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// The name as an absolute path, the links of its folders (and of the file,
// when it exists) resolved; a name that cannot be resolved stays as given.
std::string full_path(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path absolute = fs::absolute(name, ec);
  if (ec) return name;
  const fs::path resolved = fs::weakly_canonical(absolute, ec);
  return ec ? absolute.lexically_normal().string() : resolved.string();
}

// The run's own file (a temporary file handed out, a file written beside its
// target until it takes its name, the partial file of a temporary name) that
// the output name leads to; "" when none. A file of the run is never
// replaced by a result the user names: the plot file being written through
// tmp_0000 stays whole when a ray file of that name is asked for. A partial
// name need not exist yet (a partial file appears only while it is written),
// so it is taken by its temporary name. Only the records of the same name
// are looked at.
std::string own_temporary_file(const std::string& shown, const std::string& target) {
  static const std::string partial = partial_file_name("");
  for (const std::string* name : {&shown, &target}) {
    if (name == &target && target == shown) break;
    const std::string own = own_file_recorded_name(*name);
    if (!own.empty()) return own;
    if (name->size() > partial.size() && name->compare(name->size() - partial.size(), partial.size(), partial) == 0) {
      const std::string stem = name->substr(0, name->size() - partial.size());
      if (is_t_file_name(stem)) return partial_file_name(temp_file_path(stem));
    }
  }
  return {};
}

// A full path as it is named from the working folder: a file of the folder
// by its own name, any other by its full path.
std::string shown_in_working_folder(const std::string& path) {
  std::error_code ec;
  const std::string folder = std::filesystem::current_path(ec).string() + "/";
  if (ec || path.compare(0, folder.size(), folder) != 0 || path.find('/', folder.size()) != std::string::npos)
    return path;
  return path.substr(folder.size());
}

// The run's own file that an output name leads to: text says which; false
// when none. The output-file summary counts unless with_summary is false.
bool own_run_file(const std::string& shown, const std::string& target, bool exists,
                  std::string& text, bool with_summary = true) {
  const struct {
    const std::string& file;
    const char* what;
  } own[] = {{cui_file_p, "the command file "},
             {lsi_result_file_p, "the result file "},
             {lsi_file_p, "the log file "}};
  for (const auto& o : own) {
    if (same_file(shown, o.file) || (exists && same_file(target, o.file))) {
      text = "The file " + shown + " is " + o.what + trim(o.file);
      return true;
    }
  }
  // Every later entry of the summary would be lost with it.
  const std::string summary = output_file_summary_path_now();
  if (with_summary && !summary.empty() &&
      (same_file_name(shown, summary) || (exists && same_file(target, summary)))) {
    text = "The file " + shown + " is the output-file summary " + shown_in_working_folder(summary) +
           " of this run";
    return true;
  }
  // The temporary file a field writer fills for its final name is written by
  // the run itself; any other temporary file of the run is refused.
  const std::string temp =
      output_file_summary_holds(shown) ? std::string() : own_temporary_file(shown, target);
  if (!temp.empty()) {
    text = "The file " + shown + " is the temporary file " + shown_in_working_folder(temp) + " of this run";
    return true;
  }
  for (const std::string& input : inputs_read) {
    if (same_file(shown, input) || (exists && same_file(target, input))) {
      text = "The file " + shown + " is the object file " + input + " read in this run";
      return true;
    }
  }
  struct stat st{};
  if (exists && ::stat(target.c_str(), &st) == 0) {
    for (const HeldFile& h : held) {
      if (h.dev != st.st_dev || h.ino != st.st_ino) continue;
      text = "The file " + shown + " is " + h.what + h.name + h.after;
      return true;
    }
  }
  return false;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  const std::string x = trim(a), y = trim(b);
  if (x.empty() || y.empty()) return false;
  if (x == y) return true;
  struct stat sa{}, sb{};
  return ::stat(x.c_str(), &sa) == 0 && ::stat(y.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool may_replace(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return true;
  return ::access(path.c_str(), W_OK) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

bool same_file_name(const std::string& a, const std::string& b) {
  if (same_file(a, b)) return true;
  const std::string x = trim(a), y = trim(b);
  if (x.empty() || y.empty()) return false;
  // A link whose target does not exist yet leads to the file an open creates.
  return full_path(x) == full_path(y) || full_path(final_target(x)) == full_path(final_target(y));
}

void note_run_input_file(const std::string& name) {
  const std::string n = trim(name);
  if (n.empty()) return;
  for (const std::string& known : inputs_read)
    if (known == n) return;
  inputs_read.push_back(n);
}

namespace {

int check_output(const std::string& name, std::string& target, std::string& text,
                 bool with_summary) {
  const std::string shown = trim(name);
  text.clear();
  target = final_target(shown);
  struct stat st{};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    text = "The file " + shown + " is " + kind_text(st.st_mode) + ", not a regular file";
    return 1;
  }
  if (own_run_file(shown, target, exists, text, with_summary)) return 1;
  if (exists && !may_replace(target)) {
    text = "The file cannot be opened for writing";
    return 1;
  }
  return 0;
}

}  // namespace

int check_output_file(const std::string& name, std::string& target, std::string& text) {
  const int rc = check_output(name, target, text, true);
  // The writer makes its temporary file next: no temporary name takes the
  // name it is about to write.
  own_file_avoid(rc == 0 ? target : std::string());
  return rc;
}

int check_summary_file(const std::string& name, std::string& text) {
  std::string target;
  return check_output(name, target, text, false);
}

int check_run_file(const std::string& name, std::string& text) {
  const std::string shown = trim(name);
  text.clear();
  const std::string target = final_target(shown);
  struct stat st{};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  return own_run_file(shown, target, exists, text) ? 1 : 0;
}

bool writable_kind(const std::string& name, std::string& text) {
  const std::string shown = trim(name);
  text.clear();
  struct stat st{};
  if (::stat(final_target(shown).c_str(), &st) != 0) return true;
  if (!S_ISDIR(st.st_mode) && !S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode)) return true;
  text = "The file " + shown + " is " + kind_text(st.st_mode) + ", not a regular file";
  return false;
}

int check_destination_file(const std::string& name, std::string& text) {
  if (!writable_kind(name, text)) return 1;
  return check_run_file(name, text);
}

int check_input_file(const std::string& name, std::string& text) {
  const std::string shown = trim(name);
  text.clear();
  struct stat st{};
  if (::stat(shown.c_str(), &st) != 0) {
    text = "The file " + shown + " does not exist";
    return 1;
  }
  if (!S_ISREG(st.st_mode)) {
    text = "The file " + shown + " is " + kind_text(st.st_mode) + ", not a regular file";
    return 1;
  }
  return 0;
}

void output_names_before_folder_change() {
  hold(cui_file_p, "the command file ");
  hold(lsi_result_file_p, "the result file ");
  hold(lsi_file_p, "the log file ");
  for (const std::string& input : inputs_read) hold(input, "the object file ", " read in this run");
}

void output_names_reset() {
  inputs_read.clear();
  held.clear();
}

}  // namespace vexil::core
