// Two-dimensional cubic interpolation of a three-component complex table.
#include "fieldlib/interp2d.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace vexil::fieldlib;
using cplx = std::complex<double>;

namespace {

// Table of nx x ny samples, component k contiguous, then i, then j.
struct Grid {
  int nx, ny;
  std::vector<cplx> v;
  Grid(int nx_, int ny_) : nx(nx_), ny(ny_), v(3 * nx_ * ny_) {}
  cplx& at(int k, int i, int j) { return v[(k - 1) + 3 * ((i - 1) + nx * (j - 1))]; }
  ComplexTable3 table() const { return {v.data(), 1, 3, 0}; }
};

// f(x, y) at grid position (x, y) for component k.
cplx linear(int k, double x, double y) { return cplx(1.0 + 2.0 * x - 0.5 * y + k, 3.0 * y - x * 0.25 * k); }

Grid make(int nx, int ny, cplx (*f)(int, double, double)) {
  Grid g(nx, ny);
  for (int k = 1; k <= 3; ++k)
    for (int i = 1; i <= nx; ++i)
      for (int j = 1; j <= ny; ++j) g.at(k, i, j) = f(k, i - 1.0, j - 1.0);
  return g;
}

}  // namespace

TEST(Interp2d, ReproducesSamplesAndLinearFunctions) {
  for (auto [nx, ny] : {std::pair{1, 1}, {2, 5}, {3, 3}, {4, 7}, {9, 6}}) {
    Grid g = make(nx, ny, linear);
    cplx r[3];
    for (int i = 1; i <= nx; ++i)
      for (int j = 1; j <= ny; ++j) {
        cubic_2df_complex("on ", g.table(), nx, ny, i - 1.0, j - 1.0, r);
        for (int k = 1; k <= 3; ++k) EXPECT_LT(std::abs(r[k - 1] - g.at(k, i, j)), 1e-13);
      }
    // Inside and outside (extrapolated) points on a linear table.
    for (double x : {-1.3, -0.2, 0.4, 1.5, nx - 1.5, nx + 0.7})
      for (double y : {-0.9, 0.25, 2.5, ny - 0.1, ny + 1.2}) {
        cubic_2df_complex("on ", g.table(), nx, ny, x, y, r);
        for (int k = 1; k <= 3; ++k) {
          const cplx expect = linear(k, nx == 1 ? 0.0 : x, ny == 1 ? 0.0 : y);
          EXPECT_LT(std::abs(r[k - 1] - expect), 1e-12) << nx << "x" << ny << " at " << x << "," << y;
        }
      }
  }
}

TEST(Interp2d, StencilsByTableSize) {
  // Along x: samples of x^3 (cubic interior), x^2 (quadratic with three samples).
  auto cube = [](int, double x, double) { return cplx(x * x * x, 0.0); };
  auto square = [](int, double x, double) { return cplx(x * x, -x * x); };
  Grid g7 = make(7, 1, cube);
  cplx r[3];
  cubic_2df_complex("on ", g7.table(), 7, 1, 2.5, 0.0, r);
  // Catmull-Rom between samples 2 and 3 of x^3 at 2.5: (2*8 + 0.5*(27-1) + 0.25*(2-40+108-64) + 0.125*(24-81+64-1)) / 2
  EXPECT_NEAR(r[0].real(), (16 + 13 + 1.5 + 0.75) / 2, 1e-13);
  Grid g3 = make(3, 1, square);
  for (double x : {-2.0, 0.3, 1.7, 4.0}) {
    cubic_2df_complex("on ", g3.table(), 3, 1, x, 0.0, r);
    EXPECT_LT(std::abs(r[1] - cplx(x * x, -x * x)), 1e-12) << x;
  }
}

TEST(Interp2d, ExtrapolationSwitchAndAmplitude) {
  Grid g = make(4, 4, linear);
  cplx r[3];
  int status = 5;
  cubic_2d_complex3("off", g.table(), 4, 4, -1e-11, 1.0, r, &status);
  EXPECT_EQ(status, 0);
  EXPECT_LT(std::abs(r[0] - linear(1, -1e-11, 1.0)), 1e-12);
  cubic_2d_complex3("off", g.table(), 4, 4, -2e-10, 1.0, r, &status);
  EXPECT_EQ(status, -1);
  for (const cplx& v : r) EXPECT_EQ(v, cplx(0.0, 0.0));
  EXPECT_EQ(cubic_2df_complex("off", g.table(), 4, 4, 1.0, 3.0 + 2e-10, r), 0);
  EXPECT_EQ(r[2], cplx(0.0, 0.0));
  status = 5;
  cubic_2d_complex3("on ", g.table(), 4, 4, -2e-10, 1.0, r, &status);
  EXPECT_EQ(status, 5);
  EXPECT_LT(std::abs(r[0] - linear(1, -2e-10, 1.0)), 1e-12);

  // Constant modulus, turning phase: the amplitude stays 2, imaginary part 0.
  auto turning = [](int k, double x, double y) { return std::polar(2.0, 0.7 * x + 0.3 * y * k); };
  Grid p = make(5, 6, turning);
  for (double x : {0.5, 2.2, 3.9})
    for (double y : {0.1, 2.5, 4.8}) {
      cubic_2df_amp("on ", p.table(), 5, 6, x, y, r);
      for (const cplx& v : r) {
        EXPECT_NEAR(v.real(), 2.0, 1e-13);
        EXPECT_EQ(v.imag(), 0.0);
      }
    }
}
