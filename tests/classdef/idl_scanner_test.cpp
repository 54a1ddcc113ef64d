// tests/classdef/idl_scanner_test.cpp — words and token kinds that the
// column-sensitive scanner hands out for each kind of line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classdef/idl_capture.hpp"
#include "classdef/idl_scanner.hpp"
#include "classdef/idl_tables.hpp"

using namespace vexil::classdef;
using vexil::classdef::testing::member_line;

namespace {

const auto m = member_line;  // a member line of a test file

// Every token of the text as "kind:value" (the keyword alone for keywords).
std::vector<std::string> tokens(const std::string& text) {
  // The current token and the parse tables are shared state reached through idl_token() and
  // idl_tables(), so each text starts with a reset before it is handed to the scanner.
  idl_reset();
  scanner_text_set(text);
  std::vector<std::string> out;
  // The bound of 1000 tokens turns a scanner that never reports the end into a failed comparison
  // instead of a hanging test.
  for (int guard = 0; guard < 1000; ++guard) {
    next_symbol();
    // This test has to come before the token is stored: at the end of the file string_value still
    // holds the last word, which would otherwise be listed twice. An error set in ier also ends
    // the list, and the tokens before it are returned.
    if (idl_token().ieof || idl_tables().ier) break;
    const IdlToken& t = idl_token();
    // A keyword has sym equal to its value and gives "class"; the name x gives
    // "string_name_unitid:x", and an empty value leaves the colon at the end, as in "string_any:".
    out.push_back(t.sym == t.string_value ? t.sym : t.sym + ":" + t.string_value);
  }
  return out;
}

using V = std::vector<std::string>;

}  // namespace

TEST(IdlScanner, WordsOfEachLineKind) {
  struct Case {
    const char* what;
    std::string text;
    V expected;
  };
  // The expected lists differ from the words of the text in two ways. Words the line kind has no
  // place for are missing, such as the count 5 in "class a b 5". An item line gains a closing
  // "_end_of_item_list" that stands nowhere in the text, even when it has no words.
  const std::vector<Case> cases = {
      {"[M] then a count on the class line", "class a b [M] 5",
       {"class", "string_name_unitid:a", "string_name_unitid:b", "[M]"}},
      {"fourth word a count", "class a b 5", {"class", "string_name_unitid:a", "string_name_unitid:b"}},
      {"synonyms up to the word !", "class a b _ s1 s2 ! more text _ s3",
       {"class", "string_name_unitid:a", "string_name_unitid:b", "_", "string_name_unitid:s1",
        "string_name_unitid:s2"}},
      {"pseudo_class line gives two words", "pseudo_class p extra [M]",
       {"pseudo_class", "string_name_unitid:p"}},
      {"TAB separates words", "class\ta\tb", {"class", "string_name_unitid:a", "string_name_unitid:b"}},
      {"a line starting with class is a statement line", "classes x y z",
       {"string_name_unitid:classes", "string_name_unitid:x", "string_name_unitid:y"}},
      {"name field starting with blanks", m("   abc", "_ generic"),
       {"string_any:abc", "_", "generic"}},
      {"member name starting with real is a value line", m("real_x", "_ generic _ real"),
       {"string_name:real_x", "_", "generic"}},
      {"member line hands every word", m("x", "_ generic _ real"),
       {"string_name_unitid:x", "_", "generic", "_", "real"}},
      {"comment right after the marker", m("x", "_ !generic _ real"), {"string_name_unitid:x"}},
      {"no marker: the name field only", m("x", "!generic"), {"string_name_unitid:x"}},
      {"trailing continuation marker is dropped", m("x", "_ generic _") + "\n" + m("real", "_ 2"),
       {"string_name_unitid:x", "_", "generic", "real", "_", "number_int_nonneg:2"}},
      {"word beginning with ! ends a member line", m("x", "_ generic !c real"),
       {"string_name_unitid:x", "_", "generic"}},
      {"value line without a value", m("unit", "_"), {"unit", "_", "string_any:"}},
      {"value line drops the rest", m("integer", "_ 5 6 7"), {"integer", "_", "number_int_nonneg:5"}},
      {"item line", m("item", "_ a b c"),
       {"item", "_", "string_name_unitid:a", "string_name_unitid:b", "string_name_unitid:c",
        "_end_of_item_list"}},
      {"item line without words", "item", {"item", "_end_of_item_list"}},
      {"reference line drops other words", m("reference", "_ tgt other"),
       {"reference", "_", "string_name_unitid:tgt"}},
      {"reference line with blank", m("reference", "_ tgt blank"),
       {"reference", "_", "string_name_unitid:tgt", "blank"}},
      {"pseudo-class member lines",
       "pseudo_class p\n" + m("2", "_ +") + "\nA +\nB C\n   D  + x",
       {"pseudo_class", "string_name_unitid:p", "number_int_nonneg:2", "string_name_unitid:A", "+",
        "string_name_unitid:B", "string_name_unitid:D", "+"}},
      {"empty lines are skipped", "\n\n" + std::string(40, ' ') + "\nclass a b",
       {"class", "string_name_unitid:a", "string_name_unitid:b"}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens(c.text), c.expected) << c.what;
}

TEST(IdlScanner, ColumnsBeyond256AreIgnored) {
  std::string line = m("x", "_ generic");
  // Padding to 255 characters puts the first z in column 256, the last column that is read, so one
  // z of the six comes back as a word of its own.
  line.resize(255, ' ');
  line += "zzzzzz";  // columns 256 to 261
  EXPECT_EQ(tokens(line), (V{"string_name_unitid:x", "_", "generic", "string_name_unitid:z"}));
}

TEST(IdlScanner, TokenKindsAndValues) {
  struct Case {
    std::string word;
    std::string kind;
    int int_value;
    double dp_value;
  };
  // The characters decide the kind: letters and digits alone fit both a name and a unit, "/"
  // leaves only the unit, "." or "_" only the name, and a mix such as "a.b/c" fits neither and
  // becomes string_any. "a b" stays one token because blanks inside the name field do not separate
  // words. D works as an exponent letter like e, so 2D2 is 200.
  const std::vector<Case> cases = {
      {"12", "number_int_nonneg", 12, 12.0},
      {"+12", "number_int_nonneg", 12, 12.0},
      {"0", "number_int_nonneg", 0, 0.0},
      {"-3", "number_int", -3, -3.0},
      {"1.5", "number_dp", 0, 1.5},
      {"1e3", "number_dp", 0, 1000.0},
      {"2D2", "number_dp", 0, 200.0},
      {"-.5", "number_dp", 0, -0.5},
      {"a12", "string_name_unitid", 0, 0.0},
      {"S/m", "string_unitid", 0, 0.0},
      {"kg*m^2-x", "string_unitid", 0, 0.0},
      {"a.b", "string_name", 0, 0.0},
      {"a_b", "string_name", 0, 0.0},
      {"a b", "string_any", 0, 0.0},
      {"a.b/c", "string_any", 0, 0.0},
      {"1x", "string_any", 0, 0.0},
      {"-", "string_any", 0, 0.0},
      {"+", "+", 0, 0.0},
      {"[M]", "[M]", 0, 0.0},
  };
  for (const Case& c : cases) {
    idl_reset();
    scanner_text_set(c.word);  // a member line: the name field is the word
    next_symbol();
    const IdlToken& t = idl_token();
    EXPECT_EQ(t.sym, c.kind) << c.word;
    // A prefix match that takes number_int and number_int_nonneg; the int_value of 0 in the
    // number_dp rows is therefore never compared.
    if (c.kind.rfind("number_int", 0) == 0) {
      EXPECT_EQ(t.int_value, c.int_value) << c.word;
    }
    // The shorter prefix takes integers as well, so "-3" must give both -3 and -3.0.
    if (c.kind.rfind("number", 0) == 0) {
      EXPECT_DOUBLE_EQ(t.dp_value, c.dp_value) << c.word;
    }
  }
}

// A file from another editor reads as the same tokens: CR LF line ends, and a
// byte-order mark at the start (it made the first line a member line, and the
// file was refused).
TEST(IdlScanner, LineEndsAndByteOrderMarkOfOtherEditors) {
  // The lines carry no line ends because each case adds its own. The empty one becomes a line
  // holding only CR in the CR LF cases and must still be skipped.
  const std::vector<std::string> lines = {
      "class    surface    root", m("a_value", "real"), "", m("b_value", "_ integer"),
      "class    sphere    surface"};
  std::string plain;
  for (const std::string& l : lines) plain += l + "\n";
  const V expected = tokens(plain);
  // The expected list comes from the scanner itself, so an empty or short result would match just
  // as well. The two class lines give three tokens each; more than six shows that member lines
  // were read too.
  ASSERT_GT(expected.size(), 6u);
  struct Case {
    const char* what;
    std::string start, end;  // put before the text, at the end of each line
  } cases[] = {{"CR LF", "", "\r\n"},
               {"byte-order mark", "\xEF\xBB\xBF", "\n"},
               {"byte-order mark, CR LF", "\xEF\xBB\xBF", "\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = c.start;
    for (const std::string& l : lines) text += l + c.end;
    EXPECT_EQ(tokens(text), expected);
  }
}

TEST(IdlScanner, EndOfFileAndLineNumbers) {
  idl_reset();
  scanner_text_set("class a b\n\n0");
  EXPECT_EQ(scanner_which_line(), 1);
  // The four calls give class, a, b and 0, since the empty line yields no token.
  for (int i = 0; i < 4; ++i) next_symbol();
  EXPECT_EQ(idl_token().sym, "number_int_nonneg");
  EXPECT_EQ(scanner_which_line(), 4);  // three lines read
  next_symbol();
  EXPECT_EQ(idl_token().ieof, 1);
  // Only sym is cleared at the end, so a caller has to test ieof and not string_value.
  EXPECT_EQ(idl_token().sym, "");
  EXPECT_EQ(idl_token().string_value, "0");  // kept from the last word
  // A further call past the end must keep reporting the end.
  next_symbol();
  EXPECT_EQ(idl_token().ieof, 1);
}
