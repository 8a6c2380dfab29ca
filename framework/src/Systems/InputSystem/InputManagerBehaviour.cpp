/*
 * Lets a manager hook a plain function into this behaviour's onUpdate event.
 */
#include "framework/Systems/InputSystem/InputManagerBehaviour.h"

namespace Orvane {

void InputManagerBehaviour::RegisterInputManager(void (*action)()) {
  if (action) onUpdate.Add(action);
}

}  // namespace Orvane
