// Graphics quality by device memory, chosen once at launch. The screen never sleeps; on Android
// the highest tier whose threshold the memory exceeds sets frame rate, quality level and render
// resolution; elsewhere the frame rate is 60. Vertical sync is always off.
#pragma once
#include "framework/OrvaneContext.h"
#include "framework/Systems/GraphicsSystem/GraphicsQualitySettings.h"
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace Orvane {

class GraphicsManager {
 public:
  static void Initialize();
  static inline const InvokeOnAppLaunch Launch{};

  // The tier applied at launch; null when none was (not Android, or no tier qualified).
  static const GraphicsQualitySettings* AppliedTier() { return S().appliedTier.get(); }

 private:
  static void Apply(const GraphicsQualitySettings& tier);
  struct State {
    std::shared_ptr<GraphicsQualitySettings> appliedTier;
  };
  static State& S() { return OrvaneContext::StateOf<State>(); }
};

}  // namespace Orvane
