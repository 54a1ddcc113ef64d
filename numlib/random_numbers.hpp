// numlib/random_numbers.hpp — uniform random numbers of the minimal standard
// multiplicative congruential generator (16807 s mod 2^31 - 1, by Schrage's
// factorisation) and normal deviates by the polar method on top of it.
// random is safe on any thread that owns its seed; random_gauss advances a
// process-wide state and runs on the main thread only.
#pragma once
#include <vector>

namespace vexil::numlib {

// Advances the caller's state seed once and returns it divided by 2147483647.
double random(double& seed);
// Fills every element of x with a standard normal deviate, continuing the
// stream of the module's own state (4 at the start of the run).
void random_gauss(std::vector<double>& x);
// The module state of random_gauss (for checking the stream).
double random_gauss_seed();

}  // namespace vexil::numlib
