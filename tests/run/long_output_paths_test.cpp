// End-to-end: an output name the system refuses (a path of 4095 bytes or more,
// or a folder entry of more than 255) fails the writer at its open with exit 1
// and the system's reason, on a line that no cut of the long name before it can
// drop; nothing is computed into a temporary file first, and no file is left.
// A working folder deeper than a path may be long is written through the
// folder the run holds: its summary, and its files found from another folder.
// VEXIL9_UNDER_TEST names another executable to run the table on.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/lsi_capture.hpp"
#include "core/utf8_check.hpp"
#include "run/ordinary_user_support.hpp"
#include "run/run_support.hpp"
#include "run/surfaces_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// 20 folders of 200 bytes: 4020 bytes, so the folder itself can be made and
// written, and only a name in it reaches 4095 bytes.
std::string deep_folder() {
  std::string path;
  for (int i = 0; i < 20; ++i) path += std::string(200, 'd') + "/";
  return path;
}

// Every file of the run folder (the deep folder too) whose name is not one of
// the run's inputs, its log, result or summary files.
std::vector<std::string> left_behind(const fs::path& folder) {
  const std::vector<std::string> inputs = {"run.cmf",  "example.kob", "plot.kob", "extra.kob",
                                           "vexil.cmd", "vexil.idl",  "vexil.log", "vexil.out"};
  std::vector<std::string> left;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_directory(ec)) continue;
    const std::string name = it->path().filename().string();
    bool known = false;
    for (const std::string& input : inputs) known = known || name == input;
    if (!known && !(name.rfind("run_", 0) == 0 && name.size() > 4 && name.ends_with(".xml")))
      left.push_back(name.substr(0, 40));
  }
  return left;
}

TEST(LongOutputPaths, EveryWriterRefusesANameTooLongWithTheReason) {
  ASSERT_TRUE(vexil9_built());
  const std::string deep = deep_folder();
  const std::string leaf(100, 'n');
  const std::string cut_range =
      "coor_sys: ref(feed_cs), theta_range: struct(start: -180, end: 180, np: 37), "
      "phi_range: struct(start: 0, end: 90, np: 3)";
  const std::string grid_range =
      "coor_sys: ref(feed_cs), x_range: struct(start: -0.05, end: 0.05, np: 5), "
      "y_range: struct(start: -0.05, end: 0.05, np: 5)";
  const std::string from_feed = " get_field (source: sequence(ref(feed)))";
  struct Case {
    const char* writer;
    std::string objects;   // extra objects, after example.kob and plot.kob
    std::string command;
  };
  const Case cases[] = {
      {"text cut", "o spherical_cut (" + cut_range + ", file_name: \"" + deep + leaf + ".cut\")",
       "COMMAND OBJECT o" + from_feed},
      // A folder entry of 300 bytes in the working folder: its temporary file
      // is one of the run's own names there.
      {"text cut, entry too long", "o spherical_cut (" + cut_range + ", file_name: \"" +
                                       std::string(296, 'n') + ".cut\")",
       "COMMAND OBJECT o" + from_feed},
      // Two sources: the sum is gathered in a temporary file beside the name.
      {"text cut of two sources", "o spherical_cut (" + cut_range + ", file_name: \"" + deep + leaf + ".cut\")",
       "COMMAND OBJECT o get_field (source: sequence(ref(feed), ref(feed)))"},
      {"grid", "o spherical_grid (" + grid_range + ", file_name: \"" + deep + leaf + ".grd\")",
       "COMMAND OBJECT o" + from_feed},
      {"EDI cut", "o spherical_cut (" + cut_range + ", file_format: edi, file_name: \"" + deep + leaf + ".edi\")",
       "COMMAND OBJECT o" + from_feed},
      {"EDI grid",
       "o spherical_grid (" + grid_range + ", file_format: edi, file_name: \"" + deep + leaf + ".edi\")",
       "COMMAND OBJECT o" + from_feed},
      {"plot file", "o plot_settings (file_name: \"" + deep + leaf + ".xyz\")",
       "COMMAND OBJECT o get_xyz_plot (plot_objects: sequence(ref(dish_plot)))"},
      {"object file", "o real_variable (value: 1)", "FILES WRITE ALL " + deep + leaf + ".kob"},
      {"command file", "o real_variable (value: 1)", "FILES WRITE CMF_ALL " + deep + leaf + ".cmf"},
  };
  const fs::path examples = fs::path(VEXIL_SOURCE_DIR) / "examples";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writer);
    RunFolder folder("long_output_paths");
    folder.provide_definition_files();
    fs::copy_file(examples / "example.kob", folder.path() / "example.kob");
    fs::copy_file(examples / "plot.kob", folder.path() / "plot.kob");
    fs::create_directories(folder.path() / deep);
    folder.write("extra.kob", c.objects + "\n");
    folder.write("run.cmf", "FILES READ ALL example.kob\nFILES READ ALL plot.kob\nFILES READ ALL extra.kob\n" +
                                c.command + "\nQUIT\n");
    const RunResult r = run_vexil({"run.cmf"}, folder.path(), "", 120, exe_under_test());
    EXPECT_EQ(r.exit_status, 1) << r.out.substr(0, 2000);
    EXPECT_TRUE(contains(r.out, "File name too long")) << r.out.substr(0, 4000);
    EXPECT_TRUE(contains(folder.read("vexil.log"), "File name too long"));
    EXPECT_EQ(left_behind(folder.path()), std::vector<std::string>{});
  }
}

// The open failures keep the texts they always had before the reason.
TEST(LongOutputPaths, CutAndGridKeepTheirOpenFailureTexts) {
  ASSERT_TRUE(vexil9_built());
  const std::string name = deep_folder() + std::string(100, 'n') + ".cut";
  RunFolder folder("long_output_paths");
  folder.provide_definition_files();
  fs::copy_file(fs::path(VEXIL_SOURCE_DIR) / "examples" / "example.kob", folder.path() / "example.kob");
  fs::create_directories(folder.path() / deep_folder());
  folder.write("extra.kob",
               "o spherical_cut (coor_sys: ref(feed_cs), theta_range: struct(start: -180, end: 180, np: 37),"
               " phi_range: struct(start: 0, end: 90, np: 3), file_name: \"" + name + "\")\n");
  folder.write("run.cmf", "FILES READ ALL example.kob\nFILES READ ALL extra.kob\n"
                          "COMMAND OBJECT o get_field (source: sequence(ref(feed)))\nQUIT\n");
  const RunResult r = run_vexil({"run.cmf"}, folder.path(), "", 120, exe_under_test());
  EXPECT_EQ(r.exit_status, 1);
  const std::string log = folder.read("vexil.log");
  const std::size_t kept = log.find("Path does not exist or file is write-protected.");
  const std::size_t named = log.find("Could not open file:", kept == std::string::npos ? 0 : kept);
  const std::size_t reason = log.find("\nReason: File name too long", named == std::string::npos ? 0 : named);
  EXPECT_NE(kept, std::string::npos) << log;
  EXPECT_NE(named, std::string::npos) << log;
  EXPECT_NE(reason, std::string::npos) << log;
}

// A working folder deeper than a path may be long (22 folders of 200 bytes
// below base), reached from base one folder at a time.
std::vector<std::string> deeper_than_a_path() {
  std::vector<std::string> parts;
  for (int i = 0; i < 22; ++i) parts.push_back(std::to_string(100 + i) + std::string(197, 'd'));
  return parts;
}
// The folders of the deep folder below base, outermost first (a test may
// choose others).
std::vector<std::string> deep_parts = deeper_than_a_path();

// The deepest folder's descriptor (the folders made when missing), -1 when it
// cannot be had.
int deep_folder_fd(const fs::path& base) {
  int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (std::size_t i = 0; i < deep_parts.size() && fd >= 0; ++i) {
    ::mkdirat(fd, deep_parts[i].c_str(), 0755);
    const int next = ::openat(fd, deep_parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    fd = next;
  }
  return fd;
}

void write_at(int dir, const std::string& name, const std::string& text) {
  const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << name;
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
}

std::string read_at(int dir, const std::string& name) {
  const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC);
  std::string text;
  char buffer[4096];
  for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  if (fd >= 0) ::close(fd);
  return text;
}

std::vector<std::string> names_at(int dir) {
  std::vector<std::string> names;
  // The copy shares the position of dir: read from the start every time.
  DIR* d = ::fdopendir(::dup(dir));
  if (d != nullptr) ::rewinddir(d);
  for (dirent* e; d != nullptr && (e = ::readdir(d)) != nullptr;)
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
  if (d != nullptr) ::closedir(d);
  return names;
}

// Gives every deep folder a short name, so that the folder can be removed by path.
void shorten_deep_folder(const fs::path& base) {
  int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (std::size_t i = 0; i < deep_parts.size() && fd >= 0; ++i) {
    ::renameat(fd, deep_parts[i].c_str(), fd, "p");
    const int next = ::openat(fd, "p", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fchmod(next, 0755);
    ::close(fd);
    fd = next;
  }
  if (fd >= 0) ::close(fd);
}

// The child enters the deep folder below deep_base, and runs as an ordinary
// user when as_ordinary_user is set, under a limit of open_file_limit open
// files when that is set (every descriptor it inherited beyond its standard
// streams closed first, so that the limit is what the run has).
const char* deep_base = nullptr;
bool as_ordinary_user = false;
int open_file_limit = 0;
void enter_deep_folder() {
  const int fd = deep_folder_fd(deep_base);
  if (fd < 0 || ::fchdir(fd) != 0) ::_exit(95);
  ::close(fd);
  if (open_file_limit > 0) {
    ::close_range(3, ~0U, 0);
    const struct rlimit limit = {static_cast<rlim_t>(open_file_limit), static_cast<rlim_t>(open_file_limit)};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(97);
  }
  if (as_ordinary_user && ::geteuid() == 0 &&
      (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryUser) != 0 || ::setuid(kOrdinaryUser) != 0))
    ::_exit(96);
}

// In a working folder deeper than a path may be long the summary is made
// through the folder the run holds, by its name there, and gets the entries
// of the run's files; every output is written and nothing of the run is left.
// So it is for the run's own summary and for one named by
// WRITE_OUTPUT_FILE_SUMMARY (its folder held by the name as given).
TEST(LongOutputPaths, TheSummaryOfAFolderDeeperThanAPathMayBeLong) {
  ASSERT_TRUE(vexil9_built());
  struct Row {
    const char* what;
    const char* first;    // the command before the others
    const char* summary;  // its name; nullptr: the run's own (run_*.xml)
  } rows[] = {
      {"the run's own summary", "", nullptr},
      {"WRITE_OUTPUT_FILE_SUMMARY", "WRITE_OUTPUT_FILE_SUMMARY s.xml\n", "s.xml"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RunFolder folder("deep_summary");
    const int deep = deep_folder_fd(folder.path());
    ASSERT_GE(deep, 0);
    write_at(deep, "example.kob", read_file(fs::path(VEXIL_SOURCE_DIR) / "examples" / "example.kob"));
    write_at(deep, "run.cmf",
             std::string(row.first) +
                 "FILES READ ALL example.kob\nCOMMAND OBJECT feed_pattern get_field (source: sequence(ref(feed)))\n"
                 "QUIT\n");
    const std::string base = folder.path().string();
    deep_base = base.c_str();
    as_ordinary_user = false;
    Child child(exe_under_test().empty() ? vexil9_exe() : exe_under_test(), {"run.cmf"}, folder.path(), "", 0,
                enter_deep_folder);
    const RunResult r = child.finish(120);
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_FALSE(contains(r.out, "WARNING")) << r.out;
    EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
    EXPECT_TRUE(contains(read_at(deep, "feed_pattern.cut"), "Tapered feed, 30 GHz"));
    std::string summary;
    for (const std::string& name : names_at(deep)) {
      EXPECT_NE(name.rfind("tmp_", 0), 0u) << name;
      if (row.summary == nullptr && name.rfind("run_", 0) == 0 && name.ends_with(".xml")) summary = read_at(deep, name);
    }
    if (row.summary != nullptr) {
      summary = read_at(deep, row.summary);
    } else {
      EXPECT_TRUE(contains(summary, "<File Path=\"run.cmf\" Type=\"cmf\"")) << summary;
    }
    EXPECT_TRUE(contains(summary, "<File Path=\"feed_pattern.cut\" Type=\"Cut:Spherical\"")) << summary;
    EXPECT_TRUE(contains(summary, " </OutputFiles>")) << summary;
    ::close(deep);
    shorten_deep_folder(folder.path());
  }
}

// Where the summary of such a folder still cannot be made (here a folder the
// user may not write), its WARNING ends with the reason. A name too long for
// the warning's line is shortened between two UTF-8 characters: in a folder
// of 8 parts of 100 "é" (200 bytes each), whose first "é" starts an odd
// number of bytes before the shortened name's head ends and whose last one
// ends an odd number of bytes before its tail starts (the command file runs.cmf),
// the screen and the log stay valid UTF-8.
TEST(LongOutputPaths, ASummaryThatCannotBeMadeInAFolderDeeperThanAPathMaySaysWhy) {
  ASSERT_TRUE(vexil9_built());
  std::string e_acute;
  for (int i = 0; i < 100; ++i) e_acute += "\xC3\xA9";
  struct Row {
    const char* what;
    bool utf8;  // the folders of "é" below a padding folder, else deeper_than_a_path
    const char* cmf;
  } rows[] = {
      {"deeper than a path may be long", false, "run.cmf"},
      {"folders of UTF-8 characters", true, "runs.cmf"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RunFolder folder("deep_summary");
    fs::permissions(folder.path(), fs::perms::all);
    const std::string base = folder.path().string();
    if (row.utf8) {
      // A padding folder of one or two bytes: the first "é" starts an odd
      // number of bytes before byte 100.
      const std::size_t first = base.size() + 1 + 1 + 1;
      ASSERT_LT(first + 2, 100u) << base;
      deep_parts = {(100 - first) % 2 == 1 ? "p" : "pp"};
      deep_parts.insert(deep_parts.end(), 8, e_acute);
    }
    const int deep = deep_folder_fd(folder.path());
    ASSERT_GE(deep, 0);
    write_at(deep, row.cmf, "QUIT\n");
    ASSERT_EQ(::fchmod(deep, 0555), 0);
    deep_base = base.c_str();
    as_ordinary_user = true;
    Child child(exe_under_test().empty() ? vexil9_exe() : exe_under_test(),
                {row.cmf, folder.file("vexil.out"), folder.file("vexil.log")}, folder.path(), "", 0,
                enter_deep_folder);
    const RunResult r = child.finish(120);
    as_ordinary_user = false;
    EXPECT_EQ(r.exit_status, 0) << r.out;
    const std::string words = vexil::test::joined_words(r.out);
    const std::size_t warning = words.find("WARNING: The output-file summary ");
    EXPECT_NE(warning, std::string::npos) << r.out;
    EXPECT_NE(words.find(" cannot be created: Permission denied", warning), std::string::npos) << r.out;
    std::string out = r.out, log = folder.read("vexil.log");
    EXPECT_TRUE(contains(log, "cannot be created")) << log;
    EXPECT_EQ(core::check_utf8_string(out, false), 1) << r.out;
    EXPECT_EQ(core::check_utf8_string(log, false), 1) << log;
    for (const std::string& name : names_at(deep)) EXPECT_EQ(name, row.cmf);
    ::close(deep);
    shorten_deep_folder(folder.path());
    deep_parts = deeper_than_a_path();
  }
}

// The run's own files in the deep folder (temporary and partial files).
std::vector<std::string> own_files_at(int dir) {
  std::vector<std::string> own;
  for (const std::string& name : names_at(dir))
    if (name.rfind("tmp_", 0) == 0 || name.ends_with(".partial")) own.push_back(name);
  return own;
}

// Under a limit of open files too small for the run to hold folders by the
// rule of its spare descriptors, a working folder deeper than a path may be
// long has no full path for the run's files: the run holds that folder all
// the same and finds its files through it after a change of folder. The cut
// is made in the new folder E from the currents in the deep folder (not from
// a user's tmp_0001 in E), and nothing of the run is left, also when a
// termination request or a hang-up ends it after the change. With no
// descriptor left even for that folder the currents' file is refused, and the
// ERROR says why.
TEST(LongOutputPaths, TheFilesOfAFolderDeeperThanAPathMayBeLongAreFoundFromAnotherFolder) {
  ASSERT_TRUE(vexil9_built());
  struct Row {
    const char* what;
    int limit;
    int signal;  // sent after the change of folder (0: the run goes to its end, -1: refused)
  } rows[] = {
      {"12 descriptors", 12, 0},
      {"16 descriptors", 16, 0},
      {"19 descriptors", 19, 0},
      {"16 descriptors, termination request", 16, SIGTERM},
      {"16 descriptors, hang-up", 16, SIGHUP},
      {"7 descriptors, the currents refused", 7, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RunFolder folder("deep_held");
    const fs::path e = folder.path() / "E";
    fs::create_directory(e);
    folder.write("E/tmp_0001", "the user\n");
    const int deep = deep_folder_fd(folder.path());
    ASSERT_GE(deep, 0);
    write_at(deep, "m.kob", read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "po_convergence.kob"));
    const std::string end = row.signal == 0
                                ? "command object pattern get_field (source: sequence(ref(po_main)))\nquit\n"
                                : "prompt\n";
    write_at(deep, "run.cmf",
             "files read all m.kob\ncommand object po_main get_currents (source: sequence(ref(feed)))\n"
             "customize directory " + e.string() + "\n" + end);
    const std::string base = folder.path().string();
    deep_base = base.c_str();
    open_file_limit = row.limit;
    Child child(exe_under_test().empty() ? vexil9_exe() : exe_under_test(),
                {"run.cmf", folder.file("vexil.out"), folder.file("vexil.log")}, folder.path(), "", 1,
                enter_deep_folder);
    if (row.signal > 0) {
      EXPECT_TRUE(child.wait_for_output(" VEXIL>", 120)) << child.out();
      EXPECT_NE(own_files_at(deep), std::vector<std::string>{});  // the currents are there
      child.send_signal(row.signal);
    }
    const RunResult r = child.finish(120);
    open_file_limit = 0;
    EXPECT_FALSE(r.timed_out);
    if (row.signal == 0) {
      EXPECT_EQ(finding(r), "") << r.out;
      EXPECT_EQ(r.exit_status, 0) << r.out;
      EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
      EXPECT_TRUE(contains(folder.read("E/pattern.cut"), "Field data in cuts"));
    } else if (row.signal < 0) {
      EXPECT_EQ(finding(r), "") << r.out;
      EXPECT_EQ(r.exit_status, 1) << r.out;
      EXPECT_TRUE(contains(vexil::test::joined_words(r.out),
                           "Not able to get currents No temporary file for the currents: Too many open files"))
          << r.out;
    } else {
      EXPECT_EQ(r.exit_status, 1) << r.out;
    }
    EXPECT_EQ(own_files_at(deep), std::vector<std::string>{});
    EXPECT_EQ(run_files_left(e), std::vector<std::string>{"tmp_0001"});
    EXPECT_EQ(folder.read("E/tmp_0001"), "the user\n");
    ::close(deep);
    shorten_deep_folder(folder.path());
  }
}

}  // namespace
}  // namespace vexil::runtest
