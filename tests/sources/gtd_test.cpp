// The single-reflector GTD object: its switches and edge selections as set
// tables, completeness and the frequency check, the ray count, the refused
// sources and rims; and its field: with GO alone and the feed at the focus of
// a paraboloid, the field on a plane in front of the aperture has one phase
// and the amplitude |F(psi)| (1 + cos psi) / (2 f k) of the feed pattern F; a
// point behind the reflector gets only diffracted rays.
#include "sources/gtd.hpp"

#include <gmock/gmock.h>

#include <cmath>

#include "basic/surface.hpp"
#include "core/tasks.hpp"
#include "objman/obj_table.hpp"
#include "scatterers/reflector_go.hpp"
#include "scatterers/reflector_gtd.hpp"
#include "scatterers/reflector_shadow.hpp"
#include "scatterers/rim.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_rays.hpp"
#include "sources/source.hpp"
#include "sources_support.hpp"

namespace vexil::sources::test {
namespace {

using ::testing::HasSubstr;
using C = std::complex<double>;

// f = 1 m paraboloid, rim radius 1 m (with and without a 0.2 m hole), a
// 3 m x 1 m rectangular rim; a tapered feed at the focus looking at the
// vertex; 1 GHz (k = 20.96 rad/m).
constexpr char kModel[] =
    "f1 frequency (frequency_list: sequence(1 GHz))\n"
    "f2 frequency (frequency_list: sequence(2 GHz))\n"
    "cs coor_sys ()\n"
    "focus coor_sys (origin: struct(x: 0 m, y: 0 m, z: 1 m), x_axis: struct(x: 1, y: 0, z: 0), "
    "y_axis: struct(x: 0, y: -1, z: 0))\n"
    "dish paraboloid (focal_length: 1 m)\n"
    "circle elliptical_rim (half_axis: struct(x: 1 m, y: 1 m))\n"
    "box rectangular_rim (side_lengths: struct(x: 3 m, y: 1 m))\n"
    "refl reflector (coor_sys: ref(cs), surface: ref(dish), rim: ref(circle))\n"
    "holed reflector (coor_sys: ref(cs), surface: ref(dish), rim: ref(circle), centre_hole_radius: 0.2 m)\n"
    "boxed reflector (coor_sys: ref(cs), surface: ref(dish), rim: ref(box))\n"
    "feed simple_tapered_pattern (frequency: ref(f1), coor_sys: ref(focus), taper_angle: 53.13, "
    "taper: sequence(-12, -12), polarisation: linear_x)\n"
    "pw plane_wave (frequency: ref(f1), coor_sys: ref(cs), aperture_radius: 1 m)\n";

class Gtd : public SourcesTest {
 protected:
  void SetUp() override {
    SourcesTest::SetUp();
    reset_gtd_models();
    ASSERT_EQ(load_objects(kModel), 0) << terminal();
    terminal();
  }
  static int slot_of(const std::string& name) {
    int slot = 0;
    objman::om_get_pointer(number_of(name), slot);
    return slot;
  }
  static GtdRecord& record(const std::string& name) { return *gtd_record_at(slot_of(name)); }
  static bool complete(const std::string& name) {
    bool flag = false;
    objman::om_is_complete(number_of(name), flag);
    return flag;
  }
  static std::string gtd(const std::string& name, const std::string& more) {
    return name + " single_reflector_gtd (frequency: ref(f1), source: ref(feed), reflector: ref(refl)" +
           (more.empty() ? "" : ", " + more) + ")";
  }
  // E at the points (near field) of the named source.
  std::vector<core::CVec3> near_field(const std::string& name, const std::vector<core::Vec3>& points) {
    fieldlib::field_type r = make_record(static_cast<int>(points.size()), 1);
    for (std::size_t i = 0; i < points.size(); ++i) r.points[i] = points[i];
    EXPECT_EQ(field(number_of(name), number_of("f1"), 1, 1, {1, 0}, r), 0) << terminal();
    return r.e;
  }
};

double mag(const core::CVec3& e) { return std::sqrt(std::norm(e[0]) + std::norm(e[1]) + std::norm(e[2])); }

TEST_F(Gtd, SwitchesAndEchoLines) {
  ASSERT_EQ(load_objects(gtd("g", "go: ON, gtd: On, direct: off")), 0) << terminal();
  const std::string echo = result();
  EXPECT_THAT(echo, HasSubstr(" Frequency : f1\n"));
  EXPECT_THAT(echo, HasSubstr(" Source : feed\n  Reflector : refl\n  GO rays are included\n  GTD rays are included\n"));
  EXPECT_THAT(echo, ::testing::Not(HasSubstr("Direct rays are included")));
  EXPECT_TRUE(complete("g"));
  EXPECT_EQ(record("g").go, 1);
  EXPECT_EQ(record("g").gtd_edges, -1);
  EXPECT_FALSE(record("g").direct);
  EXPECT_EQ(load_objects(gtd("bad", "go: yes")), 1);
  EXPECT_THAT(terminal(), HasSubstr("Invalid GO, GTD, DIRECT or GO_WARNING specification"));
  EXPECT_FALSE(complete("bad"));
  // Without a frequency the object is incomplete; all rays off warns.
  ASSERT_EQ(load_objects("nf single_reflector_gtd (source: ref(feed), reflector: ref(refl), go: on)"), 0);
  EXPECT_FALSE(complete("nf"));
  ASSERT_EQ(load_objects(gtd("quiet", "")), 0);
  EXPECT_THAT(terminal(), HasSubstr("No direct, GO or GTD rays selected."));
  EXPECT_TRUE(complete("quiet"));
}

TEST_F(Gtd, EdgeSelections) {
  struct Case { const char* selection; const char* error; std::vector<int> edges; } cases[] = {
      {"sequence(1.4, 2.5)", nullptr, {1, 3}},
      {"sequence(-1)", nullptr, {-1}},
      {"sequence(2, 2)", "GTD calculation on an edge is requested more than once", {}},
      {"sequence(-1, 1)", "Edge No. -1 is not allowed to appear together with other edges", {}},
      {"sequence(0)", "Edge No. 0 is not allowed in GTD specification", {}},
      {"sequence(-2)", "Edge numbers less than -1 are not allowed", {}},
      {"sequence()", "Edge No. 0 is not allowed in GTD specification", {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "s" + std::to_string(++n);
    const int failed = load_objects(gtd(name, std::string("gtd: on, gtd_edge_selection: ") + c.selection));
    const std::string messages = terminal();
    if (c.error == nullptr) {
      EXPECT_EQ(failed, 0) << c.selection << messages;
      EXPECT_EQ(record(name).edge_list, c.edges) << c.selection;
      EXPECT_EQ(record(name).gtd_edges, c.edges[0] == -1 ? -1 : static_cast<int>(c.edges.size()));
    } else {
      EXPECT_EQ(failed, 1) << c.selection;
      EXPECT_THAT(messages, HasSubstr(c.error)) << c.selection;
      EXPECT_FALSE(complete(name)) << c.selection;
    }
  }
  // A selection read while "gtd" is off is kept; "gtd" on later without it uses all edges.
  ASSERT_EQ(load_objects(gtd("later", "gtd: off, gtd_edge_selection: sequence(2)")), 0);
  EXPECT_EQ(record("later").gtd_edges, 0);
  ASSERT_EQ(load_objects("later single_reflector_gtd (gtd: on)"), 0);
  EXPECT_EQ(record("later").gtd_edges, -1);
  int edges = 0;
  ASSERT_EQ(get_edges(number_of("later"), slot_of("later"), edges), 0);
  EXPECT_EQ(edges, 1);
  EXPECT_EQ(record("later").edge_list, (std::vector<int>{1}));
}

TEST_F(Gtd, RayCountsAndRefusals) {
  ASSERT_EQ(load_objects(gtd("all", "go: on, gtd: on, direct: on") + "\n" +
                         "holey single_reflector_gtd (frequency: ref(f1), source: ref(feed), reflector: ref(holed), "
                         "go: on, gtd: on, direct: on)\n" +
                         "rect single_reflector_gtd (frequency: ref(f1), source: ref(feed), reflector: ref(boxed), "
                         "gtd: on)\n" +
                         "other single_reflector_gtd (frequency: ref(f2), source: ref(feed), reflector: ref(refl), "
                         "go: on)\n" +
                         "plane single_reflector_gtd (frequency: ref(f1), source: ref(pw), reflector: ref(refl), "
                         "go: on)\n"),
            0)
      << terminal();
  int count = 5;
  ASSERT_EQ(gtd_get_no_rays(number_of("all"), slot_of("all"), 1, 1, count), 0) << terminal();
  EXPECT_EQ(count, 5 + 1 + 1 + 8);
  count = 0;
  ASSERT_EQ(gtd_get_no_rays(number_of("holey"), slot_of("holey"), 1, 1, count), 0);
  EXPECT_EQ(count, 1 + 1 + 8 + 8);  // direct, GO, rim and hole
  // The interface counts no rays of a GTD object: its own ray form is 0.
  count = 0;
  EXPECT_EQ(get_no_rays(number_of("all"), 1, 1, count), 1);
  EXPECT_THAT(terminal(), HasSubstr("Source has no rays"));
  EXPECT_EQ(gtd_get_no_rays(number_of("rect"), slot_of("rect"), 1, 1, count), 1);
  EXPECT_THAT(terminal(), HasSubstr("Reflector with a rectangular rim is not allowed in the GTD-analysis."));
  int freq = 0, beams = 0, rays = 0, cs = 0;
  ASSERT_EQ(source_info(number_of("all"), freq, beams, rays, cs), 0);
  EXPECT_EQ(freq, number_of("f1"));
  EXPECT_EQ(beams, 1);
  EXPECT_EQ(source_info(number_of("other"), freq, beams, rays, cs), 1);
  EXPECT_THAT(terminal(), HasSubstr("Frequency inconsistency"));
  fieldlib::field_type r = make_record(1, 1);
  r.points[0] = {0.1, 0, 0.5};
  EXPECT_EQ(field(number_of("plane"), number_of("f1"), 1, 1, {1, 0}, r), 1);
  EXPECT_THAT(terminal(), HasSubstr("Illegal source specified in the GTD object. Only feeds are allowed."));
}

// A GTD object as the source of another is refused by the source information
// without asking it, so that a ring of them ends instead of recursing; the
// outputs stay unwritten.
TEST_F(Gtd, AGtdObjectAsTheSourceIsRefused) {
  ASSERT_EQ(load_objects("g1 single_reflector_gtd (frequency: ref(f1), source: ref(g2), reflector: ref(refl), go: on)\n"
                         "g2 single_reflector_gtd (frequency: ref(f1), source: ref(g1), reflector: ref(refl), go: on)\n"
                         "g3 single_reflector_gtd (frequency: ref(f1), source: ref(g4), reflector: ref(refl), go: on)\n" +
                         gtd("g4", "go: on") + "\n"),
            0)
      << terminal();
  for (const char* name : {"g1", "g2", "g3"}) {
    int freq = -7, beams = -7, rays = -7, cs = -7;
    EXPECT_EQ(source_info(number_of(name), freq, beams, rays, cs), 1) << name;
    EXPECT_THAT(terminal(), HasSubstr("Illegal source specified in the GTD object. Only feeds are allowed.")) << name;
    EXPECT_EQ(freq, -7);
    EXPECT_EQ(beams, -7);
    EXPECT_EQ(cs, -7);
  }
  int freq = 0, beams = 0, rays = 0, cs = 0;
  EXPECT_EQ(source_info(number_of("g4"), freq, beams, rays, cs), 0) << terminal();
  EXPECT_EQ(freq, number_of("f1"));
}

// The kind code the GTD object checks its source by: the record's code for a
// created source, none for anything else (a scatterer, a ghost, no object).
TEST_F(Gtd, KindCodesOfTheObjectsASourceMayName) {
  ASSERT_EQ(load_objects(gtd("g", "go: on") + "\n" +
                         "gh single_reflector_gtd (frequency: ref(f1), source: ref(nowhere), reflector: ref(refl))\n"),
            0)
      << terminal();
  terminal();
  const int ghost = record("gh").source;
  ASSERT_NE(ghost, 0);
  struct Case { int obj_no; int code; } cases[] = {
      {number_of("feed"), kKindFeed}, {number_of("pw"), kKindPlaneWave}, {number_of("g"), kKindGtd},
      {number_of("refl"), kKindNone}, {number_of("f1"), kKindNone},     {ghost, kKindNone},
      {0, kKindNone},                 {-3, kKindNone},
  };
  for (const Case& c : cases) EXPECT_EQ(source_kind_code(c.obj_no), c.code) << c.obj_no;
  EXPECT_EQ(terminal(), "");
}

// The kind record lives and dies with its source record: deleting the object
// frees it, a feed in the freed slot has none, and a reset frees every one.
TEST_F(Gtd, TheKindRecordHangsOnTheSourceRecord) {
  ASSERT_EQ(load_objects(gtd("g", "go: on") + "\n" + gtd("h", "direct: on") + "\n"), 0) << terminal();
  const int slot = slot_of("g");
  ASSERT_NE(gtd_record_at(slot), nullptr);
  EXPECT_EQ(source_record_at(slot)->gtd_data.get(), gtd_record_at(slot));
  EXPECT_EQ(gtd_record_at(slot_of("feed")), nullptr);
  ASSERT_EQ(send("g", "delete"), 0) << terminal();
  EXPECT_EQ(gtd_record_at(slot), nullptr);
  ASSERT_EQ(load_objects("feed2 simple_tapered_pattern (frequency: ref(f1), coor_sys: ref(focus), taper_angle: 53.13, "
                         "taper: sequence(-12, -12), polarisation: linear_x)\n"),
            0)
      << terminal();
  EXPECT_EQ(slot_of("feed2"), slot);
  EXPECT_EQ(gtd_record_at(slot), nullptr);
  EXPECT_TRUE(record("h").direct);
  gtd_reset_records();
  EXPECT_EQ(gtd_record_at(slot_of("h")), nullptr);
  EXPECT_NE(source_record_at(slot_of("h")), nullptr);
}

TEST_F(Gtd, GoFieldOfAFocusFedParaboloidIsAPlaneWave) {
  ASSERT_EQ(load_objects(gtd("go", "go: on")), 0) << terminal();
  core::task_increment();
  const double f = 1.0, z0 = 0.6, k = 2 * M_PI * 1e9 / 299792458.0;
  std::vector<core::Vec3> points;
  for (int i = -8; i <= 8; ++i) points.push_back({0.1 * i + 0.003, 0.0, z0});
  for (int i = 1; i <= 8; ++i) points.push_back({0.0, 0.1 * i, z0});
  const auto e = near_field("go", points);
  // The pattern of the feed along the reflected rays' incidence angle psi from the axis.
  std::vector<core::Vec3> far;
  const double r_far = 1000.0;
  for (const core::Vec3& p : points) {
    const double rho = std::hypot(p[0], p[1]), zq = rho * rho / (4 * f);
    const double psi = std::atan2(rho, f - zq), phi = std::atan2(p[1], p[0]);
    far.push_back({r_far * std::sin(psi) * std::cos(phi), r_far * std::sin(psi) * std::sin(phi), f - r_far * std::cos(psi)});
  }
  const auto feed_far = near_field("feed", far);
  const C ref = e[8][0];
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double rho = std::hypot(points[i][0], points[i][1]), zq = rho * rho / (4 * f);
    const double psi = std::atan2(rho, f - zq);
    const double pattern = mag(feed_far[i]) * k * r_far;  // |F(psi)|
    EXPECT_NEAR(mag(e[i]) / (pattern * (1 + std::cos(psi)) / (2 * f * k)), 1.0, 1e-5) << i;
    // One phase over the plane (the dominant component, x-polarised along the x line).
    const C c = std::abs(e[i][0]) > std::abs(e[i][1]) ? e[i][0] : e[i][1];
    const C rc = std::abs(e[i][0]) > std::abs(e[i][1]) ? ref : e[8][0];
    const double dphase = std::arg(c / rc);
    EXPECT_LT(std::min(std::abs(dphase), std::abs(std::abs(dphase) - M_PI)), 1e-6) << i;
  }
}

TEST_F(Gtd, BehindTheReflectorOnlyDiffractedRaysArrive) {
  ASSERT_EQ(load_objects(gtd("lit", "go: on, direct: on") + "\n" + gtd("edges", "go: on, direct: on, gtd: on")), 0);
  core::task_increment();
  const std::vector<core::Vec3> behind{{0.1, 0.05, -1.0}};
  EXPECT_EQ(mag(near_field("lit", behind)[0]), 0.0);
  EXPECT_GT(mag(near_field("edges", behind)[0]), 0.0);
  // In front of the reflector all three kinds of ray add up finitely.
  const auto front = near_field("edges", {{0.3, 0.1, 0.5}, {2.0, 0.0, 3.0}});
  EXPECT_TRUE(std::isfinite(mag(front[0])) && mag(front[0]) > 0.0);
  EXPECT_TRUE(std::isfinite(mag(front[1])) && mag(front[1]) > 0.0);
}

TEST_F(Gtd, RayModeGivesTheRaysThatFieldModeAdds) {
  ASSERT_EQ(load_objects(gtd("all", "go: on, gtd: on, direct: on")), 0);
  core::task_increment();
  const core::Vec3 p{0.3, 0.1, 0.5};
  const double k = 2 * M_PI * 1e9 / 299792458.0;
  std::vector<RayRecord> rays(12);
  for (RayRecord& r : rays) {
    r.field_kind = 1;
    r.k = k;
  }
  int count = 0;
  ASSERT_EQ(gtd_ray_field(number_of("all"), slot_of("all"), number_of("f1"), 1, 1, {1, 0}, 1, 12, count, p, rays), 0)
      << terminal();
  EXPECT_EQ(count, 1 + 1 + 8);  // direct, GO, the rim's eight diffraction slots
  EXPECT_TRUE(rays[0].field_present);
  EXPECT_EQ(rays[0].ray_start, (core::Vec3{0, 0, 1}));  // the feed
  ASSERT_TRUE(rays[1].field_present);
  const core::Vec3& q = rays[1].ray_start;
  EXPECT_NEAR(q[2], (q[0] * q[0] + q[1] * q[1]) / 4.0, 1e-12);  // on the surface
  EXPECT_FALSE(rays[10].field_present);                          // beyond this object's rays
  core::CVec3 sum{};
  int diffracted = 0;
  for (int i = 0; i < 10; ++i) {
    if (!rays[i].field_present) continue;
    if (i >= 2) ++diffracted;
    for (int c = 0; c < 3; ++c) sum[c] += rays[i].e[c];
  }
  EXPECT_GE(diffracted, 2);
  const core::CVec3 e = near_field("all", {p})[0];
  for (int c = 0; c < 3; ++c) EXPECT_LT(std::abs(sum[c] - e[c]), 1e-12 * mag(e)) << c;
  // A window of the rays: only rays 2 and 3 are written.
  std::vector<RayRecord> window(2);
  for (RayRecord& r : window) r.field_kind = 1, r.k = k;
  count = 0;
  ASSERT_EQ(gtd_ray_field(number_of("all"), slot_of("all"), number_of("f1"), 1, 1, {1, 0}, 2, 2, count, p, window), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(window[0].ray_start, rays[1].ray_start);
}

}  // namespace
}  // namespace vexil::sources::test
