// The end of a run with "prompt_before_exit": the file named by argument 1
// (a command file the front end wrote) is deleted only when it is a regular
// file; a pipe, a device, a folder and a symbolic link, with what it points
// to, stay. Every file of a case lies in the run's own folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

class PromptBeforeExit : public RunFolderTest {
 protected:
  PromptBeforeExit() : RunFolderTest("prompt_before_exit") {}
  // The kind of what stands at name, links not followed; "" when nothing does.
  std::string kind(const std::string& name) const {
    struct stat st {};
    if (::lstat(folder_.file(name).c_str(), &st) != 0) return "";
    if (S_ISREG(st.st_mode)) return "file";
    if (S_ISLNK(st.st_mode)) return "link";
    if (S_ISFIFO(st.st_mode)) return "pipe";
    if (S_ISCHR(st.st_mode)) return "device";
    if (S_ISDIR(st.st_mode)) return "folder";
    return "other";
  }
};

// Writes text into the named pipe once the run opens it for reading.
bool feed_pipe(const std::string& path, const std::string& text) {
  for (int tries = 0; tries < 3000; ++tries) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) {
      const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      ::close(fd);
      return ok;
    }
    if (errno != ENXIO) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST_F(PromptBeforeExit, DeletesOnlyARegularFile) {
  struct Row {
    const char* what;
    std::vector<std::string> args;
    std::function<bool()> make;  // false: the case cannot be made here
    bool through_pipe;           // the commands come through a named pipe
    std::vector<std::pair<std::string, std::string>> after;  // name and the kind it has after the run
  } rows[] = {
      {"a regular command file", {"run.cmf", "prompt_before_exit", "-nif"},
       [&] { folder_.write("run.cmf", "quit\n"); return true; }, false, {{"run.cmf", ""}}},
      {"a named pipe", {"pipe.cmf", "prompt_before_exit", "-nif"},
       [&] { return ::mkfifo(folder_.file("pipe.cmf").c_str(), 0600) == 0; }, true, {{"pipe.cmf", "pipe"}}},
      {"a link to a command file", {"link.cmf", "prompt_before_exit", "-nif"},
       [&] {
         folder_.write("target.cmf", "quit\n");
         return ::symlink("target.cmf", folder_.file("link.cmf").c_str()) == 0;
       },
       false, {{"link.cmf", "link"}, {"target.cmf", "file"}}},
      {"a link to a device", {"null.cmf", "prompt_before_exit", "-nif"},
       [&] { return ::symlink("/dev/null", folder_.file("null.cmf").c_str()) == 0; }, false,
       {{"null.cmf", "link"}}},
      // A device node of its own in the run's folder (made only where allowed).
      {"a device", {"device.cmf", "prompt_before_exit", "-nif"},
       [&] { return ::mknod(folder_.file("device.cmf").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
       false, {{"device.cmf", "device"}}},
      // Argument 1 is an option word that names a folder here.
      {"a folder", {"debug", "run2.cmf", "prompt_before_exit", "-nif"},
       [&] {
         folder_.write("run2.cmf", "quit\n");
         return fs::create_directory(folder_.path() / "debug");
       },
       false, {{"debug", "folder"}, {"run2.cmf", "file"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (!row.make()) {
      std::printf("skipped (cannot be made here): %s\n", row.what);
      continue;
    }
    Child child(vexil9_exe(), row.args, folder_.path());
    if (row.through_pipe) {
      ASSERT_TRUE(feed_pipe(folder_.file(row.args[0]), "quit\n"));
    }
    ASSERT_TRUE(child.wait_for_output(" Press enter to continue", 30)) << child.out();
    child.write_input("\n");
    const RunResult r = child.finish(30);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "Total time was")) << r.out;
    for (const auto& [name, kind_after] : row.after) EXPECT_EQ(kind(name), kind_after) << name;
  }
}

}  // namespace
}  // namespace vexil::runtest
