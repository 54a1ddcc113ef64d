/*
 * Sends messages by class word through kal_lsi_send and kal_lsi_block and compares what reaches
 * the terminal, the log and the result file. The fatal flags, the queued lines and the thresholds
 * are global and carry over from one call to the next, so the order of the sends inside a test is
 * part of what it checks. The MessagesFrontEnd tests attach an answer sink and run in background
 * mode, where messages become encoded answers instead of terminal text. The last group covers the
 * summary of warnings, which is collected while messages are sent and written to the log on
 * request.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/answer_sink.hpp"
#include "core/messages.hpp"
#include "core/warnings_summary.hpp"
#include "lsi_capture.hpp"

using namespace vexil::core;
using vexil::test::FakeClock;
using vexil::test::LsiCapture;
using Lines = std::vector<std::string>;

// Mixed case is not folded: "Warning" matches no known spelling and falls back to code 4, the code
// of FATAL, so a misspelt class word stops a run instead of passing unnoticed.
TEST(Messages, UnknownClassWordCountsAsFatal) {
  EXPECT_EQ(vexil::core::get_lsi_class("Warning"), 4);
  EXPECT_EQ(vexil::core::get_lsi_class("WARNING"), 3);
}

TEST(Messages, ClassWordsAndLevels) {
  struct Row { const char* word; int code; int level; };
  // Trailing blanks are ignored ("warning " gives 3) but a leading blank is not (" INFO" gives 4).
  // Words are known in all capitals or all small letters. Levels do not rise with the codes:
  // MESSAGE has code 6 but level 1, below WARNING with code 3 and level 2.
  const Row rows[] = {
      {"", 1, -2},          {"   ", 1, -2},         {"INFORMATION", 2, 0}, {"INFO", 2, 0},
      {"info", 2, 0},       {"information", 2, 0},  {"WARNING", 3, 2},     {"warning ", 3, 2},
      {"FATAL", 4, 3},      {"fatal", 4, 3},        {"Fatal", 4, 3},       {"STOP", 5, 999},
      {"stop", 5, 999},     {"MESSAGE", 6, 1},      {"message", 6, 1},     {"PROGRESS", 7, 2},
      {"progress", 7, 2},   {"PROGRESS2", 8, 2},    {"progress2", 8, 2},   {"Info", 4, 3},
      {" INFO", 4, 3},      {"ERROR", 4, 3},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(get_lsi_class(r.word), r.code) << r.word;
    EXPECT_EQ(lsi_get_level(get_lsi_class(r.word)), r.level) << r.word;
  }
}

// Every class word in a console run with the start-up thresholds: terminal and
// log lines; the result file never gets message lines.
TEST(Messages, ConsoleGoldenLinesPerClassWord) {
  struct Row { const char* word; Lines term; Lines log; bool fatal; };
  // A terminal line starts with a blank and a log line ends with one, and a completed message is
  // closed by a line holding a single blank. The printed prefix differs from the class word: FATAL
  // prints "ERROR:", STOP prints "FATAL:", and the PROGRESS words print no prefix.
  const Row rows[] = {
      {"INFORMATION", {}, {"INFO: a ", " "}, false},
      {"info", {}, {"INFO: a ", " "}, false},
      {"WARNING", {" WARNING: a", " "}, {"WARNING: a ", " "}, false},
      {"FATAL", {" ERROR: a", " "}, {"ERROR: a ", " "}, true},
      {"STOP", {" FATAL: a", " "}, {"FATAL: a ", " "}, true},
      {"MESSAGE", {" MESSAGE: a", " "}, {"MESSAGE: a ", " "}, false},
      {"PROGRESS", {" a", " "}, {"a ", " "}, false},
      {"PROGRESS2", {" a", " "}, {"a ", " "}, false},
      {"Warning", {" ERROR: a", " "}, {"ERROR: a ", " "}, true},
      {"nonsense", {" ERROR: a", " "}, {"ERROR: a ", " "}, true},
  };
  for (const auto& r : rows) {
    // Each row needs a capture that starts with cleared flags: the STOP row leaves the fatal flags
    // set, and the MESSAGE row after it expects them false.
    LsiCapture cap;
    kal_lsi_send("ROUTINE", r.word, "a");
    EXPECT_EQ(cap.term_lines(), r.term) << r.word;
    EXPECT_EQ(cap.log_lines(), r.log) << r.word;
    EXPECT_EQ(cap.result_text(), "") << r.word;
    EXPECT_EQ(kal_lsi_fatal_issued(), r.fatal) << r.word;
    EXPECT_EQ(kal_lsi_fatal_encountered(), r.fatal) << r.word;
    EXPECT_EQ(error_trace_only, r.fatal) << r.word;
  }
}

TEST(Messages, SwitchedOffClassIsNotWritten) {
  LsiCapture cap;
  kal_lsi_customize("warning", "disable");
  kal_lsi_send("R", "WARNING", "w");
  // PROGRESS is silent too although the customisation names "warning"; the two words share level
  // 2.
  kal_lsi_send("R", "PROGRESS", "p");
  kal_lsi_customize("warning", "enable");
  kal_lsi_customize("message", "off");
  kal_lsi_send("R", "MESSAGE", "m");
  EXPECT_EQ(cap.term_text(), "");
  EXPECT_EQ(cap.log_text(), "");
  // Enabling the class again does not bring back the message sent while it was off: the terminal
  // shows one "m", not two.
  kal_lsi_customize("message", "enable");
  kal_lsi_send("R", "MESSAGE", "m");
  EXPECT_EQ(cap.term_lines(), (Lines{" MESSAGE: m", " "}));
}

TEST(Messages, ThresholdCustomisationClampsAndRefuses) {
  struct Row { const char* value; int expected; bool warned; };
  // Numbers outside 0 to 4 are clamped without a warning ("7" gives 4, "-3" gives 0) and blanks
  // around a number are accepted. Text that is not wholly a number, such as "3x", is refused as a
  // whole, and the threshold keeps its start value -1.
  const Row rows[] = {{"4", 4, false}, {"7", 4, false}, {"-3", 0, false}, {" 2 ", 2, false},
                      {"", -1, true},  {"abc", -1, true}, {"3x", -1, true}};
  for (const auto& r : rows) {
    LsiCapture cap;
    kal_lsi_customize("threshold", r.value);
    EXPECT_EQ(lsi_threshold, r.expected) << r.value;
    const std::string t = cap.term_text();
    EXPECT_EQ(t.find("WARNING: Missing or illegal threshold value!") != std::string::npos, r.warned)
        << r.value;
  }
  {
    LsiCapture cap;
    // In background mode the request has no effect even with a valid number, so the threshold
    // stays -1.
    lsi_background = true;
    kal_lsi_customize("threshold", "3");
    EXPECT_EQ(lsi_threshold, -1);
  }
  {  // With threshold 4 only STOP messages are written anywhere.
    LsiCapture cap;
    kal_lsi_customize("threshold", "4");
    kal_lsi_send("R", "INFO", "i");
    kal_lsi_send("R", "MESSAGE", "m");
    kal_lsi_send("R", "WARNING", "w");
    kal_lsi_send("R", "FATAL", "f");
    // The FATAL above is below the threshold and prints nothing, yet it still counts as issued.
    // Without this call the STOP message would be suppressed as a follow-up error and the two
    // expected lines would be missing.
    kal_lsi_fatal_remove();
    kal_lsi_send("R", "STOP", "s");
    EXPECT_EQ(cap.term_lines(), (Lines{" FATAL: s", " "}));
    EXPECT_EQ(cap.log_lines(), (Lines{"FATAL: s ", " "}));
  }
}

TEST(Messages, WindowWidthCustomisation) {
  struct Row { const char* value; int expected; bool refused; };
  // Widths from 79 to 300 are taken as given. Unlike the threshold, a width outside the range is
  // not clamped: "78" and "301" both leave the default of 80.
  const Row rows[] = {{"78", 80, true}, {"79", 79, false}, {"300", 300, false},
                      {"301", 80, true}, {"", 80, true},   {"wide", 80, true}};
  for (const auto& r : rows) {
    LsiCapture cap;
    kal_lsi_customize("com_window_width", r.value);
    EXPECT_EQ(lsi_command_window_width, r.expected) << r.value;
    EXPECT_EQ(cap.term_text().find("ERROR: Missing or illegal width ( 78<integer<301 )!") !=
                  std::string::npos,
              r.refused)
        << r.value;
    // A refused width is reported as an error and sets the fatal flag, whereas a refused threshold
    // gives a warning.
    EXPECT_EQ(kal_lsi_fatal_issued(), r.refused);
  }
}

TEST(Messages, ProgressWrapsAtWindowWidth) {
  LsiCapture cap;
  std::string text;
  // Builds twenty words of nine equal letters with single blanks between them. Eight words take 8
  // * 9 + 7 = 79 characters and a ninth would make 89, so the text splits into 8, 8 and 4 words,
  // and the closing blank line makes four lines.
  for (int i = 0; i < 20; ++i) text += (i ? " " : "") + std::string(9, static_cast<char>('a' + i));
  kal_lsi_send("R", "PROGRESS", text);
  Lines t = cap.term_lines();
  ASSERT_EQ(t.size(), 4u);
  // Counts words by white space, so the leading blank of a terminal line does not affect the
  // result.
  auto words = [](const std::string& s) {
    std::istringstream in(s);
    int n = 0;
    for (std::string w; in >> w;) ++n;
    return n;
  };
  EXPECT_EQ(words(t[0]), 8);
  EXPECT_EQ(words(t[1]), 8);
  EXPECT_EQ(words(t[2]), 4);
  EXPECT_EQ(t[0].size(), 80u);  // leading blank + 79 characters
  EXPECT_EQ(t[1].size(), 80u);
  EXPECT_EQ(t[0][0], ' ');
  EXPECT_EQ(t[0].substr(1, 9), "aaaaaaaaa");
  EXPECT_EQ(t[3], " ");
  // The log keeps the blank that followed each line's last word, no leading blank.
  Lines l = cap.log_lines();
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0].size(), 80u);
  EXPECT_EQ(l[0].substr(0, 9), "aaaaaaaaa");
  EXPECT_EQ(l[0].back(), ' ');
}

TEST(Messages, WrapKeepsInnerSpacingAndLongWords) {
  LsiCapture cap;
  // Leading blanks collapse into the one blank that starts each line, while the double blank and
  // the tab between the words are kept.
  write_cps_split("   one  two\tthree", 80, "OUT_FILE");
  // A word longer than the width is not cut: 90 characters stay on one line at width 20, and "y"
  // moves to the next.
  write_cps_split(std::string(90, 'x') + " y", 20, "OUT_FILE");
  // Blank text still produces one line with a single blank.
  write_cps_split("    ", 80, "OUT_FILE");
  EXPECT_EQ(cap.result_lines(),
            (Lines{" one  two\tthree", " " + std::string(90, 'x'), " y", " "}));
  EXPECT_EQ(cap.term_text(), "");
}

TEST(Messages, BlankClassWordUsesLevelSetByCaller) {
  LsiCapture cap;
  kal_lsi_send("R", " ", "hidden");
  EXPECT_EQ(cap.term_text(), "");
  EXPECT_EQ(cap.log_text(), "");
  // A blank class word has no level of its own, so the message is judged by the level found here.
  // With the resting value -2 it was dropped; with 3 it is written, without a prefix and without a
  // closing blank line.
  lsi_level = 3;
  kal_lsi_send("R", " ", "bare text");
  EXPECT_EQ(cap.term_lines(), (Lines{" bare text"}));
  EXPECT_EQ(cap.log_lines(), (Lines{"bare text "}));
  // The level serves one message and then falls back to -2, so a later blank class word is hidden
  // again unless the caller sets it anew.
  EXPECT_EQ(lsi_level, -2);
}

TEST(Messages, SecondFatalIsCountedButNotPrinted) {
  LsiCapture cap;
  kal_lsi_send("R", "FATAL", "first");
  kal_lsi_send("R", "FATAL", "second");
  kal_lsi_send("R", "WARNING", "still shown");
  // A warning still gets through after the first FATAL; the suppression applies to further errors.
  EXPECT_EQ(cap.term_lines(), (Lines{" ERROR: first", " ", " WARNING: still shown", " "}));
  kal_lsi_fatal_remove();
  EXPECT_FALSE(kal_lsi_fatal_issued());
  EXPECT_FALSE(error_trace_only);
  error_trace_only = true;  // as left by an earlier failing command
  // The trace flag alone is enough to keep a STOP message off the terminal, even though no fatal
  // was pending. The message is still counted, so the caller sees the failure.
  kal_lsi_send("R", "STOP", "suppressed");
  EXPECT_TRUE(kal_lsi_fatal_issued());
  EXPECT_TRUE(kal_lsi_fatal_encountered());
  EXPECT_EQ(cap.term_text().find("suppressed"), std::string::npos);
}

// The de-escalation switch is only set and cleared: a FATAL sent while it is
// on is still an error that decides the exit status.
TEST(Messages, DeEscalateSwitch) {
  LsiCapture cap;
  EXPECT_FALSE(lsi_de_escalate_fatal);
  kal_lsi_de_escalate_on();
  EXPECT_TRUE(lsi_de_escalate_fatal);
  kal_lsi_send("R", "FATAL", "still an error");
  EXPECT_TRUE(kal_lsi_fatal_issued());
  EXPECT_EQ(cap.term_lines(), (Lines{" ERROR: still an error", " "}));
  kal_lsi_de_escalate_off();
  EXPECT_FALSE(lsi_de_escalate_fatal);
  // Switched on a second time so that the reset has something to clear.
  kal_lsi_de_escalate_on();
  lsi_reset_state();
  EXPECT_FALSE(lsi_de_escalate_fatal);
  kal_lsi_fatal_remove();
}

TEST(Messages, QueuedLinesFollowTheNextCompletedMessage) {
  LsiCapture cap;
  kal_lsi_error_line_add("  first extra  ");
  kal_lsi_error_line_add("   ");
  kal_lsi_error_line_add("second\tthird");
  // Each queued line is trimmed and stored with "$" in front, and a blank line is not stored at
  // all. The tab inside "second\tthird" is kept here and splits the text into two lines when it is
  // written.
  EXPECT_EQ(kal_lsi_queued_lines(), "$first extra$second\tthird");
  kal_lsi_send("R", "FATAL", "failed");
  // The queued lines stand between the message and its closing blank line, and writing them
  // empties the queue.
  EXPECT_EQ(cap.term_lines(),
            (Lines{" ERROR: failed", " first extra", " second", " third", " "}));
  EXPECT_EQ(kal_lsi_queued_lines(), "");
}

TEST(Messages, QueuedLinesOfASuppressedFatalAreDroppedWithIt) {
  LsiCapture cap;
  kal_lsi_send("R", "FATAL", "first failure");
  kal_lsi_error_line_add("belongs to the follow-up error");
  kal_lsi_send("R", "FATAL", "follow-up");
  // With the flag cleared, a line left over in the queue would be free to appear under the
  // unrelated warning, which is what the next check rules out.
  error_trace_only = false;
  kal_lsi_send("R", "WARNING", "unrelated");
  const std::string t = cap.term_text();
  EXPECT_EQ(t.find("belongs to the follow-up error"), std::string::npos);
  EXPECT_NE(t.find("WARNING: unrelated"), std::string::npos);
  // A suppressed block keeps its lines until its last line, then drops them.
  kal_lsi_send("R", "FATAL", "again");
  kal_lsi_block("R", "FATAL", "block head", "start");
  kal_lsi_error_line_add("block extra");
  // The closing call passes blank routine and class words; the queued line is still dropped with
  // the block it was added to.
  kal_lsi_block(" ", " ", "block tail", "flush");
  EXPECT_EQ(kal_lsi_queued_lines(), "");
}

TEST(Messages, QueuedLinesOfAnUnwrittenMessageAreConsumed) {
  LsiCapture cap;
  kal_lsi_error_line_add("extra");
  // This message goes to the log and not to the terminal, but it uses up the queue all the same,
  // so "extra" must not turn up below the next terminal message.
  kal_lsi_send("R", "INFO", "only in the log");
  lsi_set_log_stream(nullptr);
  kal_lsi_send("R", "MESSAGE", "next");
  EXPECT_EQ(cap.term_lines(), (Lines{" MESSAGE: next", " "}));
}

TEST(Messages, BlockLinesAndInternalErrorNote) {
  LsiCapture cap;
  // This text is printed right after the internal error note, which itself follows the closing
  // blank line of the message.
  lsi_set_contact_line("Contact the support desk.");
  internal_error = true;
  kal_lsi_block("R", "WARNING", "head", "start");
  EXPECT_TRUE(kal_lsi_block_open());
  kal_lsi_block("R", "WARNING", "middle", "append");
  // The action word is matched without regard to case. Only the first line of a block carries the
  // class prefix, and the closing blank line waits for the flush.
  kal_lsi_block("R", "WARNING", "tail", "FLUSH");
  EXPECT_FALSE(kal_lsi_block_open());
  EXPECT_EQ(cap.term_lines(),
            (Lines{" WARNING: head", " middle", " tail", " ",
                   " An internal error has occured in the program.",
                   " Contact the support desk.", " ", " "}));
  // Writing the note clears the flag, so one internal error is reported once.
  EXPECT_FALSE(internal_error);
  EXPECT_FALSE(error_trace_only);
}

// The note of an internal error belongs to the message it was set for: a
// follow-up FATAL that is only counted takes it along, and the next message
// written after the failure was handled carries none.
TEST(Messages, TheInternalErrorNoteOfASuppressedFatalGoesWithIt) {
  LsiCapture cap;
  lsi_set_contact_line("Contact the support desk.");
  kal_lsi_send("R", "FATAL", "Could not allocate enough memory");
  internal_error = true;
  kal_lsi_send("R", "FATAL", "Error returned from subroutine");
  EXPECT_FALSE(internal_error);
  // Without this removal "next" would count as another follow-up error and would not be printed,
  // so the missing note would prove nothing.
  kal_lsi_fatal_remove();
  kal_lsi_send("R", "FATAL", "next");
  EXPECT_EQ(cap.term_lines(), (Lines{" ERROR: Could not allocate enough memory", " ", " ERROR: next", " "}));
  kal_lsi_fatal_remove();
}

TEST(Messages, OneLineBlockSkipsCompletion) {
  LsiCapture cap;
  // A flush without a preceding start writes its line with the prefix but no closing blank line.
  // It sets the issued flag and leaves error_trace_only false, whereas a FATAL from kal_lsi_send
  // sets both.
  kal_lsi_block("R", "FATAL", "single", "flush");
  EXPECT_EQ(cap.term_lines(), (Lines{" ERROR: single"}));
  EXPECT_TRUE(kal_lsi_fatal_issued());
  EXPECT_FALSE(error_trace_only);
}

TEST(Messages, TimeStamps) {
  LsiCapture cap;
  FakeClock clock(2014, 3, 6, 9, 5, 7);
  // The second argument asks for a copy in the result file, where the stamp is followed by a blank
  // line; the log gets the stamp either way. Hours and days below ten are padded with a blank to
  // two columns.
  kal_lsi_set_time_stamp("started", true);
  clock.set(2014, 12, 24, 17, 30, 0);
  // The word is trimmed before it goes into the sentence, and false keeps this stamp out of the
  // result file.
  kal_lsi_set_time_stamp("  stopped ", false);
  EXPECT_EQ(cap.result_lines(), (Lines{" Program started at  9:05:07 on  6 March 2014", " "}));
  EXPECT_EQ(cap.log_lines(), (Lines{" Program started at  9:05:07 on  6 March 2014",
                                    " Program stopped at 17:30:00 on 24 December 2014"}));
  EXPECT_EQ(cap.term_text(), "");
  kal_lsi_disable_log();
  kal_lsi_set_time_stamp("stopped", true);
  // Still the two lines of the first stamp: the log switch also stops the copy to the result file,
  // even though the argument asks for it.
  EXPECT_EQ(cap.result_lines().size(), 2u);
  kal_lsi_enable_log();
}

TEST(Messages, WritersOfLogAndResultFiles) {
  // Starts without a log stream but with a result stream.
  LsiCapture cap(false, true);
  write_lsi("not written: log closed");
  // Despite its name, write_log writes to the result file. It puts one blank in front and drops
  // trailing blanks, so the two leading blanks of the text become three.
  write_log("  result  line  ");
  kal_lsi_disable_log();
  write_log("dropped");
  write_cps_split("dropped too", 80, "OUT_FILE");
  kal_lsi_enable_log();
  EXPECT_EQ(cap.result_lines(), (Lines{"   result  line"}));
  // The text sent before the log was attached is not kept for later: the log starts with "log
  // line".
  lsi_set_log_stream(cap.log);
  write_lsi("log line  ");
  // Split text reaches the log without a leading blank and with a trailing one, the reverse of
  // write_lsi.
  write_lsi_cps_split("w1 w2", 80);
  EXPECT_EQ(cap.log_lines(), (Lines{" log line", "w1 w2 "}));
}

TEST(Messages, ScreenOnlySkipsTheLog) {
  LsiCapture cap;
  lsi_screen_only = true;
  kal_lsi_send("R", "WARNING", "w");
  EXPECT_EQ(cap.log_text(), "");
  EXPECT_EQ(cap.term_lines(), (Lines{" WARNING: w", " "}));
}

TEST(Messages, ProgressLineRewrite) {
  LsiCapture cap;
  write_screen_cr("long progress text");
  write_screen_cr("short");
  write_screen("after");
  write_screen_cr("x", true);
  write_screen_na(" na  ");
  write_screen_newline();
  // "short" is padded with 13 blanks to the 18 characters of "long progress text", or the old
  // ending would stay visible after the carriage return. write_screen first ends the open line
  // with a newline. Passing true ends the line at once, so " na" needs no newline before it.
  EXPECT_EQ(cap.term_text(), "\r long progress text\r short             \n after\n\r x\n na \n");
}

TEST(Messages, OpenFilesFailureAndSuccess) {
  {
    // Neither stream is attached, so the names set below decide what is opened.
    LsiCapture cap(false, false);
    lsi_file_p = "/nonexistent-folder/x.log";
    lsi_result_file_p = "/nonexistent-folder/x.out";
    EXPECT_EQ(kal_lsi_open_files(), 1);
    EXPECT_FALSE(lsi_active);
    EXPECT_NE(cap.term_text().find(" ERROR: Could not open log file! (check protection attributes)"),
              std::string::npos);
  }
  {
    LsiCapture cap(false, false);
    // The log file is neither emptied nor made when the result file cannot be opened.
    std::string dir = ::testing::TempDir();
    lsi_file_p = dir + "/h2_msg.log";
    lsi_result_file_p = "/nonexistent-folder/x.out";
    EXPECT_EQ(kal_lsi_open_files(), 1);
    EXPECT_FALSE(lsi_active);
    EXPECT_NE(cap.term_text().find("ERROR: Could not open output file! (check protection attributes)"),
              std::string::npos);
    // Closing after a failed open is allowed and must not create the log file either.
    kal_lsi_close_files();
    EXPECT_FALSE(std::ifstream(lsi_file_p).good());
    { std::ofstream(lsi_file_p) << "earlier log\n"; }
    // The same failure again, now with a log from an earlier run in place, whose content has to
    // survive.
    EXPECT_EQ(kal_lsi_open_files(), 1);
    std::ifstream earlier(lsi_file_p);
    std::string line;
    std::getline(earlier, line);
    EXPECT_EQ(line, "earlier log");
    std::remove(lsi_file_p.c_str());
  }
  {
    LsiCapture cap(false, false);
    std::string dir = ::testing::TempDir();
    lsi_file_p = dir + "/h2_msg.log";
    lsi_result_file_p = dir + "/h2_msg.out";
    ASSERT_EQ(kal_lsi_open_files(), 0);
    kal_lsi_send("R", "WARNING", "to file");
    write_log("result");
    // The files are closed before they are read back, so that buffered text has reached the disk.
    kal_lsi_close_files();
    EXPECT_FALSE(lsi_active);
    std::ifstream log(lsi_file_p), out(lsi_result_file_p);
    std::string l1, o1;
    std::getline(log, l1);
    std::getline(out, o1);
    EXPECT_EQ(l1, "WARNING: to file ");
    EXPECT_EQ(o1, " result");
    log.close();
    out.close();
    std::remove(lsi_file_p.c_str());
    std::remove(lsi_result_file_p.c_str());
  }
}

TEST(Messages, InitUnsetsFileNamesAndQueue) {
  LsiCapture cap;
  lsi_file_p = "a.log";
  lsi_kob_file_p = "x.kob";
  // Something has to be in the queue, or the last check would hold without any clearing.
  kal_lsi_error_line_add("q");
  kal_lsi_init();
  EXPECT_EQ(lsi_file_p, "");
  EXPECT_EQ(lsi_kob_file_p, "");
  EXPECT_EQ(kal_lsi_queued_lines(), "");
}

// ---- front end ---------------------------------------------------------------------

// Messages of a run for a front end: captured streams and an answer sink that
// keeps what is written and sent (removed again even when a test stops early).
class MessagesFrontEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink is registered by address and is a member of the fixture, so TearDown has to detach
    // it before the fixture is destroyed, or the global would point to a dead object.
    set_answer_sink(&sink);
    // Set here, after the members have been constructed, so the capture member cannot undo it.
    lsi_background = true;
  }
  void TearDown() override { set_answer_sink(nullptr); }
  LsiCapture cap;
  BufferAnswerSink sink;
};

TEST_F(MessagesFrontEnd, OneAnswerWithTheFirstLinesHeader) {
  // Both thresholds are set to 0, the level of INFO.
  lsi_threshold = 0;
  lsi_threshold_screen = 0;
  kal_lsi_send("R", "INFO", "first");
  kal_lsi_send("R", "WARNING", "second");
  EXPECT_TRUE(chan_waiting_data);
  DecodedAnswer a = decode_message_answer(sink.buffer);
  ASSERT_TRUE(a.ok);
  // The header follows the first message of the answer: the later warning adds its line but does
  // not turn "info" into "warning".
  EXPECT_EQ(a.header, "info");
  EXPECT_EQ(a.lines, (Lines{"INFO: first", "WARNING: second"}));
  EXPECT_EQ(cap.term_text(), "");
  EXPECT_EQ(cap.log_lines(), (Lines{"INFO: first ", "WARNING: second "}));  // no empty lines
  kal_lsi_flush();
  // The test empties the buffer itself, so that decoding starts at the header of the new answer.
  sink.buffer.clear();
  kal_lsi_send("R", "FATAL", "third");
  a = decode_message_answer(sink.buffer);
  EXPECT_EQ(a.header, "error");
}

TEST_F(MessagesFrontEnd, HeaderFailureIsLogged) {
  // The first write fails, which is the one carrying the header. The failure gets its own log line
  // and the message is logged after it.
  sink.fail_writes = 1;
  kal_lsi_send("R", "MESSAGE", "m");
  EXPECT_EQ(cap.log_lines(), (Lines{"FATAL - CHAN_WRITE FAILED!", "MESSAGE: m "}));
}

TEST_F(MessagesFrontEnd, WarningsGoAtOnceDuringComputeAndBreakDropsThem) {
  lsi_cui_compute = true;
  kal_lsi_send("R", "WARNING", "sent now");
  ASSERT_EQ(sink.sent.size(), 1u);
  // During a compute a warning is sent at once, so nothing is left waiting afterwards.
  EXPECT_EQ(decode_message_answer(sink.sent[0]).lines, (Lines{"WARNING: sent now"}));
  EXPECT_FALSE(chan_waiting_data);
  EXPECT_FALSE(lsi_break_issued);
  sink.break_requested = true;
  // A MESSAGE is held back even during a compute: the number of answers sent stays at one.
  kal_lsi_send("R", "MESSAGE", "waits");
  EXPECT_EQ(sink.sent.size(), 1u);
  // INFO is sent at once, and after that send both break flags are expected to be set.
  kal_lsi_send("R", "INFO", "info now");
  EXPECT_EQ(sink.sent.size(), 2u);
  EXPECT_TRUE(lsi_break_issued);
  EXPECT_TRUE(chan_break_flag);
  const int before = summary_warning_count();
  kal_lsi_error_line_add("dropped with the warning");
  // After a break a warning vanishes completely: it is not counted for the summary or logged, and
  // the line queued for it goes too.
  kal_lsi_send("R", "WARNING", "after break");
  EXPECT_EQ(summary_warning_count(), before);
  EXPECT_EQ(kal_lsi_queued_lines(), "");
  EXPECT_EQ(cap.log_text().find("after break"), std::string::npos);
}

TEST_F(MessagesFrontEnd, ScreenWritersSendProgressOnlyDuringCompute) {
  write_screen("idle");
  write_cps_split("idle", 79, "SCREEN");
  write_screen_cr("idle");
  EXPECT_TRUE(sink.buffer.empty());
  EXPECT_TRUE(sink.sent.empty());
  lsi_cui_compute = true;
  write_screen("busy");
  ASSERT_EQ(sink.sent.size(), 1u);
  DecodedAnswer a = decode_message_answer(sink.sent[0]);
  EXPECT_EQ(a.header, "progress");
  // The newline that write_screen puts before its text on a terminal is sent as part of the line.
  EXPECT_EQ(a.lines, (Lines{"\nbusy"}));
}

TEST_F(MessagesFrontEnd, ViewUpdateCollectsErrorRecord) {
  lsi_update_view_in_progress = true;
  kal_lsi_send("R", "WARNING", "bad view");
  kal_lsi_send("R", "FATAL", "worse");
  EXPECT_TRUE(sink.buffer.empty());
  // The class word of the first message opens the collected text. The FATAL that follows adds its
  // line without a second class word.
  EXPECT_EQ(lsi_plotting_errors_text(), "$warning$WARNING: bad view$ERROR: worse");
  EXPECT_EQ(lsi_send_plotting_errors(), 0);
  const std::string text = "$warning$WARNING: bad view$ERROR: worse";
  // The record is three 32-bit integers, 12 bytes, followed by the text. The third integer is the
  // text length, here 39, so the whole record takes 51 bytes.
  ASSERT_EQ(sink.buffer.size(), 12 + text.size());
  std::int32_t head[3];
  // Copied out because the bytes in the buffer need not be aligned for an integer.
  std::memcpy(head, sink.buffer.data(), 12);
  EXPECT_EQ(head[0], 999);
  EXPECT_EQ(head[1], 0);
  EXPECT_EQ(head[2], static_cast<std::int32_t>(text.size()));
  EXPECT_EQ(std::string(sink.buffer.begin() + 12, sink.buffer.end()), text);
  EXPECT_TRUE(chan_waiting_data);
  // Sending empties the collected text, so the next view update starts afresh.
  EXPECT_EQ(lsi_plotting_errors_text(), "");
}

TEST(MessagesPlotting, PlottingErrorRules) {
  LsiCapture cap;
  lsi_fill_plotting_errors(" ");
  lsi_fill_plotting_errors("a");
  lsi_fill_plotting_errors(" ");
  lsi_fill_plotting_errors("   ");
  lsi_fill_plotting_errors("error");
  lsi_fill_plotting_errors("ERROR:  ");
  lsi_fill_plotting_errors("b  ");
  // A blank line is dropped at the start and directly after another blank one, which leaves a
  // single "$ " between "a" and "b". A bare "error", with or without colon and in either case, is
  // dropped as well.
  EXPECT_EQ(lsi_plotting_errors_text(), "$a$ $b");
  lsi_clear_plotting_errors();
  EXPECT_EQ(lsi_plotting_errors_text(), "");
  // The switch works for one send: nothing fails, and the call turns it off again.
  lsi_disable_view_errors = true;
  EXPECT_EQ(lsi_send_plotting_errors(), 0);
  EXPECT_FALSE(lsi_disable_view_errors);
}

// ---- summary of warnings -----------------------------------------------------------

namespace {
// Reads a reference file from the test data folder. A file that cannot be opened gives an empty
// string, so the mistake shows up as a failed comparison.
std::string golden(const std::string& name) {
  std::ifstream in(std::string(VEXIL_TEST_DATA) + "/core/data/" + name);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

TEST(WarningsSummary, NoWarningWritesNothing) {
  LsiCapture cap;
  kal_lsi_send("R", "MESSAGE", "m");
  std::string before = cap.log_text();
  write_summary_of_warnings();
  EXPECT_EQ(cap.log_text(), before);
}

TEST(WarningsSummary, OneWarning) {
  LsiCapture cap;
  kal_lsi_send("GET_FIELD", "WARNING", "Only warning");
  std::string before = cap.log_text();
  write_summary_of_warnings();
  // Cuts off what the warning itself wrote to the log, leaving the summary alone.
  std::string added = cap.log_text().substr(before.size());
  EXPECT_EQ(added,
            "INFO: 1 WARNING ENCOUNTERED. \n \nWARNING NO. 1 \nIssued by routine: GET_FIELD \n"
            "Only warning \n \n \n");
  // Writing the summary also empties it, so a second call would not repeat the warning.
  EXPECT_EQ(summary_of_warnings_text(), "");
}

TEST(WarningsSummary, SevenWarningsGolden) {
  LsiCapture cap;
  // Warnings are collected even with no log attached. Keeping the log closed during the sends
  // leaves it with nothing but the summary for the comparison below.
  lsi_set_log_stream(nullptr);
  for (int i = 1; i <= 7; ++i) {
    if (i == 2) kal_lsi_error_line_add("queued line of warning 2");
    kal_lsi_send("ROUTINE_" + std::to_string(i), "WARNING", "Warning text " + std::to_string(i));
  }
  EXPECT_EQ(summary_warning_count(), 7);
  lsi_set_log_stream(cap.log);
  write_summary_of_warnings();
  EXPECT_EQ(cap.log_text(), golden("warnings_summary_7.log"));
  EXPECT_EQ(cap.term_text().find("WARNINGS ENCOUNTERED"), std::string::npos);
}

TEST(WarningsSummary, SixWarningsSingularAdditional) {
  LsiCapture cap;
  // Five warnings are listed and the sixth is mentioned as additional, so six is the count that
  // needs the singular wording.
  for (int i = 1; i <= 6; ++i) kal_lsi_send("R", "WARNING", "w");
  write_summary_of_warnings();
  EXPECT_NE(cap.log_text().find("THERE WAS AN ADDITIONAL WARNING."), std::string::npos);
}

TEST(WarningsSummary, AfterAFatalOnlyTheCount) {
  LsiCapture cap;
  kal_lsi_send("R", "WARNING", "w1");
  kal_lsi_send("R", "WARNING", "w2");
  kal_lsi_send("R", "FATAL", "f");
  // Removing the fatal does not bring the details back: the summary still remembers that an error
  // occurred and gives only the number of warnings.
  kal_lsi_fatal_remove();
  lsi_set_log_stream(nullptr);
  lsi_set_log_stream(cap.log);
  std::string before = cap.log_text();
  write_summary_of_warnings();
  EXPECT_EQ(cap.log_text().substr(before.size()), "INFO: 2 WARNINGS ENCOUNTERED. \n \n \n");
}

TEST(WarningsSummary, OpenBlockIsClosedFirst) {
  LsiCapture cap;
  kal_lsi_send("R", "WARNING", "w");
  // The block is started and never flushed, so the summary has to end it before writing its own
  // lines.
  kal_lsi_block("R", "MESSAGE", "left open", "start");
  write_summary_of_warnings();
  EXPECT_FALSE(kal_lsi_block_open());
  EXPECT_NE(cap.log_text().find("INFO: 1 WARNING ENCOUNTERED."), std::string::npos);
}
