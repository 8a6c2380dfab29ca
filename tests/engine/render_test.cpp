// Render data: blend-shape baking, colour tweens tied to their renderer, particles, trails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/render.h"
#include "support/test_support.h"

namespace {

using namespace eng;

// Takes engine(), Frames() and Seconds() from the fixture base, so a test can create objects and
// step the engine by hand.
class RenderTest : public ::testing::Test, public testing_support::EngineFixture {};

// Compares channel by channel with a tolerance, because tweened and blended colours come out of
// float arithmetic.
void ExpectColor(Color got, Color want) {
  EXPECT_NEAR(got.r, want.r, 1e-4f);
  EXPECT_NEAR(got.g, want.g, 1e-4f);
  EXPECT_NEAR(got.b, want.b, 1e-4f);
  EXPECT_NEAR(got.a, want.a, 1e-4f);
}

// ---------------------------------------------------------------------------------------------
// Skinned meshes
// ---------------------------------------------------------------------------------------------

TEST_F(RenderTest, BakedVerticesFollowTheBlendWeights) {
  auto base = std::make_shared<Mesh>();
  base->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  base->triangles = {0, 1, 2};
  base->colors = {Color::White(), Color::Black(), Color::White()};
  // Deltas are per vertex, so a list needs as many entries as the mesh has vertices. The returned
  // index is the one the renderer's weight calls take.
  ASSERT_EQ(base->AddBlendShape("wide", {{0, 0, 0}, {2, 0, 0}, {0, 0, 0}}), 0);
  ASSERT_EQ(base->AddBlendShape("tall", {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}), 1);
  auto* r = engine().CreateObject("slice")->AddComponent<SkinnedMeshRenderer>();
  r->SetSharedMesh(base);

  struct Case {
    float w0, w1;        // weights asked for
    float kept0, kept1;  // weights held (clamped to 0..100)
    Vec3 v1;             // baked second vertex
  };
  // Each delta is scaled by weight / 100 and added to the base vertex. At 50, 0 the second vertex
  // is 1 + 0.5 * 2 = 2 in x; at 100, 100 it is (1, 0, 0) + (2, 0, 0) + (0, 1, 0) = (3, 1, 0).
  const Case cases[] = {
      {0, 0, 0, 0, {1, 0, 0}},                                         // the base
      {100, 0, 100, 0, {3, 0, 0}},                                     // base + delta
      {50, 0, 50, 0, {2, 0, 0}},     {100, 100, 100, 100, {3, 1, 0}},  // shapes add up
      {150, -10, 100, 0, {3, 0, 0}},
  };
  // One renderer serves all rows and keeps its weights, so both weights are set again each time.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "weights " << c.w0 << ", " << c.w1);
    r->SetBlendShapeWeight(0, c.w0);
    r->SetBlendShapeWeight(1, c.w1);
    EXPECT_EQ(r->GetBlendShapeWeight(0), c.kept0);
    EXPECT_EQ(r->GetBlendShapeWeight(1), c.kept1);
    Mesh out;
    out.vertices = {{9, 9, 9}};  // whatever was there is replaced
    r->BakeMesh(out);
    ASSERT_EQ(out.vertices.size(), 3u);
    EXPECT_EQ(out.vertices[1], c.v1);
    // The first vertex has a zero delta in "wide" and (0, 1, 0) in "tall", so its height shows the
    // second weight alone.
    EXPECT_EQ(out.vertices[0], (Vec3{0, c.kept1 / 100.f, 0}));
    EXPECT_EQ(out.triangles, base->triangles);
    EXPECT_EQ(out.colors, base->colors);
    // The shapes are already folded into the vertices, so the result is a plain mesh without them.
    EXPECT_TRUE(out.blendShapes.empty());
  }
  EXPECT_EQ(base->vertices[1], (Vec3{1, 0, 0})) << "baking leaves the base mesh alone";
}

TEST_F(RenderTest, BadBlendShapeInputIsLoggedAndHarmless) {
  auto base = std::make_shared<Mesh>();
  base->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  // One delta for three vertices is refused as a whole, which leaves the mesh without shapes and
  // makes indices 0 and 3 below out of range.
  EXPECT_EQ(base->AddBlendShape("short", {{1, 0, 0}}), -1);
  EXPECT_TRUE(Log::Contains("has 1 deltas for 3 vertices", LogLevel::Error));

  auto* r = engine().CreateObject("slice")->AddComponent<SkinnedMeshRenderer>();
  r->SetSharedMesh(base);
  r->SetBlendShapeWeight(0, 50);
  EXPECT_EQ(r->GetBlendShapeWeight(3), 0.f);
  // The count covers the whole test: the refused shape, the write to index 0 and the read of index
  // 3.
  EXPECT_EQ(Log::Count(LogLevel::Error), 3u);

  Mesh out;
  r->BakeMesh(out);
  EXPECT_EQ(out.vertices, base->vertices);
  // Without a mesh, baking must empty the target, which still holds the three vertices of the
  // previous bake.
  r->SetSharedMesh(nullptr);
  r->BakeMesh(out);
  EXPECT_TRUE(out.vertices.empty());
}

// ---------------------------------------------------------------------------------------------
// Colour tweens
// ---------------------------------------------------------------------------------------------

TEST_F(RenderTest, ColorTweenReachesItsColour) {
  auto* r = engine().CreateObject("piece")->AddComponent<MeshRenderer>();
  r->material() = Material(Color{1, 0, 0});
  auto tw = tweens::DoColor(*r, Color{0, 0, 1}, 0.5f);
  // Half way through, only the bounds are checked, so the test does not depend on the easing
  // curve.
  Seconds(0.25f);
  EXPECT_GT(r->material().color.b, 0.f);
  EXPECT_LT(r->material().color.b, 1.f);
  // 0.25 + 0.3 = 0.55 s, just past the 0.5 s duration.
  Seconds(0.3f);
  ExpectColor(r->material().color, {0, 0, 1});
  EXPECT_FALSE(tw.IsActive());
}

// The parameter picks what is destroyed: true for the whole object, false for the renderer
// component with its object left alive.
class ColorTweenDeathTest : public RenderTest, public ::testing::WithParamInterface<bool> {};

// The material's memory goes with its renderer: the tween must stop writing before that.
TEST_P(ColorTweenDeathTest, ColorTweenDiesWithItsRenderer) {
  const bool wholeObject = GetParam();
  Object* o = engine().CreateObject("piece");
  auto* r = o->AddComponent<SkinnedMeshRenderer>();
  bool completed = false;
  auto tw = tweens::DoColor(*r, Color{0, 1, 0}, 1.f).OnComplete([&] { completed = true; });
  Seconds(0.2f);
  if (wholeObject) Destroy(o);
  else Destroy(r);
  // 0.2 + 1.5 = 1.7 s is well past the 1 s duration, so a tween that survived would have completed
  // and set the flag.
  Seconds(1.5f);
  EXPECT_FALSE(tw.IsActive());
  EXPECT_FALSE(completed);
  EXPECT_EQ(tweens::ActiveCount(), 0u);
}

// The lambda turns the bool into a readable suffix for the test name.
INSTANTIATE_TEST_SUITE_P(Targets, ColorTweenDeathTest, ::testing::Values(true, false),
                         [](const auto& c) { return std::string(c.param ? "Object" : "RendererOnly"); });

// ---------------------------------------------------------------------------------------------
// Particles and trails
// ---------------------------------------------------------------------------------------------

TEST_F(RenderTest, BurstPlaysChildrenAndEndsWhenItsParticlesDie) {
  Object* slice = engine().CreateObject("slice");
  slice->transform().SetPosition({2, 0, 0});
  auto* ps = slice->AddComponent<ParticleSystem>();
  auto* child = engine().CreateObject("sparks", slice)->AddComponent<ParticleSystem>();
  child->burstCount = 5;
  child->lifetime = 1.f;

  // Playing the parent also starts the system on the child object.
  ps->Play();
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_TRUE(child->isPlaying());
  // The parent keeps its default burst size here; just the child's was changed above.
  EXPECT_EQ(ps->particleCount(), 12u);
  ps->Play();  // already playing: no second burst
  EXPECT_EQ(ps->particleCount(), 12u);

  slice->transform().SetPosition({50, 0, 0});  // particles stay in the world where they were
  Seconds(0.3f);
  for (const Particle& p : ps->particles()) {
    // A particle flies straight out from the emitter's old position at constant speed, so its
    // distance is age * speed. Had the particles followed the object, they would be about 48 units
    // off.
    EXPECT_NEAR(Vec3::Distance(p.position, {2, 0, 0}), p.age * ps->speed, 1e-3f);
  }
  Seconds(0.4f);  // past the parent's 0.6 s lifetime, short of the child's 1 s
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0u);
  EXPECT_TRUE(child->isPlaying());

  // With both flags set, the stop reaches the child and clears its particles at once, though they
  // had about 0.3 s left to live.
  ps->Stop(true, true);
  EXPECT_FALSE(child->isPlaying());
  EXPECT_EQ(child->particleCount(), 0u);
}

TEST_F(RenderTest, GradientBlendsColourAndAlphaKeysApart) {
  Gradient g;
  const Color piece{0.2f, 0.4f, 0.6f};
  // Both colour keys are equal, so only alpha varies: it runs from 1 at time 0 to 0.5 at time 1,
  // which gives 0.75 half way. Unsorted keys must give the same result as sorted ones.
  g.SetKeys({{piece, 1}, {piece, 0}}, {{0.5f, 1}, {1, 0}});  // given out of order
  ExpectColor(g.Evaluate(0), {0.2f, 0.4f, 0.6f, 1});
  ExpectColor(g.Evaluate(0.5f), {0.2f, 0.4f, 0.6f, 0.75f});
  ExpectColor(g.Evaluate(1), {0.2f, 0.4f, 0.6f, 0.5f});
  // Past the last key the value is held, not extrapolated.
  ExpectColor(g.Evaluate(2), {0.2f, 0.4f, 0.6f, 0.5f});
  // A gradient without keys evaluates to white.
  ExpectColor(Gradient{}.Evaluate(0.3f), Color::White());
}

TEST_F(RenderTest, TrailRecordsWhileEmittingAndForgetsOldPoints) {
  Object* o = engine().CreateObject("slice");
  auto* trail = o->AddComponent<TrailRenderer>();
  trail->time = 0.1f;
  for (int i = 0; i < 12; ++i) {
    // The object moves before each frame, so each frame has a new position to record; the last one
    // is x = 11.
    o->transform().SetPosition({i * 1.f, 0, 0});
    Frames(1, 0.02f);
  }
  // Points live 0.1 s: the last five or six frames.
  ASSERT_GE(trail->points().size(), 5u);
  ASSERT_LE(trail->points().size(), 6u);
  EXPECT_EQ(trail->points().back().position, (Vec3{11, 0, 0}));

  Frames(1, 0.02f);  // not moved: nothing new
  EXPECT_EQ(trail->points().back().position, (Vec3{11, 0, 0}));

  // Ten frames of 0.02 s make 0.2 s, twice the trail time. The old points run out, and the jump to
  // x = 20 must add none.
  trail->emitting = false;
  o->transform().SetPosition({20, 0, 0});
  Frames(10, 0.02f);
  EXPECT_TRUE(trail->points().empty());
}

}  // namespace
