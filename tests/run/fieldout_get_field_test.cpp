// End-to-end "get_field" of a tapered feed on a polar cut: the cut file holds
// the analytic tapered pattern (evaluated here from its closed form), its
// header lines match the golden file, the result file and the output-file
// summary record the computation; refused commands end with exit status 1.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "numlib/quadrature.hpp"
#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;
using C = std::complex<double>;
constexpr double kDeg = M_PI / 180;

class GetFieldRun : public RunFolderTest {
 protected:
  GetFieldRun() : RunFolderTest("get_field_run") {}
  RunResult run(const std::string& commands) {
    return run_model(read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "get_field.kob"), commands);
  }
};

// The tapered pattern of -12 dB at 30 degrees in Ludwig-3 components with the
// cut's phi, for a polar cut point of signed theta: co = A(|theta|), cx = 0,
// formed here from the pattern's E_theta, E_phi in the true direction.
void expected_co_cx(double a0, double theta, double phi, C& co, C& cx) {
  const double t = std::fabs(theta), p = theta < 0 ? phi + M_PI : phi;
  const double amp = a0 * std::pow(10.0, -12.0 / 20.0 * (t / (30 * kDeg)) * (t / (30 * kDeg)));
  const double e_t = amp * std::cos(p), e_p = -amp * std::sin(p);
  // Cartesian E of the true direction ...
  const double ex = e_t * std::cos(t) * std::cos(p) - e_p * std::sin(p);
  const double ey = e_t * std::cos(t) * std::sin(p) + e_p * std::cos(p);
  const double ez = -e_t * std::sin(t);
  // ... on the Ludwig-3 vectors of the cut's (signed theta, phi).
  const double th[3] = {std::cos(theta) * std::cos(phi), std::cos(theta) * std::sin(phi), -std::sin(theta)};
  const double ph[3] = {-std::sin(phi), std::cos(phi), 0.0};
  const double e_theta = ex * th[0] + ey * th[1] + ez * th[2];
  const double e_phi = ex * ph[0] + ey * ph[1] + ez * ph[2];
  co = e_theta * std::cos(phi) - e_phi * std::sin(phi);
  cx = e_theta * std::sin(phi) + e_phi * std::cos(phi);
}

TEST_F(GetFieldRun, CutFileHoldsTheTaperedPattern) {
  const RunResult r = run("COMMAND OBJECT pattern get_field (source: sequence(ref(feed)))\n");
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.exit_status, 0) << r.out;
  const std::string out = folder_.read("vexil.out");
  EXPECT_TRUE(contains(out, "----- TASK No. 1 -----")) << out;
  EXPECT_TRUE(contains(out, " Source : feed\n")) << out;
  EXPECT_TRUE(contains(out, " Frequency No. :     1\n  Beam No. :     1\n")) << out;
  EXPECT_TRUE(contains(out, " Frequency No. :     2\n")) << out;

  std::istringstream file(folder_.read("pattern.cut"));
  std::string headers, comment, header;
  int cuts = 0;
  double a0 = 0;
  while (std::getline(file, comment) && std::getline(file, header)) {
    headers += comment + "\n" + header + "\n";
    std::istringstream h(header);
    double start = 0, step = 0, phi = 0;
    int n = 0;
    h >> start >> step >> n >> phi;
    ASSERT_EQ(n, 361);
    std::vector<std::array<C, 2>> v(n);
    for (int i = 0; i < n; ++i) {
      std::string line;
      std::getline(file, line);
      std::istringstream l(line);
      double a, b, c, d;
      l >> a >> b >> c >> d;
      v[i] = {C(a, b), C(c, d)};
    }
    a0 = v[180][0].real();  // the on-axis value
    for (int i = 0; i < n; ++i) {
      C co, cx;
      expected_co_cx(a0, (start + i * step) * kDeg, phi * kDeg, co, cx);
      // 1e-9 of the on-axis value: two values rounded to 10 digits.
      EXPECT_NEAR(std::abs(v[i][0] - co), 0.0, 1e-9 * a0) << "cut " << cuts << " point " << i;
      EXPECT_NEAR(std::abs(v[i][1] - cx), 0.0, 1e-9 * a0) << "cut " << cuts << " point " << i;
    }
    ++cuts;
  }
  EXPECT_EQ(cuts, 6);  // 3 cuts for each of 2 frequencies
  EXPECT_EQ(headers, read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "get_field_headers.golden"));
  // The on-axis value is the norm of a 4 pi pattern: 2 / sqrt(I), I the power
  // integral to where the pattern is 40 dB down (Gauss-Legendre here; the
  // code's Romberg stops at an absolute 1e-4, so 1e-4 relative).
  const double limit = 30 * kDeg * std::sqrt(40.0 / 12.0);
  std::vector<double> x(64), w(64);
  numlib::grule_interval(64, 0.0, limit, x.data(), w.data());
  double integral = 0;
  for (int i = 0; i < 64; ++i)
    integral += w[i] * 2 * std::pow(10.0, -12.0 / 10.0 * std::pow(x[i] / (30 * kDeg), 2)) * std::sin(x[i]);
  EXPECT_NEAR(a0, 2 / std::sqrt(integral), 1e-4 * a0);
  // The output-file summary has the cut file's entry.
  bool entry = false;
  for (const auto& e : fs::directory_iterator(folder_.path())) {
    if (e.path().extension() != ".xml") continue;
    const std::string xml = read_file(e.path());
    entry = entry || (contains(xml, "Path=\"pattern.cut\" Type=\"Cut:Spherical\" Format=\"Kalmo\""));
  }
  EXPECT_TRUE(entry);
}

TEST_F(GetFieldRun, RefusedCommands) {
  struct Case { const char* command; const char* text; } cases[] = {
      {"COMMAND OBJECT pattern get_field (source: sequence())\n", "No source has been specified in the get_field command."},
      {"COMMAND OBJECT pattern get_field ()\n", "No source has been specified in the get_field command."},
      {"COMMAND OBJECT pattern get_field (source: sequence(ref(feed), ref(other_feed)))\n",
       "Frequency inconsistency of fields"},
      {"COMMAND OBJECT pattern add_field (source: sequence(ref(feed)))\n", "does not exist"},
  };
  for (const Case& c : cases) {
    fs::remove(folder_.path() / "pattern.cut");
    const RunResult r = run(c.command);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << c.command << r.out;
    EXPECT_TRUE(contains(r.out, c.text)) << c.command << r.out;
  }
}

}  // namespace
}  // namespace vexil::runtest
