// objio/unit_factors.hpp — factors from the measurement units of attribute values
// to SI units: length, frequency, conductivity and voltage.
#pragma once
#include <string>

namespace vexil::objio {

// Factor from the unit to SI for the unit kind "length", "frequency", "conductivity"
// or "voltage". Names compared exactly (case-sensitive, trailing blanks ignored).
// Unknown kind or unit: 0.0 and status 1, no message (the caller reports).
double conversion_factor(const std::string& kind, const std::string& unit, int& status);

}  // namespace vexil::objio
