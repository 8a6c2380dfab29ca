// Keyframed curves: Hermite pieces, flat ends, steps, key order, and reading from assets.
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/curve.h"

using namespace eng;

namespace {

// Used as an outgoing tangent, it makes a piece hold its left value instead of blending towards
// the next key.
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(AnimationCurve, EvaluatesHermitePiecesAndHoldsTheEnds) {
  // Keys are written as time, value, incoming tangent, outgoing tangent. The smoothstep case gives
  // 3/16 - 2/64 = 0.15625. In the piece two units long, each end tangent contributes 0.125 * 2 =
  // 0.25, hence 0.5; without scaling by length it would be 0.25.
  struct Case {
    const char* what;
    AnimationCurve curve;
    float t;
    float expected;
  } cases[] = {
      {"no keys", AnimationCurve(), 3, 0},
      {"one key, before", AnimationCurve({{2, 7}}), -5, 7},
      {"one key, after", AnimationCurve({{2, 7}}), 10, 7},
      {"linear, before the first key", AnimationCurve::Linear(0, 0, 1, 10), -1, 0},
      {"linear, inside", AnimationCurve::Linear(0, 0, 1, 10), 0.25f, 2.5f},
      {"linear, after the last key", AnimationCurve::Linear(0, 0, 1, 10), 2, 10},
      {"flat tangents: the middle", AnimationCurve({{0, 0}, {1, 1}}), 0.5f, 0.5f},
      {"flat tangents: smoothstep at a quarter", AnimationCurve({{0, 0}, {1, 1}}), 0.25f, 0.15625f},
      {"constant", AnimationCurve::Constant(0, 1, 0.5f), 0.3f, 0.5f},
      {"three keys, on the middle key", AnimationCurve({{0, 0}, {1, 10}, {2, 0}}), 1, 10},
      {"three keys, second piece", AnimationCurve({{0, 0}, {1, 10}, {2, 0}}), 1.5f, 5},
      {"tangents scale with the piece length", AnimationCurve({{0, 0, 0, 1}, {2, 0, -1, 0}}), 1, 0.5f},
      {"an infinite tangent makes a step", AnimationCurve({{0, 0, 0, kInf}, {1, 1}}), 0.9f, 0},
      {"ease in-out ends", AnimationCurve::EaseInOut(0, 2, 4, 6), 4, 6},
  };
  for (auto& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5) << c.what;
}

TEST(AnimationCurve, KeysStayInTimeOrderAndATakenTimeIsRefused) {
  // Keys arrive unsorted with time 1 taken twice, so four inputs leave three keys.
  AnimationCurve c({{2, 20}, {0, 0}, {1, 10}, {1, 99}});
  ASSERT_EQ(c.length(), 3);
  EXPECT_EQ(c.keys()[1].value, 10) << "the first key at a time wins";
  // AddKey returns the new key's index: 0.5 falls between 0 and 1, so 1. A taken time returns -1.
  EXPECT_EQ(c.AddKey(0.5f, 5), 1);
  EXPECT_EQ(c.AddKey(0.5f, 6), -1);
  // An index out of range is ignored.
  c.RemoveKey(7);
  c.RemoveKey(0);
  EXPECT_EQ(c.keys().front().time, 0.5f);
}

TEST(AnimationCurve, ReadsFromSettingsAssets) {
  AnimationCurve c;
  ASSERT_TRUE(
      ReadValue(nlohmann::json::parse(R"([[0, 0], [1, 1, 2, 0], {"time": 2, "value": 0, "inTangent": -1}])"), c));
  ASSERT_EQ(c.length(), 3);
  EXPECT_EQ(c.keys()[1].inTangent, 2);
  EXPECT_EQ(c.keys()[2].inTangent, -1);
  // In turn: no array around the keys, a missing value, a value that is no number, a missing time,
  // and a key of three numbers.
  for (const char* bad : {R"({"time": 0})", R"([[0]])", R"([[0, "a"]])", R"([{"value": 1}])", R"([[0, 1, 2]])"})
    EXPECT_FALSE(ReadValue(nlohmann::json::parse(bad), c)) << bad;
  EXPECT_EQ(c.length(), 3) << "a failed read leaves the curve as it was";
}

}  // namespace
