// Commands sent to objects: look-up, argument checks, ghost and completeness
// checks, the temporary stored command of a command-file run.
#include <gtest/gtest.h>

#include "core/run_state.hpp"
#include "objman/object_commands.hpp"
#include "om_fixture.hpp"

namespace vexil::objman::omtest {
namespace {

class ObjectCommands : public OmTest {
 protected:
  void SetUp() override {
    OmTest::SetUp();
    write("m.kob",
          "a gadget (size: 1)\nb gadget (next: ref(a))\ncs coor_sys ()\n"
          "h holder ()\nv view ()\n");
    ASSERT_EQ(request("readall", path("m.kob")), 0);
    out();
  }
  // Makes the object a registry object (not foreign) that is incomplete.
  static void make_incomplete(const std::string& name) {
    om_set_status(number(name), 5);
    om_set_complete(number(name), false);
  }
  // Commands come from line 7 of a command-input file.
  static void command_file_run() {
    core::cui_file_open = true;
    core::cuifil_linnum = 7;
  }
};

TEST_F(ObjectCommands, LookUpAndClassOfTheCommand) {
  struct Case {
    const char* line;
    const char* report;  // expected text
    const char* absent;  // text that must not appear
  } cases[] = {
      {"a bogus (speed: 1)", "ERROR: Unknown function >bogus<", "Invalid message"},
      // Without arguments the command is neither looked up nor parsed.
      {"a bogus", "Invalid message", "Unknown function"},
      {"cs spin (speed: 1)", "ERROR: spin incompatible with cs", "Invalid message"},
      // A synonym is named and replaced; the foreign module then refuses it.
      {"a twirl (speed: 1)", "INFO: Note: twirl renamed to spin", "Unknown function"},
      {"nobody spin (speed: 1)", "ERROR: Object nobody does not exist!", "Note"},
      {"a spin (partner: ref(nobody))", "ERROR: Object nobody does not exist!", "Invalid message"},
      {"a spin (partner: ref(all))", "ERROR: Object all does not exist!", "Invalid message"},
      // "all" stands for every object of the class for a class-wide member.
      {"a spin (everyone: ref(all))", "Invalid message", "does not exist"},
  };
  for (const Case& c : cases) {
    object(c.line);
    const std::string text = out();
    EXPECT_TRUE(has(text, c.report)) << c.line << "\n" << text;
    EXPECT_FALSE(has(text, c.absent)) << c.line << "\n" << text;
  }
}

TEST_F(ObjectCommands, NoObjectsAtAll) {
  request("deleteall", "");
  object("a spin (speed: 1)");
  EXPECT_TRUE(has(out(), "ERROR: No objects found!"));
}

// In a command-file run the command is held as a stored command during the
// checks; a ghost it needs refuses it, and the temporary command is gone.
TEST_F(ObjectCommands, GhostNeededByTheCommandInACommandFile) {
  command_file_run();
  struct Case {
    const char* line;
    const char* command_line;
    const char* name;
  } cases[] = {
      {"a spin (partner: ref(far))", "the spin command in line 7 of the cmf-file",
       kTemporaryCommand},
      {"a spin (partner: ref(far)) my_spin", "the spin command my_spin in line 7 of the cmf-file",
       "my_spin"},
  };
  for (const Case& c : cases) {
    object(c.line);
    const std::string text = out();
    EXPECT_TRUE(has(text, "ERROR: Command file line 7\n Object far does not exist!")) << text;
    EXPECT_TRUE(has(text, "ERROR: No calculations - one of the objects needed is missing (ghost)!\n"
                          " The missing object is far which is needed by\n " +
                              std::string(c.command_line)))
        << text;
    EXPECT_FALSE(has(text, "Invalid message")) << text;
    int k = 0;
    EXPECT_EQ(om_get_fnci_no(c.name, k), 1) << c.name;
    EXPECT_EQ(om_max_fnci_index(), 0);
  }
}

// Outside a command file no stored command is made; the command line's own
// check refuses the undefined name.
TEST_F(ObjectCommands, UndefinedArgumentOnTheConsole) {
  object("a spin (partner: ref(far))");
  const std::string text = out();
  EXPECT_TRUE(has(text, "ERROR: Object far does not exist!")) << text;
  EXPECT_FALSE(has(text, "Command file line")) << text;
  EXPECT_FALSE(has(text, "Invalid message")) << text;
  EXPECT_EQ(om_max_fnci_index(), 0);
}

TEST_F(ObjectCommands, IncompleteObjectsRefuseTheCommand) {
  make_incomplete("b");
  object("a spin (speed: 1)");
  std::string text = out();
  EXPECT_TRUE(has(text, "ERROR: No calculations - incomplete objects (USE BROWSE)!")) << text;
  EXPECT_FALSE(has(text, "Invalid message")) << text;
  EXPECT_FALSE(all_objects_complete());

  // A view is sent the command all the same: its class module answers a word
  // it does not know with the result file's "Illegal message" lines, no error.
  object("v spin");
  text = out();
  EXPECT_FALSE(has(text, "incomplete objects")) << text;
  EXPECT_FALSE(has(text, "ERROR")) << text;

  // Complete again: the command reaches the class module.
  om_set_complete(number("b"), true);
  object("a spin (speed: 1)");
  text = out();
  EXPECT_FALSE(has(text, "incomplete")) << text;
  EXPECT_TRUE(all_objects_complete());
}

// After a create, set or delete of the same command file or compute, a
// command is still not run while an object is incomplete.
TEST_F(ObjectCommands, NoCommandOnAnIncompleteObjectAfterASet) {
  for (bool compute : {false, true}) {
    core::cui_file_open = !compute;
    core::lsi_cui_compute = compute;
    object("a set (size: 2)");
    EXPECT_TRUE(cr_set_del_command()) << compute;
    make_incomplete("b");
    out();
    object("a spin");
    const std::string text = out();
    EXPECT_TRUE(has(text, "No calculations - incomplete objects (USE BROWSE)!")) << text;
    EXPECT_FALSE(has(text, "Invalid message")) << text;
    om_set_complete(number("b"), true);
    om_set_status(number("b"), 1);
  }
}

TEST_F(ObjectCommands, ReferenceCheckNamesTheStoredCommand) {
  request("function", "job create spin a");
  request("function", "job set (partner: ref(gone))");
  request("function", "job activate");
  out();
  om_ref_check(false);
  const std::string text = out();
  EXPECT_TRUE(has(text, "ERROR: No calculations - one of the objects needed is missing (ghost)!\n"
                        " The missing object is gone which is needed by\n command named job"))
      << text;
  EXPECT_FALSE(all_references_solved());
  request("function", "job deactivate");
  om_ref_check(false);
  EXPECT_TRUE(all_references_solved());
}

TEST_F(ObjectCommands, HasArguments) {
  struct Case {
    const char* word;
    bool expected;
  } cases[] = {{"create", false}, {"cr", false},       {"del", false},
               {"DELETE", false}, {"set", true},       {"get_field", true}};
  for (const Case& c : cases) EXPECT_EQ(has_arguments(c.word), c.expected) << c.word;
}

// The class-wide member of a holder refers to every gadget unless a value is given.
TEST_F(ObjectCommands, ClassWideDefaultReference) {
  EXPECT_EQ(om_default_allref(number("h"), "holder"), 0);
  bool found = false;
  for (const RefNode& r : om_ref_to_all_list())
    if (r.number == number("h")) found = true;
  EXPECT_TRUE(found);
  const std::string to = targets("h");
  EXPECT_TRUE(has(to, "a") && has(to, "b")) << to;
}

}  // namespace
}  // namespace vexil::objman::omtest
