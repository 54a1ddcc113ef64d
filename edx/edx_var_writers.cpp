// edx/edx_var_writers.cpp — name makers, the class-variable writer and the
// typed EDX variable writers.
#include "edx/edx_var_writers.hpp"

#include "EDI/edi.hpp"
#include "core/cps.hpp"
#include "edx/edx_classes.hpp"
#include "edx/edx_errors.hpp"

namespace vexil::edx {
namespace {
constexpr int max_name = 131;

int len(const std::string& s) { return static_cast<int>(s.size()); }
std::string trim(const std::string& s) { return core::trim_right(s); }
bool digit(char c) { return c >= '0' && c <= '9'; }

// Default variable name of a class name: that of the first code of that name.
std::string default_name(const std::string& class_name) {
  const int code = edx_names_index(class_name);
  return code > 0 ? edx_var_name(code) : std::string();
}

std::string two_digits(int c) { return std::string{static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10)}; }

std::string class_text(int code) { return code < 1 ? std::string() : edx_name(code); }

std::string edi_text(int d, int status) {
  std::string text(80, ' ');
  int n = 0;
  edi_error(&d, &status, text.data(), &n, 80);
  text.resize(static_cast<std::size_t>(std::min(n, 80)));
  return text;
}

bool box_ok(int n, int count, int first) { return n >= 1 && count >= 1 && first >= 1 && first <= n && first + count - 1 <= n; }

// Texts as slots of the longest one, with their trimmed lengths.
void text_slots(const std::vector<std::string>& texts, std::string& block, std::vector<int>& lens, int& width) {
  width = 1;
  for (const std::string& t : texts) width = std::max(width, len(t));
  block.clear();
  lens.clear();
  for (std::string t : texts) {
    lens.push_back(core::len_trim(t));
    t.resize(static_cast<std::size_t>(width), ' ');
    block += t;
  }
}
}  // namespace

int ediutilvarmakename(const std::string& proposed, const std::string& class_name, std::string& var_name,
                       bool counter) {
  const std::string d = default_name(class_name);
  const std::string p = trim(proposed);
  if (len(p) + len(d) < 2) {
    edivarutilerrbufadd("Illegal varaible name proposed for data set " + p);
    return -1;
  }
  std::string cc;
  if (counter) {
    const std::string current = trim(var_name);
    if (len(current) < 2) {
      edivarutilerrbufadd("Illegal varaible name proposed for data set " + p);
      return -1;
    }
    const std::string base = p.empty() ? "Var" : p;
    int c = 1;
    if (current.compare(0, base.size(), base) == 0 && current.size() >= base.size() + 2 &&
        digit(current[base.size()]) && digit(current[base.size() + 1]))
      c = (current[base.size()] - '0') * 10 + (current[base.size() + 1] - '0') + 1;
    if (c > 99) {  // the numbered names of a base end at 99
      edivarutilerrbufadd("No free numbered name for " + base + "_" + d);
      return -1;
    }
    cc = two_digits(c);
  }
  if (len(p) + len(d) + len(cc) > max_name) {
    edivarutilerrbufadd("Varaible name too long!");
    return -2;
  }
  if (p.empty())
    var_name = cc.empty() ? d : "Var" + cc + "_" + d;
  else
    var_name = p + cc + "_" + d;
  return 0;
}

int ediutilvarmakenameoriginal(const std::string& proposed, const std::string& default_name_text,
                               std::string& var_name, bool counter) {
  const std::string d = trim(default_name_text);
  const std::string p = trim(proposed);
  if (len(p) + len(d) < 2) {
    edivarutilerrbufadd("Illegal varaible name proposed for data set " + p);
    return -1;
  }
  std::string cc;
  if (counter) {
    const std::string current = trim(var_name);
    if (len(current) < 2) {
      edivarutilerrbufadd("Illegal varaible name proposed for data set " + p);
      return -1;
    }
    int c = 1;
    const std::size_t n = current.size();
    if (digit(current[n - 2]) && digit(current[n - 1])) c = (current[n - 2] - '0') * 10 + (current[n - 1] - '0') + 1;
    if (c > 99) {
      edivarutilerrbufadd("No free numbered name for " + (p.empty() ? d : p + "_" + d));
      return -1;
    }
    cc = two_digits(c);
  }
  if (len(p) + len(d) + len(cc) > max_name) {
    edivarutilerrbufadd("Varaible name too long!");
    return -2;
  }
  std::string name = p.empty() ? d + cc : p + "_" + d + cc;
  for (char& ch : name)
    if (ch == ':') ch = '_';
  var_name = name;
  return 0;
}

int ediutilvarmakeuniquename(int d, const std::string& proposed, const std::string& class_name,
                             std::string& var_name) {
  if (ediutilvarmakename(proposed, class_name, var_name) < 0) return -1;
  for (;;) {
    const std::string name = trim(var_name);
    int rank = 20, sizes[20];
    if (edi_var_query(&d, name.data(), &rank, sizes, len(name)) < 0) return 0;
    if (ediutilvarmakename(proposed, class_name, var_name, true) < 0) return -1;
  }
}

void edx_class_var_put_basic_ac(int code, std::vector<std::pair<int, int>>& attributes,
                                std::vector<EdxComponentDecl>& components) {
  int position = 0;
  const bool found = edx_class_find(code, position) == 0;
  const std::string name = edx_name(code);
  const std::size_t colon = name.rfind(':');
  if (colon != std::string::npos && colon >= 1) {
    const int parent = edx_names_index(name.substr(0, colon));
    if (parent > 0 && edx_is_subclass(code, parent)) edx_class_var_put_basic_ac(parent, attributes, components);
  }
  if (!found) return;
  const EdxClass& c = edx_class_at(position);
  for (std::size_t i = 0; i < c.attr_names.size(); ++i) attributes.emplace_back(c.attr_names[i], c.attr_values[i]);
  for (const EdxComponent& k : c.components) components.push_back({k.name, k.type_id, k.optional ? 0 : 1});
}

int edx_class_var_put_basic(int d, const std::string& proposed, int code, int rank, const std::vector<int>& sizes,
                            std::string& var_name, const std::optional<int>& n_domains,
                            const std::vector<std::string>* domains) {
  int position = 0;
  if (edx_class_find(code, position) != 0) {
    edivarutilerrbufadd("Can't create " + trim(var_name) + " in EDI file");
    return -1;
  }
  const std::string class_name = edx_name(code);
  if (ediutilvarmakeuniquename(d, proposed, class_name, var_name) < 0) return -1;
  const std::string name = trim(var_name);
  int st;
  if (n_domains && domains) {
    const int nd = std::min(*n_domains, static_cast<int>(domains->size()));
    int width = 1;
    std::string block;
    std::vector<int> lens;
    std::vector<std::string> used(domains->begin(), domains->begin() + std::max(nd, 0));
    text_slots(used, block, lens, width);
    st = edi_var_put_domains(&d, name.data(), &rank, sizes.data(), &nd, block.data(), lens.data(), len(name), width);
  } else {
    st = edi_var_put(&d, name.data(), &rank, sizes.data(), len(name));
  }
  if (st < 0) {
    edivarutilerrbufadd("Can't create " + name + " in EDI file");
    return -1;
  }
  if (edi_var_put_class(&d, name.data(), class_name.data(), len(name), len(class_name)) < 0) {
    edivarutilerrbufadd("Can't set class for " + name);
    return -1;
  }
  std::vector<std::pair<int, int>> attributes;
  std::vector<EdxComponentDecl> components;
  edx_class_var_put_basic_ac(code, attributes, components);
  if (!attributes.empty()) {
    std::vector<std::string> names, values;
    for (const auto& [a, v] : attributes) {
      names.push_back(edx_name(a));
      values.push_back(edx_name(v));
    }
    std::string nb, vb;
    std::vector<int> nl, vl;
    int nw = 1, vw = 1;
    text_slots(names, nb, nl, nw);
    text_slots(values, vb, vl, vw);
    const int n = static_cast<int>(attributes.size());
    if (edi_var_put_attrs(&d, name.data(), &n, nb.data(), nl.data(), vb.data(), vl.data(), len(name), nw, vw) < 0) {
      edivarutilerrbufadd("Can't set attribute for " + name);
      return -1;
    }
  }
  if (!components.empty()) {
    std::vector<std::string> names;
    std::vector<int> types;
    for (const EdxComponentDecl& k : components) {
      names.push_back(trim(edx_name(k.name)));
      types.push_back(k.type_id);
    }
    std::string block;
    std::vector<int> lens;
    int width = 1;
    text_slots(names, block, lens, width);
    const int n = static_cast<int>(components.size());
    if (edi_var_put_components(&d, name.data(), &n, block.data(), lens.data(), types.data(), len(name), width) < 0) {
      edivarutilerrbufadd("Can't specify components for " + name);
      return -1;
    }
  }
  return 0;
}

int edx_var_put_double_range(int d, const std::string& proposed, int code, int n, double start, double end,
                             std::string& var_name) {
  if (n < 1) {
    edivarutilerrbufadd("Illegal data for new double vector of class " + class_text(code));
    return -1;
  }
  if (edx_class_var_put_basic(d, proposed, code, 1, {n}, var_name) < 0) return -1;
  const double step = n == 1 ? 0.0 : (end - start) / (n - 1);
  std::vector<double> v(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) v[static_cast<std::size_t>(k)] = start + k * step;
  const std::string name = trim(var_name);
  const int one = 1;
  if (edi_var_set_doubles(&d, name.data(), &one, &one, &one, &n, v.data(), len(name)) < 0) {
    edivarutilerrbufadd("Can't set components for " + name);
    return -1;
  }
  return 0;
}

int edx_var_put_double_vectors(int d, const std::string& proposed, int code, int c, int m,
                               const std::vector<double>& values, std::string& var_name) {
  if (edx_class_var_put_basic(d, proposed, code, 1, {m}, var_name) < 0) return -1;
  const std::string name = trim(var_name);
  const int one = 1;
  for (int k = 1; k <= c; ++k) {
    const double* v = values.data() + static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(m);
    if (static_cast<std::size_t>(k) * static_cast<std::size_t>(m) > values.size() ||
        edi_var_set_doubles(&d, name.data(), &k, &one, &one, &m, v, len(name)) < 0) {
      edivarutilerrbufadd("Can't set components for " + name);
      return -1;
    }
  }
  return 0;
}

int edx_var_put_string_vector(int d, const std::string& proposed, int code, std::string& var_name,
                              const std::optional<int>& n, const std::optional<int>& count,
                              const std::optional<int>& first, const std::vector<std::string>* texts) {
  const std::string illegal = "Illegal data for new string vector of class " + class_text(code);
  int position = 0;
  if (edx_class_find(code, position) != 0) {
    edivarutilerrbufadd(illegal);
    return -1;
  }
  const EdxClass& c = edx_class_at(position);
  int size = 0, cnt = 0, fst = 1;
  std::vector<std::string> values;
  if (!c.fixed_values.empty()) {
    const int f = static_cast<int>(c.fixed_values.size());
    size = n ? *n : f;
    if (size < 1 || size > f) {  // no texts beyond the class's fixed values
      edivarutilerrbufadd(illegal);
      return -1;
    }
    cnt = size;
    for (int i = 0; i < size; ++i) values.push_back(edx_name(c.fixed_values[static_cast<std::size_t>(i)]));
  } else {
    if (!n || !count || !first || !texts) {
      edivarutilerrbufadd("Missing data for new string vector of class " + class_text(code));
      return -1;
    }
    if (!box_ok(*n, *count, *first) || static_cast<int>(texts->size()) < *count) {
      edivarutilerrbufadd(illegal);
      return -1;
    }
    size = *n;
    cnt = *count;
    fst = *first;
    values.assign(texts->begin(), texts->begin() + cnt);
  }
  if (edx_class_var_put_basic(d, proposed, code, 1, {size}, var_name) < 0) return -1;
  const std::string name = trim(var_name);
  std::string block;
  std::vector<int> lens;
  int width = 1;
  text_slots(values, block, lens, width);
  const int one = 1;
  if (edi_var_set_strings(&d, name.data(), &one, &one, &fst, &cnt, block.data(), lens.data(), len(name), width) < 0) {
    edivarutilerrbufadd("Can't set components for " + name);
    return -1;
  }
  return 0;
}

int edx_var_put_dcomplex_array(int d, const std::string& proposed, int code, int rank, const std::vector<int>& sizes,
                               const std::vector<int>& counts, const std::vector<int>& firsts,
                               const std::vector<std::complex<double>>& values, std::string& var_name,
                               const std::optional<int>& n_domains, const std::vector<std::string>* domains) {
  bool ok = rank >= 0 && static_cast<int>(sizes.size()) >= rank && static_cast<int>(counts.size()) >= rank &&
            static_cast<int>(firsts.size()) >= rank;
  std::size_t elements = 1;
  for (int k = 0; ok && k < rank; ++k) {
    ok = box_ok(sizes[static_cast<std::size_t>(k)], counts[static_cast<std::size_t>(k)], firsts[static_cast<std::size_t>(k)]);
    elements *= static_cast<std::size_t>(std::max(counts[static_cast<std::size_t>(k)], 0));
  }
  if (ok && n_domains && domains) ok = static_cast<int>(domains->size()) >= *n_domains;
  if (ok) ok = values.size() >= elements;
  if (!ok) {
    edivarutilerrbufadd("Illegal data for new dcomplex 5d array of class " + class_text(code));
    return -1;
  }
  const std::vector<int> sz(sizes.begin(), sizes.begin() + rank);
  if (edx_class_var_put_basic(d, proposed, code, rank, sz, var_name, n_domains, domains) < 0) return -1;
  const std::string name = trim(var_name);
  const int one = 1;
  if (edi_var_set_dcomplexes(&d, name.data(), &one, &rank, firsts.data(), counts.data(),
                             reinterpret_cast<const double*>(values.data()), len(name)) < 0) {
    edivarutilerrbufadd("Can't set components for " + name);
    return -1;
  }
  return 0;
}

int edx_var_put_double_vector(int d, const std::string& proposed, int code, int n, int count, int first,
                              const std::vector<double>& values, std::string& var_name) {
  if (!box_ok(n, count, first) || static_cast<int>(values.size()) < count) {
    edivarutilerrbufadd("Illegal data for new double vector of class " + class_text(code));
    return -1;
  }
  if (edx_class_var_put_basic(d, proposed, code, 1, {n}, var_name) < 0) return -1;
  const std::string name = trim(var_name);
  const int one = 1;
  if (edi_var_set_doubles(&d, name.data(), &one, &one, &first, &count, values.data(), len(name)) < 0) {
    edivarutilerrbufadd("Can't set components for " + name);
    return -1;
  }
  return 0;
}

int edx_var_put_dcomplex_vector(int d, const std::string& proposed, int code, int n, int count, int first,
                                const std::vector<std::complex<double>>& values, std::string& var_name) {
  if (!box_ok(n, count, first) || static_cast<int>(values.size()) < count) {
    edivarutilerrbufadd("Illegal data for new dcomplex vector of class " + class_text(code));
    return -1;
  }
  if (edx_class_var_put_basic(d, proposed, code, 1, {n}, var_name) < 0) return -1;
  const std::string name = trim(var_name);
  const int one = 1;
  if (edi_var_set_dcomplexes(&d, name.data(), &one, &one, &first, &count,
                             reinterpret_cast<const double*>(values.data()), len(name)) < 0) {
    edivarutilerrbufadd("Can't set components for " + name);
    return -1;
  }
  return 0;
}

int edx_var_put_container(int d, const std::string& proposed, int code, const std::vector<std::string>& refs,
                          int n_refs, std::string& var_name) {
  edx_class_var_put_basic(d, proposed, code, 0, {}, var_name);
  const std::string name = trim(var_name);
  const int n = std::max(0, std::min(n_refs, static_cast<int>(refs.size())));
  std::string block;
  std::vector<int> lens;
  int width = 1;
  text_slots(std::vector<std::string>(refs.begin(), refs.begin() + n), block, lens, width);
  if (edi_var_put_refs(&d, name.data(), &n, block.data(), lens.data(), len(name), width) < 0) {
    edivarutilerrbufadd("Can't set references for " + name);
    return -1;
  }
  return 0;
}

int edx_var_update_double_vector(int d, int count, int first, const std::vector<double>& values,
                                 const std::string& var_name) {
  const std::string name = trim(var_name);
  if (count < 1 || first < 1 || static_cast<int>(values.size()) < count) {
    edivarutilerrbufadd("Illegal data for update of " + name);
    return -1;
  }
  int rank = 1, size = 0;
  const int q = edi_var_query(&d, name.data(), &rank, &size, len(name));
  if (q < 0) {
    edivarutilerrbufadd("EDI variable" + name + " not found!");
    return -1;
  }
  if (q == 1 || rank != 1 || first + count - 1 > size) {
    edivarutilerrbufadd("EDI variable" + name + " wrong size!");
    return -1;
  }
  int n = 1, lens[1] = {0}, cut = 0, type = 0;
  char cname[1];
  const int qc = edi_var_query_components(&d, name.data(), &n, cname, lens, &cut, &type, len(name), 0);
  if (qc < 0) {
    edivarutilerrbufadd(edi_text(d, qc));
    return -1;
  }
  if (n < 1 || type != 8) {
    edivarutilerrbufadd("EDI variable" + name + " wrong type!");
    return -1;
  }
  const int one = 1;
  const int st = edi_var_set_doubles(&d, name.data(), &one, &one, &first, &count, values.data(), len(name));
  if (st < 0) {
    edivarutilerrbufadd(edi_text(d, st));
    return -1;
  }
  return 0;
}

}  // namespace vexil::edx
