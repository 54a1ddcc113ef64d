// objio/kept_items_writer.hpp — writes the kept foreign attributes of a tree
// (raw item texts of the item stream) back as object-file text, one attribute
// per call, from the kept-item cursor that shadow_write_start puts on the list.
// Main thread only.
#pragma once
#include <string>

namespace vexil::objio {

struct kept_item_list;

void shadow_write_start(kept_item_list& list);                 // cursor to the list's first item
void shadow_attribute_write(int unit);                          // one kept attribute
void shadow_gen_write(const std::string& kind_word, int unit);  // after its kind word
void shadow_struct_write(int unit);                             // after "struct_begin"
void shadow_seq_write(int unit);                                // after "sequence_begin"
void shadow_table_write(int unit);                              // after "table_begin"
bool shadow_items_left();  // the cursor (set by shadow_write_start) holds an item
void shadow_comment_write(int unit);  // the cursor's item, when it is a comment, written and taken

}  // namespace vexil::objio
