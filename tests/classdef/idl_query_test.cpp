// tests/classdef/idl_query_test.cpp — class-structure queries on the cursor:
// finds (with synonyms and ignore-case), the depth-first walk, reads by node
// index, inheritance through classes and pseudo classes, iterators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classdef/idl_capture.hpp"
#include "classdef/idl_query.hpp"
#include "classdef/idl_tables.hpp"

using namespace vexil::classdef;
using vexil::classdef::testing::MessageCapture;
using vexil::classdef::testing::member_line;
using vexil::classdef::testing::parse_capturing;

namespace {

const auto m = member_line;  // a member line of a test file

// One result of idl_next. The level tells how the walk moved to reach the node: -1 is one step
// down to a first child, 0 a step to a sister, and n above 0 is n steps up.
struct Step {
  std::string name;
  int code;
  int level;
  bool operator==(const Step&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Step& s) {
  return os << "{\"" << s.name << "\"," << s.code << "," << s.level << "}";
}

// Walks from the cursor until the code is end_code (the class -1, or a command 51).
std::vector<Step> walk(int end_code) {
  std::vector<Step> steps;
  // Bounds the loop in case the end code is not met; the list then has 200 steps and the
  // comparison fails where the test would otherwise hang.
  for (int guard = 0; guard < 200; ++guard) {
    std::string name;
    int length = 0, code = 0, level = 0;
    double value = 0.0;
    // Takes no start position: the walk goes on from the shared cursor and leaves it on the node
    // it returns, so no other cursor call may come between two steps.
    idl_next(name, length, code, value, level);
    EXPECT_EQ(length, static_cast<int>(name.size()));
    steps.push_back({name, code, level});
    // Tested after the push, so the closing node is part of the result.
    if (code == end_code) break;
  }
  return steps;
}

// Puts the cursor on the node of a class. The ASSERT leaves just this helper, so after a failed
// find the calling test runs on with the cursor where it was.
void go_class(const std::string& name) {
  bool found = false;
  std::string found_name;
  idl_find_class(name, found, found_name);
  ASSERT_TRUE(found) << name;
}

// Reads the cursor as a plain index, which tests compare to prove that a call moved it or left it
// alone.
int cursor() {
  int index = 0;
  node_index_get(index);
  return index;
}

// Node index of the member of a class found by name.
int member_index(const std::string& cls, const std::string& member) {
  // Three moves: to the class, down to its first member, then along that level to the name. The
  // cursor stays on the member found, and several tests call this function for that effect and
  // ignore the index.
  go_class(cls);
  idl_goto_members();
  int code = 0, status = 0;
  std::string found_name;
  idl_find_attribute(member, code, status, found_name);
  EXPECT_EQ(status, 0) << member;
  return cursor();
}

// Parses the full test file before each test, so that a cursor, a node flag or a selected pseudo
// class left by one test doesn't reach the next.
class EveryType : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageCapture capture;
    ASSERT_EQ(idl_parser(std::string(VEXIL_TEST_DATA) + "/classdef/data/every_type.idl"), 0)
        << capture.text();
  }
};

}  // namespace

// From "mm", the unit below "focal_length", the walk goes up one level to "vertex_count", hence
// level 1, and "THz" is two levels below the class, hence the final 2. "get_area" and "scale"
// follow "band" in the member chain but do not appear.
TEST_F(EveryType, WalkVisitsEveryNodeAndSkipsCommands) {
  go_class("paraboloid");
  const std::vector<Step> expected = {
      {"focal_length", 16, -1}, {"mm", 31, -1},       {"vertex_count", 11, 1},
      {"tilt", 12, 0},          {"name_hint", 13, 0}, {"default_name", 47, -1},
      {"data_file", 13, 1},     {"data.txt", 48, -1}, {"log_file", 13, 1},
      {"", 49, -1},             {"coor_sys", 14, 1},  {"coor_sys", 44, -1},
      {"targets", 14, 1},       {"surface", 45, -1},  {"polarisation", 17, 1},
      {"linear", 41, -1},       {"circular", 41, 0},  {"size_unit", 17, 1},
      {"mm", 41, -1},           {"m", 41, 0},         {"cm", 41, 0},
      {"km", 41, 0},            {"in", 41, 0},        {"ft", 41, 0},
      {"corner", 21, 1},        {"x", 12, -1},        {"y", 12, 0},
      {"samples", 22, 1},       {"sequence_element", 12, -1},
      {"mesh", 23, 1},          {"   10", 24, -1},    {"real", 24, 0},
      {"real", 24, 0},          {"band", 17, 1},      {"Hz", 41, -1},
      {"kHz", 41, 0},           {"MHz", 41, 0},       {"GHz", 41, 0},
      {"THz", 41, 0},           {"paraboloid", -1, 2}};
  EXPECT_EQ(walk(-1), expected);

  // The arguments of a command: the walk ends back on the command node.
  bool found = false;
  std::string cls;
  // Leaves the cursor on the command node, which then plays the part the class had above: the walk
  // goes down to the arguments and ends when it is back, with code 51.
  idl_find_function("get_area", cls, found);
  ASSERT_TRUE(found);
  EXPECT_EQ(walk(51), (std::vector<Step>{{"accuracy", 12, -1}, {"get_area", 51, 1}}));
}

TEST(IdlQuery, WalkExamples) {
  std::string out;
  ASSERT_EQ(parse_capturing("class k root\n2\n" + m("a", "_ struct 2") + "\n" + m("f1", "_ generic integer") +
                                "\n" + m("f2", "_ generic integer") + "\n" + m("b", "_ generic integer") +
                                "\nclass empty root\n0\nclass cmds root\n0\nfunction go cmds\n0\n",
                            out),
            0)
      << out;
  go_class("k");
  // "f1" and "f2" belong to the struct, so "b" is reached by one step up from "f2". The closing -1
  // marks a class as such; it is not the subclass count that nosubs_type holds, as nothing here
  // derives from "k".
  EXPECT_EQ(walk(-1), (std::vector<Step>{{"a", 21, -1}, {"f1", 11, -1}, {"f2", 11, 0}, {"b", 11, 1},
                                         {"k", -1, 1}}));
  go_class("empty");
  // With nothing below, the class itself comes back at level 0, as no step was taken.
  EXPECT_EQ(walk(-1), (std::vector<Step>{{"empty", -1, 0}}));
  go_class("cmds");  // first member a command: the class comes back at once
  EXPECT_EQ(walk(-1), (std::vector<Step>{{"cmds", -1, 0}}));

  // A class whose members are all commands has no attributes.
  go_class("cmds");
  // Succeeds although there are no attributes, because commands are linked in the member chain
  // too. Skipping them is the task of the search.
  ASSERT_EQ(idl_goto_members(), 0);
  int code = 0, status = 0, position = -1;
  std::string found_name;
  // Position starts at -1 so that the 0 expected below must have been written by the call; it says
  // that no attribute was passed before the search gave up.
  idl_find_attribute("go", code, status, found_name, false, position);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(code, idl_code_not_found);
}

// The found name is filled when a synonym led to the match and is made blank when the name itself
// matched. It starts as "x" to show that the blank is really written.
TEST_F(EveryType, FindClassAndFunctionThroughSynonyms) {
  bool found = false;
  std::string found_name = "x";
  idl_find_class("paraboloid", found, found_name);
  EXPECT_TRUE(found);
  EXPECT_EQ(found_name, "");
  idl_find_class("parab", found, found_name);
  EXPECT_TRUE(found);
  EXPECT_EQ(found_name, "paraboloid");
  std::string name;
  idl_name_get(name);
  EXPECT_EQ(name, "paraboloid");
  int code = 0;
  nosubs_type_get(code);
  // The count is stored negative, which keeps classes apart from members, whose type codes are
  // positive.
  EXPECT_EQ(code, -1);  // one subclass

  const int before = cursor();
  idl_find_class("nowhere", found, found_name);
  EXPECT_FALSE(found);
  EXPECT_EQ(cursor(), before);  // a failed search keeps the cursor

  std::string cls;
  // Gives the class of the command and also moves the cursor to the command node, as the code 51
  // below shows.
  idl_find_function("ar", cls, found, found_name);
  EXPECT_TRUE(found);
  EXPECT_EQ(cls, "paraboloid");
  EXPECT_EQ(found_name, "get_area");
  nosubs_type_get(code);
  EXPECT_EQ(code, 51);
  idl_find_function("scale", cls, found, found_name);
  EXPECT_TRUE(found);
  EXPECT_EQ(found_name, "");
  EXPECT_EQ(cls, "paraboloid");  // declared for the class synonym
  idl_find_function("early_cmd", cls, found);
  EXPECT_EQ(cls, "late_class");
  // The parent of a command node is the class it was declared for, although "early_cmd" stands in
  // the file ahead of that class.
  idl_goto_parent();
  idl_name_get(name);
  EXPECT_EQ(name, "late_class");
}

// "b" is both a synonym of "a" and a class. The real name wins, and the blank found name shows
// that no synonym was followed.
TEST(IdlQuery, ClassSynonymEqualToAnotherClassFindsThatClass) {
  std::string out;
  ASSERT_EQ(parse_capturing("class a root _ b\n0\nclass b root\n0\n", out), 0) << out;
  bool found = false;
  std::string found_name;
  idl_find_class("b", found, found_name);
  EXPECT_TRUE(found);
  EXPECT_EQ(found_name, "");
  EXPECT_EQ(idl_node(idl_tables().current)->name, "b");
}

// Neither "p" nor "q" is a class, so each lookup leads on to the other name: "p" to "q" and back
// to "p". Found starts as true, so the false below has to come from the call.
TEST(IdlQuery, SynonymCyclesEnd) {
  // Two pseudo classes naming each other as synonyms: the search must end.
  std::string out;
  ASSERT_EQ(parse_capturing("pseudo_class p\n_\nq\n1\nroot\npseudo_class q\n_\np\n1\nroot\n", out), 0) << out;
  bool found = true;
  std::string found_name;
  idl_find_class("p", found, found_name);
  EXPECT_FALSE(found);
}

// The position counts from 1 along the level: "tilt" is third. On a miss it is the number of
// attributes passed, 14 for "paraboloid".
TEST_F(EveryType, FindAttributeWithIgnoreCaseAndSynonyms) {
  struct Case {
    std::string name;
    bool ignore_case;
    int status;
    int code;
    int position;
    std::string found_name;
    std::string node;  // the cursor node's name after a find
  };
  // Ignoring case applies to synonyms as well, and the found name is the declared spelling: "Sz"
  // gives "size_unit".
  const std::vector<Case> cases = {
      {"tilt", false, 0, 12, 3, "", "tilt"},
      {"TILT", true, 0, 12, 3, "", "tilt"},
      {"TILT", false, 1, idl_code_not_found, 14, "", ""},  // 14 attributes before the commands
      {"fl", false, 0, 16, 1, "focal_length", "focal_length"},
      {"FL", true, 0, 16, 1, "focal_length", "focal_length"},
      {"Sz", true, 0, 17, 10, "size_unit", "size_unit"},
      {"get_area", false, 1, idl_code_not_found, 14, "", ""},  // commands are no attributes
      {"band", false, 0, 17, 14, "", "band"},
  };
  for (const Case& c : cases) {
    // Starts from the class again in each round, as a successful find has moved the cursor.
    go_class("paraboloid");
    ASSERT_EQ(idl_goto_members(), 0);
    const int before = cursor();
    int code = 0, status = 0, position = 0;
    // Filled with junk so that a blank result proves the call clears it, also on a miss.
    std::string found_name = "junk";
    idl_find_attribute(c.name, code, status, found_name, c.ignore_case, position);
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(position, c.position) << c.name;
    EXPECT_EQ(found_name, c.found_name) << c.name;
    if (status == 0) {
      std::string name;
      idl_name_get(name);
      EXPECT_EQ(name, c.node);
    } else {
      // A failed search puts the cursor back on the first member, where the level was entered.
      EXPECT_EQ(cursor(), before);
    }
  }
  // Inside a struct: the level searched is that of the cursor.
  go_class("paraboloid");
  idl_goto_members();
  int code = 0, status = 0;
  std::string found_name;
  idl_find_attribute("corner", code, status, found_name);
  // Goes down into "corner", so the next searches see "x" and "y". "tilt" is one level up and is
  // not found: the search doesn't climb.
  ASSERT_EQ(idl_goto_members(), 0);
  idl_find_attribute("y", code, status, found_name);
  EXPECT_EQ(status, 0);
  idl_find_attribute("tilt", code, status, found_name);
  EXPECT_EQ(status, 1);
}

TEST_F(EveryType, ReadsByNodeIndex) {
  // The indices are collected first because each lookup moves the cursor. An index keeps its
  // meaning wherever the cursor goes, until the next parse.
  const int coor_sys = member_index("paraboloid", "coor_sys");
  const int targets = member_index("paraboloid", "targets");
  const int tilt = member_index("paraboloid", "tilt");
  EXPECT_TRUE(idl_is_refernce(coor_sys));
  EXPECT_TRUE(idl_is_refernce(-coor_sys));  // the sign is ignored
  EXPECT_FALSE(idl_is_refernce(tilt));
  std::string cls;
  // Goes from the reference to its target node, reads the class name there and stays on it.
  idl_ref_class_get(coor_sys, cls);
  EXPECT_EQ(cls, "coor_sys");
  int code = 0;
  nosubs_type_get(code);
  EXPECT_EQ(code, 44);  // the cursor is on the target
  idl_target_type_get(targets, code);
  // The two references differ in the code of their target node: 44 for "coor_sys" and 45 for
  // "targets". The default value differs as well, which EveryMemberTypeWithItsSubNodes checks.
  EXPECT_EQ(code, 45);
  idl_ref_class_get(tilt, cls);  // no member: blank, and no cursor node
  EXPECT_EQ(cls, "");
  // Asked with the cursor on no node at all, both questions must answer false and not read a node
  // that isn't there.
  EXPECT_FALSE(idl_is_meta_class());
  EXPECT_FALSE(idl_parent_exists());

  for (const char* numerical : {"tilt", "focal_length", "vertex_count"})
    EXPECT_TRUE(idl_is_numerical(member_index("paraboloid", numerical))) << numerical;
  for (const char* other : {"name_hint", "polarisation", "mesh", "coor_sys"})
    EXPECT_FALSE(idl_is_numerical(member_index("paraboloid", other))) << other;
  const int mesh = member_index("paraboloid", "mesh");
  // The row node comes first among the children of a table and the columns are its sisters. All
  // have code 24, so the numeric test has to go by the name: "real" counts as a number, the row
  // count "   10" does not.
  const int rows = idl_node(mesh)->first_member;
  EXPECT_FALSE(idl_is_numerical(rows));                       // "   10"
  EXPECT_TRUE(idl_is_numerical(idl_node(rows)->sister));      // a "real" column
  // 0 is the index for "no node", and 100000 lies past the end of the node table; both give false.
  EXPECT_FALSE(idl_is_numerical(0));
  EXPECT_FALSE(idl_is_refernce(100000));

  std::string name;
  int status = 0;
  const int x = idl_node(member_index("paraboloid", "corner"))->first_member;
  // Looks for a node index anywhere below the class, here inside the struct "corner", and accepts
  // a class synonym. On success the cursor stands on that node.
  idlfindnodewithindex("parab", x, name, code, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(name, "x");
  EXPECT_EQ(code, 12);
  EXPECT_EQ(cursor(), x);
  // The search covers the members of the named class itself, not those of its subclasses:
  // "paraboloid" derives from "surface", yet its field is not found there.
  idlfindnodewithindex("surface", x, name, code, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(cursor(), x);  // put back
}

// Covers the calls that take no index and depend on the cursor alone, so the order of the
// statements matters throughout.
TEST_F(EveryType, ReadsOfTheCursorNode) {
  go_class("base_item");
  EXPECT_TRUE(idl_is_meta_class());
  // The class table gives "root" as the parent of "base_item", but the node has no parent link, so
  // it counts as a class without a parent.
  EXPECT_FALSE(idl_parent_exists());
  // Preset values show that a failed read returns 1 and leaves its output argument as it was.
  int code = 7;
  std::string name = "kept";
  EXPECT_EQ(idl_parent_type_get(code), 1);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(idl_parent_name_get(name), 1);
  EXPECT_EQ(name, "kept");
  EXPECT_EQ(idl_goto_parent(), 1);

  go_class("geometry");
  std::string word;
  nosubs_type_get(code);
  EXPECT_EQ(code, -2);
  nosubs_type_get_string(word);
  EXPECT_EQ(word, "Class");
  // Goes to the subclass linked last. The other subclasses are reached from there through the
  // sister link, in the reverse of their file order.
  ASSERT_EQ(idl_goto_subs(), 0);
  idl_name_get(name);
  EXPECT_EQ(name, "plate");
  ASSERT_EQ(idl_goto_sister(), 0);
  idl_name_get(name);
  EXPECT_EQ(name, "surface");
  // At the end of the chain the call returns 1 and the cursor stays, so a loop over sisters can
  // use the return value as its end test.
  EXPECT_EQ(idl_goto_sister(), 1);
  EXPECT_EQ(idl_goto_members(), 1);  // no members: cursor stays
  idl_name_get(name);
  EXPECT_EQ(name, "surface");
  EXPECT_EQ(idl_parent_name_get(name), 0);
  EXPECT_EQ(name, "geometry");

  const std::vector<std::pair<std::string, std::string>> words = {
      {"focal_length", "RealWithUnit"}, {"vertex_count", "Integer"}, {"tilt", "Real"},
      {"name_hint", "String"},          {"coor_sys", "Reference"},   {"polarisation", "Item"},
      {"corner", "Struct"},             {"samples", "Sequence"},     {"mesh", "Table"}};
  for (const auto& [member, type_word] : words) {
    member_index("paraboloid", member);
    nosubs_type_get_string(word);
    EXPECT_EQ(word, type_word) << member;
  }
  member_index("paraboloid", "focal_length");
  idl_goto_members();
  nosubs_type_get_string(word);
  // For a unit node the word names the kind of unit, not the unit: the node is called "mm" and the
  // word is "Length".
  EXPECT_EQ(word, "Length");
  EXPECT_EQ(idl_parent_type_get(code), 0);
  // 16 is the code of the real with a unit above the unit node.
  EXPECT_EQ(code, 16);

  member_index("paraboloid", "vertex_count");
  int count = 0;
  nomem_default_get(count);
  EXPECT_EQ(count, 7);
  EXPECT_FALSE(idl_node_flag_get());
  // Sets the flag in the node under the cursor. The detour to "tilt" and back shows that it
  // belongs to the node and not to the cursor.
  idl_node_flag_set();
  member_index("paraboloid", "tilt");
  EXPECT_FALSE(idl_node_flag_get());
  member_index("paraboloid", "vertex_count");
  EXPECT_TRUE(idl_node_flag_get());  // stays until cleared
  idl_node_flag_clear();
  EXPECT_FALSE(idl_node_flag_get());
  member_index("paraboloid", "targets");
  nomem_default_get(count);
  // The whole-number form of the "no default" mark. A caller that reads an int has to compare with
  // this value, while the read as a double below gives idl_no_default itself.
  EXPECT_EQ(count, -33124572);
  double value = 0.0;
  idl_default_value_get(value);
  EXPECT_EQ(value, idl_no_default);
}

// -2.5 must give -3 and 2.5 must give 3. Cutting off the fraction or rounding halves to the even
// number would give -2 and 2, so both signs are needed to pin the rule down.
TEST(IdlQuery, MemberCountRoundsHalvesAwayFromZero) {
  std::string out;
  ASSERT_EQ(parse_capturing("class a root\n2\n" + m("n", "_ generic real _ -2.5") + "\n" +
                                m("p", "_ generic real _ 2.5") + "\n",
                            out),
            0)
      << out;
  int count = 0;
  member_index("a", "n");
  nomem_default_get(count);
  EXPECT_EQ(count, -3);
  member_index("a", "p");
  nomem_default_get(count);
  EXPECT_EQ(count, 3);
}

TEST_F(EveryType, InheritanceThroughClassesAndPseudoClasses) {
  struct Case {
    const char* ancestor;
    const char* cls;
    bool expected;
  };
  // A class counts as inheriting from itself, "root" included, but "root" is no ancestor of other
  // classes, as they have no link to it. "any_surface" reaches "offset_para" through "surface" and
  // "paraboloid", while "exact_para" takes its member without subclasses, so "offset_para" is
  // outside.
  const std::vector<Case> cases = {
      {"geometry", "paraboloid", true},   {"surface", "offset_para", true},
      {"geometry", "offset_para", true},  {"paraboloid", "paraboloid", true},
      {"paraboloid", "surface", false},   {"root", "paraboloid", false},
      {"root", "geometry", false},        {"root", "root", true},
      {"any_surface", "surface", true},   {"any_surface", "paraboloid", true},
      {"any_surface", "offset_para", true},  // subclass at depth 2
      {"any_surface", "plate", true},     {"any_surface", "geometry", false},
      {"exact_para", "paraboloid", true}, {"exact_para", "offset_para", false},
      {"shapes", "offset_para", true},    {"any_surface", "nowhere", false},
      {"geometry", "parab", false},       // no synonyms here
  };
  go_class("plate");
  const int before = cursor();
  for (const Case& c : cases) {
    // Starts as the opposite of the expected answer, so a call that writes nothing fails.
    bool flag = !c.expected;
    idl_obj_inherit(c.ancestor, c.cls, flag);
    EXPECT_EQ(flag, c.expected) << c.ancestor << " " << c.cls;
  }
  // The checks climb the parent links without a lasting effect on the cursor.
  EXPECT_EQ(cursor(), before);
  bool flag = true, class_found = true;
  // The extra result tells an unknown class from a known one that doesn't inherit; the flag is
  // false for both.
  idl_obj_inherit_class("geometry", "nowhere", flag, class_found);
  EXPECT_FALSE(flag);
  EXPECT_FALSE(class_found);
  idl_obj_inherit_pseudo("any_surface", "offset_para", flag);
  EXPECT_TRUE(flag);
}

// The parser accepts a class that names itself as parent, so the climb from "a" leads to "a" again
// and must still come to an end.
TEST(IdlQuery, ClassAsItsOwnParentDoesNotHang) {
  std::string out;
  ASSERT_EQ(parse_capturing("class a a\n0\n", out), 0) << out;
  bool flag = true;
  idl_obj_inherit("b", "a", flag);
  EXPECT_FALSE(flag);
}

TEST_F(EveryType, PseudoClassSelectionAndMembers) {
  // Case counts by default, so the capitals don't match and nothing becomes selected. With false
  // as second argument case is ignored, which is the reverse sense of the flag in
  // idl_find_attribute; leading blanks are skipped too.
  EXPECT_EQ(idl_find_pseudo_class("ANY_SURFACE"), 1);
  std::string name;
  EXPECT_EQ(idl_pseudo_class_name_get(name), 1);  // nothing selected
  EXPECT_EQ(idl_find_pseudo_class("  ANY_SURFACE", false), 0);
  EXPECT_EQ(idl_pseudo_class_name_get(name), 0);
  EXPECT_EQ(name, "any_surface");
  int count = 0;
  EXPECT_EQ(idl_pseudo_class_nmem_get(count), 0);
  EXPECT_EQ(count, 2);
  // Goes in as true to start the iteration and comes back false with each member. When the list is
  // used up it is true again and the class name is left alone, so it doubles as the end mark.
  bool first_call = true;
  bool include = false;
  std::vector<std::string> got;
  // Two members need three calls, the last of which reports the end.
  for (int i = 0; i < 3; ++i) {
    std::string cls = "untouched";
    EXPECT_EQ(idl_pseudo_class_member_get(first_call, cls, include), 0);
    if (first_call) {
      EXPECT_EQ(cls, "untouched");
      break;
    }
    got.push_back(cls + (include ? "+" : ""));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"surface+", "plate"}));
  EXPECT_TRUE(first_call);
}

TEST_F(EveryType, ListsAndSynonymIterators) {
  int count = 0;
  // The old entry must be gone afterwards: the list is replaced, not extended.
  std::vector<std::string> names{"old"};
  idl_all_classes(count, names);
  // Eight classes of the file and "root".
  EXPECT_EQ(count, 9);
  EXPECT_EQ(names.back(), "root");
  idl_all_functions(count, names);
  EXPECT_EQ(names, (std::vector<std::string>{"get_area", "scale", "early_cmd"}));
  idl_all_pseudo_classes(count, names);
  EXPECT_EQ(names, (std::vector<std::string>{"any_surface", "exact_para", "shapes"}));

  // Calls an iterator until its status is no longer 0. The bound of ten ends the loop if an
  // iterator fails to finish, and the last call must leave the synonym blank.
  auto run = [](auto next, const std::string& name) {
    std::vector<std::string> out;
    std::string synonym;
    for (int guard = 0; guard < 10 && next(name, synonym) == 0; ++guard) out.push_back(synonym);
    EXPECT_EQ(synonym, "");
    return out;
  };
  const std::vector<std::string> geo = {"geo", "shape"};
  EXPECT_EQ(run(idl_next_class_synonym, "geometry"), geo);
  // Works because the iterator rewinds itself when it reports the end; a run broken off earlier
  // would not have got that far.
  EXPECT_EQ(run(idl_next_class_synonym, "geometry"), geo);  // a second run gives the same
  EXPECT_EQ(run(idl_next_class_synonym, "plate"), std::vector<std::string>{});
  EXPECT_EQ(run(idl_next_func_synonym, "get_area"), (std::vector<std::string>{"area", "ar"}));
  // Attribute synonyms are stored in the class node, so the cursor has to be inside the class. Any
  // member will do: it stands on "tilt" while those of "focal_length" are read.
  member_index("paraboloid", "tilt");
  EXPECT_EQ(run(idl_next_attr_synonym, "focal_length"), (std::vector<std::string>{"fl", "f"}));
  EXPECT_EQ(run(idl_next_attr_synonym, "tilt"), std::vector<std::string>{});
}

TEST(IdlQuery, FindFmemberWalksTheSisters) {
  std::string out;
  ASSERT_EQ(parse_capturing("class a root\n2\n" + m("p", "_ generic integer") + "\n" +
                                m("q", "_ generic real") + "\n",
                            out),
            0);
  // Row 0 is class "a", since "root" comes last in the table, and its first member is "p".
  const int first = idl_node(idl_tables().class_table[0].node)->first_member;
  bool found = false;
  // Starts at the given index, not at the cursor, and needs name and type code to agree: "q" is a
  // real, code 12, so the same name with 11 is not found below.
  idl_find_fmember(first, "q", 12, found);
  EXPECT_TRUE(found);
  std::string name;
  idl_name_get(name);
  EXPECT_EQ(name, "q");
  idl_find_fmember(first, "q", 11, found);
  EXPECT_FALSE(found);
}

TEST(IdlQuery, ReferenceTargetsAndPseudoMembersNamedBySynonyms) {
  std::string out;
  ASSERT_EQ(parse_capturing("class a root _ alias\n1\n" + m("rf", "_ generic") + "\n" +
                                m("reference", "_ a") + "\npseudo_class p\n1\nalias\n",
                            out),
            0)
      << out;
  // The attribute refers to its own class "a", which is allowed, and a reference list gives no
  // default.
  const int rf = member_index("a", "rf");
  double value = 0.0;
  idl_default_value_get(value);
  EXPECT_EQ(value, idl_no_default);
  int code = 0;
  idl_target_type_get(rf, code);
  EXPECT_EQ(code, idl_code_target);
  // The pseudo-class member is checked through the synonym but not rewritten.
  EXPECT_EQ(idl_tables().pseudo_class_table[0].member_list[0].member_class, "alias");
  bool flag = true;
  idl_obj_inherit("p", "alias", flag);  // "alias" is in no row of the class table
  EXPECT_FALSE(flag);
  // Not even the class itself matches. The member is kept as "alias", and the inheritance check
  // compares class names without looking up synonyms, so "p" covers nothing here.
  idl_obj_inherit("p", "a", flag);
  EXPECT_FALSE(flag);
}
