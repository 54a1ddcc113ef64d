// Field points of spherical grids: directions of every grid type against their
// closed forms, elliptical truncation and the partition tables, beam offsets
// by beam name, one row of a multi-beam grid, the test points, the default
// beam names and the polarisation conversion.
#include "fieldout/grid.hpp"

#include <gmock/gmock.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/cps.hpp"
#include "fieldout/field_storage_data.hpp"
#include "fieldout/grid_edx.hpp"
#include "fieldout_support.hpp"
#include "sources/source.hpp"

namespace vexil::fieldout::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using C = std::complex<double>;
constexpr double kDeg = M_PI / 180;

// The text in more goes inside the parentheses right after y_range, so it has to begin with a
// comma. Ranges are in degrees for the angular types and plain numbers for uv.
std::string grid_text(const std::string& name, const std::string& x, const std::string& y, const std::string& more = "") {
  return name + " spherical_grid (coor_sys: ref(cs), x_range: struct(" + x + "), y_range: struct(" + y + ")" + more +
         ")";
}

// The tests load grids and ask grid_partition for their points, which arrive in the shared record
// field_data(). The next partition overwrites them, so points that are needed later have to be
// copied first.
class GridPartition : public FieldoutTest {
 protected:
  void SetUp() override {
    FieldoutTest::SetUp();
    // ct is turned by 90 degrees about z and also moved away from the origin, so that a test can
    // tell the rotation of a direction from a translation.
    ASSERT_EQ(load_objects("cs coor_sys ()\n"
                           "ct coor_sys (origin: struct(x: 5 m, y: 6 m, z: 7 m), x_axis: struct(x: 0, y: 1, z: 0), "
                           "y_axis: struct(x: -1, y: 0, z: 0))"),
              0);
    ASSERT_EQ(field_storage_allocate(40401), 0);
  }
  FieldStorageRecord& record(const std::string& name) { return *field_storage_record_at(slot_of(name)); }
  GridRecord& grid(const std::string& name) { return *record(name).grid_rec; }
  // k = 0 builds the partition tables for the given size; k from 1 puts the points of that
  // partition into field_data(). The surface type is expected to be 2 even when the call is
  // refused, so it has to be set before the refusal.
  int partition(const std::string& name, int k, int size = 40401, int beam = 0) {
    int surface = 0;
    const int status = grid_partition(slot_of(name), k, size, surface, beam);
    EXPECT_EQ(surface, 2);
    return status;
  }
  // All points of one beam, partition after partition.
  std::vector<core::Vec3> points(const std::string& name, int beam = 0) {
    std::vector<core::Vec3> all;
    // This call comes first because the loop below reads n_partitions from the tables it builds.
    EXPECT_EQ(partition(name, 0), 0);
    for (int k = 1; k <= record(name).partitions.n_partitions; ++k) {
      EXPECT_EQ(partition(name, k, 40401, beam), 0);
      // Only the first n_points entries belong to the partition, as the array can be longer. They
      // are appended now, before the next partition overwrites them.
      all.insert(all.end(), field_data().points.begin(), field_data().points.begin() + field_data().n_points);
    }
    return all;
  }
};

void expect_near(const core::Vec3& a, const core::Vec3& b, const std::string& what) {
  // Tolerance: a few roundings of sin/cos products of order 1.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-15) << what << " component " << i;
}

TEST_F(GridPartition, DirectionsOfEveryGridType) {
  // Rows: grid type, x value, y value (degrees, plain for uv), expected direction.
  const double s = std::sqrt(0.5);
  struct Row { const char* type; double x, y; core::Vec3 d; } rows[] = {
      {"uv", -0.5, -0.5, {-0.5, -0.5, s}},
      {"uv", 0, 0, {0, 0, 1}},
      {"elevation_over_azimuth", 90, 0, {-1, 0, 0}},
      {"standard_az_over_el", 90, 0, {1, 0, 0}},
      {"elevation_over_azimuth", 30, 20, {-std::sin(30 * kDeg) * std::cos(20 * kDeg), std::sin(20 * kDeg),
                                          std::cos(30 * kDeg) * std::cos(20 * kDeg)}},
      {"elevation_and_azimuth", 30, 0, {-std::sin(30 * kDeg), 0, std::cos(30 * kDeg)}},  // type 4 on y = 0
      {"elevation_and_azimuth", 0, 0, {0, 0, 1}},
      {"elevation_and_azimuth", 30, 40, {std::sin(50 * kDeg) * -0.6, std::sin(50 * kDeg) * 0.8, std::cos(50 * kDeg)}},
      {"azimuth_over_elevation", 30, 20, {-std::sin(30 * kDeg), std::cos(30 * kDeg) * std::sin(20 * kDeg),
                                          std::cos(30 * kDeg) * std::cos(20 * kDeg)}},
      {"standard_el_over_az", 30, 20, {std::sin(30 * kDeg), std::cos(30 * kDeg) * std::sin(20 * kDeg),
                                       std::cos(30 * kDeg) * std::cos(20 * kDeg)}},
      {"theta_phi", 60, 30, {std::sin(30 * kDeg) * std::cos(60 * kDeg), std::sin(30 * kDeg) * std::sin(60 * kDeg),
                             std::cos(30 * kDeg)}},
  };
  // With start equal to end and np 1, each grid is a single known direction. Azimuth 90 gives x =
  // -1 for elevation_over_azimuth but +1 for standard_az_over_el. For elevation_and_azimuth, 30
  // and 40 combine to one angle from the axis, sqrt(30^2 + 40^2) = 50 degrees, shared out to x and
  // y as -30/50 and 40/50.
  for (const Row& row : rows) {
    // std::to_string writes six decimals, enough for the values in the table to be passed on
    // exactly.
    const std::string x = "start: " + std::to_string(row.x) + ", end: " + std::to_string(row.x) + ", np: 1";
    const std::string y = "start: " + std::to_string(row.y) + ", end: " + std::to_string(row.y) + ", np: 1";
    ASSERT_EQ(load_objects(grid_text("g", x, y, std::string(", grid_type: ") + row.type)), 0) << terminal();
    const std::vector<core::Vec3> p = points("g");
    ASSERT_EQ(p.size(), 1u) << row.type;
    expect_near(p[0], row.d, row.type);
    ASSERT_EQ(send("g", "delete"), 0);
  }
}

TEST_F(GridPartition, UvGridOfNinePointsAndItsEdge) {
  ASSERT_EQ(load_objects(grid_text("g", "start: -0.5, end: 0.5, np: 3", "start: -0.5, end: 0.5, np: 3")), 0);
  const std::vector<core::Vec3> p = points("g");
  ASSERT_EQ(p.size(), 9u);
  expect_near(p[0], {-0.5, -0.5, std::sqrt(0.5)}, "corner");
  // Index 4 is the middle of the 3 x 3 grid. Its u and v come out as exactly 0, so no tolerance is
  // needed.
  EXPECT_EQ(p[4], (core::Vec3{0, 0, 1}));
  // Index 5 is 3 x 1 + 2, one row up and two columns along: u = 0.5, v = 0 and a third component
  // of sqrt(1 - 0.25).
  expect_near(p[5], {0.5, 0, std::sqrt(0.75)}, "x fastest");
  // The last point of this grid is (1, 1) with U*U+V*V = 2. Building the tables does not look at
  // directions, so partition 0 passes and the failure comes when partition 1 is filled.
  ASSERT_EQ(load_objects(grid_text("e", "start: 0, end: 1, np: 2", "start: 0, end: 1, np: 2")), 0);
  ASSERT_EQ(partition("e", 0), 0);
  EXPECT_EQ(partition("e", 1), 1);
  EXPECT_THAT(terminal(), HasSubstr("UV grid point where U*U+V*V > 1"));
  // Just outside the unit circle by less than 1e-15: third component 0.
  core::Vec3 d;
  // A sum of squares this little above 1 is taken as rounding. Without that allowance the third
  // component would be the root of a negative number, which is NaN.
  ASSERT_EQ(grid_direction(kGridUv, 0.6, 0.8 + 4e-16, d), 0);
  EXPECT_EQ(d[2], 0.0);
}

TEST_F(GridPartition, PoleOfThetaPhiGridsDependsOnThePolarisation) {
  // Rows: polarisation, theta used in the first row.
  struct Row { const char* pol; double theta; } rows[] = {{"theta_phi", 1e-20}, {"linear", 0.0}, {"circular", 0.0}};
  // At theta 0 the phi columns fall on one direction and their phi is lost, yet the theta and phi
  // components depend on it. With theta_phi polarisation the pole row therefore lies at 1e-20;
  // linear and circular keep the exact pole.
  for (const Row& row : rows) {
    ASSERT_EQ(load_objects(grid_text("g", "start: 0, end: 90, np: 2", "start: 0, end: 10, np: 2",
                                     std::string(", grid_type: theta_phi, polarisation: ") + row.pol)),
              0);
    const std::vector<core::Vec3> p = points("g");
    // The first column has phi 0, so x is sin(theta), which equals theta at this size, and z
    // rounds to 1.
    EXPECT_EQ(p[0], (core::Vec3{row.theta, 0, 1})) << row.pol;
    // The second column has phi 90, so the tiny sine shows up in y.
    EXPECT_EQ(p[1][1], std::sin(row.theta)) << row.pol;
  }
}

TEST_F(GridPartition, EllipseKeepsItsFourTouchingPointsHoweverTheyRound) {
  // A point of column p, row q (offsets from the centre point, P = (nx - 1) / 2,
  // Q = (ny - 1) / 2) lies in the ellipse when p^2 Q^2 + q^2 P^2 <= P^2 Q^2,
  // exactly in integers; the touching points (p = +-P or q = +-Q) lie on it.
  // The grid ranges are such that start + (n - 1) step or start - centre round
  // past a half-axis, which used to drop a touching point.
  struct Row { const char *type, *x, *y; int nx, ny; } rows[] = {
      {"uv", "start: -1, end: 1, np: 5", "start: -1, end: 1, np: 5", 5, 5},
      {"uv", "start: -0.5, end: -0.45, np: 5", "start: -0.3, end: 0.3, np: 5", 5, 5},
      {"uv", "start: -0.5, end: -0.425, np: 7", "start: -0.3, end: 0.3, np: 7", 7, 7},
      {"uv", "start: -0.5, end: 0.275, np: 7", "start: -0.3, end: 0.3, np: 9", 7, 9},
      {"uv", "start: -0.475, end: -0.225, np: 7", "start: -0.475, end: -0.225, np: 7", 7, 7},
      {"theta_phi", "start: -180, end: -171, np: 5", "start: 10, end: 50, np: 5", 5, 5},
  };
  // Each case works out the ellipse again in integers and compares it with two results: the
  // truncation tables built by partition 0, and the number of points that grid_info gives for the
  // row.
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.x) + " / " + row.y);
    ASSERT_EQ(load_objects(grid_text("t", row.x, row.y, std::string(", grid_type: ") + row.type +
                                                            ", truncation: elliptical")),
              0);
    ASSERT_EQ(partition("t", 0), 0);
    const FieldStorageRecord& r = record("t");
    // The counts in the table are odd, so the half-axes are whole numbers of steps and the centre
    // is itself a grid point.
    const long long P = (row.nx - 1) / 2, Q = (row.ny - 1) / 2;
    int total = 0;
    for (int j = 0; j < row.ny; ++j) {
      const long long q = j - Q;
      // Columns count from 1, so 0 means that none is found yet. A row without points would keep 0
      // and -1, for which last - first + 1 gives 0.
      int first = 0, last = -1;
      for (int i = 0; i < row.nx; ++i) {
        const long long p = i - P;
        // For 5 x 5, P = Q = 2. Row 2 has q = -1, and 4p^2 + 4 <= 16 keeps p = -1 to 1, which is
        // columns 2 to 4. Row 1 has q = -2 and keeps p = 0 alone, the touching point.
        if (p * p * Q * Q + q * q * P * P > P * P * Q * Q) continue;
        if (first == 0) first = i + 1;
        last = i + 1;
        ++total;
      }
      EXPECT_EQ(r.truncation.line_first[j], first) << "row " << j + 1;
      EXPECT_EQ(r.truncation.line_last[j], last) << "row " << j + 1;
      // The points of the row as the field computation asks for them.
      fieldlib::field_type points;
      // call_count picks the row, counted from 1.
      points.call_count = j + 1;
      ASSERT_EQ(grid_info(slot_of("t"), points), 0) << terminal();
      EXPECT_EQ(points.n_points, last - first + 1) << "row " << j + 1;
    }
    // n_points of the record is the number for the whole truncated grid, set by partition 0, while
    // n_points of a field record is for what was just filled.
    EXPECT_EQ(r.n_points, total);
    ASSERT_EQ(send("t", "delete"), 0);
  }
}

TEST_F(GridPartition, EllipticalTruncationAndPartitionSizes) {
  ASSERT_EQ(load_objects(grid_text("e", "start: -1, end: 1, np: 5", "start: -1, end: 1, np: 5",
                                   ", truncation: elliptical")),
            0);
  ASSERT_EQ(partition("e", 0), 0);
  const FieldStorageRecord& r = record("e");
  // The rows have 1, 3, 5, 3 and 1 points.
  EXPECT_EQ(r.n_points, 13);
  EXPECT_EQ(r.truncation.line_first, (std::vector<int>{3, 2, 1, 2, 3}));
  EXPECT_EQ(r.truncation.line_last, (std::vector<int>{3, 4, 5, 4, 3}));
  // The corners of this square, such as (-1, -1), lie outside the unit circle and would be refused
  // as uv points. The ellipse cuts them away, so the whole grid can be filled.
  const std::vector<core::Vec3> p = points("e");
  ASSERT_EQ(p.size(), 13u);
  EXPECT_EQ(p[0], (core::Vec3{0, -1, 0}));
  expect_near(p[1], {-0.5, -0.5, std::sqrt(0.5)}, "row 2 first");

  // Rows: x count, y count, truncation, size, partitions, points, start of the last partition.
  struct Row { int nx, ny; const char* trunc; int size, parts, points, last_row, last_column; } rows[] = {
      {2, 2, "elliptical", 40401, 1, 0, 1, 0},
      {201, 201, "rectangular", 40401, 1, 40401, 1, 1},
      {202, 201, "rectangular", 40401, 2, 40602, 201, 2},
      {5, 5, "elliptical", 4, 4, 13, 5, 3},
      {10, 10, "rectangular", 0, 1, 100, 1, 1},
      {10, 10, "rectangular", -3, 1, 100, 1, 1},
  };
  // 202 x 201 gives 40602 points, 201 more than one partition holds. The second starts at point
  // 40402; 200 full rows hold 40400, so that is row 201, column 2. The 13 points at size 4 leave
  // one over, row 5, column 3. A 2 x 2 grid has only corners, none in its ellipse, and still gets
  // one partition, with start column 0. A size of 0 or less puts the whole grid into one
  // partition.
  for (const Row& row : rows) {
    ASSERT_EQ(load_objects(grid_text("g", "start: -0.5, end: 0.5, np: " + std::to_string(row.nx),
                                     "start: -0.5, end: 0.5, np: " + std::to_string(row.ny),
                                     std::string(", truncation: ") + row.trunc)),
              0);
    ASSERT_EQ(partition("g", 0, row.size), 0);
    const fieldlib::partition_data& q = record("g").partitions;
    EXPECT_EQ(q.n_partitions, row.parts) << row.nx << " x " << row.ny;
    EXPECT_EQ(record("g").n_points, row.points) << row.nx << " x " << row.ny;
    EXPECT_EQ(q.start_row.back(), row.last_row) << row.nx << " x " << row.ny;
    EXPECT_EQ(q.start_index.back(), row.last_column) << row.nx << " x " << row.ny;
    int total = 0;
    for (int k = 1; k <= q.n_partitions; ++k) {
      ASSERT_EQ(partition("g", k, row.size), 0);
      // first_point and last_point count from 1 and both belong to the partition, hence the + 1.
      // For the partition without points, last_point is one below first_point.
      EXPECT_EQ(field_data().n_points, q.last_point[k - 1] - q.first_point[k - 1] + 1);
      total += field_data().n_points;
    }
    // No point may be lost or taken twice where the grid is cut.
    EXPECT_EQ(total, row.points);
    ASSERT_EQ(send("g", "delete"), 0);
  }
  // Grid e is still loaded from above. A negative number is refused and not taken as a request for
  // the tables.
  EXPECT_EQ(partition("e", -1), 1);
  EXPECT_THAT(terminal(), HasSubstr("Illegal partition number"));
}

TEST_F(GridPartition, PartitionsInAnyOrderGiveTheSamePoints) {
  ASSERT_EQ(load_objects(grid_text("g", "start: -30, end: 30, np: 41", "start: -20, end: 20, np: 31",
                                   ", grid_type: standard_el_over_az, truncation: elliptical")),
            0);
  int surface = 0;
  // Size 0 makes a single partition of the whole grid, the reference for the cuts below.
  ASSERT_EQ(grid_partition(slot_of("g"), 0, 0, surface), 0);
  ASSERT_EQ(grid_partition(slot_of("g"), 1, 0, surface), 0);
  // A copy, because the calls below overwrite field_data().
  const std::vector<core::Vec3> all(field_data().points.begin(), field_data().points.begin() + field_data().n_points);
  ASSERT_EQ(grid_partition(slot_of("g"), 0, 97, surface), 0);
  const fieldlib::partition_data& q = record("g").partitions;
  ASSERT_GT(q.n_partitions, 3);
  // Going backwards, a partition cannot build on what the one before it left behind. It has to
  // find its place from its own entries in the tables.
  for (int k = q.n_partitions; k >= 1; --k) {
    ASSERT_EQ(grid_partition(slot_of("g"), k, 97, surface), 0);
    for (int i = 0; i < field_data().n_points; ++i) {
      // first_point counts from 1 and the vector from 0. The comparison is exact, so a point has
      // to be computed the same way wherever its partition starts; adding up steps from the start
      // of the partition could differ by rounding.
      ASSERT_EQ(field_data().points[i], all[q.first_point[k - 1] - 1 + i]) << "partition " << k;
    }
  }
}

TEST_F(GridPartition, DirectionsAreOnlyRotatedBySystem) {
  ASSERT_EQ(load_objects("g spherical_grid (coor_sys: ref(ct), x_range: struct(start: 0.1, end: 0.1, np: 1), "
                         "y_range: struct(start: 0.2, end: 0.2, np: 1))"),
            0);
  // The local direction is 0.1 along (0, 1, 0) plus 0.2 along (-1, 0, 0), which gives x = -0.2 and
  // y = 0.1. The third component is the root of 1 - 0.01 - 0.04.
  const std::vector<core::Vec3> p = points("g");
  ASSERT_EQ(p.size(), 1u);
  // Local x is global y, local y global -x; the origin does not move a direction.
  expect_near(p[0], {-0.2, 0.1, std::sqrt(1 - 0.05)}, "rotated");
}

class GridBeams : public GridPartition {
 protected:
  void SetUp() override {
    GridPartition::SetUp();
    dir_ = fs::temp_directory_path() / ("vexil_grid_beams_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    GridPartition::TearDown();
  }
  // The name is the same for each call, so a second call within a test would replace the text of
  // the first.
  std::string file(const std::string& text) {
    const fs::path p = dir_ / "beams.txt";
    std::ofstream(p) << text;
    return p.string();
  }
  fs::path dir_;
};

// The pattern refers to cs, so this text can be loaded only after GridPartition::SetUp has made
// that system.
constexpr const char* kFeed =
    "f1 frequency (frequency_list: sequence(10 GHz))\n"
    "tp simple_tapered_pattern (frequency: ref(f1), coor_sys: ref(cs), taper_angle: 20, taper: sequence(-10, -10))\n";

TEST_F(GridBeams, OffsetsMoveTheGridByWholeSteps) {
  ASSERT_EQ(load_objects(grid_text("g", "start: 0, end: 40, np: 5", "start: 20, end: 60, np: 5",
                                   ", grid_type: theta_phi")),
            0);
  // Without a beam grid file every beam's offsets are 0.
  grid("g").i_x = {4, 4, 4};
  ASSERT_EQ(grid_beam_centres(slot_of("g"), 0, 3), 0);
  EXPECT_EQ(grid("g").i_x, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(grid("g").i_y, (std::vector<int>{0, 0, 0}));
  // Beam 2 with the offsets (1, -2) as the partitions take them.
  grid("g").i_x = {0, 1};
  grid("g").i_y = {0, -2};
  // Beam 1 has the offsets 0 and gives the unshifted grid for the comparison.
  const std::vector<core::Vec3> b1 = points("g", 1);
  const std::vector<core::Vec3> b2 = points("g", 2);
  ASSERT_EQ(b2.size(), 25u);
  // Beam 2's point (row j, column k) is beam 1's point (j - 2, k + 1).
  for (int j = 2; j < 5; ++j) {
    // The loops cover the part where both grids overlap. Steps are 10 degrees on both axes: row 2,
    // column 0 of beam 2 has theta 20 + 20 - 20 = 20 and phi 0 + 10 = 10, the values of row 0,
    // column 1 of beam 1.
    for (int k = 0; k < 4; ++k) expect_near(b2[5 * j + k], b1[5 * (j - 2) + k + 1], "shifted point");
  }
  // Its first point: phi 10, theta 0.
  expect_near(b2[0], {0, 0, 1}, "first point");
  ASSERT_EQ(partition("g", 0), 0);
  // The offset lists hold two beams, so there is nothing to shift beam 3 by and the call is
  // refused.
  EXPECT_EQ(partition("g", 1, 40401, 3), 1);
  EXPECT_THAT(terminal(), HasSubstr("Illegal or missing beam centres in grid"));
}

TEST_F(GridBeams, BeamGridFileMatchedToTheSourceBeamsByName) {
  ASSERT_EQ(load_objects(kFeed), 0) << terminal();
  const std::string name = file("h\n++++\nuv\nb2 0.25 -0.25\nb1 0.6 0\n");
  ASSERT_EQ(load_objects(grid_text("g", "start: -1, end: 1, np: 5", "start: -1, end: 1, np: 5",
                                   ", beam_grid_file: \"" + name + "\"")),
            0)
      << terminal();
  int slot = 0;
  sources::SourceRecord& source = *sources::source_record_of(number_of("tp"), slot);
  // The source record is turned by hand into one with two beams, named in the opposite order to
  // the lines of the file.
  source.n_beams = 2;
  source.beam_names = {"b1", "b2"};
  GridRecord& g = grid("g");
  // The offsets have to come out in the order of the source's beams: b1 first, although the file
  // lists b2 first.
  ASSERT_EQ(grid_beam_centres(slot_of("g"), number_of("tp"), 2), 0) << terminal();
  // Steps of 0.5: 0.6 -> 1, 0.25 -> 1 and -0.25 -> -1 (halves away from zero).
  EXPECT_EQ(g.i_x, (std::vector<int>{1, 1}));
  EXPECT_EQ(g.i_y, (std::vector<int>{0, -1}));
  // Beam b2 of the file now has no partner in the source. The match has to be complete before the
  // old offsets are replaced, as the last check requires.
  source.beam_names = {"b1", "c"};
  EXPECT_EQ(grid_beam_centres(slot_of("g"), number_of("tp"), 2), 1);
  EXPECT_THAT(terminal(), HasSubstr("The id of some beams do not match any of the beams in the source"));
  EXPECT_EQ(g.i_x, (std::vector<int>{1, 1}));  // not replaced after a failure
}

TEST_F(GridBeams, OneRowOfAllBeamsCombined) {
  const std::string name = file("h\n++++\nuv\na -0.5 0\nb 1.0 0\n");
  ASSERT_EQ(load_objects(grid_text("g", "start: -1, end: 1, np: 5", "start: -1, end: 1, np: 5",
                                   ", beam_grid_file: \"" + name + "\"")),
            0)
      << terminal();
  // The row goes into a record of its own and not into field_data(). grid_info gives it its
  // capacity and is called here without partition 0 before it.
  fieldlib::field_type row;
  row.call_count = 3;  // y = 0
  ASSERT_EQ(grid_info(slot_of("g"), row), 0) << terminal();
  // Offsets -1 and 2: n_x + 3 columns from x = -1.5; kept only inside both
  // shifted rectangles [-1.5, 0.5] and [0, 2]: x = 0 and 0.5.
  EXPECT_EQ(row.capacity, 8);
  ASSERT_EQ(row.n_points, 2);
  expect_near(row.points[0], {0, 0, 1}, "x = 0");
  expect_near(row.points[1], {0.5, 0, std::sqrt(0.75)}, "x = 0.5");

  ASSERT_EQ(load_objects(grid_text("e", "start: -1, end: 1, np: 5", "start: -1, end: 1, np: 5",
                                   ", truncation: elliptical")),
            0);
  fieldlib::field_type r3, r1;
  // A negative row number gives the row of its absolute value: -3 has the five points of row 3.
  r3.call_count = -3;
  r1.call_count = 1;
  ASSERT_EQ(grid_info(slot_of("e"), r3), 0);
  ASSERT_EQ(grid_info(slot_of("e"), r1), 0);
  EXPECT_EQ(r3.n_points, 5);
  ASSERT_EQ(r1.n_points, 1);
  EXPECT_EQ(r1.points[0], (core::Vec3{0, -1, 0}));
}

TEST_F(GridPartition, TestPoints) {
  ASSERT_EQ(load_objects(grid_text("tp", "start: 0, end: 360, np: 73", "start: 0, end: 90, np: 19",
                                   ", grid_type: theta_phi")),
            0);
  std::vector<core::Vec3> p;
  int near_far = 0;
  // The test points are a sample of 5 x 5 spread over the ranges, whatever the counts are: 73 x 19
  // points here and 1 x 9 further down both give five values on each axis.
  ASSERT_EQ(grid_test_points(slot_of("tp"), p, near_far), 0);
  EXPECT_EQ(near_far, 2);
  ASSERT_EQ(p.size(), 25u);
  for (int j = 0; j < 5; ++j) {
    for (int i = 0; i < 5; ++i) {
      // Both ends of the ranges are included: theta goes from 0 to 90 in steps of 22.5, phi from 0
      // to 360 in steps of 90.
      const double theta = 22.5 * j * kDeg, phi = 90.0 * i * kDeg;
      expect_near(p[5 * j + i], {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)},
                  "theta " + std::to_string(j) + " phi " + std::to_string(i));
    }
  }
  // This is theta 0 with phi 270. The pole is exact here, without a small distance from the axis.
  EXPECT_EQ(p[3], (core::Vec3{0, 0, 1}));
  // Rows: x range, y range, number of test points.
  struct Row { const char* x; const char* y; std::size_t n; } rows[] = {
      {"start: -1, end: 1, np: 5", "start: -1, end: 1, np: 5", 13},
      {"start: -0.5, end: 0.5, np: 1", "start: -0.5, end: 0.5, np: 9", 25},
      {"start: 2, end: 3, np: 5", "start: 2, end: 3, np: 5", 0},
  };
  // Uv points outside the unit circle are left out. From -1 to 1 in steps of 0.5, 13 of the 25
  // have u^2 + v^2 <= 1. Between 2 and 3 none is left, which counts as a failure.
  for (const Row& row : rows) {
    ASSERT_EQ(load_objects(grid_text("u", row.x, row.y)), 0);
    const int status = grid_test_points(slot_of("u"), p, near_far);
    // p still holds the points of the call before, so the size 0 of the last row also shows that
    // the vector is emptied.
    EXPECT_EQ(p.size(), row.n) << row.x;
    EXPECT_EQ(status, row.n == 0 ? 1 : 0);
  }
  EXPECT_THAT(terminal(), HasSubstr("No test points could be found in the output grid. Check grid definition."));
}

TEST_F(GridPartition, DefaultBeamNames) {
  ASSERT_EQ(load_objects(grid_text("g", "start: -1, end: 1, np: 5", "start: -1, end: 1, np: 5")), 0);
  // The arguments 2 and 3 give 2 x 3 = 6 names here. Once last_freq_obj is set, as below, the same
  // arguments give 3 names with another stem.
  ASSERT_EQ(grid_beam_names(slot_of("g"), 2, 3, 0), 0);
  EXPECT_EQ(grid("g").beam_names, (std::vector<std::string>{"group_of_grids_1", "group_of_grids_2", "group_of_grids_3",
                                                            "group_of_grids_4", "group_of_grids_5", "group_of_grids_6"}));
  EXPECT_EQ(grid("g").n_file_beams, 6);
  ASSERT_EQ(grid_beam_names(slot_of("g"), 1, 1, 0), 0);  // nothing while names exist
  EXPECT_EQ(grid("g").n_file_beams, 6);
  // Names are made while n_file_beams is 0, so it is reset to let the next call make new ones.
  grid("g").n_file_beams = 0;
  record("g").last_freq_obj = 1;
  ASSERT_EQ(grid_beam_names(slot_of("g"), 2, 3, 0), 0);
  EXPECT_EQ(grid("g").beam_names, (std::vector<std::string>{"beam_1", "beam_2", "beam_3"}));
}

TEST_F(GridPartition, PolarisationConversionOfThetaPhiAndLinearGrids) {
  // A field along x at the direction (theta, phi): its theta and phi
  // components are cos(theta) cos(phi) and -sin(phi); a linear basis keeps
  // |E|^2 over its co-polar, cross-polar and radial components, the radial
  // one being the direction's x component.
  for (const char* pol : {"theta_phi", "linear"}) {
    // Phi goes up by 50 degrees over 8 columns and theta by 20 degrees over 5 rows, 40 points in
    // all.
    ASSERT_EQ(load_objects(grid_text("g", "start: 0, end: 350, np: 8", "start: 0, end: 80, np: 5",
                                     std::string(", grid_type: theta_phi, polarisation: ") + pol)),
              0);
    // points() leaves its last partition in field_data(). This grid has a single one, so the
    // record still holds all 40 points for the conversion; the check of n_points below confirms
    // it.
    std::vector<core::Vec3> p = points("g");
    fieldlib::field_type& f = field_data();
    ASSERT_EQ(f.n_points, 40);
    for (int i = 0; i < f.n_points; ++i) f.e[i] = {C(1, 0), C(0, 0), C(0, 0)};
    // The components are converted in place: f.e goes in as x, y and z and comes out in the basis
    // of the grid's polarisation.
    ASSERT_EQ(grid_polarisation_conv(slot_of("g"), f), 0);
    for (int i = 0; i < f.n_points; ++i) {
      // Both angles are taken back from the direction itself, so the expected values use the point
      // that was really produced.
      const double theta = std::acos(p[i][2]);
      const double phi = std::atan2(p[i][1], p[i][0]);
      if (std::string(pol) == "theta_phi" && theta < 1e-10) {
        // The pole row lies 1e-20 off the axis, at the conversion's own
        // threshold: its basis still follows the phi of its column.
        const double column_phi = 50.0 * (i % 8) * M_PI / 180.0;
        // Points run along x first, so i % 8 is the column. For i = 2 phi is 100 degrees and the
        // theta component has to be cos(100 degrees), because cos(theta) is 1 at the pole.
        EXPECT_NEAR(f.e[i][0].real(), std::cos(column_phi), 1e-14) << i;
        EXPECT_NEAR(f.e[i][1].real(), -std::sin(column_phi), 1e-14) << i;
      } else if (std::string(pol) == "theta_phi") {
        // Tolerance: the conversion's own trigonometry, a few ulps.
        EXPECT_NEAR(f.e[i][0].real(), std::cos(theta) * std::cos(phi), 1e-14) << i;
        EXPECT_NEAR(f.e[i][1].real(), -std::sin(phi), 1e-14) << i;
      } else {
        // The change of basis must not change the length of the vector. At theta 20 and phi 0 the
        // radial part is sin(20 degrees) = 0.342 with the square 0.117, which leaves 0.883 for the
        // other two.
        const double sum = std::norm(f.e[i][0]) + std::norm(f.e[i][1]) + std::norm(f.e[i][2]);
        EXPECT_NEAR(sum, 1.0, 1e-14) << i;
        // The radial part of x-hat is the direction's x component.
        EXPECT_NEAR(std::abs(f.e[i][2]), std::fabs(p[i][0]), 1e-14) << i;
      }
    }
    ASSERT_EQ(send("g", "delete"), 0);
  }
}

}  // namespace
}  // namespace vexil::fieldout::test
