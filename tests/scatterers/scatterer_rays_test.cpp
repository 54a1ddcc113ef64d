// Ray services: the crossing of a ray with a plate (parallel rays, the end
// point, edges and corners, the start offset, the three ray forms), the shadow
// point in global coordinates (no shadow by the start point), the nearest hit
// over all scatterers (ties, none), the ray response of a conducting face, the
// ray counts and class checks of the reflector searches, and the small ray geometry: box,
// cylinder, mirror image, straight-edge diffraction point and the mesh notice
// to the front end.
#include "scatterers/scatterer_rays.hpp"

#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "core/chan_interface.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"
#include "scatterers/parallelogram_shadow.hpp"
#include "scatterers/plate.hpp"
#include "scatterers/scatterer_geometry.hpp"
#include "scatterers_support.hpp"

namespace vexil::scatterers::test {
namespace {

using ::testing::HasSubstr;

// The corners lie at (0, 0), (1, 0) and (0, 1) in the plane z, so the sides run along x and y and
// the normal along +z of the coordinate system named by cs. std::to_string gives six decimals,
// which is exact for the heights 0 and 1 used here but would round a finer one. The closing
// newline lets calls be joined into one model text.
std::string square(const std::string& name, double z, const std::string& cs = "cs") {
  const std::string h = std::to_string(z);
  return name + " rectangular_plate(coor_sys: ref(" + cs + "), corner_1: struct(x: 0 m, y: 0 m, z: " + h +
         " m), corner_2: struct(x: 1 m, y: 0 m, z: " + h + " m), opp_point: struct(x: 0 m, y: 1 m, z: " + h +
         " m))\n";
}

class Rays : public ScatTest {
 protected:
  // The tests refer to cs, moved, dish, circle and box without defining them, so the model has to
  // be in the registry before a test body adds its plates. The last call takes away the text of
  // the load, before a test looks for its own messages.
  void SetUp() override {
    ScatTest::SetUp();
    ASSERT_EQ(load_objects(kModel), 0);
    terminal();
  }
  // Object numbers and record slots are different keys: plate_shadow_point and the parallelogram
  // sampling calls take the slot, while shadow_point and parallelogram_info take the object
  // number. The status of the lookup is dropped, so the 0 set here stands if no slot is written.
  static int slot_of(const std::string& name) {
    int slot = 0;
    objman::om_get_pointer(number_of(name), slot);
    return slot;
  }
};

TEST_F(Rays, CrossingsOfARayWithTheUnitSquare) {
  ASSERT_EQ(load_objects(square("unit", 0.0)), 0) << terminal();
  const int slot = slot_of("unit");
  // pnt_dir selects the reading of first and second: 1 is two points, 2 a start and a direction, 3
  // a direction of incidence and the point where the ray ends. With 3, direction (0, 0, 1) and end
  // (0.5, 0.5, 1), the crossing at z = 0 lies one unit before the end and counts. hit and written
  // are separate because a crossing of the plane on an edge or outside the face, such as (2, 0.5,
  // 0), is still stored although the ray misses.
  struct Case {
    const char* what;
    int pnt_dir;
    core::Vec3 first, second;
    bool offset;
    bool hit;
    bool written;  // the crossing is written to the hit point
    core::Vec3 at;
  } cases[] = {
      {"in the face plane", 2, {-1, 0.5, 0}, {1, 0, 0}, false, false, false, {}},
      {"crossing at point 2", 1, {0.5, 0.5, 1}, {0.5, 0.5, 0}, false, false, false, {}},
      {"crossing between the points", 1, {0.5, 0.5, 1}, {0.5, 0.5, -1}, false, true, true, {0.5, 0.5, 0}},
      {"crossing on an edge", 2, {0.5, 0, 1}, {0, 0, -1}, false, false, true, {0.5, 0, 0}},
      {"crossing at a corner", 2, {1, 1, 1}, {0, 0, -2}, false, false, true, {1, 1, 0}},
      {"outside the face", 2, {2, 0.5, 1}, {0, 0, -1}, false, false, true, {2, 0.5, 0}},
      {"start on the face, pointing away, offset", 2, {0.5, 0.5, 0}, {0, 0, 1}, true, false, false, {}},
      {"start on the face, t exactly 0", 2, {0.5, 0.5, 0}, {0, 0, -1}, false, false, false, {}},
      {"behind the start", 2, {0.5, 0.5, -1}, {0, 0, -1}, false, false, false, {}},
      {"direction and point", 3, {0, 0, 1}, {0.5, 0.5, 1}, false, true, true, {0.5, 0.5, 0}},
      {"unnormalised direction", 2, {0.25, 0.75, 2}, {0, 0, -10}, false, true, true, {0.25, 0.75, 0}},
  };
  // False on the first call and true from then on, as the slot stays the same. The later rows
  // therefore also check the path that relies on what an earlier call prepared for this plate.
  bool same = false;
  for (const Case& c : cases) {
    // A value that no row expects, so a hit point left alone can be told from one written as zero.
    const core::Vec3 unset{-7, -7, -7};
    core::Vec3 hit = unset;
    // The flag starts as the opposite of the expected answer; a call that leaves it unwritten
    // fails the row.
    bool flag = !c.hit;
    ASSERT_EQ(plate_shadow_point(slot, same, c.pnt_dir, c.first, c.second, hit, flag, c.offset), 0) << c.what;
    EXPECT_EQ(flag, c.hit) << c.what;
    if (c.written) {
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(hit[k], c.at[k], 1e-15) << c.what;
    } else {
      EXPECT_EQ(hit, unset) << c.what;
    }
    same = true;
  }
  core::Vec3 hit{};
  bool flag = true;
  // Forms other than 1 to 3 are refused with status 1, and the flag, set to true before, comes
  // back false. A caller that looks at the flag alone thus sees no hit.
  EXPECT_EQ(plate_shadow_point(slot, true, 4, {0, 0, 1}, {0, 0, -1}, hit, flag), 1);
  EXPECT_FALSE(flag);
  EXPECT_THAT(terminal(), HasSubstr("Parameter PNT_DIR illegal"));
  // Two equal points give a ray without a direction; this is an error status and not a plain miss.
  EXPECT_EQ(plate_shadow_point(slot, true, 1, {0, 0, 1}, {0, 0, 1}, hit, flag), 1);
  EXPECT_FALSE(flag);
}

TEST_F(Rays, FaceSamplesOfCutsAndGridsAndTheSideVectors) {
  ASSERT_EQ(load_objects(square("unit", 0.0)), 0);
  const int slot = slot_of("unit");
  std::vector<int> flags;
  std::vector<core::Vec3> points, normals;
  // A circle partly outside the face: on it only towards the corners.
  ASSERT_EQ(parallelogram_surface_cut(slot, {0.5, 0.5}, 2, 0.0, 2 * M_PI, 0.7, 9, flags, points, normals), 0);
  // Nine samples over the full turn lie 45 degrees apart, and -1 marks a sample on the face. At 0
  // degrees x is 0.5 + 0.7 = 1.2, outside; at 45 degrees both coordinates are about 0.995, just
  // inside.
  EXPECT_EQ(flags, (std::vector<int>{0, -1, 0, -1, 0, -1, 0, -1, 0}));
  EXPECT_NEAR(points[1][0], 0.5 + 0.7 / std::sqrt(2.0), 1e-15);
  EXPECT_EQ(normals[1], (core::Vec3{0, 0, 1}));
  // Samples off the face get a zero point and a zero normal, so the lists keep one entry per
  // sample and the flag has to be read before the point is used.
  EXPECT_EQ(points[2], (core::Vec3{0, 0, 0}));
  EXPECT_EQ(normals[2], (core::Vec3{0, 0, 0}));
  // A ray from the centre: the edge itself is on the face.
  ASSERT_EQ(parallelogram_surface_cut(slot, {0.5, 0.5}, 1, 0.0, 1.0, 0.0, 5, flags, points, normals), 0);
  // The samples lie 0, 0.25, 0.5, 0.75 and 1 from the centre. The third is on the edge and counts
  // as on the face, unlike in the shadow search, where a crossing on the edge is no hit.
  EXPECT_EQ(flags, (std::vector<int>{-1, -1, -1, 0, 0}));
  // A cut without samples is accepted, and the lists filled by the previous call must come back
  // empty.
  ASSERT_EQ(parallelogram_surface_cut(slot, {0.5, 0.5}, 1, 0.0, 1.0, 0.0, 0, flags, points, normals), 0);
  EXPECT_TRUE(flags.empty());
  // Rows 2 and 3 of a 5 x 3 grid over x = -0.5 .. 1.5, y = 0 .. 1.
  ASSERT_EQ(parallelogram_surface_grid(slot, -0.5, 1.5, 0.0, 1.0, 5, 3, 2, 3, flags, points, normals), 0);
  // The five columns are at x = -0.5, 0, 0.5, 1 and 1.5, and the two rows asked for are y = 0.5
  // and y = 1. Edges count as inside, so the three middle columns are on the face in both rows.
  EXPECT_EQ(flags, (std::vector<int>{0, -1, -1, -1, 0, 0, -1, -1, -1, 0}));
  // The output starts with the first row asked for, and x runs fastest: index 7 is the third
  // column of the second returned row.
  EXPECT_EQ(points[7], (core::Vec3{0.5, 1.0, 0}));
  core::Vec3 p0{}, a{}, b{};
  ASSERT_EQ(parallelogram_info(number_of("unit"), p0, a, b), 0);
  EXPECT_EQ(a, (core::Vec3{1, 0, 0}));
  EXPECT_EQ(b, (core::Vec3{0, 1, 0}));
  EXPECT_EQ(parallelogram_info(number_of("circle"), p0, a, b), 1);  // a rim's slot is no plate's
  EXPECT_THAT(terminal(), HasSubstr("Object is not a plate"));
  EXPECT_EQ(parallelogram_info(9999, p0, a, b), 1);
  EXPECT_THAT(terminal(), HasSubstr("does not exist"));
}

TEST_F(Rays, ShadowPointInGlobalCoordinatesIsNotTheStartPoint) {
  // The plate 0 <= x, y <= 2 in the xy-plane of "moved": global points
  // (1, -2 + x, 3 + y), normal along global x.
  ASSERT_EQ(load_objects("p rectangular_plate(coor_sys: ref(moved), corner_1: struct(x: 0 m, y: 0 m, z: 0 m), "
                         "corner_2: struct(x: 2 m, y: 0 m, z: 0 m), opp_point: struct(x: 0 m, y: 2 m, z: 0 m))"),
            0);
  const int p = number_of("p");
  core::Vec3 hit{};
  bool flag = false;
  // The ray runs along global x at y = -1, z = 4. In the plate's own system that is x = -1 + 2 = 1
  // and y = 4 - 3 = 1, the middle of the face, and the plane is met at global x = 1.
  ASSERT_EQ(shadow_point(p, false, 1, 1, {5, -1, 4}, {-5, -1, 4}, hit, flag), 0) << terminal();
  EXPECT_TRUE(flag);
  EXPECT_NEAR(hit[0], 1.0, 1e-15);
  EXPECT_NEAR(hit[1], -1.0, 1e-15);
  EXPECT_NEAR(hit[2], 4.0, 1e-15);
  // A start 1.5e-12 in front of the face meets it, at the tolerance of the
  // plate's first look (1e-12), and not once its limits give 2e-12.
  const core::Vec3 start{1.0 + 1.5e-12, -1, 4};
  ASSERT_EQ(shadow_point(p, true, 1, 2, start, {-1, 0, 0}, hit, flag), 0);
  EXPECT_TRUE(flag);
  std::array<double, 6> box{};
  // Called for its effect on the plate's stored limits; the box itself is not used. It has to come
  // between the two equal searches: 1.5e-12 is above the first tolerance of 1e-12 but below 2e-12,
  // so the same start then counts as lying on the face and gives no hit.
  ASSERT_EQ(scatterer_limits(p, box), 0);
  ASSERT_EQ(shadow_point(p, true, 1, 2, start, {-1, 0, 0}, hit, flag), 0);
  EXPECT_FALSE(flag);
}

TEST_F(Rays, NearestHitOverAllScatterers) {
  core::Vec3 hit{}, normal{};
  // flag and obj start with values that would pass for a hit, so the search over an empty registry
  // has to reset both.
  int flag = 1, obj = 5, face = 0;
  ASSERT_EQ(scatterer_hit(1, {0.5, 0.5, 5}, {0.5, 0.5, -5}, hit, normal, flag, obj, face), 0);
  EXPECT_EQ(flag, 0);  // no scatterers
  EXPECT_EQ(obj, 0);
  // The plate "aside" stands upright: its local z = 1 becomes the global plane x = 2, with y from
  // -2 to -1 and z from 3 to 4. The vertical rays at x = 0.5 run parallel to it.
  ASSERT_EQ(load_objects(square("lower", 0.0) + square("upper", 1.0) + square("aside", 1.0, "moved")), 0)
      << terminal();
  ASSERT_EQ(scatterer_hit(1, {0.5, 0.5, 5}, {0.5, 0.5, -5}, hit, normal, flag, obj, face), 0) << terminal();
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(obj, number_of("upper"));
  EXPECT_EQ(face, 1);
  // From z = 5 the upper plate is 4 away and the lower one 5, so the hit is the one at z = 1.
  EXPECT_EQ(hit, (core::Vec3{0.5, 0.5, 1}));
  EXPECT_EQ(normal, (core::Vec3{0, 0, 1}));
  // From between the plates upwards, and sideways past everything.
  ASSERT_EQ(scatterer_hit(1, {0.5, 0.5, 0.5}, {0.5, 0.5, 9}, hit, normal, flag, obj, face), 0);
  EXPECT_EQ(obj, number_of("upper"));
  // This ray is parallel to the two level plates, and the plane x = 2 of the upright one lies
  // behind its start.
  ASSERT_EQ(scatterer_hit(1, {5, 5, 0.5}, {6, 5, 0.5}, hit, normal, flag, obj, face), 0);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(obj, 0);
  // Of two plates hit at the same distance the later one in the registry wins.
  ASSERT_EQ(load_objects(square("twin", 1.0)), 0);
  // Guards the premise of the tie: the result below tells nothing about the order unless the new
  // plate has the higher number.
  ASSERT_GT(number_of("twin"), number_of("upper"));
  ASSERT_EQ(scatterer_hit(1, {0.5, 0.5, 5}, {0.5, 0.5, -5}, hit, normal, flag, obj, face), 0);
  EXPECT_EQ(obj, number_of("twin"));
  // The listed search: the first hit ends it (answer 100), or the nearest one.
  core::Vec3 reflected{};
  int side = 0, answer = 0;
  // The farther plate is listed first on purpose. The search that stops at the first hit then
  // returns "lower" for a ray from above, although "upper" is nearer.
  const std::vector<int> listed{number_of("lower"), number_of("upper")};
  ASSERT_EQ(scatterers_hit(listed, false, 2, {0.5, 0.5, 5}, {0, 0, -1}, hit, normal, reflected, side, flag, obj,
                           face, answer),
            0);
  EXPECT_EQ(answer, 100);
  EXPECT_EQ(obj, number_of("lower"));
  // The ray meets z = 1 at distance 5, at x = -2.5 + 3 = 0.5, on the upper plate. It reaches z = 0
  // at distance 6.25, at x = 1.25, beyond the edge of the lower one. A search run through the
  // whole list leaves answer at 0.
  ASSERT_EQ(scatterers_hit(listed, true, 2, {-2.5, 0.5, 5}, {0.6, 0, -0.8}, hit, normal, reflected, side, flag, obj,
                           face, answer),
            0);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(obj, number_of("upper"));
  EXPECT_EQ(side, 1);
  EXPECT_NEAR(reflected[0], 0.6, 1e-15);
  EXPECT_NEAR(reflected[2], 0.8, 1e-15);
}

TEST_F(Rays, ResponseOfAConductingFace) {
  ASSERT_EQ(load_objects(square("unit", 0.0)), 0);
  const int p = number_of("unit");
  RayResponseRecord r;
  // The normal is input from the caller. The three fields after it are set to values the call has
  // to replace, which shows that it fills them for a conducting face.
  r.normal = {0, 0, 1};
  r.factor = 0.0;
  r.conducting = false;
  r.code_2 = 9;
  // The y component is imaginary, so the sign change is checked on the complex value and not on
  // the real part alone.
  const core::CVec3 e{{{1, 0}, {0, 2}, {3, 0}}};
  ASSERT_EQ(scatterer_ray_respons(p, {0, 0, -1}, e, r), 0);
  EXPECT_EQ(r.side, 1);
  EXPECT_EQ(r.reflected_direction, (core::Vec3{0, 0, 1}));
  // Tangential components change sign, the normal one stays.
  EXPECT_EQ(r.reflected_field, (core::CVec3{{{-1, 0}, {0, -2}, {3, 0}}}));
  EXPECT_EQ(r.incident_field, e);
  EXPECT_EQ(r.factor, 1.0);
  EXPECT_TRUE(r.conducting);
  EXPECT_EQ(r.code_2, 0);
  const double s = 1.0 / std::sqrt(2.0);
  // The ray now travels with the normal. Reflection takes away twice the normal component: (s, 0,
  // s) becomes (s, 0, s - 2s) = (s, 0, -s).
  ASSERT_EQ(scatterer_ray_respons(p, {s, 0, s}, e, r), 0);
  EXPECT_EQ(r.side, -1);  // along the normal
  EXPECT_NEAR(r.reflected_direction[0], s, 1e-16);
  EXPECT_NEAR(r.reflected_direction[2], -s, 1e-16);
}

TEST_F(Rays, RayCountsAndClassChecksOfTheReflectorSearches) {
  // The two reflectors differ in their rim alone, so the different ray counts, 8 for the circle
  // and 4 for the box, come from the rim.
  ASSERT_EQ(load_objects("r reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(circle))\n"
                         "rb reflector(coor_sys: ref(cs), surface: ref(dish), rim: ref(box))\n" +
                         square("unit", 0.0)),
            0);
  int count = 0;
  ASSERT_EQ(n_rays_gtd(number_of("r"), count), 0) << terminal();
  EXPECT_EQ(count, 8);
  ASSERT_EQ(n_rays_gtd(number_of("rb"), count), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(n_rays_gtd(number_of("unit"), count), 1);
  EXPECT_THAT(terminal(), HasSubstr("Invalid class name"));
  core::Vec3 point{}, e1{}, e2{}, n{};
  double k1 = 0, k2 = 0;
  bool found = true;
  // The plate is an existing scatterer, so it is its class that is refused here, not its number.
  EXPECT_EQ(go_point(number_of("unit"), false, 1, 1, 1, {0, 0, 1}, {0, 0, 2}, point, found, k1, k2, e1, e2, n), 1);
  EXPECT_THAT(terminal(), HasSubstr("Invalid class name"));
}

TEST_F(Rays, BoxHits) {
  // result is 0 for a miss, 1 for a start inside the box and 2 for a start outside with the box
  // ahead. entry and exit count in lengths of the direction vector: from the centre along (0, 0,
  // -3) the faces are at -1/6 and 1/6, the negative one behind the start. Direction (1, 2, 0) from
  // (-1, 0.5, 0.5) is within the x range for 1 to 2 but within the y range for -0.25 to 0.25, so
  // it misses.
  struct Case {
    core::Vec3 point, direction;
    int result;
    double entry, exit;
  } cases[] = {
      {{0.5, 0.5, 0.5}, {1, 0, 0}, 1, -0.5, 0.5},
      {{0.5, 0.5, 0.5}, {0, 0, -3}, 1, -1.0 / 6, 1.0 / 6},
      {{0.5, 0.5, 0.5}, {0, 0, 0}, 0, 0, 0},
      {{-2, 0.5, 0.5}, {-1, 0, 0}, 0, 0, 0},
      {{-2, 0.5, 0.5}, {1, 0, 0}, 2, 2, 3},
      {{-2, 3, 0.5}, {1, 0, 0}, 0, 0, 0},
      {{-1, -1, 0.5}, {1, 1, 0}, 2, 1, 2},
      {{-1, 0.5, 0.5}, {1, 2, 0}, 0, 0, 0},
      {{2, 0.5, 0.5}, {1, 0, 0}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    double entry = -99, exit = -99;
    const int result = box_hit(c.point, c.direction, 0, 1, 0, 1, 0, 1, entry, exit);
    EXPECT_EQ(result, c.result) << c.point[0] << " " << c.direction[0];
    // The distances are compared for hits alone; after a miss the test asks nothing of them.
    if (c.result != 0) {
      EXPECT_DOUBLE_EQ(entry, c.entry);
      EXPECT_DOUBLE_EQ(exit, c.exit);
    }
  }
}

TEST_F(Rays, CylinderMirrorAndStraightEdgePoints) {
  double entry = 0, exit = 0;
  int n = 0;
  // Both ends are open, yet the ray across the axis meets the curved wall at x = -1 and x = 1,
  // which is 4 and 6 from its start.
  ASSERT_EQ(cylindre_hit({0, 0, 0}, {0, 0, 1}, 1, 1, {-5, 0, 0}, {1, 0, 0}, false, false, entry, exit, n), 0);
  EXPECT_EQ(n, 2);
  EXPECT_DOUBLE_EQ(entry, 4);
  EXPECT_DOUBLE_EQ(exit, 6);
  ASSERT_EQ(cylindre_hit({0, 0, 0}, {0, 0, 1}, 1, 1, {0.5, 0, -5}, {0, 0, 1}, true, true, entry, exit, n), 0);
  EXPECT_EQ(n, 2);
  EXPECT_DOUBLE_EQ(entry, 4);
  EXPECT_DOUBLE_EQ(exit, 6);
  // The ray runs parallel to the axis inside the wall, so it can meet nothing but the end faces.
  // With one of them open the count drops to 1 and the two distances are no longer a pair.
  ASSERT_EQ(cylindre_hit({0, 0, 0}, {0, 0, 1}, 1, 1, {0.5, 0, -5}, {0, 0, 1}, false, true, entry, exit, n), 0);
  EXPECT_EQ(n, 1);
  ASSERT_EQ(cylindre_hit({0, 0, 0}, {0, 0, 1}, 1, 1, {-5, 0, 3}, {1, 0, 0}, true, true, entry, exit, n), 0);
  EXPECT_EQ(n, 0);

  core::Vec3 image{};
  bool flag = false;
  // The point is 2 above the plane z = 1, so its image is 2 below it, at z = -1.
  mirror_point_in_plane({1, 2, 3}, {0, 0, 1}, {0, 0, 1}, image, flag);
  EXPECT_TRUE(flag);
  EXPECT_EQ(image, (core::Vec3{1, 2, -1}));
  // A point in the plane is its own image; the flag reports this case as false.
  mirror_point_in_plane({1, 2, 1}, {0, 0, 1}, {0, 0, 1}, image, flag);
  EXPECT_FALSE(flag);
  EXPECT_EQ(image, (core::Vec3{1, 2, 1}));

  // Equal angles with the edge: from (0, 1, 0) to (4, 3, 0) over the x axis at x = 1.
  core::Vec3 point{};
  bool found = false;
  double excess = -1;
  // The two points stand 1 and 3 from the edge line and 4 apart along it. Equal angles divide that
  // length in the ratio of the heights: x = 4 * 1 / (1 + 3) = 1.
  diff_point_in_straight_line({0, 0, 0}, {4, 0, 0}, true, 1, {0, 1, 0}, {4, 3, 0}, point, found, false, &excess);
  EXPECT_TRUE(found);
  EXPECT_EQ(point, (core::Vec3{1, 0, 0}));
  EXPECT_EQ(excess, 0.0);
  // A direction of incidence at 45 degrees: the field point (3, 2, 0) sees it at x = 1.
  const double s = 1.0 / std::sqrt(2.0);
  diff_point_in_straight_line({0, 0, 0}, {4, 0, 0}, true, 2, {s, -s, 0}, {3, 2, 0}, point, found);
  EXPECT_TRUE(found);
  EXPECT_NEAR(point[0], 1.0, 1e-15);
  // Beyond the end: not found when restricted, moved to the end when clamped.
  diff_point_in_straight_line({0, 0, 0}, {4, 0, 0}, true, 1, {0, 1, 0}, {10, 1, 0}, point, found, false, &excess);
  EXPECT_FALSE(found);
  // Equal heights put the point halfway, at x = 5. The overshoot is given relative to the edge
  // length: (5 - 4) / 4 = 0.25.
  EXPECT_DOUBLE_EQ(excess, 0.25);
  diff_point_in_straight_line({0, 0, 0}, {4, 0, 0}, true, 1, {0, 1, 0}, {10, 1, 0}, point, found, true, &excess);
  EXPECT_TRUE(found);
  EXPECT_EQ(point, (core::Vec3{4, 0, 0}));
  // With the restriction off, the edge stands for its whole line and the point at x = 5 is
  // accepted as it is.
  diff_point_in_straight_line({0, 0, 0}, {4, 0, 0}, false, 1, {0, 1, 0}, {10, 1, 0}, point, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(point, (core::Vec3{5, 0, 0}));
}

TEST_F(Rays, MeshNoticeGoesToTheFrontEnd) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  // The port stays 0 from the zeroed structure, so the system picks a free one at bind. It must be
  // read back with getsockname before the channel can be told where to connect.
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  socklen_t len = sizeof a;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  ASSERT_EQ(core::chan_init_slave(0, "127.0.0.1:" + std::to_string(ntohs(a.sin_port))), 0);
  // The wait is limited to 5 seconds so that a connection that never comes fails the test instead
  // of blocking it in accept.
  pollfd p{listener, POLLIN, 0};
  ASSERT_GT(::poll(&p, 1, 5000), 0);
  const int conn = ::accept(listener, nullptr, nullptr);
  ASSERT_GE(conn, 0);
  // Two bytes put the channel's buffer in a filled state, so the notice has to be appended behind
  // them and starts at an offset that is no multiple of 4.
  core::chan_write(0, "ab", 2);
  ASSERT_EQ(send_mesh_hash_mismatch(17), 0);
  ASSERT_EQ(core::chan_send(0), 0);
  // 22 bytes are expected: a count of 4, the 2 bytes written above and a record of four 4-byte
  // integers.
  char bytes[22] = {};
  std::size_t got = 0;
  // A stream socket may deliver the message in pieces, so reading goes on until the array is full.
  // A timeout, an error or a closed connection ends the loop, and the check of got then reports
  // the short message.
  while (got < sizeof bytes) {
    pollfd q{conn, POLLIN, 0};
    if (::poll(&q, 1, 5000) <= 0) break;
    const ssize_t n = ::recv(conn, bytes + got, sizeof bytes - got, 0);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Channel and sockets are closed before the next ASSERT, which would leave the function at once
  // on failure and skip the closing.
  core::chan_close();
  ::close(conn);
  ::close(listener);
  ASSERT_EQ(got, sizeof bytes);
  // The integers are copied out with memcpy because the record begins at byte 6, where a direct
  // 32-bit read would be misaligned. The count covers what follows it, 2 + 16 = 18, and not its
  // own 4 bytes.
  std::int32_t count = 0, record[4] = {};
  std::memcpy(&count, bytes, 4);
  std::memcpy(record, bytes + 6, 16);
  EXPECT_EQ(count, 18);  // appended after what the buffer held
  EXPECT_EQ(std::string(bytes + 4, 2), "ab");
  EXPECT_EQ(record[0], 999);
  EXPECT_EQ(record[1], 1);
  EXPECT_EQ(record[2], 4);
  EXPECT_EQ(record[3], 17);
}

}  // namespace
}  // namespace vexil::scatterers::test
