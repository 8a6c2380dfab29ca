// The menu screen: best score, the colour-pack shop panel, and the play button that starts or
// resumes a run.
#pragma once
#include "engine/routine.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "framework/UI/TransitionGate.h"
#include "framework/UI/UIScreen.h"

namespace ringmerge {

class MainMenu : public Orvane::UIScreen {
 public:
  eng::Ref<eng::Button> play;
  eng::Ref<eng::Button> openShop;
  eng::Ref<eng::Button> closeShop;
  eng::Ref<eng::Button> settings;  // no behaviour of its own
  eng::Ref<eng::RectTransform> shop;
  eng::Ref<eng::Text> bestScore;
  eng::Vec2 startShopPosition;  // the panel's hidden anchored position
  eng::Tween tween;             // the play button's press

  void Awake() override;
  void Start() override;
  void OpenShop();
  void CloseShop();
  void LevelStart();
  void PlayPressed();

  // Asked by the failed screen's retry before it reloads the scene: the menu of the next load
  // starts the next run by itself, through the play button's steps, once the opening fade has
  // uncovered the board. Used once; forgotten with the framework context.
  static void StartNextRunOnLoad();

 protected:
  void ResetAll() override {}
  void Animation() override;

 private:
  void StartRun();
  eng::Routine StartWhenUncovered();
  void SlideShop(eng::Vec2 to);
  Orvane::TransitionGate starting_;  // the play press until the run has started
  Orvane::TransitionGate sliding_;   // the shop panel sliding in or out
};

}  // namespace ringmerge
