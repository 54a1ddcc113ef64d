// tests/objio/attribute_checks_test.cpp — the value checks: numbers and expressions,
// texts, units, items and their renaming, structs, sequences and tables.
#include "objio/attribute_checks.hpp"

#include "objio/data/check_support.hpp"

namespace vexil::objio::test {
namespace {

using ValueChecks = CheckTest;

struct ValueCase {
  const char* text;                // the object
  std::vector<std::string> items;  // the attribute items afterwards (empty: not compared)
  std::vector<std::string> lines;  // report lines before the trailer (empty: accepted silently)
};

const std::vector<std::string> kTrailer = {"In object  : a1", "Of class   : antenna"};

void run_cases(CheckTest& t, const std::vector<ValueCase>& cases) {
  for (const auto& c : cases) {
    t.reset_terminal();
    const int status = t.check(c.text, false);
    if (c.lines.empty()) {
      EXPECT_EQ(status, 0) << c.text;
      EXPECT_EQ(t.terminal(), "") << c.text;
    } else {
      std::vector<std::string> lines = c.lines;
      lines.insert(lines.end(), kTrailer.begin(), kTrailer.end());
      EXPECT_EQ(status, 1) << c.text;
      EXPECT_EQ(t.terminal(), block("ERROR:", lines)) << c.text;
    }
    if (!c.items.empty()) {
      EXPECT_EQ(CheckTest::attribute_items(), c.items) << c.text;
    }
  }
}

const std::string q = kQuotedMarker;

TEST_F(ValueChecks, NumbersAndExpressions) {
  const std::string int_msg = "Attribute must be an integer expression without unit!";
  const std::string real_msg = "Attribute must be a legal real expression without unit!";
  run_cases(*this, {
      {"a1 antenna(n: 12)", {"count", "string", "12", "generic_end"}, {}},
      {"a1 antenna(n: -7)", {"count", "string", "-7", "generic_end"}, {}},
      {"a1 antenna(n: 12.0)", {}, {int_msg, "Attribute  : count"}},
      {"a1 antenna(n: 1e3)", {}, {int_msg, "Attribute  : count"}},
      {"a1 antenna(n: 12 mm)", {}, {int_msg, "Attribute  : count"}},
      {"a1 antenna(n: \"2*3\")", {"count", q, "string", "__expression 0 2*3", "generic_end"}, {}},
      {"a1 antenna(scale: 12.0)", {"scale", "string", "12.0", "generic_end"}, {}},
      {"a1 antenna(scale: 1e3)", {"scale", "string", "1e3", "generic_end"}, {}},
      {"a1 antenna(scale: .5)", {"scale", "string", ".5", "generic_end"}, {}},
      {"a1 antenna(scale: 1D-3)", {"scale", "string", "1D-3", "generic_end"}, {}},
      {"a1 antenna(scale: \"2*3\")", {"scale", q, "string", "__expression 0 2*3", "generic_end"}, {}},
      {"a1 antenna(scale: \"Sin( X ) * 2\")", {"scale", q, "string", "__expression 0 sin(x)*2", "generic_end"}, {}},
      // Variable names keep their letter case, so the two spellings are two names.
      {"a1 antenna(scale: \"2 * Ref(Radius) + ref(radius) + REF(Radius)\")",
       {"scale", q, "string", "__expression 2 2*Radius+radius+Radius Radius radius", "generic_end"}, {}},
      {"a1 antenna(scale: \"2*ref()\")", {"scale", q, "string", "2*ref()", "generic_end"}, {real_msg, "Attribute  : scale"}},
      {"a1 antenna(scale: \"2 * ref(x\")", {"scale", q, "string", "2*ref(x", "generic_end"}, {real_msg, "Attribute  : scale"}},
      {"a1 antenna(scale: \"\")", {}, {real_msg, "Attribute  : scale"}},
      {"a1 antenna(scale: 2 mm)", {}, {real_msg, "Attribute  : scale"}},
      {"a1 antenna(scale: ref(x))", {}, {real_msg, "Attribute  : scale"}},
  });
}

TEST_F(ValueChecks, TextsUnitsAndItems) {
  run_cases(*this, {
      {"a1 antenna(label: \"any text\")", {"label", q, "string", "any text", "generic_end"}, {}},
      {"a1 antenna(label: 5 mm)", {}, {"Attribute must be a string!", "Attribute  : label"}},
      {"a1 antenna(label: struct(x: 1))", {}, {"Attribute must be a string!", "Attribute  : label"}},
      {"a1 antenna(fl: 5 mm)", {"focal_length", "string", "5", "mm", "generic_end"}, {}},
      {"a1 antenna(fl: \"2*ref(a)\" mm)", {"focal_length", q, "string", "__expression 1 2*a a", "mm", "generic_end"}, {}},
      {"a1 antenna(band: 2 GHz)", {}, {}},
      {"a1 antenna(fl: 5 Hz)", {}, {"Illegal meassurement unit: Hz", "Attribute  : focal_length"}},
      {"a1 antenna(band: 2 mm)", {}, {"Illegal meassurement unit: mm", "Attribute  : band"}},
      {"a1 antenna(fl: 5)", {}, {"Illegal meassurement unit: generic_end", "Attribute  : focal_length"}},
      {"a1 antenna(fl: \"\" mm)", {}, {"Incorrect real value/expression", "Attribute  : focal_length"}},
      {"a1 antenna(pol: LINEAR)", {"polarisation", "string", "LINEAR", "generic_end"}, {}},
      {"a1 antenna(pol: square)", {}, {"Illegal string >square<", "Attribute  : polarisation"}},
      {"a1 antenna(pol: \"\")", {}, {"Missing string ><", "Attribute  : polarisation"}},
      {"a1 antenna(pol: struct(x: 1))", {}, {"Missing string >struct_begin<", "Attribute  : polarisation"}},
      {"a1 antenna(pol: linear mm)", {}, {"Illegal string >mm<", "Attribute  : polarisation"}},
  });
}

TEST_F(ValueChecks, StructsAndSequences) {
  const std::string one = "                       1";
  run_cases(*this, {
      {"a1 antenna(corner: 5)", {}, {"Attribute must be a STRUCT", "Attribute  : corner"}},
      {"a1 antenna(corner: struct(x: 1 mm))", {},
       {"Attribute must be a legal real expression without unit!", "Attribute  : x", "Error in struct member",
        "Attribute  : corner"}},
      // A single value stands for a one-element sequence.
      {"a1 antenna(points: 4)", {"points", "sequence_begin", one, "string", "4", "generic_end", "sequence_end"}, {}},
      {"a1 antenna(points: \"2*3\")",
       {"points", q, "sequence_begin", one, "string", "__expression 0 2*3", "generic_end", "sequence_end"}, {}},
      {"a1 antenna(arms: struct(span: 2, link: ref(f1)))",
       {"arms", "sequence_begin", one, "struct_begin", "span", "string", "2", "generic_end", "link", "reference",
        "f1", "generic_end", "struct_end", "sequence_end"},
       {}},
      {"a1 antenna(points: sequence())", {"points", "sequence_begin", "                       0", "sequence_end"}, {}},
      {"a1 antenna(points: sequence(1, x, 3))", {}, {}},
      {"a1 antenna(points: sequence(1, 2 mm, 3))", {},
       {"Attribute must be a legal real expression without unit!", "Error in sequence element no.   2",
        "Attribute  : points"}},
      {"a1 antenna(points: 2 mm)", {},
       {"Attribute must be a legal real expression without unit!", "Error in sequence element no.   1",
        "Attribute  : points"}},
      // Inside a sequence a missing field is an error; at the object level only the
      // required-value report would name it.
      {"a1 antenna(arms: sequence(struct(span: 1), struct(link: ref(f1))))", {},
       {"Value required for member span", "Error in struct member", "Error in sequence element no.   2",
        "Attribute  : arms"}},
      {"a1 antenna(corner: struct(x: 1))", {}, {}},
  });
}

TEST_F(ValueChecks, Tables) {
  const std::string row_col = "Expecting number but string found in table row ";
  run_cases(*this, {
      {"a1 antenna(mesh: table(1, 2, 3, 4))", {}, {}},
      {"a1 antenna(mesh: table())", {}, {}},
      {"a1 antenna(grid: table(1, 2.5, \"x y\", \"2*ref(v)\", 1, a))",
       {"grid", "table_begin", "                       6", "1", "2.5", q, "x y", q, "__expression 1 2*v v", "1", "a",
        "table_end"},
       {}},
      {"a1 antenna(mesh: table(1, 2, 3))", {}, {"Incorrect number of elements in table!", "Attribute  : mesh"}},
      {"a1 antenna(grid: table(1, 2, 3, 1.5, 2, 3))", {}, {row_col + "2, col 1", "Attribute  : grid"}},
      {"a1 antenna(mesh: table(1, \"ref(\"))", {}, {row_col + "1, col 2", "Attribute  : mesh"}},
      {"a1 antenna(mesh: 5)", {}, {"Missing string >string<", "Attribute  : mesh"}},
  });
}

TEST_F(ValueChecks, TableCellsAcrossInputLines) {
  ASSERT_EQ(oql_subset_parser(std::string(VEXIL_TEST_DATA) + "/objio/data/check_table_lines.kob", "", "file"), 0);
  std::string item, cls;
  int rs = 0;
  oql_next_item2(item, rs);
  oql_next_item2(cls, rs);
  EXPECT_EQ(oscheck_obj_constr("g1", cls, false, 'O'), 0);
  EXPECT_EQ(terminal(), "");
  const std::vector<std::string> expected = {
      "grid", "table_begin", "                       9", "1", "2.5", "a", kNewLineItem, "2", q,
      "__expression 0 3*4", q, "b c", kNewLineItem, "3", "1e2", "d", "table_end",
      "mesh", "table_begin", "                       4", "1", "2", kNewLineItem, "3", "4", "table_end"};
  EXPECT_EQ(attribute_items(), expected);
}

TEST_F(ValueChecks, TableRowCount) {
  EXPECT_EQ(check("s1 sheet(cells: table(1, a, 2, b, 3, c), parts: sequence(struct(width: 1)))"), 0);
  EXPECT_EQ(terminal(), "");
  EXPECT_EQ(check("s1 sheet(cells: table(1, a, 2, b), parts: sequence(struct(width: 1)))"), 1);
  EXPECT_NE(terminal().find("Incorrect number of rows in table!"), std::string::npos);
}

// Obsolete item values are renamed inside the struct that names them, and only there.
TEST_F(ValueChecks, RenamedItemValuesStayInsideTheirStruct) {
  EXPECT_EQ(check("r1 tabulated_rim_xy(polar_origin: struct(status: ON, x: 1), status: on)", false), 0);
  EXPECT_EQ(terminal(),
            " WARNING: Use new designation >user_defined<\n"
            " instead of old designation >on<\n"
            " for item attribute >status<\n"
            " in objects of class >tabulated_rim_xy<\n \n");
  const std::vector<std::string> items = {
      "polar_origin", "struct_begin", "status", "string", "user_defined", "generic_end",
      "x", "string", "1", "generic_end", "struct_end", "status", "string", "on", "generic_end"};
  EXPECT_EQ(attribute_items(), items);

  // The next object of the class keeps its values as written.
  reset_terminal();
  EXPECT_EQ(check("r2 tabulated_rim_xy(status: off)", false), 0);
  EXPECT_EQ(terminal(), "");
  EXPECT_EQ(attribute_items(), (std::vector<std::string>{"status", "string", "off", "generic_end"}));

  // A new name is only lower-cased.
  EXPECT_EQ(check("r3 tabulated_rim_xy(polar_origin: struct(status: AUTOMATIC))", false), 0);
  EXPECT_EQ(terminal(), "");
  EXPECT_EQ(attribute_items()[4], "automatic");

  // In any struct of a multi_reflector_gtd object; its own "method" stays as written.
  EXPECT_EQ(check("m1 multi_reflector_gtd(rays: struct(method: GTD), method: go)", false), 0);
  EXPECT_EQ(attribute_items(),
            (std::vector<std::string>{"rays", "struct_begin", "method", "string", "diffraction", "generic_end",
                                      "struct_end", "method", "string", "go", "generic_end"}));
  EXPECT_NE(terminal().find("Use new designation >diffraction<"), std::string::npos);
}

TEST_F(ValueChecks, RenamingWarningWaitsForAnOpenBlock) {
  EXPECT_EQ(check("m1 multi_reflector_gtd(method: \"\", rays: struct(method: go))", false), 1);
  EXPECT_EQ(terminal(), block("ERROR:", {"Missing string ><", "Attribute  : method", "In object  : m1",
                                         "Of class   : multi_reflector_gtd"}));
  reset_terminal();
  EXPECT_EQ(check("a1 antenna(frame: ref())", false), 0);  // the warning opens a block
  reset_terminal();
  EXPECT_EQ(check("m1 multi_reflector_gtd(rays: struct(method: go))", false), 0);
  EXPECT_EQ(terminal().rfind(" WARNING: Use new designation >reflection<", 0), 0u);
}

}  // namespace
}  // namespace vexil::objio::test
