// fieldlib/interp2d.hpp — two-dimensional cubic (Catmull-Rom) interpolation of a
// regularly sampled three-component complex field. No state.
//
// Thread contract: no state: safe from any thread, inside parallel loops too.
#pragma once
#include <complex>
#include <string>

namespace vexil::fieldlib {

// Table view: component k (1..3), grid indices i (1..nx), j (1..ny), any strides
// (in complex elements). Positions x, y are in index units counted from 0.
struct ComplexTable3 {
  const std::complex<double>* base = nullptr;
  long stride_k = 1;
  long stride_i = 3;
  long stride_j = 0;  // 0: 3 * nx (contiguous k, i, j)
  const std::complex<double>& operator()(int k, int i, int j, int nx) const {
    long sj = stride_j ? stride_j : 3L * nx;
    return base[(k - 1) * stride_k + (i - 1) * stride_i + (j - 1) * sj];
  }
};

// Interpolates the complex components at (x, y); option "off" gives zeros outside the
// table (1e-10 tolerance), anything else extrapolates. Returns 0.
int cubic_2df_complex(const std::string& option, const ComplexTable3& t, int nx, int ny, double x,
                      double y, std::complex<double> result[3]);
// The same on the sample moduli; results are real (imaginary part 0). Returns 0.
int cubic_2df_amp(const std::string& option, const ComplexTable3& t, int nx, int ny, double x,
                  double y, std::complex<double> result[3]);
// As cubic_2df_complex; status (when given) 0 inside / -1 outside with option "off".
void cubic_2d_complex3(const std::string& option, const ComplexTable3& t, int nx, int ny, double x,
                       double y, std::complex<double> result[3], int* status = nullptr);

}  // namespace vexil::fieldlib
