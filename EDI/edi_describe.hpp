// EDI/edi_describe.hpp — flat interface: class, domain structure, attributes,
// components (names, units, types, associations, structure references, own
// dimensions, sub-components) and references of a variable. Component numbers
// count from 1 over the breadth-first list of all components (0: top level).
// Thread contract: main-thread only.
#pragma once

extern "C" {
// For all routines here, 0 means done and 1 means done but with a text cut or too little room.
// Negative results are errors. Length and width arguments by value tell how long an input text is
// or how much an output text may take.
int edi_var_query_class(const int* d, const char* name, char* cls, int* cls_len, int name_len, int cls_width);
int edi_var_put_class(const int* d, const char* name, const char* cls, int name_len, int cls_len);
int edi_var_query_domain_structure(const int* d, const char* name, char* structure, int* structure_len,
                                   int name_len, int structure_width);
int edi_var_put_domain_structure(const int* d, const char* name, const char* structure, int name_len,
                                 int structure_len);
int edi_var_query_attr(const int* d, const char* name, const char* attr, char* value, int* value_len, int name_len,
                       int attr_len, int value_width);
// -5 when the attribute already exists.
int edi_var_put_attr(const int* d, const char* name, const char* attr, const char* value, int name_len,
                     int attr_len, int value_len);
// count is room on entry and the full number on return, also when the room was too small, so a
// caller can enlarge its arrays and ask again. attr_cut and value_cut are 0 when no text was cut.
int edi_var_query_attrs(const int* d, const char* name, int* count, char* attrs, int* attr_lens, int* attr_cut,
                        char* values, int* value_lens, int* value_cut, int name_len, int attr_width,
                        int value_width);
// Existing attributes are overwritten, with no -5.
int edi_var_put_attrs(const int* d, const char* name, const int* n, const char* attrs, const int* attr_lens,
                      const char* values, const int* value_lens, int name_len, int attr_width, int value_width);
// -11 when one of the names is unknown; nothing is removed then.
int edi_var_remove_attrs(const int* d, const char* name, const int* n, const char* attrs, const int* attr_lens,
                         int name_len, int attr_width);
// -11 when old_attr is absent, -5 when new_attr is taken.
int edi_var_rename_attr(const int* d, const char* name, const char* old_attr, const char* new_attr, int name_len,
                        int old_len, int new_len);
int edi_var_query_components(const int* d, const char* name, int* count, char* names, int* name_lens,
                             int* longest_cut, int* type_ids, int name_len, int names_width);
int edi_var_put_components(const int* d, const char* name, const int* n, const char* names, const int* name_lens,
                           const int* type_ids, int name_len, int names_width);
// positions receives component numbers counted from 1, ready to be passed as c; -15 when c itself
// is out of range.
int edi_var_query_components_indices(const int* d, const char* name, const int* c, int* count, int* positions,
                                     int name_len);
// rank is room on entry and the component's full rank on return; additional_rank tells how many of
// those dimensions are its own.
int edi_var_query_component_sizes(const int* d, const char* name, const int* c, int* rank, int* additional_rank,
                                  int* sizes, int name_len);
// sizes holds additional_rank entries in the same order as the query returns them. A refused size
// or an overflowing total gives -32.
int edi_var_put_component_sizes(const int* d, const char* name, const int* c, const int* additional_rank,
                                const int* sizes, int name_len);
int edi_var_query_nested_components(const int* d, const char* name, const int* c, int* count, char* names,
                                    int* name_lens, int* name_cut, char* units, int* unit_lens, int* unit_cut,
                                    int* type_ids, char* assocs, int* assoc_lens, int* assoc_cut, char* srefs,
                                    int* sref_lens, int* sref_cut, int name_len, int names_width, int units_width,
                                    int assocs_width, int srefs_width);
// c = 0 replaces the top-level list. Otherwise component c must be able to hold sub-components, or
// the error of the resize comes back. All text arrays and type_ids need n entries.
int edi_var_put_nested_components(const int* d, const char* name, const int* c, const int* n, const char* names,
                                  const int* name_lens, const char* units, const int* unit_lens,
                                  const int* type_ids, const char* assocs, const int* assoc_lens,
                                  const char* srefs, const int* sref_lens, int name_len, int names_width,
                                  int units_width, int assocs_width, int srefs_width);
int edi_var_query_refs(const int* d, const char* name, int* count, char* refs, int* ref_lens, int* longest_cut,
                       int name_len, int refs_width);
// When n exceeds the number of components, the top level is enlarged to n, so this call can create
// components.
int edi_var_put_refs(const int* d, const char* name, const int* n, const char* refs, const int* ref_lens,
                     int name_len, int refs_width);
}
