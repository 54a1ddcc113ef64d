/*
 * Compares the reports of the result output line by line with literal expected text, so blank
 * lines and column positions count as much as the words. An LsiCapture is made before the calls it
 * observes; result_lines then gives what went to the result output and term_text what went to the
 * terminal. The decibel helpers are checked on plain values without a capture. The file-error test
 * works on a real file, whose unit passes from kal_open_read to file_error_write.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/file_units.hpp"
#include "core/result_reports.hpp"
#include "lsi_capture.hpp"

using namespace vexil::core;
using vexil::test::LsiCapture;
using Lines = std::vector<std::string>;

TEST(ResultReports, MessLogAndIllegalMessageBlocks) {
  LsiCapture cap;
  mess_log("feed", "gaussian_beam", "get_field");
  // The label with its leading blank takes 20 characters, 19 of them within the 80 that are kept,
  // so 61 of the 100 n's remain.
  const std::string long_name(100, 'n');
  mess_log(long_name, "c", "m");
  illegal_message("feed", "gaussian_beam", "rotate");
  Lines r = cap.result_lines();
  const Lines expected = {
      " ", " ", "  *** Object name:  feed", "  *** Class name :  gaussian_beam",
      "  *** Message    :  get_field", " ",
      " ", " ", "  *** Object name:  " + std::string(80 - 19, 'n'), "  *** Class name :  c",
      "  *** Message    :  m", " ",
      " ", " ", "  Illegal message   : rotate", "  received by object: feed",
      "  of class          : gaussian_beam", " "};
  EXPECT_EQ(r, expected);
  EXPECT_EQ(r[8].size(), 81u);  // 80 characters after the leading blank
  // These two messages go to the result output alone, unlike file_error_write, which also writes
  // to the terminal.
  EXPECT_EQ(cap.term_text(), "");
}

TEST(ResultReports, DecibelHelpers) {
  struct Row { std::complex<double> v; double amp; double phase; double db; };
  // Amplitudes above 1e10 are held at 1e10 (200 dB) and their phase is given as 0: -2e10 on the
  // imaginary axis does not give -90. Small values are not cut off in the same way, as 1e-21 still
  // gives -420 dB.
  const Row rows[] = {
      {{3, 4}, 5, 53.13010235415598, 13.979400086720377},
      {{2e10, 0}, 1e10, 0, 200},
      {{0, -2e10}, 1e10, 0, 200},
      {{1e-21, 0}, 1e-21, 0, -420},
      {{-1, 0}, 1, 180, 0},
      {{0, 0}, 0, 0, -999.99},
  };
  for (const auto& r : rows) {
    // No row expects -1, so an output the helpers leave unset fails.
    double amp = -1, phase = -1, db = -1, phase2 = -1;
    vecto(r.v, amp, phase);
    dbdegr(r.v, db, phase2);
    // The tolerance is relative above 1 and absolute below, so for 1e-21 only the decibel check
    // tells the amplitude from zero.
    EXPECT_NEAR(amp, r.amp, 1e-9 * std::max(1.0, r.amp)) << r.v;
    EXPECT_NEAR(phase, r.phase, 1e-9) << r.v;
    EXPECT_NEAR(phase2, r.phase, 1e-9) << r.v;
    EXPECT_NEAR(db, r.db, 1e-9) << r.v;
  }
  // 20*log10(1e-50) would be -1000, just under the floor of -999.99; zero and negative arguments
  // give the floor too.
  EXPECT_DOUBLE_EQ(dblog(1e-50), -999.99);
  EXPECT_DOUBLE_EQ(dblog(1.0), 0.0);
  EXPECT_DOUBLE_EQ(dblog(10.0), 20.0);
  EXPECT_DOUBLE_EQ(dblog(-5.0), -999.99);
}

TEST(ResultReports, LinePlotScaleAndCells) {
  LsiCapture cap;
  const double peak = std::pow(10.0, 12.3 / 20);
  // The values run point by point, A before B within each point.
  std::vector<std::complex<double>> e = {
      {peak, 0}, {std::pow(10.0, -25.0 / 20), 0},            // point 1: A at peak, B at -25 dB
      {std::pow(10.0, -60.0 / 20), 0}, {0, std::pow(10.0, 5.0 / 20)},  // point 2
  };
  linepc(-10.0, 2.5, e, 1, 2, 40);
  Lines r = cap.result_lines();
  ASSERT_EQ(r.size(), 1u + 1 + 2 + 3 + 1 + 2 + 1 + 2);
  EXPECT_EQ(r[0], " ");
  // The 12.3 dB peak puts the top at 15, and the range of 40 puts the bottom at -25 and the middle
  // at -5. The last digits of the first two labels stand over cells 1 and 51.
  EXPECT_EQ(r[1], " " + std::string(7, ' ') + " -25" + std::string(46, ' ') + "  -5" +
                      std::string(46, ' ') + "  15 dB");
  auto cell = [&](const std::string& row, int c) { return row[1 + 7 + 2 + c]; };  // 1-based c
  // Point 1: A at 12.3 dB -> cell trunc(37.3/40*100+1) = 94; B at -25 dB -> cell 1.
  EXPECT_EQ(r[2].substr(0, 11), "   -10.00  ");
  EXPECT_EQ(cell(" " + r[2].substr(1), 94), 'A');
  EXPECT_EQ(cell(" " + r[2].substr(1), 1), 'B');
  EXPECT_EQ(cell(" " + r[2].substr(1), 51), '.');
  // Point 2: A at -60 dB clamps to cell 1; B at 5 dB -> cell 76.
  EXPECT_EQ(r[3].substr(0, 11), "    -7.50  ");
  EXPECT_EQ(cell(" " + r[3].substr(1), 1), 'A');
  EXPECT_EQ(cell(" " + r[3].substr(1), 76), 'B');
  EXPECT_EQ(r[7], " " + std::string(10, ' ') + "Amplitudes in dB" + std::string(5, ' ') +
                      "Phases in degrees");
  EXPECT_EQ(r[10], " " + std::string(13, ' ') + "A" + std::string(8, ' ') + "B" +
                       std::string(12, ' ') + "A" + std::string(8, ' ') + "B");
  EXPECT_EQ(r[11], "   -10.00   12.300  -25.000        0.00     0.00");
  // The table keeps the true -60 dB that the plot clamps to its left edge.
  EXPECT_EQ(r[12], "    -7.50  -60.000    5.000        0.00    90.00");
}

TEST(ResultReports, LinePlotTopForNegativePeak) {
  LsiCapture cap;
  std::vector<std::complex<double>> e = {{std::pow(10.0, -7.2 / 20), 0}, {0, 0}};
  linepc(0, 1, e, 1, 1, 30);
  Lines r = cap.result_lines();
  ASSERT_GE(r.size(), 2u);
  // A peak of -7.2 dB gives a top of 0, not the next multiple of five, -5.
  EXPECT_EQ(r[1], " " + std::string(7, ' ') + " -30" + std::string(46, ' ') + " -15" +
                      std::string(46, ' ') + "   0 dB");
}

TEST(ResultReports, FileErrorWriteListsTheLastLines) {
  namespace fs = std::filesystem;
  const fs::path data = fs::path(::testing::TempDir()) / ("h2_bad_" + std::to_string(::getpid()));
  {
    std::ofstream out(data);
    for (int k = 1; k <= 12; ++k) out << "line " << k << " " << std::string(100, 'z') << "\n";
  }
  struct Row { int n; Lines listed; };
  // The listing ends at line n and holds at most five lines: n = 10 gives 6 to 10, n = 2 gives 1
  // and 2. For n = 1 the line is named but nothing is listed, and for n = 0 no line is named.
  const Row rows[] = {{0, {}}, {1, {}}, {2, {"1", "2"}}, {10, {"6", "7", "8", "9", "10"}}};
  for (const auto& r : rows) {
    LsiCapture cap;
    int unit = -1, status = -1;
    // Opened anew for each row, because file_error_write closes the unit.
    kal_open_read(data.string(), "formatted", unit, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(file_error_write("READ_CUT", data.string(), unit, r.n), 1);
    EXPECT_FALSE(kal_unit_is_open(unit));
    EXPECT_TRUE(kal_lsi_fatal_issued());
    Lines res = cap.result_lines();
    Lines expected = {" ", " Error in reading the data file : " + data.string()};
    if (r.n > 0) expected.push_back("  Error found in line : " + std::to_string(r.n));
    if (r.n > 1) {
      expected.push_back("  Following lines are found in the file");
      expected.push_back("  Line_no");
    }
    for (const auto& k : r.listed) {
      std::string line = "line " + k + " " + std::string(100, 'z');
      expected.push_back("   " + k + " : " + line.substr(0, 80));
    }
    EXPECT_EQ(res, expected) << r.n;
    const std::string t = cap.term_text();
    EXPECT_NE(t.find("Error in reading the data file : " + data.string()), std::string::npos);
    EXPECT_NE(t.find("See the output file for more details"), std::string::npos);
    EXPECT_NE(t.find("Correct the data file name or contents"), std::string::npos);
  }
  {  // More lines asked for than the file holds: "File not to be read", listing stops.
    LsiCapture cap;
    int unit = -1, status = -1;
    kal_open_read(data.string(), "formatted", unit, status);
    ASSERT_EQ(status, 0);
    kal_lsi_fatal_remove();
    EXPECT_EQ(file_error_write("READ_CUT", data.string(), unit, 14), 1);
    Lines res = cap.result_lines();
    EXPECT_EQ(res.back().substr(0, 8), "   12 : ");
    EXPECT_EQ(res.size(), 2u + 3 + 3);  // lines 10..12 listed
  }
  fs::remove(data);
}
