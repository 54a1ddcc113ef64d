// numlib/temporary_storage.hpp — process-wide pool of scratch arrays in eight
// groups. A borrower takes a whole group with its alloc operation, works on the
// group's arrays by name and hands it back with free; the memory stays for the
// next borrower. Main thread only; never inside a parallel region.
// Element i of the 1-based arrays (column i of the 3-row vector arrays) is [i - 1].
#pragma once
#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vexil::numlib {

// Uninitialised scratch array of a fixed size (contents survive between borrowings).
template <class T>
class ScratchArray {
 public:
  bool allocated() const { return static_cast<bool>(p_); }
  std::size_t size() const { return n_; }
  T* data() { return p_.get(); }
  T& operator[](std::size_t i) { return p_[i]; }
  const T& operator[](std::size_t i) const { return p_[i]; }
  void allocate(std::size_t n) { p_.reset(new T[n]); n_ = n; }  // throws std::bad_alloc
  void release() { p_.reset(); n_ = 0; }

 private:
  std::unique_ptr<T[]> p_;
  std::size_t n_ = 0;
};

using Real3 = std::array<double, 3>;
using Short3 = std::array<float, 3>;
using Complex3 = std::array<std::complex<double>, 3>;
using ShortComplex3 = std::array<std::complex<float>, 3>;

// The groups' arrays, sizes (0: nothing allocated) and lock flags.
extern ScratchArray<double> rt1, rt2, rt3, rt4, rt5, rt6;
extern ScratchArray<Real3> rvt1, rvt2;
extern ScratchArray<Short3> svt1, svt2, svt3;
extern ScratchArray<std::complex<double>> ct1, ct2, ct3;
extern ScratchArray<Complex3> cvt1, cvt2;
extern ScratchArray<ShortComplex3> scvt1;
extern ScratchArray<std::int32_t> it1;
extern ScratchArray<std::int64_t> it1_mkl;
extern int n_alloc_r, n_alloc_r_vec, n_alloc_s_vec, n_alloc_c, n_alloc_c_vec, n_alloc_sc_vec,
    n_alloc_i, n_alloc_i_mkl;
extern bool real_locked, real_vector_locked, short_vector_locked, complex_locked,
    complex_vector_locked, short_complex_vector_locked, integer_locked, mkl_integer_locked;

// alloc: holds the group with at least n elements (columns) per array; status 0,
// or 1 with a FATAL "Insufficient temporary memory" (group already held, or memory
// exhausted). free: clears the lock. deallocate: clears the lock and frees the arrays.
void storage_alloc_real_i(int n, int& status);
void storage_alloc_real_li(int n, int& status);
void storage_free_real();
void storage_deallocate_real();

void storage_alloc_real_vector(int n, int& status);
void storage_free_real_vector();

void storage_alloc_short_real_vector_i(int n, int& status);
void storage_alloc_short_real_vector_li(int n, int& status);
void storage_free_short_real_vector();

void storage_alloc_complex_i(int n, int& status);
void storage_alloc_complex_li(int n, int& status);
void storage_free_complex();
void storage_deallocate_complex();

void storage_alloc_complex_vector(int n, int& status);
void storage_free_complex_vector();
void storage_deallocate_complex_vector();

void storage_alloc_short_complex_vector(int n, int& status);
void storage_free_short_complex_vector();

void storage_alloc_integer(int n, int& status);
void storage_free_integer();

void storage_alloc_mkl_integer_i(int n, int& status);
void storage_alloc_mkl_integer_li(int n, int& status);
void storage_free_mkl_integer();

}  // namespace vexil::numlib
