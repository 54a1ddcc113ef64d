// EDI/edi_files.cpp — flat interface for files and the header.
#include "EDI/edi_files.hpp"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "EDI/File.hpp"
#include "EDI/flat_support.hpp"

using namespace EDI;
using namespace EDI::flat;

namespace {
// What was wrong with the file of the last failed open.
std::string last_open_error;

// Destroys a file that must not be written (failed open).
void discard(File* f) {
  // Cleared before the delete, since a file still flagged as modified could be written when it is
  // destroyed.
  f->modified = false;
  delete f;
}
}  // namespace

extern "C" {

// Creates the File, loads it unless the status is new, and sets descriptor only on success. A
// failed open leaves the caller's descriptor as it was and destroys the File.
int edi_file_open(int* descriptor, const char* name, const char* status, int name_len, int status_len) {
  const std::string word = text_in(status, status_len);
  enum { New, Old, Unknown } kind;
  // The comparison is case-sensitive, so "NEW" gives -34. For unknown only the first three letters
  // and the length count.
  if (word == "new") kind = New;
  else if (word == "old") kind = Old;
  else if (word.size() == 7 && word.compare(0, 3, "unk") == 0) kind = Unknown;
  else return -34;
  last_open_error.clear();
  File* f = new File(text_in(name, name_len), File::mode_read | File::mode_write);
  if (f->descriptor() < 0) {  // the uid would not fit a descriptor
    discard(f);
    return -6;
  }
  if (kind != New) {
    const int st = f->load();
    // Status -2 is forgiven for unknown only: the File then stays open and empty, as with new. Any
    // other failure, or -2 with old, ends the open.
    if (st == 0) {
      f->modified = false;  // read and unchanged: not written back at close
    } else if (!(kind == Unknown && st == -2)) {
      // The message has to be copied before discard, because it is asked from the File about to be
      // destroyed.
      last_open_error = f->get_error_msg(st);
      discard(f);
      return st;
    }
  }
  *descriptor = f->descriptor();
  return 0;
}

// The File is deleted only after close succeeds. On failure it is kept, so the descriptor remains
// usable and the close can be tried again.
int edi_file_close(const int* descriptor) {
  File* f = file_of(*descriptor);
  if (!f) return -6;
  if (const int st = f->close()) return st;
  delete f;
  return 0;
}

int edi_file_exist(const char* name, int name_len) {
  const std::string n = text_in(name, name_len);
  struct stat st{};
  // Directories are turned away here because fopen in read mode can succeed on one.
  if (::stat(n.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -2;
  // Opening the file tests that it can be read, which stat alone does not show; an unreadable file
  // counts as absent.
  std::FILE* fp = std::fopen(n.c_str(), "rb");
  if (!fp) return -2;
  std::fclose(fp);
  return 0;
}

// An invalid descriptor is not an error here: it yields a fixed text, and the result still only
// tells whether the text was cut.
int edi_error(const int* descriptor, const int* status, char* message, int* message_len, int message_width) {
  File* f = file_of(*descriptor);
  const std::string text = f ? f->get_error_msg(*status) : "invalid file type";
  return text_out(text, message, message_len, message_width) ? 1 : 0;
}

int edi_open_error(char* message, int* message_len, int message_width) {
  return text_out(last_open_error, message, message_len, message_width) ? 1 : 0;
}

// Each text_out is called before || cut, so all three texts are delivered even when the first was
// cut.
int edi_head_query_stamp(const int* descriptor, char* version, int* version_len, char* format, int* format_len,
                         char* date_time, int* date_time_len, int version_width, int format_width,
                         int date_time_width) {
  File* f = file_of(*descriptor);
  if (!f) return -6;
  bool cut = text_out(f->version, version, version_len, version_width);
  cut = text_out(f->format_name, format, format_len, format_width) || cut;
  cut = text_out(f->date_time, date_time, date_time_len, date_time_width) || cut;
  return cut ? 1 : 0;
}

// The format can be refused by set_format; the file is marked as changed only when it was
// accepted.
int edi_head_put_stamp_format(const int* descriptor, const char* format, int format_len) {
  File* f = file_of(*descriptor);
  if (!f) return -6;
  const int st = f->set_format(text_in(format, format_len));
  if (st == 0) f->modified = true;
  return st;
}

int edi_head_query_orig_tool(const int* descriptor, char* tool, int* tool_len, char* version, int* version_len,
                             int tool_width, int version_width) {
  File* f = file_of(*descriptor);
  if (!f) return -6;
  bool cut = text_out(f->tool_name, tool, tool_len, tool_width);
  cut = text_out(f->tool_version, version, version_len, version_width) || cut;
  return cut ? 1 : 0;
}

// Both texts are replaced together; an empty argument clears its field rather than keeping the old
// value.
int edi_head_put_orig_tool(const int* descriptor, const char* tool, const char* version, int tool_len,
                           int version_len) {
  File* f = file_of(*descriptor);
  if (!f) return -6;
  f->tool_name = text_in(tool, tool_len);
  f->tool_version = text_in(version, version_len);
  f->modified = true;
  return 0;
}

int edi_head_query_orig_info(const int* descriptor, char* project, int* project_len, char* user, int* user_len,
                             char* affiliation, int* affiliation_len, int project_width, int user_width,
                             int affiliation_width) {
  File* f = file_of(*descriptor);
  if (!f) return -6;
  bool cut = text_out(f->project, project, project_len, project_width);
  cut = text_out(f->user_name, user, user_len, user_width) || cut;
  cut = text_out(f->affiliation, affiliation, affiliation_len, affiliation_width) || cut;
  return cut ? 1 : 0;
}

int edi_head_put_orig_info(const int* descriptor, const char* project, const char* user, const char* affiliation,
                           int project_len, int user_len, int affiliation_len) {
  File* f = file_of(*descriptor);
  if (!f) return -6;
  f->project = text_in(project, project_len);
  f->user_name = text_in(user, user_len);
  f->affiliation = text_in(affiliation, affiliation_len);
  f->modified = true;
  return 0;
}

// Lines beyond the room are not copied but are still measured, so one call with count 0 tells both
// the number of lines and the longest length that exceeds line_width.
int edi_head_query_text(const int* descriptor, int* count, char* lines, int* line_lens, int* longest_cut,
                        int line_width) {
  File* f = file_of(*descriptor);
  if (!f) return -6;
  const int room = *count;
  if (room < 0) return -32;
  *longest_cut = 0;
  bool cut = false;
  const int n = static_cast<int>(f->size_text());
  for (int i = 0; i < n; ++i) {
    const std::string& t = f->get_text(static_cast<std::size_t>(i));
    if (i < room) cut = list_out(t, lines, line_width, i, line_lens, longest_cut) || cut;
    const int len = static_cast<int>(t.size());
    // With width 80 and lines of 70, 95 and 120, longest_cut ends at 120; if no line is too long
    // it stays 0.
    if (len > line_width && len > *longest_cut) {
      *longest_cut = len;
      cut = true;
    }
  }
  *count = n;
  return cut || room < n ? 1 : 0;
}

// Appends to the existing text: with 3 lines present and n = 2, the new ones go to indices 3 and
// 4. Each flag is passed on as true when it is not 0.
int edi_head_put_text(const int* descriptor, const int* n, const char* lines, const int* line_lens,
                      const int* flags, int line_width) {
  File* f = file_of(*descriptor);
  if (!f) return -6;
  if (*n < 0 || line_width < 0) return -32;
  const std::size_t m = f->size_text();
  f->resize_text(m + static_cast<std::size_t>(*n));
  for (int j = 0; j < *n; ++j)
    f->set_text(m + static_cast<std::size_t>(j), list_item(lines, line_width, j, line_lens[j]), flags[j] != 0);
  f->modified = true;
  return 0;
}

int edi_head_remove_text(const int* descriptor, const int* first, const int* last) {
  File* f = file_of(*descriptor);
  if (!f) return -6;
  // The signed 64-bit type lets m + 1 and a - 1 be compared with negative arguments without
  // wrapping.
  const long long m = static_cast<long long>(f->size_text());
  const long long a = *first, b = *last;
  if (a <= 0 || a > m + 1) return -32;
  const long long eff = (b >= 1 && b <= m) ? b : m;
  // A range that ends just before it starts is empty and accepted. With 5 lines, first 3 and last
  // 2 remove nothing and return 0, while first 3 and last 1 give -32.
  if (eff < a - 1) return -32;
  if (eff >= a) {
    f->erase_text(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(eff));
    f->modified = true;
  }
  return 0;
}

}  // extern "C"
