// References: ghosts, replacement, sequences, class narrowing, class-wide
// references, self-references, change times, completeness, rings and users.
#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/messages.hpp"
#include "objman/class_levels.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "registry_support.hpp"

namespace vexil::objman {
namespace {

using test::attr;
using test::RegistryTest;
using test::Terminal;

class ObjRefs : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    refl_cs = attr("reflector", "coor_sys");
    refl_parts = test::sequence_element("reflector", "parts");
    refl_focal = attr("reflector", "focal");
    refl_title = attr("reflector", "title");
    src_all = attr("source", "scatterers");
    src_next = attr("source", "next");
    src_main = attr("source", "main");
    cs_base = attr("coor_sys", "base");
    for (int a : {refl_cs, refl_parts, refl_focal, refl_title, src_all, src_next, src_main, cs_base})
      ASSERT_GT(a, 0);
  }
  // Sets (add false) or adds one reference and expects it to be legal.
  void ref(int from, int a, const std::string& name, bool add = false) {
    bool legal = false;
    core::kal_lsi_fatal_remove();
    ASSERT_EQ(om_set_reference(from, a, name, legal, add), 0) << name;
    ASSERT_TRUE(legal) << name;
  }
  static std::vector<int> numbers(const RefList& list) {
    std::vector<int> out;
    for (const RefNode& r : list) out.push_back(r.number);
    return out;
  }
  static std::string cls_of(int n) {
    std::string c;
    om_get_class(n, c);
    return c;
  }
  int refl_cs = 0, refl_parts = 0, refl_focal = 0, refl_title = 0;
  int src_all = 0, src_next = 0, src_main = 0, cs_base = 0;
};

TEST_F(ObjRefs, ForwardReferenceMakesAGhostThatCreationKeeps) {
  const int a = make("A", "reflector");
  ref(a, refl_cs, "B");
  int b = 0;
  ASSERT_EQ(om_get_no("b", b), -1);
  EXPECT_EQ(cls_of(b), "coor_sys");
  ASSERT_EQ(om_entry(a)->to_list.size(), 1u);
  const RefNode to = om_entry(a)->to_list[0];
  EXPECT_EQ(to.number, b);
  EXPECT_EQ(to.attribute, refl_cs);
  EXPECT_EQ(to.kind, 'O');
  EXPECT_FALSE(to.mark);
  ASSERT_EQ(om_entry(b)->from_list.size(), 1u);
  const RefNode from = om_entry(b)->from_list[0];
  EXPECT_EQ(from.number, a);
  EXPECT_EQ(from.attribute, refl_cs);
  EXPECT_EQ(from.cls, "coor_sys");

  int n = 0;
  ASSERT_EQ(om_new("B", "coor_sys_euler", 3, n), 0);
  EXPECT_EQ(n, b);
  EXPECT_EQ(numbers(om_entry(a)->to_list), std::vector<int>{b});
  EXPECT_EQ(numbers(om_entry(b)->from_list), std::vector<int>{a});
  int target = 0;
  EXPECT_EQ(om_get_toreference(a, refl_cs, target), 0);
  EXPECT_EQ(target, b);
}

TEST_F(ObjRefs, SettingAgainReplacesAndFreesTheOldGhost) {
  const int a = make("A", "reflector");
  ref(a, refl_cs, "B");
  int b = 0;
  om_get_no("B", b);
  ref(a, refl_cs, "C");
  int gone = 0;
  EXPECT_EQ(om_get_no("B", gone), 1);
  EXPECT_EQ(om_max_obj_index(), 2);  // C took the number B left
  int c = 0;
  EXPECT_EQ(om_get_no("C", c), -1);
  EXPECT_EQ(numbers(om_entry(a)->to_list), std::vector<int>{c});
  // A blank name removes the attribute's reference.
  ref(a, refl_cs, " ");
  EXPECT_TRUE(om_entry(a)->to_list.empty());
  EXPECT_FALSE(om_object_checkedin(c));
}

TEST_F(ObjRefs, SequenceElementsAreListedNewestFirst) {
  const int a = make("A", "reflector");
  const int b = make("B", "reflector");
  ref(a, refl_parts, "B");
  ref(a, refl_parts, "C", true);
  ref(a, -refl_parts, "D");  // a negative attribute number adds too
  int c = 0, d = 0;
  om_get_no("C", c);
  om_get_no("D", d);
  EXPECT_EQ(numbers(om_entry(a)->to_list), (std::vector<int>{d, c, b}));
  for (const RefNode& r : om_entry(a)->to_list) EXPECT_EQ(r.attribute, refl_parts);
  // Naming one of them again adds no second node.
  ref(a, refl_parts, "c", true);
  EXPECT_EQ(om_entry(a)->to_list.size(), 3u);
  // The shared walk gives the same order.
  std::vector<int> walked;
  int number = 0, end = 0;
  std::string cls;
  char kind = ' ';
  for (bool first = true;; first = false) {
    om_get_references(a, "TO", first, number, cls, kind, end);
    if (end == 1) break;
    walked.push_back(number);
  }
  EXPECT_EQ(walked, (std::vector<int>{d, c, b}));
}

TEST_F(ObjRefs, GhostClassNarrowsWidensNeverAndRefusesUnrelated) {
  struct Row {
    const char* made_by;    // attribute that makes the ghost
    const char* used_by;    // attribute of the second reference
    bool legal;
    const char* ghost_class;
  };
  const Row rows[] = {
      {"parts", "main", true, "reflector"},      // scatterer ghost narrows to reflector
      {"main", "parts", true, "reflector"},      // a base-class reference leaves it
      {"cs", "main", false, "coor_sys"},         // unrelated: refused
  };
  for (const Row& r : rows) {
    om_initialize_base();
    const int a = make("A", "reflector");
    const int s = make("S", "source");
    auto pick = [&](const std::string& w, int& from) {
      if (w == "parts") { from = a; return refl_parts; }
      if (w == "cs") { from = a; return refl_cs; }
      from = s;
      return src_main;
    };
    int from1 = 0, from2 = 0;
    const int a1 = pick(r.made_by, from1);
    const int a2 = pick(r.used_by, from2);
    ref(from1, a1, "G");
    int g = 0;
    ASSERT_EQ(om_get_no("G", g), -1);
    // An earlier reference of the second attribute, kept when the new one is refused.
    ref(from2, a2, "Keep");
    int keep = 0;
    om_get_no("Keep", keep);
    core::kal_lsi_fatal_remove();
    Terminal term;
    bool legal = !r.legal;
    om_set_reference(from2, a2, "G", legal);
    EXPECT_EQ(legal, r.legal) << r.made_by << "/" << r.used_by;
    EXPECT_EQ(cls_of(g), r.ghost_class) << r.made_by << "/" << r.used_by;
    if (r.legal) {
      EXPECT_EQ(numbers(om_entry(g)->from_list).size(), 2u);
      // The first referrer's node follows the ghost's class.
      for (const RefNode& n : om_entry(from1)->to_list)
        if (n.number == g) {
          EXPECT_EQ(n.cls, r.ghost_class);
        }
      EXPECT_FALSE(om_object_checkedin(keep));
    } else {
      const std::string out = term.text();
      for (const char* line : {"Illegal reference from", "object/function S", "to object G",
                               "classes are incompatible"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
      EXPECT_EQ(numbers(om_entry(from2)->to_list), std::vector<int>{keep});
      EXPECT_EQ(numbers(om_entry(g)->from_list), std::vector<int>{from1});
    }
  }
}

TEST_F(ObjRefs, GhostClassFollowsTheReferencesThatRemain) {
  const int a = make("A", "reflector");
  const int s = make("S", "source");
  ref(a, refl_parts, "G");  // needs a scatterer
  ref(s, src_main, "G");    // needs a reflector
  int g = 0;
  ASSERT_EQ(om_get_no("G", g), -1);
  EXPECT_EQ(cls_of(g), "reflector");
  std::string most;
  om_find_most_sub_ref(g, most);
  EXPECT_EQ(most, "reflector");
  om_del_obj_reference(s, src_main, g);
  EXPECT_EQ(cls_of(g), "scatterer");
  // A name-only ghost entered again with a derived class narrows and stays a ghost.
  const int before = om_vexil_time();
  int n = 0;
  EXPECT_EQ(om_new("g", "big_reflector", kStateGhost, n), 0);
  EXPECT_EQ(n, g);
  EXPECT_EQ(cls_of(g), "big_reflector");
  EXPECT_FALSE(om_object_exists(g));
  EXPECT_EQ(om_current_no_obj(), 2);
  EXPECT_EQ(om_vexil_time(), before + 1);
  om_del_all_references(a, g);
  EXPECT_FALSE(om_object_checkedin(g));
}

TEST_F(ObjRefs, AllReferencesJoinAndVanish) {
  const int r1 = make("r1", "reflector");
  const int r2 = make("r2", "big_reflector");
  make("cs", "coor_sys");
  int p = 0;
  ASSERT_EQ(om_new("p", "reflector", kStatePending, p), 0);
  int ghost = 0;
  om_new("g", "scatterer", kStateGhost, ghost);
  const int s = make("S", "source");
  ref(s, src_all, "ALL");
  EXPECT_EQ(numbers(om_entry(s)->to_list), (std::vector<int>{p, r2, r1}));
  for (const RefNode& r : om_entry(s)->to_list) EXPECT_TRUE(r.mark);
  ASSERT_EQ(om_ref_to_all_list().size(), 1u);
  EXPECT_EQ(om_ref_to_all_list()[0].number, s);

  // Objects of the class made later join; other classes do not.
  const int r3 = make("r3", "reflector");
  make("S2", "source");
  EXPECT_EQ(numbers(om_entry(s)->to_list), (std::vector<int>{r3, p, r2, r1}));

  // r2 is also named explicitly by r1: deleting it leaves a ghost without the marked node.
  ref(r1, refl_parts, "r2");
  EXPECT_EQ(om_del(r2), 0);
  EXPECT_EQ(om_get_no("r2", ghost), -1);
  EXPECT_EQ(numbers(om_entry(r2)->from_list), std::vector<int>{r1});
  // r3 is named only through "all": deleting it frees its entry.
  EXPECT_EQ(om_del(r3), 0);
  EXPECT_FALSE(om_object_checkedin(r3));
  EXPECT_EQ(numbers(om_entry(s)->to_list), (std::vector<int>{p, r1}));

  // Setting the attribute to one name ends the class-wide reference.
  ref(s, src_all, "r1");
  EXPECT_TRUE(om_ref_to_all_list().empty());
  make("r4", "reflector");
  EXPECT_EQ(numbers(om_entry(s)->to_list), std::vector<int>{r1});
  EXPECT_FALSE(om_entry(s)->to_list[0].mark);
}

TEST_F(ObjRefs, OnlyAllOrALLOnATargetAllAttributeIsClassWide) {
  const int s = make("S", "source");
  const int a = make("A", "reflector");
  ref(s, src_all, "All");  // another spelling is a name
  int n = 0;
  EXPECT_EQ(om_get_no("All", n), -1);
  EXPECT_EQ(cls_of(n), "scatterer");
  EXPECT_TRUE(om_ref_to_all_list().empty());
  om_del_obj_reference(s, src_all, n);  // frees the ghost "All"
  EXPECT_EQ(om_get_no("all", n), 1);
  ref(a, refl_cs, "all");  // not a target-all attribute
  EXPECT_EQ(om_get_no("all", n), -1);
  EXPECT_EQ(cls_of(n), "coor_sys");
  EXPECT_TRUE(om_ref_to_all_list().empty());
}

TEST_F(ObjRefs, DeletingTheReferrerEndsItsClassWideReference) {
  const int s = make("S", "source");
  ref(s, src_all, "all");
  EXPECT_EQ(om_del(s), 0);
  EXPECT_TRUE(om_ref_to_all_list().empty());
  const int r = make("r", "reflector");
  EXPECT_TRUE(om_entry(r)->from_list.empty());
}

TEST_F(ObjRefs, FreshRegistryForgetsClassWideReferences) {
  const int s = make("S", "source");
  ref(s, src_all, "all");
  om_initialize_base();
  // The next object takes the old referrer's number; it must not inherit its "all".
  EXPECT_EQ(make("T", "source"), s);
  const int r = make("r", "reflector");
  EXPECT_TRUE(om_entry(s)->to_list.empty());
  EXPECT_TRUE(om_entry(r)->from_list.empty());
  EXPECT_TRUE(om_ref_to_all_list().empty());
}

TEST_F(ObjRefs, RefusedReferences) {
  const int a = make("A", "reflector");
  struct Row { int attribute; const char* name; int status; const char* message; };
  const Row rows[] = {
      {refl_parts, "a", 1, "Object a illegal SELF-REFERENCE!"},
      {refl_title, "x", 0, "Object A illegal reference to x"},
  };
  for (const Row& r : rows) {
    core::kal_lsi_fatal_remove();
    Terminal term;
    bool legal = true;
    EXPECT_EQ(om_set_reference(a, r.attribute, r.name, legal), r.status) << r.name;
    EXPECT_FALSE(legal) << r.name;
    EXPECT_NE(term.text().find(r.message), std::string::npos) << term.text();
    EXPECT_TRUE(om_entry(a)->to_list.empty());
    EXPECT_EQ(om_max_obj_index(), a);
  }
  // A ghost referrer records nothing; a missing one fails.
  int g = 0;
  om_new("ghost", "reflector", kStateGhost, g);
  bool legal = true;
  EXPECT_EQ(om_set_reference(g, refl_cs, "cs", legal), 0);
  EXPECT_FALSE(legal);
  EXPECT_EQ(om_set_reference(99, refl_cs, "cs", legal), 1);
  EXPECT_EQ(om_max_obj_index(), g);
}

TEST_F(ObjRefs, NumericAttributeNamesARealVariable) {
  const int a = make("A", "reflector");
  ref(a, refl_focal, "f_var");
  int v = 0;
  EXPECT_EQ(om_get_no("f_var", v), -1);
  EXPECT_EQ(cls_of(v), "real_variable");
}

TEST_F(ObjRefs, DepthLimitsOfUpdateTimesAndCompleteness) {
  std::vector<int> s(31);
  for (int i = 1; i <= 30; ++i) s[i] = make("s" + std::to_string(i), "source");
  for (int i = 1; i < 30; ++i) ref(s[i], src_next, "s" + std::to_string(i + 1));
  for (int i = 1; i <= 30; ++i) om_set_complete(s[i], true);

  ASSERT_EQ(om_set_updtime(s[22]), 0);  // 21 references away from s1
  const int t22 = om_vexil_time();
  int own = 0, refs = 0;
  ASSERT_EQ(om_get_updtime_r(s[1], own, refs), 0);
  EXPECT_EQ(refs, t22);
  ASSERT_EQ(om_set_updtime(s[23]), 0);  // 22 away: not reached
  ASSERT_EQ(om_get_updtime_r(s[1], own, refs), 0);
  EXPECT_EQ(refs, t22);
  ASSERT_EQ(om_get_updtime_r(s[2], own, refs), 0);
  EXPECT_EQ(refs, om_vexil_time());

  bool complete = false;
  om_set_complete(s[22], false);  // 21 away: not looked at
  EXPECT_EQ(om_is_complete_recursive(s[1], complete), 0);
  EXPECT_TRUE(complete);
  om_set_complete(s[21], false);  // 20 away: its own flag counts
  EXPECT_EQ(om_is_complete_recursive(s[1], complete), 0);
  EXPECT_FALSE(complete);
}

// Each source refers to the next three: a walk of 20 levels would follow 3^20
// paths (it did not end); every walk still reaches exactly the entries within
// 20 references, also those first met on a longer path.
TEST_F(ObjRefs, WalksOverNetsOfReferencesEndQuicklyWithTheirDepthLimit) {
  const int n = 64;
  std::vector<int> s(n + 1);
  for (int i = 1; i <= n; ++i) s[i] = make("s" + std::to_string(i), "source");
  for (int i = 1; i <= n; ++i) {
    bool first = true;
    for (int step = 3; step >= 1; --step) {  // newest first: the walk tries +1 first
      if (i + step > n) continue;
      ref(s[i], src_next, "s" + std::to_string(i + step), !first);
      first = false;
    }
    om_set_complete(s[i], true);
  }
  const auto started = std::chrono::steady_clock::now();
  bool complete = false;
  om_set_complete(s[62], false);  // 21 references from s1 at the least
  EXPECT_EQ(om_is_complete_recursive(s[1], complete), 0);
  EXPECT_TRUE(complete);
  om_set_complete(s[61], false);  // 20 references: its own flag counts
  EXPECT_EQ(om_is_complete_recursive(s[1], complete), 0);
  EXPECT_FALSE(complete);
  ASSERT_EQ(om_set_updtime(s[62]), 0);  // 21 references: the update walk reads that far
  int own = 0, refs = 0;
  ASSERT_EQ(om_get_updtime_r(s[1], own, refs), 0);
  EXPECT_EQ(refs, om_vexil_time());
  int missing = -1;
  om_referenced_exists(s[1], missing);
  EXPECT_EQ(missing, 0);
  bool flag = true;
  om_is_referenced_by(s[n], s[1], flag);
  EXPECT_FALSE(flag);  // 21 levels up
  om_is_referenced_by(s[n - 3], s[1], flag);
  EXPECT_TRUE(flag);
  std::string command;
  om_in_computation(s[n], flag, command);
  EXPECT_FALSE(flag);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_LT(seconds, 1.0);  // milliseconds; 3^20 visits would take hours
}

// A ring of 100 000 entries is found without running out of call stack.
TEST_F(ObjRefs, LongRingIsFoundWithoutRecursion) {
  const int n = 100000;
  std::vector<int> c(n);
  for (int i = 0; i < n; ++i) c[i] = make("c" + std::to_string(i), "coor_sys");
  for (int i = 0; i < n; ++i) ref(c[i], cs_base, "c" + std::to_string((i + 1) % n));
  Terminal term;
  bool ring = false;
  om_check_for_ring_ref(c[0], ring);
  EXPECT_TRUE(ring);
  core::kal_lsi_fatal_remove();
  om_del_obj_reference(c[n - 1], cs_base, c[0]);  // now a chain
  om_check_for_ring_ref(c[0], ring);
  EXPECT_FALSE(ring);
}

TEST_F(ObjRefs, IncompleteOrMissingReferences) {
  const int a = make("A", "reflector");
  const int b = make("B", "coor_sys");
  ref(a, refl_cs, "B");
  ref(b, cs_base, "C");
  int c = 0;
  om_get_no("C", c);
  om_set_complete(a, true);
  om_set_complete(b, true);
  bool complete = true;
  EXPECT_EQ(om_is_complete_recursive(a, complete), 1);  // C is not created
  EXPECT_FALSE(complete);
  int missing = -1;
  om_referenced_exists(a, missing);
  EXPECT_EQ(missing, c);
  om_referenced_exists(c, missing);
  EXPECT_EQ(missing, 0);
}

TEST_F(ObjRefs, CheckChangeReportsAChangeOnce) {
  const int b = make("B", "coor_sys");
  const int a = make("A", "reflector");
  ref(a, refl_cs, "B");
  struct Step { int stamp; bool changed; };
  const Step steps[] = {{0, false}, {b, true}, {0, false}, {0, false}, {a, true}, {0, false},
                        {b, true}};
  for (const Step& st : steps) {
    if (st.stamp != 0) {
      ASSERT_EQ(om_set_updtime(st.stamp), 0);
    }
    bool changed = !st.changed;
    EXPECT_EQ(om_check_change(a, changed), 0);
    EXPECT_EQ(changed, st.changed) << "after stamping " << st.stamp;
  }
  bool changed = false;
  const int now = om_vexil_time();
  EXPECT_EQ(om_changed_since(a, now - 1, changed), 0);
  EXPECT_TRUE(changed);  // B was stamped last
  EXPECT_EQ(om_changed_since2(a, now - 1, changed), 0);
  EXPECT_FALSE(changed);
  int ghost = 0;
  om_new("g", "reflector", kStateGhost, ghost);
  EXPECT_EQ(om_check_change(ghost, changed), 1);
}

TEST_F(ObjRefs, RingsAreFound) {
  const int c1 = make("C1", "coor_sys");
  const int c2 = make("C2", "coor_sys");
  const int c3 = make("C3", "coor_sys");
  ref(c1, cs_base, "C2");
  ref(c2, cs_base, "C1");
  ref(c3, cs_base, "C1");  // leads into the ring, not back to C3
  struct Row { int object; const char* name; bool by_name; bool ring; const char* message; };
  const Row rows[] = {
      {c1, "", false, true, "Illegal ring of references: Object is incomplete!"},
      {0, "c2", true, true, "Illegal ring of references includes object c2"},
      {c3, "", false, false, ""},
      {0, " ", true, false, ""},
      {0, "nobody", true, false, ""},
  };
  for (const Row& r : rows) {
    core::kal_lsi_fatal_remove();
    Terminal term;
    bool ring = !r.ring;
    if (r.by_name)
      om_check_for_ring_ref(r.object, ring, r.name);
    else
      om_check_for_ring_ref(r.object, ring);
    EXPECT_EQ(ring, r.ring) << r.object << r.name;
    const std::string out = term.text();
    if (r.ring) {
      EXPECT_NE(out.find(r.message), std::string::npos) << out;
    } else {
      EXPECT_EQ(out.find("ring"), std::string::npos) << out;
    }
  }
  core::kal_lsi_fatal_remove();
  Terminal term;
  bool ring = false;
  om_check_for_ring_ref(c1, ring);
  EXPECT_NE(term.text().find("Message from object C1:"), std::string::npos) << term.text();
}

TEST_F(ObjRefs, UsersOfAnObject) {
  static std::vector<int> active;
  active = {7};
  FnciHooks hooks;
  hooks.is_active = [](int command) {
    return std::find(active.begin(), active.end(), command) != active.end();
  };
  hooks.get_name = [](int command, std::string& name) { name = "Cmd_" + std::to_string(command); };
  om_set_fnci_hooks(hooks);

  const int cs = make("cs", "coor_sys");
  const int a = make("A", "reflector");
  const int s = make("S", "source");
  ref(a, refl_cs, "cs");
  ref(s, src_main, "A");
  // Stored command 7 refers to S, stored command 3 to cs itself.
  ASSERT_EQ(om_set_from_list(s, 7, "source", 'F', src_next), 0);
  ASSERT_EQ(om_set_from_list(cs, 3, "coor_sys", 'F', cs_base), 0);
  EXPECT_EQ(om_set_from_list(cs, 3, "coor_sys", 'F', cs_base), 1);

  bool flag = false;
  std::string name;
  om_in_computation(cs, flag, name);
  EXPECT_TRUE(flag);
  EXPECT_EQ(name, "Cmd_7");
  active = {};
  om_in_computation(cs, flag, name);
  EXPECT_FALSE(flag);
  EXPECT_EQ(name, "");

  om_used_by_function(cs, "cmd_3", flag);
  EXPECT_TRUE(flag);
  om_used_by_function(cs, "Cmd_7", flag);
  EXPECT_TRUE(flag);
  om_used_by_function(a, "Cmd_3", flag);
  EXPECT_FALSE(flag);

  om_is_referenced_by(cs, s, flag);
  EXPECT_TRUE(flag);
  om_is_referenced_by(s, cs, flag);
  EXPECT_FALSE(flag);
  om_referenced_by_class(cs, "scatterer", flag);
  EXPECT_TRUE(flag);
  om_referenced_by_class(cs, "source", flag);
  EXPECT_FALSE(flag);  // S refers to cs only through A

  EXPECT_EQ(om_update_fromlist(cs, 3, 4, cs_base, 'F'), 0);
  EXPECT_EQ(om_update_fromlist(cs, 3, 4, cs_base, 'F'), 1);
  om_used_by_function(cs, "cmd_4", flag);
  EXPECT_TRUE(flag);
}

TEST_F(ObjRefs, ListOperations) {
  RefList list;
  EXPECT_EQ(om_list_insert(list, 1, "a", 'O', 10), 0);
  EXPECT_EQ(om_list_insert(list, 2, "b", 'F', 10, true), 0);
  EXPECT_EQ(om_list_insert(list, 1, "other", 'O', 10), 1);  // same number, kind, attribute
  EXPECT_EQ(om_list_insert(list, 1, "a", 'F', 10), 0);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].number, 1);
  EXPECT_EQ(list[0].kind, 'F');
  int number = 0, attribute = 0;
  char kind = ' ';
  EXPECT_TRUE(om_list_mref_search(list, number, kind, attribute));
  EXPECT_EQ(number, 2);
  EXPECT_TRUE(om_list_search(list, 2, "b", 'F', 10, true));
  EXPECT_FALSE(om_list_search(list, 1, "a", 'O', 10, true));
  EXPECT_TRUE(om_list_search(list, 1, "a", 'O', 10, false));
  EXPECT_EQ(om_list_update_class(list, 1, 'O', 10, "zzz", "c"), 1);
  EXPECT_EQ(om_list_update_class(list, 1, 'O', 10, "a", "c"), 0);
  EXPECT_EQ(list[2].cls, "c");
  EXPECT_EQ(om_list_delete(list, 2, 'F', 10), 0);
  EXPECT_EQ(om_list_delete(list, 2, 'F', 10), 1);
  {
    Terminal term;
    core::kal_lsi_block("TEST", "MESSAGE", "refs", "start");
    EXPECT_EQ(om_list_write(list), 0);
    core::kal_lsi_block(" ", " ", "end", "flush");
    const std::string out = term.text();
    EXPECT_NE(out.find("1 c" + std::string(31, ' ') + " O"),
              std::string::npos)
        << out;
  }
  om_list_kill(list);
  EXPECT_TRUE(list.empty());
  Terminal term;
  core::kal_lsi_block("TEST", "MESSAGE", "refs", "start");
  EXPECT_EQ(om_list_write(list), 1);
  core::kal_lsi_block(" ", " ", "end", "flush");
  EXPECT_NE(term.text().find("No references found!"), std::string::npos);
}

// The list as the reference semantics give it: a vector, newest first, every
// operation a walk from the head.
struct PlainList {
  std::vector<RefNode> nodes;
  int find(int number, char kind, int attribute) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].number == number && nodes[i].kind == kind && nodes[i].attribute == attribute)
        return static_cast<int>(i);
    return -1;
  }
  int insert(int number, const std::string& cls, char kind, int attribute, bool mark) {
    if (find(number, kind, attribute) >= 0) return 1;
    nodes.insert(nodes.begin(), RefNode{number, cls, kind, attribute, mark});
    return 0;
  }
  int remove(int number, char kind, int attribute) {
    const int i = find(number, kind, attribute);
    if (i < 0) return 1;
    nodes.erase(nodes.begin() + i);
    return 0;
  }
};

bool same_nodes(const RefList& list, const PlainList& plain, std::string& why) {
  if (list.size() != plain.nodes.size()) {
    why = "size " + std::to_string(list.size()) + " != " + std::to_string(plain.nodes.size());
    return false;
  }
  std::size_t i = 0;
  for (const RefNode& r : list) {
    const RefNode& p = plain.nodes[i];
    if (r.number != p.number || r.cls != p.cls || r.kind != p.kind || r.attribute != p.attribute ||
        r.mark != p.mark) {
      why = "walk differs at " + std::to_string(i);
      return false;
    }
    ++i;
  }
  for (i = 0; i < plain.nodes.size(); ++i)
    if (list[i].number != plain.nodes[i].number || list[i].kind != plain.nodes[i].kind) {
      why = "element " + std::to_string(i) + " differs";
      return false;
    }
  return true;
}

// Long lists (an object referred to by many) find their duplicates and the
// nodes to remove without a walk; order and answers stay those of a list walked
// from the head. Random inserts (many of them duplicates), deletes, class
// changes and finds, on lists that grow to hundreds of nodes, shrink to a few
// and grow again, are checked against the plain list after every step.
TEST_F(ObjRefs, LongListsKeepOrderAndAnswersOfAWalkedList) {
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    RefList list;
    PlainList plain;
    int keys = 400;  // referrers 1..keys, two kinds, two attributes
    for (int step = 0; step < 6000; ++step) {
      if (step % 2000 == 1500) keys = 12;  // a phase in which most nodes go
      if (step % 2000 == 0) keys = 400;
      const int number = static_cast<int>(random() % static_cast<unsigned>(keys)) + 1;
      const char kind = random() % 4 == 0 ? 'F' : 'O';
      const int attribute = random() % 3 == 0 ? 9999 : 17;
      const unsigned op = random() % 10;
      const std::string cls = "class_" + std::to_string(step % 7);
      SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
      if (op < (keys > 100 ? 6u : 3u)) {
        const bool mark = random() % 2 == 0;
        ASSERT_EQ(om_list_insert(list, number, cls, kind, attribute, mark),
                  plain.insert(number, cls, kind, attribute, mark));
      } else if (op < 9) {
        ASSERT_EQ(om_list_delete(list, number, kind, attribute),
                  plain.remove(number, kind, attribute));
      } else {
        const int i = plain.find(number, kind, attribute);
        const std::string old = i >= 0 ? plain.nodes[static_cast<std::size_t>(i)].cls : "none";
        ASSERT_EQ(om_list_update_class(list, number, kind, attribute, old, cls), i >= 0 ? 0 : 1);
        if (i >= 0) plain.nodes[static_cast<std::size_t>(i)].cls = cls;
      }
      int node = 0, previous = 0;
      const int expected = plain.find(number, kind, attribute);
      ASSERT_EQ(om_list_find(list, number, kind, attribute, node, previous), expected >= 0);
      ASSERT_EQ(node, expected);
      ASSERT_EQ(previous, expected > 0 ? expected - 1 : -1);
      std::string why;
      if (step % 50 == 0 || list.size() < 20) ASSERT_TRUE(same_nodes(list, plain, why)) << why;
    }
    std::string why;
    ASSERT_TRUE(same_nodes(list, plain, why)) << why;
    // The walk with a position held by the caller reads the same nodes.
    int number = 0, attribute = 0, position = 0, end = 0;
    std::string cls;
    char kind = ' ';
    for (std::size_t i = 0; i <= plain.nodes.size(); ++i) {
      om_list_nextinfo2(list, i == 0, number, cls, kind, attribute, position, end);
      if (i == plain.nodes.size()) {
        EXPECT_EQ(end, 1);
      } else {
        ASSERT_EQ(end, 0);
        EXPECT_EQ(number, plain.nodes[i].number);
      }
    }
  }
}

// Erasing through an iterator, and removing by a condition, as the stored-command
// table and the class-wide list do: the walk goes on with the next node, also
// when the head goes with holes below it.
TEST_F(ObjRefs, ErasedNodesLeaveTheOthersInOrder) {
  for (int length : {5, 30}) {  // walked and indexed lists
    RefList list;
    for (int n = 1; n <= length; ++n) list.push_front(RefNode{n, "c", 'O', 7, false});
    ASSERT_EQ(om_list_delete(list, length - 1, 'O', 7), 0);  // a hole below the head
    auto next = list.erase(list.begin());                     // the head, length
    ASSERT_NE(next, list.end());
    EXPECT_EQ(next->number, length - 2);
    next = list.erase(next);
    ASSERT_NE(next, list.end());
    EXPECT_EQ(next->number, length - 3);
    EXPECT_EQ(list.front().number, length - 3);
    EXPECT_EQ(list.remove_if([](const RefNode& r) { return r.number % 2 == 0; }),
              static_cast<std::size_t>((length - 3) / 2));
    std::vector<int> expected;
    for (int n = length - 3; n >= 1; --n)
      if (n % 2 != 0) expected.push_back(n);
    EXPECT_EQ(numbers(list), expected);
    EXPECT_EQ(list.size(), expected.size());
    // Every node is found again; removed ones are not.
    for (int n = 1; n <= length; ++n) {
      const bool kept = std::find(expected.begin(), expected.end(), n) != expected.end();
      EXPECT_EQ(list.find(n, 'O', 7) != list.end(), kept) << n;
      EXPECT_EQ(om_list_insert(list, n, "c", 'O', 7), kept ? 1 : 0) << n;
    }
    EXPECT_EQ(list.front().number, length);
    // A copy (the walks over a list that may change take one) reads and finds the same.
    RefList copy = list;
    EXPECT_EQ(numbers(copy), numbers(list));
    for (int n = 1; n <= length; ++n) EXPECT_EQ(om_list_insert(copy, n, "c", 'O', 7), 1) << n;
    EXPECT_EQ(om_list_delete(copy, 1, 'O', 7), 0);
    EXPECT_NE(list.find(1, 'O', 7), list.end());
    while (!list.empty()) list.erase(list.begin());
    EXPECT_EQ(list.begin(), list.end());
  }
}

// Renumbering the referrers of a long FROM list (the stored commands are
// reordered) may give two nodes one number while it runs; afterwards finds,
// duplicates and removals go by the new numbers.
TEST_F(ObjRefs, RenumberedLongListFindsByTheNewNumbers) {
  const int cs = make("CS", "coor_sys");
  constexpr int kCommands = 40;
  for (int c = 1; c <= kCommands; ++c)
    ASSERT_EQ(om_set_from_list(cs, c, "coor_sys", 'F', cs_base), 0);
  // 1 -> 2 -> 3 ... -> 40 -> 1, one node at a time, as a reorder does.
  ASSERT_EQ(om_update_fromlist(cs, kCommands, 0, cs_base, 'F'), 0);
  for (int c = kCommands - 1; c >= 1; --c)
    ASSERT_EQ(om_update_fromlist(cs, c, c + 1, cs_base, 'F'), 0) << c;
  ASSERT_EQ(om_update_fromlist(cs, 0, 1, cs_base, 'F'), 0);
  const RefList& from = om_entry(cs)->from_list;
  // Newest first: the node inserted for command 40 now carries 1, that of 1 carries 2.
  std::vector<int> expected;
  expected.push_back(1);
  for (int c = kCommands - 1; c >= 1; --c) expected.push_back(c + 1);
  EXPECT_EQ(numbers(from), expected);
  for (int c = 1; c <= kCommands; ++c)
    EXPECT_EQ(om_set_from_list(cs, c, "coor_sys", 'F', cs_base), 1) << c;  // all still there
  EXPECT_EQ(om_set_from_list(cs, kCommands + 1, "coor_sys", 'F', cs_base), 0);
  EXPECT_EQ(om_list_delete(om_entry(cs)->from_list, 2, 'F', cs_base), 0);
  EXPECT_EQ(om_list_delete(om_entry(cs)->from_list, 2, 'F', cs_base), 1);
  EXPECT_EQ(om_entry(cs)->from_list.size(), static_cast<std::size_t>(kCommands));
}

// Many objects referring to one: the target's FROM list is newest first; setting
// a referrer's reference again records its node anew at the head; deleting referrers
// (oldest, newest, every third) leaves the others in their order, and the
// target, deleted last, is freed.
TEST_F(ObjRefs, ManyReferrersOfOneObjectKeepTheirOrder) {
  const int g = make("G", "coor_sys");
  constexpr int kReferrers = 60;
  std::vector<int> referrers;
  for (int i = 0; i < kReferrers; ++i) {
    referrers.push_back(make("R" + std::to_string(i), "coor_sys"));
    ref(referrers.back(), cs_base, "G");
  }
  std::vector<int> expected(referrers.rbegin(), referrers.rend());
  EXPECT_EQ(numbers(om_entry(g)->from_list), expected);
  // Set again with another target and back: the node leaves and heads the list.
  const int r7 = referrers[7];
  make("H", "coor_sys");
  ref(r7, cs_base, "H");
  ref(r7, cs_base, "G");
  expected.erase(std::find(expected.begin(), expected.end(), r7));
  expected.insert(expected.begin(), r7);
  EXPECT_EQ(numbers(om_entry(g)->from_list), expected);
  // Named again: the head stays, any other node is recorded anew at the head.
  ref(r7, cs_base, "G");
  EXPECT_EQ(numbers(om_entry(g)->from_list), expected);
  ref(referrers[20], cs_base, "G");
  expected.erase(std::find(expected.begin(), expected.end(), referrers[20]));
  expected.insert(expected.begin(), referrers[20]);
  EXPECT_EQ(numbers(om_entry(g)->from_list), expected);
  std::vector<int> gone = {referrers.front(), referrers.back()};
  for (int i = 1; i < kReferrers - 1; i += 3) gone.push_back(referrers[static_cast<std::size_t>(i)]);
  for (int n : gone) {
    ASSERT_EQ(om_del(n), 0);
    expected.erase(std::find(expected.begin(), expected.end(), n));
    ASSERT_EQ(numbers(om_entry(g)->from_list), expected) << n;
  }
  for (int n : expected) {
    int target = 0;
    EXPECT_EQ(om_get_toreference(n, cs_base, target), 0);
    EXPECT_EQ(target, g);
  }
  for (int n : std::vector<int>(expected)) ASSERT_EQ(om_del(n), 0);
  EXPECT_TRUE(om_entry(g)->from_list.empty());
  ASSERT_EQ(om_del(g), 0);
  EXPECT_FALSE(om_object_checkedin(g));
}

// The class a ghost keeps while its referrers go: the most derived class among
// the FROM nodes, newest first, each node of a class derived from the current
// class taking its place. Lists of mixed classes (a chain of derived classes,
// unrelated classes whose answer depends on the order, the name-only class),
// long and short, with nodes removed oldest first, newest first and at random,
// against that walk done here node by node.
TEST_F(ObjRefs, MostDerivedClassAgreesWithAWalkOverTheNodes) {
  struct Case {
    const char* what;
    std::vector<std::string> classes;  // drawn from at random for each node
    int nodes;
  };
  const Case cases[] = {
      {"one class", {"coor_sys"}, 40},
      {"a chain of derived classes", {"scatterer", "reflector", "big_reflector"}, 40},
      {"unrelated classes", {"coor_sys", "scatterer", "source", "reflector"}, 40},
      {"with the name-only class", {"unknown", "coor_sys", "coor_sys_euler"}, 40},
      {"every class, short", {"coor_sys", "coor_sys_euler", "scatterer", "reflector",
                              "big_reflector", "source", "unknown"}, 6},
      {"every class, long", {"coor_sys", "coor_sys_euler", "scatterer", "reflector",
                             "big_reflector", "source", "unknown"}, 60},
  };
  enum Order { kOldestFirst, kNewestFirst, kRandom };
  auto walk = [](const RefList& from) {
    std::string current = from.front().cls;
    for (const RefNode& r : from)
      if (r.cls != current && om_class_derives(r.cls, current)) current = r.cls;
    return current;
  };
  std::mt19937 random(4);
  int target_no = 0;
  for (const Case& c : cases) {
    for (const Order order : {kOldestFirst, kNewestFirst, kRandom}) {
      SCOPED_TRACE(std::string(c.what) + ", order " + std::to_string(order));
      const int t = make("T" + std::to_string(++target_no), "coor_sys");
      std::vector<int> referrers;
      for (int i = 1; i <= c.nodes; ++i) {
        const std::string& cls = c.classes[random() % c.classes.size()];
        ASSERT_EQ(om_set_from_list(t, i, cls, 'O', cs_base), 0);
        referrers.push_back(i);
        if (i % 10 == 0) {  // asked while the list grows, too
          std::string most;
          om_find_most_sub_ref(t, most);
          ASSERT_EQ(most, walk(om_entry(t)->from_list));
        }
      }
      if (order == kNewestFirst) std::reverse(referrers.begin(), referrers.end());
      if (order == kRandom) std::shuffle(referrers.begin(), referrers.end(), random);
      for (int r : referrers) {
        const RefList& from = om_entry(t)->from_list;
        std::string most;
        om_find_most_sub_ref(t, most);
        ASSERT_EQ(most, walk(from)) << "before removing " << r;
        // Now and then a node changes its class, as a narrowed ghost's do.
        if (r % 7 == 0) {
          RefList& list = om_entry(t)->from_list;
          list.set_class(list.find(r, 'O', cs_base),
                         c.classes[random() % c.classes.size()]);
          om_find_most_sub_ref(t, most);
          ASSERT_EQ(most, walk(from)) << "after a class change of " << r;
        }
        ASSERT_EQ(om_list_delete(om_entry(t)->from_list, r, 'O', cs_base), 0);
      }
      std::string most = "x";
      om_find_most_sub_ref(t, most);
      EXPECT_EQ(most, "");
    }
  }
}

// A ghost referred to by thousands of objects, its referrers deleted one by
// one (in the order of the table, the reverse, and at random): its class stays
// the referrers' class, and finding it again after each delete looks at a few
// nodes, not at every referrer that is left.
TEST_F(ObjRefs, DeletingTheReferrersOfAGhostDoesNotWalkTheRestEachTime) {
  constexpr int kReferrers = 3000;
  std::mt19937 random(89);
  for (int order = 0; order < 3; ++order) {
    SCOPED_TRACE(order);
    const int g = make("G" + std::to_string(order), "coor_sys");
    std::vector<int> referrers;
    for (int i = 0; i < kReferrers; ++i) {
      referrers.push_back(make("R" + std::to_string(order) + "_" + std::to_string(i),
                               i % 2 == 0 ? "coor_sys" : "coor_sys_euler"));
      ref(referrers.back(), cs_base, "G" + std::to_string(order));
    }
    const long long before = om_most_sub_ref_visits();
    ASSERT_EQ(om_del(g), 0);
    ASSERT_FALSE(om_object_exists(g));
    ASSERT_TRUE(om_object_checkedin(g));
    if (order == 1) std::reverse(referrers.begin(), referrers.end());
    if (order == 2) std::shuffle(referrers.begin(), referrers.end(), random);
    for (std::size_t i = 0; i < referrers.size(); ++i) {
      ASSERT_EQ(om_del(referrers[i]), 0);
      if (i + 1 < referrers.size()) {
        ASSERT_TRUE(om_object_checkedin(g)) << i;
        ASSERT_EQ(cls_of(g), "coor_sys") << i;
      }
    }
    EXPECT_FALSE(om_object_checkedin(g));  // the last referrer freed it
    // A walk per delete would look at kReferrers^2 / 2 nodes; the classes are
    // learnt once and kept (and learnt again at the few compactions).
    EXPECT_LT(om_most_sub_ref_visits() - before, 8LL * kReferrers);
  }
}

}  // namespace
}  // namespace vexil::objman
