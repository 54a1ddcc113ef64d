// core/command_tree.hpp — the tree of command words the command interface
// accepts: a pool of nodes, each with a word, its parent, its first child and
// a ring of sisters; built from the command-definition file (".cmd").
// Node indices start at 1; 0 stands for no node. One tree per process.
//
// Thread contract: main thread only (one tree per process).
#pragma once
#include <string>
#include <vector>

namespace vexil::core {

constexpr int kTreeWordLength = 80;   // command words are 80-character fixed texts
constexpr int kTreePoolSize = 200;    // nodes of the pool at start (it grows when full)

void tree_init();                                 // empties the tree: all nodes free
int tree_make(const std::string& word);           // new root with that word; 0 when none free
// New child of parent (first child, or directly after the first child); 0 when
// the parent is not a node in use.
int tnode_insert(int parent, const std::string& word, bool display = true);
// Finds the first child of parent in ring order whose word matches: exact
// (whole word) or, by default, beginning with the trimmed given word. On a
// match word becomes the child's full word (80 characters), child and found = 1.
bool tnode_ischild(int parent, std::string& word, int& child, int& found, bool exact = false);
int tnode_child_val(int node);                    // first child (0 for a leaf)
int tnode_parent_val(int node);                   // parent (the root is its own parent)
int tnode_sister_val(int node);                   // next child of the same parent (ring)
bool tnode_display_val(int node);                 // shown in the command listing
std::string tnode_info_val(int node);             // the word, 80 characters
// Writes the command listing of the node's children to the screen (unit -1)
// or to a file unit.
void tnode_print_childs(int node, int unit);
// The listing as texts for the screen writer (heading, then one line per shown
// child) and as complete file records; both empty when the node has no children.
std::vector<std::string> tnode_listing_lines(int node);
std::vector<std::string> tnode_listing_records(int node);
int tnode_free();                                 // takes a node off the free list (0 when none)
bool tree_full();                                 // no node free in the current pool
bool tree_empty(int node);                        // node has neither a child nor a sister
bool tree_exists();                               // a root has been made
int tree_nodes_in_use();                          // nodes taken from the pool (root included)

// Adds one record of the command-definition file below root: upper case,
// "<NO_DISPLAY>" hides the nodes it creates, words at blanks and TABs, exact
// matching. A record that is empty or begins with "#" adds nothing.
void cui_tree_add_record(int root, std::string record);
// Builds the tree from the command-definition file open on unit (read to the
// end, then closed); the root word is root_word. Returns the root.
int kal_cui_load_commands(int unit, const std::string& root_word);
// The command-definition file holds a path that begins with word (a record of
// the file as it would enter the tree; case ignored). False when it cannot be read.
bool cui_definition_has_command(const std::string& file_name, const std::string& word);
// Adds a path of blank-separated words below root with beginning-of-word
// matching, new words displayed; makes the tree (root word root_word) when
// none exists yet.
void kal_cui_append_command(int& root, const std::string& path, const std::string& root_word);

}  // namespace vexil::core
