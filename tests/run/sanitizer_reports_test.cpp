// A child run that wrote a sanitizer report, or ended with the sanitizers' own
// exit status, fails the test that started it, also when the test expected the
// exit status 1 of an ordinary run with an ERROR.
#include <gtest/gtest-spi.h>

#include <filesystem>
#include <string>

#include "run/run_support.hpp"

namespace vexil::runtest {
namespace {

namespace fs = std::filesystem;

class SanitizerReports : public ::testing::Test {
 protected:
  SanitizerReports() : folder_("sanitizer_reports") {}
  // A stand-in for vexil9 that writes the lines to standard error (or output)
  // and ends with the status.
  std::string stand_in(const std::string& lines, bool to_stderr, int status) {
    folder_.write("lines.txt", lines);
    folder_.write("child.sh", std::string("#!/bin/sh\ncat lines.txt") + (to_stderr ? " >&2" : "") +
                                  "\nexit " + std::to_string(status) + "\n");
    fs::permissions(folder_.file("child.sh"), fs::perms::owner_all);
    return folder_.file("child.sh");
  }
  RunFolder folder_;
};

TEST_F(SanitizerReports, AReportOrTheReportStatusFailsTheTestWhateverItExpects) {
  const std::string error_run = " ERROR: Expression error: x/y, y=0 in object a\n";
  struct Case {
    const char* name;
    std::string lines;
    bool to_stderr;
    int status;
    const char* failure;  // "" when the run must fail nothing
  } cases[] = {
      {"undefined behaviour, status 1",
       error_run + "app/main_program.cpp:90:12: runtime error: signed integer overflow: 2147483647 + 1\n"
                   "SUMMARY: UndefinedBehaviorSanitizer: undefined-behavior app/main_program.cpp:90:12\n",
       true, 1, "runtime error: signed integer overflow"},
      {"memory error, status 1",
       "==123==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x602000000011\n", true, 1,
       "ERROR: AddressSanitizer: heap-buffer-overflow"},
      {"leak, status 0",
       "==123==ERROR: LeakSanitizer: detected memory leaks\n"
       "SUMMARY: AddressSanitizer: 24 byte(s) leaked in 1 allocation(s).\n",
       true, 0, "ERROR: LeakSanitizer: detected memory leaks"},
      {"report through standard output", "x.cpp:1:1: runtime error: load of misaligned address\n", false, 1,
       "runtime error: load of misaligned address"},
      {"the report status without its text", error_run, true, kSanitizerExitStatus, "exit status 86"},
      {"an ordinary run with an ERROR", error_run, false, 1, ""},
      {"an ordinary run", " Program stopped at 12:00:00\n", false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string exe = stand_in(c.lines, c.to_stderr, c.status);
    ::testing::TestPartResultArray failures;
    RunResult r;
    {
      const ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      r = run_vexil({}, folder_.path(), "", 30, exe);
    }
    EXPECT_EQ(r.exit_status, c.status);
    if (*c.failure == '\0') {
      EXPECT_EQ(failures.size(), 0);
      continue;
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed());
    EXPECT_TRUE(contains(failures.GetTestPartResult(0).message(), c.failure))
        << failures.GetTestPartResult(0).message();
  }
}

// The checked build's script gives every sanitizer runtime the status the
// helper looks for.
TEST(SanitizerReportStatus, TheCheckedSuiteGivesEveryRuntimeTheReportStatus) {
  const std::string script = read_file(fs::path(VEXIL_SOURCE_DIR) / "scripts" / "test-asan.sh");
  ASSERT_FALSE(script.empty());
  EXPECT_TRUE(contains(script, "report_status=" + std::to_string(kSanitizerExitStatus) + "\n")) << script;
  for (const char* options : {"ASAN_OPTIONS=", "UBSAN_OPTIONS=", "LSAN_OPTIONS="}) {
    SCOPED_TRACE(options);
    const std::size_t at = script.find(options);
    ASSERT_NE(at, std::string::npos);
    const std::string value = script.substr(at, script.find_first_of(" \\\n", at) - at);
    EXPECT_TRUE(contains(value, "exitcode=$report_status")) << value;
  }
}

}  // namespace
}  // namespace vexil::runtest
