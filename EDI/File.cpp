// EDI/File.cpp — entries, folders, files, the file list and the status texts.
#include "EDI/File.hpp"

#include <ctime>

#include "EDI/IOGeneric.hpp"
#include "EDI/Variable.hpp"
#include "core/clock.hpp"

namespace EDI {

// ---- FolderEntry ----

FolderEntry::~FolderEntry() {
  // An entry that was never registered has no file_, and ~File clears its own before this
  // destructor runs, so neither reaches the table.
  if (file_ && file_ != this) file_->drop_id_entry(this);
}

std::unique_ptr<FolderEntry>* FolderEntry::can_create(Folder* folder, const std::string& name) {
  if (!folder) return nullptr;
  // Map nodes stay in place, so the slot pointer survives later insertions under other names.
  return &folder->entries[name];
}

void FolderEntry::after_create(FolderEntry* parent, std::unique_ptr<FolderEntry>* slot) {
  file_ = parent->file_;
  // The id is the table size before the push, so all_[id_] is this entry. A File passes itself as
  // parent with no slot and so takes id 0.
  id_ = file_->all_.size();
  file_->all_.push_back(this);
  // From here on the folder's map owns the entry.
  if (slot) slot->reset(this);
}

template <class E>
E* FolderEntry::do_create(Folder* folder, const std::string& name) {
  if (!folder || !folder->file_) return nullptr;
  // The next id equals the table size, so 0xFFFFF is still handed out and 0x100000 is refused.
  if (folder->file_->all_.size() > File::max_entry_id) return nullptr;
  // The lookup must come before can_create, which would insert the name itself. A name with an
  // empty slot also counts as taken.
  auto it = folder->entries.find(name);
  if (it != folder->entries.end()) return nullptr;
  std::unique_ptr<FolderEntry>* slot = can_create(folder, name);
  E* e = new E();
  e->after_create(folder, slot);
  return e;
}

// The template body is visible only here, so the kinds used elsewhere are instantiated explicitly.
template Variable* FolderEntry::do_create<Variable>(Folder*, const std::string&);
template Folder* FolderEntry::do_create<Folder>(Folder*, const std::string&);

// ---- Folder ----

Folder::~Folder() { entries.clear(); }

// These four pass the folder to the file's back end, so file_ and its io must be set.
int Folder::save_desc(const std::string& name) { return file_->io->save_desc(*this, name); }
int Folder::save_data(const std::string& name) { return file_->io->save_data(*this, name); }
int Folder::load_desc(const std::string& name) { return file_->io->load_desc(*this, name); }
int Folder::load_data(const std::string& name) { return file_->io->load_data(*this, name); }

int Folder::erase(Entries::iterator position) {
  if (position == entries.end()) return -10;
  // Taking the entry out first lets its destructor run after the map has already lost the name.
  std::unique_ptr<FolderEntry> gone = std::move(position->second);
  entries.erase(position);
  return 0;
}

int Folder::rename(const std::string& old_name, const std::string& new_name) {
  // Renaming an entry to its own name gives -5, because the name is found occupied.
  return move(*this, old_name, new_name);
}

int Folder::move(Folder& target, const std::string& old_name, const std::string& new_name) {
  auto it = entries.find(old_name);
  // Both names are checked before anything moves, so an error leaves both folders unchanged.
  if (it == entries.end() || !it->second) return -10;
  auto t = target.entries.find(new_name);
  if (t != target.entries.end() && t->second) return -5;
  std::unique_ptr<FolderEntry> e = std::move(it->second);
  entries.erase(it);
  target.entries[new_name] = std::move(e);
  return 0;
}

FolderEntry* Folder::find(const std::string& name) const {
  auto it = entries.find(name);
  return it == entries.end() ? nullptr : it->second.get();
}

// ---- File ----

std::string utc_date_time_now() {
  const vexil::core::LocalTime t = vexil::core::local_now();
  // std::tm counts years from 1900 and months from 0. The negative tm_isdst lets mktime work out
  // daylight saving itself.
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;
  const std::time_t tt = std::mktime(&tm);  // the local time as a calendar time
  std::tm utc{};
  gmtime_r(&tt, &utc);
  char buf[30];
  const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return std::string(buf, n);
}

std::vector<File*>& File::file_list() {
  // Built on first use, so it exists whenever the first File is made.
  static std::vector<File*> list;
  return list;
}

File::File(const std::string& file_name, int file_mode) {
  // after_create reads file_ from the parent, which is this object, so it must be set first.
  file_ = this;
  after_create(this, nullptr);
  auto& list = file_list();
  uid_ = list.size();
  list.push_back(this);
  version = "1.00.00";
  date_time = utc_date_time_now();
  name = file_name;
  mode = file_mode;
  modified = true;
  // Comes last, so the back end opens on a file whose name and mode are already filled in.
  set_format("XML");
}

File::~File() {
  // A file that was closed has no back end left and is not saved again. Data is written only if
  // the descriptions were.
  if (io && modified && (mode & mode_write)) {
    if (save_desc(name) == 0) save_data(name);
  }
  io.reset();
  modified = false;
  text_.clear();
  text_flag_.clear();
  // Each entry's destructor calls back into drop_id_entry, so the entries must go while file_ and
  // the id table still exist; ~Folder would be too late.
  entries.clear();
  drop_uid_file();
  drop_id_entry(this);
  file_ = nullptr;
}

int File::save_desc(const std::string& n) { return io->save_desc(*this, n); }
int File::save_data(const std::string& n) { return io->save_data(*this, n); }
int File::load_desc(const std::string& n) { return io->load_desc(*this, n); }
int File::load_data(const std::string& n) { return io->load_data(*this, n); }

int File::set_format(const std::string& format) {
  IOGeneric* proto = IOGeneric::getIO(format);
  if (!proto) return -33;
  std::unique_ptr<IOGeneric> clone = proto->clone();
  // The new back end is opened before the old one is closed, so an unknown format or a failed open
  // keeps the old one in use.
  if (int st = clone->open(this)) return st;
  if (io) io->close();
  io = std::move(clone);
  format_name = format;
  return 0;
}

int File::close() {
  // A repeated close does nothing and returns 0.
  if (!io) {
    modified = false;
    return 0;
  }
  int st = 0;
  if (modified) {
    if (!(mode & mode_write)) st = -3;
    else if ((st = save_desc(name)) == 0) st = save_data(name);
  }
  // The back end goes, its text for a failed save stays for get_error_msg.
  if (st != 0) {
    closed_status_ = st;
    // The text is copied into a string because the back end that supplied it is about to be
    // destroyed.
    closed_text_ = io->get_error_msg(st);
  }
  io->close();
  io.reset();
  modified = false;
  return st;
}

int File::save() {
  // The mode is checked first, so a file without write mode reports -3 even when it has no back
  // end.
  if (!(mode & mode_write)) return -3;
  if (!io) return -1;
  int st = save_desc(name);
  if (st == 0) st = save_data(name);
  return st;
}

int File::load() {
  if (!(mode & mode_read)) return -4;
  if (!io) return -2;
  // Reads the descriptions only; values need a separate load_data.
  return load_desc(name);
}

const char* File::get_error_msg(int code) const {
  switch (code) {
    case 0: return "success";
    case -1: return "internal error!";
    case -2: return "file not found";
    case -3: return "read-only file";
    case -4: return "write-only file";
    case -5: return "entry exists already";
    case -6: return "invalid object descriptor";
    case -9: return "no such variable";
    case -10: return "no such entry";
    case -11: return "no such attribute";
    case -12: return "no such domain";
    case -13: return "inconsistent variable";
    case -14: return "invalid reference number";
    case -20: return "invalid name";
    case -21: return "invalid class";
    case -30: return "mismatch beetwen types";
    case -31: return "invalid type";
    case -32: return "invalid integer index";
    case -33: return "unsupported I/O format";
    case -34: return "unknown option";
    case -35: return "invalid value";
    default: break;
  }
  // After a close, the kept text answers only for the status that close returned.
  if (!io && code == closed_status_ && !closed_text_.empty()) return closed_text_.c_str();
  // Codes without a fixed text go to the back end, unless they are below -1024 or there is none.
  if (code < -1024 || !io) return "unknown error";
  return io->get_error_msg(code);
}

std::int32_t File::descriptor() const {
  // Uid 3 and id 5 give 3 * 1048576 + 5 = 3145733. An id of npos also fails this test, so an
  // unregistered file yields -1.
  if (uid_ > max_uid || id_ > max_entry_id) return -1;
  return static_cast<std::int32_t>((uid_ << 20) | id_);
}

void File::drop_id_entry(FolderEntry* entry) {
  if (entry->id_ == npos) return;
  // The place is emptied rather than erased so that other entries keep their ids; only empty
  // places at the end are cut off. From {F, A, B}, dropping A leaves {F, null, B}, and then
  // dropping B leaves {F}.
  if (entry->id_ < all_.size() && all_[entry->id_] == entry) all_[entry->id_] = nullptr;
  entry->id_ = npos;
  while (!all_.empty() && !all_.back()) all_.pop_back();
}

int File::change_id_entry(FolderEntry* entry, std::uint64_t id) {
  if (entry->id_ == id) return 0;
  // All refusals come before the old id is dropped, so the entry keeps it on failure. An id of
  // npos just unregisters the entry.
  if (id != npos) {
    if (id > max_entry_id) return -1;
    if (id < all_.size() && all_[id]) return -1;
  }
  drop_id_entry(entry);
  if (id == npos) return 0;
  // The size is read again because dropping the old id may have shortened the table; any gap is
  // filled with nullptr.
  if (id >= all_.size()) all_.resize(id + 1, nullptr);
  all_[id] = entry;
  entry->id_ = id;
  return 0;
}

FolderEntry* File::entry_by_id(std::uint64_t id) const { return id < all_.size() ? all_[id] : nullptr; }

void File::drop_uid_file() {
  if (uid_ == npos) return;
  auto& list = file_list();
  // Emptied in place for the same reason as entry ids: the uids of other files are positions in
  // this list.
  if (uid_ < list.size() && list[uid_] == this) list[uid_] = nullptr;
  uid_ = npos;
  while (!list.empty() && !list.back()) list.pop_back();
}

void File::set_text(std::size_t i, const std::string& text, bool flag) {
  // Texts and flags are parallel vectors that must keep equal length; i must be below size_text().
  text_[i] = text;
  text_flag_[i] = flag;
}

void File::resize_text(std::size_t n) {
  if (n < text_.size()) {
    erase_text(n, text_.size());
  } else {
    // Added lines are empty with a false flag.
    text_.resize(n);
    text_flag_.resize(n, false);
  }
}

void File::erase_text(std::size_t first, std::size_t last) {
  // The range excludes last; an invalid range is ignored.
  if (first > last || last > text_.size()) return;
  text_.erase(text_.begin() + static_cast<std::ptrdiff_t>(first), text_.begin() + static_cast<std::ptrdiff_t>(last));
  text_flag_.erase(text_flag_.begin() + static_cast<std::ptrdiff_t>(first),
                   text_flag_.begin() + static_cast<std::ptrdiff_t>(last));
}

void File::insert_text(std::size_t i, const std::string& text, bool flag) {
  // An index equal to the size appends, a larger one is ignored.
  if (i > text_.size()) return;
  text_.insert(text_.begin() + static_cast<std::ptrdiff_t>(i), text);
  text_flag_.insert(text_flag_.begin() + static_cast<std::ptrdiff_t>(i), flag);
}

}  // namespace EDI
