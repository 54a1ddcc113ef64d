// objman/om_browse.hpp — browse listings of the registry: objects by class,
// name prefix, ghosts, incomplete objects, references both ways, stored
// commands, foreign objects, numbers by name and names by number, and the
// objects of an object file ("listall"). Console runs get one message block
// sized to the message window; the front end gets answer data (132-byte text
// records and 8-byte reals) with chan_waiting_data set. The listings only read
// the registry.
//
// Main thread only (message blocks, thresholds and the answer sink are shared).
#pragma once
#include <string>

namespace vexil::objman {

void om_browse(const std::string& request, const std::string& arguments);
void om_browse_background(const std::string& request, const std::string& arguments);
void om_browse_refs(const std::string& word, const std::string& list_word);
void om_browse_refs_background(const std::string& word, const std::string& list_word);
void om_browse_foreign();
void om_browse_foreign_background();
void om_browse_name(const std::string& arguments);
void om_browse_number(const std::string& arguments);
void om_browse_function(const std::string& request, const std::string& arguments);
void om_browse_function_background(const std::string& request, const std::string& arguments);
void om_browse_function_refs(const std::string& name);
void om_browse_function_refs_bckgrnd(const std::string& name);
// Table parts: kind "O", "F", "OB_TO", "OB_FR", "FU_TO".
void om_browse_table_head(const std::string& kind, const std::string& name = "");
// With a status a listing row (prefix = number field), else a reference row.
void om_browse_table_line(const std::string& prefix, const std::string& name,
                          const std::string& cls, const std::string* status = nullptr);
void om_file_list(const std::string& file);

// ---- shared with the change listings and the file-access listings
std::string om_browse_number_field(int n);          // 5 characters, left-aligned
std::string om_browse_status_text(int n);           // "complete   (saved)" ...
void om_browse_close();                             // the blank "flush" line
// Answer data: a blank-padded 132-byte record, an 8-byte real; status 0 ok.
int om_answer_record(const std::string& text);
int om_answer_real(double value);
int om_answer_text(const std::string& text);        // exactly its own length

}  // namespace vexil::objman
