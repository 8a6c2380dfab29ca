// The screen switcher: shows exactly the screen bound to the current game state, and starts the
// run loop by writing Menu when the game scene is created.
#pragma once
#include <map>

#include "engine/component.h"
#include "framework/UI/UIScreen.h"

namespace Orvane {

class UIManager : public eng::Component {
 public:
  void Awake() override;
  void OnDestroy() override;
  void HandleGameStateChange(GameState gameState);

  // True while the pointer is over an interface element that receives ray casts.
  static bool IsPointerOverUIObject();

  const std::map<GameState, eng::Ref<UIScreen>>& screens() const { return screens_; }

 private:
  std::map<GameState, eng::Ref<UIScreen>> screens_;
  bool subscribed_ = false;
};

}  // namespace Orvane
