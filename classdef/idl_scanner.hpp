// classdef/idl_scanner.hpp — the class-definition scanner: the line scanner
// that knows the column layout of the file and hands out one word per request,
// and the token reader that classifies each word for the parser.
#pragma once
#include <string>

namespace vexil::classdef {

// Token state left by next_symbol and read by the parser.
struct IdlToken {
  std::string sym;           // keyword, or token kind word; empty when no word came
  std::string string_value;  // the word without leading (and trailing) blanks
  int int_value = 0;
  double dp_value = 0.0;
  int ieof = 0;              // 1 once the end of the file was read
};

IdlToken& idl_token();  // the one token state

// Hands out the next word; eof 1 at the end of the file; status 1 when the file
// cannot be opened or read (reported FATAL from "SIMPLE_SCAN").
void next_name(std::string& word, int& eof, int& status);
// Gets the next word and sets the token state; ier of the tables is cleared
// first and set by a failure.
void next_symbol();
int scanner_which_line();                            // lines read so far + 1
void scanner_infile_set(const std::string& file);    // file read at the first request
void scanner_text_set(const std::string& text);      // read this text instead of a file
void scanner_reset();                                // back to the state before the first request
void scanner_close();                                // closes the file when it is still open
// The 19 keywords in table order (the parser's names use the first 17).
const std::string& idl_keyword(int number);
bool in_table(const std::string& sym);  // sym is one of the first 17 keywords

}  // namespace vexil::classdef
