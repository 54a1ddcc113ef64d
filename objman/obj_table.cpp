// objman/obj_table.cpp — the object table and the logical clock.
#include "objman/obj_table.hpp"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "classdef/idl_query.hpp"
#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/messages.hpp"
#include "objman/class_levels.hpp"
#include "objman/obj_refs.hpp"
#include "objman/om_error.hpp"

namespace vexil::objman {
namespace {

// Keeps numbered object entries in one growing vector and finds them by name through a hash index.
// An entry's state drives the code: free, ghost (referenced but not created), pending, or above
// zero for a created object. om_new takes a free or ghost entry to its new state, and om_del turns
// it back into a ghost while references remain, or frees it. Creations, updates and deletions
// advance a logical clock that stamps the entries. References hold entry numbers, so a number has
// to stay with its object through renaming, creation and table growth.
constexpr int kInitialEntries = 500;

std::vector<ObjEntry> table;      // table[n - 1] is entry n
// Highest number in use. Numbers above it count as non-existent even though the vector has room
// for them, and free holes may lie below it.
int max_obj_index = 0;
int current_no_obj = 0;
// Counts changes, not seconds. om_initialize_base leaves it running, so later stamps stay greater
// than earlier ones.
int vexil9_time = 0;
// Gates om_set_updtime only; creation and deletion still advance the clock.
bool time_update_allowed = true;
int om_outunit = 0;
bool reading_kob_file = false;
// Entry number by name key (lower case, trimmed) of every entry that is not
// free, so that a look-up does not scan the table: reading a file looks up
// every name it holds, and a scan per name made large files quadratic.
std::unordered_map<std::string, int> name_index;
// Null means nobody is told of a renamed class. A non-zero result makes om_new stop before it
// takes or changes an entry.
ClassRenameHook class_rename_hook = nullptr;

using core::trim;
using core::trim_right;
std::string lower_trim(const std::string& s) { return core::to_lower(core::trim(s)); }

// Stored name equals the key (lower case, trimmed), case and surrounding blanks
// ignored.
bool same_name(const std::string& stored, const std::string& key) {
  // Only the stored side is trimmed and folded here, so the key must come from lower_trim. Stored
  // " Valve " against "valve" gives b = 1 and e = 6, hence length 5, and the letters are compared
  // from there.
  size_t b = 0, e = stored.size();
  while (b < e && stored[b] == ' ') ++b;
  while (e > b && stored[e - 1] == ' ') --e;
  if (e - b != key.size()) return false;
  for (size_t i = 0; i < key.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(stored[b + i])) != key[i]) return false;
  return true;
}

void ensure_table() {
  if (table.empty()) table.resize(kInitialEntries);
}

// Doubles the capacity; entries keep their numbers, lists and comments.
void om_realloc_table() {
  ensure_table();
  // Growing moves the entries, so an ObjEntry pointer or reference obtained earlier is invalid
  // afterwards.
  table.resize(table.size() * 2);
}

// Ghost and pending entries exist too; created() is the stricter test.
bool exists(int n) { return n >= 1 && n <= max_obj_index && table[n - 1].state != kStateFree; }
bool created(int n) { return exists(n) && table[n - 1].state > 0; }
// The result shared by the getters and setters below: 1 no such entry, -1 present but not created,
// 0 created.
int existence(int n) {
  if (!exists(n)) return 1;
  return table[n - 1].state > 0 ? 0 : -1;
}

void tik() { ++vexil9_time; }

void stamp_new_state(ObjEntry& e, int state) {
  // The clock moves first, so the stamp is later than any given before: with the clock at 7, all
  // three times become 8.
  tik();
  e.state = state;
  e.creation_time = e.update_time = e.check_time = vexil9_time;
  if (state > 0) ++current_no_obj;
}

}  // namespace

// Checks against the capacity, not max_obj_index, so the entry returned may be free. The pointer
// holds only until the table grows.
ObjEntry* om_entry(int n) {
  ensure_table();
  if (n < 1 || n > static_cast<int>(table.size())) return nullptr;
  return &table[n - 1];
}

void om_initialize_base() {
  ensure_table();
  for (auto& e : table) e = ObjEntry{};
  name_index.clear();
  om_refs_changed();
  max_obj_index = 0;
  current_no_obj = 0;
  error_mess_add_lines.clear();
  om_clear_allref_list();
}

// Clears the entry without touching the lists of other entries, so both halves of its references
// must be gone first. Trailing free entries are then given up: if 5 and 6 are already free and 4
// is in use, freeing 7 brings max_obj_index down to 4.
void om_reset_entry(int n) {
  ObjEntry* e = om_entry(n);
  if (e == nullptr) return;
  // Must happen before the name is wiped. The number is compared because the key may by now belong
  // to another entry.
  const auto it = name_index.find(lower_trim(e->name));
  if (it != name_index.end() && it->second == n) name_index.erase(it);
  *e = ObjEntry{};
  om_refs_changed();
  while (max_obj_index > 0 && table[max_obj_index - 1].state == kStateFree) --max_obj_index;
}

// Returns 0 created, -1 ghost or pending, 1 unknown. A blank name also gives 0 but with n = 0, so
// callers needing an object must look at n as well.
int om_get_no(const std::string& name, int& n) {
  n = 0;
  const std::string key = lower_trim(name);
  if (key.empty()) return 0;
  const auto it = name_index.find(key);
  if (it == name_index.end()) return 1;
  const int i = it->second;
  // The hit is checked against the table because om_entry hands out writable entries whose name
  // can change without the index knowing.
  if (exists(i) && same_name(table[i - 1].name, key)) {
    n = i;
    return table[i - 1].state > 0 ? 0 : -1;
  }
  // The entry was freed or renamed behind the index's back: scan once.
  name_index.erase(it);
  for (int j = 1; j <= max_obj_index; ++j) {
    const ObjEntry& e = table[j - 1];
    if (e.state == kStateFree || !same_name(e.name, key)) continue;
    // Repairs the index, so the next look-up of this name needs no scan.
    name_index[key] = j;
    n = j;
    return e.state > 0 ? 0 : -1;
  }
  return 1;
}

// Creates an object, or a ghost or pending entry, under the given name. A name already known as a
// ghost or pending keeps its number, so existing references to it remain valid.
int om_new(const std::string& name, const std::string& cls, int state, int& n) {
  ensure_table();
  int found = 0;
  // Only 0 is refused below; -1 carries on with the found entry and 1 leaves found at 0, which
  // asks for a new number.
  const int look = om_get_no(name, found);
  // 1. Blank names and names of created objects are refused.
  if (trim(name).empty() || look == 0) {
    n = 0;
    core::kal_lsi_error_line_add("- object already exists!");
    core::kal_lsi_send("OM_NEW", "FATAL", "Illegal new object name >" + trim(name) + "<");
    return 1;
  }
  int status = 0;
  n = found;
  // 2./3. A class known under a newer name is used under that name.
  std::string use_cls = cls;
  bool class_known = false;
  std::string newer;
  class_known = om_class_find(cls, newer);
  if (class_known && !trim(newer).empty() && lower_trim(newer) != lower_trim(cls)) {
    use_cls = newer;
    if (class_rename_hook != nullptr && class_rename_hook(trim(newer)) != 0) status = 1;
    core::kal_lsi_send("OM_NEW", "INFO", "New name of class " + trim(cls) + " is " + trim(newer));
  }
  // 4. Meta classes may not have objects.
  if (class_known && om_class_is_meta() && state != kStateGhost) {
    // Ghosts pass this test, since a reference may require a meta class without any object of it
    // being created.
    n = 0;
    std::string line = "Object " + trim_right(name);
    if (line.size() > 80) line.resize(80);
    if (trim(name).size() >= 64 && line.size() >= 63) line.replace(61, 2, "..");
    core::kal_lsi_block("OM_NEW", "FATAL", line, "start");
    core::kal_lsi_block(" ", " ", "Can't create object of this class", "flush");
    return 1;
  }
  if (status != 0) return status;
  // 5. A new name takes the next entry.
  if (n == 0) {
    // Holes left by freed entries are not reused. With all 500 entries taken, the table grows to
    // 1000 and the new object gets 501.
    if (max_obj_index == static_cast<int>(table.size())) om_realloc_table();
    ++max_obj_index;
    n = max_obj_index;
  }
  // 6.
  const std::string new_cls = lower_trim(use_cls);
  // Taken only after the possible growth above, and not used again once om_check_allref_list has
  // run.
  ObjEntry& e = table[n - 1];
  if (e.state == kStateFree) {
    e.name = name;
    name_index[lower_trim(name)] = n;
    e.cls = new_cls;
    e.complete = false;
    stamp_new_state(e, state);
    // Copies: the class-wide references may grow the table.
    if (state != kStateGhost) om_check_allref_list(std::string(e.name), std::string(e.cls));
  } else if (e.state == kStateGhost) {
    // A ghost's class is what its referrers require, so the new class must derive from it or their
    // references would become illegal.
    if (!om_class_derives(new_cls, e.cls)) {
      core::kal_lsi_block("OM_NEW", "FATAL", trim(e.name) + " referenced as " + trim(e.cls),
                          "start");
      core::kal_lsi_block(" ", " ", " can't be created as " + trim(cls), "flush");
      return 1;
    }
    // Number and lists stay as they are, so referrers reach the created object without being
    // changed.
    e.cls = new_cls;
    stamp_new_state(e, state);
    if (state != kStateGhost) om_check_allref_list(std::string(e.name), std::string(e.cls));
  } else if (e.state == kStatePending) {
    if (state == kStateGhost) {
      // A reference to a pending entry changes nothing; it only has to name the same class.
      if (e.cls != new_cls) {
        core::kal_lsi_send("OM_NEW", "FATAL", "Illegal pending update (internal error)");
        return 1;
      }
    } else if (state == kStatePending) {
      core::kal_lsi_send("OM_NEW", "FATAL",
                         "Duplicate object name(s) in file! (e.g. " + trim(e.name) + ")");
      return 1;
    } else {
      // The pending entry becomes the real object. It is not offered to class-wide references
      // again, as that happened when it was made pending above.
      stamp_new_state(e, state);
    }
  }
  return 0;
}

int om_get_no_create(const std::string& name, int& n) {
  n = 0;
  if (trim(name).empty()) return 0;
  // Only 1 leads to creation; an existing ghost or pending entry is returned as it is.
  if (om_get_no(name, n) != 1) return 0;
  if (om_new(name, "unknown", kStateGhost, n) != 0) {
    core::internal_error = true;
    core::kal_lsi_send("OM_GET_NO_CREATE", "FATAL", "No create");
    return 1;
  }
  return 0;
}

// Fills name for ghosts and pending entries too, although the result is then -1. Without an entry,
// name is left untouched.
int om_get_name(int n, std::string& name) {
  if (exists(n)) name = table[n - 1].name;
  return existence(n);
}
int om_get_name_ext(int n, std::string& name) { return om_get_name(n, name); }
int om_get_class(int n, std::string& cls) {
  if (exists(n)) cls = table[n - 1].cls;
  return existence(n);
}
int om_get_status(int n, int& word) {
  if (exists(n)) word = table[n - 1].status;
  return existence(n);
}
// The state doubles as the pointer, which is why a created object's state is above zero. A failure
// leaves the number in obj_no_err.
int om_get_pointer(int n, int& pointer) {
  if (!created(n)) {
    obj_no_err = n;
    return 1;
  }
  pointer = table[n - 1].state;
  return 0;
}
int om_get_pointer2(int n, int& pointer) {
  if (!exists(n)) return 1;
  pointer = table[n - 1].state;
  return 0;
}
bool om_object_exists(int n) { return created(n); }
bool om_object_checkedin(int n) { return exists(n); }
bool om_is_pending(int n) { return exists(n) && table[n - 1].state == kStatePending; }
// A range test only: the number of a freed entry below the highest one still passes.
bool om_legalindex(int n) { return n >= 1 && n <= max_obj_index; }
int om_max_obj_index() { return max_obj_index; }
int om_max_no_objects() {
  ensure_table();
  return static_cast<int>(table.size());
}
int om_current_no_obj() { return current_no_obj; }

// Returns the lowest matching number, ghosts and pending entries included, or 0. Derived classes
// do not match.
int om_any_objects_of_class(const std::string& cls) {
  const std::string key = lower_trim(cls);
  for (int i = 1; i <= max_obj_index; ++i)
    if (table[i - 1].state != kStateFree && table[i - 1].cls == key) return i;
  return 0;
}

namespace {
// Counts first so that the list is enlarged only when too short. A longer list keeps its old tail:
// with ten slots and three matches only the first three are written, so callers must go by count.
template <typename Match>
int collect_members(std::vector<int>& list, int& count, Match match) {
  count = 0;
  for (int i = 1; i <= max_obj_index; ++i)
    if (table[i - 1].state > 0 && match(table[i - 1])) ++count;
  if (count == 0) return 0;
  if (static_cast<int>(list.size()) < count) list.assign(count, 0);
  int k = 0;
  for (int i = 1; i <= max_obj_index && k < count; ++i)
    if (table[i - 1].state > 0 && match(table[i - 1])) list[k++] = i;
  return 0;
}
}  // namespace

int om_get_members(const std::string& cls, std::vector<int>& list, int& count) {
  const std::string key = lower_trim(cls);
  return collect_members(list, count, [&](const ObjEntry& e) { return e.cls == key; });
}
int om_get_mem_derived(const std::string& cls, std::vector<int>& list, int& count) {
  const std::string key = lower_trim(cls);
  return collect_members(list, count,
                         [&](const ObjEntry& e) { return om_class_derives(e.cls, key); });
}

int om_set_name(int n, const std::string& name) {
  if (exists(n)) {
    // The old key is dropped before the name changes, as it could not be derived afterwards.
    const auto it = name_index.find(lower_trim(table[n - 1].name));
    if (it != name_index.end() && it->second == n) name_index.erase(it);
    table[n - 1].name = name;
    name_index[lower_trim(name)] = n;
  }
  return existence(n);
}
int om_set_class(int n, const std::string& cls) {
  if (exists(n)) table[n - 1].cls = cls;
  return existence(n);
}
int om_set_status(int n, int word) {
  if (exists(n)) table[n - 1].status = word;
  return existence(n);
}
// Replaces the state without a clock tick or a change to current_no_obj, so k has to stay above
// zero for the count to hold.
int om_set_pointer(int n, int k) {
  if (!created(n)) return 1;
  table[n - 1].state = k;
  return 0;
}
int om_set_pointer2(int n, int k) {
  if (!exists(n)) return 1;
  table[n - 1].state = k;
  return 0;
}
int om_set_complete(int n, bool flag) {
  if (!created(n)) return 1;
  table[n - 1].complete = flag;
  return 0;
}
int om_is_complete(int n, bool& flag) {
  flag = created(n) && table[n - 1].complete;
  return created(n) ? 0 : 1;
}
int om_mark_as_saved(int n) {
  if (!created(n)) return 1;
  table[n - 1].saved = true;
  return 0;
}
int om_mark_as_unsaved(int n) {
  if (!created(n)) return 1;
  table[n - 1].saved = false;
  return 0;
}
int om_is_saved(int n, bool& flag) {
  flag = created(n) && table[n - 1].saved;
  return created(n) ? 0 : 1;
}
int om_set_obj_comment(int n, const std::string& text) {
  if (!created(n)) return 1;
  table[n - 1].comment = text;
  return 0;
}
int om_get_obj_comment(int n, std::string& text) {
  if (!created(n)) return 1;
  text = table[n - 1].comment;
  return 0;
}

int om_vexil_time() { return vexil9_time; }
void om_vexil_time_tik() { tik(); }
// Returns 1 both for an object not created and while updates are disabled; in neither case does
// the clock move.
int om_set_updtime(int n) {
  if (!created(n) || !time_update_allowed) return 1;
  tik();
  table[n - 1].update_time = vexil9_time;
  return 0;
}
int om_get_updtime_s(int n, int& time) {
  if (!created(n)) return 1;
  time = table[n - 1].update_time;
  return 0;
}
int om_get_creation_time(int n, int& time) {
  if (!created(n)) return 1;
  time = table[n - 1].creation_time;
  return 0;
}
void om_time_update_disable() { time_update_allowed = false; }
void om_time_update_enable() { time_update_allowed = true; }
bool om_time_update_allowed() { return time_update_allowed; }

// Deletes an object, keeping its entry as a ghost if others still refer to it. A ghost goes only
// when nothing refers to it.
int om_del(int n) {
  if (!exists(n)) {
    core::kal_lsi_send("OM_DEL", "FATAL", "Object does not exists - internal error");
    return 1;
  }
  int status = 0;
  ObjEntry& e = table[n - 1];
  if (e.state == kStateGhost) {
    if (!e.from_list.empty()) {
      core::kal_lsi_send("OM_DEL", "FATAL", "Ghost is referenced - not deleted");
      status = 1;
    } else {
      om_reset_entry(n);
    }
  } else {
    const bool was_created = e.state > 0;
    // Its own references go first, newest first, both halves.
    while (!table[n - 1].to_list.empty()) {
      // Copied because om_del_reference removes this very node from the list.
      const RefNode node = table[n - 1].to_list.front();
      om_del_reference(n, 'O', node.attribute, table[n - 1].to_list, node.number);
    }
    om_remove_from_allref_list(n, 'O');
    table[n - 1].comment.clear();
    // References made on behalf of class-wide references go with it.
    int referrer = 0, attribute = 0;
    char kind = 'O';
    while (om_list_mref_search(table[n - 1].from_list, referrer, kind, attribute)) {
      if (kind == 'O') {
        ObjEntry* r = om_entry(referrer);
        if (r != nullptr) om_del_reference(referrer, 'O', attribute, r->to_list, n);
      } else {
        om_del_fnci_reference_x(referrer, n, attribute);
      }
      // Removes the node even if the referrer's side did not, for instance when no stored-command
      // hook is installed; otherwise the search would find it forever. An already absent node does
      // no harm.
      om_list_delete(table[n - 1].from_list, referrer, kind, attribute);
    }
    if (!table[n - 1].from_list.empty()) {
      std::string cls;
      // What is left are references without the mark. The ghost takes the most derived class they
      // require, so a later object of that name must satisfy them all.
      om_find_most_sub_ref(n, cls);
      table[n - 1].state = kStateGhost;
      table[n - 1].complete = false;
      table[n - 1].cls = cls;
    } else {
      om_reset_entry(n);
    }
    // Uses the value saved earlier, since the state has been overwritten by now.
    if (was_created) --current_no_obj;
  }
  tik();
  return status;
}

void om_outunit_set(int unit) { om_outunit = unit; }
// A unit that has been closed reads as 0, though its number stays stored.
int om_outunit_get() { return om_outunit > 0 && core::kal_unit_is_open(om_outunit) ? om_outunit : 0; }

void om_reading_kob_file_set(bool on) { reading_kob_file = on; }
bool om_reading_kob_file() { return reading_kob_file; }

void om_set_class_rename_hook(ClassRenameHook hook) { class_rename_hook = hook; }

}  // namespace vexil::objman
