// Field points of spherical cuts: partitions, directions and their frame, the
// growth of the module's field record, the EDX description and the
// polarisation conversion cut by cut.
#include "fieldout/spherical_cut.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <random>

#include <sys/resource.h>

#include "core/cps.hpp"
#include "fieldout/cut_edx.hpp"
#include "fieldout/cut_kalmo.hpp"
#include "fieldout/field_storage_data.hpp"
#include "fieldout_support.hpp"

namespace vexil::fieldout::test {
namespace {

using ::testing::HasSubstr;
using C = std::complex<double>;
constexpr double kDeg = M_PI / 180;

std::string cut_text(const std::string& name, const std::string& theta, const std::string& phi,
                     const std::string& more = "") {
  return name + " spherical_cut (coor_sys: ref(cs), theta_range: struct(" + theta + "), phi_range: struct(" + phi +
         ")" + more + ")";
}

class CutPartition : public FieldoutTest {
 protected:
  void SetUp() override {
    FieldoutTest::SetUp();
    ASSERT_EQ(load_objects("cs coor_sys ()\n"
                           "ct coor_sys (origin: struct(x: 5 m, y: 6 m, z: 7 m), x_axis: struct(x: 0, y: 1, z: 0), "
                           "y_axis: struct(x: -1, y: 0, z: 0))"),
              0);
    ASSERT_EQ(field_storage_allocate(40401), 0);
  }
  FieldStorageRecord& record(const std::string& name) { return *field_storage_record_at(slot_of(name)); }
  int setup(const std::string& name, int size = 40401) {
    int kind = 0;
    return cut_partition(slot_of(name), 0, size, kind);
  }
};

TEST_F(CutPartition, PolarCutsInOnePartition) {
  ASSERT_EQ(load_objects(cut_text("c", "start: 0, end: 180, np: 181", "start: 0, end: 90, np: 3")), 0);
  ASSERT_EQ(setup("c"), 0);
  const FieldStorageRecord& r = record("c");
  EXPECT_EQ(r.partitions.n_partitions, 1);
  EXPECT_EQ(r.partitions.n_rows, 3);
  EXPECT_EQ(r.partitions.row_length, 181);
  EXPECT_EQ(r.n_points, 543);
  EXPECT_EQ(cut_io_module().cut_angles, (std::vector<double>{0, 45, 90}));
  EXPECT_EQ(cut_io_module().start, 0.0);
  EXPECT_EQ(cut_io_module().increment, 1.0);
  EXPECT_EQ(r.cut_rec->read_io.cut_angles, cut_io_module().cut_angles);
  int kind = 0;
  ASSERT_EQ(cut_partition(slot_of("c"), 1, 40401, kind), 0);
  const fieldlib::field_type& f = field_data();
  ASSERT_EQ(f.n_points, 543);
  // Point 181 + 31: cut 2 (phi 45), theta 30.
  const core::Vec3 p = f.points[181 + 30];
  EXPECT_NEAR(p[0], std::sin(30 * kDeg) * std::cos(45 * kDeg), 1e-15);
  EXPECT_NEAR(p[1], std::sin(30 * kDeg) * std::sin(45 * kDeg), 1e-15);
  EXPECT_NEAR(p[2], std::cos(30 * kDeg), 1e-15);
  EXPECT_EQ(cut_partition(slot_of("c"), 2, 40401, kind), 1);
  EXPECT_THAT(terminal(), HasSubstr("Illegal partition number"));
}

TEST_F(CutPartition, ConicalCutsInTwoPartitions) {
  ASSERT_EQ(load_objects(cut_text("c", "start: 1, end: 100, np: 200", "start: 0, end: 359, np: 360",
                                  ", cut_type: conical")),
            0);
  ASSERT_EQ(setup("c"), 0);
  const fieldlib::partition_data& p = record("c").partitions;
  ASSERT_EQ(p.n_partitions, 2);
  EXPECT_EQ(p.first_point[1], 40402);
  EXPECT_EQ(p.start_row[1], 113);
  EXPECT_EQ(p.start_index[1], 82);
  int kind = 0;
  ASSERT_EQ(cut_partition(slot_of("c"), 2, 40401, kind), 0);
  EXPECT_EQ(field_data().n_points, 31599);
  // Its first direction: theta of cut 113, phi of point 82.
  const double theta = (1 + 112 * 99.0 / 199) * kDeg, phi = 81 * kDeg;
  EXPECT_NEAR(field_data().points[0][0], std::sin(theta) * std::cos(phi), 1e-14);
  EXPECT_NEAR(field_data().points[0][2], std::cos(theta), 1e-14);
  EXPECT_EQ(cut_partition(slot_of("c"), 3, 40401, kind), 1);
  EXPECT_THAT(terminal(), HasSubstr("Illegal partition number"));
  // A size of 0 or less gives one partition.
  for (int size : {0, -5}) {
    ASSERT_EQ(setup("c", size), 0);
    EXPECT_EQ(record("c").partitions.n_partitions, 1) << size;
    EXPECT_EQ(record("c").partitions.max_points, 72000) << size;
  }
}

TEST_F(CutPartition, DirectionsAreOnlyRotatedBySystem) {
  // ct: shifted to (5, 6, 7) and turned 90 degrees about z (x' = y, y' = -x).
  ASSERT_EQ(load_objects("c spherical_cut (coor_sys: ref(ct), theta_range: struct(start: 90, end: 90, np: 1), "
                         "phi_range: struct(start: 0, end: 0, np: 1))"),
            0);
  ASSERT_EQ(setup("c"), 0);
  int kind = 0;
  ASSERT_EQ(cut_partition(slot_of("c"), 1, 40401, kind), 0);
  const core::Vec3 p = field_data().points[0];  // local x: global y, no shift
  EXPECT_NEAR(p[0], 0.0, 1e-15);
  EXPECT_NEAR(p[1], 1.0, 1e-15);
  EXPECT_NEAR(p[2], 0.0, 1e-15);
}

TEST_F(CutPartition, FieldRecordOnlyGrows) {
  fieldlib::field_type& f = field_data();
  const core::Vec3* before = f.points.data();
  // Rows: request, capacity after, whether the arrays are made anew.
  struct Row { int n, capacity; bool fresh; } rows[] = {
      {40401, 40401, false}, {100, 40401, false}, {50000, 50000, true}, {0, 0, true}, {7, 7, true}};
  for (const Row& row : rows) {
    ASSERT_EQ(field_storage_allocate(row.n), 0);
    EXPECT_EQ(f.capacity, row.capacity) << row.n;
    EXPECT_EQ(static_cast<int>(f.points.size()), row.capacity) << row.n;
    EXPECT_EQ(static_cast<int>(field_work_double().size()), 3 * row.capacity);
    if (!row.fresh) {
      EXPECT_EQ(f.points.data(), before) << row.n;
    }
    before = f.points.data();
  }
  EXPECT_TRUE(field_data_allocated());
}

// A field record the address space cannot hold (here under a limit of 1 GB)
// is a lack of memory: the FATAL says so and carries no note of an internal
// error. Run in a child, whose limit the test program does not share.
TEST_F(CutPartition, AFieldRecordTheMemoryCannotHoldIsAMemoryError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "built with AddressSanitizer, whose shadow memory does not fit a limited address space";
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto allocate_under_limit = [this] {
    rlimit small{};
    small.rlim_cur = small.rlim_max = 1UL << 30;
    if (::setrlimit(RLIMIT_AS, &small) != 0) std::_Exit(2);
    terminal();
    const int status = field_storage_allocate(100000000);  // some 11 GB
    const std::string out = terminal();
    std::fputs(out.c_str(), stderr);
    const bool memory_error = out.find("Could not allocate enough memory for field values") != std::string::npos;
    std::_Exit(status == 1 && memory_error && out.find("internal error") == std::string::npos ? 0 : 1);
  };
  EXPECT_EXIT(allocate_under_limit(), ::testing::ExitedWithCode(0), "");
}

TEST_F(CutPartition, EdxClasses) {
  ASSERT_EQ(load_objects(cut_text("p", "start: 0, end: 180, np: 1", "start: 0, end: 90, np: 3") + "\n" +
                         cut_text("k", "start: 0, end: 180, np: 5", "start: 0, end: 90, np: 3", ", cut_type: conical")),
            0);
  // Rows: object, beams, N_DOMAINS, I_DOMAINS, IB.
  struct Row { const char* name; int beams, n_domains; std::array<int, 6> domains; int ib; } rows[] = {
      {"p", 1, 4, {4, 2, 3, 1, 0, 0}, 0}, {"p", 2, 5, {5, 2, 3, 4, 1, 0}, 4}, {"k", 1, 4, {4, 3, 2, 1, 0, 0}, 0}};
  for (const Row& row : rows) {
    fieldlib::edi_data e;
    fieldlib::field_lib_io_edi_init(e);
    e.n_beams = row.beams;
    ASSERT_EQ(cut_edi_classes(record(row.name), e), 0);
    EXPECT_EQ(e.n_domains, row.n_domains) << row.name << row.beams;
    EXPECT_EQ(e.i_domains, row.domains) << row.name << row.beams;
    EXPECT_EQ(e.ib, row.ib);
    EXPECT_EQ(e.ic, row.n_domains);
    EXPECT_EQ(e.iz, 0);
    EXPECT_EQ(e.i_scanr_class, 28);
    EXPECT_EQ(e.i_scan, (std::array<int, 3>{12, 13, 19}));
    EXPECT_EQ(core::trim(e.field_tag), "SpherCut");
    if (row.beams == 2) {
      EXPECT_EQ(e.i_bmpt_class, 41);
      EXPECT_EQ(e.beam_pointing, (std::vector<double>(4, 0.0)));
    }
  }
  // n_theta 1: the EDX end of theta is its start; a given tag stays.
  fieldlib::edi_data e;
  fieldlib::field_lib_io_edi_init(e);
  ASSERT_EQ(cut_edi_classes(record("p"), e, std::string("MyTag")), 0);
  EXPECT_EQ(core::trim(e.field_tag), "MyTag");
  EXPECT_EQ(e.s_end_edx[0], 0.0);
  EXPECT_EQ(e.s_end_edx[1], 90.0);
  EXPECT_NEAR(e.s_end[1], M_PI / 2, 1e-15);
}

TEST_F(CutPartition, PolarisationConversionCutByCut) {
  // 8 cuts of 10 points, partitions of 43 points: partition 2 starts in cut 5 at point 4.
  ASSERT_EQ(load_objects(cut_text("c", "start: 0, end: 90, np: 10", "start: 0, end: 350, np: 8", ", polarisation: theta_phi")),
            0);
  ASSERT_EQ(setup("c", 43), 0);
  const fieldlib::partition_data& p = record("c").partitions;
  ASSERT_EQ(p.start_row[1], 5);
  ASSERT_EQ(p.start_index[1], 4);
  int kind = 0;
  ASSERT_EQ(cut_partition(slot_of("c"), 2, 43, kind), 0);
  fieldlib::field_type& f = field_data();
  ASSERT_EQ(f.n_points, 37);
  f.e_h = 1;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<core::CVec3> cart(f.n_points);
  for (int i = 0; i < f.n_points; ++i) {
    // A far field is transverse: E = a theta_hat + b phi_hat of the point's direction.
    const core::Vec3 d = f.points[i];
    const double th = std::acos(d[2]), ph = std::atan2(d[1], d[0]);
    const C a(u(rng), u(rng)), b(u(rng), u(rng));
    const core::Vec3 t{std::cos(th) * std::cos(ph), std::cos(th) * std::sin(ph), -std::sin(th)};
    const core::Vec3 q{-std::sin(ph), std::cos(ph), 0};
    for (int j = 0; j < 3; ++j) cart[i][j] = a * t[j] + b * q[j];
    f.e[i] = cart[i];
  }
  ASSERT_EQ(cut_polarisation_conv(slot_of("c"), f, 2), 0);
  // theta_phi with each cut's own phi: point 0 is in cut 5 (phi 200), point 7 in cut 6 (phi 250).
  for (int i = 0; i < f.n_points; ++i) {
    const int cut = i < 7 ? 5 : i < 17 ? 6 : i < 27 ? 7 : 8;
    const int pt = i < 7 ? i + 4 : (i - 7) % 10 + 1;
    const double th = (pt - 1) * 10 * kDeg, ph = (cut - 1) * 50 * kDeg;
    const core::Vec3 t{std::cos(th) * std::cos(ph), std::cos(th) * std::sin(ph), -std::sin(th)};
    const core::Vec3 q{-std::sin(ph), std::cos(ph), 0};
    const C e_theta = cart[i][0] * t[0] + cart[i][1] * t[1] + cart[i][2] * t[2];
    const C e_phi = cart[i][0] * q[0] + cart[i][1] * q[1] + cart[i][2] * q[2];
    EXPECT_NEAR(std::abs(f.e[i][0] - e_theta), 0.0, 1e-13) << i;
    EXPECT_NEAR(std::abs(f.e[i][1] - e_phi), 0.0, 1e-13) << i;
  }
}

TEST_F(CutPartition, ThreeBasesCarryTheSamePower) {
  ASSERT_EQ(load_objects(cut_text("c", "start: -170, end: 170, np: 35", "start: 0, end: 315, np: 8")), 0);
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<double> power[3];
  for (int code = 1; code <= 3; ++code) {
    record("c").polarisation_code = code;
    ASSERT_EQ(setup("c", 50), 0);
    for (int part = 1; part <= record("c").partitions.n_partitions; ++part) {
      int kind = 0;
      ASSERT_EQ(cut_partition(slot_of("c"), part, 50, kind), 0);
      fieldlib::field_type& f = field_data();
      f.e_h = 1;
      rng.seed(100 + part);
      for (int i = 0; i < f.n_points; ++i) {
        const core::Vec3 d = f.points[i];
        const C a(u(rng), u(rng)), b(u(rng), u(rng));
        // Any transverse field: a x (d x z) + b (d x x), made of components perpendicular to d.
        core::Vec3 t1 = core::cross(d, {0, 0, 1}), t2 = core::cross(d, t1);
        if (core::vecmod(t1) < 1e-9) { t1 = {1, 0, 0}; t2 = {0, 1, 0}; }
        for (int j = 0; j < 3; ++j) f.e[i][j] = a * t1[j] + b * t2[j];
        power[code - 1].push_back(std::norm(f.e[i][0]) + std::norm(f.e[i][1]) + std::norm(f.e[i][2]));
      }
      ASSERT_EQ(cut_polarisation_conv(slot_of("c"), f, part), 0);
      for (int i = 0; i < f.n_points; ++i) {
        double& total = power[code - 1][power[code - 1].size() - f.n_points + i];
        total -= std::norm(f.e[i][0]) + std::norm(f.e[i][1]);  // what the two file components carry
      }
    }
  }
  for (int code = 0; code < 3; ++code) {
    ASSERT_EQ(power[code].size(), 280u);
    for (double left : power[code]) EXPECT_NEAR(left, 0.0, 1e-13) << "code " << code + 1;
  }
}

TEST_F(CutPartition, OneCutBeamNamesAndSummaryParameters) {
  ASSERT_EQ(load_objects(cut_text("c", "start: 0, end: 90, np: 4", "start: 10, end: 30, np: 3")), 0);
  // cut_info: cut |call_count| = 2 has phi 20 and the four thetas.
  fieldlib::field_type r;
  r.call_count = -2;
  ASSERT_EQ(field_storage_info(number_of("c"), r), 0) << terminal();
  ASSERT_EQ(r.n_points, 4);
  EXPECT_EQ(r.near_far_flag, 2);
  EXPECT_NEAR(r.points[3][0], std::cos(20 * kDeg), 1e-15);  // theta 90
  EXPECT_NEAR(r.points[3][1], std::sin(20 * kDeg), 1e-15);
  EXPECT_NEAR(r.points[1][2], std::cos(30 * kDeg), 1e-15);  // theta 30
  double radius = 1;
  int check = 0;
  cut_get_check_data(slot_of("c"), radius, check);
  EXPECT_EQ(radius, 0.0);
  EXPECT_EQ(check, 2);
  // Beam names: groups of cuts while no field was written, beams after.
  CutRecord& c = *record("c").cut_rec;
  ASSERT_EQ(cut_beam_names(slot_of("c"), 2, 3, 0), 0);
  EXPECT_EQ(c.beam_names, (std::vector<std::string>{"group_of_cuts_1", "group_of_cuts_2", "group_of_cuts_3",
                                                    "group_of_cuts_4", "group_of_cuts_5", "group_of_cuts_6"}));
  ASSERT_EQ(cut_beam_names(slot_of("c"), 1, 1, 0), 0);  // a second call does nothing
  EXPECT_EQ(c.n_beam_names, 6);
  c.n_beam_names = 0;
  record("c").last_freq_obj = 1;
  ASSERT_EQ(cut_beam_names(slot_of("c"), 2, 3, 0), 0);
  EXPECT_EQ(c.beam_names, (std::vector<std::string>{"beam_1", "beam_2", "beam_3"}));
  // Summary parameters of a polar cut: Phi before Theta; without a source argument no "Beams".
  record("c").last_freq_obj = 0;
  int type = 0;
  std::string meta;
  cut_output_meta_data(slot_of("c"), type, meta);
  EXPECT_EQ(type, 3);
  ASSERT_NE(meta.find("Phi"), std::string::npos) << meta;
  EXPECT_LT(meta.find("Phi"), meta.find("Theta")) << meta;
  EXPECT_EQ(meta.find("Beams"), std::string::npos) << meta;
}

}  // namespace
}  // namespace vexil::fieldout::test
