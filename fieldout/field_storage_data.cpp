// fieldout/field_storage_data.cpp — field record and list sizing of the field output objects.
#include "fieldout/field_storage_data.hpp"

#include <algorithm>
#include <limits>
#include <new>

#include "core/messages.hpp"
#include "core/run_state.hpp"
#include "objman/om_error.hpp"

namespace vexil::fieldout {

namespace {

fieldlib::field_type data;
// Kept apart from the capacity, because a call with n = 0 ends with this flag true and capacity 0.
bool allocated = false;
std::vector<std::complex<double>> f_c;
std::vector<std::complex<float>> f_c_s;
fieldlib::edi_data working_edi;

// Arrays of 3 x n complex values must fit the address space.
bool size_fits(long long n) {
  // One point takes 3 x 16 = 48 bytes. With a 64-bit size_t the int limit is the one that decides;
  // with 32 bits the byte limit stops n at about 44.7 million.
  return n >= 0 && n <= std::numeric_limits<int>::max() &&
         static_cast<unsigned long long>(n) * 3ULL * sizeof(std::complex<double>) <
             std::numeric_limits<std::size_t>::max() / 2;
}

// A lack of memory, no fault of the program: the FATAL comes without the
// internal-error note.
void allocation_failed(const char* tag) {
  objman::error_mess = "Could not allocate enough memory for field values";
  core::kal_lsi_send(tag, "FATAL", objman::error_mess);
}

}  // namespace

fieldlib::field_type& field_data() { return data; }
bool field_data_allocated() { return allocated; }
const std::vector<std::complex<double>>& field_work_double() { return f_c; }
const std::vector<std::complex<float>>& field_work_single() { return f_c_s; }
fieldlib::edi_data& edif() { return working_edi; }

int field_storage_allocate(int n) {
  // A request that fits returns with the arrays untouched: after 100 points, a call for 50 keeps
  // all 100 with their old values, so zeros cannot be expected. n = 0 is kept out of this shortcut
  // to reach the clearing below.
  if (allocated && n != 0 && data.capacity >= n) return 0;
  if (allocated) {
    data.points = {};
    data.e = {};
    data.h = {};
    f_c = {};
    f_c_s = {};
    // Dropped before the new arrays are made, so a failed allocation leaves the record marked as
    // not allocated and the next call starts afresh.
    allocated = false;
  }
  const int size = std::max(n, 0);
  try {
    // An impossible size takes the same path as a real lack of memory.
    if (!size_fits(size)) throw std::bad_alloc();
    data.points.assign(size, core::Vec3{});
    data.e.assign(size, core::CVec3{});
    data.h.assign(size, core::CVec3{});
    // Widened before multiplying: 3 x 800 million points would overflow an int.
    f_c.assign(3 * static_cast<std::size_t>(size), {});
    f_c_s.assign(3 * static_cast<std::size_t>(size), {});
  } catch (const std::bad_alloc&) {
    allocation_failed("FIELD_STORAGE_ALLOCATE");
    return 1;
  }
  allocated = true;
  data.capacity = size;
  data.medium_index = 0;
  return 0;
}

// Old entries are not kept; every list restarts at zero. The number of partitions and the row
// sizes stay as the caller set them.
int field_storage_partition_realloc(int n, fieldlib::partition_data& partitions) {
  const int size = std::max(n, 0);
  try {
    partitions.first_point.assign(size, 0);
    partitions.last_point.assign(size, 0);
    partitions.start_row.assign(size, 0);
    partitions.start_index.assign(size, 0);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  partitions.capacity = n;
  return 0;
}

// The zeros are placeholders and do not mark an empty line: the EDX writer tests last < first, and
// 0 < 0 is false. Each line must be filled in before use. The truncated flag is not touched here.
int field_storage_truncation_realloc(int n, TruncationData& truncation) {
  const int size = std::max(n, 0);
  try {
    truncation.line_first.assign(size, 0);
    truncation.line_last.assign(size, 0);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  truncation.n_trunc_lines = n;
  return 0;
}

int field_storage_allocate_field_data(int n, fieldlib::field_type& record) {
  const int size = std::max(n, 0);
  try {
    if (!size_fits(size)) throw std::bad_alloc();
    record.points.assign(size, core::Vec3{});
    record.aux.assign(size, core::Vec3{});
    record.e.assign(size, core::CVec3{});
    record.h.assign(size, core::CVec3{});
  } catch (const std::bad_alloc&) {
    allocation_failed("FIELD_STORAGE_ALLOCATE_FIELD_DATA");
    return 1;
  }
  record.capacity = n;
  return 0;
}

// Source and target must be different records, since each target array is cleared before the
// source array is read. After a failure the target is mixed: new scalars, some arrays replaced,
// others not.
int field_storage_copy_field_data(const fieldlib::field_type& source, fieldlib::field_type& target) {
  // Scalars first (the arrays below are replaced one by one).
  target.capacity = source.capacity;
  target.n_points = source.n_points;
  target.near_far_flag = source.near_far_flag;
  target.n_aux = source.n_aux;
  target.e_h = source.e_h;
  target.wave_number = source.wave_number;
  target.partition = source.partition;
  target.n_partitions = source.n_partitions;
  target.spare = source.spare;
  target.reset = source.reset;
  target.call_count = source.call_count;
  target.medium_index = source.medium_index;
  const std::size_t n = static_cast<std::size_t>(std::max(source.capacity, 0));
  auto copy = [n](const auto& from, auto& to) {
    if (from.empty()) return true;  // not held by the source: the target keeps its own
    to.clear();
    to.shrink_to_fit();
    if (!size_fits(static_cast<long long>(n))) return false;
    try {
      to.assign(n, {});
    } catch (const std::bad_alloc&) {
      return false;
    }
    // The capacity sets the length, not the source array's size: with capacity 10 and 8 entries
    // the last two are zero, with capacity 5 the last three are dropped.
    std::copy(from.begin(), from.begin() + std::min(n, from.size()), to.begin());
    return true;
  };
  if (!copy(source.points, target.points) || !copy(source.aux, target.aux) || !copy(source.e, target.e) ||
      !copy(source.h, target.h)) {
    allocation_failed("FIELD_STORAGE_COPY_field_data");
    return 1;
  }
  return 0;
}

// The objects are overwritten in place, so references from field_data() and edif() stay valid,
// while pointers into the arrays do not.
void field_storage_data_reset() {
  data = fieldlib::field_type{};
  allocated = false;
  f_c = {};
  f_c_s = {};
  fieldlib::field_lib_io_edi_init(working_edi);
}

}  // namespace vexil::fieldout
