// tests/time_scale.hpp — how much longer a timed test may take in the
// sanitizer build, whose instrumented code runs several times slower than the
// release build the time bounds are set for.
#pragma once

namespace vexil_test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr double kTimeScale = 4.0;
#else
inline constexpr double kTimeScale = 1.0;
#endif

}  // namespace vexil_test
