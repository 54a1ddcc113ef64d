// Ray plots: the tracer against the mirror law on a plate (straight down and
// oblique), a ray that meets nothing, a window start beyond the first hit, a
// hit at exactly the remaining length, the colour rules, 10^5 reflections
// between two facing plates in a loop; the set echo, counts and refusals of
// the ray plot classes; the coordinate-system fan drawn and its ray data file,
// rewritten at each drawing, and a ray file that cannot be written.
#include "objplot/ray_plot.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <fstream>

#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objman/obj_table.hpp"
#include "objplot/obj_plot.hpp"
#include "objplot/ray_plot_data.hpp"
#include "plot/plot_stream.hpp"
#include "plot/plot_support.hpp"
#include "scatterers/parallelogram_shadow.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_rays.hpp"
#include "sources/gaussian_feed.hpp"

namespace vexil::plot::test {
namespace {

using ::testing::HasSubstr;
using core::Vec3;

// A 2 m square plate in z = 0 with normal +z.
const char* const kFloor =
    "cs coor_sys ()\n"
    "floor rectangular_plate (coor_sys: ref(cs), corner_1: struct(x: -1 m, y: -1 m, z: 0 m), "
    "corner_2: struct(x: 1 m, y: -1 m, z: 0 m), opp_point: struct(x: 1 m, y: 1 m, z: 0 m))\n";
// The same plate in z = 1.
const char* const kCeiling =
    "ceiling rectangular_plate (coor_sys: ref(cs), corner_1: struct(x: -1 m, y: -1 m, z: 1 m), "
    "corner_2: struct(x: 1 m, y: -1 m, z: 1 m), opp_point: struct(x: 1 m, y: 1 m, z: 1 m))\n";

struct Vertex {
  Vec3 p{};
  std::array<double, 3> rgb{};
  int pen = 0;
};
std::vector<Vertex> vertices(const std::vector<std::string>& lines) {
  std::vector<Vertex> out;
  for (const std::string& l : lines) {
    if (l.size() < 92) continue;
    Vertex v;
    for (int k = 0; k < 3; ++k) {
      v.p[k] = std::stod(l.substr(14 * k, 14));
      v.rgb[k] = std::stod(l.substr(42 + 14 * k, 14));
    }
    v.pen = std::stoi(l.substr(84, 4));
    out.push_back(v);
  }
  return out;
}

void expect_near(const Vec3& a, const Vec3& b, double tol, const std::string& what = "") {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << what << " component " << k;
}

class RayPlot : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    scatterers::scatterer_reset_records();
    scatterers::scatterer_rays_reset();
    scatterers::parallelogram_shadow_reset();
    ASSERT_EQ(load_objects(kFloor), 0) << log_text();
  }
  // Traces one ray into an xyz plot file: its vertices, end point and direction.
  std::vector<Vertex> trace(double start, double end, const Vec3& from, Vec3& dir, Vec3& to,
                            int colour_shift = -13) {
    objplot::RayPlotRecord rec;
    rec.path_start = start;
    rec.path_end = end;
    open_plot_file();
    stream().xyz = true;
    core::CVec3 field{};
    EXPECT_EQ(objplot::ray_path_plot(rec, start, from, dir, field, colour_shift, 0, 0, to), 0)
        << log_text();
    return vertices(close_plot_file());
  }
  int slot_of(const std::string& name) {
    int slot = 0;
    objplot::obj_plot_record_of(number_of(name), slot);
    return slot;
  }
  bool complete(const std::string& name) {
    bool c = false;
    objman::om_is_complete(number_of(name), c);
    return c;
  }
};

TEST_F(RayPlot, MirrorLawOnAPlate) {
  // Straight down from (0, 0, 1) with a 2 m path: back at the start, going up.
  Vec3 dir{0, 0, -1}, end{};
  std::vector<Vertex> v = trace(0, 2, {0, 0, 1}, dir, end);
  expect_near(end, {0, 0, 1}, 1e-9, "end");
  expect_near(dir, {0, 0, 1}, 1e-9, "direction");
  ASSERT_EQ(v.size(), 4u);  // the piece to the plate, the end piece
  expect_near(v[1].p, {0, 0, 0}, 1e-6);
  EXPECT_EQ(v[2].pen, 3);  // the end piece: start pen, end pen (2 in the file)
  EXPECT_EQ(v[3].pen, 2);

  // Oblique: d leaves along d - 2 (d.n) n at the hit, the rest of the path along it.
  const double s = std::sqrt(0.5);
  dir = {s, 0.3 * s, -s};
  const double len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
  for (double& c : dir) c /= len;
  const Vec3 d0 = dir, start{-0.4, -0.1, 0.5};
  trace(0, 3, start, dir, end);
  const double t = -start[2] / d0[2];  // path to the plate z = 0
  const Vec3 hit{start[0] + t * d0[0], start[1] + t * d0[1], 0.0};
  const Vec3 mirrored{d0[0], d0[1], -d0[2]};
  expect_near(dir, mirrored, 1e-9, "oblique direction");
  expect_near(end, {hit[0] + (3 - t) * mirrored[0], hit[1] + (3 - t) * mirrored[1], (3 - t) * mirrored[2]},
              1e-9, "oblique end");
}

TEST_F(RayPlot, WindowAndRemainingLength) {
  // Nothing met: one piece from the window start to the path end.
  Vec3 dir{0, 0, 1}, end{};
  std::vector<Vertex> v = trace(0.5, 2, {0.2, 0.3, 0.1}, dir, end);
  ASSERT_EQ(v.size(), 2u);
  expect_near(v[0].p, {0.2, 0.3, 0.6}, 1e-6);
  EXPECT_EQ(v[0].pen, 3);
  expect_near(v[1].p, {0.2, 0.3, 2.1}, 1e-6);
  expect_near(end, {0.2, 0.3, 2.1}, 1e-12);

  // Window start beyond the first hit: drawing begins half way up the reflected ray.
  dir = {0, 0, -1};
  v = trace(1.5, 3, {0, 0, 1}, dir, end);
  ASSERT_EQ(v.size(), 2u);
  expect_near(v[0].p, {0, 0, 0.5}, 1e-6);
  expect_near(v[1].p, {0, 0, 2}, 1e-6);

  // A hit at exactly the remaining length reflects into a segment of length 0.
  dir = {0, 0, -1};
  v = trace(0, 1, {0, 0, 1}, dir, end);
  expect_near(end, {0, 0, 0}, 1e-12, "end");
  expect_near(dir, {0, 0, 1}, 1e-12, "direction");
  ASSERT_EQ(v.size(), 4u);
  expect_near(v[2].p, {0, 0, 0}, 1e-6);
  expect_near(v[3].p, {0, 0, 0}, 1e-6);

  // A window start at the path end draws nothing; the ray is still traced.
  dir = {0, 0, -1};
  v = trace(2, 2, {0, 0, 1}, dir, end);
  EXPECT_TRUE(v.empty());
  expect_near(end, {0, 0, 1}, 1e-9);
}

TEST_F(RayPlot, ColourRules) {
  ASSERT_EQ(load_objects(kCeiling), 0) << log_text();
  // From z = 0.5 down between the plates: 17 reflections, 18 pieces.
  struct Case {
    int shift;
    std::vector<int> colours;
  };
  const Case cases[] = {
      {-13, std::vector<int>(18, 13)},
      {0, std::vector<int>(18, 0)},
      {1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1, 2, 3}},
      {7, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    Vec3 dir{0, 0, -1}, end{};
    const std::vector<Vertex> v = trace(0, 17, {0, 0, 0.5}, dir, end, c.shift);
    ASSERT_EQ(v.size(), 36u) << c.shift;
    for (std::size_t k = 0; k < 18; ++k) {
      const VertexColour want = colour_of(c.colours[k], v[2 * k].pen);
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(v[2 * k].rgb[i], want.rgb[i], 1e-6) << "shift " << c.shift << " piece " << k;
    }
    expect_near(end, {0, 0, 0.5}, 1e-12);
  }
}

// 10^5 reflections run in a loop (a nested call per reflection overflows the
// stack) and draw the same pieces as a short path does.
TEST_F(RayPlot, HundredThousandReflections) {
  ASSERT_EQ(load_objects(kCeiling), 0) << log_text();
  Vec3 dir{0, 0, -1}, end{};
  const std::vector<Vertex> shorter = trace(0, 20.25, {0, 0, 0.5}, dir, end);
  dir = {0, 0, -1};
  const std::vector<Vertex> longer = trace(0, 1e5 + 0.25, {0, 0, 0.5}, dir, end);
  ASSERT_EQ(longer.size(), 2u * 100001u);
  for (std::size_t k = 0; k + 2 < shorter.size(); ++k) {
    expect_near(longer[k].p, shorter[k].p, 0.0);
    EXPECT_EQ(longer[k].pen, shorter[k].pen);
  }
  // The 100000th reflection is at the ceiling; 0.75 m are left downwards.
  expect_near(end, {0, 0, 0.25}, 1e-9);
  expect_near(dir, {0, 0, -1}, 0.0);
}

TEST_F(RayPlot, SetEchoCountsAndRefusals) {
  ASSERT_EQ(load_objects("fresh rays_from_point_sources ()"), 0) << log_text();
  const objplot::PlotObjectRecord& fresh = *objplot::obj_plot_record(slot_of("fresh"));
  EXPECT_TRUE(fresh.all_objects);
  EXPECT_EQ(fresh.ray_plot->colour_shifts, -13);
  EXPECT_FALSE(complete("fresh"));

  struct Case {
    const char* input;
    bool complete;
    int theta_points, colour_shifts;
    const char* refusal;  // in the log when refused
  };
  const Case cases[] = {
      {"ray_path_range: sequence(0 m, 1 m)", true, 1, -13, nullptr},
      {"theta_range: sequence(0, 10, 2.4), ray_path_range: sequence(0 m, 1 m)", true, 2, -13, nullptr},
      {"theta_range: sequence(0, 10, 0.4), ray_path_range: sequence(0 m, 1 m)", false, 1, -13,
       "Invalid theta range"},
      {"theta_range: sequence(0, 10), ray_path_range: sequence(0 m, 1 m)", false, 1, -13,
       "Invalid theta range"},
      {"phi_range: sequence(0, 90), ray_path_range: sequence(0 m, 1 m)", false, 1, -13,
       "Invalid phi range"},
      {"ray_path_range: sequence(1 m)", false, 1, -13, "Invalid ray path range"},
      {"ray_path_range: sequence(1 m, 1 m)", false, 1, -13, "Invalid ray path range"},
      {"ray_path_range: sequence(-1 m, 1 m)", false, 1, -13, "Invalid ray path range"},
      {"colour_shifts: 20.7, ray_path_range: sequence(0 m, 1 m)", true, 1, 15, nullptr},
      {"colour_shifts: -40, ray_path_range: sequence(0 m, 1 m)", true, 1, -15, nullptr},
      {"colour_shifts: 3", false, 1, 3, nullptr},
  };
  int k = 0;
  for (const Case& c : cases) {
    const std::string name = "r" + std::to_string(++k);
    const std::string log_before = log_text();
    const int st = load_objects(name + " rays_from_point_sources (" + c.input + ")");
    EXPECT_EQ(st == 0, c.refusal == nullptr) << c.input;
    EXPECT_EQ(complete(name), c.complete) << c.input;
    const objplot::RayPlotRecord& d = *objplot::obj_plot_record(slot_of(name))->ray_plot;
    EXPECT_EQ(d.theta_points, c.theta_points) << c.input;
    EXPECT_EQ(d.colour_shifts, c.colour_shifts) << c.input;
    if (c.refusal != nullptr) {
      EXPECT_THAT(log_text().substr(log_before.size()), HasSubstr(c.refusal)) << c.input;
    }
  }
  const std::string echo = result_text();
  EXPECT_THAT(echo, HasSubstr(" Theta range : start   0.00000    end  10.00000    points     2\n"));
  EXPECT_THAT(echo, HasSubstr(" number of colour shifts: 20\n"));
  EXPECT_THAT(echo, HasSubstr(" number of colour shifts: -40\n"));
  EXPECT_THAT(echo, HasSubstr("  Ray path range :\n  Start:    0.00000 m\n  End  :    1.00000 m\n"
                              "   and in SI units\n  Start:    0.00000     meter\n"
                              "  End  :    1.00000     meter\n"));

  // The plane-wave class reads rho_range, three elements with units.
  ASSERT_EQ(load_objects("pw_rays rays_from_plane_waves (rho_range: sequence(0 m, 50 cm, 3 m), "
                         "ray_path_range: sequence(0 m, 1 m))"),
            0)
      << log_text();
  const objplot::RayPlaneRecord& p = *objplot::obj_plot_record(slot_of("pw_rays"))->ray_plot->plane;
  EXPECT_DOUBLE_EQ(p.rho_end, 0.5);
  EXPECT_EQ(p.rho_points, 3);
  EXPECT_NE(load_objects("pw_short rays_from_plane_waves (rho_range: sequence(0 m, 50 cm), "
                         "ray_path_range: sequence(0 m, 1 m))"),
            0);
  EXPECT_THAT(log_text(), HasSubstr("Invalid rho_range"));
  EXPECT_FALSE(complete("pw_short"));
}

// The fan of a coordinate system, drawn twice: the ray data file holds three
// records a ray and is written anew; a file that cannot be written fails.
TEST_F(RayPlot, CoordinateSystemFanAndRayFile) {
  const std::string file = testing::TempDir() + "rays_coor.txt";
  ASSERT_EQ(load_objects("up coor_sys (origin: struct(x: 0 m, y: 0 m, z: 1 m), "
                         "x_axis: struct(x: 0, y: 1, z: 0), y_axis: struct(x: 0, y: 0, z: -1))\n"
                         "fan rays_from_coordinate_systems (objects: sequence(ref(up)), "
                         "theta_range: sequence(0, 90, 3), phi_range: sequence(0, 90, 2), "
                         "ray_path_range: sequence(0 m, 2 m), file_name: \"" + file + "\")"),
            0)
      << log_text();
  stream().obj_plot_no = number_of("fan");
  for (int pass = 0; pass < 2; ++pass) {
    open_plot_file();
    stream().xyz = true;
    int status = 5;
    objplot::ray_coor_plot_get_3d_plot(slot_of("fan"), status);
    EXPECT_EQ(status, 0) << log_text();
    close_plot_file();
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 18u) << "pass " << pass;  // 6 rays
    // Ray 1 of each azimuth row runs along the system's z axis (global -x),
    // misses the plate and ends 2 m away.
    EXPECT_EQ(lines[0].substr(0, 4), "   1");
    EXPECT_EQ(lines[0].size(), 4u + 54u);
    EXPECT_EQ(lines[3 * 3].substr(0, 4), "   1");
    EXPECT_EQ(lines[3 * 1].substr(0, 4), "   2");
    EXPECT_EQ(lines[2], " -0.2000000000E+01  0.0000000000E+00  0.1000000000E+01");
    // theta 90, phi 0: along the system's x axis (global +y).
    EXPECT_EQ(lines[3 * 2], "   3 -0.6123233996E-16  0.1000000000E+01  0.0000000000E+00");
    // theta 90, phi 90: along the system's y axis (global -z) onto the plate,
    // reflected back up: the final direction is +z, the end (0, 0, 1).
    EXPECT_EQ(lines[3 * 5 + 1].substr(36), "  0.1000000000E+01");
    EXPECT_EQ(lines[3 * 5 + 2].substr(36), "  0.1000000000E+01");
  }
  std::remove(file.c_str());

  // A ray file on a device is refused as every result file is, naming the file.
  ASSERT_EQ(load_objects("full rays_from_coordinate_systems (objects: sequence(ref(up)), "
                         "ray_path_range: sequence(0 m, 2 m), file_name: \"/dev/full\")"),
            0);
  stream().obj_plot_no = number_of("full");
  int status = 0;
  objplot::ray_coor_plot_get_3d_plot(slot_of("full"), status);
  EXPECT_EQ(status, 1);
  EXPECT_THAT(log_text(), HasSubstr("The file /dev/full is a device, not a regular file"));

  // A member of another kind (the checked input refuses one; here it is put in directly).
  objplot::obj_plot_record(slot_of("fan"))->member_names[0] = "floor";
  int wrong = 0;
  core::kal_lsi_fatal_remove();
  stream().obj_plot_no = number_of("fan");
  objplot::ray_coor_plot_get_3d_plot(slot_of("fan"), wrong);
  EXPECT_EQ(wrong, 1);
  EXPECT_THAT(log_text(), HasSubstr("Invalid object in input"));
}

// A Gaussian beam feed in a shifted and turned system, looking up and away
// from the plate: every ray of its fan leaves the feed's phase centre
// (mapped through the feed's system) along sin t (cos p x + sin p y) + cos t z,
// meets nothing and ends a path length further on. The ray data file gives
// the start as end point - length x direction to 1e-9; the plot file draws
// each ray from there.
TEST_F(RayPlot, GaussianFeedFanStartsAtItsPhaseCentre) {
  const std::string file = testing::TempDir() + "rays_gauss.txt";
  const Vec3 o{0.3, -0.2, 0.4}, x{0, 1, 0}, y{-0.6, 0, 0.8}, z{0.8, 0, 0.6};
  ASSERT_EQ(load_objects("f10 frequency (frequency_list: sequence(10 GHz))\n"
                         "tilted coor_sys (origin: struct(x: 0.3 m, y: -0.2 m, z: 0.4 m), "
                         "x_axis: struct(x: 0, y: 1, z: 0), y_axis: struct(x: -0.6, y: 0, z: 0.8))\n"
                         "beam gaussian_beam_pattern (frequency: ref(f10), coor_sys: ref(tilted), "
                         "taper_angle: 20, taper: -10)\n"
                         "fan rays_from_point_sources (objects: sequence(ref(beam)), "
                         "theta_range: sequence(0, 60, 3), phi_range: sequence(0, 90, 3), "
                         "ray_path_range: sequence(0 m, 1.5 m), file_name: \"" + file + "\")"),
            0)
      << log_text();
  Vec3 pc{1, 1, 1};
  ASSERT_EQ(sources::gaussian_feed_phase_centre(number_of("beam"), "gaussian_beam_pattern", pc), 0);
  Vec3 centre{};
  for (int c = 0; c < 3; ++c) centre[c] = o[c] + pc[0] * x[c] + pc[1] * y[c] + pc[2] * z[c];

  stream().obj_plot_no = number_of("fan");
  open_plot_file();
  stream().xyz = true;
  int status = 5;
  objplot::ray_plot_get_3d_plot(slot_of("fan"), status);
  EXPECT_EQ(status, 0) << log_text();
  const std::vector<Vertex> v = vertices(close_plot_file());

  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::remove(file.c_str());
  ASSERT_EQ(lines.size(), 27u);  // 9 rays, three records each
  auto reals = [](const std::string& l, std::size_t at) {
    return Vec3{std::stod(l.substr(at, 18)), std::stod(l.substr(at + 18, 18)),
                std::stod(l.substr(at + 36, 18))};
  };
  const double deg = M_PI / 180.0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const int ray = 3 * i + j;
      const double t = 30.0 * j * deg, p = 45.0 * i * deg;
      Vec3 d{};
      for (int c = 0; c < 3; ++c)
        d[c] = std::sin(t) * (std::cos(p) * x[c] + std::sin(p) * y[c]) + std::cos(t) * z[c];
      const std::string what = "ray " + std::to_string(ray);
      EXPECT_EQ(std::stoi(lines[3 * ray].substr(0, 4)), j + 1) << what;
      expect_near(reals(lines[3 * ray], 4), d, 1e-9, what + " start direction");
      const Vec3 final_dir = reals(lines[3 * ray + 1], 0), end = reals(lines[3 * ray + 2], 0);
      expect_near(final_dir, d, 1e-9, what + " final direction");
      Vec3 start{};
      for (int c = 0; c < 3; ++c) start[c] = end[c] - 1.5 * final_dir[c];
      expect_near(start, centre, 1e-9, what + " start");
    }
  }
  // The label at the phase centre, then one piece a ray from there.
  ASSERT_EQ(v.size(), 1u + 2u * 9u);
  expect_near(v[0].p, centre, 1e-6, "label");
  for (std::size_t k = 1; k < v.size(); k += 2) {
    expect_near(v[k].p, centre, 1e-6, "drawn start " + std::to_string(k));
    EXPECT_EQ(v[k].pen, 3);
  }
}

}  // namespace
}  // namespace vexil::plot::test
