// End-to-end runs of vexil9 on models whose sizes, frequencies and surfaces
// give PO grid counts or phases beyond the range of an int: each is refused
// with a message naming the object and "out of range" (a grid, also the size
// attribute and the frequency object behind it), the command fails with exit
// status 1, and no undefined behaviour (a sanitizer report in the checked
// build) and no temporary file is left. A grid right at the largest count
// allowed is computed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

class InputRangesPo : public RunFolderTest {
 protected:
  InputRangesPo() : RunFolderTest("input_ranges_po") {}
};

// Text with each `from` replaced by its `to`; an edit that finds nothing fails.
std::string edited(std::string text, const std::vector<std::pair<std::string, std::string>>& edits) {
  for (const auto& [from, to] : edits) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

constexpr const char* kDishCurrents = "COMMAND OBJECT dish_po_ptd get_currents (source: sequence(ref(feed)))\n";
constexpr const char* kRim = "half_axis : struct(x: 0.25 m, y: 0.25 m)";
constexpr const char* kFreq = "sequence(30 GHz)";
constexpr const char* kSurface = "dish_surface  paraboloid\n(\n  focal_length : 0.5 m\n)";
constexpr const char* kPoMethod = "method    : po_plus_ptd";

// A plate 1 m above the dish, of 1e6 m sides (or a first side of 1 m and a
// second of 1e6 m), and its PO object of the method given.
std::string slab(const std::string& method, bool only_second_side_long = false) {
  const std::string points =
      only_second_side_long
          ? "corner_1: struct(x: -0.5 m, y: -0.5 m, z: 1 m),\n  corner_2: struct(x: 0.5 m, y: -0.5 m, z: 1 m), "
            "opp_point: struct(x: 0.5 m, y: 1e6 m, z: 1 m))\n"
          : "corner_1: struct(x: -5e5 m, y: -5e5 m, z: 1 m),\n  corner_2: struct(x: 5e5 m, y: -5e5 m, z: 1 m), "
            "opp_point: struct(x: 5e5 m, y: 5e5 m, z: 1 m))\n";
  return "slab rectangular_plate (coor_sys: ref(global_cs), " + points +
         "slab_po po_single_face_scatterer (frequency: ref(freq_30), scatterer: ref(slab), method: " + method + ")\n";
}

// The message text with each line end a blank and blanks single: a message
// may be folded over lines.
std::string unfolded(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\n') ch = ' ';
    if (!(ch == ' ' && !out.empty() && out.back() == ' ')) out += ch;
  }
  return out;
}

// Each row a change of the example's model and the get_currents that meets it.
TEST_F(InputRangesPo, GridCountsAndPhasesBeyondAnIntAreRefused) {
  const std::string example = read_file(fs::path(VEXIL_SOURCE_DIR) / "examples" / "example.kob");
  ASSERT_FALSE(example.empty());
  struct Row {
    const char* what;
    std::vector<std::pair<std::string, std::string>> edits;
    std::string added;     // objects appended to the model
    std::string commands;
    std::string message;   // part of the message
    std::string reason;    // the line that says what to change ("" none)
  };
  const std::string rect_rim = "dish_rim  rectangular_rim\n(\n  centre    : struct(x: 0.3 m, y: 0 m),\n"
                               "  side_lengths : struct(x: 1e6 m, y: 1e6 m)\n)";
  const std::string ell_rim = "dish_rim  elliptical_rim\n(\n  centre    : struct(x: 0.3 m, y: 0 m),\n  " +
                              std::string(kRim) + "\n)";
  const std::string huge_face =
      "Grid limit of face 1 of dish out of range at a wavelength of 9.993082E-03 m: more than 6710886 PO points along "
      "a side";
  const std::string at_1e30 =
      "Grid limit of face 1 of dish out of range at a wavelength of 2.997925E-22 m: more than 6710886 PO points";
  const std::string feed2 = "COMMAND OBJECT dish_po_ptd get_currents (source: sequence(ref(feed2)))\n";
  const std::string slab_currents = "COMMAND OBJECT slab_po get_currents (source: sequence(ref(feed)))\n";
  const std::string huge_edge =
      "Grid limit of edge 1 of dish out of range at a wavelength of 9.993082E-03 m: more than 6710886 PTD points";
  const std::string rect_reason = "Reason: side_lengths of dish_rim over the wavelength of frequency freq_30";
  const std::string ell_reason = "Reason: half_axis of dish_rim over the wavelength of frequency freq_30";
  const std::string slab_reason =
      "Reason: corner_1 and corner_2 of slab over the wavelength of frequency freq_30";
  const std::vector<std::pair<std::string, std::string>> at_1e30_hz = {{kFreq, "sequence(1e30 Hz)"}};
  const std::vector<Row> rows = {
      {"rectangular rim of 1e6 m sides", {{ell_rim, rect_rim}}, "", kDishCurrents, huge_face, rect_reason},
      {"rectangular rim of 4e6 m sides at 40 GHz",
       {{ell_rim, edited(rect_rim, {{"1e6 m, y: 1e6 m", "4e6 m, y: 4e6 m"}})}, {kFreq, "sequence(40 GHz)"}},
       "", kDishCurrents, "Grid limit of face 1 of dish out of range at a wavelength of 7.494811E-03 m", rect_reason},
      {"rectangular rim of 1 m sides at 1e30 Hz",
       {{ell_rim, edited(rect_rim, {{"1e6 m, y: 1e6 m", "1 m, y: 1 m"}})}, {kFreq, "sequence(1e30 Hz)"}}, "",
       kDishCurrents, at_1e30, rect_reason},
      {"rectangular rim of 1e6 m sides, ptd", {{ell_rim, rect_rim}, {kPoMethod, "method    : ptd"}}, "",
       kDishCurrents, huge_edge, rect_reason},
      // The hole's edge follows the rim's four; the sides are within the limit.
      {"centre hole of 3500 m in a rectangular rim of 8000 m sides, ptd",
       {{ell_rim, edited(rect_rim, {{"1e6 m, y: 1e6 m", "8000 m, y: 8000 m"}})},
        {"  rim      : ref(dish_rim)\n", "  rim      : ref(dish_rim),\n  centre_hole_radius : 3500 m\n"},
        {kPoMethod, "method    : ptd"}},
       "", kDishCurrents,
       "Grid limit of edge 5 of dish out of range at a wavelength of 9.993082E-03 m: more than 6710886 PTD points",
       "Reason: centre_hole_radius of dish over the wavelength of frequency freq_30"},
      {"elliptical rim of 1e6 m half axes", {{kRim, "half_axis : struct(x: 1e6 m, y: 1e6 m)"}}, "", kDishCurrents,
       huge_face, ell_reason},
      {"elliptical rim of 1e6 m half axes, ptd", {{kRim, "half_axis : struct(x: 1e6 m, y: 1e6 m)"}, {kPoMethod, "method    : ptd"}},
       "", kDishCurrents, huge_edge, ell_reason},
      {"1e30 Hz, elliptical rim, ptd", {{kFreq, "sequence(1e30 Hz)"}, {kPoMethod, "method    : ptd"}}, "",
       kDishCurrents,
       "Grid limit of edge 1 of dish out of range at a wavelength of 2.997925E-22 m: more than 6710886 PTD points",
       ell_reason},
      {"plate of 1e6 m, po", {}, slab("po"), slab_currents,
       "Grid limit of face 1 of slab out of range at a wavelength of 9.993082E-03 m", slab_reason},
      {"plate of 1e6 m, po_plus_ptd", {}, slab("po_plus_ptd"), slab_currents,
       "Grid limit of face 1 of slab out of range at a wavelength of 9.993082E-03 m", slab_reason},
      {"plate of 1e6 m, ptd", {}, slab("ptd"), slab_currents,
       "Grid limit of edge 1 of slab out of range at a wavelength of 9.993082E-03 m: more than 6710886 PTD points",
       slab_reason},
      {"plate of 1 m by 1e6 m, po", {}, slab("po", true), slab_currents,
       "Grid limit of face 1 of slab out of range at a wavelength of 9.993082E-03 m: more than 6710886 PO points",
       "Reason: opp_point of slab over the wavelength of frequency freq_30"},
      {"plate of 1 m by 1e6 m, ptd", {}, slab("ptd", true), slab_currents,
       "Grid limit of edge 2 of slab out of range at a wavelength of 9.993082E-03 m: more than 6710886 PTD points",
       "Reason: opp_point of slab over the wavelength of frequency freq_30"},
      {"1e30 Hz, tapered feed", at_1e30_hz, "", kDishCurrents, at_1e30, ell_reason},
      {"1e30 Hz, Gaussian beam", at_1e30_hz,
       "feed2 gaussian_beam_pattern (frequency: ref(freq_30), coor_sys: ref(feed_cs), taper_angle: 26, taper: -12)\n",
       feed2, at_1e30, ell_reason},
      {"1e30 Hz, Hertzian dipole", at_1e30_hz,
       "feed2 hertzian_dipole (frequency: ref(freq_30), coor_sys: ref(feed_cs))\n", feed2, at_1e30, ell_reason},
      {"1e30 Hz, circular waveguide", at_1e30_hz,
       "feed2 fundamental_mode_circular_waveguide (frequency: ref(freq_30), coor_sys: ref(feed_cs), "
       "aperture_radius: 2 cm)\n",
       feed2, at_1e30, ell_reason},
      {"1e30 Hz, plane wave", at_1e30_hz,
       "feed2 plane_wave (frequency: ref(freq_30), coor_sys: ref(feed_cs), aperture_radius: 0.5 m)\n", feed2,
       at_1e30, ell_reason},
      {"1e30 Hz, plate", at_1e30_hz, slab("po"), slab_currents,
       "Grid limit of face 1 of slab out of range at a wavelength of 2.997925E-22 m", slab_reason},
      {"hyperboloid of 1e300 m",
       {{kSurface, "dish_surface hyperboloid (vertex_distance: 1e300 m, foci_distance: 3e300 m)"}}, "", kDishCurrents,
       "Vertex and foci distances of dish_surface out of range: 1.000000E+300 m and 3.000000E+300 m", ""},
      {"ellipsoid of 1e300 m",
       {{kSurface, "dish_surface ellipsoid (vertex_distance: 1e300 m, foci_distance: 1 m)"}}, "", kDishCurrents,
       "Vertex and foci distances of dish_surface out of range: 1.000000E+300 m and 1.000000E+00 m", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RunFolder folder("input_ranges_po_row");
    folder.provide_definition_files();
    folder.write("model.kob", edited(example, row.edits) + row.added);
    folder.write("run.cmf", "FILES READ ALL model.kob\n" + row.commands + "QUIT\n");
    const RunResult r = run_vexil({"run.cmf"}, folder.path(), "", 120);
    EXPECT_EQ(finding(r), "") << r.err.substr(0, 2000);
    EXPECT_EQ(r.exit_status, 1);
    // The message may be folded over lines: compared with single blanks.
    const std::string out = unfolded(r.out);
    EXPECT_TRUE(contains(out, row.message)) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    // A grid limit fails the command; a surface is refused while the model is read.
    if (contains(row.message, "Grid limit")) {
      EXPECT_TRUE(contains(out, "The 'get_currents' command failed due to errors."));
    }
    // The reason is a line of its own right after the message's, on the
    // screen and in the log.
    if (!row.reason.empty()) {
      const char* end = contains(row.message, "PTD") ? "PTD points" : "PO points along a side";
      EXPECT_TRUE(contains(r.out, std::string(end) + "\n " + row.reason + "\n")) << r.out;
      const std::string log = folder.read("vexil.log");
      EXPECT_TRUE(contains(log, std::string(end) + " \n" + row.reason + " \n")) << log;
    } else {
      EXPECT_FALSE(contains(r.out, "Reason:")) << r.out;
    }
    for (const auto& entry : fs::directory_iterator(folder.path()))
      EXPECT_NE(entry.path().filename().string().rfind("tmp_", 0), 0u) << entry.path();
  }
}

// A rectangular rim on the example's dish at 30 GHz whose sides give 3.5 L / lambda
// = 6710886.5 PO points along a side and PTD points along an edge: the count
// truncates to the largest allowed, and the grids converge at once (the feed lights a
// small middle of the rim). Sides a little longer give 6710887.6, one too many.
TEST_F(InputRangesPo, AGridOfTheLargestCountIsComputedAndOneMoreIsRefused) {
  const std::string example = read_file(fs::path(VEXIL_SOURCE_DIR) / "examples" / "example.kob");
  ASSERT_FALSE(example.empty());
  const std::string ell_rim = "dish_rim  elliptical_rim\n(\n  centre    : struct(x: 0.3 m, y: 0 m),\n  " +
                              std::string(kRim) + "\n)";
  struct Row {
    const char* side;
    int exit_status;
  } rows[] = {{"19160.69675 m", 0}, {"19160.70 m", 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.side);
    RunFolder folder("input_ranges_po_limit");
    folder.provide_definition_files();
    const std::string side = row.side;
    folder.write("model.kob", edited(example, {{ell_rim, "dish_rim  rectangular_rim\n(\n  centre    : struct(x: 0.3 m, "
                                                         "y: 0 m),\n  side_lengths : struct(x: " + side + ", y: " +
                                                         side + ")\n)"}}));
    folder.write("run.cmf", std::string("FILES READ ALL model.kob\n") + kDishCurrents + "QUIT\n");
    const RunResult r = run_vexil({"run.cmf"}, folder.path(), "", 120);
    EXPECT_EQ(finding(r), "") << r.err.substr(0, 2000);
    EXPECT_EQ(r.exit_status, row.exit_status) << r.out;
    const std::string out = unfolded(r.out);
    if (row.exit_status == 0) {
      EXPECT_FALSE(contains(out, "Grid limit of")) << r.out;
      EXPECT_TRUE(contains(out, "Face = 1, Final PO-values from auto-convergence")) << r.out;
      EXPECT_TRUE(contains(out, "Edge = 4, Final PTD-value from auto-convergence.")) << r.out;
      EXPECT_TRUE(contains(out, "Calculating currents.")) << r.out;
    } else {
      EXPECT_TRUE(contains(out,
                           "Grid limit of face 1 of dish out of range at a wavelength of 9.993082E-03 m: more than "
                           "6710886 PO points along a side Reason: side_lengths of dish_rim over the wavelength of "
                           "frequency freq_30"))
          << r.out;
    }
  }
}

}  // namespace
}  // namespace vexil::runtest
