// fieldout/field_storage_attributes.hpp — the attributes every field-storage
// kind reads the same way in its "set": the output coordinate system, the
// polarisation and the E or H choice. Main thread only.
#pragma once
#include <string>

#include "fieldout/field_storage.hpp"

namespace vexil::fieldout {

// Reads the word value of attribute into word, trimmed and in lower case;
// false with reason = set_error when it cannot be read.
bool field_storage_read_word(objio::object_structure& tree, const char* attribute, const char* set_error,
                             std::string& word, std::string& reason);

// True when a range's point count rounds to 2^31 or more: no 32-bit count holds it.
bool point_count_too_large(double count);
// The reason given for such a count, naming the attribute.
std::string point_count_too_large_reason(const std::string& attribute);

// Reads "coor_sys", "polarisation" and "e_h" where the object's attributes
// define them, into the record, and logs each. 0, or 1 with reason (set_error
// when an attribute cannot be read at all).
int field_storage_read_common(FieldStorageRecord& r, const char* set_error, std::string& reason);

}  // namespace vexil::fieldout
