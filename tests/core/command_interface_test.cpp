// Tests of the command interface: words, argument text and levels from the
// command-input file and the terminal, comments and continuation lines, the
// FATAL path of command files, the end of the input, the compute queue and
// the customize block. The shipped command-definition file is used.
#include "core/command_interface.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/command_queue.hpp"
#include "core/command_tree.hpp"
#include "core/cps.hpp"
#include "core/machine.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "time_scale.hpp"

namespace vexil::core {
namespace {

struct Word {
  std::string word;  // trimmed command word ("" = blank word)
  std::string args;  // trimmed argument text
};

// A line of the command listing on the screen (one leading blank).
std::string listed(const std::string& word, bool nesting) {
  return " " + word + std::string(19 - word.size(), ' ') +
         (nesting ? "(Nesting Loop)" : "  (Final Data)");
}

class Cui : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per test, removed whole: a parameterised test's name holds
    // a "/", which must not make a folder inside the folder.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = std::filesystem::temp_directory_path() /
           ("vexil_cui_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::create_directories(dir_);
    lsi_reset_state();
    kal_lsi_fatal_remove();
    terminal_ = std::tmpfile();
    lsi_set_terminal_stream(terminal_);
    cui_set_terminal_reader([this](std::string& line) {
      ++terminal_reads_;
      if (terminal_lines_.empty()) return false;
      line = terminal_lines_.front();
      terminal_lines_.erase(terminal_lines_.begin());
      return true;
    });
    v9p_flag = false;
    char arg0[] = "vexil9";
    char* argv[] = {arg0};
    kal_set_args(1, argv);
  }

  void TearDown() override {
    kal_cui_close();
    cui_set_terminal_reader(nullptr);
    lsi_reset_state();
    kal_lsi_fatal_remove();
    if (terminal_) std::fclose(terminal_);
    std::filesystem::remove_all(dir_);
    delete_command_queue();
  }

  std::string path(const std::string& name) { return (dir_ / name).string(); }

  // Opens the files; cmf: the records of the command-input file, or none.
  bool start(const std::vector<std::string>* cmf) {
    bool ok = false;
    kal_cui_set_default(ok);
    lsi_file_p = path("t.log");
    lsi_result_file_p = path("t.out");
    cui_set_command_file(definition_.empty() ? std::string(VEXIL_SOURCE_DIR) + "/data/vexil.cmd"
                                             : definition_);
    cui_file_p = path("t.cmf");
    if (cmf) {
      std::ofstream out(cui_file_p);
      for (const std::string& r : *cmf) out << r << "\n";
    }
    cui_set_prompt("VEXIL");
    int status = -1;
    kal_cui_chain_file(ok, status);
    return ok && status == 0;
  }
  bool start_file(const std::vector<std::string>& cmf) { return start(&cmf); }
  bool start_terminal(const std::vector<std::string>& lines) {
    terminal_lines_ = lines;
    return start(nullptr);
  }

  Word next() {
    kal_cui_manager();
    return {trim(cui_command()), trim(cui_next_command())};
  }
  std::vector<std::string> words(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(next().word);
    return out;
  }

  std::string terminal() {
    std::fflush(terminal_);
    std::rewind(terminal_);
    std::string text;
    for (int c; (c = std::fgetc(terminal_)) != EOF;) text += static_cast<char>(c);
    return text;
  }
  std::string log_text() {
    std::fflush(lsi_log_stream());
    std::ifstream in(lsi_file_p);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::filesystem::path dir_;
  std::FILE* terminal_ = nullptr;
  std::vector<std::string> terminal_lines_;
  int terminal_reads_ = 0;
  std::string definition_;  // command-definition file ("" the shipped one)
};

TEST_F(Cui, WholePathReturnsItsWordsThenOneBlankPerLevel) {
  ASSERT_TRUE(start_terminal({"files read object a.kob"}));
  Word w = next();
  EXPECT_EQ(w.word, "FILES");
  EXPECT_EQ(trim(cui_prompt()), "VEXIL>");
  EXPECT_EQ(next().word, "READ");
  w = next();
  EXPECT_EQ(w.word, "OBJECT");
  EXPECT_EQ(w.args, "a.kob");  // typed case kept
  EXPECT_EQ(words(2), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(cui_next_command_p().substr(0, 5), "a.kob");  // argument kept for the blanks
  EXPECT_EQ(trim(cui_prompt()), "VEXIL>");
  EXPECT_EQ(terminal_reads_, 1);
  EXPECT_NE(log_text().find("VEXIL>files read object a.kob"), std::string::npos);
}

TEST_F(Cui, BlockWordAloneEntersTheLevelAndAnEmptyLineLeavesIt) {
  ASSERT_TRUE(start_terminal({"FILES", "", "", "FILES", "QUIT"}));
  EXPECT_EQ(next().word, "FILES");
  EXPECT_EQ(trim(cui_prompt()), "VEXIL>FILES>");
  EXPECT_EQ(next().word, "");
  EXPECT_EQ(trim(cui_prompt()), "VEXIL>");
  EXPECT_EQ(next().word, "");  // empty line at the root: stays there
  EXPECT_EQ(trim(cui_prompt()), "VEXIL>");
  EXPECT_EQ(next().word, "FILES");
  // A root word at the FILES level is an error; the line is dropped and the
  // end of the input then closes the level and quits.
  EXPECT_EQ(next().word, "");
  EXPECT_NE(terminal().find("ERROR: Command error >QUIT<"), std::string::npos);
  EXPECT_TRUE(kal_lsi_fatal_issued());
  EXPECT_EQ(next().word, "QUIT");
  EXPECT_NE(terminal().find(" VEXIL>FILES>"), std::string::npos);  // prompt written
}

// Each line reports its own errors: a command error inside a level, or at the
// root, does not silence the lines after it (also those read in the same call,
// since a rejected line is dropped and the next one read at once), and the
// level opened by the first line stays current until blank lines climb out.
TEST_F(Cui, EveryLineReportsItsOwnCommandError) {
  ASSERT_TRUE(start_terminal({"FILES READ", "QUIT", "QUIT", "BROWSE OBJECTS", "", "", "XYZ", "READ"}));
  EXPECT_EQ(words(2), (std::vector<std::string>{"FILES", "READ"}));
  EXPECT_EQ(trim(cui_prompt()), "VEXIL>FILES>READ>");
  EXPECT_EQ(next().word, "");  // the three lines rejected at READ, then the first empty line
  EXPECT_EQ(trim(cui_prompt()), "VEXIL>FILES>");
  EXPECT_EQ(next().word, "");
  EXPECT_EQ(trim(cui_prompt()), "VEXIL>");
  EXPECT_EQ(next().word, "QUIT");  // XYZ and READ rejected at the root, then the end of the input
  const std::string screen = terminal();
  const std::string log = log_text();
  auto count = [](const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };
  struct Case {
    const char* line;
    int times;
  } cases[] = {{"ERROR: Command error >QUIT<", 2},
               {"ERROR: Command error >BROWSE<", 1},
               {"ERROR: Command error >XYZ<", 1},
               {"ERROR: Command error >READ<", 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(count(screen, c.line), c.times) << c.line << "\n" << screen;
    EXPECT_EQ(count(log, c.line), c.times) << c.line << "\n" << log;
  }
}

TEST_F(Cui, AbbreviationsSelectTheFirstWordOfTheLevel) {
  ASSERT_TRUE(start_terminal({"fi re ob x", "c o tgt get_field ()", "q"}));
  EXPECT_EQ(words(3), (std::vector<std::string>{"FILES", "READ", "OBJECT"}));
  EXPECT_EQ(trim(cui_next_command()), "x");
  EXPECT_EQ(cui_command_p(), "OB");
  EXPECT_EQ(words(2), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(words(2), (std::vector<std::string>{"COMMAND", "OBJECT"}));
  EXPECT_EQ(trim(cui_next_command()), "tgt get_field ()");
  EXPECT_EQ(next().word, "");
  EXPECT_EQ(next().word, "QUIT");
  EXPECT_EQ(cui_command().size(), 80u);
}

TEST_F(Cui, CommandFileCommentsContinuationAndEndOfFile) {
  ASSERT_TRUE(start_file({"# note", "//COMMAND OBJECT a b ()", "COMMAND OBJECT c d (x: 1, &",
                          "y: 2) // tail"}));
  EXPECT_TRUE(cui_file_open);
  EXPECT_NE(terminal().find(" Cmf file: " + cui_file_p), std::string::npos);
  EXPECT_EQ(next().word, "COMMAND");
  Word w = next();
  EXPECT_EQ(w.word, "OBJECT");
  EXPECT_EQ(w.args, "c d (x: 1,  y: 2) // tail");
  EXPECT_EQ(next().word, "");
  EXPECT_EQ(next().word, "QUIT");
  EXPECT_EQ(cuifil_linnum, 5);
  EXPECT_FALSE(kal_lsi_fatal_issued());
}

// Half a million continuation lines join in linear time: copying the growing
// line for each of them took seconds (about 4 s here); the bound leaves room
// for the sanitizer build.
TEST_F(Cui, LongContinuationChainJoinsQuickly) {
  const int lines = 500000;
  std::vector<std::string> cmf = {"COMMAND OBJECT c d (x: 1, &"};
  cmf.insert(cmf.end(), lines, "&");
  cmf.push_back("y: 2)");
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(start_file(cmf));
  EXPECT_EQ(next().word, "COMMAND");
  const Word w = next();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(w.word, "OBJECT");
  EXPECT_EQ(trim(cui_next_command_p()).substr(0, 11), "c d (x: 1, ");
  EXPECT_EQ(trim(cui_next_command_p()).substr(trim(cui_next_command_p()).size() - 5), "y: 2)");
  EXPECT_EQ(cuifil_linnum, lines + 2);
  EXPECT_LT(seconds, 2.5);
}

// A line of 10^5 words, each one level deeper in the command tree, is split in
// one pass: copying the rest of the line for every word took about 10 s here
// (0.2 s now, 1.7 s in the sanitizer build).
TEST_F(Cui, LineOfManyWordsSplitsInLinearTime) {
  const int n = 100000;
  std::string path_words;
  const std::string step = "STEP_TO_THE_NEXT_LEVEL";
  for (int i = 0; i < n; ++i) path_words += (i == 0 ? "" : " ") + step;
  definition_ = path("deep.cmd");
  std::ofstream(definition_) << path_words << "\nQUIT\n";
  ASSERT_TRUE(start_terminal({to_lower(path_words) + " argument text"}));
  const auto started = std::chrono::steady_clock::now();
  int steps = 0;
  for (int i = 0; i < n; ++i) {  // as the main program asks: the word alone
    kal_cui_manager();
    steps += trim(cui_command()) == step ? 1 : 0;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(steps, n);
  EXPECT_EQ(trim(cui_next_command_p()), "argument text");
  EXPECT_EQ(trim(cui_next_command()), "argument text");
  EXPECT_EQ(terminal_reads_, 1);
  EXPECT_LT(seconds, 5.0 * vexil_test::kTimeScale);
}

// Whether a line ends the run (the front end's "ok" at once) against what the
// interface makes of it: the line is read at the current level, and the word
// returned for it must end the command loop exactly when the line was judged
// to. A line that is no command there reads the next one ("PROMPT").
class CuiEndOfRun : public Cui {
 protected:
  void expect_line(const std::string& line, bool ends) {
    SCOPED_TRACE("line '" + line + "'");
    EXPECT_EQ(cui_line_ends_run(line), ends);
    terminal_lines_ = {line, "PROMPT"};
    const std::string word = next().word;
    EXPECT_EQ(cui_word_ends_run(word), ends) << word;
    while (!terminal_lines_.empty()) next();
    kal_lsi_fatal_remove();
  }
};

TEST_F(CuiEndOfRun, LineEndsTheRunExactlyWhenItsWordEndsTheLoop) {
  ASSERT_TRUE(start_terminal({""}));
  EXPECT_FALSE(cui_line_ends_run("quit"));  // no tree before the first word
  EXPECT_EQ(next().word, "");
  const struct {
    const char* line;
    bool ends;
  } at_root[] = {{"quit", true},     {"QUIT", true},      {"quit now", true}, {" \tQuit", true},
                 {"qu", true},       {"exit", true},      {"EX", true},       {"stop the run", true},
                 {"st", true},       {"bye", true},       {"finito", true},   {"fin", true},
                 {"quitx", false},   {"quitting", false}, {"q_", false},      {"fi", false},
                 {"prompt", false},  {"? quit", false},   {"help quit", false}, {"", false}};
  for (const auto& c : at_root) expect_line(c.line, c.ends);
  // Below the root the end words are command errors.
  terminal_lines_ = {"files read"};
  EXPECT_EQ(words(2), (std::vector<std::string>{"FILES", "READ"}));
  for (const char* line : {"quit", "exit now", "qu"}) EXPECT_FALSE(cui_line_ends_run(line)) << line;
  terminal_lines_ = {"quit", ""};
  EXPECT_EQ(next().word, "");  // the command error, then one level up
  EXPECT_FALSE(cui_line_ends_run("quit"));
  EXPECT_EQ(next().word, "");
  EXPECT_TRUE(cui_line_ends_run("quit"));
}

// A word of the definition file that begins with QUIT and stands below it is
// what "quit" selects: the line is no end of the run.
TEST_F(CuiEndOfRun, QuitSelectingAnotherWordDoesNotEndTheRun) {
  definition_ = path("own.cmd");
  std::ofstream(definition_) << "FILES READ ALL\nQUIT\nQUIT_NOW\n";
  ASSERT_TRUE(start_terminal({""}));
  EXPECT_EQ(next().word, "");
  expect_line("quit", false);
  expect_line("QUIT_NOW", false);
}

TEST_F(Cui, EndOfLineCommentIsBlanked) {
  ASSERT_TRUE(start_file({"  COMMAND OBJECT e f () // note"}));
  EXPECT_EQ(next().word, "COMMAND");
  EXPECT_EQ(next().word, "OBJECT");
  EXPECT_EQ(cui_next_command().substr(0, 7), "e f () ");
  EXPECT_EQ(trim(cui_next_command()), "e f ()");
  EXPECT_EQ(cui_next_command().size(), 2560u);
}

// After a FATAL the file is skipped to the next record whose first word is
// QUIT; words that merely contain the letters do not stop the skip.
TEST_F(Cui, FatalSkipsToTheQuitCommand) {
  ASSERT_TRUE(start_file({"PROMPT", "PROMPT", "bogus word", "SYSTEM touch quit_marker",
                          "COMMAND OBJECT quitter x ()", "  quit", "SYSTEM touch after"}));
  EXPECT_EQ(next().word, "PROMPT");
  EXPECT_EQ(next().word, "PROMPT");
  EXPECT_EQ(next().word, "QUIT");
  const std::string t = terminal();
  EXPECT_NE(t.find("ERROR: Command error >BOGUS<"), std::string::npos);
  EXPECT_NE(t.find("Line 3 in Cmf-file caused fatal error."), std::string::npos);
  EXPECT_NE(t.find("Remaining commands in file not processed!"), std::string::npos);
  EXPECT_EQ(cuifil_linnum, 6);
  EXPECT_TRUE(cui_file_open);
}

TEST_F(Cui, IllegalContinuationTakesTheFatalPath) {
  ASSERT_TRUE(start_file({"SYSTEM echo &", "", "QUIT"}));
  EXPECT_EQ(next().word, "QUIT");
  const std::string t = terminal();
  EXPECT_NE(t.find("ERROR: Login command file line 2 illegal continuation!"), std::string::npos);
  EXPECT_NE(t.find("Line 2 in Cmf-file caused fatal error."), std::string::npos);
}

// A FATAL with no later QUIT closes the file; the terminal takes over, and
// the end of standard input then ends the run instead of spinning.
TEST_F(Cui, FatalWithoutQuitEndsAtTheEndOfStandardInput) {
  ASSERT_TRUE(start_file({"PROMPT", "bogus", "PROMPT"}));
  EXPECT_EQ(next().word, "PROMPT");
  EXPECT_EQ(next().word, "QUIT");
  EXPECT_FALSE(cui_file_open);
  EXPECT_EQ(terminal_reads_, 1);
  EXPECT_NE(log_text().find("Cmf file closed. 3 line(s) processed"), std::string::npos);
}

// The QUIT standing for the end of the input is handed out once. Asked again
// (the QUIT was not taken as the end of the run), the interface reads nothing
// more: an ERROR ends the run and only blank words follow, so that the open
// blocks close. It handed out QUIT for ever, and the command loop turned
// without end, writing its echo to the log.
class CuiEndOfInput : public Cui, public ::testing::WithParamInterface<bool> {};

TEST_P(CuiEndOfInput, QuitNotTakenEndsTheRunWithAnError) {
  const bool from_file = GetParam();
  const std::string error =
      "ERROR: End of the command input: QUIT was not taken as a command, the run ends";
  ASSERT_TRUE(from_file ? start_file({"PROMPT"}) : start_terminal({"PROMPT"}));
  EXPECT_EQ(next().word, "PROMPT");
  EXPECT_EQ(next().word, "QUIT");
  EXPECT_FALSE(cui_input_exhausted());
  EXPECT_FALSE(kal_lsi_fatal_issued());
  const int reads = terminal_reads_;
  EXPECT_EQ(words(3), (std::vector<std::string>{"", "", ""}));
  EXPECT_TRUE(cui_input_exhausted());
  EXPECT_TRUE(kal_lsi_fatal_issued());
  EXPECT_EQ(terminal_reads_, from_file ? 0 : reads + 1);  // one read met the end again
  const std::string t = terminal();
  const size_t at = t.find(error);
  ASSERT_NE(at, std::string::npos) << t;
  EXPECT_EQ(t.find(error, at + 1), std::string::npos) << t;
  const std::string log = log_text();
  EXPECT_NE(log.find(" VEXIL>QUIT\n"), std::string::npos) << log;
  EXPECT_EQ(log.find(" VEXIL>QUIT\n VEXIL>QUIT"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Sources, CuiEndOfInput, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("CommandInputFile")
                                             : std::string("StandardInput");
                         });

TEST_F(Cui, EndOfStandardInputClosesOpenLevelsThenQuits) {
  ASSERT_TRUE(start_terminal({"FILES", "READ"}));
  EXPECT_EQ(next().word, "FILES");
  EXPECT_EQ(next().word, "READ");
  EXPECT_EQ(trim(cui_prompt()), "VEXIL>FILES>READ>");
  EXPECT_EQ(words(3), (std::vector<std::string>{"", "", "QUIT"}));
  EXPECT_EQ(trim(cui_prompt()), "VEXIL>");
  EXPECT_FALSE(kal_lsi_fatal_issued());
}

// A table without QUIT: the QUIT entered at the end of standard input still
// ends the run (it was a command error, and the loop entered it again and
// again); the check at start-up finds such a table.
TEST_F(Cui, EndOfStandardInputQuitsAlsoWhenTheTableLacksQuit) {
  definition_ = path("no_quit.cmd");
  std::ofstream(definition_) << "FILES READ ALL\nCOMMAND OBJECT\n";
  EXPECT_FALSE(cui_definition_has_command(definition_, "QUIT"));
  EXPECT_TRUE(cui_definition_has_command(std::string(VEXIL_SOURCE_DIR) + "/data/vexil.cmd", "quit"));
  EXPECT_FALSE(cui_definition_has_command(path("missing.cmd"), "QUIT"));
  ASSERT_TRUE(start_terminal({"files"}));
  EXPECT_EQ(next().word, "FILES");
  EXPECT_EQ(next().word, "");  // the end of the input closes the level
  EXPECT_EQ(next().word, "QUIT");
  EXPECT_EQ(terminal().find("Command error"), std::string::npos);
  EXPECT_FALSE(kal_lsi_fatal_issued());
}

TEST_F(Cui, PromptSwitchContinuesWithTheTerminal) {
  ASSERT_TRUE(start_file({"PROMPT"}));
  EXPECT_EQ(next().word, "PROMPT");
  cui_set_prompt_cuifile_eof(true);
  terminal_lines_ = {"system echo x"};
  Word w = next();
  EXPECT_EQ(w.word, "SYSTEM");
  EXPECT_EQ(w.args, "echo x");
  EXPECT_FALSE(cui_file_open);
}

TEST_F(Cui, QueryListsTheLevelAndHelpIsSilent) {
  ASSERT_TRUE(start_terminal({"? files", "FILES", "?", "help", "", "QUIT"}));
  EXPECT_EQ(next().word, "FILES");
  EXPECT_EQ(next().word, "");  // "?" and "help" read their lines and go on
  EXPECT_EQ(next().word, "QUIT");
  const std::string t = terminal();
  EXPECT_NE(t.find("Query on specific subject not implemented!"), std::string::npos);
  EXPECT_NE(t.find("Available Commands"), std::string::npos);
  EXPECT_NE(t.find(listed("READ", true)), std::string::npos);
  EXPECT_NE(t.find(listed("TYPE", false)), std::string::npos);
  EXPECT_EQ(t.find("Command error"), std::string::npos);
  EXPECT_NE(log_text().find(listed("TYPE", false)), std::string::npos);
}

TEST_F(Cui, ComputeTakesItsLinesFromTheQueue) {
  ASSERT_TRUE(start_terminal({"QUIT"}));
  add_command_in_queue("COMMAND OBJECT a get_currents ()");
  lsi_cui_compute = true;
  task_increment_enabled = false;
  task_message_enabled = false;
  EXPECT_EQ(next().word, "COMMAND");
  EXPECT_EQ(next().word, "OBJECT");
  EXPECT_EQ(trim(cui_next_command()), "a get_currents ()");
  EXPECT_EQ(next().word, "");
  EXPECT_TRUE(lsi_cui_compute);
  EXPECT_EQ(next().word, "");  // queue empty: the compute is over
  EXPECT_FALSE(lsi_cui_compute);
  EXPECT_TRUE(task_increment_enabled);
  EXPECT_TRUE(task_message_enabled);
  EXPECT_EQ(terminal_reads_, 0);
  EXPECT_EQ(next().word, "QUIT");

  // A FATAL during a compute drops the rest of the queue.
  add_command_in_queue("COMMAND OBJECT b get_field ()");
  lsi_cui_compute = true;
  kal_lsi_send("TEST", "FATAL", "failed");
  EXPECT_EQ(next().word, "");
  EXPECT_FALSE(lsi_cui_compute);
  EXPECT_TRUE(command_queue_is_empty());
}

TEST_F(Cui, CustomizeBlock) {
  const std::string missing = path("no_such_folder");
  ASSERT_TRUE(start_terminal({"CUSTOMIZE LSI THRESHOLD 2", "cust com 120",
                              "customize directory " + missing, "customize lsi warning disable",
                              "QUIT"}));
  const std::string cwd = std::filesystem::current_path().string();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(next().word, "CUSTOMIZE");
    kal_cui_customize();
  }
  EXPECT_EQ(lsi_threshold, 2);
  EXPECT_EQ(lsi_command_window_width, 120);
  EXPECT_EQ(std::filesystem::current_path().string(), cwd);
  EXPECT_TRUE(kal_lsi_fatal_issued());
  lsi_threshold = -1;
  kal_lsi_send("TEST", "WARNING", "switched off");
  EXPECT_EQ(terminal().find("switched off"), std::string::npos);
  EXPECT_EQ(next().word, "QUIT");  // every level closed by the block itself
}

TEST_F(Cui, MissingCommandInputFile) {
  // Started without arguments: a message, commands from the terminal.
  EXPECT_TRUE(start(nullptr));
  EXPECT_NE(terminal().find("MESSAGE: No vqz or cmf file found!"), std::string::npos);
  EXPECT_FALSE(cui_file_open);
  kal_cui_close();
  // With arguments: the usage line and a FATAL.
  char arg0[] = "vexil9";
  char arg1[] = "x.cmf";
  char* argv[] = {arg0, arg1};
  kal_set_args(2, argv);
  EXPECT_FALSE(start(nullptr));
  const std::string t = terminal();
  EXPECT_NE(t.find("ERROR: File " + cui_file_p + " not found!"), std::string::npos);
  EXPECT_NE(t.find("Usage: vexil9 [v9p-filename [out-filename [log-filename]]]"),
            std::string::npos);
}

TEST_F(Cui, MissingDefinitionFileCripplesTheInterface) {
  bool ok = false;
  kal_cui_set_default(ok);
  lsi_file_p = path("t.log");
  lsi_result_file_p = path("t.out");
  cui_set_command_file(path("none.cmd"));
  cui_set_prompt("VEXIL");
  int status = -1;
  kal_cui_chain_file(ok, status);
  EXPECT_FALSE(ok);
  EXPECT_NE(terminal().find("Could not open command file!"), std::string::npos);
  EXPECT_NE(terminal().find("COMMAND FILE:"), std::string::npos);  // the long name wraps
  EXPECT_NE(terminal().find(path("none.cmd")), std::string::npos);
  error_trace_only = false;
  terminal_lines_ = {"files", "quit"};
  EXPECT_EQ(next().word, "QUIT");  // only QUIT is known
  EXPECT_NE(terminal().find("CUI CRIPPLED - IMPROPER INITIALISATION"), std::string::npos);
}

}  // namespace
}  // namespace vexil::core
