// objman/object_files.hpp — reading object files into the registry (a whole
// file in three passes, or one named object), creating one object through its
// class module, and writing objects back as object-file text.
#pragma once
#include <string>

namespace vexil::objman {

// Reads every object of the file. A failed read leaves the registry as it was:
// every object the read entered or created is removed again, and the file does
// not become the run's object file. Returns 0, or 1 after "The kob-file has not
// been read!" (or another report).
int om_readall(const std::string& file);
// Reads the one object of that name from the file; mark_saved: the object is
// marked saved after a successful "set" (else unsaved). Returns 0 or 1.
int om_readobject(const std::string& name, const std::string& file, bool mark_saved);
// Creates one object of the class through its class module (status 0 or 1).
int om_create_object(const std::string& name, const std::string& cls, int& status);

// The old-class list that a whole-file read keeps for the classes above:
// called with mode 2, an object number, its class as the file names it and the
// action "set" (an object read under an old PO class name) or "clear" (at the
// end of a read that announced one, object 0 and a blank class). nullptr: none.
// Returns the routine installed before.
using OldClassListRoutine = void (*)(int mode, int obj_no, const std::string& cls,
                                     const std::string& action);
OldClassListRoutine om_install_old_class_list(OldClassListRoutine routine);

// Writes one object to the file (or "*": the screen); append adds to an
// existing file; temporary leaves the saved flag alone. Returns 0 or 1.
int om_write(const std::string& name, const std::string& destination, bool append = false,
             bool temporary = false);
// Writes every created object; front-end-managed objects (views and the object
// plots views refer to) come last, behind the four marker lines. submit: the
// saved flags and the run's object file stay as they are. prefix: only objects
// whose names begin with it. Returns 0 or 1.
int om_writeall(const std::string& destination, bool submit, const std::string& prefix = "");

// The four comment lines in front of the front-end-managed objects.
inline constexpr const char* kMarkerLines[4] = {
    "//DO NOT MODIFY OBJECTS BELOW THIS LINE.", "//THESE OBJECTS ARE CREATED AND MANAGED BY THE",
    "//GRAPHICAL USER INTERFACE AND SHOULD NOT BE", "//MODIFIED MANUALLY!"};

}  // namespace vexil::objman
