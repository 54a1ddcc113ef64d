// tests/objio/common_messages_test.cpp — the seven messages every class answers alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>

#include "core/answer_sink.hpp"
#include "core/file_units.hpp"
#include "core/messages.hpp"
#include "objio/attribute_tree.hpp"
#include "objio/common_messages.hpp"
#include "objio/object_comments.hpp"
#include "objio/object_reader.hpp"
#include "objio/object_writer.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"
#include "scratch_folder.hpp"

namespace vexil::objio {
namespace {

// The names, nodes and flag lists run in parallel by index, and n must match their length: one
// attribute, one entry in each, n = 1.
object_structure tree_with_count(int value) {
  object_structure tree;
  tree.kind = kTreeObject;
  attribute_node node;
  node.node_kind = kNodeGeneric;
  node.generic.type = kGenInteger;
  node.generic.int_value = value;
  tree.names = {"count"};
  tree.nodes.push_back(std::move(node));
  tree.given = {false};
  tree.has_value = {true};
  tree.write_back = {true};
  tree.n = 1;
  return tree;
}

// Kept at namespace scope because the hook is set as a plain function address and has nowhere else
// to count; the test using it resets it to 0.
int chan_calls = 0;
// Stores 77 where SetUp stored 5, so the changed value shows that the tree handed to the hook is
// the sender's own. It indexes nodes[0] unchecked and so needs a tree with at least one generic
// attribute.
int chan_input(const std::string& /*name*/, object_structure& tree) {
  ++chan_calls;
  tree.nodes[0].generic.int_value = 77;
  return 0;
}

// Raw data, the lent tree pointer, the answer sink and the message state are shared by the whole
// process, so they are reset around each test.
class CommonMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::lsi_reset_state();
    raw_data_clear();
    tree_ = tree_with_count(5);
  }
  // The lent pointer may still address tree_, and the sink may be a local of the finished test
  // body; both are dropped here before they dangle.
  void TearDown() override {
    raw_data_clear();
    object_set_data(nullptr);
    core::set_answer_sink(nullptr);
    core::lsi_reset_state();
  }
  // The two fixed names reappear in the output expected by the write test.
  int send(const std::string& word) { return object_default_message("thing", "holder", word, tree_); }
  object_structure tree_;
};

TEST_F(CommonMessagesTest, SetComment) {
  EXPECT_EQ(send("set_comment"), 0);
  EXPECT_EQ(tree_.comment, "/**/%&%");
  EXPECT_EQ(send("set_comment  "), 0);  // trailing blanks of the word do not matter
  EXPECT_EQ(tree_.comment, "/**/%&%");
  copy_raw_data("spare bracket");
  EXPECT_EQ(send("set_comment"), 0);
  EXPECT_EQ(tree_.comment, "/*spare bracket*/%&%");
  // The message used up the waiting text, so a later one cannot pick it up again.
  EXPECT_FALSE(raw_data());
}

TEST_F(CommonMessagesTest, GetObjectDataLendsTheTreeItself) {
  EXPECT_EQ(send("get_object_data"), 0);
  object_structure* view = object_data_co();
  ASSERT_EQ(view, &tree_);
  view->nodes[0].generic.int_value = 12;
  EXPECT_EQ(tree_.nodes[0].generic.int_value, 12);
}

TEST_F(CommonMessagesTest, ChannelAndCommentAnswers) {
  core::BufferAnswerSink sink;
  core::set_answer_sink(&sink);
  EXPECT_EQ(send("get_channel"), 1);  // no request waiting
  // The request is 396 = 3 * 132 characters; the attribute name starts at 264 = 2 * 132, the
  // beginning of the third stretch of 132.
  std::string request(396, ' ');
  request.replace(264, 5, "count");
  copy_raw_data(request);
  EXPECT_EQ(send("get_channel"), 0);
  EXPECT_EQ(sink.buffer.size(), 132u + 16u);
  // Emptied so that the comparison below sees the comment answer alone.
  sink.buffer.clear();
  tree_.comment = "%&%// note";
  // Lowered first, so that finding it raised afterwards is the work of get_comment and not of the
  // get_channel before it.
  core::chan_waiting_data = false;
  EXPECT_EQ(send("get_comment"), 0);
  std::string answer(sink.buffer.begin(), sink.buffer.end());
  // The head is padded to 132 characters (6 + 126); of the stored comment only the text after the
  // mark and the slashes follows.
  EXPECT_EQ(answer, std::string("answer") + std::string(126, ' ') + " note");
  EXPECT_TRUE(core::chan_waiting_data);
  core::chan_waiting_data = false;
}

TEST_F(CommonMessagesTest, SetChannelReadsTheFrontEndData) {
  object_chan_input_hook_set(&chan_input);
  chan_calls = 0;
  tree_.kind = kTreeArguments;  // no registry entry needed
  copy_raw_data("attribute data");
  EXPECT_EQ(send("set_channel"), 0);
  EXPECT_EQ(chan_calls, 1);
  EXPECT_EQ(tree_.nodes[0].generic.int_value, 77);
  // TearDown does not reset this hook, so the test has to.
  object_chan_input_hook_set(nullptr);
}

TEST_F(CommonMessagesTest, WriteGoesToTheOpenOutputUnit) {
  const std::string path = test::scratch_file("common.kob");
  std::remove(path.c_str());
  int unit = 0, status = 0;
  core::kal_open_write(path, "FORMATTED", "UNKNOWN", unit, status, false, false, -100);
  ASSERT_EQ(status, 0);
  objman::om_outunit_set(unit);
  EXPECT_EQ(send("write"), 0);
  // The unit is withdrawn before it is closed, so the object manager is not left with a closed
  // one; the close comes before the file is read back.
  objman::om_outunit_set(0);
  core::kal_close(unit);
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "thing  holder  \n(\n  count            : 5\n)\n \n");
}

TEST_F(CommonMessagesTest, OtherWordsDoNothing) {
  // An unknown word also returns 0, so the status alone proves nothing; the unchanged tree does.
  EXPECT_EQ(send("rotate"), 0);
  EXPECT_EQ(tree_.nodes[0].generic.int_value, 5);
  // Even an empty set_comment stores 7 characters, so a length below 2 means no comment was made.
  EXPECT_LT(tree_.comment.size(), 2u);
  for (const std::string word : {"write", "get_channel", "set_channel", "get_comment", "set_comment",
                                 "get_object_data", "list_foreign_attributes", "write "})
    EXPECT_TRUE(is_common_message(word)) << word;
  EXPECT_FALSE(is_common_message("set"));
  EXPECT_FALSE(is_common_message("Write"));
}

// One call fills every hook, whatever was there before.
TEST_F(CommonMessagesTest, HooksInstalled) {
  // The installed hooks are put back before the first check, so the rest of the program keeps them
  // whatever the checks find.
  const objman::ObjectIoHooks before = objman::om_object_io_hooks();
  objman::om_set_object_io_hooks(objman::ObjectIoHooks{});
  objio_install_object_io_hooks();
  const objman::ObjectIoHooks hooks = objman::om_object_io_hooks();
  objman::om_set_object_io_hooks(before);
  EXPECT_EQ(hooks.object_write, &object_write);
  EXPECT_EQ(hooks.object_default_message, &object_default_message);
  EXPECT_EQ(hooks.object_get_args, &object_get_args);
  EXPECT_NE(hooks.object_input, nullptr);
  EXPECT_EQ(hooks.object_list_foreign_attr, &object_list_foreign_attr);
  // The program's start-up filled them the same way.
  EXPECT_EQ(before.object_write, &object_write);
  EXPECT_EQ(before.object_input, hooks.object_input);
}

}  // namespace
}  // namespace vexil::objio
