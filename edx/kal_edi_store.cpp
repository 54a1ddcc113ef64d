// edx/kal_edi_store.cpp — typed EDI variable writers and reads.
#include "edx/kal_edi_store.hpp"

#include <array>
#include <new>

#include "EDI/edi.hpp"
#include "core/cps.hpp"
#include "numlib/temporary_storage.hpp"
#include "objman/obj_table.hpp"

namespace vexil::edx {
namespace {
// Turns arrays, texts, ranges, multi-component scalars and reference lists into EDI variables
// through the flat calls, and reads real axes and class matches back. The array writers meet in
// store_complex, store_real or store_int, which have shape_class_component declare shape, class
// and one unnamed component before they set the values. Composite scalars and containers start
// from scalar_put instead. A negative status from a flat call stops the puts that would follow,
// and the puts already made are not undone. Class arguments are 1-based indices into one name
// table, which also supplies component names.
constexpr int slot = 132;          // width of domain, component and attribute slots
constexpr int max_name = 131;      // longest variable name the writers take
constexpr int max_refs = 12;       // room of string_lengths
// Refilled by kal_edi_store_container from the front, so after a call only the first n entries
// belong to it. As module state it must not be used by two calls at once.
std::array<int, max_refs> string_lengths{};

// The position is the class code, starting at 1: 1 is "TimeDependency", 2 is "Frequency". Callers
// pass bare numbers, so an entry inserted in the middle would change the meaning of the codes
// after it.
const char* const class_names[kal_edi_class_count] = {
    "TimeDependency", "Frequency", "ReflectionCoefficient", "RadialModes", "AngularModes", "TimeTypeAxis",
    "SpaceTypeAxis", "SphericalMode:WaveType", "SphericalMode:ModalType", "Field:SphericalWaveExpansion",
    "SphericalModeParameters", "NearFieldRadius", "MinimumSphereRadius", "RadialModesTruncation",
    "AngularModesTruncation", "SphericalModeCoefficient", "HornModules", "ReflectionCoefficient:Modules",
    "BeamWidthLevels", "BeamWidth", "PhaseCenter", "Phi", "PolComponent", "PeakDirectivity", "PeakDirection",
    "OhmicLoss", "ModeSpectrum", "HornModes", "Generic", "PropagatingModes", "TransmissionCoefficient:Modules",
    "PowerReference", "Radiated", "ReflectionCoefficient:S11EH", "ReturnLoss", "Efficiency",
    "OnAxisDirectivity", "LevelCxMax", "DirectionCxMax", "LevelTrackLobeMax", "DirectionTrackLobeMax"};

int len(const std::string& s) { return static_cast<int>(s.size()); }

// The domain names as slots, and whether they are stored (one of 2 or more characters).
struct Domains {
  // The names lie end to end, blank-padded to the slot width, so name k (from 0) starts at
  // character 132 * k; lens keeps the lengths without padding.
  std::string slots;
  std::vector<int> lens;
  bool used = false;
};
// One name of two or more characters switches storage on for the whole list: {"", "Phi"} gives
// lengths {0, 3} and used = true, while {"", "x"} gives used = false. Names longer than a slot are
// cut to it.
Domains make_domains(const std::vector<std::string>& texts) {
  Domains d;
  for (const std::string& t : texts) {
    std::string n = core::trim_right(t).substr(0, slot);
    d.used = d.used || n.size() >= 2;
    d.lens.push_back(len(n));
    n.resize(slot, ' ');
    d.slots += n;
  }
  return d;
}

// An empty list passes, which lets a rank of 0 through.
bool sizes_ok(const std::vector<int>& sizes) {
  for (int s : sizes)
    if (s < 1) return false;
  return true;
}

// Shape (with or without domain names), class and one unnamed component.
int shape_class_component(int d, const std::string& name, int cls, const std::vector<int>& sizes,
                          const std::vector<std::string>& domains, int type_id) {
  // These checks run before the first flat call, so a refused class, name or size leaves the file
  // untouched.
  if (cls < 1 || cls > kal_edi_class_count || len(name) > max_name || !sizes_ok(sizes)) return -1;
  const int rank = static_cast<int>(sizes.size());
  const Domains dom = make_domains(domains);
  int st;
  if (dom.used) {
    // The count comes from the domain list and not from the rank, so callers must pass one text
    // per dimension, empty where a dimension has no name.
    const int n_dom = static_cast<int>(dom.lens.size());
    st = edi_var_put_domains(&d, name.data(), &rank, sizes.data(), &n_dom, dom.slots.data(), dom.lens.data(),
                             len(name), slot);
  } else {
    st = edi_var_put(&d, name.data(), &rank, sizes.data(), len(name));
  }
  if (st < 0) return st;
  const std::string c = kal_edi_class_names(cls);
  st = edi_var_put_class(&d, name.data(), c.data(), len(name), len(c));
  if (st < 0) return st;
  // A name length of 0 makes the component unnamed. The type codes passed in this file are 3 for
  // texts, 5 for integers, 8 for doubles and 10 for double complex; each must fit the setter
  // called afterwards.
  const int one = 1, zero = 0;
  return edi_var_put_components(&d, name.data(), &one, "", &zero, &type_id, len(name), 0);
}

// Box of first indices 1 and the full sizes.
std::vector<int> ones(std::size_t rank) { return std::vector<int>(rank, 1); }

// The values pointer must cover the product of the sizes: sizes {3, 4} need 12 complex numbers.
// Nothing here can check that.
void store_complex(int d, const std::string& n0, int cls, const cplx* v, const std::vector<int>& sizes,
                   const std::vector<std::string>& domains, int& status) {
  const std::string name = core::trim_right(n0);
  status = shape_class_component(d, name, cls, sizes, domains, 10);
  if (status < 0) return;
  const int one = 1, rank = static_cast<int>(sizes.size());
  const std::vector<int> first = ones(sizes.size());
  // The cast relies on the C++ guarantee that a std::complex<double> is laid out as two adjacent
  // doubles, real part first. The box starts at index 1 in each dimension and spans the full
  // sizes.
  status = edi_var_set_dcomplexes(&d, name.data(), &one, &rank, first.data(), sizes.data(),
                                  reinterpret_cast<const double*>(v), len(name));
}

void store_real(int d, const std::string& n0, int cls, const double* v, const std::vector<int>& sizes,
                const std::vector<std::string>& domains, int& status) {
  const std::string name = core::trim_right(n0);
  // Type code 8 declares the component that edi_var_set_doubles fills below; change the two
  // together.
  status = shape_class_component(d, name, cls, sizes, domains, 8);
  if (status < 0) return;
  const int one = 1, rank = static_cast<int>(sizes.size());
  const std::vector<int> first = ones(sizes.size());
  status = edi_var_set_doubles(&d, name.data(), &one, &rank, first.data(), sizes.data(), v, len(name));
}

void store_int(int d, const std::string& n0, int cls, const int* v, const std::vector<int>& sizes,
               const std::vector<std::string>& domains, int& status) {
  const std::string name = core::trim_right(n0);
  // Type code 5 goes with edi_var_set_ints below.
  status = shape_class_component(d, name, cls, sizes, domains, 5);
  if (status < 0) return;
  const int one = 1, rank = static_cast<int>(sizes.size());
  const std::vector<int> first = ones(sizes.size());
  status = edi_var_set_ints(&d, name.data(), &one, &rank, first.data(), sizes.data(), v, len(name));
}

// The one domain name of a 1-d writer; false when the object names no object.
bool one_domain(const OptText& domain, const OptObj& obj_no, std::string& out) {
  // An explicit domain wins over the object's name. With neither given the result stays empty,
  // which make_domains treats as no domain, so the variable is stored without one.
  out.clear();
  if (domain) {
    out = core::trim_right(*domain);
  } else if (obj_no) {
    std::string n;
    if (objman::om_get_name(*obj_no, n) != 0) return false;
    out = core::trim_right(n);
  }
  return true;
}

// Component names from class indices, in slots; false for an index outside the table.
bool component_slots(const std::vector<int>& indices, std::string& slots, std::vector<int>& lens) {
  // On a bad index the outputs may already hold the earlier names, so a caller must drop them when
  // this returns false.
  for (int c : indices) {
    if (c < 1 || c > kal_edi_class_count) return false;
    std::string n = kal_edi_class_names(c);
    lens.push_back(len(n));
    n.resize(slot, ' ');
    slots += n;
  }
  return true;
}

// Stands in for the checks of shape_class_component on the paths that do not go through it.
bool scalar_ok(const std::string& name, int cls) {
  return cls >= 1 && cls <= kal_edi_class_count && len(name) <= max_name;
}

// Rank 0 needs no sizes, hence the null pointer. Components are left to the caller: the composite
// writers add theirs, and a container adds references instead.
int scalar_put(int d, const std::string& name, int cls) {
  const int rank = 0;
  int st = edi_var_put(&d, name.data(), &rank, nullptr, len(name));
  if (st < 0) return st;
  const std::string c = kal_edi_class_names(cls);
  return edi_var_put_class(&d, name.data(), c.data(), len(name), len(c));
}
}  // namespace

// An index outside the table gives an empty text, not an error, so writers test the class code
// before they use the name.
std::string kal_edi_class_names(int index) {
  if (index < 1 || index > kal_edi_class_count) return "";
  return class_names[index - 1];
}

void kal_edi_store_complex_1d_array(int d, const std::string& name, int cls, const cplx* values, int n,
                                    int& status, const OptText& domain, const OptObj& obj_no) {
  std::string dom;
  // The domain is resolved before anything is put, so an unknown object number ends with -1 and no
  // variable. An n below 1 is refused further down, by the size check.
  if (!one_domain(domain, obj_no, dom)) {
    status = -1;
    return;
  }
  store_complex(d, name, cls, values, {n}, {dom}, status);
}
void kal_edi_store_real_1d_array(int d, const std::string& name, int cls, const double* values, int n,
                                 int& status, const OptText& domain, const OptObj& obj_no) {
  std::string dom;
  if (!one_domain(domain, obj_no, dom)) {
    status = -1;
    return;
  }
  store_real(d, name, cls, values, {n}, {dom}, status);
}
void kal_edi_store_integer_1d_array(int d, const std::string& name, int cls, const int* values, int n,
                                    int& status, const OptText& domain, const OptObj& obj_no) {
  std::string dom;
  if (!one_domain(domain, obj_no, dom)) {
    status = -1;
    return;
  }
  store_int(d, name, cls, values, {n}, {dom}, status);
}
void kal_edi_store_complex_2d_array(int d, const std::string& name, int cls, const cplx* values, int s1, int s2,
                                    const std::string& d1, const std::string& d2, int& status) {
  // Sizes and domain names are paired by position, so s1 belongs to d1 and s2 to d2.
  store_complex(d, name, cls, values, {s1, s2}, {d1, d2}, status);
}
void kal_edi_store_complex_3d_array(int d, const std::string& name, int cls, const cplx* values, int s1, int s2,
                                    int s3, const std::string& d1, const std::string& d2, const std::string& d3,
                                    int& status) {
  store_complex(d, name, cls, values, {s1, s2, s3}, {d1, d2, d3}, status);
}
void kal_edi_store_complex_4d_array(int d, const std::string& name, int cls, const cplx* values, int s1, int s2,
                                    int s3, int s4, const std::string& d1, const std::string& d2,
                                    const std::string& d3, const std::string& d4, int& status) {
  store_complex(d, name, cls, values, {s1, s2, s3, s4}, {d1, d2, d3, d4}, status);
}
void kal_edi_store_real_2d_array(int d, const std::string& name, int cls, const double* values, int s1, int s2,
                                 const std::string& d1, const std::string& d2, int& status) {
  store_real(d, name, cls, values, {s1, s2}, {d1, d2}, status);
}
void kal_edi_store_real_3d_array(int d, const std::string& name, int cls, const double* values, int s1, int s2,
                                 int s3, const std::string& d1, const std::string& d2, const std::string& d3,
                                 int& status) {
  store_real(d, name, cls, values, {s1, s2, s3}, {d1, d2, d3}, status);
}
void kal_edi_store_integer_2d_array(int d, const std::string& name, int cls, const int* values, int s1, int s2,
                                    const std::string& d1, const std::string& d2, int& status) {
  store_int(d, name, cls, values, {s1, s2}, {d1, d2}, status);
}

void kal_edi_store_strings(int d, const std::string& n0, int cls, const std::vector<std::string>& texts, int n,
                           int& status) {
  const std::string name = core::trim_right(n0);
  // Guards the indexing of texts below; an n below 1 is caught by the size check of
  // shape_class_component.
  if (n > static_cast<int>(texts.size())) {
    status = -1;
    return;
  }
  status = shape_class_component(d, name, cls, {n}, {}, 3);
  if (status < 0) return;
  // The common cell width starts at 1, so that texts that are all empty still get a cell. For
  // {"ab", "cdef"} the width is 4, the block is "ab  cdef" and the lengths are {2, 4}.
  std::size_t width = 1;
  for (int i = 0; i < n; ++i) width = std::max(width, texts[static_cast<std::size_t>(i)].size());
  std::string block;
  std::vector<int> lens;
  for (int i = 0; i < n; ++i) {
    std::string t = texts[static_cast<std::size_t>(i)];
    lens.push_back(core::len_trim(t));
    t.resize(width, ' ');
    block += t;
  }
  const int one = 1, rank = 1;
  status = edi_var_set_strings(&d, name.data(), &one, &rank, &one, &n, block.data(), lens.data(), len(name),
                               static_cast<int>(width));
}

void kal_edi_store_integer_range(int d, const std::string& n0, int cls, int first, int last, int& status) {
  const std::string name = core::trim_right(n0);
  // Both ends are included: first 3 and last 7 give n = 5 and the values 3, 4, 5, 6, 7. A last
  // below first gives n < 1 and is refused.
  const int n = last - first + 1;
  if (n < 1 || !scalar_ok(name, cls)) {
    status = -1;
    return;
  }
  const int rank = 1;
  status = edi_var_put(&d, name.data(), &rank, &n, len(name));
  if (status < 0) return;
  int alloc = 0;
  // The shape is already in the file at this point; if the allocation fails, its code becomes the
  // status and the variable stays without class, component and values.
  numlib::storage_alloc_integer(n, alloc);
  if (alloc != 0) {
    status = alloc;
    return;
  }
  for (int i = 0; i < n; ++i) numlib::it1[static_cast<std::size_t>(i)] = first + i;
  const std::string c = kal_edi_class_names(cls);
  status = edi_var_put_class(&d, name.data(), c.data(), len(name), len(c));
  // From here on each step is guarded by the status instead of returning early, so that the
  // scratch array is freed on every path.
  if (status >= 0) {
    const int one = 1, zero = 0, type_int = 5;
    status = edi_var_put_components(&d, name.data(), &one, "", &zero, &type_int, len(name), 0);
  }
  if (status >= 0) {
    const int one = 1;
    status = edi_var_set_ints(&d, name.data(), &one, &rank, &one, &n, numlib::it1.data(), len(name));
  }
  numlib::storage_free_integer();
}

// Only declares the variable; the values are left for the caller to set. Sizes beyond the rank are
// ignored, and rank 0 makes a scalar.
void kal_edi_create_matrix(int d, const std::string& n0, int cls, int rank, const std::vector<int>& sizes,
                           int type_id, const std::vector<std::string>& domains, int& status) {
  const std::string name = core::trim_right(n0);
  if (rank < 0 || static_cast<int>(sizes.size()) < rank) {
    status = -1;
    return;
  }
  // The domain list is cut or filled up with empty names to exactly one per dimension: rank 3 with
  // {"Phi"} becomes {"Phi", "", ""}.
  std::vector<std::string> dom(domains.begin(), domains.begin() + std::min<std::size_t>(domains.size(), rank));
  dom.resize(static_cast<std::size_t>(rank));
  status = shape_class_component(d, name, cls, std::vector<int>(sizes.begin(), sizes.begin() + rank), dom, type_id);
}

void kal_edi_store_container(int d, const std::string& n0, int cls, const std::vector<std::string>& refs, int n,
                             int& status) {
  const std::string name = core::trim_right(n0);
  // The limit on n protects the fixed string_lengths array, and the comparison with refs.size()
  // protects the reads below. n = 0 is accepted and puts an empty reference list.
  if (n < 0 || n > max_refs || n > static_cast<int>(refs.size()) || !scalar_ok(name, cls)) {
    status = -1;
    return;
  }
  status = scalar_put(d, name, cls);
  if (status < 0) return;
  // References are packed like the texts of kal_edi_store_strings: cells of one common width, at
  // least 1, with the lengths without trailing blanks kept aside.
  std::size_t width = 1;
  for (int i = 0; i < n; ++i) width = std::max(width, refs[static_cast<std::size_t>(i)].size());
  std::string block;
  for (int i = 0; i < n; ++i) {
    std::string r = refs[static_cast<std::size_t>(i)];
    string_lengths[static_cast<std::size_t>(i)] = core::len_trim(r);
    r.resize(width, ' ');
    block += r;
  }
  status = edi_var_put_refs(&d, name.data(), &n, block.data(), string_lengths.data(), len(name),
                            static_cast<int>(width));
  if (status < 0) return;
  const std::vector<std::string> attrs = {"TimeDependency", "TimeTypeAxis", "SpaceTypeAxis"};
  // Paired by position with the names above. The doubled backslash is C++ escaping; the stored
  // text has one.
  const std::vector<std::string> values = {"+j \\omega t", "Frequency", "Space"};
  std::string a_slots, v_slots;
  std::vector<int> a_lens, v_lens;
  for (std::size_t i = 0; i < attrs.size(); ++i) {
    // Lengths are taken before the padding, so the blanks that fill the slots do not count as part
    // of a name or value.
    a_lens.push_back(len(attrs[i]));
    v_lens.push_back(len(values[i]));
    std::string a = attrs[i], v = values[i];
    a.resize(slot, ' ');
    v.resize(slot, ' ');
    a_slots += a;
    v_slots += v;
  }
  const int three = 3;
  status = edi_var_put_attrs(&d, name.data(), &three, a_slots.data(), a_lens.data(), v_slots.data(), v_lens.data(),
                             len(name), slot, slot);
}

void kal_edi_store_composite_2d_2i(int d, const std::string& n0, int cls, int c1, double d1, int c2, double d2,
                                   int c3, int i3, int c4, int i4, int& status) {
  const std::string name = core::trim_right(n0);
  std::string slots;
  std::vector<int> lens;
  // The four component indices are checked before scalar_put, so a bad one leaves no half-made
  // variable behind.
  if (!scalar_ok(name, cls) || !component_slots({c1, c2, c3, c4}, slots, lens)) {
    status = -1;
    return;
  }
  status = scalar_put(d, name, cls);
  if (status < 0) return;
  const int four = 4;
  // The order fixes the setters below: components 1 and 2 take doubles, 3 and 4 take integers.
  const int types[4] = {8, 8, 5, 5};
  status = edi_var_put_components(&d, name.data(), &four, slots.data(), lens.data(), types, len(name), slot);
  if (status < 0) return;
  // The flat calls take the component number by address, so each needs a variable of its own or a
  // reused one.
  const int k1 = 1, k2 = 2, k3 = 3, k4 = 4;
  if ((status = edi_var_set_double(&d, name.data(), &k1, &d1, len(name))) < 0) return;
  if ((status = edi_var_set_double(&d, name.data(), &k2, &d2, len(name))) < 0) return;
  if ((status = edi_var_set_int(&d, name.data(), &k3, &i3, len(name))) < 0) return;
  status = edi_var_set_int(&d, name.data(), &k4, &i4, len(name));
}

void kal_edi_store_simple_doubles(int d, const std::string& n0, int cls, int n, const std::vector<int>& names,
                                  const std::vector<double>& values, int& status) {
  const std::string name = core::trim_right(n0);
  std::string slots;
  std::vector<int> lens;
  // The order of the tests matters: n is held against names.size() before the iterator range of
  // the first n names is formed.
  if (n < 1 || n > static_cast<int>(names.size()) || n > static_cast<int>(values.size()) || !scalar_ok(name, cls) ||
      !component_slots(std::vector<int>(names.begin(), names.begin() + n), slots, lens)) {
    status = -1;
    return;
  }
  status = scalar_put(d, name, cls);
  if (status < 0) return;
  const std::vector<int> types(static_cast<std::size_t>(n), 8);
  status = edi_var_put_components(&d, name.data(), &n, slots.data(), lens.data(), types.data(), len(name), slot);
  // Component i takes value i - 1, and the first negative status ends the loop and is what the
  // caller sees.
  for (int i = 1; i <= n && status >= 0; ++i)
    status = edi_var_set_double(&d, name.data(), &i, &values[static_cast<std::size_t>(i - 1)], len(name));
}

void kal_edi_get_real_1d_array(int d, const std::string& n0, int& n, std::vector<double>& values, int& status) {
  const std::string name = core::trim_right(n0);
  // On input rank tells the query how many sizes fit, on return it holds the variable's rank, so
  // it must be set before the call.
  int rank = 1, size = 0;  // room for one size
  const int st = edi_var_query(&d, name.data(), &rank, &size, len(name));
  if (st == 1) {
    status = 1;
    return;
  }
  if (st < 0) {
    status = st;
    return;
  }
  n = rank == 0 ? 0 : size;  // a scalar has no size: n = 0
  // n has already been overwritten here, while values still holds what the caller passed in.
  if (n < 1) {
    status = 2;
    return;
  }
  try {
    // Sized only after the query, because the read below writes n doubles straight into this
    // memory.
    values.assign(static_cast<std::size_t>(n), 0.0);
  } catch (const std::bad_alloc&) {
    values.clear();
    status = 3;
    return;
  }
  const int one = 1;
  // The three ones are the component number, the rank of the box and its first index; n is the
  // count.
  const int got = edi_var_get_doubles(&d, name.data(), &one, &one, &one, &n, values.data(), len(name));
  // Any nonzero read result becomes 4. By then n and values have been replaced, so the caller must
  // look at the status before using them.
  status = got != 0 ? 4 : 0;
}

void kal_edi_find_variable_from_class(int d, int cls, std::string& var_name, int& status) {
  constexpr int width = 200;
  // Both sides are put into lower case, so the match does not depend on case.
  std::string wanted = kal_edi_class_names(cls);
  core::locase_chs(wanted);
  // The room doubles from 20 through 40 and 80 to 160; the next step, 320, is over the limit and
  // ends the search with status 1.
  for (int room = 20;; room *= 2) {
    if (room > 300) {
      status = 1;
      return;
    }
    std::string names(static_cast<std::size_t>(room) * width, ' ');
    std::vector<int> lens(static_cast<std::size_t>(room), 0);
    int count = room, cut = 0;
    const int st = edi_var_list(&d, &count, names.data(), lens.data(), &cut, width);
    if (st < 0) {
      status = st;
      return;
    }
    if (st == 1) {
      // A count above the room means the list did not fit, and a larger one is tried; result 1
      // without that is an error.
      if (count > room) continue;
      status = 1;
      return;
    }
    for (int i = 0; i < count; ++i) {
      // Names sit in cells of 200 characters, so variable i starts at i * 200 and its length comes
      // from lens.
      const std::string var = names.substr(static_cast<std::size_t>(i) * width, static_cast<std::size_t>(lens[i]));
      std::string c(width, ' ');
      int c_len = 0;
      // A class that cannot be queried ends the whole search with status 1, even if a later
      // variable would match.
      if (edi_var_query_class(&d, var.data(), c.data(), &c_len, len(var), width) != 0) {
        status = 1;
        return;
      }
      c.resize(static_cast<std::size_t>(c_len));
      core::locase_chs(c);
      if (!c.empty() && c == wanted) {  // whole names; an empty class matches nothing
        // The first match in list order wins; later variables of the same class are not looked at.
        var_name = var;
        status = 0;
        return;
      }
    }
    // The full list was searched without a match. var_name keeps the caller's text.
    status = -1;
    return;
  }
}

}  // namespace vexil::edx
