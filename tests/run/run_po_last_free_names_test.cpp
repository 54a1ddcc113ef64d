// End-to-end runs of get_currents in a folder where the user's files take all
// temporary names but the last one or two: the convergence's trial file and
// the object's currents file each need a name of their own. When the one
// the currents file needs is not free, the command is refused saying that no
// name is free, and a currents file the object already has stays as it was;
// the trials never fall back on writing that file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/lsi_capture.hpp"
#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNoneFree = "No temporary file name is free in this folder (tmp_0000 to tmp_9999 are taken)";
constexpr const char* kRefusal = "Not able to get currents No temporary file for the currents: ";

std::string temp_name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "tmp_%04d", i);
  return name;
}

std::string users_text(int i) { return "the user's file " + std::to_string(i) + "\n"; }

// The paraboloid of the convergence run at 1 GHz: a get_currents of a few
// milliseconds.
std::string small_model() {
  std::string kob = read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "po_convergence.kob");
  const std::string from = "sequence(10 GHz)";
  const auto at = kob.find(from);
  if (at != std::string::npos) kob.replace(at, from.size(), "sequence(1 GHz)");
  return kob;
}

constexpr const char* kGetCurrents = "command object po_main get_currents (source: sequence(ref(feed)))\n";

class LastFreeNames : public RunFolderTest {
 protected:
  LastFreeNames() : RunFolderTest("po_last_free_names") {}
  // The user's files under every name below first_free.
  void take_names_below(int first_free) {
    for (int i = 0; i < first_free; ++i) folder_.write(temp_name(i), users_text(i));
    folder_.write("po.kob", small_model());
  }
  int users_files_changed(int users) const {
    int changed = 0;
    for (int i = 0; i < users; ++i) changed += folder_.read(temp_name(i)) == users_text(i) ? 0 : 1;
    return changed;
  }
};

// One name free: the trials take it, and the currents file, which needs a
// second, is refused with the words of a folder without a free name (not the
// system's "File exists" of the last name tried).
TEST_F(LastFreeNames, TheCurrentsFileFindingNoNameSaysSo) {
  take_names_below(9999);
  folder_.write("run.cmf", std::string("files read all po.kob\n") + kGetCurrents + "quit\n");
  const RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 120);
  EXPECT_EQ(finding(r), "") << r.out;
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_EQ(count_of(r.out, " Calculating currents."), 1) << r.out;
  EXPECT_TRUE(contains(vexil::test::joined_words(r.out), std::string(kRefusal) + kNoneFree)) << r.out;
  EXPECT_FALSE(contains(r.out, "File exists")) << r.out;
  EXPECT_EQ(users_files_changed(9999), 0);
  EXPECT_FALSE(folder_.exists(temp_name(9999)));  // the trial file given back
}

// The object's currents file stands (tmp_9999, from a first get_currents) and
// the user has taken the trials' name (tmp_9998) since: a second get_currents
// at the prompt finds no name for its trials and is refused with the reason,
// before any trial, the currents file byte for byte as it was.
TEST_F(LastFreeNames, NoTrialFileNoTrials) {
  take_names_below(9998);
  const std::string input = std::string("files read all po.kob\n") + kGetCurrents +
                            "system cp tmp_9999 first.cur && echo 'the user again' > tmp_9998\n" + kGetCurrents +
                            "system cp tmp_9999 second.cur\nquit\n";
  const RunResult r = run_vexil({}, folder_.path(), input);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(finding(r), "") << r.out;
  EXPECT_EQ(count_of(r.out, " Calculating currents."), 1) << r.out;
  EXPECT_EQ(count_of(vexil::test::joined_words(r.out), std::string(kRefusal) + kNoneFree), 1) << r.out;
  EXPECT_EQ(count_of(r.out, "The 'get_currents' command failed due to errors."), 1) << r.out;
  ASSERT_TRUE(folder_.exists("first.cur"));
  ASSERT_TRUE(folder_.exists("second.cur"));
  EXPECT_GT(folder_.read("first.cur").size(), 1000u);
  EXPECT_TRUE(folder_.read("first.cur") == folder_.read("second.cur"));
  EXPECT_EQ(folder_.read(temp_name(9998)), "the user again\n");
  EXPECT_EQ(users_files_changed(9998), 0);
  EXPECT_FALSE(folder_.exists(temp_name(9999)));  // the currents file, removed at the end of the run
}

}  // namespace
}  // namespace vexil::runtest
