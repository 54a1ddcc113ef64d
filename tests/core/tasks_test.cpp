/*
 * Checks the calendar arithmetic, the task banners, the command text and the timing lines by
 * comparing captured output with exact text. A fake clock supplies the time, and a capture object
 * collects what goes to the terminal, the log and the result file. The task functions share global
 * state, such as the task number and task_finished, so the fixture resets it around each of its
 * tests. A typical test sets a command text, calls task_increment, advances the clock and then
 * reads the captured text. Where only the effect of later calls matters, the text so far is saved
 * first and cut off afterwards.
 */
#include <gtest/gtest.h>

#include "core/clock.hpp"
#include "core/tasks.hpp"
#include "lsi_capture.hpp"

using namespace vexil::core;
using vexil::test::FakeClock;
using vexil::test::LsiCapture;
using Lines = std::vector<std::string>;

namespace {
// The members are built before SetUp and destroyed after TearDown, so both resets run with the
// capture and the fake clock in place. The starting moment, 14:02:09 on March 7, 2014, is the one
// in most expected banners, and the tests that expect task number 1 rely on the reset.
struct TaskTest : ::testing::Test {
  LsiCapture cap;
  FakeClock clock{2014, 3, 7, 14, 2, 9};
  void SetUp() override { tasks_reset_state(); }
  void TearDown() override { tasks_reset_state(); }
};
}  // namespace

TEST(Clock, LeapYearDayNumbers) {
  struct Row { int y, m, d, day; };
  // The rows cover the century rule: 2000 is a leap year, so March 1 is day 31 + 29 + 1 = 61,
  // while in 1900 and 2100 it is day 60.
  const Row rows[] = {{2000, 2, 29, 60}, {2000, 3, 1, 61}, {2100, 3, 1, 60}, {1900, 3, 1, 60},
                      {2024, 12, 31, 366}, {2023, 12, 31, 365}, {2014, 1, 1, 1}};
  for (const auto& r : rows) EXPECT_EQ(day_of_year(r.y, r.m, r.d), r.day) << r.y << "-" << r.m;
  LocalTime t;
  t.year = 2000;
  t.month = 3;
  t.day = 1;
  t.hour = 1;
  t.minute = 2;
  t.second = 3;
  t.millisecond = 250;
  // Day 61 means 60 full days have passed, and 1:02:03.25 adds 3600 + 120 + 3.25 = 3723.25
  // seconds.
  EXPECT_DOUBLE_EQ(seconds_of_year(t), 60 * 86400.0 + 3723.25);
}

TEST(Clock, SecondCountsFromNewYearAndNeverGoesBack) {
  FakeClock clock(2014, 1, 2, 0, 0, 1);
  EXPECT_DOUBLE_EQ(second(), 86401.0);
  clock.advance(0.5);
  EXPECT_DOUBLE_EQ(second(), 86401.5);
  clock.shift_wall(-3600);  // the wall clock goes back an hour (daylight saving)
  EXPECT_DOUBLE_EQ(second(), 86401.5);
  clock.advance(1);
  // Time runs on from the held value at once. Merely holding the largest reading would stay at
  // 86401.5 until the wall clock had made up the hour.
  EXPECT_DOUBLE_EQ(second(), 86402.5);
}

TEST_F(TaskTest, BannerWithCommandTextGolden) {
  // The text is set before task_increment so that the banner can include it. Runs of blanks shrink
  // to one, and what follows the closing bracket is dropped.
  time_set_ext_command_cp("reflector   set   ( a,  b )  tail");
  task_increment();
  EXPECT_EQ(get_time_task_no(), 1);
  EXPECT_FALSE(task_finished);
  const std::string banner = "----- TASK No. 1 -----     Started at 14:02:09 on March  7, 2014";
  EXPECT_EQ(cap.term_lines(), (Lines{" ", " " + banner, " ", " reflector set ( a, b )", " "}));
  EXPECT_EQ(cap.result_lines(), (Lines{" ", " " + banner, " reflector set ( a, b )"}));
  std::string padded = banner;
  // The log gets the banner alone, padded to 80 columns after the leading blank; the terminal and
  // result lines are not padded.
  padded.resize(80, ' ');
  EXPECT_EQ(cap.log_lines(), (Lines{" " + padded}));
  // The banner of this task is written once.
  task_write(" ");
  EXPECT_EQ(cap.term_lines().size(), 5u);
}

TEST_F(TaskTest, BlankCommandTextRepeatsTheBanner) {
  clock.set(2014, 3, 7, 9, 5, 7);
  task_increment();
  Lines t = cap.term_lines();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[1], " ----- TASK No. 1 -----     Started at  9:05:07 on March  7, 2014");
  task_set_command("Get currents");
  task_write(" ");
  t = cap.term_lines();
  EXPECT_EQ(t.size(), 3u + 5u);
  // The repeated banner adds five lines at indices 3 to 7, and the command text is the fourth of
  // them, index 6.
  EXPECT_EQ(t[6], " Get currents");
  task_write(" ");
  EXPECT_EQ(cap.term_lines().size(), 8u);
}

TEST_F(TaskTest, CommandTextOfObjectManagerWins) {
  time_set_ext_command_cp("po get_currents");
  task_set_command("Get currents");
  EXPECT_EQ(time_get_ext_command().substr(0, 15), "po get_currents");
  // Reading the text uses it up: the second read gives a single blank, which stands for no text.
  // The text from task_set_command does not appear in its place.
  EXPECT_EQ(time_get_ext_command(), " ");
  time_set_ext_command_cp("");
  EXPECT_EQ(time_get_ext_command(), " ");
}

TEST(BlankRemoveCmd, Cases) {
  struct Row { const char* in; const char* out; };
  const Row rows[] = {{"x   y  ( a,  b )  z", "x y ( a, b )"},
                      {"  lead  trail  ", " lead trail"},
                      {"a)b)c", "a)b)"},
                      {"plain", "plain"},
                      {"", ""}};
  for (const auto& r : rows) {
    std::string s = r.in;
    blank_remove_cmd(s);
    std::string expected = r.out;
    // The function works in place and keeps the length, filling up with blanks, so the expected
    // text is padded to the input's size: "a)b)c" becomes "a)b)" and one blank.
    expected.resize(std::string(r.in).size(), ' ');
    EXPECT_EQ(s, expected) << r.in;
  }
}

TEST_F(TaskTest, TimeOutputOffWritesNoBanner) {
  time_screen_output_off();
  time_set_ext_command_cp("cmd");
  task_increment();
  EXPECT_EQ(cap.term_text(), "");
  EXPECT_EQ(cap.log_text(), "");
  EXPECT_EQ(cap.result_text(), "");
  // The second half tests the other switch by itself: time output is on again, but task messages
  // are off. Either one silences the banner, while the task number still counts up to 2.
  task_message_enabled = false;
  time_screen_output_on();
  task_increment();
  EXPECT_EQ(cap.term_text(), "");
  EXPECT_EQ(get_time_task_no(), 2);
}

TEST_F(TaskTest, TimeEndReportsOnceWhenFinished) {
  task_increment();
  clock.advance(750);
  time_end();  // task not finished: nothing
  std::string before = cap.term_text();
  task_finished = true;
  time_end();
  time_end();
  // Two calls after the task has finished must add one line only. The 750 seconds appear as 12:30
  // min.
  std::string added = cap.term_text().substr(before.size());
  EXPECT_EQ(added, " Total task time: 12:30 min\n");
  std::string log = cap.log_text();
  std::string line = "Total task time: 12:30 min";
  line.resize(41, ' ');
  EXPECT_NE(log.find(" " + line + "\n"), std::string::npos);
  EXPECT_EQ(cap.result_text().find("Total task time"), std::string::npos);
}

// A task running across New Year reports its true span.
TEST_F(TaskTest, TaskAcrossNewYear) {
  clock.set(2014, 12, 31, 23, 59, 55);
  task_increment();
  // This passes midnight, so the end lies 0.25 s into the new year. A plain difference of two
  // seconds-of-year values would be hugely negative.
  clock.advance(5.25);
  task_finished = true;
  time_end();
  EXPECT_NE(cap.term_text().find(" Total task time:  5.25 sec\n"), std::string::npos);
}

TEST_F(TaskTest, ClosingBanner) {
  task_write(" ", true);  // also when no task ran the caller decides; banner text check
  Lines t = cap.term_lines();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[1], " ----- END OF TASKS -----     Completed at 14:02:09 on March  7, 2014");
}

TEST_F(TaskTest, TimeMessagesAndExpectedTime) {
  // Each percent sign takes the next value: the first becomes 3, and "%x" as a whole becomes 10.
  // The last one finds no value left and disappears, and the double blank shrinks to one.
  time_message("Calculating cut No. %  of %x done 50%", {3, 10});
  time_expected("for field  ", 12.5);
  Lines t = cap.term_lines();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0], " Calculating cut No. 3 of 10 done 50");
  EXPECT_EQ(t[1], "   Expected CPU time for field :       12.50 seconds");
  Lines l = cap.log_lines();
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].size(), 133u);
  EXPECT_EQ(l[1].size(), 81u);
  // The call with true sets the starting mark; the call with false, 90 seconds later, reports the
  // time since then.
  time_since_last_call(true);
  clock.advance(90);
  time_since_last_call(false);
  EXPECT_EQ(cap.term_lines().back(), " Time for subtask:  1:30 min");
}

TEST_F(TaskTest, TimingOutputPiecesShownOnce) {
  task_increment();
  std::string before = cap.term_text();
  time_concat_dyn_out_short(1, "$not shown");
  time_concat_dyn_out_short(12, "$Number of faces");
  // The value -7 shows whether a routine touched the status: a working one sets it to 0, and with
  // the timer disabled it stays -7.
  int status = -7;
  time_estimator_write(status);
  EXPECT_EQ(status, 0);
  time_concat_dyn_out_short(12, "$Number of faces");
  time_estimator_write(status);
  std::string added = cap.term_text().substr(before.size());
  std::string piece = "Number of faces";
  piece.resize(34, ' ');  // the text's "$" took column 1
  piece += "          12";
  // The task's start text first (its banner had no command text), then the piece.
  EXPECT_EQ(added, "  Started at 14:02:09 on March  7, 2014\n\r " + piece + " \n");
  timer_disable();
  status = -7;
  time_estimator_write(status);
  EXPECT_EQ(status, -7);
  block_timer_start_short(1, 1, 2, status, "x");
  EXPECT_EQ(status, -7);
  // Switches the timer back on so that later tests do not inherit the disabled state.
  timer_enable();
}

TEST_F(TaskTest, EstimateLineRules) {
  task_increment();
  int status = -7;
  block_timer_start_short(1, 1, 4, status, "Frequency");
  ASSERT_EQ(status, 0);
  // The 4 s given here and the 4 passed at the block's start make the estimate of 16 s; with 1 s
  // elapsed, 15 s remain.
  block_set_estimated_time(4, status);
  clock.advance(1);
  std::string before = cap.term_text();
  time_estimator_write(status);  // elapsed 1 s, estimate 16 s: shown
  std::string added = cap.term_text().substr(before.size());
  EXPECT_NE(added.find("Estimated task time: 16.00 sec, Estimated remaining time: 15.00 sec"),
            std::string::npos);
  before = cap.term_text();
  clock.advance(1);
  time_estimator_write(status);  // less than 5 s later, estimate not doubled: not shown
  EXPECT_EQ(cap.term_text(), before);
  // The new estimate, 4 times 10 s, is above twice the 16 s shown last, so the line appears
  // although the clock has not moved since the refused call.
  block_set_estimated_time(10, status);  // estimate 40 s: more than doubled
  time_estimator_write(status);
  EXPECT_NE(cap.term_text().substr(before.size()).find("Estimated task time: 40.00 sec"),
            std::string::npos);
}

TEST_F(TaskTest, NoEstimateLineWhileEverythingIsShort) {
  task_increment();
  int status = -7;
  block_timer_start_short(1, 1, 1, status, "short");
  // One times 2 s makes an estimate of just 2 s, too short for an estimate line.
  block_set_estimated_time(2, status);
  clock.advance(1);
  std::string before = cap.term_text();
  time_estimator_write(status);
  EXPECT_EQ(cap.term_text().find("Estimated"), std::string::npos);
  block_timer_end(status);
  EXPECT_EQ(status, 0);
  (void)before;
}
