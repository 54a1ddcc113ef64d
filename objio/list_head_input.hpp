// objio/list_head_input.hpp — pieces of the item stream the list readers share:
// an item taken as a word, and the head of a sequence or table (its comments,
// its begin item and its value count).
#pragma once
#include <string>

namespace vexil::objio {

// The item as a word: its first 132 characters, trailing blanks removed.
std::string item_word(const std::string& item);
// Reads the comment items before a list (the last one becomes comment), then the
// item begin_word and the value count. False on failure, status then being the
// item stream's (0 when only the count text was bad).
bool read_list_head(const char* begin_word, std::string& comment, int& count, int& status);

}  // namespace vexil::objio
