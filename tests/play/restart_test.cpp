// Starting the framework a second time in one process: the second run sees none of the first.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "framework/OrvaneCore.h"
#include "framework/Platform/PlatformServices.h"
#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"
#include "framework/Systems/DebugSystem/DebugConsole.h"
#include "framework/Systems/GameStateSystem/GameStateManager.h"
#include "framework/Systems/OfflineSystem/OfflineManager.h"
#include "framework/Systems/ScoreSystem/ScoreManager.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/ScoreManager.h"
#include "game/Notices/Notices.h"
#include "play/game_fixture.h"

using namespace ringmerge;
using Orvane::GameState;
using Orvane::GameStateManager;

namespace {

int strayCalls = 0;
void StrayHandler(GameState) { ++strayCalls; }
void StrayPackHandler() { ++strayCalls; }
void StraySliceHandler(bool) { ++strayCalls; }

// The statics the pieces and the screens meet through, and the game's own, as one text.
std::string GameStatics() {
  std::ostringstream out;
  out << "pending " << notices::CurrencyAnimation::lastShownValue << ", celebrated " << notices::NewMerge::value
      << ", new game " << notices::SliceStateSaver::newGame << ", cylinder " << (Cylinder::cylinder ? "set" : "none")
      << ", cylinder time " << Cylinder::time << ", pack handlers " << notices::ButtonElement::OnClickAction.Count()
      << ", board handlers " << notices::SlicesSpawner::OnInstantiateSlice.Count() << "/"
      << notices::SlicesSpawner::OnRecalculateSlices.Count() << "/" << notices::SlicesSpawner::OnDestroySlices.Count();
  return out.str();
}

// What a launch leaves behind, as one readable text: balances, states, the behaviours under the
// holder in the order the launch created them, and how many handlers each notice holds.
std::string LaunchPicture() {
  std::ostringstream out;
  out << "balance " << Orvane::GameCurrencyManager::CurrencyAmount() << ", session "
      << Orvane::GameCurrencyManager::SessionCurrencyAmount() << ", state "
      << Orvane::GameStateName(GameStateManager::CurrentState()) << ", level " << LevelManager::CurrentLevel()
      << ", score " << ScoreManager::CurrentScore() << ", framework score "
      << Orvane::ScoreSystem::ScoreManager::Score() << "\n";
  out << "behaviours:";
  if (auto* holder = Orvane::OrvaneCore::behavioursHolder())
    for (auto* child : holder->gameObject().children()) out << " [" << child->name() << "]";
  out << "\nhandlers: state " << GameStateManager::OnGameStateChange.Count() << ", offline "
      << Orvane::OfflineManager::OnGoToOffline.Count() << ", online "
      << Orvane::OfflineManager::OnReturnToOnline.Count() << ", currency "
      << Orvane::GameCurrencyManager::OnGameCurrencyChange.Count() << ", level " << LevelManager::OnLevelChange.Count()
      << ", score " << ScoreManager::OnScoreChange.Count() << ", spawner " << SlicesSpawner::OnInstantiateSlice.Count()
      << "/" << SlicesSpawner::OnRecalculateSlices.Count() << "/" << SlicesSpawner::OnDestroySlices.Count() << "\n";
  out << "console actions " << Orvane::DebugConsole::ActionLabels().size() << ", variables "
      << Orvane::DebugConsole::VariableNames().size();
  if (auto* analytics = Orvane::Platform::SimulatedAnalytics())
    out << ", analytics calls " << analytics->Calls().size();
  return out.str();
}

}  // namespace

TEST(Restart, ASecondLaunchInTheSameProcessStartsFromNothingTheFirstLeft) {
  std::string first;
  {
    testing_support::GameFixture g;
    g.Boot();
    g.Frames(2);
    first = LaunchPicture();
    // Play a little and leave traces everywhere: a run, earnings, a level, a stray handler
    // bound to a free function (it never goes by itself).
    g.StartPlay();
    for (int i = 0; i < 3; ++i) {
      g.Tap();
      g.Settle();
    }
    LevelManager::IncreaceLevel();
    Orvane::GameCurrencyManager::SetCurrencyAmount(Orvane::GameCurrencyManager::CurrencyAmount() + 250);
    GameStateManager::OnGameStateChange.Add(&StrayHandler);
    g.engine().SendApplicationPause(true);
    ASSERT_NE(LaunchPicture(), first) << "the play must have changed what the picture shows";
  }
  testing_support::GameFixture again;  // a fresh data folder: nothing to restore from the store
  again.Boot();
  again.Frames(2);
  EXPECT_EQ(LaunchPicture(), first);
  strayCalls = 0;
  GameStateManager::SetCurrentState(GameState::Game);
  EXPECT_EQ(strayCalls, 0) << "a handler of the first run was called in the second";
}

TEST(Restart, TheNoticesAndTheGameStaticsAreFreshAfterTheFrameworkEnds) {
  const std::string created = GameStatics();
  {
    testing_support::GameFixture g;
    g.Boot();
    g.StartPlay();
    for (int i = 0; i < 3; ++i) {
      g.Tap();
      g.Settle();
    }
    g.Seconds(2);
    // What play writes, with handlers bound to free functions that never go by themselves.
    notices::NewMerge::value = 9;
    notices::CurrencyAnimation::lastShownValue += 40;
    notices::ButtonElement::OnClickAction.Add(&StrayPackHandler);
    notices::SlicesSpawner::OnInstantiateSlice.Add(&StraySliceHandler);
    g.ReloadScene();
    g.Frames(2);
    EXPECT_EQ(notices::NewMerge::value, 9) << "a scene reload keeps the notices";
    ASSERT_NE(GameStatics(), created);
  }
  EXPECT_EQ(GameStatics(), created);
  strayCalls = 0;
  notices::ButtonElement::RaiseClickAction();
  notices::SlicesSpawner::RaiseInstantiateSlice(false);
  EXPECT_EQ(strayCalls, 0) << "a handler of the ended run was called";
}
