// Feeds evaluated through the spherical-wave expansion of their pattern: the
// expanded far pattern against the direct route (also under a ground plane),
// the sampling and power-table lines, one computation per frequency with the
// stored sets copied back, stale sets after a frequency change, far_forced
// "swe" kept by later sets, the minimum sphere, and the near-field loop on one
// and on all threads with its once-only warning.
#include <gmock/gmock.h>
#include <omp.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/machine.hpp"
#include "sources/feed.hpp"
#include "sources/feed_pattern.hpp"
#include "sources/source_interface.hpp"
#include "sources_support.hpp"

namespace vexil::sources::test {
namespace {

using ::testing::HasSubstr;
using C = std::complex<double>;

constexpr char kModel[] =
    "f10 frequency (frequency_list: sequence(10 GHz, 20 GHz))\n"
    "fb frequency (frequency_list: sequence(15 GHz))\n"
    "cs coor_sys ()\n";

constexpr char kComputed[] = " Power of internal spherical wave expansion modes:";

std::string feed(const std::string& name, const std::string& more) {
  return name + " simple_tapered_pattern (frequency: ref(f10), coor_sys: ref(cs), taper_angle: 25, " +
         "taper: sequence(-10, -12), " + more + ")";
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class FeedExpansion : public SourcesTest {
 protected:
  void SetUp() override {
    SourcesTest::SetUp();
    ASSERT_EQ(load_objects(kModel), 0) << terminal();
  }
  // E and H (r, theta, phi) of a feed at one point; status 0 expected.
  void eval(const std::string& name, int freq_obj, int index, double kr, double theta, double phi,
            int near_far, C e[3], C h[3]) {
    PatternFault fault;
    ASSERT_EQ(feed_definition_calc(number_of(name), freq_obj, index, kr, theta, phi, near_far, 3, e, h, fault), 0)
        << (fault.text != nullptr ? fault.text : "") << terminal();
  }
  // Largest difference of E and H between two feeds over far-field cuts, and
  // the peak of the second, for theta in [0, theta_end].
  void compare_cuts(const std::string& a, const std::string& b, double theta_end, double& diff, double& peak) {
    diff = peak = 0.0;
    for (double phi : {0.0, 0.3, M_PI / 4, M_PI / 2, 2.0}) {
      for (int i = 0; i <= 180; ++i) {
        const double theta = theta_end * i / 180.0;
        C ea[3], ha[3], eb[3], hb[3];
        eval(a, number_of("f10"), 1, 1e10, theta, phi, kFarField, ea, ha);
        eval(b, number_of("f10"), 1, 1e10, theta, phi, kFarField, eb, hb);
        for (int j = 0; j < 3; ++j) {
          diff = std::max({diff, std::abs(ea[j] - eb[j]), std::abs(ha[j] - hb[j])});
          peak = std::max(peak, std::abs(eb[j]));
        }
      }
    }
  }
  const SweCoef& coef(const std::string& name) { return feed_def_record_of(number_of(name))->coef; }
};

TEST_F(FeedExpansion, ExpandedFarPatternEqualsTheDirectRoute) {
  ASSERT_EQ(load_objects(feed("s", "far_forced: swe") + "\n" + feed("d", "far_forced: off")), 0) << terminal();
  result();
  double diff = 0.0, peak = 0.0;
  compare_cuts("s", "d", M_PI, diff, peak);
  EXPECT_LT(diff, 1e-6 * peak) << diff << " of " << peak;
  EXPECT_GT(peak, 1.0);
  EXPECT_EQ(count(result(), kComputed), 1);
  EXPECT_GT(coef("s").nmax, 0);
  EXPECT_EQ(coef("d").nmax, 0);
  // Under a ground plane the samples below it are the image of those above:
  // above the plane the expansion is the direct pattern, below it nothing.
  ASSERT_EQ(load_objects("s simple_tapered_pattern (ground_plane: on)\n"
                         "d simple_tapered_pattern (ground_plane: on)"),
            0);
  // The later set kept the expansion asked for and dropped the stored sets.
  EXPECT_EQ(feed_def_record_of(number_of("s"))->far_forced, "swe");
  compare_cuts("s", "d", M_PI / 2, diff, peak);
  EXPECT_LT(diff, 1e-6 * peak) << diff << " of " << peak;
  EXPECT_EQ(count(result(), kComputed), 1);
  C e[3], h[3];
  eval("s", number_of("f10"), 1, 1e10, 1.5709, 0.0, kFarField, e, h);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(e[j], 0.0);
}

// "" when text has the golden lines, word for word, with reals (words holding
// an exponent) within tolerance: the smallest powers of the tables are
// rounding noise. Else the first line that differs.
std::string lines_differ(const std::string& text, const std::string& golden, double tolerance) {
  std::istringstream a(text), b(golden);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool more_a = static_cast<bool>(std::getline(a, la)), more_b = static_cast<bool>(std::getline(b, lb));
    if (!more_a && !more_b) return "";
    if (more_a != more_b) return "line count differs at line " + std::to_string(line);
    std::istringstream wa(la), wb(lb);
    std::string x, y;
    while (true) {
      const bool ha = static_cast<bool>(wa >> x), hb = static_cast<bool>(wb >> y);
      if (!ha && !hb) break;
      const bool real = ha && hb && x.find('E') != std::string::npos && y.find('E') != std::string::npos;
      if (ha != hb || (real ? std::fabs(std::stod(x) - std::stod(y)) > tolerance : x != y))
        return "line " + std::to_string(line) + ": " + la + " | golden: " + lb;
    }
  }
}

TEST_F(FeedExpansion, ResultFileLinesOfTheComputation) {
  ASSERT_EQ(load_objects(feed("s", "far_forced: swe")), 0) << terminal();
  result();
  C e[3], h[3];
  eval("s", number_of("f10"), 1, 1e10, 0.0, 0.0, kFarField, e, h);
  if (std::getenv("VEXIL_WRITE_GOLDEN") != nullptr) {
    std::ofstream(std::string(VEXIL_TEST_DATA) + "/sources/data/swe_tapered_feed.txt") << result();
    return;
  }
  std::ifstream in(std::string(VEXIL_TEST_DATA) + "/sources/data/swe_tapered_feed.txt");
  std::stringstream golden;
  golden << in.rdbuf();
  ASSERT_FALSE(golden.str().empty());
  EXPECT_EQ(lines_differ(result(), golden.str(), 1e-12), "");
}

TEST_F(FeedExpansion, OneComputationPerFrequencyAndStoredSetsCopiedBack) {
  ASSERT_EQ(load_objects(feed("s", "far_forced: swe")), 0) << terminal();
  result();
  const int f10 = number_of("f10");
  C e1[3], h1[3], e2[3], h2[3], e[3], h[3];
  eval("s", f10, 1, 1e10, 0.4, 0.7, kFarField, e1, h1);
  const std::vector<C> first = coef("s").q;
  const int n1 = coef("s").nmax;
  EXPECT_EQ(count(result(), kComputed), 1);
  int status = 1;
  const double lambda1 = kLight / 10e9, lambda2 = kLight / 20e9;
  EXPECT_DOUBLE_EQ(feed_minimum_sphere_radius(number_of("s"), f10, 1, status), n1 * lambda1 / kTwoPi);
  EXPECT_EQ(status, 0);
  eval("s", f10, 2, 1e10, 0.4, 0.7, kFarField, e2, h2);
  EXPECT_EQ(count(result(), kComputed), 1);
  const int n2 = coef("s").nmax;
  EXPECT_DOUBLE_EQ(feed_minimum_sphere_radius(number_of("s"), f10, 2, status), n2 * lambda2 / kTwoPi);
  // Back at the first index: the stored set, no computation.
  eval("s", f10, 1, 1e10, 0.4, 0.7, kFarField, e, h);
  EXPECT_EQ(count(result(), kComputed), 0);
  EXPECT_EQ(coef("s").q, first);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(e[j], e1[j]);
  eval("s", f10, 2, 1e10, 0.4, 0.7, kFarField, e, h);
  EXPECT_EQ(count(result(), kComputed), 0);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(e[j], e2[j]);
}

TEST_F(FeedExpansion, ChangedFrequencyObjectRecomputesEvenAfterAnotherOne) {
  ASSERT_EQ(load_objects(feed("s", "far_forced: swe")), 0) << terminal();
  result();
  C e[3], h[3];
  eval("s", number_of("f10"), 1, 1e10, 0.1, 0.0, kFarField, e, h);
  eval("s", number_of("fb"), 1, 1e10, 0.1, 0.0, kFarField, e, h);
  EXPECT_EQ(count(result(), kComputed), 2);
  // Back to f10 unchanged: copied from the store.
  eval("s", number_of("f10"), 1, 1e10, 0.1, 0.0, kFarField, e, h);
  EXPECT_EQ(count(result(), kComputed), 0);
  eval("s", number_of("fb"), 1, 1e10, 0.1, 0.0, kFarField, e, h);
  ASSERT_EQ(load_objects("f10 frequency (frequency_list: sequence(12 GHz, 20 GHz))"), 0) << terminal();
  result();
  // f10 changed after its set was stored: computed again at its new frequency.
  eval("s", number_of("f10"), 1, 1e10, 0.1, 0.0, kFarField, e, h);
  EXPECT_EQ(count(result(), kComputed), 1);
  int status = 1;
  EXPECT_DOUBLE_EQ(feed_minimum_sphere_radius(number_of("s"), number_of("f10"), 1, status),
                   coef("s").nmax * (kLight / 12e9) / kTwoPi);
}

TEST_F(FeedExpansion, NearFieldLoopIsBitIdenticalOnOneAndAllThreadsAndWarnsOnce) {
  ASSERT_EQ(load_objects(feed("s", "far_forced: swe")), 0) << terminal();
  const int all = omp_get_num_procs();
  const int n = 10000;
  // Points from close to the feed (kr < N) out to a few metres.
  auto make = [n]() {
    fieldlib::field_type r = make_record(n, 1);
    for (int i = 0; i < n; ++i) {
      const double t = 3.0 * i / n, p = 0.0017 * i, d = 0.002 + 0.0003 * i;
      r.points[i] = core::Vec3{d * std::sin(t) * std::cos(p), d * std::sin(t) * std::sin(p), d * std::cos(t)};
    }
    return r;
  };
  fieldlib::field_type one = make(), many = make();
  terminal();
  omp_set_num_threads(1);
  ASSERT_EQ(field(number_of("s"), number_of("f10"), 1, 1, {1.0, 0.0}, one), 0) << terminal();
  omp_set_num_threads(all);
  ASSERT_EQ(field(number_of("s"), number_of("f10"), 1, 1, {1.0, 0.0}, many), 0) << terminal();
  omp_set_num_threads(core::n_threads);
  int differing = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < 3; ++j)
      if (one.e[i][j] != many.e[i][j] || one.h[i][j] != many.h[i][j]) ++differing;
  EXPECT_EQ(differing, 0) << all << " threads";
  const std::string messages = terminal();
  EXPECT_EQ(count(messages, "A near-field distance, r, smaller than N/k has been requested"), 1) << messages;
  EXPECT_THAT(messages, HasSubstr("The warning will only be typed once"));
  EXPECT_THAT(messages, HasSubstr("r*k ="));
  // Far from the feed the near field through the expansion is the far
  // pattern times the spreading factor of the direct route.
  const double k = kTwoPi * 10e9 / kLight;
  ASSERT_EQ(load_objects(feed("d", "far_forced: off")), 0);
  fieldlib::field_type fs = make_record(1, 1), fd = make_record(1, 1);
  fs.points[0] = fd.points[0] = core::Vec3{0.3, 0.2, 30.0};
  ASSERT_EQ(field(number_of("s"), number_of("f10"), 1, 1, {1.0, 0.0}, fs), 0);
  ASSERT_EQ(field(number_of("d"), number_of("f10"), 1, 1, {1.0, 0.0}, fd), 0);
  const double kr = k * std::sqrt(0.09 + 0.04 + 900.0);
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(std::abs(fs.e[0][j] - fd.e[0][j]), 0.0, 5.0 * coef("s").nmax / kr / kr);
}

}  // namespace
}  // namespace vexil::sources::test
