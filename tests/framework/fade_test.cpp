// Full-screen fades: one transition at a time, the canvas on only while needed, every preset
// reporting once after its animation, and presets that cannot report keeping the manager shut.
#include <gtest/gtest.h>

#include <vector>

#include "engine/resources.h"
#include "engine/ui.h"
#include "framework/OrvaneCore.h"
#include "framework/OrvaneTemplates.h"
#include "framework/Systems/FadeGameSystem/FadeGameManager.h"
#include "framework/Systems/FadeGameSystem/FadePresetPaths.h"
#include "support/test_support.h"

using namespace Orvane;

namespace {

// For example, 0.5 s is 32 frames, 0.75 s is 48 and 1.125 s is 72.
constexpr float kDt = 1.f / 64;  // exact binary steps: durations land on frame boundaries

// The fixture prepares what a launch needs, the templates and the holder, but leaves
// FadeGameManager::Initialize to each test, because the first one checks what happens before it.
struct FadeTest : ::testing::Test, testing_support::EngineFixture {
  std::vector<FadeType> reported;
  std::vector<float> reportedAt;

  FadeTest() {
    RegisterFrameworkTemplates();
    OrvaneCore::CreateManagersBehavioursHolder();
    // The handler is filed under this fixture and a null second key, and the destructor has to
    // pass the same pair to find it again.
    FadeGameManager::OnFadeComplete.AddTagged<FadeTest>(this, nullptr, [this](FadeType t) {
      reported.push_back(t);
      reportedAt.push_back(elapsed);
    });
  }
  // OnFadeComplete outlives the fixture while the handler captures this, so a handler left behind
  // would write into a destroyed object on the next report.
  ~FadeTest() override { FadeGameManager::OnFadeComplete.RemoveTagged<FadeTest>(this, nullptr); }

  static const eng::Prefab& Preset(const char* path) { return *eng::Resources::LoadTemplate(path); }
  // Behaviour() is null until FadeGameManager::Initialize has run, so Canvas() may be used only
  // after it.
  eng::Object& Canvas() { return FadeGameManager::Behaviour()->gameObject(); }
  // Steps frames until s more seconds have passed, keeping the clock the reports are read against.
  void Run(float s) {
    // The small margin keeps rounding from adding a frame. Run(2) takes 128 frames and Run(kDt)
    // exactly one, while a time between two frames is rounded up.
    for (float t = 0; t < s - 1e-6f; t += kDt) {
      Frames(1, kDt);
      // The clock moves after the frame, so a report made during a frame is stamped with the time
      // at which that frame began, one step before its end.
      elapsed += kDt;
    }
  }
  float elapsed = 0;
};

TEST_F(FadeTest, TheCanvasIsMadeOffUnderTheHolderAndRequestsBeforeLaunchAreDropped) {
  FadeGameManager::StartGameFade(FadeType::FadeIn, Preset(FadePresetPaths::AlphaFade));
  EXPECT_FALSE(FadeGameManager::CanStartFade());
  EXPECT_EQ(FadeGameManager::Behaviour(), nullptr) << "nothing spawned before the launch";

  FadeGameManager::Initialize();
  ASSERT_NE(FadeGameManager::Behaviour(), nullptr);
  EXPECT_EQ(Canvas().name(), "Fade Game Manager Behaviour");
  EXPECT_EQ(&Canvas().transform().parent()->gameObject(), &OrvaneCore::behavioursHolder()->gameObject());
  // The canvas is off after the launch, which also shows that the earlier request was dropped and
  // not stored for later.
  EXPECT_FALSE(Canvas().activeSelf());
  EXPECT_TRUE(FadeGameManager::CanStartFade());
}

TEST_F(FadeTest, AFadeInCoversAndKeepsTheCanvasUntilAFadeOutTakesItAway) {
  FadeGameManager::Initialize();
  const auto& alpha = Preset(FadePresetPaths::AlphaFade);
  FadeGameManager::StartGameFade(FadeType::FadeIn, alpha);
  FadeGameManager::StartGameFade(FadeType::FadeOut, alpha);  // same frame: dropped
  EXPECT_TRUE(Canvas().activeSelf());
  // The reference does not keep the instance alive; it serves to tell later whether this same
  // cover still exists.
  eng::Ref<eng::Object> cover = FadeGameManager::Behaviour()->FadeObject();
  ASSERT_TRUE(cover);
  // Two seconds is well past the 0.5 s of the alpha fade, so a second report from the dropped
  // request would have had time to arrive.
  Run(2);
  EXPECT_EQ(reported, (std::vector<FadeType>{FadeType::FadeIn})) << "one report, of the accepted request only";
  EXPECT_TRUE(Canvas().activeSelf()) << "covered after a fade in";
  EXPECT_EQ(FadeGameManager::Behaviour()->FadeObject(), cover.get());
  EXPECT_FLOAT_EQ(cover->GetComponentInChildren<eng::Image>()->color.a, 1);

  FadeGameManager::StartGameFade(FadeType::FadeOut, alpha);
  // No frame has run since the request, so the old cover has to be gone by the time StartGameFade
  // returns.
  EXPECT_FALSE(cover) << "the next transition replaces the last instance";
  Run(2);
  EXPECT_EQ(reported, (std::vector<FadeType>{FadeType::FadeIn, FadeType::FadeOut}));
  EXPECT_FALSE(Canvas().activeSelf());
  EXPECT_EQ(FadeGameManager::Behaviour()->FadeObject(), nullptr) << "no instance remains after a fade out";
  EXPECT_TRUE(FadeGameManager::CanStartFade());
}

TEST_F(FadeTest, EachPresetReportsOnceWhenItsAnimationEnds) {
  // Authored: alpha 0.5 s; circle 0.5 s image + 1 s circle; diagonal 0.75 s, the fade out's
  // images starting half a duration late.
  struct Case {
    const char* preset;
    FadeType type;
    float reportsAfter;
  };
  // The diagonal fade out takes 0.375 s of delay plus 0.75 s of movement, 1.125 s in all. The
  // cases share one manager, so their order matters: each fade out starts from the canvas its fade
  // in left covered.
  const Case cases[] = {
      {FadePresetPaths::AlphaFade, FadeType::FadeIn, 0.5f},
      {FadePresetPaths::AlphaFade, FadeType::FadeOut, 0.5f},
      {FadePresetPaths::CircleFade, FadeType::FadeIn, 1.5f},
      {FadePresetPaths::CircleFade, FadeType::FadeOut, 1.5f},
      {FadePresetPaths::DiagonalFade, FadeType::FadeIn, 0.75f},
      {FadePresetPaths::DiagonalFade, FadeType::FadeOut, 1.125f},
  };
  FadeGameManager::Initialize();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.preset) + (c.type == FadeType::FadeIn ? " in" : " out"));
    reported.clear();
    reportedAt.clear();
    const float start = elapsed;
    FadeGameManager::StartGameFade(c.type, Preset(c.preset));
    // A refused request would leave nothing to measure, so the test stops here instead of failing
    // on the checks that follow.
    ASSERT_FALSE(FadeGameManager::CanStartFade());
    // The extra half second gives a second report time to show up, and the comparison below would
    // then find two entries.
    Run(c.reportsAfter + 0.5f);
    ASSERT_EQ(reported, std::vector<FadeType>{c.type});
    // The clock runs on from case to case, so the report is measured from this case's start. Two
    // frames of slack cover the stamp taken at the beginning of a frame and the frame in which the
    // animation starts.
    EXPECT_NEAR(reportedAt[0] - start, c.reportsAfter, 2 * kDt);
    EXPECT_EQ(Canvas().activeSelf(), c.type == FadeType::FadeIn);
  }
}

TEST_F(FadeTest, TheCircleMaskIsOnOnlyWhileTheCircleMoves) {
  FadeGameManager::Initialize();
  FadeGameManager::StartGameFade(FadeType::FadeIn, Preset(FadePresetPaths::CircleFade));
  // The pointer can still be used after the run because a finished fade in keeps its instance.
  auto* mask = FadeGameManager::Behaviour()->FadeObject()->GetComponentInChildren<eng::SoftMask>(true);
  ASSERT_NE(mask, nullptr);
  EXPECT_TRUE(mask->enabled());
  Run(2);
  EXPECT_FALSE(mask->enabled()) << "the whole image covers at the end";
}

TEST_F(FadeTest, APresetThatCannotReportKeepsTheManagerShut) {
  // The template has an image but no component that could announce the end of a fade. The manager
  // opens again on such a report, so it stays busy from here on.
  eng::Resources::RegisterTemplate(
      "Tests/Plain", {"Plain", [](eng::Object& root) { eng::NewUiObject(root.engine(), "Image", &root); }});
  FadeGameManager::Initialize();
  // Clearing the log after the launch ties the error below to the fade request.
  eng::Log::Clear();
  FadeGameManager::StartGameFade(FadeType::FadeIn, *eng::Resources::LoadTemplate("Tests/Plain"));
  EXPECT_TRUE(eng::Log::Contains("carries no FadeBase", eng::LogLevel::Error));
  Run(3);
  EXPECT_FALSE(FadeGameManager::CanStartFade());
  EXPECT_TRUE(reported.empty());
  // Even a working preset is refused now, since the manager is still waiting for the plain one.
  FadeGameManager::StartGameFade(FadeType::FadeOut, Preset(FadePresetPaths::AlphaFade));
  Run(1);
  EXPECT_TRUE(reported.empty()) << "later requests stay out";
}

TEST_F(FadeTest, ACoveredCanvasSurvivesASceneLoad) {
  FadeGameManager::Initialize();
  FadeGameManager::StartGameFade(FadeType::FadeIn, Preset(FadePresetPaths::AlphaFade));
  Run(1);
  engine().LoadScene(0);
  // One frame is enough, because a requested scene load is carried out at the end of the frame.
  Run(kDt);
  ASSERT_NE(FadeGameManager::Behaviour(), nullptr);
  EXPECT_NE(FadeGameManager::Behaviour()->FadeObject(), nullptr);
  // Surviving is not enough: the manager must also still accept a request, run it and switch the
  // kept canvas off.
  FadeGameManager::StartGameFade(FadeType::FadeOut, Preset(FadePresetPaths::AlphaFade));
  Run(1);
  EXPECT_FALSE(Canvas().activeSelf());
}

}  // namespace
