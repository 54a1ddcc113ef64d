// The simple tapered pattern through the feed definition: taper levels, the
// radiated power by an independent Gauss-Legendre quadrature (not the code's
// Romberg), polarisation and cross-polar forms, exact zeros, far_forced and
// ground plane, the kind's set checks.
#include "sources/standard_feed.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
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

constexpr char kModel[] =
    "f10 frequency (frequency_list: sequence(10 GHz, 20 GHz))\n"
    "cs coor_sys ()\n";

std::string feed(const std::string& name, const std::string& more) {
  return name + " simple_tapered_pattern (frequency: ref(f10), coor_sys: ref(cs), " + more + ")";
}

class TaperedFeed : public SourcesTest {
 protected:
  void SetUp() override {
    SourcesTest::SetUp();
    ASSERT_EQ(load_objects(kModel), 0);
  }
  // The pattern (E_r, E_theta, E_phi) of a feed at theta, phi (far-field form).
  std::array<C, 3> pattern(const std::string& name, double theta, double phi) {
    std::complex<double> e[3], h[3];
    PatternFault fault;
    EXPECT_EQ(feed_definition_calc(number_of(name), number_of("f10"), 1, 1e10, theta, phi, kFarField, 3, e, h, fault),
              0) << (fault.text ? fault.text : "");
    // H is r x E in the far field.
    EXPECT_EQ(h[1], -e[2]);
    EXPECT_EQ(h[2], e[1]);
    return {e[0], e[1], e[2]};
  }
  // Radiated power over the sphere, Gauss-Legendre in theta (two panels split
  // at split) and equal steps in phi.
  double power(const std::string& name, double split = M_PI / 2) {
    constexpr int kTheta = 96;
    constexpr int kPhi = 16;  // the pattern holds phi orders 0 and 2 in |E|^2: exact
    std::vector<double> x(kTheta), w(kTheta);
    double total = 0.0;
    for (auto [a, b] : {std::pair{0.0, split}, std::pair{split, M_PI}}) {
      numlib::grule_interval(kTheta, a, b, x.data(), w.data());
      for (int i = 0; i < kTheta; ++i) {
        double ring = 0.0;
        for (int j = 0; j < kPhi; ++j) {
          const auto e = pattern(name, x[i], 2 * M_PI * j / kPhi);
          ring += std::norm(e[1]) + std::norm(e[2]);
        }
        total += w[i] * std::sin(x[i]) * ring * 2 * M_PI / kPhi;
      }
    }
    return total;
  }
  const StanRecord& stan(const std::string& name) {
    return *feed_def_record_of(number_of(name))->stan;
  }
};

double db(double ratio) { return 20.0 * std::log10(ratio); }

TEST_F(TaperedFeed, TaperLevelsAndRadiatedPower) {
  // Rows: taper angle, zx and zy tapers, ground plane, split of the quadrature,
  // cross-polar level and phase (none when the level is 1). The cross-polar
  // component adds |X|^2 of the co-polar power, so a level away from 0 dB
  // tells |X|^2 from |X|.
  struct Row { double angle, tzx, tzy; const char* ground; double split, xp_db, xp_phase; } rows[] = {
      {20, -10, -10, "off", M_PI / 2, 1, 0},
      {12, -8, -15, "off", M_PI / 2, 1, 0},
      {30, 0, 0, "off", M_PI / 2, 1, 0},        // 0 dB: radiates over the whole sphere (mended)
      {30, 3, -2, "off", M_PI / 2, 1, 0},       // a rising plane: whole sphere as well
      {30, 0, 0, "on", kThetaMaxGround, 1, 0},  // ground plane: the half space up to theta_max
      {60, -20, -20, "on", kThetaMaxGround, 1, 0},
      {20, -10, -10, "off", M_PI / 2, -10, 30},
      {12, -8, -15, "off", M_PI / 2, -3, 90},
      {60, -20, -20, "on", kThetaMaxGround, -20, -45},
  };
  int n = 0;
  for (const Row& row : rows) {
    const std::string name = "t" + std::to_string(++n);
    char more[200];
    std::snprintf(more, sizeof more, "taper_angle: %g, taper: sequence(%g, %g), ground_plane: %s", row.angle,
                  row.tzx, row.tzy, row.ground);
    if (row.xp_db != 1) {
      std::snprintf(more + std::strlen(more), sizeof more - std::strlen(more), ", cross_polar: sequence(%g, %g)",
                    row.xp_db, row.xp_phase);
    }
    ASSERT_EQ(load_objects(feed(name, more)), 0) << terminal();
    const double t = row.angle * M_PI / 180;
    // Exactly the taper at theta_t in both principal planes (rounding only).
    EXPECT_NEAR(db(std::abs(pattern(name, t, 0)[1]) / std::abs(pattern(name, 0, 0)[1])), row.tzx, 1e-12) << name;
    EXPECT_NEAR(db(std::abs(pattern(name, t, M_PI / 2)[2]) / std::abs(pattern(name, 0, M_PI / 2)[2])), row.tzy,
                1e-12) << name;
    // 4 pi within 2e-4: the normalisation integral is a Romberg of tolerance 1e-4
    // and stops where the slower plane is 40 dB down.
    EXPECT_NEAR(power(name, row.split) / (4 * M_PI), 1.0, 2e-4) << name;
  }
}

TEST_F(TaperedFeed, PolarisationsAndCrossPolar) {
  ASSERT_EQ(load_objects(feed("lx", "taper_angle: 20, taper: sequence(-10, -10)") + "\n" +
                         feed("rc", "taper_angle: 20, taper: sequence(-10, -10), polarisation: RHC") + "\n" +
                         feed("xp", "taper_angle: 20, taper: sequence(-10, -10), cross_polar: sequence(0, 0)") +
                         "\n" + feed("ly", "taper_angle: 20, taper: sequence(-6, -14), polarisation: linear_y")),
            0) << terminal();
  // rhc on the axis: E_theta = A, E_phi = -jA.
  const auto r = pattern("rc", 0, 0);
  const double a = stan("rc").norm;
  EXPECT_EQ(r[1], C(a, 0));
  EXPECT_EQ(r[2], C(0, -a));
  EXPECT_EQ(r[0], C(0, 0));
  // Linear against circular: the norm differs by sqrt(2).
  EXPECT_NEAR(stan("lx").norm / stan("rc").norm, std::sqrt(2.0), 1e-15);
  // Cross-polar 0 dB, phase 0, equal tapers: E_theta = A(c + s), E_phi = A(c - s).
  for (double phi : {0.3, 1.1, 2.5, -0.7}) {
    const double theta = 0.25;
    const auto e = pattern("xp", theta, phi);
    const double amp = stan("xp").norm * std::pow(10.0, -10.0 / 20.0 * (theta / (20 * M_PI / 180)) * (theta / (20 * M_PI / 180)));
    EXPECT_NEAR(std::abs(e[1] - amp * (std::cos(phi) + std::sin(phi))), 0.0, 1e-14) << phi;
    EXPECT_NEAR(std::abs(e[2] - amp * (std::cos(phi) - std::sin(phi))), 0.0, 1e-14) << phi;
  }
  // With a 0 dB cross-polar the power doubles before the norm: half the norm^2.
  EXPECT_NEAR(stan("xp").norm / stan("lx").norm, 1.0 / std::sqrt(2.0), 1e-15);
  // linear_y: at phi = 90 E_theta falls with the zy taper, at phi = 0 E_phi with the zx one.
  const double t = 20 * M_PI / 180;
  EXPECT_NEAR(db(std::abs(pattern("ly", t, M_PI / 2)[1]) / std::abs(pattern("ly", 0, M_PI / 2)[1])), -14, 1e-12);
  EXPECT_NEAR(db(std::abs(pattern("ly", t, 0)[2]) / std::abs(pattern("ly", 0, 0)[2])), -6, 1e-12);
}

TEST_F(TaperedFeed, SteepPatternGivesExactZerosAndThetaMaxCuts) {
  ASSERT_EQ(load_objects(feed("steep", "taper_angle: 5, taper: sequence(-100, -100)") + "\n" +
                         feed("gp", "taper_angle: 30, taper: sequence(-10, -10), ground_plane: on")),
            0);
  const auto e = pattern("steep", 1.2, 0.4);
  EXPECT_EQ(e[1], C(0, 0));
  EXPECT_EQ(e[2], C(0, 0));
  // Just beyond theta_max of the ground plane: exact zeros; just inside: not.
  EXPECT_EQ(pattern("gp", kThetaMaxGround * (1 + 1e-12), 0)[1], C(0, 0));
  EXPECT_NE(pattern("gp", kThetaMaxGround * (1 - 1e-12), 0)[1], C(0, 0));
  EXPECT_EQ(feed_def_record_of(number_of("gp"))->theta_max, kThetaMaxGround);
}

TEST_F(TaperedFeed, SetChecksAndCompleteness) {
  struct Row { const char* more; const char* text; } rows[] = {
      {"taper_angle: 0, taper: sequence(-10, -10)", "Taper angle must be greater than zero in object:"},
      {"taper_angle: 180, taper: sequence(-10, -10)", "Taper angle must be lesser than 180 in object:"},
      {"taper_angle: 20, taper: sequence(-10, -10), polarisation: slant", "Wrong polarisation definition"},
      {"taper_angle: 20, taper: sequence(-10, -10), far_forced: maybe", "Wrong far_forced definition"},
      {"taper_angle: 20, taper: sequence(-10, -10), ground_plane: half", "Wrong ground plane definition"},
      {"taper_angle: 20, taper: sequence(-10)", "Object not set"},
  };
  for (const Row& row : rows) {
    source_reset_records();
    EXPECT_EQ(load_objects(feed("bad", row.more)), 1) << row.more;
    EXPECT_THAT(terminal(), HasSubstr(row.text)) << row.more;
    bool complete = true;
    objman::om_is_complete(number_of("bad"), complete);
    EXPECT_FALSE(complete) << row.more;
    ASSERT_EQ(send("bad", "delete"), 0) << terminal();
  }
  // 179.9 is accepted; without a taper the feed stays incomplete.
  ASSERT_EQ(load_objects(feed("wide", "taper_angle: 179.9, taper: sequence(-3, -3)")), 0) << terminal();
  ASSERT_EQ(load_objects(feed("half", "taper_angle: 20")), 0);
  bool complete = false;
  objman::om_is_complete(number_of("wide"), complete);
  EXPECT_TRUE(complete);
  objman::om_is_complete(number_of("half"), complete);
  EXPECT_FALSE(complete);
  // far_forced: "ON" is kept as "on"; "swe" asks for the expansion, and a later
  // set without far_forced keeps it asked for.
  ASSERT_EQ(load_objects(feed("ff", "taper_angle: 20, taper: sequence(-10, -10), far_forced: ON")), 0);
  EXPECT_EQ(feed_def_record_of(number_of("ff"))->far_forced, "on");
  ASSERT_EQ(load_objects("ff simple_tapered_pattern (far_forced: swe)"), 0);
  EXPECT_TRUE(feed_def_record_of(number_of("ff"))->expansion_requested);
  ASSERT_EQ(load_objects("ff simple_tapered_pattern (taper_angle: 21)"), 0);
  EXPECT_EQ(feed_def_record_of(number_of("ff"))->far_forced, "swe");
  EXPECT_TRUE(feed_def_record_of(number_of("ff"))->expansion_requested);
  ASSERT_EQ(load_objects("ff simple_tapered_pattern (far_forced: off)"), 0);
  EXPECT_EQ(feed_def_record_of(number_of("ff"))->far_forced, "off");
  EXPECT_FALSE(feed_def_record_of(number_of("ff"))->expansion_requested);
  // An old-generation feed (class "feed" itself) is created without a feed
  // definition; every set refuses it, so it never becomes complete.
  EXPECT_EQ(load_objects("old feed ()"), 1);
  EXPECT_THAT(terminal(), HasSubstr("Old VEXIL8 feed no longer supported"));
  objman::om_is_complete(number_of("old"), complete);
  EXPECT_FALSE(complete);
  EXPECT_EQ(feed_def_record_of(number_of("old")), nullptr);
  // An object of class feed_definition itself cannot be created.
  EXPECT_EQ(load_objects("fd feed_definition ()"), 1);
  EXPECT_THAT(terminal(), HasSubstr("Class name not found"));
}

TEST_F(TaperedFeed, DiameterSamplesAndSphere) {
  ASSERT_EQ(load_objects(feed("d", "taper_angle: 20, taper: sequence(-10, -12)") + "\n" +
                         feed("u", "taper_angle: 20, taper: sequence(0, 0)")),
            0);
  const FeedDefRecord& def = *feed_def_record_of(number_of("d"));
  const double expected = 0.36800000071525574 * std::sqrt(12.0) / std::sin(20 * M_PI / 180);
  EXPECT_DOUBLE_EQ(def.diameter_wavelengths, expected);
  EXPECT_EQ(feed_def_record_of(number_of("u"))->diameter_wavelengths, 1.0);
  const double lambda = kLight / 10e9;
  int status = 1;
  EXPECT_DOUBLE_EQ(feed_aperture_diameter(number_of("d"), number_of("f10"), 1, status), expected * lambda);
  EXPECT_EQ(status, 0);
  core::Vec3 centre{1, 1, 1};
  ASSERT_EQ(feed_def_phase_centre(number_of("d"), number_of("f10"), 1, centre), 0);
  EXPECT_EQ(centre, (core::Vec3{0, 0, 0}));
  // Samples of the uniform feed (diameter one wavelength): kr = pi,
  // N = ceil(pi + 10) = 14, n_theta = 15 -> 16 (made even), n_phi = 4. They
  // are the feed's own, also just after the wider feed d was evaluated.
  int slot = 0;
  source_record_of(number_of("u"), slot);
  std::complex<double> e[3], h[3];
  PatternFault fault;
  ASSERT_EQ(feed_definition_calc(number_of("d"), number_of("f10"), 1, 1.0, 0.0, 0.0, kFarField, 1, e, h, fault), 0);
  int nt = 0, np = 0;
  result();
  ASSERT_EQ(feed_definition_sample(slot, number_of("f10"), 1, nt, np), 0);
  EXPECT_EQ(nt, 16);
  EXPECT_EQ(np, 4);
  EXPECT_THAT(result(), HasSubstr("  Spherical wave expansion with sphere samples:\n     n_phi   = 4\n     n_theta = 16\n"));
  // Minimum sphere from the sampling rule: (n_theta - 1)/2 * lambda / pi.
  EXPECT_DOUBLE_EQ(feed_minimum_sphere_radius(number_of("u"), number_of("f10"), 1, status), 7.5 * lambda / M_PI);
}

}  // namespace
}  // namespace vexil::sources::test
