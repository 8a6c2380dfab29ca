/*
 * Keeps the running score and the highscore in shared state and announces changes through events.
 * A new score goes through SetScore, which raises the custom score, highscore and score change
 * events in that order. Save stores the running score; the highscore is stored by Reset, which
 * first compares it with the score it is about to clear.
 */
#include "framework/Systems/ScoreSystem/ScoreManager.h"

#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/Utilities/Constants/OrvaneSaveKeys.h"

namespace Orvane::ScoreSystem {

void ScoreManager::Initialize() {
  SetScore(SaveManager::Load(OrvaneSaveKeys::Score, 0));
  S().highscore = SaveManager::Load(OrvaneSaveKeys::Highscore, 0);
}

void ScoreManager::SetScore(int value) {
  const int old = S().score;
  if (value == old) return;
  S().score = value;
  // With the mark at 0 and a step of 100, a score of 5 moves the mark to 100 without an event; a
  // score of 101 then raises the event with 100 and moves the mark to 200.
  if (S().customScoreStep >= 1 && S().nextCustomScore < static_cast<float>(S().score)) {
    if (S().nextCustomScore > 0) OnCustomScoreBeat.Raise(S().nextCustomScore);
    S().nextCustomScore += static_cast<float>(S().customScoreStep);
  }
  if (S().score > S().highscore && !S().wasHighscoreBeaten && S().highscore >= 1) {
    S().wasHighscoreBeaten = true;
    OnHighscoreBeat.Raise(S().score);
  }
  OnScoreChange.Raise(S().score, value - old);
}

void ScoreManager::Save() { SaveManager::Save(OrvaneSaveKeys::Score, S().score); }

void ScoreManager::Reset() {
  if (S().score > S().highscore) {
    S().highscore = S().score;
    SaveManager::Save(OrvaneSaveKeys::Highscore, S().highscore);
  }
  S().score = 0;
  SaveManager::Delete(OrvaneSaveKeys::Score);
}

void ScoreManager::ResetCustomScore() { S().nextCustomScore = 0; }

}  // namespace Orvane::ScoreSystem
