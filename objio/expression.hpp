// objio/expression.hpp — the expression interpreter: arithmetic, comparisons and
// 16 functions over real variables, for numbers written as expressions.
// Nothing is reported through the message system; the caller gets an error text.
#pragma once
#include <string>
#include <vector>

namespace vexil::objio {

// Evaluates the expression. names: blank-separated variable names, one per entry of
// values (a blank text: no variables). error becomes "OK" on success, else the
// message; the result after an error is the value reached when evaluation stopped.
double f_evaluatefn(const std::string& expression, const std::string& names,
                    const std::vector<double>& values, std::string& error);
double f_evaluatefn(const std::string& expression, const std::string& names,
                    const std::vector<double>& values);

}  // namespace vexil::objio
