// Placeholder launch initializer; the full manager replaces it.
#pragma once
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"
#include "framework/Systems/InputSystem/InputManager.h"

namespace Orvane {

class CreativeManager {
 public:
  static void Initialize();
  static inline const InvokeOnAppLaunch Launch{Deps<InputManager>()};
};

}  // namespace Orvane
