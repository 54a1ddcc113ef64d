// objio/object_writer.hpp — writes an attribute tree back as object-file text:
// the object's comment, its name line, one line per attribute to write back, the
// kept foreign attributes and the closing lines; to a file unit, the console (0)
// or the text buffer (-1). Everything written reads back to the same tree.
// Reports nothing. Main thread only.
#pragma once
#include <cstddef>
#include <string>

namespace vexil::objio {

struct object_structure;
struct generic_element;
struct struct_element;
struct sequence_list;

// Writes one object or stored command; unit: -1 text buffer, 0 console, >= 1 file
// unit. Always 0 (the writer never fails; the signature fits the object-io hooks).
int object_write(const std::string& name, const std::string& cls, object_structure& tree,
                 int unit);

// Position in the text buffer of the "(" that opened the attribute list of the
// object written last into the text buffer.
std::size_t object_write_list_start();

// ---- value writers: one value at the current position of the output line
void gen_write(const generic_element& value, int unit);
void struct_write(const struct_element& value, int unit);
void seq_write(const sequence_list& value, int unit);
void table_write(const sequence_list& value, int unit);
void table_row_write(const struct_element& row, int unit);

// ---- texts
// Replaces text by its quoted form when it cannot stand as a bare word (empty,
// a character outside the bare-word set, a keyword, a comment opener ...) and
// returns the number of characters to write.
std::size_t check_string(std::string& text);
// The written form of the value's expression record ("..." with ref(name) for
// each variable); text unchanged when the record's count is not an integer.
void file_expression(const generic_element& value, std::string& text);
// The real number form of attribute values: G23.15, zeros stripped (0.05 -> 0.5E-01).
std::string real_number_text(double value);
// The table cell form of a real: ES23.15 (5 decimals when the last ten are zero).
std::string table_real_text(double value);

// ---- name prefix of "writeprefixall"
void objio_set_prefix(const std::string& prefix);  // trimmed prefix; switched on
void objio_clear_prefix();                         // off
bool objio_prefix_active();
// The name with the active prefix dropped from its front (unchanged otherwise).
std::string objio_strip_prefix(const std::string& name);

}  // namespace vexil::objio
