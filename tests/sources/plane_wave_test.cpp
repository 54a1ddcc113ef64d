// Plane waves: the field against the closed form (amplitude 2/(ka) along the
// polarisation, phase e^{-jkz}, H = z x E), its power over the aperture, the
// factor, the auxiliary-vector rule, the wave-number keys and the set checks.
#include "sources/plane_wave.hpp"

#include <gmock/gmock.h>

#include <cmath>

#include "objman/obj_table.hpp"
#include "sources/source.hpp"
#include "sources/source_interface.hpp"
#include "sources_support.hpp"

namespace vexil::sources::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using C = std::complex<double>;

constexpr char kModel[] =
    "f10 frequency (frequency_list: sequence(10 GHz))\n"
    "f12 frequency (frequency_list: sequence(12 GHz, 15 GHz))\n"
    "cs coor_sys ()\n";

class PlaneWave : public SourcesTest {
 protected:
  void SetUp() override {
    SourcesTest::SetUp();
    ASSERT_EQ(load_objects(kModel), 0);
  }
  // Field of a wave at the points of a fresh near-field record (global axes).
  fieldlib::field_type at(const std::string& wave, const std::vector<core::Vec3>& points,
                          int freq_obj = 0, int index = 1) {
    fieldlib::field_type r = make_record(static_cast<int>(points.size()), 1);
    for (std::size_t i = 0; i < points.size(); ++i) r.points[i] = points[i];
    if (freq_obj == 0) freq_obj = number_of("f10");
    EXPECT_EQ(field(number_of(wave), freq_obj, index, 1, {1.0, 0.0}, r), 0) << terminal();
    return r;
  }
  SourceRecord& record(const std::string& name) {
    int slot = 0;
    SourceRecord* r = source_record_of(number_of(name), slot);
    EXPECT_NE(r, nullptr);
    return *r;
  }
};

double k10() { return kTwoPi * 10e9 / kLight; }

TEST_F(PlaneWave, FieldOnTheAxisIsTheClosedForm) {
  // Each row: polarisation word and the expected local (E_x, E_y) per unit 2/(ka).
  struct Row { const char* word; C ex, ey; } rows[] = {
      {"linear_x", {1, 0}, {0, 0}},
      {"linear_y", {0, 0}, {1, 0}},
      {"rhc", {M_SQRT1_2, 0}, {0, -M_SQRT1_2}},
      {"RHC", {M_SQRT1_2, 0}, {0, -M_SQRT1_2}},
      {"lhc", {M_SQRT1_2, 0}, {0, M_SQRT1_2}},
  };
  const double a = 0.3;
  const double k = k10();
  for (const Row& row : rows) {
    const std::string name = std::string("p_") + row.word;
    ASSERT_EQ(load_objects(name + " plane_wave (frequency: ref(f10), coor_sys: ref(cs), aperture_radius: 0.3 m, polarisation: " +
                           row.word + ")"),
              0) << terminal();
    const double z = 0.123;
    const fieldlib::field_type r = at(name, {{0.0, 0.0, z}});
    const C phase = std::exp(C(0.0, -k * z));
    const double amp = 2.0 / (k * a);
    // Relative 1e-14: a handful of products of doubles.
    EXPECT_NEAR(std::abs(r.e[0][0] - amp * phase * row.ex), 0.0, 1e-14 * amp) << row.word;
    EXPECT_NEAR(std::abs(r.e[0][1] - amp * phase * row.ey), 0.0, 1e-14 * amp) << row.word;
    EXPECT_EQ(r.e[0][2], C(0.0, 0.0));
    // H = z x E: (-E_y, E_x, 0).
    EXPECT_NEAR(std::abs(r.h[0][0] + r.e[0][1]), 0.0, 1e-14 * amp) << row.word;
    EXPECT_NEAR(std::abs(r.h[0][1] - r.e[0][0]), 0.0, 1e-14 * amp) << row.word;
    // Every polarisation carries the same power: |E|^2 pi a^2 = 4 pi / k^2.
    const double e2 = std::norm(r.e[0][0]) + std::norm(r.e[0][1]);
    EXPECT_NEAR(e2 * M_PI * a * a, 4.0 * M_PI / (k * k), 1e-13 * 4.0 * M_PI / (k * k)) << row.word;
  }
}

TEST_F(PlaneWave, TurnedAndShiftedSystemCarriesPolarisationAndPhase) {
  // z' along global x, x' along global y, origin at (1, 2, 3): the wave travels
  // along +x, polarised along y, phase zero at the origin.
  ASSERT_EQ(load_objects("ct coor_sys (origin: struct(x: 1 m, y: 2 m, z: 3 m), x_axis: struct(x: 0, y: 1, z: 0), "
                         "y_axis: struct(x: 0, y: 0, z: 1))\n"
                         "pt plane_wave (frequency: ref(f10), coor_sys: ref(ct), aperture_radius: 1 m)"),
            0) << terminal();
  const double k = k10();
  const fieldlib::field_type r = at("pt", {{1.7, -5.0, 9.0}});
  const C expected = (2.0 / k) * std::exp(C(0.0, -k * 0.7));
  EXPECT_NEAR(std::abs(r.e[0][1] - expected), 0.0, 1e-13);
  EXPECT_NEAR(std::abs(r.e[0][0]) + std::abs(r.e[0][2]), 0.0, 1e-15);
  // H = x_global x E = E_y along global z.
  EXPECT_NEAR(std::abs(r.h[0][2] - expected), 0.0, 1e-13);
}

TEST_F(PlaneWave, FactorAndFrequencyIndex) {
  ASSERT_EQ(load_objects("pf plane_wave (frequency: ref(f10), coor_sys: ref(cs), factor: sequence(6.0206, 90), "
                         "aperture_radius: 1 m, frequency_index_for_plot: 2.5)"),
            0);
  const SourceRecord& r = record("pf");
  // 10^(6.0206/20) = 2.00000002; cos 90 deg leaves about 1e-16 in the real part.
  EXPECT_NEAR(r.factor.real(), 0.0, 1e-15);
  EXPECT_NEAR(r.factor.imag(), 2.00000002, 1e-8);
  EXPECT_EQ(r.factor_db, 6.0206);
  EXPECT_EQ(r.factor_phase, 90.0);
  // The source factor multiplies the field: 2j times the factor-free wave.
  ASSERT_EQ(load_objects("p1 plane_wave (frequency: ref(f10), coor_sys: ref(cs), aperture_radius: 1 m)"), 0);
  const fieldlib::field_type with = at("pf", {{0.0, 0.0, 0.5}});
  const fieldlib::field_type without = at("p1", {{0.0, 0.0, 0.5}});
  EXPECT_NEAR(std::abs(with.e[0][0] - r.factor * without.e[0][0]), 0.0, 1e-15);

  struct Row { const char* value; int index; bool note; } rows[] = {
      {"2.5", 3, false}, {"-0.4", 1, true}, {"1.49", 1, false}, {"-2.5", 1, true}, {"7", 7, false}};
  for (const Row& row : rows) {
    result();
    ASSERT_EQ(load_objects(std::string("pf plane_wave (frequency_index_for_plot: ") + row.value + ")"), 0);
    EXPECT_EQ(record("pf").plot_freq_index, row.index) << row.value;
    const std::string out = result();
    EXPECT_EQ(out.find("Due to negative definition the default value is used") != std::string::npos, row.note)
        << row.value << "\n" << out;
  }
}

TEST_F(PlaneWave, AuxiliaryVectorsFlipOrDropThePoint) {
  ASSERT_EQ(load_objects("p1 plane_wave (frequency: ref(f10), coor_sys: ref(cs), aperture_radius: 1 m)"), 0);
  const core::Vec3 p{0.1, 0.2, 0.3};
  const fieldlib::field_type plain = at("p1", {p});
  // Rows: aux vector, count of aux vectors, expected multiple of the plain field.
  struct Row { core::Vec3 n; int count; double multiple; } rows[] = {
      {{0.0, 0.0, 1.0}, 1, -1.0},  // n.z > 0, one vector: sign change
      {{1.0, 0.0, 0.0}, 1, 1.0},   // n.z = 0: kept
      {{0.0, 0.0, -1.0}, 1, 1.0},  // n.z < 0: kept
      {{0.0, 0.3, 0.2}, 2, 0.0},   // n.z > 0, two vectors: nothing added
      {{0.0, 0.0, -1.0}, 2, 1.0},
  };
  for (const Row& row : rows) {
    fieldlib::field_type r = make_record(1, 1, row.count);
    r.points[0] = p;
    r.aux[0] = row.n;
    ASSERT_EQ(field(number_of("p1"), number_of("f10"), 1, 1, {1.0, 0.0}, r), 0);
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(r.e[0][j], row.multiple * plain.e[0][j]);
      EXPECT_EQ(r.h[0][j], row.multiple * plain.h[0][j]);
    }
  }
}

TEST_F(PlaneWave, EachWaveKeepsItsOwnWaveNumber) {
  ASSERT_EQ(load_objects("pa plane_wave (frequency: ref(f10), coor_sys: ref(cs), aperture_radius: 1 m)\n"
                         "pb plane_wave (frequency: ref(f12), coor_sys: ref(cs), aperture_radius: 1 m)"),
            0);
  result();
  const double z = 0.37;
  // Rows: wave, its frequency object, index, frequency, whether the keys change.
  struct Row { const char* wave; const char* freq; int index; double hz; bool new_keys; } rows[] = {
      {"pa", "f10", 1, 10e9, true}, {"pb", "f12", 1, 12e9, true}, {"pa", "f10", 1, 10e9, false},
      {"pb", "f12", 2, 15e9, true}, {"pb", "f12", 2, 15e9, false}, {"pa", "f10", 1, 10e9, false},
  };
  for (const Row& row : rows) {
    const fieldlib::field_type r = at(row.wave, {{0.0, 0.0, z}}, number_of(row.freq), row.index);
    const double k = kTwoPi * row.hz / kLight;
    EXPECT_NEAR(std::abs(r.e[0][0] - (2.0 / k) * std::exp(C(0.0, -k * z))), 0.0, 1e-13) << row.wave;
    const std::string out = result();
    EXPECT_EQ(out.find("Definition of plane wave") != std::string::npos, row.new_keys) << row.wave << out;
  }
}

TEST_F(PlaneWave, RefusedInputAndRecords) {
  ASSERT_EQ(load_objects("p1 plane_wave (frequency: ref(f10), coor_sys: ref(cs), aperture_radius: 1 m)"), 0);
  // A far-field record is refused and left untouched.
  fieldlib::field_type far = make_record(1, 2);
  far.points[0] = {0.0, 0.0, 1.0};
  EXPECT_EQ(field(number_of("p1"), number_of("f10"), 1, 1, {1.0, 0.0}, far), 1);
  EXPECT_THAT(terminal(), HasSubstr("Only near fields can be calculated"));
  EXPECT_EQ(far.e[0][0], C(0.0, 0.0));

  struct Row { const char* object; const char* text; } rows[] = {
      {"p1 plane_wave (aperture_radius: 0 m)", "aperture_radius must be greater than zero in object:"},
      {"p1 plane_wave (aperture_radius: -1 m)", "aperture_radius must be greater than zero in object:"},
      {"p1 plane_wave (polarisation: circular)", "Wrong polarisation definition"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(load_objects(row.object), 1) << row.object;
    const std::string t = terminal();
    EXPECT_THAT(t, HasSubstr(row.text)) << row.object;
    // The kind's report is the one shown; the class's pair follows as trace only.
    EXPECT_THAT(t, Not(HasSubstr("Not able to execute message."))) << t;
    bool complete = true;
    objman::om_is_complete(number_of("p1"), complete);
    EXPECT_FALSE(complete) << row.object;
  }
  // Values stored before a failure stay: the radius is still 1 m.
  int slot = 0;
  EXPECT_EQ(source_record_of(number_of("p1"), slot)->plane_wave_data->radius, 1.0);
  // Without a coordinate system the wave stays incomplete.
  ASSERT_EQ(load_objects("p2 plane_wave (frequency: ref(f10), aperture_radius: 1 m)"), 0);
  bool complete = true;
  objman::om_is_complete(number_of("p2"), complete);
  EXPECT_FALSE(complete);
}

TEST_F(PlaneWave, PolarisationVectorInGlobalAxes) {
  ASSERT_EQ(load_objects("ct coor_sys (x_axis: struct(x: 0, y: 1, z: 0), y_axis: struct(x: 0, y: 0, z: 1))\n"
                         "pr plane_wave (frequency: ref(f10), coor_sys: ref(ct), aperture_radius: 1 m, polarisation: rhc)"),
            0);
  core::CVec3 v;
  ASSERT_EQ(plane_wave_polarisation_info(number_of("pr"), v), 0);
  // Local (1, -j, 0) with x' = global y and y' = global z; not normalised.
  EXPECT_EQ(v[0], C(0.0, 0.0));
  EXPECT_EQ(v[1], C(1.0, 0.0));
  EXPECT_EQ(v[2], C(0.0, -1.0));
}

}  // namespace
}  // namespace vexil::sources::test
