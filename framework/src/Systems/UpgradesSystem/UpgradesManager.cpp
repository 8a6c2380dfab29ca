/*
 * Loads the upgrade assets and restores their saved state if the system is enabled. The
 * initialized flag is set at the very end, so it stays untouched when settings are missing, the
 * system is disabled or save keys clash.
 */
#include "framework/Systems/UpgradesSystem/UpgradesManager.h"

#include <set>

#include "engine/log.h"
#include "framework/Utilities/Constants/OrvaneResourcesPaths.h"

namespace Orvane {

void UpgradesManager::Initialize() {
  S().settings = eng::Resources::Load<UpgradesSystemSettings>(OrvaneResourcesPaths::UpgradeSystemSettings);
  if (!S().settings) {
    eng::Log::Error("Upgrades System settings are missing, Upgrades System not initialized");
    return;
  }
  if (!S().settings->IsSystemEnabled()) return;
  S().upgrades = eng::Resources::LoadAll<UpgradeSettings>("", true);

  // Upgrades sharing a key would overwrite each other's saved level, so keys are compared before
  // any upgrade is initialized.
  std::set<std::string> keys;
  for (auto& u : S().upgrades) {
    if (!keys.insert(u->UpgradeSaveKey()).second) {
      eng::Log::Error("There are duplicate upgrade keys, Upgrades System not initialized");
      return;
    }
  }
  for (auto& u : S().upgrades) u->InitializeUpgrade();
  S().initialized = true;
}

}  // namespace Orvane
