// Class levels, ancestor names, class paths and the objects that use an object.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objman/class_levels.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "registry_support.hpp"

namespace vexil::objman {
namespace {

using test::attr;
using test::RegistryTest;

class ClassLevels : public RegistryTest {};

TEST_F(ClassLevels, LevelNamesOfALevelThreeClass) {
  struct Row { const char* cls; int level; int status; const char* name; };
  // Level 1 is the root and the highest valid level is the class's own; 0 and anything above it
  // fail. old_reflector answers as reflector: level 2 gives that name and level 3 does not exist.
  const Row rows[] = {
      {"big_reflector", 1, 0, "scatterer"},  {"big_reflector", 2, 0, "reflector"},
      {"big_reflector", 3, 0, "big_reflector"}, {"big_reflector", 0, 1, ""},
      {"big_reflector", 4, 1, ""},            {"old_reflector", 2, 0, "reflector"},
      {"old_reflector", 3, 1, ""},            {"coor_sys", 1, 0, "coor_sys"},
      {"no_such_class", 1, 1, ""},
  };
  for (const Row& r : rows) {
    // Filled beforehand to show that a failed call empties the name instead of leaving it alone.
    std::string name = "junk";
    EXPECT_EQ(get_level_name(r.cls, r.level, name), r.status) << r.cls << " " << r.level;
    EXPECT_EQ(name, r.name) << r.cls << " " << r.level;
  }
  struct LevelRow { const char* cls; int level; int status; };
  const LevelRow levels[] = {{"scatterer", 1, 0}, {"reflector", 2, 0}, {"old_reflector", 2, 0},
                             {"big_reflector", 3, 0}, {"unknown", 0, 1}};
  for (const LevelRow& r : levels) {
    // Starts at -1, so the 0 expected for the unknown class must be written by the call.
    int level = -1;
    EXPECT_EQ(get_class_level(r.cls, level), r.status) << r.cls;
    EXPECT_EQ(level, r.level) << r.cls;
  }
}

TEST_F(ClassLevels, ClassPathsOfObjects) {
  const int big = make("big", "big_reflector");
  const int old = make("old", "old_reflector");
  int ghost = 0;
  om_new("g", "reflector", kStateGhost, ghost);
  // The old entry must disappear: the path replaces the list and is not appended to it.
  std::vector<std::string> names = {"stale"};
  EXPECT_EQ(get_object_class_path(big, names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"scatterer", "reflector", "big_reflector"}));
  EXPECT_EQ(get_object_class_path(old, names), 0);
  // The path ends with reflector; the name old_reflector does not appear in it.
  EXPECT_EQ(names, (std::vector<std::string>{"scatterer", "reflector"}));
  // A ghost gives -1 and a number without an entry gives 1, so callers can tell them apart; the
  // list is emptied in both cases.
  EXPECT_EQ(get_object_class_path(ghost, names), -1);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(get_object_class_path(77, names), 1);
  EXPECT_TRUE(names.empty());
  // Levels of any existing entry, ghosts included.
  int level = 0;
  EXPECT_EQ(get_object_class_level(ghost, level), 0);
  EXPECT_EQ(level, 2);
  std::string name;
  EXPECT_EQ(get_object_level_name(big, 1, name), 0);
  EXPECT_EQ(name, "scatterer");
  EXPECT_EQ(get_object_level_name(77, 1, name), 1);
  EXPECT_EQ(name, "");
}

// The references form a diamond: left and right refer to target, and top refers to both. top can
// thus be reached from target in two ways.
TEST_F(ClassLevels, AncestorsAreDistinctAndOnlyObjects) {
  const int cs_base = attr("coor_sys", "base");
  const int refl_cs = attr("reflector", "coor_sys");
  const int src_cs = attr("source", "coor_sys");
  const int src_main = attr("source", "main");
  const int target = make("target", "coor_sys");
  const int left = make("left", "reflector");
  const int right = make("right", "source");
  const int top = make("top", "source");
  bool legal = false;
  ASSERT_EQ(om_set_reference(left, refl_cs, "target", legal), 0);
  ASSERT_EQ(om_set_reference(right, src_cs, "target", legal), 0);
  ASSERT_EQ(om_set_reference(top, src_main, "left", legal), 0);
  ASSERT_EQ(om_set_reference(top, attr("source", "next"), "right", legal), 0);
  // A stored command that refers to the object is no ancestor.
  ASSERT_EQ(om_set_from_list(target, 1, "coor_sys", 'F', cs_base), 0);

  int count = -1;
  // A leftover entry, to show that the result replaces the list's contents.
  std::vector<int> list = {42};
  om_ancestors(target, count, list);
  EXPECT_EQ(count, 3);
  // The expected order is right, then its own user top, then left; meeting top again through left
  // adds nothing.
  EXPECT_EQ(list, (std::vector<int>{right, top, left}));  // first met, top listed once

  // Only users count, not the objects that right refers to, so target is missing from the result.
  om_ancestors(right, count, list);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(list, std::vector<int>{top});
  // Nothing refers to top, which gives a count of 0 and clears the list of the previous call.
  om_ancestors(top, count, list);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace vexil::objman
