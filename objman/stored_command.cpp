// objman/stored_command.cpp — the stored-command class module: argument trees
// in record slots, created and deleted together with the table entries.
#include "objman/stored_command.hpp"

#include <memory>
#include <vector>

#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/record_store.hpp"
#include "objio/attribute_tree.hpp"
#include "objio/object_reader.hpp"
#include "objman/fnci_table.hpp"
#include "objman/message_routing.hpp"

namespace vexil::objman {
namespace {

// The slot number is the link between table and tree: a command's table entry holds it, and
// tree_of goes from command number to entry to slot to tree.
core::RecordStore<objio::object_structure> records;  // argument trees by slot
// Handed over from the caller to function_create: blank builds the tree of the command word's own
// arguments, a class name builds that class's attribute tree. It stays in force until it is
// cleared.
std::string root_target_class;

// Gives nullptr both for a command without a table entry and for an entry whose slot is not in
// use. slot_out is written only on success.
objio::object_structure* tree_of(int c, int* slot_out = nullptr) {
  int slot = 0;
  if (om_get_fnci_pointer(c, slot) != 0 || !function_slot_used(slot)) return nullptr;
  if (slot_out != nullptr) *slot_out = slot;
  return records.get(slot);
}

// c comes back as the new command's number, or 0 on every failure.
int function_create(int& c) {
  c = 0;
  // This only looks the slot up; set_pointer takes it below. No other record may be made in
  // between, or the entry would point at a slot that is not its own.
  const int slot = records.next_free();
  // The entry first: a refused name leaves the slots as they were.
  if (om_new_fnci(om_message_name(), om_message_class(), slot, c) != 0) {
    c = 0;
    core::kal_lsi_send("FUNCTION_CREATE", "FATAL", "Function instance not created");
    return 1;
  }
  records.set_pointer();  // takes slot, the lowest free one
  objio::object_structure& tree = *records.get(slot);
  int status = 0;
  if (core::trim(root_target_class).empty()) {
    status = objio::object_structure_build(core::trim(om_message_class()), objio::kTreeCommand,
                                           tree);
  } else {
    status = objio::object_structure_build(core::trim(root_target_class), objio::kTreeObject,
                                           tree);
    objio::object_obj_func_set(objio::kTreeRootCommand, tree);  // the mark of a root command
  }
  // The entry and the slot are both taken by now, so a failed build gives both back and leaves no
  // command without a tree.
  if (status != 0) {
    om_del_fnci(c);
    function_del_pointer(slot);
    c = 0;
    core::kal_lsi_send("FUNCTION_CREATE", "FATAL", "Function instance not created");
    return 1;
  }
  om_message_created(c);
  return 0;
}

// Goes from the inside out: the tree's content, its slot, then the table entry that leads to them.
// The first step that fails stops the rest, so the entry outlives a tree that could not be
// deleted.
int function_delete(int c) {
  int slot = 0;
  objio::object_structure* tree = tree_of(c, &slot);
  int status = tree == nullptr ? 1 : objio::object_delete(*tree, c);
  if (status == 0) status = function_del_pointer(slot);
  if (status == 0) status = om_del_fnci(c);
  if (status != 0) {
    core::kal_lsi_send("FUNCTION_DEL", "FATAL", "Function instance not deleted");
    return 1;
  }
  return 0;
}

// Reads the command's arguments (item stream, or front-end data) into its tree.
int read_arguments(int c, objio::object_structure& tree) {
  // A missing input hook counts as a failed read, just as a non-zero result of the hook does.
  const ObjectIoHooks& io = om_object_io_hooks();
  std::string name;
  om_get_fnci_name(c, name);
  if (io.object_input == nullptr) return 1;
  objio::actual_object_set(tree.kind, c);
  return io.object_input(name, tree);
}

int function_set(int c) {
  objio::object_structure* tree = tree_of(c);
  if (tree == nullptr) {
    core::kal_lsi_send("FUNCTION_SET", "FATAL", "Object number does not exist");
    return 1;
  }
  if (read_arguments(c, *tree) != 0) {
    core::kal_lsi_send("FUNCTION_SET", "FATAL", "Object data not available");
    return 1;
  }
  return 0;
}

// The messages every class answers alike.
int function_default(int c, const std::string& message) {
  // status starts as failure, so a command without a tree, an unknown message and a missing hook
  // all end in the same "Invalid message".
  objio::object_structure* tree = tree_of(c);
  int status = 1;
  if (tree != nullptr) {
    if (message == "set_channel") {
      status = read_arguments(c, *tree);
    } else if (message == "get_channel" || message == "get_comment" ||
               message == "set_comment" || message == "get_object_data") {
      const ObjectIoHooks& io = om_object_io_hooks();
      std::string name, word;
      om_get_fnci_name(c, name);
      om_get_fnci_class(c, word);
      if (io.object_default_message != nullptr)
        status = io.object_default_message(name, word, message, *tree);
    }
  }
  if (status != 0) {
    core::kal_lsi_send("FUNCTION_MESSAGE", "FATAL", "Invalid message");
    return 1;
  }
  return 0;
}

}  // namespace

// Only trailing blanks are ignored; upper and lower case differ, so "Create" falls through to
// function_default and is refused. Only "create" changes c.
int function_message(int c, const std::string& message) {
  const std::string word = core::trim_right(message);
  if (word == "create") return function_create(c);
  if (word == "delete") return function_delete(c);
  if (word == "set") return function_set(c);
  return function_default(c, word);
}

// Returns 1 after a FATAL when the command has no tree, or when the hook is missing or fails.
int function_get_args(int c, std::string& text) {
  objio::object_structure* tree = tree_of(c);
  if (tree == nullptr) {
    core::kal_lsi_send("FUNCTION_SET", "FATAL", "Object number does not exist");
    return 1;
  }
  const ObjectIoHooks& io = om_object_io_hooks();
  std::string name, word;
  om_get_fnci_name(c, name);
  om_get_fnci_class(c, word);
  if (io.object_get_args == nullptr || io.object_get_args(name, word, *tree, text) != 0) {
    core::kal_lsi_send("FUNCTION_SET", "FATAL", "Object data not available");
    return 1;
  }
  return 0;
}

void function_root_target_class_set(const std::string& cls) { root_target_class = cls; }
void function_root_target_class_clear() { root_target_class.clear(); }

objio::object_structure* function_tree(int c) { return tree_of(c); }

int function_set_pointer() { return records.set_pointer(); }

int function_del_pointer(int slot) { return records.del_pointer(slot); }

int function_max_pointers() { return records.max_pointers(); }
bool function_slot_used(int slot) { return records.used(slot); }

// Clears the pending class too, since a leftover would give the first command of the next run the
// wrong kind of tree. The command table is not touched here.
void function_reset_records() {
  records.clear();
  root_target_class.clear();
}

}  // namespace vexil::objman
