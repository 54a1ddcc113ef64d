// Vector algebra, coordinates and frame transforms.
#include "core/vectors.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace vexil::core {
namespace {

constexpr double kPi = 3.14159265358979323846;
using C = std::complex<double>;

void expect_vec(const Vec3& a, const Vec3& b, double tol = 1e-12) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
}
void expect_cvec(const CVec3& a, const CVec3& b, double tol = 1e-12) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(a[i].real(), b[i].real(), tol) << "component " << i;
    EXPECT_NEAR(a[i].imag(), b[i].imag(), tol) << "component " << i;
  }
}

// A rotated, shifted orthonormal frame.
Frame tilted_frame() {
  const double c = std::cos(0.3), s = std::sin(0.3);
  Frame f;
  f.origin = {1.0, -2.0, 0.5};
  f.x_axis = {c, s, 0.0};
  f.y_axis = {-s * std::cos(0.7), c * std::cos(0.7), std::sin(0.7)};
  f.z_axis = cross(f.x_axis, f.y_axis);
  return f;
}

TEST(Vectors, ProductsAndLengths) {
  const Vec3 a{1, 2, 3}, b{-2, 0.5, 4};
  EXPECT_DOUBLE_EQ(dot(a, b), 11.0);
  Vec3 d;
  vecprd(a, b, d);
  expect_vec(d, {2 * 4 - 3 * 0.5, 3 * -2 - 1 * 4, 1 * 0.5 - 2 * -2});
  EXPECT_NEAR(dot(d, a), 0.0, 1e-12);
  vecdif(a, b, d);
  expect_vec(d, {3, 1.5, -1});
  const CVec3 c{C(1, 1), C(0, 2), C(-1, 0)};
  C s;
  cdotpr(c, a, s);
  EXPECT_EQ(s, C(1 - 3, 1 + 4));  // no conjugation
  CVec3 f;
  cvecpr(a, c, f);
  CVec3 g;
  ccvecp(CVec3{C(1), C(2), C(3)}, c, g);
  expect_cvec(f, g);

  Vec3 u;
  double len = -1;
  int status = -1;
  vecuni(Vec3{0, 0, 0}, u, len, status);
  expect_vec(u, {0, 0, 0});
  EXPECT_EQ(len, 0.0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(vecmod(Vec3{0, 0, 0}), 0.0);
  vecuni(Vec3{3, 0, 4}, u, len, status);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(len, 5.0);
  expect_vec(u, {0.6, 0, 0.8});
}

TEST(Vectors, RecpolTable) {
  struct Row { Vec3 p; double r, theta, phi; };
  const std::vector<Row> rows = {
      {{0, 0, -2}, 2, kPi, 0},         {{0, 0, 0}, 0, 0, 0},
      {{0, -1, 0}, 1, kPi / 2, -kPi / 2}, {{0, 0, 3}, 3, 0, 0},
      {{-1, 0, 0}, 1, kPi / 2, kPi},    {{1, 1, std::sqrt(2.0)}, 2, kPi / 4, kPi / 4},
  };
  for (const Row& row : rows) {
    double r, t, p;
    recpol_d(row.p[0], row.p[1], row.p[2], r, t, p);
    EXPECT_NEAR(r, row.r, 1e-12);
    EXPECT_NEAR(t, row.theta, 1e-12);
    EXPECT_NEAR(p, row.phi, 1e-12);
  }
  double rho, phi;
  reccyl_d(0, 0, rho, phi);
  EXPECT_EQ(rho, 0.0);
  EXPECT_EQ(phi, 0.0);
}

TEST(Vectors, RecpolRoundTrips) {
  std::vector<Vec3> pts;
  for (int i = 0; i < 50; ++i)
    pts.push_back({std::sin(1.3 * i) * 3, std::cos(0.7 * i) * 2 - 0.5, std::sin(0.37 * i + 1)});
  std::vector<double> r(pts.size()), t(pts.size()), p(pts.size()), t2(pts.size()), p2(pts.size());
  recpol_a(pts.size(), pts.data(), r.data(), t.data(), p.data());
  recpol_ff_a(pts.size(), pts.data(), t2.data(), p2.data());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const Vec3 back{r[i] * std::sin(t[i]) * std::cos(p[i]), r[i] * std::sin(t[i]) * std::sin(p[i]),
                    r[i] * std::cos(t[i])};
    expect_vec(back, pts[i]);
    EXPECT_GE(t[i], 0.0);
    EXPECT_LE(t[i], kPi);
    EXPECT_EQ(t2[i], t[i]);
    EXPECT_EQ(p2[i], p[i]);
  }
}

TEST(Vectors, PointTransformsUndoEachOther) {
  const Frame f = tilted_frame();
  const Vec3 p{0.3, 4.0, -1.25};
  Vec3 local, back;
  vtrans_p_d(f, kPointToLocal, p, local);
  vtrans_p_d(f, kPointToBase, local, back);
  expect_vec(back, p);
  // Mode 1 ignores the origin; mode 3 undoes it.
  Vec3 v1, v2;
  vtrans_p_d(f, kVecToLocal, p, v1);
  Frame shifted = f;
  shifted.origin = {100, 200, 300};
  vtrans_p_d(shifted, kVecToLocal, p, v2);
  expect_vec(v1, v2);
  vtrans_p_d(f, kVecToBase, v1, v2);
  expect_vec(v2, p);
  // The origin maps to the local zero; in place works.
  Vec3 o = f.origin;
  vtrans_p_d(f, kPointToLocal, o, o);
  expect_vec(o, {0, 0, 0});
  // An unknown mode leaves the output untouched.
  Vec3 untouched{7, 8, 9};
  vtrans_p_d(f, 5, p, untouched);
  expect_vec(untouched, {7, 8, 9});
}

TEST(Vectors, ArrayTransformsInPlaceMatchSeparate) {
  const Frame f = tilted_frame();
  std::vector<Vec3> in = {{1, 2, 3}, {-1, 0, 0.5}, {0, 0, 0}};
  std::vector<Vec3> out(in.size());
  for (int mode = 1; mode <= 4; ++mode) {
    std::vector<Vec3> same = in;
    vtrans_a_d(in.size(), f.origin, f.x_axis, f.y_axis, f.z_axis, mode, in.data(), out.data());
    vtrans_a_d(same.size(), f.origin, f.x_axis, f.y_axis, f.z_axis, mode, same.data(), same.data());
    for (std::size_t i = 0; i < in.size(); ++i) expect_vec(same[i], out[i]);
  }
  // Single precision with the same frame.
  auto to_f = [](const Vec3& v) { return Vec3f{float(v[0]), float(v[1]), float(v[2])}; };
  std::vector<Vec3f> fl = {to_f(in[0]), to_f(in[1]), to_f(in[2])};
  vtrans_m_s(1, 3, to_f(f.origin), to_f(f.x_axis), to_f(f.y_axis), to_f(f.z_axis), 2, fl.data(), fl.data());
  vtrans_a_d(in.size(), f.origin, f.x_axis, f.y_axis, f.z_axis, 2, in.data(), out.data());
  for (std::size_t i = 0; i < in.size(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(fl[i][k], out[i][k], 1e-5);
  // Complex single precision: point modes shift the real parts only.
  std::vector<CVec3f> cf = {{std::complex<float>(1, 2), std::complex<float>(0, 1), 0.0f}};
  const Vec3f o{1, 1, 1}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  vtrans_a_c(1, o, x, y, z, 2, cf.data(), cf.data());
  EXPECT_EQ(cf[0][0], std::complex<float>(0, 2));
  EXPECT_EQ(cf[0][1], std::complex<float>(-1, 1));
  EXPECT_EQ(cf[0][2], std::complex<float>(-1, 0));
}

TEST(Vectors, FieldTransformPhaseFactor) {
  Frame f;
  f.origin = {0.0, 0.0, 0.25};  // d.o = 0.25 with d = z: k d.o = pi/2 for k = 2 pi
  const Vec3 d{0, 0, 1};
  const double k = 2 * kPi;
  const CVec3 e{C(1, 0), C(0, 2), C(3, -1)};
  CVec3 out;
  ftrans_p_d(f, d, k, 2, e, out);
  expect_cvec(out, {e[0] * C(0, -1), e[1] * C(0, -1), e[2] * C(0, -1)});
  ftrans_p_d(f, d, k, 4, e, out);
  expect_cvec(out, {e[0] * C(0, 1), e[1] * C(0, 1), e[2] * C(0, 1)});
  ftrans_p_d(f, d, k, 1, e, out);
  expect_cvec(out, e);
  // Rotated frame: mode 2 then 4 returns the field; mode 1 then 3 too.
  const Frame g = tilted_frame();
  const Vec3 dir{0.6, 0.0, 0.8};
  CVec3 local, back;
  ftrans_p_d(g, dir, 5.0, 2, e, local);
  ftrans_p_d(g, dir, 5.0, 4, local, back);
  expect_cvec(back, e);
  ftrans_a_d(1, g.origin, g.x_axis, g.y_axis, g.z_axis, &dir, 5.0, 1, &e, &local);
  ftrans_p_d(g, dir, 5.0, 3, local, back);
  expect_cvec(back, e);
  // The phase factor is exp(-j k d.o) on the projected components.
  CVec3 projected;
  ftrans_p_d(g, dir, 0.0, 2, e, projected);
  ftrans_p_d(g, dir, 5.0, 2, e, local);
  const C factor = std::exp(C(0, -5.0 * dot(dir, g.origin)));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::abs(local[i] - projected[i] * factor), 0.0, 1e-12);
}

TEST(Vectors, IGrowRoom) {
  std::vector<int> list;
  for (int i = 1; i <= 150; ++i) i_grow(list, i, false);
  EXPECT_EQ(list.size(), 150u);
  EXPECT_EQ(list.capacity(), 200u);
  i_grow(list, 0, true);
  EXPECT_EQ(list.size(), 150u);
  EXPECT_EQ(list.capacity(), 150u);
  EXPECT_EQ(list[149], 150);
  i_grow(list, 151, false);  // a finished list can be extended
  EXPECT_EQ(list.back(), 151);
  std::vector<int> empty;
  i_grow(empty, 0, true);
  EXPECT_EQ(empty.capacity(), 0u);
}

}  // namespace
}  // namespace vexil::core
