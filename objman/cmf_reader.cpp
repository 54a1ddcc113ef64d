// objman/cmf_reader.cpp — command files classified and loaded into the
// stored-command table.
#include "objman/cmf_reader.hpp"

#include <algorithm>

#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objio/attribute_setters.hpp"
#include "objio/expression_attributes.hpp"
#include "objio/object_scanner.hpp"
#include "objman/fnci_table.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"
#include "objman/object_actions.hpp"
#include "objman/stored_command.hpp"
#include "objman/stored_command_actions.hpp"

namespace vexil::objman {
namespace {

constexpr const char* kTag = "OM_READCMF";
constexpr std::size_t kNameLength = 132;

// The program name of the explanation texts (the executable's get_prg_name).
const char* program_name() { return "VEXIL"; }

struct Word {
  std::string text;
  std::size_t begin = 0;  // 0-based
  std::size_t end = 0;    // one past
};

// Blank-separated word starting at or after from; empty text when none.
Word word_at(const std::string& line, std::size_t from) {
  // Words can be chained by passing the last end: when no word is left, begin and end are both the
  // line's size, so the next call gives an empty word too.
  Word w;
  std::size_t i = line.find_first_not_of(" \t", from);
  if (i == std::string::npos) {
    w.begin = w.end = line.size();
    return w;
  }
  std::size_t j = line.find_first_of(" \t", i);
  if (j == std::string::npos) j = line.size();
  w.text = line.substr(i, j - i);
  w.begin = i;
  w.end = j;
  return w;
}

// word (upper case) is the keyword or a leading part of it at least min long.
bool keyword(const std::string& word, const char* key, std::size_t min) {
  // Case does not matter. With min 2, "co" and "COMMAND" match COMMAND, while "c" is too short and
  // "COMMANDS" too long.
  const std::string k = key;
  const std::string w = core::to_upper(word);
  return w.size() >= min && w.size() <= k.size() && k.compare(0, w.size(), w) == 0;
}

bool root_word(const std::string& word) { return root_function(core::to_lower(word)); }

// The logical line: physical lines joined at a last non-blank "&".
// Returns false at the end of the file when nothing was read.
bool readcmf_command(int unit, std::string& line, int& line_number) {
  // line_number counts physical lines and must be 0 at the start of a file, as it also marks the
  // first line. After a joined command it is the number of the last line read, which is the one
  // messages name.
  line.clear();
  std::string physical;
  if (core::kal_read_line(unit, physical) != 0) return false;
  core::text_file_line(physical, line_number == 0);
  ++line_number;
  line = physical;
  // A comment line is complete by itself, even with "&" at its end.
  if (!line.empty() && line[0] == '#') return true;
  for (;;) {
    const int last = core::len_trim(line);
    if (last == 0 || line[static_cast<std::size_t>(last - 1)] != '&') return true;
    line.resize(static_cast<std::size_t>(last));
    // The blank in place of "&" keeps the words of the two lines apart: "a &" followed by "b"
    // becomes "a  b".
    line[static_cast<std::size_t>(last - 1)] = ' ';
    if (core::kal_read_line(unit, physical) != 0) return true;
    core::text_file_line(physical, false);
    ++line_number;
    // A blank line after "&" ends the command with what has been joined so far, as the end of the
    // file does.
    if (core::trim(physical).empty()) return true;
    // The marks of a deactivated continuation are blanked, so "//" counts just at the start of the
    // logical line.
    if (physical.size() >= 2 && physical[0] == '/' && physical[1] == '/') {
      physical[0] = ' ';
      physical[1] = ' ';
    }
    line += core::trim(physical);
  }
}

bool is_deactivated(const std::string& line) {
  return line.size() >= 2 && line[0] == '/' && line[1] == '/';
}

// Classification text of a line: from column 3 on a deactivated line.
std::string body_of(const std::string& line) {
  return is_deactivated(line) ? line.substr(2) : line;
}

// "Illegal command in line " ...: the text, the line number in four columns,
// " of CMF-file " and the file name, cut to 80 characters.
std::string line_text(const std::string& head, int line_number, const std::string& file) {
  std::string number = std::to_string(line_number);
  if (number.size() < 4) number.insert(0, 4 - number.size(), ' ');
  return (head + number + " of CMF-file " + core::trim(file)).substr(0, 80);
}

// Highest number n of the names "Cmd_" + n in the file (0 when none).
int check_cmd_names(int unit) {
  // om_readcmf starts its automatic names above this number, so that an unnamed command does not
  // take a name a later line uses.
  int highest = 0;
  std::string line;
  int number = 0;
  while (readcmf_command(unit, line, number)) {
    const std::string upper = core::to_upper(core::trim_left(line));
    if (upper.compare(0, 4, "QUIT") == 0) break;
    const std::size_t at = upper.rfind("CMD_");
    if (at == std::string::npos || at == 0 || at + 4 >= upper.size()) continue;
    std::size_t i = upper.find_first_not_of(' ', at + 4);
    if (i == std::string::npos) continue;
    std::size_t j = i;
    if (upper[j] == '+' || upper[j] == '-') ++j;
    const std::size_t digits = j;
    while (j < upper.size() && core::is_digit(upper[j])) ++j;
    // At most nine digits fit an int, so stoi can't overflow. The test below also passes over
    // names such as Cmd_12a.
    if (j == digits || j - digits > 9) continue;
    if (j < upper.size() && upper[j] != ' ' && upper[j] != ',' && upper[j] != '/') continue;
    highest = std::max(highest, std::stoi(upper.substr(i, j - i)));
  }
  return highest;
}

// The argument item "class : name" of a root set: found as an item of the
// parenthesised list whose own name is the word class (never letters inside
// another name or a value); the item and one adjoining comma are blanked out.
bool take_class_item(std::string& line, std::size_t open, std::string& cls) {
  if (open == std::string::npos) return false;
  int depth = 0;
  bool quoted = false;
  std::size_t item_start = open + 1;
  for (std::size_t i = open; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      // Commas and parentheses inside a quoted value do not count.
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    if (c == '(') {
      ++depth;
      if (depth == 1) item_start = i + 1;
      continue;
    }
    const bool closes = c == ')' && depth == 1;
    if (c == ')') --depth;
    if (!(closes || (c == ',' && depth == 1))) {
      if (depth <= 0) return false;
      continue;
    }
    // Item from item_start to i (exclusive).
    const std::string item = line.substr(item_start, i - item_start);
    const std::size_t b = item.find_first_not_of(" \t");
    // The colon must follow the word class, blanks aside, so an item "classify : x" is not taken.
    if (b != std::string::npos && item.compare(b, 5, "class") == 0) {
      const std::size_t colon = item.find_first_not_of(" \t", b + 5);
      if (colon != std::string::npos && item[colon] == ':') {
        cls = core::trim(item.substr(colon + 1));
        // Blanks replace the item instead of a cut, so the caller's position of "(" stays good.
        // "(class : a, x : 1)" loses its first item and the comma behind it; "(x : 1, class : a)"
        // loses its last item and the comma before it.
        std::size_t from = item_start, to = i;  // blank [from, to)
        if (c == ',') {
          to = i + 1;  // the following comma
        } else {
          // Last item: the comma before it, when there is one.
          std::size_t k = item_start;
          while (k > open + 1 && (line[k - 1] == ' ' || line[k - 1] == '\t')) --k;
          if (k > open + 1 && line[k - 1] == ',') from = k - 1;
        }
        std::fill(line.begin() + static_cast<std::ptrdiff_t>(from),
                  line.begin() + static_cast<std::ptrdiff_t>(to), ' ');
        return !cls.empty();
      }
    }
    if (closes) return false;
    item_start = i + 1;
  }
  return false;
}

void dynamic_lines() {
  const std::string prg = program_name();
  core::kal_lsi_error_line_add("The commands can be inspected on the \"Commands\"-tab but");
  core::kal_lsi_error_line_add("can't be submitted. The CMF-file may be executed by " + prg + " in");
  core::kal_lsi_error_line_add("batch mode by running the program from a command prompt");
  core::kal_lsi_error_line_add("(see " + prg + " User's Manual found under \"Help\").");
}

void delete_command(int c) {
  // Deletion goes through om_message with kind 'F', which routes it to the stored-command class
  // module. A number without a name is passed over.
  std::string name, word;
  if (om_get_fnci_name(c, name) != 0) return;
  om_get_fnci_class(c, word);
  int k = c;
  om_message(k, name, word, "delete", 'F');
}

// Everything about one logical line the loader needs.
struct Pending {
  std::string comment;  // joined with "%&%"; empty: none
  // Tells an empty comment line apart from no comment at all: the separator is due once anything
  // was added.
  bool has = false;
  void add(const std::string& part) {
    if (has) comment += "%&%";
    comment += part;
    has = true;
  }
  void reset() {
    comment.clear();
    has = false;
  }
};

}  // namespace

bool hard_wired_function(const std::string& word) {
  static const char* const words[] = {
      "get",         "set_target", "set_t",      "get_target", "get_t",      "set_comment",
      "set_c",       "get_comment", "get_c",     "activate",   "act",        "deactivate",
      "deact",       "get_active", "get_a"};
  // 11 characters is the length of the longest words listed, so "set_comments" is found as
  // "set_comment".
  const std::string w = core::to_lower(core::trim(word)).substr(0, 11);
  for (const char* h : words)
    if (w == h) return true;
  return false;
}

CmfLine find_command_type(const std::string& line) {
  CmfLine out;
  const Word first = word_at(line, 0);
  if (first.text.empty()) return out;
  // The last ")" of the line ends the arguments, and the text behind it is the name.
  const std::size_t close = line.rfind(')');
  out.has_paren = close != std::string::npos;
  auto name_after_paren = [&] {
    if (out.has_paren) out.name = core::trim(line.substr(close + 1)).substr(0, kNameLength);
  };

  if (keyword(first.text, "COMMAND", 2)) {
    const Word second = word_at(line, first.end);
    if (keyword(second.text, "OBJECT", 1)) {
      const Word target = word_at(line, second.end);
      if (target.text.empty()) return out;
      std::size_t i = line.find_first_not_of(" \t", target.end);
      if (i == std::string::npos || line[i] == '(') return out;
      std::size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '(') ++j;
      out.target = target.text;
      out.word = line.substr(i, j - i);
      const std::string w = core::to_lower(out.word).substr(0, 11);
      if (hard_wired_function(w)) out.kind = CmfKind::batch_only_command;
      else if (root_word(w)) out.kind = CmfKind::root_command;
      else out.kind = CmfKind::class_command;
      // Arguments: at an attached "(", else right after the word.
      out.args_at = j;
      // Without parentheses the next word is the name, except after create, where the class comes
      // first: "create part Cmd_5" gives Cmd_5. A batch-only command without parentheses gets no
      // name here.
      if (out.has_paren) {
        name_after_paren();
      } else if (out.kind != CmfKind::batch_only_command) {
        Word next = word_at(line, j);
        if (w == "create" || w == "cr") next = word_at(line, next.end);
        out.name = next.text.substr(0, std::min(next.text.size(), kNameLength));
      }
      return out;
    }
    if (core::to_upper(second.text) == "DELETEALL") {
      out.kind = CmfKind::delete_all;
      name_after_paren();
    }
    return out;
  }
  if (keyword(first.text, "FILES", 1)) {
    const Word second = word_at(line, first.end);
    const Word third = word_at(line, second.end);
    if (keyword(second.text, "READ", 1) && keyword(third.text, "ALL", 1)) {
      out.kind = CmfKind::files_read_all;
      name_after_paren();
    }
    return out;
  }
  if (keyword(first.text, "QUIT", 1)) {
    out.kind = CmfKind::quit_command;
    return out;
  }
  if (keyword(first.text, "COPY", 3)) {
    const Word second = word_at(line, first.end);
    if (objio::is_idstringc(second.text)) {
      out.kind = CmfKind::copy_command;
      name_after_paren();
    }
    return out;
  }
  // Tested last, so COMPUTE gets abbreviations the others refuse: "C" is too short for COMMAND and
  // COPY, and "COMP" fits neither. "CO" and "COM" have already gone to COMMAND.
  if (keyword(first.text, "COMPUTE", 1)) out.kind = CmfKind::compute_command;
  return out;
}

std::string find_cmf_file_type(int unit) {
  // The answer stays dynamic if the loop stops at a command it does not accept. An active QUIT or
  // the end of the file makes it static; class and root commands decide nothing.
  std::string type = "dynamic";
  bool v8 = false, seen_command = false;
  std::string line;
  int number = 0;
  core::kal_rewind(unit);
  for (;;) {
    if (!readcmf_command(unit, line, number)) {
      type = v8 ? "static_v8" : "static";
      break;
    }
    if (core::trim(line).empty() || line[0] == '#') continue;
    const bool inactive = is_deactivated(line);
    const CmfLine kind = find_command_type(body_of(line));
    if (kind.kind == CmfKind::other_data && inactive) continue;
    // Accepted as the first command alone; a later one falls through to the last break and makes
    // the file dynamic.
    if (kind.kind == CmfKind::files_read_all && !seen_command) {
      v8 = true;
      seen_command = true;
      continue;
    }
    seen_command = true;
    if (kind.kind == CmfKind::class_command || kind.kind == CmfKind::root_command) continue;
    if (kind.kind == CmfKind::quit_command) {
      if (inactive) continue;
      type = v8 ? "static_v8" : "static";
      break;
    }
    // A deactivated command of another kind also ends here and makes the file dynamic.
    break;
  }
  // Rewound again, as the caller goes on to read the same unit from its first line.
  core::kal_rewind(unit);
  return type;
}

void om_dynamic_warning(const std::string& level) {
  dynamic_lines();
  core::kal_lsi_send(kTag, level, "Batch-only command(s) found in the CMF-file!");
}

int om_readcmf(const std::string& file, bool append) {
  int unit = 0, status = 0;
  core::kal_open_read(core::trim(file), "FORMATTED", unit, status);
  if (status != 0) {
    core::kal_lsi_send(kTag, "FATAL", "Can't open CMF-file " + core::trim(file));
    return 1;
  }

  // The file is judged before anything is changed: a refused file leaves the
  // stored commands as they were.
  const std::string type = find_cmf_file_type(unit);
  // With v9p_flag set, static_v8 is refused as well as dynamic.
  if (core::v9p_flag && type != "static") {
    core::kal_lsi_error_line_add("Batch-only commands found in project.");
    core::kal_lsi_error_line_add("Run the program from a command prompt with the CMF-file");
    core::kal_lsi_error_line_add("name as first cmd-line argument!");
    core::kal_lsi_error_line_add("(See \"Batch-Mode Operation\" in \"Help\"/Users Manual)");
    core::kal_lsi_send(kTag, "FATAL", "Error in CMF-file!");
    core::kal_close(unit);
    return 1;
  }

  int lowest = 1;
  // When replacing, the present commands go first, then the file is read once for its highest Cmd_
  // number. If that is 7, automatic names start from 8. The rewinds let each pass see the whole
  // file.
  if (!append) {
    for (int c = 1; c <= om_max_fnci_index(); ++c)
      if (om_fnci_exists(c)) delete_command(c);
    core::kal_rewind(unit);
    lowest = check_cmd_names(unit) + 1;
    core::kal_rewind(unit);
  }
  if (type == "dynamic") om_dynamic_warning("WARNING");

  bool failed = false;
  bool first_command = true;
  Pending comment;
  std::string line;
  int line_number = 0;
  while (readcmf_command(unit, line, line_number)) {
    if (core::trim(line).empty()) continue;
    if (line[0] == '#') {
      comment.add(line.size() > 1 ? line.substr(1) : std::string(" "));
      continue;
    }
    const bool inactive = is_deactivated(line);
    // The comment goes with the skipped line, or it would be attached to the next command.
    if (inactive && core::v9p_flag && !core::lsi_spawned_by_gui) {
      comment.reset();
      continue;
    }
    const std::string body = body_of(line);
    CmfLine kind = find_command_type(body);
    const bool was_first = first_command;
    // A deactivated line that is no command does not count as the first, in line with
    // find_cmf_file_type.
    if (kind.kind != CmfKind::other_data || !inactive) first_command = false;

    if (kind.kind == CmfKind::files_read_all && was_first && type == "static_v8") {
      comment.reset();
      continue;
    }
    if (kind.kind == CmfKind::quit_command) {
      comment.reset();
      if (!inactive) break;
      continue;
    }
    if (kind.kind == CmfKind::compute_command) {
      comment.reset();
      continue;
    }
    // An unknown active line ends the load, and commands stored before it stay. The same text
    // behind "//" is kept as comment for the next command.
    if (kind.kind == CmfKind::other_data) {
      if (!inactive) {
        core::kal_lsi_send(kTag, "FATAL", line_text("Illegal command in line ", line_number, file));
        failed = true;
        break;
      }
      comment.add(body);
      continue;
    }

    // What the line becomes.
    std::string text = line;  // the logical line, with "//" when inactive
    // args_at was counted in the body without "//", whereas text still has it, so two characters
    // must be added to a position used in text.
    const std::size_t offset = inactive ? 2 : 0;
    if (kind.has_paren) text.resize(text.rfind(')') + 1);
    const std::string word = core::to_lower(kind.word);
    bool general = kind.kind != CmfKind::class_command && kind.kind != CmfKind::root_command;
    std::string target_class;
    std::string args;
    if (!general && kind.kind == CmfKind::class_command) {
      args = kind.has_paren ? text.substr(kind.args_at + offset) : std::string("()");
    } else if (!general && word == "set") {
      // The class of a set is looked for in turn as a class item in the arguments, in the history
      // of the target, and at an existing object of that name. If none gives one, the line is
      // stored as general text with a warning.
      std::string work = text;
      const std::size_t open = work.find('(', kind.args_at + offset);
      const bool item = kind.has_paren && take_class_item(work, open, target_class);
      if (kind.has_paren) args = work.substr(item ? open : kind.args_at + offset);
      else args = "()";
      if (target_class.empty()) {
        bool found = false;
        om_target_object_history(kind.target, found, target_class);
        if (!found) target_class.clear();
      }
      if (core::trim(target_class).empty()) {
        int t = 0;
        if (om_get_no(kind.target, t) != 1) om_get_class(t, target_class);
      }
      if (core::trim(target_class).empty()) {
        core::kal_lsi_send(kTag, "WARNING",
                           line_text("No target class in line ", line_number, file));
        general = true;
      }
    } else if (!general && (word == "create" || word == "cr")) {
      // The class to create: the first word after the command word.
      std::string cls = word_at(body, kind.args_at).text;
      // An attached parenthesis is part of the word: "part()" has to become "part".
      cls.erase(std::remove(cls.begin(), cls.end(), '('), cls.end());
      cls.erase(std::remove(cls.begin(), cls.end(), ')'), cls.end());
      target_class = core::trim(cls);
      if (!kind.has_paren && target_class.empty()) general = true;
    }
    if (general && !kind.has_paren && !kind.name.empty()) {
      // The name written after the command word is taken out of the stored line.
      const std::string kept = core::trim_right(text);
      // The length test comes first, as the unsigned difference would wrap for a shorter line.
      // text stays as it is when the name is not at its end.
      if (kept.size() >= kind.name.size() &&
          kept.compare(kept.size() - kind.name.size(), kind.name.size(), kind.name) == 0)
        text = core::trim_right(kept.substr(0, kept.size() - kind.name.size()));
    }

    // The name: written in the file, else an automatic one.
    std::string name = core::trim(kind.name);
    bool user_named = !name.empty();
    int existing = 0;
    // When appending, a name already in the table is left to its command and the new one gets an
    // automatic name.
    if (user_named && append && om_get_fnci_no(name, existing) == 0) {
      name.clear();
      user_named = false;
    }
    if (!user_named) om_fnci_autoname(lowest, name);

    if ((kind.kind == CmfKind::class_command || kind.kind == CmfKind::batch_only_command) &&
        (!objio::is_idstringc(kind.target) || !objio::is_idstringc(kind.word) ||
         !objio::is_idstringc(name))) {
      // Handling of the line goes on after this message; the load still returns 1 through
      // kal_lsi_fatal_issued.
      core::kal_lsi_send(kTag, "FATAL",
                         line_text("Missing or illegal identifier in line ", line_number, file));
    }

    // A set of object a of class part gives "set a part".
    const std::string create_text =
        general ? std::string("general  ")
                : word + " " + core::trim(kind.target) + " " + core::trim(target_class);
    status = 0;
    omfnci_create(name, create_text, status, user_named);
    int c = 0;
    // The steps below need c, so the line is dropped with its comment if the new command can't be
    // found.
    if (status != 0 || om_get_fnci_no(name, c) != 0) {
      comment.reset();
      continue;
    }

    if (general && user_named) om_user_name_found(c);
    objio::objio_exprx_error_get();  // a stale flag would excuse this line
    int fill = 0;
    // A general command is kept as its whole text in one attribute, while class commands and sets
    // have their arguments read in. Other root commands get no data and are marked complete.
    if (general) {
      objio::object_structure* tree = function_tree(c);
      if (tree == nullptr) fill = 1;
      else objio::put_gen_att(name, *tree, "command_string", 0.0, text, fill);
    } else if (kind.kind == CmfKind::class_command || word == "set") {
      omfnci_set_args(name, core::trim_left(args), fill);
    } else {
      om_set_fnci_complete(c, true);
    }
    // A command whose data can't be filled in is removed again, unless the failure was an
    // expression error: such a command stays.
    if (fill != 0 && !objio::objio_exprx_error_get()) {
      delete_command(c);
      comment.reset();
      continue;
    }
    // Commands behind "//" are stored too, but not activated.
    if (!inactive) om_activate_fnci(c);
    if (comment.has) om_set_fnci_comment(c, comment.comment);
    comment.reset();
  }

  // The name is kept and the unit closed also after a load that stopped early.
  core::cui_file_p = core::trim(file);
  core::kal_close(unit);
  return failed || core::kal_lsi_fatal_issued() ? 1 : 0;
}

}  // namespace vexil::objman
