// EDI/IOXML.cpp — the XML document writer and the expat-driven reader.
#include "EDI/IOXML.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "EDI/File.hpp"
#include "EDI/Variable.hpp"
#include "core/file_replace.hpp"
#include "core/own_files.hpp"

namespace EDI {

// Written twice by save_desc, as the default namespace and as the first half of the schema
// location. The reader does not compare it: its parser is created without namespace processing and
// matches plain element names.
const char* const edi_namespace_uri = "http://edi.vexil9.org";

namespace {
constexpr int kBlock = 8192;
// Compared with stack_.size() before a folder, a variable or a child component is opened. The
// document, the Declarations section and the file's own Folder already take three levels, so 253
// are left below them.
constexpr std::size_t kMaxDepth = 256;       // nesting of folders and components
// A threshold, not a capacity: out_ is compared with these 1048576 bytes only where
// flush_out(false) is called, so a single large piece can take it beyond that.
constexpr std::size_t kFlushAt = 1 << 20;    // writer buffer

// Error kinds of a load (texts in get_error_msg).
enum ErrorKind {
  // kNone has to mean "nothing failed yet": fail() records a kind only while kNone stands, and the
  // parser callbacks return at once when it does not.
  kNone = 0, kStartTag = 1, kText = 2, kEndTag = 3, kMemory = 4, kParse = 5,
  kContent = 6, kEntity = 7, kRead = 8, kWrite = 9, kNumber = 10, kMissing = 11, kEncoding = 12
};

// Characters of the longest number in value text.
constexpr std::size_t kMaxNumberText = 4096;

// Covers the kinds reported with a bare position. The texts for kParse and kWrite, and those kept
// in detail_, are put together in get_error_msg.
const char* kind_text(int kind) {
  switch (kind) {
    case kNone: return "success";
    case kStartTag: return "unexpect start tag";
    case kText: return "unexpect text";
    case kEndTag: return "unexpect end tag";
    case kMemory: return "out of memory!";
    case kContent: return "invalid content";
    case kEntity: return "entity declarations are not accepted";
    case kRead: return "read error";
    default: return "unknown error";
  }
}

void append_number(std::string& out, std::uint64_t v) {
  // The largest 64-bit value has 20 digits, so 24 bytes hold it with its terminator and snprintf
  // never cuts it short.
  char buf[24];
  const int n = std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(v));
  out.append(buf, static_cast<std::size_t>(n));
}

// Markup escapes only, for value text (string values are already in their
// percent form, their delimiting quotes stay as they are).
void append_markup_escaped(std::string& out, const std::string& s) {
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
}

}  // namespace

// The prototype is built on the first call and lives until the program ends; the caller gets a
// pointer to it but not its ownership.
IOGeneric* IOXML::init() {
  static IOXML prototype("XML");
  return &prototype;
}

// abort_save comes first so that a save left between its two halves leaves no temporary file
// behind. The parser is freed here and nowhere else, because get_error_msg still asks it for the
// position after a failed load.
IOXML::~IOXML() {
  abort_save();
  if (in_) std::fclose(in_);
  if (parser_) XML_ParserFree(parser_);
}

int IOXML::open(File* file) {
  IOGeneric::open(file);
  // The file is only probed here: it is read by the load and written by a
  // save, so no descriptor stays open in between.
  std::FILE* probe = std::fopen(file->name.c_str(), "rb");
  if (probe) {
    std::fclose(probe);
    return 0;
  }
  // A file that cannot be opened for reading is acceptable when the mode includes writing, since a
  // save will create it; otherwise the caller gets -2, the same code load_desc returns when it
  // cannot open the file.
  return (file->mode & File::mode_write) ? 0 : -2;
}

void IOXML::close() {
  if (in_) {
    std::fclose(in_);
    // Nulled so that the destructor does not close the same stream a second time.
    in_ = nullptr;
  }
  IOGeneric::close();
}

// Has texts for -1024 only; the details come from error_kind_, not from the code. The result may
// point into message_ or detail_, so it holds only until one of them changes.
const char* IOXML::get_error_msg(int code) {
  if (code != -1024) return "unknown error";
  char buf[64];
  if (error_kind_ == kWrite) {
    // Tested before the parser, which a save does not need. create_reason_ is filled when no
    // temporary file could be made; failures of a later write, sync, close or rename leave it
    // empty and are described from write_errno_.
    message_ = "XML I/O error: cannot write " + (file_ ? file_->name : std::string()) + ": " +
               (create_reason_.empty() ? std::string(std::strerror(write_errno_)) : create_reason_);
    return message_.c_str();
  }
  // These texts already name the file, and the variable where it is known, so they are returned
  // without a parser position.
  if ((error_kind_ == kNumber || error_kind_ == kMissing || error_kind_ == kEncoding) && !detail_.empty())
    return detail_.c_str();
  if (!parser_) return "unknown error";
  // expat counts lines from 1 and columns from 0, so an error on the first character is shown at
  // 1,0.
  const unsigned long line = XML_GetCurrentLineNumber(parser_);
  const unsigned long col = XML_GetCurrentColumnNumber(parser_);
  if (error_kind_ == kParse) {
    std::snprintf(buf, sizeof buf, "XML parse error at %lu,%lu: ", line, col);
    message_ = std::string(buf) + XML_ErrorString(XML_GetErrorCode(parser_));
  } else {
    std::snprintf(buf, sizeof buf, "XML I/O error at %lu,%lu: ", line, col);
    message_ = std::string(buf) + kind_text(error_kind_);
  }
  return message_.c_str();
}

// ---- text conversions ----

void IOXML::escape(std::string& target, const std::string* source) {
  static const char hex[] = "0123456789ABCDEF";
  // Copied before anything is written, so that target can be converted in place when source is
  // null, or when both are the same string.
  const std::string src = source ? *source : target;
  std::string r;
  r.reserve(src.size());
  for (std::size_t i = 0; i < src.size();) {
    const char c = src[i];
    // A length of 0 marks a byte that starts no valid XML character; the switch then sees it as
    // the zero byte and writes its percent form. The bytes of a longer UTF-8 character match no
    // case and are copied together by the default branch.
    const std::size_t n = xml_char_length(src, i);
    switch (n == 0 ? '\0' : c) {
      case '"': r += "&quot;"; break;
      case '&': r += "&amp;"; break;
      case '\'': r += "&apos;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '\r': r += "&#13;"; break;  // a parser would turn it into a line feed
      // The percent sign must be escaped as well, or a text that really contains %41 would come
      // back as the letter A. The text 50% is therefore written as 50%25.
      case '%':
      case '\0':  // the byte 0, other controls and bytes that are no character
        r += '%';
        // High half first, then low half: the control byte 0x1F becomes %1F.
        r += hex[static_cast<unsigned char>(c) >> 4];
        r += hex[static_cast<unsigned char>(c) & 15];
        break;
      default: r.append(src, i, n);
    }
    // An invalid byte moves the scan by one, so the next byte is judged on its own.
    i += n == 0 ? 1 : n;
  }
  target = std::move(r);
}

// Undoes the percent form only. The markup escapes have been resolved by expat before the text
// gets here. A null source decodes target in place.
void IOXML::unescape(std::string& target, const std::string* source) {
  target = decode_percent(source ? *source : target);
}

// Decides where the values of a variable are written: inside its description, or in the Data
// section. save_desc and save_data must both ask this same question about an unchanged variable,
// or its values would appear twice or not at all.
bool IOXML::is_bigdata(MultiArray& array) {
  // A total of 30 elements still goes into the description, 31 go to the Data section. Nested
  // components or additional sizes send even a single element there.
  if (array.total_size() > 30) return true;
  for (std::size_t i = 0; i < array.size_top_components(); ++i) {
    const Component& c = array.get_top_component(i);
    if (!c.child.empty() || c.get_additional_rank() > 0) return true;
  }
  return false;
}

// ---- writer ----

void IOXML::put_escaped(const std::string& s) {
  std::string e;
  escape(e, &s);
  out_ += e;
}

void IOXML::put_attr(const char* name, const std::string& value) {
  // The leading blank lets calls follow an element name, or one another, without a separator.
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  // escape runs before the loop adds its character references; the other way round, their
  // ampersands would be escaped too.
  std::string e;
  escape(e, &value);
  // A parser turns white space in attribute values into blanks: keep it as
  // character references.
  for (char c : e) {
    if (c == '\n') out_ += "&#10;";
    else if (c == '\r') out_ += "&#13;";
    else if (c == '\t') out_ += "&#9;";
    else out_ += c;
  }
  out_ += '"';
}

// Opens a temporary file that collects the document until finish_save renames it over the target,
// so a failed save leaves the previous document as it was. A leftover of an earlier unfinished
// save is dropped first.
bool IOXML::begin_save() {
  abort_save();
  error_kind_ = kNone;
  write_errno_ = 0;
  create_reason_.clear();
  out_.clear();
  const std::string& target = file_->name;
  static unsigned counter = 0;
  // The counter moves on with each attempt, so a name that already exists (EEXIST) is followed by
  // a different one. Any other error ends the loop at once, since a new name would not cure it.
  for (int attempt = 0; attempt < 100 && out_fd_ < 0; ++attempt) {
    temp_name_ = vexil::core::name_within_folder_entry(target, ".tmp" + std::to_string(getpid()) + "_" + std::to_string(++counter));
    // Made and recorded in one step, so that an interrupted run removes it.
    out_fd_ = vexil::core::own_file_create(temp_name_, false);
    if (out_fd_ < 0 && errno != EEXIST) break;
  }
  if (out_fd_ < 0) {
    // Saved before another call can change errno.
    write_errno_ = errno;
    // A full table of the run's files is no lack of descriptors: said as such.
    create_reason_ = vexil::core::own_file_error_text(write_errno_);
    error_kind_ = kWrite;
    // Forgotten because this object did not create a file of that name; abort_save would otherwise
    // try to remove it.
    temp_name_.clear();
    return false;
  }
  struct stat st{};
  // The rename replaces the target by a new file, so the old permissions are carried over here.
  // The mask drops the file type bits from st_mode. A failure is ignored: the save is still good
  // with the permissions given at creation.
  if (::stat(target.c_str(), &st) == 0) (void)fchmod(out_fd_, st.st_mode & 07777);
  return true;
}

// Returns no status. The first error stays in write_errno_, further writes are then skipped, and
// finish_save turns it into the result of the save.
void IOXML::flush_out(bool force) {
  if (out_fd_ < 0 || (!force && out_.size() < kFlushAt)) return;
  std::size_t done = 0;
  // write may take only part of the buffer, so the loop goes on from where it stopped. An
  // interrupted call (EINTR) is repeated and not counted as an error.
  while (write_errno_ == 0 && done < out_.size()) {
    const ssize_t n = ::write(out_fd_, out_.data() + done, out_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      write_errno_ = errno;
    } else {
      done += static_cast<std::size_t>(n);
    }
  }
  // Emptied after a failure too, so that a save that is already lost does not pile up text in
  // memory.
  out_.clear();
}

// Can be called at any time and repeatedly, since both handles are reset once they are released.
// It leaves error_kind_ and write_errno_ alone, so the reason for the failure can still be asked
// for afterwards.
void IOXML::abort_save() {
  if (out_fd_ >= 0) {
    ::close(out_fd_);
    out_fd_ = -1;
  }
  if (!temp_name_.empty()) {
    vexil::core::own_file_remove(temp_name_);
    temp_name_.clear();
  }
  out_.clear();
}

// The order matters: write the rest, force it to disk, close, and only then rename. Renaming
// earlier could put an incomplete document under the target's name after a crash.
int IOXML::finish_save() {
  flush_out(true);
  // EINVAL and EROFS are what fsync gives for a descriptor that cannot be synchronised; such a
  // target is no failed save.
  if (write_errno_ == 0 && ::fsync(out_fd_) != 0 && errno != EINVAL && errno != EROFS) write_errno_ = errno;
  // close can report a delayed write error, which counts only if no earlier error is recorded. The
  // descriptor is given up in either case.
  if (::close(out_fd_) != 0 && write_errno_ == 0) write_errno_ = errno;
  out_fd_ = -1;
  // The record of the temporary file ends with the rename or the removal.
  if (write_errno_ == 0) write_errno_ = vexil::core::own_file_rename(temp_name_, file_->name);
  // Reached with an error from any step above, including the rename itself; the temporary file is
  // then of no use.
  if (write_errno_ != 0) vexil::core::own_file_remove(temp_name_);
  // Cleared after either outcome, so a later abort_save has nothing left to remove.
  temp_name_.clear();
  if (write_errno_ != 0) {
    error_kind_ = kWrite;
    return -1024;
  }
  return 0;
}

// Writes the start tag only; the closing tag is left to the caller, after its entries. The file's
// own folder goes through here as well.
void IOXML::write_folder(Folder&, const std::string& name, std::uint64_t id) {
  out_ += "  <Folder";
  put_attr("Name", name);
  out_ += " ID=\"";
  append_number(out_, id);
  out_ += "\">\n";
}

// First half of a save: header and declarations. On success the temporary file stays open and
// save_data(File) must follow to write the rest and finish. On failure abort_save closes it, which
// makes save_data return -1024.
int IOXML::save_desc(File& f, const std::string& name) {
  if (!begin_save()) return -1024;
  out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out_ += "<EDIFile  xmlns=\"";
  out_ += edi_namespace_uri;
  out_ += "\"\n          xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
          "          xsi:schemaLocation=\"";
  out_ += edi_namespace_uri;
  out_ += " edi.xsd\">\n";
  out_ += "<!-- ======================== Header section ======================== -->\n<Header>\n  <Stamps>\n";
  out_ += "    <Version>EDI Version " + f.version + "</Version>\n";
  out_ += "    <Format>" + f.format_name + "</Format>\n";
  out_ += "    <DateTime>" + f.date_time + "</DateTime>\n";
  out_ += "  </Stamps>\n  <Origin>\n    <Tool><Name>";
  put_escaped(f.tool_name);
  out_ += "</Name><Version>";
  put_escaped(f.tool_version);
  out_ += "</Version></Tool>\n    <Project>";
  put_escaped(f.project);
  out_ += "</Project>\n    <User>\n      <Name>";
  put_escaped(f.user_name);
  out_ += "</Name>\n      <Affiliation>";
  put_escaped(f.affiliation);
  out_ += "</Affiliation>\n    </User>\n  </Origin>\n  <UserText>";
  // Flagged texts get a Line element of their own, the others stand bare in UserText. The flag is
  // thus kept by the markup, and desc_event sets it again from there.
  for (std::size_t i = 0; i < f.size_text(); ++i) {
    if (f.get_text_flag(i)) out_ += "<Line>";
    put_escaped(f.get_text(i));
    if (f.get_text_flag(i)) out_ += "</Line>";
  }
  // No line break is put between the texts above or before this closing tag: the reader takes any
  // bare characters inside UserText, white space included, as an unflagged text.
  out_ += "</UserText>\n</Header>\n"
          "<!-- ===================== Declarations section ===================== -->\n<Declarations>\n";
  // The file's ID has to be 0 for the document to be loaded again: desc_event refuses any other ID
  // on this outermost Folder.
  write_folder(f, f.folder_name.empty() ? name : f.folder_name, f.id_);
  int st = 0;
  for (auto& [n, e] : f.entries) {
    if (!e) continue;
    if ((st = e->save_desc(n)) != 0) break;
    flush_out(false);
  }
  out_ += "  </Folder>\n</Declarations>\n";
  // Removes the half-written temporary file, so the target is not touched.
  if (st != 0) abort_save();
  return st;
}

// Unlike the loop over the file's entries, this one does not flush; the buffer is looked at again
// once the entry at file level is complete.
int IOXML::save_desc(Folder& f, const std::string& name) {
  write_folder(f, name, f.id_);
  int st = 0;
  for (auto& [n, e] : f.entries) {
    if (!e) continue;
    if ((st = e->save_desc(n)) != 0) break;
  }
  out_ += "  </Folder>\n";
  return st;
}

int IOXML::save_desc(Variable& v, const std::string& name) {
  out_ += "    <Variable";
  put_attr("Name", name);
  if (!v.class_name.empty()) put_attr("Class", v.class_name);
  out_ += " ID=\"";
  append_number(out_, v.id_);
  out_ += "\">\n";
  for (const auto& [k, val] : v.attributes) {
    out_ += "      <Attribute";
    put_attr("Name", k);
    out_ += '>';
    put_escaped(val);
    out_ += "</Attribute>\n";
  }
  // Written even when there are no sizes, which the reader takes as rank 0. Sizes of 3 and 4 are
  // written as " 3 4"; parse_sizes skips the leading blank.
  out_ += "      <Sizes>";
  for (std::uint64_t s : v.sizes) {
    out_ += ' ';
    append_number(out_, s);
  }
  out_ += "</Sizes>\n";
  for (const std::string& d : v.domains) {
    // An empty domain still needs its element, because domains are matched by position. If the
    // first of two were left out, the second would be read back as the first.
    if (d.empty()) {
      out_ += "      <Domain/>\n";
    } else {
      out_ += "      <Domain";
      put_attr("Reference", d);
      out_ += "/>\n";
    }
  }
  if (!v.structure.empty()) {
    out_ += "      <Structure>";
    put_escaped(v.structure);
    out_ += "</Structure>\n";
  }
  int st = 0;
  for (std::size_t i = 0; i < v.size_top_components(); ++i)
    if ((st = save_desc(v.get_top_component(i), v)) != 0) break;
  out_ += "    </Variable>\n";
  return st;
}

int IOXML::save_desc(Component& c, Variable& v) {
  // A component that refers to another one is written as that reference alone; its type, sizes,
  // children and values are skipped.
  if (!c.reference.empty()) {
    out_ += "      <Component";
    put_attr("Reference", c.reference);
    out_ += "/>\n";
    return 0;
  }
  out_ += "      <Component";
  if (!c.name.empty()) put_attr("Name", c.name);
  if (!c.unit.empty()) put_attr("Unit", c.unit);
  if (!c.association.empty()) put_attr("Association", c.association);
  // This name is what private_init_component looks up when the document is read.
  put_attr("Type", c.get_type()->get_name());
  out_ += ">\n";
  // Must come before the child components: the reader refuses additional sizes for a component
  // that already has children.
  if (c.get_additional_rank() > 0) {
    out_ += "        <Sizes>";
    for (std::size_t i = 0; i < c.get_additional_rank(); ++i) {
      out_ += ' ';
      append_number(out_, c.get_additional_size(i));
    }
    out_ += "</Sizes>\n";
  }
  if (!c.structure_reference.empty()) {
    out_ += "        <Structure";
    put_attr("Reference", c.structure_reference);
    out_ += "/>\n";
  }
  int st = 0;
  for (Component& ch : c.child)
    if ((st = save_desc(ch, v)) != 0) return st;
  // Values go inline only for a variable that is not big. Since children or additional sizes at
  // the top level make it big, a component written here has neither.
  if (!is_bigdata(v)) st = private_save_data(c, v, false);
  out_ += "      </Component>\n";
  return st;
}

// Shared by both sections. With big set, each run of elements gets its own line and the buffer may
// be flushed in between; without it the whole value stays on one line inside the description.
int IOXML::private_save_data(Component& c, Variable& v, bool big) {
  const Type* t = c.get_type();
  if (!t->has_values()) return 0;
  out_ += big ? "        <Value>\n" : "        <Value>";
  // A component without allocated values still gets its Value element, left empty.
  if (c.values()) {
    // The iterator hands out runs of neighbouring elements, so print is called once per run and
    // not once per element.
    const_MultiIterator it(v, 0, &c);
    std::string piece;
    while (!it.at_end()) {
      const std::uint64_t run = it.run_length();
      // These types are printed into a separate string first, because their text may contain
      // markup characters; the output of the others is appended directly.
      if (t->copy_flag()) {
        piece.clear();
        t->print(piece, it.element(), run);
        append_markup_escaped(out_, piece);
      } else {
        t->print(out_, it.element(), run);
      }
      if (big) {
        out_ += '\n';
        flush_out(false);
      }
      it.advance();
    }
  }
  out_ += big ? "        </Value>\n" : "</Value>\n";
  return 0;
}

int IOXML::save_data(File& f, const std::string&) {
  // No open temporary file means that save_desc was not called, or failed and cleaned up.
  if (out_fd_ < 0) return -1024;
  // Written even when no variable has data here: the reader accepts ApplicationData only after it
  // has met a Data element.
  out_ += "<!-- ======================== Data section ========================== -->\n<Data>\n";
  int st = 0;
  for (auto& [n, e] : f.entries) {
    if (!e) continue;
    const int s = e->save_data(n);
    if (s != 0 && st == 0) st = s;
    if (st != 0) break;
  }
  out_ += "</Data>\n<!-- ================== Application Data section ==================== -->\n<ApplicationData>\n";
  for (const auto& [k, text] : f.application_data) {
    out_ += "  <Application";
    put_attr("Name", k);
    out_ += '>';
    put_escaped(text);
    out_ += "</Application>\n";
  }
  out_ += "</ApplicationData>\n</EDIFile>\n";
  const int fs = finish_save();
  return st != 0 ? st : fs;
}

// Adds no element for the folder. The Data section is a flat list of variables, whatever folder
// they are in, and the reader finds each by its ID.
int IOXML::save_data(Folder& f, const std::string&) {
  for (auto& [n, e] : f.entries) {
    if (!e) continue;
    if (int st = e->save_data(n)) return st;
  }
  return 0;
}

int IOXML::save_data(Variable& v, const std::string& name) {
  // A variable that is not big already has its values in the description and must not appear
  // again.
  if (v.size_top_components() == 0 || !is_bigdata(v)) return 0;
  out_ += "  <Variable";
  put_attr("Name", name);
  // This ID links the data to the declaration; the Name beside it is not used by the reader to
  // find the variable.
  out_ += " RefID=\"";
  append_number(out_, v.id_);
  out_ += "\">\n";
  int st = 0;
  for (std::size_t i = 0; i < v.size_top_components() && st == 0; ++i) st = save_data(v.get_top_component(i), v);
  out_ += "  </Variable>\n";
  return st;
}

// Components are written in the order of their declaration, because the reader matches them by
// position. The name, unit and type repeated here are not looked at on loading.
int IOXML::save_data(Component& c, Variable& v) {
  out_ += "    <Component";
  if (!c.name.empty()) put_attr("Name", c.name);
  if (!c.unit.empty()) put_attr("Unit", c.unit);
  put_attr("Type", c.get_type()->get_name());
  out_ += ">\n";
  int st = private_save_data(c, v, true);
  for (Component& ch : c.child)
    if (st == 0) st = save_data(ch, v);
  out_ += "      </Component>\n";
  return st;
}

// ---- reader ----

void XMLCALL IOXML::entity_decl(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                const XML_Char*, const XML_Char*, const XML_Char*) {
  // Any entity declaration ends the load, so no text can be multiplied by expanding entities. The
  // predefined ones, such as the ampersand's, need no declaration and keep working.
  IOXML* io = static_cast<IOXML*>(user);
  io->fail(kEntity);
}

// Keeps the first failure, as later ones are often its consequence. The parser is stopped for good
// (XML_FALSE), which makes the running XML_ParseBuffer call return an error to the loop in
// load_desc.
void IOXML::fail(int kind) {
  if (error_kind_ == kNone) error_kind_ = kind;
  XML_StopParser(parser_, XML_FALSE);
}

void IOXML::fail_with(int kind, const std::string& what, const std::string& variable) {
  // detail_ has to be set before fail() is called, since fail() ends the kNone state tested here.
  // A later failure therefore cannot replace the text of the first.
  if (error_kind_ == kNone) {
    detail_ = what + " in the EDI file: " + (file_ ? file_->name : std::string());
    if (!variable.empty()) detail_ += ", variable " + variable;
  }
  fail(kind);
}

// Searches declared_ by pointer, which is slow for many variables but is done only for an error
// text. Outside a variable the result is empty and the message leaves the variable out.
std::string IOXML::current_variable_name() const {
  if (!current_variable_) return "";
  for (const auto& [v, n] : declared_)
    if (v == current_variable_) return n;
  return "";
}

void XMLCALL IOXML::xml_decl(void* user, const XML_Char*, const XML_Char* encoding, int) {
  IOXML* io = static_cast<IOXML*>(user);
  if (encoding && io->parser_chooses_) io->encoding_ = encoding;  // else the reader chose already
}

int XMLCALL IOXML::unknown_encoding(void* user, const XML_Char* name, XML_Encoding* info) {
  IOXML* io = static_cast<IOXML*>(user);
  // The single-byte charsets the parser does not know are read through their
  // byte tables; any other name it meets is one a 16-bit file declares.
  if (info && (io->charset_ == Charset::windows_1252 || io->charset_ == Charset::latin9)) {
    // Gives the Unicode character for each of the 256 bytes. One byte is a whole character in
    // these charsets, so expat needs no convert function.
    for (int b = 0; b < 256; ++b) info->map[b] = single_byte_char(io->charset_, static_cast<unsigned char>(b));
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
  }
  // The name is kept for explain_parse_error, which reports it as not accepted once expat has
  // failed with an unknown encoding.
  if (name) io->encoding_ = name;
  return XML_STATUS_ERROR;
}

// Looks at the first 1024 bytes and rewinds, so that parsing still starts at byte 0. A null result
// leaves the choice to expat; otherwise expat is told the encoding and the document's own
// declaration no longer decides.
const char* IOXML::choose_encoding() {
  char head[1024];
  const std::size_t n = std::fread(head, 1, sizeof head, in_);
  std::rewind(in_);
  charset_ = Charset::utf8;
  encoding_ = "UTF-8";
  // Past the end of a short file this gives 256, which equals no byte. An empty file thus passes
  // none of the tests below, not even those for a zero byte.
  const auto byte = [&](std::size_t i) { return i < n ? static_cast<unsigned char>(head[i]) : 256u; };
  // A 16-bit file (its byte-order mark, or a '<' beside a zero byte): the
  // parser finds its encoding itself.
  if ((byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0xFF && byte(1) == 0xFE) || byte(0) == 0 || byte(1) == 0)
    return nullptr;
  // A UTF-8 byte-order mark decides; otherwise the declaration, read as ASCII,
  // names the encoding. The parser is given the encoding it reads the bytes in,
  // so a file of ASCII bytes alone reads the same whatever name it declares:
  // under a name the reader does not know it reads ASCII only.
  if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) return "UTF-8";
  const std::string declared = declared_encoding(head, n);
  if (declared.empty()) return "UTF-8";
  // The name as declared is kept for messages, while the name returned below is the one handed to
  // expat.
  encoding_ = declared;
  charset_ = charset_of(declared);
  switch (charset_) {
    case Charset::utf8: return "UTF-8";
    case Charset::latin1: return "ISO-8859-1";
    case Charset::windows_1252: return "windows-1252";  // byte table
    case Charset::latin9: return "ISO-8859-15";         // byte table
    default: return "US-ASCII";
  }
}

// Runs after expat itself has reported an error. It turns kParse into kEncoding where the encoding
// is the cause; in all other cases it returns without a change and the plain parse error stands.
void IOXML::explain_parse_error() {
  const XML_Error code = XML_GetErrorCode(parser_);
  const std::string file = file_ ? file_->name : std::string();
  if (code == XML_ERROR_UNKNOWN_ENCODING || code == XML_ERROR_INCORRECT_ENCODING) {
    error_kind_ = kEncoding;
    detail_ = "Encoding " + encoding_ +
              (code == XML_ERROR_UNKNOWN_ENCODING ? " not accepted" : " declared wrongly") +
              " in the EDI file: " + file;
    return;
  }
  if (code != XML_ERROR_INVALID_TOKEN && code != XML_ERROR_PARTIAL_CHAR) return;
  // A byte beyond ASCII where the parser found no character: not text of the
  // document's encoding (a Latin-1 byte in a UTF-8 file, say).
  const XML_Index at = XML_GetCurrentByteIndex(parser_);
  // The offending byte is read again from the file at expat's position. This moves the read
  // position of in_, which does no harm because the load loop ends right after.
  unsigned char byte = 0;
  if (at < 0 || std::fseek(in_, static_cast<long>(at), SEEK_SET) != 0 || std::fread(&byte, 1, 1, in_) != 1 ||
      byte < 0x80)
    return;
  error_kind_ = kEncoding;
  if (charset_ == Charset::unknown) {
    // Read as ASCII: a byte beyond it needs the encoding the reader does not know.
    detail_ = "Encoding " + encoding_ + " not accepted in the EDI file: " + file;
    return;
  }
  detail_ = "Text not in " + encoding_ + " in the EDI file: " + file;
  const std::string variable = current_variable_name();
  if (!variable.empty()) detail_ += ", variable " + variable;
  // The parser position is added here because get_error_msg returns detail_ as it is.
  detail_ += ", line " + std::to_string(XML_GetCurrentLineNumber(parser_));
}

namespace {
// The value of the Name attribute in the start of a Variable tag; "" when none.
std::string variable_tag_name(const std::string& head) {
  // The blank required after the name rules out other elements that merely begin with the same
  // letters. One test is enough because watch_block has already turned tabs and line breaks into
  // blanks.
  if (head.compare(0, 8, "Variable") != 0 || head.size() < 9 || head[8] != ' ') return "";
  const std::size_t at = head.find(" Name=\"");
  if (at == std::string::npos) return "";
  // For the head Variable Name="T" ID="3" the match is at 8, the value starts at 15 and the
  // closing quote is at 16, which gives T. When the head was cut before that quote, the rest of it
  // is returned.
  const std::size_t end = head.find('"', at + 7);
  return head.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7);
}
}  // namespace

// Scans the raw bytes before expat gets them. Its state is kept in members because a number or a
// tag may begin in one block and end in the next. False means that fail_with has already been
// called.
bool IOXML::watch_block(const char* bytes, std::size_t n) {
  constexpr std::size_t kTagHead = 512;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = bytes[i];
    // Counts digits in a row, and any other byte starts again from 0: 4096 digits pass, the next
    // one fails.
    if (c >= '0' && c <= '9') {
      if (++digit_run_ > kMaxNumberText) {
        // Inside a Variable tag, the name comes from what has been collected of that tag;
        // elsewhere the variable whose start tag was completed last is named.
        std::string name = in_tag_ ? variable_tag_name(tag_head_) : "";
        if (name.empty()) name = last_variable_;
        fail_with(kNumber, "Number too long", name);
        return false;
      }
    } else {
      digit_run_ = 0;
    }
    if (in_tag_) {
      if (c == '>') {
        in_tag_ = false;
        // Other tags, end tags among them, give an empty name here, so last_variable_ stays valid
        // throughout the contents of the variable.
        const std::string name = variable_tag_name(tag_head_);
        // The cap keeps a very long tag from growing the copy; the bytes after it are skipped
        // until the tag ends.
        if (!name.empty()) last_variable_ = name;
      } else if (tag_head_.size() < kTagHead) {
        tag_head_ += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
      }
    } else if (c == '<') {
      in_tag_ = true;
      tag_head_.clear();
    }
  }
  return true;
}

bool IOXML::check_values_given() {
  // A Value element may carry the values of all top components of its variable
  // (their elements interleaved): a variable needs one Value, not one per component.
  for (const auto& [v, name] : declared_) {
    if (valued_.count(v)) continue;
    // An explicit list in place of recursion visits the components at any depth.
    std::vector<Component*> todo;
    for (std::size_t i = 0; i < v->size_top_components(); ++i) todo.push_back(&v->get_top_component(i));
    while (!todo.empty()) {
      Component* c = todo.back();
      todo.pop_back();
      for (Component& ch : c->child) todo.push_back(&ch);
      // Types without values, such as aggregates, have nothing to give themselves, but their
      // children have been queued above and are checked in turn.
      if (!c->get_type()->has_values() || valued_.count(c)) continue;
      if (MultiIterator(*v, 0, c).at_end()) continue;  // no element to give
      error_kind_ = kMissing;
      detail_ = "Values missing in the EDI file: " + (file_ ? file_->name : std::string()) + ", variable " + name;
      return false;
    }
  }
  return true;
}

// Serves two purposes. The first call opens the file and drives the whole parse; while that runs,
// dispatch comes back through the same method with parsing_ set, and the call goes on to
// desc_event.
int IOXML::load_desc(File& f, const std::string& name) {
  if (parsing_) return desc_event(f, name);  // an event of the file level
  if (parser_) return -1024;  // a back end loads once
  in_ = std::fopen(f.name.c_str(), "rb");
  if (!in_) return -2;
  struct stat st{};
  if (fstat(fileno(in_), &st) == 0) file_bytes_ = static_cast<std::uint64_t>(st.st_size);
  // The document's own declaration (or byte-order mark) names its encoding;
  // UTF-8 without one.
  const char* encoding = choose_encoding();
  // Null means that expat detects the encoding, so xml_decl may then take over the name the
  // document declares.
  parser_chooses_ = encoding == nullptr;
  parser_ = XML_ParserCreate(encoding);
  if (!parser_) {
    error_kind_ = kMemory;
    return -1024;
  }
  XML_SetUserData(parser_, this);
  XML_SetElementHandler(parser_, tag_start, tag_end);
  XML_SetCharacterDataHandler(parser_, tag_chars);
  XML_SetEntityDeclHandler(parser_, entity_decl);
  XML_SetXmlDeclHandler(parser_, xml_decl);
  XML_SetUnknownEncodingHandler(parser_, unknown_encoding, this);
  // External subsets and parameter entities are not read, so a load touches no file but the
  // document.
  XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
  mode_ = Descriptions;
  state_ = Document;
  error_kind_ = kNone;
  // Gives the file ID 0 before any declaration can ask for that number.
  f.change_id_entry(&f, 0);
  stack_.clear();
  // The bottom level is the file and is never removed while parsing, as pop() refuses to; dispatch
  // relies on stack_.front() being a File.
  stack_.push_back({Document, KFile, &f});
  counters_.clear();
  declared_.clear();
  valued_.clear();
  detail_.clear();
  digit_run_ = 0;
  in_tag_ = false;
  tag_head_.clear();
  last_variable_.clear();
  // Limits the elements a document may declare to its size in bytes plus 65536, so a file of 1000
  // bytes can ask for 66536 at most. Values written as text take at least a byte each, so a
  // document that gives them has room enough.
  budget_ = file_bytes_ + 65536;
  parsing_ = true;
  int status = 0;
  for (;;) {
    void* buf = XML_GetBuffer(parser_, kBlock);
    if (!buf) {
      error_kind_ = kMemory;
      status = -1024;
      break;
    }
    const std::size_t n = std::fread(buf, 1, kBlock, in_);
    // Tested only on an empty read. When an error follows some bytes, those are parsed first and
    // the next round finds it.
    if (n == 0 && std::ferror(in_)) {
      error_kind_ = kRead;
      status = -1024;
      break;
    }
    // Has to run before XML_ParseBuffer, so that a number that is too long is refused before it is
    // collected as text.
    if (!watch_block(static_cast<const char*>(buf), n)) {
      status = -1024;
      break;
    }
    // The empty read at the end is passed on as the final block; that is how expat notices
    // elements left open, or a file with no content.
    if (XML_ParseBuffer(parser_, static_cast<int>(n), n == 0) != XML_STATUS_OK) {
      // With a kind already set, a callback has stopped the parser and its reason is kept.
      // Otherwise expat found the error itself.
      if (error_kind_ == kNone) {
        error_kind_ = kParse;
        explain_parse_error();
      }
      status = -1024;
      break;
    }
    if (error_kind_ != kNone) {
      status = -1024;
      break;
    }
    if (n == 0) break;
  }
  parsing_ = false;
  // Possible only now, because the values of a declared variable may come as late as the Data
  // section. It needs declared_ and valued_, which are emptied right after.
  if (status == 0 && !check_values_given()) status = -1024;
  // These lists hold pointers into the loaded file, which may change once the load is over.
  declared_.clear();
  valued_.clear();
  value_it_.reset();
  stack_.clear();
  counters_.clear();
  current_variable_ = nullptr;
  app_target_ = nullptr;
  buffer_.clear();
  buffer_.shrink_to_fit();
  std::fclose(in_);
  in_ = nullptr;
  return status;
}

void XMLCALL IOXML::tag_start(void* user, const XML_Char* name, const XML_Char** atts) {
  IOXML* io = static_cast<IOXML*>(user);
  // expat may still deliver events after it has been stopped; they must not touch the file any
  // more.
  if (io->error_kind_ != kNone) return;
  io->event_ = StartTag;
  io->element_ = name;
  io->atts_ = atts;
  // The overload that dispatch selects accepts the event by calling set_handler. If none does,
  // next_ is still None and the tag is reported as unexpected, so unknown elements need no code of
  // their own.
  io->next_ = None;
  io->dispatch();
  // expat's attribute array is valid only during this callback.
  io->atts_ = nullptr;
  if (io->error_kind_ == kNone && io->next_ == None) io->fail(kStartTag);
  io->state_ = io->next_;
  // Cleared after the dispatch and not before, because the handler of UserText still needs the
  // text in front of the new tag.
  io->buffer_.clear();
}

void XMLCALL IOXML::tag_chars(void* user, const XML_Char* s, int len) {
  IOXML* io = static_cast<IOXML*>(user);
  if (io->error_kind_ != kNone) return;
  io->event_ = TextEvent;
  // expat may deliver one text in several pieces, so they are collected until a handler uses them
  // or the next tag clears them.
  io->buffer_.append(s, static_cast<std::size_t>(len));
  // Preset to the current state, unlike for tags: a handler that does nothing with a text leaves
  // the state as it was.
  io->next_ = io->state_;
  io->dispatch();
  if (io->error_kind_ == kNone && io->next_ == None) io->fail(kText);
  io->state_ = io->next_;
}

// The handlers go by state_ and seldom need the name, since expat itself checks that end tags
// match their start tags. The text of the element is in buffer_ until the dispatch is over.
void XMLCALL IOXML::tag_end(void* user, const XML_Char* name) {
  IOXML* io = static_cast<IOXML*>(user);
  if (io->error_kind_ != kNone) return;
  io->event_ = EndTag;
  io->element_ = name;
  io->next_ = None;
  io->dispatch();
  if (io->error_kind_ == kNone && io->next_ == None) io->fail(kEndTag);
  io->state_ = io->next_;
  io->buffer_.clear();
}

void IOXML::set_handler(Context context) { next_ = context; }

// Returns to the state stored with the level below. The callers that close a section must set Root
// afterwards, since the level below a section is the file with state Document.
void IOXML::pop() {
  if (stack_.size() <= 1) {
    fail(kEndTag);
    return;
  }
  stack_.pop_back();
  set_handler(stack_.back().ctx);
}

void IOXML::dispatch() {
  if (stack_.empty()) {
    fail(kContent);
    return;
  }
  // The state tells which type the entry of the top level has, so a level must be pushed together
  // with the matching state, or the casts below would be wrong.
  const Level& top = stack_.back();
  switch (state_) {
    case FolderBody:
      // A File was stored as a File pointer, so it is cast back to that type first and only then
      // to its base Folder.
      if (top.kind == KFile) load_desc(*static_cast<Folder*>(static_cast<File*>(top.entry)), element_);
      else load_desc(*static_cast<Folder*>(top.entry), element_);
      return;
    case VariableBody: case VariableSizes: case VariableDomain: case VariableStructure: case VariableAttribute:
      load_desc(*static_cast<Variable*>(top.entry), element_);
      return;
    case ComponentBody: case ComponentSizes: case ComponentStructure: case ComponentValue:
      load_desc(*static_cast<Component*>(top.entry), *current_variable_);
      return;
    case VariableData:
      load_data(*static_cast<Variable*>(top.entry), element_);
      return;
    case ComponentData: case ComponentDataValue:
      load_data(*static_cast<Component*>(top.entry), *current_variable_);
      return;
    default:
      break;
  }
  // Header, sections and application data belong to the file itself. mode_ picks the overload, and
  // in description mode load_desc passes the event to desc_event.
  File& f = *static_cast<File*>(stack_.front().entry);
  if (mode_ == Descriptions) load_desc(f, element_);
  else load_data(f, element_);
}

void IOXML::parse_attr() {
  // Cleared first, so that an attribute missing here reads as empty instead of keeping the
  // previous element's value. The results stay until the next call; Domain and Attribute elements
  // use them only at their end tag.
  a_name_.clear();
  a_unit_.clear();
  a_association_.clear();
  a_reference_.clear();
  a_class_.clear();
  a_type_.clear();
  a_id_ = 0;
  a_has_id_ = false;
  a_id_ok_ = true;
  for (const XML_Char** a = atts_; a && a[0]; a += 2) {
    const std::string key = a[0];
    if (key == "Name") a_name_ = a[1];
    else if (key == "Unit") a_unit_ = a[1];
    else if (key == "Association") a_association_ = a[1];
    else if (key == "Reference") a_reference_ = a[1];
    else if (key == "Class") a_class_ = a[1];
    else if (key == "Type") a_type_ = a[1];
    else if (key == "ID" || key == "RefID") {
      const char* s = a[1];
      char* stop = nullptr;
      errno = 0;
      // Base 0 also accepts hexadecimal and octal: 0x10 is 16 and 010 is 8.
      const unsigned long long v = std::strtoull(s, &stop, 0);
      a_has_id_ = true;
      a_id_ = v;
      // The whole text has to be one number within range. The minus sign is ruled out separately,
      // because strtoull would turn -1 into a huge positive value. Nothing fails here; the callers
      // test a_id_ok_.
      a_id_ok_ = stop != s && *stop == '\0' && errno == 0 && !std::strchr(s, '-') && v <= File::max_entry_id;
    }
  }
  unescape(a_name_, nullptr);
  unescape(a_unit_, nullptr);
  unescape(a_association_, nullptr);
  unescape(a_reference_, nullptr);
  unescape(a_class_, nullptr);
  unescape(a_type_, nullptr);
}

bool IOXML::charge(std::uint64_t elements) {
  // Compared before subtracting, so the unsigned budget cannot wrap. A refused charge leaves it
  // unchanged.
  if (elements > budget_) return false;
  budget_ -= elements;
  return true;
}

// Reads the sizes collected in buffer_: " 3 4" gives 3 and 4. Blank text gives an empty list,
// which is valid and stands for rank 0. The budget is compared but not reduced; the caller charges
// it.
bool IOXML::parse_sizes(std::vector<std::uint64_t>& out) {
  out.clear();
  const char* p = buffer_.c_str();
  std::uint64_t product = 1;
  for (;;) {
    while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t') ++p;
    if (!*p) break;
    // strtoull would accept a sign and wrap a negative number, so signs are refused beforehand.
    if (*p == '-' || *p == '+') return false;
    char* stop = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(p, &stop, 0);
    // A size of 0 is refused, as is a number that does not fit into 64 bits.
    if (stop == p || errno != 0 || v == 0) return false;
    if (*stop && *stop != ' ' && *stop != '\n' && *stop != '\r' && *stop != '\t') return false;
    if (__builtin_mul_overflow(product, static_cast<std::uint64_t>(v), &product)) return false;
    out.push_back(v);
    p = stop;
  }
  return product <= budget_;
}

// File-level events: header, sections, data-section variables, application data.
int IOXML::load_data(File& f, const std::string& element) {
  const bool start = event_ == StartTag, end = event_ == EndTag, text = event_ == TextEvent;
  switch (state_) {
    case Document:
      if (start && element == "EDIFile") set_handler(Root);
      else if (!start) set_handler(Document);
      return 0;
    case Root:
      if (start && element == "Data") {
        stack_.push_back({DataSection, KFile, &f});
        mode_ = DataMode;
        set_handler(DataSection);
      } else if (start && element == "ApplicationData" && mode_ != Descriptions) {
        mode_ = AppMode;
        set_handler(AppData);
      } else if (end) {
        set_handler(Document);
      } else if (text) {
        set_handler(Root);
      }
      return 0;
    case DataSection:
      if (start && element == "Variable") {
        parse_attr();
        // The variable must have been declared: an ID that is missing, malformed, unknown or that
        // of another kind of entry gives null and fails the load.
        Variable* v = a_id_ok_ && a_has_id_ ? dynamic_cast<Variable*>(f.entry_by_id(a_id_)) : nullptr;
        if (!v) {
          fail(kStartTag);
          return 0;
        }
        current_variable_ = v;
        counters_.push_back(0);
        stack_.push_back({VariableData, KVariable, v});
        set_handler(VariableData);
      } else if (end) {
        pop();
        // Must follow pop(), which has just set Document.
        set_handler(Root);
      } else if (text) {
        set_handler(DataSection);
      }
      return 0;
    case AppData:
      if (start && element == "Application") {
        parse_attr();
        app_target_ = &f.application_data[a_name_];
        // A second Application element of the same name replaces the earlier text instead of
        // adding to it.
        app_target_->clear();
        set_handler(AppText);
      } else if (end) {
        set_handler(Root);
      } else if (text) {
        set_handler(AppData);
      }
      return 0;
    case AppText:
      if (text) {
        app_target_->append(buffer_);
        // Without this the next piece of text would be added to the same buffer, and this one
        // would be stored twice.
        buffer_.clear();
        set_handler(AppText);
      } else if (end) {
        // Decoded only when complete, because a percent form such as %25 may be split between two
        // pieces of text.
        unescape(*app_target_, nullptr);
        set_handler(AppData);
      }
      return 0;
    default:
      return 0;
  }
}

int IOXML::load_desc(Folder& folder, const std::string& element) {
  if (event_ == StartTag) {
    if (element == "Folder" || element == "Variable") {
      create_folder_entry(element, atts_);
      return 0;
    }
    return 0;  // any other start tag ends the load
  }
  // The level below is either the enclosing folder or, for the file's own Folder, the Declarations
  // section.
  if (event_ == EndTag) pop();
  else set_handler(FolderBody);
  (void)folder;
  return 0;
}

int IOXML::create_folder_entry(const std::string& element, const XML_Char**) {
  Level top = stack_.back();
  Folder* folder = top.kind == KFile ? static_cast<Folder*>(static_cast<File*>(top.entry))
                                     : static_cast<Folder*>(top.entry);
  parse_attr();
  // Checked before anything is created, so a bad ID or too deep a nesting adds no entry to the
  // folder.
  if (stack_.size() >= kMaxDepth || (a_has_id_ && !a_id_ok_)) {
    fail(kContent);
    return -1;
  }
  File& f = *folder->file_;
  if (element == "Folder") {
    Folder* sub = FolderEntry::do_create<Folder>(folder, a_name_);
    // A declared ID must be accepted by the file, since the Data section finds its variables
    // through it.
    if (!sub || (a_has_id_ && f.change_id_entry(sub, a_id_) != 0)) {
      fail(kContent);
      return -1;
    }
    stack_.push_back({FolderBody, KFolder, sub});
    set_handler(FolderBody);
    return 0;
  }
  Variable* v = FolderEntry::do_create<Variable>(folder, a_name_);
  if (!v || (a_has_id_ && f.change_id_entry(v, a_id_) != 0)) {
    fail(kContent);
    return -1;
  }
  if (!a_class_.empty()) v->class_name = a_class_;
  // Remembered for check_values_given and for the variable names in error texts.
  declared_.emplace_back(v, a_name_);
  // Counts the components of this variable; each open component adds a counter of its own on top.
  counters_.push_back(0);
  current_variable_ = v;
  domain_counter_ = 0;
  stack_.push_back({VariableBody, KVariable, v});
  set_handler(VariableBody);
  return 0;
}


// File-level events of the description mode: header and declarations.
int IOXML::desc_event(File& f, const std::string& element) {
  const bool start = event_ == StartTag, end = event_ == EndTag, text = event_ == TextEvent;
  if (text) {
    if (state_ == UserText) return 0;  // collected until the next tag: one unflagged line
    set_handler(state_);
    return 0;
  }
  auto flush_user_text = [&] {
    // Runs at each tag met inside UserText, which keeps the texts in order: a bare text, a Line
    // and another bare text become three entries, with only the middle one flagged.
    if (!buffer_.empty()) {
      std::string line;
      unescape(line, &buffer_);
      f.insert_text(f.size_text(), line, false);
      buffer_.clear();
    }
  };
  switch (state_) {
    case Document:
      if (start && element == "EDIFile") set_handler(Root);
      else if (end) set_handler(Document);
      return 0;
    case Root:
      if (start && element == "Header") {
        stack_.push_back({Header, KFile, &f});
        set_handler(Header);
      } else if (start && element == "Declarations") {
        stack_.push_back({Declarations, KFile, &f});
        set_handler(Declarations);
      } else if (start && element == "Data") {
        stack_.push_back({DataSection, KFile, &f});
        // From here on file-level events go to load_data(File), so the closing tag of this section
        // is handled there.
        mode_ = DataMode;
        set_handler(DataSection);
      } else if (end) {
        set_handler(Document);
      }
      return 0;
    case Header:
      if (start && element == "Stamps") set_handler(Stamps);
      else if (start && element == "UserText") set_handler(UserText);
      else if (start && element == "Origin") set_handler(Origin);
      else if (end) {
        pop();
        set_handler(Root);
      }
      return 0;
    case Stamps:
      // The stamps are accepted but their text is not stored.
      if (start && (element == "Version" || element == "Format" || element == "DateTime")) set_handler(StampText);
      else if (end) set_handler(Header);
      return 0;
    case StampText:
      if (end) set_handler(Stamps);
      return 0;
    case UserText:
      flush_user_text();
      if (start && element == "Line") set_handler(Line);
      else if (end) set_handler(Header);
      return 0;
    case Line:
      if (end) {
        std::string line;
        unescape(line, &buffer_);
        f.insert_text(f.size_text(), line, true);
        set_handler(UserText);
      }
      return 0;
    case Origin:
      if (start && element == "Tool") set_handler(Tool);
      else if (start && element == "Project") set_handler(Project);
      else if (start && element == "User") set_handler(User);
      else if (end) set_handler(Header);
      return 0;
    case Tool:
      if (start && element == "Name") set_handler(ToolName);
      else if (start && element == "Version") set_handler(ToolVersion);
      else if (end) set_handler(Origin);
      return 0;
    case ToolName:
    case ToolVersion:
    case Project:
    case UserName:
    case Affiliation:
      if (end) {
        std::string* target = state_ == ToolName ? &f.tool_name
                            : state_ == ToolVersion ? &f.tool_version
                            : state_ == Project ? &f.project
                            : state_ == UserName ? &f.user_name : &f.affiliation;
        unescape(*target, &buffer_);
        // Goes back to the element that encloses the text: Origin for a project, Tool for its name
        // and version, User for the rest.
        set_handler(state_ == Project ? Origin : (state_ == ToolName || state_ == ToolVersion) ? Tool : User);
      }
      return 0;
    case User:
      if (start && element == "Name") set_handler(UserName);
      else if (start && element == "Affiliation") set_handler(Affiliation);
      else if (end) set_handler(Origin);
      return 0;
    case Declarations:
      if (start && element == "Folder") {
        parse_attr();
        // The file is entry 0 of its own table: its descriptor relies on it.
        if (a_has_id_ && (!a_id_ok_ || a_id_ != 0)) {
          fail(kContent);
          return 0;
        }
        // The file is pushed a second time, now as a folder, so its entries take the same path as
        // those of any nested folder.
        stack_.push_back({FolderBody, KFile, &f});
        set_handler(FolderBody);
      } else if (end) {
        pop();
        set_handler(Root);
      }
      return 0;
    default:
      return 0;
  }
}

// The Data section has no Folder elements, so there is nothing to read for one.
int IOXML::load_data(Folder&, const std::string&) { return 0; }

int IOXML::load_desc(Variable& v, const std::string& element) {
  const bool start = event_ == StartTag, end = event_ == EndTag;
  if (event_ == TextEvent) {
    set_handler(state_);
    return 0;
  }
  switch (state_) {
    case VariableBody:
      if (start) {
        if (element == "Sizes") set_handler(VariableSizes);
        else if (element == "Domain") {
          parse_attr();
          set_handler(VariableDomain);
        } else if (element == "Structure") set_handler(VariableStructure);
        else if (element == "Attribute") {
          parse_attr();
          set_handler(VariableAttribute);
        } else if (element == "Component") {
          parse_attr();
          // The counter is the index of the next component. It goes up when a component closes, so
          // siblings are added only after the previous one has left the stack, and no pointer to a
          // sibling is in use during the resize.
          const std::size_t n = counters_.back();
          if (n >= budget_ || v.resize_components(n + 1) != 0) {
            fail(kContent);
            return 0;
          }
          Component& c = v.get_top_component(n);
          if (private_init_component(c) != 0) return 0;
          counters_.push_back(0);
          stack_.push_back({ComponentBody, KComponent, &c});
          set_handler(ComponentBody);
        }
      } else if (end) {
        v.clear_flat_list();
        current_variable_ = nullptr;
        counters_.pop_back();
        pop();
      }
      return 0;
    case VariableSizes:
      if (end) {
        std::vector<std::uint64_t> sz;
        if (!parse_sizes(sz)) {
          fail(kContent);
          return 0;
        }
        // Counts the components already present that hold values, as each will get the new size.
        // With sizes 10 and 20 and two such components, 400 elements are charged. Components
        // declared after the sizes are charged in private_init_component.
        std::uint64_t valued = 0, product = 1;
        for (std::size_t i = 0; i < v.size_components(); ++i)
          if (v.get_component(i).get_type()->has_values()) ++valued;
        for (std::uint64_t s : sz) product *= s;  // parse_sizes bounds it by the budget
        // Paid before the sizes are applied, so a document cannot make the variable grow beyond
        // the budget.
        if (valued && !charge(product * valued)) {
          fail(kContent);
          return 0;
        }
        v.set_rank(sz.size());
        for (std::size_t i = 0; i < sz.size(); ++i)
          if (v.set_size(i, sz[i], true) != 0) {
            fail(kContent);
            return 0;
          }
        set_handler(VariableBody);
      }
      return 0;
    case VariableDomain:
      if (end) {
        // Position decides: an empty Domain element still moves the counter on, which matches what
        // save_desc writes.
        v.domains.resize(domain_counter_ + 1);
        v.domains[domain_counter_] = a_reference_;
        ++domain_counter_;
        set_handler(VariableBody);
      }
      return 0;
    case VariableStructure:
      if (end) {
        unescape(v.structure, &buffer_);
        set_handler(VariableBody);
      }
      return 0;
    case VariableAttribute:
      if (end) {
        // The first attribute of a name is kept; a repeated one is accepted but ignored.
        if (!v.attributes.count(a_name_)) unescape(v.attributes[a_name_], &buffer_);
        set_handler(VariableBody);
      }
      return 0;
    default:
      return 0;
  }
}

int IOXML::private_init_component(Component& c) {
  // A type name that is not found leaves the component's type as it is.
  const Type* t = Type::find(a_type_);
  if (t && t != c.get_type()) {
    // Charged only when the type changes to one with values, and before set_type runs, so the cost
    // is checked first.
    if (t->has_values() && !charge(c.allocated())) {
      fail(kContent);
      return -1;
    }
    if (c.set_type(t) != 0) {
      fail(kContent);
      return -1;
    }
  }
  c.name = a_name_;
  c.unit = a_unit_;
  c.association = a_association_;
  c.reference = a_reference_;
  return 0;
}

namespace {
bool is_blank_text(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Each run of white space in s turned into one blank: what is left of a value
// text that waits for the rest of its number stays as short as its numbers.
void squeeze_blanks(std::string& s) {
  // Works in place: w never passes i, so no character is overwritten before it has been read. For
  // example, two numbers with a blank, a line break and a tab between them end up one blank apart.
  std::size_t w = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (is_blank_text(s[i])) {
      if (w > 0 && s[w - 1] == ' ') continue;
      s[w++] = ' ';
    } else {
      s[w++] = s[i];
    }
  }
  s.resize(w);
}

// The longest run of characters other than white space in s.
std::size_t longest_token(const std::string& s) {
  std::size_t longest = 0, run = 0;
  for (char ch : s) {
    run = is_blank_text(ch) ? 0 : run + 1;
    if (run > longest) longest = run;
  }
  return longest;
}
}  // namespace

// Called for each piece of text and once more at the end tag. value_it_ keeps the place in the
// component between the calls, and buffer_ keeps what could not be read yet.
int IOXML::private_load_data(Component& c) {
  const Type* t = c.get_type();
  if (!value_it_) return 0;
  // Numbers are read whole up to the longest number allowed; white space
  // between them may be of any length.
  const bool numbers = t->has_values() && t != type_of<std::string>();
  if (numbers && longest_token(buffer_) > kMaxNumberText) {
    fail_with(kNumber, "Number too long", current_variable_name());
    return 0;
  }
  while (!buffer_.empty()) {
    std::size_t len = buffer_.size();
    // Before the end tag the last number may be incomplete: of "1.5 2" the 2 has to wait, since
    // ".5" may follow and make it 2.5. At the end tag nothing more can come, so the whole rest is
    // scanned.
    if (event_ != EndTag) {
      len = t->find_token_len(buffer_.data(), buffer_.size());
      if (len == Type::npos) {
        // An unended number (or pair) is looked at again with every piece of
        // text: only it and one blank between its parts are kept (strings are
        // taken whole at the end).
        if (numbers) squeeze_blanks(buffer_);
        break;
      }
    }
    const std::size_t read = t->scan(buffer_.data(), len, *value_it_, static_cast<std::size_t>(-1), 0);
    // Real and complex values: every number of the text read, none left over
    // (a malformed number or more values than the component holds).
    const std::size_t per = t == type_of<double>() || t == type_of<float>() ? 1
                            : t == type_of<std::complex<double>>() || t == type_of<std::complex<float>>() ? 2 : 0;
    // Compares the numbers in the text with the values stored. Three numbers for complex values
    // give one value read: 1 times 2 is not 3, one number is left over, which is fewer than a
    // pair, and "Values missing" is reported.
    if (per != 0) {
      std::size_t tokens = 0;
      for (std::size_t i = 0; i < len;) {
        while (i < len && is_blank_text(buffer_[i])) ++i;
        if (i >= len) break;
        ++tokens;
        while (i < len && !is_blank_text(buffer_[i])) ++i;
      }
      if (read * per != tokens) {
        // The values stop at the end of the component with numbers left over,
        // before the last half of a complex value, or at a number that does not read.
        fail_with(kNumber,
                  value_it_->at_end() ? "Too many values"
                  : tokens - read * per < per ? "Values missing" : "Malformed number",
                  current_variable_name());
        return 0;
      }
    }
    // Removed only after the count above, which still reads these characters.
    buffer_.erase(0, len);
  }
  // At the end of the values: exactly as many as the component holds.
  if (event_ == EndTag && t->has_values() && !value_it_->at_end())
    fail_with(kMissing, "Values missing", current_variable_name());
  return 0;
}

// A child component of c, declared (grown) or, in the data section, existing.
int IOXML::load_desc(Component& c, Variable& v) {
  const bool start = event_ == StartTag, end = event_ == EndTag, text = event_ == TextEvent;
  switch (state_) {
    case ComponentBody:
      if (text) {
        set_handler(ComponentBody);
      } else if (start) {
        if (element_ == "Sizes") set_handler(ComponentSizes);
        else if (element_ == "Structure") {
          parse_attr();
          c.structure_reference = a_reference_;
          set_handler(ComponentStructure);
        } else if (element_ == "Value") {
          // A new iterator starts at the first element of this component. It lives until the end
          // tag, where private_load_data checks that it has reached the end.
          value_it_ = std::make_unique<MultiIterator>(v, 0, &c);
          set_handler(ComponentValue);
        } else if (element_ == "Component") {
          const std::size_t n = counters_.back();
          // Only an aggregate can have children. The depth and the number of children are limited
          // before the list grows.
          if (c.get_type() != Type_aggregate || stack_.size() >= kMaxDepth || n >= budget_ ||
              c.resize_components(n + 1) != 0) {
            fail(kContent);
            return 0;
          }
          parse_attr();
          Component& ch = c.child[n];
          if (private_init_component(ch) != 0) return 0;
          counters_.push_back(0);
          stack_.push_back({ComponentBody, KComponent, &ch});
          set_handler(ComponentBody);
        }
      } else if (end) {
        pop();
        // Drops the counter of this component's own children and then counts the component itself
        // in its parent, so the next sibling gets the following index.
        counters_.pop_back();
        if (!counters_.empty()) ++counters_.back();
      }
      return 0;
    case ComponentSizes:
      if (text) {
        set_handler(ComponentSizes);
      } else if (end) {
        std::vector<std::uint64_t> sz;
        // Sizes must stand before the children, the order in which save_desc writes them.
        if (!parse_sizes(sz) || !c.child.empty()) {
          fail(kContent);
          return 0;
        }
        // Starts from the elements the component already has and multiplies by each new size.
        // After an overflow the product stays at the maximum, as no size is 0, and the budget
        // refuses it.
        std::uint64_t product = c.total_size();
        for (std::uint64_t s : sz)
          if (__builtin_mul_overflow(product, s, &product)) product = UINT64_MAX;
        if (c.get_type()->has_values() && !charge(product)) {
          fail(kContent);
          return 0;
        }
        if (c.set_additional_rank(sz.size()) != 0) {
          fail(kContent);
          return 0;
        }
        for (std::size_t i = 0; i < sz.size(); ++i)
          if (c.set_additional_size(i, sz[i], true) != 0) {
            fail(kContent);
            return 0;
          }
        set_handler(ComponentBody);
      }
      return 0;
    case ComponentStructure:
      if (text) set_handler(ComponentStructure);
      else if (end) set_handler(ComponentBody);
      return 0;
    case ComponentValue:
      // Must run before the iterator is reset below, at the end tag too, because that call reads
      // the last number and checks that no value is missing.
      private_load_data(c);
      if (text) {
        set_handler(ComponentValue);
      } else if (end) {
        // Both are recorded: a variable with at least one Value element is taken as given by
        // check_values_given.
        valued_.insert(&c);
        valued_.insert(current_variable_);
        value_it_.reset();
        set_handler(ComponentBody);
      }
      return 0;
    default:
      return 0;
  }
}

int IOXML::load_data(Variable& v, const std::string& element) {
  if (event_ == TextEvent) {
    set_handler(VariableData);
  } else if (event_ == StartTag && element == "Component") {
    const std::size_t n = counters_.back();
    // The Data section creates nothing: a component beyond the declared ones is an error.
    if (n >= v.size_top_components()) {
      fail(kContent);
      return 0;
    }
    counters_.push_back(0);
    // The position alone selects the declared component; its attributes are not read again.
    stack_.push_back({ComponentData, KComponent, &v.get_top_component(n)});
    set_handler(ComponentData);
  } else if (event_ == EndTag) {
    v.clear_flat_list();
    current_variable_ = nullptr;
    counters_.pop_back();
    pop();
  }
  return 0;
}

int IOXML::load_data(Component& c, Variable& v) {
  const bool start = event_ == StartTag, end = event_ == EndTag, text = event_ == TextEvent;
  if (state_ == ComponentDataValue) {
    private_load_data(c);
    if (text) {
      set_handler(ComponentDataValue);
    } else if (end) {
      valued_.insert(&c);
      valued_.insert(current_variable_);
      value_it_.reset();
      set_handler(ComponentData);
    }
    return 0;
  }
  if (text) {
    set_handler(ComponentData);
  } else if (start && element_ == "Value") {
    value_it_ = std::make_unique<MultiIterator>(v, 0, &c);
    set_handler(ComponentDataValue);
  } else if (start && element_ == "Component") {
    const std::size_t n = counters_.back();
    // The same rule as for top components: children must have been declared and are matched by
    // position.
    if (n >= c.child.size()) {
      fail(kContent);
      return 0;
    }
    counters_.push_back(0);
    stack_.push_back({ComponentData, KComponent, &c.child[n]});
    set_handler(ComponentData);
  } else if (end) {
    // The same bookkeeping as in the description, so that the next component of the parent takes
    // the next declared place.
    pop();
    counters_.pop_back();
    if (!counters_.empty()) ++counters_.back();
  }
  return 0;
}

}  // namespace EDI
