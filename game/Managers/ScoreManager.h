// The game's current and best score. Writing CurrentScore adds points.
#pragma once
#include "engine/event.h"
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace ringmerge {

class SliceStateSaver;

class ScoreManager {
 public:
  static void Initialize();
  static inline const Orvane::InvokeOnAppLaunch Launch{Orvane::Deps<SliceStateSaver>()};

  static int BestScore() { return bestScore; }
  static int CurrentScore() { return currentScore; }
  // Adds points (the value is the increment); the in-memory best follows upward.
  static void SetCurrentScore(int points);
  static void SaveGame();            // "Score" = current score
  static void SubscribeOnOffline();  // one more SaveGame on the go-offline notice
  static void ResetCurrentScore();   // 0, saved; no notice
  static void SaveBestScore();       // larger of best and current under "BestScore"

  static inline eng::Event<> OnScoreChange;  // empty until a listener adds itself

 private:
  static inline int bestScore = 0;
  static inline int currentScore = 0;
};

}  // namespace ringmerge
