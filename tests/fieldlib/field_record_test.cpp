// Field record housekeeping and the frame transform between global and local axes.
#include "fieldlib/field_record.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace vexil::fieldlib {
namespace {

using cplx = std::complex<double>;

// A frame rotated 90 degrees about z (local x = global y) with origin (1, 2, 3),
// and a general rotated frame.
struct FrameCase {
  // Origin and axes of the local frame, given in global coordinates.
  Vec3 o, x, y, z;
};
const FrameCase kRotZ{{1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};

FrameCase general_frame() {
  // Rotation by angles about z, then y, then x (orthonormal by construction).
  const double a = 0.3, b = -0.7, c = 1.1;
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b),
               cc = std::cos(c), sc = std::sin(c);
  const double r[3][3] = {{ca * cb, ca * sb * sc - sa * cc, ca * sb * cc + sa * sc},
                          {sa * cb, sa * sb * sc + ca * cc, sa * sb * cc - ca * sc},
                          {-sb, cb * sc, cb * cc}};
  // The axes are the columns of r, so the first index runs within an axis. Taking rows instead
  // would give the inverse rotation.
  return {{0.4, -1.2, 2.5}, {r[0][0], r[1][0], r[2][0]}, {r[0][1], r[1][1], r[2][1]},
          {r[0][2], r[1][2], r[2][2]}};
}

// With n_aux 0 the aux array stays unallocated, which the last test relies on. E and H are both
// filled whatever e_h selects.
field_type sample_record(int near_far, int e_h, int n_aux) {
  field_type f;
  field_type_allocate(f, 4, n_aux > 0);
  f.n_points = 4;
  f.near_far_flag = near_far;
  f.e_h = e_h;
  f.n_aux = n_aux;
  f.wave_number = 20.9;
  for (int j = 0; j < 4; ++j) {
    const double t = 0.4 + 0.5 * j, p = -0.9 + 0.8 * j;
    const Vec3 d{std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
    // Far-field points must be unit directions. Near-field points are positions, scaled and
    // shifted so that they do not lie on a sphere about the origin.
    f.points[j] = near_far == 2 ? d : Vec3{3 * d[0] + j, 3 * d[1] - 1, 3 * d[2] + 0.5};
    if (n_aux > 0) f.aux[j] = {0.1 * j, 1.0 - j, 0.5};
    for (int i = 0; i < 3; ++i) {
      f.e[j][i] = cplx(1.0 + i - j, 0.3 * i + 0.2 * j);
      f.h[j][i] = cplx(-0.5 * i + j, 1.0 - 0.1 * j);
    }
  }
  return f;
}

// Just the first n_points of a are compared, so a caller that changed the count must put it back
// first. A tolerance of 0 demands equal values.
void expect_same(const field_type& a, const field_type& b, double tol) {
  for (int j = 0; j < a.n_points; ++j) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(a.points[j][i], b.points[j][i], tol) << "point " << j;
      if (!a.aux.empty()) {
        EXPECT_NEAR(a.aux[j][i], b.aux[j][i], tol) << "aux " << j;
      }
      EXPECT_NEAR(std::abs(a.e[j][i] - b.e[j][i]), 0.0, tol) << "E " << j;
      EXPECT_NEAR(std::abs(a.h[j][i] - b.h[j][i]), 0.0, tol) << "H " << j;
    }
  }
}

TEST(FieldRecord, InitialValuesAndRelease) {
  field_type f;
  field_type_allocate(f, 5, true);
  // The scalars are set to something other than their initial values, so each expectation below
  // shows a real reset.
  f.n_points = 3;
  f.near_far_flag = 1;
  f.e_h = 3;
  f.n_aux = 2;
  f.wave_number = 7.0;
  f.partition = 4;
  f.n_partitions = 9;
  f.spare = 42;
  f.reset = 5;
  field_type_init_s(f);
  EXPECT_EQ(f.capacity, 0);
  EXPECT_EQ(f.n_points, 0);
  EXPECT_EQ(f.near_far_flag, 2);
  EXPECT_EQ(f.n_aux, 0);
  EXPECT_EQ(f.e_h, 1);
  EXPECT_EQ(f.wave_number, 0.0);
  EXPECT_EQ(f.partition, -1);
  EXPECT_EQ(f.n_partitions, 1);
  EXPECT_EQ(f.reset, 0);
  EXPECT_EQ(f.spare, 42);  // left unchanged
  EXPECT_TRUE(f.points.empty() && f.aux.empty() && f.e.empty() && f.h.empty());

  std::vector<field_type> list(3);
  // The records start with e_h 3, so the value 1 afterwards proves that the list version reached
  // every element.
  for (auto& r : list) r.e_h = 3, r.spare = 1;
  field_type_init_a(list);
  for (auto& r : list) EXPECT_EQ(r.e_h, 1);
  std::vector<field_type> empty;
  field_type_init_a(empty);  // nothing to do

  // Capacity 0: nothing is released even when arrays are allocated.
  field_type g;
  // The arrays are sized by hand, which leaves the capacity at 0. It is the capacity, not the
  // array sizes, that decides whether the release does anything.
  g.points.resize(2);
  g.e.resize(2);
  field_type_free(g);
  EXPECT_EQ(g.points.size(), 2u);
  EXPECT_EQ(g.e.size(), 2u);
  // Positive capacity: the allocated arrays are released, scalars stay.
  g.capacity = 2;
  g.n_points = 2;
  field_type_free(g);
  EXPECT_TRUE(g.points.empty() && g.e.empty() && g.h.empty() && g.aux.empty());
  // The capacity keeps its value after the release, so a positive capacity does not prove that the
  // arrays exist.
  EXPECT_EQ(g.capacity, 2);
  EXPECT_EQ(g.n_points, 2);
}

TEST(FieldDataTrans, ZeroPointsLeavesRecordUnchanged) {
  const FrameCase fr = general_frame();
  for (int near_far : {1, 2})
    for (int item : {1, 2})
      for (int dir : {1, 2})
        for (int phase : {1, 2}) {
          field_type f = sample_record(near_far, 3, 1);
          const field_type before = f;
          // The count is set to 0 just for the call and put back afterwards; with 0 left in place
          // expect_same would compare nothing.
          f.n_points = 0;
          field_data_trans(f, fr.o, fr.x, fr.y, fr.z, item, dir, phase);
          f.n_points = before.n_points;
          expect_same(f, before, 0.0);
        }
}

TEST(FieldDataTrans, RoundTripsForEveryCombination) {
  const FrameCase fr = general_frame();
  for (int near_far : {1, 2})
    for (int e_h : {1, 2, 3})
      for (int item : {1, 2})
        for (int phase : {1, 2}) {
          field_type f = sample_record(near_far, e_h, 1);
          const field_type before = f;
          // Direction 1 goes from global to local axes and direction 2 back. The second call must
          // undo the rotation, the origin shift of near-field points and the phase factor of far
          // fields, so an error in one direction alone shows up here.
          field_data_trans(f, fr.o, fr.x, fr.y, fr.z, item, 1, phase);
          field_data_trans(f, fr.o, fr.x, fr.y, fr.z, item, 2, phase);
          SCOPED_TRACE(testing::Message() << "near_far " << near_far << " e_h " << e_h << " item "
                                          << item << " phase " << phase);
          expect_same(f, before, 1e-12);
        }
}

TEST(FieldDataTrans, FarFieldDirectionsRotatedWithPhaseFactor) {
  // Direction +x global is -y local in the frame rotated about z.
  for (int phase : {1, 2}) {
    field_type f;
    field_type_allocate(f, 1);
    f.n_points = 1;
    f.wave_number = 2.0;
    f.points[0] = {1, 0, 0};
    f.e[0] = {cplx(0, 0), cplx(1, 0), cplx(0, 1)};
    field_data_trans(f, kRotZ.o, kRotZ.x, kRotZ.y, kRotZ.z, 2, 1, phase);
    // Local coordinates are the dot products with the axes: (1, 0, 0) with (0, 1, 0) gives 0, with
    // (-1, 0, 0) gives -1 and with (0, 0, 1) gives 0. A direction is not shifted by the origin.
    EXPECT_NEAR(f.points[0][0], 0.0, 1e-15);
    EXPECT_NEAR(f.points[0][1], -1.0, 1e-15);
    EXPECT_NEAR(f.points[0][2], 0.0, 1e-15);
    // Rotated field (1, 0, i) times exp(-i k o.p) with o.p = 1, or no factor.
    const cplx factor = phase == 2 ? cplx(1, 0) : std::exp(cplx(0, -2.0));
    // The field (0, 1, i) has the products 1, 0 and i with the three axes. With wave number 2 and
    // o.p = 1 the factor is exp(-2i).
    EXPECT_NEAR(std::abs(f.e[0][0] - factor), 0.0, 1e-14);
    EXPECT_NEAR(std::abs(f.e[0][1]), 0.0, 1e-14);
    EXPECT_NEAR(std::abs(f.e[0][2] - cplx(0, 1) * factor), 0.0, 1e-14);
  }
}

TEST(FieldDataTrans, NearFieldShiftedWithoutPhase) {
  for (int phase : {1, 2}) {
    field_type f;
    field_type_allocate(f, 2, true);
    f.n_points = 2;
    f.near_far_flag = 1;
    f.n_aux = 1;
    // The wave number is non-zero so that a phase factor applied by mistake would change the
    // field.
    f.wave_number = 5.0;
    // The first point is the origin of the frame and must land on zero; the second lies one unit
    // further along global x.
    f.points[0] = {1, 2, 3};
    f.points[1] = {2, 2, 3};
    f.aux[1] = {1, 0, 0};
    f.e[1] = {cplx(1, 1), cplx(0, 0), cplx(0, 0)};
    field_data_trans(f, kRotZ.o, kRotZ.x, kRotZ.y, kRotZ.z, 2, 1, phase);
    // The sum of these non-negative terms is zero just when all three coordinates are.
    EXPECT_NEAR(std::hypot(f.points[0][0], f.points[0][1]) + std::abs(f.points[0][2]), 0.0, 1e-15);
    EXPECT_NEAR(f.points[1][1], -1.0, 1e-15);  // (1, 0, 0) relative, rotated
    EXPECT_NEAR(f.aux[1][1], -1.0, 1e-15);     // aux rotated without the origin
    EXPECT_NEAR(f.aux[1][0], 0.0, 1e-15);
    EXPECT_NEAR(std::abs(f.e[1][1] - cplx(-1, -1)), 0.0, 1e-15);  // no phase factor
  }
}

TEST(FieldDataTrans, ItemOneLeavesFieldsAndZeroAuxCountLeavesAux) {
  const FrameCase fr = general_frame();
  field_type f = sample_record(2, 3, 0);
  const field_type before = f;
  field_data_trans(f, fr.o, fr.x, fr.y, fr.z, 1, 1);
  for (int j = 0; j < f.n_points; ++j) {
    // Exact equality is asked for because item 1 must not touch the fields; even rotating them
    // forth and back would leave rounding.
    EXPECT_EQ(f.e[j], before.e[j]);
    EXPECT_EQ(f.h[j], before.h[j]);
  }
  EXPECT_TRUE(f.aux.empty());  // count 0: aux vectors need not exist
  // A changed point shows that the call did transform the record, so the unchanged fields mean
  // something.
  EXPECT_NE(f.points[1], before.points[1]);
}

}  // namespace
}  // namespace vexil::fieldlib
