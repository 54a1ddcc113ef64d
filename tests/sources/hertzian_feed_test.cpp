// The Hertzian dipole through the feed definition: its near field against the
// textbook dipole field formed in Cartesian vectors, the far pattern and its
// radiated power by an independent quadrature, kr = 0, far_forced, the set
// refusals, the expansion samples and 1 thread against all threads.
#include "sources/hertzian_feed.hpp"

#include <gmock/gmock.h>
#include <omp.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/loop_policy.hpp"
#include "core/machine.hpp"
#include "numlib/quadrature.hpp"
#include "objman/obj_table.hpp"
#include "sources/feed.hpp"
#include "sources/feed_pattern.hpp"
#include "sources/source.hpp"
#include "sources/source_interface.hpp"
#include "sources_support.hpp"

namespace vexil::sources::test {
namespace {

using ::testing::HasSubstr;
using C = std::complex<double>;
using V = std::array<C, 3>;

constexpr char kModel[] =
    "f10 frequency (frequency_list: sequence(10 GHz))\n"
    "cs coor_sys ()\n";

std::string dipole(const std::string& name, const std::string& more) {
  return name + " hertzian_dipole (frequency: ref(f10), coor_sys: ref(cs)" + (more.empty() ? "" : ", " + more) + ")";
}

V cross(const V& a, const V& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
C dot(const V& a, const std::array<double, 3>& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The textbook field of a unit electric dipole along axis (0 x, 1 y, 2 z) at
// kr in direction (theta, phi), divided by k^3 e^{-jkr}/(kr) (e^{jwt}, H in
// units of a wave impedance of 1), as spherical components:
//   E = (n x p) x n + (3 n (n.p) - p) (1/(kr)^2 + j/(kr)),  H = (n x p)(1 + 1/(jkr)).
// far drops the terms in 1/kr.
void textbook(int axis, double kr, double theta, double phi, bool far, V& e, V& h) {
  const std::array<double, 3> n{std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
  const std::array<double, 3> t{std::cos(theta) * std::cos(phi), std::cos(theta) * std::sin(phi), -std::sin(theta)};
  const std::array<double, 3> f{-std::sin(phi), std::cos(phi), 0.0};
  V p{0.0, 0.0, 0.0};
  p[axis] = 1.0;
  const V nv{n[0], n[1], n[2]};
  const C np = dot(p, n);
  const C near_e = far ? C(0.0) : C(1.0 / (kr * kr), 1.0 / kr);
  const C near_h = far ? C(0.0) : C(0.0, -1.0 / kr);
  V ec, hc;
  const V nxp = cross(nv, p);
  for (int j = 0; j < 3; ++j) {
    ec[j] = (p[j] - n[j] * np) + (3.0 * n[j] * np - p[j]) * near_e;
    hc[j] = nxp[j] * (1.0 + near_h);
  }
  e = {dot(ec, n), dot(ec, t), dot(ec, f)};
  h = {dot(hc, n), dot(hc, t), dot(hc, f)};
}

class HertzianFeed : public SourcesTest {
 protected:
  void SetUp() override {
    SourcesTest::SetUp();
    ASSERT_EQ(load_objects(kModel), 0) << terminal();
  }
  int calc(const std::string& name, double kr, double theta, double phi, int near_far, int eh, V& e, V& h) {
    C ea[3] = {7.0, 7.0, 7.0}, ha[3] = {7.0, 7.0, 7.0};
    PatternFault fault;
    const int status =
        feed_definition_calc(number_of(name), number_of("f10"), 1, kr, theta, phi, near_far, eh, ea, ha, fault);
    e = {ea[0], ea[1], ea[2]};
    h = {ha[0], ha[1], ha[2]};
    return status;
  }
};

double max_diff(const V& a, const V& b) {
  double d = 0.0;
  for (int j = 0; j < 3; ++j) d = std::max(d, std::abs(a[j] - b[j]));
  return d;
}

TEST_F(HertzianFeed, NearAndFarFieldsAreTheTextbookDipoleForEveryOrientationAndType) {
  const char* axes[] = {"x", "y", "z"};
  const double s = std::sqrt(1.5);
  for (int type = 1; type <= 2; ++type) {
    for (int axis = 0; axis < 3; ++axis) {
      const std::string name = std::string(type == 1 ? "e" : "m") + axes[axis];
      ASSERT_EQ(load_objects(dipole(name, std::string("dipole_type: ") + (type == 1 ? "electric" : "magnetic") +
                                              ", orientation: " + axes[axis])),
                0)
          << terminal();
      for (double kr : {0.05, 0.7, 3.0, 40.0}) {
        for (auto [theta, phi] : {std::pair{0.0, 0.0}, std::pair{0.4, 1.1}, std::pair{1.9, -2.3}, std::pair{3.0, 4.0}}) {
          for (int code : {kNearField, kFarField}) {
            V te, th, e, h;
            textbook(axis, kr, theta, phi, code == kFarField, te, th);
            // The kind's sign and norm: -sqrt(3/2) times the field above; the
            // magnetic dipole by duality E = -H, H = E of the electric one.
            V want_e, want_h;
            for (int j = 0; j < 3; ++j) {
              want_e[j] = -s * (type == 1 ? te[j] : -th[j]);
              want_h[j] = -s * (type == 1 ? th[j] : te[j]);
            }
            ASSERT_EQ(calc(name, kr, theta, phi, code, 3, e, h), 0);
            const double scale = std::max(1.0, 1.0 / (kr * kr));
            EXPECT_LT(max_diff(e, want_e), 1e-12 * scale) << name << " kr " << kr << " at " << theta << ", " << phi;
            EXPECT_LT(max_diff(h, want_h), 1e-12 * scale) << name << " kr " << kr << " at " << theta << ", " << phi;
            if (type == 2) {
              EXPECT_EQ(e[0], C(0.0)) << name;  // never a radial E
            }
          }
        }
      }
    }
  }
  // A z-directed electric dipole on its axis: no far field, only E_r near.
  V e, h;
  ASSERT_EQ(calc("ez", 2.0, 0.0, 0.3, kFarField, 3, e, h), 0);
  EXPECT_EQ(max_diff(e, V{0.0, 0.0, 0.0}), 0.0);
  ASSERT_EQ(calc("ez", 2.0, 0.0, 0.3, kNearField, 3, e, h), 0);
  EXPECT_NE(e[0], C(0.0));
  EXPECT_EQ(std::abs(e[1]) + std::abs(e[2]), 0.0);
  // Far away the near field joins the far field.
  V far_e, far_h;
  ASSERT_EQ(calc("my", 1e7, 0.8, 0.5, kNearField, 3, e, h), 0);
  ASSERT_EQ(calc("my", 1e7, 0.8, 0.5, kFarField, 3, far_e, far_h), 0);
  EXPECT_LT(max_diff(e, far_e), 1e-6);
  EXPECT_LT(max_diff(h, far_h), 1e-6);
}

TEST_F(HertzianFeed, ZeroAtTheOriginSelectorsAndFarForced) {
  ASSERT_EQ(load_objects(dipole("d", "orientation: X") + "\n" + dipole("ff", "far_forced: on, dipole_type: Magnetic")),
            0)
      << terminal();
  EXPECT_EQ(feed_def_record_of(number_of("d"))->hertz->orientation, 1);  // "X" accepted
  // kr = 0 in the near field: all six components zero, whatever is asked for.
  for (int eh : {1, 2, 3}) {
    V e, h;
    ASSERT_EQ(calc("d", 0.0, 0.7, 0.2, kNearField, eh, e, h), 0);
    EXPECT_EQ(max_diff(e, V{0.0, 0.0, 0.0}), 0.0) << eh;
    EXPECT_EQ(max_diff(h, V{0.0, 0.0, 0.0}), 0.0) << eh;
  }
  // Selector 1 leaves H as it was, 2 leaves E.
  V e, h;
  ASSERT_EQ(calc("d", 2.0, 0.7, 0.2, kNearField, 1, e, h), 0);
  EXPECT_EQ(h[1], C(7.0));
  EXPECT_NE(e[1], C(7.0));
  ASSERT_EQ(calc("d", 2.0, 0.7, 0.2, kNearField, 2, e, h), 0);
  EXPECT_EQ(e[1], C(7.0));
  EXPECT_NE(h[1], C(7.0));
  // far_forced on: the far form also for a near point.
  V far_e, far_h;
  ASSERT_EQ(calc("ff", 0.3, 0.7, 0.2, kNearField, 3, e, h), 0);
  ASSERT_EQ(calc("ff", 0.3, 0.7, 0.2, kFarField, 3, far_e, far_h), 0);
  EXPECT_EQ(max_diff(e, far_e), 0.0);
  EXPECT_EQ(max_diff(h, far_h), 0.0);
}

TEST_F(HertzianFeed, FarPatternAndRadiatedPower) {
  ASSERT_EQ(load_objects(dipole("ey", "orientation: y") + "\n" + dipole("mx", "dipole_type: magnetic, orientation: x")),
            0)
      << terminal();
  for (const char* name : {"ey", "mx", }) {
    const std::array<double, 3> axis = name[1] == 'y' ? std::array<double, 3>{0, 1, 0} : std::array<double, 3>{1, 0, 0};
    // |E|^2 = 1.5 sin^2 psi, psi from the dipole's axis.
    for (auto [theta, phi] : {std::pair{0.3, 0.2}, std::pair{1.5708, 1.5708}, std::pair{2.2, -1.0}}) {
      V e, h;
      ASSERT_EQ(calc(name, 1.0, theta, phi, kFarField, 3, e, h), 0);
      const double c = std::sin(theta) * std::cos(phi) * axis[0] + std::sin(theta) * std::sin(phi) * axis[1];
      EXPECT_NEAR(std::norm(e[1]) + std::norm(e[2]), 1.5 * (1.0 - c * c), 1e-14) << name;
      EXPECT_EQ(e[0], C(0.0));
      EXPECT_NEAR(std::abs(h[1] + e[2]) + std::abs(h[2] - e[1]), 0.0, 1e-15);  // H = r x E
    }
    // Gauss-Legendre in theta, equal steps in phi (|E|^2 holds phi orders up to 2).
    constexpr int kTheta = 24, kPhi = 8;
    std::vector<double> x(kTheta), w(kTheta);
    numlib::grule_interval(kTheta, 0.0, M_PI, x.data(), w.data());
    double total = 0.0;
    for (int i = 0; i < kTheta; ++i) {
      for (int j = 0; j < kPhi; ++j) {
        V e, h;
        ASSERT_EQ(calc(name, 1.0, x[i], kTwoPi * j / kPhi, kFarField, 1, e, h), 0);
        total += w[i] * std::sin(x[i]) * (std::norm(e[1]) + std::norm(e[2])) * kTwoPi / kPhi;
      }
    }
    EXPECT_NEAR(total, 4 * M_PI, 1e-12) << name;
  }
}

TEST_F(HertzianFeed, SetRefusalsCompletenessAndSamples) {
  struct Row { const char* more; const char* text; } rows[] = {
      {"dipole_type: electrical", "Illegal definition of dipole type"},
      {"orientation: w", "Illegal orientation of dipole"},
      {"plot_length: -0.1 m", "Hertzian dipole plot length must be non-negative"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(load_objects(dipole("bad", row.more)), 1) << row.more;
    EXPECT_THAT(terminal(), HasSubstr(row.text)) << row.more;
    bool complete = true;
    objman::om_is_complete(number_of("bad"), complete);
    EXPECT_FALSE(complete) << row.more;
    ASSERT_EQ(send("bad", "delete"), 0) << terminal();
  }
  // The defaults are a usable z-directed electric dipole; the plot length is
  // kept in metres.
  ASSERT_EQ(load_objects(dipole("ok", "plot_length: 3 cm")), 0) << terminal();
  EXPECT_THAT(result(), HasSubstr("Definition of Hertzian dipole"));
  bool complete = false;
  objman::om_is_complete(number_of("ok"), complete);
  EXPECT_TRUE(complete);
  const FeedDefRecord& def = *feed_def_record_of(number_of("ok"));
  EXPECT_EQ(def.hertz->dipole_type, 1);
  EXPECT_EQ(def.hertz->orientation, 3);
  EXPECT_DOUBLE_EQ(def.hertz->plot_length, 0.03);
  EXPECT_EQ(def.diameter_wavelengths, 1.0);
  EXPECT_FALSE(def.frequency_dependent);
  // Without a coordinate system the dipole is incomplete.
  ASSERT_EQ(load_objects("nocs hertzian_dipole (frequency: ref(f10))"), 0) << terminal();
  objman::om_is_complete(number_of("nocs"), complete);
  EXPECT_FALSE(complete);
  // Samples of the expansion: 10 and 4.
  int slot = 0;
  source_record_of(number_of("ok"), slot);
  int nt = 0, np = 0;
  ASSERT_EQ(feed_definition_sample(slot, number_of("f10"), 1, nt, np), 0);
  EXPECT_EQ(nt, 10);
  EXPECT_EQ(np, 4);
  core::Vec3 centre{1, 1, 1};
  ASSERT_EQ(feed_def_phase_centre(number_of("ok"), number_of("f10"), 1, centre), 0);
  EXPECT_EQ(centre, (core::Vec3{0, 0, 0}));
  ASSERT_EQ(send("ok", "delete"), 0) << terminal();
}

TEST_F(HertzianFeed, OneThreadAndAllThreadsGiveBitIdenticalFields) {
  ASSERT_EQ(load_objects(dipole("d", "orientation: x, dipole_type: magnetic")), 0) << terminal();
  const int all = omp_get_num_procs();
  const int n = static_cast<int>(core::kFeedPointsPerThread) * all;
  for (int near_far : {1, 2}) {
    fieldlib::field_type one = spread_record(n, near_far), many = spread_record(n, near_far);
    omp_set_num_threads(1);
    ASSERT_EQ(field(number_of("d"), number_of("f10"), 1, 1, C(1, 0), one), 0) << terminal();
    omp_set_num_threads(all);
    ASSERT_EQ(field(number_of("d"), number_of("f10"), 1, 1, C(1, 0), many), 0) << terminal();
    omp_set_num_threads(core::n_threads);
    int differing = 0;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < 3; ++j) {
        if (one.e[i][j] != many.e[i][j] || one.h[i][j] != many.h[i][j]) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << near_far << " with " << all << " threads";
  }
}

}  // namespace
}  // namespace vexil::sources::test
