// app/main_program.hpp — state of one run of the vexil9 executable, shared by
// its start-up and end (main_program.cpp) and its command loop (main_loop.cpp).
#pragma once
#include <string>

namespace vexil::app {

struct ProgramRun {
  std::string program_name;      // "VEXIL"
  std::string prompt_text;       // program name in upper case
  std::string file_stem;         // program name in lower case
  double start_time = 0.0;       // `second` at start
  int run_status = 0;            // 0 success; a failed start or "system" command sets it
  bool summary_switch = true;    // output-file summary wanted
  bool prompt_before_exit = false;
  std::string object_file;       // object file named by a project file
  std::string idl_file;          // class-definition file in use
  std::string chan_init_string;  // front-end channel address
};

ProgramRun& program_run();       // the one run of the process

const char* get_prg_name();      // "VEXIL"
const char* get_version();       // version text of the banner
const char* get_build_date();

// Runs the whole program; returns the exit status.
int main_program(int argc, char** argv);
// The main command loop; returns when the run is to end.
void main_command_loop();

}  // namespace vexil::app
