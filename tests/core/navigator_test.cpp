// The project navigator over a fake registry: the linked list's order rules,
// the decoding of the front end's class table (renames, drops, command
// branches, malformed tables), the class-table file, the tree records byte for
// byte, the open/closed state table, and random tables decoded within bounds.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <unistd.h>

#include "core/cps.hpp"
#include "core/navigator.hpp"
#include "core/navigator_class_list.hpp"
#include "core/navigator_linked_list.hpp"
#include "core/navigator_obj_list.hpp"
#include "core/navigator_ocstatus_table.hpp"
#include "core/navigator_registry.hpp"
#include "core/run_state.hpp"
#include "lsi_capture.hpp"

namespace vexil::core {
namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// ---- the fake registry -------------------------------------------------------------

struct FakeObject {
  // The defaults describe an ordinary object, created, complete and implemented, so a test spells
  // out only what differs.
  std::string name, cls;
  int exists = 0;  // 0 created, -1 ghost
  bool complete = true;
  int status = 2;  // status word: below 2 for classes the kernel does not implement
};
struct FakeCommand {
  // The word is the function that a command runs and the name is its own label. The tree lists the
  // label below the word, in the active or the inactive branch.
  std::string name, word;
  bool active = true;
};
struct FakeProject {
  // Ordered maps, because the highest index is read from the last key. Indices may have gaps, as
  // in a registry with deleted objects.
  std::map<int, FakeObject> objects;
  std::map<int, FakeCommand> commands;
  std::vector<std::string> functions;
  std::vector<std::string> files;  // paths of data files in use
  std::map<std::string, std::string> parents;  // class -> parent class
};
// The callbacks below capture nothing and read this global, so a test can change the project after
// the registry has been set and the next request sees the change.
FakeProject project;
std::string cursor;  // the class-definition cursor of the fake

// Builds the callbacks through which the navigator sees a project. The object look-ups share one
// convention: 1 means there is no such object, 0 an existing one and -1 a ghost, whose name and
// class are still filled in. A caller that treated every non-zero result as missing would lose the
// ghosts.
NavigatorRegistry fake_registry() {
  NavigatorRegistry r;
  // An empty project gives 0; indices start at 1 in these tests.
  r.max_obj_index = [] { return project.objects.empty() ? 0 : project.objects.rbegin()->first; };
  r.get_status = [](int n, int& w) {  // the registry's existence status, as for every look-up
    if (!project.objects.count(n)) return 1;
    w = project.objects[n].status;
    return project.objects[n].exists;
  };
  r.get_name = [](int n, std::string& name) {
    if (!project.objects.count(n)) return 1;
    name = project.objects[n].name;
    return project.objects[n].exists;
  };
  r.get_class = [](int n, std::string& cls) {
    if (!project.objects.count(n)) return 1;
    cls = project.objects[n].cls;
    return project.objects[n].exists;
  };
  r.is_complete = [](int n, bool& c) {
    // Indexing the map would insert a default object for an unknown number and so could raise the
    // highest index. This relies on being called for existing objects.
    c = project.objects[n].complete;
    return 0;
  };
  r.find_class = [](const std::string& cls) {
    // The cursor moves even when the class is unknown; goto_parent then finds no parent and stops.
    cursor = cls;
    return project.parents.count(cls) > 0 || cls == "object";
  };
  // Climbs one class per call and reports false at the top. From "tabulated_rim" the calls give
  // "rim", then "object", then false.
  r.goto_parent = [](std::string& parent) {
    if (!project.parents.count(cursor)) return false;
    parent = cursor = project.parents[cursor];
    return true;
  };
  r.all_functions = [](int& n, std::vector<std::string>& w) {
    w = project.functions;
    n = static_cast<int>(w.size());
  };
  r.max_fnci_index = [] { return project.commands.empty() ? 0 : project.commands.rbegin()->first; };
  r.get_fnci_class = [](int c, std::string& w) {
    if (!project.commands.count(c)) return 1;
    w = project.commands[c].word;
    return 0;
  };
  r.get_fnci_name = [](int c, std::string& n) {
    if (!project.commands.count(c)) return 1;
    n = project.commands[c].name;
    return 0;
  };
  // An unknown index counts as inactive, because count is tested before the map is indexed.
  r.fnci_is_active = [](int c) { return project.commands.count(c) && project.commands[c].active; };
  r.files_used = [](int& n, std::string& items) {
    n = static_cast<int>(project.files.size());
    items.clear();
    // The file list is one long string of fixed records, 132 characters for the owner and 200 for
    // the path, so the second path starts at 332 + 132 = 464.
    for (const std::string& f : project.files) items += fixed_text("owner", 132) + fixed_text(f, 200);
  };
  return r;
}

// ---- the front end's class table ---------------------------------------------------

std::string real(double v) {
  std::string b(8, '\0');
  std::memcpy(b.data(), &v, 8);
  return b;
}
struct TableEntry {
  std::string name;
  // The number of entries directly below this one. They follow it in the message, each with its
  // own sub-entries behind it, so the nesting is given by the counts alone.
  int subs;
};
// One table entry: name length, name, hint length, hint, sub-entry count. An entry named "rim"
// takes 8 + 3 + 8 + 4 + 8 = 31 bytes. The 4 has to match the length of "hint".
std::string entry_bytes(const TableEntry& e) {
  return real(static_cast<double>(e.name.size())) + e.name + real(4) + "hint" + real(e.subs);
}
// The command word fills the first 132 characters, so the branch count starts at byte 132 and the
// first entry at byte 140.
std::string table_message(int branches, const std::vector<TableEntry>& entries) {
  std::string m = fixed_text("set_navigator", 132) + real(branches);
  for (const TableEntry& e : entries) m += entry_bytes(e);
  return m;
}

// One element as the tree answer sends it.
struct Element {
  std::string text, key;
  int children;
};
// Builds the expected answer to a tree request: the number of top branches, then for each element
// its text, its key and its child count, with lengths before both texts. The elements are listed
// depth first.
std::string tree_bytes(int branches, const std::vector<Element>& elements) {
  std::string b = real(branches);
  for (const Element& e : elements)
    b += real(static_cast<double>(e.text.size())) + e.text + real(static_cast<double>(e.key.size())) +
         e.key + real(e.children);
  return b;
}
std::vector<double> reals(const std::string& bytes) {
  // Rounds down to whole numbers, so up to 7 stray bytes at the end are ignored.
  std::vector<double> v(bytes.size() / 8);
  std::memcpy(v.data(), bytes.data(), v.size() * 8);
  return v;
}

class Navigator : public ::testing::Test {
 protected:
  void SetUp() override {
    // The project is a global shared by all tests, so it has to be emptied before each one.
    project = FakeProject{};
    navigator_clear();
    navigator_registry_set(fake_registry());
    lsi_kob_file_p.clear();
    // In background mode the class table comes from a front end message. The console test switches
    // this off to have the table read from a file.
    lsi_background = true;
  }
  void TearDown() override {
    lsi_background = false;
    navigator_clear();
    // An empty registry takes the place of the callbacks, so a later test cannot reach the fake
    // project by accident.
    navigator_registry_set(NavigatorRegistry{});
    lsi_kob_file_p.clear();
  }
  // Sends one request to the navigator and returns the bytes of its answer. The answer flag is
  // kept in a member, so a test looks at it only when it matters, and each call overwrites it.
  std::string run(const std::string& word, const std::string& state = "") {
    std::string out;
    bool answer = false;
    navigator(word, state, out, answer);
    answered = answer;
    return out;
  }
  // The small model of the worked example.
  void example_model() {
    // A model with one complete and one incomplete object of the same class, one active command,
    // and a listed class, "reflector", that has no objects. The gap between indices 1 and 4 is
    // deliberate input for the scan.
    project.functions = {"get_field"};
    project.objects[1] = {"cs_a", "coor_sys", 0, true};
    project.objects[4] = {"cs_b", "coor_sys", 0, false};
    project.commands[1] = {"run_1", "get_field", true};
    navigator_class_list_set(table_message(1, {{"Geom.Obj.", 2}, {"coor_sys", 0}, {"reflector", 0}}));
  }
  bool answered = false;
  test::LsiCapture capture;
};

// ---- linked list ---------------------------------------------------------------------

ListInfo info(const std::string& text, const std::string& key, int value = 0) {
  ListInfo i;
  new_info_set(text, key, value, i);
  return i;
}
// Joins the element texts in list order, each followed by a blank, so one string comparison checks
// both order and count. The walk borrows the nodes and leaves the list as it was.
std::string texts(const List& list) {
  std::string s;
  for (const ListNode* p = list.get(); p; p = p->next.get()) s += p->info.text + " ";
  return s;
}

TEST(NavigatorList, OrderedInsertionAndRemoval) {
  const std::string asc = "ascending", desc = "anything";
  // Without an order word the list ascends, and any word other than "ascending" makes it descend.
  // Equal keys decide between the two insertions: the plain one puts the newcomer before its
  // equals, the _x one after them.
  struct Case {
    const char* what;
    const std::string* order;
    bool x;  // the _x insertion (after equal keys)
    std::vector<std::pair<std::string, std::string>> inserts;  // text, key
    std::string expected;
  } cases[] = {
      {"into an empty list", nullptr, false, {{"a", "k"}}, "a "},
      {"equal keys: newest first", nullptr, false, {{"a", "b"}, {"b", "b"}, {"c", "a"}}, "c b a "},
      {"equal keys: newest last", nullptr, true, {{"a", "b"}, {"b", "b"}, {"c", "a"}}, "c a b "},
      {"descending word", &desc, false, {{"a", "a"}, {"c", "c"}, {"b", "b"}}, "c b a "},
      {"ASCENDING word", &asc, false, {{"c", "c"}, {"a", "a"}}, "a c "},
      {"keys equal in the first 80", nullptr, true,
       {{"a", std::string(80, 'k') + "z"}, {"b", std::string(80, 'k') + "a"}}, "a b "},
  };
  for (const Case& c : cases) {
    List l;
    for (const auto& [t, k] : c.inserts) {
      if (c.x)
        linked_list_insert_ordered_x(l, info(t, k), c.order);
      else
        linked_list_insert_ordered(l, info(t, k), c.order);
    }
    EXPECT_EQ(texts(l), c.expected) << c.what;
  }
  // Removal: ordered finds the first equal key; _x gives up past the key.
  List l;
  for (const char* k : {"a", "c", "e"}) linked_list_insert_ordered(l, info(k, k));
  bool removed = true;
  // "b" is not in the list. The search passes "a", reaches "c" and gives up, since in an ascending
  // list "b" cannot come later; the list stays whole.
  linked_list_remove_ordered_x(l, info("", "b"), removed);
  EXPECT_FALSE(removed);
  linked_list_remove_ordered(l, info("", "c"), removed);
  EXPECT_TRUE(removed);
  EXPECT_EQ(texts(l), "a e ");
  int n = 0;
  // Reversing also reports the number of elements, here the two left after the removal.
  linked_list_reverse(l, n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(texts(l), "e a ");
  std::ostringstream out;
  const std::string title = "tree  ";
  linked_list_write(l, &title, out);
  // The title loses its trailing blanks. Text and key are each padded to 35 characters with a
  // blank between them, and the value takes three columns.
  EXPECT_EQ(out.str(), "Output of keys in linked list tree\nKey values of elements in list:\n"
                       "-------------------------------\n" +
                           fixed_text("e", 35) + " " + fixed_text("e", 35) + "  0\n" +
                           fixed_text("a", 35) + " " + fixed_text("a", 35) + "  0\n");
  linked_list_kill(l);
  std::ostringstream empty;
  // The title may be null; an empty list gives its own two lines.
  linked_list_write(l, nullptr, empty);
  EXPECT_EQ(empty.str(), "No elements in list!\n--------------------\n");
}

TEST(NavigatorList, LongListReleasedWithoutRecursion) {
  List l;
  // Insertion at the head needs no walk, so a million elements stay cheap to build.
  for (int i = 0; i < 1000000; ++i) linked_list_insert_first(l, info("x", "x"));
  linked_list_kill(l);  // a recursive release would overflow the stack
  EXPECT_TRUE(linked_list_empty(l));
}

// ---- trees -----------------------------------------------------------------------------

TEST_F(Navigator, WorkedExampleByteForByte) {
  example_model();
  const std::string tree = run("project");
  EXPECT_TRUE(answered);
  // "Geom.Obj." is shown under its long name, and its child count is 1 although the table gives 2,
  // because "reflector" has no objects and is left out. The inactive branch is empty and missing
  // too, which leaves two branches. Within a class the higher index comes first, so "cs_b"
  // precedes "cs_a".
  EXPECT_EQ(tree, tree_bytes(2, {{"Geometrical Objects", "fixed", 1},
                                 {"coor_sys", "class", 2},
                                 {"cs_b", "incomplete", 0},
                                 {"cs_a", "complete", 0},
                                 {"Active commands", "fixed", 1},
                                 {"get_field", "fixed", 1},
                                 {"run_1", "command", 0}}));
  // The states of the example carried over to the next tree with the same branches.
  EXPECT_TRUE(run("oc_status_set", "0011011").empty());
  // The state text is applied when the next tree is built, so a tree request has to stand between
  // setting the states and reading them back.
  run("project");
  // The first number is the element count and one state per element follows, 0 for open and 1 for
  // closed.
  EXPECT_EQ(reals(run("oc_status_get")), (std::vector<double>{7, 0, 0, 1, 1, 0, 1, 1}));
  EXPECT_TRUE(answered);
}

TEST_F(Navigator, EmptyProjectAndMissingClassTable) {
  // No class table at all: the warning, no records.
  EXPECT_TRUE(run("project").empty());
  EXPECT_TRUE(contains(capture.log_text(), "Missing TUMK class tree!"));
  // Without a tree the state answer is the count 0 alone.
  EXPECT_EQ(reals(run("oc_status_get")), std::vector<double>{0});
  navigator_class_list_set(table_message(1, {{"Geom.Obj.", 1}, {"coor_sys", 0}}));
  EXPECT_EQ(run("project"), tree_bytes(1, {{"Empty project!", "fixed", 0}}));
  // The placeholder counts as one element but has no state of its own, so the answer holds the
  // count and nothing more.
  EXPECT_EQ(reals(run("oc_status_get")), std::vector<double>{1});
  EXPECT_FALSE(answered);  // the acknowledgement follows the count
}

TEST_F(Navigator, ClassTableDecoding) {
  project.functions = {"f1", "f2", "f3"};
  // "Design" and its four sub-entries are dropped, "frame" becomes "Frame" and "Plot Obj." becomes
  // "Plot Objects". The name of 140 characters is cut to 132. The two command branches are added
  // at the end, each with the three functions of the project.
  navigator_class_list_set(table_message(
      2, {{"Design", 4}, {"Single reflector", 0}, {"Dual reflector", 0},
          {"Displ.axis dual refl.", 0}, {"Shaped dual refl.", 0}, {"frame", 0},
          {"Plot Obj.", 1}, {"d3_plot", 0}, {std::string(140, 'n'), 0}}));
  ASSERT_TRUE(navigator_class_list_initialized());
  EXPECT_EQ(navigator_no_class_branches(), 2);  // -1 for Design, +1 for Frame
  const std::vector<std::pair<std::string, int>> expected = {
      {"Frame", 0}, {"Plot Objects", 1}, {"d3_plot", 0}, {std::string(132, 'n'), 0},
      {"Active commands", 3}, {"f1", 0}, {"f2", 0}, {"f3", 0},
      {"Inactive commands", 3}, {"f1", 0}, {"f2", 0}, {"f3", 0}};
  // Stops the test on a wrong size, since the loop below asks for every expected entry by number.
  ASSERT_EQ(navigator_class_list_size(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    // Entries are numbered from 1, and names come back padded with blanks.
    EXPECT_EQ(trim_right(navigator_class_name(static_cast<int>(i) + 1)), expected[i].first) << i;
    EXPECT_EQ(navigator_class_count(static_cast<int>(i) + 1), expected[i].second) << i;
  }
  // A second table in the same run is recorded, not decoded.
  navigator_class_list_set(table_message(1, {{"Other", 0}}));
  EXPECT_EQ(navigator_class_list_size(), static_cast<int>(expected.size()));
  // Lookup: case-blind, and through the "_"-to-blank form.
  bool found = false;
  std::string matched;
  // The word is put in small letters and its "_" read as a blank to match "Plot Objects". The
  // matched text comes back in that changed form, not as the table spells it.
  navigator_class_list_find("PLOT_objects", found, &matched);
  EXPECT_TRUE(found);
  EXPECT_EQ(trim_right(matched), "plot objects");
  // This class has a real underscore in the table, so a search that tried nothing but the blank
  // form would miss it.
  navigator_class_list_find("D3_PLOT", found);
  EXPECT_TRUE(found);
}

TEST_F(Navigator, TableWithoutCommandDefinitionsEndsWithItsLastEntry) {
  // The project has no functions, so no command branches are added and the size is just the two
  // entries sent.
  navigator_class_list_set(table_message(1, {{"A", 1}, {"b", 0}}));
  EXPECT_EQ(navigator_class_list_size(), 2);
  EXPECT_EQ(trim_right(navigator_class_name(2)), "b");
}

TEST_F(Navigator, MoreThan500EntriesAreAllKept) {
  std::vector<TableEntry> entries{{"Top", 700}};
  for (int i = 0; i < 700; ++i) entries.push_back({"c" + std::to_string(i), 0});
  // The one object belongs to the very last class, so the tree is right only if the entries beyond
  // 500 were kept and can be found.
  project.objects[1] = {"last", "c699", 0, true};
  navigator_class_list_set(table_message(1, entries));
  EXPECT_EQ(navigator_class_list_size(), 701);
  EXPECT_EQ(run("project"), tree_bytes(1, {{"Top", "fixed", 1}, {"c699", "class", 1},
                                           {"last", "complete", 0}}));
}

TEST_F(Navigator, ObjectsCommandsAndFiles) {
  project.functions = {"get_field", "po"};
  project.objects[3] = {"three", "coor_sys", 0, true};
  project.objects[5] = {"orphan", "unlisted", 0, true};
  project.objects[7] = {"seven", "coor_sys", 0, true};
  // This class is not in the table but its parent "rim" is, so the ghost is listed there. The
  // unlisted class of "orphan" has no listed ancestor, and that object appears nowhere.
  project.objects[8] = {"g", "tabulated_rim", -1, true};  // ghost: keyed by its listed ancestor
  project.objects[9] = {"foreign", "coor_sys", 0, true, 1};  // status word 1: not listed
  project.parents["tabulated_rim"] = "rim";
  project.parents["rim"] = "object";
  project.commands[1] = {"off_1", "get_field", false};
  project.commands[2] = {"on_1", "get_field", true};
  // A command whose word is not among the project's functions is left out, although it is active.
  project.commands[3] = {"stray", "unlisted_word", true};
  project.files = {"/data/a.cut", "/data/b.grd"};
  // A set object file name adds the repository entry to the "Files" branch.
  lsi_kob_file_p = "model.kob";
  navigator_class_list_set(
      table_message(2, {{"Geom.Obj.", 2}, {"coor_sys", 0}, {"Sub", 1}, {"surface", 0},
                        {"Elec.Obj.", 1}, {"rim", 0}}));
  // Five branches remain: two from the table, active and inactive commands, and the files. "Sub"
  // and its class "surface" have nothing to show and are left out, so "Geometrical Objects" has
  // one child instead of two. The same function word stands under both command branches, each time
  // with the commands of that state.
  EXPECT_EQ(run("project"),
            tree_bytes(5, {{"Geometrical Objects", "fixed", 1},
                           {"coor_sys", "class", 2},
                           {"seven", "complete", 0},
                           {"three", "complete", 0},
                           {"Electrical Objects", "fixed", 1},
                           {"rim", "class", 1},
                           {"g", "ghost", 0},
                           {"Active commands", "fixed", 1},
                           {"get_field", "fixed", 1},
                           {"on_1", "command", 0},
                           {"Inactive commands", "fixed", 1},
                           {"get_field", "fixed", 1},
                           {"off_1", "command", 0},
                           {"Files", "fixed", 2},
                           {"KALMO Object Repository", "fixed", 1},
                           {"model.kob", "file", 0},
                           {"Data files", "fixed", 2},
                           {"/data/a.cut", "file", 0},
                           {"/data/b.grd", "file", 0}}));
  // Only an object file in use.
  project = FakeProject{};
  // The files branch alone is enough for a tree, so the placeholder for an empty project does not
  // appear.
  EXPECT_EQ(run("frames"), tree_bytes(1, {{"Files", "fixed", 1},
                                          {"KALMO Object Repository", "fixed", 1},
                                          {"model.kob", "file", 0}}));
}

// The branch builders no request word calls: the objects left in the object
// list go to "Other objects" in list order (by class key, the newest of a
// class first) and leave the list; an empty list adds nothing, nor does the
// frames builder.
TEST_F(Navigator, OtherObjectsAndFramesBranches) {
  project.objects[1] = {"cs_a", "coor_sys", 0, true};
  project.objects[4] = {"cs_b", "coor_sys", 0, false};
  project.objects[5] = {"r1", "reflector", 0, true};
  project.objects[6] = {"foreign", "coor_sys", 0, true, 1};  // status word 1: not listed
  navigator_class_list_set(table_message(1, {{"Geom.Obj.", 1}, {"coor_sys", 0}}));
  // The object list is filled from the registry at this point, so the objects have to be in place
  // before it. The status word filter applies here as well: "foreign" never enters the list.
  navigator_obj_list_init();
  bool active = false;
  navigator_frames_tree(active);
  EXPECT_FALSE(active);
  EXPECT_TRUE(navigator_elements().empty());
  navigator_other_objects(active);
  EXPECT_TRUE(active);
  // The elements come back in reverse order of their making, so the branch heading, which is added
  // after its three objects, stands last.
  const std::vector<NavigatorElement> got = navigator_elements();
  const std::vector<std::vector<std::string>> expected = {  // newest first
      {"r1", "complete", "0"}, {"cs_a", "complete", "0"}, {"cs_b", "incomplete", "0"},
      {"Other objects", "fixed", "3"}};
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ((std::vector<std::string>{got[i].text, got[i].key, std::to_string(got[i].value)}),
              expected[i]) << i;
  EXPECT_TRUE(navigator_obj_list_empty());
  // The flag is still true from the call above; an empty list has to set it back to false, not
  // merely leave it alone.
  navigator_other_objects(active);
  EXPECT_FALSE(active);
  EXPECT_EQ(navigator_elements().size(), expected.size());
  navigator_obj_list_kill();
}

// ---- open/closed states -----------------------------------------------------------------

TEST_F(Navigator, StateTableCases) {
  // Tree: 1 G (fixed), 2 coor_sys (class), 3 cs_b, 4 cs_a, 5 Active, 6 get_field, 7 run_1.
  struct Case {
    // Each case builds the "project" tree, sends the state text and asks for a second tree. States
    // of -1 mean that none are known. On a change of view the old states are not matched by
    // element: if all were open the expandable elements open, otherwise all are closed. Elements
    // that cannot expand read 1 in both.
    const char* what;
    std::string state;
    std::string next_word;  // the tree after the state text
    std::vector<double> expected;
  } cases[] = {
      {"no state text", "", "project", {7, -1, -1, -1, -1, -1, -1, -1}},
      {"first non-blank at position 3", "  0011011", "project", {7, 0, 0, 1, 1, 0, 1, 1}},
      {"text too short", "001", "project", {7, -1, -1, -1, -1, -1, -1, -1}},
      {"blank text", "   ", "project", {7, -1, -1, -1, -1, -1, -1, -1}},
      {"view change, not all open", "0011011", "frames", {7, 1, 1, 1, 1, 1, 1, 1}},
      {"view change, all open", "0000000", "frames", {7, 0, 0, 1, 1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    // SetUp runs once for the whole test, so each case clears the states left by the one before
    // it.
    navigator_clear();
    navigator_registry_set(fake_registry());
    example_model();
    run("project");
    // An empty state means that no state request is sent at all, which differs from sending blank
    // text.
    if (!c.state.empty()) run("oc_status_set", c.state);
    run(c.next_word);
    EXPECT_EQ(reals(run("oc_status_get")), c.expected) << c.what;
  }
}

TEST_F(Navigator, ChangedTreeLooksStatesUpByName) {
  for (const char* state : {"00", "01"}) {
    navigator_clear();
    navigator_registry_set(fake_registry());
    // The loop adds object 2 further down, so the second pass has to start from an empty project
    // again, or its first tree would already hold "H" and "rim".
    project = FakeProject{};
    project.objects[1] = {"a", "coor_sys", 0, true};
    navigator_class_list_set(table_message(2, {{"G", 1}, {"coor_sys", 0}, {"H", 1}, {"rim", 0}}));
    run("project");  // G, coor_sys, a
    run("oc_status_set", state);
    project.objects[2] = {"r", "rim", 0, true};
    run("project");  // G, coor_sys, a, H, rim, r: H and rim are new
    const std::vector<double> got = reals(run("oc_status_get"));
    const double unknown = std::string(state) == "00" ? 0 : 1;  // all open: open, else closed
    // Turns the digit character into its number, the state expected for "coor_sys" after the tree
    // has grown.
    const double second = state[1] - '0';
    // "G" and "coor_sys" keep their states although the element count went from 3 to 6. For "01"
    // the new "H" and "rim" are closed; for "00" they are open.
    EXPECT_EQ(got, (std::vector<double>{6, 0, second, 1, unknown, unknown, 1})) << state;
  }
}

// A tree of expandable elements with the given texts, in this order.
List class_elements(const std::vector<std::string>& texts) {
  List tree;
  // Runs backwards because each insertion goes to the head of the list, which leaves the elements
  // in the given order.
  for (auto t = texts.rbegin(); t != texts.rend(); ++t) {
    ListInfo info;
    new_info_set(*t, "class", 0, info);
    linked_list_insert_first(tree, info);
  }
  return tree;
}

TEST(NavigatorStateTable, NamesAreSortedByTheTextSort) {
  // Names with characters below blank sort before the shorter name ("a\t"
  // before "a", as blank-padded texts); a name held twice is found where the
  // kernel's text sort leaves it: the second "a" (closed) of the first tree,
  // the first "b" (open) of the second.
  struct Case {
    std::vector<std::string> names;
    std::string states;  // one character per element: "0" open
    // A name that is not in the table reads as closed here, as "b" does in the first case and "c"
    // in the second, where a near match "c\x01" exists.
    std::vector<std::pair<std::string, int>> lookups;
  } cases[] = {
      {{"a", "a", "a\t"}, "011", {{"a", 1}, {"a\t", 1}, {"b", 1}}},
      {{"c\x01", "b", "b"}, "001", {{"b", 0}, {"c\x01", 0}, {"c", 1}}},
      {{"frame\x1f", "frame", "frame\x01x", "frame x", "frame"},
       "10100",
       {{"frame\x1f", 1}, {"frame\x01x", 1}, {"frame x", 0}, {"frame", 0}}},
  };
  for (const Case& c : cases) {
    // The table is global, so the names of the previous case have to go first.
    navigator_oc_table_clear();
    const List tree = class_elements(c.names);
    navigator_oc_table_set(tree, c.states, static_cast<int>(c.names.size()));
    ASSERT_TRUE(navigator_oc_table_exists());
    // The search relies on sorted names, so it has to come after the sort.
    navigator_oc_table_sort();
    for (const auto& [name, state] : c.lookups)
      EXPECT_EQ(navigator_oc_table_search(name), state) << c.states << " '" << name << "'";
  }
  navigator_oc_table_clear();
}

// ---- malformed and random tables ------------------------------------------------------------

TEST_F(Navigator, MalformedTablesRefused) {
  const std::string head = fixed_text("set_navigator", 132);
  // Two complete entries, the second being the one sub-entry of the first. Cases that add bytes
  // behind them must keep both.
  const std::string good = entry_bytes({"Geom.Obj.", 1}) + entry_bytes({"coor_sys", 0});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::string deep = head + real(1);
  // Every entry announces one sub-entry, so each nests inside the one before it and the chain ends
  // one level beyond the limit.
  for (int i = 0; i < kNavigatorMaxDepth + 1; ++i) deep += entry_bytes({"n" + std::to_string(i), 1});
  struct Case {
    const char* what;
    std::string message;
    // Entries decoded before the damage are kept: a message cut in the last number of entry 2
    // leaves 1, and a bad third entry leaves 2. Damage in the first entry or in the branch count
    // leaves nothing, and the table then counts as not initialized.
    int entries;        // kept; -1: the table stays unfilled
    const char* report; // in the log, "" for none
  } cases[] = {
      {"shorter than the branch count", head + "1234", -1, ""},
      {"branch count NaN", head + real(nan) + good, -1, "bad number of class branches"},
      {"branch count negative", head + real(-2) + good, -1, "bad number of class branches"},
      {"branch count 1e300", head + real(1e300) + good, -1, "bad number of class branches"},
      {"cut inside the second entry", head + real(1) + good.substr(0, good.size() - 3), 1,
       "ends inside entry 2"},
      {"name length past the end", head + real(1) + good + real(1e9) + "x", 2, "ends inside entry 3"},
      {"name length infinite", head + real(1) + good + real(inf), 2, "ends inside entry 3"},
      {"name length negative", head + real(1) + real(-8) + "abcdefgh" + real(0) + real(0), -1,
       "ends inside entry 1"},
      {"sub-entry count NaN", head + real(1) + real(1) + "a" + real(0) + real(nan), -1,
       "ends inside entry 1"},
      {"second text past the end", head + real(1) + real(1) + "a" + real(100) + "xy", -1,
       "ends inside entry 1"},
      {"nested too deep", deep, -1, "nests deeper than"},
  };
  for (const Case& c : cases) {
    navigator_clear();
    // The capture serves all cases, so only the text added after this point is searched for the
    // report.
    const size_t log_before = capture.log_text().size();
    navigator_class_list_set(c.message);
    const std::string log = capture.log_text().substr(log_before);
    EXPECT_EQ(navigator_class_list_initialized(), c.entries >= 0) << c.what;
    if (c.entries >= 0) {
      EXPECT_EQ(navigator_class_list_size(), c.entries) << c.what;
    }
    if (*c.report) {
      EXPECT_TRUE(contains(log, c.report)) << c.what << "\n" << log;
    }
    // A tree over whatever was kept: no crash, and a warning when nothing was.
    run("project");
  }
}

TEST_F(Navigator, RandomTablesDecodeWithinBounds) {
  project.functions = {"get_field"};
  project.objects[1] = {"a", "coor_sys", 0, true};
  project.commands[1] = {"c", "get_field", true};
  const std::string valid = table_message(
      2, {{"Geom.Obj.", 2}, {"coor_sys", 0}, {"Sub", 1}, {"rim", 0}, {"frame", 0}});
  std::uint32_t seed = 20261227;
  auto next = [&seed] {
    // Unsigned arithmetic wraps at 32 bits by definition, and the fixed seed makes a given build
    // repeat the same edits on each run. The low 8 bits are shifted out because they repeat after
    // short periods in a generator of this kind.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  // Values that are awkward to turn into a count: negative, fractional, not a number, infinite,
  // and one past the largest 32-bit integer. The pick below takes next() % 12, so the 12 has to
  // follow the length of this array.
  const double specials[] = {0, 1, -1, 3, 1e9, -1e9, 1e300, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(), 2147483648.0, 0.5, 7.9};
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3000; ++i) {
    std::string m = valid;
    const int edits = 1 + static_cast<int>(next() % 4);
    for (int e = 0; e < edits; ++e) {
      // The edit falls behind the 132 characters of the command word, so the damage stays in the
      // table itself.
      const size_t at = 132 + next() % (m.size() - 132);
      switch (next() % 4) {
        case 0: m[at] = static_cast<char>(next() & 0xff); break;
        case 1: m.resize(at); break;
        case 2: {
          const std::string r = real(specials[next() % 12]);
          // Near the end fewer than 8 bytes are left to replace, but all 8 are still written, so
          // the message may grow by up to 7.
          m.replace(at, std::min<size_t>(8, m.size() - at), r);
          break;
        }
        default: m.insert(at, std::string(next() % 40, static_cast<char>(next() & 0xff)));
      }
      // A cut can leave exactly 132 characters. Another round would then take a remainder by zero
      // when it picks its position.
      if (m.size() <= 132) break;
    }
    navigator_clear();
    navigator_registry_set(fake_registry());
    navigator_class_list_set(m);
    // Requests a tree before and after the state text, so that the states are also applied to
    // whatever tree the damaged table gives.
    run("project");
    run("oc_status_set", "0101010101");
    run("project");
    const std::vector<double> states = reals(run("oc_status_get"));
    ASSERT_FALSE(states.empty()) << i;
    // The count has to agree with the length of the answer: n elements give n + 1 numbers. The
    // exceptions are 0, when there is no tree, and 1, since the placeholder of an empty project
    // has no state.
    ASSERT_TRUE(states[0] == 0 || states[0] == 1 || states.size() == states[0] + 1) << i;
  }
  // 3000 decodes and six trees each of a few entries: well under a second on
  // any machine; 20 s allows a slow sanitizer build without hiding a runaway loop.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 20.0);
}

// ---- the class-table file of a console run -----------------------------------------------

TEST_F(Navigator, ClassTableFileOfAConsoleRun) {
  // In a console run the class table is read from a file instead of arriving in a message.
  lsi_background = false;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("nav_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path here = std::filesystem::current_path();
  // The table file is named without a folder, so the test has to move into its own one. The old
  // folder is remembered for the way back.
  std::filesystem::current_path(dir);
  EXPECT_TRUE(run("project").empty());  // no file yet: the warning
  EXPECT_TRUE(contains(capture.log_text(), "Missing TUMK class tree!"));
  {
    std::ofstream f("NAV_CLS_TAB.DAT");
    // The first line is the number of class branches and does not include the two command
    // branches. A name takes 76 columns and its count the next three; a short line such as
    // "coor_sys" has no count and reads as 0.
    f << "  1\n" << fixed_text("Geom.Obj.", 76) << "  1\n" << "coor_sys\n"
      << fixed_text("Active commands", 76) << "  1\n" << "get_field\n"
      << fixed_text("Inactive commands", 76) << "  1\n" << "get_field\n";
  }
  project.objects[2] = {"cs", "coor_sys", 0, true};
  project.commands[1] = {"r", "get_field", false};
  // The earlier request found no file, but that does not settle it for the run: the file is looked
  // for again.
  const std::string tree = run("project");
  // Read as written: no renames, the file's own command branches.
  EXPECT_EQ(tree, tree_bytes(2, {{"Geom.Obj.", "fixed", 1},
                                 {"coor_sys", "class", 1},
                                 {"cs", "complete", 0},
                                 {"Inactive commands", "fixed", 1},
                                 {"get_field", "fixed", 1},
                                 {"r", "command", 0}}));
  // Saved in the same layout.
  std::filesystem::rename("NAV_CLS_TAB.DAT", "read.dat");
  navigator_class_save();
  std::ifstream a("read.dat"), b("NAV_CLS_TAB.DAT");
  std::stringstream sa, sb;
  sa << a.rdbuf();
  sb << b.rdbuf();
  // Saving writes every count, so entries that were read without one now end in "  0".
  EXPECT_EQ(sb.str(), "  1\n" + fixed_text("Geom.Obj.", 76) + "  1\n" + fixed_text("coor_sys", 76) +
                          "  0\n" + fixed_text("Active commands", 76) + "  1\n" +
                          fixed_text("get_field", 76) + "  0\n" + fixed_text("Inactive commands", 76) +
                          "  1\n" + fixed_text("get_field", 76) + "  0\n");
  // The working folder is restored before the test folder is deleted, so that the process is not
  // left in a folder that no longer exists.
  std::filesystem::current_path(here);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vexil::core
