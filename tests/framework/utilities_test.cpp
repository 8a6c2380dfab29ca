// The toolbox: weighted picks, angles, shuffling, layer masks, normalizing, value ranges,
// number texts and approximate navigation targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/navigation.h"
#include "engine/physics2d.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/ui.h"
#include "framework/Utilities/Attributes/ExpandableAttribute.h"
#include "framework/Utilities/CustomExtensions.h"
#include "framework/Utilities/Text/NumberText.h"
#include "framework/Utilities/ValueRangeDistribution.h"
#include "support/test_support.h"

using namespace Orvane;
using eng::Vec2;
using eng::Vec3;

namespace {

// Exercises the framework's helper functions, mostly through tables of cases that name themselves
// or print their input on failure. Helpers that draw random numbers run many times from a fixed
// seed, so a failure repeats, and are judged by shares and bounds rather than by single results.
// The image, physics and navigation tests use an engine from EngineFixture; the latter two place a
// body or an agent, let it act and read the outcome. The navigation mesh is shared by the whole
// process, so its fixture clears it before and after each test.
constexpr int kDraws = 4000;

TEST(CustomExtensions, WeightedPicksFollowTheValues) {
  struct Case {
    const char* what;
    std::vector<float> elements;
    std::vector<float> shares;  // expected fraction of draws per index
  } cases[] = {
      {"only the last has a chance", {0, 0, 5}, {0, 0, 1}},
      {"all zero picks the first", {0, 0, 0}, {1, 0, 0}},
      {"an empty list picks 0", {}, {}},
      {"even odds", {1, 1}, {0.5f, 0.5f}},
      {"one in four", {1, 3}, {0.25f, 0.75f}},
      {"negative values never win", {-4, 2}, {0, 1}},
  };
  eng::Random::InitState(7);
  for (auto& c : cases) {
    std::map<int, int> counts;
    for (int i = 0; i < kDraws; ++i) ++counts[CustomExtensions::GetRandomIndexByValueAsChance(c.elements)];
    // With no shares to walk through, the empty list is checked apart. It gives index 0, which no
    // element has, so a caller must test for an empty list before using the result.
    if (c.elements.empty()) {
      EXPECT_EQ(counts[0], kDraws) << c.what;
      continue;
    }
    for (size_t i = 0; i < c.shares.size(); ++i) {
      const int n = counts[static_cast<int>(i)];
      // Certain outcomes must match exactly, the others within 0.03. For one in four that allows
      // 880 to 1120 of the 4000 draws, over four times the usual spread, so a fair pick stays
      // inside it.
      if (c.shares[i] == 0 || c.shares[i] == 1) {
        EXPECT_EQ(n, static_cast<int>(c.shares[i]) * kDraws) << c.what << " index " << i << ": always or never";
      } else {
        EXPECT_NEAR(n / static_cast<double>(kDraws), c.shares[i], 0.03) << c.what << " index " << i;
      }
    }
  }
}

TEST(CustomExtensions, AnglesAndDirections) {
  struct Case {
    Vec2 v;
    float degrees;
  } angles[] = {{{1, 0}, 0},    {{0, 1}, 90}, {{-1, 0}, 180},  {{0, -1}, 270},
                {{1, -1}, 315}, {{0, 0}, 0},  {{1, -1e-9f}, 0}};
  for (auto& c : angles) {
    const float a = CustomExtensions::ToAngle(c.v);
    EXPECT_NEAR(a, c.degrees, 1e-4) << c.v.x << "," << c.v.y;
    // The upper bound is open, and the vector a hair below the x axis tests it: its tiny negative
    // angle plus 360 rounds to exactly 360 in a float, so it has to come out as 0.
    EXPECT_TRUE(a >= 0 && a < 360) << a;
  }
  struct Dir {
    float degrees;
    Vec2 v;
  } dirs[] = {{0, {1, 0}}, {90, {0, 1}}, {180, {-1, 0}}, {-90, {0, -1}}, {450, {0, 1}}};
  // Angles outside one turn are accepted: -90 points down and 450 is the same as 90. Sine and
  // cosine of a rounded angle are not exactly 0, hence the tolerance.
  for (auto& d : dirs) {
    Vec2 v = CustomExtensions::FromAngleToDirectionVector(d.degrees);
    EXPECT_NEAR(v.x, d.v.x, 1e-5) << d.degrees;
    EXPECT_NEAR(v.y, d.v.y, 1e-5) << d.degrees;
  }
  for (float a : {12.5f, 100.f, 222.f, 359.f})
    EXPECT_NEAR(CustomExtensions::ToAngle(CustomExtensions::FromAngleToDirectionVector(a)), a, 1e-3) << a;
}

TEST(CustomExtensions, NormalizedFloatAndLayerIndices) {
  struct Norm {
    float value, min, max, expected;
  } norms[] = {{5, 2, 2, 0}, {15, 0, 10, 1.5f}, {5, 0, 10, 0.5f}, {-5, 0, 10, -0.5f}, {0, 0, 0, 0}, {1, 10, 0, 0.9f}};
  // The result is not clamped: 15 in 0..10 gives 1.5 and -5 gives -0.5. A range of no width gives
  // 0 instead of a division by zero, and a reversed one still works: (1 - 10) / (0 - 10) = 0.9.
  for (auto& n : norms)
    EXPECT_FLOAT_EQ(CustomExtensions::NormalizedFloat(n.value, n.min, n.max), n.expected)
        << n.value << " in " << n.min << ".." << n.max;
  struct Layer {
    int mask, index;
  } layers[] = {{1, 0}, {256, 8}, {static_cast<int>(1u << 31), 31}, {0, -1}, {3, 2}, {5, 2}};
  // A single bit gives its position, so 256 = 1 << 8 gives 8. The top bit makes the int negative
  // and must still give 31, and an empty mask gives -1.
  for (auto& l : layers) EXPECT_EQ(CustomExtensions::ConvertLayerBitToLayerIndex(l.mask), l.index) << l.mask;
}

TEST(CustomExtensions, TransparencyChangesOnlyTheAlpha) {
  testing_support::EngineFixture f;
  auto* canvas = f.engine().CreateObject("Canvas");
  canvas->AddComponent<eng::Canvas>();
  auto* image = eng::NewUiObject(f.engine(), "Image", canvas)->gameObject().AddComponent<eng::Image>();
  image->color = {0.2f, 0.4f, 0.6f, 1};
  CustomExtensions::SetTransparency(*image, 0.25f);
  EXPECT_EQ(image->color, (eng::Color{0.2f, 0.4f, 0.6f, 0.25f}));
  // The same image seen through its base type: the call has to work on a Graphic as well and must
  // again leave the three colour parts alone.
  eng::Graphic& graphic = *image;
  CustomExtensions::SetTransparency(graphic, 0);
  EXPECT_EQ(image->color, (eng::Color{0.2f, 0.4f, 0.6f, 0}));
}

struct ExplosionTest : ::testing::Test, testing_support::EngineFixture {
  static constexpr float kStep = 0.02f;
  // A weightless unit-mass body at p, pushed from the origin, after one physics step.
  eng::Rigidbody2D* Pushed(Vec2 p, float force, float radius, float uplift, float torque) {
    // The body starts at rest and gravity is turned off below, so its velocity after the step
    // comes from the push alone. For a unit mass that is force x 0.02: a force of 5 gives 0.1.
    eng::Object* o = engine().CreateObject("body");
    o->transform().SetPosition({p.x, p.y, 0});
    o->AddComponent<eng::CircleCollider2D>()->SetRadius(0.25f);
    auto* rb = o->AddComponent<eng::Rigidbody2D>();
    rb->gravityScale = 0;
    Frames(1, kStep);  // the body joins the world
    CustomExtensions::AddExplosionForce2D(*rb, {0, 0}, force, radius, uplift, torque);
    Frames(1, kStep);
    return rb;
  }
};

TEST_F(ExplosionTest, PushesByDistanceLiftsAlwaysAndTurnsByTheAngle) {
  struct Case {
    const char* what;
    Vec2 at;
    float force, radius, uplift, torque;
    Vec2 expectedForce;
    int spin;  // sign of the angular velocity
  };
  // The push is force x (1 - distance / radius): 3 out of 6 gives 5, and 9 out of 6 gives -5. The
  // lift adds force x uplift / radius upward whatever the distance: 10 x 2 / 6 is the 10 / 3 in
  // the third case, and in the last, at distance 6 where the push is 0, 10 x 3 / 6 = 5 is what
  // remains.
  const Case cases[] = {
      {"halfway out: half the force, no turn at 0 degrees", {3, 0}, 10, 6, 0, 1, {5, 0}, 0},
      {"beyond the radius: a pull", {9, 0}, 10, 6, 0, 1, {-5, 0}, 0},
      {"straight above, with lift and a turn of sin(0.9)", {0, 3}, 10, 6, 2, 4, {0, 5 + 10.f / 3}, 1},
      {"lift alone at the centre of a pull", {0, -6}, 10, 6, 3, 0, {0, 5}, 0},
  };
  for (const Case& c : cases) {
    eng::Rigidbody2D* rb = Pushed(c.at, c.force, c.radius, c.uplift, c.torque);
    const Vec2 v = rb->velocity();
    EXPECT_NEAR(v.x, c.expectedForce.x * kStep, 1e-4f) << c.what;
    EXPECT_NEAR(v.y, c.expectedForce.y * kStep, 1e-4f) << c.what;
    const float w = rb->angularVelocity();
    // The two comparisons subtract to 1, -1 or 0, and a speed within 0.001 of zero counts as no
    // turn.
    EXPECT_EQ((w > 1e-3f) - (w < -1e-3f), c.spin) << c.what;
  }
  eng::Log::Clear();
  // The push divides by the radius, so a radius of 0 is refused with an error, and the body must
  // not move at all.
  eng::Rigidbody2D* still = Pushed({1, 1}, 10, 0, 1, 1);
  EXPECT_EQ(still->velocity(), (Vec2{0, 0}));
  EXPECT_TRUE(eng::Log::Contains("needs a radius above 0", eng::LogLevel::Error));
}

TEST(CustomExtensions, ShuffleKeepsTheItemsAndReachesEveryOrderEvenly) {
  std::map<std::vector<int>, int> orders;
  eng::Random::InitState(3);
  // Three items have 6 orders, so about 1000 of the 6000 shuffles should land on each. The margin
  // of 120 is some four times the usual spread, wide enough for chance but not for a biased
  // shuffle.
  for (int i = 0; i < 6000; ++i) {
    std::vector<int> l = {1, 2, 3};
    CustomExtensions::Shuffle(l);
    ++orders[l];
  }
  ASSERT_EQ(orders.size(), 6u);
  for (auto& [order, n] : orders) EXPECT_NEAR(n, 1000, 120);
  std::vector<std::string> words = {"a", "b", "c", "d", "e"}, copy = words;
  CustomExtensions::Shuffle(copy);
  // The original is already in order, so a sorted copy equals it exactly when no item was lost or
  // doubled.
  std::sort(copy.begin(), copy.end());
  EXPECT_EQ(copy, words);
  std::vector<int> none, one = {9};
  CustomExtensions::Shuffle(none);
  CustomExtensions::Shuffle(one);
  EXPECT_EQ(one, std::vector<int>{9});
}

TEST(NumberText, AHugeNumberKeepsEveryDigit) {
  // 10^70 and its sign: 71 digits in fixed notation, more than a short buffer holds.
  for (double v : {1e70, -1e70}) {
    const std::string whole = NumberText::Whole(v), one = NumberText::OneDecimal(v);
    // The minus sign adds one character to either text, and the decimal point with its digit adds
    // two more, hence 71 and 73. Just the leading digits are compared because a double cannot hold
    // 10^70 exactly.
    const size_t sign = v < 0 ? 1 : 0;
    EXPECT_EQ(whole.size(), 71 + sign) << whole;
    EXPECT_EQ(whole.substr(sign, 2), "10") << whole;
    EXPECT_EQ(one.size(), 73 + sign) << one;
    EXPECT_EQ(one.substr(one.size() - 2), ".0") << one;
  }
}

TEST(ValueRangeDistribution, MapsTheCurveIntoTheRangeWithClampedNoise) {
  struct Case {
    const char* what;
    ValueRangeDistribution d;
    float position;
    float lo, hi;  // every result within; equal: exactly that
  } cases[] = {
      {"flat half, no noise", {{10, 20}, eng::AnimationCurve::Constant(0, 1, 0.5f), 0}, 0.3f, 15, 15},
      {"noise larger than the range stays inside",
       {{10, 20}, eng::AnimationCurve::Constant(0, 1, 0.5f), 100},
       0.3f,
       10,
       20},
      {"the curve's start", {{10, 20}, eng::AnimationCurve::Linear(0, 0, 1, 1), 0}, 0, 10, 10},
      {"the curve's middle", {{10, 20}, eng::AnimationCurve::Linear(0, 0, 1, 1), 0}, 0.5f, 15, 15},
      {"past the curve's end", {{10, 20}, eng::AnimationCurve::Linear(0, 0, 1, 1), 0}, 3, 20, 20},
      {"a curve above 1 is held at the maximum", {{10, 20}, eng::AnimationCurve::Constant(0, 1, 2), 0}, 0.5f, 20, 20},
      {"a range given high to low", {{20, 10}, eng::AnimationCurve::Constant(0, 1, 0.25f), 0}, 0.5f, 17.5f, 17.5f},
      {"a negative noise range is a range", {{0, 100}, eng::AnimationCurve::Constant(0, 1, 0.5f), -5}, 0, 45, 55},
  };
  // A result is the range's start plus the curve's value times its width, plus noise, held inside
  // the range. From 20 to 10 at 0.25 that is 20 - 2.5 = 17.5, and 0 to 100 at 0.5 with noise of 5
  // either way gives 45 to 55.
  eng::Random::InitState(11);
  for (auto& c : cases) {
    float seenLo = 1e9f, seenHi = -1e9f;
    for (int i = 0; i < 500; ++i) {
      const float v = c.d.Evaluate(c.position);
      seenLo = std::min(seenLo, v);
      seenHi = std::max(seenHi, v);
    }
    EXPECT_GE(seenLo, c.lo) << c.what;
    EXPECT_LE(seenHi, c.hi) << c.what;
    // The bounds alone would also pass if the noise were missing, so the 500 results must spread
    // over more than half the allowed width.
    if (c.lo != c.hi) {
      EXPECT_GT(seenHi - seenLo, (c.hi - c.lo) * 0.5f) << c.what << ": the noise shows";
    }
  }
}

TEST(ValueRangeDistribution, ReadsFromASettingsAsset) {
  struct Holder {
    ValueRangeDistribution speed;
  } h;
  // The two curve keys use two and four numbers, and both forms are read. The noise range is left
  // out and stays 0, so it is optional, whereas the range with a single number further down makes
  // the read fail.
  auto j = nlohmann::json::parse(R"({"speed": {"valueRange": [1, 3], "valueDistribution": [[0, 0], [1, 1, 1, 1]]}})");
  eng::AssetReader r(j, "test");
  ASSERT_TRUE(r.Field("speed", h.speed));
  EXPECT_FLOAT_EQ(h.speed.Evaluate(1), 3);
  EXPECT_FLOAT_EQ(h.speed.randomRange, 0);
  auto bad = nlohmann::json::parse(R"({"speed": {"valueRange": [1], "valueDistribution": []}})");
  eng::Log::SetEchoToStderr(false);
  eng::AssetReader rb(bad, "test");
  EXPECT_FALSE(rb.Field("speed", h.speed));
  [[maybe_unused]] ExpandableAttribute marker;  // a marker only: nothing to read or run
}

// --- navigation ---

struct NavTest : ::testing::Test, testing_support::EngineFixture {
  // The first four numbers are two corners in x and z, then come the height and the area. The deck
  // therefore covers x 12 to 20 at height 3, which leaves a gap from x 10 to 12 for the cases
  // below.
  NavTest() {
    eng::NavMesh::Clear();
    eng::NavMesh::AddArea({0, 0, 10, 10, 0, 0});   // the floor, area 0
    eng::NavMesh::AddArea({20, 0, 12, 10, 3, 2});  // a raised deck, area 2 (corners given backwards)
  }
  ~NavTest() override { eng::NavMesh::Clear(); }
};

TEST_F(NavTest, SamplingFindsTheNearestWalkablePointWithinReach) {
  struct Case {
    const char* what;
    Vec3 point;
    float maxDistance;
    int mask;
    bool hit;
    Vec3 position;
  } cases[] = {
      {"on the floor", {5, 0, 5}, 1, eng::NavMesh::AllAreas, true, {5, 0, 5}},
      {"above the floor", {5, 2, 5}, 3, eng::NavMesh::AllAreas, true, {5, 0, 5}},
      {"beside the floor, within reach", {-1, 0, 5}, 2, eng::NavMesh::AllAreas, true, {0, 0, 5}},
      {"beside the floor, out of reach", {-3, 0, 5}, 2, eng::NavMesh::AllAreas, false, {-3, 0, 5}},
      {"between the two, the nearer wins", {11.5f, 3, 5}, 5, eng::NavMesh::AllAreas, true, {12, 3, 5}},
      {"the deck left out by the mask", {11.5f, 3, 5}, 5, 1 << 0, true, {10, 0, 5}},
      {"no area in the mask", {5, 0, 5}, 5, 1 << 5, false, {5, 0, 5}},
  };
  // From (11.5, 3, 5) the deck's edge is 0.5 away and the floor's edge about 3.35, so the deck
  // wins; masked out, it leaves the floor, still within 5. On a miss the hit holds the point that
  // was asked for.
  for (auto& c : cases) {
    eng::NavMeshHit hit;
    EXPECT_EQ(eng::NavMesh::SamplePosition(c.point, c.maxDistance, c.mask, hit), c.hit) << c.what;
    EXPECT_EQ(hit.hit, c.hit) << c.what;
    EXPECT_NEAR(Vec3::Distance(hit.position, c.position), 0, 1e-5) << c.what;
  }
}

TEST_F(NavTest, AnApproximateDestinationIsAWalkablePointNearTheTargetAtTheAgentsHeight) {
  auto* agent = engine().CreateObject("Walker")->AddComponent<eng::NavMeshAgent>();
  agent->transform().SetPosition({1, 2, 1});
  eng::Random::InitState(5);
  for (int i = 0; i < 200; ++i) {
    // The target is 0.5 from the floor's edge and the reach is 1, so a picked point can fall past
    // x 10 and must be brought back. The height is the agent's own 2, not the target's 0.
    ASSERT_TRUE(CustomExtensions::SetApproximateDestination(*agent, {9.5f, 0, 5}, eng::NavMesh::AllAreas, 1));
    const Vec3 d = agent->destination();
    EXPECT_FLOAT_EQ(d.y, 2);
    EXPECT_LE(d.x, 10) << "snapped onto the floor";
    EXPECT_LE(std::hypot(d.x - 9.5f, d.z - 5), 1.0001f);
  }
  eng::NavMesh::Clear();
  const Vec3 before = agent->destination();
  EXPECT_FALSE(CustomExtensions::SetApproximateDestination(*agent, {50, 0, 50}, eng::NavMesh::AllAreas, 1));
  EXPECT_EQ(agent->destination(), before) << "nothing walkable nearby: the agent keeps its destination";
}

TEST_F(NavTest, AnAgentWalksStraightToItsDestinationAndStops) {
  auto* agent = engine().CreateObject("Walker")->AddComponent<eng::NavMeshAgent>();
  agent->speed = 2;
  agent->SetDestination({3, 0, 4});
  // The way is 5 long (3, 4, 5), and speed 2 for half a second covers 1, so 4 remain. Four of the
  // next ten frames finish the walk, and the other six must not carry the agent past its goal.
  Frames(1, 0.5f);
  EXPECT_NEAR(agent->remainingDistance(), 4, 1e-4);
  Frames(10, 0.5f);
  EXPECT_NEAR(Vec3::Distance(agent->transform().position(), {3, 0, 4}), 0, 1e-4);
  EXPECT_FALSE(agent->hasDestination());
}

}  // namespace
