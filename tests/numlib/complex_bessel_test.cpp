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
