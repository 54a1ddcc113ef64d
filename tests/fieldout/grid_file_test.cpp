// The text grid file of a grid object: a synthetic field written through the
// module's control record gives byte-exact golden files (new file in two
// partitions, the addition of a second source, elliptical rows), the header
// lines for each kind of frequency object, comment and source, and the file
// read back with its beam offsets.
#include "fieldout/grid_kalmo.hpp"

#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fieldout/field_storage_data.hpp"
#include "fieldout/grid.hpp"
#include "fieldout_support.hpp"

namespace vexil::fieldout::test {
namespace {

namespace fs = std::filesystem;
using C = std::complex<double>;

// Both patterns refer to freq, so wl reaches a file header only through the record's
// last_freq_obj, which write() sets. The first row of HeaderLines relies on this: source feed with
// frequency object wl gives WAVELENGTH_NAME: wl.
constexpr const char* kModel =
    "cs coor_sys ()\n"
    "freq frequency (frequency_list: sequence(10 GHz))\n"
    "wl wavelength (wavelength_list: sequence(0.03 m))\n"
    "feed simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(cs), taper_angle: 20, taper: sequence(-10, -10))\n"
    "horn simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(cs), taper_angle: 20, taper: sequence(-10, -10))\n";

class GridFile : public FieldoutTest {
 protected:
  void SetUp() override {
    FieldoutTest::SetUp();
    // The process id keeps test programs that run at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("vexil_grid_file_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    ASSERT_EQ(load_objects(kModel), 0) << terminal();
    // Has to come before write() fills f.e; a partition of 40401 points, the default size of
    // write(), then fits the arrays.
    ASSERT_EQ(field_storage_allocate(40401), 0);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    FieldoutTest::TearDown();
  }
  // Writes E = scale (p + 1 - 2j p, 0.25 p + j) at point p, all partitions;
  // point 1's second component is 1e-100 (written as 0).
  void write(const std::string& name, int mode, int source, const std::string& freq, double scale = 1.0,
             int size = 40401) {
    const int slot = slot_of(name);
    FieldStorageRecord& r = *field_storage_record_at(slot);
    r.output_file = (dir_ / (name + ".grd")).string();
    // Number 0 stands for no frequency object; the header then says that it is not specified.
    r.last_freq_obj = freq.empty() ? 0 : number_of(freq);
    int surface = 0;
    // The points are asked for beam 1 below, which needs its offsets, so the beam centres are set
    // before the partitions.
    ASSERT_EQ(grid_beam_centres(slot, source, 1), 0) << terminal();
    // Partition 0 gives no points. It builds the tables, among them n_partitions, which the loop
    // below runs over.
    ASSERT_EQ(grid_partition(slot, 0, size, surface), 0) << terminal();
    fieldlib::field_type& f = field_data();
    // The file is made by a fixed sequence of calls: partition 0, then 1 to n_partitions with
    // their points, then n_partitions + 1 to finish. The reader is called in the same sequence.
    ASSERT_EQ(grid_kalmo_io(slot, 0, mode, f, source), 0) << terminal();
    // p counts through the whole grid and is not reset for a partition, so the values do not
    // depend on where the partitions are cut. With size 4, partition 2 starts at p = 4 with the
    // components 5 - 8j and 1 + j.
    int p = 0;
    for (int part = 1; part <= r.partitions.n_partitions; ++part) {
      ASSERT_EQ(grid_partition(slot, part, size, surface, 1), 0);
      for (int i = 0; i < f.n_points; ++i, ++p) {
        f.e[i] = {scale * C(p + 1, -2.0 * p), p == 1 ? C(1e-100, 0) : scale * C(0.25 * p, 1.0), C(0, 0)};
      }
      ASSERT_EQ(grid_kalmo_io(slot, part, mode, f, source), 0) << terminal();
    }
    ASSERT_EQ(grid_kalmo_io(slot, r.partitions.n_partitions + 1, mode, f, source), 0) << terminal();
  }
  std::vector<std::string> lines(const std::string& name) {
    std::vector<std::string> out;
    std::istringstream in(read_text(dir_ / (name + ".grd")));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // A missing golden file reads as an empty text, which differs from a written file with content.
  std::string golden(const std::string& name) {
    return read_text(fs::path(VEXIL_TEST_DATA) / "fieldout" / "data" / name);
  }
  fs::path dir_;
};

TEST_F(GridFile, NewFileAndAdditionMatchTheGoldenFiles) {
  ASSERT_EQ(load_objects("g spherical_grid (coor_sys: ref(cs), x_range: struct(start: -0.5, end: 0.5, np: 3), "
                         "y_range: struct(start: -0.5, end: 0.5, np: 3))"),
            0);
  write("g", 3, number_of("feed"), "freq", 1.0, 4);  // partitions of 4, 4 and 1 points
  const std::string first = read_text(dir_ / "g.grd");
  EXPECT_EQ(first, golden("grid_uv_3x3.golden"));
  const auto l = lines("g");
  ASSERT_GE(l.size(), 10u);
  EXPECT_EQ(l[0], "VERSION: KALMO-EM-FIELD-V0.1");
  EXPECT_EQ(l[1], "Field data in grid");
  EXPECT_EQ(l[2], "SOURCE_FIELD_NAME: feed");
  EXPECT_EQ(l[3], "FREQUENCY_NAME: freq");
  EXPECT_EQ(l[5], "++++");
  EXPECT_EQ(l[6], " 1");
  EXPECT_EQ(l[7], "           1           3           2           1");
  EXPECT_EQ(l[8], "           0           0");
  // Point 2 (the 1e-100 component written as 0).
  EXPECT_EQ(l[12], "  0.2000000000E+01 -0.2000000000E+01  0.0000000000E+00  0.0000000000E+00");
  // The addition of a second source doubles the values and appends its lines.
  write("g", 2, number_of("horn"), "freq", 1.0, 4);
  // Both sources write the same field at scale 1, so each sum is twice the first value: point 1
  // goes from 2 - 2j to 4 - 4j.
  EXPECT_EQ(read_text(dir_ / "g.grd"), golden("grid_uv_3x3_added.golden"));
  const auto a = lines("g");
  EXPECT_EQ(a[5], "SOURCE_FIELD_NAME: horn");
  EXPECT_EQ(a[8], "++++");
}

TEST_F(GridFile, EllipticalRowsMatchTheGoldenFile) {
  ASSERT_EQ(load_objects("e spherical_grid (coor_sys: ref(cs), x_range: struct(start: -1, end: 1, np: 5), "
                         "y_range: struct(start: -1, end: 1, np: 5), truncation: elliptical, polarisation: theta_phi)"),
            0);
  // The ellipse has rows of 1, 3, 5, 3 and 1 points. Size 4 cuts these 13 points into 4, 4, 4 and
  // 1, so the middle row is split after its fourth point and has to be continued from one
  // partition to the next.
  write("e", 3, number_of("feed"), "freq", 1.0, 4);
  EXPECT_EQ(read_text(dir_ / "e.grd"), golden("grid_uv_elliptical_5x5.golden"));
  const auto l = lines("e");
  EXPECT_EQ(l[7], "           1           1           2           1");
  EXPECT_EQ(l[10], "           5           5           1");
  EXPECT_EQ(l[11], "           3           1");  // row 1: its middle column only
}

TEST_F(GridFile, HeaderLines) {
  // Rows: object attributes, source, frequency object, the expected header lines before "++++".
  struct Row { std::string more; std::string source; std::string freq; std::vector<std::string> header; } rows[] = {
      {"", "feed", "wl",
       {"VERSION: KALMO-EM-FIELD-V0.1", "Field data in grid", "SOURCE_FIELD_NAME: feed", "WAVELENGTH_NAME: wl",
        "WAVELENGTH: 0.03 m"}},
      {", comment: \"first$second\"", "", "",
       {"VERSION: KALMO-EM-FIELD-V0.1", "first", "second", "SOURCE FIELD NAME IS UNKNOWN",
        "Frequency object not specified in field_storage"}},
      {", comment: \" \"", "feed", "",
       {"VERSION: KALMO-EM-FIELD-V0.1", "SOURCE_FIELD_NAME: feed", "Frequency object not specified in field_storage"}},
  };
  // A $ in the comment splits it into header lines, and a blank comment writes none in place of
  // the default text. Source number 0 gives the line for an unknown source.
  for (const Row& row : rows) {
    ASSERT_EQ(load_objects("h spherical_grid (coor_sys: ref(cs), x_range: struct(start: -0.5, end: 0.5, np: 2), "
                           "y_range: struct(start: 0, end: 0, np: 1)" + row.more + ")"),
              0);
    write("h", 3, row.source.empty() ? 0 : number_of(row.source), row.freq);
    std::vector<std::string> l = lines("h");
    const auto end = std::find(l.begin(), l.end(), "++++");
    ASSERT_NE(end, l.end());
    std::vector<std::string> header(l.begin(), end);
    // The last line is put into a fixed form so that the whole header can be compared at once. The
    // size is checked first because header[4] is indexed.
    if (row.freq == "wl") {
      ASSERT_EQ(header.size(), 5u);
      EXPECT_THAT(header[4], ::testing::StartsWith("WAVELENGTH: "));
      header[4] = "WAVELENGTH: 0.03 m";  // the list text's own number format is not checked here
    }
    EXPECT_EQ(header, row.header) << row.more;
    // An object loaded again keeps the attributes it is not given, so h is deleted to let the next
    // row start from the creation defaults.
    ASSERT_EQ(send("h", "delete"), 0);
  }
}

TEST_F(GridFile, WrittenFileReadsBackWithItsBeamOffsets) {
  ASSERT_EQ(load_objects("g spherical_grid (coor_sys: ref(cs), x_range: struct(start: -0.5, end: 0.5, np: 3), "
                         "y_range: struct(start: -0.5, end: 0.5, np: 3))"),
            0);
  write("g", 3, number_of("feed"), "freq", 1.0, 4);
  const int slot = slot_of("g");
  GridRecord& g = *field_storage_record_at(slot)->grid_rec;
  // A wrong offset is planted, so the check below passes only if the reader replaces it.
  g.i_x = {5};
  fieldlib::field_type& f = field_data();
  const std::string name = (dir_ / "g.grd").string();
  ASSERT_EQ(grid_kalmo_in(slot, 0, name, f), 0) << terminal();
  EXPECT_EQ(g.i_x, std::vector<int>{0});  // the file's beam offsets
  EXPECT_EQ(g.x_beam, std::vector<double>{0.0});
  int p = 0;
  for (int part = 1; part <= 3; ++part) {
    ASSERT_EQ(grid_kalmo_in(slot, part, name, f), 0) << terminal();
    for (int i = 0; i < f.n_points; ++i, ++p) {
      // Exact comparison works because the values, at most 9 with at most two decimals, survive
      // the ten digits of the text unchanged.
      EXPECT_EQ(f.e[i][0], C(p + 1, -2.0 * p)) << p;
      EXPECT_EQ(f.e[i][1], p == 1 ? C(0, 0) : C(0.25 * p, 1.0)) << p;
    }
  }
  EXPECT_EQ(p, 9);
  ASSERT_EQ(grid_kalmo_in(slot, 4, name, f), 0);
  // The frequency name in the file does not stand in for the record's frequency object: the
  // opening call is refused for the same file that was read just before.
  field_storage_record_at(slot)->last_freq_obj = 0;
  EXPECT_EQ(grid_kalmo_in(slot, 0, name, f), 1);
  EXPECT_THAT(terminal(), ::testing::HasSubstr("Frequency object must be specified in field_storage"));
}

}  // namespace
}  // namespace vexil::fieldout::test
