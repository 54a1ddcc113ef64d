// sources/old_generation.hpp — compatibility with objects of the earlier
// generation: the list of objects that the object reader met under an old PO
// class name ("standard_po", "babinet_po", "polygonal_struts_po"), which the PO
// object's set asks, and the checks that excuse the "frequency" attribute of
// feed definitions (kept for callers of the earlier generation; nothing in this
// system calls them).
//
// Main thread only: the list and the checks' memory are module state without locks.
#pragma once
#include <string>

namespace vexil::sources {

// The old-class list. mode 2 is the only mode that acts. action "set": append
// obj_no when cls is one of the three old class names; "check": *answer = the
// list holds obj_no (nothing when answer is null); "clear": empty the list.
// Any other word does nothing. Reports nothing.
void vexil8_patch_2(int mode, int obj_no, const std::string& cls, const std::string& action,
                    bool* answer = nullptr);

// Excuse of a checker finding on attribute "frequency" of a feed definition:
// code 14 excused (and remembered), code 43 excused after an excused 14; any
// other call forgets. Status 1 for a mode other than 1.
int vexil8_patch_oscheck_check(int mode, const std::string& cls, const std::string& attribute,
                               int finding, bool& excuse);
// Excuse of a reference "frequency" of a feed definition (mode 1; else status 1).
int vexil8_patch_oscheck_ref(int mode, const std::string& cls, const std::string& attribute,
                             bool& excuse);
// True for attribute "frequency" of an object whose ancestor at the level of
// "feed_definition" is "feed_definition" (mode 1; else status 1).
int vexil8_patch_object_chan_output(int mode, const std::string& object_name,
                                    const std::string& attribute, bool& flag);

}  // namespace vexil::sources
