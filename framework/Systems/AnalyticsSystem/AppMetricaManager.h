// Placeholder launch initializer; the full manager replaces it.
#pragma once
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"
#include "framework/Systems/AnalyticsSystem/AnalyticsManager.h"

namespace Orvane {

class AppMetricaManager {
 public:
  static void Initialize();
  static inline const InvokeOnAppLaunch Launch{Deps<AnalyticsManager>()};
};

}  // namespace Orvane
