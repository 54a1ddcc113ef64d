// objman/attribute_paths.cpp — attribute values and sizes by path.
#include "objman/attribute_paths.hpp"

#include <vector>

#include "classdef/idl_query.hpp"
#include "core/answer_sink.hpp"
#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objio/attribute_getters.hpp"
#include "objio/attribute_setters.hpp"
#include "objio/object_comments.hpp"
#include "objio/object_reader.hpp"
#include "objman/message_routing.hpp"
#include "objman/obj_table.hpp"
#include "objman/object_commands.hpp"
#include "objman/om_browse.hpp"

namespace vexil::objman {
namespace {

bool read_int(const std::string& w, int& v) {
  int kind = 0, iv = 0;
  double rv = 0;
  core::ext_number(core::trim(w), kind, iv, rv);
  if (kind != 1) return false;
  v = iv;
  return true;
}

// Position (1-based) of the first c at or after pos, 0 when none.
int find_from(const std::string& t, char c, int pos) {
  // A start one past the end is normal here: for "name(3)" the search for a second "(" begins
  // behind the last character and gives 0.
  if (pos < 1 || pos > static_cast<int>(t.size())) return 0;
  const size_t k = t.find(c, static_cast<size_t>(pos - 1));
  return k == std::string::npos ? 0 : static_cast<int>(k) + 1;
}

// Leaves pos on the delimiter that ended the word, or past the end of the text. which_type_2
// depends on that: it reads the character at pos to tell the path forms apart. An empty result
// means there was no word.
std::string word(const std::string& t, const char* delims, int& pos) {
  std::string w;
  int len = 0;
  core::next_substring_p_c(t, delims, pos, w, len);
  return len > 0 ? core::trim(w) : std::string();
}

// Object, its tree view, class and the attribute's declaration (cursor on it).
struct Target {
  // Filled step by step by find_target, so the fields hold good together just when it returned
  // true. The setters write through tree, and nothing here frees it.
  int n = 0;
  std::string cls;
  objio::object_structure* tree = nullptr;
  int code = 0;
};

// Steps from the name to the object's number, tree, class and class definition, and stops at the
// first that fails. It must end with the cursor on the attribute, because element_code, find_field
// and resize_sequence step down from there.
bool find_target(const std::string& name, const std::string& attribute, Target& t) {
  if (om_get_no(name, t.n) != 0) return false;
  if (objio::object_get_data(t.n, t.tree) != 0 || t.tree == nullptr) return false;
  om_get_class(t.n, t.cls);
  bool found = false;
  std::string current;
  classdef::idl_find_class(t.cls, found, current);
  if (!found || classdef::idl_goto_members() != 0) return false;
  int status = 0;
  std::string fn;
  classdef::idl_find_attribute(attribute, t.code, status, fn, true);
  return status == 0;
}

// Place of a field among the members of the cursor node (1-based), and its code.
bool find_field(const std::string& field, int& place, int& code) {
  if (classdef::idl_goto_members() != 0) return false;
  int status = 0;
  std::string fn;
  classdef::idl_find_attribute(field, code, status, fn, true, place);
  return status == 0;
}

// The set's value text: the next word, or a double-quoted text with its blanks.
std::string value_text(const std::string& path, int pos) {
  if (pos < 1 || pos > static_cast<int>(path.size())) return "";
  const std::string rest = path.substr(static_cast<size_t>(pos - 1));
  const size_t lead = rest.find_first_not_of(' ');
  if (lead == std::string::npos) return "";
  if (rest[lead] == '"') {
    // The text ends before the next quote or tab; with neither, the rest of the path is taken. The
    // path text "a b" c gives a b.
    const size_t end = rest.find_first_of("\"\t", lead + 1);
    return rest.substr(lead + 1, end == std::string::npos ? std::string::npos : end - lead - 1);
  }
  int p = static_cast<int>(lead) + 1;
  std::string w = word(rest, " ", p);
  if (w.size() > 1024) w.resize(1024);
  return w;
}

// The (number, text) pair a setter needs for a value of type code `code`:
// numbers are read from the text (a real with unit: number, then the unit).
bool value_pair(int code, const std::string& text, double& value, std::string& out,
                const std::string& old_unit = "") {
  value = 0.0;
  // out may be an element of the caller's own list, so old_unit has to be a separate string: out
  // is overwritten here before old_unit is read. Non-numeric types take the text whole, with value
  // 0.
  out = text;
  const bool numeric = code == classdef::idl_code_integer || code == classdef::idl_code_real ||
                       code == classdef::idl_code_real_with_unit ||
                       code == classdef::idl_code_table_column;
  if (!numeric) return true;
  const std::string t = core::trim(text);
  size_t split = t.size();
  if (code == classdef::idl_code_real_with_unit) {
    // Finds where the number ends and the unit starts. "2deg" first stops at the g, index 3, then
    // backs off over e and d to 1, giving 2 and "deg". "2e3" holds number characters alone, so
    // split becomes the full length and no unit is left.
    split = t.find_first_not_of("+-.0123456789eEdD");
    // An exponent letter followed by a unit ("2mm" vs "2e3"): back off letters not followed by digits.
    while (split != std::string::npos && split > 0 &&
           (t[split - 1] == 'e' || t[split - 1] == 'E' || t[split - 1] == 'd' || t[split - 1] == 'D'))
      --split;
    if (split == std::string::npos) split = t.size();
  }
  int kind = 0, iv = 0;
  double rv = 0;
  core::ext_number(t.substr(0, split), kind, iv, rv);
  if (kind == 0) return false;
  if (code == classdef::idl_code_integer && kind != 1) return false;
  value = kind == 1 ? static_cast<double>(iv) : rv;
  out = std::string();
  if (code == classdef::idl_code_real_with_unit) {
    out = core::trim(t.substr(split));
    if (out.empty()) out = core::trim(old_unit);  // a bare number keeps the unit written before
  }
  return true;
}

// Moves the cursor down to the element's declaration and leaves it there; resize_sequence reads
// the element's default from that place. 0 means there are no members.
int element_code() {
  int code = 0;
  if (classdef::idl_goto_members() != 0) return 0;
  classdef::nosubs_type_get(code);
  return code;
}

// Front-end answer: the trimmed text as answer data (sent at once).
int send_answer(const std::string& text) {
  const std::string t = core::trim(text);
  if (core::answer_write(t.data(), t.size()) != 0) return 1;
  core::chan_waiting_data = true;
  const int s = core::answer_send();
  core::chan_waiting_data = false;
  return s;
}

// If the answer can't be delivered, the caller's status and answer both turn into a failure and
// "error" is tried once. The result of that second send is not looked at.
void front_end_answer(std::string& answer, int& status) {
  if (send_answer(answer) == 0) return;
  status = 1;
  answer = "error";
  send_answer(answer);
}

// Defaults of the members of the cursor node (fields of a struct or table row).
void member_defaults(std::vector<double>& values, std::vector<std::string>& texts) {
  // Collects one value and one empty text per member, so both lists run parallel, and then returns
  // the cursor to the node it started from.
  values.clear();
  texts.clear();
  if (classdef::idl_goto_members() != 0) return;
  do {
    double d = 0;
    classdef::idl_default_value_get(d);
    // Both markers stand for a missing default and must not reach the object as values.
    if (d == classdef::idl_no_default || d == classdef::idl_no_own_default) d = 0;
    values.push_back(d);
    texts.emplace_back();
  } while (classdef::idl_goto_sister() == 0);
  classdef::idl_goto_parent();
}

// Shortens or lengthens a sequence or table to count; new elements take the defaults.
bool resize_sequence(const std::string& name, Target& t, const std::string& attribute, int old,
                     int count) {
  // Needs the cursor on the attribute, as find_target leaves it, and a count the caller has
  // already bounded. It changes the tree alone; running the object's "set" and undoing a failure
  // part-way are left to the caller.
  int status = 0;
  if (t.code == classdef::idl_code_sequence) {
    int ecode = element_code();  // cursor on the element declaration
    if (ecode != classdef::idl_code_struct) {
      std::vector<double> values;
      std::vector<std::string> texts, expressions;
      int have = 0;
      if (old > 0 && objio::get_seq_un(*t.tree, attribute, values, texts, have, &expressions) != 0)
        return false;
      double d = 0;
      classdef::idl_default_value_get(d);
      if (d == classdef::idl_no_default || d == classdef::idl_no_own_default) d = 0;
      // Cut to the number of elements read, so that back() below is the text of the last real
      // element.
      values.resize(static_cast<size_t>(have));
      texts.resize(static_cast<size_t>(have));
      // New elements take the default and the unit written with the last element.
      const std::string unit = texts.empty() ? std::string() : texts.back();
      // Works both ways. Three elements in mm grown to 5 get two more with the value d and the
      // unit mm; cut to 2, the third is dropped. Elements that stay keep their expressions, new
      // ones have none.
      values.resize(static_cast<size_t>(count), d);
      texts.resize(static_cast<size_t>(count), unit);
      expressions.resize(static_cast<size_t>(count));
      return objio::put_seq_att(name, *t.tree, attribute, values, texts, count, status,
                                &expressions) == 0;
    }
  }
  // A sequence of structs or a table: element by element.
  std::vector<double> dv;
  std::vector<std::string> dt;
  // For a sequence, element_code has already moved the cursor to the struct, so its members can be
  // read at once. A table needs one step more.
  if (t.code == classdef::idl_code_sequence) {
    member_defaults(dv, dt);
  } else {
    // Table: the cursor is on the table; its rows node holds the columns.
    if (classdef::idl_goto_members() == 0) {
      int code = 0;
      classdef::nosubs_type_get(code);
      member_defaults(dv, dt);
    }
  }
  std::vector<std::vector<double>> rows_v;
  std::vector<std::vector<std::string>> rows_t, rows_e;
  // Copies out the rows that will stay before the first put_seq_seq_att below writes to the same
  // tree. With 5 rows and a count of 3, rows 1 to 3 are read.
  for (int i = 1; i <= std::min(old, count); ++i) {
    std::vector<double> v;
    std::vector<std::string> tx, ex;
    int k = 0;
    if (objio::get_seq_seq_un(*t.tree, attribute, i, v, tx, k, &ex) != 0) return false;
    v.resize(static_cast<size_t>(k));
    tx.resize(static_cast<size_t>(k));
    ex.resize(static_cast<size_t>(k));
    rows_v.push_back(v);
    rows_t.push_back(tx);
    rows_e.push_back(ex);
  }
  // The first kept row decides the width, or the declared defaults when no row is kept. If the two
  // differ, say 4 values against 3 defaults, new rows get 4 zeros to match the kept one.
  const size_t width = rows_v.empty() ? dv.size() : rows_v.front().size();
  if (dv.size() != width) {
    dv.assign(width, 0.0);
    dt.assign(width, std::string());
  }
  while (static_cast<int>(rows_v.size()) < count) {
    rows_v.push_back(dv);
    rows_t.push_back(dt);
    rows_e.emplace_back(width);
  }
  // The loop below would write nothing for 0 rows, so one call that is both first and last puts
  // the empty list.
  if (count == 0) {
    return objio::put_seq_seq_att(name, *t.tree, attribute, {}, {}, true, true, 0, status) == 0;
  }
  for (int i = 0; i < count; ++i) {
    if (objio::put_seq_seq_att(name, *t.tree, attribute, rows_v[i], rows_t[i], i == 0,
                               i == count - 1, count, status, &rows_e[i]) != 0)
      return false;
  }
  return true;
}

// Runs the object's own "set" over its changed tree (the reader leaves the tree alone).
bool run_set(const Target& t) {
  // The input switch is off while "set" runs, because the values are already in the tree and must
  // not be read in again. It goes back on before the result is returned, also after a failure.
  objio::object_set_data(t.tree);
  objio::objio_input_flag_set(false);
  std::string oname;
  om_get_name(t.n, oname);
  int k = t.n;
  const bool ok = om_message(k, oname, t.cls, "set", 'O') == 0;
  objio::objio_input_flag_set(true);
  return ok;
}

// The object's attribute list as object-file text (kept before a change).
std::string snapshot(const Target& t) {
  // Serves two ends: restore reads this text back, and comparing a fresh text with the saved one
  // shows whether a failed setter changed anything.
  std::string oname, text;
  om_get_name(t.n, oname);
  objio::object_get_args(oname, t.cls, *t.tree, text);
  return text;
}

// A change that failed: the object is set again from the text kept before it.
void restore(const Target& t, const std::string& saved) {
  // Unlike run_set this leaves the input switch alone, since the text has to be read into the
  // tree. "set" follows only when the text was read without error.
  std::string oname;
  om_get_name(t.n, oname);
  int k = t.n, status = 0;
  om_parse_data(oname, k, saved, t.cls, 'O', false, status);
  if (status == 0) om_message(k, oname, t.cls, "set", 'O');
}

}  // namespace

std::string e24_14(double value) { return core::trim(core::fmt_e(value, 24, 14)); }

AttributePath which_type_2(std::string& path) {
  AttributePath p;
  // The colon form: the first ":" of the first word opens a parenthesis.
  {
    // Rewrites "size:x 5" to "size(x) 5": the word is 6 long and pos comes to 7, so start is 1.
    // The added ")" makes the path one character longer. A colon behind the first word, as in a
    // value, is left alone.
    int pos = 1, len = 0;
    std::string w;
    core::next_substring_p_p(path, " ", pos, w, len);
    const size_t colon = len > 0 ? w.find(':') : std::string::npos;
    if (colon != std::string::npos) {
      const int end = pos;  // on the delimiter after the word (or one past the end)
      const int start = end - len;
      std::string nw = w;
      nw[colon] = '(';
      nw += ")";
      path = path.substr(0, static_cast<size_t>(start - 1)) + nw +
             (end <= static_cast<int>(path.size()) ? path.substr(static_cast<size_t>(end - 1)) : "");
    }
  }
  const int n = static_cast<int>(path.size());
  int pos = 1;
  p.attribute = word(path, " (", pos);
  if (p.attribute.empty()) return p;
  p.position = pos;
  if (pos > n) {
    p.kind = 1;
    return p;
  }
  const int open = find_from(path, '(', pos);
  if (open == 0) {
    p.kind = 1;
    return p;
  }
  pos = open + 1;
  const std::string token = word(path, " ),", pos);
  if (token.empty() || pos > n) return p;
  const char ended = path[static_cast<size_t>(pos - 1)];
  // The form name(i,j), traced on "tab(2,3) 7": the token 2 ends at the comma in column 6, the 3
  // ends at column 8, and position becomes 9. Anything but two whole numbers and a ")" returns an
  // empty path of kind 0.
  if (ended == ',') {
    if (!read_int(token, p.first)) return {};
    ++pos;
    const std::string second = word(path, " )", pos);
    if (second.empty() || !read_int(second, p.second)) return {};
    const int close = find_from(path, ')', pos);
    if (close == 0) return {};
    AttributePath r = p;
    r.kind = 5;
    r.position = close + 1;
    return r;
  }
  if (ended != ')') return {};
  int index = 0;
  // A whole number is an index, anything else a field name. For "pts(3)(x)" the search goes on
  // behind the first ")", finds "(" in column 7 and x behind it, and position becomes 10. Without
  // a second "(" the path is name(i).
  if (read_int(token, index)) {
    p.first = index;
    const int open2 = find_from(path, '(', pos + 1);
    if (open2 == 0) {
      p.kind = 3;
      p.position = pos + 1;
      return p;
    }
    int q = open2 + 1;
    p.field = word(path, " )", q);
    const int close = p.field.empty() ? 0 : find_from(path, ')', q);
    if (close == 0) return {};
    p.kind = 4;
    p.position = close + 1;
    return p;
  }
  p.field = token;
  p.kind = 2;
  p.position = pos + 1;
  return p;
}

void omutilgetorsetattribvalue(const std::string& name, const std::string& path_in, int& status,
                               bool get) {
  status = 0;
  // A copy, because which_type_2 may rewrite it. The positions fit the copy, so the value must be
  // cut from it and not from path_in.
  std::string path = path_in;
  const AttributePath p = which_type_2(path);
  std::string answer = "error";
  bool ok = false;
  Target t;
  std::string saved;
  if (p.kind != 0 && find_target(name, p.attribute, t)) {
    if (!get) saved = snapshot(t);
    const std::string text = get ? std::string() : value_text(path, p.position);
    double value = 0;
    std::string vtext;
    std::vector<double> values;
    std::vector<std::string> texts, expressions;
    int count = 0, place = 0, fcode = 0, st = 0;
    if (!get && core::trim(text).empty()) {
      // a set needs a value
    } else if (p.kind == 1) {
      std::string expression;
      // A set reads the old value as well, because its unit is the one a bare number keeps.
      if (objio::get_gen_un(*t.tree, p.attribute, value, vtext, &expression) == 0) {
        if (get) {
          ok = true;
        } else {
          double v = 0;
          std::string tx;
          ok = value_pair(t.code, text, v, tx, vtext) &&
               objio::put_gen_att(name, *t.tree, p.attribute, v, tx, st) == 0;
        }
      }
    } else if (p.kind == 2 && t.code == classdef::idl_code_struct) {
      // The setter takes the whole struct, so the fields are read together, one is replaced and
      // the full list is written back. place counts from 1 and is checked against the count read
      // before it serves as an index.
      if (objio::get_seq_un(*t.tree, p.attribute, values, texts, count, &expressions) == 0 &&
          find_field(p.field, place, fcode) && place >= 1 && place <= count) {
        value = values[place - 1];
        // Saved before value_pair overwrites this same element, or the old unit would be lost.
        vtext = texts[place - 1];
        if (get) {
          ok = true;
        } else if (value_pair(fcode, text, values[place - 1], texts[place - 1], vtext)) {
          expressions.resize(static_cast<size_t>(count));
          // The new value takes the place of the expression written there; the other fields keep
          // theirs.
          expressions[place - 1].clear();
          ok = objio::put_seq_att(name, *t.tree, p.attribute, values, texts, count, st,
                                  &expressions) == 0;
        }
      }
    } else if (p.kind == 3 && t.code == classdef::idl_code_sequence) {
      const int ecode = element_code();
      if (objio::get_seq_un(*t.tree, p.attribute, values, texts, count, &expressions) == 0 &&
          p.first >= 1 && p.first <= count) {
        value = values[p.first - 1];
        vtext = texts[p.first - 1];
        if (get) {
          ok = true;
        } else if (value_pair(ecode, text, values[p.first - 1], texts[p.first - 1], vtext)) {
          expressions.resize(static_cast<size_t>(count));
          expressions[p.first - 1].clear();
          ok = objio::put_seq_att(name, *t.tree, p.attribute, values, texts, count, st,
                                  &expressions) == 0;
        }
      }
    } else if (p.kind == 4) {
      int elements = 0;
      // The order of the tests matters: the index is checked before the element is read, and the
      // cursor steps to the element before find_field steps down again to its fields.
      if (objio::get_seq_nel(*t.tree, p.attribute, elements) == 0 && p.first >= 1 &&
          p.first <= elements &&
          objio::get_seq_seq_un(*t.tree, p.attribute, p.first, values, texts, count,
                                &expressions) == 0 &&
          classdef::idl_goto_members() == 0 && find_field(p.field, place, fcode) && place >= 1 &&
          place <= count) {
        value = values[place - 1];
        vtext = texts[place - 1];
        if (get) {
          ok = true;
        } else if (value_pair(fcode, text, values[place - 1], texts[place - 1], vtext)) {
          expressions.resize(static_cast<size_t>(count));
          expressions[place - 1].clear();
          ok = objio::put_seq_seq_elem(name, *t.tree, p.attribute, p.first, values, texts, st,
                                       &expressions) == 0;
        }
      }
    } else if (p.kind == 5) {
      // Columns are addressed by number, so no field is looked up. The value is handled as a table
      // column, which is a number without a unit.
      int rows = 0;
      if (objio::get_seq_nel(*t.tree, p.attribute, rows) == 0 && p.first >= 1 &&
          p.first <= rows &&
          objio::get_seq_seq_att(*t.tree, p.attribute, p.first, values, texts, count) == 0 &&
          p.second >= 1 && p.second <= count) {
        value = values[p.second - 1];
        vtext = texts[p.second - 1];
        if (get) {
          ok = true;
        } else if (value_pair(classdef::idl_code_table_column, text, values[p.second - 1],
                              texts[p.second - 1])) {
          ok = objio::put_seq_seq_elem(name, *t.tree, p.attribute, p.first, values, texts, st) == 0;
        }
      }
    }
    if (ok && get) {
      if (vtext.size() >= 1024 && vtext[1023] != ' ') {
        ok = false;
      } else {
        // 12.5 with the unit mm reads "0.12500000000000E+02 mm". Without a text the blank at the
        // end is trimmed when the answer is sent.
        answer = e24_14(value) + " " + core::trim(vtext);
      }
    } else if (ok) {
      // So far the setter has changed just the tree. The object's own "set" now has to accept the
      // values; if it fails, the saved text is put back.
      ok = run_set(t);
      if (ok) answer = "ok";
      else restore(t, saved);
    } else if (!get && snapshot(t) != saved) {
      // The comparison spares the object a needless "set" when nothing was changed.
      restore(t, saved);  // a setter that failed part-way
    }
  }
  if (!ok) {
    status = 1;
    answer = "error";
  }
  if (core::lsi_background) {
    front_end_answer(answer, status);
    return;
  }
  const int keep = core::lsi_threshold_screen;
  core::lsi_threshold_screen = -1;
  core::kal_lsi_send("OmUtilGetAttribValue", "INFORMATION", core::trim(answer));
  core::lsi_threshold_screen = keep;
}

// Most elements a sequence or table may be given by a size change.
constexpr int kMaxSequenceSize = 1000000;

void omutilgetorsetsizes(const std::string& name, const std::string& path, int& status, bool get) {
  status = 0;
  int pos = 1;
  const std::string attribute = word(path, " ", pos);
  std::string answer = "error";
  bool ok = false;
  Target t;
  if (!attribute.empty() && find_target(name, attribute, t) &&
      (t.code == classdef::idl_code_sequence || t.code == classdef::idl_code_table)) {
    int count = 0, wanted = 0;
    std::string w = word(path, " ", pos);
    if (w.size() > 132) w.resize(132);
    if (objio::get_seq_nel(*t.tree, attribute, count) == 0) {
      if (get) {
        ok = true;
        wanted = count;
      } else if (!w.empty() && read_int(w, wanted) && wanted > kMaxSequenceSize) {
        // Bounded before anything is allocated: every element is a tree of its own.
        if (!core::lsi_background)
          core::kal_lsi_error_line_add("Too many elements: " + core::trim(w) + " (at most " +
                                       std::to_string(kMaxSequenceSize) + ")");
      } else if (!w.empty() && read_int(w, wanted) && wanted >= 0) {
        const std::string saved = snapshot(t);
        // An unchanged count succeeds without writing to the tree or running "set".
        ok = wanted == count || resize_sequence(name, t, attribute, count, wanted);
        if (ok && wanted != count) {
          ok = run_set(t);
          if (!ok) restore(t, saved);
        } else if (!ok && snapshot(t) != saved) {
          restore(t, saved);
        }
      }
      // A background front end gets "ok" for a change; otherwise the count itself is the answer,
      // for a change the new one.
      if (ok) answer = core::trim(core::fmt_count(wanted, 6));
      if (ok && !get && core::lsi_background) answer = "ok";
    }
  }
  if (!ok) {
    status = 1;
    answer = "error";
  }
  if (core::lsi_background) {
    front_end_answer(answer, status);
    return;
  }
  const int keep = core::lsi_threshold_screen;
  core::lsi_threshold_screen = -1;
  core::kal_lsi_send("OmUtilGetOrSetSizes", ok ? "INFORMATION" : "FATAL", "Size: " + answer);
  core::lsi_threshold_screen = keep;
}

}  // namespace vexil::objman
