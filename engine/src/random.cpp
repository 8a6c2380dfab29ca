#include "engine/random.h"

#include <random>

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
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(Gen());
}

float Random::Range(float lo, float hi) {
  if (hi <= lo) return lo;
  // Both ends included: draw on a grid of 2^24 steps that reaches hi exactly.
  constexpr uint32_t kSteps = 1u << 24;
  std::uniform_int_distribution<uint32_t> d(0, kSteps);
  return lo + (hi - lo) * (static_cast<float>(d(Gen())) / static_cast<float>(kSteps));
}

float Random::Value() { return Range(0.f, 1.f); }

}  // namespace eng
