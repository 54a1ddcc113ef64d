// End-to-end runs of get_currents lit by another PO object's currents: when
// those currents lie within a fraction of their own sample spacing of the
// points where their near field is computed (two faces that touch), the run
// says once that the result near where they meet may be off; objects apart,
// and objects lit by a feed or a plane wave only, give no such warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "core/lsi_capture.hpp"
#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// A 90 degree dihedral of two square plates of a side (half its half) sharing the edge along
// y (face 1 in z = 0, face 2 in x = 0), lit along the bisector by a plane
// wave; face 2 is lit by the wave and by face 1's currents.
std::string dihedral(const std::string& side, const std::string& half, const std::string& frequencies) {
  return "freq  frequency (frequency_list: sequence(" + frequencies + "))\n"
         "global_cs  coor_sys ()\n"
         "wave_cs  coor_sys (x_axis: struct(x: 0.70710678118654752, y: 0, z: -0.70710678118654752), "
         "y_axis: struct(x: 0, y: -1, z: 0), base: ref(global_cs))\n"
         "face_1  rectangular_plate (coor_sys: ref(global_cs), corner_1: struct(x: 0 m, y: -" + half +
         " m, z: 0 m), corner_2: struct(x: 0 m, y: " + half + " m, z: 0 m), opp_point: struct(x: " + side +
         " m, y: 0 m, z: 0 m))\n"
         "face_2  rectangular_plate (coor_sys: ref(global_cs), corner_1: struct(x: 0 m, y: -" + half +
         " m, z: 0 m), corner_2: struct(x: 0 m, y: " + half + " m, z: 0 m), opp_point: struct(x: 0 m, y: 0 m, z: " +
         side + " m))\n"
         "wave  plane_wave (frequency: ref(freq), coor_sys: ref(wave_cs), aperture_radius: 1 m)\n"
         "f1_po  po_single_face_scatterer (frequency: ref(freq), scatterer: ref(face_1), method: po)\n"
         "f2_po  po_single_face_scatterer (frequency: ref(freq), scatterer: ref(face_2), method: po)\n"
         "back_cut  spherical_cut (coor_sys: ref(wave_cs), theta_range: struct(start: -30, end: 30, np: 61), "
         "phi_range: struct(start: 0, end: 90, np: 2))\n";
}

constexpr const char* kDihedralCommands =
    "COMMAND OBJECT f1_po get_currents (source: sequence(ref(wave)))\n"
    "COMMAND OBJECT f2_po get_currents (source: sequence(ref(wave), ref(f1_po)))\n";

// The paraboloid of the convergence run at 1 GHz (0.6 m across, focus 0.3 m
// above the vertex) lit through a flat mirror: a 0.2 m square plate at 45
// degrees, centred 0.2 m below the focus, with the feed at the focus's image
// in it looking along +x. The plate is lit by the feed, the dish by the
// plate's currents; the plate stays 2.5 cm clear of the dish.
std::string mirror_and_dish() {
  std::string kob = read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "po_convergence.kob");
  const std::string from = "sequence(10 GHz)";
  kob.replace(kob.find(from), from.size(), "sequence(1 GHz)");
  return kob +
         "image_cs  coor_sys (origin: struct(x: -0.2 m, y: 0 m, z: 0.1 m), x_axis: struct(x: 0, y: 1, z: 0), "
         "y_axis: struct(x: 0, y: 0, z: 1))\n"
         "mirror  rectangular_plate (coor_sys: ref(global), "
         "corner_1: struct(x: -0.0707106781 m, y: -0.1 m, z: 0.1707106781 m), "
         "corner_2: struct(x: 0.0707106781 m, y: -0.1 m, z: 0.0292893219 m), "
         "opp_point: struct(x: -0.0707106781 m, y: 0.1 m, z: 0.1707106781 m))\n"
         "image_feed  simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(image_cs), taper_angle: 30, "
         "taper: sequence(-12, -12), polarisation: linear_x)\n"
         "mirror_po  po_single_face_scatterer (frequency: ref(freq), scatterer: ref(mirror), method: po)\n";
}

constexpr const char* kMirrorCommands =
    "COMMAND OBJECT mirror_po get_currents (source: sequence(ref(image_feed)))\n"
    "COMMAND OBJECT po_main get_currents (source: sequence(ref(mirror_po)))\n";

// The indented block of docs/models.md that follows the line holding after,
// up to the first line that is neither indented nor empty.
std::string docs_block(const std::string& after) {
  const std::string page = read_file(fs::path(VEXIL_SOURCE_DIR) / "docs" / "models.md");
  const auto at = page.find(after);
  if (at == std::string::npos) return "";
  std::istringstream in(page.substr(page.find('\n', at) + 1));
  while (in.peek() == '\n') in.get();
  std::string block, line;
  while (std::getline(in, line)) {
    if (line.empty()) {
      block += "\n";
      continue;
    }
    if (line.compare(0, 4, "    ") != 0) break;
    block += line.substr(4) + "\n";
  }
  return block;
}

class NearSamples : public RunFolderTest {
 protected:
  NearSamples() : RunFolderTest("po_near_samples") {}
};

std::string warning_of(const std::string& source, const std::string& lit) {
  return "WARNING: Message from object " + lit + ": The currents of " + source + " lie too close to points of " +
         lit + ": within a quarter of their sample spacing, where their field is point-sampled. The result near "
         "where " + source + " and " + lit + " meet may be off; another grid (another frequency list) shows how much.";
}

TEST_F(NearSamples, TouchingObjectsWarnOnceObjectsApartDoNot) {
  const std::string cassegrain = docs_block("A worked model, a centre-fed Cassegrain antenna at 30 GHz");
  const std::string cassegrain_cmf = docs_block("and its command file:\n\n    FILES READ ALL cassegrain.kob");
  ASSERT_NE(cassegrain.find("block_po"), std::string::npos) << "docs/models.md: no Cassegrain model";
  ASSERT_NE(cassegrain_cmf.find("COMMAND OBJECT block_po get_currents"), std::string::npos) << cassegrain_cmf;
  struct Row {
    const char* what;
    std::string kob, commands;
    const char* source;  // the warning's source and lit object; nullptr: no such warning
    const char* lit;
  } rows[] = {
      {"the dihedral of 0.3 m at 10 GHz", dihedral("0.3", "0.15", "10 GHz"), kDihedralCommands, "f1_po", "f2_po"},
      {"a dihedral of 0.03 m at 10 and 40 GHz", dihedral("0.03", "0.015", "10 GHz, 40 GHz"), kDihedralCommands, "f1_po",
       "f2_po"},
      {"the Cassegrain chain of the models page", cassegrain, "", nullptr, nullptr},
      {"a mirror lit by a feed lighting a paraboloid", mirror_and_dish(), kMirrorCommands, nullptr, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The page's command file reads cassegrain.kob.
    folder_.write("cassegrain.kob", row.kob);
    folder_.write("run.cmf", row.commands.empty() ? cassegrain_cmf
                                                  : "FILES READ ALL cassegrain.kob\n" + row.commands + "QUIT\n");
    const RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 300);
    EXPECT_EQ(finding(r), "") << r.out;
    EXPECT_EQ(r.exit_status, 0) << r.out;
    const std::string said = vexil::test::joined_words(r.out);
    EXPECT_FALSE(contains(said, "ERROR")) << r.out;
    if (row.source != nullptr) {
      EXPECT_EQ(count_of(said, warning_of(row.source, row.lit)), 1) << r.out;
    }
    EXPECT_EQ(count_of(said, " lie too close to points of "), row.source != nullptr ? 2 : 0) << r.out;
  }
}

}  // namespace
}  // namespace vexil::runtest
