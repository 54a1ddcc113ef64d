// End-to-end: an output name the system refuses (a path of 4095 bytes or more,
// or a folder entry of more than 255) fails the writer at its open with exit 1
// and the system's reason, on a line that no cut of the long name before it can
// drop; nothing is computed into a temporary file first, and no file is left.
// A working folder deeper than a path may be long is written through the
// folder the run holds: its summary, and its files found from another folder,
// a second such folder too.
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
#include <regex>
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
// streams closed first, so that the limit is what the run has;
// limit_open_files alone sets that limit in the folder the child starts in).
const char* deep_base = nullptr;
bool as_ordinary_user = false;
int open_file_limit = 0;
void limit_open_files() {
  if (open_file_limit <= 0) return;
  ::close_range(3, ~0U, 0);
  const struct rlimit limit = {static_cast<rlim_t>(open_file_limit), static_cast<rlim_t>(open_file_limit)};
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(97);
}
void enter_deep_folder() {
  const int fd = deep_folder_fd(deep_base);
  if (fd < 0 || ::fchdir(fd) != 0) ::_exit(95);
  ::close(fd);
  limit_open_files();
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
// the warning's line is shown as its first 100 and last 200 bytes with " ... "
// between them, each cut between two UTF-8 characters: in a folder of 8 parts
// of 100 "é" (200 bytes each), whose first "é" starts an odd number of bytes
// before the shortened name's head ends and whose last one ends an odd number
// of bytes before its tail starts (the command file runs.cmf), the screen and
// the log stay valid UTF-8.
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
    const std::string said = "WARNING: The output-file summary ";
    const std::size_t warning = words.find(said);
    EXPECT_NE(warning, std::string::npos) << r.out;
    const std::size_t reason =
        words.find(" cannot be created: Permission denied", warning == std::string::npos ? 0 : warning);
    EXPECT_NE(reason, std::string::npos) << r.out;
    // The name is shown as its head, " ... " and its tail: the head starts
    // the deep folder's full path, the tail ends it with the summary's own
    // name there.
    const std::string shown = warning != std::string::npos && reason != std::string::npos
                                  ? words.substr(warning + said.size(), reason - warning - said.size())
                                  : std::string();
    const std::size_t marker = shown.find(" ... ");
    EXPECT_NE(marker, std::string::npos) << shown;
    const std::string head = shown.substr(0, marker);
    const std::string tail = marker == std::string::npos ? std::string() : shown.substr(marker + 5);
    std::string deep_path = base + "/";
    for (const std::string& part : deep_parts) deep_path += part + "/";
    EXPECT_LE(head.size(), 100u) << head;
    EXPECT_GE(head.size(), 99u) << head;
    EXPECT_EQ(deep_path.rfind(head, 0), 0u) << head;
    EXPECT_GE(tail.size(), 200u) << tail;
    EXPECT_LE(tail.size(), 201u) << tail;
    const std::size_t leaf = tail.rfind('/');
    const std::string stem = std::string(row.cmf).substr(0, std::string(row.cmf).find('.'));
    EXPECT_TRUE(leaf != std::string::npos && deep_path.ends_with(tail.substr(0, leaf + 1)) &&
                std::regex_match(tail.substr(leaf + 1), std::regex(stem + "_[0-9]{8}_[0-9]{6}\\.xml")))
        << tail;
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

// The output-file summary of this run in the folder dir (run_*.xml), "" when none.
std::string summary_at(int dir) {
  for (const std::string& name : names_at(dir))
    if (name.rfind("run_", 0) == 0 && name.ends_with(".xml")) return read_at(dir, name);
  return "";
}

// Under a limit of open files too small for the run to hold folders by the
// rule of its spare descriptors, a working folder deeper than a path may be
// long has no full path for the run's files: the run holds that folder all
// the same and finds its files through it after a change of folder. The cut
// is made in the new folder E from the currents in the deep folder (not from
// a user's tmp_0001 in E), the summary the run made in the deep folder lists
// it without a WARNING, and nothing of the run is left, also when a
// termination request or a hang-up ends it after the change, or a
// termination request while the currents are written into their partial file
// there (a plate's currents from a dish's, which take a while). With no
// descriptor left even for that folder the currents' file is refused, and the
// ERROR says why.
TEST(LongOutputPaths, TheFilesOfAFolderDeeperThanAPathMayBeLongAreFoundFromAnotherFolder) {
  ASSERT_TRUE(vexil9_built());
  struct Row {
    const char* what;
    int limit;
    int signal;  // sent after the change of folder (0: the run goes to its end, -1: refused)
    bool during_currents;  // the signal is sent while the plate's currents are written instead
  } rows[] = {
      {"12 descriptors", 12, 0, false},
      {"16 descriptors", 16, 0, false},
      {"19 descriptors", 19, 0, false},
      {"16 descriptors, termination request", 16, SIGTERM, false},
      {"16 descriptors, hang-up", 16, SIGHUP, false},
      {"16 descriptors, termination request while the currents are written", 16, SIGTERM, true},
      {"7 descriptors, the currents refused", 7, -1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RunFolder folder("deep_held");
    const fs::path e = folder.path() / "E";
    fs::create_directory(e);
    folder.write("E/tmp_0001", "the user\n");
    const int deep = deep_folder_fd(folder.path());
    ASSERT_GE(deep, 0);
    const std::string currents = "command object po_main get_currents (source: sequence(ref(feed)))\n";
    if (row.during_currents) {
      write_at(deep, "m.kob", dish_and_plate_model("30 GHz"));
      write_at(deep, "run.cmf",
               "files read all m.kob\n" + currents +
                   "command object po_plate get_currents (source: sequence(ref(po_main)))\n"
                   "customize directory " + e.string() + "\nprompt\n");
    } else {
      write_at(deep, "m.kob", read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "po_convergence.kob"));
      const std::string end = row.signal == 0
                                  ? "command object pattern get_field (source: sequence(ref(po_main)))\nquit\n"
                                  : "prompt\n";
      write_at(deep, "run.cmf", "files read all m.kob\n" + currents + "customize directory " + e.string() + "\n" + end);
    }
    const std::string base = folder.path().string();
    deep_base = base.c_str();
    open_file_limit = row.limit;
    Child child(exe_under_test().empty() ? vexil9_exe() : exe_under_test(),
                {"run.cmf", folder.file("vexil.out"), folder.file("vexil.log")}, folder.path(), "", 1,
                enter_deep_folder);
    if (row.during_currents) {
      // The plate's currents are being computed once its convergence says so;
      // their partial file stands in the deep folder meanwhile.
      EXPECT_TRUE(child.wait_for_output("po_plate get_currents", 120)) << child.out();
      const auto partial_stands = [deep] {
        for (const std::string& name : own_files_at(deep))
          if (name.ends_with(".partial")) return true;
        return false;
      };
      for (int wait = 0; wait < 12000 && (count_of(child.out(), "Calculating currents.") < 2 || !partial_stands());
           ++wait)
        child.wait_for_output("Calculating currents. (never)", 0.01);
      EXPECT_TRUE(partial_stands()) << child.out();
      child.send_signal(row.signal);
    } else if (row.signal > 0) {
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
      EXPECT_FALSE(contains(r.out, "WARNING")) << r.out;
      EXPECT_TRUE(contains(folder.read("E/pattern.cut"), "Field data in cuts"));
      // The cut's entry leads there from the deep folder.
      std::string up;
      for (std::size_t i = 0; i < deep_parts.size(); ++i) up += "../";
      const std::string summary = summary_at(deep);
      EXPECT_TRUE(contains(summary, "<File Path=\"" + up + "E/pattern.cut\" Type=\"Cut:Spherical\"")) << summary;
      EXPECT_TRUE(contains(summary, " </OutputFiles>")) << summary;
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

// A file of the run's own in one folder deeper than a path may be long is
// found from a second such folder, under a limit of open files that makes the
// run give back every held folder it may whenever it holds another: the
// folder of the currents (A, from a plain folder) stays held while they are
// recorded, and so does the summary's (A, where the run starts) for the
// whole run. The cut is made in B, its entry reaches the summary with no
// WARNING, and nothing of the run is left in either folder.
TEST(LongOutputPaths, TheFilesOfADeepFolderAreFoundFromASecondDeepFolder) {
  ASSERT_TRUE(vexil9_built());
  struct Row {
    const char* what;
    bool start_in_a;  // else in the plain folder above A and B
    bool currents_in_a;  // else in B
  } rows[] = {
      {"from a plain folder, the currents in A, the cut in B", false, true},
      {"started in A, the currents and the cut in B", true, false},
      {"started in A, the currents there, the cut in B", true, true},
  };
  // The commands that enter the deep folder below the folder named first,
  // one folder at a time.
  const auto enter = [](const std::string& first) {
    std::string commands = "customize directory " + first + "\n";
    for (const std::string& part : deep_parts) commands += "customize directory " + part + "\n";
    return commands;
  };
  std::string up = "..";  // from A's deep folder to the plain folder
  for (std::size_t i = 0; i < deep_parts.size(); ++i) up += "/..";
  const std::string currents = "command object po_main get_currents (source: sequence(ref(feed)))\n";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RunFolder folder("two_deep");
    fs::create_directory(folder.path() / "A");
    fs::create_directory(folder.path() / "B");
    const int a = deep_folder_fd(folder.path() / "A"), b = deep_folder_fd(folder.path() / "B");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const std::string model = read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "po_convergence.kob");
    std::string commands = "files read all m.kob\n";
    if (!row.start_in_a) commands += enter("A");
    if (row.currents_in_a) commands += currents;
    commands += enter(up + "/B");
    if (!row.currents_in_a) commands += currents;
    commands += "command object pattern get_field (source: sequence(ref(po_main)))\nquit\n";
    if (row.start_in_a) {
      write_at(a, "m.kob", model);
      write_at(a, "run.cmf", commands);
    } else {
      folder.write("m.kob", model);
      folder.write("run.cmf", commands);
    }
    const std::string base = (folder.path() / "A").string();
    deep_base = base.c_str();
    open_file_limit = 16;
    Child child(exe_under_test().empty() ? vexil9_exe() : exe_under_test(),
                {"run.cmf", folder.file("vexil.out"), folder.file("vexil.log")}, folder.path(), "", 1,
                row.start_in_a ? enter_deep_folder : limit_open_files);
    const RunResult r = child.finish(120);
    open_file_limit = 0;
    EXPECT_EQ(finding(r), "") << r.out;
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
    EXPECT_FALSE(contains(r.out, "WARNING")) << r.out;
    EXPECT_TRUE(contains(read_at(b, "pattern.cut"), "Field data in cuts"));
    EXPECT_EQ(own_files_at(a), std::vector<std::string>{});
    EXPECT_EQ(own_files_at(b), std::vector<std::string>{});
    EXPECT_EQ(run_files_left(folder.path()), std::vector<std::string>{});
    // The summary is the run's in the folder it started in; the cut's entry
    // leads there from that folder.
    std::string from_summary = "B/";
    for (const std::string& part : deep_parts) from_summary += part + "/";
    if (row.start_in_a) from_summary = up + "/" + from_summary;
    const std::vector<fs::path> plain = run_summaries(folder.path());
    const std::string summary = row.start_in_a ? summary_at(a) : plain.size() == 1 ? read_file(plain[0]) : "";
    EXPECT_TRUE(contains(summary, "<File Path=\"" + from_summary + "pattern.cut\" Type=\"Cut:Spherical\""))
        << summary;
    EXPECT_TRUE(contains(summary, " </OutputFiles>")) << summary;
    ::close(a);
    ::close(b);
    shorten_deep_folder(folder.path() / "A");
    shorten_deep_folder(folder.path() / "B");
  }
}

}  // namespace
}  // namespace vexil::runtest
