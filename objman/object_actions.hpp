// objman/object_actions.hpp — the actions of one object ("command object" +
// name + action): create, set, delete, get, comments, class levels, internal
// times, change checks, ancestors, frame objects, foreign attributes; any other
// word is a command for the object (object_commands.hpp). Also the two reports
// every routine of the object manager shares.
#pragma once
#include <cstddef>
#include <string>

namespace vexil::objman {

// One command line for an object: name, then action word and its data.
void om_object(const std::string& name, const std::string& data);

// Longest object name: the object files hold names of 1 to this many characters.
inline constexpr std::size_t kObjectNameLength = 132;
// A name an object may take: a letter, then letters, digits, "." and "_", at most
// kObjectNameLength characters (a longer word would not read back as a name).
bool om_legal_object_name(const std::string& name);

// "Illegal " + what + ": " + value, or "Missing " + what for a blank value;
// FATAL (WARNING when the tag contains "BROWSE"), with the command-file line.
void om_illegal_mes(const std::string& tag, const std::string& what, const std::string& value);
// Block "Object <name> does not exist!" (kind 'O') or "Function <name> does not
// exist!" (other kinds) at the level (FATAL when blank), with the command-file line.
void om_noexist_mes(const std::string& tag, const std::string& name, char kind,
                    const std::string& level = "FATAL");

// ---- the actions
void om_set_object(const std::string& name, const std::string& data);   // "set"
void om_delete_object(const std::string& name, bool start_task = true);  // "delete"
void om_get_comment(const std::string& name, char kind);  // 'O' object, else stored command
void om_get_object_levels(const std::string& name, const std::string& data);  // "level"
void om_internal_time(const std::string& name);           // "internal_time"
void om_del_frame_objects(const std::string& name);       // "delete_frame_objects"
// The class a "create" stored command gives the named object (latest first).
void om_target_object_history(const std::string& name, bool& found, std::string& cls);

}  // namespace vexil::objman
