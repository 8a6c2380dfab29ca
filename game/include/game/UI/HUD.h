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
  eng::Ref<eng::RectTransform> vibro;
  eng::Ref<eng::Button> settings;
  eng::Ref<eng::Button> home;
  eng::Ref<eng::Text> score;
  eng::Ref<eng::Image> settingsUp;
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

 private:
  eng::ScopedConnections connections_;  // disconnected with this component
};

// A label showing the current level number; it follows every change of the level (a new run
// raises it right after the play screen has appeared).
class Level : public eng::Component {
 public:
  eng::Ref<eng::Text> level;
  void Awake() override;
  void OnUpdateLevel();

 private:
  eng::ScopedConnections connections_;  // disconnected with this component
};

// The vibration toggle with its crossed-out icon.
class VibrationButton : public eng::Component {
 public:
  eng::Ref<eng::Image> turnedOffVibrationIcon;
  void Awake() override;
  void OnEnable() override { HandleVibrationStateChange(true); }
  void HandleVibrationStateChange(bool immediately);

 private:
  void Toggle();
};

}  // namespace ringmerge
