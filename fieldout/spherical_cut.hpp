// fieldout/spherical_cut.hpp — the spherical cut: theta and phi ranges combined
// as polar cuts (phi constant, theta running) or conical cuts (theta constant,
// phi running); its attribute input, its summary parameters and its field
// points split into partitions of at most a requested size.
//
// Calling order of the partitions: 0 (set-up) once for an object, then 1..n in
// any order before another object's set-up. Main thread only.
#pragma once
#include <string>

#include "fieldlib/cut_file.hpp"
#include "fieldout/cut.hpp"
#include "fieldout/field_storage.hpp"

namespace vexil::fieldout {

int spherical_cut_set(int slot);
// File type 3 ("Cut:Spherical") and the "Frequency", "Beams", "Phi"/"Theta" parameters.
void spherical_cut_meta_data(int slot, int& file_type, int source, std::string& meta_data);
// Set-up (partition 0) or the directions of partition k (global axes) into the
// caller's record (points, n_points; at most its capacity), or into field_data.
int cut_partition(int slot, int partition, int size, int& cut_kind, fieldlib::field_type& points);
int cut_partition(int slot, int partition, int size, int& cut_kind);
int cut_partition_util(FieldStorageRecord& record, CutRecord& cut, int cut_kind, int partition,
                       int size, fieldlib::cut_io& io, fieldlib::field_type& points);
int spherical_cut_partition(FieldStorageRecord& record, CutRecord& cut, int partition, int size,
                            fieldlib::cut_io& io, fieldlib::field_type& points);

}  // namespace vexil::fieldout
