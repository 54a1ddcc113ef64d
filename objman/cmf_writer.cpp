// objman/cmf_writer.cpp — stored commands written as a command file.
#include "objman/cmf_writer.hpp"

#include "core/cps.hpp"
#include "core/file_replace.hpp"
#include "core/file_units.hpp"
#include "core/messages.hpp"
#include "core/output_names.hpp"
#include "core/run_state.hpp"
#include "objman/cmf_reader.hpp"
#include "objman/compute_submission.hpp"
#include "objman/fnci_table.hpp"
#include "objman/obj_table.hpp"
#include "objman/object_commands.hpp"
#include "objman/stored_command.hpp"
#include "objio/attribute_getters.hpp"

namespace vexil::objman {
namespace {

// Turns stored commands back into command-file lines. om_writecmf first settles the list of
// command numbers, from the whole table or from the names in its text, then applies its refusals,
// and only after that opens the output. For a listed command it writes the comment lines, then the
// text that command_text builds from the stored data and writecmf_command wraps. "QUIT" and the
// commit come last.
constexpr const char* kTag = "OM_WRITECMF";
constexpr std::size_t kLastColumn = 79;

// The words of a command text: blanks inside double quotes do not end a word; a
// word with a comma before its last character and without a pair of quotes is
// split after each such comma.
std::vector<std::string> cmf_words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  auto finish = [&] {
    if (word.empty()) return;
    const std::size_t first = word.find('"');
    const bool pair = first != std::string::npos && word.find('"', first + 1) != std::string::npos;
    // The split gives long argument lists places to wrap: "(a:1,b:2)" becomes "(a:1," and "b:2)".
    // A comma in last place splits nothing, as no text follows it. A word holding two quotes stays
    // whole because a comma may lie inside them.
    if (!pair) {
      std::size_t from = 0, comma;
      while ((comma = word.find(',', from)) != std::string::npos && comma + 1 < word.size()) {
        words.push_back(word.substr(from, comma + 1 - from));
        from = comma + 1;
      }
      word.erase(0, from);
    }
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == ' ' || c == '\t')) {
      finish();
      continue;
    }
    word.push_back(c);
  }
  finish();
  return words;
}

// The stored line of a general command, without a leading deactivation mark.
std::string general_line(int c) {
  const objio::object_structure* tree = function_tree(c);
  if (tree == nullptr) return "";
  const int h = objio::find_attribute_index(*tree, "command_string");
  if (h < 0 || tree->nodes[h].node_kind != objio::kNodeGeneric) return "";
  std::string text = core::trim(tree->nodes[h].generic.text);
  // writecmf_command writes the mark according to the active state. One left in the text would be
  // doubled for an inactive command and would deactivate an active one.
  if (text.size() >= 2 && text[0] == '/' && text[1] == '/') text = core::trim(text.substr(2));
  return text;
}

// The command text of stored command c as the file holds it (without "//").
std::string command_text(int c) {
  std::string word, name, target;
  om_get_fnci_class(c, word);
  om_get_fnci_name(c, name);
  om_get_fnci_target(c, target);
  word = core::trim(word);
  bool user = false;
  om_user_name_specified(c, user);
  const std::string user_name = user ? core::trim(name) : std::string();
  if (word == "general") {
    std::string text = general_line(c);
    // The reader takes a name from behind the last ")", so a line not ending in one gets an empty
    // pair first: "COMMAND DELETEALL" with the name n1 becomes "COMMAND DELETEALL () n1". Lines
    // beginning with FILES take no name.
    if (!user_name.empty() && text.rfind("FILES", 0) != 0 && text.rfind("files", 0) != 0)
      text += (!text.empty() && text.back() == ')' ? " " : " () ") + user_name;
    return text;
  }
  std::string text = "COMMAND OBJECT " + core::trim(target) + " " + word;
  if (word == "create" || word == "cr") {
    std::string cls;
    om_fnci_get_root_data(c, cls);
    text += " " + core::trim(cls);
  } else if (word != "delete" && word != "del") {
    std::string args;
    // Blank arguments still need the parentheses: the set branch puts its class before the ")",
    // and the name goes behind it.
    if (function_get_args(c, args) != 0 || core::trim(args).empty()) args = "()";
    text += " " + args;
    if (word == "set") {
      std::string cls;
      om_fnci_get_root_data(c, cls);
      // Without a class in the command's own data, the target object's class is used; if om_get_no
      // returns 1, cls stays blank and the arguments are left as they are.
      if (core::trim(cls).empty()) {
        int t = 0;
        if (om_get_no(target, t) != 1) om_get_class(t, cls);
      }
      cls = core::trim(cls);
      const std::size_t close = text.rfind(')');
      if (!cls.empty() && close != std::string::npos) {
        // The search for ":" starts at the "(" so that one in the target's name does not count as
        // an argument. With class K, "()" becomes "(class : K)" and "(x : 1)" becomes "(x : 1,
        // class : K)".
        const std::size_t open = text.find('(');
        const bool has_item = text.find(':', open == std::string::npos ? 0 : open) != std::string::npos;
        text.replace(close, 1, (has_item ? ", class : " : "class : ") + cls + ")");
      }
    }
  }
  if (!user_name.empty()) text += " " + user_name;
  return text;
}

}  // namespace

std::vector<std::string> writecmf_command(const std::string& text, bool inactive) {
  std::vector<std::string> lines;
  const std::string start = inactive ? "//" : "";
  std::string line = start;
  for (const std::string& word : cmf_words(text)) {
    // A line already holding 70 characters, its trailing blank included, takes a word of 9 (70 + 9
    // = 79) but sends one of 10 to the next line.
    if (line.size() + word.size() > kLastColumn) {
      lines.push_back(line + " &");
      line = start;
    }
    line += word + " ";
  }
  lines.push_back(core::trim_right(line));
  return lines;
}

int om_writecmf(const std::string& file, const std::string& text, bool submit, bool all) {
  // The object-file name: quoted (quotes kept), else the first word.
  std::string object_file;
  std::size_t rest = 0;
  const std::size_t quote = text.find('"');
  if (quote != std::string::npos) {
    const std::size_t close = text.find('"', quote + 1);
    // An empty pair of quotes or an unclosed quote gives no object name and leaves nothing to read
    // as command names; unless all is set, that ends in the FATAL below.
    if (close != std::string::npos && close > quote + 1) {
      object_file = text.substr(quote, close - quote + 1);
      rest = close + 1;
    } else {
      rest = text.size();
    }
  } else {
    const std::size_t b = text.find_first_not_of(" \t");
    if (b != std::string::npos) {
      std::size_t e = text.find_first_of(" \t", b);
      if (e == std::string::npos) e = text.size();
      object_file = text.substr(b, e - b);
      rest = e;
    } else {
      rest = text.size();
    }
  }

  std::vector<int> commands;
  if (all) {
    for (int c = 1; c <= om_max_fnci_index(); ++c)
      if (om_fnci_exists(c)) commands.push_back(c);
  } else {
    if (object_file.empty()) {
      core::kal_lsi_send(kTag, "FATAL", "Missing or illegal file-name and function names!");
      return 1;
    }
    // rest counts from 0, pos from 1. For the text "a b" c1, quotes included, the closing quote is
    // at offset 4, rest is 5 and pos is 6, the blank before c1.
    int pos = static_cast<int>(rest) + 1;
    for (;;) {
      std::string name;
      int len = 0;
      core::next_substring_p_p(text, " ", pos, name, len);
      if (len <= 0) break;
      int c = 0;
      // One unknown name refuses the whole list. A name given twice is written twice.
      if (om_get_fnci_no(name, c) != 0) {
        core::kal_lsi_send(kTag, "FATAL", "Unknown function >" + name + "<");
        return 1;
      }
      commands.push_back(c);
      if (pos < 1) break;
    }
  }
  // A command named "submit_cmf" ends the list.
  for (std::size_t i = 0; i < commands.size(); ++i) {
    std::string name;
    om_get_fnci_name(commands[i], name);
    if (core::to_lower(core::trim(name)) == "submit_cmf") {
      // The command itself is dropped with all behind it: of the numbers 4, 7, 9 with 7 so named,
      // only 4 is left.
      commands.resize(i);
      break;
    }
  }

  if (submit || core::v9p_flag) {
    for (int c : commands) {
      std::string word;
      om_get_fnci_class(c, word);
      // One general command is enough to refuse the file, whether it is active or not.
      if (core::trim(word) == "general") {
        om_dynamic_warning("FATAL");
        return 1;
      }
    }
    om_ref_check();
    if (!all_references_solved()) return 1;
  }

  // The run's own files are never written over; a folder, a named pipe or a
  // socket is no file to write.
  std::string refused;
  if (core::check_destination_file(core::trim(file), refused) != 0) {
    core::kal_lsi_send(kTag, "FATAL", refused);
    return 1;
  }
  // Written through a temporary file: a failed write keeps the old command file.
  int unit = 0;
  core::FileReplace out;
  if (out.open(core::trim(file), false, unit) != 0) {
    core::kal_lsi_error_line_add(out.error_text());
    core::kal_lsi_send(kTag, "FATAL", "Can't open CMF-file " + core::trim(file));
    return 1;
  }
  if (submit && !core::v9p_flag) core::kal_write_line(unit, "FILES READ ALL " + object_file);
  for (int c : commands) {
    std::string comment;
    om_get_fnci_comment(c, comment);
    if (!comment.empty()) {
      std::size_t from = 0;
      for (;;) {
        // A stored comment is one string with "%&%" between its lines: "a%&%b" has the mark at 1,
        // writes "#a", continues at 4 and writes "#b".
        const std::size_t mark = comment.find("%&%", from);
        core::kal_write_line(unit, "#" + comment.substr(from, mark == std::string::npos
                                                                  ? std::string::npos
                                                                  : mark - from));
        if (mark == std::string::npos) break;
        from = mark + 3;
      }
    }
    for (const std::string& line : writecmf_command(command_text(c), !om_fnci_is_active(c)))
      core::kal_write_line(unit, line);
  }
  core::kal_write_line(unit, "QUIT");
  if (out.commit() != 0) {
    core::kal_lsi_send(kTag, "FATAL", out.error_text());
    return 1;
  }
  // The file is already in place here, so a 1 from this line reports an issued FATAL and not a
  // failed write.
  return core::kal_lsi_fatal_issued() ? 1 : 0;
}

}  // namespace vexil::objman
