/*
 * Tracks the running and best scores in shared state, loads them at start-up and writes them back
 * when asked, on going offline or on a reset.
 */
#include "game/Managers/ScoreManager.h"

#include <algorithm>

#include "framework/Systems/OfflineSystem/OfflineManager.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/Utilities/Saturating.h"
#include "game/Managers/SaveKeys.h"

namespace ringmerge {

void ScoreManager::Initialize() {
  S().bestScore = Orvane::SaveManager::Load(SaveKeys::BestScore, 0);
  // With no flag saved this counts as a new game, so a leftover score is not picked up.
  if (!Orvane::SaveManager::Load(SaveKeys::NewGame, true))
    S().currentScore = Orvane::SaveManager::Load(SaveKeys::Score, 0);
  SubscribeOnOffline();
}

void ScoreManager::SetCurrentScore(int points) {
  // Adds the points rather than replacing the score; near the int limit the sum stops there
  // instead of wrapping.
  S().currentScore = Orvane::SaturatingAdd(S().currentScore, points);
  if (S().bestScore < S().currentScore) S().bestScore = S().currentScore;
  if (!OnScoreChange.Empty()) OnScoreChange.Raise();
}

void ScoreManager::SaveGame() { Orvane::SaveManager::Save(SaveKeys::Score, S().currentScore); }
void ScoreManager::SubscribeOnOffline() { Orvane::OfflineManager::OnGoToOffline.Add(&SaveGame); }

void ScoreManager::ResetCurrentScore() {
  S().currentScore = 0;
  Orvane::SaveManager::Save(SaveKeys::Score, 0);
}

void ScoreManager::SaveBestScore() {
  Orvane::SaveManager::Save(SaveKeys::BestScore, std::max(S().bestScore, S().currentScore));
}

}  // namespace ringmerge
