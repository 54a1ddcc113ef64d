// core/timer_tree.cpp — timer tree of the current task. Every walk is
// iterative over the parent / sister / child links (no recursion, no stack).
#include "core/timer_tree.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "core/clock.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"

namespace vexil::core {
namespace {

using Node = VdtNode;

// Every routine of the task's own tree works on these variables, without a lock. current is null
// or a node of the tree under time_tree, and time_tree_exists is true exactly while time_tree is
// set, so the three must change together. Opening a block moves current down, closing one moves it
// up, and the estimate and the progress table read whatever state is left between those calls.
Node* time_tree = nullptr;
Node* current = nullptr;
bool time_tree_exists = false;
// Opened by the first dump and kept open, so later dumps append to the same file.
std::FILE* dump_file = nullptr;

// Strips blanks at both ends, not tabs; a text of blanks only becomes empty.
std::string left_adjust(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  std::string r = s.substr(b);
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

// The status stays local: callers see a failure only as a null pointer and set their own code.
Node* new_node(const VdtInfo& info) {
  int status = 0;
  Node* n = vdt_new_node(status);
  if (n) vdt_info_set(n, info, status);
  return n;
}

// Frees the chain that starts at n with everything below it, iteratively:
// down through first children, then along sisters, climbing back by parent
// no higher than stop (the parent of the chain). The chain must be unlinked
// from stop already. Returns whether the current block was among the nodes.
bool free_chain(Node* n, const Node* stop) {
  // Children go before their parent. Each deleted node hands its place as first child to its next
  // sister, so on climbing back the parent has no children left and is deleted as a leaf. The stop
  // node is never written to, which is why its link must be cut beforehand.
  bool hit = false;
  while (n) {
    if (n->first_child) {
      n = n->first_child;
      continue;
    }
    Node* next = n->next_sister;
    Node* up = n->parent;
    if (up && up != stop && up->first_child == n) up->first_child = next;
    // Compared before the delete, while the pointer is still valid.
    if (n == current) hit = true;
    delete n;
    if (next) {
      next->prev_sister = nullptr;
      n = next;
    } else {
      n = (up == stop) ? nullptr : up;
    }
  }
  return hit;
}

// The same, recursively over the children.
bool free_chain_r(Node* n) {
  // Recursion goes down one level per generation while sisters are handled by the loop, so the
  // stack depth follows the depth of the tree, not its width. Links between nodes need no repair
  // here because none is read again.
  bool hit = false;
  while (n) {
    Node* next = n->next_sister;
    if (free_chain_r(n->first_child)) hit = true;
    if (n == current) hit = true;
    delete n;
    n = next;
  }
  return hit;
}

// Frees every node below top (its children and their descendants).
void free_children(Node* top) {
  // The result of free_chain can be dropped: vdt_go_up calls this with the current block itself as
  // top, and vdt_kill_tree resets current afterwards.
  Node* first = top->first_child;
  top->first_child = nullptr;
  free_chain(first, top);
}

// Unlinks the chain that starts at n from its previous sister or its parent;
// the module state follows when the task's tree loses its root or current block.
void detach_chain(Node* n) {
  // With a previous sister, the parent keeps its earlier children and only the tail of the chain
  // is cut off.
  if (n->prev_sister) n->prev_sister->next_sister = nullptr;
  else if (n->parent && n->parent->first_child == n) n->parent->first_child = nullptr;
  n->prev_sister = nullptr;
}

// Must run after the chain is freed. When neither flag is set, as for a tree built outside the
// task's own, the module state stays as it is.
void after_kill(Node* parent, bool root_lost, bool current_lost) {
  if (root_lost) {
    time_tree = nullptr;
    current = nullptr;
    time_tree_exists = false;
  } else if (current_lost) {
    current = parent;
  }
}

// False for a root, which has no parent.
bool only_child(const Node* n) {
  return n->parent && n->parent->first_child && !n->parent->first_child->next_sister;
}

// A predicate, not a number: whether the children's time adds to this node's estimate. A finished
// node already holds its full time in elapsed, and a sibling_average node with sisters relies on
// the average of those sisters instead.
bool children_count(const Node* n) {
  return !n->finished && !(n->sibling_average && !only_child(n)) && n->first_child;
}

const Node* last_sister(const Node* n) {
  while (n->next_sister) n = n->next_sister;
  return n;
}

// Remaining iterations per iteration done of the last sister of a chain.
double remaining_ratio(const Node* l) {
  // With n_first 1, n_current 3 and n_last 9, six iterations remain for three begun, giving 2.
  if (l->n_current != l->n_first)
    return static_cast<double>(l->n_last - l->n_current) /
           static_cast<double>(l->n_current - l->n_first + 1);
  return static_cast<double>(l->n_last - l->n_current);
}

// Time so far plus its projection over the remaining iterations; special_time counts once and is
// not projected. With c = 3, e = 2, s = 0 and a ratio of 3 the result is 3 + 2 + 5 * 3 = 20.
double last_value(const Node* l, double c) {
  const double e = l->elapsed, s = l->special_time;
  return c + e + (c - s + e) * remaining_ratio(l);
}

}  // namespace

void vdt_kill_tree() {
  if (time_tree) {
    free_children(time_tree);
    delete time_tree;
  }
  time_tree = nullptr;
  current = nullptr;
  time_tree_exists = false;
}

bool vdt_tree_exists() { return time_tree_exists; }

void vdt_make_tree(const VdtInfo& info, int& status) {
  // The old tree goes first, so a failed allocation leaves no tree at all and status 12.
  if (time_tree_exists) vdt_kill_tree();
  Node* root = new_node(info);
  if (!root) {
    status = 12;
    return;
  }
  time_tree = root;
  current = root;
  time_tree_exists = true;
  status = 0;
}

void vdt_make_and_goto_child(const VdtInfo& info, int& status) {
  if (!current) {
    status = 1;
    return;
  }
  Node* node = new_node(info);
  if (!node) {
    status = 12;
    return;
  }
  Node* cur = current;
  double now = second();
  if (!cur->first_child) {
    cur->first_child = node;
    // From here on the parent's elapsed holds only the time before its first child, as the
    // estimate adds the children's time on top.
    if (!(cur->sibling_average && !only_child(cur))) cur->elapsed = now - cur->start_time;
  } else {
    Node* f = cur->first_child;
    Node* l = f;
    // Sums the sisters' times without their special parts, each clamped at 0, before the last
    // sister's elapsed is overwritten below.
    double sum = std::max(0.0, f->elapsed - f->special_time);
    while (l->next_sister) {
      l = l->next_sister;
      sum += std::max(0.0, l->elapsed - l->special_time);
    }
    // Average per iteration over all sisters so far. If they cover iterations 1 to 4 and sum to 8
    // s, the average is 2 s, and a new sister with one iteration starts with an estimate of 2 s.
    double avg = sum / static_cast<double>(l->n_current - f->n_first + 1);
    // Opening a sister closes the previous one with its measured time, so the estimate no longer
    // looks at its children.
    l->finished = true;
    l->elapsed = now - l->start_time;
    node->elapsed = avg * static_cast<double>(node->n_current - node->n_first + 1);
    l->next_sister = node;
    node->prev_sister = l;
  }
  node->parent = cur;
  current = node;
  status = 0;
}

void vdt_go_up(int& status, std::optional<std::int64_t> count) {
  if (!current) {
    status = 1;
    return;
  }
  Node* cur = current;
  cur->finished = true;
  cur->elapsed = second() - cur->start_time;
  // A count not above n_first is ignored and the counter stays as it was.
  if (count && *count > cur->n_first) cur->n_current = *count;
  // The measured elapsed now covers the children, so they can go.
  free_children(cur);
  // The root stays current after it is closed; only killing the tree removes it.
  if (cur->parent) current = cur->parent;
  status = 0;
}

void set_estimated_time(double t, int& status) {
  if (!current) {
    status = 1;
    return;
  }
  status = 0;
  Node* cur = current;
  // With a special time of 5, t = 8 is stored as 8, but t = 3 is taken as time beyond it and
  // stored as 8 too. Without a special time, only a block whose n_first is 1 takes the estimate;
  // others keep their value, yet the status is still 0.
  if (cur->special_time > 0)
    cur->elapsed = t >= cur->special_time ? t : cur->special_time + t;
  else if (cur->n_first == 1)
    cur->elapsed = t;
}

void vdt_spec_timer_start() {
  // Between start and stop special_time holds a clock reading, and after the stop a duration; 0
  // means not started.
  if (current) current->special_time = second();
}

void vdt_spec_timer_stop() {
  if (current && current->special_time != 0)
    current->special_time = std::max(0.0, second() - current->special_time);
}

double estimate_time() { return time_tree ? estimate_time_i(time_tree) : 0.0; }

double estimate_time_i(const VdtNode* node) {
  if (!node) return 0;
  // Down to the deepest counting chain, then back up with one running sum.
  const Node* l = last_sister(node);
  // depth counts the levels descended, so that the climb ends at the chain of the given node and
  // not at the root.
  int depth = 0;
  while (children_count(l)) {
    l = last_sister(l->first_child);
    ++depth;
  }
  double c = 0;
  for (;;) {
    double v = last_value(l, c);
    if (depth == 0) {
      // On the starting level only sisters from node onwards count, since node may stand in the
      // middle of its chain; deeper levels add all earlier sisters.
      for (const Node* p = l; p != node;) {
        p = p->prev_sister;
        v += p->elapsed;
      }
      return v;
    }
    for (const Node* p = l->prev_sister; p; p = p->prev_sister) v += p->elapsed;
    // The total of this level becomes the children's time c of the parent.
    c = v;
    l = l->parent;
    --depth;
  }
}

double estimate_time_r(const VdtNode* node) {
  if (!node) return 0;
  double v = 0;
  const Node* l = node;
  // Earlier sisters enter with their elapsed as it stands; only the last one is projected.
  for (; l->next_sister; l = l->next_sister) v += l->elapsed;
  const double c = children_count(l) ? estimate_time_r(l->first_child) : 0.0;
  const double e = l->elapsed;
  return v + c + e + (std::max(0.0, e - l->special_time) + c) * remaining_ratio(l);
}

bool no_sisters(const VdtNode* node) { return node && only_child(node); }
// A null node also yields true.
bool has_sisters(const VdtNode* node) { return !no_sisters(node); }

VdtNode* vdt_new_node(int& status) {
  Node* n = new (std::nothrow) Node;
  if (!n) {
    status = 12;
    return nullptr;
  }
  n->start_time = second();
  status = 0;
  return n;
}

void vdt_info_set(VdtNode* n, const VdtInfo& info, int& status) {
  if (!n) {
    status = 1;
    return;
  }
  n->text = left_adjust(info.text);
  n->n_first = info.n_first;
  n->n_current = info.n_current;
  n->n_last = info.n_last;
  n->elapsed = info.elapsed;
  n->special_time = info.special_time;
  n->finished = info.finished;
  n->always_shown = info.always_shown;
  n->sibling_average = info.sibling_average;
  n->show_percent = info.show_percent;
  status = 0;
}

VdtNode* vdt_time_tree() { return time_tree; }
void vdt_initialize() { vdt_kill_tree(); }

void vdt_kill_tree_i(VdtNode* node) {
  if (!node) return;
  Node* parent = node->parent;
  // Taken before anything is freed, because node is a dangling pointer afterwards.
  const bool root_lost = node == time_tree;
  detach_chain(node);
  const bool current_lost = free_chain(node, parent);
  after_kill(parent, root_lost, current_lost);
}

void vdt_kill_tree_r(VdtNode* node) {
  if (!node) return;
  Node* parent = node->parent;
  const bool root_lost = node == time_tree;
  detach_chain(node);
  const bool current_lost = free_chain_r(node);
  after_kill(parent, root_lost, current_lost);
}

// When there is no current block, v is left untouched.
bool vdt_current_view(VdtNodeView& v) {
  if (!current) return false;
  v.text = current->text;
  v.n_first = current->n_first;
  v.n_current = current->n_current;
  v.n_last = current->n_last;
  v.start_time = current->start_time;
  v.elapsed = current->elapsed;
  v.special_time = current->special_time;
  v.finished = current->finished;
  v.sibling_average = current->sibling_average;
  v.n_children = 0;
  for (Node* c = current->first_child; c; c = c->next_sister) ++v.n_children;
  return true;
}

void vdt_write_tree(int& status) {
  if (!time_tree) {
    status = 1;
    return;
  }
  // If the file cannot be opened, the dump goes to stdout alone and the next call tries again.
  if (!dump_file) dump_file = std::fopen("VDT.OUT", "w");
  const std::string rule(41, '=');
  std::printf("\n%s\n", rule.c_str());
  if (dump_file) std::fprintf(dump_file, "%s\n", rule.c_str());
  int level = 1;
  Node* n = time_tree;
  while (n) {
    std::printf("TEXT-FIELD: %s%3s%4d\n", n->text.c_str(), n->finished ? "T" : "F", level);
    std::printf("%8lld%8lld%8lld%8lld%9.2f%9.2f\n", static_cast<long long>(n->n_first),
                static_cast<long long>(n->n_current), static_cast<long long>(n->n_last),
                static_cast<long long>(n->n_current - n->n_first), n->elapsed, n->special_time);
    if (dump_file) {
      std::fprintf(dump_file, "TEXT-FIELD: %s%3s%4d\n", n->text.c_str(), n->finished ? "T" : "F",
                   level);
      std::fprintf(dump_file, "%9lld%9lld%9lld%9.2f\n", static_cast<long long>(n->n_first),
                   static_cast<long long>(n->n_current), static_cast<long long>(n->n_last),
                   n->elapsed);
    }
    // Pre-order: children, then later sisters, then climb.
    if (n->first_child) {
      n = n->first_child;
      ++level;
      continue;
    }
    // Climbs until an ancestor has a later sister, lowering level at each step; passing the root
    // leaves n null and ends the walk.
    while (n && !n->next_sister) {
      n = n->parent;
      --level;
    }
    if (n) n = n->next_sister;
  }
  std::fflush(stdout);
  if (dump_file) std::fflush(dump_file);
  status = 0;
}

void dif_len(std::string& a, std::string& b) {
  if (a.size() < b.size()) a.resize(b.size(), ' ');
  else if (b.size() < a.size()) b.resize(a.size(), ' ');
}

std::string sec_min_hour(double t) {
  char buf[64];
  auto two = [](double v) { return static_cast<long long>(v); };
  // Converting NaN to an integer is undefined, so it is shown as zero.
  if (std::isnan(t)) t = 0;
  if (t > 60 && t < 3600) {
    // 90 s gives w = 1 and a remainder of 0.5 * 60, hence " 1:30 min"; exactly 60 s still prints
    // as seconds.
    long long w = two(t / 60);
    std::snprintf(buf, sizeof buf, "%2lld:%02lld min", w, two((t / 60 - w) * 60));
  } else if (t >= 3600 && t < 86400) {
    long long w = two(t / 3600);
    std::snprintf(buf, sizeof buf, "%2lld:%02lld hrs", w, two((t / 3600 - w) * 60));
  } else if (t >= 86400 && t < 8640000) {
    long long w = two(t / 86400);
    std::snprintf(buf, sizeof buf, "%2lld:%02lld days", w, two((t / 86400 - w) * 24));
  } else if (t >= 8640000) {
    std::snprintf(buf, sizeof buf, " >100 days");
  } else {
    // Negative spans come out as " 0.00 sec", because both the whole part and the hundredths are
    // raised to 0. A single hundredth is dropped as well.
    long long w = std::max(0LL, two(t));
    long long h = two((t - static_cast<double>(w)) * 100);
    if (h <= 1) h = 0;
    std::snprintf(buf, sizeof buf, "%2lld.%02lld sec", w, h);
  }
  std::string s = buf;
  s.resize(10, ' ');
  return s;
}

namespace {
// Progress table state: when the title and headers were last written.
bool progress_started = false;
// The call that writes the headers counts itself, so with nothing else changing the title appears
// at calls 1, 21 and 41.
int progress_calls = 0;          // calls since the headers were last written
int progress_number = 0;         // number given when they were last written
std::string progress_first_header;  // first header line of the previous call

// The text split at "&" into three header parts (missing parts empty).
void header_parts(const std::string& text, std::string part[3]) {
  // A start beyond the end of the text marks that no parts remain. The third part takes the whole
  // rest, so "a&b&c&d" gives "a", "b" and "c&d".
  std::size_t from = 0;
  for (int i = 0; i < 3; ++i) {
    if (from > text.size()) {
      part[i].clear();
      continue;
    }
    const std::size_t amp = i < 2 ? text.find('&', from) : std::string::npos;
    part[i] = text.substr(from, amp == std::string::npos ? std::string::npos : amp - from);
    from = amp == std::string::npos ? text.size() + 1 : amp + 1;
  }
}
}  // namespace

void vdt_write(int number, double start, const std::string& title, int& status,
               std::vector<std::string>* lines) {
  status = 0;
  std::string head[3];
  std::string values;
  // Innermost open block first: the leftmost column.
  for (const Node* n = current; n != nullptr; n = n->parent) {
    if (n->n_last < 2 && !n->always_shown) continue;
    std::string part[3];
    header_parts(n->text, part);
    // Three passes are needed to make all parts equally long: lengths 2, 3, 5 become 3, 3, 5, then
    // 3, 5, 5, then 5, 5, 5.
    dif_len(part[0], part[1]);
    dif_len(part[1], part[2]);
    dif_len(part[0], part[1]);
    std::string value = n->show_percent && n->n_last != 0
                            ? std::to_string(n->n_current * 100 / n->n_last) + "%"
                            : std::to_string(n->n_first);
    const std::size_t width = std::max(part[0].size(), value.size());
    for (std::string& h : part) h.resize(width, ' ');
    // Centres the value; an odd blank goes to the right, as with "50%" in a width of 6, which gets
    // one blank before and two after.
    const std::size_t left = (width - value.size()) / 2;
    value = std::string(left, ' ') + value;
    value.resize(width, ' ');
    for (int i = 0; i < 3; ++i) head[i] += " " + part[i];
    values += " " + value;
  }
  head[0] += " Accum.   " " Remaining" " Total    ";
  head[1] += " time of  " " time of  " " time of  ";
  head[2] += " task     " " task     " " task     ";
  const double accumulated = second() - start;
  const double total = estimate_time();
  // With no tree the total is 0 and the remaining time negative, which sec_min_hour shows as zero.
  values += sec_min_hour(accumulated) + sec_min_hour(total - accumulated) + sec_min_hour(total);

  std::vector<std::string> out;
  const bool title_due = !progress_started || progress_calls >= 20 || number != progress_number;
  if (title_due) out.push_back(title.substr(0, 60));
  // A changed first header line repeats the headers without the title, and it also restarts the
  // count towards the next title.
  if (title_due || head[0] != progress_first_header) {
    for (const std::string& h : head) out.push_back(h);
    progress_calls = 0;
    progress_number = number;
  }
  ++progress_calls;
  progress_started = true;
  progress_first_header = head[0];
  out.push_back(values);
  for (const std::string& line : out) {
    write_screen(line);
    if (lsi_active && !lsi_background) write_lsi(line);
  }
  // Moved only after the lines are written; earlier contents of the caller's list are replaced.
  if (lines != nullptr) *lines = std::move(out);
}

}  // namespace vexil::core
