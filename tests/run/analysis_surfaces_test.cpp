// The analysis surfaces under hostile and careless use: output names that are
// links, pipes, devices, read-only or the run's own files; a source that fails
// after others were summed; damaged old cut, grid, EDI and plot files;
// non-finite and huge values in the physics attributes; huge sizes under an
// address-space limit; result and log files that cannot be written. Every run
// must end without a crash or hang, with exit status 1 and a message when it
// refuses, with every old file byte-identical after a failed command and no
// NaN or Inf in any file written.
//
// VEXIL9_UNDER_TEST names another executable to run the same families on.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run/run_support.hpp"
#include "run/surfaces_support.hpp"
#include "time_scale.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// The model of the reproducers: a tapered feed, a small cut, a small grid, an
// EDI cut, a plot of the global system.
const std::string kModel =
    "freq frequency (frequency_list: sequence(12 GHz))\n"
    "glob coor_sys ()\n"
    "feed simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(glob), taper_angle: 30,\n"
    "  taper: sequence(-12, -12))\n"
    "cut spherical_cut (coor_sys: ref(glob), theta_range: struct(start: -10, end: 10, np: 5),\n"
    "  phi_range: struct(start: 0, end: 90, np: 2), file_name: \"c.cut\")\n"
    "grid spherical_grid (coor_sys: ref(glob), x_range: struct(start: -0.1, end: 0.1, np: 3),\n"
    "  y_range: struct(start: -0.1, end: 0.1, np: 3), file_name: \"g.grd\")\n"
    "edx spherical_cut (coor_sys: ref(glob), theta_range: struct(start: -10, end: 10, np: 5),\n"
    "  phi_range: struct(start: 0, end: 90, np: 2), file_format: edi, file_name: \"e.edx\")\n"
    "axes coor_sys_plot (axis_length: 50 cm, objects: sequence(ref(glob)))\n"
    "ogl plot_settings (file_name: \"p.ogl\")\n"
    "xyz plot_settings (file_name: \"p.xyz\")\n";

std::string get(const std::string& object, const std::string& sources = "ref(feed)") {
  return "command object " + object + " get_field (source: sequence(" + sources + "))\n";
}
std::string add(const std::string& object, const std::string& sources = "ref(feed)") {
  return "command object " + object + " add_field (source: sequence(" + sources + "))\n";
}

// The writers of result files: object, file and the command that writes it.
struct Writer {
  const char* object;
  const char* file;
  std::string command;
};
const std::vector<Writer> kWriters = {
    {"cut", "c.cut", get("cut")},
    {"grid", "g.grd", get("grid")},
    {"edx", "e.edx", get("edx")},
    {"ogl", "p.ogl", "command object ogl get_ogl_plot (plot_objects: sequence(ref(axes)))\n"},
};

constexpr double kTimeLimit = 30;  // seconds per run; ample for the sanitizer build
// An address-space limit of 3 GB, but not in the sanitizer build (its shadow
// memory needs more).
#if defined(__SANITIZE_ADDRESS__)
const std::string kAddressLimit = "true";
#else
const std::string kAddressLimit = "ulimit -v 3000000";
#endif

class AnalysisSurfaces : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(vexil9_built()); }
  void TearDown() override {
    std::string all;
    for (const std::string& f : findings_) all += f + "\n";
    EXPECT_TRUE(findings_.empty()) << findings_.size() << " findings:\n" << all;
  }
  // A fresh folder with the definition files and the model.
  static std::unique_ptr<RunFolder> folder(const std::string& tag, const std::string& model = kModel) {
    auto f = std::make_unique<RunFolder>(tag);
    f->provide_definition_files();
    f->write("model.kob", model);
    return f;
  }
  // Runs the commands after reading the model.
  static RunResult run(const RunFolder& f, const std::string& commands, const std::string& stdin_text = "") {
    f.write("run.cmf", "files read all model.kob\n" + commands + "quit\n");
    return run_vexil({"run.cmf"}, f.path(), stdin_text, kTimeLimit, exe_under_test());
  }
  // Runs the commands under the shell's limits, e.g. "ulimit -f 64".
  static RunResult run_limited(const RunFolder& f, const std::string& commands, const std::string& limits) {
    f.write("run.cmf", "files read all model.kob\n" + commands + "quit\n");
    const std::string exe = exe_under_test().empty() ? vexil9_exe() : exe_under_test();
    return run_vexil({"-c", limits + "; exec '" + exe + "' run.cmf"}, f.path(), "", kTimeLimit, "/bin/sh");
  }
  void note(const std::string& what, const std::string& text) { findings_.push_back(what + ": " + text); }
  // The run must end cleanly; refused: exit status 1 with message in its output.
  void expect_end(const std::string& what, const RunResult& r, bool refused, const std::string& message = "") {
    const std::string f = finding(r);
    if (!f.empty()) return note(what, f + "\n" + r.out.substr(r.out.size() > 1500 ? r.out.size() - 1500 : 0));
    if (refused && r.exit_status != 1) return note(what, "exit status " + std::to_string(r.exit_status) + ", not 1");
    if (!refused && r.exit_status != 0)
      return note(what, "exit status " + std::to_string(r.exit_status) + "\n" + r.out.substr(0, 3000));
    if (!message.empty() && !contains(r.out + r.err, message)) note(what, "no \"" + message + "\" in\n" + r.out.substr(0, 3000));
  }
  // skip: a damaged input of the run.
  void expect_finite_files(const std::string& what, const RunFolder& f, const std::string& skip = "") {
    const std::string bad = bad_number_file(f.path(), Asterisks::kAllowed, {skip});
    if (!bad.empty()) note(what, bad);
  }
  void expect_same(const std::string& what, const std::string& before, const std::string& after) {
    if (before != after) note(what, "old file changed (" + std::to_string(before.size()) + " -> " +
                                        std::to_string(after.size()) + " bytes)");
  }
  std::vector<std::string> findings_;
};

// ---- non-finite and out-of-range values, refused when set ----------------------------------

// A model line replaced by one with a value whose SI value or derived quantities
// are not finite; get_field and the plot must be refused with the object named.
struct ValueCase {
  const char* what;
  const char* replace;  // the start of the model line replaced
  std::string line;     // the new line
  const char* message;  // part of the message
  std::string command;
};

TEST_F(AnalysisSurfaces, NonFiniteValuesAreRefusedWhenSet) {
  const std::vector<ValueCase> cases = {
      {"frequency list", "freq ", "freq frequency (frequency_list: sequence(1e300 GHz))\n", "out of range", get("cut")},
      {"frequency range", "freq ", "freq frequency_range (frequency_range: struct(start: 1 GHz, "
                                   "end: 1e300 GHz, number_of_frequencies: 3))\n", "out of range", get("cut")},
      {"tiny frequency", "freq ", "freq frequency (frequency_list: sequence(1e-300 GHz))\n", "out of range", get("cut")},
      {"tiny wavelength", "freq ", "freq wavelength (wavelength_list: sequence(1e-300 m))\n", "out of range", get("cut")},
      {"NaN frequency", "freq ", "freq frequency (frequency_list: sequence(12 GHz, \"0/0\"))\n", "", get("cut")},
      {"taper of +100 dB", "feed ", "feed simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(glob), "
                                     "taper_angle: 30, taper: sequence(100, 100))\n", "beyond the range of numbers", get("cut")},
      {"feed factor of 4000 dB", "feed ", "feed simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(glob), "
                                          "taper_angle: 30, taper: sequence(-12, -12), factor: sequence(4000, 0))\n",
       "Factor out of range", get("cut")},
      {"plane-wave factor of 4000 dB", "feed ", "feed plane_wave (frequency: ref(freq), coor_sys: ref(glob), "
                                                "factor: sequence(4000, 0))\n", "Factor out of range", get("cut")},
      {"rim half axis of 1e300 m", "glob ", "glob coor_sys ()\nring elliptical_rim (half_axis: struct(x: 1e300 m, y: 1 m))\n",
       "Rim sizes beyond", get("cut")},
      {"plot axis of 1e39 m", "axes ", "axes coor_sys_plot (axis_length: 1e39 m, objects: sequence(ref(glob)))\n",
       "Plot coordinates beyond the range", "command object ogl get_ogl_plot (plot_objects: sequence(ref(axes)))\n"},
      {"plot arrow of 1e300", "axes ", "axes coor_sys_plot (axis_length: 1 m, relative_arrow_length: 1e300, "
                                      "objects: sequence(ref(glob)))\n",
       "Plot coordinates beyond the range", "command object ogl get_ogl_plot (plot_objects: sequence(ref(axes)))\n"},
      {"plot origin of 1e300 m", "glob ", "glob coor_sys (origin: struct(x: 1e300 m, y: 0 m, z: 0 m))\n",
       "Plot coordinates beyond the range", "command object xyz get_xyz_plot (plot_objects: sequence(ref(axes)))\n"},
  };
  for (const ValueCase& c : cases) {
    std::string model;
    for (std::size_t at = 0; at < kModel.size();) {
      std::size_t end = kModel.find('\n', at);
      std::string line = kModel.substr(at, end + 1 - at);
      if (line.rfind(c.replace, 0) == 0) {
        // the line and its continuation lines
        line = c.line;
        while (end + 1 < kModel.size() && kModel[end + 1] == ' ') end = kModel.find('\n', end + 1);
      }
      model += line;
      at = end + 1;
    }
    auto f = folder("values", model);
    const RunResult r = run(*f, c.command);
    expect_end(c.what, r, true, c.message);
    expect_finite_files(c.what, *f);
  }
  // Seeded: huge, tiny and overflowing values in the physics attributes; a run
  // may refuse them or compute, but never writes a NaN or an Inf.
  const std::vector<std::pair<std::string, std::string>> attributes = {
      {"feed ", "feed simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(glob), taper_angle: X, taper: sequence(-12, -12))\n"},
      {"feed ", "feed simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(glob), taper_angle: 30, taper: sequence(X, -3))\n"},
      {"feed ", "feed simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(glob), taper_angle: 30, taper: sequence(-3, -3), factor: sequence(X, 0))\n"},
      {"feed ", "feed simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(glob), taper_angle: 30, taper: sequence(-3, -3), factor: sequence(0, X))\n"},
      {"feed ", "feed plane_wave (frequency: ref(freq), coor_sys: ref(glob), factor: sequence(X, 0))\n"},
      {"freq ", "freq frequency (frequency_list: sequence(X GHz))\n"},
      {"glob ", "glob coor_sys (origin: struct(x: X m, y: 0 m, z: 0 m))\n"},
  };
  const char* const numbers[] = {"1e300", "-1e300", "1e-300", "1e39", "4000", "-4000", "700", "1e30"};
  Random rng(41);
  for (int i = 0; i < 10; ++i) {
    const auto& [start, line] = attributes[rng.below(attributes.size())];
    std::string text = line;
    const std::string number = numbers[rng.below(std::size(numbers))];
    text.replace(text.find('X'), 1, number);
    std::string model;
    for (std::size_t at = 0; at < kModel.size();) {
      std::size_t end = kModel.find('\n', at);
      std::string l = kModel.substr(at, end + 1 - at);
      if (l.rfind(start, 0) == 0) {
        l = text;
        while (end + 1 < kModel.size() && kModel[end + 1] == ' ') end = kModel.find('\n', end + 1);
      }
      model += l;
      at = end + 1;
    }
    auto f = folder("seeded_values", model);
    const RunResult r = run(*f, get("cut") + get("edx") + "command object ogl get_ogl_plot (plot_objects: sequence(ref(axes)))\n");
    const std::string what = "seeded " + text.substr(0, text.size() - 1);
    const std::string bad = finding(r);
    if (!bad.empty()) note(what, bad);
    expect_finite_files(what, *f);
  }
}

// ---- output names ----------------------------------------------------------------------------

// Every writer against links, pipes, devices, read-only files and the run's own
// files: a refused name keeps what it names byte-identical; a link to a regular
// file has its target replaced and stays a link.
TEST_F(AnalysisSurfaces, OutputNamesThatMustNotBeReplaced) {
  enum Kind { kLinkToFile, kDanglingLink, kLinkToNull, kPipe, kFolder, kReadOnly, kCommandFile,
              kObjectFile, kLogFile, kResultFile, kLinkToCommandFile };
  const char* const names[] = {"link to a file", "dangling link", "link to /dev/null", "named pipe", "folder",
                               "read-only file", "command file", "object file", "log file", "result file",
                               "link to the command file"};
  for (const Writer& w : kWriters) {
    for (int kind = kLinkToFile; kind <= kLinkToCommandFile; ++kind) {
      const std::string what = std::string(w.object) + " onto a " + names[kind];
      std::string model = kModel;
      std::string target = w.file;
      const std::string old_text = "old contents\n";
      auto rename_output = [&](const std::string& to) {
        model.replace(model.find(std::string("\"") + w.file + "\""), std::string(w.file).size() + 2, "\"" + to + "\"");
        target = to;
      };
      if (kind == kCommandFile) rename_output("run.cmf");
      if (kind == kObjectFile) rename_output("model.kob");
      if (kind == kLogFile) rename_output("vexil.log");
      if (kind == kResultFile) rename_output("vexil.out");
      auto f = folder("names", model);
      const fs::path p = f->path() / target;
      switch (kind) {
        case kLinkToFile: f->write("old_target", old_text); fs::create_symlink("old_target", p); break;
        case kDanglingLink: fs::create_symlink("missing_target", p); break;
        case kLinkToNull: fs::create_symlink("/dev/null", p); break;
        case kPipe: {
          ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0);
          break;
        }
        case kFolder: fs::create_directory(p); break;
        case kReadOnly: f->write(target, old_text); fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read); break;
        case kLinkToCommandFile: fs::create_symlink("run.cmf", p); break;
        default: break;
      }
      const std::string commands = w.command;
      const std::string cmf = "files read all model.kob\n" + commands + "quit\n";
      const std::string model_before = f->read("model.kob");
      const RunResult r = run(*f, commands);
      switch (kind) {
        case kLinkToFile:
          expect_end(what, r, false);
          if (!fs::is_symlink(p)) note(what, "the link was replaced");
          if (f->read("old_target") == old_text) note(what, "the link's target was not written");
          break;
        case kDanglingLink:
          expect_end(what, r, false);
          if (!fs::is_symlink(p) || !f->exists("missing_target")) note(what, "the link's target was not made");
          break;
        case kLinkToNull: case kPipe: case kFolder:
          expect_end(what, r, true, "not a regular file");
          if (kind == kLinkToNull && !fs::is_symlink(p)) note(what, "the link was replaced");
          if (kind == kPipe && !fs::is_fifo(fs::symlink_status(p))) note(what, "the pipe was replaced");
          if (kind == kFolder && !fs::is_directory(p)) note(what, "the folder was replaced");
          break;
        case kReadOnly:
          expect_end(what, r, true, "The file cannot be opened for writing");
          expect_same(what, old_text, f->read(target));
          break;
        case kCommandFile: case kLinkToCommandFile:
          expect_end(what, r, true, "is the command file");
          expect_same(what, cmf, f->read("run.cmf"));
          break;
        case kObjectFile:
          expect_end(what, r, true, "is the object file");
          expect_same(what, model_before, f->read("model.kob"));
          break;
        case kLogFile: case kResultFile:
          expect_end(what, r, true, kind == kLogFile ? "is the log file" : "is the result file");
          if (contains(f->read(target), "old contents")) note(what, "?");
          break;
      }
      fs::permissions(f->path(), fs::perms::all);
      if (fs::exists(p) && !fs::is_directory(p)) fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
    }
  }
}

// A read-only object file is kept by the object writer; a name set to the
// command file by setpath is refused by the cut writer.
TEST_F(AnalysisSurfaces, ObjectFilesAndNamesSetLater) {
  auto f = folder("object_file");
  f->write("out.kob", "old contents\n");
  fs::permissions(f->path() / "out.kob", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const RunResult r = run(*f, "files write all out.kob\n");
  expect_end("files write all onto a read-only file", r, true, "Permission denied");
  expect_same("files write all onto a read-only file", "old contents\n", f->read("out.kob"));
  fs::permissions(f->path() / "out.kob", fs::perms::owner_all, fs::perm_options::add);

  auto g = folder("setpath");
  const RunResult s = run(*g, "command object cut setpath file_name run.cmf\n" + get("cut"));
  expect_end("setpath of file_name to the command file", s, true, "is the command file");
  expect_same("setpath of file_name to the command file",
              "files read all model.kob\ncommand object cut setpath file_name run.cmf\n" + get("cut") + "quit\n",
              g->read("run.cmf"));
}

// ---- damaged old cut and grid files ----------------------------------------------------------

// An addition onto a damaged old text file is refused and keeps it.
TEST_F(AnalysisSurfaces, DamagedOldCutAndGridFilesAreRefused) {
  for (const char* object : {"cut", "grid"}) {
    auto f = folder("damaged");
    const std::string file = std::string(object) == "cut" ? "c.cut" : "g.grd";
    const RunResult first = run(*f, get(object));
    ASSERT_EQ(first.exit_status, 0) << first.out;
    const std::string good = f->read(file);
    ASSERT_FALSE(good.empty());
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < good.size();) {
      const std::size_t end = good.find('\n', at);
      lines.push_back(good.substr(at, end - at));
      at = end + 1;
    }
    // The last line is a point line in both files.
    const std::size_t last = lines.size() - 1;
    auto with_line = [&](std::size_t i, const std::string& text) {
      std::string s;
      for (std::size_t k = 0; k < lines.size(); ++k) s += (k == i ? text : lines[k]) + "\n";
      return s;
    };
    Random rng(std::string(object) == "cut" ? 5 : 7);
    std::vector<std::pair<std::string, std::string>> damaged = {
        {"an overflowing value", with_line(last, "  0.1E+01  1e999  0.0 0.0")},
        {"a NaN value", with_line(last, "  NaN  0.0  0.0 0.0")},
        {"trailing content", good + lines[last] + "\n"},
        {"a doubled point line", with_line(last - 1, lines[last - 1] + "\n" + lines[last - 1])},
        {"a short point line", with_line(last, "  0.1E+01  0.0  0.0")},
        {"a long point line", with_line(last, lines[last] + "  0.0")},
        {"a 100 kB line", with_line(last, std::string(100000, '1'))},
    };
    for (int i = 0; i < 4; ++i) {  // seeded: one value of a random point line made huge
      const std::size_t k = last - rng.below(3);
      const std::size_t field = 18 * rng.below(4);
      damaged.push_back({"seeded overflow " + std::to_string(i),
                         with_line(k, lines[k].substr(0, field) + "         1.0E+999" + lines[k].substr(field + 18))});
    }
    for (const auto& [what, text] : damaged) {
      f->write(file, text);
      const RunResult r = run(*f, add(object));
      expect_end(std::string(object) + ": " + what, r, true);
      expect_same(std::string(object) + ": " + what, text, f->read(file));
      expect_finite_files(std::string(object) + ": " + what, *f, file);
    }
  }
}

// ---- the output-file summary -------------------------------------------------------------------

// A get_field that fails (a file-size limit) keeps the old file and makes no
// new entry in the output-file summary.
TEST_F(AnalysisSurfaces, FailedGetFieldMakesNoSummaryEntry) {
  std::string model = kModel;
  model.replace(model.find("np: 5),\n  phi_range: struct(start: 0, end: 90, np: 2), file_name: \"c.cut\""), 5, "np: 5000");
  auto f = folder("summary", model);
  f->write("c.cut", "old contents\n");
  // The limit is set by the shell that runs vexil9: 64 kB.
  const RunResult r = run_limited(*f, get("cut"), "ulimit -f 64");
  expect_end("file-size limit", r, true);
  expect_same("file-size limit", "old contents\n", f->read("c.cut"));
  for (const auto& entry : fs::directory_iterator(f->path())) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".xml" && contains(read_file(entry.path()), "c.cut"))
      note("file-size limit", "summary entry for c.cut in " + name);
  }
}

// ---- a source that fails after others ------------------------------------------------------------

// A physical optics source without currents fails; every command whose list
// ends with it leaves the old file byte-identical and no temporary file. The
// same lists without it give the sum of their sources.
const std::string kModelWithPo = kModel +
    "dish paraboloid (focal_length: 1 m)\n"
    "ring elliptical_rim (half_axis: struct(x: 0.1 m, y: 0.1 m))\n"
    "main reflector (coor_sys: ref(glob), surface: ref(dish), rim: ref(ring))\n"
    "po po_single_face_scatterer (frequency: ref(freq), scatterer: ref(main), method: po)\n";

// The first value of the first point line of a cut file.
double first_value(const std::string& cut) {
  std::size_t at = cut.find('\n');
  at = cut.find('\n', at + 1);
  return at == std::string::npos ? 0.0 : std::strtod(cut.c_str() + at + 1, nullptr);
}

TEST_F(AnalysisSurfaces, FailingLastSourceLeavesTheOldFile) {
  Random rng(19);
  const char* const words[] = {"get_field", "add_field", "subtract_field"};
  for (const Writer& w : kWriters) {
    if (std::string(w.object) == "ogl") continue;
    auto f = folder("last_source", kModelWithPo);
    const RunResult first = run(*f, get(w.object));
    ASSERT_EQ(first.exit_status, 0) << first.out;
    const std::string old = f->read(w.file);
    for (int i = 0; i < 4; ++i) {
      std::string sources;
      for (std::size_t k = 0, n = 1 + rng.below(3); k < n; ++k) sources += "ref(feed), ";
      const std::string word = words[rng.below(3)];
      const std::string what = std::string(w.object) + " " + word + " (" + sources + "ref(po))";
      const RunResult r = run(*f, "command object " + std::string(w.object) + " " + word +
                                      " (source: sequence(" + sources + "ref(po)))\n");
      expect_end(what, r, true, "File with currents does not exist");
      expect_same(what, old, f->read(w.file));
      for (const auto& entry : fs::directory_iterator(f->path()))
        if (entry.path().filename().string().rfind("tmp_", 0) == 0) note(what, "left " + entry.path().string());
    }
  }
  // Without the failing source: get_field of (feed, feed) is twice the feed.
  auto f = folder("two_sources", kModelWithPo);
  ASSERT_EQ(run(*f, get("cut")).exit_status, 0);
  const double one = first_value(f->read("c.cut"));
  ASSERT_EQ(run(*f, get("cut", "ref(feed), ref(feed)")).exit_status, 0);
  EXPECT_NEAR(first_value(f->read("c.cut")), 2 * one, 1e-8 * std::abs(one));
  ASSERT_EQ(run(*f, add("cut", "ref(feed), ref(feed)")).exit_status, 0);
  EXPECT_NEAR(first_value(f->read("c.cut")), 4 * one, 1e-8 * std::abs(one));
}

// ---- plot files ------------------------------------------------------------------------------------

// A plot write that fails (a file-size limit) keeps the old plot file; damaged
// old plot files are refused by the add commands and kept.
TEST_F(AnalysisSurfaces, PlotFilesAreKeptWhenAWriteFailsOrTheOldOneIsDamaged) {
  auto f = folder("plots");
  const std::string get_ogl = "command object ogl get_ogl_plot (plot_objects: sequence(ref(axes)))\n";
  const std::string add_ogl = "command object ogl add_ogl_plot (plot_objects: sequence(ref(axes)))\n";
  const std::string get_xyz = "command object xyz get_xyz_plot (plot_objects: sequence(ref(axes)))\n";
  ASSERT_EQ(run(*f, get_ogl + add_ogl + add_ogl + add_ogl).exit_status, 0);
  ASSERT_EQ(run(*f, get_xyz + get_xyz).exit_status, 0);
  const std::string ogl = f->read("p.ogl"), xyz = f->read("p.xyz");
  ASSERT_GT(ogl.size(), 4096u);
  for (const auto& [what, commands] : {std::pair<std::string, std::string>{"add_ogl_plot", add_ogl},
                                       {"get_xyz_plot", get_xyz}}) {
    const RunResult r = run_limited(*f, commands, "ulimit -f 1");
    expect_end(what + " with a file-size limit", r, true);
    expect_same(what + " with a file-size limit", what == "get_xyz_plot" ? xyz : ogl,
                f->read(what == "get_xyz_plot" ? "p.xyz" : "p.ogl"));
  }
  // Damaged old files, the first few lines kept.
  const std::size_t line2 = ogl.find('\n', ogl.find('\n') + 1) + 1;
  const std::string head = ogl.substr(0, line2);
  Random rng(29);
  std::vector<std::pair<std::string, std::string>> damaged = {
      {"cut inside a line", ogl.substr(0, ogl.size() - 30)},
      {"binary bytes", head + std::string("\x01\x02\xff\x00 1 2\n", 9) + ogl.substr(line2)},
      {"a 3 MB line", head + std::string(3u << 20, '7') + "\n" + ogl.substr(line2)},
      {"a short vertex line", head + "  0.100000E+01  0.000000E+00   2   0\n" + ogl.substr(line2)},
      {"a NaN vertex", head + "           NaN  0.000000E+00  0.000000E+00  0.100000E+01  0.000000E+00  0.000000E+00   2   0\n" + ogl.substr(line2)},
  };
  for (int i = 0; i < 3; ++i) {  // seeded: a vertex value made infinite
    std::size_t at = ogl.find("E+0", line2 + rng.below(ogl.size() - line2 - 200));
    while (ogl.compare(at - 8, 8, "0.000000") == 0) at = ogl.find("E+0", at + 1);  // a value not 0
    damaged.push_back({"seeded overflow " + std::to_string(i), ogl.substr(0, at) + "E+999" + ogl.substr(at + 4)});
  }
  for (const auto& [what, text] : damaged) {
    f->write("p.ogl", text);
    const RunResult r = run(*f, add_ogl);
    expect_end("old plot file with " + what, r, true, "The file is not a xyz- or ogl-plot file");
    expect_same("old plot file with " + what, text, f->read("p.ogl"));
  }
}

// ---- huge sizes --------------------------------------------------------------------------------------

// Sizes that would exhaust memory are refused before anything is allocated;
// under an address-space limit (not in the sanitizer build, which needs more)
// nothing crashes either.
TEST_F(AnalysisSurfaces, HugeSizesAreRefusedBeforeAllocating) {
  struct Case {
    const char* what;
    std::string from, to;  // model text replaced
    std::string commands;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"setsize of a frequency list", "", "", "command object freq setsize frequency_list 2000000000\n", "Too many elements"},
      {"setsize of a taper", "", "", "command object feed setsize taper 2000000000\n", "Too many elements"},
      {"setsize of plot objects", "", "", "command object axes setsize objects 2000000000\n", "Too many elements"},
      {"10^9 cuts of one point", "theta_range: struct(start: -10, end: 10, np: 5),\n  phi_range: struct(start: 0, end: 90, np: 2), file_name",
       "theta_range: struct(start: -10, end: 10, np: 1),\n  phi_range: struct(start: 0, end: 90, np: 1000000000), file_name",
       get("cut"), "Too many cuts"},
      {"a 1 x 10^9 grid", "y_range: struct(start: -0.1, end: 0.1, np: 3)",
       "y_range: struct(start: -0.1, end: 0.1, np: 1000000000)", get("grid"), "Too many grid lines"},
      {"an EDI cut of 10^9 points", "theta_range: struct(start: -10, end: 10, np: 5),\n  phi_range: struct(start: 0, end: 90, np: 2), file_format",
       "theta_range: struct(start: -10, end: 10, np: 1000000000),\n  phi_range: struct(start: 0, end: 90, np: 1), file_format",
       get("edx"), "Field too large for an EDI file"},
  };
  for (const Case& c : cases) {
    std::string model = kModel;
    if (!c.from.empty()) {
      const std::size_t at = model.find(c.from);
      ASSERT_NE(at, std::string::npos) << c.what;
      model.replace(at, c.from.size(), c.to);
    }
    auto f = folder("sizes", model);
    const auto start = std::chrono::steady_clock::now();
    const RunResult r = run_limited(*f, c.commands, kAddressLimit);
    expect_end(c.what, r, true, c.message);
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(static_cast<int>(10 * vexil_test::kTimeScale))) note(c.what, "took over 10 s");
  }
}

// ---- result and log files ------------------------------------------------------------------------------

// A result or log file that cannot be written ends the run with a FATAL on the
// screen naming it and exit status 1.
TEST_F(AnalysisSurfaces, UnwritableResultAndLogFilesEndWithAFatal) {
  for (const char* file : {"vexil.out", "vexil.log"}) {
    auto f = folder("full");
    fs::create_symlink("/dev/full", f->path() / file);
    const RunResult r = run(*f, get("cut"));
    expect_end(std::string(file) + " on /dev/full", r, true, std::string(file) + " could not be written completely");
  }
  auto f = folder("fsize");
  const RunResult r = run_limited(*f, get("cut") + get("cut") + get("cut"), "ulimit -f 1");
  expect_end("result file under a file-size limit", r, true, "vexil.out could not be written completely");
}

// ---- unbounded reads -------------------------------------------------------------------------------

// Names that lead to an endless device, a pipe nobody writes or a folder are
// refused by every reader with a message naming them, in bounded time.
TEST_F(AnalysisSurfaces, ReadersRefuseDevicesPipesAndFolders) {
  enum Kind { kZero, kPipe, kFolder };
  const char* const kinds[] = {"a link to /dev/zero", "a named pipe", "a folder"};
  struct Reader {
    const char* what;
    std::string name;  // the name read
    std::string model_from, model_to;
    std::string commands;
  };
  const std::vector<Reader> readers = {
      {"files type", "in.dat", "", "", "files type in.dat\n"},
      {"add_field on a cut", "c.cut", "", "", add("cut")},
      {"add_field on a grid", "g.grd", "", "", add("grid")},
      {"add_field on an EDI file", "e.edx", "", "", add("edx")},
      {"add_ogl_plot", "p.ogl", "", "", "command object ogl add_ogl_plot (plot_objects: sequence(ref(axes)))\n"},
      {"beam_grid_file", "beams.grd", "y_range: struct(start: -0.1, end: 0.1, np: 3),",
       "y_range: struct(start: -0.1, end: 0.1, np: 3), beam_grid_file: \"beams.grd\",", get("grid")},
  };
  for (const Reader& rd : readers) {
    for (int kind = kZero; kind <= kFolder; ++kind) {
      const std::string what = std::string(rd.what) + " of " + kinds[kind];
      std::string model = kModel;
      if (!rd.model_from.empty()) model.replace(model.find(rd.model_from), rd.model_from.size(), rd.model_to);
      auto f = folder("readers", model);
      const fs::path p = f->path() / rd.name;
      if (kind == kZero) fs::create_symlink("/dev/zero", p);
      if (kind == kPipe) {
        ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0);
      }
      if (kind == kFolder) fs::create_directory(p);
      const auto start = std::chrono::steady_clock::now();
      const RunResult r = run_limited(*f, rd.commands, kAddressLimit);
      expect_end(what, r, true, rd.name + " is " + (kind == kZero ? "a device" : kind == kPipe ? "a named pipe" : "a folder"));
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(static_cast<int>(10 * vexil_test::kTimeScale))) note(what, "took over 10 s");
    }
  }
}

// ---- damaged old EDI files ---------------------------------------------------------------------------

// add_field onto a damaged EDI file is refused and keeps it: values missing,
// more values than the sizes, malformed or non-finite numbers, a number of
// millions of digits (refused in linear time).
TEST_F(AnalysisSurfaces, DamagedOldEdiFilesAreRefused) {
  auto f = folder("edi");
  ASSERT_EQ(run(*f, get("edx")).exit_status, 0);
  const std::string good = f->read("e.edx");
  const std::size_t pattern = good.find("<Value>", good.find("Class=\"Field:RadiationPattern\""));
  const std::size_t theta = good.find("<Value>", good.find("Class=\"Theta\""));
  const std::size_t frequency = good.find("<Value>", good.find("Class=\"Frequency\""));
  ASSERT_NE(pattern, std::string::npos);
  ASSERT_NE(theta, std::string::npos);
  ASSERT_NE(frequency, std::string::npos);
  // The text with the values of the element at `at` replaced.
  auto values_of = [&](std::size_t at) {
    const std::size_t b = at + 7;
    return good.substr(b, good.find("</Value>", b) - b);
  };
  auto with_values = [&](std::size_t at, const std::string& values) {
    const std::size_t b = at + 7;
    return good.substr(0, b) + values + good.substr(good.find("</Value>", b));
  };
  const std::string p = values_of(pattern);
  const std::string t = values_of(theta);
  std::vector<std::pair<std::string, std::string>> damaged = {
      {"pattern values removed", with_values(pattern, p.substr(0, p.rfind(' ', p.rfind(' ') - 1)))},
      {"theta of six with five values", with_values(theta, t).replace(good.rfind("<Sizes> 5</Sizes>", theta), 17, "<Sizes> 6</Sizes>")},
      {"theta with a sixth value", with_values(theta, t + " 15")},
      {"a frequency nan", with_values(frequency, " nan")},
      {"a pattern value 1e999", with_values(pattern, " 1e999" + p.substr(p.find(' ', 1)))},
      {"a pattern value NaN", with_values(pattern, " NaN" + p.substr(p.find(' ', 1)))},
      {"a malformed theta", with_values(theta, " -10 -5 0x 5 10")},
      {"20 million digits", with_values(theta, " -1" + std::string(20000000, '0') + " -5 0 5 10")},
  };
  Random rng(31);
  for (int i = 0; i < 3; ++i) {  // seeded: a pattern value made infinite or missing
    std::size_t at = p.find(' ', rng.below(p.size() - 10));
    const std::string v = p.substr(0, at) + (rng.below(2) ? " inf" : "") + p.substr(p.find(' ', at + 1));
    damaged.push_back({"seeded pattern " + std::to_string(i), with_values(pattern, v)});
  }
  for (const auto& [what, text] : damaged) {
    f->write("e.edx", text);
    const auto start = std::chrono::steady_clock::now();
    const RunResult r = run(*f, add("edx"));
    expect_end("EDI file with " + what, r, true);
    expect_same("EDI file with " + what, text, f->read("e.edx"));
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(static_cast<int>(10 * vexil_test::kTimeScale))) note(what, "took over 10 s");
  }
}

// ---- H fields in EDI files ----------------------------------------------------------------------------

// get_field then add_field of an H field in an EDI cut and grid gives the file
// get_field writes for the source taken twice.
TEST_F(AnalysisSurfaces, HFieldsInEdiFilesReadBack) {
  const std::string model = kModel +
      "hcut spherical_cut (coor_sys: ref(glob), theta_range: struct(start: -10, end: 10, np: 5),\n"
      "  phi_range: struct(start: 0, end: 90, np: 2), e_h: h_field, file_format: edi, file_name: \"h.edx\")\n"
      "hgrid spherical_grid (coor_sys: ref(glob), x_range: struct(start: -0.1, end: 0.1, np: 3),\n"
      "  y_range: struct(start: -0.1, end: 0.1, np: 3), e_h: h_field, file_format: edi, file_name: \"hg.edx\")\n";
  for (const auto& [object, file] : {std::pair<std::string, std::string>{"hcut", "h.edx"}, {"hgrid", "hg.edx"}}) {
    auto f = folder("h_field", model);
    const RunResult twice = run(*f, get(object, "ref(feed), ref(feed)"));
    expect_end(object + " get_field of two sources", twice, false);
    const std::string expected = f->read(file);
    const RunResult added = run(*f, get(object) + add(object));
    expect_end(object + " get_field then add_field", added, false);
    // From the declarations on (the header holds the time of writing).
    auto body = [](const std::string& text) { return text.substr(std::min(text.size(), text.find("<Declarations>"))); };
    if (body(f->read(file)) != body(expected) || body(expected).empty())
      note(object, "the addition differs from the sum of two sources");
    // An E-field object does not add onto the H field.
    std::string e_model = model;
    e_model.replace(e_model.find("file_name: \"e.edx\""), 18, "file_name: \"" + file + "\"");
    auto g = folder("h_field_e", e_model);
    g->write(file, expected);
    expect_end("E field onto an H field", run(*g, add("edx")), true, "The EDI file holds an H field");
    expect_same("E field onto an H field", expected, g->read(file));
  }
}

}  // namespace
}  // namespace vexil::runtest
