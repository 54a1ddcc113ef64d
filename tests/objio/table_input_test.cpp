// tests/objio/table_input_test.cpp — tables of integer, real and text cells:
// rows from the value count, comments and line markers, roll-back, expressions.
#include "reader_fixture.hpp"

#include "objio/table_input.hpp"

namespace vexil::objio::reader_test {
namespace {

using Lines = std::vector<std::string>;

class TableInput : public HolderTest {
 protected:
  const sequence_list& mesh() { return *tree_.nodes[index_of(tree_, "mesh")].list; }
  // Rows as texts "i r t".
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (const struct_element& row : mesh().struct_elements) {
      char buf[128];
      std::snprintf(buf, sizeof buf, "%d %g %s", row.nodes[0].generic.int_value,
                    row.nodes[1].generic.real_value, row.nodes[2].generic.text.c_str());
      out.push_back(buf);
    }
    return out;
  }
};

Items table(const Items& cells, int count = -1) {
  Items items{"mesh", "table_begin", std::to_string(count < 0 ? cells.size() : count)};
  items.insert(items.end(), cells.begin(), cells.end());
  items.push_back("table_end");
  return items;
}

TEST_F(TableInput, CellsFillRowsInOrder) {
  ASSERT_EQ(read_body(table({"1", "2.5", "a", kNewLineItem, "2", "1e3", "b c", kNewLineItem})), 0)
      << messages();
  EXPECT_EQ(rows(), (std::vector<std::string>{"1 2.5 a", "2 1000 b c"}));
  EXPECT_EQ(mesh().n, 2);
  const int at = index_of(tree_, "mesh");
  EXPECT_TRUE(tree_.write_back[at]);
  EXPECT_TRUE(tree_.given[at]);
  // Fewer rows replace the old ones exactly.
  ASSERT_EQ(read_body(table({"7", "0.5", "z"})), 0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"7 0.5 z"}));
  // Zero values: empty.
  ASSERT_EQ(read_body(table({})), 0);
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(mesh().n, 0);
  EXPECT_EQ(actual_seq_el(), 1);
}

TEST_F(TableInput, CommentsAndLineMarkers) {
  ASSERT_EQ(read_body({"mesh", "/* table */", "table_begin", "3", kNewLineItem, "/* on i */", "1",
                       kNewLineItem, "2", "/* a */", "/* on t */", kNewLineItem, "t", kNewLineItem,
                       kNewLineItem, "table_end"}),
            0)
      << messages();
  EXPECT_EQ(rows(), (std::vector<std::string>{"1 2 t"}));
  EXPECT_EQ(mesh().comment, "/* table */");
  EXPECT_EQ(mesh().struct_elements[0].nodes[0].comment, "/* on i */");
  EXPECT_EQ(mesh().struct_elements[0].nodes[1].comment, " ");
  EXPECT_EQ(mesh().struct_elements[0].nodes[2].comment, "/* on t */");
  // A new input without a comment gives the table a blank one.
  ASSERT_EQ(read_body(table({"1", "2", "t"})), 0);
  EXPECT_EQ(mesh().comment, " ");
  // A comment before "table_end" is not allowed.
  EXPECT_EQ(read_body({"mesh", "table_begin", "3", "1", "2", "t", "/* late */", "table_end"}), 1);
  EXPECT_EQ(lines_of(messages()), Lines{"ERROR: No end of table"});
}

TEST_F(TableInput, BadCellsKeepTheOldTable) {
  ASSERT_EQ(read_body(table({"1", "2", "a", "3", "4", "b"})), 0);
  const std::vector<std::string> old = rows();
  const struct {
    Items cells;
    Lines report;
  } bad[] = {
      {{"3.0", "1", "x"}, {"ERROR: Error in table", "ERROR: Expression error in table",
                           "ERROR: Expression evaluation failed"}},
      {{"1", "2", "x", "4", "1.2.3", "y"}, {"ERROR: Error in table", "ERROR: Expression error in table",
                                             "ERROR: Expression evaluation failed"}},
      {{"99999999999", "1", "x"}, {"ERROR: Error in table", "ERROR: Expression error in table",
                                   "ERROR: Expression evaluation failed"}},
  };
  for (const auto& row : bad) {
    EXPECT_EQ(read_body(table(row.cells)), 1);
    EXPECT_EQ(lines_of(messages()), row.report);
    EXPECT_EQ(rows(), old);
    EXPECT_EQ(actual_seq_el(), 1);
  }
  // The stream ends inside a row.
  EXPECT_EQ(read("h1", tree_, {"object h1", "holder", "mesh", "table_begin", "6", "1", "2"}), 1);
  EXPECT_EQ(lines_of(messages()),
            (Lines{"ERROR: No table data available", "ERROR: Expression evaluation failed"}));
  EXPECT_EQ(rows(), old);
  // No "table_begin", or no count: the old rows stay.
  EXPECT_EQ(read_body({"mesh", "string", "1", "generic_end"}), 1);
  EXPECT_EQ(lines_of(messages()), Lines{"ERROR: No table available"});
  EXPECT_EQ(rows(), old);
}

TEST_F(TableInput, ValueCountNotAMultipleOfTheColumns) {
  // 3 columns, 7 values: 2 rows; the seventh value stands where "table_end" belongs.
  EXPECT_EQ(read_body(table({"1", "2", "a", "3", "4", "b", "5"})), 1);
  EXPECT_EQ(lines_of(messages()), Lines{"ERROR: No end of table"});
  EXPECT_EQ(rows(), (std::vector<std::string>{"1 2 a", "3 4 b"}));
}

TEST_F(TableInput, LongCellTextsAreReadWhole) {
  const std::string long_real = "0.00000000000000000000000125";
  const std::string long_int = "00000000000000000000000000042";
  ASSERT_EQ(read_body(table({long_int, long_real, "x"})), 0) << messages();
  ASSERT_EQ(mesh().struct_elements.size(), 1u);
  EXPECT_EQ(mesh().struct_elements[0].nodes[0].generic.int_value, 42);
  EXPECT_EQ(mesh().struct_elements[0].nodes[1].generic.real_value, 1.25e-24);
}

TEST_F(TableInput, ExpressionCells) {
  variable("v", 2.0);
  const struct {
    std::string expression;
    int integer;
  } rows_[] = {{"1 v+0.7 v", 3}, {"1 -v-0.7 v", -3}, {"1 v+0.2 v", 2}, {"1 v+0.5 v", 3}};
  for (const auto& row : rows_) {
    ASSERT_EQ(read_body(table({"__expression " + row.expression, "__expression 1 v/4 v", "t"})), 0)
        << messages();
    const struct_element& cells = mesh().struct_elements.at(0);
    // Integer cells round to the nearest, as a scalar integer does.
    EXPECT_EQ(cells.nodes[0].generic.int_value, row.integer) << row.expression;
    EXPECT_EQ(cells.nodes[0].generic.expression, row.expression);
    EXPECT_EQ(cells.nodes[1].generic.real_value, 0.5);
    EXPECT_TRUE(tree_.given[index_of(tree_, "mesh")]);
  }
  // The variable is recorded under the column's member id.
  bool first = true;
  int number = 0, end = 0, attribute = 0;
  std::string cls;
  char kind = ' ';
  objman::om_get_references(obj_, "TO", first, number, cls, kind, end, nullptr, &attribute);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(cls, "real_variable");

  // (The registry records variables of real columns only; an integer column's
  // variable is refused with its own report, and the cell is still evaluated.)
  messages();
  // A variable not there yet: the cell stays open, the table is not given.
  ASSERT_EQ(read_body(table({"1", "__expression 1 w+1 w", "t"})), 0);
  EXPECT_FALSE(tree_.given[index_of(tree_, "mesh")]);
  EXPECT_EQ(mesh().struct_elements.at(0).nodes[1].generic.expression, "1 w+1 w");
  EXPECT_EQ(messages(), "");
  // A malformed expression fails the row.
  EXPECT_EQ(read_body(table({"__expression x v+1 v", "1", "t"})), 1);
  EXPECT_EQ(lines_of(messages()),
            Lines{"ERROR: Incorrect protocol: No. of variables format in object h1"});
}

}  // namespace
}  // namespace vexil::objio::reader_test
