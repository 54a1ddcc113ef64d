// objman/message_routing.hpp — om_message: every message to an object or a
// stored command goes to the class module that owns it (by the object's root
// class; kind other than 'O': the stored-command module), then the object
// table's bookkeeping follows: update time, saved flag, foreign kind word.
//
// Class modules have the entry `int <class>_message(int obj_no, const std::string&
// message)`, registered for their root class in objman/class_modules.hpp: status 0 on success, else 1 after the module's own report. On
// "create" obj_no is 0; the module reads the name and class of the new object
// from om_message_name / om_message_class and reports the number it entered
// with om_message_created. Messages nest (a module may send messages to other
// objects while it handles one); the accessors always describe the innermost.
//
// Main thread only (every routine here).
#pragma once
#include <string>

namespace vexil::objio {
struct object_structure;
}

namespace vexil::objman {

// Routes one message. obj_no: object number (kind 'O'), command number (any
// other kind); on "create" the new number comes back in it. Returns 0, or the
// module's non-zero status (the module has reported).
int om_message(int& obj_no, const std::string& name, const std::string& cls,
               const std::string& message, char kind);

// ---- context of the message being handled (innermost om_message call)
const std::string& om_message_name();    // name as the caller gave it
const std::string& om_message_class();   // class (or command word), left-adjusted, lower case
void om_message_created(int n);          // "create": the number of the new entry
// "write" that came as "write_submit" / "writetemp" (the saved flag is left alone).
bool om_message_write_copy();

// ---- object-file services the registry's own class modules use (the object
// reader and writer of the object-file layer install them; until then "set"
// fails with "Object data not available" and "write" with "Invalid message").
struct ObjectIoHooks {
  // Reads the named object's or command's items from the item stream into its tree.
  int (*object_input)(const std::string& name, objio::object_structure& tree) = nullptr;
  // Writes the object in object-file syntax to the unit (0: the screen).
  int (*object_write)(const std::string& name, const std::string& cls,
                      objio::object_structure& tree, int unit) = nullptr;
  // Lists the kept attributes the class does not define.
  void (*object_list_foreign_attr)(const std::string& name, const std::string& cls,
                                   objio::object_structure& tree) = nullptr;
  // The common messages ("get_channel", "get_comment", "set_comment", "get_object_data").
  int (*object_default_message)(const std::string& name, const std::string& cls,
                                const std::string& message,
                                objio::object_structure& tree) = nullptr;
  // A command's arguments as object-file attribute text.
  int (*object_get_args)(const std::string& name, const std::string& word,
                         objio::object_structure& tree, std::string& text) = nullptr;
};
void om_set_object_io_hooks(const ObjectIoHooks& hooks);
const ObjectIoHooks& om_object_io_hooks();

}  // namespace vexil::objman
