// core/navigator_linked_list.cpp — ordered singly linked list of the navigator.
#include "core/navigator_linked_list.hpp"

#include <cstdio>

#include "core/cps.hpp"

namespace vexil::core {
namespace {

constexpr size_t kKeyLength = 132;
constexpr size_t kCompared = 80;

bool ascending(const std::string* order) {
  return order == nullptr || *order == "ASCENDING" || *order == "ascending";
}

// -1, 0, 1 over the compared part of the keys (shorter keys count as blank padded).
int compare(const ListInfo& a, const ListInfo& b) {
  for (size_t i = 0; i < kCompared; ++i) {
    const unsigned char ca = i < a.key.size() ? static_cast<unsigned char>(a.key[i]) : ' ';
    const unsigned char cb = i < b.key.size() ? static_cast<unsigned char>(b.key[i]) : ' ';
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

// true when a lies beyond b in the list's order.
bool beyond(const ListInfo& a, const ListInfo& b, bool up) {
  return up ? greater_than(a, b) : less_than(a, b);
}

}  // namespace

ListNode::~ListNode() {
  List rest = std::move(next);
  while (rest) rest = std::move(rest->next);
}

void linked_list_init(List& list) { list.reset(); }
bool linked_list_empty(const List& list) { return list == nullptr; }

void new_info_set(const std::string& text, const std::string& key, int value, ListInfo& info) {
  info.text = trim_right(text);
  info.key = fixed_text(key, kKeyLength);
  info.value = value;
}

List new_node(const ListInfo& info) {
  List n = std::make_unique<ListNode>();
  n->info = info;
  n->info.key = fixed_text(info.key, kKeyLength);
  n->oc_state = 0;
  return n;
}

void linked_list_update_element(ListNode& element, const ListInfo& info) {
  element.info = info;
  element.info.key = fixed_text(info.key, kKeyLength);
}

void deallocate_node(List& element) { element.reset(); }

std::string key(const ListInfo& info) { return fixed_text(info.key, kCompared); }
bool equal(const ListInfo& a, const ListInfo& b) { return compare(a, b) == 0; }
bool less_than(const ListInfo& a, const ListInfo& b) { return compare(a, b) < 0; }
bool less_or_equal(const ListInfo& a, const ListInfo& b) { return compare(a, b) <= 0; }
bool greater_than(const ListInfo& a, const ListInfo& b) { return compare(a, b) > 0; }

void linked_list_insert_first(List& list, const ListInfo& info) {
  List n = new_node(info);
  n->next = std::move(list);
  list = std::move(n);
}

void linked_list_remove_first(List& list) {
  if (!list) return;
  List rest = std::move(list->next);
  list = std::move(rest);
}

void linked_list_get_first(const List& list, ListInfo& info) {
  if (list) info = list->info;
}

void linked_list_find(List& list, const ListInfo& info, ListNode*& found, ListNode** predecessor) {
  found = nullptr;
  ListNode* before = nullptr;
  for (ListNode* p = list.get(); p != nullptr; p = p->next.get()) {
    if (equal(p->info, info)) {
      found = p;
      break;
    }
    before = p;
  }
  if (predecessor != nullptr) *predecessor = before;
}

void linked_list_find_ordered(List& list, const ListInfo& info, ListNode*& found,
                              ListNode** predecessor, const std::string* order) {
  const bool up = ascending(order);
  ListNode* before = nullptr;
  found = list.get();
  while (found != nullptr) {
    if (beyond(found->info, info, up)) {
      found = nullptr;
      break;
    }
    if (equal(found->info, info)) break;
    before = found;
    found = found->next.get();
  }
  if (predecessor != nullptr) *predecessor = before;
}

namespace {
// The link that holds the element after `before` (the list head for nullptr).
List& link_after(List& list, ListNode* before) { return before == nullptr ? list : before->next; }
}  // namespace

void linked_list_insert_ordered(List& list, const ListInfo& info, const std::string* order) {
  ListNode* found = nullptr;
  ListNode* before = nullptr;
  linked_list_find_ordered(list, info, found, &before, order);
  linked_list_insert_first(link_after(list, before), info);
}

void linked_list_remove_ordered(List& list, const ListInfo& info, bool& removed,
                                const std::string* order) {
  ListNode* found = nullptr;
  ListNode* before = nullptr;
  linked_list_find_ordered(list, info, found, &before, order);
  removed = found != nullptr;
  if (removed) linked_list_remove_first(link_after(list, before));
}

void linked_list_insert_ordered_x(List& list, const ListInfo& info, const std::string* order) {
  const bool up = ascending(order);
  List* link = &list;
  while (*link && !(up ? less_than(info, (*link)->info) : greater_than(info, (*link)->info)))
    link = &(*link)->next;
  linked_list_insert_first(*link, info);
}

void linked_list_remove_ordered_x(List& list, const ListInfo& info, bool& removed,
                                  const std::string* order) {
  const bool up = ascending(order);
  removed = false;
  List* link = &list;
  while (*link && !beyond((*link)->info, info, up)) {
    if (equal((*link)->info, info)) {
      linked_list_remove_first(*link);
      removed = true;
      return;
    }
    link = &(*link)->next;
  }
}

void linked_list_reverse(List& list, int& count) {
  count = 0;
  List done;
  while (list) {
    List rest = std::move(list->next);
    list->next = std::move(done);
    done = std::move(list);
    list = std::move(rest);
    ++count;
  }
  list = std::move(done);
}

void linked_list_kill(List& list) { list.reset(); }
void linked_list_kill_x(List& list) { list.reset(); }

void write_key(const ListInfo& info, std::ostream& out) {
  char value[16];
  std::snprintf(value, sizeof value, "%3d", info.value);
  out << fixed_text(info.text, 35) << ' ' << fixed_text(info.key, 35) << value << '\n';
}

void linked_list_write(const List& list, const std::string* title, std::ostream& out) {
  if (title != nullptr) out << "Output of keys in linked list " << trim_right(*title) << '\n';
  if (!list) {
    out << "No elements in list!\n--------------------\n";
    return;
  }
  out << "Key values of elements in list:\n-------------------------------\n";
  for (const ListNode* p = list.get(); p != nullptr; p = p->next.get()) write_key(p->info, out);
}

}  // namespace vexil::core
