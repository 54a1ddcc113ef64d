// objio/kept_items_writer.cpp — kept foreign attributes back to object-file text.
#include "objio/kept_items_writer.hpp"

#include <cmath>
#include <cstdlib>

#include "core/cps.hpp"
#include "objio/attribute_tree.hpp"
#include "objio/object_writer.hpp"
#include "objio/writer_buffer.hpp"

namespace vexil::objio {
namespace {

using core::trim;

// Turns the kept items of a tree back into attribute text, piece by piece. shadow_write_start has
// to come first, because it puts the one shared cursor on the list. shadow_attribute_write then
// writes a name, takes the word after it and hands over to the struct, sequence, table or general
// writer. Each of these goes on from the shared cursor and normally takes its own closing item, so
// the next taker starts on what follows. When the items run out, a writer stops early without
// reporting an error.
const kept_item_list* written_list = nullptr;  // the list being written
// Advanced by take together with the cursor. It lets shadow_items_left and shadow_comment_write
// look at the next item without taking it, so an item that is no comment stays for the next
// attribute.
std::size_t taken = 0;                         // items taken from it since the start

// Takes the next item; at the end of the list: empty and at_end set.
std::string take(bool& at_end) {
  const std::string* item = shadow_next();
  at_end = item == nullptr;
  if (!at_end) ++taken;
  return item ? *item : std::string();
}

// Takes an item; a comment is written in place and the item after it taken.
std::string take_with_comment(int unit, bool& at_end) {
  std::string item = take(at_end);
  if (!at_end && is_kept_comment(item)) {
    write_buf(item, unit);
    item = take(at_end);
  }
  return item;
}

long count_of(const std::string& item) {
  // The number is right-aligned in 24 characters: 23 blanks and "6" give 6. Text without a number
  // gives 0, and the loops that run up to the count are then skipped.
  return std::lround(std::strtod(item.substr(0, 24).c_str(), nullptr));
}

}  // namespace

void shadow_write_start(kept_item_list& list) {
  shadow_reset(list);
  written_list = &list;
  taken = 0;
}

bool shadow_items_left() { return written_list != nullptr && taken < written_list->items.size(); }

void shadow_comment_write(int unit) {
  if (!shadow_items_left() || !is_kept_comment(written_list->items[taken])) return;
  bool at_end = false;
  write_buf(take(at_end), unit);
}

void shadow_attribute_write(int unit) {
  bool at_end = false;
  std::string name = take_with_comment(unit, at_end);
  if (at_end) return;
  if (name.size() > 142) name.resize(142);
  name = trim(name);
  std::string piece = " " + name;
  // Short names are padded so that the colons line up: "color" gets 11 blanks, and its value
  // starts after 21 characters. A name of 16 characters or more pushes the colon to the right.
  if (name.size() < 16) piece.append(16 - name.size(), ' ');
  piece += " : ";
  piece += ' ';
  write_buf(piece, unit);
  std::string word = take_with_comment(unit, at_end);
  if (at_end) return;
  if (word == "struct_begin")
    shadow_struct_write(unit);
  else if (word == "sequence_begin")
    shadow_seq_write(unit);
  else if (word == "table_begin")
    shadow_table_write(unit);
  else
    shadow_gen_write(word, unit);
}

void shadow_gen_write(const std::string& kind_word, int unit) {
  bool at_end = false;
  if (kind_word == "string") {
    // The value item follows "string" directly: it is the value even where it
    // begins like a comment (a quoted "//x").
    std::string value = take(at_end);
    if (at_end) return;
    check_string(value);
    write_buf_literal(value, unit);
  } else if (kind_word == "reference") {
    std::string value = take_with_comment(unit, at_end);
    if (at_end) return;
    write_buf("ref(" + trim(value) + ")", unit);
  }
  // The rest of the value, up to and including "generic_end". A kind word other than "string" or
  // "reference" is not written itself, just the items after it.
  for (;;) {
    std::string item = take_with_comment(unit, at_end);
    if (at_end || item == "generic_end") return;
    write_buf(" " + trim(item.substr(0, 40)), unit);
  }
}

void shadow_struct_write(int unit) {
  write_buf("struct(", unit);
  bool at_end = false;
  for (int field = 0;; ++field) {
    std::string name = take_with_comment(unit, at_end);
    if (at_end || name == "struct_end") break;
    if (field > 0) write_buf(",", unit);
    write_buf(trim(name) + ": ", unit);
    std::string word = take_with_comment(unit, at_end);
    if (at_end) break;
    if (word == "string" || word == "reference") {
      shadow_gen_write(word, unit);
    } else if (word == "table_begin") {
      shadow_table_write(unit);
    }
  }
  write_buf(")", unit);
}

void shadow_seq_write(int unit) {
  bool at_end = false;
  const long count = count_of(take_with_comment(unit, at_end));
  if (at_end) return;
  std::string word = take_with_comment(unit, at_end);
  if (word == "struct_begin") {
    write_buf("sequence", unit);
    flush_buf(unit);
    write_buf("    (", unit);
    flush_buf(unit);
    // The word after each struct is taken inside the loop, so with a count of 2 the second pass
    // ends by taking "sequence_end". A word other than "struct_begin" stops the loop before the
    // count is reached.
    for (long e = 0; e < count && word == "struct_begin" && !at_end; ++e) {
      if (e > 0) {
        write_buf(",", unit);
        flush_buf(unit);
      }
      write_buf("    ", unit);
      shadow_struct_write(unit);
      word = take_with_comment(unit, at_end);
    }
    flush_buf(unit);
    write_buf("    )", unit);
    return;
  }
  write_buf("sequence(", unit);
  for (long e = 0; e < count && !at_end && word != "sequence_end"; ++e) {
    if (e > 0) write_buf(",", unit);
    if (word == "table_begin")
      shadow_table_write(unit);
    else
      shadow_gen_write(word, unit);
    word = take_with_comment(unit, at_end);
  }
  write_buf(")", unit);
}

void shadow_table_write(int unit) {
  bool at_end = false;
  const long cells = count_of(take_with_comment(unit, at_end));
  if (at_end) return;
  write_buf("table", unit);
  flush_buf(unit);
  write_buf("    (", unit);
  flush_buf(unit);
  bool row_start = true;
  // The count covers values, not rows, and new-line items do not use it up. Four values with a
  // marker after the second give two rows of two.
  for (long c = 0; c < cells; ++c) {
    std::string item = take_with_comment(unit, at_end);
    while (!at_end && item == "__%%new_line") {
      flush_buf(unit);
      item = take_with_comment(unit, at_end);
      row_start = true;
    }
    if (at_end) break;
    check_string(item);
    write_buf(row_start ? "    " : "  ", unit, true);
    write_buf_literal(item, unit, true);
    row_start = false;
  }
  flush_buf(unit);
  write_buf("    )", unit);
  // Passes over what follows the last counted value, such as a final new-line item, so that the
  // caller goes on after "table_end".
  while (!at_end) {
    std::string item = take_with_comment(unit, at_end);
    if (item == "table_end") break;
  }
}

}  // namespace vexil::objio
