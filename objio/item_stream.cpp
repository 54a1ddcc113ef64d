// objio/item_stream.cpp — the item stream: a linked list of item texts with a
// reading position, the item read last and the two positions of the latest object
// search. Appending and reading are constant time; the searches are linear.
#include "objio/item_stream.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <list>

#include "core/cps.hpp"
#include "objio/object_parser.hpp"

namespace vexil::objio {
namespace {

struct Item {
  std::string text;
  bool object = false;  // stored as the start of an object by the parser
  bool quoted = false;  // the text of a quoted token: a value, never a comment
};
using List = std::list<Item>;
using Pos = List::iterator;

List items;
Pos current = items.end();      // the item the next read returns; end() = none
Pos last_record = items.end();  // the item read last; end() = none
Pos trailer1 = items.end();
Pos trailer2 = items.end();
int tempfile_status = 0;
bool doub_quote_flag = false;

std::string comment;
bool comment_flag = false;

bool add_prefix = false;
std::string namestring_prefix;

using core::trim_right;

bool lower_mode(const std::string& mode) { return mode == "locase" || mode == "LOCASE"; }

void append(std::string&& text, bool object = false, bool quoted = false) {
  items.push_back(Item{std::move(text), object, quoted});
}

void take_comment() {
  if (comment_flag) {
    append(std::move(comment));
    comment.clear();
    comment_flag = false;
  }
}

// Reads one item; skip_comments passes over comment items (after fitting to length).
// Returns the status; text holds the item or one of the fixed texts.
int read_one(std::string& text, bool skip_comments, int length) {
  if (tempfile_status == 0) {
    oqlsbpar_error("Parser has not been invoked with correct input", false);
    text = kNoItems;
    return 1;
  }
  if (tempfile_status == 1) {
    current = items.begin();
    if (items.empty()) {
      oqlsbpar_error("Warning: No objects found", false);
      text = kNoItems;
      return 1;
    }
    tempfile_status = 2;
  }
  for (;;) {
    if (current == items.end()) {
      text = kEndOfStorage;
      return 1;
    }
    last_record = current;
    ++current;
    const std::string& t = last_record->text;
    if (t == kQuotedMarker) {
      doub_quote_flag = true;
      continue;
    }
    if (skip_comments) {
      // The comment test looks at the text as the caller receives it.
      std::string fitted = t;
      if (length > 0) fitted.resize(static_cast<size_t>(length), ' ');
      if (is_comment_item(fitted) && !last_record->quoted) continue;
      text = std::move(fitted);
      return 0;
    }
    text = t;
    return 0;
  }
}

// One step of an object search: the trailers follow the read. Returns 0 with an
// object item in pos, 1 at the end of the stream, -1 when the stream cannot be read.
int search_step(Pos& found) {
  trailer2 = trailer1;
  trailer1 = current;
  std::string text;
  int status = read_one(text, false, 0);
  if (status != 0) return text == kNoItems ? -1 : 1;
  found = last_record;
  return found->object ? 0 : 2;
}

bool equal_nocase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

bool is_comment_item(const std::string& t) {
  return t.compare(0, 2, "//") == 0 || t.compare(0, 2, "/*") == 0 || t.compare(0, 3, "%&%") == 0;
}

// ---- store ----
void oql_store_cstr(const std::string& text, const std::string& mode) {
  take_comment();
  std::string t = trim_right(text);
  if (lower_mode(mode)) core::locase_cps(t);
  append(std::move(t));
}

void oql_store_pstr(std::string& text, const std::string& mode) {
  take_comment();
  std::string t = std::move(text);
  text.clear();
  if (lower_mode(mode)) core::locase_cps(t);
  append(std::move(t));
}

void oql_store_quoted_pstr(std::string& text) {
  take_comment();
  std::string t = std::move(text);
  text.clear();
  append(std::move(t), false, true);
}

void oql_store_object(const std::string& name) {
  take_comment();
  append("object " + name, true);
}

void oql_store_in(long long value) {
  take_comment();
  char buf[48];
  std::snprintf(buf, sizeof buf, "%24lld", value);
  append(buf);
}

void oql_store_dp(double value) {
  take_comment();
  // Mantissa 0.ddd (16 digits) with a D exponent; three-digit exponents drop the D.
  char buf[64];
  std::string out;
  if (value == 0.0) {
    out = "0.0000000000000000D+00";
  } else {
    std::snprintf(buf, sizeof buf, "%.15e", value);  // -d.ddddddddddddddde+XX
    std::string s = buf;
    bool neg = s[0] == '-';
    if (neg) s.erase(0, 1);
    size_t epos = s.find('e');
    int exp10 = std::stoi(s.substr(epos + 1)) + 1;
    std::string digits = s.substr(0, 1) + s.substr(2, epos - 2);
    char ebuf[16];
    if (exp10 > 99 || exp10 < -99)
      std::snprintf(ebuf, sizeof ebuf, "%+04d", exp10);
    else
      std::snprintf(ebuf, sizeof ebuf, "D%+03d", exp10);
    out = std::string(neg ? "-" : "") + "0." + digits + ebuf;
  }
  if (out.size() < 24) out.insert(0, 24 - out.size(), ' ');
  append(std::move(out));
}

void oql_store_comment() {
  if (comment_flag) append(std::move(comment));
  comment.clear();
  comment_flag = false;
}

void oql_store_put(std::string& text) {
  append(std::move(text));
  text.clear();
}

void oql_store_kill() {
  items.clear();
  current = last_record = trailer1 = trailer2 = items.end();
}

int oql_store_write() {
  std::ofstream out("OQL.OUT");
  if (!out) return 1;
  for (const Item& it : items) out << (it.text.empty() ? std::string("EMPTY NODE !!!") : it.text) << '\n';
  return out ? 0 : 1;
}

// ---- comment buffer ----
void oql_comment_append(const std::string& text) { comment += text; }
void oql_comment_begin() { comment_flag = true; }
bool oql_comment_flag() { return comment_flag; }
const std::string& oql_comment_buffer() { return comment; }
void oql_comment_clear() {
  comment.clear();
  comment_flag = false;
}

// ---- state ----
int oql_tempfile_status() { return tempfile_status; }
void oql_tempfile_status_set(int status) { tempfile_status = status; }

void oql_stream_reset() {
  oql_store_kill();
  tempfile_status = 0;
  doub_quote_flag = false;
  oql_comment_clear();
}

// ---- reading ----
void oql_next_item(std::string& item, int& status) { status = read_one(item, false, 0); }

void oql_next_item2(std::string& item, int& status, int length) {
  status = read_one(item, true, length);
  if (length > 0) item.resize(static_cast<size_t>(length), ' ');
}

void oql_next_item3(std::string& item, bool& quoted, int& status, int length) {
  doub_quote_flag = false;
  oql_next_item2(item, status, length);
  quoted = doub_quote_flag;
}

void oql_rewind() { current = items.begin(); }

void oql_backspace(int& status) {
  if (last_record == items.end()) {
    status = 1;
    return;
  }
  current = last_record;
  status = 0;
}

void oql_nextconstr(std::string& name, int& status) {
  if (tempfile_status == 1) current = items.begin();
  trailer1 = items.end();
  Pos found;
  for (;;) {
    int r = search_step(found);
    if (r < 0) {
      status = 1;
      return;
    }
    if (r == 1) {
      name = kEndOfStorage;
      status = 0;
      return;
    }
    if (r == 0) break;
  }
  name = found->text.size() > 7 ? found->text.substr(7) : std::string();
  if (add_prefix) name = namestring_prefix + name;
  status = 0;
}

void oql_locateconstr(const std::string& name, bool& found) {
  found = false;
  if (tempfile_status == 1) current = items.begin();
  size_t lead = name.find_first_not_of(' ');
  std::string key = "object " + (lead == std::string::npos ? std::string() : trim_right(name.substr(lead)));
  trailer1 = items.end();
  // Every item is looked at once at most before the search gives up; the end of
  // the stream wraps to the first item.
  size_t budget = items.size() + 1;
  Pos stop = items.end();
  while (budget > 0) {
    Pos hit;
    int r = search_step(hit);
    if (r < 0) return;
    if (r == 1) {
      current = items.begin();
      continue;
    }
    --budget;
    if (r != 0) continue;
    if (equal_nocase(trim_right(hit->text), key)) {
      found = true;
      return;
    }
    if (stop == items.end())
      stop = hit;
    else if (hit == stop)
      return;
  }
}

void oql_constr_start() {
  if (trailer2 != items.end())
    current = trailer2;
  else if (trailer1 != items.end())
    current = trailer1;
}

bool oql_last_is_object_item() { return last_record != items.end() && last_record->object; }
bool oql_last_is_quoted_item() { return last_record != items.end() && last_record->quoted; }

// ---- amending ----
void oql_update_last_ch(const std::string& text, int& status) {
  if (last_record == items.end()) {
    status = 1;
    return;
  }
  last_record->text = text;
  status = 0;
}

void oql_update_last_cp(std::string& text, int& status) {
  if (last_record == items.end()) {
    status = 1;
    return;
  }
  last_record->text = std::move(text);
  text.clear();
  status = 0;
}

void oql_store_insert_before_current(std::string& text, int& status) {
  std::string t = std::move(text);
  text.clear();
  if (last_record == items.end()) {
    status = 1;
    return;
  }
  last_record = items.insert(std::next(last_record), Item{std::move(t), false});
  status = 0;
}

// ---- name prefix ----
void oql_name_prefix_set(const std::string& prefix) {
  namestring_prefix = trim_right(prefix);
  add_prefix = true;
}

void oql_name_prefix_get(std::string& prefix) { prefix = add_prefix ? namestring_prefix : std::string(" "); }

bool oql_prefix_on_input() { return add_prefix; }

void oql_name_prefix_clear() {
  add_prefix = false;
  namestring_prefix.clear();
}

void prefix_to_rv_names(std::string& text, int& status) {
  status = 0;
  std::string low = text;
  core::locase_cps(low);
  size_t h = trim_right(low).size();
  if (h < 6) return;
  std::string result;
  result.reserve(h + 16);
  size_t start = 0;
  for (;;) {
    size_t f = low.find("ref(", start);
    if (f == std::string::npos || f + 4 > h) {
      result.append(text, start, h - start);
      break;
    }
    size_t e = f + 3;  // the "("
    result.append(text, start, e + 1 - start);
    result += namestring_prefix;
    start = e + 1;
  }
  text = std::move(result);
}

// ---- diagnostics ----
std::vector<std::string> oql_store_items() {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const Item& it : items) out.push_back(it.text);
  return out;
}

std::string oql_store_dump() {
  std::string out;
  size_t n = 0;
  for (const Item& it : items) {
    char num[24];
    std::snprintf(num, sizeof num, "%6zu%s ", ++n, it.object ? "*" : " ");
    out += num;
    out += it.text.empty() ? std::string("EMPTY NODE !!!") : "[" + it.text + "]";
    out += '\n';
  }
  return out;
}

}  // namespace vexil::objio
