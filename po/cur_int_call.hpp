// po/cur_int_call.hpp — what the radiation integral hands its loop bodies:
// the samples of the face blocks of one call read in place (radiated in their
// order), the phase scratch, the field
// record and the choices of the call; and the two builds of the bodies, the
// generic one and the one for processors with AVX2 and FMA.
//
// Thread contract: plain data, filled and passed on by the main thread.
#pragma once
#include <array>
#include <complex>
#include <cstddef>

#include "core/loop_errors.hpp"
#include "core/loop_progress.hpp"
#include "fieldlib/field_record.hpp"

namespace vexil::po {

// Distance k |r - r'| below which a near-field point counts as on a sample.
inline constexpr double kCoincident = 1e-9;

struct CurIntSamples {
  int m = 0;
  const double *x = nullptr, *y = nullptr, *z = nullptr, *nx = nullptr, *ny = nullptr, *nz = nullptr;
  const double *jr[3] = {}, *ji[3] = {}, *mr[3] = {}, *mi[3] = {};
};

struct CurIntCall {
  const CurIntSamples* samples = nullptr;  // n_blocks blocks, radiated in this order
  int n_blocks = 0;
  int team = 1;                // threads of the region
  bool dynamic = false;        // points handed out one at a time (else an even split)
  double* scratch = nullptr;   // 3 x stride reals per thread of the team
  std::size_t stride = 0;      // the largest block
  fieldlib::field_type* record = nullptr;
  std::complex<double> factor{1.0, 0.0};
  double k = 0.0;
  std::array<std::complex<double>, 4> media{};
  bool near = false, gap = false, electric = false, magnetic = false;
  int aux = 0, code = 0, medium = 0;
  core::LoopProgress* progress = nullptr;
  core::LoopErrors* errors = nullptr;
};

// The progress poll of the team's main thread, compiled once (in the generic
// build), so that the wide build leaves no copy of it behind.
void cur_int_poll(core::LoopProgress& progress);

namespace cur_int_generic {
void run(const CurIntCall& call);
}
namespace cur_int_wide {
void run(const CurIntCall& call);  // only on a processor with AVX2 and FMA
}

}  // namespace vexil::po
