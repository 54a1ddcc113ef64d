// po/phase_sincos.hpp — sine and cosine of a whole array of phases in one
// loop the compiler vectorises: reduction by multiples of pi/2 in three parts
// (exact for |x| below 2^19 pi/2) and the minimax polynomials of the
// double-precision kernels on [-pi/4, pi/4]; errors of a few units in the last
// place. An array holding a larger or an infinite phase goes through std::sin
// and std::cos; a NaN phase gives NaN sine and cosine.
//
// Safe inside parallel loops (no state, no allocation). Always inlined, so
// that each build of a loop body keeps the code compiled for it.
#pragma once
#include <bit>
#include <cmath>
#include <cstdint>

namespace vexil::po {

[[gnu::always_inline]] inline void phase_sincos(const double* x, double* s, double* c, int n) {
  constexpr double kLimit = 823549.6;  // 2^19 pi / 2
  // The largest magnitude decides between the fast reduction and the library.
  // A comparison, not std::fmax, so that the loop vectorises instead of
  // calling the library per sample; a NaN phase is passed over as fmax passes
  // it over (its sine and cosine come out NaN either way).
  double largest = 0.0;
#pragma omp simd reduction(max : largest)
  for (int q = 0; q < n; ++q) {
    const double a = std::fabs(x[q]);
    largest = a > largest ? a : largest;
  }
  if (largest >= kLimit) {
    for (int q = 0; q < n; ++q) {
      s[q] = std::sin(x[q]);
      c[q] = std::cos(x[q]);
    }
    return;
  }
  constexpr double kInvPio2 = 6.36619772367581382433e-01;
  constexpr double kPio2a = 1.57079632673412561417e+00;  // first 33 bits of pi/2
  constexpr double kPio2b = 6.07710050630396597660e-11;  // next 33 bits
  constexpr double kPio2c = 2.02226624871116645580e-21;  // the rest
  constexpr double kRound = 6755399441055744.0;          // 1.5 * 2^52: rounds to an integer
  constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                   S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                   S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
  constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                   C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                   C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
#pragma omp simd
  for (int q = 0; q < n; ++q) {
    const double t = x[q] * kInvPio2 + kRound;
    const double fn = t - kRound;
    // The last bits of t hold fn in two's complement (t = 1.5 * 2^52 + fn), so
    // the quadrant needs no conversion to int: defined for any phase, a NaN too.
    const int quadrant = static_cast<int>(static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(t)) & 3u);
    const double r = ((x[q] - fn * kPio2a) - fn * kPio2b) - fn * kPio2c;
    const double z = r * r;
    const double sr = r + r * z * (S1 + z * (S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)))));
    const double hz = 0.5 * z;
    const double w = 1.0 - hz;
    const double cr = w + (((1.0 - w) - hz) + z * z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6))))));
    const double sv = (quadrant & 1) != 0 ? cr : sr;
    const double cv = (quadrant & 1) != 0 ? sr : cr;
    s[q] = (quadrant & 2) != 0 ? -sv : sv;
    c[q] = ((quadrant + 1) & 2) != 0 ? -cv : cv;
  }
}

}  // namespace vexil::po
