/*
 * Tracks the player's points and climbs a ladder of rank assets as they grow. Points, index and
 * current rank settings move together: SetCurrentRankPoints saves the points, then advances one
 * rank at a time, saving each index and raising OnRankUp.
 */
#include "framework/Systems/RankingSystem/RankingManager.h"

#include <algorithm>

#include "engine/log.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/Utilities/Constants/OrvaneResourcesPaths.h"
#include "framework/Utilities/Constants/OrvaneSaveKeys.h"

namespace Orvane {

void RankingManager::Initialize() {
  ranks = eng::Resources::LoadAll<RankSettings>(OrvaneResourcesPaths::Ranks);
  if (ranks.empty()) eng::Log::Error("Ranking System has no rank assets; the ladder is empty");
  // Restoring the points can advance the rank and save a new index, which the load below then
  // picks up.
  SetCurrentRankPoints(SaveManager::Load(OrvaneSaveKeys::CurrentRankPoints, 0));
  int stored = SaveManager::Load(OrvaneSaveKeys::CurrentRankIndex, 0);
  // The floor of 0 keeps the clamp range valid for an empty ladder. With five ranks, a stored 7
  // becomes 4.
  const int last = std::max(RanksCount() - 1, 0);
  if (stored < 0 || stored > last) {
    eng::Log::Error("Ranking System: the stored rank index " + std::to_string(stored) + " is outside the ladder of " +
                    std::to_string(RanksCount()) + " ranks; using rank index " + std::to_string(std::clamp(stored, 0, last)));
    stored = std::clamp(stored, 0, last);
  }
  SetCurrentRankIndex(stored);
  currentRankSettings = ranks.empty() ? nullptr : ranks[currentRankIndex];
}

bool RankingManager::IsRankIncrement() {
  // The last rank has nowhere to go. An empty ladder also stops here, since 0 >= -1, before the
  // list is indexed.
  if (currentRankIndex >= RanksCount() - 1) return false;
  return currentRankPoints >= ranks[currentRankIndex]->TargetPoints();
}

void RankingManager::SetCurrentRankIndex(int index) {
  currentRankIndex = index;
  SaveManager::Save(OrvaneSaveKeys::CurrentRankIndex, currentRankIndex);
}

void RankingManager::SetCurrentRankPoints(int value) {
  // Points never go down; a lower value is ignored.
  if (value < currentRankPoints) return;
  if (value != currentRankPoints) SaveManager::Save(OrvaneSaveKeys::CurrentRankPoints, value);
  currentRankPoints = value;
  // One large gain can pass several ranks. With targets 10, 30 and 60, going from 0 to 35 passes
  // the first two and stops at index 2, raising OnRankUp twice.
  while (IsRankIncrement()) {
    SetCurrentRankIndex(currentRankIndex + 1);
    currentRankSettings = ranks[currentRankIndex];
    OnRankUp.Raise(*currentRankSettings);
  }
}

float RankingManager::RanksTotalCompletionRate() {
  if (ranks.empty()) return 0;
  // Counts the ranks already passed: index 1 of 4 gives 0.25.
  return static_cast<float>(currentRankIndex) / static_cast<float>(RanksCount());
}

float RankingManager::CurrentRankCompletionRate() {
  if (ranks.empty() || CurrentRankIsLastRank()) return 1;
  const float target = static_cast<float>(ranks[currentRankIndex]->TargetPoints());
  // Targets are running totals, so a rank starts at the previous target. Between 10 and 30, 15
  // points give 5 / 20 = 0.25.
  const float from = currentRankIndex == 0 ? 0.f : static_cast<float>(ranks[currentRankIndex - 1]->TargetPoints());
  if (target - from <= 0) return 1;  // a rank without a span of points is complete
  return (static_cast<float>(currentRankPoints) - from) / (target - from);
}

const RankSettings* RankingManager::GetRankSettingsByIndex(int index) {
  if (ranks.empty()) return nullptr;
  return ranks[std::clamp(index, 0, RanksCount() - 1)].get();
}

}  // namespace Orvane
