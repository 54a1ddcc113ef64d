// core/navigator.cpp — the project navigator.
#include "core/navigator.hpp"

#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/navigator_class_list.hpp"
#include "core/navigator_linked_list.hpp"
#include "core/navigator_obj_list.hpp"
#include "core/navigator_ocstatus_table.hpp"
#include "core/navigator_registry.hpp"
#include "core/run_state.hpp"

namespace vexil::core {
namespace {

constexpr size_t kItem = 332;  // files in use: 132 of owner name, 200 of path
constexpr size_t kPath = 200;

List navigator_list;
int no_elements = 0;
int no_fixed = 0;
int n_act_branch = 0;
bool list_changed = true;
bool started = false;

// Adds an element at the front (the tree grows in reverse) and returns it.
ListNode* add(const std::string& text, const std::string& key, int value) {
  ListInfo info;
  new_info_set(text, key, value, info);
  linked_list_insert_first(navigator_list, info);
  return navigator_list.get();
}

void keep_or_drop(ListNode* branch, const char* key, int count, bool& active) {
  active = count > 0;
  if (active) {
    ListInfo info = branch->info;
    new_info_set(info.text, key, count, info);
    linked_list_update_element(*branch, info);
  } else {
    linked_list_remove_first(navigator_list);  // nothing was added after it
  }
}

void navigator_class_tree(bool& active, bool top) {
  active = false;
  std::string name;
  int subs = 0, end = 0;
  navigator_class_list_next(name, subs, end);
  if (end != 0) return;
  ListNode* branch = add(name, "class", subs);
  int count = 0;
  for (int k = 0; k < subs && !navigator_class_list_at_end(); ++k) {
    bool sub = false;
    navigator_class_tree(sub, false);
    if (sub) ++count;
  }
  const std::string class_key = fixed_text(to_lower(name), 132);
  bool first = true;
  while (!navigator_obj_list_empty()) {
    std::string object, state;
    int last = 0;
    navigator_obj_list_get(class_key, first, object, state, last);
    if (last != 0) break;
    add(object, state, 0);
    ++count;
  }
  keep_or_drop(branch, top ? "fixed" : "class", count, active);
}

void navigator_command_tree(bool wanted, bool& active) {
  active = false;
  std::string name;
  int subs = 0, end = 0;
  navigator_class_list_next(name, subs, end);
  if (end != 0) return;
  ListNode* branch = add(name, "class", subs);
  int count = 0;
  if (subs >= 1) {
    for (int k = 0; k < subs && !navigator_class_list_at_end(); ++k) {
      bool sub = false;
      navigator_command_tree(wanted, sub);
      if (sub) ++count;
    }
  } else {
    const NavigatorRegistry& r = navigator_registry();
    const int last = r.max_fnci_index ? r.max_fnci_index() : 0;
    const std::string word_key = fixed_text(name, 132);
    for (int c = 1; c <= last; ++c) {
      std::string word;
      if (r.get_fnci_class(c, word) == 1) continue;
      if (fixed_text(word, 132) != word_key || r.fnci_is_active(c) != wanted) continue;
      std::string command;
      if (r.get_fnci_name(c, command) != 0) continue;
      add(command, "command", 0);
      ++count;
    }
  }
  keep_or_drop(branch, "fixed", count, active);
}

void navigator_files_tree(bool& active) {
  active = false;
  int n = 0;
  std::string items;
  if (navigator_registry().files_used) navigator_registry().files_used(n, items);
  n = std::max(0, std::min<int>(n, static_cast<int>(items.size() / kItem)));
  const bool object_file = !trim(lsi_kob_file_p).empty();
  const int b = (n >= 1 ? 1 : 0) + (object_file ? 1 : 0);
  if (b == 0) return;
  active = true;
  add("Files", "fixed", b);
  if (object_file) {
    add("KALMO Object Repository", "fixed", 1);
    add(trim(lsi_kob_file_p), "file", 0);
  }
  if (n >= 1) {
    add("Data files", "fixed", n);
    for (int k = 0; k < n; ++k)
      add(trim_right(items.substr(static_cast<size_t>(k) * kItem + 132, kPath)), "file", 0);
  }
}

}  // namespace

void navigator_other_objects(bool& active) {
  active = false;
  const int n = navigator_obj_list_size();
  if (n < 1) return;
  add("Other objects", "fixed", n);
  for (int k = 0; k < n; ++k) {
    std::string object, state;
    int end = 0;
    navigator_obj_list_get_first(object, state, end);
    if (end != 0) break;
    add(object, state, 0);
  }
  active = true;
}

void navigator_frames_tree(bool& active) { active = false; }

std::vector<NavigatorElement> navigator_elements() {
  std::vector<NavigatorElement> out;
  for (const ListNode* e = navigator_list.get(); e != nullptr; e = e->next.get())
    out.push_back({trim_right(e->info.text), trim_right(e->info.key), e->info.value});
  return out;
}

namespace {

void put_text(const std::string& text, std::string& out) {
  put_int(static_cast<int>(text.size()), out);
  out += text;
}

void navigator_send_list(int& count, std::string& out) {
  if (list_changed && navigator_oc_table_exists()) navigator_oc_table_sort();
  put_int(n_act_branch, out);
  count = 0;
  for (ListNode* e = navigator_list.get(); e != nullptr; e = e->next.get()) {
    if (list_changed && is_plusminus_element(e->info.key))
      e->oc_state = navigator_oc_table_search(e->info.text);
    std::string k = trim_right(e->info.key);
    if (k.compare(0, 5, "frame") == 0) k.erase(0, 5);
    put_text(trim_right(e->info.text), out);
    put_text(k, out);
    put_int(e->info.value, out);
    ++count;
  }
}

void build_and_send(const std::string& word, std::string& out, bool& answer) {
  navigator_class_list_reset();
  if (!navigator_class_list_initialized()) {
    kal_lsi_send("NAVIGATOR_INIT", "WARNING", "Missing TUMK class tree!");
    return;
  }
  linked_list_kill(navigator_list);
  navigator_obj_list_init();
  n_act_branch = 0;
  no_fixed = 0;
  navigator_view_set(word == "frames" ? "frames" : "project");
  const int branches = navigator_no_class_branches();
  for (int b = 0; b < branches && !navigator_class_list_at_end(); ++b) {
    bool active = false;
    navigator_class_tree(active, true);
    if (active) ++n_act_branch;
  }
  navigator_obj_list_kill();
  for (bool wanted : {true, false}) {
    bool active = false;
    navigator_command_tree(wanted, active);
    if (active) ++n_act_branch;
  }
  bool files = false;
  navigator_files_tree(files);
  if (files) ++n_act_branch;
  if (navigator_list) {
    navigator_list_reverse(navigator_list, no_fixed, list_changed);
  } else {
    add("Empty project!", "fixed", 0);
    n_act_branch = 1;
  }
  navigator_send_list(no_elements, out);
  answer = true;
  navigator_view_sent();
}

}  // namespace

void navigator(const std::string& word, const std::string& state_text, std::string& out,
               bool& answer) {
  answer = false;
  if (!started) {
    linked_list_init(navigator_list);
    navigator_oc_table_init();
    started = true;
  }
  if (word == "oc_status_set") {
    navigator_oc_table_set(navigator_list, state_text, no_fixed);
  } else if (word == "oc_status_get") {
    navigator_oc_table_get(navigator_list, no_elements, out);
    answer = no_elements >= 2;
  } else {
    build_and_send(word, out, answer);
  }
}

int navigator_no_elements() { return no_elements; }
int navigator_n_act_branch() { return n_act_branch; }

void navigator_clear() {
  linked_list_kill(navigator_list);
  no_elements = no_fixed = n_act_branch = 0;
  list_changed = true;
  started = false;
  navigator_obj_list_kill();
  navigator_class_list_clear();
  navigator_oc_table_clear();
}

}  // namespace vexil::core
