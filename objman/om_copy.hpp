// objman/om_copy.hpp — renaming an object (its referrers' texts and stored
// commands follow the new name), copying an object under a new name, and
// copying a stored command.
//
// Main thread only (item stream, registry and class-module records).
#pragma once
#include <string>

namespace vexil::objman {

void om_rename_object(const std::string& name, const std::string& new_name);
// data: new name (blank: "Copy_of_" + name) and an optional "/Y" to replace.
void om_copy_object(const std::string& name, const std::string& data);
void om_copy_function(const std::string& name, const std::string& data);

// Replaces every "ref(" old ")" (blanks allowed before "(", names compared in
// lower case) by "ref(" + new + ")".
std::string om_replace_refs(const std::string& text, const std::string& old_name,
                            const std::string& new_name);

}  // namespace vexil::objman
