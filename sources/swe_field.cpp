// sources/swe_field.cpp — the main-thread side of the field from spherical-wave
// coefficients: the report chains of failed evaluations and the stand-alone
// spherical Bessel and Neumann routine.
#include "sources/swe_field.hpp"

#include <cmath>

#include "core/cps.hpp"
#include "core/fortran_format.hpp"
#include "core/messages.hpp"
#include "objman/om_error.hpp"

namespace vexil::sources {

namespace {

// A number in I9, left-adjusted.
std::string left_i9(int v) { return core::trim_left(core::fmt_i(v, 9)); }

// 1P,G14.6: the F form of G14.6, or the scientific E form outside its range.
std::string g14_6_scaled(double v) {
  const double a = std::abs(v);
  // Zero is tested separately because it lies below the 0.1 limit yet prints in F form. A NaN
  // fails both tests and takes the E form.
  if (a == 0.0 || (a >= 0.1 && a < 1e6)) return core::fmt_g(v, 14, 6);
  return core::fmt_es(v, 14, 6);
}

// Shared by the FLDAZM and NASSLE reports, which refuse the same range of M and NMAX.
void queue_range_lines(int m, int nmax) {
  core::kal_lsi_error_line_add("Order M and/or degree NMAX Out-of-Range");
  core::kal_lsi_error_line_add("      Actual value were :");
  core::kal_lsi_error_line_add("      M = " + left_i9(m) + ", NMAX = " + left_i9(nmax));
  core::kal_lsi_error_line_add("      M must be non-negative and Max(1,M) <= NMAX");
}

void queue_nmax_lines(int nmax) {
  core::kal_lsi_error_line_add("Illegal value of input argument NMAX");
  core::kal_lsi_error_line_add("      Actual value was, NMAX = " + left_i9(nmax));
  core::kal_lsi_error_line_add("      Requirement : 1 <= NMAX");
}

}  // namespace

// Returns string literals, so the pointer stays valid after fault is gone. The azimuth and
// Legendre codes share the default text, since report_swe_fault names their details in an earlier
// message.
const char* swe_fault_text(const SweFault& fault) {
  switch (fault.code) {
    case SweFault::kAllocRadial: return "Not able to allocate array for spherical Bessel functions";
    case SweFault::kAllocLegendre: return "Not able to allocate array for Legendre functions";
    case SweFault::kRadialNmax: return "Not able to generate radial functions";
    default: return "Not able to generate field";
  }
}

// Detail lines are queued before the om_error call they belong to, so their order matters. The
// inner routine reports first and SWE_COEF_FIELD closes the chain.
int report_swe_fault(int obj_no, const SweFault& fault) {
  switch (fault.code) {
    case SweFault::kRadialNmax:
      queue_nmax_lines(fault.nmax);
      objman::om_error(obj_no, "ZNYN", "FATAL", "-----");
      break;
    case SweFault::kAzimuthRange:
      queue_range_lines(fault.m, fault.nmax);
      objman::om_error(obj_no, "FLDAZM", "FATAL", "-----");
      break;
    case SweFault::kAzimuthCount:
      core::kal_lsi_error_line_add("The number of Spherical Wave Coefficients for the");
      core::kal_lsi_error_line_add("      present Azimuthal mode M =" + left_i9(fault.m) +
                                   " with NMAX =" + left_i9(fault.nmax));
      core::kal_lsi_error_line_add("      Polar coefficients amounts to NQSMN = " + left_i9(fault.nqsmn));
      core::kal_lsi_error_line_add("      However, only NCOEF = " + left_i9(fault.ncoef) +
                                   " coefficients were supplied");
      core::kal_lsi_error_line_add("      !!!!!  No field will be calculated  !!!!!");
      objman::om_error(obj_no, "FLDAZM", "FATAL", "-----");
      break;
    case SweFault::kLegendreRange:
      queue_range_lines(fault.m, fault.nmax);
      objman::om_error(obj_no, "NASSLE", "FATAL", "-----");
      break;
    // The two allocation codes have no inner report and go straight to the closing message.
    default: break;
  }
  objman::om_error(obj_no, "SWE_COEF_FIELD", "FATAL", swe_fault_text(fault));
  return 1;
}

int besneu(double x, int nmax, std::vector<double>& j, std::vector<double>& y, std::vector<double>& jd,
           std::vector<double>& yd) {
  // Written as a negated comparison so that a NaN is refused too. This test comes first, so a call
  // with both arguments bad returns 1.
  if (!(x > 0.0)) {
    core::kal_lsi_error_line_add("Illegal value of input argument X");
    core::kal_lsi_error_line_add("       Actual value was, X =" + g14_6_scaled(x));
    core::kal_lsi_error_line_add("      Requirement : X > 0");
    return 1;
  }
  // The kernel writes orders 0 and 1 whatever nmax is, so at least two elements are needed.
  if (nmax < 1) {
    queue_nmax_lines(nmax);
    return 2;
  }
  // Orders 0 to nmax inclusive: nmax = 5 needs 6 values.
  const std::size_t n = static_cast<std::size_t>(nmax) + 1;
  // Sizing must come before the kernel call, which writes through raw pointers and cannot grow the
  // vectors. A refused call returns earlier and leaves them as they were.
  j.assign(n, 0.0);
  y.assign(n, 0.0);
  jd.assign(n, 0.0);
  yd.assign(n, 0.0);
  // The kernel does not check its arguments; the two tests above establish x > 0 and nmax >= 1 for
  // it.
  spherical_bessel_neumann(x, nmax, j.data(), y.data(), jd.data(), yd.data());
  return 0;
}

}  // namespace vexil::sources
