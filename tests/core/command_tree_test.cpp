// Tests of the command tree: building from command-definition records, ring
// order of children, word matching, the command listing and the file loader.
#include "core/command_tree.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/messages.hpp"

namespace vexil::core {
namespace {

// Builds command trees from lists of records or from definition files, then checks their shape,
// their listings and their word lookup. Nodes are plain integers with 0 for no node, and the
// helpers walk from a root through child and sister links. The tree is state shared by free
// functions, so tests that expect exact node counts or indices call tree_init first, directly or
// through tree_of. The file tests write a definition to a temporary directory, open it on a unit
// and hand that unit to the loader, or print a listing to a unit and read it back.
std::string word_of(int node) { return trim(tnode_info_val(node)); }

// Words of the children of node in ring order.
std::vector<std::string> children(int node) {
  // The sisters form a closed ring, so the walk ends when it meets the first child again and not
  // at a zero link. A leaf has child 0 and must return before the loop, because the do-while
  // visits a node before it tests anything.
  std::vector<std::string> out;
  const int first = tnode_child_val(node);
  if (first == 0) return out;
  int n = first;
  do {
    out.push_back(word_of(n));
    n = tnode_sister_val(n);
  } while (n != first);
  return out;
}

int child_named(int parent, const std::string& word) {
  // tnode_ischild writes the full matched word back into its argument, so it gets a copy and the
  // caller's text stays as it was. The last argument asks for an exact match; without it "READ"
  // could select READ_ALL.
  std::string w = word;
  int child = 0, found = 0;
  return tnode_ischild(parent, w, child, found, true) ? child : 0;
}

// A listing line: the word in 19 columns, then the kind.
std::string entry(const std::string& word, bool nesting) {
  // Both kind texts are 14 characters long, so an entry has 33 characters in either case. The word
  // must have at most 19 characters: the subtraction is unsigned and would wrap to a huge count
  // for a longer one.
  return word + std::string(19 - word.size(), ' ') + (nesting ? "(Nesting Loop)" : "  (Final Data)");
}

int tree_of(const std::vector<std::string>& records) {
  // The reset comes before tree_make so that nodes of an earlier test are not counted and the root
  // gets index 1 again.
  tree_init();
  const int root = tree_make("VEXIL");
  for (const std::string& r : records) cui_tree_add_record(root, r);
  return root;
}

// A record is added as a path from the root, and a leading word that is already there is reused.
// The three records hold seven words, but COMMAND is stored once, which leaves six nodes plus the
// root. The two OBJECT nodes stay separate because their parents differ.
TEST(CommandTree, RecordsSharingLeadingWordsShareNodes) {
  const int root = tree_of({"COMMAND OBJECT", "COMMAND FUNCTION", "FILES READ OBJECT"});
  EXPECT_EQ(children(root), (std::vector<std::string>{"COMMAND", "FILES"}));
  const int command = child_named(root, "COMMAND");
  EXPECT_EQ(children(command), (std::vector<std::string>{"OBJECT", "FUNCTION"}));
  EXPECT_EQ(tnode_child_val(child_named(command, "OBJECT")), 0);
  const int files = child_named(root, "FILES");
  EXPECT_EQ(children(files), (std::vector<std::string>{"READ"}));
  const int read = child_named(files, "READ");
  EXPECT_EQ(children(read), (std::vector<std::string>{"OBJECT"}));
  EXPECT_EQ(tnode_parent_val(read), files);
  // The root is its own parent, so a climb through the parents has to stop on that equality and
  // not on 0.
  EXPECT_EQ(tnode_parent_val(root), root);
  EXPECT_EQ(tree_nodes_in_use(), 7);
}

TEST(CommandTree, RingOrderIsFirstThenNewestBackToSecond) {
  const int root = tree_of({"BROWSE A", "BROWSE B", "BROWSE C", "BROWSE D"});
  const int browse = child_named(root, "BROWSE");
  // A new child goes in directly after the first one: A, then A B, then A C B, then A D C B. With
  // up to two children this looks like insertion order, so it takes at least three to show the
  // rule.
  EXPECT_EQ(children(browse), (std::vector<std::string>{"A", "D", "C", "B"}));
  const std::vector<std::string> listing = tnode_listing_lines(browse);
  // Three heading lines come before the entries, so the four children fill indices 3 to 6.
  ASSERT_EQ(listing.size(), 7u);
  EXPECT_EQ(listing[3], entry("A", false));
  EXPECT_EQ(trim(listing[4]).substr(0, 1), "D");
  EXPECT_EQ(trim(listing[5]).substr(0, 1), "C");
  EXPECT_EQ(trim(listing[6]).substr(0, 1), "B");
}

TEST(CommandTree, RecordFormsAndMarkers) {
  // Lower case, indented "#" (not a comment), comments, empty records.
  const int root = tree_of({"files read object", "# a comment", "", "  # text",
                            "HIDDENCMD <no_display>", "HIDDENCMD SUB", "CUI_MODE",
                            "DATA_MODE X", "FILES\tTYPE"});
  const int files = child_named(root, "FILES");
  ASSERT_NE(files, 0);
  EXPECT_NE(child_named(child_named(files, "READ"), "OBJECT"), 0);
  EXPECT_NE(child_named(files, "TYPE"), 0);  // TAB separates words
  // A "#" in the first column drops the whole record, while an indented one is an ordinary word.
  // So "  # text" gives a node "#" with the child TEXT, and "# a comment" leaves no node A at the
  // root.
  const int hash = child_named(root, "#");
  ASSERT_NE(hash, 0);
  EXPECT_NE(child_named(hash, "TEXT"), 0);
  EXPECT_EQ(child_named(root, "A"), 0);

  const int hidden = child_named(root, "HIDDENCMD");
  ASSERT_NE(hidden, 0);
  EXPECT_FALSE(tnode_display_val(hidden));
  EXPECT_TRUE(tnode_display_val(child_named(hidden, "SUB")));

  // The lines are joined so that one search covers the whole listing. CUI_MODE and DATA_MODE must
  // be absent from it although their records carry no <no_display> marker.
  std::string listed;
  for (const std::string& l : tnode_listing_lines(root)) listed += l + "\n";
  EXPECT_EQ(listed.find("HIDDENCMD"), std::string::npos);
  EXPECT_EQ(listed.find("CUI_MODE"), std::string::npos);
  EXPECT_EQ(listed.find("DATA_MODE"), std::string::npos);
  EXPECT_NE(listed.find(entry("FILES", true)), std::string::npos);
  EXPECT_NE(listed.find(entry("#", true)), std::string::npos);
}

TEST(CommandTree, LongWordsAreCutAndListedBy19Characters) {
  // The word has 86 characters. The node keeps the first 80, which drops five L and the X, and the
  // listing shows the first 19 of those. The alphabet is likewise listed up to S, its 19th letter.
  const std::string long_word = std::string(85, 'L') + "X";
  const int root = tree_of({long_word, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"});
  const int first = tnode_child_val(root);
  EXPECT_EQ(tnode_info_val(first), std::string(80, 'L'));
  const std::vector<std::string> listing = tnode_listing_lines(root);
  ASSERT_EQ(listing.size(), 5u);
  EXPECT_EQ(listing[0], std::string(78, '-'));
  EXPECT_EQ(listing[1], std::string(30, ' ') + "Available Commands");
  EXPECT_EQ(listing[3], std::string(19, 'L') + "  (Final Data)");
  EXPECT_EQ(listing[4], "ABCDEFGHIJKLMNOPQRS  (Final Data)");
}

TEST(CommandTree, ExactAndBeginningOfWordLookup) {
  // The ring order is READ_ALL, WRITE, READ. An exact search for READ passes over READ_ALL, but a
  // search by beginning stops there, so the complete word READ still selects READ_ALL.
  const int root = tree_of({"READ_ALL", "READ", "WRITE"});
  struct Case {
    std::string typed;
    bool exact;
    std::string expected;  // "" = no match
  } cases[] = {
      {"READ", true, "READ"},       {"READ", false, "READ_ALL"},  // first in ring order
      {"RE", false, "READ_ALL"},    {"W", false, "WRITE"},
      {"WRITE", true, "WRITE"},     {"WR", true, ""},
      {"X", false, ""},             {"READX", false, ""},
  };
  for (const Case& c : cases) {
    std::string word = c.typed;
    // The outputs start at -1, a value no result uses, so the zeros expected after a miss must
    // have been written by the call.
    int child = -1, found = -1;
    const bool hit = tnode_ischild(root, word, child, found, c.exact);
    EXPECT_EQ(hit, !c.expected.empty()) << c.typed;
    if (hit) {
      EXPECT_EQ(trim(word), c.expected) << c.typed;
      // After a hit the typed word is replaced by the full one, padded with blanks to 80
      // characters. After a miss it is left alone, so a caller can still quote what was typed.
      EXPECT_EQ(word.size(), 80u);
      EXPECT_EQ(found, 1);
      EXPECT_EQ(word_of(child), c.expected);
    } else {
      EXPECT_EQ(child, 0);
      EXPECT_EQ(found, 0);
      EXPECT_EQ(word, c.typed);
    }
  }
  std::string w = "READ";
  int child = 0, found = 0;
  EXPECT_FALSE(tnode_ischild(child_named(root, "WRITE"), w, child, found));  // a leaf
}

TEST(CommandTree, InsertRejectsNodesNotInUse) {
  tree_init();
  EXPECT_FALSE(tree_exists());
  // Inserting below a node that is not in use returns 0 and takes no node: the root made
  // afterwards still gets index 1 and its first child index 2.
  EXPECT_EQ(tnode_insert(0, "X"), 0);
  EXPECT_EQ(tnode_insert(5, "X"), 0);
  const int root = tree_make("VEXIL");
  EXPECT_TRUE(tree_exists());
  EXPECT_EQ(root, 1);
  EXPECT_TRUE(tree_empty(root));
  EXPECT_EQ(tnode_insert(root, "X"), 2);
  EXPECT_FALSE(tree_empty(root));
}

TEST(CommandTree, PathsBeyondTheFirstPoolAreKept) {
  tree_init();
  const int root = tree_make("VEXIL");
  for (int i = 0; i < 150; ++i) cui_tree_add_record(root, "CMD" + std::to_string(i) + " SUB");
  // 150 records of two words each, none with a shared first word, give 300 nodes, and the root
  // makes 301.
  EXPECT_EQ(tree_nodes_in_use(), 301);
  const int last = child_named(root, "CMD149");
  ASSERT_NE(last, 0);
  EXPECT_NE(child_named(last, "SUB"), 0);
}

TEST(CommandTree, AppendMatchesByBeginningAndMakesTheTree) {
  tree_init();
  // A root of 0 asks the first append to make the tree, and the new root comes back through the
  // argument. The second append then adds to that same tree.
  int root = 0;
  kal_cui_append_command(root, "customize lsi threshold", "VEXIL");
  ASSERT_NE(root, 0);
  EXPECT_EQ(word_of(root), "VEXIL");
  // Unlike cui_tree_add_record, which keeps READ and READ_ALL as separate nodes, an append accepts
  // the beginning of an existing word. CUST therefore goes below CUSTOMIZE and makes no node of
  // its own.
  kal_cui_append_command(root, "CUST LSI FATAL ENABLE", "VEXIL");
  EXPECT_EQ(children(root), (std::vector<std::string>{"CUSTOMIZE"}));  // CUST matched
  const int lsi = child_named(child_named(root, "CUSTOMIZE"), "LSI");
  EXPECT_EQ(children(lsi), (std::vector<std::string>{"THRESHOLD", "FATAL"}));
}

class CommandTreeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name make the directory unique, so test runs at the same time do
    // not remove each other's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("vexil_tree_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    // The stream is a temporary that closes at the end of this statement, so the text is complete
    // on disk before a loader opens the path.
    std::ofstream(path) << text;
    return path;
  }
  std::string read(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::path dir_;
};

TEST_F(CommandTreeFile, LoaderReadsToTheEndAndClosesTheFile) {
  // The last record has no line end.
  const std::string path = write("t.cmd", "# comment\nFILES READ OBJECT\n\nFILES WRITE ALL\nQUIT");
  int unit = -1, status = -1;
  kal_open_read(path, "formatted", unit, status);
  ASSERT_EQ(status, 0);
  const int root = kal_cui_load_commands(unit, "VEXIL");
  // The loader takes over the unit and closes it, which is why the test has no kal_close of its
  // own after a load.
  EXPECT_FALSE(kal_unit_is_open(unit));
  EXPECT_EQ(word_of(root), "VEXIL");
  EXPECT_EQ(children(root), (std::vector<std::string>{"FILES", "QUIT"}));
  EXPECT_EQ(children(child_named(root, "FILES")), (std::vector<std::string>{"READ", "WRITE"}));
}

// Files written by other editors build the same tree: the CR of CR LF line
// ends and a byte-order mark at the start are not part of the words (they
// were: the last word of every line ended in CR, so QUIT could not end a run,
// and the mark went into the first word).
TEST_F(CommandTreeFile, LineEndsAndByteOrderMarkOfOtherEditors) {
  // These three bytes are the UTF-8 form of the mark.
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* what;
    std::string start, end;  // put before the file, at the end of each line
    const char* first_line;
    std::vector<std::string> top;  // the words of the first level
  } cases[] = {
      {"CR LF", "", "\r\n", "QUIT", {"QUIT", "FILES"}},
      {"byte-order mark", bom, "\n", "QUIT", {"QUIT", "FILES"}},
      {"byte-order mark, CR LF", bom, "\r\n", "QUIT", {"QUIT", "FILES"}},
      {"byte-order mark before a comment", bom, "\r\n", "# comment", {"FILES", "QUIT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = c.start;
    for (const char* line : {c.first_line, "FILES READ OBJECT", "FILES WRITE ALL", "QUIT"})
      text += std::string(line) + c.end;
    const std::string path = write("t.cmd", text);
    // This check takes the path and works on the same text before it is opened on a unit, so both
    // ways of reading a definition must cope with the mark and the CR.
    EXPECT_TRUE(cui_definition_has_command(path, "QUIT"));
    int unit = -1, status = -1;
    kal_open_read(path, "formatted", unit, status);
    ASSERT_EQ(status, 0);
    const int root = kal_cui_load_commands(unit, "VEXIL");
    EXPECT_EQ(children(root), c.top);
    const int files = child_named(root, "FILES");
    EXPECT_EQ(children(files), (std::vector<std::string>{"READ", "WRITE"}));
    EXPECT_EQ(children(child_named(files, "READ")), (std::vector<std::string>{"OBJECT"}));
    EXPECT_NE(child_named(child_named(files, "WRITE"), "ALL"), 0);
  }
}

TEST_F(CommandTreeFile, ListingOnAFileUnit) {
  const int root = tree_of({"FILES READ", "QUIT"});
  const std::string path = (dir_ / "list.txt").string();
  int unit = -1, status = -1;
  kal_open_write(path, "formatted", "UNKNOWN", unit, status, false, false, -100);
  ASSERT_EQ(status, 0);
  tnode_print_childs(root, unit);
  // Printing a leaf adds nothing, not even the heading, so the expected text holds the root's
  // listing alone.
  tnode_print_childs(child_named(child_named(root, "FILES"), "READ"), unit);  // a leaf: nothing
  // The unit is closed first so that everything printed is in the file when it is read back.
  kal_close(unit);
  // The printed rules and entries have one blank more in front than the strings of
  // tnode_listing_lines, while the heading keeps its 30 blanks.
  const std::string expected = " " + std::string(78, '-') + "\n" + std::string(30, ' ') +
                               "Available Commands\n " + std::string(78, '-') +
                               "\n " + entry("FILES", true) + "\n " + entry("QUIT", false) + "\n";
  EXPECT_EQ(read(path), expected);
}

TEST_F(CommandTreeFile, ShippedDefinitionFileBuildsEveryLevel) {
  const std::string path = std::string(VEXIL_SOURCE_DIR) + "/data/vexil.cmd";
  int unit = -1, status = -1;
  kal_open_read(path, "formatted", unit, status);
  ASSERT_EQ(status, 0);
  const int root = kal_cui_load_commands(unit, "VEXIL");
  // The shipped definition has to fit into a single pool, although larger trees are kept as well.
  EXPECT_LE(tree_nodes_in_use(), kTreePoolSize);
  // A typed word selects the first word in ring order that it begins: the
  // order of the file makes these words win.
  struct Case {
    // Both lists must have the same length, since one index runs through them.
    std::vector<std::string> typed;
    std::vector<std::string> expected;
  } cases[] = {
      {{"FI", "RE", "OB"}, {"FILES", "READ", "OBJECT"}},
      {{"Q"}, {"QUIT"}},
      {{"C"}, {"COMMAND"}},
      {{"COMP"}, {"COMPUTE"}},
      {{"B", "GHOSTS"}, {"BROWSE", "GHOSTS"}},
      {{"BROWSE", "CHANGED"}, {"BROWSE", "CHANGED"}},
      {{"FILES", "WRITE", "CMF"}, {"FILES", "WRITE", "CMF"}},
      {{"FILES", "WRITE", "A"}, {"FILES", "WRITE", "ALL"}},
      {{"PRG_CONFIG", "SHOW", "PROGRAM_NAME"}, {"PRG_CONFIG", "SHOW", "PROGRAM_NAME"}},
      {{"SYSTEM"}, {"SYSTEM"}},
      {{"STOP"}, {"STOP"}},
  };
  for (const Case& c : cases) {
    int node = root;
    for (size_t i = 0; i < c.typed.size(); ++i) {
      std::string w = c.typed[i];
      int child = 0, found = 0;
      // The assertion ends the test on a miss, because the child would then be 0 and the next step
      // would start from no node. No match mode is passed here, so the default search by beginning
      // applies.
      ASSERT_TRUE(tnode_ischild(node, w, child, found)) << c.typed[i];
      EXPECT_EQ(trim(w), c.expected[i]);
      node = child;
    }
  }
}

}  // namespace
}  // namespace vexil::core
