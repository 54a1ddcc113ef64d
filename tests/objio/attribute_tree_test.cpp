// Attribute trees: defaults and "has value" flags built from a class definition,
// command trees, unknown names, freeing (also of stored-command references) and
// the kept-item list.
#include "objio/attribute_tree.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "classdef/idl_statements.hpp"
#include "core/messages.hpp"
#include "objio/attribute_getters.hpp"
#include "objman/obj_refs.hpp"
#include "terminal_capture.hpp"

using namespace vexil::objio;

namespace {

const std::string kFixture = std::string(VEXIL_TEST_DATA) + "/objio/data/tree_classes.idl";

using vexil::objio::test::Terminal;

// The texts appear in the output in this order.
bool in_order(const std::string& out, const std::vector<std::string>& texts) {
  std::size_t pos = 0;
  for (const std::string& t : texts) {
    pos = out.find(t, pos);
    if (pos == std::string::npos) return false;
    pos += t.size();
  }
  return true;
}

class TreeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(vexil::classdef::idl_parser(kFixture), 0); }
  static void TearDownTestSuite() { vexil::classdef::idl_reset(); }

  attribute_node& node(object_structure& tree, const std::string& name) {
    const int i = find_attribute_index(tree, name);
    EXPECT_GE(i, 0) << name;
    return tree.nodes.at(static_cast<std::size_t>(i < 0 ? 0 : i));
  }
  bool has_value(const object_structure& tree, const std::string& name) {
    return tree.has_value.at(static_cast<std::size_t>(find_attribute_index(tree, name)));
  }
};

TEST_F(TreeTest, ScalarDefaultsAndHasValueFlags) {
  object_structure tree;
  ASSERT_EQ(object_structure_build("reflector", kTreeObject, tree), 0);
  EXPECT_EQ(tree.kind, kTreeObject);
  ASSERT_EQ(tree.n, 15);
  ASSERT_EQ(tree.names.size(), 15u);
  EXPECT_EQ(tree.names.front(), "focal_length");
  EXPECT_EQ(tree.names.back(), "mesh");
  EXPECT_EQ(tree.comment, " ");
  for (int h = 0; h < tree.n; ++h) {
    EXPECT_FALSE(tree.given[h]);
    EXPECT_FALSE(tree.write_back[h]);
    EXPECT_EQ(tree.nodes[h].comment, " ");
  }

  struct Row {
    const char* name;
    int type;
    int int_value;      // -1: the node index, checked separately
    double real_value;
    const char* text;
    bool is_default;
    bool has_value;
  };
  const std::vector<Row> rows = {
      {"focal_length", kGenRealUnit, kUnitLength, 12.0, "mm", true, true},
      {"frequency_hint", kGenRealUnit, kUnitFrequency, 10.0, "GHz", true, true},
      {"count", kGenInteger, 2, 0.0, " ", true, true},
      {"negative", kGenInteger, -3, 0.0, " ", true, true},
      {"no_default", kGenReal, 0, 0.0, " ", false, false},
      {"label", kGenString, 0, 0.0, "dish", true, true},
      {"mode", kGenString, 0, 0.0, "linear", true, true},       // first word of the item list
      {"base", kGenReference, -1, 0.0, " ", true, true},        // blank target allowed
      {"feeds", kGenReference, -1, 0.0, "all", false, false},   // target "all"
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const attribute_node& n = node(tree, row.name);
    ASSERT_EQ(n.node_kind, kNodeGeneric);
    const generic_element& g = n.generic;
    EXPECT_EQ(g.type, row.type);
    if (row.int_value >= 0 || row.type != kGenReference) {
      EXPECT_EQ(g.int_value, row.int_value);
    }
    EXPECT_DOUBLE_EQ(g.real_value, row.real_value);
    EXPECT_EQ(g.text, row.text);
    EXPECT_EQ(g.comment, " ");
    EXPECT_TRUE(g.expression.empty());
    EXPECT_EQ(g.is_default, row.is_default);
    EXPECT_EQ(has_value(tree, row.name), row.has_value);
  }
  // References carry the class-definition node index of their attribute: unique, nonzero.
  const int base_index = node(tree, "base").generic.int_value;
  const int feeds_index = node(tree, "feeds").generic.int_value;
  EXPECT_GT(base_index, 0);
  EXPECT_GT(feeds_index, base_index);
  EXPECT_EQ(object_delete(tree), 0);
}

TEST_F(TreeTest, StructsSequencesAndTables) {
  object_structure tree;
  ASSERT_EQ(object_structure_build("reflector", kTreeObject, tree), 0);

  // A struct has a value only when all its fields have defaults.
  const attribute_node& corner = node(tree, "corner");
  ASSERT_EQ(corner.node_kind, kNodeStruct);
  ASSERT_TRUE(corner.structure);
  EXPECT_EQ(corner.structure->n, 2);
  EXPECT_EQ(corner.structure->names, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(corner.structure->nodes[0].node_kind, kNodeGeneric);
  EXPECT_DOUBLE_EQ(corner.structure->nodes[0].generic.real_value, 1.5);
  EXPECT_TRUE(corner.structure->nodes[0].generic.is_default);
  EXPECT_FALSE(corner.structure->nodes[1].generic.is_default);
  EXPECT_FALSE(has_value(tree, "corner"));
  const attribute_node& centre = node(tree, "centre");
  EXPECT_TRUE(has_value(tree, "centre"));
  EXPECT_EQ(centre.structure->nodes[1].generic.type, kGenString);
  EXPECT_EQ(centre.structure->nodes[1].generic.text, "top");

  struct SeqRow {
    const char* name;
    int node_kind;
    int element_kind;
    bool may_be_empty;
    bool has_value;
  };
  const std::vector<SeqRow> rows = {
      {"samples", kNodeSequence, 1, true, true},   // may be empty
      {"widths", kNodeSequence, 1, false, true},   // element type has a default
      {"points", kNodeSequence, 2, false, false},  // struct elements without defaults
      {"mesh", kNodeTable, 2, false, false},       // a table never has a value at first
  };
  for (const SeqRow& row : rows) {
    SCOPED_TRACE(row.name);
    const attribute_node& n = node(tree, row.name);
    ASSERT_EQ(n.node_kind, row.node_kind);
    ASSERT_TRUE(n.list);
    EXPECT_EQ(n.list->n, 0);
    EXPECT_TRUE(n.list->generic_elements.empty());
    EXPECT_TRUE(n.list->struct_elements.empty());
    EXPECT_EQ(n.list->element_kind, row.element_kind);
    EXPECT_EQ(n.list->may_be_empty, row.may_be_empty);
    EXPECT_EQ(has_value(tree, row.name), row.has_value);
    EXPECT_EQ(n.list->comment, " ");
  }
  const generic_element& width = node(tree, "widths").list->generic_template;
  EXPECT_EQ(width.type, kGenRealUnit);
  EXPECT_EQ(width.int_value, kUnitLength);
  EXPECT_EQ(width.text, "cm");
  EXPECT_DOUBLE_EQ(width.real_value, 1.0);
  EXPECT_EQ(node(tree, "points").list->struct_template.names,
            (std::vector<std::string>{"px", "py"}));

  // The row template of a table: one field per column, typed, without defaults.
  const struct_element& row = node(tree, "mesh").list->struct_template;
  ASSERT_EQ(row.n, 3);
  EXPECT_EQ(row.names, (std::vector<std::string>{"integer", "real", "string"}));
  const int types[] = {kGenInteger, kGenReal, kGenString};
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(row.nodes[c].node_kind, kNodeGeneric);
    EXPECT_EQ(row.nodes[c].generic.type, types[c]);
    EXPECT_FALSE(row.nodes[c].generic.is_default);
  }
  EXPECT_EQ(object_delete(tree), 0);
}

TEST_F(TreeTest, CommandTreesAndUnknownNames) {
  for (int kind : {kTreeCommand, kTreeArguments}) {
    object_structure args;
    ASSERT_EQ(object_structure_build("scan_area", kind, args), 0);
    EXPECT_EQ(args.kind, kind);
    ASSERT_EQ(args.n, 2);
    EXPECT_EQ(args.names, (std::vector<std::string>{"accuracy", "target"}));
    EXPECT_DOUBLE_EQ(args.nodes[0].generic.real_value, 0.01);
    EXPECT_TRUE(args.has_value[0]);
    EXPECT_EQ(args.nodes[1].generic.type, kGenReference);
    EXPECT_FALSE(args.has_value[1]);
    EXPECT_EQ(object_delete(args), 0);
  }

  Terminal term;
  // Unknown class or stored command: an empty kind-1 tree, no message.
  for (int kind : {kTreeObject, kTreeCommand}) {
    object_structure tree;
    EXPECT_EQ(object_structure_build("no_such_name", kind, tree), 0);
    EXPECT_EQ(tree.kind, kTreeObject);
    EXPECT_EQ(tree.n, 0);
    EXPECT_TRUE(tree.names.empty());
    EXPECT_EQ(object_delete(tree), 0);
  }
  object_structure empty;
  EXPECT_EQ(object_structure_build("empty_class", kTreeObject, empty), 0);
  EXPECT_EQ(empty.n, 0);
  EXPECT_TRUE(empty.nodes.empty());
  EXPECT_EQ(find_attribute_index(empty, "anything"), -1);
  EXPECT_EQ(term.text(), "");

  // A command being executed must have a definition.
  object_structure args;
  EXPECT_EQ(object_structure_build("no_such_command", kTreeArguments, args), 1);
  EXPECT_EQ(args.kind, kTreeArguments);
  EXPECT_EQ(args.n, 0);
  EXPECT_TRUE(in_order(term.text(), {"ERROR: Error in IDL file"})) << term.text();
  EXPECT_TRUE(vexil::core::kal_lsi_fatal_issued());
  EXPECT_EQ(object_delete(args), 0);
}

// Every part of a filled tree is freed; the tree is left empty and reusable.
TEST_F(TreeTest, DeleteFreesAFilledTree) {
  object_structure tree;
  ASSERT_EQ(object_structure_build("reflector", kTreeObject, tree), 0);
  tree.comment = "// the whole dish";
  node(tree, "count").generic.expression = "1 2*a a";
  sequence_list& widths = *node(tree, "widths").list;
  for (int i = 0; i < 50; ++i) widths.generic_elements.push_back(widths.generic_template);
  widths.n = 50;
  sequence_list& mesh = *node(tree, "mesh").list;
  for (int i = 0; i < 20; ++i) {
    struct_element row;
    row.n = mesh.struct_template.n;
    row.names = mesh.struct_template.names;
    for (const attribute_node& f : mesh.struct_template.nodes) {
      attribute_node copy;
      copy.node_kind = f.node_kind;
      copy.generic = f.generic;
      copy.generic.text = std::string(200, 'x');
      row.nodes.push_back(std::move(copy));
    }
    mesh.struct_elements.push_back(std::move(row));
  }
  mesh.n = 20;
  shadow_init(tree.shadow);
  shadow_add("// kept comment");
  shadow_add("unknown_attribute");

  EXPECT_EQ(object_delete(tree), 0);
  EXPECT_EQ(tree.n, 0);
  EXPECT_TRUE(tree.nodes.empty());
  EXPECT_TRUE(tree.shadow.items.empty());
  // The cursor no longer points into the freed list.
  EXPECT_EQ(shadow_next(), nullptr);
  // A freed tree can be built again.
  EXPECT_EQ(object_structure_build("reflector", kTreeObject, tree), 0);
  EXPECT_EQ(tree.n, 15);
  EXPECT_EQ(object_delete(tree), 0);
}

TEST_F(TreeTest, DeleteReportsABrokenNode) {
  Terminal term;
  object_structure tree;
  ASSERT_EQ(object_structure_build("reflector", kTreeObject, tree), 0);
  tree.nodes[3].node_kind = 9;
  EXPECT_EQ(object_delete(tree), 1);
  EXPECT_TRUE(in_order(term.text(), {"ERROR: Error in object structure"})) << term.text();
  vexil::core::kal_lsi_fatal_remove();
  tree.nodes[3].node_kind = kNodeGeneric;
  EXPECT_EQ(object_delete(tree), 0);

  // A struct element with a non-scalar field.
  struct_element broken;
  broken.n = 1;
  broken.names = {"f"};
  broken.nodes.emplace_back();
  broken.nodes[0].node_kind = kNodeStruct;
  EXPECT_EQ(struct_delete(broken), 1);
  EXPECT_TRUE(in_order(term.text(),
                       {"ERROR: Error in object structure", "ERROR: Error in object structure"}));
}

// Freeing a stored command's tree drops that command's references recorded under
// each reference argument, and only those.
std::vector<std::pair<int, int>> dropped;
void record_drop(int command, int argument) { dropped.emplace_back(command, argument); }

TEST_F(TreeTest, DeleteDropsStoredCommandReferences) {
  vexil::objman::FnciHooks hooks;
  hooks.del_ref_to_all = &record_drop;
  vexil::objman::om_set_fnci_hooks(hooks);
  dropped.clear();

  object_structure command;
  ASSERT_EQ(object_structure_build("scan_area", kTreeCommand, command), 0);
  const int target_index = command.nodes[1].generic.int_value;
  EXPECT_EQ(object_delete(command, 7), 0);
  EXPECT_EQ(dropped, (std::vector<std::pair<int, int>>{{7, target_index}}));

  // Object trees and argument trees of running commands keep every reference.
  dropped.clear();
  object_structure object;
  ASSERT_EQ(object_structure_build("reflector", kTreeObject, object), 0);
  EXPECT_EQ(object_delete(object, 7), 0);
  object_structure args;
  ASSERT_EQ(object_structure_build("scan_area", kTreeArguments, args), 0);
  EXPECT_EQ(object_delete(args, 7), 0);
  EXPECT_TRUE(dropped.empty());

  // References in sequence elements and struct fields of a command tree.
  sequence_list list;
  list.element_kind = 1;
  generic_element ref;
  ref.type = kGenReference;
  ref.int_value = 55;
  list.generic_elements = {ref, ref};
  list.n = 2;
  EXPECT_EQ(seq_delete(list, 3), 0);
  EXPECT_EQ(dropped, (std::vector<std::pair<int, int>>{{3, 55}, {3, 55}}));
  EXPECT_EQ(list.n, 0);
  vexil::objman::om_set_fnci_hooks(vexil::objman::FnciHooks{});
}

TEST_F(TreeTest, KeptItemList) {
  kept_item_list list;
  shadow_init(list);
  shadow_add("");  // an empty text keeps nothing
  shadow_add("// first comment");
  shadow_add("/* second comment */");
  shadow_add("foreign_attr");
  shadow_add("%&% third comment");
  shadow_add("// DO NOT MODIFY OBJECTS BELOW THIS LINE ------------");
  ASSERT_EQ(list.items.size(), 5u);

  shadow_reset(list);
  const std::string* item = shadow_next();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(*item, "// first comment");

  // One comment passed to the writer per step; the item after it returned.
  std::vector<std::string> written;
  auto writer = [](const std::string& text, void* out) {
    static_cast<std::vector<std::string>*>(out)->push_back(text);
  };
  item = shadow_next_nc(writer, &written);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(*item, "foreign_attr");  // "/* second */" was written
  item = shadow_next_nc(writer, &written);
  ASSERT_NE(item, nullptr);          // "%&%" written, the marker line counts as no comment
  EXPECT_EQ(*item, "// DO NOT MODIFY OBJECTS BELOW THIS LINE ------------");
  EXPECT_EQ(written, (std::vector<std::string>{"/* second comment */", "%&% third comment"}));
  // At the end the cursor stays there.
  EXPECT_EQ(shadow_next(), nullptr);
  EXPECT_EQ(shadow_next(), nullptr);
  EXPECT_EQ(shadow_next_nc(writer, &written), nullptr);

  // Two consecutive comments: the first is written, the second returned as an item.
  shadow_init(list);
  shadow_add("// a");
  shadow_add("// b");
  shadow_reset(list);
  written.clear();
  item = shadow_next_nc(writer, &written);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(*item, "// b");
  EXPECT_EQ(written, (std::vector<std::string>{"// a"}));

  shadow_delete(list);
  EXPECT_TRUE(list.items.empty());
  EXPECT_EQ(cps_to_chs("abcdef", 3), "abc");
  EXPECT_EQ(cps_to_chs("ab", 4), "ab  ");
}

}  // namespace
