// Bessel functions against high-precision reference values.
#include "numlib/bessel.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using vexil::numlib::b01;
using vexil::numlib::besm;
using vexil::numlib::by01;
using vexil::numlib::neum;

namespace {

// J0..J11 at x, computed with 40-digit arithmetic.
struct JRow {
  double x;
  double j[12];
};
const JRow kJ[] = {
    {1e-3, {0.999999750000015625, 0.00049999993750000260417, 1.2499998958333365885e-7, 2.0833332031250032552e-11, 2.604166536458336046e-15, 2.6041665581597241598e-19, 2.1701388113839297824e-23, 1.5500991579086068236e-27, 9.6881197705680974997e-32, 5.3822887763775230238e-36, 2.6911443943049987833e-40, 1.2232474542735741746e-44}},
    {0.01, {0.99997500015624956597, 0.0049999375002604161241, 0.000012499895833658853624, 2.0833203125325520381e-8, 2.6041536458604600372e-11, 2.6041558159915984421e-14, 2.1701311384049672817e-17, 1.5500943622959143635e-20, 9.688093128271624289e-24, 5.3822754552277575141e-27, 2.6911383392363444211e-30, 1.2232449313280973431e-33}},
    {0.1, {0.99750156206604003228, 0.049937526036241997556, 0.0012489586587999188454, 0.000020820315754756261429, 2.6028648545684032338e-7, 2.603081790964440834e-9, 2.1693639603760023806e-11, 1.5496148676202273765e-13, 9.6854292315946462486e-16, 5.3809434916023275945e-18, 2.6905328954342155795e-20, 1.222992661035644588e-22}},
    {0.5, {0.93846980724081290423, 0.24226845767487388638, 0.030604023458682641307, 0.0025637299945872440754, 0.00016073647636428759684, 8.053627241357474086e-6, 3.3606846286188487954e-7, 1.2015867327763022876e-8, 3.758223154797609955e-10, 1.0446767589328979884e-11, 2.6131773608228030862e-13, 5.9418539622324614067e-15}},
    {1, {0.76519768655796655145, 0.44005058574493351596, 0.11490348493190048047, 0.019563353982668405919, 0.0024766389641099550438, 0.00024975773021123443138, 0.000020938338002389269966, 1.5023258174368082122e-6, 9.4223441726045005454e-8, 5.249250179911875043e-9, 2.630615123687453207e-10, 1.1980067463031370965e-11}},
    {2, {0.22389077914123566805, 0.5767248077568733872, 0.35283402861563771915, 0.1289432494744020511, 0.033995719807568434146, 0.0070396297558716854842, 0.0012024289717899932755, 0.00017494407486827416851, 0.000022179552287925904088, 2.4923434351330641954e-6, 2.5153862827167367096e-7, 2.3042847583672514223e-8}},
    {4.5, {-0.32054250898512142436, -0.23106043192337063401, 0.21784898368584558702, 0.42470397297745560025, 0.34842298028409521331, 0.19471465863871366786, 0.084276261135268493047, 0.030022037722002313597, 0.0091256339998498159226, 0.0024246609441303652386, 0.00057300977667164503195, 0.00012204917441027934779}},
    {7.5, {0.26633965788037839687, 0.13524842757970550518, -0.23027341052579026215, -0.25806091319346031166, 0.023824679971022012821, 0.28347390516255045867, 0.35414052691237859874, 0.28315093789725529931, 0.17440789049583129331, 0.088919228493851459752, 0.038998257889412210093, 0.015076125877914433829}},
    {-1.5, {0.51182767173591812875, -0.55793650791009964199, 0.23208767214421472724, -0.060963951141139630644, 0.011768132420343795338, -0.0017994217673606111588, 0.00022801269539361238753, -0.000024679795788287941412, 2.3320652970750656452e-6, -1.955673805127588038e-7, 1.4743269078040000389e-8, -1.0095405277745347198e-9}},
};

}  // namespace

TEST(Bessel, OrdersZeroAndOneAtThreeAndHundred) {
  // x, J0, J1, Y0, Y1 (40-digit references); the approximations hold 1e-7 at 3, 1e-8 at 100.
  const struct { double x, j0, j1, y0, y1, tol; } rows[] = {
      {3.0, -0.26005195490193343762, 0.33905895852593645893, 0.37685001001279038197, 0.32467442479179997844, 1e-7},
      {100.0, 0.019985850304223122424, -0.077145352014112158033, -0.077244313365083152254, -0.020372312002759793305, 1e-8},
  };
  for (const auto& r : rows) {
    double j0, j1, y0, y1;
    by01(r.x, j0, j1, y0, y1);
    EXPECT_NEAR(j0, r.j0, r.tol) << r.x;
    EXPECT_NEAR(j1, r.j1, r.tol) << r.x;
    EXPECT_NEAR(y0, r.y0, r.tol) << r.x;
    EXPECT_NEAR(y1, r.y1, r.tol) << r.x;
    double bj0, bj1;
    b01(r.x, bj0, bj1);
    EXPECT_EQ(bj0, j0);
    EXPECT_EQ(bj1, j1);
  }
  // The small-argument polynomials at exactly 3, to seven decimals.
  double j0, j1, y0, y1;
  by01(3.0, j0, j1, y0, y1);
  EXPECT_NEAR(j0, -0.2600520, 5e-8);
  EXPECT_NEAR(j1, 0.3390590, 5e-8);
  EXPECT_NEAR(y0, 0.3768500, 5e-8);
  EXPECT_NEAR(y1, 0.3246744, 5e-8);
  // The two branches meet at 3 within 1e-7.
  double k0, k1, z0, z1;
  by01(std::nextafter(3.0, 4.0), k0, k1, z0, z1);
  EXPECT_NEAR(k0, j0, 1e-7);
  EXPECT_NEAR(k1, j1, 1e-7);
  EXPECT_NEAR(z0, y0, 1e-7);
  EXPECT_NEAR(z1, y1, 1e-7);
}

TEST(Bessel, WindowOfThreeOrdersUpToTen) {
  for (const auto& r : kJ) {
    for (int n = 1; n <= 10; ++n) {
      std::array<double, 3> jn;
      besm(r.x, n, jn);
      for (int i = 0; i < 3; ++i) {
        const double ref = r.j[n - 1 + i];
        // Where the order exceeds the argument the values are relatively accurate;
        // elsewhere they carry the 1e-7 absolute error of J0 and J1.
        const double tol = (n >= std::fabs(r.x)) ? 1e-10 * std::fabs(ref) : 2e-7;
        EXPECT_NEAR(jn[i], ref, tol) << "x=" << r.x << " n=" << n << " order " << n - 1 + i;
      }
    }
  }
}

TEST(Bessel, HighOrderAtSmallArgumentIsNotTheUpwardRecurrence) {
  // J6(1) = 2.0938338e-5; the upward recurrence from J0, J1 is 31 % off here.
  std::array<double, 3> jn;
  besm(1.0, 6, jn);
  EXPECT_NEAR(jn[1], 0.000020938338002389269966, 1e-15);
  // Deep in the region where the upward recurrence explodes: x, n and J(n-1),
  // J(n), J(n+1) from 40-digit arithmetic. The downward recurrence over about
  // n + sqrt(160 n) steps and its normalisation sum add a rounding error of a
  // few hundred ulps at most: 1e-12 relative.
  const struct {
    double x;
    int n;
    double j[3];
  } rows[] = {
      {0.5, 40, {1.61955858786505152668e-70, 1.01226269590035941274e-72, 6.17255755235337024313e-75}},
      {1, 30, {2.08915998171816817322e-40, 3.48286979425148290225e-42, 5.6189483272156813177e-44}},
      {10, 60, {8.2343058800747106882e-40, 6.90943324943996189811e-41, 5.70140192532435895268e-42}},
      {20, 100, {3.92214154275515570402e-58, 3.96175509433625177383e-59, 3.96135515810960698164e-60}},
      {50, 100, {4.16835794741408919945e-21, 1.11592736908380927801e-21, 2.95351528921147912569e-22}},
      {100, 150, {7.13935303605411283198e-16, 2.7229021718820480749e-16, 1.02935347959203139272e-16}},
      {-10, 60, {-8.2343058800747106882e-40, 6.90943324943996189811e-41, -5.70140192532435895268e-42}},
  };
  for (const auto& r : rows) {
    besm(r.x, r.n, jn);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(jn[i], r.j[i], 1e-12 * std::fabs(r.j[i])) << "x=" << r.x << " order " << r.n - 1 + i;
  }
  // J999(20) = 2.2e-1566 and its neighbours lie far below the smallest
  // subnormal: the nearest doubles are zeros.
  besm(20.0, 1000, jn);
  EXPECT_EQ(jn, (std::array<double, 3>{0.0, 0.0, 0.0}));
}

TEST(Bessel, EdgeCasesOfTheWindow) {
  std::array<double, 3> jn, j0;
  double b0, b1;
  b01(2.5, b0, b1);
  besm(2.5, 0, j0);
  EXPECT_EQ(j0, (std::array<double, 3>{-b1, b0, b1}));
  besm(2.5, -3, jn);
  EXPECT_EQ(jn, j0);
  besm(0.0, 0, jn);
  EXPECT_EQ(jn, (std::array<double, 3>{-0.0, 1.0, 0.0}));
  besm(0.0, 1, jn);
  EXPECT_EQ(jn, (std::array<double, 3>{1.0, 0.0, 0.0}));
  besm(5.0e-5, 2, jn);
  b01(5.0e-5, b0, b1);
  EXPECT_EQ(jn, (std::array<double, 3>{b1, 0.0, 0.0}));
  besm(5.0e-5, 3, jn);
  EXPECT_EQ(jn, (std::array<double, 3>{0.0, 0.0, 0.0}));
  // 1e-4 lies above the single-precision threshold: J2 is computed.
  besm(1.0e-4, 2, jn);
  EXPECT_NEAR(jn[1], 1.25e-9, 1e-15);
  // Parity: J(k)(-x) = (-1)^k J(k)(x), on both sides of the order/argument boundary.
  for (double x : {0.7, 2.9, 3.5, 12.0})
    for (int n : {1, 2, 5, 9}) {
      std::array<double, 3> p, m;
      besm(x, n, p);
      besm(-x, n, m);
      for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(m[i], ((n - 1 + i) % 2 ? -1.0 : 1.0) * p[i]) << x << " " << n;
    }
}

TEST(Bessel, NeumannWindowAndSmallArgument) {
  std::array<double, 3> yn;
  neum(100.0, 1, yn);
  double j0, j1, y0, y1;
  by01(100.0, j0, j1, y0, y1);
  EXPECT_EQ(yn[0], y0);
  EXPECT_EQ(yn[1], y1);
  // Y2(100) = 2 Y1 / 100 - Y0
  EXPECT_NEAR(yn[2], 0.076836867125027956, 2e-8);
  // Y1, Y2, Y3 at small arguments (40-digit references). The leading coefficient
  // -0.6366198 of the small-argument Y1 polynomial is 2/pi to 4e-8 relative; it
  // dominates Y1 there and, through the recurrence, Y2 and Y3: 1e-7 relative.
  const struct {
    double x;
    double y[3];
  } rows[] = {
      {1e-5, {-63661.9772753654851575, -12732395447.6699367478, -5092958179004312.72184}},
      {0.1, {-6.4589510947020269877, -127.64478324269017291, -5099.33237861290488941}},
  };
  for (const auto& r : rows) {
    neum(r.x, 2, yn);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(yn[i], r.y[i], 1e-7 * std::fabs(r.y[i])) << "x=" << r.x << " order " << i + 1;
  }
}
