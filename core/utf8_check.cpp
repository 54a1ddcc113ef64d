// core/utf8_check.cpp — UTF-8 check and repair; memory size.
#include "core/utf8_check.hpp"

#include <unistd.h>

namespace vexil::core {

// Checks texts for UTF-8 at two levels of strictness and reports the size of physical memory.
// check_utf8_string tests only lead bytes and their continuation bytes, and on request overwrites
// each offender with the letter chosen by utf8_look_alike, so a text never changes length.
// xml_char_length judges one character by the narrower XML rules and changes nothing.
char utf8_look_alike(unsigned char b) {
  if (b >= 0xC0 && b <= 0xC6) return 'A';
  if (b == 0xC7) return 'C';
  if (b >= 0xC8 && b <= 0xCB) return 'E';
  if (b >= 0xCC && b <= 0xCF) return 'I';
  if (b == 0xD0) return 'D';
  if (b == 0xD1) return 'N';
  if ((b >= 0xD2 && b <= 0xD6) || b == 0xD8) return 'O';
  if (b >= 0xD9 && b <= 0xDC) return 'U';
  if (b == 0xDD) return 'Y';
  if (b >= 0xE0 && b <= 0xE6) return 'a';
  if (b == 0xE7) return 'c';
  if (b >= 0xE8 && b <= 0xEB) return 'e';
  if (b >= 0xEC && b <= 0xEF) return 'i';
  if (b == 0xF0) return 'd';
  if (b == 0xF1) return 'n';
  if ((b >= 0xF2 && b <= 0xF6) || b == 0xF8) return 'o';
  if (b >= 0xF9 && b <= 0xFC) return 'u';
  if (b == 0xFD || b == 0xFF) return 'y';
  return '*';  // 0x80-0xBF, 0xD7, 0xDE, 0xDF, 0xF7, 0xFE
}

// An empty buffer counts as valid. The result is 0 whenever an offender was met, even if it was
// replaced.
int check_utf8_string(char* text, int n, int replace) {
  if (n <= 0) return 1;
  int valid = 1;
  int i = 0;
  while (i < n) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    // Stays -1 for a stray continuation byte and for 0xFE and 0xFF, none of which can lead a
    // sequence.
    int follow = -1;
    if (b >= 0xC0 && b <= 0xDF) follow = 1;
    else if (b >= 0xE0 && b <= 0xEF) follow = 2;
    else if (b >= 0xF0 && b <= 0xF7) follow = 3;
    else if (b >= 0xF8 && b <= 0xFB) follow = 4;
    else if (b >= 0xFC && b <= 0xFD) follow = 5;
    // The last continuation byte must lie inside the buffer, so a sequence cut off at the end is
    // an offender.
    bool ok = follow > 0 && i + follow < n;
    for (int k = 1; ok && k <= follow; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      ok = c >= 0x80 && c <= 0xBF;
    }
    if (ok) {
      i += follow + 1;
      continue;
    }
    valid = 0;
    if (replace != 0) text[i] = utf8_look_alike(b);
    // Moves on by one byte only, since the bytes after a bad lead may be good: 0xE9 followed by
    // "t" becomes "et".
    ++i;
  }
  return valid;
}

int check_utf8_string(std::string& text, bool replace) {
  return check_utf8_string(text.data(), static_cast<int>(text.size()), replace ? 1 : 0);
}

std::size_t xml_char_length(const std::string& s, std::size_t i) {
  // Past the end this reads as 0, which is no continuation byte, so a truncated sequence yields 0
  // without separate length checks.
  const auto at = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
  const unsigned c = at(i);
  if (c < 0x80) return (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') ? 1 : 0;
  const auto cont = [&](std::size_t k) { return (at(k) & 0xC0u) == 0x80u; };
  // 0xC0 and 0xC1 are left out because they could only start overlong forms.
  if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    const unsigned c1 = at(i + 1);
    const unsigned lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;  // no overlong, no surrogate
    if (c1 < lo || c1 > hi || !cont(i + 2)) return 0;
    if (c == 0xEF && c1 == 0xBF && (at(i + 2) == 0xBE || at(i + 2) == 0xBF)) return 0;  // U+FFFE, U+FFFF
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    const unsigned c1 = at(i + 1);
    // The bounds on the second byte keep the code within U+10000 to U+10FFFF; 0xF4 0x90 is
    // refused.
    const unsigned lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    return (c1 >= lo && c1 <= hi && cont(i + 2) && cont(i + 3)) ? 4 : 0;
  }
  return 0;
}

// This is the installed memory, not the part that is currently free.
std::uint64_t avail_mem() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long page_size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  // Both factors are widened first, so the product is not limited to the range of long.
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

std::uint32_t avail_mem_apple() {
  std::uint64_t m = avail_mem();
  // Saturates instead of wrapping: 8 GiB gives 0xFFFFFFFF, not 0.
  return m > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(m);
}

}  // namespace vexil::core
