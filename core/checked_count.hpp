// core/checked_count.hpp — a real number or a product from the input that
// becomes a count, a grid size, an index or a quadrant, converted only where
// it fits.
//
// A double converted to int beyond the int range, and an int product that
// overflows, are undefined behaviour: a run would go on with any value. Each
// routine here says whether the value fits and gives it only then, so the
// caller can refuse the input with its own message ("... out of range").
//
// Thread contract: pure functions, safe on any thread, no allocation.
#pragma once
#include <climits>
#include <cmath>
#include <cstdint>

namespace vexil::core {

// True, with value = x converted toward zero, where x is finite and the result
// lies in [lo, hi]; false (value untouched) otherwise.
inline bool checked_trunc(double x, int& value, int lo = INT_MIN, int hi = INT_MAX) {
  if (!std::isfinite(x)) return false;
  const double t = std::trunc(x);
  if (!(t >= static_cast<double>(lo) && t <= static_cast<double>(hi))) return false;
  value = static_cast<int>(t);
  return true;
}

// The same for the nearest whole number (halves away from zero).
inline bool checked_round(double x, int& value, int lo = INT_MIN, int hi = INT_MAX) {
  return std::isfinite(x) && checked_trunc(std::round(x), value, lo, hi);
}

// The same for the whole number at or above x.
inline bool checked_ceil(double x, int& value, int lo = INT_MIN, int hi = INT_MAX) {
  return std::isfinite(x) && checked_trunc(std::ceil(x), value, lo, hi);
}

// The same for the whole number at or below x.
inline bool checked_floor(double x, int& value, int lo = INT_MIN, int hi = INT_MAX) {
  return std::isfinite(x) && checked_trunc(std::floor(x), value, lo, hi);
}

// True, with value = a * b, where the product fits an int and is at most hi.
inline bool checked_product(int a, int b, int& value, int hi = INT_MAX) {
  const std::int64_t p = static_cast<std::int64_t>(a) * b;
  if (p > hi || p < INT_MIN) return false;
  value = static_cast<int>(p);
  return true;
}

// True, with value = a + b, where the sum fits an int and is at most hi.
inline bool checked_sum(int a, int b, int& value, int hi = INT_MAX) {
  const std::int64_t s = static_cast<std::int64_t>(a) + b;
  if (s > hi || s < INT_MIN) return false;
  value = static_cast<int>(s);
  return true;
}

}  // namespace vexil::core
