// objio/attribute_setters.cpp — attribute values set from inside the program by
// composing an object data record and reading it back through the front-end input.
#include "objio/attribute_setters.hpp"

#include <algorithm>

#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objio/attribute_getters.hpp"
#include "objio/char_buffer.hpp"
#include "objio/frontend_records_in.hpp"

namespace vexil::objio {
namespace {

int find(const object_structure& tree, const std::string& attribute) {
  const std::string wanted = core::trim_right(attribute);
  for (int i = 0; i < tree.n && i < static_cast<int>(tree.names.size()); ++i)
    if (core::trim_right(tree.names[i]) == wanted) return i;
  return -1;
}

// The smallest size of the value arrays handed in.
std::size_t entries(const std::vector<double>& values, const std::vector<std::string>& texts,
                    const std::vector<std::string>* expressions) {
  std::size_t n = std::min(values.size(), texts.size());
  if (expressions != nullptr) n = std::min(n, expressions->size());
  return n;
}

const std::string* expression_at(const std::vector<std::string>* expressions, std::size_t i) {
  return expressions != nullptr ? &(*expressions)[i] : nullptr;
}

// A text of at least one character, without trailing blanks.
void add_text(const std::string& text) {
  const int t = std::max(core::len_trim(text), 1);
  std::string piece = text.substr(0, static_cast<std::size_t>(std::min<int>(t, static_cast<int>(text.size()))));
  piece.resize(static_cast<std::size_t>(t), ' ');
  add_num_buf(static_cast<double>(t));
  add_string_buf(piece, t);
}

int put_fields(const struct_element& model, const std::vector<double>& values,
               const std::vector<std::string>& texts,
               const std::vector<std::string>* expressions, int& status) {
  if (model.nodes.size() > entries(values, texts, expressions)) {
    status = 1;
    return status;
  }
  for (std::size_t j = 0; j < model.nodes.size(); ++j) {
    if (model.nodes[j].node_kind != kNodeGeneric) {
      status = 1;
      return status;
    }
    if (put_gen(model.nodes[j].generic, values[j], texts[j], status, expression_at(expressions, j)) != 0)
      return status;
  }
  return status;
}

}  // namespace

int put_gen(const generic_element& element, double value, const std::string& text, int& status,
            const std::string* expression) {
  status = 0;
  const int length = expression != nullptr ? core::len_trim(*expression) : 0;
  auto add_expression = [&] {
    add_num_buf(static_cast<double>(length));
    if (length > 0) add_string_buf(*expression, length);
  };
  switch (element.type) {
    case kGenInteger:
    case kGenReal:
      add_num_buf(value);
      add_expression();
      break;
    case kGenString:
    case kGenReference:
      add_text(text);
      break;
    case kGenRealUnit:
      add_num_buf(value);
      add_text(text);
      add_expression();
      break;
    default:
      status = 1;
  }
  return status;
}

int put_struct(const struct_element& structure, const std::vector<double>& values,
               const std::vector<std::string>& texts, int& status,
               const std::vector<std::string>* expressions) {
  status = 0;
  return put_fields(structure, values, texts, expressions, status);
}

int put_seq(const sequence_list& sequence, const std::vector<double>& values,
            const std::vector<std::string>& texts, bool start, int count, int& status, bool table,
            const std::vector<std::string>* expressions) {
  status = 0;
  if (sequence.element_kind == 2 || table) {
    const struct_element& model = sequence.struct_template;
    if (start) {
      const double cells = table ? static_cast<double>(count) * static_cast<double>(model.nodes.size())
                                 : static_cast<double>(count);
      add_num_buf(cells);
    }
    return put_fields(model, values, texts, expressions, status);
  }
  if (count < 0 || static_cast<std::size_t>(count) > entries(values, texts, expressions)) {
    status = 1;
    return status;
  }
  add_num_buf(static_cast<double>(count));
  for (int i = 0; i < count; ++i)
    if (put_gen(sequence.generic_template, values[i], texts[i], status,
                expression_at(expressions, static_cast<std::size_t>(i))) != 0)
      return status;
  return status;
}

int put_any_att(const std::string& target, object_structure& tree, const std::string& attribute,
                const std::vector<double>& values, const std::vector<std::string>& texts,
                bool start, bool finish, int count, int& status,
                const std::vector<std::string>* expressions) {
  status = 0;
  const int h = find(tree, attribute);
  if (h < 0) {
    status = 1;
    return status;
  }
  if (start) {
    char_buf_init();
    const std::string head = chan_record_head(" ", " ", core::trim_right(attribute));
    add_string_buf(head, static_cast<int>(head.size()));
  }
  const attribute_node& node = tree.nodes[h];
  switch (node.node_kind) {
    case kNodeGeneric:
      if (entries(values, texts, expressions) < 1) status = 1;
      else put_gen(node.generic, values[0], texts[0], status, expression_at(expressions, 0));
      break;
    case kNodeStruct:
      if (!node.structure) status = 1;
      else put_fields(*node.structure, values, texts, expressions, status);
      break;
    case kNodeSequence:
    case kNodeTable:
      if (!node.list) status = 1;
      else put_seq(*node.list, values, texts, start, count, status, node.node_kind == kNodeTable,
                   expressions);
      break;
    default:
      status = 1;
  }
  if (status != 0 || !finish) return status;
  const std::string record(char_buf_text());
  return object_chan_input_record(target, tree, record, status);
}

int put_gen_att(const std::string& target, object_structure& tree, const std::string& attribute,
                double value, const std::string& text, int& status, const std::string* expression) {
  const std::vector<double> values{value};
  const std::vector<std::string> texts{text};
  if (expression == nullptr)
    return put_any_att(target, tree, attribute, values, texts, true, true, 1, status);
  const std::vector<std::string> expressions{*expression};
  return put_any_att(target, tree, attribute, values, texts, true, true, 1, status, &expressions);
}

int put_seq_att(const std::string& target, object_structure& tree, const std::string& attribute,
                const std::vector<double>& values, const std::vector<std::string>& texts,
                int count, int& status, const std::vector<std::string>* expressions) {
  return put_any_att(target, tree, attribute, values, texts, true, true, count, status, expressions);
}

int put_seq_seq_att(const std::string& target, object_structure& tree,
                    const std::string& attribute, const std::vector<double>& values,
                    const std::vector<std::string>& texts, bool start, bool finish, int count,
                    int& status, const std::vector<std::string>* expressions) {
  status = 0;
  return put_any_att(target, tree, attribute, values, texts, start, finish, count, status,
                     expressions);
}

int put_seq_seq_elem(const std::string& target, object_structure& tree,
                     const std::string& attribute, int element, const std::vector<double>& values,
                     const std::vector<std::string>& texts, int& status,
                     const std::vector<std::string>* expressions) {
  constexpr const char* tag = "GET_SEQ_NEL";
  status = 0;
  const int h = find(tree, attribute);
  if (h < 0) {
    core::kal_lsi_send(tag, "FATAL", "Attribute not found");
    status = 1;
    return status;
  }
  const attribute_node& node = tree.nodes[h];
  int m = 0;
  if ((node.node_kind == kNodeSequence || node.node_kind == kNodeTable) && node.list) {
    m = node.list->n;
  } else if (node.node_kind == kNodeStruct && node.structure) {
    m = node.structure->n;
  } else {
    core::kal_lsi_send(tag, "FATAL", "Wrong type of attribute");
    status = 1;
    return status;
  }
  if (element < 1 || element > m) {
    core::kal_lsi_send(tag, "FATAL", "Wrong element index");
    status = 1;
    return status;
  }
  // The current elements, as written, with the given one replaced.
  std::vector<std::vector<double>> all_values(static_cast<std::size_t>(m));
  std::vector<std::vector<std::string>> all_texts(static_cast<std::size_t>(m));
  std::vector<std::vector<std::string>> all_expressions(static_cast<std::size_t>(m));
  for (int e = 1; e <= m; ++e) {
    if (e == element) continue;
    int count = 0;
    const std::size_t i = static_cast<std::size_t>(e - 1);
    if (get_seq_seq_un(tree, attribute, e, all_values[i], all_texts[i], count,
                       expressions != nullptr ? &all_expressions[i] : nullptr) != 0) {
      status = 1;
      return status;
    }
    all_values[i].resize(static_cast<std::size_t>(count));
    all_texts[i].resize(static_cast<std::size_t>(count));
    if (expressions != nullptr) all_expressions[i].resize(static_cast<std::size_t>(count));
  }
  const std::size_t k = static_cast<std::size_t>(element - 1);
  all_values[k] = values;
  all_texts[k] = texts;
  if (expressions != nullptr) all_expressions[k] = *expressions;
  for (int e = 1; e <= m; ++e) {
    const std::size_t i = static_cast<std::size_t>(e - 1);
    if (put_any_att(target, tree, attribute, all_values[i], all_texts[i], e == 1, e == m, m, status,
                    expressions != nullptr ? &all_expressions[i] : nullptr) != 0)
      return status;
  }
  return status;
}

}  // namespace vexil::objio
