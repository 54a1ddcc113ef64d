// Plate plot: the set table (defaults, counts rounded and negative counts
// falling back, on/off words), the drawing in xyz, ogl and DXF against the
// corners computed here, nothing drawn with everything off but the DXF face,
// a plate named twice, a triangular plate passed over, a feed refused, the
// plate box over the corners in a turned system, and the refused
// "ray_element_plot" class.
#include "objplot/plate_plot.hpp"

#include <gmock/gmock.h>

#include <cmath>

#include "objman/obj_table.hpp"
#include "objplot/obj_plot.hpp"
#include "plot/plot_stream.hpp"
#include "plot/plot_support.hpp"
#include "scatterers/parallelogram_shadow.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_rays.hpp"
#include "sources/source.hpp"

namespace vexil::plot::test {
namespace {

using ::testing::HasSubstr;
using core::Vec3;

// A 2 m x 1 m plate in a system shifted to (1, 2, 3) and turned: its x axis
// along global y, its y axis along global z. In that system the plate spans
// x 0..2, y 0..1 at z = 0.5, so the global corners are
// (1.5, 2, 3), (1.5, 4, 3), (1.5, 4, 4), (1.5, 2, 4) and the normal is global +x.
const char* const kModel =
    "turned coor_sys (origin: struct(x: 1 m, y: 2 m, z: 3 m), x_axis: struct(x: 0, y: 1, z: 0), "
    "y_axis: struct(x: 0, y: 0, z: 1))\n"
    "slab rectangular_plate (coor_sys: ref(turned), corner_1: struct(x: 0 m, y: 0 m, z: 0.5 m), "
    "corner_2: struct(x: 2 m, y: 0 m, z: 0.5 m), opp_point: struct(x: 2 m, y: 1 m, z: 0.5 m))\n";
const Vec3 kC1{1.5, 2, 3}, kC2{1.5, 4, 3}, kC3{1.5, 4, 4}, kC4{1.5, 2, 4};

void expect_near(const std::array<double, 3>& a, const Vec3& b, const std::string& what) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], 2e-6) << what << " component " << k;
}
Vec3 mix(const Vec3& p, const Vec3& a, double s, const Vec3& b, double t) {
  return {p[0] + s * (a[0] - p[0]) + t * (b[0] - p[0]), p[1] + s * (a[1] - p[1]) + t * (b[1] - p[1]),
          p[2] + s * (a[2] - p[2]) + t * (b[2] - p[2])};
}

class PlatePlot : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    scatterers::scatterer_reset_records();
    scatterers::scatterer_rays_reset();
    scatterers::parallelogram_shadow_reset();
    sources::source_reset_records();
    ASSERT_EQ(load_objects(kModel), 0) << log_text();
  }
  int slot_of(const std::string& name) {
    int slot = 0;
    objplot::obj_plot_record_of(number_of(name), slot);
    return slot;
  }
  const objplot::PlatePlotRecord& data(const std::string& name) {
    return *objplot::obj_plot_record(slot_of(name))->plate_plot;
  }
  // Draws plot object p in mode 'x', 'o' or 'd'; the file's lines.
  std::vector<std::string> draw(const std::string& p, char mode, int expected_status = 0) {
    open_plot_file();
    PlotStream& s = stream();
    s.xyz = mode == 'x';
    s.ogl = mode == 'o';
    s.dxf = mode == 'd';
    s.obj_plot_no = number_of(p);
    int status = 5;
    objplot::para_plot_get_3d_plot(slot_of(p), status);
    EXPECT_EQ(status, expected_status) << log_text();
    return close_plot_file();
  }
};

TEST_F(PlatePlot, SetTable) {
  ASSERT_EQ(load_objects("fresh plate_plot ()"), 0);
  bool complete = false;
  objman::om_is_complete(number_of("fresh"), complete);
  EXPECT_TRUE(complete);
  struct Case {
    const char* input;
    bool accepted;
    bool rim, normal;
    int s1, s2;
  };
  const Case cases[] = {
      {"", true, true, false, 9, 9},
      {"s1_lines: -2, s2_lines: 0", true, true, false, 9, 0},
      {"s1_lines: 2.5, s2_lines: -2.5", true, true, false, 3, 9},
      {"rim_plot: \"ON\", normal_plot: \"On\"", true, true, true, 9, 9},
      {"rim_plot: \"off\"", true, false, false, 9, 9},
      {"normal_plot: \"yes\"", false, true, false, 9, 9},
  };
  int k = 0;
  for (const Case& c : cases) {
    const std::string name = "p" + std::to_string(++k);
    EXPECT_EQ(load_objects(name + " plate_plot (" + c.input + ")") == 0, c.accepted) << c.input;
    const objplot::PlatePlotRecord& d = data(name);
    EXPECT_EQ(d.rim_plot, c.rim) << c.input;
    EXPECT_EQ(d.normal_plot, c.normal) << c.input;
    EXPECT_EQ(d.s1_lines, c.s1) << c.input;
    EXPECT_EQ(d.s2_lines, c.s2) << c.input;
    objman::om_is_complete(number_of(name), complete);
    EXPECT_EQ(complete, c.accepted) << c.input;
  }
  const std::string echo = result_text();
  EXPECT_THAT(echo, HasSubstr("  Lines along 1st side :   -2\n  default value 9 is used\n"));
  EXPECT_THAT(echo, HasSubstr("  Lines along 2nd side :   -3\n  default value 9 is used\n"));
  EXPECT_THAT(echo, HasSubstr("  Rim plot is : ON\n"));
  EXPECT_THAT(log_text(), HasSubstr("Wrong normal plot definition"));
}

TEST_F(PlatePlot, XyzOglAndDxfDrawings) {
  ASSERT_EQ(load_objects("all_on plate_plot (normal_plot: \"on\", s1_lines: 1, s2_lines: 3)"), 0);
  // xyz: label, rim, normal, the lone start vertex, 1 + 3 interior lines.
  std::vector<FileVertex> v = file_vertices(draw("all_on", 'x'));
  ASSERT_EQ(v.size(), 1u + 5u + 2u + 1u + 2u * 4u);
  expect_near(v[0].p, kC1, "label");
  const Vec3 rim[] = {kC1, kC2, kC3, kC4, kC1};
  for (int i = 0; i < 5; ++i) expect_near(v[1 + i].p, rim[i], "rim");
  EXPECT_EQ(v[1].pen, 3);
  EXPECT_EQ(v[2].pen, 2);
  // Normal: a fifth of the two side lengths (3 m) along +x.
  expect_near(v[7].p, {kC1[0] + 0.6, kC1[1], kC1[2]}, "normal tip");
  expect_near(v[9].p, mix(kC1, kC2, 0, kC4, 0.5), "side-1 line start");
  expect_near(v[10].p, mix(kC1, kC2, 1, kC4, 0.5), "side-1 line end");
  for (int i = 1; i <= 3; ++i) {
    expect_near(v[9 + 2 * i].p, mix(kC1, kC2, i / 4.0, kC4, 0), "side-2 line start");
    expect_near(v[10 + 2 * i].p, mix(kC1, kC2, i / 4.0, kC4, 1), "side-2 line end");
  }

  // ogl: the face before the lines, the lines in the ogl pens.
  v = file_vertices(draw("all_on", 'o'));
  std::size_t face = 0;
  while (face < v.size() && v[face].pen != 33) ++face;
  ASSERT_LT(face + 3, v.size());
  expect_near(v[face].p, kC1, "face corner 1");
  expect_near(v[face + 2].p, kC3, "face corner 3");
  EXPECT_EQ(v[face + 4].pen, 13);

  // DXF: one 3DFACE with visible edges on the plate's layer, the normal in colour 6.
  const std::vector<std::string> d = draw("all_on", 'd');
  int faces = 0, lines = 0;
  for (std::size_t i = 0; i + 1 < d.size(); ++i) {
    if (d[i] == "  0" && d[i + 1] == "3DFACE") {
      ++faces;
      EXPECT_EQ(d[i + 3], "slab");
    }
    if (d[i] == "  0" && d[i + 1] == "LINE") {
      ++lines;
      EXPECT_EQ(d[i + 7], "  6");
    }
  }
  EXPECT_EQ(faces, 1);
  EXPECT_EQ(lines, 1);
}

TEST_F(PlatePlot, MembersAndNothingToDraw) {
  ASSERT_EQ(load_objects("bare plate_plot (rim_plot: \"off\", s1_lines: 0, s2_lines: 0)\n"
                         "twice plate_plot (objects: sequence(ref(slab), ref(slab)), s1_lines: 0, s2_lines: 0)"),
            0);
  EXPECT_TRUE(file_vertices(draw("bare", 'x')).empty());
  EXPECT_TRUE(file_vertices(draw("bare", 'o')).empty());
  const std::vector<std::string> d = draw("bare", 'd');
  int faces = 0;
  for (std::size_t i = 0; i + 1 < d.size(); ++i) {
    if (d[i] != "  0" || d[i + 1] != "3DFACE") continue;
    ++faces;
    for (std::size_t k = i + 2; k + 1 < d.size() && d[k] != "  0"; k += 2) {
      if (d[k] == " 70") {
        EXPECT_EQ(d[k + 1], " 15");  // all four edges invisible
      }
    }
  }
  EXPECT_EQ(faces, 1);
  // Label and rim twice.
  EXPECT_EQ(file_vertices(draw("twice", 'x')).size(), 2u * 7u);

  // A triangular plate is passed over; a feed is not a plate.
  int tri = 0;
  ASSERT_EQ(objman::om_new("tri", "triangular_plate", 1, tri), 0);
  ASSERT_EQ(load_objects("with_tri plate_plot (objects: sequence(ref(tri), ref(slab)), s1_lines: 0, s2_lines: 0)"), 0);
  EXPECT_EQ(file_vertices(draw("with_tri", 'x')).size(), 7u);
  ASSERT_EQ(load_objects("f1 frequency (frequency_list: sequence(10 GHz))\n"
                         "horn simple_tapered_pattern (frequency: ref(f1), coor_sys: ref(turned), "
                         "taper_angle: 20, taper: sequence(-10, -10))\n"
                         "with_feed plate_plot (objects: sequence(ref(slab), ref(slab)))"),
            0)
      << log_text();
  // The checked input refuses a feed; here it is put in directly.
  objplot::obj_plot_record(slot_of("with_feed"))->member_names[1] = "horn";
  EXPECT_EQ(file_vertices(draw("with_feed", 'x', 1)).size(), 1u + 5u + 1u + 36u);  // the plate before it
  EXPECT_THAT(log_text(), HasSubstr("Invalid object in input"));
}

TEST_F(PlatePlot, BoxCoversTheCorners) {
  ASSERT_EQ(load_objects("box plate_plot ()"), 0);
  bool found = false;
  objplot::PlotBox box{};
  int status = 5;
  objplot::obj_plot_limits("plate_plot", slot_of("box"), found, box, status);
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(found);
  const objplot::PlotBox want{1.5, 1.5, 2, 4, 3, 4};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], want[i], 1e-12) << i;
}

TEST_F(PlatePlot, RayElementPlotIsRefused) {
  EXPECT_NE(load_objects("element ray_element_plot ()"), 0);
  EXPECT_FALSE(objman::om_object_exists(number_of("element")));
  EXPECT_THAT(log_text(), HasSubstr("Incorrect class"));
}

}  // namespace
}  // namespace vexil::plot::test
