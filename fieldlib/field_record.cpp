// fieldlib/field_record.cpp — field record housekeeping and frame transform.
#include "fieldlib/field_record.hpp"

#include <cmath>

namespace vexil::fieldlib {

namespace {

double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Components of v along the local axes.
Vec3 to_local(const Vec3& v, const Vec3& x, const Vec3& y, const Vec3& z) {
  // These dot products are the components only if the three axes are unit vectors at right angles.
  // The same condition makes to_global the exact reverse; nothing here checks it.
  return {dot(v, x), dot(v, y), dot(v, z)};
}

// v1 x + v2 y + v3 z.
Vec3 to_global(const Vec3& v, const Vec3& x, const Vec3& y, const Vec3& z) {
  Vec3 r;
  // With x = (0,1,0) and y = (-1,0,0), the local vector (2,0,0) becomes (0,2,0), and to_local
  // turns that back into (2,0,0).
  for (int i = 0; i < 3; ++i) r[i] = v[0] * x[i] + v[1] * y[i] + v[2] * z[i];
  return r;
}

void rotate_field(std::vector<CVec3>& f, int n, const Vec3& x, const Vec3& y, const Vec3& z,
                  bool local) {
  for (int j = 0; j < n; ++j) {
    // A copy is needed because f[j] is overwritten one component at a time while all three old
    // components are still being read.
    const CVec3 v = f[j];
    if (local) {
      for (int i = 0; i < 3; ++i) {
        const Vec3& a = i == 0 ? x : (i == 1 ? y : z);
        f[j][i] = a[0] * v[0] + a[1] * v[1] + a[2] * v[2];
      }
    } else {
      for (int i = 0; i < 3; ++i) f[j][i] = v[0] * x[i] + v[1] * y[i] + v[2] * z[i];
    }
  }
}

}  // namespace

void field_type_init_s(field_type& record) {
  record.capacity = 0;
  record.n_points = 0;
  record.near_far_flag = 2;
  record.n_aux = 0;
  record.e_h = 1;
  record.wave_number = 0.0;
  record.partition = -1;
  record.n_partitions = 1;
  record.reset = 0;
  record.call_count = 0;
  record.medium_index = 0;
  // The vectors own their storage, so dropping it cannot leak.
  record.points = {};
  record.aux = {};
  record.e = {};
  record.h = {};
}

void field_type_init_a(std::vector<field_type>& records) {
  for (auto& r : records) field_type_init_s(r);
}

void field_type_free(field_type& record) {
  // A record without capacity is left alone, vectors included. Otherwise the storage goes but
  // capacity and n_points stay, so the record must be allocated or initialised again before its
  // points are used.
  if (record.capacity <= 0) return;
  record.e = {};
  record.h = {};
  record.points = {};
  record.aux = {};
}

// Earlier contents are replaced by zeros, and a negative capacity counts as 0. n_points and n_aux
// are left for the caller to set, and without with_aux the old aux list stays as it was.
void field_type_allocate(field_type& record, int capacity, bool with_aux) {
  const std::size_t n = capacity > 0 ? static_cast<std::size_t>(capacity) : 0;
  record.capacity = capacity > 0 ? capacity : 0;
  record.points.assign(n, Vec3{});
  record.e.assign(n, CVec3{});
  record.h.assign(n, CVec3{});
  if (with_aux) record.aux.assign(n, Vec3{});
}

// Direction 1 goes from global to local, any other value back. Points and aux vectors are
// converted first; field values follow for item 2, and then the far-field phase unless phase is 2.
void field_data_trans(field_type& record, const Vec3& origin, const Vec3& x_axis,
                      const Vec3& y_axis, const Vec3& z_axis, int item, int direction,
                      int phase) {
  const int n = record.n_points;
  if (n <= 0) return;
  const bool local = direction == 1;
  const bool far = record.near_far_flag == 2;
  // Far-field points are directions: they are only rotated.
  const Vec3 o = far ? Vec3{0.0, 0.0, 0.0} : origin;

  for (int j = 0; j < n; ++j) {
    Vec3& p = record.points[j];
    if (local) {
      const Vec3 d{p[0] - o[0], p[1] - o[1], p[2] - o[2]};
      p = to_local(d, x_axis, y_axis, z_axis);
    } else {
      const Vec3 g = to_global(p, x_axis, y_axis, z_axis);
      // Rotation comes before the shift, the reverse of the local branch, which subtracts the
      // origin first; swapping them would rotate the origin as well.
      p = {o[0] + g[0], o[1] + g[1], o[2] + g[2]};
    }
  }
  if (record.n_aux > 0) {
    for (int j = 0; j < n; ++j) {
      Vec3& a = record.aux[j];
      // Aux vectors are rotated but never shifted, even for near-field points.
      a = local ? to_local(a, x_axis, y_axis, z_axis) : to_global(a, x_axis, y_axis, z_axis);
    }
  }
  if (item != 2) return;

  const bool do_e = record.e_h == 1 || record.e_h == 3;
  const bool do_h = record.e_h == 2 || record.e_h == 3;
  // The lists selected by e_h must hold at least n values, since rotate_field does not check their
  // length.
  if (do_e) rotate_field(record.e, n, x_axis, y_axis, z_axis, local);
  if (do_h) rotate_field(record.h, n, x_axis, y_axis, z_axis, local);

  if (!far || phase == 2) return;
  // Re-refer the far-field phase from one origin to the other: exp(-+i k o.p).
  const Vec3 o_now = local ? to_local(origin, x_axis, y_axis, z_axis) : origin;
  const double k = record.wave_number;
  // E alone for e_h 1, H alone for 2, both otherwise (arrays too short are skipped).
  const bool phase_e = record.e_h != 2 && record.e.size() >= static_cast<std::size_t>(n);
  const bool phase_h = record.e_h != 1 && record.h.size() >= static_cast<std::size_t>(n);
  for (int j = 0; j < n; ++j) {
    // The points are already in the new frame, so the origin has to be expressed there too. With k
    // = 2 pi, origin (0,0,0.25) and direction (0,0,1), a is pi/2: going to local multiplies by -i,
    // going back by +i, and the two cancel.
    const double a = k * dot(o_now, record.points[j]);
    const double angle = local ? -a : a;
    const std::complex<double> factor(std::cos(angle), std::sin(angle));
    if (phase_e) for (auto& c : record.e[j]) c *= factor;
    if (phase_h) for (auto& c : record.h[j]) c *= factor;
  }
}

}  // namespace vexil::fieldlib
