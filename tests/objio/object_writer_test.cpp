// tests/objio/object_writer_test.cpp — the object writer: layout, number forms,
// quoting, expressions, name prefix, the worked example in file, console and
// text-buffer form, and the round trip parse, read, write, parse, read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "classdef/idl_query.hpp"
#include "core/cps.hpp"
#include "core/file_units.hpp"
#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objio/attribute_tree.hpp"
#include "objio/expression_attributes.hpp"
#include "objio/item_stream.hpp"
#include "objio/object_checker.hpp"
#include "objio/object_comments.hpp"
#include "objio/object_parser.hpp"
#include "objio/object_reader.hpp"
#include "objio/object_writer.hpp"
#include "objio/reference_stack.hpp"
#include "objio/writer_buffer.hpp"
#include "objman/fnci_table.hpp"
#include "objman/obj_table.hpp"
#include "reader_fixture.hpp"
#include "scratch_folder.hpp"

namespace vexil::objio {
namespace {

using Lines = std::vector<std::string>;

// The class definitions are parsed once per process: the static keeps the status of the first
// call, so each later call only returns that result again. A failed load therefore stays failed
// for the rest of the run.
bool load_writer_classes() {
  static const int status =
      classdef::idl_parser(std::string(VEXIL_TEST_DATA) + "/objio/data/writer_classes.idl");
  return status == 0;
}

std::string data_path(const std::string& name) {
  return std::string(VEXIL_TEST_DATA) + "/objio/data/" + name;
}

// Splits at line feeds only. The binary mode keeps a carriage return as part of the line, and a
// line feed at the very end of the file adds no empty entry. A file that cannot be opened gives an
// empty list, so callers check the size where that matters.
Lines read_lines(const std::string& path) {
  Lines lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Returns the bytes unchanged, line ends included. The console listing is compared this way, and
// failed round trips print the written file with it.
std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A file of this test process (test cases run in parallel processes).
std::string path_of(const std::string& file) {
  return test::scratch_file("writer_" + file);
}

// Writes the object to a fresh file and returns its records.
Lines write_to_file(const std::string& name, const std::string& cls, object_structure& tree,
                    const std::string& file = "writer_out.kob") {
  // Several tests write more than once under the default file name, so the former file goes first.
  // The records returned can then only come from this call.
  const std::string path = path_of(file);
  std::remove(path.c_str());
  int unit = 0, status = 0;
  core::kal_open_write(path, "FORMATTED", "UNKNOWN", unit, status, false, false, -100);
  // An EXPECT, because the ASSERT macros return without a value and cannot stand in a function
  // that returns records.
  EXPECT_EQ(status, 0);
  object_write(name, cls, tree, unit);
  // The unit has to be closed before the file is read, or records still held in a buffer could be
  // absent from the result.
  core::kal_close(unit);
  return read_lines(path);
}


// ---- hand-built trees ------------------------------------------------------------

generic_element gen_int(int v) {
  generic_element g;
  g.type = kGenInteger;
  g.int_value = v;
  return g;
}
generic_element gen_real(double v) {
  generic_element g;
  g.type = kGenReal;
  g.real_value = v;
  return g;
}
// One element carries all three parts: the number in real_value, the unit's name in text and the
// kind of unit in int_value. A blank unit is allowed and is written as nothing.
generic_element gen_unit(double v, const std::string& unit, int kind = kUnitLength) {
  generic_element g;
  g.type = kGenRealUnit;
  g.int_value = kind;
  g.real_value = v;
  g.text = unit;
  return g;
}
generic_element gen_text(const std::string& s) {
  generic_element g;
  g.type = kGenString;
  g.text = s;
  return g;
}
// Fills the same text field as gen_text. Only the type tells the writer to put ref(...) around it
// instead of treating it as a string that may need quotes.
generic_element gen_ref(const std::string& s) {
  generic_element g;
  g.type = kGenReference;
  g.text = s;
  return g;
}

// The default comment is a single blank, and a node with it is written without any comment text.
attribute_node generic_node(const generic_element& g, const std::string& comment = " ") {
  attribute_node node;
  node.node_kind = kNodeGeneric;
  node.generic = g;
  node.comment = comment;
  return node;
}

// names and nodes run in parallel, and n repeats their length by hand. The comparison functions
// loop up to n, so the three must agree.
struct_element make_struct(const std::vector<std::pair<std::string, generic_element>>& fields) {
  struct_element s;
  for (const auto& [name, value] : fields) {
    s.names.push_back(name);
    s.nodes.push_back(generic_node(value));
  }
  s.n = static_cast<int>(fields.size());
  return s;
}

// The tree keeps five parallel lists with one entry per attribute; each push here must have its
// partner or the later entries shift against each other. With write_back false the attribute stays
// in the tree but is left out of what is written.
void add_attribute(object_structure& tree, const std::string& name, attribute_node node,
                   bool write_back = true) {
  tree.names.push_back(name);
  tree.nodes.push_back(std::move(node));
  tree.given.push_back(false);
  tree.has_value.push_back(true);
  tree.write_back.push_back(write_back);
  // Taken from the list after the push, so n stays right however many attributes are added one
  // after another.
  tree.n = static_cast<int>(tree.names.size());
}

attribute_node struct_node(struct_element s) {
  attribute_node node;
  node.node_kind = kNodeStruct;
  node.structure = std::make_unique<struct_element>(std::move(s));
  return node;
}

// element_kind 1 means that the values stand in generic_elements; 2, as in struct_sequence and
// table_node, means struct_elements. Code that walks the list picks the vector by this number.
attribute_node generic_sequence(const std::vector<generic_element>& elements) {
  attribute_node node;
  node.node_kind = kNodeSequence;
  node.list = std::make_unique<sequence_list>();
  node.list->element_kind = 1;
  node.list->generic_elements = elements;
  node.list->n = static_cast<int>(elements.size());
  return node;
}

attribute_node struct_sequence(std::vector<struct_element> elements) {
  attribute_node node;
  node.node_kind = kNodeSequence;
  node.list = std::make_unique<sequence_list>();
  node.list->element_kind = 2;
  // The count is taken before the vector is moved away in the next step; afterwards its size could
  // no longer be relied on.
  node.list->n = static_cast<int>(elements.size());
  node.list->struct_elements = std::move(elements);
  return node;
}

// A table is a list of structs, one for each row. The cells all get the same field name "cell", so
// they are told apart by their position in the row and not by name.
attribute_node table_node(const std::vector<std::vector<generic_element>>& rows) {
  attribute_node node;
  node.node_kind = kNodeTable;
  node.list = std::make_unique<sequence_list>();
  node.list->element_kind = 2;
  for (const auto& row : rows) {
    struct_element r;
    for (const generic_element& cell : row) {
      r.names.push_back("cell");
      r.nodes.push_back(generic_node(cell));
    }
    r.n = static_cast<int>(row.size());
    node.list->struct_elements.push_back(std::move(r));
  }
  node.list->n = static_cast<int>(rows.size());
  return node;
}

// The tree of the worked example: dish_support of class demo_class.
object_structure example_tree() {
  // The tree has eight attributes, of which seven are written, and it covers each node kind:
  // generic, struct, sequence of values, sequence of structs and table. Changing a value here also
  // calls for a change in the expected example files.
  object_structure tree;
  tree.kind = kTreeObject;
  // "%&%" stands for a line break inside a comment. A file starts a new record there, while the
  // text buffer keeps the three characters.
  tree.comment = "%&%/* reflector support */ %&%";
  add_attribute(tree, "length", generic_node(gen_unit(0.25, "m")));
  add_attribute(tree, "title", generic_node(gen_text("Main dish, 1998"), "%&%// display name%&%"));
  // The only attribute with write_back false, so the expected records also show that such an
  // attribute leaves no trace.
  add_attribute(tree, "spare_setting", generic_node(gen_int(3)), false);
  add_attribute(tree, "coor_sys", generic_node(gen_ref("global_frame")));
  add_attribute(tree, "corner",
                struct_node(make_struct({{"x", gen_unit(-1.5, "mm")}, {"y", gen_real(2.0e-5)}})));
  add_attribute(tree, "weights", generic_sequence({gen_int(1), gen_real(0.5), gen_real(1.0e20)}));
  // The points are pushed one by one as temporaries, which moves them. A braced list of structs
  // would have to copy its elements.
  std::vector<struct_element> points;
  points.push_back(make_struct({{"x", gen_real(1.0)}, {"y", gen_real(0.0)}}));
  points.push_back(make_struct({{"x", gen_real(3.0)}, {"y", gen_real(4.5)}}));
  add_attribute(tree, "points", struct_sequence(std::move(points)));
  add_attribute(tree, "mesh", table_node({{gen_int(1), gen_real(0.5), gen_text("a b")},
                                          {gen_int(12345), gen_real(1.0 / 3.0), gen_text("c")}}));
  // A kept attribute is a flat run of items: name, type, value and a closing mark. The writer puts
  // it behind the ordinary attributes, here as colour with the value 7.
  tree.shadow.items = {"colour", "string", "7", "generic_end"};
  return tree;
}

class WriterTest : public ::testing::Test {
 protected:
  // Run state, name prefix and write buffer are shared by the whole process. They are brought to a
  // known start here, so that neither text nor a prefix left by an earlier test gets into the next
  // output.
  void SetUp() override {
    core::lsi_reset_state();
    core::lsi_threshold_screen = -1;
    core::lsi_command_window_width = 300;
    objio_clear_prefix();
    write_buf_discard();
  }
  // The screen threshold and the window width are set again after the reset, so that tests of
  // other fixtures in the same process do not run with the values chosen in SetUp.
  void TearDown() override {
    objio_clear_prefix();
    core::lsi_reset_state();
    core::lsi_threshold_screen = 1;
    core::lsi_command_window_width = 80;
  }
  std::string to_buffer(const std::string& name, const std::string& cls, object_structure& tree) {
    std::string text;
    object_get_oql(name, cls, tree, text);
    return text;
  }
};

// ---- the worked example ----------------------------------------------------------

TEST_F(WriterTest, WorkedExampleFileRecords) {
  object_structure tree = example_tree();
  const Lines got = write_to_file("dish_support", "demo_class", tree);
  const Lines want = read_lines(data_path("writer_example.kob"));
  // A data file that could not be read would give an empty list. The fixed size of 21 records
  // reports that at once instead of as one large difference.
  ASSERT_EQ(want.size(), 21u);
  EXPECT_EQ(got, want);
  // Writing to a file must leave nothing waiting in the write buffer, since it would turn up at
  // the head of the next text.
  EXPECT_EQ(write_buf_length(), 0u);
}

TEST_F(WriterTest, WorkedExampleTextBufferKeepsMarkers) {
  object_structure tree = example_tree();
  const std::string text = to_buffer("dish_support", "demo_class", tree);
  // The file records joined, each "%&%" of the comments kept where it stood.
  std::string want;
  const Lines records = read_lines(data_path("writer_example.kob"));
  // The object comment has a marker at each end, so record 0 stands between two of them; the title
  // comment is record 4 and does the same. All other record ends vanish in the buffer, which
  // simply joins the records.
  want = "%&%" + records[0] + "%&%" + records[1] + records[2] + records[3] + "%&%" + records[4] +
         "%&%";
  for (std::size_t i = 5; i < records.size(); ++i) want += records[i];
  EXPECT_EQ(text, want);
  // The text ends with the kept value 7, the closing bracket and the one blank that forms the last
  // record of a file. Its start is therefore three characters before the end.
  EXPECT_EQ(text.rfind("7) "), text.size() - 3);
}

TEST_F(WriterTest, WorkedExampleConsoleListing) {
  // Has to exist before the object is written, as it collects the console output that is compared
  // below.
  reader_test::Terminal terminal;
  object_structure tree = example_tree();
  object_write("dish_support", "demo_class", tree, kWriteToConsole);
  EXPECT_EQ(terminal.text(), read_all(data_path("writer_example_console.txt")));
}

// ---- layout ------------------------------------------------------------------------

TEST_F(WriterTest, ObjectsWithoutWrittenAttributes) {
  // Even without attributes the brackets get records of their own, and the single blank after them
  // still ends the object.
  object_structure empty;
  EXPECT_EQ(write_to_file("a", "coor_sys", empty), (Lines{"a  coor_sys  ", "(", ")", " "}));

  // The only class attribute is not to be written, but the kept colour is, so the brackets are not
  // empty. The marker at the end of the object comment puts the name on a record of its own.
  object_structure cleared;
  cleared.comment = "// top%&%";
  add_attribute(cleared, "count", generic_node(gen_int(2)), false);
  cleared.shadow.items = {"colour", "string", "7", "generic_end"};
  EXPECT_EQ(write_to_file("b", "holder", cleared),
            (Lines{"// top", "b  holder  ", "(", " colour           :  7", ")", " "}));
}

// Names are padded to 16 characters before " : ". A name of 16 just fits, one of 17 pushes the
// colon one place to the right and is not cut, and "u" gets 15 blanks of padding.
TEST_F(WriterTest, AttributePieceWidths) {
  object_structure tree;
  add_attribute(tree, "abcdefghijklmnop", generic_node(gen_int(1)));    // 16 characters
  add_attribute(tree, "abcdefghijklmnopq", generic_node(gen_int(2)));   // 17 characters
  add_attribute(tree, "u", generic_node(gen_unit(2.5, " ")));           // blank unit
  const Lines lines = write_to_file("o", "c", tree);
  // Name, opening bracket, three attributes, closing bracket and the blank record make seven. The
  // comma follows each attribute except the last.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[2], "  abcdefghijklmnop : 1,");
  EXPECT_EQ(lines[3], "  abcdefghijklmnopq : 2,");
  EXPECT_EQ(lines[4], "  u                : 2.5");
}

// A table row must stay on one record whatever its length, since a line end has a meaning inside a
// table. A sequence has no such rule and is broken so that no record passes 110 characters.
TEST_F(WriterTest, LongRowsStayWholeLongSequencesWrap) {
  object_structure tree;
  std::vector<generic_element> row, elements;
  for (int i = 0; i < 8; ++i) row.push_back(gen_real(i + 0.125));
  for (int i = 0; i < 40; ++i) elements.push_back(gen_real(1000.0 + i));
  add_attribute(tree, "mesh", table_node({row}));
  add_attribute(tree, "samples", generic_sequence(elements));
  const Lines lines = write_to_file("o", "c", tree);
  ASSERT_GT(lines.size(), 8u);
  EXPECT_GT(lines[4].size(), 110u);  // the one row
  EXPECT_EQ(lines[5], "    ),");
  std::size_t sequence_lines = 0;
  // Starts behind the table's closing record and stops before the last two, the closing bracket
  // and the blank.
  for (std::size_t i = 6; i + 2 < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 110u);
    ++sequence_lines;
  }
  // Forty values such as 1000.0 with their commas need about 280 characters, which cannot fit on
  // two records of 110.
  EXPECT_GE(sequence_lines, 3u);
}

// ---- number forms and texts -------------------------------------------------------------

TEST(WriterNumbers, RealNumberForm) {
  // Plain form holds for 0.1 and 100.0, while 0.0999 and 1.0e15 already take an exponent. The
  // mantissa then begins with "0.", so the exponent is one higher than in usual notation: 2.0e-5
  // becomes 0.2E-04. At most 15 significant digits are written, which rounds
  // 1.23456789012345678e17 to 0.123456789012346E+18.
  const std::vector<std::pair<double, std::string>> rows = {
      {1.5, "1.5"},           {0.25, "0.25"},        {2.0, "2.0"},
      {0.0, "0.0"},           {-12.5, "-12.5"},      {0.05, "0.5E-01"},
      {2.0e-5, "0.2E-04"},    {1.0e20, "0.1E+21"},   {1.0e-101, "0.1E-100"},
      {1.23456789012345678e17, "0.123456789012346E+18"},
      {100.0, "100.0"},       {1.0e15, "0.1E+16"},   {0.1, "0.1"},
      {0.0999, "0.999E-01"},  {1.0e300, "0.1E+301"}, {-3.0e-200, "-0.3E-199"}};
  for (const auto& [value, text] : rows) EXPECT_EQ(real_number_text(value), text) << value;
}

TEST(WriterNumbers, TableRealForm) {
  // Table cells have one digit before the point. Five decimals are used when they give the value
  // exactly, as for 0.5, otherwise fifteen, as for 1/3. Each form keeps its width, 13 or 23
  // characters: a minus sign or a third exponent digit uses up a leading blank.
  const std::vector<std::pair<double, std::string>> rows = {
      {0.5, "  5.00000E-01"},
      {1.0 / 3.0, "  3.333333333333333E-01"},
      {-2.0, " -2.00000E+00"},
      {1.0e-100, " 1.00000E-100"},                 // three-digit exponents keep their "E"
      {-1.234e150, "-1.23400E+150"},
      {-1.2345678901234e150, "-1.234567890123400E+150"}};
  for (const auto& [value, text] : rows) EXPECT_EQ(table_real_text(value), text) << value;
}

TEST(WriterTexts, CheckStringQuotesWhatCannotStandBare) {
  // Letters, digits, "_", "-", "." and a single "/" may stand bare. A blank, comma, plus sign,
  // comment opener or line marker forces quotes. So does a keyword in upper or lower case, but
  // only as the whole text: "table" is quoted, "tables" is not.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"abc", "abc"},           {"A_b-1.5", "A_b-1.5"},    {"a b", "\"a b\""},
      {"x,y", "\"x,y\""},       {"1+2", "\"1+2\""},        {"", "\"\""},
      {"m/s", "m/s"},           {"a//b", "\"a//b\""},      {"a/*b", "\"a/*b\""},
      {"p%&%q", "\"p%&%q\""},   {"table", "\"table\""},    {"REF", "\"REF\""},
      {"Struct", "\"Struct\""}, {"sequence", "\"sequence\""},
      {"say \"hi\"", "\"say hi\""},  // a double quote cannot be quoted: it is dropped
      {"tables", "tables"}};
  for (const auto& [text, written] : rows) {
    // check_string changes its argument in place and returns the new length, quotes included, so
    // it gets a copy of the row's text. For example, a b grows from 3 to 5 characters.
    std::string s = text;
    EXPECT_EQ(check_string(s), written.size()) << text;
    EXPECT_EQ(s, written) << text;
  }
}

TEST_F(WriterTest, ExpressionTextsAndPrefix) {
  struct Row {
    std::string record, prefix, text;
  };
  // An expression record holds the number of variables, the expression without blanks, and the
  // variable names. Only whole names become ref(...): in a*ab the a inside ab is left alone, and
  // p_d inside xp_d stays as it is. The prefix is dropped within the new ref(...). A record whose
  // count is not a number gives an empty text.
  const std::vector<Row> rows = {
      {"1 2*d+1 d", "", "\"2*ref(d)+1\""},
      {"2 a*ab a ab", "", "\"ref(a)*ref(ab)\""},
      {"0 3.5", "", "\"3.5\""},
      {"1 p_d+(p_d)^2-xp_d p_d", "p_", "\"ref(d)+(ref(d))^2-xp_d\""},
      {"x 2*d d", "", ""}};
  for (const Row& row : rows) {
    if (row.prefix.empty())
      objio_clear_prefix();
    else
      objio_set_prefix(row.prefix);
    // The number 7.0 appears in none of the expected texts, which shows that the text comes from
    // the expression record alone.
    generic_element g = gen_real(7.0);
    g.expression = row.record;
    std::string text;
    file_expression(g, text);
    EXPECT_EQ(text, row.text) << row.record;
  }
}

TEST_F(WriterTest, PrefixDroppedFromNamesAndReferences) {
  // The blank behind the prefix does not count: p_frame still becomes frame. A name with another
  // beginning, such as q_frame, is written in full.
  objio_set_prefix("p_ ");
  object_structure tree;
  add_attribute(tree, "base", generic_node(gen_ref("p_frame")));
  add_attribute(tree, "other", generic_node(gen_ref("q_frame")));
  generic_element g = gen_unit(1.0, "mm");
  // An expression takes the place of the number, so 1.0 is not written; the unit still follows,
  // outside the quotes.
  g.expression = "1 p_d*2 p_d";
  add_attribute(tree, "size", generic_node(g));
  add_attribute(tree, "empty", generic_node(gen_ref(" ")));
  const Lines lines = write_to_file("p_dish", "c", tree);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "dish  c  ");
  EXPECT_EQ(lines[2], "  base             : ref(frame),");
  EXPECT_EQ(lines[3], "  other            : ref(q_frame),");
  EXPECT_EQ(lines[4], "  size             : \"ref(d)*2\" mm,");
  EXPECT_EQ(lines[5], "  empty            : ref()");
  // The prefix acts only while writing. With it cleared, the same call gives the full name again.
  objio_clear_prefix();
  EXPECT_EQ(write_to_file("p_dish", "c", tree)[0], "p_dish  c  ");
}

TEST_F(WriterTest, ArgumentListTakesTheWriterParenthesis) {
  object_structure tree;
  // The comment has a bracket of its own before the one the writer puts out. The argument list
  // must begin at the writer's bracket, so neither "(a)" nor the rest of the comment may appear in
  // it.
  tree.comment = "/* see (a) */%&%";
  add_attribute(tree, "sources", generic_sequence({gen_ref("po1")}));
  add_attribute(tree, "file_name", generic_node(gen_text("cut.out")));
  std::string args;
  object_get_args("cmd", "get_field", tree, args);
  EXPECT_EQ(args, "(  sources          : sequence(ref(po1)),  file_name        : cut.out) ");

  object_structure none;
  // args still holds the list from the first call. The expected "() " shows that the text is
  // replaced and not added to.
  object_get_args("cmd", "get_field", none, args);
  EXPECT_EQ(args, "() ");
}

// ---- round trip ---------------------------------------------------------------------------

// Parses (file or text), checks and reads the first object into a tree of class cls.
class RoundTripTest : public WriterTest {
 protected:
  void SetUp() override {
    // If the classes cannot be loaded, this leaves SetUp and the test body is not run. TearDown
    // still runs, so it has to cope with a terminal_ that was never made.
    ASSERT_TRUE(load_writer_classes());
    WriterTest::SetUp();
    objman::om_initialize_base();
    objman::om_init_fnci_table();
    objman::fnci_init();
    objio_input_flag_set(true);
    actual_seq_el_set(1);
    reader_test::variable_values().clear();
    // The hook supplies the values of real variables from the map of the fixture. It is set for
    // the whole process, so TearDown takes it out again.
    real_variable_value_hook_set(&reader_test::variable_hook);
    terminal_ = std::make_unique<reader_test::Terminal>();
    // The test texts refer to these objects by name, the frames as coor_sys and the horns as feed,
    // so they are entered before anything is read.
    make("global_frame", "coor_sys");
    make("frame", "coor_sys");
    make("horn", "feed");
    make("horn2", "feed");
    const int d = make("d", "real_variable");
    objman::om_set_complete(d, true);
    // The map is keyed by object number and not by name. With 2.0 for d, an expression such as
    // 2*ref(d)+1 gives 5.
    reader_test::variable_values()[d] = 2.0;
  }
  void TearDown() override {
    terminal_.reset();
    real_variable_value_hook_set(nullptr);
    oql_stream_reset();
    WriterTest::TearDown();
  }
  // Each object gets the next record number. The counter starts at 0 in each test, because
  // GoogleTest makes a new fixture object for it.
  int make(const std::string& name, const std::string& cls) {
    int n = 0;
    objman::om_new(name, cls, ++record_, n);
    return n;
  }
  // Parses, checks and reads the first object; 0 when all went well.
  int read_first(const std::string& source, bool from_file, object_structure& tree,
                 std::string& name, std::string& cls) {
    // The source is either a file path or the text itself; the parser takes them in separate
    // arguments and the unused one stays empty.
    int status = from_file ? oql_subset_parser(source, "", "file") : oql_subset_parser("", source, "string");
    // Each stage adds its own offset or returns its own number, so a failed test shows where it
    // stopped: from 10 for parsing, 20 for the name, 30 for the class, from 40 for the check, 50
    // for building the tree and 60 for reading it.
    if (status != 0) return 10 + status;
    oql_rewind();
    oql_nextconstr(name, status);
    if (status != 0) return 20;
    oql_next_item2(cls, status);
    if (status != 0) return 30;
    while (!cls.empty() && cls.back() == ' ') cls.pop_back();
    oscheck_obj_constr(name, cls, false, 'O', status);
    // Cleared before the status is looked at, so that a failed check leaves nothing on the stack
    // for the next read.
    oscheck_clear_stack();
    if (status != 0) return 40 + status;
    int n = 0;
    // Only a name not yet known is entered. When the same object is read back a second time, the
    // entry of the first read is used.
    if (objman::om_get_no(name, n) == 1) make(name, cls);
    // The check has moved through the item stream, so reading the attributes has to start from the
    // beginning again.
    oql_rewind();
    // Callers pass the same tree more than once, as the text loops do with back. Its old contents
    // are released before it is built anew.
    object_delete(tree);
    if (object_structure_build(cls, kTreeObject, tree) != 0) return 50;
    if (object_input(name, tree) != 0) return 60;
    return 0;
  }
  std::string messages() { return terminal_->take(); }
  std::unique_ptr<reader_test::Terminal> terminal_;
  int record_ = 0;
};

// Numbers written with 15 significant digits need not come back bit for bit, so a relative
// difference of 1e-14 is allowed. Zero matches only zero: against any other value the difference
// is as large as the larger number itself.
bool same_real(double a, double b) {
  if (a == b) return true;
  return std::fabs(a - b) <= 1e-14 * std::max(std::fabs(a), std::fabs(b));
}

void expect_same(const generic_element& a, const generic_element& b, const std::string& where) {
  EXPECT_EQ(a.type, b.type) << where;
  EXPECT_EQ(a.int_value, b.int_value) << where;
  EXPECT_TRUE(same_real(a.real_value, b.real_value)) << where << ": " << a.real_value << " " << b.real_value;
  EXPECT_EQ(a.text, b.text) << where;
  EXPECT_EQ(a.expression, b.expression) << where;
}

void expect_same(const struct_element& a, const struct_element& b, const std::string& where) {
  // Ends only this comparison, not the test. It keeps the loop from indexing past the end of the
  // shorter struct.
  ASSERT_EQ(a.n, b.n) << where;
  for (int f = 0; f < a.n; ++f) {
    EXPECT_EQ(a.names[f], b.names[f]) << where;
    expect_same(a.nodes[f].generic, b.nodes[f].generic, where + "." + a.names[f]);
  }
}

// The kept items, one per line; a line end before the end of a kept table does not
// count. Text parsed from memory records no line ends at all (rows_known false).
std::string kept_items(const object_structure& tree, bool rows_known) {
  std::string out;
  const auto& items = tree.shadow.items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // A line end directly before "table_end" depends only on where the closing bracket stood,
    // which the writer may change. Line ends between rows still count, unless rows_known is false.
    if (items[i] == kNewLineItem &&
        (!rows_known || (i + 1 < items.size() && items[i + 1] == "table_end")))
      continue;
    out += items[i] + "\n";
  }
  return out;
}

// Compares values, kept items and write flags but not the comments. Tests that care about comments
// compare the nodes or the written files themselves.
void expect_same(const object_structure& a, const object_structure& b, bool rows_known = true) {
  ASSERT_EQ(a.n, b.n);
  EXPECT_EQ(kept_items(a, rows_known), kept_items(b, rows_known));
  for (int h = 0; h < a.n; ++h) {
    const std::string& where = a.names[h];
    // The flag decides what the next write contains, so trees with equal values but different
    // flags would still give different files.
    EXPECT_EQ(a.write_back[h], b.write_back[h]) << where;
    const attribute_node& x = a.nodes[h];
    const attribute_node& y = b.nodes[h];
    ASSERT_EQ(x.node_kind, y.node_kind) << where;
    switch (x.node_kind) {
      case kNodeGeneric:
        expect_same(x.generic, y.generic, where);
        break;
      case kNodeStruct:
        expect_same(*x.structure, *y.structure, where);
        break;
      // Sequences and tables both keep their contents in list, and a table's rows are struct
      // elements, so one branch serves both.
      default: {
        const sequence_list& p = *x.list;
        const sequence_list& q = *y.list;
        ASSERT_EQ(p.n, q.n) << where;
        for (int e = 0; e < p.n; ++e) {
          if (p.element_kind == 2)
            expect_same(p.struct_elements[e], q.struct_elements[e], where + "[" + std::to_string(e) + "]");
          else
            expect_same(p.generic_elements[e], q.generic_elements[e], where + "[" + std::to_string(e) + "]");
        }
      }
    }
  }
}

TEST_F(RoundTripTest, FileAndTextBufferReadBackToTheSameTree) {
  object_structure first, second, third;
  std::string name, cls;
  ASSERT_EQ(read_first(data_path("writer_roundtrip.kob"), true, first, name, cls), 0) << messages();
  ASSERT_EQ(cls, "holder");

  // Through a file.
  write_to_file(name, cls, first, "writer_roundtrip_out.kob");
  std::string name2, cls2;
  ASSERT_EQ(read_first(path_of("writer_roundtrip_out.kob"), true, second, name2, cls2), 0)
      << messages() << read_all(path_of("writer_roundtrip_out.kob"));
  EXPECT_EQ(name2, name);
  expect_same(first, second);

  // Through the text buffer (the object manager's copy).
  std::string text;
  // Starts from first again and not from second, so a fault on the way through the file cannot
  // hide or cause one in the text buffer.
  object_get_oql(name, cls, first, text);
  ASSERT_EQ(read_first(text, false, third, name2, cls2), 0) << messages() << text;
  // Text from memory has no line ends on record, so they are left out on both sides.
  expect_same(first, third, false);
  object_delete(first);
  object_delete(second);
  object_delete(third);
}

TEST_F(RoundTripTest, TextsThatLookLikeSyntaxReadBack) {
  // Each value could be taken for something else when read: a comment opener or end, a line marker
  // or part of one, a list, an operator, a bracket, a unit or a number. All must come back as the
  // same plain text.
  const std::vector<std::string> texts = {"a//b", "x/*y", "p%&%q", "*/", "a b, c", "1+2", "x=y",
                                          "(z)", "mm", "12", "x%&", "a%&%"};
  for (const std::string& value : texts) {
    object_structure tree, back;
    ASSERT_EQ(object_structure_build("holder", kTreeObject, tree), 0);
    const int h = reader_test::index_of(tree, "label");
    tree.nodes[h].generic.text = value;
    // The tree was built from the class and not read, so the flag is set by hand; an attribute
    // whose flag is false would not be written.
    tree.write_back[h] = true;
    write_to_file("t1", "holder", tree, "writer_texts.kob");
    std::string name, cls;
    ASSERT_EQ(read_first(path_of("writer_texts.kob"), true, back, name, cls), 0)
        << value << "\n" << messages() << read_all(path_of("writer_texts.kob"));
    EXPECT_EQ(back.nodes[h].generic.text, value);
    std::string text;
    object_get_oql("t1", "holder", tree, text);
    ASSERT_EQ(read_first(text, false, back, name, cls), 0) << value << "\n" << messages() << text;
    EXPECT_EQ(back.nodes[h].generic.text, value);
    object_delete(tree);
    object_delete(back);
  }
}

// The writer drops double quotes inside a text. If they were passed on, the quote before hi would
// end the value early and the comma behind it would be read as syntax.
TEST_F(RoundTripTest, TextWithDoubleQuoteKeepsTheRestOfTheObject) {
  object_structure tree, back;
  ASSERT_EQ(object_structure_build("holder", kTreeObject, tree), 0);
  const int label = reader_test::index_of(tree, "label");
  const int count = reader_test::index_of(tree, "count");
  tree.nodes[label].generic.text = "say \"hi\", ok";
  tree.write_back[label] = true;
  // A second attribute with a value of its own shows that the object was still read correctly
  // outside the changed label.
  tree.nodes[count].generic.int_value = 9;
  tree.write_back[count] = true;
  std::string text;
  object_get_oql("t2", "holder", tree, text);
  std::string name, cls;
  ASSERT_EQ(read_first(text, false, back, name, cls), 0) << messages() << text;
  EXPECT_EQ(back.nodes[label].generic.text, "say hi, ok");
  EXPECT_EQ(back.nodes[count].generic.int_value, 9);
  object_delete(tree);
  object_delete(back);
}

TEST_F(RoundTripTest, KeywordTextsReadBack) {
  // A quoted keyword is a text, also where the writer quotes it.
  for (const std::string value : {"table", "ref", "Struct", "SEQUENCE", "(", ")", ",", ":", "="}) {
    object_structure tree, back;
    ASSERT_EQ(object_structure_build("holder", kTreeObject, tree), 0);
    const int h = reader_test::index_of(tree, "label");
    tree.nodes[h].generic.text = value;
    tree.write_back[h] = true;
    std::string text, name, cls;
    object_get_oql("t3", "holder", tree, text);
    ASSERT_EQ(read_first(text, false, back, name, cls), 0) << messages() << text;
    EXPECT_EQ(back.nodes[h].generic.text, value);
    object_delete(tree);
    object_delete(back);
  }
}

TEST_F(RoundTripTest, WorkedExampleReadsBack) {
  object_structure tree = example_tree();
  write_to_file("dish_support", "demo_class", tree, "writer_example_out.kob");
  object_structure first, second;
  std::string name, cls;
  ASSERT_EQ(read_first(path_of("writer_example_out.kob"), true, first, name, cls), 0) << messages();
  EXPECT_EQ(name, "dish_support");
  const int title = reader_test::index_of(first, "title");
  EXPECT_EQ(first.nodes[title].generic.text, "Main dish, 1998");
  EXPECT_EQ(first.nodes[title].comment, "%&%// display name%&%");
  EXPECT_EQ(first.shadow.items, (std::vector<std::string>{"colour", "string", "7", "generic_end"}));
  // The tree that was read is written again and compared with its own copy. This covers what the
  // hand-built tree cannot: flags, comments and kept items as the reader sets them.
  write_to_file(name, cls, first, "writer_example_again.kob");
  ASSERT_EQ(read_first(path_of("writer_example_again.kob"), true, second, name, cls), 0) << messages();
  expect_same(first, second);
  // Checked on its own because expect_same does not look at comments.
  EXPECT_EQ(second.nodes[title].comment, first.nodes[title].comment);
  object_delete(first);
  object_delete(second);
}

TEST_F(RoundTripTest, TextsBeginningWithACommentOpener) {
  // The quoted-value marker tells such a value from a comment item.
  for (const std::string value : {"//", "/*x", "%&%"}) {
    object_structure tree, back;
    ASSERT_EQ(object_structure_build("holder", kTreeObject, tree), 0);
    const int h = reader_test::index_of(tree, "label");
    tree.nodes[h].generic.text = value;
    tree.write_back[h] = true;
    std::string text, name, cls;
    object_get_oql("t4", "holder", tree, text);
    // Looks for the quotes in the text itself: without them the value would begin a comment or be
    // taken for a line marker.
    EXPECT_NE(text.find("\"" + value + "\""), std::string::npos) << text;
    ASSERT_EQ(read_first(text, false, back, name, cls), 0) << value << "\n" << messages() << text;
    EXPECT_EQ(back.nodes[h].generic.text, value);
    // The same through a file.
    write_to_file("t4", "holder", tree, "writer_openers.kob");
    ASSERT_EQ(read_first(path_of("writer_openers.kob"), true, back, name, cls), 0)
        << value << "\n" << messages() << read_all(path_of("writer_openers.kob"));
    EXPECT_EQ(back.nodes[h].generic.text, value);
    object_delete(tree);
    object_delete(back);
  }
}

// Quoted table cells that begin like a comment are cells, read and written back.
TEST_F(RoundTripTest, TableCellsBeginningWithACommentOpener) {
  const std::vector<std::string> cells = {"//a", "%&%", "/*b*/"};
  // Builds one run of nine cells without line ends: 1 0.5 "//a" 2 0.5 "%&%" and so on. The rows
  // follow from the three columns alone, so a cell lost as a comment would shift all the cells
  // behind it.
  std::string text = "t6 holder (mesh: table(";
  for (std::size_t r = 0; r < cells.size(); ++r)
    text += std::to_string(r + 1) + " 0.5 \"" + cells[r] + "\" ";
  text += "))";
  object_structure first, second;
  std::string name, cls;
  ASSERT_EQ(read_first(text, false, first, name, cls), 0) << messages() << text;
  const int h = reader_test::index_of(first, "mesh");
  ASSERT_NE(first.nodes[h].list, nullptr);
  // Fixes the number of rows before the loop indexes them.
  ASSERT_EQ(first.nodes[h].list->n, 3);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(first.nodes[h].list->struct_elements[r].nodes[0].generic.int_value, r + 1);
    EXPECT_EQ(first.nodes[h].list->struct_elements[r].nodes[2].generic.text, cells[r]);
  }
  std::string again;
  object_get_oql(name, cls, first, again);
  ASSERT_EQ(read_first(again, false, second, name, cls), 0) << messages() << again;
  expect_same(first, second, false);
  object_delete(first);
  object_delete(second);
}

// An attribute the class does not define is kept with its quoted value and
// written back with it, also when the value begins like a comment.
TEST_F(RoundTripTest, KeptAttributeWithACommentOpenerValue) {
  const std::string text = "t7 holder (colour: \"//red\", count: 3)";
  object_structure first, second;
  std::string name, cls;
  ASSERT_EQ(read_first(text, false, first, name, cls), 0) << messages() << text;
  std::string again;
  object_get_oql(name, cls, first, again);
  EXPECT_NE(again.find("\"//red\""), std::string::npos) << again;
  ASSERT_EQ(read_first(again, false, second, name, cls), 0) << messages() << again;
  // The kept items must match one for one, including whatever marks the value as quoted.
  EXPECT_EQ(second.shadow.items, first.shadow.items);
  EXPECT_EQ(second.nodes[reader_test::index_of(second, "count")].generic.int_value, 3);
  object_delete(first);
  object_delete(second);
}


// ---- comments inside the brackets ------------------------------------------------------

// Every comment that stood inside an object's brackets is written back, at a place
// from which it reads back there again: reading the written file and writing it
// once more gives the same objects and the same file, through a file and through
// the text buffer. `placed` are (comment, text on the same written line) pairs;
// an empty text means the comment stands on a line of its own.
struct CommentCase {
  const char* label;
  const char* object;
  // The second text is given in the form the writer uses, not as in the source: x: 1 is looked for
  // as x: 1.0, and the table cell 0.5 as 5.00000E-01.
  std::vector<std::pair<std::string, std::string>> placed;
};

// A // comment runs to the end of its line, so the writer may have to move a bracket in front of
// it. In the struct case "n: 3 // last field" with the bracket on the next line is expected with
// "n: 3)" on the comment's line. Where the attribute itself is not written because it holds its
// default, the comment gets its own line.
std::vector<CommentCase> comment_cases() {
  return {
      {"after the last attribute",
       "t holder (corner: struct(x: 1, y: 2, n: 3) // kept?\n)",
       {{"// kept?", "corner           : struct(x: 1.0, y: 2.0, n: 3)"}}},
      {"own line before the closing bracket",
       "t holder (count: 5\n// own line\n)",
       {{"// own line", ""}}},
      {"after a middle attribute, comma before it",
       "t holder (count: 5, // after count\n size: 2.5)",
       {{"// after count", "count"}}},
      {"after a middle attribute, comma after it",
       "t holder (count: 5 // after count\n , size: 2.5)",
       {{"// after count", "count"}}},
      {"after the opening bracket",
       "t holder ( // opening\n count: 5, size: 2.5)",
       {{"// opening", "t  holder"}}},
      {"inside a struct spanning lines",
       "t holder (corner: struct(x: 1, // x field\n y: 2,\n n: 3 // last field\n ))",
       {{"// x field", "x: 1.0"}, {"// last field", "n: 3)"}}},
      {"inside a sequence spanning lines",
       "t holder (samples: sequence(1.5, // first element\n 2.5,\n 3.5 // last element\n ))",
       {{"// first element", "1.5"}, {"// last element", "3.5)"}}},
      {"between structs of a sequence",
       "t holder (points: sequence(struct(px: 1, py: 2), // first point\n"
       " struct(px: 3, py: 4) // last point\n ))",
       {{"// first point", "px: 1.0"}, {"// last point", ")"}}},
      {"after references",
       "t holder (count: 5, base: ref(global_frame) // after a reference\n ,\n"
       " feeds: sequence(ref(horn), // horn\n ref(horn2)) // horn2\n)",
       {{"// after a reference", "ref(global_frame)"}, {"// horn", "ref(horn)"}, {"// horn2", "ref(horn2))"}}},
      {"in and after a table",
       "t holder (mesh: table(1 0.5 a // row one\n 2 1.5 b\n ) // after the table\n)",
       {{"// row one", "5.00000E-01  a"}, {"// after the table", ")"}}},
      {"inside a table row",
       "t holder (mesh: table( // first row\n 1 /* mid */ 0.5 a\n 2 1.5 // mid, line end\n b\n 3 2.5 c))",
       {{"// first row", "("}, {"/* mid */", "1"}, {"// mid, line end", "1.50000E+00"}}},
      {"several comments",
       "t holder (count: 5 /* a */ , /* b */ size: 2.5 // c\n// d\n\n/* e\n f */\n)",
       {{"/* a */ /* b */ ", "count"}, {"// c", "size"}, {"// d", ""}, {"/* e", ""}, {"f */", ""}}},
      {"on an attribute holding its default",
       "t holder (count: 5, // on a default\n size: 1.5, label: other)",
       {{"// on a default", "count"}}},
      {"behind a line that follows comment lines",
       "t holder (samples: sequence(1.5, // a comment that makes the text before the line long\n"
       " 2.5, 3.5 // last element\n ) /* block */ )",
       {{"// last element", "2.5,3.5)"}, {"/* block */", ""}}},
      {"only attributes holding their defaults",
       "t holder (count: 2, // on a default\n label: dish // again\n)",
       {{"// on a default", ""}, {"// again", ""}}},
      {"empty attribute list",
       "t holder ( // nothing\n )",
       {{"// nothing", ""}}},
      {"around kept attributes",
       "t holder (colour: 7 // after colour\n , tint: struct(a: 1, // in a kept struct\n b: 2),\n"
       " shade: sequence(1, // in a kept sequence\n 2), spot: ref(frame) // after a kept reference\n)",
       {{"// after colour", "colour"}, {"// in a kept struct", "a: 1"}, {"// in a kept sequence", "sequence(1"},
        {"// after a kept reference", "ref(frame)"}}},
      {"first of the kept attributes, nothing else written",
       "t holder ( // before colour\n colour: 7, pts: sequence(struct(a: 1), // first kept struct\n"
       " struct(a: 2)), grid: table(1 2 // kept row\n 3 4))",
       {{"// before colour", "t  holder"}, {"// first kept struct", "struct(a: 1)"}, {"// kept row", "2"}}},
  };
}

// With an empty beside the comment must be the first thing on its line after blanks. Otherwise
// beside may stand anywhere on the same line, before or after the comment. One matching line is
// enough.
bool line_holds(const Lines& lines, const std::string& comment, const std::string& beside) {
  for (const std::string& line : lines) {
    const std::size_t at = line.find(comment);
    if (at == std::string::npos) continue;
    if (beside.empty() ? line.find_first_not_of(' ') == at : line.find(beside) != std::string::npos)
      return true;
  }
  return false;
}

std::string joined(const Lines& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

TEST_F(RoundTripTest, CommentsInsideTheBracketsAreWrittenBack) {
  for (const CommentCase& c : comment_cases()) {
    SCOPED_TRACE(c.label);
    const std::string source = path_of("comments_in.kob");
    {
      std::ofstream out(source, std::ios::binary | std::ios::trunc);
      out << c.object << "\n";
    }
    object_structure first, second, third;
    std::string name, cls;
    ASSERT_EQ(read_first(source, true, first, name, cls), 0) << messages();
    const Lines written = write_to_file(name, cls, first, "comments_1.kob");
    for (const auto& [comment, beside] : c.placed)
      EXPECT_TRUE(line_holds(written, comment, beside))
          << "\"" << comment << "\" beside \"" << beside << "\" in\n" << joined(written);

    ASSERT_EQ(read_first(path_of("comments_1.kob"), true, second, name, cls), 0) << messages() << joined(written);
    expect_same(first, second);
    const Lines again = write_to_file(name, cls, second, "comments_2.kob");
    // The first write may move comments and change number forms, but its result must be stable:
    // reading it and writing again gives the same bytes. Joined strings let a failure show both
    // files in full.
    EXPECT_EQ(joined(again), joined(written));

    // The text buffer (copies and renames) keeps them too and reads back.
    std::string text;
    object_get_oql(name, cls, second, text);
    for (const auto& [comment, beside] : c.placed)
      EXPECT_NE(text.find(core::trim(comment)), std::string::npos) << comment << " in " << text;
    ASSERT_EQ(read_first(text, false, third, name, cls), 0) << messages() << text;
    expect_same(second, third, false);
    object_delete(first);
    object_delete(second);
    object_delete(third);
  }
}

}  // namespace
}  // namespace vexil::objio
