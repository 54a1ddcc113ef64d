// objio/table_input.cpp — tables read row after row from the cells of the item
// stream; the old rows come back when a row fails.
#include "objio/table_input.hpp"

#include <utility>

#include "classdef/idl_query.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "objio/expression_attributes.hpp"
#include "objio/item_stream.hpp"
#include "objio/list_head_input.hpp"
#include "objio/object_reader.hpp"
#include "objio/struct_input.hpp"
#include "objio/value_input.hpp"

namespace vexil::objio {

namespace {

namespace cd = vexil::classdef;

std::vector<int> column_ids;  // member id of each column, kept between calls
std::string row_pending;      // comment waiting for the next cell; empty: none

int table_fail(const char* text, int& status) {
  core::kal_lsi_send("TABLE_INPUT", "FATAL", text);
  status = 1;
  return status;
}

void row_message(const char* text) {
  core::kal_lsi_block("TABLE_ROW_INPUT", "FATAL", text, "FLUSH");
}

// A cell text that is no number of its column's type.
int cell_fail(int& status) {
  row_message("Error in table");
  row_message("Expression error in table");
  status = 1;
  return status;
}

// Reads an expression cell: the record after "__expression", then its value.
int expression_cell(const std::string& item, generic_element& cell, int member_id,
                    double& number, bool& computed, int& status) {
  // expression_input ends with status 0 on every path, so a nonzero status at the test below comes
  // from the evaluation.
  expression_input(item, cell, status);
  expression_evaluate(cell, number, computed, status, member_id);
  if (status != 0) {
    row_message("Expression error in table");
    return status;
  }
  return 0;
}

}  // namespace

// Takes one bare item per cell, without the "string" marker and "generic_end" that gen_input
// expects around a scalar. The row's length comes from row.nodes, so the caller must pass a row
// already built from the template.
int table_row_input(struct_element& row, bool& given, const std::vector<int>& member_ids,
                    int& status) {
  given = true;
  status = 0;
  for (std::size_t c = 0; c < row.nodes.size(); ++c) {
    std::string item;
    for (;;) {
      oql_next_item(item, status);
      if (status != 0) {
        row_message("No table data available");
        status = 1;
        return status;
      }
      // Line breaks do not end a row: a row may span several lines, or share one with the next,
      // because cells are counted by column alone.
      if (item == kNewLineItem) continue;
      if (!is_comment_read(item)) break;
      // Of several comments before a cell, the last one wins.
      row_pending = item;
    }
    attribute_node& node = row.nodes[c];
    if (!row_pending.empty()) {
      node.comment = row_pending;
      row_pending.clear();
    }
    if (node.node_kind != kNodeGeneric) return cell_fail(status);
    generic_element& cell = node.generic;
    const int member_id = c < member_ids.size() ? member_ids[c] : 0;
    // The marker is looked for in the first 132 characters only. A text column ignores the result
    // and stores the item as it stands, marker included.
    const bool expression = item.substr(0, 132).find("__expression") != std::string::npos;
    bool cell_given = true;
    double number = 0.0;
    switch (cell.type) {
      case kGenInteger:
        if (expression) {
          if (expression_cell(item, cell, member_id, number, cell_given, status) != 0)
            return status;
          int whole = 0;
          // An undetermined expression leaves the template's number in the cell, while the
          // expression text itself is already stored for later.
          if (cell_given) {
            // Rounded to the nearest, as a scalar integer given the same expression.
            if (round_to_int(number, whole) != 0) return cell_fail(status);
            cell.int_value = whole;
          }
        } else {
          cell.expression.clear();
          int whole = 0;
          // Digits only: a plain "3.0" fails here, although an expression yielding 3.0 is accepted
          // above and gen_input accepts "3.0" for a scalar integer.
          if (read_integer_field(item, whole) != 0) return cell_fail(status);
          cell.int_value = whole;
        }
        break;
      case kGenReal:
        if (expression) {
          if (expression_cell(item, cell, member_id, number, cell_given, status) != 0)
            return status;
          if (cell_given) cell.real_value = number;
        } else {
          cell.expression.clear();
          if (read_real_field(item, number) != 0) return cell_fail(status);
          cell.real_value = number;
        }
        break;
      case kGenString:
        cell.text = item;
        break;
      default:
        return cell_fail(status);
    }
    given = given && cell_given;
  }
  status = 0;
  return status;
}

int table_input(sequence_list& table, bool& given, int& status) {
  status = 0;
  // The caller's value is overwritten here, unlike in seq_input, which ands its result into it.
  given = true;
  const int old_n = table.n;
  std::vector<struct_element> old_rows = std::move(table.struct_elements);
  std::string old_comment = std::exchange(table.comment, std::string(" "));
  // Good for one call only, since it moves the saved rows and comment back out; each path that
  // calls it returns at once.
  auto restore = [&]() {
    table.n = old_n;
    table.struct_elements = std::move(old_rows);
    table.comment = std::move(old_comment);
  };
  table.struct_elements.clear();
  table.n = 0;

  int values = 0;
  if (!read_list_head("table_begin", table.comment, values, status)) {
    restore();
    return table_fail("No table available", status);
  }
  const int columns = static_cast<int>(table.struct_template.nodes.size());
  // Whole rows only: 6 values in 3 columns give 2 rows. 7 values also give 2, and the seventh cell
  // is then met where "table_end" is expected. A template without columns gives 0 rows instead of
  // a division by zero.
  const int rows = columns > 0 ? values / columns : 0;

  if (objio_idl_trace()) {
    column_ids.assign(static_cast<std::size_t>(columns), 0);
    if (cd::idl_goto_members() == 0) {
      for (int& id : column_ids) {
        // The step comes before the read, so the node reached by idl_goto_members itself gives no
        // column id; seq_input reads first and steps afterwards.
        cd::idl_goto_sister();
        cd::node_index_get(id);
      }
    }
    // Done once per column before any cell is read, because expression cells are then evaluated
    // under these same ids.
    for (int id : column_ids) objio_rv_refs_remove(id);
  }

  if (rows > 0) {
    bool ok = true;
    for (int i = 1; i <= rows && ok; ++i) {
      actual_seq_el_set(i);
      table.struct_elements.push_back(fresh_struct(table.struct_template));
      table.n = i;
      bool row_given = true;
      // Each row gets its own status, so the loop can stop at the first failing row and the
      // element number is still reset before the old rows return.
      int row_status = 0;
      table_row_input(table.struct_elements.back(), row_given, column_ids, row_status);
      given = given && row_given;
      ok = row_status == 0;
    }
    // Reset before both exits: reference_input takes an element number above 1 to mean adding a
    // reference, not replacing it.
    actual_seq_el_set(1);
    if (!ok) {
      restore();
      return table_fail("Expression evaluation failed", status);
    }
  }
  actual_seq_el_set(1);

  std::string item;
  do {
    oql_next_item(item, status);
    if (status != 0) return table_fail("No table available", status);
  } while (item == kNewLineItem);
  if (item_word(item) != "table_end") return table_fail("No end of table", status);
  return 0;
}

}  // namespace vexil::objio
