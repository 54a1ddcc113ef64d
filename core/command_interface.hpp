// core/command_interface.hpp — hands the main program one command word at a
// time: reads lines from the current source (internal command queue during a
// compute, command-input file, terminal), matches each word level by level
// against the command tree, keeps the rest of the line as argument text, and
// tracks the current level shown by the prompt.
//
// Thread contract: main thread only.
#pragma once
#include <functional>
#include <string>

namespace vexil::core {

constexpr int kCuiCommandLength = 80;    // fixed length of a command word and of the prompt
constexpr int kCuiNextCommandLength = 2560;  // fixed copy of the argument text

// Sets every item of the interface to its default; ok becomes true.
void kal_cui_set_default(bool& ok);
// Opens the command-definition file, (console run) the command-input file,
// then the log and result files; ok false means the run cannot go on. A
// missing command-definition or command-input file leaves the log and result
// files untouched.
void kal_cui_chain_file(bool& ok, int& status);
// The usage line of the command line, as the missing command-input file shows it.
const char* kal_cui_usage_line();
// Next command word into cui_command() and its argument text into
// cui_next_command() / cui_next_command_p(). A blank word ends a block.
void kal_cui_manager();
// Next command line from the current source (called by kal_cui_manager). The
// message system's trace-only switch is cleared first: each line reports its
// own errors. In front-end mode a message that ends the run
// (cui_line_ends_run) is answered "ok" at once; any other is answered at the
// next exchange, for itself.
void kal_cui_get_comline(std::string& line);
// The words on which the command loop ends the run when they reach its top
// level: QUIT, EXIT, FINITO, STOP, BYE (any case, blanks around ignored).
bool cui_word_ends_run(const std::string& word);
// A command line read now ends the run: the current level is the root and the
// line's first word selects, as kal_cui_manager matches it against the
// command tree (an abbreviation included), a word that ends the run.
bool cui_line_ends_run(const std::string& line);
void kal_cui_manager_init();           // first-call set-up: tree, root level, prompt
void kal_cui_customize();              // the "customize" block
void kal_cui_close();                  // time stamp "stopped", files closed
void kal_cui_prompt_update(int node, int root);  // prompt of a node
void kal_cui_query_manager(int node);  // "?" listing of a node

// ---- state of the interface ---------------------------------------------------
const std::string& cui_command();      // last word, 80 characters, upper case
const std::string& cui_command_p();    // the same word as typed (upper case)
int cui_l_command();                   // length of the last word taken
const std::string& cui_next_command(); // rest of the line, 2560 characters
const std::string& cui_next_command_p();  // rest of the line, uncut
const std::string& cui_prompt();       // prompt of the current level (80 characters)
const std::string& cui_prompt_p();
void cui_set_prompt(const std::string& root_word);  // root word, set before the first word
const std::string& cui_command_file_p();           // command-definition file name
void cui_set_command_file(const std::string& name);
bool cui_active();                     // the command-definition file was opened
int cui_cuifile_unit();                // unit of the command-input file
// Closes the command-input file (it stays named); commands then come from the terminal.
void cui_close_command_input();
// Reopens the command-input file from its start on a new unit; status of the open.
int cui_reopen_command_input();
bool cui_prompt_cuifile_eof();         // at the end of the command-input file go on with the terminal
void cui_set_prompt_cuifile_eof(bool on);
int cui_current_level();               // node of the current level (0 before the first word)
int cui_comtree_root();
// The input ended and the QUIT standing for its end was not taken: the run
// ends (after an ERROR); the interface hands out only blank words.
bool cui_input_exhausted();

// Terminal line reader (tests replace it): returns false at the end of input.
using CuiTerminalReader = std::function<bool(std::string& line)>;
void cui_set_terminal_reader(CuiTerminalReader reader);  // nullptr: standard input

}  // namespace vexil::core
