// End-to-end source plots: a command file on an object file with a simple
// tapered, a Gaussian beam, a Hertzian dipole and a circular waveguide feed
// and a plane wave, a feed plot with both spheres, the feeds drawn as conical
// horns and a plane-wave plot writes xyz, ogl and DXF files equal to their
// golden files and the golden set echo; the obsolete frequency_index warns.
// The ogl file read back holds each horn where its lengths put it in its
// feed's system, the Gaussian cone, the dipole arrow along the feed's x axis,
// the waveguide's horn body and the spheres of the three.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;
using P3 = std::array<double, 3>;

constexpr double kPi = 3.14159265358979323846;
// 10 GHz.
constexpr double kLambda = 299792458.0 / 1e10;

// A coordinate system of the model: origin and axes in global coordinates.
struct Frame {
  P3 o, x, y, z;
  P3 local(const P3& p) const {
    const P3 d{p[0] - o[0], p[1] - o[1], p[2] - o[2]};
    auto dot = [&](const P3& a) { return d[0] * a[0] + d[1] * a[1] + d[2] * a[2]; };
    return {dot(x), dot(y), dot(z)};
  }
};
const Frame kCs{{0, 0, 0.5}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
const Frame kCsG{{0.2, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
const Frame kCsD{{-0.2, 0, -0.3}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
// The axes of every system are along global ones, so that the drawings, and
// the DXF file that writes them to 17 digits, come out the same with fused
// multiply-adds as without.
const Frame kCsW{{0.3, -0.3, 0.2}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}};

// The waveguide feed: aperture radius, flare length and phase displacement.
constexpr double kWgA = 0.1, kWgFlare = 0.25, kWgD = 0.02;

// How far a vertex read back may lie from where it was drawn: the ogl file
// writes each coordinate as 0.dddddd E+ee, so each is off by up to half a
// unit of its sixth digit, and the vertex by the length of those three
// halves in any turned frame (5e-6 m a coordinate beyond 1 m). The checks
// hold to 1e-6 m, or to that resolution where it is coarser.
double printed_half_unit(double v) {
  return v == 0.0 ? 0.0 : 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 5.0);
}
double tolerance_of(const P3& g) {
  return std::max(1e-6, std::hypot(printed_half_unit(g[0]), printed_half_unit(g[1]),
                                   printed_half_unit(g[2])));
}

// The vertices drawn after each label of an ogl file, in the order of the
// labels: a label line follows the vertex it is put at, which is not kept.
std::vector<std::pair<std::string, std::vector<P3>>> labelled_groups(const std::string& text) {
  std::vector<std::pair<std::string, std::vector<P3>>> groups;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "KALMO-XYZ_PLOT-V3.0");
  bool pending = false;
  P3 last{};
  while (std::getline(in, line)) {
    if (line.size() != 92) {
      groups.push_back({line, {}});
      pending = false;
      continue;
    }
    if (pending && !groups.empty()) groups.back().second.push_back(last);
    if (std::stoi(line.substr(84, 4)) == 50) break;  // trailer
    last = {std::stod(line.substr(0, 14)), std::stod(line.substr(14, 14)),
            std::stod(line.substr(28, 14))};
    pending = true;
  }
  return groups;
}

// The groups of one label, in order.
std::vector<std::vector<P3>> groups_of(
    const std::vector<std::pair<std::string, std::vector<P3>>>& groups, const std::string& label) {
  std::vector<std::vector<P3>> out;
  for (const auto& [l, points] : groups)
    if (l == label) out.push_back(points);
  return out;
}

// Three great circles of radius r about the frame's origin, one in each of
// its coordinate planes.
void expect_sphere(const std::vector<P3>& points, const Frame& f, double r, const std::string& what) {
  ASSERT_GT(points.size(), 3u * 60u) << what;
  std::array<int, 3> in_plane{};
  for (const P3& g : points) {
    const P3 p = f.local(g);
    const double tol = tolerance_of(g);
    EXPECT_NEAR(std::hypot(p[0], p[1], p[2]), r, tol) << what;
    int plane = -1;
    for (int k = 0; k < 3; ++k)
      if (std::fabs(p[k]) < tol) plane = k;
    ASSERT_GE(plane, 0) << what << ": a point off the three planes";
    ++in_plane[plane];
  }
  // 60 or more segments a circle; a point where two circles cross counts once.
  for (int k = 0; k < 3; ++k) EXPECT_GE(in_plane[k], 40) << what << " plane " << k;
}

class SourcePlotFiles : public RunFolderTest {
 protected:
  SourcePlotFiles() : RunFolderTest("source_plot_files") {}
  RunResult run(const std::string& commands) {
    folder_.write("model.kob", read_file(data_ / "source_plot_model.kob"));
    folder_.write("run.cmf", "files read all model.kob\n" + commands + "quit\n");
    RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 60);
    EXPECT_FALSE(r.timed_out);
    return r;
  }
  const fs::path data_ = fs::path(VEXIL_TEST_DATA) / "run" / "data";
};

TEST_F(SourcePlotFiles, CommandsWriteTheGoldenFilesAndEcho) {
  const RunResult r = run(
      "command object xyz_settings get_xyz_plot (plot_objects: sequence(ref(feeds), ref(horn),"
      " ref(waves)))\n"
      "command object ogl_settings get_ogl_plot (plot_objects: sequence(ref(feeds), ref(horn),"
      " ref(waves)))\n"
      "command object dxf_settings obsolete_get_dxf_plot (plot_objects: sequence(ref(feeds),"
      " ref(horn), ref(waves)))\n");
  ASSERT_EQ(r.exit_status, 0) << r.out;
  for (const char* file : {"sources.xyz", "sources.ogl", "sources.dxf"})
    EXPECT_EQ(folder_.read(file), read_file(data_ / (std::string("source_plot_") + file))) << file;
  EXPECT_EQ(echo_section(folder_.read("vexil.out"), "*** Object name:  wg",
                         "*** Object name:  xyz_settings"),
            read_file(data_ / "source_plot_echo.golden"));
  const std::string log = folder_.read("vexil.log");
  EXPECT_TRUE(contains(log, "The attribute frequency_index is obsolete")) << log;
  EXPECT_FALSE(contains(log, "ERROR")) << log;
}

// The horn (front radius 0.05 at z = -0.1, radius 0.01 at z = -0.3) of each
// feed in the ogl file: every vertex of its rings in that feed's system.
TEST_F(SourcePlotFiles, OglFileHoldsTheHornAlongEachFeedAxis) {
  const RunResult r =
      run("command object ogl_settings get_ogl_plot (plot_objects: sequence(ref(horn)))\n");
  ASSERT_EQ(r.exit_status, 0) << r.out;
  const auto groups = labelled_groups(folder_.read("sources.ogl"));
  const std::pair<const char*, Frame> feeds[] = {
      {"feed", kCs}, {"gauss", kCsG}, {"dip", kCsD}, {"wg", kCsW}};
  ASSERT_EQ(groups.size(), 4u);
  for (const auto& [name, frame] : feeds) {
    const auto horns = groups_of(groups, name);
    ASSERT_EQ(horns.size(), 1u) << name;
    int front = 0, middle = 0;
    for (const P3& g : horns[0]) {
      const P3 p = frame.local(g);
      const double rho = std::hypot(p[0], p[1]), tol = tolerance_of(g);
      if (rho < tol) {
        // The back radius is 0: the lines from the middle ring end on the axis.
        EXPECT_NEAR(p[2], -0.3, tol) << name;
      } else if (std::fabs(p[2] + 0.1) < tol) {
        EXPECT_NEAR(rho, 0.05, tol) << name;
        ++front;
      } else {
        EXPECT_NEAR(p[2], -0.3, tol) << name;
        EXPECT_NEAR(rho, 0.01, tol) << name;
        ++middle;
      }
    }
    EXPECT_GT(front, 16) << name;
    EXPECT_GT(middle, 16) << name;
  }
}

// The Gaussian beam and the Hertzian dipole of the feed plot in the ogl file,
// each in its feed's system: the cone of the beam's size, the arrow along the
// dipole's x axis, and the minimum (N lambda / (2 pi)) and Rayleigh
// (2 D^2 / lambda) spheres.
TEST_F(SourcePlotFiles, OglFileHoldsTheGaussianConeTheDipoleAndTheirSpheres) {
  const RunResult r =
      run("command object ogl_settings get_ogl_plot (plot_objects: sequence(ref(feeds)))\n");
  ASSERT_EQ(r.exit_status, 0) << r.out;
  const auto groups = labelled_groups(folder_.read("sources.ogl"));

  // Gaussian: -10 dB at 20 degrees gives a beam diameter w = 0.368 sqrt(10) /
  // sin 20 deg wavelengths (0.368 in single precision), more than one
  // wavelength, so the cone has radius D / 2 and its apex 6 radii behind.
  const double w = static_cast<double>(0.368f) * std::sqrt(10.0) / std::sin(20.0 * kPi / 180.0);
  const double d = w * kLambda, cone_r = 0.5 * d;
  ASSERT_GT(d, kLambda);
  const auto gauss = groups_of(groups, "gauss");  // body, Rayleigh, minimum sphere
  ASSERT_EQ(gauss.size(), 3u);
  int ring = 0, apex = 0;
  for (const P3& g : gauss[0]) {
    const P3 p = kCsG.local(g);
    const double rho = std::hypot(p[0], p[1]);
    if (std::fabs(p[2]) < 1e-6) {
      EXPECT_NEAR(rho, cone_r, 1e-6);
      ++ring;
    } else {
      EXPECT_NEAR(p[2], -6.0 * cone_r, 1e-6);
      EXPECT_NEAR(rho, 0.0, 1e-6);
      ++apex;
    }
  }
  EXPECT_GE(ring, 32);
  EXPECT_GT(apex, 0);
  // Expansion truncation of a sphere of radius D / 2: N = ceil(ka + max(10, 3.6 (ka)^(1/3))).
  const double ka = kPi * w;
  const double n_gauss = std::ceil(ka + std::max(10.0, 3.6 * std::cbrt(ka)));
  EXPECT_EQ(n_gauss, 21.0);
  expect_sphere(gauss[1], kCsG, 2.0 * d * d / kLambda, "gaussian Rayleigh sphere");
  expect_sphere(gauss[2], kCsG, n_gauss * kLambda / (2.0 * kPi), "gaussian minimum sphere");

  // Dipole along x, 5 cm: two cones about the feed's x axis from its origin
  // to the tip at x = 5 cm, none wider than the head (0.1 of the length).
  const double l = 0.05;
  const auto dip = groups_of(groups, "dip");  // shaft, head, Rayleigh, minimum sphere
  ASSERT_EQ(dip.size(), 4u);
  double tip = 0.0;
  for (int k = 0; k < 2; ++k) {
    ASSERT_FALSE(dip[k].empty());
    for (const P3& g : dip[k]) {
      const P3 p = kCsD.local(g);
      EXPECT_GE(p[0], -1e-6);
      EXPECT_LE(p[0], l + 1e-6);
      EXPECT_LE(std::hypot(p[1], p[2]), static_cast<double>(0.1f) * l + 1e-6);
      tip = std::max(tip, p[0]);
    }
  }
  EXPECT_NEAR(tip, l, 1e-6);
  // A dipole counts as one wavelength wide (Rayleigh radius 2 lambda) and is
  // sampled with 10 polar points, N = 9.
  const double r_dip = 9.0 * kLambda / (2.0 * kPi);
  expect_sphere(dip[2], kCsD, 2.0 * kLambda, "dipole Rayleigh sphere");
  expect_sphere(dip[3], kCsD, r_dip, "dipole minimum sphere");
}

// The waveguide feed of the feed plot in the ogl file, in its turned system:
// the horn body from the aperture ring (radius a at z = -d) back to its apex
// the axial horn length sqrt(flare^2 - a^2) behind, the Rayleigh circles of
// radius 2 D^2 / lambda with D = 2a, and the minimum sphere of the
// expansion's polar samples, (n_theta - 1) lambda / (2 pi).
TEST_F(SourcePlotFiles, OglFileHoldsTheWaveguideHornAndItsSpheres) {
  const RunResult r =
      run("command object ogl_settings get_ogl_plot (plot_objects: sequence(ref(feeds)))\n");
  ASSERT_EQ(r.exit_status, 0) << r.out;
  const auto groups = labelled_groups(folder_.read("sources.ogl"));
  const auto wg = groups_of(groups, "wg");  // body, Rayleigh, minimum sphere
  ASSERT_EQ(wg.size(), 3u);

  const double axial = std::sqrt(kWgFlare * kWgFlare - kWgA * kWgA);
  int ring = 0, apex = 0;
  for (const P3& g : wg[0]) {
    const P3 p = kCsW.local(g);
    const double rho = std::hypot(p[0], p[1]), tol = tolerance_of(g);
    if (std::fabs(p[2] + kWgD) < tol) {
      EXPECT_NEAR(rho, kWgA, tol);
      ++ring;
    } else {
      EXPECT_NEAR(p[2], -kWgD - axial, tol);
      EXPECT_NEAR(rho, 0.0, tol);
      ++apex;
    }
  }
  EXPECT_GE(ring, 16);
  EXPECT_GT(apex, 0);

  // Circles of a sphere of radius R have 2 pi R / accuracy segments (the ogl
  // settings' 2 cm), 60 at least and 360 at most; the first point of the
  // first circle carries the label.
  auto segments = [](double radius) {
    return std::clamp(static_cast<int>(2.0 * kPi * radius / 0.02), 60, 360);
  };
  const double d = 2.0 * kWgA, rayleigh = 2.0 * d * d / kLambda;
  EXPECT_NEAR(rayleigh, 0.08 / 0.0299792458, 1e-12);
  EXPECT_NEAR(rayleigh, 2.6685, 1e-4);
  EXPECT_EQ(segments(rayleigh), 360);
  EXPECT_EQ(wg[1].size(), 3u * (360 + 1) - 1);
  expect_sphere(wg[1], kCsW, rayleigh, "waveguide Rayleigh sphere");

  // Truncation for the sphere about the aperture centre, radius
  // sqrt(a^2 + d^2): N = ceil(kr + max(10, 3.6 (kr)^(1/3))); N + 1 polar
  // samples, made even, and 4 azimuthal ones for the TE11 mode.
  const double kr = 2.0 * kPi * std::hypot(kWgA, kWgD) / kLambda;
  const int n = static_cast<int>(std::ceil(kr + std::max(10.0, 3.6 * std::cbrt(kr))));
  const int n_theta = (n + 1) % 2 == 0 ? n + 1 : n + 2;
  EXPECT_EQ(n, 32);
  EXPECT_EQ(n_theta, 34);
  const double r_min = (n_theta - 1) * kLambda / (2.0 * kPi);
  EXPECT_EQ(segments(r_min), 60);
  EXPECT_EQ(wg[2].size(), 3u * (60 + 1) - 1);
  expect_sphere(wg[2], kCsW, r_min, "waveguide minimum sphere");

  // The set echo gives the same axial length (G14.6).
  const std::string out = folder_.read("vexil.out");
  const auto at = out.find(" Axial length of horn : ");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_NEAR(std::stod(out.substr(at + 24, 14)), axial, 5e-7);
}

}  // namespace
}  // namespace vexil::runtest
