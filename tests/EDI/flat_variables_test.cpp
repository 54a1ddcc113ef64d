// Flat interface for variables, shapes and domains: caller order against
// library order, domain name lists, listings, removal, size checks, domain
// insertion and removal, index insertion, and the checks of caller counts.
#include <gtest/gtest.h>

#include <cstring>

#include "EDI/File.hpp"
#include "EDI/flat_support.hpp"
#include "edi_support.hpp"

namespace edi_test {
namespace {

// Reaches past the flat calls to the library's own object, to check the stored order. The result
// is null both for an unknown name and for an entry of another kind, such as a folder, so tests
// also use it to check absence.
EDI::Variable* model(int d, const std::string& name) {
  return dynamic_cast<EDI::Variable*>(EDI::flat::file_of(d)->find(name));
}

// room goes in as the number of sizes the caller can take, and the variable's full rank comes back
// through rank_out. The returned vector is cut to the smaller of the two: room 1 on rank 2 gives
// one size.
std::vector<int> query(int d, const std::string& name, int room, int* rank_out, int* result) {
  int rank = room;
  // One element more than the room keeps the vector from being empty when room is 0, and a
  // negative room counts as 0.
  std::vector<int> sizes(static_cast<std::size_t>(std::max(room, 0)) + 1, -1);
  *result = edi_var_query(&d, name.data(), &rank, sizes.data(), static_cast<int>(name.size()));
  *rank_out = rank;
  sizes.resize(static_cast<std::size_t>(std::max(0, std::min(room, rank))));
  return sizes;
}

// Offers room for 8 names in slots of 16. The count may exceed the variable's rank, since a
// variable can carry more names than dimensions.
std::vector<std::string> query_domains(int d, const std::string& name, int* count, int* result) {
  int rank = 8, n = 8, cut = -1;
  int sizes[8];
  char names[8 * 16];
  int lens[8];
  *result = edi_var_query_domains(&d, name.data(), &rank, sizes, &n, names, lens, &cut, static_cast<int>(name.size()), 16);
  *count = n;
  std::vector<std::string> out;
  for (int i = 0; i < std::min(n, 8); ++i) out.push_back(std::string(names + i * 16, static_cast<std::size_t>(lens[i])));
  return out;
}

class FlatVariables : public OpenFile {
 protected:
  // Variable of caller sizes (3, 4) with value 10 i + j at caller (i, j).
  void grid(const std::string& name, std::vector<std::string> domains = {}) {
    // The domain names are optional; the values are written the same way in both cases.
    if (domains.empty()) ASSERT_EQ(var_put(d_, name, {3, 4}), 0);
    else ASSERT_EQ(put_domains(d_, name, {3, 4}, domains), 0);
    ASSERT_EQ(put_components(d_, name, {"v"}, {8}), 0);
    std::vector<double> v;
    // The first caller index runs fastest, as set_doubles expects: 11, 21, 31, 12 and so on up to
    // 34.
    for (int j = 1; j <= 4; ++j)
      for (int i = 1; i <= 3; ++i) v.push_back(10 * i + j);
    ASSERT_EQ(set_doubles(d_, name, 1, {1, 1}, {3, 4}, v), 0);
  }
};

TEST_F(FlatVariables, CallerOrderAndQueries) {
  ASSERT_EQ(var_put(d_, "a", {3, 4}), 0);
  // The library keeps the sizes in reverse: caller (3, 4) is stored as {4, 3}.
  EXPECT_EQ(model(d_, "a")->sizes, (std::vector<std::uint64_t>{4, 3}));
  int rank = 0, result = 0;
  EXPECT_EQ(query(d_, "a", 2, &rank, &result), (std::vector<int>{3, 4}));
  EXPECT_EQ(rank, 2);
  EXPECT_EQ(result, 0);
  // With room for one size the call returns 1 and delivers 4, the caller's last size and the first
  // one in library order.
  EXPECT_EQ(query(d_, "a", 1, &rank, &result), (std::vector<int>{4}));
  EXPECT_EQ(result, 1);
  int r1 = 1, s[2] = {0, 0}, ds[2] = {0, 0};
  // Even with result -12 the call reports the full rank 2 and fills the one size there is room
  // for.
  EXPECT_EQ(edi_var_check_sizes(&d_, "a", &r1, s, ds, 1), -12);  // no domain names
  EXPECT_EQ(r1, 2);
  EXPECT_EQ(s[0], 3);
  query(d_, "nope", 2, &rank, &result);
  EXPECT_EQ(result, -10);

  ASSERT_EQ(var_put(d_, "scalar", {}), 0);
  EXPECT_EQ(query(d_, "scalar", 0, &rank, &result), std::vector<int>{});
  EXPECT_EQ(rank, 0);
  EXPECT_EQ(result, 0);
  // Reuse keeps class and values; reshaping follows the library rules.
  ASSERT_EQ(edi_var_put_class(&d_, "a", "K", 1, 1), 0);
  // Putting an existing name changes the shape in place; the class set just before must survive.
  ASSERT_EQ(var_put(d_, "a", {3, 5}), 0);
  EXPECT_EQ(model(d_, "a")->class_name, "K");
  EXPECT_EQ(model(d_, "a")->sizes, (std::vector<std::uint64_t>{5, 3}));
}

TEST_F(FlatVariables, CallerCountsAreCheckedFirst) {
  // Made through the library directly, so that the name "sub" is taken by an entry that is not a
  // variable.
  EDI::Folder* sub = EDI::FolderEntry::do_create<EDI::Folder>(EDI::flat::file_of(d_), "sub");
  ASSERT_NE(sub, nullptr);
  // In "overflow" each size is valid by itself, but the product is 2 to the power 80, beyond 64
  // bits. A put on the folder's name gives -5, a different result from the size errors.
  struct Row { std::string name; std::vector<int> sizes; int status; } rows[] = {
      {"zero", {3, 0}, -32}, {"negative", {-1}, -32}, {"overflow", {65536, 65536, 65536, 65536, 65536}, -32},
      {"sub", {2}, -5}};
  for (const Row& r : rows) {
    EXPECT_EQ(var_put(d_, r.name, r.sizes), r.status) << r.name;
    // A refused put must not leave a half-made entry behind; just the folder made above is
    // present.
    EXPECT_EQ(r.name == "sub" ? 1u : 0u, EDI::flat::file_of(d_)->entries.count(r.name)) << r.name;
  }
  const int neg = -1;
  // The negative rank has to be refused before the sizes are looked at, because the pointer is
  // null.
  EXPECT_EQ(edi_var_put(&d_, "n", &neg, nullptr, 1), -32);
  const int bad = 77 << 20;
  int two[2] = {2, 2};
  const int r2 = 2;
  EXPECT_EQ(edi_var_put(&bad, "n", &r2, two, 1), -6);
  EXPECT_EQ(EDI::flat::file_of(d_)->entries.count("n"), 0u);
  ASSERT_EQ(var_put(d_, "q", {2}), 0);
  int room = -1, sizes[1];
  EXPECT_EQ(edi_var_query(&d_, "q", &room, sizes, 1), -32);
  const int d_neg = -1, zero = 0;
  EXPECT_EQ(edi_var_put_domains(&d_, "q", &r2, two, &d_neg, "", &zero, 1, 8), -32);
  int count = -1, cut = 0;
  // Null arrays with a negative count: the count check must come before any access to them.
  EXPECT_EQ(edi_var_list(&d_, &count, nullptr, nullptr, &cut, 8), -32);
  EXPECT_EQ(edi_var_remove(&d_, &neg, nullptr, nullptr, 8), -32);
  EXPECT_NE(model(d_, "q"), nullptr);
}

TEST_F(FlatVariables, DomainNameLists) {
  // Two names for three dimensions go to the first two caller dimensions. The third stays unnamed
  // and appears as an empty string, first in library order.
  ASSERT_EQ(put_domains(d_, "f", {5, 6, 7}, {"Theta", "Phi"}), 0);
  EXPECT_EQ(model(d_, "f")->domains, (std::vector<std::string>{"", "Phi", "Theta"}));
  int count = 0, result = 0;
  EXPECT_EQ(query_domains(d_, "f", &count, &result), (std::vector<std::string>{"Theta", "Phi"}));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(result, 0);
  // The result is the caller position counted from 1, so Phi is 2 although it also has a different
  // place in the stored order.
  EXPECT_EQ(edi_var_exist_domain(&d_, "f", "Phi", 1, 3), 2);
  EXPECT_EQ(edi_var_exist_domain(&d_, "f", "Theta", 1, 5), 1);
  EXPECT_EQ(edi_var_exist_domain(&d_, "f", "Psi", 1, 3), -12);

  // With more names than dimensions, the stored list matches the caller's order instead of being
  // reversed.
  ASSERT_EQ(put_domains(d_, "g", {4}, {"a", "b", "c"}), 0);
  EXPECT_EQ(model(d_, "g")->domains, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(query_domains(d_, "g", &count, &result), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(count, 3);
  EXPECT_EQ(edi_var_exist_domain(&d_, "g", "c", 1, 1), 3);
  // Names beyond the rank cannot be removed or added to.
  EXPECT_EQ(edi_var_remove_domain(&d_, "g", "c", 1, 1), -32);
  const int p3 = 3, one = 1;
  EXPECT_EQ(edi_var_add_domain(&d_, "g", &p3, "x", &one, 1, 1), -32);
  EXPECT_EQ(model(d_, "g")->domains, (std::vector<std::string>{"a", "b", "c"}));

  // An empty name list removes the names the variable had.
  ASSERT_EQ(put_domains(d_, "f", {5, 6, 7}, {}), 0);
  EXPECT_TRUE(model(d_, "f")->domains.empty());
  // Room for one name: the count and result 1.
  ASSERT_EQ(put_domains(d_, "h", {2, 2}, {"long_name_x", "y"}), 0);
  // n offers room for one name of 4 characters. On return n is the full count 2, cut is 11, the
  // length of "long_name_x", and the slot holds the first 4 characters.
  int rank = 2, n = 1, cut = 0, sz[2], lens[2];
  char names[4];
  EXPECT_EQ(edi_var_query_domains(&d_, "h", &rank, sz, &n, names, lens, &cut, 1, 4), 1);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(cut, 11);
  EXPECT_EQ(std::string(names, 4), "long");
}

TEST_F(FlatVariables, ListRemoveRename) {
  ASSERT_EQ(var_put(d_, "b", {1}), 0);
  ASSERT_EQ(var_put(d_, "a", {1}), 0);
  ASSERT_NE(EDI::FolderEntry::do_create<EDI::Folder>(EDI::flat::file_of(d_), "c"), nullptr);
  int count = 5, cut = 0, lens[5];
  char names[5 * 8];
  // "b" was made before "a", yet the names come back sorted, and the folder "c" is not counted.
  EXPECT_EQ(edi_var_list(&d_, &count, names, lens, &cut, 8), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(std::string(names, 1) + std::string(names + 8, 1), "ab");

  const std::vector<std::string> some = {"a", "missing"};
  const std::string s = slots(some, 8);
  std::vector<int> l = lengths(some);
  const int two = 2;
  // The missing second name makes the whole call fail, and "a" survives although it is listed
  // first: nothing is removed unless all names are found.
  EXPECT_EQ(edi_var_remove(&d_, &two, s.data(), l.data(), 8), -10);
  EXPECT_NE(model(d_, "a"), nullptr);
  const std::vector<std::string> twice = {"a", "a"};
  const std::string s2 = slots(twice, 8);
  l = lengths(twice);
  EXPECT_EQ(edi_var_remove(&d_, &two, s2.data(), l.data(), 8), 0);  // removed once
  EXPECT_EQ(model(d_, "a"), nullptr);

  // A target name in use gives -5, even when a folder holds it; an unknown source name gives -10.
  EXPECT_EQ(edi_var_rename(&d_, "b", "c", 1, 1), -5);
  EXPECT_EQ(edi_var_rename(&d_, "x", "y", 1, 1), -10);
  EXPECT_EQ(edi_var_rename(&d_, "b", "b2", 1, 2), 0);
  EXPECT_NE(model(d_, "b2"), nullptr);
  const int one = 1;
  // The value 1 serves both as the number of names and as the length of "c".
  EXPECT_EQ(edi_var_remove(&d_, &one, "c", &one, 1), 0);  // a folder entry too
  EXPECT_EQ(EDI::flat::file_of(d_)->find("c"), nullptr);
}

TEST_F(FlatVariables, CheckSizes) {
  grid("g", {"d1", "d2"});
  ASSERT_EQ(var_put(d_, "d1", {3}), 0);
  ASSERT_EQ(var_put(d_, "d2", {5}), 0);
  int rank = 2, sizes[2] = {0, 0}, ds[2] = {0, 0};
  // "d2" has size 5 where "g" has 4, hence -13. Both lists are still filled, so a caller can see
  // which dimension differs.
  EXPECT_EQ(edi_var_check_sizes(&d_, "g", &rank, sizes, ds, 1), -13);
  EXPECT_EQ(sizes[0], 3);
  EXPECT_EQ(sizes[1], 4);
  EXPECT_EQ(ds[0], 3);
  EXPECT_EQ(ds[1], 5);
  ASSERT_EQ(var_put(d_, "d2", {4}), 0);
  EXPECT_EQ(edi_var_check_sizes(&d_, "g", &rank, sizes, ds, 1), 0);
  // The 2 x 2 variable also holds 4 values, but a domain's variable must have rank 1, so it counts
  // as not found. The size of "d1" is still reported.
  ASSERT_EQ(var_put(d_, "d2", {2, 2}), 0);  // not rank 1
  EXPECT_EQ(edi_var_check_sizes(&d_, "g", &rank, sizes, ds, 1), -10);
  EXPECT_EQ(ds[0], 3);
}

TEST_F(FlatVariables, AddAndRemoveDomains) {
  grid("g", {"d1", "d2"});
  const int p3 = 3, p4 = 4, five = 5, zero = 0;
  // A rank of 2 allows positions 1 to 3, the last meaning after the existing dimensions. Position
  // 4 and a size of 0 are both refused.
  EXPECT_EQ(edi_var_add_domain(&d_, "g", &p4, "d3", &five, 1, 2), -32);
  EXPECT_EQ(edi_var_add_domain(&d_, "g", &p3, "d3", &zero, 1, 2), -32);
  // Last for the caller means first in the library's order, which is why the capacity check below
  // looks at dimension 0.
  ASSERT_EQ(edi_var_add_domain(&d_, "g", &p3, "d3", &five, 1, 2), 0);
  int rank = 0, result = 0;
  EXPECT_EQ(query(d_, "g", 3, &rank, &result), (std::vector<int>{3, 4, 5}));
  int count = 0;
  EXPECT_EQ(query_domains(d_, "g", &count, &result), (std::vector<std::string>{"d1", "d2", "d3"}));
  EXPECT_EQ(model(d_, "g")->get_top_component(0).get_capacity(0), 5u);  // exact for a new dimension
  // The old values stand at index 1 of the new dimension.
  std::vector<double> v(12);
  const int c = 1, r3 = 3, f[3] = {1, 1, 1}, n[3] = {3, 4, 1};
  ASSERT_EQ(edi_var_get_doubles(&d_, "g", &c, &r3, f, n, v.data(), 1), 0);
  EXPECT_EQ(v[0], 11);
  EXPECT_EQ(v[11], 34);
  // A variable without names cannot take one at a position that needs them.
  ASSERT_EQ(var_put(d_, "bare", {3, 4}), 0);
  const int p1 = 1;
  // The refusal must come before the shape is touched, so the rank is still 2 afterwards.
  EXPECT_EQ(edi_var_add_domain(&d_, "bare", &p1, "x", &five, 4, 1), -32);
  EXPECT_EQ(model(d_, "bare")->get_rank(), 2u);

  grid("h", {"e1", "e2"});
  // Removing a dimension keeps the values at its index 1: of the 3 x 4 grid the row 11, 12, 13, 14
  // remains.
  ASSERT_EQ(edi_var_remove_domain(&d_, "h", "e1", 1, 2), 0);
  EXPECT_EQ(query(d_, "h", 2, &rank, &result), (std::vector<int>{4}));
  EXPECT_EQ(query_domains(d_, "h", &count, &result), (std::vector<std::string>{"e2"}));
  std::vector<double> w(4);
  const int r1 = 1, f1[1] = {1}, n1[1] = {4};
  ASSERT_EQ(edi_var_get_doubles(&d_, "h", &c, &r1, f1, n1, w.data(), 1), 0);
  EXPECT_EQ(w, (std::vector<double>{11, 12, 13, 14}));
  EXPECT_EQ(edi_var_remove_domain(&d_, "h", "e1", 1, 2), -12);
  EXPECT_EQ(edi_var_rename_domain(&d_, "h", "e2", "z", 1, 2, 1), 0);
  EXPECT_EQ(edi_var_exist_domain(&d_, "h", "z", 1, 1), 1);
  // The old name is gone after the renaming, so a second attempt finds nothing.
  EXPECT_EQ(edi_var_rename_domain(&d_, "h", "e2", "z", 1, 2, 1), -12);
}

TEST_F(FlatVariables, InsertAndRemoveValues) {
  grid("g");
  // The calls below take the caller dimension, the position and the number of indices, in that
  // order.
  const int k1 = 1, k2 = 2, k3 = 3, p1 = 1, p4 = 4, p5 = 5, c1 = 1, c2 = 2, c3 = 3, c0 = 0;
  // Three refused inserts: dimension 3 of a rank 2 variable, position 5 where 4 already means
  // appending to size 3, and a count of 0. For removal the position must be an existing index, so
  // 4 is refused.
  EXPECT_EQ(edi_var_insert_values(&d_, "g", &k3, &p1, &c1, 1), -32);
  EXPECT_EQ(edi_var_insert_values(&d_, "g", &k1, &p5, &c1, 1), -32);
  EXPECT_EQ(edi_var_insert_values(&d_, "g", &k1, &p1, &c0, 1), -32);
  EXPECT_EQ(edi_var_remove_values(&d_, "g", &k1, &p4, &c1, 1), -32);
  EXPECT_EQ(edi_var_remove_values(&d_, "g", &k1, &p1, &c3, 1), -32);  // every position
  EXPECT_EQ(edi_var_remove_values(&d_, "g", &k2, &p4, &c2, 1), -32);  // past the end
  // Append one caller row at index 4 of caller dimension 1, remove caller column 1.
  ASSERT_EQ(edi_var_insert_values(&d_, "g", &k1, &p4, &c1, 1), 0);
  // After the insert the shape is 4 x 4, and this takes it to 4 x 3. The old columns 2 to 4 move
  // down to 1 to 3.
  ASSERT_EQ(edi_var_remove_values(&d_, "g", &k2, &p1, &c1, 1), 0);
  int rank = 0, result = 0;
  EXPECT_EQ(query(d_, "g", 2, &rank, &result), (std::vector<int>{4, 3}));
  std::vector<double> v(9);
  // The box covers the three original rows and leaves out the appended one.
  ASSERT_EQ(get_doubles(d_, "g", 1, {1, 1}, {3, 3}, v), 0);
  EXPECT_EQ(v, (std::vector<double>{12, 22, 32, 13, 23, 33, 14, 24, 34}));
}

// A 10 x 361 x 361 x 2 field made as the field writers make it holds its
// values without the growth margin.
TEST_F(FlatVariables, LargeFieldTakesExactCapacities) {
  ASSERT_EQ(put_domains(d_, "field", {361, 361, 10, 2}, {"theta", "phi", "freq", "comp"}), 0);
  ASSERT_EQ(put_components(d_, "field", {"E"}, {10}), 0);
  const EDI::Component& c = model(d_, "field")->get_top_component(0);
  // 361 x 361 x 10 x 2 is 2,606,420 values, so the limit of 1.1 times allows about 2,867,000
  // allocated. The sizes count values, not bytes.
  const double values = 361.0 * 361 * 10 * 2;
  EXPECT_EQ(c.total_size(), static_cast<std::uint64_t>(values));
  EXPECT_LE(static_cast<double>(c.allocated()), 1.1 * values);
  // Made dimension by dimension the same holds.
  ASSERT_EQ(put_domains(d_, "stepwise", {361}, {"theta"}), 0);
  // The component exists before the other dimensions are added, so its storage has to grow at each
  // step: 361, then 130,321, then 1,303,210, then 2,606,420 values.
  ASSERT_EQ(put_components(d_, "stepwise", {"E"}, {10}), 0);
  // Each position is one past the current rank, so every dimension is appended at the caller's
  // end.
  const int positions[3] = {2, 3, 4}, sizes[3] = {361, 10, 2};
  const char* names[3] = {"phi", "freq", "comp"};
  for (int k = 0; k < 3; ++k)
    ASSERT_EQ(edi_var_add_domain(&d_, "stepwise", &positions[k], names[k], &sizes[k], 8,
                                 static_cast<int>(std::strlen(names[k]))),
              0);
  const EDI::Component& s = model(d_, "stepwise")->get_top_component(0);
  EXPECT_EQ(s.total_size(), static_cast<std::uint64_t>(values));
  // A margin kept at each step would multiply: 10 percent three times is already a factor of
  // 1.331, above this limit.
  EXPECT_LE(static_cast<double>(s.allocated()), 1.1 * values);
}

}  // namespace
}  // namespace edi_test
