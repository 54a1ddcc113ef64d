// objio/value_input.cpp — reads one scalar value from the item stream into a
// generic value: numbers (plain or as expressions), texts, references, reals
// with units; decides write-back and registers references.
#include "objio/value_input.hpp"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objio/expression_attributes.hpp"
#include "objio/item_stream.hpp"
#include "objio/list_head_input.hpp"
#include "objio/object_reader.hpp"
#include "objio/object_scanner.hpp"
#include "objio/unit_factors.hpp"
#include "objman/fnci_table.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"

namespace vexil::objio {

namespace {

// Tolerance of a whole number given as a real text (1e-10 in single precision).
constexpr double kIntegerTolerance = 1.000000013351432e-10;

int fail(const char* text, int& status) {
  core::kal_lsi_send("GEN_INPUT", "FATAL", text);
  status = 1;
  return status;
}

// Next item that is not a comment; false at the end of the stream.
bool next_non_comment(std::string& item) {
  // The status is local, so a caller that gets false must set its own through fail.
  int status = 0;
  do {
    oql_next_item(item, status);
    if (status != 0) return false;
  } while (is_comment_read(item));
  return true;
}

const char* unit_kind_word(int kind) {
  switch (kind) {
    case kUnitLength: return "length";
    case kUnitFrequency: return "frequency";
    case kUnitConductivity: return "conductivity";
    case kUnitVoltage: return "voltage";
    default: return nullptr;
  }
}

// Searches the whole text, whereas a table cell is searched only in its first 132 characters.
bool is_expression_text(const std::string& text) {
  return text.find("__expression") != std::string::npos;
}

// Numbers: integer (type 1), real (2), real with unit (5).
int number_input(generic_element& value, int member_id, bool& write_back, bool& given,
                 const std::string& marker, int& status) {
  const bool integer = value.type == kGenInteger;
  if (marker != "string") return fail(integer ? "Invalid integer number" : "Invalid real number", status);
  std::string text;
  oql_next_item(text, status);
  if (status != 0) return fail("No data available for object", status);

  double number = 0.0;
  int whole = 0;
  const bool expression = is_expression_text(text);
  if (expression) {
    // Saved first because expression_input overwrites value.expression before it is known whether
    // the new expression can be evaluated.
    const std::string old_expression = value.expression;
    expression_input(text, value, status);
    expression_evaluate(value, number, given, status, member_id);
    if (status != 0) {
      if (value.is_default && !value.expression.empty()) write_back = true;
      value.expression = old_expression;  // a failed expression leaves the old value
      return fail("Invalid expression", status);
    }
    // Expressions are rounded without a tolerance test, so a result of 2.5 becomes 3. An
    // undetermined one is not rounded, and whole stays 0.
    if (integer && given && round_to_int(number, whole) != 0)
      return fail("Invalid integer number", status);
  } else {
    value.expression.clear();
    given = true;
    // Integers pass through the real reader too, so "3.0" and "1e3" are valid integer texts.
    if (read_real_field(text, number) != 0) return fail("Invalid real number", status);
    if (integer) {
      // A plain text must be whole within the tolerance: "2.5" rounds to 3, differs from it by 0.5
      // and is rejected.
      if (round_to_int(number, whole) != 0 ||
          std::fabs(number - static_cast<double>(whole)) > kIntegerTolerance)
        return fail("Invalid integer number", status);
    }
  }

  // A default of 5 given again as plain "5" stays a default and asks for no write-back. "6" ends
  // the default, and so does any expression, even one that yields 5 or is still undetermined. In a
  // root command every value does.
  if (value.is_default) {
    const bool differs = integer ? whole != value.int_value : number != value.real_value;
    if (differs || expression || actual_obj_func() == kTreeRootCommand) {
      write_back = true;
      value.is_default = false;
    }
  }
  // An undetermined expression keeps the previous number, with the new expression stored beside
  // it.
  if (given) {
    if (integer) value.int_value = whole;
    else value.real_value = number;
  }
  if (value.type != kGenRealUnit) return 0;

  std::string unit_item;
  if (!next_non_comment(unit_item)) return fail("No data available for object", status);
  const std::string unit = item_word(unit_item);
  if (!is_unidstringc(unit)) return fail("Invalid measurement unit", status);
  // If the number already ended the default, write_back is set by now; this covers a changed unit
  // beside an unchanged number.
  if (value.is_default && unit != core::trim_right(value.text)) {
    write_back = true;
    value.is_default = false;
  }
  stoch(unit, value.text);
  // In a real with unit, int_value holds the unit kind, text the unit name and real_value the
  // number.
  const char* kind = unit_kind_word(value.int_value);
  int unit_status = 1;
  // Only the status is used and the factor is dropped: real_value stays in the unit that was read.
  // For an unknown kind unit_status keeps its initial 1, which leads to the same failure as an
  // unknown unit.
  if (kind != nullptr) conversion_factor(kind, unit, unit_status);
  if (unit_status != 0) return fail("Invalid measurement unit", status);
  return 0;
}

int text_input(generic_element& value, bool& write_back, bool& given, const std::string& marker,
               int& status) {
  if (marker != "string") return fail("Invalid name", status);
  std::string text;
  oql_next_item(text, status);
  if (status != 0) return fail("No data available for object", status);
  // Texts are compared exactly, trailing blanks included, while units and references are compared
  // with the stored text's trailing blanks cut off.
  if (value.is_default && (actual_obj_func() == kTreeRootCommand || text != value.text)) {
    write_back = true;
    value.is_default = false;
  }
  value.text = text;
  given = true;
  return 0;
}

int reference_input(generic_element& value, bool& write_back, bool& given,
                    const std::string& marker, int& status) {
  if (marker != "reference") return fail("Invalid reference name", status);
  std::string item;
  if (!next_non_comment(item)) return fail("No data available for object", status);
  const std::string target = item_word(item);
  if (value.is_default && target != core::trim_right(value.text)) {
    write_back = true;
    value.is_default = false;
  }
  // A blank target passes as an empty reference and still goes on to the registry calls below;
  // only a non-blank one must have a valid form.
  if (!core::trim(target).empty() && !is_idstringc(target))
    return fail("Invalid reference name", status);
  stoch(target, value.text);

  const int kind = actual_obj_func();
  const int owner = actual_obj_no();
  // The first element, or a scalar, replaces what the member referred to and later elements add to
  // it. For a sequence a, b, c the first call sets a, then b and c are added; replacing each time
  // would undo the elements before.
  const bool replace = actual_seq_el() <= 1;
  bool accepted = true;
  int registry = 0;
  if (kind == kTreeObject) {
    registry = replace ? objman::om_set_reference(owner, value.int_value, target, accepted)
                       : objman::om_add_reference(owner, value.int_value, target, accepted);
  } else if (kind == kTreeCommand) {
    registry = replace ? objman::om_set_fnci_reference(owner, value.int_value, target, accepted)
                       : objman::om_add_fnci_reference(owner, value.int_value, target, accepted);
  }
  // For an owner that is neither object nor command, such as a root command, nothing is
  // registered: accepted and registry keep their initial values and the reference counts as given.
  if (!accepted || registry != 0) {
    if (kind == kTreeObject) objman::om_set_complete(owner, false);
    else if (kind == kTreeCommand) objman::om_set_fnci_complete(owner, false);
    status = 1;
    return status;
  }
  given = true;
  return 0;
}

}  // namespace

int gen_input(generic_element& value, int member_id, bool& write_back, bool& given,
              int& status) {
  status = 0;
  std::string item;
  for (;;) {
    oql_next_item(item, status);
    if (status != 0) return fail("No data available for object", status);
    if (!is_comment_read(item)) break;
    value.comment = item;
  }
  const std::string marker = item_word(item);
  // A value that is no default on entry is written back whatever is read. The helpers below
  // therefore decide only for defaults, and they clear is_default when the new input differs.
  if (!value.is_default) write_back = true;

  switch (value.type) {
    case kGenInteger:
    case kGenReal:
    case kGenRealUnit:
      number_input(value, member_id, write_back, given, marker, status);
      break;
    case kGenString:
      text_input(value, write_back, given, marker, status);
      break;
    case kGenReference:
      reference_input(value, write_back, given, marker, status);
      break;
    default:
      return fail("No data available for object", status);
  }
  // The helpers' return values are ignored above; status alone carries their result.
  if (status != 0) return status;

  // Comments between the value and "generic_end" are skipped and not stored, unlike those before
  // the value.
  if (!next_non_comment(item)) return fail("No data available for object", status);
  if (item_word(item) != "generic_end") return fail("Invalid name", status);
  return 0;
}

int expression_input(const std::string& item, generic_element& value, int& status) {
  value.expression.clear();
  int pos = 1;
  std::string word;
  int length = 0;
  core::next_substring_p_p(item, " ", pos, word, length);
  // The record starts after the delimiter that ends "__expression".
  const int last = core::len_trim_cps(item);
  // Here pos counts from 1 while substr counts from 0, so starting at pos skips the delimiter. In
  // "__expression a+b" the blank is character 13 and last is 16: substr(13, 3) gives "a+b". With
  // nothing after the marker the expression stays empty.
  if (pos >= 1 && pos + 1 <= last) value.expression = item.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(last - pos));
  status = 0;
  return status;
}

int read_real_field(const std::string& text, double& value) {
  std::string s;
  s.reserve(text.size());
  // Blanks go even between digits, so "1 000" reads as 1000. A d exponent becomes e because strtod
  // does not know it: "1.5D3" gives 1500.
  for (char c : text)
    if (c != ' ' && c != '\t') s.push_back(c == 'd' || c == 'D' ? 'e' : c);
  // Optional sign, digits with an optional point and fraction, optional exponent.
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  // Counts digits on both sides of the point, so "5." and ".5" pass while "." alone fails.
  std::size_t digits = 0;
  while (i < s.size() && core::is_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && core::is_digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 1;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < s.size() && core::is_digit(s[i])) ++i, ++exponent;
    // Without this test strtod would read "1e" as 1 and silently ignore the rest.
    if (exponent == 0) return 1;
  }
  // The scan must reach the end before strtod runs, which keeps out forms strtod itself would
  // take, such as "inf", "nan" or hexadecimal numbers.
  if (i != s.size()) return 1;
  const double number = std::strtod(s.c_str(), nullptr);
  // An overflowing text such as "1e999" becomes infinity and is refused here.
  if (!std::isfinite(number)) return 1;
  value = number;
  return 0;
}

int read_integer_field(const std::string& text, int& value) {
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\t') s.push_back(c);
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  // Catches an empty text and a lone sign, which the digit loop would let through.
  if (i == s.size()) return 1;
  for (std::size_t j = i; j < s.size(); ++j)
    if (!core::is_digit(s[j])) return 1;
  // strtoll sets errno only on an error, so an old ERANGE would otherwise reject a good number.
  errno = 0;
  const long long number = std::strtoll(s.c_str(), nullptr, 10);
  // The range test is needed besides ERANGE: 2147483648 fits a long long but not an int.
  if (errno == ERANGE || number < INT_MIN || number > INT_MAX) return 1;
  value = static_cast<int>(number);
  return 0;
}

int round_to_int(double number, int& value) {
  const double rounded = std::round(number);  // halves away from zero
  // Written as a negated range so that NaN, for which both comparisons are false, fails too. The
  // test must precede the cast, which is undefined outside the int range. 2147483647.4 rounds down
  // and passes; 2147483647.5 rounds up to 2147483648 and fails.
  if (!(rounded >= static_cast<double>(INT_MIN) && rounded <= static_cast<double>(INT_MAX)))
    return 1;
  value = static_cast<int>(rounded);
  return 0;
}

}  // namespace vexil::objio
