// EDI/xml_encoding.hpp — the encodings the XML reader reads: the encoding an
// XML declaration names, the charset a name stands for (under its usual names
// and aliases, in any case), and the byte tables of the single-byte charsets
// the XML parser does not know itself.
// Thread contract: no state: safe from any thread.
#pragma once
#include <cstddef>
#include <string>

namespace EDI {

// utf16: a 16-bit name declared by a file of 8-bit bytes, which is read as
// ASCII; unknown: any other name, read as ASCII too.
enum class Charset { utf8, us_ascii, latin1, windows_1252, latin9, utf16, unknown };

// The value of the encoding in the XML declaration at the start of the n
// bytes (after any byte-order mark); "" when there is no declaration or it
// names no encoding.
std::string declared_encoding(const char* bytes, std::size_t n);
// The charset an encoding name stands for ('-', '_', '.', ':' and blanks and
// the case of letters ignored).
Charset charset_of(const std::string& name);
// The Unicode character of byte b in a single-byte charset (windows_1252,
// latin9, latin1, us_ascii); -1 where the charset has no character for it.
int single_byte_char(Charset charset, unsigned char b);

}  // namespace EDI
