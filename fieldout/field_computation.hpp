// fieldout/field_computation.hpp — one source's field on all field points of
// a field output object: frequencies (outer), beams, partitions of at most
// 40401 points (inner); per partition the points go into the computation's own
// field record, the source interface adds its field, the field is turned into the object's
// frame and polarisation basis and handed to the file dispatch.
// Main thread only (the source's own loops run in parallel over the points).
#pragma once
#include <complex>

#include "fieldlib/field_record.hpp"

namespace vexil::fieldout {

// The most points of one partition, and the capacity of field_data.
inline constexpr int kPartitionLimit = 40401;

// add false: a new file (mode 3); true: added to the file (mode 2). 0, or 1
// after a FATAL under "FS_GET_FIELD"; after a failure past the opening the file
// is abandoned, so it holds exactly what it held before.
int fs_get_field(int slot, int source, std::complex<double> factor, bool add);
// The call number of the last partition of the last computation (tests).
int fs_get_field_last_call_count();
// The last partition of the last computation: points and field as handed to the file (tests).
const fieldlib::field_type& fs_get_field_last_partition();
// Beam centres by kind (cuts have none to prepare).
int field_storage_beams(int slot, int source, int n_beams);
// Partition set-up (0) or the points of partition k into the caller's record
// (near / far and the components wanted set from the object).
int field_storage_partition(int slot, int partition, int limit, int& surface, int beam, fieldlib::field_type& record);

}  // namespace vexil::fieldout
