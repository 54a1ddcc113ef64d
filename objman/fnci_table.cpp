// objman/fnci_table.cpp — the stored-command table, its names, argument
// references kept in step with the objects' FROM lists, and reordering.
#include "objman/fnci_table.hpp"

#include <algorithm>
#include <cstdlib>

#include "classdef/idl_query.hpp"
#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "objio/object_scanner.hpp"
#include "objman/obj_refs.hpp"

namespace vexil::objman {
namespace {

constexpr int kInitialSize = 100;
constexpr int kAutonameLimit = 999999;
// Target type for which the word "all" is registered as a class-wide reference instead of being
// looked up as an object name.
constexpr int kTargetAll = 45;
// Width to which om_get_fnci_reference pads a class before marking it as the target.
constexpr size_t kClassField = 132;

// An entry is in use exactly when its pointer is nonzero. Deleting leaves a hole, so the other
// commands keep their numbers until om_fnci_reorder closes the gaps.
std::vector<FnciEntry> fnci_table;   // entry c is fnci_table[c - 1]
// Highest number in use, not the number of commands: with 1, 2 and 4 stored it is 4 while
// current_no_fnci is 3.
int max_fnci_index = 0;
int current_no_fnci = 0;
int autoname_counter = 1;
// There is one walk for the whole module; starting a second one abandons the first.
int walk_command = 0;                // reference walk: command and position
size_t walk_position = 0;
int om_cmf_outunit = 0;

std::string key_of(const std::string& name) { return core::to_lower(core::trim(name)); }

void ensure_table() {
  // The table must not stay empty, because growing it by doubling would leave a size of zero.
  if (fnci_table.empty()) fnci_table.resize(kInitialSize);
}

// Common gate for command numbers: null for a number out of range or a hole. The pointer is good
// until the table grows or the entry is freed.
FnciEntry* find(int c) {
  if (c < 1 || c > max_fnci_index || c > static_cast<int>(fnci_table.size())) return nullptr;
  FnciEntry& e = fnci_table[c - 1];
  return e.pointer != 0 ? &e : nullptr;
}

void om_reset_fnci_entry(FnciEntry& e) { e = FnciEntry{}; }

void lower_max_index() {
  while (max_fnci_index > 0 && fnci_table[max_fnci_index - 1].pointer == 0) --max_fnci_index;
}

// Growing moves the entries, so pointers and references into the table must be taken afterwards.
void om_realloc_fnci_table() { fnci_table.resize(fnci_table.size() * 2); }

// Number of the command with this name (compared lower-cased, blanks trimmed), 0 none.
int lookup(const std::string& name) {
  const std::string key = key_of(name);
  // A blank name matches no command, whatever the entries hold.
  if (key.empty()) return 0;
  for (int i = 1; i <= max_fnci_index; ++i)
    if (fnci_table[i - 1].pointer != 0 && key_of(fnci_table[i - 1].name) == key) return i;
  return 0;
}

bool is_all_word(const std::string& name) {
  const std::string t = core::trim(name);
  // Only these two spellings count; "All" is treated as an ordinary name.
  return t == "all" || t == "ALL";
}

// Removes every reference that argument a of command c makes, both halves, and its
// class-wide entry.
void remove_argument_refs(int c, int a) {
  for (;;) {
    // Looked up again on each round, since om_del_reference changes the list and invalidates the
    // iterator.
    FnciEntry* e = find(c);
    if (e == nullptr) break;
    auto it = std::find_if(e->to_list.begin(), e->to_list.end(),
                           [&](const RefNode& r) { return r.kind == 'O' && r.attribute == a; });
    if (it == e->to_list.end()) break;
    const int target = it->number;
    const size_t before = e->to_list.size();
    om_del_reference(c, 'F', a, e->to_list, target);
    // If the list did not shrink, the same node would be found forever; leaving the loop here
    // guarantees an end.
    if (e->to_list.size() == before) break;
  }
  om_remove2_from_allref_list(c, 'F', a);
}

// A ghost's class was refined: the commands' TO nodes for it follow.
void update_class_in_commands(int target, const std::string& old_cls, const std::string& cls) {
  const ObjEntry* t = om_entry(target);
  if (t == nullptr) return;
  for (const RefNode& r : t->from_list) {
    // Nodes of kind 'O' come from objects; the remaining ones carry command numbers and can be
    // looked up in this table.
    if (r.kind == 'O') continue;
    FnciEntry* e = find(r.number);
    if (e != nullptr) om_list_update_class(e->to_list, target, 'O', r.attribute, old_cls, cls);
  }
}

// ---- the registry's entries into this table
void hook_del_reference(int c, int object, int a) { om_del_fnci_reference(c, object, a); }
int hook_add_reference(int c, int a, const std::string& name, bool& ok, bool mark) {
  return om_add_fnci_reference(c, a, name, ok, mark);
}
void hook_del_ref_to_all(int c, int a) { om_del_fnci_ref_to_all(c, a); }
bool hook_is_active(int c) { return om_fnci_is_active(c); }
void hook_get_name(int c, std::string& name) {
  // For an unknown command the caller's string is left untouched.
  if (const FnciEntry* e = find(c)) name = e->name;
}

}  // namespace

// The object registry reaches commands through these hooks, so they must be set before it handles
// references made by commands. Stored commands survive a second call, as the table is sized only
// when empty.
void fnci_init() {
  ensure_table();
  FnciHooks hooks;
  hooks.del_reference = hook_del_reference;
  hooks.add_reference = hook_add_reference;
  hooks.del_ref_to_all = hook_del_ref_to_all;
  hooks.is_active = hook_is_active;
  hooks.get_name = hook_get_name;
  om_set_fnci_hooks(hooks);
}

// ------------------------------------------------------------------ accessors

bool om_fnci_exists(int c) { return find(c) != nullptr; }

// Declares e and returns 1 from the enclosing function for an unknown command. It expands to two
// statements, so it fits once per function and not under an if without braces.
#define FNCI_OR_FAIL(c)              \
  FnciEntry* e = find(c);            \
  if (e == nullptr) return 1

int om_get_fnci_name(int c, std::string& name) {
  FNCI_OR_FAIL(c);
  name = e->name;
  return 0;
}
int om_get_fnci_class(int c, std::string& cls) {
  FNCI_OR_FAIL(c);
  cls = e->cls;
  return 0;
}
int om_get_fnci_target(int c, std::string& target) {
  FNCI_OR_FAIL(c);
  target = e->target;
  return 0;
}
int om_set_fnci_target(int c, const std::string& target) {
  FNCI_OR_FAIL(c);
  e->target = target;
  return 0;
}
// Stores the name as given. The checks for a legal and unused name are made in om_new_fnci, not
// here.
int om_set_fnci_name(int c, const std::string& name) {
  FNCI_OR_FAIL(c);
  e->name = name;
  return 0;
}
int om_get_fnci_targetclass(int c, std::string& cls) {
  FNCI_OR_FAIL(c);
  cls = e->target_class;
  return 0;
}
int om_set_fnci_targetclass(int c, const std::string& cls) {
  FNCI_OR_FAIL(c);
  e->target_class = cls;
  return 0;
}
int om_get_fnci_pointer(int c, int& slot) {
  FNCI_OR_FAIL(c);
  slot = e->pointer;
  return 0;
}
int om_set_fnci_pointer(int c, int slot) {
  FNCI_OR_FAIL(c);
  if (slot <= 0) return 1;  // slot 0 would free the entry behind the table's back
  e->pointer = slot;
  return 0;
}
int om_set_fnci_complete(int c, bool flag) {
  FNCI_OR_FAIL(c);
  e->complete = flag;
  return 0;
}
int om_fnci_is_complete(int c, bool& flag) {
  // Set before the lookup, so the flag is defined even when 1 is returned.
  flag = false;
  FNCI_OR_FAIL(c);
  flag = e->complete;
  return 0;
}
int om_activate_fnci(int c) {
  FNCI_OR_FAIL(c);
  e->active = true;
  return 0;
}
int om_deactivate_fnci(int c) {
  FNCI_OR_FAIL(c);
  e->active = false;
  return 0;
}
bool om_fnci_is_active(int c) {
  const FnciEntry* e = find(c);
  return e != nullptr && e->active;
}
int om_fnci_set_root_data(int c, const std::string& cls) {
  FNCI_OR_FAIL(c);
  e->root_data = cls;
  return 0;
}
int om_fnci_get_root_data(int c, std::string& cls) {
  // A missing command yields a single blank along with status 1.
  cls = " ";
  FNCI_OR_FAIL(c);
  cls = e->root_data;
  return 0;
}
int om_user_name_specified(int c, bool& flag) {
  flag = false;
  FNCI_OR_FAIL(c);
  flag = e->user_name;
  return 0;
}
// Nothing here takes the mark back except clearing the entry.
int om_user_name_found(int c) {
  FNCI_OR_FAIL(c);
  e->user_name = true;
  return 0;
}
int om_set_fnci_comment(int c, std::string comment) {
  FNCI_OR_FAIL(c);
  e->comment = std::move(comment);
  return 0;
}
int om_get_fnci_comment(int c, std::string& comment) {
  FNCI_OR_FAIL(c);
  comment = e->comment;
  return 0;
}
int om_get_fnci_updtime(int c, int& time) {
  FNCI_OR_FAIL(c);
  time = e->update_time;
  return 0;
}
int om_get_fnci_times(int c, int& creation, int& update, int& check) {
  FNCI_OR_FAIL(c);
  creation = e->creation_time;
  update = e->update_time;
  check = e->check_time;
  return 0;
}

#undef FNCI_OR_FAIL

// Upper bound for loops over commands; numbers below it can be free, so each one still has to be
// checked.
int om_max_fnci_index() { return max_fnci_index; }
int om_max_no_fncis() {
  ensure_table();
  return static_cast<int>(fnci_table.size());
}
int om_current_no_fnci() { return current_no_fnci; }
// Read access without a copy. Do not keep the pointer across om_new_fnci, deletion or reordering.
const FnciEntry* om_fnci_entry(int c) { return find(c); }

void om_cmf_outunit_set(int unit) { om_cmf_outunit = unit; }
int om_cmf_outunit_get() {
  // The unit may have been closed since it was set; then 0 is returned, as if none had been given.
  return om_cmf_outunit > 0 && core::kal_unit_is_open(om_cmf_outunit) ? om_cmf_outunit : 0;
}

// ------------------------------------------------------------- table operations

void om_init_fnci_table() {
  ensure_table();
  // Clears the entries but keeps the table's size. The objects' FROM lists and the automatic name
  // counter are not touched here.
  for (FnciEntry& e : fnci_table) om_reset_fnci_entry(e);
  max_fnci_index = 0;
  current_no_fnci = 0;
  walk_command = 0;
  walk_position = 0;
}

int om_new_fnci(const std::string& name, const std::string& word, int slot, int& c) {
  ensure_table();
  // Stays 0 on every failure, which is never a valid command number.
  c = 0;
  const std::string trimmed = core::trim(name);
  if (trimmed.empty() || !objio::is_idstringc(trimmed)) {
    core::kal_lsi_send("OM_NEW_FNCI", "FATAL", "Illegal function instance name >" + trimmed + "<");
    return 1;
  }
  if (lookup(name) != 0) {
    core::kal_lsi_send("OM_NEW_FNCI", "FATAL",
                       "Illegal new function instance name - already in use");
    return 1;
  }
  // Slot 0 is the mark of a free entry, so such a command would be invisible to find() and its
  // number given away again.
  if (slot <= 0) {
    core::internal_error = true;
    core::kal_lsi_send("OM_NEW_FNCI", "FATAL", "Illegal record slot of a new function instance");
    return 1;
  }
  // The lowest free number is reused: with 1, 2 and 4 taken the new command gets 3. Without a hole
  // i ends at max_fnci_index + 1, and at 101 a table of 100 doubles to 200.
  int i = 1;
  while (i <= max_fnci_index && fnci_table[i - 1].pointer != 0) ++i;
  if (i > static_cast<int>(fnci_table.size())) om_realloc_fnci_table();
  FnciEntry& e = fnci_table[i - 1];
  om_reset_fnci_entry(e);
  e.name = name;
  // Lower case here is what lets om_get_fnci_members compare without regard to the case the user
  // typed.
  e.cls = core::to_lower(core::trim_left(word));
  e.pointer = slot;
  ++current_no_fnci;
  max_fnci_index = std::max(max_fnci_index, i);
  // The clock is advanced first, then one reading serves all three times, so a new command counts
  // as unchanged since its creation.
  om_vexil_time_tik();
  e.creation_time = e.update_time = e.check_time = om_vexil_time();
  c = i;
  return 0;
}

int om_del_fnci(int c) {
  FnciEntry* e = find(c);
  if (e == nullptr) {
    core::kal_lsi_send("OM_DEL", "WARNING", "Function does not exists - no deletion");
    return 1;
  }
  while (!e->to_list.empty()) {
    // A copy, because the deletion below may destroy the node while its fields are still needed.
    const RefNode node = e->to_list.front();
    om_del_reference(c, 'F', node.attribute, e->to_list, node.number);
    // If the front node is still the same one, it is erased directly; otherwise the loop would not
    // end.
    if (!e->to_list.empty() && e->to_list.front().number == node.number &&
        e->to_list.front().attribute == node.attribute && e->to_list.front().kind == node.kind)
      e->to_list.erase(e->to_list.begin());  // a node of another kind: dropped all the same
  }
  om_reset_fnci_entry(*e);
  --current_no_fnci;
  // Must follow the reset, since it recognises free entries at the end by their zero pointer.
  lower_max_index();
  om_remove_from_allref_list(c, 'F');
  // A walk over the deleted command ends: the next call that continues it returns 1.
  if (walk_command == c) walk_command = 0;
  return 0;
}

int om_get_fnci_no(const std::string& name, int& c) {
  c = lookup(name);
  return c != 0 ? 0 : 1;
}

int om_get_fnci_members(const std::string& word, std::vector<int>& list, int& count) {
  const std::string key = core::to_lower(core::trim(word));
  std::vector<int> found;
  for (int i = 1; i <= max_fnci_index; ++i)
    if (fnci_table[i - 1].pointer != 0 && core::trim(fnci_table[i - 1].cls) == key)
      found.push_back(i);
  // With no match the list is left as it was, and so are elements beyond count in a longer list.
  // Callers must go by count, not by the list's size.
  count = static_cast<int>(found.size());
  if (count == 0) return 0;
  if (static_cast<int>(list.size()) < count) list.assign(found.size(), 0);
  std::copy(found.begin(), found.end(), list.begin());
  return 0;
}

void om_fnci_autoname(int start, std::string& name) {
  // start takes effect only while the counter is at 1, that is at first use or after a reset;
  // later calls go on from where the search stood.
  if (autoname_counter == 1) autoname_counter = std::max(1, start);
  while (autoname_counter <= kAutonameLimit) {
    const std::string candidate = "Cmd_" + std::to_string(autoname_counter);
    if (lookup(candidate) == 0) {
      // The counter stays on this number, so the same name is offered again until a command takes
      // it. With start 5 and "Cmd_5" in use the result is "Cmd_6". Past the limit name is left
      // unchanged.
      name = candidate;
      return;
    }
    ++autoname_counter;
  }
}

void om_fnci_autoname_reset() { autoname_counter = 1; }

// Moves the named commands to the front. Every entry is moved into a scratch table
// first, and only then are the FROM lists renumbered, all in one pass by the map
// old -> new: renumbering one command at a time would confuse a command's old
// number with another one's new number wherever both refer to the same object.
int om_fnci_reorder(const std::string& order) {
  ensure_table();
  std::vector<std::string> words;
  {
    int pos = 1, len = 0;
    std::string word;
    for (;;) {
      core::next_substring_p_p(order, " ", pos, word, len);
      if (len <= 0) break;
      words.push_back(word);
    }
  }
  if (words.empty()) return 0;
  // All names are checked before anything moves, so an unknown one leaves the table as it was.
  for (const std::string& w : words) {
    if (lookup(w) == 0) {
      core::kal_lsi_send("OM_FNCI_REORDER", "Error",
                         "Unknown command " + core::trim(w) + " - reordering terminated");
      return 1;
    }
  }
  int status = 0;
  std::vector<FnciEntry> temp_table(fnci_table.size());
  // Indexed by old number; 0 stands for a number that was free and has no successor.
  std::vector<int> new_number(static_cast<size_t>(max_fnci_index) + 1, 0);
  int k = 0;
  // Clearing the old entry keeps it from being found or placed a second time. With A, B, C as 1,
  // 2, 3 and the order "C", C becomes 1, A 2 and B 3, so new_number is 2, 3, 1.
  auto place = [&](int i) {
    ++k;
    temp_table[k - 1] = std::move(fnci_table[i - 1]);
    om_reset_fnci_entry(fnci_table[i - 1]);
    new_number[i] = k;
    status = 0;
  };
  for (const std::string& w : words) {
    const int i = lookup(w);  // a command named twice was placed already: not found
    if (i == 0) {
      status = 1;
      continue;
    }
    place(i);
  }
  // Commands not named follow in their old sequence, which also closes any holes.
  for (int i = 1; i <= max_fnci_index; ++i)
    if (fnci_table[i - 1].pointer != 0) place(i);
  const int old_max = max_fnci_index;
  // Runs to the old maximum, so places beyond k receive blank entries and become free. The TO
  // lists travel with their commands and need no change, as they hold object numbers.
  for (int i = 1; i <= old_max; ++i) fnci_table[i - 1] = std::move(temp_table[i - 1]);
  max_fnci_index = k;
  walk_command = 0;
  // FROM lists: every stored-command node takes its command's new number.
  for (int n = 1; n <= om_max_obj_index(); ++n) {
    ObjEntry* obj = om_entry(n);
    if (obj == nullptr) continue;
    RefList& from = obj->from_list;
    // Each node is renumbered once from its old value; nodes of kind 'O' hold object numbers and
    // must keep them.
    for (auto it = from.begin(); it != from.end(); ++it)
      if (it->kind != 'O' && it->number >= 1 && it->number <= old_max &&
          new_number[it->number] != 0)
        from.set_number(it, new_number[it->number]);
  }
  // Class-wide arguments follow their commands: drop the old entries, then expand anew.
  std::vector<std::pair<int, int>> class_wide;  // new number, argument
  // Collected first, because the removal below alters the list being read here. Commands that kept
  // their number need no change.
  for (const RefNode& r : om_ref_to_all_list())
    if (r.kind != 'O' && r.number >= 1 && r.number <= old_max && new_number[r.number] != 0 &&
        new_number[r.number] != r.number)
      class_wide.emplace_back(r.number, r.attribute);
  // Every old entry goes before a new one is added. If commands 1 and 2 trade places, adding 2 for
  // the first and then removing the old 2 would lose it.
  for (auto& [old_no, a] : class_wide) {
    om_remove2_from_allref_list(old_no, 'F', a);
    old_no = new_number[old_no];
  }
  for (const auto& [c, a] : class_wide) om_set_ref_to_all(c, a, 'F');
  return status;
}

int om_set_fnci_updtime(int c) {
  FnciEntry* e = find(c);
  if (e == nullptr) return 1;
  om_vexil_time_tik();
  e->update_time = om_vexil_time();
  return 0;
}

int om_fnci_changed_since(int c, int time, bool& changed) {
  changed = false;
  const FnciEntry* e = find(c);
  if (e == nullptr) return 1;
  // Strictly later: an update at exactly the given time does not count as a change.
  changed = e->update_time > time;
  return 0;
}

bool root_function(const std::string& word) {
  // Leading blanks and case are ignored, and only the first 11 characters are compared.
  std::string w = core::to_lower(core::trim_left(word));
  if (w.size() > 11) w.resize(11);
  w = core::trim(w);
  return w == "set" || w == "cr" || w == "create" || w == "del" || w == "delete";
}

bool root_func_no_args(const std::string& word) {
  return root_function(word) && core::to_lower(core::trim(word)) != "set";
}

void om_fnci_error(int c, const std::string& tag, const std::string& level,
                   const std::string& text) {
  core::write_screen(" ");
  if (const FnciEntry* e = find(c)) {
    core::kal_lsi_block(tag, level, "Message from function " + core::trim(e->name), "start");
  } else {
    // An unknown number overrides the caller's level with FATAL; the text itself is still printed
    // below.
    core::kal_lsi_block(tag, "FATAL", "Error: Non-existing function instance", "start");
  }
  core::kal_lsi_block(" ", " ", text, "flush");
}

// ---------------------------------------------------------- argument references

int om_set_fnci_reference(int c, int argument, const std::string& name, bool& ok) {
  // "all" becomes a class-wide entry only if the argument's target type allows it; otherwise it
  // goes on as the name of an object.
  if (is_all_word(name) && find(c) != nullptr) {
    int type = 0;
    classdef::idl_target_type_get(std::abs(argument), type);
    if (type == kTargetAll) {
      ok = true;
      om_set_ref_to_all(c, argument, 'F');
      return 0;
    }
  }
  return om_set_fnci_ref_prop(c, argument, name, ok);
}

int om_add_fnci_reference(int c, int argument, const std::string& name, bool& ok, bool mark) {
  // The negative sign tells om_set_fnci_ref_prop to add to the argument's references rather than
  // replace them.
  return om_set_fnci_ref_prop(c, -std::abs(argument), name, ok, mark);
}

// The sign of argument chooses the mode: positive replaces its references, negative adds one. A
// nonzero return means the work could not be done; a refused reference returns 0 with ok false, so
// callers must look at both.
int om_set_fnci_ref_prop(int c, int argument, const std::string& name, bool& ok, bool mark) {
  ok = false;
  const int a = std::abs(argument);
  const bool replace = argument > 0;
  FnciEntry* e = find(c);
  if (e == nullptr) return 1;
  // A blank name is valid input: it clears the argument when replacing and does nothing when
  // adding.
  if (core::trim(name).empty()) {
    ok = true;
    if (replace) remove_argument_refs(c, a);
    return 0;
  }
  int t = 0;
  const int look = om_get_no(name, t);
  // The class the reference must have.
  std::string ref_class;
  if (a < kTargetArgument) {
    classdef::idl_ref_class_get(a, ref_class);
    ref_class = key_of(ref_class);
    if (!classdef::idl_is_refernce(a)) {
      if (!classdef::idl_is_numerical(a)) {
        core::kal_lsi_send("OM_SET_FNCI_REF_PROP", "FATAL",
                           "Command no." + core::trim_right(core::fmt_count(c, 4)) +
                               " illegal reference to " + core::trim(name));
        if (replace) remove_argument_refs(c, a);
        return 0;
      }
      // A numerical argument may name an object instead of a number, and that object has to be a
      // real_variable.
      ref_class = "real_variable";
    }
  } else if (root_function(e->cls)) {
    // Commands such as "set" or "delete" work on an object of whatever class it has, so the
    // required class is read from the target. It must already exist; no ghost is made for it.
    const int status = om_get_class(t, ref_class);
    if (look == 1 || status != 0) return status != 0 ? status : 1;
    ref_class = key_of(ref_class);
  } else {
    bool found = false;
    classdef::idl_find_function(core::trim(e->cls), ref_class, found);
    ref_class = key_of(ref_class);
  }
  // The check against an existing entry (created, ghost or pending).
  if (look == 1) {
    ok = true;
  } else {
    std::string k;
    bool narrows = false;
    const ObjEntry* obj = om_entry(t);
    // Checked before old references are removed, so a refusal leaves the argument as it was.
    om_check_reference(e->name, t, ref_class, obj != nullptr ? obj->state : kStateFree, k, ok,
                       narrows);
    if (!ok) return 0;
    if (narrows) {
      // The existing entry takes the narrower class. Class names are also copied into reference
      // nodes, so the objects' lists and the commands' TO lists have to follow.
      om_set_class(t, ref_class);
      om_update_class_inlists(t, k, ref_class);
      update_class_in_commands(t, k, ref_class);
    }
  }
  if (replace) remove_argument_refs(c, a);
  // The removal may have freed a ghost that only this argument kept: look again.
  const int again = om_get_no(name, t);
  // An unknown name gets a ghost entry of the required class, which gives the reference a number
  // to point to.
  if (again == 1 && om_new(name, ref_class, kStateGhost, t) != 0) {
    ok = false;
    return 1;
  }
  e = find(c);  // the entry vector does not move, but the pointer is cheap to refresh
  const ObjEntry* obj = om_entry(t);
  if (e == nullptr || obj == nullptr) return 1;
  // A reference has two halves, the command's TO node and the object's FROM node. They are written
  // together, as deletion and reordering rely on finding both.
  om_list_insert(e->to_list, t, obj->cls, 'O', a, mark);
  om_set_from_list(t, c, ref_class, 'F', a, mark);
  return 0;
}

void om_del_fnci_reference(int c, int object, int argument) {
  // Checks the range only, not whether the entry is in use; a cleared entry simply has no
  // references to remove.
  if (c < 1 || c > static_cast<int>(fnci_table.size())) return;
  om_del_reference(c, 'F', argument, fnci_table[c - 1].to_list, object);
}

void om_del_fnci_ref_to_all(int c, int argument) {
  if (find(c) == nullptr) return;
  remove_argument_refs(c, std::abs(argument));
}

int om_get_fnci_reference(int c, bool& first, int& object, std::string& cls, char& kind) {
  // c is read only when first is true; later calls continue the stored walk whatever c they pass.
  if (first) {
    first = false;
    walk_command = c;
    walk_position = 0;
  }
  if (walk_command < 1 || walk_command > static_cast<int>(fnci_table.size())) return 1;
  const RefList& list = fnci_table[walk_command - 1].to_list;
  if (walk_position >= list.size()) return 1;
  // The walk keeps a position, not an iterator, so removing nodes between calls can make it pass
  // over some.
  const RefNode& r = list[walk_position++];
  object = r.number;
  kind = r.kind;
  cls = r.cls;
  if (r.attribute == kTargetArgument) {
    // Padded to 132 characters so that the mark " (t)" sits in columns 129 to 132 for a target
    // reference; other classes are returned unpadded.
    cls.resize(kClassField, ' ');
    cls.replace(kClassField - 4, 4, " (t)");
  }
  return 0;
}

}  // namespace vexil::objman
