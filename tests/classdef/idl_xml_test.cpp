// tests/classdef/idl_xml_test.cpp — the class definitions as XML (golden
// document, parsed by expat), one class by name, the front-end answer, the
// free format of reals, escaping, long lines; the class tree listing.
#include <expat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "classdef/idl_capture.hpp"
#include "classdef/idl_statements.hpp"
#include "classdef/idl_tree_listing.hpp"
#include "classdef/idl_xml.hpp"
#include "core/answer_sink.hpp"
#include "core/cps.hpp"
#include "core/run_state.hpp"

using namespace vexil::classdef;
using vexil::classdef::testing::MessageCapture;

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
std::string data(const std::string& name) {
  return (fs::path(VEXIL_TEST_DATA) / "classdef" / "data" / name).string();
}

// The elements of a document as expat reports them: name and attributes (with
// the entities resolved), in document order.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
};
struct Parsed {
  bool ok = false;
  std::string error;
  std::vector<Element> elements;
};
Parsed parse_xml(const std::string& text) {
  Parsed result;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &result);
  XML_SetStartElementHandler(parser, [](void* user, const XML_Char* name, const XML_Char** atts) {
    Element e{name, {}};
    for (int i = 0; atts[i]; i += 2) e.attributes[atts[i]] = atts[i + 1];
    static_cast<Parsed*>(user)->elements.push_back(e);
  });
  result.ok = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
  if (!result.ok) result.error = XML_ErrorString(XML_GetErrorCode(parser));
  XML_ParserFree(parser);
  return result;
}

// The fixture's class definitions, parsed; a scratch folder as working folder.
class IdlXml : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vexil_xml_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
    MessageCapture quiet;
    ASSERT_EQ(idl_parser(data("xml_classes.idl")), 0) << quiet.text();
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
  }
  fs::path dir_, old_cwd_;
};

TEST_F(IdlXml, AllClassesGiveTheGoldenDocument) {
  MessageCapture capture;
  idl_xml_all_classes("vexil   ");
  EXPECT_EQ(capture.text(), " INFO: Definition of 5 classes and 2 pseudo classes saved in file vexil.xml\n \n");
  EXPECT_EQ(vexil::core::lsi_threshold_screen, 1);
  const std::string text = read_file(dir_ / "vexil.xml");
  EXPECT_EQ(text, read_file(data("xml_classes_all.golden")));

  const Parsed doc = parse_xml(text);
  ASSERT_TRUE(doc.ok) << doc.error;
  ASSERT_FALSE(doc.elements.empty());
  EXPECT_EQ(doc.elements[0].name, "Kalmo_IDL");
  // Values with &, < and a double quote come back as written in the definitions.
  std::vector<std::string> extensions, options;
  int classes = 0, pseudo = 0;
  for (const Element& e : doc.elements) {
    if (e.name == "Extension") extensions.push_back(e.attributes.at("Value"));
    if (e.name == "Option") options.push_back(e.attributes.at("Name"));
    classes += e.name == "Class";
    pseudo += e.name == "PseudoClass";
  }
  EXPECT_EQ(extensions, (std::vector<std::string>{"cut&<x", "noextension"}));
  EXPECT_EQ(options, (std::vector<std::string>{"r&d", "linear", "circular"}));
  EXPECT_EQ(classes, 5);
  EXPECT_EQ(pseudo, 2);
}

TEST_F(IdlXml, OneClassByNameAndTwoExportsAreIdentical) {
  const std::string golden = read_file(data("xml_classes_all.golden"));
  // The antenna class of the whole document: from its opening to its closing tag.
  const auto begin = golden.find("<Class Name=\"antenna\"");
  const auto end = golden.find("</Class>\n", begin) + 9;
  const std::string antenna = golden.substr(begin, end - begin);
  const struct {
    const char* name;
    const char* file;
    std::string text;  // "" when nothing is written
    const char* report;
  } rows[] = {
      {"ANTENNA", "antenna.XML", antenna, ""},
      {"  Aerial", "aerial.XML", antenna, ""},  // a class synonym, leading blanks dropped
      {"anything", "anything.XML",
       "<PseudoClass Name=\"anything\">\n   <MemberClass Name=\"antenna\" Include_subclasses=\"Yes\"/>\n"
       "   <MemberClass Name=\"coor_sys\" Include_subclasses=\"No\"/>\n</PseudoClass>\n",
       ""},
      // Pseudo classes are matched case-sensitively after the name is lowered.
      {"Upper_pseudo", "upper_pseudo.XML", "", " ERROR: Class not found!\n \n"},
      {"no_such_class", "no_such_class.XML", "", " ERROR: Class not found!\n \n"},
  };
  for (const auto& r : rows) {
    for (int round = 0; round < 2; ++round) {
      fs::remove(dir_ / r.file);
      MessageCapture capture;
      idl_xml_class_get(r.name);
      EXPECT_EQ(capture.text(), r.report) << r.name;
      EXPECT_EQ(fs::exists(dir_ / r.file), !r.text.empty()) << r.name;
      EXPECT_EQ(read_file(dir_ / r.file), r.text) << r.name << " round " << round;
    }
  }
  // After the whole document, one class is written with the same indentation.
  {
    MessageCapture quiet;
    idl_xml_all_classes("again");
    idl_xml_class_get("horn");
  }
  EXPECT_EQ(read_file(dir_ / "again.xml"), golden);
  EXPECT_NE(golden.find(read_file(dir_ / "horn.XML")), std::string::npos);
}

TEST_F(IdlXml, FrontEndAnswerIsTheDocumentWithoutIndentOrLineEnds) {
  // The expected answer: every golden line without its leading blanks, joined.
  std::istringstream lines(read_file(data("xml_classes_all.golden")));
  std::string expected_all, expected_horn;
  bool in_horn = false;
  for (std::string line; std::getline(lines, line);) {
    const std::string bare = line.substr(line.find_first_not_of(' '));
    expected_all += bare;
    if (bare.rfind("<Class Name=\"horn\"", 0) == 0) in_horn = true;
    if (in_horn) expected_horn += bare;
    if (in_horn && bare == "</Class>") in_horn = false;
  }
  const struct {
    bool all;
    const std::string& expected;
  } rows[] = {{true, expected_all}, {false, expected_horn}, {true, expected_all}};
  for (const auto& r : rows) {
    MessageCapture capture;  // first: it resets the run switches
    vexil::core::BufferAnswerSink sink;
    vexil::core::set_answer_sink(&sink);
    vexil::core::lsi_background = true;
    vexil::core::chan_waiting_data = false;
    if (r.all) idl_xml_all_classes("vexil");
    else idl_xml_class_get("horn");
    vexil::core::lsi_background = false;
    vexil::core::set_answer_sink(nullptr);
    EXPECT_TRUE(vexil::core::chan_waiting_data);
    vexil::core::chan_waiting_data = false;
    EXPECT_EQ(std::string(sink.buffer.begin(), sink.buffer.end()), r.expected) << r.all;
    EXPECT_EQ(capture.text(), "");  // no file, no message
    EXPECT_FALSE(fs::exists(dir_ / "vexil.xml"));
    EXPECT_FALSE(fs::exists(dir_ / "horn.XML"));
  }
}

TEST(IdlXmlFormat, FreeFormatOfReals) {
  const struct {
    double value;
    const char* text;
  } rows[] = {
      {2.0, "2.00000000000000"},
      {-1.5, "-1.50000000000000"},
      {0.1, "0.100000000000000"},
      {0.0999999999999999, "9.99999999999999E-02"},
      {0.01, "1.00000000000000E-02"},
      {123.456, "123.456000000000"},
      {999999999999999.0, "999999999999999."},
      {1e15, "1.00000000000000E+15"},
      {-33124572.0, "-33124572.0000000"},
      {0.0, "0.00000000000000E+00"},
  };
  for (const auto& r : rows) EXPECT_EQ(idl_xml_real(r.value), r.text) << r.value;
}

TEST(IdlXmlFormat, EscapedAttributeValues) {
  const struct {
    const char* text;
    const char* escaped;
  } rows[] = {
      {"plain", "plain"},
      {"a&b", "a&amp;b"},
      {"<tag>", "&lt;tag&gt;"},
      {"say \"x\"", "say &quot;x&quot;"},
      {"&amp;", "&amp;amp;"},
  };
  for (const auto& r : rows) EXPECT_EQ(vexil::core::xml_escape(r.text), r.escaped) << r.text;
}

TEST(IdlXmlFormat, LongLinesAreWrittenWhole) {
  // Two class names of 120 and 100 characters: the opening tag of the class is
  // longer than 200 characters.
  const std::string child(120, 'c'), parent(100, 'p');
  std::string out;
  ASSERT_EQ(vexil::classdef::testing::parse_capturing(
                "class    " + parent + " root\n0\nclass    " + child + " " + parent + "\n0\n", out),
            0)
      << out;
  const fs::path stem = fs::temp_directory_path() / ("vexil_wide_" + std::to_string(::getpid()));
  MessageCapture capture;
  idl_xml_all_classes(stem.string());
  EXPECT_EQ(capture.text().find("Line buffer exceeded!"), std::string::npos) << capture.text();
  const std::string text = read_file(stem.string() + ".xml");
  fs::remove(stem.string() + ".xml");
  const std::string line = "<Class Name=\"" + child + "\" Parent=\"" + parent + "\">\n";
  ASSERT_GT(line.size(), 200u);
  EXPECT_NE(text.find(line), std::string::npos) << text;
  EXPECT_TRUE(parse_xml(text).ok);
  EXPECT_FALSE(vexil::core::internal_error);
}

TEST_F(IdlXml, TreeListingMatchesTheGolden) {
  MessageCapture capture;
  idl_write_trees();
  const std::string text = capture.text();
  EXPECT_EQ(text, read_file(data("xml_classes_trees.golden")));
  // The marks a reader looks for: a member without members, a class without
  // members, and root as a tree of its own.
  EXPECT_NE(text.find("\n MEMBERS: NONE\n"), std::string::npos);
  EXPECT_NE(text.find("\n METACLASS\n"), std::string::npos);
  EXPECT_NE(text.find(" CLASS TREE NUMBER    4\n \n ===== CLASS =====\n NAME: root\n ROOT\n"),
            std::string::npos);
}

}  // namespace
