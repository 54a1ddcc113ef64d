// objio/list_head_input.cpp — item words and list heads of the item stream.
#include "objio/list_head_input.hpp"

#include <string_view>

#include "core/cps.hpp"
#include "objio/item_stream.hpp"
#include "objio/object_reader.hpp"
#include "objio/value_input.hpp"

namespace vexil::objio {

// Gives the list readers a common way to take an item as a word and to get past the comments,
// begin item and count that open a list.
std::string item_word(const std::string& item) {
  return core::trim_right(std::string_view(item).substr(0, 132));
}

bool read_list_head(const char* begin_word, std::string& comment, int& count, int& status) {
  std::string item;
  for (;;) {
    oql_next_item(item, status);
    if (status != 0) return false;
    if (!is_comment(item)) break;
    comment = item;
  }
  if (item_word(item) == begin_word) oql_next_item(item, status);
  else status = 1;
  // A wrong begin word has set status to 1 above, so the count is parsed only after a successful
  // read.
  return status == 0 && read_integer_field(item, count) == 0;
}

}  // namespace vexil::objio
