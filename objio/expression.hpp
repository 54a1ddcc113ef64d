// objio/expression.hpp — the expression interpreter: arithmetic, comparisons and
// 16 functions over real variables, for numbers written as expressions.
// Nothing is reported through the message system; the caller gets an error text.
#pragma once
#include <string>
#include <vector>

namespace vexil::objio {

// The deepest nesting of brackets, functions and signs an expression may have,
// counted in calls of the evaluator: a bracket takes one, a function two (its
// name and its bracket), an operator two (a leading sign is an operator on 0),
// a sign right after an operator or sign one, the innermost number or variable
// one. So 1999 brackets around a number evaluate, 1998 signs before it, 999
// functions around it. Far above what anyone writes, far below what the stack
// of an ordinary run holds, also in the sanitizer build. Deeper fails with
// kExpressionTooDeep; so does an evaluation that comes within 64 KiB (a quarter
// of a smaller stack) of the end of its thread's stack, as under a low
// "ulimit -s", rather than run off that end.
inline constexpr int kMaxExpressionDepth = 2000;
inline constexpr const char* kExpressionTooDeep = "nested too deeply";

// Evaluates the expression. names: blank-separated variable names, one per entry of
// values (a blank text: no variables). error becomes "OK" on success, else the
// message; the result after an error is the value reached when evaluation stopped.
double f_evaluatefn(const std::string& expression, const std::string& names,
                    const std::vector<double>& values, std::string& error);
double f_evaluatefn(const std::string& expression, const std::string& names,
                    const std::vector<double>& values);

}  // namespace vexil::objio
