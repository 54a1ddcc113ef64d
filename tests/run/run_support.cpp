// Helpers of the end-to-end tests.
#include "run/run_support.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace vexil::runtest {

namespace fs = std::filesystem;

// The process id and the counter keep folders apart between test programs running at once and
// between folders of one program: the third folder of process 4711 with the tag "x" is
// vexil_run_4711_3_x.
RunFolder::RunFolder(const std::string& tag) {
  static int counter = 0;
  path_ = fs::temp_directory_path() /
          ("vexil_run_" + std::to_string(::getpid()) + "_" + std::to_string(++counter) + "_" + tag);
  // Process ids come round again, so a folder of this name may be left from a test that died
  // before its destructor ran.
  fs::remove_all(path_);
  fs::create_directories(path_);
}

RunFolder::~RunFolder() {
  // With an error code a failed removal does not throw, which in a destructor would end the test
  // program.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void RunFolder::write(const std::string& name, const std::string& text) const {
  // The stream is a temporary, so the file is flushed and closed when the statement ends and a run
  // started next reads it whole. An existing file is replaced.
  std::ofstream(path_ / name, std::ios::binary) << text;
}

std::string read_file(const fs::path& path) {
  // A file that cannot be opened reads as "", the same as an empty one; RunFolder::exists tells
  // the two apart.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string echo_section(const std::string& text, const std::string& from, const std::string& to) {
  const auto begin = text.find(from);
  // The end is sought from the beginning found, so an earlier occurrence of "to" does not count.
  // The section includes "from" and stops before "to".
  const auto end = text.find(to, begin == std::string::npos ? 0 : begin);
  if (begin == std::string::npos || end == std::string::npos) return "missing section:\n" + text;
  std::istringstream lines(text.substr(begin, end - begin));
  std::string out;
  for (std::string line; std::getline(lines, line);) {
    // These lines carry times, which differ from run to run and would spoil a comparison.
    if (contains(line, "Started at ") || contains(line, "Completed at ") ||
        contains(line, "Total task time")) {
      continue;
    }
    out += line + "\n";
  }
  return out;
}

std::string RunFolder::read(const std::string& name) const { return read_file(path_ / name); }

namespace {

// The blank-separated fields of a line with the column after each.
std::vector<std::pair<std::string, std::size_t>> fields_of(const std::string& line) {
  std::vector<std::pair<std::string, std::size_t>> out;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
    // The last field has no blank after it; min turns npos into the line's length. " 1.0  ab"
    // gives ("1.0", 4) and ("ab", 8).
    const std::size_t end = std::min(line.find(' ', at), line.size());
    out.emplace_back(line.substr(at, end - at), end);
    at = end;
  }
  return out;
}

// A real written with a decimal point or an exponent, read whole.
bool real_of(const std::string& field, double& value) {
  // An integer such as "12" is refused here, so golden_difference compares it as text, exactly and
  // without tolerance. "1.5x" passes this test but fails the last one, as strtod stops at the x.
  if (field.find_first_of(".Ee") == std::string::npos) return false;
  char* end = nullptr;
  value = std::strtod(field.c_str(), &end);
  return end != field.c_str() && *end == '\0';
}

}  // namespace

std::vector<Cut> read_cuts(const std::string& text) {
  std::vector<Cut> cuts;
  std::istringstream in(text);
  std::string comment, header;
  // Each cut is a comment line, a header with start, step and number of points, then one line of
  // four numbers for each point, read as two complex values.
  while (std::getline(in, comment) && std::getline(in, header)) {
    std::istringstream h(header);
    Cut cut;
    int n = 0;
    h >> cut.start >> cut.step >> n;
    for (int i = 0; i < n; ++i) {
      std::string line;
      // When the text ends inside a cut, that cut is dropped and only the complete ones before it
      // are returned.
      if (!std::getline(in, line)) return cuts;
      std::istringstream l(line);
      double a, b, c, d;
      l >> a >> b >> c >> d;
      cut.points.push_back({std::complex<double>(a, b), std::complex<double>(c, d)});
    }
    cuts.push_back(std::move(cut));
  }
  return cuts;
}

// Returns "" when the texts agree, otherwise a description of the first difference. Reals may
// differ by the absolute tolerance; other fields must be the same text. Without fixed_columns the
// number of blanks between fields does not matter.
std::string golden_difference(const std::string& text, const std::string& golden, double tolerance,
                              bool fixed_columns) {
  std::istringstream a(text), b(golden);
  std::string la, lb;
  for (int n = 1;; ++n) {
    const bool more_a = static_cast<bool>(std::getline(a, la)), more_b = static_cast<bool>(std::getline(b, lb));
    if (!more_a && !more_b) {
      // getline gives the same lines for "a\n" and "a", so a missing final newline shows only
      // here.
      const bool ends_a = !text.empty() && text.back() == '\n', ends_b = !golden.empty() && golden.back() == '\n';
      return ends_a == ends_b ? "" : "the end of the last line";
    }
    const std::string where = "line " + std::to_string(n) + ": \"" + la + "\" against \"" + lb + "\"";
    if (more_a != more_b) return where + " (one text ends)";
    if (la == lb) continue;
    if (fixed_columns && la.size() != lb.size()) return where + " (length)";
    const auto fa = fields_of(la), fb = fields_of(lb);
    if (fa.size() != fb.size()) return where + " (fields)";
    for (std::size_t i = 0; i < fa.size(); ++i) {
      // Only the column where a field ends is compared, so right-aligned numbers may differ in
      // width: " 0.0001" and "-0.0001" both end at 7 and agree within a tolerance of 0.001.
      if (fixed_columns && fa[i].second != fb[i].second) {
        return where + " (column of field " + std::to_string(i + 1) + ")";
      }
      double x = 0.0, y = 0.0;
      if (real_of(fa[i].first, x) && real_of(fb[i].first, y)) {
        // Negated so that a NaN difference is reported too, as between two numbers that both
        // overflow to infinity.
        if (!(std::fabs(x - y) <= tolerance)) return where + " (value of field " + std::to_string(i + 1) + ")";
      } else if (fa[i].first != fb[i].first) {
        return where + " (field " + std::to_string(i + 1) + ")";
      }
    }
  }
}

bool RunFolder::exists(const std::string& name) const { return fs::exists(path_ / name); }

void RunFolder::provide_definition_files() const {
  const fs::path exe_dir = fs::path(vexil9_exe()).parent_path();
  // Only when both files stand beside the program is nothing copied; if either is missing there,
  // both go into the run's folder.
  if (fs::exists(exe_dir / "vexil.cmd") && fs::exists(exe_dir / "vexil.idl")) return;
  const fs::path data = fs::path(VEXIL_SOURCE_DIR) / "data";
  fs::copy_file(data / "vexil.cmd", path_ / "vexil.cmd", fs::copy_options::overwrite_existing);
  if (fs::exists(data / "vexil.idl"))
    fs::copy_file(data / "vexil.idl", path_ / "vexil.idl", fs::copy_options::overwrite_existing);
  else
    fs::copy_file(fs::path(VEXIL_TEST_DATA) / "run" / "data" / "empty.idl", path_ / "vexil.idl",
                  fs::copy_options::overwrite_existing);
}

void RunFolder::provide_private_vexil9(const std::string& marker, const fs::path& classes) const {
  const fs::path data = fs::path(VEXIL_SOURCE_DIR) / "data";
  // copy_file without options throws when the target exists, so this works once for a folder, and
  // not after provide_definition_files has copied files into it.
  fs::copy_file(vexil9_exe(), path_ / "vexil9");
  fs::copy_file(data / "vexil.cmd", path_ / "vexil.cmd");
  std::string idl = fs::exists(data / "vexil.idl") ? read_file(data / "vexil.idl") : "";
  // The marker is a text that shows the classes are already in the file; adding them again would
  // define them twice.
  if (!contains(idl, marker)) {
    if (!idl.empty() && idl.back() != '\n') idl += '\n';
    idl += read_file(classes);
  }
  write("vexil.idl", idl);
}

std::vector<std::string> run_files_left(const fs::path& folder) {
  std::vector<std::string> left;
  // A folder that cannot be opened gives an empty list rather than an exception, so an empty
  // result does not prove that the folder exists.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("tmp_", 0) == 0 || name.find(".partial") != std::string::npos ||
        name.find(".tmp") != std::string::npos)
      left.push_back(name);
  }
  return left;
}

std::vector<fs::path> run_summaries(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("run_", 0) == 0 && e.path().extension() == ".xml") found.push_back(e.path());
  }
  return found;
}

std::string vexil9_exe() { return VEXIL9_EXE; }

std::string program_in_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream in(path != nullptr ? path : "");
  for (std::string folder; std::getline(in, folder, ':');) {
    // A shell takes an empty PATH entry as the working folder; here it is passed over.
    if (folder.empty()) continue;
    const std::string file = folder + "/" + name;
    if (::access(file.c_str(), X_OK) == 0) return file;
  }
  return "";
}

::testing::AssertionResult vexil9_built() {
  const std::string exe = vexil9_exe();
  if (exe.empty()) return ::testing::AssertionFailure() << "VEXIL9_EXE is empty: vexil9 is not built";
  std::error_code ec;
  if (!fs::is_regular_file(exe, ec))
    return ::testing::AssertionFailure() << "vexil9 not found at " << exe;
  return ::testing::AssertionSuccess();
}

Child::Child(const std::string& exe, const std::vector<std::string>& args, const fs::path& cwd,
             const std::string& path_env, int threads, void (*in_child)()) {
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // The child must not keep the write end of its own input pipe, or it would never see the end
    // of its input.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    // Status 126 means the folder could not be entered and 127 below that the program could not be
    // started. _exit leaves without running the test program's exit handlers in the forked copy.
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    if (!path_env.empty()) ::setenv("PATH", path_env.c_str(), 1);
    if (threads > 0) ::setenv("OMP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    else ::unsetenv("OMP_NUM_THREADS");
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Called last, with streams, folder and environment already set, so whatever it changes holds
    // for the program started next.
    if (in_child != nullptr) in_child();
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // The child's ends are closed in the parent, otherwise reading would never meet the end of the
  // output. Ignoring SIGPIPE makes a write to a child that has gone fail, which ends the loop in
  // write_input, instead of killing the tests.
  in_ = in[1];
  out_fd_ = out[0];
  err_fd_ = err[0];
  ::signal(SIGPIPE, SIG_IGN);
}

Child::~Child() {
  // finish sets pid_ to -1, so this applies to a child never finished, as when an ASSERT leaves
  // the test early.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  for (int fd : {in_, out_fd_, err_fd_, unread_out_fd_})
    if (fd >= 0) ::close(fd);
}

void Child::write_input(const std::string& text) {
  size_t done = 0;
  // The write blocks while the pipe is full, and the child's output is not read meanwhile. If the
  // child stops reading for good, the rest of the text is dropped without a failure.
  while (in_ >= 0 && done < text.size()) {
    const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

void Child::close_input() {
  if (in_ >= 0) ::close(in_);
  in_ = -1;
}

void Child::close_output() {
  if (out_fd_ >= 0) ::close(out_fd_);
  out_fd_ = -1;
}

void Child::fill_output() {
  if (out_fd_ < 0) return;
  // Opening the pipe anew through /proc makes only this descriptor non-blocking: the loop stops
  // when no further block fits, while the child's own writes still wait.
  const int fill = ::open(("/proc/self/fd/" + std::to_string(out_fd_)).c_str(), O_WRONLY | O_NONBLOCK);
  if (fill >= 0) {
    const std::string block(4096, 'x');
    while (::write(fill, block.data(), block.size()) > 0) {
    }
    ::close(fill);
  }
  // The read end stays open but is no longer read, so the child blocks on a full pipe instead of
  // getting the broken pipe that close_output causes.
  unread_out_fd_ = out_fd_;
  out_fd_ = -1;
}

void Child::read_available(int timeout_ms) {
  // poll passes over a negative descriptor, so a stream already closed needs no special case.
  pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
  if (::poll(fds, 2, timeout_ms) <= 0) return;
  char buf[4096];
  for (int i = 0; i < 2; ++i) {
    // POLLHUP may come without POLLIN once the writers are gone; the read then returns 0 and the
    // descriptor is closed, which is how finish learns of the end.
    if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
    const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
    if (n > 0) (i == 0 ? out_ : err_).append(buf, static_cast<size_t>(n));
    else if (i == 0) { ::close(out_fd_); out_fd_ = -1; }
    else { ::close(err_fd_); err_fd_ = -1; }
  }
}

bool Child::wait_for_output(const std::string& text, double timeout) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  // The search covers all output since the start, so waiting again for a prompt already seen
  // returns true at once.
  while (out_.find(text) == std::string::npos) {
    if (out_fd_ < 0 || std::chrono::steady_clock::now() > end) return false;
    read_available(50);
  }
  return true;
}

void Child::send_signal(int sig) {
  // After finish pid_ is -1, and kill(-1) would signal every process the user may signal.
  if (pid_ > 0) ::kill(pid_, sig);
}

RunResult Child::finish(double timeout) {
  RunResult r;
  close_input();
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
  // Both streams are drained together, as a child blocked on a full pipe would never exit. The
  // loop waits for the streams to end, not for the process: a program started by the child that
  // holds them open delays it up to the timeout.
  while (out_fd_ >= 0 || err_fd_ >= 0) {
    if (std::chrono::steady_clock::now() > end) {
      r.timed_out = true;
      ::kill(pid_, SIGKILL);
      break;
    }
    if (out_fd_ < 0) {
      pollfd f{err_fd_, POLLIN, 0};
      if (::poll(&f, 1, 50) > 0) {
        char buf[4096];
        const ssize_t n = ::read(err_fd_, buf, sizeof buf);
        if (n > 0) err_.append(buf, static_cast<size_t>(n));
        else { ::close(err_fd_); err_fd_ = -1; }
      }
      continue;
    }
    if (err_fd_ < 0) {
      pollfd f{out_fd_, POLLIN, 0};
      if (::poll(&f, 1, 50) > 0) {
        char buf[4096];
        const ssize_t n = ::read(out_fd_, buf, sizeof buf);
        if (n > 0) out_.append(buf, static_cast<size_t>(n));
        else { ::close(out_fd_); out_fd_ = -1; }
      }
      continue;
    }
    read_available(50);
  }
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  if (WIFEXITED(status)) r.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  r.out = out_;
  r.err = err_;
  // Checked here so that every finished run fails its test on a sanitizer report, even where the
  // test does not look for one.
  expect_no_sanitizer_report(r.exit_status, r.err + r.out);
  return r;
}

RunResult run_vexil(const std::vector<std::string>& args, const fs::path& cwd,
                    const std::string& input, double timeout, const std::string& exe,
                    const std::string& path_env, int threads) {
  Child child(exe.empty() ? vexil9_exe() : exe, args, cwd, path_env, threads);
  child.write_input(input);
  return child.finish(timeout);
}

std::vector<std::string> second_stamps(int first, int last) {
  std::vector<std::string> stamps;
  const std::time_t now = std::time(nullptr);
  // Both ends count: first -1 and last 1 give three stamps, and last below first gives none.
  for (std::time_t t = now + first; t <= now + last; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
    stamps.emplace_back(stamp);
  }
  return stamps;
}

std::string sanitizer_report(const std::string& text) {
  static const char* const kMarks[] = {"runtime error:", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                       "SUMMARY: UndefinedBehaviorSanitizer", "SUMMARY: AddressSanitizer"};
  std::size_t first = std::string::npos;
  // npos is the largest value, so min passes over marks that are not in the text.
  for (const char* mark : kMarks) first = std::min(first, text.find(mark));
  if (first == std::string::npos) return "";
  const std::size_t begin = text.rfind('\n', first);
  const std::size_t from = begin == std::string::npos ? 0 : begin + 1;
  return text.substr(from, text.find('\n', first) - from);
}

void expect_no_sanitizer_report(int exit_status, const std::string& output) {
  const std::string report = sanitizer_report(output);
  if (!report.empty()) {
    ADD_FAILURE() << "the run of vexil9 wrote a sanitizer report: " << report;
  } else if (exit_status == kSanitizerExitStatus) {
    ADD_FAILURE() << "the run of vexil9 ended with the sanitizers' exit status " << kSanitizerExitStatus;
  }
}

std::string finding(const RunResult& r) {
  const std::string all = r.out + r.err;
  const bool message = contains(all, "ERROR:") || contains(all, "FATAL:");
  // A run that timed out was killed by finish and also has a signal, so this must come before the
  // signal test.
  if (r.timed_out) return "hang";
  if (r.signal != 0) return "ended by signal " + std::to_string(r.signal);
  if (contains(r.err, "Sanitizer") || contains(r.err, "runtime error:")) return "sanitizer report";
  if (contains(all, "severe internal error")) return "internal error";
  if (r.exit_status == 0 && message) return "exit status 0 after an ERROR or FATAL";
  // A refusal that exits with 1 and prints an ERROR is no finding; a failure status without a
  // message is one.
  if (r.exit_status != 0 && !message) return "exit status " + std::to_string(r.exit_status) + " without a message";
  return "";
}

std::string dish_and_plate_model(const std::string& frequency, const std::string& extra) {
  // The feed stands at the dish's focus, 1 m up, its z axis turned down. The taper angle is that
  // of the rim seen from there: 2 atan(1 / (2 * 1)) = 53.13 degrees. With a focal length of 1e12 m
  // the plate is only 2.5e-13 m deep at its 1 m rim, in effect flat. The frequency text goes in as
  // it is, so it may be a list with units.
  return "freq  frequency (frequency_list: sequence(" + frequency + "))\n" + R"(global  coor_sys ()
feed_cs  coor_sys (origin: struct(x: 0 m, y: 0 m, z: 1 m), x_axis: struct(x: 1, y: 0, z: 0), y_axis: struct(x: 0, y: -1, z: 0))
far_cs  coor_sys (origin: struct(x: 0 m, y: 0 m, z: 5 m), x_axis: struct(x: 1, y: 0, z: 0), y_axis: struct(x: 0, y: -1, z: 0))
dish  paraboloid (focal_length: 1 m)
flat  paraboloid (focal_length: 1e12 m)
ring  elliptical_rim (half_axis: struct(x: 1 m, y: 1 m))
main  reflector (coor_sys: ref(global), surface: ref(dish), rim: ref(ring))
plate  reflector (coor_sys: ref(far_cs), surface: ref(flat), rim: ref(ring))
feed  simple_tapered_pattern (frequency: ref(freq), coor_sys: ref(feed_cs), taper_angle: 53.130102354155987, taper: sequence(-12, -12), polarisation: linear_x)
po_main  po_single_face_scatterer (frequency: ref(freq), scatterer: ref(main), method: po)
po_plate  po_single_face_scatterer (frequency: ref(freq), scatterer: ref(plate), method: po)
)" + extra;
}

}  // namespace vexil::runtest
