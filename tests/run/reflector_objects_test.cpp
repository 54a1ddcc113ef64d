// End-to-end runs of vexil9 with reflectors: an object file with a coordinate
// system, a paraboloid, an elliptical and a rectangular rim and reflectors with
// and without a centre hole gives the golden echo lines in the result file and
// one warning for the hole that reaches the rim.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// Runs a private copy of vexil9 with the kernel's current class definitions.
class ReflectorRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(vexil9_exe().empty()) << "vexil9 not built";
    bin_.provide_private_vexil9("class    reflector ", data_ / "reflector_objects.kob");
  }
  const fs::path data_ = fs::path(VEXIL_TEST_DATA) / "run" / "data";
  RunFolder bin_{"reflector_bin"};
  RunFolder work_{"reflector_work"};
};

TEST_F(ReflectorRun, ReflectorsGiveTheGoldenEchoLines) {
  work_.write("reflectors.kob", read_file(data_ / "reflector_objects.kob"));
  work_.write("run.cmf", "files read all reflectors.kob\nquit\n");
  const RunResult r = run_vexil({"run.cmf"}, work_.path(), "", 60, bin_.file("vexil9"));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
  EXPECT_FALSE(contains(r.out, "Foreign object")) << r.out;
  EXPECT_EQ(count_of(r.out, " WARNING: Message from object holed:\n"
                            " Reflector centre hole must be smaller than the reflector rim\n"),
            1)
      << r.out;
  const std::string out = work_.read("vexil.out");
  const auto from = out.find("  Reading kob-file: reflectors.kob");
  const auto to = out.find(" Total time was ");
  ASSERT_NE(from, std::string::npos) << out;
  ASSERT_NE(to, std::string::npos) << out;
  EXPECT_EQ(out.substr(from, to - from), read_file(data_ / "reflector_echo.golden"));
}

}  // namespace
}  // namespace vexil::runtest
