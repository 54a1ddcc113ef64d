// objman/file_access.cpp — file-access listings.
#include "objman/file_access.hpp"

#include <algorithm>
#include <vector>

#include "classdef/idl_query.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objio/attribute_getters.hpp"
#include "objio/object_comments.hpp"
#include "objman/fnci_table.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_browse.hpp"

namespace vexil::objman {
namespace {

// Set when the first hit prints the header and cleared when om_show_all_files_used starts, so a
// listing without hits shows no header.
bool file_list_header_printed = false;
// Gathers navigator records or background answer text until om_show_all_files_used hands them
// over; console rows go straight to line() instead.
std::string list_buffer;
int no_elements_in_list = 0;
// While true, hits become fixed-width records and no header is written. Both per-item functions
// restore the value they found, so a request opened by om_show_all_files_used lasts through its
// loops although it passes them no navigator argument.
bool navigator_request = false;

int width() { return core::lsi_command_window_width; }
// Width of the owner and attribute columns, each followed by one blank. A window of 80 gives 25:
// owner in 1-25, attribute from 27, file from 53, the same positions the header uses.
int column() { return std::min(width() / 3 - 1, 132); }

void line(const std::string& text) { core::kal_lsi_block(" ", " ", text, "append"); }

void file_list_header() {
  file_list_header_printed = true;
  // A background run sends the record name here in place of a table title; the count and the text
  // follow at the end of om_show_all_files_used.
  if (core::lsi_background) {
    om_answer_record("show_object_file_usage");
    return;
  }
  const int w = width();
  std::string h(static_cast<size_t>(std::max(w, 0)), ' ');
  // Columns are 1-based. Text starting beyond the line is dropped and text crossing its end is
  // cut, so the header never grows wider than the window.
  auto put = [&h](int col, const std::string& t) {
    if (col >= 1 && static_cast<size_t>(col - 1) < h.size())
      h.replace(static_cast<size_t>(col - 1), std::min(t.size(), h.size() - (col - 1)), t);
  };
  put(1, "Object/Command");
  put(w / 3 + 1, "Attribute");
  put(2 * w / 3, "File");
  line(" ");
  line("Files used by objects or commands:");
  line(h);
  line(std::string(static_cast<size_t>(std::max(w, 0)), '-'));
}

void add_filename_to_log(const std::string& text, const std::string& owner,
                         const std::string& label, bool& found) {
  found = true;
  std::string file = text.substr(0, std::min<size_t>(text.size(), 200));
  // A blank owner marks the listing of a single object: the bare file name is enough, with no
  // header, columns or count.
  if (core::trim(owner).empty()) {
    line(core::trim(file));
    return;
  }
  if (!file_list_header_printed && !navigator_request) file_list_header();
  ++no_elements_in_list;
  if (navigator_request) {
    // 132 plus 200 characters per record, without separators: the reader finds an item by position
    // alone, so both widths must stay fixed.
    list_buffer += core::fixed_text(owner, 132) + core::fixed_text(file, 200);
  } else if (core::lsi_background) {
    // Uses the full text rather than the 200-character copy; the quotes keep a file name with
    // blanks in one piece.
    list_buffer += core::trim(owner) + " " + core::trim(label) + " \"" + core::trim_right(text) +
                   "\" ";
  } else {
    const int c = column();
    const int room = width() - c - 1;
    if (core::len_trim(file) > room) {
      reduced_filepath(room, file);
      // reduced_filepath keeps the string's length and does nothing for fewer than six characters,
      // so the cut itself is made here.
      file = core::fixed_text(file, static_cast<size_t>(std::max(room, 0)));
    }
    line(core::fixed_text(owner, static_cast<size_t>(c)) + " " +
         core::fixed_text(label, static_cast<size_t>(c)) + " " + core::trim_right(file));
  }
}

// The cursor stands on a string declaration: is it a file name?
bool file_declaration() {
  // The type code stands one level below the string declaration. The cursor goes down and back up,
  // so a caller can step on to the next sister from where it was.
  if (classdef::idl_goto_members() != 0) return false;
  int code = 0;
  classdef::nosubs_type_get(code);
  classdef::idl_goto_parent();
  return code == classdef::idl_code_file_name || code == classdef::idl_code_optional_file_name;
}

void string_file_access(const std::string& owner, const std::string& text,
                        const std::string& label, bool& found) {
  if (core::trim(text).empty()) return;
  if (file_declaration()) add_filename_to_log(text, owner, label, found);
}

std::string member_name() {
  std::string n;
  classdef::idl_name_get(n);
  return core::trim(n);
}

int member_code() {
  int code = 0;
  classdef::nosubs_type_get(code);
  return code;
}

// The cursor stands on a struct declaration; texts are its field values.
void struct_file_access(const std::string& owner, const std::vector<std::string>& texts,
                        int count, const std::string& attribute, bool& found, int index = 0) {
  if (count < 1 || classdef::idl_goto_members() != 0) return;
  // k advances for every member, string or not, because texts runs parallel to the declared
  // fields; counting strings alone would pair names with the wrong values.
  int k = 0;
  do {
    if (k >= count || k >= static_cast<int>(texts.size())) break;
    if (member_code() == classdef::idl_code_string) {
      // Element 2 of a sequence "parts" with member "source" is labelled "parts(2):source"; index
      // 0 means a plain struct and gives "parts:source".
      const std::string label = attribute +
                                (index > 0 ? "(" + std::to_string(index) + ")" : std::string()) +
                                ":" + member_name();
      string_file_access(owner, texts[static_cast<size_t>(k)], label, found);
    }
    ++k;
  } while (classdef::idl_goto_sister() == 0);
  // The loop ends on some member, while the caller's own sister walk needs the struct node back.
  classdef::idl_goto_parent();
}

// Does the subtree below the cursor node hold a file declaration?
bool holds_file(int depth = 0) {
  // A node without members ends the descent; the depth limit bounds it for deeply nested
  // declarations.
  if (depth > 20 || classdef::idl_goto_members() != 0) return false;
  bool any = false;
  do {
    const int code = member_code();
    if (code == classdef::idl_code_file_name || code == classdef::idl_code_optional_file_name)
      any = true;
    else if (holds_file(depth + 1))
      any = true;
  } while (!any && classdef::idl_goto_sister() == 0);
  // Reached after an early hit too, so each recursion level hands the cursor back on the node it
  // was given.
  classdef::idl_goto_parent();
  return any;
}

}  // namespace

void reduced_filepath(int maximum, std::string& path) {
  const int m = std::min(maximum, static_cast<int>(path.size()));
  const int L = core::len_trim(path);
  if (L < m || m < 6) return;
  const std::string p = path.substr(0, static_cast<size_t>(L));
  const size_t last = p.rfind('/');
  std::string r;
  if (last == std::string::npos) {
    // Without a directory part the start of the name is kept and the last two places become dots.
    r = p.substr(0, static_cast<size_t>(m - 2)) + "..";
  } else {
    const int i = static_cast<int>(last) + 1;  // 1-based
    auto before = [&p](int pos) {            // last "/" before 1-based pos, 0 none
      if (pos <= 1) return 0;
      const size_t k = p.rfind('/', static_cast<size_t>(pos - 2));
      return k == std::string::npos ? 0 : static_cast<int>(k) + 1;
    };
    // Drops directories from the right until head, ".." and "/name" fit. With m = 20,
    // "/usr/local/share/data/part.txt" has i = 22 and a tail of 9: j = 17 gives 28, j = 11 gives
    // 22, j = 5 gives 16, so the result is "/usr/../part.txt".
    int j = before(i);
    while (j > 0 && j + 2 + (L - i + 1) > m) j = before(j);
    if (j >= 1) {
      r = p.substr(0, static_cast<size_t>(j)) + ".." + p.substr(static_cast<size_t>(i - 1));
    } else if (i == 3) {
      // Two characters before the last slash are no longer than the ".." that would replace them,
      // so the path stays whole and is cut below.
      r = p;
    } else {
      r = p.substr(0, 3) + ".." + p.substr(static_cast<size_t>(i - 1));
    }
    // The file name alone can exceed the limit; then the end is cut and marked with two dots.
    if (static_cast<int>(r.size()) > m) {
      r.resize(static_cast<size_t>(m));
      r[static_cast<size_t>(m - 2)] = '.';
      r[static_cast<size_t>(m - 1)] = '.';
    }
  }
  // Blanks fill the string up to the length it came in with.
  path = core::fixed_text(r, path.size());
}

void om_show_objects_file_access(int n, bool& found, const std::string& owner, bool navigator) {
  found = false;
  const bool keep = navigator_request;
  if (navigator) navigator_request = true;
  std::string cls;
  om_get_class(n, cls);
  bool known = false;
  std::string current;
  classdef::idl_find_class(cls, known, current);
  objio::object_structure* tree = nullptr;
  // The declaration is searched first, so object data is fetched just for classes that can hold a
  // file name at all.
  if (known && holds_file() && objio::object_get_data(n, tree) == 0 && tree != nullptr) {
    // The walk has to start from the class node, so the cursor is placed anew after the search and
    // the data fetch.
    classdef::idl_find_class(cls, known, current);
    if (classdef::idl_goto_members() == 0) {
      do {
        const std::string att = member_name();
        const int code = member_code();
        double v = 0;
        std::vector<double> values;
        std::vector<std::string> texts;
        int count = 0;
        if (code == classdef::idl_code_string) {
          std::string text;
          if (objio::get_gen_cp(*tree, att, 1, v, text) == 0)
            string_file_access(owner, text, att, found);
        } else if (code == classdef::idl_code_struct) {
          if (objio::get_seq_cp(*tree, att, 1, values, texts, count) == 0)
            struct_file_access(owner, texts, count, att, found);
        } else if (code == classdef::idl_code_sequence && classdef::idl_goto_members() == 0) {
          // The cursor now stands on the one element declaration that serves all values of the
          // sequence; the calls below leave it there.
          const int element = member_code();
          if (element == classdef::idl_code_string) {
            if (objio::get_seq_cp(*tree, att, 1, values, texts, count) == 0)
              for (int k = 1; k <= count && k <= static_cast<int>(texts.size()); ++k)
                string_file_access(owner, texts[static_cast<size_t>(k - 1)],
                                   att + "(" + std::to_string(k) + ")", found);
          } else if (element == classdef::idl_code_struct) {
            int elements = 0;
            if (objio::get_seq_nel(*tree, att, elements) == 0)
              for (int k = 1; k <= elements; ++k)
                if (objio::get_seq_seq_cp(*tree, att, 1, k, values, texts, count) == 0)
                  struct_file_access(owner, texts, count, att, found, k);
          }
          // Back to the attribute, or the next sister step would start from the element. If that
          // fails the position is unknown and the walk stops.
          if (classdef::idl_goto_parent() != 0) {
            core::internal_error = true;
            break;
          }
        }
      } while (classdef::idl_goto_sister() == 0);
    }
  }
  navigator_request = keep;
}

void om_show_fnci_file_access(int c, bool& found, const std::string& owner, bool navigator) {
  found = false;
  const bool keep = navigator_request;
  if (navigator) navigator_request = true;
  std::string word, cls;
  om_get_fnci_class(c, word);
  bool known = false;
  classdef::idl_find_function(word, cls, known);
  objio::object_structure* tree = nullptr;
  if (known && holds_file() && objio::function_get_data(c, tree) == 0 && tree != nullptr) {
    classdef::idl_find_function(word, cls, known);
    if (classdef::idl_goto_members() == 0) {
      do {
        // In a do-while, continue jumps to the condition, so the cursor still moves on to the next
        // parameter.
        if (member_code() != classdef::idl_code_string || !file_declaration()) continue;
        const std::string parameter = member_name();
        double v = 0;
        std::string text;
        if (objio::get_gen_cp(*tree, parameter, 1, v, text) == 0 && !core::trim(text).empty())
          add_filename_to_log(text, owner, parameter, found);
      } while (classdef::idl_goto_sister() == 0);
    }
  }
  navigator_request = keep;
}

void om_show_all_files_used(bool objects, bool commands, int* count, int* item_width,
                            std::string* list) {
  // A list pointer selects navigator mode, which takes precedence over background mode; console is
  // what remains.
  navigator_request = list != nullptr;
  const bool console = !core::lsi_background && !navigator_request;
  if (console) {
    core::lsi_threshold_screen = -1;
    core::kal_lsi_block("OM_SHOW_FILES_USED", "INFORMATION", "Files accessed in current session -",
                        "start");
    if (objects && commands) {
      line("Control files:");
      line(std::string(80, '-'));
      line(core::fixed_text("LSI (command) file", 33) + core::trim(core::cui_file_p));
      line(core::fixed_text("Out file", 33) + core::trim(core::lsi_result_file_p));
      line(core::fixed_text("Log file", 33) + core::trim(core::lsi_file_p));
    }
  } else {
    list_buffer.clear();
    no_elements_in_list = 0;
  }
  file_list_header_printed = false;
  bool found = false;
  if (objects)
    for (int n = 1; n <= om_max_obj_index(); ++n) {
      std::string name;
      // Free object numbers return nonzero and are passed over. found is reset by each call and is
      // not evaluated in this function.
      if (om_get_name(n, name) == 0) om_show_objects_file_access(n, found, name);
    }
  if (commands)
    for (int c = 1; c <= om_max_fnci_index(); ++c) {
      std::string name;
      if (om_get_fnci_name(c, name) == 0) om_show_fnci_file_access(c, found, name);
    }
  if (navigator_request) {
    if (count != nullptr) *count = no_elements_in_list;
    if (item_width != nullptr) *item_width = 200;
    *list = list_buffer;
    list_buffer.clear();
    navigator_request = false;
  } else if (console) {
    core::kal_lsi_block(" ", " ", " ", "flush");
    core::lsi_threshold_screen = 1;
  } else {
    // Without hits no record name was sent either, so neither count nor text may follow.
    if (no_elements_in_list > 0) {
      om_answer_real(static_cast<double>(no_elements_in_list));
      om_answer_text(core::trim_right(list_buffer));
    }
    list_buffer.clear();
  }
}

void om_show_file_access(const std::string& name) {
  int n = 0;
  if (om_get_no(name, n) != 0) {
    core::kal_lsi_send("OM_SHOW_FILE_ACCESS", "FATAL", "Unknown object >" + core::trim(name) + "<");
    return;
  }
  core::lsi_threshold_screen = -1;
  core::kal_lsi_block("OM_SHOW_FILE_ACCESS", "INFORMATION",
                      "Files accessed by object " + core::trim(name) + " -", "start");
  bool found = false;
  // The blank owner selects the bare one-name-per-line form.
  om_show_objects_file_access(n, found, " ");
  core::kal_lsi_block(" ", " ", found ? " " : "No files found!", "flush");
  core::lsi_threshold_screen = 1;
}

}  // namespace vexil::objman
