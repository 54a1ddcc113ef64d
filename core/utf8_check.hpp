// core/utf8_check.hpp — UTF-8 structure check with an ASCII look-alike repair
// (Latin-1 letters folded to plain letters); physical memory size.
//
// Thread contract: no state: safe from any thread on buffers of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vexil::core {

// 1 when the first n bytes are well-formed UTF-8, else 0; with replace != 0
// every offending byte is replaced in place by its look-alike.
int check_utf8_string(char* text, int n, int replace);
int check_utf8_string(std::string& text, bool replace);
char utf8_look_alike(unsigned char byte);  // replacement of an offending byte
// Length of the UTF-8 sequence at s[i] when it is a character XML allows (tab,
// line feed and carriage return among the controls; no overlong form, no
// surrogate, no U+FFFE or U+FFFF), else 0.
std::size_t xml_char_length(const std::string& s, std::size_t i);
std::uint64_t avail_mem();                 // physical memory in bytes; 0 when unknown
std::uint32_t avail_mem_apple();           // the same, limited to 32 bits

}  // namespace vexil::core
