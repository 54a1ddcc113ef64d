// objman/foreign_objects.cpp — foreign objects: attribute trees kept in record
// slots, read, written back unchanged and deleted like other objects.
#include "objman/foreign_objects.hpp"

#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/record_store.hpp"
#include "objio/attribute_tree.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"
#include "objman/om_error.hpp"

namespace vexil::objman {
namespace {

// Indexed by record slot, not by object number: the object table holds each object's slot as its
// pointer, and tree_of joins the two.
core::RecordStore<objio::object_structure> records;  // attribute trees by slot

// Goes from object number to slot to tree. A failed lookup and an unused slot both give nullptr,
// so callers need one test; slot_out is written only on success.
objio::object_structure* tree_of(int obj_no, int* slot_out = nullptr) {
  int slot = 0;
  if (om_get_pointer(obj_no, slot) != 0 || !foreign_slot_used(slot)) return nullptr;
  if (slot_out != nullptr) *slot_out = slot;
  return records.get(slot);
}

std::string name_of(int obj_no) {
  std::string name;
  om_get_name(obj_no, name);
  return name;
}
std::string class_of(int obj_no) {
  std::string cls;
  om_get_class(obj_no, cls);
  return cls;
}

}  // namespace

// "create" comes first because obj_no is 0 then and has no tree. Delete and set report their own
// failures, while foreign_default fails silently, so an unknown word, a missing tree and a failed
// write all end in "Invalid message" here.
int foreign_message(int obj_no, const std::string& message) {
  const std::string word = core::trim_right(message);
  if (word == "create") {
    int n = 0;
    const int status = foreign_create(om_message_name(), om_message_class(), n);
    // om_message copies this number from its context into the caller's obj_no once the status is
    // 0.
    if (n != 0) om_message_created(n);
    return status;
  }
  if (word == "delete") return foreign_del(obj_no);
  if (word == "set") return foreign_set(obj_no);
  if (foreign_default(obj_no, word) != 0) {
    om_error(obj_no, "FOREIGN_MESSAGE", "FATAL", "Invalid message");
    return 1;
  }
  return 0;
}

int foreign_create(const std::string& name, const std::string& cls, int& obj_no) {
  obj_no = 0;
  // Only looks up the number, which om_new needs for the entry. It matches the slot taken by
  // set_pointer below only while no slot is taken or freed in between.
  const int slot = records.next_free();
  // The entry first: a refused name leaves the slots as they were.
  if (om_new(name, cls, slot, obj_no) != 0) {
    // 0 tells foreign_message that there is no entry to announce.
    obj_no = 0;
    core::kal_lsi_send("FOREIGN_CREATE", "FATAL", "Object not created");
    return 1;
  }
  records.set_pointer();  // takes slot, the lowest free one
  if (objio::object_structure_build(core::trim(cls), objio::kTreeObject, *records.get(slot)) !=
      0) {
    om_error(obj_no, "FOREIGN_CREATE", "FATAL", "Object not created");
    return 1;
  }
  return 0;
}

int foreign_del(int obj_no) {
  int slot = 0;
  objio::object_structure* tree = tree_of(obj_no, &slot);
  // Each step runs only if the one before succeeded: tree contents, then slot, then table entry.
  // Without a tree the status starts at 1, so the unset slot is never used.
  int status = tree == nullptr ? 1 : objio::object_delete(*tree);
  if (status == 0) status = foreign_del_pointer(slot);
  if (status == 0) status = om_del(obj_no);
  if (status != 0) {
    om_error(obj_no, "FOREIGN_DEL", "FATAL", "Object not deleted");
    return 1;
  }
  return 0;
}

int foreign_set(int obj_no) {
  objio::object_structure* tree = tree_of(obj_no);
  if (tree == nullptr) {
    om_error(obj_no, "FOREIGN_SET", "FATAL", "Object number does not exist");
    return 1;
  }
  const ObjectIoHooks& io = om_object_io_hooks();
  // Must precede object_input, which receives a name and a tree but no object number.
  objio::actual_object_set(objio::kTreeObject, obj_no);
  if (io.object_input == nullptr || io.object_input(name_of(obj_no), *tree) != 0) {
    om_error(obj_no, "FOREIGN_SET", "FATAL", "Object data not available");
    return 1;
  }
  return 0;
}

int foreign_default(int obj_no, const std::string& message) {
  const std::string word = core::trim_right(message);
  objio::object_structure* tree = tree_of(obj_no);
  if (tree == nullptr) return 1;
  const ObjectIoHooks& io = om_object_io_hooks();
  if (word == "write") {
    if (io.object_write == nullptr) return 1;
    const std::string name = name_of(obj_no), cls = class_of(obj_no);
    // Logged only after a successful write; the saved flag is left to om_message, which knows
    // whether this was a copy.
    if (io.object_write(name, cls, *tree, om_outunit_get()) != 0) return 1;
    core::mess_log(name, cls, "Object written");
    return 0;
  }
  if (word == "list_foreign_attributes") {
    if (io.object_list_foreign_attr == nullptr) return 1;
    io.object_list_foreign_attr(name_of(obj_no), class_of(obj_no), *tree);
    return 0;
  }
  // Hands the tree over, so that a real variable it uses can push a new value.
  if (word == "get_object_data") {
    if (io.object_default_message == nullptr) return 1;
    return io.object_default_message(name_of(obj_no), class_of(obj_no), word, *tree);
  }
  return 1;
}

objio::object_structure* foreign_tree(int obj_no) { return tree_of(obj_no); }

// These calls change slots without touching the object table, so whoever frees a slot must also
// remove the entry pointing to it, as foreign_del does.
int foreign_set_pointer() { return records.set_pointer(); }
int foreign_del_pointer(int slot) { return records.del_pointer(slot); }
int foreign_max_pointers() { return records.max_pointers(); }
bool foreign_slot_used(int slot) { return records.used(slot); }
void foreign_reset_records() { records.clear(); }

}  // namespace vexil::objman
