// objio/attribute_getters.hpp — typed reads of an attribute tree by attribute
// name: scalars, sequences, struct fields, one struct element or table row,
// element counts and the "given in the latest input" test. Numbers come in SI
// units (a real with unit converted by its unit name) or, on request, as
// written with the unit text.
//
// Every getter returns its status: 0 success, 1 after a FATAL (each level of the
// chain adds its own line). Names are compared exactly, trailing blanks ignored;
// the first match counts. Indices are 1-based and checked against the counts.
// `length` > 0 asks for fixed-length texts (cut or blank padded to it); 0 gives
// the texts as they are (numbers then give an empty text). Arrays belong to the
// caller: values grow to the count and are never shrunk; dynamic text arrays
// (the _cp forms) are allocated anew with exactly count entries. Main thread only.
#pragma once
#include <string>
#include <vector>

#include "objio/attribute_tree.hpp"

namespace vexil::objio {

// ---- one element ---------------------------------------------------------------
// Reads one element. value_kind 1 for a number, 2 for a text. as_written 0: SI
// units; 1: as written, text = the unit of a real with unit. expression (when
// given) gets the stored expression of a number, else blank.
int get_gen(const generic_element& element, int as_written, int& value_kind, double& value,
            std::string& text, std::string* expression = nullptr);
// All fields of a struct / all elements of a sequence of scalars.
int get_struct(const struct_element& structure, int as_written, std::vector<double>& values,
               std::vector<std::string>& texts, int& count,
               std::vector<std::string>* expressions = nullptr);
int get_seq(const sequence_list& list, int as_written, std::vector<double>& values,
            std::vector<std::string>& texts, int& count,
            std::vector<std::string>* expressions = nullptr);

// ---- scalars by name ------------------------------------------------------------
int get_gen_att(const object_structure& tree, const std::string& name, double& value,
                std::string& text, int length = 0);                 // SI units
int get_gen_un(const object_structure& tree, const std::string& name, double& value,
               std::string& text, std::string* expression = nullptr,
               int length = 0);                                      // as written, with unit
int get_gen_cp(const object_structure& tree, const std::string& name, int as_written,
               double& value, std::string& text, std::string* expression = nullptr);

// ---- a struct's fields or a sequence of scalars by name -------------------------
int get_seq_att(const object_structure& tree, const std::string& name,
                std::vector<double>& values, std::vector<std::string>& texts, int& count,
                int length = 0);                                     // SI units
int get_seq_un(const object_structure& tree, const std::string& name,
               std::vector<double>& values, std::vector<std::string>& texts, int& count,
               std::vector<std::string>* expressions = nullptr, int length = 0);  // as written
int get_seq_cp(const object_structure& tree, const std::string& name, int as_written,
               std::vector<double>& values, std::vector<std::string>& texts, int& count,
               std::vector<std::string>* expressions = nullptr);

// ---- element `index` (1-based) of a sequence of structs, or a table row ----------
int get_seq_seq_att(const object_structure& tree, const std::string& name, int index,
                    std::vector<double>& values, std::vector<std::string>& texts, int& count,
                    std::vector<std::string>* expressions = nullptr, int length = 0);
int get_seq_seq_un(const object_structure& tree, const std::string& name, int index,
                   std::vector<double>& values, std::vector<std::string>& texts, int& count,
                   std::vector<std::string>* expressions = nullptr, int length = 0);
int get_seq_seq_cp(const object_structure& tree, const std::string& name, int as_written,
                   int index, std::vector<double>& values, std::vector<std::string>& texts,
                   int& count, std::vector<std::string>* expressions = nullptr);

// ---- counts, names, flags ----------------------------------------------------------
// Fields of a struct, elements of a sequence, rows of a table.
int get_seq_nel(const object_structure& tree, const std::string& name, int& count);
int num_attributes(const object_structure& tree);  // the tree's n
// Name of attribute i (1 <= i <= n); status 1 with a FATAL outside that range.
int get_att_name(const object_structure& tree, int i, std::string& name);
// Attribute given in the latest input; clears that flag. False, silently, when absent.
bool is_defined(object_structure& tree, const std::string& name);
// 0-based index of the attribute (first exact match, trailing blanks ignored); -1 none.
int find_attribute_index(const object_structure& tree, const std::string& name);

}  // namespace vexil::objio
