// core/navigator_obj_list.cpp — the navigator's object list.
#include "core/navigator_obj_list.hpp"

#include "core/cps.hpp"
#include "core/navigator_class_list.hpp"
#include "core/navigator_linked_list.hpp"
#include "core/navigator_registry.hpp"

namespace vexil::core {
namespace {

// Builds a list of the registry's objects ordered by class key, then hands the objects out
// destructively: a successful get copies the name and state word and unlinks the element, so it is
// not met again. The springboard element is the anchor from which the count and the searches
// without a class key start. A class run keeps its place between calls in current and
// current_before; the other two getters reset both, since their removals could leave them
// dangling. Init has to run before anything can be taken.
List navigator_object_list;
ListNode* springboard = nullptr;
bool obj_list_empty = true;
// The class being taken: its current element and that element's predecessor.
ListNode* current = nullptr;
ListNode* current_before = nullptr;

std::string state_word(int value) {
  return fixed_text(value == -1 ? "ghost" : value == 1 ? "incomplete" : "complete", 10);
}

// The class key of a ghost: its class or the first ancestor the class table names.
std::string ghost_key(const std::string& cls) {
  // find_class has to succeed before goto_parent is used: goto_parent is given no class name and
  // climbs from the class last found. An unknown class, or no find_class query, returns cls
  // unchanged.
  const NavigatorRegistry& r = navigator_registry();
  if (r.find_class == nullptr || !r.find_class(cls)) return cls;
  std::string name = cls;
  // The bound ends the climb should the hierarchy loop. With parents c, b, a and only b in the
  // class table, c fails and b supplies the key; if none is listed, the topmost name a becomes the
  // key.
  for (int depth = 0; depth < 1000; ++depth) {
    bool found = false;
    std::string matched;
    navigator_class_list_find(name, found, &matched);
    if (found) return trim_right(matched).empty() ? name : matched;
    std::string parent;
    if (r.goto_parent == nullptr || !r.goto_parent(parent)) return name;
    name = parent;
  }
  return name;
}

void follow_springboard() { obj_list_empty = !springboard || springboard->next == nullptr; }

// Unlinks and returns the element after `before` (nullptr: the front).
void unlink_after(ListNode* before) {
  if (before == nullptr)
    linked_list_remove_first(navigator_object_list);
  else
    linked_list_remove_first(before->next);
}

}  // namespace

void navigator_obj_list_init() {
  linked_list_kill(navigator_object_list);
  current = current_before = nullptr;
  obj_list_empty = true;
  ListInfo info;
  new_info_set("springboard", "A0000000000000000000000000000000", 0, info);
  linked_list_insert_ordered(navigator_object_list, info);
  // Has to be taken before the loop, while the springboard is the only element and therefore the
  // front.
  springboard = navigator_object_list.get();
  const NavigatorRegistry& r = navigator_registry();
  if (r.max_obj_index == nullptr) return;
  const int last = r.max_obj_index();
  for (int n = 1; n <= last; ++n) {
    int word = 0;
    if (r.get_status == nullptr || r.get_status(n, word) == 1 || word < 2) continue;
    std::string name, cls;
    const int exists = r.get_name(n, name);
    if (exists == 1) continue;
    // A failed class query drops a created object but not a ghost, which goes on with whatever cls
    // holds.
    if (r.get_class(n, cls) != 0 && exists == 0) continue;
    int value = -1;
    std::string key_text = trim_right(cls);
    if (exists == 0) {
      bool complete = false;
      if (r.is_complete != nullptr) r.is_complete(n, complete);
      value = complete ? 2 : 1;
    } else {
      key_text = ghost_key(key_text);
    }
    new_info_set(name, key_text, value, info);
    linked_list_insert_ordered(navigator_object_list, info);
    obj_list_empty = false;
  }
}

void navigator_obj_list_get(const std::string& class_key, bool& first, std::string& name,
                            std::string& state, int& end) {
  ListInfo sought;
  new_info_set("", class_key, 0, sought);
  if (first) {
    linked_list_find_ordered(navigator_object_list, sought, current, &current_before);
    first = false;
  }
  if (current == nullptr) {
    end = 1;
    // The empty flag is refreshed on the call that finds nothing, not on the one that takes the
    // last object. name and state keep their old contents.
    follow_springboard();
    return;
  }
  name = current->info.text;
  state = state_word(current->info.value);
  unlink_after(current_before);
  // current_before stays valid because the following element moves up behind it. With springboard,
  // a (X), b (X), c (Y), taking a leaves current at b; taking b meets c, whose key differs, so
  // current becomes nullptr and the next call returns end 1.
  ListNode* after = current_before ? current_before->next.get() : navigator_object_list.get();
  current = after != nullptr && after->info.key == sought.key ? after : nullptr;
  end = 0;
}

void navigator_obj_list_get_first(std::string& name, std::string& state, int& end) {
  ListNode* first = springboard ? springboard->next.get() : nullptr;
  if (first == nullptr) {
    end = 1;
    return;
  }
  name = first->info.text;
  state = state_word(first->info.value);
  unlink_after(springboard);
  current = current_before = nullptr;
  follow_springboard();
  end = 0;
}

void navigator_obj_list_get_special(const std::string& prefix, bool& first, std::string& name,
                                    std::string& state, int& end) {
  // first is cleared but not read: each call searches again from behind the springboard.
  first = false;
  const std::string p = trim_right(prefix);
  ListNode* before = springboard;
  ListNode* e = springboard ? springboard->next.get() : nullptr;
  // The prefix "ab" accepts "abc" but not the shorter "a"; a blank prefix accepts the first
  // object.
  while (e != nullptr && e->info.text.compare(0, p.size(), p) != 0) {
    before = e;
    e = e->next.get();
  }
  if (e == nullptr) {
    end = 1;
    follow_springboard();
    return;
  }
  name = e->info.text;
  state = state_word(e->info.value);
  unlink_after(before);
  current = current_before = nullptr;
  follow_springboard();
  end = 0;
}

void navigator_obj_list_kill() {
  linked_list_kill(navigator_object_list);
  springboard = current = current_before = nullptr;
  obj_list_empty = true;
}

bool navigator_obj_list_empty() { return obj_list_empty; }

int navigator_obj_list_size() {
  int n = 0;
  // Walks the list on each call, giving 0 before init and after a kill.
  for (const ListNode* p = springboard ? springboard->next.get() : nullptr; p; p = p->next.get()) ++n;
  return n;
}

}  // namespace vexil::core
