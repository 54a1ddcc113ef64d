// classdef/idl_statements.hpp — the class-definition parser: "class",
// "function" and "pseudo_class" statements, the implicit root class and the
// steps after the end of the file (commands to classes, classes to parents,
// pseudo-class members checked).
#pragma once
#include <string>

namespace vexil::classdef {

// Parses the class-definition file: 0 when the file and the post-parse steps
// are free of errors, 1 otherwise (each error reported FATAL from "IDLPARSER").
// The tables of a former parse are cleared first.
int idl_parser(const std::string& file_name);
// The same on a text held in memory (lines separated by '\n'), for tests and tools.
int idl_parse_string(const std::string& text);
// Clears every table, the cursor and the saved query positions.
void idl_reset();
// Name of the class-definition file last parsed.
const std::string& idl_file_name();

}  // namespace vexil::classdef
