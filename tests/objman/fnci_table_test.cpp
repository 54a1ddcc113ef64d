// tests/objman/fnci_table_test.cpp — the stored-command table: names, numbers,
// growth, automatic names, argument references and reordering.
#include "objman/fnci_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classdef/idl_query.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "registry_support.hpp"

namespace vexil::objman {
namespace {

using test::Terminal;

// Node index of an argument of a command of the test definitions.
int argument(const std::string& word, const std::string& name) {
  // The definition queries share one current position: find the command word, step down to its
  // members, find the named argument, then read the index of the node reached. The calls must run
  // in this order, because node_index_get takes no name and reports wherever the position stands.
  // 0 means that a step failed, so callers can test for a result above 0.
  std::string cls;
  bool found = false;
  classdef::idl_find_function(word, cls, found);
  if (!found || classdef::idl_goto_members() != 0) return 0;
  int code = 0, status = 0;
  std::string current;
  classdef::idl_find_attribute(name, code, status, current);
  if (status != 0) return 0;
  int index = 0;
  classdef::node_index_get(index);
  return index;
}

// Node index of the element node of a sequence argument.
int sequence_argument(const std::string& word, const std::string& name) {
  // argument() is called for its side effect as well: it leaves the query position on the sequence
  // argument, and the second idl_goto_members then steps down to the element. The || keeps that
  // order and skips the step when the argument was not found. The element has its own index, and
  // references made through a sequence are filed under that one.
  if (argument(word, name) == 0 || classdef::idl_goto_members() != 0) return 0;
  int index = 0;
  classdef::node_index_get(index);
  return index;
}

// Fixture that gives each test fresh object and command tables with the test classes loaded. Its
// helpers create entries through the real table calls and return the number assigned. Many tests
// rely on numbering from 1 and write object or command 1 and 2 directly in their checks.
class FnciTableTest : public ::testing::Test {
 protected:
  // Messages are switched on because several tests look for their text in a Terminal. The
  // automatic-name counter is reset apart from the table, since it is a state of its own that
  // would otherwise carry a number from one test to the next.
  void SetUp() override {
    ASSERT_TRUE(test::load_command_classes());
    test::show_all_messages();
    om_initialize_base();
    om_init_fnci_table();
    om_fnci_autoname_reset();
    fnci_init();
    om_time_update_enable();
  }
  // Message display outlives the fixture object, so what SetUp switched on is put back here for
  // the tests that follow.
  void TearDown() override {
    test::restore_messages();
  }
  // gtest's ASSERT_ macros need a function that returns void, so a failed creation is only
  // recorded here and the test runs on with whatever number came back.
  int object(const std::string& name, const std::string& cls) {
    int n = 0;
    EXPECT_EQ(om_new(name, cls, ++record_, n), 0) << name;
    return n;
  }
  // The slot is incremented before use, so commands get record pointers 1, 2, 3 and so on. Zero
  // must not be handed out: as the pointer of an entry it stands for a free one.
  int command(const std::string& name, const std::string& word = "get_field") {
    int c = 0;
    EXPECT_EQ(om_new_fnci(name, word, ++slot_, c), 0) << name;
    return c;
  }
  // A command aimed at its target, as the stored-command actions make it.
  int aimed(const std::string& name, const std::string& target) {
    // The reference and the target name are stored separately, by two calls. Only the reference
    // puts nodes on the TO and FROM lists, so consistency() would not notice a missing target
    // name.
    const int c = command(name);
    bool ok = false;
    EXPECT_EQ(om_set_fnci_reference(c, kTargetArgument, target, ok), 0);
    EXPECT_TRUE(ok);
    om_set_fnci_target(c, target);
    return c;
  }
  int record_ = 0;
  int slot_ = 0;
};

// Both halves of every reference of every command match, and every stored-command
// node of a FROM list belongs to a command that holds the other half.
std::string consistency() {
  // Works in two passes, from the commands to the objects and then back, because a half that is
  // missing on one side can only be found from the other. The result is empty when the lists
  // agree; otherwise it describes the first mismatch, so that a failed EXPECT_EQ prints the cause.
  // Deleted entries leave gaps below the highest index, hence the null checks.
  for (int c = 1; c <= om_max_fnci_index(); ++c) {
    const FnciEntry* e = om_fnci_entry(c);
    if (e == nullptr) continue;
    for (const RefNode& r : e->to_list) {
      const ObjEntry* t = om_entry(r.number);
      int node = 0, previous = 0;
      // A FROM node is identified by command number, kind 'F' and argument together. A command
      // that names one object through two arguments therefore needs two FROM nodes on that object.
      if (t == nullptr || !om_list_find(t->from_list, c, 'F', r.attribute, node, previous))
        return "command " + std::to_string(c) + " -> object " + std::to_string(r.number) +
               " has no FROM half";
      // The index in node is used only after om_list_find has succeeded. The mark tells a
      // class-wide reference from one made by name, and deleting an object treats the two
      // differently, so both halves must agree on it.
      if (t->from_list[node].mark != r.mark)
        return "command " + std::to_string(c) + " -> object " + std::to_string(r.number) +
               ": the halves differ in the class-wide mark";
    }
  }
  for (int n = 1; n <= om_max_obj_index(); ++n) {
    const ObjEntry* t = om_entry(n);
    if (t == nullptr) continue;
    for (const RefNode& r : t->from_list) {
      // Nodes of kind 'O' carry an object number. Looking that number up in the command table
      // would report a false mismatch.
      if (r.kind == 'O') continue;
      const FnciEntry* e = om_fnci_entry(r.number);
      int node = 0, previous = 0;
      if (e == nullptr || !om_list_find(e->to_list, n, 'O', r.attribute, node, previous))
        return "object " + std::to_string(n) + " FROM command " + std::to_string(r.number) +
               " argument " + std::to_string(r.attribute) + " has no TO half";
    }
  }
  return "";
}

int fnci_no(const std::string& name) {
  // An unknown name gives 0, which is no valid command number, so comparing the result with an
  // expected number also shows that the command exists.
  int c = 0;
  om_get_fnci_no(name, c);
  return c;
}

TEST_F(FnciTableTest, NameLookupIgnoresCaseAndLeadingBlanks) {
  // The spelling given at creation is "MyCmd"; the rows vary case and surrounding blanks, on both
  // sides, and all of these must lead to the same number.
  const int c = command("MyCmd");
  struct Row {
    const char* name;
    int number;
    int status;
  } rows[] = {{"MyCmd", c, 0}, {"MYCMD", c, 0}, {" mycmd", c, 0}, {"mycmd  ", c, 0},
              {"", 0, 1},      {"   ", 0, 1},  {"other", 0, 1}};
  for (const Row& row : rows) {
    // Starting from -5 shows that a failed lookup writes 0 to the output and does not merely leave
    // it alone.
    int n = -5;
    EXPECT_EQ(om_get_fnci_no(row.name, n), row.status) << row.name;
    EXPECT_EQ(n, row.number) << row.name;
  }
}

TEST_F(FnciTableTest, NewCommandRefusesIllegalAndDuplicateNames) {
  // The rows fall into two groups: names that are not legal identifiers (empty, leading digit,
  // hyphen) and names that equal Cmd_1 once case and leading blanks are ignored. Each group has
  // its own message.
  command("Cmd_1");
  struct Row {
    const char* name;
    const char* message;
  } rows[] = {
      {"", "Illegal function instance name ><"},
      {"1st", "Illegal function instance name >1st<"},
      {"a-b", "Illegal function instance name >a-b<"},
      {"cmd_1", "Illegal new function instance name - already in use"},
      {" CMD_1", "Illegal new function instance name - already in use"},
  };
  for (const Row& row : rows) {
    // Each refusal raises the fatal state, so it is cleared to let every row start from the same
    // condition.
    core::kal_lsi_fatal_remove();
    Terminal terminal;
    // A refused creation must set the number to 0; the -1 makes that visible.
    int c = -1;
    EXPECT_EQ(om_new_fnci(row.name, "get_field", 99, c), 1) << row.name;
    EXPECT_EQ(c, 0);
    EXPECT_NE(terminal.text().find(row.message), std::string::npos) << terminal.text();
  }
  // After five refusals, entry 1 still has its original spelling and is the only command, so no
  // row left a half-made entry behind.
  std::string name;
  ASSERT_EQ(om_get_fnci_name(1, name), 0);
  EXPECT_EQ(name, "Cmd_1");
  EXPECT_EQ(om_current_no_fnci(), 1);
}

TEST_F(FnciTableTest, NewCommandIsInactiveIncompleteAndStamped) {
  // Creation advances the clock by one and stamps all three times with the new value. If before is
  // 10, creation, update and check are all 11, and the later om_set_fnci_updtime moves update to
  // 12.
  const int before = om_vexil_time();
  const int c = command("c1", "  Get_Field");
  std::string word;
  // The command word is stored trimmed and in lower case, so "  Get_Field" reads back as
  // "get_field".
  om_get_fnci_class(c, word);
  EXPECT_EQ(word, "get_field");
  bool flag = true;
  EXPECT_EQ(om_fnci_is_complete(c, flag), 0);
  EXPECT_FALSE(flag);
  EXPECT_FALSE(om_fnci_is_active(c));
  int creation = 0, update = 0, check = 0;
  om_get_fnci_times(c, creation, update, check);
  EXPECT_EQ(creation, before + 1);
  EXPECT_EQ(update, before + 1);
  EXPECT_EQ(check, before + 1);
  EXPECT_EQ(om_set_fnci_updtime(c), 0);
  om_get_fnci_updtime(c, update);
  EXPECT_EQ(update, before + 2);
  bool changed = false;
  // The comparison is strict. With the update at before + 2, the command has changed since before
  // + 1 but not since before + 2 itself.
  EXPECT_EQ(om_fnci_changed_since(c, before + 1, changed), 0);
  EXPECT_TRUE(changed);
  EXPECT_EQ(om_fnci_changed_since(c, before + 2, changed), 0);
  EXPECT_FALSE(changed);
  EXPECT_EQ(om_fnci_changed_since(77, 0, changed), 1);
  EXPECT_FALSE(changed);
}

TEST_F(FnciTableTest, MissingCommandsChangeNothing) {
  command("c1");
  std::string text = "keep";
  int value = 5;
  bool flag = true;
  // The numbers cover both sides of the valid range: 0 and -1 lie below it, 2 is one above the
  // only command, and 500 is beyond the initial capacity of 100.
  for (int c : {0, 2, -1, 500}) {
    EXPECT_FALSE(om_fnci_exists(c));
    EXPECT_EQ(om_get_fnci_name(c, text), 1);
    EXPECT_EQ(om_set_fnci_target(c, "x"), 1);
    EXPECT_EQ(om_get_fnci_pointer(c, value), 1);
    EXPECT_EQ(om_activate_fnci(c), 1);
    EXPECT_FALSE(om_fnci_is_active(c));
    EXPECT_EQ(om_user_name_specified(c, flag), 1);
    EXPECT_FALSE(flag);
    EXPECT_EQ(om_fnci_get_root_data(c, text), 1);
    // Root data is the getter here that does write on failure: it hands back a single blank. The
    // pointer getter leaves its output as it was, which the check of value after the loop shows.
    EXPECT_EQ(text, " ");
    EXPECT_EQ(om_set_fnci_updtime(c), 1);
    // Resetting the text means that the blank found in the next round must come from that round's
    // call.
    text = "keep";
  }
  EXPECT_EQ(text, "keep");
  EXPECT_EQ(value, 5);
  Terminal terminal;
  // Deletion of a missing command gives a message as well as status 1.
  EXPECT_EQ(om_del_fnci(2), 1);
  EXPECT_NE(terminal.text().find("Function does not exists - no deletion"), std::string::npos);
}

TEST_F(FnciTableTest, AccessorsKeepWhatTheyAreGiven) {
  const int c = command("c1");
  // Every field is written before the first one is read, so a setter that overwrote a neighbouring
  // field would show up in the checks below.
  om_set_fnci_target(c, "cut1");
  om_set_fnci_targetclass(c, "spherical_cut");
  om_fnci_set_root_data(c, "mast");
  om_activate_fnci(c);
  // om_user_name_found raises the flag that om_user_name_specified reports.
  om_user_name_found(c);
  om_set_fnci_complete(c, true);
  om_set_fnci_comment(c, "// a comment");
  std::string text;
  bool flag = false;
  om_get_fnci_target(c, text);
  EXPECT_EQ(text, "cut1");
  om_get_fnci_targetclass(c, text);
  EXPECT_EQ(text, "spherical_cut");
  om_fnci_get_root_data(c, text);
  EXPECT_EQ(text, "mast");
  EXPECT_TRUE(om_fnci_is_active(c));
  om_user_name_specified(c, flag);
  EXPECT_TRUE(flag);
  om_fnci_is_complete(c, flag);
  EXPECT_TRUE(flag);
  om_get_fnci_comment(c, text);
  EXPECT_EQ(text, "// a comment");
  // An empty comment has to replace the old one; treating it as "nothing given" would leave the
  // earlier text in place.
  om_set_fnci_comment(c, "");
  om_get_fnci_comment(c, text);
  EXPECT_EQ(text, "");
  om_deactivate_fnci(c);
  EXPECT_FALSE(om_fnci_is_active(c));
  EXPECT_EQ(om_set_fnci_pointer(c, 0), 1);  // would free the entry
  EXPECT_TRUE(om_fnci_exists(c));
}

TEST_F(FnciTableTest, LowestFreeNumberIsReusedAndTopDeletionLowersMaxIndex) {
  command("c1");
  command("c2");
  command("c3");
  EXPECT_EQ(om_max_fnci_index(), 3);
  // Deleting the top entry lowers the highest index from 3 to 2. Deleting number 1 only leaves a
  // hole, so the index stays at 2 while the count of commands falls to 1.
  EXPECT_EQ(om_del_fnci(3), 0);
  EXPECT_EQ(om_max_fnci_index(), 2);
  EXPECT_EQ(om_del_fnci(1), 0);
  EXPECT_EQ(om_max_fnci_index(), 2);
  EXPECT_EQ(om_current_no_fnci(), 1);
  // The hole at 1 is filled first. Number 2 still belongs to c2, so the next command gets 3.
  EXPECT_EQ(command("c4"), 1);
  EXPECT_EQ(command("c5"), 3);
  // Number 2 becomes a hole below the top. When 3 goes as well, the highest index must drop past
  // that hole to 1, not just by one to 2.
  EXPECT_EQ(om_del_fnci(2), 0);
  EXPECT_EQ(om_del_fnci(3), 0);
  EXPECT_EQ(om_max_fnci_index(), 1);
}

TEST_F(FnciTableTest, TableDoublesWhenTheHundredAndFirstCommandComes) {
  EXPECT_EQ(om_max_no_fncis(), 100);
  // ASSERT stops at the first wrong number, as every later one would then be wrong too. The
  // hundredth command still fits, so the capacity grows only with number 101.
  for (int i = 1; i <= 100; ++i) ASSERT_EQ(command("c" + std::to_string(i)), i);
  EXPECT_EQ(om_max_no_fncis(), 100);
  EXPECT_EQ(command("c101"), 101);
  EXPECT_EQ(om_max_no_fncis(), 200);
  // Growth must carry the existing entries over, so every name is read back and not just the
  // newest.
  for (int i = 1; i <= 101; ++i) {
    std::string name;
    ASSERT_EQ(om_get_fnci_name(i, name), 0);
    EXPECT_EQ(name, "c" + std::to_string(i));
  }
  EXPECT_EQ(om_current_no_fnci(), 101);
}

TEST_F(FnciTableTest, AutomaticNamesStartAtTheGivenNumberAndWaitUntilUsed) {
  // With Cmd_5 taken, a start number of 5 gives Cmd_6. Asking for a name does not reserve it, so
  // the same one is offered until a command really uses it.
  command("Cmd_5");
  std::string name;
  om_fnci_autoname(5, name);
  EXPECT_EQ(name, "Cmd_6");
  om_fnci_autoname(1, name);  // the counter is past 1: the start number no longer counts
  EXPECT_EQ(name, "Cmd_6");
  command(name);
  om_fnci_autoname(1, name);
  EXPECT_EQ(name, "Cmd_7");
  // Two names are used up here: cmd_8 and then the Cmd_7 proposed above. The next proposal must
  // step over 8 despite its lower-case spelling and arrive at 9.
  command("cmd_8");  // names compare without case
  command(name);
  om_fnci_autoname(1, name);
  EXPECT_EQ(name, "Cmd_9");

  // After the reset the start number counts again, and a start of 0 still gives Cmd_1, not Cmd_0.
  // That name is free, as the commands above took 5 to 8.
  om_fnci_autoname_reset();
  om_fnci_autoname(0, name);
  EXPECT_EQ(name, "Cmd_1");
}

TEST_F(FnciTableTest, MembersByCommandWord) {
  command("a", "get_field");
  command("b", "paint");
  command("c", "GET_FIELD");
  // The list is longer than the result on purpose. Only the first two places are overwritten and
  // the nines stay, so a caller must go by count and not by the size of the list.
  std::vector<int> list = {9, 9, 9, 9};
  int count = 0;
  EXPECT_EQ(om_get_fnci_members("get_field", list, count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(list, (std::vector<int>{1, 3, 9, 9}));  // a long list is reused
  // A list that is too short is enlarged to fit the result.
  std::vector<int> small;
  om_get_fnci_members("Get_Field", small, count);
  EXPECT_EQ(small, (std::vector<int>{1, 3}));
  // Without a match only count is set, to 0; the list keeps its old content.
  std::vector<int> untouched = {4};
  om_get_fnci_members("nothing", untouched, count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(untouched, (std::vector<int>{4}));
}

TEST_F(FnciTableTest, RootCommandWords) {
  // A root word may still take arguments, as "set" does. The "settle" row shows that the whole
  // word must match and not just its beginning, while case and leading blanks are ignored.
  struct Row {
    const char* word;
    bool root;
    bool no_args;
  } rows[] = {{"set", true, false},     {"SET", true, false},   {"cr", true, true},
              {"create", true, true},   {"del", true, true},    {" delete", true, true},
              {"get_field", false, false}, {"general", false, false}, {"settle", false, false}};
  for (const Row& row : rows) {
    EXPECT_EQ(root_function(row.word), row.root) << row.word;
    EXPECT_EQ(root_func_no_args(row.word), row.no_args) << row.word;
  }
}

TEST_F(FnciTableTest, MessageAboutACommand) {
  const int c = command("c1");
  {
    // The inner block ends this capture before the second one starts. A WARNING about an existing
    // command does not raise the fatal state.
    Terminal terminal;
    om_fnci_error(c, "CMD_TEST", "WARNING", "Something odd");
    const std::string text = terminal.text();
    EXPECT_NE(text.find("Message from function c1"), std::string::npos) << text;
    EXPECT_NE(text.find("Something odd"), std::string::npos) << text;
    EXPECT_FALSE(core::kal_lsi_fatal_issued());
  }
  Terminal terminal;
  // No command 42 exists, so an error about the number itself is issued, and it is fatal although
  // the caller asked for a WARNING. The message block must be closed on this path too, or later
  // messages would run on inside it.
  om_fnci_error(42, "CMD_TEST", "WARNING", "Something odd");
  EXPECT_NE(terminal.text().find("Error: Non-existing function instance"), std::string::npos);
  EXPECT_TRUE(core::kal_lsi_fatal_issued());
  EXPECT_FALSE(core::kal_lsi_block_open());
}

// ---------------------------------------------------------------- references

TEST_F(FnciTableTest, TargetReferenceUsesTheClassOfTheCommand) {
  // The object is a big_cut, yet its FROM node is filed under spherical_cut, the class that
  // get_field works on. The lists record the class the argument expects, not the one the object
  // was created with.
  object("cut1", "big_cut");
  object("m1", "mast");
  const int c = command("c1");
  bool ok = false;
  EXPECT_EQ(om_set_fnci_reference(c, kTargetArgument, "cut1", ok), 0);
  EXPECT_TRUE(ok);
  {
    Terminal terminal;
    // A refusal for the wrong class still returns status 0 and is reported through ok alone, so
    // callers must look at both.
    EXPECT_EQ(om_set_fnci_reference(c, kTargetArgument, "m1", ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_NE(terminal.text().find("classes are incompatible"), std::string::npos);
  }
  // The refused reference left the earlier one alone.
  ASSERT_EQ(om_fnci_entry(c)->to_list.size(), 1u);
  EXPECT_EQ(om_fnci_entry(c)->to_list[0].number, 1);
  EXPECT_EQ(om_entry(1)->from_list[0].cls, "spherical_cut");
  EXPECT_EQ(consistency(), "");

  // A root command takes the class of the object itself.
  const int s = command("s1", "set");
  EXPECT_EQ(om_set_fnci_reference(s, kTargetArgument, "m1", ok), 0);
  EXPECT_TRUE(ok);
  EXPECT_EQ(om_fnci_entry(s)->to_list[0].cls, "mast");
  // An unknown object gives a nonzero status here. The command word set names no class of its own
  // that a placeholder object could take.
  EXPECT_NE(om_set_fnci_reference(s, kTargetArgument, "nobody", ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(consistency(), "");
}

TEST_F(FnciTableTest, UnknownObjectBecomesAGhostThatLeavesWithTheCommand) {
  const int c = command("c1");
  const int a = argument("get_field", "source");
  ASSERT_GT(a, 0);
  bool ok = false;
  EXPECT_EQ(om_set_fnci_reference(c, a, "pat", ok), 0);
  EXPECT_TRUE(ok);
  int n = 0;
  // om_get_no answers -1 for a ghost but still delivers its number, which the class lookup below
  // uses. The ghost's class comes from the argument that named it.
  EXPECT_EQ(om_get_no("pat", n), -1);
  std::string cls;
  om_get_class(n, cls);
  EXPECT_EQ(cls, "tabulated_pattern");
  EXPECT_EQ(consistency(), "");
  // Naming the same ghost again keeps it (the removal must not lose it).
  EXPECT_EQ(om_set_fnci_reference(c, a, "pat", ok), 0);
  EXPECT_EQ(om_get_no("pat", n), -1);
  EXPECT_EQ(om_fnci_entry(c)->to_list.size(), 1u);
  EXPECT_EQ(consistency(), "");
  EXPECT_EQ(om_del_fnci(c), 0);
  // The status goes from -1 to 1, meaning that no such object is left: the command held the last
  // reference to the ghost.
  EXPECT_EQ(om_get_no("pat", n), 1);
}

TEST_F(FnciTableTest, BlankNameRemovesTheArgumentsReferencesUnlessAdding) {
  object("p1", "tabulated_pattern");
  object("p2", "tabulated_pattern");
  const int c = command("c1");
  // References go to the element node of the sequence, since several objects can be named there.
  const int a = sequence_argument("get_field", "sources");
  ASSERT_GT(a, 0);
  bool ok = false;
  // The first call sets the argument and the second adds to it, which gives two references.
  // Calling om_set_fnci_reference twice would leave only p2.
  om_set_fnci_reference(c, a, "p1", ok);
  om_add_fnci_reference(c, a, "p2", ok);
  EXPECT_EQ(om_fnci_entry(c)->to_list.size(), 2u);
  // A later "set" of the argument replaces both.
  om_set_fnci_reference(c, a, "p2", ok);
  EXPECT_EQ(om_fnci_entry(c)->to_list.size(), 1u);
  om_add_fnci_reference(c, a, "p1", ok);
  // A negative argument index asks for adding. Adding a blank name is accepted and does nothing,
  // so both references stay; the same blank name with the positive index clears them.
  EXPECT_EQ(om_set_fnci_ref_prop(c, -a, " ", ok), 0);
  EXPECT_TRUE(ok);
  EXPECT_EQ(om_fnci_entry(c)->to_list.size(), 2u);
  EXPECT_EQ(om_set_fnci_reference(c, a, " ", ok), 0);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(om_fnci_entry(c)->to_list.empty());
  // Clearing the argument must also remove the FROM halves on both objects.
  EXPECT_TRUE(om_entry(1)->from_list.empty());
  EXPECT_TRUE(om_entry(2)->from_list.empty());
}

TEST_F(FnciTableTest, NumericArgumentsReferToRealVariablesOthersAreRefused) {
  object("rv", "real_variable");
  object("p1", "tabulated_pattern");
  const int c = command("c1");
  bool ok = false;
  // A numeric argument has no object class of its own, so the reference is filed under
  // real_variable.
  EXPECT_EQ(om_set_fnci_reference(c, argument("get_field", "level"), "rv", ok), 0);
  EXPECT_TRUE(ok);
  EXPECT_EQ(om_entry(1)->from_list[0].cls, "real_variable");
  const int title = argument("get_field", "title");
  Terminal terminal;
  om_set_fnci_reference(c, title, "p1", ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(terminal.text().find("Command no.   1 illegal reference to p1"), std::string::npos)
      << terminal.text();
  // The refused reference must leave no TO node for the title argument, while the one made through
  // level stays.
  for (const RefNode& r : om_fnci_entry(c)->to_list) EXPECT_NE(r.attribute, title);
  EXPECT_EQ(consistency(), "");
}

TEST_F(FnciTableTest, ClassWideArgumentFollowsNewAndDeletedObjects) {
  object("p1", "tabulated_pattern");
  object("p2", "tabulated_pattern");
  object("m1", "mast");
  const int c = command("c1");
  const int a = argument("get_field", "everything");
  bool ok = false;
  // The word all makes one reference for each object of the argument's class. That gives p1 and p2
  // but not m1, which is a mast; creating p3 later raises the count to 3 without a further call.
  EXPECT_EQ(om_set_fnci_reference(c, a, "all", ok), 0);
  EXPECT_TRUE(ok);
  EXPECT_EQ(om_fnci_entry(c)->to_list.size(), 2u);
  object("p3", "tabulated_pattern");
  EXPECT_EQ(om_fnci_entry(c)->to_list.size(), 3u);
  EXPECT_EQ(consistency(), "");
  // A deleted object takes its class-wide reference with it and leaves no ghost.
  int p2 = 0;
  om_get_no("p2", p2);
  EXPECT_EQ(om_del(p2), 0);
  EXPECT_EQ(om_fnci_entry(c)->to_list.size(), 2u);
  EXPECT_FALSE(om_object_checkedin(p2));
  EXPECT_EQ(consistency(), "");
  // Removing the class-wide argument stops the expansion.
  om_del_fnci_ref_to_all(c, a);
  EXPECT_TRUE(om_fnci_entry(c)->to_list.empty());
  object("p4", "tabulated_pattern");
  EXPECT_TRUE(om_fnci_entry(c)->to_list.empty());
  EXPECT_EQ(consistency(), "");
}

TEST_F(FnciTableTest, DeletingAnObjectDropsExplicitCommandReferencesToAGhost) {
  object("p1", "tabulated_pattern");
  const int c = command("c1");
  bool ok = false;
  // The reference is made by name, not class-wide, so the command still needs p1 after its
  // deletion and the entry stays as a ghost until the command goes.
  om_set_fnci_reference(c, argument("get_field", "source"), "p1", ok);
  EXPECT_EQ(om_del(1), 0);
  EXPECT_EQ(om_entry(1)->state, kStateGhost);  // still named by the command
  EXPECT_EQ(consistency(), "");
  om_del_fnci(c);
  EXPECT_FALSE(om_object_checkedin(1));
}

TEST_F(FnciTableTest, ReferenceWalkMarksTheTarget) {
  object("cut1", "spherical_cut");
  object("p1", "tabulated_pattern");
  const int c = aimed("c1", "cut1");
  bool ok = false;
  om_set_fnci_reference(c, argument("get_field", "source"), "p1", ok);
  // The flag is both input and output: true starts the walk and the call turns it false, so the
  // loop then moves on by itself. A nonzero status ends it.
  bool first = true;
  int object_no = 0;
  std::string cls;
  char kind = ' ';
  std::vector<std::pair<int, std::string>> seen;
  while (om_get_fnci_reference(c, first, object_no, cls, kind) == 0) {
    EXPECT_FALSE(first);
    EXPECT_EQ(kind, 'O');
    seen.emplace_back(object_no, cls);
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, 2);  // newest first
  EXPECT_EQ(seen[0].second, "tabulated_pattern");
  EXPECT_EQ(seen[1].first, 1);
  // For the target, the class name comes back in a text of 132 characters: the name at the start
  // and " (t)" in the last four places, from position 128. Code that compares classes must cut
  // this off first; the other reference returns the bare name.
  ASSERT_EQ(seen[1].second.size(), 132u);
  EXPECT_EQ(seen[1].second.substr(0, 13), "spherical_cut");
  EXPECT_EQ(seen[1].second.substr(128), " (t)");
}

// ------------------------------------------------------------------ reordering

TEST_F(FnciTableTest, ReorderingCommandsAimedAtOneCutKeepsTheListsConsistent) {
  const int cut = object("cut1", "spherical_cut");
  object("p1", "tabulated_pattern");
  aimed("c1", "cut1");
  aimed("c2", "cut1");
  aimed("c3", "cut1");
  bool ok = false;
  om_set_fnci_reference(fnci_no("c1"), argument("get_field", "source"), "p1", ok);
  om_set_fnci_reference(fnci_no("c3"), argument("get_field", "source"), "p1", ok);
  ASSERT_EQ(consistency(), "");

  // Named commands come first in the order given and the rest follow in their old order. From c1,
  // c2, c3 the list "c3 c1" makes c3 number 1, c1 number 2 and c2 number 3.
  EXPECT_EQ(om_fnci_reorder("c3 c1"), 0);
  EXPECT_EQ(fnci_no("c3"), 1);
  EXPECT_EQ(fnci_no("c1"), 2);
  EXPECT_EQ(fnci_no("c2"), 3);
  EXPECT_EQ(consistency(), "");
  // The cut is named once by each command, under its new number.
  std::vector<int> referrers;
  for (const RefNode& r : om_entry(cut)->from_list) {
    EXPECT_EQ(r.kind, 'F');
    EXPECT_EQ(r.attribute, kTargetArgument);
    referrers.push_back(r.number);
  }
  // The order of the FROM list after a move is not part of what is checked, so the numbers are
  // sorted before they are compared.
  std::sort(referrers.begin(), referrers.end());
  EXPECT_EQ(referrers, (std::vector<int>{1, 2, 3}));
  std::string target;
  om_get_fnci_target(1, target);
  EXPECT_EQ(target, "cut1");
  // Deleting the commands afterwards removes every FROM node.
  for (int c = 3; c >= 1; --c) EXPECT_EQ(om_del_fnci(c), 0);
  EXPECT_TRUE(om_entry(cut)->from_list.empty());
  EXPECT_TRUE(om_entry(2)->from_list.empty());
}

// Two commands refer to one object through the same argument, one class-wide and
// one by name: after the move each FROM node keeps the mark of its own command,
// so deleting the object takes only the class-wide reference.
TEST_F(FnciTableTest, ReorderingKeepsEachReferenceWithItsOwnCommand) {
  const int p1 = object("p1", "tabulated_pattern");
  const int a = argument("get_field", "everything");
  bool ok = false;
  // c1 gets the class-wide mark and c3 a plain reference, both through the same argument to the
  // same object. The two FROM nodes then differ only in number and mark, so a renumbering that
  // confused them would swap the marks.
  om_set_fnci_reference(command("c1"), a, "all", ok);
  command("c2");
  om_set_fnci_reference(command("c3"), a, "p1", ok);
  ASSERT_EQ(consistency(), "");
  EXPECT_EQ(om_fnci_reorder("c3 c1"), 0);
  ASSERT_EQ(fnci_no("c3"), 1);
  ASSERT_EQ(fnci_no("c1"), 2);
  EXPECT_EQ(consistency(), "");
  EXPECT_EQ(om_del(p1), 0);
  EXPECT_EQ(consistency(), "");
  EXPECT_EQ(om_entry(p1)->state, kStateGhost);  // still named by c3
  // Command 1 is now c3 and keeps its reference by name; command 2 is c1, whose class-wide
  // reference left with the object.
  ASSERT_EQ(om_fnci_entry(1)->to_list.size(), 1u);
  EXPECT_EQ(om_fnci_entry(1)->to_list[0].number, p1);
  EXPECT_TRUE(om_fnci_entry(2)->to_list.empty());
}

TEST_F(FnciTableTest, ReorderingPacksAroundAFreeEntry) {
  object("cut1", "spherical_cut");
  aimed("c1", "cut1");
  aimed("c2", "cut1");
  aimed("c3", "cut1");
  aimed("c4", "cut1");
  // This leaves numbers 1, 3 and 4 in use. Moving c4 to the front gives c4, c1, c3 as 1, 2, 3: the
  // hole is closed, and number 4 becomes free for c5.
  om_del_fnci(2);
  EXPECT_EQ(om_fnci_reorder("c4"), 0);
  EXPECT_EQ(fnci_no("c4"), 1);
  EXPECT_EQ(fnci_no("c1"), 2);
  EXPECT_EQ(fnci_no("c3"), 3);
  EXPECT_FALSE(om_fnci_exists(4));
  EXPECT_EQ(om_max_fnci_index(), 3);
  EXPECT_EQ(om_current_no_fnci(), 3);
  EXPECT_EQ(consistency(), "");
  EXPECT_EQ(command("c5"), 4);
}

TEST_F(FnciTableTest, ReorderingWithAnUnknownNameChangesNothing) {
  object("cut1", "spherical_cut");
  aimed("c1", "cut1");
  aimed("c2", "cut1");
  Terminal terminal;
  // The unknown name comes after a valid one. c2 must not have been moved by then, which the
  // unchanged numbers below show.
  EXPECT_EQ(om_fnci_reorder("c2 nosuch c1"), 1);
  EXPECT_NE(terminal.text().find("Unknown command nosuch - reordering terminated"),
            std::string::npos);
  EXPECT_TRUE(core::kal_lsi_fatal_issued());
  EXPECT_EQ(fnci_no("c1"), 1);
  EXPECT_EQ(fnci_no("c2"), 2);
  // A blank list is no error and moves nothing.
  EXPECT_EQ(om_fnci_reorder("   "), 0);
  EXPECT_EQ(fnci_no("c1"), 1);
}

TEST_F(FnciTableTest, ReorderingNamingACommandTwice) {
  object("cut1", "spherical_cut");
  aimed("c1", "cut1");
  aimed("c2", "cut1");
  EXPECT_EQ(om_fnci_reorder("c2 c2"), 0);  // the remaining command placed last resets it
  EXPECT_EQ(fnci_no("c2"), 1);
  EXPECT_EQ(fnci_no("c1"), 2);
  // Every command is already named here, so no remaining one is placed last and the repeated name
  // ends in status 1. The references must still agree afterwards.
  EXPECT_EQ(om_fnci_reorder("c2 c1 c1"), 1);
  EXPECT_EQ(consistency(), "");
}

TEST_F(FnciTableTest, ReorderingMovesClassWideArgumentsWithTheirCommands) {
  object("cut1", "spherical_cut");
  object("p1", "tabulated_pattern");
  aimed("c1", "cut1");
  aimed("c2", "cut1");
  bool ok = false;
  const int a = argument("get_field", "everything");
  // The class-wide argument is noted for c2 while it is number 2. The move to number 1 has to take
  // that note along, or new patterns would be offered to the wrong command.
  om_set_fnci_reference(fnci_no("c2"), a, "all", ok);
  EXPECT_EQ(om_fnci_reorder("c2"), 0);
  EXPECT_EQ(fnci_no("c2"), 1);
  EXPECT_EQ(consistency(), "");
  // A new pattern is offered to the class-wide argument under the command's new number.
  object("p2", "tabulated_pattern");
  EXPECT_EQ(consistency(), "");
  int patterns = 0;
  // Each comparison adds 1 or 0, so this counts the references through the class-wide argument and
  // leaves out the one to the cut.
  for (const RefNode& r : om_fnci_entry(1)->to_list) patterns += r.attribute == a;
  EXPECT_EQ(patterns, 2);
  for (const RefNode& r : om_fnci_entry(2)->to_list) EXPECT_NE(r.attribute, a);
}

}  // namespace
}  // namespace vexil::objman
