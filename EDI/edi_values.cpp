// EDI/edi_values.cpp — flat interface for typed values: shared generic
// routines and the 48 thin wrappers.
#include "EDI/edi_values.hpp"

#include <complex>
#include <cstring>
#include <set>

#include "EDI/MultiIterator.hpp"
#include "EDI/flat_support.hpp"

using namespace EDI;
using namespace EDI::flat;

namespace {

// Lookup and component number (c counted from 1); the component or nullptr
// with the status set.
Component* component_of(const int* d, const char* name, const int* c, int name_len, int* st, Variable** var,
                        Folder** folder) {
  // The lookup runs before the component number is checked, so an unknown variable reports its own
  // status and not -32.
  Variable* v = lookup(*d, name, name_len, st, folder);
  if (!v) return nullptr;
  // Valid numbers are 1 to size_components(). The test for values below 1 comes first because the
  // cast would turn a negative number into a huge unsigned one. With 2 components, 1 and 2 pass
  // while 0 and 3 give -32.
  if (*c < 1 || static_cast<std::size_t>(*c) > v->size_components()) {
    *st = -32;
    return nullptr;
  }
  *var = v;
  // The caller's 1-based number becomes a 0-based index here, so component 1 is get_component(0).
  return &v->get_component(static_cast<std::size_t>(*c - 1));
}

// Reads one value from a component of rank 0. The checks run in a fixed order: variable and
// component number, rank, type, then presence of values. The output is written only after the last
// of them, so a failing call leaves it untouched.
template <class Stored>
int Var_get_rank0(const int* d, const char* name, const int* c, Stored* out, int name_len) {
  int st;
  Variable* v = nullptr;
  Folder* f = nullptr;
  Component* comp = component_of(d, name, c, name_len, &st, &v, &f);
  if (!comp) return st;
  if (comp->get_rank() != 0) return -32;
  // The stored type must match exactly and nothing is converted. Asking for a float from a
  // component that holds doubles ends with -30.
  if (comp->get_type() != type_of<Stored>()) return -30;
  // A component may have a shape but no value storage. This is reported as -32 and must be tested
  // before the pointer is dereferenced below.
  if (!comp->values()) return -32;
  *out = *static_cast<const Stored*>(comp->values());
  return 0;
}

// Mirror of Var_get_rank0 with the same checks and statuses. The folder delivered by the lookup is
// needed here, because a successful store has to mark it as modified.
template <class Stored>
int Var_set_rank0(const int* d, const char* name, const int* c, const Stored& in, int name_len) {
  int st;
  Variable* v = nullptr;
  Folder* f = nullptr;
  Component* comp = component_of(d, name, c, name_len, &st, &v, &f);
  if (!comp) return st;
  if (comp->get_rank() != 0) return -32;
  if (comp->get_type() != type_of<Stored>()) return -30;
  if (!comp->values()) return -32;
  *static_cast<Stored*>(comp->values()) = in;
  // Reached only after the value has been stored, so a rejected call does not mark the folder.
  mark_modified(f);
  return 0;
}

// Lookup, checks and iterator set-up for an index box (caller order).
int Var_get_rankN_iter(const int* d, const char* name, const int* c, const int* rank, const int* first,
                       const int* count, int name_len, const Type* type, MultiIterator& it, Folder** folder) {
  int st;
  Variable* v = nullptr;
  // This first lookup serves only to learn the rank. The rank has to be confirmed before the loop
  // below, which reads as many entries of first and count as the caller's rank says.
  Variable* probe = lookup(*d, name, name_len, &st, folder);
  if (!probe) return st;
  // The negative test guards the cast to an unsigned type. The caller must give the variable's
  // exact rank, so a box with fewer dimensions is refused instead of being filled up.
  if (*rank < 0 || static_cast<std::size_t>(*rank) != probe->get_rank()) return -32;
  Component* comp = component_of(d, name, c, name_len, &st, &v, folder);
  if (!comp) return st;
  // The box covers the variable's dimensions only.
  if (comp->get_additional_rank() != 0) return -32;
  const int R = *rank;
  // The bounds are kept in library order, slowest dimension first, as 0-based half-open ranges
  // from b to e.
  std::vector<std::uint64_t> b(static_cast<std::size_t>(R)), e(b.size());
  for (int k = 0; k < R; ++k) {
    // Caller dimension 1 is the fastest and the library's last dimension is the fastest, so the
    // index is mirrored. For library sizes (2,3,4), first (1,2,1) and count (4,2,2), the loop
    // yields b = (0,1,0) and e = (2,3,4), a box of 16 elements.
    const std::size_t i = static_cast<std::size_t>(R - 1 - k);
    // The sum is formed in long long because first and count may both be near the int limit, where
    // an int sum would overflow before the range test.
    const long long f0 = static_cast<long long>(first[k]) - 1, end = f0 + count[k];
    // Empty boxes are refused: every count must be at least 1. For a dimension of size 5, first 4
    // with count 2 ends at 5 and passes, while count 3 ends at 6 and gives -32.
    if (f0 < 0 || count[k] < 1 || end > static_cast<long long>(v->get_size(i))) return -32;
    b[i] = static_cast<std::uint64_t>(f0);
    e[i] = static_cast<std::uint64_t>(end);
  }
  // From here on the iterator is tied to the variable and the chosen component. The type and
  // storage checks still follow, so callers may use the iterator only when the function returns 0.
  it.assign(*v, b.data(), e.data(), b.data(), static_cast<std::size_t>(*c - 1), comp);
  if (!it.good()) return -32;
  if (comp->get_type() != type) return -30;
  if (!comp->values()) return -32;
  return 0;
}

// The same for a selection by domain names: the caller's list (domain 1
// fastest) becomes the iterator's list (last entry fastest).
int Var_get_domain_iter(const int* d, const char* name, const int* c, const int* n_domains, const char* domains,
                        const int* domain_lens, const int* first, const int* count, int name_len, int width,
                        const Type* type, DomainIterator& it, Folder** folder) {
  const int D = *n_domains;
  int st;
  Variable* v = nullptr;
  // The variable is looked up before the domain arguments are judged, so a lookup failure takes
  // precedence over a bad domain count.
  Variable* probe = lookup(*d, name, name_len, &st, folder);
  if (!probe) return st;
  // The selection must name as many domains as the variable has dimensions. Together with the
  // distinctness test below, this makes the list a permutation of the dimensions.
  if (D < 0 || width < 0 || static_cast<std::size_t>(D) != probe->get_rank()) return -32;
  std::vector<std::string> names;
  for (int k = 0; k < D; ++k) {
    // A length outside 0 to width would read into a neighbouring slot or past the list.
    if (domain_lens[k] < 0 || domain_lens[k] > width) return -32;
    // Slot k starts at character k * width and only its stated length is taken. With width 8, the
    // second name starts at character 8, whatever the length of the first.
    names.push_back(std::string(domains + static_cast<std::size_t>(k) * static_cast<std::size_t>(width),
                                static_cast<std::size_t>(domain_lens[k])));
  }
  Component* comp = component_of(d, name, c, name_len, &st, &v, folder);
  if (!comp) return st;
  if (comp->get_additional_rank() != 0) return -32;
  // Collects the dimensions already named. A name that does not lead to a dimension below the
  // rank, or that leads to one already taken, gives -12.
  std::set<std::size_t> dims;
  for (const std::string& n : names) {
    const std::size_t i = v->find_domain(n);
    if (i >= v->get_rank() || !dims.insert(i).second) return -12;
  }
  // The list is turned round for the iterator, whose last entry runs fastest. For a variable
  // stored as (time, lat), the caller's list (time, lat) becomes (lat, time), so the values are
  // visited transposed. The caller's list (lat, time) gives the stored order.
  std::vector<std::string> lib(names.rbegin(), names.rend());
  std::vector<std::int32_t> b(static_cast<std::size_t>(D)), e(b.size());
  for (int k = 0; k < D; ++k) {
    // The dimension index is used only to find the size to check against. The bounds themselves
    // are filed by place in the selection, not by the variable's dimension, unlike in
    // Var_get_rankN_iter.
    const std::size_t i = v->find_domain(names[static_cast<std::size_t>(k)]);
    const long long f0 = static_cast<long long>(first[k]) - 1, end = f0 + count[k];
    if (f0 < 0 || count[k] < 1 || end > static_cast<long long>(v->get_size(i))) return -32;
    // With variable (time, lat) of sizes (2,3), caller names (time, lat), first (1,2) and count
    // (2,2), the results are b = (1,0) and e = (3,2), in the order (lat, time) that matches lib.
    b[static_cast<std::size_t>(D - 1 - k)] = static_cast<std::int32_t>(f0);
    e[static_cast<std::size_t>(D - 1 - k)] = static_cast<std::int32_t>(end);
  }
  it.assign(*v, lib, b.data(), e.data(), b.data(), static_cast<std::size_t>(*c - 1));
  if (!it.good()) return -32;
  if (comp->get_type() != type) return -30;
  if (!comp->values()) return -32;
  return 0;
}

// The overloads tell walk whether it may take several elements per step. An index box is visited
// in storage order, so it can go run by run. A domain selection may reorder the dimensions and has
// to be asked.
bool runs_of(const MultiIterator&) { return true; }
bool runs_of(const DomainIterator& it) { return it.contiguous(); }

// Visits the box: f(element pointer, run length) in the caller's order.
template <class It, class F>
void walk(It& it, F f) {
  // The answer is fetched once, before the loop, and selects both the step size and the way of
  // stepping. The two must agree: advance() passes the whole run just handed out, whereas ++
  // passes a single element.
  const bool runs = runs_of(it);
  while (!it.at_end()) {
    const std::uint64_t n = runs ? it.run_length() : 1;
    f(it.element(), n);
    if (runs) it.advance();
    else ++it;
  }
}

// Copies the visited elements one after another into the caller's packed array. Each element
// counts as raw bytes, so this suits numbers, characters and complex values but not std::string,
// which get_strings handles.
template <class It>
void Var_get_rankN_scalar(It& it, void* out, std::size_t bytes) {
  char* p = static_cast<char*>(out);
  walk(it, [&](void* e, std::uint64_t n) {
    // The run length counts elements, so it is scaled by the element size. A run of 3 doubles
    // moves 24 bytes where a double has 8.
    std::memcpy(p, e, n * bytes);
    p += n * bytes;
  });
}

// The reverse copy: the caller's array is consumed strictly in sequence while the iterator decides
// where each run lands. The caller has to supply as many elements as the product of the counts.
template <class It>
void Var_set_rankN_scalar(It& it, const void* in, std::size_t bytes) {
  const char* p = static_cast<const char*>(in);
  walk(it, [&](void* e, std::uint64_t n) {
    std::memcpy(e, p, n * bytes);
    p += n * bytes;
  });
}

// Truth values: stored as bool, given as 32-bit integers.
template <class It>
void Var_get_rankN_mismatch(It& it, int* out) {
  walk(it, [&](void* e, std::uint64_t n) {
    const bool* b = static_cast<const bool*>(e);
    // A bool and an int differ in size, so the bytes cannot be copied in bulk. Each element is
    // converted, and the result is exactly 0 or 1.
    for (std::uint64_t i = 0; i < n; ++i) *out++ = b[i] ? 1 : 0;
  });
}

// Every nonzero integer is stored as true, so a 5 that is written comes back as 1.
template <class It>
void Var_set_rankN_mismatch(It& it, const int* in) {
  walk(it, [&](void* e, std::uint64_t n) {
    bool* b = static_cast<bool*>(e);
    for (std::uint64_t i = 0; i < n; ++i) b[i] = *in++ != 0;
  });
}

// Puts each visited text into its own slot of the given width. The return value is 0 if all went
// out whole and 1 if at least one was cut, so it can serve directly as the status of the call.
template <class It>
int get_strings(It& it, char* texts, int* lens, int* longest_cut, int width) {
  *longest_cut = 0;
  bool cut = false;
  // The slot number runs on across runs, unlike j, which restarts with each one. After a run of 4
  // texts the next run continues with slot 4.
  int i = 0;
  walk(it, [&](void* e, std::uint64_t n) {
    const std::string* s = static_cast<const std::string*>(e);
    // list_out stands to the left of || on purpose: with the operands swapped, the first cut text
    // would stop all later ones from being written.
    for (std::uint64_t j = 0; j < n; ++j, ++i) cut = list_out(s[j], texts, width, i, lens, longest_cut) || cut;
  });
  return cut ? 1 : 0;
}

// Takes text i from slot i with its own length. The assignments go through std::string, so
// existing texts are replaced properly instead of being overwritten as bytes.
template <class It>
void set_strings(It& it, const char* texts, const int* lens, int width) {
  int i = 0;
  walk(it, [&](void* e, std::uint64_t n) {
    std::string* s = static_cast<std::string*>(e);
    for (std::uint64_t j = 0; j < n; ++j, ++i) s[j] = list_item(texts, width, i, lens[i]);
  });
}

// Box and domain forms over the copy routines.
template <class Stored>
int box_get(const int* d, const char* name, const int* c, const int* rank, const int* first, const int* count,
            void* values, int name_len) {
  MultiIterator it;
  Folder* f = nullptr;
  // Any nonzero status ends the call before a byte is copied, so the caller's array keeps its
  // contents on failure.
  if (int st = Var_get_rankN_iter(d, name, c, rank, first, count, name_len, type_of<Stored>(), it, &f)) return st;
  Var_get_rankN_scalar(it, values, sizeof(Stored));
  return 0;
}

// Checks, then copies, then marks the folder. Because the whole box is validated beforehand, a
// refused call cannot leave it half written.
template <class Stored>
int box_set(const int* d, const char* name, const int* c, const int* rank, const int* first, const int* count,
            const void* values, int name_len) {
  MultiIterator it;
  Folder* f = nullptr;
  if (int st = Var_get_rankN_iter(d, name, c, rank, first, count, name_len, type_of<Stored>(), it, &f)) return st;
  Var_set_rankN_scalar(it, values, sizeof(Stored));
  mark_modified(f);
  return 0;
}

// Same pattern as box_get, but the iterator follows the caller's list of domains. The copy routine
// is shared, since walk hides the difference between the two iterators.
template <class Stored>
int domain_get(const int* d, const char* name, const int* c, const int* nd, const char* domains, const int* dl,
               const int* first, const int* count, void* values, int name_len, int width) {
  DomainIterator it;
  Folder* f = nullptr;
  if (int st = Var_get_domain_iter(d, name, c, nd, domains, dl, first, count, name_len, width, type_of<Stored>(),
                                   it, &f))
    return st;
  Var_get_rankN_scalar(it, values, sizeof(Stored));
  return 0;
}

// Scatters the caller's packed values over the selection. When the selection is not contiguous,
// walk hands out one element at a time and each gets its own memcpy.
template <class Stored>
int domain_set(const int* d, const char* name, const int* c, const int* nd, const char* domains, const int* dl,
               const int* first, const int* count, const void* values, int name_len, int width) {
  DomainIterator it;
  Folder* f = nullptr;
  if (int st = Var_get_domain_iter(d, name, c, nd, domains, dl, first, count, name_len, width, type_of<Stored>(),
                                   it, &f))
    return st;
  Var_set_rankN_scalar(it, values, sizeof(Stored));
  mark_modified(f);
  return 0;
}

using cfloat = std::complex<float>;
using cdouble = std::complex<double>;

}  // namespace

extern "C" {

// ---- single values ----
int edi_var_get_int(const int* d, const char* name, const int* c, int* value, int name_len) {
  return Var_get_rank0<std::int32_t>(d, name, c, value, name_len);
}
int edi_var_set_int(const int* d, const char* name, const int* c, const int* value, int name_len) {
  return Var_set_rank0<std::int32_t>(d, name, c, *value, name_len);
}
int edi_var_get_bool(const int* d, const char* name, const int* c, int* value, int name_len) {
  // The value is read into a local bool first, since the caller's int has another type. It is
  // passed on only with status 0.
  bool b = false;
  const int st = Var_get_rank0<bool>(d, name, c, &b, name_len);
  if (st == 0) *value = b ? 1 : 0;
  return st;
}
int edi_var_set_bool(const int* d, const char* name, const int* c, const int* value, int name_len) {
  // The integer is read before the variable is looked up, so the pointer must be valid even for a
  // call that fails.
  return Var_set_rank0<bool>(d, name, c, *value != 0, name_len);
}
int edi_var_get_char(const int* d, const char* name, const int* c, char* value, int name_len) {
  return Var_get_rank0<char>(d, name, c, value, name_len);
}
int edi_var_set_char(const int* d, const char* name, const int* c, const char* value, int name_len) {
  return Var_set_rank0<char>(d, name, c, *value, name_len);
}
int edi_var_get_real(const int* d, const char* name, const int* c, float* value, int name_len) {
  return Var_get_rank0<float>(d, name, c, value, name_len);
}
int edi_var_set_real(const int* d, const char* name, const int* c, const float* value, int name_len) {
  return Var_set_rank0<float>(d, name, c, *value, name_len);
}
int edi_var_get_double(const int* d, const char* name, const int* c, double* value, int name_len) {
  return Var_get_rank0<double>(d, name, c, value, name_len);
}
int edi_var_set_double(const int* d, const char* name, const int* c, const double* value, int name_len) {
  return Var_set_rank0<double>(d, name, c, *value, name_len);
}
int edi_var_get_complex(const int* d, const char* name, const int* c, float* value, int name_len) {
  cfloat z;
  const int st = Var_get_rank0<cfloat>(d, name, c, &z, name_len);
  // A complex value reaches the caller as two floats, the real part first. Both stay untouched if
  // the status is not 0.
  if (st == 0) value[0] = z.real(), value[1] = z.imag();
  return st;
}
int edi_var_set_complex(const int* d, const char* name, const int* c, const float* value, int name_len) {
  // Both parts are read before any check runs, so the caller must supply two readable floats in
  // every case.
  return Var_set_rank0<cfloat>(d, name, c, cfloat(value[0], value[1]), name_len);
}
int edi_var_get_dcomplex(const int* d, const char* name, const int* c, double* value, int name_len) {
  cdouble z;
  const int st = Var_get_rank0<cdouble>(d, name, c, &z, name_len);
  if (st == 0) value[0] = z.real(), value[1] = z.imag();
  return st;
}
int edi_var_set_dcomplex(const int* d, const char* name, const int* c, const double* value, int name_len) {
  return Var_set_rank0<cdouble>(d, name, c, cdouble(value[0], value[1]), name_len);
}
int edi_var_get_string(const int* d, const char* name, const int* c, char* text, int* text_len, int name_len,
                       int text_width) {
  std::string s;
  const int st = Var_get_rank0<std::string>(d, name, c, &s, name_len);
  if (st != 0) return st;
  // A cut text is still delivered. Status 1 therefore means a shortened result, while failures
  // have returned above with their own status.
  return text_out(s, text, text_len, text_width) ? 1 : 0;
}
int edi_var_set_string(const int* d, const char* name, const int* c, const char* text, int name_len, int text_len) {
  return Var_set_rank0<std::string>(d, name, c, text_in(text, text_len), name_len);
}

// ---- index boxes ----
#define EDI_BOX_PAIR(kind, Stored, Caller)                                                                  \
  int edi_var_get_##kind(const int* d, const char* name, const int* c, const int* rank, const int* first,  \
                         const int* count, Caller* values, int name_len) {                                 \
    return box_get<Stored>(d, name, c, rank, first, count, values, name_len);                              \
  }                                                                                                         \
  int edi_var_set_##kind(const int* d, const char* name, const int* c, const int* rank, const int* first,  \
                         const int* count, const Caller* values, int name_len) {                           \
    return box_set<Stored>(d, name, c, rank, first, count, values, name_len);                              \
  }
// Each line defines a getter and a setter. The caller type of the complex kinds is the bare float
// or double, so their arrays hold two numbers per element: a box of 3 complex values needs 6.
// Bools and strings are written out below because they need more than a byte copy.
EDI_BOX_PAIR(ints, std::int32_t, int)
EDI_BOX_PAIR(chars, char, char)
EDI_BOX_PAIR(reals, float, float)
EDI_BOX_PAIR(doubles, double, double)
EDI_BOX_PAIR(complexes, cfloat, float)
EDI_BOX_PAIR(dcomplexes, cdouble, double)
#undef EDI_BOX_PAIR

int edi_var_get_bools(const int* d, const char* name, const int* c, const int* rank, const int* first,
                      const int* count, int* values, int name_len) {
  MultiIterator it;
  Folder* f = nullptr;
  // The type asked for is the stored bool, although the caller's array holds ints. A component of
  // 32-bit integers is refused with -30.
  if (int st = Var_get_rankN_iter(d, name, c, rank, first, count, name_len, Type_bool, it, &f)) return st;
  Var_get_rankN_mismatch(it, values);
  return 0;
}
int edi_var_set_bools(const int* d, const char* name, const int* c, const int* rank, const int* first,
                      const int* count, const int* values, int name_len) {
  MultiIterator it;
  Folder* f = nullptr;
  if (int st = Var_get_rankN_iter(d, name, c, rank, first, count, name_len, Type_bool, it, &f)) return st;
  Var_set_rankN_mismatch(it, values);
  mark_modified(f);
  return 0;
}
int edi_var_get_strings(const int* d, const char* name, const int* c, const int* rank, const int* first,
                        const int* count, char* texts, int* text_lens, int* longest_cut, int name_len,
                        int text_width) {
  MultiIterator it;
  Folder* f = nullptr;
  if (int st = Var_get_rankN_iter(d, name, c, rank, first, count, name_len, Type_string, it, &f)) return st;
  // The outputs, longest_cut included, are first touched here, after all checks have passed.
  return get_strings(it, texts, text_lens, longest_cut, text_width);
}
int edi_var_set_strings(const int* d, const char* name, const int* c, const int* rank, const int* first,
                        const int* count, const char* texts, const int* text_lens, int name_len, int text_width) {
  MultiIterator it;
  Folder* f = nullptr;
  if (int st = Var_get_rankN_iter(d, name, c, rank, first, count, name_len, Type_string, it, &f)) return st;
  set_strings(it, texts, text_lens, text_width);
  mark_modified(f);
  return 0;
}

// ---- selections by domains ----
#define EDI_DOMAIN_PAIR(kind, Stored, Caller)                                                              \
  int edi_var_get_domain_##kind(const int* d, const char* name, const int* c, const int* nd,              \
                                const char* domains, const int* dl, const int* first, const int* count,    \
                                Caller* values, int name_len, int width) {                                \
    return domain_get<Stored>(d, name, c, nd, domains, dl, first, count, values, name_len, width);        \
  }                                                                                                        \
  int edi_var_set_domain_##kind(const int* d, const char* name, const int* c, const int* nd,              \
                                const char* domains, const int* dl, const int* first, const int* count,    \
                                const Caller* values, int name_len, int width) {                          \
    return domain_set<Stored>(d, name, c, nd, domains, dl, first, count, values, name_len, width);        \
  }
// The same kinds and type pairs as for the index boxes, now over a DomainIterator.
EDI_DOMAIN_PAIR(ints, std::int32_t, int)
EDI_DOMAIN_PAIR(chars, char, char)
EDI_DOMAIN_PAIR(reals, float, float)
EDI_DOMAIN_PAIR(doubles, double, double)
EDI_DOMAIN_PAIR(complexes, cfloat, float)
EDI_DOMAIN_PAIR(dcomplexes, cdouble, double)
#undef EDI_DOMAIN_PAIR

int edi_var_get_domain_bools(const int* d, const char* name, const int* c, const int* nd, const char* domains,
                             const int* dl, const int* first, const int* count, int* values, int name_len,
                             int width) {
  DomainIterator it;
  Folder* f = nullptr;
  if (int st = Var_get_domain_iter(d, name, c, nd, domains, dl, first, count, name_len, width, Type_bool, it, &f))
    return st;
  // The conversion loop runs over the length walk hands it, so it also works for a selection that
  // is visited one element at a time.
  Var_get_rankN_mismatch(it, values);
  return 0;
}
int edi_var_set_domain_bools(const int* d, const char* name, const int* c, const int* nd, const char* domains,
                             const int* dl, const int* first, const int* count, const int* values, int name_len,
                             int width) {
  DomainIterator it;
  Folder* f = nullptr;
  if (int st = Var_get_domain_iter(d, name, c, nd, domains, dl, first, count, name_len, width, Type_bool, it, &f))
    return st;
  Var_set_rankN_mismatch(it, values);
  mark_modified(f);
  return 0;
}
int edi_var_get_domain_strings(const int* d, const char* name, const int* c, const int* nd, const char* domains,
                               const int* dl, const int* first, const int* count, char* texts, int* text_lens,
                               int* longest_cut, int name_len, int width, int text_width) {
  DomainIterator it;
  Folder* f = nullptr;
  if (int st = Var_get_domain_iter(d, name, c, nd, domains, dl, first, count, name_len, width, Type_string, it, &f))
    return st;
  // Slot numbers follow the selection's order: the first listed domain varies fastest from slot to
  // slot.
  return get_strings(it, texts, text_lens, longest_cut, text_width);
}
int edi_var_set_domain_strings(const int* d, const char* name, const int* c, const int* nd, const char* domains,
                               const int* dl, const int* first, const int* count, const char* texts,
                               const int* text_lens, int name_len, int width, int text_width) {
  DomainIterator it;
  Folder* f = nullptr;
  if (int st = Var_get_domain_iter(d, name, c, nd, domains, dl, first, count, name_len, width, Type_string, it, &f))
    return st;
  // Slot i goes to the i-th element of the selection, so text_lens needs one entry for each
  // selected element.
  set_strings(it, texts, text_lens, text_width);
  mark_modified(f);
  return 0;
}

}  // extern "C"
