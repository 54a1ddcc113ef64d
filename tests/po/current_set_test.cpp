// The current set and its file: the currents files of a PO and of a PO plus
// PTD run (two frequencies, two beams) are byte for byte the golden files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/file_units.hpp"
#include "po/ptd_edge_currents.hpp"
#include "po/ptd_field.hpp"
#include "po_support.hpp"

namespace vexil::po::test {
namespace {

namespace fs = std::filesystem;

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class CurrentSetFiles : public PoTest {
 protected:
  void SetUp() override {
    PoTest::SetUp();
    ptd_reset();
    po_field_reset();
    ASSERT_EQ(load_objects(std::string(kModel) +
                           "lam12 frequency(frequency_list: sequence(0.299792458 GHz, 0.449688687 GHz))\n"
                           "tilt coor_sys(x_axis: struct(x: 1, y: 0, z: 0), y_axis: struct(x: 0, y: -0.9, z: 0.1))\n"
                           "flat paraboloid(focal_length: 1e12 m)\n"
                           "plate reflector(coor_sys: ref(cs), surface: ref(flat), rim: ref(circle))\n"
                           "pw plane_wave(frequency: ref(lam12), coor_sys: ref(tilt), aperture_radius: 1 m)\n"
                           "po po_single_face_scatterer(frequency: ref(lam12), scatterer: ref(plate), method: po)\n"
                           "both po_single_face_scatterer(frequency: ref(lam12), scatterer: ref(plate), "
                           "method: po_plus_ptd)\n"),
              0)
        << terminal();
    // Two beams of the source, named.
    source("pw").n_beams = 2;
    source("pw").beam_names = {"first", "second"};
    for (const char* name : {"po", "both"}) {
      const fs::path file = fs::temp_directory_path() / ("vexil_curset_" + std::string(name) + std::to_string(::getpid()));
      files_.push_back(file);
      current(name).currents_file = file.string();
      current(name).po_data->po_counts = {9, 14};
      current(name).po_data->total_ptd_points = 30;
    }
  }
  void TearDown() override {
    core::kal_close_all();
    for (const auto& f : files_) fs::remove(f);
    PoTest::TearDown();
  }
  int compute(const std::string& po) {
    const std::vector<int> src{number_of("pw")};
    return current_get_currents(number_of(po), 1, src);
  }
  std::vector<fs::path> files_;
  const fs::path data_ = fs::path(VEXIL_TEST_DATA) / "po" / "data";
};

TEST_F(CurrentSetFiles, RunsWriteTheGoldenFiles) {
  const struct {
    const char* object;
    std::size_t file;
    const char* golden;
  } cases[] = {{"po", 0, "currents_po.cur"}, {"both", 1, "currents_po_ptd.cur"}};
  for (const auto& c : cases) {
    ASSERT_EQ(compute(c.object), 0) << terminal();
    const std::string golden = file_bytes(data_ / c.golden);
    ASSERT_FALSE(golden.empty()) << c.golden;
    EXPECT_TRUE(file_bytes(files_[c.file]) == golden) << c.golden;
  }
}

}  // namespace
}  // namespace vexil::po::test
