// Flat interface for typed values: single values, index boxes and selections
// by domains for every element kind, value orders, the order of the checks,
// and nothing written or changed on a failure.
#include <gtest/gtest.h>

#include <complex>
#include <cstring>

#include "EDI/File.hpp"
#include "EDI/flat_support.hpp"
#include "edi_support.hpp"

namespace edi_test {
namespace {

class FlatValues : public OpenFile {
 protected:
  // Makes a variable with one component "c", which is component number 1 in the calls below.
  // Without domain names it goes through var_put, otherwise through put_domains. An ASSERT that
  // fails here ends make but not the calling test.
  void make(const std::string& name, std::vector<int> sizes, int type, std::vector<std::string> domains = {}) {
    if (domains.empty()) ASSERT_EQ(var_put(d_, name, sizes), 0);
    else ASSERT_EQ(put_domains(d_, name, sizes, domains), 0);
    ASSERT_EQ(put_components(d_, name, {"c"}, {type}), 0);
  }
};

TEST_F(FlatValues, SingleValues) {
  const int c = 1;
  make("b", {}, 1);
  // A non-zero int is stored as true and read back as 1, not as the -1 passed in.
  const int minus = -1;
  ASSERT_EQ(edi_var_set_bool(&d_, "b", &c, &minus, 1), 0);
  int got = 7;
  ASSERT_EQ(edi_var_get_bool(&d_, "b", &c, &got, 1), 0);
  EXPECT_EQ(got, 1);

  make("s", {}, 3);
  // The length 6 ends the text, so "XX" is not stored.
  ASSERT_EQ(edi_var_set_string(&d_, "s", &c, "abcdefXX", 1, 6), 0);
  char buf[8] = "#######";
  int len = 0;
  // With room for 4 of the 6 characters the call copies "abcd", reports the full length 6 and
  // returns 1. The fifth byte stays '#', which shows that no terminator is written.
  EXPECT_EQ(edi_var_get_string(&d_, "s", &c, buf, &len, 1, 4), 1);
  EXPECT_EQ(std::string(buf, 5), "abcd#");
  EXPECT_EQ(len, 6);
  EXPECT_EQ(edi_var_get_string(&d_, "s", &c, buf, &len, 1, 8), 0);

  make("i", {}, 5);
  const int seven = 7;
  ASSERT_EQ(edi_var_set_int(&d_, "i", &c, &seven, 1), 0);
  ASSERT_EQ(edi_var_get_int(&d_, "i", &c, &got, 1), 0);
  EXPECT_EQ(got, 7);
  make("z", {}, 10);
  const double zin[2] = {1.5, -2.5};
  double zout[2] = {0, 0};
  ASSERT_EQ(edi_var_set_dcomplex(&d_, "z", &c, zin, 1), 0);
  ASSERT_EQ(edi_var_get_dcomplex(&d_, "z", &c, zout, 1), 0);
  EXPECT_EQ(zout[1], -2.5);
  make("ch", {}, 2);
  ASSERT_EQ(edi_var_set_char(&d_, "ch", &c, "Q", 2), 0);
  char q = 0;
  ASSERT_EQ(edi_var_get_char(&d_, "ch", &c, &q, 2), 0);
  EXPECT_EQ(q, 'Q');
  make("r", {}, 7);
  const float fin = 0.1f;
  float fout = 0;
  ASSERT_EQ(edi_var_set_real(&d_, "r", &c, &fin, 1), 0);
  ASSERT_EQ(edi_var_get_real(&d_, "r", &c, &fout, 1), 0);
  EXPECT_EQ(fout, 0.1f);
  make("x", {}, 9);
  const float cin[2] = {0.5f, 4.0f};
  float cout[2] = {0, 0};
  ASSERT_EQ(edi_var_set_complex(&d_, "x", &c, cin, 1), 0);
  ASSERT_EQ(edi_var_get_complex(&d_, "x", &c, cout, 1), 0);
  EXPECT_EQ(cout[1], 4.0f);
  make("dd", {}, 8);
  const double dv = 1.0 / 3.0;
  double dout = 0;
  ASSERT_EQ(edi_var_set_double(&d_, "dd", &c, &dv, 2), 0);
  ASSERT_EQ(edi_var_get_double(&d_, "dd", &c, &dout, 2), 0);
  EXPECT_EQ(dout, dv);

  // Check order: descriptor, variable, component number and rank, type.
  make("vec", {3}, 5);
  // A descriptor that open did not hand out, plus component numbers on both sides of the valid 1.
  const int bad = 99 << 20, c0 = 0, c2 = 2;
  // A marker value: the six refused reads that follow must leave it as it is.
  got = 42;
  EXPECT_EQ(edi_var_get_int(&bad, "i", &c, &got, 1), -6);
  EXPECT_EQ(edi_var_get_int(&d_, "none", &c, &got, 4), -10);
  EXPECT_EQ(edi_var_get_int(&d_, "i", &c0, &got, 1), -32);
  EXPECT_EQ(edi_var_get_int(&d_, "i", &c2, &got, 1), -32);
  // "vec" has rank 1, and the single-value calls accept only a component without dimensions.
  EXPECT_EQ(edi_var_get_int(&d_, "vec", &c, &got, 3), -32);
  // Types must match exactly; a double is not converted to int.
  EXPECT_EQ(edi_var_get_int(&d_, "dd", &c, &got, 2), -30);
  EXPECT_EQ(got, 42);  // nothing written
  // A refused write must leave the stored 7 in place, which the read after it confirms.
  EXPECT_EQ(edi_var_set_double(&d_, "i", &c, &dv, 1), -30);
  ASSERT_EQ(edi_var_get_int(&d_, "i", &c, &got, 1), 0);
  EXPECT_EQ(got, 7);
}

TEST_F(FlatValues, BoxAndDomainOrders) {
  make("g", {3, 4}, 8, {"d1", "d2"});
  std::vector<double> all;
  // Builds the values with the first caller index running fastest: 11, 21, 31, 12, 22 and so on.
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 3; ++i) all.push_back(10 * i + j);
  ASSERT_EQ(set_doubles(d_, "g", 1, {1, 1}, {3, 4}, all), 0);
  std::vector<double> v(8);
  // The box starts at (2, 1) and takes 2 x 4 values, so i runs over 2 and 3 fastest: 21, 31, then
  // 22, 32.
  ASSERT_EQ(get_doubles(d_, "g", 1, {2, 1}, {2, 4}, v), 0);
  EXPECT_EQ(v, (std::vector<double>{21, 31, 22, 32, 23, 33, 24, 34}));

  // first and count belong to the names as listed in "d2d1", not to the variable's own order: d2
  // from 1 for 4, d1 from 2 for 2.
  const int c = 1, two = 2, lens[2] = {2, 2}, first[2] = {1, 2}, count[2] = {4, 2};
  std::vector<double> w(8);
  // The first name listed runs fastest, so d2 goes through 1 to 4 at d1 = 2 before d1 moves to 3.
  ASSERT_EQ(edi_var_get_domain_doubles(&d_, "g", &c, &two, "d2d1", lens, first, count, w.data(), 1, 2), 0);
  EXPECT_EQ(w, (std::vector<double>{21, 22, 23, 24, 31, 32, 33, 34}));
  // Written back in the same order and read again: the same values.
  for (double& x : w) x += 100;
  ASSERT_EQ(edi_var_set_domain_doubles(&d_, "g", &c, &two, "d2d1", lens, first, count, w.data(), 1, 2), 0);
  std::vector<double> back(8);
  ASSERT_EQ(edi_var_get_domain_doubles(&d_, "g", &c, &two, "d2d1", lens, first, count, back.data(), 1, 2), 0);
  EXPECT_EQ(back, w);
  // Reading by box checks the cells independently of the domain calls. If the domain set and get
  // mixed up the order in the same way, their own round trip would still agree.
  ASSERT_EQ(get_doubles(d_, "g", 1, {2, 1}, {2, 4}, v), 0);
  EXPECT_EQ(v, (std::vector<double>{121, 131, 122, 132, 123, 133, 124, 134}));
  // Storage-fastest domain first: the same values in box order.
  const int f2[2] = {2, 1}, n2[2] = {2, 4};
  ASSERT_EQ(edi_var_get_domain_doubles(&d_, "g", &c, &two, "d1d2", lens, f2, n2, back.data(), 1, 2), 0);
  EXPECT_EQ(back, v);
}

TEST_F(FlatValues, BoxAndDomainRefusals) {
  make("g", {3, 4}, 8, {"d1", "d2"});
  make("f", {3, 4}, 7);
  const int c = 1, c0 = 0, c2 = 2, r1 = 1, r2 = 2, f[2] = {1, 1}, n[2] = {3, 4};
  // Filled with -1 so that a value written by any refused read shows up in the comparisons below.
  std::vector<double> v(12, -1.0);
  EXPECT_EQ(edi_var_get_doubles(&d_, "g", &c, &r1, f, n, v.data(), 1), -32);
  EXPECT_EQ(edi_var_get_doubles(&d_, "g", &c0, &r2, f, n, v.data(), 1), -32);
  EXPECT_EQ(edi_var_get_doubles(&d_, "g", &c2, &r2, f, n, v.data(), 1), -32);
  // "f" holds floats, so the double call is refused for its type. The same box through the float
  // call succeeds, which shows that shape and indices were not the cause.
  EXPECT_EQ(edi_var_get_doubles(&d_, "f", &c, &r2, f, n, v.data(), 1), -30);
  std::vector<float> fv(12);
  EXPECT_EQ(edi_var_get_reals(&d_, "f", &c, &r2, f, n, fv.data(), 1), 0);
  // In turn: start index 0 where indices count from 1, 4 values of 3, a count of 0, a second range
  // 4 to 5 that passes the size 4, and a negative count.
  struct Box { int f0, f1, n0, n1; } bad[] = {{0, 1, 3, 4}, {1, 1, 4, 4}, {1, 1, 0, 4}, {3, 4, 1, 2}, {1, 1, -3, 4}};
  for (const Box& b : bad) {
    const int bf[2] = {b.f0, b.f1}, bn[2] = {b.n0, b.n1};
    EXPECT_EQ(edi_var_get_doubles(&d_, "g", &c, &r2, bf, bn, v.data(), 1), -32) << b.f0 << b.f1 << b.n0 << b.n1;
    EXPECT_EQ(edi_var_set_doubles(&d_, "g", &c, &r2, bf, bn, v.data(), 1), -32);
  }
  EXPECT_EQ(v, std::vector<double>(12, -1.0));  // nothing written
  const int lens[2] = {2, 2}, two = 2, one = 1;
  // A repeated or unknown domain name gives -12. A number of names other than the rank, a name
  // longer than its slot, or a range past the size gives -32.
  EXPECT_EQ(edi_var_get_domain_doubles(&d_, "g", &c, &two, "d1d1", lens, f, n, v.data(), 1, 2), -12);
  EXPECT_EQ(edi_var_get_domain_doubles(&d_, "g", &c, &two, "d1zz", lens, f, n, v.data(), 1, 2), -12);
  EXPECT_EQ(edi_var_get_domain_doubles(&d_, "g", &c, &one, "d1", lens, f, n, v.data(), 1, 2), -32);
  const int long_lens[2] = {3, 2};
  EXPECT_EQ(edi_var_get_domain_doubles(&d_, "g", &c, &two, "d1d2", long_lens, f, n, v.data(), 1, 2), -32);
  const int nbad[2] = {3, 5};
  EXPECT_EQ(edi_var_get_domain_doubles(&d_, "g", &c, &two, "d1d2", lens, f, nbad, v.data(), 1, 2), -32);
  EXPECT_EQ(v, std::vector<double>(12, -1.0));

  // A component with a dimension of its own is outside the box forms.
  const int a1 = 1, s2[1] = {2};
  // Gives the component its own dimension of size 2. The box that was valid before, with rank 2,
  // is now refused.
  ASSERT_EQ(edi_var_put_component_sizes(&d_, "g", &c, &a1, s2, 1), 0);
  EXPECT_EQ(edi_var_get_doubles(&d_, "g", &c, &r2, f, n, v.data(), 1), -32);
  EXPECT_EQ(edi_var_get_domain_doubles(&d_, "g", &c, &two, "d1d2", lens, f, n, v.data(), 1, 2), -32);
}

// Every kind through box and domain forms: what is written reads back.
template <class Caller, class Set, class Get, class SetD, class GetD>
void kind_case(int d, int type, const std::vector<Caller>& values, Set set, Get get, SetD setd,
               GetD getd) {
  // The type number makes the variable name unique, for example "k5", so the kinds can share one
  // open file.
  const std::string name = "k" + std::to_string(type);
  const int r = 2, sizes[2] = {2, 3}, nd = 2;
  const std::string dn = slots({"a", "b"}, 4);
  const int dl[2] = {1, 1};
  ASSERT_EQ(edi_var_put_domains(&d, name.data(), &r, sizes, &nd, dn.data(), dl, static_cast<int>(name.size()), 4), 0);
  ASSERT_EQ(put_components(d, name, {"c"}, {type}), 0);
  const int c = 1, f[2] = {1, 1}, n[2] = {2, 3};
  ASSERT_EQ(set(&d, name.data(), &c, &r, f, n, values.data(), static_cast<int>(name.size())), 0);
  std::vector<Caller> out(values.size());
  ASSERT_EQ(get(&d, name.data(), &c, &r, f, n, out.data(), static_cast<int>(name.size())), 0);
  // Comparing bytes instead of values also catches a lost sign of zero.
  EXPECT_EQ(std::memcmp(out.data(), values.data(), values.size() * sizeof(Caller)), 0) << type;
  // Domains (b, a): the second caller dimension fastest.
  const std::string rev = slots({"b", "a"}, 4);
  // The counts follow the reversed names: b has 3 indices and a has 2.
  const int nr[2] = {3, 2};
  std::vector<Caller> t(values.size());
  ASSERT_EQ(getd(&d, name.data(), &c, &nd, rev.data(), dl, f, nr, t.data(), static_cast<int>(name.size()), 4), 0);
  // With b fastest, element (i, j) stands at j + 3 * i in t and at i + 2 * j in values. For i = 1,
  // j = 0 that is t[3] against values[1].
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(std::memcmp(&t[static_cast<std::size_t>(j + 3 * i)], &values[static_cast<std::size_t>(i + 2 * j)],
                            sizeof(Caller)),
                0);
  // Writes the reordered values back through the same order. The box read must then give the
  // original array, since a set that used another order would leave the cells permuted.
  ASSERT_EQ(setd(&d, name.data(), &c, &nd, rev.data(), dl, f, nr, t.data(), static_cast<int>(name.size()), 4), 0);
  ASSERT_EQ(get(&d, name.data(), &c, &r, f, n, out.data(), static_cast<int>(name.size())), 0);
  EXPECT_EQ(std::memcmp(out.data(), values.data(), values.size() * sizeof(Caller)), 0) << type;
}

// F2 and D2 lay out as two adjacent numbers, so an array of them is the flat (real, imaginary)
// sequence that the complex calls expect.
struct F2 { float re, im; bool operator==(const F2&) const = default; };
struct D2 { double re, im; bool operator==(const D2&) const = default; };

TEST_F(FlatValues, EveryKindRoundTrips) {
  // Includes 2147483647, the largest 32-bit int.
  kind_case<int>(d_, 5, {1, -2, 3, 2147483647, -5, 6}, edi_var_set_ints, edi_var_get_ints, edi_var_set_domain_ints,
                 edi_var_get_domain_ints);
  kind_case<int>(d_, 1, {1, 0, 1, 1, 0, 0}, edi_var_set_bools, edi_var_get_bools, edi_var_set_domain_bools,
                 edi_var_get_domain_bools);
  // The zero byte is an ordinary value here: the char calls work by count, not up to a terminator.
  kind_case<char>(d_, 2, {'a', 'b', '%', '<', '\0', 'z'}, edi_var_set_chars, edi_var_get_chars,
                  edi_var_set_domain_chars, edi_var_get_domain_chars);
  kind_case<float>(d_, 7, {0.1f, 1e20f, -0.0f, 3.f, 5.f, 6.f}, edi_var_set_reals, edi_var_get_reals,
                   edi_var_set_domain_reals, edi_var_get_domain_reals);
  // 0.1 + 0.2 differs from 0.3 in its last bit, so a rounded value would not pass the byte
  // comparison.
  kind_case<double>(d_, 8, {1.0 / 3, 0.1 + 0.2, 5e-324, 4, 5, 6}, edi_var_set_doubles, edi_var_get_doubles,
                    edi_var_set_domain_doubles, edi_var_get_domain_doubles);
  // Complex kinds: caller arrays of (real, imaginary) pairs.
  using B = const int*;
  kind_case<F2>(
      d_, 9, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}},
      [](B d, const char* n, B c, B r, B f, B k, const F2* v, int l) {
        // kind_case hands over F2 pointers while the call takes floats, so the lambda passes the
        // address of the first real part. The other lambdas do the same.
        return edi_var_set_complexes(d, n, c, r, f, k, &v->re, l);
      },
      [](B d, const char* n, B c, B r, B f, B k, F2* v, int l) {
        return edi_var_get_complexes(d, n, c, r, f, k, &v->re, l);
      },
      [](B d, const char* n, B c, B nd, const char* dn, B dl, B f, B k, const F2* v, int l, int w) {
        return edi_var_set_domain_complexes(d, n, c, nd, dn, dl, f, k, &v->re, l, w);
      },
      [](B d, const char* n, B c, B nd, const char* dn, B dl, B f, B k, F2* v, int l, int w) {
        return edi_var_get_domain_complexes(d, n, c, nd, dn, dl, f, k, &v->re, l, w);
      });
  kind_case<D2>(
      d_, 10, {{1, -1}, {2, -2}, {3, -3}, {4, -4}, {5, -5}, {6, -6}},
      [](B d, const char* n, B c, B r, B f, B k, const D2* v, int l) {
        return edi_var_set_dcomplexes(d, n, c, r, f, k, &v->re, l);
      },
      [](B d, const char* n, B c, B r, B f, B k, D2* v, int l) {
        return edi_var_get_dcomplexes(d, n, c, r, f, k, &v->re, l);
      },
      [](B d, const char* n, B c, B nd, const char* dn, B dl, B f, B k, const D2* v, int l, int w) {
        return edi_var_set_domain_dcomplexes(d, n, c, nd, dn, dl, f, k, &v->re, l, w);
      },
      [](B d, const char* n, B c, B nd, const char* dn, B dl, B f, B k, D2* v, int l, int w) {
        return edi_var_get_domain_dcomplexes(d, n, c, nd, dn, dl, f, k, &v->re, l, w);
      });
}

TEST_F(FlatValues, StringBoxesAndDomains) {
  make("s", {2, 2}, 3, {"a", "b"});
  // In box order these are elements (1,1), (2,1), (1,2) and (2,2), so the empty text sits at
  // (1,2).
  const std::vector<std::string> texts = {"one", "two\"quoted\"", "", "four%41"};
  const std::string in = slots(texts, 16);
  const std::vector<int> lens = lengths(texts);
  const int c = 1, r = 2, f[2] = {1, 1}, n[2] = {2, 2};
  ASSERT_EQ(edi_var_set_strings(&d_, "s", &c, &r, f, n, in.data(), lens.data(), 1, 16), 0);
  char out[4 * 4];
  // The '#' fill makes visible which bytes the truncated read leaves alone.
  std::memset(out, '#', sizeof out);
  int olens[4], cut = 0;
  // With slots of 4, two texts do not fit, of 11 and 7 characters. The result is 1, cut holds the
  // longer full length, 11, and olens keeps full lengths too. Short texts are not padded: "one"
  // leaves its fourth byte and the empty text its whole slot as '#'.
  EXPECT_EQ(edi_var_get_strings(&d_, "s", &c, &r, f, n, out, olens, &cut, 1, 4), 1);
  EXPECT_EQ(cut, 11);
  EXPECT_EQ(olens[1], 11);
  EXPECT_EQ(std::string(out, 16), "one#two\"####four");
  char wide[4 * 16];
  EXPECT_EQ(edi_var_get_strings(&d_, "s", &c, &r, f, n, wide, olens, &cut, 1, 16), 0);
  EXPECT_EQ(cut, 0);
  EXPECT_EQ(std::string(wide + 16, static_cast<std::size_t>(olens[1])), "two\"quoted\"");
  const int dl[2] = {1, 1}, nd = 2;
  // With b listed first, the order becomes (1,1), (1,2), (2,1), (2,2), so the second and third
  // texts change places. The box arrays f and n can be reused because both dimensions have the
  // same start and count.
  EXPECT_EQ(edi_var_get_domain_strings(&d_, "s", &c, &nd, "ba", dl, f, n, wide, olens, &cut, 1, 1, 16), 0);
  EXPECT_EQ(std::string(wide + 16, static_cast<std::size_t>(olens[1])), "");  // (1,2) comes second
  EXPECT_EQ(std::string(wide + 32, static_cast<std::size_t>(olens[2])), "two\"quoted\"");
  // The lengths returned by the read serve as input lengths here, so the texts go back to the
  // cells they came from.
  ASSERT_EQ(edi_var_set_domain_strings(&d_, "s", &c, &nd, "ba", dl, f, n, wide, olens, 1, 1, 16), 0);
  EXPECT_EQ(edi_var_get_strings(&d_, "s", &c, &r, f, n, wide, olens, &cut, 1, 16), 0);
  EXPECT_EQ(std::string(wide + 48, static_cast<std::size_t>(olens[3])), "four%41");
}

// No flag is set by hand: the set call alone must make close write the file, or the new value
// would be missing from it.
TEST_F(FlatValues, ChangesMarkTheFileForWriting) {
  make("x", {}, 8);
  ASSERT_EQ(close(d_), 0);
  const std::string before = read_bytes("v.edi");
  ASSERT_EQ(open(d_, "v.edi", "old"), 0);
  const int c = 1;
  const double v = 4.25;
  ASSERT_EQ(edi_var_set_double(&d_, "x", &c, &v, 1), 0);
  ASSERT_EQ(close(d_), 0);
  // The number is written with one blank in front, and this search depends on that exact text.
  EXPECT_NE(read_bytes("v.edi").find("<Value> 4.25</Value>"), std::string::npos);
  EXPECT_NE(read_bytes("v.edi"), before);
  ASSERT_EQ(open(d_, "v.edi", "old"), 0);  // for TearDown
}

}  // namespace
}  // namespace edi_test
