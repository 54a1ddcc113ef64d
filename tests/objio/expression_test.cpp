// Expression interpreter: the documented cases row by row, signs after operators,
// precedence and grouping, functions and their range errors, deep nesting.
#include "objio/expression.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cmath>
#include <string>
#include <vector>

using vexil::objio::f_evaluatefn;

namespace {

struct Row {
  const char* expression;
  const char* names;
  std::vector<double> values;
  double value;       // NAN: not meaningful
  const char* error;
};

// Evaluates each row: the error text, and the value where it is meaningful.
void expect_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expression);
    std::string error;
    const double v = f_evaluatefn(row.expression, row.names, row.values, error);
    EXPECT_EQ(error, row.error);
    if (!std::isnan(row.value)) {
      EXPECT_DOUBLE_EQ(v, row.value);
    }
  }
}

TEST(Expression, DocumentedCasesRowByRow) {
  const double nm = NAN;
  const std::vector<Row> rows = {
      {"", "", {}, 0, "OK"},
      {"2*3+4", "", {}, 10, "OK"},
      {"2+3*4", "", {}, 14, "OK"},
      {"2*(3+4)", "", {}, 14, "OK"},
      {"2+3*4-5", "", {}, 9, "OK"},
      {"2^3", "", {}, 8, "OK"},
      {"2**3", "", {}, 8, "OK"},
      {"(-2)**3", "", {}, -8, "OK"},
      {"(-8)**(1/3)", "", {}, 0, "x**y, x<0 and y not integer"},
      {"0**0", "", {}, 0, "Undefined result 0**0"},
      {"0**2", "", {}, 0, "OK"},
      // A sign directly after an operator belongs to the operand that follows.
      {"2*-3", "", {}, -6, "OK"},
      {"2^-1", "", {}, 0.5, "OK"},
      {"2(3)", "", {}, 3, "OK"},
      {"2x", "x", {7}, 7, "OK"},
      {"1 2", "", {}, 12, "OK"},
      {"3>=3", "", {}, 1, "OK"},
      {"2=2", "", {}, 1, "OK"},
      {"1<2", "", {}, 1, "OK"},
      {"3=>4", "", {}, 0, "OK"},
      {"COS(0)", "", {}, 1, "OK"},
      {"ab", "a ab", {2, 5}, 5, "OK"},
      {"sin+1", "sin", {4}, 5, "OK"},
      {"ab+1", "a", {2}, nm, "Unknown input:"},
      {"cos(0)^2", "", {}, 1, "OK"},
      {"sqrt(-1)", "", {}, 0, "sqrt(x), x<0"},
      {"log(0)", "", {}, 0, "log(x), x<=0"},
      {"anint(2.5)", "", {}, 3, "OK"},
      {"anint(-2.5)", "", {}, -3, "OK"},
      {"aint(-2.7)", "", {}, -2, "OK"},
      {"1.5e2", "", {}, 150, "OK"},
      {"1.5d2", "", {}, 150, "OK"},
      {".5", "", {}, 0.5, "OK"},
      {"1.2.3", "", {}, nm, " '1.2.3' is illegal expression or number!"},
      {"2+3#", "", {}, 5, "OK"},
      {"2#3", "", {}, nm, "Unknown input: #3"},
      {"2+#", "", {}, nm, "Premature end of function"},
      {"2+", "", {}, nm, "Unknown input:"},
      {"1+2+", "", {}, nm, "Unknown operator: +"},
      {"y+1", "", {}, nm, "Unknown input:"},
      {"1+y", "", {}, nm, "Unknown command or variable: y"},
      {"(1+2", "", {}, nm, "Unbalanced brackets: (1+2"},
      {"()", "", {}, nm, "Empty brackets encountered: ()"},
  };
  expect_rows(rows);
}

TEST(Expression, GroupingAndSigns) {
  const std::vector<Row> rows = {
      {"8-3-2", "", {}, 3, "OK"},          // equal precedence groups to the left
      {"2**3**2", "", {}, 64, "OK"},
      {"1+1==2", "", {}, 1, "OK"},         // comparisons bind weakest
      {"-2**2", "", {}, -4, "OK"},         // a leading sign acts on 0
      {"2*-x", "x", {3}, -6, "OK"},
      {"2*-3^2", "", {}, -18, "OK"},       // the sign's operand runs over powers
      {"2*-3+1", "", {}, -5, "OK"},        // ... and stops at + and -
      {"2^-1*4", "", {}, 2, "OK"},
      {"3>=-1+5", "", {}, 0, "OK"},
      {"2*--3", "", {}, 6, "OK"},
      {"6/-2", "", {}, -3, "OK"},
      {"2*+3", "", {}, 6, "OK"},
      {"1-(-1)", "", {}, 2, "OK"},
      {"(-2)**-1", "", {}, -0.5, "OK"},
      {"2*-#", "", {}, NAN, "Premature end of function"},
      {"1/0", "", {}, 0, "x/y, y=0"},
      {"1!=2", "", {}, 1, "OK"},
      {"2<=2", "", {}, 1, "OK"},
      {"3=<2", "", {}, 0, "OK"},
  };
  expect_rows(rows);
}

TEST(Expression, FunctionsAndRangeErrors) {
  struct F {
    const char* expression;
    double value;
    const char* error;
  };
  const std::vector<F> rows = {
      {"exp(1)", std::exp(1.0), "OK"},     {"log10(1000)", 3, "OK"},
      {"log10(-1)", 0, "log10(x), x<=0"},  {"acos(2)", 0, "acos(x), |x|>1"},
      {"asin(-1.5)", 0, "asin(x), |x|>1"}, {"asin(1)", std::asin(1.0), "OK"},
      {"atan(1)*4", 4 * std::atan(1.0), "OK"}, {"abs(-3)", 3, "OK"},
      {"tanh(0)+cosh(0)+sinh(0)", 1, "OK"},     {"sqrt(16)+tan(0)", 4, "OK"},
      {"log(exp(2))", 2, "OK"},
      // Results beyond the range of reals are errors, as a division by zero is
      // (they were stored as infinity); an infinite step that ends finite is not.
      {"10^400", 0, "Result is not a finite number"},
      {"exp(1000)", 0, "Result is not a finite number"},
      {"2**10000", 0, "Result is not a finite number"},
      {"-exp(1000)", 0, "Result is not a finite number"},
      {"1/exp(1000)", 0, "OK"},
  };
  for (const F& row : rows) {
    SCOPED_TRACE(row.expression);
    std::string error;
    const double v = f_evaluatefn(row.expression, "", {}, error);
    EXPECT_EQ(error, row.error);
    if (std::string(row.error) != "Result is not a finite number") {
      EXPECT_NEAR(v, row.value, 1e-12);
    }
  }
}

TEST(Expression, VariablesAreFoldedAndLongestNameWins) {
  std::string error;
  EXPECT_DOUBLE_EQ(f_evaluatefn("Radius*2", "RADIUS", {1.5}, error), 3.0);
  EXPECT_EQ(error, "OK");
  EXPECT_DOUBLE_EQ(f_evaluatefn("abc", "a  abc ab", {1, 3, 2}, error), 3.0);
  EXPECT_EQ(error, "OK");
  // A blank names text means no variables, whatever the values.
  f_evaluatefn("a", " ", {1.0}, error);
  EXPECT_EQ(error, "Unknown input:");
  // The state of one evaluation does not leak into the next.
  EXPECT_DOUBLE_EQ(f_evaluatefn("1+1", "", {}, error), 2.0);
  EXPECT_EQ(error, "OK");
}

// An expression nested n levels deep in one of the forms a user or a script
// may write: brackets, functions, signs, and signs inside powers.
std::string nested(const std::string& open, const std::string& inner, const std::string& close,
                   int n) {
  std::string text;
  text.reserve((open.size() + close.size()) * static_cast<std::size_t>(n) + inner.size());
  for (int i = 0; i < n; ++i) text += open;
  text += inner;
  for (int i = 0; i < n; ++i) text += close;
  return text;
}

// Nesting of the depth people write evaluates; nesting far deeper fails with
// the nesting error, whatever the form and whatever a function applied while
// the evaluation unwinds would say (log of 0). The evaluator recursed once per
// level until the stack ran out.
TEST(Expression, DeepNestingEvaluatesUpToTheBoundAndFailsBeyond) {
  struct Form {
    const char* name;
    const char* open;
    const char* inner;
    const char* close;
    double value;  // at 300 levels; NAN: not checked
  };
  const Form forms[] = {
      {"brackets", "(", "1", ")", 1},
      {"signs", "-", "26", "", 26},
      {"abs", "abs(", "-1", ")", 1},
      {"sqrt", "sqrt(", "1", ")", 1},
      {"signed powers", "2^-", "1", "", NAN},
      {"log", "log(", "0", ")", NAN},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    std::string error;
    if (!std::isnan(f.value)) {
      EXPECT_DOUBLE_EQ(f_evaluatefn(nested(f.open, f.inner, f.close, 300), "", {}, error), f.value);
      EXPECT_EQ(error, "OK");
    }
    for (int n : {50000, 100000}) {
      f_evaluatefn(nested(f.open, f.inner, f.close, n), "", {}, error);
      EXPECT_EQ(error, vexil::objio::kExpressionTooDeep) << n;
    }
  }
  // Functions in brackets fewer than the bound: the nesting of the evaluation
  // itself is bounded, and a function failing on the way back keeps that error.
  std::string error;
  f_evaluatefn(nested("log(", "0", ")", 1500), "", {}, error);
  EXPECT_EQ(error, vexil::objio::kExpressionTooDeep);
  EXPECT_DOUBLE_EQ(f_evaluatefn("(1)+1", "", {}, error), 2.0);
  EXPECT_EQ(error, "OK");
}

// The bound for each form, exactly: the deepest nesting evaluates, one level
// more is refused. A bracket takes one call of the evaluator, a function two
// (its name and its bracket), an operator two (a leading sign is an operator on
// 0), a sign right after an operator or sign one, and the number inside one
// more; 2000 calls are allowed.
TEST(Expression, NestingBoundIsExactForEachForm) {
  struct Form {
    const char* name;
    const char* open;
    const char* inner;
    const char* close;
    int deepest;   // levels that still evaluate
    double value;  // of the deepest
  };
  const Form forms[] = {
      {"brackets", "(", "7", ")", 1999, 7},
      {"signs", "-", "26", "", 1998, 26},
      {"abs", "abs(", "-3", ")", 998, 3},
      {"abs of a number", "abs(", "3", ")", 999, 3},
      {"abs of a bracket", "abs(", "(3)", ")", 999, 3},
      {"sqrt", "sqrt(", "1", ")", 999, 1},
      {"cos", "cos(", "0", ")", 999, NAN},
      {"negated brackets", "-(", "1", ")", 666, 1},
      {"sums in brackets", "1+(", "1", ")", 666, 667},
      {"signed powers", "2^-", "1", "", 666, NAN},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    std::string error;
    const double v = f_evaluatefn(nested(f.open, f.inner, f.close, f.deepest), "", {}, error);
    EXPECT_EQ(error, "OK");
    if (!std::isnan(f.value)) {
      EXPECT_DOUBLE_EQ(v, f.value);
    }
    f_evaluatefn(nested(f.open, f.inner, f.close, f.deepest + 1), "", {}, error);
    EXPECT_EQ(error, vexil::objio::kExpressionTooDeep);
  }
}

// Runs the task on a thread of its own with a stack of the given size.
template <class Task>
bool run_on_stack(std::size_t bytes, Task& task) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_t thread;
  const bool made = pthread_attr_setstacksize(&attr, bytes) == 0 &&
                    pthread_create(
                        &thread, &attr,
                        [](void* t) -> void* {
                          (*static_cast<Task*>(t))();
                          return nullptr;
                        },
                        &task) == 0;
  pthread_attr_destroy(&attr);
  if (made) pthread_join(thread, nullptr);
  return made;
}

// On a small stack the forms at the nesting bound evaluate or are refused as
// nested too deeply, however little stack there is; they never run off its end.
// A shallow nesting evaluates on every one of these stacks.
TEST(Expression, OnASmallStackDeepNestingIsRefusedNotACrash) {
  struct Form {
    const char* name;
    const char* open;
    const char* inner;
    const char* close;
    int deepest;
    double value;
  };
  const Form forms[] = {
      {"brackets", "(", "26", ")", 1999, 26},
      {"signs", "-", "26", "", 1998, 26},
      {"abs", "abs(", "26", ")", 999, 26},
      {"sums in brackets", "0+(", "26", ")", 666, 26},
      {"negated brackets", "-(", "26", ")", 666, 26},
      {"signed powers", "2^-", "1", "", 666, NAN},
  };
  for (const std::size_t kib : {64, 128, 256, 512}) {
    for (const Form& f : forms) {
      SCOPED_TRACE(std::string(f.name) + " on " + std::to_string(kib) + " KiB");
      struct Outcome {
        double deep = 0, shallow = 0;
        std::string deep_error, shallow_error;
      } got;
      const std::string deep = nested(f.open, f.inner, f.close, f.deepest);
      const std::string shallow = nested(f.open, f.inner, f.close, 10);
      auto task = [&] {
        got.deep = f_evaluatefn(deep, "", {}, got.deep_error);
        got.shallow = f_evaluatefn(shallow, "", {}, got.shallow_error);
      };
      ASSERT_TRUE(run_on_stack(kib * 1024, task));
      if (got.deep_error != "OK") {
        EXPECT_EQ(got.deep_error, vexil::objio::kExpressionTooDeep);
      } else if (!std::isnan(f.value)) {
        EXPECT_DOUBLE_EQ(got.deep, f.value);
      }
      EXPECT_EQ(got.shallow_error, "OK");
      if (!std::isnan(f.value)) {
        EXPECT_DOUBLE_EQ(got.shallow, f.value);
      }
    }
  }
}

// Long flat expressions evaluate whole: sums, products, bracketed terms,
// function calls, variables and comparisons of 100 000 terms each.
TEST(Expression, LongFlatExpressionsEvaluateWhole) {
  struct Form {
    const char* name;
    const char* first;
    const char* term;
    double value;
  };
  const Form forms[] = {
      {"sum of zeros", "26", "+0", 26},
      {"sum of ones", "0", "+1", 1e5},
      {"product", "5", "*1", 5},
      {"bracketed terms", "0", "-(1)", -1e5},
      {"functions", "0", "+abs(-1)", 1e5},
      {"variables", "x", "+x", 2 * (1e5 + 1)},
      {"comparisons", "1", "=1", 1},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    std::string text = f.first;
    text.reserve(text.size() + std::string(f.term).size() * 100000);
    for (int i = 0; i < 100000; ++i) text += f.term;
    std::string error;
    EXPECT_DOUBLE_EQ(f_evaluatefn(text, "x", {2}, error), f.value);
    EXPECT_EQ(error, "OK");
  }
  // Deep brackets around a long sum pair up right; an error at the end of a
  // long text is still found, and named; a bracket left open names the text.
  std::string text = "1";
  for (int i = 0; i < 100000; ++i) text += "+1";
  std::string error;
  EXPECT_DOUBLE_EQ(f_evaluatefn(nested("1+(", text, ")+(2)", 600), "", {}, error), 100001 + 600 * 3);
  EXPECT_EQ(error, "OK");
  f_evaluatefn(text + "+y", "x", {2}, error);
  EXPECT_EQ(error, "Unknown command or variable: y");
  f_evaluatefn("2*(" + text, "", {}, error);
  EXPECT_EQ(error, ("Unbalanced brackets: (" + text).substr(0, 255));
  f_evaluatefn("(" + text + "))+1", "", {}, error);
  EXPECT_EQ(error, "Unknown input: )+1");
}

}  // namespace
