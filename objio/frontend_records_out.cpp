// objio/frontend_records_out.cpp — expression parts, structs and sequences of a
// "get" answer, written into the answer sink.
#include "objio/frontend_records_out.hpp"

#include <algorithm>

#include "core/answer_sink.hpp"
#include "objio/expression_attributes.hpp"
#include "objio/frontend_object_data.hpp"

namespace vexil::objio {
namespace {

int put_double(double v) { return core::answer_write(&v, sizeof v); }

}  // namespace

int chan_add_expression(const generic_element& element, int& status) {
  if (element.expression.empty()) {
    status = put_double(0.0);
    return status;
  }
  double number = 0.0;
  bool computed = false;
  int evaluation = 0;
  // No node index: nothing is recorded; no reports: the answer goes on.
  expression_evaluate(element, number, computed, evaluation, 0, false);
  const std::string part = element.expression + (computed && evaluation == 0 ? " 1" : " 0");
  status = put_double(static_cast<double>(part.size()));
  if (status == 0) status = core::answer_write(part.data(), part.size());
  return status;
}

int struct_chan_output(const struct_element& structure, int& status) {
  status = 0;
  for (const attribute_node& field : structure.nodes) {
    if (field.node_kind != kNodeGeneric) {
      status = 1;
      return status;
    }
    status = gen_chan_output(field.generic);
    if (status != 0) return status;
  }
  return status;
}

int seq_chan_output(const sequence_list& sequence, int& status) {
  const int n = sequence.n;
  status = put_double(static_cast<double>(sequence.may_be_empty ? n : std::max(n, 1)));
  if (status != 0) return status;
  const bool use_template = n < 1 && !sequence.may_be_empty;
  if (sequence.element_kind == 2) {
    if (use_template) return struct_chan_output(sequence.struct_template, status);
    for (int e = 0; e < n && e < static_cast<int>(sequence.struct_elements.size()); ++e)
      if (struct_chan_output(sequence.struct_elements[e], status) != 0) return status;
    return status;
  }
  if (use_template) {
    status = gen_chan_output(sequence.generic_template);
    return status;
  }
  for (int e = 0; e < n && e < static_cast<int>(sequence.generic_elements.size()); ++e) {
    status = gen_chan_output(sequence.generic_elements[e]);
    if (status != 0) return status;
  }
  return status;
}

}  // namespace vexil::objio
