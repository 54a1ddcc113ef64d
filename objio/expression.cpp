// objio/expression.cpp — the expression interpreter: a scanner of atoms (numbers,
// names, operators, brackets) and an evaluator that gives each operator the
// operand that runs over every following operator of higher precedence.
#include "objio/expression.hpp"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/cps.hpp"

namespace vexil::objio {

namespace {

// Operators in table order: longest match wins, the earlier among equal lengths.
constexpr std::array<std::string_view, 15> operators = {
    "**", "!=", "==", ">=", "=>", "<=", "=<", "=", ">", "<", "^", "*", "/", "+", "-"};
constexpr std::array<std::string_view, 16> commands = {
    "cos(",  "sin(",  "tan(",  "exp(",  "log(",  "abs(",  "aint(",  "sqrt(",
    "acos(", "asin(", "atan(", "cosh(", "sinh(", "tanh(", "anint(", "log10("};

// Precedence given to the operand of a sign that follows an operator: it runs
// over powers only, so 2*-3^2 is -18 and 2^-1*4 is 2.
constexpr int kSignPrecedence = 100;

// ---- state of one evaluation ----
int numvariables = 0;
std::vector<std::string> variables;
std::vector<double> varvalues;
std::string error;
// Nesting of the evaluator's own calls: every bracket, function, sign and
// operand recurses, so a bound on the depth bounds the stack an expression takes.
int depth = 0;
bool too_deep = false;
// The working text's bracket pairs: the positions of its opening brackets in
// order, and of the bracket that closes each (kUnclosed: none).
constexpr std::size_t kUnclosed = std::string_view::npos;
const char* working_text = nullptr;
std::vector<std::size_t> opening;
std::vector<std::size_t> closing;

// One level of nesting for the scope of a call; false when it goes past the
// bound (the evaluation then stops with the nesting error).
class DepthGuard {
 public:
  DepthGuard() { ++depth; }
  ~DepthGuard() { --depth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  bool ok() const;
};

bool error_ok() { return error.empty() || error == "OK"; }

using core::trim;

// Length of the text without its leading and trailing blanks, without a copy:
// the scanner asks for it at every atom of texts that may be long.
std::size_t trimmed_size(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  return text.find_last_not_of(' ') - first + 1;
}

// Messages keep their leading blanks; trailing blanks are dropped.
void set_error(std::string_view message) {
  const auto last = message.find_last_not_of(' ');
  if (last == std::string_view::npos) return;
  std::string m(message.substr(0, last + 1));
  if (m.size() > 255) m.resize(255);
  error = m;
}

std::uintptr_t frame_address() { return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)); }

// Stack kept free below the deepest level of an evaluation, for what runs on
// the same stack meanwhile (a signal handler, the sanitizers' reports) and for
// the calls the deepest level makes itself: a quarter of the stack, at most
// 64 KiB.
constexpr std::size_t kStackReserve = 64 * 1024;

// The lowest address an evaluation on the calling thread may reach, found once
// per thread (for the main thread from its mapping and the stack limit); 0 when
// the stack is not known. The depth bound fits the stack of an ordinary run; a
// smaller stack (ulimit -s) holds fewer levels, and the evaluation then stops
// at this mark instead of running off the end of the stack.
std::uintptr_t stack_limit() {
  thread_local const std::uintptr_t limit = [] {
    std::uintptr_t low = 0;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return low;
    void* address = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attr, &address, &size) == 0 && address != nullptr)
      low = reinterpret_cast<std::uintptr_t>(address) + std::min(kStackReserve, size / 4);
    pthread_attr_destroy(&attr);
    return low;
  }();
  return limit;
}

bool DepthGuard::ok() const {
  if (depth <= kMaxExpressionDepth && frame_address() >= stack_limit()) return true;
  too_deep = true;
  set_error(kExpressionTooDeep);
  return false;
}

// The kind of an atom: one of the texts of the operator and function tables or
// a constant text ("number", "variable", "bracket", "nop", "end"); empty when
// the scan failed. A view, so that the evaluator's recursion carries no
// string of its own at each level and needs little stack a level.
using Kind = std::string_view;

int f_order(Kind kind) {
  if (kind == "!=" || kind == "==" || kind == ">=" || kind == "=>" || kind == "<=" ||
      kind == "=<" || kind == "=" || kind == "<" || kind == ">")
    return 1;
  if (kind == "+" || kind == "-") return 10;
  if (kind == "*" || kind == "/") return 100;
  if (kind == "**" || kind == "^") return 1000;
  return 0;
}

bool is_operator(Kind kind) {
  for (std::string_view op : operators)
    if (kind == op) return true;
  return false;
}

bool is_function(Kind kind) {
  for (std::string_view f : commands)
    if (kind == f) return true;
  return false;
}

// The scanner reads from a view of the working text that moves forward over
// what has been read: dropping characters and looking ahead cost nothing, so
// an evaluation takes time in proportion to the length of the expression.
using Text = std::string_view;

char first_char(Text text) { return text.empty() ? ' ' : text[0]; }

void drop(Text& text, std::size_t count) { text.remove_prefix(std::min(count, text.size())); }

void f_readnumber(Text& text, double& value) {
  bool e_seen = false;
  bool exponent = false;
  std::size_t i = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (e_seen) {
        exponent = true;
        e_seen = false;
      }
    } else if (c == 'd' || c == 'e' || c == 'D' || c == 'E') {
      if (e_seen || exponent) break;
      e_seen = true;
    } else if (c == '.') {
      if (e_seen || exponent) break;
    } else if (c == '+' || c == '-') {
      if (!e_seen) break;
      exponent = true;
      e_seen = false;
    } else {
      break;
    }
  }
  std::string number(text.substr(0, i));
  for (char& c : number)
    if (c == 'd' || c == 'D') c = 'e';
  char* end = nullptr;
  const double v = std::strtod(number.c_str(), &end);
  if (number.empty() || end != number.c_str() + number.size()) {
    set_error(" '" + trim(text) + "' is illegal expression or number!");
    drop(text, i);
    return;
  }
  drop(text, i);
  value = v;
}

void f_readoperator(Text& text, Kind& kind) {
  const std::size_t len = trimmed_size(text);
  std::string_view best;
  for (std::string_view op : operators) {
    if (op.size() < len && text.compare(0, op.size(), op) == 0 && op.size() > best.size())
      best = op;
  }
  if (best.empty()) {
    set_error("Unknown operator: " + trim(text));
    kind = Kind();
    return;
  }
  kind = best;
  drop(text, best.size());
}

void s_readtext(Text& text, Kind& kind, double& value) {
  value = 0.0;
  std::size_t best = 0;
  kind = Kind();
  const std::size_t len = trimmed_size(text);
  for (std::string_view f : commands) {
    if (len >= f.size() && text.compare(0, f.size(), f) == 0 && f.size() > best) {
      kind = f;
      best = f.size() - 1;  // the opening bracket stays in the text
    }
  }
  if (kind.empty()) {
    for (int v = 0; v < numvariables; ++v) {
      const std::string& name = variables[static_cast<std::size_t>(v)];
      if (len >= name.size() && text.compare(0, name.size(), name) == 0 && name.size() > best) {
        kind = "variable";
        value = varvalues[static_cast<std::size_t>(v)];
        best = name.size();
      }
    }
  }
  if (kind.empty()) {
    set_error("Unknown command or variable: " + trim(text));
    return;
  }
  drop(text, best);
}

// Next atom: its kind, and for numbers and variables its value.
void s_getnextatom(Text& text, Kind& kind, double& value) {
  do {
    kind = Kind();
    const char c = first_char(text);
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
      f_readnumber(text, value);
      kind = "number";
    } else if (std::string_view("+-/*^!<>=").find(c) != std::string_view::npos) {
      f_readoperator(text, kind);
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      s_readtext(text, kind, value);
    } else if (c == '(') {
      kind = "bracket";
    } else if (c == ' ') {
      if (trimmed_size(text) < 2) {
        text = Text();
        kind = "end";
      } else {
        drop(text, 1);
        kind = "nop";
      }
    } else {
      if (trimmed_size(text) >= 2) {
        set_error("Unknown input: " + trim(text));
        drop(text, 1);
        kind = "nop";
      } else {
        text = Text();
        kind = "end";
      }
    }
  } while ((kind.empty() || kind == "nop") && error_ok());
}

[[gnu::noinline]] void s_peeknextatom(Text text, Kind& kind) {
  Text copy = text;
  double ignored = 0.0;
  s_getnextatom(copy, kind, ignored);
}

double f_compute(Text& text, double value, Kind kind);

double f_evaluate(Text text) {
  double value = 0.0;
  Kind kind;
  while (kind != "end" && error_ok()) {
    s_getnextatom(text, kind, value);
    value = f_compute(text, value, kind);
  }
  return value;
}

// The inner expression of the bracket that begins the text; the bracket is dropped.
// Its closing bracket comes from the table of pairs, not from a scan of the text
// at each level of nesting.
[[gnu::noinline]] Text f_readbracket(Text& text) {
  const std::size_t at = static_cast<std::size_t>(text.data() - working_text);
  const auto pair = std::lower_bound(opening.begin(), opening.end(), at);
  const std::size_t close =
      pair != opening.end() && *pair == at ? closing[static_cast<std::size_t>(pair - opening.begin())]
                                           : kUnclosed;
  const std::size_t i = close == kUnclosed ? text.size() : close - at;
  if (i >= text.size()) {
    set_error("Unbalanced brackets: " + trim(text));
    text = Text();
    return Text();
  }
  Text inner = text.substr(1, i - 1);
  const auto first = inner.find_first_not_of(' ');
  inner = first == Text::npos ? Text() : inner.substr(first, inner.find_last_not_of(' ') - first + 1);
  if (inner.empty()) {
    set_error("Empty brackets encountered: " + trim(text));
    text = Text();
    return Text();
  }
  drop(text, i + 1);
  return inner;
}

// The right operand of an operator of the given precedence: every following atom
// up to the next operator of equal or lower precedence. A sign directly after the
// operator belongs to the operand.
double f_evaluateblock(Text& text, int precedence) {
  const DepthGuard guard;
  if (!guard.ok()) return 0.0;
  double r = 0.0;
  Kind next;
  s_peeknextatom(text, next);
  if (next == "end") set_error("Premature end of function");
  if (error_ok() && (next == "+" || next == "-")) {
    Kind sign;
    double ignored = 0.0;
    s_getnextatom(text, sign, ignored);
    r = f_evaluateblock(text, kSignPrecedence);
    if (sign == "-") r = -r;
    s_peeknextatom(text, next);
  }
  for (;;) {
    const int p = f_order(next);
    if ((p > 0 && precedence >= p) || next == "end" || !error_ok()) break;
    Kind kind;
    s_getnextatom(text, kind, r);
    r = f_compute(text, r, kind);
    s_peeknextatom(text, next);
  }
  return r;
}

[[gnu::noinline]] double f_power(double v, double r) {
  if (v > 0.0) return std::pow(v, r);
  if (v < 0.0) {
    if (r == std::trunc(r)) return std::pow(v, r);
    set_error("x**y, x<0 and y not integer");
    return 0.0;
  }
  if (r == 0.0) set_error("Undefined result 0**0");
  return 0.0;
}

[[gnu::noinline]] double f_function(Kind f, double x) {
  if (f == "cos(") return std::cos(x);
  if (f == "sin(") return std::sin(x);
  if (f == "tan(") return std::tan(x);
  if (f == "exp(") return std::exp(x);
  if (f == "log(") {
    if (x > 0.0) return std::log(x);
    set_error("log(x), x<=0");
    return 0.0;
  }
  if (f == "log10(") {
    if (x > 0.0) return std::log10(x);
    set_error("log10(x), x<=0");
    return 0.0;
  }
  if (f == "sqrt(") {
    if (x >= 0.0) return std::sqrt(x);
    set_error("sqrt(x), x<0");
    return 0.0;
  }
  if (f == "acos(") {
    if (std::abs(x) <= 1.0) return std::acos(x);
    set_error("acos(x), |x|>1");
    return 0.0;
  }
  if (f == "asin(") {
    if (std::abs(x) <= 1.0) return std::asin(x);
    set_error("asin(x), |x|>1");
    return 0.0;
  }
  if (f == "atan(") return std::atan(x);
  if (f == "cosh(") return std::cosh(x);
  if (f == "sinh(") return std::sinh(x);
  if (f == "tanh(") return std::tanh(x);
  if (f == "abs(") return std::abs(x);
  if (f == "aint(") return std::trunc(x);
  if (f == "anint(") return std::round(x);
  return 0.0;
}

// The operator applied to its left and right operand.
[[gnu::noinline]] double f_apply(Kind kind, double v, double r) {
  if (kind == "+") return v + r;
  if (kind == "-") return v - r;
  if (kind == "*") return v * r;
  if (kind == "/") {
    if (r != 0.0) return v / r;
    set_error("x/y, y=0");
    return 0.0;
  }
  if (kind == "**" || kind == "^") return f_power(v, r);
  if (kind == "==" || kind == "=") return v == r ? 1.0 : 0.0;
  if (kind == "!=") return v != r ? 1.0 : 0.0;
  if (kind == ">=" || kind == "=>") return v >= r ? 1.0 : 0.0;
  if (kind == "<=" || kind == "=<") return v <= r ? 1.0 : 0.0;
  if (kind == ">") return v > r ? 1.0 : 0.0;
  if (kind == "<") return v < r ? 1.0 : 0.0;
  return 0.0;
}

[[gnu::noinline]] void unknown_input(Kind kind) { set_error("Unknown input: " + trim(std::string(kind))); }

// The steps that recurse (brackets, operands, function arguments) keep their
// own frames small; the work of one step is done in the helpers above.
double f_compute(Text& text, double value, Kind kind) {
  const DepthGuard guard;
  if (!guard.ok()) return 0.0;
  if (kind == "number" || kind == "variable" || kind == "nop" || kind == "end") return value;
  if (kind == "bracket") {
    return f_evaluate(f_readbracket(text));
  }
  if (is_operator(kind)) {
    const double r = f_evaluateblock(text, f_order(kind));
    return f_apply(kind, value, r);
  }
  if (is_function(kind)) {
    Kind next;
    double argument = 0.0;
    s_getnextatom(text, next, argument);
    argument = f_compute(text, argument, next);
    return f_function(kind, argument);
  }
  unknown_input(kind);
  return 0.0;
}

// Brackets open inside each other beyond the bound fail at once: each level of
// the evaluation scans the rest of the text before the depth bound stops it.
bool brackets_too_deep(std::string_view text) {
  int open = 0;
  for (char c : text) {
    if (c == '(' && ++open > kMaxExpressionDepth) return true;
    if (c == ')') --open;
  }
  return false;
}

// The table of bracket pairs of the working text, in one pass.
void pair_brackets(std::string_view text) {
  working_text = text.data();
  opening.clear();
  closing.clear();
  std::vector<std::size_t> open;  // pairs still open, innermost last
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') {
      open.push_back(opening.size());
      opening.push_back(i);
      closing.push_back(kUnclosed);
    } else if (text[i] == ')' && !open.empty()) {
      closing[open.back()] = i;
      open.pop_back();
    }
  }
}

void lower(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

void s_assignvariables(const std::string& names, const std::vector<double>& values) {
  variables.clear();
  varvalues.clear();
  numvariables = 0;
  if (trim(names).empty()) return;
  numvariables = static_cast<int>(values.size());
  std::size_t pos = 0;
  for (int i = 0; i < numvariables; ++i) {
    const auto start = names.find_first_not_of(" \t", pos);
    std::string name;
    if (start != std::string::npos) {
      const auto end = names.find_first_of(" \t", start);
      name = names.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (name.size() > 132) name.resize(132);
      pos = end == std::string::npos ? names.size() : end;
    }
    lower(name);
    variables.push_back(name);  // a missing name stays empty and matches nothing
    varvalues.push_back(values[static_cast<std::size_t>(i)]);
  }
}

}  // namespace

double f_evaluatefn(const std::string& expression, const std::string& names,
                    const std::vector<double>& values, std::string& error_text) {
  error = "OK";
  depth = 0;
  too_deep = false;
  s_assignvariables(names, values);
  std::string text;
  text.reserve(expression.size());
  for (char c : expression)
    if (c != ' ') text.push_back(c);
  lower(text);
  if (brackets_too_deep(text)) too_deep = true;
  if (!too_deep) pair_brackets(text);
  const double value = too_deep ? 0.0 : f_evaluate(text);
  // An overflow (10^400, exp(1000)) is as much an error as a division by zero.
  if (error_ok() && !std::isfinite(value)) set_error("Result is not a finite number");
  // A function applied while the nesting unwound may have written over it.
  if (too_deep) set_error(kExpressionTooDeep);
  error_text = error;
  variables.clear();
  varvalues.clear();
  numvariables = 0;
  opening.clear();
  closing.clear();
  working_text = nullptr;
  return value;
}

double f_evaluatefn(const std::string& expression, const std::string& names,
                    const std::vector<double>& values) {
  std::string ignored;
  return f_evaluatefn(expression, names, values, ignored);
}

}  // namespace vexil::objio
