// basic/class_support.hpp — small helpers the class modules of this folder share:
// the registry name and class of an object as their echo and log lines show them,
// and the FATAL report of a routine.
#pragma once
#include <string>

namespace vexil::basic {

std::string registry_name(int obj_no);   // the object's name, trailing blanks removed
std::string registry_class(int obj_no);  // the object's class, blanks removed at both ends
// FATAL report of the routine `tag` about the object.
void report_fatal(int obj_no, const char* tag, const std::string& text);

}  // namespace vexil::basic
