// The engine's random draws: bounded, unbiased, and the same numbers from a seed on every
// platform and standard library (the standard's distributions differ between libstdc++ and libc++).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "engine/random.h"
#include "engine/random_draw.h"

namespace {

// Hands out the words it is given, in turn.
struct Words {
  using result_type = uint64_t;
  std::vector<uint64_t> words;
  size_t next = 0;
  static constexpr uint64_t min() { return 0; }
  static constexpr uint64_t max() { return UINT64_MAX; }
  uint64_t operator()() { return words.at(next++); }
};

TEST(RandomDraw, AWordIsTakenByItsTopBitsAndOneOutOfRangeIsDrawnAgain) {
  struct Case {
    const char* what;
    uint64_t n;
    std::vector<uint64_t> words;
    uint64_t value;
    size_t used;
  } cases[] = {
      {"one value needs no word", 1, {}, 0, 0},
      {"no value needs no word", 0, {}, 0, 0},
      {"the top bit of two", 2, {uint64_t{1} << 63}, 1, 1},
      {"four top bits for ten", 10, {uint64_t{3} << 60 | 0xFFF}, 3, 1},
      {"fifteen is past ten: drawn again", 10, {uint64_t{15} << 60, uint64_t{9} << 60}, 9, 2},
      {"the whole word", UINT64_MAX, {UINT64_MAX, 5}, 5, 2},
  };
  for (const Case& c : cases) {
    Words g{c.words};
    EXPECT_EQ(eng::DrawBelow(g, c.n), c.value) << c.what;
    EXPECT_EQ(g.next, c.used) << c.what;
  }
}

TEST(RandomDraw, AFloatReachesBothEndsOfItsRange) {
  const uint64_t step = uint64_t{1} << 39;  // one step of the 2^24 grid, in the top 25 bits
  struct Case {
    std::vector<uint64_t> words;
    float lo, hi, value;
  } cases[] = {
      {{0}, -1.f, 1.f, -1.f},
      {{step << 24}, -1.f, 1.f, 1.f},
      {{step << 23}, -1.f, 1.f, 0.f},
      {{UINT64_MAX, step << 24}, 5.f, 7.f, 7.f},  // past the grid: drawn again
      {{}, 3.f, 3.f, 3.f},                        // an empty range is its low end, with no word
      {{}, 3.f, 2.f, 3.f},
  };
  for (const Case& c : cases) {
    Words g{c.words};
    EXPECT_EQ(eng::DrawBetween(g, c.lo, c.hi), c.value) << c.lo << ".." << c.hi;
    EXPECT_EQ(g.next, c.words.size());
  }
}

TEST(RandomDraw, WholeNumbersAreEvenlySpreadAndStayInRange) {
  eng::Random::InitState(7);
  constexpr int kValues = 6, kDraws = 60000;
  int counts[kValues] = {};
  for (int i = 0; i < kDraws; ++i) {
    const int v = eng::Random::Range(-2, 4);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 4);
    ++counts[v + 2];
  }
  for (int c : counts) EXPECT_NEAR(c, kDraws / kValues, 400);  // about 4 standard deviations
  // The whole int range: no overflow on the way.
  for (int i = 0; i < 1000; ++i) {
    const int v = eng::Random::Range(INT_MIN, INT_MAX);
    EXPECT_LT(v, INT_MAX);
  }
  EXPECT_EQ(eng::Random::Range(5, 5), 5);
  EXPECT_EQ(eng::Random::Range(5, -5), 5);
}

// The numbers a seed gives, as every build must give them: a library's own distribution or a
// platform's float arithmetic that differed would change them (and every replay with them).
TEST(RandomDraw, ASeedGivesTheSameNumbersOnEveryPlatform) {
  eng::Random::InitState(1);
  std::vector<int> ints;
  for (int i = 0; i < 8; ++i) ints.push_back(eng::Random::Range(0, 1000));
  std::vector<float> floats;
  for (int i = 0; i < 4; ++i) floats.push_back(eng::Random::Range(-3.f, 5.f));
  const std::vector<int> wantInts = {137, 139, 462, 21, 359, 933, 482, 76};
  const std::vector<float> wantFloats = {-1.56874895f, 0.546138763f, 3.69869614f, 0.996446609f};
  EXPECT_EQ(ints, wantInts);
  EXPECT_EQ(floats, wantFloats);
  eng::SplitMix64 particles(1);
  EXPECT_EQ(particles(), 0x910a2dec89025cc1ULL);  // SplitMix64's first word from seed 1
}

}  // namespace
