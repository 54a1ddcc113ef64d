// numlib/fresnel.cpp — Fresnel functions from a twelve-term complex approximation
// of the Fresnel integral (one table for X <= 4, one for X > 4).
#include "numlib/fresnel.hpp"

#include <cmath>

namespace vexil::numlib {
namespace {

// a_k then b_k (X <= 4).
constexpr double dxle4[24] = {
    1.595769140247232,      -1.702088303021538e-06, -6.808568856043197,   -0.0005763605610151904,
    6.920691905288184,      -0.01689865652484791,   -3.050485662111466,   -0.07575241950715116,
    0.8506637812403928,     -0.02563904063806745,   -0.1502309603282956,  0.0344047793083426,
    -3.281095437158219e-08, 4.255387523844241,      -9.280909765262784e-05, -7.780020406345417,
    -0.009520896135447167,  5.075161301355267,      -0.1383419462989589,  -1.363729124750627,
    -0.4033492762730415,    0.7022220167635915,     -0.2161959294264622,  0.01954703148582954};
// c_k then d_k (X > 4).
constexpr double dxgt4[24] = {
    2.873373630171411e-10, -0.02493397526822727,  3.9358946783052e-06,    0.005770956451423207,
    0.0006898920099234613, -0.009497135870606754, 0.01194880874002894,    -0.006748873352329749,
    0.0002464204617897914, 0.002102967116912954,  -0.001217929881589056,  0.0002339392576307473,
    0.199471140120539,     2.312695984519485e-08, -0.00935134139861944,   2.300583081255461e-05,
    0.004851465748837247,  0.001903217698196405,  -0.0171229137389591,    0.02906406710413999,
    -0.02792895462980714,  0.01649730841640277,   -0.005598515106924008,  0.0008383862549591172};

// The two twelve-term power series in f of a table (first and second halves).
void series(const double (&table)[24], double f, double& first, double& second) {
  double fk = 1.0;
  for (int k = 0; k < 12; ++k) {
    first += table[k] * fk;
    second += table[12 + k] * fk;
    fk *= f;
  }
}

// R = G(sqrt X) for X >= 0; c, s receive cos X and sin X when need_trig (or X is small).
std::complex<double> g_positive(double X, bool need_trig, double& c, double& s) {
  c = 1.0;
  s = 0.0;
  if (X > 4.0) {
    const double f = 4.0 / X;
    double C = 0.0, D = 0.0;
    series(dxgt4, f, C, D);
    const double sf = std::sqrt(f);
    C *= sf;
    D *= sf;
    if (need_trig) {
      c = std::cos(X);
      s = std::sin(X);
    }
    return {0.5 * (D - C), -0.5 * (C + D)};
  }
  if (X > 4.0e-7) {
    const double f = 0.25 * X;
    double A = 0.0, B = 0.0;
    series(dxle4, f, A, B);
    c = std::cos(X);
    s = std::sin(X);
    const double sf = std::sqrt(f);
    const double P = sf * (c * A + s * B);
    const double Q = sf * (c * B - s * A);
    // W = 1 - (1 + i)(P + iQ); R = W e^(iX) / 2
    const std::complex<double> W(1.0 - (P - Q), -(P + Q));
    return 0.5 * W * std::complex<double>(c, s);
  }
  return {0.5, 0.0};  // also for X not a number
}

}  // namespace

std::complex<double> mfres(double x) {
  const double X = x * x;
  double c, s;
  const bool negative = x < 0.0;
  const std::complex<double> R = g_positive(X, negative, c, s);
  if (!negative) return R;
  return {c - R.real(), s - R.imag()};
}

std::complex<double> fk(double x) {
  constexpr double kappa = 2.5066282746310007;
  const double sigma = std::sqrt(std::fabs(x));
  double c, s;
  const std::complex<double> G = g_positive(sigma * sigma, false, c, s);
  const std::complex<double> T(sigma * kappa * (G.real() - G.imag()), sigma * kappa * (G.real() + G.imag()));
  return x < 0.0 ? std::conj(T) : T;
}

double fstep(double x) { return x >= 0.0 ? 1.0 : 0.0; }

double fsign(double x) { return x >= 0.0 ? 1.0 : -1.0; }

}  // namespace vexil::numlib
