// Arithmetic on counters that come back from the store: at the end of its range a counter stays
// there instead of wrapping around.
#pragma once
#include <cfloat>
#include <climits>
#include <cmath>

namespace Orvane {

// a + b, held at INT_MIN or INT_MAX instead of overflowing.
constexpr int SaturatingAdd(int a, int b) {
  int sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? INT_MAX : INT_MIN;
}

// A balance: held within 0 … FLT_MAX; a balance that is not a number stays at fallback.
inline float SaturatingBalance(float v, float fallback) {
  if (std::isnan(v)) return fallback;
  return v < 0.f ? 0.f : v > FLT_MAX ? FLT_MAX : v;
}

}  // namespace Orvane
