// The new-merge popup: shows the celebrated value, pays out the pending currency, and returns
// to play when its button is pressed (through an interstitial for 512 and up).
#pragma once
#include "engine/render.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "framework/UI/TransitionGate.h"
#include "framework/UI/UIScreen.h"
#include "game/Notices/Notices.h"

namespace ringmerge {

class NewMerge : public Orvane::UIScreen, public notices::NewMerge {  // value: the piece celebrated
 public:
  eng::Ref<eng::MeshRenderer> bg;  // the dimming plane; its material alpha is animated
  eng::Ref<eng::Text> NewMatch;    // the title
  eng::Ref<eng::Transform> popUp;  // the popup body
  eng::Ref<eng::Text> NewMatchAmount;
  eng::Ref<eng::Image> valueSlice;  // the celebrated value's slice, in its colour, behind its number
  eng::Ref<eng::Text> amount;       // the currency paid out
  eng::Ref<eng::Button> next;

  // Presses of next count from this long after it has reached its full size: a storm of taps
  // that opened the popup does not close it at once.
  static constexpr float kPressDelay = 0.25f;

  void Awake() override;
  void Next();
  void OtherAnimation();

 protected:
  void ResetAll() override;
  void Animation() override;

 private:
  void AfterNextShrunk();
  Orvane::TransitionGate closing_;  // from the press of next to the end of the closing sequence
  eng::Sequence opening_;
  bool takesPresses_ = false;
};

// The soft currency the popups paid out during the run in progress, which the failed screen
// shows. Kept with the run: stored at the go-offline notice (by a RunPayoutSaver) and read back
// with the next launch's first use.
class RunPayouts {
 public:
  static float Amount();
  static void Add(float paid);
  static void Reset();  // a new run
  static void Save();

 private:
  struct State {
    bool loaded = false;
    float amount = 0;
  };
  static State& S();
};

// Stores the run's payouts with every go-offline notice while its scene lives.
class RunPayoutSaver : public eng::Component {
 public:
  void Awake() override;

 private:
  void Store() { RunPayouts::Save(); }
  eng::ScopedConnections connections_;  // disconnected with this component
};

// Plays its particles whenever the state becomes NewMatch.
class NewMergeConfetti : public eng::Component {
 public:
  eng::Ref<eng::ParticleSystem> ps;
  void Awake() override;
  void GameStateChangeHandle(Orvane::GameState state);

 private:
  eng::ScopedConnections connections_;  // disconnected with this component
};

}  // namespace ringmerge
