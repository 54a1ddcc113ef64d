// Attribute getters: SI conversion and as-written values, texts, sequences and
// struct fields, table rows, counts, index checks, the given flag and the reports.
#include "objio/attribute_getters.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "classdef/idl_statements.hpp"
#include "core/messages.hpp"
#include "objio/unit_factors.hpp"
#include "terminal_capture.hpp"

using namespace vexil::objio;
using Texts = std::vector<std::string>;

namespace {

// VEXIL_TEST_DATA has to expand to a string literal naming the test data directory. The attribute
// names, defaults and counts checked below all come from this definition file.
const std::string kFixture = std::string(VEXIL_TEST_DATA) + "/objio/data/tree_classes.idl";

using vexil::objio::test::Terminal;

bool has(const std::string& out, const std::string& text) {
  return out.find(text) != std::string::npos;
}

class GetterTest : public ::testing::Test {
 protected:
  // The class definitions are parsed once for the whole suite and dropped after its last test.
  // Tests may edit their trees freely, but a test that reset the definitions would break the tree
  // building of every later one.
  static void SetUpTestSuite() { ASSERT_EQ(vexil::classdef::idl_parser(kFixture), 0); }
  static void TearDownTestSuite() { vexil::classdef::idl_reset(); }
  // Every test gets a newly built tree with the defaults of the class, so values stored by one
  // test cannot reach the next.
  void SetUp() override { ASSERT_EQ(object_structure_build("reflector", kTreeObject, tree), 0); }
  // Deleting must succeed even after a test has altered the tree, so edits have to leave every
  // node in a form that object_delete accepts.
  void TearDown() override { EXPECT_EQ(object_delete(tree), 0); }

  // Looks a node up for direct editing. An unknown name records a failure and falls back to node
  // 0, because a reference must be returned; at() then throws if the tree has no nodes.
  attribute_node& node(const std::string& name) {
    const int i = find_attribute_index(tree, name);
    EXPECT_GE(i, 0) << name;
    return tree.nodes.at(static_cast<std::size_t>(i < 0 ? 0 : i));
  }
  generic_element& gen(const std::string& name) { return node(name).generic; }
  // Copying the element template of "widths" brings along the scalar type and the unit kind in
  // int_value, so a caller supplies just the number and a length unit.
  generic_element unit_value(double v, const char* unit) {
    generic_element g = node("widths").list->generic_template;
    g.real_value = v;
    g.text = unit;
    g.is_default = false;
    return g;
  }

  object_structure tree;
  Terminal term;
};

TEST_F(GetterTest, RealWithUnitInSIAndAsWritten) {
  double value = 0;
  // The text starts non-empty so that the blank result below shows that the getter really
  // overwrote it.
  std::string text = "untouched";
  // The default of focal_length is 12 mm.
  ASSERT_EQ(get_gen_att(tree, "focal_length", value, text), 0);
  // The stored 12 is multiplied by the factor for mm: 12 * 0.001 = 0.012.
  EXPECT_DOUBLE_EQ(value, 0.012);
  EXPECT_EQ(text, "");

  struct Row {
    int unit_kind;
    double number;
    const char* unit;
    double si;
  };
  const std::vector<Row> rows = {
      {kUnitLength, 15, "mm", 0.015},   {kUnitLength, 2, "km", 2000},
      {kUnitLength, 10, "in", 0.254},   {kUnitLength, 1, "ft", 0.3048},
      {kUnitLength, 3, "cm", 0.03},     {kUnitLength, 4, "m", 4},
      {kUnitFrequency, 10, "GHz", 1e10}, {kUnitFrequency, 3, "kHz", 3e3},
      {kUnitFrequency, 2, "MHz", 2e6},  {kUnitFrequency, 1, "THz", 1e12},
      {kUnitFrequency, 5, "Hz", 5},     {kUnitConductivity, 5.8e7, "S/m", 5.8e7},
      {kUnitVoltage, 3, "kV", 3000},    {kUnitVoltage, 7, "mV", 0.007},
      {kUnitVoltage, 2, "V", 2},        {kUnitLength, 15, "mm  ", 0.015},  // trailing blanks
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.unit);
    generic_element& g = gen("focal_length");
    // For a real with a unit, int_value holds the unit kind and text the unit name. The kind
    // selects which units are accepted, so both must be set together.
    g.int_value = row.unit_kind;
    g.real_value = row.number;
    g.text = row.unit;
    ASSERT_EQ(get_gen_att(tree, "focal_length", value, text), 0);
    EXPECT_DOUBLE_EQ(value, row.si);
    // The old content is 14 characters long, and the getter is expected to blank it at that same
    // length instead of emptying it.
    std::string expression = "old expression";
    ASSERT_EQ(get_gen_un(tree, "focal_length", value, text, &expression), 0);
    // The as-written form applies no factor: 15 mm reads as 15 here and as 0.015 in the SI read
    // above.
    EXPECT_DOUBLE_EQ(value, row.number);
    // The expected unit is cut at its first blank, so "mm  " gives "mm". Without a blank, find
    // returns npos and substr keeps the whole text.
    EXPECT_EQ(text, std::string(row.unit).substr(0, std::string(row.unit).find(' ')));
    EXPECT_EQ(expression, std::string(14, ' '));  // blanked: no expression stored
  }
}

TEST_F(GetterTest, UnknownUnitsAndUnitKindsFail) {
  double value = 0;
  std::string text;
  struct Row {
    int unit_kind;
    const char* unit;
    const char* message;
  };
  const std::vector<Row> rows = {
      {kUnitLength, "furlong", "Unit not found"},
      {kUnitLength, "MM", "Unit not found"},     // case-sensitive
      {kUnitLength, " mm", "Unit not found"},    // leading blank
      {kUnitFrequency, "mm", "Unit not found"},  // unit of another kind
      {7, "mm", "Wrong type of unit"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.unit);
    generic_element& g = gen("focal_length");
    g.int_value = row.unit_kind;
    g.text = row.unit;
    // With a field length of 8, a failed read still leaves a defined text: eight blanks, whatever
    // the string held before.
    EXPECT_EQ(get_gen_att(tree, "focal_length", value, text, 8), 1);
    EXPECT_EQ(text, std::string(8, ' '));
    EXPECT_TRUE(has(term.take(), row.message));
    // The as-written read needs no factor for its result, yet it refuses the same units, so a bad
    // unit cannot slip through by choosing this form.
    EXPECT_EQ(get_gen_un(tree, "focal_length", value, text), 1);
    EXPECT_TRUE(has(term.take(), row.message));
    EXPECT_EQ(get_gen_cp(tree, "focal_length", 0, value, text), 1);
    EXPECT_TRUE(has(term.take(), row.message));
  }
  int status = 0;
  // An unknown unit kind gives factor 0 and status 1. Callers must test the status, since 0 would
  // otherwise turn every value into zero.
  EXPECT_DOUBLE_EQ(conversion_factor("angle", "deg", status), 0.0);
  EXPECT_EQ(status, 1);
}

TEST_F(GetterTest, ScalarTextsAndNumbers) {
  // Starting at -1 makes the first row meaningful: reading a string attribute must set the value
  // to 0.
  double value = -1;
  std::string text;
  struct Row {
    const char* name;
    const char* stored;  // nullptr: keep the default
    // Length 0 asks for the text at its own length; a positive length gives exactly that many
    // characters, cut or padded.
    int length;
    double value;
    const char* text;
  };
  const std::vector<Row> rows = {
      {"label", nullptr, 0, 0, "dish"},
      {"label", nullptr, 2, 0, "di"},          // shorter field: first characters
      {"label", nullptr, 6, 0, "dish  "},      // longer field: padded
      {"label", "*.dat", 0, 0, " "},           // a "*." pattern reads as one blank
      {"label", "*", 0, 0, "*"},
      {"mode", nullptr, 0, 0, "linear"},
      {"feeds", nullptr, 0, 0, "all"},         // target "all", not given
      {"base", nullptr, 0, 0, " "},
      {"count", nullptr, 0, 2, ""},            // numbers give a blank text
      {"count", nullptr, 4, 2, "    "},
      {"negative", nullptr, 0, -3, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A stored text stays in the tree for the following rows, so the "label" rows that rely on the
    // default "dish" have to come before those that store a pattern.
    if (row.stored) gen(row.name).text = row.stored;
    ASSERT_EQ(get_gen_att(tree, row.name, value, text, row.length), 0);
    EXPECT_DOUBLE_EQ(value, row.value);
    EXPECT_EQ(text, row.text);
  }
  // The dynamic form gives the string with its full length; a number blanks the text.
  gen("label").text = "a long label  ";
  // Trailing blanks survive in this form, so the two at the end of the label are part of the
  // expected result.
  ASSERT_EQ(get_gen_cp(tree, "label", 0, value, text), 0);
  EXPECT_EQ(text, "a long label  ");
  text = "abc";
  ASSERT_EQ(get_gen_cp(tree, "count", 0, value, text), 0);
  // The three characters of "abc" become three blanks: the old length decides how many.
  EXPECT_EQ(text, "   ");
  // Names are exact (case-sensitive), trailing blanks ignored.
  EXPECT_EQ(get_gen_att(tree, "count   ", value, text), 0);
  EXPECT_EQ(get_gen_att(tree, "Count", value, text), 1);
  EXPECT_TRUE(has(term.take(), "Attribute not found"));
}

TEST_F(GetterTest, ExpressionsOfNumbers) {
  // Number and expression are stored independently. No variable k is defined in this test, so the
  // 8 read below is the stored int_value and not an evaluated result.
  gen("count").expression = "1 2*k k";
  gen("count").int_value = 8;
  double value = 0;
  std::string text;
  std::string expression;
  ASSERT_EQ(get_gen_un(tree, "count", value, text, &expression), 0);
  EXPECT_DOUBLE_EQ(value, 8);
  EXPECT_EQ(expression, "1 2*k k");
  // The flag 1 selects the as-written form in the dynamic getters, and 0 the plain form used with
  // the other calls.
  ASSERT_EQ(get_gen_cp(tree, "count", 1, value, text, &expression), 0);
  EXPECT_EQ(expression, "1 2*k k");
  // Strings leave the expression argument as it was.
  expression = "kept";
  ASSERT_EQ(get_gen_cp(tree, "label", 0, value, text, &expression), 0);
  EXPECT_EQ(expression, "kept");
}

TEST_F(GetterTest, WrongAttributeKinds) {
  double value = 0;
  std::string text;
  std::vector<double> values;
  Texts texts;
  int count = 0;
  // "corner" is a struct, so the scalar getter refuses it.
  EXPECT_EQ(get_gen_att(tree, "corner", value, text), 1);
  EXPECT_TRUE(has(term.take(), "Wrong type of attribute"));
  EXPECT_EQ(get_seq_att(tree, "mesh", values, texts, count), 1);  // a table
  EXPECT_TRUE(has(term.take(), "Wrong type of attribute"));
  EXPECT_EQ(get_seq_att(tree, "count", values, texts, count), 1);
  EXPECT_TRUE(has(term.take(), "Wrong type of attribute"));
  // "samples" holds scalars, while this getter wants a table or a sequence of structs whose
  // elements have fields.
  EXPECT_EQ(get_seq_seq_att(tree, "samples", 1, values, texts, count), 1);
  EXPECT_TRUE(has(term.take(), "Wrong type of attribute"));
  // An element count exists for sequences, tables and structs, but not for a scalar.
  EXPECT_EQ(get_seq_nel(tree, "label", count), 1);
  EXPECT_TRUE(has(term.take(), "Wrong type of attribute"));
  EXPECT_EQ(get_seq_nel(tree, "nothing", count), 1);
  EXPECT_TRUE(has(term.take(), "Attribute not found"));
  // The node is still a scalar, so the read passes the node check and fails later, on a type
  // number that matches no scalar type.
  gen("count").type = 9;
  EXPECT_EQ(get_gen_att(tree, "count", value, text), 1);
  EXPECT_TRUE(has(term.take(), "Wrong type of generic element"));
}

TEST_F(GetterTest, SequencesAndStructFields) {
  std::vector<double> values = {9, 9, 9, 9, 9};
  Texts texts = {"a", "b"};
  int count = -1;
  // An empty sequence: count 0 and the caller's arrays untouched.
  ASSERT_EQ(get_seq_att(tree, "samples", values, texts, count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(values, (std::vector<double>{9, 9, 9, 9, 9}));
  EXPECT_EQ(texts, (Texts{"a", "b"}));

  // Struct fields in definition order: a string field leaves its value, a number a blank text.
  values = {9, 9, 9};
  texts = {"a"};
  ASSERT_EQ(get_seq_att(tree, "centre", values, texts, count, 4), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(values, (std::vector<double>{0, 9, 9}));  // entries beyond the count kept
  // The texts grow from one entry to the field count of two, and each is filled to the requested
  // four characters.
  EXPECT_EQ(texts, (Texts{"    ", "top "}));

  // A sequence with units: SI, as written with units, and dynamic texts.
  sequence_list& widths = *node("widths").list;
  widths.generic_elements = {unit_value(2, "cm"), unit_value(5, "mm"), unit_value(1, "m")};
  widths.generic_elements[1].expression = "0 5";
  // The count n is kept apart from the vector size, so both have to be set when elements are
  // stored by hand.
  widths.n = 3;
  values.clear();
  ASSERT_EQ(get_seq_att(tree, "widths", values, texts, count), 0);
  EXPECT_EQ(count, 3);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_DOUBLE_EQ(values[0], 0.02);
  EXPECT_DOUBLE_EQ(values[1], 0.005);
  EXPECT_DOUBLE_EQ(values[2], 1.0);
  Texts expressions;
  ASSERT_EQ(get_seq_un(tree, "widths", values, texts, count, &expressions), 0);
  EXPECT_EQ(values, (std::vector<double>{2, 5, 1}));
  EXPECT_EQ(texts, (Texts{"cm", "mm", "m"}));
  // There is one entry per element, empty where no expression is stored, so the indices match
  // those of the values.
  EXPECT_EQ(expressions, (Texts{"", "0 5", ""}));
  texts = {"x", "y", "z", "w", "v"};
  ASSERT_EQ(get_seq_cp(tree, "widths", 1, values, texts, count), 0);
  EXPECT_EQ(texts, (Texts{"cm", "mm", "m"}));  // allocated anew with count entries

  // A unit that is not known fails the whole read.
  widths.generic_elements[2].text = "yd";
  // The first two elements are still valid; one bad unit in the last is enough for status 1.
  EXPECT_EQ(get_seq_att(tree, "widths", values, texts, count), 1);
  EXPECT_TRUE(has(term.take(), "Unit not found"));

  // A non-empty sequence of structs is not a sequence of scalars.
  sequence_list& points = *node("points").list;
  // An element without fields is enough here, because the refusal depends on the kind of element
  // and not on its content.
  points.struct_elements.emplace_back();
  points.n = 1;
  EXPECT_EQ(get_seq_att(tree, "points", values, texts, count), 1);
  EXPECT_TRUE(has(term.take(), "Invalid data type in sequence"));
}

// A table row or struct element, copied from the template with values set.
struct_element make_row(const struct_element& templ, std::vector<std::pair<double, std::string>> cells) {
  struct_element row;
  row.n = templ.n;
  row.names = templ.names;
  // The cells are indexed without a check, so the caller must pass at least as many as the
  // template has fields.
  for (int c = 0; c < templ.n; ++c) {
    attribute_node cell;
    cell.node_kind = kNodeGeneric;
    cell.generic = templ.nodes[c].generic;
    // Integer fields are read from int_value and others from real_value or text. The real and text
    // members are filled for every type, which does no harm to an integer field.
    if (cell.generic.type == kGenInteger) cell.generic.int_value = static_cast<int>(cells[c].first);
    cell.generic.real_value = cells[c].first;
    cell.generic.text = cells[c].second;
    row.nodes.push_back(std::move(cell));
  }
  return row;
}

TEST_F(GetterTest, TableRowsCountsAndIndexChecks) {
  sequence_list& mesh = *node("mesh").list;
  mesh.struct_elements.push_back(make_row(mesh.struct_template, {{1, ""}, {1.5, ""}, {0, "one"}}));
  mesh.struct_elements.push_back(make_row(mesh.struct_template, {{2, ""}, {2.5, ""}, {0, "two"}}));
  mesh.n = 2;

  int count = 0;
  ASSERT_EQ(get_seq_nel(tree, "mesh", count), 0);
  EXPECT_EQ(count, 2);
  // For a struct the count is its number of fields, here x and y.
  ASSERT_EQ(get_seq_nel(tree, "corner", count), 0);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(get_seq_nel(tree, "samples", count), 0);
  EXPECT_EQ(count, 0);

  std::vector<double> values;
  Texts texts;
  // Rows are counted from 1, so index 2 reads struct_elements[1]. The count returned is the number
  // of columns, not of rows.
  ASSERT_EQ(get_seq_seq_att(tree, "mesh", 2, values, texts, count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_DOUBLE_EQ(values[0], 2);
  EXPECT_DOUBLE_EQ(values[1], 2.5);
  EXPECT_EQ(texts, (Texts{"", "", "two"}));
  // The 0 is the form flag and the 1 after it the row index; swapping them would ask for row 0.
  ASSERT_EQ(get_seq_seq_cp(tree, "mesh", 0, 1, values, texts, count), 0);
  EXPECT_EQ(texts[2], "one");

  // Indices outside 1..count are errors, never reads past the end.
  for (int index : {0, -1, 3, 100}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(get_seq_seq_att(tree, "mesh", index, values, texts, count), 1);
    EXPECT_TRUE(has(term.take(), "Element index out of range"));
    EXPECT_EQ(get_seq_seq_un(tree, "mesh", index, values, texts, count), 1);
    term.take();
  }
  // A count larger than the stored rows is caught too.
  mesh.n = 5;
  // Index 4 lies within the claimed count of 5 but beyond the two rows stored, so checking against
  // n alone would not catch it.
  EXPECT_EQ(get_seq_seq_att(tree, "mesh", 4, values, texts, count), 1);
  EXPECT_TRUE(has(term.take(), "Element index out of range"));
  mesh.n = 2;

  // Elements of a sequence of structs.
  sequence_list& points = *node("points").list;
  points.struct_elements.push_back(make_row(points.struct_template, {{3, ""}, {4, ""}}));
  points.n = 1;
  ASSERT_EQ(get_seq_seq_un(tree, "points", 1, values, texts, count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_DOUBLE_EQ(values[0], 3);
  EXPECT_DOUBLE_EQ(values[1], 4);

  std::string name;
  // Attribute positions also start at 1, so 15 is the last valid one and both 0 and 16 are refused
  // below.
  EXPECT_EQ(num_attributes(tree), 15);
  ASSERT_EQ(get_att_name(tree, 1, name), 0);
  EXPECT_EQ(name, "focal_length");
  ASSERT_EQ(get_att_name(tree, 15, name), 0);
  EXPECT_EQ(name, "mesh");
  EXPECT_EQ(get_att_name(tree, 0, name), 1);
  EXPECT_TRUE(has(term.take(), "Attribute index out of range"));
  EXPECT_EQ(get_att_name(tree, 16, name), 1);
  term.take();
}

TEST_F(GetterTest, IsDefinedReadsOnce) {
  const int i = find_attribute_index(tree, "label");
  // A newly built tree has no attribute marked as given, so the flag is set by hand.
  tree.given[static_cast<std::size_t>(i)] = true;
  EXPECT_TRUE(is_defined(tree, "label"));
  // The first query cleared the flag, so a caller that needs the answer twice must keep it.
  EXPECT_FALSE(is_defined(tree, "label"));
  // "count" has a default value, but a default does not make an attribute given.
  EXPECT_FALSE(is_defined(tree, "count"));
  // Unlike the value getters, this query treats an unknown name as an ordinary false and reports
  // nothing.
  EXPECT_FALSE(is_defined(tree, "no_such_attribute"));
  EXPECT_EQ(term.text(), "");  // no message
  object_structure empty;
  EXPECT_FALSE(is_defined(empty, "label"));
}

}  // namespace
