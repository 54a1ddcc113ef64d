// tests/objman/message_routing_test.cpp — om_message: which module gets a
// message, and the update times and saved flags that follow it.
#include "objman/message_routing.hpp"

#include <gtest/gtest.h>

#include <string>

#include "classdef/idl_query.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objio/attribute_tree.hpp"
#include "objman/fnci_table.hpp"
#include "objman/foreign_objects.hpp"
#include "objman/obj_table.hpp"
#include "objman/stored_command.hpp"
#include "registry_support.hpp"

namespace vexil::objman {
namespace {

using test::Terminal;

// The tests set the two status values to choose what the fakes return; writes counts how often the
// writer is called.
int read_status = 0;
int write_status = 0;
int writes = 0;
// Filled by fake_input when it sends a message of its own: the context before and after that inner
// message, to show that the outer one is restored.
std::string nested_name_before, nested_name_after, nested_class;
int nested_created = 0;
bool nest = false;

int fake_input(const std::string&, objio::object_structure&) {
  if (nest) {
    // Cleared before the inner message goes out, so one arming gives one nested message and the
    // fake cannot call itself without end.
    nest = false;
    nested_name_before = om_message_name();
    nested_class = om_message_class();
    int inner = 0;
    om_message(inner, "inner", "Mast", "create", 'O');
    nested_created = inner;
    nested_name_after = om_message_name();
  }
  return read_status;
}
int fake_write(const std::string&, const std::string&, objio::object_structure&, int) {
  // Failed writes are counted too, since the count shows that the writer was reached and not that
  // it succeeded.
  ++writes;
  return write_status;
}

// Fixture with both hooks installed and the records of objects, foreign objects and stored
// commands all reset, as the tests compare which of them a message ends up in.
class MessageRoutingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::load_command_classes());
    test::show_all_messages();
    om_initialize_base();
    om_init_fnci_table();
    foreign_reset_records();
    function_reset_records();
    fnci_init();
    om_time_update_enable();
    ObjectIoHooks io;
    io.object_input = fake_input;
    io.object_write = fake_write;
    om_set_object_io_hooks(io);
    read_status = write_status = writes = 0;
    nest = false;
  }
  void TearDown() override {
    om_set_object_io_hooks(ObjectIoHooks{});
    // One test switches time stamping off, and that setting is global, so it is switched on again
    // here.
    om_time_update_enable();
    test::restore_messages();
  }
  int send(int n, const std::string& message, char kind = 'O') {
    // Objects and commands are numbered separately, so the kind decides which table supplies the
    // name and class for number n.
    std::string name, cls;
    if (kind == 'O') {
      om_get_name(n, name);
      om_get_class(n, cls);
    } else {
      om_get_fnci_name(n, name);
      om_get_fnci_class(n, cls);
    }
    core::kal_lsi_fatal_remove();
    return om_message(n, name, cls, message, kind);
  }
  int create(const std::string& name, const std::string& cls, char kind = 'O') {
    int n = 0;
    core::kal_lsi_fatal_remove();
    EXPECT_EQ(om_message(n, name, cls, "create", kind), 0) << name;
    return n;
  }
  bool saved(int n) {
    bool flag = false;
    om_is_saved(n, flag);
    return flag;
  }
  int updated(int n) {
    int time = 0;
    om_get_updtime_s(n, time);
    return time;
  }
};

TEST_F(MessageRoutingTest, ClassesWithoutAModuleAndUnknownClassesAreForeign) {
  for (const char* cls : {"mast", "LATTICE_MAST", "  spherical_cut", "gizmo"}) {
    // The class is trimmed for the object name only. om_message still gets "  spherical_cut" with
    // its blanks and must find the class all the same.
    const std::string name = std::string("o_") + core::trim(cls);
    const int n = create(name, cls);
    ASSERT_GT(n, 0) << cls;
    int word = 0;
    om_get_status(n, word);
    EXPECT_EQ(word, 1) << cls;
    EXPECT_NE(foreign_tree(n), nullptr) << cls;
    // No stored-command record may appear under the same number.
    EXPECT_EQ(function_tree(n), nullptr);
  }
}

TEST_F(MessageRoutingTest, ClassesWithAModuleReachIt) {
  const int n = create("rv", "real_variable");
  ASSERT_GT(n, 0);
  int word = 0;
  om_get_status(n, word);
  EXPECT_EQ(word, 5);  // not marked foreign
  EXPECT_EQ(foreign_tree(n), nullptr);
  // The object took no foreign slot, so not even the first block was set up.
  EXPECT_EQ(foreign_max_pointers(), 0);
  EXPECT_FALSE(saved(n));
}

TEST_F(MessageRoutingTest, AnyKindOtherThanUpperCaseOGoesToTheStoredCommands) {
  int i = 0;
  // The lower-case 'o' is the telling case: only the capital letter means an object, so it too
  // must create a stored command.
  for (char kind : {'F', 'f', 'o', 'x'}) {
    const std::string name = "k" + std::to_string(++i);
    const int c = create(name, "get_field", kind);
    ASSERT_GT(c, 0) << kind;
    EXPECT_TRUE(om_fnci_exists(c));
    EXPECT_NE(function_tree(c), nullptr);
    int n = 0;
    EXPECT_EQ(om_get_no(name, n), 1) << kind;  // no object of that name
  }
  EXPECT_EQ(om_current_no_fnci(), 4);
  EXPECT_EQ(om_current_no_obj(), 0);
}

TEST_F(MessageRoutingTest, SavedFlagFollowsCreateSetAndWrite) {
  const int n = create("m1", "mast");
  EXPECT_FALSE(saved(n));
  EXPECT_EQ(send(n, "write"), 0);
  EXPECT_TRUE(saved(n));
  EXPECT_EQ(send(n, "set"), 0);
  EXPECT_FALSE(saved(n));
  // Copies arrive as "write" and leave the flag as it was.
  for (const char* copy : {"write_submit", "writetemp"}) {
    // The count shows that each copy really reached the writer, so an unchanged flag does not come
    // from a message that was dropped.
    const int calls = writes;
    EXPECT_EQ(send(n, copy), 0) << copy;
    EXPECT_EQ(writes, calls + 1) << copy;
    EXPECT_FALSE(saved(n)) << copy;
  }
  // The same copies are sent from the saved state. Together with the loop above this shows that
  // they neither set nor clear the flag.
  send(n, "write");
  for (const char* copy : {"write_submit", "writetemp"}) {
    send(n, copy);
    EXPECT_TRUE(saved(n)) << copy;
  }
  // A failed copy does not change how the next plain write marks the object.
  send(n, "set");
  // Whatever marks a write as a copy must be undone on failure too; left behind, it would make the
  // next plain write leave the object unsaved.
  write_status = 1;
  EXPECT_EQ(send(n, "write_submit"), 1);
  write_status = 0;
  EXPECT_EQ(send(n, "write"), 0);
  EXPECT_TRUE(saved(n));
}

TEST_F(MessageRoutingTest, SetAdvancesTheClockAFailedSetChangesNothing) {
  const int n = create("m1", "mast");
  send(n, "write");
  const int before = updated(n);
  // The successful "set" moves the clock on by one and stamps the object with it. The failed one
  // below must leave both that time and the saved flag alone.
  const int clock = om_vexil_time();
  EXPECT_EQ(send(n, "set"), 0);
  EXPECT_EQ(updated(n), clock + 1);
  EXPECT_FALSE(saved(n));
  send(n, "write");
  read_status = 1;
  // Set beforehand to show that the switch is off again after the "set", even though reading
  // failed.
  core::error_trace_only = true;
  Terminal terminal;
  EXPECT_EQ(send(n, "set"), 1);
  EXPECT_EQ(updated(n), clock + 1);
  EXPECT_TRUE(saved(n));
  EXPECT_FALSE(core::error_trace_only);
  EXPECT_GT(updated(n), before);
  // With stamping off the time stays, the object still counts as changed.
  read_status = 0;
  om_time_update_disable();
  EXPECT_EQ(send(n, "set"), 0);
  EXPECT_EQ(updated(n), clock + 1);
  EXPECT_FALSE(saved(n));
}

TEST_F(MessageRoutingTest, SetToAStoredCommandStampsTheCommandOnly) {
  const int n = create("m1", "mast");
  send(n, "write");
  const int object_time = updated(n);
  // The object and the command both have number 1 in their own tables, so a stamp sent to the
  // wrong table would change the object's time or its saved flag.
  const int c = create("c1", "get_field", 'F');
  int before = 0;
  om_get_fnci_updtime(c, before);
  EXPECT_EQ(send(c, "set", 'F'), 0);
  int after = 0;
  om_get_fnci_updtime(c, after);
  EXPECT_EQ(after, om_vexil_time());
  EXPECT_GT(after, before);
  EXPECT_EQ(updated(n), object_time);
  EXPECT_TRUE(saved(n));
  // A failed "set" of a command leaves its time alone.
  read_status = 1;
  EXPECT_EQ(send(c, "set", 'F'), 1);
  int last = 0;
  om_get_fnci_updtime(c, last);
  EXPECT_EQ(last, after);
}

TEST_F(MessageRoutingTest, NestedMessagesKeepTheOuterContext) {
  const int n = create("Outer", "Lattice_Mast");
  // fake_input now creates "inner" while the "set" of "Outer" is still being handled. The name
  // keeps its capitals in the context, while the class is seen in lower case.
  nest = true;
  EXPECT_EQ(send(n, "set"), 0);
  EXPECT_EQ(nested_name_before, "Outer");
  EXPECT_EQ(nested_class, "lattice_mast");
  EXPECT_EQ(nested_name_after, "Outer");
  ASSERT_GT(nested_created, 0);
  std::string name;
  om_get_name(nested_created, name);
  EXPECT_EQ(name, "inner");
  EXPECT_EQ(om_message_name(), "");  // no message under way
}

}  // namespace
}  // namespace vexil::objman
