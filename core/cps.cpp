// core/cps.cpp — text utilities on std::string.
#include "core/cps.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/file_units.hpp"
#include "core/fortran_format.hpp"

namespace vexil::core {
namespace {

bool valid_range(std::size_t len, int from, int to) {
  return from >= 1 && from <= to && static_cast<std::size_t>(to) <= len;
}

// Delimiter test of the token scanners: a character of the set, or TAB.
inline bool is_delim(char c, std::string_view delims) {
  return c == '\t' || delims.find(c) != std::string_view::npos;
}

// Common part of the four scanners. Returns false when there is no token
// (pos and len already set); otherwise the token is text[start, start+n).
bool scan_token(std::string_view text, std::string_view delims, int& pos, int& len,
                std::size_t& start, std::size_t& n) {
  const int L = static_cast<int>(text.size());
  if (pos < 1 || pos > L) {
    len = 0;
    pos = 0;
    return false;
  }
  std::size_t i = static_cast<std::size_t>(pos - 1);
  while (i < text.size() && is_delim(text[i], delims)) ++i;
  if (i >= text.size()) {
    len = 0;
    pos = L + 1;
    return false;
  }
  start = i;
  while (i < text.size() && !is_delim(text[i], delims)) ++i;
  n = i - start;
  pos = static_cast<int>(i) + 1;
  len = static_cast<int>(n);
  return true;
}

void scan_string(std::string_view text, std::string_view delims, int& pos, std::string& word,
                 int& len) {
  word.clear();
  std::size_t start = 0, n = 0;
  if (scan_token(text, delims, pos, len, start, n)) word.assign(text.substr(start, n));
}

void scan_fixed(std::string_view text, std::string_view delims, int& pos, std::string& word,
                int& len, int capacity) {
  if (capacity <= 0) return scan_string(text, delims, pos, word, len);
  const char fill = delims.empty() ? ' ' : delims[0];
  word.assign(static_cast<std::size_t>(capacity), fill);
  std::size_t start = 0, n = 0;
  if (!scan_token(text, delims, pos, len, start, n)) return;
  const std::size_t m = std::min(n, static_cast<std::size_t>(capacity));
  word.replace(0, m, text.substr(start, m));
  len = static_cast<int>(m);
}

// Integer overflow-safe reading of a whole literal of digits with optional sign.
bool read_int32(std::string_view s, int& value) {
  long long v = 0;
  std::size_t pos = 0;
  if (list_read_int(s, pos, v) != 0 || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

void cps_ass_cps_sub(std::string& s, const std::string& t, int from, int to) {
  if (valid_range(t.size(), from, to)) s.assign(t, static_cast<std::size_t>(from - 1),
                                                static_cast<std::size_t>(to - from + 1));
}

void chs_ass_cps(std::string& t, std::string_view s) {
  const std::size_t m = std::min(t.size(), s.size());
  std::fill(t.begin(), t.end(), ' ');
  t.replace(0, m, s.substr(0, m));
}

void chs_ass_cps_sub(std::string& t, const std::string& s, int from, int to) {
  if (!valid_range(s.size(), from, to)) return;
  chs_ass_cps(t, std::string_view(s).substr(static_cast<std::size_t>(from - 1),
                                            static_cast<std::size_t>(to - from + 1)));
}

int len_trim_cps(std::string_view s) {
  const std::size_t p = s.find_last_not_of(' ');
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

void concat_cps_cpssub(std::string& s, const std::string& t, int from, int to) {
  if (valid_range(t.size(), from, to))
    s.append(t, static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
}

bool cps_eq_chs(std::string_view s, std::string_view t) {
  return s.substr(0, static_cast<std::size_t>(len_trim_cps(s))) ==
         t.substr(0, static_cast<std::size_t>(len_trim_cps(t)));
}

int index_cps_chs(std::string_view s, std::string_view t, bool back) {
  if (s.empty() || t.empty()) return 0;
  const std::size_t p = back ? s.rfind(t) : s.find(t);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

int count_substring(std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return 0;
  int n = 0;
  for (std::size_t p = text.find(pattern); p != std::string_view::npos;
       p = text.find(pattern, p + pattern.size()))
    ++n;
  return n;
}

int nxtnbl(std::string_view t, int pos) {
  const int lt = len_trim_cps(t);
  if (pos < 1 || pos > lt) return 0;
  for (int i = pos; i <= lt; ++i)
    if (t[static_cast<std::size_t>(i - 1)] != ' ') return i;
  return 0;
}

void adjustl_cps(std::string& s) {
  const std::size_t p = s.find_first_not_of(' ');
  if (p == std::string::npos || p == 0) return;
  std::rotate(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(p), s.end());
}

void rmvlbl(std::string& t, int& count, int& status) {
  const std::size_t p = t.find_first_not_of(' ');
  status = 0;
  if (p == std::string::npos) {
    count = static_cast<int>(t.size());
    status = -1;
    return;
  }
  count = static_cast<int>(p);
  if (p > 0) std::rotate(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(p), t.end());
}

int rmvblnks_cps(std::string& s) {
  const auto it = std::stable_partition(s.begin(), s.end(), [](char c) { return c != ' '; });
  return static_cast<int>(it - s.begin());
}

void locase_cps(std::string& s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

void upcase_cps(std::string& s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void revstr(const std::string& source, std::string& target, int n) {
  if (n <= 0) return;
  const std::string src = source.substr(0, static_cast<std::size_t>(n));  // target may be source
  if (target.size() < src.size()) target.resize(src.size(), ' ');
  const int m = static_cast<int>(src.size());
  for (int i = 1; i <= m / 2; ++i) {
    target[static_cast<std::size_t>(i - 1)] = src[static_cast<std::size_t>(m - i)];
    target[static_cast<std::size_t>(m - i)] = src[static_cast<std::size_t>(i - 1)];
  }
}

void filstr(std::string& t, char c, int n) {
  const std::size_t m = std::min(t.size(), static_cast<std::size_t>(n > 0 ? n : 0));
  std::fill(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(m), c);
}

int intoch(long long v, std::string& t) {
  const int n = static_cast<int>(t.size());
  std::fill(t.begin(), t.end(), ' ');
  if (v == 0) {
    if (n < 1) return -1;
    t[0] = '0';
    return 1;
  }
  char digits[24];
  const int nd = std::snprintf(digits, sizeof digits, "%lld", v);
  if (nd > n) {
    std::printf("\n ***  FUNCTION INTOCH. Warning\n\n"
                "      Length of STRING too short to hold INTNUM\n"
                "      INTEGER number   :%12lld\n"
                "      Length of STRING :%12d\n\n"
                "      INTNUM was NOT converted\n",
                v, n);
    std::fill(t.begin(), t.end(), '-');
    return -1;
  }
  t.replace(0, static_cast<std::size_t>(nd), digits, static_cast<std::size_t>(nd));
  return nd;
}

int intoch(long long v, std::string& t, int n) {
  t.assign(static_cast<std::size_t>(n > 0 ? n : 0), ' ');
  return intoch(v, t);
}

std::string trim_right(std::string_view s) {
  return std::string(s.substr(0, static_cast<std::size_t>(len_trim_cps(s))));
}
std::string trim_left(std::string_view s) {
  const std::size_t p = s.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string() : std::string(s.substr(p));
}
std::string trim(std::string_view s) { return trim_left(trim_right(s)); }
void text_file_line(std::string& line, bool first_line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (first_line && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
}
std::string trim_blanks_tabs(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}
std::string fixed_text(std::string_view s, std::size_t n) {
  std::string r(s.substr(0, std::min(n, s.size())));
  r.resize(n, ' ');
  return r;
}
std::string to_lower(std::string_view s) {
  std::string r(s);
  locase_cps(r);
  return r;
}
std::string to_upper(std::string_view s) {
  std::string r(s);
  upcase_cps(r);
  return r;
}

std::string xml_escape(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      default: r += c;
    }
  }
  return r;
}

void next_substring_p_p(std::string_view text, std::string_view delims, int& pos,
                        std::string& word, int& len) {
  scan_string(text, delims, pos, word, len);
}
void next_substring_c_p(std::string_view text, std::string_view delims, int& pos,
                        std::string& word, int& len) {
  scan_string(text, delims, pos, word, len);
}
void next_substring_p_c(std::string_view text, std::string_view delims, int& pos,
                        std::string& word, int& len, int capacity) {
  scan_fixed(text, delims, pos, word, len, capacity);
}
void next_substring_c_c(std::string_view text, std::string_view delims, int& pos,
                        std::string& word, int& len, int capacity) {
  scan_fixed(text, delims, pos, word, len, capacity);
}

void chs_to_real(std::string_view t, double& value, int& status) {
  value = 0.0;
  status = -1;
  const std::size_t p = t.find_first_not_of(' ');
  if (p == std::string_view::npos) return;
  const char c = t[p];
  if (std::string_view("+-.1234567890").find(c) == std::string_view::npos) return;
  std::size_t pos = p;
  double v = 0.0;
  status = list_read_real(t, pos, v);
  if (status == 0) value = v;
}

void cps_to_real(std::string_view s, double& value, int& status) {
  chs_to_real(s.substr(0, std::min<std::size_t>(s.size(), 132)), value, status);
}

void cps_to_integer(std::string_view s, int& value, int& status) {
  std::size_t pos = 0;
  long long v = 0;
  if (list_read_int(s, pos, v) != 0 || v < INT_MIN || v > INT_MAX) {
    status = 1;
    return;
  }
  value = static_cast<int>(v);
  status = 0;
}

void ext_number(std::string_view s, int& kind, int& ivalue, double& rvalue) {
  kind = 0;
  ivalue = 0;
  rvalue = 0.0;
  int state = 1;
  bool real = false;
  for (std::size_t i = 0;; ++i) {
    // Character classes: 0 digit, 1 sign, 2 point, 3 exponent letter, 4 end, 5 other.
    int cls = 4;
    if (i < s.size()) {
      const char c = s[i];
      if (is_digit(c)) cls = 0;
      else if (c == '+' || c == '-') cls = 1;
      else if (c == '.') cls = 2;
      else if (c == 'e' || c == 'E' || c == 'd' || c == 'D') cls = 3;
      else cls = 5;
    }
    static constexpr int next[10][5] = {
        {0, 0, 0, 0, 0},          // unused
        {3, 2, 4, 0, 0},          // 1 start
        {3, 0, 4, 0, 0},          // 2 after leading sign
        {3, 0, 5, 6, -1},         // 3 integer digits (end: integer)
        {8, 0, 0, 0, 0},          // 4 point without digits before
        {8, 0, 0, 6, -2},         // 5 point after digits (end: real)
        {9, 7, 0, 0, 0},          // 6 after exponent letter
        {9, 0, 0, 0, 0},          // 7 after exponent sign
        {8, 0, 0, 6, -2},         // 8 fraction digits
        {9, 0, 0, 0, -2},         // 9 exponent digits
    };
    if (cls == 5) return;
    const int to = next[state][cls];
    if (to == 0) return;
    if (to < 0) {
      real = to == -2;
      break;
    }
    state = to;
  }
  if (!real) {
    if (read_int32(s, ivalue)) {
      kind = 1;
      return;
    }
    ivalue = 0;  // beyond 32 bits: read as a real
  }
  std::size_t pos = 0;
  double v = 0.0;
  // A number beyond the range of reals (1e400) is no number.
  if (list_read_real(s, pos, v) == 0 && std::isfinite(v)) {
    rvalue = v;
    kind = 2;
  }
}

void get_cps_eor(int unit, std::string& s, int& eof, int& status, int* length) {
  s.clear();
  eof = 0;
  if (length) *length = 0;
  const int rc = kal_read_line(unit, s);
  if (rc > 0) {
    status = rc;
    return;
  }
  if (rc < 0) eof = -1;
  status = 0;
  if (length) *length = static_cast<int>(s.size());
}

int put_cps(int unit, std::string_view s, std::string_view advance) {
  if (cps_eq_chs(advance, "ADVANCE")) return kal_write_line(unit, s);
  return kal_write_text(unit, s);
}

int put_cps_set(int unit, const Cps& s, std::string_view advance) {
  if (!s) return kPutCpsUnset;
  return put_cps(unit, std::string_view(*s), advance);
}

void coua(std::string_view t) {
  std::fputc(' ', stdout);
  std::fwrite(t.data(), 1, static_cast<std::size_t>(len_trim_cps(t)), stdout);
  std::fflush(stdout);
}

}  // namespace vexil::core
