// numlib/read_numbers.cpp — numbers picked from text lines by field number, and
// the older readers of numbers in a row from fixed-length texts.
#include "numlib/read_numbers.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/read_string.hpp"

namespace vexil::numlib {
namespace {

constexpr const char* kDelims = " ,";  // TAB is always a delimiter of the field scanner
// Both are written by read_line alone. mess keeps the text of the last failure through later
// successful reads, while iostat_err is replaced on every call.
std::string mess;
int iostat_err = 0;

std::string fit(const std::string& s, int width) {
  if (width <= 0) return s;
  std::string t = s.substr(0, static_cast<std::size_t>(width));
  t.resize(static_cast<std::size_t>(width), ' ');
  return t;
}

// TAB is no separator here, unlike in the field scanner: the readers built on next_number keep it
// inside the number, and read_fixed_field then rejects the text.
bool is_sep(char c) { return c == ' ' || c == ','; }

// The form [sign] digits [. digits] [exponent], read as in a fixed numeric field.
bool read_fixed_field(const std::string& s, double& value) {
  // The whole text is checked against the form first, and only a text that matches in full is
  // handed on for conversion.
  std::size_t i = 0, n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  // Digits on both sides of the point share one count, so "5." and ".5" pass while "." alone
  // fails.
  int digits = 0;
  while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n) {
    // The exponent may start with a letter, a sign or both, so "1.5+3" passes like "1.5E+3".
    // "1.5E" fails for want of exponent digits.
    if (std::strchr("EeDdQq", s[i])) ++i;
    else if (s[i] != '+' && s[i] != '-') return false;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    int exp_digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exp_digits;
    if (exp_digits == 0 || i != n) return false;
  }
  std::size_t pos = 0;
  return core::list_read_real(s, pos, value) == 0;
}

// Next number of text from 0-based start; last (1-based, relative to text) of its last character.
void next_number(const std::string& text, std::size_t start, double& value, int& last, int& error,
                 int& end) {
  value = 0.0;
  error = 0;
  end = 0;
  const std::size_t n = text.size();
  std::size_t b = start;
  while (b < n && is_sep(text[b])) ++b;
  if (b >= n) {
    end = 1;
    last = static_cast<int>(n);
    return;
  }
  std::size_t e = b;
  while (e < n && !is_sep(text[e])) ++e;
  // The 1-based position of the last character is also the 0-based index just past it, so a caller
  // can pass last back as the next start. In "1, 25" the first call gives 1 and the second, from
  // index 1, gives 5.
  last = static_cast<int>(e);
  // last is already set, so a caller can step over the long text. With at most 29 characters, the
  // point added below still fits the limit of 30.
  if (e - b > 29) {
    error = 1;
    return;
  }
  std::string num = text.substr(b, e - b);
  const char tail = num.back();
  const bool open_exponent = tail == 'E' || tail == 'D' || tail == 'e' || tail == 'd';
  // A text without a decimal point gets one (before its exponent letter, if any).
  if (num.find('.') == std::string::npos) {
    // "12" becomes "12." and "12E3" becomes "12.E3".
    const std::size_t ex = num.find_first_of("EeDdQq");
    if (ex == std::string::npos) num += '.';
    else num.insert(ex, ".");
  }
  // A number ending in its exponent letter is joined with the text after the separators: "1.5E 3"
  // reads as "1.5E3". If nothing follows, end is set, not error.
  if (open_exponent) {
    std::size_t b2 = e;
    while (b2 < n && is_sep(text[b2])) ++b2;
    if (b2 >= n) {
      end = 1;
      return;
    }
    std::size_t e2 = b2;
    while (e2 < n && !is_sep(text[e2])) ++e2;
    num += text.substr(b2, e2 - b2);
    last = static_cast<int>(e2);
  }
  if (num.size() > 30 || !read_fixed_field(num, value)) {
    value = 0.0;
    error = 1;
  }
}

// Fields of a line in order; calls take(k, text) for field k until it returns false.
template <class F>
int count_fields(const std::string& line, F take) {
  // The result counts the field that take refused, if there was one. A substring of length 0 marks
  // the end of the line.
  int pos = 1, len = 0, k = 0;
  std::string word;
  for (;;) {
    core::next_substring_p_p(line, kDelims, pos, word, len);
    if (len <= 0) return k;
    ++k;
    if (!take(k, word)) return k;
  }
}

}  // namespace

const std::string& read_line_message() { return mess; }
int read_line_iostat() { return iostat_err; }

int read_string_values(const std::string& line, int n, const std::vector<int>& field_numbers,
                       std::vector<double>& values, std::vector<bool>& missing) {
  return core::read_string_values(line, n, field_numbers, values, missing);
}

int read_string_free(const std::string& line, int n, const std::vector<int>& field_numbers,
                     std::vector<std::string>& words, int width, std::vector<bool>& missing) {
  return core::read_string_free(line, n, field_numbers, words, width, missing);
}

int read_line(int unit, int& n, std::vector<double>& values, std::vector<int>& conversion,
              std::vector<std::string>& words) {
  n = 0;
  std::string record;
  int eof = 0, status = 0;
  core::get_cps_eor(unit, record, eof, status);
  iostat_err = status;
  // A last line without a line end still counts as a record.
  if (status != 0 || record.empty()) {
    mess = "End of file";
    return -1;
  }
  // The first pass only counts, so that the arrays have their final size before the second pass
  // stores into them.
  n = count_fields(record, [](int, const std::string&) { return true; });
  if (n == 0) return 0;
  try {
    values.assign(static_cast<std::size_t>(n), 0.0);
    conversion.assign(static_cast<std::size_t>(n), 0);
    words.assign(static_cast<std::size_t>(n), std::string());
  } catch (const std::bad_alloc&) {
    mess = "Not able to allocate array";
    return 1;
  }
  count_fields(record, [&](int k, const std::string& text) {
    // The stored word is cut or padded to 80 characters, but the conversion below takes the uncut
    // text.
    words[k - 1] = fit(text, 80);
    core::cps_to_real(text, values[k - 1], conversion[k - 1]);
    return true;
  });
  return 0;
}

int read_line_values(const std::string& line, int n, std::vector<double>& values,
                     std::vector<bool>& missing) {
  if (static_cast<int>(values.size()) < std::max(n, 0)) values.resize(static_cast<std::size_t>(n));
  if (static_cast<int>(missing.size()) < std::max(n, 0)) missing.resize(static_cast<std::size_t>(n));
  // All n entries start as missing, so an early return leaves the unread ones marked.
  for (int i = 0; i < n; ++i) missing[i] = true;
  const std::string work = fit(line, 256);
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) {
    std::size_t b = start;
    while (b < work.size() && work[b] == ' ') ++b;
    const std::string rest = b < work.size() ? work.substr(b) : std::string();
    std::size_t pos = 0;
    double v = 0.0;
    if (rest.empty() || core::list_read_real(rest, pos, v) != 0) {
      for (int j = i; j < n; ++j) values[j] = 0.0;
      return i + 1;
    }
    values[i] = v;
    missing[i] = false;
    // The next search starts one past the separator that ends this number: for "7,8" sep is 1 and
    // start becomes 2.
    const std::size_t sep = rest.find_first_of(" ,");
    start = sep == std::string::npos ? work.size() : b + sep + 1;
  }
  return 0;
}

void rdlstr(const std::string& text, double& value, int& last_position, int& error, int& end) {
  next_number(text, 0, value, last_position, error, end);
}

int rdastr(const std::string& text, int n, std::vector<double>& values, std::vector<bool>& bad) {
  if (n <= 0) return 0;
  if (static_cast<int>(values.size()) < n) values.resize(static_cast<std::size_t>(n));
  if (static_cast<int>(bad.size()) < n) bad.resize(static_cast<std::size_t>(n));
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) {
    double v = 0.0;
    int last = 0, error = 0, end = 0;
    next_number(text, start, v, last, error, end);
    if (end != 0) {
      // Only values are cleared from here on; bad keeps its former entries, so the returned index
      // tells which numbers were read.
      for (int j = i; j < n; ++j) values[j] = 0.0;
      return i + 1;
    }
    // A malformed number does not stop the row: "1,x,3" gives 1, 0, 3 with only bad[1] set.
    values[i] = error ? 0.0 : v;
    bad[i] = error != 0;
    start = static_cast<std::size_t>(last);
  }
  return 0;
}

}  // namespace vexil::numlib
