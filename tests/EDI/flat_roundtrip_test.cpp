// A file written only through the flat interface (every value type, single,
// box and domain writes, nested components, component sizes, references,
// attributes, domains, classes), closed and reopened "old": every value and
// description reads back with the same calls, and a re-save is identical.
#include <gtest/gtest.h>

#include <cstring>

#include "EDI/File.hpp"
#include "EDI/flat_support.hpp"
#include "edi_support.hpp"

namespace edi_test {
namespace {

class FlatRoundTrip : public EdiFiles {};

// Writes (mode 0) or reads and compares (mode 1) the whole content.
void content(int d, bool read) {
  // The edi_ calls take integers by address, so component numbers and ranks need named variables.
  // Component numbers count from 1.
  const int c1 = 1, c2 = 2, c3 = 3, r1 = 1;
  // A failing ASSERT_EQ returns from this lambda alone: the test is marked as failed, but content
  // goes on with its next call.
  auto check = [&](int st) { ASSERT_EQ(st, 0); };
  // Axes with domain structure, class and attributes.
  if (!read) {
    check(put_domains(d, "theta", {4}, {"theta"}));
    check(put_components(d, "theta", {"deg"}, {8}));
    // The trailing integers are the string lengths in argument order, here 5 for "theta" and 10
    // for "Axis:Theta".
    check(edi_var_put_class(&d, "theta", "Axis:Theta", 5, 10));
    check(edi_var_put_attr(&d, "theta", "unit", "deg", 5, 4, 3));
    check(put_domains(d, "field", {4, 3}, {"theta", "phi"}));
    check(edi_var_put_domain_structure(&d, "field", "CartesianProduct", 5, 16));
    check(put_components(d, "field", {"E"}, {10}));
  }
  // 0.1, 0.2 and 1/3 have no exact binary form, so the bytewise comparison below passes only if
  // the file's text keeps enough digits to give back the same bits.
  const double axis[4] = {0, 0.1, 0.2, 1.0 / 3.0};
  const int f1[1] = {1}, n4[1] = {4};
  double axis_back[4];
  if (!read) check(edi_var_set_doubles(&d, "theta", &c1, &r1, f1, n4, axis, 5));
  else {
    check(edi_var_get_doubles(&d, "theta", &c1, &r1, f1, n4, axis_back, 5));
    EXPECT_EQ(std::memcmp(axis, axis_back, sizeof axis), 0);
  }
  // The field by domains in the writer's order (phi first), then read by box.
  std::vector<double> z(24);
  // The 3 x 4 complex values take 24 doubles, as (real, imaginary) pairs.
  for (std::size_t i = 0; i < z.size(); ++i) z[i] = std::sin(0.3 * static_cast<double>(i)) / 7.0;
  // Name slots are 5 wide, so "phi" is padded with two blanks and dl holds the true lengths 3 and
  // 5. Starts and counts follow the order of the names passed: 3 along phi and 4 along theta,
  // although the variable was made as {4, 3}.
  const int nd = 2, dl[2] = {3, 5}, f[2] = {1, 1}, n[2] = {3, 4};
  if (!read) check(edi_var_set_domain_dcomplexes(&d, "field", &c1, &nd, "phi  theta", dl, f, n, z.data(), 5, 5));
  std::vector<double> zb(24);
  // Runs in both modes, so the writing pass already checks the values in memory before the file is
  // closed.
  check(edi_var_get_domain_dcomplexes(&d, "field", &c1, &nd, "phi  theta", dl, f, n, zb.data(), 5, 5));
  EXPECT_EQ(std::memcmp(z.data(), zb.data(), 24 * sizeof(double)), 0);

  // A structure with two nested components, one with its own dimension.
  if (!read) {
    check(var_put(d, "pair", {2}));
    // The position in this list is the component number used below: "s" is 1, "flags" 2, up to "x"
    // 6. The type numbers must match the calls used later, such as 1 for the bool calls and 3 for
    // the string calls.
    check(put_components(d, "pair", {"s", "flags", "names", "letters", "small", "x"}, {11, 1, 3, 2, 7, 9}));
    const std::string nm = slots({"re", "im"}, 4), un = slots({"V", "A"}, 2);
    const int two = 2, nl[2] = {2, 2}, ul[2] = {1, 1}, ids[2] = {8, 5}, zero[2] = {0, 0};
    check(edi_var_put_nested_components(&d, "pair", &c1, &two, nm.data(), nl, un.data(), ul, ids, "", zero, "", zero, 4,
                                        4, 2, 1, 1));
    // The six top components take the numbers 1 to 6, so the nested ones follow from 7. "im" alone
    // gets a dimension of its own, of size 3.
    const int a1 = 1, s3[1] = {3}, im = 8;  // flat components 7 and 8 are "re" and "im"
    check(edi_var_put_component_sizes(&d, "pair", &im, &a1, s3, 4));
  }
  {
    // rank goes in as the room in sizes (3) and comes back as the full rank: one dimension of
    // "pair" plus one of "im" makes 2. The component's own dimension comes first, hence sizes[0]
    // is 3.
    int rank = 3, arank = 0, sizes[3];
    const int c8 = 8;
    check(edi_var_query_component_sizes(&d, "pair", &c8, &rank, &arank, sizes, 4));
    EXPECT_EQ(rank, 2);
    EXPECT_EQ(arank, 1);
    EXPECT_EQ(sizes[0], 3);
  }
  const double re[2] = {1.25, -2.5};
  double re_back[2];
  const int c7 = 7, n2[1] = {2};
  if (!read) check(edi_var_set_doubles(&d, "pair", &c7, &r1, f1, n2, re, 4));
  else {
    check(edi_var_get_doubles(&d, "pair", &c7, &r1, f1, n2, re_back, 4));
    EXPECT_EQ(re_back[1], -2.5);
  }
  const int bools[2] = {1, 0};
  int bools_back[2];
  if (!read) check(edi_var_set_bools(&d, "pair", &c2, &r1, f1, n2, bools, 4));
  else {
    check(edi_var_get_bools(&d, "pair", &c2, &r1, f1, n2, bools_back, 4));
    EXPECT_EQ(bools_back[0], 1);
    EXPECT_EQ(bools_back[1], 0);
  }
  // Characters that mean something to XML, and a percent sign followed by two hex digits: a reader
  // that took "%41" for an escape would return "100A".
  const std::vector<std::string> texts = {"a \"quoted\" <text>", "100%41"};
  const std::string ts = slots(texts, 24);
  if (!read) check(edi_var_set_strings(&d, "pair", &c3, &r1, f1, n2, ts.data(), lengths(texts).data(), 4, 24));
  else {
    char out[48];
    int lens[2], cut = 0;
    check(edi_var_get_strings(&d, "pair", &c3, &r1, f1, n2, out, lens, &cut, 4, 24));
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(lens[0])), texts[0]);
    EXPECT_EQ(std::string(out + 24, static_cast<std::size_t>(lens[1])), texts[1]);
  }
  const int c4 = 4, c5 = 5, c6 = 6;
  if (!read) check(edi_var_set_chars(&d, "pair", &c4, &r1, f1, n2, "A%", 4));
  else {
    char ch[2];
    check(edi_var_get_chars(&d, "pair", &c4, &r1, f1, n2, ch, 4));
    EXPECT_EQ(std::string(ch, 2), "A%");
  }
  // 1e-45f rounds to the smallest positive float, a denormal that is lost if the text or its
  // parsing flushes it to zero.
  const float fl[2] = {0.1f, 1e-45f};
  if (!read) check(edi_var_set_reals(&d, "pair", &c5, &r1, f1, n2, fl, 4));
  else {
    float fb[2];
    check(edi_var_get_reals(&d, "pair", &c5, &r1, f1, n2, fb, 4));
    EXPECT_EQ(std::memcmp(fl, fb, sizeof fl), 0);
  }
  const float cx[4] = {1, 2, 3, 4};
  if (!read) check(edi_var_set_complexes(&d, "pair", &c6, &r1, f1, n2, cx, 4));
  else {
    float cb[4];
    check(edi_var_get_complexes(&d, "pair", &c6, &r1, f1, n2, cb, 4));
    EXPECT_EQ(std::memcmp(cx, cb, sizeof cx), 0);
  }
  // Single values of every kind and a container of references.
  const char* names[7] = {"i", "b", "ch", "r", "dd", "cx", "dz"};
  // Type numbers matching names[k]; each must fit the typed set call made for that variable below.
  const int ids[7] = {5, 1, 2, 7, 8, 9, 10};
  for (int k = 0; k < 7 && !read; ++k) {
    check(var_put(d, names[k], {}));
    check(put_components(d, names[k], {"v"}, {ids[k]}));
  }
  // Any non-zero int counts as true, so 5 is expected back as 1.
  const int iv = -123456, bv = 5;
  const float rv = 3.5f, cv[2] = {0.5f, -0.5f};
  // -0.0 compares equal to 0.0 and 5e-324 is the smallest positive double, so this pair is
  // compared by bytes after reading.
  const double dv = 6.02214076e23, zv[2] = {-0.0, 5e-324};
  if (!read) {
    check(edi_var_set_int(&d, "i", &c1, &iv, 1));
    check(edi_var_set_bool(&d, "b", &c1, &bv, 1));
    check(edi_var_set_char(&d, "ch", &c1, "<", 2));
    check(edi_var_set_real(&d, "r", &c1, &rv, 1));
    check(edi_var_set_double(&d, "dd", &c1, &dv, 2));
    check(edi_var_set_complex(&d, "cx", &c1, cv, 2));
    check(edi_var_set_dcomplex(&d, "dz", &c1, zv, 2));
    check(var_put(d, "text", {}));
    check(put_components(d, "text", {"v"}, {3}));
    // The text ends in a percent sign with nothing after it, the edge case for a decoder that
    // looks ahead for two digits.
    check(edi_var_set_string(&d, "text", &c1, "ends in %", 4, 9));
    // Differs from "field" only in case, so the two names must stay separate entries.
    check(var_put(d, "Field", {}));
    const int three = 3;
    const std::vector<std::string> refs = {"theta", "field", "pair"};
    const std::string rs = slots(refs, 8);
    check(edi_var_put_refs(&d, "Field", &three, rs.data(), lengths(refs).data(), 5, 8));
    check(edi_var_put_class(&d, "Field", "Field:Far", 5, 9));
  } else {
    int i = 0, b = 0;
    float r = 0, c[2];
    double dd = 0, zz[2];
    char ch = 0;
    check(edi_var_get_int(&d, "i", &c1, &i, 1));
    check(edi_var_get_bool(&d, "b", &c1, &b, 1));
    check(edi_var_get_char(&d, "ch", &c1, &ch, 2));
    check(edi_var_get_real(&d, "r", &c1, &r, 1));
    check(edi_var_get_double(&d, "dd", &c1, &dd, 2));
    check(edi_var_get_complex(&d, "cx", &c1, c, 2));
    check(edi_var_get_dcomplex(&d, "dz", &c1, zz, 2));
    EXPECT_EQ(i, iv);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(ch, '<');
    EXPECT_EQ(r, rv);
    EXPECT_EQ(dd, dv);
    EXPECT_EQ(c[1], -0.5f);
    EXPECT_EQ(std::memcmp(zz, zv, sizeof zz), 0);
    char s[16];
    int len = 0;
    check(edi_var_get_string(&d, "text", &c1, s, &len, 4, 16));
    EXPECT_EQ(std::string(s, static_cast<std::size_t>(len)), "ends in %");
    // count is the room for 4 names on entry and the number of references on return. With slots 8
    // wide, the third name starts at out + 16.
    int count = 4, lens[4], cut = 0;
    char out[32];
    check(edi_var_query_refs(&d, "Field", &count, out, lens, &cut, 5, 8));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::string(out + 16, static_cast<std::size_t>(lens[2])), "pair");
    char cls[16];
    check(edi_var_query_class(&d, "theta", cls, &len, 5, 16));
    EXPECT_EQ(std::string(cls, static_cast<std::size_t>(len)), "Axis:Theta");
    check(edi_var_query_attr(&d, "theta", "unit", cls, &len, 5, 4, 16));
    EXPECT_EQ(std::string(cls, static_cast<std::size_t>(len)), "deg");
    // "CartesianProduct" has exactly 16 characters and fills cls with no room for a terminator,
    // which is why the text is built from len.
    check(edi_var_query_domain_structure(&d, "field", cls, &len, 5, 16));
    EXPECT_EQ(std::string(cls, static_cast<std::size_t>(len)), "CartesianProduct");
    int rank = 2, sz[2], dn = 2, dlens[2];
    char dnames[16];
    check(edi_var_query_domains(&d, "field", &rank, sz, &dn, dnames, dlens, &cut, 5, 8));
    EXPECT_EQ(std::string(dnames, 5) + std::string(dnames + 8, 3), "thetaphi");
    EXPECT_EQ(sz[1], 3);
    // There is room for one of the two sizes, so the expected result is 1; the conditional turns
    // that into the 0 that check accepts.
    int rank2 = 1, s1[1], ds[1];
    check(edi_var_check_sizes(&d, "field", &rank2, s1, ds, 5) == 1 ? 0 : 1);
    // count2 offers room for 8 nested components and returns 2. The second name is at n8 + 4 and
    // the second unit at u8 + 2, by their slot widths.
    int count2 = 8, nl[8], nc, uc, ac, sc, tid[8], ul[8], al[8], sl[8];
    char n8[8 * 4], u8[8 * 2], a8[8], s8[8];
    check(edi_var_query_nested_components(&d, "pair", &c1, &count2, n8, nl, &nc, u8, ul, &uc, tid, a8, al, &ac, s8, sl,
                                          &sc, 4, 4, 2, 1, 1));
    EXPECT_EQ(count2, 2);
    EXPECT_EQ(std::string(n8 + 4, 2), "im");
    EXPECT_EQ(std::string(u8 + 2, 1), "A");
    EXPECT_EQ(tid[1], 5);
  }
}

TEST_F(FlatRoundTrip, EverythingReadsBackAndResavesIdentically) {
  int d = -1;
  ASSERT_EQ(open(d, "rt.edi", "new"), 0);
  ASSERT_EQ(put_text(d, {"made by the round trip & test"}, {0}), 0);
  content(d, false);
  ASSERT_EQ(close(d), 0);
  const std::string first = read_bytes("rt.edi");
  // An empty string from expat_check means the file parsed as XML without an error.
  EXPECT_EQ(expat_check(first), "");
  ASSERT_EQ(open(d, "rt.edi", "old"), 0) << error_text(d, -1024);
  content(d, true);
  // The reading pass makes no set or put calls, so the flag is raised by hand to have close write
  // the file again. Otherwise the last comparison could match the first file against itself.
  EDI::flat::file_of(d)->modified = true;
  ASSERT_EQ(close(d), 0);
  EXPECT_EQ(read_bytes("rt.edi"), first);
}

}  // namespace
}  // namespace edi_test
