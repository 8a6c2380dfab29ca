// The play screen: the current score, and a settings button that slides out the vibration
// toggle and the home button.
#pragma once
#include "engine/tween.h"
#include "engine/ui.h"
#include "framework/UI/TransitionGate.h"
#include "framework/UI/UIScreen.h"

namespace ringmerge {

class HUD : public Orvane::UIScreen {
 public:
  eng::RectTransform* vibro = nullptr;
  eng::Button* settings = nullptr;
  eng::Button* home = nullptr;
  eng::Text* score = nullptr;
  eng::Image* settingsUp = nullptr;
  bool isOpen = false;
  eng::Tween tween1, tween2, tween3;
  Orvane::TransitionGate reload_;  // the home button: save, then the scene again

  void Awake() override;
  void OnDestroy() override;
  void UpdateScore();
  void Open();
  void Home();

 protected:
  void ResetAll() override {}
  void Animation() override {}
};

// A label showing the current level number; it follows every change of the level (a new run
// raises it right after the play screen has appeared).
class Level : public eng::Component {
 public:
  eng::Text* level = nullptr;
  void Awake() override;
  void OnDestroy() override;
  void OnUpdateLevel();
};

// The vibration toggle with its crossed-out icon.
class VibrationButton : public eng::Component {
 public:
  eng::Image* turnedOffVibrationIcon = nullptr;
  void Awake() override;
  void OnEnable() override { HandleVibrationStateChange(true); }
  void HandleVibrationStateChange(bool immediately);

 private:
  void Toggle();
};

}  // namespace ringmerge
