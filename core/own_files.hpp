// core/own_files.hpp — the records of the run's own files: the temporary files
// handed out, the partial files written before they take their final names,
// the names they go back to, and the folders they are in. The normal end of
// the run, every signal that ends it and an exit from elsewhere remove them
// through these records, and nothing else of a folder is ever touched.
// Thread contract: every routine may be called on any thread; a change of a
// record and of its file is made with the handler's signals held back, so no
// signal comes between the two; own_files_remove_all is async-signal-safe.
#pragma once
#include <string>
#include <vector>

namespace vexil::core {

// The run's own files: one table serves the normal end of the run, every
// signal that ends it and an exit from elsewhere (a run-time library). A file
// is recorded by the folder it is made in, held open from then on, and its
// name in that folder, with the identity (device and inode) it has; it is
// found, renamed and deleted through that folder wherever the folder has moved
// since, and deleted only while that file stands there. A path given to these
// routines names a recorded file when it leads to the same folder (a relative
// one taken in the working folder of the moment) and name, or, when its folder
// cannot be looked at now, when it is the full path the file was made under.
// A folder is held while the table of held folders (a place for each record
// and each name to go back to, and 32 more) has a place and its descriptor
// leaves 16 below the limit of open files; the files of any other
// folder are recorded, found and deleted by the full path they were made
// under, so that a run is never refused for the folders it holds (those files
// are not found after their folder moved). A file whose full path cannot be
// formed (a working folder deeper than a path may be long, a full path of
// 4096 bytes or more) has its folder held whatever the limit says, and is
// refused when even that fails: a name is never taken in another folder later.
// A record ends when its file leaves the name (renamed, removed), so that no
// later file that takes the freed inode number passes for the run's. A record
// and its file appear, change and end together: no signal comes between the
// two.
//
// The full path under which a file of path is shown: a relative one taken in
// the working folder of the moment, "." and ".." resolved, trailing blanks
// dropped.
std::string own_file_path(const std::string& path);
// Creates path exclusively (write only, mode 0666 less the umask) and
// records it in the same step. temporary: a name get_t_file_name hands out
// (name: as handed out); else a file written under a name of its own until it
// takes its final name (a partial currents file, a file rewritten beside its
// target, the temporary file of an EDI file). The open descriptor, or -1 with
// errno (EMFILE: the table of the run's files is full, or no descriptor is
// left for the file or for the folder of a file without a full path; EEXIST
// also for the output about to be written).
int own_file_create(const std::string& path, bool temporary, const std::string& name = "");
// The errno a failed own_file_create (or own_folder_hold, own_file_move_in)
// of this thread left says that every place of a table of the run's was
// taken: of its files or of the folders it holds (an EMFILE that is no lack
// of descriptors), or of the names its files go back to (ENOSPC).
bool own_file_table_was_full(int error);
// Why a file of the run could not be made, for the errno a failed
// own_file_create (own_folder_hold, own_file_move_in) of this thread left: a
// full table is said as such, with its size; any other error (a real lack of descriptors too) as the
// system says it.
std::string own_file_error_text(int error);
// The output the run is about to write (a writer names it before it makes
// its temporary file beside it): no file of the run is made under that name
// (own_file_create refuses it with EEXIST), so that a temporary name never
// takes it. The next call names another; "" none.
void own_file_avoid(const std::string& path);
// Renames the recorded file from to to while it is the file made: the record
// of from ends, and a recorded to takes the identity of the file now there.
// 0, or the system error number (EEXIST: from is not the run's file any more).
int own_file_rename(const std::string& from, const std::string& to);
// Removes path while it is the run's recorded file, or moves it back under
// the name it was moved from (own_file_move_in), and ends its record. 0 done, 1
// not the run's file (left alone).
int own_file_remove(const std::string& path);
// The recorded path now holds another file of the run (renamed over it): the
// record takes its identity. 0, or 1 when path is not recorded or nothing
// stands there.
int own_file_renew(const std::string& path);
// Moves a file that is not the run's (from) over the recorded file to (one
// that holds no moved file), in one step with the record: the record takes
// the moved file's identity and the end of the run, or any signal that ends
// it, puts the file back under from (while that name is free) instead of
// deleting it. 0, or the system error number (EEXIST: to is not such a file
// of the run; ENOSPC: no more names to go back to).
int own_file_move_in(const std::string& from, const std::string& to);
struct OwnFileRecord {
  std::string path;     // the name that leads to it now (see own_folder_reach)
  std::string name;     // as handed out
  std::string restore;  // where it goes back at the end ("" deleted)
  std::string made;     // the full path it was made under (the path as given
                        // when it had none; its folder is held then)
  bool in_working_folder = false;  // made in the working folder of the moment
};
// The recorded temporary file that key leads to: a name as handed out, or
// the path (as own_temporary_files shows it) or full path it was made under;
// the first made wins. Looks only at the records of the same name. false none.
bool own_temporary_record(const std::string& key, OwnFileRecord& record);
// The name that leads now to the run's recorded file (temporary or partial)
// that path names (as own_temporary_files shows a path); "" none.
std::string own_file_recorded_name(const std::string& path);
// A folder by its identity; known false when it cannot be looked at.
struct FolderId {
  unsigned long long dev = 0, ino = 0;
  bool known = false;
};
FolderId own_folder_id(const std::string& dir);
// How the name leaf is in use by the run's records (bits): a file of the run
// stands under it in the folder, or it is a temporary name handed out in
// another folder (with the folder unknown, every such name counts so).
constexpr int kNameHeldHere = 1;
constexpr int kNameHandedOutElsewhere = 2;
int own_file_name_use(const std::string& leaf, const FolderId& folder);
// The lowest number NNNN of a name "tmp_NNNN" of the folder whose record
// ended since the last call for that folder, 10000 none (0 for a folder not
// known), so that a search for a free name can start above the names it
// knows taken and go down again when one is freed.
int own_files_take_freed_name(const FolderId& folder);
// The latest own_file_create of this thread was refused because its name is
// the output the run is about to write (own_file_avoid).
bool own_file_was_avoided();
// path names a recorded temporary file (not a partial one).
bool own_file_is_temporary(const std::string& path);
// The recorded temporary files, in the order made.
std::vector<OwnFileRecord> own_temporary_files();
// The folders of the run's files as the run holds them: a folder held open
// for the rest of the run, the folder of the file path (a relative one taken
// in the working folder of the moment); its index, or -1 with errno.
int own_folder_hold(const std::string& path);
// The folder need not be held for the rest of the run any more: it stays
// while a record names it. A folder of -1 is none.
void own_folder_release(int folder);
// The name that leads to the entry leaf of a held folder now: the bare name
// while the folder is the working folder, else full (the name it was made
// under) while that still leads there, else a name through the descriptor the
// run holds (/proc/self/fd/N/leaf). full for a folder not held.
std::string own_folder_reach(int folder, const std::string& full, const std::string& leaf);
// The held folder is the working folder of the moment.
bool own_folder_is_working(int folder);
// The full path the held folder has now, wherever it moved; "" unknown.
std::string own_folder_now(int folder);
// Records a file that exists already (made by other means) as a partial file.
void signal_note_partial_file(const std::string& path);
// Ends the record of path without touching the file.
void signal_forget_partial_file(const std::string& path);
// Ends the records whose file is gone or no longer the file recorded: every
// record without a birth time, and of those with one (which a later file of
// the freed inode number can never pass for) 16 in turn; a look-up of a name
// (own_file_is_temporary, own_file_recorded_name, own_file_name_use) ends a
// stale record of that name itself. The work does not grow with the records.
void signal_sync_temp_files();
// The looks at a file's identity the records have taken so far (what
// bringing them up to date costs, counted).
long long own_file_identity_looks();
// The number of recorded temporary files.
int signal_temp_file_count();

// The records of temporary files end (their files were deleted before).
void own_files_forget_temporaries();
// The run ends: no file of the run is made from now on, the files being made,
// renamed or removed on other threads are waited for (a bounded while), and
// every recorded file is moved back or deleted; async-signal-safe.
void own_files_remove_all();

}  // namespace vexil::core
