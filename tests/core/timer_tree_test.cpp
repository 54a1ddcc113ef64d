#include <gtest/gtest.h>

#include "core/tasks.hpp"
#include "core/timer_tree.hpp"
#include "lsi_capture.hpp"

using namespace vexil::core;
using vexil::test::FakeClock;
using vexil::test::LsiCapture;

namespace {
VdtInfo block(std::int64_t first, std::int64_t current, std::int64_t last,
              bool sibling_average = false) {
  VdtInfo i;
  i.text = "  freq  ";
  i.n_first = first;
  i.n_current = current;
  i.n_last = last;
  i.sibling_average = sibling_average;
  return i;
}

struct TreeTest : ::testing::Test {
  FakeClock clock{2014, 3, 7, 10, 0, 0};
  void SetUp() override { vdt_kill_tree(); }
  void TearDown() override { vdt_kill_tree(); }
  void make_root() {
    VdtInfo root;
    root.text = "Root";
    int status = -7;
    vdt_make_tree(root, status);
    ASSERT_EQ(status, 0);
  }
};
}  // namespace

TEST_F(TreeTest, NoTreeGivesStatusOne) {
  int status = -7;
  vdt_make_and_goto_child(block(1, 1, 4), status);
  EXPECT_EQ(status, 1);
  status = -7;
  vdt_go_up(status);
  EXPECT_EQ(status, 1);
  status = -7;
  set_estimated_time(3, status);
  EXPECT_EQ(status, 1);
  status = -7;
  vdt_write_tree(status);
  EXPECT_EQ(status, 1);
  vdt_spec_timer_start();
  vdt_spec_timer_stop();
  EXPECT_EQ(estimate_time(), 0.0);
  VdtNodeView v;
  EXPECT_FALSE(vdt_current_view(v));
}

// Root runs 2 s, frequency 1 of 4 takes 30 s, frequency 2 opens: 122 s; after
// frequency 2 closes with 40 s, frequency 3 is predicted at (30 + 40) / 2 = 35 s.
TEST_F(TreeTest, FourFrequencyEstimate) {
  make_root();
  int status = -7;
  clock.advance(2);
  vdt_make_and_goto_child(block(1, 1, 4), status);
  ASSERT_EQ(status, 0);
  clock.advance(30);
  vdt_go_up(status);
  vdt_make_and_goto_child(block(2, 2, 4), status);
  VdtNodeView v;
  ASSERT_TRUE(vdt_current_view(v));
  EXPECT_DOUBLE_EQ(v.elapsed, 30.0);
  EXPECT_EQ(v.text, "freq");
  EXPECT_DOUBLE_EQ(estimate_time(), 122.0);
  clock.advance(40);
  vdt_go_up(status);
  vdt_make_and_goto_child(block(3, 3, 4), status);
  ASSERT_TRUE(vdt_current_view(v));
  EXPECT_DOUBLE_EQ(v.elapsed, 35.0);
  // 2 + 30 + 40 + (35 + 35 * 1)
  EXPECT_DOUBLE_EQ(estimate_time(), 142.0);
}

TEST_F(TreeTest, ClosingTheRootKeepsItCurrent) {
  make_root();
  clock.advance(7.5);
  int status = -7;
  vdt_go_up(status);
  EXPECT_EQ(status, 0);
  VdtNodeView v;
  ASSERT_TRUE(vdt_current_view(v));
  EXPECT_TRUE(v.finished);
  EXPECT_EQ(v.text, "Root");
  EXPECT_DOUBLE_EQ(estimate_time(), 7.5);
}

TEST_F(TreeTest, ClosingFreesInnerBlocksAndTakesTheCount) {
  make_root();
  int status = -7;
  vdt_make_and_goto_child(block(1, 1, 100), status);
  vdt_make_and_goto_child(block(1, 1, 3), status);
  vdt_go_up(status);
  vdt_make_and_goto_child(block(2, 2, 3), status);
  vdt_go_up(status);
  vdt_go_up(status, 40);  // the loop block, with its count
  VdtNodeView v;
  ASSERT_TRUE(vdt_current_view(v));
  EXPECT_EQ(v.text, "Root");
  EXPECT_EQ(v.n_children, 1);
  vdt_make_and_goto_child(block(1, 1, 5), status);
  vdt_go_up(status, 1);  // a count not above n_first is ignored
  vdt_kill_tree();
  EXPECT_FALSE(vdt_tree_exists());
}

TEST_F(TreeTest, SetEstimatedTimeCases) {
  struct Row { std::int64_t first; double special; double t; double expected; };
  const Row rows[] = {{1, 10, 4, 14}, {1, 10, 12, 12}, {1, 0, 9, 9}, {2, 0, 9, -1}};
  for (const auto& r : rows) {
    make_root();
    int status = -7;
    VdtInfo b = block(r.first, r.first, 5);
    b.elapsed = -1;  // marks "unchanged"
    b.special_time = r.special;
    vdt_make_and_goto_child(b, status);
    // The first child of a root takes its given elapsed; force the predicted value.
    set_estimated_time(r.t, status);
    EXPECT_EQ(status, 0);
    VdtNodeView v;
    ASSERT_TRUE(vdt_current_view(v));
    EXPECT_DOUBLE_EQ(v.elapsed, r.expected) << r.first << " " << r.special << " " << r.t;
  }
}

TEST_F(TreeTest, SpecialTimer) {
  make_root();
  int status = -7;
  vdt_make_and_goto_child(block(1, 1, 2), status);
  vdt_spec_timer_stop();  // never started: nothing changes
  VdtNodeView v;
  ASSERT_TRUE(vdt_current_view(v));
  EXPECT_EQ(v.special_time, 0.0);
  vdt_spec_timer_start();
  clock.advance(3);
  vdt_spec_timer_stop();
  ASSERT_TRUE(vdt_current_view(v));
  EXPECT_DOUBLE_EQ(v.special_time, 3.0);
  vdt_spec_timer_start();
  clock.advance(1);
  vdt_spec_timer_stop();  // a second pair replaces the span
  ASSERT_TRUE(vdt_current_view(v));
  EXPECT_DOUBLE_EQ(v.special_time, 1.0);
}

// A block with sibling_average is estimated with its inner blocks as an only
// child, and from its own time once it has sisters.
TEST_F(TreeTest, SiblingAverage) {
  make_root();
  int status = -7;
  vdt_make_and_goto_child(block(1, 1, 2, true), status);
  clock.advance(1);  // outer block 1 runs 1 s before its first inner block
  vdt_make_and_goto_child(block(1, 1, 10), status);
  set_estimated_time(50, status);
  clock.advance(3);
  vdt_go_up(status);  // inner block 1: 3 s
  vdt_make_and_goto_child(block(2, 2, 10), status);
  // inner chain 3 + (3 + 3 * 8) = 30; outer 30 + 1 + 31 * 1 = 62
  EXPECT_DOUBLE_EQ(estimate_time(), 62.0);
  vdt_go_up(status);
  vdt_go_up(status);  // outer block 1: 4 s
  vdt_make_and_goto_child(block(2, 2, 2, true), status);
  vdt_make_and_goto_child(block(1, 1, 10), status);
  set_estimated_time(1000, status);  // does not count: the outer block has a sister
  EXPECT_DOUBLE_EQ(estimate_time(), 4.0 + 4.0);
}

TEST(SecMinHour, Table) {
  struct Row { double t; const char* text; };
  const Row rows[] = {
      {0.5, " 0.50 sec"},   {5.25, " 5.25 sec"},   {60, "60.00 sec"},     {-3, " 0.00 sec"},
      {0.01, " 0.00 sec"},  {0.02, " 0.02 sec"},   {59.5, "59.50 sec"},   {90, " 1:30 min"},
      {750, "12:30 min"},   {5400, " 1:30 hrs"},   {3600, " 1:00 hrs"},   {86400, " 1:00 days"},
      {2 * 86400 + 3 * 3600 + 5, " 2:03 days"},   {8640001, " >100 days"}, {8640000, " >100 days"},
      {3599.9, "59:59 min"},
  };
  for (const auto& r : rows) {
    std::string s = sec_min_hour(r.t);
    EXPECT_EQ(s.size(), 10u) << r.t;
    std::string expected = r.text;
    expected.resize(10, ' ');
    EXPECT_EQ(s, expected) << r.t;
  }
}

TEST(DifLen, PadsTheShorter) {
  std::string a = "ab", b = "abcd";
  dif_len(a, b);
  EXPECT_EQ(a, "ab  ");
  dif_len(b, a);
  EXPECT_EQ(b, "abcd");
  std::string c = "xyz";
  dif_len(b, c);
  EXPECT_EQ(c, "xyz ");
}

// The progress table: the innermost shown block first, its text split at "&"
// into the three header lines and padded to one width, its counter centred
// below (or a percentage); hidden one-iteration blocks; then the three task
// times. Title and headers come first, again when the number changes, when the
// headers change and at the 21st call after they were written.
TEST_F(TreeTest, ProgressTableColumnsAndWhenHeadersComeAgain) {
  make_root();
  const double start = second();
  int status = -7;
  VdtInfo freq = block(2, 2, 4);
  freq.text = "Freq&uency&no.";
  vdt_make_and_goto_child(freq, status);
  VdtInfo hidden = block(1, 1, 1);
  hidden.text = "one";
  vdt_make_and_goto_child(hidden, status);
  VdtInfo beam = block(3, 30, 40);
  beam.text = "Beam&&";
  beam.show_percent = true;
  beam.always_shown = true;
  vdt_make_and_goto_child(beam, status);
  clock.advance(5);
  std::vector<std::string> lines;
  LsiCapture capture;
  vdt_write(1, start, "Progress of the task", status, &lines);
  EXPECT_EQ(status, 0);
  const double total = estimate_time();
  const std::string times = sec_min_hour(5) + sec_min_hour(total - 5) + sec_min_hour(total);
  const std::vector<std::string> first = {
      "Progress of the task",
      " Beam Freq  Accum.    Remaining Total    ",
      "      uency time of   time of   time of  ",
      "      no.   task      task      task     ",
      " 75%    2  " + times,
  };
  EXPECT_EQ(lines, first);
  vdt_write(1, start, "Progress of the task", status, &lines);
  EXPECT_EQ(lines.size(), 1u);  // the value line alone
  vdt_write(2, start, "Next", status, &lines);
  ASSERT_EQ(lines.size(), 5u);  // a new number: title and headers
  EXPECT_EQ(lines[0], "Next");
  vdt_go_up(status);  // the beam closes: the headers change
  vdt_write(2, start, "Next", status, &lines);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], " Freq  Accum.    Remaining Total    ");
  for (int call = 2; call <= 20; ++call) {
    vdt_write(2, start, "Next", status, &lines);
    EXPECT_EQ(lines.size(), 1u) << call;
  }
  vdt_write(2, start, "Next", status, &lines);  // the 21st call after the headers
  EXPECT_EQ(lines.size(), 5u);
}

// ---- the node-level routines on trees built by hand --------------------------------

namespace {
struct NodeData {
  std::int64_t first, current, last;
  double elapsed, special = 0;
  bool finished = false, sibling_average = false;
};

VdtNode* node(const NodeData& s) {
  int status = -7;
  VdtNode* n = vdt_new_node(status);
  EXPECT_EQ(status, 0);
  VdtInfo info;
  info.n_first = s.first;
  info.n_current = s.current;
  info.n_last = s.last;
  info.elapsed = s.elapsed;
  info.special_time = s.special;
  info.finished = s.finished;
  info.sibling_average = s.sibling_average;
  vdt_info_set(n, info, status);
  EXPECT_EQ(status, 0);
  return n;
}

// Appends child as the last child of parent.
VdtNode* append(VdtNode* parent, VdtNode* child) {
  child->parent = parent;
  if (!parent->first_child) {
    parent->first_child = child;
  } else {
    VdtNode* l = parent->first_child;
    while (l->next_sister) l = l->next_sister;
    l->next_sister = child;
    child->prev_sister = l;
  }
  return child;
}

struct Built {
  VdtNode* root = nullptr;
  VdtNode* probe = nullptr;  // the node no_sisters / has_sisters are asked about
};

// Root 2 s with the only child "frequency 1 of 4" open at 30 s.
Built only_child() {
  Built b{node({1, 1, 1, 2})};
  b.probe = append(b.root, node({1, 1, 4, 30}));
  return b;
}
// Frequencies 1 and 2 of 4 closed (30 s, 40 s), 3 open with its prediction 35 s.
Built sisters() {
  Built b{node({1, 1, 1, 2})};
  append(b.root, node({1, 1, 4, 30, 0, true}));
  b.probe = append(b.root, node({2, 2, 4, 40, 0, true}));
  append(b.root, node({3, 3, 4, 35}));
  return b;
}
// Root 1 s; frequency 1 of 3 closed at 12 s, frequency 2 open (10 s) with beam
// 1 of 2 closed at 4 s and beam 2 open at 3 s of which 1 s special.
Built three_levels(bool sibling_average) {
  Built b{node({1, 1, 1, 1})};
  append(b.root, node({1, 1, 3, 12, 0, true}));
  VdtNode* f = append(b.root, node({2, 2, 3, 10, 0, false, sibling_average}));
  append(f, node({1, 1, 2, 4, 0, true}));
  b.probe = append(f, node({2, 2, 2, 3, 1}));
  return b;
}
// An open block whose special span exceeds its time: the recursive form
// clamps that term at 0, the iterative one does not.
Built special_exceeds() {
  Built b{node({1, 1, 3, 2, 5})};
  b.probe = b.root;
  return b;
}
}  // namespace

TEST_F(TreeTest, NodeRoutinesOnSmallTrees) {
  struct Case {
    const char* name;
    Built tree;
    double iterative, recursive;
    bool probe_alone;  // no_sisters of the probe
  };
  const Case cases[] = {
      {"empty tree", Built{}, 0, 0, false},
      // 2 + (30 + 30 * 3)
      {"only child", only_child(), 122, 122, true},
      // 2 + 30 + 40 + (35 + 35 * 1)
      {"sisters", sisters(), 142, 142, false},
      // beams 4 + 3 = 7; frequency 2: 7 + 10 + (7 + 10) * 1 = 34; 1 + 12 + 34
      {"three levels", three_levels(false), 47, 47, false},
      // with sisters the block's inner blocks do not count: 1 + 12 + (10 + 10 * 1)
      {"sibling average", three_levels(true), 33, 33, false},
      // 2 + (2 - 5) * 2 against 2 + max(0, 2 - 5) * 2
      {"special exceeds", special_exceeds(), -4, 2, false},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(estimate_time_i(c.tree.root), c.iterative) << c.name;
    EXPECT_DOUBLE_EQ(estimate_time_r(c.tree.root), c.recursive) << c.name;
    EXPECT_EQ(no_sisters(c.tree.probe), c.probe_alone) << c.name;
    EXPECT_EQ(has_sisters(c.tree.probe), !c.probe_alone) << c.name;
    EXPECT_TRUE(has_sisters(c.tree.root)) << c.name;  // a root counts as having sisters
  }
  // The chain that starts at a later sister: only it and the sisters after it.
  const Built s = sisters();
  EXPECT_DOUBLE_EQ(estimate_time_i(s.probe), 40 + 70);
  EXPECT_DOUBLE_EQ(estimate_time_r(s.probe), 40 + 70);
  // Free the trees, alternating the two forms.
  bool recursive = false;
  for (const Case& c : cases) {
    (recursive ? vdt_kill_tree_r : vdt_kill_tree_i)(c.tree.root);
    recursive = !recursive;
  }
  vdt_kill_tree_r(s.root);
}

TEST_F(TreeTest, NewNodeAndInfoSet) {
  clock.advance(5);
  const double now = vexil::core::second();
  int status = -7;
  VdtNode* n = vdt_new_node(status);
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(n->text.empty());
  EXPECT_EQ(n->n_first, 1);
  EXPECT_EQ(n->n_current, 1);
  EXPECT_EQ(n->n_last, 1);
  EXPECT_EQ(n->elapsed, 0.0);
  EXPECT_EQ(n->special_time, 0.0);
  EXPECT_DOUBLE_EQ(n->start_time, now);
  EXPECT_FALSE(n->finished || n->always_shown || n->sibling_average || n->show_percent);
  EXPECT_TRUE(!n->parent && !n->first_child && !n->next_sister && !n->prev_sister);
  VdtInfo info = block(3, 4, 9, true);
  info.start_time = now + 100;  // not copied
  info.elapsed = 7;
  info.show_percent = true;
  vdt_info_set(n, info, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(n->text, "freq");
  EXPECT_EQ(n->n_first, 3);
  EXPECT_EQ(n->n_current, 4);
  EXPECT_EQ(n->n_last, 9);
  EXPECT_EQ(n->elapsed, 7.0);
  EXPECT_DOUBLE_EQ(n->start_time, now);
  EXPECT_TRUE(n->sibling_average && n->show_percent);
  vdt_info_set(nullptr, info, status);
  EXPECT_EQ(status, 1);
  vdt_kill_tree_i(n);
}

// Killing part of a tree unlinks it: a middle sister takes the later ones with
// it, a first child leaves its parent childless; in the task's own tree a
// killed current block hands over to its parent and a killed root ends the tree.
TEST_F(TreeTest, KillUnlinksAndFollowsTheTasksTree) {
  Built s = sisters();
  vdt_kill_tree_i(s.probe);  // frequencies 2 and 3
  ASSERT_NE(s.root->first_child, nullptr);
  EXPECT_EQ(s.root->first_child->next_sister, nullptr);
  EXPECT_DOUBLE_EQ(estimate_time_i(s.root), 2 + (30 + 30 * 3));
  vdt_kill_tree_r(s.root->first_child);
  EXPECT_EQ(s.root->first_child, nullptr);
  EXPECT_DOUBLE_EQ(estimate_time_i(s.root), 2);
  vdt_kill_tree_r(s.root);

  make_root();
  int status = -7;
  clock.advance(2);
  vdt_make_and_goto_child(block(1, 1, 4), status);
  vdt_make_and_goto_child(block(1, 1, 4), status);
  VdtNode* root = vdt_time_tree();
  ASSERT_NE(root, nullptr);
  vdt_kill_tree_i(root->first_child);  // the current block's parent and with it the current
  VdtNodeView v;
  ASSERT_TRUE(vdt_current_view(v));
  EXPECT_EQ(v.text, "Root");
  EXPECT_EQ(v.n_children, 0);
  vdt_make_and_goto_child(block(1, 1, 4), status);
  EXPECT_EQ(status, 0);
  vdt_kill_tree_r(vdt_time_tree());
  EXPECT_FALSE(vdt_tree_exists());
  EXPECT_EQ(vdt_time_tree(), nullptr);
  EXPECT_EQ(estimate_time(), 0.0);
  vdt_make_and_goto_child(block(1, 1, 4), status);
  EXPECT_EQ(status, 1);
  make_root();
  vdt_initialize();
  EXPECT_FALSE(vdt_tree_exists());
}

// 10^5 levels: the iterative estimate and kill walk the links without a stack,
// by hand and through the block timers.
TEST_F(TreeTest, DeepTreeIterativeForms) {
  constexpr int depth = 100000;
  VdtNode* root = node({1, 1, 1, 1});
  VdtNode* n = root;
  for (int i = 1; i < depth; ++i) n = append(n, node({1, 1, 1, 1}));
  EXPECT_DOUBLE_EQ(estimate_time_i(root), depth);  // every level adds its own second
  EXPECT_DOUBLE_EQ(estimate_time_i(n), 1.0);
  vdt_kill_tree_i(root);

  make_root();
  int status = 0;
  for (int i = 1; i < depth && status == 0; ++i) {
    clock.advance(1);
    vdt_make_and_goto_child(block(1, 1, 1), status);
  }
  ASSERT_EQ(status, 0);
  // Every block ran 1 s before its inner block opened; the innermost has run 0 s.
  EXPECT_DOUBLE_EQ(estimate_time(), depth - 1);
  vdt_kill_tree_i(vdt_time_tree());
  EXPECT_FALSE(vdt_tree_exists());
}
