// core/navigator_ocstatus_table.hpp — the navigator's open/closed state table:
// which expandable elements of the last tree the front end had open, carried
// over to the next tree by position or, when the tree changed, by name.
//
// Main thread only (module state).
#pragma once
#include <string>
#include <vector>

#include "core/navigator_linked_list.hpp"

namespace vexil::core {

void navigator_oc_table_init();
// Fills the table from the front end's state text for the tree list (n
// expandable elements); a text that does not reach the last expandable element
// leaves no state held.
void navigator_oc_table_set(const List& tree, const std::string& state_text, int n);
// Reverses the freshly built tree and carries the states over by position.
void navigator_list_reverse(List& tree, int& n_fixed, bool& list_changed);
void navigator_oc_table_sort();
int navigator_oc_table_search(const std::string& text);
// Binary search of name among table[ind[0..n-1]] (ascending); position 1-based.
void bsearch(int n, const std::vector<std::string>& table, const std::vector<int>& ind,
             const std::string& name, bool& found, int& position);
bool navigator_oc_table_exists();
// The state answer of the tree (count, then the states when 2 or more) onto out.
void navigator_oc_table_get(const List& tree, int count, std::string& out);
void put_int(int value, std::string& out);  // one 8-byte real
bool is_plusminus_element(const std::string& key);
// The view of the tree being built and of the tree last sent ("project", "frames").
void navigator_view_set(const std::string& view);
void navigator_view_sent();
bool navigator_all_opened();

// Back to the state at the start of a run (tests).
void navigator_oc_table_clear();

}  // namespace vexil::core
