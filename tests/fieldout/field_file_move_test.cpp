// A stored field read through a temporary name: the field file is moved onto
// the temporary name, and a signal that comes right after the move, on this
// thread or on another one, ends the run with the file back under its own
// name, byte for byte, and no temporary file left. Each case runs in a forked
// child; the rename the child calls is the test's own, which sends the signal
// as soon as the file has moved.
#include <gmock/gmock.h>
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/output_file_summary.hpp"
#include "core/signal_handling.hpp"
#include "core/temp_files.hpp"
#include "fieldout/field_commands.hpp"
#include "fieldout/field_storage.hpp"
#include "fieldout/field_storage_data.hpp"
#include "fieldout/field_storage_in_file.hpp"
#include "fieldout_support.hpp"
#include "sources/source.hpp"

namespace {
// When set: an interrupt comes right after the next rename that succeeds,
// from this thread (1) or to the waiting thread (2).
std::atomic<int> interrupt_after_rename{0};
std::atomic<pthread_t> waiting_thread{};

// The interrupt above, after a rename that succeeded.
void interrupt_after(int rc) {
  if (rc == 0) {
    const int how = interrupt_after_rename.exchange(0);
    if (how == 1) ::raise(SIGINT);
    if (how == 2) {
      ::pthread_kill(waiting_thread.load(), SIGINT);
      ::usleep(50000);  // the handler runs there meanwhile
    }
  }
}
}  // namespace

// The system's rename and renameat (the run moves its own files through the
// folders it holds), with the interrupt above.
extern "C" int rename(const char* from, const char* to) noexcept {
  using Rename = int (*)(const char*, const char*);
  static const Rename real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
  const int rc = real(from, to);
  interrupt_after(rc);
  return rc;
}

extern "C" int renameat(int from_dir, const char* from, int to_dir, const char* to) noexcept {
  using RenameAt = int (*)(int, const char*, int, const char*);
  static const RenameAt real = reinterpret_cast<RenameAt>(::dlsym(RTLD_NEXT, "renameat"));
  const int rc = real(from_dir, from, to_dir, to);
  interrupt_after(rc);
  return rc;
}

namespace vexil::fieldout::test {
namespace {

namespace fs = std::filesystem;

class FieldFileMove : public FieldoutTest {
 protected:
  void SetUp() override {
    FieldoutTest::SetUp();
    field_commands_reset();
    core::output_file_summary_reset();
    dir_ = fs::temp_directory_path() / ("vexil_field_move_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);  // temporary files are made in the working folder
    ASSERT_EQ(load_objects("f frequency (frequency_list: sequence(10 GHz))\n"
                           "cs coor_sys ()\n"
                           "feed simple_tapered_pattern (frequency: ref(f), coor_sys: ref(cs), taper_angle: 30, "
                           "taper: sequence(-12, -12), polarisation: linear_x)\n"
                           "cut spherical_cut (coor_sys: ref(cs), theta_range: struct(start: -90, end: 90, np: 37), "
                           "phi_range: struct(start: 0, end: 90, np: 3), file_name: \"stored.cut\")\n"),
              0);
    ASSERT_EQ(basic::test::run_command("cut get_field (source: sequence(ref(feed)))"), 0);
  }
  void TearDown() override {
    std::string none;
    core::get_t_file_name(none, true);
    core::output_file_summary_reset();
    fs::current_path(old_);
    fs::remove_all(dir_);
    FieldoutTest::TearDown();
  }
  // The child's exit status after it read the cut through a temporary name.
  int read_in_child(int how) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int slot = slot_of("cut");
      fieldlib::field_type record;
      if (field_storage_allocate_field_data(field_storage_record_at(slot)->partitions.max_points, record) != 0)
        ::_exit(97);
      waiting_thread.store(::pthread_self());
      std::thread worker([] {
        waiting_thread.store(::pthread_self());
        for (;;) ::pause();
      });
      worker.detach();
      while (waiting_thread.load() == ::pthread_self()) ::usleep(1000);
      core::set_signals(true, false);
      interrupt_after_rename.store(how);
      field_storage_in_temp_file(slot, 0, 1, 1, record);
      // The handler ends the child (on the other thread it may still be at work).
      for (int i = 0; i < 600; ++i) ::usleep(100000);
      ::_exit(2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }
  fs::path dir_, old_;
};

TEST_F(FieldFileMove, ASignalRightAfterTheMoveLeavesTheFieldFileUnderItsName) {
  const std::string bytes = read_text(dir_ / "stored.cut");
  ASSERT_THAT(bytes, ::testing::HasSubstr("Field data in cuts"));
  for (int how : {1, 2}) {
    SCOPED_TRACE(how == 1 ? "on this thread" : "on another thread");
    EXPECT_EQ(read_in_child(how), 1);
    for (const auto& e : fs::directory_iterator(dir_))
      EXPECT_NE(e.path().filename().string().rfind("tmp_", 0), 0u) << e.path();
    ASSERT_TRUE(read_text(dir_ / "stored.cut") == bytes) << "the field file is not back under its name";
  }
}

}  // namespace
}  // namespace vexil::fieldout::test
