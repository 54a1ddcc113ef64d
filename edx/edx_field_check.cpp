// edx/edx_field_check.cpp — recognition of the field of an existing EDI file.
#include "edx/edx_field_check.hpp"

#include <cstdio>

#include "EDI/edi.hpp"
#include "core/cps.hpp"
#include "edx/edx_classes.hpp"
#include "edx/edx_errors.hpp"

namespace vexil::edx {
namespace {
// Resolves class codes through names: a variable's class text, or failing that its own name, is
// looked up in the EDX name table and then in the class model, which must be loaded before a call.
// The field check starts from the field container, collects the variables it refers to, and picks
// the component array, scan range and optional parts out of that one list by class code. Each
// stage needs what the previous one stored in the EdxFieldCheck, so the order is fixed. Results
// are written as they are found, so after a refusal the structure is partly filled.
constexpr int width = 132;

int len(const std::string& s) { return static_cast<int>(s.size()); }

// Older lines are dropped first, so the message given here is the one line the caller finds in the
// buffer.
void only(const std::string& message) {
  edivarutilerrbufreset();
  edivarutilerrbufadd(message);
}

std::string edi_text(int d, int status) {
  std::string text(80, ' ');
  int n = 0;
  edi_error(&d, &status, text.data(), &n, 80);
  text.resize(static_cast<std::size_t>(std::min(n, 80)));
  return text;
}

// Four columns, right aligned: 7 gives three blanks and 7. A number that needs more room, such as
// 10000 or -1000, gives four asterisks.
std::string file_id(int d) {
  char buf[16];
  if (d > 9999 || d < -999) return "****";
  std::snprintf(buf, sizeof buf, "%4d", d);
  return buf;
}

// The class text of a variable: 0, 1 (cut) or the negative query status.
int class_text(int d, const std::string& name, std::string& text) {
  text.assign(width, ' ');
  int n = 0;
  const int st = edi_var_query_class(&d, name.data(), text.data(), &n, len(name), width);
  text.resize(static_cast<std::size_t>(std::max(0, std::min(n, width))));
  return st;
}

// All variable names of the folder (name order); status of the listing.
int list_all(int d, std::vector<std::string>& names) {
  names.clear();
  // The first pass has room for one name and mainly learns the count; with 7 variables the second
  // pass runs with 7 slots of 132 characters, 924 in all. A length over 132 is judged after the
  // count fits, and gives 2, which is kept apart from the negative EDI codes.
  int room = 1;
  for (int pass = 0; pass < 2; ++pass) {
    std::string block(static_cast<std::size_t>(room) * width, ' ');
    std::vector<int> lens(static_cast<std::size_t>(room), 0);
    int count = room, cut = 0;
    const int st = edi_var_list(&d, &count, block.data(), lens.data(), &cut, width);
    if (st < 0) return st;
    if (st == 1 && count > room && pass == 0) {
      room = count;
      continue;
    }
    if (st == 1 && cut > width) return 2;
    for (int i = 0; i < std::min(count, room); ++i)
      names.push_back(block.substr(static_cast<std::size_t>(i) * width, static_cast<std::size_t>(lens[i])));
    return 0;
  }
  return 0;
}

// A status of 0 or more counts as existing, so a variable still passes when the query returns a
// positive status. The size array has at least one element even for a room of 0.
bool var_exists(int d, const std::string& name, int room) {
  std::vector<int> sizes(static_cast<std::size_t>(std::max(room, 1)));
  int rank = room;
  return edi_var_query(&d, name.data(), &rank, sizes.data(), len(name)) >= 0;
}

// The attribute must be in the file, known by name, belong to class k of the model, and carry the
// model's value. Values are compared as name codes, an empty value as code 0, so a text absent
// from the name table passes just when its looked-up code equals the model's. The first failing
// step leaves its message.
bool legal_attribute(int d, const std::string& v, int k, const std::string& a) {
  std::string value(width, ' ');
  int n = 0;
  if (edi_var_query_attr(&d, v.data(), a.data(), value.data(), &n, len(v), len(a), width) < 0) {
    only("Missing attribute " + a + " in EDI varaible " + v + "!");
    return false;
  }
  value.resize(static_cast<std::size_t>(std::max(0, std::min(n, width))));
  const int value_code = value.empty() ? 0 : edx_names_index(value);
  const int attr_code = edx_names_index(a);
  if (attr_code == 0) {
    only("Attribute " + a + " unknown in EDX!");
    return false;
  }
  int model_value = 0;
  if (edx_class_find_attribute(k, attr_code, model_value) != 0) {
    only("Attribute " + a + " unknown in class " + edx_name(k));
    return false;
  }
  if (model_value != value_code) {
    only("KALMO fields can't handle value of attribute " + a);
    return false;
  }
  return true;
}
}  // namespace

// A class text that is present but empty gives code 1, and a negative query status falls back to
// the name of the variable as the class name. A return of -1 can leave code set to a name that is
// not a class, so use code only after a return of 0.
int edx_var_query_class(int d, const std::string& var_name, int& code) {
  const std::string name = core::trim_right(var_name);
  std::string text;
  const int st = class_text(d, name, text);
  if (st == 1) {
    code = 0;
    return 1;
  }
  code = st == 0 ? (text.empty() ? 1 : edx_names_index(text)) : edx_names_index(name);
  if (code < 1) return -1;
  int position = 0;
  return edx_class_find(code, position) == 0 ? 0 : -1;
}

int edx_var_list_class(int d, int code, int& count, std::vector<std::string>& names, const std::string& preferred) {
  names.clear();
  count = 0;
  std::string wanted = edx_name(code);
  core::locase_chs(wanted);
  std::vector<std::string> all;
  const int st = list_all(d, all);
  if (st < 0 || st == 2) {
    only("EDI FILE_ID " + core::trim_right(file_id(d)) + ": " +
         (st < 0 ? "Attempt to get var list failed" : "Var name longer that EDX_NAME_LENGTH"));
    return -1;
  }
  std::vector<std::string> of_class;
  for (const std::string& v : all) {
    std::string text;
    // Stricter than edx_var_query_class: a negative status for one variable ends the whole listing
    // instead of falling back to its name.
    if (class_text(d, v, text) < 0) {
      only("EDI FILE_ID " + core::trim_right(file_id(d)) + ": Attempt to get var class failed");
      return -1;
    }
    core::locase_chs(text);
    if (text == wanted) of_class.push_back(v);
  }
  // The preferred name is matched with its case, unlike the class text, which was lowered on both
  // sides.
  const std::string pref = core::trim_right(preferred);
  if (!of_class.empty()) {
    // A preferred name that is not among them leaves the whole list, never unfilled names.
    for (const std::string& v : of_class)
      if (!pref.empty() && v == pref) {
        names = {v};
        count = 1;
        return 0;
      }
    names = of_class;
    count = static_cast<int>(names.size());
    return 0;
  }
  // Reached when no variable has the class. Finding no name either is still a return of 0 with
  // count 0, so callers have to test the count.
  for (const std::string& v : all) {
    std::string lower = v;
    core::locase_chs(lower);
    if (lower == wanted) {
      names = {v};
      count = 1;
      return 0;
    }
  }
  return 0;
}

int edx_check_field_in_file(int d, EdxFieldCheck& c, const EdxCheckAsk& ask) {
  // The incoming rank is the room of the domain lists; it is kept because c.rank is overwritten
  // with the real rank further down.
  const int room = c.rank;
  c.field_class = 85;
  std::vector<std::string> list;
  int count = 0;
  if (edx_var_list_class(d, 85, count, list, c.field_var) != 0) {
    // The newest line is popped before the buffer is emptied and then pushed again, which keeps
    // the reason and drops what lay below it.
    only(core::trim_right(edx_error_msg_get()));
    return -1;
  }
  c.far_field = count > 0;
  if (count == 0) {
    c.field_class = 84;
    if (edx_var_list_class(d, 84, count, list, c.field_var) != 0) {
      only(core::trim_right(edx_error_msg_get()));
      return -1;
    }
    if (count == 0) {
      only("No field found in EDI file");
      return -1;
    }
  }
  c.field_var = list.front();
  const std::string& fv = c.field_var;
  for (const char* a : {"SpaceTypeAxis", "TimeDependency", "TimeTypeAxis"})
    if (!legal_attribute(d, fv, c.field_class, a)) return -1;

  // Every reference of the field variable, however many.
  std::vector<std::string> refs;
  // Starts with 20 slots and repeats with the reported number when that is larger, so 25
  // references take two queries. Status 1 with enough slots is taken as a name that was cut, and
  // ends with 1.
  for (int ref_room = 20;;) {
    std::string block(static_cast<std::size_t>(ref_room) * width, ' ');
    std::vector<int> lens(static_cast<std::size_t>(ref_room), 0);
    int n = ref_room, cut = 0;
    const int st = edi_var_query_refs(&d, fv.data(), &n, block.data(), lens.data(), &cut, len(fv), width);
    if (st < 0) {
      only("Error from EDI:  " + edi_text(d, st));
      return -1;
    }
    if (st == 1 && n > ref_room) {
      ref_room = n;
      continue;
    }
    if (st == 1) {
      only("Array for referenced names too short!");
      return 1;
    }
    for (int i = 0; i < n; ++i)
      refs.push_back(block.substr(static_cast<std::size_t>(i) * width, static_cast<std::size_t>(lens[i])));
    break;
  }
  // A name can be stored with a trailing NUL as part of it, so both spellings are tried before the
  // reference counts as missing.
  for (const std::string& r : refs)
    if (!var_exists(d, r, room) && !var_exists(d, r + std::string(1, '\0'), room)) {
      only("Missing EDI var " + r);
      return -1;
    }

  bool found = false;
  for (const std::string& r : refs) {
    c.component_var = r;
    // The references are taken in file order up to the first usable component array, so one of
    // unknown class ahead of it refuses the field, while one behind it is not looked at here.
    const int st = edx_var_query_class(d, r, c.component_class);
    if (st == -1) {
      only("Field component class not handled by EDX utility!");
      return -1;
    }
    if (st == 1) {
      only("Name in EDI file longer that EDX_NAME_LENGTH");
      return 1;
    }
    // A far field holds a radiation pattern or E or H components (an H field
    // written by the field writers); a near field E or H components.
    if (c.component_class == 86 || c.component_class == 87 || (c.far_field && c.component_class == 97)) {
      found = true;
      break;
    }
  }
  if (!found) {
    only("Field component class not handled by EDX utility!");
    return -1;
  }
  const std::string& cv = c.component_var;
  if (ask.complex_values) {
    c.complex_values = true;
    if (c.component_class == 97) {
      // Name slots of length 0 are passed since just the types matter. They start at 0, so the
      // value type counts as complex when the query stores 10 for the first component.
      int n = 3, lens[3], cut = 0, types[3] = {0, 0, 0};
      char names[3];
      edi_var_query_components(&d, cv.data(), &n, names, lens, &cut, types, len(cv), 0);
      c.complex_values = n >= 1 && types[0] == 10;
    }
  }
  c.n_components = c.far_field ? 2 : 3;

  c.rank = room;
  const std::size_t r_room = static_cast<std::size_t>(std::max(room, 0));
  // These lists keep the length of the room, with zeros behind the real rank; users have to cut
  // them to c.rank, as the readers do.
  c.sizes.assign(r_room, 0);
  c.domain_lens.assign(r_room, 0);
  c.domain_classes.assign(r_room, 0);
  std::string block(r_room * width, ' ');
  int n_domains = room, cut = 0, rank = room;
  const int qd = edi_var_query_domains(&d, cv.data(), &rank, c.sizes.data(), &n_domains, block.data(),
                                       c.domain_lens.data(), &cut, len(cv), width);
  if (qd < 0) {
    only("Error from EDI:  " + edi_text(d, qd));
    return -1;
  }
  if (qd == 1) {
    only("Provided arrays too small for EDI query.");
    return 1;
  }
  c.rank = rank;
  c.domains.clear();
  for (int i = 0; i < n_domains; ++i)
    c.domains.push_back(block.substr(static_cast<std::size_t>(i) * width, static_cast<std::size_t>(c.domain_lens[static_cast<std::size_t>(i)])));
  if (c.far_field && (rank < 3 || rank > 5)) {
    only("KALMO's EDI implementation only accepts far field EDI variable of rank 3, 4 or 5");
    return -1;
  }
  if (!c.far_field && (rank < 3 || rank > 6)) {
    only("KALMO's EDI implementation only accepts  near field EDI variable of rank 3, 4, 5 or 6");
    return -1;
  }
  for (const std::string& dn : c.domains)
    if (!var_exists(d, dn, 20)) {
      only("Missing EDI var " + dn);
      return -1;
    }
  for (std::size_t i = 0; i < c.domains.size(); ++i) {
    int code = 0;
    if (edx_var_query_class(d, c.domains[i], code) != 0 || code == 0) {
      only("Domain class in EDI file. unknown to KALMO EDX");
      return -1;
    }
    c.domain_classes[i] = code;
  }

  // The first reference of a class below 27 decides: 28 to 31 fit a far field, 32 to 37 a near
  // field, and a mismatch refuses at once without trying later references. An unresolved class
  // ends the search. The class field doubles as scratch, so it is meaningful after a find only.
  bool scan = false;
  for (const std::string& r : refs) {
    if (edx_var_query_class(d, r, c.scan_range_class) != 0) break;
    if (!edx_is_subclass(c.scan_range_class, 27)) continue;
    const int k = c.scan_range_class;
    const bool ok = c.far_field ? (k >= 28 && k <= 31) : (k >= 32 && k <= 37);
    if (!ok) {
      c.scan_range_class = 0;
      only("Field_storage can't handle selected scan_range");
      return -1;
    }
    scan = true;
    break;
  }
  if (!scan) {
    only("Can't determine scan_range type");
    return -1;
  }
  // Set to a fixed class code; the file is not consulted for it.
  if (ask.sampling) c.sampling = 160;
  if (ask.polarisation) {
    bool pol = false;
    for (const std::string& r : refs) {
      if (edx_var_query_class(d, r, c.polarisation_class) != 0) break;
      if (edx_is_subclass(c.polarisation_class, 49)) {
        pol = true;
        break;
      }
    }
    if (!pol) {
      only("Can't determine polarisation type");
      return -1;
    }
  }
  if (ask.beam_pointing) {
    // Unlike the polarisation basis, a missing beam pointing is no refusal; the flag just stays
    // false.
    c.beam_pointing = false;
    for (const std::string& r : refs) {
      int k = 0;
      if (edx_var_query_class(d, r, k) != 0) break;
      if (edx_is_subclass(k, 39)) {
        c.beam_pointing = true;
        break;
      }
    }
  }
  return 0;
}

}  // namespace vexil::edx
