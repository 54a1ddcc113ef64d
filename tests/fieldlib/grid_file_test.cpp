// Grid file body: exact layout with full and truncated rows, header copying on
// addition, add and subtract, header checks, and failures that keep the file.
#include "fieldlib/grid_file.hpp"

#include "fieldlib/field_file_support.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <complex>
#include <filesystem>
#include <functional>
#include <sstream>

namespace vexil::fieldlib {
namespace {

namespace fs = std::filesystem;
using cplx = std::complex<double>;

using test::FileSizeLimit;
using test::ValueFn;
using test::golden;
using test::lines_of;
using test::read_file;
using test::write_file;

// Partitions of a full grid, as (first, last) point numbers of a set.
partition_data full_partitions(int ny, int nx, const std::vector<std::pair<int, int>>& parts) {
  partition_data p;
  p.n_rows = ny;
  p.row_length = nx;
  p.n_partitions = static_cast<int>(parts.size());
  for (auto [first, last] : parts) {
    p.first_point.push_back(first);
    p.last_point.push_back(last);
    // Rows and indices count from 1. With nx = 3, point 5 gives row 4 / 3 + 1 = 2 and index 4 % 3
    // + 1 = 2.
    p.start_row.push_back((first - 1) / nx + 1);
    p.start_index.push_back((first - 1) % nx + 1);
    // The largest partition determines how many points run_body allocates in the record.
    p.max_points = std::max(p.max_points, last - first + 1);
  }
  return p;
}

// The truncated grid of the golden file: 5 rows of 4, rows 1, 2, 5 empty,
// row 3 keeps 1..4, row 4 keeps 2..3; partitions 1..3 and 4..6 (the second
// starts at index 4 of row 3).
truncation_data golden_truncation() { return {{1, 1, 1, 2, 3}, {0, 0, 4, 3, 2}}; }
// The truncation pairs hold the first and last kept index of a row, and an empty row has a last
// index below its first. Points are numbered through the kept ones: 1 to 4 lie in row 3, 5 and 6
// in row 4. The second partition therefore starts with the end of row 3 and continues in row 4.
partition_data golden_truncated_partitions() {
  partition_data p;
  p.n_rows = 5;
  p.row_length = 4;
  p.n_partitions = 2;
  p.first_point = {1, 4};
  p.last_point = {3, 6};
  p.start_row = {3, 3};
  p.start_index = {1, 4};
  p.max_points = 3;
  return p;
}

// Points 2 and 3 carry values of 1e-100 and about 1e-99, near the change from two to three
// exponent digits, so the golden file also pins how such numbers are written. The third component
// stays zero because the full grids store two components.
CVec3 golden_full_value(int s, int g) {
  return {cplx(s + 0.5 * g, -g), cplx(g == 2 ? 1e-100 : 0.001 * s, g == 3 ? 1e-99 * (s + 1) : g * 1e3),
          cplx()};
}
CVec3 golden_truncated_value(int, int g) {
  return {cplx(g, 0.5), cplx(-g, 0.25 * g), cplx(1.0 / g, -1.0)};
}

class GridFile : public test::ScratchFolderTest {
 protected:
  GridFile() : ScratchFolderTest("vexil_grid_") {}

  grid_io full_io(const std::string& file, int mode) const {
    grid_io io;
    // Mode 1 reads, mode 2 adds to an existing file and mode 3 writes a new one.
    io.mode = mode;
    io.file_name = (dir_ / file).string();
    io.x_start = -0.5;
    io.y_start = -0.25;
    io.x_end = 0.5;
    io.y_end = 0.25;
    io.nx = 3;
    io.ny = 2;
    io.polarisation = 3;
    io.pol_coor_flag = true;
    // Two frequencies with three beams give six sets, which is why the tests pass 6 to run(). The
    // beam centre lists below need one entry per beam.
    io.n_freq = 2;
    io.n_beams = 3;
    io.grid_type = 1;
    io.n_comp = 2;
    // With klimit 0 the rows are complete, so callers can pass empty truncation data.
    io.klimit = 0;
    io.summary_type = -100;
    io.beam_ix = {0, 1, 2};
    io.beam_iy = {0, -1, 3};
    if (mode != 2)
      io.header_text =
          "VERSION: KALMO-EM-FIELD-V0.1$Golden grid$   $$SOURCE_FIELD_NAME: feed$FREQUENCY_NAME: "
          "freq$FREQUENCY: 1.0E+10$POLARIZATION_COOR_SYS_NAME: pol_cs";
    return io;
  }

  grid_io truncated_io(const std::string& file, int mode) const {
    grid_io io;
    io.mode = mode;
    io.file_name = (dir_ / file).string();
    io.x_start = 0.0;
    io.y_start = -1.0;
    io.x_end = 3.0;
    io.y_end = 1.0;
    io.nx = 4;
    io.ny = 5;
    io.polarisation = 1;
    io.n_freq = 1;
    io.n_beams = 1;
    io.grid_type = 4;
    io.n_comp = 3;
    // With klimit 1 the row limits come from the truncation data, which must have one entry per
    // row.
    io.klimit = 1;
    io.summary_type = -100;
    io.beam_ix = {0};
    io.beam_iy = {0};
    return io;
  }

  int run(grid_io& io, partition_data& p, const truncation_data& t, int near_far,
          const ValueFn& value, int n_sets, std::vector<CVec3>* sums = nullptr) {
    // io and p are captured by reference because the calls of one run share them: the opening call
    // leaves its unit numbers in io, and the later calls go on with them.
    auto body = [&](int i_part, field_type& f, int& status) {
      field_lib_io_grid(i_part, p, t, io, f, status);
    };
    return test::run_body(body, p, near_far, value, n_sets, sums);
  }
};

TEST_F(GridFile, GoldenFullRowsTwoFrequenciesThreeBeams) {
  grid_io io = full_io("full.grd", 3);
  partition_data p = full_partitions(2, 3, {{1, 4}, {5, 6}});
  ASSERT_EQ(run(io, p, {}, 2, golden_full_value, 6), 0) << field_lib_io_error_mess();
  const std::string text = read_file(io.file_name);
  EXPECT_EQ(text, golden("grid_far_full.txt"));
  const auto lines = lines_of(text);
  // Four integers of 12 columns each: 2 * 3 = 6 sets, polarisation 3 with a minus sign because
  // pol_coor_flag is set, 2 components and grid type 1.
  EXPECT_EQ(lines[8], "           6          -3           2           1");
  EXPECT_EQ(lines[8].size(), 48u);
  // The dollars separate the pieces of the header text and must not reach the file.
  for (const auto& l : lines) EXPECT_EQ(l.find('$'), std::string::npos);
  // A unit of -1 means closed; the closing call must leave both that way.
  EXPECT_EQ(io.in_unit, -1);
  EXPECT_EQ(io.out_unit, -1);
}

TEST_F(GridFile, GoldenTruncatedRows) {
  grid_io io = truncated_io("trunc.grd", 3);
  partition_data p = golden_truncated_partitions();
  const truncation_data t = golden_truncation();
  // The first partition ends inside row 3, so this run covers a row that is written by two calls.
  ASSERT_EQ(run(io, p, t, 1, golden_truncated_value, 1), 0) << field_lib_io_error_mess();
  EXPECT_EQ(read_file(io.file_name), golden("grid_near_truncated.txt"));

  // The same file from one partition.
  grid_io io2 = truncated_io("trunc2.grd", 3);
  partition_data p2 = p;
  // The file must not depend on how the points are divided among the calls. Here row 3 is written
  // in one go.
  p2.n_partitions = 1;
  p2.first_point = {1};
  p2.last_point = {6};
  p2.start_row = {3};
  p2.start_index = {1};
  p2.max_points = 6;
  ASSERT_EQ(run(io2, p2, t, 1, golden_truncated_value, 1), 0);
  EXPECT_EQ(read_file(io2.file_name), golden("grid_near_truncated.txt"));

  // Reading it back in mode 1 gives the values.
  grid_io rd = truncated_io("trunc.grd", 1);
  // The calls are made directly because run_body would fill the record with its own values before
  // each one.
  field_type f;
  field_type_allocate(f, 3);
  f.near_far_flag = 1;
  int status = 0;
  field_lib_io_grid(0, p, t, rd, f, status);
  ASSERT_EQ(status, 0) << field_lib_io_error_mess();
  for (int ip = 1; ip <= 2; ++ip) {
    field_lib_io_grid(ip, p, t, rd, f, status);
    ASSERT_EQ(status, 0) << field_lib_io_error_mess();
    // The read sets the point count itself; nothing was assigned to it here.
    ASSERT_EQ(f.n_points, 3);
    for (int i = 0; i < 3; ++i) {
      // Element i of the record is point first_point + i, so partition 2 starts with the value of
      // point 4.
      const CVec3 v = golden_truncated_value(0, p.first_point[ip - 1] + i);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(std::abs(f.e[i][c] - v[c]), 0.0, 1e-10);
    }
  }
  field_lib_io_grid(3, p, t, rd, f, status);
  EXPECT_EQ(status, 0);
}

TEST_F(GridFile, HeaderPiecesBetweenDollars) {
  grid_io io = truncated_io("ab.grd", 3);
  io.klimit = 0;
  // A single point is enough, as just the header lines matter here.
  io.nx = 1;
  io.ny = 1;
  io.header_text = "A$$B";
  partition_data p = full_partitions(1, 1, {{1, 1}});
  ASSERT_EQ(run(io, p, {}, 2, golden_truncated_value, 1), 0);
  const auto lines = lines_of(read_file(io.file_name));
  ASSERT_GE(lines.size(), 3u);
  // The empty piece between the two dollars gives no line, so the marker follows directly as the
  // third line.
  EXPECT_EQ(lines[0], "A");
  EXPECT_EQ(lines[1], "B");
  EXPECT_EQ(lines[2], "++++");
}

TEST_F(GridFile, AddCopiesOldHeaderAndSubtractRestores) {
  const ValueFn a = [](int s, int g) { return CVec3{cplx(std::sin(g + s), g), cplx(1.0 / g, -s), cplx()}; };
  const ValueFn b = [](int s, int g) { return CVec3{cplx(0.5 * g, s), cplx(std::cos(g), 3.0), cplx()}; };
  // Mode 2 can just add, so subtraction is done by adding the negated values.
  const ValueFn minus_b = [&](int s, int g) {
    CVec3 v = b(s, g);
    for (auto& c : v) c = -c;
    return v;
  };
  grid_io io = full_io("sum.grd", 3);
  partition_data p = full_partitions(2, 3, {{1, 2}, {3, 6}});
  ASSERT_EQ(run(io, p, {}, 2, a, 6), 0);
  // An old header written by hand: indented, trailing blanks.
  std::string text = read_file(io.file_name);
  const std::string old_header = "VERSION: KALMO-EM-FIELD-V0.1\nGolden grid\n";
  // This makes sure that the replacement below hits the two header lines and nothing else.
  ASSERT_EQ(text.rfind(old_header, 0), 0u);
  text.replace(0, old_header.size(), "   VERSION: KALMO-EM-FIELD-V0.1   \n  Golden grid     \n");
  write_file(io.file_name, text);
  const std::string original = text;

  grid_io add = full_io("sum.grd", 2);
  // An addition must ignore the header text of the call and keep the one in the file.
  add.header_text = "NEW HEADER$SHOULD NOT BE WRITTEN";
  std::vector<CVec3> sums;
  ASSERT_EQ(run(add, p, {}, 2, b, 6, &sums), 0) << field_lib_io_error_mess();
  expect_no_leftovers();
  const std::string added = read_file(io.file_name);
  // The header is copied from the old file, with the blanks at both ends of its lines removed.
  const auto lines = lines_of(added);
  EXPECT_EQ(lines[0], "VERSION: KALMO-EM-FIELD-V0.1");
  EXPECT_EQ(lines[1], "Golden grid");
  EXPECT_EQ(added.find("NEW HEADER"), std::string::npos);
  // Six sets of six points. Point g of set s is at 6 s + g - 1, so point 3 of set 2 is element 14.
  ASSERT_EQ(sums.size(), 36u);
  for (int s = 0; s < 6; ++s)
    for (int g = 1; g <= 6; ++g)
      for (int c = 0; c < 2; ++c) {
        const cplx expect = a(s, g)[c] + b(s, g)[c];
        // The tolerance is relative for large values and absolute below 1, because the file stores
        // a limited number of digits.
        EXPECT_NEAR(std::abs(sums[6 * s + g - 1][c] - expect), 0.0, 1e-9 * std::max(1.0, std::abs(expect)));
      }

  grid_io sub = full_io("sum.grd", 2);
  ASSERT_EQ(run(sub, p, {}, 2, minus_b, 6), 0) << field_lib_io_error_mess();
  const auto back = lines_of(read_file(io.file_name));
  const auto orig = lines_of(original);
  ASSERT_EQ(back.size(), orig.size());
  // The first two lines have lost their extra blanks and are left out. The others are compared as
  // numbers, since adding and subtracting can change the last digits. Reading stops at the first
  // word that is not a number, so lines of text are not compared.
  for (std::size_t i = 2; i < orig.size(); ++i) {
    std::istringstream x(back[i]), y(orig[i]);
    double u, v;
    while (y >> v) {
      ASSERT_TRUE(static_cast<bool>(x >> u)) << "line " << i;
      EXPECT_NEAR(u, v, 1e-8 * std::max(1.0, std::fabs(v))) << "line " << i;
    }
  }
}

TEST_F(GridFile, AddChecksHeaderAndSetLines) {
  struct Row {
    // Each change makes one value of the call or of the partition data disagree with the stored
    // file.
    std::function<void(grid_io&, partition_data&)> change;
    std::string text;
  };
  const Row rows[] = {
      {[](grid_io& io, partition_data&) { io.polarisation = 2; }, "Inconsistent polarisation"},
      {[](grid_io& io, partition_data&) { io.pol_coor_flag = false; },
       "Inconsistent use of polarisation coordinate system"},
      {[](grid_io& io, partition_data&) { io.n_comp = 3; }, "Inconsistent near/far field information"},
      {[](grid_io& io, partition_data&) { io.grid_type = 2; }, "Inconsistent grid types"},
      {[](grid_io& io, partition_data&) { io.n_beams = 2; }, "Inconsistent number of beams"},
      {[](grid_io& io, partition_data&) { io.beam_iy[2] = 4; }, "Inconsistent beam centers"},
      {[](grid_io& io, partition_data&) { io.x_start += 2e-7; }, "Inconsistent start value for x"},
      {[](grid_io& io, partition_data&) { io.y_start -= 2e-7; }, "Inconsistent start value for y"},
      {[](grid_io& io, partition_data&) { io.x_end += 1.0; }, "Inconsistent end value for x"},
      {[](grid_io& io, partition_data&) { io.y_end = 0.0; }, "Inconsistent end value for y"},
      {[](grid_io&, partition_data& p) { p.row_length = 6; }, "Inconsistent number of points along first coordinate"},
      {[](grid_io&, partition_data& p) { p.n_rows = 1; }, "Inconsistent number of points along second coordinate"},
      {[](grid_io& io, partition_data&) { io.klimit = 1; }, "Inconsistent truncation type"},
  };
  grid_io io = full_io("check.grd", 3);
  partition_data p = full_partitions(2, 3, {{1, 6}});
  ASSERT_EQ(run(io, p, {}, 2, golden_full_value, 6), 0);
  const std::string original = read_file(io.file_name);
  // Both rows are complete here, so the row with klimit 1 is refused for its truncation type and
  // not for missing row limits.
  truncation_data t{{1, 1}, {3, 3}};
  for (std::size_t r = 0; r < std::size(rows); ++r) {
    grid_io add = full_io("check.grd", 2);
    // The change works on fresh copies, so one row of the table cannot influence the next.
    partition_data pa = p;
    rows[r].change(add, pa);
    EXPECT_EQ(run(add, pa, t, 2, golden_full_value, 6), 1) << "row " << r;
    EXPECT_EQ(field_lib_io_error_mess(), "Unexpected values in grid file: " + rows[r].text) << "row " << r;
    EXPECT_EQ(read_file(io.file_name), original) << "row " << r;
    // run_body makes no closing call after a failure, so the failing call must have closed the
    // unit itself.
    EXPECT_EQ(add.out_unit, -1);
    expect_no_leftovers();
  }
  // Limits off by less than 1e-7 are accepted.
  grid_io near_enough = full_io("check.grd", 2);
  // This shift is half the tolerance, while the 2e-7 used in the table is twice as large.
  near_enough.x_start += 5e-8;
  // Adding zeros is enough to show that the header is accepted.
  EXPECT_EQ(run(near_enough, p, {}, 2, [](int, int) { return CVec3{}; }, 6), 0)
      << field_lib_io_error_mess();
}

TEST_F(GridFile, AddChecksTruncationLines) {
  grid_io io = truncated_io("t.grd", 3);
  partition_data p = golden_truncated_partitions();
  const truncation_data t = golden_truncation();
  ASSERT_EQ(run(io, p, t, 1, golden_truncated_value, 1), 0);
  const std::string original = read_file(io.file_name);
  struct Row {
    truncation_data t;
    partition_data p;
    std::string text;
  };
  partition_data later = p;  // the first kept point moved to row 4: row 3 is not empty
  later.start_row = {4, 4};
  later.start_index = {1, 4};
  partition_data shorter = p;  // row 3 keeps 2..4
  // Row 3 now gives three points (indices 2 to 4) and row 4 two, five in total. The first
  // partition therefore ends with row 3, and the second starts at index 2 of row 4.
  shorter.last_point = {3, 5};
  shorter.start_row = {3, 4};
  shorter.start_index = {2, 2};
  const Row rows[] = {
      {{{1, 1, 2, 2, 3}, {0, 0, 4, 3, 2}}, shorter, "Inconsistent truncation data"},  // IS of row 3
      {{{1, 1, 1, 2, 3}, {0, 0, 4, 4, 2}}, p, "Inconsistent truncation data"},   // IN of row 4
      {{{1, 1, 1, 1, 3}, {0, 0, 4, 4, 2}}, later, "Inconsistent truncation type"},
  };
  for (const Row& r : rows) {
    grid_io add = truncated_io("t.grd", 2);
    partition_data pa = r.p;
    // The row limits and partitions of each case agree with each other; the mismatch is with the
    // stored file alone.
    EXPECT_EQ(run(add, pa, r.t, 1, golden_truncated_value, 1), 1);
    EXPECT_EQ(field_lib_io_error_mess(), "Unexpected values in grid file: " + r.text);
    EXPECT_EQ(read_file(io.file_name), original);
  }
  // A stored trailing row that is not empty.
  std::string text = original;
  // The file stores a start index and a count for a row, and an empty row as two zeros, although
  // the truncation data describes row 5 by the pair 3 and 2.
  const std::string tail = "           0           0\n";
  ASSERT_EQ(text.substr(text.size() - tail.size()), tail);
  // Row 5 now claims one point from index 3. The row comes after the last kept point, so reading
  // the six values alone would not notice it.
  text.replace(text.size() - tail.size(), tail.size(), "           3           1\n");
  write_file(io.file_name, text);
  grid_io add = truncated_io("t.grd", 2);
  EXPECT_EQ(run(add, p, t, 1, golden_truncated_value, 1), 1);
  EXPECT_EQ(field_lib_io_error_mess(), "Unexpected values in grid file: Inconsistent truncation data");
  EXPECT_EQ(read_file(io.file_name), text);
  expect_no_leftovers();
}

TEST_F(GridFile, FailedWritesAreReportedAndKeepTheOldFile) {
  grid_io io = full_io("big.grd", 3);
  // With 300 * 100 = 30000 points the file exceeds a million bytes, far above the limit of 300000,
  // so writing fails partway through the data.
  io.nx = 300;
  io.ny = 100;
  io.n_freq = 1;
  io.n_beams = 1;
  io.beam_ix = {0};
  io.beam_iy = {0};
  partition_data p = full_partitions(100, 300, {{1, 10000}, {10001, 30000}});
  const ValueFn v = [](int, int g) { return CVec3{cplx(g, 2), cplx(-g, 1), cplx()}; };
  ASSERT_EQ(run(io, p, {}, 2, v, 1), 0);
  const std::string original = read_file(io.file_name);
  ASSERT_GT(original.size(), 1000000u);

  // The limit starts after the original has been written completely.
  FileSizeLimit limit(300000);
  ASSERT_TRUE(limit.ok());
  grid_io add = io;
  add.mode = 2;
  const int add_status = run(add, p, {}, 2, v, 1);
  // The message and the reason are copied at once because the second run replaces them.
  const std::string add_error = field_lib_io_error_mess();
  const std::string add_reason = field_file::write_reason_line();
  grid_io fresh = io;
  fresh.file_name = (dir_ / "new.grd").string();
  const int new_status = run(fresh, p, {}, 2, v, 1);
  const std::string new_error = field_lib_io_error_mess();
  const std::string new_reason = field_file::write_reason_line();
  // The limit is lifted before the checks, so that the test program's own output cannot run into
  // it.
  limit.restore();

  const std::string too_large = std::string("Reason: ") + std::strerror(EFBIG);
  EXPECT_EQ(add_status, 1);
  EXPECT_EQ(add_error, "Error while writing to file: " + io.file_name);
  EXPECT_EQ(add_reason, too_large);
  // The failed addition must leave the old file byte for byte as it was, and no temporary file
  // beside it.
  EXPECT_EQ(read_file(io.file_name), original);
  EXPECT_EQ(new_status, 1);
  EXPECT_EQ(new_error, "Error while writing to file: " + fresh.file_name);
  EXPECT_EQ(new_reason, too_large);
  expect_no_leftovers();
}

TEST_F(GridFile, FailedFlushAtTheCloseOfAnAdditionKeepsTheFile) {
  // The sum fits the unit's buffer; only the flush at the close meets the size limit.
  grid_io io = full_io("small.grd", 3);
  partition_data p = full_partitions(2, 3, {{1, 6}});
  ASSERT_EQ(run(io, p, {}, 2, golden_full_value, 6), 0);
  const std::string original = read_file(io.file_name);
  // The limit is smaller than the header alone, yet the calls before the close succeed because
  // their output is still in the buffer.
  FileSizeLimit limit(100);
  ASSERT_TRUE(limit.ok());
  grid_io add = full_io("small.grd", 2);
  field_type f;
  field_type_allocate(f, 6);
  f.n_points = 6;
  // The calls are made one by one because run_body returns a single status and would not show
  // which call failed.
  int s0 = 0, close_status = 0;
  std::vector<int> part_status;
  field_lib_io_grid(0, p, {}, add, f, s0);
  for (int set = 0; set < 6; ++set) {
    int st = 0;
    field_lib_io_grid(1, p, {}, add, f, st);
    part_status.push_back(st);
  }
  // With one partition, part 2 is the closing call.
  field_lib_io_grid(2, p, {}, add, f, close_status);
  limit.restore();
  EXPECT_EQ(s0, 0);
  EXPECT_EQ(part_status, std::vector<int>(6, 0));
  // The closing call must report the failed flush and must not put an incomplete sum in place of
  // the old file.
  EXPECT_EQ(close_status, 1);
  EXPECT_EQ(field_lib_io_error_mess(), "Error while writing to file: " + io.file_name);
  EXPECT_EQ(field_file::write_reason_line(), std::string("Reason: ") + std::strerror(EFBIG));
  EXPECT_EQ(read_file(io.file_name), original);
  expect_no_leftovers();
}

TEST_F(GridFile, ReadHeaderFromFileAndMalformedFiles) {
  grid_io io = full_io("geo.grd", 3);
  partition_data p = full_partitions(2, 3, {{1, 6}});
  ASSERT_EQ(run(io, p, {}, 2, golden_full_value, 6), 0);
  // Just the mode and the file name are given. The other header values have to come from the file.
  grid_io rd;
  rd.mode = 1;
  rd.file_name = io.file_name;
  // The number of rows and the row length are left unset, as the opening call fills them in.
  partition_data pr;
  pr.n_partitions = 1;
  pr.first_point = {1};
  pr.last_point = {6};
  pr.start_row = {1};
  pr.start_index = {1};
  pr.max_points = 6;
  field_type f;
  field_type_allocate(f, 6);
  int status = 0;
  // The last argument makes the call take the header values from the file instead of checking them
  // against those in rd.
  field_lib_io_grid(0, pr, {}, rd, f, status, true);
  ASSERT_EQ(status, 0) << field_lib_io_error_mess();
  EXPECT_EQ(rd.polarisation, 3);
  EXPECT_TRUE(rd.pol_coor_flag);
  EXPECT_EQ(rd.n_comp, 2);
  EXPECT_EQ(rd.grid_type, 1);
  EXPECT_EQ(rd.n_freq, 2);
  EXPECT_EQ(rd.n_beams, 3);
  EXPECT_EQ(rd.beam_iy, (std::vector<int>{0, -1, 3}));
  EXPECT_EQ(rd.x_end, 0.5);
  EXPECT_EQ(pr.row_length, 3);
  EXPECT_EQ(pr.n_rows, 2);
  pr.n_rows = 2;
  field_lib_io_grid(1, pr, {}, rd, f, status);  // the limits are read again
  ASSERT_EQ(status, 0) << field_lib_io_error_mess();
  // Element 5 is point 6 of the first set with the value 3 - 6i. Both parts survive the decimal
  // text exactly, so no tolerance is needed.
  EXPECT_EQ(f.e[5][0], golden_full_value(0, 6)[0]);
  field_lib_io_grid(2, pr, {}, rd, f, status);

  // The cases fail one step later each time: no "++++" marker, a wrong number after it, no set
  // line at all, and a set line with a letter in place of an integer.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"VERSION\nno marker\n", "Unexpected end of grid file: "},
      {"++++\n 2\n", "Wrong format of grid file: "},
      {"++++\n 1\n", "Error while reading file: "},
      {"++++\n 1\n 6 x 2 1\n", "Wrong format of grid file: "},
  };
  for (const auto& [content, text] : bad) {
    write_file(dir_ / "bad.grd", content);
    // Mode 2 both reads and rewrites the file, so the malformed content must still be there after
    // the failure.
    grid_io b = full_io("bad.grd", 2);
    EXPECT_EQ(run(b, p, {}, 2, golden_full_value, 6), 1);
    EXPECT_EQ(field_lib_io_error_mess(), text + b.file_name);
    EXPECT_EQ(read_file(dir_ / "bad.grd"), content);
  }
  // An addition needs an existing file: a missing one is an error and is not created.
  grid_io missing = full_io("none.grd", 2);
  EXPECT_EQ(run(missing, p, {}, 2, golden_full_value, 6), 1);
  EXPECT_EQ(field_lib_io_error_mess(), "The file " + missing.file_name + " does not exist");
  expect_no_leftovers();
}

}  // namespace
}  // namespace vexil::fieldlib
