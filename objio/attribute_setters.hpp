// objio/attribute_setters.hpp — class modules and the object manager change
// attribute values of an existing object only through these setters: they
// compose an object data record in the character buffer and feed it to the
// front-end input (frontend_records_in.hpp), so every value goes through the
// same checks, units, expressions, default tracking and references.
//
// Values come as parallel arrays in record order: values (numbers; an integer is
// passed as a real), texts (string, referenced name, unit name), expressions
// (optional; blank means none). Status 0 on success, 1 on failure; a missing
// attribute or arrays too short give 1 without a message and feed nothing.
// Main thread only.
#pragma once
#include <string>
#include <vector>

#include "objio/attribute_tree.hpp"

namespace vexil::objio {

// The core: start (optional) a record, append the attribute's value data, finish
// (optional) by feeding the record to the input.
int put_any_att(const std::string& target, object_structure& tree, const std::string& attribute,
                const std::vector<double>& values, const std::vector<std::string>& texts,
                bool start, bool finish, int count, int& status,
                const std::vector<std::string>* expressions = nullptr);
// One generic attribute.
int put_gen_att(const std::string& target, object_structure& tree, const std::string& attribute,
                double value, const std::string& text, int& status,
                const std::string* expression = nullptr);
// A struct (one entry per field), a sequence of generics (count entries), a
// one-element sequence of structs or a one-row table, in one record.
int put_seq_att(const std::string& target, object_structure& tree, const std::string& attribute,
                const std::vector<double>& values, const std::vector<std::string>& texts,
                int count, int& status, const std::vector<std::string>* expressions = nullptr);
// put_any_att with the caller's start and finish.
int put_seq_seq_att(const std::string& target, object_structure& tree,
                    const std::string& attribute, const std::vector<double>& values,
                    const std::vector<std::string>& texts, bool start, bool finish, int count,
                    int& status, const std::vector<std::string>* expressions = nullptr);
// Replaces element `element` (1-based) of a sequence of structs or one table row,
// keeping the others.
int put_seq_seq_elem(const std::string& target, object_structure& tree,
                     const std::string& attribute, int element, const std::vector<double>& values,
                     const std::vector<std::string>& texts, int& status,
                     const std::vector<std::string>* expressions = nullptr);

// ---- pieces (append to the record under composition) -------------------------------
int put_gen(const generic_element& element, double value, const std::string& text, int& status,
            const std::string* expression = nullptr);
// One element of a sequence of structs or one table row per call (count first when
// start); a sequence of generics: count and elements 1..count.
int put_seq(const sequence_list& sequence, const std::vector<double>& values,
            const std::vector<std::string>& texts, bool start, int count, int& status,
            bool table = false, const std::vector<std::string>* expressions = nullptr);
int put_struct(const struct_element& structure, const std::vector<double>& values,
               const std::vector<std::string>& texts, int& status,
               const std::vector<std::string>* expressions = nullptr);

}  // namespace vexil::objio
