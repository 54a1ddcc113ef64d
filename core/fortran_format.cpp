// core/fortran_format.cpp — Fortran edit descriptors and list-directed reading.
// Each number is printed by snprintf into a stack buffer and then rearranged
// into the Fortran form, so appending allocates nothing beyond the output.
#include "core/fortran_format.hpp"

#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <limits>

namespace vexil::core {
namespace {

constexpr int kBuf = 512;  // largest number text built on the stack

void append_stars(std::string& out, int w) { out.append(static_cast<std::size_t>(w > 0 ? w : 1), '*'); }

// Right-adjusts text of length n in a field of w (w = 0: minimal); asterisks when too long.
void put_field(std::string& out, const char* text, int n, int w) {
  if (w <= 0) {
    out.append(text, static_cast<std::size_t>(n));
  } else if (n > w) {
    append_stars(out, w);
  } else {
    out.append(static_cast<std::size_t>(w - n), ' ');
    out.append(text, static_cast<std::size_t>(n));
  }
}

// Infinity and NaN as Fortran prints them.
void put_special(std::string& out, double v, int w) {
  if (std::isnan(v)) {
    if (w > 0 && w < 3) append_stars(out, w);
    else put_field(out, "NaN", 3, w);
    return;
  }
  const bool neg = v < 0;
  if (w <= 0 || w >= (neg ? 9 : 8)) put_field(out, neg ? "-Infinity" : "Infinity", neg ? 9 : 8, w);
  else if (w >= (neg ? 4 : 3)) put_field(out, neg ? "-Inf" : "Inf", neg ? 4 : 3, w);
  else append_stars(out, w);
}

// Writes the exponent part for exponent x into p; returns its length, or -1
// when it does not fit the requested exponent width e.
int put_exponent(char* p, int x, int e) {
  const int ax = x < 0 ? -x : x;
  const char sign = x < 0 ? '-' : '+';
  if (e > 0) {
    char digits[16];
    const int nd = std::snprintf(digits, sizeof digits, "%0*d", e, ax);
    if (nd > e) return -1;
    p[0] = 'E';
    p[1] = sign;
    std::memcpy(p + 2, digits, static_cast<std::size_t>(nd));
    return nd + 2;
  }
  if (ax <= 99) {
    p[0] = 'E';
    p[1] = sign;
    p[2] = static_cast<char>('0' + ax / 10);
    p[3] = static_cast<char>('0' + ax % 10);
    return 4;
  }
  if (ax <= 999) {
    p[0] = sign;
    p[1] = static_cast<char>('0' + ax / 100);
    p[2] = static_cast<char>('0' + (ax / 10) % 10);
    p[3] = static_cast<char>('0' + ax % 10);
    return 4;
  }
  return -1;
}

// Rounds |v| to nsig significant digits: digits into dig (nsig chars), returns
// the decimal exponent x of d.ddd x 10^x (0 for a zero value).
int sig_digits(double av, int nsig, char* dig) {
  char buf[256];
  const auto res = std::to_chars(buf, buf + sizeof buf - 1, av, std::chars_format::scientific, nsig - 1);
  *res.ptr = '\0';
  // buf: d[.ddd]e±xx
  int k = 0;
  const char* p = buf;
  while (*p && *p != 'e') {
    if (*p >= '0' && *p <= '9') dig[k++] = *p;
    ++p;
  }
  return *p == 'e' ? std::atoi(p + 1) : 0;
}

// E (scientific = false) or ES form.
void put_exp_form(std::string& out, double v, int w, int d, int e, bool scientific) {
  if (!std::isfinite(v)) return put_special(out, v, w);
  if (d < 0 || d > 200) return append_stars(out, w);
  if (d == 0 && !scientific) {
    // Ew.0: no digit of the mantissa, "0." and the exponent of the value's decade.
    const bool neg0 = std::signbit(v);
    const double a0 = std::fabs(v);
    char dig0[256];
    const int x0 = a0 == 0.0 ? 0 : sig_digits(a0, 15, dig0) + 1;
    char buf0[kBuf];
    int n0 = 0;
    if (neg0) buf0[n0++] = '-';
    buf0[n0++] = '0';
    buf0[n0++] = '.';
    const int ne0 = put_exponent(buf0 + n0, x0, e);
    if (ne0 < 0) return append_stars(out, w);
    n0 += ne0;
    if (w > 0 && n0 > w) {  // the leading zero is optional
      std::memmove(buf0 + (neg0 ? 1 : 0), buf0 + (neg0 ? 2 : 1),
                   static_cast<std::size_t>(n0 - (neg0 ? 2 : 1)));
      --n0;
    }
    return put_field(out, buf0, n0, w);
  }
  const bool neg = std::signbit(v);
  const double av = std::fabs(v);
  char dig[256];
  const int nsig = scientific ? d + 1 : d;
  int x = sig_digits(av, nsig, dig);
  if (av == 0.0) x = scientific ? 0 : -1;
  char buf[kBuf];
  int n = 0;
  if (neg) buf[n++] = '-';
  if (scientific) {
    buf[n++] = dig[0];
    buf[n++] = '.';
    std::memcpy(buf + n, dig + 1, static_cast<std::size_t>(d));
    n += d;
  } else {
    buf[n++] = '0';
    buf[n++] = '.';
    std::memcpy(buf + n, dig, static_cast<std::size_t>(d));
    n += d;
    x += 1;  // 0.ddd form
  }
  const int ne = put_exponent(buf + n, x, e);
  if (ne < 0) return append_stars(out, w);
  n += ne;
  if (w > 0 && n > w && !scientific) {
    // The leading zero is optional: drop it when the field is too narrow.
    const int zero_at = neg ? 1 : 0;
    std::memmove(buf + zero_at, buf + zero_at + 1, static_cast<std::size_t>(n - zero_at - 1));
    --n;
  }
  put_field(out, buf, n, w);
}

// Rounds |v| (finite, non-zero) to nsig <= 15 significant digits from its
// shortest round-trip text: dig gets nsig chars, x the exponent of d.ddd x 10^x.
// That text decides the rounding unless it ends in a 5 just past the kept
// digits (a possible tie) or v is subnormal (fewer than 53 bits, so the short
// text is not close enough); then returns false and the caller takes the exact path.
bool sig_digits_short(double av, int nsig, char* dig, int& x) {
  if (av < std::numeric_limits<double>::min()) return false;
  char buf[40];
  const char* end = std::to_chars(buf, buf + sizeof buf, av, std::chars_format::scientific).ptr;
  // buf: d[.ddd]e±xx with no trailing zeros
  char sd[24];
  int k = 0;
  const char* p = buf;
  sd[k++] = *p++;
  if (*p == '.')
    for (++p; *p != 'e'; ++p) sd[k++] = *p;
  const bool xneg = p[1] == '-';
  int ax = 0;
  for (p += 2; p < end; ++p) ax = ax * 10 + (*p - '0');
  x = xneg ? -ax : ax;
  if (k <= nsig) {
    // With at most 15 digits the padded text is the correctly rounded one.
    std::memcpy(dig, sd, static_cast<std::size_t>(k));
    std::memset(dig + k, '0', static_cast<std::size_t>(nsig - k));
    return true;
  }
  if (k == nsig + 1 && sd[nsig] == '5') return false;
  std::memcpy(dig, sd, static_cast<std::size_t>(nsig));
  if (sd[nsig] >= '5') {
    int i = nsig - 1;
    while (i >= 0 && dig[i] == '9') dig[i--] = '0';
    if (i < 0) {
      dig[0] = '1';
      ++x;
    } else {
      ++dig[i];
    }
  }
  return true;
}

// Rounds |v| (finite, non-zero) to nsig <= 15 significant digits by exact
// integer arithmetic, halves to even as to_chars does; works when |v| x 10^k
// (k = nsig - 1 - exponent, -38 <= k <= 22) is a ratio of 128-bit integers,
// i.e. for the usual magnitudes (about 1e-13 .. 1e38 at 10 digits). False otherwise.
bool sig_digits_exact(double av, int nsig, char* dig, int& x) {
  using u128 = unsigned __int128;
  static constexpr std::uint64_t kPow10[23] = {
      1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL, 100000000ULL,
      1000000000ULL, 10000000000ULL, 100000000000ULL, 1000000000000ULL, 10000000000000ULL,
      100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL, 100000000000000000ULL,
      1000000000000000000ULL, 10000000000000000000ULL, 0, 0, 0};
  std::uint64_t bits;
  std::memcpy(&bits, &av, sizeof bits);
  const int bexp = static_cast<int>(bits >> 52);
  if (bexp == 0) return false;  // subnormal
  const std::uint64_t m = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
  const int q = bexp - 1075;  // av = m * 2^q
  const int e2 = q + 52;
  // Estimate of the decimal exponent; corrected below when one off.
  int x0 = static_cast<int>(std::floor(e2 * 0.30102999566398120));
  const std::uint64_t top = kPow10[nsig];
  const int sh = q < 0 ? -q : 0;  // av = m / 2^sh when q < 0
  if (q > 74) return false;         // m * 2^q must stay below 2^127
  auto pow10 = [&](int k) { return k <= 19 ? u128(kPow10[k]) : u128(kPow10[19]) * kPow10[k - 19]; };
  for (int pass = 0; pass < 3; ++pass) {
    const int k = nsig - 1 - x0;
    if (k > 22 || k < -38) return false;
    // av x 10^k = num / den; den is 2^sh (a shift) when k >= 0.
    u128 whole, rem, den;
    bool halves_by_shift = false;
    if (k >= 0) {
      if (q >= 0 || sh > 126) return false;
      const u128 num = u128(m) * pow10(k);  // below 2^53 x 10^22 < 2^127
      whole = num >> sh;
      rem = num & ((u128(1) << sh) - 1);
      den = 0;
      halves_by_shift = true;
    } else {
      const u128 p10 = pow10(-k);
      u128 num = u128(m);
      if (q >= 0) {
        num <<= q;
        den = p10;
      } else {
        if (sh > 126 || (p10 >> (127 - sh)) != 0) return false;
        den = p10 << sh;
      }
      whole = num / den;
      rem = num % den;
    }
    if (whole >= top) {
      ++x0;
      continue;
    }
    if (whole < top / 10) {
      --x0;
      continue;
    }
    bool up;
    if (halves_by_shift) {
      const u128 half = u128(1) << (sh - 1);
      up = rem > half || (rem == half && (whole & 1));
    } else {
      const u128 twice = rem << 1;  // rem < den < 2^127
      up = twice > den || (twice == den && (whole & 1));
    }
    std::uint64_t n = static_cast<std::uint64_t>(whole) + (up ? 1 : 0);
    x = x0;
    if (n == top) {
      n /= 10;
      ++x;
    }
    for (int i = nsig - 1; i >= 0; --i) {
      dig[i] = static_cast<char>('0' + n % 10);
      n /= 10;
    }
    return true;
  }
  return false;
}

// Ew.d for the common field-file case (finite v, 1 <= d <= 15, no exponent
// width); false when v or the descriptor needs the general path.
bool put_e_fast(std::string& out, double v, int w, int d) {
  if (d < 1 || d > 15 || w < 0 || !std::isfinite(v)) return false;
  const double av = std::fabs(v);
  char t[40];
  char* dig = t + 3;  // t: -0.ddd then the exponent
  int x;
  if (av == 0.0) {
    std::memset(dig, '0', static_cast<std::size_t>(d));
    x = 0;
  } else {
    if (!sig_digits_exact(av, d, dig, x) && !sig_digits_short(av, d, dig, x)) return false;
    x += 1;  // 0.ddd form
  }
  t[0] = '-';
  t[1] = '0';
  t[2] = '.';
  char* p = dig + d;
  const int ax = x < 0 ? -x : x;
  const char sign = x < 0 ? '-' : '+';
  if (ax <= 99) {
    p[0] = 'E';
    p[1] = sign;
    p[2] = static_cast<char>('0' + ax / 10);
    p[3] = static_cast<char>('0' + ax % 10);
  } else {  // doubles never need more than three exponent digits
    p[0] = sign;
    p[1] = static_cast<char>('0' + ax / 100);
    p[2] = static_cast<char>('0' + (ax / 10) % 10);
    p[3] = static_cast<char>('0' + ax % 10);
  }
  const bool neg = std::signbit(v);
  const char* begin = neg ? t : t + 1;
  int n = static_cast<int>(p + 4 - begin);
  if (w > 0 && n > w) {
    // The leading zero is optional: drop it when the field is too narrow.
    if (neg) t[1] = '-';
    ++begin;
    --n;
  }
  put_field(out, begin, n, w);
  return true;
}

// F form of v with d decimals.
void put_f_form(std::string& out, double v, int w, int d) {
  if (!std::isfinite(v)) return put_special(out, v, w);
  if (d < 0) d = 0;
  const double av = std::fabs(v);
  // Integer part longer than any field we can hold: overflow.
  if (av >= 1e300 || d > 300) {
    if (w > 0) return append_stars(out, w);
  }
  char stack[kBuf];
  std::string heap;
  char* buf = stack;
  int cap = kBuf;
  const int need = (av >= 1.0 ? static_cast<int>(std::log10(av)) + 2 : 1) + d + 4;
  if (need > kBuf) {
    heap.resize(static_cast<std::size_t>(need) + 16);
    buf = heap.data();
    cap = need + 16;
  }
  int n = static_cast<int>(
      std::to_chars(buf, buf + cap - 1, v, std::chars_format::fixed, d).ptr - buf);
  if (d == 0) buf[n++] = '.';  // Fortran always writes the decimal point
  if (w <= 0 || n > w) {
    // Drop the optional leading zero of a value below one (always in F0.d).
    const int zero_at = buf[0] == '-' ? 1 : 0;
    if (buf[zero_at] == '0' && n > zero_at + 1 && buf[zero_at + 1] == '.') {
      std::memmove(buf + zero_at, buf + zero_at + 1, static_cast<std::size_t>(n - zero_at - 1));
      --n;
    }
  }
  put_field(out, buf, n, w);
}

// ---- list-directed input ------------------------------------------------------
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_sep(char c) { return is_blank(c) || c == ',' || c == '/'; }

// Skips blanks; then a comma (one) and blanks after it.
void skip_separator(std::string_view t, std::size_t& pos) {
  while (pos < t.size() && is_blank(t[pos])) ++pos;
  if (pos < t.size() && t[pos] == ',') {
    ++pos;
    while (pos < t.size() && is_blank(t[pos])) ++pos;
  }
}

// Parses one real constant text (no separators inside). Returns 0 or 1 (malformed).
int parse_real(std::string_view f, double& value) {
  char buf[512];
  std::size_t n = 0;
  std::size_t i = 0;
  auto put = [&](char c) { if (n + 1 < sizeof buf) buf[n++] = c; };
  if (i < f.size() && (f[i] == '+' || f[i] == '-')) put(f[i++]);
  std::size_t mant_digits = 0;
  while (i < f.size() && f[i] >= '0' && f[i] <= '9') { put(f[i++]); ++mant_digits; }
  if (i < f.size() && f[i] == '.') {
    put(f[i++]);
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') { put(f[i++]); ++mant_digits; }
  }
  if (mant_digits == 0) return 1;
  if (i < f.size()) {
    char c = f[i];
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D' || c == 'q' || c == 'Q') {
      ++i;
      put('e');
    } else if (c == '+' || c == '-') {
      put('e');  // bare signed exponent (0.1000000000+100)
    } else {
      return 1;
    }
    if (i < f.size() && (f[i] == '+' || f[i] == '-')) put(f[i++]);
    std::size_t exp_digits = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') { put(f[i++]); ++exp_digits; }
    if (exp_digits == 0) return 1;
  }
  if (i != f.size() || n + 1 >= sizeof buf) return 1;
  buf[n] = '\0';
  const char* first = buf[0] == '+' ? buf + 1 : buf;  // from_chars takes no plus sign
  double v = 0.0;
  const auto res = std::from_chars(first, buf + n, v, std::chars_format::general);
  if (res.ptr != buf + n) return 1;
  // Out of range: overflow gives infinity, underflow zero (as a Fortran read does).
  if (res.ec == std::errc::result_out_of_range) v = std::strtod(first, nullptr);
  value = v;
  return 0;
}

// Finds the next field: [start, end) of its text; returns -1 at end of list.
int next_field(std::string_view t, std::size_t& pos, std::size_t& start, std::size_t& end) {
  while (pos < t.size() && is_blank(t[pos])) ++pos;
  if (pos >= t.size() || t[pos] == '/') return -1;
  start = pos;
  while (pos < t.size() && !is_sep(t[pos])) ++pos;
  end = pos;
  return 0;
}

}  // namespace

// ---- output ------------------------------------------------------------------------
void append_i(std::string& out, long long v, int w) {
  char buf[32];
  const int n = std::snprintf(buf, sizeof buf, "%lld", v);
  put_field(out, buf, n, w);
}
void append_f(std::string& out, double v, int w, int d) { put_f_form(out, v, w, d); }
void append_e(std::string& out, double v, int w, int d, int e) {
  if (e == 0 && put_e_fast(out, v, w, d)) return;
  put_exp_form(out, v, w, d, e, false);
}
void append_e_reference(std::string& out, double v, int w, int d, int e) { put_exp_form(out, v, w, d, e, false); }
void append_es(std::string& out, double v, int w, int d, int e) { put_exp_form(out, v, w, d, e, true); }

// Digits of the exponent x written without leading zeros (at least one).
int exponent_digits(int x) {
  int n = 1;
  for (int a = x < 0 ? -x : x; a >= 10; a /= 10) ++n;
  return n;
}

void append_g(std::string& out, double v, int w, int d, int e) {
  if (!std::isfinite(v)) return put_special(out, v, w);
  if (w == 0) {
    // G0 and G0.d: the minimal width, no trailing blanks, and in the E form an
    // exponent of as many digits as it needs; G0 shows 17 significant digits,
    // enough to read every double back unchanged.
    const int digits = d > 0 ? d : 17;
    if (digits > 200) return append_stars(out, 1);
    const double av = std::fabs(v);
    char dig[256];
    int x = av == 0.0 ? 0 : sig_digits(av, digits, dig);
    const int k = av == 0.0 ? 1 : x + 1;
    if (k >= 0 && k <= digits) {
      const std::size_t at = out.size();
      put_f_form(out, v, 0, digits - k);
      const std::size_t point = at + (out[at] == '-' ? 1 : 0);
      if (point < out.size() && out[point] == '.') out.insert(point, 1, '0');  // 0.37, not .37
      return;
    }
    return put_exp_form(out, v, 0, digits, e > 0 ? e : exponent_digits(x + 1), false);
  }
  if (d <= 0 || d > 200) return put_exp_form(out, v, w, d, e, false);
  const double av = std::fabs(v);
  const int blanks = e > 0 ? e + 2 : 4;
  int k;  // digits before the point of the value rounded to d significant digits
  if (av == 0.0) {
    k = 1;  // zero prints as F(w-n).(d-1)
  } else {
    char dig[256];
    k = sig_digits(av, d, dig) + 1;
  }
  if (k < 0 || k > d) return put_exp_form(out, v, w, d, e, false);
  const int fw = w > 0 ? w - blanks : 0;
  if (w > 0 && fw <= 0) return append_stars(out, w);
  const std::size_t before = out.size();
  put_f_form(out, v, fw, d - k);
  if (w > 0 && out.size() - before == static_cast<std::size_t>(fw) && out[before] == '*') {
    out.resize(before);
    return append_stars(out, w);
  }
  out.append(static_cast<std::size_t>(blanks), ' ');
}

void append_a(std::string& out, std::string_view text, int w) {
  if (w <= 0) {
    out.append(text);
  } else if (static_cast<int>(text.size()) >= w) {
    out.append(text.substr(0, static_cast<std::size_t>(w)));
  } else {
    out.append(static_cast<std::size_t>(w) - text.size(), ' ');
    out.append(text);
  }
}

std::string fmt_i(long long v, int w) { std::string s; append_i(s, v, w); return s; }
std::string fmt_count(long long v, int w) {
  std::string s;
  append_i(s, v, w);
  if (w > 0 && s[0] == '*') {
    s.clear();
    append_i(s, v, 0);
  }
  return s;
}
std::string fmt_f(double v, int w, int d) { std::string s; append_f(s, v, w, d); return s; }
std::string fmt_e(double v, int w, int d, int e) { std::string s; append_e(s, v, w, d, e); return s; }
std::string fmt_es(double v, int w, int d, int e) { std::string s; append_es(s, v, w, d, e); return s; }
std::string fmt_g(double v, int w, int d, int e) { std::string s; append_g(s, v, w, d, e); return s; }
std::string fmt_a(std::string_view text, int w) { std::string s; append_a(s, text, w); return s; }

// ---- input -------------------------------------------------------------------------
int list_read_real(std::string_view text, std::size_t& pos, double& value) {
  std::size_t p = pos, start = 0, end = 0;
  if (next_field(text, p, start, end) != 0) {
    pos = p;
    return -1;
  }
  double v = 0.0;
  if (parse_real(text.substr(start, end - start), v) != 0) return 1;
  value = v;
  skip_separator(text, p);
  pos = p;
  return 0;
}

int list_read_int(std::string_view text, std::size_t& pos, long long& value) {
  std::size_t p = pos, start = 0, end = 0;
  if (next_field(text, p, start, end) != 0) {
    pos = p;
    return -1;
  }
  std::string_view f = text.substr(start, end - start);
  std::size_t i = 0;
  bool neg = false;
  if (i < f.size() && (f[i] == '+' || f[i] == '-')) neg = f[i++] == '-';
  if (i == f.size()) return 1;
  long long v = 0;
  for (; i < f.size(); ++i) {
    if (f[i] < '0' || f[i] > '9') return 1;
    if (v > (9223372036854775807LL - (f[i] - '0')) / 10) return 2;
    v = v * 10 + (f[i] - '0');
  }
  value = neg ? -v : v;
  skip_separator(text, p);
  pos = p;
  return 0;
}

int read_list_directed(const std::string& text, std::vector<double>& values) {
  values.clear();
  const std::string_view t(text);
  std::size_t pos = 0;
  while (true) {
    while (pos < t.size() && is_blank(t[pos])) ++pos;
    if (pos >= t.size() || t[pos] == '/') return 0;
    if (t[pos] == ',') {  // null value
      ++pos;
      continue;
    }
    std::size_t start = pos;
    while (pos < t.size() && !is_sep(t[pos])) ++pos;
    std::string_view f = t.substr(start, pos - start);
    long long repeat = 1;
    const std::size_t star = f.find('*');
    if (star != std::string_view::npos) {
      repeat = 0;
      for (std::size_t i = 0; i < star; ++i) {
        if (f[i] < '0' || f[i] > '9' || repeat > 100000000) return 1;
        repeat = repeat * 10 + (f[i] - '0');
      }
      if (star == 0 || repeat == 0) return 1;
      f = f.substr(star + 1);
    }
    if (!f.empty()) {
      double v = 0.0;
      if (parse_real(f, v) != 0) return 1;
      values.insert(values.end(), static_cast<std::size_t>(repeat), v);
    }
    skip_separator(t, pos);
  }
}

}  // namespace vexil::core
