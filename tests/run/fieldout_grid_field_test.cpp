// End-to-end "get_field" and "add_field" of a tapered feed on spherical grids
// run by vexil9: the grid files match their golden files (layout byte for
// byte, values within the tests' tolerance), the values are the feed's
// closed-form pattern, and a failed addition leaves the
// grid file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;
using C = std::complex<double>;
constexpr double kDeg = M_PI / 180;

class GridFieldRun : public RunFolderTest {
 protected:
  GridFieldRun() : RunFolderTest("grid_field_run") {}
  RunResult run(const std::string& commands, const std::string& model = "") {
    return run_model(model.empty() ? read_file(data() / "grid_field.kob") : model, commands);
  }
  static fs::path data() { return fs::path(VEXIL_TEST_DATA) / "run" / "data"; }
};

// The points of a grid file with one set: each line after the counts line
// (and the row lines of a truncated grid) holds two complex components.
std::vector<std::array<C, 2>> points(const std::string& text, bool truncated) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line) && line != "++++") {
  }
  for (int i = 0; i < 5; ++i) std::getline(in, line);  // " 1", set, beam, limits, counts
  std::vector<std::array<C, 2>> out;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::vector<double> v;
    for (double x; l >> x;) v.push_back(x);
    if (truncated && v.size() == 2) continue;
    if (v.size() != 4) break;
    out.push_back({C(v[0], v[1]), C(v[2], v[3])});
  }
  return out;
}

// Co-polar Ludwig-3 value of the x-polarised tapered feed (-12 dB at 30 deg)
// at the direction d: its E_theta, E_phi are A cos(phi), -A sin(phi), which
// Ludwig-3 turns into co = A, cx = 0.
double taper(double a0, double dz) {
  const double t = std::acos(dz) / (30 * kDeg);
  return a0 * std::pow(10.0, -12.0 / 20.0 * t * t);
}

TEST_F(GridFieldRun, GetThenAddOnAUvGrid) {
  const RunResult r = run("COMMAND OBJECT uv_grid get_field (source: sequence(ref(feed)))\n"
                          "COMMAND OBJECT ellipse get_field (source: sequence(ref(feed)))\n"
                          "COMMAND OBJECT angles get_field (source: sequence(ref(wl_feed)))\n");
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.exit_status, 0) << r.out;
  const std::string first = folder_.read("uv_grid.grd");
  const std::vector<std::array<C, 2>> v = points(first, false);
  ASSERT_EQ(v.size(), 9u);
  const double a0 = v[4][0].real();  // on the axis
  ASSERT_GT(a0, 0.0);
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      const double u = -0.5 + 0.5 * i, w = -0.5 + 0.5 * j;
      const std::array<C, 2>& p = v[3 * j + i];
      // 1e-9 of the on-axis value: values rounded to 10 digits.
      EXPECT_NEAR(std::abs(p[0] - taper(a0, std::sqrt(1 - u * u - w * w))), 0.0, 1e-9 * a0) << i << " " << j;
      EXPECT_NEAR(std::abs(p[1]), 0.0, 1e-9 * a0) << i << " " << j;
    }
  }
  // The elliptical grid: 13 points of the same pattern at the kept directions.
  const std::vector<std::array<C, 2>> e = points(folder_.read("ellipse.grd"), true);
  ASSERT_EQ(e.size(), 13u);
  EXPECT_NEAR(e[6][0].real(), a0, 1e-9 * a0);  // the middle of row 3
  EXPECT_NEAR(std::abs(e[0][0] - taper(a0, std::sqrt(1 - 0.36))), 0.0, 1e-9 * a0);
  // The values within the 1e-9 of the checks above: the cross-polar column
  // holds rounding noise of the order of 1e-16.
  EXPECT_EQ(golden_difference(folder_.read("ellipse.grd"), read_file(data() / "grid_field_ellipse.golden"), 1e-9 * a0),
            "");
  // The angle grid of a feed with a wavelength list: wavelength header lines.
  const std::string angles = folder_.read("angles.grd");
  EXPECT_TRUE(contains(angles, "\nWAVELENGTH_NAME: wl\nWAVELENGTH: ")) << angles;
  EXPECT_TRUE(contains(angles, "           1           3           2          10\n")) << angles;
  const std::vector<std::array<C, 2>> g = points(angles, false);
  ASSERT_EQ(g.size(), 63u);
  const double b0 = g[3 * 9 + 4][0].real();
  for (int j = 0; j < 7; ++j) {
    for (int i = 0; i < 9; ++i) {
      const double az = (-40 + 10 * i) * kDeg, el = (-30 + 10 * j) * kDeg;
      EXPECT_NEAR(std::abs(g[9 * j + i][0] - taper(b0, std::cos(az) * std::cos(el))), 0.0, 1e-9 * b0) << i << " " << j;
    }
  }

  // The output-file summary has the grid file's entry.
  bool entry = false;
  for (const auto& f : fs::directory_iterator(folder_.path())) {
    if (f.path().extension() != ".xml") continue;
    entry = entry || contains(read_file(f.path()), "Path=\"uv_grid.grd\" Type=\"Grid:Spherical\" Format=\"Kalmo\"");
  }
  EXPECT_TRUE(entry);

  const RunResult added = run("COMMAND OBJECT uv_grid add_field (source: sequence(ref(feed)))\n");
  ASSERT_EQ(added.exit_status, 0) << added.out;
  const std::string sum = folder_.read("uv_grid.grd");
  EXPECT_EQ(golden_difference(sum, read_file(data() / "grid_field_uv_added.golden"), 1e-9 * a0), "");
  const std::vector<std::array<C, 2>> twice = points(sum, false);
  ASSERT_EQ(twice.size(), 9u);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(std::abs(twice[k][0] - 2.0 * v[k][0]), 0.0, 1e-9 * a0) << k;
}

// The pole rows of a theta-phi grid in theta-phi polarisation follow phi at
// every point: the x-polarised feed's field A x-hat on the axis is
// (A cos(phi), -A sin(phi)) in the basis of each phi, at theta = 0 as at
// theta = 180 deg; A on the axis is the uv grid's centre value.
TEST_F(GridFieldRun, PoleRowsOfAThetaPhiGridFollowPhi) {
  const std::string model = read_file(data() / "grid_field.kob") +
                            "\npoles  spherical_grid\n(\n  coor_sys     : ref(cs),\n"
                            "  grid_type    : theta_phi,\n  polarisation : theta_phi,\n"
                            "  x_range      : struct(start: 0, end: 350, np: 36),\n"
                            "  y_range      : struct(start: 0, end: 180, np: 3)\n)\n";
  const RunResult r = run("COMMAND OBJECT poles get_field (source: sequence(ref(feed)))\n"
                          "COMMAND OBJECT uv_grid get_field (source: sequence(ref(feed)))\n",
                          model);
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.exit_status, 0) << r.out;
  const std::vector<std::array<C, 2>> g = points(folder_.read("poles.grd"), false);
  ASSERT_EQ(g.size(), 3u * 36u);
  const std::vector<std::array<C, 2>> uv = points(folder_.read("uv_grid.grd"), false);
  ASSERT_EQ(uv.size(), 9u);
  EXPECT_NEAR(g[0][0].real(), uv[4][0].real(), 1e-9 * uv[4][0].real());
  for (int row : {0, 2}) {
    const double a = g[36 * row][0].real();
    ASSERT_GT(std::fabs(a), 0.0) << row;
    for (int i = 0; i < 36; ++i) {
      const double phi = 10 * i * kDeg;
      const std::array<C, 2>& p = g[36 * row + i];
      // 10 digits in the file.
      EXPECT_NEAR(std::abs(p[0] - a * std::cos(phi)), 0.0, 1e-9 * std::fabs(a)) << row << " " << i;
      EXPECT_NEAR(std::abs(p[1] + a * std::sin(phi)), 0.0, 1e-9 * std::fabs(a)) << row << " " << i;
    }
  }
}

TEST_F(GridFieldRun, FailedAdditionLeavesTheGridFile) {
  ASSERT_EQ(run("COMMAND OBJECT uv_grid get_field (source: sequence(ref(feed)))\n").exit_status, 0);
  const std::string before = folder_.read("uv_grid.grd");
  auto names = [this]() {
    std::vector<std::string> list;
    for (const auto& entry : fs::directory_iterator(folder_.path())) {
      // Output-file summaries are named by the time of their run.
      if (entry.path().extension() != ".xml") list.push_back(entry.path().filename().string());
    }
    std::sort(list.begin(), list.end());
    return list;
  };
  const std::vector<std::string> files = names();
  // The grid now reaches u = v = 1: the first partition fails after the file was opened.
  std::string wide = read_file(data() / "grid_field.kob");
  const std::string narrow = "x_range      : struct(start: -0.5, end: 0.5, np: 3)";
  ASSERT_NE(wide.find(narrow), std::string::npos);
  wide.replace(wide.find(narrow), narrow.size(), "x_range      : struct(start: 0, end: 1, np: 3)");
  const RunResult r = run("COMMAND OBJECT uv_grid add_field (source: sequence(ref(feed)))\n", wide);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, "UV grid point where U*U+V*V > 1")) << r.out;
  EXPECT_EQ(folder_.read("uv_grid.grd"), before);
  EXPECT_EQ(names(), files);  // no copy left beside it
}

}  // namespace
}  // namespace vexil::runtest
