// objio/unit_factors.cpp — unit tables of attribute values with units.
#include "objio/unit_factors.hpp"

#include <string_view>

namespace vexil::objio {

namespace {

struct UnitFactor {
  std::string_view kind;
  std::string_view unit;
  double factor;
};

constexpr UnitFactor kUnits[] = {
    {"length", "m", 1.0},          {"length", "mm", 0.001},      {"length", "cm", 0.01},
    {"length", "km", 1000.0},      {"length", "in", 0.0254},     {"length", "ft", 0.3048},
    {"frequency", "Hz", 1.0},      {"frequency", "kHz", 1.0e3},  {"frequency", "MHz", 1.0e6},
    {"frequency", "GHz", 1.0e9},   {"frequency", "THz", 1.0e12}, {"conductivity", "S/m", 1.0},
    {"voltage", "mV", 0.001},      {"voltage", "V", 1.0},        {"voltage", "kV", 1000.0},
};

std::string_view trim_right(const std::string& text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string::npos ? std::string_view() : std::string_view(text).substr(0, last + 1);
}

}  // namespace

double conversion_factor(const std::string& kind, const std::string& unit, int& status) {
  const std::string_view k = trim_right(kind);
  const std::string_view u = trim_right(unit);
  for (const UnitFactor& entry : kUnits) {
    if (entry.kind == k && entry.unit == u) {
      status = 0;
      return entry.factor;
    }
  }
  status = 1;
  return 0.0;
}

}  // namespace vexil::objio
