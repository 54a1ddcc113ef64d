// Real variables: life cycle, incomplete dependants, and new values pushed to the
// objects that use them (depth-first through other variables), failures included.
#include "basic/real_variable.hpp"

#include <gmock/gmock.h>

#include "basic/coor_sys.hpp"
#include "basic/wavelength.hpp"
#include "basic_support.hpp"
#include "classdef/idl_statements.hpp"
#include "objio/attribute_getters.hpp"
#include "objio/common_messages.hpp"
#include "objman/foreign_objects.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"

namespace vexil::basic::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Checks that a change of a real variable reaches the objects whose attributes use it. Each test
// loads variables and users from one text, loads the variable again with another value, and reads
// the users' records, completeness flags and echo. Propagation happens inside the variable's own
// "set", so the status of the second load also tells whether the users accepted the new value. The
// derived fixture adds a class without a module, to cover users held as attribute trees.
class RealVariable : public BasicTest {
 protected:
  bool complete(const std::string& name) {
    bool flag = false;
    objman::om_is_complete(number_of(name), flag);
    return flag;
  }
  double value(const std::string& name) {
    const RealVariableRecord* r = real_variable_record(number_of(name));
    // -999 stands for "no record", a value that none of the tests assigns.
    return r != nullptr ? r->value : -999.0;
  }
};

// A variable without a value loads without failure and is still incomplete, so the load status
// alone does not show that it can be used.
TEST_F(RealVariable, ValueAndCompleteness) {
  ASSERT_EQ(load_objects("a real_variable(value: 1.5)\nb real_variable()"), 0);
  EXPECT_EQ(value("a"), 1.5);
  EXPECT_TRUE(complete("a"));
  EXPECT_FALSE(complete("b"));
  EXPECT_THAT(result(), HasSubstr("  *** Class name :  real_variable\n"
                                  "  *** Message    :  Object created\n"));
  EXPECT_EQ(send("a", "frobnicate"), 1);
  EXPECT_THAT(terminal(), HasSubstr("invalid message"));
}

// The user "s" is well formed itself; it is incomplete just because "b" has no value. The load
// status is left unchecked.
TEST_F(RealVariable, ObjectsUsingAnUndefinedVariableAreIncomplete) {
  load_objects("b real_variable()\n"
               "s coor_sys(origin: struct(x: \"2*ref(b)\" m, y: 0 m, z: 0 m))");
  terminal();
  EXPECT_FALSE(complete("b"));
  EXPECT_FALSE(complete("s"));
}

// With a = 1 the origin is 2 m and the frequency 10 GHz. With a = 2 they become 4 m and 20 GHz,
// and the wavelength 299792458 / 2e10, about 0.015 m.
TEST_F(RealVariable, NewValueIsPushedToTheUsers) {
  ASSERT_EQ(load_objects("a real_variable(value: 1.0)\n"
                         "s coor_sys(origin: struct(x: \"2*ref(a)\" m, y: 0 m, z: 0 m))\n"
                         "f frequency(frequency_list: sequence(\"10*ref(a)\" GHz))"),
            0);
  EXPECT_EQ(coor_sys_record(number_of("s"))->origin[0], 2.0);
  // Marked by hand before the change, so that the last check can show the flag surviving the
  // re-sent "set".
  objman::om_mark_as_saved(number_of("s"));
  result();
  ASSERT_EQ(load_objects("a real_variable(value: 2.0)"), 0);
  EXPECT_EQ(terminal(), "");
  EXPECT_EQ(coor_sys_record(number_of("s"))->origin[0], 4.0);
  const std::string echo = result();
  EXPECT_THAT(echo, HasSubstr("  Origin :   0.400000E+01 m"));
  EXPECT_THAT(echo, HasSubstr("  Frequency No.    1  :   0.200000E+02 GHz"));
  EXPECT_THAT(wavelength_record(number_of("f"))->wavelengths, ElementsAre(299792458.0 / 2e10));
  EXPECT_TRUE(complete("s"));
  EXPECT_TRUE(complete("f"));
  // A change that comes from a variable leaves a saved object saved.
  bool saved = false;
  objman::om_is_saved(number_of("s"), saved);
  EXPECT_TRUE(saved);
}

// Two steps: a = 1 gives b = 2 and an origin of 2 m; a = 5 gives b = 6 and 6 m. "s" does not
// mention "a", so it can follow only through "b".
TEST_F(RealVariable, ChangesTravelThroughOtherVariables) {
  ASSERT_EQ(load_objects("a real_variable(value: 1.0)\n"
                         "b real_variable(value: \"ref(a)+1\")\n"
                         "s coor_sys(origin: struct(x: \"ref(b)\" m, y: 0 m, z: 0 m))"),
            0);
  EXPECT_EQ(coor_sys_record(number_of("s"))->origin[0], 2.0);
  ASSERT_EQ(load_objects("a real_variable(value: 5.0)"), 0);
  EXPECT_EQ(value("b"), 6.0);
  EXPECT_EQ(coor_sys_record(number_of("s"))->origin[0], 6.0);
  // b's "set" ran before the object's, from within b's own "set".
  const std::string echo = result();
  EXPECT_LT(echo.find("*** Object name:  b"), echo.find("*** Object name:  s"));
}

// "b" using "a" is legal; the second load makes "a" use "b" and closes the ring, which must leave
// "a" incomplete.
TEST_F(RealVariable, VariablesThatUseEachOtherAreRefused) {
  ASSERT_EQ(load_objects("a real_variable(value: 1.0)\nb real_variable(value: \"ref(a)*1\")"), 0);
  load_objects("a real_variable(value: \"ref(b)*1\")");
  EXPECT_THAT(terminal(), HasSubstr("Illegal ring of references"));
  EXPECT_FALSE(complete("a"));
}

// At a = 0 the y-axis is (0, 1, 0). At 0.5 it is (0.5, 1, 0), whose normalised dot product with
// the x-axis is about 0.447, far too large to be corrected.
TEST_F(RealVariable, FailedPropagationIsReported) {
  ASSERT_EQ(load_objects("a real_variable(value: 0.0)\n"
                         "s coor_sys(y_axis: struct(x: \"ref(a)\", y: 1, z: 0))"),
            0);
  EXPECT_TRUE(complete("s"));
  // The new value makes the axes of s non-orthogonal: its re-sent "set" fails,
  // and so does the variable's.
  EXPECT_NE(load_objects("a real_variable(value: 0.5)"), 0);
  const std::string messages = terminal();
  EXPECT_THAT(messages, HasSubstr("x and y-axes are not orthogonal"));
  EXPECT_FALSE(complete("s"));
  EXPECT_THAT(messages, HasSubstr("Objects or commands that use the variable could not be updated"));
  // The variable keeps its new value although its "set" returned a failure: there is no fall back
  // to 0.
  EXPECT_EQ(value("a"), 0.5);
}

// Deleting the variable succeeds even though "s" uses it; the effect on "s" is the lost
// completeness.
TEST_F(RealVariable, DeleteMakesTheUsersIncomplete) {
  ASSERT_EQ(load_objects("a real_variable(value: 1.0)\n"
                         "s coor_sys(origin: struct(x: \"ref(a)\" m, y: 0 m, z: 0 m))"),
            0);
  EXPECT_TRUE(complete("s"));
  result();
  ASSERT_EQ(send("a", "delete"), 0);
  EXPECT_THAT(result(), HasSubstr("  *** Message    :  Object deleted"));
  EXPECT_FALSE(complete("s"));
  EXPECT_EQ(real_variable_record(number_of("a")), nullptr);
}

// The basic classes and a class that no class module serves (its objects are
// foreign), with the object layer's reader and common messages installed.
class RealVariableForeignUser : public RealVariable {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(classdef::idl_parse_string(basic_class_definitions() +
                                         "class    mast       root\n"
                                         "1\n"
                                         "height                          _ generic real\n"),
              0);
  }
  // The class definitions are global, so the set without "mast" is parsed again for the suites
  // that follow.
  static void TearDownTestSuite() { classdef::idl_parse_string(basic_class_definitions()); }
  // The present hooks are saved, then cleared before installing, so the object layer's own hooks
  // start from an empty set. This comes after the base set-up, which initialises the registry.
  void SetUp() override {
    RealVariable::SetUp();
    hooks_ = objman::om_object_io_hooks();
    objman::om_set_object_io_hooks(objman::ObjectIoHooks{});
    objio::objio_install_object_io_hooks();
    objman::foreign_reset_records();
  }
  void TearDown() override {
    // The hooks are global too and must be put back, or later tests would run with this fixture's.
    objman::om_set_object_io_hooks(hooks_);
    RealVariable::TearDown();
  }
  // Foreign objects have no record of a class module, so the height is read from the stored
  // attribute tree; -999 means no tree or no such attribute.
  double height(const std::string& name) {
    const objio::object_structure* tree = objman::foreign_tree(number_of(name));
    double h = -999.0;
    std::string text;
    if (tree == nullptr || objio::get_gen_att(*tree, "height", h, text) != 0) return -999.0;
    return h;
  }
  objman::ObjectIoHooks hooks_;
};

TEST_F(RealVariableForeignUser, NewValueReachesForeignAndLaterUsers) {
  // The mast is the newest user: it is updated first, the coordinate system after it.
  ASSERT_EQ(load_objects("a real_variable(value: 1.0)\n"
                         "s coor_sys(origin: struct(x: \"2*ref(a)\" m, y: 0 m, z: 0 m))\n"
                         "m mast(height: \"3*ref(a)\")"),
            0);
  EXPECT_EQ(terminal(), "");
  EXPECT_EQ(height("m"), 3.0);
  // The flag is compared before and after, because the test requires just that the update leaves
  // it alone, whichever value it has.
  const bool was_complete = complete("m");
  ASSERT_EQ(load_objects("a real_variable(value: 2.0)"), 0);
  EXPECT_EQ(terminal(), "");
  EXPECT_EQ(height("m"), 6.0);
  // Shows that the update goes on past the foreign object: "m" goes from 3 to 6 and "s" from 2 m
  // to 4 m.
  EXPECT_EQ(coor_sys_record(number_of("s"))->origin[0], 4.0);
  EXPECT_EQ(complete("m"), was_complete);
  EXPECT_TRUE(complete("s"));
}

}  // namespace
}  // namespace vexil::basic::test
