// Seeded random numbers (process-wide), with the engine's range conventions.
#pragma once
#include <cstdint>

namespace eng {

class Random {
 public:
  static void InitState(uint64_t seed);                  // restart the sequence from seed
  static int Range(int minInclusive, int maxExclusive);  // max <= min returns min
  static float Range(float minInclusive, float maxInclusive);
  static float Value();  // uniform in [0, 1]
};

}  // namespace eng
