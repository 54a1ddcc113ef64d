// Machine layer: path search, shell commands, folders, arguments, threads.
#include "core/machine.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <omp.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>

#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vexil::core {
namespace {

class Machine : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::TempDir() + "/machine_" + std::to_string(::getpid());
    ::mkdir(dir_.c_str(), 0755);
    ::mkdir((dir_ + "/x").c_str(), 0755);
    std::ofstream(dir_ + "/x/prog.cmd") << "QUIT\n";
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  std::string dir_;
};

TEST_F(Machine, FindFileSkipsEmptyEntriesAndKeepsOneSlash) {
  struct Row { std::string list; std::string file; std::string found; };
  const std::vector<Row> rows = {
      {"/usr/bin::" + dir_ + "/x/", "prog.cmd", dir_ + "/x/prog.cmd"},
      {":" + dir_ + "/x", "prog.cmd", dir_ + "/x/prog.cmd"},
      {dir_ + "/x:", "  prog.cmd  ", dir_ + "/x/prog.cmd"},
      {"/usr/bin:" + dir_, "prog.cmd", ""},
      {"", "prog.cmd", ""},
      {dir_, "x", ""},  // a folder is not a file
  };
  for (const Row& r : rows) {
    ::setenv("VEXIL_TEST_PATH", r.list.c_str(), 1);
    std::string path = "junk";
    const int len = kal_findfile(r.file, "VEXIL_TEST_PATH", path);
    EXPECT_EQ(path, r.found) << r.list;
    EXPECT_EQ(len, static_cast<int>(r.found.size())) << r.list;
  }
  ::unsetenv("VEXIL_TEST_PATH");
  std::string path;
  EXPECT_EQ(kal_findfile("prog.cmd", "VEXIL_TEST_PATH", path), 0);
}

TEST_F(Machine, SystemCommandStatus) {
  struct Row { std::string command; int status; };
  for (const Row& r : {Row{"true", 0}, Row{"false", 1}, Row{"no_such_program_vexil_xyz", 1},
                       Row{"exit 3", 1}, Row{"cat", 0}}) {  // cat reads /dev/null: ends at once
    int status = -1;
    kal_system_command(r.command + " 2>/dev/null", status);
    EXPECT_EQ(status, r.status) << r.command;
  }
}

// An empty command runs nothing and succeeds, as the shell takes it; a
// comment ends at a line end, and what follows it there runs.
TEST_F(Machine, EmptyCommandsRunNothing) {
  const std::string marker = dir_ + "/ran.txt";
  struct Row { std::string command; int status; bool runs; };
  const Row rows[] = {
      {"", 0, false},
      {"   ", 0, false},
      {" \t \n ", 0, false},
      {"# a note", 0, false},
      {"  # a note; false", 0, false},
      {"# a note\ntouch " + marker, 0, true},
      {"# a note\nfalse", 1, false},
  };
  for (const Row& r : rows) {
    std::remove(marker.c_str());
    int status = -1;
    kal_system_command(r.command, status);
    EXPECT_EQ(status, r.status) << r.command;
    EXPECT_EQ(std::ifstream(marker).good(), r.runs) << r.command;
  }
}

// Every command of a pipeline reads /dev/null, and only the first: a pipe's
// reader gets what its writer gives (it read /dev/null instead).
TEST_F(Machine, SystemCommandPipelinesReadTheirOwnPipes) {
  const std::string out = dir_ + "/piped.txt";
  struct Row { std::string command; int status; std::string written; };
  const Row rows[] = {
      {"echo through-the-pipe | cat > " + out, 0, "through-the-pipe\n"},
      {"cat | wc -c | tr -d ' ' > " + out, 0, "0\n"},  // the first cat reads /dev/null
      {"true | false", 1, ""},
      {"false | true", 0, ""},
      {"echo commented > " + out + " # a comment", 0, "commented\n"},
  };
  for (const Row& r : rows) {
    std::remove(out.c_str());
    int status = -1;
    kal_system_command(r.command, status);
    EXPECT_EQ(status, r.status) << r.command;
    std::ifstream in(out);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, r.written) << r.command;
  }
}

// The signal masks of the command's process as the system shows them
// (/proc/self/status: "SigBlk", "SigIgn"), read by the command itself.
std::uint64_t mask_of(const std::string& status_text, const std::string& field) {
  const std::size_t at = status_text.find(field + ":");
  if (at == std::string::npos) return ~std::uint64_t{0};
  return std::stoull(status_text.substr(at + field.size() + 1), nullptr, 16);
}

std::uint64_t bit(int signal_number) { return std::uint64_t{1} << (signal_number - 1); }

// The command starts as system(3) starts it whatever the caller does with the
// interrupt and the quit meanwhile: both at their default action in the
// command (an ignored one too), every other ignored signal still ignored, and
// the caller's signal mask as it is.
TEST_F(Machine, TheCommandStartsWithTheCallersMaskAndTheDefaultInterrupt) {
  const std::string out = dir_ + "/status.txt";
  struct sigaction ignore {}, old_int {}, old_quit {}, old_usr2 {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGINT, &ignore, &old_int), 0);
  ASSERT_EQ(sigaction(SIGQUIT, &ignore, &old_quit), 0);
  ASSERT_EQ(sigaction(SIGUSR2, &ignore, &old_usr2), 0);
  sigset_t block, old_mask;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR1);
  ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &block, &old_mask), 0);
  int status = -1;
  kal_system_command("cat /proc/self/status > " + out, status);
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  sigaction(SIGUSR2, &old_usr2, nullptr);
  ASSERT_EQ(status, 0);
  std::ifstream in(out);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::uint64_t blocked = mask_of(text, "SigBlk"), ignored = mask_of(text, "SigIgn");
  EXPECT_EQ(blocked & (bit(SIGUSR1) | bit(SIGCHLD) | bit(SIGINT)), bit(SIGUSR1)) << text;
  EXPECT_EQ(ignored & (bit(SIGINT) | bit(SIGQUIT) | bit(SIGUSR2)), bit(SIGUSR2)) << text;
}

TEST_F(Machine, ChdirRemovesQuotes) {
  char buf[4096];
  const std::string old = ::getcwd(buf, sizeof buf);
  int status = -1;
  kal_chdir("   ", status);
  EXPECT_EQ(status, 1);
  kal_chdir("  \"" + dir_ + "/x\"  ", status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(std::ifstream("prog.cmd").good());
  kal_chdir(dir_ + "/missing", status);
  EXPECT_EQ(status, 1);
  kal_chdir(old, status);
  EXPECT_EQ(status, 0);
}

TEST_F(Machine, RenameAndModificationTime) {
  const std::string a = dir_ + "/a.txt", b = dir_ + "/b.txt";
  EXPECT_EQ(get_file_modification_time(a), 0);
  std::ofstream(a) << "1\n";
  const long long t1 = get_file_modification_time(a);
  EXPECT_GT(t1, 0);
  int status = -1;
  kal_rename_file(a, b, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(get_file_modification_time(a), 0);
  EXPECT_EQ(get_file_modification_time(b), t1);
  kal_rename_file(a, b, status);
  EXPECT_NE(status, 0);
}

TEST_F(Machine, ArgumentsAreTrimmed) {
  std::string long_arg(600, 'a');
  std::vector<std::string> args = {"vexil9", "  run.cmf ", "", long_arg};
  std::vector<char*> argv;
  for (auto& s : args) argv.push_back(s.data());
  kal_set_args(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(kal_nargs(), 4);
  std::string a;
  kal_getarg(1, a);
  EXPECT_EQ(a, "run.cmf");
  kal_getarg(2, a);
  EXPECT_EQ(a, "");
  kal_getarg(3, a);
  EXPECT_EQ(a, long_arg);
  kal_getarg(9, a);
  EXPECT_EQ(a, "");
}

TEST_F(Machine, PlatformUserPidThreads) {
  std::string text;
  get_platform_string(text);
#if defined(__APPLE__)
  EXPECT_EQ(text, "(Mac OS X Intel 64-bit)");
#elif defined(__linux__) && defined(__x86_64__)
  EXPECT_EQ(text, "(Linux x86 64-bit)");
#endif
  int pid = 0;
  kal_get_pid(pid);
  EXPECT_EQ(pid, static_cast<int>(::getpid()));
  std::string user;
  int status = -1;
  kal_get_username(user, status);
  EXPECT_EQ(status, 0);

  // The count follows the team size; a team of two or more is written to an
  // unset OMP_NUM_THREADS (for the child processes), a team of one leaves it
  // unset. The team size is fixed here so that the result does not depend on
  // the cores of the machine.
  const char* preset = std::getenv("OMP_NUM_THREADS");
  const std::string saved = preset ? preset : "";
  const int saved_team = omp_get_max_threads();
  const int saved_dynamic = omp_get_dynamic();
  omp_set_dynamic(0);
  const struct {
    int team;
    const char* env;  // OMP_NUM_THREADS afterwards, nullptr: unset
  } rows[] = {{3, "3"}, {1, nullptr}, {2, "2"}};
  for (const auto& row : rows) {
    ::unsetenv("OMP_NUM_THREADS");
    omp_set_num_threads(row.team);
    kal_parallel_init(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(n_threads, row.team);
    EXPECT_EQ(n_threads_total, row.team);
    const char* env = std::getenv("OMP_NUM_THREADS");
    if (row.env == nullptr) {
      EXPECT_EQ(env, nullptr) << row.team;
    } else {
      ASSERT_NE(env, nullptr) << row.team;
      EXPECT_STREQ(env, row.env);
    }
  }
  ::setenv("OMP_NUM_THREADS", "4", 1);
  omp_set_num_threads(3);
  kal_parallel_init(status);
  EXPECT_STREQ(std::getenv("OMP_NUM_THREADS"), "4");  // an existing value is kept
  omp_set_num_threads(saved_team);
  omp_set_dynamic(saved_dynamic);
  if (preset) ::setenv("OMP_NUM_THREADS", saved.c_str(), 1);
  else ::unsetenv("OMP_NUM_THREADS");

  std::string cmd, idl;
  cmd_idl_fixed_names(cmd, idl);
  EXPECT_EQ(cmd.substr(cmd.size() - 10), "/vexil.cmd");
  EXPECT_EQ(idl.substr(idl.size() - 10), "/vexil.idl");
}

// Threads of this process, as the kernel counts them.
int process_threads() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  }
  return -1;
}

// Counting the threads starts none: a run wakes only the threads its loops
// size for themselves. The team asked for is larger than one, so a count by
// a parallel region would start threads here.
TEST(MachineThreads, ParallelInitStartsNoThreads) {
  const char* preset = std::getenv("OMP_NUM_THREADS");
  const std::string saved = preset ? preset : "";
  const int saved_team = omp_get_max_threads();
  omp_set_num_threads(4);
  const int before = process_threads();
  ASSERT_GT(before, 0);
  int status = -1;
  kal_parallel_init(status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(n_threads, 4);
  EXPECT_EQ(process_threads(), before);
  omp_set_num_threads(saved_team);
  if (preset) ::setenv("OMP_NUM_THREADS", saved.c_str(), 1);
  else ::unsetenv("OMP_NUM_THREADS");
}

}  // namespace
}  // namespace vexil::core
