// Name makers, the class-variable writer (attributes and components from the
// class and its ancestors) and the typed EDX variable writers.
#include "edx/edx_var_writers.hpp"

#include "EDI/File.hpp"
#include "EDI/flat_support.hpp"
#include "core/cps.hpp"
#include "edx/edx_classes.hpp"
#include "edx/edx_errors.hpp"
#include "edx_support.hpp"

namespace {
using namespace vexil::edx;

class EdxVarWriters : public edi_test::OpenFile {
 protected:
  void SetUp() override {
    OpenFile::SetUp();
    ASSERT_EQ(edx_load_classes(), 0);
    edivarutilerrbufreset();
  }
  std::string last_error() { return vexil::core::trim_right(edx_error_msg_get()); }
  std::vector<double> doubles(const std::string& name, int c, int n) {
    std::vector<double> v(static_cast<std::size_t>(n));
    const int one = 1;
    EXPECT_EQ(edi_var_get_doubles(&d_, name.data(), &c, &one, &one, &n, v.data(), static_cast<int>(name.size())), 0);
    return v;
  }
  std::vector<std::string> component_names(const std::string& name) {
    int count = 8, lens[8], cut = 0, ids[8];
    std::string slots(8 * 64, ' ');
    edi_var_query_components(&d_, name.data(), &count, slots.data(), lens, &cut, ids, static_cast<int>(name.size()), 64);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(slots.substr(static_cast<std::size_t>(i) * 64, static_cast<std::size_t>(lens[i])));
    return out;
  }
};

TEST_F(EdxVarWriters, UniqueNamesCountOnFromTheProposedName) {
  struct Row { std::string proposed; int code; std::vector<std::string> names; } rows[] = {
      {"", 12, {"Theta", "Var01_Theta", "Var02_Theta"}},
      {"F1", 28, {"F1_ScanRange_2D", "F101_ScanRange_2D", "F102_ScanRange_2D"}},
      {"C12", 86, {"C12_E", "C1201_E"}},
      {"B", 41, {"B_BeamPointing"}},
  };
  for (const Row& r : rows)
    for (const std::string& expected : r.names) {
      std::string name;
      ASSERT_EQ(edx_class_var_put_basic(d_, r.proposed, r.code, 0, {}, name), 0);
      EXPECT_EQ(name, expected);
    }
  // Counters 10 and 99 in two digits; the hundredth numbered name does not exist.
  std::string name = "Var09_Theta";
  EXPECT_EQ(ediutilvarmakename("", "Theta", name, true), 0);
  EXPECT_EQ(name, "Var10_Theta");
  name = "Var98_Theta";
  EXPECT_EQ(ediutilvarmakename("", "Theta", name, true), 0);
  EXPECT_EQ(name, "Var99_Theta");
  EXPECT_EQ(ediutilvarmakename("", "Theta", name, true), -1);
  EXPECT_EQ(name, "Var99_Theta");
}

TEST_F(EdxVarWriters, TheHundredAndFirstNameEnds) {
  std::string name;
  for (int i = 0; i < 100; ++i) ASSERT_EQ(edx_class_var_put_basic(d_, "", 12, 0, {}, name), 0) << i;
  EXPECT_EQ(name, "Var99_Theta");
  EXPECT_EQ(edx_class_var_put_basic(d_, "", 12, 0, {}, name), -1);
  EXPECT_EQ(last_error(), "No free numbered name for Var_Theta");
}

TEST_F(EdxVarWriters, NameLengthsAndIllegalNames) {
  std::string name;
  EXPECT_EQ(ediutilvarmakename(std::string(100, 'p'), "ScanRange:ThetaPhi", name), 0);
  EXPECT_EQ(name.size(), 113u);
  std::string kept = "kept";
  EXPECT_EQ(ediutilvarmakename(std::string(125, 'p'), "ScanRange:ThetaPhi", kept), -2);
  EXPECT_EQ(kept, "kept");
  EXPECT_EQ(last_error(), "Varaible name too long!");
  EXPECT_EQ(ediutilvarmakename("", "ScanRange", name), -1);  // no default name
  EXPECT_EQ(last_error(), "Illegal varaible name proposed for data set");
  name = "x";
  EXPECT_EQ(ediutilvarmakename("P", "Theta", name, true), -1);  // current name too short
  EXPECT_EQ(last_error(), "Illegal varaible name proposed for data set P");
  name = "whatever";
  EXPECT_EQ(edx_class_var_put_basic(d_, "", 58, 0, {}, name), -1);  // 58 is no class
  EXPECT_EQ(last_error(), "Can't create whatever in EDI file");
  // The older form: counter from the last two digits, colons made underscores.
  name = "";
  EXPECT_EQ(ediutilvarmakenameoriginal("F1", "ScanRange:ThetaPhi", name), 0);
  EXPECT_EQ(name, "F1_ScanRange_ThetaPhi");
  EXPECT_EQ(ediutilvarmakenameoriginal("F1", "ScanRange:ThetaPhi", name, true), 0);
  EXPECT_EQ(name, "F1_ScanRange_ThetaPhi01");
  EXPECT_EQ(ediutilvarmakenameoriginal("F1", "ScanRange:ThetaPhi", name, true), 0);
  EXPECT_EQ(name, "F1_ScanRange_ThetaPhi02");
}

TEST_F(EdxVarWriters, AncestorsFirst) {
  std::vector<std::pair<int, int>> attributes;
  std::vector<EdxComponentDecl> components;
  edx_class_var_put_basic_ac(85, attributes, components);
  EXPECT_EQ(attributes, (std::vector<std::pair<int, int>>{{77, 82}, {79, 80}, {81, 4}}));
  EXPECT_TRUE(components.empty());
  edx_class_var_put_basic_ac(86, attributes, components);  // FieldComponents' array component
  ASSERT_EQ(components.size(), 1u);
  EXPECT_EQ(components[0].type_id, 10);
  EXPECT_EQ(attributes.size(), 3u);
  std::vector<std::pair<int, int>> none;
  std::vector<EdxComponentDecl> own;
  edx_class_var_put_basic_ac(97, none, own);  // not a registered sub-class of "Field"
  EXPECT_TRUE(none.empty());
  ASSERT_EQ(own.size(), 1u);
  own.clear();
  edx_class_var_put_basic_ac(67, none, own);
  ASSERT_EQ(own.size(), 4u);
  EXPECT_EQ(own[0].required, 0);
}

TEST_F(EdxVarWriters, TypedWriters) {
  std::string name;
  ASSERT_EQ(edx_var_put_double_range(d_, "A", 12, 3, 0, 90, name), 0);
  EXPECT_EQ(doubles(name, 1, 3), (std::vector<double>{0, 45, 90}));
  ASSERT_EQ(edx_var_put_double_range(d_, "B", 12, 1, 7.5, 90, name), 0);
  EXPECT_EQ(doubles(name, 1, 1), std::vector<double>{7.5});
  EXPECT_EQ(edx_var_put_double_range(d_, "C", 12, 0, 0, 90, name), -1);
  EXPECT_EQ(last_error(), "Illegal data for new double vector of class Theta");
  int rank = 1, size = 0;
  EXPECT_EQ(edi_var_query(&d_, "C_Theta", &rank, &size, 7), -10);  // nothing created

  ASSERT_EQ(edx_var_put_double_vectors(d_, "", 41, 2, 1, {0, 0}, name), 0);
  EXPECT_EQ(name, "BeamPointing");
  EXPECT_EQ(component_names(name), (std::vector<std::string>{"Theta", "Phi"}));
  EXPECT_EQ(doubles(name, 2, 1), std::vector<double>{0});

  ASSERT_EQ(edx_var_put_string_vector(d_, "L", 53, name, 2), 0);
  char texts[3 * 8];
  int lens[3], cut = 0;
  const int one = 1, two = 2, three = 3;
  ASSERT_EQ(edi_var_get_strings(&d_, name.data(), &one, &one, &one, &two, texts, lens, &cut,
                                static_cast<int>(name.size()), 8), 0);
  EXPECT_EQ(std::string(texts, 2) + std::string(texts + 8, 2), "x1x2");
  ASSERT_EQ(edx_var_put_string_vector(d_, "M", 53, name), 0);
  ASSERT_EQ(edi_var_get_strings(&d_, name.data(), &one, &one, &one, &three, texts, lens, &cut,
                                static_cast<int>(name.size()), 8), 0);
  EXPECT_EQ(std::string(texts + 16, static_cast<std::size_t>(lens[2])), "r");
  EXPECT_EQ(edx_var_put_string_vector(d_, "N", 53, name, 4), -1);  // beyond the fixed values
  EXPECT_EQ(last_error(), "Illegal data for new string vector of class ProjectionComponents:Ludwig3");
  EXPECT_EQ(edx_var_put_string_vector(d_, "N", 49, name, 2), -1);
  EXPECT_EQ(last_error(), "Missing data for new string vector of class ProjectionComponents");
  const std::vector<std::string> given = {"a", "b"};
  // "ProjectionComponents" has no default variable name: the proposed name and "_".
  EXPECT_EQ(edx_var_put_string_vector(d_, "NP", 49, name, 3, 2, 2, &given), 0) << last_error();
  EXPECT_EQ(name, "NP_");
  EXPECT_EQ(edx_var_put_string_vector(d_, "OP", 49, name, 3, 2, 3, &given), -1);
  EXPECT_EQ(last_error(), "Illegal data for new string vector of class ProjectionComponents");

  // A box beyond the size is refused before anything is created.
  EXPECT_EQ(edx_var_put_dcomplex_array(d_, "Z", 97, 2, {2, 2}, {2, 1}, {2, 1}, {{1, 1}, {2, 2}}, name), -1);
  EXPECT_EQ(last_error(), "Illegal data for new dcomplex 5d array of class Field:RadiationPattern");
  ASSERT_EQ(edx_var_put_dcomplex_array(d_, "Z", 97, 2, {2, 2}, {1, 1}, {2, 1}, {{3, -4}}, name), 0);
  double back[8];
  const int r2 = 2, f2[2] = {1, 1}, c2[2] = {2, 2};
  ASSERT_EQ(edi_var_get_dcomplexes(&d_, name.data(), &one, &r2, f2, c2, back, static_cast<int>(name.size())), 0);
  EXPECT_EQ(back[2], 3);  // element (2, 1)
  EXPECT_EQ(back[3], -4);

  ASSERT_EQ(edx_var_put_double_vector(d_, "V", 12, 4, 2, 3, {5, 6}, name), 0);
  EXPECT_EQ(doubles(name, 1, 4)[3], 6);
  EXPECT_EQ(edx_var_put_dcomplex_vector(d_, "W", 23, 2, 2, 2, {{1, 1}, {1, 1}}, name), -1);
  EXPECT_EQ(last_error(), "Illegal data for new dcomplex vector of class Kx");
}

TEST_F(EdxVarWriters, Updates) {
  std::string name;
  ASSERT_EQ(edx_var_put_double_range(d_, "U", 12, 4, 0, 3, name), 0);
  EXPECT_EQ(edx_var_update_double_vector(d_, 2, 2, {10, 20}, name), 0);
  EXPECT_EQ(doubles(name, 1, 4), (std::vector<double>{0, 10, 20, 3}));
  struct Row { std::string name; int count, first; std::string error; } rows[] = {
      {"U_Theta", 2, 4, "EDI variableU_Theta wrong size!"},
      {"T1", 1, 1, "EDI variableT1 wrong size!"},
      {"S1", 1, 1, "EDI variableS1 wrong type!"},
      {"missing", 1, 1, "EDI variablemissing not found!"},
      {"U_Theta", 0, 1, "Illegal data for update of U_Theta"},
  };
  const int r2 = 2, sizes[2] = {2, 2};
  ASSERT_EQ(edi_var_put(&d_, "T1", &r2, sizes, 2), 0);
  ASSERT_EQ(edx_var_put_string_vector(d_, "S", 53, name), 0);
  ASSERT_EQ(edi_var_rename(&d_, name.data(), "S1", static_cast<int>(name.size()), 2), 0);
  for (const Row& r : rows) {
    EXPECT_EQ(edx_var_update_double_vector(d_, r.count, r.first, {1, 2}, r.name), -1) << r.name;
    EXPECT_EQ(last_error(), r.error);
  }
}

}  // namespace
