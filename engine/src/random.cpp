/*
 * Draws ints and floats from one process-wide 64-bit Mersenne Twister, seeded with 1 until
 * InitState reseeds it.
 */
#include "engine/random.h"

#include <random>

#include "engine/random_draw.h"

namespace eng {
namespace {
std::mt19937_64& Gen() {
  static std::mt19937_64 g(1);
  return g;
}
}  // namespace

void Random::InitState(uint64_t seed) { Gen().seed(seed); }

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened to 64 bits first: INT_MIN to INT_MAX spans 4294967295, which overflows int.
  const auto span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  return static_cast<int>(minInclusive + static_cast<int64_t>(DrawBelow(Gen(), span)));
}

float Random::Range(float lo, float hi) { return DrawBetween(Gen(), lo, hi); }

float Random::Value() { return Range(0.f, 1.f); }

}  // namespace eng
