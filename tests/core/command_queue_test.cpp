// Tests of the line queues and the internal command queue.
#include "core/command_queue.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vexil::core {
namespace {

// The internal command queue lives for the whole process, so one test walks
// through its life in order.
TEST(CommandQueue, InternalQueueLifecycle) {
  const int nodes_before = queue_nodes_existing();
  std::optional<std::string> line = "untouched";
  EXPECT_TRUE(command_queue_is_empty());
  EXPECT_EQ(get_command_from_queue(line), 1);  // never set up
  EXPECT_EQ(line, "untouched");
  EXPECT_EQ(delete_command_queue(), 1);
  EXPECT_EQ(add_command_in_queue(std::nullopt), 1);  // unset line: not added
  EXPECT_TRUE(command_queue_is_empty());

  EXPECT_EQ(add_command_in_queue("COMMAND OBJECT a get_field ()"), 0);
  EXPECT_EQ(add_command_in_queue("COMMAND OBJECT b get_field ()"), 0);
  EXPECT_EQ(add_command_in_queue(""), 0);
  EXPECT_EQ(queue_nodes_existing(), nodes_before + 3);
  EXPECT_FALSE(command_queue_is_empty());
  EXPECT_EQ(delete_command_queue(), 0);
  EXPECT_TRUE(command_queue_is_empty());
  EXPECT_EQ(queue_nodes_existing(), nodes_before);

  // Three in, four out: order kept, the fourth take leaves the line alone.
  for (const char* l : {"one", "two", "three"}) EXPECT_EQ(add_command_in_queue(l), 0);
  for (const char* expected : {"one", "two", "three"}) {
    EXPECT_EQ(get_command_from_queue(line), 0);
    EXPECT_EQ(line, expected);
  }
  EXPECT_EQ(get_command_from_queue(line), 1);
  EXPECT_EQ(line, "three");
  EXPECT_TRUE(command_queue_is_empty());
  EXPECT_EQ(queue_nodes_existing(), nodes_before);
  EXPECT_EQ(delete_command_queue(), 0);  // set up, now empty
}

TEST(CommandQueue, GeneralQueueKeepsOrderAndUnsetTexts) {
  const int nodes_before = queue_nodes_existing();
  {
    Queue q;
    EXPECT_TRUE(queue_empty(q));
    std::optional<std::string> out = "keep";
    dequeue(q, out);  // empty: nothing happens
    EXPECT_EQ(out, "keep");
    enqueue(q, "a");
    enqueue(q, std::nullopt);
    enqueue(q, "c");
    EXPECT_EQ(queue_nodes_existing(), nodes_before + 3);
    dequeue(q, out);
    EXPECT_EQ(out, "a");
    dequeue(q, out);  // unset head text: output unchanged
    EXPECT_EQ(out, "a");
    dequeue(q, out);
    EXPECT_EQ(out, "c");
    EXPECT_TRUE(queue_empty(q));
    EXPECT_EQ(q.tail, nullptr);
    enqueue(q, "d");
    enqueue(q, "e");
    queue_kill(q);
    EXPECT_TRUE(queue_empty(q));
    for (int i = 0; i < 100000; ++i) enqueue(q, "x");  // freed without deep recursion
  }
  EXPECT_EQ(queue_nodes_existing(), nodes_before);
}

}  // namespace
}  // namespace vexil::core
