// tests/core/loop_errors_test.cpp — the error collector of a parallel loop:
// workers record, nothing reaches the message system inside the loop, the
// caller sends one report after it, the same for 1 and 8 threads.
#include "core/loop_errors.hpp"

#include <gtest/gtest.h>
#include <omp.h>

#include <string>
#include <vector>

#include "core/messages.hpp"
#include "lsi_capture.hpp"

namespace vexil::core {
namespace {

using test::LsiCapture;

constexpr int kPoints = 20000;

// Every point from 1234 on whose index is a multiple of 7 fails, each with its own text.
bool fails(int i) { return i >= 1234 && i % 7 == 0; }

struct LoopRun {
  std::vector<std::string> during;  // terminal lines written while the loop ran
  std::vector<std::string> after;   // terminal lines of the report
  int status = 0;
  std::int64_t index = -1;
  std::vector<double> values;
};

LoopRun run_loop(int threads) {
  LoopRun run;
  LsiCapture cap;
  LoopErrors errors;
  run.values.assign(kPoints, 0.0);
  omp_set_num_threads(threads);
#pragma omp parallel for schedule(dynamic, 16)
  for (int i = 0; i < kPoints; ++i) {
    if (fails(i)) {
      errors.record(i, 1 + i % 3, "SURFACE_POINT", "FATAL",
                    "Point " + std::to_string(i) + " lies outside the surface");
      continue;
    }
    run.values[i] = 0.5 * i;
  }
  run.during = cap.term_lines();
  run.index = errors.index();
  run.status = errors.report();
  run.after = cap.term_lines();
  return run;
}

TEST(LoopErrors, EightThreadsGiveExactlyOneReportAfterTheLoop) {
  const LoopRun serial = run_loop(1);
  const LoopRun parallel = run_loop(8);
  for (const LoopRun* run : {&serial, &parallel}) {
    EXPECT_TRUE(run->during.empty());
    // The lowest failing index is 1239 (7 * 177); its status 1 + 1239 % 3 = 1.
    EXPECT_EQ(run->index, 1239);
    EXPECT_EQ(run->status, 1);
    const std::vector<std::string> expected = {" ERROR: Point 1239 lies outside the surface", " "};
    EXPECT_EQ(run->after, expected);
  }
  EXPECT_EQ(parallel.values, serial.values);  // the points that did not fail are all done
}

TEST(LoopErrors, StatusClearAndTheLoopWithoutFailures) {
  LsiCapture cap;
  LoopErrors errors;
  EXPECT_FALSE(errors.failed());
  EXPECT_EQ(errors.status(), 0);
  EXPECT_EQ(errors.report(), 0);  // nothing failed: nothing sent
  EXPECT_TRUE(cap.term_lines().empty());
  EXPECT_FALSE(kal_lsi_fatal_issued());

  // A worker's own status is kept; status 0 recorded as a failure still reports 1.
  errors.record(40, 0, "R", "WARNING", "later");
  errors.record(3, 7, "R", "WARNING", "first");
  errors.record(9, 5, "R", "WARNING", "middle");
  EXPECT_TRUE(errors.failed());
  EXPECT_EQ(errors.status(), 7);
  EXPECT_EQ(errors.text(), "first");
  EXPECT_EQ(errors.report(), 7);
  EXPECT_EQ(cap.term_lines(), (std::vector<std::string>{" WARNING: first", " "}));

  errors.clear();
  EXPECT_FALSE(errors.failed());
  EXPECT_EQ(errors.status(), 0);
  errors.record(5, 0, "R", "WARNING", "zero status");
  EXPECT_EQ(errors.status(), 1);
  EXPECT_EQ(errors.report(), 1);
}

}  // namespace
}  // namespace vexil::core
