// Seeded random numbers (process-wide), with the engine's range conventions: std::mt19937_64's
// words turned into numbers by engine/random_draw.h, so a seed plays the same game on every
// platform and standard library.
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
