// End-to-end runs of get_currents with the automatic convergence: the trial
// currents file each convergence takes is given back when the convergence
// ends, whether it succeeds or fails and whether the trial currents stayed in
// memory or were written to it, so that between the commands only the
// object's currents file stands, and a run of more get_currents than the
// table of the run's own files has places (1024) goes to its end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGetCurrents = "command object po_main get_currents (source: sequence(ref(feed)))\n";

// The paraboloid of the convergence run at 1 GHz (two wavelengths across): a
// get_currents of a few milliseconds.
std::string small_model() {
  std::string kob = read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "po_convergence.kob");
  const std::string from = "sequence(10 GHz)";
  const auto at = kob.find(from);
  if (at != std::string::npos) kob.replace(at, from.size(), "sequence(1 GHz)");
  return kob;
}

class TrialFiles : public RunFolderTest {
 protected:
  TrialFiles() : RunFolderTest("po_trial_files") {}
  // The command that lists the run's files of the moment (temporary, partial
  // and writers' temporary files) into listing number n (grep finding none is
  // no failure of the command).
  static std::string list_command(int n) {
    return "system ls -a | grep -E '^tmp_|\\.partial|\\.tmp' > " + listing_name(n) + " || true\n";
  }
  static std::string listing_name(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "standing_%04d.txt", n);
    return name;
  }
  // The names listing n holds, "missing" when the command did not run.
  std::vector<std::string> listing(int n) const {
    if (!folder_.exists(listing_name(n))) return {"missing"};
    std::istringstream in(folder_.read(listing_name(n)));
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) names.push_back(line);
    return names;
  }
};

// 1100 get_currents of one object in one command file (more than the table
// of the run's files has places), the files listed after every hundredth:
// only the currents file (tmp_0001; tmp_0000 is the trials' name) stands, the
// run ends with exit status 0 and leaves nothing.
TEST_F(TrialFiles, ASweepOfGetCurrentsKeepsNoTrialFile) {
  constexpr int kRuns = 1100, kEvery = 100;
  folder_.write("po.kob", small_model());
  std::string cmf = "files read all po.kob\n";
  for (int i = 1; i <= kRuns; ++i) {
    cmf += kGetCurrents;
    if (i % kEvery == 0) cmf += list_command(i);
  }
  folder_.write("run.cmf", cmf + "quit\n");
  const RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 600);
  EXPECT_EQ(finding(r), "");
  EXPECT_EQ(r.exit_status, 0) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
  EXPECT_EQ(count_of(r.out, " Calculating currents."), kRuns);
  for (int i = kEvery; i <= kRuns; i += kEvery) {
    EXPECT_EQ(listing(i), std::vector<std::string>{"tmp_0001"}) << "after get_currents " << i;
  }
  EXPECT_EQ(run_files_left(folder_.path()), std::vector<std::string>{});
}

// Five get_currents of the example's PO+PTD object, the files listed after
// each; and five of the small model with the trial currents over the memory
// budget (VEXIL_CURRENTS_MEMORY_MB), so that every trial writes them to its
// file through a partial file: after each, the currents file alone.
TEST_F(TrialFiles, EachGetCurrentsGivesItsTrialFileBack) {
  if (std::getenv("VEXIL_CURRENTS_MEMORY_MB") != nullptr) GTEST_SKIP() << "the environment sets the budget";
  struct Row {
    const char* what;
    std::string kob;
    const char* object;
    const char* budget_mb;  // nullptr: the default budget
  } rows[] = {
      {"the example's dish_po_ptd", read_file(fs::path(VEXIL_SOURCE_DIR) / "examples" / "example.kob"),
       "dish_po_ptd", nullptr},
      {"streamed trial currents", small_model(), "po_main", "0.002"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (int i = 1; i <= 5; ++i) fs::remove(folder_.path() / listing_name(i));
    folder_.write("po.kob", row.kob);
    std::string cmf = "files read all po.kob\n";
    for (int i = 1; i <= 5; ++i) {
      cmf += std::string("command object ") + row.object + " get_currents (source: sequence(ref(feed)))\n" +
             list_command(i);
    }
    folder_.write("run.cmf", cmf + "quit\n");
    if (row.budget_mb != nullptr) ::setenv("VEXIL_CURRENTS_MEMORY_MB", row.budget_mb, 1);
    const RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 300);
    ::unsetenv("VEXIL_CURRENTS_MEMORY_MB");
    EXPECT_EQ(finding(r), "");
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_EQ(count_of(r.out, " Calculating currents."), 5);
    for (int i = 1; i <= 5; ++i) {
      EXPECT_EQ(listing(i), std::vector<std::string>{"tmp_0001"}) << "after get_currents " << i;
    }
    EXPECT_EQ(run_files_left(folder_.path()), std::vector<std::string>{});
  }
}

// A convergence that fails in its first trial (the feed's frequency object
// is not the PO object's) at the prompt, where the session goes on: no trial
// file stands after it, and the next get_currents of a sound object works.
TEST_F(TrialFiles, AFailedConvergenceGivesItsTrialFileBack) {
  std::string kob = small_model();
  kob += "freq_other  frequency (frequency_list: sequence(1 GHz))\n"
         "feed_other  simple_tapered_pattern (frequency: ref(freq_other), coor_sys: ref(feed_cs), "
         "taper_angle: 53.130102354155987, taper: sequence(-12, -12), polarisation: linear_x)\n";
  folder_.write("po.kob", kob);
  const std::string input = "files read all po.kob\n"
                            "command object po_main get_currents (source: sequence(ref(feed_other)))\n" +
                            list_command(1) + kGetCurrents + list_command(2) + "quit\n";
  const RunResult r = run_vexil({}, folder_.path(), input);
  ASSERT_FALSE(r.timed_out);
  EXPECT_TRUE(contains(r.out, "Inconsistent frequency reference in source and target objects")) << r.out;
  EXPECT_EQ(count_of(r.out, " Calculating currents."), 1) << r.out;
  EXPECT_EQ(listing(1), std::vector<std::string>{});
  EXPECT_EQ(listing(2), std::vector<std::string>{"tmp_0001"});
  EXPECT_EQ(run_files_left(folder_.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace vexil::runtest
