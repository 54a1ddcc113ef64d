// Cut file body: exact layout, partitions, addition and subtraction, checks of
// stored cuts, and that a failed addition never loses the file.
#include "fieldlib/cut_file.hpp"

#include "core/output_file_summary.hpp"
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
using test::OpenFileLimit;
using test::ValueFn;
using test::golden;
using test::lines_of;
using test::read_file;
using test::write_file;

// Partitions given as (first, last) global point numbers of a set.
partition_data make_partitions(int n_rows, int row_length,
                               const std::vector<std::pair<int, int>>& parts) {
  partition_data p;
  p.n_rows = n_rows;
  p.row_length = row_length;
  p.n_partitions = static_cast<int>(parts.size());
  p.capacity = p.n_partitions;
  for (auto [first, last] : parts) {
    p.first_point.push_back(first);
    p.last_point.push_back(last);
    p.start_row.push_back((first - 1) / row_length + 1);
    p.start_index.push_back((first - 1) % row_length + 1);
    p.max_points = std::max(p.max_points, last - first + 1);
  }
  return p;
}

// The values of the golden far-field file (set 0), point g from 1.
CVec3 golden_far(int, int g) {
  double re1 = g * 1.25, im1 = -g / 8.0, re2 = 1e-3 * g, im2 = -g * 1e5;
  if (g == 4) im2 = 5e-100;
  if (g == 5) im2 = 1e-99;
  if (g == 6) re1 = -1e100;
  if (g == 7) re2 = -123456.789;
  return {cplx(re1, im1), cplx(re2, im2), cplx(99, 99)};
}

CVec3 golden_near(int, int g) {
  return {cplx(g, -g), cplx(0.5 * g, std::pow(2.0, -g)), cplx(-3.0 * g, 1.0 / g)};
}

class CutFile : public test::ScratchFolderTest {
 protected:
  CutFile() : ScratchFolderTest("vexil_cut_") {}

  cut_io far_io(const std::string& file, int mode) const {
    cut_io io;
    io.mode = mode;
    io.file_name = (dir_ / file).string();
    io.comment = "Golden cut, far field    ";
    io.polarisation = 1;
    io.pol_coor_flag = true;
    io.cut_type = 1;
    io.summary_type = -100;
    io.start = -10.0;
    io.increment = 5.0;
    io.cut_angles = {0, 30, 60, 90, 120};
    return io;
  }

  // Open, every partition of every set, close. Returns the first failing status
  // (the calls stop there). sums receives the record's values after each partition.
  int run(cut_io& io, partition_data& p, int near_far, const ValueFn& value, int n_sets = 1,
          std::vector<CVec3>* sums = nullptr, int e_h = 1) {
    auto body = [&](int i_part, field_type& f, int& status) {
      field_lib_io_cut(i_part, p, io, f, status);
    };
    return test::run_body(body, p, near_far, value, n_sets, sums, e_h);
  }
};

TEST_F(CutFile, GoldenFarFieldWithPartitionsStartingMidCut) {
  // Partition 2 starts in the middle of cut 3 and ends with cut 5.
  cut_io io = far_io("far.cut", 3);
  partition_data p = make_partitions(5, 4, {{1, 10}, {11, 20}});
  ASSERT_EQ(run(io, p, 2, golden_far), 0);
  EXPECT_EQ(read_file(io.file_name), golden("cut_far_5x4.txt"));
  EXPECT_EQ(io.in_unit, -1);
  EXPECT_EQ(io.out_unit, -1);

  // The file does not show the partitioning.
  for (const auto& parts : std::vector<std::vector<std::pair<int, int>>>{
           {{1, 20}}, {{1, 3}, {4, 17}, {18, 20}}, {{1, 1}, {2, 2}, {3, 20}}}) {
    cut_io io2 = far_io("far2.cut", 3);
    partition_data p2 = make_partitions(5, 4, parts);
    ASSERT_EQ(run(io2, p2, 2, golden_far), 0);
    EXPECT_EQ(read_file(io2.file_name), golden("cut_far_5x4.txt"));
  }
}

TEST_F(CutFile, GoldenNearFieldAndBlankComment) {
  cut_io io = far_io("near.cut", 3);
  io.comment = "   ";
  io.polarisation = 2;
  io.pol_coor_flag = false;
  io.cut_type = 3;
  io.start = 0.0;
  io.increment = 0.25;
  io.cut_angles = {0, 45};
  partition_data p = make_partitions(2, 3, {{1, 2}, {3, 6}});
  ASSERT_EQ(run(io, p, 1, golden_near), 0);
  EXPECT_EQ(read_file(io.file_name), golden("cut_near_2x3.txt"));
}

TEST_F(CutFile, WideCountFromTenThousandPoints) {
  for (int n : {9999, 10000}) {
    cut_io io = far_io("wide.cut", 3);
    io.start = 0.0;
    io.increment = 1.0;
    io.cut_angles = {0.0};
    partition_data p = make_partitions(1, n, {{1, n}});
    ASSERT_EQ(run(io, p, 2, [](int, int) { return CVec3{}; }), 0);
    const std::vector<std::string> lines = lines_of(read_file(io.file_name));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(n + 2));
    const std::string count = n == 9999 ? " 9999" : "       10000";
    EXPECT_EQ(lines[1], "  0.0000000000E+00  0.1000000000E+01" + count +
                            "  0.0000000000E+00   -1    1    2");
  }
}

TEST_F(CutFile, TinyValuesWrittenAsZeroRecordKept) {
  cut_io io = far_io("tiny.cut", 3);
  io.cut_angles = {0.0};
  partition_data p = make_partitions(1, 1, {{1, 1}});
  field_type f;
  field_type_allocate(f, 1);
  f.n_points = 1;
  f.e[0] = {cplx(5e-100, -1e-99), cplx(-5e-100, 1e-99), cplx()};
  int status = 0;
  field_lib_io_cut(0, p, io, f, status);
  field_lib_io_cut(1, p, io, f, status);
  field_lib_io_cut(2, p, io, f, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(lines_of(read_file(io.file_name))[2],
            "  0.0000000000E+00 -0.1000000000E-98  0.0000000000E+00  0.1000000000E-98");
  EXPECT_EQ(f.e[0][0], cplx(5e-100, -1e-99));  // only the written copy is zeroed
}

// Parses every number of the point lines of a cut file (header lines skipped).
std::vector<double> point_numbers(const std::string& text, int per_cut) {
  std::vector<double> v;
  const auto lines = lines_of(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i % (per_cut + 2) < 2) continue;
    std::istringstream in(lines[i]);
    for (double x; in >> x;) v.push_back(x);
  }
  return v;
}

TEST_F(CutFile, AddThenSubtractRestoresTheFile) {
  const ValueFn a = [](int set, int g) {
    return CVec3{cplx(std::sin(g + set), 0.3 * g), cplx(-1.0 / g, std::cos(g)), cplx()};
  };
  const ValueFn b = [](int set, int g) {
    return CVec3{cplx(0.7 * g, -set - 1.0), cplx(std::exp(-g), 2.5), cplx()};
  };
  const ValueFn minus_b = [&](int set, int g) {
    CVec3 v = b(set, g);
    for (auto& c : v) c = -c;
    return v;
  };
  cut_io io = far_io("sum.cut", 3);
  partition_data p = make_partitions(5, 4, {{1, 7}, {8, 20}});
  ASSERT_EQ(run(io, p, 2, a, 2), 0);
  const std::string original = read_file(io.file_name);

  io.mode = 2;
  std::vector<CVec3> sums;
  ASSERT_EQ(run(io, p, 2, b, 2, &sums), 0) << field_lib_io_error_mess();
  expect_no_leftovers();
  const std::vector<double> stored = point_numbers(read_file(io.file_name), 4);
  ASSERT_EQ(stored.size(), 2u * 20 * 4);
  for (int set = 0; set < 2; ++set)
    for (int g = 1; g <= 20; ++g) {
      const CVec3 va = a(set, g), vb = b(set, g);
      const std::size_t k = 4 * (set * 20 + g - 1);
      for (int c = 0; c < 2; ++c) {
        const cplx sum = va[c] + vb[c];
        EXPECT_NEAR(stored[k + 2 * c], sum.real(), 1e-9 * std::max(1.0, std::abs(sum)));
        EXPECT_NEAR(stored[k + 2 * c + 1], sum.imag(), 1e-9 * std::max(1.0, std::abs(sum)));
        // The record holds the sum too.
        EXPECT_NEAR(std::abs(sums[set * 20 + g - 1][c] - sum), 0.0, 1e-9 * std::max(1.0, std::abs(sum)));
      }
    }

  ASSERT_EQ(run(io, p, 2, minus_b, 2), 0) << field_lib_io_error_mess();
  const std::vector<double> back = point_numbers(read_file(io.file_name), 4);
  const std::vector<double> orig = point_numbers(original, 4);
  ASSERT_EQ(back.size(), orig.size());
  // Within the 10 digits of the stored sum (the magnitude the rounding happened at).
  for (std::size_t i = 0; i < orig.size(); ++i)
    EXPECT_NEAR(back[i], orig[i], 1e-9 * std::max({1.0, std::fabs(stored[i]), std::fabs(orig[i])}))
        << i;
  expect_no_leftovers();
}

TEST_F(CutFile, AddChecksTheStoredHeader) {
  struct Row {
    std::function<void(cut_io&, partition_data&, int&)> change;
    std::string reason;
  };
  const Row rows[] = {
      {[](cut_io& io, partition_data&, int&) { io.polarisation = 2; }, "Inconsistent polarisation"},
      {[](cut_io& io, partition_data&, int&) { io.pol_coor_flag = false; },
       "Inconsistent use of polarisation coordinate system"},
      {[](cut_io&, partition_data&, int& nf) { nf = 1; }, "Inconsistent near/far field information"},
      {[](cut_io& io, partition_data&, int&) { io.cut_type = 2; }, "Inconsistent cut types"},
      {[](cut_io& io, partition_data&, int&) { io.start += 2e-7; }, "Inconsistent start values"},
      {[](cut_io&, partition_data& p, int&) { p.row_length = 5; }, "Inconsistent number of points"},
      {[](cut_io& io, partition_data&, int&) { io.increment -= 2e-7; }, "Inconsistent increment in cut"},
      {[](cut_io& io, partition_data&, int&) { io.cut_angles[0] = 1.0; }, "Inconsistent cut angles"},
      // Every cut is checked, not only the first one.
      {[](cut_io& io, partition_data&, int&) { io.cut_angles[2] = 61.0; }, "Inconsistent cut angles"},
      // The object unchanged: the stored cut 4 has another cut type (set below).
      {[](cut_io&, partition_data&, int&) {}, "Inconsistent cut types"},
  };
  cut_io io = far_io("check.cut", 3);
  partition_data p = make_partitions(5, 4, {{1, 10}, {11, 20}});
  ASSERT_EQ(run(io, p, 2, golden_far), 0);
  // Cut 4 of the stored file gets another cut type: only a check of every cut sees it.
  std::string text = read_file(io.file_name);
  const std::string h4 = "  0.9000000000E+02   -1    1    2";
  const auto at = text.find(h4);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, h4.size(), "  0.9000000000E+02   -1    2    2");
  write_file(io.file_name, text);

  for (std::size_t r = 0; r < std::size(rows); ++r) {
    cut_io add = far_io("check.cut", 2);
    partition_data pa = p;
    int near_far = 2;
    rows[r].change(add, pa, near_far);
    EXPECT_EQ(run(add, pa, near_far, golden_far), 1) << "row " << r;
    EXPECT_EQ(field_lib_io_error_mess(), "Cannot add/subtract cut : " + rows[r].reason) << "row " << r;
    EXPECT_EQ(read_file(io.file_name), text) << "row " << r;
    EXPECT_EQ(add.in_unit, -1);
    EXPECT_EQ(add.out_unit, -1);
    expect_no_leftovers();
  }
}

TEST_F(CutFile, StartWithinToleranceAndSixItemHeaders) {
  // A stored header without item 7 reads as two components; start off by 5e-8 passes.
  // A point line must hold its four values: one continued on the next line is refused.
  const std::string header = "old\n  0.5000000000E-07  0.1000000000E+01    2  0.0000000000E+00    1    1\n";
  const std::string continued = header + "  1.0 2.0 3.0 4.0\n  5.0, 6.0,\n 7.0 8.0\n";
  cut_io io;
  // Adds two points onto the stored text; the run's status.
  auto add_onto = [&](const std::string& stored) {
    write_file(dir_ / "six.cut", stored);
    io = far_io("six.cut", 2);
    io.pol_coor_flag = false;
    io.start = 0.0;
    io.increment = 1.0;
    io.cut_angles = {0.0};
    partition_data p = make_partitions(1, 2, {{1, 2}});
    return run(io, p, 2, [](int, int g) { return CVec3{cplx(g), cplx(0, g), cplx()}; });
  };
  EXPECT_EQ(add_onto(continued), 1);
  EXPECT_EQ(read_file(io.file_name), continued);
  ASSERT_EQ(add_onto(header + "  1.0 2.0 3.0 4.0\n  5.0, 6.0, 7.0 8.0\n"), 0) << field_lib_io_error_mess();
  const auto lines = lines_of(read_file(io.file_name));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "  0.0000000000E+00  0.1000000000E+01    2  0.0000000000E+00    1    1    2");
  EXPECT_EQ(lines[2], "  0.2000000000E+01  0.2000000000E+01  0.3000000000E+01  0.5000000000E+01");
  EXPECT_EQ(lines[3], "  0.7000000000E+01  0.6000000000E+01  0.7000000000E+01  0.1000000000E+02");
}

TEST_F(CutFile, FailedWritesAreReportedAndKeepTheOldFile) {
  // A file size limit makes the writes fail for real (EFBIG) once the limit is passed.
  cut_io io = far_io("big.cut", 3);
  io.cut_angles.assign(20, 0.0);
  for (int c = 0; c < 20; ++c) io.cut_angles[c] = 5.0 * c;
  partition_data p = make_partitions(20, 1000, {{1, 12000}, {12001, 20000}});
  const ValueFn v = [](int, int g) { return CVec3{cplx(g, 1), cplx(1, -g), cplx()}; };
  ASSERT_EQ(run(io, p, 2, v), 0);
  const std::string original = read_file(io.file_name);
  ASSERT_GT(original.size(), 1000000u);

  FileSizeLimit limit(200000);
  ASSERT_TRUE(limit.ok());

  cut_io add = far_io("big.cut", 2);
  add.cut_angles = io.cut_angles;
  const int add_status = run(add, p, 2, v);
  const std::string add_error = field_lib_io_error_mess();
  const std::string add_reason = field_file::write_reason_line();
  cut_io fresh = far_io("new.cut", 3);
  fresh.cut_angles = io.cut_angles;
  const int new_status = run(fresh, p, 2, v);
  const std::string new_error = field_lib_io_error_mess();
  const std::string new_reason = field_file::write_reason_line();

  limit.restore();

  // The reason is the system's for the limit, on a line of its own.
  const std::string too_large = std::string("Reason: ") + std::strerror(EFBIG);
  EXPECT_EQ(add_status, 1);
  EXPECT_EQ(add_error, "Error while writing to file: " + add.file_name);
  EXPECT_EQ(add_reason, too_large);
  EXPECT_EQ(read_file(io.file_name), original);  // the addition lost nothing
  EXPECT_EQ(new_status, 1);                       // a short new file is no success
  EXPECT_EQ(new_error, "Error while writing to file: " + fresh.file_name);
  EXPECT_EQ(new_reason, too_large);
  EXPECT_EQ(add.out_unit, -1);
  expect_no_leftovers();
  // The next file written has no failed write: no reason of the one before.
  ASSERT_EQ(run(fresh, p, 2, v), 0);
  EXPECT_EQ(field_file::write_reason_line(), "");
}

TEST_F(CutFile, FailedFlushAtTheCloseIsReported) {
  // The lines fit the unit's buffer; only the flush at the close meets the size limit.
  cut_io io = far_io("small.cut", 3);
  partition_data p = make_partitions(1, 2, {{1, 2}});
  field_type f;
  field_type_allocate(f, 2);
  f.n_points = 2;
  FileSizeLimit limit(100);
  ASSERT_TRUE(limit.ok());
  int s0 = 0, s1 = 0, s2 = 0;
  field_lib_io_cut(0, p, io, f, s0);
  field_lib_io_cut(1, p, io, f, s1);
  field_lib_io_cut(2, p, io, f, s2);
  limit.restore();
  EXPECT_EQ(s0, 0);
  EXPECT_EQ(s1, 0);
  EXPECT_EQ(s2, 1);
  EXPECT_EQ(field_lib_io_error_mess(), "Error while writing to file: " + io.file_name);
  EXPECT_EQ(field_file::write_reason_line(), std::string("Reason: ") + std::strerror(EFBIG));
  EXPECT_EQ(io.out_unit, -1);
}

TEST_F(CutFile, AddWithoutATemporaryFileKeepsTheFile) {
  cut_io io = far_io("ro.cut", 3);
  partition_data p = make_partitions(5, 4, {{1, 20}});
  ASSERT_EQ(run(io, p, 2, golden_far), 0);
  io.mode = 2;
  // The old file opens; the temporary file beside it cannot (as in a folder
  // without write permission, but binding root as well).
  OpenFileLimit limit(1);
  ASSERT_TRUE(limit.ok());
  const int status = run(io, p, 2, golden_far);
  limit.restore();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(field_lib_io_error_mess(), "Could not write to temporary file");
  EXPECT_EQ(read_file(io.file_name), golden("cut_far_5x4.txt"));
  expect_no_leftovers();
}

TEST_F(CutFile, AddInTheWorkingFolder) {
  const fs::path old_cwd = fs::current_path();
  fs::current_path(dir_);
  cut_io io = far_io("x", 3);
  io.file_name = "here.cut";
  partition_data p = make_partitions(5, 4, {{1, 20}});
  const int s1 = run(io, p, 2, golden_far);
  io.mode = 2;
  const int s2 = run(io, p, 2, [](int, int) { return CVec3{}; });
  const std::string text = read_file("here.cut");
  fs::current_path(old_cwd);
  EXPECT_EQ(s1, 0);
  EXPECT_EQ(s2, 0) << field_lib_io_error_mess();
  EXPECT_EQ(text, golden("cut_far_5x4.txt"));  // adding zeros changes nothing
  expect_no_leftovers();
}

TEST_F(CutFile, ReadModeAndFileGeometry) {
  cut_io io = far_io("read.cut", 3);
  io.cut_angles = {0, 30, 60};
  partition_data p = make_partitions(3, 4, {{1, 5}, {6, 12}});
  const ValueFn v = [](int set, int g) { return CVec3{cplx(g, set), cplx(-g, 0.5), cplx()}; };
  ASSERT_EQ(run(io, p, 2, v, 2), 0);

  // Geometry from the file.
  cut_io rd = far_io("read.cut", 1);
  rd.polarisation = 0;
  rd.cut_type = 0;
  rd.start = 0;
  rd.increment = 0;
  rd.cut_angles.clear();
  partition_data pr = p;
  pr.row_length = 0;
  field_type f;
  field_type_allocate(f, 12);
  f.near_far_flag = 2;
  int status = 0;
  field_lib_io_cut(0, pr, rd, f, status, true);
  ASSERT_EQ(status, 0) << field_lib_io_error_mess();
  EXPECT_EQ(rd.n_sets, 2);
  EXPECT_EQ(rd.cut_angles, (std::vector<double>{0, 30, 60}));
  EXPECT_EQ(pr.row_length, 4);
  EXPECT_EQ(rd.polarisation, 1);
  EXPECT_EQ(rd.cut_type, 1);
  EXPECT_EQ(rd.start, -10.0);
  EXPECT_EQ(rd.increment, 5.0);
  // Values of both sets.
  for (int set = 0; set < 2; ++set)
    for (int ip = 1; ip <= 2; ++ip) {
      field_lib_io_cut(ip, pr, rd, f, status);
      ASSERT_EQ(status, 0) << field_lib_io_error_mess();
      const int first = pr.first_point[ip - 1];
      EXPECT_EQ(f.n_points, pr.last_point[ip - 1] - first + 1);
      for (int i = 0; i < f.n_points; ++i) {
        EXPECT_EQ(f.e[i][0], cplx(first + i, set));
        EXPECT_EQ(f.e[i][1], cplx(-(first + i), 0.5));
      }
    }
  field_lib_io_cut(3, pr, rd, f, status);
  EXPECT_EQ(status, 0);

  // Angles that are not evenly spaced.
  cut_io odd = far_io("odd.cut", 3);
  odd.cut_angles = {0, 30, 70};
  ASSERT_EQ(run(odd, p, 2, v), 0);
  cut_io rd2 = far_io("odd.cut", 1);
  field_lib_io_cut(0, pr, rd2, f, status, true);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(field_lib_io_error_mess(), "Cuts not in equidistant points");
}

TEST_F(CutFile, MissingAndMalformedFiles) {
  partition_data p = make_partitions(1, 2, {{1, 2}});
  const ValueFn zero = [](int, int) { return CVec3{}; };
  cut_io io = far_io("none.cut", 2);
  EXPECT_EQ(run(io, p, 2, zero), 1);
  EXPECT_EQ(field_lib_io_error_mess(), "The file " + io.file_name + " does not exist");

  write_file(dir_ / "empty.cut", "");
  cut_io e = far_io("empty.cut", 2);
  EXPECT_EQ(run(e, p, 2, zero), 1);
  EXPECT_EQ(field_lib_io_error_mess(), "Unexpected end of cut file: " + e.file_name);

  write_file(dir_ / "hdr.cut", "comment\n 1.0 2.0 abc\n");
  cut_io h = far_io("hdr.cut", 2);
  EXPECT_EQ(run(h, p, 2, zero), 1);
  EXPECT_EQ(field_lib_io_error_mess(), "Wrong format of header in cut file: " + h.file_name);
  EXPECT_EQ(read_file(dir_ / "hdr.cut"), "comment\n 1.0 2.0 abc\n");

  const std::string short_file =
      "c\n 0.0 1.0 2 0.0 1 1 2\n 1 2 3 4\n";  // the second point is missing
  write_file(dir_ / "short.cut", short_file);
  cut_io s = far_io("short.cut", 2);
  s.pol_coor_flag = false;
  s.start = 0;
  s.increment = 1;
  s.cut_angles = {0};
  EXPECT_EQ(run(s, p, 2, zero), 1);
  EXPECT_EQ(field_lib_io_error_mess(), "Unexpected end of cut file: " + s.file_name);
  EXPECT_EQ(read_file(dir_ / "short.cut"), short_file);

  write_file(dir_ / "bad.cut", "c\n 0.0 1.0 2 0.0 1 1 2\n 1 2 x 4\n 1 2 3 4\n");
  s.file_name = (dir_ / "bad.cut").string();
  EXPECT_EQ(run(s, p, 2, zero), 1);
  EXPECT_EQ(field_lib_io_error_mess(), "Wrong format of cut file: " + s.file_name);
  expect_no_leftovers();

  cut_io w = far_io("x", 3);
  w.file_name = (dir_ / "no_such_folder" / "a.cut").string();
  EXPECT_EQ(run(w, p, 2, zero), 1);
  EXPECT_EQ(field_lib_io_error_mess(), "Path does not exist or file is write-protected.");
}

TEST_F(CutFile, SummaryEntriesNameTheCutFile) {
  int st = 0;
  const fs::path summary = dir_ / "summary.xml";
  core::init_custom_output_file_summary(summary.string(), st);
  cut_io io = far_io("listed.cut", 3);
  io.summary_type = core::ofs_cut_spherical;
  io.meta_data = "<Parameter Name=\"theta\" />$";
  partition_data p = make_partitions(5, 4, {{1, 20}});
  const int s1 = run(io, p, 2, golden_far);
  io.mode = 2;
  const int s2 = run(io, p, 2, golden_far);
  const std::string pending = core::output_file_summary_meta_data();
  core::disable_output_file_summary();
  EXPECT_EQ(s1, 0);
  EXPECT_EQ(s2, 0) << field_lib_io_error_mess();
  EXPECT_EQ(io.meta_data, "<Parameter Name=\"theta\" />$");  // lent, not taken
  EXPECT_TRUE(pending.empty());
  const std::string xml = read_file(summary);
  std::size_t entries = 0;
  for (auto at = xml.find(io.file_name); at != std::string::npos; at = xml.find(io.file_name, at + 1))
    ++entries;
  EXPECT_EQ(entries, 2u) << xml;
  EXPECT_EQ(xml.find("tmp_"), std::string::npos) << xml;
}

TEST(Equidistant, Cases) {
  EXPECT_TRUE(equidistant(0, {}));
  EXPECT_TRUE(equidistant(1, {5.0}));
  EXPECT_TRUE(equidistant(3, {0.0, 1.0, 2.0009}));
  EXPECT_FALSE(equidistant(3, {0.0, 1.0, 2.003}));
  EXPECT_FALSE(equidistant(4, {0.0, 1.2, 2.0, 3.0}));
  EXPECT_TRUE(equidistant(3, {2.0, 2.0, 2.0}));
}

}  // namespace
}  // namespace vexil::fieldlib
