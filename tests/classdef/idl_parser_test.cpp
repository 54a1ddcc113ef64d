// tests/classdef/idl_parser_test.cpp — the class-definition parser: the tables
// built from a file that uses every member type, and one bad file per error.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "classdef/idl_capture.hpp"
#include "classdef/idl_query.hpp"
#include "classdef/idl_tables.hpp"
#include "core/file_units.hpp"
#include "core/messages.hpp"

using namespace vexil::classdef;
using vexil::classdef::testing::MessageCapture;
using vexil::classdef::testing::member_line;
using vexil::classdef::testing::parse_capturing;

namespace {

const auto m = member_line;  // a member line of a test file

std::string fixture(const char* name) { return std::string(VEXIL_TEST_DATA) + "/classdef/data/" + name; }

// The terminal line of a parser error with its line number.
std::string line_error(const std::string& text, int line) {
  char number[16];
  std::snprintf(number, sizeof number, "%10d", line);
  return " ERROR: IDL File -" + text + " in or before line " + number;
}

// For errors that belong to no single line, such as a parent that is still unknown once the whole
// file is read.
std::string plain_error(const std::string& text) { return " ERROR: IDL File -" + text; }

// Splits the output at newlines and keeps the lines that begin with the prefix; rfind with start 0
// can match at column 0 alone. A last line without a newline counts as a line, and empty output
// gives an empty list.
std::vector<std::string> lines_of(const std::string& out, const std::string& prefix) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string l = out.substr(start, end - start);
    if (l.rfind(prefix, 0) == 0) lines.push_back(l);
    start = end + 1;
  }
  return lines;
}

// Finds the class through the query interface and reads the node the cursor then stands on, so
// each call moves the shared cursor. The returned reference points into the node table and stays
// usable across further finds, but not across another parse. An unknown name is reported as a
// failure without ending the test.
const IdlNode& class_node(const std::string& name) {
  bool found = false;
  std::string found_name;
  idl_find_class(name, found, found_name);
  EXPECT_TRUE(found) << name;
  return *idl_node(idl_tables().current);
}

// The members of a node as (name, code, default).
struct Member {
  std::string name;
  int code;
  double value;
  // Compares the values exactly, with no tolerance. This works because the expected literals and
  // the parsed text give the same doubles, and because the two "no default" marks must match as
  // they are.
  bool operator==(const Member&) const = default;
};
// Lets the test library print readable member lists when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Member& m) {
  return os << "{" << m.name << "," << m.code << "," << m.value << "}";
}
// Follows the chain from first_member through the sister links until idl_node gives null, so the
// result keeps the order of declaration. It covers one level: the fields of a struct or the items
// of a list need a call on that member itself. Commands of a class hang in the same chain as its
// attributes.
std::vector<Member> members_of(const IdlNode& owner) {
  std::vector<Member> out;
  for (const IdlNode* n = idl_node(owner.first_member); n; n = idl_node(n->sister))
    out.push_back({n->name, n->nosubs_type, n->nomem_default});
  return out;
}
// Returns the owner when the name is missing, because a reference must refer to something; the
// failure is already recorded, so what the caller compares next can only add to it.
const IdlNode& member_named(const IdlNode& owner, const std::string& name) {
  for (const IdlNode* n = idl_node(owner.first_member); n; n = idl_node(n->sister))
    if (n->name == name) return *n;
  ADD_FAILURE() << "no member " << name;
  return owner;
}

// Parses the test file afresh for each test and demands both status 0 and a silent terminal. The
// capture ends with SetUp, so the test bodies run with the terminal back on stdout and read just
// the tables the parse left behind. A failed ASSERT in SetUp keeps the test body from running.
class EveryTypeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    MessageCapture capture;
    ASSERT_EQ(idl_parser(fixture("every_type.idl")), 0);
    ASSERT_EQ(capture.text(), "");
  }
};

// ND stands on a member whose definition gives no default, such as field "y" of "corner". NO
// stands on nodes that have no default of their own, such as units, list items, reference targets
// and table columns.
constexpr double ND = idl_no_default;
constexpr double NO = idl_no_own_default;

}  // namespace

// Checks the tables row by row in file order. The row of "root" comes last, after the classes of
// the file, and names itself as parent.
TEST_F(EveryTypeFile, ClassFunctionAndPseudoClassTables) {
  const IdlTables& t = idl_tables();
  std::vector<std::string> classes, parents;
  for (const IdlClassRow& r : t.class_table) {
    classes.push_back(r.name);
    parents.push_back(r.parent_name);
  }
  EXPECT_EQ(classes, (std::vector<std::string>{"geometry", "surface", "base_item", "paraboloid",
                                                "offset_para", "plate", "coor_sys", "late_class",
                                                "root"}));
  // A parent named by a synonym is replaced by the class name.
  EXPECT_EQ(parents, (std::vector<std::string>{"root", "geometry", "root", "surface", "paraboloid",
                                                "geometry", "root", "root", "root"}));
  std::vector<std::string> words, targets;
  // The class of a command may be declared later in the file, as "late_class" is for "early_cmd",
  // and a class synonym in a command statement ends up as the real class name in this table.
  for (const IdlFunctionRow& r : t.function_table) {
    words.push_back(r.name);
    targets.push_back(r.function_class);
  }
  EXPECT_EQ(words, (std::vector<std::string>{"get_area", "scale", "early_cmd"}));
  EXPECT_EQ(targets, (std::vector<std::string>{"paraboloid", "paraboloid", "late_class"}));

  // Must be an ASSERT: the indexing below would read past the end of a shorter table.
  ASSERT_EQ(t.pseudo_class_table.size(), 3u);
  const IdlPseudoClass& any = t.pseudo_class_table[0];
  EXPECT_EQ(any.name, "any_surface");
  ASSERT_EQ(any.nmem, 2);
  EXPECT_EQ(any.member_list[0].member_class, "surface");
  // The flag belongs to each member of a pseudo class, so one list can take "surface" with its
  // subclasses and "plate" alone.
  EXPECT_TRUE(any.member_list[0].include_subclasses);
  EXPECT_EQ(any.member_list[1].member_class, "plate");
  EXPECT_FALSE(any.member_list[1].include_subclasses);
  EXPECT_EQ(t.pseudo_class_table[2].name, "shapes");

  // Classes and pseudo classes share this table: "shp" stands for the pseudo class "shapes". The
  // rows keep file order, and one name may have several synonyms.
  std::vector<std::string> syn;
  for (const IdlSynonym& s : t.class_syn_table) syn.push_back(s.synonym + "=" + s.name);
  EXPECT_EQ(syn, (std::vector<std::string>{"geo=geometry", "shape=geometry", "parab=paraboloid",
                                            "shp=shapes"}));
  syn.clear();
  for (const IdlSynonym& s : t.func_syn_table) syn.push_back(s.synonym + "=" + s.name);
  EXPECT_EQ(syn, (std::vector<std::string>{"area=get_area", "ar=get_area"}));
}

// In a class node nosubs_type holds minus the number of direct subclasses, here -2 for two. "root"
// takes no part in the links: "geometry" names it as parent in the class table, yet its parent
// index is 0 and the subclass count of "root" stays 0.
TEST_F(EveryTypeFile, ClassNodesAndLinks) {
  const IdlNode& geometry = class_node("geometry");
  EXPECT_EQ(geometry.nosubs_type, -2);  // surface and plate
  EXPECT_EQ(geometry.parent, 0);
  // A new subclass goes to the head of the list, so the order is the reverse of the class table:
  // "surface" was linked first and is now the sister of "plate".
  EXPECT_EQ(idl_node(geometry.subs)->name, "plate");  // linked last, listed first
  EXPECT_EQ(idl_node(idl_node(geometry.subs)->sister)->name, "surface");
  EXPECT_EQ(class_node("root").nosubs_type, 0);
  EXPECT_EQ(class_node("root").nomem_default, 0.0);
  EXPECT_TRUE(class_node("base_item").meta_class);
  EXPECT_EQ(class_node("base_item").nomem_default, 0.0);
  EXPECT_EQ(idl_node(class_node("offset_para").parent)->name, "paraboloid");
  // Counts attributes and leaves out commands: the member chain of "paraboloid" has 16 nodes, of
  // which the last two are the commands "get_area" and "scale".
  EXPECT_EQ(class_node("paraboloid").nomem_default, 14.0);
}

// The third value of a member depends on its type. For integers, reals and reals with a unit it is
// the default, as 2.5 for "focal_length". For item lists, structs, tables and commands it is the
// number of nodes below: 2 for "polarisation", 6 for "size_unit", 3 for "mesh", 1 for "get_area"
// and 0 for "scale".
TEST_F(EveryTypeFile, EveryMemberTypeWithItsSubNodes) {
  const IdlNode& para = class_node("paraboloid");
  EXPECT_EQ(members_of(para),
            (std::vector<Member>{{"focal_length", 16, 2.5},
                                 {"vertex_count", 11, 7.0},
                                 {"tilt", 12, -1.0},
                                 {"name_hint", 13, 1.0},
                                 {"data_file", 13, 1.0},
                                 {"log_file", 13, 1.0},
                                 {"coor_sys", 14, 1.0},
                                 {"targets", 14, ND},
                                 {"polarisation", 17, 2.0},
                                 {"size_unit", 17, 6.0},
                                 {"corner", 21, 2.0},
                                 {"samples", 22, 0.0},
                                 {"mesh", 23, 3.0},
                                 {"band", 17, 5.0},
                                 {"get_area", 51, 1.0},
                                 {"scale", 51, 0.0}}));
  using VM = std::vector<Member>;
  // The number sits in the attribute and its unit in a node of its own below it, so 2.5 mm is
  // spread over two nodes.
  EXPECT_EQ(members_of(member_named(para, "focal_length")), (VM{{"mm", 31, NO}}));
  EXPECT_EQ(members_of(member_named(para, "name_hint")), (VM{{"default_name", 47, NO}}));
  EXPECT_EQ(members_of(member_named(para, "data_file")), (VM{{"data.txt", 48, NO}}));
  // A file attribute without a default name still gets its node, with an empty name; code that
  // reads the first sub-node can rely on finding one.
  EXPECT_EQ(members_of(member_named(para, "log_file")), (VM{{"", 49, NO}}));
  EXPECT_EQ(members_of(member_named(para, "coor_sys")), (VM{{"coor_sys", 44, NO}}));
  EXPECT_EQ(members_of(member_named(para, "targets")), (VM{{"surface", 45, NO}}));
  EXPECT_EQ(members_of(member_named(para, "polarisation")),
            (VM{{"linear", 41, NO}, {"circular", 41, NO}}));
  // "length_..." expands the remaining length units after the first item word.
  EXPECT_EQ(members_of(member_named(para, "size_unit")),
            (VM{{"mm", 41, NO}, {"m", 41, NO}, {"cm", 41, NO}, {"km", 41, NO}, {"in", 41, NO},
                {"ft", 41, NO}}));
  EXPECT_EQ(members_of(member_named(para, "band")),
            (VM{{"Hz", 41, NO}, {"kHz", 41, NO}, {"MHz", 41, NO}, {"GHz", 41, NO}, {"THz", 41, NO}}));
  EXPECT_EQ(members_of(member_named(para, "corner")), (VM{{"x", 12, 1.5}, {"y", 12, ND}}));
  // The element type of a sequence is one child node with the fixed name "sequence_element",
  // whatever the element type is.
  EXPECT_EQ(members_of(member_named(para, "samples")), (VM{{"sequence_element", 12, ND}}));
  // The first child of a table holds the row count as text, right-aligned in five columns, so 10
  // becomes three blanks and "10". The columns follow as one node each, named by their type, and
  // have the same code 24 as the row node; position and name are what tell them apart.
  EXPECT_EQ(members_of(member_named(para, "mesh")),
            (VM{{"   10", 24, 0.0}, {"real", 24, NO}, {"real", 24, NO}}));
  EXPECT_EQ(members_of(member_named(para, "get_area")), (VM{{"accuracy", 12, 0.01}}));

  // Attribute synonyms are kept in the node of their class, not in a table for the whole file, so
  // two classes can use the same short name for different attributes.
  std::vector<std::string> syn;
  for (const IdlSynonym& s : para.attr_syn_table) syn.push_back(s.synonym + "=" + s.name);
  EXPECT_EQ(syn, (std::vector<std::string>{"fl=focal_length", "f=focal_length", "sz=size_unit"}));
}

TEST(IdlParser, StatementEdgeCases) {
  std::string out;
  // An empty file gives the class root alone.
  ASSERT_EQ(parse_capturing("", out), 0);
  ASSERT_EQ(idl_tables().class_table.size(), 1u);
  EXPECT_EQ(idl_tables().class_table[0].name, "root");

  // A class may be called by a keyword; a command of a class named later.
  ASSERT_EQ(parse_capturing("function go item\n0\nclass item root\n0\n", out), 0) << out;
  // "item" is also the word that opens an item list, but in this place it is read as a plain name.
  EXPECT_EQ(idl_tables().function_table[0].function_class, "item");

  // The count after "[M] 5" must stand on a following line; count 0 on a meta class.
  ASSERT_EQ(parse_capturing("class a root [M] 5\n0\n", out), 0) << out;

  // Two columns of one kind are no duplicates; rows spec by name; 0 columns;
  // row counts that do not fit five characters.
  ASSERT_EQ(parse_capturing("class a root\n4\n" + m("t1", "_ table 2 10 real real") + "\n" +
                                m("t2", "_ table _ 4 0 rows") + "\n" + m("t3", "_ table 1 100000 string") +
                                "\n" + m("t4", "_ table 0 3") + "\n",
                            out),
            0)
      << out;
  // The reference has to be used up before the next parse, which builds the tables anew.
  const IdlNode& a = class_node("a");
  using VM = std::vector<Member>;
  EXPECT_EQ(members_of(member_named(a, "t1")), (VM{{"   10", 24, ND}, {"real", 24, NO}, {"real", 24, NO}}));
  EXPECT_EQ(members_of(member_named(a, "t2")), (VM{{"*", 24, ND}}));
  // The value counts the nodes below the table: with 0 columns the row node is the one that
  // remains.
  EXPECT_EQ(member_named(a, "t2").nomem_default, 1.0);
  // 100000 has six digits and does not fit the five columns, so the name becomes five stars, while
  // a row count given as a word, as in "t2", becomes a single star.
  EXPECT_EQ(members_of(member_named(a, "t3")), (VM{{"*****", 24, ND}, {"string", 24, NO}}));
  // One digit gets four blanks in front of it.
  EXPECT_EQ(members_of(member_named(a, "t4")), (VM{{"    3", 24, ND}}));

  // Integer, real and string details; a sequence without "_" 0 may not be empty.
  ASSERT_EQ(parse_capturing("class b root\n7\n" + m("i", "_ generic integer") + "\n" +
                                m("r", "_ generic real _ -4") + "\n" + m("s", "_ generic string _ item") +
                                "\n" + m("q", "_ generic _ whatever integer") + "\n" +
                                m("u", "_ generic unit length") + "\n" + m("seq", "_ sequence struct 1") +
                                "\n" + m("f", "_ generic integer") + "\n" +
                                m("w", "_ generic unit _ 1 length _ mm"),
                            out),
            0)
      << out;
  const IdlNode& b = class_node("b");
  // Seven members come from eight member lines, because "f" is the one field of the struct that
  // "seq" repeats. "-4" is accepted as a real, and the word after "_" ahead of the type leaves "q"
  // without a default. "seq" has 1.0 here, where "samples" of the test file has 0.0.
  EXPECT_EQ(members_of(b), (VM{{"i", 11, ND}, {"r", 12, -4.0}, {"s", 13, 1.0}, {"q", 11, ND},
                               {"u", 16, ND}, {"seq", 22, 1.0}, {"w", 16, 1.0}}));
  EXPECT_EQ(members_of(member_named(b, "w")), (VM{{"mm", 31, NO}}));
  // A keyword is accepted as a default string: "item" is stored as text and does not open an item
  // list.
  EXPECT_EQ(members_of(member_named(b, "s")), (VM{{"item", 47, NO}}));
  // Without a unit word the unit node is still made, with an empty name, in the same way as for a
  // file without a default name.
  EXPECT_EQ(members_of(member_named(b, "u")), (VM{{"", 31, NO}}));
  const IdlNode& element = *idl_node(member_named(b, "seq").first_member);
  // A sequence of structs has the struct as its element node, and the fields hang one level
  // further down.
  EXPECT_EQ(element.nosubs_type, 21);
  EXPECT_EQ(members_of(element), (VM{{"f", 11, ND}}));
}

TEST(IdlParser, PseudoClassTableGrowsByTwenty) {
  std::string text;
  // 21 is the smallest count that goes past the first twenty places, which is why the capacity
  // below reads 40 while the table holds 21 rows.
  for (int i = 1; i <= 21; ++i) text += "pseudo_class p" + std::to_string(i) + "\n1\nroot\n";
  std::string out;
  ASSERT_EQ(parse_capturing(text, out), 0) << out;
  const IdlTables& t = idl_tables();
  EXPECT_EQ(t.max_ps_classes, 40);
  ASSERT_EQ(t.pseudo_class_table.size(), 21u);
  // Checks each name, since growing the table must neither lose nor reorder the rows already
  // there.
  for (int i = 0; i < 21; ++i) EXPECT_EQ(t.pseudo_class_table[i].name, "p" + std::to_string(i + 1));
}

TEST(IdlParser, ClassAndFunctionTablesAreNotLimited) {
  // More than 500 classes and commands: the tables grow.
  std::string text;
  for (int i = 1; i <= 600; ++i) text += "class c" + std::to_string(i) + " root\n0\n";
  for (int i = 1; i <= 600; ++i) text += "function f" + std::to_string(i) + " c1\n0\n";
  std::string out;
  ASSERT_EQ(parse_capturing(text, out), 0) << out;
  // One row more than the file declares, for "root".
  EXPECT_EQ(idl_tables().class_table.size(), 601u);
  EXPECT_EQ(idl_tables().function_table.size(), 600u);
}

// Each bad text must give status 1 and exactly one error line, compared character for character,
// so a changed word or blank in a message shows up here.
TEST(IdlParser, EveryErrorTextWithItsLine) {
  const std::string cls = "class a root\n";
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"foo\n", line_error("Missing class or function spec.", 1)},
      {"class 12 root\n0\n", line_error("Illegal or missing class identifier", 1)},
      {"function f 1.5\n0\n", line_error("Illegal or missing class identifier", 1)},
      {"class a 1.5\n0\n", line_error("Illegal or missing parent identifier", 1)},
      {"class a root\n", line_error("Illegal no. of class members spec.", 1)},
      {"class a root [M]\n2\n", line_error("Metaclass must have 0 members", 2)},
      {"function 3 a\n0\n", line_error("Illegal or missing func. identifier", 1)},
      {"function f a [M]\n0\n", line_error("Illegal no. of function arguments", 1)},
      {"pseudo_class 5\n", line_error("Illegal or missing psudo_class identifier", 1)},
      {"pseudo_class p\n0\n", line_error("Illegal no. of pseudo-class members spec.", 2)},
      {"pseudo_class p\n1\n12\n", line_error("Illegal pseudo-class members spec.", 3)},
      {"pseudo_class p\n_\n1.5\n", line_error("Illegal pseudo_class synonym spec.", 3)},
      {cls + "1\n" + m("1.5", "_ generic") + "\n", line_error("Illegal attribute identifier", 3)},
      {cls + "1\n" + m("x", "_ foo") + "\n", line_error("Illegal attribute type", 3)},
      {cls + "2\n" + m("x", "_ generic") + "\n" + m("integer", "_ 3") + "\n",
       line_error("EOF reached while parsing members", 4)},
      {cls + "2\n" + m("x", "_ generic integer") + "\n" + m("x", "_ generic integer") + "\n",
       line_error("Dupplicate attribute names on same level!", 4)},
      {cls + "1\n" + m("s", "_ sequence sequence") + "\n", line_error("Illegal member specification", 3)},
      {cls + "1\n" + m("x", "_ generic") + "\n", line_error("Missing generic type", 3)},
      {cls + "1\n" + m("x", "_ generic") + "\n_\n", line_error("Missing specs.", 4)},
      {cls + "1\n" + m("x", "_ generic foo") + "\n", line_error("Illegal generic type", 3)},
      {cls + "1\n" + m("x", "_ generic integer") + "\n_\n", line_error("Missing default value", 4)},
      {cls + "1\n" + m("x", "_ generic integer _ 1.5") + "\n",
       line_error("Illegal default integer value", 3)},
      {cls + "1\n" + m("x", "_ sequence _ 1 generic real") + "\n",
       line_error("Illegal default integer value", 3)},
      {cls + "1\n" + m("x", "_ generic real _ abc") + "\n", line_error("Illegal default real value", 3)},
      {cls + "1\n" + m("x", "_ struct") + "\n", line_error("Missing no. of struct memb. spec.", 3)},
      {cls + "1\n" + m("x", "_ struct 0") + "\n", line_error("Illegal spec. of no. of struct memb.", 3)},
      {cls + "1\n" + m("x", "_ sequence") + "\n_\n", line_error("Missing zero-spec.", 4)},
      {cls + "1\n" + m("x", "_ sequence _ 0") + "\n", line_error("Missing attribute type", 3)},
      {cls + "1\n" + m("t", "_ table _ abc 2 3 real real") + "\n", line_error("Default spec. for table!", 3)},
      {cls + "1\n" + m("t", "_ table x") + "\n", line_error("Incorrect no. of columns!", 3)},
      {cls + "1\n" + m("t", "_ table 2 1.5 real real") + "\n", line_error("Incorrect spec of ROWS!", 3)},
      {cls + "1\n" + m("t", "_ table 2 3 real blank") + "\n", line_error("Illegal column type!", 3)},
      {cls + "1\n" + m("x", "_ generic item foo") + "\n", line_error("Missing \"_\"", 3)},
      {cls + "1\n" + m("x", "_ generic") + "\n" + m("item", "_") + "\n", line_error("Missing item list", 4)},
      {cls + "1\n" + m("x", "_ generic") + "\n" + m("item", "_ x...") + "\n",
       line_error("Item list is empty!", 4)},
      {cls + "1\n" + m("x", "_ generic") + "\n" + m("item", "_ a b a") + "\n",
       line_error("Dupplicate attribute names on same level!", 4)},
      {cls + "1\n" + m("x", "_ generic unit") + "\n_\n", line_error("Missing default value", 4)},
      {cls + "1\n" + m("x", "_ generic unit _ abc") + "\n", line_error("Illegal default real value", 3)},
      {cls + "1\n" + m("x", "_ generic unit") + "\n", line_error("Missing unit type spec.", 3)},
      {cls + "1\n" + m("x", "_ generic unit time") + "\n", line_error("Illegal or missing unit type spec.", 3)},
      {cls + "1\n" + m("x", "_ generic unit length") + "\n_\n", line_error("Missing default spec.", 4)},
      {cls + "1\n" + m("x", "_ generic unit length _ 3.5") + "\n",
       line_error("Illegal or missing unit spec.", 3)},
      {cls + "1\n" + m("x", "_ generic reference") + "\n", line_error("Missing target spec.", 3)},
      {cls + "1\n" + m("x", "_ generic reference foo") + "\n", line_error("Missing \"_\"", 3)},
      {cls + "1\n" + m("x", "_ generic reference _ 12") + "\n",
       line_error("Illegal or missing ref. class name", 3)},
      {cls + "1\n" + m("x", "_ generic string _ 12") + "\n", line_error("Illegal default string value", 3)},
      // Line numbers are right-aligned in ten columns.
      {"\n\n\n\n\n\nbad\n", line_error("Missing class or function spec.", 7)},
      {"\n\n\n\n\n\n\n\n\n\n\nclass a root\n", line_error("Illegal no. of class members spec.", 12)},
  };
  for (const Case& c : cases) {
    // Each case has its own output string and its own capture, so errors of one case can't be
    // counted in the next.
    std::string out;
    EXPECT_EQ(parse_capturing(c.text, out), 1) << c.message;
    const std::vector<std::string> errors = lines_of(out, " ERROR: ");
    ASSERT_EQ(errors.size(), 1u) << c.message << "\n" << out;  // the first error ends the parse
    EXPECT_EQ(errors[0], c.message);
  }
}

// Names of classes can be resolved only after the whole file is read, because a class may be used
// before it is declared. Most of these messages therefore have no line number.
TEST(IdlParser, ErrorsAfterTheEndOfTheFile) {
  struct Case {
    std::string text;
    std::vector<std::string> messages;
  };
  // A missing parent gives a second terminal line without "ERROR:", so the cases list whole
  // outputs. The clash between a command and an attribute does carry a number, 5, the last line of
  // its text.
  const std::vector<Case> cases = {
      {"function cmd nowhere\n0\n",
       {plain_error("Can't find class of function cmd"), " IDL File -Parent class specified nowhere"}},
      {"class a nowhere\n0\n",
       {plain_error("Can't find parent of class a"), " IDL File -Parent class specified nowhere"}},
      {"pseudo_class p\n1\nnowhere\n", {plain_error(" Pseudo class p: Class nowhere not found!")}},
      // A command word equal to an attribute name of its class fails the parse.
      {"class a root\n1\n" + m("x", "_ generic integer") + "\nfunction x a\n0\n",
       {line_error("Dupplicate attribute names on same level!", 5)}},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(parse_capturing(c.text, out), 1) << out;
    // One blank as prefix keeps every message line, not just the errors. Lines that consist of a
    // single blank are then dropped from the end, so spacing after the last message doesn't
    // matter.
    std::vector<std::string> lines = lines_of(out, " ");
    while (!lines.empty() && lines.back() == " ") lines.pop_back();
    EXPECT_EQ(lines, c.messages);
  }
}

// The class needs a node as well, so 10000 members ask for at least 10001 and the table runs full.
// The parse must stop with one message that has no line number.
TEST(IdlParser, NodeTableOverflow) {
  std::string text = "class a root\n10000\n";
  for (int i = 1; i <= 10000; ++i) text += m("m" + std::to_string(i), "_ generic integer") + "\n";
  std::string out;
  EXPECT_EQ(parse_capturing(text, out), 1);
  EXPECT_EQ(lines_of(out, " ERROR: "),
            (std::vector<std::string>{plain_error("NODE_TABLE overflow. Increase & recompile.")}));
  // The last place of the table is in use, which shows that the limit is 10000 itself and not one
  // less.
  EXPECT_TRUE(idl_index_listed(10000));
  EXPECT_FALSE(idl_index_listed(10001));  // made, but not in the node table
}

TEST(IdlParser, FileThatCannotBeOpened) {
  MessageCapture capture;
  EXPECT_EQ(idl_parser("/nonexistent/folder/none.idl"), 1);
  // This text lacks the "IDL File -" part of the parse errors, so plain_error can't build it.
  EXPECT_EQ(lines_of(capture.text(), " ERROR: "),
            (std::vector<std::string>{" ERROR: Can't open idl_file: /nonexistent/folder/none.idl"}));
}

TEST(IdlParser, ASuccessfulParseLeavesNoFatalFlag) {
  // A clash after the parse must not leave the fatal flag set behind a success.
  MessageCapture capture;
  ASSERT_EQ(idl_parser(fixture("every_type.idl")), 0);
  // Read while the capture is alive, since its destructor resets the run state. For the same
  // reason this test parses the file itself and doesn't use EveryTypeFile, whose capture has ended
  // before the body starts.
  EXPECT_FALSE(vexil::core::kal_lsi_fatal_issued());
  EXPECT_EQ(idl_file_name(), fixture("every_type.idl"));
}

TEST(IdlParser, KernelClassDefinitionFile) {
  MessageCapture capture;
  // Parses the class-definition file of the program itself, so an edit there that the parser
  // rejects fails here, with the terminal text as the reason.
  ASSERT_EQ(idl_parser(std::string(VEXIL_SOURCE_DIR) + "/data/vexil.idl"), 0) << capture.text();
  EXPECT_EQ(idl_tables().class_table.back().name, "root");
  // A numeric attribute may name a real variable: its first attribute is the real "value".
  const IdlNode& rv = class_node("real_variable");
  // Guards the index 0 below.
  ASSERT_FALSE(members_of(rv).empty());
  EXPECT_EQ(members_of(rv)[0], (Member{"value", 12, ND}));
}

TEST(IdlParser, FileIsClosedAfterAnError) {
  const std::string path = ::testing::TempDir() + "idl_parser_bad.idl";
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("class a root\n1\nbad name here\nclass b root\n0\n", f);
  // Closing writes the buffered text to disk; without it the parser might see an empty file.
  std::fclose(f);
  MessageCapture capture;
  EXPECT_EQ(idl_parser(path), 1);
  EXPECT_EQ(lines_of(capture.text(), " ERROR: "),
            (std::vector<std::string>{line_error("Illegal attribute identifier", 3)}));
  // -1 means that no unit is connected to this path any more.
  EXPECT_EQ(vexil::core::kal_unit_of_file(path), -1);
  std::remove(path.c_str());
}
