// The framework's generic score keeper (not the game's own score): a current score with a high
// score, a one-time notice when the high score is beaten, and optional milestones every
// CustomScoreStep points. "OV_S" holds the score (written by Save, removed by Reset), "OV_H"
// the high score (written by Reset).
#pragma once
#include "engine/event.h"
#include "framework/OrvaneContext.h"
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace Orvane::ScoreSystem {
using Orvane::InvokeOnAppLaunch;

class ScoreManager {
 public:
  static void Initialize();  // Score = stored "OV_S" (through SetScore), Highscore = stored "OV_H"
  static inline const InvokeOnAppLaunch Launch{};

  static int Score() { return S().score; }
  // A new score: milestone check (one per write), high-score notice, then OnScoreChange.
  // Writing the current score does nothing at all.
  static void SetScore(int value);
  static int Highscore() { return S().highscore; }
  static int CustomScoreStep() { return S().customScoreStep; }
  static void SetCustomScoreStep(int step) { S().customScoreStep = step; }  // <= 0: no milestones
  static float NextCustomScore() { return S().nextCustomScore; }

  static void Save();              // "OV_S" = score
  static void Reset();             // end of a run: keeps a higher score as high score, score 0, removes "OV_S"
  static void ResetCustomScore();  // milestones start again from 0

  // Each starts with one do-nothing handler.
  static inline FrameworkEvent<float> OnCustomScoreBeat;  // the milestone reached
  static inline FrameworkEvent<int> OnHighscoreBeat;      // the score that beat it (once per process)
  static inline FrameworkEvent<int, int> OnScoreChange;   // (new score, difference to the old one)

 private:
  struct State {
    int score = 0;
    bool wasHighscoreBeaten = false;
    float nextCustomScore = 0;
    int highscore = 0;
    int customScoreStep = 0;
  };
  static State& S() { return OrvaneContext::StateOf<State>(); }
};

}  // namespace Orvane::ScoreSystem
