// tests/objio/expression_attributes_test.cpp — expressions over real variables:
// evaluation, quiet stops over missing variables, failure reports, references,
// and re-evaluation of a tree when a variable changes.
#include "reader_fixture.hpp"

#include "objio/expression_attributes.hpp"
#include "objio/object_comments.hpp"
#include "objman/message_routing.hpp"

namespace vexil::objio::reader_test {
namespace {

using Lines = std::vector<std::string>;

// A reference ties a variable to the attribute whose expression names it; the tests below watch
// such references appear on reading and vanish when a plain value replaces the expression.
class ExpressionAttributes : public HolderTest {
 protected:
  // Real-variable references of the object under member id.
  std::vector<int> variable_refs(int member) { return references_under(member, "real_variable"); }
};

// A record is the number of variables, the expression without blanks, then the variable names, all
// separated by blanks: "2 a*b a b" multiplies a by b.
generic_element real_with(const std::string& record) {
  generic_element value;
  value.type = kGenReal;
  value.expression = record;
  return value;
}

TEST_F(ExpressionAttributes, Evaluation) {
  variable("a", 1.5);
  variable("b", -2.0);
  const int ghost = make("g", "real_variable");  // created, not complete
  (void)ghost;
  // The evaluator is not passed an owner; the " in object h1" of its reports comes from these two
  // settings.
  actual_object_set(kTreeObject, obj_);
  current_obj_name_set("h1");
  // Status and computed are separate answers: 0 with computed false is a quiet stop, 1 is a
  // failure with a report. Names match regardless of case, so "2 A+b a b" gives 1.5 - 2.0 = -0.5.
  const struct {
    std::string record;
    int status;
    bool computed;
    double value;
    std::string report;
  } rows[] = {
      {"0 3.5", 0, true, 3.5, ""},
      {"1 2*a a", 0, true, 3.0, ""},
      {"2 a*b a b", 0, true, -3.0, ""},
      {"2 A+b a b", 0, true, -0.5, ""},
      // Missing, incomplete or unknown variables stop quietly.
      {"2 a+nowhere a nowhere", 0, false, 0.0, ""},
      {"1 g+1 g", 0, false, 0.0, ""},
      {"", 1, false, 0.0, "ERROR: Missing number or expression in object h1"},
      {"1", 1, false, 0.0, "ERROR: Missing number or expression in object h1"},
      {"x a a", 1, false, 0.0, "ERROR: Incorrect protocol: No. of variables format in object h1"},
      {"1 max(a,1) a", 1, false, 0.0, "ERROR: Expression error: ',' not allowed in object h1"},
      // Fewer names than counted: a malformed record, not a read past its end.
      {"3 a+b a b", 1, false, 0.0, "ERROR: Incorrect protocol: No. of variables format in object h1"},
  };
  for (const auto& row : rows) {
    // The three outputs start with values no row expects, so a row passes only if the call writes
    // them all. That includes the 0.0 returned when nothing was computed.
    double value = -1.0;
    bool computed = !row.computed;
    int status = -1;
    expression_evaluate(real_with(row.record), value, computed, status);
    EXPECT_EQ(status, row.status) << row.record;
    EXPECT_EQ(computed, row.computed) << row.record;
    EXPECT_DOUBLE_EQ(value, row.value) << row.record;
    const Lines lines = lines_of(messages());
    EXPECT_EQ(lines.empty() ? "" : lines[0], row.report) << row.record;
    // Reading the error flag also clears it: the first read reports this row's failure, the second
    // must already be false.
    EXPECT_EQ(objio_exprx_error_get(), row.status != 0) << row.record;
    EXPECT_FALSE(objio_exprx_error_get());
  }
  // An interpreter error names the expression's owner.
  double value = 0;
  bool computed = false;
  int status = 0;
  expression_evaluate(real_with("1 a+ a"), value, computed, status);
  EXPECT_EQ(status, 1);
  const Lines lines = lines_of(messages());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("ERROR: Expression error: ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" in object h1"), std::string::npos);
  // Silent: the flag, no message.
  expression_evaluate(real_with("x"), value, computed, status, 0, false);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(messages(), "");
  // With messages off, the status and this flag are the only traces of the failure.
  EXPECT_TRUE(objio_exprx_error_get());
}

// An interpreter error without detail is replaced by one that names the
// expression; an error that names the failing text is kept as it is.
TEST_F(ExpressionAttributes, InterpreterErrorsNameTheExpression) {
  variable("a", 1.5);
  actual_object_set(kTreeObject, obj_);
  current_obj_name_set("h1");
  const struct {
    std::string record;
    std::string report;
  } rows[] = {
      {"1 a+ a", "ERROR: Expression error: Unknown or illegal input:  a+ in object h1"},
      {"0 Y+1", "ERROR: Expression error: Unknown or illegal input:  Y+1 in object h1"},
      {"0 2#3", "ERROR: Expression error: Unknown input: #3 in object h1"},
      {"0 1+2+", "ERROR: Expression error: Unknown operator: + in object h1"},
      // The message is cut to 80 characters, the expression with it.
      {"0 " + std::string(70, '1') + "+",
       "ERROR: Expression error: Unknown or illegal input:  " + std::string(35, '1') +
           " in object h1"},
  };
  // In the last row, "Expression error: " (18) and "Unknown or illegal input:  " (27) leave 80 -
  // 45 = 35 characters for the expression. The leading "ERROR: " and the owner's name are added
  // outside that limit.
  for (const auto& row : rows) {
    double value = 0;
    // Starts true, so the failing call must clear it.
    bool computed = true;
    int status = 0;
    expression_evaluate(real_with(row.record), value, computed, status);
    EXPECT_EQ(status, 1) << row.record;
    EXPECT_FALSE(computed) << row.record;
    const Lines lines = lines_of(messages());
    ASSERT_FALSE(lines.empty()) << row.record;
    EXPECT_EQ(lines[0], row.report) << row.record;
  }
}

TEST_F(ExpressionAttributes, VariableValueComesFromItsClassModule) {
  // No test hook: the value is the first attribute of the tree that the
  // real_variable class hands over for "get_object_data".
  real_variable_value_hook_set(nullptr);
  int n = 0;
  ASSERT_EQ(objman::om_message(n, "rv", "real_variable", "create", 'O'), 0) << messages();
  ASSERT_GT(n, 0);
  // The "set" message takes its attributes from this stream, so the stream has to be filled before
  // each such message.
  set_stream(object_items("rv", "real_variable", scalar("value", "2.5")));
  ASSERT_EQ(objman::om_message(n, "rv", "real_variable", "set", 'O'), 0) << messages();
  actual_object_set(kTreeObject, obj_);
  current_obj_name_set("h1");
  double value = 0;
  bool computed = false;
  int status = 1;
  expression_evaluate(real_with("1 rv*2 rv"), value, computed, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(computed);
  // The stored 2.5 doubled; halves and small integers are exact in binary, so plain equality is
  // enough.
  EXPECT_EQ(value, 5.0);
}

TEST_F(ExpressionAttributes, VariableChangeReachesItsUsers) {
  // Variable b is an expression over variable a; a new value of a is pushed to b.
  real_variable_value_hook_set(nullptr);
  // The number is passed by reference because "create" returns the new object's number through it,
  // and later messages need that number.
  auto send = [&](const std::string& name, const std::string& message, int& n) {
    return objman::om_message(n, name, "real_variable", message, 'O');
  };
  int a = 0, b = 0;
  ASSERT_EQ(send("a", "create", a), 0);
  set_stream(object_items("a", "real_variable", scalar("value", "2")));
  ASSERT_EQ(send("a", "set", a), 0) << messages();
  ASSERT_EQ(send("b", "create", b), 0);
  set_stream(object_items("b", "real_variable", scalar("value", "__expression 1 a*2 a")));
  ASSERT_EQ(send("b", "set", b), 0) << messages();
  // Returns -1.0 when no tree can be had, a value none of the checks expects. Otherwise it reads
  // the first attribute, which holds the variable's value.
  auto value_of = [](int n) {
    object_structure* view = nullptr;
    if (object_get_data(n, view) != 0 || view == nullptr) return -1.0;
    return view->nodes[0].generic.real_value;
  };
  EXPECT_EQ(value_of(b), 4.0);
  set_stream(object_items("a", "real_variable", scalar("value", "3.5")));
  // Only a receives a message. That b moves from 2 * 2 = 4 to 3.5 * 2 = 7 shows that the "set" of
  // a re-evaluates its users before returning.
  ASSERT_EQ(send("a", "set", a), 0) << messages();
  EXPECT_EQ(value_of(b), 7.0);
  EXPECT_TRUE(objio_input_flag());
  bool complete = false;
  // Being re-evaluated must not cost b its complete state, since an incomplete variable would
  // quietly stop the expressions that use it.
  objman::om_is_complete(b, complete);
  EXPECT_TRUE(complete);
}

TEST_F(ExpressionAttributes, OwnerOfACommand) {
  int c = 0;
  // Reports about a command give its number instead of its name, hence the c in the expected text.
  ASSERT_EQ(objman::om_new_fnci("cmd7", "configure", 1, c), 0);
  actual_object_set(kTreeCommand, c);
  current_obj_name_set("cmd7");
  double value = 0;
  bool computed = false;
  int status = 0;
  expression_evaluate(real_with("x"), value, computed, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(lines_of(messages()),
            Lines{"ERROR: Incorrect protocol: No. of variables format in command no. " +
                  std::to_string(c)});
  // No command has this name, so no number can be found and the report falls back to its short
  // form.
  current_obj_name_set("not_a_command");
  expression_evaluate(real_with("x"), value, computed, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(lines_of(messages()),
            Lines{"ERROR: Incorrect protocol: No. of variables format in command!"});
}

TEST_F(ExpressionAttributes, ReadOverAVariableAndReevaluated) {
  const int v = variable("v", 2.7);
  // References are looked up by the attribute's member id, whereas the flags of the tree go by the
  // attribute's index; the two numbers are not interchangeable.
  const int count = member_id("holder", "count");
  const int at = index_of(tree_, "count");
  ASSERT_EQ(read_body(scalar("count", "__expression 1 v v")), 0) << messages();
  // Integers round to the nearest on the first reading ...
  EXPECT_EQ(gen(tree_, "count").int_value, 3);
  EXPECT_EQ(gen(tree_, "count").expression, "1 v v");
  EXPECT_TRUE(tree_.given[at]);
  EXPECT_TRUE(tree_.write_back[at]);
  EXPECT_EQ(variable_refs(count), std::vector<int>{v});

  // ... and on every re-evaluation: the same value stays 3, not 2.
  bool all = false;
  int status = 1;
  // Cleared by hand, so that finding it set again is the work of the re-evaluation.
  tree_.given[at] = false;
  object_expression("h1", tree_, all, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(all);
  EXPECT_EQ(gen(tree_, "count").int_value, 3);
  EXPECT_TRUE(tree_.given[at]);
  // Halves round away from zero: 2.5 becomes 3, where rounding to even would give 2, and -2.7
  // becomes -3, where truncation would give -2.
  const struct {
    double value;
    int stored;
  } changes[] = {{-2.7, -3}, {2.5, 3}, {2.4, 2}, {3.0, 3}};
  for (const auto& change : changes) {
    // Changing the table sends no message, so nothing is pushed to the users and the tree must be
    // re-evaluated explicitly.
    variable_values()[v] = change.value;
    object_expression("h1", tree_, all, status);
    EXPECT_EQ(gen(tree_, "count").int_value, change.stored) << change.value;
  }

  // A real attribute takes the value unchanged.
  ASSERT_EQ(read_body(scalar("size", "__expression 1 v/2 v")), 0);
  // At the reading v was still 3.0, and 3.0 / 2 = 1.5 is also the default of size. Only a new
  // value, 5.0 / 2 = 2.5, shows that the expression was computed.
  variable_values()[v] = 5.0;
  object_expression("h1", tree_, all, status);
  EXPECT_EQ(gen(tree_, "size").real_value, 2.5);

  // A plain value replaces the expression and drops the variable's reference.
  ASSERT_EQ(read_body(scalar("count", "4")), 0);
  EXPECT_EQ(gen(tree_, "count").expression, "");
  EXPECT_TRUE(variable_refs(count).empty());
}

TEST_F(ExpressionAttributes, GhostVariableLeavesTheValueOpen) {
  const int at = index_of(tree_, "size");
  ASSERT_EQ(read_body(scalar("size", "__expression 1 w*2 w")), 0) << messages();
  EXPECT_EQ(messages(), "");
  EXPECT_EQ(gen(tree_, "size").real_value, 1.5);  // the default stays
  EXPECT_EQ(gen(tree_, "size").expression, "1 w*2 w");
  // An open expression is not counted as given, yet it stays marked for writing back, so the
  // record is kept although it has no value.
  EXPECT_FALSE(tree_.given[at]);
  EXPECT_TRUE(tree_.write_back[at]);
  // The reference made w a ghost real variable.
  int w = 0;
  // The -1 goes with a ghost, but w is still filled with its number, which the reference check
  // below uses.
  EXPECT_EQ(objman::om_get_no("w", w), -1);
  EXPECT_EQ(variable_refs(member_id("holder", "size")), std::vector<int>{w});

  // Both start with the wrong answer. A variable that is still missing is no error: status turns 0
  // while all turns false.
  bool all = true;
  int status = 1;
  object_expression("h1", tree_, all, status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(all);
  EXPECT_FALSE(tree_.given[at]);
  EXPECT_EQ(gen(tree_, "size").real_value, 1.5);

  // The variable arrives: the re-evaluation computes the value.
  int n = 0;
  ASSERT_EQ(objman::om_new("w", "real_variable", ++record_, n), 0);
  // Existing is not enough; until the variable is complete, the expression would stop quietly as
  // before.
  objman::om_set_complete(n, true);
  variable_values()[n] = 4.0;
  object_expression("h1", tree_, all, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(all);
  EXPECT_TRUE(tree_.given[at]);
  EXPECT_EQ(gen(tree_, "size").real_value, 8.0);
}

TEST_F(ExpressionAttributes, FailingMemberIsReportedWhenLaterMembersSucceed) {
  variable("v", 1.0);
  // corner.x fails (bad record), corner.y evaluates.
  object_structure tree = tree_of("holder");
  // This reference stays valid because the lines below add to the list inside another node, not to
  // tree.nodes itself.
  attribute_node& corner = tree.nodes[index_of(tree, "corner")];
  corner.structure->nodes[0].generic.expression = "x v v";
  corner.structure->nodes[1].generic.expression = "1 v+1 v";
  tree.nodes[index_of(tree, "samples")].list->generic_elements.push_back(real_with("1 v*10 v"));
  // The list's count is kept apart from its vector, so it has to follow the element added by hand.
  tree.nodes[index_of(tree, "samples")].list->n = 1;
  bool all = true;
  int status = 0;
  object_expression("h1", tree, all, status);
  // The good corner.y after the bad corner.x must not overwrite the failure with its own success.
  EXPECT_EQ(status, 1);
  EXPECT_EQ(lines_of(messages()),
            Lines{"ERROR: Incorrect protocol: No. of variables format in object h1"});
  // The remaining members of the failing struct are still evaluated: 1.0 + 1 = 2.0.
  EXPECT_EQ(corner.structure->nodes[1].generic.real_value, 2.0);
  EXPECT_FALSE(tree.given[index_of(tree, "corner")]);
  // Evaluation stopped at the failing attribute: the sequence after it is not evaluated.
  EXPECT_EQ(tree.nodes[index_of(tree, "samples")].list->generic_elements[0].real_value, 0.0);

  // The step of the struct alone says so too.
  bool has = false, computed = true;
  int step = 0;
  // Three separate answers: the struct contains expressions, not all of them were computed, and
  // the step failed.
  struct_express("h1", *corner.structure, has, computed, step);
  EXPECT_TRUE(has);
  EXPECT_FALSE(computed);
  EXPECT_EQ(step, 1);
  // Takes away the report of this second failure, which is not checked.
  messages();
}

TEST_F(ExpressionAttributes, TreesWithoutExpressionsAndBadTrees) {
  // A tree without attributes counts as fully evaluated, and the opposite starting values of all
  // and status show that both are written.
  object_structure empty;
  bool all = false;
  int status = 1;
  object_expression("e", empty, all, status);
  EXPECT_TRUE(all);
  EXPECT_EQ(status, 0);

  // No expression anywhere: nothing changes, flags kept.
  tree_.given[0] = true;
  // An element with an empty expression is passed over here, although evaluating one directly is
  // an error.
  object_expression("h1", tree_, all, status);
  EXPECT_TRUE(all);
  EXPECT_TRUE(tree_.given[0]);

  object_structure bad = tree_of("holder");
  // Matches no known kind of node, so the walk must refuse the tree instead of reading it as one
  // of them.
  bad.nodes[1].node_kind = 9;
  object_expression("h1", bad, all, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(lines_of(messages()),
            (Lines{"ERROR: Object data has not been initialised!", "Occured in object: h1"}));
}

TEST_F(ExpressionAttributes, TablesAndSequencesAreWalked) {
  const int v = variable("v", 1.4);
  // The 6 counts the cells that follow, read as two rows of three: (v, v*2, "t") and (1, v+1,
  // "u").
  ASSERT_EQ(read_body({"mesh", "table_begin", "6", "__expression 1 v v", "__expression 1 v*2 v",
                       "t", "1", "__expression 1 v+1 v", "u", "table_end"}),
            0);
  messages();
  // From 1.4 to 2.6 the rounded integer changes from 1 to 3, so a cell left with its first value
  // would be noticed.
  variable_values()[v] = 2.6;
  bool all = false;
  int status = 1;
  object_expression("h1", tree_, all, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(all);
  // With v = 2.6 the first row becomes 3 and 5.2. In the second row the plain 1 stays and v+1
  // gives 3.6.
  const sequence_list& mesh = *tree_.nodes[index_of(tree_, "mesh")].list;
  EXPECT_EQ(mesh.struct_elements[0].nodes[0].generic.int_value, 3);
  EXPECT_DOUBLE_EQ(mesh.struct_elements[0].nodes[1].generic.real_value, 5.2);
  EXPECT_EQ(mesh.struct_elements[1].nodes[0].generic.int_value, 1);
  EXPECT_DOUBLE_EQ(mesh.struct_elements[1].nodes[1].generic.real_value, 3.6);

  ASSERT_EQ(read_body({"points", "sequence_begin", "1", "struct_begin", "py", "string",
                       "__expression 1 v v", "generic_end", "struct_end", "sequence_end"}),
            0);
  // A negative half also moves away from zero: -0.5 is stored as -1, not 0. The element had been
  // read while v was 2.6.
  variable_values()[v] = -0.5;
  object_expression("h1", tree_, all, status);
  EXPECT_EQ(tree_.nodes[index_of(tree_, "points")].list->struct_elements[0].nodes[1].generic.int_value, -1);
}

}  // namespace
}  // namespace vexil::objio::reader_test
