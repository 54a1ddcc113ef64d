// classdef/idl_members.hpp — member lists of classes, commands and structs and
// every member type (integer, real, string, reference, real with unit, item,
// struct, sequence, table) with defaults, units, item lists and targets.
#pragma once

namespace vexil::classdef {

// Token tests of the parser on the current token.
bool is_name_token();        // a name kind "string_name*", or one of the first 17 keywords
bool is_plain_name_token();  // "string_name" or "string_name_unitid" only
bool is_count_token();       // a non-negative integer
bool is_synonym_opener();    // "_" (or "_end_of_item_list")

// Parses a member list of n members under the cursor node (class, command or
// struct) with the count token current; returns with the next token current.
void members(int n);
// The member type at the current token ("generic", "struct" or "table"), cursor on the member.
void member_type();
void sequence_constr();  // "sequence" member
void table_constr();     // "table" member
void gen_item();         // generic "item"
void gen_unit();         // generic "unit": real with a unit
void gen_ref();          // generic "reference"
void gen_string();       // generic "string"

}  // namespace vexil::classdef
