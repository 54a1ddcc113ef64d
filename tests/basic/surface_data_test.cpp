// Tabulated surface data files: count lines, data-line selection, limits, the
// listing and the failure reports.
#include "basic/surface_data.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/lsi_capture.hpp"
#include "core/messages.hpp"

using vexil::basic::irregular_data;
using vexil::basic::irregular_data_read;
using vexil::test::LsiCapture;

namespace {

// Gives a test its own directory under the system temporary path, so that runs in separate
// processes and different tests never share a points.dat. The process id and the test name
// together make the directory name unique.
class SurfaceData : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("vexil_surface_data_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    // A failure provoked by a test leaves fatal state behind in the process. It is cleared here so
    // that the next test starts without it.
    vexil::core::kal_lsi_fatal_remove();
  }
  std::string write(const std::string& text) {
    const std::string name = (dir_ / "points.dat").string();
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before the name is handed to the reader. A second call in the same test
    // truncates and replaces the file, so read one record before writing the next.
    std::ofstream(name) << text;
    return name;
  }
  // The record of a file with a count on line 2 and data from line 3.
  irregular_data counted(const std::string& text) {
    irregular_data d;
    d.file_name = write(text);
    d.count_line = 2;
    d.count_field = 1;
    d.first_line = 3;
    return d;
  }
  std::filesystem::path dir_;
};

// The four z values all differ, so a single z entry is enough to tell which row was stored where.
const char* kFour =
    "surface samples\n"
    "4\n"
    "0.0 0.0 1.0\n"
    "1.0 0.0 1.5\n"
    "0.0 1.0 2.0\n"
    "1.0 1.0 2.5\n";

}  // namespace

TEST_F(SurfaceData, CountLineWithFourPointsAndAFifthLine) {
  {
    LsiCapture cap;
    irregular_data d = counted(kFour);
    int st = -1;
    irregular_data_read(d, false, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(d.n_points, 4);
    ASSERT_EQ(d.xyz.size(), 12u);
    // Points are packed as x, y, z in turn, so the z of the fourth point (index 3) is entry 3 * 3
    // + 2 = 11, the last of the twelve.
    EXPECT_EQ(d.xyz[3 * 3 + 2], 2.5);
    EXPECT_EQ(d.index.size(), 4u);
    const std::string result = cap.result_text();
    EXPECT_NE(result.find("Input of irregular tabulated data from data file named : " + d.file_name), std::string::npos);
    EXPECT_NE(result.find("   The file specified number of points are 4"), std::string::npos) << result;
    EXPECT_NE(result.find("   The file contains in total 4 points"), std::string::npos);
    EXPECT_NE(result.find("   The tabulated surface is defined in 4 points"), std::string::npos);
  }
  {
    // A fifth valid line: the file holds 5, the count line asks for 4.
    irregular_data d = counted(std::string(kFour) + "2.0 2.0 3.0\n");
    int st = -1;
    irregular_data_read(d, false, st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(d.n_points, 4);
    // The fourth line has x = 1.0 and the fifth has x = 2.0, so this shows that the surplus is
    // dropped from the end of the file and not from its start.
    EXPECT_EQ(d.xyz[3 * 3 + 0], 1.0);
  }
}

TEST_F(SurfaceData, NoCountLineCommentsAndCommas) {
  for (int count_line : {0, 1}) {
    irregular_data d;
    d.file_name = write(
        "x y z header\n"
        "0 0 1\n"
        "# a comment among the data\n"
        "\n"
        "1,0,1.5\n"
        "0\t1  2\n"
        "1, 1, 2.5, extra words\n");
    d.count_line = count_line;
    d.first_line = 1;
    int st = -1;
    irregular_data_read(d, false, st);
    ASSERT_EQ(st, 0) << count_line;
    EXPECT_EQ(d.n_points, 4);
    // Seven lines go in and four points come out. The header, the comment and the blank line are
    // skipped, commas, tabs and repeated blanks all separate fields, and words after the third
    // value are ignored.
    const std::vector<double> expected = {0, 0, 1, 1, 0, 1.5, 0, 1, 2, 1, 1, 2.5};
    EXPECT_EQ(d.xyz, expected);
  }
}

TEST_F(SurfaceData, QuasiRectangularCountLine) {
  const std::string body = "0 0 0\n1 0 0\n2 0 0\n0 1 0\n1 1 0\n2 1 1\n";
  {
    // The count line carries the number of points followed by NX and NY, and it is consistent here
    // because 2 * 3 = 6.
    irregular_data d = counted("grid\n6 2 3\n" + body);
    d.grid_type = "quasi_rectangular";
    int st = -1;
    irregular_data_read(d, false, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(d.n_points, 6);
    EXPECT_EQ(d.nx, 2);
    EXPECT_EQ(d.ny, 3);
  }
  {
    LsiCapture cap;
    // Here NX * NY = 4 while the line promises 6 points, so the input is refused even though the
    // six data lines are good.
    irregular_data d = counted("grid\n6 2 2\n" + body);
    d.grid_type = "quasi_rectangular";
    int st = -1;
    irregular_data_read(d, false, st);
    EXPECT_EQ(st, 1);
    EXPECT_NE(cap.term_text().find("Wrong values of NX and NY"), std::string::npos) << cap.term_text();
    EXPECT_EQ(d.nx, 2);  // the record keeps the counts it reached
    EXPECT_TRUE(d.xyz.empty());
  }
  {
    // NX NY beyond 32 bits: the product is checked without overflow.
    LsiCapture cap;
    // 65536 * 65536 is 2 to the power 32, which cut to 32 bits becomes 0 and would match the 0
    // given as the number of points. The refusal therefore depends on forming the product in a
    // wider type.
    irregular_data d = counted("grid\n0 65536 65536\n" + body);
    d.grid_type = "quasi_rectangular";
    int st = -1;
    irregular_data_read(d, false, st);
    EXPECT_EQ(st, 1);
    EXPECT_NE(cap.term_text().find("Wrong values of NX and NY"), std::string::npos);
  }
}

TEST_F(SurfaceData, FailuresAndTheirTexts) {
  // One failing input and the text fragments its report must contain. A number_of_points of 0
  // leaves the count to the file, while a nonzero value is a request that is checked against the
  // minimum of 3 and against the points present.
  struct Case {
    const char* what;
    std::string text;
    int number_of_points;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"number_of_points 2", "t\n10\n0 0 0\n1 0 0\n2 0 0\n3 0 0\n4 0 0\n5 0 0\n6 0 0\n7 0 0\n8 0 0\n9 0 0\n", 2,
       {" No input of tabulated data", "The number of xyz values must be 3 or larger", "The illegal value is 2",
        "Correct the data file"}},
      {"count larger than the file", "t\n7\n0 0 0\n1 0 0\n2 0 0\n", 0,
       {" No input of tabulated data", "The file specified number of points is larger than",
        "the actual points in the data file"}},
      {"empty count line", "t\n\n0 0 0\n", 0, {"Wrong line with number of sample values"}},
      {"words on the count line", "t\nmany\n0 0 0\n", 0, {"Wrong line with number of sample values"}},
      // The follow-up FATAL "File not read" is counted, not printed, after the first.
      {"file ends before the count line", "t\n", 0, {"End of file", "Error in reading the data file : "}},
      {"number_of_points beyond the file", kFour, 9,
       {" No input of tabulated data", "The specified number_of_points is larger than"}},
  };
  for (const Case& c : cases) {
    LsiCapture cap;
    irregular_data d = counted(c.text);
    d.number_of_points = c.number_of_points;
    int st = -1;
    irregular_data_read(d, false, st);
    EXPECT_EQ(st, 1) << c.what;
    // The three outputs are searched as one text, so a case need not say which of them carries its
    // message.
    const std::string term = cap.term_text() + cap.log_text() + cap.result_text();
    for (const std::string& e : c.expected) EXPECT_NE(term.find(e), std::string::npos) << c.what << ": " << e << "\n" << term;
    // Clears the fatal state inside the loop, because a FATAL that follows an earlier one is
    // counted but not printed and the next case would then find no text.
    vexil::core::kal_lsi_fatal_remove();
  }
  LsiCapture cap;
  irregular_data d;
  d.file_name = (dir_ / "absent.dat").string();
  int st = -1;
  irregular_data_read(d, false, st);
  EXPECT_EQ(st, 1);
  EXPECT_NE(cap.term_text().find("The tabulated file cannot be found"), std::string::npos);
}

TEST_F(SurfaceData, ListingInI6And3G14Form) {
  LsiCapture cap;
  irregular_data d;
  d.file_name = write("1 0.5 -2.25 7\n2 1234567.0 0.001 8\n3 0 3 9\n");
  // The columns are deliberately out of order: the first row, 1 0.5 -2.25 7, must give x = 0.5, y
  // = -2.25, z = 1 and index 7.
  d.x_field = 2;
  d.y_field = 3;
  d.z_field = 1;
  d.index_field = 4;
  int st = -1;
  irregular_data_read(d, true, st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(d.index, (std::vector<int>{7, 8, 9}));
  const auto lines = cap.result_lines();
  // The checks below count back from the end of the listing, so fewer than five lines would make
  // the unsigned subtraction wrap around.
  ASSERT_GE(lines.size(), 5u);
  const std::size_t n = lines.size();
  // Result-file lines carry a leading blank and lose trailing blanks.
  EXPECT_EQ(lines[n - 5], "  List of file input xyz-values");
  EXPECT_EQ(lines[n - 4], "      i      x             y             z            index");
  // Six significant digits are shown. Magnitudes from 0.1 up to a million print in fixed form,
  // while 1234567 and 0.001 in the next row fall outside that range and switch to an exponent.
  EXPECT_EQ(lines[n - 3], "      1  0.500000      -2.25000       1.00000             7");
  EXPECT_EQ(lines[n - 2], "      2  0.123457E+07  0.100000E-02   2.00000             8");
}
