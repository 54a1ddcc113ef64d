// objio/object_comments.cpp — front-end comments, object and argument texts,
// and the hand-over slot.
#include "objio/object_comments.hpp"

#include "objio/attribute_tree.hpp"
#include "objio/object_reader.hpp"
#include "objio/object_writer.hpp"
#include "objio/writer_buffer.hpp"
#include "objman/fnci_table.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"

namespace vexil::objio {

namespace {
// Rewrites each run "%" + k "&" that is closed by "%" or ends the text, k >= 1,
// to k + delta "&"; runs with k + delta < 1 are left alone.
std::string rewrite_runs(std::string_view text, int delta, int min_k) {
  std::string out;
  out.reserve(text.size() + 4);
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '%') {
      out.push_back(text[i++]);
      continue;
    }
    std::size_t j = i + 1;
    while (j < text.size() && text[j] == '&') ++j;
    const int k = static_cast<int>(j - i - 1);
    const bool closed = j == text.size() || text[j] == '%';
    out.push_back('%');
    if (k >= min_k && closed)
      out.append(static_cast<std::size_t>(k + delta), '&');
    else
      out.append(static_cast<std::size_t>(k), '&');
    i = j;  // a closing "%" may open the next run
  }
  return out;
}
}  // namespace

std::string comment_line_escape(std::string_view line) { return rewrite_runs(line, 1, 1); }
std::string comment_line_unescape(std::string_view line) { return rewrite_runs(line, -1, 2); }

std::string comment_from_raw(const std::string& raw) {
  // A blank goes between any two characters that would close or open the
  // comment ("*/", "/*") or end the line ("%&%"), also across its frame.
  std::string out = "/*";
  out.reserve(raw.size() + 8);
  for (char c : raw) {
    const char last = out.back();
    if ((last == '*' && c == '/') || (last == '/' && c == '*')) out.push_back(' ');
    if (c == '%' && out.size() >= 2 && out.compare(out.size() - 2, 2, "%&") == 0) out.push_back(' ');
    out.push_back(c);
  }
  if (out.size() > 2 && out.back() == '/') out.push_back(' ');
  out = comment_line_escape(out);  // runs "%&&%" written back as given
  out += "*/%&%";
  return out;
}

void object_set_comment(object_structure& tree) {
  tree.comment = comment_from_raw(raw_data() ? p_raw() : std::string());
  raw_data_clear();
}

void object_get_pointer_comment(const object_structure& tree, std::string& text) {
  text = tree.comment;
}

void object_delete_pointer_comment(object_structure& tree) { tree.comment = " "; }

int object_get_args(const std::string& name, const std::string& cls, object_structure& tree,
                    std::string& text) {
  init_buf();
  object_write(name, cls, tree, kWriteToTextBuffer);
  // The list starts at the "(" the writer opened it with, not at a "(" that a
  // comment in front of it may hold.
  const std::string_view all = text_buffer();
  const std::size_t start = object_write_list_start();
  if (start < all.size() && all[start] == '(')
    text.assign(all.substr(start));
  else
    text.clear();
  return 0;
}

int object_get_oql(const std::string& name, const std::string& cls, object_structure& tree,
                   std::string& text) {
  init_buf();
  object_write(name, cls, tree, kWriteToTextBuffer);
  text.assign(text_buffer());
  return 0;
}

int object_get_data(int obj_no, object_structure*& view) {
  std::string name, cls;
  int status = objman::om_get_name(obj_no, name);
  if (status != 0) return status;
  status = objman::om_get_class(obj_no, cls);
  if (status != 0) return status;
  int n = obj_no;
  status = objman::om_message(n, name, cls, "get_object_data", 'O');
  if (status != 0) return status;
  view = objio::object_data_co();
  return 0;
}

int function_get_data(int command_no, object_structure*& view) {
  std::string name, word;
  int status = objman::om_get_fnci_name(command_no, name);
  if (status != 0) return status;
  status = objman::om_get_fnci_class(command_no, word);
  if (status != 0) return status;
  int c = command_no;
  status = objman::om_message(c, name, word, "get_object_data", 'F');
  if (status != 0) return status;
  view = objio::object_data_co();
  return 0;
}

void object_set_data(object_structure* view) { object_data_co_set(view); }

}  // namespace vexil::objio
