// Reflector plot: set echo and defaults, the rim, rectangle and hole outlines
// checked against the rim curves and the surface computed here, grid line
// positions, breaks at the hole and step sizes, the root search, the DXF facet
// mesh, the front end's line strips, members of other classes, and the
// scatterer box in a shifted and turned system.
#include "objplot/reflector_plot.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "basic/surface.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "numlib/temporary_storage.hpp"
#include "objman/obj_table.hpp"
#include "objplot/reflector_grid_lines.hpp"
#include "objplot/reflector_outlines.hpp"
#include "plot/plot_settings.hpp"
#include "plot/plot_stream.hpp"
#include "plot/plot_support.hpp"
#include "reflector_support.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_geometry.hpp"

namespace vexil::plot::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
constexpr double kPi = std::numbers::pi;

// Paraboloid z = (x^2 + y^2) / 4 (focal length 1 m); an elliptical rim of half
// axes 0.6 and 0.4 about (0.2, 0.1); a rectangle 0.8 by 0.5 turned 15 degrees.
const char* const kModel =
    "cs coor_sys ()\n"
    "dish paraboloid (focal_length: 1 m)\n"
    "ellipse elliptical_rim (centre: struct(x: 0.2 m, y: 0.1 m), half_axis: struct(x: 0.6 m, y: 0.4 m))\n"
    "box rectangular_rim (side_lengths: struct(x: 0.8 m, y: 0.5 m), rotation: 15)\n"
    "holed reflector (coor_sys: ref(cs), surface: ref(dish), rim: ref(ellipse), centre_hole_radius: 0.1 m)\n"
    "whole reflector (coor_sys: ref(cs), surface: ref(dish), rim: ref(ellipse))\n"
    "plain reflector (coor_sys: ref(cs), surface: ref(dish), rim: ref(box))\n";
constexpr double kCx = 0.2, kCy = 0.1, kA = 0.6, kB = 0.4, kHole = 0.1;

double dish_z(double x, double y) { return (x * x + y * y) / 4.0; }
// Distance from the centre to the ellipse in direction phi.
double ellipse_rho(double phi) {
  const double c = std::cos(phi), s = std::sin(phi);
  return kA * kB / std::sqrt(kB * kB * c * c + kA * kA * s * s);
}
double ellipse_miss(double x, double y) {
  const double dx = x - kCx, dy = y - kCy;
  return std::hypot(dx, dy) - ellipse_rho(std::atan2(dy, dx));
}
double dist(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

using Point = std::array<double, 3>;
using Polyline = std::vector<Point>;

// The DXF entities of a file: polylines (vertices in full precision) and 3DFACEs.
struct Dxf {
  std::vector<Polyline> polylines;
  std::vector<std::array<Point, 4>> faces;
  std::vector<std::string> face_layers, comments;
};
Dxf parse_dxf(const std::vector<std::string>& lines) {
  Dxf d;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    const std::string& code = lines[i];
    const std::string& value = lines[i + 1];
    if (code == "999") d.comments.push_back(value);
    if (code != "  0") continue;
    auto read_xyz = [&](std::size_t from, int corner) {
      Point p{};
      for (std::size_t k = from; k + 1 < lines.size() && lines[k] != "  0"; k += 2)
        for (int c = 0; c < 3; ++c)
          if (lines[k] == " " + std::to_string(c + 1) + std::to_string(corner)) p[c] = std::stod(lines[k + 1]);
      return p;
    };
    if (value == "POLYLINE") d.polylines.emplace_back();
    if (value == "VERTEX") d.polylines.back().push_back(read_xyz(i + 2, 0));
    if (value == "3DFACE") {
      d.faces.push_back({read_xyz(i + 2, 0), read_xyz(i + 2, 1), read_xyz(i + 2, 2), read_xyz(i + 2, 3)});
      d.face_layers.push_back(lines[i + 3]);
    }
  }
  return d;
}

// The polylines of a text plot file: a start pen (3 or 13) opens one.
std::vector<Polyline> file_polylines(const std::vector<std::string>& lines) {
  std::vector<Polyline> out;
  for (const FileVertex& v : file_vertices(lines)) {
    if (v.pen == 3 || v.pen == 13 || out.empty()) out.emplace_back();
    if (v.pen == 1 || v.pen == 11) continue;  // the end pen repeats the last point
    out.back().push_back(v.p);
  }
  return out;
}

class ReflectorPlot : public ReflectorPlotTest {
 protected:
  ReflectorPlot() : ReflectorPlotTest(kModel) {}
  // Draws plot object p in mode 'x', 'o' or 'd' (or none: front end only).
  std::vector<std::string> draw(const std::string& p, char mode, double accuracy,
                                int expected_status = 0) {
    if (mode != ' ') open_plot_file();
    PlotStream& s = stream();
    s.xyz = mode == 'x';
    s.ogl = mode == 'o';
    s.dxf = mode == 'd';
    s.accuracy = accuracy;
    s.obj_plot_no = number_of(p);
    int status = 5;
    objplot::refl_plot_get_3d_plot("reflector_plot", slot_of(p), status);
    EXPECT_EQ(status, expected_status) << log_text();
    return mode == ' ' ? std::vector<std::string>{} : close_plot_file();
  }
};

TEST_F(ReflectorPlot, SetReadsRoundsAndRefuses) {
  ASSERT_EQ(load_objects("p reflector_plot ()"), 0);
  const objplot::ReflectorPlotRecord fresh = data("p");
  EXPECT_TRUE(fresh.rim_plot);
  EXPECT_EQ(fresh.x_lines, 9);
  EXPECT_EQ(fresh.obsolete_phi_facets, 36);
  EXPECT_EQ(fresh.obsolete_rho_facets, 10);
  struct Case {
    const char* input;
    bool accepted;
    int x_lines, y_lines, rho_facets;
    bool rim_plot;
  };
  const Case cases[] = {
      {"x_lines: 2.5, y_lines: -2.5, obsolete_rho_facets: -1, rim_plot: \"ON\"", true, 3, 9, 11, true},
      {"x_lines: -0.4, y_lines: 0, rim_plot: \"Off\"", true, 0, 0, 10, false},
      {"rim_plot: \"yes\"", false, 9, 9, 10, true},
  };
  int k = 0;
  for (const Case& c : cases) {
    const std::string name = "q" + std::to_string(++k);
    EXPECT_EQ(load_objects(name + " reflector_plot (" + c.input + ")") == 0, c.accepted) << c.input;
    const objplot::ReflectorPlotRecord& d = data(name);
    EXPECT_EQ(d.x_lines, c.x_lines) << c.input;
    EXPECT_EQ(d.y_lines, c.y_lines) << c.input;
    EXPECT_EQ(d.obsolete_rho_facets, c.rho_facets) << c.input;
    EXPECT_EQ(d.rim_plot, c.rim_plot) << c.input;
    bool complete = true;
    objman::om_is_complete(number_of(name), complete);
    EXPECT_EQ(complete, c.accepted) << c.input;
  }
  EXPECT_THAT(log_text(), HasSubstr("Wrong rim plot definition"));
  EXPECT_THAT(result_text(), HasSubstr("  Lines along y-axis :  -3\n  default value is used\n"));
}

// DXF keeps full precision: the curved outline lies on the rim and the surface.
TEST_F(ReflectorPlot, CurvedRimAndHoleOutlinesLieOnRimHoleAndSurface) {
  ASSERT_EQ(load_objects("p reflector_plot (objects: sequence(ref(holed)), obsolete_phi_facets: 0, "
                         "obsolete_rho_facets: 0)"),
            0);
  const double accuracy = 0.01;
  const Dxf d = parse_dxf(draw("p", 'd', accuracy));
  ASSERT_EQ(d.polylines.size(), 2u);
  EXPECT_TRUE(d.faces.empty());
  const Polyline& rim = d.polylines[0];
  const Polyline& hole = d.polylines[1];
  ASSERT_GT(rim.size(), 100u);
  // Smallest parameter step 1/72/200 of a turn: a chord of at most ~ 2 pi 0.6 / 14400.
  const double smallest_chord = 2 * kPi * kA / 14400 * 1.5;
  for (std::size_t i = 0; i < rim.size(); ++i) {
    EXPECT_NEAR(ellipse_miss(rim[i][0], rim[i][1]), 0.0, 1e-9) << i;
    EXPECT_NEAR(rim[i][2], dish_z(rim[i][0], rim[i][1]), 1e-9) << i;
    if (i > 0 && i + 1 < rim.size()) {  // the last vertex repeats the close with the end pen
      const double chord = dist(rim[i], rim[i - 1]);
      EXPECT_TRUE(chord <= accuracy * (1 + 1e-9) || chord <= smallest_chord) << i << " " << chord;
    }
  }
  EXPECT_LT(dist(rim.front(), rim.back()), 1e-12);
  // The hole: a closed circle of 0.1 m about the rim centre, chords of at most 4 accuracies.
  ASSERT_GE(hole.size(), 10u);
  for (std::size_t i = 0; i < hole.size(); ++i) {
    EXPECT_NEAR(std::hypot(hole[i][0] - kCx, hole[i][1] - kCy), kHole, 1e-7) << i;  // single-precision radius
    EXPECT_NEAR(hole[i][2], dish_z(hole[i][0], hole[i][1]), 1e-9);
    if (i > 0) {
      EXPECT_LE(dist(hole[i], hole[i - 1]), 4 * accuracy) << i;
    }
  }
  EXPECT_EQ(hole.front(), hole.back());  // closed at its start point
  const double gap = dist(hole[hole.size() - 3], hole[hole.size() - 2]);
  EXPECT_GT(gap, 0.0);  // the closing vertex is a step of its own, not a repeat
}

TEST_F(ReflectorPlot, RectangularRimStartsAndEndsAtItsLastCorner) {
  ASSERT_EQ(load_objects("p reflector_plot (objects: sequence(ref(plain)), obsolete_phi_facets: 0, "
                         "obsolete_rho_facets: 0)"),
            0);
  const std::vector<std::string> lines = draw("p", 'd', 0.05);
  const Dxf d = parse_dxf(lines);
  ASSERT_EQ(d.polylines.size(), 1u);
  const Polyline& rim = d.polylines[0];
  // The corners of the turned rectangle, computed here.
  const double c = std::cos(15 * kPi / 180), s = std::sin(15 * kPi / 180);
  std::vector<Point> corners;
  for (auto [u, v] : {std::pair{0.4, 0.25}, {-0.4, 0.25}, {-0.4, -0.25}, {0.4, -0.25}}) {
    const double x = c * u - s * v, y = s * u + c * v;
    corners.push_back({x, y, dish_z(x, y)});
  }
  std::array<std::array<double, 2>, 4> order{};
  ASSERT_EQ(scatterers::rim_corner_points(number_of("box"), order), 0);
  const Point last{order[3][0], order[3][1], dish_z(order[3][0], order[3][1])};
  EXPECT_LT(dist(rim.front(), last), 1e-12);
  EXPECT_LT(dist(rim.back(), last), 1e-12);
  EXPECT_EQ(rim[rim.size() - 2], rim.back());  // the close, then the end pen on it
  // Every corner is reached; each edge takes at least 31 segments; all points on the edges.
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < rim.size(); ++i) {
    for (const Point& k : corners)
      if (dist(rim[i], k) < 1e-12 && (at.empty() || at.back() != i)) at.push_back(i);
    EXPECT_NEAR(rim[i][2], dish_z(rim[i][0], rim[i][1]), 1e-9);
    const double u = c * rim[i][0] + s * rim[i][1], v = -s * rim[i][0] + c * rim[i][1];
    EXPECT_NEAR(std::min(std::fabs(std::fabs(u) - 0.4), std::fabs(std::fabs(v) - 0.25)), 0.0, 1e-12);
  }
  ASSERT_EQ(at.size(), 6u);  // the start, four corners (the last one twice: close and end pen)
  for (int e = 0; e < 4; ++e) EXPECT_GE(at[e + 1] - at[e], 31u) << "edge " << e;
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "SEQEND"), 1);
}

TEST_F(ReflectorPlot, GridLinesLieAtTenthsWithEndsOnTheRim) {
  ASSERT_EQ(load_objects("p reflector_plot (objects: sequence(ref(whole)), rim_plot: \"off\")"), 0);
  const auto lines = file_polylines(draw("p", 'x', 0.02));
  ASSERT_EQ(lines.size(), 18u);
  const double x_min = kCx - kA, x_max = kCx + kA, y_min = kCy - kB, y_max = kCy + kB;
  for (int i = 0; i < 18; ++i) {
    const Polyline& l = lines[i];
    const bool x_line = i < 9;
    const double at = x_line ? y_min + (i + 1) * (y_max - y_min) / 10 : x_min + (i - 8) * (x_max - x_min) / 10;
    for (const Point& p : l) {
      EXPECT_NEAR(p[x_line ? 1 : 0], at, 2e-6) << "line " << i;
      EXPECT_NEAR(p[2], dish_z(p[0], p[1]), 2e-6);
    }
    // Ends on the rim to the root tolerance (1e-5 rad) in single precision.
    EXPECT_NEAR(ellipse_miss(l.front()[0], l.front()[1]), 0.0, 1e-5) << "line " << i;
    EXPECT_NEAR(ellipse_miss(l.back()[0], l.back()[1]), 0.0, 1e-5) << "line " << i;
  }
}

TEST_F(ReflectorPlot, LineThroughTheHoleIsTwoPolylines) {
  ASSERT_EQ(load_objects("p reflector_plot (objects: sequence(ref(holed)), rim_plot: \"off\", "
                         "x_lines: 1, y_lines: 1)"),
            0);
  const auto lines = file_polylines(draw("p", 'x', 0.01));
  // The x line at y = 0.1 and the y line at x = 0.2 both pass the centre: h = 0.1.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NEAR(lines[0].back()[0], kCx - kHole, 1e-6);
  EXPECT_NEAR(lines[1].front()[0], kCx + kHole, 1e-6);
  EXPECT_NEAR(lines[2].back()[1], kCy - kHole, 1e-6);
  EXPECT_NEAR(lines[3].front()[1], kCy + kHole, 1e-6);
  for (const Polyline& l : lines)
    for (const Point& p : l) EXPECT_GE(std::hypot(p[0] - kCx, p[1] - kCy), kHole - 1e-6);
}

TEST_F(ReflectorPlot, StepCountsAndSlopeSteps) {
  struct Case {
    double length, accuracy;
    int other_lines, resolution, steps;
  };
  const Case cases[] = {{1, 0.01, 9, 1, 100}, {1, 0.1, 9, 1, 30}, {0.05, 0.01, 0, 2, 24},
                        {1, 0.01, 0, 1, 100}, {1, 0.01, 9, 2, 200}};
  for (const Case& c : cases)
    EXPECT_EQ(objplot::grid_line_steps(c.length, c.accuracy, c.other_lines, c.resolution), c.steps)
        << c.length << " " << c.accuracy;

  // z = x^2 (focal length 0.25): the slope along an x line is 2x, 1 at x = 0.5.
  ASSERT_EQ(load_objects("steep paraboloid (focal_length: 0.25 m)\n"
                         "wide elliptical_rim (half_axis: struct(x: 1 m, y: 1 m))\n"
                         "s reflector (coor_sys: ref(cs), surface: ref(steep), rim: ref(wide))\n"
                         "p reflector_plot (objects: sequence(ref(s)), rim_plot: \"off\", x_lines: 1, y_lines: 0)"),
            0);
  const auto lines = file_polylines(draw("p", 'x', 0.01));
  ASSERT_EQ(lines.size(), 1u);
  const Polyline& l = lines[0];
  // The nominal step, from the first step and its slope; about 2 / 200.
  const double delta = (l[1][0] - l[0][0]) * std::sqrt(1 + 4 * l[0][0] * l[0][0]);
  EXPECT_NEAR(delta, 0.01, 1e-4);
  bool saw_unit_slope = false;
  for (std::size_t i = 1; i + 1 < l.size(); ++i) {
    const double x = l[i - 1][0];
    EXPECT_NEAR(l[i][0] - x, delta / std::sqrt(1 + 4 * x * x), 3e-6) << i;
    if (std::fabs(2 * x - 1) < 0.01) {
      saw_unit_slope = true;
      EXPECT_NEAR(l[i][0] - x, delta / std::sqrt(2.0), 2e-4);
    }
  }
  EXPECT_TRUE(saw_unit_slope);

  // No lines at all: the scratch vectors are not asked for (they are held here).
  ASSERT_EQ(load_objects("none reflector_plot (objects: sequence(ref(s)), x_lines: 0, y_lines: 0)"), 0);
  int st = 0;
  numlib::storage_alloc_short_real_vector_i(10, st);
  ASSERT_EQ(st, 0);
  objplot::ReflDrawing drawing;
  drawing.data = &data("none");
  drawing.refl = number_of("s");
  drawing.rim = number_of("wide");
  int status = 5;
  objplot::xy_lines_refl_plot(drawing, status);
  numlib::storage_free_short_real_vector();
  EXPECT_EQ(status, 0);
  EXPECT_THAT(log_text(), Not(HasSubstr("Insufficient temporary memory")));
}

TEST_F(ReflectorPlot, Solve2FindsTheFirstTwoRoots) {
  struct Case {
    std::function<double(double)> f;
    double a, b;
    int status;
    double root1, root2;
    const char* message;
  };
  const Case cases[] = {
      {[](double x) { return (x - 1) * (x - 2); }, 0, 3, 0, 1, 2, ""},
      {[](double x) { return x - 1; }, 0, 3, 2, 0, 3, "OPPOSITE SIGN OF FUNCTIONS IN INTERVAL LIMITS"},
      {[](double x) { return std::sin(x); }, 0.5, 13, 4, kPi, 2 * kPi, "MORE THAN 2 ROOTS ARE FOUND"},
      {[](double x) { return x * x + 1; }, -1, 1, 3, -1, 1, "ROOTS NOT FOUND IN MAX ITERATIONS"},
      // Roots in one of the first 20 subintervals: found with 40.
      {[](double x) { return (x - 1.22) * (x - 1.31); }, 0, 3, 0, 1.22, 1.31, ""},
  };
  for (const Case& c : cases) {
    int iterations = 0, status = -1;
    double r1 = 0, r2 = 0;
    std::string message;
    objplot::solve2(c.a, c.b, 1e-9, c.f, 100, iterations, r1, r2, status, message);
    EXPECT_EQ(status, c.status) << c.message;
    EXPECT_NEAR(r1, c.root1, 1e-5) << c.message;  // the root finder's relative 1e-6
    EXPECT_NEAR(r2, c.root2, 1e-5) << c.message;
    if (c.status != 0) {
      EXPECT_EQ(message, c.message);
    }
  }
  // A crossing function whose rim evaluation fails ends the search as a failure,
  // it is not taken for a root.
  objplot::ReflDrawing drawing;
  drawing.rim = number_of("dish");  // not a rim
  drawing.same_rim = false;
  bool failed = false;
  int iterations = 0, status = 0;
  double r1 = 0, r2 = 0;
  std::string message;
  objplot::solve2(-0.1, 3.3, 1e-5, objplot::grid_crossing(drawing, true, 0.1, failed), 100,
                  iterations, r1, r2, status, message, &failed);
  EXPECT_EQ(status, objplot::kSolve2EvaluationFailed);
  EXPECT_THAT(log_text(), HasSubstr("Illegal class."));
  EXPECT_TRUE(core::kal_lsi_fatal_issued());
}

TEST_F(ReflectorPlot, FailedLineSearchSkipsOnlyThatLine) {
  // Lines just below the top corner of the turned rectangle meet it twice
  // within one subinterval of the search: those lines are not found.
  ASSERT_EQ(load_objects("p reflector_plot (objects: sequence(ref(plain)), rim_plot: \"off\", "
                         "x_lines: 2000, y_lines: 0)"),
            0);
  result_text();
  const auto lines = file_polylines(draw("p", 'x', 0.5));
  const std::string result = result_text();
  int warnings = 0;
  for (auto p = result.find(" Warning: plot limits not found"); p != std::string::npos;
       p = result.find(" Warning: plot limits not found", p + 1))
    ++warnings;
  EXPECT_GT(warnings, 0);
  EXPECT_THAT(result, HasSubstr("ROOTS NOT FOUND IN MAX ITERATIONS\n  Warning: plot limits not found"));
  EXPECT_EQ(static_cast<int>(lines.size()) + warnings, 2000);
  EXPECT_EQ(fatal_count(), 0);
}

// The plot file's bound counts every line the grid lines write: lines through
// the hole, lines split at the line buffer's size, lines whose search fails
// or finds more crossings, and in ogl mode the shaded surface before them. A
// plot that needs exactly the lines left is drawn whole; with one line fewer
// left nothing of it is drawn.
TEST_F(ReflectorPlot, GridLinesNeedingExactlyTheLinesLeftAreDrawn) {
  ASSERT_EQ(load_objects("nine reflector_plot (objects: sequence(ref(holed)), rim_plot: \"off\")\n"
                         "long reflector_plot (objects: sequence(ref(whole)), rim_plot: \"off\", "
                         "x_lines: 1, y_lines: 2)\n"
                         "many reflector_plot (objects: sequence(ref(plain)), rim_plot: \"off\", "
                         "x_lines: 2000, y_lines: 3)\n"
                         "bare reflector_plot (objects: sequence(ref(holed)), rim_plot: \"off\", "
                         "surface_plot: \"off\", x_lines: 4, y_lines: 5)"),
            0);
  struct Case {
    const char* plot;
    char mode;
    double accuracy;
  };
  // "long" at 1e-4 steps 12000 points a line: strips of 1000 vertices that share their ends.
  // At 6.12e-4 its lines need one strip more than a count splitting at 1001 vertices says.
  const Case cases[] = {{"nine", 'x', 0.02}, {"nine", 'x', 0.001}, {"long", 'x', 1e-4}, {"long", 'x', 6.12e-4}, {"many", 'x', 0.5},
                        {"nine", 'o', 0.01}, {"long", 'o', 1e-4},  {"many", 'o', 0.5},  {"bare", 'o', 0.001}};
  for (const Case& c : cases) {
    const std::string what = std::string(c.plot) + " " + c.mode + " at " + std::to_string(c.accuracy);
    PlotStream& s = stream();
    int status = 5;
    const auto draw = [&] {
      s.xyz = c.mode == 'x';
      s.ogl = c.mode == 'o';
      s.dxf = false;
      s.accuracy = c.accuracy;
      s.obj_plot_no = number_of(c.plot);
      status = 5;
      objplot::refl_plot_get_3d_plot("reflector_plot", slot_of(c.plot), status);
    };
    const long long needed = lines_written(0, draw);
    EXPECT_EQ(status, 0) << what << log_text();
    ASSERT_FALSE(s.plot_file_too_long) << what;
    ASSERT_GT(needed, 0) << what;
    for (const long long left : {needed, needed - 1}) {
      const bool fits = left == needed;
      EXPECT_EQ(lines_written(kMaxPlotFileLines - left, draw), fits ? needed : 0) << what << " " << left;
      EXPECT_EQ(status, 0) << what;
      EXPECT_EQ(s.plot_file_too_long, !fits) << what << " " << left;
    }
  }
  EXPECT_EQ(fatal_count(), 0);
}

TEST_F(ReflectorPlot, DxfMeshBetweenHoleAndRim) {
  ASSERT_EQ(load_objects("p reflector_plot (objects: sequence(ref(holed)), rim_plot: \"off\", "
                         "obsolete_phi_facets: 12, obsolete_rho_facets: 3)\n"
                         "q reflector_plot (objects: sequence(ref(whole)), rim_plot: \"off\", "
                         "obsolete_phi_facets: 8, obsolete_rho_facets: 2)\n"
                         "z reflector_plot (objects: sequence(ref(whole)), rim_plot: \"off\", "
                         "obsolete_phi_facets: 0, obsolete_rho_facets: 0)\n"
                         "auto reflector_plot (objects: sequence(ref(whole)), rim_plot: \"off\", "
                         "obsolete_phi_facets: 2, obsolete_rho_facets: 1)"),
            0);
  Dxf d = parse_dxf(draw("p", 'd', 0.01));
  const double rh = static_cast<float>(kHole);  // the hole radius is kept in single precision
  ASSERT_EQ(d.faces.size(), 36u);
  EXPECT_EQ(std::count(d.comments.begin(), d.comments.end(), "reflector plot"), 36);
  for (std::size_t f = 0; f < d.faces.size(); ++f) {
    EXPECT_EQ(d.face_layers[f], "holed");
    const int sector = static_cast<int>(f) / 3, ring = static_cast<int>(f) % 3;
    for (const Point& p : d.faces[f]) EXPECT_NEAR(p[2], dish_z(p[0], p[1]), 1e-12);
    // Corners A, C on the sector's first edge, D, B on its second.
    const double phi0 = 2 * kPi * sector / 12, phi1 = 2 * kPi * (sector + 1) / 12;
    const double d0 = (ellipse_rho(phi0) - rh) / 3, d1 = (ellipse_rho(phi1) - rh) / 3;
    const Point expect[4] = {
        {kCx + (rh + ring * d0) * std::cos(phi0), kCy + (rh + ring * d0) * std::sin(phi0), 0},
        {kCx + (rh + (ring + 1) * d0) * std::cos(phi0), kCy + (rh + (ring + 1) * d0) * std::sin(phi0), 0},
        {kCx + (rh + (ring + 1) * d1) * std::cos(phi1), kCy + (rh + (ring + 1) * d1) * std::sin(phi1), 0},
        {kCx + (rh + ring * d1) * std::cos(phi1), kCy + (rh + ring * d1) * std::sin(phi1), 0}};
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(d.faces[f][k][0], expect[k][0], 1e-12) << f << " " << k;
      EXPECT_NEAR(d.faces[f][k][1], expect[k][1], 1e-12) << f << " " << k;
    }
  }
  // Without a hole the inner corners of the first ring are the rim centre.
  d = parse_dxf(draw("q", 'd', 0.01));
  ASSERT_EQ(d.faces.size(), 16u);
  for (std::size_t f = 0; f < d.faces.size(); f += 2)
    for (int k : {0, 3}) {
      EXPECT_NEAR(d.faces[f][k][0], kCx, 1e-15);
      EXPECT_NEAR(d.faces[f][k][1], kCy, 1e-15);
    }
  // 0 and 0 draw nothing; 2 sectors count as automatic: 2 pi / (0.01 / 0.6) = 376.
  EXPECT_TRUE(parse_dxf(draw("z", 'd', 0.01)).faces.empty());
  EXPECT_EQ(parse_dxf(draw("auto", 'd', 0.01)).faces.size(), 376u);
  EXPECT_EQ(parse_dxf(draw("auto", 'd', 1.0)).faces.size(), 36u);
}

// Front end: the curved outline arrives as line strips of at most 1000
// vertices that share their joining vertex.
TEST_F(ReflectorPlot, FrontEndOutlineIsJoinedLineStrips) {
  ASSERT_EQ(load_objects("p reflector_plot (objects: sequence(ref(whole)), x_lines: 0, y_lines: 0)"), 0);
  front_end();
  draw("p", ' ', 0.0005);
  const Words w(sink.buffer);
  std::vector<Polyline> strips;
  for (std::size_t k = 0; k < w.size();) {
    ASSERT_EQ(w.i(k), 4) << "a line strip header at word " << k;
    const int n = w.i(k + 5);
    ASSERT_LE(n, 1000);
    Polyline strip;
    for (int v = 0; v < n; ++v)
      strip.push_back({w.f(k + 6 + 3 * v), w.f(k + 7 + 3 * v), w.f(k + 8 + 3 * v)});
    strips.push_back(strip);
    k += 6 + 3 * static_cast<std::size_t>(n);
  }
  ASSERT_GT(strips.size(), 2u);
  std::size_t total = 0;
  for (std::size_t s = 0; s < strips.size(); ++s) {
    total += strips[s].size();
    if (s > 0) {
      EXPECT_EQ(strips[s].front(), strips[s - 1].back()) << "strip " << s;
    }
    for (std::size_t i = 0; i < strips[s].size(); ++i) {
      const Point& p = strips[s][i];
      EXPECT_NEAR(ellipse_miss(p[0], p[1]), 0.0, 1e-6);
      if (i > 0) {
        EXPECT_LE(dist(p, strips[s][i - 1]), 0.0005 * 1.01);
      }
    }
  }
  EXPECT_GT(total, 1000u);
  EXPECT_LT(dist(strips.front().front(), strips.back().back()), 1e-6);  // the outline is closed
}

// A break at the 1000th step of the curved outline joins the point reached
// to the end of the rim and ends the drawing without a failure.
TEST_F(ReflectorPlot, BreakDuringTheRimOutline) {
  ASSERT_EQ(load_objects("p reflector_plot (objects: sequence(ref(whole), ref(plain)))"), 0);
  BreakingSink breaking;
  breaking.break_at = 1;
  core::set_answer_sink(&breaking);
  front_end();
  draw("p", ' ', 0.0005);
  front_end(false);
  core::set_answer_sink(&sink);
  const Words w(breaking.buffer);
  std::vector<Point> points;
  for (std::size_t k = 0; k < w.size();) {
    ASSERT_EQ(w.i(k), 4) << "only the outline's line strips";
    const int n = w.i(k + 5);
    for (int v = 0; v < n; ++v) points.push_back({w.f(k + 6 + 3 * v), w.f(k + 7 + 3 * v), w.f(k + 8 + 3 * v)});
    k += 6 + 3 * static_cast<std::size_t>(n);
  }
  ASSERT_GE(points.size(), 3u);
  EXPECT_LE(points.size(), 1002u + 1);  // at most 1000 steps, the end, and the strips' shared vertex
  EXPECT_EQ(points.front(), points.back());  // joined straight to the end of the edge (the start)
  EXPECT_GT(dist(points[points.size() - 2], points.back()), 0.01);
  EXPECT_EQ(fatal_count(), 0);
  EXPECT_FALSE(numlib::short_vector_locked);
}

TEST_F(ReflectorPlot, HoleWiderThanTheRimFails) {
  ASSERT_EQ(load_objects("wide reflector (coor_sys: ref(cs), surface: ref(dish), rim: ref(box), "
                         "centre_hole_radius: 0.3 m)\n"
                         "p reflector_plot (objects: sequence(ref(wide)))"),
            0);
  const auto v = file_vertices(draw("p", 'x', 0.05, 1));
  EXPECT_FALSE(v.empty());  // the rim outline is drawn first
  EXPECT_THAT(log_text(), HasSubstr("Reflector centre hole must be smaller than the reflector rim"));
}

TEST_F(ReflectorPlot, MembersOfOtherClasses) {
  ASSERT_EQ(load_objects("p reflector_plot (objects: sequence(ref(whole), ref(plain)))"), 0);
  // A member of another class (the checked input refuses one; here it is put in directly).
  int slot = 0;
  objplot::obj_plot_record_of(number_of("p"), slot)->member_names[1] = "dish";
  const auto v = file_vertices(draw("p", 'x', 0.05, 1));
  EXPECT_FALSE(v.empty());  // the first member is drawn
  EXPECT_THAT(log_text(), HasSubstr("Invalid object in input"));
  // "all" draws every reflector and passes over the classes derived from it.
  ASSERT_EQ(load_objects("panels panel_reflector (coor_sys: ref(cs), surface: ref(dish), rim: ref(box))\n"
                         "every reflector_plot (x_lines: 0, y_lines: 0)"),
            0) << log_text();
  {
    std::vector<int> derived;
    int count = 0;
    objman::om_get_mem_derived("reflector", derived, count);
    ASSERT_EQ(count, 4);  // the panel reflector is listed with the three reflectors
  }
  EXPECT_EQ(file_polylines(draw("every", 'x', 0.05)).size(), 4u);  // three rims and one hole
}

// The box covers the 8 corners of each complete reflector's own box in global axes.
TEST_F(ReflectorPlot, ScattererBoxInAShiftedAndTurnedSystem) {
  ASSERT_EQ(load_objects(
                "turned coor_sys (origin: struct(x: 1 m, y: -2 m, z: 3 m), x_axis: struct(x: 0, y: 1, z: 0), "
                "y_axis: struct(x: 0, y: 0, z: 1))\n"
                "far reflector (coor_sys: ref(turned), surface: ref(dish), rim: ref(box))\n"
                "egg ellipsoid (vertex_distance: 0.05 m, foci_distance: 0.02 m)\n"
                "bad reflector (coor_sys: ref(turned), surface: ref(egg), rim: ref(ellipse))\n"
                "p reflector_plot (objects: sequence(ref(far), ref(bad), ref(whole)))"),
            0);
  load_objects("part reflector (coor_sys: ref(turned), surface: ref(dish), rim: ref(nothing))");
  {
    std::array<double, 6> unused{};
    ASSERT_NE(scatterers::scatterer_limits(number_of("bad"), unused), 0);  // its box fails
    EXPECT_THAT(log_text(), HasSubstr("outside its region of definition"));
  }
  std::array<double, 6> expected{1e300, -1e300, 1e300, -1e300, 1e300, -1e300};
  auto widen = [&](const std::string& name, const std::array<double, 3>& o, const std::array<double, 3>& x,
                   const std::array<double, 3>& y, const std::array<double, 3>& z) {
    std::array<double, 6> local{};
    ASSERT_EQ(scatterers::scatterer_limits(number_of(name), local), 0);
    for (int c = 0; c < 8; ++c) {
      const double u = local[c & 1], v = local[2 + ((c >> 1) & 1)], w = local[4 + ((c >> 2) & 1)];
      for (int i = 0; i < 3; ++i) {
        const double g = o[i] + u * x[i] + v * y[i] + w * z[i];
        expected[2 * i] = std::min(expected[2 * i], g);
        expected[2 * i + 1] = std::max(expected[2 * i + 1], g);
      }
    }
  };
  widen("far", {1, -2, 3}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0});
  widen("whole", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  core::kal_lsi_fatal_remove();
  // An earlier FATAL of the command stays set although "bad" fails its box.
  core::kal_lsi_send("TEST", "FATAL", "an earlier failure");
  bool found = false;
  objplot::PlotBox box{};
  int status = 5;
  stream().obj_plot_no = number_of("p");
  objplot::obj_plot_limits("reflector_plot", slot_of("p"), found, box, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(found);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], expected[i], 1e-12) << i;
  EXPECT_TRUE(core::kal_lsi_fatal_issued());
  // The plot size, and with it an automatic accuracy, follows the reflectors' diagonal.
  double size = 0;
  ASSERT_EQ(d3_plot_size({number_of("p")}, size), 0);
  EXPECT_NEAR(size, std::hypot(expected[1] - expected[0], expected[3] - expected[2], expected[5] - expected[4]),
              1e-12);
  // Without an earlier FATAL the failed box leaves none; "all" skips the incomplete one.
  core::kal_lsi_fatal_remove();
  ASSERT_EQ(load_objects("every reflector_plot ()"), 0);
  objplot::obj_plot_limits("reflector_with_holes_plot", slot_of("every"), found, box, status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(core::kal_lsi_fatal_issued());
  widen("holed", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  widen("plain", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], expected[i], 1e-12) << i;
}

}  // namespace
}  // namespace vexil::plot::test
