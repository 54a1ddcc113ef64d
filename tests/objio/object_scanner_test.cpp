// Object-file scanner: symbol classes, token boundaries, quotes and comments, and
// the name tests the registry uses for object and command names.
#include "objio/object_scanner.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/messages.hpp"
#include "objio/object_parser.hpp"

using namespace vexil::objio;
using Symbols = std::vector<std::pair<std::string, std::string>>;

namespace {

// Scans a text in memory in the checking pass: each symbol with its token text
// (the token itself for keywords and the one-character symbols).
Symbols scan(const std::string& text) {
  // The scanner state is shared between tests, so it is initialised first. Memory input and the
  // text are set after that, before the first symbol is requested.
  oqlsbpar_init();
  ScanState& st = scan_state();
  st.file_input = false;
  oql_copy_uistring(text);
  st.input_lineno = 1;
  Symbols out;
  // The limit ends the loop if the scanner stops making progress, so such a fault shows up as a
  // wrong symbol list and not as a hanging test.
  for (int guard = 0; guard < 1000; ++guard) {
    nextsymbol();
    // Checked before the symbol is stored, so the call that meets the end adds nothing. An error
    // ends the loop the same way, and the caller must look at icode to learn of it.
    if (st.icode > 0) break;
    // Keywords and one-character symbols are read from name, the other classes from namestring. A
    // quoted "(" has the class anystring and so takes the second path.
    const bool keyword = st.sym == "(" || st.sym == ")" || st.sym == "," || st.sym == ":" || st.sym == "=" ||
                         st.sym == "struct" || st.sym == "sequence" || st.sym == "ref" || st.sym == "table";
    out.emplace_back(st.sym, keyword ? st.name : st.namestring);
  }
  return out;
}

}  // namespace

TEST(ObjectScanner, SymbolClassOfOneToken) {
  // 132 characters is the longest token still classed as a name. One more makes it an anystring,
  // but its text comes back whole.
  const std::string l132(132, 'x');
  const std::string l133(133, 'x');
  struct Row {
    std::string token, sym, text;
  };
  // One character can change the class. A "-", "/", "^" or "*" turns a name into a unitidstring,
  // "$" makes it an anystring, and "+" is illegal outside a number, though "+7." and "1+5" are
  // numbers. Quotes lift that ban. Inside quotes trailing blanks are dropped, leading ones stay,
  // and a text of blanks shrinks to a single blank.
  const std::vector<Row> rows = {
      {"a/b", "unitidstring", "a/b"},
      {"a.b_c", "namestring", "a.b_c"},
      {"x-1", "unitidstring", "x-1"},
      {"m^2*s", "unitidstring", "m^2*s"},
      {"$x", "anystring", "$x"},
      {"a\\b%&_", "anystring", "a\\b%&_"},
      {"a+b", "Illegal_char(s)", "a+b"},
      {"a;b", "Illegal_char(s)", "a;b"},
      {"1e3", "number", "1e3"},
      {"e3", "namestring", "e3"},
      {"12", "number", "12"},
      {"-1.5", "number", "-1.5"},
      {".5", "number", ".5"},
      {"+7.", "number", "+7."},
      {"1.0D-3", "number", "1.0D-3"},
      {"1+5", "number", "1+5"},  // a free-format real: exponent without its letter
      {"1.5mm", "anystring", "1.5mm"},
      {"1.5.3", "anystring", "1.5.3"},
      {".", "anystring", "."},
      {"-", "anystring", "-"},
      {"1e", "anystring", "1e"},
      {"Struct", "struct", "Struct"},
      {"SEQUENCE", "sequence", "SEQUENCE"},
      // A quoted keyword or symbol character is a text like any other quoted token.
      {"\"ref\"", "namestring", "ref"},
      {"\"TABLE\"", "namestring", "TABLE"},
      {"\"Struct\"", "namestring", "Struct"},
      {"\"sequence\"", "namestring", "sequence"},
      {"\"(\"", "anystring", "("},
      {"\")\"", "anystring", ")"},
      {"\",\"", "anystring", ","},
      {"\":\"", "anystring", ":"},
      {"\"=\"", "anystring", "="},
      {"\"12\"", "number", "12"},
      {"\"abc\"", "namestring", "abc"},
      {"\"a b\"", "anystring", "a b"},
      {"\"a+b\"", "anystring", "a+b"},
      {"\"\"", "anystring", " "},
      {"\"   \"", "anystring", " "},
      {"\"  lead\"", "anystring", "  lead"},
      {"\"trail  \"", "namestring", "trail"},
      {"ab\"c", "namestring", "abc"},
      {l132, "namestring", l132},
      {l133, "anystring", l133},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("token: [" + r.token + "]");
    const Symbols s = scan(r.token);
    // Stops here unless there is exactly one symbol, because s[0] must not be read from an empty
    // list.
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].first, r.sym);
    EXPECT_EQ(s[0].second, r.text);
  }
}

TEST(ObjectScanner, TokenBoundaries) {
  struct Row {
    std::string text;
    Symbols symbols;
  };
  const std::vector<Row> rows = {
      {"a(b)c,d:e=f",
       {{"namestring", "a"}, {"(", "("}, {"namestring", "b"}, {")", ")"}, {"namestring", "c"}, {",", ","},
        {"namestring", "d"}, {":", ":"}, {"namestring", "e"}, {"=", "="}, {"namestring", "f"}}},
      {"a\tb", {{"namestring", "a"}, {"namestring", "b"}}},
      {"abc//x", {{"namestring", "abc"}}},
      {"ab/*x*/cd", {{"namestring", "ab"}, {"namestring", "cd"}}},
      {"a%&%b", {{"namestring", "a"}, {"namestring", "b"}}},
      {"\"x, (y) // z /* w %&% v\" u",
       {{"anystring", "x, (y) // z /* w %&% v"}, {"namestring", "u"}}},
      // After a closing quote neither comments nor separators are recognised.
      {"\"q\"//x", {{"namestring", "q"}, {"anystring", "//x"}}},
      {"\"q\"%&%x", {{"namestring", "q"}, {"anystring", "%&%x"}}},
      // In memory text the first "*/" ends a comment.
      {"a /* b /* c */ d */ e", {{"namestring", "a"}, {"namestring", "d"}, {"anystring", "*/"}, {"namestring", "e"}}},
      {"a /* open", {{"namestring", "a"}}},
      {"a // open", {{"namestring", "a"}}},
      {"a// open", {{"namestring", "a"}}},
      {"x/y", {{"unitidstring", "x/y"}}},
      {"x/", {{"unitidstring", "x/"}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("text: [" + r.text + "]");
    // The whole list is compared, so an extra, lost or merged symbol fails the row even if the
    // rest is right.
    EXPECT_EQ(scan(r.text), r.symbols);
  }
}

TEST(ObjectScanner, UnclosedQuoteIsReported) {
  // The error state is shared, so it is reset before the scan to start clean and again at the end
  // to keep this report out of later tests.
  vexil::core::lsi_reset_state();
  scan("a \"never closed");
  // The scan helper returns normally in this case; the failure is visible only in the shared
  // state.
  EXPECT_EQ(scan_state().icode, 1);
  // Asserted before the first line is indexed. Only that line's wording is fixed, not the second
  // one's.
  ASSERT_EQ(oql_last_report().lines.size(), 2u);
  EXPECT_EQ(oql_last_report().lines[0], "Incorrect or missing double quote");
  vexil::core::lsi_reset_state();
}

TEST(ObjectScanner, NameTests) {
  struct Row {
    std::string text;
    bool id, unid, legal;
  };
  // The three tests differ in what they admit. A dot is allowed in an id but not in a unid, and
  // "/", "^", "-" and "*" the other way round. A legal string may also start with a digit or "$",
  // but not contain "+" or a blank before its end. Empty and blank texts are legal without being
  // names.
  const std::vector<Row> rows = {
      {"abc", true, true, true},
      {"a.b_c1", true, false, true},
      {"m/s^2", false, true, true},
      {"x-1*y", false, true, true},
      {"abc   ", true, true, true},  // trailing blanks do not count
      {" abc", false, false, false},
      {"1abc", false, false, true},
      {"$x", false, false, true},
      {"a b", false, false, false},
      {"a+b", false, false, false},
      {"", false, false, true},
      {"   ", false, false, true},
      {std::string(200, 'k'), true, true, true},  // no length limit here
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("text: [" + r.text + "]");
    // The variants ending in c and p must agree on every row, so a change to one needs the same
    // change in the other.
    EXPECT_EQ(is_idstringc(r.text), r.id);
    EXPECT_EQ(is_idstringp(r.text), r.id);
    EXPECT_EQ(is_unidstringc(r.text), r.unid);
    EXPECT_EQ(is_unidstringp(r.text), r.unid);
    EXPECT_EQ(is_legal_stringc(r.text), r.legal);
    EXPECT_EQ(is_legal_stringp(r.text), r.legal);
  }
  for (char c : std::string("-*.$%&_/\\^")) EXPECT_TRUE(is_special_char(c)) << c;
  // The "+" is not a special character, which fits the table above, where "a+b" is not even a
  // legal string.
  for (char c : std::string("+;,()= a1\"")) EXPECT_FALSE(is_special_char(c)) << c;
}
