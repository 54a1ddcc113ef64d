// objio/frontend_records_in.hpp — object data records from the front end: the
// layout of a record (request word, target, attribute name, value data) and
// the replacement of one attribute of an attribute tree from it, with the
// references the new value creates or drops.
//
// Record: bytes 1-132 request ("set_<kind>", "get_<kind>", "update_<kind>"),
// 133-264 target name, 265-396 attribute name, then the value data. Every
// number, count and length is an 8-byte IEEE 754 double (host order, little
// endian on the supported platforms); counts and integers are read as the
// nearest integer, halves away from zero. Texts are plain bytes after their
// length. Every count and length is checked against the bytes that are there
// before anything is allocated. Main thread only.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "objio/attribute_tree.hpp"

namespace vexil::objio {

inline constexpr std::size_t kRecordField = 132;        // one text field of a record
inline constexpr std::size_t kRecordValueStart = 396;   // bytes before the value data

// Replaces one attribute of the tree from the pending front-end record (p_raw of
// object_reader.hpp). status 0, or 1 after a FATAL. A record for another target
// (non-blank target field that differs from name) is refused.
int object_chan_input(const std::string& name, object_structure& tree, int& status);
// The same from a record given by the caller (the attribute setters).
int object_chan_input_record(const std::string& name, object_structure& tree,
                             const std::string& record, int& status);
// Installs object_chan_input as the reader's front-end input (object_input then
// hands waiting records to it). Safe to call more than once.
void objio_install_chan_input();

// ---- value readers; pos counts the bytes already consumed --------------------------
// One generic value; node_index: class-definition index of the member (0: none).
int gen_chan_input(generic_element& element, int node_index, const std::string& record,
                   std::size_t& pos, bool& write_back, bool& given, int& status);
// The fields of a struct in order; given := AND of the fields'; stops at the first failure.
int struct_chan_input(struct_element& structure, const std::vector<int>& node_indices,
                      const std::string& record, std::size_t& pos, bool& write_back,
                      bool& given, int& status);
// Replaces all elements; on failure the old sequence is restored.
int seq_chan_input(sequence_list& sequence, const std::string& record, std::size_t& pos,
                   bool& write_back, bool& given, int& status);
// Replaces all rows (cell count / columns, rounded down); on failure the old table stays.
int table_chan_input(sequence_list& table, const std::string& record, std::size_t& pos,
                     bool& given, int& status);
// Releases an element's text, comment and expression; drop_references: in a stored
// command's tree a reference element's command references go too.
void gen_delete(generic_element& element, bool drop_references = true);

// ---- composing records (the front end's side; tests) ------------------------------
// The 396-byte head: request, target and attribute name, each blank padded to 132.
std::string chan_record_head(const std::string& request, const std::string& target,
                             const std::string& attribute);
void chan_append_number(std::string& record, double value);   // 8 bytes
void chan_append_text(std::string& record, const std::string& text);  // length, then bytes
// Reads one 8-byte number at pos (advanced); false when fewer than 8 bytes are left.
bool chan_read_number(const std::string& record, std::size_t& pos, double& value);

}  // namespace vexil::objio
