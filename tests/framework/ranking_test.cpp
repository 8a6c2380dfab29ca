// The rank ladder: climbing, completion rates, persistence, and stored values that do not fit
// the ladder.
#include <gtest/gtest.h>

#include "framework/Systems/RankingSystem/RankingManager.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "services_fixture.h"

using namespace Orvane;

namespace {

// Ranks "First", "Second", "Third" with targets 100, 300, 600.
struct RankingTest : services_testing::ServicesTest {
  std::vector<std::string> rankUps;
  int tag = 0;
  RankingTest() {
    // This comes first, so that the rank assets written next go into the test's own resources.
    UsePrivateResources();
    const std::pair<const char*, int> ranks[] = {{"First", 100}, {"Second", 300}, {"Third", 600}};
    // The index gives the names "0 First", "1 Second" and "2 Third", which sort in the order of
    // the ladder.
    int i = 0;
    for (auto [name, target] : ranks)
      Asset("Ranking System/" + std::to_string(i++) + " " + name,
            {{"type", "RankSettings"}, {"rankName", name}, {"targetPoints", target}});
    // Subscribing before any test calls Initialize means that rank-ups raised during launch are
    // recorded too.
    RankingManager::OnRankUp.AddTagged(&tag, &tag, [this](const RankSettings& r) { rankUps.push_back(r.RankName()); });
  }
};

// 350 points pass the targets 100 and 300, so the notices name the ranks entered, Second and
// Third. The index stops at 2, the end of the ladder.
TEST_F(RankingTest, OneWriteCanPassSeveralRanksEachWithItsNotice) {
  RankingManager::Initialize();
  EXPECT_EQ(RankingManager::CurrentRankSettings()->RankName(), "First");
  EXPECT_EQ(RankingManager::CurrentRankCompletionRate(), 0.f);
  RankingManager::SetCurrentRankPoints(350);
  EXPECT_EQ(rankUps, (std::vector<std::string>{"Second", "Third"}));
  EXPECT_EQ(RankingManager::CurrentRankIndex(), 2);
  EXPECT_EQ(SaveManager::Load("OV_CRI", -1), 2);
  EXPECT_EQ(SaveManager::Load("OV_CRP", -1), 350);
  EXPECT_TRUE(RankingManager::CurrentRankIsLastRank());
  // The last rank counts as complete as soon as it is reached, although 350 is still below its
  // target of 600.
  EXPECT_EQ(RankingManager::CurrentRankCompletionRate(), 1.f);
  RankingManager::SetCurrentRankPoints(5000);
  EXPECT_EQ(RankingManager::CurrentRankIndex(), 2) << "the last rank is never left";
}

TEST_F(RankingTest, CompletionRatesAndClampedLookups) {
  SaveManager::Save("OV_CRP", 200);
  SaveManager::Save("OV_CRI", 1);
  RankingManager::Initialize();
  // The notice is raised although index 1 was already stored.
  EXPECT_EQ(rankUps, std::vector<std::string>{"Second"}) << "launch replays the stored points from the first rank";
  rankUps.clear();
  EXPECT_EQ(RankingManager::CurrentRankSettings()->RankName(), "Second");
  // The rate runs from the previous target to the current one: (200 - 100) / (300 - 100) = 0.5.
  EXPECT_FLOAT_EQ(RankingManager::CurrentRankCompletionRate(), 0.5f);
  EXPECT_FLOAT_EQ(RankingManager::RanksTotalCompletionRate(), 1.f / 3.f);
  // An index below zero gives the first rank and one past the end gives the last.
  EXPECT_EQ(RankingManager::GetRankSettingsByIndex(-1)->RankName(), "First");
  EXPECT_EQ(RankingManager::GetRankSettingsByIndex(9)->RankName(), "Third");

  // Fewer points than held: nothing changes, nothing is saved.
  RankingManager::SetCurrentRankPoints(150);
  EXPECT_EQ(RankingManager::CurrentRankPoints(), 200);
  EXPECT_EQ(SaveManager::Load("OV_CRP", -1), 200);
  EXPECT_TRUE(rankUps.empty());
}

TEST_F(RankingTest, AStoredIndexBeyondTheLadderIsClampedToTheLastRank) {
  SaveManager::Save("OV_CRP", 50);
  SaveManager::Save("OV_CRI", 7);  // assets were removed since it was saved
  RankingManager::Initialize();
  EXPECT_TRUE(eng::Log::Contains("stored rank index 7 is outside the ladder of 3 ranks", eng::LogLevel::Error));
  // The stored 50 points are below even First's target of 100, yet the index stays at the clamped
  // 2. Launch does not lower it to fit the points, and it writes the corrected index back.
  EXPECT_EQ(RankingManager::CurrentRankIndex(), 2);
  EXPECT_EQ(RankingManager::CurrentRankSettings()->RankName(), "Third");
  EXPECT_EQ(SaveManager::Load("OV_CRI", -1), 2);
}

TEST_F(RankingTest, AnEmptyLadderAnswersEveryQueryWithoutFailing) {
  // The constructor has already written the three assets, so they are deleted and the cache is
  // dropped before Initialize looks for them.
  std::filesystem::remove_all(resources / "Ranking System");
  eng::Resources::ClearCache();
  RankingManager::Initialize();
  EXPECT_TRUE(eng::Log::Contains("Ranking System has no rank assets", eng::LogLevel::Error));
  EXPECT_EQ(RankingManager::CurrentRankSettings(), nullptr);
  EXPECT_EQ(RankingManager::GetRankSettingsByIndex(0), nullptr);
  EXPECT_EQ(RankingManager::RanksTotalCompletionRate(), 0.f);
  // With no ranks the current one counts as complete, giving 1, while the total rate is 0. Adding
  // points leaves the index at 0.
  EXPECT_EQ(RankingManager::CurrentRankCompletionRate(), 1.f);
  RankingManager::SetCurrentRankPoints(100);
  EXPECT_EQ(RankingManager::CurrentRankIndex(), 0);
}

}  // namespace
