// The EDI XML document: byte-exact golden documents from the writer, reload
// to the same model, byte-identical re-save, and texts that must survive.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "EDI/File.hpp"
#include "EDI/MultiIterator.hpp"
#include "EDI/Variable.hpp"
#include "EDI/flat_support.hpp"
#include "edi_support.hpp"

namespace edi_test {
namespace {

using EDI::Component;
using EDI::File;
using EDI::FolderEntry;
using EDI::Variable;

File* file_of(int d) { return EDI::flat::file_of(d); }

// Creates a variable in folder f with one top component of type t; an empty sizes list gives a
// scalar of rank 0. The checks are EXPECT and not ASSERT because a fatal googletest assertion can
// only stand in a function returning void, and this one returns the variable to the builder.
Variable* make_var(EDI::Folder* f, const std::string& name, std::vector<std::uint64_t> sizes, const EDI::Type* t,
                   const std::string& comp_name) {
  Variable* v = FolderEntry::do_create<Variable>(f, name);
  EXPECT_NE(v, nullptr);
  v->set_rank(sizes.size());
  // The rank is set first, since each size is stored under a dimension index that must already
  // exist.
  for (std::size_t i = 0; i < sizes.size(); ++i) v->set_size(i, sizes[i], true);
  EXPECT_EQ(v->get_top_component(0).set_type(t), 0);
  v->get_top_component(0).name = comp_name;
  return v;
}

// Fills component c of v with values 0.5 * (offset order) + start.
void fill_doubles(Variable& v, std::size_t c, double start) {
  EDI::const_MultiIterator it(v, c, nullptr);
  double x = start;
  while (!it.at_end()) {
    *static_cast<double*>(it.element()) = x;
    // Steps of 0.5 are exact in binary, so a reloaded value can be compared with ==. In m5x7,
    // starting at -3.25, element (4,6) is number 4*7+6 = 34 in order and holds -3.25+17 = 13.75.
    x += 0.5;
    ++it;
  }
}

using Builder = void (*)(int d);

// Adds nothing, so the golden text pins what the writer puts out for a file that was only opened
// and closed.
void build_empty(int) {}

void build_header(int d) {
  const std::string tool = "vexil9", version = "9.3.0", project = "Reflector <A>", user = "tester",
                    aff = "Acme & \"Co\" 100%";
  // The lengths are passed beside the pointers and must match the literals above: 6 for the tool,
  // 5 for the version and, in the next call, 6 for the user. Changing a text means changing its
  // count.
  ASSERT_EQ(edi_head_put_orig_tool(&d, tool.data(), version.data(), 6, 5), 0);
  ASSERT_EQ(edi_head_put_orig_info(&d, project.data(), user.data(), aff.data(), static_cast<int>(project.size()), 6,
                                   static_cast<int>(aff.size())),
            0);
  ASSERT_EQ(put_text(d, {"first comment & more", "flagged <line>", "second 'unflagged'"}, {0, 1, 0}), 0);
  File* f = file_of(d);
  // The keys go in out of alphabetical order, so the byte comparison also pins the order in which
  // they are written.
  f->application_data["zeta"] = "z text";
  f->application_data["Alpha"] = "a > b";
}

void build_scalar(int d) {
  Variable* v = make_var(file_of(d), "E", {}, EDI::Type_double, "E");
  *static_cast<double*>(v->get_top_component(0).values()) = 2.5;
}

void build_big(int d) {
  // 31 values from 1.0 to 16.0; the 5 by 7 matrix after it has 35, from -3.25 to 13.75.
  Variable* a = make_var(file_of(d), "v31", {31}, EDI::Type_double, "x");
  fill_doubles(*a, 0, 1.0);
  Variable* b = make_var(file_of(d), "m5x7", {5, 7}, EDI::Type_double, "");
  fill_doubles(*b, 0, -3.25);
  Variable* small = make_var(file_of(d), "small", {2, 3}, EDI::Type_int, "n");
  std::int32_t* p = static_cast<std::int32_t*>(small->get_top_component(0).values());
  // Rows are addressed by the capacity of the second dimension and not by its size 3, because
  // storage may be wider than the data. Element (1,2) is at c+2 and holds 10+2-5 = 7.
  const std::uint64_t c = small->get_top_component(0).get_capacity(1);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) p[i * c + j] = 10 * i + j - 5;
}

void build_struct(int d) {
  File* f = file_of(d);
  Variable* s = make_var(f, "field", {3}, EDI::Type_aggregate, "E");
  s->class_name = "Field:Far";
  s->attributes["unit"] = "V/m";
  s->attributes["Name"] = "the \"far\" field";
  s->domains = {"theta", ""};
  s->structure = EDI::domain_struct_cartesian_prod;
  // Gives top component 0 its two children. This has to precede the accesses to child[0] and
  // child[1] below.
  ASSERT_EQ(s->resize_components(2, 0), 0);
  Component& top = s->get_top_component(0);
  top.unit = "1";
  top.association = "assoc";
  top.structure_reference = "ScanRange";
  Component& re = top.child[0];
  re.name = "re";
  ASSERT_EQ(re.set_type(EDI::Type_double), 0);
  Component& im = top.child[1];
  im.name = "im%";
  ASSERT_EQ(im.set_type(EDI::Type_int), 0);
  // Adds a dimension of the component's own to the variable's: im% holds 3 by 2 integers while re
  // holds 3 doubles.
  ASSERT_EQ(im.set_additional_rank(1), 0);
  ASSERT_EQ(im.set_additional_size(0, 2, true), 0);
  for (std::uint64_t i = 0; i < 3; ++i) {
    const std::uint64_t ij[1] = {i};
    static_cast<double*>(re.values())[re.compute_offset(ij)] = 0.1 * static_cast<double>(i);
    for (std::uint64_t k = 0; k < 2; ++k) {
      // The variable's index comes first, then the component's own. The last element, i = 2 and k
      // = 1, gets 10*2+1 = 21, which the reload test looks up.
      const std::uint64_t ik[2] = {i, k};
      static_cast<std::int32_t*>(im.values())[im.compute_offset(ik)] = static_cast<std::int32_t>(10 * i + k);
    }
  }
  // A reference component and a string variable with hard texts.
  Variable* c = make_var(f, "container", {}, EDI::Type_void, "");
  // This component holds no values of its own but the name of another variable, the one created
  // above.
  c->get_top_component(0).reference = "field";
  Variable* t = make_var(f, "texts", {4}, EDI::Type_string, "s");
  std::string* sv = static_cast<std::string*>(t->get_top_component(0).values());
  sv[0] = "say \"hi\"";
  // The percent sign starts an escape in string values, so one left bare here would come back as
  // "100A". The angle brackets and the ampersand are markup characters of XML.
  sv[1] = "100%41 <&>";
  // The explicit length keeps all 8 bytes; built from the literal alone, the string would end at
  // the zero byte after "nul".
  sv[2] = std::string("nul\0byte", 8);
  sv[3] = "";
  // A nested folder with a float and a complex variable, a bool and a char one.
  EDI::Folder* sub = FolderEntry::do_create<EDI::Folder>(f, "sub folder");
  Variable* fl = make_var(sub, "floats", {2}, EDI::Type_float, "");
  // 0.1 has no exact binary form, so the written digits must be enough to give back the very same
  // float.
  static_cast<float*>(fl->get_top_component(0).values())[0] = 0.1f;
  static_cast<float*>(fl->get_top_component(0).values())[1] = 1e20f;
  Variable* z = make_var(sub, "z", {}, EDI::Type_complex, "");
  *static_cast<std::complex<float>*>(z->get_top_component(0).values()) = {1.5f, -0.25f};
  Variable* b = make_var(f, "flags", {2}, EDI::Type_bool, "");
  static_cast<bool*>(b->get_top_component(0).values())[0] = true;
  static_cast<bool*>(b->get_top_component(0).values())[1] = false;
  Variable* ch = make_var(f, "letters", {2}, EDI::Type_char, "");
  static_cast<char*>(ch->get_top_component(0).values())[0] = 'A';
  static_cast<char*>(ch->get_top_component(0).values())[1] = '%';
}

// One golden document: name is the stem of both the file written and the golden text compared with
// it, and build fills the freshly opened file.
struct Case {
  const char* name;
  Builder build;
};
const Case kCases[] = {{"empty", build_empty}, {"header", build_header}, {"scalar", build_scalar},
                       {"big", build_big}, {"struct", build_struct}};

class XmlDocument : public EdiFiles {};

TEST_F(XmlDocument, GoldenDocumentsReloadAndResaveIdentically) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string file = std::string(c.name) + ".edi";
    int d = -1;
    ASSERT_EQ(open(d, file, "new"), 0);
    // A fatal assertion inside a builder returns from the builder only; the failure is recorded
    // and the loop goes on to close and compare.
    c.build(d);
    ASSERT_EQ(close(d), 0);
    const std::string written = read_bytes(file);
    const std::string gold = golden(std::string(c.name) + ".xml");
    // With the variable set, the golden file is replaced by this run's bytes. The old text was
    // read just before, so a changed document still fails in this run and passes in the next.
    if (std::getenv("EDI_WRITE_GOLDEN")) write_bytes(std::string(VEXIL_TEST_DATA) + "/EDI/data/" + c.name + ".xml", written);
    EXPECT_EQ(written, gold);
    EXPECT_EQ(expat_check(written), "");

    // Reload, mark as changed, save again: the same bytes.
    ASSERT_EQ(open(d, file, "old"), 0) << error_text(d, -1024);
    File* f = file_of(d);
    ASSERT_NE(f, nullptr);
    // A file closed without changes is left as it is on disk, so without this flag the comparison
    // below would hold without any saving.
    f->modified = true;
    ASSERT_EQ(close(d), 0);
    EXPECT_EQ(read_bytes(file), written);
  }
}

TEST_F(XmlDocument, ReloadedModelHoldsTheValues) {
  int d = -1;
  ASSERT_EQ(open(d, "s.edi", "new"), 0);
  // Both builders fill the same file, which works only as long as their variable names differ.
  build_struct(d);
  build_big(d);
  ASSERT_EQ(close(d), 0);
  ASSERT_EQ(open(d, "s.edi", "old"), 0);
  File* f = file_of(d);
  Variable* s = dynamic_cast<Variable*>(f->find("field"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->class_name, "Field:Far");
  EXPECT_EQ(s->attributes.at("Name"), "the \"far\" field");
  EXPECT_EQ(s->domains, (std::vector<std::string>{"theta", ""}));
  ASSERT_EQ(s->size_components(), 3u);  // the structure and its children 0 and 1
  EXPECT_EQ(s->get_component(1).name, "re");
  EXPECT_EQ(s->get_component(2).name, "im%");
  EXPECT_EQ(s->get_component(2).get_additional_size(0), 2u);
  EXPECT_EQ(s->get_component(0).structure_reference, "ScanRange");
  // The first index is the variable's, the second the additional one of im%. The fourth argument
  // of get_value picks the component by the numbering used above, here 2.
  const std::uint64_t i2k1[2] = {2, 1};
  EXPECT_EQ(*s->get_value<std::int32_t>(i2k1, 2, 0, 2, nullptr), 21);
  Variable* t = dynamic_cast<Variable*>(f->find("texts"));
  ASSERT_NE(t, nullptr);
  const std::string* sv = static_cast<const std::string*>(t->get_top_component(0).values());
  EXPECT_EQ(sv[0], "say \"hi\"");
  EXPECT_EQ(sv[1], "100%41 <&>");
  EXPECT_EQ(sv[2], std::string("nul\0byte", 8));
  Variable* ch = dynamic_cast<Variable*>(f->find("letters"));
  EXPECT_EQ(static_cast<const char*>(ch->get_top_component(0).values())[1], '%');
  auto* sub = dynamic_cast<EDI::Folder*>(f->find("sub folder"));
  ASSERT_NE(sub, nullptr);
  Variable* fl = dynamic_cast<Variable*>(sub->find("floats"));
  EXPECT_EQ(static_cast<const float*>(fl->get_top_component(0).values())[0], 0.1f);
  Variable* m = dynamic_cast<Variable*>(f->find("m5x7"));
  // The last element of the matrix, so a value lost or shifted anywhere before it would show here.
  const std::uint64_t ij[2] = {4, 6};
  EXPECT_EQ(*m->get_value<double>(ij, 2, 0.0, 0, nullptr), -3.25 + 0.5 * 34);
  EXPECT_EQ(m->get_top_component(0).get_capacity(1), 7u);  // read with exact capacities
  EXPECT_EQ(dynamic_cast<Variable*>(f->find("container"))->get_top_component(0).reference, "field");
  ASSERT_EQ(close(d), 0);
}

TEST_F(XmlDocument, HeaderTextsSurvive) {
  int d = -1;
  ASSERT_EQ(open(d, "h.edi", "new"), 0);
  // Puts three lines of user text first; the list expected after the reload starts with them,
  // followed by the two later calls in order.
  build_header(d);
  std::string nul("zero\0byte", 9);
  ASSERT_EQ(put_text(d, {"a line with < in it", nul, "100%41", "ends in %", "cr\r\nlf\ttab"}, {1, 1, 1, 1, 1}), 0);
  // Bytes that are no XML character in UTF-8 next to real UTF-8 text.
  const std::vector<std::string> raw = {"ctl\x01\x1f", "latin caf\xe9", "surrogate \xed\xa0\x80",
                                        "nonchar \xef\xbf\xbf", "utf8 caf\xc3\xa9 \xf0\x9f\x93\xa1",
                                        "cut \xe2\x82"};
  ASSERT_EQ(put_text(d, raw, {1, 1, 1, 1, 1, 1}), 0);
  // The blank after \xff also ends the hex escape, since the letter a would count as another hex
  // digit.
  file_of(d)->application_data["\xff app"] = "\x02";
  // An XML parser turns a literal tab or line end in an attribute value into a blank, so this name
  // survives only if the writer encodes them.
  EDI::Variable* v = FolderEntry::do_create<Variable>(file_of(d), "name\twith\nwhite\rspace");
  ASSERT_NE(v, nullptr);
  // A literal "\r\n" would be read by an XML parser as a single line end; both characters must
  // come back.
  v->attributes["a\nb"] = "x\r\ny";
  v->get_top_component(0).unit = " m\ts ";
  ASSERT_EQ(close(d), 0);
  EXPECT_EQ(expat_check(read_bytes("h.edi")), "");
  EXPECT_NE(read_bytes("h.edi").find("utf8 caf\xc3\xa9 \xf0\x9f\x93\xa1"), std::string::npos);  // kept as it is
  ASSERT_EQ(open(d, "h.edi", "old"), 0);
  // Consecutive unflagged character data is one line, not expat's pieces.
  EXPECT_EQ(query_text(d), (std::vector<std::string>{"first comment & more", "flagged <line>", "second 'unflagged'",
                                                     "a line with < in it", nul, "100%41", "ends in %",
                                                     "cr\r\nlf\ttab", "ctl\x01\x1f", "latin caf\xe9",
                                                     "surrogate \xed\xa0\x80", "nonchar \xef\xbf\xbf",
                                                     "utf8 caf\xc3\xa9 \xf0\x9f\x93\xa1", "cut \xe2\x82"}));
  // A key altered on the way makes at() throw, which fails the test as a wrong value would.
  EXPECT_EQ(file_of(d)->application_data.at("\xff app"), "\x02");
  v = dynamic_cast<Variable*>(file_of(d)->find("name\twith\nwhite\rspace"));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->attributes.at("a\nb"), "x\r\ny");
  EXPECT_EQ(v->get_top_component(0).unit, " m\ts ");
  File* f = file_of(d);
  EXPECT_EQ(f->affiliation, "Acme & \"Co\" 100%");
  EXPECT_EQ(f->project, "Reflector <A>");
  EXPECT_EQ(f->application_data.at("Alpha"), "a > b");
  // The expected stamp is a constant, so the time must come from the test set-up and not from the
  // running clock, as the golden documents need too.
  EXPECT_EQ(f->date_time, "2021-05-02T14:05:09Z");
  ASSERT_EQ(close(d), 0);
}

}  // namespace
}  // namespace edi_test
