// core/output_file_summary.cpp — the output-file summary XML: file name rules,
// creation, one File entry per written file, Parameter lines.
#include "core/output_file_summary.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/clock.hpp"
#include "core/cps.hpp"
#include "core/file_replace.hpp"
#include "core/file_units.hpp"
#include "core/machine.hpp"
#include "core/messages.hpp"
#include "core/own_files.hpp"
#include "core/temp_files.hpp"
#include "core/utf8_check.hpp"

namespace vexil::core {
namespace {

const char* const file_types[20] = {
    "log",          "out",           "Cut:Spherical",      "Cut:Cylindrical",
    "Cut:Planar",   "Cut:Surface",   "Grid:Spherical",     "Grid:Cylindrical",
    "Grid:Planar",  "Grid:Surface",  "tmp",                "Currents:Standard",
    "3D:CurrentsColourPlot", "3D:RadiationPattern", "SWE", "Cut:Coupling",
    "Grid:Coupling", "OneCut:Coupling", "kob",             "cmf"};
const char* const format_types[4] = {"Text", "Kalmo", "Edx", "Bin"};

bool enabled = false;
bool name_chosen = false;
std::string file_name;    // full path; "" when the run has no summary
std::string file_folder;  // its folder, links resolved: entry paths lead from it
// The summary's folder as the run holds it open (-1 none): every read and
// rewrite reaches the file through that folder, wherever the folder has moved
// since the summary was made.
int folder_index = -1;

// The leaf of a path: its name in its folder.
std::string leaf_of(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The name that leads to the summary now (its full path while that leads to
// its folder).
std::string name_now() {
  if (file_name.empty() || folder_index < 0) return file_name;
  return own_folder_reach(folder_index, file_name, leaf_of(file_name));
}
std::string meta_data;
OfsNameLookup name_lookup;
OfsTempCheck temp_check;

// Entries held for a file that does not have its name yet.
struct HeldEntry {
  int file_type = 0, format = 0, obj_no = 0;
  bool near_field = false;
  std::optional<std::string> object_name;
  std::string meta_data;
};
std::string held_temp, held_name;
std::vector<HeldEntry> held;

// A descriptor closed when it goes out of scope.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int d) : fd(d) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
};

const char kEndLine[] = " </OutputFiles>\n";
constexpr std::size_t kEndLineBytes = sizeof kEndLine - 1;

// Where the end line of the summary stands, as this run last wrote it: the
// next entry is written there without reading the file again, as long as the
// file is the one written (the same file, size and times). Any other file,
// or one changed since, is read again.
struct LastWritten {
  bool known = false;
  FileState state;
  off_t end_at = 0;  // where the end line begins
};
LastWritten last;

bool is_last_written(const struct stat& st) { return last.known && file_state_unchanged(last.state, st); }

void remember(const struct stat& st, off_t end_at) { last = {true, file_state_of(st), end_at}; }

// An attribute value that is well-formed XML for any bytes: the markup
// characters escaped, TAB and line ends as references (attribute values keep
// them so), a byte that begins no UTF-8 character as the reference of its
// Latin-1 character (a file name from another system), and the other control
// characters, which XML cannot hold, as U+FFFD.
std::string xml_attribute_text(const std::string& text) {
  std::string r;
  r.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    char ref[16];
    std::snprintf(ref, sizeof ref, "&#x%X;", static_cast<unsigned>(b));
    if (b >= 0x80) {
      const std::size_t n = xml_char_length(text, i);
      if (n == 0) r += ref;
      else r.append(text, i, n);
      i += n == 0 ? 1 : n;
      continue;
    }
    switch (b) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      case '\t': case '\n': case '\r': r += ref; break;
      default: r += b < 0x20 ? std::string("\xEF\xBF\xBD") : std::string(1, text[i]);
    }
    ++i;
  }
  return r;
}

std::string attr(const std::string& name, const std::string& value) {
  return " " + name + "=\"" + xml_attribute_text(value) + "\"";
}

// A real in a general field of width 24, 15 significant digits, 3-digit exponent,
// left-adjusted and trimmed.
std::string real_text(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  double a = std::fabs(v);
  std::snprintf(buf, sizeof buf, "%.14e", a);  // exponent after rounding to 15 digits
  int exp10 = std::atoi(std::strchr(buf, 'e') + 1);
  if (a >= 0.1 && exp10 >= -1 && exp10 <= 14) {
    std::snprintf(buf, sizeof buf, "%#.*f", 14 - exp10, v);  // keeps the point
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%.15E", v);  // d.dddddddddddddddE+dd
  std::string s = buf;
  std::size_t e = s.find('E');
  std::string mant = s.substr(0, e);
  char sign = s[e + 1];
  int ex = std::abs(std::atoi(s.c_str() + e + 2));
  std::snprintf(buf, sizeof buf, "%sE%c%03d", mant.c_str(), sign, ex);
  return buf;
}

// A summary that cannot be written is said once per summary: its entries are lost.
bool warned = false;
void warn(const std::string& text) {
  if (warned) return;
  warned = true;
  kal_lsi_send("OUTPUT_FILE_SUMMARY", "WARNING", text);
}

// The summary's name in a warning: a name too long for the line that a
// message holds is cut in its middle (between two UTF-8 characters), so that
// the reason after it is seen.
std::string shown_name(const std::string& name) {
  constexpr std::size_t kHead = 100, kTail = 200;
  if (name.size() <= kHead + kTail) return name;
  auto character_start = [&name](std::size_t at) {
    while (at > 0 && (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80) --at;
    return at;
  };
  const std::size_t head = character_start(kHead), tail = character_start(name.size() - kTail);
  return name.substr(0, head) + " ... " + name.substr(tail);
}

std::string error_text(int error) { return std::strerror(error); }

// Writes the empty root into the open descriptor and closes it; 0 or an error number.
int write_root(int fd) {
  static const char root[] = " <OutputFiles>\n </OutputFiles>\n";
  const ssize_t n = ::write(fd, root, sizeof root - 1);
  int error = n == static_cast<ssize_t>(sizeof root - 1) ? 0 : (n < 0 ? errno : EIO);
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

// Opens name for writing without waiting (a pipe without a reader fails at
// once) and empties it; only a regular file is taken. The descriptor, or -1
// with error set (EINVAL for what is not a regular file).
int open_regular_for_writing(const std::string& name, int extra_flags, int& error) {
  struct stat before{};
  if (::stat(name.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
    error = (extra_flags & O_EXCL) != 0 ? EEXIST : EINVAL;
    return -1;
  }
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | extra_flags, 0666);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = S_ISREG(st.st_mode) ? errno : EINVAL;
    ::close(fd);
    return -1;
  }
  if (::ftruncate(fd, 0) != 0) {
    error = errno;
    ::close(fd);
    return -1;
  }
  return fd;
}

std::string create_error_text(int error) {
  return error == EINVAL ? std::string("not a regular file") : error_text(error);
}

// Creates the summary anew with the empty root (an existing file is
// emptied) under name, which leads to it now; false after the warning.
bool create_file(const std::string& name) {
  warned = false;
  int error = 0;
  const int fd = open_regular_for_writing(name, 0, error);
  if (fd >= 0) error = write_root(fd);
  if (error == 0) return true;
  warn("The output-file summary " + shown_name(file_name) + " cannot be created: " + create_error_text(error));
  return false;
}

// A summary larger than this is not read back (no run writes one so large).
constexpr std::size_t kMaxSummaryBytes = std::size_t{64} << 20;

// Creates a summary of this run's own under stem + tail + ext (stem a full
// path), or, when another file has it (a run started in the same second),
// under the first free name with "_2", "_3" ... before the extension; a name
// too long for a folder entry, the first or a numbered one, is made to fit by
// cutting the end of stem. Each is made through the held folder (-1 none) by
// its name there, so that a folder of a full path too long for the system
// takes it too. The name of the file made, or "" after the warning: a name
// another file has is never taken.
std::string create_own_file(const std::string& stem, const std::string& tail, const std::string& ext, int folder) {
  warned = false;
  const std::string chosen = stem + tail + ext;
  int error = EEXIST;
  for (int n = 1; n <= 9999 && error == EEXIST; ++n) {
    const std::string name = name_within_folder_entry(stem, n == 1 ? tail + ext : tail + "_" + std::to_string(n) + ext);
    if (name.empty()) {
      error = ENAMETOOLONG;
      break;
    }
    const std::string reached = own_folder_reach(folder, name, leaf_of(name));
    const int fd = open_regular_for_writing(reached, O_EXCL, error);
    if (fd < 0) continue;
    error = write_root(fd);
    if (error == 0) return name;
    ::unlink(reached.c_str());
  }
  warn("The output-file summary " + shown_name(chosen) + " cannot be created: " + create_error_text(error));
  return {};
}

// The name as a full path, so that a change of the working folder does not
// lose the summary.
std::string full_name(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(name, ec);
  return ec ? name : p.lexically_normal().string();
}

// Lets go of a folder held for a summary that was not made, unless it is the
// folder of the summary the run has.
void release_summary_folder(int folder) {
  if (folder != folder_index) own_folder_release(folder);
}

// Takes full as the summary's name ("" none) and folder, held for it (-1
// none), as its folder; the folder is kept with links resolved too.
void set_file_name(const std::string& full, int folder) {
  if (folder_index != folder) own_folder_release(folder_index);
  last.known = false;
  file_name = full;
  file_folder.clear();
  folder_index = -1;
  if (full.empty()) {
    own_folder_release(folder);
    return;
  }
  folder_index = folder;
  std::error_code ec;
  const std::filesystem::path parent =
      std::filesystem::weakly_canonical(std::filesystem::path(full).parent_path(), ec);
  file_folder = ec ? std::filesystem::path(full).parent_path().string() : parent.string();
}

// The path of an entry as it leads to the file from the summary's folder: as
// given while the working folder is that folder (or for a full path), else
// from the summary's folder, where it is now, to where it leads from the
// working folder.
std::string path_from_summary(const std::string& path) {
  namespace fs = std::filesystem;
  if (path.empty() || path[0] == '/' || file_folder.empty()) return path;
  if (folder_index >= 0 && own_folder_is_working(folder_index)) return path;
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  if (ec) return path;
  const std::string now = folder_index >= 0 ? own_folder_now(folder_index) : std::string();
  const fs::path folder = now.empty() ? fs::path(file_folder) : fs::path(now);
  if (here == folder) return path;
  const fs::path full = (here / path).lexically_normal();
  const fs::path relative = full.lexically_relative(folder);
  return relative.empty() ? full.string() : relative.string();
}

// The folder (links resolved) is /dev or /proc or lies in one of them: the
// system's, where a run makes no file.
bool in_system_folder(const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path lexical(full_name(folder));
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(lexical, ec);
  for (const fs::path& p : {lexical, ec ? lexical : real}) {
    const std::string text = p.lexically_normal().string();
    for (const std::string root : {"/dev", "/proc"})
      if (text == root || text.compare(0, root.size() + 1, root + "/") == 0) return true;
  }
  return false;
}

std::string two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

bool is_temporary(const std::string& path) {
  if (temp_check) return temp_check(path);
  return is_t_file_name(path);
}

// The offset of the end line in text: the first line holding
// "</OutputFiles>" within its first 500 characters; -1 when there is none.
off_t end_line_at(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (std::string_view(text).substr(at, std::min<std::size_t>(end - at, 500)).find("</OutputFiles>") !=
        std::string_view::npos)
      return static_cast<off_t>(at);
    at = end + 1;
  }
  return -1;
}

// Writes lines (the entry, then the end line) over the summary's end line and
// drops anything after it. The summary is reached by its name now; only a
// regular file is read or written, no more of it than kMaxSummaryBytes. The
// last entry's place is kept: the file is read only when it is not the one
// last written, else only its end line is looked at. A write that fails
// leaves the file as it was, its old bytes put back and its old length. True
// when written; else false with the warning's text.
bool write_entry(const std::string& lines, std::string& warning) {
  const std::string now = name_now();
  auto lost = [&warning](const std::string& problem) {
    warning = "The output-file summary " + shown_name(file_name) + problem + "; entries are lost";
    return false;
  };
  auto write_failed = [&warning, &now](int error) {
    warning = "Failed to write file " + now + ": " + error_text(error) + "; entries of the output-file summary are lost";
    return false;
  };
  Descriptor file(::open(now.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  if (file.fd < 0) {
    const int error = errno;
    // Said as before: what cannot be read, or is no regular file, is said so;
    // a file that may only be read cannot take the entry.
    Descriptor reader(::open(now.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st{};
    if (reader.fd < 0) return lost(" cannot be read: " + error_text(errno));
    if (::fstat(reader.fd, &st) != 0 || !S_ISREG(st.st_mode)) return lost(" is not a regular file");
    return write_failed(error);
  }
  struct stat st{};
  if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return lost(" is not a regular file");
  if (st.st_size > static_cast<off_t>(kMaxSummaryBytes))
    return lost(" is larger than " + std::to_string(kMaxSummaryBytes) + " bytes");
  // A file nobody may write is not written, not even by the superuser.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return write_failed(EACCES);
  // The bytes from the end line on, as they stand: put back when the write fails.
  std::string old_tail;
  off_t end_at = -1;
  if (is_last_written(st) && kal_pread_all(file.fd, last.end_at, kEndLineBytes + 1, old_tail) == 0 &&
      old_tail == kEndLine)
    end_at = last.end_at;
  if (end_at < 0) {
    last.known = false;
    std::string text;
    if (const int error = kal_pread_all(file.fd, 0, static_cast<std::size_t>(st.st_size), text); error != 0)
      return lost(" cannot be read: " + error_text(error));
    end_at = end_line_at(text);
    if (end_at < 0) return lost(" has no end line </OutputFiles>");
    old_tail = text.substr(static_cast<std::size_t>(end_at));
  }
  const std::string text = lines + kEndLine;
  const off_t new_size = end_at + static_cast<off_t>(text.size());
  std::size_t written = 0;
  int error = kal_pwrite_all(file.fd, end_at, text, written);
  if (error == 0 && st.st_size > new_size && ::ftruncate(file.fd, new_size) != 0) error = errno;
  struct stat after{};
  if (error == 0 && ::fstat(file.fd, &after) != 0) error = errno;
  if (error != 0) {
    // Back to the old length, then the old bytes where the entry went: the
    // file is again what it was, its end line whole.
    last.known = false;
    if (::ftruncate(file.fd, st.st_size) == 0) {
      std::size_t put_back = 0;
      kal_pwrite_all(file.fd, end_at, std::string_view(old_tail).substr(0, std::min(written, old_tail.size())),
                     put_back);
    }
    return write_failed(error);
  }
  remember(after, new_size - static_cast<off_t>(kEndLineBytes));
  return true;
}

// Writes a summary of the empty root under name (which leads to it now;
// given is the name as the user gave it) through a temporary file beside it
// that takes the name only once it is whole: a summary that cannot be
// written leaves no file, and a file that stood under the name stays as it
// was. Only a regular file is replaced. False with the refusal's text.
bool write_new_summary(const std::string& name, const std::string& given, std::string& refusal) {
  struct stat st{};
  int error = ::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode) ? EINVAL : 0;
  FileReplace out;
  int unit = 0;
  if (error == 0) error = out.open(name, false, unit);
  if (error != 0) {
    refusal = "The file cannot be opened for writing: " + create_error_text(error);
    return false;
  }
  kal_write_line(unit, " <OutputFiles>");
  kal_write_line(unit, " </OutputFiles>");
  if (const int failed = out.commit(); failed != 0) {
    refusal = "The file " + given + " cannot be written: " + error_text(failed);
    return false;
  }
  return true;
}

}  // namespace

void set_output_file_summary_name_lookup(OfsNameLookup lookup) { name_lookup = std::move(lookup); }
void set_output_file_summary_temp_check(OfsTempCheck check) { temp_check = std::move(check); }

void initialize_output_file_summary(bool spawned_by_gui, const std::string& cmf_name) {
  enabled = true;
  meta_data.clear();
  if (name_chosen) {
    // The name of the first call is this run's own: the file is emptied again.
    if (!file_name.empty()) create_file(name_now());
    return;
  }
  name_chosen = true;
  std::string stem, tail;
  int pid = 0;
  kal_get_pid(pid);
  if (pid != 0 && spawned_by_gui) {
    stem = "output_files_" + std::to_string(pid);
  } else {
    LocalTime t = local_now();
    tail = "_" + std::to_string(t.year) + two(t.month) + two(t.day) + "_" + two(t.hour) +
           two(t.minute) + two(t.second);
    std::string name = trim_right(cmf_name);
    // The extension is cut at the last dot of the file name, not of its folders.
    std::size_t slash = name.rfind('/');
    // A command file in a folder of the system's (/dev/stdin, /dev/fd/3,
    // /proc/self/fd/3: whatever the descriptor holds, a pipe, a terminal or a
    // regular file), or one that is no regular file (a pipe of the shell's),
    // names a summary in the working folder, not beside it among the devices.
    struct stat st{};
    if (slash != std::string::npos &&
        (in_system_folder(name.substr(0, slash + 1)) || (::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)))) {
      name.erase(0, slash + 1);
      slash = std::string::npos;
    }
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot >= base + 1)
      stem = name.substr(0, dot);
    else if (name.size() <= 1)
      stem = "output_files";
    else
      stem = name;
  }
  const std::string ext = ".xml";
  // The full path ends in tail and ext as they are: neither holds a '/'.
  const std::string chosen = full_name(stem + tail + ext);
  // The folder is held by the name that leads there now (the full path of a
  // very deep folder does not).
  const int folder = own_folder_hold(name_within_folder_entry(stem, tail + ext));
  set_file_name(create_own_file(chosen.substr(0, chosen.size() - tail.size() - ext.size()), tail, ext, folder),
                folder);
}

void init_custom_output_file_summary(const std::string& name, int& status) {
  status = 0;
  const std::string given = trim(name);
  const std::string full = full_name(given);
  const int folder = own_folder_hold(given);
  std::string refusal;
  if (!write_new_summary(own_folder_reach(folder, full, leaf_of(full)), given, refusal)) {
    // The user asked for this file: the command fails, and the summary the
    // run had (if any) goes on as it was.
    release_summary_folder(folder);
    status = 1;
    kal_lsi_send("WRITE_OUTPUT_FILE_SUMMARY", "FATAL", refusal);
    return;
  }
  enabled = true;
  name_chosen = true;
  warned = false;
  set_file_name(full, folder);
  meta_data.clear();
}

void disable_output_file_summary() { enabled = false; }
bool write_output_file_summary() { return enabled; }
std::string output_file_summary_file_name() { return file_name; }
std::string output_file_summary_path_now() { return name_now(); }
std::string& output_file_summary_meta_data() { return meta_data; }

void add_to_output_file_summary(int file_type, int format, int obj_no, const std::string& path_in,
                                bool near_field, const std::optional<std::string>& object_name) {
  if (!enabled) return;
  const std::string path = trim_right(path_in);
  if (!held_temp.empty() && path == held_temp) {
    held.push_back({file_type, format, obj_no, near_field, object_name, meta_data});
    return;
  }
  if (is_temporary(path)) return;

  if (file_name.empty()) return;  // no summary could be made: said when it was tried

  std::string entry = "  <File";
  entry += path.empty() ? std::string(" ") : attr("Path", path_from_summary(path));
  entry += attr("Type", file_type >= 1 && file_type <= 20 ? file_types[file_type - 1] : "unknown");
  entry += attr("Format", format >= 1 && format <= 4 ? format_types[format - 1] : "unknown");
  std::string obj = "unknown";
  if (obj_no >= 1 && name_lookup) {
    std::string name;
    if (name_lookup(obj_no, name) == 0) obj = trim_right(name);
  }
  if (object_name) obj = trim_right(*object_name);
  entry += attr("Object", obj);
  if (near_field) entry += attr("IsNearField", "1");

  std::vector<std::string> pending;
  std::string cur;
  for (char c : meta_data) {
    if (c == '$' || c == '\t') {
      if (!cur.empty()) pending.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) pending.push_back(cur);

  std::string lines;
  if (pending.empty()) {
    lines = entry + "/>\n";
  } else {
    lines = entry + ">\n";
    for (const auto& p : pending) lines += "    " + p + "\n";
    lines += "  </File>\n";
  }
  std::string warning;
  if (!write_entry(lines, warning)) warn(warning);
}

void output_file_summary_hold(const std::string& temp, const std::string& final_name) {
  held_temp = trim_right(temp);
  held_name = trim_right(final_name);
  held.clear();
}

bool output_file_summary_holds(const std::string& temp) {
  return !held_temp.empty() && trim_right(temp) == held_temp;
}

void output_file_summary_release(bool keep) {
  const std::vector<HeldEntry> entries = std::move(held);
  const std::string name = held_name;
  held.clear();
  held_temp.clear();
  held_name.clear();
  if (!keep) return;
  const std::string pending = meta_data;
  for (const HeldEntry& e : entries) {
    meta_data = e.meta_data;
    add_to_output_file_summary(e.file_type, e.format, e.obj_no, name, e.near_field, e.object_name);
  }
  meta_data = pending;
}

void meta_data_interval(const std::string& name, double start, double end, int count,
                        const std::string& unit, std::string& pending) {
  std::string values = "[" + real_text(start) + ";" + real_text(end) + ";" +
                       std::to_string(count) + "]";
  pending += "<Parameter" + attr("Name", trim_right(name)) + attr("Values", values) +
             attr("Unit", trim_right(unit)) + " />$";
}

void meta_data_samples(const std::string& name, const std::vector<double>& values, int count,
                       const std::string& unit, std::string& pending) {
  std::string text;
  for (int i = 0; i < count && i < static_cast<int>(values.size()); ++i) {
    if (i > 0) text += ",";
    text += " " + real_text(values[i]);
  }
  pending += "<Parameter" + attr("Name", trim_right(name)) + attr("Values", text) +
             attr("Unit", trim_right(unit)) + " />$";
}

void meta_data_string_list(const std::string& name, const std::vector<std::string>& texts,
                           int count, std::string& pending) {
  std::string text;
  for (int i = 0; i < count && i < static_cast<int>(texts.size()); ++i) {
    if (i > 0) text += ",";
    text += trim(texts[i]);
  }
  pending += "<Parameter" + attr("Name", trim_right(name)) + attr("Values", text) + "/>$";
}

void output_file_summary_reset() {
  enabled = false;
  name_chosen = false;
  file_name.clear();
  file_folder.clear();
  own_folder_release(folder_index);
  folder_index = -1;
  meta_data.clear();
  name_lookup = nullptr;
  temp_check = nullptr;
  held.clear();
  held_temp.clear();
  held_name.clear();
  warned = false;
  last.known = false;
}

}  // namespace vexil::core
