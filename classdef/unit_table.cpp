// classdef/unit_table.cpp — unit names and factors to SI, one entry per unit,
// the units of a kind in table order.
#include "classdef/unit_table.hpp"

#include <string_view>

namespace vexil::classdef {
namespace {

// Looks up measurement units in one constant table, by kind and name for the factor or by kind and
// position for the name. Both lookups scan it from the front, so the order of the rows within a
// kind fixes the positions callers see.
struct Unit {
  std::string_view kind;
  std::string_view name;
  double factor;
};

constexpr Unit kUnits[] = {
    {"length", "m", 1.0},          {"length", "mm", 0.001},      {"length", "cm", 0.01},
    {"length", "km", 1000.0},      {"length", "in", 0.0254},     {"length", "ft", 0.3048},
    {"frequency", "Hz", 1.0},      {"frequency", "kHz", 1.0e3},  {"frequency", "MHz", 1.0e6},
    {"frequency", "GHz", 1.0e9},   {"frequency", "THz", 1.0e12}, {"conductivity", "S/m", 1.0},
    {"voltage", "mV", 0.001},      {"voltage", "V", 1.0},        {"voltage", "kV", 1000.0},
};

// The view points into text, so that string must outlive it; a text of blanks only gives an empty
// view.
std::string_view trim_right(const std::string& text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string::npos ? std::string_view() : std::string_view(text).substr(0, last + 1);
}

}  // namespace

double conversion_factor(const std::string& kind, const std::string& unit, int& status) {
  const std::string_view k = trim_right(kind);
  const std::string_view u = trim_right(unit);
  for (const Unit& entry : kUnits) {
    if (entry.kind == k && entry.name == u) {
      status = 0;
      return entry.factor;
    }
  }
  status = 1;
  return 0.0;
}

void constant_get_unit(const std::string& kind, int position, std::string& unit, int& flag) {
  unit.clear();
  flag = 1;
  const std::string_view k = trim_right(kind);
  int at = 0;
  for (const Unit& entry : kUnits) {
    // Only rows of this kind advance the count: for "voltage" and position 2, mV counts as 1 and V
    // as 2.
    if (entry.kind != k || ++at != position) continue;
    unit = entry.name;
    flag = 0;
    return;
  }
}

}  // namespace vexil::classdef
