// End-to-end runs of vexil9 whose working folder moves under them: renamed
// between two commands, renamed by another process while get_currents works,
// renamed before a termination request, and its parent made unreachable. The
// run works on in the folder, whatever it is called now: its outputs are
// written there, the output-file summary gets its entries, and its own files
// (the temporary files, the currents file) go at the end from wherever the
// folder is, while a user's files under the old name stay. A command file
// named by a path among the devices gets its summary in the working folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "run/ordinary_user_support.hpp"
#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGetCurrents = "command object po_main get_currents (source: sequence(ref(feed)))\n";
constexpr const char* kField = "command object pattern get_field (source: sequence(ref(po_main)))\n";

class MovedFolder : public RunFolderTest {
 protected:
  MovedFolder() : RunFolderTest("moved_folder") {}
  void SetUp() override {
    RunFolderTest::SetUp();
    // The convergence run's paraboloid (po_main) and a cut of it.
    kob_ = read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "po_convergence.kob");
    fs::create_directory(w());
    write_w("po.kob", kob_);
  }
  void TearDown() override { ::unsetenv("VEXIL_CURRENTS_MEMORY_MB"); }
  fs::path w() const { return folder_.path() / "W"; }
  fs::path wx() const { return folder_.path() / "WX"; }
  void write_w(const std::string& name, const std::string& text) const { folder_.write("W/" + name, text); }
  std::string move_command() const { return "system mv " + w().string() + " " + wx().string() + "\n"; }
  // The cut of a run in which nothing moves.
  std::string reference_cut() {
    write_w("run.cmf", std::string("files read all po.kob\n") + kGetCurrents + kField + "quit\n");
    const RunResult r = run_vexil({"run.cmf"}, w(), "", 120);
    EXPECT_EQ(r.exit_status, 0) << r.out;
    const std::string cut = read_file(w() / "pattern.cut");
    EXPECT_TRUE(contains(cut, "Field data in cuts"));
    fs::remove_all(w());
    fs::create_directory(w());
    write_w("po.kob", kob_);
    return cut;
  }
  std::string kob_;
};

// Renamed between get_currents and get_field: the field comes from the run's
// currents file in the moved folder (kept in memory or streamed from the
// file), a new folder of the old name and a user's file in it stay as they
// are, the summary in the moved folder has the cut's entry, and no file of
// the run is left.
TEST_F(MovedFolder, RenamedBetweenTwoCommands) {
  const std::string cut = reference_cut();
  struct Row {
    const char* what;
    const char* memory_mb;  // "" the default budget
    bool new_folder;        // the user makes a new W with a file of the currents file's name
  } rows[] = {
      {"kept in memory", "", false},
      {"streamed from the file", "0.000001", false},
      {"a new folder of the old name", "", true},
      {"streamed, a new folder of the old name", "0.000001", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string change = move_command();
    if (row.new_folder)
      change += "system mkdir " + w().string() + " && echo the user > " + (w() / "tmp_0001").string() + "\n";
    write_w("run.cmf", std::string("files read all po.kob\n") + kGetCurrents + change + kField + "quit\n");
    if (*row.memory_mb != 0) ::setenv("VEXIL_CURRENTS_MEMORY_MB", row.memory_mb, 1);
    const RunResult r = run_vexil({"run.cmf"}, w(), "", 120);
    ::unsetenv("VEXIL_CURRENTS_MEMORY_MB");
    EXPECT_EQ(finding(r), "") << r.out;
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_FALSE(contains(r.out, "entries are lost")) << r.out;
    EXPECT_EQ(read_file(wx() / "pattern.cut"), cut);
    EXPECT_EQ(run_files_left(wx()), std::vector<std::string>{});
    const std::vector<fs::path> own = run_summaries(wx());
    ASSERT_EQ(own.size(), 1u);
    EXPECT_TRUE(contains(read_file(own[0]), "Path=\"pattern.cut\"")) << read_file(own[0]);
    if (row.new_folder) {
      EXPECT_EQ(read_file(w() / "tmp_0001"), "the user\n");
      EXPECT_EQ(run_files_left(w()), std::vector<std::string>{"tmp_0001"});
    } else {
      EXPECT_FALSE(fs::exists(w()));
    }
    fs::remove(own[0]);
    fs::remove_all(w());
    fs::rename(wx(), w());
    fs::remove(w() / "pattern.cut");
  }
}

// Renamed by another process while get_currents works: as soon as its
// convergence has made its scratch file (a second and more of convergence
// trials follow), and while the partial currents file is written (the run is
// stopped the moment that file appears, renamed and let go on; the file is
// complete a few milliseconds after it appears, so a run that got there first
// is tried again). The run ends well, its field in the moved folder, nothing
// of it left there.
TEST_F(MovedFolder, RenamedWhileGetCurrentsWorks) {
  // The example's offset reflector at 100 GHz: 97 000 PO points, on one thread.
  std::string kob = read_file(fs::path(VEXIL_SOURCE_DIR) / "examples" / "example.kob");
  for (const std::string from : {"sequence(30 GHz, 40 GHz)", "sequence(30 GHz)"}) {
    const std::size_t at = kob.find(from);
    ASSERT_NE(at, std::string::npos);
    kob.replace(at, from.size(), "sequence(100 GHz)");
  }
  struct Row {
    const char* when;     // the file whose appearance starts the rename
    const char* pending;  // a file of get_currents that is there only while it works
    bool absent;          // pending is not there yet (else: still there)
  } rows[] = {
      {"tmp_0000", "tmp_0001", true},  // the currents file is made after the trials
      {"tmp_0001.partial", "tmp_0001.partial", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.when);
    bool during = false;
    for (int attempt = 0; attempt < 5 && !during; ++attempt) {
      fs::create_directory(w());
      write_w("m.kob", kob);
      write_w("run.cmf",
              "files read all m.kob\n"
              "command object dish_po_ptd get_currents (source: sequence(ref(feed)))\n"
              "command object reflector_cuts get_field (source: sequence(ref(dish_po_ptd)))\n"
              "quit\n");
      Child child(vexil9_exe(), {"run.cmf"}, w(), "", 1);
      const fs::path when = w() / row.when;
      bool seen = false;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      while (!seen && std::chrono::steady_clock::now() < until) {
        struct stat st {};
        if (::lstat(when.c_str(), &st) == 0) {
          child.send_signal(SIGSTOP);
          fs::rename(w(), wx());
          seen = true;
        } else {
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
      }
      ASSERT_TRUE(seen) << child.out();
      during = fs::exists(fs::symlink_status(wx() / row.pending)) != row.absent;
      child.send_signal(SIGCONT);
      const RunResult r = child.finish(300);
      EXPECT_EQ(finding(r), "") << r.out;
      EXPECT_EQ(r.exit_status, 0) << r.out;
      EXPECT_FALSE(contains(r.out, "Error in opening file")) << r.out;
      EXPECT_TRUE(contains(read_file(wx() / "reflector_cuts.cut"), "Offset reflector, PO + PTD"));
      EXPECT_EQ(run_files_left(wx()), std::vector<std::string>{});
      fs::remove_all(wx());
    }
    EXPECT_TRUE(during) << "each run was past the point before the rename";
  }
}

// Renamed, then a termination request: the run's files go from the moved
// folder, the user's files stay.
TEST_F(MovedFolder, RenamedBeforeATerminationRequest) {
  write_w("run.cmf", std::string("files read all po.kob\n") + kGetCurrents + move_command() + "prompt\n");
  Child child(vexil9_exe(), {"run.cmf"}, w());
  ASSERT_TRUE(child.wait_for_output(" VEXIL>", 120)) << child.out();
  ASSERT_NE(run_files_left(wx()), std::vector<std::string>{});  // the run's currents are there
  child.send_signal(SIGTERM);
  const RunResult r = child.finish(60);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, "Termination request received from the operating system")) << r.out;
  EXPECT_EQ(run_files_left(wx()), std::vector<std::string>{});
  EXPECT_EQ(read_file(wx() / "po.kob"), kob_);
}

// Run as an ordinary user, the folder above the working folder made
// unreachable: the working folder itself can still be written, so the cut is
// written there and the run's files go at the end.
TEST_F(MovedFolder, AnUnreachableParentLeavesTheWorkingFolderWritable) {
  const fs::path parent = folder_.path() / "P";
  fs::create_directory(parent);
  fs::rename(w(), parent / "W");
  const fs::path here = parent / "W";
  folder_.write("P/W/run.cmf", std::string("files read all po.kob\n") + kGetCurrents + "system chmod 000 ..\n" +
                                   kField + "quit\n");
  // The user may change the parent's mode: it is theirs.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(parent.c_str(), kOrdinaryUser, kOrdinaryUser), 0);
  }
  const RunResult r = run_vexil_as_ordinary_user({"run.cmf"}, here, 120);
  ::chmod(parent.c_str(), 0755);
  EXPECT_EQ(finding(r), "") << r.out;
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_FALSE(contains(r.out, "Could not open file")) << r.out;
  EXPECT_TRUE(contains(read_file(here / "pattern.cut"), "Field data in cuts"));
  EXPECT_EQ(run_files_left(here), std::vector<std::string>{});
  const std::vector<fs::path> own = run_summaries(here);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_TRUE(contains(read_file(own[0]), "Path=\"pattern.cut\"")) << read_file(own[0]);
}

// A command file named by a path among the devices or the process files (also
// through a link to one of them), a regular file on the descriptor: the
// summary is made in the working folder under the name of a pipe's, and
// nothing is made under /dev or /proc.
const char* command_file = nullptr;
int command_fd = 0;
void open_command_file() {
  const int fd = ::open(command_file, O_RDONLY);
  if (fd < 0 || ::dup2(fd, command_fd) != command_fd) ::_exit(95);
  if (fd != command_fd) ::close(fd);
}

std::set<std::string> xml_files(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().extension() == ".xml") names.insert(e.path().filename().string());
  return names;
}

TEST_F(MovedFolder, ACommandFileAmongTheDevicesHasItsSummaryInTheWorkingFolder) {
  write_w("run.cmf", "files read all po.kob\ncommand object pattern get_field (source: sequence(ref(feed)))\nquit\n");
  const std::string cmf = (w() / "run.cmf").string();
  command_file = cmf.c_str();
  fs::create_directory_symlink("/dev/fd", w() / "fdlink");
  struct Row {
    std::string path;
    int fd;
    const char* stem;
  } rows[] = {
      {"/dev/stdin", 0, "stdin_"},
      {"/dev/fd/3", 3, "output_files_"},
      {"/proc/self/fd/3", 3, "output_files_"},
      {(w() / "fdlink" / "3").string(), 3, "output_files_"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    const std::set<std::string> dev_before = xml_files("/dev"), fd_before = xml_files("/dev/fd");
    command_fd = row.fd;
    Child child(vexil9_exe(), {row.path}, w(), "", 0, open_command_file);
    const RunResult r = child.finish(120);
    EXPECT_EQ(finding(r), "") << r.out;
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_FALSE(contains(r.out, "WARNING")) << r.out;
    EXPECT_EQ(xml_files("/dev"), dev_before);
    EXPECT_EQ(xml_files("/dev/fd"), fd_before);
    const std::set<std::string> made = xml_files(w());
    ASSERT_EQ(made.size(), 1u);
    const std::string name = *made.begin();
    EXPECT_EQ(name.rfind(row.stem, 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string(row.stem).size() + 15 + 4) << name;  // stem, date_time, ".xml"
    EXPECT_TRUE(contains(read_file(w() / name), "Path=\"pattern.cut\"")) << read_file(w() / name);
    fs::remove(w() / name);
  }
}

}  // namespace
}  // namespace vexil::runtest
