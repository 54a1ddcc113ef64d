// objio/frontend_object_data.cpp — "get_channel" and "get_comment" answers.
#include "objio/frontend_object_data.hpp"

#include "core/answer_sink.hpp"
#include "objio/attribute_tree.hpp"
#include "objio/expression_attributes.hpp"
#include "objio/object_reader.hpp"

namespace vexil::objio {
namespace {

constexpr std::size_t kField = 132;          // one text field of a request or answer
// Two fields of 132 precede the name, so a usable request has at least 264 + 132 = 396 characters.
constexpr std::size_t kAttributeAt = 264;    // 0-based start of the request's attribute name

// Numbers, counts and text lengths all go out as the bytes of a double in the machine's own
// representation.
int put_double(double v) { return core::answer_write(&v, sizeof v); }

int put_text(const std::string& text) {
  int status = put_double(static_cast<double>(text.size()));
  if (status != 0) return status;
  // An empty text consists of its length 0.0 alone.
  if (!text.empty()) status = core::answer_write(text.data(), text.size());
  return status;
}

int put_field(const std::string& text) {
  // Longer text is cut and shorter text filled with blanks, so a field always takes exactly 132
  // characters.
  std::string field = text.substr(0, std::min(text.size(), kField));
  field.resize(kField, ' ');
  return core::answer_write(field.data(), field.size());
}

// Length, then the record and " 1" / " 0" (it can be computed now); 0.0 without one.
int put_expression(const generic_element& g) {
  if (g.expression.empty()) return put_double(0.0);
  double number = 0.0;
  bool computed = false;
  int status = 0;
  // Member 0 records no references and report false sends no message, but the call still resets or
  // raises the expression-error flag.
  expression_evaluate(g, number, computed, status, 0, false);
  // The record "1 a*2 a" is sent as "1 a*2 a 1" with length 9 when it can be computed.
  const std::string part = g.expression + (computed && status == 0 ? " 1" : " 0");
  return put_text(part);
}

// One value record; 1 for an unknown type.
int put_record(const generic_element& g) {
  int status = 0;
  switch (g.type) {
    case kGenInteger:
      status = put_double(static_cast<double>(g.int_value));
      return status != 0 ? status : put_expression(g);
    case kGenReal:
      status = put_double(g.real_value);
      return status != 0 ? status : put_expression(g);
    case kGenString:
    case kGenReference:
      // Strings and references have no expression part, not even the 0.0 that numbers carry when
      // they have none.
      return put_text(g.text);
    case kGenRealUnit:
      status = put_double(g.real_value);
      if (status == 0) status = put_text(g.text);
      return status != 0 ? status : put_expression(g);
    default:
      return 1;
  }
}

// The fields of a struct in order; stops at the first failing write.
int put_struct(const struct_element& s) {
  for (int f = 0; f < s.n; ++f) {
    // Fields cannot be nested further. Whatever was written before the failure stays in the
    // answer.
    if (s.nodes[f].node_kind != kNodeGeneric) return 1;
    const int status = put_record(s.nodes[f].generic);
    if (status != 0) return status;
  }
  return 0;
}

int put_sequence(const sequence_list& q) {
  // A sequence with no elements that must not be empty is announced as 1 and its template is sent
  // in place of the element. If it may be empty, the count 0 is the whole answer.
  const int count = q.may_be_empty ? q.n : std::max(q.n, 1);
  int status = put_double(static_cast<double>(count));
  if (status != 0) return status;
  const bool use_template = q.n == 0 && !q.may_be_empty;
  if (q.element_kind == 2) {
    if (use_template) return put_struct(q.struct_template);
    for (int e = 0; e < q.n; ++e) {
      status = put_struct(q.struct_elements[e]);
      if (status != 0) return status;
    }
    return 0;
  }
  if (use_template) return gen_chan_output(q.generic_template);
  // Every element is attempted; the status is that of the last one.
  for (int e = 0; e < q.n; ++e) status = gen_chan_output(q.generic_elements[e]);
  return status;
}

}  // namespace

int gen_chan_output(const generic_element& value) { return put_record(value); }

int table_chan_output(const sequence_list& table) {
  const struct_element& columns = table.struct_template;
  // The count is that of cells, not rows: 3 rows of 4 columns give 12. Converting before
  // multiplying keeps a large product from overflowing int.
  int status = put_double(static_cast<double>(table.n) * columns.n);
  if (status != 0) return status;
  for (int r = 0; r < table.n; ++r) {
    const struct_element& row = table.struct_elements[r];
    for (int c = 0; c < columns.n; ++c) {
      // The template column decides how a cell is written, whatever type the cell itself carries.
      // Columns of other types than integer, real and string end the answer with 1.
      const int type = columns.nodes[c].generic.type;
      // The announced count assumes full rows, so a shorter row fails instead of being skipped.
      if (c >= row.n) return 1;
      const generic_element& cell = row.nodes[c].generic;
      if (type == kGenInteger) {
        status = put_double(static_cast<double>(cell.int_value));
        if (status == 0) status = put_expression(cell);
      } else if (type == kGenReal) {
        status = put_double(cell.real_value);
        if (status == 0) status = put_expression(cell);
      } else if (type == kGenString) {
        status = put_text(cell.text);
      } else {
        return 1;
      }
      if (status != 0) return status;
    }
  }
  return 0;
}

int object_chan_output(const std::string& name, object_structure& tree) {
  current_obj_name_set(name);
  // Copied before the clear below; the request is used up even when it cannot be answered.
  const std::string request = raw_data() ? p_raw() : std::string();
  raw_data_clear();
  // A request without a complete attribute name is answered with nothing.
  if (request.size() < kAttributeAt + kField) return 1;
  const std::string wanted = request.substr(kAttributeAt, kField);
  int h = -1;
  for (int i = 0; i < tree.n; ++i) {
    // Names are brought to the width of the request field, so the comparison is exact, including
    // upper and lower case. The first match wins.
    std::string padded = tree.names[i].substr(0, std::min(tree.names[i].size(), kField));
    padded.resize(kField, ' ');
    if (padded == wanted) {
      h = i;
      break;
    }
  }
  if (h < 0) return 1;
  // Both wordings have equal length in each half, 14 and 11 characters, so the second half starts
  // at the same place in every header.
  std::string header = tree.has_value[h] ? "answer defined" : "answer undefin";
  header += tree.write_back[h] ? " output onn" : " output off";
  // The header precedes the value, so a node that cannot be written returns 1 after the header has
  // gone out.
  int status = put_field(header);
  if (status != 0) return status;
  const attribute_node& node = tree.nodes[h];
  switch (node.node_kind) {
    case kNodeGeneric:
      return gen_chan_output(node.generic);
    case kNodeStruct:
      return node.structure ? put_struct(*node.structure) : 1;
    case kNodeSequence:
      return node.list ? put_sequence(*node.list) : 1;
    case kNodeTable:
      return node.list ? table_chan_output(*node.list) : 1;
    default:
      return 1;
  }
}

std::string comment_answer_text(const std::string& comment) {
  // A comment of one character counts as none. The result is never empty; a single blank stands
  // for no text.
  if (comment.size() < 2) return " ";
  std::size_t i = comment.size() > 2 && comment.compare(0, 3, "%&%") == 0 ? 3 : 0;
  std::string kept;
  while (i < comment.size()) {
    if (i + 1 < comment.size()) {
      const char a = comment[i], b = comment[i + 1];
      if ((a == '/' && (b == '/' || b == '*')) || (a == '*' && b == '/')) {
        i += 2;
        continue;
      }
    }
    kept.push_back(comment[i]);
    ++i;
  }
  if (kept.size() < 2) return kept.empty() ? std::string(" ") : kept.substr(0, 1);
  return kept;
}

void object_get_comment(const object_structure& tree) {
  // Only this heading is a fixed-width field; the comment follows without a length in front. The
  // waiting flag is raised after both writes.
  put_field("answer");
  const std::string text = comment_answer_text(tree.comment);
  core::answer_write(text.data(), text.size());
  core::chan_waiting_data = true;
}

bool is_initialized(const object_structure& tree, int i) {
  // Attributes are numbered from 1 here, so 0 and numbers above n give false. The size of
  // has_value is tested too, because it may be shorter than n.
  if (i < 1 || i > tree.n || static_cast<std::size_t>(i) > tree.has_value.size()) return false;
  return tree.has_value[static_cast<std::size_t>(i - 1)];
}

}  // namespace vexil::objio
