// Untrusted EDI documents: every damaged, out-of-place or hostile input ends
// the load with -1024 and a clear text, allocates nothing huge, never
// crashes, and leaves the file on disk as it was.
#include <gtest/gtest.h>

#include <random>

#include "EDI/File.hpp"
#include "EDI/Variable.hpp"
#include "EDI/flat_support.hpp"
#include "edi_support.hpp"

namespace edi_test {
namespace {

const char* kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EDIFile>\n<Header><Stamps></Stamps></Header>\n<Declarations>\n";

// Wraps the given elements into a complete document, so that a test spells out only the part it
// damages. The data text goes into the Data section, where variables are named by RefID.
std::string doc(const std::string& declarations, const std::string& data = "") {
  return std::string(kHead) + declarations + "</Declarations>\n<Data>\n" + data +
         "</Data>\n<ApplicationData>\n</ApplicationData>\n</EDIFile>\n";
}

// Name, ID and body go in as given, without escaping, so that a row can pass an ID such as "-1" or
// "1x" or a body of broken markup.
std::string var(const std::string& name, const std::string& id, const std::string& body) {
  return "<Variable Name=\"" + name + "\" ID=\"" + id + "\">" + body + "</Variable>\n";
}

// Holds a single value, so it fits a scalar or a variable of size 1; the rows with other sizes use
// it only where the load is refused.
const std::string kComp = "<Component Type=\"double\"><Value> 1</Value></Component>";
// A double component without values, and one with the 40 values of a variable of size 40.
const std::string kBareComp = "<Component Type=\"double\"></Component>";
std::string forty_values() {
  std::string values;
  for (int i = 0; i < 40; ++i) values += " 1";
  return "<Component Type=\"double\"><Value>" + values + "</Value></Component>";
}

class XmlHostile : public EdiFiles {
 protected:
  // Opens the document "old": the status, the message and whether the bytes
  // on disk stayed as they were.
  int load(const std::string& bytes, std::string* message = nullptr) {
    write_bytes("in.edi", bytes);
    int d = -1;
    const int st = open(d, "in.edi", "old");
    if (st == 0) {
      // The document was not changed, so closing it must not write; the byte comparison below
      // covers this path as well as the failed one.
      EXPECT_EQ(close(d), 0);
    } else if (message) {
      // The failed open freed its file: the message comes from a retry that
      // keeps the file object (same parse, same text).
      EDI::File f("in.edi", EDI::File::mode_read | EDI::File::mode_write);
      // The object is opened for writing too, and a save of its half-read content would break the
      // byte comparison below.
      f.modified = false;
      // The retry must fail with the same status, otherwise the message would belong to another
      // failure than the one returned.
      EXPECT_EQ(f.load(), st);
      *message = f.get_error_msg(st);
    }
    EXPECT_EQ(read_bytes("in.edi"), bytes);
    // Neither path may leave a file registered. The retry object is gone by now, as its scope
    // ended with the branch above.
    EXPECT_TRUE(EDI::File::file_list().empty());
    return st;
  }
};

// Shows that the frame, the variables and the component used by the other tests are accepted by
// themselves, so a refusal there comes from the damaged part. An empty Sizes list is valid as
// well.
TEST_F(XmlHostile, ValidBaselineLoads) {
  const std::string ok = doc("<Folder Name=\"x\" ID=\"0\">" + var("a", "1", "<Sizes> 1</Sizes>" + kComp) +
                             "<Folder Name=\"sub\" ID=\"2\">" + var("b", "3", "<Sizes></Sizes>") + "</Folder></Folder>\n");
  EXPECT_EQ(load(ok), 0);
}

TEST_F(XmlHostile, ParseErrors) {
  const std::string good = golden("big.xml");
  // The prefix is compared with the start of the message only, so rows may leave the position
  // open. Positions are line and column, with columns from 0: in the wrong nesting, the two start
  // tags take 9 and 8 characters and "</" two more, which puts the mismatched name at 1,19. The
  // variable is named in the message only where the bad byte lies inside one.
  struct Row { std::string name, bytes, prefix; } rows[] = {
      {"empty file", "", "XML parse error at 1,0: no element found"},
      {"truncated", good.substr(0, good.size() / 2), "XML parse error at "},
      {"wrong nesting", "<EDIFile><Header></EDIFile></Header>", "XML parse error at 1,19: mismatched tag"},
      {"character reference to byte 0", doc("<Folder Name=\"&#0;\">\n</Folder>\n"), "XML parse error at "},
      {"undefined entity", doc("<Folder Name=\"&bogus;\">\n</Folder>\n"), "XML parse error at "},
      {"not UTF-8", std::string(kHead) + "\xff\xfe</Declarations>", "Text not in UTF-8 in the EDI file: in.edi, line 5"},
      {"a Latin-1 byte in a value",
       doc("<Folder Name=\"x\">" + var("a", "1", "<Sizes> 1</Sizes><Component Type=\"double\"><Value> 1\xB5</Value></Component>") + "</Folder>"),
       "Text not in UTF-8 in the EDI file: in.edi, variable a, line 5"},
      {"an ASCII file with a byte beyond ASCII",
       "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<EDIFile><Header><UserText>\xE9</UserText></Header></EDIFile>\n",
       "Text not in US-ASCII in the EDI file: in.edi, line 2"},
      {"a byte beyond ASCII under an encoding the reader does not know",
       "<?xml version=\"1.0\" encoding=\"KOI8-R\"?>\n<EDIFile><Header><UserText>\xC1</UserText></Header></EDIFile>\n",
       "Encoding KOI8-R not accepted in the EDI file: in.edi"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string msg;
    EXPECT_EQ(load(r.bytes, &msg), -1024);
    EXPECT_EQ(msg.substr(0, r.prefix.size()), r.prefix) << msg;
  }
}

TEST_F(XmlHostile, ContentTheReaderRefuses) {
  // 10^16 elements still fit a 64-bit count, so an overflow check alone would let them through;
  // they have to be refused before memory is requested for them.
  const std::string huge = "<Sizes> 100000000 100000000</Sizes>";
  // The text is the end of the expected message. In the overflow row the product is 2^32 * 2^32 *
  // 2^4 = 2^68, which wraps to 0 in 64 bits and would look like an empty variable if multiplied
  // unchecked. A RefID that finds no variable is reported as an unexpected start tag, since the
  // Variable element itself is turned down. Folders without an ID are accepted, but an ID given to
  // the root must be 0.
  struct Row { std::string name, bytes, text; } rows[] = {
      {"Data before Declarations",
       std::string(kHead).substr(0, std::string(kHead).find("<Declarations>")) + "<Data></Data><Declarations>",
       "unexpect start tag"},
      {"unknown element", doc("<Folder Name=\"x\"><Junk/></Folder>"), "unexpect start tag"},
      {"text where none belongs", doc("<Folder Name=\"x\">" + var("a", "1", "<Sizes> 1</Sizes>" + kComp) + "</Folder>") ,
       ""},
      {"ID beyond the descriptor range", doc("<Folder Name=\"x\">" + var("a", "1048576", "") + "</Folder>"),
       "invalid content"},
      {"negative ID", doc("<Folder Name=\"x\">" + var("a", "-1", "") + "</Folder>"), "invalid content"},
      {"ID not a number", doc("<Folder Name=\"x\">" + var("a", "1x", "") + "</Folder>"), "invalid content"},
      {"duplicated ID", doc("<Folder Name=\"x\">" + var("a", "4", "") + var("b", "4", "") + "</Folder>"),
       "invalid content"},
      {"ID of the file", doc("<Folder Name=\"x\">" + var("a", "0", "") + "</Folder>"), "invalid content"},
      {"root folder ID not 0", doc("<Folder Name=\"x\" ID=\"5\"></Folder>"), "invalid content"},
      {"name taken", doc("<Folder Name=\"x\">" + var("a", "1", "") + var("a", "2", "") + "</Folder>"),
       "invalid content"},
      {"folder over a variable name",
       doc("<Folder Name=\"x\">" + var("a", "1", "") + "<Folder Name=\"a\" ID=\"2\"></Folder></Folder>"),
       "invalid content"},
      {"RefID naming nothing", doc("<Folder Name=\"x\"></Folder>", "<Variable RefID=\"9\"></Variable>"),
       "unexpect start tag"},
      {"RefID naming a folder",
       doc("<Folder Name=\"x\"><Folder Name=\"f\" ID=\"1\"></Folder></Folder>", "<Variable RefID=\"1\"></Variable>"),
       "unexpect start tag"},
      {"RefID out of range", doc("<Folder Name=\"x\"></Folder>", "<Variable RefID=\"99999999999\"></Variable>"),
       "unexpect start tag"},
      {"Sizes 0", doc("<Folder Name=\"x\">" + var("a", "1", "<Sizes> 3 0</Sizes>") + "</Folder>"), "invalid content"},
      {"Sizes negative", doc("<Folder Name=\"x\">" + var("a", "1", "<Sizes> -3</Sizes>") + "</Folder>"),
       "invalid content"},
      {"Sizes not a number", doc("<Folder Name=\"x\">" + var("a", "1", "<Sizes> 3 x</Sizes>") + "</Folder>"),
       "invalid content"},
      {"Sizes overflow",
       doc("<Folder Name=\"x\">" + var("a", "1", "<Sizes> 4294967296 4294967296 16</Sizes>") + "</Folder>"),
       "invalid content"},
      {"Sizes far beyond the document", doc("<Folder Name=\"x\">" + var("a", "1", huge + kComp) + "</Folder>"),
       "invalid content"},
      {"component Sizes far beyond the document",
       doc("<Folder Name=\"x\">" + var("a", "1", "<Sizes> 10</Sizes><Component Type=\"dcomplex\"><Sizes> 1000000000</Sizes></Component>") + "</Folder>"),
       "invalid content"},
      {"nested Component under a double",
       doc("<Folder Name=\"x\">" + var("a", "1", "<Component Type=\"double\">" + kComp + "</Component>") + "</Folder>"),
       "invalid content"},
      {"data Component beyond the declared",
       doc("<Folder Name=\"x\">" + var("a", "1", "<Sizes> 40</Sizes>" + kBareComp) + "</Folder>",
           "<Variable RefID=\"1\">" + forty_values() + kComp + "</Variable>"),
       "invalid content"},
      {"data child beyond the declared",
       doc("<Folder Name=\"x\">" + var("a", "1", "<Sizes> 40</Sizes>" + kBareComp) + "</Folder>",
           "<Variable RefID=\"1\"><Component>" + kComp + "</Component></Variable>"),
       "invalid content"},
      {"Sizes of a component with children",
       doc("<Folder Name=\"x\">" + var("a", "1", "<Component Type=\"structure\">" + kComp + "<Sizes> 2</Sizes></Component>") + "</Folder>"),
       "invalid content"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string msg;
    const int st = load(r.bytes, &msg);
    if (r.text.empty()) {  // accepted: stray text between elements is ignored
      EXPECT_EQ(st, 0);
      continue;
    }
    EXPECT_EQ(st, -1024);
    // The first 17 characters are the fixed words; the position that follows them is left
    // unchecked, and the next line compares the end with the reason.
    EXPECT_EQ(msg.substr(0, 17), "XML I/O error at ") << msg;
    EXPECT_EQ(msg.substr(msg.size() - r.text.size()), r.text) << msg;
  }
}

// Value text: a number of up to 4096 characters is read, a longer one refused
// with the variable named; white space between numbers of any length (also
// between the parts of a complex value, and across the reader's blocks) is no
// number; a value list with too few values is refused with the variable named.
TEST_F(XmlHostile, ValueTextNumbersAndWhiteSpace) {
  // Builds a document with one variable a, whose type, sizes and value text are the only
  // differences between the rows. The text starts directly after the Value tag, so the rows bring
  // their own leading blank.
  auto values = [](const std::string& type, const std::string& sizes, const std::string& text) {
    return doc("<Folder Name=\"x\">" +
               var("a", "1", "<Sizes> " + sizes + "</Sizes><Component Type=\"" + type + "\"><Value>" + text +
                                 "</Value></Component>") +
               "</Folder>");
  };
  // "0.5" and 4093 zeros make 4096 characters, the longest number accepted. The rows that append
  // one more "0" have 4097 and are refused although the value is still 0.5.
  const std::string long_real = "0.5" + std::string(4093, '0');
  // An empty message means that the document loads. A complex value takes two numbers, so two of
  // them need four: " 1 2 3" ends halfway through the second and counts as missing values. The
  // runs of 20000 white-space characters are longer than the number limit, so they would be
  // refused if they were counted as part of a number.
  struct Row { std::string name, bytes, message; } rows[] = {
      {"a number of 4096 characters", values("double", "2", " " + long_real + " 1"), ""},
      {"a zero of 4096 digits", values("int", "2", " " + std::string(4096, '0') + " 1"), ""},
      {"a number of 4097 characters", values("double", "2", " " + long_real + "0 1"),
       "Number too long in the EDI file: in.edi, variable a"},
      {"a number of 4097 characters, complex", values("dcomplex", "1", " 1 " + long_real + "0"),
       "Number too long in the EDI file: in.edi, variable a"},
      {"20000 line ends inside a complex value", values("dcomplex", "2", " 1" + std::string(20000, '\n') + "2 3 4"), ""},
      {"20000 blanks between values", values("double", "2", " 1" + std::string(20000, ' ') + "2"), ""},
      {"line ends and tabs only", values("double", "2", std::string(9000, '\n') + std::string(9000, '\t')),
       "Values missing in the EDI file: in.edi, variable a"},
      {"an empty value list", values("dcomplex", "2", ""), "Values missing in the EDI file: in.edi, variable a"},
      {"one value of two", values("double", "2", " 1"), "Values missing in the EDI file: in.edi, variable a"},
      {"half a complex value", values("dcomplex", "2", " 1 2 3"), "Values missing in the EDI file: in.edi, variable a"},
      {"a malformed number", values("double", "2", " 1.5x 1"), "Malformed number in the EDI file: in.edi, variable a"},
      {"a malformed number last", values("double", "2", " 1 1.5x"), "Malformed number in the EDI file: in.edi, variable a"},
      {"a malformed complex part", values("dcomplex", "2", " 1 2 3 4e"),
       "Malformed number in the EDI file: in.edi, variable a"},
      {"more values than the sizes", values("double", "2", " 1 2 3"),
       "Too many values in the EDI file: in.edi, variable a"},
      {"more values than the sizes, complex", values("dcomplex", "1", " 1 2 3 4"),
       "Too many values in the EDI file: in.edi, variable a"},
      {"more values than the sizes across blocks", values("double", "2", " 1 2" + std::string(20000, ' ') + "3"),
       "Too many values in the EDI file: in.edi, variable a"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string msg;
    const int st = load(r.bytes, &msg);
    if (r.message.empty()) {
      EXPECT_EQ(st, 0);
    } else {
      EXPECT_EQ(st, -1024);
      // The whole message is compared here, since it has no position in it.
      EXPECT_EQ(msg, r.message);
    }
  }
}

// A string value is no number: one far longer than the longest number (and
// without blanks) reads whole.
TEST_F(XmlHostile, StringValuesLongerThanTheNumberLimitReadWhole) {
  std::string text, expected;  // as written (a quote in its percent form) and as read
  for (int i = 0; i < 2000; ++i) {
    // Each round adds 7 characters to the written text and 5 to the expected one, because %22
    // becomes a single quote character. After 2000 rounds that is 14000 written and 10000 read.
    text += "ab%22c" + std::to_string(i % 10);
    expected += "ab\"c" + std::to_string(i % 10);
  }
  // Guards the purpose of the test: if the loop were shortened, the string might fit the limit for
  // numbers and prove nothing.
  ASSERT_GT(text.size(), 3u * 4096);
  // The quotes delimit the string values, which is why a quote inside one has to be written as
  // %22.
  write_bytes("in.edi", doc("<Folder Name=\"x\">" +
                            var("s", "1", "<Sizes> 2</Sizes><Component Type=\"string\"><Value> \"" + text +
                                              "\" \"short\"</Value></Component>") +
                            "</Folder>"));
  // The file object is used directly, as the fixture's load() closes the document before its
  // values could be looked at.
  EDI::File f("in.edi", EDI::File::mode_read | EDI::File::mode_write);
  ASSERT_EQ(f.load(), 0) << f.get_error_msg(-1024);
  f.modified = false;
  auto* v = dynamic_cast<EDI::Variable*>(f.find("s"));
  ASSERT_NE(v, nullptr);
  const std::string* values = static_cast<const std::string*>(v->get_top_component(0).values());
  EXPECT_EQ(values[0], expected);
  // The second value shows that the long one ended at its closing quote and that reading went on
  // correctly behind it.
  EXPECT_EQ(values[1], "short");
}

TEST_F(XmlHostile, EntityTricksAreRefused) {
  // Fully expanded, &c; would be only 10*10*10 = 1000 characters, so it is the declaration that is
  // refused here and not the amount of text.
  const std::string laughs =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE EDIFile [\n<!ENTITY a \"aaaaaaaaaa\">\n"
      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n]>\n"
      "<EDIFile><Header><UserText>&c;</UserText></Header></EDIFile>\n";
  // The entity names a local file; its content must never reach the user text.
  const std::string external =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE EDIFile [\n<!ENTITY x SYSTEM \"file:///etc/passwd\">\n]>\n"
      "<EDIFile><Header><UserText>&x;</UserText></Header></EDIFile>\n";
  // A parameter entity is used inside the DTD itself, so the body of the document needs no
  // reference to it.
  const std::string parameter =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE EDIFile [\n<!ENTITY % p SYSTEM \"http://example.invalid/x.dtd\">\n%p;\n]>\n"
      "<EDIFile></EDIFile>\n";
  // Declares no entity and only names an outside DTD, which separates this document from the three
  // refused ones.
  const std::string external_dtd = "<?xml version=\"1.0\"?>\n<!DOCTYPE EDIFile SYSTEM \"/etc/passwd\">\n<EDIFile></EDIFile>\n";
  for (const std::string* bytes : {&laughs, &external, &parameter}) {
    std::string msg;
    EXPECT_EQ(load(*bytes, &msg), -1024);
    // Checks the reason as well as the status, because an undefined or unreadable entity would
    // also end the load with -1024.
    EXPECT_NE(msg.find("entity declarations are not accepted"), std::string::npos) << msg;
  }
  // A DTD named from outside is never read: the document loads as it stands.
  EXPECT_EQ(load(external_dtd), 0);
}

TEST_F(XmlHostile, DeepNestingIsRefusedWithoutRecursion) {
  std::string body = "<Sizes> 1</Sizes>";
  // These locals hide the fixture's open and close within this test; load() still calls the member
  // functions.
  std::string open, close;
  // 5000 levels would use up much stack in a reader that called itself for each level. The markup
  // is well-formed, so the XML parser has no reason of its own to refuse it.
  for (int i = 0; i < 5000; ++i) {
    open += "<Component Type=\"structure\">";
    close += "</Component>";
  }
  std::string msg;
  EXPECT_EQ(load(doc("<Folder Name=\"x\">" + var("a", "1", body + open + close) + "</Folder>"), &msg), -1024);
  EXPECT_NE(msg.find("invalid content"), std::string::npos);
  std::string folders, ends;
  for (int i = 0; i < 5000; ++i) {
    // All folders share a name, but each lies inside the one before, so no two are siblings and
    // the refusal is not about a name already taken.
    folders += "<Folder Name=\"f\">";
    ends += "</Folder>";
  }
  EXPECT_EQ(load(doc("<Folder Name=\"x\">" + folders + ends + "</Folder>")), -1024);
}

// Thousands of truncated and byte-flipped copies of the golden documents:
// any status is fine, a crash, a sanitizer report or a rewritten file is not.
TEST_F(XmlHostile, SeededMutationsNeverCrash) {
  // The fixed seed and the plain remainders, in place of library distributions, repeat the same
  // mutations on every run, so a failure can be reproduced.
  std::mt19937 rng(20210502);
  const char* names[] = {"empty.xml", "header.xml", "scalar.xml", "big.xml", "struct.xml"};
  std::vector<std::string> sources;
  for (const char* n : names) sources.push_back(golden(n));
  int loaded = 0, refused = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string s = sources[rng() % sources.size()];
    ASSERT_FALSE(s.empty());
    // Every third copy is cut, 1000 of the 3000, and the other 2000 get changed bytes.
    if (i % 3 == 0) {
      // The new length runs from 0 to one less than the old one, so the copy is always shorter and
      // may be an empty file.
      s.resize(rng() % s.size());
    } else {
      const int flips = 1 + static_cast<int>(rng() % 4);
      // One to four positions are overwritten. A position may be drawn twice or get the byte it
      // already had, so a copy can also stay intact.
      for (int k = 0; k < flips; ++k) s[rng() % s.size()] = static_cast<char>(rng() % 256);
    }
    write_bytes("m.edi", s);
    int d = -1;
    const int st = open(d, "m.edi", "old");
    if (st == 0) {
      ++loaded;
      ASSERT_EQ(close(d), 0);
    } else {
      ++refused;
      // Any negative status will do, since damaged bytes can fail at many points.
      ASSERT_LT(st, 0);
    }
    ASSERT_EQ(read_bytes("m.edi"), s);
    // A file left registered after one round would carry over into the next, so the loop stops at
    // the first.
    ASSERT_TRUE(EDI::File::file_list().empty());
  }
  // Both outcomes must occur often enough. If nearly all copies were refused early, the code
  // behind a successful parse would hardly be reached; if nearly all loaded, the mutations would
  // be too mild.
  EXPECT_GT(loaded, 100);
  EXPECT_GT(refused, 1000);
}

}  // namespace
}  // namespace edi_test
