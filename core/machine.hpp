// core/machine.hpp — everything the kernel takes from the operating system
// outside plain file input/output: arguments, environment, user, process id,
// sleeping, path search, shell commands, folders, file times, thread count.
#pragma once
#include <string>

namespace vexil::core {

// Module state (main thread only).
inline int n_threads = 1;          // thread count found by kal_parallel_init
inline int n_threads_total = 1;    // copy taken at start-up
inline int n_cpu = 1;              // number of processes, always 1
inline int this_cpu = 0;           // process rank, always 0
inline bool keep_window_open = false;   // wait for Enter before the process ends
inline bool enable_ctrl_c = false;      // an interrupt ends the run (console run)
inline bool dont_report_errors = false; // no signal handler installed
inline bool dynamic_thread_detection = true;

// Remembers the command line (called first by main).
void kal_set_args(int argc, char** argv);
int kal_nargs();                                   // argument count + 1
void kal_getarg(int n, std::string& arg);          // argument n (0 = program), trimmed
void kal_getchar(char& c);                         // one character from the terminal
void kal_getenv(const std::string& name, std::string& value);  // "" when unset
void kal_get_username(std::string& name, int& status);         // login name, else $USER
void kal_get_pid(int& pid);
void kal_sleep(int milliseconds);
void kal_wait(int seconds);
// Searches the folders of the path-list variable env_var for file; returns the
// length of the found path (0 when not found) and the path.
int kal_findfile(const std::string& file, const std::string& env_var, std::string& path);
// Runs command through the shell with standard input from /dev/null;
// status 1 when the shell gives a non-zero result or cannot run, else 0.
// An empty or blank command, or a comment alone, runs nothing: status 0.
// A signal from outside that would end the run while the command runs (the
// keyboard's interrupt, which the command gets too, a termination request, a
// hang-up) ends it once the command has ended, as it would have at once.
void kal_system_command(const std::string& command, int& status);
// Changes the working folder (enclosing double quotes removed); status 0 or 1.
void kal_chdir(const std::string& folder, int& status);
// Renames a file; status is the system error number, 0 on success.
void kal_rename_file(const std::string& old_name, const std::string& new_name, int& status);
// Writes the first n characters of text to standard output without a line end.
void write_screen_na_machdep(const std::string& text, int n);
// Last-write time of the file in nanoseconds since the epoch; 0 when missing.
long long get_file_modification_time(const std::string& name);
void get_platform_string(std::string& text);       // "(Linux x86 64-bit)" ...
[[noreturn]] void kal_exit_with_error();           // exit status 1
// Counts the OpenMP threads into n_threads and sets OMP_NUM_THREADS when unset; status 0.
void kal_parallel_init(int& status);
inline void no_dynamic_thread_detection() {}
inline void restore_dynamic_thread_detection() {}
// Installed command-definition and class-definition files (data folder).
void cmd_idl_fixed_names(std::string& cmd_file, std::string& idl_file);

}  // namespace vexil::core
