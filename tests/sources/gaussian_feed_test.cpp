// The Gaussian beam through the feed definition: kb, N and the diameter of a
// worked taper, the radiated power by an independent quadrature, the series
// and closed forms of N, the complex-source near field on the axis against
// its closed form and far away against the far form, the polarisations, and
// the set's checks.
#include "sources/gaussian_feed.hpp"

#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <vector>

#include "numlib/quadrature.hpp"
#include "objman/obj_table.hpp"
#include "sources/feed_pattern.hpp"
#include "sources/source.hpp"
#include "sources_support.hpp"

namespace vexil::sources::test {
namespace {

using ::testing::HasSubstr;
using C = std::complex<double>;
using V = std::array<C, 3>;
constexpr double kDeg = M_PI / 180;

constexpr char kModel[] =
    "f10 frequency (frequency_list: sequence(10 GHz))\n"
    "cs coor_sys ()\n";

std::string beam(const std::string& name, const std::string& more) {
  return name + " gaussian_beam_pattern (frequency: ref(f10), coor_sys: ref(cs), " + more + ")";
}

class GaussianFeed : public SourcesTest {
 protected:
  void SetUp() override {
    SourcesTest::SetUp();
    ASSERT_EQ(load_objects(kModel), 0) << terminal();
  }
  V calc(const std::string& name, double kr, double theta, double phi, int near_far, V* h_out = nullptr) {
    C e[3], h[3];
    PatternFault fault;
    EXPECT_EQ(feed_definition_calc(number_of(name), number_of("f10"), 1, kr, theta, phi, near_far, 3, e, h, fault), 0)
        << (fault.text ? fault.text : "");
    if (h_out != nullptr) *h_out = {h[0], h[1], h[2]};
    return {e[0], e[1], e[2]};
  }
  const GausRecord& gaus(const std::string& name) { return *feed_def_record_of(number_of(name))->gaus; }
};

double max_diff(const V& a, const V& b) {
  double d = 0.0;
  for (int j = 0; j < 3; ++j) d = std::max(d, std::abs(a[j] - b[j]));
  return d;
}

TEST_F(GaussianFeed, WorkedTaperGivesKbNormDiameterAndTheTaper) {
  ASSERT_EQ(load_objects(beam("g", "taper_angle: 10, taper: -10")), 0) << terminal();
  EXPECT_THAT(result(), HasSubstr("  The imaginary displacement along the negative z-axis\n    is   11.9811 wavelengths\n"));
  const GausRecord& g = gaus("g");
  EXPECT_NEAR(g.kb, 75.279676, 5e-7);
  EXPECT_NEAR(g.kb / (2 * M_PI), 11.981132, 5e-7);
  EXPECT_NEAR(g.norm, 8.705248, 5e-7);
  EXPECT_NEAR(feed_def_record_of(number_of("g"))->diameter_wavelengths, 6.7016, 5e-5);
  EXPECT_FALSE(feed_def_record_of(number_of("g"))->frequency_dependent);
  // 10 dB down at 10 degrees, in both principal planes.
  const double on_axis = std::abs(calc("g", 1, 0, 0, kFarField)[1]);
  EXPECT_NEAR(20 * std::log10(std::abs(calc("g", 1, 10 * kDeg, 0, kFarField)[1]) / on_axis), -10, 1e-10);
  EXPECT_NEAR(20 * std::log10(std::abs(calc("g", 1, 10 * kDeg, M_PI / 2, kFarField)[2]) / on_axis), -10, 1e-10);
  core::Vec3 centre{1, 1, 1};
  ASSERT_EQ(feed_def_phase_centre(number_of("g"), number_of("f10"), 1, centre), 0);
  EXPECT_EQ(centre, (core::Vec3{0, 0, 0}));
}

TEST_F(GaussianFeed, RadiatedPowerIsFourPi) {
  ASSERT_EQ(load_objects(beam("narrow", "taper_angle: 10, taper: -10") + "\n" +
                         beam("wide", "taper_angle: 60, taper: -3, polarisation: rhc") + "\n" +
                         beam("flat", "taper_angle: 40, taper: 0, polarisation: linear_y")),
            0)
      << terminal();
  EXPECT_LT(gaus("flat").kb, 0.0);  // 0 dB: the exponential undoes (1 + cos)/2
  for (const char* name : {"narrow", "wide", "flat"}) {
    // Gauss-Legendre on three panels in theta, equal steps in phi (|E|^2
    // holds phi orders up to 2).
    constexpr int kTheta = 64, kPhi = 8;
    std::vector<double> x(kTheta), w(kTheta);
    double total = 0.0;
    for (auto [a, b] : {std::pair{0.0, 0.3}, std::pair{0.3, 1.2}, std::pair{1.2, M_PI}}) {
      numlib::grule_interval(kTheta, a, b, x.data(), w.data());
      for (int i = 0; i < kTheta; ++i) {
        for (int j = 0; j < kPhi; ++j) {
          const V e = calc(name, 1, x[i], 2 * M_PI * j / kPhi, kFarField);
          total += w[i] * std::sin(x[i]) * (std::norm(e[1]) + std::norm(e[2])) * 2 * M_PI / kPhi;
        }
      }
    }
    EXPECT_NEAR(total / (4 * M_PI), 1.0, 1e-6) << name;
  }
}

TEST_F(GaussianFeed, SeriesAndClosedFormOfTheNormAgree) {
  // The series is first order in kb: at |kb| = 0.01 the two forms differ by
  // about 4e-5.
  for (double kb : {0.01, -0.01}) {
    const double below = gaussian_feed_norm(kb * (1 - 1e-9)), above = gaussian_feed_norm(kb * (1 + 1e-9));
    EXPECT_NEAR(below / above, 1.0, 1e-4) << kb;
  }
  // The closed form against the power integral of the pattern, done here:
  // 2 pi int (1 + cos)^2 e^{2 kb (cos - 1)} sin = 4 pi / N^2.
  for (double kb : {0.5, 3.0, 40.0}) {
    std::vector<double> x(96), w(96);
    numlib::grule_interval(96, -1.0, 1.0, x.data(), w.data());
    double integral = 0.0;
    for (int i = 0; i < 96; ++i) integral += w[i] * (1 + x[i]) * (1 + x[i]) * std::exp(2 * kb * (x[i] - 1));
    EXPECT_NEAR(gaussian_feed_norm(kb), std::sqrt(2.0 / integral), 1e-10 * gaussian_feed_norm(kb)) << kb;
  }
}

TEST_F(GaussianFeed, NearFieldOnTheAxisAndFarAway) {
  ASSERT_EQ(load_objects(beam("g", "taper_angle: 30, taper: -10")), 0) << terminal();
  const double kb = gaus("g").kb, n = gaus("g").norm;
  ASSERT_GT(kb, 1.0);
  for (double kr : {0.3, 2.0, 25.0}) {
    // In front: R = kr + j kb, u = z: E = -N kr/R (2 + 2x + x^2) x-hat, x = 1/(jR).
    const C r(kr, kb), x = 1.0 / (C(0, 1) * r);
    const C front = -n * kr / r * (2.0 + 2.0 * x + x * x);
    V e = calc("g", kr, 0, 0, kNearField);
    EXPECT_LT(std::abs(e[1] - front), 1e-12 * std::abs(front)) << kr;
    EXPECT_LT(std::abs(e[0]) + std::abs(e[2]), 1e-12 * std::abs(front)) << kr;
    // Behind: R = kr - j kb, u = -z: E = -N e^{-2kb} kr/R x^2 x-hat, and
    // theta-hat is -x-hat there.
    const C rb(kr, -kb), xb = 1.0 / (C(0, 1) * rb);
    const C back = -n * std::exp(-2 * kb) * kr / rb * xb * xb;
    e = calc("g", kr, M_PI, 0, kNearField);
    EXPECT_LT(std::abs(-e[1] - back), 1e-12 * std::abs(back)) << kr;
  }
  // Far away the near field is the far form (relative to the peak).
  const double peak = std::abs(calc("g", 1, 0, 0, kFarField)[1]);
  for (auto [theta, phi] : {std::pair{0.0, 0.0}, std::pair{0.3, 0.7}, std::pair{1.2, -2.0}, std::pair{2.8, 2.5}}) {
    V hn, hf;
    const V en = calc("g", 1e4, theta, phi, kNearField, &hn), ef = calc("g", 1e4, theta, phi, kFarField, &hf);
    EXPECT_LT(max_diff(en, ef), 1e-3 * peak) << theta << " " << phi;
    EXPECT_LT(max_diff(hn, hf), 1e-3 * peak) << theta << " " << phi;
  }
  // Inside the disc of radius b at z = 0: R is j sqrt(kb^2 - kr^2) and the
  // field stays finite.
  const V disc = calc("g", 0.5 * kb, M_PI / 2, 0.4, kNearField);
  for (const C& c : disc) EXPECT_TRUE(std::isfinite(c.real()) && std::isfinite(c.imag()));
}

TEST_F(GaussianFeed, PolarisationsOnTheAxis) {
  ASSERT_EQ(load_objects(beam("lx", "taper_angle: 20, taper: -12") + "\n" +
                         beam("ly", "taper_angle: 20, taper: -12, polarisation: linear_y") + "\n" +
                         beam("rc", "taper_angle: 20, taper: -12, polarisation: RHC") + "\n" +
                         beam("lc", "taper_angle: 20, taper: -12, polarisation: lhc")),
            0)
      << terminal();
  const double a = -2 * gaus("lx").norm;  // on-axis x-polarised E_x
  const double r = std::sqrt(0.5);
  struct Row { const char* name; C ex, ey; } rows[] = {
      {"lx", a, 0}, {"ly", 0, a}, {"rc", a * r, C(0, -a * r)}, {"lc", a * r, C(0, a * r)}};
  for (const Row& row : rows) {
    for (int code : {kFarField, kNearField}) {
      // On the axis at phi = 0, theta-hat is x-hat and phi-hat is y-hat; the
      // near value is taken far away.
      const V e = calc(row.name, 1e9, 0, 0, code);
      EXPECT_LT(std::abs(e[1] - row.ex) + std::abs(e[2] - row.ey), 1e-7 * std::abs(a)) << row.name << " " << code;
    }
  }
}

TEST_F(GaussianFeed, SetChecks) {
  struct Row { const char* text; const char* message; } rows[] = {
      {"lbad gaussian_beam_pattern (frequency: ref(f10), coor_sys: ref(cs), taper_angle: 0, taper: -10)",
       "Taper angle must be greater than zero in object:"},
      {"lbad gaussian_beam_pattern (frequency: ref(f10), coor_sys: ref(cs), taper_angle: 180, taper: -10)",
       "Taper angle must be less than 180 in object:"},
      {"lbad gaussian_beam_pattern (frequency: ref(f10), coor_sys: ref(cs), taper_angle: 10, taper: -10,"
       " polarisation: slant)",
       "Wrong polarisation definition"},
      // A beam without a frequency fails its set.
      {"lbad gaussian_beam_pattern (coor_sys: ref(cs), taper_angle: 10, taper: -10)",
       "Frequency object must be specified"},
  };
  for (const Row& row : rows) {
    source_reset_records();
    EXPECT_EQ(load_objects(row.text), 1) << row.text;
    EXPECT_THAT(terminal(), HasSubstr(row.message)) << row.text;
    bool complete = true;
    objman::om_is_complete(number_of("lbad"), complete);
    EXPECT_FALSE(complete) << row.text;
    ASSERT_EQ(send("lbad", "delete"), 0) << terminal();
  }
  // A positive taper is kept with a warning; kb then is below that of 0 dB.
  ASSERT_EQ(load_objects(beam("up", "taper_angle: 40, taper: 2") + "\n" + beam("flat", "taper_angle: 40, taper: 0")),
            0)
      << terminal();
  EXPECT_THAT(terminal(), HasSubstr("A positive taper value leads to a beam with increasing off-axis amplitude"));
  EXPECT_LT(gaus("up").kb, gaus("flat").kb);
  // Samples: the truncation of half the diameter, as for the tapered pattern.
  int slot = 0;
  source_record_of(number_of("flat"), slot);
  int nt = 0, np = 0;
  ASSERT_EQ(feed_definition_sample(slot, number_of("f10"), 1, nt, np), 0);
  EXPECT_EQ(np, 4);
  EXPECT_GE(nt, 4);
}

}  // namespace
}  // namespace vexil::sources::test
