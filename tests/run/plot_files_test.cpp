// End-to-end plot files: a command file on an object file with three
// coordinate systems, a coordinate-system plot and plot-settings objects
// writes xyz, ogl and DXF files equal to their golden files and the golden
// echo in the result file; the ogl file read back holds every axis tip and
// arrow head where the systems' own axes put them.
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

class PlotFiles : public RunFolderTest {
 protected:
  PlotFiles() : RunFolderTest("plot_files") {}
  RunResult run(const std::string& commands) {
    folder_.write("model.kob", read_file(data_ / "plot_model.kob"));
    folder_.write("run.cmf", "files read all model.kob\n" + commands + "quit\n");
    RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 60);
    EXPECT_FALSE(r.timed_out);
    return r;
  }
  const fs::path data_ = fs::path(VEXIL_TEST_DATA) / "run" / "data";
};

TEST_F(PlotFiles, CommandsWriteTheGoldenFiles) {
  const RunResult r = run(
      "command object xyz_settings get_xyz_plot (plot_objects: sequence(ref(axes)))\n"
      "command object ogl_settings get_ogl_plot ()\n"
      "command object dxf_settings obsolete_get_dxf_plot ()\n");
  ASSERT_EQ(r.exit_status, 0) << r.out;
  for (const char* file : {"axes.xyz", "axes.ogl", "axes.dxf"})
    EXPECT_EQ(folder_.read(file), read_file(data_ / (std::string("plot_") + file))) << file;
  EXPECT_EQ(echo_section(folder_.read("vexil.out"), "*** Object name:  axes", "END OF TASKS"),
            read_file(data_ / "plot_echo.golden"));
}

// Plot settings without any plot object: the plot file holds its header and
// trailer, and the run succeeds.
TEST_F(PlotFiles, SettingsAloneWriteAnEmptyPlotFile) {
  folder_.write("only.kob", "only plot_settings (file_name: \"empty.ogl\")\n");
  folder_.write("run.cmf", "files read all only.kob\ncommand object only get_ogl_plot ()\nquit\n");
  const RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 60);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
  EXPECT_EQ(folder_.read("empty.ogl"),
            "KALMO-XYZ_PLOT-V3.0\n  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00"
            "  0.000000E+00  0.000000E+00  50   0\n");
}

// Each axis tip at o + L axis; each arrow head of length h and half width 0.2 h.
TEST_F(PlotFiles, OglFileHoldsTheAxesOfEverySystem) {
  const RunResult r = run("command object ogl_settings get_ogl_plot ()\n");
  ASSERT_EQ(r.exit_status, 0) << r.out;
  std::istringstream in(folder_.read("axes.ogl"));
  std::vector<std::array<double, 3>> points;
  std::vector<int> pens;
  std::string line;
  std::getline(in, line);
  ASSERT_EQ(line, "KALMO-XYZ_PLOT-V3.0");
  for (bool label = false; std::getline(in, line);) {
    if (label) {
      label = false;
      continue;
    }
    ASSERT_EQ(line.size(), 92u) << line;
    points.push_back({std::stod(line.substr(0, 14)), std::stod(line.substr(14, 14)),
                      std::stod(line.substr(28, 14))});
    pens.push_back(std::stoi(line.substr(84, 4)));
    label = std::stoi(line.substr(88, 4)) == -1;
  }
  using V = std::array<double, 3>;
  struct System {
    V o, x, y, z;
  };
  // The model's systems in global axes: rotated is (0, 0, 1) in shifted, turned 90 degrees.
  const System systems[3] = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                             {{1, 2, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                             {{1, 2, 1}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
  const double L = 0.5, h = 0.1, w = 0.2 * h;
  ASSERT_EQ(points.size(), 3u * 3 * 18 + 1);  // per axis 2 + 6 + 10 vertex lines, one trailer
  EXPECT_EQ(pens.back(), 50);
  for (int s = 0; s < 3; ++s) {
    const System& sys = systems[s];
    const V* axes[3][3] = {{&sys.x, &sys.y, &sys.z}, {&sys.y, &sys.z, &sys.x}, {&sys.z, &sys.x, &sys.y}};
    for (int k = 0; k < 3; ++k) {
      const std::size_t at = 18 * (3 * s + k);
      const V& a = *axes[k][0];
      const V& b = *axes[k][1];
      const V& c = *axes[k][2];
      for (int i = 0; i < 3; ++i) {
        // E14.6 values: 1e-6 relative to the coordinates' size.
        const double tip = sys.o[i] + L * a[i];
        const double base = sys.o[i] + (L - h) * a[i];
        EXPECT_NEAR(points[at][i], sys.o[i], 3e-6);
        EXPECT_NEAR(points[at + 1][i], tip, 3e-6) << "system " << s << " axis " << k;
        EXPECT_NEAR(points[at + 2][i], tip, 3e-6);
        EXPECT_NEAR(points[at + 3][i], base - w * b[i], 3e-6);
        EXPECT_NEAR(points[at + 4][i], base + w * b[i], 3e-6);
        EXPECT_NEAR(points[at + 6][i], base - w * c[i], 3e-6);
        EXPECT_NEAR(points[at + 7][i], base + w * c[i], 3e-6);
      }
      EXPECT_EQ(pens[at], 3);
      EXPECT_EQ(pens[at + 2], 33);
    }
  }
}

}  // namespace
}  // namespace vexil::runtest
