// plot/plot_settings.cpp — the plot-settings class and the plot-file writer.
#include "plot/plot_settings.hpp"

#include <algorithm>
#include <cmath>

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

// The plot file is written beside its name and takes the name only when every
// line went out; on every other exit of the writer the old file stays as it was.
// A file put in place gets its entry in the output-file summary under its
// own name (type, format and object unknown); the temporary file gets none.
struct PlotFileGuard {
  core::FileReplace file;
  std::string name;  // the plot file's name as given
  ~PlotFileGuard() { stream().file_unit = -1; }
  // 0, or 1 when the file could not be put in place.
  int commit() {
    PlotStream& s = stream();
    if (s.file_unit < 0) return 0;
    s.file_unit = -1;
    if (file.commit() != 0) return 1;
    if (core::write_output_file_summary()) core::add_to_output_file_summary(-1, -1, -1, name);
    return 0;
  }
};

// Opens the new contents of a plot file; name must be a file that may be written.
int open_plot_file(int obj_no, const std::string& file, PlotFileGuard& guard) {
  PlotStream& s = stream();
  std::string target, refused;
  if (core::check_output_file(file, target, refused) != 0) return report(obj_no, kWriter, refused);
  int unit = 0;
  if (guard.file.open(target, false, unit) != 0) {
    core::kal_lsi_error_line_add(guard.file.error_text());
    return report(obj_no, kWriter, "The file cannot be opened for writing");
  }
  guard.name = file;
  s.file_unit = unit;
  s.file_write_error = 0;
  s.file_lines = 0;
  s.plot_file_too_long = false;
  s.vertex_out_of_range = false;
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

// The lines after the first of an xyz or ogl file: vertex lines, each of flag -1
// followed by its label line.
bool xyz_lines_ok(const std::vector<std::string>& lines) {
  for (std::size_t i = 1; i < lines.size(); ++i) {
    long long flag = 0;
    if (!printable(lines[i]) || !vertex_line_ok(lines[i], flag)) return false;
    if (flag == -1 && (++i >= lines.size() || !printable(lines[i]) || lines[i].size() > 256)) return false;
  }
  return true;
}

// The lines of a DXF file: group codes and their values, coordinates finite.
bool dxf_lines_ok(const std::vector<std::string>& lines) {
  if (lines.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < lines.size(); i += 2) {
    std::size_t pos = 0;
    long long code = 0, extra = 0;
    if (core::list_read_int(lines[i], pos, code) != 0 || core::list_read_int(lines[i], pos, extra) != -1)
      return false;
    if (!printable(lines[i + 1])) return false;
    if (code >= 10 && code <= 59) {
      std::size_t p = 0;
      double v = 0.0;
      if (core::list_read_real(lines[i + 1], p, v) != 0 || !std::isfinite(v)) return false;
    }
  }
  return true;
}

// Opens an existing plot file for adding: its lines are checked and copied to
// the new contents, without the trailer (DXF: exactly the four trailer lines;
// ogl: the last line of pen 50, kept in old_trailer). A file of another form
// is refused and left untouched.
int open_for_add(int obj_no, const std::string& file, std::string& old_trailer, PlotFileGuard& guard) {
  PlotStream& s = stream();
  std::string refused;
  if (!core::kal_file_exists(file)) return report(obj_no, kWriter, "file does not exist");
  if (core::check_input_file(file, refused) != 0) return report(obj_no, kWriter, refused);
  int unit = -1, st = 0;
  core::kal_open_read(file, "formatted", unit, st);
  if (st == 2) return report(obj_no, kWriter, "file does not exist");
  if (st == 4) return report(obj_no, kWriter, "No file units available");
  if (st != 0)
    return report(obj_no, kWriter,
                  "The file cannot be opened to read on, ICODE=" + std::to_string(st));
  std::vector<std::string> lines;
  std::string line;
  int rc = 0;
  while ((rc = core::kal_read_line(unit, line, kMaxPlotLine)) == 0) lines.push_back(line);
  core::kal_close(unit);
  const char* const not_plot = s.dxf ? "The file is not a dxf formatted 3d plot file"
                                     : "The file is not a xyz- or ogl-plot file";
  if (rc != -1) return report(obj_no, kWriter, not_plot);

  if (s.dxf) {
    const bool header = lines.size() >= 2 && lines[0] == "  0" && lines[1] == "SECTION";
    const bool trailer =
        lines.size() >= 6 && std::equal(kDxfTrailer.begin(), kDxfTrailer.end(), lines.end() - 4);
    if (!header || !trailer || !dxf_lines_ok(lines)) return report(obj_no, kWriter, not_plot);
    lines.resize(lines.size() - 4);
  } else {
    const std::string first = lines.empty() ? std::string() : core::trim_right(lines[0]);
    if ((first != "KALMO-XYZ_PLOT-V2.0" && first != "KALMO-XYZ_PLOT-V3.0") || !xyz_lines_ok(lines))
      return report(obj_no, kWriter, not_plot);
    core::write_log("");
    core::write_log(first == "KALMO-XYZ_PLOT-V2.0" ? "   old format xyz file" : "   new format ogl file ");
    if (lines.size() > 1 && is_ogl_trailer(lines.back())) {
      old_trailer = lines.back();
      lines.pop_back();
    }
  }
  if (open_plot_file(obj_no, file, guard) != 0) return 1;
  for (const std::string& l : lines) plot_file_line(l);
  return 0;
}

}  // namespace

void d3_plot_install_plot_objects(const PlotObjectHooks& hooks) { plot_objects = hooks; }
const PlotObjectHooks& d3_plot_plot_objects() { return plot_objects; }

PlotSettingsRecord* plot_settings_record(int slot) { return records.get(slot); }

void plot_settings_reset_records() {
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
