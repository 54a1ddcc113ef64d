// classdef/idl_tree_listing.hpp — a diagnostic listing of the class-definition
// tables on the screen: every class with its member tree, then every class
// tree with its subclasses. No command calls it. Main thread only.
#pragma once

namespace vexil::classdef {

// The whole listing: the class rows in table order, then the class trees of
// the rows whose parent is "root" ("root" itself included).
void idl_write_trees();
// The class node of class-table row (1-based) and its member tree.
void write_class(int row);
// A member node, its member tree and its following sisters (pre-order).
void write_member_tree(int node_index);
// A class node, its subclasses at every depth and its following sisters.
void write_class_tree(int node_index);

}  // namespace vexil::classdef
