// The screens that end a run: the failed screen (retry through an interstitial) and the
// level-complete screen (counts the score up, next level).
#pragma once
#include "engine/ui.h"
#include "framework/UI/TransitionGate.h"
#include "framework/UI/UIScreen.h"

namespace ringmerge {

class LevelFailed : public Orvane::UIScreen {
 public:
  eng::Text* lose = nullptr;
  eng::Text* tryAgain = nullptr;
  eng::Button* retry = nullptr;
  eng::Image* back = nullptr;

  void Awake() override;
  void RestartLevel();

 protected:
  void ResetAll() override;
  void Animation() override;

 private:
  Orvane::TransitionGate reload_;  // the retry: an interstitial, then the scene again
};

class LevelComplete : public Orvane::UIScreen {
 public:
  eng::Image* backGround = nullptr;
  eng::Text* win = nullptr;
  eng::Text* score = nullptr;
  eng::Text* scoreAmount = nullptr;
  eng::Button* nextLevel = nullptr;

  void NextLevel();

 protected:
  void ResetAll() override;
  void Animation() override;

 private:
  bool attached_ = false;
  Orvane::TransitionGate reload_;
};

}  // namespace ringmerge
