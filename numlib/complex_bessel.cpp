// numlib/complex_bessel.cpp — support routines of the complex Bessel function unit.
#include "numlib/complex_bessel.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vexil::numlib {

namespace {

#include "numlib/complex_bessel_tables.inc"

constexpr double DPI = 3.141592653589793238462643383;
constexpr double DHPI = 1.570796326794896619231321696;
constexpr double DRT = 0.7071067811865475244008443621;  // 1/sqrt(2)
constexpr double CON_LN2PI = 1.837877066409345483560659472811;  // ln(2 pi)
constexpr int NGAM = 100;

// An index outside the tables is a programming error: report and end the run.
[[noreturn]] void machine_index_error(const char* record) {
  std::fputs(record, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  std::exit(1);
}

}  // namespace

double d1mach(const int& i) {
  switch (i) {
    case 1: return 2.2250738585072014e-308;
    case 2: return 1.7976931348623157e308;
    case 3: return 1.1102230246251565e-16;
    case 4: return 2.220446049250313e-16;
    case 5: return 0.30102999566398120;
    default: {
      char record[64];
      std::snprintf(record, sizeof record, " D1MACH - I OUT OF BOUNDS%10d", i);
      machine_index_error(record);
    }
  }
}

int i1mach(const int& i) {
  static constexpr int values[16] = {5, 6, 0, 0, 32, 4, 2, 31, 2147483647, 2, 24, -125, 128,
                                     53, -1021, 1024};
  if (i < 1 || i > 16) machine_index_error("1ERROR    1 IN I1MACH - I OUT OF BOUNDS");
  return values[i - 1];
}

double zabs(const double& zr, const double& zi) {
  const double u = std::abs(zr), v = std::abs(zi);
  const double s = u + v;
  if (s == 0.0) return 0.0;
  if (u > v) {
    const double q = v / u;
    return u * std::sqrt(1.0 + q * q);
  }
  const double q = u / v;
  return v * std::sqrt(1.0 + q * q);
}

void zdiv(const double& ar, const double& ai, const double& br, const double& bi, double& cr,
          double& ci) {
  const double bm = 1.0 / zabs(br, bi);
  const double cc = br * bm, cd = bi * bm;
  const double ca = (ar * cc + ai * cd) * bm;
  const double cb = (ai * cc - ar * cd) * bm;
  cr = ca;
  ci = cb;
}

void zexp(const double& ar, const double& ai, double& br, double& bi) {
  const double zm = std::exp(ar);
  const double ca = zm * std::cos(ai), cb = zm * std::sin(ai);
  br = ca;
  bi = cb;
}

void zlog(const double& ar, const double& ai, double& br, double& bi, int& ierr) {
  ierr = 0;
  if (ar == 0.0) {
    if (ai == 0.0) {
      ierr = 1;
      return;
    }
    bi = ai < 0.0 ? -DHPI : DHPI;
    br = std::log(std::abs(ai));
    return;
  }
  if (ai == 0.0) {
    if (ar > 0.0) {
      br = std::log(ar);
      bi = 0.0;
    } else {
      br = std::log(std::abs(ar));
      bi = DPI;
    }
    return;
  }
  double dtheta = std::atan(ai / ar);
  if (dtheta <= 0.0) {
    if (ar < 0.0) dtheta += DPI;
  } else if (ar < 0.0) {
    dtheta -= DPI;
  }
  const double zm = zabs(ar, ai);
  br = std::log(zm);
  bi = dtheta;
}

void zmlt(const double& ar, const double& ai, const double& br, const double& bi, double& cr,
          double& ci) {
  const double ca = ar * br - ai * bi;
  const double cb = ar * bi + ai * br;
  cr = ca;
  ci = cb;
}

void zsqrt(const double& ar, const double& ai, double& br, double& bi) {
  const double zm = std::sqrt(zabs(ar, ai));
  if (ar == 0.0) {
    if (ai > 0.0) {
      br = zm * DRT;
      bi = zm * DRT;
    } else if (ai < 0.0) {
      br = zm * DRT;
      bi = -zm * DRT;
    } else {
      br = 0.0;
      bi = 0.0;
    }
    return;
  }
  if (ai == 0.0) {
    if (ar > 0.0) {
      br = std::sqrt(ar);
      bi = 0.0;
    } else {
      br = 0.0;
      bi = std::sqrt(std::abs(ar));
    }
    return;
  }
  double dtheta = std::atan(ai / ar);
  if (dtheta <= 0.0) {
    if (ar < 0.0) dtheta += DPI;
  } else if (ar < 0.0) {
    dtheta -= DPI;
  }
  dtheta *= 0.5;
  br = zm * std::cos(dtheta);
  bi = zm * std::sin(dtheta);
}

void zshch(const double& zr, const double& zi, double& cshr, double& cshi, double& cchr,
           double& cchi) {
  const double sh = std::sinh(zr), ch = std::cosh(zr);
  const double sn = std::sin(zi), cn = std::cos(zi);
  cshr = sh * cn;
  cshi = ch * sn;
  cchr = ch * cn;
  cchi = sh * sn;
}

void zuchk(const double& yr, const double& yi, int& nz, const double& ascle, const double& tol) {
  nz = 0;
  const double wr = std::abs(yr), wi = std::abs(yi);
  double st = std::min(wr, wi);
  if (st > ascle) return;
  const double ss = std::max(wr, wi);
  st = st / tol;
  if (ss < st) nz = 1;
}

double dgamln(const double& z, int& ierr) {
  ierr = 0;
  if (z <= 0.0) {
    ierr = 1;
    return 0.0;
  }
  // Integers up to 100 from the table; the integer part as in single precision.
  // Only an exact integer takes the table: a z just below an integer rounds up
  // in single precision and would otherwise get the integer's value.
  int nz = 0;
  if (z <= 101.0) {
    nz = static_cast<int>(static_cast<float>(z));
    const double fz = z - static_cast<float>(nz);
    if (fz == 0.0 && nz >= 1 && nz <= NGAM) return GLN[nz - 1];
  }
  const double wdtol = std::max(d1mach(4), 0.5e-18);
  const int i1m = i1mach(14);
  const double rln = d1mach(5) * static_cast<float>(i1m);
  double fln = std::min(rln, 20.0);
  fln = std::max(fln, 3.0);
  fln = fln - 3.0;
  const double zm = 1.8000 + 0.3875 * fln;
  const int mz = static_cast<int>(static_cast<float>(zm)) + 1;
  const double zmin = static_cast<float>(mz);
  double zdmy = z;
  double zinc = 0.0;
  if (z < zmin) {
    zinc = zmin - static_cast<float>(nz);
    zdmy = z + zinc;
  }
  // Stirling's series at zdmy, at most 22 terms.
  double zp = 1.0 / zdmy;
  const double t1 = CF[0] * zp;
  double s = t1;
  if (zp >= wdtol) {
    const double zsq = zp * zp;
    const double tst = t1 * wdtol;
    for (int k = 1; k < 22; ++k) {
      zp *= zsq;
      const double trm = CF[k] * zp;
      if (std::abs(trm) < tst) break;
      s += trm;
    }
  }
  if (zinc == 0.0) {
    const double tlg = std::log(z);
    return z * (tlg - 1.0) + 0.5 * (CON_LN2PI - tlg) + s;
  }
  // Back down by Gamma(x + 1) = x Gamma(x).
  zp = 1.0;
  const int steps = static_cast<int>(static_cast<float>(zinc));
  for (int i = 1; i <= steps; ++i) zp *= z + (i - 1);
  const double tlg = std::log(zdmy);
  return zdmy * (tlg - 1.0) - std::log(zp) + 0.5 * (CON_LN2PI - tlg) + s;
}

}  // namespace vexil::numlib
