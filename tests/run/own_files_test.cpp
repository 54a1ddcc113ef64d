// End-to-end runs of vexil9 with the run's own files: the currents file and
// the other temporary files are found where they were made after
// "customize directory" changed the working folder, are never taken for the
// user's files of the same names in the new folder, are refused as outputs by
// any path, and are removed at every way out (the end of the run and each
// signal that ends it), during the writing of EDI and cut files too; EDI files
// of names up to the longest a folder entry may have are written.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kGetCurrents = "command object po_main get_currents (source: sequence(ref(feed)))\n";
constexpr const char* kField = "command object pattern get_field (source: sequence(ref(po_main)))\n";

class OwnFiles : public RunFolderTest {
 protected:
  OwnFiles() : RunFolderTest("own_files") {}
  void SetUp() override {
    RunFolderTest::SetUp();
    // The convergence run's paraboloid (po_main, 151 PO points), a smaller
    // second one (po_b) and a cut of the first.
    std::string kob = read_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "po_convergence.kob");
    kob = kob.substr(0, kob.find("pattern spherical_cut"));
    folder_.write("po.kob", kob +
                                "ring_b elliptical_rim (half_axis: struct(x: 0.2 m, y: 0.2 m))\n"
                                "main_b reflector (coor_sys: ref(global), surface: ref(dish), rim: ref(ring_b))\n"
                                "po_b po_single_face_scatterer (frequency: ref(freq), scatterer: ref(main_b), method: po)\n"
                                "pattern spherical_cut (coor_sys: ref(global), theta_range: struct(start: -10, end: 10, "
                                "np: 41), phi_range: struct(start: 0, end: 90, np: 2), polarisation: linear)\n");
    fs::create_directory(folder_.path() / "sub");
  }
  void TearDown() override { ::unsetenv("VEXIL_CURRENTS_MEMORY_MB"); }
  RunResult run(const std::string& commands) {
    folder_.write("run.cmf", "files read all po.kob\n" + commands + "quit\n");
    return run_vexil({"run.cmf"}, folder_.path(), "", 120);
  }
  std::vector<std::string> leftovers() const {
    std::vector<std::string> left = run_files_left(folder_.path());
    for (const std::string& name : run_files_left(folder_.path() / "sub")) left.push_back("sub/" + name);
    return left;
  }
};

// After the change the first object's field comes from its own currents file
// in the first folder, whether the currents are kept in memory or streamed from
// the file, and also when a second object made its currents in the new folder
// meanwhile: the cut is the one of a run without the change.
TEST_F(OwnFiles, TheCurrentsFileIsFoundWhereItWasMade) {
  const RunResult reference = run(std::string(kGetCurrents) + kField);
  ASSERT_EQ(reference.exit_status, 0) << reference.out;
  const std::string cut = folder_.read("pattern.cut");
  ASSERT_TRUE(contains(cut, "Field data in cuts"));
  fs::remove(folder_.path() / "pattern.cut");
  struct Row {
    const char* what;
    const char* memory_mb;  // "" the default budget
    std::string between;    // commands in the new folder before the field
  } rows[] = {
      {"kept in memory", "", ""},
      {"streamed from the file", "0.000001", ""},
      {"a second object's currents in the new folder", "",
       "command object po_b get_currents (source: sequence(ref(feed)))\n"},
      {"streamed, a second object's currents in the new folder", "0.000001",
       "command object po_b get_currents (source: sequence(ref(feed)))\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (*row.memory_mb != 0) ::setenv("VEXIL_CURRENTS_MEMORY_MB", row.memory_mb, 1);
    const RunResult r = run(std::string(kGetCurrents) + "customize directory sub\n" + row.between + kField);
    ::unsetenv("VEXIL_CURRENTS_MEMORY_MB");
    EXPECT_EQ(finding(r), "") << r.out;
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_FALSE(contains(r.out, "Error in opening file")) << r.out;
    EXPECT_EQ(folder_.read("sub/pattern.cut"), cut);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    fs::remove(folder_.path() / "sub" / "pattern.cut");
  }
}

// An output that leads to the live currents file (or its partial file) from
// the new folder is refused, and the file stays the run's: a field after the
// refusal still comes from it. A user's file of the same bare name in the new
// folder is no file of the run: the end of the run keeps it.
TEST_F(OwnFiles, TheRunsFilesAreRefusedAsOutputsByAnyPath) {
  folder_.write("sub/tmp_0001", "the user's own file\n");
  for (const char* name : {"../tmp_0001", "../tmp_0001.partial"}) {
    SCOPED_TRACE(name);
    folder_.write("bad.kob", std::string("bad spherical_cut (coor_sys: ref(global), theta_range: struct(start: "
                                         "-10, end: 10, np: 41), phi_range: struct(start: 0, end: 90, np: 2), "
                                         "polarisation: linear, file_name: \"") +
                                 name + "\")\n");
    const RunResult r = run(std::string("files read all bad.kob\n") + kGetCurrents + "customize directory sub\n" +
                            "command object bad get_field (source: sequence(ref(po_main)))\n");
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, std::string("The file ") + name + " is the temporary file")) << r.out;
    EXPECT_EQ(leftovers(), std::vector<std::string>{"sub/tmp_0001"});
    EXPECT_EQ(folder_.read("sub/tmp_0001"), "the user's own file\n");
  }
}

// A signal after the change removes the run's temporary files in the first
// folder and keeps the user's files of the same names in the new one.
TEST_F(OwnFiles, ASignalAfterTheChangeRemovesOnlyTheRunsFiles) {
  folder_.write("run.cmf", std::string("files read all po.kob\n") + kGetCurrents + "customize directory sub\nprompt\n");
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(sig);
    folder_.write("sub/tmp_0000", "the user's\n");
    folder_.write("sub/tmp_0001", "the user's\n");
    Child child(vexil9_exe(), {"run.cmf"}, folder_.path());
    ASSERT_TRUE(child.wait_for_output(" VEXIL>", 120)) << child.out();
    ASSERT_NE(run_files_left(folder_.path()), std::vector<std::string>{});  // the run's currents are there
    child.send_signal(sig);
    const RunResult r = child.finish(60);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_EQ(run_files_left(folder_.path()), std::vector<std::string>{});
    EXPECT_EQ(folder_.read("sub/tmp_0000"), "the user's\n");
    EXPECT_EQ(folder_.read("sub/tmp_0001"), "the user's\n");
    for (const std::string& name : run_files_left(folder_.path())) fs::remove(folder_.path() / name);
  }
}

// A file of the run is removed or replaced by the user, after the first
// get_currents of an object: its currents file (tmp_0001), or the name of the
// trial file of its convergence (tmp_0000, removed when the convergence
// ended; a link or a pipe made there may get its freed inode number at once).
// A second get_currents of the object then makes new files of the run, which
// the end of the run removes, and leaves what the user put under the old name
// (and what a link there leads to) as it is. The field comes from the new
// currents.
TEST_F(OwnFiles, AFileOfTheRunTheUserReplacedStaysAndTheNextOnesGo) {
  const RunResult reference = run(std::string(kGetCurrents) + kField);
  ASSERT_EQ(reference.exit_status, 0) << reference.out;
  const std::string cut = folder_.read("pattern.cut");
  const std::string kob = folder_.read("po.kob");
  fs::remove(folder_.path() / "pattern.cut");
  struct Row {
    const char* name;     // the run's file
    const char* replace;  // the shell command that replaces it
    fs::file_type left;   // what stands under its name at the end
  } rows[] = {
      {"tmp_0001", "rm tmp_0001 && ln -s po.kob tmp_0001", fs::file_type::symlink},
      {"tmp_0001", "rm tmp_0001 && mkfifo tmp_0001", fs::file_type::fifo},
      {"tmp_0001", "rm tmp_0001", fs::file_type::not_found},
      {"tmp_0000", "rm -f tmp_0000 && ln -s po.kob tmp_0000", fs::file_type::symlink},
      {"tmp_0000", "rm -f tmp_0000 && mkfifo tmp_0000", fs::file_type::fifo},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.replace);
    const RunResult r = run(std::string(kGetCurrents) + "system " + row.replace + "\n" + kGetCurrents + kField);
    EXPECT_EQ(finding(r), "") << r.out;
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_EQ(folder_.read("pattern.cut"), cut);
    EXPECT_EQ(folder_.read("po.kob"), kob);
    const fs::path user = folder_.path() / row.name;
    EXPECT_EQ(fs::symlink_status(user).type(), row.left);
    std::error_code ec;
    if (row.left == fs::file_type::symlink) {
      EXPECT_EQ(fs::read_symlink(user, ec), "po.kob");
    }
    EXPECT_EQ(leftovers(), row.left == fs::file_type::not_found ? std::vector<std::string>{}
                                                                : std::vector<std::string>{row.name});
    fs::remove(user);
    fs::remove(folder_.path() / "pattern.cut");
  }
}

// Reads the run's output until its prompt has been written n times; false
// when the output ends or timeout seconds pass first.
bool wait_for_prompts(Child& child, int n, double timeout) {
  using clock = std::chrono::steady_clock;
  const auto end = clock::now() + std::chrono::duration<double>(timeout);
  auto prompts = [&child]() {
    int k = 0;
    for (auto at = child.out().find(" VEXIL>"); at != std::string::npos; at = child.out().find(" VEXIL>", at + 1)) ++k;
    return k;
  };
  while (prompts() < n) {
    const auto before = clock::now();
    // Reads what came meanwhile (the text never comes); returns at once when
    // the output is closed.
    if (!child.wait_for_output("\x01", 0.2) && clock::now() - before < std::chrono::milliseconds(100)) return false;
    if (clock::now() > end) return false;
  }
  return true;
}

// The currents file is replaced by a link to the object file while the run
// waits at its prompt, so that no command of the run has looked at its files
// since they were made. The next get_currents of the object makes a new
// currents file of the run (removed at its end) and leaves the link and the
// object file as they are; the field comes from the new currents.
TEST_F(OwnFiles, ACurrentsFileReplacedWhileTheRunWaitsAtThePromptStays) {
  const RunResult reference = run(std::string(kGetCurrents) + kField);
  ASSERT_EQ(reference.exit_status, 0) << reference.out;
  const std::string cut = folder_.read("pattern.cut");
  const std::string kob = folder_.read("po.kob");
  fs::remove(folder_.path() / "pattern.cut");
  Child child(vexil9_exe(), {}, folder_.path());
  ASSERT_TRUE(wait_for_prompts(child, 1, 60)) << child.out();
  child.write_input("files read all po.kob\n");
  ASSERT_TRUE(wait_for_prompts(child, 2, 60)) << child.out();
  child.write_input(kGetCurrents);
  ASSERT_TRUE(wait_for_prompts(child, 3, 120)) << child.out();
  const fs::path currents = folder_.path() / "tmp_0001";
  ASSERT_EQ(fs::symlink_status(currents).type(), fs::file_type::regular) << child.out();
  fs::remove(currents);
  fs::create_symlink("po.kob", currents);
  child.write_input(std::string(kGetCurrents) + kField + "quit\n");
  const RunResult r = child.finish(120);
  EXPECT_EQ(finding(r), "") << r.out;
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_EQ(folder_.read("pattern.cut"), cut);
  EXPECT_EQ(folder_.read("po.kob"), kob);
  EXPECT_EQ(fs::symlink_status(currents).type(), fs::file_type::symlink);
  std::error_code ec;
  EXPECT_EQ(fs::read_symlink(currents, ec).string(), "po.kob");
  EXPECT_EQ(leftovers(), std::vector<std::string>{"tmp_0001"});
}

// A closed standard output ends the run as an interrupt does: status 1 and no
// file of the run left.
TEST_F(OwnFiles, AClosedStandardOutputRemovesTheRunsFiles) {
  folder_.write("run.cmf", std::string("files read all po.kob\n") + kGetCurrents + "prompt\n");
  Child child(vexil9_exe(), {"run.cmf"}, folder_.path());
  ASSERT_TRUE(child.wait_for_output(" VEXIL>", 120)) << child.out();
  ASSERT_NE(leftovers(), std::vector<std::string>{});
  child.close_output();
  child.write_input("\n\n");  // each command writes a prompt
  const RunResult r = child.finish(60);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// A feed's field on a cut of half a million points, in the file format given
// ("" a text cut file).
constexpr const char* kFeedModel =
    "freq frequency (frequency_list: sequence(10 GHz))\n"
    "global coor_sys ()\n"
    "feed simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(global), taper_angle: 20, "
    "taper: sequence(-12, -12), polarisation: linear_x)\n";

// A second signal while the handler works (in the pause of a termination
// request, or a few milliseconds after it) ends nothing of its own: the
// run's files are gone and the exit status is 1, as for every way out. The
// run has worker threads, which a signal for the process may reach.
TEST_F(OwnFiles, ASecondSignalWhileTheHandlerWorksEndsTheRunWithStatusOne) {
  folder_.write("run.cmf", std::string("files read all po.kob\n") + kGetCurrents + "prompt\n");
  struct Row {
    int second;
    bool in_the_pause;  // after the handler's first line, else at once
  } rows[] = {{SIGINT, true}, {SIGTERM, true}, {SIGHUP, true}, {SIGHUP, false}, {SIGQUIT, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.second) + (row.in_the_pause ? " in the pause" : " at once"));
    Child child(vexil9_exe(), {"run.cmf"}, folder_.path(), "", 4);
    ASSERT_TRUE(child.wait_for_output(" VEXIL>", 120)) << child.out();
    ASSERT_NE(leftovers(), std::vector<std::string>{});
    child.send_signal(SIGTERM);
    if (row.in_the_pause) {
      ASSERT_TRUE(child.wait_for_output("Termination request received from the operating system\n", 30));
    }
    child.send_signal(row.second);
    const RunResult r = child.finish(60);
    EXPECT_EQ(r.signal, 0) << r.out;
    EXPECT_EQ(r.exit_status, 1) << r.out;
    if (row.in_the_pause) {
      EXPECT_TRUE(contains(r.out, " VEXIL aborting\n")) << r.out;
    }
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    for (const std::string& name : run_files_left(folder_.path())) fs::remove(folder_.path() / name);
  }
}

// A temporary file the run renamed over its output (a cut in the working
// folder) is no file of the run any more, and another program's file under
// the same temporary name stays at the end of the run and at each signal:
// a new file there (when that output is replaced, its freed inode number may
// go to the next new file, as it does at once on ext4), and the run's very
// file moved back under the temporary name.
TEST_F(OwnFiles, ATemporaryNameTakenAgainAfterTheRenameStays) {
  folder_.write("feed.kob", std::string(kFeedModel) +
                                "feed_pattern spherical_cut (coor_sys: ref(global), theta_range: struct(start: "
                                "-10, end: 10, np: 5), phi_range: struct(start: 0, end: 90, np: 2), "
                                "polarisation: linear)\n");
  const std::string get_field =
      "files read all feed.kob\n"
      "command object feed_pattern get_field (source: sequence(ref(feed)))\n";
  folder_.write("run.cmf", get_field + "quit\n");
  ASSERT_EQ(run_vexil({"run.cmf"}, folder_.path()).exit_status, 0);
  const std::string cut = folder_.read("feed_pattern.cut");
  ASSERT_TRUE(contains(cut, "Field data in cuts"));
  struct Row {
    const char* what;
    const char* system;       // what the other program does after the run's cut
    std::string cut_after;    // feed_pattern.cut at the end ("" gone)
    std::string tmp_after;    // tmp_0000 at the end
  } rows[] = {
      {"a new file", "echo new > o.new && mv o.new feed_pattern.cut && echo user data > tmp_0000", "new\n",
       "user data\n"},
      {"the run's cut moved back", "mv feed_pattern.cut tmp_0000", "", cut},
  };
  for (const Row& row : rows) {
    for (int sig : {0, SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(row.what) + ", signal " + std::to_string(sig));
      const std::string commands = get_field + "system " + row.system + "\n";
      RunResult r;
      if (sig == 0) {
        folder_.write("run.cmf", commands + "quit\n");
        r = run_vexil({"run.cmf"}, folder_.path());
      } else {
        folder_.write("run.cmf", commands + "prompt\n");
        Child child(vexil9_exe(), {"run.cmf"}, folder_.path());
        ASSERT_TRUE(child.wait_for_output(" VEXIL>", 60)) << child.out();
        child.send_signal(sig);
        r = child.finish(60);
      }
      EXPECT_EQ(r.exit_status, sig == 0 ? 0 : 1) << r.out;
      EXPECT_EQ(folder_.read("feed_pattern.cut"), row.cut_after);
      EXPECT_EQ(folder_.read("tmp_0000"), row.tmp_after) << r.out;
      fs::remove(folder_.path() / "tmp_0000");
      fs::remove(folder_.path() / "feed_pattern.cut");
    }
  }
}

// An output named as the run's next temporary name, in a fresh folder: the
// writer's own temporary file takes another name, and the output is written
// under its own (a cut of one source, one in another folder, a cut of two
// sources gathered in a temporary file, a grid).
TEST_F(OwnFiles, AnOutputNamedAsTheNextTemporaryNameIsWritten) {
  const std::string cut_range =
      "coor_sys: ref(global), theta_range: struct(start: -10, end: 10, np: 5), "
      "phi_range: struct(start: 0, end: 90, np: 2)";
  const std::string grid_range =
      "coor_sys: ref(global), x_range: struct(start: -0.05, end: 0.05, np: 5), "
      "y_range: struct(start: -0.05, end: 0.05, np: 5)";
  struct Row {
    const char* what;
    std::string object;   // the output object o
    std::string sources;
    const char* name;     // its file_name
    const char* header;   // a text the output holds
  } rows[] = {
      {"a cut", "spherical_cut (" + cut_range, "ref(feed)", "tmp_0000", "Field data in cuts"},
      {"a cut in another folder", "spherical_cut (" + cut_range, "ref(feed)", "sub/tmp_0000", "Field data in cuts"},
      {"a cut of two sources", "spherical_cut (" + cut_range, "ref(feed), ref(feed)", "tmp_0000",
       "Field data in cuts"},
      {"a grid", "spherical_grid (" + grid_range, "ref(feed)", "tmp_0000", "++++"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    folder_.write("feed.kob", std::string(kFeedModel) + "o " + row.object + ", file_name: \"" + row.name + "\")\n");
    folder_.write("run.cmf", "files read all feed.kob\ncommand object o get_field (source: sequence(" +
                                 std::string(row.sources) + "))\nquit\n");
    const RunResult r = run_vexil({"run.cmf"}, folder_.path());
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
    EXPECT_TRUE(contains(folder_.read(row.name), row.header)) << folder_.read(row.name);
    EXPECT_EQ(leftovers(), std::vector<std::string>{row.name});
    fs::remove(folder_.path() / row.name);
  }
}

// The OpenMP run time ends the program through exit when it cannot start its
// threads (here: a user allowed two processes, four threads asked for): the
// run's files go, and the log says that the run ended.
TEST_F(OwnFiles, AnExitFromTheRunTimeLibraryRemovesTheRunsFiles) {
  folder_.write("run.cmf", std::string("files read all po.kob\n") + kGetCurrents + kField + "quit\n");
  fs::permissions(folder_.path(), fs::perms::all);
  const std::string out = folder_.file("out.txt"), err = folder_.file("err.txt");
  const std::string exe = vexil9_exe();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder_.path().c_str()) != 0) ::_exit(97);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ::dup2(o, 1);
    ::dup2(e, 2);
    const rlimit two{2, 2};
    ::setrlimit(RLIMIT_NPROC, &two);
    // The limit binds an ordinary user only: the superuser runs as one.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(54321) != 0 || ::setuid(54321) != 0))
      ::_exit(96);
    ::setenv("OMP_NUM_THREADS", "4", 1);
    // The leak check of the checked build needs a process of its own at the
    // end, which the limit refuses: it would end the run with its own status.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string no_leak_check =
        std::string(asan != nullptr && *asan != '\0' ? asan : "detect_leaks=1") + ":detect_leaks=0";
    ::setenv("ASAN_OPTIONS", no_leak_check.c_str(), 1);
    ::execl(exe.c_str(), exe.c_str(), "run.cmf", static_cast<char*>(nullptr));
    ::_exit(95);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  ASSERT_EQ(WEXITSTATUS(status), 1) << folder_.read("out.txt") << folder_.read("err.txt");
  ASSERT_TRUE(contains(folder_.read("err.txt"), "Thread creation failed")) << folder_.read("err.txt");
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
  EXPECT_TRUE(contains(folder_.read("vexil.log"), "The run was ended by a run-time library before its end"))
      << folder_.read("vexil.log");
}

std::string big_cut(const std::string& format, const std::string& name) {
  return "big spherical_cut (coor_sys: ref(global), theta_range: struct(start: -180, end: 180, np: 10001), "
         "phi_range: struct(start: 0, end: 180, np: 50), polarisation: linear, " +
         (format.empty() ? std::string() : "file_format: " + format + ", ") + "file_name: \"" + name + "\")\n";
}

// An interrupt while an EDI file or a cut file in another folder is written
// removes the temporary file it is written under.
TEST_F(OwnFiles, AnInterruptWhileAFieldFileIsWrittenRemovesItsTemporaryFile) {
  struct Row {
    const char* format;
    const char* name;
    fs::path folder;     // where the temporary file appears
    const char* prefix;  // how its name begins (not the summary's temporary file)
  } rows[] = {{"edi", "big.edx", folder_.path(), "big.edx.tmp"},
              {"", "sub/big.cut", folder_.path() / "sub", "tmp_"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    folder_.write("feed.kob", std::string(kFeedModel) + big_cut(row.format, row.name));
    folder_.write("run.cmf",
                  "files read all feed.kob\ncommand object big get_field (source: sequence(ref(feed)))\nquit\n");
    Child child(vexil9_exe(), {"run.cmf"}, folder_.path());
    bool seen = false;
    for (int i = 0; i < 200000 && !seen && !contains(child.out(), "Total time was"); ++i) {
      for (const auto& e : fs::directory_iterator(row.folder)) {
        const std::string name = e.path().filename().string();
        std::error_code ec;
        if (name.rfind(row.prefix, 0) == 0 && fs::file_size(e.path(), ec) > 0 && !ec)
          seen = true;
      }
      if (!seen) child.wait_for_output("\x01", 0.001);  // reads what the run wrote meanwhile
    }
    ASSERT_TRUE(seen) << child.out();
    child.send_signal(SIGINT);
    const RunResult r = child.finish(60);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, "CTRL+C detected!")) << r.out;
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    for (const std::string& name : run_files_left(folder_.path())) fs::remove(folder_.path() / name);
    for (const std::string& name : run_files_left(folder_.path() / "sub")) fs::remove(folder_.path() / "sub" / name);
    fs::remove(folder_.path() / row.name);
  }
}

// EDI files whose names take 245 to 255 bytes, the longest a folder entry may
// have, are written (their temporary name is cut to fit).
TEST_F(OwnFiles, EdiFilesOfTheLongestNamesAreWritten) {
  for (std::size_t length : {245u, 250u, 255u}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'e') + ".edx";
    folder_.write("feed.kob", std::string(kFeedModel) +
                                  "small spherical_cut (coor_sys: ref(global), theta_range: struct(start: -10, "
                                  "end: 10, np: 5), phi_range: struct(start: 0, end: 90, np: 2), polarisation: "
                                  "linear, file_format: edi, file_name: \"" + name + "\")\n");
    folder_.write("run.cmf",
                  "files read all feed.kob\ncommand object small get_field (source: sequence(ref(feed)))\nquit\n");
    const RunResult r = run_vexil({"run.cmf"}, folder_.path());
    EXPECT_EQ(finding(r), "") << r.out;
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_TRUE(contains(folder_.read(name), "<UserText>")) << r.out;
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    fs::remove(folder_.path() / name);
  }
}

}  // namespace
}  // namespace vexil::runtest
