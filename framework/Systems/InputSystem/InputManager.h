// Placeholder launch initializer; the full manager replaces it.
#pragma once
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"


namespace Orvane {

class InputManager {
 public:
  static void Initialize();
  static inline const InvokeOnAppLaunch Launch{};
};

}  // namespace Orvane
