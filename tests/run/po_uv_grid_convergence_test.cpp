// End-to-end "get_currents" whose only test object is a uv grid: a plane wave
// at normal incidence on a flat disc of one wavelength radius, the grid's
// 5 x 5 sample over u, v in -1 .. 1 (those inside the unit circle) judging the
// automatic convergence. The compared level is the disc's physical-optics
// peak, and the stored currents then radiate the Airy pattern of the disc; a
// uv grid with no sample inside the unit circle is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

// Disc radius a = 1 m, wavelength 1 m, plane-wave aperture radius R = 2 m.
const char* const kModel =
    "lam1 frequency(frequency_list: sequence(0.299792458 GHz))\n"
    "cs coor_sys()\n"
    "down coor_sys(x_axis: struct(x: 1, y: 0, z: 0), y_axis: struct(x: 0, y: -1, z: 0))\n"
    "flat paraboloid(focal_length: 1e12 m)\n"
    "circle elliptical_rim(half_axis: struct(x: 1 m, y: 1 m))\n"
    "plate reflector(coor_sys: ref(cs), surface: ref(flat), rim: ref(circle))\n"
    "pw plane_wave(frequency: ref(lam1), coor_sys: ref(down), aperture_radius: 2 m)\n"
    "po po_single_face_scatterer(frequency: ref(lam1), scatterer: ref(plate), method: po)\n";
// Read after "get_currents", so that it is no test object of the command.
const char* const kLaterGrid =
    "pts spherical_grid(coor_sys: ref(cs), file_name: pts.grd, x_range: struct(start: -0.5, end: 0.5, np: 3), "
    "y_range: struct(start: -0.5, end: 0.5, np: 3))\n";

constexpr double kPi = 3.141592653589793;

// Power pattern of the disc's PO currents (uniform, along x) in the direction
// (u, v), normalised so that an isotropic radiator of the plane wave's power
// gives 1: the incident power density 4 pi / (pi R^2) times the disc's
// backscatter A^2 / lambda^2 on axis, times the Airy factor and the
// transverse part of the current, 1 - u^2.
double disc_power(double u, double v) {
  const double a = 1.0, big_r = 2.0, lambda = 1.0;
  const double area = kPi * a * a;
  const double peak = 4.0 / (big_r * big_r) * area * area / (lambda * lambda);
  const double x = 2.0 * kPi * a / lambda * std::sqrt(u * u + v * v);
  const double airy = x == 0.0 ? 1.0 : 2.0 * std::cyl_bessel_j(1.0, x) / x;
  return peak * airy * airy * (1.0 - u * u);
}

class UvGridConvergenceRun : public RunFolderTest {
 protected:
  UvGridConvergenceRun() : RunFolderTest("po_uv_grid_convergence") {}
  // The test grid "uv": 5 x 5 points over u and v in from .. to.
  RunResult run(int from, int to, const std::string& more) {
    const std::string range = "struct(start: " + std::to_string(from) + ", end: " + std::to_string(to) + ", np: 5)";
    folder_.write("po.kob", std::string(kModel) + "uv spherical_grid(coor_sys: ref(cs), x_range: " + range +
                                ", y_range: " + range + ")\n");
    folder_.write("pts.kob", kLaterGrid);
    folder_.write("run.cmf", "files read all po.kob\n"
                             "command object po get_currents (source: sequence(ref(pw)))\n" +
                                 more + "quit\n");
    return run_vexil({"run.cmf"}, folder_.path());
  }
};

TEST_F(UvGridConvergenceRun, TheGridsPointsJudgeTheCurrentsOfADisc) {
  const RunResult r = run(-1, 1,
                          "files read all pts.kob\n"
                          "command object pts get_field (source: sequence(ref(po)))\n");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_EQ(finding(r), "") << r.out;
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
  EXPECT_FALSE(contains(r.out, "WARNING")) << r.out;
  const std::string out = folder_.read("vexil.out");
  EXPECT_TRUE(contains(out, "Auto-convergence with desired accuracy of -80.00 dB.")) << out;
  EXPECT_TRUE(contains(r.out, "Final PO-values from auto-convergence")) << r.out;

  // One test set, one frequency and beam: the short table. Every row compares
  // finite fields (the sample points outside the unit circle are left out),
  // at the level of the disc's peak, which lies on the sample point u = v = 0.
  const double peak_db = 10.0 * std::log10(disc_power(0.0, 0.0));
  int rows = 0;
  std::istringstream in(out);
  std::string line;
  bool in_table = false;
  while (std::getline(in, line)) {
    if (line.find("Test-grid  Ref-grid       P_max   P_level  Accuracy") != std::string::npos) {
      in_table = true;
      std::getline(in, line);  // units
      continue;
    }
    if (!in_table) continue;
    std::istringstream row(line);
    std::string test_grid, ref_grid;
    double p_max = 0.0, p_level = 0.0, accuracy = 0.0;
    if (!(row >> test_grid >> ref_grid >> p_max >> p_level >> accuracy)) {
      in_table = false;
      continue;
    }
    ++rows;
    EXPECT_NEAR(p_max, peak_db, 0.006) << line;
    EXPECT_NEAR(p_level, peak_db, 0.006) << line;
    EXPECT_TRUE(std::isfinite(accuracy)) << line;
    EXPECT_LT(accuracy, 0.0) << line;
  }
  EXPECT_GE(rows, 2) << out;
  EXPECT_FALSE(contains(out, "Freq  Beam  Grid")) << out;

  // The currents file the run left radiates the disc's pattern: the 3 x 3
  // grid of u, v in -0.5 .. 0.5 against the Airy pattern, to 1e-4 of the peak field.
  std::istringstream grd(folder_.read("pts.grd"));
  while (std::getline(grd, line) && line.rfind("++++", 0) != 0) {
  }
  ASSERT_TRUE(grd.good()) << folder_.read("pts.grd");
  int ktype = 0, nset = 0, icomp = 0, ncomp = 0, igrid = 0, ix = 0, iy = 0, nx = 0, ny = 0, klimit = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  grd >> ktype >> nset >> icomp >> ncomp >> igrid >> ix >> iy >> x0 >> y0 >> x1 >> y1 >> nx >> ny >> klimit;
  ASSERT_TRUE(grd.good());
  ASSERT_EQ(nx, 3);
  ASSERT_EQ(ny, 3);
  ASSERT_EQ(klimit, 0);
  ASSERT_EQ(ncomp, 2);
  const double peak_field = std::sqrt(disc_power(0.0, 0.0));
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      double c1r = 0, c1i = 0, c2r = 0, c2i = 0;
      grd >> c1r >> c1i >> c2r >> c2i;
      ASSERT_FALSE(grd.fail());
      const double u = x0 + i * (x1 - x0) / (nx - 1), v = y0 + j * (y1 - y0) / (ny - 1);
      const double field = std::sqrt(c1r * c1r + c1i * c1i + c2r * c2r + c2i * c2i);
      EXPECT_NEAR(field, std::sqrt(disc_power(u, v)), 1e-4 * peak_field) << u << " " << v;
    }
  }
}

TEST_F(UvGridConvergenceRun, AGridWithoutSamplesInsideTheUnitCircleIsRefused) {
  const RunResult r = run(2, 3, "");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_EQ(finding(r), "") << r.out;
  EXPECT_TRUE(contains(r.out, "No test points could be found in the output grid. Check grid definition.")) << r.out;
  EXPECT_TRUE(contains(r.out, "The 'get_currents' command failed due to errors.")) << r.out;
}

}  // namespace
}  // namespace vexil::runtest
