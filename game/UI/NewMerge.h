// The new-merge popup: shows the celebrated value, pays out the pending currency, and returns
// to play when its button is pressed (through an interstitial for 512 and up).
#pragma once
#include "engine/render.h"
#include "engine/ui.h"
#include "framework/UI/TransitionGate.h"
#include "framework/UI/UIScreen.h"

namespace ringmerge {

class NewMerge : public Orvane::UIScreen {
 public:
  static inline int value = 0;  // value exponent of the piece celebrated; written before NewMatch

  eng::MeshRenderer* bg = nullptr;  // the dimming plane; its material alpha is animated
  eng::Text* NewMatch = nullptr;    // the title
  eng::Transform* popUp = nullptr;  // the popup body
  eng::Text* NewMatchAmount = nullptr;
  eng::Text* amount = nullptr;      // the currency paid out
  eng::Button* next = nullptr;

  void Awake() override;
  void Next();
  void OtherAnimation();

 protected:
  void ResetAll() override;
  void Animation() override;

 private:
  void AfterNextShrunk();
  Orvane::TransitionGate closing_;  // from the press of next to the end of the closing sequence
};

// Plays its particles whenever the state becomes NewMatch.
class NewMergeConfetti : public eng::Component {
 public:
  eng::ParticleSystem* ps = nullptr;
  void Awake() override;
  void OnDestroy() override;
  void GameStateChangeHandle(Orvane::GameState state);
};

}  // namespace ringmerge
