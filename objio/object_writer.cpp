// objio/object_writer.cpp — attribute trees back to object-file text.
#include "objio/object_writer.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "objio/attribute_tree.hpp"
#include "objio/kept_items_writer.hpp"
#include "objio/writer_buffer.hpp"

namespace vexil::objio {
namespace {

std::string obj_name_prefix;
bool objio_prefix_flag = false;
std::size_t list_start = 0;  // text-buffer position of the list's "(" (unit -1)

// Appends the "(" that opens the attribute list and ends the line; in the text
// buffer its position is kept for object_get_args.
void open_list(int unit) {
  write_buf("(", unit);
  flush_buf(unit);
  if (unit == kWriteToTextBuffer) list_start = text_buffer_pos() - 1;
}

using core::trim_right;

using core::trim;

bool has_comment(const std::string& c) { return c.size() >= 2; }

// "  name            : " (names of at most 16 characters padded to 16).
std::string attribute_piece(const std::string& name) {
  std::string n = trim(name);
  std::string piece = "  " + n;
  if (n.size() < 16) piece.append(16 - n.size(), ' ');
  piece += " : ";
  return piece;
}

std::string integer_text(int v) { return core::fmt_i(v, 0); }

// The number of a generic value: its expression text when it holds one.
std::string number_text(const generic_element& g) {
  if (!g.expression.empty()) {
    std::string text;
    file_expression(g, text);
    return text;
  }
  if (g.type == kGenInteger) return integer_text(g.int_value);
  return real_number_text(g.real_value);
}

// Text of one generic value as the file form writes it (without its comment).
std::string generic_text(const generic_element& g, bool& literal) {
  literal = false;
  switch (g.type) {
    case kGenInteger:
    case kGenReal:
      return number_text(g);
    case kGenString: {
      std::string s = g.text;
      check_string(s);
      literal = true;
      return s;
    }
    case kGenReference: {
      std::string name = trim(g.text);
      if (name.size() > 132) name.resize(132);
      return "ref(" + objio_strip_prefix(name) + ")";
    }
    case kGenRealUnit: {
      std::string s = number_text(g);
      std::string unit = trim(g.text);
      if (!unit.empty()) s += " " + unit;
      return trim_right(s);
    }
    default:
      return std::string();
  }
}

// ---- console listing -------------------------------------------------------------

void console_generic(const generic_element& g) {
  bool literal = false;
  std::string text = generic_text(g, literal);
  switch (g.type) {
    case kGenReal:
    case kGenRealUnit:
      core::write_screen_na("  " + text);
      break;
    case kGenString:
      core::write_screen_na("    " + text);
      break;
    default:
      core::write_screen_na(text);
  }
}

void console_struct(const struct_element& s) {
  core::write_screen_na("struct(");
  for (int f = 0; f < s.n; ++f) {
    if (f > 0) core::write_screen_na(",");
    core::write_screen_na(trim(s.names[f]) + ": ");
    if (s.nodes[f].node_kind == kNodeGeneric) console_generic(s.nodes[f].generic);
  }
  core::write_screen_na(")");
}

std::string table_cell_text(const attribute_node& cell);

void console_value(const attribute_node& node) {
  switch (node.node_kind) {
    case kNodeGeneric:
      console_generic(node.generic);
      break;
    case kNodeStruct:
      if (node.structure) console_struct(*node.structure);
      break;
    case kNodeSequence: {
      if (!node.list) break;
      const sequence_list& q = *node.list;
      if (q.element_kind == 2) {
        core::write_screen("sequence");
        core::write_screen("    (");
        for (int e = 0; e < q.n; ++e) {
          if (e > 0) core::write_screen(",");
          core::write_screen_na("    ");
          console_struct(q.struct_elements[e]);
        }
        core::write_screen(" ");
        core::write_screen_na("     )");
      } else {
        core::write_screen_na("sequence(");
        for (int e = 0; e < q.n; ++e) {
          if (e > 0) core::write_screen_na(",");
          console_generic(q.generic_elements[e]);
        }
        core::write_screen_na(")");
      }
      break;
    }
    case kNodeTable: {
      if (!node.list) break;
      const sequence_list& t = *node.list;
      core::write_screen("table");
      core::write_screen("    (");
      for (int r = 0; r < t.n; ++r) {
        const struct_element& row = t.struct_elements[r];
        for (int c = 0; c < row.n; ++c) {
          if (row.nodes[c].node_kind != kNodeGeneric) continue;
          std::string cell = table_cell_text(row.nodes[c]);
          core::write_screen_na((c == 0 ? "    " : "  ") + trim(cell));
        }
        core::write_screen(" ");
      }
      core::write_screen_na("     )");
      break;
    }
    default:
      break;
  }
}

// The kept foreign attributes after the written ones (a comma between any two),
// then the closing parenthesis of the object.
// The kept list's cursor is on its first item when started is true.
void kept_items_and_close(object_structure& tree, bool written, int unit,
                          const std::string& skipped = std::string(), bool started = false) {
  if (!started) shadow_write_start(tree.shadow);
  bool any = written;
  while (shadow_items_left()) {
    if (any) {
      // The comment before a kept attribute goes behind the comma, as that of a
      // written attribute does.
      write_buf(",", unit);
      if (unit != kWriteToConsole) shadow_comment_write(unit);
      flush_buf(unit);
    }
    any = true;
    shadow_attribute_write(unit);
  }
  // The comment that followed the last entry: behind everything written, so that
  // it reads back to the same place; comments of attributes not written that no
  // written entry followed go just before it.
  if (unit != kWriteToConsole) {
    if (has_comment(skipped)) write_buf(skipped, unit);
    if (has_comment(tree.end_comment)) write_buf(tree.end_comment, unit);
  }
  flush_buf(unit);
  write_buf(")", unit);
  if (unit != kWriteToConsole && has_comment(tree.close_comment)) write_buf(tree.close_comment, unit);
  flush_buf(unit);
  write_buf(" ", unit);
  flush_buf(unit);
}

int console_write(const std::string& name, const std::string& cls, object_structure& tree) {
  core::write_screen(trim(name) + "  " + trim(cls));
  bool written = false;
  for (int h = 0; h < tree.n; ++h) {
    if (!tree.write_back[h]) continue;
    core::write_screen(written ? "," : "(");
    written = true;
    core::write_screen_na(attribute_piece(tree.names[h]));
    console_value(tree.nodes[h]);
  }
  if (!written) core::write_screen("(");
  kept_items_and_close(tree, written, kWriteToConsole);
  return 0;
}

bool is_bare_char(char c) {
  if (std::isalnum(static_cast<unsigned char>(c))) return true;
  switch (c) {
    case '-': case '*': case '.': case '$': case '%': case '&': case '_': case '/': case '\\': case '^':
      return true;
    default:
      return false;
  }
}

// A text the parser would take as a keyword (any case, trailing blanks ignored).
bool is_keyword_text(const std::string& s) {
  std::string low = trim_right(s);
  for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return low == "struct" || low == "sequence" || low == "ref" || low == "table";
}

std::string table_cell_text(const attribute_node& cell) {
  const generic_element& g = cell.generic;
  if (!g.expression.empty() && (g.type == kGenInteger || g.type == kGenReal)) {
    std::string text;
    file_expression(g, text);
    return text;
  }
  switch (g.type) {
    case kGenInteger:
      if (std::abs(static_cast<long long>(g.int_value)) < 10000) return core::fmt_i(g.int_value, 5);
      return core::fmt_i(g.int_value, 0);
    case kGenReal:
      return table_real_text(g.real_value);
    case kGenString: {
      std::string s = g.text;
      check_string(s);
      return s;
    }
    default:
      return std::string();
  }
}

}  // namespace

// ---- numbers and texts -------------------------------------------------------------

std::string real_number_text(double value) {
  std::string text = trim(core::fmt_g(value, 23, 15));
  std::size_t cut = text.size();
  for (std::size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == '-' || c == '+' || c == 'e' || c == 'E') {
      cut = i;
      break;
    }
  }
  std::string mantissa = text.substr(0, cut);
  std::string exponent = text.substr(cut);
  std::size_t point = mantissa.find('.');
  if (point != std::string::npos) {
    std::size_t last = mantissa.size();
    while (last > point + 2 && mantissa[last - 1] == '0') --last;  // one digit stays behind the point
    mantissa.resize(last);
  }
  // A three-digit exponent comes without its letter: put the "E" back.
  if (!exponent.empty() && exponent.find_first_of("eE") == std::string::npos) return mantissa + "E" + exponent;
  return mantissa + exponent;
}

std::string table_real_text(double value) {
  std::string text = core::fmt_es(value, 23, 15);
  std::size_t e = text.find_first_of("eE");
  if (e == std::string::npos) {
    // Three-digit exponents: keep the "E" so the cell reads back as a number.
    std::size_t sign = text.find_first_of("+-", text.find_first_not_of(" -") + 1);
    if (sign != std::string::npos) {
      text.insert(sign, "E");
      if (text.size() > 23 && text[0] == ' ') text.erase(0, 1);
      e = text.find('E');
    }
  }
  if (e != std::string::npos && e >= 10 && text.compare(e - 10, 10, "0000000000") == 0)
    text.erase(e - 10, 10);
  return text;
}

std::size_t check_string(std::string& text) {
  // A double quote cannot stand inside a quoted text; it is dropped, as the
  // parser drops it from a bare word.
  if (text.find('"') != std::string::npos) std::erase(text, '"');
  bool quote = text.empty() || is_keyword_text(text) ||
               text.find("//") != std::string::npos || text.find("/*") != std::string::npos ||
               text.find("%&%") != std::string::npos;
  for (std::size_t i = 0; !quote && i < text.size(); ++i)
    if (!is_bare_char(text[i])) quote = true;
  if (quote) text = "\"" + text + "\"";
  return text.size();
}

void file_expression(const generic_element& value, std::string& text) {
  std::vector<std::string> tokens;
  const std::string& rec = value.expression;
  std::size_t pos = 0;
  while (pos < rec.size()) {
    std::size_t b = rec.find_first_not_of(" \t", pos);
    if (b == std::string::npos) break;
    std::size_t e = rec.find_first_of(" \t", b);
    if (e == std::string::npos) e = rec.size();
    tokens.push_back(rec.substr(b, e - b));
    pos = e;
  }
  if (tokens.empty()) return;
  char* end = nullptr;
  long n = std::strtol(tokens[0].c_str(), &end, 10);
  if (end == tokens[0].c_str() || *end != '\0') return;
  std::string out = tokens.size() > 1 ? tokens[1] : std::string();
  auto is_op = [](char c) { return c == '*' || c == '/' || c == '+' || c == '-' || c == '^'; };
  for (long v = 0; v < n && static_cast<std::size_t>(v) + 2 < tokens.size(); ++v) {
    std::string name = tokens[static_cast<std::size_t>(v) + 2];
    if (name.size() > 132) name.resize(132);
    const std::string replacement = "ref(" + objio_strip_prefix(name) + ")";
    std::size_t p = 0;
    while ((p = out.find(name, p)) != std::string::npos) {
      const std::size_t after = p + name.size();
      const bool before_ok = p == 0 || is_op(out[p - 1]) || out[p - 1] == '(';
      const bool after_ok = after == out.size() || is_op(out[after]) || out[after] == ')';
      if (before_ok && after_ok) {
        out.replace(p, name.size(), replacement);
        p += replacement.size();
      } else {
        p = after;
      }
    }
  }
  text = "\"" + out + "\"";
}

std::size_t object_write_list_start() { return list_start; }

// ---- name prefix -------------------------------------------------------------------

void objio_set_prefix(const std::string& prefix) {
  obj_name_prefix = trim(prefix);
  objio_prefix_flag = true;
}

void objio_clear_prefix() {
  obj_name_prefix.clear();
  objio_prefix_flag = false;
}

bool objio_prefix_active() { return objio_prefix_flag; }

std::string objio_strip_prefix(const std::string& name) {
  if (objio_prefix_flag && !obj_name_prefix.empty() && name.compare(0, obj_name_prefix.size(), obj_name_prefix) == 0)
    return name.substr(obj_name_prefix.size());
  return name;
}

// ---- value writers -------------------------------------------------------------------

void gen_write(const generic_element& value, int unit) {
  if (unit != kWriteToConsole && has_comment(value.comment)) write_buf(value.comment, unit);
  bool literal = false;
  std::string text = generic_text(value, literal);
  if (literal)
    write_buf_literal(text, unit);
  else
    write_buf(text, unit);
}

namespace {

// "struct(" + the fields + ")", without the struct's own comment.
void struct_fields_write(const struct_element& value, int unit) {
  write_buf("struct(", unit);
  for (int f = 0; f < value.n; ++f) {
    if (f > 0) write_buf(", ", unit);
    const attribute_node& field = value.nodes[f];
    if (has_comment(field.comment)) write_buf(field.comment, unit);
    write_buf(trim(value.names[f]) + ": ", unit);
    if (field.node_kind == kNodeGeneric) gen_write(field.generic, unit);
  }
  write_buf(")", unit);
}

// The cells of a table row, each after its comment; the first cell's comment is
// left out when the caller wrote it already.
void row_cells_write(const struct_element& row, int unit, bool first_comment) {
  for (int c = 0; c < row.n; ++c) {
    const attribute_node& cell = row.nodes[c];
    if ((c > 0 || first_comment) && has_comment(cell.comment)) write_buf(cell.comment, unit, true);
    if (cell.node_kind != kNodeGeneric) continue;
    write_buf_literal(table_cell_text(cell) + "  ", unit, true);
  }
}

}  // namespace

void struct_write(const struct_element& value, int unit) {
  if (unit != kWriteToConsole && has_comment(value.comment)) write_buf(value.comment, unit);
  struct_fields_write(value, unit);
}

void seq_write(const sequence_list& value, int unit) {
  if (value.element_kind == 2) {
    write_buf("sequence", unit);
    if (has_comment(value.comment)) write_buf(value.comment, unit);
    flush_buf(unit);
    write_buf("    (", unit);
    for (int e = 0; e < value.n; ++e) {
      // An element's comment goes behind the "," (the first one's behind the "("),
      // before the indent of its line: read back, it stands before the element
      // again, and a comment of its own line does not leave the indent on a line
      // by itself.
      const struct_element& element = value.struct_elements[e];
      if (e > 0) write_buf(",", unit);
      if (has_comment(element.comment)) write_buf(element.comment, unit);
      if (e > 0) flush_buf(unit);
      write_buf("    ", unit);
      struct_fields_write(element, unit);
    }
    flush_buf(unit);
    write_buf("    )", unit);
    return;
  }
  if (has_comment(value.comment)) write_buf(value.comment, unit);
  write_buf("sequence(", unit);
  for (int e = 0; e < value.n; ++e) {
    if (e > 0) write_buf(",", unit);
    gen_write(value.generic_elements[e], unit);
  }
  write_buf(")", unit);
}

void table_write(const sequence_list& value, int unit) {
  write_buf("table", unit);
  if (has_comment(value.comment)) write_buf(value.comment, unit);
  flush_buf(unit);
  write_buf("    (", unit);
  for (int r = 0; r < value.n; ++r) {
    // The comments before a row end the line before it (the "(" line or the
    // previous row), where they stood when read: written behind the indent, a
    // comment of its own line would leave the indent on a line by itself.
    const struct_element& row = value.struct_elements[r];
    if (has_comment(row.comment)) write_buf(row.comment, unit);
    if (row.n > 0 && has_comment(row.nodes[0].comment)) write_buf(row.nodes[0].comment, unit, true);
    flush_buf(unit);
    write_buf("    ", unit);
    row_cells_write(row, unit, false);
  }
  flush_buf(unit);
  write_buf("    )", unit);
}

void table_row_write(const struct_element& row, int unit) {
  if (has_comment(row.comment)) write_buf(row.comment, unit);
  row_cells_write(row, unit, true);
}

// ---- the object ----------------------------------------------------------------------

int object_write(const std::string& name, const std::string& cls, object_structure& tree,
                 int unit) {
  if (unit == kWriteToConsole) return console_write(name, cls, tree);
  if (has_comment(tree.comment)) write_buf(tree.comment, unit);
  write_buf(objio_strip_prefix(trim(name)) + "  ", unit);
  write_buf(trim(cls) + "  ", unit);
  bool written = false;
  // The comment of an object's attribute that is not written (it holds its
  // default) is not lost: it goes before the next entry written, with that
  // entry's own comment, which is where it reads back to.
  std::string skipped;
  for (int h = 0; h < tree.n; ++h) {
    const attribute_node& node = tree.nodes[h];
    if (!tree.write_back[h]) {
      if (tree.kind == kTreeObject && has_comment(node.comment)) skipped += node.comment;
      continue;
    }
    const std::string comment =
        has_comment(node.comment) ? std::exchange(skipped, std::string()) + node.comment
                                  : std::exchange(skipped, std::string());
    if (!written) {
      if (has_comment(comment))
        write_buf(comment, unit);
      else
        flush_buf(unit);
      open_list(unit);
    } else {
      write_buf(",", unit);
      if (has_comment(comment)) write_buf(comment, unit);
      flush_buf(unit);
    }
    written = true;
    write_buf(attribute_piece(tree.names[h]), unit);
    switch (node.node_kind) {
      case kNodeGeneric:
        gen_write(node.generic, unit);
        break;
      case kNodeStruct:
        if (node.structure) struct_write(*node.structure, unit);
        break;
      case kNodeSequence:
        if (node.list) seq_write(*node.list, unit);
        break;
      case kNodeTable:
        if (node.list) table_write(*node.list, unit);
        break;
      default:
        break;
    }
  }
  if (!written) {
    // No attribute written: a comment before the first kept attribute goes before
    // the "(", as the first written attribute's comment does.
    shadow_write_start(tree.shadow);
    shadow_comment_write(unit);
    flush_buf(unit);
    open_list(unit);
  }
  kept_items_and_close(tree, written, unit, skipped, !written);
  return 0;
}

}  // namespace vexil::objio
