/*
 * Names in one place the classes of the game and of the framework that take part in a launch, and
 * registers the object templates of both. LaunchRegistry builds a new list on each call and keeps
 * nothing between calls. The classes are template arguments fixed at compile time, so a class has
 * to be included here to be listed, and one left out is simply absent from what the caller
 * receives.
 */
#include "app/launch.h"

#include "framework/OrvaneTemplates.h"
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
#include "game/Managers/ColorManager.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/ScoreManager.h"
#include "game/Scene/GameTemplates.h"

namespace ringmerge::app {

// The vector keeps the order written below, so moving a line changes the order the caller sees.
// ringmerge::ScoreManager and Orvane::ScoreSystem::ScoreManager are different classes with an
// entry each, so neither is a duplicate of the other.
std::vector<Orvane::LaunchInitializer> LaunchRegistry() {
  using Orvane::LaunchEntry;
  // The declaration order of the owning classes: game managers first, then the framework's.
  return {
      LaunchEntry<ringmerge::ColorManager>(),
      LaunchEntry<ringmerge::LevelManager>(),
      LaunchEntry<ringmerge::ScoreManager>(),
      LaunchEntry<Orvane::VibrationManager>(),
      LaunchEntry<Orvane::UpgradesManager>(),
      LaunchEntry<Orvane::StoreReviewManager>(),
      LaunchEntry<Orvane::ScoreSystem::ScoreManager>(),
      LaunchEntry<Orvane::RankingManager>(),
      LaunchEntry<Orvane::PubSubManager>(),
      LaunchEntry<Orvane::PoolingManager>(),
      LaunchEntry<Orvane::OfflineManager>(),
      LaunchEntry<Orvane::InputManager>(),
      LaunchEntry<Orvane::GraphicsManager>(),
      LaunchEntry<Orvane::FadeGameManager>(),
      LaunchEntry<Orvane::GameCurrencyManager>(),
      LaunchEntry<Orvane::CreativeManager>(),
      LaunchEntry<Orvane::ConsoleDefaultActionsAndVariables>(),
      LaunchEntry<Orvane::AudioManager>(),
      LaunchEntry<Orvane::AnalyticsManager>(),
      LaunchEntry<Orvane::AppMetricaManager>(),
      LaunchEntry<Orvane::AppsFlyerManager>(),
      LaunchEntry<Orvane::FacebookManager>(),
      LaunchEntry<Orvane::AdvertisingManager>(),
  };
}

// The framework's templates go in first and the game's second, the reverse of the launch list. No
// earlier call is checked for here, so whether a second call is harmless rests with the two
// functions below.
void RegisterTemplates() {
  Orvane::RegisterFrameworkTemplates();
  ringmerge::RegisterGameTemplates();
}

}  // namespace ringmerge::app
