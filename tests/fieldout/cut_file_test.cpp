// The text cut file of a cut object: a synthetic field written through the
// module's control record gives a byte-exact golden file; wide point counts
// and a blank comment.
#include "fieldout/cut_kalmo.hpp"

#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fieldout/field_storage_data.hpp"
#include "fieldout/spherical_cut.hpp"
#include "fieldout_support.hpp"

namespace vexil::fieldout::test {
namespace {

namespace fs = std::filesystem;
using C = std::complex<double>;

// Fixture whose write() turns a known field into a cut file and whose lines() splits that file for
// inspection.
class CutFile : public FieldoutTest {
 protected:
  void SetUp() override {
    FieldoutTest::SetUp();
    // The process id keeps test processes running at the same time apart; tests within one process
    // reuse the name, so TearDown removes the directory.
    dir_ = fs::temp_directory_path() / ("vexil_cut_file_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    ASSERT_EQ(load_objects("cs coor_sys ()"), 0);
    // Same number as the default partition size of write(), which fills f.e up to f.n_points
    // without a bounds check.
    ASSERT_EQ(field_storage_allocate(40401), 0);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    FieldoutTest::TearDown();
  }
  // Writes the object's field (E = (p + 1 - 2j p, 0.25 p + j)) for point p, all partitions.
  void write(const std::string& name, int size = 40401) {
    const int slot = slot_of(name);
    FieldStorageRecord& r = *field_storage_record_at(slot);
    r.output_file = (dir_ / (name + ".cut")).string();
    int kind = 0;
    // Partition 0 is the setup step and must come before n_partitions is read. Partitions 1 to n
    // carry the points and n + 1 ends the file, so 15 points at size 7 use the numbers 0 to 4.
    ASSERT_EQ(cut_partition(slot, 0, size, kind), 0);
    fieldlib::field_type& f = field_data();
    ASSERT_EQ(cut_kalmo_io(slot, 0, 3, f), 0) << terminal();
    // Runs on across partitions, so a point's value depends on its place in the whole file, not on
    // the split.
    int p = 0;
    for (int part = 1; part <= r.partitions.n_partitions; ++part) {
      ASSERT_EQ(cut_partition(slot, part, size, kind), 0);
      for (int i = 0; i < f.n_points; ++i, ++p) f.e[i] = {C(p + 1, -2.0 * p), C(0.25 * p, 1.0), C(0, 0)};
      ASSERT_EQ(cut_kalmo_io(slot, part, 3, f), 0) << terminal();
    }
    ASSERT_EQ(cut_kalmo_io(slot, r.partitions.n_partitions + 1, 3, f), 0) << terminal();
  }
  std::vector<std::string> lines(const std::string& name) {
    std::vector<std::string> out;
    std::istringstream in(read_text(dir_ / (name + ".cut")));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  fs::path dir_;
};

TEST_F(CutFile, PolarCutMatchesTheGoldenFile) {
  ASSERT_EQ(load_objects("c spherical_cut (coor_sys: ref(cs), theta_range: struct(start: 0, end: 180, np: 5), "
                         "phi_range: struct(start: 0, end: 90, np: 3), polarisation: linear)"),
            0);
  write("c", 7);  // three partitions: the cut headers come where a cut begins
  const std::string text = read_text(dir_ / "c.cut");
  EXPECT_EQ(text, read_text(fs::path(VEXIL_TEST_DATA) / "fieldout" / "data" / "cut_polar_3x5.golden"));
  const auto l = lines("c");
  // Each of the three phi cuts takes a comment line, a header and five samples, so l[7] and l[8]
  // open the second cut: step 180 / 4 = 45, phi 90 / 2 = 45, polarisation code 3 for linear.
  ASSERT_EQ(l.size(), 3u * 7u);
  EXPECT_EQ(l[7], "Field data in cuts");
  EXPECT_EQ(l[8], "  0.0000000000E+00  0.4500000000E+02    5  0.4500000000E+02    3    1    2");
}

TEST_F(CutFile, WrittenFileReadsBack) {
  ASSERT_EQ(load_objects("c spherical_cut (coor_sys: ref(cs), theta_range: struct(start: 0, end: 180, np: 5), "
                         "phi_range: struct(start: 0, end: 90, np: 3))"),
            0);
  write("c", 7);
  const int slot = slot_of("c");
  fieldlib::field_type& f = field_data();
  const std::string name = (dir_ / "c.cut").string();
  ASSERT_EQ(cut_kalmo_in(slot, 0, name, f), 0) << terminal();
  int p = 0;
  for (int part = 1; part <= 3; ++part) {
    ASSERT_EQ(cut_kalmo_in(slot, part, name, f), 0) << terminal();
    for (int i = 0; i < f.n_points; ++i, ++p) {
      // Exact comparison works because these values need at most two decimals and survive the
      // decimal text unchanged.
      EXPECT_EQ(f.e[i][0], C(p + 1, -2.0 * p)) << p;
      EXPECT_EQ(f.e[i][1], C(0.25 * p, 1.0)) << p;
    }
  }
  EXPECT_EQ(p, 15);
  ASSERT_EQ(cut_kalmo_in(slot, 4, name, f), 0);
}

TEST_F(CutFile, WideCountsAndBlankComment) {
  ASSERT_EQ(load_objects("c spherical_cut (coor_sys: ref(cs), theta_range: struct(start: 0, end: 180, np: 10000), "
                         "phi_range: struct(start: 0, end: 0, np: 1), comment: \" \", polarisation: theta_phi)"),
            0);
  write("c");
  const auto l = lines("c");
  ASSERT_EQ(l.size(), 10002u);
  EXPECT_EQ(l[0], " ");
  // The step is 180 / 9999. The count takes twelve columns here against five in the golden file,
  // where 10000 would touch the step before it.
  EXPECT_EQ(l[1], "  0.0000000000E+00  0.1800180018E-01       10000  0.0000000000E+00    1    1    2");
}

}  // namespace
}  // namespace vexil::fieldout::test
