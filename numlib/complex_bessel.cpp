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
  // Results go through locals: the outputs may be the inputs.
  if (ar == 0.0) {
    if (ai == 0.0) {
      ierr = 1;
      return;
    }
    const double re = std::log(std::abs(ai));
    bi = ai < 0.0 ? -DHPI : DHPI;
    br = re;
    return;
  }
  if (ai == 0.0) {
    const double re = std::log(std::abs(ar));
    bi = ar > 0.0 ? 0.0 : DPI;
    br = re;
    return;
  }
  double dtheta = std::atan(ai / ar);
  if (dtheta <= 0.0) {
    if (ar < 0.0) dtheta += DPI;
  } else if (ar < 0.0) {
    dtheta -= DPI;
  }
  br = std::log(zabs(ar, ai));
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
      const double im = std::sqrt(std::abs(ar));
      br = 0.0;
      bi = im;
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

// ==== Bessel, Hankel and Airy functions of complex argument ========================
// The routines below follow the published algorithm region by region; their
// labels keep its branch structure. Arrays of the caller are 1-based through
// YR/YI; local arrays are sized one more and used from index 1.

namespace vexil::numlib {

namespace {

#define YR(k) yr[(k) - 1]
#define YI(k) yi[(k) - 1]

constexpr double CONER = 1.0, CONEI = 0.0, CZEROR = 0.0, CZEROI = 0.0;
constexpr double ZEROR = 0.0, ZEROI = 0.0;
constexpr double PI = 3.14159265358979324;
constexpr double HPI = 1.57079632679489662;
constexpr double RTHPI = 1.25331413731550025;  // sqrt(pi/2)
constexpr double AIC = 1.265512123484645396;   // ln(2 sqrt(pi)), from the Airy leading term

inline double fsgl(int k) { return static_cast<double>(static_cast<float>(k)); }
inline int isgl(double x) { return static_cast<int>(static_cast<float>(x)); }
inline double dsign(double a, double b) { return b >= 0 ? std::abs(a) : -std::abs(a); }

// Parameters derived from the machine constants, as every entry routine forms them.
struct Limits {
  double tol, elim, alim, dig, fnul, rl, r1m5, range;
};

Limits limits() {
  Limits l;
  l.tol = std::max(d1mach(4), 1.0e-18);
  const int k1 = i1mach(15), k2 = i1mach(16);
  l.r1m5 = d1mach(5);
  const int k = std::min(std::abs(k1), std::abs(k2));
  l.elim = 2.303 * (fsgl(k) * l.r1m5 - 3.0);
  const int k3 = i1mach(14) - 1;
  double aa = l.r1m5 * fsgl(k3);
  l.dig = std::min(aa, 18.0);
  aa = aa * 2.303;
  l.alim = l.elim + std::max(-aa, -41.45);
  l.fnul = 10.0 + 6.0 * (l.dig - 3.0);
  l.rl = 1.2 * l.dig + 3.0;
  const double bb = fsgl(i1mach(9)) * 0.5;
  l.range = std::min(0.5 / l.tol, bb);
  return l;
}

void zbinu(double zr, double zi, double fnu, int kode, int n, double* yr, double* yi, int& nz,
           double rl, double fnul, double tol, double elim, double alim);
void zbknu(double zr, double zi, double fnu, int kode, int n, double* yr, double* yi, int& nz,
           double tol, double elim, double alim);
void zacon(double zr, double zi, double fnu, int kode, int mr, int n, double* yr, double* yi,
           int& nz, double rl, double fnul, double tol, double elim, double alim);
void zacai(double zr, double zi, double fnu, int kode, int mr, int n, double* yr, double* yi,
           int& nz, double rl, double tol, double elim, double alim);
void zseri(double zr, double zi, double fnu, int kode, int n, double* yr, double* yi, int& nz,
           double tol, double elim, double alim);
void zasyi(double zr, double zi, double fnu, int kode, int n, double* yr, double* yi, int& nz,
           double rl, double tol, double elim, double alim);
void zmlri(double zr, double zi, double fnu, int kode, int n, double* yr, double* yi, int& nz,
           double tol);
void zwrsk(double zrr, double zri, double fnu, int kode, int n, double* yr, double* yi, int& nz,
           double* cwr, double* cwi, double tol, double elim, double alim);
void zrati(double zr, double zi, double fnu, int n, double* yr, double* yi, double tol);
void zbuni(double zr, double zi, double fnu, int kode, int n, double* yr, double* yi, int& nz,
           int nui, int& nlast, double fnul, double tol, double elim, double alim);
void zuni1(double zr, double zi, double fnu, int kode, int n, double* yr, double* yi, int& nz,
           int& nlast, double fnul, double tol, double elim, double alim);
void zuni2(double zr, double zi, double fnu, int kode, int n, double* yr, double* yi, int& nz,
           int& nlast, double fnul, double tol, double elim, double alim);
void zbunk(double zr, double zi, double fnu, int kode, int mr, int n, double* yr, double* yi,
           int& nz, double tol, double elim, double alim);
void zunk1(double zr, double zi, double fnu, int kode, int mr, int n, double* yr, double* yi,
           int& nz, double tol, double elim, double alim);
void zunk2(double zr, double zi, double fnu, int kode, int mr, int n, double* yr, double* yi,
           int& nz, double tol, double elim, double alim);
void zunik(double zrr, double zri, double fnu, int ikflg, int ipmtr, double tol, int& init,
           double& phir, double& phii, double& zeta1r, double& zeta1i, double& zeta2r,
           double& zeta2i, double& sumr, double& sumi, double* cwrkr, double* cwrki);
void zunhj(double zr, double zi, double fnu, int ipmtr, double tol, double& phir, double& phii,
           double& argr, double& argi, double& zeta1r, double& zeta1i, double& zeta2r,
           double& zeta2i, double& asumr, double& asumi, double& bsumr, double& bsumi);
void zuoik(double zr, double zi, double fnu, int kode, int ikflg, int n, double* yr, double* yi,
           int& nuf, double tol, double elim, double alim);
void zkscl(double zrr, double zri, double fnu, int n, double* yr, double* yi, int& nz,
           double rzr, double rzi, double ascle, double tol, double elim);
void zs1s2(double zrr, double zri, double& s1r, double& s1i, double& s2r, double& s2i, int& nz,
           double ascle, double alim, int& iuf);
void k_forward_recurrence(const double* cyr, const double* cyi, double ckr, double cki,
                          double rzr, double rzi, int kflag, int ib, int n, double* yr,
                          double* yi, const double* cssr, const double* csrr, const double* bry);


// The two power series of the Airy functions for tol <= |z| <= 1 (at most 25 terms).
void airy_series(double zr, double zi, double az, double tol, double fid, double& s1r,
                 double& s1i, double& s2r, double& s2i) {
  int k;
  double aa, trm1r, trm1i, trm2r, trm2i, atrm, str, sti, z3r, z3i, az3, ak, bk, ck, dk, d1, d2,
      ad;
  s1r = CONER;
  s1i = CONEI;
  s2r = CONER;
  s2i = CONEI;
  aa = az * az;
  if (aa < tol / az) return;
  trm1r = CONER;
  trm1i = CONEI;
  trm2r = CONER;
  trm2i = CONEI;
  atrm = 1.0;
  str = zr * zr - zi * zi;
  sti = zr * zi + zi * zr;
  z3r = str * zr - sti * zi;
  z3i = str * zi + sti * zr;
  az3 = az * aa;
  ak = 2.0 + fid;
  bk = 3.0 - fid - fid;
  ck = 4.0 - fid;
  dk = 3.0 + fid + fid;
  d1 = ak * dk;
  d2 = bk * ck;
  ad = std::min(d1, d2);
  ak = 24.0 + 9.0 * fid;
  bk = 30.0 - 9.0 * fid;
  for (k = 1; k <= 25; ++k) {
    str = (trm1r * z3r - trm1i * z3i) / d1;
    trm1i = (trm1r * z3i + trm1i * z3r) / d1;
    trm1r = str;
    s1r = s1r + trm1r;
    s1i = s1i + trm1i;
    str = (trm2r * z3r - trm2i * z3i) / d2;
    trm2i = (trm2r * z3i + trm2i * z3r) / d2;
    trm2r = str;
    s2r = s2r + trm2r;
    s2i = s2i + trm2i;
    atrm = atrm * az3 / ad;
    d1 = d1 + ak;
    d2 = d2 + bk;
    ad = std::min(d1, d2);
    if (atrm < tol * ad) return;
    ak = ak + 18.0;
    bk = bk + 18.0;
  }
}

}  // namespace

// ---- entry routines -------------------------------------------------------------

void zbesh(const double& zr, const double& zi, const double& fnu, const int& kode, const int& m,
           const int& n, double* cyr, double* cyi, int& nz, int& ierr) {
  double* yr = cyr;
  double* yi = cyi;
  int nn, mm, nuf, nw, mr, inu, inuh, ir, i;
  double fn, fmm, znr, zni, az, aa, ufl, arg, aln, sgn, rhpi, csgnr, csgni, zti, rtol, ascle,
      bb, atol, str, sti;
  ierr = 0;
  nz = 0;
  if (zr == 0.0 && zi == 0.0) ierr = 1;
  if (fnu < 0.0) ierr = 1;
  if (m < 1 || m > 2) ierr = 1;
  if (kode < 1 || kode > 2) ierr = 1;
  if (n < 1) ierr = 1;
  if (ierr != 0) return;
  nn = n;
  const Limits L = limits();
  const double tol = L.tol, elim = L.elim, alim = L.alim, fnul = L.fnul, rl = L.rl;
  fn = fnu + fsgl(nn - 1);
  mm = 3 - m - m;
  fmm = fsgl(mm);
  znr = fmm * zi;
  zni = -fmm * zr;
  az = zabs(zr, zi);
  aa = L.range;
  if (az > aa) goto L260;
  if (fn > aa) goto L260;
  aa = std::sqrt(aa);
  if (az > aa) ierr = 3;
  if (fn > aa) ierr = 3;
  ufl = d1mach(1) * 1.0e3;
  if (az < ufl) goto L230;
  if (fnu > fnul) goto L90;
  if (fn <= 1.0) goto L70;
  if (fn > 2.0) goto L60;
  if (az > tol) goto L70;
  arg = 0.5 * az;
  aln = -fn * std::log(arg);
  if (aln > elim) goto L230;
  goto L70;
L60:
  zuoik(znr, zni, fnu, kode, 2, nn, yr, yi, nuf, tol, elim, alim);
  if (nuf < 0) goto L230;
  nz = nz + nuf;
  nn = nn - nuf;
  if (nn == 0) goto L140;
L70:
  if ((znr < 0.0) || (znr == 0.0 && zni < 0.0 && m == 2)) goto L80;
  zbknu(znr, zni, fnu, kode, nn, yr, yi, nz, tol, elim, alim);
  goto L110;
L80:
  mr = -mm;
  zacon(znr, zni, fnu, kode, mr, nn, yr, yi, nw, rl, fnul, tol, elim, alim);
  if (nw < 0) goto L240;
  nz = nw;
  goto L110;
L90:
  mr = 0;
  if ((znr >= 0.0) && (znr != 0.0 || zni >= 0.0 || m != 2)) goto L100;
  mr = -mm;
  if (znr != 0.0 || zni >= 0.0) goto L100;
  znr = -znr;
  zni = -zni;
L100:
  zbunk(znr, zni, fnu, kode, mr, nn, yr, yi, nw, tol, elim, alim);
  if (nw < 0) goto L240;
  nz = nz + nw;
L110:
  // H(m, fnu, z) = -fmm (i/hpi) zt^fnu K(fnu, -z zt), zt = exp(-fmm hpi i).
  sgn = dsign(HPI, -fmm);
  inu = isgl(fnu);
  inuh = inu / 2;
  ir = inu - 2 * inuh;
  arg = (fnu - fsgl(inu - ir)) * sgn;
  rhpi = 1.0 / sgn;
  csgni = rhpi * std::cos(arg);
  csgnr = -rhpi * std::sin(arg);
  if (inuh % 2 != 0) {
    csgnr = -csgnr;
    csgni = -csgni;
  }
  zti = -fmm;
  rtol = 1.0 / tol;
  ascle = ufl * rtol;
  for (i = 1; i <= nn; ++i) {
    aa = YR(i);
    bb = YI(i);
    atol = 1.0;
    if (std::max(std::abs(aa), std::abs(bb)) <= ascle) {
      aa = aa * rtol;
      bb = bb * rtol;
      atol = tol;
    }
    str = aa * csgnr - bb * csgni;
    sti = aa * csgni + bb * csgnr;
    YR(i) = str * atol;
    YI(i) = sti * atol;
    str = -csgni * zti;
    csgni = csgnr * zti;
    csgnr = str;
  }
  return;
L140:
  if (znr < 0.0) goto L230;
  return;
L230:
  nz = 0;
  ierr = 2;
  return;
L240:
  if (nw == -1) goto L230;
  nz = 0;
  ierr = 5;
  return;
L260:
  nz = 0;
  ierr = 4;
}

void zbesi(const double& zr, const double& zi, const double& fnu, const int& kode, const int& n,
           double* cyr, double* cyi, int& nz, int& ierr) {
  double* yr = cyr;
  double* yi = cyi;
  int inu, nn, i;
  double az, fn, aa, znr, zni, csgnr, csgni, arg, rtol, ascle, bb, atol, str, sti;
  ierr = 0;
  nz = 0;
  if (fnu < 0.0) ierr = 1;
  if (kode < 1 || kode > 2) ierr = 1;
  if (n < 1) ierr = 1;
  if (ierr != 0) return;
  const Limits L = limits();
  const double tol = L.tol, elim = L.elim, alim = L.alim, fnul = L.fnul, rl = L.rl;
  az = zabs(zr, zi);
  fn = fnu + fsgl(n - 1);
  aa = L.range;
  if (az > aa) goto L260;
  if (fn > aa) goto L260;
  aa = std::sqrt(aa);
  if (az > aa) ierr = 3;
  if (fn > aa) ierr = 3;
  znr = zr;
  zni = zi;
  csgnr = CONER;
  csgni = CONEI;
  if (zr >= 0.0) goto L40;
  znr = -zr;
  zni = -zi;
  // csgn = exp(fnu pi i), formed to keep significance for large fnu.
  inu = isgl(fnu);
  arg = (fnu - fsgl(inu)) * PI;
  if (zi < 0.0) arg = -arg;
  csgnr = std::cos(arg);
  csgni = std::sin(arg);
  if (inu % 2 != 0) {
    csgnr = -csgnr;
    csgni = -csgni;
  }
L40:
  zbinu(znr, zni, fnu, kode, n, yr, yi, nz, rl, fnul, tol, elim, alim);
  if (nz < 0) goto L120;
  if (zr >= 0.0) return;
  // Analytic continuation to the left half plane.
  nn = n - nz;
  if (nn == 0) return;
  rtol = 1.0 / tol;
  ascle = d1mach(1) * rtol * 1.0e3;
  for (i = 1; i <= nn; ++i) {
    aa = YR(i);
    bb = YI(i);
    atol = 1.0;
    if (std::max(std::abs(aa), std::abs(bb)) <= ascle) {
      aa = aa * rtol;
      bb = bb * rtol;
      atol = tol;
    }
    str = aa * csgnr - bb * csgni;
    sti = aa * csgni + bb * csgnr;
    YR(i) = str * atol;
    YI(i) = sti * atol;
    csgnr = -csgnr;
    csgni = -csgni;
  }
  return;
L120:
  if (nz == -2) goto L130;
  nz = 0;
  ierr = 2;
  return;
L130:
  nz = 0;
  ierr = 5;
  return;
L260:
  nz = 0;
  ierr = 4;
}

void zbesj(const double& zr, const double& zi, const double& fnu, const int& kode, const int& n,
           double* cyr, double* cyi, int& nz, int& ierr) {
  double* yr = cyr;
  double* yi = cyi;
  int inu, inuh, ir, nl, i;
  double az, fn, aa, cii, arg, csgnr, csgni, znr, zni, rtol, ascle, bb, atol, str, sti;
  ierr = 0;
  nz = 0;
  if (fnu < 0.0) ierr = 1;
  if (kode < 1 || kode > 2) ierr = 1;
  if (n < 1) ierr = 1;
  if (ierr != 0) return;
  const Limits L = limits();
  const double tol = L.tol, elim = L.elim, alim = L.alim, fnul = L.fnul, rl = L.rl;
  az = zabs(zr, zi);
  fn = fnu + fsgl(n - 1);
  aa = L.range;
  if (az > aa) goto L260;
  if (fn > aa) goto L260;
  aa = std::sqrt(aa);
  if (az > aa) ierr = 3;
  if (fn > aa) ierr = 3;
  // csgn = exp(fnu hpi i).
  cii = 1.0;
  inu = isgl(fnu);
  inuh = inu / 2;
  ir = inu - 2 * inuh;
  arg = (fnu - fsgl(inu - ir)) * HPI;
  csgnr = std::cos(arg);
  csgni = std::sin(arg);
  if (inuh % 2 != 0) {
    csgnr = -csgnr;
    csgni = -csgni;
  }
  // zn = -i z lies in the right half plane.
  znr = zi;
  zni = -zr;
  if (zi < 0.0) {
    znr = -znr;
    zni = -zni;
    csgni = -csgni;
    cii = -cii;
  }
  zbinu(znr, zni, fnu, kode, n, yr, yi, nz, rl, fnul, tol, elim, alim);
  if (nz < 0) goto L130;
  nl = n - nz;
  if (nl == 0) return;
  rtol = 1.0 / tol;
  ascle = d1mach(1) * rtol * 1.0e3;
  for (i = 1; i <= nl; ++i) {
    aa = YR(i);
    bb = YI(i);
    atol = 1.0;
    if (std::max(std::abs(aa), std::abs(bb)) <= ascle) {
      aa = aa * rtol;
      bb = bb * rtol;
      atol = tol;
    }
    str = aa * csgnr - bb * csgni;
    sti = aa * csgni + bb * csgnr;
    YR(i) = str * atol;
    YI(i) = sti * atol;
    str = -csgni * cii;
    csgni = csgnr * cii;
    csgnr = str;
  }
  return;
L130:
  if (nz == -2) goto L140;
  nz = 0;
  ierr = 2;
  return;
L140:
  nz = 0;
  ierr = 5;
  return;
L260:
  nz = 0;
  ierr = 4;
}

void zbesk(const double& zr, const double& zi, const double& fnu, const int& kode, const int& n,
           double* cyr, double* cyi, int& nz, int& ierr) {
  double* yr = cyr;
  double* yi = cyi;
  int nn, nuf, nw, mr;
  double az, fn, aa, ufl, arg, aln;
  ierr = 0;
  nz = 0;
  if (zi == 0.0 && zr == 0.0) ierr = 1;
  if (fnu < 0.0) ierr = 1;
  if (kode < 1 || kode > 2) ierr = 1;
  if (n < 1) ierr = 1;
  if (ierr != 0) return;
  nn = n;
  const Limits L = limits();
  const double tol = L.tol, elim = L.elim, alim = L.alim, fnul = L.fnul, rl = L.rl;
  az = zabs(zr, zi);
  fn = fnu + fsgl(nn - 1);
  aa = L.range;
  if (az > aa) goto L260;
  if (fn > aa) goto L260;
  aa = std::sqrt(aa);
  if (az > aa) ierr = 3;
  if (fn > aa) ierr = 3;
  ufl = d1mach(1) * 1.0e3;
  if (az < ufl) goto L180;
  if (fnu > fnul) goto L80;
  if (fn <= 1.0) goto L60;
  if (fn > 2.0) goto L50;
  if (az > tol) goto L60;
  arg = 0.5 * az;
  aln = -fn * std::log(arg);
  if (aln > elim) goto L180;
  goto L60;
L50:
  zuoik(zr, zi, fnu, kode, 2, nn, yr, yi, nuf, tol, elim, alim);
  if (nuf < 0) goto L180;
  nz = nz + nuf;
  nn = nn - nuf;
  if (nn == 0) goto L100;
L60:
  if (zr < 0.0) goto L70;
  zbknu(zr, zi, fnu, kode, nn, yr, yi, nw, tol, elim, alim);
  if (nw < 0) goto L200;
  nz = nw;
  return;
L70:
  if (nz != 0) goto L180;
  mr = 1;
  if (zi < 0.0) mr = -1;
  zacon(zr, zi, fnu, kode, mr, nn, yr, yi, nw, rl, fnul, tol, elim, alim);
  if (nw < 0) goto L200;
  nz = nw;
  return;
L80:
  mr = 0;
  if (zr < 0.0) {
    mr = 1;
    if (zi < 0.0) mr = -1;
  }
  zbunk(zr, zi, fnu, kode, mr, nn, yr, yi, nw, tol, elim, alim);
  if (nw < 0) goto L200;
  nz = nz + nw;
  return;
L100:
  if (zr < 0.0) goto L180;
  return;
L180:
  nz = 0;
  ierr = 2;
  return;
L200:
  if (nw == -1) goto L180;
  nz = 0;
  ierr = 5;
  return;
L260:
  nz = 0;
  ierr = 4;
}

void zbesy(const double& zr, const double& zi, const double& fnu, const int& kode, const int& n,
           double* cyr, double* cyi, int& nz, double* cwrkr, double* cwrki, int& ierr) {
  // Y from I and K of w = -i z', z' = Re z + i |Im z| in the upper half plane.
  static const double CIPR[4] = {1.0, 0.0, -1.0, 0.0};
  static const double CIPI[4] = {0.0, 1.0, 0.0, -1.0};
  ierr = 0;
  nz = 0;
  if (zr == 0.0 && zi == 0.0) ierr = 1;
  if (fnu < 0.0) ierr = 1;
  if (kode < 1 || kode > 2) ierr = 1;
  if (n < 1) ierr = 1;
  if (ierr != 0) return;
  const double zzi = std::abs(zi);
  const double wr = zzi, wi = -zr;
  int nz1 = 0, nz2 = 0, ierr1 = 0, ierr2 = 0;
  zbesi(wr, wi, fnu, kode, n, cyr, cyi, nz1, ierr1);
  if (ierr1 != 0 && ierr1 != 3) {
    ierr = ierr1;
    nz = 0;
    return;
  }
  zbesk(wr, wi, fnu, kode, n, cwrkr, cwrki, nz2, ierr2);
  if (ierr2 != 0 && ierr2 != 3) {
    ierr = ierr2;
    nz = 0;
    return;
  }
  ierr = std::max(ierr1, ierr2);
  const Limits L = limits();
  const double tol = L.tol, elim = L.elim;
  // q = i^p exp(i pi f / 2), s = i q, t = (2/pi) conj(q).
  const int p = isgl(fnu);
  const double f = fnu - fsgl(p);
  const double ang = HPI * f;
  const double car = std::cos(ang), sar = std::sin(ang);
  const int ip = p % 4;
  const double qr = car * CIPR[ip] - sar * CIPI[ip];
  const double qi = car * CIPI[ip] + sar * CIPR[ip];
  double sr = -qi, si = qr;
  double tr = qr / HPI, ti = -qi / HPI;
  double e = 0.0;
  if (kode == 2) {
    // exp(i Re z) exp(-2 |Im z|) carries the scalings of I and K over to Y.
    const double tzi = 2.0 * zzi;
    e = tzi < elim ? std::exp(-tzi) : 0.0;
    const double cr = std::cos(zr) * e, ci = std::sin(zr) * e;
    const double ntr = tr * cr - ti * ci;
    ti = tr * ci + ti * cr;
    tr = ntr;
  }
  const double ascle = 1.0e3 * d1mach(1) / tol;
  const double rtol = 1.0 / tol;
  // One product a b in scaled form when a is on the underflow scale.
  const auto product = [&](double ar, double ai, double br, double bi, double& cr, double& ci) {
    double scale = 1.0;
    if (std::max(std::abs(ar), std::abs(ai)) <= ascle) {
      ar *= rtol;
      ai *= rtol;
      scale = tol;
    }
    cr = (ar * br - ai * bi) * scale;
    ci = (ar * bi + ai * br) * scale;
  };
  int zeros = 0;
  for (int k = 0; k < n; ++k) {
    double ar, ai, br, bi;
    product(cyr[k], cyi[k], sr, si, ar, ai);
    product(cwrkr[k], cwrki[k], tr, ti, br, bi);
    cyr[k] = ar - br;
    cyi[k] = ai - bi;
    if (zi < 0.0) cyi[k] = -cyi[k];
    if (kode == 2 && e == 0.0 && cyr[k] == 0.0 && cyi[k] == 0.0) ++zeros;
    // s *= i, t *= -i.
    double x = -si;
    si = sr;
    sr = x;
    x = ti;
    ti = -tr;
    tr = x;
  }
  nz = kode == 1 ? std::min(nz1, nz2) : zeros;
}

void zairy(const double& zr, const double& zi, const int& id, const int& kode, double& air,
           double& aii, int& nz, int& ierr) {
  constexpr double TTH = 6.66666666666666667e-01;
  constexpr double C1 = 3.55028053887817239e-01;  // Ai(0)
  constexpr double C2 = 2.58819403792806798e-01;  // -Ai'(0)
  constexpr double COEF = 1.83776298473930683e-01;  // 1/(pi sqrt(3))
  int iflag, mr, nn;
  double az, tol, fid, s1r, s1i, s2r, s2i, aa, str, sti, ak, bk, ck, ztar, ztai, ptr, cc, fnu,
      elim, alim, rl, alaz, csqr, csqi, sfac;
  double cyr[2], cyi[2];
  ierr = 0;
  nz = 0;
  if (id < 0 || id > 1) ierr = 1;
  if (kode < 1 || kode > 2) ierr = 1;
  if (ierr != 0) return;
  az = zabs(zr, zi);
  tol = std::max(d1mach(4), 1.0e-18);
  fid = fsgl(id);
  if (az > 1.0) goto L70;
  // Power series for |z| <= 1.
  if (az < tol) goto L170;
  airy_series(zr, zi, az, tol, fid, s1r, s1i, s2r, s2i);
  if (id == 1) goto L50;
  air = s1r * C1 - C2 * (zr * s2r - zi * s2i);
  aii = s1i * C1 - C2 * (zr * s2i + zi * s2r);
  if (kode == 1) return;
  zsqrt(zr, zi, str, sti);
  ztar = TTH * (zr * str - zi * sti);
  ztai = TTH * (zr * sti + zi * str);
  zexp(ztar, ztai, str, sti);
  ptr = air * str - aii * sti;
  aii = air * sti + aii * str;
  air = ptr;
  return;
L50:
  air = -s2r * C2;
  aii = -s2i * C2;
  if (az <= tol) goto L60;
  str = zr * s1r - zi * s1i;
  sti = zr * s1i + zi * s1r;
  cc = C1 / (1.0 + fid);
  air = air + cc * (str * zr - sti * zi);
  aii = aii + cc * (str * zi + sti * zr);
L60:
  if (kode == 1) return;
  zsqrt(zr, zi, str, sti);
  ztar = TTH * (zr * str - zi * sti);
  ztai = TTH * (zr * sti + zi * str);
  zexp(ztar, ztai, str, sti);
  ptr = str * air - sti * aii;
  aii = str * aii + sti * air;
  air = ptr;
  return;
L70:
  // |z| > 1: K of order 1/3 or 2/3 at zeta = (2/3) z^(3/2).
  fnu = (1.0 + fid) / 3.0;
  {
    const Limits L = limits();
    elim = L.elim;
    alim = L.alim;
    rl = L.rl;
    aa = L.range;
  }
  alaz = std::log(az);
  aa = std::pow(aa, TTH);
  if (az > aa) goto L260;
  aa = std::sqrt(aa);
  if (az > aa) ierr = 3;
  zsqrt(zr, zi, csqr, csqi);
  ztar = TTH * (zr * csqr - zi * csqi);
  ztai = TTH * (zr * csqi + zi * csqr);
  // Re(zeta) <= 0 when Re(z) < 0, especially when Im(z) is small.
  iflag = 0;
  sfac = 1.0;
  ak = ztai;
  if (zr < 0.0) {
    bk = ztar;
    ck = -std::abs(bk);
    ztar = ck;
    ztai = ak;
  }
  if (zi == 0.0 && zr <= 0.0) {
    ztar = 0.0;
    ztai = ak;
  }
  aa = ztar;
  if (aa >= 0.0 && zr > 0.0) goto L110;
  if (kode == 2) goto L100;
  // Overflow test.
  if (aa > -alim) goto L100;
  aa = -aa + 0.25 * alaz;
  iflag = 1;
  sfac = tol;
  if (aa > elim) goto L270;
L100:
  // zbknu and zacai return exp(zeta) K(fnu, zeta) for kode = 2.
  mr = 1;
  if (zi < 0.0) mr = -1;
  zacai(ztar, ztai, fnu, kode, mr, 1, cyr, cyi, nn, rl, tol, elim, alim);
  if (nn < 0) goto L280;
  nz = nz + nn;
  goto L130;
L110:
  if (kode == 2) goto L120;
  // Underflow test.
  if (aa < alim) goto L120;
  aa = -aa - 0.25 * alaz;
  iflag = 2;
  sfac = 1.0 / tol;
  if (aa < -elim) goto L210;
L120:
  zbknu(ztar, ztai, fnu, kode, 1, cyr, cyi, nz, tol, elim, alim);
L130:
  s1r = cyr[0] * COEF;
  s1i = cyi[0] * COEF;
  if (iflag != 0) goto L150;
  if (id == 1) goto L140;
  air = csqr * s1r - csqi * s1i;
  aii = csqr * s1i + csqi * s1r;
  return;
L140:
  air = -(zr * s1r - zi * s1i);
  aii = -(zr * s1i + zi * s1r);
  return;
L150:
  s1r = s1r * sfac;
  s1i = s1i * sfac;
  if (id == 1) goto L160;
  str = s1r * csqr - s1i * csqi;
  s1i = s1r * csqi + s1i * csqr;
  s1r = str;
  air = s1r / sfac;
  aii = s1i / sfac;
  return;
L160:
  str = -(s1r * zr - s1i * zi);
  s1i = -(s1r * zi + s1i * zr);
  s1r = str;
  air = s1r / sfac;
  aii = s1i / sfac;
  return;
L170:
  aa = 1.0e3 * d1mach(1);
  s1r = ZEROR;
  s1i = ZEROI;
  if (id == 1) goto L190;
  if (az > aa) {
    s1r = C2 * zr;
    s1i = C2 * zi;
  }
  air = C1 - s1r;
  aii = -s1i;
  return;
L190:
  air = -C2;
  aii = 0.0;
  aa = std::sqrt(aa);
  if (az > aa) {
    s1r = 0.5 * (zr * zr - zi * zi);
    s1i = zr * zi;
  }
  air = air + C1 * s1r;
  aii = aii + C1 * s1i;
  return;
L210:
  nz = 1;
  air = ZEROR;
  aii = ZEROI;
  return;
L270:
  nz = 0;
  ierr = 2;
  return;
L280:
  if (nn == -1) goto L270;
  nz = 0;
  ierr = 5;
  return;
L260:
  ierr = 4;
  nz = 0;
}

void zbiry(const double& zr, const double& zi, const int& id, const int& kode, double& bir,
           double& bii, int& ierr) {
  constexpr double TTH = 6.66666666666666667e-01;
  constexpr double C1 = 6.14926627446000736e-01;  // Bi(0)
  constexpr double C2 = 4.48288357353826359e-01;  // Bi'(0)
  constexpr double COEF = 5.77350269189625765e-01;  // 1/sqrt(3)
  int nz;
  double az, tol, fid, s1r, s1i, s2r, s2i, aa, str, sti, ak, bk, ck, ztar, ztai, eaa, cc, fnu,
      elim, alim, rl, fnul, bb, csqr, csqi, sfac, fmr, z3rr;
  double cyr[2], cyi[2];
  ierr = 0;
  nz = 0;
  if (id < 0 || id > 1) ierr = 1;
  if (kode < 1 || kode > 2) ierr = 1;
  if (ierr != 0) return;
  az = zabs(zr, zi);
  tol = std::max(d1mach(4), 1.0e-18);
  fid = fsgl(id);
  if (az > 1.0) goto L70;
  if (az < tol) goto L130;
  airy_series(zr, zi, az, tol, fid, s1r, s1i, s2r, s2i);
  if (id == 1) goto L50;
  bir = C1 * s1r + C2 * (zr * s2r - zi * s2i);
  bii = C1 * s1i + C2 * (zr * s2i + zi * s2r);
  if (kode == 1) return;
  zsqrt(zr, zi, str, sti);
  ztar = TTH * (zr * str - zi * sti);
  eaa = std::exp(-std::abs(ztar));
  bir = bir * eaa;
  bii = bii * eaa;
  return;
L50:
  bir = s2r * C2;
  bii = s2i * C2;
  if (az > tol) {
    cc = C1 / (1.0 + fid);
    str = s1r * zr - s1i * zi;
    sti = s1r * zi + s1i * zr;
    bir = bir + cc * (str * zr - sti * zi);
    bii = bii + cc * (str * zi + sti * zr);
  }
  if (kode == 1) return;
  zsqrt(zr, zi, str, sti);
  ztar = TTH * (zr * str - zi * sti);
  eaa = std::exp(-std::abs(ztar));
  bir = bir * eaa;
  bii = bii * eaa;
  return;
L70:
  fnu = (1.0 + fid) / 3.0;
  {
    const Limits L = limits();
    elim = L.elim;
    alim = L.alim;
    rl = L.rl;
    fnul = L.fnul;
    aa = L.range;
  }
  aa = std::pow(aa, TTH);
  if (az > aa) goto L260;
  aa = std::sqrt(aa);
  if (az > aa) ierr = 3;
  zsqrt(zr, zi, csqr, csqi);
  ztar = TTH * (zr * csqr - zi * csqi);
  ztai = TTH * (zr * csqi + zi * csqr);
  sfac = 1.0;
  ak = ztai;
  if (zr < 0.0) {
    bk = ztar;
    ck = -std::abs(bk);
    ztar = ck;
    ztai = ak;
  }
  if (zi == 0.0 && zr <= 0.0) {
    ztar = 0.0;
    ztai = ak;
  }
  aa = ztar;
  if (kode == 2) goto L100;
  // Overflow test.
  bb = std::abs(aa);
  if (bb < alim) goto L100;
  bb = bb + 0.25 * std::log(az);
  sfac = tol;
  if (bb > elim) goto L190;
L100:
  fmr = 0.0;
  if (aa >= 0.0 && zr > 0.0) goto L110;
  fmr = PI;
  if (zi < 0.0) fmr = -PI;
  ztar = -ztar;
  ztai = -ztai;
L110:
  // aa = factor of the analytic continuation of I(fnu, zeta).
  zbinu(ztar, ztai, fnu, kode, 1, cyr, cyi, nz, rl, fnul, tol, elim, alim);
  if (nz < 0) goto L200;
  aa = fmr * fnu;
  z3rr = sfac;
  str = std::cos(aa);
  sti = std::sin(aa);
  s1r = (str * cyr[0] - sti * cyi[0]) * z3rr;
  s1i = (str * cyi[0] + sti * cyr[0]) * z3rr;
  fnu = (2.0 - fid) / 3.0;
  zbinu(ztar, ztai, fnu, kode, 2, cyr, cyi, nz, rl, fnul, tol, elim, alim);
  cyr[0] = cyr[0] * z3rr;
  cyi[0] = cyi[0] * z3rr;
  cyr[1] = cyr[1] * z3rr;
  cyi[1] = cyi[1] * z3rr;
  // Backward recurrence one step for orders -1/3 or -2/3.
  zdiv(cyr[0], cyi[0], ztar, ztai, str, sti);
  s2r = (fnu + fnu) * str + cyr[1];
  s2i = (fnu + fnu) * sti + cyi[1];
  aa = fmr * (fnu - 1.0);
  str = std::cos(aa);
  sti = std::sin(aa);
  s1r = COEF * (s1r + s2r * str - s2i * sti);
  s1i = COEF * (s1i + s2r * sti + s2i * str);
  if (id == 1) goto L120;
  str = csqr * s1r - csqi * s1i;
  s1i = csqr * s1i + csqi * s1r;
  s1r = str;
  bir = s1r / sfac;
  bii = s1i / sfac;
  return;
L120:
  str = zr * s1r - zi * s1i;
  s1i = zr * s1i + zi * s1r;
  s1r = str;
  bir = s1r / sfac;
  bii = s1i / sfac;
  return;
L130:
  aa = C1 * (1.0 - fid) + fid * C2;
  bir = aa;
  bii = 0.0;
  return;
L190:
  ierr = 2;
  return;
L200:
  if (nz == -1) goto L190;
  ierr = 5;
  return;
L260:
  ierr = 4;
}

// ---- internal routines ------------------------------------------------------------

namespace {

// I in the right half plane: series, asymptotic expansion, Miller algorithm
// (normalised by the series or the Wronskian) or the uniform expansions.
void zbinu(double zr, double zi, double fnu, int kode, int n, double* yr, double* yi, int& nz,
           double rl, double fnul, double tol, double elim, double alim) {
  int nn, nw, inw, nui, nlast, i;
  double az, dfnu;
  double cwr[3], cwi[3];
  nz = 0;
  nw = 0;
  az = zabs(zr, zi);
  nn = n;
  dfnu = fnu + fsgl(n - 1);
  if (az <= 2.0) goto L10;
  if (az * az * 0.25 > dfnu + 1.0) goto L20;
L10:
  zseri(zr, zi, fnu, kode, nn, yr, yi, nw, tol, elim, alim);
  inw = std::abs(nw);
  nz = nz + inw;
  nn = nn - inw;
  if (nn == 0) return;
  if (nw >= 0) goto L120;
  dfnu = fnu + fsgl(nn - 1);
L20:
  if (az < rl) goto L40;
  if (dfnu <= 1.0) goto L30;
  if (az + az < dfnu * dfnu) goto L50;
L30:
  zasyi(zr, zi, fnu, kode, nn, yr, yi, nw, rl, tol, elim, alim);
  if (nw < 0) goto L130;
  goto L120;
L40:
  if (dfnu <= 1.0) goto L70;
L50:
  zuoik(zr, zi, fnu, kode, 1, nn, yr, yi, nw, tol, elim, alim);
  if (nw < 0) goto L130;
  nz = nz + nw;
  nn = nn - nw;
  if (nn == 0) return;
  dfnu = fnu + fsgl(nn - 1);
  if (dfnu > fnul) goto L110;
  if (az > fnul) goto L110;
L60:
  if (az > rl) goto L80;
L70:
  zmlri(zr, zi, fnu, kode, nn, yr, yi, nw, tol);
  if (nw < 0) goto L130;
  goto L120;
L80:
  // Overflow test on the K functions of the Wronskian.
  zuoik(zr, zi, fnu, kode, 2, 2, cwr + 1, cwi + 1, nw, tol, elim, alim);
  if (nw >= 0) goto L100;
  nz = nn;
  for (i = 1; i <= nn; ++i) {
    YR(i) = ZEROR;
    YI(i) = ZEROI;
  }
  return;
L100:
  if (nw > 0) goto L130;
  zwrsk(zr, zi, fnu, kode, nn, yr, yi, nw, cwr + 1, cwi + 1, tol, elim, alim);
  if (nw < 0) goto L130;
  goto L120;
L110:
  // Raise fnu + nn - 1 to fnul, compute there and recur backward.
  nui = isgl(fnul - dfnu) + 1;
  nui = std::max(nui, 0);
  zbuni(zr, zi, fnu, kode, nn, yr, yi, nw, nui, nlast, fnul, tol, elim, alim);
  if (nw < 0) goto L130;
  nz = nz + nw;
  if (nlast == 0) goto L120;
  nn = nlast;
  goto L60;
L120:
  return;
L130:
  nz = -1;
  if (nw == -2) nz = -2;
}

// I by its power series for small |z|.
void zseri(double zr, double zi, double fnu, int kode, int n, double* yr, double* yi, int& nz,
           double tol, double elim, double alim) {
  int iflag, nn, idum, il, i, m, k, ib, l, nw;
  double az, arm, rtr1, crscr, hzr, hzi, czr, czi, acz, ckr, cki, dfnu, fnup, ak1r, ak1i, ak,
      ss = 0, ascle = 0, aa, coefr, coefi, atol, s1r, s1i, s, rs, str, sti, s2r, s2i, raz, rzr,
      rzi;
  double wr[3], wi[3];
  nz = 0;
  az = zabs(zr, zi);
  if (az == 0.0) goto L160;
  arm = 1.0e3 * d1mach(1);
  rtr1 = std::sqrt(arm);
  crscr = 1.0;
  iflag = 0;
  if (az < arm) goto L150;
  hzr = 0.5 * zr;
  hzi = 0.5 * zi;
  czr = ZEROR;
  czi = ZEROI;
  if (az > rtr1) zmlt(hzr, hzi, hzr, hzi, czr, czi);
  acz = zabs(czr, czi);
  nn = n;
  zlog(hzr, hzi, ckr, cki, idum);
L20:
  dfnu = fnu + fsgl(nn - 1);
  fnup = dfnu + 1.0;
  // Underflow test.
  ak1r = ckr * dfnu;
  ak1i = cki * dfnu;
  ak = dgamln(fnup, idum);
  ak1r = ak1r - ak;
  if (kode == 2) ak1r = ak1r - zr;
  if (ak1r > -elim) goto L40;
L30:
  nz = nz + 1;
  YR(nn) = ZEROR;
  YI(nn) = ZEROI;
  if (acz > dfnu) goto L190;
  nn = nn - 1;
  if (nn == 0) return;
  goto L20;
L40:
  if (ak1r <= -alim) {
    iflag = 1;
    ss = 1.0 / tol;
    crscr = tol;
    ascle = arm * ss;
  }
  aa = std::exp(ak1r);
  if (iflag == 1) aa = aa * ss;
  coefr = aa * std::cos(ak1i);
  coefi = aa * std::sin(ak1i);
  atol = tol * acz / fnup;
  il = std::min(2, nn);
  for (i = 1; i <= il; ++i) {
    dfnu = fnu + fsgl(nn - i);
    fnup = dfnu + 1.0;
    s1r = CONER;
    s1i = CONEI;
    if (acz >= tol * fnup) {
      ak1r = CONER;
      ak1i = CONEI;
      ak = fnup + 2.0;
      s = fnup;
      aa = 2.0;
      do {
        rs = 1.0 / s;
        str = ak1r * czr - ak1i * czi;
        sti = ak1r * czi + ak1i * czr;
        ak1r = str * rs;
        ak1i = sti * rs;
        s1r = s1r + ak1r;
        s1i = s1i + ak1i;
        s = s + ak;
        ak = ak + 2.0;
        aa = aa * acz * rs;
      } while (aa > atol);
    }
    s2r = s1r * coefr - s1i * coefi;
    s2i = s1r * coefi + s1i * coefr;
    wr[i] = s2r;
    wi[i] = s2i;
    if (iflag != 0) {
      zuchk(s2r, s2i, nw, ascle, tol);
      if (nw != 0) goto L30;
    }
    m = nn - i + 1;
    YR(m) = s2r * crscr;
    YI(m) = s2i * crscr;
    if (i == il) continue;
    zdiv(coefr, coefi, hzr, hzi, str, sti);
    coefr = str * dfnu;
    coefi = sti * dfnu;
  }
  if (nn <= 2) return;
  k = nn - 2;
  ak = fsgl(k);
  raz = 1.0 / az;
  str = zr * raz;
  sti = -zi * raz;
  rzr = (str + str) * raz;
  rzi = (sti + sti) * raz;
  if (iflag == 1) goto L120;
  ib = 3;
L100:
  for (i = ib; i <= nn; ++i) {
    YR(k) = (ak + fnu) * (rzr * YR(k + 1) - rzi * YI(k + 1)) + YR(k + 2);
    YI(k) = (ak + fnu) * (rzr * YI(k + 1) + rzi * YR(k + 1)) + YI(k + 2);
    ak = ak - 1.0;
    k = k - 1;
  }
  return;
L120:
  // Recur backward with scaled values.
  s1r = wr[1];
  s1i = wi[1];
  s2r = wr[2];
  s2i = wi[2];
  for (l = 3; l <= nn; ++l) {
    ckr = s2r;
    cki = s2i;
    s2r = s1r + (ak + fnu) * (rzr * ckr - rzi * cki);
    s2i = s1i + (ak + fnu) * (rzr * cki + rzi * ckr);
    s1r = ckr;
    s1i = cki;
    ckr = s2r * crscr;
    cki = s2i * crscr;
    YR(k) = ckr;
    YI(k) = cki;
    ak = ak - 1.0;
    k = k - 1;
    if (zabs(ckr, cki) > ascle) goto L140;
  }
  return;
L140:
  ib = l + 1;
  if (ib > nn) return;
  goto L100;
L150:
  nz = n;
  if (fnu == 0.0) nz = nz - 1;
L160:
  YR(1) = ZEROR;
  YI(1) = ZEROI;
  if (fnu == 0.0) {
    YR(1) = CONER;
    YI(1) = CONEI;
  }
  for (i = 2; i <= n; ++i) {
    YR(i) = ZEROR;
    YI(i) = ZEROI;
  }
  return;
L190:
  // |z z / 4| > fnu + n - nz - 1: the caller completes with n - |nz| members.
  nz = -nz;
}

// I by the asymptotic expansion for large |z|.
void zasyi(double zr, double zi, double fnu, int kode, int n, double* yr, double* yi, int& nz,
           double rl, double tol, double elim, double alim) {
  constexpr double RTPI = 0.159154943091895336;  // 1/(2 pi)
  int il, koded, jl, inu, k, j, m, nn, ib, i;
  double az, arm, rtr1, dfnu, raz, str, sti, ak1r, ak1i, czr, czi, dnu2, fdn, ezr, ezi, aez, s,
      p1r, p1i, arg, ak, bk, sqk, atol, sgn, cs1r, cs1i, cs2r, cs2i, ckr, cki, aa, bb, dkr, dki,
      s2r, s2i, tzr, tzi, rzr, rzi;
  nz = 0;
  az = zabs(zr, zi);
  arm = 1.0e3 * d1mach(1);
  rtr1 = std::sqrt(arm);
  il = std::min(2, n);
  dfnu = fnu + fsgl(n - il);
  // Overflow test.
  raz = 1.0 / az;
  str = zr * raz;
  sti = -zi * raz;
  ak1r = RTPI * str * raz;
  ak1i = RTPI * sti * raz;
  zsqrt(ak1r, ak1i, ak1r, ak1i);
  czr = zr;
  czi = zi;
  if (kode == 2) {
    czr = ZEROR;
    czi = zi;
  }
  if (std::abs(czr) > elim) goto L100;
  dnu2 = dfnu + dfnu;
  koded = 1;
  if ((std::abs(czr) > alim) && (n > 2)) goto L20;
  koded = 0;
  zexp(czr, czi, str, sti);
  zmlt(ak1r, ak1i, str, sti, ak1r, ak1i);
L20:
  fdn = 0.0;
  if (dnu2 > rtr1) fdn = dnu2 * dnu2;
  ezr = zr * 8.0;
  ezi = zi * 8.0;
  // For imaginary z the error test is made relative to the first reciprocal
  // power, the leading term of the imaginary part.
  aez = 8.0 * az;
  s = tol / aez;
  jl = isgl(rl + rl) + 2;
  p1r = ZEROR;
  p1i = ZEROI;
  if (zi != 0.0) {
    // exp(pi (0.5 + fnu + n - il) i), formed to keep significance.
    inu = isgl(fnu);
    arg = (fnu - fsgl(inu)) * PI;
    inu = inu + n - il;
    ak = -std::sin(arg);
    bk = std::cos(arg);
    if (zi < 0.0) bk = -bk;
    p1r = ak;
    p1i = bk;
    if (inu % 2 != 0) {
      p1r = -p1r;
      p1i = -p1i;
    }
  }
  for (k = 1; k <= il; ++k) {
    sqk = fdn - 1.0;
    atol = s * std::abs(sqk);
    sgn = 1.0;
    cs1r = CONER;
    cs1i = CONEI;
    cs2r = CONER;
    cs2i = CONEI;
    ckr = CONER;
    cki = CONEI;
    ak = 0.0;
    aa = 1.0;
    bb = aez;
    dkr = ezr;
    dki = ezi;
    for (j = 1; j <= jl; ++j) {
      zdiv(ckr, cki, dkr, dki, str, sti);
      ckr = str * sqk;
      cki = sti * sqk;
      cs2r = cs2r + ckr;
      cs2i = cs2i + cki;
      sgn = -sgn;
      cs1r = cs1r + ckr * sgn;
      cs1i = cs1i + cki * sgn;
      dkr = dkr + ezr;
      dki = dki + ezi;
      aa = aa * std::abs(sqk) / bb;
      bb = bb + aez;
      ak = ak + 8.0;
      sqk = sqk - ak;
      if (aa <= atol) goto L50;
    }
    goto L110;
  L50:
    s2r = cs1r;
    s2i = cs1i;
    if (zr + zr < elim) {
      tzr = zr + zr;
      tzi = zi + zi;
      zexp(-tzr, -tzi, str, sti);
      zmlt(str, sti, p1r, p1i, str, sti);
      zmlt(str, sti, cs2r, cs2i, str, sti);
      s2r = s2r + str;
      s2i = s2i + sti;
    }
    fdn = fdn + 8.0 * dfnu + 4.0;
    p1r = -p1r;
    p1i = -p1i;
    m = n - il + k;
    YR(m) = s2r * ak1r - s2i * ak1i;
    YI(m) = s2r * ak1i + s2i * ak1r;
  }
  if (n <= 2) return;
  nn = n;
  k = nn - 2;
  ak = fsgl(k);
  str = zr * raz;
  sti = -zi * raz;
  rzr = (str + str) * raz;
  rzi = (sti + sti) * raz;
  ib = 3;
  for (i = ib; i <= nn; ++i) {
    YR(k) = (ak + fnu) * (rzr * YR(k + 1) - rzi * YI(k + 1)) + YR(k + 2);
    YI(k) = (ak + fnu) * (rzr * YI(k + 1) + rzi * YR(k + 1)) + YI(k + 2);
    ak = ak - 1.0;
    k = k - 1;
  }
  if (koded == 0) return;
  zexp(czr, czi, ckr, cki);
  for (i = 1; i <= nn; ++i) {
    str = YR(i) * ckr - YI(i) * cki;
    YI(i) = YR(i) * cki + YI(i) * ckr;
    YR(i) = str;
  }
  return;
L100:
  nz = -1;
  return;
L110:
  nz = -2;
}

// I by the Miller backward recurrence normalised by a Neumann series.
void zmlri(double zr, double zi, double fnu, int kode, int n, double* yr, double* yi, int& nz,
           double tol) {
  int iaz, ifnu, inu, i, k, itime, kk, km, m, idum;
  double scle, az, at, raz, str, sti, ckr, cki, rzr, rzi, p1r, p1i, p2r, p2i, ack, rho, rho2, tst,
      ak, ptr, pti, ap, flam, fkap, fkk, fnf, tfnf, bk, sumr, sumi, cnormr, cnormi;
  scle = d1mach(1) / tol;
  nz = 0;
  az = zabs(zr, zi);
  iaz = isgl(az);
  ifnu = isgl(fnu);
  inu = ifnu + n - 1;
  at = fsgl(iaz) + 1.0;
  raz = 1.0 / az;
  str = zr * raz;
  sti = -zi * raz;
  ckr = str * at * raz;
  cki = sti * at * raz;
  rzr = (str + str) * raz;
  rzi = (sti + sti) * raz;
  p1r = ZEROR;
  p1i = ZEROI;
  p2r = CONER;
  p2i = CONEI;
  ack = (at + 1.0) * raz;
  rho = ack + std::sqrt(ack * ack - 1.0);
  rho2 = rho * rho;
  tst = (rho2 + rho2) / ((rho2 - 1.0) * (rho - 1.0));
  tst = tst / tol;
  // Relative truncation error index for the series.
  ak = at;
  for (i = 1; i <= 80; ++i) {
    ptr = p2r;
    pti = p2i;
    p2r = p1r - (ckr * ptr - cki * pti);
    p2i = p1i - (cki * ptr + ckr * pti);
    p1r = ptr;
    p1i = pti;
    ckr = ckr + rzr;
    cki = cki + rzi;
    ap = zabs(p2r, p2i);
    if (ap > tst * ak * ak) goto L20;
    ak = ak + 1.0;
  }
  goto L110;
L20:
  i = i + 1;
  k = 0;
  if (inu < iaz) goto L40;
  // Relative truncation error for the ratios.
  p1r = ZEROR;
  p1i = ZEROI;
  p2r = CONER;
  p2i = CONEI;
  at = fsgl(inu) + 1.0;
  str = zr * raz;
  sti = -zi * raz;
  ckr = str * at * raz;
  cki = sti * at * raz;
  ack = at * raz;
  tst = std::sqrt(ack / tol);
  itime = 1;
  for (k = 1; k <= 80; ++k) {
    ptr = p2r;
    pti = p2i;
    p2r = p1r - (ckr * ptr - cki * pti);
    p2i = p1i - (ckr * pti + cki * ptr);
    p1r = ptr;
    p1i = pti;
    ckr = ckr + rzr;
    cki = cki + rzi;
    ap = zabs(p2r, p2i);
    if (ap < tst) continue;
    if (itime == 2) goto L40;
    ack = zabs(ckr, cki);
    flam = ack + std::sqrt(ack * ack - 1.0);
    fkap = ap / zabs(p1r, p1i);
    rho = std::min(flam, fkap);
    tst = tst * std::sqrt(rho / (rho * rho - 1.0));
    itime = 2;
  }
  goto L110;
L40:
  // Backward recurrence and sum of the normalising relation.
  k = k + 1;
  kk = std::max(i + iaz, k + inu);
  fkk = fsgl(kk);
  p1r = ZEROR;
  p1i = ZEROI;
  // p2 and the sum are scaled by scle.
  p2r = scle;
  p2i = ZEROI;
  fnf = fnu - fsgl(ifnu);
  tfnf = fnf + fnf;
  bk = dgamln(fkk + tfnf + 1.0, idum) - dgamln(fkk + 1.0, idum) - dgamln(tfnf + 1.0, idum);
  bk = std::exp(bk);
  sumr = ZEROR;
  sumi = ZEROI;
  km = kk - inu;
  for (i = 1; i <= km; ++i) {
    ptr = p2r;
    pti = p2i;
    p2r = p1r + (fkk + fnf) * (rzr * ptr - rzi * pti);
    p2i = p1i + (fkk + fnf) * (rzi * ptr + rzr * pti);
    p1r = ptr;
    p1i = pti;
    ak = 1.0 - tfnf / (fkk + tfnf);
    ack = bk * ak;
    sumr = sumr + (ack + bk) * p1r;
    sumi = sumi + (ack + bk) * p1i;
    bk = ack;
    fkk = fkk - 1.0;
  }
  YR(n) = p2r;
  YI(n) = p2i;
  for (i = 2; i <= n; ++i) {
    ptr = p2r;
    pti = p2i;
    p2r = p1r + (fkk + fnf) * (rzr * ptr - rzi * pti);
    p2i = p1i + (fkk + fnf) * (rzi * ptr + rzr * pti);
    p1r = ptr;
    p1i = pti;
    ak = 1.0 - tfnf / (fkk + tfnf);
    ack = bk * ak;
    sumr = sumr + (ack + bk) * p1r;
    sumi = sumi + (ack + bk) * p1i;
    bk = ack;
    fkk = fkk - 1.0;
    m = n - i + 1;
    YR(m) = p2r;
    YI(m) = p2i;
  }
  for (i = 1; i <= ifnu; ++i) {
    ptr = p2r;
    pti = p2i;
    p2r = p1r + (fkk + fnf) * (rzr * ptr - rzi * pti);
    p2i = p1i + (fkk + fnf) * (rzr * pti + rzi * ptr);
    p1r = ptr;
    p1i = pti;
    ak = 1.0 - tfnf / (fkk + tfnf);
    ack = bk * ak;
    sumr = sumr + (ack + bk) * p1r;
    sumi = sumi + (ack + bk) * p1i;
    bk = ack;
    fkk = fkk - 1.0;
  }
  ptr = zr;
  pti = zi;
  if (kode == 2) ptr = ZEROR;
  zlog(rzr, rzi, str, sti, idum);
  p1r = -fnf * str + ptr;
  p1i = -fnf * sti + pti;
  ap = dgamln(1.0 + fnf, idum);
  ptr = p1r - ap;
  pti = p1i;
  // exp(pt) / (sum + p2), altered to avoid overflow in the denominator.
  p2r = p2r + sumr;
  p2i = p2i + sumi;
  ap = zabs(p2r, p2i);
  p1r = 1.0 / ap;
  zexp(ptr, pti, str, sti);
  ckr = str * p1r;
  cki = sti * p1r;
  ptr = p2r * p1r;
  pti = -p2i * p1r;
  zmlt(ckr, cki, ptr, pti, cnormr, cnormi);
  for (i = 1; i <= n; ++i) {
    str = YR(i) * cnormr - YI(i) * cnormi;
    YI(i) = YR(i) * cnormi + YI(i) * cnormr;
    YR(i) = str;
  }
  return;
L110:
  nz = -2;
}

// I by normalising the ratios of zrati with the Wronskian.
void zwrsk(double zrr, double zri, double fnu, int kode, int n, double* yr, double* yi, int& nz,
           double* cwr, double* cwi, double tol, double elim, double alim) {
  int nw, i;
  double cinur, cinui, acw, ascle, csclr, c1r, c1i, c2r, c2i, str, sti, ptr, pti, ctr, cti, act,
      ract;
  nz = 0;
  zbknu(zrr, zri, fnu, kode, 2, cwr, cwi, nw, tol, elim, alim);
  if (nw != 0) goto L50;
  zrati(zrr, zri, fnu, n, yr, yi, tol);
  // I(fnu + 1, z) = R(fnu, z) I(fnu, z) forward.
  cinur = 1.0;
  cinui = 0.0;
  if (kode != 1) {
    cinur = std::cos(zri);
    cinui = std::sin(zri);
  }
  // The K functions may lie near both exponent limits: scale the normalisation.
  acw = zabs(cwr[1], cwi[1]);
  ascle = 1.0e3 * d1mach(1) / tol;
  csclr = 1.0;
  if (acw > ascle) goto L20;
  csclr = 1.0 / tol;
  goto L30;
L20:
  ascle = 1.0 / ascle;
  if (acw < ascle) goto L30;
  csclr = tol;
L30:
  c1r = cwr[0] * csclr;
  c1i = cwi[0] * csclr;
  c2r = cwr[1] * csclr;
  c2i = cwi[1] * csclr;
  str = YR(1);
  sti = YI(1);
  // cinu (conj(ct)/|ct|) (1/|ct|) keeps |ct| from squaring into overflow.
  ptr = str * c1r - sti * c1i;
  pti = str * c1i + sti * c1r;
  ptr = ptr + c2r;
  pti = pti + c2i;
  ctr = zrr * ptr - zri * pti;
  cti = zrr * pti + zri * ptr;
  act = zabs(ctr, cti);
  ract = 1.0 / act;
  ctr = ctr * ract;
  cti = -cti * ract;
  ptr = cinur * ract;
  pti = cinui * ract;
  cinur = ptr * ctr - pti * cti;
  cinui = ptr * cti + pti * ctr;
  YR(1) = cinur * csclr;
  YI(1) = cinui * csclr;
  if (n == 1) return;
  for (i = 2; i <= n; ++i) {
    ptr = str * cinur - sti * cinui;
    cinui = str * cinui + sti * cinur;
    cinur = ptr;
    str = YR(i);
    sti = YI(i);
    YR(i) = cinur * csclr;
    YI(i) = cinui * csclr;
  }
  return;
L50:
  nz = -1;
  if (nw == -2) nz = -2;
}

// Ratios of successive I functions by backward recurrence.
void zrati(double zr, double zi, double fnu, int n, double* yr, double* yi, double tol) {
  constexpr double RT2 = 1.41421356237309505;
  int inu, idnu, magz, id, itime, k, kk, i;
  double az, amagz, fdnu, fnup, ptr, pti, rzr, rzi, t1r, t1i, p2r, p2i, p1r, p1i, ap2, ap1, arg,
      test1, test, rap1, ak, flam, rho, dfnu, ttr, tti, cdfnur, cdfnui, rak;
  az = zabs(zr, zi);
  inu = isgl(fnu);
  idnu = inu + n - 1;
  magz = isgl(az);
  amagz = fsgl(magz + 1);
  fdnu = fsgl(idnu);
  fnup = std::max(amagz, fdnu);
  id = idnu - magz - 1;
  itime = 1;
  k = 1;
  ptr = 1.0 / az;
  rzr = ptr * (zr + zr) * ptr;
  rzi = -ptr * (zi + zi) * ptr;
  t1r = rzr * fnup;
  t1i = rzi * fnup;
  p2r = -t1r;
  p2i = -t1i;
  p1r = CONER;
  p1i = CONEI;
  t1r = t1r + rzr;
  t1i = t1i + rzi;
  if (id > 0) id = 0;
  ap2 = zabs(p2r, p2i);
  ap1 = zabs(p1r, p1i);
  // Scale test1 and all later p2 by ap1 so that no overflow comes too early.
  arg = (ap2 + ap2) / (ap1 * tol);
  test1 = std::sqrt(arg);
  test = test1;
  rap1 = 1.0 / ap1;
  p1r = p1r * rap1;
  p1i = p1i * rap1;
  p2r = p2r * rap1;
  p2i = p2i * rap1;
  ap2 = ap2 * rap1;
L10:
  k = k + 1;
  ap1 = ap2;
  ptr = p2r;
  pti = p2i;
  p2r = p1r - (t1r * ptr - t1i * pti);
  p2i = p1i - (t1r * pti + t1i * ptr);
  p1r = ptr;
  p1i = pti;
  t1r = t1r + rzr;
  t1i = t1i + rzi;
  ap2 = zabs(p2r, p2i);
  if (ap1 <= test) goto L10;
  if (itime == 2) goto L20;
  ak = zabs(t1r, t1i) * 0.5;
  flam = ak + std::sqrt(ak * ak - 1.0);
  rho = std::min(ap2 / ap1, flam);
  test = test1 * std::sqrt(rho / (rho * rho - 1.0));
  itime = 2;
  goto L10;
L20:
  kk = k + 1 - id;
  ak = fsgl(kk);
  t1r = ak;
  t1i = CZEROI;
  dfnu = fnu + fsgl(n - 1);
  p1r = 1.0 / ap2;
  p1i = CZEROI;
  p2r = CZEROR;
  p2i = CZEROI;
  for (i = 1; i <= kk; ++i) {
    ptr = p1r;
    pti = p1i;
    rap1 = dfnu + t1r;
    ttr = rzr * rap1;
    tti = rzi * rap1;
    p1r = (ptr * ttr - pti * tti) + p2r;
    p1i = (ptr * tti + pti * ttr) + p2i;
    p2r = ptr;
    p2i = pti;
    t1r = t1r - CONER;
  }
  if (p1r == CZEROR && p1i == CZEROI) {
    p1r = tol;
    p1i = tol;
  }
  zdiv(p2r, p2i, p1r, p1i, YR(n), YI(n));
  if (n == 1) return;
  k = n - 1;
  ak = fsgl(k);
  t1r = ak;
  t1i = CZEROI;
  cdfnur = fnu * rzr;
  cdfnui = fnu * rzi;
  for (i = 2; i <= n; ++i) {
    ptr = cdfnur + (t1r * rzr - t1i * rzi) + YR(k + 1);
    pti = cdfnui + (t1r * rzi + t1i * rzr) + YI(k + 1);
    ak = zabs(ptr, pti);
    if (ak == CZEROR) {
      ptr = tol;
      pti = tol;
      ak = tol * RT2;
    }
    rak = CONER / ak;
    YR(k) = rak * ptr * rak;
    YI(k) = -rak * pti * rak;
    t1r = t1r - CONER;
    k = k - 1;
  }
}

// Sets underflowed K members to zero and recurs on scaled values until two
// consecutive members are on scale.
void zkscl(double zrr, double zri, double fnu, int n, double* yr, double* yi, int& nz,
           double rzr, double rzi, double ascle, double tol, double elim) {
  int ic, nn, i, kk = 0, nw, idum, k;
  double xx, s1r, s1i, as, acs, csr, csi, str, fn, ckr, cki, s2r, s2i, helim, elm, celmr, zdr,
      zdi, alas;
  double cyr[3], cyi[3];
  nz = 0;
  ic = 0;
  xx = zrr;
  nn = std::min(2, n);
  for (i = 1; i <= nn; ++i) {
    s1r = YR(i);
    s1i = YI(i);
    cyr[i] = s1r;
    cyi[i] = s1i;
    as = zabs(s1r, s1i);
    acs = -xx + std::log(as);
    nz = nz + 1;
    YR(i) = ZEROR;
    YI(i) = ZEROI;
    if (acs < -elim) continue;
    zlog(s1r, s1i, csr, csi, idum);
    csr = csr - zrr;
    csi = csi - zri;
    str = std::exp(csr) / tol;
    csr = str * std::cos(csi);
    csi = str * std::sin(csi);
    zuchk(csr, csi, nw, ascle, tol);
    if (nw != 0) continue;
    YR(i) = csr;
    YI(i) = csi;
    ic = i;
    nz = nz - 1;
  }
  if (n == 1) return;
  if (ic <= 1) {
    YR(1) = ZEROR;
    YI(1) = ZEROI;
    nz = 2;
  }
  if (n == 2) return;
  if (nz == 0) return;
  fn = fnu + 1.0;
  ckr = fn * rzr;
  cki = fn * rzi;
  s1r = cyr[1];
  s1i = cyi[1];
  s2r = cyr[2];
  s2i = cyi[2];
  helim = 0.5 * elim;
  elm = std::exp(-elim);
  celmr = elm;
  zdr = zrr;
  zdi = zri;
  // Two consecutive members on scale; the recurrence is scaled when s2 grows
  // beyond exp(elim/2).
  for (i = 3; i <= n; ++i) {
    kk = i;
    csr = s2r;
    csi = s2i;
    s2r = ckr * csr - cki * csi + s1r;
    s2i = cki * csr + ckr * csi + s1i;
    s1r = csr;
    s1i = csi;
    ckr = ckr + rzr;
    cki = cki + rzi;
    as = zabs(s2r, s2i);
    alas = std::log(as);
    acs = -zdr + alas;
    nz = nz + 1;
    YR(i) = ZEROR;
    YI(i) = ZEROI;
    if (acs < -elim) goto L25;
    zlog(s2r, s2i, csr, csi, idum);
    csr = csr - zdr;
    csi = csi - zdi;
    str = std::exp(csr) / tol;
    csr = str * std::cos(csi);
    csi = str * std::sin(csi);
    zuchk(csr, csi, nw, ascle, tol);
    if (nw != 0) goto L25;
    YR(i) = csr;
    YI(i) = csi;
    nz = nz - 1;
    if (ic == kk - 1) goto L40;
    ic = kk;
    continue;
  L25:
    if (alas < helim) continue;
    zdr = zdr - elim;
    s1r = s1r * celmr;
    s1i = s1i * celmr;
    s2r = s2r * celmr;
    s2i = s2i * celmr;
  }
  nz = n;
  if (ic == n) nz = n - 1;
  goto L45;
L40:
  nz = kk - 2;
L45:
  for (k = 1; k <= nz; ++k) {
    YR(k) = ZEROR;
    YI(k) = ZEROI;
  }
}

// Underflow test on the sum of the K and I terms of the continuation formula.
void zs1s2(double zrr, double zri, double& s1r, double& s1i, double& s2r, double& s2i, int& nz,
           double ascle, double alim, int& iuf) {
  int idum;
  double as1, as2, aln, s1dr, s1di, c1r, c1i, aa;
  nz = 0;
  as1 = zabs(s1r, s1i);
  as2 = zabs(s2r, s2i);
  if (s1r == 0.0 && s1i == 0.0) goto L10;
  if (as1 == 0.0) goto L10;
  aln = -zrr - zrr + std::log(as1);
  s1dr = s1r;
  s1di = s1i;
  s1r = ZEROR;
  s1i = ZEROI;
  as1 = ZEROR;
  if (aln < -alim) goto L10;
  zlog(s1dr, s1di, c1r, c1i, idum);
  c1r = c1r - zrr - zrr;
  c1i = c1i - zri - zri;
  zexp(c1r, c1i, s1r, s1i);
  as1 = zabs(s1r, s1i);
  iuf = iuf + 1;
L10:
  aa = std::max(as1, as2);
  if (aa > ascle) return;
  s1r = ZEROR;
  s1i = ZEROI;
  s2r = ZEROR;
  s2i = ZEROI;
  nz = 1;
  iuf = 0;
}

}  // namespace

}  // namespace vexil::numlib

namespace vexil::numlib {

namespace {

// K in the right half plane: series for |z| <= 2, Miller recurrence for
// |z| > 2, then forward recurrence in the order with rescaling.
void zbknu(double zr, double zi, double fnu, int kode, int n, double* yr, double* yi, int& nz,
           double tol, double elim, double alim) {
  constexpr int KMAX = 30;
  constexpr double CTWOR = 2.0, R1 = 2.0;
  constexpr double DPI = 3.14159265358979324, SPI = 1.90985931710274403,
                   FPI = 1.89769999331517738, TTH = 6.66666666666666666e-01;
  int iflag, koded, inu, idum, k, kflag, i, inub, j, ic, kk, nw;
  double caz, csclr, crscr, rcaz, str, sti, rzr, rzi, dnu, dnu2, fc, smur, smui, fmur, fmui,
      cshr, cshi, cchr, cchi, a2, t2, t1, ak, s, tm, g1, g2, fr, fi, pr, pi, ptr, pti, qr, qi, s1r,
      s1i, s2r, s2i, a1, ckr, cki, bk, czr, czi, rak, p2r, p2i, coefr, coefi, fhs, etest, fk, fks,
      cbr, cbi, p1r, p1i, csr, csi, zdr, zdi, p2m, ascle, helim, elm, celmr, as, alas, aa, bb;
  double cssr[4], csrr[4], bry[4], cyr[3], cyi[3];
  caz = zabs(zr, zi);
  csclr = 1.0 / tol;
  crscr = tol;
  cssr[1] = csclr;
  cssr[2] = 1.0;
  cssr[3] = crscr;
  csrr[1] = crscr;
  csrr[2] = 1.0;
  csrr[3] = csclr;
  bry[1] = 1.0e3 * d1mach(1) / tol;
  bry[2] = 1.0 / bry[1];
  bry[3] = d1mach(2);
  nz = 0;
  iflag = 0;
  koded = kode;
  rcaz = 1.0 / caz;
  str = zr * rcaz;
  sti = -zi * rcaz;
  rzr = (str + str) * rcaz;
  rzi = (sti + sti) * rcaz;
  inu = isgl(fnu + 0.5);
  dnu = fnu - fsgl(inu);
  kflag = 2;
  coefr = coefi = 0;
  ckr = cki = 0;
  fk = fhs = t1 = t2 = 0;
  zdr = zdi = 0;
  if (std::abs(dnu) == 0.5) goto L110;
  dnu2 = 0.0;
  if (std::abs(dnu) > tol) dnu2 = dnu * dnu;
  if (caz > R1) goto L110;
  // Series for |z| <= r1.
  fc = 1.0;
  zlog(rzr, rzi, smur, smui, idum);
  fmur = smur * dnu;
  fmui = smui * dnu;
  zshch(fmur, fmui, cshr, cshi, cchr, cchi);
  if (dnu != 0.0) {
    fc = dnu * DPI;
    fc = fc / std::sin(fc);
    smur = cshr / dnu;
    smui = cshi / dnu;
  }
  a2 = 1.0 + dnu;
  // Gamma(1 - z) Gamma(1 + z) = pi z / sin(pi z), t1 = 1/Gamma(1 - dnu), t2 = 1/Gamma(1 + dnu).
  t2 = std::exp(-dgamln(a2, idum));
  t1 = 1.0 / (t2 * fc);
  if (std::abs(dnu) > 0.1) goto L40;
  // Series for f0 resolves the indeterminacy for small |dnu|.
  ak = 1.0;
  s = CC[0];
  for (k = 2; k <= 8; ++k) {
    ak = ak * dnu2;
    tm = CC[k - 1] * ak;
    s = s + tm;
    if (std::abs(tm) < tol) break;
  }
  g1 = -s;
  goto L50;
L40:
  g1 = (t1 - t2) / (dnu + dnu);
L50:
  g2 = (t1 + t2) * 0.5;
  fr = fc * (cchr * g1 + smur * g2);
  fi = fc * (cchi * g1 + smui * g2);
  zexp(fmur, fmui, str, sti);
  pr = 0.5 * str / t2;
  pi = 0.5 * sti / t2;
  zdiv(0.5, 0.0, str, sti, ptr, pti);
  qr = ptr / t1;
  qi = pti / t1;
  s1r = fr;
  s1i = fi;
  s2r = pr;
  s2i = pi;
  ak = 1.0;
  a1 = 1.0;
  ckr = CONER;
  cki = CONEI;
  bk = 1.0 - dnu2;
  if (inu > 0 || n > 1) goto L80;
  // K(fnu, z), 0 <= fnu < 0.5 and n = 1.
  if (caz >= tol) {
    zmlt(zr, zi, zr, zi, czr, czi);
    czr = 0.25 * czr;
    czi = 0.25 * czi;
    t1 = 0.25 * caz * caz;
    do {
      fr = (fr * ak + pr + qr) / bk;
      fi = (fi * ak + pi + qi) / bk;
      str = 1.0 / (ak - dnu);
      pr = pr * str;
      pi = pi * str;
      str = 1.0 / (ak + dnu);
      qr = qr * str;
      qi = qi * str;
      str = ckr * czr - cki * czi;
      rak = 1.0 / ak;
      cki = (ckr * czi + cki * czr) * rak;
      ckr = str * rak;
      s1r = ckr * fr - cki * fi + s1r;
      s1i = ckr * fi + cki * fr + s1i;
      a1 = a1 * t1 * rak;
      bk = bk + ak + ak + 1.0;
      ak = ak + 1.0;
    } while (a1 > tol);
  }
  YR(1) = s1r;
  YI(1) = s1i;
  if (koded == 1) return;
  zexp(zr, zi, str, sti);
  zmlt(s1r, s1i, str, sti, YR(1), YI(1));
  return;
L80:
  // K(dnu, z) and K(dnu + 1, z) for the forward recurrence.
  if (caz >= tol) {
    zmlt(zr, zi, zr, zi, czr, czi);
    czr = 0.25 * czr;
    czi = 0.25 * czi;
    t1 = 0.25 * caz * caz;
    do {
      fr = (fr * ak + pr + qr) / bk;
      fi = (fi * ak + pi + qi) / bk;
      str = 1.0 / (ak - dnu);
      pr = pr * str;
      pi = pi * str;
      str = 1.0 / (ak + dnu);
      qr = qr * str;
      qi = qi * str;
      str = ckr * czr - cki * czi;
      rak = 1.0 / ak;
      cki = (ckr * czi + cki * czr) * rak;
      ckr = str * rak;
      s1r = ckr * fr - cki * fi + s1r;
      s1i = ckr * fi + cki * fr + s1i;
      str = pr - fr * ak;
      sti = pi - fi * ak;
      s2r = ckr * str - cki * sti + s2r;
      s2i = ckr * sti + cki * str + s2i;
      a1 = a1 * t1 * rak;
      bk = bk + ak + ak + 1.0;
      ak = ak + 1.0;
    } while (a1 > tol);
  }
  kflag = 2;
  a1 = fnu + 1.0;
  ak = a1 * std::abs(smur);
  if (ak > alim) kflag = 3;
  str = cssr[kflag];
  p2r = s2r * str;
  p2i = s2i * str;
  zmlt(p2r, p2i, rzr, rzi, s2r, s2i);
  s1r = s1r * str;
  s1i = s1i * str;
  if (koded == 1) goto L210;
  zexp(zr, zi, fr, fi);
  zmlt(s1r, s1i, fr, fi, s1r, s1i);
  zmlt(s2r, s2i, fr, fi, s2r, s2i);
  goto L210;
L110:
  // iflag = 1: an underflow occurred; the computation goes on with koded = 2
  // and tests for on-scale values during the forward recurrence.
  zsqrt(zr, zi, str, sti);
  zdiv(RTHPI, CZEROI, str, sti, coefr, coefi);
  kflag = 2;
  if (koded == 2) goto L120;
  if (zr > alim) goto L290;
  str = std::exp(-zr) * cssr[kflag];
  sti = -str * std::sin(zi);
  str = str * std::cos(zi);
  zmlt(coefr, coefi, str, sti, coefr, coefi);
L120:
  if (std::abs(dnu) == 0.5) goto L300;
  // Miller algorithm for |z| > r1.
  ak = std::cos(DPI * dnu);
  ak = std::abs(ak);
  if (ak == CZEROR) goto L300;
  fhs = std::abs(0.25 - dnu2);
  if (fhs == CZEROR) goto L300;
  // r2 = f(e): for |z| >= r2 the backward index comes from a forward recurrence;
  // r2 is a straight line on 12 <= e <= 60, 2^(-e) = tol.
  t1 = fsgl(i1mach(14) - 1);
  t1 = t1 * d1mach(5) * 3.321928094;
  t1 = std::max(t1, 12.0);
  t1 = std::min(t1, 60.0);
  t2 = TTH * t1 - 6.0;
  if (zr != 0.0) {
    t1 = std::atan(zi / zr);
    t1 = std::abs(t1);
  } else {
    t1 = HPI;
  }
  if (t2 > caz) goto L170;
  // Forward recurrence loop when |z| >= r2.
  etest = ak / (DPI * caz * tol);
  fk = CONER;
  if (etest < CONER) goto L180;
  fks = CTWOR;
  ckr = caz + caz + CTWOR;
  p1r = CZEROR;
  p2r = CONER;
  for (i = 1; i <= KMAX; ++i) {
    ak = fhs / fks;
    cbr = ckr / (fk + CONER);
    ptr = p2r;
    p2r = cbr * p2r - p1r * ak;
    p1r = ptr;
    ckr = ckr + CTWOR;
    fks = fks + fk + fk + CTWOR;
    fhs = fhs + fk + fk;
    fk = fk + CONER;
    str = std::abs(p2r) * fk;
    if (etest < str) goto L160;
  }
  goto L310;
L160:
  fk = fk + SPI * t1 * std::sqrt(t2 / caz);
  fhs = std::abs(0.25 - dnu2);
  goto L180;
L170:
  // Backward index k for |z| < r2.
  a2 = std::sqrt(caz);
  ak = FPI * ak / (tol * std::sqrt(a2));
  aa = 3.0 * t1 / (1.0 + caz);
  bb = 14.7 * t1 / (28.0 + caz);
  ak = (std::log(ak) + caz * std::cos(aa) / (1.0 + 0.008 * caz)) / std::cos(bb);
  fk = 0.12125 * ak * ak / caz + 1.5;
L180:
  // Backward recurrence loop of the Miller algorithm.
  k = isgl(fk);
  fk = fsgl(k);
  fks = fk * fk;
  p1r = CZEROR;
  p1i = CZEROI;
  p2r = tol;
  p2i = CZEROI;
  csr = p2r;
  csi = p2i;
  for (i = 1; i <= k; ++i) {
    a1 = fks - fk;
    ak = (fks + fk) / (a1 + fhs);
    rak = 2.0 / (fk + CONER);
    cbr = (fk + zr) * rak;
    cbi = zi * rak;
    ptr = p2r;
    pti = p2i;
    p2r = (ptr * cbr - pti * cbi - p1r) * ak;
    p2i = (pti * cbr + ptr * cbi - p1i) * ak;
    p1r = ptr;
    p1i = pti;
    csr = csr + p2r;
    csi = csi + p2i;
    fks = a1 - fk + CONER;
    fk = fk - CONER;
  }
  // (p2/cs) = (p2/|cs|) (conj(cs)/|cs|) for better scaling.
  tm = zabs(csr, csi);
  ptr = 1.0 / tm;
  s1r = p2r * ptr;
  s1i = p2i * ptr;
  csr = csr * ptr;
  csi = -csi * ptr;
  zmlt(coefr, coefi, s1r, s1i, str, sti);
  zmlt(str, sti, csr, csi, s1r, s1i);
  if (inu > 0 || n > 1) goto L200;
  zdr = zr;
  zdi = zi;
  if (iflag == 1) goto L270;
  goto L240;
L200:
  // p1/p2 = (p1/|p2|) (conj(p2)/|p2|) for scaling.
  tm = zabs(p2r, p2i);
  ptr = 1.0 / tm;
  p1r = p1r * ptr;
  p1i = p1i * ptr;
  p2r = p2r * ptr;
  p2i = -p2i * ptr;
  zmlt(p1r, p1i, p2r, p2i, ptr, pti);
  str = dnu + 0.5 - ptr;
  sti = -pti;
  zdiv(str, sti, zr, zi, str, sti);
  str = str + 1.0;
  zmlt(str, sti, s1r, s1i, s2r, s2i);
L210:
  // Forward recursion on the three-term recurrence with scaling near the
  // exponent extremes (kflag 1 or 3).
  str = dnu + 1.0;
  ckr = str * rzr;
  cki = str * rzi;
  if (n == 1) inu = inu - 1;
  if (inu > 0) goto L220;
  if (n <= 1) {
    s1r = s2r;
    s1i = s2i;
  }
  zdr = zr;
  zdi = zi;
  if (iflag == 1) goto L270;
  goto L240;
L220:
  inub = 1;
  if (iflag == 1) goto L261;
L225:
  p1r = csrr[kflag];
  ascle = bry[kflag];
  for (i = inub; i <= inu; ++i) {
    str = s2r;
    sti = s2i;
    s2r = ckr * str - cki * sti + s1r;
    s2i = ckr * sti + cki * str + s1i;
    s1r = str;
    s1i = sti;
    ckr = ckr + rzr;
    cki = cki + rzi;
    if (kflag >= 3) continue;
    p2r = s2r * p1r;
    p2i = s2i * p1r;
    str = std::abs(p2r);
    sti = std::abs(p2i);
    p2m = std::max(str, sti);
    if (p2m <= ascle) continue;
    kflag = kflag + 1;
    ascle = bry[kflag];
    s1r = s1r * p1r;
    s1i = s1i * p1r;
    s2r = p2r;
    s2i = p2i;
    str = cssr[kflag];
    s1r = s1r * str;
    s1i = s1i * str;
    s2r = s2r * str;
    s2i = s2i * str;
    p1r = csrr[kflag];
  }
  if (n == 1) {
    s1r = s2r;
    s1i = s2i;
  }
L240:
  str = csrr[kflag];
  YR(1) = s1r * str;
  YI(1) = s1i * str;
  if (n == 1) return;
  YR(2) = s2r * str;
  YI(2) = s2i * str;
  if (n == 2) return;
  kk = 2;
L250:
  kk = kk + 1;
  if (kk > n) return;
  cyr[1] = s1r;
  cyi[1] = s1i;
  cyr[2] = s2r;
  cyi[2] = s2i;
  k_forward_recurrence(cyr, cyi, ckr, cki, rzr, rzi, kflag, kk, n, yr, yi, cssr, csrr, bry);
  return;
L261:
  // iflag = 1: forward recurrence on scaled values after an underflow.
  helim = 0.5 * elim;
  elm = std::exp(-elim);
  celmr = elm;
  ascle = bry[1];
  zdr = zr;
  zdi = zi;
  ic = -1;
  j = 2;
  for (i = 1; i <= inu; ++i) {
    str = s2r;
    sti = s2i;
    s2r = str * ckr - sti * cki + s1r;
    s2i = sti * ckr + str * cki + s1i;
    s1r = str;
    s1i = sti;
    ckr = ckr + rzr;
    cki = cki + rzi;
    as = zabs(s2r, s2i);
    alas = std::log(as);
    p2r = -zdr + alas;
    if (p2r < -elim) goto L263;
    zlog(s2r, s2i, str, sti, idum);
    p2r = -zdr + str;
    p2i = -zdi + sti;
    p2m = std::exp(p2r) / tol;
    p1r = p2m * std::cos(p2i);
    p1i = p2m * std::sin(p2i);
    zuchk(p1r, p1i, nw, ascle, tol);
    if (nw != 0) goto L263;
    j = 3 - j;
    cyr[j] = p1r;
    cyi[j] = p1i;
    if (ic == i - 1) goto L264;
    ic = i;
    continue;
  L263:
    if (alas < helim) continue;
    zdr = zdr - elim;
    s1r = s1r * celmr;
    s1i = s1i * celmr;
    s2r = s2r * celmr;
    s2i = s2i * celmr;
  }
  if (n == 1) {
    s1r = s2r;
    s1i = s2i;
  }
  goto L270;
L264:
  kflag = 1;
  inub = i + 1;
  s2r = cyr[j];
  s2i = cyi[j];
  j = 3 - j;
  s1r = cyr[j];
  s1i = cyi[j];
  if (inub <= inu) goto L225;
  if (n == 1) {
    s1r = s2r;
    s1i = s2i;
  }
  goto L240;
L270:
  YR(1) = s1r;
  YI(1) = s1i;
  if (n != 1) {
    YR(2) = s2r;
    YI(2) = s2i;
  }
  ascle = bry[1];
  zkscl(zdr, zdi, fnu, n, yr, yi, nz, rzr, rzi, ascle, tol, elim);
  inu = n - nz;
  if (inu <= 0) return;
  kk = nz + 1;
  s1r = YR(kk);
  s1i = YI(kk);
  YR(kk) = s1r * csrr[1];
  YI(kk) = s1i * csrr[1];
  if (inu == 1) return;
  kk = nz + 2;
  s2r = YR(kk);
  s2i = YI(kk);
  YR(kk) = s2r * csrr[1];
  YI(kk) = s2i * csrr[1];
  if (inu == 2) return;
  t2 = fnu + fsgl(kk - 1);
  ckr = t2 * rzr;
  cki = t2 * rzi;
  kflag = 1;
  goto L250;
L290:
  // Scale by exp(z), iflag = 1 cases.
  koded = 2;
  iflag = 1;
  kflag = 2;
  goto L120;
L300:
  // fnu a half odd integer: dnu = -0.5.
  s1r = coefr;
  s1i = coefi;
  s2r = coefr;
  s2i = coefi;
  goto L210;
L310:
  nz = -2;
}

// Analytic continuation of K from the right to the left half plane.
void zacon(double zr, double zi, double fnu, int kode, int mr, int n, double* yr, double* yi,
           int& nz, double rl, double fnul, double tol, double elim, double alim) {
  int nn, nw, inu, iuf, kflag, i;
  double znr, zni, s1r, s1i, fmr, sgn, csgnr, csgni, yy, cpn, spn, arg, cspnr, cspni, c1r, c1i,
      c2r, c2i, ascle, sc1r = 0, sc1i = 0, sc2r = 0, sc2i = 0, str, sti, ptr, pti, s2r, s2i, azn,
      razn, rzr, rzi, fn, ckr, cki, cscl, cscr, as2, bscle, csr, c1m;
  double cyr[3], cyi[3], cssr[4], csrr[4], bry[4];
  nz = 0;
  znr = -zr;
  zni = -zi;
  nn = n;
  zbinu(znr, zni, fnu, kode, nn, yr, yi, nw, rl, fnul, tol, elim, alim);
  if (nw < 0) goto L90;
  // Continuation of the K function.
  nn = std::min(2, n);
  zbknu(znr, zni, fnu, kode, nn, cyr + 1, cyi + 1, nw, tol, elim, alim);
  if (nw != 0) goto L90;
  s1r = cyr[1];
  s1i = cyi[1];
  fmr = fsgl(mr);
  sgn = -dsign(PI, fmr);
  csgnr = ZEROR;
  csgni = sgn;
  if (kode != 1) {
    yy = -zni;
    cpn = std::cos(yy);
    spn = std::sin(yy);
    zmlt(csgnr, csgni, cpn, spn, csgnr, csgni);
  }
  // cspn = exp(fnu pi i), formed to keep significance.
  inu = isgl(fnu);
  arg = (fnu - fsgl(inu)) * sgn;
  cpn = std::cos(arg);
  spn = std::sin(arg);
  cspnr = cpn;
  cspni = spn;
  if (inu % 2 != 0) {
    cspnr = -cspnr;
    cspni = -cspni;
  }
  iuf = 0;
  c1r = s1r;
  c1i = s1i;
  c2r = YR(1);
  c2i = YI(1);
  ascle = 1.0e3 * d1mach(1) / tol;
  if (kode != 1) {
    zs1s2(znr, zni, c1r, c1i, c2r, c2i, nw, ascle, alim, iuf);
    nz = nz + nw;
    sc1r = c1r;
    sc1i = c1i;
  }
  zmlt(cspnr, cspni, c1r, c1i, str, sti);
  zmlt(csgnr, csgni, c2r, c2i, ptr, pti);
  YR(1) = str + ptr;
  YI(1) = sti + pti;
  if (n == 1) return;
  cspnr = -cspnr;
  cspni = -cspni;
  s2r = cyr[2];
  s2i = cyi[2];
  c1r = s2r;
  c1i = s2i;
  c2r = YR(2);
  c2i = YI(2);
  if (kode != 1) {
    zs1s2(znr, zni, c1r, c1i, c2r, c2i, nw, ascle, alim, iuf);
    nz = nz + nw;
    sc2r = c1r;
    sc2i = c1i;
  }
  zmlt(cspnr, cspni, c1r, c1i, str, sti);
  zmlt(csgnr, csgni, c2r, c2i, ptr, pti);
  YR(2) = str + ptr;
  YI(2) = sti + pti;
  if (n == 2) return;
  cspnr = -cspnr;
  cspni = -cspni;
  azn = zabs(znr, zni);
  razn = 1.0 / azn;
  str = znr * razn;
  sti = -zni * razn;
  rzr = (str + str) * razn;
  rzi = (sti + sti) * razn;
  fn = fnu + 1.0;
  ckr = fn * rzr;
  cki = fn * rzi;
  // Scaling near the exponent extremes during the recurrence on K.
  cscl = 1.0 / tol;
  cscr = tol;
  cssr[1] = cscl;
  cssr[2] = CONER;
  cssr[3] = cscr;
  csrr[1] = cscr;
  csrr[2] = CONER;
  csrr[3] = cscl;
  bry[1] = ascle;
  bry[2] = 1.0 / ascle;
  bry[3] = d1mach(2);
  as2 = zabs(s2r, s2i);
  kflag = 2;
  if (as2 <= bry[1]) {
    kflag = 1;
  } else if (as2 >= bry[2]) {
    kflag = 3;
  }
  bscle = bry[kflag];
  s1r = s1r * cssr[kflag];
  s1i = s1i * cssr[kflag];
  s2r = s2r * cssr[kflag];
  s2i = s2i * cssr[kflag];
  csr = csrr[kflag];
  for (i = 3; i <= n; ++i) {
    str = s2r;
    sti = s2i;
    s2r = ckr * str - cki * sti + s1r;
    s2i = ckr * sti + cki * str + s1i;
    s1r = str;
    s1i = sti;
    c1r = s2r * csr;
    c1i = s2i * csr;
    str = c1r;
    sti = c1i;
    c2r = YR(i);
    c2i = YI(i);
    if (kode != 1 && iuf >= 0) {
      zs1s2(znr, zni, c1r, c1i, c2r, c2i, nw, ascle, alim, iuf);
      nz = nz + nw;
      sc1r = sc2r;
      sc1i = sc2i;
      sc2r = c1r;
      sc2i = c1i;
      if (iuf == 3) {
        iuf = -4;
        s1r = sc1r * cssr[kflag];
        s1i = sc1i * cssr[kflag];
        s2r = sc2r * cssr[kflag];
        s2i = sc2i * cssr[kflag];
        str = sc2r;
        sti = sc2i;
      }
    }
    ptr = cspnr * c1r - cspni * c1i;
    pti = cspnr * c1i + cspni * c1r;
    YR(i) = ptr + csgnr * c2r - csgni * c2i;
    YI(i) = pti + csgnr * c2i + csgni * c2r;
    ckr = ckr + rzr;
    cki = cki + rzi;
    cspnr = -cspnr;
    cspni = -cspni;
    if (kflag >= 3) continue;
    ptr = std::abs(c1r);
    pti = std::abs(c1i);
    c1m = std::max(ptr, pti);
    if (c1m <= bscle) continue;
    kflag = kflag + 1;
    bscle = bry[kflag];
    s1r = s1r * csr;
    s1i = s1i * csr;
    s2r = str;
    s2i = sti;
    s1r = s1r * cssr[kflag];
    s1i = s1i * cssr[kflag];
    s2r = s2r * cssr[kflag];
    s2i = s2i * cssr[kflag];
    csr = csrr[kflag];
  }
  return;
L90:
  nz = -1;
  if (nw == -2) nz = -2;
}

// The continuation of K for one member, for the Airy functions.
void zacai(double zr, double zi, double fnu, int kode, int mr, int n, double* yr, double* yi,
           int& nz, double rl, double tol, double elim, double alim) {
  int nn, nw, inu, iuf;
  double znr, zni, az, dfnu, fmr, sgn, csgnr, csgni, yy, arg, cspnr, cspni, c1r, c1i, c2r, c2i,
      ascle;
  double cyr[2], cyi[2];
  nz = 0;
  znr = -zr;
  zni = -zi;
  az = zabs(zr, zi);
  nn = n;
  dfnu = fnu + fsgl(n - 1);
  if (az <= 2.0) goto L10;
  if (az * az * 0.25 > dfnu + 1.0) goto L20;
L10:
  // Power series for the I function.
  zseri(znr, zni, fnu, kode, nn, yr, yi, nw, tol, elim, alim);
  goto L40;
L20:
  if (az < rl) goto L30;
  // Asymptotic expansion for large z for the I function.
  zasyi(znr, zni, fnu, kode, nn, yr, yi, nw, rl, tol, elim, alim);
  if (nw < 0) goto L80;
  goto L40;
L30:
  // Miller algorithm normalised by the series for the I function.
  zmlri(znr, zni, fnu, kode, nn, yr, yi, nw, tol);
  if (nw < 0) goto L80;
L40:
  // Continuation of the K function.
  zbknu(znr, zni, fnu, kode, 1, cyr, cyi, nw, tol, elim, alim);
  if (nw != 0) goto L80;
  fmr = fsgl(mr);
  sgn = -dsign(PI, fmr);
  csgnr = 0.0;
  csgni = sgn;
  if (kode != 1) {
    yy = -zni;
    csgnr = -csgni * std::sin(yy);
    csgni = csgni * std::cos(yy);
  }
  // cspn = exp(fnu pi i), formed to keep significance.
  inu = isgl(fnu);
  arg = (fnu - fsgl(inu)) * sgn;
  cspnr = std::cos(arg);
  cspni = std::sin(arg);
  if (inu % 2 != 0) {
    cspnr = -cspnr;
    cspni = -cspni;
  }
  c1r = cyr[0];
  c1i = cyi[0];
  c2r = YR(1);
  c2i = YI(1);
  if (kode != 1) {
    iuf = 0;
    ascle = 1.0e3 * d1mach(1) / tol;
    zs1s2(znr, zni, c1r, c1i, c2r, c2i, nw, ascle, alim, iuf);
    nz = nz + nw;
  }
  YR(1) = cspnr * c1r - cspni * c1i + csgnr * c2r - csgni * c2i;
  YI(1) = cspnr * c1i + cspni * c1r + csgnr * c2i + csgni * c2r;
  return;
L80:
  nz = -1;
  if (nw == -2) nz = -2;
}

}  // namespace

}  // namespace vexil::numlib

namespace vexil::numlib {

namespace {

// s2 = s2 exp(s1) scale, with s1 overwritten by exp(s1) scale.
void times_exp(double& s1r, double& s1i, double scale, double& s2r, double& s2i) {
  const double e = std::exp(s1r) * scale;
  s1r = e * std::cos(s1i);
  s1i = e * std::sin(s1i);
  const double str = s2r * s1r - s2i * s1i;
  s2i = s2r * s1i + s2i * s1r;
  s2r = str;
}

// Ai(arg) asum + Ai'(arg) bsum with the scaled Airy functions.
void airy_sum(double argr, double argi, double asumr, double asumi, double bsumr, double bsumi,
              double& sr, double& si) {
  double air, aii, dair, daii;
  int nai, ndai, idum;
  zairy(argr, argi, 0, 2, air, aii, nai, idum);
  zairy(argr, argi, 1, 2, dair, daii, ndai, idum);
  sr = dair * bsumr - daii * bsumi + (air * asumr - aii * asumi);
  si = dair * bsumi + daii * bsumr + (air * asumi + aii * asumr);
}

// zeta2 - zeta1 of the uniform expansions; for kode 2 with zeta2 replaced by
// zeta2 - zb = fn^2 / (zb + zeta2), which removes the scaling exponent exactly.
void zeta_difference(double zbr, double zbi, double fn, double zeta1r, double zeta1i,
                     double zeta2r, double zeta2i, int kode, double& dr, double& di) {
  if (kode != 1) {
    double str = zbr + zeta2r;
    double sti = zbi + zeta2i;
    const double rast = fn / zabs(str, sti);
    str = str * rast * rast;
    sti = -sti * rast * rast;
    dr = -zeta1r + str;
    di = -zeta1i + sti;
  } else {
    dr = -zeta1r + zeta2r;
    di = -zeta1i + zeta2i;
  }
}

// Over- and underflow test on the leading terms of the uniform expansions.
void zuoik(double zr, double zi, double fnu, int kode, int ikflg, int n, double* yr, double* yi,
           int& nuf, double tol, double elim, double alim) {
  int nn, iform, init, i, nw, idum;
  double zrr, zri, zbr, zbi, ax, ay, gnu, fnn, gnn, phir = 0, phii = 0, zeta1r = 0, zeta1i = 0,
      zeta2r = 0, zeta2i = 0, sumr, sumi, czr, czi, znr = 0, zni = 0, argr = 0, argi = 0, asumr,
      asumi, bsumr, bsumi, aarg = 0, aphi, rcz, ascle, str, sti;
  double cwrkr[17], cwrki[17];
  nuf = 0;
  nn = n;
  zrr = zr;
  zri = zi;
  if (zr < 0.0) {
    zrr = -zr;
    zri = -zi;
  }
  zbr = zrr;
  zbi = zri;
  ax = std::abs(zr) * 1.7321;
  ay = std::abs(zi);
  iform = 1;
  if (ay > ax) iform = 2;
  gnu = std::max(fnu, 1.0);
  if (ikflg != 1) {
    fnn = fsgl(nn);
    gnn = fnu + fnn - 1.0;
    gnu = std::max(gnn, fnn);
  }
  // Only |arg|, |phi| and the real parts of zeta1, zeta2 and zb are needed.
  if (iform == 2) goto L30;
  init = 0;
  zunik(zrr, zri, gnu, ikflg, 1, tol, init, phir, phii, zeta1r, zeta1i, zeta2r, zeta2i, sumr,
        sumi, cwrkr, cwrki);
  czr = -zeta1r + zeta2r;
  czi = -zeta1i + zeta2i;
  goto L50;
L30:
  znr = zri;
  zni = -zrr;
  if (zi <= 0.0) znr = -znr;
  zunhj(znr, zni, gnu, 1, tol, phir, phii, argr, argi, zeta1r, zeta1i, zeta2r, zeta2i, asumr,
        asumi, bsumr, bsumi);
  czr = -zeta1r + zeta2r;
  czi = -zeta1i + zeta2i;
  aarg = zabs(argr, argi);
L50:
  if (kode != 1) {
    czr = czr - zbr;
    czi = czi - zbi;
  }
  if (ikflg != 1) {
    czr = -czr;
    czi = -czi;
  }
  aphi = zabs(phir, phii);
  rcz = czr;
  // Overflow test.
  if (rcz > elim) goto L210;
  if (rcz < alim) goto L80;
  rcz = rcz + std::log(aphi);
  if (iform == 2) rcz = rcz - 0.25 * std::log(aarg) - AIC;
  if (rcz > elim) goto L210;
  goto L130;
L80:
  // Underflow test.
  if (rcz < -elim) goto L90;
  if (rcz > -alim) goto L130;
  rcz = rcz + std::log(aphi);
  if (iform == 2) rcz = rcz - 0.25 * std::log(aarg) - AIC;
  if (rcz > -elim) goto L110;
L90:
  for (i = 1; i <= nn; ++i) {
    YR(i) = ZEROR;
    YI(i) = ZEROI;
  }
  nuf = nn;
  return;
L110:
  ascle = 1.0e3 * d1mach(1) / tol;
  zlog(phir, phii, str, sti, idum);
  czr = czr + str;
  czi = czi + sti;
  if (iform != 1) {
    zlog(argr, argi, str, sti, idum);
    czr = czr - 0.25 * str - AIC;
    czi = czi - 0.25 * sti;
  }
  ax = std::exp(rcz) / tol;
  ay = czi;
  czr = ax * std::cos(ay);
  czi = ax * std::sin(ay);
  zuchk(czr, czi, nw, ascle, tol);
  if (nw != 0) goto L90;
L130:
  if (ikflg == 2) return;
  if (n == 1) return;
L140:
  // Underflows on the I sequence.
  gnu = fnu + fsgl(nn - 1);
  if (iform == 2) goto L150;
  init = 0;
  zunik(zrr, zri, gnu, ikflg, 1, tol, init, phir, phii, zeta1r, zeta1i, zeta2r, zeta2i, sumr,
        sumi, cwrkr, cwrki);
  czr = -zeta1r + zeta2r;
  czi = -zeta1i + zeta2i;
  goto L160;
L150:
  zunhj(znr, zni, gnu, 1, tol, phir, phii, argr, argi, zeta1r, zeta1i, zeta2r, zeta2i, asumr,
        asumi, bsumr, bsumi);
  czr = -zeta1r + zeta2r;
  czi = -zeta1i + zeta2i;
  aarg = zabs(argr, argi);
L160:
  if (kode != 1) {
    czr = czr - zbr;
    czi = czi - zbi;
  }
  aphi = zabs(phir, phii);
  rcz = czr;
  if (rcz < -elim) goto L180;
  if (rcz > -alim) return;
  rcz = rcz + std::log(aphi);
  if (iform == 2) rcz = rcz - 0.25 * std::log(aarg) - AIC;
  if (rcz > -elim) goto L190;
L180:
  YR(nn) = ZEROR;
  YI(nn) = ZEROI;
  nn = nn - 1;
  nuf = nuf + 1;
  if (nn == 0) return;
  goto L140;
L190:
  ascle = 1.0e3 * d1mach(1) / tol;
  zlog(phir, phii, str, sti, idum);
  czr = czr + str;
  czi = czi + sti;
  if (iform != 1) {
    zlog(argr, argi, str, sti, idum);
    czr = czr - 0.25 * str - AIC;
    czi = czi - 0.25 * sti;
  }
  ax = std::exp(rcz) / tol;
  ay = czi;
  czr = ax * std::cos(ay);
  czi = ax * std::sin(ay);
  zuchk(czr, czi, nw, ascle, tol);
  if (nw != 0) goto L180;
  return;
L210:
  nuf = -1;
}

// Parameters of the uniform expansions for I and K (Debye sums); cwrk holds
// 16 work values, 1-based.
void zunik(double zrr, double zri, double fnu, int ikflg, int ipmtr, double tol, int& init,
           double& phir, double& phii, double& zeta1r, double& zeta1i, double& zeta2r,
           double& zeta2i, double& sumr, double& sumi, double* cwrkr, double* cwrki) {
  int i, idum, k, l, j;
  double rfn, test, ac, tr, ti, sr, si, srr, sri, str, sti, znr, zni, t2r, t2i, crfnr, crfni;
  if (init != 0) goto L40;
  rfn = 1.0 / fnu;
  // Overflow test (zr/fnu too small).
  test = d1mach(1) * 1.0e3;
  ac = fnu * test;
  if (std::abs(zrr) > ac || std::abs(zri) > ac) goto L15;
  zeta1r = 2.0 * std::abs(std::log(test)) + fnu;
  zeta1i = 0.0;
  zeta2r = fnu;
  zeta2i = 0.0;
  phir = 1.0;
  phii = 0.0;
  return;
L15:
  tr = zrr * rfn;
  ti = zri * rfn;
  sr = CONER + (tr * tr - ti * ti);
  si = CONEI + (tr * ti + ti * tr);
  zsqrt(sr, si, srr, sri);
  str = CONER + srr;
  sti = CONEI + sri;
  zdiv(str, sti, tr, ti, znr, zni);
  zlog(znr, zni, str, sti, idum);
  zeta1r = fnu * str;
  zeta1i = fnu * sti;
  zeta2r = fnu * srr;
  zeta2i = fnu * sri;
  zdiv(CONER, CONEI, srr, sri, tr, ti);
  srr = tr * rfn;
  sri = ti * rfn;
  zsqrt(srr, sri, cwrkr[15], cwrki[15]);
  phir = cwrkr[15] * CON[ikflg - 1];
  phii = cwrki[15] * CON[ikflg - 1];
  if (ipmtr != 0) return;
  zdiv(CONER, CONEI, sr, si, t2r, t2i);
  cwrkr[0] = CONER;
  cwrki[0] = CONEI;
  crfnr = CONER;
  crfni = CONEI;
  ac = 1.0;
  l = 1;
  for (k = 2; k <= 15; ++k) {
    sr = ZEROR;
    si = ZEROI;
    for (j = 1; j <= k; ++j) {
      l = l + 1;
      str = sr * t2r - si * t2i + C[l - 1];
      si = sr * t2i + si * t2r;
      sr = str;
    }
    str = crfnr * srr - crfni * sri;
    crfni = crfnr * sri + crfni * srr;
    crfnr = str;
    cwrkr[k - 1] = crfnr * sr - crfni * si;
    cwrki[k - 1] = crfnr * si + crfni * sr;
    ac = ac * rfn;
    test = std::abs(cwrkr[k - 1]) + std::abs(cwrki[k - 1]);
    if (ac < tol && test < tol) goto L30;
  }
  k = 15;
L30:
  init = k;
L40:
  if (ikflg == 2) goto L60;
  // Sum for the I function.
  sr = ZEROR;
  si = ZEROI;
  for (i = 1; i <= init; ++i) {
    sr = sr + cwrkr[i - 1];
    si = si + cwrki[i - 1];
  }
  sumr = sr;
  sumi = si;
  phir = cwrkr[15] * CON[0];
  phii = cwrki[15] * CON[0];
  return;
L60:
  // Sum for the K function.
  sr = ZEROR;
  si = ZEROI;
  tr = CONER;
  for (i = 1; i <= init; ++i) {
    sr = sr + tr * cwrkr[i - 1];
    si = si + tr * cwrki[i - 1];
    tr = -tr;
  }
  sumr = sr;
  sumi = si;
  phir = cwrkr[15] * CON[1];
  phii = cwrki[15] * CON[1];
}

// Parameters of the uniform Airy-type expansion for J, Y and H of large order.
void zunhj(double zr, double zi, double fnu, int ipmtr, double tol, double& phir, double& phii,
           double& argr, double& argi, double& zeta1r, double& zeta1i, double& zeta2r,
           double& zeta2i, double& asumr, double& asumi, double& bsumr, double& bsumi) {
  constexpr double EX1 = 3.33333333333333333e-01, EX2 = 6.66666666666666667e-01;
  constexpr double GPI = 3.14159265358979324, THPI = 4.71238898038468986;
  int k, kmax, l1, l2, ias, ibs, is, m, idum, ks, kp1, l, lr, lrp1, j, ju, jr;
  double rfnu, test, ac, zbr, zbi, rfnu2, fn13, fn23, rfn13, w2r, w2i, aw2, sumar, sumai, zetar,
      zetai, zar, zai, str, sti, sumbr, sumbi, btol, atol, pp, wr, wi, zcr, zci, zthr, zthi, azth,
      ang, rtztr, rtzti, tzar, tzai, raw, tfnr, tfni, razth, rzthr, rzthi, raw2, t2r, t2i,
      przthr, przthi, ptfnr, ptfni, psr, psi;
  double ap[31], pr[31], pi[31], upr[15], upi[15], crr[15], cri[15], drr[15], dri[15];
  (void)psr;
  (void)psi;
  rfnu = 1.0 / fnu;
  // Overflow test (z/fnu too small).
  test = d1mach(1) * 1.0e3;
  ac = fnu * test;
  if (std::abs(zr) > ac || std::abs(zi) > ac) goto L15;
  zeta1r = 2.0 * std::abs(std::log(test)) + fnu;
  zeta1i = 0.0;
  zeta2r = fnu;
  zeta2i = 0.0;
  phir = 1.0;
  phii = 0.0;
  argr = 1.0;
  argi = 0.0;
  return;
L15:
  zbr = zr * rfnu;
  zbi = zi * rfnu;
  rfnu2 = rfnu * rfnu;
  // Computed in the fourth quadrant.
  fn13 = std::pow(fnu, EX1);
  fn23 = fn13 * fn13;
  rfn13 = 1.0 / fn13;
  w2r = CONER - zbr * zbr + zbi * zbi;
  w2i = CONEI - zbr * zbi - zbr * zbi;
  aw2 = zabs(w2r, w2i);
  if (aw2 > 0.25) goto L130;
  // Power series for |w2| <= 0.25.
  k = 1;
  pr[1] = CONER;
  pi[1] = CONEI;
  sumar = GAMA[0];
  sumai = ZEROI;
  ap[1] = 1.0;
  if (aw2 < tol) goto L20;
  for (k = 2; k <= 30; ++k) {
    pr[k] = pr[k - 1] * w2r - pi[k - 1] * w2i;
    pi[k] = pr[k - 1] * w2i + pi[k - 1] * w2r;
    sumar = sumar + pr[k] * GAMA[k - 1];
    sumai = sumai + pi[k] * GAMA[k - 1];
    ap[k] = ap[k - 1] * aw2;
    if (ap[k] < tol) goto L20;
  }
  k = 30;
L20:
  kmax = k;
  zetar = w2r * sumar - w2i * sumai;
  zetai = w2r * sumai + w2i * sumar;
  argr = zetar * fn23;
  argi = zetai * fn23;
  zsqrt(sumar, sumai, zar, zai);
  zsqrt(w2r, w2i, str, sti);
  zeta2r = str * fnu;
  zeta2i = sti * fnu;
  str = CONER + EX2 * (zetar * zar - zetai * zai);
  sti = CONEI + EX2 * (zetar * zai + zetai * zar);
  zeta1r = str * zeta2r - sti * zeta2i;
  zeta1i = str * zeta2i + sti * zeta2r;
  zar = zar + zar;
  zai = zai + zai;
  zsqrt(zar, zai, str, sti);
  phir = str * rfn13;
  phii = sti * rfn13;
  if (ipmtr == 1) return;
  // Sum series for asum and bsum.
  sumbr = ZEROR;
  sumbi = ZEROI;
  for (k = 1; k <= kmax; ++k) {
    sumbr = sumbr + pr[k] * BETA[k - 1];
    sumbi = sumbi + pi[k] * BETA[k - 1];
  }
  asumr = ZEROR;
  asumi = ZEROI;
  bsumr = sumbr;
  bsumi = sumbi;
  l1 = 0;
  l2 = 30;
  btol = tol * (std::abs(bsumr) + std::abs(bsumi));
  atol = tol;
  pp = 1.0;
  ias = 0;
  ibs = 0;
  if (rfnu2 < tol) goto L110;
  for (is = 2; is <= 7; ++is) {
    atol = atol / rfnu2;
    pp = pp * rfnu2;
    if (ias != 1) {
      sumar = ZEROR;
      sumai = ZEROI;
      for (k = 1; k <= kmax; ++k) {
        m = l1 + k;
        sumar = sumar + pr[k] * ALFA[m - 1];
        sumai = sumai + pi[k] * ALFA[m - 1];
        if (ap[k] < atol) break;
      }
      asumr = asumr + sumar * pp;
      asumi = asumi + sumai * pp;
      if (pp < tol) ias = 1;
    }
    if (ibs != 1) {
      sumbr = ZEROR;
      sumbi = ZEROI;
      for (k = 1; k <= kmax; ++k) {
        m = l2 + k;
        sumbr = sumbr + pr[k] * BETA[m - 1];
        sumbi = sumbi + pi[k] * BETA[m - 1];
        if (ap[k] < atol) break;
      }
      bsumr = bsumr + sumbr * pp;
      bsumi = bsumi + sumbi * pp;
      if (pp < btol) ibs = 1;
    }
    if (ias == 1 && ibs == 1) break;
    l1 = l1 + 30;
    l2 = l2 + 30;
  }
L110:
  asumr = asumr + CONER;
  pp = rfnu * rfn13;
  bsumr = bsumr * pp;
  bsumi = bsumi * pp;
  return;
L130:
  // |w2| > 0.25.
  zsqrt(w2r, w2i, wr, wi);
  if (wr < 0.0) wr = 0.0;
  if (wi < 0.0) wi = 0.0;
  str = CONER + wr;
  sti = wi;
  zdiv(str, sti, zbr, zbi, zar, zai);
  zlog(zar, zai, zcr, zci, idum);
  if (zci < 0.0) zci = 0.0;
  if (zci > HPI) zci = HPI;
  if (zcr < 0.0) zcr = 0.0;
  zthr = (zcr - wr) * 1.5;
  zthi = (zci - wi) * 1.5;
  zeta1r = zcr * fnu;
  zeta1i = zci * fnu;
  zeta2r = wr * fnu;
  zeta2i = wi * fnu;
  azth = zabs(zthr, zthi);
  ang = THPI;
  if (zthr >= 0.0 && zthi < 0.0) goto L140;
  ang = HPI;
  if (zthr == 0.0) goto L140;
  ang = std::atan(zthi / zthr);
  if (zthr < 0.0) ang = ang + GPI;
L140:
  pp = std::pow(azth, EX2);
  ang = ang * EX2;
  zetar = pp * std::cos(ang);
  zetai = pp * std::sin(ang);
  if (zetai < 0.0) zetai = 0.0;
  argr = zetar * fn23;
  argi = zetai * fn23;
  zdiv(zthr, zthi, zetar, zetai, rtztr, rtzti);
  zdiv(rtztr, rtzti, wr, wi, zar, zai);
  tzar = zar + zar;
  tzai = zai + zai;
  zsqrt(tzar, tzai, str, sti);
  phir = str * rfn13;
  phii = sti * rfn13;
  if (ipmtr == 1) return;
  raw = 1.0 / std::sqrt(aw2);
  str = wr * raw;
  sti = -wi * raw;
  tfnr = str * rfnu * raw;
  tfni = sti * rfnu * raw;
  razth = 1.0 / azth;
  str = zthr * razth;
  sti = -zthi * razth;
  rzthr = str * razth * rfnu;
  rzthi = sti * razth * rfnu;
  zcr = rzthr * AR[1];
  zci = rzthi * AR[1];
  raw2 = 1.0 / aw2;
  str = w2r * raw2;
  sti = -w2i * raw2;
  t2r = str * raw2;
  t2i = sti * raw2;
  str = t2r * C[1] + C[2];
  sti = t2i * C[1];
  upr[2] = str * tfnr - sti * tfni;
  upi[2] = str * tfni + sti * tfnr;
  bsumr = upr[2] + zcr;
  bsumi = upi[2] + zci;
  asumr = ZEROR;
  asumi = ZEROI;
  if (rfnu < tol) goto L220;
  przthr = rzthr;
  przthi = rzthi;
  ptfnr = tfnr;
  ptfni = tfni;
  upr[1] = CONER;
  upi[1] = CONEI;
  psr = CONER;
  psi = CONEI;
  btol = tol * (std::abs(bsumr) + std::abs(bsumi));
  ks = 0;
  kp1 = 2;
  l = 3;
  ias = 0;
  ibs = 0;
  for (lr = 2; lr <= 12; lr += 2) {
    lrp1 = lr + 1;
    // Two more cr, dr and up for two more terms of the next suma and sumb.
    for (k = lr; k <= lrp1; ++k) {
      ks = ks + 1;
      kp1 = kp1 + 1;
      l = l + 1;
      zar = C[l - 1];
      zai = ZEROI;
      for (j = 2; j <= kp1; ++j) {
        l = l + 1;
        str = zar * t2r - t2i * zai + C[l - 1];
        zai = zar * t2i + zai * t2r;
        zar = str;
      }
      str = ptfnr * tfnr - ptfni * tfni;
      ptfni = ptfnr * tfni + ptfni * tfnr;
      ptfnr = str;
      upr[kp1] = ptfnr * zar - ptfni * zai;
      upi[kp1] = ptfni * zar + ptfnr * zai;
      crr[ks] = przthr * BR[ks];
      cri[ks] = przthi * BR[ks];
      str = przthr * rzthr - przthi * rzthi;
      przthi = przthr * rzthi + przthi * rzthr;
      przthr = str;
      drr[ks] = przthr * AR[ks + 1];
      dri[ks] = przthi * AR[ks + 1];
    }
    pp = pp * rfnu2;
    if (ias != 1) {
      sumar = upr[lrp1];
      sumai = upi[lrp1];
      ju = lrp1;
      for (jr = 1; jr <= lr; ++jr) {
        ju = ju - 1;
        sumar = sumar + crr[jr] * upr[ju] - cri[jr] * upi[ju];
        sumai = sumai + crr[jr] * upi[ju] + cri[jr] * upr[ju];
      }
      asumr = asumr + sumar;
      asumi = asumi + sumai;
      test = std::abs(sumar) + std::abs(sumai);
      if (pp < tol && test < tol) ias = 1;
    }
    if (ibs != 1) {
      sumbr = upr[lr + 2] + upr[lrp1] * zcr - upi[lrp1] * zci;
      sumbi = upi[lr + 2] + upr[lrp1] * zci + upi[lrp1] * zcr;
      ju = lrp1;
      for (jr = 1; jr <= lr; ++jr) {
        ju = ju - 1;
        sumbr = sumbr + drr[jr] * upr[ju] - dri[jr] * upi[ju];
        sumbi = sumbi + drr[jr] * upi[ju] + dri[jr] * upr[ju];
      }
      bsumr = bsumr + sumbr;
      bsumi = bsumi + sumbi;
      test = std::abs(sumbr) + std::abs(sumbi);
      if (pp < btol && test < btol) ibs = 1;
    }
    if (ias == 1 && ibs == 1) break;
  }
L220:
  asumr = asumr + CONER;
  str = -bsumr * rfn13;
  sti = -bsumi * rfn13;
  zdiv(str, sti, rtztr, rtzti, bsumr, bsumi);
}

}  // namespace

}  // namespace vexil::numlib

namespace vexil::numlib {

namespace {

// Forward recurrence of K over members ib..n from the two scaled members in cy,
// raising the scale (kflag) when the values grow past bry.
void k_forward_recurrence(const double* cyr, const double* cyi, double ckr, double cki,
                          double rzr, double rzi, int kflag, int ib, int n, double* yr,
                          double* yi, const double* cssr, const double* csrr,
                          const double* bry) {
  int i;
  double s1r, s1i, s2r, s2i, c1r, c2r, c2i, str, sti, c2m, ascle;
  s1r = cyr[1];
  s1i = cyi[1];
  s2r = cyr[2];
  s2i = cyi[2];
  c1r = csrr[kflag];
  ascle = bry[kflag];
  for (i = ib; i <= n; ++i) {
    c2r = s2r;
    c2i = s2i;
    s2r = ckr * c2r - cki * c2i + s1r;
    s2i = ckr * c2i + cki * c2r + s1i;
    s1r = c2r;
    s1i = c2i;
    ckr = ckr + rzr;
    cki = cki + rzi;
    c2r = s2r * c1r;
    c2i = s2i * c1r;
    YR(i) = c2r;
    YI(i) = c2i;
    if (kflag >= 3) continue;
    str = std::abs(c2r);
    sti = std::abs(c2i);
    c2m = std::max(str, sti);
    if (c2m <= ascle) continue;
    kflag = kflag + 1;
    ascle = bry[kflag];
    s1r = s1r * c1r;
    s1i = s1i * c1r;
    s2r = c2r;
    s2i = c2i;
    s1r = s1r * cssr[kflag];
    s1i = s1i * cssr[kflag];
    s2r = s2r * cssr[kflag];
    s2i = s2i * cssr[kflag];
    c1r = csrr[kflag];
  }
}

// Backward recurrence of the rest of the I sequence (il members down from kk)
// from the scaled members in cy, each added to the K member in y with the
// coefficient cspn of alternating sign; the scale (iflag) rises as the values grow.
void add_i_backward(const double* cyr, const double* cyi, int iflag, int inu, int il, double fnf,
                    double rzr, double rzi, int kk, double cspnr, double cspni, int kode,
                    double zrr, double zri, double asc, double alim, int& iuf, int& nz,
                    double* yr, double* yi, const double* cssr, const double* csrr,
                    const double* bry) {
  int i, nw;
  double s1r, s1i, s2r, s2i, csr, ascle, fn, c1r, c1i, c2r, c2i, ckr, cki, c2m;
  s1r = cyr[1];
  s1i = cyi[1];
  s2r = cyr[2];
  s2i = cyi[2];
  csr = csrr[iflag];
  ascle = bry[iflag];
  fn = fsgl(inu + il);
  for (i = 1; i <= il; ++i) {
    c2r = s2r;
    c2i = s2i;
    s2r = s1r + (fn + fnf) * (rzr * c2r - rzi * c2i);
    s2i = s1i + (fn + fnf) * (rzr * c2i + rzi * c2r);
    s1r = c2r;
    s1i = c2i;
    fn = fn - 1.0;
    c2r = s2r * csr;
    c2i = s2i * csr;
    ckr = c2r;
    cki = c2i;
    c1r = YR(kk);
    c1i = YI(kk);
    if (kode != 1) {
      zs1s2(zrr, zri, c1r, c1i, c2r, c2i, nw, asc, alim, iuf);
      nz = nz + nw;
    }
    YR(kk) = c1r * cspnr - c1i * cspni + c2r;
    YI(kk) = c1r * cspni + c1i * cspnr + c2i;
    kk = kk - 1;
    cspnr = -cspnr;
    cspni = -cspni;
    if (iflag >= 3) continue;
    c2r = std::abs(ckr);
    c2i = std::abs(cki);
    c2m = std::max(c2r, c2i);
    if (c2m <= ascle) continue;
    iflag = iflag + 1;
    ascle = bry[iflag];
    s1r = s1r * csr;
    s1i = s1i * csr;
    s2r = ckr;
    s2i = cki;
    s1r = s1r * cssr[iflag];
    s1i = s1i * cssr[iflag];
    s2r = s2r * cssr[iflag];
    s2i = s2i * cssr[iflag];
    csr = csrr[iflag];
  }
}

// Backward recurrence of I over members nd - 2 .. 1 from the scaled members in cy,
// raising the scale (iflag) as the values grow.
void i_backward_recurrence(const double* cyr, const double* cyi, int iflag, double fnu,
                           double rzr, double rzi, int nd, double* yr, double* yi,
                           const double* cssr, const double* csrr, const double* bry) {
  int i, k;
  double s1r, s1i, s2r, s2i, c1r, c2r, c2i, str, sti, c2m, ascle, fn;
  s1r = cyr[1];
  s1i = cyi[1];
  s2r = cyr[2];
  s2i = cyi[2];
  c1r = csrr[iflag];
  ascle = bry[iflag];
  k = nd - 2;
  fn = fsgl(k);
  for (i = 3; i <= nd; ++i) {
    c2r = s2r;
    c2i = s2i;
    s2r = s1r + (fnu + fn) * (rzr * c2r - rzi * c2i);
    s2i = s1i + (fnu + fn) * (rzr * c2i + rzi * c2r);
    s1r = c2r;
    s1i = c2i;
    c2r = s2r * c1r;
    c2i = s2i * c1r;
    YR(k) = c2r;
    YI(k) = c2i;
    k = k - 1;
    fn = fn - 1.0;
    if (iflag >= 3) continue;
    str = std::abs(c2r);
    sti = std::abs(c2i);
    c2m = std::max(str, sti);
    if (c2m <= ascle) continue;
    iflag = iflag + 1;
    ascle = bry[iflag];
    s1r = s1r * c1r;
    s1i = s1i * c1r;
    s2r = c2r;
    s2i = c2i;
    s1r = s1r * cssr[iflag];
    s1i = s1i * cssr[iflag];
    s2r = s2r * cssr[iflag];
    s2i = s2i * cssr[iflag];
    c1r = csrr[iflag];
  }
}

// I for large |z| with orders below fnul: raises the order, applies zuni1 or
// zuni2 and recurs backward.
void zbuni(double zr, double zi, double fnu, int kode, int n, double* yr, double* yi, int& nz,
           int nui, int& nlast, double fnul, double tol, double elim, double alim) {
  int iform, nw, iflag, i, nl, k;
  double ax, ay, fnui, dfnu, gnu, str, sti, ascle, csclr, cscrr, s1r, s1i, s2r, s2i, raz, rzr,
      rzi, c1r, c1i, c1m;
  double cyr[3], cyi[3], bry[4];
  nz = 0;
  ax = std::abs(zr) * 1.7321;
  ay = std::abs(zi);
  iform = 1;
  if (ay > ax) iform = 2;
  if (nui == 0) goto L60;
  fnui = fsgl(nui);
  dfnu = fnu + fsgl(n - 1);
  gnu = dfnu + fnui;
  if (iform == 2) goto L10;
  // Expansion for I(fnu, z) for large fnu in -pi/3 <= arg(z) <= pi/3.
  zuni1(zr, zi, gnu, kode, 2, cyr + 1, cyi + 1, nw, nlast, fnul, tol, elim, alim);
  goto L20;
L10:
  // Expansion for J(fnu, z exp(m hpi)) for large fnu in pi/3 < |arg(z)| <= pi/2.
  zuni2(zr, zi, gnu, kode, 2, cyr + 1, cyi + 1, nw, nlast, fnul, tol, elim, alim);
L20:
  if (nw < 0) goto L50;
  if (nw != 0) goto L90;
  str = zabs(cyr[1], cyi[1]);
  // Scaled backward recurrence; bry[3] is defined but never used.
  bry[1] = 1.0e3 * d1mach(1) / tol;
  bry[2] = 1.0 / bry[1];
  bry[3] = bry[2];
  iflag = 2;
  ascle = bry[2];
  csclr = 1.0;
  if (str > bry[1]) goto L21;
  iflag = 1;
  ascle = bry[1];
  csclr = 1.0 / tol;
  goto L25;
L21:
  if (str < bry[2]) goto L25;
  iflag = 3;
  ascle = bry[3];
  csclr = tol;
L25:
  cscrr = 1.0 / csclr;
  s1r = cyr[2] * csclr;
  s1i = cyi[2] * csclr;
  s2r = cyr[1] * csclr;
  s2i = cyi[1] * csclr;
  raz = 1.0 / zabs(zr, zi);
  str = zr * raz;
  sti = -zi * raz;
  rzr = (str + str) * raz;
  rzi = (sti + sti) * raz;
  for (i = 1; i <= nui; ++i) {
    str = s2r;
    sti = s2i;
    s2r = (dfnu + fnui) * (rzr * str - rzi * sti) + s1r;
    s2i = (dfnu + fnui) * (rzr * sti + rzi * str) + s1i;
    s1r = str;
    s1i = sti;
    fnui = fnui - 1.0;
    if (iflag >= 3) continue;
    str = s2r * cscrr;
    sti = s2i * cscrr;
    c1r = std::abs(str);
    c1i = std::abs(sti);
    c1m = std::max(c1r, c1i);
    if (c1m <= ascle) continue;
    iflag = iflag + 1;
    ascle = bry[iflag];
    s1r = s1r * cscrr;
    s1i = s1i * cscrr;
    s2r = str;
    s2i = sti;
    csclr = csclr * tol;
    cscrr = 1.0 / csclr;
    s1r = s1r * csclr;
    s1i = s1i * csclr;
    s2r = s2r * csclr;
    s2i = s2i * csclr;
  }
  YR(n) = s2r * cscrr;
  YI(n) = s2i * cscrr;
  if (n == 1) return;
  nl = n - 1;
  fnui = fsgl(nl);
  k = nl;
  for (i = 1; i <= nl; ++i) {
    str = s2r;
    sti = s2i;
    s2r = (fnu + fnui) * (rzr * str - rzi * sti) + s1r;
    s2i = (fnu + fnui) * (rzr * sti + rzi * str) + s1i;
    s1r = str;
    s1i = sti;
    str = s2r * cscrr;
    sti = s2i * cscrr;
    YR(k) = str;
    YI(k) = sti;
    fnui = fnui - 1.0;
    k = k - 1;
    if (iflag >= 3) continue;
    c1r = std::abs(str);
    c1i = std::abs(sti);
    c1m = std::max(c1r, c1i);
    if (c1m <= ascle) continue;
    iflag = iflag + 1;
    ascle = bry[iflag];
    s1r = s1r * cscrr;
    s1i = s1i * cscrr;
    s2r = str;
    s2i = sti;
    csclr = csclr * tol;
    cscrr = 1.0 / csclr;
    s1r = s1r * csclr;
    s1i = s1i * csclr;
    s2r = s2r * csclr;
    s2i = s2i * csclr;
  }
  return;
L50:
  nz = -1;
  if (nw == -2) nz = -2;
  return;
L60:
  if (iform == 2) goto L70;
  zuni1(zr, zi, fnu, kode, n, yr, yi, nw, nlast, fnul, tol, elim, alim);
  goto L80;
L70:
  zuni2(zr, zi, fnu, kode, n, yr, yi, nw, nlast, fnul, tol, elim, alim);
L80:
  if (nw < 0) goto L50;
  nz = nw;
  return;
L90:
  nlast = n;
}

// I by the uniform asymptotic expansion for I in |arg z| <= pi/3.
void zuni1(double zr, double zi, double fnu, int kode, int n, double* yr, double* yi, int& nz,
           int& nlast, double fnul, double tol, double elim, double alim) {
  int nd, init, nn, i, iflag = 2, nw, m, nuf;
  double cscl, crsc, fn, phir, phii, zeta1r, zeta1i, zeta2r, zeta2i, sumr, sumi, str, sti, rast,
      s1r, s1i, rs1, aphi, s2r, s2i, rzr, rzi;
  double cwrkr[17], cwrki[17], cssr[4], csrr[4], bry[4], cyr[3], cyi[3];
  nz = 0;
  nd = n;
  nlast = 0;
  // Values with exponents between alim and elim in magnitude are scaled to
  // keep intermediate arithmetic on scale, exp(alim) = exp(elim) tol.
  cscl = 1.0 / tol;
  crsc = tol;
  cssr[1] = cscl;
  cssr[2] = CONER;
  cssr[3] = crsc;
  csrr[1] = crsc;
  csrr[2] = CONER;
  csrr[3] = cscl;
  bry[1] = 1.0e3 * d1mach(1) / tol;
  // Underflow and overflow on the first member.
  fn = std::max(fnu, 1.0);
  init = 0;
  zunik(zr, zi, fn, 1, 1, tol, init, phir, phii, zeta1r, zeta1i, zeta2r, zeta2i, sumr, sumi,
        cwrkr, cwrki);
  zeta_difference(zr, zi, fn, zeta1r, zeta1i, zeta2r, zeta2i, kode, s1r, s1i);
  rs1 = s1r;
  if (std::abs(rs1) > elim) goto L130;
L30:
  nn = std::min(2, nd);
  for (i = 1; i <= nn; ++i) {
    fn = fnu + fsgl(nd - i);
    init = 0;
    zunik(zr, zi, fn, 1, 0, tol, init, phir, phii, zeta1r, zeta1i, zeta2r, zeta2i, sumr, sumi,
          cwrkr, cwrki);
    zeta_difference(zr, zi, fn, zeta1r, zeta1i, zeta2r, zeta2i, kode, s1r, s1i);
    if (kode != 1) s1i = s1i + zi;
    // Underflow and overflow test.
    rs1 = s1r;
    if (std::abs(rs1) > elim) goto L110;
    if (i == 1) iflag = 2;
    if (std::abs(rs1) >= alim) {
      // Refine the test and scale.
      aphi = zabs(phir, phii);
      rs1 = rs1 + std::log(aphi);
      if (std::abs(rs1) > elim) goto L110;
      if (i == 1) iflag = 1;
      if (rs1 >= 0.0) {
        if (i == 1) iflag = 3;
      }
    }
    // Scale s1 when |s1| < ascle.
    s2r = phir * sumr - phii * sumi;
    s2i = phir * sumi + phii * sumr;
    times_exp(s1r, s1i, cssr[iflag], s2r, s2i);
    if (iflag == 1) {
      zuchk(s2r, s2i, nw, bry[1], tol);
      if (nw != 0) goto L110;
    }
    cyr[i] = s2r;
    cyi[i] = s2i;
    m = nd - i + 1;
    YR(m) = s2r * csrr[iflag];
    YI(m) = s2i * csrr[iflag];
  }
  if (nd <= 2) goto L100;
  rast = 1.0 / zabs(zr, zi);
  str = zr * rast;
  sti = -zi * rast;
  rzr = (str + str) * rast;
  rzi = (sti + sti) * rast;
  bry[2] = 1.0 / bry[1];
  bry[3] = d1mach(2);
  i_backward_recurrence(cyr, cyi, iflag, fnu, rzr, rzi, nd, yr, yi, cssr, csrr, bry);
L100:
  return;
L110:
  // Underflow: set the member to zero and update the parameters.
  if (rs1 > 0.0) goto L120;
  YR(nd) = ZEROR;
  YI(nd) = ZEROI;
  nz = nz + 1;
  nd = nd - 1;
  if (nd == 0) goto L100;
  zuoik(zr, zi, fnu, kode, 1, nd, yr, yi, nuf, tol, elim, alim);
  if (nuf < 0) goto L120;
  nd = nd - nuf;
  nz = nz + nuf;
  if (nd == 0) goto L100;
  fn = fnu + fsgl(nd - 1);
  if (fn >= fnul) goto L30;
  nlast = nd;
  return;
L120:
  nz = -1;
  return;
L130:
  if (rs1 > 0.0) goto L120;
  nz = n;
  for (i = 1; i <= n; ++i) {
    YR(i) = ZEROR;
    YI(i) = ZEROI;
  }
}

// I by the uniform asymptotic expansion for J of -i z or i z.
void zuni2(double zr, double zi, double fnu, int kode, int n, double* yr, double* yi, int& nz,
           int& nlast, double fnul, double tol, double elim, double alim) {
  static const double CIPR[5] = {0, 1.0, 0.0, -1.0, 0.0};
  static const double CIPI[5] = {0, 0.0, 1.0, 0.0, -1.0};
  int nd, inu, in, nn, i, iflag = 2, nw, j, nuf;
  double cscl, crsc, yy, znr, zni, zbr, zbi, cidi, ang, c2r, c2i, car, sar, str, sti, fn, phir,
      phii, argr, argi, zeta1r, zeta1i, zeta2r, zeta2i, asumr, asumi, bsumr, bsumi, s1r,
      s1i, rs1, aphi, aarg, s2r, s2i, raz, rzr, rzi;
  double cssr[4], csrr[4], bry[4], cyr[3], cyi[3];
  nz = 0;
  nd = n;
  nlast = 0;
  cscl = 1.0 / tol;
  crsc = tol;
  cssr[1] = cscl;
  cssr[2] = CONER;
  cssr[3] = crsc;
  csrr[1] = crsc;
  csrr[2] = CONER;
  csrr[3] = cscl;
  bry[1] = 1.0e3 * d1mach(1) / tol;
  yy = zi;
  // zn is in the right half plane after rotation by i or -i.
  znr = zi;
  zni = -zr;
  zbr = zr;
  zbi = zi;
  cidi = -CONER;
  inu = isgl(fnu);
  ang = HPI * (fnu - fsgl(inu));
  c2r = std::cos(ang);
  c2i = std::sin(ang);
  car = c2r;
  sar = c2i;
  in = inu + n - 1;
  in = in % 4 + 1;
  str = c2r * CIPR[in] - c2i * CIPI[in];
  c2i = c2r * CIPI[in] + c2i * CIPR[in];
  c2r = str;
  if (yy <= 0.0) {
    znr = -znr;
    zbi = -zbi;
    cidi = -cidi;
    c2i = -c2i;
  }
  // Underflow and overflow on the first member.
  fn = std::max(fnu, 1.0);
  zunhj(znr, zni, fn, 1, tol, phir, phii, argr, argi, zeta1r, zeta1i, zeta2r, zeta2i, asumr,
        asumi, bsumr, bsumi);
  zeta_difference(zbr, zbi, fn, zeta1r, zeta1i, zeta2r, zeta2i, kode, s1r, s1i);
  rs1 = s1r;
  if (std::abs(rs1) > elim) goto L150;
L40:
  nn = std::min(2, nd);
  for (i = 1; i <= nn; ++i) {
    fn = fnu + fsgl(nd - i);
    zunhj(znr, zni, fn, 0, tol, phir, phii, argr, argi, zeta1r, zeta1i, zeta2r, zeta2i, asumr,
          asumi, bsumr, bsumi);
    zeta_difference(zbr, zbi, fn, zeta1r, zeta1i, zeta2r, zeta2i, kode, s1r, s1i);
    if (kode != 1) s1i = s1i + std::abs(zi);
    // Underflow and overflow test.
    rs1 = s1r;
    if (std::abs(rs1) > elim) goto L120;
    if (i == 1) iflag = 2;
    if (std::abs(rs1) >= alim) {
      // Refine the test and scale.
      aphi = zabs(phir, phii);
      aarg = zabs(argr, argi);
      rs1 = rs1 + std::log(aphi) - 0.25 * std::log(aarg) - AIC;
      if (std::abs(rs1) > elim) goto L120;
      if (i == 1) iflag = 1;
      if (rs1 >= 0.0) {
        if (i == 1) iflag = 3;
      }
    }
    // Scale s1 to keep intermediate arithmetic on scale near the exponent extremes.
    airy_sum(argr, argi, asumr, asumi, bsumr, bsumi, str, sti);
    s2r = phir * str - phii * sti;
    s2i = phir * sti + phii * str;
    times_exp(s1r, s1i, cssr[iflag], s2r, s2i);
    if (iflag == 1) {
      zuchk(s2r, s2i, nw, bry[1], tol);
      if (nw != 0) goto L120;
    }
    if (yy <= 0.0) s2i = -s2i;
    str = s2r * c2r - s2i * c2i;
    s2i = s2r * c2i + s2i * c2r;
    s2r = str;
    cyr[i] = s2r;
    cyi[i] = s2i;
    j = nd - i + 1;
    YR(j) = s2r * csrr[iflag];
    YI(j) = s2i * csrr[iflag];
    str = -c2i * cidi;
    c2i = c2r * cidi;
    c2r = str;
  }
  if (nd <= 2) goto L110;
  raz = 1.0 / zabs(zr, zi);
  str = zr * raz;
  sti = -zi * raz;
  rzr = (str + str) * raz;
  rzi = (sti + sti) * raz;
  bry[2] = 1.0 / bry[1];
  bry[3] = d1mach(2);
  i_backward_recurrence(cyr, cyi, iflag, fnu, rzr, rzi, nd, yr, yi, cssr, csrr, bry);
L110:
  return;
L120:
  if (rs1 > 0.0) goto L140;
  // Underflow: set the member to zero and update the parameters.
  YR(nd) = ZEROR;
  YI(nd) = ZEROI;
  nz = nz + 1;
  nd = nd - 1;
  if (nd == 0) goto L110;
  zuoik(zr, zi, fnu, kode, 1, nd, yr, yi, nuf, tol, elim, alim);
  if (nuf < 0) goto L140;
  nd = nd - nuf;
  nz = nz + nuf;
  if (nd == 0) goto L110;
  fn = fnu + fsgl(nd - 1);
  if (fn < fnul) goto L130;
  in = inu + nd - 1;
  in = in % 4 + 1;
  c2r = car * CIPR[in] - sar * CIPI[in];
  c2i = car * CIPI[in] + sar * CIPR[in];
  if (yy <= 0.0) c2i = -c2i;
  goto L40;
L130:
  nlast = nd;
  return;
L140:
  nz = -1;
  return;
L150:
  if (rs1 > 0.0) goto L140;
  nz = n;
  for (i = 1; i <= n; ++i) {
    YR(i) = ZEROR;
    YI(i) = ZEROI;
  }
}

// K for large order: zunk1 when |Im z| <= 1.7321 |Re z|, otherwise zunk2.
void zbunk(double zr, double zi, double fnu, int kode, int mr, int n, double* yr, double* yi,
           int& nz, double tol, double elim, double alim) {
  nz = 0;
  const double ax = std::abs(zr) * 1.7321;
  const double ay = std::abs(zi);
  if (ay > ax)
    zunk2(zr, zi, fnu, kode, mr, n, yr, yi, nz, tol, elim, alim);
  else
    zunk1(zr, zi, fnu, kode, mr, n, yr, yi, nz, tol, elim, alim);
}

}  // namespace

}  // namespace vexil::numlib

namespace vexil::numlib {

namespace {

// K and its continuation by the uniform expansion for K.
void zunk1(double zr, double zi, double fnu, int kode, int mr, int n, double* yr, double* yi,
           int& nz, double tol, double elim, double alim) {
  int kdflg, j, i, kflag = 2, nw, ib, ipard, initd, inu, ifn, iuf, kk, ic, k, m, iflag = 2, il;
  int init[3];
  double cscl, crsc, zrr, zri, fn = 0, str, sti, s1r, s1i, rs1, aphi, s2r, s2i, razr, rzr,
      rzi, ckr, cki, phidr, phidi, zet1dr, zet1di, zet2dr, zet2di, sumdr, sumdi, c2r,
      c2i, fmr, sgn, csgni, fnf, ang, cspnr, cspni, asc;
  double bry[4], sumr[3], sumi[3], zeta1r[3], zeta1i[3], zeta2r[3], zeta2i[3], cyr[3], cyi[3],
      cssr[4], csrr[4], phir[3], phii[3];
  double cwrkr[3][17], cwrki[3][17];
  kdflg = 1;
  nz = 0;
  // exp(-alim) = exp(-elim)/tol, about one precision above the underflow limit.
  cscl = 1.0 / tol;
  crsc = tol;
  cssr[1] = cscl;
  cssr[2] = CONER;
  cssr[3] = crsc;
  csrr[1] = crsc;
  csrr[2] = CONER;
  csrr[3] = cscl;
  bry[1] = 1.0e3 * d1mach(1) / tol;
  bry[2] = 1.0 / bry[1];
  bry[3] = d1mach(2);
  zrr = zr;
  zri = zi;
  if (zr < 0.0) {
    zrr = -zr;
    zri = -zi;
  }
  j = 2;
  for (i = 1; i <= n; ++i) {
    // j flips between 1 and 2.
    j = 3 - j;
    fn = fnu + fsgl(i - 1);
    init[j] = 0;
    zunik(zrr, zri, fn, 2, 0, tol, init[j], phir[j], phii[j], zeta1r[j], zeta1i[j], zeta2r[j],
          zeta2i[j], sumr[j], sumi[j], cwrkr[j - 1], cwrki[j - 1]);
    zeta_difference(zrr, zri, fn, zeta1r[j], zeta1i[j], zeta2r[j], zeta2i[j], kode, s1r, s1i);
    s1r = -s1r;
    s1i = -s1i;
    rs1 = s1r;
    // Underflow and overflow test.
    if (std::abs(rs1) > elim) goto L60;
    if (kdflg == 1) kflag = 2;
    if (std::abs(rs1) >= alim) {
      // Refine the test and scale.
      aphi = zabs(phir[j], phii[j]);
      rs1 = rs1 + std::log(aphi);
      if (std::abs(rs1) > elim) goto L60;
      if (kdflg == 1) kflag = 1;
      if (rs1 >= 0.0) {
        if (kdflg == 1) kflag = 3;
      }
    }
    // Scale s1 to keep intermediate arithmetic on scale near the exponent extremes.
    s2r = phir[j] * sumr[j] - phii[j] * sumi[j];
    s2i = phir[j] * sumi[j] + phii[j] * sumr[j];
    times_exp(s1r, s1i, cssr[kflag], s2r, s2i);
    if (kflag == 1) {
      zuchk(s2r, s2i, nw, bry[1], tol);
      if (nw != 0) goto L60;
    }
    cyr[kdflg] = s2r;
    cyi[kdflg] = s2i;
    YR(i) = s2r * csrr[kflag];
    YI(i) = s2i * csrr[kflag];
    if (kdflg == 2) goto L75;
    kdflg = 2;
    continue;
  L60:
    if (rs1 > 0.0) goto L300;
    // For zr < 0 the I function to be added will overflow.
    if (zr < 0.0) goto L300;
    kdflg = 1;
    YR(i) = ZEROR;
    YI(i) = ZEROI;
    nz = nz + 1;
    if (i == 1) continue;
    if ((YR(i - 1) == ZEROR) && (YI(i - 1) == ZEROI)) continue;
    YR(i - 1) = ZEROR;
    YI(i - 1) = ZEROI;
    nz = nz + 1;
  }
  i = n;
L75:
  razr = 1.0 / zabs(zrr, zri);
  str = zrr * razr;
  sti = -zri * razr;
  rzr = (str + str) * razr;
  rzi = (sti + sti) * razr;
  ckr = fn * rzr;
  cki = fn * rzi;
  ib = i + 1;
  if (n < ib) goto L160;
  // Test the last member for underflow and overflow; zero the sequence on underflow.
  fn = fnu + fsgl(n - 1);
  ipard = 1;
  if (mr != 0) ipard = 0;
  initd = 0;
  zunik(zrr, zri, fn, 2, ipard, tol, initd, phidr, phidi, zet1dr, zet1di, zet2dr, zet2di, sumdr,
        sumdi, cwrkr[2], cwrki[2]);
  zeta_difference(zrr, zri, fn, zet1dr, zet1di, zet2dr, zet2di, kode, s1r, s1i);
  s1r = -s1r;
  s1i = -s1i;
  rs1 = s1r;
  if (std::abs(rs1) > elim) goto L95;
  if (std::abs(rs1) < alim) goto L100;
  // Refine the estimate and test.
  aphi = zabs(phidr, phidi);
  rs1 = rs1 + std::log(aphi);
  if (std::abs(rs1) < elim) goto L100;
L95:
  if (rs1 > 0.0) goto L300;
  // For zr < 0 the I function to be added will overflow.
  if (zr < 0.0) goto L300;
  nz = n;
  for (i = 1; i <= n; ++i) {
    YR(i) = ZEROR;
    YI(i) = ZEROI;
  }
  return;
L100:
  // Forward recurrence for the rest of the sequence.
  k_forward_recurrence(cyr, cyi, ckr, cki, rzr, rzi, kflag, ib, n, yr, yi, cssr, csrr, bry);
L160:
  if (mr == 0) return;
  // Analytic continuation for Re(z) < 0.
  nz = 0;
  fmr = fsgl(mr);
  sgn = -dsign(PI, fmr);
  // cspn and csgn are the coefficients of the K and I functions.
  csgni = sgn;
  inu = isgl(fnu);
  fnf = fnu - fsgl(inu);
  ifn = inu + n - 1;
  ang = fnf * sgn;
  cspnr = std::cos(ang);
  cspni = std::sin(ang);
  if (ifn % 2 != 0) {
    cspnr = -cspnr;
    cspni = -cspni;
  }
  asc = bry[1];
  iuf = 0;
  kk = n;
  kdflg = 1;
  ib = ib - 1;
  ic = ib - 1;
  for (k = 1; k <= n; ++k) {
    fn = fnu + fsgl(kk - 1);
    // Sort out the members whose parameters were set for the K function above.
    m = 3;
    if (n > 2) goto L175;
  L172:
    initd = init[j];
    phidr = phir[j];
    phidi = phii[j];
    zet1dr = zeta1r[j];
    zet1di = zeta1i[j];
    zet2dr = zeta2r[j];
    zet2di = zeta2i[j];
    sumdr = sumr[j];
    sumdi = sumi[j];
    m = j;
    j = 3 - j;
    goto L180;
  L175:
    if ((kk == n) && (ib < n)) goto L180;
    if ((kk == ib) || (kk == ic)) goto L172;
    initd = 0;
  L180:
    zunik(zrr, zri, fn, 1, 0, tol, initd, phidr, phidi, zet1dr, zet1di, zet2dr, zet2di, sumdr,
          sumdi, cwrkr[m - 1], cwrki[m - 1]);
    zeta_difference(zrr, zri, fn, zet1dr, zet1di, zet2dr, zet2di, kode, s1r, s1i);
    // Underflow and overflow test.
    rs1 = s1r;
    if (std::abs(rs1) > elim) goto L260;
    if (kdflg == 1) iflag = 2;
    if (std::abs(rs1) >= alim) {
      // Refine the test and scale.
      aphi = zabs(phidr, phidi);
      rs1 = rs1 + std::log(aphi);
      if (std::abs(rs1) > elim) goto L260;
      if (kdflg == 1) iflag = 1;
      if (rs1 >= 0.0) {
        if (kdflg == 1) iflag = 3;
      }
    }
    str = phidr * sumdr - phidi * sumdi;
    sti = phidr * sumdi + phidi * sumdr;
    s2r = -csgni * sti;
    s2i = csgni * str;
    times_exp(s1r, s1i, cssr[iflag], s2r, s2i);
    if (iflag == 1) {
      zuchk(s2r, s2i, nw, bry[1], tol);
      if (nw != 0) {
        s2r = ZEROR;
        s2i = ZEROI;
      }
    }
  L230:
    cyr[kdflg] = s2r;
    cyi[kdflg] = s2i;
    c2r = s2r;
    c2i = s2i;
    s2r = s2r * csrr[iflag];
    s2i = s2i * csrr[iflag];
    // Add the I and K functions; the K sequence is in y.
    s1r = YR(kk);
    s1i = YI(kk);
    if (kode != 1) {
      zs1s2(zrr, zri, s1r, s1i, s2r, s2i, nw, asc, alim, iuf);
      nz = nz + nw;
    }
    YR(kk) = s1r * cspnr - s1i * cspni + s2r;
    YI(kk) = cspnr * s1i + cspni * s1r + s2i;
    kk = kk - 1;
    cspnr = -cspnr;
    cspni = -cspni;
    if (c2r != 0.0 || c2i != 0.0) goto L255;
    kdflg = 1;
    continue;
  L255:
    if (kdflg == 2) goto L275;
    kdflg = 2;
    continue;
  L260:
    if (rs1 > 0.0) goto L300;
    s2r = ZEROR;
    s2i = ZEROI;
    goto L230;
  }
  k = n;
L275:
  il = n - k;
  if (il == 0) return;
  // Backward recurrence for the rest of the I sequence, adding the K functions
  // and scaling the I sequence to keep it on scale.
  add_i_backward(cyr, cyi, iflag, inu, il, fnf, rzr, rzi, kk, cspnr, cspni, kode, zrr, zri, asc,
                 alim, iuf, nz, yr, yi, cssr, csrr, bry);
  return;
L300:
  nz = -1;
}

// K and its continuation by the uniform expansions for H and J of -i z or i z.
void zunk2(double zr, double zi, double fnu, int kode, int mr, int n, double* yr, double* yi,
           int& nz, double tol, double elim, double alim) {
  constexpr double CR1R = 1.0, CR1I = 1.73205080756887729, CR2R = -0.5,
                   CR2I = -8.66025403784438647e-01;
  // Powers of -i.
  static const double CIPR[5] = {0, 1.0, 0.0, -1.0, 0.0};
  static const double CIPI[5] = {0, 0.0, -1.0, 0.0, 1.0};
  int kdflg, inu, kk, j, i, kflag = 2, nai, idum, ndai, nw, ib, ipard, ifn, in, iuf, ic, k,
      iflag = 2, il;
  double cscl, crsc, zrr, zri, yy, znr, zni, zbr, zbi, fnf, ang, car, sar, c2r, c2i, str, sti,
      csr, csi, fn = 0, s1r, s1i, rs1, aphi, aarg, air, aii, dair, daii, ptr, pti, s2r, s2i,
      razr, rzr, rzi, ckr, cki, phidr, phidi, argdr, argdi, zet1dr, zet1di, zet2dr, zet2di,
      asumdr, asumdi, bsumdr, bsumdi, fmr, sgn, csgni, cspnr, cspni, asc;
  double bry[4], asumr[3], asumi[3], bsumr[3], bsumi[3], phir[3], phii[3], argr[3], argi[3],
      zeta1r[3], zeta1i[3], zeta2r[3], zeta2i[3], cyr[3], cyi[3], cssr[4], csrr[4];
  kdflg = 1;
  nz = 0;
  // exp(-alim) = exp(-elim)/tol, about one precision above the underflow limit.
  cscl = 1.0 / tol;
  crsc = tol;
  cssr[1] = cscl;
  cssr[2] = CONER;
  cssr[3] = crsc;
  csrr[1] = crsc;
  csrr[2] = CONER;
  csrr[3] = cscl;
  bry[1] = 1.0e3 * d1mach(1) / tol;
  bry[2] = 1.0 / bry[1];
  bry[3] = d1mach(2);
  zrr = zr;
  zri = zi;
  if (zr < 0.0) {
    zrr = -zr;
    zri = -zi;
  }
  yy = zri;
  znr = zri;
  zni = -zrr;
  zbr = zrr;
  zbi = zri;
  inu = isgl(fnu);
  fnf = fnu - fsgl(inu);
  ang = -HPI * fnf;
  car = std::cos(ang);
  sar = std::sin(ang);
  c2r = HPI * sar;
  c2i = -HPI * car;
  kk = inu % 4 + 1;
  str = c2r * CIPR[kk] - c2i * CIPI[kk];
  sti = c2r * CIPI[kk] + c2i * CIPR[kk];
  csr = CR1R * str - CR1I * sti;
  csi = CR1R * sti + CR1I * str;
  if (yy <= 0.0) {
    znr = -znr;
    zbi = -zbi;
  }
  // K(fnu, z) from H(2, fnu, -i z) with z in the first quadrant; fourth-quadrant
  // values by conjugation, K being real on the positive real axis.
  j = 2;
  for (i = 1; i <= n; ++i) {
    // j flips between 1 and 2.
    j = 3 - j;
    fn = fnu + fsgl(i - 1);
    zunhj(znr, zni, fn, 0, tol, phir[j], phii[j], argr[j], argi[j], zeta1r[j], zeta1i[j],
          zeta2r[j], zeta2i[j], asumr[j], asumi[j], bsumr[j], bsumi[j]);
    zeta_difference(zbr, zbi, fn, zeta1r[j], zeta1i[j], zeta2r[j], zeta2i[j], kode, s1r, s1i);
    s1r = -s1r;
    s1i = -s1i;
    // Underflow and overflow test.
    rs1 = s1r;
    if (std::abs(rs1) > elim) goto L70;
    if (kdflg == 1) kflag = 2;
    if (std::abs(rs1) >= alim) {
      // Refine the test and scale.
      aphi = zabs(phir[j], phii[j]);
      aarg = zabs(argr[j], argi[j]);
      rs1 = rs1 + std::log(aphi) - 0.25 * std::log(aarg) - AIC;
      if (std::abs(rs1) > elim) goto L70;
      if (kdflg == 1) kflag = 1;
      if (rs1 >= 0.0) {
        if (kdflg == 1) kflag = 3;
      }
    }
    // Scale s1 to keep intermediate arithmetic on scale near the exponent extremes.
    c2r = argr[j] * CR2R - argi[j] * CR2I;
    c2i = argr[j] * CR2I + argi[j] * CR2R;
    zairy(c2r, c2i, 0, 2, air, aii, nai, idum);
    zairy(c2r, c2i, 1, 2, dair, daii, ndai, idum);
    str = dair * bsumr[j] - daii * bsumi[j];
    sti = dair * bsumi[j] + daii * bsumr[j];
    ptr = str * CR2R - sti * CR2I;
    pti = str * CR2I + sti * CR2R;
    str = ptr + (air * asumr[j] - aii * asumi[j]);
    sti = pti + (air * asumi[j] + aii * asumr[j]);
    ptr = str * phir[j] - sti * phii[j];
    pti = str * phii[j] + sti * phir[j];
    s2r = ptr * csr - pti * csi;
    s2i = ptr * csi + pti * csr;
    times_exp(s1r, s1i, cssr[kflag], s2r, s2i);
    if (kflag == 1) {
      zuchk(s2r, s2i, nw, bry[1], tol);
      if (nw != 0) goto L70;
    }
    if (yy <= 0.0) s2i = -s2i;
    cyr[kdflg] = s2r;
    cyi[kdflg] = s2i;
    YR(i) = s2r * csrr[kflag];
    YI(i) = s2i * csrr[kflag];
    str = csi;
    csi = -csr;
    csr = str;
    if (kdflg == 2) goto L85;
    kdflg = 2;
    continue;
  L70:
    if (rs1 > 0.0) goto L320;
    // For zr < 0 the I function to be added will overflow.
    if (zr < 0.0) goto L320;
    kdflg = 1;
    YR(i) = ZEROR;
    YI(i) = ZEROI;
    nz = nz + 1;
    str = csi;
    csi = -csr;
    csr = str;
    if (i == 1) continue;
    if ((YR(i - 1) == ZEROR) && (YI(i - 1) == ZEROI)) continue;
    YR(i - 1) = ZEROR;
    YI(i - 1) = ZEROI;
    nz = nz + 1;
  }
  i = n;
L85:
  razr = 1.0 / zabs(zrr, zri);
  str = zrr * razr;
  sti = -zri * razr;
  rzr = (str + str) * razr;
  rzi = (sti + sti) * razr;
  ckr = fn * rzr;
  cki = fn * rzi;
  ib = i + 1;
  if (n < ib) goto L180;
  // Test the last member for underflow and overflow; zero the sequence on underflow.
  fn = fnu + fsgl(n - 1);
  ipard = 1;
  if (mr != 0) ipard = 0;
  zunhj(znr, zni, fn, ipard, tol, phidr, phidi, argdr, argdi, zet1dr, zet1di, zet2dr, zet2di,
        asumdr, asumdi, bsumdr, bsumdi);
  zeta_difference(zbr, zbi, fn, zet1dr, zet1di, zet2dr, zet2di, kode, s1r, s1i);
  s1r = -s1r;
  s1i = -s1i;
  rs1 = s1r;
  if (std::abs(rs1) > elim) goto L105;
  if (std::abs(rs1) < alim) goto L120;
  // Refine the estimate and test.
  aphi = zabs(phidr, phidi);
  rs1 = rs1 + std::log(aphi);
  if (std::abs(rs1) < elim) goto L120;
L105:
  if (rs1 > 0.0) goto L320;
  // For zr < 0 the I function to be added will overflow.
  if (zr < 0.0) goto L320;
  nz = n;
  for (i = 1; i <= n; ++i) {
    YR(i) = ZEROR;
    YI(i) = ZEROI;
  }
  return;
L120:
  k_forward_recurrence(cyr, cyi, ckr, cki, rzr, rzi, kflag, ib, n, yr, yi, cssr, csrr, bry);
L180:
  if (mr == 0) return;
  // Analytic continuation for Re(z) < 0.
  nz = 0;
  fmr = fsgl(mr);
  sgn = -dsign(PI, fmr);
  // cspn and csgn are the coefficients of the K and I functions.
  csgni = sgn;
  if (yy <= 0.0) csgni = -csgni;
  ifn = inu + n - 1;
  ang = fnf * sgn;
  cspnr = std::cos(ang);
  cspni = std::sin(ang);
  if (ifn % 2 != 0) {
    cspnr = -cspnr;
    cspni = -cspni;
  }
  // cs = coefficient of the J function giving the I function: I(fnu, z) from
  // exp(i fnu hpi) J(fnu, -i z) with z in the first quadrant; fourth-quadrant
  // values by conjugation.
  csr = sar * csgni;
  csi = car * csgni;
  in = ifn % 4 + 1;
  c2r = CIPR[in];
  c2i = CIPI[in];
  str = csr * c2r + csi * c2i;
  csi = -csr * c2i + csi * c2r;
  csr = str;
  asc = bry[1];
  iuf = 0;
  kk = n;
  kdflg = 1;
  ib = ib - 1;
  ic = ib - 1;
  for (k = 1; k <= n; ++k) {
    fn = fnu + fsgl(kk - 1);
    // Sort out the members whose parameters were set for the K function above.
    if (n > 2) goto L175;
  L172:
    phidr = phir[j];
    phidi = phii[j];
    argdr = argr[j];
    argdi = argi[j];
    zet1dr = zeta1r[j];
    zet1di = zeta1i[j];
    zet2dr = zeta2r[j];
    zet2di = zeta2i[j];
    asumdr = asumr[j];
    asumdi = asumi[j];
    bsumdr = bsumr[j];
    bsumdi = bsumi[j];
    j = 3 - j;
    goto L210;
  L175:
    if ((kk == n) && (ib < n)) goto L210;
    if ((kk == ib) || (kk == ic)) goto L172;
    zunhj(znr, zni, fn, 0, tol, phidr, phidi, argdr, argdi, zet1dr, zet1di, zet2dr, zet2di,
          asumdr, asumdi, bsumdr, bsumdi);
  L210:
    zeta_difference(zbr, zbi, fn, zet1dr, zet1di, zet2dr, zet2di, kode, s1r, s1i);
    // Underflow and overflow test.
    rs1 = s1r;
    if (std::abs(rs1) > elim) goto L280;
    if (kdflg == 1) iflag = 2;
    if (std::abs(rs1) >= alim) {
      // Refine the test and scale.
      aphi = zabs(phidr, phidi);
      aarg = zabs(argdr, argdi);
      rs1 = rs1 + std::log(aphi) - 0.25 * std::log(aarg) - AIC;
      if (std::abs(rs1) > elim) goto L280;
      if (kdflg == 1) iflag = 1;
      if (rs1 >= 0.0) {
        if (kdflg == 1) iflag = 3;
      }
    }
    airy_sum(argdr, argdi, asumdr, asumdi, bsumdr, bsumdi, str, sti);
    ptr = str * phidr - sti * phidi;
    pti = str * phidi + sti * phidr;
    s2r = ptr * csr - pti * csi;
    s2i = ptr * csi + pti * csr;
    times_exp(s1r, s1i, cssr[iflag], s2r, s2i);
    if (iflag == 1) {
      zuchk(s2r, s2i, nw, bry[1], tol);
      if (nw != 0) {
        s2r = ZEROR;
        s2i = ZEROI;
      }
    }
  L250:
    if (yy <= 0.0) s2i = -s2i;
    cyr[kdflg] = s2r;
    cyi[kdflg] = s2i;
    c2r = s2r;
    c2i = s2i;
    s2r = s2r * csrr[iflag];
    s2i = s2i * csrr[iflag];
    // Add the I and K functions; the K sequence is in y.
    s1r = YR(kk);
    s1i = YI(kk);
    if (kode != 1) {
      zs1s2(zrr, zri, s1r, s1i, s2r, s2i, nw, asc, alim, iuf);
      nz = nz + nw;
    }
    YR(kk) = s1r * cspnr - s1i * cspni + s2r;
    YI(kk) = s1r * cspni + s1i * cspnr + s2i;
    kk = kk - 1;
    cspnr = -cspnr;
    cspni = -cspni;
    str = csi;
    csi = -csr;
    csr = str;
    if (c2r != 0.0 || c2i != 0.0) goto L255;
    kdflg = 1;
    continue;
  L255:
    if (kdflg == 2) goto L295;
    kdflg = 2;
    continue;
  L280:
    if (rs1 > 0.0) goto L320;
    s2r = ZEROR;
    s2i = ZEROI;
    goto L250;
  }
  k = n;
L295:
  il = n - k;
  if (il == 0) return;
  // Backward recurrence for the rest of the I sequence, adding the K functions
  // and scaling the I sequence to keep it on scale.
  add_i_backward(cyr, cyi, iflag, inu, il, fnf, rzr, rzi, kk, cspnr, cspni, kode, zrr, zri, asc,
                 alim, iuf, nz, yr, yi, cssr, csrr, bry);
  return;
L320:
  nz = -1;
}

#undef YR
#undef YI

}  // namespace

}  // namespace vexil::numlib
