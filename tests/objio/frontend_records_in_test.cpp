// Tests of the front-end attribute records read into attribute trees: every
// attribute kind from hand-built bytes, defaults and write-back, references,
// roll-back of sequences and tables, and records whose counts the bytes do not
// hold.
#include <algorithm>
#include <cmath>
#include <limits>

#include "objio/frontend_records_in.hpp"
#include "objio/object_reader.hpp"
#include "reader_fixture.hpp"

namespace vexil::objio::reader_test {
namespace {

// A record under construction: head, then numbers and texts.
struct Record {
  std::string bytes;
  explicit Record(const std::string& attribute, const std::string& target = " ")
      : bytes(chan_record_head("set_object", target, attribute)) {}
  Record& num(double v) {
    chan_append_number(bytes, v);
    return *this;
  }
  Record& text(const std::string& t) {
    chan_append_text(bytes, t);
    return *this;
  }
  Record& raw(const std::string& t) {
    bytes += t;
    return *this;
  }
};

// The objects an object refers to, in ascending number.
std::vector<int> targets_of(int obj) {
  std::vector<int> targets;
  int number = 0, end = 0;
  std::string cls;
  char kind = ' ';
  for (bool first = true;; first = false) {
    objman::om_get_references(obj, "TO", first, number, cls, kind, end);
    if (end != 0) break;
    targets.push_back(number);
  }
  std::sort(targets.begin(), targets.end());
  return targets;
}

// Records read into the tree of the holder h1.
class ChanInputTest : public HolderTest {
 protected:
  int set(const Record& r) {
    int status = 0;
    object_chan_input_record("h1", tree_, r.bytes, status);
    return status;
  }
  attribute_node& node(const std::string& name) {
    return tree_.nodes[static_cast<std::size_t>(find(name))];
  }
  int find(const std::string& name) {
    for (int i = 0; i < tree_.n; ++i)
      if (tree_.names[i] == name) return i;
    ADD_FAILURE() << name;
    return 0;
  }
};

TEST_F(ChanInputTest, ScalarsOfEveryType) {
  ASSERT_EQ(set(Record("count").num(2.5).num(0)), 0);
  EXPECT_EQ(node("count").generic.int_value, 3);  // halves away from zero
  ASSERT_EQ(set(Record("count").num(-2.5).num(0)), 0);
  EXPECT_EQ(node("count").generic.int_value, -3);
  ASSERT_EQ(set(Record("size").num(4.25).num(0)), 0);
  EXPECT_DOUBLE_EQ(node("size").generic.real_value, 4.25);
  ASSERT_EQ(set(Record("label").text("mirror")), 0);
  EXPECT_EQ(node("label").generic.text, "mirror");
  ASSERT_EQ(set(Record("length").num(7.5).text("cm").num(0)), 0);
  EXPECT_DOUBLE_EQ(node("length").generic.real_value, 7.5);
  EXPECT_EQ(node("length").generic.text, "cm");
  const int h = find("length");
  EXPECT_TRUE(tree_.given[h]);
  EXPECT_TRUE(tree_.has_value[h]);
  EXPECT_TRUE(tree_.write_back[h]);
  EXPECT_EQ(messages(), "");
}

TEST_F(ChanInputTest, DefaultValueKeepsDefaultAndNoWriteBack) {
  const int h = find("count");
  ASSERT_TRUE(node("count").generic.is_default);
  ASSERT_EQ(set(Record("count").num(2).num(0)), 0);  // the class default
  EXPECT_TRUE(node("count").generic.is_default);
  EXPECT_FALSE(tree_.write_back[h]);
  ASSERT_EQ(set(Record("count").num(5).num(0)), 0);
  EXPECT_FALSE(node("count").generic.is_default);
  EXPECT_TRUE(tree_.write_back[h]);
}

TEST_F(ChanInputTest, UpdateRecordChangesNothing) {
  int status = 1;
  object_chan_input_record("h1", tree_, "update_object", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(node("count").generic.int_value, 2);
}

TEST_F(ChanInputTest, ExpressionValueAndMissingVariable) {
  variable("r", 4.0);
  ASSERT_EQ(set(Record("size").num(0).text("1 2*r r")), 0);
  EXPECT_DOUBLE_EQ(node("size").generic.real_value, 8.0);
  EXPECT_EQ(node("size").generic.expression, "1 2*r r");
  EXPECT_TRUE(tree_.given[find("size")]);
  // An unknown variable: value 0, not given, still success.
  ASSERT_EQ(set(Record("count").num(9).text("1 3*q q")), 0);
  EXPECT_EQ(node("count").generic.int_value, 0);
  EXPECT_FALSE(tree_.given[find("count")]);
}

TEST_F(ChanInputTest, ReferencesReplacedAndAdded) {
  const int f1 = make("f1", "feed");
  const int f2 = make("f2", "feed");
  Record r("feeds");
  r.num(2).text("f1").text("f2");
  ASSERT_EQ(set(r), 0);
  ASSERT_EQ(node("feeds").list->n, 2);
  EXPECT_EQ(targets_of(obj_), (std::vector<int>{f1, f2}));
  // Count 0 empties the sequence and drops the references.
  ASSERT_EQ(set(Record("feeds").num(0)), 0);
  EXPECT_EQ(node("feeds").list->n, 0);
  EXPECT_TRUE(targets_of(obj_).empty());
}

TEST_F(ChanInputTest, IllegalReferenceMakesObjectIncomplete) {
  make("cs", "feed");  // base refers to coor_sys: a feed does not fit
  objman::om_set_complete(obj_, true);
  EXPECT_EQ(set(Record("base").text("cs")), 1);
  bool complete = true;
  objman::om_is_complete(obj_, complete);
  EXPECT_FALSE(complete);
  const std::string text = messages();
  EXPECT_NE(text.find("classes are incompatible"), std::string::npos) << text;
}

TEST_F(ChanInputTest, StructFieldsInOrder) {
  ASSERT_EQ(set(Record("corner").num(1).num(0).num(2).num(0).num(6.4).num(0)), 0);
  const struct_element& s = *node("corner").structure;
  EXPECT_DOUBLE_EQ(s.nodes[0].generic.real_value, 1.0);
  EXPECT_DOUBLE_EQ(s.nodes[1].generic.real_value, 2.0);
  EXPECT_EQ(s.nodes[2].generic.int_value, 6);
}

TEST_F(ChanInputTest, SequenceOfStructsAndRollBack) {
  ASSERT_EQ(set(Record("points").num(2).num(1.5).num(0).num(3).num(0).num(2.5).num(0).num(4).num(0)), 0);
  sequence_list& q = *node("points").list;
  ASSERT_EQ(q.n, 2);
  EXPECT_DOUBLE_EQ(q.struct_elements[1].nodes[0].generic.real_value, 2.5);
  EXPECT_EQ(q.struct_elements[1].nodes[1].generic.int_value, 4);
  // The second element's integer is not a number: the old two elements stay.
  messages();
  EXPECT_EQ(set(Record("points").num(2).num(9).num(0).num(9).num(0).num(9).num(0)
                    .num(std::numeric_limits<double>::quiet_NaN()).num(0)), 1);
  ASSERT_EQ(q.n, 2);
  EXPECT_DOUBLE_EQ(q.struct_elements[0].nodes[0].generic.real_value, 1.5);
  const std::string text = messages();
  EXPECT_NE(text.find("Missing or illegal input!"), std::string::npos) << text;
}

TEST_F(ChanInputTest, TableRowsFromCellCount) {
  // 7 cells on 3 columns: two rows are read, the seventh cell is not.
  Record r("mesh");
  r.num(7).num(1).num(0).num(0.5).num(0).text("a").num(2).num(0).num(1.5).num(0).text("b");
  ASSERT_EQ(set(r), 0);
  sequence_list& t = *node("mesh").list;
  ASSERT_EQ(t.n, 2);
  EXPECT_EQ(t.struct_elements[1].nodes[0].generic.int_value, 2);
  EXPECT_DOUBLE_EQ(t.struct_elements[1].nodes[1].generic.real_value, 1.5);
  EXPECT_EQ(t.struct_elements[1].nodes[2].generic.text, "b");
  EXPECT_TRUE(tree_.write_back[find("mesh")]);
}

// Records whose counts or lengths the bytes do not hold fail before anything
// is allocated, and leave the attribute as it was.
TEST_F(ChanInputTest, BadCountsFailWithoutAllocating) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    Record record;
  };
  const Case cases[] = {
      {"nan sequence count", Record("samples").num(nan)},
      {"huge sequence count", Record("samples").num(1e15).num(1).num(0)},
      {"count beyond bytes", Record("samples").num(3).num(1).num(0)},
      {"infinite table cells", Record("mesh").num(inf)},
      {"huge table cells", Record("mesh").num(3e9)},
      {"huge text length", Record("label").num(1e12).raw("abc")},
      {"text beyond bytes", Record("label").num(10).raw("abc")},
      {"nan text length", Record("label").num(nan).raw("abc")},
      {"expression beyond bytes", Record("size").num(1).num(50).raw("1 r")},
      {"nan integer", Record("count").num(nan).num(0)},
      {"missing number", Record("size").raw("1234")},
      {"short head", Record("size")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = c.record.bytes;
    if (std::string(c.what) == "short head") bytes.resize(300);
    const int before_samples = node("samples").list->n;
    int status = 0;
    object_chan_input_record("h1", tree_, bytes, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(node("samples").list->n, before_samples);
    EXPECT_EQ(node("label").generic.text, "dish");
    EXPECT_DOUBLE_EQ(node("size").generic.real_value, 1.5);
    EXPECT_EQ(node("count").generic.int_value, 2);
  }
  EXPECT_EQ(node("mesh").list->n, 0);
}

TEST_F(ChanInputTest, TableWithoutColumnsIsRefused) {
  sequence_list& t = *node("mesh").list;
  t.struct_template.nodes.clear();
  t.struct_template.names.clear();
  t.struct_template.n = 0;
  EXPECT_EQ(set(Record("mesh").num(4)), 1);
  EXPECT_EQ(t.n, 0);
}

TEST_F(ChanInputTest, UnknownAttributeAndForeignTarget) {
  EXPECT_EQ(set(Record("nonsense").num(1)), 1);
  EXPECT_NE(messages().find("Invalid attribute name"), std::string::npos);
  // A record meant for another object is never applied to this one.
  EXPECT_EQ(set(Record("size", "h2").num(9).num(0)), 1);
  EXPECT_DOUBLE_EQ(node("size").generic.real_value, 1.5);
  EXPECT_EQ(set(Record("size", "h1").num(9).num(0)), 0);
  EXPECT_DOUBLE_EQ(node("size").generic.real_value, 9.0);
  // A get request left behind carries no value.
  Record get("size", "h1");
  get.bytes.replace(0, 10, "get_object");
  EXPECT_EQ(set(get.num(4).num(0)), 1);
  EXPECT_DOUBLE_EQ(node("size").generic.real_value, 9.0);
}

// Through object_input: the pending record is consumed, so a refused one never
// reaches the next object read.
TEST_F(ChanInputTest, PendingRecordConsumedOnce) {
  objio_install_chan_input();
  copy_raw_data(Record("size").num(3).num(0).bytes);
  ASSERT_EQ(object_input("h1", tree_), 0);
  EXPECT_DOUBLE_EQ(node("size").generic.real_value, 3.0);
  EXPECT_FALSE(raw_data());
  copy_raw_data(Record("nonsense").num(3).bytes);
  EXPECT_NE(object_input("h1", tree_), 0);
  EXPECT_FALSE(raw_data());
  object_chan_input_hook_set(nullptr);
}

}  // namespace
}  // namespace vexil::objio::reader_test
