// basic/units_constants.hpp — measurement units and their factors to SI, a few
// shared constants, the mapping of the common messages, and the number texts
// (free-form reals and integers) of echo lines and list texts.
#pragma once
#include <string>

namespace vexil::basic {

// Undefined-number sentinel and the constants set by constant_init.
inline constexpr double kObscureNumber = 134787380000.0;
inline double sqr2 = 0.0;                     // square root of 2
inline double smallest_longreal_value = 0.0;  // smallest positive normal double

// Factor from the unit to SI for kind "length", "frequency", "conductivity" or
// "voltage"; unknown kind or unit: 0.0 and status 1, no message. Trailing blanks
// are ignored, leading blanks and letter case count.
double conversion_factor(const std::string& kind, const std::string& unit, int& status);
// Unit name of the kind at the 1-based position; flag 1 and blank name outside the table.
void constant_get_unit(const std::string& kind, int position, std::string& unit, int& flag);
// x rounded to two significant digits, the second 0 or 5; 1.0 for x <= 0 or
// NaN; +infinity stays infinite.
double nice_number(double x);
// "default" for the seven common messages, otherwise the word itself (whole).
std::string default_message(const std::string& message);
// Sets sqr2 and smallest_longreal_value; called once at start-up.
void constant_init();
// True when x is the undefined-number sentinel (within 0.001).
bool is_obscure_number(double x);

// Free-form real text: 15 significant digits, fixed point for 0.1 <= |v| < 1e15,
// else d.ddddddddddddddd E+xxx; no surrounding blanks.
std::string free_real_text(double v);
// Free-form integer text: the digits with a leading minus when negative.
std::string free_int_text(long long v);

}  // namespace vexil::basic
