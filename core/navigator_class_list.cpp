// core/navigator_class_list.cpp — the navigator's class table.
#include "core/navigator_class_list.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/navigator_registry.hpp"
#include "core/run_state.hpp"

namespace vexil::core {
namespace {

constexpr size_t kNameLength = 132;
const char* const kFile = "NAV_CLS_TAB.DAT";

struct Entry {
  std::string name;  // 132 characters
  int count = 0;
};

std::vector<Entry> table;
int no_class_branches = 0;
int i_class = 0;
int i_cmpnt = 0;
bool initialized = false;
std::string p_raw;
const std::string blank_name(kNameLength, ' ');

void warn(const std::string& routine, const std::string& text) {
  kal_lsi_send(routine, "WARNING", text);
}

// One 8-byte number of the data at pos as a whole number in [0, limit]; false
// (pos unchanged) when the bytes are missing or the number is not finite,
// negative or above limit.
bool take_count(const std::string& data, size_t& pos, double limit, std::int64_t& value) {
  if (data.size() - pos < 8) return false;
  double v = 0;
  std::memcpy(&v, data.data() + pos, 8);
  if (!std::isfinite(v)) return false;
  v = std::trunc(v);
  if (v < 0 || v > limit) return false;
  value = static_cast<std::int64_t>(v);
  pos += 8;
  return true;
}

// A text length: a count that the bytes after it can hold.
bool take_length(const std::string& data, size_t& pos, std::int64_t& value) {
  if (data.size() - pos < 8) return false;
  return take_count(data, pos, static_cast<double>(data.size() - pos - 8), value);
}

bool dropped(const std::string& name) {
  return name == "Design" || name == "Single reflector" || name == "Dual reflector" ||
         name == "Displ.axis dual refl." || name == "Shaped dual refl.";
}

std::string renamed(const std::string& name) {
  if (name == "Geom.Obj.") return "Geometrical Objects";
  if (name == "Plot Obj.") return "Plot Objects";
  if (name == "frame") return "Frame";
  if (name == "Elec.Obj.") return "Electrical Objects";
  return name;
}

// Deepest nesting of the pre-order table.
int table_depth() {
  std::vector<std::int64_t> open;  // sub-entries still to come at each level
  int deepest = 0;
  for (const Entry& e : table) {
    while (!open.empty() && open.back() == 0) open.pop_back();
    if (!open.empty()) --open.back();
    open.push_back(e.count);
    deepest = std::max(deepest, static_cast<int>(open.size()));
    if (deepest > kNavigatorMaxDepth) break;
  }
  return deepest;
}

// A filled table that nests too deep is refused whole.
void accept_table(const std::string& routine) {
  if (table.empty()) return;
  if (table_depth() > kNavigatorMaxDepth) {
    warn(routine, "Navigator class table refused: it nests deeper than " +
                      std::to_string(kNavigatorMaxDepth) + " levels");
    table.clear();
    return;
  }
  initialized = true;
}

}  // namespace

void navigator_class_list_set(const std::string& message) {
  p_raw = message;
  navigator_class_list_init();
}

void navigator_class_list_init() {
  if (initialized) return;
  const char* const routine = "NAVIGATOR_CLASS_LIST_INIT";
  table.clear();
  no_class_branches = 0;
  if (p_raw.size() < kNameLength + 8) return;
  const std::string data = p_raw.substr(kNameLength);
  size_t pos = 0;
  std::int64_t branches = 0;
  if (!take_count(data, pos, 2147483647.0, branches)) {
    warn(routine, "Navigator class table refused: bad number of class branches");
    return;
  }
  no_class_branches = static_cast<int>(branches);
  int whole = 0;
  while (pos < data.size()) {
    size_t p = pos;
    std::int64_t n = 0, m = 0, count = 0;
    if (!take_length(data, p, n)) break;
    const std::string name = data.substr(p, static_cast<size_t>(std::min<std::int64_t>(n, kNameLength)));
    p += static_cast<size_t>(n);
    if (!take_length(data, p, m)) break;
    p += static_cast<size_t>(m);
    if (!take_count(data, p, 2147483647.0, count)) break;
    pos = p;
    ++whole;
    const std::string stored = renamed(trim_right(name));
    if (stored == "Frame") ++no_class_branches;
    if (stored == "Design") --no_class_branches;
    if (dropped(stored)) continue;
    table.push_back({fixed_text(stored, kNameLength), static_cast<int>(count)});
  }
  if (pos < data.size())
    warn(routine, "Navigator class table ends inside entry " + std::to_string(whole + 1) +
                      ": the " + std::to_string(whole) + " whole entries before it are kept");
  if (no_class_branches < 0) no_class_branches = 0;
  int n = 0;
  std::vector<std::string> words;
  if (navigator_registry().all_functions != nullptr) navigator_registry().all_functions(n, words);
  if (n > 0 && !table.empty()) {
    n = std::min(n, static_cast<int>(words.size()));
    for (const char* branch : {"Active commands", "Inactive commands"}) {
      table.push_back({fixed_text(branch, kNameLength), n});
      for (int k = 0; k < n; ++k) table.push_back({fixed_text(words[k], kNameLength), 0});
    }
  }
  accept_table(routine);
}

void navigator_class_list_init_x() {
  if (initialized) return;
  std::ifstream in(kFile);
  if (!in) return;
  std::string line;
  if (!std::getline(in, line)) return;
  table.clear();
  const auto integer = [](const std::string& text, int& value) {
    const std::string t = trim(text);
    value = 0;
    if (t.empty()) return true;
    size_t used = 0;
    try {
      value = std::stoi(t, &used);
    } catch (...) {
      return false;
    }
    return used == t.size() && value >= 0;
  };
  int branches = 0;
  if (!integer(fixed_text(line, 3), branches)) {
    warn("NAVIGATOR_CLASS_LIST_INIT_X", std::string(kFile) + ": bad number of class branches");
    return;
  }
  no_class_branches = branches;
  int line_no = 1;
  while (std::getline(in, line)) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string padded = fixed_text(line, 79);
    int count = 0;
    if (!integer(padded.substr(76, 3), count)) {
      warn("NAVIGATOR_CLASS_LIST_INIT_X",
           std::string(kFile) + " line " + std::to_string(line_no) + ": bad sub-entry count");
      table.clear();
      return;
    }
    table.push_back({fixed_text(padded.substr(0, 76), kNameLength), count});
  }
  initialized = true;
  if (table_depth() > kNavigatorMaxDepth) {
    initialized = false;
    accept_table("NAVIGATOR_CLASS_LIST_INIT_X");
  }
}

void navigator_class_list_reset() {
  i_class = 0;
  if (lsi_background)
    navigator_class_list_init();
  else
    navigator_class_list_init_x();
}

void navigator_class_list_next(std::string& name, int& count, int& end) {
  ++i_class;
  const bool past = i_class > static_cast<int>(table.size()) ||
                    table[static_cast<size_t>(i_class - 1)].name == blank_name;
  if (past) {
    end = 1;
    return;
  }
  name = table[static_cast<size_t>(i_class - 1)].name;
  count = table[static_cast<size_t>(i_class - 1)].count;
  end = 0;
}

void navigator_class_list_find(const std::string& name, bool& found, std::string* matched) {
  found = false;
  if (matched != nullptr) *matched = blank_name;
  const std::string sought = fixed_text(to_lower(name), kNameLength);
  std::string second = sought;
  const size_t trimmed = trim_right(sought).size();
  for (size_t i = 0; i < trimmed; ++i)
    if (second[i] == '_') second[i] = ' ';
  for (const Entry& e : table) {
    const std::string lower = to_lower(e.name);
    if (lower == sought) {
      found = true;
      return;
    }
    if (matched != nullptr && lower == second) {
      found = true;
      *matched = lower;
      return;
    }
  }
}

void navigator_class_list_cmds_files() {
  int n = 0;
  std::vector<std::string> words;
  if (navigator_registry().all_functions != nullptr) navigator_registry().all_functions(n, words);
  n = std::min(n, static_cast<int>(words.size()));
  if (n <= 0) return;
  for (const char* branch : {"Active commands", "Inactive commands"}) {
    table.push_back({fixed_text(branch, kNameLength), n});
    for (int k = 0; k < n; ++k) table.push_back({fixed_text(words[k], kNameLength), 0});
  }
}

void navigator_class_save() {
  std::ofstream out(kFile);
  char count[8];
  std::snprintf(count, sizeof count, "%3d", no_class_branches);
  out << count << '\n';
  for (const Entry& e : table) {
    if (e.name == blank_name) break;
    std::snprintf(count, sizeof count, "%3d", e.count);
    out << fixed_text(e.name, 76) << count << '\n';
  }
}

void navigator_cmpnt_list_reset() { i_cmpnt = 0; }

bool navigator_class_list_initialized() { return initialized; }
bool navigator_class_list_at_end() { return i_class >= static_cast<int>(table.size()); }
int navigator_no_class_branches() { return no_class_branches; }
int navigator_class_list_size() { return static_cast<int>(table.size()); }
const std::string& navigator_class_name(int i) {
  return i >= 1 && i <= static_cast<int>(table.size()) ? table[static_cast<size_t>(i - 1)].name
                                                       : blank_name;
}
int navigator_class_count(int i) {
  return i >= 1 && i <= static_cast<int>(table.size()) ? table[static_cast<size_t>(i - 1)].count : 0;
}

void navigator_class_list_clear() {
  table.clear();
  no_class_branches = 0;
  i_class = 0;
  initialized = false;
  p_raw.clear();
}

}  // namespace vexil::core
