// Tests of the attribute setters: values, texts, units and expressions stored
// through the front-end input, sequences and tables by count, one element of a
// sequence of structs replaced, refusals that leave the buffer and tree alone.
#include <cstring>

#include "objio/attribute_setters.hpp"
#include "objio/char_buffer.hpp"
#include "reader_fixture.hpp"

namespace vexil::objio::reader_test {
namespace {

// Values put into the tree of the holder h1.
class SetterTest : public HolderTest {
 protected:
  // Finds a node by exact name. A missing name records a failure and returns the first node, so
  // the test goes on with a valid reference as long as the tree is not empty.
  attribute_node& node(const std::string& name) {
    for (int i = 0; i < tree_.n; ++i)
      if (tree_.names[i] == name) return tree_.nodes[i];
    ADD_FAILURE() << name;
    return tree_.nodes[0];
  }
  // A missing name gives false, the same as a flag that is not set, so a check for true fails in
  // both cases.
  bool write_back(const std::string& name) {
    for (int i = 0; i < tree_.n; ++i)
      if (tree_.names[i] == name) return tree_.write_back[i];
    return false;
  }
};

TEST_F(SetterTest, GenericValuesOfEveryType) {
  // The status starts at 1 so that the 0 checked after the first call must have been written by
  // the setter.
  int status = 1;
  node("size").generic.expression = "1 2*r r";
  put_gen_att("h1", tree_, "size", 2.0, "ignored", status);
  ASSERT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(node("size").generic.real_value, 2.0);
  EXPECT_TRUE(node("size").generic.expression.empty());  // the old expression is dropped
  // The number is rounded to the nearest integer: 6.6 becomes 7, where truncation would give 6.
  put_gen_att("h1", tree_, "count", 6.6, " ", status);
  EXPECT_EQ(node("count").generic.int_value, 7);
  put_gen_att("h1", tree_, "label", 0.0, "   ", status);
  EXPECT_EQ(node("label").generic.text, " ");  // a blank text is one blank
  put_gen_att("h1", tree_, "label", 0.0, "reflector   ", status);
  EXPECT_EQ(node("label").generic.text, "reflector");
  // The number and unit are stored as given, without conversion to SI; that is left to the
  // getters.
  put_gen_att("h1", tree_, "length", 3.5, "cm", status);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(node("length").generic.real_value, 3.5);
  EXPECT_EQ(node("length").generic.text, "cm");
  EXPECT_TRUE(write_back("length"));
  variable("r", 1.25);
  const std::string expression = "1 4*r r";
  // With an expression the number passed is overridden: r is 1.25, so 4*r stores 5.0 and not the
  // 0.0 argument.
  put_gen_att("h1", tree_, "size", 0.0, " ", status, &expression);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(node("size").generic.real_value, 5.0);
  EXPECT_EQ(messages(), "");
}

TEST_F(SetterTest, SequencesByCount) {
  int status = 1;
  put_seq_att("h1", tree_, "samples", {1, 2, 3}, {"", "", ""}, 3, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(node("samples").list->n, 3);
  EXPECT_DOUBLE_EQ(node("samples").list->generic_elements[2].real_value, 3.0);
  // More elements than values: refused, nothing changed.
  put_seq_att("h1", tree_, "samples", {7, 8, 9}, {"", "", ""}, 4, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(node("samples").list->n, 3);
  EXPECT_DOUBLE_EQ(node("samples").list->generic_elements[0].real_value, 1.0);
  // A count of 0 is a valid request and empties the sequence, in contrast to the refused call
  // above.
  put_seq_att("h1", tree_, "samples", {}, {}, 0, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(node("samples").list->n, 0);
  // A struct: one entry per field.
  put_seq_att("h1", tree_, "corner", {4, 5, 6}, {"", "", ""}, 3, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(node("corner").structure->nodes[2].generic.int_value, 6);
  // The struct has three fields, so a count of 2 is refused instead of setting the first two.
  put_seq_att("h1", tree_, "corner", {4, 5}, {"", ""}, 2, status);
  EXPECT_EQ(status, 1);
}

TEST_F(SetterTest, StructSequenceBuiltElementByElementAndOneReplaced) {
  int status = 1;
  for (int e = 1; e <= 3; ++e) {
    // The two flags mark the first and last element. The total of 3 is passed with every call, and
    // the elements must be sent in order between the flags.
    put_seq_seq_att("h1", tree_, "points", {0.5 * e, 0.0}, {"", ""}, e == 1, e == 3, 3, status);
    ASSERT_EQ(status, 0) << e;
  }
  // The reference is taken once and used after the sequence has been rebuilt, so the setters must
  // refill the same list object.
  sequence_list& q = *node("points").list;
  ASSERT_EQ(q.n, 3);
  for (int e = 1; e <= 3; ++e)
    put_seq_seq_att("h1", tree_, "points", {0.0 + e, 10.0 * e}, {"", ""}, e == 1, e == 3, 3, status);
  // The index counts from 1, so 2 replaces struct_elements[1] and its neighbours keep 1, 10 and 3,
  // 30.
  put_seq_seq_elem("h1", tree_, "points", 2, {-1.0, -2.0}, {"", ""}, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(q.n, 3);
  EXPECT_DOUBLE_EQ(q.struct_elements[0].nodes[0].generic.real_value, 1.0);
  EXPECT_EQ(q.struct_elements[0].nodes[1].generic.int_value, 10);
  EXPECT_DOUBLE_EQ(q.struct_elements[1].nodes[0].generic.real_value, -1.0);
  EXPECT_EQ(q.struct_elements[1].nodes[1].generic.int_value, -2);
  EXPECT_EQ(q.struct_elements[2].nodes[1].generic.int_value, 30);
}

TEST_F(SetterTest, TableRowCarriesCellCount) {
  int status = 1;
  put_seq_seq_att("h1", tree_, "mesh", {1, 0.5, 0}, {"", "", "a"}, true, false, 2, status);
  ASSERT_EQ(status, 0);
  // The record holds the cell count (rows times columns) right after the head.
  double cells = 0;
  // The head is three fields of 132 characters, so the data starts at 3 * 132 = 396. The read has
  // to come before the next setter call, which composes a new record in the same buffer.
  std::memcpy(&cells, char_buf_text().data() + 396, 8);
  // Two rows of three columns give 6, although this call carries just the three cells of the first
  // row.
  EXPECT_DOUBLE_EQ(cells, 6.0);
  put_seq_seq_att("h1", tree_, "mesh", {2, 1.5, 0}, {"", "", "b"}, false, true, 2, status);
  ASSERT_EQ(status, 0);
  sequence_list& t = *node("mesh").list;
  ASSERT_EQ(t.n, 2);
  EXPECT_EQ(t.struct_elements[1].nodes[2].generic.text, "b");
  put_seq_seq_elem("h1", tree_, "mesh", 1, {9, 9.5, 0}, {"", "", "z"}, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(t.struct_elements[0].nodes[0].generic.int_value, 9);
  // The second row keeps its text, which shows that replacing row 1 does not rebuild the table.
  EXPECT_EQ(t.struct_elements[1].nodes[2].generic.text, "b");
}

std::string num(double v) {
  // Gives the eight bytes of a double as they lie in memory, so the expected records follow the
  // byte order of the machine running the test.
  std::string s(8, ' ');
  std::memcpy(s.data(), &v, 8);
  return s;
}

// The records the setters compose, byte for byte: the blank request and target,
// the attribute name padded to 132, then the value data.
TEST_F(SetterTest, RecordsAreByteExact) {
  struct Row {
    const char* attribute;
    std::vector<double> values;
    std::vector<std::string> texts;
    std::vector<std::string> expressions;
    int count;
    std::string data;
  };
  // A number is followed by the length of its expression, 0 if blank; "1 2*r r  " is trimmed and
  // gives 7. A text is preceded by its length, and an empty one is sent as one blank of length 1.
  // A unit stands between number and expression length. Sequences start with their element count
  // and tables with their cell count, while a struct has no count. For "points", the 4 is the
  // announced total, though only one element follows.
  const Row rows[] = {
      {"count", {4}, {"x"}, {" "}, 1, num(4) + num(0)},
      {"size", {2.5}, {""}, {"1 2*r r  "}, 1, num(2.5) + num(7) + "1 2*r r"},
      {"label", {0}, {"dish  "}, {" "}, 1, num(4) + "dish"},
      {"label", {0}, {""}, {" "}, 1, num(1) + " "},
      {"base", {0}, {"cs1"}, {" "}, 1, num(3) + "cs1"},
      {"length", {1.5}, {"cm"}, {" "}, 1, num(1.5) + num(2) + "cm" + num(0)},
      {"corner", {1, 2, 3}, {"", "", ""}, {"", "", ""}, 3,
       num(1) + num(0) + num(2) + num(0) + num(3) + num(0)},
      {"samples", {1, 2}, {"", ""}, {"", ""}, 2, num(2) + num(1) + num(0) + num(2) + num(0)},
      {"feeds", {0}, {"f1"}, {""}, 1, num(1) + num(2) + "f1"},
      {"points", {0.5, 7}, {"", ""}, {"", ""}, 4, num(4) + num(0.5) + num(0) + num(7) + num(0)},
      {"mesh", {1, 0.5, 0}, {"", "", "ab"}, {"", "", ""}, 2,
       num(6) + num(1) + num(0) + num(0.5) + num(0) + num(2) + "ab"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.attribute);
    int status = 1;
    // The first flag is set and the last is not, so the "points" and "mesh" records hold the
    // leading count and one element.
    put_any_att("h1", tree_, r.attribute, r.values, r.texts, true, false, r.count, status,
                &r.expressions);
    ASSERT_EQ(status, 0);
    std::string name = r.attribute;
    name.resize(132, ' ');
    // The whole buffer is compared, so each call must start a new record; anything left from the
    // previous row would fail here. The 264 blanks are the two 132-character fields before the
    // name.
    EXPECT_EQ(std::string(char_buf_text()), std::string(264, ' ') + name + r.data);
  }
}

TEST_F(SetterTest, MissingAttributeTouchesNothing) {
  char_buf_init();
  // The marker text lets the check below show that the lookup fails before the buffer is cleared
  // or written.
  add_string_buf("kept", 4);
  int status = 0;
  put_any_att("h1", tree_, "nonsense", {1}, {""}, true, true, 1, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(char_buf_text(), "kept");
  // This setter reports an unknown attribute through the status alone, whereas the element setter
  // called next also issues a message.
  EXPECT_EQ(messages(), "");
  put_seq_seq_elem("h1", tree_, "nonsense", 1, {1}, {""}, status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(messages().find("Attribute not found"), std::string::npos);
  put_seq_seq_elem("h1", tree_, "size", 1, {1}, {""}, status);
  EXPECT_NE(messages().find("Wrong type of attribute"), std::string::npos);
}

}  // namespace
}  // namespace vexil::objio::reader_test
