// Rewriting a file through a temporary file beside it: the new text replaces
// the old only after a checked close; an abandoned or failed write leaves the
// old file as it was and no temporary file behind; links and permissions stay.
#include "core/file_replace.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/file_units.hpp"
#include "file_size_limit.hpp"

namespace vexil::core {
namespace {

namespace fs = std::filesystem;

class FileReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vexil_file_replace_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void put(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string get(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  int files() const {
    return static_cast<int>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  fs::path dir_;
};

TEST_F(FileReplaceTest, NewTextReplacesOnlyAtCommitAndKeepsPermissionsAndLinks) {
  put("real.kob", "old\n");
  ::chmod(path("real.kob").c_str(), 0640);
  fs::create_symlink("real.kob", dir_ / "link.kob");
  FileReplace file;
  int unit = 0;
  ASSERT_EQ(file.open(path("link.kob"), false, unit), 0);
  ASSERT_GT(unit, 0);
  EXPECT_EQ(kal_write_line(unit, "new"), 0);
  EXPECT_EQ(get("real.kob"), "old\n");  // nothing replaced before the commit
  EXPECT_EQ(files(), 3);                // the temporary file beside it
  ASSERT_EQ(file.commit(), 0);
  EXPECT_EQ(get("real.kob"), "new\n");
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.kob"));
  struct stat st{};
  ASSERT_EQ(::stat(path("real.kob").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(files(), 2);
}

TEST_F(FileReplaceTest, AppendKeepsTheOldTextInFront) {
  put("a.kob", "first\n");
  FileReplace file;
  int unit = 0;
  ASSERT_EQ(file.open(path("a.kob"), true, unit), 0);
  kal_write_line(unit, "second");
  ASSERT_EQ(file.commit(), 0);
  EXPECT_EQ(get("a.kob"), "first\nsecond\n");
  // Appending to a missing file is refused, as opening it "OLD" is.
  FileReplace missing;
  EXPECT_NE(missing.open(path("none.kob"), true, unit), 0);
  EXPECT_FALSE(fs::exists(dir_ / "none.kob"));
}

TEST_F(FileReplaceTest, AbandonedAndFailedWritesKeepTheOldFile) {
  put("a.kob", "old\n");
  {
    FileReplace file;  // destroyed without commit
    int unit = 0;
    ASSERT_EQ(file.open(path("a.kob"), false, unit), 0);
    kal_write_line(unit, "half");
  }
  EXPECT_EQ(get("a.kob"), "old\n");
  EXPECT_EQ(files(), 1);
  // A full device is written in place; the failure shows at the commit.
  FileReplace full;
  int unit = 0;
  ASSERT_EQ(full.open("/dev/full", false, unit), 0);
  kal_write_line(unit, "text");
  EXPECT_NE(full.commit(), 0);
  EXPECT_EQ(full.error_text(), "Failed to write file /dev/full: No space left on device");
}

// A named pipe (whose open would wait for a reader forever) and a folder are
// refused at the open with their kind as the reason; nothing is made beside
// them and a link to the pipe is refused the same way.
TEST_F(FileReplaceTest, ANamedPipeAndAFolderAreRefusedAtTheOpen) {
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  fs::create_directory(dir_ / "folder");
  fs::create_symlink("pipe", dir_ / "link");
  const struct {
    const char* name;
    const char* kind;
  } cases[] = {{"pipe", "a named pipe"}, {"folder", "a folder"}, {"link", "a named pipe"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FileReplace file;
    int unit = 0;
    EXPECT_NE(file.open(path(c.name), false, unit), 0);
    EXPECT_EQ(unit, 0);
    EXPECT_EQ(file.error_text(), "The file " + path(c.name) + " is " + c.kind + ", not a regular file");
    EXPECT_EQ(files(), 3);
  }
}

TEST_F(FileReplaceTest, WriteFailingOnARegularFileKeepsTheOldFileAndLeavesNoTemporary) {
  put("a.kob", "old\n");
  FileReplace file;
  int unit = 0;
  ASSERT_EQ(file.open(path("a.kob"), false, unit), 0);
  int status = 0;
  {
    // Files may grow to 100 bytes: the new text of 4000 bytes cannot be written.
    test::FileSizeLimit limit(100);
    ASSERT_TRUE(limit.ok());
    for (int i = 0; i < 100; ++i) kal_write_line(unit, std::string(39, 'x'));
    status = file.commit();
  }
  EXPECT_EQ(status, EFBIG);
  EXPECT_EQ(file.error_text(), "Failed to write file " + path("a.kob") + ": File too large");
  EXPECT_EQ(get("a.kob"), "old\n");
  EXPECT_EQ(files(), 1);  // the temporary file is gone
}

}  // namespace
}  // namespace vexil::core
