// An end-to-end run of vexil9 that makes a currents file in each of 300
// folders whose paths are longer than a path may be: no such file can be
// recorded by its path, so each folder is held while its file is there. The
// run goes to its end (before, the 256th folder was refused with "No
// temporary file for the currents: Too many open files" while the run held
// some 260 descriptors) and leaves none of its files in any folder.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

constexpr int kLevels = 18;    // folders of 244 bytes: a path of some 4400 bytes
constexpr int kFolders = 300;  // each with a currents file

std::string level_name(int k) { return "L" + std::to_string(k) + "_" + std::string(240, 'x'); }

// The names of the run's files left in the folder open on fd.
std::vector<std::string> files_left(int fd) {
  std::vector<std::string> left;
  const int copy = ::dup(fd);
  DIR* d = copy >= 0 ? ::fdopendir(copy) : nullptr;
  if (d == nullptr) return {"(cannot be listed)"};
  for (dirent* e; (e = ::readdir(d)) != nullptr;) {
    const std::string name = e->d_name;
    if (name.rfind("tmp_", 0) == 0 || name.find(".partial") != std::string::npos) left.push_back(name);
  }
  ::closedir(d);
  return left;
}

TEST(FoldersWithoutFullPath, EachFolderIsHeldAndTheRunGoesToItsEnd) {
  ASSERT_TRUE(vexil9_built());
  RunFolder folder("folders_without_full_path");
  folder.provide_definition_files();
  std::string kob = read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "po_convergence.kob");
  kob.replace(kob.find("sequence(10 GHz)"), 16, "sequence(1 GHz)");
  std::string commands = "files read all " + folder.file("m.kob") + "\n";
  // The chain of long folders, made through descriptors (no path reaches its end).
  int fd = ::open(folder.path().c_str(), O_DIRECTORY | O_RDONLY);
  ASSERT_GE(fd, 0);
  for (int k = 0; k < kLevels; ++k) {
    ASSERT_EQ(::mkdirat(fd, level_name(k).c_str(), 0755), 0);
    const int next = ::openat(fd, level_name(k).c_str(), O_DIRECTORY | O_RDONLY);
    ::close(fd);
    fd = next;
    ASSERT_GE(fd, 0);
    commands += "customize directory " + level_name(k) + "\n";
  }
  for (int i = 0; i < kFolders; ++i) {
    const std::string n = std::to_string(i);
    ASSERT_EQ(::mkdirat(fd, ("d" + n).c_str(), 0755), 0);
    kob += "po" + n + " po_single_face_scatterer (frequency: ref(freq), scatterer: ref(main), method: po)\n";
    commands += "customize directory d" + n + "\ncommand object po" + n +
                " get_currents (source: sequence(ref(feed)))\ncustomize directory ..\n";
  }
  commands += "quit\n";
  folder.write("m.kob", kob);
  folder.write("run.cmf", commands);
  const RunResult r = run_vexil({"run.cmf"}, folder.path(), "", 300);
  EXPECT_EQ(r.exit_status, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
  EXPECT_FALSE(contains(r.out, "ERROR")) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
  EXPECT_FALSE(contains(r.out, "Too many open files"));
  std::vector<std::string> left;
  for (int i = 0; i < kFolders; ++i) {
    const int d = ::openat(fd, ("d" + std::to_string(i)).c_str(), O_DIRECTORY | O_RDONLY);
    ASSERT_GE(d, 0);
    for (const std::string& name : files_left(d)) left.push_back("d" + std::to_string(i) + "/" + name);
    ::close(d);
  }
  ::close(fd);
  EXPECT_EQ(left, std::vector<std::string>{});
  // The chain gets short names from the top down, so that the folder can be removed.
  int up = ::open(folder.path().c_str(), O_DIRECTORY | O_RDONLY);
  for (int k = 0; k < kLevels && up >= 0; ++k) {
    ::renameat(up, level_name(k).c_str(), up, "p");
    const int next = ::openat(up, "p", O_DIRECTORY | O_RDONLY);
    ::close(up);
    up = next;
  }
  if (up >= 0) ::close(up);
}

}  // namespace
}  // namespace vexil::runtest
