// The request "function": stored commands created, retargeted, given arguments
// and comments, activated, reported and deleted.
#include <gtest/gtest.h>

#include "objman/object_actions.hpp"
#include "objman/stored_command_actions.hpp"
#include "om_fixture.hpp"

namespace vexil::objman::omtest {
namespace {

class StoredCommandActions : public OmTest {
 protected:
  void SetUp() override {
    OmTest::SetUp();
    write("m.kob", "a gadget (size: 1)\nb gadget ()\ncs coor_sys ()\n");
    ASSERT_EQ(request("readall", path("m.kob")), 0);
    out();
  }
  int fn(const std::string& line) { return request("function", line); }
  static const FnciEntry& entry(const std::string& name) {
    int c = 0;
    om_get_fnci_no(name, c);
    static const FnciEntry none;
    const FnciEntry* e = om_fnci_entry(c);
    return e != nullptr ? *e : none;
  }
  static int number_of(const std::string& name) {
    int c = 0;
    om_get_fnci_no(name, c);
    return c;
  }
  // The command's reference to its target (argument 9999), by target name.
  static std::string target_reference(const std::string& name) {
    for (const RefNode& r : entry(name).to_list) {
      if (r.attribute != kTargetArgument) continue;
      std::string t;
      om_get_name(r.number, t);
      return t;
    }
    return "";
  }
};

TEST_F(StoredCommandActions, ClassCommandOnAnUnknownTargetMakesAGhost) {
  fn("job create spin nowhere");
  EXPECT_FALSE(has(out(), "ERROR"));
  EXPECT_EQ(look("nowhere"), -1);
  std::string cls;
  om_get_class(number("nowhere"), cls);
  EXPECT_EQ(cls, "gadget");
  EXPECT_EQ(entry("job").target_class, "gadget");
  EXPECT_EQ(target_reference("job"), "nowhere");
  EXPECT_FALSE(entry("job").active);
  EXPECT_TRUE(entry("job").user_name);

  fn("job get_active");
  EXPECT_TRUE(has(out(), "INFO: Function job is inactive"));
  fn("job activate");
  fn("job get_a");
  EXPECT_TRUE(has(out(), "INFO: Function job is active\n"));
  std::string state;
  int status = 0;
  omfnci_getactive("job", status, &state);
  EXPECT_EQ(state, "active  ");
  fn("job deact");
  EXPECT_FALSE(entry("job").active);

  // A new unknown target: the old reference goes, a ghost and a new reference come.
  fn("job set_target elsewhere");
  EXPECT_EQ(entry("job").target, "elsewhere");
  EXPECT_EQ(target_reference("job"), "elsewhere");
  EXPECT_EQ(look("elsewhere"), -1);
  fn("job get_target");
  const std::string text = out();
  EXPECT_TRUE(has(text, "INFO: Function job target: elsewhere")) << text;
}

TEST_F(StoredCommandActions, DuplicateNameLeavesTheCommandUnchanged) {
  fn("job create spin a");
  out();
  fn("job create spin b");
  const std::string text = out();
  EXPECT_TRUE(has(text, "ERROR: Duplicate command names!\n A command named job\n has already been loaded."))
      << text;
  EXPECT_EQ(entry("job").target, "a");
  EXPECT_EQ(om_current_no_fnci(), 1);
}

TEST_F(StoredCommandActions, RootCommands) {
  // A root "set" on an existing object takes its class, is complete and refers to it.
  fn("s1 create set a");
  EXPECT_EQ(entry("s1").target_class, "gadget");
  EXPECT_EQ(entry("s1").root_data, "gadget");
  EXPECT_TRUE(entry("s1").complete);
  EXPECT_EQ(target_reference("s1"), "a");
  ASSERT_NE(function_tree(number_of("s1")), nullptr);

  // Created with the class in angle brackets: kept without them.
  fn("c1 create create newone <gadget>");
  EXPECT_EQ(entry("c1").target_class, "gadget");
  EXPECT_EQ(entry("c1").root_data, "gadget");
  EXPECT_EQ(target_reference("c1"), "");
  EXPECT_EQ(look("newone"), 1);

  // A root "set" on an unknown object needs a class, and holds no target reference.
  out();
  fn("s2 create set newone");
  EXPECT_TRUE(has(out(), "ERROR: Missing targetclass name for 'set' function."));
  fn("s3 create set newone gadget");
  EXPECT_EQ(entry("s3").target_class, "gadget");
  EXPECT_EQ(target_reference("s3"), "");

  fn("c2 create create other");
  EXPECT_TRUE(has(out(), "ERROR: Missing class name for 'create' function."));

  // Retargeting a root "set": to an object of another class is refused; to a
  // name a "create" command makes, accepted with that command's class.
  fn("s1 set_target cs");
  EXPECT_TRUE(has(out(), "ERROR: New target must have same class as old target!"));
  EXPECT_EQ(entry("s1").target, "a");
  fn("s1 set_target never_made");
  EXPECT_TRUE(has(out(), "ERROR: Illegal target spec. for root function s1"));
  fn("s1 set_target newone");
  EXPECT_EQ(entry("s1").target, "newone");
  fn("s1 set_target b");
  EXPECT_EQ(entry("s1").target, "b");
  EXPECT_FALSE(has(out(), "ERROR"));
}

TEST_F(StoredCommandActions, ArgumentsCommentsAndReports) {
  fn("job create spin a");
  EXPECT_FALSE(entry("job").complete);
  fn("job set (partner: ref(b), speed: 3)");
  std::string text = out();
  EXPECT_FALSE(has(text, "ERROR")) << text;
  EXPECT_TRUE(entry("job").complete);
  bool refers_to_b = false;
  for (const RefNode& r : entry("job").to_list)
    if (r.number == number("b") && r.attribute != kTargetArgument) refers_to_b = true;
  EXPECT_TRUE(refers_to_b);

  fn("job set_comment");
  EXPECT_EQ(entry("job").comment, " ");
  fn("job set_c first line%&%second line");
  fn("job get_comment");
  text = out();
  EXPECT_TRUE(has(text, "INFO: Object/function job comment -\n first line\n second line\n"
                        " --- end of comment --"))
      << text;

  // A long comment line is continued after 77 characters.
  const std::string long_line(100, 'x');
  fn("job set_comment " + long_line);
  fn("job get_c");
  text = out();
  EXPECT_TRUE(has(text, "\n " + std::string(77, 'x') + "\n " + std::string(23, 'x') + "\n")) << text;

  fn("job get");
  EXPECT_TRUE(has(out(), "Invalid message"));

  fn("job delete");
  EXPECT_EQ(om_current_no_fnci(), 0);
}

TEST_F(StoredCommandActions, RefusedActions) {
  fn("job create spin a");
  out();
  struct Case {
    const char* line;
    const char* report;
  } cases[] = {
      {"job", "ERROR: Missing function instance action"},
      {"job twist", "ERROR: Illegal action on function: twist"},
      {"job set", "ERROR: Missing arguments or class function name"},
      {"nope activate", "ERROR: Function nope does not exist!"},
      {"nope get_target", "ERROR: Function nope does not exist!"},
      {"k1 create twist a", "ERROR: twist is unknown class-function."},
      {"k2 create 9spin a", "ERROR: Illegal class function name: 9spin"},
      {"k3 create spin 9a", "ERROR: Illegal target object name: 9a"},
      {"k4 create spin cs", "classes are incompatible"},
      {"k5 create set a nosuchclass", "ERROR: Illegal target object name: a"},
      {"job set_target 9z", "ERROR: Illegal target name >9z<"},
  };
  for (const Case& c : cases) {
    fn(c.line);
    const std::string text = out();
    EXPECT_TRUE(has(text, c.report)) << c.line << "\n" << text;
  }
  EXPECT_EQ(om_current_no_fnci(), 1);
  // A synonym of the command word is replaced with a note.
  fn("k6 create twirl a");
  const std::string text = out();
  EXPECT_TRUE(has(text, "WARNING: Note:\n twirl renamed to spin")) << text;
  EXPECT_EQ(entry("k6").cls, "spin");
}

TEST_F(StoredCommandActions, DeleteAll) {
  for (const char* line : {"j1 create spin a", "j2 create spin b", "j3 create set a"}) fn(line);
  ASSERT_EQ(om_current_no_fnci(), 3);
  fn("deleteall");
  EXPECT_EQ(om_current_no_fnci(), 0);
  for (const char* line : {"j1 create spin a", "j2 create spin b"}) fn(line);
  fn("j1 deleteall");
  EXPECT_EQ(om_current_no_fnci(), 0);
  // The objects and their references are left as they were.
  EXPECT_EQ(look("a"), 0);
  EXPECT_EQ(om_entry(number("a"))->from_list.size(), 0u);
}

}  // namespace
}  // namespace vexil::objman::omtest
