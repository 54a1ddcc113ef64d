// Coordinate-system plot: set echo and the arrow-length warning, limits over
// the members' origins, automatic axis length, the xyz, ogl and DXF drawings
// checked against the systems' own axes, and failures while drawing.
#include "objplot/coor_sys_plot.hpp"

#include <gmock/gmock.h>

#include <cmath>

#include "plot/plot_lines.hpp"
#include "plot/plot_settings.hpp"
#include "plot/plot_support.hpp"

namespace vexil::plot::test {
namespace {

using ::testing::HasSubstr;

class CoorSysPlot : public PlotTest {
 protected:
  int slot_of(const std::string& name) {
    int slot = 0;
    objplot::obj_plot_record_of(number_of(name), slot);
    return slot;
  }
  // Draws plot object p in the given mode into a fresh file; its vertices.
  std::vector<std::string> draw(const std::string& p, char mode) {
    open_plot_file();
    stream().xyz = mode == 'x';
    stream().ogl = mode == 'o';
    stream().dxf = mode == 'd';
    stream().obj_plot_no = number_of(p);
    int status = 5;
    objplot::coor_plot_get_3d_plot(slot_of(p), status);
    EXPECT_EQ(status, 0) << log_text();
    return close_plot_file();
  }
};

TEST_F(CoorSysPlot, SetEchoAndArrowWarning) {
  ASSERT_EQ(load_objects("p coor_sys_plot (axis_length: 25 cm, relative_arrow_length: 1.5)"), 0);
  EXPECT_THAT(result_text(),
              HasSubstr("  Length of coordinate system axis :    25.0000 cm\n"
                        "   and in SI units                 :   0.250000     meter\n \n"
                        "  Length of arrow head relative to coordinate system axis:    1.50000\n"));
  EXPECT_THAT(log_text(), HasSubstr("WARNING:"));
  EXPECT_THAT(log_text(), HasSubstr("The relative length of the arrow head"));
  EXPECT_THAT(log_text(), HasSubstr("is normally a positive number lesser than 1."));
  int slot = 0;
  const auto* r = objplot::obj_plot_record_of(number_of("p"), slot);
  EXPECT_EQ(r->coor_sys_plot->relative_arrow_length, 1.5);
  EXPECT_EQ(r->coor_sys_plot->axis_length, 0.25);
}

TEST_F(CoorSysPlot, LimitsOverTheOrigins) {
  ASSERT_EQ(load_objects("a coor_sys (origin: struct(x: 1 m, y: -2 m, z: 3 m))\n"
                         "pa coor_sys_plot (objects: sequence(ref(a)))"),
            0);
  EXPECT_NE(load_objects("bad coor_sys (x_axis: struct(x: 0, y: 0, z: 0))\n"), 0);
  ASSERT_EQ(load_objects("pbad coor_sys_plot (objects: sequence(ref(bad)))"), 0);
  struct Case {
    const char* plot;
    bool valid;
    objplot::PlotBox box;
  };
  const Case cases[] = {{"pa", true, {1, 1, -2, -2, 3, 3}}, {"pbad", false, {}}};
  for (const Case& c : cases) {
    bool valid = !c.valid;
    objplot::PlotBox box{};
    int status = 5;
    objplot::coor_plot_limits(slot_of(c.plot), valid, box, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(valid, c.valid) << c.plot;
    if (c.valid) {
      EXPECT_EQ(box, c.box);
    }
  }
}

// Plot size 2: axes of nice_number(0.24) = 0.25 m, heads of 0.025 m, half width 0.005 m.
TEST_F(CoorSysPlot, AutomaticAxisLengthAndArrowHeads) {
  ASSERT_EQ(load_objects("r coor_sys (origin: struct(x: 1 m, y: 0 m, z: 0 m), "
                         "x_axis: struct(x: 0, y: 0.6, z: 0.8), y_axis: struct(x: 0, y: -0.8, z: 0.6))\n"
                         "p coor_sys_plot (objects: sequence(ref(r)))"),
            0);
  stream().plot_size = 2.0;
  const auto v = file_vertices(draw("p", 'o'));
  // Independently: the system's global axes as defined.
  const Vec3 o{1, 0, 0}, x{0, 0.6, 0.8}, y{0, -0.8, 0.6}, z{1, 0, 0};
  const double L = 0.25, h = 0.025, w = 0.2 * h;
  const Vec3* axes[3][3] = {{&x, &y, &z}, {&y, &z, &x}, {&z, &x, &y}};
  // Per axis: 2 points, 6 triangle corners, 10 outline points.
  ASSERT_EQ(v.size(), 3u * 18);
  for (int k = 0; k < 3; ++k) {
    const Vec3& a = *axes[k][0];
    const Vec3& b = *axes[k][1];
    const FileVertex* p = &v[18 * k];
    for (int i = 0; i < 3; ++i) {
      // E14.6 text: 1e-6 relative.
      EXPECT_NEAR(p[0].p[i], o[i], 1e-6);
      EXPECT_NEAR(p[1].p[i], o[i] + L * a[i], 1e-6) << "tip of axis " << k;
      EXPECT_NEAR(p[2].p[i], o[i] + L * a[i], 1e-6) << "triangle tip";
      EXPECT_NEAR(p[3].p[i], o[i] + (L - h) * a[i] - w * b[i], 1e-6) << "triangle corner";
      EXPECT_NEAR(p[9].p[i], o[i] + (L - h) * a[i] + w * b[i], 1e-6) << "outline corner";
    }
    EXPECT_EQ(p[2].pen, 33);
    EXPECT_EQ(p[8].pen, 3);
  }
  EXPECT_EQ(stream().ipen3, 3);
}

TEST_F(CoorSysPlot, ModesAndHeadlessAxes) {
  ASSERT_EQ(load_objects("c coor_sys ()\n"
                         "p coor_sys_plot (axis_length: 1 m, objects: sequence(ref(c)))\n"
                         "q coor_sys_plot (axis_length: 1 m, relative_arrow_length: 0, objects: sequence(ref(c)))"),
            0);
  // xyz: the two axis points and two five-point outlines per axis, no triangles.
  auto v = file_vertices(draw("p", 'x'));
  EXPECT_EQ(v.size(), 3u * 12);
  EXPECT_EQ(std::count_if(v.begin(), v.end(), [](const FileVertex& f) { return f.pen >= 30; }), 0);
  // No heads at all with relative length 0.
  EXPECT_EQ(file_vertices(draw("q", 'o')).size(), 6u);
  // DXF: three LINEs in colours 1, 3, 5 on the member's layer.
  const auto lines = draw("p", 'd');
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "LINE"), 3);
  EXPECT_EQ(lines[1], "coordinate_plot");
  EXPECT_EQ(lines[5], "c");
  EXPECT_EQ(lines[9], "  1");
  EXPECT_EQ(lines[22 + 9], "  3");
  EXPECT_EQ(lines[44 + 9], "  5");
  EXPECT_EQ(lines[44 + 5], "c");
}

TEST_F(CoorSysPlot, UnknownMemberEndsTheDrawing) {
  ASSERT_EQ(load_objects("p coor_sys_plot (objects: sequence(ref(nowhere)))"), 0);
  stream().obj_plot_no = number_of("p");
  int status = 0;
  objplot::coor_plot_get_3d_plot(slot_of("p"), status);
  EXPECT_EQ(status, 1);
  EXPECT_THAT(log_text(), HasSubstr("Coordinate system not plotted"));
  EXPECT_THAT(log_text(), HasSubstr("An internal error has occured"));
}

}  // namespace
}  // namespace vexil::plot::test
