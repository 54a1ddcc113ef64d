// The reference-list container against a plain list of the same nodes: what
// it finds, where, and in what order it reads, through insertions, removals,
// compactions and its index; and the classes of its nodes in the order of
// each class's newest node, kept up to date while the list changes.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "objman/ref_list.hpp"

namespace vexil::objman {
namespace {

// The same list kept plainly: newest node first, every operation a walk.
struct PlainList {
  std::vector<RefNode> nodes;  // nodes[0] is the head

  void push_front(const RefNode& n) { nodes.insert(nodes.begin(), n); }
  int position(int number, char kind, int attribute) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].number == number && nodes[i].kind == kind && nodes[i].attribute == attribute)
        return static_cast<int>(i);
    return -1;
  }
  bool remove(int number, char kind, int attribute) {
    const int i = position(number, kind, attribute);
    if (i < 0) return false;
    nodes.erase(nodes.begin() + i);
    return true;
  }
  std::vector<std::string> classes_newest_first() const {
    std::vector<std::string> out;
    for (const RefNode& n : nodes)
      if (std::find(out.begin(), out.end(), n.cls) == out.end()) out.push_back(n.cls);
    return out;
  }
};

RefNode node(int number, const std::string& cls = "coor_sys", int attribute = 7) {
  return RefNode{number, cls, 'O', attribute, false};
}

// The list reads as the plain list does, node for node.
void expect_same(const RefList& list, const PlainList& plain) {
  ASSERT_EQ(list.size(), plain.nodes.size());
  std::size_t i = 0;
  for (const RefNode& r : list) {
    EXPECT_EQ(r.number, plain.nodes[i].number) << "node " << i;
    EXPECT_EQ(r.cls, plain.nodes[i].cls) << "node " << i;
    ++i;
  }
}

void expect_found(const RefList& list, const PlainList& plain, int number) {
  const auto it = list.find(number, 'O', 7);
  const int at = plain.position(number, 'O', 7);
  if (at < 0) {
    EXPECT_TRUE(it == list.end()) << number;
    return;
  }
  ASSERT_FALSE(it == list.end()) << number;
  EXPECT_EQ(it->number, number);
  EXPECT_EQ(list.position(number, 'O', 7), at) << number;
}

// A long list that was searched through its index, then cut back by
// compaction to a few nodes: the index of the long list must not outlive it.
// Kept nodes and removals go on as in a plain list.
TEST(RefList, SearchesAgreeWithAPlainListAcrossCompactions) {
  struct Case {
    const char* what;
    int nodes;
    int removed_oldest;  // removed first, oldest first
  };
  const Case cases[] = {
      {"compacted to 5 nodes", 20, 15},
      {"compacted to 10 nodes, an index again", 30, 21},
      {"no compaction", 20, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RefList list;
    PlainList plain;
    for (int n = 1; n <= c.nodes; ++n) {
      list.push_front(node(n));
      plain.push_front(node(n));
    }
    expect_found(list, plain, c.nodes / 2);  // the first search builds the index
    for (int n = 1; n <= c.removed_oldest; ++n) {
      EXPECT_TRUE(list.remove(n, 'O', 7));
      plain.remove(n, 'O', 7);
    }
    expect_same(list, plain);
    for (int n = 1; n <= c.nodes; ++n) expect_found(list, plain, n);
    // The rest removed from the middle outwards, each search checked again.
    std::vector<int> rest;
    for (int n = c.removed_oldest + 1; n <= c.nodes; ++n) rest.push_back(n);
    std::stable_partition(rest.begin(), rest.end(), [&](int n) { return n % 2 == 0; });
    for (int n : rest) {
      EXPECT_TRUE(list.remove(n, 'O', 7)) << n;
      EXPECT_FALSE(list.remove(n, 'O', 7)) << n;
      plain.remove(n, 'O', 7);
      for (int m : rest) expect_found(list, plain, m);
      expect_same(list, plain);
    }
    EXPECT_TRUE(list.empty());
  }
}

// Random insertions, removals (by key, through an iterator, by predicate),
// class changes, copies and compactions: the classes in the order of their
// newest nodes agree with a walk over the plain list after every step, in a
// list asked from its start and in one asked only now and then.
TEST(RefList, ClassesInOrderOfTheirNewestNodeFollowEveryChange) {
  const char* const classes[] = {"coor_sys", "reflector", "scatterer", "source"};
  std::mt19937 random(119);
  for (const bool asked_from_start : {true, false}) {
    SCOPED_TRACE(asked_from_start ? "asked from the start" : "asked now and then");
    RefList list;
    PlainList plain;
    if (asked_from_start) EXPECT_TRUE(list.classes_newest_first().empty());
    int next_number = 1;
    for (int step = 0; step < 3000; ++step) {
      const int op = static_cast<int>(random() % 10);
      if (op < 5 || plain.nodes.empty()) {
        const RefNode n = node(next_number++, classes[random() % 4]);
        list.push_front(n);
        plain.push_front(n);
      } else if (op < 8) {
        const int victim = plain.nodes[random() % plain.nodes.size()].number;
        EXPECT_TRUE(list.remove(victim, 'O', 7));
        plain.remove(victim, 'O', 7);
      } else if (op == 8) {
        const std::size_t at = random() % plain.nodes.size();
        const std::string cls = classes[random() % 4];
        list.set_class(list.find(plain.nodes[at].number, 'O', 7), cls);
        plain.nodes[at].cls = cls;
      } else if (random() % 2 == 0) {
        // The head goes through erase, every node of one class through remove_if.
        list.erase(list.begin());
        plain.nodes.erase(plain.nodes.begin());
        if (random() % 8 == 0) {
          const std::string cls = classes[random() % 4];
          list.remove_if([&](const RefNode& r) { return r.cls == cls; });
          std::erase_if(plain.nodes, [&](const RefNode& r) { return r.cls == cls; });
        }
      } else {
        list = RefList(list);  // a copy learns its classes again
      }
      if (asked_from_start || step % 97 == 0) {
        ASSERT_EQ(list.classes_newest_first(), plain.classes_newest_first()) << "step " << step;
      }
      if (step % 50 == 0) expect_same(list, plain);
    }
    expect_same(list, plain);
    EXPECT_EQ(list.classes_newest_first(), plain.classes_newest_first());
  }
}

}  // namespace
}  // namespace vexil::objman
