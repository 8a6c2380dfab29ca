// Bounded draws from a generator's raw 64-bit words, the same on every platform: the standard's
// engines give the same words everywhere, but its distributions are the library's own (libstdc++
// and libc++ turn the same words into other numbers), so the game never uses them.
#pragma once
#include <bit>
#include <cstdint>

namespace eng {

// A small generator with the engine's interface (SplitMix64): 8 bytes of state, for what draws
// often and needs its own sequence (a particle burst).
class SplitMix64 {
 public:
  using result_type = uint64_t;
  explicit SplitMix64(uint64_t seed = 0) : s_(seed) {}
  void seed(uint64_t seed) { s_ = seed; }
  static constexpr uint64_t min() { return 0; }
  static constexpr uint64_t max() { return UINT64_MAX; }
  uint64_t operator()() {
    uint64_t z = (s_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

 private:
  uint64_t s_;
};

// A whole number in [0, n), every one equally likely (n 0 gives 0): the top bits of a word, as
// many as n - 1 needs, drawn again while they are n or more (fewer than two words on average).
template <class Gen>
uint64_t DrawBelow(Gen& g, uint64_t n) {
  static_assert(Gen::min() == 0 && Gen::max() == UINT64_MAX, "a generator of whole 64-bit words");
  if (n <= 1) return 0;
  const int bits = std::bit_width(n - 1);
  for (;;) {
    const uint64_t x = g() >> (64 - bits);
    if (x < n) return x;
  }
}

// A float in [lo, hi] on a grid of 2^24 steps that reaches hi exactly: both ends
// can be drawn, and the float arithmetic is one subtraction, one division by a power of two,
// one multiplication and one addition, each rounded the same way everywhere (IEEE 754; kept as
// separate statements so that no compiler fuses them into one multiply-add).
template <class Gen>
float DrawBetween(Gen& g, float lo, float hi) {
  if (!(hi > lo)) return lo;
  constexpr uint64_t kSteps = uint64_t{1} << 24;
  const float k = static_cast<float>(DrawBelow(g, kSteps + 1));
  const float t = k / static_cast<float>(kSteps);
  const float span = hi - lo;
  const float scaled = span * t;
  return lo + scaled;
}

}  // namespace eng
