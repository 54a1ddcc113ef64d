// core/navigator_ocstatus_table.cpp — the navigator's open/closed state table.
#include "core/navigator_ocstatus_table.hpp"

#include <algorithm>
#include <cstring>

#include "core/cps.hpp"
#include "core/text_sort.hpp"

namespace vexil::core {
namespace {

// Remembers which expandable tree elements were open and gives those states to the next tree.
// Setting the table records names and states in tree order; reversing the new tree then matches
// them from the end backwards, and the search by name serves where positions no longer agree. The
// sorted index is built on the first search after a set, because discarding the table clears it
// too. The current and last sent view names decide whether positions can be compared at all.
constexpr int oc_default = 1;
bool held = false;                   // list_table present
std::vector<std::string> list_table;  // 132 characters each
std::vector<int> oc_status;
std::vector<int> ind;                 // 1-based positions in ascending name order
// Not touched by discard(), so it can outlive the table it was worked out from.
bool all_opened = false;
int table_pointer = 0;
std::string this_view = fixed_text("project", 10);
std::string last_view = fixed_text("project", 10);
bool oc_table_initialized = false;

void discard() {
  held = false;
  list_table.clear();
  oc_status.clear();
  ind.clear();
}

}  // namespace

void navigator_oc_table_init() {
  // Later calls keep the held states; only navigator_oc_table_clear makes the next call discard
  // again.
  if (oc_table_initialized) return;
  discard();
  oc_table_initialized = true;
}

bool is_plusminus_element(const std::string& key) {
  const std::string k = trim_right(key);
  // The first three keys must match whole, but any key that begins with "frame" counts.
  return k == "fixed" || k == "class" || k == "component" || k.compare(0, 5, "frame") == 0;
}

void navigator_oc_table_set(const List& tree, const std::string& state_text, int n) {
  // Discarding first means that refused input leaves no states held rather than the old ones.
  discard();
  const std::string text = trim_right(state_text);
  const size_t start = text.find_first_not_of(' ');
  if (!tree || n <= 0 || start == std::string::npos) return;
  list_table.assign(static_cast<size_t>(n), std::string());
  oc_status.assign(static_cast<size_t>(n), 1);
  held = true;
  all_opened = true;
  table_pointer = 0;
  size_t i = start;
  // i advances for every element, expandable or not, so each character belongs to one tree
  // position. For keys "class", "x", "frame" and the text "010", the "1" is skipped, both
  // expandable elements are recorded open and all_opened stays true.
  for (const ListNode* e = tree.get(); e != nullptr; e = e->next.get(), ++i) {
    if (!is_plusminus_element(e->info.key)) continue;
    ++table_pointer;
    if (table_pointer > n || i >= text.size()) {
      discard();
      return;
    }
    list_table[static_cast<size_t>(table_pointer - 1)] = fixed_text(e->info.text, 132);
    if (text[i] == '0')
      oc_status[static_cast<size_t>(table_pointer - 1)] = 0;
    else
      all_opened = false;
  }
}

void navigator_list_reverse(List& tree, int& n_fixed, bool& list_changed) {
  n_fixed = 0;
  const bool view_changed = last_view != this_view;
  if (held) {
    list_changed = view_changed;
    // The tree arrives last element first, so the table is read from its end: with three entries,
    // the first expandable element met is compared with entry 3.
    table_pointer = static_cast<int>(list_table.size());
  } else {
    table_pointer = 0;
    list_changed = true;
  }
  List done;
  while (tree) {
    // The rest is moved out before next is overwritten; otherwise assigning next would destroy the
    // unvisited elements. Nodes only change owner, so e stays valid.
    List rest = std::move(tree->next);
    ListNode& e = *tree;
    e.oc_state = held ? oc_default : -1;
    if (is_plusminus_element(e.info.key)) {
      ++n_fixed;
      if (list_changed) {
        // Positions mean nothing across views, so only the fully open case carries over; otherwise
        // the elements keep oc_default.
        if (view_changed && all_opened && held) e.oc_state = 0;
      } else if (table_pointer > 0) {
        const size_t t = static_cast<size_t>(table_pointer - 1);
        // After the first differing name list_changed stays true, and the expandable elements
        // still to come keep oc_default.
        list_changed = fixed_text(e.info.text, 132) != list_table[t];
        e.oc_state = oc_status[t];
        --table_pointer;
      } else {
        list_changed = true;
      }
    }
    tree->next = std::move(done);
    done = std::move(tree);
    tree = std::move(rest);
  }
  tree = std::move(done);
  // A view change is reported to the caller as no list change, even when no table is held.
  if (view_changed) list_changed = false;
}

void navigator_oc_table_sort() {
  if (!held) return;
  // The kernel's text sort; ind holds 1-based positions for the binary search.
  ind.assign(list_table.size(), 0);
  qsort_c(static_cast<int>(list_table.size()), list_table.data(), ind.data());
  for (int& position : ind) ++position;
}

void bsearch(int n, const std::vector<std::string>& table, const std::vector<int>& index,
             const std::string& name, bool& found, int& position) {
  found = false;
  position = 0;
  // index must list the table in ascending order. Limiting upper to its size keeps a too large n
  // from reading past the end.
  int lower = 1, upper = std::min<int>(n, static_cast<int>(index.size()));
  while (lower <= upper) {
    const int middle = (lower + upper) / 2;
    const int at = index[static_cast<size_t>(middle - 1)];
    if (at < 1 || at > static_cast<int>(table.size())) return;
    const std::string& candidate = table[static_cast<size_t>(at - 1)];
    if (candidate == name) {
      found = true;
      // This is the place in table, not in index. For table b, a, c and index 2, 1, 3, seeking "a"
      // tries b, then index entry 1, and returns position 2.
      position = at;
      return;
    }
    if (candidate > name)
      upper = middle - 1;
    else
      lower = middle + 1;
  }
}

int navigator_oc_table_search(const std::string& text) {
  // Gives -1, the list's value for no state known, so it cannot be confused with open or closed.
  if (!held) return -oc_default;
  if (ind.size() != list_table.size()) navigator_oc_table_sort();
  bool found = false;
  int position = 0;
  // The name is padded to 132 characters as in the table, since bsearch compares whole strings.
  bsearch(static_cast<int>(list_table.size()), list_table, ind, fixed_text(text, 132), found,
          position);
  if (found) return oc_status[static_cast<size_t>(position - 1)];
  // An unknown name is taken as open only if every recorded element was open, else as closed.
  return all_opened ? 0 : oc_default;
}

bool navigator_oc_table_exists() { return held; }

void put_int(int value, std::string& out) {
  const double v = value;
  char b[8];
  // Copies the double's bytes in the machine's own order; every int of 32 bits is exact in it.
  std::memcpy(b, &v, 8);
  out.append(b, 8);
}

void navigator_oc_table_get(const List& tree, int count, std::string& out) {
  put_int(count, out);
  if (count < 2) return;
  // Writes one state per element of the tree; count is not checked against the tree's length.
  for (const ListNode* e = tree.get(); e != nullptr; e = e->next.get()) put_int(e->oc_state, out);
}

void navigator_view_set(const std::string& view) { this_view = fixed_text(view, 10); }
void navigator_view_sent() { last_view = this_view; }
bool navigator_all_opened() { return all_opened; }

void navigator_oc_table_clear() {
  discard();
  all_opened = false;
  table_pointer = 0;
  this_view = last_view = fixed_text("project", 10);
  oc_table_initialized = false;
}

}  // namespace vexil::core
