// objio/item_stream.hpp — the item stream: the parsed form of object-file text.
// One process-wide stream of short texts (object and class names, attribute names,
// values and marker items) that the parser fills and the checker, reader and
// object manager read and amend. Main thread only; every parse replaces it.
#pragma once
#include <string>
#include <vector>

namespace vexil::objio {

// Marker texts of the stream.
inline constexpr const char* kQuotedMarker = "\"String_in_double_quotes\"";
inline constexpr const char* kNewLineItem = "__%%new_line";
inline constexpr const char* kEndOfStorage = "end_of_storage";
inline constexpr const char* kNoItems = "ERROR - no items";

// ---- store (used by the parser); mode "locase"/"LOCASE" folds to lower case ----
void oql_store_cstr(const std::string& text, const std::string& mode = "unchanged");  // text up to last non-blank; takes comment first
void oql_store_pstr(std::string& text, const std::string& mode = "unchanged");  // moves the text into the item; takes comment first
// The text of a quoted token, moved into the item: as oql_store_pstr, but read as a
// value even where it begins like a comment.
void oql_store_quoted_pstr(std::string& text);
void oql_store_object(const std::string& name);  // object item "object " + name; takes comment first
void oql_store_in(long long value);         // count item: integer right-aligned in 24 characters
void oql_store_dp(double value);            // 0.ddd..D+ee form right-aligned in 24 characters
void oql_store_comment();                   // stores the comment buffer when a comment began; empties it
void oql_store_put(std::string& text);      // moves the text into a new item, comment buffer untouched
void oql_store_kill();                      // frees every item; positions cleared
int oql_store_write();                      // dumps every item as a line of "OQL.OUT"; 0 on success

// ---- comment buffer (filled by the scanner in the storing pass) ----
void oql_comment_append(const std::string& text);  // appends to the comment buffer
void oql_comment_begin();                   // marks that a comment began since the last item
bool oql_comment_flag();                    // a comment began and is not yet stored
const std::string& oql_comment_buffer();    // the text collected so far
void oql_comment_clear();                   // empties the buffer and clears the flag

// ---- state of the stream ----
int oql_tempfile_status();                  // 0 unusable, 1 complete and unread, 2 being read
void oql_tempfile_status_set(int status);   // set by the parser
void oql_stream_reset();                    // parse start: free items, clear positions, comment, quote flag

// ---- reading (status 0 success, 1 otherwise) ----
void oql_next_item(std::string& item, int& status);     // next item; quoted markers passed over, comments returned
// As oql_next_item, comments passed over too (a quoted token's text is never one);
// length > 0 cuts/pads the text to that length.
void oql_next_item2(std::string& item, int& status, int length = 0);
// As oql_next_item2; quoted tells whether a quoted-value marker came just before the item.
void oql_next_item3(std::string& item, bool& quoted, int& status, int length = 0);
void oql_rewind();                          // next read returns the first item
void oql_backspace(int& status);            // next read returns the item read last again
void oql_nextconstr(std::string& name, int& status);    // forward to the next object item; its name (prefix added)
void oql_locateconstr(const std::string& name, bool& found);  // position just after the named object's item (any case, wraps)
void oql_constr_start();                    // back to the start of the object found by the latest search
bool oql_last_is_object_item();             // the item read last is an object item (not a value that looks like one)
bool oql_last_is_quoted_item();             // the item read last is a quoted token's text (not a comment)

// ---- amending (used by the checker and the object manager) ----
void oql_update_last_ch(const std::string& text, int& status);  // replaces the text of the item read last
void oql_update_last_cp(std::string& text, int& status);        // same, moving the text
// Inserts a new item after the item read last and makes it the item read last; text is moved.
void oql_store_insert_before_current(std::string& text, int& status);

// ---- name prefix ----
void oql_name_prefix_set(const std::string& prefix);   // prefix up to last non-blank; switched on
void oql_name_prefix_get(std::string& prefix);         // the prefix, or " " when off
bool oql_prefix_on_input();                            // a prefix is on
void oql_name_prefix_clear();                          // off, text freed
void prefix_to_rv_names(std::string& text, int& status);  // inserts the prefix after every "ref(" (any case)

// ---- diagnostics ----
std::vector<std::string> oql_store_items();  // every item text in stream order
std::string oql_store_dump();                // one line per item; an empty item as "EMPTY NODE !!!"
bool is_comment_item(const std::string& text);  // begins with "//", "/*" or "%&%" (see oql_last_is_quoted_item)

}  // namespace vexil::objio
