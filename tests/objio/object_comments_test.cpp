// tests/objio/object_comments_test.cpp — comments from the front end, object and
// argument texts, and the hand-over slot.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

#include "core/file_units.hpp"
#include "objio/attribute_tree.hpp"
#include "objio/item_stream.hpp"
#include "objio/object_comments.hpp"
#include "objio/object_parser.hpp"
#include "objio/object_reader.hpp"
#include "objio/object_writer.hpp"
#include "objio/writer_buffer.hpp"
#include "objman/obj_table.hpp"
#include "scratch_folder.hpp"

namespace vexil::objio {
namespace {

using Lines = std::vector<std::string>;

// Builds a generic object tree with one integer attribute, "count". The names, nodes and flag
// vectors run in parallel, one entry per attribute, and n must equal their length, so a second
// attribute would need an entry in each of them.
object_structure tree_with_count(int value) {
  object_structure tree;
  tree.kind = kTreeObject;
  attribute_node node;
  node.node_kind = kNodeGeneric;
  node.generic.type = kGenInteger;
  node.generic.int_value = value;
  tree.names = {"count"};
  tree.nodes.push_back(std::move(node));
  tree.given = {false};
  tree.has_value = {true};
  tree.write_back = {true};
  tree.n = 1;
  return tree;
}

// Deletes a file left by an earlier run before opening, so what is read back comes from this
// write. The unit is closed before the path is returned because callers read the file through a
// separate stream.
std::string write_file(object_structure& tree, const std::string& file) {
  const std::string path = test::scratch_file("comments_" + file);
  std::remove(path.c_str());
  int unit = 0, status = 0;
  core::kal_open_write(path, "FORMATTED", "UNKNOWN", unit, status, false, false, -100);
  EXPECT_EQ(status, 0);
  object_write("t", "holder", tree, unit);
  core::kal_close(unit);
  return path;
}

// A newline at the end of the file adds no empty last element, and a file that cannot be opened
// gives an empty vector.
Lines lines_of(const std::string& path) {
  Lines lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The 20 characters are 2 for the opening mark, 13 for the text, 2 for the closing mark and 3 for
// the "%&%" marker. In the file the marker becomes the line end, so the object heading moves to
// index 1.
TEST(ObjectComments, SetCommentFramesTheRawText) {
  object_structure tree = tree_with_count(1);
  copy_raw_data("spare bracket");
  object_set_comment(tree);
  EXPECT_EQ(tree.comment, "/*spare bracket*/%&%");
  EXPECT_EQ(tree.comment.size(), 20u);
  EXPECT_FALSE(raw_data());
  const Lines lines = lines_of(write_file(tree, "comment_spare.kob"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "/*spare bracket*/");
  EXPECT_EQ(lines[1], "t  holder  ");

  object_set_comment(tree);  // no raw data left
  EXPECT_EQ(tree.comment, "/**/%&%");
}

TEST(ObjectComments, RawTextCannotEndOpenOrSplitTheComment) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"a */ b", "/*a * / b*/%&%"},
      {"x/*y", "/*x/ *y*/%&%"},
      {"p%&%q", "/*p%& %q*/%&%"},
      {"/x", "/* /x*/%&%"},
      {"a/", "/*a/ */%&%"},
      {"*", "/***/%&%"},
      {"a%&%%&%b", "/*a%& %%& %b*/%&%"},
      {"// plain", "/* // plain*/%&%"}};
  for (const auto& [raw, comment] : rows) EXPECT_EQ(comment_from_raw(raw), comment) << raw;

  // Written and parsed again, the comment stays one comment and the object follows.
  const std::string raw = "end */ x = y ( %&% //z /* w /";
  // Mixes a closing mark, object-like text, a line marker, both opening marks and a trailing
  // slash. Any one of them left intact could end the comment early or change how the rest is read.
  object_structure tree = tree_with_count(9);
  copy_raw_data(raw);
  object_set_comment(tree);
  const std::string path = write_file(tree, "comment_hostile.kob");
  const Lines lines = lines_of(path);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "t  holder  ");
  const std::vector<std::string> object_items = {"object t", "holder", "count", "string",
                                                 "9", "generic_end", "end_of_object"};
  // File and memory text are read under different comment rules, so the same tree is parsed both
  // ways. One item more than the object's own proves that the comment was neither split nor partly
  // read as an object.
  for (const bool from_file : {true, false}) {
    std::string text;
    object_get_oql("t", "holder", tree, text);
    const int status = from_file ? oql_subset_parser(path, "", "file") : oql_subset_parser("", text, "string");
    ASSERT_EQ(status, 0) << from_file;
    std::vector<std::string> items = oql_store_items();
    ASSERT_EQ(items.size(), object_items.size() + 1) << from_file;
    EXPECT_TRUE(is_comment_item(items[0])) << items[0];
    EXPECT_EQ(std::vector<std::string>(items.begin() + 1, items.end()), object_items) << from_file;
  }
  oql_stream_reset();
}

// Deleting has to leave fewer than two characters, not necessarily an empty string; the written
// file then starts directly with the heading.
TEST(ObjectComments, CopyAndDeleteTheComment) {
  object_structure tree = tree_with_count(1);
  tree.comment = "// c%&%";
  std::string copy;
  object_get_pointer_comment(tree, copy);
  EXPECT_EQ(copy, "// c%&%");
  object_delete_pointer_comment(tree);
  EXPECT_LT(tree.comment.size(), 2u);
  EXPECT_EQ(lines_of(write_file(tree, "comment_deleted.kob"))[0], "t  holder  ");
}

// Both comments contain parentheses ahead of the real argument list. The arguments must therefore
// start at the list's own "(", not at the first one found in the text.
TEST(ObjectComments, ObjectTextAndArguments) {
  object_structure tree = tree_with_count(3);
  tree.comment = "%&%/* (not the list) */%&%";
  tree.nodes[0].comment = "// first (a)%&%";
  std::string text, args;
  object_get_oql("t", "holder", tree, text);
  EXPECT_EQ(text, "%&%/* (not the list) */%&%t  holder  // first (a)%&%(  count            : 3) ");
  object_get_args("t", "holder", tree, args);
  EXPECT_EQ(args, "(  count            : 3) ");
  // Each call starts the text buffer afresh.
  object_get_args("t", "holder", tree, args);
  // The buffer holds the whole object text, of which the arguments are the tail. Had the calls
  // appended to each other, the position would be a multiple of this size.
  EXPECT_EQ(text_buffer_pos(), text.size());
}

// A name that was looked up but never created still gets a positive handle. Fetching its data
// gives -1, a handle 50 further on gives 1, and in each failing case the caller's pointer keeps
// its old value.
TEST(ObjectComments, HandOverSlot) {
  objman::om_initialize_base();
  object_structure tree = tree_with_count(1);
  object_set_data(&tree);
  EXPECT_EQ(object_data_co(), &tree);

  object_structure* view = &tree;
  int ghost = 0;
  objman::om_get_no_create("not_yet_there", ghost);
  ASSERT_GT(ghost, 0);
  EXPECT_EQ(object_get_data(ghost, view), -1);
  EXPECT_EQ(view, &tree);
  EXPECT_EQ(object_get_data(ghost + 50, view), 1);
  EXPECT_EQ(view, &tree);
  EXPECT_NE(function_get_data(77, view), 0);
  EXPECT_EQ(view, &tree);
  // The slot holds the address of a local tree, so it is emptied before that tree goes out of
  // scope.
  object_set_data(nullptr);
}

// A comment line is stored so that "%&%" marks only line ends, and comes back
// as it was read; every line joined with the marker splits back into itself.
TEST(CommentLineEscape, MarkersInsideALineSurviveJoiningAndSplitting) {
  // Besides a plain marker, the rows hold cases that an escape could confuse: "x%&&%y" already
  // looks like an escaped marker, and "%&" at a line's end would form a marker one character early
  // once "%&%" is appended.
  const std::vector<std::string> lines = {
      "// a%&%b", "// x%&&%y", "%&", "%&%&%", "a%%&%", "&%b", "%", "", "%&&&", "plain"};
  std::string joined;
  for (const std::string& line : lines) {
    const std::string stored = comment_line_escape(line);
    EXPECT_EQ(comment_line_unescape(stored), line) << line;
    joined += stored + "%&%";
  }
  std::vector<std::string> split;
  // Each line was followed by a marker, so nothing remains after the last one, and an empty line
  // comes back as an empty element. Stepping by 3 passes the whole marker.
  for (std::size_t from = 0, mark; (mark = joined.find("%&%", from)) != std::string::npos;
       from = mark + 3)
    split.push_back(comment_line_unescape(joined.substr(from, mark - from)));
  EXPECT_EQ(split, lines);
  EXPECT_EQ(comment_line_escape("// a%&%b"), "// a%&&%b");
}

}  // namespace
}  // namespace vexil::objio
