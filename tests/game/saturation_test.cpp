// Counters loaded at the top of their range stay there when play adds to them.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

#include "engine/kvstore.h"
#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"
#include "game/Managers/LevelManager.h"
#include "game/Managers/ScoreManager.h"
#include "support/test_support.h"

namespace {

using eng::KvStore;

// Starts score, level and currency at the largest value their type holds, adds more and expects no
// change. The store lives in the fixture's own folder and is closed when the test ends.
struct SaturationTest : ::testing::Test, testing_support::EngineFixture {
  SaturationTest() { KvStore::SetDataDir(dir().string()); }
  ~SaturationTest() override { KvStore::CloseDefault(); }
};

TEST_F(SaturationTest, ScoreLevelAndBalanceHoldAtTheTopOfTheirRange) {
  auto& store = KvStore::Default();
  // Stored before the managers' Initialize calls, which load these values.
  store.SaveInt("Score", INT_MAX);
  store.SaveBool("NewGame", false);
  store.SaveInt("Level", INT_MAX);
  ringmerge::ScoreManager::Initialize();
  // Adds 4 to INT_MAX; a plain int sum would overflow, which is undefined behaviour.
  ringmerge::ScoreManager::SetCurrentScore(4);
  EXPECT_EQ(ringmerge::ScoreManager::CurrentScore(), INT_MAX);
  EXPECT_EQ(ringmerge::ScoreManager::BestScore(), INT_MAX);

  ringmerge::LevelManager::Initialize();
  ringmerge::LevelManager::IncreaceLevel();
  EXPECT_EQ(ringmerge::LevelManager::CurrentLevel(), INT_MAX);
  EXPECT_EQ(store.LoadInt("Level", 0), INT_MAX);

  using Orvane::GameCurrencyManager;
  GameCurrencyManager::Initialize();
  GameCurrencyManager::SetCurrencyAmount(FLT_MAX);
  GameCurrencyManager::SetCurrencyMultiplier(2);
  // Twice FLT_MAX is infinity in float, so the balance has to be capped.
  GameCurrencyManager::SetCurrencyAmount(FLT_MAX);  // a gain, doubled
  EXPECT_EQ(GameCurrencyManager::CurrencyAmount(), FLT_MAX);
  GameCurrencyManager::SetCurrencyAmount(std::numeric_limits<float>::quiet_NaN());
  // A NaN compares unequal even to itself, so this check would fail had it been stored.
  EXPECT_EQ(GameCurrencyManager::CurrencyAmount(), FLT_MAX) << "a balance that is not a number is never taken";
}

}  // namespace
