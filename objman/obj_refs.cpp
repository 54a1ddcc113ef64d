// objman/obj_refs.cpp — references between objects, class-wide references,
// ghost rules and the walks over the reference lists.
#include "objman/obj_refs.hpp"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "classdef/idl_query.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objman/class_levels.hpp"
#include "objman/om_error.hpp"

namespace vexil::objman {
namespace {

constexpr int kMaxDepth = 20;    // reference walks follow lists this many levels deep
constexpr int kTargetAll = 45;   // target type of attributes that accept "all"

RefList ref_to_all_obs_list;     // class-wide references: (referrer, class, kind, attribute)
int nextinfo_position = 0;       // shared position of om_list_nextinfo
FnciHooks fnci;
// Ring search cache. Every insertion into a reference list that may close a
// ring counts as a new generation; removals cannot close a ring. While an object file is read, an
// entry found to lie on no ring in the current generation is not searched
// again: a later search that reaches it cannot get back to its start through
// it (start and entry would then share a ring). Reading a chain thus costs one
// walk over the chain, not one per object.
// Entries found on a ring are remembered the same way against a count of all
// changes, removals included.
long long ref_generation = 0;
long long ref_changes = 0;
std::vector<long long> ring_free_generation;  // by entry number; -1 unknown
std::vector<long long> on_ring_changes;       // by entry number; -1 unknown
long long ring_search_visits = 0;             // entries visited by all ring searches

std::string lower_trim(const std::string& s) { return core::to_lower(core::trim(s)); }

bool exists(int n) { return om_object_checkedin(n); }
bool created(int n) { return om_object_exists(n); }
int existence(int n) {
  if (!exists(n)) return 1;
  return om_object_exists(n) ? 0 : -1;
}
ObjEntry& entry(int n) { return *om_entry(n); }

// Walks limited to kMaxDepth levels visit an entry again only when they reach
// it at a smaller depth than before: what lies below was searched already, and
// a net of references that fan out and join again (each object referring to
// the two before it) no longer costs a number of visits that doubles per level.
class WalkMemo {
 public:
  void clear() { best_.clear(); }
  // True when the entry must be searched at this depth (and remembers it).
  bool first_at(int number, int depth) {
    const auto [it, added] = best_.try_emplace(number, depth);
    if (added) return true;
    if (it->second <= depth) return false;
    it->second = depth;
    return true;
  }

 private:
  std::unordered_map<int, int> best_;
};

bool is_all_word(const std::string& name) {
  const std::string t = core::trim(name);
  return t == "all" || t == "ALL";
}

// Class-definition facts about the attribute with node index a (sign ignored).
std::string attr_ref_class(int a) {
  std::string cls;
  classdef::idl_ref_class_get(std::abs(a), cls);
  return lower_trim(cls);
}
bool attr_is_reference(int a) { return classdef::idl_is_refernce(std::abs(a)); }
bool attr_is_numerical(int a) { return classdef::idl_is_numerical(std::abs(a)); }
int attr_target_type(int a) {
  int type = 0;
  classdef::idl_target_type_get(std::abs(a), type);
  return type;
}

// Removes every reference of kind 'O' that the referrer makes through attribute a.
void remove_attribute_refs(int referrer, int a) {
  int target = 0;
  while (om_list_ran_search(entry(referrer).to_list, 'O', a, target) && target != 0) {
    const size_t before = entry(referrer).to_list.size();
    om_del_reference(referrer, 'O', a, entry(referrer).to_list, target);
    if (entry(referrer).to_list.size() == before) break;
  }
}

// The referrer's attribute a refers to t alone, and both halves of that
// reference head their lists with the class and mark a new recording would give.
bool same_single_reference(int referrer, int a, int t, const std::string& c, bool mark) {
  if (!exists(t)) return false;
  // A pending or ghost target whose class the reference would narrow: not the same.
  if (entry(t).state <= 0 && entry(t).cls != c && om_class_derives(c, entry(t).cls)) return false;
  const RefList& to = entry(referrer).to_list;
  const RefList& from = entry(t).from_list;
  if (to.empty() || from.empty()) return false;
  const RefNode& head = to.front();
  if (head.number != t || head.kind != 'O' || head.attribute != a || head.mark != mark ||
      head.cls != entry(t).cls)
    return false;
  for (auto it = std::next(to.begin()); it != to.end(); ++it)
    if (it->kind == 'O' && it->attribute == a) return false;
  const RefNode& back = from.front();
  return back.number == referrer && back.kind == 'O' && back.attribute == a &&
         back.mark == mark && back.cls == c;
}

// After a FROM node of a ghost went: free it when nothing refers to it any more,
// else give it the most derived class still required.
void ghost_rule(int t) {
  if (!exists(t) || entry(t).state != kStateGhost) return;
  if (entry(t).from_list.empty()) {
    entry(t).comment.clear();
    om_reset_entry(t);
  } else {
    om_find_most_sub_ref(t, entry(t).cls);
  }
}

}  // namespace

// ---------------------------------------------------------------- list operations

namespace {

// new_generation false: the insertion cannot close a ring, and what the ring
// search found free of rings stays so.
int list_insert(RefList& list, int number, const std::string& cls, char kind, int attribute,
                bool mark, bool new_generation) {
  if (list.find(number, kind, attribute) != list.end()) return 1;
  list.push_front(RefNode{number, cls, kind, attribute, mark});
  if (new_generation) ++ref_generation;
  ++ref_changes;
  return 0;
}

}  // namespace

int om_list_insert(RefList& list, int number, const std::string& cls, char kind, int attribute,
                   bool mark) {
  return list_insert(list, number, cls, kind, attribute, mark, true);
}

int om_list_delete(RefList& list, int number, char kind, int attribute) {
  if (!list.remove(number, kind, attribute)) return 1;
  ++ref_changes;
  return 0;
}

bool om_list_find(const RefList& list, int number, char kind, int attribute, int& node,
                  int& previous) {
  node = list.position(number, kind, attribute);
  previous = node > 0 ? node - 1 : -1;
  return node >= 0;
}

bool om_list_search(const RefList& list, int number, const std::string& cls, char kind,
                    int attribute, bool flag) {
  for (const RefNode& r : list)
    if (r.number == number && r.cls == cls && r.kind == kind && r.attribute == attribute &&
        (!flag || r.mark))
      return true;
  return false;
}

bool om_list_search_index(const RefList& list, int number, std::string& cls, char& kind,
                          int& attribute, bool& mark) {
  for (const RefNode& r : list)
    if (r.number == number) {
      cls = r.cls;
      kind = r.kind;
      attribute = r.attribute;
      mark = r.mark;
      return true;
    }
  return false;
}

bool om_list_ran_search(const RefList& list, char kind, int attribute, int& number) {
  number = 0;
  for (const RefNode& r : list)
    if (r.kind == kind && r.attribute == attribute) {
      number = r.number;
      return true;
    }
  return false;
}

bool om_list_mref_search(const RefList& list, int& number, char& kind, int& attribute) {
  for (const RefNode& r : list)
    if (r.mark) {
      number = r.number;
      kind = r.kind;
      attribute = r.attribute;
      return true;
    }
  return false;
}

int om_list_update_class(RefList& list, int number, char kind, int attribute,
                         const std::string& old_cls, const std::string& new_cls) {
  const auto it = list.find(number, kind, attribute);
  if (it == list.end() || it->cls != old_cls) return 1;
  list.set_class(it, new_cls);
  return 0;
}

void om_list_nextinfo2(const RefList& list, bool first, int& number, std::string& cls, char& kind,
                       int& attribute, int& position, int& end, bool* mark) {
  if (first) position = 0;
  if (position < 0 || position >= static_cast<int>(list.size())) {
    end = 1;
    return;
  }
  const RefNode& r = list[position++];
  number = r.number;
  cls = r.cls;
  kind = r.kind;
  attribute = r.attribute;
  if (mark != nullptr) *mark = r.mark;
  end = 0;
}

void om_list_nextinfo(const RefList& list, bool first, int& number, std::string& cls, char& kind,
                      int& attribute, int& end, bool* mark) {
  om_list_nextinfo2(list, first, number, cls, kind, attribute, nextinfo_position, end, mark);
}

void om_list_kill(RefList& list) { list.clear(); }

int om_list_write(const RefList& list) {
  if (list.empty()) {
    core::kal_lsi_block(" ", " ", "No references found!", "append");
    return 1;
  }
  for (const RefNode& r : list) {
    char number[16];
    std::snprintf(number, sizeof number, "%5d", r.number);
    std::string cls = r.cls.substr(0, 32);
    cls.resize(32, ' ');
    core::kal_lsi_block(" ", " ", std::string(number) + " " + cls + " " + r.kind, "append");
  }
  return 0;
}

// ------------------------------------------------------------ recording references

int om_set_reference(int referrer, int attribute, const std::string& name, bool& legal,
                     bool add) {
  if (is_all_word(name) && attr_target_type(attribute) == kTargetAll) {
    legal = true;
    om_set_ref_to_all(referrer, attribute, 'O');
    return 0;
  }
  return om_set_refproper(referrer, attribute, name, add, legal);
}

int om_add_reference(int referrer, int attribute, const std::string& name, bool& legal,
                     bool mark) {
  if (is_all_word(name) && attr_target_type(attribute) == kTargetAll) {
    legal = true;
    om_set_ref_to_all(referrer, attribute, 'O');
    return 0;
  }
  return om_set_refproper(referrer, attribute, name, true, legal, mark);
}

int om_set_refproper(int referrer, int attribute, const std::string& name, bool add, bool& legal,
                     bool mark) {
  legal = false;
  const int a = std::abs(attribute);
  const bool adding = add || attribute < 0;
  if (!exists(referrer)) return 1;
  int status = 0;
  if (entry(referrer).state == kStateGhost) return status;
  if (core::trim(name).empty()) {
    legal = true;
    if (!adding) {
      remove_attribute_refs(referrer, a);
      om_remove2_from_allref_list(referrer, 'O', a);
    }
    return status;
  }
  std::string c = attr_ref_class(a);
  int t = 0;
  const int look = om_get_no(name, t);
  if (!attr_is_reference(a)) {
    if (!attr_is_numerical(a)) {
      core::kal_lsi_send("OM_SET_REFPROPER", "FATAL",
                         "Object " + core::trim(entry(referrer).name) + " illegal reference to " +
                             core::trim(name));
      return existence(referrer);
    }
    c = "real_variable";
  }
  if (look != 1 && t == referrer) {
    core::kal_lsi_send("OM_SET_REFPROPER", "FATAL",
                       "Object " + core::trim(name) + " illegal SELF-REFERENCE!");
    return 1;
  }
  std::string k;
  if (look == 1) {
    legal = true;
    k = c;
  } else {
    status = existence(referrer);
    bool narrows = false;
    om_check_reference(entry(referrer).name, t, c, entry(t).state, k, legal, narrows);
  }
  if (!legal) return status;
  // The attribute's earlier references go only now that the new one is legal.
  if (!adding) {
    if (look != 1 && same_single_reference(referrer, a, t, c, mark)) {
      // Recorded again as it stands (the file's second reading of an object):
      // removing and inserting would give the same lists.
      om_remove2_from_allref_list(referrer, 'O', a);
      return 0;
    }
    remove_attribute_refs(referrer, a);
    om_remove2_from_allref_list(referrer, 'O', a);
  }
  const int again = om_get_no(name, t);
  if (again == 0) {
    k = entry(t).cls;
  } else if (again == -1) {
    k = entry(t).cls;
    if (k != c && om_class_derives(c, k)) {
      const std::string old = k;
      entry(t).cls = c;
      k = c;
      om_update_class_inlists(t, old, c);
    }
  } else {
    if (om_new(name, c, kStateGhost, t) != 0) return status;
    k = entry(t).cls;
  }
  // A ring made by the new reference runs through it and on back to the
  // referrer. While nothing refers to the referrer (an object of a file that
  // uses only objects read before it) there is no way back: the rings stay as
  // they were, and a chain read in that order is walked once, not once per object.
  const bool may_close_ring = t == referrer || !entry(referrer).from_list.empty();
  list_insert(entry(referrer).to_list, t, k, 'O', a, mark, may_close_ring);
  list_insert(entry(t).from_list, referrer, c, 'O', a, mark, may_close_ring);
  return 0;
}

void om_check_reference(const std::string& referrer_name, int t, const std::string& c, int state,
                        std::string& k, bool& legal, bool& narrows) {
  narrows = false;
  const std::string need = lower_trim(c);
  if (!exists(t)) {
    k.clear();
    legal = false;
  } else {
    k = entry(t).cls;
    if (k == need) {
      legal = true;
      return;
    }
    if (state == kStateGhost) {
      narrows = om_class_derives(need, k);
      legal = narrows || om_class_derives(k, need);
    } else {
      legal = om_class_derives(k, need);
    }
  }
  if (legal) return;
  core::kal_lsi_block("OM_CHECK_REFERENCE", "FATAL", " ", "start");
  core::kal_lsi_block(" ", " ", "Illegal reference from", "append");
  core::kal_lsi_block(" ", " ", "object/function " + core::trim(referrer_name), "append");
  core::kal_lsi_block(" ", " ",
                      t == 0 || !exists(t) ? std::string("to object - not specified (blank)")
                                           : "to object " + core::trim(entry(t).name),
                      "append");
  core::kal_lsi_block(" ", " ", "classes are incompatible", "flush");
}

void om_set_ref_to_all(int referrer, int attribute, char kind) {
  const int a = std::abs(attribute);
  if (kind == 'O') {
    if (!exists(referrer) || entry(referrer).state == kStateGhost) return;
    if (attribute > 0) remove_attribute_refs(referrer, a);
  } else {
    om_del_fnci_ref_to_all_x(referrer, a);
  }
  om_remove2_from_allref_list(referrer, kind, a);
  const std::string c = attr_ref_class(a);
  bool first = true;
  for (int i = 1; i <= om_max_obj_index(); ++i) {
    if (kind == 'O' && i == referrer) continue;
    if (!exists(i) || entry(i).state == kStateGhost) continue;
    if (!om_class_derives(entry(i).cls, c)) continue;
    const std::string name = entry(i).name;
    bool legal = false;
    if (kind == 'O')
      om_set_refproper(referrer, a, name, !(first && attribute > 0), legal, true);
    else
      om_add_fnci_reference_x(referrer, a, name, legal, true);
    first = false;
  }
  om_list_insert(ref_to_all_obs_list, referrer, c, kind, a);
}

void om_check_allref_list(const std::string& name, const std::string& cls) {
  const RefList nodes = ref_to_all_obs_list;  // the offers may change the list
  const std::string key = lower_trim(cls);
  for (const RefNode& r : nodes) {
    if (!om_class_derives(key, r.cls)) continue;
    if (is_all_word(name)) {
      om_set_ref_to_all(r.number, r.attribute, r.kind);
      continue;
    }
    bool legal = false;
    if (r.kind == 'O')
      om_set_refproper(r.number, r.attribute, name, true, legal, true);
    else
      om_add_fnci_reference_x(r.number, r.attribute, name, legal, true);
  }
}

void om_del_reference(int referrer, char kind, int attribute, RefList& list, int target) {
  const int a = std::abs(attribute);
  om_list_delete(list, target, 'O', a);
  if (!exists(target)) return;
  om_list_delete(entry(target).from_list, referrer, kind, a);
  ghost_rule(target);
}

void om_del_obj_reference(int referrer, int attribute, int target) {
  if (!exists(referrer)) return;
  om_del_reference(referrer, 'O', attribute, entry(referrer).to_list, target);
}

void om_del_all_references(int referrer, int target) {
  if (!exists(referrer)) return;
  for (;;) {
    const RefList& to = entry(referrer).to_list;
    auto it = std::find_if(to.begin(), to.end(),
                           [&](const RefNode& r) { return r.number == target && r.kind == 'O'; });
    if (it == to.end()) return;
    om_del_reference(referrer, 'O', it->attribute, entry(referrer).to_list, target);
  }
}

void om_del_ref_to_all(int referrer, int attribute) {
  const int a = std::abs(attribute);
  if (exists(referrer)) remove_attribute_refs(referrer, a);
  om_remove2_from_allref_list(referrer, 'O', a);
}

void om_remove_from_allref_list(int number, char kind) {
  ref_to_all_obs_list.remove_if(
      [&](const RefNode& r) { return r.number == number && r.kind == kind; });
}

void om_remove2_from_allref_list(int number, char kind, int attribute) {
  om_list_delete(ref_to_all_obs_list, number, kind, std::abs(attribute));
}

const RefList& om_ref_to_all_list() { return ref_to_all_obs_list; }
void om_clear_allref_list() { ref_to_all_obs_list.clear(); }

int om_set_from_list(int target, int referrer, const std::string& cls, char kind, int attribute,
                     bool mark) {
  if (!exists(target)) return 1;
  return om_list_insert(entry(target).from_list, referrer, cls, kind, std::abs(attribute), mark);
}

int om_update_fromlist(int target, int old_no, int new_no, int attribute, char kind) {
  if (!exists(target)) return 1;
  RefList& from = entry(target).from_list;
  const auto it = from.find(old_no, kind, std::abs(attribute));
  if (it == from.end()) return 1;
  from.set_number(it, new_no);
  return 0;
}

void om_update_class_inlists(int target, const std::string& old_cls, const std::string& new_cls) {
  if (!exists(target)) return;
  for (const RefNode& r : entry(target).from_list) {
    if (r.kind != 'O' || !exists(r.number)) continue;
    om_list_update_class(entry(r.number).to_list, target, 'O', r.attribute, old_cls, new_cls);
  }
}

namespace {

long long most_sub_ref_visits = 0;  // FROM nodes and classes looked at

// The most derived class along a sequence of classes, newest first: each class
// that derives from the current one (and is not it) becomes the current one.
template <class Classes>
std::string most_derived_along(const Classes& classes) {
  auto it = classes.begin();
  std::string current = *it;
  ++most_sub_ref_visits;
  for (++it; it != classes.end(); ++it) {
    ++most_sub_ref_visits;
    if (*it != current && om_class_derives(*it, current)) current = *it;
  }
  return current;
}

struct ClassesOf {  // the classes of a list's nodes, newest first
  const RefList& list;
  struct iterator {
    RefList::const_iterator at;
    const std::string& operator*() const { return at->cls; }
    iterator& operator++() {
      ++at;
      return *this;
    }
    bool operator!=(const iterator& o) const { return !(at == o.at); }
  };
  iterator begin() const { return {list.begin()}; }
  iterator end() const { return {list.end()}; }
};

// The classes, each its relation to each other known, order one another as
// classes do: a class derives from a class that derives from a third only when
// it derives from the third too, and two classes never derive from each other.
// Pseudo classes may break this (a member of one derives from it while the
// member's own subclasses do not).
bool ordered_as_classes(const std::vector<std::string>& classes) {
  const std::size_t k = classes.size();
  std::vector<char> derives(k * k, 0);
  for (std::size_t i = 0; i < k; ++i)
    for (std::size_t j = 0; j < k; ++j)
      derives[i * k + j] = i == j || om_class_derives(classes[i], classes[j]);
  for (std::size_t i = 0; i < k; ++i)
    for (std::size_t j = 0; j < k; ++j) {
      if (i == j || !derives[i * k + j]) continue;
      if (derives[j * k + i]) return false;
      for (std::size_t m = 0; m < k; ++m)
        if (derives[j * k + m] && !derives[i * k + m]) return false;
    }
  return true;
}

// Up to this many nodes a list is walked; beyond, the list's own record of
// its classes answers. Up to this many classes are checked for their order.
constexpr std::size_t kWalkUpTo = 8;
constexpr std::size_t kOrderedUpTo = 16;

}  // namespace

void om_find_most_sub_ref(int target, std::string& cls) {
  if (!exists(target) || entry(target).from_list.empty()) {
    cls.clear();
    return;
  }
  const RefList& from = entry(target).from_list;
  // Along the nodes, a later node of a class met before changes nothing when
  // the classes are ordered as classes are: the class a node of class c
  // could give, c itself, was offered with c's newest node, and the current
  // class since derives from what it was then. So the classes, each once and
  // in the order of their newest nodes, give the answer of the walk over all
  // nodes: an object referred to by thousands is not walked once per removal.
  if (from.size() > kWalkUpTo) {
    const std::vector<std::string> classes = from.classes_newest_first();
    if (classes.size() == 1 ||
        (classes.size() <= kOrderedUpTo && ordered_as_classes(classes))) {
      cls = most_derived_along(classes);
      return;
    }
  }
  cls = most_derived_along(ClassesOf{from});
}

long long om_most_sub_ref_visits() {
  return most_sub_ref_visits + RefList::class_nodes_visited();
}

// ------------------------------------------------------------------- reading lists

void om_get_references2(int object, const std::string& which, bool first, int& number,
                        std::string& cls, char& kind, int& position, int& end, bool* mark,
                        int* attribute) {
  if (!exists(object)) {
    end = 1;
    return;
  }
  const RefList& list =
      core::to_upper(core::trim(which)) == "TO" ? entry(object).to_list : entry(object).from_list;
  int a = 0;
  om_list_nextinfo2(list, first, number, cls, kind, a, position, end, mark);
  if (end == 0 && attribute != nullptr) *attribute = a;
}

void om_get_references(int object, const std::string& which, bool first, int& number,
                       std::string& cls, char& kind, int& end, bool* mark, int* attribute) {
  om_get_references2(object, which, first, number, cls, kind, nextinfo_position, end, mark,
                     attribute);
}

int om_get_toreference(int object, int attribute, int& target) {
  if (!exists(object)) return 1;
  return om_list_ran_search(entry(object).to_list, 'O', std::abs(attribute), target) ? 0 : 1;
}

// ------------------------------------------------------------------------- walks

int om_is_complete_recursive(int object, bool& complete, int depth) {
  static WalkMemo memo;
  if (depth == 0) memo.clear();
  if (!created(object)) {
    complete = false;
    return 1;
  }
  complete = entry(object).complete;
  int status = 0;
  if (!complete || depth >= kMaxDepth || !memo.first_at(object, depth)) return status;
  const RefList to = entry(object).to_list;
  for (const RefNode& r : to) {
    bool ok = false;
    status = om_is_complete_recursive(r.number, ok, depth + 1);
    if (!ok) {
      complete = false;
      break;
    }
  }
  return status;
}

namespace {
// Latest update time of the targets of a list at the given level and below.
void latest_update(const RefList& list, int level, int& latest, WalkMemo& memo) {
  for (const RefNode& r : list) {
    if (!exists(r.number)) continue;
    latest = std::max(latest, entry(r.number).update_time);
    if (level <= kMaxDepth && memo.first_at(r.number, level))
      latest_update(entry(r.number).to_list, level + 1, latest, memo);
  }
}
}  // namespace

int om_get_updtime_r(int object, int& own_time, int& refs_time) {
  if (!created(object)) return 1;
  own_time = entry(object).update_time;
  refs_time = -1;
  WalkMemo memo;
  latest_update(entry(object).to_list, 1, refs_time, memo);
  return 0;
}

int om_check_change(int object, bool& changed) {
  int own = 0, refs = 0;
  changed = false;
  if (om_get_updtime_r(object, own, refs) != 0) return 1;
  const int latest = std::max(own, refs);
  changed = entry(object).check_time < latest;
  if (changed) entry(object).check_time = latest;
  return 0;
}

int om_changed_since(int object, int time, bool& changed) {
  int own = 0, refs = 0;
  changed = false;
  if (om_get_updtime_r(object, own, refs) != 0) return 1;
  changed = time < std::max(own, refs);
  return 0;
}

int om_changed_since2(int object, int time, bool& changed) {
  changed = false;
  if (!created(object)) return 1;
  changed = time < entry(object).update_time;
  return 0;
}

namespace {
bool find_missing(const RefList& list, int level, int& missing, WalkMemo& memo) {
  for (const RefNode& r : list) {
    if (!created(r.number)) {
      missing = r.number;
      return true;
    }
    if (level < kMaxDepth && memo.first_at(r.number, level) &&
        find_missing(entry(r.number).to_list, level + 1, missing, memo))
      return true;
  }
  return false;
}
}  // namespace

void om_referenced_exists(int object, int& missing) {
  missing = 0;
  if (!exists(object)) return;
  WalkMemo memo;
  find_missing(entry(object).to_list, 1, missing, memo);
}

void om_in_computation(int object, bool& active, std::string& command_name, int depth) {
  static WalkMemo memo;
  if (depth == 0) memo.clear();
  if (depth == 0) {
    active = false;
    command_name.clear();
  }
  if (!exists(object) || depth >= kMaxDepth || !memo.first_at(object, depth)) return;
  const RefList from = entry(object).from_list;
  for (const RefNode& r : from) {
    if (r.kind == 'F') {
      if (om_fnci_is_active_x(r.number)) {
        active = true;
        om_get_fnci_name_x(r.number, command_name);
        return;
      }
    } else {
      om_in_computation(r.number, active, command_name, depth + 1);
      if (active) return;
    }
  }
}

void om_used_by_function(int object, const std::string& command_name, bool& used, int depth) {
  static WalkMemo memo;
  if (depth == 0) memo.clear();
  if (depth == 0) used = false;
  if (!exists(object) || depth >= kMaxDepth || !memo.first_at(object, depth)) return;
  const std::string key = lower_trim(command_name);
  const RefList from = entry(object).from_list;
  for (const RefNode& r : from) {
    if (r.kind == 'F') {
      std::string name;
      om_get_fnci_name_x(r.number, name);
      if (!key.empty() && lower_trim(name) == key) {
        used = true;
        return;
      }
    } else {
      om_used_by_function(r.number, command_name, used, depth + 1);
      if (used) return;
    }
  }
}

void om_is_referenced_by(int object, int other, bool& result, int depth) {
  static WalkMemo memo;
  if (depth == 0) memo.clear();
  if (depth == 0) result = false;
  if (!exists(object) || depth >= kMaxDepth || !memo.first_at(object, depth)) return;
  const RefList from = entry(object).from_list;
  for (const RefNode& r : from) {
    if (r.kind != 'O') continue;
    if (r.number == other) {
      result = true;
      return;
    }
    om_is_referenced_by(r.number, other, result, depth + 1);
    if (result) return;
  }
}

void om_referenced_by_class(int object, const std::string& cls, bool& result) {
  result = false;
  if (!exists(object)) return;
  const std::string key = lower_trim(cls);
  for (const RefNode& r : entry(object).from_list) {
    if (r.kind != 'O') continue;
    if (!created(r.number)) return;
    if (om_class_derives(entry(r.number).cls, key)) {
      result = true;
      return;
    }
  }
}

namespace {

bool known_ring_free(int n) {
  return om_reading_kob_file() && n < static_cast<int>(ring_free_generation.size()) &&
         ring_free_generation[static_cast<std::size_t>(n)] == ref_generation;
}
bool known_on_ring(int n) {
  return om_reading_kob_file() && n < static_cast<int>(on_ring_changes.size()) &&
         on_ring_changes[static_cast<std::size_t>(n)] == ref_changes;
}
void mark_on_ring(int n) {
  if (n >= static_cast<int>(on_ring_changes.size()))
    on_ring_changes.resize(static_cast<std::size_t>(n) * 2 + 16, -1);
  on_ring_changes[static_cast<std::size_t>(n)] = ref_changes;
}
void mark_ring_free(int n) {
  if (n >= static_cast<int>(ring_free_generation.size()))
    ring_free_generation.resize(static_cast<std::size_t>(n) * 2 + 16, -1);
  ring_free_generation[static_cast<std::size_t>(n)] = ref_generation;
}

// Does a path of object references lead from start back to start? Strongly
// connected components (Tarjan) over everything reachable, with an explicit
// stack, so that chains of any length do not exhaust the call stack. Entries
// that turn out to lie on no ring are remembered (see above).
bool ring_search(int start) {
  if (!exists(start) || known_ring_free(start)) return false;
  if (known_on_ring(start)) return true;
  struct Frame {
    int number;
    std::size_t next;  // next TO node to look at
  };
  std::unordered_map<int, int> index;  // visit order
  std::unordered_map<int, int> low;
  std::vector<int> component_stack;
  std::unordered_map<int, bool> on_stack;
  std::vector<Frame> frames;
  bool start_on_ring = false;
  int counter = 0;
  auto visit = [&](int n) {
    ++ring_search_visits;
    index[n] = low[n] = counter++;
    component_stack.push_back(n);
    on_stack[n] = true;
    frames.push_back({n, 0});
  };
  visit(start);
  while (!frames.empty()) {
    Frame& f = frames.back();
    const RefList& to = entry(f.number).to_list;
    if (f.next < to.size()) {
      const RefNode& r = to[f.next++];
      if (r.kind != 'O') continue;
      const int t = r.number;
      if (t == f.number) {  // a reference to itself is a ring of one
        if (t == start) start_on_ring = true;
        low[f.number] = std::min(low[f.number], index[f.number]);
        continue;
      }
      if (!exists(t) || known_ring_free(t)) continue;
      const auto seen = index.find(t);
      if (seen == index.end()) {
        visit(t);
      } else if (on_stack[t]) {
        low[f.number] = std::min(low[f.number], seen->second);
      }
      continue;
    }
    const int n = f.number;
    frames.pop_back();
    if (!frames.empty()) low[frames.back().number] = std::min(low[frames.back().number], low[n]);
    if (low[n] != index[n]) continue;
    // n is the root of a component: pop it.
    std::vector<int> component;
    for (;;) {
      const int m = component_stack.back();
      component_stack.pop_back();
      on_stack[m] = false;
      component.push_back(m);
      if (m == n) break;
    }
    bool self = false;
    for (const RefNode& r : entry(n).to_list)
      if (r.kind == 'O' && r.number == n) self = true;
    if (component.size() > 1 || self) {
      for (int m : component) {
        mark_on_ring(m);
        if (m == start) start_on_ring = true;
      }
      continue;
    }
    mark_ring_free(n);
  }
  return start_on_ring;
}

void ring_check(int object, bool& ring, int start, const std::string& shown_name) {
  ring = false;
  if (!exists(start)) return;
  ring = ring_search(start);
  if (!ring) return;
  if (created(object))
    om_error(object, "OM_CHECK_FOR_RING_REF", "FATAL",
             "Illegal ring of references: Object is incomplete!");
  else
    core::kal_lsi_send("OM_CHECK_FOR_RING_REF", "FATAL",
                       "Illegal ring of references includes object " + core::trim(shown_name));
}
}  // namespace

void om_check_for_ring_ref(int object, bool& ring) {
  ring_check(object, ring, object, exists(object) ? entry(object).name : std::string());
}

void om_check_for_ring_ref(int object, bool& ring, const std::string& name) {
  ring = false;
  int start = 0;
  if (core::trim(name).empty() || om_get_no(name, start) == 1) return;
  ring_check(object, ring, start, name);
}

long long om_ring_search_visits() { return ring_search_visits; }

// ------------------------------------------------------- stored-command entries

void om_set_fnci_hooks(const FnciHooks& hooks) { fnci = hooks; }

void om_refs_changed() {
  ++ref_generation;
  ++ref_changes;
}

void om_del_fnci_reference_x(int command, int object, int argument) {
  if (fnci.del_reference != nullptr) fnci.del_reference(command, object, argument);
}
int om_add_fnci_reference_x(int command, int argument, const std::string& name, bool& ok,
                            bool mark) {
  ok = false;
  if (fnci.add_reference == nullptr) return 1;
  return fnci.add_reference(command, argument, name, ok, mark);
}
void om_del_fnci_ref_to_all_x(int command, int argument) {
  if (fnci.del_ref_to_all != nullptr) fnci.del_ref_to_all(command, argument);
}
bool om_fnci_is_active_x(int command) {
  return fnci.is_active != nullptr && fnci.is_active(command);
}
void om_get_fnci_name_x(int command, std::string& name) {
  if (fnci.get_name != nullptr) fnci.get_name(command, name);
}

}  // namespace vexil::objman
