// objio/unit_factors.cpp — unit factors of attribute values with units, taken
// from the kernel's one table of units.
#include "objio/unit_factors.hpp"

#include "classdef/unit_table.hpp"

namespace vexil::objio {

double conversion_factor(const std::string& kind, const std::string& unit, int& status) {
  return classdef::conversion_factor(kind, unit, status);
}

}  // namespace vexil::objio
