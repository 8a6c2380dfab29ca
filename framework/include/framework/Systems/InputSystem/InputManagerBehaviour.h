// Forwards the engine's per-frame update to the input manager; lives under the managers' holder.
#pragma once
#include "engine/component.h"
#include "engine/event.h"

namespace Orvane {

class InputManagerBehaviour : public eng::Component {
 public:
  // Adds an action to run every frame, after those already registered.
  void RegisterInputManager(void (*action)());
  void Update() override { onUpdate.Raise(); }  // runs the registered actions in order

 private:
  eng::StaticEvent<> onUpdate;  // created holding one do-nothing handler
};

}  // namespace Orvane
