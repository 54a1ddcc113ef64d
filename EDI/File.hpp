// EDI/File.hpp — the EDI object model: folder entries, folders and files,
// the process-wide list of open files, entry ids, object descriptors and
// the status texts. A File owns its whole tree and one storage back end.
// Thread contract: main-thread only (the file list is process-wide and unguarded).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace EDI {

class File;
class Folder;
class IOGeneric;

class FolderEntry {
 public:
  static constexpr std::uint64_t npos = ~std::uint64_t(0);
  FolderEntry() = default;
  FolderEntry(const FolderEntry&) = delete;
  FolderEntry& operator=(const FolderEntry&) = delete;
  virtual ~FolderEntry();  // leaves the file's entry table

  virtual int save_desc(const std::string& name) = 0;
  virtual int save_data(const std::string& name) = 0;
  virtual int load_desc(const std::string& name) = 0;
  virtual int load_data(const std::string& name) = 0;

  // The folder's slot for a name (inserted empty when absent), or nullptr.
  static std::unique_ptr<FolderEntry>* can_create(Folder* folder, const std::string& name);
  // Registers a newly built entry under the parent's file (and in the slot).
  void after_create(FolderEntry* parent, std::unique_ptr<FolderEntry>* slot);
  // A new entry of kind E in the folder under the name; nullptr when the name
  // is taken or the file's entry table is full (ids above max_entry_id).
  template <class E>
  static E* do_create(Folder* folder, const std::string& name);

  File* file_ = nullptr;           // owning file (a File points to itself)
  std::uint64_t id_ = npos;        // index in the file's entry table
};

class Folder : public FolderEntry {
 public:
  using Entries = std::map<std::string, std::unique_ptr<FolderEntry>>;
  ~Folder() override;
  int save_desc(const std::string& name) override;
  int save_data(const std::string& name) override;
  int load_desc(const std::string& name) override;
  int load_data(const std::string& name) override;

  int erase(Entries::iterator position);                       // 0, -10
  int rename(const std::string& old_name, const std::string& new_name);  // 0, -5, -10
  int move(Folder& target, const std::string& old_name, const std::string& new_name);
  FolderEntry* find(const std::string& name) const;            // nullptr when absent

  Entries entries;
};

class File : public Folder {
 public:
  static constexpr std::uint64_t max_uid = 2047;           // uid << 20 stays a positive int32
  static constexpr std::uint64_t max_entry_id = 0xFFFFF;   // the low 20 bits of a descriptor
  static constexpr int mode_read = 8, mode_write = 16, mode_truncate = 32;

  File(const std::string& name, int mode);
  ~File() override;
  int save_desc(const std::string& name) override;
  int save_data(const std::string& name) override;
  int load_desc(const std::string& name) override;
  int load_data(const std::string& name) override;

  int set_format(const std::string& name);  // 0, -33, or the back end's open status
  int close();
  int save();
  int load();
  const char* get_error_msg(int code) const;
  static std::vector<File*>& file_list();
  // The file's descriptor (uid << 20 | entry id), or -1 when the uid does not fit.
  std::int32_t descriptor() const;

  void drop_id_entry(FolderEntry* entry);
  // 0, or -1 when id is above max_entry_id or held by another entry (nothing changed).
  int change_id_entry(FolderEntry* entry, std::uint64_t id);
  FolderEntry* entry_by_id(std::uint64_t id) const;
  std::size_t entry_table_size() const { return all_.size(); }
  void drop_uid_file();

  std::size_t size_text() const { return text_.size(); }
  const std::string& get_text(std::size_t i) const { return text_[i]; }
  bool get_text_flag(std::size_t i) const { return text_flag_[i]; }
  void set_text(std::size_t i, const std::string& text, bool flag);
  void resize_text(std::size_t n);
  void erase_text(std::size_t first, std::size_t last);
  void insert_text(std::size_t i, const std::string& text, bool flag);

  std::uint64_t uid_ = npos;
  std::string name, format_name, version, date_time;
  std::string folder_name;  // the root folder's name when it is not the file name
  std::string tool_name, tool_version, project, user_name, affiliation;
  int mode = 0;
  bool modified = true;
  std::map<std::string, std::string> application_data;
  std::unique_ptr<IOGeneric> io;

 private:
  friend class FolderEntry;
  std::vector<FolderEntry*> all_;
  int closed_status_ = 0;        // status of a failed close, and its text
  std::string closed_text_;
  std::vector<std::string> text_;
  std::vector<bool> text_flag_;
};

// UTC date-time text "%Y-%m-%dT%H:%M:%SZ" of the kernel clock's local time now.
std::string utc_date_time_now();

}  // namespace EDI
