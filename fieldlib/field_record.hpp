// fieldlib/field_record.hpp — the field record that carries computed fields
// between the sources and the field output objects, and its frame transform.
//
// Thread contract: a record is allocated, resized and transformed on one
// thread; inside a parallel loop each thread writes only the points it owns.
#pragma once
#include <array>
#include <complex>
#include <vector>

#include "core/vectors.hpp"

namespace vexil::fieldlib {

using Vec3 = core::Vec3;    // std::array<double, 3>
using CVec3 = core::CVec3;  // std::array<std::complex<double>, 3>

// One partition of field points with their E and/or H values. Arrays hold one
// entry per point (0-based in storage; routines that take point numbers count
// from 1). An array counts as allocated when it is not empty.
struct field_type {
  int capacity = 0;        // points the arrays can hold
  int n_points = 0;        // points of the current partition
  int near_far_flag = 2;   // 1 near field (positions in m), 2 far field (unit directions)
  int n_aux = 0;           // when positive, aux vectors are transformed with the points
  int e_h = 1;             // 1 E, 2 H, 3 both
  double wave_number = 0.0;  // k in rad/m
  int partition = -1;      // current partition, negated on the last one of a pass
  int n_partitions = 1;    // partitions of the current pass
  int spare = 0;           // spare integer, untouched by the initialise operations
  int reset = 0;           // reset to 0 by users before they fill the record
  // Number of the call within one frequency of a field computation: 1, 2, ...
  // per partition, negated on the last partition of the last beam.
  int call_count = 0;
  // Medium of the field points: 0 free space; 1 medium 1 of a radiating face
  // (its field is added); any other value medium 2 (its field is subtracted).
  int medium_index = 0;
  std::vector<Vec3> points;
  std::vector<Vec3> aux;
  std::vector<CVec3> e;
  std::vector<CVec3> h;
};

// Gives the scalar fields their initial values and marks the arrays unallocated.
void field_type_init_s(field_type& record);
// field_type_init_s for every record of the list, in order.
void field_type_init_a(std::vector<field_type>& records);
// With a positive capacity releases E, H, points and aux; scalars keep their values.
void field_type_free(field_type& record);
// Sizes the arrays for capacity points (aux only when with_aux) and sets the capacity.
void field_type_allocate(field_type& record, int capacity, bool with_aux = false);

// Moves the record between the global frame and the local frame (origin, x, y, z in
// global coordinates). item 1: points and aux vectors; item 2: also E/H and the
// far-field phase factor. direction 1: global to local, other: local to global.
// phase 2 suppresses the far-field phase factor.
void field_data_trans(field_type& record, const Vec3& origin, const Vec3& x_axis,
                      const Vec3& y_axis, const Vec3& z_axis, int item, int direction,
                      int phase = 1);

}  // namespace vexil::fieldlib
