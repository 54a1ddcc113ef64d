// core/command_queue.cpp — line queues and the internal command queue.
#include "core/command_queue.hpp"

#include "core/file_units.hpp"

namespace vexil::core {
namespace {
int no_nodes_existing = 0;
Queue command_queue;
bool command_queue_initialised = false;
}  // namespace

QueueNode::QueueNode() { ++no_nodes_existing; }
QueueNode::~QueueNode() {
  --no_nodes_existing;
  // Unlink the rest iteratively so that a long queue is not freed by recursion.
  while (next) next = std::move(next->next);
}

Queue::~Queue() { queue_kill(*this); }

void queue_init(Queue& q) { queue_kill(q); }

std::unique_ptr<QueueNode> new_node(const std::optional<std::string>& text) {
  auto node = std::make_unique<QueueNode>();
  node->info = text;
  return node;
}

void enqueue(Queue& q, const std::optional<std::string>& text) {
  auto node = new_node(text);
  QueueNode* raw = node.get();
  if (q.tail == nullptr)
    q.head = std::move(node);
  else
    q.tail->next = std::move(node);
  q.tail = raw;
}

void dequeue(Queue& q, std::optional<std::string>& out) {
  if (!q.head) return;
  if (q.head->info) out = q.head->info;
  std::unique_ptr<QueueNode> old = std::move(q.head);
  q.head = std::move(old->next);
  if (!q.head) q.tail = nullptr;
}

bool queue_empty(const Queue& q) { return !q.head; }

void queue_kill(Queue& q) {
  while (q.head) q.head = std::move(q.head->next);
  q.tail = nullptr;
}

void copy_info(const std::optional<std::string>& text, std::optional<std::string>& target) {
  if (text) target = text;
}

void deallocate_node(std::unique_ptr<QueueNode>& node) { node.reset(); }

void write_queue(const Queue& q, int unit) {
  if (!q.head) {
    kal_write_line(unit, "queue is empty!");
    return;
  }
  kal_write_line(unit, "elements in queue:");
  kal_write_line(unit, "------------------");
  for (const QueueNode* n = q.head.get(); n != nullptr; n = n->next.get())
    kal_write_line(unit, n->info.value_or(""));
}

int queue_nodes_existing() { return no_nodes_existing; }

int add_command_in_queue(const std::optional<std::string>& line) {
  if (!line) return 1;
  if (!command_queue_initialised) {
    queue_init(command_queue);
    command_queue_initialised = true;
  }
  enqueue(command_queue, line);
  return 0;
}

int get_command_from_queue(std::optional<std::string>& line) {
  if (!command_queue_initialised || queue_empty(command_queue)) return 1;
  line = command_queue.head->info;
  dequeue(command_queue, line);
  return 0;
}

int delete_command_queue() {
  if (!command_queue_initialised) return 1;
  queue_kill(command_queue);
  return 0;
}

bool command_queue_is_empty() { return queue_empty(command_queue); }

}  // namespace vexil::core
