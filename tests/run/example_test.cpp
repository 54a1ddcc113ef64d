// End-to-end run of the example analysis in examples/ with its own files: the
// PO+PTD run and the PO comparison end with exit status 0 and write the files
// the README lists; the peak co-polar directivity of the PO run agrees with the
// aperture-field integral of the feed's illumination over the projected
// aperture, computed here on its own, and its spill-over with the feed power
// inside the rim cone; PO+PTD and PO agree on the main beam and differ in the
// wide-angle lobes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <string>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;
using C = std::complex<double>;
using V3 = std::array<double, 3>;

// The example's geometry and feed, as example.kob describes them.
constexpr double kFocal = 0.5;        // m
constexpr double kRimCentre = 0.3;    // m, along x
constexpr double kRimRadius = 0.25;   // m
constexpr double kFrequency = 30e9;   // Hz
constexpr double kTaperAngle = 26.0;  // degrees
constexpr double kTaper = -12.0;      // dB at the taper angle

double dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

struct Aperture {
  double directivity_dbi;  // co-polar on the axis
  double spill_over_db;    // -10 log10 of the feed power inside the rim cone
};

// Geometrical optics from the focus: the feed's field in the direction of a
// point of the paraboloid, reflected there (E_r = 2 (n.E) n - E), spreads as
// 1/r to the aperture plane with a phase that is the same everywhere on it;
// a paraboloid maps the solid angle dOmega onto the projected area r^2 dOmega,
// so the aperture field is E_r / (sqrt(4 pi) r) for a feed power of one. The
// on-axis directivity is 4 pi / lambda^2 |int E_x dA|^2 over the circle of the
// rim (midpoint rule in polar coordinates); the power inside the rim cone is
// int |E|^2 dA. The feed is the tapered pattern A(t) (cos p t-hat - sin p p-hat)
// with A = n 10^(T/20 (t/t0)^2), n^2 = 4 / int_0^limit 2 10^(T/10 (t/t0)^2) sin t dt,
// the limit where the pattern is 40 dB down.
Aperture aperture_integral() {
  const double pi = std::acos(-1.0);
  const double lambda = 299792458.0 / kFrequency;
  const double t0 = kTaperAngle * pi / 180.0;
  const double fz = kTaper / (10.0 * t0 * t0);
  const double limit = std::min(pi, t0 * std::sqrt(-40.0 / kTaper));
  double power = 0.0;
  const int nt = 200000;
  for (int i = 0; i < nt; ++i) {
    const double t = (i + 0.5) * limit / nt;
    power += 2.0 * std::pow(10.0, fz * t * t) * std::sin(t) * limit / nt;
  }
  const double norm = 2.0 / std::sqrt(power);
  // Feed axes: z towards the reflector point above the rim centre, x in the
  // xz-plane, y = -y.
  const V3 focus{0, 0, kFocal};
  const V3 centre{kRimCentre, 0, kRimCentre * kRimCentre / (4 * kFocal)};
  V3 zf{centre[0] - focus[0], centre[1] - focus[1], centre[2] - focus[2]};
  const double lz = std::sqrt(dot(zf, zf));
  for (double& c : zf) c /= lz;
  const V3 xf{-zf[2], 0, zf[0]};
  const V3 yf{0, -1, 0};
  const int nr = 400, np = 800;
  C ex = 0;
  double inside = 0;
  for (int i = 0; i < nr; ++i) {
    const double rho = (i + 0.5) * kRimRadius / nr;
    const double da = rho * (kRimRadius / nr) * (2 * pi / np);
    for (int k = 0; k < np; ++k) {
      const double psi = (k + 0.5) * 2 * pi / np;
      const double x = kRimCentre + rho * std::cos(psi), y = rho * std::sin(psi);
      const V3 p{x, y, (x * x + y * y) / (4 * kFocal)};
      V3 u{p[0] - focus[0], p[1] - focus[1], p[2] - focus[2]};
      const double r = std::sqrt(dot(u, u));
      for (double& c : u) c /= r;
      const double t = std::acos(std::max(-1.0, std::min(1.0, dot(u, zf))));
      const double ph = std::atan2(dot(u, yf), dot(u, xf));
      const double a = norm * std::pow(10.0, fz / 2 * t * t);
      const double c = std::cos(ph), s = std::sin(ph), ct = std::cos(t), st = std::sin(t);
      V3 e{};
      for (int j = 0; j < 3; ++j) {
        const double t_hat = ct * c * xf[j] + ct * s * yf[j] - st * zf[j];
        const double p_hat = -s * xf[j] + c * yf[j];
        e[j] = a * (c * t_hat - s * p_hat);
      }
      V3 n{-x / (2 * kFocal), -y / (2 * kFocal), 1};
      const double ln = std::sqrt(dot(n, n));
      for (double& c2 : n) c2 /= ln;
      const double en = dot(e, n);
      V3 er{};
      for (int j = 0; j < 3; ++j) er[j] = (2 * en * n[j] - e[j]) / (std::sqrt(4 * pi) * r);
      ex += er[0] * da;
      inside += dot(er, er) * da;
    }
  }
  return {10 * std::log10(4 * pi / (lambda * lambda) * std::norm(ex)), -10 * std::log10(inside)};
}

double db(C v) { return 10 * std::log10(std::norm(v)); }

class ExampleRun : public RunFolderTest {
 protected:
  ExampleRun() : RunFolderTest("example_run") {}
  void SetUp() override {
    RunFolderTest::SetUp();
    for (const char* f : {"example.kob", "example.cmf", "comparison.cmf"})
      folder_.write(f, read_file(fs::path(VEXIL_SOURCE_DIR) / "examples" / f));
  }
  // Two threads: the fields are the same for any number, and a busy machine
  // is not flooded.
  RunResult run(const std::vector<std::string>& args) {
    return run_vexil(args, folder_.path(), "", 300, "", "", 2);
  }
};

TEST_F(ExampleRun, ReflectorAnalysisAgainstItsApertureField) {
  const RunResult ptd = run({"example.cmf"});
  ASSERT_FALSE(ptd.timed_out);
  EXPECT_EQ(ptd.exit_status, 0) << ptd.out;
  const RunResult po = run({"comparison.cmf", "out_comparison.out", "log_comparison.log"});
  ASSERT_FALSE(po.timed_out);
  EXPECT_EQ(po.exit_status, 0) << po.out;
  for (const RunResult* r : {&ptd, &po}) {
    EXPECT_FALSE(contains(r->out, "ERROR")) << r->out;
    EXPECT_FALSE(contains(r->out, "FATAL")) << r->out;
  }
  // The files the README names, each named there.
  const std::string readme = read_file(fs::path(VEXIL_SOURCE_DIR) / "README.md");
  for (const char* f : {"reflector_cuts.cut", "reflector_cuts_edi.edx", "beam_grid.grd",
                        "feed_pattern.cut", "vexil.out", "vexil.log", "po_cuts.cut",
                        "out_comparison.out", "log_comparison.log"}) {
    EXPECT_TRUE(folder_.exists(f)) << f;
    EXPECT_TRUE(contains(readme, f)) << f;
  }
  bool summary = false;
  for (const auto& e : fs::directory_iterator(folder_.path()))
    summary = summary || (e.path().filename().string().rfind("example_", 0) == 0 &&
                          e.path().extension() == ".xml");
  EXPECT_TRUE(summary);
  EXPECT_TRUE(contains(readme, "example_<date>_<time>.xml"));

  const Aperture expected = aperture_integral();
  // The spill-over line of the comparison's result file (30 GHz first).
  const std::string out = folder_.read("out_comparison.out");
  const std::size_t at = out.find("Spill-over:");
  ASSERT_NE(at, std::string::npos) << out;
  const double spill = std::stod(out.substr(at + 11));
  EXPECT_NEAR(spill, expected.spill_over_db, 0.005);

  // 30 GHz: the first three cuts of the PO file, the PO+PTD file's three.
  const std::vector<Cut> po_cuts = read_cuts(folder_.read("po_cuts.cut"));
  const std::vector<Cut> ptd_cuts = read_cuts(folder_.read("reflector_cuts.cut"));
  ASSERT_EQ(po_cuts.size(), 6u);
  ASSERT_EQ(ptd_cuts.size(), 3u);
  double peak = -1e9;
  for (int c = 0; c < 3; ++c)
    for (const auto& p : po_cuts[c].points) peak = std::max(peak, db(p[0]));
  // PO against the aperture field of a 50-wavelength offset reflector: its
  // rim and the feed's tail change the peak by well below 0.05 dB.
  EXPECT_NEAR(peak, expected.directivity_dbi, 0.05) << peak << " " << expected.directivity_dbi;

  double beam = 0, wide = 0;
  for (int c = 0; c < 3; ++c) {
    ASSERT_EQ(po_cuts[c].points.size(), ptd_cuts[c].points.size());
    for (std::size_t i = 0; i < po_cuts[c].points.size(); ++i) {
      const double theta = po_cuts[c].start + i * po_cuts[c].step;
      const double d = std::fabs(db(ptd_cuts[c].points[i][0]) - db(po_cuts[c].points[i][0]));
      if (std::fabs(theta) <= 1.0) beam = std::max(beam, d);
      if (std::fabs(theta) >= 30.0) wide = std::max(wide, d);
    }
  }
  EXPECT_LT(beam, 0.02);
  // The rim's diffraction dominates there: PTD changes the lobes by decibels.
  EXPECT_GT(wide, 1.0);
}

}  // namespace
}  // namespace vexil::runtest
