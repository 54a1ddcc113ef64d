// classdef/idl_query.cpp — class-structure queries on the one cursor of the
// class-definition tables.
#include "classdef/idl_query.hpp"

#include <cmath>
#include <cstdlib>

#include "classdef/idl_tables.hpp"
#include "core/cps.hpp"

namespace vexil::classdef {
namespace {

IdlTables& T() { return idl_tables(); }
IdlNode* cur() { return idl_node(T().current); }

std::string lower(const std::string& s) { return core::to_lower(s); }

bool is_class_node(const IdlNode& n) { return n.nosubs_type <= 0; }

int move_to(int target) {
  if (!idl_node(target)) return 1;
  T().current = target;
  return 0;
}

// The listed node of an index (nullptr outside the node table).
IdlNode* listed(int index) { return idl_index_listed(index) ? idl_node(index) : nullptr; }

// Class row by exact name (no synonyms).
const IdlClassRow* class_row(const std::string& name) {
  for (const IdlClassRow& row : T().class_table)
    if (row.name == name) return &row;
  return nullptr;
}

// Visits a class node and its ancestors; stops early when visit returns true.
// The climb is bounded so that a class named as its own ancestor cannot hang it.
template <class Visit>
bool climb_classes(int node, Visit visit) {
  std::size_t steps = T().class_table.size() + 1;
  for (IdlNode* n = idl_node(node); n && steps > 0; n = idl_node(n->parent), --steps)
    if (visit(*n)) return true;
  return false;
}

// Searches a table of rows (name) and a synonym table, following synonyms.
template <class Rows>
int search_with_synonyms(const Rows& rows, const std::vector<IdlSynonym>& synonyms,
                         std::string name, std::string* found_name) {
  // Each synonym is followed at most once, so that synonym cycles end.
  for (std::size_t round = 0; round <= synonyms.size(); ++round) {
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (rows[r].name == name) return static_cast<int>(r) + 1;
    bool replaced = false;
    for (const IdlSynonym& s : synonyms) {
      if (s.synonym.empty()) break;
      if (s.synonym == name) {
        name = s.name;
        if (found_name) *found_name = name;
        replaced = true;
        break;
      }
    }
    if (!replaced) return 0;
  }
  return 0;
}

int synonym_step(IdlSynonymIterator& it, const std::vector<IdlSynonym>* table, bool exists,
                 const std::string& name, std::string& synonym) {
  synonym.clear();
  if (it.first_call) {
    if (!exists || !table) return 1;
    it.last_row = table->size();
    it.row = 0;
    it.first_call = false;
  }
  const std::vector<IdlSynonym>* rows = table;
  if (it.owner != 0) {
    IdlNode* owner = idl_node(it.owner);
    rows = owner ? &owner->attr_syn_table : nullptr;
  }
  while (rows && it.row < it.last_row && it.row < rows->size()) {
    const IdlSynonym& s = (*rows)[it.row++];
    if (s.name == name) {
      synonym = s.synonym;
      return 0;
    }
  }
  it.first_call = true;
  it.owner = 0;
  return 1;
}

void list_names(int& count, std::vector<std::string>& names, auto const& rows) {
  names.clear();
  for (const auto& row : rows) names.push_back(row.name);
  count = static_cast<int>(names.size());
}

}  // namespace

// ---- cursor moves ------------------------------------------------------------------
int idl_goto_members() { return cur() ? move_to(cur()->first_member) : 1; }
int idl_goto_subs() { return cur() ? move_to(cur()->subs) : 1; }
int idl_goto_parent() { return cur() ? move_to(cur()->parent) : 1; }
int idl_goto_sister() { return cur() ? move_to(cur()->sister) : 1; }

// ---- reads of the cursor node ----------------------------------------------------------
void idl_name_get(std::string& name) { name = cur() ? cur()->name : std::string(); }

void nosubs_type_get(int& code) { code = cur() ? cur()->nosubs_type : 0; }

void nosubs_type_get_string(std::string& word) {
  const int code = cur() ? cur()->nosubs_type : 0;
  if (code <= 0) {
    word = "Class";
    return;
  }
  switch (code) {
    case idl_code_integer: word = "Integer"; break;
    case idl_code_real: word = "Real"; break;
    case idl_code_string: word = "String"; break;
    case idl_code_reference: word = "Reference"; break;
    case idl_code_real_with_unit: word = "RealWithUnit"; break;
    case idl_code_item: word = "Item"; break;
    case idl_code_struct: word = "Struct"; break;
    case idl_code_sequence: word = "Sequence"; break;
    case idl_code_table: word = "Table"; break;
    case idl_code_table_column: word = "TableColumnType"; break;
    case idl_code_length: word = "Length"; break;
    case idl_code_frequency: word = "Frequency"; break;
    case idl_code_conductivity: word = "Conductivity"; break;
    case idl_code_voltage: word = "Voltage"; break;
    case idl_code_item_element: word = "ItemListElement"; break;
    case idl_code_item_common: word = "ItemListCommmon"; break;
    case idl_code_target: word = "Target"; break;
    case idl_code_target_blank: word = "TargetBlank"; break;
    case idl_code_target_all: word = "TargetAll"; break;
    case idl_code_default_string: word = "DefaultStringValue"; break;
    case idl_code_file_name: word = "FileName"; break;
    case idl_code_optional_file_name: word = "OptionalFileName"; break;
    case idl_code_function: word = "Function"; break;
    default: word = "UnknownType"; break;
  }
}

void node_index_get(int& index) { index = cur() ? cur()->node_index : 0; }

void idl_default_value_get(double& value) { value = cur() ? cur()->nomem_default : idl_no_default; }

void nomem_default_get(int& count) {
  const double v = cur() ? cur()->nomem_default : idl_no_default;
  count = static_cast<int>(std::lround(v));  // halves away from zero
}

void idl_node_flag_set() {
  if (cur()) cur()->node_flag = true;
}

void idl_node_flag_clear() {
  if (cur()) cur()->node_flag = false;
}

bool idl_node_flag_get() { return cur() && cur()->node_flag; }

bool idl_is_meta_class() { return cur() && cur()->meta_class; }

bool idl_parent_exists() { return cur() && idl_node(cur()->parent); }

int idl_parent_type_get(int& code) {
  IdlNode* p = cur() ? idl_node(cur()->parent) : nullptr;
  if (!p) return 1;
  code = p->nosubs_type;
  return 0;
}

int idl_parent_name_get(std::string& name) {
  IdlNode* p = cur() ? idl_node(cur()->parent) : nullptr;
  if (!p) return 1;
  name = p->name;
  return 0;
}

// ---- queries by node index -----------------------------------------------------------
void idl_ref_class_get(int index, std::string& class_name) {
  class_name.clear();
  IdlNode* n = listed(index);
  T().current = n ? n->first_member : 0;
  if (cur()) class_name = cur()->name;
}

void idl_target_type_get(int index, int& code) {
  IdlNode* n = listed(index);
  T().current = n ? n->first_member : 0;
  if (cur()) code = cur()->nosubs_type;
}

bool idl_is_numerical(int index) {
  IdlNode* n = listed(index);
  if (!n) return false;
  const int c = n->nosubs_type;
  return c == idl_code_integer || c == idl_code_real || c == idl_code_real_with_unit ||
         (c == idl_code_table_column && n->name == "real");
}

bool idl_is_refernce(int index) {
  IdlNode* n = listed(std::abs(index));
  return n && n->nosubs_type == idl_code_reference;
}

// ---- searches ------------------------------------------------------------------------
void idl_find_class(const std::string& name, bool& found, std::string& found_name) {
  found_name.clear();
  const int row = search_with_synonyms(T().class_table, T().class_syn_table,
                                       idl_stored_name(name), &found_name);
  found = row > 0;
  if (!found) return;
  T().current = T().class_table[static_cast<std::size_t>(row - 1)].node;
  T().clindex = row;
}

namespace {
void find_function(const std::string& word, std::string& class_name, bool& found,
                   std::string* found_name) {
  if (found_name) found_name->clear();
  std::string ignored;
  const int row = search_with_synonyms(T().function_table, T().func_syn_table,
                                       idl_stored_name(word), found_name ? found_name : &ignored);
  found = row > 0;
  if (!found) return;
  const IdlFunctionRow& r = T().function_table[static_cast<std::size_t>(row - 1)];
  class_name = r.function_class;
  T().current = r.node;
}
}  // namespace

void idl_find_function(const std::string& word, std::string& class_name, bool& found) {
  find_function(word, class_name, found, nullptr);
}

void idl_find_function(const std::string& word, std::string& class_name, bool& found,
                       std::string& found_name) {
  find_function(word, class_name, found, &found_name);
}

void idl_find_attribute(const std::string& name, int& code, int& status,
                        std::string& found_name, bool ignore_case, int& position) {
  found_name.clear();
  status = 1;
  code = idl_code_not_found;
  position = 0;
  IdlNode* c = cur();
  IdlNode* owner = c ? idl_node(c->parent) : nullptr;
  if (!owner) return;
  std::string search = idl_stored_name(name);
  const std::size_t rounds = owner->attr_syn_table.size();
  for (std::size_t round = 0; round <= rounds; ++round) {
    if (ignore_case) search = lower(search);
    int count = 0;
    for (int k = owner->first_member; k != 0;) {
      IdlNode& n = *idl_node(k);
      if (n.nosubs_type == idl_code_function) break;  // commands end the attributes
      ++count;
      if ((ignore_case ? lower(n.name) : n.name) == search) {
        status = 0;
        code = n.nosubs_type;
        T().current = k;
        position = count;
        return;
      }
      k = n.sister;
    }
    position = count;
    bool replaced = false;
    for (const IdlSynonym& s : owner->attr_syn_table) {
      if (s.synonym.empty()) continue;
      if ((ignore_case ? lower(s.synonym) : s.synonym) == search) {
        search = s.name;
        found_name = s.name;
        replaced = true;
        break;
      }
    }
    if (!replaced) return;
  }
}

void idl_find_attribute(const std::string& name, int& code, int& status,
                        std::string& found_name, bool ignore_case) {
  int position = 0;
  idl_find_attribute(name, code, status, found_name, ignore_case, position);
}

void idl_find_fmember(int first_index, const std::string& name, int code, bool& found) {
  found = false;
  const std::string wanted = idl_stored_name(name);
  for (IdlNode* n = idl_node(first_index); n; n = idl_node(n->sister)) {
    if (n->name == wanted && n->nosubs_type == code) {
      found = true;
      T().current = n->node_index;
      return;
    }
  }
}

void idlfindnodewithindex(const std::string& class_name, int index, std::string& name,
                          int& code, int& status) {
  status = 1;
  name.clear();
  code = 0;
  const int saved = T().current;
  bool found = false;
  std::string found_name;
  idl_find_class(class_name, found, found_name);
  if (found) {
    const int class_node = T().current;
    std::string n;
    int len = 0;
    int c = 0;
    double d = 0.0;
    int level = 0;
    int idx = 0;
    while (true) {
      idl_next(n, len, c, d, level, idx);
      if (T().current == class_node) break;
      if (idx == index) {
        name = n;
        code = c;
        status = 0;
        return;
      }
    }
  }
  T().current = saved;
}

void idl_next(std::string& name, int& length, int& code, double& default_value,
              int& level_change, int& index) {
  IdlNode* n = cur();
  level_change = 0;
  if (n) {
    IdlNode* m = idl_node(n->first_member);
    if (m) {
      if (m->nosubs_type != idl_code_function) {
        n = m;
        level_change = -1;
      }
    } else if (!is_class_node(*n) && n->nosubs_type != idl_code_function) {
      int k = 0;
      while (true) {
        IdlNode* s = idl_node(n->sister);
        if (s && s->nosubs_type != idl_code_function) {
          n = s;
          level_change = k;
          break;
        }
        IdlNode* p = idl_node(n->parent);
        if (!p) break;  // a member always has an owner; stay where the list ends
        n = p;
        ++k;
        if (is_class_node(*n) || n->nosubs_type == idl_code_function) {
          level_change = k;
          break;
        }
      }
    }
    T().current = n->node_index;
  }
  name = n ? n->name : std::string();
  length = static_cast<int>(name.size());
  default_value = n ? n->nomem_default : idl_no_default;
  index = n ? n->node_index : 0;
  code = !n || is_class_node(*n) ? -1 : n->nosubs_type;
}

void idl_next(std::string& name, int& length, int& code, double& default_value,
              int& level_change) {
  int index = 0;
  idl_next(name, length, code, default_value, level_change, index);
}

// ---- lists ----------------------------------------------------------------------------
void idl_all_classes(int& count, std::vector<std::string>& names) {
  list_names(count, names, T().class_table);
}

void idl_all_functions(int& count, std::vector<std::string>& names) {
  list_names(count, names, T().function_table);
}

void idl_all_pseudo_classes(int& count, std::vector<std::string>& names) {
  list_names(count, names, T().pseudo_class_table);
}

// ---- inheritance and pseudo classes ------------------------------------------------------
void idl_obj_inherit_class(const std::string& ancestor, const std::string& class_name,
                           bool& flag, bool& class_found) {
  flag = false;
  const IdlClassRow* row = class_row(idl_stored_name(class_name));
  class_found = row != nullptr;
  if (!row) return;
  const std::string a = idl_stored_name(ancestor);
  flag = climb_classes(row->node, [&](const IdlNode& n) { return n.name == a; });
}

void idl_obj_inherit_pseudo(const std::string& pseudo_class, const std::string& class_name,
                            bool& flag) {
  flag = false;
  const std::string p = idl_stored_name(pseudo_class);
  const std::string c = idl_stored_name(class_name);
  const IdlClassRow* row = class_row(c);
  for (const IdlPseudoClass& ps : T().pseudo_class_table) {
    if (ps.name != p) continue;
    for (const IdlPseudoMember& m : ps.member_list) {
      if (m.member_class == c) {
        flag = true;
        return;
      }
      if (m.include_subclasses && row &&
          climb_classes(row->node, [&](const IdlNode& n) { return n.name == m.member_class; })) {
        flag = true;
        return;
      }
    }
    return;
  }
}

void idl_obj_inherit(const std::string& ancestor, const std::string& class_name, bool& flag) {
  bool class_found = false;
  idl_obj_inherit_class(ancestor, class_name, flag, class_found);
  if (flag || !class_found) return;
  idl_obj_inherit_pseudo(ancestor, class_name, flag);
}

int idl_find_pseudo_class(const std::string& name, bool case_sensitive) {
  std::size_t b = 0;
  while (b < name.size() && name[b] == ' ') ++b;
  std::string wanted = idl_stored_name(std::string_view(name).substr(b));
  T().ps_class_index = 0;
  if (!case_sensitive) wanted = lower(wanted);
  const auto& rows = T().pseudo_class_table;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if ((case_sensitive ? rows[r].name : lower(rows[r].name)) == wanted) {
      T().ps_class_index = static_cast<int>(r) + 1;
      return 0;
    }
  }
  return 1;
}

namespace {
const IdlPseudoClass* selected_pseudo() {
  const int i = T().ps_class_index;
  if (i < 1 || i > static_cast<int>(T().pseudo_class_table.size())) return nullptr;
  return &T().pseudo_class_table[static_cast<std::size_t>(i - 1)];
}
}  // namespace

int idl_pseudo_class_name_get(std::string& name) {
  const IdlPseudoClass* ps = selected_pseudo();
  if (!ps) return 1;
  name = ps->name;
  return 0;
}

int idl_pseudo_class_nmem_get(int& count) {
  const IdlPseudoClass* ps = selected_pseudo();
  if (!ps) return 1;
  count = ps->nmem;
  return 0;
}

int idl_pseudo_class_member_get(bool& first_call, std::string& class_name,
                                bool& include_subclasses) {
  const IdlPseudoClass* ps = selected_pseudo();
  if (!ps) return 1;
  int& k = T().psc_member_no;
  if (first_call) {
    k = 1;
    first_call = false;
  } else {
    ++k;
  }
  if (k > ps->nmem || k > static_cast<int>(ps->member_list.size())) {
    first_call = true;
    k = 0;
    return 0;
  }
  const IdlPseudoMember& m = ps->member_list[static_cast<std::size_t>(k - 1)];
  class_name = m.member_class;
  include_subclasses = m.include_subclasses;
  return 0;
}

// ---- synonym iterators -----------------------------------------------------------------------
int idl_next_class_synonym(const std::string& class_name, std::string& synonym) {
  return synonym_step(T().class_syn_it, &T().class_syn_table, T().class_syn_exists,
                      idl_stored_name(class_name), synonym);
}

int idl_next_func_synonym(const std::string& word, std::string& synonym) {
  return synonym_step(T().func_syn_it, &T().func_syn_table, T().func_syn_exists,
                      idl_stored_name(word), synonym);
}

int idl_next_attr_synonym(const std::string& member_name, std::string& synonym) {
  IdlSynonymIterator& it = T().attr_syn_it;
  if (it.first_call) {
    IdlNode* owner = cur() ? idl_node(cur()->parent) : nullptr;
    if (!owner || !owner->has_attr_syn) {
      synonym.clear();
      return 1;
    }
    it.owner = owner->node_index;
    return synonym_step(it, &owner->attr_syn_table, true, idl_stored_name(member_name), synonym);
  }
  return synonym_step(it, nullptr, true, idl_stored_name(member_name), synonym);
}

}  // namespace vexil::classdef
