// Unit factors, unit names by position, nice numbers, common messages and the
// free-form number texts of echo lines.
#include "basic/units_constants.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vexil::basic {
namespace {

// Names are matched exactly and by kind: case counts, trailing blanks are ignored but leading ones
// are not, and GHz is unknown as a length. An unknown name gives factor 0.0 with status 1, so a
// caller that skips the status multiplies by zero.
TEST(ConversionFactor, TableOfUnits) {
  struct Row {
    const char* kind;
    const char* unit;
    double factor;
    int status;
  };
  const Row rows[] = {
      {"length", "m", 1.0, 0},          {"length", "mm", 0.001, 0},
      {"length", "cm", 0.01, 0},        {"length", "km", 1000.0, 0},
      {"length", "in", 0.0254, 0},      {"length", "ft", 0.3048, 0},
      {"frequency", "Hz", 1.0, 0},      {"frequency", "kHz", 1.0e3, 0},
      {"frequency", "MHz", 1.0e6, 0},   {"frequency", "GHz", 1.0e9, 0},
      {"frequency", "THz", 1.0e12, 0},  {"conductivity", "S/m", 1.0, 0},
      {"voltage", "mV", 0.001, 0},      {"voltage", "V", 1.0, 0},
      {"voltage", "kV", 1000.0, 0},     {"length", "mm   ", 0.001, 0},
      {"length", "M", 0.0, 1},          {"length", "Mm", 0.0, 1},
      {"length", " mm", 0.0, 1},        {"frequency", "ghz", 0.0, 1},
      {"frequency", "GHZ", 0.0, 1},     {"angle", "deg", 0.0, 1},
      {"length", "GHz", 0.0, 1},        {"length", "", 0.0, 1},
  };
  for (const Row& row : rows) {
    // A start value that is neither 0 nor 1 shows that the status is written on success as well as
    // on failure.
    int status = -7;
    EXPECT_EQ(conversion_factor(row.kind, row.unit, status), row.factor)
        << row.kind << " '" << row.unit << "'";
    EXPECT_EQ(status, row.status) << row.kind << " '" << row.unit << "'";
  }
}

TEST(ConstantGetUnit, NamesByPositionAndEveryNameConverts) {
  std::string unit = "junk";
  int flag = -1;
  constant_get_unit("frequency", 5, unit, flag);
  EXPECT_EQ(unit, "THz");
  EXPECT_EQ(flag, 0);
  // Covers one position past the end, zero, a negative position and an unknown kind; positions
  // count from 1.
  for (auto [kind, position] : {std::pair{"frequency", 6}, {"length", 0}, {"time", 1},
                                {"conductivity", 2}, {"voltage", -1}}) {
    // Reset for each case, since a failed lookup must clear the text and not leave the previous
    // name in it.
    unit = "junk";
    constant_get_unit(kind, position, unit, flag);
    EXPECT_EQ(unit, "") << kind << " " << position;
    EXPECT_EQ(flag, 1) << kind << " " << position;
  }
  // The names by position and the factor table are one set of units.
  for (auto [kind, count] : {std::pair{"length", 6}, {"frequency", 5}, {"conductivity", 1},
                             {"voltage", 3}}) {
    // The counts are written out by hand, so a unit added to a kind is checked here only after its
    // count is raised.
    for (int position = 1; position <= count; ++position) {
      constant_get_unit(kind, position, unit, flag);
      ASSERT_EQ(flag, 0);
      int status = 1;
      // Unknown names give 0.0, so a positive factor proves that the name was found.
      EXPECT_GT(conversion_factor(kind, unit, status), 0.0) << kind << " " << unit;
      EXPECT_EQ(status, 0);
    }
  }
}

TEST(NiceNumber, TwoDigitsEndingInZeroOrFive) {
  const std::pair<double, double> rows[] = {
      {123.0, 100.0}, {130.0, 150.0}, {98.0, 100.0}, {0.0456, 0.045}, {1.0, 1.0},
      {0.0, 1.0},     {-5.0, 1.0},    {175.0, 200.0}, {72.0, 70.0},   {7.2, 7.0}, {7.4, 7.5},
  };
  // The leading figure goes to the nearest half: 123 is 1.23 and gives 1.0, hence 100; 175 is
  // 1.75, halfway, and goes up to 2.0, hence 200; 98 is 9.8 and carries over to 100. Zero and
  // negative sizes give 1. The tolerance is relative, so small values are held as tightly as large
  // ones.
  for (auto [x, expected] : rows) EXPECT_NEAR(nice_number(x), expected, 1e-12 * expected) << x;
}

// A plot size that overflowed reaches the rounding too: its exponent is never
// taken as an integer (the build with the undefined-behaviour checks stops
// there), and the values at the ends of the range round as all others.
TEST(NiceNumber, InfinityAndNaNAndTheEndsOfTheRange) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(nice_number(inf), inf);
  // Minus infinity takes the path of the other negative values, while plus infinity is passed
  // through.
  EXPECT_EQ(nice_number(-inf), 1.0);
  EXPECT_EQ(nice_number(std::numeric_limits<double>::quiet_NaN()), 1.0);
  EXPECT_EQ(nice_number(1.2e308), 1.0e308);
  EXPECT_EQ(nice_number(std::numeric_limits<double>::max()), inf);  // 2.0e308 is beyond the range
  // At the lower end 3.3 still goes to 3.5, so the power of ten must not be lost to underflow.
  EXPECT_DOUBLE_EQ(nice_number(3.3e-300), 3.5e-300);
}

TEST(DefaultMessage, CommonMessagesBecomeDefault) {
  for (const char* word : {"write", "get_channel", "set_channel", "set_comment", "get_comment",
                           "get_object_data", "list_foreign_attributes", "get_comment  "}) {
    // Trailing blanks do not hide a common message, but case does matter: "Write" below is not
    // "write".
    EXPECT_EQ(default_message(word), "default") << word;
  }
  // Other words come back whole: longer than eight characters too.
  for (const char* word : {"create", "set", "Write", "coor_sys_change_base", "get_coor_sys"}) {
    EXPECT_EQ(default_message(word), word);
  }
}

TEST(Constants, InitAndObscureNumber) {
  constant_init();
  EXPECT_EQ(sqr2, 1.4142135623730951);
  EXPECT_EQ(smallest_longreal_value, 2.2250738585072014e-308);
  EXPECT_TRUE(is_obscure_number(134787380000.0));
  // Doubles of this size lie about 0.000015 apart, so the offset of 0.0005 survives the addition.
  // The match therefore works with a tolerance, somewhere between 0.0005 and 0.01.
  EXPECT_TRUE(is_obscure_number(134787380000.0 + 0.0005));
  EXPECT_FALSE(is_obscure_number(134787380000.0 + 0.01));
  EXPECT_FALSE(is_obscure_number(0.0));
}

TEST(FreeFormText, RealsAndIntegers) {
  const std::pair<double, const char*> rows[] = {
      {0.3, "0.300000000000000"},
      {10.0, "10.0000000000000"},
      {300.0, "300.000000000000"},
      {0.001, "1.000000000000000E-003"},
      {0.0, "0.000000000000000E+000"},
      {-0.3, "-0.300000000000000"},
      {0.1, "0.100000000000000"},
      {1.0e15, "1.000000000000000E+015"},
      {2.5e-12, "2.500000000000000E-012"},
      {1.0e200, "1.000000000000000E+200"},
      {0.0299792458, "2.997924580000000E-002"},
  };
  // Fixed notation carries 15 significant digits, so the decimals shrink as the integer part
  // grows: 10 has 13 of them and 300 has 12. Values such as 0.0299792458, 1.0e15 and zero take the
  // exponent form, with a three-digit exponent.
  for (auto [v, text] : rows) EXPECT_EQ(free_real_text(v), text) << v;
  EXPECT_EQ(free_int_text(5), "5");
  EXPECT_EQ(free_int_text(-12), "-12");
}

}  // namespace
}  // namespace vexil::basic
