// tests/objio/frontend_object_data_test.cpp — the front end's "get_channel" and
// "get_comment" answers, byte for byte against answers built here by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "classdef/idl_query.hpp"
#include "core/answer_sink.hpp"
#include "core/messages.hpp"
#include "objio/attribute_tree.hpp"
#include "objio/expression_attributes.hpp"
#include "objio/frontend_object_data.hpp"
#include "objio/object_reader.hpp"
#include "objman/obj_table.hpp"

namespace vexil::objio {
namespace {

using Bytes = std::vector<char>;

// An answer assembled by hand: 132-byte fields, doubles in host order, raw texts.
struct Answer {
  Bytes bytes;
  // Pads with blanks to exactly 132 bytes. The same resize would cut a longer text without notice,
  // so expected headers must fit the field.
  Answer& field(const std::string& text) {
    std::string f = text;
    f.resize(132, ' ');
    bytes.insert(bytes.end(), f.begin(), f.end());
    return *this;
  }
  // Appends the double's 8 bytes unchanged, with no separator or alignment. The comparison is
  // therefore of bit patterns: 0.0 and -0.0 would count as different answers.
  Answer& number(double v) {
    char b[8];
    std::memcpy(b, &v, 8);
    bytes.insert(bytes.end(), b, b + 8);
    return *this;
  }
  Answer& raw(const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  // A counted text is its length as a double, then the characters without padding: "mm" becomes
  // 2.0 and two bytes, 10 in all.
  Answer& text(const std::string& t) { return number(static_cast<double>(t.size())).raw(t); }
  // The second number stands where the length of an expression text would be, so 0.0 is an empty
  // expression.
  Answer& plain(double v) { return number(v).number(0.0); }  // value without expression
};

// Three blank-padded fields make 396 bytes, with the attribute name starting at byte 264.
std::string request(const std::string& attribute) {
  std::string r;
  for (const std::string& f : {std::string("get"), std::string("obj"), attribute}) {
    std::string p = f;
    p.resize(132, ' ');
    r += p;
  }
  return r;
}

// For kGenRealUnit the integer argument carries the kind of unit and the text carries the unit
// itself.
generic_element gen(int type, double real, const std::string& text = " ", int integer = 0) {
  generic_element g;
  g.type = type;
  g.real_value = real;
  g.int_value = integer;
  g.text = text;
  return g;
}

attribute_node node_of(const generic_element& g) {
  attribute_node n;
  n.node_kind = kNodeGeneric;
  n.generic = g;
  return n;
}

// Field names are made from the position (f0, f1, ...). The count n is stored apart from the
// vectors and has to agree with them.
struct_element struct_of(const std::vector<generic_element>& fields) {
  struct_element s;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    s.names.push_back("f" + std::to_string(i));
    s.nodes.push_back(node_of(fields[i]));
  }
  s.n = static_cast<int>(fields.size());
  return s;
}

// Grows the parallel vectors together so that one index serves them all, then updates n. In the
// answer header has_value decides between "defined" and "undefin", and write_back between "onn"
// and "off"; given stays false for every attribute here.
void add(object_structure& tree, const std::string& name, attribute_node node, bool has_value = true,
         bool write_back = true) {
  tree.names.push_back(name);
  tree.nodes.push_back(std::move(node));
  tree.given.push_back(false);
  tree.has_value.push_back(has_value);
  tree.write_back.push_back(write_back);
  tree.n = static_cast<int>(tree.names.size());
}

// Gives 4 for whatever name is asked, so d*2 would be 8, clearly apart from the 2.5 stored in
// "size".
int value_of_d(int /*obj_no*/, const std::string& /*name*/, double& value) {
  value = 4.0;
  return 0;
}

class ChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static local loads the class definitions once per process. Its status is checked again
    // in each test, so a failed load fails all of them and not just the first.
    static const int loaded =
        classdef::idl_parser(std::string(VEXIL_TEST_DATA) + "/objio/data/writer_classes.idl");
    ASSERT_EQ(loaded, 0);
    core::lsi_reset_state();
    objman::om_initialize_base();
    core::set_answer_sink(&sink_);
    core::chan_waiting_data = false;
    raw_data_clear();
    build_tree();
  }
  // The sink is a member of the fixture, so the global pointer to it must be dropped before the
  // fixture is destroyed. The value hook is cleared here too, since a test that installs it does
  // not remove it.
  void TearDown() override {
    core::set_answer_sink(nullptr);
    real_variable_value_hook_set(nullptr);
    raw_data_clear();
    core::chan_waiting_data = false;
  }
  // The order of the attributes matters: tests reach "size" as nodes[1], and "count" and "label"
  // by their positions 1 and 3, counted from one.
  void build_tree() {
    add(tree_, "count", node_of(gen(kGenInteger, 0.0, " ", -3)));
    generic_element size = gen(kGenReal, 2.5);
    // The text holds the number of variables, the formula and then the variable names.
    size.expression = "1 d*2 d";
    add(tree_, "size", node_of(size));
    add(tree_, "label", node_of(gen(kGenString, 0.0, "a b")), false, false);
    add(tree_, "base", node_of(gen(kGenReference, 0.0, "frame")), true, false);
    add(tree_, "gap", node_of(gen(kGenRealUnit, 1.5, "mm", kUnitLength)), false, true);
    attribute_node corner;
    corner.node_kind = kNodeStruct;
    corner.structure = std::make_unique<struct_element>(struct_of({gen(kGenReal, 1.0), gen(kGenString, 0, "x")}));
    add(tree_, "corner", std::move(corner));
    // Sequences: empty allowed, empty with a template, three generic elements, two structs.
    for (int k = 0; k < 4; ++k) {
      attribute_node q;
      q.node_kind = kNodeSequence;
      q.list = std::make_unique<sequence_list>();
      sequence_list& s = *q.list;
      // Kind 2 keeps its elements in struct_elements, kind 1 in generic_elements.
      s.element_kind = k == 3 ? 2 : 1;
      s.may_be_empty = k == 0;
      // No stored element has the value 9, so a 9 in the answer for seq1 can only come from the
      // template.
      s.generic_template = gen(kGenReal, 9.0);
      s.struct_template = struct_of({gen(kGenInteger, 0, " ", 5)});
      if (k == 2) s.generic_elements = {gen(kGenReal, 1.0), gen(kGenReal, 2.0), gen(kGenReal, 3.0)};
      if (k == 3) {
        s.struct_elements.push_back(struct_of({gen(kGenInteger, 0, " ", 1)}));
        s.struct_elements.push_back(struct_of({gen(kGenInteger, 0, " ", 2)}));
      }
      s.n = k == 2 ? 3 : k == 3 ? 2 : 0;
      add(tree_, "seq" + std::to_string(k), std::move(q));
    }
    attribute_node t;
    t.node_kind = kNodeTable;
    t.list = std::make_unique<sequence_list>();
    t.list->element_kind = 2;
    t.list->struct_template = struct_of({gen(kGenInteger, 0), gen(kGenString, 0)});
    for (int r = 0; r < 3; ++r)
      t.list->struct_elements.push_back(struct_of({gen(kGenInteger, 0, " ", r), gen(kGenString, 0, "r" + std::to_string(r))}));
    t.list->n = 3;
    add(tree_, "mesh", std::move(t));
  }
  // The answer to a request for the attribute; status out.
  Bytes ask(const std::string& attribute, int& status) {
    sink_.buffer.clear();
    copy_raw_data(request(attribute));
    status = object_chan_output("obj", tree_);
    EXPECT_FALSE(raw_data());  // the request is consumed
    return sink_.buffer;
  }

  core::BufferAnswerSink sink_;
  object_structure tree_;
};

TEST_F(ChannelTest, AnswersMatchHandBuiltBytes) {
  // Both words of each pair have the same length, "defined" and "undefin", "onn" and "off", so
  // every part of the header keeps its column.
  const std::string on = "answer defined output onn";
  struct Row {
    std::string attribute;
    Answer want;
  };
  std::vector<Row> rows;
  rows.push_back({"count", Answer().field(on).plain(-3.0)});
  // The trailing 0 says that the expression cannot be computed now, as no object d exists. It is
  // part of the counted text, which makes the length 9.
  rows.push_back({"size", Answer().field(on).number(2.5).text("1 d*2 d 0")});
  rows.push_back({"label", Answer().field("answer undefin output off").text("a b")});
  rows.push_back({"base", Answer().field("answer defined output off").text("frame")});
  rows.push_back({"gap", Answer().field("answer undefin output onn").number(1.5).text("mm").number(0.0)});
  rows.push_back({"corner", Answer().field(on).plain(1.0).text("x")});
  rows.push_back({"seq0", Answer().field(on).number(0.0)});
  // An empty sequence that may not be empty is answered as one element taken from the template,
  // whereas seq0 gives just the count 0.
  rows.push_back({"seq1", Answer().field(on).number(1.0).plain(9.0)});
  rows.push_back({"seq2", Answer().field(on).number(3.0).plain(1.0).plain(2.0).plain(3.0)});
  rows.push_back({"seq3", Answer().field(on).number(2.0).plain(1.0).plain(2.0)});
  // A table announces its cells, not its rows: 3 rows of 2 columns give 6.
  rows.push_back({"mesh", Answer().field(on).number(6.0).plain(0).text("r0").plain(1).text("r1").plain(2).text("r2")});
  for (const Row& row : rows) {
    int status = -9;
    EXPECT_EQ(ask(row.attribute, status), row.want.bytes) << row.attribute;
    EXPECT_EQ(status, 0) << row.attribute;
  }
}

TEST_F(ChannelTest, ExpressionComputableNow) {
  int d = 0;
  ASSERT_EQ(objman::om_new("d", "real_variable", 1, d), 0);
  objman::om_set_complete(d, true);
  real_variable_value_hook_set(&value_of_d);
  int status = -9;
  const Bytes got = ask("size", status);
  EXPECT_EQ(status, 0);
  // With d present and its value available the flag turns to 1, yet the number sent is still the
  // stored 2.5 and not the computed 8.
  EXPECT_EQ(got, Answer().field("answer defined output onn").number(2.5).text("1 d*2 d 1").bytes);
  // The stored value is not changed by the check.
  EXPECT_EQ(tree_.nodes[1].generic.real_value, 2.5);
}

TEST_F(ChannelTest, UnknownAttributesAndShortRequests) {
  int status = 0;
  EXPECT_TRUE(ask("Count", status).empty());  // names compare case-sensitively
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(ask("nothing", status).empty());
  EXPECT_EQ(status, 1);
  sink_.buffer.clear();
  // The 300 bytes keep 36 of the attribute field, enough for the whole name "count", so the
  // refusal is due to the length and not to an unknown name.
  copy_raw_data(request("count").substr(0, 300));
  EXPECT_EQ(object_chan_output("obj", tree_), 1);
  EXPECT_TRUE(sink_.buffer.empty());
  EXPECT_EQ(object_chan_output("obj", tree_), 1);  // no request at all
}

TEST_F(ChannelTest, FailingWritesGiveTheirStatus) {
  int status = 0;
  sink_.fail_writes = 1;  // the header
  EXPECT_TRUE(ask("count", status).empty());
  EXPECT_EQ(status, 11);
  sink_.fail_writes = 0;
  // The second element of a generic sequence fails: the third is still written.
  sink_.buffer.clear();
  copy_raw_data(request("seq2"));
  struct FailSecondValue : core::BufferAnswerSink {
    int calls = 0;
    int write(const void* data, std::size_t n) override {
      ++calls;
      // Element 2 stops at its failed value, so its expression length is not sent either. The
      // count already written stays 3 although two elements arrive.
      if (calls == 5) return 11;  // header, count, element 1 (value, expression), element 2
      return BufferAnswerSink::write(data, n);
    }
  } failing;
  core::set_answer_sink(&failing);
  EXPECT_EQ(object_chan_output("obj", tree_), 0);  // the last element's write succeeded
  EXPECT_EQ(failing.buffer,
            Answer().field("answer defined output onn").number(3.0).plain(1.0).plain(3.0).bytes);
  // The local sink is about to go out of scope, so the global pointer must not keep it.
  core::set_answer_sink(&sink_);
}

TEST_F(ChannelTest, CommentAnswers) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"%&%//word", "word"},
      {"ab*/", "ab"},
      {"", " "},
      {" ", " "},
      {"/*spare bracket*/%&%", "spare bracket%&%"},
      {"%&%/* x */%&%", " x %&%"},
      {"//a", "a"},
      {"/**/", " "}};
  for (const auto& [comment, text] : rows) {
    EXPECT_EQ(comment_answer_text(comment), text) << comment;
    object_structure tree;
    tree.comment = comment;
    sink_.buffer.clear();
    // Cleared in each round, so the flag found set below was set by this call.
    core::chan_waiting_data = false;
    object_get_comment(tree);
    // Unlike the texts in attribute answers, the comment follows its header without a length.
    EXPECT_EQ(sink_.buffer, Answer().field("answer").raw(text).bytes) << comment;
    EXPECT_TRUE(core::chan_waiting_data);
  }
}

TEST_F(ChannelTest, IsInitialized) {
  // Positions count from one, and those outside 1 to n give false. The result follows has_value:
  // "count" passes although its given flag is false, and "label" at position 3 was added without a
  // value.
  EXPECT_TRUE(is_initialized(tree_, 1));
  EXPECT_FALSE(is_initialized(tree_, 3));
  EXPECT_FALSE(is_initialized(tree_, 0));
  EXPECT_FALSE(is_initialized(tree_, tree_.n + 1));
}

}  // namespace
}  // namespace vexil::objio
