// core/command_queue.hpp — first-in, first-out queues of text lines: a general
// queue type, and the one internal command queue from which the command
// interface takes its lines while the front end runs a compute.
//
// Thread contract: main thread only; a Queue object of one's own may be used on
// any one thread.
#pragma once
#include <memory>
#include <optional>
#include <string>

namespace vexil::core {

// One line of a queue; an unset text (nullopt) stays unset.
struct QueueNode {
  std::optional<std::string> info;
  std::unique_ptr<QueueNode> next;
  QueueNode();   // counts the node alive
  ~QueueNode();  // counts it freed
  QueueNode(const QueueNode&) = delete;
  QueueNode& operator=(const QueueNode&) = delete;
};

struct Queue {
  std::unique_ptr<QueueNode> head;
  QueueNode* tail = nullptr;
  ~Queue();  // frees the nodes one by one (no deep recursion)
};

void queue_init(Queue& q);                                    // empties the queue, freeing its nodes
void enqueue(Queue& q, const std::optional<std::string>& text);  // appends a copy
// Takes the head: out receives its text when that is set; nothing on an empty queue.
void dequeue(Queue& q, std::optional<std::string>& out);
bool queue_empty(const Queue& q);                             // no node
void queue_kill(Queue& q);                                    // frees every node
std::unique_ptr<QueueNode> new_node(const std::optional<std::string>& text);  // single node
void copy_info(const std::optional<std::string>& text, std::optional<std::string>& target);
void deallocate_node(std::unique_ptr<QueueNode>& node);       // frees a node, empties the link
void write_queue(const Queue& q, int unit = 57);              // lists the queue on a file unit
int queue_nodes_existing();                                   // queue nodes alive in the process

// The internal command queue (status 0 done, 1 nothing done).
int add_command_in_queue(const std::optional<std::string>& line);
int get_command_from_queue(std::optional<std::string>& line);
int delete_command_queue();
bool command_queue_is_empty();

}  // namespace vexil::core
