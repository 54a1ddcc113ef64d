// The fundamental-mode circular waveguide through the feed definition: the
// echo and mode tables, a mode below cut-off, the radiated power of the
// normalised pattern by an independent quadrature (polarisations, plain and
// flared, ground plane, mode power normalisation), the cut-off of the ground
// plane, the pattern of a plain aperture against the textbook TE11 form with
// the modal ratio at ka = 2, circular polarisation on the axis, the
// renormalisation after a changed frequency list or ground plane, the set's
// refusals and 1 thread against all threads.
#include "sources/conical_feed.hpp"

#include <gmock/gmock.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <vector>

#include "core/loop_policy.hpp"
#include "core/machine.hpp"
#include "core/messages.hpp"
#include "numlib/bessel.hpp"
#include "numlib/quadrature.hpp"
#include "objman/obj_table.hpp"
#include "sources/feed_pattern.hpp"
#include "sources/source.hpp"
#include "sources/source_interface.hpp"
#include "sources_support.hpp"

namespace vexil::sources::test {
namespace {

using ::testing::HasSubstr;
using C = std::complex<double>;
using V = std::array<C, 3>;
constexpr double kDeg = M_PI / 180;
// The kernel's TE11 constant: the zero of J1' to five decimals, in single precision.
constexpr double kChi = static_cast<double>(1.84118f);
// The limit band of the plain aperture's closed form: |u - chi| below 0.001
// (single precision).
constexpr double kBand = static_cast<double>(0.001f);

constexpr char kModel[] =
    "f10 frequency (frequency_list: sequence(10 GHz))\n"
    "cs coor_sys ()\n";

std::string waveguide(const std::string& name, const std::string& more) {
  return name + " fundamental_mode_circular_waveguide (frequency: ref(f10), coor_sys: ref(cs)" +
         (more.empty() ? "" : ", " + more) + ")";
}

double lambda10() { return kLight / 10e9; }

class WaveguideFeed : public SourcesTest {
 protected:
  void SetUp() override {
    SourcesTest::SetUp();
    ASSERT_EQ(load_objects(kModel), 0) << terminal();
  }
  int calc(const std::string& name, double theta, double phi, V& e, V* h = nullptr) {
    C ea[3], ha[3];
    PatternFault fault;
    const int status =
        feed_definition_calc(number_of(name), number_of("f10"), 1, 1.0, theta, phi, kFarField, 3, ea, ha, fault);
    e = {ea[0], ea[1], ea[2]};
    if (h != nullptr) *h = {ha[0], ha[1], ha[2]};
    return status;
  }
  V far(const std::string& name, double theta, double phi) {
    V e;
    EXPECT_EQ(calc(name, theta, phi, e), 0) << terminal();
    return e;
  }
  const ConiRecord& coni(const std::string& name) { return *feed_def_record_of(number_of(name))->coni; }
};

// 16-point Gauss-Legendre over [lo, hi].
template <class F>
double gauss16(F&& f, double lo, double hi) {
  static std::vector<double> x(16), w(16);
  numlib::grule_interval(16, -1.0, 1.0, x.data(), w.data());
  const double mid = 0.5 * (lo + hi), half = 0.5 * (hi - lo);
  double s = 0.0;
  for (int i = 0; i < 16; ++i) s += w[i] * half * f(mid + half * x[i]);
  return s;
}

// Integral of f over [lo, hi] split at the breaks, each piece in panels graded
// geometrically towards both of its ends (where the plain aperture's closed
// form switches to its limit value).
template <class F>
double graded(F&& f, double lo, double hi, std::vector<double> breaks) {
  breaks.push_back(lo);
  breaks.push_back(hi);
  std::sort(breaks.begin(), breaks.end());
  double total = 0.0;
  for (std::size_t b = 0; b + 1 < breaks.size(); ++b) {
    const double a = std::max(lo, breaks[b]), z = std::min(hi, breaks[b + 1]);
    if (!(z > a)) continue;
    const double m = 0.5 * (a + z);
    // Panel ends at m -/+ (m - a) (1 - 2^-k), k = 0..30.
    double left = m, right = m;
    for (int k = 1; k <= 30; ++k) {
      const double d = (m - a) * (1.0 - std::ldexp(1.0, -k));
      total += gauss16(f, m - d, left) + gauss16(f, right, m + d);
      left = m - d;
      right = m + d;
    }
    total += gauss16(f, a, left) + gauss16(f, right, z);
  }
  return total;
}

// Power of the feed's pattern over the sphere (the front half with a ground
// plane) divided by 4 pi: the polar integral graded at the limit band of a
// plain aperture, 8 azimuths (|E|^2 holds the orders 0 and 2 only).
double independent_power(const ConiRecord& r) {
  std::vector<double> breaks;
  for (double u : {kChi - kBand, kChi + kBand}) {
    if (u < r.ka) {
      breaks.push_back(std::asin(u / r.ka));
      breaks.push_back(M_PI - std::asin(u / r.ka));
    }
  }
  const double top = r.key_ground_plane ? M_PI / 2 : M_PI;
  const auto ring = [&r](double theta) {
    double sum = 0.0;
    for (int j = 0; j < 8; ++j) {
      C e[3], h[3];
      PatternFault fault;
      EXPECT_EQ(conical_feed_eval(r, theta, 2 * M_PI * j / 8, 1, e, h, nullptr, fault), 0);
      sum += std::norm(e[1]) + std::norm(e[2]);
    }
    return sum * 2 * M_PI / 8 * std::sin(theta);
  };
  return graded(ring, 0.0, top, breaks) / (4 * M_PI);
}

TEST_F(WaveguideFeed, EchoModeTablesAndDerivedData) {
  ASSERT_EQ(load_objects(waveguide("plain", "aperture_radius: 2 cm, phase_displacement: 5 mm")), 0) << terminal();
  std::string out = result();
  EXPECT_THAT(out, HasSubstr("  Circular aperture radius :    2.00000 cm\n"
                             "   and in SI units         :   0.200000E-01 meter\n \n"
                             "  phase_displacement       :    5.00000 mm\n"
                             "   and in SI units         :   0.500000E-02 meter\n"));
  EXPECT_THAT(out, HasSubstr("  number of cylindrical modes :    1\n \n"
                             "    NO.   TYPE   AMPLITUDE    PHASE   DIRECTION\n"
                             "     1    TE11     1.0000      0.00    -90.00\n \n"
                             "  A waveguide is considered\n"));
  EXPECT_EQ(coni("plain").axial_length, -1.0);
  EXPECT_EQ(feed_def_record_of(number_of("plain"))->aperture_diameter, 0.04);
  EXPECT_TRUE(feed_def_record_of(number_of("plain"))->frequency_dependent);

  // A flare no longer than the radius is a plain waveguide; a longer one a horn.
  ASSERT_EQ(load_objects(waveguide("edge", "aperture_radius: 3 cm, flare_length: 3 cm") + "\n" +
                         waveguide("horn", "aperture_radius: 3 cm, flare_length: 5 cm, polarisation: RHC")),
            0)
      << terminal();
  out = result();
  EXPECT_EQ(coni("edge").axial_length, -1.0);
  EXPECT_NEAR(coni("horn").axial_length, 0.04, 1e-15);
  EXPECT_THAT(out, HasSubstr(" Axial length of horn :   0.400000E-01 meter\n"));
  EXPECT_THAT(out, HasSubstr(" Main polarisation is : rhc\n"));
  EXPECT_THAT(out, HasSubstr("  number of cylindrical modes :    2\n \n"
                             "    NO.   TYPE   AMPLITUDE    PHASE   DIRECTION\n"
                             "     1    TE11     1.0000      0.00    -90.00\n"
                             "     2    TE11     1.0000    -90.00      0.00\n"));

  // A feed without its aperture is incomplete until a later set gives it;
  // the horn's axial length and diameter then follow.
  ASSERT_EQ(load_objects(waveguide("late", "flare_length: 10 cm")), 0) << terminal();
  bool complete = true;
  objman::om_is_complete(number_of("late"), complete);
  EXPECT_FALSE(complete);
  ASSERT_EQ(load_objects(waveguide("late", "aperture_radius: 6 cm")), 0) << terminal();
  objman::om_is_complete(number_of("late"), complete);
  EXPECT_TRUE(complete);
  EXPECT_NEAR(coni("late").axial_length, 0.08, 1e-15);
  EXPECT_EQ(feed_def_record_of(number_of("late"))->aperture_diameter, 0.12);

  // Samples: the truncation of sqrt(a^2 + d^2) in theta, 4 in phi.
  int slot = 0;
  source_record_of(number_of("plain"), slot);
  int nt = 0, np = 0;
  ASSERT_EQ(feed_definition_sample(slot, number_of("f10"), 1, nt, np), 0);
  const double kr = kTwoPi * std::hypot(0.02, 0.005) / lambda10();
  const int n = static_cast<int>(std::ceil(kr + std::max(3.6 * std::cbrt(kr), 10.0)));
  EXPECT_EQ(np, 4);
  EXPECT_EQ(nt, (n + 1) % 2 == 0 ? n + 1 : n + 2);
}

TEST_F(WaveguideFeed, ModeBelowCutOffFailsEveryEvaluation) {
  // ka = 2 pi 0.8 cm / 2.998 cm = 1.677 < 1.84118.
  ASSERT_EQ(load_objects(waveguide("small", "aperture_radius: 0.8 cm")), 0) << terminal();
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::size_t before = terminal().size();
    C e[3], h[3];
    PatternFault fault;
    EXPECT_EQ(feed_definition_calc(number_of("small"), number_of("f10"), 1, 1.0, 0.1, 0.2, kFarField, 3, e, h, fault),
              1);
    EXPECT_STREQ(fault.text, "Normalisation error");
    const std::string text = terminal().substr(before);
    EXPECT_THAT(text, HasSubstr(" TE11 mode in cylindrical waveguide below cut off\n"));
    // The cut-off radius chi / k = 8.78e-3 m, G12.5 left-adjusted: 0.ddddd E-02.
    const double cut_off = kChi * lambda10() / kTwoPi;
    ASSERT_TRUE(cut_off > 1e-3 && cut_off < 1e-2);
    char expected[64];
    std::snprintf(expected, sizeof expected, " cut off radius: %.5fE-02meter\n", cut_off * 100);
    EXPECT_THAT(text, HasSubstr(expected));
    core::kal_lsi_fatal_remove();
  }
}

// The normalisation integrates by Simpson's rule on polar steps of
// lambda / (16 a) (about 16 samples across the main lobe whatever the size),
// which leaves the power 5e-5 to 1.8e-4 below 4 pi (a finer rule on the same
// pattern converges to these values); the independent quadrature resolves the
// pattern to 1e-8.
constexpr double kNormalisationAccuracy = 2.5e-4;

TEST_F(WaveguideFeed, NormalisedPatternRadiatesFourPi) {
  struct Case {
    const char* what;
    const char* attributes;
  };
  const Case cases[] = {
      {"plain", "aperture_radius: 2 cm"},
      {"plain rhc", "aperture_radius: 2 cm, polarisation: rhc"},
      {"plain ground", "aperture_radius: 2 cm, ground_plane: on"},
      {"plain mode power", "aperture_radius: 2 cm, mode_power_normalization: on, polarisation: lhc"},
      {"ka 2", "aperture_radius: 0.954269032 cm"},
      {"large plain", "aperture_radius: 8 cm, phase_displacement: 3 cm"},
      {"flared", "aperture_radius: 3 cm, flare_length: 9 cm"},
      {"flared rhc ground", "aperture_radius: 3 cm, flare_length: 9 cm, polarisation: rhc, ground_plane: on"},
      {"flared mode power", "aperture_radius: 3 cm, flare_length: 12 cm, mode_power_normalization: on"},
      {"flared y ground mode power",
       "aperture_radius: 2.5 cm, flare_length: 6 cm, polarisation: linear_y, ground_plane: on, "
       "mode_power_normalization: on"},
  };
  for (const Case& c : cases) {
    source_reset_records();
    ASSERT_EQ(load_objects(waveguide("w", c.attributes)), 0) << c.what << terminal();
    V e;
    ASSERT_EQ(calc("w", 0.0, 0.0, e), 0) << c.what << terminal();
    const double power = independent_power(coni("w"));
    EXPECT_NEAR(power, 1.0, kNormalisationAccuracy) << c.what;
    EXPECT_LT(power, 1.0) << c.what;
    EXPECT_EQ(send("w", "delete"), 0) << terminal();
  }
}

TEST_F(WaveguideFeed, ModePowerNormalisationKeepsTheTE11Pattern) {
  // Both modes of a circular feed are the same TE11 mode turned: weighting
  // them to equal power changes nothing.
  ASSERT_EQ(load_objects(waveguide("off", "aperture_radius: 3 cm, flare_length: 7 cm, polarisation: rhc") + "\n" +
                         waveguide("on", "aperture_radius: 3 cm, flare_length: 7 cm, polarisation: rhc, "
                                         "mode_power_normalization: ON")),
            0)
      << terminal();
  EXPECT_THAT(result(), HasSubstr(" mode power normalization is : on\n"));
  for (auto [theta, phi] : {std::pair{0.0, 0.0}, std::pair{0.4, 1.0}, std::pair{1.9, -2.5}}) {
    const V a = far("off", theta, phi), b = far("on", theta, phi);
    for (int j = 1; j < 3; ++j) EXPECT_LT(std::abs(a[j] - b[j]), 1e-12 * std::abs(a[1])) << theta;
  }
}

TEST_F(WaveguideFeed, GroundPlaneCutsTheFieldBeyondNinetyDegrees) {
  ASSERT_EQ(load_objects(waveguide("g", "aperture_radius: 2 cm, ground_plane: on")), 0) << terminal();
  V e, h;
  ASSERT_EQ(calc("g", 1.2, 0.3, e, &h), 0) << terminal();
  EXPECT_GT(std::abs(e[1]), 0.0);
  const ConiRecord& r = coni("g");
  // The kind radiates up to 90.009 degrees and nothing beyond; the feed
  // definition cuts at 90.0009 degrees.
  for (double theta : {1.5709, 1.570953406427576 + 1e-12, 1.6, 2.5, M_PI}) {
    C ek[3], hk[3];
    PatternFault fault;
    ASSERT_EQ(conical_feed_eval(r, theta, 0.7, 3, ek, hk, nullptr, fault), 0);
    const bool inside = theta < 1.570953406427576;
    EXPECT_EQ(std::abs(ek[1]) + std::abs(ek[2]) > 0.0, inside) << theta;
    ASSERT_EQ(calc("g", theta, 0.7, e, &h), 0);
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(e[j], C(0.0)) << theta;
      EXPECT_EQ(h[j], C(0.0)) << theta;
    }
  }
  // In front the ground plane doubles the image-free terms: E_theta = 2 c A / g.
  ASSERT_EQ(load_objects(waveguide("free", "aperture_radius: 2 cm")), 0) << terminal();
  const double theta = 0.8, phi = 0.3, ct = std::cos(theta);
  const V eg = far("g", theta, phi), ef = far("free", theta, phi);
  const V eg0 = far("g", 0.0, 0.0), ef0 = far("free", 0.0, 0.0);
  // Free: A (1/g + g cos), -B (g + cos/g); ground: 2A/g, -2B cos/g (same c up
  // to the norm): ratios to the on-axis value, A and B cancel.
  const double xi = std::sqrt(1 - std::pow(kChi / coni("g").ka, 2));
  const C rf_theta = ef[1] / ef0[1], rg_theta = eg[1] / eg0[1];
  EXPECT_NEAR(std::abs(rg_theta / rf_theta - 2.0 / (1.0 + xi * ct) * (1.0 + xi) / 2.0), 0.0, 1e-12);
  const C rf_phi = ef[2] / ef0[1], rg_phi = eg[2] / eg0[1];
  EXPECT_NEAR(std::abs(rg_phi / rf_phi - 2.0 * ct / (xi + ct) * (1.0 + xi) / 2.0), 0.0, 1e-12);
}

// The textbook TE11 radiation of an open waveguide (aperture E and H fields
// of the mode, modal ratio xi = beta / k): per unit Q,
//   E_theta = (1 + xi cos) J1(u)/u cos(phi),
//   E_phi   = -(xi + cos) J1'(u) / (1 - (u/chi)^2) sin(phi),  u = ka sin(theta),
// times e^{jkd(1 - cos)} for an aperture at z = -d. Bessel values from libm,
// or from the kernel's numlib (whose polynomial J0, J1 carry an absolute error
// of up to 1e-7).
std::array<C, 2> te11(double ka, double kd, double theta, double phi, bool libm) {
  const double xi = std::sqrt(1 - (kChi / ka) * (kChi / ka));
  const double u = ka * std::sin(theta), ct = std::cos(theta);
  std::array<double, 3> j{::jn(0, u), ::jn(1, u), ::jn(2, u)};
  if (!libm) numlib::besm(u, 1, j);
  const double j1u = std::fabs(u) < 1e-8 ? 0.5 : j[1] / u;
  const double d1 = 0.5 * (j[0] - j[2]);
  const C phase = std::polar(1.0, kd * (1 - ct));
  return {(1 + xi * ct) * j1u * std::cos(phi) * phase,
          -(xi + ct) * d1 / (1 - (u / kChi) * (u / kChi)) * std::sin(phi) * phase};
}

TEST_F(WaveguideFeed, PlainApertureIsTheTextbookTE11Pattern) {
  struct Case {
    const char* attributes;
    double a, d;
  };
  // ka = 2 (xi = 0.390530), a wider aperture and one with a phase displacement.
  const Case cases[] = {{"aperture_radius: 0.954269032 cm", 0.00954269032, 0.0},
                        {"aperture_radius: 4 cm", 0.04, 0.0},
                        {"aperture_radius: 2 cm, phase_displacement: 1.5 cm", 0.02, 0.015}};
  for (const Case& c : cases) {
    source_reset_records();
    ASSERT_EQ(load_objects(waveguide("w", c.attributes)), 0) << terminal();
    const double k = kTwoPi / lambda10(), ka = k * c.a;
    const V axis = far("w", 0.0, 0.0);
    EXPECT_NEAR(coni("w").ka, ka, 1e-12 * ka);
    if (c.a < 0.01) {
      EXPECT_NEAR(ka, 2.0, 1e-9);
      EXPECT_NEAR(std::sqrt(1 - (kChi / ka) * (kChi / ka)), 0.390530, 1e-6);
    }
    // Q from the on-axis value; everywhere else the closed form.
    for (bool libm : {false, true}) {
      const C q = axis[1] / te11(ka, k * c.d, 0.0, 0.0, libm)[0];
      double worst = 0.0;
      for (double theta = 0.013; theta < M_PI; theta += 0.0371) {
        const double u = ka * std::sin(theta);
        // Near u = chi J1'(u) nearly vanishes and so sets the kernel's Bessel
        // error against 1 - (u/chi)^2 (and the kernel takes the limit there).
        if (std::fabs(std::fabs(u) - kChi) < (libm ? 0.1 : 2 * kBand)) continue;
        for (double phi : {0.0, 0.5, 1.3, 2.9, -2.0}) {
          const std::array<C, 2> f = te11(ka, k * c.d, theta, phi, libm);
          const V e = far("w", theta, phi);
          worst = std::max({worst, std::abs(e[1] - q * f[0]), std::abs(e[2] - q * f[1])});
          EXPECT_EQ(e[0], C(0.0));
        }
      }
      EXPECT_LT(worst, (libm ? 1e-6 : 1e-12) * std::abs(axis[1])) << c.attributes << (libm ? " libm" : " numlib");
    }
    EXPECT_EQ(send("w", "delete"), 0) << terminal();
  }
}

TEST_F(WaveguideFeed, PolarisationsOnTheAxis) {
  ASSERT_EQ(load_objects(waveguide("lx", "aperture_radius: 2 cm, flare_length: 6 cm") + "\n" +
                         waveguide("ly", "aperture_radius: 2 cm, flare_length: 6 cm, polarisation: linear_y") + "\n" +
                         waveguide("rc", "aperture_radius: 2 cm, flare_length: 6 cm, polarisation: rhc") + "\n" +
                         waveguide("lc", "aperture_radius: 2 cm, flare_length: 6 cm, polarisation: lhc")),
            0)
      << terminal();
  // On the axis at phi = 0, theta-hat is x-hat and phi-hat is y-hat.
  const C a = far("lx", 0.0, 0.0)[1];
  ASSERT_GT(std::abs(a), 1.0);
  const double r = std::sqrt(0.5);
  struct Row { const char* name; C ex, ey; } rows[] = {
      {"lx", a, 0.0}, {"ly", 0.0, a}, {"rc", a * r, -C(0, 1) * a * r}, {"lc", a * r, C(0, 1) * a * r}};
  for (const Row& row : rows) {
    const V e = far(row.name, 0.0, 0.0);
    EXPECT_LT(std::abs(e[1] - row.ex) + std::abs(e[2] - row.ey), 1e-12 * std::abs(a)) << row.name;
  }
  // linear_y is linear_x turned by 90 degrees about z.
  for (auto [theta, phi] : {std::pair{0.3, 0.2}, std::pair{1.1, 2.0}, std::pair{2.4, -1.0}}) {
    const V x = far("lx", theta, phi), y = far("ly", theta, phi + M_PI / 2);
    EXPECT_LT(std::abs(x[1] - y[1]) + std::abs(x[2] - y[2]), 1e-12 * std::abs(a)) << theta;
  }
  // H is r-hat x E.
  V e, h;
  ASSERT_EQ(calc("rc", 0.6, 0.9, e, &h), 0);
  EXPECT_EQ(h[0], C(0.0));
  EXPECT_EQ(h[1], -e[2]);
  EXPECT_EQ(h[2], e[1]);
}

TEST_F(WaveguideFeed, ChangedFrequencyListOrGroundPlaneRenormalises) {
  ASSERT_EQ(load_objects(waveguide("w", "aperture_radius: 2 cm, flare_length: 5 cm")), 0) << terminal();
  V e;
  ASSERT_EQ(calc("w", 0.0, 0.0, e), 0) << terminal();
  EXPECT_NEAR(coni("w").k, kTwoPi / lambda10(), 1e-9);
  // The same keys (frequency object and index 1) with another frequency.
  ASSERT_EQ(load_objects("f10 frequency (frequency_list: sequence(12 GHz))"), 0) << terminal();
  ASSERT_EQ(calc("w", 0.0, 0.0, e), 0) << terminal();
  const double k12 = kTwoPi * 12e9 / kLight;
  EXPECT_NEAR(coni("w").k, k12, 1e-9);
  EXPECT_NEAR(coni("w").ka, k12 * 0.02, 1e-9);
  EXPECT_NEAR(coni("w").k_lax, k12 * std::sqrt(0.05 * 0.05 - 0.02 * 0.02), 1e-9);
  EXPECT_NEAR(independent_power(coni("w")), 1.0, kNormalisationAccuracy);
  // A ground plane given alone renormalises the pattern to the front half.
  ASSERT_EQ(load_objects(waveguide("w", "ground_plane: on")), 0) << terminal();
  ASSERT_EQ(calc("w", 0.0, 0.0, e), 0) << terminal();
  EXPECT_TRUE(coni("w").key_ground_plane);
  EXPECT_NEAR(independent_power(coni("w")), 1.0, kNormalisationAccuracy);
  // The feed's own frequency object is the only one it radiates at.
  ASSERT_EQ(load_objects("f20 frequency (frequency_list: sequence(20 GHz))"), 0) << terminal();
  C ea[3], ha[3];
  PatternFault fault;
  EXPECT_EQ(feed_definition_calc(number_of("w"), number_of("f20"), 1, 1.0, 0.0, 0.0, kFarField, 3, ea, ha, fault), 1);
  ASSERT_NE(fault.text, nullptr);
  EXPECT_STREQ(fault.text, "Inconsistency of frequencies.");
}

TEST_F(WaveguideFeed, SetRefusalsAndWarnings) {
  struct Row {
    const char* attributes;
    const char* message;
  } refusals[] = {
      {"aperture_radius: 0 m", "aperture_radius must be greater than zero"},
      {"aperture_radius: -1 cm", "aperture_radius must be greater than zero"},
      {"aperture_radius: 1 cm, polarisation: slant", "Wrong polarisation definition"},
      {"aperture_radius: 1 cm, mode_power_normalization: maybe", "Wrong mode_power_normalization definition"},
  };
  for (const Row& row : refusals) {
    source_reset_records();
    EXPECT_EQ(load_objects(waveguide("bad", row.attributes)), 1) << row.attributes;
    EXPECT_THAT(terminal(), HasSubstr(row.message)) << row.attributes;
    bool complete = true;
    objman::om_is_complete(number_of("bad"), complete);
    EXPECT_FALSE(complete) << row.attributes;
    ASSERT_EQ(send("bad", "delete"), 0) << terminal();
  }
  // The obsolete attributes warn unless they hold their fixed values; the set succeeds.
  struct Warn {
    const char* attributes;
    bool dielectric, reflection;
  } warnings[] = {
      {"dielectric_constant: 1, reflection_coefficient: sequence(0, 0.3)", false, false},
      {"dielectric_constant: 2.5", true, false},
      {"reflection_coefficient: sequence(0.1, 0)", false, true},
  };
  for (const Warn& w : warnings) {
    source_reset_records();
    const std::size_t before = terminal().size();
    EXPECT_EQ(load_objects(waveguide("old", std::string("aperture_radius: 1 cm, ") + w.attributes)), 0);
    const std::string text = terminal().substr(before);
    EXPECT_EQ(text.find("The dielectric_constant\n is now an obsolete option\n the dielectric_constant is fixed to "
                        "unity") != std::string::npos,
              w.dielectric)
        << text;
    EXPECT_EQ(text.find("The reflection coefficient\n is now an obsolete option\n the reflection coefficient is "
                        "fixed to zero") != std::string::npos,
              w.reflection)
        << text;
    bool complete = false;
    objman::om_is_complete(number_of("old"), complete);
    EXPECT_TRUE(complete) << w.attributes;
    ASSERT_EQ(send("old", "delete"), 0) << terminal();
  }
}

TEST_F(WaveguideFeed, OtherRoutedClassesCannotBeCreated) {
  // "conical_horn" reaches this kind through the kind table but is refused.
  EXPECT_NE(load_objects("ch conical_horn (frequency: ref(f10), coor_sys: ref(cs))"), 0);
  EXPECT_THAT(terminal(), HasSubstr("Incorrect class"));
  EXPECT_EQ(feed_kind_code("conical_horn"), kKindConical);
  EXPECT_EQ(feed_kind_code("potter_horn"), kKindConical);
}

TEST_F(WaveguideFeed, ExpansionOfTheHornGivesItsPattern) {
  ASSERT_EQ(load_objects(waveguide("direct", "aperture_radius: 2 cm, flare_length: 6 cm, polarisation: lhc") +
                         "\n" +
                         waveguide("swe", "aperture_radius: 2 cm, flare_length: 6 cm, polarisation: lhc, "
                                          "far_forced: swe")),
            0)
      << terminal();
  const V axis = far("direct", 0.0, 0.0);
  (void)far("swe", 0.0, 0.0);
  EXPECT_THAT(result(), HasSubstr(" Spherical wave expansion with sphere samples:"));
  ASSERT_GT(feed_def_record_of(number_of("swe"))->coef.nmax, 0);
  double worst = 0.0;
  for (auto [theta, phi] : {std::pair{0.0, 0.0}, std::pair{0.3, 0.4}, std::pair{1.0, 2.0}, std::pair{2.2, -1.3},
                            std::pair{3.0, 0.5}}) {
    const V a = far("direct", theta, phi), b = far("swe", theta, phi);
    worst = std::max({worst, std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
  }
  EXPECT_LT(worst, 1e-6 * std::abs(axis[1]));
}

TEST_F(WaveguideFeed, RombergWarningOfTheLoopThreadsIsSentOnceAfterwards) {
  // A short horn of 3 m radius at 10 GHz: the aperture integrals oscillate too
  // fast for 10 halvings in some directions.
  ConiRecord r;
  r.aperture_radius = 3.0;
  r.axial_length = 0.077;
  r.k = kTwoPi / lambda10();
  r.ka = r.k * 3.0;
  r.k_lax = r.k * 0.077;
  r.mode_count = 1;
  r.modes[0].rotation = -M_PI / 2;
  r.key_freq_obj = 1;
  int failed = 0;
  RombergWarning warning;  // the loop's
#pragma omp parallel for num_threads(4) reduction(+ : failed)
  for (int i = 0; i < 64; ++i) {
    C e[3], h[3];
    PatternFault fault;
    failed += conical_feed_eval(r, 0.05 * i, 0.3, 3, e, h, &warning, fault);
  }
  EXPECT_EQ(failed, 0);
  EXPECT_NE(warning.mode.load(), 0);
  const std::size_t before = terminal().size();
  conical_feed_send_warning(warning);
  conical_feed_send_warning(warning);
  const std::string text = terminal().substr(before);
  const std::string line = "Romberg integration error in cylindrical TE mode";
  ASSERT_NE(text.find(line), std::string::npos) << text;
  EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << text;
  EXPECT_THAT(text, HasSubstr("Accuracy criterium net met in IMAX iterations"));
  EXPECT_EQ(warning.mode.load(), 0);
}

TEST_F(WaveguideFeed, OneThreadAndAllThreadsGiveBitIdenticalFields) {
  ASSERT_EQ(load_objects(waveguide("plain", "aperture_radius: 2 cm, polarisation: rhc") + "\n" +
                         waveguide("horn", "aperture_radius: 2 cm, flare_length: 7 cm, phase_displacement: 1 cm")),
            0)
      << terminal();
  const int all = omp_get_num_procs();
  const int n = static_cast<int>(core::kFeedPointsPerThread) * all;
  for (const char* name : {"plain", "horn"}) {
    for (int near_far : {1, 2}) {
      fieldlib::field_type one = spread_record(n, near_far), many = spread_record(n, near_far);
      omp_set_num_threads(1);
      ASSERT_EQ(field(number_of(name), number_of("f10"), 1, 1, C(1, 0), one), 0) << terminal();
      omp_set_num_threads(all);
      ASSERT_EQ(field(number_of(name), number_of("f10"), 1, 1, C(1, 0), many), 0) << terminal();
      omp_set_num_threads(core::n_threads);
      int differing = 0, nonzero = 0;
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < 3; ++j) {
          if (one.e[i][j] != many.e[i][j] || one.h[i][j] != many.h[i][j]) ++differing;
          if (one.e[i][j] != C(0.0)) ++nonzero;
        }
      }
      EXPECT_EQ(differing, 0) << name << " " << near_far << " with " << all << " threads";
      EXPECT_GT(nonzero, n) << name;
    }
  }
}

}  // namespace
}  // namespace vexil::sources::test
