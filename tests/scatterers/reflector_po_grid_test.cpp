// The reflector's PO grid through the scatterer's partition protocol: sums over
// the grid checked against analytic integrals (disk and annulus moments, the
// ellipse area, the area of a paraboloid cap, the rectangle with and without
// its hole), the partitions, the move to global axes and the refusals.
#include "scatterers/reflector_po_grid.hpp"

#include <gmock/gmock.h>

#include <omp.h>

#include <cmath>
#include <numbers>

#include "core/tasks.hpp"
#include "scatterers/reflector.hpp"
#include "scatterers/scatterer_geometry.hpp"
#include "scatterers_support.hpp"

namespace vexil::scatterers::test {
namespace {

using ::testing::HasSubstr;
constexpr double kPi = std::numbers::pi;

// The whole face grid in one list (global), through every partition.
struct Grid {
  std::vector<double> x, y, z, nx, ny, nz;
  std::vector<std::array<std::int64_t, 2>> bounds;
};

class ReflectorGrid : public ScatTest {
 protected:
  void SetUp() override {
    ScatTest::SetUp();
    ASSERT_EQ(load_objects(kModel), 0);
  }
  // A reflector named r on the rim with the hole, surface and system given.
  void reflector(const std::string& rim, double hole, const std::string& surface = "dish",
                 const std::string& system = "cs", const std::string& name = "r") {
    ASSERT_EQ(load_objects(name + " reflector(coor_sys: ref(" + system + "), surface: ref(" + surface +
                           "), rim: ref(" + rim + "), centre_hole_radius: " + std::to_string(hole) +
                           " m)"),
              0);
  }
  Grid grid(const std::string& name, int po1, int po2, int capacity = 100000) {
    Grid g;
    PoGridData data;
    data.allocate(capacity);
    const int n = number_of(name);
    EXPECT_EQ(po_grid(n, 1, po1, po2, 0, data), 0);
    g.bounds = data.bounds;
    for (std::int64_t p = 1; p <= data.n_partitions; ++p) {
      EXPECT_EQ(po_grid(n, 1, po1, po2, p, data), 0);
      for (std::int64_t i = 0; i < data.count(p); ++i) {
        g.x.push_back(data.x[i]), g.y.push_back(data.y[i]), g.z.push_back(data.z[i]);
        g.nx.push_back(data.nx[i]), g.ny.push_back(data.ny[i]), g.nz.push_back(data.nz[i]);
      }
    }
    return g;
  }
};

// The two grids have the same points and weighted normals, bit for bit.
void expect_same_grid(const Grid& a, const Grid& b) {
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.z, b.z);
  EXPECT_EQ(a.nx, b.nx);
  EXPECT_EQ(a.ny, b.ny);
  EXPECT_EQ(a.nz, b.nz);
}

double sum(const std::vector<double>& v) {
  double s = 0.0;
  for (double e : v) s += e;
  return s;
}

TEST_F(ReflectorGrid, PolarGridIntegratesTheAnnulusExactly) {
  // Gauss rings in r are exact for the linear area element (any ring count) and
  // for r^3 (two rings or more); the equal azimuth steps are exact for cos^2.
  struct Case { double hole; int po1, po2; } cases[] = {
      {0.0, 1, 10}, {0.0, 2, 17}, {0.0, 7, 40}, {0.3, 1, 12}, {0.3, 3, 25}, {0.55, 6, 60}};
  for (const Case& c : cases) {
    SetUp();
    reflector("circle", c.hole);
    const Grid g = grid("r", c.po1, c.po2);
    const double a = c.hole;
    EXPECT_NEAR(sum(g.nz), kPi * (1.0 - a * a), 1e-13) << c.hole << " " << c.po1 << " " << c.po2;
    if (c.po1 >= 2) {
      double m = 0.0;
      for (std::size_t i = 0; i < g.x.size(); ++i) m += g.x[i] * g.x[i] * g.nz[i];
      EXPECT_NEAR(m, kPi * (1.0 - a * a * a * a) / 4.0, 1e-13) << c.hole << " " << c.po1;
    }
    for (std::size_t i = 0; i < g.x.size(); ++i)
      EXPECT_GT(g.x[i] * g.x[i] + g.y[i] * g.y[i], a * a) << "a point in the hole";
    TearDown();
  }
}

TEST_F(ReflectorGrid, CentreHoleRaisesTheCountsOfTheInnerRings) {
  // Hole 0.3 in the unit circle, po1 = 3, po2 = 25: the rings at the Gauss
  // nodes t = 1/2 -+ sqrt(3/5)/2 and 1/2 carry nint(sqrt(t + (1 - t) 0.3) 15) + 10
  // points, 19, 22 and 24 (without the hole nint(sqrt(t) 15) + 10: 15, 21, 24).
  struct Case { double hole; std::vector<int> counts; } cases[] = {{0.3, {19, 22, 24}}, {0.0, {15, 21, 24}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hole);
    SetUp();
    reflector("circle", c.hole);
    PoGridData data;
    data.allocate(1000);
    ASSERT_EQ(po_grid(number_of("r"), 1, 3, 25, 0, data), 0);
    EXPECT_EQ(data.n_points, c.counts[0] + c.counts[1] + c.counts[2]);
    const Grid g = grid("r", 3, 25);
    // Ring after ring from the innermost, each at r = a + t (1 - a) and
    // starting at phi = 0 with equal steps 2 pi / m.
    const double node = std::sqrt(0.6) / 2;
    const double t[3] = {0.5 - node, 0.5, 0.5 + node};
    std::size_t at = 0;
    for (int ring = 0; ring < 3; ++ring) {
      const int m = c.counts[ring];
      const double r = c.hole + t[ring] * (1.0 - c.hole);
      for (int j = 0; j < m; ++j, ++at) {
        ASSERT_LT(at, g.x.size());
        EXPECT_NEAR(g.x[at], r * std::cos(2 * kPi * j / m), 1e-14) << ring << " " << j;
        EXPECT_NEAR(g.y[at], r * std::sin(2 * kPi * j / m), 1e-14) << ring << " " << j;
      }
    }
    EXPECT_EQ(at, g.x.size());
    TearDown();
  }
}

TEST_F(ReflectorGrid, SerrationRimTapersTheWeightsBetweenItAndTheRim) {
  // No reflector attribute sets a serration rim; the record takes one here.
  // Inside the serration rim (radius 0.6) the weights stay; between it and the
  // rim they fall with f = (1 - rho) / (1 - 0.6), or 0.5 + 0.5 cos(pi - f pi).
  ASSERT_EQ(load_objects("inner elliptical_rim(half_axis: struct(x: 0.6 m, y: 0.6 m))\n"
                         "off elliptical_rim(centre: struct(x: 0.1 m, y: 0 m), half_axis: struct(x: 0.5 m, y: 0.5 m))"),
            0);
  reflector("circle", 0.0, "dish", "cs", "plain");
  const Grid plain = grid("plain", 6, 30);
  for (const char* taper : {"linear", "cosine"}) {
    SCOPED_TRACE(taper);
    reflector("circle", 0.0);
    ReflectorRecord& refl = *reflector_of_object(number_of("r"));
    refl.serration_rim_no = number_of("inner");
    refl.serration_taper = taper;
    const Grid g = grid("r", 6, 30);
    ASSERT_EQ(g.x.size(), plain.x.size());
    int tapered = 0;
    for (std::size_t i = 0; i < g.x.size(); ++i) {
      const double rho = std::hypot(g.x[i], g.y[i]);
      double f = rho < 0.6 ? 1.0 : (1.0 - rho) / 0.4;
      if (rho >= 0.6 && std::string(taper) == "cosine") f = 0.5 + 0.5 * std::cos(kPi - f * kPi);
      tapered += rho >= 0.6;
      EXPECT_EQ(g.x[i], plain.x[i]);
      EXPECT_NEAR(g.nz[i], f * plain.nz[i], 1e-15) << i;
      EXPECT_NEAR(g.nx[i], f * plain.nx[i], 1e-15) << i;
    }
    EXPECT_GT(tapered, 0);
  }
  // A serration rim off the rim's centre is refused at partition 0.
  reflector_of_object(number_of("r"))->serration_rim_no = number_of("off");
  PoGridData data;
  data.allocate(1000);
  terminal();
  EXPECT_EQ(po_grid(number_of("r"), 1, 6, 30, 0, data), 1);
  EXPECT_THAT(terminal(), HasSubstr("Serration rim centre must be equal to rim centre"));
}

TEST_F(ReflectorGrid, EllipticalRimConvergesToItsArea) {
  reflector("ellipse", 0.0);
  // The azimuthal sum of rho^2 / 2 is the periodic trapezoid rule: with m points
  // on a ring the error falls like 3^(-m/2) for this ellipse (a = 2b); the inner
  // ring of po2 = 150 has 74 points.
  const double err_coarse = std::fabs(sum(grid("r", 2, 12).nz) - 2.0 * kPi);
  const double err_fine = std::fabs(sum(grid("r", 2, 150).nz) - 2.0 * kPi);
  EXPECT_GT(err_coarse, 1e-6);
  EXPECT_LT(err_fine, 1e-13);
}

TEST_F(ReflectorGrid, AreaOfAParaboloidCap) {
  reflector("circle", 0.0);
  const Grid g = grid("r", 10, 20);
  double area = 0.0;
  for (std::size_t i = 0; i < g.x.size(); ++i)
    area += std::sqrt(g.nx[i] * g.nx[i] + g.ny[i] * g.ny[i] + g.nz[i] * g.nz[i]);
  // (8 pi f^2 / 3) ((1 + R^2 / 4 f^2)^(3/2) - 1) for f = R = 1.
  EXPECT_NEAR(area, 3.3304441421617623, 1e-12);
  for (std::size_t i = 0; i < g.x.size(); ++i) {
    EXPECT_NEAR(g.z[i], (g.x[i] * g.x[i] + g.y[i] * g.y[i]) / 4.0, 1e-15);
    EXPECT_NEAR(g.nx[i], -g.x[i] / 2.0 * g.nz[i], 1e-15);  // normal (-dz/dx, -dz/dy, 1) times w
  }
}

TEST_F(ReflectorGrid, CartesianGridOfTheRectangle) {
  ASSERT_EQ(load_objects("turned rectangular_rim(centre: struct(x: 0.5 m, y: 0 m), "
                         "side_lengths: struct(x: 3 m, y: 1 m), rotation: 30)"),
            0);
  reflector("turned", 0.0);
  const Grid g = grid("r", 4, 3);
  EXPECT_NEAR(sum(g.nz), 3.0, 1e-14);  // 4 A B
  // Points lie inside the turned rectangle, on its Gauss lines.
  const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
  for (std::size_t i = 0; i < g.x.size(); ++i) {
    const double u = c * (g.x[i] - 0.5) + s * g.y[i], v = -s * (g.x[i] - 0.5) + c * g.y[i];
    EXPECT_LT(std::fabs(u), 1.5);
    EXPECT_LT(std::fabs(v), 0.5);
  }
  // Points run x outer, y inner: the first three share u.
  const double u0 = c * (g.x[0] - 0.5) + s * g.y[0], u2 = c * (g.x[2] - 0.5) + s * g.y[2];
  EXPECT_NEAR(u0, u2, 1e-14);
}

TEST_F(ReflectorGrid, CentreHoleCarriesNoAreaInTheCartesianGrid) {
  reflector("box", 0.3);
  const double exact = 3.0 - kPi * 0.09;
  double previous = 1.0;
  for (int n : {20, 80, 320}) {
    const Grid g = grid("r", n, n);
    const double err = std::fabs(sum(g.nz) - exact);
    EXPECT_LT(err, previous) << n;  // converges to the area less the hole
    previous = err;
    for (std::size_t i = 0; i < g.x.size(); ++i)
      if (g.x[i] * g.x[i] + g.y[i] * g.y[i] < 0.09) {
        EXPECT_EQ(g.nz[i], 0.0);
      }
  }
  EXPECT_LT(previous, 2e-3);  // the staircase error of the hole edge at 320 x 320 points
}

TEST_F(ReflectorGrid, Partitions) {
  reflector("box", 0.0);
  PoGridData data;
  data.allocate(10);
  ASSERT_EQ(po_grid(number_of("r"), 1, 5, 5, 0, data), 0);
  EXPECT_EQ(data.n_points, 25);
  EXPECT_EQ(data.n_partitions, 3);
  EXPECT_THAT(data.bounds, ::testing::ElementsAre(std::array<std::int64_t, 2>{1, 10},
                                                  std::array<std::int64_t, 2>{11, 20},
                                                  std::array<std::int64_t, 2>{21, 25}));

  reflector("circle", 0.0, "dish", "cs", "p");
  data.allocate(30);
  ASSERT_EQ(po_grid(number_of("p"), 1, 3, 10, 0, data), 0);
  EXPECT_EQ(data.n_points, 30);
  EXPECT_EQ(data.n_partitions, 1);
  ASSERT_EQ(po_grid(number_of("p"), 1, 3, 10, 1, data), 0);
  for (int ring = 0; ring < 3; ++ring) {  // three rings of 10 starting at phi = 0
    EXPECT_NEAR(data.y[ring * 10], 0.0, 1e-15);
    EXPECT_GT(data.x[ring * 10], 0.0);
    EXPECT_NEAR(std::atan2(data.y[ring * 10 + 1], data.x[ring * 10 + 1]), kPi / 5, 1e-14);
  }
  // Partitions of 7 split the rings at the same places as one partition.
  const Grid whole = grid("p", 3, 10), split = grid("p", 3, 10, 7);
  EXPECT_EQ(split.bounds.size(), 5u);
  EXPECT_EQ(whole.x, split.x);
  EXPECT_EQ(whole.nz, split.nz);

  data.allocate(10);
  ASSERT_EQ(po_grid(number_of("p"), 1, 3, 0, 0, data), 0);  // no azimuthal points
  EXPECT_EQ(data.n_points, 0);
  EXPECT_EQ(data.n_partitions, 1);
  EXPECT_THAT(data.bounds, ::testing::ElementsAre(std::array<std::int64_t, 2>{1, 0}));

  PoGridData no_room;  // capacity 0: no partition can be made
  terminal();
  EXPECT_EQ(po_grid(number_of("p"), 1, 3, 10, 0, no_room), 1);
  EXPECT_THAT(terminal(), HasSubstr("Error in REFLECTOR_PO_GRID"));
}

TEST_F(ReflectorGrid, PartitionOfAnotherReflectorsGridIsRefused) {
  reflector("box", 0.0);
  reflector("circle", 0.0, "dish", "cs", "other");
  PoGridData data;
  data.allocate(10);
  ASSERT_EQ(po_grid(number_of("r"), 1, 5, 5, 0, data), 0);
  PoGridData other;
  other.allocate(10);
  ASSERT_EQ(po_grid(number_of("other"), 1, 3, 10, 0, other), 0);
  terminal();
  EXPECT_EQ(po_grid(number_of("r"), 1, 5, 5, 2, data), 1);
  EXPECT_THAT(terminal(), HasSubstr("Not initialized with partition=0"));
  // A partition larger than the caller's arrays is refused, nothing is written.
  PoGridData small;
  small.allocate(10);
  ASSERT_EQ(po_grid(number_of("other"), 1, 3, 10, 0, small), 0);
  small.x.resize(5);
  EXPECT_EQ(po_grid(number_of("other"), 1, 3, 10, 1, small), 1);
}

TEST_F(ReflectorGrid, HoleReachingTheRimStopsTheGrid) {
  reflector("ellipse", 1.2);  // beyond the smallest radius 1: the set only warns
  PoGridData data;
  data.allocate(1000);
  ASSERT_EQ(po_grid(number_of("r"), 1, 3, 20, 0, data), 0);
  terminal();
  EXPECT_EQ(po_grid(number_of("r"), 1, 3, 20, 1, data), 1);
  EXPECT_THAT(terminal(), HasSubstr("Reflector centre hole must be smaller than the reflector rim"));
}

// Partitions of more than a few thousand points are made on a team: the same
// bits as partitions small enough for one thread, whatever the team, and a
// point the team finds wrong is reported once, as the serial loop reports it.
TEST_F(ReflectorGrid, LargePartitionsOnATeamGiveTheBitsOfSmallOnes) {
  reflector("ellipse", 0.3);
  const int threads = omp_get_max_threads();
  omp_set_num_threads(1);
  const Grid one = grid("r", 30, 400);
  const Grid small = grid("r", 30, 400, 1000);
  omp_set_num_threads(8);
  const Grid team = grid("r", 30, 400);
  omp_set_num_threads(threads);
  ASSERT_EQ(one.bounds.size(), 1u);
  ASSERT_GT(one.x.size(), 8000u);
  EXPECT_GT(small.bounds.size(), 8u);
  for (const Grid* g : {&small, &team}) expect_same_grid(*g, one);
  // The ellipse (half axes 2 and 1) less its hole of radius 0.3.
  EXPECT_NEAR(sum(team.nz), 2.0 * kPi - kPi * 0.09, 1e-9);

  // A hole of 1.2: the first point (radius 2) is sound, the ring reaches radius 1.
  reflector("ellipse", 1.2, "dish", "cs", "h");
  PoGridData data;
  data.allocate(100000);
  omp_set_num_threads(8);
  ASSERT_EQ(po_grid(number_of("h"), 1, 30, 400, 0, data), 0);
  terminal();
  EXPECT_EQ(po_grid(number_of("h"), 1, 30, 400, 1, data), 1);
  omp_set_num_threads(threads);
  EXPECT_EQ(count_of(terminal(), "Reflector centre hole must be smaller than the reflector rim"), 1);
}

// The partitions of a pass in one go (po_grid_range, into a record's
// positions and normals): the bits po_grid gives partition by partition, in
// the reflector's own system and in a moved one, on one thread and on eight.
// Grids it does not make (the rectangle) and a point it finds wrong leave it
// to po_grid, with nothing reported.
TEST_F(ReflectorGrid, RangeOfPartitionsGivesTheBitsOfPoGrid) {
  reflector("ellipse", 0.3, "dish", "cs", "local");
  reflector("ellipse", 0.3, "dish", "moved", "shifted");
  const int threads = omp_get_max_threads();
  for (const char* name : {"local", "shifted"}) {
    SCOPED_TRACE(name);
    const Grid serial = grid(name, 40, 600, 3000);
    ASSERT_GT(serial.bounds.size(), 4u);
    PoGridData data;
    data.allocate(3000);
    ASSERT_EQ(po_grid(number_of(name), 1, 40, 600, 0, data), 0);
    for (int team : {1, 8}) {
      omp_set_num_threads(team);
      // Partitions 2 .. 4, side by side.
      const std::int64_t first = data.bounds[1][0], n = data.bounds[3][1] - first + 1;
      std::vector<core::Vec3> points(static_cast<std::size_t>(n)), normals(points.size());
      EXPECT_EQ(po_grid_range(number_of(name), 2, 4, data, points.data(), normals.data()), 0);
      for (std::int64_t i = 0; i < n; ++i) {
        const std::size_t g = static_cast<std::size_t>(first - 1 + i);
        const core::Vec3 p{serial.x[g], serial.y[g], serial.z[g]}, v{serial.nx[g], serial.ny[g], serial.nz[g]};
        ASSERT_EQ(points[static_cast<std::size_t>(i)], p) << "point " << g;
        ASSERT_EQ(normals[static_cast<std::size_t>(i)], v) << "point " << g;
      }
    }
    omp_set_num_threads(threads);
  }
  std::vector<core::Vec3> points(100000), normals(100000);
  reflector("box", 0.0, "dish", "cs", "b");
  PoGridData box;
  box.allocate(10000);
  ASSERT_EQ(po_grid(number_of("b"), 1, 50, 50, 0, box), 0);
  EXPECT_EQ(po_grid_range(number_of("b"), 1, 1, box, points.data(), normals.data()), -1);

  reflector("ellipse", 1.2, "dish", "cs", "h");
  PoGridData hole;
  hole.allocate(100000);
  ASSERT_EQ(po_grid(number_of("h"), 1, 30, 400, 0, hole), 0);
  terminal();
  EXPECT_EQ(po_grid_range(number_of("h"), 1, 1, hole, points.data(), normals.data()), -1);
  EXPECT_EQ(terminal(), "");
  EXPECT_EQ(po_grid(number_of("h"), 1, 30, 400, 1, hole), 1);
  EXPECT_EQ(count_of(terminal(), "Reflector centre hole must be smaller than the reflector rim"), 1);
}

// The grid keeps the radial rules of the ring counts it made last (the
// convergence trials come back to them): a grid of fewer rings after grids
// of more is the grid made alone, bit for bit, with the area of the dish
// less its hole.
TEST_F(ReflectorGrid, FewerRingsAfterMoreGiveTheGridMadeAlone) {
  reflector("circle", 0.3);
  const Grid alone = grid("r", 12, 40);
  const std::vector<std::vector<int>> orders{{40}, {13, 40, 24}, {12, 60, 12, 30}};
  for (const std::vector<int>& before : orders) {
    SetUp();
    reflector("circle", 0.3);
    for (int rings : before) grid("r", rings, 60);
    const Grid after = grid("r", 12, 40);
    SCOPED_TRACE(before.size());
    EXPECT_EQ(after.bounds, alone.bounds);
    expect_same_grid(after, alone);
    EXPECT_NEAR(sum(after.nz), kPi * (1.0 - 0.09), 1e-12);
  }
}

TEST_F(ReflectorGrid, GridInAShiftedAndTurnedSystemIsTheLocalGridMoved) {
  reflector("ellipse", 0.2, "dish", "cs", "g");
  reflector("ellipse", 0.2, "dish", "moved", "m");
  const Grid local = grid("g", 4, 24), moved = grid("m", 4, 24);
  ASSERT_EQ(local.x.size(), moved.x.size());
  // "moved": origin (1, -2, 3); its x, y, z axes are the global y, z, x axes.
  for (std::size_t i = 0; i < local.x.size(); ++i) {
    EXPECT_NEAR(moved.x[i], 1.0 + local.z[i], 1e-14);
    EXPECT_NEAR(moved.y[i], -2.0 + local.x[i], 1e-14);
    EXPECT_NEAR(moved.z[i], 3.0 + local.y[i], 1e-14);
    EXPECT_NEAR(moved.nx[i], local.nz[i], 1e-15);
    EXPECT_NEAR(moved.ny[i], local.nx[i], 1e-15);
    EXPECT_NEAR(moved.nz[i], local.ny[i], 1e-15);
  }
}

TEST_F(ReflectorGrid, CentreHoleWarningOncePerTask) {
  reflector("box", 0.3);
  reflector("box", 0.2, "dish", "cs", "second");
  reflector("circle", 0.2, "dish", "cs", "smooth");
  terminal();
  auto prepare = [this](const char* name, bool advanced) {
    PoGridData data;
    data.allocate(100);
    EXPECT_EQ(po_grid(number_of(name), 1, 5, 5, 0, data, "face", advanced), 0);
  };
  core::task_increment();
  prepare("r", false);
  prepare("second", false);
  prepare("smooth", false);
  std::string messages = terminal();
  EXPECT_EQ(count_of(messages, "Starting from version 9.7.01 the PO calculation method is changed"), 1);
  EXPECT_THAT(messages, HasSubstr("rectangular or triangular. The centre hole is now automatically taken\n"));
  core::task_increment();
  prepare("r", true);  // the convergence test points ask without the warning
  EXPECT_EQ(count_of(terminal(), "Starting from version 9.7.01"), 0);
  prepare("r", false);
  EXPECT_EQ(count_of(terminal(), "Starting from version 9.7.01"), 1);
}

}  // namespace
}  // namespace vexil::scatterers::test
