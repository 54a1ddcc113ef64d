// core/cps.hpp — dynamic strings (std::string) and text utilities: copying,
// search, blank handling, case conversion, token scanning, text <-> number
// conversion, whole-record reading and writing on file units.
//
// A "fixed text" is a std::string whose size is its declared length (blank
// padded). Positions are 1-based; a range (from, to) includes both ends. An
// unset dynamic string reads as an empty std::string.
//
// Thread contract: the text routines keep no state and are safe from any thread
// on data of their own; the record routines on file units are main-thread only,
// as the file units are.
#pragma once
#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vexil::core {

// ---- assignment, copy and length --------------------------------------------
inline void cps_ass_chs(std::string& s, std::string_view t) { s.assign(t); }  // s := t, blanks kept
inline void cps_ass_cps(std::string& s, const std::string& t) { s = t; }       // deep copy
// s := t(from..to) when 1 <= from <= to <= len(t); otherwise s is not changed.
void cps_ass_cps_sub(std::string& s, const std::string& t, int from, int to);
// Fixed text t (its size is kept) receives the first characters of s, blank padded.
void chs_ass_cps(std::string& t, std::string_view s);
// Fixed text t receives s(from..to), cut and blank padded; unchanged for a bad range.
void chs_ass_cps_sub(std::string& t, const std::string& s, int from, int to);
inline void chars_s(const std::string& s, std::string& t) { chs_ass_cps(t, s); }  // as chs_ass_cps
inline std::string cps_to_chs(const std::string& s) { return s; }                 // text of len(s) chars
// An empty (unset) s becomes one blank.
inline void set_blank_if_not_associated(std::string& s) { if (s.empty()) s = " "; }
inline int len_cps(std::string_view s) { return static_cast<int>(s.size()); }
// Position of the last non-blank character (0 for empty or all blank).
int len_trim_cps(std::string_view s);
inline int len_trim(std::string_view s) { return len_trim_cps(s); }

// ---- concatenation -----------------------------------------------------------
inline void concat_cps_chs(std::string& s, std::string_view t) { s.append(t); }
inline void concat_cps_cps(std::string& s, const std::string& t) { s.append(t); }
// Appends t(from..to) when 1 <= from <= to <= len(t); otherwise nothing.
void concat_cps_cpssub(std::string& s, const std::string& t, int from, int to);

// ---- comparison and search ---------------------------------------------------
// Equal when trailing blanks are ignored on both sides (case and leading blanks count).
bool cps_eq_chs(std::string_view s, std::string_view t);
// Position of the first (back: last) occurrence of t in s; 0 when none or t empty.
int index_cps_chs(std::string_view s, std::string_view t, bool back = false);
inline int index_cps_chs2(std::string_view s, std::string_view t, bool back = false) {
  return index_cps_chs(s, t, back);
}
// Number of non-overlapping occurrences of pattern in text (0 for an empty pattern).
int count_substring(std::string_view text, std::string_view pattern);
// First non-blank position at or after pos; 0 when pos < 1 or beyond the trimmed length.
int nxtnbl(std::string_view t, int pos);
inline bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// ---- editing in place --------------------------------------------------------
void adjustl_cps(std::string& s);                 // leading blanks moved to the end
void rmvlbl(std::string& t, int& count, int& status);  // removes leading blanks (-1: all blank)
int rmvblnks_cps(std::string& s);                 // squeezes blanks to the end; non-blank count
inline int rmvblnks_chs(std::string& t) { return rmvblnks_cps(t); }
void locase_cps(std::string& s);                  // letters to lower case
void upcase_cps(std::string& s);                  // letters to upper case
inline void locase_chs(std::string& t) { locase_cps(t); }
inline void upcase(std::string& t) { upcase_cps(t); }
// Swaps target(i) and source(n+1-i) for i = 1..n/2 (target may be source).
void revstr(const std::string& source, std::string& target, int n);
void filstr(std::string& t, char c, int n);       // first n characters := c
// Writes v in decimal, left-adjusted, into the fixed text t (its size is the
// room); returns the character count, or -1 (t all "-", warning on stdout)
// when it does not fit.
int intoch(long long v, std::string& t);
// The same into a text of n characters (t is resized to n first).
int intoch(long long v, std::string& t, int n);

// Copies with blanks trimmed / letters converted (conveniences over the above).
std::string trim_right(std::string_view s);
std::string trim_left(std::string_view s);
std::string trim(std::string_view s);
// Blanks and tabs trimmed at both ends.
std::string trim_blanks_tabs(std::string_view s);
// A line read from a text file as its text: drops the CR of a CR LF line end
// and, on the first line of the file, a UTF-8 byte-order mark (editors on other
// systems write both).
void text_file_line(std::string& line, bool first_line);
// s cut or blank padded to exactly n characters.
std::string fixed_text(std::string_view s, std::size_t n);
std::string to_lower(std::string_view s);
std::string to_upper(std::string_view s);
// s with &, <, > and " written as character entities (for XML attribute values).
std::string xml_escape(std::string_view s);

// ---- token scanning ----------------------------------------------------------
// From pos skips delimiters (characters of delims, and always TAB), returns the
// next run of other characters in word and its length in len, and leaves pos on
// the delimiter that ended it (len(text)+1 at the end). Only delimiters left:
// len 0, pos len(text)+1. pos < 1 or beyond the end: len 0, pos 0.
// The _p forms give the whole token in word. The _c forms take a fixed-text
// token of capacity characters: word is filled to capacity with delims[0]
// (blank for an empty set), receives at most capacity characters, len is
// min(token length, capacity); capacity 0 means no limit.
void next_substring_p_p(std::string_view text, std::string_view delims, int& pos,
                        std::string& word, int& len);
void next_substring_c_p(std::string_view text, std::string_view delims, int& pos,
                        std::string& word, int& len);
void next_substring_p_c(std::string_view text, std::string_view delims, int& pos,
                        std::string& word, int& len, int capacity = 0);
void next_substring_c_c(std::string_view text, std::string_view delims, int& pos,
                        std::string& word, int& len, int capacity = 0);

// ---- conversion between text and numbers --------------------------------------
// First list-directed value of the first 132 characters of s as a real.
// status -1 (value 0) when the left-adjusted text does not begin with one of
// "+-.0123456789"; else the read status: 0, positive for a malformed value.
void cps_to_real(std::string_view s, double& value, int& status);
// The same on the whole text.
void chs_to_real(std::string_view t, double& value, int& status);
// First list-directed value of s as an integer; status 0, or 1 on any failure.
void cps_to_integer(std::string_view s, int& value, int& status);
// Recognises the whole of s as a literal: kind 0 none, 1 integer (ivalue),
// 2 real (rvalue). An integer beyond the 32-bit range gives kind 2; a real
// beyond the range of doubles (1e400) gives kind 0.
void ext_number(std::string_view s, int& kind, int& ivalue, double& rvalue);

// ---- records on text files (file units, core/file_units.hpp) --------------------
// Reads the next record of any length into s; eof 0. A last line without a
// line end is a record too; the read after the last record gives eof -1 and
// an empty s. status 0, or the read failure code (eof 0, length not set).
// length (when given) := len(s).
void get_cps_eor(int unit, std::string& s, int& eof, int& status, int* length = nullptr);
// Writes s as a complete line when advance is "ADVANCE", otherwise without
// ending the line. Returns the write status (0 success).
int put_cps(int unit, std::string_view s, std::string_view advance = "ADVANCE");
// Writes one blank and the trimmed t to standard output without a line end.
void coua(std::string_view t);

// ---- strings that may be unset ---------------------------------------------------
// Where unset and empty differ (a name never given, a line to write that is not
// there), a string is held as a Cps: std::nullopt is unset. Everywhere else an
// unset string reads as the empty string.
using Cps = std::optional<std::string>;
inline void cps_ass_chs(Cps& s, std::string_view t) { s.emplace(t); }  // set even for t empty
inline void cps_ass_cps(Cps& s, const Cps& t) { s = t; }               // an unset t unsets s
inline void set_blank_if_not_associated(Cps& s) { if (!s) s = " "; }
// Only a Cps itself selects these forms (a std::string reads through the ones above).
template <class T>
  requires std::same_as<T, Cps>
int len_cps(const T& s) {
  return s ? static_cast<int>(s->size()) : 0;
}
template <class T>
  requires std::same_as<T, Cps>
int len_trim_cps(const T& s) {
  return s ? len_trim_cps(std::string_view(*s)) : 0;
}
// Appends t; an empty t leaves an unset s unset, else an unset s becomes t.
inline void concat_cps_chs(Cps& s, std::string_view t) {
  if (t.empty()) return;
  if (!s) s.emplace();
  s->append(t);
}
inline void concat_cps_cps(Cps& s, const Cps& t) {
  if (t) concat_cps_chs(s, *t);
}
// Status of put_cps for an unset string (nothing is written).
inline constexpr int kPutCpsUnset = -999;
int put_cps_set(int unit, const Cps& s, std::string_view advance);
template <class T>
  requires std::same_as<T, Cps>
int put_cps(int unit, const T& s, std::string_view advance = "ADVANCE") {
  return put_cps_set(unit, s, advance);
}

}  // namespace vexil::core
