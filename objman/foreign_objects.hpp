// objman/foreign_objects.hpp — the class module of foreign objects: objects
// whose root class has no class module in the kernel, or whose class the class
// definitions do not know. Their attribute trees are kept, written back
// unchanged and deleted; nothing is computed with them.
#pragma once
#include <string>

namespace vexil::objio {
struct object_structure;
}

namespace vexil::objman {

// "create", "delete", "set", "write", "list_foreign_attributes", "get_object_data";
// else "Invalid message".
// obj_no is 0 on "create" (name and class from om_message_name/om_message_class).
int foreign_message(int obj_no, const std::string& message);
int foreign_create(const std::string& name, const std::string& cls, int& obj_no);
int foreign_del(int obj_no);
int foreign_set(int obj_no);
// "write", "list_foreign_attributes", "get_object_data"; 1 without a report for others.
int foreign_default(int obj_no, const std::string& message);
// The attribute tree of a foreign object, nullptr when it has none.
objio::object_structure* foreign_tree(int obj_no);
// Record slots: a new empty record in the lowest free slot (slots grow by 20).
int foreign_set_pointer();
int foreign_del_pointer(int slot);                  // 0, or 1 after a FATAL
int foreign_max_pointers();                         // slots allocated
bool foreign_slot_used(int slot);
void foreign_reset_records();                       // frees every record (new run, tests)

}  // namespace vexil::objman
