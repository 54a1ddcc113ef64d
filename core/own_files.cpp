// core/own_files.cpp — the records of the run's own files and the folders they are in.
#include "core/own_files.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/cps.hpp"
#include "core/signal_handling.hpp"

namespace vexil::core {
namespace {

// The folders the run's files were made in, each held open from the first
// file made there: a file is found through its folder (by the *at calls)
// wherever that folder has moved since, and the handler needs no path. A
// folder goes when no record names it any more and its place is wanted. A
// folder that finds no place, or whose descriptor would leave fewer than
// kSpareDescriptors below the limit of open files (for the files themselves,
// the writers' units, the command source), is not held: its files are
// recorded by the full path they are made under. A file whose full path
// cannot be formed (a working folder deeper than a path may be long, a path
// of kPathSize bytes or more) cannot be recorded that way: its folder is held
// whatever the spare descriptors say (the file needs a descriptor beside it
// anyway), and the file is refused when even that fails, so that a name is
// never taken later in another folder than its own.
constexpr std::size_t kPathSize = 4096;
constexpr std::size_t kLeafSize = 256;  // a folder entry's name and its end
// The places of the table of the run's files, and of the names those files
// go back to: one for each record, so a file moved in is never refused for
// its way back.
constexpr int kMaxOwnFiles = 1024;
constexpr int kMaxRestores = kMaxOwnFiles;
// Every record and every name to go back to names one folder at most, and
// the output-file summary holds a few: with a place for each, no folder is
// refused before the table of the run's files is full.
constexpr int kMaxFolders = kMaxOwnFiles + kMaxRestores + 32;
constexpr int kSpareDescriptors = 16;
struct HeldFolder {
  int fd;       // an O_PATH descriptor of the folder
  dev_t dev;
  ino_t ino;
  bool pinned;  // held for the whole run (the output-file summary's folder)
  bool used;
};
HeldFolder folders[kMaxFolders];

// The run's own files: folder, name in it and identity (device and inode,
// taken when the file is made or renewed), so that a file someone else put
// under the name, or a file of the same name in another folder, is never
// deleted. A slot is free, reserved (being filled, no file yet), busy (its
// file is being made, renamed or removed on another thread: the handler waits
// for it) or holds a file of a kind.
enum SlotState : int { kFree = 0, kReserved = 1, kBusy = 2, kTempFile = 3, kPartialFile = 4 };
struct OwnFile {
  char path[kPathSize];  // the full path it was made under (how it is shown);
                         // the path as given when it has none (full false)
  bool full;             // path is the full path: the file may be found by it
  char leaf[kLeafSize];  // its name in its folder
  int folder;            // index of its held folder; -1: reached by path
  dev_t folder_dev;      // the identity of its folder when it was made
  ino_t folder_ino;
  char name[16];     // a temporary file's name as handed out
  dev_t dev;
  ino_t ino;
  mode_t type;       // the kind of entry (a regular file, a link ...)
  // When the file came to be, where the file system keeps it: a later file
  // that takes the freed inode number never has the same, so such a record
  // is never taken for a file made after it, however late it is brought up
  // to date (see signal_sync_temp_files).
  bool has_birth;
  long long birth_sec;
  unsigned birth_nsec;
  int restore;       // index of the name it goes back to, -1 none
  unsigned long long order;  // when it was made
};
OwnFile own_files[kMaxOwnFiles];
std::atomic<int> own_state[kMaxOwnFiles];
// Names to move recorded files back to, each held by one slot (its index + 1; 0 free).
struct RestoreTarget {
  int folder;  // -1: reached by path
  char leaf[kLeafSize];
  char path[kPathSize];  // the full path
};
RestoreTarget restore_targets[kMaxRestores];
std::atomic<int> restore_owner[kMaxRestores];
unsigned long long next_order = 0;
std::mutex note_mutex;  // notes come from the main thread and the workers' writers
std::atomic<bool> ending{false};  // the run ends: no file of the run is made any more
// The latest own_file_create of this thread was refused because every place
// of the table was taken (its EMFILE is no lack of descriptors).
thread_local bool table_refused = false;
// The latest own_file_create of this thread was refused because its name is
// the output the run is about to write (its EEXIST says nothing of a file).
thread_local bool avoid_refused = false;
// The latest hold of a folder on this thread found every place of the table
// of held folders taken (its EMFILE is no lack of descriptors); the latest
// move of a file into the run's found no place for its name to go back to.
thread_local bool folders_refused = false;
thread_local bool restores_refused = false;

// The slots that are not free, by their name in their folder (under
// note_mutex): a name is looked up among the records that bear it, never
// through the whole table, so the cost of a look-up does not grow with the
// number of files the run keeps.
std::unordered_map<std::string, std::vector<int>> slots_by_leaf;
bool indexed[kMaxOwnFiles];

// The lowest number of a "tmp_NNNN" name whose record ended since the search
// for new names in that folder (by identity) last asked (under note_mutex).
std::map<std::pair<unsigned long long, unsigned long long>, int> freed_names;

void copy_text(char* target, size_t size, const std::string& text) {
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  memcpy(target, text.data(), n);
  target[n] = '\0';
  while (n > 0 && target[n - 1] == ' ') target[--n] = '\0';
}

// A recorded name is reached through its held folder by its name there, or,
// where the folder is not held, by its full path (from the working folder).
int folder_fd(int folder) { return folder >= 0 ? folders[folder].fd : AT_FDCWD; }
const char* entry_name(const OwnFile& f) { return f.folder >= 0 ? f.leaf : f.path; }
const char* entry_name(const RestoreTarget& t) { return t.folder >= 0 ? t.leaf : t.path; }

// The identity of an entry (a descriptor's file with an empty name and
// AT_EMPTY_PATH); false when it cannot be had. Async-signal-safe.
std::atomic<long long> identity_looks{0};

bool identity_of(int dir, const char* name, int flags, struct statx& st) {
  identity_looks.fetch_add(1, std::memory_order_relaxed);
  return ::statx(dir, name, flags | AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME, &st) == 0 &&
         (st.stx_mask & (STATX_TYPE | STATX_INO)) == (STATX_TYPE | STATX_INO);
}

dev_t device_of(const struct statx& st) { return makedev(st.stx_dev_major, st.stx_dev_minor); }

// The record takes the identity st.
void set_identity(OwnFile& f, const struct statx& st) {
  f.dev = device_of(st);
  f.ino = st.stx_ino;
  f.type = st.stx_mode & S_IFMT;
  f.has_birth = (st.stx_mask & STATX_BTIME) != 0;
  f.birth_sec = f.has_birth ? st.stx_btime.tv_sec : 0;
  f.birth_nsec = f.has_birth ? st.stx_btime.tv_nsec : 0;
}

// True when the slot's name in its folder still holds the file recorded
// (links are not followed). The kind of entry counts too: a link or a pipe put
// under the name may get the freed inode number of the run's file at once.
bool still_ours(const OwnFile& f) {
  struct statx st {};
  if (!identity_of(folder_fd(f.folder), entry_name(f), 0, st)) return false;
  if (device_of(st) != f.dev || st.stx_ino != f.ino || (st.stx_mode & S_IFMT) != f.type) return false;
  return !f.has_birth || ((st.stx_mask & STATX_BTIME) != 0 && st.stx_btime.tv_sec == f.birth_sec &&
                          st.stx_btime.tv_nsec == f.birth_nsec);
}

// Moves the file name of folder dir back to the name of target, or deletes it
// when that name is taken; async-signal-safe. A hard link never replaces a
// newer file of the name; where links are not possible the free name is
// checked just before the rename.
void put_back_or_delete(int dir, const char* name, const RestoreTarget* target) {
  if (target != nullptr) {
    const int to = folder_fd(target->folder);
    const char* back = entry_name(*target);
    if (::linkat(dir, name, to, back, 0) == 0) {
      ::unlinkat(dir, name, 0);
      return;
    }
    struct stat st {};
    if (errno != EEXIST && ::fstatat(to, back, &st, AT_SYMLINK_NOFOLLOW) != 0 &&
        ::renameat(dir, name, to, back) == 0)
      return;
  }
  ::unlinkat(dir, name, 0);
}

// Deletes (or moves back) the file of a slot while it is the file recorded.
void finish_slot(int i) {
  const OwnFile& f = own_files[i];
  if (!still_ours(f)) return;
  put_back_or_delete(folder_fd(f.folder), entry_name(f), f.restore >= 0 ? &restore_targets[f.restore] : nullptr);
}

}  // namespace

void own_files_remove_all() {
  ending.store(true);
  for (int i = 0; i < kMaxOwnFiles; ++i) {
    for (int wait = 0; wait < 2000 && own_state[i].load() == kBusy; ++wait) {
      struct timespec t {0, 1000000};
      nanosleep(&t, nullptr);
    }
  }
  for (int i = 0; i < kMaxOwnFiles; ++i) {
    const int state = own_state[i].load();
    if (state == kTempFile || state == kPartialFile) finish_slot(i);
  }
}

std::string own_file_path(const std::string& path) {
  const std::string p = trim_right(path);
  if (p.empty()) return p;
  if (p.front() == '/') return std::filesystem::path(p).lexically_normal().string();
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return p;
  return (std::filesystem::path(cwd) / p).lexically_normal().string();
}

namespace {

// own_file_path gave a full path by which a file may be recorded: one taken
// from the root, and short enough for the table (and the system).
bool is_full_path(const std::string& full) { return !full.empty() && full[0] == '/' && full.size() < kPathSize; }

// Splits a path (trailing blanks dropped) into its folder ("." for none) and
// its name in that folder; false when it names no entry of a folder (no name,
// or a name longer than a folder entry may have).
bool split_path(const std::string& path, std::string& dir, std::string& leaf) {
  const std::string p = trim_right(path);
  const std::size_t slash = p.rfind('/');
  if (slash == std::string::npos) {
    dir = ".";
    leaf = p;
  } else {
    dir = slash == 0 ? std::string("/") : p.substr(0, slash);
    leaf = p.substr(slash + 1);
  }
  return !leaf.empty() && leaf.size() < kLeafSize;
}

bool is_folder(const HeldFolder& h, const struct stat& st) {
  return h.used && h.dev == st.st_dev && h.ino == st.st_ino;
}

// Under note_mutex: the held folder of identity st, -1 none.
int held_folder(const struct stat& st) {
  for (int k = 0; k < kMaxFolders; ++k)
    if (is_folder(folders[k], st)) return k;
  return -1;
}

// Under note_mutex: a slot that is not free, or a way back, names the folder.
bool folder_named(int k) {
  for (int i = 0; i < kMaxOwnFiles; ++i)
    if (own_state[i].load() != kFree && own_files[i].folder == k) return true;
  for (int r = 0; r < kMaxRestores; ++r)
    if (restore_owner[r].load() != 0 && restore_targets[r].folder == k) return true;
  return false;
}

// The descriptor fd leaves kSpareDescriptors below the limit of open files.
bool leaves_spare_descriptors(int fd) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
  return static_cast<rlim_t>(fd) + kSpareDescriptors < limit.rlim_cur;
}

// Under note_mutex: the held folders that no record names and that are not
// held for the rest of the run are let go (their descriptors closed); false
// when there was none.
bool give_back_unnamed_folders() {
  bool any = false;
  for (int i = 0; i < kMaxFolders; ++i) {
    if (!folders[i].used || folders[i].pinned || folder_named(i)) continue;
    ::close(folders[i].fd);
    folders[i].used = false;
    any = true;
  }
  return any;
}

// Under note_mutex: the index of the held folder dir, held from now on when it
// was not (a folder no record names any more gives up its place when none is
// free); -1 with errno when it cannot be opened, and EMFILE when no place is
// free or its descriptor would leave too few (see kSpareDescriptors; not
// asked when must: a folder whose files cannot be recorded by a full path).
int hold_folder(const std::string& dir, bool must = false) {
  struct stat st {};
  // A folder held already is found by its identity: it costs no descriptor,
  // also when none is left.
  if (::stat(dir.c_str(), &st) == 0) {
    const int k = held_folder(st);
    if (k >= 0) return k;
  }
  int fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == EMFILE && must && give_back_unnamed_folders())
    fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  // The name led elsewhere meanwhile, to a folder held already.
  int k = held_folder(st);
  if (k >= 0) {
    ::close(fd);
    return k;
  }
  if (!leaves_spare_descriptors(fd)) {
    if (!must) {
      ::close(fd);
      errno = EMFILE;
      return -1;
    }
    // Held beyond the spare descriptors: the folders no record names any
    // more give theirs back, so that one folder after another can be held so.
    give_back_unnamed_folders();
  }
  for (int pass = 0; pass < 2 && k < 0; ++pass) {
    for (int i = 0; i < kMaxFolders; ++i) {
      if (folders[i].used) {
        if (pass == 0 || folders[i].pinned || folder_named(i)) continue;
        ::close(folders[i].fd);
        folders[i].used = false;
      }
      k = i;
      break;
    }
  }
  if (k < 0) {
    ::close(fd);
    folders_refused = true;
    errno = EMFILE;
    return -1;
  }
  folders[k] = HeldFolder{fd, st.st_dev, st.st_ino, false, true};
  return k;
}

// Under note_mutex: the recorded slot of path, a file of the same held folder
// (by identity, wherever that folder is now) and name. A path whose folder
// cannot be looked at now (moved away, a folder above it closed) is taken as
// the full path a file was made under, and so is every path for a file whose
// folder is not held. -1 none.
std::vector<int> slots_named(const std::string& leaf);

int slot_of(const std::string& path) {
  std::string dir, leaf;
  if (!split_path(path, dir, leaf)) return -1;
  struct stat st {};
  const bool reachable = ::stat(dir.c_str(), &st) == 0;
  const int folder = reachable ? held_folder(st) : -1;
  // A record found by its full path bears the last name of that path, which
  // is leaf unless the path ends in "." or "..".
  std::string full, full_leaf = leaf;
  if (leaf == "." || leaf == "..") {
    full = own_file_path(path);
    full_leaf = full.substr(full.rfind('/') + 1);
  }
  std::vector<int> candidates = slots_named(leaf);
  if (full_leaf != leaf) {
    const std::vector<int> more = slots_named(full_leaf);
    candidates.insert(candidates.end(), more.begin(), more.end());
    std::sort(candidates.begin(), candidates.end());
  }
  for (const int i : candidates) {
    const int state = own_state[i].load();
    if (state != kTempFile && state != kPartialFile) continue;
    const OwnFile& f = own_files[i];
    if (reachable && f.folder >= 0) {
      if (f.folder == folder && leaf == f.leaf) return i;
      continue;
    }
    if (!f.full) continue;  // found through its folder only
    if (full.empty()) full = own_file_path(path);
    if (full == f.path) return i;
  }
  return -1;
}

// The name through the descriptor of a folder the run holds: it leads there
// whatever the folder is called now.
std::string descriptor_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Under note_mutex: the name that leads to the entry leaf of a held folder
// now: the bare name while the folder is the working folder (which moves with
// the folder; here: the working folder's identity, nullptr when unknown),
// else full while it still leads to the folder, else a name through the held
// descriptor.
std::string reach(int k, const char* full, const char* leaf, const struct stat* here) {
  const HeldFolder& h = folders[k];
  if (here != nullptr && is_folder(h, *here)) return leaf;
  std::string dir, name;
  struct stat st {};
  if (full[0] == '/' && split_path(full, dir, name) && name == leaf && ::stat(dir.c_str(), &st) == 0 &&
      is_folder(h, st))
    return full;
  return descriptor_path(h.fd) + "/" + leaf;
}

// The working folder's identity into st; nullptr when it cannot be had.
const struct stat* working_folder(struct stat& st) { return ::stat(".", &st) == 0 ? &st : nullptr; }

// Under note_mutex: the slot takes the identity of what stands under its name;
// false when nothing does.
bool take_identity(int i) {
  struct statx st {};
  if (!identity_of(folder_fd(own_files[i].folder), entry_name(own_files[i]), 0, st)) return false;
  set_identity(own_files[i], st);
  return true;
}

// Under note_mutex: the slot's file has no way back any more; its name to go
// back to is free again.
void drop_restore(int i) {
  const int r = own_files[i].restore;
  own_files[i].restore = -1;
  if (r >= 0) restore_owner[r].store(0);
}

// The number of a "tmp_NNNN" name, -1 for any other name.
int temp_name_number(const char* leaf) {
  if (std::strncmp(leaf, "tmp_", 4) != 0 || std::strlen(leaf) != 8) return -1;
  int n = 0;
  for (int k = 4; k < 8; ++k) {
    if (leaf[k] < '0' || leaf[k] > '9') return -1;
    n = n * 10 + (leaf[k] - '0');
  }
  return n;
}

// Under note_mutex: the slot is found by its name from now on.
void index_slot(int i) {
  slots_by_leaf[own_files[i].leaf].push_back(i);
  indexed[i] = true;
}

// Under note_mutex: the slot's name is no record's any more; a freed
// "tmp_NNNN" name is told to the search for new names in its folder.
void unindex_slot(int i) {
  if (!indexed[i]) return;
  indexed[i] = false;
  const auto it = slots_by_leaf.find(own_files[i].leaf);
  if (it != slots_by_leaf.end()) {
    std::vector<int>& v = it->second;
    v.erase(std::remove(v.begin(), v.end(), i), v.end());
    if (v.empty()) slots_by_leaf.erase(it);
  }
  // Only a name whose file the run made is freed (not one whose exclusive
  // create found it taken).
  const int n = own_files[i].ino != 0 ? temp_name_number(own_files[i].leaf) : -1;
  if (n < 0) return;
  const auto key = std::make_pair(static_cast<unsigned long long>(own_files[i].folder_dev),
                                  static_cast<unsigned long long>(own_files[i].folder_ino));
  const auto [at, added] = freed_names.emplace(key, n);
  if (!added && n < at->second) at->second = n;
}

// Under note_mutex: the slots that bear the name leaf, lowest first.
std::vector<int> slots_named(const std::string& leaf) {
  const auto it = slots_by_leaf.find(leaf);
  if (it == slots_by_leaf.end()) return {};
  std::vector<int> v = it->second;
  std::sort(v.begin(), v.end());
  return v;
}

// Under note_mutex: frees a slot and the name it goes back to.
void free_slot(int i) {
  drop_restore(i);
  unindex_slot(i);
  own_state[i].store(kFree);
}

// Under note_mutex: frees the slots whose file is gone or no longer the one recorded.
void sweep_stale_slots() {
  for (int i = 0; i < kMaxOwnFiles; ++i) {
    const int state = own_state[i].load();
    if (state != kTempFile && state != kPartialFile) continue;
    if (!still_ours(own_files[i])) free_slot(i);
  }
}

// Under note_mutex: the records brought up to date after a command. A record
// with a birth time cannot be taken for a later file, so those are looked at
// kSweepTurn at a time, in turns, and a look-up of a name looks at its record
// itself (slot_verified); a record without one is looked at every time. So
// the work after a command does not grow with the files the run keeps.
constexpr int kSweepTurn = 16;
int sweep_next = 0;
void sweep_some_slots() {
  int looked = 0;
  const int first = sweep_next;
  for (int n = 0; n < kMaxOwnFiles; ++n) {
    const int i = (first + n) % kMaxOwnFiles;
    const int state = own_state[i].load();
    if (state != kTempFile && state != kPartialFile) continue;
    if (own_files[i].has_birth) {
      if (looked == kSweepTurn) continue;
      ++looked;
      sweep_next = (i + 1) % kMaxOwnFiles;
    }
    if (!still_ours(own_files[i])) free_slot(i);
  }
}

// Under note_mutex: slot, or -1 when its record's file is gone or is no
// longer the one recorded (the record ends then).
int slot_verified(int slot) {
  if (slot < 0) return -1;
  const int state = own_state[slot].load();
  if ((state == kTempFile || state == kPartialFile) && !still_ours(own_files[slot])) {
    free_slot(slot);
    return -1;
  }
  return slot;
}

// Under note_mutex: a free slot reserved for the entry leaf of the folder dir,
// held (folder) or not (-1) (stale slots freed when none is free), -1 when
// the table is full. shown: the full path (full), else the path as given.
int reserve_slot(const std::string& shown, bool full, const std::string& name, int folder, const std::string& dir,
                 const std::string& leaf) {
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) sweep_stale_slots();
    for (int i = 0; i < kMaxOwnFiles; ++i) {
      if (own_state[i].load() != kFree) continue;
      own_state[i].store(kReserved);
      copy_text(own_files[i].path, kPathSize, shown);
      own_files[i].full = full;
      copy_text(own_files[i].leaf, kLeafSize, leaf);
      own_files[i].folder = folder;
      struct stat st {};
      if (folder >= 0) {
        st.st_dev = folders[folder].dev;
        st.st_ino = folders[folder].ino;
      } else if (::stat(dir.c_str(), &st) != 0) {
        st = {};
      }
      own_files[i].folder_dev = st.st_dev;
      own_files[i].folder_ino = st.st_ino;
      copy_text(own_files[i].name, sizeof own_files[i].name, name);
      own_files[i].dev = 0;
      own_files[i].ino = 0;
      own_files[i].type = 0;
      own_files[i].has_birth = false;
      own_files[i].restore = -1;
      own_files[i].order = next_order++;
      index_slot(i);
      return i;
    }
  }
  return -1;
}

// Under note_mutex: the slot's file, which has no way back yet, goes back
// under the entry leaf of the held folder (full: its full path, by which a
// folder not held is reached) at the end; false when no name to go back to is
// free.
bool set_restore(int i, int folder, const std::string& leaf, const std::string& full) {
  for (int r = 0; r < kMaxRestores; ++r) {
    int free_owner = 0;
    if (!restore_owner[r].compare_exchange_strong(free_owner, i + 1)) continue;
    restore_targets[r].folder = folder;
    copy_text(restore_targets[r].leaf, kLeafSize, leaf);
    copy_text(restore_targets[r].path, kPathSize, full);
    own_files[i].restore = r;
    return true;
  }
  return false;
}

// The output the run is about to write, by its folder's identity and its name
// there (under note_mutex): no file of the run is made under it.
struct AvoidedName {
  bool set = false;
  dev_t dev = 0;
  ino_t ino = 0;
  std::string leaf;
};
AvoidedName avoided_name;

// Under note_mutex: the entry leaf of the folder dir is the avoided name.
bool avoided(const std::string& dir, const std::string& leaf) {
  if (!avoided_name.set || leaf != avoided_name.leaf) return false;
  struct stat st {};
  return ::stat(dir.c_str(), &st) == 0 && st.st_dev == avoided_name.dev && st.st_ino == avoided_name.ino;
}

}  // namespace

void own_file_avoid(const std::string& path) {
  std::string dir, leaf;
  struct stat st {};
  const bool named = split_path(path, dir, leaf) && ::stat(dir.c_str(), &st) == 0;
  std::lock_guard<std::mutex> lock(note_mutex);
  avoided_name.set = named;
  avoided_name.dev = st.st_dev;
  avoided_name.ino = st.st_ino;
  avoided_name.leaf = named ? leaf : std::string();
}

int own_file_create(const std::string& path, bool temporary, const std::string& name) {
  table_refused = false;
  avoid_refused = false;
  folders_refused = false;
  const std::string full = own_file_path(path);
  std::string dir, leaf;
  if (full.empty() || !split_path(path, dir, leaf)) {
    errno = !full.empty() && leaf.empty() ? EISDIR : ENAMETOOLONG;
    return -1;
  }
  const bool by_path = is_full_path(full);
  const HeldSignals held;
  int slot = -1;
  {
    std::lock_guard<std::mutex> lock(note_mutex);
    if (avoided(dir, leaf)) {
      avoid_refused = true;
      errno = EEXIST;
      return -1;
    }
    // A folder that cannot be held (no place, no descriptor to spare) leaves
    // its file recorded by its full path; a file without one is refused.
    const int folder = hold_folder(dir, !by_path);
    if (folder < 0 && (!by_path || (errno != EMFILE && errno != ENFILE))) return -1;
    slot = reserve_slot(by_path ? full : trim_right(path), by_path, name, folder, dir, leaf);
    if (slot >= 0) own_state[slot].store(kBusy);
  }
  if (slot < 0) {
    table_refused = true;
    errno = EMFILE;
    return -1;
  }
  // Seen after the slot turned busy: either the handler waits for this slot,
  // or this thread knows that the run ends and makes nothing.
  if (ending.load()) {
    std::lock_guard<std::mutex> lock(note_mutex);
    free_slot(slot);
    errno = EINTR;
    return -1;
  }
  // Made in the folder just held, whatever its name is by now.
  const int fd = ::openat(folder_fd(own_files[slot].folder), entry_name(own_files[slot]),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  const int error = errno;
  struct statx st {};
  if (fd >= 0 && identity_of(fd, "", AT_EMPTY_PATH, st)) {
    set_identity(own_files[slot], st);
    own_state[slot].store(temporary ? kTempFile : kPartialFile);
  } else {
    std::lock_guard<std::mutex> lock(note_mutex);
    free_slot(slot);
  }
  errno = error;
  return fd;
}

int own_file_rename(const std::string& from, const std::string& to) {
  const std::string target = trim_right(to);
  const HeldSignals held;
  int s1 = -1, s2 = -1, kind1 = kFree, kind2 = kFree;
  {
    std::lock_guard<std::mutex> lock(note_mutex);
    s1 = slot_of(from);
    if (s1 < 0 || !still_ours(own_files[s1])) return EEXIST;
    s2 = slot_of(target);
    if (s2 == s1) return EEXIST;
    kind1 = own_state[s1].load();
    own_state[s1].store(kBusy);
    if (s2 >= 0) {
      kind2 = own_state[s2].load();
      own_state[s2].store(kBusy);
    }
  }
  // A recorded target is reached through its folder; any other name is taken
  // in the folder the run works in.
  const OwnFile& a = own_files[s1];
  const int moved = s2 >= 0 ? ::renameat(folder_fd(a.folder), entry_name(a), folder_fd(own_files[s2].folder),
                                         entry_name(own_files[s2]))
                            : ::renameat(folder_fd(a.folder), entry_name(a), AT_FDCWD, target.c_str());
  const int rc = moved == 0 ? 0 : errno;
  std::lock_guard<std::mutex> lock(note_mutex);
  if (rc == 0) {
    free_slot(s1);
    if (s2 >= 0) {
      if (take_identity(s2)) own_state[s2].store(kind2);
      else free_slot(s2);
    }
  } else {
    own_state[s1].store(kind1);
    if (s2 >= 0) own_state[s2].store(kind2);
  }
  return rc;
}

int own_file_remove(const std::string& path) {
  const HeldSignals held;
  int slot = -1;
  {
    std::lock_guard<std::mutex> lock(note_mutex);
    slot = slot_of(path);
    if (slot < 0) return 1;
    own_state[slot].store(kBusy);
  }
  const bool ours = still_ours(own_files[slot]);
  if (ours) finish_slot(slot);
  std::lock_guard<std::mutex> lock(note_mutex);
  free_slot(slot);
  return ours ? 0 : 1;
}

int own_file_renew(const std::string& path) {
  const HeldSignals held;
  std::lock_guard<std::mutex> lock(note_mutex);
  const int slot = slot_of(path);
  if (slot < 0) return 1;
  const int kind = own_state[slot].load();
  own_state[slot].store(kBusy);
  if (!take_identity(slot)) {
    free_slot(slot);
    return 1;
  }
  own_state[slot].store(kind);
  return 0;
}

int own_file_move_in(const std::string& from, const std::string& to) {
  restores_refused = false;
  const std::string source = own_file_path(from);
  std::string dir, leaf;
  if (source.empty() || !split_path(from, dir, leaf)) return ENAMETOOLONG;
  const bool by_path = is_full_path(source);
  const HeldSignals held;
  int slot = -1, kind = kFree, folder = -1;
  {
    std::lock_guard<std::mutex> lock(note_mutex);
    slot = slot_of(to);
    if (slot < 0 || own_files[slot].restore >= 0 || !still_ours(own_files[slot])) return EEXIST;
    // The name to go back to is kept by its full path, or, without one,
    // through its folder held whatever the spare descriptors say.
    folder = hold_folder(dir, !by_path);
    if (folder < 0 && (!by_path || (errno != EMFILE && errno != ENFILE))) return errno != 0 ? errno : EIO;
    // The way back is kept before the file moves: it never stands under the
    // run's name without it.
    if (!set_restore(slot, folder, leaf, source)) {
      restores_refused = true;
      return ENOSPC;
    }
    kind = own_state[slot].load();
    own_state[slot].store(kBusy);
  }
  // While the slot is busy, a handler on another thread waits for it; the
  // signals from outside wait on this thread.
  const OwnFile& f = own_files[slot];
  const int moved =
      ::renameat(folder_fd(folder), folder >= 0 ? leaf.c_str() : source.c_str(), folder_fd(f.folder), entry_name(f));
  const int rc = moved == 0 ? 0 : errno;
  std::lock_guard<std::mutex> lock(note_mutex);
  if (rc != 0) {
    // The file the run made stays, to be deleted as before.
    drop_restore(slot);
    own_state[slot].store(kind);
  } else if (take_identity(slot)) {
    own_state[slot].store(kind);
  } else {
    free_slot(slot);
  }
  return rc;
}

bool own_file_table_was_full(int error) {
  return (error == EMFILE && (table_refused || folders_refused)) || (error == ENOSPC && restores_refused);
}

std::string own_file_error_text(int error) {
  if (error == EMFILE && table_refused)
    return "The table of the run's own files is full (" + std::to_string(kMaxOwnFiles) +
           " files): no more files of the run can be made";
  if (error == EMFILE && folders_refused)
    return "The table of the folders the run holds is full (" + std::to_string(kMaxFolders) +
           " folders): no more folders of the run's files can be held";
  if (error == ENOSPC && restores_refused)
    return "The table of the names the run's files go back to is full (" + std::to_string(kMaxRestores) +
           " names): no more files can be moved in";
  return ::strerror(error);
}

namespace {

// Under note_mutex: the record of slot i as shown from the working folder of
// identity here (nullptr unknown).
OwnFileRecord record_of(int i, const struct stat* here) {
  const OwnFile& f = own_files[i];
  OwnFileRecord r;
  r.in_working_folder = here != nullptr && f.folder_dev == here->st_dev && f.folder_ino == here->st_ino;
  if (f.folder >= 0) r.path = reach(f.folder, f.path, f.leaf, here);
  else r.path = r.in_working_folder ? f.leaf : f.path;
  r.name = f.name;
  if (f.restore >= 0) {
    const RestoreTarget& t = restore_targets[f.restore];
    r.restore = t.folder >= 0 ? reach(t.folder, "", t.leaf, here) : t.path;
  }
  r.made = f.path;
  return r;
}

// The last name of a path (trailing blanks dropped).
std::string last_name(const std::string& path) {
  const std::string p = trim_right(path);
  const std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

std::vector<OwnFileRecord> own_temporary_files() {
  std::vector<std::pair<unsigned long long, OwnFileRecord>> found;
  {
    std::lock_guard<std::mutex> lock(note_mutex);
    struct stat st {};
    const struct stat* here = working_folder(st);
    for (int i = 0; i < kMaxOwnFiles; ++i)
      if (own_state[i].load() == kTempFile) found.push_back({own_files[i].order, record_of(i, here)});
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<OwnFileRecord> records;
  for (auto& f : found) records.push_back(std::move(f.second));
  return records;
}

bool own_temporary_record(const std::string& key, OwnFileRecord& record) {
  if (key.empty()) return false;
  std::lock_guard<std::mutex> lock(note_mutex);
  // Every name that leads to a record (as handed out, a full path, a name
  // through a held folder) ends in the record's name in its folder.
  std::vector<int> slots = slots_named(last_name(key));
  std::sort(slots.begin(), slots.end(), [](int a, int b) { return own_files[a].order < own_files[b].order; });
  slots.erase(std::remove_if(slots.begin(), slots.end(), [](int i) { return own_state[i].load() != kTempFile; }),
              slots.end());
  for (const int i : slots) {
    if (key == own_files[i].name) {
      struct stat st {};
      record = record_of(i, working_folder(st));
      return true;
    }
  }
  struct stat st {};
  const struct stat* here = slots.empty() ? nullptr : working_folder(st);
  for (const int i : slots) {
    OwnFileRecord r = record_of(i, here);
    if (r.path == key || r.made == key) {
      record = std::move(r);
      return true;
    }
  }
  return false;
}

std::string own_file_recorded_name(const std::string& path) {
  const HeldSignals held;
  std::lock_guard<std::mutex> lock(note_mutex);
  const int slot = slot_verified(slot_of(path));
  if (slot < 0) return std::string();
  struct stat st {};
  return record_of(slot, working_folder(st)).path;
}

FolderId own_folder_id(const std::string& dir) {
  struct stat st {};
  FolderId id;
  if (::stat(dir.empty() ? "." : dir.c_str(), &st) != 0) return id;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.known = true;
  return id;
}

int own_file_name_use(const std::string& leaf, const FolderId& folder) {
  const HeldSignals held;
  std::lock_guard<std::mutex> lock(note_mutex);
  int use = 0;
  for (const int i : slots_named(leaf)) {
    const int state = own_state[i].load();
    if (state == kFree) continue;
    const OwnFile& f = own_files[i];
    const bool here = folder.known && f.folder_dev == folder.dev && f.folder_ino == folder.ino;
    // A file of the run that went otherwise leaves its name free.
    if (here && slot_verified(i) < 0) continue;
    if (here) use |= kNameHeldHere;
    else if (state == kTempFile && leaf == f.name) use |= kNameHandedOutElsewhere;
  }
  return use;
}

int own_files_take_freed_name(const FolderId& folder) {
  if (!folder.known) return 0;
  std::lock_guard<std::mutex> lock(note_mutex);
  const auto it = freed_names.find({folder.dev, folder.ino});
  if (it == freed_names.end()) return 10000;
  const int n = it->second;
  freed_names.erase(it);
  return n;
}

bool own_file_was_avoided() { return avoid_refused; }

long long own_file_identity_looks() { return identity_looks.load(std::memory_order_relaxed); }

bool own_file_is_temporary(const std::string& path) {
  const HeldSignals held;
  std::lock_guard<std::mutex> lock(note_mutex);
  const int slot = slot_verified(slot_of(path));
  return slot >= 0 && own_state[slot].load() == kTempFile;
}

int own_folder_hold(const std::string& path) {
  std::string dir, leaf;
  if (!split_path(path, dir, leaf)) {
    errno = ENOENT;
    return -1;
  }
  // A folder without a full path that leads there is held whatever the
  // spare descriptors say: it cannot be reached by its path later.
  const bool by_path = is_full_path(own_file_path(path));
  const HeldSignals held;
  std::lock_guard<std::mutex> lock(note_mutex);
  folders_refused = false;
  const int k = hold_folder(dir, !by_path);
  if (k >= 0) folders[k].pinned = true;
  return k;
}

void own_folder_release(int folder) {
  std::lock_guard<std::mutex> lock(note_mutex);
  if (folder >= 0 && folder < kMaxFolders) folders[folder].pinned = false;
}

std::string own_folder_reach(int folder, const std::string& full, const std::string& leaf) {
  std::lock_guard<std::mutex> lock(note_mutex);
  if (folder < 0 || folder >= kMaxFolders || !folders[folder].used) return full;
  struct stat st {};
  return reach(folder, full.c_str(), leaf.c_str(), working_folder(st));
}

bool own_folder_is_working(int folder) {
  std::lock_guard<std::mutex> lock(note_mutex);
  struct stat st {};
  const struct stat* here = working_folder(st);
  return folder >= 0 && folder < kMaxFolders && here != nullptr && is_folder(folders[folder], *here);
}

std::string own_folder_now(int folder) {
  int fd = -1;
  {
    std::lock_guard<std::mutex> lock(note_mutex);
    if (folder < 0 || folder >= kMaxFolders || !folders[folder].used) return std::string();
    fd = folders[folder].fd;
  }
  char target[kPathSize];
  const std::string link = descriptor_path(fd);
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
  // A path that fills the buffer may be cut: unknown.
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof target) || target[0] != '/') return std::string();
  return std::string(target, static_cast<std::size_t>(n));
}

void signal_note_partial_file(const std::string& path) {
  const std::string full = own_file_path(path);
  std::string dir, leaf;
  if (full.empty() || !split_path(path, dir, leaf)) return;
  const bool by_path = is_full_path(full);
  const HeldSignals held;
  std::lock_guard<std::mutex> lock(note_mutex);
  int slot = slot_of(path);
  if (slot >= 0) {
    own_state[slot].store(kBusy);
  } else {
    const int folder = hold_folder(dir, !by_path);
    if (folder < 0 && (!by_path || (errno != EMFILE && errno != ENFILE))) return;
    slot = reserve_slot(by_path ? full : trim_right(path), by_path, "", folder, dir, leaf);
    if (slot < 0) return;
  }
  if (take_identity(slot)) own_state[slot].store(kPartialFile);
  else free_slot(slot);
}

void signal_forget_partial_file(const std::string& path) {
  const HeldSignals held;
  std::lock_guard<std::mutex> lock(note_mutex);
  const int slot = slot_of(path);
  if (slot >= 0) free_slot(slot);
}

void own_files_forget_temporaries() {
  const HeldSignals held;
  std::lock_guard<std::mutex> lock(note_mutex);
  for (int i = 0; i < kMaxOwnFiles; ++i)
    if (own_state[i].load() == kTempFile) free_slot(i);
}

void signal_sync_temp_files() {
  const HeldSignals held;
  std::lock_guard<std::mutex> lock(note_mutex);
  sweep_some_slots();
}

int signal_temp_file_count() {
  int n = 0;
  for (int i = 0; i < kMaxOwnFiles; ++i)
    if (own_state[i].load(std::memory_order_acquire) == kTempFile) ++n;
  return n;
}

}  // namespace vexil::core
