// objio/expression_attributes.hpp — numbers given as expressions over real
// variables: evaluation of one expression record (recording the variables as
// references of the attribute), re-evaluation of every expression of a tree
// after a variable changed, and the expression-error flag.
//
// Expression record: "n expression name1 .. namen", blank separated.
#pragma once
#include <string>

#include "objio/attribute_tree.hpp"

namespace vexil::objio {

// Evaluates the value's expression over the current values of its variables.
// member_id > 0: the variables are recorded as references of that member.
// A variable that is unknown, a ghost, pending or incomplete stops quietly:
// computed false, status 0. status 1 only for a failure (reported when report).
int expression_evaluate(const generic_element& value, double& number, bool& computed,
                        int& status, int member_id = 0, bool report = true);
// Re-evaluates every expression of the tree and stores the results (integers
// rounded to the nearest); given-in-latest-input of each expression attribute :=
// its computed flag. all_computed: every expression could be computed.
int object_expression(const std::string& name, object_structure& tree, bool& all_computed,
                      int& status);
// Per-kind steps of object_expression.
int gen_expression(const std::string& name, generic_element& value, bool& has_expression,
                   bool& computed, int& status);
int struct_express(const std::string& name, struct_element& structure, bool& has_expression,
                   bool& computed, int& status);
int seq_express(const std::string& name, sequence_list& sequence, bool& has_expression,
                bool& computed, int& status);
int table_express(const std::string& name, sequence_list& table, bool& has_expression,
                  bool& computed, int& status);
// Names the attribute whose expressions are evaluated in its scope (in the
// message of an expression nested too deeply); "" again at its end.
class ExpressionAttribute {
 public:
  explicit ExpressionAttribute(const std::string& name = std::string());
  ~ExpressionAttribute();
  ExpressionAttribute(const ExpressionAttribute&) = delete;
  ExpressionAttribute& operator=(const ExpressionAttribute&) = delete;
};
// True when the expression evaluated last failed with a report; clears the flag.
bool objio_exprx_error_get();

// Deletes the current object's references to real variables under member_id.
void objio_rv_refs_remove(int member_id);

// Value of a real variable: object number and name in, value out; 0 when the
// value can be had. The default asks the object for "get_object_data" and reads
// the first attribute of the tree in the hand-over slot; a test or the
// real-variable class may install its own (nullptr: back to the default).
using RealVariableHook = int (*)(int obj_no, const std::string& name, double& value);
void real_variable_value_hook_set(RealVariableHook hook);

}  // namespace vexil::objio
