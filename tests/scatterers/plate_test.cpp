// Rectangular plates: the set with its echo lines, the rectangle built from the
// three points (also from a point off the perpendicular, and again after a set
// of one point), incomplete and failing sets, the class path ending at plate,
// edges, limits with the tolerance, analysis methods, refused messages and the
// operations of the scatterer level on a plate in a moved coordinate system.
#include "scatterers/plate.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>

#include "core/run_state.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "scatterers/scatterer.hpp"
#include "scatterers/scatterer_geometry.hpp"
#include "scatterers/single_face_scat.hpp"
#include "scatterers_support.hpp"

namespace vexil::scatterers::test {
namespace {

using ::testing::HasSubstr;

class Plate : public ScatTest {
 protected:
  void SetUp() override {
    ScatTest::SetUp();
    ASSERT_EQ(load_objects(kModel), 0);
    result();
  }
  static int slot_of(const std::string& name) {
    int slot = 0;
    objman::om_get_pointer(number_of(name), slot);
    return slot;
  }
  static PlateRecord* plate(const std::string& name) { return plate_data(scatterer_record(slot_of(name))); }
  static ParallelogramRecord* par(const std::string& name) { return parallelogram_of_slot(slot_of(name)); }
};

void expect_vec(const core::Vec3& v, const core::Vec3& want, const char* what) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(v[c], want[c], 1e-14) << what << " " << c;
}

TEST_F(Plate, SetEchoesAndBuildsTheRectangle) {
  ASSERT_EQ(load_objects("p rectangular_plate(coor_sys: ref(cs), corner_1: struct(x: 1 m, y: 2 m, z: 0 m), "
                         "corner_2: struct(x: 300 cm, y: 2 m, z: 0 m), opp_point: struct(x: 2.5 m, y: 3 m, z: 0 m))"),
            0)
      << terminal();
  EXPECT_THAT(result(), HasSubstr("  Coordinate system: cs\n"
                                  "  Corner 1 :   0.100000E+01 m     0.200000E+01 m     0.000000E+00 m\n"
                                  "  Corner 2 :   0.300000E+03 cm    0.200000E+01 m     0.000000E+00 m\n"
                                  "  Opposite point :   0.250000E+01 m     0.300000E+01 m     0.000000E+00 m\n"));
  EXPECT_TRUE(complete("p"));
  const ScattererRecord* sc = scatterer_record(slot_of("p"));
  ASSERT_NE(sc, nullptr);
  EXPECT_EQ(sc->n_levels, 5);
  EXPECT_EQ(sc->kind_codes, (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(sc->coor_sys, number_of("cs"));
  // Only the distance of opp_point from the first side counts: corner 4 lies on
  // the perpendicular through corner_1.
  expect_vec(par("p")->p0, {1, 2, 0}, "P0");
  expect_vec(par("p")->a, {2, 0, 0}, "a");
  expect_vec(par("p")->b, {0, 1, 0}, "b");
  expect_vec(plate("p")->normal, {0, 0, 1}, "normal");
  EXPECT_EQ(plate("p")->n_corners, 4);
  expect_vec(plate("p")->corners[2], {3, 3, 0}, "corner 3");
  expect_vec(plate("p")->corners[3], {1, 3, 0}, "corner 4");
  EXPECT_EQ(plate("p")->edge_lengths, (std::array<double, 4>{2, 1, 2, 1}));

  // A later set with corner_2 alone rebuilds the rectangle from the earlier points.
  ASSERT_EQ(load_objects("p rectangular_plate(corner_2: struct(x: 1 m, y: 5 m, z: 0 m))"), 0) << terminal();
  EXPECT_TRUE(complete("p"));
  expect_vec(par("p")->a, {0, 3, 0}, "a");
  // The second side points towards opp_point; the normal follows a x b.
  expect_vec(par("p")->b, {1.5, 0, 0}, "b");
  expect_vec(plate("p")->normal, {0, 0, -1}, "normal");
  EXPECT_EQ(plate("p")->edge_lengths, (std::array<double, 4>{3, 1.5, 3, 1.5}));
}

TEST_F(Plate, IncompleteAndFailingSets) {
  struct Case {
    const char* name;
    const char* object;
    int failed;
    const char* message;
  } cases[] = {
      {"p1", "p1 rectangular_plate(corner_1: struct(x: 0 m, y: 0 m, z: 0 m), corner_2: struct(x: 1 m, y: 0 m, "
       "z: 0 m), opp_point: struct(x: 0 m, y: 1 m, z: 0 m))", 0, nullptr},
      {"p2", "p2 rectangular_plate(coor_sys: ref(cs), corner_1: struct(x: 0 m, y: 0 m, z: 0 m), "
       "opp_point: struct(x: 0 m, y: 1 m, z: 0 m))", 0, nullptr},
      {"p3", "p3 rectangular_plate(coor_sys: ref(cs), corner_1: struct(x: 1 m, y: 1 m, z: 0 m), "
       "corner_2: struct(x: 1 m, y: 1 m, z: 0 m), opp_point: struct(x: 0 m, y: 1 m, z: 0 m))", 1,
       "Area of rectangular_plate is zero"},
      {"p4", "p4 rectangular_plate(coor_sys: ref(cs), corner_1: struct(x: 0 m, y: 0 m, z: 0 m), "
       "corner_2: struct(x: 1 m, y: 1 m, z: 1 m), opp_point: struct(x: 3 m, y: 3 m, z: 3 m))", 1,
       "Area of rectangular_plate is zero"},
      {"p5", "p5 rectangular_plate(coor_sys: ref( ), corner_1: struct(x: 0 m, y: 0 m, z: 0 m))", 1,
       "Missing value in attribute \"coor_sys\"."},
  };
  for (const Case& c : cases) {
    terminal();
    EXPECT_EQ(load_objects(c.object), c.failed) << c.object;
    EXPECT_FALSE(complete(c.name)) << c.object;
    const std::string messages = terminal();
    if (c.message == nullptr) {
      EXPECT_THAT(messages, ::testing::Not(HasSubstr("ERROR"))) << c.object;
    } else {
      EXPECT_THAT(messages, HasSubstr(std::string(" ERROR: Message from object ") + c.name + ":\n " +
                                      c.message + "\n")) << c.object;
    }
  }
}

TEST_F(Plate, CoordinateSystemReadLaterIsAGhostFirst) {
  ASSERT_EQ(load_objects("p rectangular_plate(coor_sys: ref(later), corner_1: struct(x: 0 m, y: 0 m, z: 0 m), "
                         "corner_2: struct(x: 1 m, y: 0 m, z: 0 m), opp_point: struct(x: 0 m, y: 1 m, z: 0 m))"),
            0)
      << terminal();
  const int later = number_of("later");
  ASSERT_NE(later, 0);
  EXPECT_FALSE(objman::om_object_exists(later));  // a ghost entry
  EXPECT_TRUE(complete("p"));                     // the plate is built
  expect_vec(par("p")->b, {0, 1, 0}, "b");
  ASSERT_EQ(load_objects("later coor_sys()"), 0);
  EXPECT_EQ(number_of("later"), later);
  EXPECT_TRUE(objman::om_object_exists(later));
}

TEST_F(Plate, LimitsToleranceEdgesAndMethods) {
  ASSERT_EQ(load_objects("p rectangular_plate(coor_sys: ref(moved), corner_1: struct(x: -1 m, y: 0 m, z: 0 m), "
                         "corner_2: struct(x: 3 m, y: 0 m, z: 0 m), opp_point: struct(x: 0 m, y: 0.5 m, z: 0 m))"),
            0);
  const int p = number_of("p");
  std::array<double, 6> box{};
  bool valid = false, global = true;
  ASSERT_EQ(scatterer_limits(p, box, &valid, &global), 0);
  EXPECT_EQ(box, (std::array<double, 6>{-1, 3, 0, 0.5, 0, 0}));  // in the plate's own frame
  EXPECT_TRUE(valid);
  EXPECT_FALSE(global);
  EXPECT_DOUBLE_EQ(scatterer_record(slot_of("p"))->tolerance, 4e-12);
  int status = 1;
  EXPECT_EQ(no_edges(p, status), 4);
  EXPECT_EQ(status, 0);
  int n = 0;
  std::vector<double> lengths;
  ASSERT_EQ(scatterer_edge_lengths(p, n, lengths), 0);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(lengths, (std::vector<double>{4, 0.5, 4, 0.5}));
  for (int method : {1, 2, 3, 4, 5}) EXPECT_TRUE(scatterer_analysis_method(p, method, status)) << method;
  for (int method : {0, 6, 7}) EXPECT_FALSE(scatterer_analysis_method(p, method, status)) << method;
  scatterer_record(slot_of("p"))->n_faces_prop = 1;
  EXPECT_FALSE(scatterer_analysis_method(p, 3, status));
  EXPECT_EQ(status, 0);
  double la = 0, lb = 0;
  int flag = 1;
  // The strip flag of a plate: the lengths change along the edge.
  ASSERT_EQ(scatterer_strip_lengths(p, 1, {1, -2, 3}, {0, 1, 0}, M_PI / 2, false, la, lb, flag), 0) << terminal();
  EXPECT_EQ(flag, 0);
  EXPECT_DOUBLE_EQ(la, 0.5);
  EXPECT_DOUBLE_EQ(lb, 0.5);
  // The normal at a global point is the plate normal in global axes (z of the
  // plate is x of "moved").
  core::Vec3 normal{};
  ASSERT_EQ(scatterer_normal(p, false, 1, {3, 0, 0}, normal), 0);
  expect_vec(normal, {1, 0, 0}, "normal");
}

TEST_F(Plate, ClassPathEndingAtPlate) {
  ASSERT_EQ(load_objects("bare plate()"), 0) << terminal();
  const int slot = slot_of("bare");
  ASSERT_NE(plate_data(scatterer_record(slot)), nullptr);
  EXPECT_EQ(parallelogram_of_slot(slot), nullptr);
  terminal();
  int status = 0;
  EXPECT_EQ(plate_no_edges(slot, status), 0);
  EXPECT_EQ(status, 1);
  EXPECT_THAT(terminal(), HasSubstr("Illegal class name"));
  EXPECT_EQ(plate_limits(slot), 1);
  EXPECT_THAT(terminal(), HasSubstr("Illegal class name 3000"));
  EXPECT_EQ(send("bare", "delete"), 0) << terminal();
}

// A class of the user's that stops above the rectangular plate makes no plate:
// the refusal names the class and carries no note of an internal error, and
// leaves none for the next message either (a follow-up refusal that is not
// printed must not keep the note for later).
TEST_F(Plate, AClassThatMakesNoPlateIsTheUsersMistakeNotAnInternalError) {
  EXPECT_NE(load_objects("par parallelogram()"), 0);
  std::string out = terminal();
  EXPECT_THAT(out, HasSubstr("Illegal class name"));
  EXPECT_THAT(out, ::testing::Not(HasSubstr("internal error")));
  EXPECT_FALSE(core::internal_error);
  ASSERT_EQ(load_objects("bare plate()"), 0) << terminal();
  const int slot = slot_of("bare");
  int status = 0;
  PoGridData grid;
  grid.allocate(16);
  const struct {
    const char* what;
    std::function<int()> call;
  } cases[] = {
      {"edges", [&] { plate_no_edges(slot, status); return status; }},
      {"limits", [&] { return plate_limits(slot); }},
      {"PO grid", [&] { return plate_po_grid(slot, 2, 2, 0, grid); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    terminal();
    EXPECT_NE(c.call(), 0);
    out = terminal();
    EXPECT_THAT(out, HasSubstr("Illegal class name"));
    EXPECT_THAT(out, ::testing::Not(HasSubstr("internal error")));
    EXPECT_FALSE(core::internal_error);
  }
  // A real inconsistency keeps its note: a plate operation on a reflector.
  ASSERT_EQ(load_objects("r reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(circle))"), 0) << terminal();
  terminal();
  EXPECT_NE(plate_po_grid(slot_of("r"), 2, 2, 0, grid), 0);
  EXPECT_THAT(terminal(), HasSubstr("An internal error has occured in the program."));
}

TEST_F(Plate, MessagesAreRefusedByTheLowestLevel) {
  ASSERT_EQ(load_objects("p rectangular_plate()\nbare plate()"), 0);
  terminal();
  result();
  EXPECT_NE(send("p", "shine"), 0);
  EXPECT_THAT(terminal(), HasSubstr("Illegal message"));
  // Follow-up FATALs are counted, not printed: the message level reported last.
  EXPECT_EQ(objman::error_mess, "Not able to execute message.");
  EXPECT_EQ(count_of(result(), " Illegal message   : shine"), 1);
  EXPECT_NE(send("bare", "shine"), 0);
  EXPECT_THAT(terminal(), HasSubstr("Illegal message"));
  EXPECT_EQ(count_of(result(), " Illegal message   : shine"), 1);
}

TEST_F(Plate, GridLimitsAtAWavelength) {
  ASSERT_EQ(load_objects("p rectangular_plate(coor_sys: ref(cs), corner_1: struct(x: 0 m, y: 0 m, z: 0 m), "
                         "corner_2: struct(x: 1 m, y: 0 m, z: 0 m), opp_point: struct(x: 0 m, y: 0.5 m, z: 0 m))"),
            0);
  const int p = number_of("p");
  std::array<int, 2> start{}, limit{};
  int form = 1;
  ASSERT_EQ(scatterer_po_grid_limit(p, "face", 0.1, 1, start, limit, form), 0) << terminal();
  EXPECT_EQ(start, (std::array<int, 2>{10, 10}));
  EXPECT_EQ(limit, (std::array<int, 2>{35, 17}));
  EXPECT_EQ(form, 0);
  int first = 0, count = 0;
  ASSERT_EQ(scatterer_ptd_grid_limit(p, 0.1, 2, first, count, form), 0);
  EXPECT_EQ(first, 10);
  EXPECT_EQ(count, 17);
  ASSERT_EQ(scatterer_ptd_grid_limit(p, 0.1, 3, first, count, form), 0);
  EXPECT_EQ(count, 35);
  // The plate has four edge lengths: other edge numbers are refused, not read.
  terminal();
  for (int edge : {0, 5, -1}) {
    EXPECT_EQ(plate_ptd_grid_limit(slot_of("p"), 0.1, edge, count), 1) << edge;
    EXPECT_THAT(terminal(), HasSubstr("Illegal edge number")) << edge;
  }
}

}  // namespace
}  // namespace vexil::scatterers::test
