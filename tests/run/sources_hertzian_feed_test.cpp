// End-to-end runs of vexil9 with Hertzian dipoles: "get_field" on polar cuts
// holds the analytic far pattern of an electric and of a magnetic dipole
// (formed here in Cartesian vectors), and wrong dipole words are refused with
// exit status 1.
#include <gtest/gtest.h>

#include <array>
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
// The cut files give theta and phi in degrees, while the trigonometric functions below take
// radians.
constexpr double kDeg = M_PI / 180;

class HertzianFeedRun : public RunFolderTest {
 protected:
  HertzianFeedRun() : RunFolderTest("hertzian_feed_run") {}
  RunResult run(const std::string& kob, const std::string& commands) {
    return run_model(kob, commands);
  }
};

// Theta from -180 to 180 in 73 points is a step of 360 / 72 = 5 degrees, and phi takes the values
// 0, 45 and 90. The test below relies on these counts: 73 points in a cut and three cuts in a
// file.
constexpr char kModel[] =
    "freq frequency (frequency_list: sequence(10 GHz))\n"
    "cs coor_sys ()\n"
    "ex hertzian_dipole (frequency: ref(freq), coor_sys: ref(cs), orientation: x)\n"
    "my hertzian_dipole (frequency: ref(freq), coor_sys: ref(cs), dipole_type: magnetic, orientation: y)\n"
    "pe spherical_cut (coor_sys: ref(cs), theta_range: struct(start: -180, end: 180, np: 73), "
    "phi_range: struct(start: 0, end: 90, np: 3), polarisation: linear, file_name: pe.cut)\n"
    "pm spherical_cut (coor_sys: ref(cs), theta_range: struct(start: -180, end: 180, np: 73), "
    "phi_range: struct(start: 0, end: 90, np: 3), polarisation: linear, file_name: pm.cut)\n";

// Ludwig-3 co and cross components at the cut point of signed theta and phi
// of the far field of a unit dipole along p, normalised to a power of 4 pi:
// electric E = -sqrt(3/2) (p - n (n.p)), magnetic E = sqrt(3/2) n x p.
void expected_co_cx(bool magnetic, const std::array<double, 3>& p, double theta, double phi, C& co, C& cx) {
  // The squared pattern sin^2 of a dipole integrates to 8 pi / 3 over the sphere, so a factor 3/2
  // on the power brings it to 4 pi.
  const double s = std::sqrt(1.5);
  // A negative theta needs no special case: theta = -90 with phi = 0 gives n = (-1, 0, 0), the
  // opposite side of the same cut.
  const std::array<double, 3> n{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
  const double np = n[0] * p[0] + n[1] * p[1] + n[2] * p[2];
  const std::array<double, 3> nxp{n[1] * p[2] - n[2] * p[1], n[2] * p[0] - n[0] * p[2], n[0] * p[1] - n[1] * p[0]};
  std::array<double, 3> e;
  // On the axis n = z, and both the electric dipole along x and the magnetic one along y give e =
  // (-1.2247, 0, 0). At theta = 90, phi = 0 they differ: the electric field vanishes, the magnetic
  // one is (0, 0, 1.2247).
  for (int j = 0; j < 3; ++j) e[j] = magnetic ? s * nxp[j] : -s * (p[j] - n[j] * np);
  const double th[3] = {std::cos(theta) * std::cos(phi), std::cos(theta) * std::sin(phi), -std::sin(theta)};
  const double ph[3] = {-std::sin(phi), std::cos(phi), 0.0};
  const double e_theta = e[0] * th[0] + e[1] * th[1] + e[2] * th[2];
  const double e_phi = e[0] * ph[0] + e[1] * ph[1] + e[2] * ph[2];
  // Turning by phi undoes the rotation of the theta and phi vectors, so at theta = 0 co is the x
  // component and cx the y component in every cut.
  co = e_theta * std::cos(phi) - e_phi * std::sin(phi);
  cx = e_theta * std::sin(phi) + e_phi * std::cos(phi);
}

TEST_F(HertzianFeedRun, CutFilesHoldTheAnalyticFarPattern) {
  const RunResult r = run(kModel,
                          "COMMAND OBJECT pe get_field (source: sequence(ref(ex)))\n"
                          "COMMAND OBJECT pm get_field (source: sequence(ref(my)))\n");
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.exit_status, 0) << r.out;
  for (const char* name : {"pe", "pm"}) {
    const bool magnetic = name[1] == 'm';
    // The direction must match the orientation given in kModel: x for the electric dipole, y for
    // the magnetic one.
    const std::array<double, 3> p = magnetic ? std::array<double, 3>{0, 1, 0} : std::array<double, 3>{1, 0, 0};
    std::istringstream file(folder_.read(std::string(name) + ".cut"));
    std::string comment, header;
    int cuts = 0;
    // Each cut is a text line, a header line and then n data lines. An empty file skips the loop
    // and fails on the count of cuts.
    while (std::getline(file, comment) && std::getline(file, header)) {
      std::istringstream h(header);
      double start = 0, step = 0, phi = 0;
      int n = 0;
      h >> start >> step >> n >> phi;
      // A header that cannot be read leaves n at 0 and stops here, before the point loop could
      // pass without comparing anything.
      ASSERT_EQ(n, 73);
      for (int i = 0; i < n; ++i) {
        std::string line;
        std::getline(file, line);
        std::istringstream l(line);
        double a, b, c, d;
        // Real and imaginary parts of co come first, then those of cx. Comparing complex
        // differences checks sign and phase as well as amplitude.
        l >> a >> b >> c >> d;
        C co, cx;
        expected_co_cx(magnetic, p, (start + i * step) * kDeg, phi * kDeg, co, cx);
        // Values of about 1 rounded to 10 digits.
        EXPECT_NEAR(std::abs(C(a, b) - co), 0.0, 1e-9) << name << " cut " << cuts << " point " << i;
        EXPECT_NEAR(std::abs(C(c, d) - cx), 0.0, 1e-9) << name << " cut " << cuts << " point " << i;
      }
      ++cuts;
    }
    EXPECT_EQ(cuts, 3) << name;
  }
}

TEST_F(HertzianFeedRun, RefusedInput) {
  struct Case { const char* attributes; const char* text; } cases[] = {
      {"dipole_type: loop", "Illegal definition of dipole type"},
      {"orientation: diagonal", "Illegal orientation of dipole"},
  };
  for (const Case& c : cases) {
    // The rest of the dipole is the same as in kModel, and no command is given, so the refusal
    // does not depend on a field calculation.
    const RunResult r = run(std::string("freq frequency (frequency_list: sequence(10 GHz))\ncs coor_sys ()\n"
                                        "d hertzian_dipole (frequency: ref(freq), coor_sys: ref(cs), ") +
                                c.attributes + ")\n",
                            "");
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << c.attributes << "\n" << r.out;
    EXPECT_NE(r.out.find(" ERROR: Message from object d:\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::string(" ") + c.text + "\n"), std::string::npos) << c.attributes << "\n" << r.out;
  }
}

}  // namespace
}  // namespace vexil::runtest
