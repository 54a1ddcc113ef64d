// Tests of the records of the run's own files: a folder held for them costs
// one descriptor however many files are made there, a folder that cannot be
// held (too few descriptors left) has its files recorded by their paths and
// still removed, a file without a full path (a working folder deeper than a
// path may be long) has its folder held all the same, or is refused, and a
// name longer than a folder entry may have is refused whole, never cut.
#include "core/signal_handling.hpp"

#include <dirent.h>
#include <signal.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <cstdio>
#include <string>
#include <vector>

#include "core/own_files.hpp"
#include "core/temp_files.hpp"

namespace vexil::core {
namespace {

namespace fs = std::filesystem;

// The descriptors the process has open.
int open_descriptors() {
  int n = 0;
  DIR* d = ::opendir("/proc/self/fd");
  if (d == nullptr) return -1;
  for (dirent* e; (e = ::readdir(d)) != nullptr;)
    if (e->d_name[0] != '.') ++n;
  ::closedir(d);
  return n - 1;  // the listing's own
}

class OwnFileRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    first_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("vexil_records_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "sub");
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(first_);
    fs::remove_all(dir_);
  }
  // Makes path as a file of the run and removes it again; false when either fails.
  static bool make_and_remove(const std::string& path) {
    const int fd = own_file_create(path, false);
    if (fd < 0) return false;
    ::close(fd);
    return own_file_remove(path) == 0 && !fs::exists(path);
  }
  fs::path first_, dir_;
};

// Files made and removed one after another in the working folder and in
// sub/: the two folders are held once, no descriptor more per file.
TEST_F(OwnFileRecords, AHeldFolderCostsOneDescriptorHoweverManyFilesAreMadeThere) {
  ASSERT_TRUE(make_and_remove("first"));
  ASSERT_TRUE(make_and_remove("sub/first"));
  const int before = open_descriptors();
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(make_and_remove("f" + std::to_string(i)));
    ASSERT_TRUE(make_and_remove("sub/f" + std::to_string(i)));
  }
  EXPECT_LE(open_descriptors(), before);
}

// Under a limit of open files that leaves no descriptor to spare for a new
// folder, the files of a folder not held yet are made, recorded by their
// paths and removed (by the end of the run too), and the descriptor tried
// for the folder is not kept. In a child, whose limit is its own.
TEST_F(OwnFileRecords, AFolderThatCannotBeHeldHasItsFilesRecordedByPath) {
  fs::create_directories(dir_ / "low");
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The next descriptor and two more: a folder's descriptor would leave
    // fewer than the run keeps to spare.
    const int next = ::open("/dev/null", O_RDONLY);
    ::close(next);
    const struct rlimit limit = {static_cast<rlim_t>(next + 3), static_cast<rlim_t>(next + 3)};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(90);
    const int before = open_descriptors();
    for (int i = 0; i < 50; ++i)
      if (!make_and_remove("low/f" + std::to_string(i))) ::_exit(91);
    if (open_descriptors() > before) ::_exit(92);
    // Temporary files made there go at the normal end of the run and at a
    // signal that ends it.
    for (const char* name : {"tmp_0000", "tmp_0001"}) {
      const int fd = own_file_create(std::string("low/") + name, true, name);
      if (fd < 0) ::_exit(93);
      ::close(fd);
      if (!own_file_is_temporary(std::string("low/") + name) ||
          !own_file_is_temporary(own_file_path(std::string("low/") + name)))
        ::_exit(94);
      if (std::string(name) == "tmp_0000") {
        std::string none;
        get_t_file_name(none, true);
        if (fs::exists("low/tmp_0000")) ::_exit(95);
      }
    }
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 1);
    set_signals(true, false);
    ::raise(SIGINT);
    ::_exit(96);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);  // the handler's end
  EXPECT_TRUE(fs::is_empty(dir_ / "low"));
}

// The folders of a working folder deeper than a path may be long: 22 of 200 bytes.
std::string deep_part(int i) { return std::to_string(100 + i) + std::string(197, 'd'); }
constexpr int kDeepParts = 22;

// Gives every deep folder below base the short name p, so that it can be removed by path.
void shorten_deep_folder(const fs::path& base) {
  int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int i = 0; i < kDeepParts && fd >= 0; ++i) {
    ::renameat(fd, deep_part(i).c_str(), fd, "p");
    const int next = ::openat(fd, "p", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    fd = next;
  }
  if (fd >= 0) ::close(fd);
}

// A temporary file made in a working folder that has no full path, under a
// limit of open files that leaves no descriptor to spare for a folder: its
// folder is held all the same, so that from another folder, which has a
// user's file of the same name, the file is found (own_temporary_files leads
// to it) and removed, and the user's file is never taken for it. With no
// descriptor at all for the folder the file is refused (EMFILE), and nothing
// is made; files made in several such folders one after another are all
// made. In a child, whose limit and working folder are its own.
TEST_F(OwnFileRecords, AFileWithoutAFullPathHasItsFolderHeldOrIsRefused) {
  constexpr int kDeepFolders = 5;
  fs::create_directories(dir_ / "other");
  { std::FILE* f = std::fopen((dir_ / "other" / "tmp_0000").c_str(), "w"); std::fputs("the user\n", f); std::fclose(f); }
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (int i = 0; i < kDeepParts; ++i)
      if (::mkdir(deep_part(i).c_str(), 0755) != 0 || ::chdir(deep_part(i).c_str()) != 0) ::_exit(80);
    if (own_file_path("tmp_0000") != "tmp_0000") ::_exit(81);  // no full path
    const int next = ::open("/dev/null", O_RDONLY);
    ::close(next);
    // Descriptors for the folder and the file, none to spare: held.
    struct rlimit limit = {static_cast<rlim_t>(next + 3), static_cast<rlim_t>(next + 3)};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(85);
    const int fd = own_file_create("tmp_0000", true, "tmp_0000");
    if (fd < 0) ::_exit(86);
    ::close(fd);
    struct stat made {};
    if (::lstat("tmp_0000", &made) != 0) ::_exit(87);
    if (::chdir((dir_ / "other").c_str()) != 0) ::_exit(88);
    const std::vector<OwnFileRecord> records = own_temporary_files();
    if (records.size() != 1 || records[0].in_working_folder) ::_exit(89);
    struct stat found {};
    if (::lstat(records[0].path.c_str(), &found) != 0 || found.st_ino != made.st_ino) ::_exit(90);
    if (own_file_is_temporary("tmp_0000") || own_file_remove("tmp_0000") != 1) ::_exit(91);
    if (temp_file_path("tmp_0000") != records[0].path) ::_exit(92);
    std::string none;
    get_t_file_name(none, true);  // the normal end of the run
    if (::lstat(records[0].path.c_str(), &found) == 0 || signal_temp_file_count() != 0) ::_exit(93);
    // One such folder after another, each held beyond the spare descriptors
    // while its file is there: a folder let go gives its descriptor back.
    for (int n = 0; n < kDeepFolders; ++n) {
      const fs::path base = dir_ / ("d" + std::to_string(n));
      if (::mkdir(base.c_str(), 0755) != 0 || ::chdir(base.c_str()) != 0) ::_exit(94);
      for (int i = 0; i < kDeepParts; ++i)
        if (::mkdir(deep_part(i).c_str(), 0755) != 0 || ::chdir(deep_part(i).c_str()) != 0) ::_exit(95);
      if (!make_and_remove("f")) ::_exit(96);
    }
    // No descriptor left for a file beside its folder: refused, nothing made.
    if (::chdir("..") != 0) ::_exit(82);
    const int last = ::open("/dev/null", O_RDONLY);
    ::close(last);
    limit.rlim_cur = static_cast<rlim_t>(last);
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(82);
    errno = 0;
    if (own_file_create("g", false) != -1 || errno != EMFILE) ::_exit(83);
    struct stat st {};
    if (::lstat("g", &st) == 0) ::_exit(84);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::FILE* f = std::fopen((dir_ / "other" / "tmp_0000").c_str(), "r");
  ASSERT_NE(f, nullptr);
  char text[32] = {};
  EXPECT_NE(std::fgets(text, sizeof text, f), nullptr);
  std::fclose(f);
  EXPECT_STREQ(text, "the user\n");
  shorten_deep_folder(dir_);
  for (int n = 0; n < kDeepFolders; ++n) shorten_deep_folder(dir_ / ("d" + std::to_string(n)));
  std::vector<std::string> left;
  fs::path deepest = dir_;
  for (int i = 0; i < kDeepParts; ++i) deepest /= "p";
  for (const auto& e : fs::directory_iterator(deepest)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{});
}

// A name in a folder entry may have up to 255 bytes: one of 256 (a partial
// file's name beside a file of 248 bytes) is refused as too long, and no file
// of its first 255 bytes is made instead.
TEST_F(OwnFileRecords, ANameLongerThanAFolderEntryIsRefusedWhole) {
  const std::string longest(255, 'a');
  EXPECT_TRUE(make_and_remove(longest));
  EXPECT_TRUE(make_and_remove("sub/" + longest));
  for (const std::string& folder : {std::string(), std::string("sub/")}) {
    SCOPED_TRACE(folder);
    const std::string name = std::string(248, 'b') + ".partial";
    ASSERT_EQ(name.size(), 256u);
    errno = 0;
    EXPECT_EQ(own_file_create(folder + name, false), -1);
    EXPECT_EQ(errno, ENAMETOOLONG);
    EXPECT_FALSE(fs::exists(folder + name.substr(0, 255)));
  }
  EXPECT_TRUE(fs::is_empty(dir_ / "sub"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// The table of held folders has a place for each record of the run's files
// and each name to go back to: 300 folders with a file each are all held
// (the old table of 256 refused the 257th as "Too many open files"), and
// when every place is taken (folders held for the rest of the run) the
// refusal says that this table is full, with its size, not that the
// system's descriptors ran out. In a child, whose limit is its own.
TEST_F(OwnFileRecords, AFullTableOfHeldFoldersIsSaidAsSuch) {
  struct rlimit limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 2400) GTEST_SKIP() << "too few descriptors allowed";
  constexpr int kFolders = 2400;
  for (int i = 0; i < kFolders; ++i) fs::create_directory(dir_ / ("d" + std::to_string(i)));
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? 4096 : std::min<rlim_t>(limit.rlim_max, 4096);
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(80);
    const int before = open_descriptors();
    for (int i = 0; i < 300; ++i) {
      const int fd = own_file_create("d" + std::to_string(i) + "/f", false);
      if (fd < 0) ::_exit(81);
      ::close(fd);
    }
    if (open_descriptors() < before + 300) ::_exit(82);  // each folder held
    int refused_at = -1, error = 0;
    for (int i = 300; i < kFolders; ++i) {
      errno = 0;
      if (own_folder_hold("d" + std::to_string(i) + "/x") < 0) {
        refused_at = i;
        error = errno;
        break;
      }
    }
    if (refused_at < 2000) ::_exit(83);
    if (error != EMFILE || !own_file_table_was_full(error)) ::_exit(84);
    if (own_file_error_text(error) !=
        "The table of the folders the run holds is full (2080 folders): no more folders of the run's files can "
        "be held")
      ::_exit(85);
    // A file of a folder with a full path is still made (recorded by it).
    const std::string last = "d" + std::to_string(kFolders - 1) + "/f";
    const int fd = own_file_create(last, false);
    if (fd < 0) ::_exit(86);
    ::close(fd);
    if (own_file_remove(last) != 0) ::_exit(87);
    for (int i = 0; i < 300; ++i)
      if (own_file_remove("d" + std::to_string(i) + "/f") != 0) ::_exit(88);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists(dir_ / "d0" / "f"));
}

// Bringing the records up to date after a command costs the same however
// many files the run keeps: with 600 files, each call looks at 16 of them
// (they have birth times, so no later file passes for one), and a file
// removed by others is found within the turns that cover the table, or at
// once when its name is looked up.
TEST_F(OwnFileRecords, BringingTheRecordsUpToDateCostsTheSameForManyFiles) {
  constexpr int kFiles = 600;
  for (int i = 0; i < kFiles; ++i) {
    const int fd = own_file_create("f_" + std::to_string(i), true, "f_" + std::to_string(i));
    ASSERT_GE(fd, 0) << i;
    ::close(fd);
  }
  struct statx probe {};
  if (::statx(AT_FDCWD, "f_0", AT_SYMLINK_NOFOLLOW, STATX_BTIME, &probe) != 0 ||
      (probe.stx_mask & STATX_BTIME) == 0)
    GTEST_SKIP() << "no birth times here";
  const int before = signal_temp_file_count();
  ASSERT_GE(before, kFiles);
  ASSERT_EQ(::unlink("f_10"), 0);
  ASSERT_EQ(::unlink("f_500"), 0);
  // A look-up of the name ends its record at once.
  EXPECT_FALSE(own_file_is_temporary("f_10"));
  EXPECT_EQ(signal_temp_file_count(), before - 1);
  long long most = 0;
  for (int turn = 0; turn < kFiles / 16 + 1; ++turn) {
    const long long looks = own_file_identity_looks();
    signal_sync_temp_files();
    most = std::max(most, own_file_identity_looks() - looks);
  }
  EXPECT_LE(most, 16);
  EXPECT_EQ(signal_temp_file_count(), before - 2);
  for (int i = 0; i < kFiles; ++i) {
    if (i != 10 && i != 500) {
      EXPECT_EQ(own_file_remove("f_" + std::to_string(i)), 0) << i;
    }
  }
  EXPECT_EQ(signal_temp_file_count(), before - kFiles);
}

}  // namespace
}  // namespace vexil::core
