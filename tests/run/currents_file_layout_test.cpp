// The currents file of the example analysis (examples/example.kob, PO + PTD
// on the offset dish), copied during the run with SYSTEM and read item by item
// by the layout docs/files.md gives: its header, the dish's point blocks and
// the rim's PTD points. Every position is checked against the dish's own
// geometry (the paraboloid z = (x^2 + y^2) / (4 f) over the rim circle), the
// area weights of the normals against the paraboloid's area over that circle,
// and the reading has to end exactly at the file's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;
using V3 = std::array<double, 3>;

// The dish of example.kob: focal length, rim centre (x) and radius; the feed
// sits at the focus.
constexpr double kFocal = 0.5, kRimX = 0.3, kRimRadius = 0.25;
constexpr V3 kFeed{0.0, 0.0, 0.5};
constexpr double kPi = std::numbers::pi;

V3 sub(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const V3& a) { return std::sqrt(dot(a, a)); }
V3 cross(const V3& a, const V3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
V3 unit(const V3& a) {
  const double n = norm(a);
  return {a[0] / n, a[1] / n, a[2] / n};
}
// Sine of the angle between two vectors: 0 when they are parallel.
double off_parallel(const V3& a, const V3& b) { return norm(cross(unit(a), unit(b))); }

// The paraboloid's height and its (unnormalised) normal (-x/2f, -y/2f, 1).
double dish_z(double x, double y) { return (x * x + y * y) / (4 * kFocal); }
V3 dish_normal(const V3& p) { return {-p[0] / (2 * kFocal), -p[1] / (2 * kFocal), 1.0}; }

// The paraboloid's area over the rim circle, by the midpoint rule in polar
// coordinates round the rim's centre (relative error below 1e-7 here).
double dish_area() {
  constexpr int nr = 400, nphi = 400;
  double sum = 0.0;
  for (int i = 0; i < nr; ++i) {
    const double r = (i + 0.5) * kRimRadius / nr;
    for (int j = 0; j < nphi; ++j) {
      const double phi = (j + 0.5) * 2 * kPi / nphi;
      const double x = kRimX + r * std::cos(phi), y = r * std::sin(phi);
      sum += std::sqrt(1.0 + (x * x + y * y) / (4 * kFocal * kFocal)) * r;
    }
  }
  return sum * (kRimRadius / nr) * (2 * kPi / nphi);
}

// Little-endian items in order; a read past the end marks the reader failed
// and gives zeros.
class ItemReader {
 public:
  explicit ItemReader(std::string bytes) : bytes_(std::move(bytes)) {}
  bool failed() const { return failed_; }
  std::size_t left() const { return bytes_.size() - at_; }
  std::int64_t i4() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(take(4))); }
  std::int64_t i8() { return static_cast<std::int64_t>(take(8)); }
  double r8() {
    const std::uint64_t u = take(8);
    double d = 0.0;
    std::memcpy(&d, &u, 8);
    return d;
  }
  std::complex<double> c16() {
    const double re = r8();
    return {re, r8()};
  }
  V3 v3() {
    const double x = r8(), y = r8();
    return {x, y, r8()};
  }
  // The raw value of a flag: 0 false, -1 true.
  std::int64_t l4() { return i4(); }
  std::string chars(std::int64_t n) {
    if (n < 0 || static_cast<std::size_t>(n) > left()) {
      failed_ = true;
      at_ = bytes_.size();
      return {};
    }
    const std::string s = bytes_.substr(at_, static_cast<std::size_t>(n));
    at_ += static_cast<std::size_t>(n);
    return s;
  }

 private:
  std::uint64_t take(int n) {
    if (static_cast<std::size_t>(n) > left()) {
      failed_ = true;
      at_ = bytes_.size();
      return 0;
    }
    std::uint64_t v = 0;
    for (int k = 0; k < n; ++k) {
      v |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[at_ + static_cast<std::size_t>(k)]))
           << (8 * k);
    }
    at_ += static_cast<std::size_t>(n);
    return v;
  }
  std::string bytes_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

std::string padded(const std::string& text, std::size_t n) {
  return text + std::string(n - text.size(), ' ');
}

// The integer after `label` on the line of the result file that holds `line_mark`.
int number_after(const std::string& out, const std::string& line_mark, const std::string& label) {
  const std::size_t mark = out.find(line_mark);
  if (mark == std::string::npos) return -1;
  const std::size_t line = out.rfind('\n', mark);
  const std::size_t at = out.find(label, line == std::string::npos ? 0 : line);
  if (at == std::string::npos || at > mark) return -1;
  return std::atoi(out.c_str() + at + label.size());
}

class CurrentsFileLayout : public RunFolderTest {
 protected:
  CurrentsFileLayout() : RunFolderTest("currents_file_layout") {}
};

TEST_F(CurrentsFileLayout, TheExampleDishsCurrentsLieOnItsParaboloidAndRim) {
  folder_.write("example.kob", read_file(fs::path(VEXIL_SOURCE_DIR) / "examples" / "example.kob"));
  folder_.write("run.cmf",
                "FILES READ ALL example.kob\n"
                "COMMAND OBJECT dish_po_ptd get_currents (source: sequence(ref(feed)))\n"
                "SYSTEM for f in tmp_*; do cp \"$f\" \"kept_$f\"; done\n"
                "COMMAND OBJECT beam_grid get_field (source: sequence(ref(dish_po_ptd)))\n"
                "COMMAND OBJECT feed_pattern get_field (source: sequence(ref(dish_po_ptd)))\n"
                "QUIT\n");
  const RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 300);
  ASSERT_EQ(finding(r), "") << r.out;
  ASSERT_EQ(r.exit_status, 0) << r.out;

  // The run's temporary files are gone at its end.
  for (const auto& e : fs::directory_iterator(folder_.path()))
    EXPECT_NE(e.path().filename().string().rfind("tmp_", 0), 0u) << e.path();

  // The result file names the currents file once, in the report of the first
  // field computed from the currents.
  const std::string out = folder_.read("vexil.out");
  const std::string label = "Name of currents file: ";
  const std::size_t named = out.find(label);
  ASSERT_NE(named, std::string::npos) << out;
  EXPECT_EQ(out.find(label, named + 1), std::string::npos);
  EXPECT_LT(out.find("beam_grid get_field"), named);
  EXPECT_GT(out.find("feed_pattern get_field"), named);
  const std::string name = out.substr(named + label.size(), 8);
  EXPECT_EQ(name, "tmp_0001");
  // The convergence trials' file (tmp_0000) went when the convergence ended.
  EXPECT_FALSE(folder_.exists("kept_tmp_0000"));
  const int po1 = number_after(out, "Final PO-values", "PO1 =");
  const int po2 = number_after(out, "Final PO-values", "PO2 =");
  const int ptd = number_after(out, "Final PTD-value", "PTD =");
  ASSERT_GT(po1, 0) << out;
  ASSERT_GT(po2, 0) << out;
  ASSERT_GT(ptd, 0) << out;

  ASSERT_TRUE(folder_.exists("kept_" + name));
  ItemReader in(folder_.read("kept_" + name));

  // Header.
  EXPECT_EQ(in.chars(32), padded("KALMO_CURRENTS V9.3", 32));
  const std::int64_t name_length = in.i4();
  EXPECT_EQ(in.chars(name_length), "dish_po_ptd");
  const std::int64_t n_freq = in.i4(), n_beams = in.i4(), n_faces = in.i4(), n_edges = in.i4(),
                     n_gaps = in.i4();
  ASSERT_EQ(n_freq, 1);
  ASSERT_EQ(n_beams, 1);
  ASSERT_EQ(n_faces, 1);
  ASSERT_EQ(n_edges, 1);
  ASSERT_EQ(n_gaps, 0);
  EXPECT_EQ(in.i4(), 1);  // the face list
  EXPECT_EQ(in.i4(), 1);  // the edge list
  EXPECT_NEAR(in.r8(), 2 * kPi * 30e9 / 299792458.0, 1e-9);  // rad/m at 30 GHz
  EXPECT_EQ(in.chars(32), std::string(32, ' '));

  // The dish: its face header and its point blocks.
  EXPECT_EQ(in.chars(32), padded("face", 32));
  EXPECT_EQ(in.i4(), 1);  // electric currents only
  EXPECT_EQ(in.i4(), po1);
  EXPECT_EQ(in.i4(), po2);
  const std::int64_t n_blocks = in.i8();
  const std::int64_t max_points = in.i4();
  ASSERT_GE(n_blocks, 1);
  ASSERT_GE(max_points, 1);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(in.c16(), std::complex<double>(1.0, 0.0));

  std::int64_t last_point = 0, largest = 0;
  double worst_height = 0, worst_rim = 0, worst_normal = 0, worst_current = 0;
  double area = 0;
  V3 normal_sum{};
  for (std::int64_t b = 0; b < n_blocks && !in.failed(); ++b) {
    SCOPED_TRACE("block " + std::to_string(b + 1));
    const std::int64_t first = in.i8(), last = in.i8();
    const std::int64_t all_zero = in.l4(), no_normals = in.l4();
    ASSERT_EQ(first, last_point + 1);
    ASSERT_GE(last, first);
    last_point = last;
    EXPECT_TRUE(all_zero == 0 || all_zero == -1);
    ASSERT_EQ(no_normals, 0);  // the dish's blocks carry their normals
    if (all_zero == -1) continue;
    const std::int64_t n = last - first + 1;
    ASSERT_LE(n, max_points);
    largest = std::max(largest, n);
    std::vector<V3> positions(static_cast<std::size_t>(n)), normals(positions.size());
    for (V3& p : positions) p = in.v3();
    for (V3& m : normals) m = in.v3();
    for (std::size_t i = 0; i < positions.size(); ++i) {
      const V3& p = positions[i];
      const V3& m = normals[i];
      std::array<std::complex<double>, 3> j{in.c16(), in.c16(), in.c16()};
      worst_height = std::max(worst_height, std::fabs(p[2] - dish_z(p[0], p[1])));
      worst_rim = std::max(worst_rim, std::hypot(p[0] - kRimX, p[1]) - kRimRadius);
      worst_normal = std::max(worst_normal, off_parallel(m, dish_normal(p)));
      area += norm(m);
      for (int c = 0; c < 3; ++c) normal_sum[c] += m[c];
      // A PO surface current runs in the surface.
      const V3 u = unit(m);
      const double size = std::sqrt(std::norm(j[0]) + std::norm(j[1]) + std::norm(j[2]));
      const std::complex<double> across = j[0] * u[0] + j[1] * u[1] + j[2] * u[2];
      if (size > 0) worst_current = std::max(worst_current, std::abs(across) / size);
    }
  }
  EXPECT_EQ(largest, max_points);
  EXPECT_LT(worst_height, 1e-12);
  EXPECT_LT(worst_rim, 1e-12);
  EXPECT_LT(worst_normal, 1e-9);
  EXPECT_LT(worst_current, 1e-9);
  // The weights add up to the dish's area; their z parts to the area of the
  // rim circle (the dish seen along z), their x parts to -x_c / (2 f) of it.
  EXPECT_NEAR(area, dish_area(), 1e-6 * area);
  const double disc = kPi * kRimRadius * kRimRadius;
  EXPECT_NEAR(normal_sum[2], disc, 1e-9 * disc);
  EXPECT_NEAR(normal_sum[0], -kRimX / (2 * kFocal) * disc, 1e-9 * disc);
  EXPECT_NEAR(normal_sum[1], 0.0, 1e-9 * disc);

  // The rim: its PTD points with one element each (one source).
  EXPECT_EQ(in.chars(32), padded("edge", 32));
  const std::int64_t n_points = in.i4(), n_elements = in.i4();
  ASSERT_EQ(n_points, ptd);
  ASSERT_EQ(n_elements, 1);
  std::vector<double> azimuths;
  double worst_on_dish = 0, worst_on_rim = 0, worst_frame = 0, worst_tangent = 0, worst_face_normal = 0,
         worst_ray = 0;
  for (std::int64_t k = 0; k < n_points && !in.failed(); ++k) {
    const V3 p = in.v3(), across = in.v3(), face_normal = in.v3(), tangent = in.v3();
    const double wedge = in.r8();
    const double ray_angle = in.r8(), round_angle = in.r8(), strip1 = in.r8(), strip2 = in.r8();
    const std::complex<double> e = in.c16(), h = in.c16();
    worst_on_dish = std::max(worst_on_dish, std::fabs(p[2] - dish_z(p[0], p[1])));
    worst_on_rim = std::max(worst_on_rim, std::fabs(std::hypot(p[0] - kRimX, p[1]) - kRimRadius));
    const double psi = std::atan2(p[1], p[0] - kRimX);
    azimuths.push_back(psi);
    // An orthonormal frame: across the edge, the face's normal = tangent x across, the tangent.
    for (const V3* v : {&across, &face_normal, &tangent}) {
      worst_frame = std::max(worst_frame, std::fabs(norm(*v) - 1));
    }
    worst_frame = std::max(
        {worst_frame, std::fabs(dot(across, tangent)), norm(sub(cross(tangent, across), face_normal))});
    // The tangent runs along the rim curve on the paraboloid, the normal is the dish's.
    const V3 along{-std::sin(psi), std::cos(psi),
                   (-p[0] * std::sin(psi) + p[1] * std::cos(psi)) / (2 * kFocal)};
    worst_tangent = std::max(worst_tangent, off_parallel(tangent, along));
    worst_face_normal = std::max(worst_face_normal, off_parallel(face_normal, dish_normal(p)));
    // Across the edge points into the dish, towards the rim's centre.
    EXPECT_LT(across[0] * std::cos(psi) + across[1] * std::sin(psi), 0) << "point " << k + 1;
    EXPECT_EQ(wedge, 2.0);
    // The incident ray comes from the feed at the focus: its angle against the tangent.
    const V3 ray = unit(sub(p, kFeed));
    EXPECT_GE(ray_angle, 0);
    EXPECT_LE(ray_angle, kPi);
    worst_ray = std::max(worst_ray, std::fabs(std::fabs(std::cos(ray_angle)) - std::fabs(dot(ray, tangent))));
    EXPECT_GE(round_angle, 0);
    EXPECT_LE(round_angle, 2 * kPi);
    EXPECT_EQ(strip1, -1.0);
    EXPECT_EQ(strip2, -1.0);
    EXPECT_TRUE(std::isfinite(std::abs(e)) && std::isfinite(std::abs(h)));
  }
  EXPECT_LT(worst_on_dish, 1e-12);
  EXPECT_LT(worst_on_rim, 1e-12);
  EXPECT_LT(worst_frame, 1e-9);
  EXPECT_LT(worst_tangent, 1e-9);
  EXPECT_LT(worst_face_normal, 1e-9);
  EXPECT_LT(worst_ray, 1e-9);
  // The points go all round the rim: no gap wider than twice the mean spacing.
  std::sort(azimuths.begin(), azimuths.end());
  double gap = azimuths.front() + 2 * kPi - azimuths.back();
  for (std::size_t i = 1; i < azimuths.size(); ++i) gap = std::max(gap, azimuths[i] - azimuths[i - 1]);
  EXPECT_LT(gap, 2 * (2 * kPi / static_cast<double>(azimuths.size())));

  // Every item read, and nothing after them.
  EXPECT_FALSE(in.failed());
  EXPECT_EQ(in.left(), 0u);
}

}  // namespace
}  // namespace vexil::runtest
