// objio/frontend_object_data.hpp — the answers to the graphical front end's
// data-mode "get" of one attribute ("get_channel") and to "get_comment", written
// into the answer sink (core/answer_sink.hpp). Numbers go as 8-byte doubles in
// host order. Main thread only.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace vexil::objio {

struct object_structure;
struct generic_element;
struct sequence_list;

// The request is the raw front-end data of object_reader.hpp (copy_raw_data, p_raw);
// object_chan_output consumes it.

// Writes the "get_channel" answer for the attribute named in the request (bytes
// 265..396). Status: 1 when the request is short, the attribute is not found or a
// kind is unknown; else that of the last write (11: the sink could not grow).
int object_chan_output(const std::string& name, object_structure& tree);
// The table body: rows x columns, then every cell row by row. 0 or the failing write's status.
int table_chan_output(const sequence_list& table);
// The value record of one generic value. 1 for a type outside 1..5.
int gen_chan_output(const generic_element& value);
// Writes "answer" (132 bytes) and the tree's comment without markers; sets chan_waiting_data.
void object_get_comment(const object_structure& tree);
// The comment text that get_comment sends (at least one character).
std::string comment_answer_text(const std::string& comment);
// Has-value flag of attribute i (1-based); false outside 1..n.
bool is_initialized(const object_structure& tree, int i);

}  // namespace vexil::objio
