// core/constants.hpp — the mathematical and physical constants of the kernel,
// defined once for every folder.
//
// Each is the double nearest its exact value: kTwoPi, kFourPi and kHalfPi are
// kPi scaled by a power of two (exact), kDegree and kRadian are the correctly
// rounded quotients of pi and 180.
#pragma once
#include <numbers>

namespace vexil::core {

inline constexpr double kPi = std::numbers::pi;               // 3.141592653589793
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;      // 6.283185307179586
inline constexpr double kFourPi = 4.0 * std::numbers::pi;     // 12.566370614359172
inline constexpr double kHalfPi = 0.5 * std::numbers::pi;     // 1.5707963267948966
inline constexpr double kDegree = std::numbers::pi / 180.0;   // radians per degree, 0.017453292519943295
inline constexpr double kRadian = 180.0 / std::numbers::pi;   // degrees per radian, 57.29577951308232

inline constexpr double kSpeedOfLight = 299792458.0;          // speed of light in vacuum (m/s)

// The shortest decimal forms read back as the same doubles.
static_assert(kPi == 3.141592653589793 && kTwoPi == 6.283185307179586 && kFourPi == 12.566370614359172);
static_assert(kHalfPi == 1.5707963267948966 && kDegree == 0.017453292519943295 && kRadian == 57.29577951308232);

}  // namespace vexil::core
