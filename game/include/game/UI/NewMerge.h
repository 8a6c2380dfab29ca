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
  bool TakesPresses() const { return takesPresses_; }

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

// Plays its particles whenever the state becomes NewMatch.
class NewMergeConfetti : public eng::Component {
 public:
  eng::Ref<eng::ParticleSystem> ps;
  void Awake() override;
  void OnDestroy() override;
  void GameStateChangeHandle(Orvane::GameState state);
};

}  // namespace ringmerge
