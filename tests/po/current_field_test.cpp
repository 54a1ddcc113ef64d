// The field of stored currents: a plane wave on a flat disc radiates at
// specular the field of its aperture integral, a second request reuses the
// copy, new currents or a failed copy force a new one, the listings come once
// per object and task, the task's timing output counts the points of each
// radiated face, and bad indices are refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "core/file_units.hpp"
#include "core/tasks.hpp"
#include "po/current_field.hpp"
#include "po/get_currents_run.hpp"
#include "po_support.hpp"
#include "scatterers/scatterer_geometry.hpp"
#include "sources/source_interface.hpp"

namespace vexil::po::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

class CurrentField : public PoFilesTest {
 protected:
  void SetUp() override {
    PoFilesTest::SetUp();
    ASSERT_EQ(load_objects(std::string(kModel) + kPlateModel +
                           "p po_single_face_scatterer(frequency: ref(lam1), scatterer: ref(plate), method: po)\n"
                           "q po_single_face_scatterer(frequency: ref(lam1), scatterer: ref(plate), method: po)\n"),
              0)
        << terminal();
    for (const char* name : {"p", "q"}) {
      own_file(name, "vexil_field_");
      current(name).po_data->po_counts = {40, 60};
    }
    ASSERT_EQ(compute("p"), 0) << terminal();
    core::task_increment();
    terminal();
    result();
  }
  fieldlib::field_type far(std::vector<core::Vec3> dirs) {
    fieldlib::field_type r;
    fieldlib::field_type_allocate(r, static_cast<int>(dirs.size()));
    r.n_points = static_cast<int>(dirs.size());
    r.near_far_flag = 2;
    r.e_h = 3;
    for (std::size_t i = 0; i < dirs.size(); ++i) r.points[i] = dirs[i];
    return r;
  }
  int field_of(const std::string& po, fieldlib::field_type& r, int beam = 1) {
    return sources::field(number_of(po), number_of("lam1"), 1, beam, {1, 0}, r);
  }
  // The screen once the estimator has written the task's pending timing output.
  std::string shown_timing_output() {
    int status = 0;
    core::time_estimator_write(status);
    return terminal();
  }
};

TEST_F(CurrentField, FlatDiscRadiatesItsApertureFieldAtSpecular) {
  // Normal incidence from above on a disc of radius a = 1 m at 1 m wavelength:
  // J = (k^2 / 2 pi) (z x H0) uniform, so at specular |E| = (k^2 / 2 pi) pi a^2
  // |H0| with |H0| = 2 / (k r) of the plane wave (r = 1 m): |E| = k a^2.
  auto r = far({{0, 0, 1}});
  ASSERT_EQ(field_of("p", r), 0) << terminal();
  const double k = 6.283185307179586;
  const double e = std::sqrt(std::norm(r.e[0][0]) + std::norm(r.e[0][1]) + std::norm(r.e[0][2]));
  // The grid's weights add up to the disc's area to the rim quadrature's accuracy.
  EXPECT_NEAR(e / k, 1.0, 1e-3);
  // The reflected field keeps the incident polarisation x.
  EXPECT_GT(std::abs(r.e[0][0]), 1e3 * std::abs(r.e[0][1]));
}

TEST_F(CurrentField, SecondRequestReusesTheCopy) {
  auto a = far({{0.1, 0, 0.99498743710662}});
  auto b = a;
  ASSERT_EQ(field_of("p", a), 0) << terminal();
  const int copies = current_field_copies();
  fs::remove(files_[0]);  // the currents file is not opened again
  ASSERT_EQ(field_of("p", b), 0) << terminal();
  EXPECT_EQ(current_field_copies(), copies);
  EXPECT_EQ(a.e, b.e);
}

TEST_F(CurrentField, NewCurrentsOrAFailedCopyForceANewCopy) {
  auto a = far({{0, 0, 1}});
  ASSERT_EQ(field_of("p", a), 0) << terminal();
  const int copies = current_field_copies();
  ASSERT_EQ(compute("q"), 0) << terminal();  // currents of another object
  auto b = far({{0, 0, 1}});
  ASSERT_EQ(field_of("p", b), 0) << terminal();
  EXPECT_EQ(current_field_copies(), copies + 1);
  // A copy that fails half way: the file cut short.
  const auto size = fs::file_size(files_[1]);
  fs::resize_file(files_[1], size - 100);
  auto c = far({{0, 0, 1}});
  EXPECT_EQ(field_of("q", c), 1);
  EXPECT_THAT(terminal(), HasSubstr("ERROR"));
  // Whole again: the next request copies anew instead of using the broken copy.
  ASSERT_EQ(compute("q"), 0) << terminal();
  new_currents = false;  // even without the flag the keys of the failed copy are gone
  auto d = far({{0, 0, 1}});
  const int before = current_field_copies();
  ASSERT_EQ(field_of("q", d), 0) << terminal();
  EXPECT_EQ(current_field_copies(), before + 1);
  EXPECT_EQ(d.e, a.e);
}

TEST_F(CurrentField, ListingsOncePerObjectAndTask) {
  auto a = far({{0, 0, 1}});
  ASSERT_EQ(field_of("p", a), 0);
  std::string out = result();
  EXPECT_THAT(out, HasSubstr(" Name of currents file: " + files_[0].string()));
  EXPECT_THAT(out, HasSubstr(" Control values found in the file:\n"));
  EXPECT_THAT(out, HasSubstr("   No. of frequencies: 1\n"));
  EXPECT_THAT(out, HasSubstr("   Face No.      PO1       PO2     Partitions\n"));
  EXPECT_THAT(out, HasSubstr("         1        40        60         1\n"));
  EXPECT_THAT(out, HasSubstr(" Frequency number  1 : 299.792 MHz"));
  new_currents = true;  // a new copy in the same task lists nothing
  ASSERT_EQ(field_of("p", a), 0);
  EXPECT_THAT(result(), Not(HasSubstr("Control values")));
  core::task_increment();
  new_currents = true;
  ASSERT_EQ(field_of("p", a), 0);
  EXPECT_THAT(result(), HasSubstr("Control values"));
}

TEST_F(CurrentField, BadIndicesAreRefused) {
  auto a = far({{0, 0, 1}});
  EXPECT_EQ(field_of("p", a, 2), 1);
  EXPECT_THAT(terminal(), HasSubstr("Invalid beam No."));
  EXPECT_EQ(sources::field(number_of("p"), number_of("lam1"), 2, 1, {1, 0}, a), 1);
  EXPECT_THAT(terminal(), HasSubstr("Invalid frequency No."));
}

TEST_F(CurrentField, NearFieldPointOnTheCurrentsIsRefused) {
  fieldlib::field_type r;
  fieldlib::field_type_allocate(r, 1);
  r.n_points = 1;
  r.near_far_flag = 1;
  r.e_h = 3;
  // The first grid point of the disc, as the scatterer gives it.
  scatterers::PoGridData grid;
  grid.allocate(kSizePo);
  ASSERT_EQ(scatterers::po_grid(number_of("plate"), 1, 40, 60, 0, grid), 0);
  ASSERT_EQ(scatterers::po_grid(number_of("plate"), 1, 40, 60, 1, grid), 0);
  r.points[0] = {grid.x[0], grid.y[0], grid.z[0]};
  EXPECT_EQ(field_of("p", r), 1);
  EXPECT_THAT(terminal(), HasSubstr("Field point on a current sample"));
  for (const auto& c : r.e[0]) EXPECT_TRUE(std::isfinite(c.real()) && std::isfinite(c.imag()));
}


// The timing output of the task, as the screen shows it once the estimator
// writes the pending pieces: "$" starts a piece, the text fills 35 columns
// and the count 12 more.
std::string timing_piece(const std::string& text, std::int64_t count) {
  std::string piece = text.substr(1);
  piece.resize(34, ' ');
  const std::string number = std::to_string(count);
  return "\r " + piece + std::string(12 - number.size(), ' ') + number + " \n";
}

TEST_F(CurrentField, TimingOutputCountsThePointsOfTheFace) {
  // The disc's own grid of 40 x 60, as the scatterer gives it.
  scatterers::PoGridData grid;
  grid.allocate(kSizePo);
  ASSERT_EQ(scatterers::po_grid(number_of("plate"), 1, 40, 60, 0, grid), 0);
  ASSERT_GT(grid.n_points, 1);
  auto a = far({{0, 0, 1}});
  ASSERT_EQ(field_of("p", a), 0) << terminal();
  EXPECT_THAT(shown_timing_output(), HasSubstr(timing_piece("$ No. of PO points (source): ", grid.n_points)));
  // The reused copy radiates the same face and says so again in the next task.
  core::task_increment();
  terminal();
  ASSERT_EQ(field_of("p", a), 0) << terminal();
  EXPECT_THAT(shown_timing_output(), HasSubstr(timing_piece("$ No. of PO points (source): ", grid.n_points)));
}

TEST_F(CurrentField, TimingOutputOfSeveralFacesAndOfPlaneWaveCoefficients) {
  // Three points on face 3 and two on face 12 of a set in memory; alone, the
  // face of a plane-wave expansion counts its coefficients.
  auto face_of = [](int points) {
    FaceCurrents face;
    face.n_partitions = 1;
    face.max_points = points;
    FaceBlock b;
    b.resize(points, false, true, false);
    b.last = points;
    for (int i = 0; i < points; ++i) b.x[i] = 0.1 * i;
    face.blocks.push_back(b);
    return face;
  };
  BeamCurrents two;
  two.faces = {face_of(3), face_of(2)};
  auto a = far({{0, 0, 1}});
  core::task_increment();
  terminal();
  ASSERT_EQ(current_set_field(0, two, 1.0, {1, 0}, a, 0, {3, 12}, 1), 0) << terminal();
  const std::string shown = shown_timing_output();
  EXPECT_THAT(shown, HasSubstr(timing_piece("$ No. of faces with PO (source):", 2)));
  EXPECT_THAT(shown, HasSubstr(timing_piece("$   PO points on face 3: ", 3)));
  EXPECT_THAT(shown, HasSubstr(timing_piece("$   PO points on face 12: ", 2)));
  BeamCurrents one;
  one.faces = {face_of(4)};
  core::task_increment();
  terminal();
  ASSERT_EQ(current_set_field(0, one, 1.0, {1, 0}, a, 0, {1}, 2), 0) << terminal();
  EXPECT_THAT(shown_timing_output(), HasSubstr(timing_piece("$ No. of plane wave coef. (source): ", 4)));
}

TEST_F(CurrentField, DiscOfTenWavelengthsGivesTheAiryPattern) {
  // Radius a = 10 wavelengths, normal incidence, E along x: in the H-plane
  // (y-z) the PO pattern is |2 J1(u) / u|, u = k a sin(theta).
  ASSERT_EQ(load_objects("big elliptical_rim(half_axis: struct(x: 10 m, y: 10 m))\n"
                         "disc reflector(coor_sys: ref(cs), surface: ref(flat), rim: ref(big))\n"
                         "pd po_single_face_scatterer(frequency: ref(lam1), scatterer: ref(disc), method: po)\n"),
            0)
      << terminal();
  const fs::path file = fs::temp_directory_path() / ("vexil_field_pd" + std::to_string(::getpid()));
  files_.push_back(file);
  current("pd").currents_file = file.string();
  current("pd").po_data->po_counts = {120, 240};
  ASSERT_EQ(compute("pd"), 0) << terminal();
  const double ka = 6.283185307179586 * 10.0;
  auto at_u = [&](double u) {
    const double t = std::asin(u / ka);
    return core::Vec3{0.0, std::sin(t), std::cos(t)};
  };
  const double u_null = 3.8317059702075125, u_lobe = 5.135622301840683;
  auto r = far({at_u(0.0), at_u(u_null), at_u(u_lobe)});
  ASSERT_EQ(field_of("pd", r), 0) << terminal();
  auto mag = [&](int i) { return std::sqrt(std::norm(r.e[i][0]) + std::norm(r.e[i][1]) + std::norm(r.e[i][2])); };
  // 2 J1(u) / u at the first side lobe: 0.13228 (-17.57 dB). The grid integrates
  // the aperture integral exactly, to rounding: the 240 equal azimuth steps sum
  // the periodic phase exp(j u rho sin phi) with an error of the order of
  // J_240(u), and the 120 Gauss rings integrate rho J0(u rho), smooth in rho,
  // to the same precision. So the lobe matches within 1e-6 dB and the null
  // lies below -150 dB.
  const double lobe_db = 20.0 * std::log10(mag(2) / mag(0));
  EXPECT_NEAR(lobe_db, 20.0 * std::log10(2.0 * std::cyl_bessel_j(1.0, u_lobe) / u_lobe * -1.0), 1e-6);
  EXPECT_NEAR(lobe_db, -17.5701, 1e-4);
  EXPECT_LT(20.0 * std::log10(mag(1) / mag(0)), -150.0);  // the first null
}

}  // namespace
}  // namespace vexil::po::test
