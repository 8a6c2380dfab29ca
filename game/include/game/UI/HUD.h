// The play screen: the current score, and a settings button that slides out the sound switch,
// the vibration switch (where the device vibrates) and the home button.
#pragma once
#include "engine/tween.h"
#include "engine/ui.h"
#include "framework/UI/TransitionGate.h"
#include "framework/UI/UIScreen.h"

namespace ringmerge {

class HUD : public Orvane::UIScreen {
 public:
  eng::Ref<eng::RectTransform> vibro;  // null where the device cannot vibrate
  eng::Ref<eng::RectTransform> sound;  // slides as the vibration switch does
  eng::Ref<eng::Button> settings;
  eng::Ref<eng::Button> home;
  eng::Ref<eng::Text> score;
  eng::Ref<eng::Image> settingsUp;
  bool isOpen = false;
  eng::Tween tween1, tween2, tween3, tween4;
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
  void SaveBeforeReload();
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

// The sound switch (the mute switch, which M also toggles) with its crossed-out icon, which
// follows every write of the switch.
class SoundButton : public eng::Component {
 public:
  eng::Ref<eng::Image> mutedIcon;
  void Awake() override;
  void OnEnable() override { ShowState(true); }
  void ShowState(bool immediately);

 private:
  void Toggle();
  void Changed() { ShowState(false); }
  eng::Tween tween_;
  eng::ScopedConnections connections_;  // disconnected with this component
};

// How to play, over the bottom of the play screen on the very first run of a new player: shown
// once (remembered at once), never to a store that has started a run, and it takes no presses.
class FirstRunHint : public eng::Component {
 public:
  static constexpr float kShown = 7.f;  // seconds on screen before it fades

  eng::Ref<eng::CanvasGroup> group;
  bool due = false;  // set as the scene loads, before any run of it has started

  // The store as the scene loads: never shown, and no run ever started.
  static bool DueAtLoad();
  void OnEnable() override;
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
