// The game's current and best score. Writing CurrentScore adds points.
#pragma once
#include "engine/event.h"
#include "framework/OrvaneContext.h"
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace ringmerge {

class SliceStateSaver;

class ScoreManager {
 public:
  static void Initialize();
  static inline const Orvane::InvokeOnAppLaunch Launch{Orvane::Deps<SliceStateSaver>()};

  static int BestScore() { return S().bestScore; }
  static int CurrentScore() { return S().currentScore; }
  // Adds points (the value is the increment); the in-memory best follows upward.
  static void SetCurrentScore(int points);
  static void SaveGame();            // "Score" = current score
  static void SubscribeOnOffline();  // one more SaveGame on the go-offline notice
  static void ResetCurrentScore();   // 0, saved; no notice
  static void SaveBestScore();       // larger of best and current under "BestScore"

  static inline Orvane::ContextNotice<> OnScoreChange;  // empty until a listener adds itself

 private:
  struct State {
    int bestScore = 0;
    int currentScore = 0;
  };
  static State& S() { return Orvane::OrvaneContext::StateOf<State>(); }
};

}  // namespace ringmerge
