// The cut pattern operation: the interpolator against polynomials, resampling
// of a stored smooth pattern onto identical and finer target cuts, the
// combining words, a change of polarisation, the refusals, and the old target
// file kept whole when the operation fails.
#include "fieldout/cut_pattern.hpp"

#include <gmock/gmock.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/file_units.hpp"
#include "core/fortran_format.hpp"
#include "core/machine.hpp"
#include "fieldout/field_commands.hpp"
#include "fieldout/field_file_copy.hpp"
#include "fieldout/field_storage.hpp"
#include "fieldout_support.hpp"

namespace vexil::fieldout::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using C = std::complex<double>;
constexpr double kDeg = M_PI / 180;

// The stored pattern: smooth in theta, a different one on each cut.
C co(double theta_deg, double phi_deg) { return C(std::cos(theta_deg * kDeg), 0.5 * std::sin(2 * theta_deg * kDeg)) * (1 + phi_deg / 90); }
C cx(double theta_deg, double phi_deg) { return C(0.25 * std::sin(theta_deg * kDeg), phi_deg / 180); }

class CutPattern : public FieldoutTest {
 protected:
  void SetUp() override {
    FieldoutTest::SetUp();
    dir_ = fs::temp_directory_path() / ("vexil_cut_pattern_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    ASSERT_EQ(load_objects("cs coor_sys ()"), 0);
  }
  void TearDown() override {
    core::this_cpu = 0;
    fs::remove_all(dir_);
    FieldoutTest::TearDown();
  }
  std::string path(const std::string& name) { return (dir_ / name).string(); }
  // A cut object whose file is name.cut in the test folder.
  void cut(const std::string& name, const std::string& theta, const std::string& phi, const std::string& more = "") {
    ASSERT_EQ(load_objects(name + " spherical_cut (coor_sys: ref(cs), theta_range: struct(" + theta +
                           "), phi_range: struct(" + phi + "), file_name: \"" + path(name + ".cut") + "\"" + more + ")"),
              0)
        << terminal();
  }
  // Writes the stored pattern as a text cut file: theta from t0 in steps dt, cuts at the phis.
  void stored(const std::string& name, double t0, double dt, int n, const std::vector<double>& phis, int pol = 3,
              bool swap = false) {
    std::string s;
    for (double phi : phis) {
      s += "pattern\n" + safe_write(t0, dt, n, phi, pol, 1, 2) + "\n";
      for (int i = 0; i < n; ++i) {
        const double t = t0 + i * dt;
        const C a = swap ? cx(t, phi) : co(t, phi), b = swap ? co(t, phi) : cx(t, phi);
        core::append_e(s, a.real(), 18, 10);
        core::append_e(s, a.imag(), 18, 10);
        core::append_e(s, b.real(), 18, 10);
        core::append_e(s, b.imag(), 18, 10);
        s += "\n";
      }
    }
    std::ofstream(path(name + ".cut")) << s;
  }
  // Values of a text cut file: per cut its points' two components.
  std::vector<std::vector<std::array<C, 2>>> values(const std::string& name) {
    std::istringstream in(read_text(dir_ / (name + ".cut")));
    std::vector<std::vector<std::array<C, 2>>> cuts;
    std::string comment, header;
    while (std::getline(in, comment) && std::getline(in, header)) {
      std::istringstream h(header);
      double start, step;
      int n;
      h >> start >> step >> n;
      std::vector<std::array<C, 2>> v(n);
      for (int i = 0; i < n; ++i) {
        std::string line;
        std::getline(in, line);
        std::istringstream l(line);
        double a, b, c, d;
        l >> a >> b >> c >> d;
        v[i] = {C(a, b), C(c, d)};
      }
      cuts.push_back(v);
    }
    return cuts;
  }
  int run(const std::string& target, const std::string& pattern, C factor, const std::string& word) {
    return cut_get_pattern(number_of(target), "spherical_cut", slot_of(target), number_of(pattern), factor, word);
  }
  fs::path dir_;
};

TEST_F(CutPattern, InterpolatorReproducesPolynomials) {
  // Rows: samples of p(x) at x = 0..n-1, evaluation points; Catmull-Rom and
  // the end quadratics are exact for polynomials up to degree 2.
  auto p = [](double x) { return C(1 + 2 * x - 0.5 * x * x, 3 - x); };
  for (int n : {3, 4, 7}) {
    std::vector<core::CVec3> f(n);
    for (int i = 0; i < n; ++i) f[i] = {p(i), 2.0 * p(i), C()};
    for (double x : {0.0, 0.3, 1.0, 1.7, n - 2.5, n - 1.2, n - 1.0}) {
      core::CVec3 r;
      int status = 0;
      std::string message;
      cubice_array("off", f, n, x, r, status, message);
      // Tolerance: a few roundings of O(10) terms.
      EXPECT_NEAR(std::abs(r[0] - p(x)), 0.0, 1e-13) << n << " " << x;
      EXPECT_NEAR(std::abs(r[1] - 2.0 * p(x)), 0.0, 1e-13) << n << " " << x;
    }
    core::CVec3 r{C(9), C(9), C(9)};
    int status = 0;
    std::string message;
    cubice_array("off", f, n, n - 1 + 1e-6, r, status, message);
    EXPECT_EQ(r[0], C());  // beyond the last sample
    cubice_array("off", f, n, n - 1.0, r, status, message);
    EXPECT_EQ(r[0], f[n - 1][0]);
  }
  std::vector<core::CVec3> two{{C(1), C(), C()}, {C(3), C(), C()}};
  core::CVec3 r;
  int status = 0;
  std::string message;
  cubice_array("off", two, 2, 0.25, r, status, message);
  EXPECT_EQ(r[0], C(1.5));
  cubice_array("on", two, 0, 0.0, r, status, message);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(message, "No sampling points");
}

TEST_F(CutPattern, HeaderLineWidths) {
  EXPECT_EQ(safe_write(0, 1.25, 9999, 90, 3, 1, 2),
            "  0.0000000000E+00  0.1250000000E+01 9999  0.9000000000E+02    3    1    2");
  EXPECT_EQ(safe_write(0, 1.25, 10000, 90, 3, 1, 2),
            "  0.0000000000E+00  0.1250000000E+01       10000  0.9000000000E+02    3    1    2");
}

// A stored header whose integer fields hold numbers beyond the int range is
// no header (those numbers were cast to integers, undefined behaviour); a
// whole-number header reads as written.
TEST_F(CutPattern, HeaderNumbersBeyondTheIntRangeAreNoHeader) {
  struct Row {
    const char* line;
    bool read;
  } rows[] = {{" 0.0 1.25 5 90.0 3 1 2", true},
              {" 0.0 1.25 1E+300 90.0 3 1 2", false},
              {" 0.0 1.25 5 90.0 -1E+300 1 2", false},
              {" 0.0 1.25 5 90.0 3 1E+19 2", false},
              {" 0.0 1.25 5 90.0 3 1 -9.3E+18", false}};
  for (const Row& row : rows) {
    double v[7] = {};
    EXPECT_EQ(cut_header_numbers(row.line, v), row.read) << row.line;
    if (row.read) EXPECT_EQ(v[2], 5.0);
  }
}

TEST_F(CutPattern, IdenticalAndFinerTargets) {
  cut("pat", "start: 0, end: 180, np: 37", "start: 0, end: 90, np: 2");
  stored("pat", 0, 5, 37, {0, 90});
  cut("same", "start: 0, end: 180, np: 37", "start: 0, end: 90, np: 2");
  ASSERT_EQ(run("same", "pat", C(1, 0), "get"), 0) << terminal();
  EXPECT_EQ(values("same"), values("pat"));  // at the samples themselves: the stored values
  cut("fine", "start: 0, end: 180, np: 145", "start: 0, end: 90, np: 2");
  ASSERT_EQ(run("fine", "pat", C(2, 0), "get"), 0) << terminal();
  const auto v = values("fine");
  ASSERT_EQ(v.size(), 2u);
  // Interpolation error bound h^3 max|f'''| (a bound of the cubic and the end
  // quadratics): h = 5 deg; |co'''| <= (1 + 4) (1 + phi/90), |cx'''| <= 0.25.
  const double h = 5 * kDeg;
  for (int k = 0; k < 2; ++k) {
    const double phi = 90.0 * k;
    for (int i = 0; i < 145; ++i) {
      const double t = 1.25 * i;
      EXPECT_NEAR(std::abs(v[k][i][0] - 2.0 * co(t, phi)), 0.0, 2 * std::pow(h, 3) * 5 * (1 + phi / 90)) << i;
      EXPECT_NEAR(std::abs(v[k][i][1] - 2.0 * cx(t, phi)), 0.0, 2 * std::pow(h, 3) * 0.25) << i;
    }
  }
  EXPECT_THAT(result(), HasSubstr(" Phi angle :   90.00000 deg."));
}

TEST_F(CutPattern, FeedPatternWrittenByGetField) {
  ASSERT_EQ(load_objects("f1 frequency (frequency_list: sequence(10 GHz))\n"
                         "feed simple_tapered_pattern (frequency: ref(f1), coor_sys: ref(cs), taper_angle: 30, "
                         "taper: sequence(-12, -12), polarisation: linear_x)"),
            0)
      << terminal();
  cut("pat", "start: -180, end: 180, np: 145", "start: 0, end: 90, np: 2");
  ASSERT_EQ(get_field(number_of("pat"), number_of("feed"), C(1, 0), false), 0) << terminal();
  // Onto identical cuts: the samples themselves, to the file's precision.
  cut("same", "start: -180, end: 180, np: 145", "start: 0, end: 90, np: 2");
  ASSERT_EQ(run("same", "pat", C(1, 0), "get"), 0) << terminal();
  EXPECT_EQ(values("same"), values("pat"));
  // Onto cuts four times finer: the feed's co-polar pattern A(|theta|) =
  // a0 10^(-12/20 (theta / 30 deg)^2), cross-polar 0, within h^3 max|A'''|
  // (h the stored step), max|A'''| taken here by differences of A.
  cut("fine", "start: -180, end: 180, np: 577", "start: 0, end: 90, np: 2");
  ASSERT_EQ(run("fine", "pat", C(1, 0), "get"), 0) << terminal();
  const auto stored_values = values("pat");
  const double a0 = stored_values[0][72][0].real();
  auto a = [a0](double t) { return a0 * std::pow(10.0, -12.0 / 20.0 * (t / (30 * kDeg)) * (t / (30 * kDeg))); };
  const double h = 2.5 * kDeg, e = 1e-3;
  double m3 = 0;
  for (double t = -M_PI; t <= M_PI; t += 1e-3) {
    m3 = std::max(m3, std::fabs(a(t + 2 * e) - 2 * a(t + e) + 2 * a(t - e) - a(t - 2 * e)) / (2 * e * e * e));
  }
  const double bound = std::pow(h, 3) * m3;
  ASSERT_LT(bound, 0.01 * a0);  // small against the pattern: the comparison means something
  const auto v = values("fine");
  ASSERT_EQ(v.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 577; ++i) {
      const double t = (-180 + 0.625 * i) * kDeg;
      EXPECT_NEAR(std::abs(v[k][i][0] - a(std::fabs(t))), 0.0, bound) << k << " " << i;
      EXPECT_NEAR(std::abs(v[k][i][1]), 0.0, bound) << k << " " << i;
    }
  }
}

TEST_F(CutPattern, ReaderWarningsAndStoredCodes) {
  cut("pat", "start: 0, end: 180, np: 37", "start: 0, end: 90, np: 2");
  cut("tgt", "start: 0, end: 180, np: 37", "start: 0, end: 90, np: 2");
  // The second stored cut lies 1e-6 deg off the target's and has its
  // polarisation code written negative: a warning, and the cut is used.
  stored("pat", 0, 5, 37, {0, 90.000001});
  std::string text = read_text(dir_ / "pat.cut");
  const std::string second = safe_write(0, 5, 37, 90.000001, 3, 1, 2);
  text.replace(text.find(second), second.size(), safe_write(0, 5, 37, 90.000001, -3, 1, 2));
  std::ofstream(path("pat.cut")) << text;
  ASSERT_EQ(run("tgt", "pat", C(1, 0), "get"), 0) << terminal();
  EXPECT_THAT(terminal(), HasSubstr("Different cuts in file"));
  EXPECT_NEAR(std::abs(values("tgt")[1][4][0] - co(20, 90.000001)), 0.0, 1e-9);
  // A pattern object written as EDX cannot be read.
  field_storage_record_at(slot_of("pat"))->format_code = kFormatEdx;
  EXPECT_EQ(run("tgt", "pat", C(1, 0), "get"), 1);
  const std::string out = terminal();
  EXPECT_THAT(out, HasSubstr("EDI formatted files can not be used in get_pattern"));
  EXPECT_EQ(core::kal_unit_of_file(path("pat.cut")), -1);
}

TEST_F(CutPattern, CombiningWords) {
  cut("pat", "start: 0, end: 180, np: 37", "start: 0, end: 90, np: 2");
  stored("pat", 0, 5, 37, {0, 90});
  cut("tgt", "start: 0, end: 180, np: 37", "start: 0, end: 90, np: 2");
  ASSERT_EQ(run("tgt", "pat", C(1, 0), "get"), 0);
  const auto once = values("tgt");
  ASSERT_EQ(run("tgt", "pat", C(1, 0), "add"), 0) << terminal();
  const auto twice = values("tgt");
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 37; ++i) {
      // Tolerance: two values rounded to 10 digits.
      EXPECT_NEAR(std::abs(twice[k][i][0] - 2.0 * once[k][i][0]), 0.0, 1e-9);
    }
  }
  ASSERT_EQ(run("tgt", "pat", C(-1, 0), "subtract"), 0) << terminal();
  const auto restored = values("tgt");
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 37; ++i) EXPECT_NEAR(std::abs(restored[k][i][0] - once[k][i][0]), 0.0, 1e-9);
  }
  // A pattern that covers theta 0..90 only: "replace" keeps the old values beyond it.
  cut("half", "start: 0, end: 90, np: 19", "start: 0, end: 90, np: 2");
  stored("half", 0, 5, 19, {0, 90});
  const auto before = values("tgt");
  ASSERT_EQ(run("tgt", "half", C(0, 1), "replace"), 0) << terminal();
  const auto replaced = values("tgt");
  for (int i = 0; i < 37; ++i) {
    if (i <= 18) {
      EXPECT_NEAR(std::abs(replaced[1][i][0] - C(0, 1) * once[1][i][0]), 0.0, 1e-9) << i;
    } else {
      EXPECT_EQ(replaced[1][i], before[1][i]) << i;
    }
  }
  // An unknown word adds: outside the pattern the old values stay.
  ASSERT_EQ(run("tgt", "half", C(1, 0), "merge"), 0);
  EXPECT_EQ(values("tgt")[0][30], replaced[0][30]);
}

TEST_F(CutPattern, ChangeOfPolarisationKeepsThePower) {
  cut("pat", "start: 0, end: 180, np: 37", "start: 0, end: 90, np: 2", ", polarisation: theta_phi");
  stored("pat", 0, 5, 37, {0, 90}, 1);
  cut("lin", "start: 0, end: 180, np: 37", "start: 0, end: 90, np: 2", ", polarisation: linear");
  ASSERT_EQ(run("lin", "pat", C(1, 0), "get"), 0) << terminal();
  const auto v = values("lin");
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 37; ++i) {
      const double t = 5.0 * i, phi = 90.0 * k;
      const double power = std::norm(co(t, phi)) + std::norm(cx(t, phi));
      // Tolerance: the stored and the written values are each rounded to 10
      // significant digits (about 1e-10 relative on a squared magnitude),
      // twice, over components the conversion mixes: 1e-9 relative.
      EXPECT_NEAR(std::norm(v[k][i][0]) + std::norm(v[k][i][1]), power, 1e-9 * power) << k << " " << i;
    }
  }
  // A stored code of 5 cannot be converted.
  stored("pat", 0, 5, 37, {0, 90}, 5);
  field_storage_record_at(slot_of("pat"))->polarisation_code = 5;
  EXPECT_EQ(run("lin", "pat", C(1, 0), "get"), 1);
  EXPECT_THAT(terminal(), HasSubstr("Wrong polarisation in file"));
}

TEST_F(CutPattern, RefusalsLeaveTheOldTarget) {
  cut("pat", "start: 0, end: 180, np: 37", "start: 0, end: 90, np: 2");
  stored("pat", 0, 5, 37, {0});  // one cut: the second is missing
  cut("tgt", "start: 0, end: 180, np: 37", "start: 0, end: 90, np: 2");
  std::ofstream(path("tgt.cut")) << "old contents\n";
  // Rows: the change before the call, the refusal.
  EXPECT_EQ(run("tgt", "pat", C(1, 0), "get"), 1);
  EXPECT_THAT(terminal(), HasSubstr("Error in PATTERN_CUT"));
  EXPECT_EQ(read_text(dir_ / "tgt.cut"), "old contents\n");
  EXPECT_EQ(core::kal_unit_of_file(path("pat.cut")), -1);
  int left = 0;
  for (const auto& e : fs::directory_iterator(dir_)) left += e.path().extension() != ".cut";
  EXPECT_EQ(left, 0);  // no copy left beside the target

  ASSERT_EQ(load_objects("grid_pattern spherical_grid (coor_sys: ref(cs))"), 0);
  EXPECT_EQ(cut_get_pattern(number_of("tgt"), "spherical_cut", slot_of("tgt"), number_of("grid_pattern"), 1.0, "get"), 1);
  EXPECT_THAT(terminal(), HasSubstr("The input and output storage must be of the same class"));

  FieldStorageRecord& t = *field_storage_record_at(slot_of("tgt"));
  t.file_form = "unformatted_double";
  EXPECT_EQ(run("tgt", "pat", C(1, 0), "get"), 1);
  EXPECT_THAT(terminal(), HasSubstr("gives no cut pattern output"));
  t.file_form = "formatted";
  t.output_file = " ";
  EXPECT_EQ(run("tgt", "pat", C(1, 0), "get"), 1);
  EXPECT_THAT(terminal(), HasSubstr("File name must be specified"));

  // Another process rank does nothing.
  core::this_cpu = 1;
  EXPECT_EQ(run("tgt", "pat", C(1, 0), "get"), 0);
  EXPECT_EQ(terminal(), "");
}

TEST_F(CutPattern, SinglePrecisionTargetCombines) {
  cut("pat", "start: 0, end: 180, np: 37", "start: 0, end: 90, np: 2");
  stored("pat", 0, 5, 37, {0, 90});
  cut("bin", "start: 0, end: 180, np: 37", "start: 0, end: 90, np: 2");
  field_storage_record_at(slot_of("bin"))->file_form = "unformatted_single";
  ASSERT_EQ(run("bin", "pat", C(1, 0), "get"), 0) << terminal();
  const std::string once = read_text(dir_ / "bin.cut");
  EXPECT_EQ(once.size(), 2 * (72 + 28 + 37 * 16u));
  // The copy of the single-precision target is read back in single precision.
  ASSERT_EQ(run("bin", "pat", C(1, 0), "add"), 0) << terminal();
  ASSERT_EQ(run("bin", "pat", C(-1, 0), "subtract"), 0) << terminal();
  const std::string back = read_text(dir_ / "bin.cut");
  ASSERT_EQ(back.size(), once.size());
  // Values of 2 a - a in single precision: equal to a within its rounding.
  const float* a = reinterpret_cast<const float*>(once.data() + 100);
  const float* b = reinterpret_cast<const float*>(back.data() + 100);
  for (int i = 0; i < 4 * 37; ++i) EXPECT_NEAR(a[i], b[i], 1e-6f * (1 + std::fabs(a[i]))) << i;
}

}  // namespace
}  // namespace vexil::fieldout::test
