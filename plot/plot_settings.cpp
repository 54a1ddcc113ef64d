// plot/plot_settings.cpp — the plot-settings class and the plot-file writer.
#include "plot/plot_settings.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "basic/class_support.hpp"
#include "basic/coor_sys.hpp"
#include "basic/units_constants.hpp"
#include "core/answer_sink.hpp"
#include "core/cps.hpp"
#include "core/file_replace.hpp"
#include "core/file_units.hpp"
#include "core/fortran_format.hpp"
#include "core/machine.hpp"
#include "core/messages.hpp"
#include "core/output_file_summary.hpp"
#include "core/output_names.hpp"
#include "core/record_store.hpp"
#include "core/run_state.hpp"
#include "core/tasks.hpp"
#include "objio/attribute_getters.hpp"
#include "objio/common_messages.hpp"
#include "objio/object_reader.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "plot/plot_lines.hpp"

namespace vexil::plot {
namespace {

core::RecordStore<PlotSettingsRecord> records;
PlotObjectHooks plot_objects;
bool all_objects = false;

// Arguments of the get and add commands, built on the first call.
struct Arguments {
  bool built = false;
  objio::object_structure tree;
} arguments;

const char* kWriter = "D3_PLOT_GET_D3_PLOT";

int report(int obj_no, const char* tag, const std::string& text, bool internal = false) {
  return plot_fatal(obj_no, tag, text, internal);
}

using basic::registry_class;
using basic::registry_name;

PlotSettingsRecord* record_of(int obj_no, int& slot) {
  slot = 0;
  if (objman::om_get_pointer(obj_no, slot) != 0) return nullptr;
  PlotSettingsRecord* r = records.get(slot);
  return r != nullptr && r->obj_no == obj_no ? r : nullptr;
}

std::string g14(double v) { return core::fmt_g(v, 14, 6); }

bool is_plot_settings(const std::string& cls) {
  const std::string c = core::trim(cls);
  return c == "plot_settings";
}

// The last line of an ogl plot file: a vertex line of pen 50.
bool is_ogl_trailer(const std::string& line) {
  return line.size() == 92 && line.substr(84, 4) == "  50";
}

std::string too_long_text() {
  return "The plot needs more than " + std::to_string(kMaxPlotFileLines) +
         " lines in its plot file; choose a coarser plot_accuracy or fewer lines";
}

const char* const kBeyondRange = "Plot coordinates beyond the range of the plot file";

const std::vector<std::string> kDxfTrailer = {"  0", "ENDSEC", "  0", "EOF"};

// The plot files this run wrote last, as they stood when it had written them.
// An add to one of them that nobody changed since (same file, size, change
// and modification times) checks only its first lines and its end: what lies
// between is what the run wrote. Any other file is checked line by line once.
// A few files of each kind; beyond that the oldest is forgotten (and checked whole again).
constexpr std::size_t kKnownPlotFiles = 16;
std::vector<core::FileState> known_plot_files;  // the one written last at the end

bool known_plot_file(const struct stat& st) {
  for (const core::FileState& k : known_plot_files)
    if (core::same_identity(k, st)) return core::file_state_unchanged(k, st);
  return false;
}

void remember_plot_file(const struct stat& st) {
  std::erase_if(known_plot_files, [&](const core::FileState& k) { return core::same_identity(k, st); });
  if (known_plot_files.size() >= kKnownPlotFiles) known_plot_files.erase(known_plot_files.begin());
  known_plot_files.push_back(core::file_state_of(st));
}

// A new plot file is written beside its name and takes the name only when
// every line went out. An add writes at the end of the old file (over its
// trailer) and keeps the old bytes it writes over, so that on every other exit
// of the writer the file is cut back to where the add began and those bytes
// are put back: the old file stays as it was. A file completed gets its entry
// in the output-file summary under its own name (type, format and object
// unknown); the temporary file gets none.
struct PlotFileGuard {
  core::FileReplace file;
  std::string name;  // the plot file's name as given
  std::string target;  // the file written (links followed)
  // The add: a descriptor of its own on the old file (-1: no add), the offset
  // where the new lines begin and the old bytes from there to the old end.
  int append_fd = -1;
  int append_unit = -1;
  off_t append_at = 0;
  std::string written_over;
  bool appended = false;  // written to before the first plot line

  ~PlotFileGuard() {
    if (append_fd >= 0) undo_append();
    stream().file_unit = -1;
  }
  // 0, or 1 when the file could not be put in place (an add: then it is as before).
  int commit() {
    PlotStream& s = stream();
    if (s.file_unit < 0) return 0;
    s.file_unit = -1;
    if (append_fd >= 0) {
      int rc = core::kal_flush(append_unit);
      if (rc == 0) rc = core::kal_write_error(append_unit);
      if (core::kal_close(append_unit) != 0 && rc == 0) rc = EIO;
      append_unit = -1;
      if (rc != 0) {
        undo_append();
        return 1;
      }
      struct stat st{};
      if (::fstat(append_fd, &st) == 0) remember_plot_file(st);
      ::close(append_fd);
      append_fd = -1;
    } else if (file.commit() != 0) {
      return 1;
    } else if (struct stat st{}; ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      remember_plot_file(st);
    }
    if (core::write_output_file_summary()) core::add_to_output_file_summary(-1, -1, -1, name);
    return 0;
  }
  // The add did not end: the unit closed, the file cut back to where the add
  // began and the bytes written over put back (the old length again).
  void undo_append() {
    if (append_unit >= 0) {
      core::kal_close(append_unit);
      append_unit = -1;
    }
    if (appended || stream().file_lines > 0) {
      int error = ::ftruncate(append_fd, append_at) == 0 ? 0 : errno;
      std::size_t done = 0;
      if (error == 0) error = core::kal_pwrite_all(append_fd, append_at, written_over, done);
      // Only a file that cannot be cut or written where it was written a
      // moment ago ends here; it is said, as the writer's own failure was.
      if (error != 0)
        core::kal_lsi_send(kWriter, "WARNING",
                           "The plot file " + name + " could not be cut back to its old contents: " +
                               std::strerror(error));
    }
    ::close(append_fd);
    append_fd = -1;
  }
};

// Opens the new contents of a plot file; name must be a file that may be written.
// The plot stream writes to a file on this unit from its first line on.
void start_plot_stream(int unit) {
  PlotStream& s = stream();
  s.file_unit = unit;
  s.file_write_error = 0;
  s.file_lines = 0;
  s.plot_file_too_long = false;
  s.vertex_out_of_range = false;
}

int open_plot_file(int obj_no, const std::string& file, PlotFileGuard& guard) {
  std::string target, refused;
  if (core::check_output_file(file, target, refused) != 0) return report(obj_no, kWriter, refused);
  int unit = 0;
  if (guard.file.open(target, false, unit) != 0) {
    core::kal_lsi_error_line_add(guard.file.error_text());
    return report(obj_no, kWriter, "The file cannot be opened for writing");
  }
  guard.name = file;
  guard.target = target;
  start_plot_stream(unit);
  return 0;
}

// Opens a new plot file and writes its header.
int open_new_file(int obj_no, const std::string& file, PlotFileGuard& guard) {
  PlotStream& s = stream();
  if (open_plot_file(obj_no, file, guard) != 0) return 1;
  if (s.dxf)
    dxf_header();
  else
    plot_file_line(s.ogl ? "KALMO-XYZ_PLOT-V3.0" : "KALMO-XYZ_PLOT-V2.0");
  return 0;
}

// No line of a plot file is longer (a label line holds at most 256 characters).
constexpr std::size_t kMaxPlotLine = 1024;

// A line of printable text (labels may hold UTF-8 names).
bool printable(const std::string& line) {
  for (char c : line) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 32 && c != '\t') || u == 127) return false;
  }
  return true;
}

// A vertex line: six finite reals and two integers, nothing else; flag out.
bool vertex_line_ok(const std::string& line, long long& flag) {
  std::size_t pos = 0;
  for (int i = 0; i < 6; ++i) {
    double v = 0.0;
    if (core::list_read_real(line, pos, v) != 0 || !std::isfinite(v)) return false;
  }
  long long pen = 0, extra = 0;
  return core::list_read_int(line, pos, pen) == 0 && core::list_read_int(line, pos, flag) == 0 &&
         core::list_read_int(line, pos, extra) == -1;
}

// The lines after the first of an xyz or ogl file, one at a time: vertex
// lines, each of flag -1 followed by its label line.
struct XyzLineCheck {
  bool label_next = false;
  bool ok = true;
  void line(const std::string& l) {
    long long flag = 0;
    if (label_next) {
      ok = ok && printable(l) && l.size() <= 256;
      label_next = false;
    } else {
      ok = ok && printable(l) && vertex_line_ok(l, flag);
      label_next = flag == -1;
    }
  }
  bool whole() const { return ok && !label_next; }
};

// The lines of a DXF file, one at a time: group codes and their values,
// coordinates finite.
struct DxfLineCheck {
  bool value_next = false;
  long long code = 0;
  bool ok = true;
  void line(const std::string& l) {
    if (!value_next) {
      std::size_t pos = 0;
      long long extra = 0;
      ok = ok && core::list_read_int(l, pos, code) == 0 && core::list_read_int(l, pos, extra) == -1;
    } else {
      ok = ok && printable(l);
      if (code >= 10 && code <= 59) {
        std::size_t p = 0;
        double v = 0.0;
        ok = ok && core::list_read_real(l, p, v) == 0 && std::isfinite(v);
      }
    }
    value_next = !value_next;
  }
  bool whole() const { return ok && !value_next; }
};

// The last lines of a file (at most four), read from its end only: each
// line's text (without its line end) and the offset where it begins, the last
// line last. Only lines whose beginning lies within the bytes read are given.
struct TailLine {
  std::string text;
  off_t start = 0;
};
// Bytes read from the end of a file: the last two lines of the longest a plot
// file holds, or the four DXF trailer lines, lie within them.
constexpr std::size_t kTailBytes = 4096;

// line_end: the file ends with a line end (or is empty).
int read_tail(int fd, off_t size, std::vector<TailLine>& tail, bool& line_end) {
  tail.clear();
  line_end = true;
  const off_t from = size > static_cast<off_t>(kTailBytes) ? size - static_cast<off_t>(kTailBytes) : 0;
  const std::size_t n = static_cast<std::size_t>(size - from);
  std::string bytes;
  if (const int error = core::kal_pread_all(fd, from, n, bytes); error != 0) return error;
  if (bytes.size() != n) return EIO;  // shorter than its size a moment ago
  if (bytes.empty()) return 0;
  std::size_t end = bytes.size();
  line_end = bytes[end - 1] == '\n';
  if (line_end) --end;
  while (tail.size() < 4) {
    const std::size_t nl = end == 0 ? std::string::npos : bytes.rfind('\n', end - 1);
    if (nl == std::string::npos && from != 0) break;  // the line begins before the bytes read
    const std::size_t begin = nl == std::string::npos ? 0 : nl + 1;
    tail.push_back({bytes.substr(begin, end - begin), from + static_cast<off_t>(begin)});
    if (nl == std::string::npos) break;
    end = nl;
  }
  std::reverse(tail.begin(), tail.end());
  return 0;
}

// The end of an xyz or ogl file of size bytes after its first line (head_end:
// where that line ends): the last line is a vertex line, or the label of the
// vertex line before it (flag -1).
bool xyz_tail_ok(const std::vector<TailLine>& tail, off_t size, off_t head_end) {
  if (size <= head_end) return true;  // the first line alone
  if (tail.empty() || tail.back().start < head_end) return false;  // a last line longer than any
  const std::string& last = tail.back().text;
  if (!printable(last) || last.size() > kMaxPlotLine) return false;
  long long flag = 0;
  if (vertex_line_ok(last, flag) && flag != -1) return true;
  if (tail.size() < 2 || tail[tail.size() - 2].start < head_end || last.size() > 256) return false;
  const std::string& before = tail[tail.size() - 2].text;
  return before.size() <= kMaxPlotLine && printable(before) && vertex_line_ok(before, flag) && flag == -1;
}

// Opens an existing plot file for adding. Its first line (DXF: the first two)
// and its end are checked, and every line between unless the run wrote the
// file itself and nobody changed it since: a file of another form is refused
// and left untouched. The new lines then go at its end: over the four DXF
// trailer lines, or over the last line of pen 50 of an ogl file (kept in
// old_trailer), which the writer puts at the end again.
int open_for_add(int obj_no, const std::string& file, std::string& old_trailer, PlotFileGuard& guard) {
  PlotStream& s = stream();
  std::string refused;
  if (!core::kal_file_exists(file)) return report(obj_no, kWriter, "file does not exist");
  if (core::check_input_file(file, refused) != 0) return report(obj_no, kWriter, refused);
  // The file as it stands now: one this run wrote and nobody changed since?
  struct stat before{};
  const bool known = ::stat(file.c_str(), &before) == 0 && known_plot_file(before);
  int unit = -1, st = 0;
  core::kal_open_read(file, "formatted", unit, st);
  if (st == 2) return report(obj_no, kWriter, "file does not exist");
  if (st == 4) return report(obj_no, kWriter, "No file units available");
  if (st != 0)
    return report(obj_no, kWriter,
                  "The file cannot be opened to read on, ICODE=" + std::to_string(st));
  const std::size_t head_lines = s.dxf ? 2 : 1;
  std::vector<std::string> head;
  std::string line;
  off_t head_end = 0;
  int rc = 0;
  XyzLineCheck xyz_check;
  DxfLineCheck dxf_check;
  while (head.size() < head_lines && (rc = core::kal_read_line(unit, line, kMaxPlotLine)) == 0) {
    head_end += static_cast<off_t>(line.size()) + 1;
    head.push_back(line);
    if (s.dxf) dxf_check.line(line);
  }
  // Any other file: every line is checked, as it is read (nothing is kept).
  bool lines_ok = true;
  if (!known && head.size() == head_lines) {
    while ((rc = core::kal_read_line(unit, line, kMaxPlotLine)) == 0) {
      if (s.dxf)
        dxf_check.line(line);
      else
        xyz_check.line(line);
    }
    lines_ok = rc == -1 && (s.dxf ? dxf_check.whole() : xyz_check.whole());
  }
  core::kal_close(unit);
  const char* const not_plot = s.dxf ? "The file is not a dxf formatted 3d plot file"
                                     : "The file is not a xyz- or ogl-plot file";
  if (head.size() < head_lines || !lines_ok) return report(obj_no, kWriter, not_plot);

  const int read_fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (read_fd < 0) return report(obj_no, kWriter, "file does not exist");
  struct stat seen{};
  std::vector<TailLine> tail;
  bool line_end = true;
  const bool tail_read =
      ::fstat(read_fd, &seen) == 0 && read_tail(read_fd, seen.st_size, tail, line_end) == 0;
  ::close(read_fd);
  if (!tail_read || seen.st_dev != before.st_dev || seen.st_ino != before.st_ino ||
      seen.st_size != before.st_size)
    return report(obj_no, kWriter, not_plot);
  head_end = std::min(head_end, static_cast<off_t>(seen.st_size));

  off_t cut = seen.st_size;  // where the new lines begin
  bool line_end_first = false;  // the old last line has no line end yet
  if (s.dxf) {
    const bool header = head[0] == "  0" && head[1] == "SECTION";
    bool trailer = tail.size() >= 4 && tail[tail.size() - 4].start >= head_end;
    for (std::size_t k = 0; trailer && k < 4; ++k)
      trailer = tail[tail.size() - 4 + k].text == kDxfTrailer[k];
    if (!header || !trailer) return report(obj_no, kWriter, not_plot);
    cut = tail[tail.size() - 4].start;
  } else {
    const std::string first = core::trim_right(head[0]);
    if ((first != "KALMO-XYZ_PLOT-V2.0" && first != "KALMO-XYZ_PLOT-V3.0") ||
        !xyz_tail_ok(tail, seen.st_size, head_end))
      return report(obj_no, kWriter, not_plot);
    core::write_log("");
    core::write_log(first == "KALMO-XYZ_PLOT-V2.0" ? "   old format xyz file" : "   new format ogl file ");
    if (!tail.empty() && tail.back().start >= head_end && is_ogl_trailer(tail.back().text)) {
      old_trailer = tail.back().text;
      cut = tail.back().start;
    } else {
      line_end_first = !line_end;
    }
  }

  std::string target;
  if (core::check_output_file(file, target, refused) != 0) return report(obj_no, kWriter, refused);
  auto cannot_write = [&](int error) {
    core::kal_lsi_error_line_add("Failed to write file " + file + ": " +
                                 std::strerror(error != 0 ? error : EIO));
    return report(obj_no, kWriter, "The file cannot be opened for writing");
  };
  const int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return cannot_write(errno);
  struct stat now{};
  // The file checked must be the file written, unchanged since.
  if (::fstat(fd, &now) != 0 || now.st_dev != seen.st_dev || now.st_ino != seen.st_ino ||
      now.st_size != seen.st_size) {
    ::close(fd);
    return report(obj_no, kWriter, not_plot);
  }
  // The bytes the add writes over: the trailer (a few lines near the end).
  const std::size_t over = static_cast<std::size_t>(seen.st_size - cut);
  std::string written_over;
  if (int e = core::kal_pread_all(fd, cut, over, written_over); e != 0 || written_over.size() != over) {
    ::close(fd);
    return cannot_write(e != 0 ? e : EIO);
  }
  // The trailer written over itself first: where it cannot be written again
  // (beyond a file-size limit), the add is refused before anything changes.
  if (std::size_t done = 0; core::kal_pwrite_all(fd, cut, written_over, done) != 0) {
    ::close(fd);
    return report(obj_no, kWriter, "The plot file could not be written completely");
  }
  // A descriptor of the guard's own, for cutting the file back: the unit takes fd.
  const int keep = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (keep < 0 || ::lseek(fd, cut, SEEK_SET) != cut) {
    const int e = errno;
    if (keep >= 0) ::close(keep);
    ::close(fd);
    return cannot_write(e);
  }
  int wunit = -1;
  core::kal_open_write_descriptor(fd, target, "formatted", wunit, st);
  if (st != 0) {
    ::close(keep);
    return st == 4 ? report(obj_no, kWriter, "No file units available") : cannot_write(EIO);
  }
  guard.append_fd = keep;
  guard.append_unit = wunit;
  guard.append_at = cut;
  guard.written_over = std::move(written_over);
  guard.name = file;
  start_plot_stream(wunit);
  if (line_end_first) {
    // As a line read and written again, the old last line gets its line end.
    guard.appended = true;
    if (const int e = core::kal_write_text(wunit, "\n"); e != 0) {
      s.file_write_error = e;
      s.break_flag = true;
    }
  }
  return 0;
}

}  // namespace

void d3_plot_install_plot_objects(const PlotObjectHooks& hooks) { plot_objects = hooks; }
const PlotObjectHooks& d3_plot_plot_objects() { return plot_objects; }

PlotSettingsRecord* plot_settings_record(int slot) { return records.get(slot); }

void plot_settings_reset_records() {
  known_plot_files.clear();
  use_default_def_plot();
  records.clear();
  if (arguments.built) objio::object_delete(arguments.tree);
  arguments = Arguments{};
}

void write_plot_object_list(const std::vector<std::string>& names, bool left_numbers) {
  core::write_log("");
  core::write_log("   No.  Plot objects  ");
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string number = core::fmt_count(static_cast<long long>(i + 1), 5);
    core::write_log((left_numbers ? core::trim(number) : number) + "   " +
                    core::trim_right(names[i]));
  }
}

int d3_plot_message(int obj_no, const std::string& message) {
  const char* kTag = "D3_PLOT_MESSAGE";
  const std::string word = core::trim_right(basic::default_message(message));
  const bool create = word == "create";
  const std::string name = create ? objman::om_message_name() : registry_name(obj_no);
  const std::string cls = create ? core::trim(objman::om_message_class()) : registry_class(obj_no);
  if (!is_plot_settings(cls)) return report(obj_no, kTag, "Incorrect class");
  all_objects = false;
  if (create) {
    int n = 0;
    const int status = d3_plot_create(n, name, cls);
    if (status == 0) objman::om_message_created(n);
    return status;
  }
  if (word == "delete") return d3_plot_del(obj_no, name, cls);
  if (word == "set") return d3_plot_set(obj_no, name, cls);

  struct Command {
    const char* word;
    const char* task;
    char mode;  // 'x' xyz, 'o' ogl, 'd' DXF
    bool all;
    bool add;
  };
  static const Command commands[] = {
      {"get_all_xyz_plot", "Get_all_xyz_plot", 'x', true, false},
      {"get_xyz_plot", "Get_xyz_plot", 'x', false, false},
      {"add_xyz_plot", "add_xyz_plot", 'x', false, true},
      {"obsolete_get_all_dxf_plot", "Obsolete_get_all_dxf_plot", 'd', true, false},
      {"obsolete_get_dxf_plot", "Obsolete_get_dxf_plot", 'd', false, false},
      {"obsolete_add_dxf_plot", "Obsolete_add_dxf_plot", 'd', false, true},
      {"get_all_ogl_plot", "Get_all_ogl_plot", 'o', true, false},
      {"get_ogl_plot", "Get_ogl_plot", 'o', false, false},
      {"add_ogl_plot", "add_ogl_plot", 'o', false, true},
  };
  int status = 1;
  bool known = false;
  for (const Command& c : commands) {
    if (word != c.word) continue;
    known = true;
    // The command text first, so that the new task's banner carries it.
    core::task_set_command(c.task);
    core::task_increment();
    PlotStream& s = stream();
    s.xyz = c.mode == 'x';
    s.ogl = c.mode == 'o';
    s.dxf = c.mode == 'd';
    all_objects = c.all;
    status = d3_plot_get_d3_plot(obj_no, name, cls, c.add);
    break;
  }
  if (!known && word == "default") {
    known = true;
    status = d3_plot_default(obj_no, name, cls, message);
  }
  if (!known || status != 0) return report(obj_no, kTag, "invalid message");
  return 0;
}

int d3_plot_create(int& obj_no, const std::string& name, const std::string& cls) {
  const char* kTag = "D3_PLOT_CREATE";
  obj_no = 0;
  const int slot = records.set_pointer();
  if (objman::om_new(name, cls, slot, obj_no) != 0) {
    records.del_pointer(slot);
    return report(0, kTag, "Object not created");
  }
  PlotSettingsRecord& r = *records.get(slot);
  r.obj_no = obj_no;
  if (objio::object_structure_build(cls, objio::kTreeObject, r.attributes) != 0)
    return report(obj_no, kTag, "Object not initialised");
  if (def_plot_create(obj_no, cls, slot) != 0) return report(obj_no, kTag, "Object not created");
  return 0;
}

int d3_plot_del(int obj_no, const std::string& name, const std::string& cls) {
  const char* kTag = "D3_PLOT_DEL";
  int slot = 0;
  PlotSettingsRecord* r = record_of(obj_no, slot);
  if (r == nullptr) return report(obj_no, kTag, "Object pointer not found");
  if (!is_plot_settings(cls)) return report(obj_no, kTag, "Class name not found");
  if (def_plot_del(obj_no, cls, slot) != 0 || objio::object_delete(r->attributes) != 0 ||
      records.del_pointer(slot) != 0 || objman::om_del(obj_no) != 0)
    return report(obj_no, kTag, "Object not deleted");
  core::mess_log(name, cls, "Object deleted");
  return 0;
}

int d3_plot_set(int obj_no, const std::string& name, const std::string& cls) {
  if (def_plot_set(obj_no, name, cls) == 0) return 0;
  report(obj_no, "D3_PLOT_SET", "Object not set");
  objman::om_set_complete(obj_no, false);
  return 1;
}

int d3_plot_default(int obj_no, const std::string& name, const std::string& cls,
                    const std::string& message) {
  int slot = 0;
  PlotSettingsRecord* r = record_of(obj_no, slot);
  if (r == nullptr) return 1;
  return objio::object_default_message(name, cls, message, r->attributes);
}

int d3_plot_info(int obj_no, std::string& file_name, int& coor_sys_no, double& accuracy) {
  int slot = 0;
  const PlotSettingsRecord* r = record_of(obj_no, slot);
  if (r == nullptr) return report(0, "D3_PLOT_INFO", "Invalid object no.");
  file_name = r->def_plot.output_file_name;
  coor_sys_no = r->def_plot.coor_sys_no;
  accuracy = r->def_plot.plot_accuracy;
  return 0;
}

int def_plot_create(int obj_no, const std::string& cls, int slot) {
  const char* kTag = "DEF_PLOT_CREATE";
  if (!is_plot_settings(cls)) return report(obj_no, kTag, "Incorrect class");
  PlotSettingsRecord* r = records.get(slot);
  if (r == nullptr) return report(obj_no, kTag, "Object not created");
  r->def_plot = DefPlot{};
  if (objman::om_set_complete(obj_no, true) != 0)
    return report(obj_no, kTag, "Not able to set object status as complete: ");
  core::mess_log(registry_name(obj_no), cls, "Object created");
  return 0;
}

int def_plot_del(int obj_no, const std::string& cls, int slot) {
  if (!is_plot_settings(cls)) return report(obj_no, "DEF_PLOT_DEL", "Incorrect class");
  PlotSettingsRecord* r = records.get(slot);
  if (r != nullptr && stream().p_def_plot == &r->def_plot) use_default_def_plot();
  return 0;
}

int def_plot_set(int obj_no, const std::string& name, const std::string& cls) {
  const char* kTag = "DEF_PLOT_SET";
  auto fail = [&](const std::string& text) {
    report(obj_no, kTag, text);
    objman::om_set_complete(obj_no, false);
    return 1;
  };
  if (!is_plot_settings(cls)) return fail("Incorrect class");
  core::mess_log(name, cls, "Definition of plot_settings");
  int slot = 0;
  PlotSettingsRecord* r = record_of(obj_no, slot);
  if (r == nullptr) return fail("Object number does not exist");
  objio::object_structure& tree = r->attributes;
  if (objio::object_input(name, tree) != 0) return fail("Object data does not exist");
  DefPlot& d = r->def_plot;
  double value = 0;
  std::string text;
  if (objio::is_defined(tree, "plot_accuracy")) {
    if (objio::get_gen_un(tree, "plot_accuracy", value, text) != 0) return fail("Object not set");
    core::write_log("");
    core::write_log(" Accuracy of plot         : " + g14(value) + " " + core::trim(text));
    if (objio::get_gen_att(tree, "plot_accuracy", value, text) != 0) return fail("Object not set");
    core::write_log("  and in SI units         : " + g14(value) + " meter");
    if (value < 0.0) return fail(" Accuracy must not be lesser than zero in object: ");
    d.plot_accuracy = value;
  }
  if (objio::is_defined(tree, "coor_sys")) {
    if (objio::get_gen_att(tree, "coor_sys", value, text) != 0) return fail("Object not set");
    d.coor_sys = core::trim(text);
    core::write_log(" Base name : " + d.coor_sys);
  }
  if (objio::is_defined(tree, "file_name")) {
    if (objio::get_gen_att(tree, "file_name", value, text) != 0) return fail("Object not set");
    d.output_file_name = core::trim(text).empty() ? std::string(" ") : core::trim(text);
    core::write_log(" Plot file name : " + d.output_file_name);
  }
  if (objman::om_set_complete(obj_no, true) != 0)
    return fail("Not able to set object status as complete: ");
  return 0;
}

void widen_box(std::array<double, 6>& total, bool& any, const std::array<double, 6>& box) {
  if (!any) {
    total = box;
    any = true;
    return;
  }
  for (int k = 0; k < 6; k += 2) {
    total[k] = std::min(total[k], box[k]);
    total[k + 1] = std::max(total[k + 1], box[k + 1]);
  }
}

int d3_plot_size(const std::vector<int>& objects, double& size) {
  const char* kTag = "D3_PLOT_SIZE";
  auto fail = [&](const char* text) { return report(0, kTag, text, true); };
  size = 1.0;
  bool any = false;
  std::array<double, 6> total{};
  for (int n : objects) {
    core::task_write();
    std::string cls;
    int slot = 0;
    if (!objman::om_object_exists(n)) return fail("Plotter object does not exist");
    if (objman::om_get_class(n, cls) != 0 || objman::om_get_pointer(n, slot) != 0)
      return fail("Invalid object no.");
    bool found = false;
    std::array<double, 6> box{};
    int status = 0;
    stream().obj_plot_no = n;
    if (plot_objects.limits == nullptr ||
        plot_objects.limits(core::trim(cls), slot, found, box, status) != 0 || status != 0)
      return fail("object limits not found");
    if (found) widen_box(total, any, box);
  }
  if (any) {
    const double dx = total[1] - total[0], dy = total[3] - total[2], dz = total[5] - total[4];
    const double diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (diagonal > 0.0) size = diagonal;
  }
  return 0;
}

namespace {

// The plot objects of the command, by number, in the order they are drawn:
// those it names, or every plot object when it names none or "all"; 1 after
// the report.
int plot_object_numbers(int obj_no, std::vector<int>& objects) {
  auto fail = [&](const std::string& text, bool internal = false) {
    return report(obj_no, kWriter, text, internal);
  };
  bool all = all_objects;
  std::vector<std::string> names;
  if (!all && objio::is_defined(arguments.tree, "plot_objects")) {
    std::vector<double> values;
    int n = 0;
    if (objio::get_seq_att(arguments.tree, "plot_objects", values, names, n) != 0)
      return fail("No objects plotted", true);
    names.resize(static_cast<std::size_t>(std::max(0, n)));
    core::write_log("");
    core::write_log(" number of plotter objects : " + core::fmt_count(n, 4));
    for (const std::string& nm : names)
      if (core::to_lower(core::trim(nm)) == "all") all = true;
  } else {
    all = true;
  }
  if (all) {
    int n = 0;
    if (objman::om_get_mem_derived("obj_plot", objects, n) != 0) return fail("No objects plotted", true);
    objects.resize(static_cast<std::size_t>(n));
    names.clear();
    for (int k : objects) names.push_back(registry_name(k));
  } else {
    for (const std::string& nm : names) {
      int k = 0;
      if (objman::om_get_no(core::trim(nm), k) != 0) return fail("Plotter object does not exist");
      objects.push_back(k);
    }
  }
  if (!objects.empty()) write_plot_object_list(names);
  return 0;
}

}  // namespace

int d3_plot_get_d3_plot(int obj_no, const std::string& name, const std::string& cls, bool add) {
  auto fail = [&](const std::string& text, bool internal = false) {
    return report(obj_no, kWriter, text, internal);
  };
  if (core::this_cpu != 0) return 0;
  core::mess_log(name, cls, "Get_d3_plot message received");
  // Only an empty object table stops here: without plot objects the file is
  // still written, holding its header and trailer.
  if (objman::om_current_no_obj() == 0) return fail("No objects found!");
  PlotStream& s = stream();
  core::time_start();
  s.break_flag = false;
  set_ipen_xyz_lines();
  if (!arguments.built) {
    if (objio::object_structure_build("get_xyz_plot", objio::kTreeArguments, arguments.tree) != 0)
      return fail("Object structure not found", true);
    arguments.built = true;
  }
  if (objio::object_input(name, arguments.tree) != 0) return fail("Object data does not exist");

  std::vector<int> objects;
  if (plot_object_numbers(obj_no, objects) != 0) return 1;

  int slot = 0;
  PlotSettingsRecord* r = record_of(obj_no, slot);
  if (r == nullptr) return fail("Invalid object no.");
  DefPlot& def = r->def_plot;
  s.p_def_plot = &def;
  if (d3_plot_size(objects, s.plot_size) != 0) return fail("Not able to get size of plot");
  // A box whose diagonal overflows holds coordinates beyond any plot file's
  // reals: refused before a file is opened or anything is drawn.
  if (!std::isfinite(s.plot_size)) return fail(kBeyondRange);
  s.accuracy = def.plot_accuracy > 0.0 ? def.plot_accuracy : basic::nice_number(0.01 * s.plot_size);
  if (s.view_resolution_index >= 2) s.accuracy /= s.view_resolution_index;
  if (s.dxf) s.thickness = s.accuracy / 100.0;

  PlotFileGuard file_guard;
  s.file_unit = -1;
  const std::string file = core::lsi_background ? std::string(" ") : def.output_file_name;
  std::string old_trailer;
  if (!core::trim(file).empty()) {
    const int st = add ? open_for_add(obj_no, core::trim(file), old_trailer, file_guard)
                       : open_new_file(obj_no, core::trim(file), file_guard);
    if (st != 0) return 1;
  }

  def.coor_sys_no = 0;
  if (!core::trim(def.coor_sys).empty() &&
      objman::om_get_no(core::trim(def.coor_sys), def.coor_sys_no) != 0)
    return fail("Not able to set coordinate base in object: " + core::trim(name) +
                " (coor_sys " + core::trim(def.coor_sys) + " is missing)");

  for (int k : objects) {
    core::task_write();
    std::string pcls;
    int pslot = 0;
    if (!objman::om_object_exists(k)) return fail("Invalid object name.");
    if (objman::om_get_class(k, pcls) != 0 || objman::om_get_pointer(k, pslot) != 0)
      return fail("Invalid object no.");
    if (basic::coor_global(def.coor_sys_no, def.plot_frame) != 0)
      return fail("Eror in generating plotter def coor sys");
    s.obj_plot_no = k;
    int status = 0;
    const int drawn = plot_objects.get_3d_plot == nullptr
                          ? 1
                          : plot_objects.get_3d_plot(core::trim(pcls), pslot, status);
    // A failed write stops the drawing at once (as a break would); the plot is refused.
    if (s.file_unit >= 0 && s.file_write_error != 0)
      return fail("The plot file could not be written completely");
    if (s.file_unit >= 0 && s.plot_file_too_long) return fail(too_long_text());
    if (drawn != 0 || status != 0) return fail(" Error in plot");
    if (core::lsi_background) {
      // The channel's break poll keeps messages that are not a break.
      if (s.break_flag || core::answer_break_poll()) {
        s.break_flag = true;
        break;
      }
    }
  }

  if (s.file_unit >= 0) {
    if (s.dxf)
      dxf_trailer();
    else if (s.ogl)
      write_ogl_trailer();
    else if (!old_trailer.empty())
      plot_file_line(old_trailer);
    if (s.vertex_out_of_range) return fail(kBeyondRange);
    if (s.plot_file_too_long) return fail(too_long_text());
    if (s.file_write_error != 0 || file_guard.commit() != 0)
      return fail("The plot file could not be written completely");
  }
  if (core::lsi_background) core::chan_waiting_data = true;
  core::time_end();
  return 0;
}

}  // namespace vexil::plot
