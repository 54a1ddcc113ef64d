// objio/object_scanner.cpp — characters to symbols for the object parser.
// Characters come from a file, one whole line at a time, or from a text in memory
// whose lines are separated by "%&%". Comments act as blanks; in the storing pass
// their text is collected into the item stream's comment buffer.
#include "objio/object_scanner.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

#include "core/cps.hpp"
#include "objio/item_stream.hpp"
#include "objio/object_comments.hpp"
#include "objio/object_parser.hpp"

namespace vexil::objio {
namespace {

ScanState state;

char ch = ' ';  // lookahead character

// File source: the current line (1-based positions as in the algorithm).
std::ifstream file;
std::string line;
long line_pos = 1;
bool reset_nextch = true;
bool eof_found = false;
int pending_icode = 0;  // end of input seen inside a comment, delivered after one blank

// Memory source: the text followed by one blank.
std::string newlinework;
long len_uistring = 0;
long ipos_nextchar2 = 1;

// One per source: the next comment start delivers a blank first (storing pass).
bool return_blank_file = true;
bool return_blank_mem = true;

struct Keyword {
  const char* text;
  size_t length;
  Sym kind;
};
const Keyword kKeywords[] = {{"=", 1, Sym::equals},         {"(", 1, Sym::lparen},   {")", 1, Sym::rparen},
                             {",", 1, Sym::comma},          {":", 1, Sym::colon},    {"struct", 6, Sym::kw_struct},
                             {"sequence", 8, Sym::kw_sequence}, {"ref", 3, Sym::kw_ref}, {"table", 5, Sym::kw_table}};

const char* class_word(Sym kind) {
  switch (kind) {
    case Sym::namestring: return "namestring";
    case Sym::unitidstring: return "unitidstring";
    case Sym::anystring: return "anystring";
    case Sym::number: return "number";
    case Sym::illegal: return "Illegal_char(s)";
    default: return "";
  }
}

std::string low_buffer;  // lower-case copy of the current token

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_symbol_char(char c) { return c == '(' || c == ')' || c == ',' || c == ':' || c == '='; }

long last_nonblank(const std::string& s) {
  size_t n = s.find_last_not_of(' ');
  return n == std::string::npos ? 0 : static_cast<long>(n + 1);
}

// Characters from..to (1-based, inclusive) of s.
std::string sub(const std::string& s, long from, long to) {
  if (to < from || from < 1) return std::string();
  return s.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
}

// Stops at the line's first non-blank, so long lines with many comments stay linear.
bool only_blanks_before(const std::string& s, long p) {
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos || static_cast<long>(first) >= p - 1;
}

// Reads the next whole line; sets eof_found (line empty) at the end of the file.
void read_line() {
  line.clear();
  const bool first_line = file.is_open() && file.tellg() == 0;
  if (!file.is_open() || !std::getline(file, line)) {
    line.clear();
    eof_found = true;
  } else {
    core::text_file_line(line, first_line);
  }
  line_pos = 1;
}

char at(long pos) { return line[static_cast<size_t>(pos - 1)]; }

void newline() {
  ch = ' ';
  if (eof_found) {
    state.icode = 2;
    reset_nextch = true;
    line.clear();
    eof_found = false;
  } else {
    ++state.input_lineno;
    read_line();
  }
  state.newline_flag = true;
}

// The end of the file met inside a block comment: one blank now, the end next.
void end_inside_comment() {
  pending_icode = 3;
  reset_nextch = true;
  ch = ' ';
  line.clear();
  eof_found = false;
  if (!state.s_p) oqlsbpar_error("Warning: EOF reached inside comment", false);
}

void nextchar_file() {
  if (pending_icode != 0) {
    state.icode = pending_icode;
    pending_icode = 0;
    ch = ' ';
    return;
  }
  if (reset_nextch) {
    line.clear();
    line_pos = 1;
    reset_nextch = false;
  }
  const long len = static_cast<long>(line.size());
  if (line_pos > len) {
    newline();
    return;
  }
  const long p = line_pos;
  ch = at(p);
  ++line_pos;
  if (state.doub_quote_flag) return;
  if (ch != '/' || p == len) return;
  const char next = at(p + 1);
  if (next != '/' && next != '*') return;

  if (state.s_p) {
    if (return_blank_file) {
      // The token before the comment ends before any comment text is collected.
      return_blank_file = false;
      line_pos = p;
      ch = ' ';
      return;
    }
    return_blank_file = true;
    ++state.comment_level;
    oql_comment_begin();
  } else {
    ++state.comment_level;
  }

  if (next == '/') {
    if (state.s_p) {
      if (p == 1 || only_blanks_before(line, p)) oql_comment_append("%&%");
      oql_comment_append(comment_line_escape(sub(line, p, last_nonblank(line))));
      oql_comment_append("%&%");
    }
    --state.comment_level;
    line_pos = len + 1;
    newline();
    return;
  }

  // Block comment; in files nested pairs are counted.
  long start = p;
  if (state.s_p) {
    if (p == 1)
      oql_comment_append("%&%");
    else if (only_blanks_before(line, p))
      oql_comment_append("%&%" + line.substr(0, static_cast<size_t>(p - 1)));
  }
  long i = p + 1;
  for (;;) {
    ++i;
    if (i >= static_cast<long>(line.size())) {
      if (state.s_p) {
        oql_comment_append(comment_line_escape(sub(line, start, last_nonblank(line))));
        oql_comment_append("%&%");
      }
      if (eof_found) {
        end_inside_comment();
        return;
      }
      ++state.input_lineno;
      read_line();
      state.newline_flag = true;
      i = 1;
      start = 1;
    }
    if (i < static_cast<long>(line.size())) {
      const char a = at(i), b = at(i + 1);
      if (a == '/' && b == '*') {
        ++state.comment_level;
      } else if (a == '*' && b == '/') {
        --state.comment_level;
        if (state.comment_level <= 0) {
          if (state.s_p) {
            oql_comment_append(comment_line_escape(sub(line, start, i + 1)));
            oql_comment_append(" ");
            // Only blanks after the comment: the line ends with it (the
            // writer puts a blank after a block comment).
            if (last_nonblank(line) <= i + 1) oql_comment_append("%&%");
          }
          line_pos = i + 2;
          ch = ' ';
          return;
        }
      }
    }
  }
}

char mem_at(long pos) { return newlinework[static_cast<size_t>(pos - 1)]; }

bool mem_separator_at(long pos) {
  return pos + 2 <= len_uistring && mem_at(pos) == '%' && mem_at(pos + 1) == '&' && mem_at(pos + 2) == '%';
}

void nextchar2() {
  const long len = len_uistring;
  if (ipos_nextchar2 > len + 1) {
    state.icode = 2;
    ipos_nextchar2 = 1;
    ch = ' ';
    return;
  }
  const long p = ipos_nextchar2;
  ch = mem_at(p);
  if (state.doub_quote_flag) {
    ipos_nextchar2 = p + 1;
    return;
  }
  if (ch == '%' && mem_separator_at(p)) {
    if (state.s_p) oql_comment_append("%&%");
    ipos_nextchar2 = p + 3;
    ch = ' ';
    return;
  }
  if (ch == '/' && p + 1 <= len && (mem_at(p + 1) == '/' || mem_at(p + 1) == '*')) {
    const bool block = mem_at(p + 1) == '*';
    const long start = p;
    if (state.s_p) {
      if (return_blank_mem) {
        return_blank_mem = false;
        ipos_nextchar2 = p;
        ch = ' ';
        return;
      }
      return_blank_mem = true;
      oql_comment_begin();
    }
    ipos_nextchar2 = p + 1;
    for (;;) {
      const long h = ipos_nextchar2;
      const long l = h + 1;
      if (block) {
        if (l >= len) {
          // The text ends inside the comment: it ends quietly.
          if (state.s_p) oql_comment_append(sub(newlinework, start, std::min(l, len)));
          ipos_nextchar2 = std::min(l, len) + 1;
          ch = ' ';
          return;
        }
        if (mem_at(l) == '*' && mem_at(l + 1) == '/') {
          if (state.s_p) oql_comment_append(sub(newlinework, start, l + 1));
          ipos_nextchar2 = l + 2;
          long q = ipos_nextchar2;
          while (q <= len - 2 && mem_at(q) == ' ') ++q;
          if (mem_separator_at(q)) {
            if (state.s_p) oql_comment_append("%&%");
            ipos_nextchar2 = q + 3;
          }
          ch = ' ';
          return;
        }
        ipos_nextchar2 = l;
      } else {
        ipos_nextchar2 = l;
        if (h + 3 > len) {
          // The text ends inside a line comment: its text is not kept. One blank
          // first, so that a token written right before the comment is complete.
          ipos_nextchar2 = len + 2;
          ch = ' ';
          return;
        }
        if (mem_separator_at(l)) {
          if (state.s_p) {
            oql_comment_append(sub(newlinework, start, l - 1));
            oql_comment_append("%&%");
          }
          ipos_nextchar2 = l + 3;
          ch = ' ';
          return;
        }
      }
    }
  }
  ipos_nextchar2 = p + 1;
}

void nextchar() {
  if (state.file_input)
    nextchar_file();
  else
    nextchar2();
}

void add_char(std::string& name, char c) { name.push_back(c); }

// Reads the next token into state.name.
void nextname() {
  std::swap(state.last_name, state.name);  // keeps both buffers' capacity
  state.name.clear();
  state.doub_quote_flag = false;
  if (!is_symbol_char(ch)) {
    while (ch == ' ' || ch == '\t') {
      nextchar();
      if (state.icode > 0) return;
    }
    if (ch == '"') {
      state.doub_quote_flag = true;
      for (;;) {
        nextchar();
        if (state.icode >= 1) {
          state.doub_quote_flag = false;
          oqlsbpar_error("Incorrect or missing double quote", false);
          return;
        }
        if (ch == '"') {
          nextchar();  // the lookahead after the token
          return;
        }
        add_char(state.name, ch);
      }
    }
    for (;;) {
      if (ch == ' ' || ch == '\t' || is_symbol_char(ch)) break;
      if (ch != '"') add_char(state.name, ch);
      nextchar();
      if (state.icode > 0) return;
    }
    if (!state.name.empty()) return;
  }
  state.name.assign(1, ch);
  nextchar();
}

// The number test: the token, read as one real in free format, converts.
bool is_number_token(const std::string& low) {
  double value = 0.0;
  int status = 0;
  core::cps_to_real(low, value, status);
  return status == 0;
}

bool name_chars(const std::string& s, long L, bool unit) {
  if (L < 1 || !is_letter(s[0])) return false;
  for (long i = 1; i < L; ++i) {
    char c = s[static_cast<size_t>(i)];
    if (is_letter(c) || is_digit(c)) continue;
    if (!unit && (c == '.' || c == '_')) continue;
    if (unit && (c == '/' || c == '*' || c == '^' || c == '-')) continue;
    return false;
  }
  return true;
}

bool legal_chars(const std::string& s, long L) {
  for (long i = 0; i < L; ++i) {
    char c = s[static_cast<size_t>(i)];
    if (!(is_letter(c) || is_digit(c) || is_special_char(c))) return false;
  }
  return true;
}

}  // namespace

ScanState& scan_state() { return state; }

bool is_special_char(char c) {
  switch (c) {
    case '-': case '*': case '.': case '$': case '%': case '&': case '_': case '/': case '\\': case '^':
      return true;
    default:
      return false;
  }
}

bool is_idstringc(const std::string& text) { return name_chars(text, last_nonblank(text), false); }
bool is_idstringp(const std::string& text) { return is_idstringc(text); }
bool is_unidstringc(const std::string& text) { return name_chars(text, last_nonblank(text), true); }
bool is_unidstringp(const std::string& text) { return is_unidstringc(text); }
bool is_legal_stringc(const std::string& text) { return legal_chars(text, last_nonblank(text)); }
bool is_legal_stringp(const std::string& text) { return is_legal_stringc(text); }

int scanner_open_file(const std::string& file_name) {
  if (file.is_open()) file.close();
  std::error_code ec;
  std::string path = file_name.substr(0, static_cast<size_t>(last_nonblank(file_name)));
  if (!std::filesystem::exists(path, ec)) return 2;
  if (std::filesystem::is_directory(path, ec)) return 1;
  file.clear();
  file.open(path, std::ios::in | std::ios::binary);
  if (!file.is_open()) return 1;
  return 0;
}

void scanner_rewind() {
  if (state.file_input) {
    file.clear();
    file.seekg(0);
    reset_nextch = true;
    eof_found = false;
    pending_icode = 0;
    line.clear();
    line_pos = 1;
    state.input_lineno = 0;
  } else {
    ipos_nextchar2 = 1;
  }
  ch = ' ';
}

void scanner_close() {
  if (file.is_open()) file.close();
  line.clear();
  line.shrink_to_fit();
  newlinework.clear();
  newlinework.shrink_to_fit();
}

void oql_copy_uistring(const std::string& text) {
  newlinework.reserve(text.size() + 1);
  newlinework = text;
  newlinework += ' ';
  len_uistring = static_cast<long>(text.size());
  ipos_nextchar2 = 1;
}

void scanner_reset() {
  state = ScanState{};
  state.name.reserve(132);
  ch = ' ';
  reset_nextch = true;
  eof_found = false;
  pending_icode = 0;
  line.clear();
  line_pos = 1;
  newlinework.clear();
  len_uistring = 0;
  ipos_nextchar2 = 1;
  return_blank_file = true;
  return_blank_mem = true;
}

void nextsymbol() {
  state.sym.clear();
  state.kind = Sym::none;
  state.newline_flag = false;
  nextname();
  if (state.icode > 0) return;
  const std::string& name = state.name;
  std::string& low = low_buffer;
  low.assign(name);
  for (char& c : low)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const long trimmed = last_nonblank(low);
  // A quoted token is always a text: the writer quotes texts that read as keywords.
  if (trimmed <= 8 && !state.doub_quote_flag) {
    for (const Keyword& kw : kKeywords) {
      if (kw.length == static_cast<size_t>(trimmed) && low.compare(0, kw.length, kw.text) == 0) {
        state.sym = kw.text;
        state.kind = kw.kind;
        return;  // a keyword leaves namestring as it was
      }
    }
  }
  long L = trimmed;
  if (is_number_token(low)) {
    state.kind = Sym::number;
  } else if (L == 0) {
    state.kind = Sym::anystring;  // an empty or all-blank quoted token
    L = 1;
  } else if (L <= 132 && name_chars(name, L, false)) {
    state.kind = Sym::namestring;
  } else if (L <= 132 && name_chars(name, L, true)) {
    state.kind = Sym::unitidstring;
  } else if (state.doub_quote_flag || legal_chars(name, L)) {
    state.kind = Sym::anystring;
  } else {
    state.kind = Sym::illegal;
  }
  state.sym = class_word(state.kind);
  if (name.size() >= static_cast<size_t>(L))
    state.namestring.assign(name, 0, static_cast<size_t>(L));
  else
    state.namestring.assign(name).append(static_cast<size_t>(L) - name.size(), ' ');
  if (state.doub_quote_flag && state.s_p) {
    oql_store_cstr(kQuotedMarker);
    if (oql_prefix_on_input() && low.find("ref(") != std::string::npos) {
      int st = 0;
      prefix_to_rv_names(state.namestring, st);
    }
  }
}

}  // namespace vexil::objio
