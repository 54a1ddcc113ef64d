// End-to-end source plots: a command file on an object file with a simple
// tapered feed and a plane wave, a feed plot with both spheres, the feed drawn
// as a conical horn and a plane-wave plot writes xyz, ogl and DXF files equal
// to their golden files and the golden set echo; the obsolete frequency_index
// warns; the ogl file read back holds the horn where its lengths put it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

class SourcePlotFiles : public RunFolderTest {
 protected:
  SourcePlotFiles() : RunFolderTest("source_plot_files") {}
  RunResult run(const std::string& commands) {
    folder_.write("model.kob", read_file(data_ / "source_plot_model.kob"));
    folder_.write("run.cmf", "files read all model.kob\n" + commands + "quit\n");
    RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 60);
    EXPECT_FALSE(r.timed_out);
    return r;
  }
  const fs::path data_ = fs::path(VEXIL_TEST_DATA) / "run" / "data";
};

TEST_F(SourcePlotFiles, CommandsWriteTheGoldenFilesAndEcho) {
  const RunResult r = run(
      "command object xyz_settings get_xyz_plot (plot_objects: sequence(ref(feeds), ref(horn),"
      " ref(waves)))\n"
      "command object ogl_settings get_ogl_plot (plot_objects: sequence(ref(feeds), ref(horn),"
      " ref(waves)))\n"
      "command object dxf_settings obsolete_get_dxf_plot (plot_objects: sequence(ref(feeds),"
      " ref(horn), ref(waves)))\n");
  ASSERT_EQ(r.exit_status, 0) << r.out;
  for (const char* file : {"sources.xyz", "sources.ogl", "sources.dxf"})
    EXPECT_EQ(folder_.read(file), read_file(data_ / (std::string("source_plot_") + file))) << file;
  EXPECT_EQ(echo_section(folder_.read("vexil.out"), "*** Object name:  feeds",
                         "*** Object name:  xyz_settings"),
            read_file(data_ / "source_plot_echo.golden"));
  const std::string log = folder_.read("vexil.log");
  EXPECT_TRUE(contains(log, "The attribute frequency_index is obsolete")) << log;
  EXPECT_FALSE(contains(log, "ERROR")) << log;
}

// The horn (front radius 0.05 at z = -0.1, radius 0.01 at z = -0.3 in the
// feed's system) in the ogl file: every vertex of its rings.
TEST_F(SourcePlotFiles, OglFileHoldsTheHornAlongTheFeedAxis) {
  const RunResult r =
      run("command object ogl_settings get_ogl_plot (plot_objects: sequence(ref(horn)))\n");
  ASSERT_EQ(r.exit_status, 0) << r.out;
  std::istringstream in(folder_.read("sources.ogl"));
  std::string line;
  std::getline(in, line);
  ASSERT_EQ(line, "KALMO-XYZ_PLOT-V3.0");
  int front = 0, middle = 0;
  while (std::getline(in, line)) {
    if (line.size() != 92) continue;
    const int pen = std::stoi(line.substr(84, 4));
    if (pen == 50) continue;  // trailer
    const double gx = std::stod(line.substr(0, 14)), gy = std::stod(line.substr(14, 14)),
                 gz = std::stod(line.substr(28, 14));
    const double x = gy, y = -gx, z = gz - 0.5;
    const double rho = std::hypot(x, y);
    if (rho < 1e-9) continue;  // label at the origin
    if (std::fabs(z + 0.1) < 1e-6) {
      EXPECT_NEAR(rho, 0.05, 1e-6) << line;
      ++front;
    } else {
      EXPECT_NEAR(z, -0.3, 1e-6) << line;
      EXPECT_NEAR(rho, 0.01, 1e-6) << line;
      ++middle;
    }
  }
  EXPECT_GT(front, 16);
  EXPECT_GT(middle, 16);
}

}  // namespace
}  // namespace vexil::runtest
