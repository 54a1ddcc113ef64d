// EDI/edi_describe.cpp — flat interface for classes, attributes, components and references.
#include "EDI/edi_describe.hpp"

#include <algorithm>
#include <set>

#include "EDI/flat_support.hpp"

using namespace EDI;
using namespace EDI::flat;

namespace {
// Gives a component the type of an id; an id without a type, or a type other
// than structure for a component with sub-components, leaves it unchanged.
void apply_type_id(Component& c, int id) {
  // A slot of the table can be empty, so an id inside the range still needs the null test. With 40
  // slots, -1 and 40 fail the range test and the component stays as it is.
  const auto& table = Type::vec();
  if (id < 0 || static_cast<std::size_t>(id) >= table.size() || !table[static_cast<std::size_t>(id)]) return;
  c.set_type(table[static_cast<std::size_t>(id)]);
}

// The components of flat number c (0: the top level); nullptr for -15.
std::vector<Component>* component_list(Variable& v, int c) {
  // Number 0 is answered without calling size_components, so a caller that needs up-to-date
  // component numbers has to call it itself.
  if (c == 0) return &v.comp_tree_;
  // Numbers count from 1, the flat list from 0: with 5 components, 5 becomes index 4 and 6 gives
  // nullptr. The result points into the variable's own tree, so fetch it again after a resize.
  if (c < 0 || static_cast<std::size_t>(c) > v.size_components()) return nullptr;
  return &v.get_component(static_cast<std::size_t>(c - 1)).child;
}
}  // namespace

extern "C" {

// Returns the status set by lookup when there is no such variable, 1 when the class name was cut
// to cls_width, else 0. Queries do not ask lookup for the folder, as they have no change to mark.
int edi_var_query_class(const int* d, const char* name, char* cls, int* cls_len, int name_len, int cls_width) {
  int st;
  Variable* v = lookup(*d, name, name_len, &st);
  if (!v) return st;
  return text_out(v->class_name, cls, cls_len, cls_width) ? 1 : 0;
}

// Lookup also delivers the folder here, because mark_modified needs it to record the change. The
// other setters keep the same order: find, check, change, mark.
int edi_var_put_class(const int* d, const char* name, const char* cls, int name_len, int cls_len) {
  int st;
  Folder* f = nullptr;
  Variable* v = lookup(*d, name, name_len, &st, &f);
  if (!v) return st;
  v->class_name = text_in(cls, cls_len);
  mark_modified(f);
  return 0;
}

int edi_var_query_domain_structure(const int* d, const char* name, char* structure, int* structure_len,
                                   int name_len, int structure_width) {
  int st;
  Variable* v = lookup(*d, name, name_len, &st);
  if (!v) return st;
  return text_out(v->structure, structure, structure_len, structure_width) ? 1 : 0;
}

// The text replaces the old structure as given; it is not compared with the variable's domain
// names.
int edi_var_put_domain_structure(const int* d, const char* name, const char* structure, int name_len,
                                 int structure_len) {
  int st;
  Folder* f = nullptr;
  Variable* v = lookup(*d, name, name_len, &st, &f);
  if (!v) return st;
  v->structure = text_in(structure, structure_len);
  mark_modified(f);
  return 0;
}

// A missing attribute gives -11 and leaves value and value_len untouched, which tells it apart
// from an attribute whose value is empty.
int edi_var_query_attr(const int* d, const char* name, const char* attr, char* value, int* value_len, int name_len,
                       int attr_len, int value_width) {
  int st;
  Variable* v = lookup(*d, name, name_len, &st);
  if (!v) return st;
  auto it = v->attributes.find(text_in(attr, attr_len));
  if (it == v->attributes.end()) return -11;
  return text_out(it->second, value, value_len, value_width) ? 1 : 0;
}

// Adds but does not replace: an existing name gives -5 and keeps its value. Use edi_var_put_attrs
// to overwrite.
int edi_var_put_attr(const int* d, const char* name, const char* attr, const char* value, int name_len,
                     int attr_len, int value_len) {
  int st;
  Folder* f = nullptr;
  Variable* v = lookup(*d, name, name_len, &st, &f);
  if (!v) return st;
  const std::string key = text_in(attr, attr_len);
  if (v->attributes.count(key)) return -5;
  v->attributes[key] = text_in(value, value_len);
  mark_modified(f);
  return 0;
}

// Names and values share the index i, so entry i of attrs belongs to entry i of values. The map
// supplies them sorted by name, not in the order they were added.
int edi_var_query_attrs(const int* d, const char* name, int* count, char* attrs, int* attr_lens, int* attr_cut,
                        char* values, int* value_lens, int* value_cut, int name_len, int attr_width,
                        int value_width) {
  int st;
  Variable* v = lookup(*d, name, name_len, &st);
  if (!v) return st;
  // count carries the caller's room in and the full number out, so the room has to be saved before
  // count is overwritten.
  const int room = *count;
  if (room < 0) return -32;
  *attr_cut = 0;
  *value_cut = 0;
  bool cut = false;
  int i = 0;
  for (const auto& [k, val] : v->attributes) {
    if (i < room) {
      // list_out stands left of || so that it runs even when cut is already true; the other way
      // round, the first cut would stop the copying of later entries.
      cut = list_out(k, attrs, attr_width, i, attr_lens, attr_cut) || cut;
      cut = list_out(val, values, value_width, i, value_lens, value_cut) || cut;
    }
    // Counting goes on past the room: with room 2 and 5 attributes, two are filled, count becomes
    // 5 and the result is 1.
    ++i;
  }
  *count = i;
  return cut || room < i ? 1 : 0;
}

// Unlike edi_var_put_attr, this overwrites existing names, and a name given twice keeps its last
// value. Attributes not in the list stay.
int edi_var_put_attrs(const int* d, const char* name, const int* n, const char* attrs, const int* attr_lens,
                      const char* values, const int* value_lens, int name_len, int attr_width, int value_width) {
  int st;
  Folder* f = nullptr;
  Variable* v = lookup(*d, name, name_len, &st, &f);
  if (!v) return st;
  if (*n < 0 || attr_width < 0 || value_width < 0) return -32;
  for (int i = 0; i < *n; ++i)
    v->attributes[list_item(attrs, attr_width, i, attr_lens[i])] = list_item(values, value_width, i, value_lens[i]);
  mark_modified(f);
  return 0;
}

// Removes all the named attributes or none: names are checked in a first pass, and one unknown
// name returns -11 before anything is erased.
int edi_var_remove_attrs(const int* d, const char* name, const int* n, const char* attrs, const int* attr_lens,
                         int name_len, int attr_width) {
  int st;
  Folder* f = nullptr;
  Variable* v = lookup(*d, name, name_len, &st, &f);
  if (!v) return st;
  if (*n < 0 || attr_width < 0) return -32;
  // The set folds repeated names, so a name listed twice is erased once and is no error.
  std::set<std::string> keys;
  for (int i = 0; i < *n; ++i) {
    const std::string k = list_item(attrs, attr_width, i, attr_lens[i]);
    if (!v->attributes.count(k)) return -11;
    keys.insert(k);
  }
  for (const std::string& k : keys) v->attributes.erase(k);
  mark_modified(f);
  return 0;
}

int edi_var_rename_attr(const int* d, const char* name, const char* old_attr, const char* new_attr, int name_len,
                        int old_len, int new_len) {
  int st;
  Folder* f = nullptr;
  Variable* v = lookup(*d, name, name_len, &st, &f);
  if (!v) return st;
  st = v->rename_attr(text_in(old_attr, old_len), text_in(new_attr, new_len));
  // A failed rename changed nothing, so the folder is not marked.
  if (st == 0) mark_modified(f);
  return st;
}

// Lists the top level only; sub-components are reached through edi_var_query_nested_components.
// With count 0 on entry it acts as a size probe: nothing is filled, count gets the number, and the
// result is 1 if there are components.
int edi_var_query_components(const int* d, const char* name, int* count, char* names, int* name_lens,
                             int* longest_cut, int* type_ids, int name_len, int names_width) {
  int st;
  Variable* v = lookup(*d, name, name_len, &st);
  if (!v) return st;
  const int room = *count;
  if (room < 0) return -32;
  *longest_cut = 0;
  bool cut = false;
  const int n = static_cast<int>(v->size_top_components());
  for (int i = 0; i < n && i < room; ++i) {
    const Component& c = v->get_top_component(static_cast<std::size_t>(i));
    cut = list_out(c.name, names, names_width, i, name_lens, longest_cut) || cut;
    type_ids[i] = static_cast<int>(c.get_type()->id());
  }
  *count = n;
  return cut || room < n ? 1 : 0;
}

// Sets the number of top-level components to n, then writes each name and type. The sign checks
// come before the resize because a negative n cast to size_t would ask for a huge list.
int edi_var_put_components(const int* d, const char* name, const int* n, const char* names, const int* name_lens,
                           const int* type_ids, int name_len, int names_width) {
  int st;
  Folder* f = nullptr;
  Variable* v = lookup(*d, name, name_len, &st, &f);
  if (!v) return st;
  if (*n < 0 || names_width < 0) return -32;
  v->resize_components(static_cast<std::size_t>(*n));
  for (int i = 0; i < *n; ++i) {
    Component& c = v->get_top_component(static_cast<std::size_t>(i));
    c.name = list_item(names, names_width, i, name_lens[i]);
    // A type id that is not accepted raises no error here; the name is still stored and the call
    // returns 0.
    apply_type_id(c, type_ids[i]);
  }
  mark_modified(f);
  return 0;
}

// Translates a place within one list, the top level or the children of component c, into the
// numbers that the other routines take as c.
int edi_var_query_components_indices(const int* d, const char* name, const int* c, int* count, int* positions,
                                     int name_len) {
  int st;
  Variable* v = lookup(*d, name, name_len, &st);
  if (!v) return st;
  std::vector<Component>* list = component_list(*v, *c);
  if (!list) return -15;
  const int room = *count;
  if (room < 0) return -32;
  // Needed for c = 0, where component_list does not call size_components and the number fields
  // could be out of date.
  v->size_components();  // numbers are set by the rebuild
  const int n = static_cast<int>(list->size());
  for (int i = 0; i < n && i < room; ++i) positions[i] = static_cast<int>((*list)[static_cast<std::size_t>(i)].number);
  *count = n;
  return room < n ? 1 : 0;
}

int edi_var_query_component_sizes(const int* d, const char* name, const int* c, int* rank, int* additional_rank,
                                  int* sizes, int name_len) {
  int st;
  Variable* v = lookup(*d, name, name_len, &st);
  if (!v) return st;
  // size_components is called before get_component so that the range is tested against the current
  // flat list. Number 0 is refused, as the top level has no sizes of its own.
  if (*c < 1 || static_cast<std::size_t>(*c) > v->size_components()) return -15;
  const Component& comp = v->get_component(static_cast<std::size_t>(*c - 1));
  const int room = *rank;
  if (room < 0) return -32;
  const int t = static_cast<int>(comp.get_rank());
  const int m = std::min(room, t);
  // The caller's order is the reverse of the stored one: with rank 3 and enough room, sizes[0]
  // comes from dimension 2 and sizes[2] from dimension 0.
  for (int j = 0; j < m; ++j) sizes[j] = static_cast<int>(comp.get_size(static_cast<std::size_t>(m - 1 - j)));
  *rank = t;
  *additional_rank = static_cast<int>(comp.get_additional_rank());
  return room < t ? 1 : 0;
}

// Replaces the component's own dimensions. An additional_rank of 0 drops them, as neither loop
// over sizes then runs.
int edi_var_put_component_sizes(const int* d, const char* name, const int* c, const int* additional_rank,
                                const int* sizes, int name_len) {
  int st;
  Folder* f = nullptr;
  Variable* v = lookup(*d, name, name_len, &st, &f);
  if (!v) return st;
  if (*c < 1 || static_cast<std::size_t>(*c) > v->size_components()) return -15;
  const int a = *additional_rank;
  if (a < 0 || !sizes_ok(sizes, a)) return -32;
  Component& comp = v->get_component(static_cast<std::size_t>(*c - 1));
  // Divides the present own dimensions out of the total, leaving the part the new ones will
  // multiply. With a total of 24 and own sizes 2 and 3, 24 / 6 leaves 4. The max with 1 keeps a
  // zero size from causing a division by zero.
  std::uint64_t total = comp.total_size() / std::max<std::uint64_t>(1, [&] {
    std::uint64_t p = 1;
    for (std::size_t i = 0; i < comp.get_additional_rank(); ++i) p *= comp.get_additional_size(i);
    return p;
  }());
  // Multiplies the new sizes in with an overflow test, continuing the example: 4 with sizes 5 and
  // 2 gives 40. This runs before the first change, so a product beyond 64 bits returns -32 with
  // the component as it was.
  for (int i = 0; i < a; ++i)
    if (__builtin_mul_overflow(total, static_cast<std::uint64_t>(sizes[i]), &total)) return -32;
  if (comp.set_additional_rank(static_cast<std::size_t>(a)) != 0) return -32;
  // Stores in reverse, matching the query: with a = 3, sizes[0] goes to dimension 2 and sizes[2]
  // to dimension 0.
  for (int i = 0; i < a; ++i)
    if (comp.set_additional_size(static_cast<std::size_t>(a - 1 - i), static_cast<std::uint64_t>(sizes[i]), true))
      return -32;
  // The flat list was built with the old dimensions, so it is dropped after the change.
  v->clear_flat_list();
  mark_modified(f);
  return 0;
}

// Lists the direct children of component c, or the top level for 0, with all their texts; deeper
// levels need a further call with the child's number.
int edi_var_query_nested_components(const int* d, const char* name, const int* c, int* count, char* names,
                                    int* name_lens, int* name_cut, char* units, int* unit_lens, int* unit_cut,
                                    int* type_ids, char* assocs, int* assoc_lens, int* assoc_cut, char* srefs,
                                    int* sref_lens, int* sref_cut, int name_len, int names_width, int units_width,
                                    int assocs_width, int srefs_width) {
  int st;
  Variable* v = lookup(*d, name, name_len, &st);
  if (!v) return st;
  std::vector<Component>* list = component_list(*v, *c);
  if (!list) return -15;
  // Both the number and the room are checked before an output is written, so -15 and -32 leave the
  // caller's variables alone.
  const int room = *count;
  if (room < 0) return -32;
  *name_cut = *unit_cut = *assoc_cut = *sref_cut = 0;
  bool cut = false;
  const int n = static_cast<int>(list->size());
  for (int i = 0; i < n && i < room; ++i) {
    const Component& comp = (*list)[static_cast<std::size_t>(i)];
    cut = list_out(comp.name, names, names_width, i, name_lens, name_cut) || cut;
    cut = list_out(comp.unit, units, units_width, i, unit_lens, unit_cut) || cut;
    type_ids[i] = static_cast<int>(comp.get_type()->id());
    cut = list_out(comp.association, assocs, assocs_width, i, assoc_lens, assoc_cut) || cut;
    cut = list_out(comp.structure_reference, srefs, srefs_width, i, sref_lens, sref_cut) || cut;
  }
  *count = n;
  return cut || room < n ? 1 : 0;
}

// Resizes one list, the top level or the children of component c, to n entries and fills in each
// one.
int edi_var_put_nested_components(const int* d, const char* name, const int* c, const int* n, const char* names,
                                  const int* name_lens, const char* units, const int* unit_lens,
                                  const int* type_ids, const char* assocs, const int* assoc_lens,
                                  const char* srefs, const int* sref_lens, int name_len, int names_width,
                                  int units_width, int assocs_width, int srefs_width) {
  int st;
  Folder* f = nullptr;
  Variable* v = lookup(*d, name, name_len, &st, &f);
  if (!v) return st;
  if (*c < 0 || static_cast<std::size_t>(*c) > v->size_components()) return -15;
  if (*n < 0 || names_width < 0 || units_width < 0 || assocs_width < 0 || srefs_width < 0) return -32;
  // The top level has its own resize call without a parent index. For a component, a refusal is
  // passed on before any field is written.
  if (*c == 0) {
    v->resize_components(static_cast<std::size_t>(*n));
  } else if (const int r = v->resize_components(static_cast<std::size_t>(*n), static_cast<std::size_t>(*c - 1))) {
    return r;  // sub-components need a structure component
  }
  // Fetched only after the resize, which may have moved the entries. The number c still names the
  // same parent, because in breadth-first order children come after their parent and cannot shift
  // it.
  std::vector<Component>* list = component_list(*v, *c);
  for (int i = 0; i < *n; ++i) {
    Component& comp = (*list)[static_cast<std::size_t>(i)];
    comp.name = list_item(names, names_width, i, name_lens[i]);
    comp.unit = list_item(units, units_width, i, unit_lens[i]);
    comp.association = list_item(assocs, assocs_width, i, assoc_lens[i]);
    comp.structure_reference = list_item(srefs, srefs_width, i, sref_lens[i]);
    apply_type_id(comp, type_ids[i]);
  }
  mark_modified(f);
  return 0;
}

// Walks the flat list, so sub-components are included and entry i belongs to component number i +
// 1.
int edi_var_query_refs(const int* d, const char* name, int* count, char* refs, int* ref_lens, int* longest_cut,
                       int name_len, int refs_width) {
  int st;
  Variable* v = lookup(*d, name, name_len, &st);
  if (!v) return st;
  const int room = *count;
  if (room < 0) return -32;
  *longest_cut = 0;
  bool cut = false;
  const int n = static_cast<int>(v->size_components());
  for (int i = 0; i < n && i < room; ++i)
    cut = list_out(v->get_component(static_cast<std::size_t>(i)).reference, refs, refs_width, i, ref_lens,
                   longest_cut) || cut;
  *count = n;
  return cut || room < n ? 1 : 0;
}

// References go to components 1 to n in flat order; those beyond n keep theirs.
int edi_var_put_refs(const int* d, const char* name, const int* n, const char* refs, const int* ref_lens,
                     int name_len, int refs_width) {
  int st;
  Folder* f = nullptr;
  Variable* v = lookup(*d, name, name_len, &st, &f);
  if (!v) return st;
  if (*n < 0 || refs_width < 0) return -32;
  // Grows the variable only when the flat list is too short. Two top-level components with one
  // child make 3, so n = 3 resizes nothing, while n = 4 sets the top level to 4 and the flat list
  // then has at least 4 entries.
  if (v->size_components() < static_cast<std::size_t>(*n)) v->resize_components(static_cast<std::size_t>(*n));
  for (int i = 0; i < *n; ++i)
    v->get_component(static_cast<std::size_t>(i)).reference = list_item(refs, refs_width, i, ref_lens[i]);
  mark_modified(f);
  return 0;
}

}  // extern "C"
