// objman/stored_command_actions.hpp — the request "function": one action on a
// stored command (create, delete, set arguments, target, comment, active flag,
// reports), and the creation of stored commands that the command lines and the
// command-file reader use too.
#pragma once
#include <string>

namespace vexil::objman {

// One action: the first word of text is the action, the rest its operand.
void om_function(const std::string& name, const std::string& text);

// Creates the stored command: text = command word, target name and, for root
// "set" and "create", a class. user_named: the name came from the user.
void omfnci_create(const std::string& name, const std::string& text, int& status,
                   bool user_named = true);
void omfnci_set_target(const std::string& name, const std::string& text);  // new target
void omfnci_get_target(const std::string& name);                            // reports it
// "active  " or "inactive" in state; reported unless want_state.
void omfnci_getactive(const std::string& name, int& status, std::string* state = nullptr);
void omfnci_set_args(const std::string& name, const std::string& args, int& status);
void omfnci_get_args(const std::string& name);   // sends "get" (the module has no answer)
void omfnci_delete(const std::string& name);
void omfnci_delete_all();

}  // namespace vexil::objman
