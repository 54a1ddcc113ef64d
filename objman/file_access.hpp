// objman/file_access.hpp — listings of the file names that objects and stored
// commands hold in attributes declared "file" or "optional_file": one object,
// all objects and/or commands (console table or front-end answer data), and the
// fixed-width records the project navigator asks for. Nothing is opened.
//
// Main thread only (class-definition cursor, module list, answer sink).
#pragma once
#include <string>

namespace vexil::objman {

void om_show_file_access(const std::string& name);
// With list: a navigator request (count, item width 200 and items of 332 characters).
void om_show_all_files_used(bool objects, bool commands, int* count = nullptr,
                            int* width = nullptr, std::string* list = nullptr);
void om_show_objects_file_access(int n, bool& found, const std::string& owner,
                                 bool navigator = false);
void om_show_fnci_file_access(int c, bool& found, const std::string& owner,
                              bool navigator = false);
// Shortens a path to at most `maximum` characters ("/a/b/../file").
void reduced_filepath(int maximum, std::string& path);

}  // namespace vexil::objman
