// objio/object_scanner.hpp — the object-file scanner: characters to symbols for the
// object parser (comments, quotes, symbol classes) and the name tests used system-wide.
#pragma once
#include <string>

namespace vexil::objio {

// ---- name tests (L = position of the last non-blank) ----
bool is_idstringc(const std::string& text);      // letter, then letters, digits, "." "_"; blank text false
bool is_idstringp(const std::string& text);      // same for a dynamic text
bool is_unidstringc(const std::string& text);    // letter, then letters, digits, "*" "-" "/" "^"
bool is_unidstringp(const std::string& text);
bool is_legal_stringc(const std::string& text);  // letters, digits, special characters (blank text true)
bool is_legal_stringp(const std::string& text);
bool is_special_char(char ch);                   // one of -*.$%&_/\^

// ---- scanner state shared with the parser (one parse at a time) ----
// The kind of the current symbol (the same as its class word in sym).
enum class Sym {
  none, equals, lparen, rparen, comma, colon, kw_struct, kw_sequence, kw_ref, kw_table,
  namestring, unitidstring, anystring, number, illegal
};
struct ScanState {
  Sym kind = Sym::none;     // kind of the current symbol
  int icode = 0;            // 0 none, 1 error reported, 2 end of input, 3 end of file inside a comment
  bool s_p = false;         // storing (second) pass
  bool file_input = false;  // text comes from a file
  long input_lineno = 0;    // current file line (1 for text in memory)
  bool error_issued = false;
  std::string sym;          // current symbol: a keyword or the token's class word
  std::string namestring;   // current token up to its last non-blank
  std::string last_name;    // previous token (for reports)
  std::string name;         // current token as read (blank padded when shorter than its buffer)
  bool newline_flag = false;     // a new file line began while the symbol was read
  bool doub_quote_flag = false;  // the current token was quoted
  int comment_level = 0;
};
ScanState& scan_state();

// Starts reading the named file; 0 opened, 2 no such file, other values cannot open.
int scanner_open_file(const std::string& file_name);
void scanner_rewind();           // next character from the start of the input
void scanner_close();            // closes the file
void oql_copy_uistring(const std::string& text);  // installs text in memory as the input
void scanner_reset();            // fresh scanner state for a parse
void nextsymbol();               // reads the next symbol into sym/namestring; icode > 0 at end or error

}  // namespace vexil::objio
