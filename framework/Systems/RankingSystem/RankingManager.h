// Placeholder launch initializer; the full manager replaces it.
#pragma once
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"
#include "framework/Systems/PubSubSystem/PubSubManager.h"

namespace Orvane {

class RankingManager {
 public:
  static void Initialize();
  static inline const InvokeOnAppLaunch Launch{Deps<PubSubManager>()};
};

}  // namespace Orvane
