/*
 * Builds the launch table of the framework: a list with one LaunchEntry for each manager type
 * named in the template arguments. The code only assembles the list and returns it; no manager is
 * touched by name outside those template arguments. The includes exist to supply the manager
 * types, so the header list and the entry list have to grow and shrink together.
 */
#include "framework/OrvaneLaunch.h"

#include "framework/Systems/AdvertisingSystem/AdvertisingManager.h"
#include "framework/Systems/AnalyticsSystem/AnalyticsManager.h"
#include "framework/Systems/AnalyticsSystem/AppMetricaManager.h"
#include "framework/Systems/AnalyticsSystem/AppsFlyerManager.h"
#include "framework/Systems/AnalyticsSystem/FacebookManager.h"
#include "framework/Systems/AudioSystem/AudioManager.h"
#include "framework/Systems/CreativeSystem/CreativeManager.h"
#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"
#include "framework/Systems/DebugSystem/ConsoleDefaultActionsAndVariables.h"
#include "framework/Systems/FadeGameSystem/FadeGameManager.h"
#include "framework/Systems/GraphicsSystem/GraphicsManager.h"
#include "framework/Systems/InputSystem/InputManager.h"
#include "framework/Systems/OfflineSystem/OfflineManager.h"
#include "framework/Systems/PoolingSystem/PoolingManager.h"
#include "framework/Systems/PubSubSystem/PubSubManager.h"
#include "framework/Systems/RankingSystem/RankingManager.h"
#include "framework/Systems/ScoreSystem/ScoreManager.h"
#include "framework/Systems/StoreReviewSystem/StoreReviewManager.h"
#include "framework/Systems/UpgradesSystem/UpgradesManager.h"
#include "framework/Systems/VibrationSystem/VibrationManager.h"

namespace Orvane {

// The vector is returned by value, so a caller can reorder, filter or extend its own list without
// affecting what the next call returns.
std::vector<LaunchInitializer> FrameworkLaunchEntries() {
  // The list keeps the order written here, read row by row: VibrationManager is at index 0 and
  // AdvertisingManager at index 19. Moving an entry changes the order a caller sees.
  return {
      LaunchEntry<VibrationManager>(),   LaunchEntry<UpgradesManager>(),
      LaunchEntry<StoreReviewManager>(), LaunchEntry<ScoreSystem::ScoreManager>(),
      LaunchEntry<RankingManager>(),     LaunchEntry<PubSubManager>(),
      LaunchEntry<PoolingManager>(),     LaunchEntry<OfflineManager>(),
      LaunchEntry<InputManager>(),       LaunchEntry<GraphicsManager>(),
      LaunchEntry<FadeGameManager>(),    LaunchEntry<GameCurrencyManager>(),
      LaunchEntry<CreativeManager>(),    LaunchEntry<ConsoleDefaultActionsAndVariables>(),
      LaunchEntry<AudioManager>(),       LaunchEntry<AnalyticsManager>(),
      LaunchEntry<AppMetricaManager>(),  LaunchEntry<AppsFlyerManager>(),
      LaunchEntry<FacebookManager>(),    LaunchEntry<AdvertisingManager>(),
  };
}

}  // namespace Orvane
