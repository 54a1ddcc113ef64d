// The scatterer class: record slots, the chain of reports of each level, the
// small queries and the protocol checks of the geometric services that need no
// kind (empty grids, refused element words, point transforms).
#include "scatterers/scatterer.hpp"

#include <gmock/gmock.h>

#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "scatterers/scatterer_geometry.hpp"
#include "scatterers_support.hpp"

namespace vexil::scatterers::test {
namespace {

using ::testing::HasSubstr;

// Unlike the ray tests, this fixture loads no model: several tests compare slots and counts with
// absolute numbers and need a registry without scatterers. Tests that need surfaces and rims load
// kModel themselves.
class Scatterer : public ScatTest {
 protected:
  int slot_of(const std::string& name) {
    int slot = 0;
    objman::om_get_pointer(number_of(name), slot);
    return slot;
  }
};

TEST_F(Scatterer, SlotsGrowByTwentyAndFreedSlotsAreReused) {
  ASSERT_EQ(load_objects("s1 single_face_scatterer()\ns2 single_face_scatterer()\n"
                         "s3 single_face_scatterer()"),
            0);
  EXPECT_EQ(scatterer_max_pointers(), 20);
  // The slot has to be read before the delete, while the name can still be looked up.
  const int slot_2 = slot_of("s2");
  ASSERT_EQ(send("s2", "delete"), 0);
  ASSERT_EQ(load_objects("again single_face_scatterer()"), 0);
  EXPECT_EQ(slot_of("again"), slot_2);
  std::string text;
  // Eighteen more objects join s1, s3 and "again", 21 in all. The freed slot is already taken
  // again by then, so the first 20 slots are full and the last object needs a larger table.
  for (int i = 4; i <= 21; ++i) text += "s" + std::to_string(i) + " single_face_scatterer()\n";
  ASSERT_EQ(load_objects(text), 0);
  EXPECT_EQ(number_of_scatterers(), 21);
  EXPECT_EQ(scatterer_max_pointers(), 40);  // the 21st record takes the first new slot
  EXPECT_EQ(slot_of("s21"), 21);
}

TEST_F(Scatterer, CountAndUpdateTimeFollowTheDeletes) {
  int status = 1;
  // With no scatterer created so far the time is 0 and the status is cleared; an empty registry is
  // not an error.
  EXPECT_EQ(scatterer_upd_time_ext(status), 0);  // nothing yet
  EXPECT_EQ(status, 0);
  ASSERT_EQ(load_objects("a single_face_scatterer()\nb single_face_scatterer()\n"
                         "c single_face_scatterer()"),
            0);
  ASSERT_EQ(send("a", "delete"), 0);
  // Taken right after the delete. The update time must not fall behind it although the deleted
  // object is no longer there to carry a time, or users of older results would not notice the
  // change.
  const int deleted_at = objman::om_vexil_time();
  EXPECT_EQ(number_of_scatterers(), 2);  // the created scatterers, not the first free slot
  EXPECT_GE(scatterer_upd_time_ext(status), deleted_at);
  ASSERT_EQ(send("b", "delete"), 0);
  ASSERT_EQ(send("c", "delete"), 0);
  // All three are gone, but the time does not go back to the 0 of the untouched registry.
  EXPECT_GE(scatterer_upd_time(status), objman::om_vexil_time());
}

TEST_F(Scatterer, FailedSetIsReportedByEachLevelAndLeavesTheObjectIncomplete) {
  ASSERT_EQ(load_objects("s single_face_scatterer()"), 0);
  // The object is complete without any attributes, so the incomplete state seen at the end comes
  // from the failed set.
  EXPECT_TRUE(complete("s"));
  terminal();
  EXPECT_EQ(send("s", "set"), 1);  // no input of the object in the item stream
  EXPECT_THAT(terminal(), HasSubstr("No attribute available for object or command"));
  // Follow-up FATALs are counted, not printed: the message level reported last.
  EXPECT_EQ(objman::error_mess, "Not able to execute message.");
  EXPECT_FALSE(complete("s"));
}

TEST_F(Scatterer, ObjectWithoutAKindLevel) {
  ASSERT_EQ(load_objects("s single_face_scatterer()"), 0);
  const int n = number_of("s");
  int status = 1;
  // Without a kind the answers are defaults: no edges, but one face and one body.
  EXPECT_EQ(no_edges(n, status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(no_faces(n, status), 1);
  EXPECT_EQ(no_bodies(n, status), 1);
  // The method is refused by the returned value while the status stays 0, so a caller can tell
  // "not admitted" from a failed query.
  EXPECT_FALSE(scatterer_analysis_method(n, 1, status));
  EXPECT_EQ(status, 0);
  terminal();
  PoGridData grid;
  grid.allocate(10);
  EXPECT_EQ(po_grid(n, 1, 5, 5, 0, grid), 1);
  EXPECT_THAT(terminal(), HasSubstr("Illegal class name"));
  EXPECT_EQ(send("s", "plot"), 1);
  // The text is kept in a variable because further checks follow. The refusal also goes to the
  // result text, which names the message that was sent.
  const std::string refused = terminal();
  EXPECT_THAT(refused, HasSubstr("Illegal message"));
  EXPECT_EQ(objman::error_mess, "Not able to execute message.");
  EXPECT_THAT(result(), HasSubstr(" Illegal message   : plot\n"));
}

TEST_F(Scatterer, EmptyGridsAndRefusedElements) {
  ASSERT_EQ(load_objects(std::string(kModel) +
                         "r reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(circle))"),
            0);
  const int n = number_of("r");
  PoGridData grid;
  grid.allocate(4);
  // The 7.0 marks points that nobody has written, and the counts of 99 must be set to 0 by the
  // call for an empty face.
  grid.x.assign(4, 7.0);
  grid.n_points = grid.n_partitions = 99;
  // The test for an empty face comes before the test of the kind: with 0 points in one direction
  // even an unknown kind gives status 0.
  EXPECT_EQ(po_grid(n, 1, 0, 10, 0, grid, "no such kind"), 0);  // an empty face: nothing checked
  EXPECT_EQ(grid.n_points, 0);
  EXPECT_EQ(grid.n_partitions, 0);
  terminal();
  // The same sort of wrong kind is refused once both point numbers are positive.
  EXPECT_EQ(po_grid(n, 1, 3, 10, 0, grid, "wedge"), 1);
  EXPECT_THAT(terminal(), HasSubstr("Unknown type of PO_GRID"));
  // Partition 0 fills no points.
  ASSERT_EQ(po_grid(n, 1, 3, 10, 0, grid), 0);
  // The grid has room for 4 points while 3 by 10 are asked for. That is enough because partition 0
  // stores none, and the marker is still there.
  EXPECT_EQ(grid.x[0], 7.0);

  PtdPoint points;
  points.n = 4;
  // Each pair has one word other than "edge", first the class and then the kind, so both words are
  // shown to be checked separately.
  for (auto [cls, kind] : {std::pair{"gap", "edge"}, std::pair{"edge", "wedge"}}) {
    EXPECT_EQ(ptd_points(n, 1, points, cls, kind), 1);
    EXPECT_THAT(terminal(), HasSubstr("PTD only allowed on edges of this structure"));
  }
  double a = 0.0, b = 0.0;
  int flag = 0;
  // Lengths that cannot be given are no error: the status is 0, and both lengths and the flag are
  // -1. The flag has to be read before the lengths are used.
  ASSERT_EQ(scatterer_strip_lengths(n, 1, {0, 0, 0}, {1, 0, 0}, 0.0, false, a, b, flag), 0);
  EXPECT_EQ(a, -1.0);
  EXPECT_EQ(b, -1.0);
  EXPECT_EQ(flag, -1);
  ASSERT_EQ(scatterer_strip_lengths(n, 1, {0, 0, 0}, {1, 0, 0}, 0.0, true, a, b, flag), 0);
  EXPECT_EQ(flag, -1);
}

TEST_F(Scatterer, PtdPointTransformRoundTrip) {
  PtdPoint points;
  points.allocate(3);
  points.n = 3;
  for (int i = 0; i < 3; ++i) {
    points.position[i] = {1.0 + i, -2.0, 0.5 * i};
    points.face_direction[i] = {0.0, 1.0, 0.0};
    points.face_normal[i] = {0.0, 0.0, 1.0};
    points.tangent[i] = {1.0, 0.0, 0.0};
    points.weight[i] = 0.1 * i;
  }
  // The transform works in place, so the copy for the comparison has to be taken before the first
  // call.
  const PtdPoint original = points;
  const double c = std::cos(0.7), s = std::sin(0.7);
  // The frame is shifted and turned by 0.7 rad about z. Its axes are orthonormal, which is what
  // lets the way back undo the way in.
  const core::Frame f{{1.0, 2.0, 3.0}, {c, s, 0.0}, {-s, c, 0.0}, {0.0, 0.0, 1.0}};
  ASSERT_EQ(ptd_points_trans(points, 1, 3, f, 1), 0);
  // Point 1 seen from the frame: (x . d, y . d, z . d) with d = p - origin.
  EXPECT_NEAR(points.position[0][0], c * 0.0 + s * -4.0, 1e-15);
  EXPECT_NEAR(points.position[0][2], -3.0, 1e-15);
  // Mode 2 leads back from the frame to the outer system. Positions are also shifted by the
  // origin, directions are merely turned, hence the wider tolerance for positions.
  ASSERT_EQ(ptd_points_trans(points, 1, 3, f, 2), 0);
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(points.position[i][k], original.position[i][k], 1e-14);  // rounding of 2 rotations
      EXPECT_NEAR(points.face_direction[i][k], original.face_direction[i][k], 1e-15);
      EXPECT_NEAR(points.tangent[i][k], original.tangent[i][k], 1e-15);
    }
    EXPECT_EQ(points.weight[i], original.weight[i]);
  }
  const core::Vec3 before = points.position[0];
  // The range is 1-based and includes both ends. Refused are a first point of 0, a last point
  // beyond the 3 present, and a last before the first, which is not taken as an empty range.
  for (auto [first, last] : {std::pair{0, 2}, std::pair{1, 4}, std::pair{3, 2}}) {
    EXPECT_EQ(ptd_points_trans(points, first, last, f, 1), 1);
    EXPECT_EQ(points.position[0], before);  // nothing changed
  }
}

TEST_F(Scatterer, QueriesOfAReflector) {
  // The reflectors differ in coordinate system, rim and centre hole, so the answers below can be
  // traced to these inputs.
  ASSERT_EQ(load_objects(std::string(kModel) +
                         "r reflector(coor_sys: ref(moved), surface: ref(dish), rim: ref(circle), "
                         "centre_hole_radius: 0.2 m)\n"
                         "plain reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(box))"),
            0);
  const int n = number_of("r");
  int coor = 0, status = 1;
  core::Frame f;
  ASSERT_EQ(scatterer_coor_sys(n, coor, &f), 0);
  EXPECT_EQ(coor, number_of("moved"));
  EXPECT_EQ(f.origin, (core::Vec3{1.0, -2.0, 3.0}));
  EXPECT_EQ(f.z_axis, (core::Vec3{1.0, 0.0, 0.0}));
  std::vector<int> list;
  ASSERT_EQ(scatterer_expand_object_numbers(n, list), 0);
  // A single reflector expands to itself.
  EXPECT_THAT(list, ::testing::ElementsAre(n));
  EXPECT_TRUE(scatterer_hole(n, status));
  EXPECT_FALSE(scatterer_hole(number_of("plain"), status));
  int count = 5;
  ASSERT_EQ(get_n_faces_prop(n, count), 0);
  EXPECT_EQ(count, 0);
  // The count of 2 fits one edge for the circular rim and one for the hole; the box rim without a
  // hole gives 4.
  EXPECT_EQ(no_edges(n, status), 2);
  EXPECT_EQ(no_edges(number_of("plain"), status), 4);

  struct Case { int method; bool admitted; } cases[] = {
      {1, true}, {2, true}, {3, false}, {4, true}, {5, true}, {6, false}, {0, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(scatterer_analysis_method(n, c.method, status), c.admitted) << c.method;
    EXPECT_EQ(status, 0);
  }
  // A number without an object admits even method 6, which the reflector refuses, and the status
  // stays 0. A true answer is therefore no proof that the object exists.
  EXPECT_TRUE(scatterer_analysis_method(9999, 6, status));  // not a created object
  EXPECT_EQ(status, 0);

  // On entry count tells how many leading entries of the list to keep. With 1 the 77 stays and the
  // found numbers follow it; with 0 the next call replaces the whole list.
  list = {77};
  count = 1;
  ASSERT_EQ(scatterer_obj_numbers({"all"}, list, count), 0);
  EXPECT_THAT(list, ::testing::ElementsAre(77, n, number_of("plain")));
  count = 0;
  ASSERT_EQ(scatterer_obj_numbers({"plain"}, list, count), 0);
  EXPECT_THAT(list, ::testing::ElementsAre(number_of("plain")));
  // A long name reaches the report whole.
  const std::string name(120, 'q');
  terminal();
  EXPECT_EQ(scatterer_obj_numbers({name}, list, count), 1);
  EXPECT_THAT(terminal(), HasSubstr("Scatterer name: " + name + " does not exist"));
}

}  // namespace
}  // namespace vexil::scatterers::test
