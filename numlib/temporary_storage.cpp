// numlib/temporary_storage.cpp — the scratch-array pool: each group grows to
// max(request, 1024) elements when a request exceeds it and never shrinks.
#include "numlib/temporary_storage.hpp"

#include <algorithm>
#include <new>

#include "core/object_reports.hpp"
#include "core/run_state.hpp"

namespace vexil::numlib {

// Arrays of one group are borrowed, grown and released together, under one size and one lock.
ScratchArray<double> rt1, rt2, rt3, rt4, rt5, rt6;
ScratchArray<Real3> rvt1, rvt2;
ScratchArray<Short3> svt1, svt2, svt3;
ScratchArray<std::complex<double>> ct1, ct2, ct3;
ScratchArray<Complex3> cvt1, cvt2;
ScratchArray<ShortComplex3> scvt1;
ScratchArray<std::int32_t> it1;
ScratchArray<std::int64_t> it1_mkl;
// Length in elements of every array in the group, not their total; 0 means that nothing is
// allocated.
int n_alloc_r = 0, n_alloc_r_vec = 0, n_alloc_s_vec = 0, n_alloc_c = 0, n_alloc_c_vec = 0,
    n_alloc_sc_vec = 0, n_alloc_i = 0, n_alloc_i_mkl = 0;
// Set while a group is on loan. These are plain flags, so a second request is refused rather than
// made to wait.
bool real_locked = false, real_vector_locked = false, short_vector_locked = false,
     complex_locked = false, complex_vector_locked = false, short_complex_vector_locked = false,
     integer_locked = false, mkl_integer_locked = false;

namespace {

// A first request for 10 elements allocates 1024; a later one for 3000 allocates 3000, and one for
// 2000 after that reuses those arrays.
constexpr int kMinimum = 1024;
const char* const kNoMemory = "Insufficient temporary memory";

template <class... A>
void release_all(A&... arrays) {
  (arrays.release(), ...);
}

// Holds a group for a request of n elements, regrowing it when it is too small.
template <class... A>
void alloc_group(int n, int& status, int& size, bool& locked, const char* tag, A&... arrays) {
  // Tested before anything else, so a refused request leaves the arrays, size and lock of the
  // current borrower as they were.
  if (locked) {
    // A second borrowing before the first is returned is a program fault.
    core::internal_error = true;
    status = 1;
    core::object_report(0, tag, "FATAL", kNoMemory);
    return;
  }
  status = 0;
  // Reused arrays are not cleared, so a borrower must expect old values in them. A request for 0
  // elements succeeds here even when nothing has been allocated.
  if (size >= n) {
    locked = true;
    return;
  }
  // The old arrays go before the new ones are requested, so their contents do not survive a
  // regrowth.
  if (size > 0) release_all(arrays...);
  const int m = std::max(n, kMinimum);
  size = m;
  try {
    (arrays.allocate(static_cast<std::size_t>(m)), ...);
  } catch (const std::bad_alloc&) {
    // The allocation can fail after some arrays of the group have succeeded. Releasing them all
    // and setting the size to 0 makes the next request start afresh.
    release_all(arrays...);
    size = 0;
    locked = false;
    status = 1;
    core::object_report(0, tag, "FATAL", kNoMemory);
    return;
  }
  locked = true;
}

}  // namespace

void storage_alloc_real_i(int n, int& status) {
  alloc_group(n, status, n_alloc_r, real_locked, "STORAGE_ALLOC_REAL", rt1, rt2, rt3, rt4, rt5, rt6);
}
void storage_alloc_real_li(int n, int& status) { storage_alloc_real_i(n, status); }
// Ends the loan but keeps the memory, so the next request that fits needs no allocation.
void storage_free_real() { real_locked = false; }
// Gives the memory back and also ends a loan still open, so pointers into these arrays must no
// longer be used. The size returns to 0, which forces the next nonzero request to allocate.
void storage_deallocate_real() {
  real_locked = false;
  if (n_alloc_r > 0) release_all(rt1, rt2, rt3, rt4, rt5, rt6);
  n_alloc_r = 0;
}

void storage_alloc_real_vector(int n, int& status) {
  alloc_group(n, status, n_alloc_r_vec, real_vector_locked, "STORAGE_ALLOC_REAL_VECTOR", rvt1, rvt2);
}
void storage_free_real_vector() { real_vector_locked = false; }

void storage_alloc_short_real_vector_i(int n, int& status) {
  alloc_group(n, status, n_alloc_s_vec, short_vector_locked, "STORAGE_ALLOC_SHORT_REAL_VECTOR", svt1,
              svt2, svt3);
}
void storage_alloc_short_real_vector_li(int n, int& status) { storage_alloc_short_real_vector_i(n, status); }
void storage_free_short_real_vector() { short_vector_locked = false; }

void storage_alloc_complex_i(int n, int& status) {
  alloc_group(n, status, n_alloc_c, complex_locked, "STORAGE_ALLOC_COMPLEX", ct1, ct2, ct3);
}
void storage_alloc_complex_li(int n, int& status) { storage_alloc_complex_i(n, status); }
void storage_free_complex() { complex_locked = false; }
void storage_deallocate_complex() {
  complex_locked = false;
  if (n_alloc_c > 0) release_all(ct1, ct2, ct3);
  n_alloc_c = 0;
}

void storage_alloc_complex_vector(int n, int& status) {
  alloc_group(n, status, n_alloc_c_vec, complex_vector_locked, "STORAGE_ALLOC_COMPLEX_VECTOR", cvt1, cvt2);
}
void storage_free_complex_vector() { complex_vector_locked = false; }
void storage_deallocate_complex_vector() {
  complex_vector_locked = false;
  if (n_alloc_c_vec > 0) release_all(cvt1, cvt2);
  n_alloc_c_vec = 0;
}

void storage_alloc_short_complex_vector(int n, int& status) {
  alloc_group(n, status, n_alloc_sc_vec, short_complex_vector_locked, "STORAGE_ALLOC_SHORT_COMPLEX_VECTOR",
              scvt1);
}
void storage_free_short_complex_vector() { short_complex_vector_locked = false; }

void storage_alloc_integer(int n, int& status) {
  alloc_group(n, status, n_alloc_i, integer_locked, "STORAGE_ALLOC_INTEGER", it1);
}
void storage_free_integer() { integer_locked = false; }

void storage_alloc_mkl_integer_i(int n, int& status) {
  alloc_group(n, status, n_alloc_i_mkl, mkl_integer_locked, "STORAGE_ALLOC_MKL_INTEGER", it1_mkl);
}
// The count is a plain int here too; only the elements of it1_mkl are 64-bit.
void storage_alloc_mkl_integer_li(int n, int& status) { storage_alloc_mkl_integer_i(n, status); }
void storage_free_mkl_integer() { mkl_integer_locked = false; }

}  // namespace vexil::numlib
