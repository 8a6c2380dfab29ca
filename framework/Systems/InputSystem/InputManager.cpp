/*
 * Defines the input manager's launch step, whose body is empty.
 */
#include "framework/Systems/InputSystem/InputManager.h"

namespace Orvane {
void InputManager::Initialize() {}
}  // namespace Orvane
