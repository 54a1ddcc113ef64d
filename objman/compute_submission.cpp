// objman/compute_submission.cpp — active stored commands queued as command-file
// lines for a compute.
#include "objman/compute_submission.hpp"

#include <vector>

#include "core/command_queue.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/cmf_reader.hpp"
#include "objman/fnci_table.hpp"
#include "objman/stored_command.hpp"

namespace vexil::objman {
namespace {

// The line a general command holds (its attribute "command_string").
bool general_text(int c, std::string& text) {
  const objio::object_structure* tree = function_tree(c);
  if (tree == nullptr) return false;
  const int h = objio::find_attribute_index(*tree, "command_string");
  // On false the caller's text is left as it was, and om_fnci_command_line returns 1.
  if (h < 0 || tree->nodes[h].node_kind != objio::kNodeGeneric) return false;
  text = core::trim(tree->nodes[h].generic.text);
  // A deactivation mark kept from the file does not stop an active command.
  if (text.size() >= 2 && text[0] == '/' && text[1] == '/') text = core::trim(text.substr(2));
  return true;
}

// Kinds a command file stores as general commands (and lines of class or root
// commands): everything else is not a command for a compute.
bool command_file_kind(const std::string& text) {
  std::string body = text;
  if (body.size() >= 2 && body[0] == '/' && body[1] == '/') body.erase(0, 2);
  switch (find_command_type(body).kind) {
    case CmfKind::batch_only_command:
    case CmfKind::root_command:
    case CmfKind::class_command:
    case CmfKind::delete_all:
    case CmfKind::files_read_all:
    case CmfKind::copy_command:
      return true;
    // QUIT, COMPUTE and unclassified text end up here, so a general command holding one of them is
    // refused.
    default:
      return false;
  }
}

// Tells lines such as "FILES READ ALL file", where the last word is a file name, from those that
// may take a command name at the end.
bool starts_with_files(const std::string& text) {
  return text.rfind("FILES", 0) == 0 || text.rfind("files", 0) == 0;
}

}  // namespace

// Builds one queue line from the stored data. line is cleared first and filled only after the
// checks, so it is empty whenever 1 is returned.
int om_fnci_command_line(int c, std::string& line) {
  line.clear();
  std::string word, name;
  if (om_get_fnci_class(c, word) != 0 || om_get_fnci_name(c, name) != 0) return 1;
  word = core::trim(word);
  bool user = false;
  om_user_name_specified(c, user);
  if (word == "general") {
    std::string text;
    if (!general_text(c, text) || !command_file_kind(text)) return 1;
    line = text;
    // A text ending in ")" takes the name c1 as " c1", another one as " () c1", so the name
    // follows a ")" either way.
    if (user && !starts_with_files(text))
      line += (!text.empty() && text.back() == ')' ? " " : " () ") + core::trim(name);
    return 0;
  }
  std::string target;
  om_get_fnci_target(c, target);
  line = "COMMAND OBJECT " + core::trim(target) + " " + word + " ";
  if (word == "create" || word == "cr") {
    std::string cls;
    om_fnci_get_root_data(c, cls);
    line += core::trim(cls);
  } else if (word == "delete" || word == "del") {
    line += " ";
  } else {
    std::string args;
    if (function_get_args(c, args) != 0 || core::trim(args).empty()) args = "()";
    line += core::trim(args);
  }
  // Words accepted by root_func_no_args go out without the name even when the user gave one.
  if (user && !root_func_no_args(word)) line += " " + core::trim(name);
  return 0;
}

int om_intern_submit(const std::string& text) {
  std::vector<int> candidates;
  if (core::trim(text).empty()) {
    // Gaps in the numbering do no harm here: the loop below drops numbers without a command along
    // with inactive ones.
    for (int c = 1; c <= om_max_fnci_index(); ++c) candidates.push_back(c);
  } else {
    int pos = 1;
    for (;;) {
      std::string word;
      int len = 0;
      core::next_substring_p_p(text, " ", pos, word, len);
      if (len <= 0) break;
      int c = 0;
      // An unknown name is passed over here without a message, and the names after it are still
      // read.
      if (om_get_fnci_no(word, c) == 0) candidates.push_back(c);
      if (pos < 1) break;
    }
  }
  bool queued = false;
  for (int c : candidates) {
    if (!om_fnci_exists(c) || !om_fnci_is_active(c)) continue;
    std::string line;
    if (om_fnci_command_line(c, line) != 0) {
      std::string name;
      om_get_fnci_name(c, name);
      core::kal_lsi_error_line_add("Command " + core::trim(name) + " is not submitted.");
      core::kal_lsi_send("OM_INTERN_SUBMIT", "WARNING",
                         "Only commands of a command file can be computed!");
      // A refused command costs a warning only; the remaining candidates are still tried.
      continue;
    }
    if (core::add_command_in_queue(line) == 0) queued = true;
  }
  // Lines queued before this call count too: if none is added now but the queue already holds
  // some, the result is still 0.
  if (!queued && core::command_queue_is_empty()) {
    core::kal_lsi_send("OM_INTERN_SUBMIT", "FATAL", "No commands found!");
    return 1;
  }
  return 0;
}

}  // namespace vexil::objman
