// objio/expression_attributes.cpp — evaluation of expression records over the
// current values of real variables, and re-evaluation of a whole tree.
#include "objio/expression_attributes.hpp"

#include <vector>

#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objio/expression.hpp"
#include "objio/object_comments.hpp"
#include "objio/object_reader.hpp"
#include "objio/value_input.hpp"
#include "objman/fnci_table.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"

namespace vexil::objio {

namespace {

// Set by evaluation_failure whether or not the failure is reported, and cleared at the start of
// expression_evaluate and by objio_exprx_error_get. It therefore tells about the latest evaluation
// only: a good one after a failed one wipes the failure out.
bool expression_error = false;
RealVariableHook variable_hook = nullptr;
// One name for the whole program part, written only through ExpressionAttribute objects and read
// when a too deeply nested expression is reported.
std::string attribute_name;  // attribute being read or re-evaluated, "" when unknown

// The variable's value: the real part of the first attribute of its tree, as
// its class module hands the tree over for "get_object_data".
int variable_from_tree(int obj_no, const std::string& /*name*/, double& value) {
  object_structure* view = nullptr;
  if (object_get_data(obj_no, view) != 0 || view == nullptr) return 1;
  // Only the first node counts, and it must hold a single generic value; an empty tree or a
  // struct, sequence or table in front means no value can be had.
  if (view->nodes.empty() || view->nodes[0].node_kind != kNodeGeneric) return 1;
  value = view->nodes[0].generic.real_value;
  return 0;
}

int variable_value(int obj_no, const std::string& name, double& value) {
  return variable_hook != nullptr ? variable_hook(obj_no, name, value)
                                  : variable_from_tree(obj_no, name, value);
}

// Blank- and TAB-separated tokens of the record.
std::vector<std::string> record_tokens(const std::string& record) {
  std::vector<std::string> tokens;
  // The position is carried from call to call, and a word of length 0 ends the record. "2 a*b a b"
  // gives "2", "a*b", "a" and "b", so an expression can hold no blanks itself.
  int pos = 1;
  for (;;) {
    std::string word;
    int length = 0;
    core::next_substring_p_p(record, " ", pos, word, length);
    if (length <= 0) break;
    tokens.push_back(word);
  }
  return tokens;
}

// Owner of the expression in failure messages.
std::string owner_text() {
  // Only a tree has an object name to show. For a command the current name is turned into its
  // number, and the general text serves when no positive number is found.
  if (actual_obj_func() == kTreeObject)
    return " in object " + core::trim(current_obj_name());
  int number = 0;
  if (objman::om_get_fnci_no(current_obj_name(), number) == 0 && number > 0)
    return " in command no. " + std::to_string(number);
  return " in command!";
}

// Returns the status it sets, 1, so that callers can leave with "return evaluation_failure(...)".
// The flag is raised before report is looked at, so silent evaluations raise it too.
int evaluation_failure(const std::string& text, int& status, bool report) {
  status = 1;
  expression_error = true;
  if (report)
    core::kal_lsi_send("EXPRESSION_EVALUATE", "FATAL", core::trim_right(text) + owner_text());
  return status;
}

void object_block(const char* first, const std::string& name) {
  core::kal_lsi_block("OBJECT_INPUT", "FATAL", first, "append");
  // The cut to 80 includes the 19 characters in front, which leaves 61 for the object name.
  core::kal_lsi_block("OBJECT_EXPRESSION", " ",
                      ("Occured in object: " + core::trim(name)).substr(0, 80), "FLUSH");
}

// One generic value of the re-evaluation: evaluates its expression and stores
// the result; integers are rounded to the nearest, as when first read.
void visit(generic_element& value, bool& has_expression, bool& computed, int& status) {
  status = 0;
  // Plain values leave both flags alone, so a struct of constants ends with has_expression false
  // and computed as it was.
  if (value.type == kGenString || value.type == kGenReference || value.expression.empty())
    return;
  has_expression = true;
  double number = 0.0;
  bool ok = false;
  expression_evaluate(value, number, ok, status);
  // A value left open by a missing variable arrives here with ok false and status 0; the number
  // stored earlier then stays in place.
  if (ok) {
    // For an integer 2.6 is stored as 3. A result outside the int range becomes a failure here,
    // after the evaluation itself succeeded, and the old integer is kept.
    if (value.type == kGenInteger) {
      int whole = 0;
      if (round_to_int(number, whole) != 0) {
        evaluation_failure("Expression error: integer value out of range", status, true);
        ok = false;
      } else {
        value.int_value = whole;
      }
    } else {
      value.real_value = number;
    }
  }
  // Accumulates over all values visited with the same flag: one value that could not be computed
  // keeps it false whatever follows.
  computed = computed && ok;
}

// Visits every field of a struct; a failing field fails the struct, also when
// later fields evaluate.
void visit_struct(struct_element& structure, bool& has_expression, bool& computed,
                  int& status) {
  status = 0;
  for (attribute_node& field : structure.nodes) {
    if (field.node_kind != kNodeGeneric) continue;
    // visit resets the status it is given, so each field gets its own; with a shared one a later
    // good field would erase an earlier failure.
    int field_status = 0;
    visit(field.generic, has_expression, computed, field_status);
    if (field_status != 0) status = field_status;
  }
}

}  // namespace

int expression_evaluate(const generic_element& value, double& number, bool& computed,
                        int& status, int member_id, bool report) {
  // Flag and outputs are set before the first return, so every early exit leaves number 0.0 and
  // computed false.
  expression_error = false;
  number = 0.0;
  computed = false;
  status = 0;
  if (value.expression.empty()) return evaluation_failure("Missing number or expression", status, report);

  const std::vector<std::string> tokens = record_tokens(value.expression);
  int count = 0;
  // Reached by a record that is not empty but holds nothing except separators.
  if (tokens.empty()) return evaluation_failure("Missing number or expression", status, report);
  if (read_integer_field(tokens[0], count) != 0)
    return evaluation_failure("Incorrect protocol: No. of variables format", status, report);
  if (tokens.size() < 2) return evaluation_failure("Missing number or expression", status, report);
  const std::string& expression = tokens[1];

  // Used as it stands when the count is 0 or below: the blank name text means no variables, so the
  // single 0.0 has no name.
  std::vector<double> values(1, 0.0);
  std::string names = " ";
  if (count >= 1) {
    // Checked only for records with variables; with a count of 0 a comma goes on to the evaluator.
    if (expression.find(',') != std::string::npos)
      return evaluation_failure("Expression error: ',' not allowed", status, report);
    // A record naming fewer variables than it counts is malformed.
    if (tokens.size() < static_cast<std::size_t>(count) + 2)
      return evaluation_failure("Incorrect protocol: No. of variables format", status, report);
    // References are requested before any variable is looked up, so an attribute whose value stays
    // open has asked for them as well.
    const int owner = actual_obj_no();
    if (member_id > 0 && owner > 0) {
      for (int i = 0; i < count; ++i) {
        const std::string& variable = tokens[static_cast<std::size_t>(i) + 2];
        // Only the first variable, while actual_seq_el() is below 2, uses the "set" call; all
        // others add. Two elements numbered 1 and 2 with two variables each give set, add, add,
        // add. Using "set" in the later element would put the references of the earlier one at
        // risk.
        const bool add = !(i == 0 && actual_seq_el() < 2);
        bool accepted = false;
        if (actual_obj_func() == kTreeObject) {
          objman::om_set_reference(owner, member_id, variable, accepted, add);
        } else if (add) {
          objman::om_add_fnci_reference(owner, member_id, variable, accepted);
        } else {
          objman::om_set_fnci_reference(owner, member_id, variable, accepted);
        }
      }
    }
    // values and names are filled in the same order, because the evaluator pairs them by position.
    values.assign(static_cast<std::size_t>(count), 0.0);
    names.clear();
    for (int i = 0; i < count; ++i) {
      const std::string& variable = tokens[static_cast<std::size_t>(i) + 2];
      int n = 0;
      bool complete = false;
      std::string found_name;
      std::string cls;
      // A variable that is not there yet, or not complete, leaves the value open.
      if (objman::om_get_no(variable, n) != 0) return status;
      if (objman::om_is_complete(n, complete) != 0 || !complete) return status;
      if (objman::om_get_name(n, found_name) != 0 || objman::om_get_class(n, cls) != 0)
        return status;
      if (variable_value(n, found_name, values[static_cast<std::size_t>(i)]) != 0) return status;
      // The spelling of the record is used, not found_name, since the expression refers to the
      // variable as the record writes it.
      names += variable + " ";
    }
  }

  std::string error;
  const double result = f_evaluatefn(expression, names, values, error);
  error = core::trim_right(error);
  // With the 18 characters of "Expression error: " put in front below and the second cut to 80, 62
  // remain for this text. Its own wording takes 27, so up to 35 characters of the expression are
  // shown.
  if (error == "Unknown input:") error = ("Unknown or illegal input:  " + expression).substr(0, 80);
  if (error == kExpressionTooDeep && !attribute_name.empty())
    error += " in attribute " + core::trim(attribute_name);
  if (error != "OK")
    return evaluation_failure(("Expression error: " + error).substr(0, 80), status, report);
  // The only place where computed becomes true; callers may use number only then.
  computed = true;
  number = result;
  return status;
}

int gen_expression(const std::string& /*name*/, generic_element& value, bool& has_expression,
                   bool& computed, int& status) {
  has_expression = false;
  computed = true;
  visit(value, has_expression, computed, status);
  // A value without an expression ends with computed false, whereas the struct, sequence and table
  // steps leave it true. Callers have to test has_expression first.
  if (!has_expression) computed = false;
  return status;
}

int struct_express(const std::string& /*name*/, struct_element& structure, bool& has_expression,
                   bool& computed, int& status) {
  has_expression = false;
  computed = true;
  visit_struct(structure, has_expression, computed, status);
  return status;
}

int seq_express(const std::string& /*name*/, sequence_list& sequence, bool& has_expression,
                bool& computed, int& status) {
  has_expression = false;
  computed = true;
  status = 0;
  // Kept apart from status because every visit starts by resetting it. All elements are evaluated
  // even after a failure, and the status of the last failing one is returned.
  int element_status = 0;
  if (sequence.element_kind == 1) {
    for (generic_element& element : sequence.generic_elements) {
      visit(element, has_expression, computed, element_status);
      if (element_status != 0) status = element_status;
    }
  } else if (sequence.element_kind == 2) {
    for (struct_element& element : sequence.struct_elements) {
      visit_struct(element, has_expression, computed, element_status);
      if (element_status != 0) status = element_status;
    }
  }
  return status;
}

int table_express(const std::string& /*name*/, sequence_list& table, bool& has_expression,
                  bool& computed, int& status) {
  has_expression = false;
  computed = true;
  status = 0;
  int row_status = 0;
  // Rows are treated like the struct elements of a sequence, and a failing row does not keep the
  // later ones from being evaluated.
  for (struct_element& row : table.struct_elements) {
    visit_struct(row, has_expression, computed, row_status);
    if (row_status != 0) status = row_status;
  }
  return status;
}

int object_expression(const std::string& name, object_structure& tree, bool& all_computed,
                      int& status) {
  all_computed = true;
  status = 0;
  current_obj_name_set(name);
  // Takes over the kind of the tree and passes the current object number back unchanged;
  // owner_text depends on this kind and on the name set above.
  actual_object_set(tree.kind, actual_obj_no());
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    attribute_node& node = tree.nodes[i];
    // Lives for one pass of the loop, so the name is cleared after each attribute and on the early
    // returns too.
    const ExpressionAttribute naming(i < tree.names.size() ? tree.names[i] : std::string());
    bool has_expression = false;
    bool computed = false;
    int step = 0;
    switch (node.node_kind) {
      case kNodeGeneric:
        gen_expression(name, node.generic, has_expression, computed, step);
        break;
      case kNodeStruct:
        // Without a structure has_expression stays false and the node is passed over; missing
        // lists are treated alike.
        if (node.structure) struct_express(name, *node.structure, has_expression, computed, step);
        break;
      case kNodeSequence:
        if (node.list) seq_express(name, *node.list, has_expression, computed, step);
        break;
      case kNodeTable:
        if (node.list) table_express(name, *node.list, has_expression, computed, step);
        break;
      default:
        status = 1;
        object_block("Object data has not been initialised!", name);
        return status;
    }
    // Done before the failure test, so a failing expression attribute is marked as not given.
    // Attributes without expressions keep their mark.
    if (has_expression && i < tree.given.size()) tree.given[i] = computed;
    if (step != 0) {
      // The first failing attribute ends the run: results stored before it remain, later
      // attributes are not visited. all_computed is not lowered here, so status has to be looked
      // at first.
      status = 1;
      object_block("Failed to check/evaluate attribute!", name);
      return status;
    }
    if (has_expression && !computed) all_computed = false;
  }
  status = 0;
  return status;
}

bool objio_exprx_error_get() {
  // Reading consumes the flag; a second call gives false until another evaluation fails.
  const bool flag = expression_error;
  expression_error = false;
  return flag;
}

void objio_rv_refs_remove(int member_id) {
  // Only an object tree: a command's name may equal an unrelated object's name.
  if (member_id <= 0 || actual_obj_func() != kTreeObject) return;
  int obj_no = 0;
  if (objman::om_get_no(current_obj_name(), obj_no) != 0) return;
  // Targets are collected first and deleted after the walk, so the references do not change while
  // om_get_references steps through them.
  std::vector<int> targets;
  bool first = true;
  for (;;) {
    int target = 0;
    int end = 0;
    int attribute = 0;
    std::string cls;
    char kind = 'O';
    objman::om_get_references(obj_no, "TO", first, target, cls, kind, end, nullptr, &attribute);
    // True only for the first call, which starts the walk; left true, the loop would keep starting
    // over.
    first = false;
    if (end != 0) break;
    if (attribute == member_id && core::to_lower(core::trim(cls)) == "real_variable")
      targets.push_back(target);
  }
  for (int target : targets) objman::om_del_obj_reference(obj_no, member_id, target);
}

void real_variable_value_hook_set(RealVariableHook hook) { variable_hook = hook; }

// Scopes do not stack: when an inner one ends, the name is empty for the rest of the outer one as
// well.
ExpressionAttribute::ExpressionAttribute(const std::string& name) { attribute_name = name; }
ExpressionAttribute::~ExpressionAttribute() { attribute_name.clear(); }

}  // namespace vexil::objio
