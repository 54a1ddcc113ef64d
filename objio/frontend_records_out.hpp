// objio/frontend_records_out.hpp — the value data of one attribute answered to
// the front end's "get" request: expression parts, structs and sequences, in
// the record layout of frontend_records_in.hpp. One generic value is written by
// gen_chan_output (frontend_object_data.hpp). Everything goes into the answer
// sink (core/answer_sink.hpp); status 0, 1 for an element type outside 1..5, or
// the status of the first failing write. Main thread only.
#pragma once

#include "objio/attribute_tree.hpp"

namespace vexil::objio {

// The expression part: L = 0 without expression, else L and the expression text
// followed by " 1" (it can be evaluated now) or " 0".
int chan_add_expression(const generic_element& element, int& status);
// Each field's value data in field order; stops at the first failure.
int struct_chan_output(const struct_element& structure, int& status);
// The count (at least 1 when the sequence may not be empty), then the elements; an
// empty sequence that may not be empty sends its template.
int seq_chan_output(const sequence_list& sequence, int& status);

}  // namespace vexil::objio
