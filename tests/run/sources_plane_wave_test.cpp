// End-to-end runs of vexil9 with plane waves: an object file with a frequency,
// coordinate systems and plane waves gives the golden echo lines in the result
// file; a zero aperture radius is refused with exit status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

class PlaneWaveRun : public RunFolderTest {
 protected:
  PlaneWaveRun() : RunFolderTest("plane_wave_run") {}
  RunResult run(const std::string& kob) {
    folder_.write("waves.kob", kob);
    folder_.write("run.cmf", "files read all waves.kob\nquit\n");
    return run_vexil({"run.cmf"}, folder_.path());
  }
};

TEST_F(PlaneWaveRun, EchoLinesMatchTheGoldenFile) {
  const fs::path data = fs::path(VEXIL_TEST_DATA) / "run" / "data";
  const RunResult r = run(read_file(data / "plane_waves.kob"));
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
  const std::string out = folder_.read("vexil.out");
  const auto from = out.find("  Reading kob-file: waves.kob");
  const auto to = out.find(" Total time was ");
  ASSERT_NE(from, std::string::npos) << out;
  ASSERT_NE(to, std::string::npos) << out;
  EXPECT_EQ(out.substr(from, to - from), read_file(data / "plane_waves.golden"));
}

TEST_F(PlaneWaveRun, ZeroApertureRadiusIsRefused) {
  const RunResult r = run(
      "freq frequency (frequency_list: sequence(10 GHz))\n"
      "cs coor_sys ()\n"
      "pw plane_wave (frequency: ref(freq), coor_sys: ref(cs), aperture_radius: 0 m)\n");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, " ERROR: Message from object pw:\n")) << r.out;
  EXPECT_TRUE(contains(r.out, " aperture_radius must be greater than zero in object:\n")) << r.out;
}

}  // namespace
}  // namespace vexil::runtest
