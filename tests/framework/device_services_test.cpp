// Device services: the graphics tier walk, the store link, the console's default vocabulary and
// the two debugging overlays.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "framework/OrvaneTemplates.h"
#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"
#include "framework/Systems/DebugSystem/ConsoleDefaultActionsAndVariables.h"
#include "framework/Systems/DebugSystem/DebugConsole.h"
#include "framework/Systems/DebugSystem/DebugConsoleOverlay.h"
#include "framework/Systems/DebugSystem/FrameRateCounter.h"
#include "framework/Systems/GraphicsSystem/GraphicsManager.h"
#include "framework/Systems/PubSubSystem/PubSubManager.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/Systems/StoreReviewSystem/StoreReviewManager.h"
#include "services_fixture.h"

using namespace Orvane;
using Platform::RuntimePlatform;

namespace {

// The device is looked up again on each call instead of being kept, because the tier test calls
// Platform::ResetServices inside its loop and a stored reference would have to outlive that reset.
struct DeviceTest : services_testing::ServicesTest {
  static Platform::SimulatedDevice& Device() { return *Platform::SimulatedDeviceService(); }
};

TEST_F(DeviceTest, GraphicsTierWalkPicksTheHighestThresholdStrictlyBelowTheMemory) {
  // From here on the authored assets are out of the way, so the three tiers written below are the
  // ones the walk has to choose from.
  UsePrivateResources();
  // The scale is a percentage of the screen size set before the launch: 75 turns 1080x2340 into
  // 810x1755, and 50 turns it into 540x1170.
  const int tiers[][4] = {{0, 30, 50, 0}, {2000, 45, 75, 1}, {4000, 60, 100, 2}};  // threshold, fps, scale, quality
  for (auto& t : tiers)
    Asset("Graphics System/Tier " + std::to_string(t[0]), {{"type", "GraphicsQualitySettings"},
                                                           {"memoryTreshold", t[0]},
                                                           {"targetFrameRate", t[1]},
                                                           {"resolutionScale", t[2]},
                                                           {"qualityLevel", t[3]}});
  // The fields after the tier say what the device must show afterwards. When no tier applies they
  // hold what remains without one: the full screen size and quality 2.
  struct Case {
    const char* what;
    RuntimePlatform platform;
    int memory;
    int tier;  // threshold of the applied tier, -1: none
    int fps, width, height, quality;
  };
  // With 3000 MB the thresholds 0 and 2000 lie below the memory and 4000 does not, so 2000 wins.
  // With exactly 2000 MB that tier is no longer strictly below, and the walk falls back to 0. With
  // 0 MB even the threshold 0 fails the test. Off Android no tier is applied although 8000 MB
  // would reach the top one, yet the frame rate still becomes 60.
  const Case cases[] = {
      {"3000 MB", RuntimePlatform::Android, 3000, 2000, 45, 810, 1755, 1},
      {"exactly 2000 MB: strict", RuntimePlatform::Android, 2000, 0, 30, 540, 1170, 0},
      {"8000 MB", RuntimePlatform::Android, 8000, 4000, 60, 1080, 2340, 2},
      {"0 MB: no tier, defaults stay", RuntimePlatform::Android, 0, -1, -1, 1080, 2340, 2},
      {"not Android", RuntimePlatform::LinuxPlayer, 8000, -1, 60, 1080, 2340, 2},
  };
  for (const auto& c : cases) {
    // Each case needs a fresh device: the resolution change count and the scaled screen size of
    // the case before would otherwise carry over. Platform, memory and screen size are then set
    // before Initialize, which picks the tier and scales from them.
    Platform::ResetServices();
    Device().SetPlatform(c.platform);
    Device().SetSystemMemorySize(c.memory);
    Device().SetScreenSize(1080, 2340);
    GraphicsManager::Initialize();
    const auto* tier = GraphicsManager::AppliedTier();
    // No tier is written as -1 because 0 is a real threshold, that of the lowest tier.
    EXPECT_EQ(tier ? tier->MemoryTreshold() : -1, c.tier) << c.what;
    EXPECT_EQ(Device().TargetFrameRate(), c.fps) << c.what;
    EXPECT_EQ(Device().ScreenWidth(), c.width) << c.what;
    EXPECT_EQ(Device().ScreenHeight(), c.height) << c.what;
    EXPECT_EQ(Device().QualityLevel(), c.quality) << c.what;
    // An applied tier sets the resolution exactly once, even at a scale of 100, where the size
    // stays 1080x2340.
    EXPECT_EQ(Device().ResolutionChanges(), tier ? 1 : 0) << c.what;
    if (tier) {
      EXPECT_TRUE(Device().IsFullScreen() && Device().LastQualityChangeWasExpensive()) << c.what;
    }
    EXPECT_EQ(Device().VSyncCount(), 0) << c.what << ": vertical sync is off in every case";
    EXPECT_EQ(Device().SleepTimeout(), Platform::SleepTimeout::NeverSleep) << c.what;
  }
}

TEST_F(DeviceTest, TheStoreLinkIsOpenedOutsideTheGameOnlyWhenLaunchingIsAllowed) {
  StoreReviewManager::Initialize();  // the authored settings
  const std::string link = StoreReviewManager::Settings()->AppStoreLink();
  std::vector<std::string> launched;
  // The launcher only records what it is handed, so the test can tell a link that was requested
  // from one that really left the game.
  Device().SetUrlLauncher([&](const std::string& url) {
    launched.push_back(url);
    return true;
  });
  StoreReviewManager::RequestStoreReviewFromLink();
  // The device lists the link as opened even while launching is off, so this list alone does not
  // prove that a browser was started.
  EXPECT_EQ(Device().OpenedUrls(), std::vector<std::string>{link});
  EXPECT_TRUE(launched.empty()) << "by default a link is only logged";
  EXPECT_TRUE(eng::Log::Contains("Open URL: " + link, eng::LogLevel::Info));

  Device().SetLaunchUrls(true);
  StoreReviewManager::RequestStoreReviewFromLink();
  Device().OpenURL("--help");  // never handed to the launcher, where it would read as an option
  // One entry, although the link was requested twice: the request made while launching was off is
  // not made up for once it is allowed.
  EXPECT_EQ(launched, std::vector<std::string>{link});
  StoreReviewManager::RequestStoreReviewFromPopup();
  EXPECT_EQ(Device().OpenedUrls().size(), 3u);
}

// With private resources there are no store settings to read. Initialize has to get through that,
// and the later request must end in an error in the log instead of opening an empty address.
TEST_F(DeviceTest, WithoutStoreSettingsTheLinkRequestOnlyLogs) {
  UsePrivateResources();
  StoreReviewManager::Initialize();
  StoreReviewManager::RequestStoreReviewFromLink();
  EXPECT_TRUE(Device().OpenedUrls().empty());
  EXPECT_TRUE(eng::Log::Contains("Store Review System has no store link", eng::LogLevel::Error));
}

// A listener is registered as an object plus a member function, so the test needs a component of
// its own to receive the event. It keeps each level in order, which would also reveal an event
// published twice.
struct LevelLog : eng::Component {
  std::vector<int> levels;
  void On(LevelSetEvent e) { levels.push_back(e.Level); }
};

TEST_F(DeviceTest, ConsoleVariablesAddMoneyAgainOnEachChangeAndPublishTheLevel) {
  // The variables write to the currency and publish through the PubSub manager, so both are
  // brought up before the console registers them.
  GameCurrencyManager::Initialize();
  PubSubManager::Initialize();
  ConsoleDefaultActionsAndVariables::Initialize();
  auto* log = engine().CreateObject("log")->AddComponent<LevelLog>();
  PubSubManager::RegisterListener<LevelSetEvent>(log, &LevelLog::On);

  // The comparison includes the order, and this one is not alphabetical.
  EXPECT_EQ(DebugConsole::VariableNames(), (std::vector<std::string>{"Money Amount", "Level"}));
  // The amounts add up: 0 + 100 + 150 = 250. If the variable set the amount, the result would be
  // 150; if it added the change, also 150. Taking 1000 away then stops at 0 instead of going to
  // -750.
  DebugConsole::SetVariable("Money Amount", 100);
  DebugConsole::SetVariable("Money Amount", 150);
  EXPECT_FLOAT_EQ(GameCurrencyManager::CurrencyAmount(), 250) << "the new value is added, not the change";
  DebugConsole::SetVariable("Money Amount", -1000);
  EXPECT_FLOAT_EQ(GameCurrencyManager::CurrencyAmount(), 0) << "the currency's write rules apply";

  // No frame runs between the change and the check, so the event has to reach the listener before
  // SetVariable returns.
  DebugConsole::SetVariable("Level", 7);
  EXPECT_EQ(log->levels, std::vector<int>{7});
}

TEST_F(DeviceTest, ResetGameDeletesEveryKeyAndQuits) {
  ConsoleDefaultActionsAndVariables::Initialize();
  // A float, an int and a vector are stored, so the deletion is shown to cover keys whatever type
  // of value they hold.
  SaveManager::Save("OV_CA", 12.f);
  SaveManager::Save("BestScore", 900);
  SaveManager::Save("Slice", std::vector<int>{1, -1});
  ASSERT_TRUE(DebugConsole::RunAction("Reset Game (Restart Required)"));
  for (const char* key : {"OV_CA", "BestScore", "Slice"}) EXPECT_FALSE(SaveManager::Exists(key)) << key;
  // Quitting is a request the engine records, which lets the test go on and read it.
  EXPECT_TRUE(engine().quitRequested());
}

TEST_F(DeviceTest, TheOverlaysKnowTheConsoleCountFramesOnTheUnscaledClockAndSurviveSceneLoads) {
  RegisterDebugTemplates();
  ASSERT_TRUE(OrvaneCore::CreateDebuggingOverlays());
  auto* console = engine().Find("Debug Console")->GetComponent<DebugConsoleOverlay>();
  auto* counter = engine().Find("Frame Rate Counter")->GetComponent<FrameRateCounter>();
  ASSERT_TRUE(console && counter);

  int runs = 0;
  // The action is added after the overlay was created and still shows up in it, so the overlay
  // cannot be working from a list copied at creation.
  DebugConsole::AddAction("Ping", [&] { ++runs; });
  EXPECT_EQ(console->Actions(), std::vector<std::string>{"Ping"});
  EXPECT_TRUE(console->Run("Ping"));
  EXPECT_EQ(runs, 1);
  engine().input().KeyDown(eng::KeyCode::BackQuote);
  Frames(1);
  EXPECT_TRUE(console->IsOpen());

  // With a time scale of 0 scaled time stands still, and a counter based on it would have nothing
  // to divide by. Sixty frames of 1/30 s give it two real seconds to settle on 30.
  eng::Time::SetTimeScale(0);
  Frames(60, 1.f / 30.f);
  EXPECT_NEAR(counter->FramesPerSecond(), 30.f, 0.01f) << "a frozen game still shows its real rate";

  // An eng::Ref turns false once its object is destroyed. It therefore proves that this very
  // counter lived through the load, where a search by name would also accept a new one.
  eng::Ref<FrameRateCounter> kept(counter);
  engine().LoadScene(0);
  Frames(1);
  EXPECT_TRUE(kept);
  EXPECT_NE(engine().Find("Debug Console"), nullptr);
}

}  // namespace
