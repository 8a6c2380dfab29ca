// The screens that end a run: the failed screen (retry through an interstitial) and the
// level-complete screen (counts the score up, next level).
#pragma once
#include "engine/ui.h"
#include "framework/UI/TransitionGate.h"
#include "framework/UI/UIScreen.h"

namespace ringmerge {

class LevelFailed : public Orvane::UIScreen {
 public:
  eng::Ref<eng::Text> lose;
  eng::Ref<eng::Text> tryAgain;
  eng::Ref<eng::Button> retry;
  eng::Ref<eng::Image> back;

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
  eng::Ref<eng::Image> backGround;
  eng::Ref<eng::Text> win;
  eng::Ref<eng::Text> score;
  eng::Ref<eng::Text> scoreAmount;
  eng::Ref<eng::Button> nextLevel;

  void NextLevel();

 protected:
  void ResetAll() override;
  void Animation() override;

 private:
  bool attached_ = false;
  Orvane::TransitionGate reload_;
};

}  // namespace ringmerge
