// End-to-end runs of vexil9 with spherical cut objects: the golden echo lines
// (counts rounded, words echoed lower-cased); refused counts, words and a
// blank reference with exit status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// Each run writes the model text to cuts.kob beside a command file that reads it, then starts
// vexil9 in the fixture's folder. The tests judge the exit status, the printed output and, for the
// golden comparison, vexil.out.
class CutObjectsRun : public RunFolderTest {
 protected:
  CutObjectsRun() : RunFolderTest("cut_objects_run") {}
  RunResult run(const std::string& kob, const std::string& more = "") {
    folder_.write("cuts.kob", kob);
    // Extra commands go between the read and "quit", so they must end with a newline or "quit"
    // would join their last line.
    folder_.write("run.cmf", "files read all cuts.kob\n" + more + "quit\n");
    return run_vexil({"run.cmf"}, folder_.path());
  }
};

TEST_F(CutObjectsRun, EchoLinesMatchTheGoldenFile) {
  const fs::path data = fs::path(VEXIL_TEST_DATA) / "run" / "data";
  const RunResult r = run(read_file(data / "cut_objects.kob"));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
  const std::string out = folder_.read("vexil.out");
  // The compared slice starts at the heading that names cuts.kob and stops before the total time,
  // which varies between runs. Renaming the file in run() therefore means changing the golden file
  // too.
  const auto from = out.find("  Reading kob-file: cuts.kob");
  const auto to = out.find(" Total time was ");
  ASSERT_NE(from, std::string::npos) << out;
  ASSERT_NE(to, std::string::npos) << out;
  EXPECT_EQ(out.substr(from, to - from), read_file(data / "cut_objects.golden"));
}

TEST_F(CutObjectsRun, RefusedInput) {
  // A count of 0.4 is positive but rounds to 0, so it gets the same refusal as -2.5.
  struct Case { const char* attributes; const char* text; } cases[] = {
      {"coor_sys: ref(cs), theta_range: struct(start: 0, end: 180, np: -2.5)", " Invalid theta range"},
      {"coor_sys: ref(cs), theta_range: struct(start: 0, end: 180, np: 0.4)", " Invalid theta range"},
      {"coor_sys: ref(cs), phi_range: struct(start: 0, end: 180, np: 1e12)",
       " The point count of phi_range is too large"},
      {"coor_sys: ref(cs), file_format: binary", "Wrong file_format definition"},
      {"coor_sys: ref()", "Missing value in attribute \"coor_sys\"."},
  };
  for (const Case& c : cases) {
    // The object is named c in each case, which the heading check below relies on.
    const RunResult r = run(std::string("cs coor_sys ()\nc spherical_cut (") + c.attributes + ")\n");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << c.attributes << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, " ERROR: Message from object c:\n")) << r.out;
    EXPECT_TRUE(contains(r.out, c.text)) << c.attributes << "\n" << r.out;
  }
}

}  // namespace
}  // namespace vexil::runtest
