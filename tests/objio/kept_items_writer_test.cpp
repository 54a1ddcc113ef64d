// tests/objio/kept_items_writer_test.cpp — kept foreign attributes written back
// from their item texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objio/attribute_tree.hpp"
#include "objio/item_stream.hpp"
#include "objio/kept_items_writer.hpp"
#include "objio/object_comments.hpp"
#include "objio/object_parser.hpp"
#include "objio/writer_buffer.hpp"

namespace vexil::objio {
namespace {

using Items = std::vector<std::string>;

// Writes every kept attribute of the items into the text buffer, "|" between them.
std::string written(const Items& items) {
  kept_item_list list;
  list.items = items;
  // Text left from an earlier call would lead this result, so the buffer is dropped before it is
  // set up. The flush at the end moves pending text to where text_buffer() can return it.
  write_buf_discard();
  init_buf();
  shadow_write_start(list);
  bool first = true;
  // Each pass has to use up items, or the loop would not end. Attributes follow each other in the
  // list without a separator item.
  while (shadow_items_left()) {
    if (!first) write_buf("|", kWriteToTextBuffer);
    first = false;
    shadow_attribute_write(kWriteToTextBuffer);
  }
  flush_buf(kWriteToTextBuffer);
  return std::string(text_buffer());
}

// Counts are right-justified in 24 characters, as the item stream stores its numbers: count(3) is
// 23 blanks and "3".
std::string count(int n) {
  std::string s = std::to_string(n);
  return std::string(24 - s.size(), ' ') + s;
}

TEST(KeptItemsWriter, ValueForms) {
  struct Row {
    Items items;
    std::string text;
  };
  // Names are padded so that the colon lands in column 19; the 20 characters of
  // a_rather_long_name_x push it along, with one blank kept before it. A value is quoted where
  // plain text would be read differently, such as "a b" or the word table. Counts are not written.
  // Sequences of plain values stay tight, while those of structs are spread out like tables. A
  // comment item keeps its place, before the name or before the value.
  const std::vector<Row> rows = {
      {{"colour", "string", "7", "generic_end"}, " colour           :  7"},
      {{"gap", "string", "2.5", "mm", "generic_end"}, " gap              :  2.5 mm"},
      {{"big", "string", "1.0E+03", "generic_end"}, " big              :  \"1.0E+03\""},
      {{"s", "string", "abc", "generic_end"}, " s                :  abc"},
      {{"s", "string", "a b", "generic_end"}, " s                :  \"a b\""},
      {{"s", "string", "table", "generic_end"}, " s                :  \"table\""},
      // The item after "string" is the value, also where it begins like a comment.
      {{"s", "string", "//x", "generic_end"}, " s                :  \"//x\""},
      {{"s", "string", "%&%", "generic_end"}, " s                :  \"%&%\""},
      {{"p", "struct_begin", "x", "string", "/*y", "generic_end", "struct_end"},
       " p                :  struct(x: \"/*y\")"},
      {{"r", "reference", "frame", "generic_end"}, " r                :  ref(frame)"},
      {{"a_rather_long_name_x", "string", "1", "generic_end"}, " a_rather_long_name_x :  1"},
      {{"q", "sequence_begin", count(3), "string", "1", "generic_end", "string", "2", "generic_end",
        "string", "3", "generic_end", "sequence_end"},
       " q                :  sequence(1,2,3)"},
      {{"p", "struct_begin", "x", "string", "3", "generic_end", "struct_end"},
       " p                :  struct(x: 3)"},
      {{"p", "struct_begin", "x", "string", "3", "generic_end", "r", "reference", "f", "generic_end",
        "struct_end"},
       " p                :  struct(x: 3,r: ref(f))"},
      {{"e", "struct_begin", "struct_end"}, " e                :  struct()"},
      {{"t", "table_begin", count(4), "1", "2", kNewLineItem, "3", "a b", kNewLineItem, "table_end"},
       " t                :  table    (    1  2    3  \"a b\"    )"},
      {{"ss", "sequence_begin", count(2), "struct_begin", "x", "string", "1", "generic_end",
        "struct_end", "struct_begin", "x", "string", "2", "generic_end", "struct_end", "sequence_end"},
       " ss               :  sequence    (    struct(x: 1),    struct(x: 2)    )"},
      {{"//c%&%", "n", "string", "1", "generic_end"}, "//c%&% n                :  1"},
      {{"n", "/* c */", "string", "1", "generic_end"}, " n                :  /* c */1"},
      {{"a", "string", "1", "generic_end", "b", "reference", " ", "generic_end"},
       " a                :  1| b                :  ref()"},
  };
  for (const Row& row : rows) EXPECT_EQ(written(row.items), row.text) << row.items[0];
}

TEST(KeptItemsWriter, ListsEndingEarlyStop) {
  // The reader closes every value; a list cut short still ends the writing.
  EXPECT_EQ(written({"n", "string", "1"}), " n                :  1");
  // The writer closes what it has opened even when the value is missing: the bracket of the struct
  // still comes, straight after "x: ".
  EXPECT_EQ(written({"p", "struct_begin", "x"}), " p                :  struct(x: )");
  EXPECT_EQ(written({"t", "table_begin", count(4), "1"}), " t                :  table    (    1    )");
  EXPECT_EQ(written({"n"}), " n                :  ");
}

TEST(KeptItemsWriter, TableRowsRunTogetherInTheTextBuffer) {
  kept_item_list list;
  // Each kNewLineItem ends a row. Cells of a row stand two blanks apart, while a row begins after
  // four, which is all that shows the break here.
  list.items = {"t", "table_begin", count(4), "1", "2", kNewLineItem, "3", "4", kNewLineItem, "table_end"};
  // The text buffer holds no line separators: the rows follow each other.
  write_buf_discard();
  init_buf();
  shadow_write_start(list);
  shadow_attribute_write(kWriteToTextBuffer);
  flush_buf(kWriteToTextBuffer);
  EXPECT_EQ(std::string(text_buffer()), " t                :  table    (    1  2    3  4    )");
}

}  // namespace
}  // namespace vexil::objio

namespace vexil::objio {
namespace {

// The attribute items of the one object of the text, as the reader keeps them
// (quoted-value markers passed over).
std::vector<std::string> parsed_attribute_items(const std::string& text, bool& ok) {
  ok = oql_subset_parser("", text, "string") == 0;
  std::vector<std::string> items;
  if (!ok) return items;
  const std::vector<std::string> all = oql_store_items();
  // Skips the object and class items in front and "end_of_object" behind: "o c (a: 7)" gives a,
  // string, 7, generic_end. This holds for one object with no comment ahead of it. Writing the
  // bound as i + 1 keeps the unsigned size from wrapping when the stream is empty.
  for (std::size_t i = 2; i + 1 < all.size(); ++i)
    if (all[i] != kQuotedMarker) items.push_back(all[i]);
  return items;
}

TEST(KeptItemsWriter, EveryKeptFormParsesBackToTheSameItems) {
  const std::string source =
      "o c (a: 7, b: 2.5 mm, c: \"1.0E+03\", d: \"a b\", e: ref(frame), f: ref(),"
      " g: sequence(1, \"x y\", ref(q)), h: struct(x: 3, r: ref(f), u: 1 mm),"
      " i: sequence(struct(x: 1), struct(x: 2, y: \"p%&%q\")), j: sequence(),"
      " k: table(1 2 \"a b\" 4), l: struct(t: table(1 2)), m: sequence(table(1 2), table(3)),"
      " n: \"a//b\", o: \"x/*y\")";
  bool ok = false;
  const std::vector<std::string> items = parsed_attribute_items(source, ok);
  ASSERT_TRUE(ok);
  // An empty list would equal itself after the round trip and prove nothing.
  ASSERT_FALSE(items.empty());
  // written() separates the attributes with "|"; the object text needs ",".
  std::string object_text = "o c (" + written(items) + ")";
  // The exchange touches the whole text, values included, so no value in the source may contain
  // "|".
  for (char& ch : object_text)
    if (ch == '|') ch = ',';
  const std::vector<std::string> again = parsed_attribute_items(object_text, ok);
  ASSERT_TRUE(ok) << object_text;
  EXPECT_EQ(again, items) << object_text;
  oql_stream_reset();
}

}  // namespace
}  // namespace vexil::objio
