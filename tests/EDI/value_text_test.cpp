// Text forms of EDI values: print, scan (count > 0 and count 0) and the
// scannable length of a piece of value text, for every type.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "EDI/MultiIterator.hpp"
#include "EDI/Type.hpp"
#include "EDI/Variable.hpp"

namespace EDI {
namespace {

// A rank-1 variable of n elements of type t, its iterator over all of them.
struct Holder {
  Variable v;
  Holder(const Type* t, std::uint64_t n) {
    v.set_rank(1);
    // With rank 1 the offset equals the index, so values()[i] is element i.
    v.set_size(0, n, true);
    EXPECT_EQ(v.get_top_component(0).set_type(t), 0);
  }
  template <class T>
  T* values() { return static_cast<T*>(v.get_top_component(0).values()); }
  // Builds a new iterator on each call, so every scan starts again at element 0 and overwrites
  // what an earlier one stored. The result is the number of values read, or with count 0 the
  // number of characters used.
  std::size_t scan(const std::string& text, std::size_t count = 1000) {
    MultiIterator it(v, 0, nullptr);
    return v.get_top_component(0).get_type()->scan(text.data(), text.size(), it, count, 0);
  }
};

template <class T>
std::string printed(const Type* t, const T& value) {
  std::string out;
  // Prints exactly one value. The text begins with a space, which is why the expected strings in
  // this file do too.
  t->print(out, &value, 1);
  return out;
}

TEST(EdiText, IntegerScan) {
  Holder h(Type_int, 3);
  // A marker: it shows whether the scan wrote to the third element.
  h.values<std::int32_t>()[2] = 77;
  EXPECT_EQ(h.scan(" 1 2 3"), 3u);
  EXPECT_EQ(h.values<std::int32_t>()[2], 3);
  h.values<std::int32_t>()[2] = 77;
  EXPECT_EQ(h.scan(" 4 5 x"), 2u);
  EXPECT_EQ(h.values<std::int32_t>()[0], 4);
  EXPECT_EQ(h.values<std::int32_t>()[2], 77);  // left unchanged
  // strtol in base 0: hexadecimal and octal prefixes, signs.
  EXPECT_EQ(h.scan(" 0x10 010 -7"), 3u);
  EXPECT_EQ(h.values<std::int32_t>()[0], 16);
  EXPECT_EQ(h.values<std::int32_t>()[1], 8);
  EXPECT_EQ(h.values<std::int32_t>()[2], -7);
  // More values than positions: the rest is not read.
  EXPECT_EQ(h.scan(" 1 2 3 4 5"), 3u);
  // count limits the values read; count 0 reads one and tells the characters used.
  EXPECT_EQ(h.scan(" 9 8 7", 2), 2u);
  // Still 3 from the scan before, as the limit of 2 stopped ahead of the third value.
  EXPECT_EQ(h.values<std::int32_t>()[2], 3);
  // Two spaces and two digits make 4 characters. Without a readable value the result is 0, so a
  // caller can tell that nothing was consumed.
  EXPECT_EQ(h.scan("  42 1", 0), 4u);
  EXPECT_EQ(h.values<std::int32_t>()[0], 42);
  EXPECT_EQ(h.scan(" x", 0), 0u);
}

TEST(EdiText, BoolCharShortLong) {
  Holder b(Type_bool, 2);
  EXPECT_EQ(b.scan(" 0 5"), 2u);
  EXPECT_FALSE(b.values<bool>()[0]);
  // Any number other than 0 reads as true, but true is printed as 1, so the 5 does not survive a
  // round trip.
  EXPECT_TRUE(b.values<bool>()[1]);
  EXPECT_EQ(printed(Type_bool, true) + printed(Type_bool, false), " 1 0");

  // Characters go out as their integer code, which the scan reads back.
  struct Row { char c; const char* text; } rows[] = {{'A', " 65"}, {'7', " 55"}, {'\0', " 0"}, {static_cast<char>(-5), " -5"}};
  for (const Row& r : rows) {
    EXPECT_EQ(printed(Type_char, r.c), r.text);
    Holder c(Type_char, 1);
    EXPECT_EQ(c.scan(r.text), 1u);
    EXPECT_EQ(c.values<char>()[0], r.c);
  }
  Holder s(Type_short, 1);
  EXPECT_EQ(s.scan(" -32768"), 1u);
  EXPECT_EQ(s.values<std::int16_t>()[0], -32768);
  Holder l(Type_long, 2);
  EXPECT_EQ(l.scan(" 9223372036854775807 -9223372036854775807"), 2u);
  EXPECT_EQ(l.values<std::int64_t>()[0], INT64_MAX);
  EXPECT_EQ(printed(Type_long, std::int64_t(INT64_MIN)), " -9223372036854775808");
}

TEST(EdiText, FloatingForms) {
  struct Row { double v; const char* text; } doubles[] = {
      {0.1, " 0.1"}, {1e20, " 1e+20"}, {2.5, " 2.5"}, {-0.0, " -0"}, {1e15, " 1000000000000000"},
      {1e16, " 1e+16"}, {1e-4, " 0.0001"}, {1e-5, " 1e-05"}, {0.1 + 0.2, " 0.30000000000000004"}};
  // 0.1 + 0.2 needs 17 digits, because with 16 it would print as 0.3 and read back as a different
  // number. 0.1 stays short. Whole numbers change to the exponent form between 1e15 and 1e16.
  for (const Row& r : doubles) EXPECT_EQ(printed(Type_double, r.v), r.text);
  // A float is printed as the double of the same value, here with 16 digits, so the text shows
  // digits beyond the precision of float. They do no harm, since reading it back as float gives
  // the same number.
  EXPECT_EQ(printed(Type_float, 0.1f), " 0.1000000014901161");
  EXPECT_EQ(printed(Type_float, 1e20f), " 1.000000020040877e+20");
  EXPECT_EQ(printed(Type_complex, std::complex<float>(1.5f, -2.0f)), " 1.5 -2");
  EXPECT_EQ(printed(Type_dcomplex, std::complex<double>(0.5, 1e-300)), " 0.5 1e-300");
}

TEST(EdiText, HardValuesReadBackBitForBit) {
  const double hard[] = {1.0 / 3.0, 0.1 + 0.2, 5e-324, DBL_MAX, -0.0, 9007199254740991.0, DBL_MIN,
                         2.2250738585072009e-308, 1.7976931348623157e308, 123456789.123456789, -1e-310, M_PI};
  for (double x : hard) {
    Holder h(Type_double, 1);
    ASSERT_EQ(h.scan(printed(Type_double, x)), 1u);
    const double y = h.values<double>()[0];
    // Compares bytes because == takes -0.0 and 0.0 as equal and would miss a lost sign.
    EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << printed(Type_double, x);
  }
  const float hardf[] = {1.0f / 3.0f, 0.1f, FLT_MIN, FLT_MAX, 1e-45f, 16777215.0f, -0.0f, 3.4028234e38f};
  for (float x : hardf) {
    Holder h(Type_float, 1);
    ASSERT_EQ(h.scan(printed(Type_float, x)), 1u);
    const float y = h.values<float>()[0];
    EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << printed(Type_float, x);
  }
  Holder z(Type_dcomplex, 2);
  const std::complex<double> zs[2] = {{1.0 / 3.0, -DBL_MAX}, {5e-324, 0.1}};
  std::string text;
  Type_dcomplex->print(text, zs, 2);
  ASSERT_EQ(z.scan(text), 2u);
  EXPECT_EQ(std::memcmp(z.values<std::complex<double>>(), zs, sizeof zs), 0);
  // A complex value needs both parts.
  Holder zc(Type_complex, 2);
  // The 3 has no second part, so only one value counts and element 1 keeps the zero its buffer
  // started with.
  EXPECT_EQ(zc.scan(" 1 2 3"), 1u);
  EXPECT_EQ(zc.values<std::complex<float>>()[1], std::complex<float>(0, 0));
}

// A number is read whole however many characters it has (trailing zeros,
// leading zeros of a hexadecimal integer): it was cut after 127 characters and its rest read as the
// next value.
TEST(EdiText, LongNumbersReadWhole) {
  for (std::size_t n : {127u, 128u, 254u, 255u, 4096u, 20000u}) {
    SCOPED_TRACE(n);
    // The text is exactly n characters: "-0.25" is 5 long and n - 5 zeros follow. The integer
    // likewise has 2 + (n - 4) + 2. The lengths 127, 128, 254 and 255 lie around likely buffer
    // limits.
    const std::string real = "-0.25" + std::string(n - 5, '0');
    const std::string integer = "0x" + std::string(n - 4, '0') + "2a";  // base 0: 42
    Holder d(Type_double, 2);
    // The 7 after the long number is the real test: if the number were split, its remaining zeros
    // would land in the second element instead.
    EXPECT_EQ(d.scan(" " + real + " 7"), 2u);
    EXPECT_EQ(d.values<double>()[0], -0.25);
    EXPECT_EQ(d.values<double>()[1], 7.0);
    Holder z(Type_dcomplex, 2);
    EXPECT_EQ(z.scan(" " + real + " 1.5 3 " + real), 2u);
    EXPECT_EQ(z.values<std::complex<double>>()[0], std::complex<double>(-0.25, 1.5));
    EXPECT_EQ(z.values<std::complex<double>>()[1], std::complex<double>(3, -0.25));
    Holder i(Type_int, 2);
    EXPECT_EQ(i.scan(" " + integer + " 5"), 2u);
    EXPECT_EQ(i.values<std::int32_t>()[0], 42);
    EXPECT_EQ(i.values<std::int32_t>()[1], 5);
  }
}

TEST(EdiText, StringsKeepQuotesPercentAndZero) {
  // The length 3 has to be given, as a plain literal would end at the zero character.
  const std::string values[] = {"plain", "with \"quote\"", "100%41", "50%", std::string("a\0b", 3), "", "<&>",
                                "caf\xe9", "caf\xc3\xa9", "\x01\r\n\t", "\xed\xa0\x80"};
  for (const std::string& s : values) {
    const std::string text = printed(Type_string, s);
    EXPECT_EQ(text.substr(0, 2), " \"");
    EXPECT_EQ(text.back(), '"');
    // Only the two enclosing quotes may appear, because the scan takes the next quote as the end
    // of the string. Quotes inside are written as %22.
    EXPECT_EQ(std::count(text.begin(), text.end(), '"'), 2) << text;
    Holder h(Type_string, 1);
    ASSERT_EQ(h.scan(text), 1u) << text;
    EXPECT_EQ(h.values<std::string>()[0], s);
  }
  // The percent sign must be escaped too, as %25. Otherwise the text 100%41 would come back as
  // 100A.
  EXPECT_EQ(printed(Type_string, std::string("a\"b%c")), " \"a%22b%25c\"");
  // A lone byte E9 is not valid UTF-8 and is escaped, while the valid pair C3 A9 stays as it is.
  // The carriage return becomes %0D.
  EXPECT_EQ(printed(Type_string, std::string("caf\xe9 caf\xc3\xa9\r")), " \"caf%E9 caf\xc3\xa9%0D\"");
  Holder h(Type_string, 2);
  EXPECT_EQ(h.scan(" \"one\" \"two"), 1u);  // no closing quote: nothing more
  EXPECT_EQ(h.values<std::string>()[1], "");
}

TEST(EdiText, ScannableLength) {
  // Returned when no part of the text can be scanned yet.
  const std::size_t none = Type::npos;
  struct Row { const Type* t; const char* text; std::size_t len; } rows[] = {
      {Type_double, " 1.5 2.25 3.", 10}, {Type_double, " 1.5 2.25 3.\n", 13}, {Type_double, "12345", none},
      {Type_int, "\t1\r", 3}, {Type_complex, " 1 2 3", 5}, {Type_dcomplex, " 1 2 3 4 ", 9},
      {Type_dcomplex, " 1 2 3 4", 5}, {Type_dcomplex, " 1", none}, {Type_string, " \"a\" \"b\" ", none},
      {Type_void, "abc", 3}, {Type_aggregate, "  ", 2}};
  for (const Row& r : rows)
    EXPECT_EQ(r.t->find_token_len(r.text, std::strlen(r.text)), r.len) << r.t->get_name() << " [" << r.text << "]";
}

}  // namespace
}  // namespace EDI
