// objio/attribute_getters.cpp — typed reads of attribute trees by attribute name.
#include "objio/attribute_getters.hpp"

#include <algorithm>
#include <cstddef>

#include "core/messages.hpp"
#include "objio/unit_factors.hpp"

namespace vexil::objio {

namespace {

// Looks up an attribute by name in an object tree and turns its elements into numbers and texts.
// get_gen converts one element; get_struct and get_seq apply it to each entry of a struct or list,
// and the callers that take a name find the node and check its kind first. A unit value is
// delivered either multiplied by its conversion factor or as written together with its unit,
// depending on as_written. The outer wrappers fix that choice and cut or pad texts to the caller's
// length. A failure returns 1 and is reported at each level under that level's own tag.
constexpr std::size_t kNameLength = 132;

void fatal(const char* tag, const char* text) { core::kal_lsi_send(tag, "FATAL", text); }

// Only blanks count as padding. A text of nothing but blanks has length 0, the same as an empty
// one.
std::size_t trimmed_length(const std::string& text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string::npos ? 0 : last + 1;
}

// The text as a fixed-length field of `length` characters; length 0: unchanged.
std::string fixed(const std::string& text, int length) {
  if (length <= 0) return text;
  // With length 3, "abcde" becomes "abc" and "a" becomes "a" followed by two blanks.
  std::string out = text.substr(0, static_cast<std::size_t>(length));
  out.resize(static_cast<std::size_t>(length), ' ');
  return out;
}

// Copies dynamic texts into a caller's fixed-length array: grown to count when
// smaller, entries beyond count kept.
void copy_fixed(const std::vector<std::string>& from, int count, int length,
                std::vector<std::string>& to) {
  // The array is never shrunk, so a caller must go by count and not by the size of the array.
  if (static_cast<int>(to.size()) < count) to.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) to[i] = fixed(from[i], length);
}

// End of a read for a fixed-length caller: a failed read (read_status not 0) is
// reported under tag; else the texts (and expressions) read are cut or padded to length.
int finish_fixed(const char* tag, int read_status, const std::vector<std::string>& read_texts,
                 const std::vector<std::string>& read_expressions, int count, int length,
                 std::vector<std::string>& texts, std::vector<std::string>* expressions) {
  // The caller's texts and expressions stay as they were on failure; only the status tells that
  // they are not new.
  if (read_status != 0) {
    fatal(tag, "Error in generic element");
    return 1;
  }
  if (count > 0) {
    copy_fixed(read_texts, count, length, texts);
    if (expressions != nullptr) copy_fixed(read_expressions, count, length, *expressions);
  }
  return 0;
}

// The pointer refers into tree.nodes and holds only as long as that vector is not changed. A null
// result means the name was not found; no message is sent here.
const attribute_node* find_node(const object_structure& tree, const std::string& name) {
  const int i = find_attribute_index(tree, name);
  return i < 0 ? nullptr : &tree.nodes[static_cast<std::size_t>(i)];
}

// Element kind 2 marks a list whose entries are structs, the form get_seq_seq_cp can take one
// entry from. Table rows are stored the same way.
bool is_struct_list(const attribute_node& node) {
  return (node.node_kind == kNodeSequence || node.node_kind == kNodeTable) && node.list &&
         node.list->element_kind == 2;
}

}  // namespace

int find_attribute_index(const object_structure& tree, const std::string& name) {
  const std::size_t len = trimmed_length(name);
  // The smallest of the three counts keeps the index valid for both names and nodes, even when
  // tree.n is larger than either. A negative tree.n is taken as 0.
  const std::size_t n = std::min({static_cast<std::size_t>(std::max(tree.n, 0)),
                                  tree.names.size(), tree.nodes.size()});
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& candidate = tree.names[i];
    // Trailing blanks are ignored on both sides, so "freq  " finds "freq", but letter case
    // matters. Equal lengths are required first, which keeps "freq" from matching "frequency". Of
    // duplicate names the first one wins.
    if (trimmed_length(candidate) == len && candidate.compare(0, len, name, 0, len) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

// ---- one element -------------------------------------------------------------------

int get_gen(const generic_element& element, int as_written, int& value_kind, double& value,
            std::string& text, std::string* expression) {
  // Blanks out the caller's old expression at its present length before a new one is stored, so an
  // element without an expression does not leave the previous text behind.
  auto take_expression = [&] {
    if (expression == nullptr) return;
    expression->assign(expression->size(), ' ');
    if (!element.expression.empty()) *expression = element.expression;
  };
  switch (element.type) {
    case kGenInteger:
    case kGenReal:
      // Both number types are delivered as double; value_kind 1 tells the caller that value
      // counts, 2 that text does.
      value = element.type == kGenInteger ? static_cast<double>(element.int_value)
                                          : element.real_value;
      value_kind = 1;
      text.assign(text.size(), ' ');
      take_expression();
      return 0;
    case kGenString:
      value = 0.0;
      text = element.text;
      // A string beginning with "*." is delivered as a single blank. References, handled below,
      // keep their text unchanged.
      if (text.size() >= 2 && text.compare(0, 2, "*.") == 0) text = " ";
      value_kind = 2;
      return 0;
    case kGenReference:
      value = 0.0;
      text = element.text;
      value_kind = 2;
      return 0;
    case kGenRealUnit: {
      const char* kind = nullptr;
      // For a value with a unit, int_value holds the code of the unit kind, not a number given by
      // the user.
      switch (element.int_value) {
        case kUnitLength: kind = "length"; break;
        case kUnitFrequency: kind = "frequency"; break;
        case kUnitConductivity: kind = "conductivity"; break;
        case kUnitVoltage: kind = "voltage"; break;
        default:
          fatal("GET_GEN", "Wrong type of unit");
          return 1;
      }
      const std::string unit = element.text.substr(0, kNameLength);
      int status = 0;
      const double factor = conversion_factor(kind, unit, status);
      // Reached before value is assigned, so an unknown unit leaves the caller's number as it was.
      if (status != 0) {
        fatal("GET_GEN", "Unit not found");
        return 1;
      }
      if (as_written == 0) {
        // For example, 2.5 with a factor of 0.01 gives 0.025. The text is left alone in this mode,
        // so the unit is not passed on.
        value = element.real_value * factor;
      } else {
        value = element.real_value;
        // The unit is handed out without surrounding blanks: for "  cm " first is 2 and the
        // trimmed length 4, so two characters are taken. A blank unit gives one blank.
        const std::size_t first = unit.find_first_not_of(' ');
        text = first == std::string::npos ? std::string(" ")
                                          : unit.substr(first, trimmed_length(unit) - first);
      }
      value_kind = 1;
      take_expression();
      return 0;
    }
    default:
      fatal("GET_GEN", "Wrong type of generic element");
      return 1;
  }
}

int get_struct(const struct_element& structure, int as_written, std::vector<double>& values,
               std::vector<std::string>& texts, int& count,
               std::vector<std::string>* expressions) {
  // Set before the checks, so it may be non-zero even when the call fails. A negative n counts as
  // an empty struct.
  count = std::max(structure.n, 0);
  if (static_cast<std::size_t>(count) > structure.nodes.size()) {
    fatal("GET_STRUCT", "Invalid data type in struct");
    return 1;
  }
  // values only grows and keeps its old entries, whereas texts and expressions are reset to
  // exactly count empty entries.
  if (static_cast<int>(values.size()) < count) values.resize(static_cast<std::size_t>(count));
  texts.assign(static_cast<std::size_t>(count), std::string());
  if (expressions != nullptr) expressions->assign(static_cast<std::size_t>(count), std::string());
  for (int i = 0; i < count; ++i) {
    const attribute_node& field = structure.nodes[static_cast<std::size_t>(i)];
    // Only plain elements fit the flat result arrays, so a struct or sequence nested inside the
    // struct is refused. Fields before it have already been delivered by then.
    if (field.node_kind != kNodeGeneric) {
      fatal("GET_STRUCT", "Invalid data type in struct");
      return 1;
    }
    int value_kind = 0;
    double value = 0.0;
    if (get_gen(field.generic, as_written, value_kind, value, texts[i],
                expressions ? &(*expressions)[i] : nullptr) != 0) {
      fatal("GET_STRUCT", "Error in GET_STRUCT");
      return 1;
    }
    // A text field leaves values[i] untouched, so an array reused by the caller may still show an
    // older number there. The reverse is clean: a number leaves texts[i] empty or holding its
    // unit.
    if (value_kind == 1) values[i] = value;
  }
  return 0;
}

int get_seq(const sequence_list& list, int as_written, std::vector<double>& values,
            std::vector<std::string>& texts, int& count, std::vector<std::string>* expressions) {
  count = std::max(list.n, 0);
  // Returns before the element kind is looked at, so an empty list of any kind is accepted. The
  // caller's arrays keep their contents and only count says that nothing was read.
  if (count == 0) return 0;
  // Element kind 1 means plain elements. The size test guards the loop against an n larger than
  // the stored vector.
  if (list.element_kind != 1 ||
      static_cast<std::size_t>(count) > list.generic_elements.size()) {
    fatal("GET_SEQ", "Invalid data type in sequence");
    return 1;
  }
  if (static_cast<int>(values.size()) < count) values.resize(static_cast<std::size_t>(count));
  texts.assign(static_cast<std::size_t>(count), std::string());
  if (expressions != nullptr) expressions->assign(static_cast<std::size_t>(count), std::string());
  for (int i = 0; i < count; ++i) {
    int value_kind = 0;
    double value = 0.0;
    if (get_gen(list.generic_elements[static_cast<std::size_t>(i)], as_written, value_kind,
                value, texts[i], expressions ? &(*expressions)[i] : nullptr) != 0) {
      fatal("GET_SEQ", "Error in GET_SEQ");
      return 1;
    }
    // Text elements are skipped here, which keeps index i the same for values, texts and
    // expressions in a mixed list.
    if (value_kind == 1) values[i] = value;
  }
  return 0;
}

// ---- scalars by name -----------------------------------------------------------------

int get_gen_cp(const object_structure& tree, const std::string& name, int as_written,
               double& value, std::string& text, std::string* expression) {
  const attribute_node* node = find_node(tree, name);
  if (node == nullptr) {
    fatal("GET_GEN_CP", "Attribute not found");
    return 1;
  }
  // Only a single element is accepted; structs and sequences have to be read through get_seq_cp.
  if (node->node_kind != kNodeGeneric) {
    fatal("GET_GEN_CP", "Wrong type of attribute");
    return 1;
  }
  int value_kind = 0;
  if (get_gen(node->generic, as_written, value_kind, value, text, expression) != 0) {
    fatal("GET_GEN_CP", "Error in generic element");
    return 1;
  }
  return 0;
}

namespace {
// Reads into a string of its own and then fits it to length, so nothing of the caller's former
// text survives. After a failure the text is all blanks, or empty when length is 0.
int get_gen_fixed(const char* tag, const object_structure& tree, const std::string& name,
                  int as_written, double& value, std::string& text, std::string* expression,
                  int length) {
  std::string read;
  if (get_gen_cp(tree, name, as_written, value, read, expression) != 0) {
    text = fixed(std::string(), length);
    fatal(tag, "Error in generic element");
    return 1;
  }
  text = fixed(read, length);
  return 0;
}
}  // namespace

int get_gen_att(const object_structure& tree, const std::string& name, double& value,
                std::string& text, int length) {
  // With as_written 0, a value with a unit comes back converted and its text blank, because the
  // local string starts empty and get_gen does not fill it.
  return get_gen_fixed("GET_GEN_ATT", tree, name, 0, value, text, nullptr, length);
}

int get_gen_un(const object_structure& tree, const std::string& name, double& value,
               std::string& text, std::string* expression, int length) {
  // With as_written 1, the number is not converted and the text receives the unit it was written
  // in.
  return get_gen_fixed("GET_GEN_UN", tree, name, 1, value, text, expression, length);
}

// ---- sequences and structs by name -------------------------------------------------

int get_seq_cp(const object_structure& tree, const std::string& name, int as_written,
               std::vector<double>& values, std::vector<std::string>& texts, int& count,
               std::vector<std::string>* expressions) {
  // Cleared before the lookup, so a missing attribute or one of the wrong kind reports 0 entries.
  count = 0;
  const attribute_node* node = find_node(tree, name);
  if (node == nullptr) {
    fatal("GET_SEQ_CP", "Attribute not found");
    return 1;
  }
  int status = 1;
  // A struct and a sequence of plain elements give the same flat result. The pointer is tested
  // with the kind, so a node without its content ends as a wrong type; tables are refused too.
  if (node->node_kind == kNodeStruct && node->structure) {
    status = get_struct(*node->structure, as_written, values, texts, count, expressions);
  } else if (node->node_kind == kNodeSequence && node->list) {
    status = get_seq(*node->list, as_written, values, texts, count, expressions);
  } else {
    fatal("GET_SEQ_CP", "Wrong type of attribute");
    return 1;
  }
  if (status != 0) {
    fatal("GET_SEQ_CP", "Error in generic element");
    return 1;
  }
  return 0;
}

namespace {
int get_seq_fixed(const char* tag, const object_structure& tree, const std::string& name,
                  int as_written, std::vector<double>& values, std::vector<std::string>& texts,
                  int& count, std::vector<std::string>* expressions, int length) {
  // Texts and expressions pass through local arrays because get_seq_cp resizes them to count,
  // while the caller's arrays keep entries beyond it. The numbers go straight into values, so a
  // failed read may already have changed some of them.
  std::vector<std::string> read_texts;
  std::vector<std::string> read_expressions;
  // A null expressions pointer is passed on as null, so expressions are not collected when the
  // caller does not want them.
  const int rc = get_seq_cp(tree, name, as_written, values, read_texts, count,
                            expressions ? &read_expressions : nullptr);
  return finish_fixed(tag, rc, read_texts, read_expressions, count, length, texts, expressions);
}
}  // namespace

int get_seq_att(const object_structure& tree, const std::string& name,
                std::vector<double>& values, std::vector<std::string>& texts, int& count,
                int length) {
  return get_seq_fixed("GET_SEQ_ATT", tree, name, 0, values, texts, count, nullptr, length);
}

int get_seq_un(const object_structure& tree, const std::string& name,
               std::vector<double>& values, std::vector<std::string>& texts, int& count,
               std::vector<std::string>* expressions, int length) {
  return get_seq_fixed("GET_SEQ_UN", tree, name, 1, values, texts, count, expressions, length);
}

// ---- one struct element or table row --------------------------------------------------

int get_seq_seq_cp(const object_structure& tree, const std::string& name, int as_written,
                   int index, std::vector<double>& values, std::vector<std::string>& texts,
                   int& count, std::vector<std::string>* expressions) {
  count = 0;
  const attribute_node* node = find_node(tree, name);
  if (node == nullptr) {
    fatal("GET_SEQ_SEQ_CP", "Attribute not found");
    return 1;
  }
  if (!is_struct_list(*node)) {
    fatal("GET_SEQ_SEQ_CP", "Wrong type of attribute");
    return 1;
  }
  const sequence_list& list = *node->list;
  // Limited by the stored elements as well as by n, so a list with too large an n cannot lead to a
  // read past the end. With n at 0 or below, every index is refused.
  const int available = std::min(list.n, static_cast<int>(list.struct_elements.size()));
  if (index < 1 || index > available) {
    fatal("GET_SEQ_SEQ_CP", "Element index out of range");
    return 1;
  }
  // The index is 1-based: index 3 reads struct_elements[2]. count becomes the number of fields in
  // that element, not the number of elements, which get_seq_nel gives.
  if (get_struct(list.struct_elements[static_cast<std::size_t>(index - 1)], as_written, values,
                 texts, count, expressions) != 0) {
    fatal("GET_SEQ_SEQ_CP", "Error in generic element");
    return 1;
  }
  return 0;
}

namespace {
int get_seq_seq_fixed(const char* tag, const object_structure& tree, const std::string& name,
                      int as_written, int index, std::vector<double>& values,
                      std::vector<std::string>& texts, int& count,
                      std::vector<std::string>* expressions, int length) {
  // As in get_seq_fixed, the local arrays protect the caller's entries beyond count and stay
  // unused if the read fails.
  std::vector<std::string> read_texts;
  std::vector<std::string> read_expressions;
  const int rc = get_seq_seq_cp(tree, name, as_written, index, values, read_texts, count,
                                expressions ? &read_expressions : nullptr);
  return finish_fixed(tag, rc, read_texts, read_expressions, count, length, texts, expressions);
}
}  // namespace

int get_seq_seq_att(const object_structure& tree, const std::string& name, int index,
                    std::vector<double>& values, std::vector<std::string>& texts, int& count,
                    std::vector<std::string>* expressions, int length) {
  // The 0 asks for converted values; get_seq_seq_un passes 1 for the numbers as written with their
  // units.
  return get_seq_seq_fixed("GET_SEQ_SEQ_ATT", tree, name, 0, index, values, texts, count,
                           expressions, length);
}

int get_seq_seq_un(const object_structure& tree, const std::string& name, int index,
                   std::vector<double>& values, std::vector<std::string>& texts, int& count,
                   std::vector<std::string>* expressions, int length) {
  return get_seq_seq_fixed("GET_SEQ_SEQ_UN", tree, name, 1, index, values, texts, count,
                           expressions, length);
}

// ---- counts, names, flags -----------------------------------------------------------

int get_seq_nel(const object_structure& tree, const std::string& name, int& count) {
  count = 0;
  const attribute_node* node = find_node(tree, name);
  if (node == nullptr) {
    fatal("GET_SEQ_NEL", "Attribute not found");
    return 1;
  }
  // What is counted depends on the node: fields for a struct, elements for a sequence, rows for a
  // table. The last two are the upper limit for the index of get_seq_seq_cp when the entries are
  // structs.
  if (node->node_kind == kNodeStruct && node->structure) {
    count = node->structure->n;
  } else if ((node->node_kind == kNodeSequence || node->node_kind == kNodeTable) && node->list) {
    count = node->list->n;
  } else {
    fatal("GET_SEQ_NEL", "Wrong type of attribute");
    return 1;
  }
  return 0;
}

int num_attributes(const object_structure& tree) { return tree.n; }

int get_att_name(const object_structure& tree, int i, std::string& name) {
  const int n = std::min(tree.n, static_cast<int>(tree.names.size()));
  // Indexes run from 1, so i = 1 gives names[0]. An index outside the range clears name, so no
  // earlier name is left in it.
  if (i < 1 || i > n) {
    name.clear();
    fatal("GET_ATT_NAME", "Attribute index out of range");
    return 1;
  }
  // Handed out as stored, including any trailing blanks; the name lookups ignore those, so it can
  // be passed back to them directly.
  name = tree.names[static_cast<std::size_t>(i - 1)];
  return 0;
}

bool is_defined(object_structure& tree, const std::string& name) {
  const int i = find_attribute_index(tree, name);
  // An unknown name is simply not defined and sends no message, unlike the getters above. The size
  // test covers a given array shorter than the name list.
  if (i < 0 || static_cast<std::size_t>(i) >= tree.given.size()) return false;
  const bool given = tree.given[static_cast<std::size_t>(i)];
  // Asking uses the flag up: for a given attribute the first call returns true and the next one
  // false until the flag is set again. That is why the tree is not const, and why a caller needing
  // the answer twice must keep it.
  tree.given[static_cast<std::size_t>(i)] = false;
  return given;
}

}  // namespace vexil::objio
