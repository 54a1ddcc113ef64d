// Object-file parser: the items each construct produces, comments and counts,
// from files and from text in memory, and the exact syntax-error reports.
#include "objio/object_parser.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/messages.hpp"
#include "objio/item_stream.hpp"

namespace fs = std::filesystem;
using namespace vexil::objio;
using Items = std::vector<std::string>;

namespace {

// Item stored directly before a text that stood in double quotes. For an attribute value it comes
// before "string", for a unit or a table cell before the text itself, and for an object name
// before the "object ..." item.
const std::string Q = "\"String_in_double_quotes\"";
// Item that file input stores in a table when a new row begins. Table text in memory has no such
// items in these tests.
const std::string NL = "__%%new_line";

// Counts are stored right-aligned in 24 characters, so count24(4) is 23 blanks and "4". A 64-bit
// long needs at most 20 characters including its sign, so the subtraction cannot wrap.
std::string count24(long n) {
  std::string s = std::to_string(n);
  return std::string(24 - s.size(), ' ') + s;
}

// Captures what the message system writes to the terminal.
class Terminal {
 public:
  // Sends the terminal output to an unnamed temporary file for as long as this object lives. Use
  // one at a time: the destructor sets the stream to null and does not bring back an outer
  // capture.
  Terminal() : f_(std::tmpfile()) { vexil::core::lsi_set_terminal_stream(f_); }
  // The stream is detached before it is closed; in the other order the message system would
  // briefly hold a closed file.
  ~Terminal() {
    vexil::core::lsi_set_terminal_stream(nullptr);
    std::fclose(f_);
  }
  // Flushes, then reads from the start, so the result is everything captured so far. Reading runs
  // to the end of the file, which leaves the position where later messages continue, and the text
  // can be asked for again.
  std::string text() {
    std::fflush(f_);
    std::rewind(f_);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f_)) > 0) out.append(buf, n);
    return out;
  }

 private:
  // Owned here: opened by the constructor and closed by the destructor.
  std::FILE* f_;
};

// Gives each test its own folder, named after the process and the test so that parallel runs do
// not meet, and resets the message state before and after. The parser, its reports and the name
// prefix are reached through free functions, so what one test sets would otherwise reach the next.
class ParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vexil_objio_parser_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    vexil::core::lsi_reset_state();
  }
  void TearDown() override {
    // With an error code, a failing removal does not throw out of the clean-up, and the resets
    // below still run.
    std::error_code ec;
    fs::remove_all(dir_, ec);
    // Cleared here as well as in the test that sets it, because a failed ASSERT leaves that test
    // early and the prefix would then change the references of later ones.
    oql_name_prefix_clear();
    vexil::core::lsi_reset_state();
  }
  // The temporary stream is destroyed at the end of its statement, so the text is flushed and the
  // file closed before the parser opens it. Binary mode keeps "\r\n" and "\n" exactly as given.
  std::string write_file(const std::string& name, const std::string& body) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << body;
    return p.string();
  }
  fs::path dir_;
};

// An input text and the complete item list that a successful parse of it must store.
struct Row {
  std::string text;
  Items items;
};

// Formats a report for failure messages. The brackets make blanks visible, as in a second line
// that is just " ".
std::string lines_of(const ParserReport& r) {
  std::string s = r.class_word + ":";
  for (const auto& l : r.lines) s += "\n[" + l + "]";
  return s;
}

}  // namespace

// Text in memory: each row gives the complete item list of a successful parse.
TEST_F(ParserTest, MemoryTextGivesExactItems) {
  // Class and attribute names come out in lower case, while object names, values and units keep
  // theirs: "Obj Cls" gives "object Obj" and "cls". Extra commas between entries are skipped and
  // do not count, so sequence(1,,2,) has count 2. An empty quoted value and an empty reference are
  // each stored as one blank. Memory text has no real lines, so "%&%" stands for a line end.
  const std::vector<Row> rows = {
      {"", {}},
      {"     ", {}},
      {"// only a comment%&%", {"// only a comment%&%"}},
      {"a b()", {"object a", "b", "end_of_object"}},
      {"a = B ( )", {"object a", "b", "end_of_object"}},
      {"Obj Cls ( x : 1, , y : 2, )",
       {"object Obj", "cls", "x", "string", "1", "generic_end", "y", "string", "2", "generic_end",
        "end_of_object"}},
      {"a b (x 1)", {"object a", "b", "x", "string", "1", "generic_end", "end_of_object"}},
      {"a b (x: 1.5mm)", {"object a", "b", "x", "string", "1.5mm", "generic_end", "end_of_object"}},
      {"a b (X: 1.5 mm)", {"object a", "b", "x", "string", "1.5", "mm", "generic_end", "end_of_object"}},
      {"a b (x: Val m/s)", {"object a", "b", "x", "string", "Val", "m/s", "generic_end", "end_of_object"}},
      {"a b (x: $y)", {"object a", "b", "x", "string", "$y", "generic_end", "end_of_object"}},
      {"a b (s: sequence())", {"object a", "b", "s", "sequence_begin", count24(0), "sequence_end", "end_of_object"}},
      {"a b (s: sequence(1,,2,))",
       {"object a", "b", "s", "sequence_begin", count24(2), "string", "1", "generic_end", "string", "2",
        "generic_end", "sequence_end", "end_of_object"}},
      {"a b (s: sequence(struct(f: 1), ref(o), table(1 2), x GHz))",
       {"object a", "b", "s", "sequence_begin", count24(4), "struct_begin", "f", "string", "1", "generic_end",
        "struct_end", "reference", "o", "generic_end", "table_begin", count24(2), "1", "2", "table_end", "string",
        "x", "GHz", "generic_end", "sequence_end", "end_of_object"}},
      {"a b (p: Struct(F: 1 m, g: ref(o), t: table()))",
       {"object a", "b", "p", "struct_begin", "f", "string", "1", "m", "generic_end", "g", "reference", "o",
        "generic_end", "t", "table_begin", count24(0), "table_end", "struct_end", "end_of_object"}},
      {"a b (r: ref())", {"object a", "b", "r", "reference", " ", "generic_end", "end_of_object"}},
      {"a b (r: REF ( Target ))", {"object a", "b", "r", "reference", "Target", "generic_end", "end_of_object"}},
      {"a b (t: table(1, 2,, x \"y z\"))",
       {"object a", "b", "t", "table_begin", count24(4), "1", "2", "x", Q, "y z", "table_end", "end_of_object"}},
      // A quoted keyword is a text value; unquoted, in any case, the keyword.
      {"a b (t: \"table\", u: TABLE(2), v: \"REF\" \"m\")",
       {"object a", "b", "t", Q, "string", "table", "generic_end", "u", "table_begin", count24(1), "2",
        "table_end", "v", Q, "string", "REF", Q, "m", "generic_end", "end_of_object"}},
      {"a b (s: sequence(\"struct\", \"(\"), t: table(\"sequence\" \")\"))",
       {"object a", "b", "s", "sequence_begin", count24(2), Q, "string", "struct", "generic_end", Q, "string",
        "(", "generic_end", "sequence_end", "t", "table_begin", count24(2), Q, "sequence", Q, ")", "table_end",
        "end_of_object"}},
      {"a b (v: \"a b\")", {"object a", "b", "v", Q, "string", "a b", "generic_end", "end_of_object"}},
      {"a b (v: \"\")", {"object a", "b", "v", Q, "string", " ", "generic_end", "end_of_object"}},
      {"a b (v: \"x,(y)//z/*\" \"mm\")",
       {"object a", "b", "v", Q, "string", "x,(y)//z/*", Q, "mm", "generic_end", "end_of_object"}},
      {"\"Qa\" b (\"X\": 1)", {Q, "object Qa", "b", Q, "x", "string", "1", "generic_end", "end_of_object"}},
      {"a b (v: ab\"c)", {"object a", "b", "v", "string", "abc", "generic_end", "end_of_object"}},
      {"a\tb\t(x:\t1)", {"object a", "b", "x", "string", "1", "generic_end", "end_of_object"}},
      // Comments: an item directly before the first item stored after it.
      {"a b (x: 1, // c1%&% y: 2)",
       {"object a", "b", "x", "string", "1", "generic_end", "// c1%&%", "y", "string", "2", "generic_end",
        "end_of_object"}},
      {"a b (%&%x: 1 /* c */%&%)",
       {"object a", "b", "x", "string", "1", "generic_end", "%&%/* c */%&%", "end_of_object"}},
      {"a b (s: struct(f: 1 /* in */))",
       {"object a", "b", "s", "struct_begin", "f", "string", "1", "generic_end", "struct_end", "/* in */",
        "end_of_object"}},
      {"a/*x*/b()", {"object a", "/*x*/", "b", "end_of_object"}},
      {"// c0%&%a b()%&%%&%/* c1 */ c d()",
       {"// c0%&%", "object a", "b", "end_of_object", "%&%%&%/* c1 */", "object c", "d", "end_of_object"}},
      // The separator right after a closing quote is not recognised.
      {"a b (v: \"q\")%&%c d()",
       {"object a", "b", "v", Q, "string", "q", "generic_end", "end_of_object", "object c", "d", "end_of_object"}},
      // A last line comment without a following separator ends the input; its text is dropped.
      {"a b()%&%// end", {"object a", "b", "end_of_object", "%&%"}},
      {"a b() // end", {"object a", "b", "end_of_object"}},
      {"a b()//end", {"object a", "b", "end_of_object"}},
      // An unclosed block comment in memory text ends quietly.
      {"a b() /* open", {"object a", "b", "end_of_object", "/* open"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("text: [" + row.text + "]");
    // A fresh capture for each row, so the check for empty output concerns this row alone.
    Terminal term;
    // Starts at a value that no row expects, which shows that the parser really wrote the status.
    int status = -1;
    EXPECT_EQ(oql_subset_parser("", row.text, "string", status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(oql_store_items(), row.items) << oql_store_dump();
    // 1 goes with a successful parse, even of an empty text that stores no items; the error tests
    // expect 0.
    EXPECT_EQ(oql_tempfile_status(), 1);
    EXPECT_TRUE(oql_last_report().lines.empty()) << lines_of(oql_last_report());
    EXPECT_EQ(term.text(), "");
  }
}

// Counts are indexed by the order of the sequences and tables, past the first capacities.
TEST_F(ParserTest, CountsOfManySequencesAndTables) {
  // The text and the expected items grow side by side in the same loop, so each step must add to
  // both. The sequences alone number 450, with 45 tables placed between the first of them.
  std::string text = "a b (";
  Items expected = {"object a", "b"};
  for (int i = 0; i < 450; ++i) {
    // Sizes cycle through 0, 1, 2, 3, so neighbouring sequences differ and a count taken from the
    // next or previous one shows up. For i = 5 the text is "s5: sequence(0), t5: table(0 1 2 3 4),
    // ", with counts 1 and 5.
    const int n = i % 4;
    text += "s" + std::to_string(i) + ": sequence(";
    expected.insert(expected.end(), {"s" + std::to_string(i), "sequence_begin", count24(n)});
    for (int k = 0; k < n; ++k) {
      text += (k ? ", " : "") + std::to_string(k);
      expected.insert(expected.end(), {"string", std::to_string(k), "generic_end"});
    }
    text += "), ";
    expected.push_back("sequence_end");
    // Each table holds i cells, so no two of the 45 share a count. Mixing them with sequences also
    // shows that the two kinds of count are not confused.
    if (i < 45) {
      text += "t" + std::to_string(i) + ": table(";
      expected.insert(expected.end(), {"t" + std::to_string(i), "table_begin", count24(i)});
      for (int k = 0; k < i; ++k) {
        text += std::to_string(k) + " ";
        expected.push_back(std::to_string(k));
      }
      text += "), ";
      expected.push_back("table_end");
    }
  }
  text += ")";
  expected.push_back("end_of_object");
  ASSERT_EQ(oql_subset_parser("", text, "string"), 0);
  EXPECT_EQ(oql_store_items(), expected);
}

TEST_F(ParserTest, NamePrefixOnReferencesAndQuotedRefTexts) {
  // The trailing blanks of the prefix are dropped: "o" becomes "p_o". The prefix also goes into
  // ref(...) inside quoted text, whatever the case of the keyword, but an empty reference stays a
  // single blank.
  oql_name_prefix_set("p_  ");
  ASSERT_EQ(oql_subset_parser("", "a b (r: ref(o), v: \"Ref(q) and ref(w)\", e: ref())", "string"), 0);
  EXPECT_EQ(oql_store_items(),
            (Items{"object a", "b", "r", "reference", "p_o", "generic_end", "v", Q, "string", "Ref(p_q) and ref(p_w)",
                   "generic_end", "e", "reference", " ", "generic_end", "end_of_object"}));
  oql_name_prefix_clear();
  ASSERT_EQ(oql_subset_parser("", "a b (r: ref(o))", "string"), 0);
  // Index 4 is the reference target, after "object a", "b", "r" and "reference".
  EXPECT_EQ(oql_store_items()[4], "o");
}

// Files: line comments, block comments over lines, table rows from line ends.
TEST_F(ParserTest, FileTextGivesExactItems) {
  // Where a comment starts decides its item: one that begins on a new line gets a leading "%&%",
  // one behind other text on the line does not, and inner line ends become markers. In a table, a
  // blank before the line end acts like a comment there: "1 2 \n3 4" stores the row item after the
  // 3. "\r\n" gives the same kind of items as "\n".
  const std::vector<Row> rows = {
      {"", {}},
      {"\n\n   \n", {}},
      {"// header\n", {"%&%// header%&%"}},
      {"a b (t: table(1 2\n3 4\n5 6))\n",
       {"object a", "b", "t", "table_begin", count24(6), "1", "2", NL, "3", "4", NL, "5", "6", "table_end",
        "end_of_object"}},
      // A row followed by a comment gets its line item after the next row's first cell.
      {"a b (t: table(1 2 // c\n3 4))\n",
       {"object a", "b", "t", "table_begin", count24(4), "1", "2", "// c%&%", "3", NL, "4", "table_end",
        "end_of_object"}},
      {"a b (t: table(1 2 \n3 4))\n",
       {"object a", "b", "t", "table_begin", count24(4), "1", "2", "3", NL, "4", "table_end", "end_of_object"}},
      {"// header\na b (   /* inline */ x: 1)\n",
       {"%&%// header%&%", "object a", "b", "/* inline */ ", "x", "string", "1", "generic_end", "end_of_object"}},
      {"a b (x: 1,\n   /* one\n      two */\n y: 2)\n",
       {"object a", "b", "x", "string", "1", "generic_end", "%&%   /* one%&%      two */ %&%", "y", "string", "2",
        "generic_end", "end_of_object"}},
      {"a b (x: 1, // behind\n y: 2)",
       {"object a", "b", "x", "string", "1", "generic_end", "// behind%&%", "y", "string", "2", "generic_end",
        "end_of_object"}},
      {"a b (x: 1\n  mm)\n", {"object a", "b", "x", "string", "1", "mm", "generic_end", "end_of_object"}},
      {"a b ()\r\nc d ()\r\n", {"object a", "b", "end_of_object", "object c", "d", "end_of_object"}},
      {"a b()\n/* open", {"object a", "b", "end_of_object", "%&%/* open%&%%&%"}},
      {"a b()\n/* open\n", {"object a", "b", "end_of_object", "%&%/* open%&%%&%"}},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE("file text: [" + row.text + "]");
    const std::string path = write_file("case" + std::to_string(++n) + ".kob", row.text);
    Terminal term;
    int status = -1;
    EXPECT_EQ(oql_subset_parser(path, "", "file", status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(oql_store_items(), row.items) << oql_store_dump();
    // A file that ends inside a comment prints a warning, which FileEndingInsideComment checks in
    // detail, so silence is demanded of the other rows alone.
    if (row.text.find("/* open") == std::string::npos) {
      EXPECT_EQ(term.text(), "");
    }
  }
}

TEST_F(ParserTest, FileFixtureNestedComments) {
  int status = -1;
  oql_subset_parser(std::string(VEXIL_TEST_DATA) + "/objio/data/parser_nested_comments.kob", "", "file", status);
  // Stops here on a failed parse and prints the report, which tells more than a comparison with an
  // empty item list would.
  ASSERT_EQ(status, 0) << lines_of(oql_last_report());
  EXPECT_EQ(oql_store_items(),
            (Items{"%&%/* outer /* inner */ still comment */ %&%", "object a", "b", "x", "string", "1", "generic_end",
                   "%&%  /* level 1%&%     /* level 2 */%&%     a_comment_word (not an object)%&%  */ %&%", "y",
                   "string", "2", "generic_end", "end_of_object"}))
      << oql_store_dump();
}

// The same nesting in memory text: the first "*/" ends the comment.
TEST_F(ParserTest, MemoryTextDoesNotNestComments) {
  EXPECT_EQ(oql_subset_parser("", "/* a /* b */ c */ d e()", "string"), 1);
  ASSERT_EQ(oql_last_report().lines.size(), 2u);
  EXPECT_EQ(oql_last_report().lines[0], "Illegal class name");
  EXPECT_EQ(oql_last_report().lines[1], "Illegal name was: */");
}

// A quoted value may run over a line end and still gives one item, "first second". Inside quotes
// the slashes of "x//y" start no comment, and "z" follows as the unit.
TEST_F(ParserTest, FileFixtureQuoteOverLineEnd) {
  int status = -1;
  oql_subset_parser(std::string(VEXIL_TEST_DATA) + "/objio/data/parser_quote_line_end.kob", "", "file", status);
  ASSERT_EQ(status, 0) << lines_of(oql_last_report());
  EXPECT_EQ(oql_store_items(),
            (Items{"object a", "b", "v", Q, "string", "first second", "generic_end", "w", Q, "string",
                   "x//y", "z", "generic_end", "end_of_object"}))
      << oql_store_dump();
}

// An input that must fail and the two lines of its report. The second line is a single blank where
// the parser has nothing to add.
struct ErrorRow {
  std::string text;
  std::string first;
  std::string second;
};

// Every syntax error of text in memory: the FATAL block from "PARSER", no line number.
TEST_F(ParserTest, MemoryTextErrorReports) {
  // Long enough to be cut in the report. "Illegal name was: " takes 18 characters and 61 of the
  // name follow, which fills a line of 79.
  const std::string long_name(133, 'n');
  // The rows also fix limits of the syntax. A value may be followed by one unit, then a separator
  // is needed. A struct needs at least one attribute, although sequence() and table() may be
  // empty. A struct cannot hold a sequence or another struct, and a sequence cannot hold a
  // sequence, but a sequence of structs is accepted.
  const std::vector<ErrorRow> rows = {
      {"1a b()", "Illegal object name", "Illegal name was: 1a"},
      {long_name + " b()", "Illegal object name", "Illegal name was: " + long_name.substr(0, 61)},
      {"a 1b()", "Illegal class name", "Illegal name was: 1b"},
      {"a = = b()", "Illegal class name", "Illegal name was: ="},
      {"a b x", "Missing left parenthesis", " "},
      {"a b (1: 2)", "Illegal attribute name", "Illegal name was: 1"},
      {"a b (x: 1, 2: 3)", "Illegal attribute name", "Illegal name was: 2"},
      {"a b (x: 1 2)", "Missing or illegal separator", " "},
      {"a b (x: 1 mm y: 2)", "Missing or illegal separator", " "},
      {"a b (x: 1.5 TABLE)", "Missing or illegal separator", " "},
      {"a b (x: =)", "Illegal attribute construct", " "},
      {"a b (x: a+b)", "Illegal attribute construct", " "},
      {"a b (v: TABLE 1)", "Missing left parenthesis", " "},
      {"a b (v: Ref o)", "Missing left parenthesis", " "},
      {"a b (s: struct f: 1)", "Missing left parenthesis", " "},
      {"a b (s: sequence 1)", "Missing left parenthesis", " "},
      {"a b (r: ref(o y))", "Missing right parenthesis", " "},
      {"a b (t: table(1 ;))", "Missing right parenthesis", " "},
      {"a b (t: table(, 1))", "Missing right parenthesis", " "},
      {"a b (t: table(1 ref))", "Missing right parenthesis", " "},
      {"a b (s: struct(f: sequence(1)))", "Illegal struct attribute", " "},
      {"a b (s: struct(f: struct(g: 1)))", "Illegal struct attribute", " "},
      {"a b (s: sequence(,1))", "Illegal struct attribute", " "},
      {"a b (s: sequence(sequence()))", "Illegal struct attribute", " "},
      {"a b (s: sequence(1 2))", "Missing element separator", " "},
      {"a b (s: struct(f: 1 g: 2))", "Missing or illegal attrb. separator", " "},
      {"a b (s: struct())", "Illegal attribute name", "Illegal name was: )"},
      {"a b (r: ref(1x))", "Reference to illegal object name", "Illegal name was: 1x"},
      {"a b (v: \"abc)", "Incorrect or missing double quote", " "},
      {"a b (x: 1", "Unexpected End Of string encountered", " "},
      {"a b (x: 1//end", "Unexpected End Of string encountered", " "},
      {"a b (v: \"q\"//x)", "Missing or illegal separator", " "},
      {"a b", "Unexpected End Of string encountered", " "},
      // Only the first report of a parse is shown, and the parse stops there.
      {"1a b() 2c d(", "Illegal object name", "Illegal name was: 1a"},
  };
  for (const ErrorRow& row : rows) {
    SCOPED_TRACE("text: [" + row.text + "]");
    Terminal term;
    int status = -1;
    EXPECT_EQ(oql_subset_parser("", row.text, "string", status), 1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(oql_tempfile_status(), 0);
    // Items that were stored before the error are not kept, so a caller never sees half an object.
    // For "a b (x: 1 2)" even "object a" is gone.
    EXPECT_TRUE(oql_store_items().empty());
    const ParserReport& r = oql_last_report();
    EXPECT_EQ(r.class_word, "FATAL");
    EXPECT_EQ(r.lines, (Items{row.first, row.second}));
    const std::string out = term.text();
    EXPECT_NE(out.find(row.first), std::string::npos) << out;
    EXPECT_TRUE(vexil::core::kal_lsi_fatal_issued());
    // The fatal mark is removed after each row; if it stayed set, the check above could pass in
    // the next row without a new report.
    vexil::core::kal_lsi_fatal_remove();
  }
}

// File input adds the line number, and the second line shows the tokens around the error.
TEST_F(ParserTest, FileErrorReports) {
  // The lengths are chosen so that the second report line overflows. The 17 blanks and "- look
  // near '" take 30 characters; the line is cut at 78 and a quote closes it at 79. So 48 of the 60
  // letters remain in the first case, and "$" with 10 letters in the second.
  const std::string p60(60, 'p');
  const std::string p30(30, 'q');
  const std::string c20(20, 'c');
  const std::string blanks(17, ' ');
  const std::vector<ErrorRow> rows = {
      {"a b (x: 1 2)\n", "Missing or illegal separator in or preceding line    1", blanks + "- look near '1' and '2'"},
      {"\n\na b (x: 1\n   2)\n", "Missing or illegal separator in or preceding line    4",
       blanks + "- look near '1' and '2'"},
      {"1a b()\n", "Illegal object name in or preceding line    1", "Illegal name was: 1a"},
      {"a b (x: " + p60 + " 2)\n", "Missing or illegal separator in or preceding line    1",
       (blanks + "- look near '" + p60).substr(0, 78) + "'"},
      {"a b (x: " + p30 + " $" + c20 + ")\n", "Missing or illegal separator in or preceding line    1",
       (blanks + "- look near '" + p30 + "' and '$" + c20).substr(0, 78) + "'"},
      // Comment marks right after a closing quote are ordinary characters.
      {"a b (v: \"q\"//x\n)", "Missing or illegal separator in or preceding line    2",
       blanks + "- look near 'q' and '//x'"},
      {"a b (x: 1\n", "Unexpected End Of file encountered in or preceding line    2", " "},
      {"a b (v: \"abc)\n", "Incorrect or missing double quote in or preceding line    2",
       blanks + "- look near ':' and 'abc)'"},
      {"a b (x: sequence(1 2))", "Missing element separator in or preceding line    1",
       blanks + "- look near '1' and '2'"},
  };
  int n = 0;
  for (const ErrorRow& row : rows) {
    SCOPED_TRACE("file text: [" + row.text + "]");
    const std::string path = write_file("err" + std::to_string(++n) + ".kob", row.text);
    Terminal term;
    int status = -1;
    EXPECT_EQ(oql_subset_parser(path, "", "file", status), 1);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(oql_store_items().empty());
    EXPECT_EQ(oql_last_report().lines, (Items{row.first, row.second}));
    // A cut line must still fit in 79 characters, closing quote included.
    for (const auto& l : oql_last_report().lines) EXPECT_LE(l.size(), 79u);
    EXPECT_NE(term.text().find(row.first), std::string::npos);
    vexil::core::kal_lsi_fatal_remove();
  }
}

TEST_F(ParserTest, FileThatCannotBeRead) {
  {
    // The parser is given this path with three blanks behind it and must drop them: the report
    // shows the name without them.
    const std::string missing = (dir_ / "missing.kob").string();
    Terminal term;
    EXPECT_EQ(oql_subset_parser(missing + "   ", "", "file"), 1);
    EXPECT_EQ(oql_last_report().lines, (Items{"KOB file does not exist!", "File name:" + missing}));
    EXPECT_NE(term.text().find("KOB file does not exist!"), std::string::npos);
    EXPECT_EQ(oql_tempfile_status(), 0);
  }
  {
    Terminal term;
    // A folder passes the check for existence but cannot be read as a KOB file, so the second of
    // the two messages appears.
    EXPECT_EQ(oql_subset_parser(dir_.string(), "", "file"), 1);
    EXPECT_EQ(oql_last_report().lines, (Items{"Cannot open ", "KOB file " + dir_.string()}));
  }
  vexil::core::kal_lsi_fatal_remove();
}

// The end of a file inside a block comment: a warning with the line reached; the
// parse succeeds between objects and fails (without a second report) inside one.
TEST_F(ParserTest, FileEndingInsideComment) {
  {
    Terminal term;
    const std::string path = write_file("c1.kob", "a b()\n/* open\n");
    EXPECT_EQ(oql_subset_parser(path, "", "file"), 0);
    EXPECT_EQ(oql_last_report().class_word, "WARNING");
    EXPECT_EQ(oql_last_report().lines, (Items{" EOF reached inside comment near line    3"}));
    const std::string out = term.text();
    // Also needed by the next check: if the message were absent, npos + 1 would wrap to 0 and the
    // search for a second one would pass as well.
    EXPECT_NE(out.find("EOF reached inside comment near line    3"), std::string::npos) << out;
    EXPECT_EQ(out.find("EOF reached", out.find("EOF reached") + 1), std::string::npos) << "warned twice";
  }
  {
    Terminal term;
    // Here the comment opens inside the argument list, so the object stays unfinished and the
    // parse returns 1. The warning remains the one report; no "Unexpected End Of file" is added to
    // it.
    const std::string path = write_file("c2.kob", "a b(x: 1 /* open\n\n");
    EXPECT_EQ(oql_subset_parser(path, "", "file"), 1);
    EXPECT_EQ(oql_last_report().lines, (Items{" EOF reached inside comment near line    3"}));
    EXPECT_EQ(term.text().find("Unexpected"), std::string::npos);
    EXPECT_TRUE(oql_store_items().empty());
  }
  {
    // The symbol written right before the comment still counts.
    const std::string path = write_file("c3.kob", "a b()/* open");
    EXPECT_EQ(oql_subset_parser(path, "", "file"), 0);
    // There is no leading marker because the comment starts on the object's own line. The two
    // markers at the end appear whether or not the last line has a newline, as the rows of
    // FileTextGivesExactItems show.
    EXPECT_EQ(oql_store_items(), (Items{"object a", "b", "end_of_object", "/* open%&%%&%"}));
  }
}

// Line numbers keep all their digits past 9999.
TEST_F(ParserTest, ErrorPastLine9999ShowsTheFullLineNumber) {
  std::string body;
  // Room for 24 characters a line; the longest line, "o12344 c (x: 1)" with its newline, takes 16,
  // so the text is built without growing again.
  body.reserve(12345 * 24);
  for (int i = 1; i < 12345; ++i) body += "o" + std::to_string(i) + " c (x: 1)\n";
  body += "bad c (x: 1 2)\n";
  const std::string path = write_file("big.kob", body);
  Terminal term;
  EXPECT_EQ(oql_subset_parser(path, "", "file"), 1);
  EXPECT_EQ(oql_last_report().lines,
            (Items{"Missing or illegal separator in or preceding line 12345", std::string(17, ' ') + "- look near '1' and '2'"}));
  EXPECT_NE(term.text().find("in or preceding line 12345"), std::string::npos);
  vexil::core::kal_lsi_fatal_remove();
}

// A parse replaces the previous stream; a failed parse leaves none.
TEST_F(ParserTest, EachParseReplacesTheStream) {
  ASSERT_EQ(oql_subset_parser("", "a b()", "string"), 0);
  ASSERT_EQ(oql_subset_parser("", "c d()", "string"), 0);
  EXPECT_EQ(oql_store_items(), (Items{"object c", "d", "end_of_object"}));
  // The unfinished object fails the parse, and the items of the earlier "c d()" must not show
  // through in its place.
  ASSERT_EQ(oql_subset_parser("", "c d(", "string"), 1);
  EXPECT_TRUE(oql_store_items().empty());
  EXPECT_EQ(oql_tempfile_status(), 0);
  vexil::core::kal_lsi_fatal_remove();
  ASSERT_EQ(oql_subset_parser("", "e f()", "string"), 0);
  // A successful parse also clears the report of the failed one before it, so an empty report can
  // be read as no message from the latest parse.
  EXPECT_TRUE(oql_last_report().lines.empty());
  EXPECT_EQ(oql_store_items(), (Items{"object e", "f", "end_of_object"}));
}
