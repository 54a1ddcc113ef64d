// The partial file of the currents finds every place of the table of the
// run's own files taken: the refusal says that the table is full, not that
// too many files are open, and once places are free again the same run
// writes its file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/own_files.hpp"
#include "po/po_object.hpp"
#include "po/po_support.hpp"

namespace vexil::po::test {
namespace {

namespace fs = std::filesystem;

class CurrentsTableFull : public PoFilesTest {
 protected:
  void SetUp() override {
    PoFilesTest::SetUp();
    ASSERT_EQ(load_plate_po("vexil_table_full_"), 0) << terminal();
    filler_ = fs::temp_directory_path() / ("vexil_table_full_files_" + std::to_string(::getpid()));
    fs::create_directories(filler_);
  }
  void TearDown() override {
    for (const std::string& f : made_) core::own_file_remove(f);
    fs::remove_all(filler_);
    PoFilesTest::TearDown();
  }
  // Files of the run until the table has no place left.
  void fill_table() {
    for (int i = 0; i < 5000; ++i) {
      const std::string name = (filler_ / ("f_" + std::to_string(i))).string();
      const int fd = core::own_file_create(name, false);
      if (fd < 0) {
        ASSERT_TRUE(core::own_file_table_was_full(errno)) << std::strerror(errno);
        return;
      }
      ::close(fd);
      made_.push_back(name);
    }
    FAIL() << "the table of the run's files has no end";
  }
  fs::path filler_;
  std::vector<std::string> made_;
};

TEST_F(CurrentsTableFull, TheRefusalSaysThatTheTableIsFull) {
  fill_table();
  terminal();
  EXPECT_EQ(compute("p"), 1);
  const std::string said = terminal();
  EXPECT_NE(said.find("Error in opening file for writing: " + files_[0].string() + ".partial"), std::string::npos)
      << said;
  EXPECT_NE(said.find("The table of the run's own files is full (1024 files)"), std::string::npos) << said;
  EXPECT_EQ(said.find(std::strerror(EMFILE)), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(files_[0]));
  for (const std::string& f : made_) EXPECT_EQ(core::own_file_remove(f), 0);
  made_.clear();
  EXPECT_EQ(compute("p"), 0) << terminal();
  EXPECT_GT(fs::file_size(files_[0]), 0u);
}

}  // namespace
}  // namespace vexil::po::test
