// objman/om_copy.cpp — renaming and copying objects, copying stored commands.
#include "objman/om_copy.hpp"

#include <vector>

#include "classdef/idl_query.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objio/attribute_tree.hpp"
#include "objio/object_comments.hpp"
#include "objio/object_scanner.hpp"
#include "objman/fnci_table.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "objman/object_actions.hpp"
#include "objman/object_commands.hpp"
#include "objman/object_files.hpp"
#include "objman/stored_command_actions.hpp"

namespace vexil::objman {
namespace {

// Takes the next blank-separated word and moves pos past it, so repeated calls with the same pos
// walk through the text. pos counts from 1, and an empty result means no word was left.
std::string word_at(const std::string& text, int& pos) {
  std::string w;
  int len = 0;
  core::next_substring_p_p(text, " ", pos, w, len);
  return len > 0 ? w : std::string();
}

// The prefix takes 8 of the 132 characters, so a source name longer than 124 loses its end.
std::string copy_name(const std::string& name) {
  std::string n = "Copy_of_" + core::trim(name);
  if (n.size() > 132) n.resize(132);
  return n;
}

// A FATAL with the internal-error note; the note does not stick to later messages.
void internal_fatal(const std::string& text) {
  core::internal_error = true;
  core::kal_lsi_send("OM_COPY_FUNCTION", "FATAL", text);
  core::internal_error = false;
}

// Any word beginning with /Y or /y counts here, "/yes" included. This is for the word after a
// name; as a first word only the bare "/Y" or "/y" is recognised by the copy routines.
bool replace_word(const std::string& w) { return w.size() >= 2 && (w.compare(0, 2, "/Y") == 0 || w.compare(0, 2, "/y") == 0); }

// One referrer of the renamed object with the data fetched before any change.
struct Referrer {
  // The number is the registry index, of an object for kind 'O' and of a stored command for kind
  // 'F'. The two are counted separately, so number and kind together identify a referrer.
  int number = 0;
  char kind = 'O';
  std::string name, cls;   // cls: class, or command word
  bool target_only = false;  // a stored command aimed at the object, no argument reference
  bool aimed = false;        // a stored command aimed at the object
  std::string args;          // argument list "(...)" as object-file text
};

// The referrers of object n (class-wide nodes left out), one per object or command.
bool collect_referrers(int n, const std::string& old_name, std::vector<Referrer>& out) {
  // Without an entry there is nothing to update; that counts as success with an empty list.
  const ObjEntry* e = om_entry(n);
  if (e == nullptr) return true;
  const RefList nodes = e->from_list;
  for (const RefNode& r : nodes) {
    if (r.mark) continue;
    // Several nodes can come from the same referrer. They are merged so that its arguments are
    // fetched and read again once, not once per reference.
    Referrer* found = nullptr;
    for (Referrer& x : out)
      if (x.number == r.number && x.kind == r.kind) found = &x;
    if (found == nullptr) {
      out.push_back({});
      found = &out.back();
      found->number = r.number;
      found->kind = r.kind == 'F' ? 'F' : 'O';
      // Starts true and is cleared by the first node that is not the command's target. A command
      // aimed at A that also has ref(A) in its arguments ends with aimed true and target_only
      // false, so both parts get updated.
      found->target_only = true;
    }
    if (found->kind == 'F' && r.attribute == kTargetArgument) {
      std::string target;
      om_get_fnci_target(r.number, target);
      found->aimed = core::to_lower(core::trim(target)) == core::to_lower(core::trim(old_name));
      if (found->aimed) continue;
    }
    found->target_only = false;
  }
  // Second pass: names, classes and argument texts are taken while the old name is still in force.
  // A failure returns false before the caller has changed anything, so the rename is dropped as a
  // whole.
  for (Referrer& x : out) {
    objio::object_structure* tree = nullptr;
    int status = 0;
    if (x.kind == 'F') {
      om_get_fnci_name(x.number, x.name);
      om_get_fnci_class(x.number, x.cls);
      if (!x.target_only) status = objio::function_get_data(x.number, tree);
    } else {
      om_get_name(x.number, x.name);
      om_get_class(x.number, x.cls);
      status = objio::object_get_data(x.number, tree);
    }
    // For a command that merely aims at the object no data was fetched, so there is no tree to
    // turn into text.
    if (x.target_only) continue;
    if (status != 0 || tree == nullptr) {
      core::kal_lsi_send("OM_RENAME_OBJECT", "FATAL",
                         "Can't obtain object/function data - internal error!");
      return false;
    }
    objio::object_get_args(x.name, x.cls, *tree, x.args);
  }
  return true;
}

// Points one referrer at the new name: the target of an aimed command, the
// references in the argument text, read again by the class module.
void update_referrer(const Referrer& x, const std::string& old_name, const std::string& new_name,
                     bool move_target) {
  // move_target is true when the new name belongs to another entry, the former ghost, and the
  // command is aimed anew through omfnci_set_target. In a plain rename the object keeps its number
  // and just the target name stored with the command is replaced.
  if (x.aimed) {
    if (move_target) omfnci_set_target(x.name, new_name);
    else om_set_fnci_target(x.number, new_name);
  }
  if (x.target_only || core::trim(x.args).empty()) return;
  const std::string args = om_replace_refs(x.args, old_name, new_name);
  int status = 0;
  if (x.kind == 'F') {
    omfnci_set_args(x.name, args, status);
    return;
  }
  int k = x.number;
  om_parse_data(x.name, k, args, x.cls, 'O', false, status);
  // The "set" message goes out only after the arguments were read without error.
  if (status == 0) om_message(k, x.name, x.cls, "set", 'O');
}

// Leading comments of an object-file text ("%&%" line marks, "//" lines, "/* */").
size_t skip_leading_comments(const std::string& t) {
  // Each pass removes at most one mark or comment and the blanks behind it; the loop ends when a
  // pass moves nothing. In "%&%// note%&%  A" the passes stop at 3 and then 15, the position of A.
  // A comment without an end takes the rest of the text, and p never exceeds the text size, as
  // compare requires.
  size_t p = 0;
  for (;;) {
    const size_t start = p;
    if (t.compare(p, 3, "%&%") == 0) {
      p += 3;
    } else if (t.compare(p, 2, "//") == 0) {
      const size_t e = t.find("%&%", p);
      p = e == std::string::npos ? t.size() : e + 3;
    } else if (t.compare(p, 2, "/*") == 0) {
      const size_t e = t.find("*/", p + 2);
      p = e == std::string::npos ? t.size() : e + 2;
    }
    while (p < t.size() && t[p] == ' ') ++p;
    if (p == start) return p;
  }
}

}  // namespace

// Replaces the name inside ref(...) and leaves other text alone, so a string that happens to
// contain the old name is kept. Case and blanks around the name do not matter: with old name "old"
// and new name "B", "(ref( Old ), REF(old_2))" becomes "(ref(B), REF(old_2))".
std::string om_replace_refs(const std::string& text, const std::string& old_name,
                            const std::string& new_name) {
  const std::string old_key = core::to_lower(core::trim(old_name));
  std::string t = text;
  size_t from = 0;
  for (;;) {
    // The lower-case copy is made anew in each pass, since a replacement may have shifted the
    // positions it shares with t.
    const std::string low = core::to_lower(t);
    const size_t r = low.find("ref", from);
    if (r == std::string::npos) return t;
    size_t p = r + 3;
    while (p < t.size() && t[p] == ' ') ++p;
    // Set before the tests below, so each continue resumes behind this "ref" and the loop always
    // advances.
    from = r + 3;
    if (p >= t.size() || t[p] != '(') continue;
    const size_t close = t.find(')', p);
    if (close == std::string::npos) continue;
    if (core::to_lower(core::trim(t.substr(p + 1, close - p - 1))) != old_key) continue;
    t.replace(p + 1, close - p - 1, core::trim(new_name));
    // The search goes on behind the inserted name; a new name that itself contains "ref" is not
    // searched again.
    from = p + 1 + core::trim(new_name).size();
  }
}

// Refuses a name that an object already has, takes over a ghost of the name if the classes fit,
// and otherwise renames in place. In both accepted cases the referrers are collected before the
// first change.
void om_rename_object(const std::string& name, const std::string& new_name_in) {
  int n = 0;
  if (om_get_no(name, n) != 0) {
    om_noexist_mes("OM_RENAME_OBJECT", name, 'O');
    return;
  }
  std::string cls, old_name;
  om_get_class(n, cls);
  // The registered name is kept because the targets and argument texts are matched against it
  // after the registry has changed.
  om_get_name(n, old_name);
  const std::string new_name = core::trim(new_name_in);
  if (!om_legal_object_name(new_name)) {
    om_illegal_mes("OM_RENAME_OBJECT", "new object name", new_name.empty() ? " " : new_name);
    return;
  }
  int t = 0;
  // 0 means an object has the name and -1 that only a ghost does, with t set to its number; any
  // other result leaves the name free for a plain rename.
  const int look = om_get_no(new_name, t);
  if (look == 0) {
    core::kal_lsi_send("OM_RENAME_OBJECT", "FATAL",
                       "Cannot rename object - an object with the name " + new_name +
                           " already exists!");
    return;
  }
  std::vector<Referrer> referrers;
  if (look == -1) {
    std::string ghost_class;
    om_get_class(t, ghost_class);
    // Equal classes fit at once; otherwise the class hierarchy decides. The objects pointing at
    // the ghost expect its class, so an unrelated one is refused.
    bool fits = core::trim(ghost_class) == core::trim(cls);
    if (!fits) classdef::idl_obj_inherit(ghost_class, cls, fits);
    if (!fits) {
      core::kal_lsi_send("OM_RENAME_OBJECT", "FATAL", "Can't rename - incompatible classes!");
      return;
    }
    // Referrers first, then the copy takes the ghost entry, the referrers move
    // to it and the source goes.
    if (!collect_referrers(n, old_name, referrers)) return;
    om_copy_object(old_name, new_name);
    if (om_get_no(new_name, t) != 0) return;  // the copy reported
    for (const Referrer& x : referrers) update_referrer(x, old_name, new_name, true);
    om_delete_object(old_name, false);
    return;
  }
  if (!collect_referrers(n, old_name, referrers)) return;
  // The name is set before the referrers are updated: their arguments are read again with ref(new
  // name), which must by then lead to this object.
  om_set_name(n, new_name);
  for (const Referrer& x : referrers) update_referrer(x, old_name, new_name, false);
  om_mark_as_unsaved(n);
}

// data holds an optional new name and an optional replace word: "" gives "Copy_of_" plus the
// source name, "/Y" the same with replacement, "B /Y" a copy named B that replaces an existing B.
void om_copy_object(const std::string& name, const std::string& data) {
  int n = 0;
  // An unknown source, or one that is only a ghost, ends the copy without a message.
  if (om_get_no(name, n) != 0) return;
  std::string source, cls;
  om_get_name(n, source);
  om_get_class(n, cls);
  int pos = 1;
  const std::string first = word_at(data, pos);
  std::string new_name;
  bool overwrite = false;
  if (first.empty()) {
    new_name = copy_name(source);
  } else if (first == "/Y" || first == "/y") {
    new_name = copy_name(source);
    overwrite = true;
  } else {
    if (!om_legal_object_name(first)) {
      om_illegal_mes("OM_COPY_OBJECT", "object name for copy", first);
      return;
    }
    new_name = first;
    overwrite = replace_word(word_at(data, pos));
  }
  // The source's text first: a failure changes nothing.
  objio::object_structure* tree = nullptr;
  if (objio::object_get_data(n, tree) != 0 || tree == nullptr) {
    core::kal_lsi_send("OM_COPY_OBJECT", "FATAL", "Can't obtain object data - internal error!");
    return;
  }
  std::string text;
  objio::object_get_oql(source, cls, *tree, text);
  int existing = 0;
  // Only an existing object is deleted. A ghost of that name stays, so that the new object can
  // take its entry. Without the replace word nothing is deleted and om_create_object decides about
  // a name in use.
  if (overwrite && om_get_no(new_name, existing) == 0) {
    if (existing == n) return;  // a copy onto itself would delete the source
    om_delete_object(new_name, false);
  }
  int status = 0;
  om_create_object(new_name, cls, status);
  int m = 0;
  if (status != 0 || om_get_no(new_name, m) != 0) return;
  const size_t start = skip_leading_comments(text);
  const std::string leading = text.substr(0, start);
  size_t after = text.find(' ', start);
  std::string rest = after == std::string::npos ? std::string() : text.substr(after);
  // rest: class, attribute list and trailing comments; the class goes separately.
  int rp = 1;
  word_at(rest, rp);
  // rp counts from 1 and stands behind the class word, hence the minus one. If it lies beyond the
  // text, the attribute list is empty.
  const std::string args = rp >= 1 && rp <= static_cast<int>(rest.size()) ? rest.substr(rp - 1) : "";
  int ps = 0;
  // The comments that stood before the name are handed over separately, as they are no longer part
  // of args.
  om_parse_data(new_name, m, args, cls, 'O', false, ps, core::trim(leading));
  if (ps != 0) return;
  om_message(m, new_name, cls, "set", 'O');
}

// Takes the same forms of data as om_copy_object. The copy is built in steps: create, arguments,
// state, comment, and for a replacement the final change of name.
void om_copy_function(const std::string& name, const std::string& data) {
  int c = 0;
  if (om_get_fnci_no(name, c) != 0) return;
  std::string source;
  om_get_fnci_name(c, source);
  int pos = 1;
  const std::string first = word_at(data, pos);
  std::string new_name;
  bool replace = false;
  if (first.empty()) {
    new_name = copy_name(source);
  } else if (first == "/Y" || first == "/y") {
    new_name = copy_name(source);
    replace = true;
  } else {
    if (!objio::is_idstringc(first)) {
      om_illegal_mes("OM_COPY_FUNCTION", "function name for copy", first);
      return;
    }
    new_name = first;
    replace = replace_word(word_at(data, pos));
  }
  int old = 0;
  // The replace word has an effect only if a command of the new name exists; otherwise the copy is
  // made directly under that name.
  const bool replacing = replace && om_get_fnci_no(new_name, old) == 0;
  if (replacing && old == c) return;  // a copy onto itself would delete the source
  // When replacing, the copy is made under a free temporary name; the old
  // command goes only once the copy is complete.
  std::string made = new_name;
  if (replacing) {
    int k = 0;
    for (int i = 1;; ++i) {
      made = "Tmp_copy_" + std::to_string(i);
      // The temporary name must be free among the commands and also unknown as an object, not even
      // a ghost. If Tmp_copy_1 is taken in either table, Tmp_copy_2 is tried, and so on.
      if (om_get_fnci_no(made, k) != 0 && om_get_no(made, k) == 1) break;
    }
  }
  std::string word, target;
  om_get_fnci_class(c, word);
  om_get_fnci_target(c, target);
  int status = 0;
  omfnci_create(made, word + " " + target, status, true);
  int copy = 0;
  if (status != 0 || om_get_fnci_no(made, copy) != 0) {
    internal_fatal("Can't create copy of command!");
    return;
  }
  objio::object_structure* tree = nullptr;
  if (objio::function_get_data(c, tree) != 0 || tree == nullptr) {
    internal_fatal("Can't get command arguments!");
    // A failed replacement removes the temporary command, and the command to be replaced is still
    // untouched at this point.
    if (replacing) omfnci_delete(made);
    return;
  }
  std::string text;
  objio::object_get_oql(source, word, *tree, text);
  // The argument list starts at the first parenthesis and runs to the last non-blank character. A
  // command text without one has no arguments to set.
  const size_t open = text.find('(');
  if (open != std::string::npos) {
    const std::string args = text.substr(open, static_cast<size_t>(core::len_trim(text)) - open);
    omfnci_set_args(made, args, status);
    if (status != 0) {
      internal_fatal("Can't set arguments of copy!");
      if (replacing) omfnci_delete(made);
      return;
    }
  }
  // Both numbers are looked up again by name, so the state below does not rest on numbers obtained
  // before the create and set calls.
  om_get_fnci_no(source, c);
  om_get_fnci_no(made, copy);
  if (om_fnci_is_active(c)) om_activate_fnci(copy);
  bool complete = false;
  om_fnci_is_complete(c, complete);
  // Active state, completeness and comment are not part of the argument text, so they are carried
  // over one by one once the arguments are in place.
  om_set_fnci_complete(copy, complete);
  std::string comment;
  om_get_fnci_comment(c, comment);
  if (!comment.empty()) om_set_fnci_comment(copy, comment);
  if (replacing) {
    omfnci_delete(new_name);
    // The number of the copy is fetched again after the deletion, which may have changed it. The
    // new name can be given only now, since the old command held it until the line before.
    om_get_fnci_no(made, copy);
    om_set_fnci_name(copy, new_name);
  }
}

}  // namespace vexil::objman
