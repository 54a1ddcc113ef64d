// classdef/idl_scanner.cpp — line scanner and token reader of the
// class-definition file. The file is not free format: columns 1 to 32 hold a
// name, column 33 is a marker column ("_" continues the line), and the
// beginning of each line decides how it is split into words.
#include "classdef/idl_scanner.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

#include "classdef/idl_tables.hpp"
#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/messages.hpp"

namespace vexil::classdef {
namespace {

constexpr std::size_t kLineLength = 256;
constexpr std::size_t kWordLength = 200;
constexpr std::size_t kNameField = 32;

// Order matters here: idl_keyword hands these out by their 1-based place, and in_table accepts
// just the first 17, so "pseudo_class" and "+" must stay last.
const std::array<std::string, 19> kKeywords = {
    "class",  "function", "generic", "struct", "sequence", "integer", "real",
    "string", "reference", "blank",  "all",    "unit",     "item",
    "_end_of_item_list", "table", "_", "[M]", "pseudo_class", "+"};

enum class LineKind { statement, pseudo_member, reference, value, item, empty, member };

// Scanner state. ipos 1 means that the current line is finished.
struct Scanner {
  std::string idlfile = "IDLFILE.DAT";
  bool from_text = false;
  std::vector<std::string> text_lines;
  std::size_t text_next = 0;
  bool opened = false;
  bool finished = false;  // end of the file was read; the file is closed
  int idlunit = 0;
  std::string line = std::string(kLineLength, ' ');
  int ipos = 1;
  // Still 1 while the first record is read, which is how read_line recognises the start of the
  // file; next_name raises it after each successful read.
  int lineno = 1;
  // Words taken so far from a statement or pseudo class line; it must go back to 0 whenever such a
  // line ends, because the fourth word of a statement has a special meaning.
  int lineitem = 0;
  // 0 outside a pseudo class, 1 once its header has been seen, 2 once its first member line has
  // been read. classify depends on the 2.
  int pseudo_class = 0;
  bool synonyms = false;
};

// One scan at a time: next_name resumes from this state on each call, so a line is handed out word
// by word over several calls.
Scanner sc;
IdlToken token;

bool blank_or_tab(char c) { return c == ' ' || c == '\t'; }

bool starts_with(std::string_view w) { return sc.line.compare(0, w.size(), w) == 0; }

// Next word of the line from pos on (blank and TAB separate words); pos is
// left on the character that ended the word (257 after a word ending the
// line). No word: false, pos 257; pos outside the line: false, pos 0.
bool take_word(int& pos, std::string& word) {
  // Positions are 1-based columns. On a line "class  Foo", pos 1 gives "class" and leaves pos 6;
  // the next call skips the blanks, gives "Foo" and leaves pos 11.
  word.clear();
  if (pos < 1 || pos > static_cast<int>(kLineLength)) {
    pos = 0;
    return false;
  }
  std::size_t i = static_cast<std::size_t>(pos - 1);
  while (i < kLineLength && blank_or_tab(sc.line[i])) ++i;
  if (i >= kLineLength) {
    pos = static_cast<int>(kLineLength) + 1;
    return false;
  }
  std::size_t j = i;
  while (j < kLineLength && !blank_or_tab(sc.line[j])) ++j;
  word = sc.line.substr(i, j - i);
  pos = static_cast<int>(j) + 1;
  return true;
}

// The rest of the line from pos on is blank or its first non-blank is "!".
bool rest_blank_or_comment(int pos) {
  for (std::size_t i = static_cast<std::size_t>(pos < 1 ? 0 : pos - 1); i < kLineLength; ++i) {
    if (blank_or_tab(sc.line[i])) continue;
    return sc.line[i] == '!';
  }
  return true;
}

// Run again for every word, not once per line, so its answer for the current line can change when
// sc.pseudo_class changes. The tests are prefix tests and their order decides.
LineKind classify() {
  if (starts_with("class") || starts_with("function") || starts_with("pseudo_class"))
    return LineKind::statement;
  // Comes after the statement test, so that the next class, function or pseudo_class line ends the
  // list, and before the others, so that a listed name beginning with "item" or "real" is not
  // taken for a value line.
  if (sc.pseudo_class == 2) return LineKind::pseudo_member;
  if (starts_with("reference")) return LineKind::reference;
  for (std::string_view w : {"unit", "integer", "real", "string", "length", "conductivity",
                             "voltage", "frequency", "sequence", "table"}) {
    if (starts_with(w)) return LineKind::value;
  }
  if (starts_with("item")) return LineKind::item;
  bool blank = true;
  // Just the name field counts: a line whose text starts in column 33 or later is skipped as
  // empty. A TAB in the field makes it non-empty.
  for (std::size_t i = 0; i < kNameField; ++i) blank = blank && sc.line[i] == ' ';
  if (blank) return LineKind::empty;
  return LineKind::member;
}

// Opens the file at the first request; false (reported) when it cannot be opened.
bool open_file() {
  if (sc.from_text) {
    // Text input starts again from its first line at every open.
    sc.text_next = 0;
  } else {
    int unit = 0;
    int status = 0;
    core::kal_open_read(sc.idlfile, "formatted", unit, status);
    if (status != 0) {
      core::kal_lsi_send("SIMPLE_SCAN", "FATAL",
                         "Can't open idl_file: " + idl_stored_name(sc.idlfile));
      return false;
    }
    sc.idlunit = unit;
  }
  sc.opened = true;
  sc.lineno = 1;
  sc.lineitem = 0;
  return true;
}

// Reads the next line, blank padded to 256 characters. 0 ok, -1 end of file,
// positive: read error.
int read_line() {
  std::string record;
  int rc = 0;
  if (sc.from_text) {
    if (sc.text_next >= sc.text_lines.size()) {
      rc = -1;
    } else {
      record = sc.text_lines[sc.text_next++];
    }
  } else {
    rc = core::kal_read_line(sc.idlunit, record);
  }
  if (rc != 0) return rc;
  // CR LF line ends and a byte-order mark at the start, as other editors write.
  core::text_file_line(record, sc.lineno == 1);
  // Pads short lines and cuts long ones. The fixed column accesses such as sc.line[32] and the
  // loops up to kLineLength rely on this exact size.
  record.resize(kLineLength, ' ');
  sc.line = std::move(record);
  return 0;
}

void close_file() {
  if (!sc.from_text && sc.idlunit != 0) core::kal_close(sc.idlunit);
  // Set for text input too. From here on next_name reports end of file without reading, and
  // scanner_close does not close the unit a second time.
  sc.finished = true;
}

bool is_keyword(std::string_view w) {
  for (const std::string& k : kKeywords)
    if (w == k) return true;
  return false;
}

// Formatted numeric input of a word: optional sign, digits with an optional
// decimal point, optional exponent (E or D). Leading and trailing blanks are
// allowed.
bool convert_real(std::string_view text, double& value) {
  // The syntax is checked by hand because strtod alone would also accept "inf", "nan", hexadecimal
  // numbers or a number followed by other text.
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  if (b == e) return false;
  std::string s(text.substr(b, e - b));
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    // strtod does not know the D exponent, so "1.5D3" is turned into "1.5e3" and gives 1500.
    s[i] = 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  if (i != s.size()) return false;
  value = std::strtod(s.c_str(), nullptr);
  // An exponent too large for a double, as in "1e999", yields infinity and counts as no number;
  // next_symbol then classes the word as "string_any".
  return std::isfinite(value);
}

// Saturates instead of overflowing: 3000000000 becomes the largest int. The comparison comes
// before the cast because casting an out-of-range double is undefined.
int round_to_int(double v) {
  const double r = std::round(v);  // halves away from zero
  if (r >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (r <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

bool letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

// Classes a word by the characters after its leading letter: "abc1" gives string_name_unitid,
// "a_b" string_name, "m/s" string_unitid, and "a_b/c" or "2x" string_any. Empty and overlong words
// are string_any as well.
std::string name_kind(std::string_view word) {
  std::size_t n = word.size();
  while (n > 0 && word[n - 1] == ' ') --n;
  if (n == 0 || n > idl_name_length || !letter(word[0])) return "string_any";
  bool alnum = true;
  bool name = true;
  bool unit = true;
  for (std::size_t i = 1; i < n; ++i) {
    const char c = word[i];
    const bool ad = letter(c) || digit(c);
    alnum = alnum && ad;
    name = name && (ad || c == '.' || c == '_');
    unit = unit && (ad || c == '/' || c == '*' || c == '^' || c == '-');
  }
  // Must be tested first, since a purely alphanumeric word also satisfies both name and unit.
  if (alnum) return "string_name_unitid";
  if (name) return "string_name";
  if (unit) return "string_unitid";
  return "string_any";
}

}  // namespace

// Hands out the one shared token, so the next call of next_symbol overwrites what the caller sees
// through this reference.
IdlToken& idl_token() { return token; }

// Hands out the next raw word. At end of file eof is 1; on an open or read error status is 1; word
// is empty in both cases. Name fields come back with their padding, which next_symbol trims.
void next_name(std::string& word, int& eof, int& status) {
  word.clear();
  eof = 0;
  status = 0;
  if (sc.finished) {
    eof = 1;
    return;
  }
  if (!sc.opened && !open_file()) {
    status = 1;
    return;
  }
  while (true) {
    // Position 1 means both "line finished" and "new line not yet started". The branches below
    // therefore set ipos to 1 and continue to drop the rest of a line, and test for 1 to recognise
    // its first word.
    if (sc.ipos == 1) {
      const int rc = read_line();
      if (rc == -1) {
        word.clear();
        eof = 1;
        close_file();
        return;
      }
      if (rc != 0) {
        core::kal_lsi_send("SIMPLE_SCAN", "FATAL",
                           "Can't read idl_file: " + idl_stored_name(sc.idlfile));
        status = 1;
        return;
      }
      ++sc.lineno;
    }
    std::string w;
    switch (classify()) {
      case LineKind::statement: {
        const bool pseudo = starts_with("pseudo_class");
        sc.pseudo_class = pseudo ? 1 : 0;
        const bool got = take_word(sc.ipos, w);
        ++sc.lineitem;
        // A "_" as fourth word opens the synonym list. "class Foo Bar _ Baz ! note" gives class,
        // Foo, Bar, _ and Baz, and the line ends at the "!".
        if (sc.lineitem == 4 && w == "_") sc.synonyms = true;
        if (sc.synonyms) {
          if (!got || w == "!") {
            sc.ipos = 1;
            sc.lineitem = 0;
            sc.synonyms = false;
            continue;
          }
          word = w;
          return;
        }
        // Without synonyms a statement yields at most three words, plus "[M]" as a fourth;
        // anything else in fourth place ends the line.
        if (!got || sc.lineitem > 3) {
          if (got && sc.lineitem == 4 && w == "[M]" && !pseudo) {
            word = w;
            return;
          }
          sc.ipos = 1;
          sc.lineitem = 0;
          continue;
        }
        // A pseudo class header yields two words, the keyword and the name; whatever follows is
        // dropped.
        if (pseudo && sc.lineitem == 3) {
          sc.ipos = 1;
          sc.lineitem = 0;
          continue;
        }
        word = w;
        return;
      }
      case LineKind::pseudo_member: {
        const bool first_word = sc.ipos == 1;
        const bool got = take_word(sc.ipos, w);
        ++sc.lineitem;
        // The first word is always handed out, later ones just while they are "+": "Foo + text"
        // gives "Foo" and "+", then the line is dropped. Blank lines fall through to the reset
        // below.
        if (first_word ? got : (got && w == "+")) {
          word = w;
          return;
        }
        sc.ipos = 1;
        sc.lineitem = 0;
        continue;
      }
      case LineKind::reference: {
        if (sc.ipos == 1) {
          word = "reference";
          sc.ipos = 33;
          return;
        }
        if (sc.ipos == 33) {
          // Without the marker in column 33 the line ends after its keyword, and the rest is never
          // looked at.
          if (sc.line[32] == '_') {
            word = "_";
            sc.ipos = 34;
            return;
          }
          sc.ipos = 1;
          continue;
        }
        if (sc.ipos == 34) {
          if (!take_word(sc.ipos, w)) {
            sc.ipos = 1;
            continue;
          }
          word = w;
          return;
        }
        // After the target word only "blank" or "all" is handed out.
        const bool got = take_word(sc.ipos, w);
        // Set before the word is checked, so the line is finished whichever word follows the
        // target. take_word has already moved ipos past 34, so the target branch cannot run twice.
        sc.ipos = 1;
        if (got && (w == "blank" || w == "all")) {
          word = w;
          return;
        }
        continue;
      }
      case LineKind::value: {
        if (sc.ipos == 1) {
          word = sc.line.substr(0, kNameField);
          sc.ipos = 33;
          return;
        }
        if (sc.ipos == 33) {
          if (sc.line[32] == '_') {
            word = "_";
            sc.ipos = 34;
            return;
          }
          sc.ipos = 1;
          continue;
        }
        // The result is ignored on purpose of the token stream: after a "_" with nothing behind it
        // an empty word is returned, which next_symbol turns into "string_any" with an empty
        // string_value.
        take_word(sc.ipos, w);
        sc.ipos = 1;
        word = w;
        return;
      }
      case LineKind::item: {
        if (sc.ipos == 1) {
          word = "item";
          sc.ipos = 33;
          return;
        }
        if (take_word(sc.ipos, w)) {
          word = w;
          return;
        }
        // An item line has no fixed number of words, so its end is reported as a word of its own.
        word = "_end_of_item_list";
        sc.ipos = 1;
        return;
      }
      case LineKind::empty:
        sc.ipos = 1;
        continue;
      case LineKind::member: {
        if (sc.ipos == 1) {
          word = sc.line.substr(0, kNameField);
          // Position 33 keeps the marker itself as the next word; without a marker the line is
          // finished at once.
          sc.ipos = sc.line[32] == '_' ? 33 : 1;
          // The first line under a pseudo class header is still read as a member, by its name
          // field; from the next call on classify treats lines as pseudo class members.
          if (sc.pseudo_class == 1) sc.pseudo_class = 2;
          return;
        }
        const bool got = take_word(sc.ipos, w);
        // A "_" with nothing but blanks or a comment behind it is swallowed, so the caller sees a
        // "_" just when a word follows.
        if (!got || w[0] == '!' || (w == "_" && rest_blank_or_comment(sc.ipos))) {
          sc.ipos = 1;
          continue;
        }
        word = w;
        return;
      }
    }
  }
}

// Turns the next word into the shared token, trying keyword, then number, then name_kind.
// int_value and dp_value are set for numbers alone and otherwise keep older values, so sym must be
// checked first. At end of file or on error sym is empty and string_value is also left as it was.
void next_symbol() {
  IdlTables& t = idl_tables();
  t.ier = 0;
  token.sym.clear();
  std::string word;
  int eof = 0;
  int status = 0;
  next_name(word, eof, status);
  token.ieof = eof;
  t.ier = status;
  if (eof == 1 || status == 1) return;
  if (word.size() > kWordLength) word.resize(kWordLength);
  std::string_view w(word);
  std::size_t n = w.size();
  while (n > 0 && w[n - 1] == ' ') --n;
  const std::string_view trimmed = w.substr(0, n);

  bool decided = false;
  if (is_keyword(trimmed)) {
    token.sym = std::string(trimmed);
    decided = true;
  } else if (n > 0) {
    const std::string_view first32 = w.substr(0, std::min<std::size_t>(w.size(), 32));
    double value = 0.0;
    if (convert_real(first32, value)) {
      bool integer_chars = true;
      for (char c : first32) integer_chars = integer_chars && (digit(c) || c == '+' || c == '-' || c == ' ');
      const char c0 = first32[0];
      // "42" gives number_int_nonneg and "-7" number_int, each with dp_value set too; "4.0" and
      // "1e5" contain other characters and become number_dp.
      if (integer_chars) {
        token.dp_value = value;
        token.int_value = round_to_int(value);
        token.sym = token.int_value >= 0 ? "number_int_nonneg" : "number_int";
        decided = true;
      } else if (c0 == '+' || c0 == '-' || c0 == '.' || digit(c0)) {
        token.dp_value = value;
        token.sym = "number_dp";
        decided = true;
      }
    }
  }
  if (!decided) token.sym = name_kind(w);
  std::size_t b = 0;
  while (b < n && w[b] == ' ') ++b;
  token.string_value = std::string(w.substr(b, n - b));
}

int scanner_which_line() { return sc.lineno; }

// Takes effect at the next open. Once a scan has started, call scanner_reset first; in the other
// order the reset would put the default name back.
void scanner_infile_set(const std::string& file) {
  sc.idlfile = file;
  sc.from_text = false;
}

void scanner_text_set(const std::string& text) {
  sc.from_text = true;
  sc.idlfile = "(text)";
  sc.text_lines.clear();
  std::size_t start = 0;
  // A line break at the very end adds no extra line, while empty lines in between are kept:
  // "a\n\nb\n" gives three lines.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    sc.text_lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

void scanner_close() {
  if (sc.opened && !sc.finished && !sc.from_text && sc.idlunit != 0) core::kal_close(sc.idlunit);
  sc.idlunit = 0;
}

void scanner_reset() {
  // Must come before the assignment, which would otherwise lose the number of a unit that is still
  // open.
  scanner_close();
  sc = Scanner{};
  token = IdlToken{};
}

// Returns a reference, hence the static empty string for numbers outside 1 to 19.
const std::string& idl_keyword(int number) {
  static const std::string none;
  if (number < 1 || number > static_cast<int>(kKeywords.size())) return none;
  return kKeywords[static_cast<std::size_t>(number - 1)];
}

// Narrower than is_keyword: "[M]" is found, "pseudo_class" and "+" are not.
bool in_table(const std::string& sym) {
  for (int k = 0; k < 17; ++k)
    if (sym == kKeywords[static_cast<std::size_t>(k)]) return true;
  return false;
}

}  // namespace vexil::classdef
