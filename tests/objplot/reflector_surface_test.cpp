// Shaded reflector surfaces: the grid's cell counts, the strips and boundary
// elements sent to the front end checked against the paraboloid's own normals,
// the rim and the hole, the covered area against pi (R^2 - r_h^2) as the
// resolution grows, the same in a turned system, the element buffer's
// batches, breaks and failures, and a grid fine enough to fill a whole row.
#include "objplot/reflector_surface.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "basic/surface.hpp"
#include "core/vectors.hpp"
#include "numlib/temporary_storage.hpp"
#include "objman/obj_table.hpp"
#include "objplot/reflector_plot.hpp"
#include "plot/plot_lines.hpp"
#include "plot/plot_stream.hpp"
#include "plot/plot_support.hpp"
#include "reflector_support.hpp"
#include "scatterers/reflector.hpp"
#include "objman/om_error.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/rim_geometry.hpp"
#include "scatterers/scatterer.hpp"

namespace vexil::plot::test {
namespace {

constexpr double kPi = std::numbers::pi;

// z = (x^2 + y^2) / 4 over a unit circle, with holes of 0.1 and 0.9 m; an
// ellipse of half axes 0.6 and 0.4 about (0.2, 0.1); a rectangle 2 by 1 m.
const char* const kModel =
    "cs coor_sys ()\n"
    "turned coor_sys (origin: struct(x: 1 m, y: -2 m, z: 3 m), x_axis: struct(x: 0, y: 1, z: 0), "
    "y_axis: struct(x: 0, y: 0, z: 1))\n"
    "dish paraboloid (focal_length: 1 m)\n"
    "circle elliptical_rim (half_axis: struct(x: 1 m, y: 1 m))\n"
    "ellipse elliptical_rim (centre: struct(x: 0.2 m, y: 0.1 m), half_axis: struct(x: 0.6 m, y: 0.4 m))\n"
    "box rectangular_rim (side_lengths: struct(x: 2 m, y: 1 m))\n"
    "whole reflector (coor_sys: ref(cs), surface: ref(dish), rim: ref(circle))\n"
    "ring reflector (coor_sys: ref(cs), surface: ref(dish), rim: ref(circle), centre_hole_radius: 0.1 m)\n"
    "thin reflector (coor_sys: ref(cs), surface: ref(dish), rim: ref(circle), centre_hole_radius: 0.9 m)\n"
    "oval reflector (coor_sys: ref(turned), surface: ref(dish), rim: ref(ellipse), centre_hole_radius: 0.05 m)\n"
    "slab reflector (coor_sys: ref(cs), surface: ref(dish), rim: ref(box))\n";

using V3 = std::array<double, 3>;
// One mesh record of the front end: type (47, 48, 49), positions and normals.
struct Mesh {
  int type = 0;
  std::vector<V3> p, n;
};
std::vector<Mesh> meshes(const std::vector<char>& bytes) {
  const Words w(bytes);
  std::vector<Mesh> out;
  for (std::size_t k = 0; k + 6 <= w.size();) {
    Mesh m;
    m.type = w.i(k);
    const int v = w.i(k + 5);
    EXPECT_TRUE(m.type == 47 || m.type == 48 || m.type == 49) << m.type;
    for (int i = 0; i < v; ++i) {
      m.p.push_back({w.f(k + 6 + 3 * i), w.f(k + 7 + 3 * i), w.f(k + 8 + 3 * i)});
      m.n.push_back({w.f(k + 6 + 3 * (v + i)), w.f(k + 7 + 3 * (v + i)), w.f(k + 8 + 3 * (v + i))});
    }
    out.push_back(m);
    k += 6 + 6 * static_cast<std::size_t>(v);
  }
  return out;
}
// Area of a plane polygon (x, y of its corners in order).
double polygon_area(const std::vector<V3>& c) {
  double a = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const V3& p = c[i];
    const V3& q = c[(i + 1) % c.size()];
    a += p[0] * q[1] - q[0] * p[1];
  }
  return std::fabs(a) / 2;
}
// The polygons of the meshes: strip quads, triangles, quadrilaterals.
std::vector<std::vector<V3>> polygons(const std::vector<Mesh>& ms) {
  std::vector<std::vector<V3>> out;
  for (const Mesh& m : ms) {
    if (m.type == 47) {
      for (std::size_t k = 0; k + 3 < m.p.size(); k += 2) out.push_back({m.p[k], m.p[k + 2], m.p[k + 3], m.p[k + 1]});
    } else {
      const std::size_t size = m.type == 48 ? 3 : 4;
      for (std::size_t k = 0; k + size <= m.p.size(); k += size)
        out.emplace_back(m.p.begin() + static_cast<long>(k), m.p.begin() + static_cast<long>(k + size));
    }
  }
  return out;
}

int failing_rim_hit(int, bool, double, double, double, double, double, double&, double&, int&, bool&) {
  objman::om_error(0, "RIM_HIT", "FATAL", "Function value not found");
  return 1;
}

class ReflectorSurface : public ReflectorPlotTest {
 protected:
  ReflectorSurface() : ReflectorPlotTest(kModel) {}
  void TearDown() override {
    objplot::ogl_trace = nullptr;
    objplot::ogl_rim_hit = &scatterers::rim_hit;
    PlotTest::TearDown();
  }
  // Makes the reflector the one being drawn by plot object p, in its own frame.
  void prepare(const std::string& p, const std::string& refl, int resolution, double accuracy) {
    drawing = objplot::ReflDrawing{};
    drawing.data = &data(p);
    drawing.refl = number_of(refl);
    int status = 0;
    drawing.rim = scatterers::reflector_rim_obj_no(number_of(refl), status);
    int cs = 0;
    scatterers::scatterer_coor_sys(number_of(refl), cs);
    plot::plot_stream_reset();
    plot::coor_3d_plot(cs, status);
    stream().view_resolution_index = resolution;
    stream().accuracy = accuracy;
    stream().obj_plot_no = number_of(p);
    stream().ogl = true;
  }
  objplot::OglGrid grid(const std::string& p, const std::string& refl, int resolution) {
    prepare(p, refl, resolution, 0.01);
    objplot::OglGrid g;
    int status = 5;
    objplot::refl_plot_ogl_grid(drawing, g, status);
    EXPECT_EQ(status, 0) << log_text();
    return g;
  }
  // Draws the surface in front-end mode; the meshes sent.
  std::vector<Mesh> shade(const std::string& p, const std::string& refl, int resolution,
                          double accuracy, int expected_status = 0) {
    prepare(p, refl, resolution, accuracy);
    front_end();
    sink.buffer.clear();
    int status = 5;
    objplot::refl_plot_get_ogl_plot(drawing, status);
    EXPECT_EQ(status, expected_status) << log_text();
    EXPECT_FALSE(numlib::short_vector_locked);  // the scratch vectors are free after every exit
    front_end(false);
    // A failure's report goes to the front end as well: no meshes to read then.
    return expected_status == 0 ? meshes(sink.buffer) : std::vector<Mesh>{};
  }
  // The reflector being drawn, as prepare sets it.
  objplot::ReflDrawing drawing;
};

TEST_F(ReflectorSurface, CellCounts) {
  ASSERT_EQ(load_objects("p9 reflector_plot ()\np0 reflector_plot (x_lines: 0, y_lines: 0)"), 0);
  struct Case {
    const char* plot;
    const char* reflector;
    int resolution, nx, ny;
  };
  const Case cases[] = {{"p9", "whole", 1, 30, 30},   // 12 div 10 = 1, raised to 3, times 10
                        {"p0", "whole", 2, 24, 24},   // 12 times 2
                        {"p0", "ring", 1, 21, 21},    // ceil(2 / (0.99 * 0.1))
                        {"p0", "thin", 1, 39, 39}};   // floor(2 / 0.05): a ring 0.1 wide
  for (const Case& c : cases) {
    const objplot::OglGrid g = grid(c.plot, c.reflector, c.resolution);
    EXPECT_EQ(g.nx, c.nx) << c.plot << " " << c.reflector;
    EXPECT_EQ(g.ny, c.ny) << c.plot << " " << c.reflector;
    EXPECT_EQ(g.n_alloc, std::max(2 * c.nx + 2, 500));
  }
}

// Every vertex inside the rim and outside the hole, its normal the unit
// normal of z = (x^2 + y^2) / 4 at its own point; the area converges.
TEST_F(ReflectorSurface, CircularParaboloidWithAndWithoutHole) {
  ASSERT_EQ(load_objects("p reflector_plot (x_lines: 0, y_lines: 0)"), 0);
  for (const char* refl : {"whole", "ring"}) {
    const double r_h = std::string(refl) == "ring" ? static_cast<float>(0.1) : 0.0;
    const double exact = kPi * (1.0 - r_h * r_h);
    for (int resolution : {1, 2, 4}) {
      const double accuracy = 0.02 / resolution;
      const std::vector<Mesh> ms = shade("p", refl, resolution, accuracy);
      ASSERT_FALSE(ms.empty());
      for (const Mesh& m : ms) {
        for (std::size_t i = 0; i < m.p.size(); ++i) {
          const V3& p = m.p[i];
          const double r = std::hypot(p[0], p[1]);
          ASSERT_LE(r, 1.0 + 1e-6) << refl;
          ASSERT_GE(r, r_h - 1e-6) << refl;
          // A boundary quad's last two corners lie on the straight cell edge.
          if (m.type != 49 || i % 4 < 2) {
            EXPECT_NEAR(p[2], (p[0] * p[0] + p[1] * p[1]) / 4, 1e-6);
          }
          const double w = 1 / std::sqrt(1 + p[0] * p[0] / 4 + p[1] * p[1] / 4);
          const V3 expect{-p[0] / 2 * w, -p[1] / 2 * w, w};
          for (int k = 0; k < 3; ++k) ASSERT_NEAR(m.n[i][k], expect[k], 1e-6) << refl << " " << i;
        }
      }
      double area = 0;
      for (const auto& poly : polygons(ms)) area += polygon_area(poly);
      // Bound: the perimeter times accuracy squared over the radius, rim and hole.
      const double bound = 2 * kPi * accuracy * accuracy * (r_h > 0 ? 2 : 1);
      const double error = std::fabs(area - exact);
      EXPECT_LT(error, bound) << refl << " resolution " << resolution << " area " << area;
    }
  }
}

// An ellipse off the origin with a hole, in a shifted and turned system: the
// meshes arrive in the plot frame (global axes here).
TEST_F(ReflectorSurface, EllipseInATurnedSystem) {
  ASSERT_EQ(load_objects("p reflector_plot (x_lines: 3, y_lines: 3)"), 0);
  const double a = 0.6, b = 0.4, cx = 0.2, cy = 0.1, r_h = static_cast<float>(0.05);
  const double accuracy = 0.005;
  const std::vector<Mesh> ms = shade("p", "oval", 1, accuracy);
  ASSERT_FALSE(ms.empty());
  // The system: origin (1, -2, 3), x along global y, y along global z, z along global x.
  auto to_local = [](const V3& g) { return V3{g[1] + 2, g[2] - 3, g[0] - 1}; };
  double area = 0;
  for (const Mesh& m : ms) {
    for (std::size_t i = 0; i < m.p.size(); ++i) {
      const V3 p = to_local(m.p[i]);
      const double u = (p[0] - cx) / a, v = (p[1] - cy) / b;
      ASSERT_LE(u * u + v * v, 1 + 1e-5);
      ASSERT_GE(std::hypot(p[0] - cx, p[1] - cy), r_h - 1e-5);
      if (m.type != 49 || i % 4 < 2) {
        EXPECT_NEAR(p[2], (p[0] * p[0] + p[1] * p[1]) / 4, 2e-6);
      }
      const double w = 1 / std::sqrt(1 + p[0] * p[0] / 4 + p[1] * p[1] / 4);
      // The local normal (-x/2, -y/2, 1) w in global axes: (z, x, y) components.
      const V3 expect{w, -p[0] / 2 * w, -p[1] / 2 * w};
      for (int k = 0; k < 3; ++k) ASSERT_NEAR(m.n[i][k], expect[k], 1e-6);
    }
  }
  for (auto poly : polygons(ms)) {
    for (V3& c : poly) c = to_local(c);
    area += polygon_area(poly);
  }
  const double perimeter = 2 * kPi * std::sqrt((a * a + b * b) / 2);
  const double bound = perimeter * accuracy * accuracy / b + 2 * kPi * accuracy * accuracy;
  EXPECT_NEAR(area, kPi * (a * b - r_h * r_h), bound);
}

TEST_F(ReflectorSurface, StripsAndBoundaryBatches) {
  ASSERT_EQ(load_objects("p reflector_plot (x_lines: 0, y_lines: 0)"), 0);
  objplot::OglTrace trace;
  objplot::ogl_trace = &trace;
  const objplot::OglGrid g = grid("p", "thin", 1);
  const std::vector<Mesh> ms = shade("p", "thin", 1, 0.01);
  // The 0.1 m ring: rows through the hole have two runs of full cells, two
  // strips with the same rung heights and the hole's elements between them.
  bool two_runs = false;
  for (std::size_t k = 0; k + 1 < ms.size(); ++k) {
    if (ms[k].type != 47) continue;
    std::size_t next = k + 1;
    while (next < ms.size() && ms[next].type != 47) ++next;
    if (next == ms.size() || ms[next].p[0][1] != ms[k].p[0][1] || ms[next].p[1][1] != ms[k].p[1][1]) continue;
    two_runs = true;
    EXPECT_GT(next, k + 1) << "boundary elements before the second strip";
    EXPECT_GT(ms[next].p[0][0], ms[k].p.back()[0]);
  }
  EXPECT_TRUE(two_runs);
  // Every emptying holds whole elements and at most n_alloc vertices.
  ASSERT_FALSE(trace.buffer_vertices.empty());
  for (std::size_t b = 0; b < trace.buffer_vertices.size(); ++b) {
    int sum = 0;
    for (int kind : trace.buffer_kinds[b]) sum += kind;
    EXPECT_EQ(sum, trace.buffer_vertices[b]);
    EXPECT_LE(trace.buffer_vertices[b], g.n_alloc);
  }
  for (int n : trace.strip_vertices) EXPECT_LE(n, 2 * g.nx + 2);

  // Crossings more than 1000 accuracies apart take exactly 1000 steps, and
  // the buffer then fills: the element that does not fit goes to the next batch.
  trace = {};
  shade("p", "whole", 1, 1e-6);
  ASSERT_FALSE(trace.corner_steps.empty());
  EXPECT_EQ(*std::max_element(trace.corner_steps.begin(), trace.corner_steps.end()), 1000);
  EXPECT_GT(std::count(trace.corner_steps.begin(), trace.corner_steps.end(), 1000), 10);
  for (int n : trace.buffer_vertices) EXPECT_LE(n, 500);  // n_alloc of a 12 by 12 grid
  EXPECT_GE(*std::max_element(trace.buffer_vertices.begin(), trace.buffer_vertices.end()), 497);
}

// Single boundary triangles of the unit circle: crossings that coincide add
// nothing; a fan from an inside corner follows the rim in accuracy steps.
TEST_F(ReflectorSurface, BoundaryTriangles) {
  ASSERT_EQ(load_objects("p reflector_plot (x_lines: 0, y_lines: 0)"), 0);
  objplot::OglTrace trace;
  objplot::ogl_trace = &trace;
  struct Case {
    std::array<bool, 3> inside;
    std::array<std::array<double, 2>, 3> corners;
    int steps;  // 0: nothing added
  };
  const Case cases[] = {
      // A and B on one ray from Q: both crossings at (1, 0).
      {{true, false, false}, {{{0.5, 0.0}, {2.0, 0.0}, {3.0, 0.0}}}, 0},
      // Q inside, the rim from (1, 0) to (0.9, 0.436) between: 0.447 m of rim in 44 steps.
      {{true, false, false}, {{{0.9, 0.0}, {1.1, 0.0}, {0.9, 0.5}}}, 44},
  };
  for (const Case& c : cases) {
    trace = {};
    prepare("p", "whole", 1, 0.01);
    front_end();
    sink.buffer.clear();
    int status = 5;
    objplot::refl_plot_ogl_triangle(drawing, c.inside, c.corners, status);
    front_end(false);
    EXPECT_EQ(status, 0) << log_text();
    ASSERT_EQ(trace.corner_steps.size(), 1u);
    const std::vector<Mesh> ms = meshes(sink.buffer);
    if (c.steps == 0) {
      EXPECT_EQ(trace.corner_steps[0], 0);
      EXPECT_TRUE(ms.empty());
      continue;
    }
    const int m = trace.corner_steps[0];
    EXPECT_EQ(m, c.steps);
    ASSERT_EQ(ms.size(), 1u);
    EXPECT_EQ(ms[0].type, 48);
    EXPECT_EQ(ms[0].p.size(), 3u * m);
    for (std::size_t k = 0; k < ms[0].p.size(); k += 3) {
      EXPECT_NEAR(ms[0].p[k][0], 0.9, 1e-6);  // every fan triangle from Q
      EXPECT_NEAR(ms[0].p[k][1], 0.0, 1e-6);
      for (std::size_t i : {k + 1, k + 2})  // the boundary points on the rim
        EXPECT_NEAR(std::hypot(ms[0].p[i][0], ms[0].p[i][1]), 1.0, 1e-6);
    }
  }
}

TEST_F(ReflectorSurface, BreaksAndFailuresReturnTheScratchVectors) {
  ASSERT_EQ(load_objects("p reflector_plot (x_lines: 0, y_lines: 0)"), 0);
  // A break at the 10th row: what the buffer holds is sent, status 0.
  BreakingSink breaking;
  breaking.break_at = 10;
  core::set_answer_sink(&breaking);
  prepare("p", "ring", 1, 0.01);
  front_end();
  int status = 5;
  objplot::refl_plot_get_ogl_plot(drawing, status);
  front_end(false);
  EXPECT_EQ(status, 0) << log_text();
  EXPECT_FALSE(numlib::short_vector_locked);
  const std::vector<Mesh> partial = meshes(breaking.buffer);
  ASSERT_FALSE(partial.empty());
  EXPECT_NE(partial.back().type, 47);  // the buffer emptied at the break
  double highest = -1e9;
  for (const Mesh& m : partial)
    for (const V3& p : m.p) highest = std::max(highest, p[1]);
  EXPECT_LT(highest, -0.2);  // only the first rows of the unit circle
  stream().break_flag = false;
  core::chan_break_flag = false;
  core::set_answer_sink(&sink);

  // A failing crossing search ends the call; so does a failing emptying.
  objplot::ogl_rim_hit = &failing_rim_hit;
  shade("p", "ring", 1, 0.01, 1);
  objplot::ogl_rim_hit = &scatterers::rim_hit;
  sink.fail_writes = 1000;
  shade("p", "ring", 1, 0.01, 1);
  sink.fail_writes = 0;
  EXPECT_THAT(log_text(), ::testing::HasSubstr("Function value not found"));
}

// A cell narrower than the box margin puts column nx + 1 inside a rectangle:
// a whole row is one strip of 2 nx + 4 vertices, which the storage holds.
TEST_F(ReflectorSurface, FineGridFillsAWholeRow) {
  ASSERT_EQ(load_objects("p reflector_plot (x_lines: 5000, y_lines: 0)"), 0);
  objplot::OglTrace trace;
  objplot::ogl_trace = &trace;
  const objplot::OglGrid g = grid("p", "slab", 1);
  ASSERT_EQ(g.nx, 15003);
  const std::vector<Mesh> ms = shade("p", "slab", 1, 0.01);
  ASSERT_FALSE(trace.strip_vertices.empty());
  EXPECT_EQ(*std::max_element(trace.strip_vertices.begin(), trace.strip_vertices.end()), 2 * g.nx + 4);
  for (const Mesh& m : ms)
    for (const V3& p : m.p) {
      EXPECT_LE(std::fabs(p[0]), 1 + 1e-6);
      EXPECT_LE(std::fabs(p[1]), 0.5 + 1e-6);
    }
}

// The plot file's bound counts every line the surface writes, the cells cut
// by the rim or the hole with their fans and quadrilaterals too: a surface
// that needs exactly the lines left is drawn whole, with one line fewer left
// it is refused before its first line.
TEST_F(ReflectorSurface, SurfaceNeedingExactlyTheLinesLeftIsDrawn) {
  ASSERT_EQ(load_objects("p reflector_plot (x_lines: 0, y_lines: 0)\n"
                         "q reflector_plot (x_lines: 40, y_lines: 30)"),
            0);
  struct Case {
    const char* plot;
    const char* reflector;
    double accuracy;
  };
  const Case cases[] = {{"p", "whole", 0.01},  {"p", "whole", 1e-4}, {"p", "ring", 0.01},
                        {"p", "thin", 0.002},  {"q", "oval", 0.001}, {"q", "slab", 0.01}};
  for (const Case& c : cases) {
    const std::string what = std::string(c.reflector) + " at " + std::to_string(c.accuracy);
    prepare(c.plot, c.reflector, 1, c.accuracy);
    int status = 5;
    const auto draw = [&] {
      status = 5;
      objplot::refl_plot_get_ogl_plot(drawing, status);
    };
    const long long needed = lines_written(0, draw);
    EXPECT_EQ(status, 0) << what << log_text();
    ASSERT_FALSE(stream().plot_file_too_long) << what;
    ASSERT_GT(needed, 0) << what;
    for (const long long left : {needed, needed - 1}) {
      const bool fits = left == needed;
      EXPECT_EQ(lines_written(kMaxPlotFileLines - left, draw), fits ? needed : 0) << what << " " << left;
      EXPECT_EQ(status, 0) << what;
      EXPECT_EQ(stream().plot_file_too_long, !fits) << what << " " << left;
    }
  }
}

}  // namespace
}  // namespace vexil::plot::test
