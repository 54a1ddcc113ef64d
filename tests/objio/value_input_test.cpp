// tests/objio/value_input_test.cpp — scalar values: integers, reals, texts,
// references and reals with units, good and bad, with write-back and reports.
#include "reader_fixture.hpp"

#include "objio/attribute_getters.hpp"
#include "objio/value_input.hpp"

namespace vexil::objio::reader_test {
namespace {

using Lines = std::vector<std::string>;

// Fixture with one "holder" object, h1. Rows that must not affect each other go through
// read_value, which starts from a new tree; tests about what a second read does keep their own
// tree and call read on it directly.
class ValueInput : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    obj_ = make("h1", "holder");
  }
  // Reads one attribute's value items into a fresh tree; the status.
  int read_value(object_structure& tree, const std::string& attribute, const Items& value) {
    // The new tree puts the defaults back, so after a refused value a row can expect the default
    // (count 2, size 1.5) instead of what an earlier row left.
    tree = tree_of("holder");
    // The attribute name comes first and its value items follow, for example "count", "string",
    // "3", "generic_end".
    Items body{attribute};
    body.insert(body.end(), value.begin(), value.end());
    return read("h1", tree, object_items("h1", "holder", body));
  }
  // The number make returned for h1, needed to ask the registry about the object behind the tree.
  int obj_ = 0;
};

// One input and its expected outcome. A status of 1 does not mean that nothing was stored: the
// number and text columns then hold whatever the read left, either the default or the part
// accepted before the error.
struct Row {
  std::string attribute;
  Items value;
  int status;
  std::string report;   // first line shown ("" none)
  double number;        // stored number (integer or real part)
  std::string text;     // stored text (texts, units, references)
  bool write_back;
};

// The stored element's type decides what is compared: integers and plain reals by number, texts
// and references by text, and the remaining types by both. A length row such as 5 "furlong"
// therefore checks the 5 and the unit.
void check(const Row& row, const object_structure& tree, int status, const std::string& shown) {
  // The second item is usually the value text and labels the failure; the size test covers the row
  // whose only item is "string".
  const std::string where = row.attribute + " " + (row.value.size() > 1 ? row.value[1] : "");
  EXPECT_EQ(status, row.status) << where;
  const Lines lines = lines_of(shown);
  // Only the first line is compared, so a row does not notice further lines after the expected
  // report.
  EXPECT_EQ(lines.empty() ? "" : lines[0], row.report) << where;
  const generic_element& v = gen(tree, row.attribute);
  const double stored = v.type == kGenInteger ? v.int_value : v.real_value;
  // The comparison is exact, without tolerance, so a long text must give the same double as the
  // literal in the row.
  if (v.type != kGenString && v.type != kGenReference) { EXPECT_EQ(stored, row.number) << where; }
  if (v.type != kGenInteger && v.type != kGenReal) { EXPECT_EQ(v.text, row.text) << where; }
  // The write-back flag is compared for accepted values only; the false in the error rows is never
  // looked at.
  if (row.status == 0) {
    EXPECT_EQ(tree.write_back[index_of(tree, row.attribute)], row.write_back) << where;
  }
}

// A value that cannot be converted leaves the default, while an error found after the number keeps
// the new number. Count "2.5" stays 2, but "4" followed by "xx" ends with status 1 and 4 stored.
TEST_F(ValueInput, Numbers) {
  // The first 24 characters are "0." and zeros, so a text cut there would read as 0 instead of
  // 1.25e-24.
  const std::string long_real = "0.00000000000000000000000125";  // 28 characters
  // Differs from 3 by 1e-27, far below what a double can resolve near 3, so it counts as the
  // integer 3.
  const std::string long_int = "3.000000000000000000000000001";
  // Integers are read as reals and then checked, which is why "abc" reports a real number error
  // for count. The tolerance lies between two rows: 2.00000000009 is 9e-11 away and becomes 2,
  // 2.0000000002 is 2e-10 away and is refused. Write-back is expected when the value differs from
  // the default, and a changed unit is enough: 12 cm against 12 mm.
  const Row rows[] = {
      // integer, default 2
      {"count", {"string", "3", "generic_end"}, 0, "", 3, "", true},
      {"count", {"string", "2.0", "generic_end"}, 0, "", 2, "", false},
      {"count", {"string", "2.00000000009", "generic_end"}, 0, "", 2, "", false},
      {"count", {"string", "-7", "generic_end"}, 0, "", -7, "", true},
      {"count", {"string", "1e1", "generic_end"}, 0, "", 10, "", true},
      {"count", {"string", long_int, "generic_end"}, 0, "", 3, "", true},
      {"count", {"string", "2.0000000002", "generic_end"}, 1, "ERROR: Invalid integer number", 2, "", false},
      {"count", {"string", "2.5", "generic_end"}, 1, "ERROR: Invalid integer number", 2, "", false},
      {"count", {"string", "3000000000", "generic_end"}, 1, "ERROR: Invalid integer number", 2, "", false},
      {"count", {"string", "abc", "generic_end"}, 1, "ERROR: Invalid real number", 2, "", false},
      {"count", {"reference", "x", "generic_end"}, 1, "ERROR: Invalid integer number", 2, "", false},
      {"count", {"string", "4", "xx"}, 1, "ERROR: Invalid name", 4, "", false},
      // The item after "string" is the value text, whatever it is.
      {"count", {"string"}, 1, "ERROR: Invalid real number", 2, "", false},
      // real, default 1.5
      {"size", {"string", "7", "generic_end"}, 0, "", 7.0, "", true},
      {"size", {"string", "1.5", "generic_end"}, 0, "", 1.5, "", false},
      {"size", {"string", "1.0D+03", "generic_end"}, 0, "", 1000.0, "", true},
      {"size", {"string", "-.5e1", "generic_end"}, 0, "", -5.0, "", true},
      {"size", {"string", "2.", "generic_end"}, 0, "", 2.0, "", true},
      {"size", {"/* c */", "string", "3", "/* d */", "generic_end"}, 0, "", 3.0, "", true},
      // A long number text is read whole, never cut at 24 characters.
      {"size", {"string", long_real, "generic_end"}, 0, "", 1.25e-24, "", true},
      {"size", {"string", "12345678901234567890123456789", "generic_end"}, 0, "", 1.2345678901234567890123456789e28, "", true},
      {"size", {"string", long_real + "x", "generic_end"}, 1, "ERROR: Invalid real number", 1.5, "", false},
      {"size", {"string", "1.2.3", "generic_end"}, 1, "ERROR: Invalid real number", 1.5, "", false},
      {"size", {"string", "e5", "generic_end"}, 1, "ERROR: Invalid real number", 1.5, "", false},
      {"size", {"string", "1e", "generic_end"}, 1, "ERROR: Invalid real number", 1.5, "", false},
      {"size", {"reference", "x", "generic_end"}, 1, "ERROR: Invalid real number", 1.5, "", false},
      // length with unit, default 12 mm
      {"length", {"string", "12", "mm", "generic_end"}, 0, "", 12, "mm", false},
      {"length", {"string", "12", "cm", "generic_end"}, 0, "", 12, "cm", true},
      {"length", {"string", "3", "/* c */", "km", "generic_end"}, 0, "", 3, "km", true},
      {"length", {"string", "5", "furlong", "generic_end"}, 1, "ERROR: Invalid measurement unit", 5, "furlong", false},
      {"length", {"string", "5", "9mm", "generic_end"}, 1, "ERROR: Invalid measurement unit", 5, "mm", false},
      {"length", {"string", "5", "GHz", "generic_end"}, 1, "ERROR: Invalid measurement unit", 5, "GHz", false},
      {"freq", {"string", "2.5", "MHz", "generic_end"}, 0, "", 2.5, "MHz", true},
      {"freq", {"string", "2.5", "mm", "generic_end"}, 1, "ERROR: Invalid measurement unit", 2.5, "mm", false},
      {"length", {"string", "5"}, 1, "ERROR: Invalid measurement unit", 5, "mm", false},
  };
  for (const Row& row : rows) {
    object_structure tree;
    // The read has its own statement because function arguments have no fixed evaluation order,
    // and messages() must run after it.
    const int status = read_value(tree, row.attribute, row.value);
    check(row, tree, status, messages());
  }
}

// The defaults are "dish" for label and a single blank for base. Giving either one again succeeds
// without write-back, while "dis" counts as a change although it is the beginning of "dish".
TEST_F(ValueInput, TextsAndReferences) {
  make("c1", "coor_sys");
  make("f1", "feed");
  // Expected back in full, so the row fails if the text is cut anywhere below 200 characters.
  const std::string long_text(200, 'q');
  const Row rows[] = {
      {"label", {"string", "dish", "generic_end"}, 0, "", 0, "dish", false},
      {"label", {"string", "plate", "generic_end"}, 0, "", 0, "plate", true},
      {"label", {"string", "dis", "generic_end"}, 0, "", 0, "dis", true},
      {"label", {"string", long_text, "generic_end"}, 0, "", 0, long_text, true},
      {"label", {"string", "a b", "generic_end"}, 0, "", 0, "a b", true},
      {"label", {"reference", "a", "generic_end"}, 1, "ERROR: Invalid name", 0, "dish", false},
      {"label", {"string", "x", "string"}, 1, "ERROR: Invalid name", 0, "x", false},
      {"base", {"reference", "c1", "generic_end"}, 0, "", 0, "c1", true},
      {"base", {"reference", "/* c */", "c1", "generic_end"}, 0, "", 0, "c1", true},
      {"base", {"reference", " ", "generic_end"}, 0, "", 0, " ", false},
      {"base", {"reference", "9bad", "generic_end"}, 1, "ERROR: Invalid reference name", 0, " ", false},
      {"base", {"string", "c1", "generic_end"}, 1, "ERROR: Invalid reference name", 0, " ", false},
  };
  for (const Row& row : rows) {
    object_structure tree;
    const int status = read_value(tree, row.attribute, row.value);
    check(row, tree, status, messages());
  }
}

// A reference lives in two places: its name in the tree and its target in the registry. The test
// follows both through a first reference, a replacement and a refusal.
TEST_F(ValueInput, ReferencesAreRegistered) {
  const int c1 = make("c1", "coor_sys");
  const int c2 = make("c2", "coor_sys");
  make("f1", "feed");
  const int base = member_id("holder", "base");
  // All three reads share this tree, so the second one meets a reference that is already set.
  object_structure tree = tree_of("holder");
  ASSERT_EQ(read("h1", tree, object_items("h1", "holder", {"base", "reference", "c1", "generic_end"})), 0);
  int target = 0;
  ASSERT_EQ(objman::om_get_toreference(obj_, base, target), 0);
  EXPECT_EQ(target, c1);
  EXPECT_TRUE(tree.given[index_of(tree, "base")]);
  // A new input replaces the reference.
  ASSERT_EQ(read("h1", tree, object_items("h1", "holder", {"base", "reference", "c2", "generic_end"})), 0);
  ASSERT_EQ(objman::om_get_toreference(obj_, base, target), 0);
  EXPECT_EQ(target, c2);

  // The registry refuses a feed: its own report, the object turns incomplete.
  objman::om_set_complete(obj_, true);
  // Drops the output so far, so that the lines examined below come from the refused read.
  messages();
  EXPECT_EQ(read("h1", tree, object_items("h1", "holder", {"base", "reference", "f1", "generic_end"})), 1);
  // Starts as true, so the check passes only if the registry reports the object as incomplete; the
  // flag was set to complete just before the read.
  bool complete = true;
  objman::om_is_complete(obj_, complete);
  EXPECT_FALSE(complete);
  // The refused name stays in the tree; it does not fall back to c2.
  EXPECT_EQ(gen(tree, "base").text, "f1");
  const Lines lines = lines_of(messages());
  ASSERT_FALSE(lines.empty());
  // The first line must not carry the input routine's name, since the registry has already
  // reported the refusal itself.
  EXPECT_EQ(lines[0].find("GEN_INPUT"), std::string::npos);
}

TEST_F(ValueInput, StreamEndingInsideTheValue) {
  // The cuts fall after the attribute name, after the type word, and after the number where a unit
  // or the end word is still due.
  const Items cuts[] = {{"count"}, {"count", "string"}, {"count", "string", "3"},
                        {"length", "string", "3"}, {"base", "reference"}, {"label", "string"}};
  for (const Items& cut : cuts) {
    object_structure tree = tree_of("holder");
    // The items are put together by hand so that nothing follows the cut. In the Numbers rows
    // another item does follow, and {"string"} alone gives a real number error there, not the
    // missing data report.
    Items items{"object h1", "holder"};
    items.insert(items.end(), cut.begin(), cut.end());
    EXPECT_EQ(read("h1", tree, items), 1) << cut.size();
    const Lines lines = lines_of(messages());
    // Comparing the whole list demands exactly one line, so no second report may follow.
    EXPECT_EQ(lines, Lines{"ERROR: No data available for object"}) << cut.size();
  }
}

// On a fresh tree, count 2 equals the default and is not written back. Here 3 is read first, and
// the later 2 is treated as a given value.
TEST_F(ValueInput, WriteBackStaysOnceTheDefaultIsLeft) {
  object_structure tree = tree_of("holder");
  const int count = index_of(tree, "count");
  ASSERT_EQ(read("h1", tree, object_items("h1", "holder", scalar("count", "3"))), 0);
  EXPECT_TRUE(tree.write_back[count]);
  // Cleared by hand, so a true flag afterwards must have been set by the second read.
  tree.write_back[count] = false;
  // The default again: still written back, the value no longer counts as default.
  ASSERT_EQ(read("h1", tree, object_items("h1", "holder", scalar("count", "2"))), 0);
  EXPECT_TRUE(tree.write_back[count]);
  EXPECT_FALSE(gen(tree, "count").is_default);
  EXPECT_EQ(gen(tree, "count").int_value, 2);
}

// The tree keeps the number and unit as given, 12 and "mm"; the conversion happens in get_gen_att,
// which returns 12 * 0.001 = 0.012.
TEST_F(ValueInput, UnitValuesAreStoredAsWritten) {
  object_structure tree = tree_of("holder");
  ASSERT_EQ(read("h1", tree, object_items("h1", "holder", {"length", "string", "12", "mm", "generic_end"})), 0);
  EXPECT_EQ(gen(tree, "length").real_value, 12.0);
  EXPECT_EQ(gen(tree, "length").text, "mm");
  double value = 0;
  std::string text;
  ASSERT_EQ(get_gen_att(tree, "length", value, text), 0);
  EXPECT_DOUBLE_EQ(value, 0.012);
}

TEST_F(ValueInput, NumberFields) {
  // Blanks are dropped even inside a number, so " 1 . 5 " is 1.5, and d works as an exponent
  // letter. Hexadecimal, nan and inf are refused although strtod would take them, and so is 1e999,
  // which overflows a double.
  const struct {
    std::string text;
    int status;
    double value;
  } reals[] = {
      {"1", 0, 1.0},         {" 1 . 5 ", 0, 1.5},  {"+2.5d-1", 0, 0.25}, {"-0", 0, 0.0},
      {".5", 0, 0.5},        {"5.", 0, 5.0},       {"1E+3", 0, 1000.0},  {"", 1, 0.0},
      {".", 1, 0.0},         {"+", 1, 0.0},        {"1e+", 1, 0.0},      {"1,5", 1, 0.0},
      {"0x10", 1, 0.0},      {"1e999", 1, 0.0},    {"nan", 1, 0.0},      {"inf", 1, 0.0},
      {std::string(30, '9'), 0, 1e30 - 1},
  };
  for (const auto& row : reals) {
    double value = 0.0;
    EXPECT_EQ(read_real_field(row.text, value), row.status) << row.text;
    if (row.status == 0) { EXPECT_DOUBLE_EQ(value, row.value) << row.text; }
  }
  // Stricter than an integer attribute: "3.0" and "1e2" are refused here, while count accepts
  // "2.0" and "1e1". The limit is that of a 32-bit int, so 2147483647 passes and one more fails.
  const struct {
    std::string text;
    int status;
    int value;
  } integers[] = {
      {"12", 0, 12},          {"   -3", 0, -3},   {"+0", 0, 0},   {"2147483647", 0, 2147483647},
      {"2147483648", 1, 0},   {"3.0", 1, 0},      {"1e2", 1, 0},  {"", 1, 0},
      {"-", 1, 0},            {"7 7", 0, 77},
  };
  for (const auto& row : integers) {
    int value = 0;
    EXPECT_EQ(read_integer_field(row.text, value), row.status) << row.text;
    if (row.status == 0) { EXPECT_EQ(value, row.value) << row.text; }
  }
  // Halves round away from zero, 2.5 to 3 and -2.5 to -3; 3e9 does not fit an int and returns
  // status 1.
  const struct {
    double number;
    int status;
    int value;
  } rounding[] = {{2.5, 0, 3}, {-2.5, 0, -3}, {2.4999, 0, 2}, {-2.7, 0, -3}, {3e9, 1, 0}, {-3e9, 1, 0}};
  for (const auto& row : rounding) {
    int value = 0;
    EXPECT_EQ(round_to_int(row.number, value), row.status) << row.number;
    if (row.status == 0) { EXPECT_EQ(value, row.value) << row.number; }
  }
}

TEST_F(ValueInput, ExpressionRecordIsTheTextAfterItsWord) {
  generic_element value;
  value.expression = "old";
  // Starts as 1, so the 0 checked below must come from the call.
  int status = 1;
  // The leading word and the trailing blanks go, the blanks between the remaining words stay.
  expression_input("__expression 1 2*v v   ", value, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(value.expression, "1 2*v v");
  // With nothing after the word the expression is emptied; the text of the previous call does not
  // survive.
  expression_input("__expression", value, status);
  EXPECT_EQ(value.expression, "");
}

}  // namespace
}  // namespace vexil::objio::reader_test
