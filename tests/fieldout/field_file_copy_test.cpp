// Scratch copies of stored cut and grid files: text, double and single
// binary forms, the fixed-column fallbacks, the shape checks with their
// texts, and nothing left open after a failure; copies of field records.
#include "fieldout/field_file_copy.hpp"

#include <gmock/gmock.h>
#include <unistd.h>

#include <complex>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "core/file_units.hpp"
#include "fieldout/field_storage_data.hpp"
#include "fieldout_support.hpp"

namespace vexil::fieldout::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using C = std::complex<double>;
using CF = std::complex<float>;

// Tests write small stored files into a folder of this process, run a copy, and compare the
// scratch file behind `unit_` with bytes built by hand. `TearDown` closes `unit_` when it is not
// negative, so a test that closes the unit itself, or puts a made-up number in it, must set it
// back to -1 first.
class FieldFileCopy : public FieldoutTest {
 protected:
  void SetUp() override {
    FieldoutTest::SetUp();
    dir_ = fs::temp_directory_path() / ("vexil_file_copy_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (unit_ >= 0) core::kal_close(unit_);
    fs::remove_all(dir_);
    FieldoutTest::TearDown();
  }
  std::string file(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before the copy under test opens it. Opening also truncates, which lets the loops
    // below reuse one name for successive contents.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  // Everything left in the scratch copy.
  std::string scratch() {
    // Reading goes on from where the unit stands, without a rewind. The comparisons therefore also
    // require that the copy hands the unit back positioned at its first byte.
    std::string all;
    char c;
    while (core::kal_read_bytes(unit_, &c, 1) == 0) all.push_back(c);
    return all;
  }
  template <class T>
  static std::string bytes(const T& v) {
    // The width comes from the argument's type: `bytes(1.0)` gives 8 bytes and `bytes(1.0f)` gives
    // 4. Callers therefore cast integers to `std::int32_t` and choose float or double literals on
    // purpose.
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
  }
  static std::string text72(const std::string& t) {
    std::string s = t;
    // Cuts a longer text and pads a shorter one: "b" becomes b and 71 blanks.
    s.resize(72, ' ');
    return s;
  }
  fs::path dir_;
  int unit_ = -1;
};

// A text cut of n points: comment, header line, n point lines (value p + 1 - j p, 0.5 p).
std::string text_cut(const std::string& comment, const std::string& header, int n) {
  std::string s = comment + "\n" + header + "\n";
  for (int p = 0; p < n; ++p) {
    // Six decimals hold these values exactly, so reading them back loses nothing. At p = 0 the
    // second number is minus zero, written "-0.000000"; `copied_cut` forms the same product, so
    // even the sign bit agrees in the byte comparison.
    s += "  " + std::to_string(p + 1.0) + " " + std::to_string(-1.0 * p) + " " + std::to_string(0.5 * p) + " 0\n";
  }
  return s;
}

// The copy of one text cut as the scratch file holds it.
std::string copied_cut(const std::string& comment, double start, double step, int n, double angle, int pol, int type,
                       int comp) {
  std::string s = comment;
  s.resize(72, ' ');
  // Values are appended one by one, without the padding a struct would have. The header takes 72 +
  // 40 = 112 bytes and a point 32, so a cut of three points is 208 bytes long.
  auto b = [&s](const auto& v) { s.append(reinterpret_cast<const char*>(&v), sizeof v); };
  b(start);
  b(step);
  b(static_cast<std::int32_t>(n));
  b(angle);
  b(static_cast<std::int32_t>(pol));
  b(static_cast<std::int32_t>(type));
  b(static_cast<std::int32_t>(comp));
  for (int p = 0; p < n; ++p) {
    b(C(p + 1.0, -1.0 * p));
    b(C(0.5 * p, 0));
  }
  return s;
}

TEST_F(FieldFileCopy, TextCuts) {
  const std::string free = "  0.0000000000E+00  0.4500000000E+02    3  0.9000000000E+02    3    1    2";
  // Numbers touching each other: readable only through the fixed columns.
  const std::string fixed = "-0.10000000000E+01-0.45000000000E+02    3 0.90000000000E+02    3    1    2";
  const std::string name = file("c.cut", text_cut("first cut", free, 3) + text_cut("second", fixed, 3));
  ASSERT_EQ(cut_file_copy(1, name, "formatted", 2, 1, 1, 2, 3, unit_), 0) << terminal();
  // Comparing both cuts as one string also shows that they follow each other with nothing between
  // them, and that the two header styles end in the same binary layout. In the second header the
  // first two numbers fill 18 columns each and read as -1 and -45.
  EXPECT_EQ(scratch(), copied_cut("first cut", 0, 45, 3, 90, 3, 1, 2) + copied_cut("second", -1, -45, 3, 90, 3, 1, 2));
  EXPECT_EQ(core::kal_unit_of_file(name), -1);  // the stored file is closed
}

TEST_F(FieldFileCopy, CutFailures) {
  const std::string header = "  0.0000000000E+00  0.4500000000E+02    3  0.9000000000E+02    3    1    2";
  const std::string text = file("c.cut", text_cut("c", header, 3));
  std::string binary = text72("b");
  binary += bytes(0.0) + bytes(1.0) + bytes(std::int32_t{4}) + bytes(0.0) + bytes(std::int32_t{3}) +
            bytes(std::int32_t{1}) + bytes(std::int32_t{2});
  // Eight values are two components at four points, so the file agrees with its own header. The
  // refusal can come only from the 4 stored points against the 3 asked for.
  for (int p = 0; p < 8; ++p) binary += bytes(C(p, p));
  const std::string dbl = file("d.cut", binary);
  // Rows: file, form, cuts asked for, points asked for, the refusal, its extra line.
  struct Row { std::string file; const char* form; int cuts, points; const char* text; const char* extra; } rows[] = {
      {(dir_ / "none.cut").string(), "formatted", 1, 3, "Cuts file does not exist. Field addition not possible", ""},
      {text, "formatted", 1, 4, "Error in FILE_COPY", ""},
      {dbl, "unformatted_double", 1, 3, "Error in FILE_COPY", ""},  // the stored count is checked too
      {text, "formatted", 2, 3, "Unexpected end of file encountered when copying cut file",
       "Check number of beams and number of frequencies"},
  };
  for (const Row& row : rows) {
    // A number the copy would not leave behind by chance: it stays 77 when the stored file is
    // missing and becomes -1 when the copy fails later.
    unit_ = 77;
    EXPECT_EQ(cut_file_copy(1, row.file, row.form, 2, 1, 1, row.cuts, row.points, unit_), 1) << row.text;
    const std::string out = terminal();
    EXPECT_THAT(out, HasSubstr(row.text));
    // An empty `extra` matches any output, so those rows demand no second line.
    EXPECT_THAT(out, HasSubstr(row.extra));
    EXPECT_EQ(core::kal_unit_of_file(row.file), -1) << row.text;  // nothing left open
    if (row.file.find("none") != std::string::npos) {
      EXPECT_EQ(unit_, 77);  // untouched
    } else {
      EXPECT_EQ(unit_, -1);
    }
    // Without this reset `TearDown` would try to close unit 77 after the last row.
    unit_ = -1;
  }
  // Zero cuts: an empty copy.
  ASSERT_EQ(cut_file_copy(1, text, "formatted", 2, 0, 1, 1, 3, unit_), 0);
  EXPECT_EQ(scratch(), "");
}

TEST_F(FieldFileCopy, BinaryCutsKeepTheirPrecision) {
  std::string single = text72("s");
  single += bytes(0.0f) + bytes(1.0f) + bytes(std::int32_t{2}) + bytes(5.0f) + bytes(std::int32_t{1}) +
            bytes(std::int32_t{1}) + bytes(std::int32_t{2});
  // Tenths and thirds are not exact in binary, so a changed precision would show in the bytes. The
  // file is 72 + 28 + 32 = 132 bytes long; widened to double it would be 176.
  for (int p = 0; p < 4; ++p) single += bytes(CF(p + 0.1f, -p * 1.0f / 3.0f));
  const std::string name = file("s.cut", single);
  ASSERT_EQ(cut_file_copy(1, name, "unformatted_single", 2, 1, 1, 1, 2, unit_), 0) << terminal();
  EXPECT_EQ(scratch(), single);  // byte for byte: nothing widened
}

// A text grid: header lines, the lines of the body as given.
std::string text_grid(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

TEST_F(FieldFileCopy, TextGrid) {
  // Longer than the 72 characters that are kept of a header line, so the cutting is tested as well
  // as the padding.
  const std::string long_line(100, 'h');
  const std::string name = file(
      "g.grd", text_grid({long_line, "++++ end", "   1", "2 1 3 1", "1 2", "3 4", "1,2", "5 6",  // beams of 2 frequencies
                          "-1 -1 1 1", "2 2 1", "1 1", "1 2 3 4 5 6", "0 0",                   // set 1, row 2 empty
                          "-1 -1 1 1", "   2   2   1", "2 1", "7 8 9", "10 11 12", "2 1", "1 1 1 1 1 1"}));
  std::vector<int> ix, iy;
  ASSERT_EQ(grid_file_copy(1, name, "formatted", 2, 3, 1, 2, 2, 2, 2, ix, iy, unit_), 0) << terminal();
  EXPECT_EQ(ix, (std::vector<int>{1, 5}));  // the last frequency's centres
  EXPECT_EQ(iy, (std::vector<int>{2, 6}));
  // Both header lines end up 132 characters wide: 72 + 60 for the long one, 8 + 124 for the short
  // one.
  std::string expected = long_line.substr(0, 72) + std::string(60, ' ') + "++++ end" + std::string(124, ' ');
  auto i = [&expected](int v) { expected += bytes(std::int32_t{v}); };
  auto d = [&expected](double v) { expected += bytes(v); };
  auto c = [&expected](double re, double im) { expected += bytes(C(re, im)); };
  i(1);
  i(2), i(1), i(3), i(1);
  // The last frequency's centres (1, 2) and (5, 6) are expected for both frequencies, although the
  // text gives (3, 4) for the second beam of the first. The comma operator runs left to right, so
  // the four appends keep their order and all belong to the loop.
  for (int f = 0; f < 2; ++f) i(1), i(2), i(5), i(6);
  d(-1), d(-1), d(1), d(1), i(2), i(2), i(1);
  i(1), i(1), c(1, 2), c(3, 4), c(5, 6);
  // An empty row keeps its two integers and is followed by no values.
  i(0), i(0);
  d(-1), d(-1), d(1), d(1), i(2), i(2), i(1);
  // The text breaks this row after 9, so the value (9, 10) is put together from two lines.
  i(2), i(1), c(7, 8), c(9, 10), c(11, 12);
  i(2), i(1), c(1, 1), c(1, 1), c(1, 1);
  EXPECT_EQ(scratch(), expected);
}

TEST_F(FieldFileCopy, GridFailuresAndBinaryForms) {
  // Each refused row below departs from this text in one place: the number after "++++", the set
  // count, NX, or the missing value line. The final 0 of "1 1 0" means a full grid, whose values
  // follow without row headers.
  const std::string good = text_grid({"h", "++++", " 1", "1 3 2 1", "0 0", "0 0 1 1", "1 1 0", "3 2 0 0"});
  // Rows: file text, form, the refusal ("" accepted).
  struct Row { std::string text; const char* form; const char* refusal; } rows[] = {
      {good, "formatted", ""},
      {text_grid({"h", "++++", " 2", "1 3 2 1", "0 0", "0 0 1 1", "1 1 0", "3 2 0 0"}), "formatted", "Error in GRID_FILE_COPY"},
      {text_grid({"h", "++++", " 1", "2 3 2 1", "0 0", "0 0 1 1", "1 1 0", "3 2 0 0"}), "formatted", "Error in GRID_FILE_COPY"},
      {text_grid({"h", "++++", " 1", "1 3 2 1", "0 0", "0 0 1 1", "2 1 0", "3 2 0 0"}), "formatted", "Error in GRID_FILE_COPY"},
      {text_grid({"h", "++++", " 1", "1 3 2 1", "0 0", "0 0 1 1", "1 1 0"}), "formatted", "Error in GRID_FILE_COPY"},
  };
  for (const Row& row : rows) {
    const std::string name = file("g.grd", row.text);
    std::vector<int> ix, iy;
    const int status = grid_file_copy(1, name, row.form, 1, 2, 0, 1, 1, 1, 1, ix, iy, unit_);
    // The first character of the refusal decides: the empty string starts with the terminating
    // zero and so expects status 0.
    EXPECT_EQ(status, *row.refusal ? 1 : 0) << row.text;
    if (*row.refusal) {
      EXPECT_THAT(terminal(), HasSubstr(row.refusal));
    }
    EXPECT_EQ(core::kal_unit_of_file(name), -1);
    // An accepted row leaves its scratch unit open, and the next call overwrites `unit_`, so it
    // has to be closed here.
    if (unit_ >= 0) core::kal_close(unit_);
    unit_ = -1;
  }
  // IN above NX in a truncated grid.
  const std::string wide = file("w.grd", text_grid({"h", "++++", " 1", "1 3 2 1", "0 0", "0 0 1 1", "2 1 1", "1 3"}));
  std::vector<int> ix, iy;
  EXPECT_EQ(grid_file_copy(1, wide, "formatted", 1, 2, 1, 2, 1, 1, 1, ix, iy, unit_), 1);
  EXPECT_THAT(terminal(), HasSubstr("Error in GRID_FILE_COPY"));
  // Binary: KTYPE 1 for single, 2 for double precision.
  auto binary = [&](std::int32_t ktype, bool single) {
    std::string s = text72("++++");
    // The integers stay four bytes wide in both precisions; the limits and field values change
    // width. That makes 144 bytes for single and 176 for double.
    s += bytes(ktype) + bytes(std::int32_t{1}) + bytes(std::int32_t{3}) + bytes(std::int32_t{2}) +
         bytes(std::int32_t{1}) + bytes(std::int32_t{0}) + bytes(std::int32_t{0});
    if (single) {
      for (float x : {0.0f, 0.0f, 1.0f, 1.0f}) s += bytes(x);
    } else {
      for (double x : {0.0, 0.0, 1.0, 1.0}) s += bytes(x);
    }
    s += bytes(std::int32_t{1}) + bytes(std::int32_t{1}) + bytes(std::int32_t{0});
    if (single) {
      s += bytes(CF(1, 2)) + bytes(CF(3, 4));
    } else {
      s += bytes(C(1, 2)) + bytes(C(3, 4));
    }
    return s;
  };
  // Rows: KTYPE, single precision, form, accepted.
  struct Bin { std::int32_t ktype; bool single; const char* form; bool ok; } bins[] = {
      {1, true, "unformatted_single", true}, {2, false, "unformatted_double", true},
      {2, true, "unformatted_single", false}, {1, false, "unformatted_double", false}};
  // In the two refused rows the data widths still fit the form, so KTYPE alone causes the refusal.
  for (const Bin& b : bins) {
    const std::string content = binary(b.ktype, b.single);
    const std::string name = file("b.grd", content);
    std::vector<int> bx, by;
    EXPECT_EQ(grid_file_copy(1, name, b.form, 1, 2, 0, 1, 1, 1, 1, bx, by, unit_), b.ok ? 0 : 1) << b.form;
    if (b.ok) {
      // The header line grows to 132 characters; everything else is copied as it was.
      EXPECT_EQ(scratch(), content.substr(0, 72) + std::string(60, ' ') + content.substr(72)) << b.form;
      core::kal_close(unit_);
    } else {
      terminal();
    }
    unit_ = -1;
  }
}

TEST_F(FieldFileCopy, FieldRecordCopies) {
  fieldlib::field_type source, target;
  source.capacity = 3;
  source.n_points = 2;
  source.wave_number = 7.5;
  source.call_count = -4;
  // The arrays are as long as the capacity, 3, while only 2 points are in use; the copy is
  // expected to carry all three entries.
  source.e.assign(3, core::CVec3{C(1, 2), C(3, 4), C(5, 6)});
  source.points.assign(3, core::Vec3{1, 2, 3});
  // These nines mark an array the source lacks, so any overwriting or resizing would show. The
  // longer `e` of seven entries must instead shrink to three.
  target.h.assign(5, core::CVec3{C(9, 9), C(9, 9), C(9, 9)});
  target.e.assign(7, core::CVec3{});
  ASSERT_EQ(field_storage_copy_field_data(source, target), 0);
  EXPECT_EQ(target.capacity, 3);
  EXPECT_EQ(target.n_points, 2);
  EXPECT_EQ(target.wave_number, 7.5);
  EXPECT_EQ(target.call_count, -4);
  EXPECT_EQ(target.e, source.e);  // resized to the source's capacity
  EXPECT_EQ(target.points, source.points);
  EXPECT_EQ(target.h.size(), 5u);  // the source holds no H values
  EXPECT_EQ(target.h[4][0], C(9, 9));
  EXPECT_TRUE(target.aux.empty());
  // A source without arrays changes only the scalars.
  fieldlib::field_type bare;
  // With no arrays to copy, the capacity drops to 0 while `e` keeps its three entries, so after
  // such a copy the capacity no longer tells the array length.
  bare.capacity = 0;
  ASSERT_EQ(field_storage_copy_field_data(bare, target), 0);
  EXPECT_EQ(target.capacity, 0);
  EXPECT_EQ(target.e.size(), 3u);
}

}  // namespace
}  // namespace vexil::fieldout::test
