// Item stream: reading, object searches, amending, the name prefix and the
// number items, over streams made by the parser.
#include "objio/item_stream.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/messages.hpp"
#include "objio/object_parser.hpp"

namespace fs = std::filesystem;
using namespace vexil::objio;
using Items = std::vector<std::string>;

namespace {

// Marker item the parser puts in front of "string" when the value was quoted; the type item alone
// would not show the quotes.
const std::string Q = "\"String_in_double_quotes\"";

// Two objects with comments and a quoted value:
//  0 "// c0%&%"  1 "object a"  2 "b"  3 "x"  4 "string"  5 "1"  6 "generic_end"
//  7 "// c1%&%"  8 "y"  9 marker  10 "string"  11 "q"  12 "generic_end"  13 "end_of_object"
// 14 "object B" 15 "c" 16 "r" 17 "reference" 18 "a" 19 "generic_end" 20 "end_of_object"
const char* kText = "// c0%&%a b (x: 1, // c1%&% y: \"q\")%&%B c (r: ref(a))";

// Each test starts at the first of the 21 items of kText, unread. The name prefix is state outside
// the stream, so TearDown clears it; otherwise names in later tests would still come back
// prefixed.
class ItemStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vexil::core::lsi_reset_state();
    ASSERT_EQ(oql_subset_parser("", kText, "string"), 0);
  }
  void TearDown() override {
    oql_name_prefix_clear();
    vexil::core::lsi_reset_state();
  }
  static std::string next() {
    std::string item;
    int status = -1;
    oql_next_item(item, status);
    return item;
  }
};

}  // namespace

// Runs first in its program: nothing has been parsed yet.
TEST(ItemStreamFresh, ReadingBeforeAnyParseIsReported) {
  vexil::core::lsi_reset_state();
  std::string item;
  int status = -1;
  oql_next_item(item, status);
  // The error text arrives in the item itself, so a reader that looked at the item alone would
  // take it for content; status 1 tells them apart.
  EXPECT_EQ(item, "ERROR - no items");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(oql_last_report().class_word, "FATAL");
  EXPECT_EQ(oql_last_report().lines, (Items{"Parser has not been invoked with correct input", " "}));
  vexil::core::lsi_reset_state();
}

TEST(ItemStreamEmpty, EmptyStreamWarnsOnce) {
  vexil::core::lsi_reset_state();
  ASSERT_EQ(oql_subset_parser("", "   ", "string"), 0);
  std::string item;
  int status = -1;
  oql_next_item(item, status);
  EXPECT_EQ(item, "ERROR - no items");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(oql_last_report().class_word, "WARNING");
  EXPECT_EQ(oql_last_report().lines, (Items{" No objects found near line    0"}));
  const ParserReport first = oql_last_report();
  oql_next_item(item, status);
  EXPECT_EQ(item, "ERROR - no items");
  EXPECT_EQ(status, 1);
  std::string name = "unchanged";
  oql_nextconstr(name, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(name, "unchanged");
  bool found = true;
  oql_locateconstr("a", found);
  EXPECT_FALSE(found);
  // A failed parse leaves no usable stream either.
  ASSERT_EQ(oql_subset_parser("", "a b(", "string"), 1);
  oql_next_item(item, status);
  EXPECT_EQ(item, "ERROR - no items");
  EXPECT_EQ(oql_last_report().lines[0], "Unexpected End Of string encountered");
  vexil::core::lsi_reset_state();
}

TEST_F(ItemStreamTest, NextItemPassesQuotedMarkersAndReturnsComments) {
  Items expected = oql_store_items();
  ASSERT_EQ(expected.size(), 21u);
  EXPECT_EQ(expected[9], Q);
  // The marker is the one item of the 21 that oql_next_item withholds, so 20 are returned, both
  // comments among them.
  expected.erase(expected.begin() + 9);
  Items got;
  std::string item;
  int status = 0;
  for (;;) {
    oql_next_item(item, status);
    if (status != 0) break;
    got.push_back(item);
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(item, "end_of_storage");
  oql_next_item(item, status);
  EXPECT_EQ(item, "end_of_storage");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(oql_tempfile_status(), 2);
  oql_rewind();
  EXPECT_EQ(next(), "// c0%&%");
}

TEST_F(ItemStreamTest, NextItem2And3SkipCommentsAndTellQuoted) {
  std::string item;
  bool quoted = true;
  int status = -1;
  Items got;
  std::vector<bool> quotes;
  for (;;) {
    oql_next_item3(item, quoted, status);
    if (status != 0) break;
    got.push_back(item);
    quotes.push_back(quoted);
  }
  EXPECT_EQ(got, (Items{"object a", "b", "x", "string", "1", "generic_end", "y", "string", "q", "generic_end",
                        "end_of_object", "object B", "c", "r", "reference", "a", "generic_end", "end_of_object"}));
  // Of the 21 items two comments and the marker drop out, leaving 18. The quoted flag comes with
  // the type item "string" at index 7, one ahead of the value "q", so a reader knows it before
  // fetching the value.
  std::vector<bool> want(got.size(), false);
  want[7] = true;  // "string" of the quoted value
  EXPECT_EQ(quotes, want);

  oql_rewind();
  // With a width of 4 the item is cut or padded with blanks to exactly that size: "object a"
  // becomes "obje", and "b" gets three blanks.
  oql_next_item2(item, status, 4);
  EXPECT_EQ(item, "obje");
  oql_next_item2(item, status, 4);
  EXPECT_EQ(item, "b   ");
}

// Texts of quoted tokens that begin like a comment are values, cells and units:
// the readers that pass comments over return them, and tell them from the real
// comments around them.
TEST(ItemStreamQuoted, QuotedTextsThatLookLikeCommentsAreNotPassedOver) {
  vexil::core::lsi_reset_state();
  ASSERT_EQ(oql_subset_parser("",
                              "a b (v: \"//x\", /* c1 */ u: \"%&%\","
                              " t: table(\"/*y*/\" // c2%&% \"//\"), w: \"string\" /* c3 */)",
                              "string"),
            0)
      << (oql_last_report().lines.empty() ? "" : oql_last_report().lines[0]);
  oql_rewind();
  struct Read {
    std::string item;
    bool quoted_text;
  };
  std::vector<Read> got;
  for (;;) {
    std::string item;
    int status = 0;
    oql_next_item2(item, status);
    if (status != 0) break;
    got.push_back({item, oql_last_is_quoted_item()});
  }
  // Here the flag sits on the value, not on the type item in front of it. The attribute w shows
  // why it is needed: "string" comes twice in a row, first as the type item and then as the quoted
  // value. Quoted table cells carry it too.
  const std::vector<Read> want = {
      {"object a", false}, {"b", false},        {"v", false},           {"string", false},
      {"//x", true},       {"generic_end", false}, {"u", false},        {"string", false},
      {"%&%", true},       {"generic_end", false}, {"t", false},
      {"table_begin", false}, {"                       2", false}, {"/*y*/", true}, {"//", true},
      {"table_end", false}, {"w", false},       {"string", false},      {"string", true},
      {"generic_end", false}, {"end_of_object", false}};
  ASSERT_EQ(got.size(), want.size()) << oql_store_dump();
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].item, want[i].item) << i << "\n" << oql_store_dump();
    EXPECT_EQ(got[i].quoted_text, want[i].quoted_text) << i << " " << got[i].item;
  }
  // The comments are still there for the readers that return them.
  oql_rewind();
  Items comments;
  for (;;) {
    std::string item;
    int status = 0;
    oql_next_item(item, status);
    if (status != 0) break;
    // is_comment_item judges by the first characters, so the values "//x" and "%&%" would pass as
    // comments without the second test.
    if (is_comment_item(item) && !oql_last_is_quoted_item()) comments.push_back(item);
  }
  EXPECT_EQ(comments, (Items{"/* c1 */", "// c2%&%", "/* c3 */"}));
  vexil::core::lsi_reset_state();
}

TEST_F(ItemStreamTest, BackspaceAndUpdateTheItemReadLast) {
  int status = -1;
  // Nothing has been read yet, so there is no last item to step back to, change or insert behind:
  // all three calls report 1. The insertion empties its argument even so, and the stream keeps its
  // 21 items.
  oql_backspace(status);
  EXPECT_EQ(status, 1);
  oql_update_last_ch("zz", status);
  EXPECT_EQ(status, 1);
  std::string text = "moved";
  oql_store_insert_before_current(text, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(text, "");
  EXPECT_EQ(oql_store_items().size(), 21u);

  next();
  EXPECT_EQ(next(), "object a");
  oql_backspace(status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(next(), "object a");
  EXPECT_EQ(next(), "b");
  oql_update_last_ch("renamed", status);
  EXPECT_EQ(status, 0);
  std::string cp = "x2";
  EXPECT_EQ(next(), "x");
  oql_update_last_cp(cp, status);
  EXPECT_EQ(cp, "");
  EXPECT_EQ(oql_store_items()[2], "renamed");
  EXPECT_EQ(oql_store_items()[3], "x2");
}

// Insertion happens behind the item read last and ahead of the next one. A second insertion lands
// after the first, so t1 and t2 stay in call order, and reading goes on with "string" without
// returning either of them.
TEST_F(ItemStreamTest, InsertAfterTheItemReadLastKeepsOrder) {
  next();
  next();
  next();
  ASSERT_EQ(next(), "x");
  int status = -1;
  std::string t1 = "t1", t2 = "t2";
  oql_store_insert_before_current(t1, status);
  EXPECT_EQ(status, 0);
  oql_store_insert_before_current(t2, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(t1, "");
  EXPECT_EQ(next(), "string");
  const Items items = oql_store_items();
  EXPECT_EQ((Items{items.begin() + 2, items.begin() + 7}), (Items{"b", "x", "t1", "t2", "string"}));
  // At the end of the stream the insertion becomes the last item.
  std::string item;
  while (status == 0) oql_next_item(item, status);
  std::string tail = "tail";
  oql_store_insert_before_current(tail, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(oql_store_items().back(), "tail");
  EXPECT_EQ(next(), "end_of_storage");
}

TEST_F(ItemStreamTest, NextConstrWalksTheObjects) {
  std::string name;
  int status = -1;
  // The search stops on the object item, returns its name without the word "object", and leaves
  // the class item as the next one to read.
  oql_nextconstr(name, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(name, "a");
  EXPECT_EQ(next(), "b");
  oql_nextconstr(name, status);
  EXPECT_EQ(name, "B");
  // Steps back so that reading resumes one item ahead of the object item, where its comment may
  // stand. The following search therefore finds B a second time.
  oql_constr_start();
  EXPECT_EQ(next(), "end_of_object");  // the item before the object item
  oql_nextconstr(name, status);
  EXPECT_EQ(name, "B");
  oql_nextconstr(name, status);
  // Running out of objects is no error here: status stays 0 and the name alone tells the end, so a
  // loop must test the name.
  EXPECT_EQ(name, "end_of_storage");
  EXPECT_EQ(status, 0);

  oql_name_prefix_set("p_");
  oql_rewind();
  oql_nextconstr(name, status);
  EXPECT_EQ(name, "p_a");
}

TEST_F(ItemStreamTest, LocateConstrIgnoresCaseAndWraps) {
  bool found = false;
  // Leading blanks and case are ignored, so "  b" finds "object B"; the class item "b" of the
  // first object is no match.
  oql_locateconstr("  b", found);
  EXPECT_TRUE(found);
  EXPECT_TRUE(oql_last_is_object_item());
  EXPECT_EQ(next(), "c");
  oql_constr_start();
  EXPECT_EQ(next(), "end_of_object");

  // "a" lies before the reading position: the search wraps to the first item.
  oql_locateconstr("A", found);
  EXPECT_TRUE(found);
  EXPECT_EQ(next(), "b");
  oql_constr_start();
  EXPECT_EQ(next(), "// c0%&%");  // the comment that belongs to the object

  oql_locateconstr("zz", found);
  EXPECT_FALSE(found);
}

TEST_F(ItemStreamTest, ConstrStartOnTheFirstItemReturnsTheObjectItem) {
  ASSERT_EQ(oql_subset_parser("", "a b()", "string"), 0);
  std::string name;
  int status = -1;
  oql_nextconstr(name, status);
  EXPECT_EQ(name, "a");
  // The object item is item 0, with nothing in front of it, so stepping back ends on the object
  // item itself.
  oql_constr_start();
  EXPECT_EQ(next(), "object a");
}

// A value that reads "object <name>" is not the start of an object.
TEST_F(ItemStreamTest, ValueLookingLikeAnObjectItemIsNotAnObject) {
  // The values "object x" and "object" have the text of an object item; the searches must go from
  // a straight to c and must not find x.
  ASSERT_EQ(oql_subset_parser("", "a b (v: \"object x\", w: struct(f: \"object\"))%&%c d()", "string"), 0);
  std::string name;
  int status = -1;
  oql_nextconstr(name, status);
  EXPECT_EQ(name, "a");
  oql_nextconstr(name, status);
  EXPECT_EQ(name, "c");
  oql_nextconstr(name, status);
  EXPECT_EQ(name, "end_of_storage");
  bool found = true;
  oql_locateconstr("x", found);
  EXPECT_FALSE(found);
  oql_locateconstr("c", found);
  EXPECT_TRUE(found);
  EXPECT_EQ(next(), "d");
}

TEST(ItemStreamPrefix, PrefixToRefNames) {
  oql_name_prefix_set("pre_   ");
  std::string p;
  oql_name_prefix_get(p);
  EXPECT_EQ(p, "pre_");
  EXPECT_TRUE(oql_prefix_on_input());
  struct Row {
    std::string in, out;
  };
  // The prefix goes behind "ref(" in lower or upper case, matched as plain text, which is why
  // "sref(" takes it too. Trailing blanks are dropped. "ref(a" has five characters and stays as it
  // is; "ref(ab" has six and changes.
  const std::vector<Row> rows = {
      {"x ref(a) REF(b)", "x ref(pre_a) REF(pre_b)"},
      {"sref(a)", "sref(pre_a)"},
      {"abc ref(q)   ", "abc ref(pre_q)"},
      {"ref(", "ref("},
      {"ref(a", "ref(a"},  // shorter than six characters: unchanged
      {"ref(ab", "ref(pre_ab"},
      {"no refs here  ", "no refs here"},
      {"ref(ref(", "ref(pre_ref(pre_"},
  };
  for (const Row& r : rows) {
    std::string t = r.in;
    int status = -1;
    prefix_to_rv_names(t, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(t, r.out) << r.in;
  }
  oql_name_prefix_clear();
  oql_name_prefix_get(p);
  // A cleared prefix reads as one blank, not as an empty string, so oql_prefix_on_input is the
  // test for having none.
  EXPECT_EQ(p, " ");
  EXPECT_FALSE(oql_prefix_on_input());
}

TEST(ItemStreamStore, NumberItemsAndComments) {
  // Parsing an empty text leaves a stream with no items, so the list compared below holds just
  // what is stored here.
  ASSERT_EQ(oql_subset_parser("", "", "string"), 0);
  oql_store_in(42);
  oql_store_in(-7);
  oql_store_dp(1234.5);
  oql_store_dp(-0.001);
  oql_store_dp(0.0);
  // Numbers are 24 wide with a mantissa below one: 1234.5 is 0.12345 times ten to the 4th. For
  // 1e-120 the exponent is -119, and its three digits push out the letter D.
  oql_store_dp(1e-120);
  oql_comment_append("%&%");
  oql_store_comment();  // no comment began: nothing stored, buffer emptied
  oql_comment_append("// c");
  // Marks the buffered text as a comment. No further oql_store_comment call is needed: "// c" ends
  // up in the stream ahead of "name".
  oql_comment_begin();
  oql_store_cstr("Name  ", "LOCASE");
  std::string moved = "Kept  ";
  oql_store_pstr(moved);
  EXPECT_EQ(moved, "");
  EXPECT_EQ(oql_store_items(),
            (Items{"                      42", "                      -7", "  0.1234500000000000D+04",
                   " -0.1000000000000000D-02", "  0.0000000000000000D+00", "  0.1000000000000000-119", "// c",
                   "name", "Kept  "}));
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(oql_store_items()[i].size(), 24u);
  EXPECT_TRUE(is_comment_item("// x"));
  EXPECT_TRUE(is_comment_item("/* x"));
  EXPECT_TRUE(is_comment_item("%&%"));
  EXPECT_FALSE(is_comment_item("/ x"));
  EXPECT_FALSE(is_comment_item(""));
}

TEST(ItemStreamStore, WriteDumpsEveryItem) {
  const fs::path dir = fs::temp_directory_path() / ("vexil_objio_dump_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path old = fs::current_path();
  // oql_store_write puts OQL.OUT into the current directory, so the test moves to a directory of
  // its own, named after the process to keep parallel runs apart, and goes back before deleting
  // it.
  fs::current_path(dir);
  ASSERT_EQ(oql_subset_parser("", "a b (v: \"q\")", "string"), 0);
  std::string empty;
  oql_store_put(empty);
  EXPECT_EQ(oql_store_write(), 0);
  std::ifstream in(dir / "OQL.OUT");
  Items lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  fs::current_path(old);
  fs::remove_all(dir);
  EXPECT_EQ(lines, (Items{"object a", "b", "v", Q, "string", "q", "generic_end", "end_of_object", "EMPTY NODE !!!"}));
  const std::string dump = oql_store_dump();
  EXPECT_NE(dump.find("[object a]"), std::string::npos);
  EXPECT_NE(dump.find("EMPTY NODE !!!"), std::string::npos);
}

// A stream without any object item: the searches come back empty-handed and stop.
TEST(ItemStreamSearch, StreamWithoutObjects) {
  vexil::core::lsi_reset_state();
  // With no object item to stop on, a wrapping search could circle for ever. The second call
  // starts wherever the first one ended and has to stop as well.
  ASSERT_EQ(oql_subset_parser("", "// only a comment%&%", "string"), 0);
  bool found = true;
  oql_locateconstr("a", found);
  EXPECT_FALSE(found);
  oql_locateconstr("a", found);
  EXPECT_FALSE(found);
  std::string name;
  int status = -1;
  oql_rewind();
  oql_nextconstr(name, status);
  EXPECT_EQ(name, "end_of_storage");
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(oql_last_report().lines.empty());
}
