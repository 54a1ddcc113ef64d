// The source class and the source interface: registry cases (slots, refused
// classes and messages, a create undone completely), the factor product and the
// frequency check of `field`, the ray operations, beams and plot limits.
#include "sources/source_interface.hpp"

#include <gmock/gmock.h>
#include <omp.h>

#include <limits>

#include "core/machine.hpp"
#include "objman/obj_table.hpp"
#include "sources/source.hpp"
#include "sources_support.hpp"

namespace vexil::sources::test {
namespace {

using ::testing::HasSubstr;
using C = std::complex<double>;

constexpr char kModel[] =
    "f10 frequency (frequency_list: sequence(10 GHz))\n"
    "f12 frequency (frequency_list: sequence(12 GHz))\n"
    "cs coor_sys (origin: struct(x: 0 m, y: 0 m, z: 2 m))\n"
    "pw plane_wave (frequency: ref(f10), coor_sys: ref(cs), aperture_radius: 1 m)\n";

class SourceInterface : public SourcesTest {
 protected:
  void SetUp() override {
    SourcesTest::SetUp();
    ASSERT_EQ(load_objects(kModel), 0) << terminal();
    pw_ = number_of("pw");
  }
  int slot_of(const std::string& name) {
    int slot = 0;
    source_record_of(number_of(name), slot);
    return slot;
  }
  int pw_ = 0;
};

TEST_F(SourceInterface, NewPlaneWaveAnswersFromItsRecord) {
  ASSERT_EQ(load_objects("fresh plane_wave ()"), 0);
  int freq = -1, beams = -1, rays = -1, cs = -1;
  ASSERT_EQ(source_info(number_of("fresh"), freq, beams, rays, cs), 0);
  EXPECT_EQ(freq, 0);
  EXPECT_EQ(beams, 1);
  EXPECT_EQ(rays, 3);
  EXPECT_EQ(cs, 0);
  double radius = 0.0;
  ASSERT_EQ(source_get_max_radius(number_of("fresh"), radius), 0);
  EXPECT_EQ(radius, 1.0);
  int index = 0;
  ASSERT_EQ(source_get_plot_freq(number_of("fresh"), index), 0);
  EXPECT_EQ(index, 1);
}

TEST_F(SourceInterface, FieldMultipliesTheFactorsAndChecksTheFrequency) {
  fieldlib::field_type base = make_record(1, 1);
  base.points[0] = {0.0, 0.0, 0.7};
  ASSERT_EQ(field(pw_, number_of("f10"), 1, 1, {1.0, 0.0}, base), 0);
  // Source factor 2 (6.0206 dB is 2 to 1e-8; set it exactly) and caller's factor j.
  int slot = 0;
  source_record_of(pw_, slot)->factor = 2.0;
  const C caller(0.0, 1.0);
  fieldlib::field_type r = make_record(1, 1);
  r.points[0] = base.points[0];
  ASSERT_EQ(field(pw_, number_of("f10"), 1, 1, caller, r), 0);
  EXPECT_EQ(caller, C(0.0, 1.0));
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(std::abs(r.e[0][j] - C(0.0, 2.0) * base.e[0][j]), 0.0, 1e-16);
    EXPECT_NEAR(std::abs(r.h[0][j] - C(0.0, 2.0) * base.h[0][j]), 0.0, 1e-16);
  }
  // Another frequency object is refused for a plane wave, and nothing is added.
  fieldlib::field_type other = make_record(1, 1);
  EXPECT_EQ(field(pw_, number_of("f12"), 1, 1, {1.0, 0.0}, other), 1);
  EXPECT_THAT(terminal(), HasSubstr("Frequency inconsistency"));
  EXPECT_EQ(other.e[0][0], C(0.0, 0.0));
  // An object that is no source.
  EXPECT_EQ(field(number_of("cs"), number_of("f10"), 1, 1, {1.0, 0.0}, other), 1);
  EXPECT_THAT(terminal(), HasSubstr("Invalid object no."));
}

TEST_F(SourceInterface, RayCountsAndRayInfo) {
  int count = 4;
  ASSERT_EQ(get_no_rays(pw_, 1, 1, count), 0);
  EXPECT_EQ(count, 5);
  int flag = 5;
  ASSERT_EQ(ray_form(pw_, flag), 0);
  EXPECT_EQ(flag, 0);
  flag = 1;
  ASSERT_EQ(ray_form(pw_, flag), 0);
  EXPECT_EQ(flag, 1);

  // Rows: wanted ray, count on entry, count after, whether form and vector are answered.
  struct Row { int wanted, count, after; bool answered; } rows[] = {
      {3, 1, 2, false}, {3, 2, 3, true}, {3, 3, 3, false}, {1, 0, 1, true}};
  for (const Row& row : rows) {
    int c = row.count, form = -1;
    core::Vec3 v{9.0, 9.0, 9.0};
    ASSERT_EQ(ray_info(pw_, 1, 1, row.wanted, c, form, v), 0);
    EXPECT_EQ(c, row.after) << row.wanted << " " << row.count;
    if (row.answered) {
      EXPECT_EQ(form, 3);
      EXPECT_EQ(v, (core::Vec3{0.0, 0.0, 1.0}));  // a plane wave answers its direction
    } else {
      EXPECT_EQ(form, -1);
      EXPECT_EQ(v, (core::Vec3{9.0, 9.0, 9.0}));
    }
  }
}

TEST_F(SourceInterface, PlaneWaveRayField) {
  const int team = omp_get_max_threads();
  std::vector<RayRecord> rays(2);
  rays[0].field_kind = 1;
  rays[0].k = 1.0;
  const core::Vec3 p{0.3, -0.4, 5.0};
  // The wanted ray belongs to an earlier source: nothing happens.
  int count = 1;
  ASSERT_EQ(ray_field(pw_, number_of("f10"), 1, 1, {1.0, 0.0}, 1, 1, count, p, rays), 0);
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(rays[0].field_present);

  count = 0;
  ASSERT_EQ(ray_field(pw_, number_of("f10"), 1, 1, {1.0, 0.0}, 1, 2, count, p, rays), 0);
  EXPECT_EQ(count, 1);
  const RayRecord& ray = rays[0];
  EXPECT_TRUE(ray.field_present);
  EXPECT_FALSE(rays[1].field_present);
  // The foot of p on the plane through the origin (0, 0, 2) normal to z.
  EXPECT_EQ(ray.ray_start, (core::Vec3{0.3, -0.4, 2.0}));
  EXPECT_EQ(ray.ray_dir, (core::Vec3{0.0, 0.0, 1.0}));
  EXPECT_EQ(ray.pdir1, (core::Vec3{1.0, 0.0, 0.0}));
  EXPECT_EQ(ray.pdir2, (core::Vec3{0.0, 1.0, 0.0}));
  EXPECT_EQ(ray.curv1, 0.0);
  EXPECT_EQ(ray.field_point, p);
  // Its field is the plane wave's at p: 2/k e^{-jk(z - 2)} along x.
  const double k = kTwoPi * 10e9 / kLight;
  EXPECT_NEAR(std::abs(ray.e[0] - (2.0 / k) * std::exp(C(0.0, -k * 3.0))), 0.0, 1e-13);
  EXPECT_EQ(omp_get_max_threads(), team);

  // A refusal inside the evaluation (far-field ray of a plane wave) restores the thread count.
  rays[0] = RayRecord{};
  rays[0].field_kind = 2;
  count = 0;
  EXPECT_EQ(ray_field(pw_, number_of("f10"), 1, 1, {1.0, 0.0}, 1, 1, count, p, rays), 1);
  const std::string t = terminal();
  EXPECT_THAT(t, HasSubstr("Only near fields can be calculated"));
  EXPECT_EQ(omp_get_max_threads(), team);
  // Too few ray records for the wanted rays are refused, not written past.
  std::vector<RayRecord> none;
  count = 0;
  EXPECT_EQ(ray_field(pw_, number_of("f10"), 1, 1, {1.0, 0.0}, 1, 1, count, p, none), 1);
  EXPECT_THAT(terminal(), HasSubstr("Too few ray records"));
}

// A ray is evaluated on one thread; the team size set before comes back
// after, whatever it was (a pass of get_currents runs a team one thread
// short of the run's count), on success and on a refusal alike.
TEST_F(SourceInterface, RayFieldPutsBackTheTeamSizeItFound) {
  const int before = omp_get_max_threads();
  const core::Vec3 p{0.3, -0.4, 5.0};
  for (int team : {2, core::n_threads + 3}) {
    SCOPED_TRACE(team);
    for (int kind : {1, 2}) {  // a near ray; a far one, which a plane wave refuses
      std::vector<RayRecord> rays(1);
      rays[0].field_kind = kind;
      rays[0].k = 1.0;
      int count = 0;
      omp_set_num_threads(team);
      const int status = ray_field(pw_, number_of("f10"), 1, 1, {1.0, 0.0}, 1, 1, count, p, rays);
      const int after = omp_get_max_threads();
      omp_set_num_threads(before);
      EXPECT_EQ(status, kind == 1 ? 0 : 1) << terminal();
      EXPECT_EQ(after, team);
    }
  }
}

TEST_F(SourceInterface, BeamsMetaDataAndPlotLimits) {
  std::vector<std::string> names{""};
  const std::string* storage = names.data();
  ASSERT_EQ(get_beam_names(pw_, names), 0);
  EXPECT_EQ(names.data(), storage);  // equal list: untouched
  names.assign(2, "x");
  ASSERT_EQ(get_beam_names(pw_, names), 0);
  EXPECT_EQ(names, std::vector<std::string>{""});
  int index = 0;
  ASSERT_EQ(get_beam_index(pw_, " ", index), 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(get_beam_index(pw_, "other", index), 1);
  EXPECT_THAT(terminal(), HasSubstr("Beam not found"));

  std::string meta = "before";
  source_beam_meta_data(pw_, meta);
  EXPECT_EQ(meta, "before");

  bool found = true;
  double box[6];
  source_plot_limits(found, box[0], box[1], box[2], box[3], box[4], box[5]);
  EXPECT_FALSE(found);
  const double big = std::numeric_limits<double>::max();
  EXPECT_EQ(box[0], big);
  EXPECT_EQ(box[1], -big);
  EXPECT_EQ(box[4], big);
  EXPECT_EQ(box[5], -big);
  C factor;
  ASSERT_EQ(source_get_factor(pw_, factor), 0);
  EXPECT_EQ(factor, C(1.0, 0.0));
  EXPECT_EQ(source_get_factor(number_of("cs"), factor), 1);
  EXPECT_THAT(terminal(), HasSubstr("Illegal class name"));
}

TEST_F(SourceInterface, RefusedMessagesAndClasses) {
  EXPECT_EQ(send("pw", "get_field"), 1);
  std::string t = terminal();
  EXPECT_THAT(t, HasSubstr("Illegal message"));
  // A class without a kind, and kinds declared but not built, are not created.
  struct Row { const char* object; const char* text; } rows[] = {
      {"s source ()", "Illegal class name - object not created."},
      // The current kind is built; a class path that ends at `current` has no po class.
      {"c current ()", "Illegal class name"},
      // The gtd kind is built; a class path that ends at `gtd` has no GTD class.
      {"g gtd ()", "Illegal class name"},
  };
  for (const Row& row : rows) {
    const int slots = source_max_pointers();
    EXPECT_EQ(load_objects(row.object), 1) << row.object;
    t = terminal();
    EXPECT_THAT(t, HasSubstr(row.text)) << t;
    // Nothing is left: no table entry, every slot free again.
    int n = 0;
    EXPECT_EQ(objman::om_get_no(std::string(row.object).substr(0, 1), n), 1) << row.object;
    for (int s = 1; s <= source_max_pointers(); ++s) {
      if (s != slot_of("pw")) {
        EXPECT_EQ(source_record_at(s), nullptr) << row.object << " slot " << s;
      }
    }
    EXPECT_EQ(source_max_pointers(), std::max(slots, 20));
  }
}

TEST_F(SourceInterface, FailedCreateLeavesNothingBehind) {
  // A failure after each step of the create: no table entry, no record, the slot
  // is the next one taken.
  for (int step = 1; step <= 4; ++step) {
    source_fail_create_after(step);
    EXPECT_EQ(load_objects("half plane_wave (aperture_radius: 1 m)"), 1) << step;
    source_fail_create_after(0);
    EXPECT_THAT(terminal(), HasSubstr("- object not created.")) << step;
    int n = 0;
    EXPECT_EQ(objman::om_get_no("half", n), 1) << step;
    EXPECT_EQ(source_record_at(2), nullptr) << step;
  }
  // The name can be used again at once, in the slot the failures gave back.
  ASSERT_EQ(load_objects("half plane_wave (frequency: ref(f10), coor_sys: ref(cs), aperture_radius: 1 m)"), 0)
      << terminal();
  EXPECT_EQ(slot_of("half"), 2);
  bool complete = false;
  objman::om_is_complete(number_of("half"), complete);
  EXPECT_TRUE(complete);
}

TEST_F(SourceInterface, SlotsGrowByTwentyAndFreedSlotsAreReused) {
  std::string text;
  for (int i = 2; i <= 21; ++i) text += "w" + std::to_string(i) + " plane_wave ()\n";
  ASSERT_EQ(load_objects(text.substr(0, text.find("w21"))), 0);
  EXPECT_EQ(source_max_pointers(), 20);
  ASSERT_EQ(load_objects("w21 plane_wave ()"), 0);
  EXPECT_EQ(source_max_pointers(), 40);
  EXPECT_EQ(slot_of("w21"), 21);
  ASSERT_EQ(send("w7", "delete"), 0) << terminal();
  EXPECT_EQ(source_record_at(7), nullptr);
  ASSERT_EQ(load_objects("w22 plane_wave ()"), 0);
  EXPECT_EQ(slot_of("w22"), 7);
}

}  // namespace
}  // namespace vexil::sources::test
