// Output-points plot: the set echo, the drawing distance (given or automatic
// from the plot size), the cut and grid polylines checked point by point
// against the directions of the objects' own frames, the elliptical
// truncation, the break polls of long cuts and grids, a break between
// members, and the refusals; golden xyz and DXF files of a cut and a grid.
#include "objplot/output_points_plot.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

#include "fieldout/field_storage.hpp"
#include "fieldout/field_storage_data.hpp"
#include "objplot/field_points_plot.hpp"
#include "objplot/obj_plot.hpp"
#include "plot/plot_stream.hpp"
#include "plot/plot_support.hpp"

namespace vexil::plot::test {
namespace {

using ::testing::HasSubstr;
using Point = std::array<double, 3>;

constexpr double kDeg = 0.017453292519943295;

// A cut of three polar cuts (phi 0, 45, 90; theta -10 .. 10 in 5 steps) and an
// elliptically truncated uv grid of 5 x 5 points over -0.5 .. 0.5, both in a
// shifted and turned system (x' = y, y' = -x).
constexpr char kModel[] =
    "oc coor_sys (origin: struct(x: 1 m, y: 2 m, z: 3 m), x_axis: struct(x: 0, y: 1, z: 0), "
    "y_axis: struct(x: -1, y: 0, z: 0))\n"
    "cut spherical_cut (coor_sys: ref(oc), theta_range: struct(start: -10, end: 10, np: 5), "
    "phi_range: struct(start: 0, end: 90, np: 3))\n"
    "grid spherical_grid (coor_sys: ref(oc), x_range: struct(start: -0.5, end: 0.5, np: 5), "
    "y_range: struct(start: -0.5, end: 0.5, np: 5), truncation: elliptical)\n";

class OutputPointsPlot : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    fieldout::field_storage_reset_records();
    fieldout::field_storage_data_reset();
  }
  int slot_of(const std::string& name) {
    int slot = 0;
    objplot::obj_plot_record_of(number_of(name), slot);
    return slot;
  }
  // Draws plot object p through the base class in the given mode (x, o, d)
  // with the plot size; the plot file's lines.
  std::vector<std::string> draw(const std::string& p, char mode, double plot_size,
                                int expected_status = 0) {
    open_plot_file();
    stream().xyz = mode == 'x';
    stream().ogl = mode == 'o';
    stream().dxf = mode == 'd';
    stream().plot_size = plot_size;
    stream().obj_plot_no = number_of(p);
    int status = 5;
    objplot::obj_plot_get_3d_plot("output_points_plot", slot_of(p), status);
    EXPECT_EQ(status, expected_status) << log_text();
    return close_plot_file();
  }
  // r (sin t cos p, sin t sin p, cos t) in the system oc, global.
  static Point in_oc(double r, double theta_deg, double phi_deg) {
    const double t = theta_deg * kDeg, p = phi_deg * kDeg;
    const double d[3] = {std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
    return {1.0 - r * d[1], 2.0 + r * d[0], 3.0 + r * d[2]};
  }
  static Point uv_in_oc(double r, double u, double v) {
    const double w = std::sqrt(1.0 - u * u - v * v);
    return {1.0 - r * v, 2.0 + r * u, 3.0 + r * w};
  }
};

// The text plot files hold six significant digits (E14.6).
void expect_at(const FileVertex& got, const Point& want, const std::string& what) {
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(got.p[k], want[k], 5e-7 * std::max(1.0, std::abs(want[k])) * 10.0)
        << what << " component " << k;
}

// Each cut is one line: start, continuation, end pen at its last point; only
// the first point carries the object's name. The points lie at the given
// distance along the cut's directions in the object's frame.
TEST_F(OutputPointsPlot, CutsAtTheGivenDistance) {
  ASSERT_EQ(load_objects(kModel), 0) << log_text();
  ASSERT_EQ(load_objects("p output_points_plot (distance: 10 cm, objects: sequence(ref(cut)))"), 0)
      << log_text();
  EXPECT_THAT(result_text(), HasSubstr("  Distance for far field plot :    10.0000 cm\n"
                                       "   and in SI units            :   0.100000     meter\n"));
  EXPECT_THAT(result_text(), HasSubstr("  number of output objects to be plotted :    1\n"));
  const auto lines = draw("p", 'o', 3.0);
  ASSERT_GT(lines.size(), 1u);
  EXPECT_EQ(lines[1], "cut");  // the label line of the first vertex
  const auto v = file_vertices(lines);
  ASSERT_EQ(v.size(), 3u * 6u);
  const double phis[3] = {0, 45, 90};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 5; ++i) {
      const FileVertex& got = v[static_cast<std::size_t>(6 * j + i)];
      expect_at(got, in_oc(0.1, -10.0 + 5.0 * i, phis[j]), "cut " + std::to_string(j));
      const Point o{1, 2, 3};
      double dist = 0;
      for (int k = 0; k < 3; ++k) dist += (got.p[k] - o[k]) * (got.p[k] - o[k]);
      EXPECT_NEAR(std::sqrt(dist), 0.1, 1e-5);
    }
    const FileVertex& end = v[static_cast<std::size_t>(6 * j + 5)];
    // The end pen is written as a repeated continuation vertex.
    EXPECT_EQ(end.p, v[static_cast<std::size_t>(6 * j + 4)].p);
    EXPECT_EQ(v[static_cast<std::size_t>(6 * j)].pen % 10, 3);
    EXPECT_EQ(v[static_cast<std::size_t>(6 * j + 1)].pen % 10, 2);
  }
  EXPECT_EQ(fatal_count(), 0);
}

// Without a distance the far-field points lie at nice_number(1.1 x plot size):
// 3.5 m for a plot size of 3.
TEST_F(OutputPointsPlot, AutomaticDistance) {
  ASSERT_EQ(load_objects(kModel), 0) << log_text();
  ASSERT_EQ(load_objects("p output_points_plot (objects: sequence(ref(cut)))"), 0) << log_text();
  const auto v = file_vertices(draw("p", 'x', 3.0));
  ASSERT_EQ(v.size(), 18u);
  expect_at(v[0], in_oc(3.5, -10.0, 0.0), "first point");
  expect_at(v[13], in_oc(3.5, -5.0, 90.0), "third cut");
  EXPECT_EQ(objplot::obj_plot_record(slot_of("p"))->output_points_plot->last_plot_size, 3.0);
}

// The elliptical truncation of a 5 x 5 uv grid keeps 13 points: columns of
// 1, 3, 5, 3, 1 points (the edge columns hold the middle point only, ended
// like any other line), then rows of the same counts.
TEST_F(OutputPointsPlot, GridWithEllipticalTruncation) {
  ASSERT_EQ(load_objects(kModel), 0) << log_text();
  ASSERT_EQ(load_objects("p output_points_plot (distance: 2 m, objects: sequence(ref(grid)))"), 0);
  const auto v = file_vertices(draw("p", 'o', 1.0));
  ASSERT_EQ(v.size(), 2u * (13u + 5u));
  std::size_t k = 0;
  const int counts[5] = {1, 3, 5, 3, 1};
  for (int pass = 0; pass < 2; ++pass) {
    for (int line = 0; line < 5; ++line) {
      const int n = counts[line];
      for (int m = 0; m < n; ++m, ++k) {
        const int other = m + (5 - n) / 2;
        const double a = -0.5 + 0.25 * line, b = -0.5 + 0.25 * other;
        const double u = pass == 0 ? a : b, vv = pass == 0 ? b : a;
        expect_at(v[k], uv_in_oc(2.0, u, vv), "grid point");
        EXPECT_EQ(v[k].pen % 10, m == 0 ? 3 : 2);
      }
      EXPECT_EQ(v[k].p, v[k - 1].p);
      ++k;
    }
  }
}

// The text plot file and the DXF file of the cut and the grid drawn together
// (their points are checked against the geometry above).
TEST_F(OutputPointsPlot, GoldenFiles) {
  ASSERT_EQ(load_objects(kModel), 0) << log_text();
  ASSERT_EQ(load_objects("p output_points_plot (distance: 1 m, objects: sequence(ref(cut), ref(grid)))"), 0);
  const std::string dir = std::string(VEXIL_TEST_DATA) + "/objplot/data/";
  EXPECT_EQ(draw("p", 'x', 1.0), lines_of(read_text_file(dir + "output_points.xyz")));
  const auto dxf = draw("p", 'd', 1.0);
  EXPECT_EQ(dxf, lines_of(read_text_file(dir + "output_points.dxf")));
  // Every vertex lies in a polyline: the label's own, then one per cut and grid line.
  EXPECT_EQ(std::count(dxf.begin(), dxf.end(), "POLYLINE"), 1 + 3 + 1 + 10);
  EXPECT_EQ(std::count(dxf.begin(), dxf.end(), "SEQEND"), 1 + 3 + 1 + 10);
}

// In front-end mode a cut of 3 x 2000 points polls for a break before the
// points 1000, 2000, ..., 6000 (counted over the cuts), a grid of 150 x 100
// before lines 100 and 200 (counted over both passes).
TEST_F(OutputPointsPlot, BreakPollsOfLongCutsAndGrids) {
  ASSERT_EQ(load_objects("long spherical_cut (theta_range: struct(start: 0, end: 180, np: 2000), "
                         "phi_range: struct(start: 0, end: 90, np: 3))\n"
                         "wide spherical_grid (grid_type: elevation_over_azimuth, "
                         "x_range: struct(start: -10, end: 10, np: 150), "
                         "y_range: struct(start: -5, end: 5, np: 100))\n"),
            0)
      << log_text();
  struct Case {
    const char* object;
    std::vector<std::size_t> vertices_before;
  };
  // Before point n of the cut: n - 1 points and the end vertex of each finished cut.
  const Case cases[] = {{"long", {999, 1999, 3000, 4000, 5001, 6001}},
                        // Lines of 100 points (and their ends), then lines of 150.
                        {"wide", {99 * 101, 150 * 101 + 49 * 151}}};
  for (const Case& c : cases) {
    PollSink polls;
    core::set_answer_sink(&polls);
    front_end();
    stream().colour = 11;
    int status = 5;
    objplot::field_get_3d_plot(1.0, number_of(c.object), status);
    front_end(false);
    core::set_answer_sink(&sink);
    EXPECT_EQ(status, 0) << log_text();
    EXPECT_EQ(polls.vertices_before, c.vertices_before) << c.object;
  }
}

// A break while the first of three members is drawn ends the drawing after
// that member, without an error.
TEST_F(OutputPointsPlot, BreakStopsAfterTheMember) {
  ASSERT_EQ(load_objects("long spherical_cut (theta_range: struct(start: 0, end: 180, np: 1500), "
                         "phi_range: struct(start: 0, end: 90, np: 1))\n"),
            0);
  ASSERT_EQ(load_objects(kModel), 0);
  ASSERT_EQ(load_objects("p output_points_plot (objects: sequence(ref(long), ref(cut), ref(grid)))"), 0);
  PollSink polls;
  polls.break_at = 1;
  core::set_answer_sink(&polls);
  front_end();
  draw("p", 'o', 1.0);
  front_end(false);
  core::set_answer_sink(&sink);
  EXPECT_EQ(polls.vertices_before.size(), 1u);
  EXPECT_EQ(polls.buffer.size() / 32, 999u);  // the cut stopped before point 1000; nothing after it
  EXPECT_EQ(fatal_count(), 0);
}

TEST_F(OutputPointsPlot, AllWithoutOutputObjectsDrawsNothing) {
  ASSERT_EQ(load_objects("p output_points_plot (objects: sequence(ref(all)))"), 0);
  const auto lines = draw("p", 'x', 1.0);
  EXPECT_TRUE(file_vertices(lines).empty());
  EXPECT_EQ(fatal_count(), 0);
  EXPECT_TRUE(objplot::obj_plot_record(slot_of("p"))->all_objects);
}

// Refusals while drawing, each case alone.
TEST_F(OutputPointsPlot, Refusals) {
  ASSERT_EQ(load_objects(kModel), 0);
  ASSERT_EQ(load_objects("far spherical_grid (x_range: struct(start: 0.5, end: 0.9, np: 3), "
                         "y_range: struct(start: 0.5, end: 0.9, np: 3))\n"
                         "p output_points_plot (objects: sequence(ref(far)))"),
            0);
  draw("p", 'x', 1.0, 1);
  EXPECT_THAT(log_text(), HasSubstr("UV grid point where U*U+V*V > 1"));
}

TEST_F(OutputPointsPlot, UnknownMember) {
  ASSERT_EQ(load_objects(kModel), 0);
  ASSERT_EQ(load_objects("q output_points_plot (objects: sequence(ref(cut)))"), 0);
  // A member that is not an object (the checked input refuses one; put in directly).
  objplot::obj_plot_record(slot_of("q"))->member_names[0] = "nothing";
  draw("q", 'x', 1.0, 1);
  EXPECT_THAT(log_text(), HasSubstr("Plotter object does not exist"));
}

TEST_F(OutputPointsPlot, NotAFieldOutputObject) {
  ASSERT_EQ(load_objects(kModel), 0);
  int status = 0;
  objplot::field_get_3d_plot(1.0, number_of("oc"), status);
  EXPECT_EQ(status, 1);
  EXPECT_THAT(log_text(), HasSubstr("Illegal class."));
}

}  // namespace
}  // namespace vexil::plot::test
