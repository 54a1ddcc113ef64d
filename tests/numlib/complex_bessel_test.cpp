// Support routines of the complex Bessel function unit: machine constants,
// complex arithmetic against std::complex, branches of log and sqrt, the
// underflow check and ln Gamma against high-precision references.
#include "numlib/complex_bessel.hpp"

#include <gtest/gtest.h>
#include <omp.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

using namespace vexil::numlib;
using cd = std::complex<double>;

TEST(ComplexBesselSupport, MachineConstants) {
  EXPECT_EQ(d1mach(1), std::ldexp(1.0, -1022));
  EXPECT_EQ(d1mach(2), 1.7976931348623157e308);
  EXPECT_EQ(d1mach(3), std::ldexp(1.0, -53));
  EXPECT_EQ(d1mach(4), std::ldexp(1.0, -52));
  EXPECT_NEAR(d1mach(5), std::log10(2.0), 1e-17);
  const int expected[16] = {5, 6, 0, 0, 32, 4, 2, 31, 2147483647, 2, 24, -125, 128, 53, -1021, 1024};
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(i1mach(i), expected[i - 1]) << i;
}

TEST(ComplexBesselSupportDeathTest, IndexOutsideTheTablesEndsTheRun) {
  const auto to_stderr = [] { ::dup2(2, 1); };
  EXPECT_EXIT((to_stderr(), d1mach(6)), testing::ExitedWithCode(1),
              "^ D1MACH - I OUT OF BOUNDS         6\n$");
  EXPECT_EXIT((to_stderr(), d1mach(0)), testing::ExitedWithCode(1), "OUT OF BOUNDS         0");
  EXPECT_EXIT((to_stderr(), i1mach(17)), testing::ExitedWithCode(1),
              "^1ERROR    1 IN I1MACH - I OUT OF BOUNDS\n$");
}

TEST(ComplexBesselSupport, ArithmeticAgreesWithStdComplex) {
  const cd values[] = {{1.5, -2.25}, {-3.0, 0.5}, {1e-300, 2e-300}, {1e300, -1e300}, {0.0, 4.0},
                       {-7.0, 0.0}, {2.0, 0.0}, {0.0, -0.5}, {-1e-5, -3e5}};
  for (const cd a : values) {
    // zabs scales by the larger part: 1e300 parts do not overflow.
    EXPECT_NEAR(zabs(a.real(), a.imag()), std::hypot(a.real(), a.imag()),
                2e-16 * std::hypot(a.real(), a.imag()));
    for (const cd b : values) {
      double cr, ci;
      zmlt(a.real(), a.imag(), b.real(), b.imag(), cr, ci);
      const cd p = a * b;
      if (std::isfinite(std::abs(p)) && std::abs(p) > 1e-290) {
        EXPECT_NEAR(std::abs(cd(cr, ci) - p), 0.0, 4e-16 * std::abs(a) * std::abs(b));
      }
      zdiv(a.real(), a.imag(), b.real(), b.imag(), cr, ci);
      const cd q = a / b;
      if (std::isfinite(std::abs(q)) && std::abs(q) > 1e-290 && std::abs(q) < 1e290) {
        EXPECT_NEAR(std::abs(cd(cr, ci) - q), 0.0, 1e-15 * std::abs(q));
      }
    }
  }
  // Results may overwrite the inputs.
  double xr = 1.0, xi = 2.0;
  zmlt(xr, xi, xr, xi, xr, xi);
  EXPECT_EQ(cd(xr, xi), cd(-3.0, 4.0));
  zdiv(xr, xi, xr, xi, xr, xi);
  EXPECT_NEAR(std::abs(cd(xr, xi) - 1.0), 0.0, 1e-16);
}

TEST(ComplexBesselSupport, ExpLogSqrtOnThePrincipalBranch) {
  struct Row {
    double r, i;
  };
  const Row rows[] = {{1.5, -2.25}, {-3.0, 0.5},  {-3.0, -0.5}, {0.0, 4.0},  {0.0, -4.0},
                      {-7.0, 0.0},  {2.0, 0.0},   {0.3, 1e-9},  {-2.0, 3.0}, {-2.0, -3.0}};
  for (const Row& row : rows) {
    const cd z(row.r, row.i);
    double br, bi;
    int ierr = -1;
    zlog(row.r, row.i, br, bi, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_NEAR(std::abs(cd(br, bi) - std::log(z)), 0.0, 1e-15 * (1 + std::abs(std::log(z))));
    zsqrt(row.r, row.i, br, bi);
    EXPECT_NEAR(std::abs(cd(br, bi) - std::sqrt(z)), 0.0, 1e-15 * std::sqrt(std::abs(z)));
    EXPECT_GE(br, 0.0);
    zexp(row.r, row.i, br, bi);
    EXPECT_NEAR(std::abs(cd(br, bi) - std::exp(z)), 0.0, 1e-15 * std::abs(std::exp(z)));
  }
  // The negative real axis belongs to the upper side for both zero signs.
  for (double zero_imag : {0.0, -0.0}) {
    double br, bi;
    int ierr;
    zlog(-4.0, zero_imag, br, bi, ierr);
    EXPECT_DOUBLE_EQ(bi, std::numbers::pi);
    zsqrt(-4.0, zero_imag, br, bi);
    EXPECT_EQ(br, 0.0);
    EXPECT_EQ(bi, 2.0);
  }
  double br = 9, bi = 9;
  int ierr = 0;
  zlog(0.0, 0.0, br, bi, ierr);
  EXPECT_EQ(ierr, 1);
  zsqrt(0.0, 0.0, br, bi);
  EXPECT_EQ(br, 0.0);
  EXPECT_EQ(bi, 0.0);
}

TEST(ComplexBesselSupport, HyperbolicSineAndCosine) {
  for (const cd z : {cd(0.5, -1.25), cd(-3.0, 2.0), cd(0.0, 1.0), cd(20.0, 0.1)}) {
    double sr, si, cr, ci;
    zshch(z.real(), z.imag(), sr, si, cr, ci);
    EXPECT_NEAR(std::abs(cd(sr, si) - std::sinh(z)), 0.0, 1e-15 * std::abs(std::cosh(z)));
    EXPECT_NEAR(std::abs(cd(cr, ci) - std::cosh(z)), 0.0, 1e-15 * std::abs(std::cosh(z)));
  }
}

TEST(ComplexBesselSupport, UnderflowCheckOfScaledValues) {
  const double ascle = 1e-300, tol = d1mach(4);
  struct Row {
    double yr, yi;
    int nz;
  };
  const Row rows[] = {
      {1e-10, 1e-10, 0},     // smaller part above ascle
      {1e-301, 1.0, 0},      // the larger part carries the value
      {-1.0, -1e-305, 0},
      {1e-301, 1e-290, 1},   // both parts on the underflow scale
      {1e-305, -1e-304, 1},
      {0.0, 0.0, 0},
  };
  for (const Row& row : rows) {
    int nz = -1;
    zuchk(row.yr, row.yi, nz, ascle, tol);
    EXPECT_EQ(nz, row.nz) << row.yr << " " << row.yi;
  }
}

TEST(ComplexBesselSupport, LnGammaAgainstHighPrecisionValues) {
  // Reference values: mpmath loggamma at 40 digits of the double arguments.
  struct Row {
    double z, lngamma;
  };
  const Row rows[] = {
      {0.001, 6.9071788853838536617},       {0.5, 0.57236494292470008707},
      {0.999999, 5.7721648738556523794e-7}, {1.5, -0.12078223763524522235},
      {2.99999999, 0.69314717133210203426}, {3.25, 0.93580193110872535826},
      {6.9, 6.3927444564055958852},         {7, 6.5792512120101009951},
      {10.5, 13.940625219403763633},        {50, 144.56574394634488601},
      {100, 359.13420536957539878},         {100.5, 361.43554046777762156},
      {101, 363.73937555556349014},         {101.25, 364.89222670395091354},
      {1000.75, 5910.4011459262332431},     {1e-30, 69.077552789821370437},
      {1e5, 1051287.7089736568949},
  };
  for (const Row& row : rows) {
    int ierr = -1;
    const double v = dgamln(row.z, ierr);
    EXPECT_EQ(ierr, 0);
    // Below 7 the series runs at z + shift and the logs of terms of size ~10
    // cancel: absolute error a few 1e-15.
    EXPECT_NEAR(v, row.lngamma, 4e-15 * std::max(std::abs(row.lngamma), 8.0)) << row.z;
  }
  // Just below an integer (3.0 in single precision) the series is used, not the
  // integer's table value ln 2: the reference row 2.99999999 above checks that.
  // Integers come from the table: ln Gamma(1) = ln Gamma(2) = 0 exactly.
  int ierr = -1;
  EXPECT_EQ(dgamln(1.0, ierr), 0.0);
  EXPECT_EQ(dgamln(2.0, ierr), 0.0);
  // Recurrence ln Gamma(z + 1) = ln Gamma(z) + ln z across the table and series paths.
  for (double z = 0.37; z < 120; z *= 1.7)
    EXPECT_NEAR(dgamln(z + 1, ierr) - dgamln(z, ierr), std::log(z), 1e-14 * (1 + dgamln(z + 1, ierr)))
        << z;
  for (double bad : {0.0, -1.0, -0.5}) {
    ierr = 0;
    EXPECT_EQ(dgamln(bad, ierr), 0.0);
    EXPECT_EQ(ierr, 1);
  }
}

TEST(ComplexBesselSupport, OneAndManyThreadsGiveIdenticalResults) {
  const int n = 4000;
  std::vector<double> serial(3 * n), parallel(3 * n);
  const auto body = [](int k, double* out) {
    const double z = 0.01 + 0.0371 * k;
    int ierr;
    out[0] = dgamln(z, ierr);
    zsqrt(z - 70.0, 0.3 * z, out[1], out[2]);
  };
  for (int k = 0; k < n; ++k) body(k, &serial[3 * k]);
#pragma omp parallel for num_threads(4)
  for (int k = 0; k < n; ++k) body(k, &parallel[3 * k]);
  EXPECT_EQ(serial, parallel);
}

// ---- Bessel, Hankel and Airy functions ---------------------------------------

namespace {

struct Result {
  cd value;
  int nz = -9, ierr = -9;
};

// One member of the named function at order nu (kode 1 or 2).
Result eval(const std::string& f, double nu, cd z, int kode = 1) {
  double cr[1] = {0}, ci[1] = {0}, wr[1], wi[1];
  Result r;
  const double zr = z.real(), zi = z.imag();
  const int n = 1;
  if (f == "J") zbesj(zr, zi, nu, kode, n, cr, ci, r.nz, r.ierr);
  if (f == "Y") zbesy(zr, zi, nu, kode, n, cr, ci, r.nz, wr, wi, r.ierr);
  if (f == "I") zbesi(zr, zi, nu, kode, n, cr, ci, r.nz, r.ierr);
  if (f == "K") zbesk(zr, zi, nu, kode, n, cr, ci, r.nz, r.ierr);
  if (f == "H1" || f == "H2") {
    const int m = f == "H1" ? 1 : 2;
    zbesh(zr, zi, nu, kode, m, n, cr, ci, r.nz, r.ierr);
  }
  if (f == "Ai" || f == "Ai'") {
    const int id = f == "Ai" ? 0 : 1;
    zairy(zr, zi, id, kode, cr[0], ci[0], r.nz, r.ierr);
  }
  if (f == "Bi" || f == "Bi'") {
    const int id = f == "Bi" ? 0 : 1;
    r.nz = 0;
    zbiry(zr, zi, id, kode, cr[0], ci[0], r.ierr);
  }
  r.value = cd(cr[0], ci[0]);
  return r;
}

double rel(cd a, cd b) { return std::abs(a - b) / std::abs(b); }

struct Reference {
  const char* f;
  double nu, zr, zi, re, im;
};
const Reference kReference[] = {
#include "numlib/complex_bessel_reference.inc"
};

}  // namespace

TEST(ComplexBessel, ValuesAtZero) {
  struct Row {
    const char* f;
    double re;
  };
  // Ai(0) = 1/(3^(2/3) Gamma(2/3)) and its kin, to the last digit.
  const Row rows[] = {{"Ai", 0.3550280538878172}, {"Ai'", -0.2588194037928068},
                      {"Bi", 0.6149266274460007}, {"Bi'", 0.4482883573538264}};
  for (const Row& row : rows) {
    const Result r = eval(row.f, 0, 0.0);
    EXPECT_EQ(r.ierr, 0);
    EXPECT_NEAR(r.value.real(), row.re, 2e-16) << row.f;
    EXPECT_EQ(r.value.imag(), 0.0) << row.f;
  }
  for (const bool modified : {false, true}) {
    double cr[3] = {9, 9, 9}, ci[3] = {9, 9, 9};
    int nz = -1, ierr = -1;
    const double z0 = 0, fnu = 0;
    const int kode = 1, n = 3;
    if (modified)
      zbesi(z0, z0, fnu, kode, n, cr, ci, nz, ierr);
    else
      zbesj(z0, z0, fnu, kode, n, cr, ci, nz, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(cr[0], 1.0);
    EXPECT_EQ(cr[1], 0.0);
    EXPECT_EQ(cr[2], 0.0);
    EXPECT_EQ(ci[0], 0.0);
  }
  // K, Y and H at z = 0: input error, outputs untouched.
  for (const char* f : {"K", "Y", "H1", "H2"}) {
    const Result r = eval(f, 0.0, 0.0);
    EXPECT_EQ(r.ierr, 1) << f;
    EXPECT_EQ(r.nz, 0) << f;
    EXPECT_EQ(r.value, cd(0.0, 0.0)) << f;
  }
}

TEST(ComplexBessel, WorkedValuesAtOnePlusI) {
  struct Row {
    const char* f;
    double nu;
    cd expected;
  };
  const Row rows[] = {
      {"J", 0.0, {0.937608476806029, -0.496529947609122}},
      {"Y", 0.0, {0.445474488936033, 0.710158582003735}},
      {"K", 0.0, {0.0801977269465178, -0.35727745928533}},
      {"H1", 0.0, {0.227449894802295, -0.0510554586730896}},
      {"J", 0.5, {0.967901282890131, 0.0602046062142817}},
      {"Ai", 0.0, {0.0604583083718381, -0.151889565877181}},
  };
  for (const Row& row : rows) {
    const Result r = eval(row.f, row.nu, cd(1.0, 1.0));
    EXPECT_EQ(r.ierr, 0) << row.f;
    // The quoted values carry 15 digits.
    EXPECT_LT(rel(r.value, row.expected), 1e-14) << row.f << " " << r.value;
  }
}

TEST(ComplexBessel, ReferenceTableOfHighPrecisionValues) {
  int checked = 0;
  for (const Reference& ref : kReference) {
    const cd z(ref.zr, ref.zi), expected(ref.re, ref.im);
    const Result r = eval(ref.f, ref.nu, z);
    ASSERT_TRUE(r.ierr == 0 || r.ierr == 3) << ref.f << " " << ref.nu << " " << z;
    if (r.ierr != 0) continue;
    ++checked;
    // Orders up to 50: 1e-13. Above the large-order switch the value is
    // exp(s) times a sum, with |s| ~ |ln |f|| in the hundreds: the exponential
    // alone carries |s| eps, so the bound grows with it.
    const double tol =
        ref.nu <= 50 ? 1e-13 : 1e-15 * std::max(100.0, std::abs(std::log(std::abs(expected))));
    EXPECT_LT(rel(r.value, expected), tol)
        << ref.f << "(" << ref.nu << ", " << z << ") = " << r.value << " vs " << expected;
  }
  EXPECT_GT(checked, 750);
}

TEST(ComplexBessel, WronskiansAndConnections) {
  const double nus[] = {0.0, 0.4, 1.0, 3.5, 17.0, 42.25};
  const cd zs[] = {{0.7, 0.2}, {3.0, -4.0}, {-12.0, 5.0}, {-0.3, -2.5}, {25.0, 30.0}, {60.0, -1.0}};
  for (double nu : nus)
    for (cd z : zs) {
      const cd j0 = eval("J", nu, z).value, j1 = eval("J", nu + 1, z).value;
      const cd y0 = eval("Y", nu, z).value, y1 = eval("Y", nu + 1, z).value;
      const cd i0 = eval("I", nu, z).value, i1 = eval("I", nu + 1, z).value;
      const cd k0 = eval("K", nu, z).value, k1 = eval("K", nu + 1, z).value;
      const cd h1 = eval("H1", nu, z).value, h2 = eval("H2", nu, z).value;
      const double pi = std::numbers::pi;
      // Each identity holds to rounding relative to the size of its products.
      const double sj = std::abs(j0 * y1) + std::abs(j1 * y0);
      EXPECT_LT(std::abs(j0 * y1 - j1 * y0 + 2.0 / (pi * z)), 1e-13 * sj) << nu << z;
      const double si = std::abs(i0 * k1) + std::abs(i1 * k0);
      EXPECT_LT(std::abs(i0 * k1 + i1 * k0 - 1.0 / z), 1e-13 * si) << nu << z;
      const cd i(0.0, 1.0);
      EXPECT_LT(std::abs(h1 - (j0 + i * y0)), 1e-13 * (std::abs(j0) + std::abs(y0))) << nu << z;
      EXPECT_LT(std::abs(h2 - (j0 - i * y0)), 1e-13 * (std::abs(j0) + std::abs(y0))) << nu << z;
      // Conjugate arguments give conjugate values.
      for (const char* f : {"J", "Y", "I", "K"}) {
        const cd a = eval(f, nu, z).value, b = eval(f, nu, std::conj(z)).value;
        EXPECT_LT(std::abs(a - std::conj(b)), 1e-14 * std::abs(a)) << f << nu << z;
      }
    }
  // Airy Wronskian Ai Bi' - Ai' Bi = 1/pi, across the series and the K/I regions.
  for (cd z : {cd(0.3, 0.4), cd(2.5, -1.0), cd(-6.0, 3.0), cd(-0.9, -0.2), cd(12.0, 8.0)}) {
    const cd ai = eval("Ai", 0, z).value, aid = eval("Ai'", 0, z).value;
    const cd bi = eval("Bi", 0, z).value, bid = eval("Bi'", 0, z).value;
    const double scale = std::abs(ai * bid) + std::abs(aid * bi);
    EXPECT_LT(std::abs(ai * bid - aid * bi - 1.0 / std::numbers::pi), 1e-13 * scale) << z;
  }
  // Y of a real positive argument is real to machine precision: its imaginary
  // part is the rounding left from I(-ix) (of the size of J) and K terms.
  for (double x : {0.5, 3.0, 47.0}) {
    const cd y = eval("Y", 1.5, x).value, j = eval("J", 1.5, x).value;
    EXPECT_LT(std::abs(y.imag()), 1e-15 * (std::abs(j) + std::abs(y))) << x;
  }
}

TEST(ComplexBessel, StatusCodes) {
  struct Row {
    const char* f;
    double nu;
    cd z;
    int kode, ierr, nz;
  };
  const Row rows[] = {
      {"J", 0.0, 40000.0, 1, 3, 0},           // |z| above sqrt(2^30)
      {"J", 0.0, 1.1e9, 1, 4, 0},             // |z| above 2^30
      {"I", 1.1e9, 1.0, 1, 4, 0},             // order above 2^30
      {"I", 0.0, 800.0, 1, 2, 0},             // exp(800) overflows
      {"Ai", 0.0, 200.0, 1, 0, 1},            // Ai underflows
      {"Ai", 0.0, 200.0, 2, 0, 0},            // ... but not scaled
      {"Ai", 0.0, 1100.0, 1, 3, 1},           // |z| above 2^10 for Airy
      {"Bi", 0.0, 2.0e6, 1, 4, 0},            // |z| above 2^20 for Airy
      {"J", -0.5, 1.0, 1, 1, 0},              // fnu < 0
      {"J", 0.0, 1.0, 3, 1, 0},               // kode 3
      {"K", 0.0, 0.0, 1, 1, 0},               // z = 0
  };
  for (const Row& row : rows) {
    const Result r = eval(row.f, row.nu, row.z, row.kode);
    EXPECT_EQ(r.ierr, row.ierr) << row.f << " " << row.nu << " " << row.z;
    EXPECT_EQ(r.nz, row.nz) << row.f << " " << row.nu << " " << row.z;
  }
  // Input errors of the arguments not in eval: n, m and id.
  double cr[1], ci[1], wr[1], wi[1], ar, ai;
  int nz = -1, ierr = -1;
  const double one = 1.0, zero = 0.0;
  const int kode = 1, n0 = 0, n1 = 1, m3 = 3, id2 = 2;
  zbesj(one, one, zero, kode, n0, cr, ci, nz, ierr);
  EXPECT_EQ(ierr, 1);
  zbesy(one, one, zero, kode, n0, cr, ci, nz, wr, wi, ierr);
  EXPECT_EQ(ierr, 1);
  zbesh(one, one, zero, kode, m3, n1, cr, ci, nz, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(nz, 0);
  zairy(one, one, id2, kode, ar, ai, nz, ierr);
  EXPECT_EQ(ierr, 1);
  zbiry(one, one, id2, kode, ar, ai, ierr);
  EXPECT_EQ(ierr, 1);
}

TEST(ComplexBessel, ScaledValuesCarryTheirFactors) {
  const cd zs[] = {{2.0, 3.0}, {-7.0, 1.5}, {15.0, -20.0}, {-0.4, -0.9}};
  for (cd z : zs) {
    const cd i(0.0, 1.0);
    const cd zeta = 2.0 / 3.0 * z * std::sqrt(z);
    struct Row {
      const char* f;
      cd factor;
    };
    const Row rows[] = {
        {"J", std::exp(-std::abs(z.imag()))},     {"Y", std::exp(-std::abs(z.imag()))},
        {"I", std::exp(-std::abs(z.real()))},     {"K", std::exp(z)},
        {"H1", std::exp(-i * z)},                 {"H2", std::exp(i * z)},
        {"Ai", std::exp(zeta)},                   {"Ai'", std::exp(zeta)},
        {"Bi", std::exp(-std::abs(zeta.real()))}, {"Bi'", std::exp(-std::abs(zeta.real()))},
    };
    for (const Row& row : rows) {
      const Result plain = eval(row.f, 2.5, z, 1), scaled = eval(row.f, 2.5, z, 2);
      ASSERT_EQ(plain.ierr, 0);
      ASSERT_EQ(scaled.ierr, 0);
      EXPECT_LT(rel(scaled.value, plain.value * row.factor), 1e-13) << row.f << z;
    }
  }
  // I(800) overflows unscaled; scaled it is exp(-800) I(800) (mpmath).
  const Result r = eval("I", 0.0, 800.0, 2);
  EXPECT_EQ(r.ierr, 0);
  EXPECT_LT(rel(r.value, 0.01410694500586918398), 1e-14);
  // Ai(200) scaled: exp(zeta) Ai(200) (mpmath).
  const Result a = eval("Ai", 0.0, 200.0, 2);
  EXPECT_LT(rel(a.value, 0.07501041684381093191), 1e-14);
}

TEST(ComplexBessel, SequencesEqualSingleCalls) {
  // Orders from 0.7 (series, Miller, asymptotic regions) and from 88.25 (above
  // the large-order switch: the uniform expansions and their recurrences).
  const cd zs[] = {{1.2, 0.4}, {-9.0, 6.0}, {30.0, -45.0}, {0.05, 0.02}, {70.0, 20.0},
                   {-40.0, -90.0}};
  const int n = 12;
  for (double fnu : {0.7, 88.25})
  for (cd z : zs)
    for (const char* f : {"J", "Y", "I", "K", "H1", "H2"}) {
      double cr[n], ci[n], wr[n], wi[n];
      int nz = 0, ierr = 0;
      const double zr = z.real(), zi = z.imag();
      const int kode = 1;
      const std::string name = f;
      if (name == "J") zbesj(zr, zi, fnu, kode, n, cr, ci, nz, ierr);
      if (name == "Y") zbesy(zr, zi, fnu, kode, n, cr, ci, nz, wr, wi, ierr);
      if (name == "I") zbesi(zr, zi, fnu, kode, n, cr, ci, nz, ierr);
      if (name == "K") zbesk(zr, zi, fnu, kode, n, cr, ci, nz, ierr);
      if (name == "H1" || name == "H2") {
        const int m = name == "H1" ? 1 : 2;
        zbesh(zr, zi, fnu, kode, m, n, cr, ci, nz, ierr);
      }
      if (ierr == 2) {  // large orders at small |z|: the last member overflows
        EXPECT_EQ(eval(f, fnu + n - 1, z).ierr, 2) << f << " " << fnu << " " << z;
        continue;
      }
      ASSERT_EQ(ierr, 0) << f << " " << fnu << " " << z;
      if (nz != 0) continue;  // members set to zero by underflow: compared elsewhere
      for (int k = 0; k < n; ++k) {
        const cd single = eval(f, fnu + k, z).value;
        // Recurrences and direct evaluation agree to the algorithm's accuracy.
        EXPECT_LT(std::abs(cd(cr[k], ci[k]) - single), 1e-12 * std::abs(single) + 1e-300)
            << f << " k=" << k << " z=" << z;
      }
    }
}

TEST(ComplexBessel, OneAndManyThreadsGiveIdenticalResults) {
  const int n = 600;
  std::vector<cd> serial(6 * n), parallel(6 * n);
  const auto body = [](int k, cd* out) {
    const cd z(-40.0 + 0.137 * k, 25.0 - 0.091 * k);
    const double nu = 0.1 * (k % 400);
    const char* fs[6] = {"J", "Y", "I", "K", "H1", "Ai"};
    for (int f = 0; f < 6; ++f) out[f] = eval(fs[f], nu, z).value;
  };
  for (int k = 0; k < n; ++k) body(k, &serial[6 * k]);
#pragma omp parallel for num_threads(4)
  for (int k = 0; k < n; ++k) body(k, &parallel[6 * k]);
  for (int k = 0; k < 6 * n; ++k) {
    EXPECT_EQ(serial[k].real(), parallel[k].real()) << k;
    EXPECT_EQ(serial[k].imag(), parallel[k].imag()) << k;
  }
}

TEST(ComplexBessel, UnderflowedMembersAndTheirCount) {
  const int n = 200;
  std::vector<double> cr(n), ci(n);
  int nz = -1, ierr = -1;
  const int kode = 1, m1 = 1;
  // J of growing order at small z: the last nz members underflow to zero.
  const double small = 0.1, zero = 0.0, fnu0 = 0.0;
  zbesj(small, zero, fnu0, kode, n, cr.data(), ci.data(), nz, ierr);
  EXPECT_EQ(ierr, 0);
  ASSERT_GT(nz, 0);
  ASSERT_LT(nz, n);
  for (int k = 0; k < n; ++k) {
    const bool zeroed = k >= n - nz;
    EXPECT_EQ(cr[k] == 0.0 && ci[k] == 0.0, zeroed) << k;
  }
  // H1 far up the imaginary axis (as K of growing order): the first nz members
  // underflow; the others are those of single calls.
  const double x = 1.0, y = 706.0;
  zbesh(x, y, fnu0, kode, m1, n, cr.data(), ci.data(), nz, ierr);
  EXPECT_EQ(ierr, 0);
  ASSERT_GT(nz, 0);
  ASSERT_LT(nz, n);
  for (int k = 0; k < n; ++k) {
    if (k < nz) {
      EXPECT_EQ(cr[k], 0.0) << k;
      EXPECT_EQ(ci[k], 0.0) << k;
    } else {
      const cd single = eval("H1", k, cd(x, y)).value;
      EXPECT_LT(rel(cd(cr[k], ci[k]), single), 1e-12) << k;
    }
  }
  // K at 800: every member underflows, counted with ierr 0.
  const double far = 800.0;
  const int three = 3;
  zbesk(far, zero, fnu0, kode, three, cr.data(), ci.data(), nz, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(nz, 3);
  EXPECT_EQ(cr[0], 0.0);
}
