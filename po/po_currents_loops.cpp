// po/po_currents_loops.cpp — the in-place PO current loop (built with -O3).
#include "po/po_currents_loops.hpp"

#include "core/loop_policy.hpp"

namespace vexil::po {

double form_po_currents(fieldlib::field_type& record, int n, double c, bool electric,
                        bool magnetic, bool power, std::vector<double>& scratch, const LoopTiming& timing) {
  if (n <= 0) return 0.0;
  if (power && static_cast<int>(scratch.size()) < n) scratch.resize(static_cast<std::size_t>(n));
  const core::Vec3* aux = record.aux.data();
  core::CVec3* h = record.h.data();
  core::CVec3* e = record.e.empty() ? nullptr : record.e.data();
  double* p = power ? scratch.data() : nullptr;
  const double two_c = 2.0 * c;
  core::LoopProgress progress(n, timing.clock, timing.sink);
  const LoopWatch watch(timing, progress);
  const int team = core::loop_team_size(n, core::kPoPointsPerThread);
#pragma omp parallel for schedule(static) num_threads(team)
  for (int i = 0; i < n; ++i) {
    const double nx = aux[i][0], ny = aux[i][1], nz = aux[i][2];
    if (electric) {
      // n x H, real and imaginary parts apart.
      const double hxr = h[i][0].real(), hyr = h[i][1].real(), hzr = h[i][2].real();
      const double hxi = h[i][0].imag(), hyi = h[i][1].imag(), hzi = h[i][2].imag();
      const double jxr = two_c * (ny * hzr - nz * hyr), jxi = two_c * (ny * hzi - nz * hyi);
      const double jyr = two_c * (nz * hxr - nx * hzr), jyi = two_c * (nz * hxi - nx * hzi);
      const double jzr = two_c * (nx * hyr - ny * hxr), jzi = two_c * (nx * hyi - ny * hxi);
      h[i][0] = {jxr, jxi};
      h[i][1] = {jyr, jyi};
      h[i][2] = {jzr, jzi};
      if (p != nullptr) {
        // Re(J . conj(E)) = Jr Er + Ji Ei per component.
        p[i] = 0.5 * (jxr * e[i][0].real() + jxi * e[i][0].imag() + jyr * e[i][1].real() +
                      jyi * e[i][1].imag() + jzr * e[i][2].real() + jzi * e[i][2].imag());
      }
    } else if (p != nullptr) {
      p[i] = 0.0;
    }
    if (magnetic) {
      const double exr = e[i][0].real(), eyr = e[i][1].real(), ezr = e[i][2].real();
      const double exi = e[i][0].imag(), eyi = e[i][1].imag(), ezi = e[i][2].imag();
      e[i][0] = {-two_c * (ny * ezr - nz * eyr), -two_c * (ny * ezi - nz * eyi)};
      e[i][1] = {-two_c * (nz * exr - nx * ezr), -two_c * (nz * exi - nx * ezi)};
      e[i][2] = {-two_c * (nx * eyr - ny * exr), -two_c * (nx * eyi - ny * exi)};
    }
    progress.add();
    progress.poll_from_team();
  }
  double sum = 0.0;
  if (p != nullptr) {
    for (int i = 0; i < n; ++i) sum += p[i];  // point order: the same for any thread count
  }
  return sum;
}

}  // namespace vexil::po
