// tests/fieldlib/field_file_support.cpp — helpers of the cut and grid file tests.
#include "fieldlib/field_file_support.hpp"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace vexil::fieldlib::test {

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

std::string golden(const std::string& name) {
  return read_file(fs::path(VEXIL_TEST_DATA) / "fieldlib" / "data" / name);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

void ScratchFolderTest::SetUp() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  dir_ = fs::temp_directory_path() / (prefix_ + std::to_string(::getpid()) + "_" + info->name());
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

void ScratchFolderTest::TearDown() { fs::remove_all(dir_); }

void ScratchFolderTest::expect_no_leftovers() const {
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_NE(e.path().filename().string().rfind("tmp_", 0), 0u) << e.path();
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  if (getrlimit(RLIMIT_FSIZE, &old_limit_) != 0) return;
  have_old_ = true;
  old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit_;
  small.rlim_cur = bytes;
  ok_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
}

void FileSizeLimit::restore() {
  if (!have_old_) return;
  setrlimit(RLIMIT_FSIZE, &old_limit_);
  std::signal(SIGXFSZ, old_handler_);
  have_old_ = false;
  ok_ = false;
}

}  // namespace vexil::fieldlib::test
