// tests/objman/stored_command_test.cpp — the stored-command class module:
// records and argument trees made and freed with their table entries.
#include "objman/stored_command.hpp"

#include <gtest/gtest.h>

#include <string>

#include "classdef/idl_query.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objio/attribute_tree.hpp"
#include "objman/fnci_table.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "registry_support.hpp"

namespace vexil::objman {
namespace {

using test::Terminal;

// What the fake object-file layer saw.
struct Seen {
  // Counts the calls of all three fakes together, so an unchanged count shows that no hook was
  // reached.
  int calls = 0;
  std::string name;
  std::string message;
  int tree_kind = 0;
  int actual_no = 0;
  // Set by a test rather than recorded: the fakes return it, so 1 plays a failed read.
  int status = 0;
} seen;

int fake_input(const std::string& name, objio::object_structure& tree) {
  ++seen.calls;
  seen.name = name;
  seen.tree_kind = tree.kind;
  // Read during the call, because it shows which command number the module has made current while
  // the arguments are being read.
  seen.actual_no = objio::actual_obj_no();
  return seen.status;
}
int fake_default(const std::string& name, const std::string&, const std::string& message,
                 objio::object_structure&) {
  // The tree is ignored here, so tree_kind and actual_no keep the values of the last fake_input
  // call.
  ++seen.calls;
  seen.name = name;
  seen.message = message;
  return seen.status;
}
int fake_args(const std::string& name, const std::string& word, objio::object_structure& tree,
              std::string& text) {
  ++seen.calls;
  // The argument count makes the text depend on the tree passed in, which shows that the hook got
  // the tree of the right command.
  text = name + " " + word + " (" + std::to_string(tree.n) + ")";
  return seen.status;
}

class StoredCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::load_command_classes());
    test::show_all_messages();
    om_initialize_base();
    om_init_fnci_table();
    // The slot records outlive a test, and the slot numbers and the count of 0 expected below hold
    // only after this reset.
    function_reset_records();
    fnci_init();
    // Without hooks a "set" must fail, so each test that reads arguments installs its own.
    om_set_object_io_hooks(ObjectIoHooks{});
    seen = Seen{};
  }
  void TearDown() override {
    om_set_object_io_hooks(ObjectIoHooks{});
    test::restore_messages();
  }
  // Sends a message to a stored command; returns the status.
  int send(int& c, const std::string& name, const std::string& word, const std::string& message) {
    // The fatal flag left by an earlier refused message is cleared, so each send starts clean and
    // a flag seen afterwards belongs to this one.
    core::kal_lsi_fatal_remove();
    return om_message(c, name, word, message, 'F');
  }
  int create(const std::string& name, const std::string& word = "get_field") {
    int c = 0;
    // A failed creation is reported but does not stop the test; the caller then gets whatever
    // number c holds.
    EXPECT_EQ(send(c, name, word, "create"), 0) << name;
    return c;
  }
};

TEST_F(StoredCommandTest, CreateBuildsTheArgumentTreeOfTheCommand) {
  const int c = create("c1");
  ASSERT_EQ(c, 1);
  int slot = 0;
  // The command number and the record slot are separate: the table entry keeps the slot, and the
  // slot holds the argument tree.
  ASSERT_EQ(om_get_fnci_pointer(c, slot), 0);
  EXPECT_TRUE(function_slot_used(slot));
  objio::object_structure* tree = function_tree(c);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->kind, objio::kTreeCommand);
  EXPECT_EQ(tree->names,
            (std::vector<std::string>{"source", "sources", "everything", "level", "title"}));
  std::string word;
  om_get_fnci_class(c, word);
  EXPECT_EQ(word, "get_field");
  // A command word without a definition gives an empty tree, not a failure.
  const int p = create("c2", "no_such_command");
  ASSERT_NE(function_tree(p), nullptr);
  EXPECT_EQ(function_tree(p)->n, 0);
}

TEST_F(StoredCommandTest, RootSetCommandGetsTheTreeOfItsClass) {
  // The class is passed beside the message, as shared state, so it must be set before the "set"
  // command is created.
  function_root_target_class_set("mast");
  const int c = create("s1", "set");
  // Cleared at once, so that the next creation does not find the class of this one; c1 below gets
  // an ordinary command tree.
  function_root_target_class_clear();
  ASSERT_NE(function_tree(c), nullptr);
  EXPECT_EQ(function_tree(c)->kind, objio::kTreeRootCommand);
  EXPECT_EQ(function_tree(c)->names, (std::vector<std::string>{"height", "feed"}));
  const int d = create("c1");
  EXPECT_EQ(function_tree(d)->kind, objio::kTreeCommand);
}

TEST_F(StoredCommandTest, RefusedNameLeavesNoSlotInUse) {
  create("c1");
  const int slots = function_max_pointers();
  Terminal terminal;
  int c = 0;
  // "C1" collides with "c1", so names are compared without regard to case.
  EXPECT_EQ(send(c, "C1", "get_field", "create"), 1);
  EXPECT_EQ(c, 0);
  const std::string text = terminal.text();
  // The module's own line follows the table's report (counted, not printed again).
  EXPECT_NE(text.find("Illegal new function instance name - already in use"), std::string::npos);
  EXPECT_TRUE(core::kal_lsi_fatal_issued());
  EXPECT_EQ(function_max_pointers(), slots);
  // Slot 1 belongs to c1, so 2 is the slot a second command would take; it must be free again
  // after the refusal.
  EXPECT_FALSE(function_slot_used(2));
  EXPECT_EQ(om_current_no_fnci(), 1);
}

TEST_F(StoredCommandTest, SlotsGrowByTwentyAndFreedSlotsAreReused) {
  EXPECT_EQ(function_max_pointers(), 0);
  create("c1");
  EXPECT_EQ(function_max_pointers(), 20);
  // Twenty commands fill the first block, so the 21st forces a second one: 20 + 20 = 40.
  for (int i = 2; i <= 21; ++i) create("c" + std::to_string(i));
  EXPECT_EQ(function_max_pointers(), 40);
  int c = 5;
  // With commands made in order and no gaps, c5 has both number 5 and slot 5, so both can be
  // checked for reuse.
  EXPECT_EQ(send(c, "c5", "get_field", "delete"), 0);
  EXPECT_FALSE(function_slot_used(5));
  const int n = create("again");
  int slot = 0;
  om_get_fnci_pointer(n, slot);
  EXPECT_EQ(slot, 5);
  EXPECT_EQ(n, 5);  // the lowest free command number too
}

TEST_F(StoredCommandTest, DeleteRemovesTheCommandWithItsReferences) {
  int cut = 0;
  om_new("cut1", "spherical_cut", 1, cut);
  const int c = create("c1");
  bool ok = false;
  om_set_fnci_reference(c, kTargetArgument, "cut1", ok);
  // The reference is also entered in the list of the object it points to, which is why deleting
  // the command has to clean up there.
  EXPECT_EQ(om_entry(cut)->from_list.size(), 1u);
  int slot = 0;
  om_get_fnci_pointer(c, slot);
  // The message takes the number by reference; a copy keeps c for the checks after the delete.
  int n = c;
  EXPECT_EQ(send(n, "c1", "get_field", "delete"), 0);
  EXPECT_FALSE(om_fnci_exists(c));
  EXPECT_FALSE(function_slot_used(slot));
  EXPECT_TRUE(om_entry(cut)->from_list.empty());
  Terminal terminal;
  EXPECT_EQ(send(n, "c1", "get_field", "delete"), 1);
  EXPECT_NE(terminal.text().find("Function instance not deleted"), std::string::npos);
}

TEST_F(StoredCommandTest, SetReadsTheArgumentsAndTheRouterStampsTheCommand) {
  const int c = create("c1");
  int before = 0;
  // The update time is compared only by order: it must grow on a successful "set" and stay put on
  // a failed one.
  om_get_fnci_updtime(c, before);
  {
    // Without the object reader nothing can be read.
    Terminal terminal;
    int n = c;
    EXPECT_EQ(send(n, "c1", "get_field", "set"), 1);
    EXPECT_NE(terminal.text().find("Object data not available"), std::string::npos);
  }
  ObjectIoHooks io;
  io.object_input = fake_input;
  om_set_object_io_hooks(io);
  int n = c;
  EXPECT_EQ(send(n, "c1", "get_field", "set"), 0);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.name, "c1");
  EXPECT_EQ(seen.tree_kind, objio::kTreeCommand);
  // The command's own number must be current during the read, not that of some other object.
  EXPECT_EQ(seen.actual_no, c);
  int after = 0;
  om_get_fnci_updtime(c, after);
  EXPECT_GT(after, before);
  // A failed read leaves the update time alone.
  seen.status = 1;
  // This terminal stays open to the end of the test and collects the texts of both failures below.
  Terminal terminal;
  EXPECT_EQ(send(n, "c1", "get_field", "set"), 1);
  EXPECT_NE(terminal.text().find("Object data not available"), std::string::npos);
  int last = 0;
  om_get_fnci_updtime(c, last);
  EXPECT_EQ(last, after);
  // "set" on a command that does not exist.
  int missing = 7;
  EXPECT_EQ(send(missing, "zz", "get_field", "set"), 1);
  EXPECT_NE(terminal.text().find("Object number does not exist"), std::string::npos);
}

TEST_F(StoredCommandTest, CommonMessagesGoToTheSharedHandlerOthersAreInvalid) {
  const int c = create("c1");
  ObjectIoHooks io;
  io.object_default_message = fake_default;
  io.object_input = fake_input;
  om_set_object_io_hooks(io);
  for (const char* message : {"get_channel", "get_comment", "set_comment", "get_object_data"}) {
    int n = c;
    EXPECT_EQ(send(n, "c1", "get_field", message), 0) << message;
    EXPECT_EQ(seen.message, message);
  }
  int n = c;
  EXPECT_EQ(send(n, "c1", "get_field", "set_channel"), 0);
  // Only fake_input writes tree_kind, so "set_channel" is meant to reach the object reader with
  // the command's tree, unlike the four messages above.
  EXPECT_EQ(seen.tree_kind, objio::kTreeCommand);
  for (const char* message : {"get", "write", "paint", "list_foreign_attributes"}) {
    Terminal terminal;
    // Both hooks are installed at this point, so an equal count afterwards shows that the message
    // was refused before either was called.
    const int calls = seen.calls;
    EXPECT_EQ(send(n, "c1", "get_field", message), 1) << message;
    EXPECT_NE(terminal.text().find("Invalid message"), std::string::npos) << message;
    EXPECT_EQ(seen.calls, calls);
  }
}

TEST_F(StoredCommandTest, ArgumentsAsText) {
  const int c = create("c1");
  std::string text;
  {
    Terminal terminal;
    // Only c1 exists, so number 9 fails on the missing command, before the missing hook could
    // matter.
    EXPECT_EQ(function_get_args(9, text), 1);
    EXPECT_NE(terminal.text().find("Object number does not exist"), std::string::npos);
  }
  ObjectIoHooks io;
  io.object_get_args = fake_args;
  om_set_object_io_hooks(io);
  EXPECT_EQ(function_get_args(c, text), 0);
  // The 5 is the number of arguments of get_field: source, sources, everything, level and title.
  EXPECT_EQ(text, "c1 get_field (5)");
}

TEST_F(StoredCommandTest, RecordSlotChecks) {
  struct Row {
    int slot;
    const char* message;
  } rows[] = {{0, "Pointer does not exist"}, {21, "Pointer does not exist"},
              {2, "Pointer not in use"}};
  // Takes a slot directly, without a command, which also makes the first block of 20. That leaves
  // 0 and 21 just outside the range, and 2 inside it but not taken.
  const int s = function_set_pointer();
  EXPECT_EQ(s, 1);
  for (const Row& row : rows) {
    core::kal_lsi_fatal_remove();
    Terminal terminal;
    EXPECT_EQ(function_del_pointer(row.slot), 1);
    EXPECT_NE(terminal.text().find(row.message), std::string::npos) << row.slot;
  }
  // The refused deletions must have left slot 1 in use, or this one would fail too.
  EXPECT_EQ(function_del_pointer(s), 0);
  EXPECT_FALSE(function_slot_used(s));
}

}  // namespace
}  // namespace vexil::objman
