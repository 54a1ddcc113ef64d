// End-to-end ray and plate plots over a plate model: the three ray plot
// classes write plot files and ray data files equal to their golden files
// (three records a ray, rewritten by every drawing), their set echo equals
// the golden text (values as written, their leading blanks kept) with the
// refusals of too few range elements and an empty window; a fan given only its window draws one ray along each feed's z axis;
// a ray file on a device is refused and fails the command. The plate plot writes
// its golden xyz, ogl and DXF files, and its box sets the plot size.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "basic/units_constants.hpp"
#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// Vertex lines of a text plot file: position and pen.
struct Vertex {
  double x = 0, y = 0, z = 0;
  int pen = 0;
};
std::vector<Vertex> vertices(const std::string& text) {
  std::vector<Vertex> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (l.size() != 92) continue;
    out.push_back({std::stod(l.substr(0, 14)), std::stod(l.substr(14, 14)),
                   std::stod(l.substr(28, 14)), std::stoi(l.substr(84, 4))});
  }
  return out;
}

class RayPlotFiles : public RunFolderTest {
 protected:
  RayPlotFiles() : RunFolderTest("ray_plot_files") {}
  RunResult run(const std::string& model, const std::string& commands) {
    for (const char* f : {"ray_plot_model.kob", "ray_plot_refused.kob", "ray_plot_later.kob",
                          "plate_plot_model.kob"})
      folder_.write(f, read_file(data_ / f));
    folder_.write("run.cmf", "files read all " + model + "\n" + commands + "quit\n");
    RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 60);
    EXPECT_FALSE(r.timed_out);
    return r;
  }
  const fs::path data_ = fs::path(VEXIL_TEST_DATA) / "run" / "data";
};

TEST_F(RayPlotFiles, CommandsWriteTheGoldenFilesAndEcho) {
  const std::string all = "(plot_objects: sequence(ref(feed_rays), ref(wave_rays), ref(system_rays)))\n";
  // The ray files are written anew by each drawing; the refused input comes
  // last, its FATAL ends the run.
  const RunResult r = run("ray_plot_model.kob",
                          "command object xyz_settings get_xyz_plot " + all +
                              "command object dxf_settings obsolete_get_dxf_plot " + all +
                              "command object xyz_settings add_xyz_plot " + all +
                              "files read all ray_plot_refused.kob\n");
  EXPECT_EQ(r.exit_status, 1) << r.out;
  // Values within 1e-9 (hit points carry rounding noise about 0); the DXF
  // file writes its reals in as many digits as they need.
  for (const std::string file : {"rays.xyz", "rays.dxf", "feed_rays.txt", "system_rays.txt"})
    EXPECT_EQ(golden_difference(folder_.read(file), read_file(data_ / ("ray_plot_" + file)), 1e-9,
                                !file.ends_with(".dxf")),
              "")
        << file;
  const std::string result = folder_.read("vexil.out");
  EXPECT_EQ(echo_section(result, "*** Object name:  feed_rays", "*** Object name:  xyz_settings") +
                echo_section(result, "*** Object name:  short_theta", "END OF TASKS"),
            read_file(data_ / "ray_plot_echo.golden"));
  const std::string log = folder_.read("vexil.log");
  EXPECT_NE(log.find("Invalid theta range"), std::string::npos);
  EXPECT_NE(log.find("Invalid ray path range"), std::string::npos);
  EXPECT_NE(log.find("Invalid rho_range"), std::string::npos);
}

TEST_F(RayPlotFiles, DefaultFanAndAFullDevice) {
  RunResult r = run("ray_plot_model.kob",
                    "files read all ray_plot_later.kob\n"
                    "command object xyz_settings get_xyz_plot (plot_objects: sequence(ref(fresh_rays)))\n");
  ASSERT_EQ(r.exit_status, 0) << r.out;
  // One ray from the feed's phase centre (its origin) along its z axis (down), 0.5 m.
  const std::vector<Vertex> v = vertices(folder_.read("rays.xyz"));
  ASSERT_EQ(v.size(), 3u);  // label, ray start, ray end
  EXPECT_DOUBLE_EQ(v[1].z, 1.0);
  EXPECT_DOUBLE_EQ(v[2].z, 0.5);
  EXPECT_DOUBLE_EQ(v[2].x, 0.0);

  r = run("ray_plot_model.kob",
          "files read all ray_plot_later.kob\n"
          "command object xyz_settings get_xyz_plot (plot_objects: sequence(ref(full_rays)))\n");
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_NE(folder_.read("vexil.log").find("The file /dev/full is a device, not a regular file"),
            std::string::npos);
}

TEST_F(RayPlotFiles, PlatePlotGoldenFilesAndPlotSize) {
  const std::string objects = "(plot_objects: sequence(ref(plates), ref(axes)))\n";
  const RunResult r = run("plate_plot_model.kob",
                          "command object xyz_settings get_xyz_plot " + objects +
                              "command object ogl_settings get_ogl_plot " + objects +
                              "command object dxf_settings obsolete_get_dxf_plot " + objects);
  ASSERT_EQ(r.exit_status, 0) << r.out;
  for (const char* file : {"plates.xyz", "plates.ogl", "plates.dxf"})
    EXPECT_EQ(folder_.read(file), read_file(data_ / (std::string("plate_plot_") + file))) << file;
  // The plate's box (4 m along global y, 3 m along global z) and the axes'
  // origin 0.5 m beside it give the plot size, and the automatic axes are
  // nice_number(0.12 x size) long.
  // The x axis is drawn first: origin (1, 2, 3), tip along global y.
  const std::vector<Vertex> v = vertices(folder_.read("plates.xyz"));
  std::size_t k = 0;
  while (k + 1 < v.size() && !(v[k].x == 1.0 && v[k].y == 2.0 && v[k].z == 3.0 && v[k].pen == 3)) ++k;
  ASSERT_LT(k + 1, v.size());
  EXPECT_NEAR(v[k + 1].y - 2.0, basic::nice_number(0.12 * std::sqrt(0.25 + 16.0 + 9.0)), 1e-6);
}

}  // namespace
}  // namespace vexil::runtest
