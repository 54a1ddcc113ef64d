// The worked models of docs/models.md, run as they stand: the plate under a
// plane wave and the example's reflector by ray optics are taken from the
// page between their marker lines, run in a folder of their own, and their
// results checked against closed forms and against the physical-optics field
// computed beside them; the figures the page prints must be the run's. So the
// page and the program cannot drift apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// The indented block between the page's lines "<!-- <kind>: <name> -->" and
// "<!-- end of <kind> -->", each line without the four blanks that make it a
// block; "" when a marker is missing or a line of the block is not indented
// (the page then shows no block there).
std::string indented_block(const std::string& page, const std::string& kind, const std::string& name) {
  const std::string open = "\n<!-- " + kind + ": " + name + " -->\n";
  const size_t at = page.find(open);
  if (at == std::string::npos) return "";
  const size_t body = at + open.size();
  const size_t close = page.find("\n<!-- end of " + kind + " -->\n", body);
  if (close == std::string::npos) return "";
  std::istringstream in(page.substr(body, close - body));
  std::string block, line;
  bool any = false;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(' ') == std::string::npos) {
      if (any) block += "\n";
      continue;
    }
    if (line.compare(0, 4, "    ") != 0) return "";
    block += line.substr(4) + "\n";
    any = true;
  }
  while (block.size() > 1 && block[block.size() - 1] == '\n' && block[block.size() - 2] == '\n')
    block.pop_back();
  return block;
}

// The text with every run of white space one blank: a figure of the page is
// found however its lines are wrapped.
std::string one_line(const std::string& text) {
  std::string flat;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t';
    if (!blank)
      flat += c;
    else if (!flat.empty() && flat.back() != ' ')
      flat += ' ';
  }
  return flat;
}

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The power of both components of a point in dB (of the feeds' normalisation:
// dBi for a feed's field, 10 log10(sigma / (pi a^2)) for a plane wave's).
double db(const std::array<std::complex<double>, 2>& p) {
  return 10 * std::log10(std::norm(p[0]) + std::norm(p[1]) + 1e-300);
}
double co_db(const std::array<std::complex<double>, 2>& p) { return 10 * std::log10(std::norm(p[0]) + 1e-300); }

// The values printed after "Relative power hitting scatterer:" in a result file.
std::vector<std::string> relative_powers(const std::string& out) {
  std::vector<std::string> values;
  const std::string label = "Relative power hitting scatterer:";
  for (size_t at = out.find(label); at != std::string::npos; at = out.find(label, at + 1)) {
    std::istringstream in(out.substr(at + label.size(), 40));
    std::string value;
    in >> value;
    values.push_back(value);
  }
  return values;
}

class ModelsDocs : public RunFolderTest {
 protected:
  ModelsDocs() : RunFolderTest("models_docs") {}
  void SetUp() override {
    RunFolderTest::SetUp();
    page_ = read_file(fs::path(VEXIL_SOURCE_DIR) / "docs" / "models.md");
    ASSERT_FALSE(page_.empty()) << "docs/models.md not found";
    prose_ = one_line(page_);
  }
  // Writes the page's model and command file under their names and runs the
  // command file (two threads: the fields are the same for any number).
  RunResult run_page(const std::string& model, const std::string& commands) {
    const std::string kob = indented_block(page_, "model file", model);
    const std::string cmf = indented_block(page_, "command file", commands);
    EXPECT_FALSE(kob.empty()) << model << " is not marked as an indented block";
    EXPECT_FALSE(cmf.empty()) << commands << " is not marked as an indented block";
    folder_.write(model, kob);
    folder_.write(commands, cmf);
    return run_vexil({commands}, folder_.path(), "", 300, "", "", 2);
  }
  // The page states the text (its white space as one blank each).
  ::testing::AssertionResult page_says(const std::string& text) const {
    if (contains(prose_, text)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "docs/models.md does not say \"" << text << "\"";
  }
  std::string page_, prose_;
};

// The square plate of plate.kob: sides of 0.299792458 m (10 wavelengths at
// 10 GHz), a plane wave of aperture radius 1 m.
constexpr double kHalfSide = 0.149896229;  // m
constexpr double kPlateFrequency = 10e9;   // Hz
constexpr double kApertureRadius = 1.0;    // m

TEST_F(ModelsDocs, ThePlateGivesThePhysicalOpticsClosedFormOnTheSpecularAxis) {
  // The closed forms below take the plate, the frequency and the wave from
  // these lines of the page's model.
  const std::string kob = indented_block(page_, "model file", "plate.kob");
  for (const char* line : {"frequency (frequency_list: sequence(10 GHz))",
                           "corner_1  : struct(x: -0.149896229 m, y: -0.149896229 m, z: 0 m)",
                           "corner_2  : struct(x:  0.149896229 m, y: -0.149896229 m, z: 0 m)",
                           "opp_point : struct(x: -0.149896229 m, y:  0.149896229 m, z: 0 m)",
                           "aperture_radius: 1 m", "method: po)", "method: po_plus_ptd)",
                           "theta_range: struct(start: -90, end: 90, np: 361)"})
    EXPECT_TRUE(contains(kob, line)) << line << "\n" << kob;

  const RunResult r = run_page("plate.kob", "plate.cmf");
  ASSERT_FALSE(r.timed_out) << r.out;
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_EQ(finding(r), "") << r.out;
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;

  const double pi = std::acos(-1.0);
  const double area = 4 * kHalfSide * kHalfSide;
  const double lambda = 299792458.0 / kPlateFrequency;
  const double ratio = 4 * area * area / (lambda * lambda * kApertureRadius * kApertureRadius);
  const double peak_db = 10 * std::log10(ratio);
  const double sigma = 4 * pi * area * area / (lambda * lambda);

  // The power on the plate over the wave's 4 pi watts: its area over pi a^2,
  // the same for both methods, to the printed seven digits.
  const std::string out = folder_.read("vexil.out");
  const std::vector<std::string> hit = relative_powers(out);
  ASSERT_EQ(hit.size(), 2u) << out;
  EXPECT_EQ(hit[0], hit[1]);
  EXPECT_NEAR(std::stod(hit[0]), area / (pi * kApertureRadius * kApertureRadius), 0.6e-8) << hit[0];
  // The spill-over of the result file, -10 log10 of that power.
  const size_t spill_at = out.find("Spill-over:");
  ASSERT_NE(spill_at, std::string::npos) << out;
  const double spill = std::stod(out.substr(spill_at + 11));
  EXPECT_NEAR(spill, -10 * std::log10(area / (pi * kApertureRadius * kApertureRadius)), 0.0001);
  // Both places of the page that print them.
  EXPECT_TRUE(page_says("Both `get_currents` give \"Relative power hitting scatterer: " + hit[0] + "\""));
  EXPECT_TRUE(page_says("gives \"Relative power hitting scatterer: " + hit[0] + "\" and \"Spill-over: " +
                        fixed(spill, 4) + " dB\" under `aperture_radius: 1 m`"));

  const std::vector<Cut> po = read_cuts(folder_.read("po_cut.cut"));
  const std::vector<Cut> ptd = read_cuts(folder_.read("po_ptd_cut.cut"));
  ASSERT_EQ(po.size(), 2u);
  ASSERT_EQ(ptd.size(), 2u);
  for (int c = 0; c < 2; ++c) {
    ASSERT_EQ(po[c].points.size(), 361u);
    ASSERT_EQ(ptd[c].points.size(), 361u);
    // The peak lies on the specular axis, theta = 0, in both planes.
    const auto top = std::max_element(po[c].points.begin(), po[c].points.end(),
                                      [](const auto& a, const auto& b) { return db(a) < db(b); });
    const size_t axis = static_cast<size_t>(top - po[c].points.begin());
    EXPECT_NEAR(po[c].start + axis * po[c].step, 0.0, 1e-9) << "cut " << c;
    EXPECT_NEAR(db(*top), peak_db, 0.01) << "cut " << c;
    // The edges' currents change the peak by a few hundredths of a dB.
    EXPECT_NEAR(db(ptd[c].points[axis]), db(*top), 0.05) << "cut " << c;
  }
  // The page's figures are the run's: the peak in dB, the radar cross-section
  // back from it, the closed form's ratio and the PO+PTD value.
  const double run_db = db(po[0].points[180]);
  const double run_sigma = pi * kApertureRadius * kApertureRadius * std::pow(10.0, run_db / 10);
  EXPECT_NEAR(run_sigma, sigma, 0.003 * sigma);
  EXPECT_TRUE(page_says("The peak of `po_cut` is " + fixed(run_db, 3) + " dB on the specular axis"));
  EXPECT_TRUE(page_says("= 10·log10(" + fixed(ratio, 3) + ") = " + fixed(run_db, 3) + " dB"));
  EXPECT_TRUE(page_says("10^" + fixed(run_db / 10, 4) + " = " + fixed(run_sigma, 2) + " m²"));
  EXPECT_TRUE(page_says("/(0.0299792 m)² = " + fixed(sigma, 2) + " m²"));
  EXPECT_TRUE(page_says("`po_ptd_cut` gives " + fixed(db(ptd[0].points[180]), 3) + " dB there"));
}

TEST_F(ModelsDocs, TheReflectorByRayOpticsAgreesWithPoPlusPtdInTheSidelobes) {
  folder_.write("example.kob", read_file(fs::path(VEXIL_SOURCE_DIR) / "examples" / "example.kob"));
  const RunResult r = run_page("gtd.kob", "gtd.cmf");
  ASSERT_FALSE(r.timed_out) << r.out;
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_EQ(finding(r), "") << r.out;
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;

  const std::vector<Cut> go = read_cuts(folder_.read("go_cuts.cut"));
  const std::vector<Cut> gtd = read_cuts(folder_.read("gtd_cuts.cut"));
  const std::vector<Cut> po_ptd = read_cuts(folder_.read("reflector_cuts.cut"));
  ASSERT_EQ(go.size(), 3u);
  ASSERT_EQ(gtd.size(), 3u);
  ASSERT_EQ(po_ptd.size(), 3u);
  // Geometrical optics alone reaches no far-field direction of a paraboloid.
  size_t go_points = 0, go_nonzero = 0;
  for (const Cut& cut : go)
    for (const auto& p : cut.points) {
      ++go_points;
      go_nonzero += (p[0] != 0.0 || p[1] != 0.0);
    }
  EXPECT_EQ(go_points, 3u * 721u);
  EXPECT_EQ(go_nonzero, 0u);

  // Away from the axis the rim's diffraction is the PO+PTD field: the
  // co-polar values in dB over |theta| >= 5 degrees of the three cuts.
  std::vector<double> off;
  for (int c = 0; c < 3; ++c) {
    ASSERT_EQ(gtd[c].points.size(), 721u);
    ASSERT_EQ(po_ptd[c].points.size(), 721u);
    for (size_t i = 0; i < gtd[c].points.size(); ++i) {
      const double theta = gtd[c].start + i * gtd[c].step;
      if (std::fabs(theta) >= 5.0 - 1e-9)
        off.push_back(std::fabs(co_db(gtd[c].points[i]) - co_db(po_ptd[c].points[i])));
    }
    // The axis is a caustic: ray optics gives nothing there.
    EXPECT_EQ(gtd[c].points[360][0], 0.0) << "cut " << c;
    EXPECT_EQ(gtd[c].points[360][1], 0.0) << "cut " << c;
  }
  std::sort(off.begin(), off.end());
  ASSERT_FALSE(off.empty());
  const double median = off[off.size() / 2];
  const double ninth = off[off.size() * 9 / 10];
  EXPECT_LT(median, 0.1);
  EXPECT_LT(ninth, 0.3);
  // The page's figures of that comparison and of the PO+PTD axis are the run's.
  EXPECT_TRUE(page_says("differs from PO+PTD by " + fixed(median, 2) + " dB at half the points"));
  EXPECT_TRUE(page_says("of the " + std::to_string(off.size()) + " points"));
  EXPECT_TRUE(page_says("(" + fixed(co_db(po_ptd[0].points[360]), 2) + " dBi on the axis)"));
}

}  // namespace
}  // namespace vexil::runtest
