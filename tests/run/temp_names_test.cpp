// End-to-end runs in folders where the user's files take every temporary
// name tmp_0000 to tmp_9999: each writer that needs such a name (a cut or a
// grid written beside its target, the trial currents of get_currents, the
// object file of FILES WRITE) refuses its command saying that no temporary
// name is free, not that the path is wrong, and the user's files stay as they
// were.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/lsi_capture.hpp"
#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNoneFree = "No temporary file name is free in this folder (tmp_0000 to tmp_9999 are taken)";

std::string temp_name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "tmp_%04d", i);
  return name;
}

std::string users_text(int i) { return "the user's file " + std::to_string(i) + "\n"; }

class TempNames : public RunFolderTest {
 protected:
  TempNames() : RunFolderTest("temp_names") {}
  void SetUp() override {
    RunFolderTest::SetUp();
    fs::create_directory(folder_.path() / "sub");
    for (const char* sub : {"", "sub/"})
      for (int i = 0; i <= 9999; ++i) folder_.write(sub + temp_name(i), users_text(i));
    folder_.write("m.kob", read_file(fs::path(VEXIL_SOURCE_DIR) / "examples" / "example.kob") +
                               "sub_pattern  spherical_cut (coor_sys: ref(feed_cs), theta_range: struct(start: "
                               "-180, end: 180, np: 37), phi_range: struct(start: 0, end: 90, np: 2), "
                               "file_name: \"sub/feed.cut\")\n");
  }
  // Every user's file as written (the first users of them here), and no
  // other file of the run's kinds.
  void expect_users_files_untouched(const std::string& what, int users = 10000) const {
    for (const char* sub : {"", "sub/"}) {
      const int here = *sub == '\0' ? users : 10000;
      int changed = 0;
      for (int i = 0; i < here; ++i) changed += folder_.read(sub + temp_name(i)) == users_text(i) ? 0 : 1;
      EXPECT_EQ(changed, 0) << what << ": files changed in '" << sub << "'";
      EXPECT_EQ(run_files_left(folder_.path() / sub).size(), static_cast<std::size_t>(here)) << what;
    }
  }
};

TEST_F(TempNames, NoFreeNameIsSaidAsSuch) {
  struct Row {
    const char* what;
    const char* command;
    std::string said;  // the refusal, its words joined
  } rows[] = {
      {"a cut", "command object feed_pattern get_field (source: sequence(ref(feed)))\n",
       std::string("Message from object feed_pattern: ") + kNoneFree + " Could not open file: feed_pattern.cut"},
      {"a cut in another folder", "command object sub_pattern get_field (source: sequence(ref(feed)))\n",
       std::string("Message from object sub_pattern: ") + kNoneFree + " Could not open file: sub/feed.cut"},
      {"a grid", "command object beam_grid get_field (source: sequence(ref(feed)))\n",
       std::string("Message from object beam_grid: ") + kNoneFree + " Could not open file: beam_grid.grd"},
      {"the trial currents", "command object dish_po_ptd get_currents (source: sequence(ref(feed)))\n",
       std::string("Not able to get currents No temporary file for the currents: ") + kNoneFree},
      {"an object file", "files write all w.kob\n",
       std::string("Failed to write file w.kob: no temporary file: ") + kNoneFree},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    folder_.write("run.cmf", std::string("files read all m.kob\n") + row.command + "quit\n");
    const RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 120);
    EXPECT_EQ(finding(r), "") << r.out;
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_TRUE(contains(vexil::test::joined_words(r.out), row.said)) << r.out;
    EXPECT_FALSE(contains(r.out, "Path does not exist or file is write-protected.")) << r.out;
    EXPECT_FALSE(contains(r.out, "File exists")) << r.out;
    expect_users_files_untouched(row.what);
  }
}

// Two names left free (tmp_9998 and tmp_9999): the convergence's trial file
// takes one, the currents file the other, and the trial file given back
// leaves its name to the cut written from the currents.
TEST_F(TempNames, TheTrialsNameIsFreeAgainForTheCut) {
  for (int i : {9998, 9999}) fs::remove(folder_.path() / temp_name(i));
  folder_.write("run.cmf", "files read all m.kob\n"
                           "command object dish_po_ptd get_currents (source: sequence(ref(feed)))\n"
                           "command object reflector_cuts get_field (source: sequence(ref(dish_po_ptd)))\nquit\n");
  const RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 300);
  EXPECT_EQ(finding(r), "") << r.out;
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_TRUE(contains(folder_.read("reflector_cuts.cut"), "Offset reflector, PO + PTD, 30 GHz"));
  expect_users_files_untouched("currents and cut", 9998);
}

}  // namespace
}  // namespace vexil::runtest
