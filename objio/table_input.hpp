// objio/table_input.hpp — input of table values: rows of integer, real or text
// cells, replaced whole; a failing row leaves the old table in place.
#pragma once
#include <vector>

#include "objio/attribute_tree.hpp"

namespace vexil::objio {

// Reads "table_begin", the number of values, the cells row after row,
// "table_end". given: and of all cells. 0, or 1 after a FATAL "TABLE_INPUT".
int table_input(sequence_list& table, bool& given, int& status);
// Reads the cells of one row. member_ids: node index of each column. 0, or 1
// after a FATAL "TABLE_ROW_INPUT".
int table_row_input(struct_element& row, bool& given, const std::vector<int>& member_ids,
                    int& status);

}  // namespace vexil::objio
