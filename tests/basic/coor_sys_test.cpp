// Coordinate systems: set with its checks and echo lines, the chain of bases
// resolved to global axes, the record store, and the two commands.
#include "basic/coor_sys.hpp"

#include <gmock/gmock.h>

#include <cmath>

#include "basic/coor_sys_commands.hpp"
#include "basic_support.hpp"
#include "core/cps.hpp"
#include "core/record_store.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"

namespace vexil::basic::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Drives coordinate systems through object text and commands, then compares three views of the
// outcome: the stored record, the frame resolved to global axes, and the echo or error text.
// Helpers look objects up by name, so a test can load an object again and see the effect on
// systems that depend on it. Reading terminal() or result() consumes the text, so tests call them
// once before an action to drop earlier output. ChangeBase adds a three-level chain for the
// command that rewrites a system in another base.
class CoorSys : public BasicTest {
 protected:
  // A failed lookup is reported as a non-fatal failure, and the default frame or whatever was
  // filled in is returned.
  Frame global(const std::string& name) {
    Frame f;
    EXPECT_EQ(coor_global(number_of(name), f), 0) << name;
    return f;
  }
  bool complete(const std::string& name) {
    bool flag = false;
    objman::om_is_complete(number_of(name), flag);
    return flag;
  }
};

void expect_vec(const Vec3& v, const Vec3& expected, double tol = 1e-12) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], expected[i], tol) << "component " << i;
}

// Table of axis pairs. Accepted ones are checked for echo and stored axes, refused ones for the
// message and for the object being incomplete.
TEST_F(CoorSys, SetNormalisesAndChecksTheAxes) {
  struct Case {
    const char* axes;           // the axes as written
    const char* echo;           // the echo lines after " Y_axis" (exact)
    const char* fatal;          // FATAL text, "" when accepted
    Vec3 x, y, z;               // stored axes when accepted
    // Orthogonal in exact arithmetic only: the dot product of the normalised
    // axes is 0 or a rounding unit, as the compiler contracts it, and the
    // correction lines may follow; the stored axes are the same.
    bool orthogonal_to_rounding = false;
  };
  // Length of each component after normalising (1, 1, 0): 1/sqrt(2), about 0.7071. The cross
  // product of the two axes then has z = h*h + h*h = 1.
  const double h = std::sqrt(0.5);
  const Case cases[] = {
      {"x_axis: struct(x: 1, y: 1, z: 0), y_axis: struct(x: -1, y: 1, z: 0)",
       "  Z_axis :     0.000000   -0.000000    1.000000\n", "",
       {h, h, 0}, {-h, h, 0}, {0, 0, 1}, true},
      {"x_axis: struct(x: 1, y: 0, z: 0), y_axis: struct(x: 0.00005, y: 1, z: 0)",
       "  Z_axis :     0.000000    0.000000    1.000000\n"
       "  New Z_axis :     0.000000    0.000000    1.000000\n"
       "  New Y_axis :     0.000000    1.000000    0.000000\n",
       "", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {"x_axis: struct(x: 1, y: 0, z: 0), y_axis: struct(x: 0.0002, y: 1, z: 0)", "",
       "x and y-axes are not orthogonal - object not updated", {}, {}, {}},
      {"x_axis: struct(x: 0, y: 0, z: 0)", "", "x-axis has zero length - object not updated",
       {}, {}, {}},
      {"y_axis: struct(x: 0, y: 0, z: 0)", "", "y-axis has zero length - object not updated",
       {}, {}, {}},
  };
  for (const Case& c : cases) {
    // Each case reuses the name "s", so it needs a fresh registry and fresh captures; otherwise
    // attributes of the case before would be kept.
    SetUp();
    // The failure count is ignored, as some cases are meant to fail.
    load_objects(std::string("s coor_sys(") + c.axes + ")");
    const std::string messages = terminal();
    const std::string echo = result();
    if (*c.fatal == '\0') {
      EXPECT_EQ(messages, "") << c.axes;
      EXPECT_THAT(echo, HasSubstr(c.echo)) << c.axes;
      // The "New" lines come with a correction. A dot product of about 0.00005 is accepted and the
      // y-axis straightened to (0, 1, 0), while 0.0002 is refused, so the limit lies between these
      // two.
      if (std::string(c.echo).find("New") == std::string::npos && !c.orthogonal_to_rounding) {
        EXPECT_THAT(echo, Not(HasSubstr("New Z_axis"))) << c.axes;
      }
      const CoorSysRecord* r = coor_sys_record(number_of("s"));
      ASSERT_NE(r, nullptr);
      expect_vec(r->x_axis, c.x);
      expect_vec(r->y_axis, c.y);
      expect_vec(r->z_axis, c.z);
      EXPECT_TRUE(complete("s"));
    } else {
      EXPECT_THAT(messages, HasSubstr(c.fatal)) << c.axes;
      EXPECT_FALSE(complete("s")) << c.axes;
    }
    TearDown();
  }
}

// The echo shows each component in the unit it was written in, while the record holds metres: 2 mm
// is stored as 0.002 and -3.5 in as -0.0889.
TEST_F(CoorSys, EchoLinesOfOriginAndBase) {
  ASSERT_EQ(load_objects("a coor_sys()\n"
                         "s coor_sys(origin: struct(x: 1 m, y: 2 mm, z: -3.5 in), base: ref(a))"),
            0);
  const std::string echo = result();
  EXPECT_THAT(echo, HasSubstr("  Origin :   0.100000E+01 m     0.200000E+01 mm   -0.350000E+01 in\n"));
  EXPECT_THAT(echo, HasSubstr("  Base name : a\n"));
  const CoorSysRecord* r = coor_sys_record(number_of("s"));
  ASSERT_NE(r, nullptr);
  expect_vec(r->origin, {1.0, 0.002, -3.5 * 0.0254});
  EXPECT_EQ(r->base, number_of("a"));
}

// First an object without attributes, which must resolve to the global frame and count as
// complete. Then "s" is loaded a second time with an origin alone: its axes and its base must
// survive from the first load.
TEST_F(CoorSys, NeverSetIsTheGlobalFrameAndLaterSetsKeepWhatTheyDoNotGive) {
  ASSERT_EQ(load_objects("g coor_sys()"), 0);
  const Frame f = global("g");
  expect_vec(f.origin, {0, 0, 0});
  expect_vec(f.x_axis, {1, 0, 0});
  expect_vec(f.y_axis, {0, 1, 0});
  expect_vec(f.z_axis, {0, 0, 1});
  EXPECT_TRUE(complete("g"));

  ASSERT_EQ(load_objects("a coor_sys()\n"
                         "s coor_sys(x_axis: struct(x: 0, y: 1, z: 0), "
                         "y_axis: struct(x: -1, y: 0, z: 0), base: ref(a))"),
            0);
  ASSERT_EQ(load_objects("s coor_sys(origin: struct(x: 5 m, y: 0 m, z: 0 m))"), 0);
  const CoorSysRecord* r = coor_sys_record(number_of("s"));
  expect_vec(r->origin, {5, 0, 0});
  expect_vec(r->x_axis, {0, 1, 0});
  expect_vec(r->y_axis, {-1, 0, 0});
  EXPECT_EQ(r->base, number_of("a"));
}

// In "a" the x-axis points along global y and the origin is at z = 1. The origin (1, 0, 0) of "s"
// therefore becomes (0, 0, 1) + 1 * (0, 1, 0) = (0, 1, 1), and its default axes become those of
// "a".
TEST_F(CoorSys, GlobalFrameOfTheWorkedExample) {
  ASSERT_EQ(load_objects("a coor_sys(origin: struct(x: 0 m, y: 0 m, z: 1 m), "
                         "x_axis: struct(x: 0, y: 1, z: 0), y_axis: struct(x: -1, y: 0, z: 0))\n"
                         "s coor_sys(origin: struct(x: 1 m, y: 0 m, z: 0 m), base: ref(a))"),
            0);
  const Frame f = global("s");
  expect_vec(f.origin, {0, 1, 1});
  expect_vec(f.x_axis, {0, 1, 0});
  expect_vec(f.y_axis, {-1, 0, 0});
  expect_vec(f.z_axis, {0, 0, 1});
  Frame zero;
  // Filled with nines to prove that object number 0, the global system, overwrites the frame and
  // does not just leave it alone.
  zero.origin = {9, 9, 9};
  EXPECT_EQ(coor_global(0, zero), 0);
  expect_vec(zero.origin, {0, 0, 0});

  // The matrix form: columns are the global axes.
  Vec3 origin;
  std::array<Vec3, 3> m;
  ASSERT_EQ(coor_global_mat(number_of("s"), origin, m), 0);
  expect_vec(origin, {0, 1, 1});
  // The first index is the row and the second the column, so column 0 is gathered from three rows
  // and must equal the global x-axis.
  expect_vec({m[0][0], m[1][0], m[2][0]}, {0, 1, 0});
  // A set of the base is seen by the next call: nothing is cached.
  ASSERT_EQ(load_objects("a coor_sys(origin: struct(x: 0 m, y: 0 m, z: 2 m))"), 0);
  // Only the origin of "a" was given again, so its turned axes still apply and just the z
  // component moves, from 1 to 2.
  expect_vec(global("s").origin, {0, 1, 2});
}

// Each link shifts the origin by 1 m along x, so the global x of a system equals its position in
// the chain: 99 for c99.
TEST_F(CoorSys, ChainsOf99ResolveAndOf100Fail) {
  std::string text = "c1 coor_sys(origin: struct(x: 1 m, y: 0 m, z: 0 m))\n";
  for (int i = 2; i <= 100; ++i) {
    text += "c" + std::to_string(i) + " coor_sys(origin: struct(x: 1 m, y: 0 m, z: 0 m), base: ref(c" +
            std::to_string(i - 1) + "))\n";
  }
  // All 100 systems load without failure: the depth limit shows when a frame is resolved, not at
  // "set".
  ASSERT_EQ(load_objects(text), 0);
  // Drops text from loading, so that the later check sees the messages of the failing call alone.
  terminal();
  expect_vec(global("c99").origin, {99, 0, 0});
  Frame f;
  f.origin = {-1, -1, -1};
  EXPECT_EQ(coor_global(number_of("c100"), f), 1);
  expect_vec(f.origin, {-1, -1, -1});  // outputs untouched on failure
  const std::string messages = terminal();
  EXPECT_THAT(messages, HasSubstr("Too deep nesting of coordinate systems"));
  EXPECT_THAT(messages, HasSubstr("c100"));
  // c100 was created last, so the next number belongs to no object.
  EXPECT_EQ(coor_global(number_of("c100") + 1, f), 1);
  EXPECT_THAT(terminal(), HasSubstr("does not exist"));
}

TEST_F(CoorSys, RingsOfBasesAreRefused) {
  // A system that is its own base is refused by the registry already.
  load_objects("s coor_sys(base: ref(s))");
  EXPECT_THAT(terminal(), HasSubstr("illegal SELF-REFERENCE"));

  // Loading "p" the second time closes the ring p to q to p; the first two objects are legal by
  // themselves.
  load_objects("p coor_sys()\nq coor_sys(base: ref(p))\np coor_sys(base: ref(q))");
  // The registry reports the ring; the set fails and the system is incomplete.
  EXPECT_THAT(terminal(), HasSubstr("Illegal ring of references"));
  EXPECT_FALSE(complete("p"));
}

// The 21st object no longer fits in the first block of 20 slots, so the store grows to 40.
// Deleting "s5" frees slot 5, and the next new object takes that one, not slot 22, so the size
// stays at 40.
TEST_F(CoorSys, RecordStoreGrowsByTwentyAndReusesFreedSlots) {
  std::string text;
  for (int i = 1; i <= 21; ++i) text += "s" + std::to_string(i) + " coor_sys()\n";
  ASSERT_EQ(load_objects(text), 0);
  EXPECT_EQ(coor_sys_max_pointers(), 40);
  int slot = 0;
  objman::om_get_pointer(number_of("s21"), slot);
  EXPECT_EQ(slot, 21);
  ASSERT_EQ(send("s5", "delete"), 0);
  EXPECT_THAT(result(), HasSubstr("  *** Message    :  Object deleted"));
  EXPECT_EQ(coor_sys_record(number_of("s5")), nullptr);
  ASSERT_EQ(load_objects("n coor_sys()"), 0);
  objman::om_get_pointer(number_of("n"), slot);
  EXPECT_EQ(slot, 5);
  EXPECT_EQ(coor_sys_max_pointers(), 40);
}

// Slots count from 1. An empty store answers 1 as next free slot before it has room; the first
// set_pointer then allocates the block of 20. Deleting slot 0 is outside the range, whereas slot 2
// exists but is unused, hence the two different messages.
TEST_F(CoorSys, StoreTemplateReportsBadSlots) {
  core::RecordStore<int> store;
  EXPECT_EQ(store.next_free(), 1);  // one past the end of an empty store
  EXPECT_EQ(store.set_pointer(), 1);
  EXPECT_EQ(store.max_pointers(), 20);
  EXPECT_EQ(store.next_free(), 2);
  EXPECT_EQ(store.del_pointer(0), 1);
  // Reading the terminal also clears the fatal state, so that the second error is shown too.
  EXPECT_THAT(terminal(), HasSubstr("Pointer does not exist"));
  EXPECT_EQ(store.del_pointer(2), 1);
  EXPECT_THAT(terminal(), HasSubstr("Pointer not in use"));
  EXPECT_EQ(store.del_pointer(1), 0);
  EXPECT_EQ(store.get(1), nullptr);
  EXPECT_EQ(store.next_free(), 1);
  EXPECT_EQ(store.set_pointer(), 1);
}

TEST_F(CoorSys, MessagesOutsideTheClassAreRefused) {
  ASSERT_EQ(load_objects("s coor_sys()"), 0);
  EXPECT_EQ(send("s", "frobnicate"), 1);
  EXPECT_THAT(terminal(), HasSubstr("Illegal message"));
  // A common message goes to the shared handler.
  EXPECT_EQ(send("s", "get_comment"), 0);
}

// Without a base the system is reported in global axes, so its own origin (1, 2, 3) comes back
// unchanged. Both outputs are checked, the result file and the terminal.
TEST_F(CoorSys, GetCoorSysReportsTheSystemInAnotherOne) {
  ASSERT_EQ(load_objects("s coor_sys(origin: struct(x: 1 m, y: 2 m, z: 3 m))"), 0);
  // Removes the echo of the "set", which has an origin line too.
  result();
  ASSERT_EQ(run_command("s get_coor_sys()"), 0);
  const std::string echo = result();
  EXPECT_THAT(echo, HasSubstr(" s defined in base: Global_coor_sys\n"
                              "  Origin : struct(x: 1.00000000000000 m, y: 2.00000000000000 m, "
                              "z: 3.00000000000000 m) ,\n"
                              "  x_axis : struct(x: 1.00000000000000, y: 0.000000000000000E+000, "
                              "z: 0.000000000000000E+000) ,\n"));
  EXPECT_THAT(echo, HasSubstr("  z_axis : struct(x: 0.000000000000000E+000, y: "
                              "0.000000000000000E+000, z: 1.00000000000000)\n"));
  EXPECT_THAT(terminal(), HasSubstr(" Origin :  1.00000000000     m     2.00000000000     m  "
                                    "   3.00000000000     m\n"));

  // Seen from itself a system has the origin (0, 0, 0) and unit axes, whatever its place in global
  // axes.
  ASSERT_EQ(run_command("s get_coor_sys(base: ref(s))"), 0);
  EXPECT_THAT(result(), HasSubstr("  Origin : 0.000000000000000E+000 0.000000000000000E+000 "
                                  "0.000000000000000E+000\n"
                                  "  X_axis : 1.00000000000000 0.000000000000000E+000 "
                                  "0.000000000000000E+000\n"));
}

// The base is looked up when the command runs; an unknown name must give a non-zero status as well
// as the message.
TEST_F(CoorSys, GetCoorSysWithAnUnknownBaseFails) {
  ASSERT_EQ(load_objects("s coor_sys()"), 0);
  terminal();
  EXPECT_NE(run_command("s get_coor_sys(base: ref(nowhere))"), 0);
  EXPECT_THAT(terminal(), HasSubstr("Error in base of coordinate system"));
}

// Chain of three: "a" is 1 m along x, "s" is 10 mm further, defined in "a", and "t" coincides with
// "s" by using it as base. So "s" and "t" both have their global origin at x = 1.01 m. The output
// of loading is discarded, so tests can demand an empty terminal.
class ChangeBase : public CoorSys {
 protected:
  void SetUp() override {
    CoorSys::SetUp();
    ASSERT_EQ(load_objects("a coor_sys(origin: struct(x: 1 m, y: 0 m, z: 0 m))\n"
                           "s coor_sys(origin: struct(x: 10 mm, y: 0 m, z: 0 m), base: ref(a))\n"
                           "t coor_sys(base: ref(s))"),
              0);
    terminal();
    result();
  }
};

TEST_F(ChangeBase, ToTheGlobalSystemKeepsTheFrameAndTheUnits) {
  const Frame before = global("s");
  ASSERT_EQ(run_command("s coor_sys_change_base()"), 0);
  EXPECT_EQ(terminal(), "");
  EXPECT_THAT(result(), HasSubstr("  Origin :   0.101000E+04 mm    0.000000E+00 m     0.000000E+00 m\n"
                                  "  X_axis :    1.00000   0.00000   0.00000\n"
                                  "  Y_axis :    0.00000   1.00000   0.00000\n"
                                  "  Z_axis :    0.00000   0.00000   1.00000\n"
                                  "  Base name : Global_coor_sys\n"));
  const Frame after = global("s");
  expect_vec(after.origin, before.origin);
  expect_vec(after.x_axis, before.x_axis);
  EXPECT_EQ(coor_sys_record(number_of("s"))->base, 0);
  // The attributes hold the new definition in the user's units, base empty.
  const objio::object_structure& tree = coor_sys_record(number_of("s"))->attributes;
  std::vector<double> values;
  std::vector<std::string> units;
  int count = 0;
  ASSERT_EQ(objio::get_seq_un(tree, "origin", values, units, count), 0);
  EXPECT_NEAR(values[0], 1010.0, 1e-9);
  EXPECT_EQ(units[0], "mm");
  EXPECT_EQ(units[1], "m");
  double unused = 0;
  std::string base;
  ASSERT_EQ(objio::get_gen_att(tree, "base", unused, base), 0);
  EXPECT_EQ(core::trim(base), "");
  // The registry no longer has s refer to a.
  int number = 0, position = 0, end = 0;
  std::string cls;
  char kind = 'O';
  // Asks for the first object that "s" refers to; end = 1 says there is none.
  objman::om_get_references2(number_of("s"), "TO", true, number, cls, kind, position, end);
  EXPECT_EQ(end, 1) << "s still refers to object " << number;
  // A system defined in s has not moved either.
  expect_vec(global("t").origin, before.origin);
}

// With "s" or its child "t" as the new base, "s" would depend on itself. The refusal must come
// before anything is stored, so base and origin (10 mm = 0.01 m) are checked after each command;
// the second command also relies on the first having changed nothing.
TEST_F(ChangeBase, IntoItselfOrItsOwnChildIsRefusedAndChangesNothing) {
  for (const char* command : {"s coor_sys_change_base(base: ref(s))",
                              "s coor_sys_change_base(base: ref(t))"}) {
    EXPECT_NE(run_command(command), 0) << command;
    EXPECT_THAT(terminal(), HasSubstr("Too deep nesting of coordinate systems")) << command;
    EXPECT_EQ(coor_sys_record(number_of("s"))->base, number_of("a"));
    expect_vec(coor_sys_record(number_of("s"))->origin, {0.01, 0, 0});
  }
}

TEST_F(ChangeBase, OriginWithoutUnitIsWrittenBackInMetres) {
  // A component without a unit (a class default without one) must not divide
  // by a zero unit factor.
  objio::object_structure& tree = coor_sys_record(number_of("s"))->attributes;
  const int k = objio::find_attribute_index(tree, "origin");
  ASSERT_GE(k, 0);
  // Index 1 is the y component. The unit is blanked directly in the stored tree, which the command
  // then reads.
  tree.nodes[k].structure->nodes[1].generic.text = " ";
  ASSERT_EQ(run_command("s coor_sys_change_base()"), 0);
  const std::string echo = result();
  EXPECT_THAT(echo, Not(HasSubstr("Inf")));
  EXPECT_THAT(echo, Not(HasSubstr("NaN")));
  EXPECT_THAT(echo, HasSubstr("  Origin :   0.101000E+04 mm    0.000000E+00 m     0.000000E+00 m\n"));
  EXPECT_EQ(terminal(), "");
  std::vector<double> values;
  std::vector<std::string> units;
  int count = 0;
  ASSERT_EQ(objio::get_seq_un(tree, "origin", values, units, count), 0);
  // The blank unit comes back as "m", and x keeps its "mm". The values are compared exactly here,
  // without a tolerance.
  EXPECT_EQ(units, (std::vector<std::string>{"mm", "m", "m"}));
  EXPECT_EQ(values, (std::vector<double>{1010.0, 0.0, 0.0}));
}

TEST_F(ChangeBase, GhostsAreReportedWithTheirLines) {
  // Referring to an object that was never created is no failure at load time; the command is what
  // needs the real base and reports it.
  ASSERT_EQ(load_objects("u coor_sys(base: ref(missing))"), 0);
  terminal();
  EXPECT_NE(run_command("u coor_sys_change_base()"), 0);
  const std::string messages = terminal();
  EXPECT_THAT(messages, HasSubstr("No calculations - one of the objects needed in the"));
  EXPECT_THAT(messages, HasSubstr("'coor_sys_change_base' command is missing (ghost)."));
  EXPECT_THAT(messages, HasSubstr("The missing object is : missing,"));
  EXPECT_THAT(messages, HasSubstr("referenced from object: u."));
  EXPECT_THAT(messages, HasSubstr("The ghost may be referenced indirectly through other objects."));
}

}  // namespace
}  // namespace vexil::basic::test
