// core/timer_tree.cpp — timer tree of the current task. Every walk is
// iterative over the parent / sister / child links (no recursion, no stack).
// A block keeps its last child and two running sums over its closed earlier
// children, so opening a block and estimating the task cost the same however
// many sisters (frequencies, beams, partitions) came before.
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

struct Node {
  std::string text;
  std::int64_t n_first = 1, n_current = 1, n_last = 1;
  double start_time = 0, elapsed = 0, special_time = 0;
  bool finished = false, always_shown = false, sibling_average = false, show_percent = false;
  Node* parent = nullptr;
  Node* next_sister = nullptr;
  Node* first_child = nullptr;
  Node* prev_sister = nullptr;
  Node* last_child = nullptr;
  // Over the children before the last one, in opening order: the sum of
  // max(0, elapsed - special_time) (the average of the next sister) and the
  // sum of elapsed (the estimate). A child's times stop changing once a later
  // sister is opened: only the current block is ever written.
  double earlier_net = 0, earlier_elapsed = 0;
};

Node* time_tree = nullptr;
Node* current = nullptr;
bool time_tree_exists = false;
std::FILE* dump_file = nullptr;

std::string left_adjust(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  std::string r = s.substr(b);
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}

Node* new_node(const VdtInfo& info) {
  Node* n = new (std::nothrow) Node;
  if (!n) return nullptr;
  n->start_time = second();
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
  return n;
}

// Frees every node below `top` (its children and their descendants), iteratively.
void free_children(Node* top) {
  Node* n = top->first_child;
  while (n) {
    if (n->first_child) {
      n = n->first_child;
      continue;
    }
    Node* next = n->next_sister;
    Node* up = n->parent;
    if (up && up->first_child == n) up->first_child = next;
    delete n;
    if (next) {
      next->prev_sister = nullptr;
      n = next;
    } else {
      n = (up == top) ? nullptr : up;
    }
  }
  top->first_child = nullptr;
  top->last_child = nullptr;
  top->earlier_net = 0;
  top->earlier_elapsed = 0;
}

bool only_child(const Node* n) {
  return n->parent && n->parent->first_child && !n->parent->first_child->next_sister;
}

bool children_count(const Node* n) {
  return !n->finished && !(n->sibling_average && !only_child(n)) && n->first_child;
}

double last_value(const Node* l, double c) {
  double e = l->elapsed, s = l->special_time;
  double r = 0;
  if (l->n_current != l->n_first)
    r = static_cast<double>(l->n_last - l->n_current) /
        static_cast<double>(l->n_current - l->n_first + 1);
  else
    r = static_cast<double>(l->n_last - l->n_current);
  return c + e + (c - s + e) * r;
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
    if (!(cur->sibling_average && !only_child(cur))) cur->elapsed = now - cur->start_time;
  } else {
    Node* f = cur->first_child;
    Node* l = cur->last_child;
    const double sum = cur->earlier_net + std::max(0.0, l->elapsed - l->special_time);
    double avg = sum / static_cast<double>(l->n_current - f->n_first + 1);
    l->finished = true;
    l->elapsed = now - l->start_time;
    cur->earlier_net += std::max(0.0, l->elapsed - l->special_time);
    cur->earlier_elapsed += l->elapsed;
    node->elapsed = avg * static_cast<double>(node->n_current - node->n_first + 1);
    l->next_sister = node;
    node->prev_sister = l;
  }
  cur->last_child = node;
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
  if (count && *count > cur->n_first) cur->n_current = *count;
  free_children(cur);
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
  if (cur->special_time > 0)
    cur->elapsed = t >= cur->special_time ? t : cur->special_time + t;
  else if (cur->n_first == 1)
    cur->elapsed = t;
}

void vdt_spec_timer_start() {
  if (current) current->special_time = second();
}

void vdt_spec_timer_stop() {
  if (current && current->special_time != 0)
    current->special_time = std::max(0.0, second() - current->special_time);
}

double estimate_time() {
  if (!time_tree) return 0;
  // Down to the deepest counting chain, then back up with one running sum.
  Node* l = time_tree;
  while (children_count(l)) l = l->last_child;
  double c = 0;
  for (;;) {
    double v = last_value(l, c);
    if (l->parent) v += l->parent->earlier_elapsed;
    if (l == time_tree || !l->parent) return v;
    c = v;
    l = l->parent;
  }
}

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
  if (std::isnan(t)) t = 0;
  if (t > 60 && t < 3600) {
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
int progress_calls = 0;          // calls since the headers were last written
int progress_number = 0;         // number given when they were last written
std::string progress_first_header;  // first header line of the previous call

// The text split at "&" into three header parts (missing parts empty).
void header_parts(const std::string& text, std::string part[3]) {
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
    dif_len(part[0], part[1]);
    dif_len(part[1], part[2]);
    dif_len(part[0], part[1]);
    std::string value = n->show_percent && n->n_last != 0
                            ? std::to_string(n->n_current * 100 / n->n_last) + "%"
                            : std::to_string(n->n_first);
    const std::size_t width = std::max(part[0].size(), value.size());
    for (std::string& h : part) h.resize(width, ' ');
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
  values += sec_min_hour(accumulated) + sec_min_hour(total - accumulated) + sec_min_hour(total);

  std::vector<std::string> out;
  const bool title_due = !progress_started || progress_calls >= 20 || number != progress_number;
  if (title_due) out.push_back(title.substr(0, 60));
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
  if (lines != nullptr) *lines = std::move(out);
}

}  // namespace vexil::core
