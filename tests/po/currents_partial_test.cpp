// The partial file of the currents is written through the descriptor of its
// exclusive create: an entry put under its name right after the create (here
// a link to a file of the user, put there by the open below) is never written
// through, never removed and never put in the target's place, also when the
// run fails after the partial file was made.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "po/get_currents_run.hpp"
#include "po/po_support.hpp"
#include "system_open.hpp"

namespace {
// When set: the entry that an exclusive open creates under a name ending in
// ".partial" is replaced by a link to this file as soon as it is made.
std::string link_target;

// The replacement above, after a create in the folder dirfd.
void replace_partial(int fd, int dirfd, const char* path, int flags) {
  const std::string name = path;
  if (fd >= 0 && !link_target.empty() && (flags & O_EXCL) != 0 && name.size() > 8 &&
      name.compare(name.size() - 8, 8, ".partial") == 0) {
    ::unlinkat(dirfd, path, 0);
    if (::symlinkat(link_target.c_str(), dirfd, path) != 0) std::abort();
  }
}
}  // namespace

// The system's open and openat, with the replacement above.
VEXIL_TEST_OPEN_THEN(replace_partial)

namespace vexil::po::test {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CurrentsPartial : public PoFilesTest {
 protected:
  void SetUp() override {
    PoFilesTest::SetUp();
    ASSERT_EQ(load_plate_po("vexil_partial_"), 0) << terminal();
    victim_ = fs::temp_directory_path() / ("vexil_partial_victim_" + std::to_string(::getpid()));
    files_.push_back(victim_);
    files_.push_back(files_[0].string() + ".partial");
    std::ofstream(victim_) << "a file of the user\n";
  }
  void TearDown() override {
    link_target.clear();
    PoFilesTest::TearDown();
  }
  fs::path victim_;
};

TEST_F(CurrentsPartial, AnEntryPutUnderThePartialNameIsNeverWrittenThrough) {
  link_target = victim_.string();
  const int status = compute("p");
  link_target.clear();
  const std::string said = terminal();
  EXPECT_EQ(status, 1) << said;
  EXPECT_NE(said.find("Error in opening file for writing: " + files_[0].string()), std::string::npos) << said;
  EXPECT_EQ(read_all(victim_), "a file of the user\n");
  EXPECT_TRUE(fs::is_symlink(files_[0].string() + ".partial"));  // not the run's: left alone
  EXPECT_FALSE(fs::exists(fs::symlink_status(files_[0])));
  // Without the replacement the same run writes its file.
  fs::remove(files_[0].string() + ".partial");
  EXPECT_EQ(compute("p"), 0) << terminal();
  EXPECT_GT(fs::file_size(files_[0]), 0u);
  EXPECT_FALSE(fs::exists(fs::symlink_status(files_[0].string() + ".partial")));
}

// A file-size limit for the test process (a write past it fails instead of
// ending the process), lifted again at the end of the scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  sighandler_t old_handler_ = SIG_DFL;
};

// A run that fails after its partial file was made (a write past the
// file-size limit) removes the partial file only while it is the file made:
// an entry put under its name stays, and no target is made.
TEST_F(CurrentsPartial, AFailedRunRemovesOnlyItsOwnPartialFile) {
  const std::string partial = files_[0].string() + ".partial";
  for (bool planted : {false, true}) {
    SCOPED_TRACE(planted ? "an entry planted under the partial name" : "the run's own partial file");
    link_target = planted ? victim_.string() : std::string();
    int status = 0;
    {
      const FileSizeLimit limit(4096);
      status = compute("p");
    }
    link_target.clear();
    const std::string said = terminal();
    EXPECT_EQ(status, 1) << said;
    EXPECT_NE(said.find("Not able to write currents to file"), std::string::npos) << said;
    EXPECT_EQ(read_all(victim_), "a file of the user\n");
    EXPECT_EQ(fs::is_symlink(partial), planted);
    EXPECT_EQ(fs::exists(fs::symlink_status(partial)), planted);
    EXPECT_FALSE(fs::exists(fs::symlink_status(files_[0])));
    fs::remove(partial);
  }
}

}  // namespace
}  // namespace vexil::po::test
