// Fortran edit descriptors and list-directed reading.
#include "core/fortran_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vexil::core {
namespace {

struct Descriptor {
  char kind[3] = {0, 0, 0};  // "I", "F", "E", "ES", "G"
  int w = 0, d = 0, e = 0;
};

Descriptor parse_descriptor(const std::string& f) {
  Descriptor r;
  std::size_t i = 0;
  while (i < f.size() && std::isalpha(static_cast<unsigned char>(f[i])) && i < 2) {
    r.kind[i] = f[i];
    ++i;
  }
  r.w = std::atoi(f.c_str() + i);
  const std::size_t dot = f.find('.');
  if (dot != std::string::npos) r.d = std::atoi(f.c_str() + dot + 1);
  const std::size_t ex = f.find('E', 1);
  if (ex != std::string::npos && ex > dot && dot != std::string::npos) r.e = std::atoi(f.c_str() + ex + 1);
  return r;
}

std::string format_real(const Descriptor& f, double v) {
  const std::string k = f.kind;
  if (k == "F") return fmt_f(v, f.w, f.d);
  if (k == "E") return fmt_e(v, f.w, f.d, f.e);
  if (k == "ES") return fmt_es(v, f.w, f.d, f.e);
  if (k == "G") return fmt_g(v, f.w, f.d, f.e);
  return "?";
}

// Reference texts produced by a Fortran compiler for every descriptor/value pair.
TEST(FortranFormat, MatchesReferenceTable) {
  std::ifstream in(std::string(VEXIL_TEST_DATA) + "/core/data/fortran_format_cases.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    const std::size_t a = line.find('|');
    const std::size_t b = line.find('|', a + 1);
    ASSERT_NE(b, std::string::npos) << line;
    ASSERT_EQ(line.back(), '|') << line;
    const std::string fmt = line.substr(0, a);
    const std::string value = line.substr(a + 1, b - a - 1);
    const std::string expected = line.substr(b + 1, line.size() - b - 2);
    const Descriptor d = parse_descriptor(fmt);
    std::string got;
    if (std::string(d.kind) == "I") got = fmt_i(std::atoll(value.c_str()), d.w);
    else got = format_real(d, std::strtod(value.c_str(), nullptr));
    EXPECT_EQ(got, expected) << fmt << " of " << value;
    ++rows;
  }
  EXPECT_GT(rows, 600);
}

TEST(FortranFormat, WorkedCases) {
  struct Row { std::string got, expected; };
  const std::vector<Row> rows = {
      {fmt_e(1.0, 18, 10), "  0.1000000000E+01"},
      {fmt_e(-1.0, 18, 10), " -0.1000000000E+01"},
      {fmt_e(0.0, 18, 10), "  0.0000000000E+00"},
      {fmt_e(1e100, 18, 10), "  0.1000000000+101"},
      {fmt_e(1e-100, 18, 10), "  0.1000000000E-99"},
      {fmt_e(1e-101, 18, 10), "  0.1000000000-100"},
      {fmt_e(1e100, 18, 10, 2), "******************"},  // exponent needs three digits
      {fmt_e(1e100, 18, 10, 3), " 0.1000000000E+101"},
      {fmt_e(1.0, 5, 2), "*****"},
      {fmt_es(1234.5, 12, 4), "  1.2345E+03"},
      {fmt_es(1.5, 10, 0), "    2.E+00"},
      {fmt_es(-25.0, 10, 0), "   -2.E+01"},
      // Ew.0: no mantissa digit; "0." and the exponent of the value's decade.
      {fmt_e(1.5, 10, 0), "    0.E+01"},
      {fmt_e(12.5, 10, 0), "    0.E+02"},
      {fmt_e(-0.37, 10, 0), "   -0.E+00"},
      {fmt_e(0.0, 10, 0), "    0.E+00"},
      {fmt_e(1e-5, 5, 0), ".E-04"},  // the leading zero goes when the field is narrow
      {fmt_e(1e100, 10, 0), "    0.+101"},
      {fmt_e(1.5, 3, 0), "***"},
      // G0 and G0.d as a Fortran compiler writes them: minimal width, no trailing
      // blanks, 17 significant digits for G0, exponents of as many digits as needed.
      {fmt_g(12.5, 0, 0), "12.500000000000000"},
      {fmt_g(0.0, 0, 0), "0.0000000000000000"},
      {fmt_g(-0.37, 0, 0), "-0.37000000000000000"},
      {fmt_g(1e10, 0, 0), "10000000000.000000"},
      {fmt_g(0.05, 0, 0), "0.50000000000000003E-1"},
      {fmt_g(1e-5, 0, 0), "0.10000000000000001E-4"},
      {fmt_g(123456.789, 0, 0), "123456.78900000000"},
      {fmt_g(-1e100, 0, 0), "-0.10000000000000000E+101"},
      {fmt_g(12.5, 0, 5), "12.500"},
      {fmt_g(0.0, 0, 5), "0.0000"},
      {fmt_g(-0.37, 0, 5), "-0.37000"},
      {fmt_g(1e10, 0, 5), "0.10000E+11"},
      {fmt_g(0.05, 0, 5), "0.50000E-1"},
      {fmt_g(123456.789, 0, 5), "0.12346E+6"},
      {fmt_g(-1e100, 0, 5), "-0.10000E+101"},
      {fmt_g(1.0, 14, 6), "   1.00000    "},
      {fmt_g(1e7, 14, 6), "  0.100000E+08"},
      {fmt_g(0.0, 14, 6), "   0.00000    "},
      // 99999.95 is stored as 99999.94999...: six digits give 99999.9, so F10.1.
      {fmt_g(99999.95, 14, 6), "   99999.9    "},
      {fmt_g(99999.96, 14, 6), "   100000.    "},
      {fmt_f(0.25, 0, 3), ".250"},
      {fmt_f(3.14159, 10, 5), "   3.14159"},
      {fmt_f(-0.5, 5, 3), "-.500"},
      {fmt_f(-1.0, 5, 3), "*****"},
      {fmt_f(2.0, 4, 0), "  2."},
      {fmt_i(123456789, 12), "   123456789"},
      {fmt_i(-12345, 5), "*****"},
      {fmt_i(-7, 0), "-7"},
      // Counts: Iw while they fit, then in as many columns as they need.
      {fmt_count(999999, 6), "999999"},
      {fmt_count(21, 6), "    21"},
      {fmt_count(1000000, 6), "1000000"},
      {fmt_count(-1000, 4), "-1000"},
      {fmt_count(7, 0), "7"},
      {fmt_a("abc", 5), "  abc"},
      {fmt_a("abcdef", 3), "abc"},
      {fmt_e(std::numeric_limits<double>::infinity(), 18, 10), "          Infinity"},
      {fmt_e(-std::numeric_limits<double>::infinity(), 18, 10), "         -Infinity"},
      {fmt_f(std::nan(""), 6, 2), "   NaN"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, r.expected);
}

TEST(FortranFormat, AppendBuildsOneLine) {
  std::string line = "x";
  append_e(line, 1.0, 18, 10);
  append_i(line, 5, 5);
  append_e(line, -2.5, 18, 10);
  append_g(line, 0.5, 10, 3);
  EXPECT_EQ(line, "x  0.1000000000E+01    5 -0.2500000000E+01 0.500    ");
}

TEST(FortranFormat, ListDirectedReading) {
  struct Row { std::string text; int status; std::vector<double> values; };
  const std::vector<Row> rows = {
      {"1.0 2.5D3, -4e-2", 0, {1.0, 2500.0, -0.04}},
      {"  7 ,8,, 9 / 10 11", 0, {7, 8, 9}},          // null value skipped, slash ends
      {"3*1.5 2", 0, {1.5, 1.5, 1.5, 2}},
      {"0.1000000000+101 0.5-3", 0, {1e100, 0.5e-3}},  // E-less exponents as written by E format
      {"1.5q2\t-.5", 0, {150.0, -0.5}},
      {"", 0, {}},
      {"1.0 abc 2.0", 1, {1.0}},
      {"1.2.3", 1, {}},
      {"5e", 1, {}},
      {"1e999 -1d-999", 0, {HUGE_VAL, -0.0}},
      {"0." + std::string(300, '3'), 0, {1.0 / 3.0}},
  };
  for (const Row& r : rows) {
    std::vector<double> v;
    EXPECT_EQ(read_list_directed(r.text, v), r.status) << r.text;
    ASSERT_EQ(v.size(), r.values.size()) << r.text;
    for (std::size_t i = 0; i < v.size(); ++i) EXPECT_DOUBLE_EQ(v[i], r.values[i]) << r.text;
  }
}

TEST(FortranFormat, ListReadMovesPastEachValue) {
  const std::string text = " 12.5 mm, 3";
  std::size_t pos = 0;
  double v = 0;
  EXPECT_EQ(list_read_real(text, pos, v), 0);
  EXPECT_DOUBLE_EQ(v, 12.5);
  EXPECT_EQ(list_read_real(text, pos, v), 1);  // "mm" is not a number
  std::size_t p2 = 0;
  long long iv = 0;
  EXPECT_EQ(list_read_int("42,7/", p2, iv), 0);
  EXPECT_EQ(iv, 42);
  EXPECT_EQ(list_read_int("42,7/", p2, iv), 0);
  EXPECT_EQ(iv, 7);
  EXPECT_EQ(list_read_int("42,7/", p2, iv), -1);
  std::size_t p3 = 0;
  EXPECT_EQ(list_read_int("1.5", p3, iv), 1);
}

// Every E18.10 field written back and read again gives the value to 10 digits.
TEST(FortranFormat, WriteReadRoundTrip) {
  const double values[] = {1.0, -3.25e-7, 6.02214076e23, 1e-250, -9.87654321e150, 0.0};
  for (double x : values) {
    std::vector<double> v;
    ASSERT_EQ(read_list_directed(fmt_e(x, 18, 10), v), 0);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_NEAR(v[0], x, std::fabs(x) * 1e-10);
  }
}

// The E fast path against the general one, over values of every magnitude and
// values made to sit on or next to a rounding boundary of the printed digits.
TEST(FortranFormat, EFastPathMatchesGeneralPath) {
  struct Desc { int w, d, e; };
  const std::vector<Desc> main_forms = {{18, 10, 0}, {14, 6, 0}, {12, 5, 0}, {23, 15, 0}};
  // Narrow fields (leading zero dropped, asterisks), minimal width, other d, exponent widths.
  const std::vector<Desc> other_forms = {
      {16, 10, 0}, {15, 10, 0}, {13, 10, 0}, {10, 6, 0}, {9, 5, 0}, {5, 1, 0},  {3, 2, 0},
      {0, 10, 0},  {0, 1, 0},   {7, 1, 0},   {8, 2, 0},  {11, 3, 0}, {20, 16, 0}, {25, 17, 0},
      {30, 9, 0},  {6, 4, 0},   {18, 10, 2}, {18, 10, 3}, {40, 14, 0}, {22, 13, 0}, {19, 12, 0},
      {17, 11, 0}, {12, 7, 0},  {12, 8, 0},  {0, 15, 0}};
  std::mt19937_64 rng(20261221);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> values;
  values.reserve(2100000);
  const double specials[] = {0.0, -0.0, 1.0, -1.0, 0.5, 0.125, 0.375, 2.5, 1e100, 1e-100, 1e-101, 9.9999999999,
                             9.99999999995, 0.999999999995, std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
  for (double v : specials) values.push_back(v);
  for (int i = 0; i < 600000; ++i) {  // log-uniform magnitudes 1e-300 .. 1e300, both signs
    const double v = std::pow(10.0, -300.0 + 600.0 * unit(rng)) * (1.0 + unit(rng));
    values.push_back(i % 2 ? -v : v);
  }
  for (int i = 0; i < 300000; ++i) {  // the usual field magnitudes 1e-20 .. 1e20
    const double v = std::pow(10.0, -20.0 + 40.0 * unit(rng));
    values.push_back(i % 2 ? -v : v);
  }
  for (int i = 0; i < 300000; ++i) {  // any bit pattern: subnormals, NaN, infinities too
    const std::uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
  }
  for (int i = 0; i < 200000; ++i) {  // short binary fractions: exact decimal ties for small d
    const double v = std::ldexp(static_cast<double>(rng() % (1u << 24)), -static_cast<int>(rng() % 40));
    values.push_back(i % 2 ? -v : v);
  }
  char text[64];
  for (int i = 0; i < 200000; ++i) {  // d significant digits then a 5, and the doubles beside it
    const int d = 1 + static_cast<int>(rng() % 17);
    const int x = static_cast<int>(rng() % 640) - 320;
    std::string digits = std::to_string(1 + rng() % 9);
    for (int j = 1; j < d; ++j) digits += static_cast<char>('0' + rng() % 10);
    std::snprintf(text, sizeof text, "0.%s5e%d", digits.c_str(), x);
    const double v = std::strtod(text, nullptr);
    values.push_back(v);
    values.push_back(std::nextafter(v, 0.0));
    values.push_back(-std::nextafter(v, HUGE_VAL));
  }
  for (int i = 0; i < 100000; ++i) {  // runs of nines that carry into a new digit
    const int d = 1 + static_cast<int>(rng() % 16);
    const int x = static_cast<int>(rng() % 600) - 300;
    std::snprintf(text, sizeof text, "0.%s%de%d", std::string(static_cast<std::size_t>(d), '9').c_str(),
                  static_cast<int>(rng() % 10), x);
    const double v = std::strtod(text, nullptr);
    values.push_back(v);
    values.push_back(-std::nextafter(v, HUGE_VAL));
  }
  ASSERT_GE(values.size(), 2000000u);
  std::string fast, general;
  long long compared = 0;
  int mismatches = 0;
  auto check = [&](double v, const Desc& f) {
    fast.clear();
    general.clear();
    append_e(fast, v, f.w, f.d, f.e);
    append_e_reference(general, v, f.w, f.d, f.e);
    ++compared;
    if (fast != general && ++mismatches <= 20) {
      ADD_FAILURE() << "E" << f.w << "." << f.d << "E" << f.e << " of " << std::hexfloat << v << ": \"" << fast
                    << "\" instead of \"" << general << "\"";
    }
  };
  for (std::size_t i = 0; i < values.size(); ++i) {
    for (const Desc& f : main_forms) check(values[i], f);
    check(values[i], other_forms[i % other_forms.size()]);
  }
  EXPECT_EQ(mismatches, 0) << "of " << compared;
  // fmt_e takes the same path.
  EXPECT_EQ(fmt_e(-0.0, 18, 10), " -0.0000000000E+00");
  EXPECT_EQ(fmt_e(9.99999999996, 18, 10), "  0.1000000000E+02");
  EXPECT_EQ(fmt_e(0.125, 8, 2), "0.12E+00");  // the tie goes to the even digit
  EXPECT_EQ(fmt_e(-0.5, 7, 1), "-.5E+00");
}

}  // namespace
}  // namespace vexil::core
