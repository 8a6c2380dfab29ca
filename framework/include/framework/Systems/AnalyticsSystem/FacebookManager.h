// Bridge to the social SDK: its behaviour logs an app activation at launch (once the SDK has
// initialized) and at every return from the background.
#pragma once
#include "engine/component.h"
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace Orvane {

class FacebookManager {
 public:
  static void Initialize();  // creates the FacebookManagerBehaviour under the holder
  static inline const InvokeOnAppLaunch Launch{};
};

}  // namespace Orvane
