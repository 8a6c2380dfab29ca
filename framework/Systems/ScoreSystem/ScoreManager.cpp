/*
 * Tracks score and highscore and raises events as the score changes. SetScore changes memory only;
 * Save and Reset write to the store.
 */
#include "framework/Systems/ScoreSystem/ScoreManager.h"

#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/Utilities/Constants/OrvaneSaveKeys.h"

namespace Orvane::ScoreSystem {

void ScoreManager::Initialize() {
  SetScore(SaveManager::Load(OrvaneSaveKeys::Score, 0));
  highscore = SaveManager::Load(OrvaneSaveKeys::Highscore, 0);
}

void ScoreManager::SetScore(int value) {
  const int old = score;
  if (value == old) return;
  score = value;
  // With a step of 10 and the mark at 0, a score of 5 only moves the mark to 10; a score of 12
  // then raises the event with 10 and moves it to 20.
  if (customScoreStep >= 1 && nextCustomScore < static_cast<float>(score)) {
    if (nextCustomScore > 0) OnCustomScoreBeat.Raise(nextCustomScore);
    nextCustomScore += static_cast<float>(customScoreStep);
  }
  // Needs an earlier highscore of at least 1, and the flag keeps further points from raising the
  // event again.
  if (score > highscore && !wasHighscoreBeaten && highscore >= 1) {
    wasHighscoreBeaten = true;
    OnHighscoreBeat.Raise(score);
  }
  OnScoreChange.Raise(score, value - old);
}

void ScoreManager::Save() { SaveManager::Save(OrvaneSaveKeys::Score, score); }

void ScoreManager::Reset() {
  if (score > highscore) {
    highscore = score;
    SaveManager::Save(OrvaneSaveKeys::Highscore, highscore);
  }
  score = 0;
  SaveManager::Delete(OrvaneSaveKeys::Score);
}

void ScoreManager::ResetCustomScore() { nextCustomScore = 0; }

}  // namespace Orvane::ScoreSystem
