// End-to-end reflector plots: a command file on an object file with two
// paraboloid reflectors in a shifted and turned system (an elliptical rim with
// a centre hole, a turned rectangular rim) writes xyz, ogl and DXF plot files
// equal to their golden files (values to rounding); the set echo of the reflector plots, a refused
// on/off word included, equals the golden result text; the xyz file read back
// lies on the surface of each reflector, and the ogl file holds the shading.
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

class ReflectorPlotFiles : public RunFolderTest {
 protected:
  ReflectorPlotFiles() : RunFolderTest("reflector_plot_files") {}
  RunResult run(const std::string& commands) {
    folder_.write("model.kob", read_file(data_ / "reflector_plot_model.kob"));
    folder_.write("refused.kob", read_file(data_ / "reflector_plot_refused.kob"));
    folder_.write("run.cmf", "files read all model.kob\n" + commands + "quit\n");
    RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 60);
    EXPECT_FALSE(r.timed_out);
    return r;
  }
  const fs::path data_ = fs::path(VEXIL_TEST_DATA) / "run" / "data";
};

TEST_F(ReflectorPlotFiles, CommandsWriteTheGoldenFilesAndEcho) {
  // The refused word comes last: its FATAL ends the run after the plots.
  const RunResult r = run(
      "command object xyz_settings get_xyz_plot (plot_objects: sequence(ref(dishes)))\n"
      "command object ogl_settings get_ogl_plot (plot_objects: sequence(ref(dishes)))\n"
      "command object dxf_settings obsolete_get_dxf_plot (plot_objects: sequence(ref(dishes)))\n"
      "files read all refused.kob\n");
  EXPECT_EQ(r.exit_status, 1) << r.out;
  // Coordinates of about 1 m: the xyz and ogl files write 6 digits, the DXF
  // file as many as a value needs; the values within rounding of the golden
  // ones (1e-6, and 1e-12 in the DXF file), layout and texts exactly.
  struct Plot { const char* file; double tolerance; bool fixed_columns; } plots[] = {
      {"dishes.xyz", 1e-6, true}, {"dishes.ogl", 1e-6, true}, {"dishes.dxf", 1e-12, false}};
  for (const Plot& p : plots) {
    EXPECT_EQ(golden_difference(folder_.read(p.file), read_file(data_ / (std::string("reflector_plot_") + p.file)),
                                p.tolerance, p.fixed_columns),
              "")
        << p.file;
  }
  const std::string result = folder_.read("vexil.out");
  EXPECT_EQ(echo_section(result, "*** Object name:  dishes", "*** Object name:  xyz_settings") +
                echo_section(result, "*** Object name:  refused", "END OF TASKS"),
            read_file(data_ / "reflector_plot_echo.golden"));
  EXPECT_TRUE(contains(folder_.read("vexil.log"), "Wrong rim plot definition"));
}

// Every vertex of the xyz file lies on the paraboloid z = (x^2 + y^2) / 4 of
// the reflector frame (origin (0.5, 0, 0.2), x along global y, y along -x).
TEST_F(ReflectorPlotFiles, XyzFileLiesOnTheSurface) {
  const RunResult r =
      run("command object xyz_settings get_xyz_plot (plot_objects: sequence(ref(dishes)))\n");
  ASSERT_EQ(r.exit_status, 0) << r.out;
  std::istringstream in(folder_.read("dishes.xyz"));
  std::string line;
  std::getline(in, line);
  ASSERT_EQ(line, "KALMO-XYZ_PLOT-V2.0");
  int n = 0;
  while (std::getline(in, line)) {
    if (line.size() != 92) continue;
    const double gx = std::stod(line.substr(0, 14)), gy = std::stod(line.substr(14, 14)),
                 gz = std::stod(line.substr(28, 14));
    const double x = gy, y = -(gx - 0.5), z = gz - 0.2;
    EXPECT_NEAR(z, (x * x + y * y) / 4.0, 3e-6) << line;
    ++n;
  }
  EXPECT_GT(n, 400);
}

// The ogl file holds the shaded surfaces: strip vertices (pens 35, 36) and
// boundary elements (33, 32) on the paraboloid, grid lines in the ogl pens.
TEST_F(ReflectorPlotFiles, OglFileHoldsTheShadedSurfaces) {
  const RunResult r =
      run("command object ogl_settings get_ogl_plot (plot_objects: sequence(ref(dishes)))\n");
  ASSERT_EQ(r.exit_status, 0) << r.out;
  std::istringstream in(folder_.read("dishes.ogl"));
  std::string line;
  std::getline(in, line);
  ASSERT_EQ(line, "KALMO-XYZ_PLOT-V3.0");
  std::array<int, 64> pens{};
  while (std::getline(in, line)) {
    if (line.size() != 92) continue;
    const int pen = std::stoi(line.substr(84, 4));
    ++pens[static_cast<std::size_t>(std::min(pen, 63))];
    if (pen != 35 && pen != 36) continue;
    const double gx = std::stod(line.substr(0, 14)), gy = std::stod(line.substr(14, 14)),
                 gz = std::stod(line.substr(28, 14));
    const double x = gy, y = -(gx - 0.5), z = gz - 0.2;
    EXPECT_NEAR(z, (x * x + y * y) / 4.0, 3e-6) << line;
  }
  EXPECT_GT(pens[35], 0);
  EXPECT_GT(pens[36], pens[35]);
  EXPECT_GT(pens[33], 0);
  EXPECT_GT(pens[32], 2 * pens[33]);
  EXPECT_GT(pens[13], 0);
  EXPECT_GT(pens[12], 0);
}

}  // namespace
}  // namespace vexil::runtest
