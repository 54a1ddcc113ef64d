// End-to-end runs of vexil9 that make their files in more folders than the
// run can hold open, or under a small limit of open files: each folder the
// run cannot hold has its files recorded by their paths, so the run goes to
// its end (exit 0), writes every output and leaves none of its own files.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/lsi_capture.hpp"
#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// The limit of open files the child runs under (0: as inherited); the child
// closes every descriptor it inherited beyond its standard streams first, so
// that the limit is what the run has.
int open_file_limit = 0;
void limit_open_files() {
  if (open_file_limit <= 0) return;
  ::close_range(3, ~0U, 0);
  const struct rlimit limit = {static_cast<rlim_t>(open_file_limit), static_cast<rlim_t>(open_file_limit)};
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(95);
}

// The smallest limit of open files the run is tried under. A sanitized build
// gets two more: the undefined-behaviour sanitizer reads an object's type
// table through a pipe of its own before it checks the type, and with no
// descriptor left for that pipe it reports a fault that is not there.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kFewDescriptors = 9;
#else
constexpr int kFewDescriptors = 7;
#endif

// Each of folders PO objects (a paraboloid at 1 GHz, 100 PO points) gets its
// currents in a folder of its own (d0, d1 ...); then, in the folder e, one
// more object gets its currents and a cut its field from them, written into
// the subfolder out: the cut's temporary file there is renamed to it by its
// path when that folder is not held.
TEST(HeldFolders, MoreFoldersThanHeldOrFewDescriptorsRunToTheEnd) {
  ASSERT_TRUE(vexil9_built());
  std::string kob = read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "po_convergence.kob");
  kob.replace(kob.find("sequence(10 GHz)"), 16, "sequence(1 GHz)");
  kob.replace(kob.find("polarisation: linear)"), 21, "polarisation: linear, file_name: \"out/pattern.cut\")");
  struct Row {
    const char* what;
    int folders;
    int limit;     // of open files, 0 none
    bool summary;  // the summary can be made (under the fewest descriptors it may not be)
  } rows[] = {
      {"300 folders", 300, 0, true},
      {"50 folders, 40 descriptors", 50, 40, true},
      {"one folder, few descriptors", 0, kFewDescriptors, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RunFolder folder("held_folders");
    folder.provide_definition_files();
    std::string objects = kob, commands = "files read all m.kob\n";
    for (int i = 0; i < row.folders; ++i) {
      const std::string n = std::to_string(i);
      objects += "po" + n + " po_single_face_scatterer (frequency: ref(freq), scatterer: ref(main), method: po)\n";
      fs::create_directory(folder.path() / ("d" + n));
      commands += "customize directory d" + n + "\ncommand object po" + n +
                  " get_currents (source: sequence(ref(feed)))\ncustomize directory ..\n";
    }
    fs::create_directories(folder.path() / "e" / "out");
    commands += "customize directory e\n"
                "command object po_main get_currents (source: sequence(ref(feed)))\n"
                "command object pattern get_field (source: sequence(ref(po_main)))\n"
                "quit\n";
    folder.write("m.kob", objects);
    folder.write("run.cmf", commands);
    open_file_limit = row.limit;
    Child child(vexil9_exe(), {"run.cmf"}, folder.path(), "", 1, limit_open_files);
    const RunResult r = child.finish(300);
    EXPECT_EQ(r.exit_status, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    EXPECT_FALSE(contains(r.out, "ERROR")) << r.out.substr(0, 3000);
    EXPECT_TRUE(contains(folder.read("e/out/pattern.cut"), "Field data in cuts"));
    std::vector<std::string> left = run_files_left(folder.path());
    for (const std::string& sub : {std::string("e"), std::string("e/out")}) {
      for (const std::string& name : run_files_left(folder.path() / sub)) left.push_back(sub + "/" + name);
    }
    for (int i = 0; i < row.folders; ++i) {
      const std::string sub = "d" + std::to_string(i);
      for (const std::string& name : run_files_left(folder.path() / sub)) left.push_back(sub + "/" + name);
    }
    EXPECT_EQ(left, std::vector<std::string>{});
    const std::vector<fs::path> own = run_summaries(folder.path());
    if (row.summary) {
      ASSERT_EQ(own.size(), 1u);
    }
    if (own.size() == 1) {
      EXPECT_TRUE(contains(read_file(own[0]), "Path=\"e/out/pattern.cut\"")) << read_file(own[0]);
    } else {
      // A summary that cannot be made says why.
      EXPECT_TRUE(contains(vexil::test::joined_words(r.out), "cannot be created: Too many open files")) << r.out.substr(0, 3000);
    }
  }
}

}  // namespace
}  // namespace vexil::runtest
