// End-to-end runs of vexil9 over command files: abbreviations, continuation
// lines, comments, the FATAL path, "system", "prompt", the end of the input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

class CommandFile : public RunFolderTest {
 protected:
  CommandFile() : RunFolderTest("cmf") {}
  RunResult run(const std::string& cmf, const std::string& input = "") {
    folder_.write("run.cmf", cmf);
    RunResult r = run_vexil({"-nif", "run.cmf"}, folder_.path(), input, 30);
    EXPECT_FALSE(r.timed_out) << r.out;
    return r;
  }
};

// A FATAL in the third command ends the run there: the fourth command (which
// would create a file) is not run, the end-of-run lines still come.
TEST_F(CommandFile, FatalInTheThirdCommandEndsTheRun) {
  struct Case {
    const char* third;
    const char* report;
    bool skip_block;  // the FATAL path of the command interface reports the line
  } cases[] = {
      {"bogus word", "ERROR: Command error >BOGUS<", true},
      {"command object a b ()", "ERROR: No objects found!", false},
      {"customize com_window_width 12", "ERROR: Missing or illegal width", false},
  };
  for (const Case& c : cases) {
    std::remove(folder_.file("marker").c_str());
    const RunResult r = run(std::string("system echo one\n# comment\nsystem echo two\n") + c.third +
                            "\nsystem touch marker\nquit\n");
    EXPECT_EQ(r.exit_status, 1) << c.third << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, c.report)) << c.third << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, "two"));
    EXPECT_FALSE(folder_.exists("marker")) << c.third;
    EXPECT_TRUE(contains(r.out, " Total time was ")) << c.third;
    EXPECT_EQ(contains(r.out, "Line 4 in Cmf-file caused fatal error."), c.skip_block) << r.out;
    if (c.skip_block) {
      EXPECT_TRUE(contains(r.out, "Remaining commands in file not processed!"));
    }
  }
}

TEST_F(CommandFile, FailingSystemCommandEndsTheRunWithStatusOne) {
  const RunResult r = run("system echo before\nsystem exit 3\nsystem touch marker\nquit\n");
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, " Could not execute system command: exit 3\n")) << r.out;
  EXPECT_FALSE(folder_.exists("marker"));
  EXPECT_TRUE(contains(r.out, " Total time was "));
  EXPECT_TRUE(contains(folder_.read("vexil.out"), " Could not execute system command: exit 3\n"));
  // A program that does not exist fails the same way.
  const RunResult missing = run("system no_such_program_vexil_test\nquit\n");
  EXPECT_EQ(missing.exit_status, 1);
}

TEST_F(CommandFile, SystemCommandDoesNotReadTheKernelsInput) {
  // The shell command gets /dev/null; the kernel's input stays for the kernel.
  const RunResult r = run("prompt\nsystem cat\n", "system echo still-there\nquit\n");
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_TRUE(contains(r.out, "still-there"));
}

TEST_F(CommandFile, AbbreviationsContinuationAndComments) {
  const RunResult r = run(
      "# a comment line\n"
      "//system echo deactivated\n"
      "sys echo first &\n"
      "  second // kept: continuation records are taken as read\n"
      "  syst echo third // end-of-line comment\n"
      "prg_c sh program_n\n"
      "fi re ob x.kob\n"
      "q\n");
  EXPECT_TRUE(contains(r.out, "\nfirst second // kept: continuation records are taken as read\n"))
      << r.out;
  EXPECT_TRUE(contains(r.out, "\nthird\n"));
  EXPECT_FALSE(contains(r.out, "deactivated"));
  EXPECT_FALSE(contains(r.out, "end-of-line"));
  EXPECT_TRUE(contains(r.out, " INFO: VEXIL\n"));
  // FILES READ OBJECT reaches the object manager as "readobject"; the object
  // named x.kob has no file to come from.
  EXPECT_TRUE(contains(r.out, "ERROR: KOB file does not exist!")) << r.out;
  EXPECT_EQ(r.exit_status, 1);
}

TEST_F(CommandFile, WordsOutsideTheTreeAreRejected) {
  const RunResult r = run("files\nquit\n");
  // QUIT is not a word of the FILES level: the FATAL path skips to the next
  // QUIT record; none follows, so the file closes and the end of the input ends the run.
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(contains(r.out, "ERROR: Command error >QUIT<")) << r.out;
  EXPECT_TRUE(contains(r.out, "Line 2 in Cmf-file caused fatal error."));
  EXPECT_TRUE(contains(r.out, " Total time was "));
}

TEST_F(CommandFile, EndOfFileReadsAsQuitAndPromptHandsOverToTheTerminal) {
  RunResult r = run("system echo no-quit\n");
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_TRUE(contains(r.out, " Total time was "));

  r = run("prompt\nsystem echo in-file\n", "system echo on-terminal\n");
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_TRUE(contains(r.out, "in-file"));
  EXPECT_TRUE(contains(r.out, "on-terminal"));
  EXPECT_TRUE(contains(r.out, " VEXIL>")) << r.out;
}

// A FATAL in a batch command file with no later QUIT: the terminal takes
// over, and the end of standard input ends the run instead of spinning.
TEST_F(CommandFile, FatalWithoutQuitEndsAtTheEndOfStandardInput) {
  const RunResult r = run("system echo a\nbogus\nsystem touch marker\n");
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, "Line 2 in Cmf-file caused fatal error."));
  EXPECT_FALSE(folder_.exists("marker"));
  EXPECT_TRUE(contains(folder_.read("vexil.log"), "Cmf file closed. 3 line(s) processed"));
  EXPECT_TRUE(contains(r.out, " Total time was "));
}

TEST_F(CommandFile, TerminalBlocksAndEndOfInput) {
  // A block left open at the end of the input is closed, then the run quits.
  const RunResult r = run_vexil({}, folder_.path(), "files\nread\n", 30);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_TRUE(contains(r.out, " VEXIL>FILES>READ>"));
  EXPECT_TRUE(contains(r.out, " Total time was "));
}

TEST_F(CommandFile, QuitSynonymsStopReading) {
  for (const char* word : {"exit", "finito", "stop", "bye", "QUIT"}) {
    const RunResult r = run(std::string(word) + "\nsystem touch marker\n");
    EXPECT_EQ(r.exit_status, 0) << word;
    EXPECT_FALSE(folder_.exists("marker")) << word;
  }
}

TEST_F(CommandFile, BuiltInsWithoutSideEffects) {
  const RunResult r = run(
      "data_mode\ncui_mode\nprg_config show cmd_file\nprg_config show length_of_names\n"
      "customize lsi threshold 0\nquit\n");
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_TRUE(contains(r.out, "WARNING: Data mode not valid in Console or Batch execution"));
  EXPECT_TRUE(contains(r.out, "INFO: Max. length of object names is 132"));
  EXPECT_TRUE(contains(r.out, "vexil.cmd"));
}

// Command and object files as other editors write them: CR LF line ends, a
// UTF-8 byte-order mark at the start, both. Each form reads as the plain one,
// comments and continuation lines included. A CR LF command file failed at its
// first line ("KOB file does not exist!", the CR kept in the name); a mark was
// refused in both ("Command error >\xEF\xBB\xBFFILES<", "Illegal name was:").
TEST_F(CommandFile, LineEndsAndByteOrderMarksOfOtherEditors) {
  const std::string bom = "\xEF\xBB\xBF";
  // The text with each line end written as eol, the mark put in front.
  auto form = [](const std::string& text, const std::string& mark, const std::string& eol) {
    std::string out = mark;
    for (char c : text) {
      if (c == '\n') out += eol;
      else out += c;
    }
    return out;
  };
  const std::string commands =
      "# the model\n"
      "files read all m.kob // read it\n"
      "files write &\n"
      "  all out.kob\n"
      "quit\n";
  const std::string model =
      "// a variable\n"
      "a real_variable\n"
      "(\n"
      "  value : \"2*3\"\n"
      ")\n";
  folder_.write("m.kob", model);
  folder_.write("run.cmf", commands);
  RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 30);
  ASSERT_EQ(r.exit_status, 0) << r.out;
  const std::string plain = folder_.read("out.kob");
  ASSERT_TRUE(contains(plain, "2*3")) << plain;
  struct Form {
    const char* name;
    std::string mark, eol;
  };
  const Form forms[] = {{"CR LF", "", "\r\n"}, {"mark", bom, "\n"}, {"mark and CR LF", bom, "\r\n"}};
  for (const Form& f : forms) {
    for (const bool command_file : {true, false}) {
      SCOPED_TRACE(std::string(f.name) + (command_file ? " in the command file" : " in the object file"));
      folder_.write("run.cmf", command_file ? form(commands, f.mark, f.eol) : commands);
      folder_.write("m.kob", command_file ? model : form(model, f.mark, f.eol));
      std::remove(folder_.file("out.kob").c_str());
      r = run_vexil({"run.cmf"}, folder_.path(), "", 30);
      EXPECT_EQ(r.exit_status, 0) << r.out;
      EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
      EXPECT_EQ(folder_.read("out.kob"), plain);
    }
  }
}

}  // namespace
}  // namespace vexil::runtest
