// End-to-end runs of vexil9 with rim objects: an object file with elliptical
// and rectangular rims gives the golden echo lines in the result file; rims
// never given their size are accepted (incomplete, exit status 0); a half axis
// of zero is refused with its message and exit status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// Runs a private copy of vexil9 with the kernel's current class definitions.
class RimRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(vexil9_exe().empty()) << "vexil9 not built";
    bin_.provide_private_vexil9("class    rim ", data_ / "rim_objects.kob");
  }
  RunResult run(const std::string& kob) {
    work_.write("rims.kob", kob);
    work_.write("run.cmf", "files read all rims.kob\nquit\n");
    RunResult r = run_vexil({"run.cmf"}, work_.path(), "", 60, bin_.file("vexil9"));
    EXPECT_FALSE(r.timed_out);
    return r;
  }
  // The result file from the reading of the object file up to the total time.
  std::string echo() {
    const std::string out = work_.read("vexil.out");
    const auto from = out.find("  Reading kob-file: rims.kob");
    const auto to = out.find(" Total time was ");
    if (from == std::string::npos || to == std::string::npos) return "missing section:\n" + out;
    return out.substr(from, to - from);
  }
  const fs::path data_ = fs::path(VEXIL_TEST_DATA) / "run" / "data";
  RunFolder bin_{"rim_bin"};
  RunFolder work_{"rim_work"};
};

TEST_F(RimRun, EllipticalAndRectangularRimsGiveTheGoldenEchoLines) {
  const RunResult r = run(read_file(data_ / "rim_objects.kob"));
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
  EXPECT_FALSE(contains(r.out, "Foreign object")) << r.out;
  EXPECT_EQ(echo(), read_file(data_ / "rim_echo.golden"));
}

TEST_F(RimRun, NonPositiveSizesAreRefused) {
  struct Case { const char* object; const char* reason; } cases[] = {
      {"r elliptical_rim (half_axis: struct(x: 1 m, y: 0 m))", "Half_axis must be greater than zero:"},
      {"r rectangular_rim (side_lengths: struct(x: -2 m, y: 1 m))",
       "Side lengths must be greater than zero in object:"},
  };
  for (const Case& c : cases) {
    const RunResult r = run(std::string(c.object) + "\n");
    EXPECT_EQ(r.exit_status, 1) << c.object << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, " ERROR: Message from object r:\n " + std::string(c.reason) + "\n"))
        << r.out;
  }
}

}  // namespace
}  // namespace vexil::runtest
