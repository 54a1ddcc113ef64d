// tests/fieldlib/field_file_support.cpp — helpers of the cut and grid file tests.
#include "fieldlib/field_file_support.hpp"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace vexil::fieldlib::test {

std::string read_file(const fs::path& p) {
  // Binary mode keeps the bytes as they are, so comparisons with golden files include the line
  // ends.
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
  // A final newline does not produce an extra empty entry.
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

int run_body(const BodyCall& body, const partition_data& p, int near_far, const ValueFn& value,
             int n_sets, std::vector<CVec3>* sums, int e_h) {
  field_type f;
  // One record, sized for the largest partition, serves the whole run; at least one point is
  // allocated even if the partitions are empty.
  field_type_allocate(f, std::max(1, p.max_points));
  f.near_far_flag = near_far;
  f.e_h = e_h;
  int status = 0;
  body(0, f, status);
  // After a failure no closing call follows, so the body itself has to release its files.
  if (status != 0) return status;
  for (int set = 0; set < n_sets; ++set) {
    for (int ip = 1; ip <= p.n_partitions; ++ip) {
      const int first = p.first_point[ip - 1], last = p.last_point[ip - 1];
      f.n_points = last - first + 1;
      // Point numbers run through the set, record indices start at 0: partition 4..6 fills
      // elements 0..2.
      for (int g = first; g <= last; ++g) {
        CVec3& v = e_h == 1 ? f.e[g - first] : f.h[g - first];
        v = value(set, g);
      }
      body(ip, f, status);
      if (status != 0) return status;
      // The values are read back after the call because an addition replaces them with the sums.
      if (sums)
        for (int g = first; g <= last; ++g)
          sums->push_back(e_h == 1 ? f.e[g - first] : f.h[g - first]);
    }
  }
  body(p.n_partitions + 1, f, status);
  return status;
}

void ScratchFolderTest::SetUp() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  dir_ = fs::temp_directory_path() / (prefix_ + std::to_string(::getpid()) + "_" + info->name());
  // A folder left by an earlier process with the same number is cleared first.
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

void ScratchFolderTest::TearDown() { fs::remove_all(dir_); }

void ScratchFolderTest::expect_no_leftovers() const {
  // The result of rfind is 0 exactly when the name begins with "tmp_".
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_NE(e.path().filename().string().rfind("tmp_", 0), 0u) << e.path();
}

OpenFileLimit::OpenFileLimit(int more) {
  if (getrlimit(RLIMIT_NOFILE, &old_limit_) != 0) return;
  have_old_ = true;
  // The descriptor numbers the next opens get: the lowest free ones. With the
  // limit at the (more + 1)-th of them, exactly `more` opens still succeed.
  std::vector<int> fds;
  // With descriptors 0 to 2 in use and more = 1, the duplicates are 3 and 4. The limit becomes 4,
  // so one open gets 3 and the next fails.
  for (int i = 0; i <= more; ++i) {
    const int fd = ::dup(0);
    if (fd < 0) break;
    fds.push_back(fd);
  }
  for (int fd : fds) ::close(fd);
  if (static_cast<int>(fds.size()) != more + 1) return;
  struct rlimit small = old_limit_;
  // Just the soft limit is lowered; the hard limit stays, so restore() can raise it again.
  small.rlim_cur = static_cast<rlim_t>(fds.back());
  ok_ = setrlimit(RLIMIT_NOFILE, &small) == 0;
}

void OpenFileLimit::restore() {
  // This makes a second call harmless, such as the destructor's after an explicit restore().
  if (!have_old_) return;
  setrlimit(RLIMIT_NOFILE, &old_limit_);
  have_old_ = false;
  ok_ = false;
}

}  // namespace vexil::fieldlib::test
