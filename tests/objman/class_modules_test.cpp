// tests/objman/class_modules_test.cpp — the class-module table: a module that
// registers for a root class gets the messages of every class below it, the
// first registration of a name wins, other roots stay foreign, and the set
// follow-ups run after object data arrived.
#include "objman/class_modules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/messages.hpp"
#include "objman/foreign_objects.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"
#include "registry_support.hpp"

namespace vexil::objman {
namespace {

struct Received {
  int module;  // 1: first registered routine, 2: the later one
  int obj_no;
  std::string message, cls;
};
std::vector<Received> received;

int receive(int module, int obj_no, const std::string& message) {
  received.push_back({module, obj_no, message, om_message_class()});
  if (message == "create") {
    int n = 0;
    if (om_new(om_message_name(), om_message_class(), 1, n) != 0) return 1;
    om_message_created(n);
  }
  return message == "fail" ? 1 : 0;
}
int model_message(int obj_no, const std::string& message) { return receive(1, obj_no, message); }
int other_message(int obj_no, const std::string& message) { return receive(2, obj_no, message); }

int followup_runs = 0;
void followup() { ++followup_runs; }

class ClassModulesTest : public test::RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    om_clear_class_modules();  // only this test's modules, not the program's
    foreign_reset_records();
    received.clear();
  }
  int create(const std::string& name, const std::string& cls) {
    int n = 0;
    core::kal_lsi_fatal_remove();
    EXPECT_EQ(om_message(n, name, cls, "create", 'O'), 0) << name;
    return n;
  }
};

// The table is filled once per program; these registrations stay for the rest
// of the test program (each test runs as a program of its own under ctest).
TEST_F(ClassModulesTest, FirstRegistrationOfANameWinsAndReachesEveryClassBelowIt) {
  ASSERT_EQ(om_register_class_module("  MODEL_ROOT ", &model_message), 0);
  EXPECT_EQ(om_register_class_module("model_root", &other_message), 1);
  EXPECT_EQ(om_class_module("model_root"), &model_message);
  EXPECT_EQ(om_class_module("Model_Root"), &model_message);
  EXPECT_EQ(om_register_class_module("   ", &other_message), 2);
  EXPECT_EQ(om_register_class_module("source", nullptr), 2);
  EXPECT_EQ(om_class_module("source"), nullptr);

  const int n = create("m1", "BIG_MODEL");
  ASSERT_GT(n, 0);
  int word = 0;
  om_get_status(n, word);
  EXPECT_EQ(word, 5);  // a module's object: not marked foreign
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].module, 1);
  EXPECT_EQ(received[0].message, "create");
  EXPECT_EQ(received[0].cls, "big_model");  // the class as sent, lower case, not the root

  std::string name, cls;
  om_get_name(n, name);
  om_get_class(n, cls);
  int k = n;
  EXPECT_EQ(om_message(k, name, cls, "get_coor_sys   ", 'O'), 0);
  EXPECT_EQ(om_message(k, name, cls, "fail", 'O'), 1);
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[1].obj_no, n);
  EXPECT_EQ(received[1].message, "get_coor_sys");
  EXPECT_EQ(received[2].module, 1);
  EXPECT_EQ(foreign_tree(n), nullptr);
}

TEST_F(ClassModulesTest, RootsWithoutARoutineStayForeignAndStoredCommandsNeedNoEntry) {
  om_register_class_module("model_root", &model_message);
  const int n = create("feed", "source");
  ASSERT_GT(n, 0);
  int word = 0;
  om_get_status(n, word);
  EXPECT_EQ(word, 1);
  EXPECT_NE(foreign_tree(n), nullptr);
  EXPECT_TRUE(received.empty());

  // A lower-case 'o' is a stored command, even for a class that has a module.
  int c = 0;
  core::kal_lsi_fatal_remove();
  om_message(c, "cmd1", "model_root", "create", 'o');
  EXPECT_TRUE(received.empty());
}

TEST_F(ClassModulesTest, SetFollowupsRunOnceEachInRegistrationOrder) {
  followup_runs = 0;
  om_register_set_followup(&followup);
  om_register_set_followup(&followup);
  om_register_set_followup(nullptr);
  om_run_set_followups();
  EXPECT_EQ(followup_runs, 1);
}

}  // namespace
}  // namespace vexil::objman
