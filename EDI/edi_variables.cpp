// EDI/edi_variables.cpp — flat interface for variables, shapes and domains.
#include "EDI/edi_variables.hpp"

#include <algorithm>
#include <set>

#include "EDI/flat_support.hpp"

using namespace EDI;
using namespace EDI::flat;

namespace EDI {
// Lookup for callers that only read. It does not hand back the folder, so functions that must mark
// a change call lookup directly.
Variable* name2var(const int* descriptor, const char* name, int name_len, int* status) {
  return lookup(*descriptor, name, name_len, status);
}
}  // namespace EDI

namespace {
// Steps 1 to 3 of edi_var_put: the variable (reused or new) shaped to R sizes.
Variable* put_variable(int descriptor, const char* name, int name_len, int R, const int* sizes, int* status) {
  Folder* f = folder_of(descriptor);
  if (!f) {
    *status = -6;
    return nullptr;
  }
  // The sign of R is tested first, so sizes_ok never sees a negative count.
  if (R < 0 || !sizes_ok(sizes, R)) {
    *status = -32;
    return nullptr;
  }
  const std::string n = text_in(name, name_len);
  FolderEntry* e = f->find(n);
  // The cast gives null both for a missing entry and for an entry of another kind. Only the second
  // is an error (-5), since the name is taken; a missing entry leads to creation below.
  Variable* v = dynamic_cast<Variable*>(e);
  if (e && !v) {
    *status = -5;
    return nullptr;
  }
  if (!v) {
    v = FolderEntry::do_create<Variable>(f, n);
    if (!v) {  // the file's entry table is full
      // The failed creation must not leave its name behind in the folder, so the entry is erased
      // again.
      f->entries.erase(n);
      *status = -6;
      return nullptr;
    }
  }
  // The rank is set before the sizes, because set_size needs the dimension to exist. The order is
  // mirrored: caller sizes (4,3,2) become library sizes (2,3,4).
  v->set_rank(static_cast<std::size_t>(R));
  for (int i = 0; i < R; ++i) {
    if (v->set_size(static_cast<std::size_t>(i), static_cast<std::uint64_t>(sizes[R - 1 - i]), true) != 0) {
      *status = -32;
      return nullptr;
    }
  }
  mark_modified(f);
  *status = 0;
  return v;
}

// Sizes of the first min(room, R) library dimensions, in caller order.
void sizes_out(const MultiArray& a, int room, int* sizes) {
  const int R = static_cast<int>(a.get_rank());
  const int m = std::min(room, R);
  // For library sizes (2,3,4) and room 2 the result is (3,2); with room 3 it is (4,3,2).
  for (int j = 0; j < m; ++j) sizes[j] = static_cast<int>(a.get_size(static_cast<std::size_t>(m - 1 - j)));
}
}  // namespace

extern "C" {

int edi_var_put(const int* descriptor, const char* name, const int* rank, const int* sizes, int name_len) {
  int st;
  // The pointer is not needed here, as the status alone tells whether the variable was shaped.
  put_variable(*descriptor, name, name_len, *rank, sizes, &st);
  return st;
}

int edi_var_query(const int* descriptor, const char* name, int* rank, int* sizes, int name_len) {
  int st;
  Variable* v = name2var(descriptor, name, name_len, &st);
  if (!v) return st;
  // On entry rank holds the room in sizes, on return the true rank. The room is therefore saved
  // before it is overwritten. A call with room 0 just asks for the rank and gets 1 if there is
  // more to fetch.
  const int room = *rank;
  if (room < 0) return -32;
  const int R = static_cast<int>(v->get_rank());
  sizes_out(*v, room, sizes);
  *rank = R;
  return room < R ? 1 : 0;
}

int edi_var_put_domains(const int* descriptor, const char* name, const int* rank, const int* sizes,
                        const int* n_domains, const char* domains, const int* domain_lens, int name_len,
                        int domain_width) {
  const int D = *n_domains, R = *rank;
  // An invalid descriptor skips this test, so that put_variable can report it as -6 ahead of the
  // domain arguments.
  if (folder_of(*descriptor) && (D < 0 || domain_width < 0)) return -32;
  int st;
  Variable* v = put_variable(*descriptor, name, name_len, R, sizes, &st);
  if (!v) return st;
  if (D == 0) {
    v->domains.clear();
    return 0;
  }
  // There is a place for each dimension and for each surplus name. With R = 3 and names (x, y) the
  // list becomes ("", y, x): the slowest dimension stays unnamed.
  v->domains.assign(static_cast<std::size_t>(std::max(R, D)), std::string());
  for (int k = 0; k < std::min(D, R); ++k)
    v->domains[static_cast<std::size_t>(R - 1 - k)] = list_item(domains, domain_width, k, domain_lens[k]);
  // Surplus names belong to no dimension and keep the caller's order behind the others. With R = 1
  // the names (x, a, b) are stored as (x, a, b).
  for (int k = R; k < D; ++k) v->domains[static_cast<std::size_t>(k)] = list_item(domains, domain_width, k, domain_lens[k]);
  return 0;
}

int edi_var_query_domains(const int* descriptor, const char* name, int* rank, int* sizes, int* n_domains,
                          char* domains, int* domain_lens, int* longest_cut, int name_len, int domain_width) {
  int st;
  Variable* v = name2var(descriptor, name, name_len, &st);
  if (!v) return st;
  const int room = *rank, names_room = *n_domains;
  if (room < 0 || names_room < 0) return -32;
  const int R = static_cast<int>(v->get_rank());
  sizes_out(*v, room, sizes);
  *rank = R;
  *longest_cut = 0;
  const int n = static_cast<int>(v->domains.size());
  std::vector<const std::string*> out;
  // Undoes the layout of edi_var_put_domains. Leading empty names are left out, so ("", y, x)
  // comes back as (x, y) with a count of 2. Empty names further inside stay, since dropping them
  // would shift the others.
  if (n <= R) {
    int j = 0;
    while (j < n && v->domains[static_cast<std::size_t>(j)].empty()) ++j;
    for (int q = 0; q < n - j; ++q) out.push_back(&v->domains[static_cast<std::size_t>(n - 1 - q)]);
  } else {
    for (int q = 0; q < R; ++q) out.push_back(&v->domains[static_cast<std::size_t>(R - 1 - q)]);
    for (int q = R; q < n; ++q) out.push_back(&v->domains[static_cast<std::size_t>(q)]);
  }
  bool cut = false;
  const int count = static_cast<int>(out.size());
  // Only as many names as there is room for are written, but n_domains receives the full count, so
  // the caller can come back with larger arrays.
  for (int q = 0; q < count && q < names_room; ++q)
    cut = list_out(*out[static_cast<std::size_t>(q)], domains, domain_width, q, domain_lens, longest_cut) || cut;
  *n_domains = count;
  return cut || names_room < count || room < R ? 1 : 0;
}

int edi_var_list(const int* descriptor, int* count, char* names, int* name_lens, int* longest_cut, int name_width) {
  Folder* f = folder_of(*descriptor);
  if (!f) return -6;
  const int room = *count;
  if (room < 0) return -32;
  *longest_cut = 0;
  int n = 0;
  bool cut = false;
  for (const auto& [k, e] : f->entries) {
    // A folder also holds entries of other kinds. They are skipped and not counted.
    if (!dynamic_cast<Variable*>(e.get())) continue;
    if (n < room) cut = list_out(k, names, name_width, n, name_lens, longest_cut) || cut;
    // Counting goes on after the room is used up, so count returns the number needed. With room 2
    // and 5 variables, two names are written, count is 5 and the result is 1.
    ++n;
  }
  *count = n;
  return cut || room < n ? 1 : 0;
}

int edi_var_remove(const int* descriptor, const int* n, const char* names, const int* name_lens, int name_width) {
  Folder* f = folder_of(*descriptor);
  if (!f) return -6;
  if (*n < 0 || name_width < 0) return -32;
  // All names are checked before anything is erased, so one unknown name (-10) leaves the folder
  // as it was. The set also merges duplicates: the list (a, b, a) erases a once.
  std::set<std::string> found;
  for (int i = 0; i < *n; ++i) {
    const std::string k = list_item(names, name_width, i, name_lens[i]);
    if (!f->find(k)) return -10;
    found.insert(k);
  }
  for (const std::string& k : found) f->erase(f->entries.find(k));
  // An empty list succeeds without marking the folder.
  if (!found.empty()) mark_modified(f);
  return 0;
}

int edi_var_rename(const int* descriptor, const char* old_name, const char* new_name, int old_len, int new_len) {
  Folder* f = folder_of(*descriptor);
  if (!f) return -6;
  const int st = f->rename(text_in(old_name, old_len), text_in(new_name, new_len));
  if (st == 0) mark_modified(f);
  return st;
}

int edi_var_check_sizes(const int* descriptor, const char* name, int* rank, int* sizes, int* domain_sizes,
                        int name_len) {
  Folder* f = nullptr;
  int st;
  Variable* v = lookup(*descriptor, name, name_len, &st, &f);
  if (!v) return st;
  const int room = *rank;
  if (room < 0) return -32;
  const int R = static_cast<int>(v->get_rank());
  *rank = R;
  const int m = std::min(room, R);
  int error = 0;
  // Caller dimensions are visited from the highest down, which is library order. The loop does not
  // stop at a problem, so both arrays are filled for every dimension that fits, and the first
  // problem met becomes the result.
  for (int k = m; k >= 1; --k) {
    const std::size_t i = static_cast<std::size_t>(R - k);
    const int size = static_cast<int>(v->get_size(i));
    sizes[k - 1] = size;
    domain_sizes[k - 1] = 0;
    int e = 0;
    // -12 stands for a dimension without a name, -10 for a name without a matching variable of
    // rank 1 in the same folder, and -13 for a different size. A dimension of size 4 whose domain
    // variable has size 5 yields sizes 4, domain_sizes 5 and -13.
    if (i >= v->domains.size() || v->domains[i].empty()) {
      e = -12;
    } else {
      Variable* d = dynamic_cast<Variable*>(f->find(v->domains[i]));
      if (!d || d->get_rank() != 1) {
        e = -10;
      } else {
        domain_sizes[k - 1] = static_cast<int>(d->get_size(0));
        if (d->get_size(0) != v->get_size(i)) e = -13;
      }
    }
    if (e && !error) error = e;
  }
  if (error) return error;
  return room < R ? 1 : 0;
}

int edi_var_exist_domain(const int* descriptor, const char* name, const char* domain, int name_len, int domain_len) {
  int st;
  Variable* v = name2var(descriptor, name, name_len, &st);
  if (!v) return st;
  const std::size_t i = v->find_domain(text_in(domain, domain_len));
  if (i == Variable::npos) return -12;
  const std::size_t R = v->get_rank();
  // Gives the 1-based caller position. With R = 3, index 2 is position 1 and index 0 is position
  // 3, while a surplus name at index 3 is position 4. Found names thus give a positive result.
  return static_cast<int>(i < R ? R - i : i + 1);
}

int edi_var_add_domain(const int* descriptor, const char* name, const int* position, const char* domain,
                       const int* size, int name_len, int domain_len) {
  Folder* f = nullptr;
  int st;
  Variable* v = lookup(*descriptor, name, name_len, &st, &f);
  if (!v) return st;
  const long long p = *position, n = static_cast<long long>(v->domains.size());
  const long long R = static_cast<long long>(v->get_rank());
  // The new dimension goes at caller position p, which must lie within the
  // rank + 1 and have a name for every dimension it passes (L names held).
  if (p < 1 || p > n + 1 || p > R + 1 || *size < 1 || n < R + 1 - p) return -32;
  // The new element count is tested for overflow before the variable is touched.
  std::uint64_t total = v->total_size();
  if (__builtin_mul_overflow(total, static_cast<std::uint64_t>(*size), &total)) return -32;
  // L is the library index of the new dimension. With R = 2, position 1 gives L = 2, the fastest
  // place, and position 3 gives L = 0, the slowest.
  const std::size_t L = static_cast<std::size_t>(R + 1 - p);
  v->set_rank(static_cast<std::size_t>(R + 1));
  v->domains.insert(v->domains.begin() + static_cast<std::ptrdiff_t>(L), text_in(domain, domain_len));
  // set_rank adds the dimension at the end, so it is moved from index R to L and only then given
  // its size. The name was inserted at L as well, which keeps names and dimensions in step.
  v->move_size(static_cast<std::size_t>(R), L);
  if (v->set_size(L, static_cast<std::uint64_t>(*size), true) != 0) return -32;
  mark_modified(f);
  return 0;
}

int edi_var_remove_domain(const int* descriptor, const char* name, const char* domain, int name_len,
                          int domain_len) {
  Folder* f = nullptr;
  int st;
  Variable* v = lookup(*descriptor, name, name_len, &st, &f);
  if (!v) return st;
  const std::size_t i = v->find_domain(text_in(domain, domain_len));
  if (i == Variable::npos) return -12;
  const std::size_t R = v->get_rank();
  if (i >= R) return -32;  // a name not tied to a dimension
  // The dimension is shrunk to size 1, moved to the end and cut off by the lower rank. The order
  // matters: without the move, set_rank would drop another dimension.
  v->set_size(i, 1);
  v->move_size(i, R - 1);
  v->set_rank(R - 1);
  // The name list is separate from the shape, so the name has to be taken out by hand to keep the
  // later names with their dimensions.
  v->domains.erase(v->domains.begin() + static_cast<std::ptrdiff_t>(i));
  mark_modified(f);
  return 0;
}

int edi_var_rename_domain(const int* descriptor, const char* name, const char* old_domain, const char* new_domain,
                          int name_len, int old_len, int new_len) {
  Folder* f = nullptr;
  int st;
  Variable* v = lookup(*descriptor, name, name_len, &st, &f);
  if (!v) return st;
  const std::size_t i = v->find_domain(text_in(old_domain, old_len));
  if (i == Variable::npos) return -12;
  // Replaced in place, so the name keeps its dimension. Surplus names beyond the rank can be
  // renamed too.
  v->domains[i] = text_in(new_domain, new_len);
  mark_modified(f);
  return 0;
}

int edi_var_insert_values(const int* descriptor, const char* name, const int* dimension, const int* position,
                          const int* count, int name_len) {
  Folder* f = nullptr;
  int st;
  Variable* v = lookup(*descriptor, name, name_len, &st, &f);
  if (!v) return st;
  const long long R = static_cast<long long>(v->get_rank()), k = *dimension, p = *position, c = *count;
  if (k < 1 || k > R || c < 1) return -32;
  const std::size_t d = static_cast<std::size_t>(R - k);
  // Position size + 1 is allowed and appends. For size 5, positions 1 to 6 are valid.
  if (p < 1 || p > static_cast<long long>(v->get_size(d)) + 1) return -32;
  // Works out the element count after growth: for a 3 by 5 variable, adding 2 along the dimension
  // of size 5 gives 15 / 5 * 7 = 21.
  std::uint64_t total = v->total_size() / v->get_size(d), grown = v->get_size(d) + static_cast<std::uint64_t>(c);
  if (__builtin_mul_overflow(total, grown, &total)) return -32;
  st = v->insert_values(d, static_cast<std::uint64_t>(p - 1), static_cast<std::uint64_t>(c));
  if (st == 0) mark_modified(f);
  return st;
}

int edi_var_remove_values(const int* descriptor, const char* name, const int* dimension, const int* position,
                          const int* count, int name_len) {
  Folder* f = nullptr;
  int st;
  Variable* v = lookup(*descriptor, name, name_len, &st, &f);
  if (!v) return st;
  const long long R = static_cast<long long>(v->get_rank()), k = *dimension, p = *position, c = *count;
  if (k < 1 || k > R || c < 1) return -32;
  const std::size_t d = static_cast<std::size_t>(R - k);
  const long long size = static_cast<long long>(v->get_size(d));
  // The range must lie inside the dimension and at least one entry must remain. For size 5,
  // position 4 with count 2 passes, count 3 there reaches 6 and fails, and removing all 5 is
  // refused by c >= size.
  if (p < 1 || p > size || p + c - 1 > size || c >= size) return -32;
  st = v->remove_values(d, static_cast<std::uint64_t>(p - 1), static_cast<std::uint64_t>(c));
  if (st == 0) mark_modified(f);
  return st;
}

}  // extern "C"
