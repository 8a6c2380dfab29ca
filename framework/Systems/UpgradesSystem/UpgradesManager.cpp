/*
 * Checks all save keys before initializing the first upgrade, so a clash leaves every one
 * uninitialized. The initialized flag is set only after the last upgrade is done.
 */
#include "framework/Systems/UpgradesSystem/UpgradesManager.h"

#include <set>

#include "engine/log.h"
#include "framework/Utilities/Constants/OrvaneResourcesPaths.h"

namespace Orvane {

void UpgradesManager::Initialize() {
  settings = eng::Resources::Load<UpgradesSystemSettings>(OrvaneResourcesPaths::UpgradeSystemSettings);
  if (!settings) {
    eng::Log::Error("Upgrades System settings are missing, Upgrades System not initialized");
    return;
  }
  if (!settings->IsSystemEnabled()) return;
  upgrades = eng::Resources::LoadAll<UpgradeSettings>("", true);

  std::set<std::string> keys;
  for (auto& u : upgrades) {
    // The insert reports false when the key is already in the set. The loaded list stays filled
    // after this return, so callers should check IsInitialized.
    if (!keys.insert(u->UpgradeSaveKey()).second) {
      eng::Log::Error("There are duplicate upgrade keys, Upgrades System not initialized");
      return;
    }
  }
  for (auto& u : upgrades) u->InitializeUpgrade();
  initialized = true;
}

}  // namespace Orvane
