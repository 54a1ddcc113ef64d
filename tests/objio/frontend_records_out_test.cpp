// Tests of the answer writers against hand-built bytes: numbers with their
// expression part, evaluable or not, texts of length 0, structs, sequences that
// may or may not be empty, and a failing write.
#include <cstring>

#include "core/answer_sink.hpp"
#include "objio/frontend_object_data.hpp"
#include "objio/frontend_records_in.hpp"
#include "objio/frontend_records_out.hpp"
#include "reader_fixture.hpp"

namespace vexil::objio::reader_test {
namespace {

// Expected numbers are formatted by chan_append_number, which also builds the input record of the
// table test, so the tests pin the order and count of the fields rather than how a number is
// spelled.
std::string num(double v) {
  std::string s;
  chan_append_number(s, v);
  return s;
}

class ChanOutputTest : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    // The sink is a member of the fixture, so TearDown has to unregister it before the fixture
    // goes away; a later answer would otherwise be written through a dangling pointer.
    core::set_answer_sink(&sink_);
    tree_ = tree_of("holder");
  }
  void TearDown() override {
    core::set_answer_sink(nullptr);
    ReaderTest::TearDown();
  }
  // Hands over what was written since the last call and empties the sink, so each expectation sees
  // just the bytes of its own step.
  std::string bytes() {
    std::string out(sink_.buffer.begin(), sink_.buffer.end());
    sink_.buffer.clear();
    return out;
  }
  attribute_node& node(const std::string& name) {
    for (int i = 0; i < tree_.n; ++i)
      if (tree_.names[i] == name) return tree_.nodes[i];
    ADD_FAILURE() << name;
    return tree_.nodes[0];
  }
  core::BufferAnswerSink sink_;
  object_structure tree_;
};

TEST_F(ChanOutputTest, NumbersAndExpressionParts) {
  generic_element& count = node("count").generic;
  count.int_value = 5;
  ASSERT_EQ(gen_chan_output(count), 0);
  EXPECT_EQ(bytes(), num(5) + num(0));

  generic_element& size = node("size").generic;
  size.real_value = 2.0;
  size.expression = "1 2*r r";  // 7 characters
  const int r = variable("r", 1.0);
  int status = 1;
  ASSERT_EQ(chan_add_expression(size, status), 0);
  EXPECT_EQ(bytes(), num(9) + "1 2*r r 1");
  objman::om_set_complete(r, false);
  ASSERT_EQ(chan_add_expression(size, status), 0);
  EXPECT_EQ(bytes(), num(9) + "1 2*r r 0");
  EXPECT_EQ(messages(), "");  // evaluation reports are off
}

TEST_F(ChanOutputTest, TextsAndStructs) {
  generic_element& label = node("label").generic;
  label.text.clear();
  ASSERT_EQ(gen_chan_output(label), 0);
  EXPECT_EQ(bytes(), num(0));
  int status = 1;
  ASSERT_EQ(struct_chan_output(*node("corner").structure, status), 0);
  EXPECT_EQ(bytes(), num(1.5) + num(0) + num(2.5) + num(0) + num(4) + num(0));
  generic_element bad;
  bad.type = 9;
  // Type 9 is refused with 1, and nothing may reach the sink.
  EXPECT_EQ(gen_chan_output(bad), 1);
  EXPECT_EQ(bytes(), "");
}

TEST_F(ChanOutputTest, SequencesEmptyOrWithTemplate) {
  int status = 1;
  // "levels" may not be empty: count 1 and the template (integer 1).
  ASSERT_EQ(node("levels").list->n, 0);
  ASSERT_EQ(seq_chan_output(*node("levels").list, status), 0);
  EXPECT_EQ(bytes(), num(1) + num(1) + num(0));
  // "samples" may be empty: count 0 and nothing else.
  ASSERT_EQ(seq_chan_output(*node("samples").list, status), 0);
  EXPECT_EQ(bytes(), num(0));
  // "points" (structs, not empty): the struct template's fields.
  ASSERT_EQ(seq_chan_output(*node("points").list, status), 0);
  EXPECT_EQ(bytes(), num(1) + num(0) + num(0) + num(7) + num(0));
}

TEST_F(ChanOutputTest, TableAnswerCarriesTheCellCount) {
  make("h1", "holder");
  std::string record = chan_record_head("set_object", "h1", "mesh");
  // Two rows of three cells, two numbers and a text, give the count 6. Each number is followed by
  // a 0 for no expression, and the second row ends in an empty text.
  chan_append_number(record, 6);
  for (int r = 1; r <= 2; ++r) {
    chan_append_number(record, r);
    chan_append_number(record, 0);
    chan_append_number(record, 0.5 * r);
    chan_append_number(record, 0);
    chan_append_text(record, r == 1 ? "a" : "");
  }
  int status = 1;
  object_chan_input_record("h1", tree_, record, status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(table_chan_output(*node("mesh").list), 0);
  // The answer has to repeat the record from offset 396 on, because the table was filled from that
  // same record.
  EXPECT_EQ(bytes(), record.substr(396));
}

TEST_F(ChanOutputTest, FailingWriteStopsTheAnswer) {
  sink_.fail_writes = 1;
  int status = 0;
  EXPECT_EQ(seq_chan_output(*node("levels").list, status), 11);
  EXPECT_EQ(status, 11);
}

// What the input reads back is what the output wrote.
TEST_F(ChanOutputTest, OutputReadsBackThroughInput) {
  make("h1", "holder");
  int status = 1;
  std::string record = chan_record_head("set_object", "h1", "corner");
  node("corner").structure->nodes[0].generic.real_value = 8.5;
  ASSERT_EQ(struct_chan_output(*node("corner").structure, status), 0);
  record += bytes();
  object_structure other = tree_of("holder");
  object_chan_input_record("h1", other, record, status);
  ASSERT_EQ(status, 0);
  // node() does not search this second tree, so corner is reached by its position; a member added
  // ahead of it in the class shifts the index.
  EXPECT_DOUBLE_EQ(other.nodes[6].structure->nodes[0].generic.real_value, 8.5);
}

}  // namespace
}  // namespace vexil::objio::reader_test
