// core/temp_files.hpp — names of temporary files ("tmp_" + four digits) in the
// working folder, recorded with their folder (held open) and identity when
// made, so that they are found, recognised and deleted at the end of the run
// wherever the working folder is by then, and wherever their folder moved.
//
// Thread contract: the table of names is locked: safe from any thread.
#pragma once
#include <string>
#include <vector>

namespace vexil::core {

// With is_temporary: *is_temporary := is_t_file_name(name). Else with
// delete_all: deletes every recorded file this run created and empties the
// table. Else: a new name, whose file is created empty in the working folder
// (exclusively, so nothing existing is ever reused or overwritten; a name the
// run handed out in another folder is not handed out again, so a bare name
// stands for one file, and the name of the output the run is about to write,
// see own_file_avoid, is never taken). The name is the first free one from
// tmp_0000 up; its cost does not grow with the names taken: the search starts
// above the names the run holds or found taken by others (a name given back
// moves the start down to it) and looks once more from tmp_0000 before it
// says that none is free. The caller writes it with rule "UNKNOWN" or "OLD",
// through temp_file_path once the working folder may have changed. Returns 0,
// or 1 with errno when no file could be made under a free name (name then
// empty).
int get_t_file_name(std::string& name, bool delete_all, bool* is_temporary = nullptr);
// Actions delete-all and new name on the same table (used by the signal handler).
int get_t_file_name_external(std::string& name, bool delete_all);
// Why no temporary file could be made, for the errno a failed get_t_file_name
// (or make_temp_beside, core/file_replace.hpp) of this thread left: EEXIST,
// every name tmp_0000 to tmp_9999 is taken in the folder; a full table of the
// run's files; else the system's reason (own_file_error_text).
std::string t_file_name_error_text(int error);
// That errno says that no temporary name or no place for its record was free
// (not that the folder refused the file).
bool t_file_name_none_free(int error);
// Gives a name get_t_file_name handed out back before the end of the run: a
// unit still open on its file is closed, the file is removed while it is the
// run's (a file moved in goes back) and its record ends, so that a long run
// holds only the temporary files it still uses. 0, or 1 when name is no
// recorded temporary file (nothing is touched then).
int t_file_name_give_back(const std::string& name);
// Moves the file original onto the recorded temporary file name in one step
// with the record that puts it back under original at the end of the run (or
// at any signal that ends it) while that name is free. 0, or the system error
// number (EEXIST: name is not a recorded temporary file holding no moved file).
int temp_file_move_in(const std::string& original, const std::string& name);
// True when name (trailing blanks ignored) is a name get_t_file_name handed
// out in this run, whether or not its file is still the run's.
bool t_file_name_handed_out(const std::string& name);
// The recorded temporary file name now holds a new file of this run renamed
// over it: its identity is taken anew, so that the end of the run still
// deletes it. 0, or 1 when name is not a recorded temporary file or is missing.
int temp_file_renamed_over(const std::string& name);
// Query form: name, taken in the working folder of the moment (trailing
// blanks ignored), leads to a recorded file (the same folder, wherever it
// is now, and the same name in it): a file of the same bare name in another
// folder is none.
bool is_t_file_name(const std::string& name);
// The name that leads now to the recorded file of a name as get_t_file_name
// handed it out (or of a name that led to it): the bare name while its folder
// is the working folder, else its full path while that leads there, else a
// name through the folder the run holds open; any other name comes back
// trimmed. Valid until the working folder changes.
std::string temp_file_path(const std::string& name);
// A name of the recorded file that stays the same for the whole run (the
// full path it was made under), for comparing which file two names stand
// for; any other name comes back trimmed.
std::string temp_file_key(const std::string& name);
// An unnamed byte-stream file open for reading and writing on a free unit
// (its name is removed at once, so the file goes when the unit closes); 0, 1
// no free unit, 2 the open failed.
int open_scratch_file(int& unit);
// The names that lead now to the files handed out by get_t_file_name and not
// yet deleted (as temp_file_path gives them), in the order given.
std::vector<std::string> recorded_t_file_names();
// make_temp_beside (core/file_replace.hpp): the first free name "tmp_NNNN" in
// the folder of target, searched as get_t_file_name searches its names.
std::string temp_name_beside(const std::string& target, int& error);
// The questions the searches for new names (get_t_file_name,
// make_temp_beside) have put to folders so far, each an exclusive create or
// a look for a name's partial file: what a new name costs, counted.
long long t_file_name_questions();
// The name a file is written under until it is complete and renamed to name.
std::string partial_file_name(const std::string& name);

}  // namespace vexil::core
