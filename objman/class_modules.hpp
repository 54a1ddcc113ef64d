// objman/class_modules.hpp — the table of class modules. A class module makes
// its objects reachable by registering its message routine for its root class
// name once at start-up (app/main_modules.cpp is the one place that does it);
// om_message then looks the routine up by the root class of the object it
// routes. objman/ includes no class module.
//
//   Registration:  objman::om_register_class_module("coor_sys", &basic::coor_sys_message);
//   Routine:       int <class>_message(int obj_no, const std::string& message)
//                  (contract in objman/message_routing.hpp).
//
// A root class without a registered routine, or a blank one (a class the
// definitions do not know), belongs to the foreign class module; messages to
// stored commands (any kind other than 'O') go to the stored-command class
// module. Neither is registered here.
//
// Main thread only: start-up registers, om_message reads.
#pragma once
#include <string>

namespace vexil::objman {

// Message routine of a class module: status 0, or 1 after its own report.
using ClassMessageRoutine = int (*)(int obj_no, const std::string& message);

// Registers routine for the root class name root (trimmed, lower case). The
// first registration of a name wins. Returns 0 when registered, 1 when the name
// already has a routine (nothing changes), 2 for a blank name or no routine.
int om_register_class_module(const std::string& root, ClassMessageRoutine routine);

// The routine registered for root (trimmed, lower case), or nullptr: the
// object then belongs to the foreign class module.
ClassMessageRoutine om_class_module(const std::string& root);

// Routine a class module wants run after objects got new data (the "set" of
// an object action, the reading of an object file), e.g. to pass a state on to
// the objects that refer to its own. Each routine is kept once, in the order
// of registration.
using SetFollowupRoutine = void (*)();
void om_register_set_followup(SetFollowupRoutine routine);
// Runs the registered follow-up routines.
void om_run_set_followups();
// Empties the table and the follow-ups: for tests that register modules of
// their own in place of the program's.
void om_clear_class_modules();

}  // namespace vexil::objman
