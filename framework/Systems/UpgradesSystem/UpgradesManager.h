// Loads every upgrade asset at launch when the system is switched on, and initializes them
// unless two share a save key.
#pragma once
#include <memory>
#include <vector>

#include "framework/Systems/UpgradesSystem/UpgradeSettings.h"
#include "framework/Systems/UpgradesSystem/UpgradesSystemSettings.h"
#include "framework/Utilities/Attributes/InvokeOnAppLaunch.h"

namespace Orvane {

class UpgradesManager {
 public:
  static void Initialize();
  static inline const InvokeOnAppLaunch Launch{};

  // Every loaded upgrade in the loader's order (file path order); empty while the system is off.
  static const std::vector<std::shared_ptr<UpgradeSettings>>& Upgrades() { return upgrades; }
  static bool IsInitialized() { return initialized; }  // the upgrades read their saved state
  static const UpgradesSystemSettings* Settings() { return settings.get(); }

 private:
  static inline std::shared_ptr<UpgradesSystemSettings> settings;
  static inline std::vector<std::shared_ptr<UpgradeSettings>> upgrades;
  static inline bool initialized = false;
};

}  // namespace Orvane
