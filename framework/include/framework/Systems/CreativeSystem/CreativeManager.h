// The hook for creative tools (screenshots, recordings); empty for now.
#pragma once
#include "framework/Systems/CreativeSystem/ScreenshotSettings.h"
#include "framework/Systems/InputSystem/InputManager.h"
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace Orvane {

class CreativeManager {
 public:
  static void Initialize() {}  // nothing yet
  static inline const InvokeOnAppLaunch Launch{Deps<InputManager>()};
};

}  // namespace Orvane
