// objman/om_browse.cpp — browse listings: console tables and front-end answers.
#include "objman/om_browse.hpp"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "core/answer_sink.hpp"
#include "core/cps.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objio/item_stream.hpp"
#include "objio/object_parser.hpp"
#include "objman/fnci_table.hpp"
#include "objman/obj_refs.hpp"
#include "objman/obj_table.hpp"
#include "objman/object_actions.hpp"

namespace vexil::objman {
namespace {

const char* const kTag = "OM_BROWSE";

// Width of the name column: a window of 80 gives 26, and very wide windows stop at 132. A window
// narrower than 28 gives zero or less, so the field routines raise the result to 0 before using it
// as a size.
int name_width() { return std::min((core::lsi_command_window_width - 28) / 2, 132); }
int header_width() { return (core::lsi_command_window_width - 30) / 2; }
std::string blanks(int n) { return std::string(static_cast<size_t>(std::max(n, 0)), ' '); }

std::string name_field(const std::string& name) {
  const int n = std::max(name_width(), 0);
  std::string f = core::fixed_text(name, static_cast<size_t>(n));
  // A name that does not fit loses its last three places to dots: in a column of 26, a name of 30
  // characters shows its first 23 and then the dots. Columns under 3 have no room for them, and
  // the name is simply cut.
  if (static_cast<int>(core::trim(name).size()) > n && n >= 3) f.replace(n - 3, 3, "...");
  return f;
}

std::string class_field(const std::string& cls) {
  return core::fixed_text(cls, static_cast<size_t>(std::max(name_width() - 1, 0)));
}

void line(const std::string& text) { core::kal_lsi_block(" ", " ", text, "append"); }

// First blank-delimited word, cut to 132 characters, in lower case; its length.
std::string first_word(const std::string& text, int& length) {
  // The length is that of the shortened word, 0 when the text holds none. Lower case matters to
  // begins_with, which lowers the name but takes the prefix as it comes.
  int pos = 1;
  std::string w;
  core::next_substring_p_p(text, " ", pos, w, length);
  if (length <= 0) {
    length = 0;
    return "";
  }
  if (w.size() > 132) w.resize(132);
  length = static_cast<int>(w.size());
  return core::to_lower(w);
}

bool begins_with(const std::string& name, const std::string& prefix) {
  return core::to_lower(core::trim(name)).compare(0, prefix.size(), prefix) == 0;
}

// Entries of the class, object, ghost and incomplete listings.
struct Entry {
  int n = 0;
  std::string name, cls;
  bool ghost = false, complete = false;
};

bool listed_entry(int n, Entry& e) {
  // Name status 1 means there is no entry, while other codes go on. A status word below 3 keeps
  // the entry out, which also bars foreign objects, whose word is 1. A class lookup of -1 marks a
  // ghost. On false the entry may be half filled, and the callers drop it.
  e.n = n;
  if (om_get_name(n, e.name) == 1) return false;
  int word = 0;
  om_get_status(n, word);
  if (word < 3) return false;
  om_is_complete(n, e.complete);
  e.ghost = om_get_class(n, e.cls) == -1;
  return true;
}

void no_references(const std::string& text) {
  core::kal_lsi_block("OM_BROWSE_REFS", "MESSAGE", text, "start");
  line("End of reference list");
  om_browse_close();
}

// A console reference request's object: its number and stored name, else 0.
int reference_object(const std::string& word, std::string& name) {
  name = word;
  int n = 0;
  // A word starting with 1 to 9 is read as an object number, others as a name. Both failures are
  // reported here and give 0, which is free as a failure value because object numbers start at 1.
  // On success name holds the stored name, which the headings use.
  if (!word.empty() && word[0] >= '1' && word[0] <= '9') {
    int status = 0;
    core::cps_to_integer(word, n, status);
    if (status != 0 || om_get_name(n, name) == 1) {
      om_illegal_mes("OM_BROWSE_REFS", "or illegal object index", " ");
      return 0;
    }
    return n;
  }
  if (om_get_no(word, n) == 1) {
    om_noexist_mes("OM_BROWSE_REFS", word, 'O', "WARNING");
    return 0;
  }
  om_get_name(n, name);
  return n;
}

void object_name_class(int n, std::string& name, std::string& cls) {
  name.clear();
  cls.clear();
  om_get_name(n, name);
  om_get_class(n, cls);
}

// Foreign entries must all be readable before any is listed.
bool foreign_readable() {
  // Runs as a separate pass because a listing that has begun, or a count already sent to the front
  // end, could not be taken back. For foreign entries both lookups must return 0; a number with
  // name status 1 has no entry and is passed over.
  for (int n = 1; n <= om_max_obj_index(); ++n) {
    std::string name, cls;
    const int s = om_get_name(n, name);
    if (s == 1) continue;
    int word = 0;
    om_get_status(n, word);
    if (word != 1) continue;
    if (s != 0 || om_get_class(n, cls) != 0) {
      core::kal_lsi_send("OM_BROWSE_FOREIGN", "ERROR", "Failed to retrieve data!");
      return false;
    }
  }
  return true;
}

bool is_foreign(int n) {
  std::string name;
  if (om_get_name(n, name) == 1) return false;
  int word = 0;
  om_get_status(n, word);
  // The word must be exactly 1, and listed_entry asks for at least 3, so an object appears in the
  // foreign listing or in the ordinary ones, not in both.
  return word == 1;
}

// Front-end selection of one entry (count and item passes alike).
bool background_selected(const std::string& request, const Entry& e, bool real,
                         const std::string& word, int length) {
  // The order of the tests decides how ghosts are treated. With real set they are out at once;
  // class and incomplete requests otherwise keep them; a plain object listing, the last case,
  // drops them, while the console shows them with a mark. A request word not named here falls into
  // that last case.
  if (e.ghost && real) return false;
  if (request == "browseclass") return core::trim(e.cls) == core::trim(word);
  if (request == "browseghost" || request == "browseghost_class") return e.ghost;
  if (request == "browseincmpl") return !e.complete;
  if (e.ghost) return false;
  return length == 0 || begins_with(e.name, word);
}

bool function_selected(const std::string& request, int c, const std::string& word, int length,
                       bool prefix) {
  // Only the last case looks at prefix: the console passes true and filters names by the given
  // word, the front end passes false and gets the functions whatever the word is. An empty word
  // filters nothing.
  std::string name, cls;
  om_get_fnci_name(c, name);
  om_get_fnci_class(c, cls);
  bool complete = false;
  om_fnci_is_complete(c, complete);
  if (request == "browsefunctionclass") return core::trim(cls) == core::trim(word);
  if (request == "browsefunctionactive") return om_fnci_is_active(c);
  if (request == "browsefunctionincmpl") return !complete;
  return !prefix || length == 0 || begins_with(name, word);
}

void wait_answer() { core::chan_waiting_data = true; }

}  // namespace

// ---- shared pieces --------------------------------------------------------------

std::string om_browse_number_field(int n) {
  std::string t(5, ' ');
  // When intoch reports that it could not place the number, five dashes stand in for it, so the
  // row keeps its width.
  if (core::intoch(n, t, 5) < 0) t.assign(5, '-');
  return t;
}

std::string om_browse_status_text(int n) {
  bool complete = false, saved = false;
  om_is_complete(n, complete);
  om_is_saved(n, saved);
  // The first part is padded to 11 so that the second lines up. The longest text, an incomplete
  // unsaved object, takes 11 + 10 = 21 characters.
  return core::fixed_text(complete ? "complete" : "incomplete", 11) +
         (saved ? " (saved)" : " (unsaved)");
}

void om_browse_close() { core::kal_lsi_block(" ", " ", " ", "flush"); }

int om_answer_record(const std::string& text) {
  // Records have one fixed length of 132: short text is padded and longer text is cut, so a reader
  // can count on the size without a length in front.
  const std::string r = core::fixed_text(text, 132);
  const int status = core::answer_write(r.data(), r.size());
  wait_answer();
  return status;
}

int om_answer_real(double value) {
  // Sends the bytes of the double as they lie in memory, not digits; counts and saved flags travel
  // this way. The reader must therefore use the same number layout.
  char bytes[sizeof(double)];
  std::memcpy(bytes, &value, sizeof bytes);
  const int status = core::answer_write(bytes, sizeof bytes);
  wait_answer();
  return status;
}

int om_answer_text(const std::string& text) {
  const int status = core::answer_write(text.data(), text.size());
  wait_answer();
  return status;
}

void om_browse_table_head(const std::string& kind, const std::string& name) {
  const int h = header_width();
  // Two less than the window. The test keeps a tiny or negative width from turning into a huge
  // size, and an empty rule is not written. At 80 the rule is 78 long, as wide as a row with the
  // longest status, 57 + 21.
  const std::string rule = core::lsi_command_window_width >= 3
                               ? std::string(static_cast<size_t>(core::lsi_command_window_width - 2), '-')
                               : std::string();
  if (kind == "O" || kind == "F") {
    core::kal_lsi_block(kTag, "MESSAGE", kind == "O" ? "The objects are:" : "The functions are:",
                        "start");
    // The blanks match the widths of name_field and class_field. In a window of 80, h is 25, so
    // Class starts after 11 + 21 = 32 characters and Status after 32 + 5 + 20 = 57. A row has 5
    // for the number, 26 for the name, 1 blank and 25 for the class, which gives the same places.
    // A change to one width must be made on both sides.
    line("No.  Name  " + blanks(h - 4) + "Class" + blanks(h - 5) + "Status  ");
  } else {
    core::kal_lsi_block(kTag, "MESSAGE", "Object " + core::trim(name) + " reference information:",
                        "start");
    line(" ");
    line(kind == "OB_TO"   ? "The object has references to:"
         : kind == "OB_FR" ? "The object is referenced by:"
                           : "The function has references to:");
    line("No.    Name" + blanks(h - 4) + "Class");
  }
  if (!rule.empty()) line(rule);
}

void om_browse_table_line(const std::string& prefix, const std::string& name,
                          const std::string& cls, const std::string* status) {
  std::string row = prefix + name_field(name) + " " + class_field(cls);
  if (status != nullptr) row += core::trim(*status);
  line(row);
}

// ---- console listings -------------------------------------------------------------

void om_browse(const std::string& request_word, const std::string& arguments) {
  std::string request = core::to_lower(core::trim(request_word));
  if (request.rfind("browsefunction", 0) == 0) return om_browse_function(request, arguments);
  if (request == "browse_number") return om_browse_number(arguments);
  if (request == "browse_name") return om_browse_name(arguments);
  if (request == "browse_foreign") return om_browse_foreign();
  int length = 0;
  const std::string word = first_word(arguments, length);
  if (request.rfind("browserefs_", 0) == 0) {
    if (length == 0) {
      om_illegal_mes(kTag, "object name", " ");
      return;
    }
    // browserefs_to asks who refers to the named object, browserefs_from what it refers to.
    // Another word beginning with browserefs_ is handled like the second.
    return om_browse_refs(word, request == "browserefs_to" ? "TO" : "FROM");
  }
  if (request == "browseclass" && length == 0) {
    om_illegal_mes(kTag, "class name", " ");
    return;
  }
  // Must be taken before the renaming below, which folds the real requests into the plain ones and
  // would lose the difference.
  const bool real = request.find("browse_real") != std::string::npos;
  if (request == "browse_real_class") request = "browseclass";
  if (request == "browse_real_object") request = "browseobject";
  if (request == "browseghost_class") request = "browseghost";
  if (request == "browsefunctn") request = "browseobject";  // a console run lists objects

  bool ghost_note = false;
  int rows = 0;
  for (int n = 1; n <= om_max_obj_index(); ++n) {
    Entry e;
    if (!listed_entry(n, e)) continue;
    if (e.ghost) {
      if (real) continue;
      ghost_note = true;
    }
    // A request word that matches no branch selects nothing, so an unknown word ends in one of the
    // not-found messages after the loop.
    bool selected = false;
    if (request == "browseclass") {
      selected = core::trim(e.cls) == core::trim(word);
    } else if (request == "browseghost") {
      selected = e.ghost;
      // Every row of this listing is a ghost, so neither the mark nor its explanation is shown.
      ghost_note = false;
    } else if (request == "browseincmpl") {
      selected = !e.complete;
    } else if (request == "browseobject") {
      selected = length == 0 || begins_with(e.name, word);
    }
    if (!selected) continue;
    if (rows++ == 0) om_browse_table_head("O");
    if (e.ghost) {
      const std::string status = "not existing";
      std::string shown = core::trim(e.name);
      // Cut to 128, the name with its 3-character mark is at most 131 long and fits the widest
      // name column of 132.
      if (request != "browseghost") shown = shown.substr(0, 128) + "(*)";
      om_browse_table_line(om_browse_number_field(n), shown, e.cls, &status);
    } else {
      const std::string status = om_browse_status_text(n);
      om_browse_table_line(om_browse_number_field(n), e.name, e.cls, &status);
    }
  }
  if (rows > 0) {
    line("End of list.");
    if (ghost_note) line("((*) indicates ghost objects.)");
    om_browse_close();
  } else if (request == "browseghost") {
    core::kal_lsi_send(kTag, "INFORMATION", "No ghost objects found.");
  } else {
    core::kal_lsi_send(kTag, "INFORMATION",
                       om_current_no_obj() > 0 ? "No such objects found." : "No objects found.");
  }
}

void om_browse_refs(const std::string& word, const std::string& list_word) {
  std::string name;
  const int n = reference_object(word, name);
  if (n == 0) return;
  // TO means who refers to this object, so the entry's from_list is read and the heading is the
  // referenced-by one. The front-end routine uses the two words the other way round.
  const bool referrers = list_word == "TO";
  const ObjEntry* e = om_entry(n);
  const RefList& list = referrers ? e->from_list : e->to_list;
  if (list.empty()) {
    no_references("Object " + core::trim(name) +
                  (referrers ? " is not referenced!" : " has no references!"));
    return;
  }
  const RefList nodes = list;  // rows read the table; keep a copy of the walk
  om_browse_table_head(referrers ? "OB_FR" : "OB_TO", name);
  for (const RefNode& r : nodes) {
    std::string other, cls;
    // The node's kind tells which table its number belongs to: number 5 of kind F is stored
    // command 5, otherwise it is object 5.
    if (r.kind == 'F') {
      om_get_fnci_name(r.number, other);
      om_get_fnci_class(r.number, cls);
    } else {
      object_name_class(r.number, other, cls);
    }
    om_browse_table_line(std::string(1, r.kind == 'F' ? 'F' : 'O') + " " +
                             om_browse_number_field(r.number),
                         other, cls);
  }
  line("End of reference list");
  om_browse_close();
}

void om_browse_function(const std::string& request, const std::string& arguments) {
  int length = 0;
  const std::string word = first_word(arguments, length);
  if (request == "browsefunctionclass" && length == 0) {
    om_illegal_mes("OM_BROWSEFUNCTION", "class name", " ");
    return;
  }
  if (request == "browsefunctionrefs") {
    if (length == 0) {
      om_illegal_mes("OM_BROWSEFUNCTION", "function name", " ");
      return;
    }
    return om_browse_function_refs(word);
  }
  int rows = 0;
  for (int c = 1; c <= om_max_fnci_index(); ++c) {
    std::string name, cls;
    if (om_get_fnci_name(c, name) != 0) continue;
    if (!function_selected(request, c, word, length, true)) continue;
    om_get_fnci_class(c, cls);
    bool complete = false;
    om_fnci_is_complete(c, complete);
    const std::string status = std::string(complete ? "compl./" : "incompl./") +
                               (om_fnci_is_active(c) ? "act." : "inact.");
    if (rows++ == 0) om_browse_table_head("F");
    om_browse_table_line(om_browse_number_field(c), name, cls, &status);
  }
  if (rows > 0) {
    line("End of list");
    om_browse_close();
  } else {
    core::kal_lsi_send(kTag, "WARNING",
                       request == "browsefunction" && length == 0 ? "No functions found!"
                                                                  : "No such functions found!");
  }
}

void om_browse_function_refs(const std::string& word) {
  int c = 0;
  if (om_get_fnci_no(word, c) == 1) {
    om_noexist_mes("OM_BROWSE_FUNCTION_REFS", word, 'F', "WARNING");
    return;
  }
  std::string name;
  om_get_fnci_name(c, name);
  struct Ref {
    int object;
    std::string cls;
  };
  // Collected before output, because an empty list gets a different block. The variable first is
  // not set again in this loop: stepping on is left to om_get_fnci_reference, and its first
  // nonzero return ends the walk.
  std::vector<Ref> refs;
  bool first = true;
  for (;;) {
    int object = 0;
    std::string cls;
    char kind = 'O';
    if (om_get_fnci_reference(c, first, object, cls, kind) != 0) break;
    refs.push_back({object, cls});
  }
  if (refs.empty()) {
    no_references("Function " + core::trim(name) + " has no references!");
    return;
  }
  om_browse_table_head("FU_TO", name);
  for (const Ref& r : refs) {
    std::string other;
    om_get_name(r.object, other);
    om_browse_table_line("O " + om_browse_number_field(r.object), other, r.cls);
  }
  line("End of reference list");
  om_browse_close();
}

void om_browse_foreign() {
  if (!foreign_readable()) return;
  int rows = 0;
  const std::string status = core::fixed_text("Foreigner", 11) + " (saved)";
  for (int n = 1; n <= om_max_obj_index(); ++n) {
    if (!is_foreign(n)) continue;
    std::string name, cls;
    object_name_class(n, name, cls);
    if (rows++ == 0) om_browse_table_head("O");
    om_browse_table_line(om_browse_number_field(n), name, cls, &status);
  }
  if (rows > 0) {
    line("End of list.");
    om_browse_close();
  } else {
    core::kal_lsi_send(kTag, "INFORMATION", "No foreign objects found.");
  }
}

// ---- numbers by name, names by number ------------------------------------------------

namespace {

// The blank-delimited words of text, in order.
std::vector<std::string> blank_words(const std::string& text) {
  std::vector<std::string> words;
  int pos = 1;
  for (;;) {
    std::string w;
    int len = 0;
    core::next_substring_p_p(text, " ", pos, w, len);
    if (len <= 0) break;
    words.push_back(w);
  }
  return words;
}

void name_number_answer(const std::string& tag, bool ok, const std::string& text) {
  // The front end gets the text alone, with the word error in front on failure. On the console a
  // good answer is sent as INFO with the threshold lowered to -1 just for that call, so the usual
  // level does not hold it back, and then restored.
  if (core::lsi_background) {
    om_answer_text(ok ? text : core::trim("error " + text));
    return;
  }
  if (!ok) {
    core::kal_lsi_send(tag, "ERROR", text);
    return;
  }
  const int keep = core::lsi_threshold;
  core::lsi_threshold = -1;
  core::kal_lsi_send(tag, "INFO", text);
  core::lsi_threshold = keep;
}

}  // namespace

void om_browse_name(const std::string& arguments) {
  if (core::trim(arguments).empty())
    return name_number_answer("OM_BROWSE_NAME", false, "No object names found in command!");
  std::string answer = "info ";
  // The first unknown name ends the request with an error, so no partial answer goes out. Names a
  // and b with numbers 3 and 7 give the text info 3 7, with a blank at the end.
  for (std::string w : blank_words(arguments)) {
    if (w.size() > 132) w.resize(132);
    int n = 0;
    if (om_get_no(w, n) != 0)
      return name_number_answer("OM_BROWSE_NAME", false, "Illegal or unknown object name!");
    answer += std::to_string(n) + " ";
  }
  name_number_answer("OM_BROWSE_NAME", true, answer);
}

void om_browse_number(const std::string& arguments) {
  if (core::trim(arguments).empty())
    return name_number_answer("OM_BROWSE_NUMBER", false, "No object numbers found in command!");
  std::string answer = "info ";
  // One bad word ends the request here too. Quotes keep the names apart in the answer: for objects
  // a and b with numbers 3 and 7, the words 3 7 give info "a" "b".
  for (const std::string& w : blank_words(arguments)) {
    int n = 0, status = 0;
    core::cps_to_integer(w.substr(0, 8), n, status);
    if (status != 0)
      return name_number_answer("OM_BROWSE_NUMBER", false,
                                "Illegal format (must be positive integer)!");
    std::string name;
    if (om_get_name(n, name) != 0)
      return name_number_answer("OM_BROWSE_NUMBER", false, "Illegal or unknown object number!");
    answer += "\"" + core::trim(name) + "\" ";
  }
  name_number_answer("OM_BROWSE_NUMBER", true, answer);
}

// ---- the objects of an object file ----------------------------------------------------

void om_file_list(const std::string& file) {
  if (objio::oql_subset_parser(core::trim(file), "", "file") != 0) return;
  std::vector<std::pair<std::string, std::string>> pairs;  // last object first
  // Back to the first item of the parsed file. From there name and class alternate, until a read
  // fails or the name end_of_storage comes.
  objio::oql_rewind();
  for (;;) {
    std::string name, cls;
    int status = 0;
    objio::oql_nextconstr(name, status);
    if (status != 0 || core::trim(name) == "end_of_storage") break;
    objio::oql_next_item2(cls, status);
    if (status != 0) break;
    pairs.insert(pairs.begin(), {core::trim(name), core::trim(cls)});
  }
  // The answer is a heading, the count, then name and class per object; a file without objects
  // still gets the heading and a count of 0.
  if (core::lsi_background) {
    om_answer_record("objects");
    om_answer_real(static_cast<double>(pairs.size()));
    for (const auto& p : pairs) {
      om_answer_record(p.first);
      om_answer_record(p.second);
    }
    return;
  }
  if (pairs.empty()) {
    core::kal_lsi_send(kTag, "INFORMATION", "No objects found.");
    return;
  }
  om_browse_table_head("O");
  const std::string status = "n/a";
  // The numbers count the rows and are not registry numbers: for a file with a, b and c in that
  // order, c is 1 and a is 3.
  int k = 0;
  for (const auto& p : pairs)
    om_browse_table_line(om_browse_number_field(++k), p.first, p.second, &status);
  line("End of list.");
  om_browse_close();
}

// ---- front-end answers ------------------------------------------------------------------

void om_browse_background(const std::string& request_word, const std::string& arguments) {
  std::string request = core::to_lower(core::trim(request_word));
  if (request.rfind("browsefunction", 0) == 0)
    return om_browse_function_background(request, arguments);
  if (request == "browse_number") return om_browse_number(arguments);
  if (request == "browse_name") return om_browse_name(arguments);
  if (request == "browse_foreign") return om_browse_foreign_background();
  int length = 0;
  const std::string word = first_word(arguments, length);
  // The words are opposite to those in om_browse, but the meaning is the same: here FROM makes the
  // routine read from_list, so browserefs_to still lists who refers to the object.
  if (request == "browserefs_to") return om_browse_refs_background(word, "FROM");
  if (request == "browserefs_from") return om_browse_refs_background(word, "TO");
  const bool real = request == "browse_real_class";
  if (request == "browse_real_class") request = "browseclass";
  if (request == "browse_real_object") request = "browseobject";
  std::string heading = "objects";
  if (request == "browseclass") heading = word;
  else if (request == "browseghost") heading = "ghost";
  else if (request == "browseghost_class") heading = "ghosts_class";
  else if (request == "browseincmpl") heading = "incomplete";
  om_answer_record(heading);
  std::vector<Entry> selected;
  for (int n = 1; n <= om_max_obj_index(); ++n) {
    Entry e;
    if (listed_entry(n, e) && background_selected(request, e, real, word, length))
      selected.push_back(e);
  }
  om_answer_real(static_cast<double>(selected.size()));
  for (const Entry& e : selected) {
    om_answer_record(e.name);
    // The fields per entry depend on the request: browseobject sends name, class and saved flag,
    // browseghost_class name and class, the others the name alone. The count gives entries, not
    // records, so a reader has to know this layout.
    if (request == "browseghost_class" || request == "browseobject") om_answer_record(e.cls);
    if (request == "browseobject") {
      bool saved = false;
      om_is_saved(e.n, saved);
      om_answer_real(saved ? 1.0 : 0.0);
    }
  }
}

void om_browse_refs_background(const std::string& word, const std::string& list_word) {
  if (word.empty()) {
    om_illegal_mes(kTag, "object name", " ");
    return;
  }
  int n = 0;
  if (om_get_no(word, n) == 1) {
    core::kal_lsi_block("OM_BROWSE_REFS", "WARNING", " ", "start");
    core::kal_lsi_block(" ", " ", "Object " + core::trim(word) + " does not exist!", "flush");
    return;
  }
  const ObjEntry* e = om_entry(n);
  const bool from = list_word == "FROM";
  std::vector<RefNode> nodes;
  // Marked nodes are left out of the referrers here, while the console shows them. Count and items
  // both come from the filtered list, so they agree.
  for (const RefNode& r : from ? e->from_list : e->to_list)
    if (!(from && r.mark)) nodes.push_back(r);
  om_answer_record("object_refs");
  om_answer_real(static_cast<double>(nodes.size()));
  for (const RefNode& r : nodes) {
    std::string name, cls;
    if (from && r.kind == 'F') {
      om_get_fnci_name(r.number, name);
      om_get_fnci_class(r.number, cls);
    } else {
      object_name_class(r.number, name, cls);
    }
    om_answer_record(name);
    om_answer_record(cls);
  }
}

void om_browse_foreign_background() {
  if (!foreign_readable()) return;
  std::vector<int> list;
  for (int n = 1; n <= om_max_obj_index(); ++n)
    if (is_foreign(n)) list.push_back(n);
  om_answer_record("objects");
  om_answer_real(static_cast<double>(list.size()));
  for (int n : list) {
    std::string name, cls;
    object_name_class(n, name, cls);
    om_answer_record(name);
    om_answer_record(cls);
  }
}

void om_browse_function_background(const std::string& request, const std::string& arguments) {
  int length = 0;
  const std::string word = first_word(arguments, length);
  if (request == "browsefunctionrefs") return om_browse_function_refs_bckgrnd(word);
  std::string heading = "functions";
  if (request == "browsefunctionclass") heading = word;
  else if (request == "browsefunctionactive") heading = "active";
  else if (request == "browsefunctionincmpl") heading = "incomplete";
  std::vector<int> list;
  for (int c = 1; c <= om_max_fnci_index(); ++c) {
    std::string name;
    if (om_get_fnci_name(c, name) == 0 && function_selected(request, c, word, length, false))
      list.push_back(c);
  }
  om_answer_record(heading);
  om_answer_real(static_cast<double>(list.size()));
  for (int c : list) {
    std::string name, cls;
    om_get_fnci_name(c, name);
    om_answer_record(name);
    // The heading also serves as the switch: the plain listing sends the class after the name,
    // while the active and incomplete listings send names alone.
    if (heading == "functions") {
      om_get_fnci_class(c, cls);
      om_answer_record(cls);
    }
  }
}

void om_browse_function_refs_bckgrnd(const std::string& word) {
  int c = 0;
  if (om_get_fnci_no(word, c) == 1) {
    core::kal_lsi_block("OM_BROWSE_FUNCTION_REFS", "WARNING", " ", "start");
    core::kal_lsi_block(" ", " ", "Function " + core::trim(word) + " does not exist!", "flush");
    return;
  }
  std::vector<int> objects;
  bool first = true;
  for (;;) {
    int object = 0;
    std::string cls;
    char kind = 'O';
    if (om_get_fnci_reference(c, first, object, cls, kind) != 0) break;
    // Only the number is kept; unlike the console table, which shows the class given by the walk,
    // the class is read later from the object's own entry.
    objects.push_back(object);
  }
  // A function without references is no error here: the answer is then the heading and a count of
  // 0.
  om_answer_record("function_refs");
  om_answer_real(static_cast<double>(objects.size()));
  for (int n : objects) {
    std::string name, cls;
    object_name_class(n, name, cls);
    om_answer_record(name);
    om_answer_record(cls);
  }
}

}  // namespace vexil::objman
