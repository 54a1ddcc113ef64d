// Numbers picked from text lines.
#include "numlib/read_numbers.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/file_units.hpp"

using namespace vexil::numlib;

// Values come back in the order the fields are requested, so {3, 1} yields 300 before 1.5. Runs of
// separators count as one, which makes 2 the second field of "1,,2\t4". A failure status is a
// position, not an error class: 4 when field 4 of three is wanted, 2 when field 2 is not a number.
TEST(ReadStringValues, FieldsByNumber) {
  const struct {
    std::string line;
    std::vector<int> fields;
    int status;
    std::vector<double> values;
    std::vector<bool> missing;
  } rows[] = {
      {"  1.5, 2.5 ,3e2", {3, 1}, 0, {300, 1.5}, {false, false}},
      {"1 2 3", {4}, 4, {0}, {true}},
      {"1 abc 3", {2}, 2, {0}, {true}},
      {"1 2 3", {2, 2}, 3, {2, 0}, {false, true}},
      {"1 2 3", {0}, 1, {0}, {true}},
      {" , ,\t ", {1}, 1, {0}, {true}},
      {"1,,2\t4", {2, 3}, 0, {2, 4}, {false, false}},
      {"7 8", {1, -2}, 2, {7, 0}, {false, true}},
      {"1.0D2 x", {1}, 0, {100}, {false}},
  };
  for (const auto& r : rows) {
    std::vector<double> v;
    std::vector<bool> m;
    EXPECT_EQ(read_string_values(r.line, static_cast<int>(r.fields.size()), r.fields, v, m), r.status) << r.line;
    EXPECT_EQ(v, r.values) << r.line;
    EXPECT_EQ(m, r.missing) << r.line;
  }
  std::vector<double> v(2, 9.0);
  std::vector<bool> m(2, false);
  EXPECT_EQ(read_string_values("1 2", 0, {}, v, m), 1);
}

TEST(ReadStringFree, CopiesFieldTexts) {
  std::vector<std::string> words;
  std::vector<bool> missing;
  // Texts are fitted to the given width: "gamma" is cut to four characters here, and "y" is padded
  // with blanks to three below.
  EXPECT_EQ(read_string_free("alpha, beta\tgamma", 2, {3, 1}, words, 4, missing), 0);
  EXPECT_EQ(words, (std::vector<std::string>{"gamm", "alph"}));
  EXPECT_EQ(read_string_free("x y", 1, {2}, words, 3, missing), 0);
  EXPECT_EQ(words[0], "y  ");
}

TEST(ReadLine, RecordsOfAFile) {
  const std::string name = ::testing::TempDir() + "read_numbers_test.txt";
  {
    // The inner scope closes the stream, so the text is on disk before the unit opens it. The file
    // has four records: data, empty, blanks only, and an unterminated last line.
    std::ofstream f(name);
    f << "1.5  abc, 2e1\n\n  \n3";
  }
  int unit = 0, status = -1;
  vexil::core::kal_open_read(name, "FORMATTED", unit, status);
  ASSERT_EQ(status, 0);
  int n = -1;
  std::vector<double> values;
  std::vector<int> conv;
  std::vector<std::string> words;
  ASSERT_EQ(read_line(unit, n, values, conv, words), 0);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(values[0], 1.5);
  EXPECT_EQ(conv[0], 0);
  // A field that is no number is flagged in conv only; the call itself still returns 0.
  EXPECT_NE(conv[1], 0);
  EXPECT_EQ(values[2], 20.0);
  // Words are padded to 80 characters, here 3 + 77.
  EXPECT_EQ(words[1], "abc" + std::string(77, ' '));
  EXPECT_EQ(read_line(unit, n, values, conv, words), -1);  // empty record
  EXPECT_EQ(read_line_message(), "End of file");
  // The -1 for the empty record does not end the file: reading carries on with the next record.
  EXPECT_EQ(read_line(unit, n, values, conv, words), 0);  // blanks only: no field, arrays kept
  EXPECT_EQ(n, 0);
  EXPECT_EQ(values.size(), 3u);
  EXPECT_EQ(read_line(unit, n, values, conv, words), 0);  // last line without a line end
  EXPECT_EQ(n, 1);
  EXPECT_EQ(values[0], 3.0);
  EXPECT_EQ(read_line(unit, n, values, conv, words), -1);
  vexil::core::kal_close(unit);
  std::remove(name.c_str());
}

TEST(ReadLineValues, NumbersInARow) {
  std::vector<double> v;
  std::vector<bool> m;
  EXPECT_EQ(read_line_values("  1 2.5,-3", 3, v, m), 0);
  EXPECT_EQ(v, (std::vector<double>{1, 2.5, -3}));
  // Reading stops at the first bad field, so the valid 6 after it is also reported missing. The
  // status 2 is that field's position.
  EXPECT_EQ(read_line_values("4 x 6", 3, v, m), 2);
  EXPECT_EQ(v, (std::vector<double>{4, 0, 0}));
  EXPECT_EQ(m, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(read_line_values("4", 2, v, m), 2);
}

// The column last is the 1-based position where reading stopped, and -1 means it is not checked.
// In "1.5E +3 9" the blank inside the exponent is skipped, giving 1500 at position 7. A number of
// 29 characters is accepted, one of 30 is an error.
TEST(Rdlstr, NextNumberOfAText) {
  const struct { std::string text; double value; int last, error, end; } rows[] = {
      {"  ,, 42", 42, 7, 0, 0},
      {"15", 15, 2, 0, 0},
      {"1.5E +3 9", 1500, 7, 0, 0},
      {"2e, -1", 0.2, 6, 0, 0},
      {"1.5E", 0, -1, 0, 1},
      {"     ", 0, -1, 0, 1},
      {"12x4", 0, 4, 1, 0},
      {std::string(30, '1'), 0, 30, 1, 0},
      {std::string(29, '1'), 11111111111111111111111111111.0, 29, 0, 0},
  };
  for (const auto& r : rows) {
    double v = -1;
    int last = -1, error = -1, end = -1;
    rdlstr(r.text, v, last, error, end);
    EXPECT_DOUBLE_EQ(v, r.value) << r.text;
    if (r.last >= 0) {
      EXPECT_EQ(last, r.last) << r.text;
    }
    EXPECT_EQ(error, r.error) << r.text;
    EXPECT_EQ(end, r.end) << r.text;
  }
}

TEST(Rdastr, NumbersInARowWithBadOnes) {
  std::vector<double> v;
  std::vector<bool> bad;
  EXPECT_EQ(rdastr("1 2", 3, v, bad), 3);
  EXPECT_EQ(v, (std::vector<double>{1, 2, 0}));
  // Unlike read_line_values, a bad number does not stop the scan: it is stored as 0 and flagged, 5
  // and 6 still arrive, and the result stays 0. The earlier result 3 is the position at which the
  // text ran out.
  EXPECT_EQ(rdastr(std::string(30, '9') + " 5,6", 3, v, bad), 0);
  EXPECT_EQ(v, (std::vector<double>{0, 5, 6}));
  EXPECT_EQ(bad, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(rdastr("anything", 0, v, bad), 0);
}
