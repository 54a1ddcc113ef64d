// End-to-end "get_currents" with the automatic grid convergence: a focus-fed
// paraboloid of 20 wavelengths and a polar cut give the golden task lines, and
// "get_field" then writes a cut whose on-axis gain matches the aperture-efficiency
// formula; the refusals of the command end the run with exit status 1.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

class ConvergenceRun : public RunFolderTest {
 protected:
  ConvergenceRun() : RunFolderTest("po_convergence_run") {}
  RunResult run(const std::string& kob, const std::string& more) {
    folder_.write("po.kob", kob);
    folder_.write("run.cmf", "files read all po.kob\n" + more + "quit\n");
    return run_vexil({"run.cmf"}, folder_.path());
  }
  const fs::path data_ = fs::path(VEXIL_TEST_DATA) / "run" / "data";
};

// On-axis gain of a focus-fed paraboloid from its aperture field: (pi D / lambda)^2
// cot^2(theta0 / 2) |int_0^theta0 sqrt(G_f) tan(theta / 2) dtheta|^2, with the feed's
// directivity G_f = 2 g / int g sin, g = 10^(T/10 (theta/theta0)^2) the tapered power
// pattern (radiating down to -40 dB), by the midpoint rule.
double aperture_gain(double d_over_lambda, double theta0, double taper_db) {
  const double limit = theta0 * std::sqrt(40.0 / -taper_db);
  auto g = [&](double t) { return std::pow(10.0, taper_db / 10.0 * (t / theta0) * (t / theta0)); };
  const int n = 200000;
  double p = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = (i + 0.5) * limit / n;
    p += g(t) * std::sin(t) * limit / n;
  }
  double integral = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = (i + 0.5) * theta0 / n;
    integral += std::sqrt(2.0 * g(t) / p) * std::tan(t / 2) * theta0 / n;
  }
  const double cot = 1.0 / std::tan(theta0 / 2);
  return std::pow(M_PI * d_over_lambda, 2) * cot * cot * integral * integral;
}

// The convergence table with every accuracy below -150 dB written as "<-150":
// two trial fields that agree to rounding differ by an amount that is itself
// rounding noise, and only its being far below the desired accuracy counts.
std::string mask_deep_accuracies(const std::string& text) {
  static const std::regex row(R"(^(\s+\S+\s+\S+\s+-?\d+\.\d\d\s+-?\d+\.\d\d)(\s+-?\d+\.\d\d)(  \*)?$)");
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, row) && std::stod(m[2].str()) < -150.0) {
      line = m[1].str() + std::string(m[2].length() - 5, ' ') + "<-150" + m[3].str();
    }
    out += line + "\n";
  }
  return out;
}

TEST_F(ConvergenceRun, CurrentsThenCutOfAFocusFedParaboloid) {
  const RunResult r = run(read_file(data_ / "po_convergence.kob"),
                          "command object po_main get_currents (source: sequence(ref(feed)))\n"
                          "command object pattern get_field (source: sequence(ref(po_main)))\n");
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
  EXPECT_TRUE(contains(r.out, " Calculating currents.")) << r.out;
  // The cut's task reports the points of the one face that radiates it.
  EXPECT_TRUE(contains(r.out, "\r  No. of PO points (source):                151 \n")) << r.out;
  const std::string out = folder_.read("vexil.out");
  const auto from = out.find(" po_main get_currents");
  const auto to = out.find(" ----- TASK No. 2");
  ASSERT_NE(from, std::string::npos) << out;
  ASSERT_NE(to, std::string::npos) << out;
  EXPECT_EQ(mask_deep_accuracies(out.substr(from, to - from)), read_file(data_ / "po_convergence.golden"));
  // The cut: 41 points from -10 to 10 degrees, on axis at point 21 of the first cut.
  std::istringstream cut(folder_.read("pattern.cut"));
  std::string line;
  std::getline(cut, line);
  EXPECT_EQ(line, "Field data in cuts");
  std::getline(cut, line);
  double co_re = 0, co_im = 0, cx_re = 0, cx_im = 0;
  for (int i = 0; i <= 20; ++i) cut >> co_re >> co_im >> cx_re >> cx_im;
  ASSERT_TRUE(cut.good());
  const double gain = co_re * co_re + co_im * co_im + cx_re * cx_re + cx_im * cx_im;
  const double expected = aperture_gain(20.0, 2.0 * std::atan(0.5), -12.0);
  // PO of a 20-wavelength dish against its aperture field: the rim and the
  // feed's -40 dB tail change the on-axis gain by well below 0.05 dB.
  EXPECT_NEAR(10 * std::log10(gain / expected), 0.0, 0.05) << gain << " " << expected;
}

TEST_F(ConvergenceRun, RefusedCommands) {
  const std::string kob = read_file(data_ / "po_convergence.kob");
  const std::string without_cut = kob.substr(0, kob.find("pattern spherical_cut"));
  // (An unknown source never reaches the command in a run: the command file's
  // check of the objects refuses it first.)
  struct Case { std::string kob; const char* command; const char* text; } cases[] = {
      {kob, "command object po_main get_currents ()\n",
       "No source has been specified in the get_currents command."},
      {without_cut, "command object po_main get_currents (source: sequence(ref(feed)))\n",
       "Test points, i.e. Field Storage or Scatterer objects, must be defined."},
  };
  for (const Case& c : cases) {
    const RunResult r = run(c.kob, c.command);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << c.command << r.out;
    EXPECT_TRUE(contains(r.out, c.text)) << c.command << r.out;
    EXPECT_TRUE(contains(r.out, "The 'get_currents' command failed due to errors.")) << c.command << r.out;
  }
}

}  // namespace
}  // namespace vexil::runtest
