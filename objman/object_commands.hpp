// objman/object_commands.hpp — commands sent to objects: the command looked up
// in the class definitions, its arguments parsed into the item stream and
// checked, missing (ghost) and incomplete objects refused, then the command
// word delivered to the object's class module, which reads the arguments.
#pragma once
#include <string>

namespace vexil::objman {

// Item-stream name of the arguments of a command line, and the name of the
// temporary stored command of an unnamed command line in a command-file run.
inline constexpr const char* kCommandLineObject = "xxx_Command_line";
inline constexpr const char* kTemporaryCommand = "TemporaryNameForUnnamedCommand";

// Sends the command word (lower case) with its argument text to the object.
void om_sendto_object(const std::string& name, const std::string& word, const std::string& args);

// Parses "name class-or-word data" into the item stream, checks it and enters
// (kinds 'O', 'F', 'R') or checks (kind 'C') its references. number: the object
// or command number. Status 0, 1 failure, -1 from the checker (class not
// defined) or a ghost named by a command line. The stream is left at the start
// of the construct.
// leading: text placed in front of the name (comment lines of a copied object).
int om_parse_data(const std::string& name, int number, const std::string& data,
                  const std::string& cls, char kind, bool reset, int& status,
                  const std::string& leading = "");

// False for the root command words without arguments ("cr", "create", "del", "delete").
bool has_arguments(const std::string& word);

// Reference check: reports the first missing object that an active stored
// command needs and sets the result all_references_solved(). temporary: a
// command line is being checked (its command-file line is named).
void om_ref_check(bool temporary = false);
bool all_references_solved();
bool all_objects_complete();
// Completeness check of every registry object (foreign objects skipped):
// reports the first incomplete one; result kept in all_objects_complete().
bool om_compl_check();

// Gives every class-wide reference member of the class the reference "all".
int om_default_allref(int obj_no, const std::string& cls);

// Records the references the last check left on the reference stack for an
// object (kind 'O') or a stored command (kind 'F'), in the order they were
// written: the first value of an attribute replaces its earlier references,
// later values (sequence elements) are added. Status 0, or 1 when one failed
// or was not accepted.
int om_record_references(int number, char kind);

}  // namespace vexil::objman
