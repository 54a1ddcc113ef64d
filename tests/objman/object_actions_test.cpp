// The object's own actions and the two shared reports of the object manager.
#include <gtest/gtest.h>

#include "core/fortran_format.hpp"
#include "core/run_state.hpp"
#include "objman/object_actions.hpp"
#include "om_fixture.hpp"

namespace vexil::objman::omtest {
namespace {

// Starts each test with a, which refers to the undefined "ghost", and b, which refers to a.
// Reading the file thus leaves two objects and one ghost. The call of out() at the end drops the
// text from loading, so tests see only their own reports.
class ObjectActions : public OmTest {
 protected:
  void SetUp() override {
    OmTest::SetUp();
    write("m.kob", "a gadget (size: 1, next: ref(ghost))\nb small_gadget (next: ref(a))\n");
    ASSERT_EQ(request("readall", path("m.kob")), 0);
    out();
  }
  // Writes the object to a file and returns that file's text, so two states can be compared as
  // they would be stored.
  std::string tree_text(const std::string& name) {
    request("writeobject", name + " " + path("w.kob"));
    return read("w.kob");
  }
};

// "set" written directly before its parenthesis works as with a blank between.
TEST_F(ObjectActions, SetBeforeItsParenthesis) {
  object("a set(size: 7)");
  const std::string joined = tree_text("a");
  // Moves the size away from 7, so the equal text below proves that the second joined set really
  // took effect.
  object("a set (size: 8)");
  object("a set(size: 7)");
  EXPECT_EQ(tree_text("a"), joined);
  EXPECT_TRUE(has(joined, "7.0")) << joined;
  EXPECT_FALSE(has(out(), "ERROR"));
  // Starts as true, so the false expected below must come from the query after the set.
  bool saved = true;
  object("a set (size: 9)");
  om_is_saved(number("a"), saved);
  EXPECT_FALSE(saved);
}

// How a missing object is reported depends on the action: set, get, check_c, list_foreign and
// rename give an error, while set_c, get_comment, int_t, del and lev give only a warning. A
// parenthesis directly after the name, as in "a (x)", does not count as an action.
TEST_F(ObjectActions, MissingOrIllegalParts) {
  struct Case {
    const char* line;
    const char* report;
  } cases[] = {
      {"a", "ERROR: Missing object action"},
      {"a (x)", "ERROR: Missing object action"},
      {"a set", "ERROR: Missing data, message, object or class name"},
      {"c cr", "ERROR: Missing data, message, object or class name"},
      {"c create spaceship", "WARNING: Unknown class >spaceship< for c"},
      {"nobody set (size: 1)", "ERROR: Object nobody does not exist!"},
      {"nobody get", "ERROR: Object nobody does not exist!"},
      {"nobody check_c", "ERROR: Object nobody does not exist!"},
      {"nobody list_foreign", "ERROR: Object nobody does not exist!"},
      {"nobody set_c hello", "WARNING: Object nobody does not exist!"},
      {"nobody get_comment", "WARNING: Object nobody does not exist!"},
      {"nobody int_t", "WARNING: Object nobody does not exist!"},
      {"nobody del", "WARNING: Object nobody does not exist!"},
      {"nobody lev", "WARNING: Object nobody does not exist!"},
      {"a get", "ERROR: Get request for object a failed"},
      {"a delete_frame_objects", "ERROR: Illegal class name: gadget"},
      {"nobody rename z", "ERROR: Object nobody does not exist!"},
      {"a rename 9z", "ERROR: Illegal new object name: 9z"},
      {"a rename", "ERROR: Missing new object name"},
  };
  for (const Case& c : cases) {
    object(c.line);
    const std::string text = out();
    EXPECT_TRUE(has(text, c.report)) << c.line << "\n" << text;
  }
  // Neither the create without a class nor the one with an unknown class entered c.
  EXPECT_EQ(look("c"), 1);
}

// In a command-file run the shared reports name the line of the file.
TEST_F(ObjectActions, CommandFileLineInSharedReports) {
  core::cui_file_open = true;
  core::cuifil_linnum = 12;
  object("nobody set (size: 1)");
  // The line number comes before the text in this report but after it in the one for a missing
  // action.
  EXPECT_TRUE(has(out(), "ERROR: Command file line 12\n Object nobody does not exist!"));
  object("a");
  EXPECT_TRUE(has(out(), "ERROR: Missing object action\n Command file line 12"));
  // Not in project mode.
  core::v9p_flag = true;
  object("a");
  EXPECT_FALSE(has(out(), "Command file line"));
  // The flag is global and would otherwise stay on after this test.
  core::v9p_flag = false;
}

TEST_F(ObjectActions, CreateAndDelete) {
  // "widget" is another name for gadget, so the object ends up with class gadget; "cr" works as a
  // short form of create.
  object("c cr widget");
  EXPECT_EQ(look("c"), 0);
  std::string cls;
  om_get_class(number("c"), cls);
  EXPECT_EQ(cls, "gadget");
  object("c create gadget");
  EXPECT_TRUE(has(out(), "ERROR: Object c already exists. No creation!"));
  object("c delete");
  EXPECT_EQ(look("c"), 1);
  // A ghost nothing refers to any more goes without a message to a class module.
  object("a set (size: 2)");
  // Setting only the size leaves a's reference in place, so the name still answers -1, a ghost.
  EXPECT_EQ(look("ghost"), -1);
  om_del_all_references(number("a"), number("ghost"));
  object("ghost del");
  EXPECT_EQ(look("ghost"), 1);
  EXPECT_FALSE(has(out(), "ERROR"));
}

// Levels count from the base class: b is a small_gadget at level 2, and level 1 is gadget. A level
// that is not a number or lies beyond the object's own is refused. A ghost has the level of the
// class its reference requires.
TEST_F(ObjectActions, ClassLevelsTimesAndChanges) {
  struct Case {
    const char* line;
    const char* report;
  } cases[] = {
      {"b level", "INFO: Class level   2"},
      {"b level 1", "INFO: Class name is gadget"},
      {"b lev 2", "INFO: Class name is small_gadget"},
      {"b level x", "WARNING: Illegal level specification"},
      {"b level 5", "WARNING: Illegal level specification"},
      {"ghost level", "INFO: Class level   1"},
  };
  for (const Case& c : cases) {
    object(c.line);
    const std::string text = out();
    EXPECT_TRUE(has(text, c.report)) << c.line << "\n" << text;
  }
  object("a check_change");
  EXPECT_TRUE(has(out(), "INFO: Object changed!"));
  // The first check has used up the change, so the same question asked again finds none.
  object("a check_c");
  EXPECT_TRUE(has(out(), "INFO: Object not changed!"));
  EXPECT_EQ(core::lsi_threshold_screen, 1);
  // The check leaves this global at 1; it is put back before the next reports are read.
  core::lsi_threshold_screen = -1;
  int own = 0, refs = 0;
  // The expected times are read directly from the table before the command prints them.
  om_get_updtime_r(number("b"), own, refs);
  object("b internal_time");
  const std::string text = out();
  EXPECT_TRUE(has(text, "INFO: b updated at " + core::fmt_i(own, 7))) << text;
  EXPECT_TRUE(has(text, "INFO: Referenced objects max. time " + core::fmt_i(refs, 7))) << text;
}

// A set_comment without any text is accepted silently.
TEST_F(ObjectActions, CommentsAndAncestors) {
  object("a set_comment");
  EXPECT_EQ(out(), "");
  object("b ancestors");
  const std::string text = out();
  EXPECT_TRUE(has(text, " No of objects:")) << text;
}

// Objects belong to a frame by the part of the name before the dot, compared without regard to
// case, so F1.other goes with f1. The frame itself, its f1.coor_sys and the parts of f2 stay.
TEST_F(ObjectActions, FrameObjectsGoWithTheirFrame) {
  write("f.kob",
        "f1 frame (size: 1)\nf1.part gadget ()\nF1.other gadget ()\nf1.coor_sys coor_sys ()\n"
        "f2.part gadget ()\n");
  ASSERT_EQ(request("readall", path("f.kob")), 0);
  object("f1 delete_frame_objects");
  EXPECT_EQ(look("f1.part"), 1);
  EXPECT_EQ(look("F1.other"), 1);
  EXPECT_EQ(look("f1.coor_sys"), 0);
  EXPECT_EQ(look("f2.part"), 0);
  EXPECT_EQ(look("f1"), 0);
}

// The class of an object yet to be made is taken from the stored create commands. Both c1 and c2
// create "later", and the last one decides, giving small_gadget.
TEST_F(ObjectActions, TargetObjectHistory) {
  request("function", "c1 create create later <gadget>");
  request("function", "c2 create create later small_gadget");
  bool found = false;
  std::string cls;
  om_target_object_history("later", found, cls);
  EXPECT_TRUE(found);
  EXPECT_EQ(cls, "small_gadget");
  // Unlike look-ups in the object table, this search distinguishes upper and lower case.
  om_target_object_history("Later", found, cls);
  EXPECT_FALSE(found);
}

}  // namespace
}  // namespace vexil::objman::omtest
