/*
 * Tracks the player's points and place on a ladder of ranks. New points go through
 * SetCurrentRankPoints, which saves them and climbs as many ranks as they pay for, raising
 * OnRankUp for each. Points and index are saved as they change, and Initialize brings the stored
 * index into the ladder's range.
 */
#include "framework/Systems/RankingSystem/RankingManager.h"

#include <algorithm>

#include "engine/log.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/Utilities/Constants/OrvaneResourcesPaths.h"
#include "framework/Utilities/Constants/OrvaneSaveKeys.h"

namespace Orvane {

void RankingManager::Initialize() {
  S().ranks = eng::Resources::LoadAll<RankSettings>(OrvaneResourcesPaths::Ranks);
  if (S().ranks.empty()) eng::Log::Error("Ranking System has no rank assets; the ladder is empty");
  SetCurrentRankPoints(SaveManager::Load(OrvaneSaveKeys::CurrentRankPoints, 0));
  int stored = SaveManager::Load(OrvaneSaveKeys::CurrentRankIndex, 0);
  // An empty ladder gives 0 rather than -1, which keeps the clamp's bounds in order.
  const int last = std::max(RanksCount() - 1, 0);
  if (stored < 0 || stored > last) {
    eng::Log::Error("Ranking System: the stored rank index " + std::to_string(stored) + " is outside the ladder of " +
                    std::to_string(RanksCount()) + " ranks; using rank index " +
                    std::to_string(std::clamp(stored, 0, last)));
    stored = std::clamp(stored, 0, last);
  }
  SetCurrentRankIndex(stored);
  S().currentRankSettings = S().ranks.empty() ? nullptr : S().ranks[S().currentRankIndex];
}

bool RankingManager::IsRankIncrement() {
  // Stops at the last rank. With no ranks the right side is -1, so the empty list is not indexed
  // below.
  if (S().currentRankIndex >= RanksCount() - 1) return false;
  return S().currentRankPoints >= S().ranks[S().currentRankIndex]->TargetPoints();
}

void RankingManager::SetCurrentRankIndex(int index) {
  S().currentRankIndex = index;
  SaveManager::Save(OrvaneSaveKeys::CurrentRankIndex, S().currentRankIndex);
}

void RankingManager::SetCurrentRankPoints(int value) {
  // Points never go down. An equal value passes, skips the save and still checks for a climb.
  if (value < S().currentRankPoints) return;
  if (value != S().currentRankPoints) SaveManager::Save(OrvaneSaveKeys::CurrentRankPoints, value);
  S().currentRankPoints = value;
  // Targets are totals and are not subtracted: with targets 100 and 300 on a longer ladder, 350
  // points climb from rank 0 to rank 2 in one call.
  while (IsRankIncrement()) {
    SetCurrentRankIndex(S().currentRankIndex + 1);
    S().currentRankSettings = S().ranks[S().currentRankIndex];
    // Raised after index and settings are updated, so listeners see the new rank.
    OnRankUp.Raise(*S().currentRankSettings);
  }
}

float RankingManager::RanksTotalCompletionRate() {
  if (S().ranks.empty()) return 0;
  return static_cast<float>(S().currentRankIndex) / static_cast<float>(RanksCount());
}

float RankingManager::CurrentRankCompletionRate() {
  if (S().ranks.empty() || CurrentRankIsLastRank()) return 1;
  const float target = static_cast<float>(S().ranks[S().currentRankIndex]->TargetPoints());
  // A rank starts where the one before it ended; the first starts at 0.
  const float from =
      S().currentRankIndex == 0 ? 0.f : static_cast<float>(S().ranks[S().currentRankIndex - 1]->TargetPoints());
  if (target - from <= 0) return 1;  // a rank without a span of points is complete
  // With targets 100 and 300, 150 points on rank 1 give (150 - 100) / (300 - 100) = 0.25.
  return (static_cast<float>(S().currentRankPoints) - from) / (target - from);
}

const RankSettings* RankingManager::GetRankSettingsByIndex(int index) {
  if (S().ranks.empty()) return nullptr;
  // An index past either end gives the nearest rank.
  return S().ranks[std::clamp(index, 0, RanksCount() - 1)].get();
}

}  // namespace Orvane
