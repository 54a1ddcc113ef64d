// End-to-end runs of vexil9 with numbers in the sources and field files that
// become counts or indices: a feed too large for its spherical-wave expansion
// (a frequency of 1e30 Hz, a huge phase displacement, a huge taper), a plane
// wave's plot index and a GTD edge selection beyond the int range, and a
// damaged cut file whose polarisation code is beyond it. Each is refused with
// an ERROR naming the object and the attribute, exit status 1, no sanitizer
// report and no field file written; numbers that fit still run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run/run_support.hpp"
#include "run/surfaces_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

const std::string kFrame = "glob coor_sys ()\n";
const std::string kCut =
    "cut spherical_cut (coor_sys: ref(glob), theta_range: struct(start: -10, end: 10, np: 5),\n"
    "  phi_range: struct(start: 0, end: 90, np: 2), file_name: \"c.cut\")\n";
const std::string kGetCut = "command object cut get_field (source: sequence(ref(feed)))\n";

std::string frequency(const std::string& value) {
  return "freq frequency (frequency_list: sequence(" + value + "))\n";
}
std::string feed(const std::string& kind, const std::string& attributes) {
  return "feed " + kind + " (frequency: ref(freq), coor_sys: ref(glob), " + attributes + ")\n";
}
// The focus-fed paraboloid of the GTD runs with the given edge selection.
std::string gtd_model(const std::string& selection) {
  std::string kob = read_file(std::filesystem::path(VEXIL_TEST_DATA) / "run" / "data" / "gtd_objects.kob");
  const std::string last = "direct    : on\n";
  kob.replace(kob.find(last), last.size(), "direct    : on,\n  gtd_edge_selection : sequence(" + selection + ")\n");
  return kob;
}
// A uv grid of 3 x 3 points 0.1 apart centred at each beam of beams.txt, and a plot of its directions.
const std::string kBeamGrid =
    "grid spherical_grid (coor_sys: ref(glob), x_range: struct(start: -0.1, end: 0.1, np: 3),\n"
    "  y_range: struct(start: -0.1, end: 0.1, np: 3), beam_grid_file: \"beams.txt\")\n"
    "points output_points_plot (objects: sequence(ref(grid)))\n"
    "ogl plot_settings (file_name: \"p.ogl\")\n";
const std::string kPlotGrid = "command object ogl get_ogl_plot (plot_objects: sequence(ref(points)))\n";
const std::string kRaysCut = "command object pattern get_field (source: sequence(ref(rays)))\n";

struct Row {
  const char* what;
  std::string model;
  std::string commands;
  std::string message;  // the lines after the heading, "" when the run succeeds
  int exit_status;
  std::string beams = "";  // the beam grid file beams.txt, "" none
};

class InputRangesSources : public RunFolderTest {
 protected:
  InputRangesSources() : RunFolderTest("input_ranges_sources") {}
  RunResult run(const Row& row) {
    if (!row.beams.empty()) folder_.write("beams.txt", row.beams);
    folder_.write("model.kob", row.model);
    folder_.write("run.cmf", "files read all model.kob\n" + row.commands + "quit\n");
    return run_vexil({"run.cmf"}, folder_.path(), "", 120, exe_under_test());
  }
};

TEST_F(InputRangesSources, NumbersBeyondTheirCountOrIndexAreRefusedWithTheAttribute) {
  const std::string limit = " A spherical-wave expansion holds a radius of at most 4.272E+07 wavelengths\n";
  const std::string waveguide = "fundamental_mode_circular_waveguide";
  const std::vector<Row> rows = {
      {"waveguide feed expanded at 1e30 Hz", frequency("1e30 Hz") + kFrame +
           feed(waveguide, "aperture_radius: 1 cm, far_forced: swe") + kCut, kGetCut,
       " ERROR: Message from object feed:\n aperture_radius of feed out of range: 3.335641E+19 wavelengths\n" + limit,
       1},
      {"waveguide feed expanded with a phase displacement of 1e12 m", frequency("10 GHz") + kFrame +
           feed(waveguide, "aperture_radius: 1 cm, phase_displacement: 1e12 m, far_forced: swe") + kCut, kGetCut,
       " ERROR: Message from object feed:\n phase_displacement of feed out of range: 3.335641E+13 wavelengths\n" +
           limit,
       1},
      {"tapered feed expanded with a taper of -1e300 dB", frequency("10 GHz") + kFrame +
           feed("simple_tapered_pattern", "taper_angle: 30, taper: sequence(-1e300, -12), far_forced: swe") + kCut,
       kGetCut,
       " ERROR: Message from object feed:\n taper_angle and taper of feed out of range: 3.680000E+149 wavelengths\n" +
           limit,
       1},
      {"waveguide feed expanded at 10 GHz", frequency("10 GHz") + kFrame +
           feed(waveguide, "aperture_radius: 1 cm, far_forced: swe") + kCut, kGetCut, "", 0},
      {"plane wave plotted at frequency index 1e300", frequency("10 GHz") + kFrame +
           feed("plane_wave", "aperture_radius: 1 m, frequency_index_for_plot: 1e300"), "",
       " ERROR: Message from object feed:\n frequency_index_for_plot of feed out of range: 1E+300\n", 1},
      {"plane wave plotted at frequency index -1e300", frequency("10 GHz") + kFrame +
           feed("plane_wave", "aperture_radius: 1 m, frequency_index_for_plot: -1e300"), "",
       " ERROR: Message from object feed:\n frequency_index_for_plot of feed out of range: -1E+300\n", 1},
      {"plane wave plotted at frequency index 2147483648", frequency("10 GHz") + kFrame +
           feed("plane_wave", "aperture_radius: 1 m, frequency_index_for_plot: 2147483648"), "",
       " ERROR: Message from object feed:\n frequency_index_for_plot of feed out of range: 2147483648\n", 1},
      {"plane wave plotted at frequency index 2147483647", frequency("10 GHz") + kFrame +
           feed("plane_wave", "aperture_radius: 1 m, frequency_index_for_plot: 2147483647"), "", "", 0},
      {"GTD edge selection 2147483648", gtd_model("2147483648"), kRaysCut,
       " ERROR: Message from object rays:\n gtd_edge_selection of rays out of range: 2147483648\n", 1},
      {"GTD edge selection 1 and -1e300", gtd_model("1, -1e300"), kRaysCut,
       " ERROR: Message from object rays:\n gtd_edge_selection of rays out of range: -1E+300\n", 1},
      {"GTD edge selection 1", gtd_model("1"), kRaysCut, "", 0},
      {"beam grid file with a beam at u = 1e300", kFrame + kBeamGrid, kPlotGrid,
       " ERROR: Message from object grid:\n Beam b1 in beam_grid_file of grid out of range: 1E+301 steps\n", 1,
       "++++\nuv\nb1 1e300 0\n"},
      {"beam grid file with a beam at v = -3e9", kFrame + kBeamGrid, kPlotGrid,
       " ERROR: Message from object grid:\n Beam b2 in beam_grid_file of grid out of range: -3E+10 steps\n", 1,
       "++++\nuv\nb1 0 0\nb2 0.2 -3e9\n"},
      {"beam grid file with beams at u = 0 and 0.2", kFrame + kBeamGrid, kPlotGrid, "", 0,
       "++++\nuv\nb1 0 0\nb2 0.2 0\n"},
      {"cut file with a polarisation code of -1e300 added to", frequency("10 GHz") + kFrame +
           feed("simple_tapered_pattern", "taper_angle: 30, taper: sequence(-12, -12)") + kCut,
       kGetCut + "system sed -i '2s/    3    1    2$/  -1E+300    1    2/' c.cut\n" +
           "command object cut add_field (source: sequence(ref(feed)))\n",
       " ERROR: Message from object cut:\n Cannot add/subtract cut : Inconsistent polarisation\n", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove(folder_.path() / "c.cut");
    const RunResult r = run(row);
    EXPECT_EQ(finding(r), "") << r.err.substr(0, 3000);
    EXPECT_EQ(r.exit_status, row.exit_status) << r.out;
    if (row.message.empty()) {
      EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
    } else {
      EXPECT_TRUE(contains(r.out, row.message)) << r.out;
    }
    // A refused get_field writes no cut.
    if (row.exit_status != 0 && !contains(row.commands, "add_field")) {
      EXPECT_FALSE(folder_.exists("c.cut"));
    }
  }
}

}  // namespace
}  // namespace vexil::runtest
