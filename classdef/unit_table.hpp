// classdef/unit_table.hpp — the measurement units of the kernel: the unit names
// of each unit kind ("length", "frequency", "conductivity", "voltage") in table
// order, with their factors to SI. The one table of units: the class-definition
// parser takes the names for the "..." expansion of item lists from it, and the
// unit conversions of object files and the constant module forward to it.
#pragma once
#include <string>

namespace vexil::classdef {

// Factor from the unit to SI for the unit kind. Names compared exactly
// (case-sensitive, leading blanks count, trailing blanks ignored). Unknown
// kind or unit: 0.0 and status 1, no message (the caller reports).
double conversion_factor(const std::string& kind, const std::string& unit, int& status);

// Unit name of the kind at the 1-based position, flag 0; outside the kind's
// table or for an unknown kind the name is empty and the flag 1.
void constant_get_unit(const std::string& kind, int position, std::string& unit, int& flag);

}  // namespace vexil::classdef
