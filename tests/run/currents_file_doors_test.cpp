// End-to-end runs of vexil9 at the last doors of the currents file: the
// partial file it is written under (an entry of that name planted in the
// folder is never written through), its close (a disk that fills with the
// last buffer fails the run) and a signal during get_currents (every
// temporary and partial file goes). Old files stay byte for byte, and nothing
// of the run is left in the folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// A focus-fed paraboloid of 2 m at 10 GHz (some 10 000 PO points, a currents
// file of about 1 MB) and a plate 5 m in front of it whose currents the
// dish's currents give (some 10 000 x 10 000 point pairs: a final run long
// enough to be interrupted).
const std::string kModel = dish_and_plate_model("10 GHz", "pattern  spherical_cut (coor_sys: ref(global), theta_range: struct(start: -90, end: 90, np: 721), phi_range: struct(start: 0, end: 90, np: 2), polarisation: linear)\n");

// The dish's currents go to tmp_0001 (tmp_0000 is the convergence's own).
constexpr const char* kCurrents = "tmp_0001";
constexpr const char* kPartial = "tmp_0001.partial";
constexpr const char* kDishCommands = "files read all m.kob\n"
                                      "command object po_main get_currents (source: sequence(ref(feed)))\n";

class CurrentsFileDoors : public RunFolderTest {
 protected:
  CurrentsFileDoors() : RunFolderTest("currents_doors") {}
  void SetUp() override {
    RunFolderTest::SetUp();
    folder_.write("m.kob", kModel);
  }
  // Every file of the folder with its contents (links and pipes by what they are).
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder_.path())) {
      const std::string name = e.path().filename().string();
      if (fs::is_symlink(e.symlink_status())) {
        files[name] = "link to " + fs::read_symlink(e.path()).string();
      } else if (fs::is_fifo(e.symlink_status())) {
        files[name] = "pipe";
      } else if (name.find(".xml") == std::string::npos && name != "vexil.log" && name != "vexil.out") {
        files[name] = read_file(e.path());
      }
    }
    return files;
  }
  // Entries of the run that must be gone: temporary and partial files.
  std::vector<std::string> leftovers(const std::string& planted = "") const {
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder_.path())) {
      const std::string name = e.path().filename().string();
      if (name == planted) continue;
      if (name.rfind("tmp_", 0) == 0 || name.find(".partial") != std::string::npos) left.push_back(name);
    }
    return left;
  }
};

// An entry planted under the partial name, a link to a file of the run (the
// object file, the command file, an old output), a link into another folder
// that does not exist yet, or a named pipe (or a partial file left by a killed
// run): the run never writes through it, takes the next temporary name and
// computes its currents; the entry and every file stay as they were.
TEST_F(CurrentsFileDoors, APlantedPartialEntryIsNeverWrittenThrough) {
  RunFolder elsewhere("currents_doors_elsewhere");
  const std::string outside = elsewhere.file("stolen.cur");
  folder_.write("old.cut", "an old cut\n");
  folder_.write("run.cmf", std::string(kDishCommands) + "quit\n");
  struct Case {
    const char* what;
    std::string link;  // "" a named pipe
  };
  const Case cases[] = {
      {"link to the object file", "m.kob"},
      {"link to the command file", "run.cmf"},
      {"link to an old output", "old.cut"},
      {"link into another folder", outside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::create_symlink(c.link, folder_.path() / kPartial);
    const auto before = snapshot();
    const RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 120);
    EXPECT_EQ(finding(r), "") << r.out;
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_FALSE(contains(r.out, "tmp_0001.partial")) << r.out;
    EXPECT_TRUE(snapshot() == before);
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_EQ(leftovers(kPartial), std::vector<std::string>{});
    fs::remove(folder_.path() / kPartial);
  }
  SCOPED_TRACE("named pipe");
  ASSERT_EQ(::mkfifo(folder_.file(kPartial).c_str(), 0600), 0);
  const auto before = snapshot();
  const RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 120);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_FALSE(contains(r.out, "tmp_0001.partial")) << r.out;
  EXPECT_TRUE(snapshot() == before);
  EXPECT_EQ(leftovers(kPartial), std::vector<std::string>{});
}

// A disk that fills with the last buffer of the currents file (a file-size
// limit 78 bytes below its size): the close fails the run "Not able to write
// currents to file" on one thread and on several; no file is left short.
TEST_F(CurrentsFileDoors, ADiskThatFillsAtTheCloseFailsTheRun) {
  folder_.write("run.cmf", std::string(kDishCommands) + "system ls -l " + kCurrents + "\nquit\n");
  const RunResult whole = run_vexil({"run.cmf"}, folder_.path());
  ASSERT_EQ(whole.exit_status, 0) << whole.out;
  // "-rw-r--r-- 1 user group SIZE date tmp_0001": the fifth field.
  const auto line = whole.out.rfind("\n", whole.out.find(std::string(" ") + kCurrents + "\n"));
  ASSERT_NE(line, std::string::npos) << whole.out;
  std::string fields = whole.out.substr(line + 1);
  std::vector<std::string> words;
  for (std::size_t at = 0; words.size() < 5 && at < fields.size();) {
    const std::size_t from = fields.find_first_not_of(' ', at);
    const std::size_t to = fields.find(' ', from);
    words.push_back(fields.substr(from, to - from));
    at = to;
  }
  ASSERT_EQ(words.size(), 5u) << fields;
  const std::uint64_t size = std::stoull(words[4]);
  ASSERT_GT(size, 100000u);
  folder_.write("run.cmf", std::string(kDishCommands) + "quit\n");
  for (int threads : {1, 4, 15}) {
    SCOPED_TRACE(threads);
    const auto before = snapshot();
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = size - 78;  // the child inherits it; this process writes nothing meanwhile
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    const RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 120, "", "", threads);
    std::signal(SIGXFSZ, old_handler);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(finding(r), "") << r.out;
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, "Not able to write currents to file")) << r.out;
    EXPECT_TRUE(snapshot() == before);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
  }
}

// An interrupt or a termination request while the currents are written:
// the handler's text, exit status 1, and neither a temporary nor a partial
// file of the run is left.
TEST_F(CurrentsFileDoors, ASignalDuringGetCurrentsLeavesNoPartialFile) {
  folder_.write("run.cmf", std::string(kDishCommands) +
                               "command object po_plate get_currents (source: sequence(ref(po_main)))\nquit\n");
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    Child child(vexil9_exe(), {"run.cmf"}, folder_.path());
    // Some partial file of the run holds its header at the signal.
    bool seen = false;
    for (int i = 0; i < 200000 && !seen && !contains(child.out(), "Total time was"); ++i) {
      for (const auto& e : fs::directory_iterator(folder_.path())) {
        std::error_code ec;
        if (e.path().extension() == ".partial" && fs::file_size(e.path(), ec) > 0 && !ec) seen = true;
      }
      if (!seen) child.wait_for_output("\x01", 0.001);  // reads what the run wrote meanwhile
    }
    ASSERT_TRUE(seen) << child.out();
    child.send_signal(sig);
    const RunResult r = child.finish(120);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, sig == SIGINT ? "CTRL+C detected!" : "Termination request received")) << r.out;
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    for (const std::string& name : leftovers()) fs::remove(folder_.path() / name);
  }
}

}  // namespace
}  // namespace vexil::runtest
