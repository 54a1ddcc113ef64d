// objio/object_reader.hpp — the object reader: fills the attribute tree of one
// object or stored command from the item stream (header, attributes, values up
// to "end_of_object"), sets the per-attribute flags, attaches comments, keeps
// the items of attributes the class does not define, and holds the reader
// context the value readers and the expression evaluator read.
//
// Module state is process-wide; main thread only; one input at a time.
// Status results: 0 success, non-zero failure (already reported).
#pragma once
#include <string>

#include "objio/attribute_tree.hpp"

namespace vexil::objio {

// ---- reading ------------------------------------------------------------------
// Reads the items of the object or command `name` (at most 132 characters kept)
// into its tree. With objio_input_flag false: re-arms the flag, reads nothing, 0.
// With front-end data waiting (copy_raw_data): routes it to the front-end reader;
// without one installed, FATAL from "OBJECT_CHAN_INPUT" and 1.
int object_input(const std::string& name, object_structure& tree, int& status);
inline int object_input(const std::string& name, object_structure& tree) {
  int status = 0;
  return object_input(name, tree, status);
}
// Reads the value of one known attribute into its node (called by object_input).
// write_back set true when the attribute is to be written back; given: the value
// was determined in this input.
int attribute_input(const std::string& name, attribute_node& node, bool& write_back,
                    bool& given, int& status);
// An item text that is a comment ("//", "/*", "%&%" first; the object-file marker
// line "DO NOT MODIFY OBJECTS BELOW THIS LINE" is not).
bool is_comment(const std::string& item);
// The item the item stream returned last is a comment: is_comment, and not the
// text of a quoted token (a value such as "//x").
bool is_comment_read(const std::string& item);
// Lists the kept items (foreign attributes and their comments) on the screen, or
// into the front-end answer under the front end. The two names are not used.
void object_list_foreign_attr(const std::string& name, const std::string& cls,
                              object_structure& tree);

// ---- reader context (set by object_input and object_expression) -----------------
// Kind and number of the tree being read: actual_obj_func(), actual_obj_no() of
// attribute_tree.hpp.
bool objio_input_flag();                        // false: the next object_input skips
void objio_input_flag_set(bool flag);
const std::string& current_obj_name();          // object or command being read
void current_obj_name_set(const std::string& name);  // first 132 characters kept
int actual_seq_el();                            // element or row being read; 1 outside
void actual_seq_el_set(int element);
bool objio_idl_trace();                         // the class-definition cursor follows the input

// ---- front-end data ---------------------------------------------------------------
// Raw attribute data of the latest front-end request, read by the next object_input
// (or by the comment setter / channel output that consumes it).
void copy_raw_data(const std::string& data);
bool raw_data();                                // data is waiting
const std::string& p_raw();                     // the data (bytes)
void raw_data_clear();                          // consumed: raw_data() false
// Reader of the front-end attribute data (installed by the front-end input layer);
// object_input hands waiting raw data to it.
using ChanInputHook = int (*)(const std::string& name, object_structure& tree);
void object_chan_input_hook_set(ChanInputHook hook);  // nullptr: none installed

// ---- hand-over slot ---------------------------------------------------------------
// The attribute tree handed over by "get_object_data" (a view, not owned).
void object_data_co_set(object_structure* tree);
object_structure* object_data_co();

// ---- small helpers ------------------------------------------------------------------
void object_obj_func_set(int kind, object_structure& tree);  // the tree's kind word
// target := copy of source.
inline void chtoch(const std::string& source, std::string& target) { target = source; }
// target := source cut or blank padded to length characters.
void chtos(const std::string& source, std::string& target, int length);
// target := text without trailing blanks; an all-blank or empty text gives " ".
void stoch(const std::string& text, std::string& target);

}  // namespace vexil::objio
