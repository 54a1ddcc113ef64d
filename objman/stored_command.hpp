// objman/stored_command.hpp — the stored-command class module: one record per
// stored command, its argument tree (the command definition's arguments, or
// all attributes of a class for a root "set"), created and deleted together
// with the command's table entry. om_message sends it every kind-'F' message.
#pragma once
#include <string>

namespace vexil::objio {
struct object_structure;
}

namespace vexil::objman {

// "create", "delete", "set" and the common messages; anything else "Invalid message".
// c: the command number (0 on "create": name and word come from om_message_name/class).
int function_message(int c, const std::string& message);
// The command's arguments as object-file attribute text.
int function_get_args(int c, std::string& text);
// The command created next gets the attribute tree of this class (root "set").
void function_root_target_class_set(const std::string& cls);
void function_root_target_class_clear();
// The argument tree of command c, nullptr when it has none.
objio::object_structure* function_tree(int c);
// Record slots: a new empty record in the lowest free slot (slots grow by 20).
int function_set_pointer();
int function_del_pointer(int slot);                 // 0, or 1 after a FATAL
int function_max_pointers();                        // slots allocated
bool function_slot_used(int slot);
void function_reset_records();                      // frees every record (new run, tests)

}  // namespace vexil::objman
