// PO and PTD on rectangular plates under a normally incident plane wave,
// against closed forms computed here: the PO far field of a 10 x 10 wavelength
// plate is k^2 A |E0| / (2 pi) on the normal and |sinc(k L sin(theta) / 2)| in
// the H-plane (that times cos(theta) in the E-plane), the same on one and on
// all threads; across the short side of a 10 x 40 wavelength plate the lobes of
// PO plus PTD follow Keller's two-edge field of a 10 wavelength strip, closer
// than PO alone.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/file_units.hpp"
#include "core/tasks.hpp"
#include "po/current_field.hpp"
#include "po/get_currents_run.hpp"
#include "po/ptd_edge_currents.hpp"
#include "po/ptd_field.hpp"
#include "po_support.hpp"
#include "sources/source_interface.hpp"

namespace vexil::po::test {
namespace {

namespace fs = std::filesystem;
constexpr double kDeg = 0.017453292519943295;
constexpr double kK = 2.0 * M_PI;  // wavelength 1 m
// The plane wave's amplitude: 2 / (k R) with its aperture radius R = 1 m.
constexpr double kE0 = 2.0 / kK;

double db(double v) { return 20.0 * std::log10(v); }

class PlatePo : public PoTest {
 protected:
  // A plate of side_x by side_y metres centred on the origin in the xy-plane,
  // waves of both polarisations travelling down its normal, and PO objects.
  void load(double side_x, double side_y) {
    const std::string hx = std::to_string(side_x / 2), hy = std::to_string(side_y / 2);
    ptd_reset();
    po_field_reset();
    ASSERT_EQ(load_objects(std::string(kModel) +
                           "lam1 frequency(frequency_list: sequence(0.299792458 GHz))\n"
                           "down coor_sys(x_axis: struct(x: 1, y: 0, z: 0), y_axis: struct(x: 0, y: -1, z: 0))\n"
                           "plate rectangular_plate(coor_sys: ref(cs), corner_1: struct(x: -" + hx + " m, y: -" + hy +
                           " m, z: 0 m), corner_2: struct(x: " + hx + " m, y: -" + hy +
                           " m, z: 0 m), opp_point: struct(x: -" + hx + " m, y: " + hy + " m, z: 0 m))\n"
                           "pw_x plane_wave(frequency: ref(lam1), coor_sys: ref(down), aperture_radius: 1 m)\n"
                           "pw_y plane_wave(frequency: ref(lam1), coor_sys: ref(down), aperture_radius: 1 m, "
                           "polarisation: linear_y)\n"
                           "po po_single_face_scatterer(frequency: ref(lam1), scatterer: ref(plate), method: po)\n"
                           "both po_single_face_scatterer(frequency: ref(lam1), scatterer: ref(plate), "
                           "method: po_plus_ptd)\n"),
              0)
        << terminal();
    ASSERT_TRUE(complete("plate"));
  }
  void counts(const std::string& po, int nx, int ny, int ptd_points) {
    const fs::path file = fs::temp_directory_path() / ("vexil_platepo_" + po + std::to_string(::getpid()));
    files_.push_back(file);
    current(po).currents_file = file.string();
    current(po).po_data->po_counts = {nx, ny};
    current(po).po_data->total_ptd_points = ptd_points;
  }
  void TearDown() override {
    core::kal_close_all();
    for (const auto& f : files_) fs::remove(f);
    PoTest::TearDown();
  }
  int compute(const std::string& po, const std::string& wave) {
    const std::vector<int> src{number_of(wave)};
    return current_get_currents(number_of(po), 1, src);
  }
  // |E| at the angles theta (degrees) from the normal in the plane of azimuth phi.
  std::vector<double> cut(const std::string& po, const std::vector<double>& theta, double phi,
                          fieldlib::field_type* keep = nullptr) {
    fieldlib::field_type r = far_cut(theta, phi);
    EXPECT_EQ(sources::field(number_of(po), number_of("lam1"), 1, 1, {1, 0}, r), 0) << terminal();
    std::vector<double> m(theta.size());
    for (std::size_t i = 0; i < theta.size(); ++i)
      m[i] = std::sqrt(std::norm(r.e[i][0]) + std::norm(r.e[i][1]) + std::norm(r.e[i][2]));
    if (keep != nullptr) *keep = r;
    return m;
  }
  static std::vector<double> angles(double from, double to, double step) {
    std::vector<double> t;
    for (double a = from; a <= to + 1e-9; a += step) t.push_back(a);
    return t;
  }
  std::vector<fs::path> files_;
};

TEST_F(PlatePo, MainBeamAndSincPatternsOfASquarePlate) {
  load(10.0, 10.0);
  counts("po", 60, 60, 0);
  ASSERT_EQ(compute("po", "pw_x"), 0) << terminal();
  core::task_increment();
  const double peak = kK * kK * 100.0 * kE0 / (2.0 * M_PI);
  const std::vector<double> theta = angles(0.0, 89.0, 0.1);
  // The wave's E lies along x: phi = 90 is the H-plane, phi = 0 the E-plane.
  const std::vector<double> h_plane = cut("po", theta, 90.0), e_plane = cut("po", theta, 0.0);
  EXPECT_NEAR(db(h_plane[0] / peak), 0.0, 0.05);
  EXPECT_NEAR(db(e_plane[0] / peak), 0.0, 0.05);
  int compared = 0;
  for (std::size_t i = 1; i < theta.size(); ++i) {
    const double u = kK * 10.0 * std::sin(theta[i] * kDeg) / 2.0;
    const double sinc = std::abs(std::sin(u) / u);
    if (db(sinc) < -30.0) continue;
    EXPECT_NEAR(db(h_plane[i] / peak), db(sinc), 0.1) << theta[i];
    EXPECT_NEAR(db(e_plane[i] / peak), db(sinc * std::cos(theta[i] * kDeg)), 0.1) << theta[i];
    ++compared;
  }
  EXPECT_GT(compared, 400);
  // First null at sin(theta) = lambda / L.
  const double null = std::asin(0.1) / kDeg;
  EXPECT_NEAR(null, 5.739, 0.0005);
  const std::vector<double> around = cut("po", {null - 0.3, null, null + 0.3}, 90.0);
  EXPECT_LT(db(around[1] / peak), -50.0);
  EXPECT_GT(around[0], 30.0 * around[1]);
  EXPECT_GT(around[2], 30.0 * around[1]);
}

TEST_F(PlatePo, OneThreadAndAllThreadsGiveTheSameCurrentsAndField) {
  load(10.0, 10.0);
  counts("both", 40, 40, 200);
  const std::vector<double> theta = angles(0.0, 180.0, 1.0);
  const int all = omp_get_max_threads();
  auto bytes = [&]() {
    std::ifstream in(files_[0], std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  omp_set_num_threads(1);
  ASSERT_EQ(compute("both", "pw_x"), 0) << terminal();
  const std::string one_file = bytes();
  fieldlib::field_type one, many;
  cut("both", theta, 30.0, &one);
  omp_set_num_threads(std::max(all, 4));
  ASSERT_EQ(compute("both", "pw_x"), 0) << terminal();
  const std::string many_file = bytes();
  cut("both", theta, 30.0, &many);
  omp_set_num_threads(all);
  EXPECT_FALSE(one_file.empty());
  EXPECT_TRUE(one_file == many_file);
  EXPECT_EQ(one.e, many.e);
  EXPECT_EQ(one.h, many.h);
}

// Keller's field of the two long edges of a strip of width a (x = -a/2 .. a/2)
// at normal incidence from +z, at the angle theta (radians, towards +x) from
// the normal, scaled like the PO main beam: the 2-D PO main beam of the strip,
// |E0| a sqrt(k / (2 pi)), becomes the 3-D one, k^2 a w |E0| / (2 pi), in units
// of exp(-jkr) / (kr). soft: E along the edges (upper sign).
double keller(double a, double w, double theta, bool soft) {
  const double sign = soft ? -1.0 : 1.0;
  const std::complex<double> j(0.0, 1.0);
  const std::complex<double> coefficient = -std::exp(-j * M_PI / 4.0) / (2.0 * std::sqrt(2.0 * M_PI * kK));
  auto d = [&](double phi, double phi_i) {
    return coefficient * (1.0 / std::cos((phi - phi_i) / 2.0) + sign / std::cos((phi + phi_i) / 2.0));
  };
  // Angles from each edge's own face: the right edge's face points to -x, the
  // left edge's to +x; both are lit from +z (phi' = 90 degrees).
  const double half = M_PI / 2.0;
  const std::complex<double> right = d(half + theta, half) * std::exp(j * kK * (a / 2.0) * std::sin(theta));
  const std::complex<double> left = d(half - theta, half) * std::exp(-j * kK * (a / 2.0) * std::sin(theta));
  const double scale = kK * (kK * a * w / (2.0 * M_PI)) / (a * std::sqrt(kK / (2.0 * M_PI)));
  return kE0 * scale * std::abs(right + left);
}

// Angles (degrees) of the local maxima of values inside [from, to].
std::vector<std::size_t> peaks(const std::vector<double>& theta, const std::vector<double>& v, double from,
                               double to) {
  std::vector<std::size_t> at;
  for (std::size_t i = 1; i + 1 < v.size(); ++i)
    if (theta[i] >= from && theta[i] <= to && v[i] > v[i - 1] && v[i] >= v[i + 1]) at.push_back(i);
  return at;
}

TEST_F(PlatePo, PtdLobesFollowTheKellerFieldOfTheTwoLongEdges) {
  load(10.0, 40.0);
  counts("po", 60, 200, 0);
  counts("both", 60, 200, 1000);
  const std::vector<double> theta = angles(15.0, 75.0, 0.05);
  for (const char* wave : {"pw_y", "pw_x"}) {
    const bool soft = std::string(wave) == "pw_y";  // E along the long edges
    ASSERT_EQ(compute("po", wave), 0) << terminal();
    ASSERT_EQ(compute("both", wave), 0) << terminal();
    core::task_increment();
    // Across the short side: the xz-plane.
    const std::vector<double> po = cut("po", theta, 0.0), both = cut("both", theta, 0.0);
    double po_error = 0.0, ptd_error = 0.0;
    const std::vector<std::size_t> po_peaks = peaks(theta, po, 20.0, 70.0);
    const std::vector<std::size_t> both_peaks = peaks(theta, both, 20.0, 70.0);
    ASSERT_GE(both_peaks.size(), 4u) << wave;
    ASSERT_EQ(po_peaks.size(), both_peaks.size()) << wave;
    for (std::size_t n = 0; n < both_peaks.size(); ++n) {
      const double t = theta[both_peaks[n]] * kDeg;
      const double reference = db(keller(10.0, 40.0, t, soft));
      const double with_ptd = db(both[both_peaks[n]]);
      EXPECT_NEAR(with_ptd, reference, 1.0) << wave << " " << theta[both_peaks[n]];
      ptd_error += std::abs(with_ptd - reference);
      const double tp = theta[po_peaks[n]] * kDeg;
      po_error += std::abs(db(po[po_peaks[n]]) - db(keller(10.0, 40.0, tp, soft)));
    }
    EXPECT_LT(ptd_error, po_error) << wave;
  }
}

}  // namespace
}  // namespace vexil::po::test
