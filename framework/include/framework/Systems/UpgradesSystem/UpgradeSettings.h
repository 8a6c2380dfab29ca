// One purchasable, levelled upgrade (an asset with kTypeName "UpgradeSettings", anywhere in the
// resource folders). Its level and lock state are persisted under "OV_UP_" + key and
// "OV_UPLS_" + key; its price and values follow progressions of the level. Levels run from 0 to
// maxLevel - 1 (maxLevel 0: no cap). Run-time state lives on the shared loaded asset.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/resources.h"
#include "framework/Systems/UpgradesSystem/UpgradePriceSettings.h"
#include "framework/Systems/UpgradesSystem/UpgradeValueSettings.h"

namespace Orvane {

class UpgradeSettings {
 public:
  static constexpr const char* kTypeName = "UpgradeSettings";

  std::string upgradeSaveKey;  // "The key used to save this Upgrade"; unique among all upgrades
  std::string upgradeName;     // "The name of this upgrade"
  int maxLevel = 0;            // "Maximum level this upgrade can be incremented to, 0 means no level cap"
  std::vector<std::shared_ptr<UpgradeValueSettings>> valueProgressions;  // "Value progressions related to this upgrade"
  std::shared_ptr<UpgradePriceSettings> priceSettings;                   // "Price settings related to this upgrade"
  bool isLockedFromTheStart = false;                                     // "Is the upgrade locked by default"

  // Raised after every level change (increment or reset); starts with one do-nothing handler.
  eng::StaticEvent<> OnUpgradeIncrement;

  const std::string& UpgradeName() const { return upgradeName; }
  const std::string& UpgradeSaveKey() const { return upgradeSaveKey; }
  const std::vector<std::shared_ptr<UpgradeValueSettings>>& UpgradeValueProgressions() const {
    return valueProgressions;
  }
  const UpgradePriceSettings* PriceSettings() const { return priceSettings.get(); }
  const std::string& PricePrefix() const;
  const std::string& PriceSuffix() const;
  // The price of the next purchase (the price progression at CurrentLevel); infinite, so never
  // affordable, when the upgrade has no price progression.
  float UpgradePrice() const;
  bool IsMaxed() const;  // maxLevel > 0 and CurrentLevel >= maxLevel - 1
  int CurrentLevel() const { return currentLevel; }
  bool IsLocked() const { return isLocked; }
  void SetIsLocked(bool value);  // stores and saves; no notification

  void InitializeUpgrade();                        // reads level and lock state, sets the values' back references
  bool IsPurchasable(float currencyAmount) const;  // not maxed, not locked, price <= amount
  void IncrementUpgrade();                         // one level up (nothing when maxed), saved, announced
  // Pays the price and goes one level up, the new level and the balance stored in one
  // transaction: false, and nothing changed, when it is not purchasable or the store refuses.
  bool BuyNextLevel();
  void ResetUpgrade();  // level 0, saved, announced

  static bool Read(eng::AssetReader& r, UpgradeSettings& s);

 private:
  void SaveLevel() const;
  bool isLocked = false;
  int currentLevel = 0;
};

}  // namespace Orvane
