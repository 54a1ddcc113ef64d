// End-to-end console sessions over a small model (coordinate systems chained
// through "base", a surface, a frequency, stored commands, two ghosts and a
// foreign object): browse listings at window widths 80 and 150, reference
// listings, numbers and names, the clock, values and sizes by path, renames
// (also onto a ghost) and copies of objects and stored commands. The terminal
// text is compared with golden files; the files written afterwards show the
// renamed and copied objects and the retargeted stored command.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// The session's terminal text from the first answer to the end, without the
// empty lines, the prompts' line breaks and the lines with the clock time.
std::string session_text(const std::string& out) {
  const auto begin = out.find("INFO: Vexil Time is 0");
  const auto end = out.find("Total time was");
  if (begin == std::string::npos || end == std::string::npos) return "missing session:\n" + out;
  std::istringstream lines(out.substr(begin, end - begin));
  std::string text;
  for (std::string line; std::getline(lines, line);) {
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    if (contains(line, "Started at ") || contains(line, "Completed at ")) continue;
    text += line + "\n";
  }
  return text;
}

class RegistrySession : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vexil9_built());
    fs::create_symlink(vexil9_exe(), folder_.path() / "vexil9");
    fs::copy_file(fs::path(VEXIL_SOURCE_DIR) / "data" / "vexil.cmd", folder_.path() / "vexil.cmd");
    fs::copy_file(fs::path(VEXIL_SOURCE_DIR) / "data" / "vexil.idl", folder_.path() / "vexil.idl");
    fs::copy_file(data_ / "registry_model.kob", folder_.path() / "registry_model.kob");
  }
  RunResult session(const std::string& first_lines) {
    const std::string input = first_lines + read_file(data_ / "registry_session.txt");
    RunResult r = run_vexil({}, folder_.path(), input, 60, folder_.file("vexil9"));
    EXPECT_FALSE(r.timed_out) << r.out;
    // The session ends with its "quit", not by a signal; it asks for unknown
    // objects on purpose, and those errors stay flagged: exit status 1.
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_EQ(r.signal, 0) << r.out;
    return r;
  }
  const fs::path data_ = fs::path(VEXIL_TEST_DATA) / "run" / "data";
  RunFolder folder_{"registry"};
};

TEST_F(RegistrySession, ListingsAtWidth80MatchGolden) {
  const RunResult r = session("");
  EXPECT_EQ(session_text(r.out), read_file(data_ / "registry_w80.golden"));
  EXPECT_FALSE(contains(r.out, "is not available in this build")) << r.out;
}

TEST_F(RegistrySession, ListingsAtWidth150MatchGolden) {
  const RunResult r = session("customize com_window_width 150\n");
  EXPECT_EQ(session_text(r.out), read_file(data_ / "registry_w150.golden"));
}

// After the session: the coordinate system renamed from base is written under
// its new name and named by its user; the stored command aimed at it has the
// new target; the rename onto the ghost g1 left one object g1; copies exist.
TEST_F(RegistrySession, FilesWrittenAfterRenameAndCopy) {
  const RunResult r = session("");
  const std::string kob = folder_.read("out.kob");
  EXPECT_TRUE(contains(kob, "\nworld  coor_sys")) << kob;
  EXPECT_FALSE(contains(kob, "\nbase  coor_sys")) << kob;
  EXPECT_TRUE(contains(kob, "base             : ref(world)")) << kob;
  EXPECT_FALSE(contains(kob, "ref(base)")) << kob;
  EXPECT_FALSE(contains(kob, "\nf2  coor_sys")) << kob;
  size_t g1 = 0;
  for (size_t at = kob.find("\ng1  coor_sys"); at != std::string::npos;
       at = kob.find("\ng1  coor_sys", at + 1))
    ++g1;
  EXPECT_EQ(g1, 1u) << kob;
  // The copies keep the comment line in front of the source.
  EXPECT_TRUE(contains(kob, "// the global frame\nCopy_of_world  coor_sys")) << kob;
  EXPECT_TRUE(contains(kob, "// the global frame\ncopy2  coor_sys")) << kob;
  // The value set by path is written.
  EXPECT_TRUE(contains(kob, "origin           : struct(x: 25.0 mm")) << kob;
  const std::string cmf = folder_.read("out.cmf");
  EXPECT_TRUE(contains(cmf, "COMMAND OBJECT world get_coor_sys () aim")) << cmf;
  EXPECT_TRUE(contains(cmf, "( base : ref(world)) get_cs")) << cmf;
  EXPECT_TRUE(contains(cmf, "( base : ref(world)) Copy_of_get_cs")) << cmf;
  EXPECT_FALSE(contains(cmf, "Tmp_copy")) << cmf;
}

}  // namespace
}  // namespace vexil::runtest
