// fieldout/field_storage_attributes.cpp — the coordinate system, polarisation
// and E/H attributes shared by the field-storage kinds.
#include "fieldout/field_storage_attributes.hpp"

#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/obj_table.hpp"

namespace vexil::fieldout {

bool field_storage_read_word(objio::object_structure& tree, const char* attribute, const char* set_error,
                             std::string& word, std::string& reason) {
  double unused = 0.0;
  // The numeric result of the look-up is not wanted here, and word is normalised only after a
  // successful read, so the comparisons that follow can be exact: "Linear " arrives as "linear".
  if (objio::get_gen_att(tree, attribute, unused, word) != 0) {
    reason = set_error;
    return false;
  }
  word = core::to_lower(core::trim(word));
  return true;
}

// Each attribute goes into the record as soon as it is accepted. A bad e_h therefore returns 1
// with the new coordinate system and polarisation already stored. No message is sent here; the
// caller gets the text in reason.
int field_storage_read_common(FieldStorageRecord& r, const char* set_error, std::string& reason) {
  objio::object_structure& tree = r.attributes;
  double unused = 0.0;
  std::string word;
  if (objio::is_defined(tree, "coor_sys")) {
    int n = 0;
    if (objio::get_gen_att(tree, "coor_sys", unused, word) != 0 || objman::om_get_no_create(core::trim(word), n) != 0) {
      reason = set_error;
      return 1;
    }
    // A look-up that succeeds without finding an object is refused. The record's 0, the global
    // system, is thus kept just where coor_sys is not defined.
    if (n == 0) {
      reason = "Missing value in attribute \"coor_sys\".";
      return 1;
    }
    r.coor_sys_no = n;
    core::write_log(" Coor_sys : " + core::trim(word));
  }
  auto read_word = [&](const char* attribute) {
    return field_storage_read_word(tree, attribute, set_error, word, reason);
  };
  if (objio::is_defined(tree, "polarisation")) {
    if (!read_word("polarisation")) return 1;
    // 0 marks a word outside the list, so the record keeps its old code when the value is refused.
    const int code = word == "theta_phi" ? 1 : word == "circular" ? 2 : word == "linear" ? 3 : 0;
    if (code == 0) {
      reason = " Invalid polarisation";
      return 1;
    }
    r.polarisation_code = code;
    r.polarisation_name = word.substr(0, 32);
    core::write_log(" Polarisation : " + word);
  }
  if (objio::is_defined(tree, "e_h")) {
    if (!read_word("e_h")) return 1;
    const int code = word == "e_field" ? 1 : word == "h_field" ? 2 : 0;
    if (code == 0) {
      reason = " Invalid e_h";
      return 1;
    }
    r.e_h = code;
    // Kept in two places, which must agree: the record's own code and the one in the stored field.
    r.stored_field.e_h = code;
    core::write_log(" E_H : " + word);
  }
  return 0;
}

// The limit lies half a point above the largest int: 2147483647.4 rounds to 2147483647 and fits,
// 2147483647.5 rounds to 2147483648 and does not.
bool point_count_too_large(double count) { return count >= 2147483647.5; }

std::string point_count_too_large_reason(const std::string& attribute) {
  return " The point count of " + attribute + " is too large";
}

}  // namespace vexil::fieldout
