// End-to-end runs of vexil9: start-up, command line, project files,
// definition files and the end of the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

// The fixture supplies only the folder. Tests call run_vexil directly because the arguments, the
// working folder, the input and even the executable are what they vary.
class Startup : public RunFolderTest {
 protected:
  Startup() : RunFolderTest("startup") {}
};

TEST_F(Startup, NormalRunWritesBannerCoresTotalTimeAndExitsZero) {
  folder_.write("run.cmf", "# a comment\nprg_config show program_version\nquit\n");
  const RunResult r = run_vexil({"run.cmf"}, folder_.path());
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_TRUE(contains(r.out, " Cmf file: run.cmf\n")) << r.out;
  EXPECT_TRUE(contains(r.out, " Out file: vexil.out\n"));
  EXPECT_TRUE(contains(r.out, " Log file: vexil.log\n"));
  EXPECT_TRUE(contains(r.out, "\n \n \n VEXIL version 10.3.0 ")) << r.out;
  // The wording depends on the machine: one core gives the singular line, more give the plural.
  // The plural is sought in two pieces because the number between them is not known here.
  const bool cores = contains(r.out, " VEXIL found 1 CPU core\n") ||
                     (contains(r.out, " VEXIL found ") && contains(r.out, " CPU cores\n"));
  EXPECT_TRUE(cores) << r.out;
  EXPECT_TRUE(contains(r.out, " INFO: 10.3.0\n"));  // prg_config shows information lines
  EXPECT_TRUE(contains(r.out, " Total time was ")) << r.out;

  const std::string log = folder_.read("vexil.log");
  EXPECT_TRUE(contains(log, "Program started at "));
  EXPECT_TRUE(contains(log, " VEXIL>prg_config show program_version"));
  EXPECT_TRUE(contains(log, " Total time was "));
  EXPECT_TRUE(contains(log, "Program stopped at "));
  const std::string out = folder_.read("vexil.out");
  EXPECT_TRUE(contains(out, "\n" + std::string(35, ' ') + "V E X I L 9\n"));
  // The title is six characters with five blanks between them, 11 in all, so the underline has 11
  // signs behind the same indent of 35.
  EXPECT_TRUE(contains(out, "\n" + std::string(35, ' ') + std::string(11, '=') + "\n"));
  EXPECT_TRUE(contains(out, " General multi-reflector analysis program\n"));
  EXPECT_TRUE(contains(out, " Total time was "));
  EXPECT_FALSE(contains(out, "INFO:"));  // message lines never go to the result file
}

TEST_F(Startup, ThreadCountFollowsOmpNumThreads) {
  folder_.write("run.cmf", "quit\n");
  // One core is printed without padding. Larger counts are right-aligned in three columns after a
  // blank, so 8 follows three blanks and 12 follows two.
  struct Case {
    const char* threads;
    const char* line;
  } cases[] = {{"1", " VEXIL found 1 CPU core\n"}, {"8", " VEXIL found   8 CPU cores\n"},
               {"12", " VEXIL found  12 CPU cores\n"}};
  // The child drops OMP_NUM_THREADS; set it through a small shell wrapper.
  for (const Case& c : cases) {
    // exec replaces the shell with the program, so the exit status is the program's own, and the
    // quoted "$@" hands the arguments on unchanged. The script is written again for each thread
    // count.
    folder_.write("wrap.sh", std::string("#!/bin/sh\nOMP_NUM_THREADS=") + c.threads +
                                 " exec \"" + vexil9_exe() + "\" \"$@\"\n");
    // The wrapper is started as an executable in its own right, so its owner needs execute
    // permission.
    fs::permissions(folder_.file("wrap.sh"), fs::perms::owner_all);
    const RunResult r = run_vexil({"run.cmf"}, folder_.path(), "", 60, folder_.file("wrap.sh"));
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(contains(r.out, c.line)) << c.threads << "\n" << r.out;
    EXPECT_TRUE(contains(folder_.read("vexil.log"), c.line));
  }
}

TEST_F(Startup, MissingDefinitionFilePairStops) {
  // A copy of the executable alone in a folder, run from an empty folder with
  // PATH naming an empty folder: no place holds the pair.
  RunFolder bin("bin"), work("work"), empty_path("path");
  fs::copy_file(vexil9_exe(), bin.file("vexil9"));
  bin.write("vexil.cmd", "QUIT\n");  // half a pair is not enough
  work.write("run.cmf", "quit\n");
  const RunResult r =
      run_vexil({"run.cmf"}, work.path(), "", 60, bin.file("vexil9"), empty_path.path().string());
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, "FATAL: IDL file not found")) << r.out;
  // Neither a version line nor a log file may appear: the search for the pair has to fail before
  // either is produced.
  EXPECT_FALSE(contains(r.out, " version "));
  EXPECT_FALSE(work.exists("vexil.log"));

  // The pair in the current folder is found.
  work.write("vexil.cmd", "QUIT\n");
  // An empty class definition file is enough to start. Only the working folder has changed since
  // the failed run, so the success is due to this pair.
  work.write("vexil.idl", "");
  const RunResult found =
      run_vexil({"run.cmf"}, work.path(), "", 60, bin.file("vexil9"), empty_path.path().string());
  EXPECT_EQ(found.exit_status, 0) << found.out;
  EXPECT_TRUE(contains(found.out, " Total time was "));
}

TEST_F(Startup, ClassDefinitionErrorStops) {
  RunFolder bin("badidl");
  fs::copy_file(vexil9_exe(), bin.file("vexil9"));
  bin.write("vexil.cmd", "QUIT\n");
  // The class line ends after the name, with no parent, which makes the definitions invalid while
  // the pair itself is complete.
  bin.write("vexil.idl", "class    no_parent_given\n");
  bin.write("run.cmf", "quit\n");
  // The working folder is also the executable's folder, so this pair is found whichever of the two
  // is searched first.
  const RunResult r = run_vexil({"-nif", "run.cmf"}, bin.path(), "", 60, bin.file("vexil9"));
  EXPECT_EQ(r.exit_status, 1) << r.out;
  EXPECT_TRUE(contains(r.out, "ERROR: IDL File -")) << r.out;
  EXPECT_TRUE(contains(r.out, "FATAL: Error in IDL file - program terminates")) << r.out;
  EXPECT_FALSE(contains(r.out, " version "));
}

TEST_F(Startup, WorkingFolderPairComesBeforeTheExecutablesFolder) {
  // The executable's folder holds a sound pair; the working folder's pair is
  // read first, so its broken class definitions stop the run.
  RunFolder bin("bin"), work("work"), plain("plain"), half("half"), empty_path("path");
  fs::copy_file(vexil9_exe(), bin.file("vexil9"));
  bin.write("vexil.cmd", "QUIT\n");
  bin.write("vexil.idl", "");
  work.write("vexil.cmd", "QUIT\n");
  work.write("vexil.idl", "class    no_parent_given\n");
  for (const RunFolder* f : {&work, &plain, &half}) f->write("run.cmf", "quit\n");
  // These definitions are broken on purpose: if the lone file were read, the run would end with
  // status 1 and an IDL message, which the loop below rules out.
  half.write("vexil.idl", "class    no_parent_given\n");  // half a pair is passed over
  const std::string exe = bin.file("vexil9"), path = empty_path.path().string();

  // An empty folder as PATH keeps a pair installed elsewhere on the machine from deciding the
  // outcome.
  const RunResult broken = run_vexil({"-nif", "run.cmf"}, work.path(), "", 60, exe, path);
  EXPECT_EQ(broken.exit_status, 1) << broken.out;
  EXPECT_TRUE(contains(broken.out, "ERROR: IDL File -")) << broken.out;
  EXPECT_TRUE(contains(broken.out, "FATAL: Error in IDL file - program terminates")) << broken.out;
  EXPECT_FALSE(contains(broken.out, " version "));

  // Without a pair in the working folder the executable's folder is used.
  for (const RunFolder* f : {&plain, &half}) {
    const RunResult r = run_vexil({"-nif", "run.cmf"}, f->path(), "", 60, exe, path);
    EXPECT_EQ(r.exit_status, 0) << f->path() << "\n" << r.out;
    EXPECT_FALSE(contains(r.out, "IDL")) << r.out;
    EXPECT_TRUE(contains(r.out, " Total time was ")) << r.out;
  }
}

TEST_F(Startup, MissingCommandFileGivesUsage) {
  const RunResult r = run_vexil({"missing.cmf"}, folder_.path());
  EXPECT_EQ(r.exit_status, 1);
  // A missing command file is reported with the usage text, and the version line must be absent,
  // so the check comes before the banner.
  EXPECT_TRUE(contains(r.out, " ERROR: File missing.cmf not found!\n")) << r.out;
  EXPECT_TRUE(contains(r.out, " Usage: vexil9 [v9p-filename [out-filename [log-filename]]]\n"));
  EXPECT_FALSE(contains(r.out, " version "));
}

TEST_F(Startup, NoArgumentsReadsTheTerminalAndEndsAtEndOfInput) {
  // The input has no quit command. A program that kept waiting after the end of input would reach
  // the limit of 30 and fail the timed_out check instead of hanging the test.
  const RunResult r = run_vexil({}, folder_.path(), "system echo from-terminal\n", 30);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_TRUE(contains(r.out, "MESSAGE: No vqz or cmf file found!"));
  EXPECT_TRUE(contains(r.out, "from-terminal"));
  EXPECT_TRUE(contains(r.out, " Total time was "));
}

TEST_F(Startup, PlainArgumentsNameResultAndLogFiles) {
  folder_.write("run.cmf", "quit\n");
  // With two names left for the log, the last one wins: b.log is written and a.log is never
  // created.
  const RunResult r = run_vexil({"run.cmf", "out.txt", "a.log", "b.log"}, folder_.path());
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_TRUE(contains(folder_.read("out.txt"), "V E X I L 9"));
  EXPECT_TRUE(contains(folder_.read("b.log"), "Program started at"));
  EXPECT_FALSE(folder_.exists("a.log"));
  EXPECT_TRUE(contains(r.out, " Log file: b.log\n"));
}

TEST_F(Startup, OptionWordsAndOutputFileSummary) {
  folder_.write("run.cmf", "quit\n");
  // Default: the summary is written beside the command file.
  RunResult r = run_vexil({"run.cmf"}, folder_.path());
  EXPECT_EQ(r.exit_status, 0);
  int summaries = 0;
  // The name is matched only by its start and extension because the part between is not fixed
  // here; rfind with position 0 is a test for a prefix.
  for (const auto& e : fs::directory_iterator(folder_.path()))
    if (e.path().filename().string().rfind("run_", 0) == 0 && e.path().extension() == ".xml") {
      ++summaries;
      const std::string xml = folder_.read(e.path().filename().string());
      EXPECT_TRUE(contains(xml, "<OutputFiles>"));
      EXPECT_TRUE(contains(xml, "Path=\"run.cmf\""));
      EXPECT_TRUE(contains(xml, "Path=\"vexil.log\""));
      // The summary has to go before the second run, whose check accepts no .xml file at all in
      // the folder.
      fs::remove(e.path());
    }
  // Exactly one is expected, so a run that wrote none, or a second one under another name starting
  // with run_, fails here.
  EXPECT_EQ(summaries, 1);
  // -nif and debug: no summary, the run is otherwise the same.
  r = run_vexil({"-nif", "debug", "run.cmf"}, folder_.path());
  EXPECT_EQ(r.exit_status, 0);
  for (const auto& e : fs::directory_iterator(folder_.path()))
    EXPECT_NE(e.path().extension(), ".xml") << e.path();
}

TEST_F(Startup, ProjectFileNamesTheCommandFile) {
  folder_.write("job.cmf", "system echo from-project\nquit\n");
  // The name is indented in its section, yet the run reports it as plain job.cmf, so leading
  // blanks are dropped. The section after it shows that the name ends with its own section.
  folder_.write("p.v9p", "[Comment]\nsome text\n[CMF file]\n  job.cmf\n[Default units]\nm\n");
  RunResult r = run_vexil({"-nif", "p.v9p"}, folder_.path());
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_TRUE(contains(r.out, " Cmf file: job.cmf\n"));
  EXPECT_TRUE(contains(r.out, "from-project"));

  // Only a comment section: a project without command file; the default
  // vexil.cmf is used.
  folder_.write("c.v9p", "[Comment]\nnothing here\n");
  // This file exists only from the second run on, and its echo text differs from that of job.cmf,
  // so the output tells which command file was used.
  folder_.write("vexil.cmf", "system echo from-default\nquit\n");
  r = run_vexil({"-nif", "c.v9p"}, folder_.path());
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_TRUE(contains(r.out, "from-default"));
}

TEST_F(Startup, ProjectObjectFileGoesToTheObjectManager) {
  // The project's object file is read before its command file is loaded.
  folder_.write("job.cmf", "QUIT\n");
  folder_.write("model.kob", "cs coor_sys (origin: struct(x: 0 m, y: 0 m, z: 1 m))\n");
  // job.cmf holds nothing but QUIT, so the echo of model.kob in the result file can only come from
  // the project's object file section.
  folder_.write("p.v9p", "[KOB file]\nmodel.kob\n[CMF file]\njob.cmf\n");
  RunResult r = run_vexil({"-nif", "p.v9p"}, folder_.path());
  EXPECT_EQ(r.exit_status, 0) << r.out;
  const std::string out = folder_.read("vexil.out");
  // The z value of 1 m is echoed as 0.100000E+01, a mantissa below one times ten to the first
  // power, while x and y stay zero.
  EXPECT_TRUE(contains(out, "Reading kob-file: model.kob")) << out;
  EXPECT_TRUE(contains(out, "Origin :   0.000000E+00 m     0.000000E+00 m     0.100000E+01 m"))
      << out;

  // A project whose object file is missing ends with status 1.
  folder_.write("p.v9p", "[KOB file]\nmissing.kob\n[CMF file]\njob.cmf\n");
  r = run_vexil({"-nif", "p.v9p"}, folder_.path());
  EXPECT_EQ(r.exit_status, 1) << r.out;
  // The failed read does not cut the run short: the total time is still written, and the error
  // shows in the exit status.
  EXPECT_TRUE(contains(r.out, "ERROR: The kob-file has not been read!")) << r.out;
  EXPECT_TRUE(contains(r.out, " Total time was "));
}

TEST_F(Startup, NamedOutputFileSummary) {
  folder_.write("run.cmf", "write_output_file_summary mine.xml\nquit\n");
  // The option -nif turns off the default summary, so mine.xml shows that the command writes its
  // file regardless of that option.
  const RunResult r = run_vexil({"-nif", "run.cmf"}, folder_.path());
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_TRUE(contains(folder_.read("mine.xml"), "<OutputFiles>"));
}

// Only loopback front ends: any other address fails the start before a connection is tried.
TEST_F(Startup, FrontEndAddressOutsideLoopbackIsRefused) {
  folder_.write("run.cmf", "quit\n");
  // The address belongs to a block reserved for documentation, so the test names no real host.
  const RunResult r = run_vexil({"background", "192.0.2.1:5000", "run.cmf"}, folder_.path());
  EXPECT_EQ(r.exit_status, 1);
  // The refusal is sought in the error stream, unlike the messages of the other tests, which are
  // in the normal output.
  EXPECT_TRUE(contains(r.err, "only loopback addresses are allowed")) << r.err;
  // Without this check, a build lacking front-end support could end with status 1 for that reason
  // and not because of the address.
  EXPECT_FALSE(contains(r.out, "is not available in this build")) << r.out;
}

TEST_F(Startup, PromptBeforeExitDeletesTheFirstArgumentAfterEnter) {
  folder_.write("gui.cmf", "quit\n");
  // The command file has to come first, ahead of the option words, because the first argument is
  // what gets deleted. The single newline given as input is the press of Enter that the prompt
  // waits for.
  const RunResult r = run_vexil({"gui.cmf", "prompt_before_exit", "-nif"}, folder_.path(), "\n");
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_TRUE(contains(r.out, " Press enter to continue"));
  EXPECT_FALSE(folder_.exists("gui.cmf"));
}

}  // namespace
}  // namespace vexil::runtest
