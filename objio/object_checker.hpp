// objio/object_checker.hpp — the object checker: walks the parsed items of one
// object or command in the item stream, matches every attribute with the class
// or command definition, dispatches each value to its check (attribute_checks.hpp,
// reference_stack.hpp), reports all problems of one check in one message block,
// normalises the stream for the reader and leaves the references found on the
// reference stack. Module state is process-wide; main thread only.
#pragma once
#include <functional>
#include <string>

namespace vexil::objio {

// Marker and names of the walk.
inline constexpr const char* kCommandLineName = "xxx_Command_line";  // arguments typed on a command line
inline constexpr const char* kSequenceElement = "sequence_element";

// State shared by the checker, the value checks and the reference check.
struct OscheckState {
  char constr_type = 'O';        // 'O' object, 'F' stored command, 'C' command-line arguments
  std::string c_auxiliary;       // proper class name when the class was a synonym, else blank
  bool error_flag = false;       // the report block of this check is open
  bool warning_flag = false;     // ... and was opened by a warning
  bool sequence_flag = false;    // elements of a sequence are being checked
  int int_value = 0;             // element count of the sequence checked next
  double dp_value = 0.0;         // number read by the number tests
  std::string input_buffer;      // item read last by the value checks
  bool item_flag_mrgtd = false;  // renaming switches of obsolete item values
  bool item_flag_xyrim = false;
  std::string command_class;     // class of the command word being checked (kinds 'F'/'C')
  bool stream_end = false;       // the latest read met the end of the item stream
};
OscheckState& oscheck_state();

// Object-file flags set by the object manager when it starts reading a file:
// the foreign-attribute warning is still due; the foreign-object warning (manager's own).
bool& oscheck_foreign_att_warning();
bool& oscheck_foreign_obj_warning();

// Checks the object or command whose class item (command word) was read last.
// cls: class (kind 'O', synonyms accepted) or command word. status 0 accepted
// (warnings possible, stream after "end_of_object"), 1 rejected and reported
// (unknown command word: not reported), -1 class unknown (not reported).
int oscheck_obj_constr(const std::string& name, const std::string& cls, bool check_required,
                       char kind, int& status);
inline int oscheck_obj_constr(const std::string& name, const std::string& cls,
                              bool check_required, char kind) {
  int status = 0;
  return oscheck_obj_constr(name, cls, check_required, kind, status);
}

// Walks the attributes of the cursor's node up to end_marker ("end_of_object",
// "struct_end", "sequence_end", "sequence_x"); in sequence mode a failed element
// gives its 1-based number in status. Cursor left on the node.
void oscheck_attributes(const std::string& end_marker, const std::string& name,
                        const std::string& cls, int& status);
// Reports the first required member not given (a warning); status 0 none missing.
void oscheck_check_node_flags(const std::string& name, const std::string& cls, int& status);
// Marks every member without default below the cursor's class or command node.
void oscheck_set_node_flags();
// Skips one attribute the class does not define (its own log block); attribute
// in: its name, out: the item read last. status 1 inside a struct value.
void oscheck_foreign_attribute(std::string& attribute, const std::string& name, int& status);
// Adds one report to the check's block: level "w"/"W" warning, "E" error.
void oscheck_error(const std::string& level, const std::string& text);
// Same, followed by the attribute line (not for "sequence_element").
void oscheck_attr_error(const std::string& level, const std::string& attribute,
                        const std::string& text);

// Reads the next item, comments and quote markers passed over, left-adjusted and
// trailing blanks removed; status 1 at the end of the stream. Kept in input_buffer.
void oscheck_next_item(std::string& item, int& status);
// Sends a message of its own now, or after the check's block when that is open.
void oscheck_defer(std::function<void()> message);

}  // namespace vexil::objio
