// core/fortran_format.hpp — Fortran edit descriptors (I, F, E, ES, G) for the
// number texts of echo lines, result files and field files, and list-directed
// ("free format") reading of reals. No iostream; append_* never allocate per
// number beyond growing the caller's string.
//
// Thread contract: no state: every routine is safe from any thread, each on its
// own strings.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vexil::core {

// Iw: integer right-adjusted in w columns; w asterisks when it does not fit.
// w = 0 gives the minimal width (I0).
std::string fmt_i(long long v, int w);
// A count or an index as echoed: Iw, and as many columns as it needs where Iw
// is too narrow (I0), since counts have no bound of their own.
std::string fmt_count(long long v, int w);
// Fw.d: fixed point, d decimals; the leading zero of |v| < 1 is dropped only
// when the field is too narrow for it; w asterisks on overflow; w = 0 minimal.
std::string fmt_f(double v, int w, int d);
// Ew.d[Ee]: 0.ddddE+xx. Without e a three-digit exponent drops the letter
// (0.1000000000+100); with e the exponent has e digits (asterisks if more are needed).
// Ew.0 has no mantissa digit: "0." and the exponent of the value's decade.
std::string fmt_e(double v, int w, int d, int e = 0);
// ESw.d[Ee]: scientific form d.ddddE+xx, exponent rules as for E.
std::string fmt_es(double v, int w, int d, int e = 0);
// Gw.d[Ee]: F form followed by 4 (or e+2) blanks when the rounded value has
// 0..d digits before the point, else the E form. G0.d (w = 0): the same choice
// at minimal width without the blanks, E form with as few exponent digits as
// needed (0.5E-1); G0 (w = 0, d = 0) is G0.17.
std::string fmt_g(double v, int w, int d, int e = 0);
// Aw: text right-adjusted (w > length) or cut to its first w characters;
// w = 0 gives the whole text.
std::string fmt_a(std::string_view text, int w);

// The same, appended to out (the fast forms for long files).
void append_i(std::string& out, long long v, int w);
void append_f(std::string& out, double v, int w, int d);
void append_e(std::string& out, double v, int w, int d, int e = 0);
void append_es(std::string& out, double v, int w, int d, int e = 0);
void append_g(std::string& out, double v, int w, int d, int e = 0);
void append_a(std::string& out, std::string_view text, int w);
// Test-only: append_e through the general path alone, to check the fast one against.
void append_e_reference(std::string& out, double v, int w, int d, int e = 0);

// Reads the first list-directed value of text from position pos (0-based) as
// a real. Values are separated by blanks, TABs or one comma; a slash ends the
// list; exponents may be written with E, D, Q or as a bare sign (1.5-3); an
// integer text reads as a real. pos moves past the value and its separator.
// Returns 0 on success, a positive code for a malformed value (pos stays at
// the value), -1 when the list holds no further value (end of text or slash).
int list_read_real(std::string_view text, std::size_t& pos, double& value);
// Reads the first list-directed value as an integer (same separators; no point
// or exponent allowed). Returns 0, a positive code, or -1 as list_read_real.
int list_read_int(std::string_view text, std::size_t& pos, long long& value);
// Reads every list-directed real of text into values (cleared first); a
// repeat count r*c gives r copies of c, a null value (r* or two commas) is
// skipped. Returns 0 when the whole list was read, else the code of the
// first malformed value (the values before it are kept).
int read_list_directed(const std::string& text, std::vector<double>& values);

}  // namespace vexil::core
