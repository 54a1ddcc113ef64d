// objio/value_input.hpp — input of one scalar value (integer, real, text,
// reference, real with unit; plainly or as an expression over real variables)
// from the item stream into a generic value of an attribute tree.
#pragma once
#include <string>

#include "objio/attribute_tree.hpp"

namespace vexil::objio {

// Reads one scalar. member_id: class-definition node index of the attribute,
// field or element (the expression's variables are recorded under it).
// write_back set true when the value must be written back (never cleared);
// given: the value was determined (an expression over variables not yet
// available leaves it false). Returns status: 0, or 1 after a FATAL "GEN_INPUT".
int gen_input(generic_element& value, int member_id, bool& write_back, bool& given,
              int& status);
// Stores the expression record of an "__expression ..." item in the value; 0.
int expression_input(const std::string& item, generic_element& value, int& status);

// Reads a number text (blanks ignored): optional sign, digits, optional point and
// fraction, optional exponent (e, E, d, D). The whole text is read, whatever its
// length. 0 on success, 1 for anything else (value untouched).
int read_real_field(const std::string& text, double& value);
// Reads an integer text (blanks ignored, optional sign, digits only, within the
// 32-bit range). 0 on success, 1 otherwise.
int read_integer_field(const std::string& text, int& value);
// Nearest integer, halves away from zero; 1 when the number is outside the 32-bit range.
int round_to_int(double number, int& value);

}  // namespace vexil::objio
