// Loads every upgrade asset at launch when the system is switched on, and initializes them
// unless two share a save key.
#pragma once
#include <memory>
#include <vector>

#include "framework/OrvaneContext.h"
#include "framework/Systems/UpgradesSystem/UpgradeSettings.h"
#include "framework/Systems/UpgradesSystem/UpgradesSystemSettings.h"
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace Orvane {

class UpgradesManager {
 public:
  static void Initialize();
  static inline const InvokeOnAppLaunch Launch{};

  // Every loaded upgrade in the loader's order (file path order); empty while the system is off.
  static const std::vector<std::shared_ptr<UpgradeSettings>>& Upgrades() { return S().upgrades; }
  static bool IsInitialized() { return S().initialized; }  // the upgrades read their saved state
  static const UpgradesSystemSettings* Settings() { return S().settings.get(); }

 private:
  struct State {
    std::shared_ptr<UpgradesSystemSettings> settings;
    std::vector<std::shared_ptr<UpgradeSettings>> upgrades;
    bool initialized = false;
  };
  static State& S() { return OrvaneContext::StateOf<State>(); }
};

}  // namespace Orvane
