// Point and line primitives: the plot frame of coordinate-system objects,
// front-end vertex and line-strip records, the batch writers' chunks, DXF
// labels and the failed-append rule.
#include "plot/plot_lines.hpp"

#include <gmock/gmock.h>

#include <cmath>

#include "core/run_state.hpp"
#include "plot/display_list.hpp"
#include "plot_support.hpp"

namespace vexil::plot::test {
namespace {

using ::testing::ElementsAre;

class PlotLines : public PlotTest {
 protected:
  // Shifted system "s" rotated 90 degrees about z; "r" tilted about x, based on "s".
  void load_systems() {
    ASSERT_EQ(load_objects("s coor_sys(origin: struct(x: 1 m, y: 2 m, z: 3 m), "
                           "x_axis: struct(x: 0, y: 1, z: 0), y_axis: struct(x: -1, y: 0, z: 0))\n"
                           "r coor_sys(origin: struct(x: 0 m, y: 0 m, z: 1 m), "
                           "y_axis: struct(x: 0, y: 0.6, z: 0.8), base: ref(s))"),
              0);
  }
  // The vertex records in the sink: x, y, z of each.
  std::vector<Vec3> vertex_positions() {
    const Words w(sink.buffer);
    std::vector<Vec3> out;
    for (std::size_t k = 0; k + 8 <= w.size(); k += 8) out.push_back({w.f(k + 2), w.f(k + 3), w.f(k + 4)});
    return out;
  }
};

void expect_near3(const Vec3& a, const Vec3& b, double tol, const char* what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << what << " component " << i;
}

TEST_F(PlotLines, FrameOfTheBaseSystemIsTheIdentity) {
  load_systems();
  current_def_plot().coor_sys_no = number_of("r");
  int status = 5;
  coor_3d_plot(number_of("r"), status);
  EXPECT_EQ(status, 0);
  const Frame& f = plot_frame();
  // Rounding of the chain of two systems: a few units of the last place.
  expect_near3(f.origin, {0, 0, 0}, 1e-14, "origin");
  expect_near3(f.x_axis, {1, 0, 0}, 1e-14, "x axis");
  expect_near3(f.y_axis, {0, 1, 0}, 1e-14, "y axis");
  expect_near3(f.z_axis, {0, 0, 1}, 1e-14, "z axis");
  coor_3d_plot(0, status);  // object 0: global coordinates are drawn in
  expect_near3(f.origin, {1, 2, 4}, 1e-14, "origin of r seen from global");
}

TEST_F(PlotLines, LocalPointsAreWrittenAtTheirPlotCoordinates) {
  load_systems();
  front_end();
  // Global axes of s: x = (0,1,0), y = (-1,0,0), z = (0,0,1), origin (1,2,3).
  // r in s: origin (0,0,1), x (1,0,0), y (0,0.6,0.8), z = x cross y = (0,-0.8,0.6).
  // Its global axes: x_g = (0,1,0), y_g = 0.6*(-1,0,0) + 0.8*(0,0,1) = (-0.6,0,0.8),
  // z_g = -0.8*(-1,0,0) + 0.6*(0,0,1) = (0.8,0,0.6), origin (1,2,4).
  const Vec3 p_local{0.5, -1.0, 2.0};
  const Vec3 global{1 + 0.5 * 0 + (-1.0) * (-0.6) + 2.0 * 0.8, 2 + 0.5 * 1, 4 + (-1.0) * 0.8 + 2.0 * 0.6};
  struct Case {
    const char* base;  // plot base system ("" global)
    Vec3 expected;     // plot coordinates
  };
  // Seen from s: q = (x_s . d, y_s . d, z_s . d) with d = global - (1,2,3).
  const Vec3 d{global[0] - 1, global[1] - 2, global[2] - 3};
  const Case cases[] = {{"", global}, {"s", {d[1], -d[0], d[2]}}};
  for (const Case& c : cases) {
    sink.buffer.clear();
    current_def_plot().coor_sys_no = *c.base ? number_of(c.base) : 0;
    int status = 0;
    coor_3d_plot(number_of("r"), status);
    ASSERT_EQ(status, 0);
    point_3d_plot(p_local, 3, " ", " ", status);
    Vec3f strip[1] = {to_single(p_local)};
    plot_3d_linestrip(1, strip, status);
    ASSERT_EQ(vertex_positions().size(), 2u);
    // Single-precision records: 1e-6 relative.
    expect_near3(vertex_positions()[0], c.expected, 2e-6, c.base);
    expect_near3({strip[0][0], strip[0][1], strip[0][2]}, c.expected, 2e-6, "array after the strip");
  }
}

TEST_F(PlotLines, VertexRecordsGoOutWithAndWithoutAPlotFile) {
  front_end();
  stream().colour = 12;
  int status = 5;
  for (bool with_file : {false, true}) {
    sink.buffer.clear();
    if (with_file) open_plot_file();
    point_3d_plot({0.25, 0, 0}, 1, " ", " ", status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(sink.buffer.size(), 32u);
    const Words w(sink.buffer);
    EXPECT_EQ(w.i(0), 2);  // end pen sent as continue pen
    EXPECT_EQ(w.i(1), 0);
    EXPECT_THAT((std::vector<float>{w.f(2), w.f(3), w.f(4), w.f(5), w.f(6), w.f(7)}),
                ElementsAre(0.25f, 0, 0, 1, 0, 0));
  }
  EXPECT_EQ(close_plot_file().size(), 1u);
}

TEST_F(PlotLines, LineStripRecord) {
  front_end();
  stream().colour = -200;
  stream().rgb_colour = {0.1f, 0.2f, 0.3f};
  set_ipen_ogl_lines();
  Vec3f points[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  int status = 7;
  plot_3d_linestrip(3, points, status);
  EXPECT_EQ(status, 0);
  EXPECT_THAT(sink.appends, ElementsAre(24u, 36u));
  const Words w(sink.buffer);
  EXPECT_EQ(w.i(0), 14);  // ipen3 + 1
  EXPECT_EQ(w.i(1), 0);   // always flag 0
  EXPECT_EQ(w.f(2), 0.1f);
  EXPECT_EQ(w.f(3), 0.2f);
  EXPECT_EQ(w.f(4), 0.3f);
  EXPECT_EQ(w.i(5), 3);
  EXPECT_EQ(w.f(9), 1.0f);  // second point x

  // n < 1: nothing, and the status is left as it was.
  sink.appends.clear();
  status = 7;
  plot_3d_linestrip(0, points, status);
  EXPECT_EQ(status, 7);
  EXPECT_TRUE(sink.appends.empty());
}

TEST_F(PlotLines, LineStripFileLinesHaveNoEndPen) {
  open_plot_file();
  stream().colour = 9;
  Vec3f points[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  int status = 0;
  plot_3d_linestrip(3, points, status);
  const auto lines = close_plot_file();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(84), "   3   0");
  EXPECT_EQ(lines[1].substr(84), "   2   0");
  EXPECT_EQ(lines[2].substr(84), "   2   0");
}

TEST_F(PlotLines, BatchWritersAppendInChunks) {
  front_end();
  struct Case {
    const char* what;
    int n;
    std::vector<std::size_t> appends;
  };
  const Case cases[] = {{"points_3d_plot 400", 400, {312 * 32, 88 * 32}},
                        {"lines_3d_plot 312", 312, {312 * 32}},
                        {"lines_3d_ogl_plot 313", 313, {312 * 32, 32}},
                        {"plot_2d_lines_normals 300", 300, {277 * 36, 23 * 36}}};
  for (const Case& c : cases) {
    sink.appends.clear();
    sink.buffer.clear();
    std::vector<Vec3> pd(c.n, Vec3{1, 2, 3});
    std::vector<Vec3f> ps(c.n, Vec3f{1, 2, 3}), normals(c.n, Vec3f{0, 0, 1});
    std::vector<int> pens(c.n, 2);
    int status = 5;
    const std::string w = c.what;
    if (w.starts_with("points_3d_plot")) points_3d_plot(c.n, pd.data(), pens.data(), status);
    if (w.starts_with("lines_3d_plot")) lines_3d_plot(c.n, ps.data(), status);
    if (w.starts_with("lines_3d_ogl_plot")) lines_3d_ogl_plot(c.n, ps.data(), status);
    if (w.starts_with("plot_2d")) plot_2d_lines_normals(c.n, ps.data(), normals.data(), status);
    EXPECT_EQ(status, 0) << c.what;
    EXPECT_EQ(sink.appends, c.appends) << c.what;
  }
}

TEST_F(PlotLines, TwoDimensionalLinePointRecord) {
  front_end();
  stream().colour = 0;
  Vec3f points[2] = {{1, 2, 3}, {4, 5, 6}};
  const Vec3f normals[2] = {{0.6f, 0, 0.8f}, {0, 1, 0}};
  int status = 0;
  plot_2d_lines_normals(2, points, normals, status);
  const Words w(sink.buffer);
  ASSERT_EQ(w.size(), 18u);
  EXPECT_EQ(w.i(0), 23);
  EXPECT_EQ(w.i(1), 2);  // colour 0
  EXPECT_EQ(w.f(2), 1.0f);
  EXPECT_EQ(w.f(3), 3.0f);
  EXPECT_EQ(w.f(4), -0.8f);
  EXPECT_EQ(w.f(5), 0.6f);
  EXPECT_EQ(w.i(9), 22);
}

TEST_F(PlotLines, ColouredPointsCarryTheirOwnColour) {
  open_plot_file();
  front_end();
  Vec3f points[1] = {{1, 0, 0}};
  const int pens[1] = {11};
  const float colours[3] = {0.25f, 0.5f, 0.75f};
  int status = 0;
  points_3d_color_plot(1, points, pens, colours, status);
  EXPECT_EQ(close_plot_file(),
            std::vector<std::string>{"  0.100000E+01  0.000000E+00  0.000000E+00  0.250000E+00  "
                                     "0.500000E+00  0.750000E+00  12   0"});
  const Words w(sink.buffer);
  EXPECT_EQ(w.i(0), 12);
  EXPECT_EQ(w.f(7), 0.75f);
}

TEST_F(PlotLines, ObjectNameLabels) {
  load_systems();
  open_plot_file();
  stream().colour = 1;
  d3_plot_object_name({0, 0, 0}, number_of("s"), "", "Ray_from_");
  d3_plot_object_name({0, 0, 0}, 0);
  d3_plot_object_name({0, 0, 0}, 999);  // no such object: nothing
  auto lines = close_plot_file();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(84), "   3  -1");
  EXPECT_EQ(lines[1], "Ray_from_s");
  EXPECT_EQ(lines[2].substr(84), "   3   0");

  // DXF: a one-vertex polyline on the layer of the name.
  open_plot_file();
  stream().dxf = true;
  d3_plot_object_name({0, 0, 0}, number_of("r"), "output plot");
  lines = close_plot_file();
  EXPECT_THAT(std::vector<std::string>(lines.begin(), lines.begin() + 6),
              ElementsAre("999", "output plot", "  0", "POLYLINE", "  8", "r"));
  EXPECT_EQ(lines.back(), "SEQEND");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "VERTEX"), 2);
}

TEST_F(PlotLines, SegmentsAndSymbols) {
  open_plot_file();
  stream().symbol_size = 0.2;
  stream().colour = -5;
  int status = 0;
  symbol_3d_plot({1, 1, 1}, status);
  auto lines = close_plot_file();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].substr(0, 42), "  0.900000E+00  0.100000E+01  0.100000E+01");
  EXPECT_EQ(lines[5].substr(0, 42), "  0.100000E+01  0.100000E+01  0.110000E+01");
  // DXF: colour code -5 gives row 5 for a segment, 0 for a point vertex.
  open_plot_file();
  stream().dxf = true;
  line_3d_plot({0, 0, 0}, {1, 0, 0}, " ", " ", status);
  point_3d_plot({0, 0, 0}, 3, " ", " ", status);
  lines = close_plot_file();
  EXPECT_EQ(lines[9], "  5");        // LINE " 62"
  EXPECT_EQ(lines[22 + 9], "  0");   // POLYLINE " 62"
}

TEST_F(PlotLines, FailedAppendsFollowTheLowMemoryRule) {
  Vec3f points[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  int status = 0;
  // Outside front-end mode nothing is appended and nothing fails.
  sink.fail_writes = 5;
  plot_3d_linestrip(3, points, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(sink.appends.empty());
  EXPECT_EQ(fatal_count(), 0);

  front_end();
  sink.fail_writes = 1;  // the header is refused: the points are not sent
  plot_3d_linestrip(3, points, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(low_memory_in_view, -1);
  EXPECT_EQ(fatal_count(), 1);  // the follow-up report is traced only
  // The message lines go to the front end too; the 36 bytes of points do not.
  EXPECT_EQ(std::count(sink.appends.begin(), sink.appends.end(), 36u), 0);

  for (auto call : {+[](int& st) { point_3d_plot({0, 0, 0}, 3, " ", " ", st); },
                    +[](int& st) { point_xyz_plot({0, 0, 0}, 3, st); }}) {
    sink.fail_writes = 1;
    status = 0;
    call(status);
    EXPECT_EQ(status, 1);
  }
  std::vector<Vec3> pd(400, Vec3{0, 0, 0});
  std::vector<int> pens(400, 2);
  sink.fail_writes = 1;
  sink.appends.clear();
  points_3d_plot(400, pd.data(), pens.data(), status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(std::count(sink.appends.begin(), sink.appends.end(), 88u * 32), 0);  // stopped
}

}  // namespace
}  // namespace vexil::plot::test
