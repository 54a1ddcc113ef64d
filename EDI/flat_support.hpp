// EDI/flat_support.hpp — conventions shared by the flat edi_ functions:
// descriptor decoding, texts in and out of caller slots, lookups.
// Thread contract: main-thread only.
#pragma once
#include <cstdint>
#include <string>

#include "EDI/File.hpp"
#include "EDI/Variable.hpp"

namespace EDI::flat {

File* file_of(int descriptor);      // the file a descriptor names (entry 0 only)
Folder* folder_of(int descriptor);  // a file or folder entry, or nullptr
// A caller's input text of exactly `length` characters (negative: empty).
std::string text_in(const char* text, int length);
// Element i of an input list of fixed-width slots: min(width, used) characters.
std::string list_item(const char* list, int width, int i, int used);
// Copies min(length, width) characters to out (no blank filling) and the full
// length to *out_length; true when the text was cut.
bool text_out(const std::string& s, char* out, int* out_length, int width);
// Slot i of an output list, raising *longest_cut for a cut element.
bool list_out(const std::string& s, char* list, int width, int i, int* lengths, int* longest_cut);
// The variable of a name in a folder; status -6 or -10 otherwise.
Variable* lookup(int descriptor, const char* name, int name_length, int* status, Folder** folder = nullptr);
// Marks the file that holds the folder as changed (written back at close).
void mark_modified(Folder* folder);
// Product of caller sizes without overflow (each at least 1): false otherwise.
bool sizes_ok(const std::int32_t* sizes, int count);

}  // namespace EDI::flat
