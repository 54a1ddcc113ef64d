// Flat interface for classes, domain structures, attributes, components,
// component sizes, nested components and references.
#include <gtest/gtest.h>

#include <cstring>

#include "EDI/File.hpp"
#include "EDI/flat_support.hpp"
#include "edi_support.hpp"

namespace edi_test {
namespace {

// Drives the descriptive calls of the flat interface on a variable in the open file of OpenFile,
// then checks the outcome through the matching query or through the EDI objects behind the
// descriptor. The statuses follow one pattern: 0 for done, 1 for an answer that did not fit the
// caller's room, negative for a refusal. Refusals are often followed by a look at the stored
// state, which must be as before. Component arguments count from 1, while the positions handed
// back count from 0.
class FlatDescribe : public OpenFile {
 protected:
  // Goes round the flat interface to the stored object. The result is null when the name is
  // unknown or the entry is not a variable; the file keeps ownership.
  EDI::Variable* model(const std::string& name) {
    return dynamic_cast<EDI::Variable*>(EDI::flat::file_of(d_)->find(name));
  }
};

TEST_F(FlatDescribe, ClassAndStructure) {
  ASSERT_EQ(var_put(d_, "v", {2}), 0);
  char buf[16];
  // Starting at -1 shows that the 0 expected below was written by the query and was not there
  // before.
  int len = -1;
  EXPECT_EQ(edi_var_query_class(&d_, "v", buf, &len, 1, 16), 0);
  EXPECT_EQ(len, 0);
  ASSERT_EQ(edi_var_put_class(&d_, "v", "Field:Far", 1, 9), 0);
  // With room for 5 of the 9 characters the query returns 1, fills buf with "Field" and still
  // reports the full length 9, from which a caller can size a second try.
  EXPECT_EQ(edi_var_query_class(&d_, "v", buf, &len, 1, 5), 1);
  EXPECT_EQ(len, 9);
  EXPECT_EQ(std::string(buf, 5), "Field");
  // A put on an unknown variable must not create it, which the model check after it confirms.
  EXPECT_EQ(edi_var_put_class(&d_, "w", "X", 1, 1), -10);
  EXPECT_EQ(model("w"), nullptr);
  ASSERT_EQ(edi_var_put_domain_structure(&d_, "v", "ListOfTuples", 1, 12), 0);
  EXPECT_EQ(edi_var_query_domain_structure(&d_, "v", buf, &len, 1, 16), 0);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(len)), EDI::domain_struct_tuples);
}

TEST_F(FlatDescribe, Attributes) {
  ASSERT_EQ(var_put(d_, "v", {2}), 0);
  ASSERT_EQ(edi_var_put_attr(&d_, "v", "unit", "V/m", 1, 4, 3), 0);
  // A single put does not replace an existing attribute; "V/m" must survive the refusal.
  EXPECT_EQ(edi_var_put_attr(&d_, "v", "unit", "A/m", 1, 4, 3), -5);
  char buf[16];
  int len = 0;
  ASSERT_EQ(edi_var_query_attr(&d_, "v", "unit", buf, &len, 1, 4, 16), 0);
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(len)), "V/m");
  EXPECT_EQ(edi_var_query_attr(&d_, "v", "none", buf, &len, 1, 4, 16), -11);

  // "Name" occurs twice in one call on purpose: the list form accepts this and the later value,
  // "second", wins.
  const std::vector<std::string> names = {"Name", "axis", "Name"}, values = {"first", "x", "second"};
  const std::string ns = slots(names, 8), vs = slots(values, 8);
  const std::vector<int> nl = lengths(names), vl = lengths(values);
  const int three = 3;
  ASSERT_EQ(edi_var_put_attrs(&d_, "v", &three, ns.data(), nl.data(), vs.data(), vl.data(), 1, 8, 8), 0);
  int count = 8, ncut = -1, vcut = -1, nlens[8], vlens[8];
  char nout[8 * 8], vout[8 * 3];
  // Name slots are 8 wide and value slots 3. The names fit, so ncut is 0; "second" is cut to
  // "sec", so vcut is its full length 6 and the status is 1.
  EXPECT_EQ(edi_var_query_attrs(&d_, "v", &count, nout, nlens, &ncut, vout, vlens, &vcut, 1, 8, 3), 1);
  ASSERT_EQ(count, 3);
  // The names come back sorted by character code, not in the order of the puts: "unit" was stored
  // first but is last here, and the capital N precedes the small letters.
  EXPECT_EQ(std::string(nout, 4) + "," + std::string(nout + 8, 4) + "," + std::string(nout + 16, 4), "Name,axis,unit");
  EXPECT_EQ(vlens[0], 6);  // the second value of the repeated name
  EXPECT_EQ(std::string(vout, 3), "sec");
  EXPECT_EQ(vcut, 6);
  EXPECT_EQ(ncut, 0);

  const std::vector<std::string> rm = {"axis", "missing"};
  const std::string rs = slots(rm, 8);
  const std::vector<int> rl = lengths(rm);
  const int two = 2;
  // One unknown name refuses the whole list: "axis" exists but is kept, so three attributes
  // remain.
  EXPECT_EQ(edi_var_remove_attrs(&d_, "v", &two, rs.data(), rl.data(), 1, 8), -11);
  EXPECT_EQ(model("v")->attributes.size(), 3u);
  const std::vector<std::string> twice = {"axis", "axis"};
  const std::string ts = slots(twice, 8);
  // A name listed twice is no error, although it is already gone at its second mention.
  EXPECT_EQ(edi_var_remove_attrs(&d_, "v", &two, ts.data(), lengths(twice).data(), 1, 8), 0);
  EXPECT_EQ(model("v")->attributes.count("axis"), 0u);
  // Renaming onto a name in use is refused with -5, as in a repeated put; a missing source name
  // gives -11.
  EXPECT_EQ(edi_var_rename_attr(&d_, "v", "unit", "Name", 1, 4, 4), -5);
  EXPECT_EQ(edi_var_rename_attr(&d_, "v", "zz", "y", 1, 2, 1), -11);
  EXPECT_EQ(edi_var_rename_attr(&d_, "v", "unit", "Unit", 1, 4, 4), 0);
  EXPECT_EQ(model("v")->attributes.at("Unit"), "V/m");
  const int neg = -1;
  EXPECT_EQ(edi_var_put_attrs(&d_, "v", &neg, ns.data(), nl.data(), vs.data(), vl.data(), 1, 8, 8), -32);
}

TEST_F(FlatDescribe, ComponentsAndTypes) {
  ASSERT_EQ(var_put(d_, "v", {3}), 0);
  ASSERT_EQ(put_components(d_, "v", {"a", "b"}, {8, 99}), 0);
  int count = 4, cut = 0, lens[4], ids[4];
  char names[4 * 4];
  EXPECT_EQ(edi_var_query_components(&d_, "v", &count, names, lens, &cut, ids, 1, 4), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ids[0], 8);
  EXPECT_EQ(ids[1], 0);  // unknown id: the type stays void
  // The same type keeps the values, another one clears them.
  const int c = 1, r = 1, f = 1, n = 3;
  // Component 1, rank 1, elements 1 to 3: the first index counts from 1.
  const double vals[3] = {1, 2, 3};
  ASSERT_EQ(edi_var_set_doubles(&d_, "v", &c, &r, &f, &n, vals, 1), 0);
  ASSERT_EQ(put_components(d_, "v", {"a", "b"}, {8, 5}), 0);
  double back[3] = {0, 0, 0};
  ASSERT_EQ(edi_var_get_doubles(&d_, "v", &c, &r, &f, &n, back, 1), 0);
  EXPECT_EQ(back[2], 3.0);
  ASSERT_EQ(put_components(d_, "v", {"a", "b"}, {7, 5}), 0);
  // Component "a" has just gone from type 8 to 7, so the read succeeds but must no longer deliver
  // the old 3.0.
  float fb[3] = {9, 9, 9};
  ASSERT_EQ(edi_var_get_reals(&d_, "v", &c, &r, &f, &n, fb, 1), 0);
  EXPECT_NE(fb[2], 3.0f);
  // Room for one of two components: the status is 1 and count is raised to the number that exists.
  count = 1;
  EXPECT_EQ(edi_var_query_components(&d_, "v", &count, names, lens, &cut, ids, 1, 4), 1);
  EXPECT_EQ(count, 2);

  // A component with sub-components keeps the structure type.
  ASSERT_EQ(put_components(d_, "v", {"s"}, {11}), 0);
  const int c1 = 1, two = 2, one = 1;
  const std::string sub = slots({"x", "y"}, 4);
  const int sl[2] = {1, 1}, zero[2] = {0, 0}, sids[2] = {8, 5};
  // The zero lengths stand for empty units, associations and references, so the "" blocks carry no
  // text.
  ASSERT_EQ(edi_var_put_nested_components(&d_, "v", &c1, &two, sub.data(), sl, "", zero, sids, "", zero, "", zero, 1, 4,
                                          1, 1, 1),
            0);
  ASSERT_EQ(put_components(d_, "v", {"s"}, {8}), 0);
  EXPECT_EQ(model("v")->get_top_component(0).get_type(), EDI::Type_aggregate);
  // Sub-components under a non-structure component are refused.
  const int c2 = 2;
  // The one-name puts above changed component 1 only. Getting -31 here, not the -15 of component
  // 9, shows that component 2 still exists.
  EXPECT_EQ(edi_var_put_nested_components(&d_, "v", &c2, &one, sub.data(), sl, "", zero, sids, "", zero, "", zero, 1, 4,
                                          1, 1, 1),
            -31);
  const int c9 = 9;
  EXPECT_EQ(edi_var_put_nested_components(&d_, "v", &c9, &one, sub.data(), sl, "", zero, sids, "", zero, "", zero, 1, 4,
                                          1, 1, 1),
            -15);
}

TEST_F(FlatDescribe, IndicesSizesAndNested) {
  ASSERT_EQ(var_put(d_, "v", {10, 20}), 0);
  ASSERT_EQ(put_components(d_, "v", {"a", "b", "c"}, {8, 11, 5}), 0);
  const int c0 = 0, c1 = 1, c2 = 2, c4 = 4, c9 = 9;
  int count = 8, pos[8];
  // Component 0 stands for the variable itself and yields its top components.
  ASSERT_EQ(edi_var_query_components_indices(&d_, "v", &c0, &count, pos, 1), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::vector<int>(pos, pos + 3), (std::vector<int>{0, 1, 2}));
  // Two sub-components of component 2 are flat components 4 and 5.
  const std::string sub = slots({"x", "yy"}, 4), units = slots({"m", ""}, 2), assoc = slots({"", "k"}, 2),
                    sref = slots({"Ref", ""}, 4);
  const int two = 2, sl[2] = {1, 2}, ul[2] = {1, 0}, al[2] = {0, 1}, rl[2] = {3, 0}, ids[2] = {10, 3};
  ASSERT_EQ(edi_var_put_nested_components(&d_, "v", &c2, &two, sub.data(), sl, units.data(), ul, ids, assoc.data(), al,
                                          sref.data(), rl, 1, 4, 2, 2, 4),
            0);
  count = 8;
  ASSERT_EQ(edi_var_query_components_indices(&d_, "v", &c2, &count, pos, 1), 0);
  // Positions 3 and 4 count from 0; as component arguments they are 4 and 5, after the three top
  // components.
  EXPECT_EQ(std::vector<int>(pos, pos + count), (std::vector<int>{3, 4}));
  EXPECT_EQ(edi_var_query_components_indices(&d_, "v", &c9, &count, pos, 1), -15);
  count = 8;
  char n[8 * 4], u[8 * 2], a[8 * 2], s[8 * 4];
  int nl[8], ulen[8], alen[8], slen[8], nc, uc, ac, sc, tid[8];
  // The trailing widths 4, 2, 2, 4 belong to n, u, a and s in this order, so the second entry
  // starts at n + 4 and a + 2 in the checks below.
  ASSERT_EQ(edi_var_query_nested_components(&d_, "v", &c2, &count, n, nl, &nc, u, ulen, &uc, tid, a, alen, &ac, s, slen,
                                            &sc, 1, 4, 2, 2, 4),
            0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(std::string(n + 4, static_cast<std::size_t>(nl[1])), "yy");
  EXPECT_EQ(std::string(s, static_cast<std::size_t>(slen[0])), "Ref");
  EXPECT_EQ(tid[0], 10);
  EXPECT_EQ(tid[1], 3);
  EXPECT_EQ(std::string(a + 2, static_cast<std::size_t>(alen[1])), "k");

  // Component sizes: caller order puts the component's own dimensions first.
  const int a1 = 1, s3[1] = {3};
  ASSERT_EQ(edi_var_put_component_sizes(&d_, "v", &c1, &a1, s3, 1), 0);
  int rank = 3, arank = -1, sizes[3];
  // A size of 3 on a 10 x 20 variable gives a total rank of 3, of which arank 1 belongs to the
  // component.
  ASSERT_EQ(edi_var_query_component_sizes(&d_, "v", &c1, &rank, &arank, sizes, 1), 0);
  EXPECT_EQ(rank, 3);
  EXPECT_EQ(arank, 1);
  EXPECT_EQ(std::vector<int>(sizes, sizes + 3), (std::vector<int>{3, 10, 20}));
  // With room for one size out of three the last dimension is delivered, 20, and not the leading
  // 3.
  rank = 1;
  EXPECT_EQ(edi_var_query_component_sizes(&d_, "v", &c1, &rank, &arank, sizes, 1), 1);
  EXPECT_EQ(sizes[0], 20);
  // Component 0 is refused here, unlike in the index query. Component 6 is one past the five that
  // exist: three top components and two sub-components.
  EXPECT_EQ(edi_var_query_component_sizes(&d_, "v", &c0, &rank, &arank, sizes, 1), -15);
  const int c6 = 6;
  EXPECT_EQ(edi_var_query_component_sizes(&d_, "v", &c6, &rank, &arank, sizes, 1), -15);
  // Each size in big fits an int, but their product is 2^60, and with the 200 elements of the
  // variable the count passes the 64-bit range.
  const int bad[1] = {0}, neg = -1, big[2] = {1 << 30, 1 << 30};
  EXPECT_EQ(edi_var_put_component_sizes(&d_, "v", &c1, &a1, bad, 1), -32);
  EXPECT_EQ(edi_var_put_component_sizes(&d_, "v", &c1, &neg, bad, 1), -32);
  EXPECT_EQ(edi_var_put_component_sizes(&d_, "v", &c1, &two, big, 1), -32);
  EXPECT_EQ(edi_var_put_component_sizes(&d_, "v", &c4, &a1, s3, 1), 0);  // a sub-component
  rank = 3;
  ASSERT_EQ(edi_var_query_component_sizes(&d_, "v", &c1, &rank, &arank, sizes, 1), 0);
  EXPECT_EQ(sizes[0], 3);  // unchanged by the refused calls
}

TEST_F(FlatDescribe, References) {
  // No sizes means rank 0, and no components are put before the references.
  ASSERT_EQ(var_put(d_, "box", {}), 0);
  const int three = 3;
  const std::vector<std::string> refs = {"Frequency", "theta", "phi"};
  const std::string rs = slots(refs, 12);
  // The references create the components they need, one each, as the size of 3 checked below
  // shows.
  ASSERT_EQ(edi_var_put_refs(&d_, "box", &three, rs.data(), lengths(refs).data(), 3, 12), 0);
  int count = 8, lens[8], cut = 0;
  char out[8 * 5];
  // At width 5 only "Frequency" is cut, and cut reports its full length 9. "theta" fills the
  // second slot exactly.
  EXPECT_EQ(edi_var_query_refs(&d_, "box", &count, out, lens, &cut, 3, 5), 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(cut, 9);
  EXPECT_EQ(std::string(out + 5, 5), "theta");
  EXPECT_EQ(model("box")->size_top_components(), 3u);
  // Fewer references than components: the rest keep theirs.
  const int one = 1;
  // one serves both as the number of references and as the length of "f".
  ASSERT_EQ(edi_var_put_refs(&d_, "box", &one, "f", &one, 3, 1), 0);
  EXPECT_EQ(model("box")->get_component(2).reference, "phi");
  EXPECT_EQ(model("box")->get_component(0).reference, "f");
}

}  // namespace
}  // namespace edi_test
