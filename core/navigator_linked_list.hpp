// core/navigator_linked_list.hpp — the singly linked list the project navigator
// builds its tree and its object list from: elements with a display text, a
// 132-character sort key, an integer value and an open/closed state, with
// ordered search, insertion and removal. Keys compare on their first 80
// characters, trailing blanks ignored, case sensitive.
//
// Main thread only (the navigator runs in answer to commands); the routines keep
// no state of their own, so separate lists may be used from separate threads.
#pragma once
#include <iostream>
#include <memory>
#include <string>

namespace vexil::core {

struct ListInfo {
  std::string text;              // without trailing blanks
  std::string key;               // 132 characters, blank padded
  int value = 0;
};

struct ListNode {
  ListInfo info;
  int oc_state = 0;              // 0 open, 1 closed, -1 no state known
  std::unique_ptr<ListNode> next;
  ListNode() = default;
  ListNode(const ListNode&) = delete;
  ListNode& operator=(const ListNode&) = delete;
  ~ListNode();                   // releases the rest of the list without recursion
};

using List = std::unique_ptr<ListNode>;

void linked_list_init(List& list);
bool linked_list_empty(const List& list);
void new_info_set(const std::string& text, const std::string& key, int value, ListInfo& info);
List new_node(const ListInfo& info);
void linked_list_update_element(ListNode& element, const ListInfo& info);
void deallocate_node(List& element);  // releases one element (its successors are kept by no one)

std::string key(const ListInfo& info);  // the first 80 characters, blank padded
bool equal(const ListInfo& a, const ListInfo& b);
bool less_than(const ListInfo& a, const ListInfo& b);
bool less_or_equal(const ListInfo& a, const ListInfo& b);
bool greater_than(const ListInfo& a, const ListInfo& b);

void linked_list_insert_first(List& list, const ListInfo& info);
void linked_list_remove_first(List& list);
void linked_list_get_first(const List& list, ListInfo& info);
// First element with an equal key (no early stop); predecessor: the element before
// it, or the last element when absent (nullptr for the front / an empty list).
void linked_list_find(List& list, const ListInfo& info, ListNode*& found,
                      ListNode** predecessor = nullptr);
// The order word "ASCENDING"/"ascending" (or none) means ascending; any other word descending.
void linked_list_find_ordered(List& list, const ListInfo& info, ListNode*& found,
                              ListNode** predecessor = nullptr, const std::string* order = nullptr);
void linked_list_insert_ordered(List& list, const ListInfo& info, const std::string* order = nullptr);
void linked_list_remove_ordered(List& list, const ListInfo& info, bool& removed,
                                const std::string* order = nullptr);
void linked_list_insert_ordered_x(List& list, const ListInfo& info,
                                  const std::string* order = nullptr);
void linked_list_remove_ordered_x(List& list, const ListInfo& info, bool& removed,
                                  const std::string* order = nullptr);
void linked_list_reverse(List& list, int& count);
void linked_list_kill(List& list);
void linked_list_kill_x(List& list);
void linked_list_write(const List& list, const std::string* title = nullptr,
                       std::ostream& out = std::cout);
void write_key(const ListInfo& info, std::ostream& out = std::cout);

}  // namespace vexil::core
