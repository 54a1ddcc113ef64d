// objman/object_manager.hpp — the object manager's entry for the main command
// loop: a request word ("object", "readall", "readcmf", "compute", "browseclass",
// ...) and the rest of the command line as argument text.
#pragma once
#include <string>

namespace vexil::objman {

// Carries out one request; returns 0 on success, 1 on failure. Errors are
// reported through the message system (the caller tests kal_lsi_fatal_issued).
int object_manager(const std::string& request, const std::string& arguments);

}  // namespace vexil::objman
