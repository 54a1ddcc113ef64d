// basic/units_constants.cpp — units, constants, common messages and free-form
// number texts. The units themselves (names by position and factors) are the
// kernel's one table in classdef/unit_table; this module forwards to it.
#include "basic/units_constants.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#include "classdef/unit_table.hpp"
#include "objio/unit_factors.hpp"

namespace vexil::basic {

namespace {

constexpr std::string_view kCommonMessages[] = {
    "write", "get_channel", "set_channel", "set_comment",
    "get_comment", "get_object_data", "list_foreign_attributes"};

std::string_view trim_right(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

}  // namespace

double conversion_factor(const std::string& kind, const std::string& unit, int& status) {
  return objio::conversion_factor(kind, unit, status);
}

void constant_get_unit(const std::string& kind, int position, std::string& unit, int& flag) {
  classdef::constant_get_unit(kind, position, unit, flag);
}

double nice_number(double x) {
  if (!(x > 0.0)) return 1.0;
  if (std::isinf(x)) return x;  // no digits to round; the exponent would not fit an int
  const int e = static_cast<int>(std::floor(std::log10(x)));
  const double c = std::pow(10.0, e - 1);
  const double a = x / c;
  const double t = 10.0 * std::floor(a / 10.0);
  const double r = a - t;
  if (r < 2.5) return c * t;
  if (r < 7.5) return c * (t + 5.0);
  return c * (t + 10.0);
}

std::string default_message(const std::string& message) {
  const std::string_view word = trim_right(message);
  for (std::string_view common : kCommonMessages) {
    if (word == common) return "default";
  }
  return message;
}

void constant_init() {
  sqr2 = std::sqrt(2.0);
  smallest_longreal_value = std::numeric_limits<double>::min();
}

bool is_obscure_number(double x) { return std::fabs(x - kObscureNumber) < 0.001; }

std::string free_real_text(double v) {
  char buffer[64];
  // The exponent after rounding to 15 significant digits decides the form.
  std::snprintf(buffer, sizeof buffer, "%.14e", v);
  const char* e = std::strchr(buffer, 'e');
  const int exponent = e != nullptr ? std::atoi(e + 1) : 0;
  if (v != 0.0 && std::isfinite(v) && exponent >= -1 && exponent <= 14) {
    std::snprintf(buffer, sizeof buffer, "%#.*f", 14 - exponent, v);
    return buffer;
  }
  std::snprintf(buffer, sizeof buffer, "%.15E", v);
  // C gives at least two exponent digits; the text carries a signed three-digit one.
  std::string text = buffer;
  const auto pos = text.find('E');
  if (pos == std::string::npos || pos + 2 > text.size()) return text;
  const char sign = text[pos + 1];
  std::string digits = text.substr(pos + 2);
  while (digits.size() < 3) digits.insert(digits.begin(), '0');
  return text.substr(0, pos + 1) + sign + digits;
}

std::string free_int_text(long long v) { return std::to_string(v); }

}  // namespace vexil::basic
