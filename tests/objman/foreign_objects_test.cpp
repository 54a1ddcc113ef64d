// tests/objman/foreign_objects_test.cpp — foreign objects: kept, read, written
// back and deleted like other objects, through om_message.
#include "objman/foreign_objects.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/cps.hpp"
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

// A stand-in for the object reader: the mast's height and two kept items.
int fake_input(const std::string&, objio::object_structure& tree) {
  // Classes without attributes have an empty tree, so node 0 is touched only if it exists. For a
  // mast it is the height. write_back has to be set as well, because fake_write prints only nodes
  // that carry it.
  if (tree.n > 0) {
    tree.nodes[0].generic.real_value = 12.5;
    tree.has_value[0] = true;
    tree.write_back[0] = true;
  }
  // The items are assigned, not appended, so reading an object twice still leaves two of them.
  tree.shadow.items = {"// painted last spring", "colour : red"};
  return 0;
}

// A stand-in for the object writer: what it was given, as one line.
std::string written;
// Unit 0 is a value the tests expect, so -1 stands for "no write yet".
int written_unit = -1;
int fake_write(const std::string& name, const std::string& cls, objio::object_structure& tree,
               int unit) {
  // Builds the line from the attributes marked for writing back, followed by the kept items in
  // brackets. std::to_string prints six decimals, so 12.5 appears as 12.500000, and each part ends
  // in a blank, which explains the one before the closing bracket.
  written = name + " " + cls + " (";
  for (int i = 0; i < tree.n; ++i)
    if (tree.write_back[i])
      written += tree.names[i] + ": " + std::to_string(tree.nodes[i].generic.real_value) + " ";
  for (const std::string& item : tree.shadow.items) written += "[" + item + "] ";
  written += ")";
  written_unit = unit;
  return 0;
}
std::string listed;
void fake_list(const std::string& name, const std::string&, objio::object_structure& tree) {
  // Name and number of kept items are enough to show that the right tree arrived, as in "m1:2".
  listed = name + ":" + std::to_string(tree.shadow.items.size());
}
// A stand-in for the common messages: the word, the object and its tree.
std::string handled;
// Kept only to compare addresses. It must not be followed once the object has been deleted.
const objio::object_structure* handled_tree = nullptr;
int fake_default(const std::string& name, const std::string& cls, const std::string& message,
                 objio::object_structure& tree) {
  handled = message + " " + name + " " + cls;
  handled_tree = &tree;
  return 0;
}

// Fixture for objects that are driven through om_message and not through the table calls. It
// starts without the object layer; a test that needs reading or writing calls install_io first.
class ForeignObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::load_command_classes());
    test::show_all_messages();
    om_initialize_base();
    om_init_fnci_table();
    foreign_reset_records();
    fnci_init();
    om_time_update_enable();
    // Empty hooks make "no object layer" the starting state, which some tests depend on. The
    // recorded results are cleared too, as they are globals shared by all tests.
    om_set_object_io_hooks(ObjectIoHooks{});
    written.clear();
    written_unit = -1;
    listed.clear();
    handled.clear();
    handled_tree = nullptr;
  }
  void TearDown() override {
    // The hooks are global, so they are taken out here to keep the fakes from being called by
    // later tests.
    om_set_object_io_hooks(ObjectIoHooks{});
    test::restore_messages();
  }
  int send(int& n, const std::string& name, const std::string& cls, const std::string& message) {
    // An earlier refusal may have left the fatal state set; clearing it gives each message a fresh
    // start. The number goes by reference because "create" delivers it that way.
    core::kal_lsi_fatal_remove();
    return om_message(n, name, cls, message, 'O');
  }
  int create(const std::string& name, const std::string& cls) {
    int n = 0;
    EXPECT_EQ(send(n, name, cls, "create"), 0) << name;
    return n;
  }
  void install_io() {
    ObjectIoHooks io;
    io.object_input = fake_input;
    io.object_write = fake_write;
    io.object_list_foreign_attr = fake_list;
    io.object_default_message = fake_default;
    om_set_object_io_hooks(io);
  }
};

TEST_F(ForeignObjectsTest, CreatedObjectsCarryKindWordOneAndTheirClassTree) {
  // The rows cover a class with attributes, a defined class that adds none, and an undefined
  // class. In every case a tree must exist, even if it is empty, and "Mast" is stored in lower
  // case.
  struct Row {
    const char* name;
    const char* cls;
    std::vector<std::string> names;
  } rows[] = {{"m1", "Mast", {"height", "feed"}},
              {"m2", "lattice_mast", {}},  // defines no attributes of its own
              {"g1", "gizmo", {}}};  // a class nobody defines: an empty tree
  for (const Row& row : rows) {
    const int n = create(row.name, row.cls);
    ASSERT_GT(n, 0) << row.name;
    int word = 0;
    om_get_status(n, word);
    EXPECT_EQ(word, 1) << row.name;
    std::string cls;
    om_get_class(n, cls);
    EXPECT_EQ(cls, core::to_lower(row.cls));
    ASSERT_NE(foreign_tree(n), nullptr);
    EXPECT_EQ(foreign_tree(n)->names, row.names) << row.name;
    // Starting from true shows that the call really reports an unsaved object.
    bool saved = true;
    om_is_saved(n, saved);
    EXPECT_FALSE(saved);
  }
}

TEST_F(ForeignObjectsTest, KeptReadWrittenBackAndDeleted) {
  install_io();
  const int n = create("m1", "mast");
  int before = 0;
  om_get_updtime_s(n, before);
  // om_message can write to the number it is given, so a copy is sent and n stays usable for the
  // checks.
  int target = n;
  EXPECT_EQ(send(target, "m1", "mast", "set"), 0);
  int after = 0;
  om_get_updtime_s(n, after);
  EXPECT_GT(after, before);

  // The "Object written" message goes to the result stream, which is pointed at a temporary file
  // so that it can be read back.
  std::FILE* result = std::tmpfile();
  core::lsi_set_result_stream(result);
  om_outunit_set(0);
  int m = n;
  EXPECT_EQ(send(m, "m1", "mast", "write"), 0);
  // The stream is detached before the file is read and closed, so that no later message is written
  // to a closed file.
  core::lsi_set_result_stream(nullptr);
  EXPECT_EQ(written, "m1 mast (height: 12.500000 [// painted last spring] [colour : red] )");
  EXPECT_EQ(written_unit, 0);
  bool saved = false;
  om_is_saved(n, saved);
  EXPECT_TRUE(saved);
  // C streams need a flush or a repositioning between writing and reading. One byte of the buffer
  // stays unused, so the text remains terminated by zero.
  std::fflush(result);
  std::rewind(result);
  char buffer[512] = {};
  const size_t got = std::fread(buffer, 1, sizeof buffer - 1, result);
  std::fclose(result);
  EXPECT_NE(std::string(buffer, got).find("*** Message    :  Object written"), std::string::npos);

  EXPECT_EQ(send(m, "m1", "mast", "list_foreign_attributes"), 0);
  EXPECT_EQ(listed, "m1:2");

  // The slot must be fetched before the deletion; afterwards the object's entry is gone and no
  // longer leads to it.
  int slot = 0;
  om_get_pointer(n, slot);
  EXPECT_EQ(send(m, "m1", "mast", "delete"), 0);
  EXPECT_FALSE(om_object_checkedin(n));
  EXPECT_FALSE(foreign_slot_used(slot));
}

TEST_F(ForeignObjectsTest, ReferencedForeignObjectStaysAsAGhost) {
  const int n = create("m1", "mast");
  int c = 0;
  om_new_fnci("c1", "paint", 1, c);
  bool ok = false;
  EXPECT_EQ(om_set_fnci_reference(c, kTargetArgument, "m1", ok), 0);
  EXPECT_TRUE(ok);
  int m = n;
  EXPECT_EQ(send(m, "m1", "mast", "delete"), 0);
  // The entry stays in the object table as a ghost because the command refers to it, but its
  // foreign record and tree are released at once. Deleting the command then removes the entry as
  // well.
  EXPECT_EQ(om_entry(n)->state, kStateGhost);
  EXPECT_EQ(foreign_tree(n), nullptr);
  om_del_fnci(c);
  EXPECT_FALSE(om_object_checkedin(n));
}

TEST_F(ForeignObjectsTest, WithoutTheObjectLayerReadingAndWritingFail) {
  // Creating works without the hooks. Reading and writing fail with different messages, and the
  // failed write must not mark the object as saved.
  const int n = create("m1", "mast");
  int m = n;
  {
    Terminal terminal;
    EXPECT_EQ(send(m, "m1", "mast", "set"), 1);
    EXPECT_NE(terminal.text().find("Object data not available"), std::string::npos);
  }
  Terminal terminal;
  EXPECT_EQ(send(m, "m1", "mast", "write"), 1);
  EXPECT_NE(terminal.text().find("Invalid message"), std::string::npos);
  bool saved = true;
  om_is_saved(n, saved);
  EXPECT_FALSE(saved);
}

TEST_F(ForeignObjectsTest, OtherMessagesAreInvalid) {
  install_io();
  const int n = create("m1", "mast");
  // Refused although the common messages are there to carry them out.
  for (const char* message : {"get_channel", "set_channel", "get_comment", "paint"}) {
    Terminal terminal;
    int m = n;
    EXPECT_EQ(send(m, "m1", "mast", message), 1) << message;
    EXPECT_NE(terminal.text().find("Invalid message"), std::string::npos) << message;
  }
  // The common handler was never reached, so the refusal came before it and not from it.
  EXPECT_EQ(handled, "");
  // Neither the number 99 nor the name zz belongs to an object, so the message is about the
  // missing object and not about an invalid word.
  int missing = 99;
  Terminal terminal;
  EXPECT_EQ(send(missing, "zz", "mast", "set"), 1);
  EXPECT_NE(terminal.text().find("does not exist"), std::string::npos) << terminal.text();
}

// A real variable that the object uses asks for its tree when its value changes.
TEST_F(ForeignObjectsTest, TreeIsHandedOverForGetObjectData) {
  install_io();
  const int n = create("m1", "mast");
  int m = n;
  {
    Terminal terminal;
    EXPECT_EQ(send(m, "m1", "mast", "get_object_data"), 0);
    EXPECT_EQ(terminal.text(), "");
  }
  EXPECT_EQ(handled, "get_object_data m1 mast");
  // The addresses are equal: the handler gets the object's own tree and not a copy, so changes
  // made there would reach the object.
  EXPECT_EQ(handled_tree, foreign_tree(n));
  // Without the object layer there is nothing to hand over with.
  om_set_object_io_hooks(ObjectIoHooks{});
  Terminal terminal;
  EXPECT_EQ(send(m, "m1", "mast", "get_object_data"), 1);
  EXPECT_NE(terminal.text().find("Invalid message"), std::string::npos);
}

TEST_F(ForeignObjectsTest, SlotsGrowByTwentyAndTheLowestFreeIsReused) {
  // The first twenty objects fill the first block exactly, and the next one adds another twenty.
  for (int i = 1; i <= 20; ++i) create("m" + std::to_string(i), "mast");
  EXPECT_EQ(foreign_max_pointers(), 20);
  create("m21", "mast");
  EXPECT_EQ(foreign_max_pointers(), 40);
  int n = 0;
  om_get_no("m5", n);
  EXPECT_EQ(send(n, "m5", "mast", "delete"), 0);
  // Slots 22 to 40 are free as well, but slot 5, given up by m5, is the lowest and is taken first.
  const int again = create("m22", "mast");
  int slot = 0;
  om_get_pointer(again, slot);
  EXPECT_EQ(slot, 5);
}

TEST_F(ForeignObjectsTest, CreateOfAnExistingNameLeavesTheSlotsAlone) {
  // With all twenty slots in use, a slot requested before the name check would have raised the
  // capacity to 40.
  for (int i = 1; i <= 20; ++i) create("m" + std::to_string(i), "mast");
  Terminal terminal;
  int n = 0;
  EXPECT_EQ(send(n, "m3", "mast", "create"), 1);
  EXPECT_EQ(foreign_max_pointers(), 20);  // not grown for the refused object
  EXPECT_NE(terminal.text().find("Illegal new object name >m3<"), std::string::npos);
  EXPECT_TRUE(core::kal_lsi_fatal_issued());  // "Object not created" follows, traced only
  EXPECT_EQ(om_current_no_obj(), 20);
}

TEST_F(ForeignObjectsTest, RecordSlotChecks) {
  // The first request takes slot 1. Of the rows, 0 and 41 lie outside the slots, while 3 lies
  // inside but holds no record and so gets the other message.
  EXPECT_EQ(foreign_set_pointer(), 1);
  struct Row {
    int slot;
    const char* message;
  } rows[] = {{0, "Pointer does not exist"}, {41, "Pointer does not exist"},
              {3, "Pointer not in use"}};
  for (const Row& row : rows) {
    core::kal_lsi_fatal_remove();
    Terminal terminal;
    EXPECT_EQ(foreign_del_pointer(row.slot), 1);
    EXPECT_NE(terminal.text().find(row.message), std::string::npos) << row.slot;
  }
  // The refused deletions left slot 1 in use, so it can still be released.
  EXPECT_EQ(foreign_del_pointer(1), 0);
}

}  // namespace
}  // namespace vexil::objman
