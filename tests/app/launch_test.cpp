// The launch registry as the program assembles it (the game's entries, then the framework's):
// its order, and the bootstrap's holder and behaviours.
#include <gtest/gtest.h>

#include "app/launch.h"
#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "framework/OrvaneCore.h"
#include "framework/OrvaneLaunch.h"
#include "support/launch_names.h"
#include "support/test_support.h"

using namespace Orvane;

namespace {

using testing_support::LaunchNames;

// Compares the whole list of names, so a missing, extra or moved entry fails. ScoreManager stands
// in it twice, third and seventh, so the names are not unique and neither entry may be dropped as
// a duplicate.
TEST(LaunchOrder, TheSystemsRegistryRunsInItsInvocationOrder) {
  const std::vector<std::string> expected = {"ColorManager",
                                             "PubSubManager",
                                             "ScoreManager",
                                             "VibrationManager",
                                             "UpgradesManager",
                                             "StoreReviewManager",
                                             "ScoreManager",
                                             "RankingManager",
                                             "LevelManager",
                                             "PoolingManager",
                                             "OfflineManager",
                                             "InputManager",
                                             "GraphicsManager",
                                             "FadeGameManager",
                                             "GameCurrencyManager",
                                             "CreativeManager",
                                             "ConsoleDefaultActionsAndVariables",
                                             "AudioManager",
                                             "AnalyticsManager",
                                             "AppMetricaManager",
                                             "AppsFlyerManager",
                                             "FacebookManager",
                                             "AdvertisingManager"};
  EXPECT_EQ(LaunchNames(OrvaneCore::OrderInitializers(ringmerge::app::LaunchRegistry())), expected);
}

TEST(Bootstrap, BuildsTheHolderAndTheBehavioursUnderIt) {
  testing_support::EngineFixture fx;
  eng::KvStore::SetDataDir(fx.dir().string());
  // Templates have to be registered before Initialize: without them it stops before it builds the
  // holder, as the next test shows.
  ringmerge::app::RegisterTemplates();
  OrvaneCore::SetRegistry(ringmerge::app::LaunchRegistry());
  OrvaneCore::Initialize();
  // The holder is looked up by name, so the string must match the one the bootstrap gives its
  // object.
  eng::Object* holder = fx.engine().Find("Systems Managers Behaviours");
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(holder->persistent());
  for (const char* n : {"Pub Sub Manager Behaviour", "Offline Manager Behaviour"})
    EXPECT_NE(holder->Find(n), nullptr) << n;
  // Loads a scene at once, then asks for another and runs a frame. The check after it uses the
  // pointer found before the loads, so the same holder must still be alive with its child, not a
  // rebuilt one.
  fx.engine().LoadSceneNow();
  fx.engine().LoadScene(0);
  fx.Frames(1);
  EXPECT_NE(holder->Find("Pub Sub Manager Behaviour"), nullptr) << "the holder survives scene loads";
}

// The registry is set as usual and only the templates are absent, so the missing holder can be put
// down to them.
TEST(Bootstrap, MissingOverlayTemplatesStopItBeforeTheHolder) {
  testing_support::EngineFixture fx;
  OrvaneCore::SetRegistry(ringmerge::app::LaunchRegistry());
  // Templates are held by Resources itself, not by a local object, so those registered earlier in
  // this process are cleared first.
  eng::Resources::ClearTemplates();
  OrvaneCore::Initialize();  // no templates registered
  EXPECT_EQ(fx.engine().Find("Systems Managers Behaviours"), nullptr);
  // The stop must also be reported at error level, not just leave the holder out.
  EXPECT_TRUE(eng::Log::Contains("debugging overlays are missing", eng::LogLevel::Error));
}

}  // namespace
