// Helpers of the end-to-end tests: run the built vexil9 in a folder of its own
// with given arguments and standard input, and collect what it writes.
#pragma once
#include <sys/types.h>

#include <array>
#include <complex>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vexil::runtest {

struct RunResult {
  std::string out;        // standard output
  std::string err;        // standard error
  int exit_status = -1;   // exit status, -1 when it ended by a signal
  int signal = 0;         // the signal that ended it
  bool timed_out = false;
};

// A folder under the temporary folder, removed at the end of the test.
class RunFolder {
 public:
  explicit RunFolder(const std::string& tag);
  ~RunFolder();
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  void write(const std::string& name, const std::string& text) const;
  std::string read(const std::string& name) const;  // "" when missing
  bool exists(const std::string& name) const;
  // Puts the command- and class-definition files here when the folder of the
  // executable has none (they are found in the current folder then).
  void provide_definition_files() const;
  // Puts a copy of vexil9 here with the command definitions and data/vexil.idl,
  // extended by the class-definition file `classes` when it does not hold marker.
  void provide_private_vexil9(const std::string& marker,
                              const std::filesystem::path& classes) const;

 private:
  std::filesystem::path path_;
};

// The whole file ("" when missing).
std::string read_file(const std::filesystem::path& path);
// The names of the run's own files left in a folder: temporary files
// ("tmp_" and digits), partial files and writers' temporaries (".tmp"); none
// for a folder that is not there.
std::vector<std::string> run_files_left(const std::filesystem::path& folder);
// The output-file summaries runs of run.cmf made in a folder (run_*.xml).
std::vector<std::filesystem::path> run_summaries(const std::filesystem::path& folder);
// The result-file text from `from` up to `to`, without the lines that carry
// clock times (start, completion, task time).
std::string echo_section(const std::string& text, const std::string& from, const std::string& to);

// Compares a written text file with its golden copy where the values carry
// rounding noise: lines must match one for one and, with fixed_columns, have
// the golden line's length and each blank-separated field end in the golden
// field's column (free-format files, whose reals are written in as many digits
// as they need, skip that); fields that read as reals with a decimal point or
// an exponent must lie within tolerance of the golden value, every other field
// (texts, integers) must be equal. Headers and layout so stay byte-exact.
// Returns "" when the texts match, else the first difference with its line.
std::string golden_difference(const std::string& text, const std::string& golden, double tolerance,
                              bool fixed_columns = true);

// The cuts of a text cut file in file order: per cut its theta start and step
// and the two field components of its points (co- and cross-polar for a cut
// with linear polarisation). A file cut short gives the whole cuts before its end.
struct Cut {
  double start = 0, step = 0;
  std::vector<std::array<std::complex<double>, 2>> points;
};
std::vector<Cut> read_cuts(const std::string& text);

// The executable under test.
std::string vexil9_exe();
// The program of that name in a folder of PATH, "" when none.
std::string program_in_path(const std::string& name);
// Success when the executable under test exists; a missing one is a failure of the test.
::testing::AssertionResult vexil9_built();

// A running vexil9 with pipes on its standard input and output.
class Child {
 public:
  // path_env: value of PATH for the child ("" keeps the current one);
  // threads: its OMP_NUM_THREADS (0: unset, the child counts its cores);
  // in_child: called in the child just before the program starts (it may end
  // the child with _exit when it cannot do its work).
  Child(const std::string& exe, const std::vector<std::string>& args,
        const std::filesystem::path& cwd, const std::string& path_env = "", int threads = 0,
        void (*in_child)() = nullptr);
  ~Child();
  void write_input(const std::string& text);
  void close_input();
  // Closes the reading end of its standard output: its next write meets a closed pipe.
  void close_output();
  // Fills the pipe of its standard output (through a description of the
  // test's own, so that the program's keeps blocking) and reads it no more:
  // the program's next write there blocks. finish then reads standard error only.
  void fill_output();
  // Reads standard output until it holds text; false after timeout seconds.
  bool wait_for_output(const std::string& text, double timeout);
  void send_signal(int sig);
  // Closes the input, reads everything and waits for the end (killed after timeout).
  RunResult finish(double timeout);
  const std::string& out() const { return out_; }

 private:
  void read_available(int timeout_ms);
  pid_t pid_ = -1;
  int in_ = -1, out_fd_ = -1, err_fd_ = -1;
  int unread_out_fd_ = -1;  // standard output left full, held open
  std::string out_, err_;
};

// Runs to the end with the given standard input.
RunResult run_vexil(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                    const std::string& input = "", double timeout = 60,
                    const std::string& exe = "", const std::string& path_env = "",
                    int threads = 0);

// What a run showed that it must not, "" when nothing: a hang, a signal, a
// sanitizer report, an internal error, exit status 0 after an ERROR or FATAL,
// a failure without a message.
std::string finding(const RunResult& r);

// The exit status the sanitizers' runtimes end a program with after a report
// (exitcode= of ASAN_OPTIONS, UBSAN_OPTIONS and LSAN_OPTIONS in
// scripts/test-asan.sh): not 1, which an ordinary run with an ERROR gives too.
inline constexpr int kSanitizerExitStatus = 86;

// The first line of a sanitizer's report in the text, "" when there is none.
std::string sanitizer_report(const std::string& text);

// Fails the running test when a child run of vexil9 wrote a sanitizer report
// or ended with the sanitizers' exit status, whatever the test expects of it.
// Every run through Child::finish and run_vexil is checked so; a test that
// waits for its own child calls this with the child's exit status and output.
void expect_no_sanitizer_report(int exit_status, const std::string& output);

// The date and time stamps ("YYYYMMDD_HHMMSS", local time) of every second
// from first to last seconds after now: the names an output-file summary
// made in that while may take.
std::vector<std::string> second_stamps(int first, int last);

// A focus-fed paraboloid of 2 m at the frequency given ("10 GHz") and a plate
// 5 m in front of it whose currents the dish's give (objects po_main and
// po_plate), with the text extra appended: a model whose second get_currents
// works long enough to be interrupted while the dish's currents file stands.
std::string dish_and_plate_model(const std::string& frequency, const std::string& extra = "");

// True when text holds part.
inline bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// How many times part stands in text (overlapping ones counted).
inline int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A test that runs vexil9 in a folder of its own (named by tag) holding the
// definition files; fails when vexil9 is not built.
class RunFolderTest : public ::testing::Test {
 protected:
  explicit RunFolderTest(const std::string& tag) : folder_(tag) {}
  void SetUp() override {
    ASSERT_TRUE(vexil9_built());
    folder_.provide_definition_files();
  }
  // Writes the object text as model.kob and runs a command file that reads it,
  // gives the commands and quits.
  RunResult run_model(const std::string& kob, const std::string& commands) {
    folder_.write("model.kob", kob);
    folder_.write("run.cmf", "FILES READ ALL model.kob\n" + commands + "QUIT\n");
    return run_vexil({"run.cmf"}, folder_.path());
  }
  RunFolder folder_;
};

}  // namespace vexil::runtest
