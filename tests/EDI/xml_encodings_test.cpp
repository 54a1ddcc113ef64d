// The encodings of EDI documents: every common encoding is read under its
// usual names and aliases in any case, the single-byte windows-1252 and
// ISO-8859-15 through their byte tables; a document of ASCII bytes alone reads
// the same whatever name it declares; only a byte that contradicts the
// declaration, or a byte above 127 under a name the reader does not know, is
// refused, with the reason.
#include <gtest/gtest.h>

#include "EDI/File.hpp"
#include "EDI/Variable.hpp"
#include "edi_support.hpp"

namespace edi_test {
namespace {

// A document whose project text is the given bytes (on line 3), with a
// variable of two values after it, under the given XML declaration.
std::string document(const std::string& declaration, const std::string& project) {
  return declaration + "\n<EDIFile>\n<Header><Origin><Project>" + project +
         "</Project></Origin></Header>\n<Declarations>\n<Folder Name=\"x\" ID=\"0\"><Variable Name=\"v\" ID=\"1\">"
         "<Sizes> 2</Sizes><Component Type=\"double\"><Value> 1.5 -2.25</Value></Component></Variable></Folder>\n"
         "</Declarations>\n<Data>\n</Data>\n<ApplicationData>\n</ApplicationData>\n</EDIFile>\n";
}
std::string declared(const std::string& name) { return "<?xml version=\"1.0\" encoding=\"" + name + "\"?>"; }

// The document in UTF-16LE with its byte-order mark (ASCII text only).
std::string utf16le(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

class XmlEncodings : public EdiFiles {
 protected:
  // Loads the bytes: 0 with the project text (in UTF-8) and the values
  // checked, else the status with the reader's reason in message.
  int load(const std::string& bytes, std::string& project, std::string& message) {
    write_bytes("in.edi", bytes);
    EDI::File f("in.edi", EDI::File::mode_read | EDI::File::mode_write);
    const int st = f.load();
    f.modified = false;
    if (st != 0) {
      message = f.get_error_msg(st);
      return st;
    }
    project = f.project;
    auto* v = dynamic_cast<EDI::Variable*>(f.find("v"));
    if (!v || v->size_top_components() != 1) {
      message = "variable v not read";
      return -1;
    }
    const double* values = static_cast<const double*>(v->get_top_component(0).values());
    if (values[0] != 1.5 || values[1] != -2.25) message = "values not read";
    return message.empty() ? 0 : -1;
  }
};

TEST_F(XmlEncodings, EveryCommonEncodingReadsAndOnlyContradictingBytesAreRefused) {
  const std::string plain = "Reflector &lt;A&gt; &amp; feed 12";
  const std::string plain_read = "Reflector <A> & feed 12";
  struct Row {
    std::string what, bytes;
    std::string project;  // read as this UTF-8 text; "" when refused
    std::string message;  // the reason of a refusal
  } rows[] = {
      {"UTF-8", document(declared("UTF-8"), "caf\xC3\xA9 \xE2\x82\xAC"), "caf\xC3\xA9 \xE2\x82\xAC", ""},
      {"utf8", document(declared("utf8"), "caf\xC3\xA9"), "caf\xC3\xA9", ""},
      {"utf-8 in lower case", document(declared("utf-8"), "caf\xC3\xA9"), "caf\xC3\xA9", ""},
      {"no declaration", document("", "caf\xC3\xA9"), "caf\xC3\xA9", ""},
      {"a declaration without encoding", document("<?xml version=\"1.0\"?>", "caf\xC3\xA9"), "caf\xC3\xA9", ""},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + document(declared("UTF-8"), "caf\xC3\xA9"), "caf\xC3\xA9", ""},
      {"ISO-8859-1", document(declared("ISO-8859-1"), "caf\xE9 \xFF"), "caf\xC3\xA9 \xC3\xBF", ""},
      {"latin1", document(declared("latin1"), "caf\xE9"), "caf\xC3\xA9", ""},
      {"IBM819", document(declared("IBM819"), "caf\xE9"), "caf\xC3\xA9", ""},
      {"iso_8859-1 in single quotes",
       document("<?xml version='1.0' encoding='iso_8859-1' ?>", "caf\xE9"), "caf\xC3\xA9", ""},
      {"windows-1252", document(declared("windows-1252"), "\x80 \x93q\x94 \xE9"),
       "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xC3\xA9", ""},
      {"CP1252", document(declared("CP1252"), "\x9F\x8A"), "\xC5\xB8\xC5\xA0", ""},
      {"ISO-8859-15", document(declared("ISO-8859-15"), "\xA4 \xBD \xE9"), "\xE2\x82\xAC \xC5\x93 \xC3\xA9", ""},
      {"latin9", document(declared("LATIN9"), "\xA6\xA3"), "\xC5\xA0\xC2\xA3", ""},
      {"latin-9", document(declared("latin-9"), "\xBE"), "\xC5\xB8", ""},
      {"US-ASCII", document(declared("US-ASCII"), plain), plain_read, ""},
      {"UTF-16 with its byte-order mark", utf16le(document(declared("UTF-16"), plain)), plain_read, ""},
      // A byte that the declared encoding has no character for.
      {"a Latin-1 byte under utf8", document(declared("utf8"), "caf\xE9"), "",
       "Text not in utf8 in the EDI file: in.edi, line 3"},
      {"a byte above 127 under ASCII", document(declared("ASCII"), "caf\xE9"), "",
       "Text not in ASCII in the EDI file: in.edi, line 3"},
      {"a byte windows-1252 leaves undefined", document(declared("windows-1252"), "a\x81"), "",
       "Text not in windows-1252 in the EDI file: in.edi, line 3"},
      {"8-bit text under UTF-16", document(declared("UTF-16"), "caf\xE9"), "",
       "Text not in UTF-16 in the EDI file: in.edi, line 3"},
      // A byte above 127 under a name the reader does not know, and a 16-bit
      // file under such a name.
      {"a byte above 127 under KOI8-R", document(declared("KOI8-R"), "\xC1\xC2"), "",
       "Encoding KOI8-R not accepted in the EDI file: in.edi"},
      {"UTF-16 under an unknown name", utf16le(document(declared("x-unknown"), plain)), "",
       "Encoding x-unknown not accepted in the EDI file: in.edi"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::string project, message;
    const int st = load(r.bytes, project, message);
    if (r.message.empty()) {
      EXPECT_EQ(st, 0) << message;
      EXPECT_EQ(project, r.project);
    } else {
      EXPECT_EQ(st, -1024);
      EXPECT_EQ(message, r.message);
    }
    EXPECT_EQ(read_bytes("in.edi"), r.bytes);
  }
  // ASCII bytes alone read the same under every name, known or not.
  for (const char* name : {"windows-1252", "ASCII", "latin1", "utf8", "ISO-8859-15", "ansi_x3.4-1968", "Cp1252",
                           "KOI8-R", "EBCDIC-US", "UTF-16", "x-user-defined"}) {
    SCOPED_TRACE(name);
    std::string project, message;
    EXPECT_EQ(load(document(declared(name), plain), project, message), 0) << message;
    EXPECT_EQ(project, plain_read);
  }
}

}  // namespace
}  // namespace edi_test
