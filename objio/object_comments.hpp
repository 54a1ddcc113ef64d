// objio/object_comments.hpp — comments from the front end, an object's text and a
// stored command's argument list as strings, and the hand-over slot that lends a
// class module's attribute tree to a caller. Main thread only.
#pragma once
#include <string>
#include <string_view>

namespace vexil::objio {

struct object_structure;

// The tree's comment becomes "/*" + raw data (p_raw) + "*/" + "%&%"; the raw data is consumed.
// Raw texts holding "*/", "/*", "//" or "%&%" are defused so they cannot close or
// open a comment or split a line.
void object_set_comment(object_structure& tree);
// The comment text stored for raw front-end text (the form object_set_comment stores).
std::string comment_from_raw(const std::string& raw);
// Stored comments join their lines with "%&%". A line that holds "%&%" itself is
// stored escaped: every run "%" + one or more "&" + "%" gets one "&" more, and so
// does a run "%" + "&"... at the end of the line, so that "%&%" stays the only
// line break. comment_line_unescape gives the line back as it was read.
std::string comment_line_escape(std::string_view line);
std::string comment_line_unescape(std::string_view line);
void object_get_pointer_comment(const object_structure& tree, std::string& text);  // a copy
void object_delete_pointer_comment(object_structure& tree);  // the comment becomes empty (" ")
// The argument list "(...) " of the tree as written into the text buffer. 0 always.
int object_get_args(const std::string& name, const std::string& cls, object_structure& tree,
                    std::string& text);
// The complete object text as written into the text buffer. 0 always.
int object_get_oql(const std::string& name, const std::string& cls, object_structure& tree,
                   std::string& text);

// ---- hand-over slot: a view of a class module's own tree (never freed through it)
// Asks object obj_no for its tree ("get_object_data"); status 0 and view set, else
// the registry's or the class module's status and view unchanged.
int object_get_data(int obj_no, object_structure*& view);
int function_get_data(int command_no, object_structure*& view);  // the same for a stored command
void object_set_data(object_structure* view);  // places a view in the slot (object_data_co)

}  // namespace vexil::objio
