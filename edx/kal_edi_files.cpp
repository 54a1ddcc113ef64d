// edx/kal_edi_files.cpp — EDI file creation, header and the kept input file.
#include "edx/kal_edi_files.hpp"

#include <sys/stat.h>

#include "EDI/edi.hpp"
#include "EDI/flat_support.hpp"
#include "core/cps.hpp"
#include "core/machine.hpp"
#include "core/utf8_check.hpp"

namespace vexil::edx {
namespace {
constexpr std::size_t setting_width = 500;

int kal_edi_file_id = -1;
std::string kal_edi_open_input_file;  // empty when no file is kept
struct stat kept_identity {};           // the kept file as it was on disk when opened
bool kept_initialised = false;
std::string kal_edi_project_comment;  // empty: no operation sets it
std::string kal_edi_organisation(setting_width, ' ');

// The program's name and version as the executable's get_prg_name and
// get_version give them (those live in the executable, not in a library).
const char* prg_name() { return "VEXIL"; }
const char* prg_version() { return "10.3.0"; }

int len(const std::string& s) { return static_cast<int>(s.size()); }

// A 500-character buffer of text, repaired to well-formed UTF-8, without trailing blanks.
std::string repaired(std::string text) {
  text.resize(setting_width, ' ');
  core::check_utf8_string(text.data(), static_cast<int>(setting_width), 1);
  return core::trim_right(text);
}

// The kept file is reused only while the file of its name is the one read:
// a file written anew since then is read anew.
bool unchanged_on_disk(const std::string& name) {
  struct stat now {};
  if (::stat(name.c_str(), &now) != 0) return false;
  const struct stat& was = kept_identity;
  return now.st_dev == was.st_dev && now.st_ino == was.st_ino && now.st_size == was.st_size &&
         now.st_mtim.tv_sec == was.st_mtim.tv_sec && now.st_mtim.tv_nsec == was.st_mtim.tv_nsec;
}

void forget_kept() {
  kal_edi_file_id = -1;
  kal_edi_open_input_file.clear();
}
}  // namespace

void kal_edi_organisation_set(const std::string& setting) {
  kal_edi_organisation = setting.substr(0, setting_width);
  kal_edi_organisation.resize(setting_width, ' ');
}

std::string kal_edi_organisation_text() {
  const std::string& s = kal_edi_organisation;
  const std::size_t last = s.find_last_not_of(' ');
  std::string out;
  if (last == std::string::npos) return out;
  std::size_t pos = s.find(':');
  pos = pos == std::string::npos ? 0 : pos + 1;
  while (pos <= last && (s[pos] == ' ' || s[pos] == ':' || s[pos] == '%')) ++pos;
  for (; pos <= last; ++pos) {
    if (s[pos] == '%') {
      if (!out.empty()) out.back() = ',';
      continue;
    }
    // An ampersand stays one character: the XML writer escapes it.
    if (out.size() < setting_width) out += s[pos];
  }
  return out;
}

void kal_edi_head_put(int descriptor, const std::string& comment, int& status) {
  status = 0;
  const std::string tool = core::trim_right(prg_name());
  const std::string version = core::trim_right(prg_version());
  status = edi_head_put_orig_tool(&descriptor, tool.data(), version.data(), len(tool), len(version));
  if (status < 0) return;
  const std::string organisation = repaired(kal_edi_organisation_text());
  std::string user;
  int user_status = 0;
  core::kal_get_username(user, user_status);
  user = repaired(user);
  status = edi_head_put_orig_info(&descriptor, kal_edi_project_comment.data(), user.data(), organisation.data(),
                                  len(kal_edi_project_comment), len(user), len(organisation));
  if (status < 0) return;
  const std::string line = core::trim_right(comment);
  if (line.empty()) return;
  const int n = 1, line_len = len(line), flag = 0;
  status = edi_head_put_text(&descriptor, &n, line.data(), &line_len, &flag, line_len);
}

void kal_edi_new_file(int& descriptor, const std::string& file_name, std::string& comment, int& status,
                      bool time_dependency) {
  const std::string name = core::trim_right(file_name);
  status = edi_file_open(&descriptor, name.data(), "new", len(name), 3);
  if (status < 0) return;
  if (!comment.empty()) core::check_utf8_string(comment.data(), len(comment), 1);
  kal_edi_head_put(descriptor, comment, status);
  if (status < 0 || !time_dependency) return;
  const std::string var = "TimeDependency";
  const int rank = 0, one = 1, zero = 0, type_string = 3;
  status = edi_var_put(&descriptor, var.data(), &rank, nullptr, len(var));
  if (status < 0) return;
  status = edi_var_put_class(&descriptor, var.data(), var.data(), len(var), len(var));
  if (status < 0) return;
  status = edi_var_put_components(&descriptor, var.data(), &one, "", &zero, &type_string, len(var), 0);
  if (status < 0) return;
  const std::string value = "+j/omegat";
  status = edi_var_set_string(&descriptor, var.data(), &one, value.data(), len(var), len(value));
}

void kal_edi_file_open(const std::string& file_name, const std::string& open_word, int keep, int& descriptor,
                       int& status) {
  if (!kept_initialised) {
    forget_kept();
    kept_initialised = true;
  }
  status = 5;
  const std::string word = core::trim_right(open_word);
  if (word != "new" && word != "old" && word != "unknown") return;
  const std::string name = core::trim_right(file_name);
  const bool kept = kal_edi_file_id >= 0 && !kal_edi_open_input_file.empty();
  if (kept && (keep == 1 || name == kal_edi_open_input_file)) {
    if (keep == 1 && name == kal_edi_open_input_file && unchanged_on_disk(name)) {
      descriptor = kal_edi_file_id;
      status = 0;
      return;
    }
    // The kept file is only ever read: it is closed unsaved, so that it never
    // overwrites a newer file of the same name.
    edi_file_close_unchanged(kal_edi_file_id);
    forget_kept();
  }
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) {
    status = 1;
    return;
  }
  status = edi_file_open(&descriptor, file_name.data(), open_word.data(), len(file_name), len(open_word));
  if (status < 0) return;
  if (keep == 1) {
    kal_edi_open_input_file = name;
    kal_edi_file_id = descriptor;
    kept_identity = st;
  }
  status = 0;
}

int edi_file_close_unchanged(int descriptor) {
  if (EDI::File* f = EDI::flat::file_of(descriptor)) f->modified = false;
  return edi_file_close(&descriptor);
}

void kal_edi_file_close(int descriptor, int& status) {
  status = 0;
  if (kal_edi_file_id >= 0 && descriptor == kal_edi_file_id) return;
  if (edi_file_close(&descriptor) != 0) status = 1;
}

}  // namespace vexil::edx
