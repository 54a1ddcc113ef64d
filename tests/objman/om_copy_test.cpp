// Copies of stored commands ("copy" of a command name): the new name, the
// replace switch, the flags, comment, target and argument references carried
// over, the refused copies; renames of objects that stored commands aim at.
#include <gtest/gtest.h>

#include <string>

#include "core/cps.hpp"
#include "objman/om_copy.hpp"
#include "om_fixture.hpp"

namespace vexil::objman::omtest {
namespace {

class CopyFunction : public OmTest {
 protected:
  void SetUp() override {
    OmTest::SetUp();
    write("m.kob", "a gadget (size: 1)\nb gadget ()\n");
    ASSERT_EQ(request("readall", path("m.kob")), 0) << out();
    ASSERT_EQ(fn("c1 create spin a"), 0);
    ASSERT_EQ(fn("c1 set (partner: ref(b), speed: 2)"), 0);
    fn("c1 set_c first line");
    out();
  }
  int fn(const std::string& line) { return request("function", line); }
  static const FnciEntry* entry(const std::string& name) {
    int c = 0;
    if (om_get_fnci_no(name, c) != 0) return nullptr;
    return om_fnci_entry(c);
  }
  static bool refers_to(const std::string& command, const std::string& object, bool target) {
    const FnciEntry* e = entry(command);
    if (e == nullptr) return false;
    for (const RefNode& r : e->to_list)
      if (r.number == number(object) && (r.attribute == kTargetArgument) == target) return true;
    return false;
  }
};

TEST_F(CopyFunction, CopyCarriesTargetArgumentsFlagsAndComment) {
  EXPECT_EQ(request("copy", "c1"), 0) << out();
  const FnciEntry* copy = entry("Copy_of_c1");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->cls, "spin");
  EXPECT_EQ(core::trim(copy->target), "a");
  EXPECT_TRUE(copy->complete);
  EXPECT_FALSE(copy->active);  // as the source
  EXPECT_TRUE(has(copy->comment, "first line")) << copy->comment;
  EXPECT_TRUE(refers_to("Copy_of_c1", "a", true));
  EXPECT_TRUE(refers_to("Copy_of_c1", "b", false));
  // An active source gives an active copy.
  fn("c1 activate");
  request("copy", "c1 c2");
  ASSERT_NE(entry("c2"), nullptr);
  EXPECT_TRUE(entry("c2")->active);
}

TEST_F(CopyFunction, ReplaceSwitchAndRefusedCopies) {
  request("copy", "c1");
  out();
  // A second copy under the same name is refused; with /Y it replaces.
  EXPECT_EQ(request("copy", "c1"), 1);
  EXPECT_TRUE(has(out(), "ERROR: Duplicate command names!"));
  const int commands = om_current_no_fnci();
  fn("c1 set (partner: ref(a), speed: 3)");
  out();
  EXPECT_EQ(request("copy", "c1 /Y"), 0) << out();
  EXPECT_EQ(om_current_no_fnci(), commands);
  // The replacing copy has the source's new arguments.
  EXPECT_TRUE(refers_to("Copy_of_c1", "a", false));
  EXPECT_EQ(refers_to("Copy_of_c1", "b", false), refers_to("c1", "b", false));
  request("copy", "c1 9bad");
  EXPECT_TRUE(has(out(), "ERROR: Illegal function name for copy: 9bad"));
  EXPECT_EQ(om_current_no_fnci(), commands);
  EXPECT_EQ(request("copy", "c1 x.y"), 0);
  EXPECT_NE(entry("x.y"), nullptr);
}

// A "/Y" copy that cannot be made leaves the command it was to replace.
TEST_F(CopyFunction, FailedReplacingCopyKeepsTheOldCommand) {
  ASSERT_EQ(fn("keep create spin b"), 0);
  fn("keep set_c keep me");
  // A root "create" command lacks its class in the creation text: its copy fails.
  ASSERT_EQ(fn("mk create create newthing gadget"), 0) << out();
  out();
  request("copy", "mk keep /Y");
  const std::string text = out();
  EXPECT_TRUE(has(text, "Missing class name for 'create' function.")) << text;
  ASSERT_NE(entry("keep"), nullptr);
  EXPECT_EQ(entry("keep")->cls, "spin");
  EXPECT_TRUE(has(entry("keep")->comment, "keep me"));
  EXPECT_FALSE(has(text, "Tmp_copy"));
  for (int c = 1; c <= om_max_fnci_index(); ++c) {
    std::string name;
    if (om_get_fnci_name(c, name) == 0) {
      EXPECT_EQ(name.find("Tmp_copy"), std::string::npos);
    }
  }
}

// A rename keeps the entry; a command aimed at the object follows it, and a
// command whose argument names it is read again with the new name.
TEST_F(CopyFunction, RenameRetargetsStoredCommands) {
  const int n = number("a");
  ASSERT_EQ(fn("c2 create spin b"), 0);
  ASSERT_EQ(fn("c2 set (partner: ref(a))"), 0);
  out();
  object("a rename A");  // a change of case only
  EXPECT_TRUE(has(out(), "ERROR: Cannot rename object - an object with the name A already exists!"));
  object("a rename anew");
  EXPECT_FALSE(has(out(), "ERROR"));
  EXPECT_EQ(number("anew"), n);
  EXPECT_EQ(look("a"), 1);
  EXPECT_EQ(core::trim(entry("c1")->target), "anew");
  EXPECT_TRUE(refers_to("c2", "anew", false));
  bool saved = true;
  om_is_saved(n, saved);
  EXPECT_FALSE(saved);
  // b still names the renamed object after writing it out.
  request("writeall", path("out.kob"));
  EXPECT_FALSE(has(read("out.kob"), "ref(a)")) << read("out.kob");
}

}  // namespace
}  // namespace vexil::objman::omtest
