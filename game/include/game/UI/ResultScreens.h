// The screens that end a run: the failed screen (retry through an interstitial) and the
// level-complete screen (counts the score up, next level).
#pragma once
#include "engine/ui.h"
#include "framework/UI/TransitionGate.h"
#include "framework/UI/UIScreen.h"

namespace ringmerge {

class LevelFailed : public Orvane::UIScreen {
 public:
  // How long the board that lost stays in view, its fatal slice and column marked, before the
  // screen shows.
  static constexpr float kBeat = 0.5f;

  eng::Ref<eng::Text> lose;
  eng::Ref<eng::Text> tryAgain;
  eng::Ref<eng::Button> retry;
  eng::Ref<eng::Image> back;
  // The run's figures, taken at the hit (before the score is reset).
  eng::Ref<eng::Transform> figures;  // the group that pops in with the title
  eng::Ref<eng::Text> score;
  eng::Ref<eng::Text> best;
  eng::Ref<eng::Text> newBest;  // shown only when the run beat the stored best
  eng::Ref<eng::Text> coins;    // paid out by the popups of this run
  eng::Ref<eng::Button> home;   // back to the menu, without the interstitial

  void Awake() override;
  void RestartLevel();
  void GoHome();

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
