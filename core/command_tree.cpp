// core/command_tree.cpp — command tree of the command interface.
#include "core/command_tree.hpp"

#include <fstream>

#include <algorithm>
#include <vector>

#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/messages.hpp"

namespace vexil::core {
namespace {

struct TreeNode {
  std::string info;     // word, 80 characters, blank padded
  int parent = 0;
  int child = 0;        // first child; for a free node the next free node
  int sister = 0;
  bool display = false;
  bool used = false;
};

// Index 0 is the "no node" slot and never used.
std::vector<TreeNode> nodes;
int free_ptr = 0;
bool exists = false;
int in_use = 0;

std::string fixed80(const std::string& word) {
  std::string w = word.substr(0, std::min<size_t>(word.size(), kTreeWordLength));
  w.resize(kTreeWordLength, ' ');
  return w;
}

// Adds count nodes to the pool and puts them on the free list in index order.
void grow_pool(int count) {
  const int first = nodes.empty() ? 1 : static_cast<int>(nodes.size());
  if (nodes.empty()) nodes.resize(1);
  nodes.resize(first + count);
  for (int i = first; i < first + count; ++i) {
    nodes[i] = TreeNode{};
    nodes[i].child = (i + 1 < first + count) ? i + 1 : free_ptr;
  }
  free_ptr = first;
}

// Takes the first free node; the pool grows so that no command path is lost.
int take_node() {
  if (nodes.empty()) tree_init();
  if (free_ptr == 0) grow_pool(kTreePoolSize);
  const int n = free_ptr;
  free_ptr = nodes[n].child;
  nodes[n] = TreeNode{};
  nodes[n].used = true;
  ++in_use;
  return n;
}

bool valid(int node) {
  return node >= 1 && node < static_cast<int>(nodes.size()) && nodes[node].used;
}

// Splits at blanks and TABs.
std::vector<std::string> split_words(const std::string& text) {
  std::vector<std::string> words;
  int pos = 1, len = 0;
  std::string word;
  while (true) {
    next_substring_p_p(text, " ", pos, word, len);
    if (len <= 0) break;
    words.push_back(word.substr(0, std::min<size_t>(word.size(), kTreeWordLength)));
    if (pos <= 0) break;
  }
  return words;
}

}  // namespace

void tree_init() {
  nodes.clear();
  free_ptr = 0;
  exists = false;
  in_use = 0;
  grow_pool(kTreePoolSize);
}

int tree_make(const std::string& word) {
  const int n = take_node();
  if (n == 0) return 0;
  nodes[n].info = fixed80(word);
  nodes[n].parent = n;
  nodes[n].sister = n;
  nodes[n].child = 0;
  nodes[n].display = false;
  exists = true;
  return n;
}

int tnode_insert(int parent, const std::string& word, bool display) {
  if (!valid(parent)) return 0;
  const int n = take_node();
  if (n == 0) return 0;
  nodes[n].info = fixed80(word);
  nodes[n].parent = parent;
  nodes[n].child = 0;
  nodes[n].display = display;
  const int first = nodes[parent].child;
  if (first == 0) {
    nodes[parent].child = n;
    nodes[n].sister = n;
  } else {
    nodes[n].sister = nodes[first].sister;
    nodes[first].sister = n;
  }
  return n;
}

bool tnode_ischild(int parent, std::string& word, int& child, int& found, bool exact) {
  child = 0;
  found = 0;
  if (!valid(parent)) return false;
  const int first = nodes[parent].child;
  if (first == 0) return false;
  const std::string given = exact ? fixed80(word) : word.substr(0, len_trim_cps(word));
  int n = first;
  do {
    const std::string& info = nodes[n].info;
    const bool match = exact ? info == given : info.compare(0, given.size(), given) == 0;
    if (match) {
      child = n;
      found = 1;
      word = info;
      return true;
    }
    n = nodes[n].sister;
  } while (n != first && n != 0);
  return false;
}

int tnode_child_val(int node) { return valid(node) ? nodes[node].child : 0; }
int tnode_parent_val(int node) { return valid(node) ? nodes[node].parent : 0; }
int tnode_sister_val(int node) { return valid(node) ? nodes[node].sister : 0; }
bool tnode_display_val(int node) { return valid(node) && nodes[node].display; }
std::string tnode_info_val(int node) {
  return valid(node) ? nodes[node].info : std::string(kTreeWordLength, ' ');
}

std::vector<std::string> tnode_listing_lines(int node) {
  std::vector<std::string> lines;
  const int first = tnode_child_val(node);
  if (first == 0) return lines;
  const std::string dashes(78, '-');
  lines.push_back(dashes);
  lines.push_back(std::string(30, ' ') + "Available Commands");
  lines.push_back(dashes);
  int n = first;
  do {
    const std::string& info = nodes[n].info;
    const bool hidden = !nodes[n].display || info.find("CUI_MODE") != std::string::npos ||
                        info.find("DATA_MODE") != std::string::npos;
    if (!hidden)
      lines.push_back(info.substr(0, 19) + (nodes[n].child != 0 ? "(Nesting Loop)" : "  (Final Data)"));
    n = nodes[n].sister;
  } while (n != first && n != 0);
  return lines;
}

std::vector<std::string> tnode_listing_records(int node) {
  std::vector<std::string> records = tnode_listing_lines(node);
  for (size_t i = 0; i < records.size(); ++i)
    if (i != 1) records[i] = " " + trim_right(records[i]);
  return records;
}

void tnode_print_childs(int node, int unit) {
  if (unit == -1) {
    for (const std::string& line : tnode_listing_lines(node)) write_screen(line);
  } else {
    for (const std::string& record : tnode_listing_records(node)) put_cps(unit, record);
  }
}

int tnode_free() {
  if (nodes.empty()) tree_init();
  if (free_ptr == 0) return 0;
  return take_node();
}

bool tree_full() { return nodes.empty() ? false : free_ptr == 0; }

bool tree_empty(int node) {
  if (!valid(node)) return true;
  return nodes[node].child == 0 && (nodes[node].sister == 0 || nodes[node].sister == node);
}

bool tree_exists() { return exists; }
int tree_nodes_in_use() { return in_use; }

void cui_tree_add_record(int root, std::string record) {
  if (record.empty() || record[0] == '#') return;
  upcase_cps(record);
  bool display = true;
  const std::string marker = "<NO_DISPLAY>";
  for (size_t at = record.find(marker); at != std::string::npos; at = record.find(marker)) {
    display = false;
    record.replace(at, marker.size(), std::string(marker.size(), ' '));
  }
  int current = root;
  for (const std::string& w : split_words(record)) {
    std::string word = w;
    int child = 0, found = 0;
    if (!tnode_ischild(current, word, child, found, true)) child = tnode_insert(current, w, display);
    if (child == 0) return;
    current = child;
  }
}

int kal_cui_load_commands(int unit, const std::string& root_word) {
  tree_init();
  const int root = tree_make(root_word);
  for (bool first = true;; first = false) {
    std::string record;
    int eof = 0, status = 0;
    get_cps_eor(unit, record, eof, status);
    if (status != 0 && eof != -1) {
      kal_lsi_send("KAL_CUI_LOAD_CMDS.", "FATAL", "(Internal) Command file format error");
      break;
    }
    // A file from another editor: the CR of a CR LF line end and a byte-order
    // mark would otherwise become part of the words (QUIT read as "QUIT\r").
    text_file_line(record, first);
    // A last line without a line end still counts.
    cui_tree_add_record(root, record);
    if (eof == -1) break;
  }
  kal_close(unit);
  return root;
}

void kal_cui_append_command(int& root, const std::string& path, const std::string& root_word) {
  if (!exists || !valid(root)) {
    tree_init();
    root = tree_make(root_word);
  }
  int current = root;
  for (const std::string& w : split_words(to_upper(path))) {
    std::string word = w;
    int child = 0, found = 0;
    if (!tnode_ischild(current, word, child, found, false)) child = tnode_insert(current, w, true);
    if (child == 0) return;
    current = child;
  }
}

bool cui_definition_has_command(const std::string& file_name, const std::string& word) {
  std::ifstream in(trim_right(file_name), std::ios::binary);
  if (!in) return false;
  const std::string wanted = to_upper(trim(word));
  bool first = true;
  for (std::string record; std::getline(in, record); first = false) {
    text_file_line(record, first);
    if (record.empty() || record[0] == '#') continue;
    upcase_cps(record);
    const std::vector<std::string> words = split_words(record);
    if (!words.empty() && words.front() == wanted) return true;
  }
  return false;
}

}  // namespace vexil::core
