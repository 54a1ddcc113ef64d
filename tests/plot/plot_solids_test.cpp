// Elliptic cones, frustums, rectangular horns and the DXF box: face corners
// in order, points on the ellipse, line counts, reports and mesh sizes.
#include "plot/plot_solids.hpp"

#include <gmock/gmock.h>

#include <cmath>

#include "plot/plot_lines.hpp"
#include "plot_support.hpp"

namespace vexil::plot::test {
namespace {

using ::testing::ElementsAre;

class PlotSolids : public PlotTest {
 protected:
  // Corners of the face records (type 33 or 34) at the start of the sink.
  std::vector<std::vector<Vec3>> faces() {
    const Words w(sink.buffer);
    std::vector<std::vector<Vec3>> out;
    std::size_t k = 0;
    while (k < w.size() && (w.i(k) == 33 || w.i(k) == 34)) {
      const int corners = w.i(k) == 33 ? 3 : 4;
      std::vector<Vec3> f;
      for (int c = 0; c < corners; ++c) {
        const std::size_t at = k + 2 + 6 * c;
        f.push_back({w.f(at), w.f(at + 1), w.f(at + 2)});
      }
      out.push_back(f);
      k += 2 + 6 * corners;
    }
    return out;
  }
};

void expect_point(const Vec3& p, const Vec3& q, const char* what) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], q[k], 1e-6) << what << " " << k;
}

TEST_F(PlotSolids, EllipticBandCorners) {
  front_end();
  elliptic_cone_ogl_plot(" ", " ", 2, 1, 1, 0.5, 0.0, -1.0, 4);
  const auto f = faces();
  ASSERT_EQ(f.size(), 4u);
  ASSERT_EQ(f[0].size(), 4u);
  expect_point(f[0][0], {2, 0, 0}, "corner 1");
  expect_point(f[0][1], {0, 1, 0}, "corner 2");
  expect_point(f[0][2], {0, 0.5, -1}, "corner 3");
  expect_point(f[0][3], {1, 0, -1}, "corner 4");
  expect_point(f[3][1], {2, 0, 0}, "band closes on the first corner");

  // A finer band: every rim point lies on its ellipse.
  sink.buffer.clear();
  elliptic_cone_ogl_plot(" ", " ", 2, 1, 1, 0.5, 0.0, -1.0, 24);
  for (const auto& face : faces()) {
    EXPECT_NEAR(std::pow(face[1][0] / 2, 2) + std::pow(face[1][1] / 1, 2), 1.0, 2e-6);
    EXPECT_NEAR(std::pow(face[2][0] / 1, 2) + std::pow(face[2][1] / 0.5, 2), 1.0, 2e-6);
  }
}

TEST_F(PlotSolids, DegenerateEllipsesGiveFans) {
  front_end();
  struct Case {
    double a1, b1, a2, b2;
    std::size_t triangles;
    double apex_z;
  };
  // One zero semi-axis counts as an apex on the axis.
  const Case cases[] = {{0, 0, 1, 0.5, 6, 0.0}, {1, 0, 1, 0.5, 6, 0.0}, {2, 1, 0, 0, 6, -1.0},
                        {0, 0, 0, 0, 0, 0.0}};
  for (const Case& c : cases) {
    sink.buffer.clear();
    elliptic_cone_ogl_plot(" ", " ", c.a1, c.b1, c.a2, c.b2, 0.0, -1.0, 6);
    const auto f = faces();
    ASSERT_EQ(f.size(), c.triangles);
    for (const auto& t : f) {
      ASSERT_EQ(t.size(), 3u);
      expect_point(t[2], {0, 0, c.apex_z}, "apex");
    }
  }
}

TEST_F(PlotSolids, EllipticConeOutlineWithoutApertureEllipse) {
  front_end();
  int status = 5;
  elliptic_cone_3d_plot(" ", " ", 0.4, 0.0, 0.1, 0, 1, 0, 0, 8, status);
  EXPECT_EQ(status, 0);
  const auto v = vertex_records(sink.buffer);
  ASSERT_EQ(v.size(), 42u + 8 * 3);  // middle circle, then 8 lines from the axis
  EXPECT_EQ(v[42].p, (std::array<float, 3>{0, 0, 0}));

  open_plot_file();
  front_end(false);
  stream().dxf = true;
  elliptic_cone_3d_plot(" ", " ", 0.4, 0.0, 0.1, 0, 1, 0, 0, 8, status);
  const auto lines = close_plot_file();
  const auto at = std::find(lines.begin(), lines.end(), " 71");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at + 1), "  1");  // no aperture ring
}

TEST_F(PlotSolids, FrustumLinesAndEndCircles) {
  struct Case {
    int n;
    std::size_t line_starts;  // pen-3 vertices without end circles
  };
  for (const Case c : {Case{12, 2}, Case{4, 0}, Case{25, 5}}) {
    open_plot_file();
    stream().xyz = true;
    int status = 5;
    conical_frustrum_3d_plot(0.5, 0.2, 0.0, 1.0, c.n, status, 3);  // no end circles in xyz mode
    EXPECT_EQ(status, 0);
    const auto v = file_vertices(close_plot_file());
    EXPECT_EQ(v.size(), 2 * c.line_starts) << c.n;
  }
  // ogl mode draws the end circles: option 3 gives both circles, then the lines.
  front_end();
  stream().ogl = true;
  int status = 5;
  conical_frustrum_3d_plot(0.5, 0.2, 0.0, 1.0, 12, status, 3);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(faces().size(), 12u);  // the quads between the circles come first
  EXPECT_EQ(fatal_count(), 0);
  // Option 4 is refused and reported.
  conical_frustrum_3d_plot(0.5, 0.2, 0.0, 1.0, 12, status, 4);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(fatal_count(), 1);
}

TEST_F(PlotSolids, RectangularHorn) {
  open_plot_file();
  stream().dxf = true;
  int status = 5;
  rectangular_horn_3d_plot("horn", "title", 0.2, 0.1, 0.0, false, 0.05, 0.02, -0.3, status);
  EXPECT_EQ(status, 0);
  auto lines = close_plot_file();
  auto at = std::find(lines.begin(), lines.end(), " 71");
  ASSERT_NE(at, lines.end());
  EXPECT_THAT(std::vector<std::string>(at, at + 4), ElementsAre(" 71", "  1", " 72", "  5"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "VERTEX"), 5);

  // ogl: the four side faces towards the waveguide rectangle even without a waveguide.
  stream().dxf = false;
  stream().ogl = true;
  front_end();
  rectangular_horn_3d_plot("horn", "title", 0.2, 0.1, 0.0, false, 0.05, 0.02, -0.3, status);
  const auto f = faces();
  ASSERT_GE(f.size(), 4u);
  expect_point(f[0][0], {0.2, 0.1, 0}, "P1");
  expect_point(f[0][2], {0.05, -0.02, -0.3}, "W2");
  const auto v = vertex_records(std::vector<char>(sink.buffer.begin() + 4 * 104, sink.buffer.end()));
  EXPECT_EQ(v.size(), 5u);  // the aperture rectangle
  EXPECT_EQ(v[0].pen, 13);
  EXPECT_EQ(stream().ipen3, 3);

  // With the waveguide: 8 faces, and the wire form adds the throat polylines.
  sink.buffer.clear();
  rectangular_horn_3d_plot("horn", "title", 0.2, 0.1, 0.0, true, 0.05, 0.02, -0.3, status);
  EXPECT_EQ(faces().size(), 8u);
}

TEST_F(PlotSolids, BoxBelowItsMinimumWritesNothing) {
  open_plot_file();
  int status = 5;
  box_dxf_plot(" ", " ", 1, 2, {{0, 0, 0}, {1, 0, 0}}, status);
  EXPECT_EQ(status, 0);
  box_dxf_plot(" ", " ", 0, 4, {}, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(close_plot_file().empty());
}

}  // namespace
}  // namespace vexil::plot::test
