// EDI/flat_support.cpp — shared conventions of the flat interface.
#include "EDI/flat_support.hpp"

#include <algorithm>
#include <cstring>

namespace EDI::flat {

namespace {
FolderEntry* entry_of(int descriptor) {
  if (descriptor < 0) return nullptr;
  const std::uint64_t uid = static_cast<std::uint32_t>(descriptor) >> 20;
  const std::uint64_t id = static_cast<std::uint32_t>(descriptor) & 0xFFFFFu;
  const auto& list = File::file_list();
  if (uid >= list.size() || !list[uid]) return nullptr;
  return list[uid]->entry_by_id(id);
}
}  // namespace

File* file_of(int descriptor) {
  FolderEntry* e = entry_of(descriptor);
  return e && e->file_ == e ? static_cast<File*>(e) : nullptr;
}

Folder* folder_of(int descriptor) { return dynamic_cast<Folder*>(entry_of(descriptor)); }

std::string text_in(const char* text, int length) {
  if (!text || length <= 0) return std::string();
  return std::string(text, static_cast<std::size_t>(length));
}

std::string list_item(const char* list, int width, int i, int used) {
  if (!list || width <= 0 || used <= 0) return std::string();
  const int n = std::min(width, used);
  return std::string(list + static_cast<std::size_t>(i) * static_cast<std::size_t>(width), static_cast<std::size_t>(n));
}

bool text_out(const std::string& s, char* out, int* out_length, int width) {
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  const std::size_t n = std::min(s.size(), w);
  if (n && out) std::memcpy(out, s.data(), n);
  if (out_length) *out_length = static_cast<int>(std::min<std::size_t>(s.size(), INT32_MAX));
  return s.size() > w;
}

bool list_out(const std::string& s, char* list, int width, int i, int* lengths, int* longest_cut) {
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  int len = 0;
  const bool cut = text_out(s, list ? list + static_cast<std::size_t>(i) * w : nullptr, &len, width);
  if (lengths) lengths[i] = len;
  if (cut && longest_cut && len > *longest_cut) *longest_cut = len;
  return cut;
}

Variable* lookup(int descriptor, const char* name, int name_length, int* status, Folder** folder) {
  Folder* f = folder_of(descriptor);
  if (folder) *folder = f;
  if (!f) {
    *status = -6;
    return nullptr;
  }
  Variable* v = dynamic_cast<Variable*>(f->find(text_in(name, name_length)));
  *status = v ? 0 : -10;
  return v;
}

void mark_modified(Folder* folder) {
  if (folder && folder->file_) folder->file_->modified = true;
}

bool sizes_ok(const std::int32_t* sizes, int count) {
  std::uint64_t p = 1;
  for (int i = 0; i < count; ++i) {
    if (sizes[i] < 1) return false;
    if (__builtin_mul_overflow(p, static_cast<std::uint64_t>(sizes[i]), &p)) return false;
  }
  return p <= (std::uint64_t(1) << 58);
}

}  // namespace EDI::flat
