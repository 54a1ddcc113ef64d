// EDI/xml_encoding.cpp — encoding names, aliases and single-byte tables.
#include "EDI/xml_encoding.hpp"

#include <cstring>
#include <initializer_list>

namespace EDI {

namespace {
bool xml_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// windows-1252 at 0x80..0x9F (0 where it has no character); from 0xA0 on it is ISO-8859-1.
constexpr int kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The eight bytes in which ISO-8859-15 differs from ISO-8859-1.
constexpr struct {
  unsigned char byte;
  int ch;
} kLatin9[] = {{0xA4, 0x20AC}, {0xA6, 0x0160}, {0xA8, 0x0161}, {0xB4, 0x017D},
               {0xB8, 0x017E}, {0xBC, 0x0152}, {0xBD, 0x0153}, {0xBE, 0x0178}};

bool one_of(const std::string& key, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (key == n) return true;
  return false;
}
}  // namespace

std::string declared_encoding(const char* bytes, std::size_t n) {
  std::size_t i = 0;
  if (n >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) i = 3;
  if (n - i < 6 || std::memcmp(bytes + i, "<?xml", 5) != 0 || !xml_blank(bytes[i + 5])) return "";
  i += 5;
  // The pseudo-attributes one after the other, up to "?>".
  for (;;) {
    while (i < n && xml_blank(bytes[i])) ++i;
    if (i >= n || bytes[i] == '?') return "";
    const std::size_t name = i;
    while (i < n && bytes[i] >= 'a' && bytes[i] <= 'z') ++i;
    const std::string key(bytes + name, i - name);
    while (i < n && xml_blank(bytes[i])) ++i;
    if (key.empty() || i >= n || bytes[i] != '=') return "";
    ++i;
    while (i < n && xml_blank(bytes[i])) ++i;
    if (i >= n || (bytes[i] != '"' && bytes[i] != '\'')) return "";
    const char quote = bytes[i++];
    const std::size_t value = i;
    while (i < n && bytes[i] != quote && bytes[i] != '<' && bytes[i] != '>') ++i;
    if (i >= n || bytes[i] != quote) return "";
    if (key == "encoding") return std::string(bytes + value, i - value);
    ++i;
  }
}

Charset charset_of(const std::string& name) {
  std::string key;
  for (char c : name) {
    if (c >= 'a' && c <= 'z') key += static_cast<char>(c - 'a' + 'A');
    else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) key += c;
    else if (c != '-' && c != '_' && c != '.' && c != ':' && c != ' ') return Charset::unknown;
  }
  if (one_of(key, {"UTF8", "CP65001", "CSUTF8"})) return Charset::utf8;
  if (one_of(key, {"USASCII", "ASCII", "US", "ANSIX341968", "ANSIX341986", "ISO646US", "ISO646IRV1991", "ISOIR6",
                   "IBM367", "CP367", "CSASCII"}))
    return Charset::us_ascii;
  if (one_of(key, {"ISO88591", "ISO885911987", "LATIN1", "L1", "ISOIR100", "IBM819", "CP819", "CSISOLATIN1",
                   "88591"}))
    return Charset::latin1;
  if (one_of(key, {"WINDOWS1252", "CP1252", "XCP1252", "CSWINDOWS1252", "MSANSI"})) return Charset::windows_1252;
  if (one_of(key, {"ISO885915", "LATIN9", "LATIN0", "L9", "ISOIR203", "CSISO885915", "885915"}))
    return Charset::latin9;
  if (one_of(key, {"UTF16", "UTF16LE", "UTF16BE", "UCS2", "ISO10646UCS2", "CSUNICODE"})) return Charset::utf16;
  return Charset::unknown;
}

int single_byte_char(Charset charset, unsigned char b) {
  if (b < 0x80) return b;
  switch (charset) {
    case Charset::windows_1252:
      if (b < 0xA0) return kWindows1252[b - 0x80] != 0 ? kWindows1252[b - 0x80] : -1;
      return b;
    case Charset::latin9:
      for (const auto& d : kLatin9)
        if (d.byte == b) return d.ch;
      return b;
    case Charset::latin1:
      return b;
    default:
      return -1;
  }
}

}  // namespace EDI
