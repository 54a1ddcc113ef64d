// numlib/random_numbers.cpp — the congruential generator and the polar method.
#include "numlib/random_numbers.hpp"

#include <cmath>

namespace vexil::numlib {
namespace {

double SEED = 4.0;  // state of random_gauss

// One step of the generator without an intermediate product beyond the modulus.
void step(double& s) {
  const double k = std::trunc(s / 127773.0);
  s = (s - 127773.0 * k) * 16807.0 - 2836.0 * k;
  if (s <= 0.0) s += 2147483647.0;
}

}  // namespace

double random(double& seed) {
  step(seed);
  return seed / 2147483647.0;
}

void random_gauss(std::vector<double>& x) {
  step(SEED);  // one step whose value is not used
  const std::size_t n = x.size();
  for (std::size_t i = 0; i < n; i += 2) {
    double y1, y2, w;
    do {
      step(SEED);
      const double u1 = SEED / 2147483647.0;
      step(SEED);
      const double u2 = SEED / 2147483647.0;
      y1 = 2.0 * u1 - 1.0;
      y2 = 2.0 * u2 - 1.0;
      w = y1 * y1 + y2 * y2;
    } while (w > 1.0 || w == 0.0);
    const double c = std::sqrt(-2.0 * std::log(w) / w);
    x[i] = y1 * c;
    if (i + 1 < n) x[i + 1] = y2 * c;
  }
}

double random_gauss_seed() { return SEED; }

}  // namespace vexil::numlib
