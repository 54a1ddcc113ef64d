// PO and PTD together on a flat disc under a normally incident plane wave: the
// field of a "po_plus_ptd" object is the PO field plus the rim's PTD field,
// the rim's field is finite everywhere (the axis and the plate's plane
// included) and mirror symmetric like the disc, it changes the main beam
// little and fills the nulls of the PO pattern, a near-field point on a PTD
// point and a cut edge block fail the request, and a run on one thread and on
// all threads writes the same file and radiates the same field.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/file_units.hpp"
#include "core/tasks.hpp"
#include "po/current_field.hpp"
#include "po/get_currents_run.hpp"
#include "po/ptd_edge_currents.hpp"
#include "po/ptd_radiation_loops.hpp"
#include "po_support.hpp"
#include "sources/source_interface.hpp"

namespace vexil::po::test {
namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;
constexpr double kDeg = 0.017453292519943295;

class PoPtdField : public PoFilesTest {
 protected:
  void SetUp() override {
    PoFilesTest::SetUp();
    ptd_reset();
    current_field_reset();
    ASSERT_EQ(load_objects(std::string(kModel) + kPlateModel +
                           "po po_single_face_scatterer(frequency: ref(lam1), scatterer: ref(plate), method: po)\n"
                           "ptd po_single_face_scatterer(frequency: ref(lam1), scatterer: ref(plate), method: ptd)\n"
                           "both po_single_face_scatterer(frequency: ref(lam1), scatterer: ref(plate), "
                           "method: po_plus_ptd)\n"),
              0)
        << terminal();
    for (const char* name : {"po", "ptd", "both"}) {
      own_file(name, "vexil_poptd_");
      current(name).po_data->po_counts = {40, 60};
      current(name).po_data->total_ptd_points = 240;  // 38 points per wavelength of rim
    }
  }
  static fieldlib::field_type cut(const std::vector<double>& theta, double phi) { return far_cut(theta, phi); }
  int field_of(const std::string& po, fieldlib::field_type& r) {
    return sources::field(number_of(po), number_of("lam1"), 1, 1, {1, 0}, r);
  }
  static double mag(const fieldlib::field_type& r, std::size_t i) {
    return std::sqrt(std::norm(r.e[i][0]) + std::norm(r.e[i][1]) + std::norm(r.e[i][2]));
  }
};

TEST_F(PoPtdField, PoPlusPtdIsPoAndTheRimFieldTogether) {
  for (const char* name : {"po", "ptd", "both"}) ASSERT_EQ(compute(name), 0) << name << terminal();
  core::task_increment();
  const std::vector<double> theta{0, 10, 25, 37.6, 50, 70, 89.9, 90, 120, 180};
  for (double phi : {0.0, 90.0, 45.0}) {
    auto po = cut(theta, phi), ptd = cut(theta, phi), both = cut(theta, phi);
    ASSERT_EQ(field_of("po", po), 0) << terminal();
    ASSERT_EQ(field_of("ptd", ptd), 0) << terminal();
    ASSERT_EQ(field_of("both", both), 0) << terminal();
    for (std::size_t i = 0; i < theta.size(); ++i) {
      // The rim's field is finite on the axis (the rim's caustic) and in the
      // plate's plane, and present.
      ASSERT_TRUE(std::isfinite(mag(ptd, i))) << theta[i] << " " << phi;
      EXPECT_GT(mag(ptd, i), 0.0) << theta[i] << " " << phi;
      // Same currents, summed in one record: rounding of the sums only.
      for (int c = 0; c < 3; ++c) {
        EXPECT_LE(std::abs(both.e[i][c] - po.e[i][c] - ptd.e[i][c]), 1e-9 * (mag(po, i) + mag(ptd, i)))
            << theta[i] << " " << phi << " " << c;
      }
    }
  }
}

TEST_F(PoPtdField, RimFieldIsMirrorSymmetricLikeTheDisc) {
  ASSERT_EQ(compute("ptd"), 0) << terminal();
  core::task_increment();
  // The disc and the x-polarised wave are symmetric under x -> -x and y -> -y,
  // so the field strength is the same at azimuths phi and 180 - phi, -phi.
  // The rim points are spaced evenly from azimuth 0, a set mirrored onto itself
  // by both planes; the tolerance is the rounding of the sums over 240 points.
  const std::vector<double> theta{5, 20, 40, 60, 80, 100, 150};
  for (double phi : {0.0, 30.0, 90.0}) {
    auto a = cut(theta, phi), b = cut(theta, 180.0 - phi), c = cut(theta, -phi);
    ASSERT_EQ(field_of("ptd", a), 0) << terminal();
    ASSERT_EQ(field_of("ptd", b), 0) << terminal();
    ASSERT_EQ(field_of("ptd", c), 0) << terminal();
    for (std::size_t i = 0; i < theta.size(); ++i) {
      EXPECT_NEAR(mag(b, i) / mag(a, i), 1.0, 1e-9) << theta[i] << " " << phi;
      EXPECT_NEAR(mag(c, i) / mag(a, i), 1.0, 1e-9) << theta[i] << " " << phi;
    }
  }
}

TEST_F(PoPtdField, RimChangesTheMainBeamLittleAndFillsThePoNull) {
  ASSERT_EQ(compute("po"), 0) << terminal();
  ASSERT_EQ(compute("ptd"), 0) << terminal();
  core::task_increment();
  // PO of the disc at normal incidence: |E| = k a^2 |2 J1(u)/u| cos(theta) in the
  // plane of the H field (phi = 90), u = k a sin(theta); its first null is at
  // u = 3.8317 (theta = 37.57 deg for k a = 2 pi).
  const double null = std::asin(3.8317059702075125 / (2.0 * M_PI)) / kDeg;
  auto po = cut({0.0, null}, 90.0), ptd = cut({0.0, null}, 90.0);
  ASSERT_EQ(field_of("po", po), 0) << terminal();
  ASSERT_EQ(field_of("ptd", ptd), 0) << terminal();
  const double k = 2.0 * M_PI;
  // On the axis: PO's main beam k a^2 (the grid's rim quadrature to 1e-3). There
  // the rim adds nothing: at normal incidence and back along the normal the
  // fringe coefficients of the two polarisations are equal and opposite, and a
  // rim point's share goes with sin^2 and cos^2 of its azimuth, so they cancel
  // around the rim (PO's specular value of the disc stands); bound: rounding.
  EXPECT_NEAR(mag(po, 0) / k, 1.0, 1e-3);
  EXPECT_LT(mag(ptd, 0) / mag(po, 0), 1e-9);
  // At PO's null the PO field is nearly gone (the grid's error, well below 1 %
  // of the main beam) and the rim's field dominates the pattern there.
  EXPECT_LT(mag(po, 1) / mag(po, 0), 0.01);
  EXPECT_GT(mag(ptd, 1), 3.0 * mag(po, 1));
  // The rim's field there against a quadrature of its own around the rim: at
  // azimuth psi the edge has tangent t = (-sin psi, cos psi, 0), the face lies
  // along x = -rho-hat with normal y = +z, and the wave arrives from +z (beta0 =
  // phi0 = 90 deg) with the field it has at the disc's centre, E0 and H0, at
  // every rim point (the disc lies in z = 0). Each arc element ds radiates the
  // half-plane pair of I0 = E0 . t ds, M0 = H0 . t ds (no strips on a
  // reflector) as (k / 4 pi) exp(j k p . r) (R1 beta-hat + R2 phi-hat). The
  // equal-step rule converges exponentially on the periodic integrand.
  fieldlib::field_type centre = field_at({{0.0, 0.0, 0.0}}, 1);
  ASSERT_EQ(sources::field(number_of("pw"), number_of("lam1"), 1, 1, {1, 0}, centre), 0) << terminal();
  const core::CVec3 e0 = centre.e[0], h0 = centre.h[0];
  const double th = null * kDeg;
  const core::Vec3 dir{0.0, std::sin(th), std::cos(th)};
  const int steps = 2000;
  core::CVec3 sum{};
  for (int i = 0; i < steps; ++i) {
    const double psi = 2.0 * M_PI * i / steps, ds = 2.0 * M_PI / steps;
    const core::Vec3 p{std::cos(psi), std::sin(psi), 0.0};
    const core::Vec3 t{-std::sin(psi), std::cos(psi), 0.0}, x{-std::cos(psi), -std::sin(psi), 0.0}, y{0.0, 0.0, 1.0};
    auto dot = [](const core::Vec3& a, const core::Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const std::complex<double> i0 = (e0[0] * t[0] + e0[1] * t[1] + e0[2] * t[2]) * ds;
    const std::complex<double> m0 = (h0[0] * t[0] + h0[1] * t[1] + h0[2] * t[2]) * ds;
    const double beta = std::acos(dot(dir, t));
    double phi = std::atan2(dot(dir, y), dot(dir, x));
    if (phi < 0.0) phi += 2.0 * M_PI;
    std::complex<double> r1, r2;
    ptd_eec_hp(M_PI / 2, M_PI / 2, beta, phi, -1.0, i0, m0, r1, r2);
    const std::complex<double> g = std::polar(k / (4.0 * M_PI), k * dot(p, dir));
    for (int c = 0; c < 3; ++c) {
      const double bh = (x[c] * std::cos(phi) + y[c] * std::sin(phi)) * std::cos(beta) - t[c] * std::sin(beta);
      const double ph = -x[c] * std::sin(phi) + y[c] * std::cos(phi);
      sum[c] += g * (r1 * bh + r2 * ph);
    }
  }
  const double size = std::sqrt(std::norm(sum[0]) + std::norm(sum[1]) + std::norm(sum[2]));
  for (int c = 0; c < 3; ++c) {
    // 1e-7: the object's own 240-point rule along the rim agrees to a few 1e-9.
    EXPECT_LT(std::abs(ptd.e[1][c] - sum[c]), 1e-7 * size) << c;
  }
}

// The failing step reports first and the field request fails; the lines of
// the callers that follow ("Error in PO_FIELD", then the field's own line) are
// traced only, as every follow-up FATAL of a command.
TEST_F(PoPtdField, FailuresOfTheEdgeCurrentsAreRefused) {
  ASSERT_EQ(compute("ptd"), 0) << terminal();
  // A near-field point on the first PTD point of the rim: the PTD integration fails.
  const CurrentSet* set = current_set_kept(number_of("ptd"));
  ASSERT_NE(set, nullptr);
  ASSERT_NE(set->at(1, 1), nullptr);
  ASSERT_FALSE(set->at(1, 1)->edges.empty());
  fieldlib::field_type r;
  fieldlib::field_type_allocate(r, 1);
  r.n_points = 1;
  r.near_far_flag = 1;
  r.e_h = 3;
  r.points[0] = set->at(1, 1)->edges[0].points.position[0];
  terminal();
  EXPECT_EQ(field_of("ptd", r), 1);
  EXPECT_THAT(terminal(), HasSubstr(" ERROR: A field point coincides with a PTD point\n"));
  for (const auto& c : r.e[0]) EXPECT_TRUE(std::isfinite(c.real()) && std::isfinite(c.imag()));
  // The file cut inside its last edge block: the edge block cannot be read.
  fs::resize_file(files_[1], fs::file_size(files_[1]) - 100);
  new_currents = true;  // read the file anew
  auto far = cut({0.0}, 0.0);
  EXPECT_EQ(field_of("ptd", far), 1);
  EXPECT_THAT(terminal(), HasSubstr(" Corrupted current file\n"));
}

TEST_F(PoPtdField, OneThreadAndAllThreadsGiveTheSameFileAndField) {
  std::vector<double> theta;
  for (int i = 0; i <= 180; ++i) theta.push_back(i);
  const int all = omp_get_max_threads();
  auto bytes = [&]() {
    std::ifstream in(files_[2], std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  omp_set_num_threads(1);
  ASSERT_EQ(compute("both"), 0) << terminal();
  const std::string one_file = bytes();
  auto one = cut(theta, 30.0);
  ASSERT_EQ(field_of("both", one), 0) << terminal();
  omp_set_num_threads(std::max(all, 4));
  ASSERT_EQ(compute("both"), 0) << terminal();
  const std::string many_file = bytes();
  auto many = cut(theta, 30.0);
  const int status = field_of("both", many);
  omp_set_num_threads(all);
  ASSERT_EQ(status, 0) << terminal();
  EXPECT_TRUE(one_file == many_file);
  EXPECT_EQ(one.e, many.e);
  EXPECT_EQ(one.h, many.h);
}

}  // namespace
}  // namespace vexil::po::test
