// The ray plots under careless use: a ray data file named after one of the
// run's own files or after the plot file the drawing goes to, and counts of
// rays without bound. Every run must end without a crash or hang; a refused
// one ends with exit status 1 and a message naming the attribute or the file,
// and leaves every old file byte-identical.
//
// VEXIL9_UNDER_TEST names another executable to run the same families on.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "run/run_support.hpp"
#include "run/surfaces_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// A feed and a plane wave 1 m above a plate, looking down; the ray plot of
// each test follows, then the plot settings of the ogl file.
const std::string kModel =
    "glob coor_sys ()\n"
    "above coor_sys (origin: struct(x: 0 m, y: 0 m, z: 1 m), x_axis: struct(x: 1, y: 0, z: 0),\n"
    "  y_axis: struct(x: 0, y: -1, z: 0))\n"
    "freq frequency (frequency_list: sequence(10 GHz))\n"
    "horn simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(above), taper_angle: 20,\n"
    "  taper: sequence(-10, -10))\n"
    "wave plane_wave (frequency: ref(freq), coor_sys: ref(above), aperture_radius: 0.5 m)\n"
    "floor rectangular_plate (coor_sys: ref(glob), corner_1: struct(x: -1 m, y: -1 m, z: 0 m),\n"
    "  corner_2: struct(x: 1 m, y: -1 m, z: 0 m), opp_point: struct(x: 1 m, y: 1 m, z: 0 m))\n"
    "ogl plot_settings (file_name: \"p.ogl\")\n";

const std::string kPlot = "command object ogl get_ogl_plot (plot_objects: sequence(ref(rays)))\n";
const std::string kOldPlot = "old plot file\n";

// A fan of four rays of class cls (point sources or coordinate systems) with
// the given ray file.
std::string fan(const std::string& cls, const std::string& file) {
  const std::string objects = cls == "rays_from_coordinate_systems" ? "objects: sequence(ref(above)), " : "";
  return "rays " + cls + " (" + objects +
         "theta_range: sequence(0, 30, 2), phi_range: sequence(0, 90, 2),\n"
         "  ray_path_range: sequence(0 m, 2 m), file_name: \"" + file + "\")\n";
}

class RayPlotSurfaces : public SurfaceFindings {
 protected:
  // A fresh folder with the definition files, the model with its ray plot
  // and an old plot file.
  static std::unique_ptr<RunFolder> folder(const std::string& rays) {
    auto f = model_folder("ray_surfaces", kModel + rays, "m.kob");
    f->write("p.ogl", kOldPlot);
    return f;
  }
  // The command file the runs write: the model read, the commands, quit.
  static std::string cmf(const std::string& commands) { return "files read all m.kob\n" + commands + "quit\n"; }
  static RunResult run(const RunFolder& f, const std::string& commands) {
    return run_commands(f, commands, 60, "m.kob");
  }
  // A clean end with exit status 1 and every part of the message in the output.
  void expect_refused(const std::string& what, const RunResult& r, const std::vector<std::string>& message) {
    const std::string f = finding(r);
    if (!f.empty()) return note(what, f);
    if (r.exit_status != 1) return note(what, "exit status " + std::to_string(r.exit_status) + ", not 1");
    for (const std::string& part : message)
      if (!contains(r.out + r.err, part)) note(what, "no \"" + part + "\" in\n" + r.out.substr(0, 3000));
  }
  void expect_same(const std::string& what, const RunFolder& f, const std::string& file, const std::string& before) {
    if (f.read(file) != before)
      note(what, file + " changed (" + std::to_string(before.size()) + " -> " +
                     std::to_string(f.read(file).size()) + " bytes)");
  }
};

// A ray file named after the object file read, the command file, the result
// or log file, or the plot file being written is refused before anything is
// written; the plot file keeps its old contents.
TEST_F(RayPlotSurfaces, RayFileMustNotReplaceTheRunsOwnFilesOrThePlotFile) {
  struct Case {
    const char* file;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"m.kob", "is the object file"},     {"run.cmf", "is the command file"},
      {"vexil.out", "is the result file"}, {"vexil.log", "is the log file"},
      {"p.ogl", "is the plot file being written"},
  };
  for (const char* cls : {"rays_from_point_sources", "rays_from_coordinate_systems"}) {
    for (const Case& c : cases) {
      const std::string what = std::string(cls) + " writing its rays to " + c.file;
      auto f = folder(fan(cls, c.file));
      const std::string model = f->read("m.kob");
      const RunResult r = run(*f, kPlot);
      expect_refused(what, r, {c.message, std::string("The file ") + c.file, "rays"});
      expect_same(what, *f, "m.kob", model);
      expect_same(what, *f, "run.cmf", cmf(kPlot));
      expect_same(what, *f, "p.ogl", kOldPlot);
    }
  }
  // The same fan with a file of its own writes it and the plot file.
  auto f = folder(fan("rays_from_point_sources", "rays.txt"));
  const RunResult r = run(*f, kPlot);
  EXPECT_EQ(finding(r), "");
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_NE(f->read("p.ogl"), kOldPlot);
  EXPECT_FALSE(f->read("rays.txt").empty());
}

// Counts of rays beyond the bound are refused when set, naming the attribute
// and the largest count allowed (the message may be wrapped); nothing is drawn
// and the old plot file stays.
TEST_F(RayPlotSurfaces, RayCountsAreBoundedWhenSet) {
  struct Case {
    const char* what;
    std::string rays;
    std::vector<std::string> message;
    std::string commands;  // before the plot
  };
  const std::string window = ", ray_path_range: sequence(0 m, 2 m))\n";
  const std::vector<Case> cases = {
      {"a million azimuths",
       "rays rays_from_point_sources (phi_range: sequence(0, 360, 1e6)" + window,
       {"phi_range", "largest count allowed, 10000"}, ""},
      {"a million polar angles",
       "rays rays_from_point_sources (theta_range: sequence(0, 90, 1e6)" + window,
       {"theta_range", "largest count allowed, 10000"}, ""},
      {"1e12 polar angles from a system",
       "rays rays_from_coordinate_systems (theta_range: sequence(0, 90, 1e12)" + window,
       {"theta_range", "largest count allowed, 10000"}, ""},
      {"a million rings of a plane wave",
       "rays rays_from_plane_waves (rho_range: sequence(0 m, 1 m, 1e6 m)" + window,
       {"rho_range", "largest count allowed, 10000"}, ""},
      {"5000 by 5000 rays",
       "rays rays_from_point_sources (theta_range: sequence(0, 90, 5000), phi_range: sequence(0, 360, 5000)" +
           window,
       {"phi_range", "largest count allowed, 200 with", "points of theta_range"}, ""},
      {"azimuths set later beyond the bound",
       "rays rays_from_coordinate_systems (theta_range: sequence(0, 90, 2000)" + window,
       {"phi_range", "largest count allowed, 500 with", "points of theta_range"},
       "command object rays set (phi_range: sequence(0, 360, 1000))\n"},
      {"rings set later beyond the bound",
       "rays rays_from_plane_waves (phi_range: sequence(0, 360, 400)" + window,
       {"rho_range", "largest count allowed, 2500 with", "points of phi_range"},
       "command object rays set (rho_range: sequence(0 m, 1 m, 3000 m))\n"},
  };
  for (const Case& c : cases) {
    auto f = folder(c.rays);
    const RunResult r = run(*f, c.commands + kPlot);
    expect_refused(c.what, r, c.message);
    expect_same(c.what, *f, "p.ogl", kOldPlot);
  }
  // The largest counts themselves are accepted.
  auto f = folder("rays rays_from_coordinate_systems (objects: sequence(ref(above)), "
                  "theta_range: sequence(0, 90, 10000), phi_range: sequence(0, 0, 1)" + window);
  const RunResult r = run(*f, kPlot);
  EXPECT_EQ(finding(r), "");
  EXPECT_EQ(r.exit_status, 0) << r.out;
}

}  // namespace
}  // namespace vexil::runtest
