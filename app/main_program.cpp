// app/main_program.cpp — start-up and end of a run of vexil9.
#include "app/main_program.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

#include "basic/units_constants.hpp"
#include "classdef/idl_statements.hpp"
#include "core/answer_sink.hpp"
#include "core/chan_interface.hpp"
#include "core/clock.hpp"
#include "core/command_interface.hpp"
#include "core/command_tree.hpp"
#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/fortran_format.hpp"
#include "core/machine.hpp"
#include "app/main_modules.hpp"
#include "app/start_names.hpp"
#include "core/messages.hpp"
#include "core/output_file_summary.hpp"
#include "core/output_names.hpp"
#include "core/run_state.hpp"
#include "core/signal_handling.hpp"
#include "core/tasks.hpp"
#include "core/temp_files.hpp"
#include "core/timer_tree.hpp"
#include "core/warnings_summary.hpp"
#include "objman/object_manager.hpp"

namespace vexil::app {
namespace {

const char* const kSectionHeaders[] = {"[Comment]",  "[KOB file]",      "[CMF file]",
                                       "[Commands]", "[Default units]", "[Auxiliary KOB files]"};

ProgramRun run;

// Denormal results flushed to zero and denormal operands read as zero.
void set_floating_point_mode() {
#if defined(__x86_64__) || defined(__i386__)
  _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
  _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
#elif defined(__aarch64__)
  unsigned long fpcr = 0;
  asm volatile("mrs %0, fpcr" : "=r"(fpcr));
  fpcr |= (1UL << 24);  // FZ
  asm volatile("msr fpcr, %0" : : "r"(fpcr));
#endif
}

bool is_section_header(const std::string& line) {
  const std::string t = core::trim(line);
  for (const char* h : kSectionHeaders)
    if (t == h) return true;
  return false;
}

// Reads a project file (kind v9p): the object file after "[KOB file]" and the
// command-input file after "[CMF file]". is_project stays false when the file
// cannot be opened or holds no section header.
void v9_project_file(const std::string& name, std::string& cmf_name, std::string& kob_name,
                     bool& is_project) {
  is_project = false;
  int unit = -1, status = 0;
  core::kal_open_read(name, "formatted", unit, status);
  if (status != 0) return;
  std::vector<std::string> lines;
  while (true) {
    std::string record;
    int eof = 0, st = 0;
    core::get_cps_eor(unit, record, eof, st);
    if (st != 0) break;
    if (eof == -1) {
      if (!record.empty()) lines.push_back(record);
      break;
    }
    lines.push_back(record);
  }
  core::kal_close(unit);
  std::string kob, cmf;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!is_section_header(lines[i])) continue;
    is_project = true;
    const std::string header = core::trim(lines[i]);
    if (i + 1 >= lines.size() || is_section_header(lines[i + 1])) continue;
    const std::string value = core::trim(lines[i + 1]);
    if (value.empty()) continue;
    if (header == "[KOB file]") kob = value;
    if (header == "[CMF file]") cmf = value;
  }
  if (!is_project) return;
  if (!kob.empty()) kob_name = kob;
  if (!cmf.empty()) cmf_name = cmf;
}

bool pair_exists(const std::string& folder, std::string& cmd, std::string& idl) {
  const std::string c = folder + run.file_stem + ".cmd";
  const std::string i = folder + run.file_stem + ".idl";
  if (!core::kal_file_exists(c) || !core::kal_file_exists(i)) return false;
  cmd = c;
  idl = i;
  return true;
}

// Finds the command-definition and class-definition files as a pair and parses
// the class definitions: 0 ok, 1 no pair found, 2 parse failure.
int cmd_idl_names() {
  std::string cmd, idl;
  bool found = false;

  // Searched in turn until a pair is found. First the folder of the executable
  // when its path holds the marker "vexil-analysis" (the last one counts); at
  // the very start it means the current folder.
  std::string argv0;
  core::kal_getarg(0, argv0);
  if (!argv0.empty() && argv0.front() == '"') argv0.erase(0, 1);
  const int marker = core::index_cps_chs(core::to_lower(argv0), "vexil-analysis", true);
  if (marker == 1) found = pair_exists("", cmd, idl);
  else if (marker > 1) found = pair_exists(argv0.substr(0, marker - 1), cmd, idl);
  // The current folder: a pair there wins over the executable's own folder.
  if (!found) found = pair_exists("", cmd, idl);
  // The executable's own folder, for a build or installation run from elsewhere.
  if (!found && marker <= 0) {
    const size_t slash = argv0.rfind('/');
    if (slash != std::string::npos) found = pair_exists(argv0.substr(0, slash + 1), cmd, idl);
  }
  // The folders of PATH (else path).
  if (!found) {
    const std::string idl_name = run.file_stem + ".idl";
    std::string path;
    int n = core::kal_findfile(idl_name, "PATH", path);
    if (n == 0) n = core::kal_findfile(idl_name, "path", path);
    if (n > 0) {
      const int cut = static_cast<int>(run.file_stem.size()) + 5;
      const std::string folder = n > cut ? path.substr(0, n - cut) : std::string();
      found = pair_exists(folder.empty() ? std::string() : folder + "/", cmd, idl);
    }
  }
  // The installation folder.
  if (!found) {
    std::string c, i;
    core::cmd_idl_fixed_names(c, i);
    if (core::kal_file_exists(c) && core::kal_file_exists(i)) {
      cmd = c;
      idl = i;
      found = true;
    }
  }
  if (!found) return 1;
  core::cui_set_command_file(cmd);
  run.idl_file = idl;
  return classdef::idl_parser(idl) == 0 ? 0 : 2;
}

void header() {
  if (core::this_cpu != 0) return;
  std::string platform;
  core::get_platform_string(platform);
  const std::string version_line =
      core::trim(run.program_name) + " version " + get_version() + " " + core::trim(platform);
  core::write_screen("");
  core::write_screen("");
  core::write_screen(version_line);
  core::write_screen("");
  core::write_screen("");
  core::write_lsi("");
  core::write_lsi(version_line);
  core::write_lsi("");
  std::string title;
  for (char c : std::string("VEXIL9")) {
    if (!title.empty()) title += ' ';
    title += c;
  }
  core::write_log("");
  core::write_log("");
  // write_log puts one blank in front of every line.
  core::write_log(std::string(34, ' ') + title);
  core::write_log(std::string(34, ' ') + std::string(title.size(), '='));
  core::write_log("");
  core::write_log("General multi-reflector analysis program");
  core::write_log("");
  core::write_log(version_line);
  core::write_log("");
  core::write_log("");
}

void thread_count_line() {
  if (core::this_cpu != 0) return;
  const std::string name = core::trim(run.program_name);
  const std::string line = core::n_threads > 1
                               ? name + " found " + core::fmt_count(core::n_threads, 3) + " CPU cores"
                               : name + " found 1 CPU core";
  core::write_screen(line);
  core::write_log(line);
  core::write_log("");
  core::write_lsi(line);
  core::write_lsi("");
}

void wait_for_enter() {
  if (!core::keep_window_open) return;
  std::fputs(" Press enter to continue\n", stdout);
  std::fflush(stdout);
  char c = 0;
  core::kal_getchar(c);
}

// With prompt_before_exit the file named by argument 1, a command file the
// front end wrote, is deleted at the end when it can be opened. Only a regular
// file goes: a device, a pipe, a folder or a symbolic link (and what it points
// to) stays.
void delete_front_end_command_file() {
  std::string first;
  core::kal_getarg(1, first);
  struct stat st {};
  if (::lstat(core::trim_right(first).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  int unit = -1, status = 0;
  core::kal_open_read(first, "formatted", unit, status);
  if (status == 0) core::kal_close(unit, true);
}

int exit_status() { return (run.run_status != 0 || core::kal_lsi_fatal_issued()) ? 1 : 0; }

// End of a run that has started: closing reports (unless skipped), temporary
// files, total time, files closed. Returns the exit status.
int end_of_run(bool skip_reports) {
  if (!skip_reports && run.run_status == 0) {
    if (core::get_time_task_no() > 0) core::task_write(" ", true);
    core::lsi_threshold_screen = -1;
    core::write_summary_of_warnings();
    core::lsi_threshold_screen = 1;
  }
  std::string none = " ";
  core::get_t_file_name(none, true);
  core::signal_forget_temp_files();
  if (core::this_cpu == 0) {
    const std::string total =
        "Total time was " + core::trim(core::sec_min_hour(core::second() - run.start_time));
    core::write_lsi(total);
    core::write_screen(total);
    core::write_log(total);
  }
  core::kal_cui_close();
  if (run.prompt_before_exit) delete_front_end_command_file();
  wait_for_enter();
  return exit_status();
}

// The result and log files are written over from the start of the run: one
// that is the command-input file would destroy it. False after the report.
bool output_files_spare_input() {
  const struct {
    const std::string& name;
    const char* what;
  } outputs[] = {{core::lsi_result_file_p, "Result file "}, {core::lsi_file_p, "Log file "}};
  for (const auto& o : outputs) {
    if (!core::same_file(o.name, core::cui_file_p)) continue;
    core::kal_lsi_send("MAIN", "FATAL",
                 o.what + core::trim(o.name) + " is the command-input file " + core::trim(core::cui_file_p));
    return false;
  }
  return true;
}

// A start that failed: only the wait for Enter, exit status 1. The exit is
// the run's own (no run-time library ended it).
int start_failure() {
  run.run_status = run.run_status != 0 ? run.run_status : 1;
  std::string none = " ";
  core::get_t_file_name(none, true);
  core::signal_forget_temp_files();
  std::fflush(stdout);
  wait_for_enter();
  return 1;
}

// Standard input, output and error open, on /dev/null where one was closed
// (a start with ">&-", by a daemon or a cron job): the first file the run
// opened would otherwise take that descriptor, and the screen lines or the
// terminal's reads would go to it.
void open_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int got = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (got >= 0 && got != fd) {
      ::dup2(got, fd);
      ::close(got);
    }
  }
}

// "--help" or "-h" anywhere on the command line: the usage line only.
bool help_asked() {
  for (int i = 1; i < core::kal_nargs(); ++i) {
    std::string arg;
    core::kal_getarg(i, arg);
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

// A command-input file that is not a regular file (a pipe: "/dev/stdin",
// "<(...)") gives its lines once: they are read now and kept, so that the
// project-file test, the command interface and a project's command loader all
// read the same lines. False after the report when it cannot be read.
bool hold_command_input(const std::string& name) {
  const int error = core::kal_hold_input(name);
  if (error == 0) return true;
  core::kal_lsi_send("MAIN", "ERROR",
                     "The command file " + core::trim(name) + " cannot be read: " + std::strerror(error));
  return false;
}

// Floating-point mode, the thread count and the program's names.
void start_process() {
  set_floating_point_mode();
  int status = 0;
  core::kal_parallel_init(status);
  run = ProgramRun{};
  run.program_name = get_prg_name();
  run.prompt_text = core::to_upper(core::trim(run.program_name));
  run.file_stem = core::to_lower(core::trim(run.program_name));
}

// The start time, the message system, the command interface's defaults and
// the default names of the command-input, log and result files.
void set_run_defaults() {
  run.start_time = core::second();
  core::kal_lsi_init();
  core::lsi_threshold = -1;
  core::lsi_threshold_screen = 1;
  bool ok = true;
  core::kal_cui_set_default(ok);
  core::cui_file_p = run.file_stem + ".cmf";
  core::lsi_file_p = run.file_stem + ".log";
  core::lsi_result_file_p = run.file_stem + ".out";
  core::lsi_background = false;
  core::keep_window_open = false;
  run.summary_switch = true;
}

// The command line: the switch words anywhere, then in order the command-input
// (or project) file, the result file and the log file.
void read_command_line() {
  int plain = 0;
  const int nargs = core::kal_nargs();
  for (int i = 1; i < nargs; ++i) {
    std::string arg;
    core::kal_getarg(i, arg);
    if (arg == "background") {
      core::lsi_background = true;
      core::lsi_threshold = 0;
      if (i + 1 < nargs) core::kal_getarg(i + 1, run.chan_init_string);
      run.chan_init_string = run.chan_init_string.substr(0, 100);
      run.summary_switch = false;
    } else if (arg == "spawned_by_gui") {
      core::lsi_spawned_by_gui = true;
      core::lsi_command_window_width = 150;
    } else if (arg == "-no-index-file" || arg == "-nif") {
      run.summary_switch = false;
    } else if (arg == "debug") {
    } else if (arg == "prompt_before_exit") {
      run.prompt_before_exit = true;
      core::keep_window_open = true;
    } else if (arg == "keep_window_open") {
      core::keep_window_open = true;
    } else if (arg == core::trim(run.chan_init_string)) {
      // the channel address (or an empty argument before "background")
    } else if (plain == 0) {
      plain = 1;
      bool is_project = false;
      // A file that could not be held is not read again for the project test.
      if (hold_command_input(arg)) v9_project_file(arg, core::cui_file_p, run.object_file, is_project);
      else run.run_status = 1;
      core::v9p_flag = is_project;
      if (!is_project) core::cui_file_p = arg;
    } else if (plain == 1) {
      plain = 2;
      core::lsi_result_file_p = arg;
    } else {
      core::lsi_file_p = arg;
    }
  }
}

// Front-end mode: connects to the front end, whose first message names the
// definition files' folder. False after the report when there is no connection.
bool connect_front_end(std::string& folder) {
  core::chan_init_string = run.chan_init_string;
  core::set_answer_sink(&core::channel_answer_sink());
  if (core::kal_ici_send_receive(folder) != 0) {
    core::set_answer_sink(nullptr);
    core::lsi_background = false;
    std::fprintf(stderr, "No connection to the front end at %s\n",
                 core::trim(core::chan_init_string).c_str());
    return false;
  }
  folder = core::trim(folder);
  return true;
}

// Signal handling. A write past the file-size limit fails with an error that
// is reported, instead of ending the run without a word.
void install_signal_handling() {
  core::signal_set_program_name(run.program_name);
  core::set_signals(!core::lsi_background, false);
  std::signal(SIGXFSZ, SIG_IGN);
}

// A STOP of the start. In front-end mode nothing else reaches the front end
// before the run ends: the answer that holds the message goes out now, and the
// text goes to standard error too.
void start_stop(const std::string& text) {
  core::error_trace_only = false;  // a parser's own FATAL must not hide this line
  core::kal_lsi_send("MAIN", "STOP", text);
  if (!core::lsi_background) return;
  core::answer_send();
  core::chan_waiting_data = false;
  // The line as the answer shows it, with its label.
  std::fprintf(stderr, "FATAL: %s\n", text.c_str());
  std::fflush(stderr);
}

// The command-definition and class-definition files: from the front end's
// folder in front-end mode, else searched for; the class definitions parsed.
// False after the report.
bool read_definition_files(const std::string& front_end_folder) {
  int status = 0;
  if (core::lsi_background) {
    // The pair must be there; the parse status is not tested: the parser's
    // reports reach the front end.
    std::string cmd, idl;
    if (pair_exists(front_end_folder + "/", cmd, idl)) {
      core::cui_set_command_file(cmd);
      run.idl_file = idl;
      classdef::idl_parser(run.idl_file);
    } else {
      status = 1;
    }
  } else {
    status = cmd_idl_names();
  }
  if (status != 0) {
    start_stop(status == 2 ? "Error in IDL file - program terminates" : "IDL file not found");
    return false;
  }
  // The run ends by the command QUIT, also the one entered at the end of the
  // input: a command-definition file without it (empty, binary, cut) would
  // leave the run no way to end.
  if (!core::cui_definition_has_command(core::cui_command_file_p(), "QUIT")) {
    start_stop("Command definition file lacks QUIT: " + core::trim(core::cui_command_file_p()));
    return false;
  }
  return true;
}

// The command interface's prompt and its log, result, command-definition and
// command-input files. False when they cannot be opened.
bool open_command_interface() {
  core::cui_set_prompt(run.prompt_text.substr(0, run.file_stem.size()));
  bool ok = true;
  int status = 0;
  core::kal_cui_chain_file(ok, status);
  return ok && status == 0;
}

// A project's object file and its command file. False when reading them
// issued a FATAL.
bool read_project_files() {
  objman::object_manager("readall", run.object_file);
  core::cui_close_command_input();
  objman::object_manager("readcmf", core::cui_file_p);
  if (core::kal_lsi_fatal_issued()) return false;
  core::cui_reopen_command_input();
  return true;
}

// The output-file summary starts with the run's input, log and result files.
void start_output_file_summary() {
  core::initialize_output_file_summary(core::lsi_spawned_by_gui, core::cui_file_p);
  core::add_to_output_file_summary(core::ofs_cmf, core::ofs_text, 0, core::cui_file_p);
  if (!run.object_file.empty())
    core::add_to_output_file_summary(core::ofs_kob, core::ofs_text, 0, run.object_file);
  core::add_to_output_file_summary(core::ofs_log, core::ofs_text, 0, core::lsi_file_p);
  core::add_to_output_file_summary(core::ofs_out, core::ofs_text, 0, core::lsi_result_file_p);
}

}  // namespace

ProgramRun& program_run() { return run; }
const char* get_prg_name() { return "VEXIL"; }
const char* get_version() { return "10.3.0"; }
const char* get_build_date() { return "2014.0306"; }

int main_program(int argc, char** argv) {
  open_standard_streams();
  // Lines reach a pipe as they are written (the signal handler writes directly).
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  core::kal_set_args(argc, argv);
  if (help_asked()) {
    core::write_screen(core::kal_cui_usage_line());
    return 0;
  }
  start_process();
  set_run_defaults();
  read_command_line();
  if (run.run_status != 0) return start_failure();
  // Before any wait for input (a pipe, the front end's first message): a
  // signal in it ends the run through the handler, with exit status 1.
  install_signal_handling();
  // A project's command file, or the default one, may be a pipe too.
  if (!core::lsi_background && !hold_command_input(core::cui_file_p)) return start_failure();
  std::string front_end_folder;
  if (core::lsi_background && !connect_front_end(front_end_folder)) return start_failure();
  if (!output_files_spare_input()) return start_failure();
  // Class modules join the registry before the class definitions are used.
  install_modules();
  if (!read_definition_files(front_end_folder)) return start_failure();
  if (!output_files_spare_run_inputs()) return start_failure();
  if (!open_command_interface()) return start_failure();
  header();
  thread_count_line();
  basic::constant_init();  // constant tables of the coordinate and unit classes
  if (!run.object_file.empty() && !read_project_files()) return end_of_run(true);
  if (run.summary_switch || core::lsi_spawned_by_gui) start_output_file_summary();
  main_command_loop();
  return end_of_run(false);
}

}  // namespace vexil::app
