// Circles, ellipses, polygons and arcs: segment counts, the in-plane basis,
// closure, points on the curve (checked against the analytic curve), the DXF
// form and the ellipse tessellation by resolution index.
#include "plot/plot_circles.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "plot/plot_lines.hpp"
#include "plot_support.hpp"

namespace vexil::plot::test {
namespace {

constexpr double kPi = std::numbers::pi;

class PlotCircles : public PlotTest {
 protected:
  std::vector<VertexRecord> circle(const Vec3& c, const Vec3& n, double r, int segments) {
    front_end();
    sink.buffer.clear();
    int status = 5;
    plane_circle_3d_plot(" ", c, n, r, segments, status);
    EXPECT_EQ(status, 0);
    return vertex_records(sink.buffer);
  }
};

Vec3 sub(const std::array<float, 3>& p, const Vec3& c) { return {p[0] - c[0], p[1] - c[1], p[2] - c[2]}; }

TEST_F(PlotCircles, SegmentCountsFromTheAccuracy) {
  stream().accuracy = 0.01;
  struct Case {
    double r;
    int given;
    int segments;
  };
  // 2 pi 0.1 / 0.01 = 62.8 -> 62; 2 pi 0.019 / 0.01 = 11.9 -> 12; 2 pi 1 / 0.01 = 628 -> 360.
  const Case cases[] = {{0.1, 0, 62}, {0.019, 0, 12}, {0.0205, 0, 12}, {1.0, 0, 360},
                        {0.1, 3, 3},  {0.1, 2, 62},   {0.5, 7, 7}};
  for (const Case& c : cases) {
    const Vec3 centre{1, 2, 3}, normal{0, 0, 1};
    const auto v = circle(centre, normal, c.r, c.given);
    ASSERT_EQ(v.size(), static_cast<std::size_t>(c.segments + 1)) << c.r << " " << c.given;
    EXPECT_EQ(v.front().p, v.back().p);
    EXPECT_EQ(v.front().pen, 3);
    EXPECT_EQ(v.back().pen, 2);  // the closing end pen is sent as a continue pen
    for (const VertexRecord& p : v) {
      // Single-precision records: 1e-6 relative to the centre's size.
      EXPECT_NEAR(core::vecmod(sub(p.p, centre)), c.r, 4e-6);
      EXPECT_NEAR(sub(p.p, centre)[2], 0.0, 4e-6);
    }
  }
}

TEST_F(PlotCircles, InPlaneBasis) {
  struct Case {
    const char* what;
    Vec3 normal;
    Vec3 first, quarter;  // vertex 0 and vertex 3 of 12, relative to the centre, radius 2
  };
  const double t = 0.001;
  const Case cases[] = {
      {"normal z", {0, 0, 1}, {2, 0, 0}, {0, 2, 0}},
      {"normal x", {1, 0, 0}, {0, 2, 0}, {0, 0, 2}},
      {"normal -y", {0, -1, 0}, {2, 0, 0}, {0, 0, 2}},
      // |z x n| = sin 0.001 is below 0.01: u = (r, 0, 0), v = n x u.
      {"tilted 0.001", {std::sin(t), 0, std::cos(t)}, {2, 0, 0}, {0, 2 * 1.0, 0}},
  };
  for (const Case& c : cases) {
    const auto v = circle({0, 0, 0}, c.normal, 2.0, 12);
    ASSERT_EQ(v.size(), 13u);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(v[0].p[k], c.first[k], 1e-6) << c.what;
      EXPECT_NEAR(v[3].p[k], c.quarter[k], 1e-5) << c.what;
    }
  }
}

TEST_F(PlotCircles, DxfCircleUsesTheFinerThreshold) {
  open_plot_file();
  stream().dxf = true;
  const double t = 0.001, r = 2.0;
  const Vec3 n{std::sin(t), 0, std::cos(t)};
  int status = 0;
  plane_circle_3d_plot("ring", {1, 0, 0}, n, r, 12, status);
  const auto lines = close_plot_file();
  // z x n = (0, sin t, 0): the first vertex is centre + r (0, 1, 0).
  const auto vertex = std::find(lines.begin(), lines.end(), "VERTEX");
  ASSERT_NE(vertex, lines.end());
  EXPECT_EQ(std::stod(*(vertex + 6)), 1.0);
  EXPECT_NEAR(std::stod(*(vertex + 8)), r, 1e-15);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "VERTEX"), 13);
  EXPECT_EQ(lines[5], "ring");
  EXPECT_EQ(lines.back(), "SEQEND");
}

TEST_F(PlotCircles, ATriangleInEveryModeButDxf) {
  struct Case {
    const char* mode;
    std::size_t vertices;
  };
  for (const Case c : {Case{"xyz", 4}, Case{"ogl", 4}, Case{"dxf", 0}}) {
    open_plot_file();
    stream().xyz = std::string(c.mode) == "xyz";
    stream().ogl = std::string(c.mode) == "ogl";
    stream().dxf = std::string(c.mode) == "dxf";
    int status = 0;
    plane_circle_3d_plot(" ", {0, 0, 0}, {0, 0, 1}, 1.0, 3, status);
    const auto lines = close_plot_file();
    EXPECT_EQ(file_vertices(lines).size(), c.vertices) << c.mode;
    if (std::string(c.mode) == "dxf") {
      EXPECT_TRUE(lines.empty());
    }
  }
  stream().dxf = false;
  EXPECT_EQ(circle({0, 0, 0}, {0, 0, 1}, 1.0, 3).size(), 4u);  // front end
}

TEST_F(PlotCircles, NonPositiveRadiusDrawsNothing) {
  for (double r : {0.0, -1.0}) {
    EXPECT_TRUE(circle({0, 0, 0}, {0, 0, 1}, r, 12).empty());
  }
}

TEST_F(PlotCircles, EllipseTessellationByResolutionIndex) {
  front_end();
  struct Case {
    int index;
    int per_quarter;
  };
  const Case cases[] = {{1, 10}, {2, 20}, {3, 30}, {4, 60}, {5, 60}, {0, 10}, {-2, 10}};
  const Vec3 c{0.5, -1, 2}, a{2, 0, 0}, b{0, 0.5, 0.5};
  for (const Case& k : cases) {
    stream().view_resolution_index = k.index;
    sink.buffer.clear();
    ellipse_3d_plot(c, a, b);
    const auto v = vertex_records(sink.buffer);
    ASSERT_EQ(v.size(), static_cast<std::size_t>(4 * k.per_quarter + 2)) << k.index;
    // The 4c-th point is the first again, to the bit.
    EXPECT_EQ(std::memcmp(v[0].p.data(), v[4 * k.per_quarter].p.data(), 12), 0);
    EXPECT_EQ(v.back().p, v[0].p);
    for (std::size_t i = 0; i < v.size(); ++i) {
      // Point i at angle i * 90/c degrees: centre + cos a + sin b.
      const double th = (i <= static_cast<std::size_t>(4 * k.per_quarter) ? i : 0) * kPi / 2 / k.per_quarter;
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(v[i].p[j], c[j] + std::cos(th) * a[j] + std::sin(th) * b[j], 4e-6) << i;
    }
  }
  // The quarters mirror each other exactly: with a = x, b = y, point c - j of
  // the second quarter is point j of the first with x negated.
  stream().view_resolution_index = 1;
  sink.buffer.clear();
  ellipse_3d_plot({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  const auto v = vertex_records(sink.buffer);
  for (int j = 1; j < 10; ++j) {
    EXPECT_EQ(v[20 - j].p[0], -v[j].p[0]);
    EXPECT_EQ(v[20 - j].p[1], v[j].p[1]);
  }
}

TEST_F(PlotCircles, PolygonAndArc) {
  front_end();
  plane_multigonal_plot(current_def_plot(), {0, 0, 0}, {0, 0, 1}, 1.0, 4);
  auto v = vertex_records(sink.buffer);
  ASSERT_EQ(v.size(), 6u);  // n + 1 vertices and the last once more
  EXPECT_NEAR(v[1].p[1], 1.0, 1e-7);
  EXPECT_EQ(v[4].p, v[5].p);
  sink.buffer.clear();
  plane_multigonal_plot(current_def_plot(), {0, 0, 0}, {0, 0, 1}, 1.0, 0);
  EXPECT_TRUE(sink.buffer.empty());

  // Quarter arc about z from the direction b = x: points cos(phi) v + sin(phi) u, u = b x a.
  int status = 5;
  plane_circle_arc_3d_plot(" ", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 2.0, 0.0, kPi / 2, 4, status);
  v = vertex_records(sink.buffer);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_NEAR(v[0].p[0], 2.0, 1e-6);
  // u = x cross z = (0, -1, 0) scaled to 2.
  EXPECT_NEAR(v[4].p[1], -2.0, 1e-6);
  EXPECT_EQ(v[5].p, v[4].p);
}

}  // namespace
}  // namespace vexil::plot::test
