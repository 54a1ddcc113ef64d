// core/timer_tree.hpp — the timer tree of the current task (timed blocks with
// iteration counters) and the estimate of the task's total time; time texts.
//
// Thread contract: the tree is process-wide and unlocked. set_estimated_time
// and estimate_time may run on a worker thread of a parallel loop, one thread
// at a time as the caller's checkpoint arranges; everything else runs on the
// main thread.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexil::core {

// What a caller fills in when it makes the root or opens a block.
struct VdtInfo {
  std::string text;                 // block name
  std::int64_t n_first = 1, n_current = 1, n_last = 1;
  double start_time = 0;            // not copied: a node keeps its own start
  double elapsed = 0;
  double special_time = 0;
  bool finished = false;
  bool always_shown = false;        // progress table: shown even when n_last < 2
  bool sibling_average = false;     // with sisters: inner blocks do not count
  bool show_percent = false;        // progress table: counter as percentage
};

// Read-only view of a node, for reports and tests.
struct VdtNodeView {
  std::string text;
  std::int64_t n_first, n_current, n_last;
  double start_time, elapsed, special_time;
  bool finished, sibling_average;
  int n_children;
};

// One timed block. The tree owns its nodes; a node's children stay in opening
// order (first_child, then next_sister, with prev_sister links back).
struct VdtNode {
  std::string text;
  std::int64_t n_first = 1, n_current = 1, n_last = 1;
  double start_time = 0, elapsed = 0, special_time = 0;
  bool finished = false, always_shown = false, sibling_average = false, show_percent = false;
  VdtNode* parent = nullptr;
  VdtNode* next_sister = nullptr;
  VdtNode* first_child = nullptr;
  VdtNode* prev_sister = nullptr;
};

void vdt_make_tree(const VdtInfo& info, int& status);            // new root, made current
void vdt_make_and_goto_child(const VdtInfo& info, int& status);  // opens a block under current
void vdt_go_up(int& status, std::optional<std::int64_t> count = std::nullopt);  // closes current
void set_estimated_time(double t, int& status);                  // estimate for current
void vdt_spec_timer_start();                                     // special timer of current
void vdt_spec_timer_stop();
double estimate_time();            // estimated duration of the task; 0 without a tree
void vdt_kill_tree();              // frees the whole tree
bool vdt_tree_exists();
bool vdt_current_view(VdtNodeView& view);  // the current block; false when none
void vdt_write_tree(int& status);          // dumps the tree to stdout and "VDT.OUT"
void dif_len(std::string& a, std::string& b);  // pads the shorter with blanks
// Progress table: one column per open block (innermost first; blocks with
// n_last < 2 only when always_shown), its text split at "&" into three header
// lines and its counter (or percentage) below, then the accumulated, remaining
// and total time of the task (start: the task's start on the clock). The title
// (60 characters) and headers come at the first call, every 21st call and when
// number changes; the headers also when they change. Every line goes to the
// screen and the log file; lines (when given) receives them. Status 0.
void vdt_write(int number, double start, const std::string& title, int& status,
               std::vector<std::string>* lines = nullptr);

// ---- node-level routines (the block timers above use the task's own tree) ----
// A new node as a fresh root: blank text, counters 1, started now, no links.
// nullptr and a non-zero status when it cannot be allocated, else status 0.
VdtNode* vdt_new_node(int& status);
// Copies a record into a node (its own start time kept, the text left-adjusted);
// status 1 when there is no node, else 0.
void vdt_info_set(VdtNode* node, const VdtInfo& info, int& status);
VdtNode* vdt_time_tree();  // the task's root, or nullptr
void vdt_initialize();  // discards the task's tree: no tree, no current block
// Free node, the sisters after it and everything below them, and unlink them
// from their tree (recursively / iteratively). When the task's own tree loses
// its root it is gone; when it loses its current block, the parent of node
// becomes current.
void vdt_kill_tree_r(VdtNode* node);
void vdt_kill_tree_i(VdtNode* node);
// Estimated value of the chain of sisters that starts at node (0 for none):
// iteratively as estimate_time does, and recursively with the term of the
// last sister's own time taken as max(0, elapsed - special_time).
double estimate_time_r(const VdtNode* node);
double estimate_time_i(const VdtNode* node);
bool no_sisters(const VdtNode* node);   // node has a parent and is its only child
bool has_sisters(const VdtNode* node);  // the negation: also true for a root

// Time span as a 10-character text: " 5.25 sec", " 1:30 min", " 2:03 days" ...
std::string sec_min_hour(double t);

}  // namespace vexil::core
