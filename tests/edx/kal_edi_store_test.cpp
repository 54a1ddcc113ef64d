// Typed EDI variable writers (shapes, domain names, classes, components,
// values, refusals) and the reads of a rank-1 double variable and of the first
// variable of a class.
#include "edx/kal_edi_store.hpp"

#include "EDI/File.hpp"
#include "EDI/flat_support.hpp"
#include "edx_support.hpp"
#include "numlib/temporary_storage.hpp"

namespace {
using namespace vexil::edx;
using edi_test::OpenFile;

class KalEdiStore : public OpenFile {
 protected:
  int vars() {
    int count = 0, cut = 0, lens[1];
    char names[8];
    edi_var_list(&d_, &count, names, lens, &cut, 8);
    return count;
  }
  std::vector<std::string> domains(const std::string& name) {
    int rank = 8, sizes[8], n = 8, lens[8], cut = 0;
    std::string slots(8 * 64, ' ');
    if (edi_var_query_domains(&d_, name.data(), &rank, sizes, &n, slots.data(), lens, &cut,
                              static_cast<int>(name.size()), 64) < 0)
      return {"(error)"};
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(slots.substr(static_cast<std::size_t>(i) * 64, static_cast<std::size_t>(lens[i])));
    return out;
  }
  std::string cls(const std::string& name) {
    char c[200];
    int len = 0;
    if (edi_var_query_class(&d_, name.data(), c, &len, static_cast<int>(name.size()), 200) != 0) return "(error)";
    return std::string(c, static_cast<std::size_t>(len));
  }
  std::vector<std::string> components(const std::string& name, std::vector<int>* types = nullptr) {
    int count = 8, lens[8], cut = 0, ids[8];
    std::string slots(8 * 64, ' ');
    if (edi_var_query_components(&d_, name.data(), &count, slots.data(), lens, &cut, ids,
                                 static_cast<int>(name.size()), 64) < 0)
      return {"(error)"};
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
      out.push_back(slots.substr(static_cast<std::size_t>(i) * 64, static_cast<std::size_t>(lens[i])));
      if (types) types->push_back(ids[i]);
    }
    return out;
  }
};

TEST_F(KalEdiStore, OneDimensionalDomainNames) {
  const double v[3] = {1, 2, 3};
  struct Row { std::string name; OptText text; OptObj obj; int status; std::vector<std::string> domains; } rows[] = {
      {"one_char", std::string("f"), {}, 0, {}},
      {"two_chars", std::string("fr  "), {}, 0, {"fr"}},
      {"blank", std::string("   "), {}, 0, {}},
      {"text_over_object", std::string("given"), 999, 0, {"given"}},
      {"no_object", {}, 999, -1, {}},
  };
  for (const Row& r : rows) {
    int status = 9;
    kal_edi_store_real_1d_array(d_, r.name, 2, v, 3, status, r.text, r.obj);
    EXPECT_EQ(status, r.status) << r.name;
    if (r.status == 0) {
      EXPECT_EQ(domains(r.name), r.domains) << r.name;
      EXPECT_EQ(cls(r.name), "Frequency");
    }
  }
  EXPECT_EQ(vars(), 4);  // the unknown object wrote nothing
  std::vector<double> back;
  int n = 0, status = 9;
  kal_edi_get_real_1d_array(d_, "two_chars", n, back, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(back, (std::vector<double>{1, 2, 3}));
}

TEST_F(KalEdiStore, MultiDimensionalArrays) {
  const cplx c[6] = {{1, -1}, {2, -2}, {3, -3}, {4, -4}, {5, -5}, {6, -6}};
  int status = 9;
  kal_edi_store_complex_2d_array(d_, "c2", 3, c, 2, 3, " ", "theta", status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(domains("c2"), (std::vector<std::string>{"", "theta"}));  // blank first domain kept empty
  double back[12];
  const int one = 1, rank = 2, first[2] = {1, 1}, count[2] = {2, 3};
  ASSERT_EQ(edi_var_get_dcomplexes(&d_, "c2", &one, &rank, first, count, back, 2), 0);
  for (int i = 0; i < 6; ++i) {  // column-major, first index fastest
    EXPECT_EQ(back[2 * i], i + 1.0);
    EXPECT_EQ(back[2 * i + 1], -(i + 1.0));
  }
  kal_edi_store_complex_2d_array(d_, "c2x", 3, c, 2, 3, "a", "b", status);
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(domains("c2x").empty());  // one-character names alone are not stored
  const double r[24] = {};
  kal_edi_store_real_3d_array(d_, "r3", 4, r, 2, 3, 4, "aa", "bb", "cc", status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(domains("r3"), (std::vector<std::string>{"aa", "bb", "cc"}));
  const cplx c4[16] = {};
  kal_edi_store_complex_4d_array(d_, "c4", 5, c4, 2, 2, 2, 2, "", "", "", "", status);
  EXPECT_EQ(status, 0);
  const int ints[4] = {7, 8, 9, 10};
  kal_edi_store_integer_2d_array(d_, "i2", 6, ints, 2, 2, "", "", status);
  EXPECT_EQ(status, 0);
  std::vector<int> types;
  components("i2", &types);
  EXPECT_EQ(types, std::vector<int>{5});
}

TEST_F(KalEdiStore, RefusalsWriteNothing) {
  const double v[2] = {1, 2};
  const std::vector<std::string> refs(13, "r");
  int st[6];
  kal_edi_store_real_1d_array(d_, "a", 0, v, 2, st[0]);
  kal_edi_store_real_1d_array(d_, "a", 42, v, 2, st[1]);
  kal_edi_store_real_1d_array(d_, std::string(132, 'n'), 2, v, 2, st[2]);
  kal_edi_store_real_1d_array(d_, "a", 2, v, 0, st[3]);
  kal_edi_store_container(d_, "a", 2, refs, 13, st[4]);
  kal_edi_store_simple_doubles(d_, "a", 2, 0, {}, {}, st[5]);
  for (int s : st) EXPECT_EQ(s, -1);
  EXPECT_EQ(vars(), 0);
  int status = 9;
  kal_edi_store_real_1d_array(d_, std::string(131, 'n'), 2, v, 2, status);
  EXPECT_EQ(status, 0);  // 131 characters is the longest name taken
}

TEST_F(KalEdiStore, IntegerRangeAndTheScratchArray) {
  int status = 9;
  kal_edi_store_integer_range(d_, "range", 4, 5, 7, status);
  ASSERT_EQ(status, 0);
  int back[3];
  const int one = 1, three = 3;
  ASSERT_EQ(edi_var_get_ints(&d_, "range", &one, &one, &one, &three, back, 5), 0);
  EXPECT_EQ(std::vector<int>(back, back + 3), (std::vector<int>{5, 6, 7}));
  EXPECT_FALSE(vexil::numlib::integer_locked);
  kal_edi_store_integer_range(d_, "range", 4, 7, 6, status);  // last below first
  EXPECT_EQ(status, -1);
  // A folder of that name makes the shape step fail; the scratch array stays free.
  ASSERT_NE(EDI::FolderEntry::do_create<EDI::Folder>(EDI::flat::folder_of(d_), "dir"), nullptr);
  kal_edi_store_integer_range(d_, "dir", 4, 1, 2, status);
  EXPECT_EQ(status, -5);
  EXPECT_FALSE(vexil::numlib::integer_locked);
}

TEST_F(KalEdiStore, ScalarsContainersAndStrings) {
  int status = 9;
  kal_edi_create_matrix(d_, "scalar", 29, 0, {}, 8, {}, status);
  ASSERT_EQ(status, 0);
  std::vector<int> types;
  EXPECT_EQ(components("scalar", &types), std::vector<std::string>{""});
  EXPECT_EQ(types, std::vector<int>{8});
  EXPECT_TRUE(domains("scalar").empty());
  kal_edi_create_matrix(d_, "matrix", 29, 2, {3, 4}, 10, {"rows", "cols", "extra"}, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(domains("matrix"), (std::vector<std::string>{"rows", "cols"}));

  kal_edi_store_composite_2d_2i(d_, "comp", 21, 2, 1.5, 22, 2.5, 23, 3, 24, 4, status);
  ASSERT_EQ(status, 0);
  types.clear();
  EXPECT_EQ(components("comp", &types),
            (std::vector<std::string>{"Frequency", "Phi", "PolComponent", "PeakDirectivity"}));
  EXPECT_EQ(types, (std::vector<int>{8, 8, 5, 5}));

  kal_edi_store_simple_doubles(d_, "simple", 32, 2, {33, 36}, {0.25, 0.75}, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(components("simple"), (std::vector<std::string>{"Radiated", "Efficiency"}));

  kal_edi_store_container(d_, "field", 29, {"freq  ", "scan"}, 2, status);
  ASSERT_EQ(status, 0);
  char value[64];
  int len = 0;
  ASSERT_EQ(edi_var_query_attr(&d_, "field", "TimeDependency", value, &len, 5, 14, 64), 0);
  EXPECT_EQ(std::string(value, static_cast<std::size_t>(len)), "+j \\omega t");

  kal_edi_store_strings(d_, "texts", 23, {"x1  ", "x2", "longer text "}, 3, status);
  ASSERT_EQ(status, 0);

  const std::string doc = [&] {
    EDI::flat::file_of(d_)->modified = true;
    int d2 = d_;
    EXPECT_EQ(edi_file_close(&d2), 0);
    EXPECT_EQ(edi_test::open(d_, "unused.edi", "new"), 0);  // closed unwritten by the fixture
    return edi_test::read_bytes("v.edi");
  }();
  EXPECT_EQ(edi_test::expat_check(doc), "");
  EXPECT_EQ(doc, edx_test::golden("writers.edi"));
}

TEST_F(KalEdiStore, RealReads) {
  int status = 9;
  const double v[3] = {0.5, 1.5, 2.5};
  kal_edi_store_real_1d_array(d_, "d", 2, v, 3, status);
  const int ints[3] = {1, 2, 3};
  kal_edi_store_integer_1d_array(d_, "i", 2, ints, 3, status);
  kal_edi_store_real_2d_array(d_, "m", 2, v, 3, 1, "", "", status);
  kal_edi_create_matrix(d_, "s", 2, 0, {}, 8, {}, status);
  struct Row { std::string name; int status, n; std::size_t size; } rows[] = {
      {"d", 0, 3, 3}, {"i", 4, 3, 3}, {"m", 1, -1, 9}, {"missing", -10, -1, 9}, {"s", 2, 0, 9}};
  for (const Row& r : rows) {
    int n = -1;
    std::vector<double> out(9, 7.0);
    kal_edi_get_real_1d_array(d_, r.name, n, out, status);
    EXPECT_EQ(status, r.status) << r.name;
    EXPECT_EQ(n, r.n) << r.name;
    EXPECT_EQ(out.size(), r.size) << r.name;
  }
}

TEST_F(KalEdiStore, FindVariableByWholeClassName) {
  auto put = [&](const std::string& name, const std::string& c) {
    const int rank = 0;
    ASSERT_EQ(edi_var_put(&d_, name.data(), &rank, nullptr, static_cast<int>(name.size())), 0);
    ASSERT_EQ(edi_var_put_class(&d_, name.data(), c.data(), static_cast<int>(name.size()), static_cast<int>(c.size())), 0);
  };
  put("a_empty", "");
  put("b_short", "ReflectionCoefficient");
  put("c_long", "ReflectionCoefficient:Modules");
  put("d_freq", "frequency");
  put("e_freq", "FREQUENCY");
  struct Row { int cls; int status; std::string name; } rows[] = {
      {2, 0, "d_freq"}, {18, 0, "c_long"}, {3, 0, "b_short"}, {34, -1, ""}, {1, -1, ""}, {0, -1, ""}};
  for (const Row& r : rows) {
    std::string name = "untouched";
    int status = 9;
    kal_edi_find_variable_from_class(d_, r.cls, name, status);
    EXPECT_EQ(status, r.status) << r.cls;
    EXPECT_EQ(name, r.status == 0 ? r.name : "untouched") << r.cls;
  }
  for (int i = 5; i < 160; ++i) put("v" + std::to_string(1000 + i), "Generic");
  std::string name;
  int status = 9;
  kal_edi_find_variable_from_class(d_, 29, name, status);  // 160 variables are searched
  EXPECT_EQ(status, 0);
  EXPECT_EQ(name, "v1005");
  put("w", "Generic");
  kal_edi_find_variable_from_class(d_, 29, name, status);
  EXPECT_EQ(status, 1);  // 161 are too many
}

}  // namespace
