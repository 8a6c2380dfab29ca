// A full screen bound to one game state; replays its entry animation every time it is shown.
#pragma once
#include "engine/component.h"
#include "framework/Systems/GameStateSystem/GameStateManager.h"

namespace Orvane {

class UIScreen : public eng::Component {
 public:
  GameState state = GameState::None;  // set in the scene
  GameState State() const { return state; }

  // Each activation: back to the state before the animation, then the animation.
  void OnEnable() override {
    ResetAll();
    Animation();
  }

 protected:
  virtual void ResetAll() = 0;
  virtual void Animation() = 0;
};

}  // namespace Orvane
