// End-to-end runs of vexil9 with circular waveguide feeds: the echo of a feed
// with its mode table, "get_field" on polar cuts of a plain aperture against
// the textbook TE11 pattern (formed here, with the kernel's Bessel values and
// its five-decimal mode constant), the refusal of a non-positive aperture
// with exit status 1, while the warnings of the obsolete attributes leave the
// run successful, and an aperture below cut-off failing its field.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <sstream>
#include <string>

#include "numlib/bessel.hpp"
#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

using C = std::complex<double>;
constexpr double kDeg = M_PI / 180;
constexpr double kChi = static_cast<double>(1.84118f);

class WaveguideFeedRun : public RunFolderTest {
 protected:
  WaveguideFeedRun() : RunFolderTest("waveguide_feed_run") {}
  RunResult run(const std::string& kob, const std::string& commands) {
    folder_.write("model.kob", kob);
    folder_.write("run.cmf", "FILES READ ALL model.kob\n" + commands + "QUIT\n");
    return run_vexil({"run.cmf"}, folder_.path());
  }
};

constexpr char kHead[] =
    "freq frequency (frequency_list: sequence(10 GHz))\n"
    "cs coor_sys ()\n";

// Cartesian far field of the x-polarised TE11 aperture towards signed theta
// and phi, per unit amplitude: E_theta = (1 + xi cos) J1(u)/u cos(phi'),
// E_phi = -(xi + cos) J1'(u) / (1 - (u/chi)^2) sin(phi'), u = ka sin|theta|,
// phi' = phi (+ pi for negative theta), times e^{jkd(1 - cos)}.
std::array<C, 3> te11(double ka, double kd, double theta, double phi) {
  const double t = std::fabs(theta), p = theta < 0 ? phi + M_PI : phi;
  const double xi = std::sqrt(1 - (kChi / ka) * (kChi / ka));
  const double u = ka * std::sin(t), ct = std::cos(t);
  std::array<double, 3> j;
  numlib::besm(u, 1, j);
  const double j1u = u < 1e-8 ? 0.5 : j[1] / u;
  const C phase = std::polar(1.0, kd * (1 - ct));
  const C e_theta = (1 + xi * ct) * j1u * std::cos(p) * phase;
  const C e_phi = -(xi + ct) * 0.5 * (j[0] - j[2]) / (1 - (u / kChi) * (u / kChi)) * std::sin(p) * phase;
  const double th[3] = {ct * std::cos(p), ct * std::sin(p), -std::sin(t)};
  const double ph[3] = {-std::sin(p), std::cos(p), 0.0};
  return {e_theta * th[0] + e_phi * ph[0], e_theta * th[1] + e_phi * ph[1], e_theta * th[2] + e_phi * ph[2]};
}

// Ludwig-3 co and cross components of a Cartesian field at signed theta, phi.
void co_cx(const std::array<C, 3>& e, double theta, double phi, C& co, C& cx) {
  const double th[3] = {std::cos(theta) * std::cos(phi), std::cos(theta) * std::sin(phi), -std::sin(theta)};
  const double ph[3] = {-std::sin(phi), std::cos(phi), 0.0};
  const C e_theta = e[0] * th[0] + e[1] * th[1] + e[2] * th[2];
  const C e_phi = e[0] * ph[0] + e[1] * ph[1] + e[2] * ph[2];
  co = e_theta * std::cos(phi) - e_phi * std::sin(phi);
  cx = e_theta * std::sin(phi) + e_phi * std::cos(phi);
}

TEST_F(WaveguideFeedRun, EchoAndCutOfAPlainApertureHoldTheTE11Pattern) {
  const double a = 0.02, d = 0.01, k = 2 * M_PI * 10e9 / 299792458.0;
  const RunResult r = run(std::string(kHead) +
                              "wg fundamental_mode_circular_waveguide (frequency: ref(freq), coor_sys: ref(cs), "
                              "aperture_radius: 2 cm, phase_displacement: 1 cm)\n"
                              "cut spherical_cut (coor_sys: ref(cs), theta_range: struct(start: -180, end: 180, "
                              "np: 73), phi_range: struct(start: 0, end: 90, np: 3), polarisation: linear, "
                              "file_name: wg.cut)\n",
                          "COMMAND OBJECT cut get_field (source: sequence(ref(wg)))\n");
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.exit_status, 0) << r.out;
  const std::string out = folder_.read("vexil.out");
  EXPECT_NE(out.find("    1    TE11     1.0000      0.00    -90.00\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" A waveguide is considered\n"), std::string::npos) << out;
  std::istringstream file(folder_.read("wg.cut"));
  std::string comment, header;
  int cuts = 0;
  C q = 0.0;  // the amplitude, from the on-axis value of the first cut
  while (std::getline(file, comment) && std::getline(file, header)) {
    std::istringstream h(header);
    double start = 0, step = 0, phi = 0;
    int n = 0;
    h >> start >> step >> n >> phi;
    ASSERT_EQ(n, 73);
    std::vector<std::array<C, 2>> values(n);
    for (int i = 0; i < n; ++i) {
      std::string line;
      std::getline(file, line);
      std::istringstream l(line);
      double v[4];
      l >> v[0] >> v[1] >> v[2] >> v[3];
      values[i] = {C(v[0], v[1]), C(v[2], v[3])};
    }
    if (cuts == 0) {
      C co, cx;
      co_cx(te11(k * a, k * d, 0.0, 0.0), 0.0, 0.0, co, cx);
      q = values[36][0] / co;
      ASSERT_GT(std::abs(q), 1.0);
    }
    const double on_axis = std::abs(values[36][0]);
    for (int i = 0; i < n; ++i) {
      const double theta = (start + i * step) * kDeg;
      // Beyond 90 degrees the aperture still radiates (no ground plane).
      C co, cx;
      co_cx(te11(k * a, k * d, theta, phi * kDeg), theta, phi * kDeg, co, cx);
      EXPECT_NEAR(std::abs(values[i][0] - q * co), 0.0, 1e-9 * on_axis) << "cut " << cuts << " point " << i;
      EXPECT_NEAR(std::abs(values[i][1] - q * cx), 0.0, 1e-9 * on_axis) << "cut " << cuts << " point " << i;
    }
    ++cuts;
  }
  EXPECT_EQ(cuts, 3);
}

TEST_F(WaveguideFeedRun, RefusalFailsTheRunObsoleteAttributesOnlyWarn) {
  struct Case {
    const char* attributes;
    int exit_status;
    const char* kind;
    const char* text;
  } cases[] = {
      {"aperture_radius: 0 cm", 1, " ERROR: Message from object w:\n", "aperture_radius must be greater than zero"},
      {"aperture_radius: -2 cm", 1, " ERROR: Message from object w:\n", "aperture_radius must be greater than zero"},
      {"aperture_radius: 2 cm, dielectric_constant: 2.1", 0, " WARNING: Message from object w:\n",
       "The dielectric_constant\n is now an obsolete option\n the dielectric_constant is fixed to unity"},
      {"aperture_radius: 2 cm, reflection_coefficient: sequence(0.2, 0.1)", 0, " WARNING: Message from object w:\n",
       "The reflection coefficient\n is now an obsolete option\n the reflection coefficient is fixed to zero"},
  };
  for (const Case& c : cases) {
    const RunResult r = run(std::string(kHead) +
                                "w fundamental_mode_circular_waveguide (frequency: ref(freq), coor_sys: ref(cs), " +
                                c.attributes + ")\n",
                            "");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, c.exit_status) << c.attributes << "\n" << r.out;
    EXPECT_NE(r.out.find(c.kind), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::string(" ") + c.text + "\n"), std::string::npos) << c.attributes << "\n" << r.out;
  }
}

TEST_F(WaveguideFeedRun, ApertureBelowCutOffFailsTheFieldWithTheCutOffRadius) {
  // ka = 1.68 at 10 GHz: TE11 cannot propagate; the cut-off radius is
  // 1.84118 / k = 8.785e-3 m.
  const RunResult r = run(std::string(kHead) +
                              "w fundamental_mode_circular_waveguide (frequency: ref(freq), coor_sys: ref(cs), "
                              "aperture_radius: 8 mm)\n"
                              "cut spherical_cut (coor_sys: ref(cs), theta_range: struct(start: 0, end: 90, np: 7), "
                              "phi_range: struct(start: 0, end: 90, np: 2), file_name: w.cut)\n",
                          "COMMAND OBJECT cut get_field (source: sequence(ref(w)))\n");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_NE(r.out.find(" TE11 mode in cylindrical waveguide below cut off\n cut off radius: 0.87849E-02meter\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace vexil::runtest
