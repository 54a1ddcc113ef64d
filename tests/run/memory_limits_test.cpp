// Runs short of memory: an offset reflector at 150 GHz (PO and PTD currents,
// then their field on three cuts) under limits of the address space
// (RLIMIT_AS) from far too small to enough, on one to eight threads. The
// memory runs out in different places row by row: an allocation on the main
// thread or on a thread of a parallel loop, the stacks of a loop's team, the
// thread that writes the currents file, the field values of the cuts; also
// the stacks OMP_STACKSIZE or GOMP_STACKSIZE give the run time's threads,
// which count against the limit too. Every row either finishes with its cut
// file, or ends with exit status 1 and a memory error on the screen and in
// the log, without the note of an internal error or the contact line (a lack
// of memory is no fault of the program), and leaves none of its temporary
// files.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <string>

#include "run_support.hpp"

namespace vexil::runtest {
namespace {

constexpr char kModel[] = R"(freq  frequency (frequency_list: sequence(150 GHz))
global_cs  coor_sys ()
feed_cs  coor_sys (origin: struct(x: 0 m, y: 0 m, z: 0.5 m), x_axis: struct(x: 0.834862385321101, y: 0, z: 0.550458715596330), y_axis: struct(x: 0, y: -1, z: 0), base: ref(global_cs))
dish_surface  paraboloid (focal_length: 0.5 m)
dish_rim  elliptical_rim (centre: struct(x: 0.3 m, y: 0 m), half_axis: struct(x: 0.25 m, y: 0.25 m))
dish  reflector (coor_sys: ref(global_cs), surface: ref(dish_surface), rim: ref(dish_rim))
feed  simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(feed_cs), taper_angle: 26, taper: sequence(-12, -12), polarisation: linear_x)
dish_po_ptd  po_single_face_scatterer (frequency: ref(freq), scatterer: ref(dish), method: po_plus_ptd)
cuts  spherical_cut (coor_sys: ref(global_cs), theta_range: struct(start: -90, end: 90, np: 181), phi_range: struct(start: 0, end: 90, np: 3), file_name: "cuts.cut")
)";

constexpr char kCommands[] = R"(FILES READ ALL model.kob
COMMAND OBJECT dish_po_ptd get_currents (source: sequence(ref(feed)))
COMMAND OBJECT cuts get_field (source: sequence(ref(dish_po_ptd)))
QUIT
)";

// The limit the next child runs under, and the variable that sets the stack
// of the OpenMP run time's threads with its value (nullptr: neither
// OMP_STACKSIZE nor GOMP_STACKSIZE is set, the default stack); set in the
// child, before the program starts.
rlim_t limit_bytes = RLIM_INFINITY;
const char* stack_variable = nullptr;
const char* stack_value = nullptr;

void limit_address_space() {
  ::unsetenv("OMP_STACKSIZE");
  ::unsetenv("GOMP_STACKSIZE");
  if (stack_variable != nullptr) ::setenv(stack_variable, stack_value, 1);
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = limit_bytes;
  if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(127);
}

// The memory errors a run short of memory may end with: the end of the run,
// or the FATAL of the part whose memory was short (its text on the next line
// after "Message from object ...").
bool memory_error(const std::string& text) {
  return contains(text, "ERROR: Not enough memory for the command: the run ends") ||
         (contains(text, "ERROR: ") && contains(text, "Could not allocate enough memory for "));
}

// Rows of the table that must finish: the run on eight threads needs some
// 120 MB (115 MB are too few), and a team the run time holds from a region
// before takes no room again when the next region asks for it.
bool must_finish(int threads, int mb) { return threads == 8 && mb == 150; }

class MemoryLimits : public RunFolderTest {
 protected:
  MemoryLimits() : RunFolderTest("memory_limits") {}
  void TearDown() override {
    limit_bytes = RLIM_INFINITY;
    stack_variable = stack_value = nullptr;
  }
  // Runs run.cmf under the limit, with the stack variable set as above.
  RunResult run_limited(int threads, int mb) {
    for (const char* old : {"cuts.cut", "vexil.log", "vexil.out"}) std::filesystem::remove(folder_.path() / old);
    limit_bytes = static_cast<rlim_t>(mb) << 20;
    Child child(vexil9_exe(), {"run.cmf", "-nif"}, folder_.path(), "", threads, limit_address_space);
    return child.finish(120);
  }
  // A run that ended short of memory: exit status 1 and the memory error on
  // the screen and in the log.
  void expect_memory_error(const RunResult& r) {
    EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
    EXPECT_TRUE(memory_error(r.out)) << r.out << r.err;
    EXPECT_TRUE(memory_error(folder_.read("vexil.log"))) << folder_.read("vexil.log");
  }
  // A run that finished: its three cuts whole.
  void expect_cuts(const RunResult& r) {
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    const std::vector<Cut> cuts = read_cuts(folder_.read("cuts.cut"));
    ASSERT_EQ(cuts.size(), 3u) << r.out;
    for (const Cut& cut : cuts) EXPECT_EQ(cut.points.size(), 181u);
  }
};

TEST_F(MemoryLimits, ARunShortOfMemoryFinishesOrEndsWithTheMemoryError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "built with AddressSanitizer, whose shadow memory does not fit a limited address space";
#endif
  folder_.write("model.kob", kModel);
  folder_.write("run.cmf", kCommands);
  int finished = 0, ended = 0;
  for (int threads : {1, 2, 4, 8}) {
    for (int mb : {30, 40, 45, 50, 55, 60, 70, 80, 100, 150, 200}) {
      SCOPED_TRACE(testing::Message() << mb << " MB, " << threads << " threads");
      const RunResult r = run_limited(threads, mb);
      EXPECT_EQ(finding(r), "") << r.out << r.err;
      EXPECT_EQ(run_files_left(folder_.path()), std::vector<std::string>{});
      const std::string log = folder_.read("vexil.log");
      for (const std::string& text : {r.out, log}) {
        EXPECT_FALSE(contains(text, "internal error")) << text;
        EXPECT_FALSE(contains(text, "Please report")) << text;
      }
      if (r.exit_status == 0 || must_finish(threads, mb)) {
        ++finished;
        expect_cuts(r);
      } else {
        ++ended;
        expect_memory_error(r);
      }
    }
  }
  // The table reaches from runs that cannot start their work to runs that finish.
  EXPECT_GT(finished, 0);
  EXPECT_GT(ended, 0);
}

// The run time gives each of its threads the stack OMP_STACKSIZE (or, without
// it, GOMP_STACKSIZE in kilobytes) sets, and the address space counts it: a
// team whose stacks of 256 MB do not fit 1 GB ends the run with the memory
// error (not with the run time's own end); a team whose stacks fit finishes.
TEST_F(MemoryLimits, TheStacksTheRunTimeGivesItsThreadsCountAgainstTheLimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "built with AddressSanitizer, whose shadow memory does not fit a limited address space";
#endif
  folder_.write("model.kob", kModel);
  folder_.write("run.cmf", kCommands);
  struct Row {
    const char* variable;
    const char* value;
    int threads;
    bool finishes;
  };
  const Row rows[] = {
      {"OMP_STACKSIZE", "256M", 15, false},
      {"GOMP_STACKSIZE", "262144", 15, false},
      {"OMP_STACKSIZE", "256m", 2, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.variable << "=" << row.value << ", " << row.threads << " threads, 1 GB");
    stack_variable = row.variable;
    stack_value = row.value;
    const RunResult r = run_limited(row.threads, 1024);
    EXPECT_EQ(finding(r), "") << r.out << r.err;
    EXPECT_EQ(run_files_left(folder_.path()), std::vector<std::string>{});
    EXPECT_FALSE(contains(r.out, "run-time library")) << r.out;
    EXPECT_EQ(r.err, "");
    if (row.finishes) {
      expect_cuts(r);
    } else {
      expect_memory_error(r);
    }
  }
}

}  // namespace
}  // namespace vexil::runtest
